# Recent-files list and submenu: widgets, so a QApplication test program.
ondavis_add_test(CommonQt_recent_file_list GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgets/test_recent_file_list.cpp
  LIBS ondavis_common_widgets)
