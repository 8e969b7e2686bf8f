# Where dialogs open: centred on their window once their size is known,
# wholly on the screen, and left where the operator moved them. A screen
# larger than the windows, which stand in its middle, at its edges and in
# its corners.
ondavis_add_test(CommonQt_dialog_placement GUI XVFB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgets/test_dialog_placement.cpp
  LIBS ondavis_common_widgets)
set_property(TEST CommonQt_dialog_placement APPEND PROPERTY ENVIRONMENT ONDAVIS_XVFB_SCREEN=1920x1080x24)
