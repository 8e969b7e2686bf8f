# The level-over-time view: paint passes on QImages (offscreen), and the
# OpenGL widget itself under the operator's hands on a screen (Xvfb).
ondavis_add_test(Ondavis_widget_xy GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/test_widget_xy.cpp
  LIBS ondavis_viewer)
ondavis_add_test(Ondavis_widget_xy_input XVFB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/test_widget_xy_input.cpp
  LIBS ondavis_viewer)
