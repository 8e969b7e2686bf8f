# The result tool view: the range dialog offscreen, the view with its OpenGL
# children on a screen (Xvfb).
ondavis_add_test(Ondavis_range_tool_dialog GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/range_tool_dialog.cpp
  LIBS ondavis_viewer)
ondavis_add_test(Ondavis_widget_tool_result XVFB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/test_widget_tool_result.cpp
  LIBS ondavis_viewer)
