# The measurement dock's title fitted into a short title bar (offscreen).
ondavis_add_test(Ondavis_dock_title_fit GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/test_dock_title_fit.cpp
  LIBS ondavis_viewer)
