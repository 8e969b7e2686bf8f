# The number fields of the job editor, the search panel and the dialogs,
# typed into offscreen in both languages.
ondavis_add_test(Ondavis_number_fields GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/number_fields.cpp
  LIBS ondavis_viewer Qt6::Test)
ondavis_test_include_directories(Ondavis_number_fields ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
