# The viewer's main window offscreen, with the panels it holds.
ondavis_add_test(Ondavis_main_window GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
  LIBS ondavis_viewer)
