# The viewer's main window against hostile measurement and database files,
# from the menu and from the command line, on a screen (Xvfb): the window
# holds OpenGL views.
ondavis_add_test(Ondavis_hostile_files XVFB TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/hostile_files.cpp
  LIBS ondavis_viewer Qt6::Test)
ondavis_test_include_directories(Ondavis_hostile_files ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_LIST_DIR}/../database)
