# Shared window commands and the colour scheme: widgets, so a QApplication test.
ondavis_add_test(CommonQt_window_commands GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgets/test_window_commands.cpp
  LIBS ondavis_common_widgets)
