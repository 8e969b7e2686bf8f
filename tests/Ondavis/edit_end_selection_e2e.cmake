# The end of a saved job edit with the device panel against the real
# OndavisRecord program with the stub driver plug-in on loopback, offscreen.
ondavis_add_test(Ondavis_edit_end_selection_e2e GUI TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/edit_end_selection_e2e.cpp
  LIBS ondavis_viewer Qt6::Test)
ondavis_test_dependencies(Ondavis_edit_end_selection_e2e OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(Ondavis_edit_end_selection_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
