# Translation with its language menu, against the catalogue the build ships.
ondavis_add_test(CommonQt_app_translation GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgets/test_app_translation.cpp
  LIBS ondavis_common_widgets)
ondavis_test_dependencies(CommonQt_app_translation ondavis_translations)
