# The main window on a 1280x720 screen: a geometry saved on a larger screen,
# and the toolbars' overflow buttons in both styles. On another screen
# (scripts/stress --screen) the test measures against that one. The pictures
# go to ONDAVIS_SCREENSHOT_DIR when it is set (tests/Ondavis/screens holds them).
ondavis_add_test(Ondavis_main_window_fit_screens XVFB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/main_window_fit_screens.cpp
  LIBS ondavis_viewer)
set_property(TEST Ondavis_main_window_fit_screens APPEND PROPERTY ENVIRONMENT ONDAVIS_XVFB_SCREEN=1280x720x24)
