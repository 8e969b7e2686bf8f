# The toolbar overflow button's arrow on both palettes: widgets, so a
# QApplication test.
ondavis_add_test(CommonQt_toolbar_arrow GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgets/test_toolbar_arrow.cpp
  LIBS ondavis_common_widgets)
