# The stored-measurement panel and its tree over the real document with a
# database imported by the real import thread (offscreen).
ondavis_add_test(Ondavis_location_time GUI TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/location_time.cpp
  LIBS ondavis_viewer Qt6::Test)
target_include_directories(Ondavis_location_time PRIVATE ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_LIST_DIR}/../database)
# The " Measurement" page inside the viewer's main window, on a screen (Xvfb):
# the measurement view beside it is an OpenGL widget.
ondavis_add_test(Ondavis_location_time_screen XVFB TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/location_time_screen.cpp
  LIBS ondavis_viewer Qt6::Test)
target_include_directories(Ondavis_location_time_screen PRIVATE ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_LIST_DIR}/../database)
