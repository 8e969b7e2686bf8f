# The spectrum view: paint passes on QImages (offscreen), and the OpenGL
# widget itself on a screen (Xvfb).
ondavis_add_test(Ondavis_widget_spectrum GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/test_widget_spectrum.cpp
  LIBS ondavis_viewer)
ondavis_add_test(Ondavis_widget_spectrum_screen XVFB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/test_widget_spectrum_screen.cpp
  LIBS ondavis_viewer)
# The measurement view with its toolbar, dock and constellation (Xvfb).
ondavis_add_test(Ondavis_widget_view_measurement XVFB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/test_widget_view_measurement.cpp
  LIBS ondavis_viewer)
ondavis_add_test(Ondavis_widget_spectrum_input XVFB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/test_widget_spectrum_input.cpp
  LIBS ondavis_viewer)
