# The device tree and measurement tree models under QAbstractItemModelTester;
# palettes and pixmaps need a GUI application (offscreen).
ondavis_add_test(Ondavis_tree_model_devices GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/tree_model_devices.cpp
  LIBS ondavis_viewer Qt6::Test)
ondavis_add_test(Ondavis_tree_model_sqldata GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/tree_model_sqldata.cpp
  LIBS ondavis_viewer Qt6::Test)
