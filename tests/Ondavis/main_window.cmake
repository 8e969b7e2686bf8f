# The viewer's main window with the panels it holds; on a screen (Xvfb), as
# the measurement view's spectrum is an OpenGL widget.
ondavis_add_test(Ondavis_main_window XVFB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
  LIBS ondavis_viewer)
ondavis_test_dependencies(Ondavis_main_window ondavis_translations)
