# The device panel and its tree view offscreen over scripted locations.
ondavis_add_test(Ondavis_device_panel GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/device_panel.cpp ${CMAKE_CURRENT_LIST_DIR}/gui/device_tree_view.cpp
  LIBS ondavis_viewer Qt6::Test)
