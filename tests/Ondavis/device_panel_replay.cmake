# The device panel's replay commands on a stored location imported from two
# hourly measurement files, offscreen, with the database tests' record builders.
ondavis_add_test(Ondavis_device_panel_replay GUI TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/device_panel_replay.cpp
  LIBS ondavis_viewer Qt6::Test)
ondavis_test_include_directories(Ondavis_device_panel_replay ${CMAKE_CURRENT_LIST_DIR}/../database)
