# The stored-measurement panel and its tree over the real document with a
# database imported by the real import thread (offscreen).
ondavis_add_test(Ondavis_location_time GUI TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/location_time.cpp
  LIBS ondavis_viewer Qt6::Test)
ondavis_test_include_directories(Ondavis_location_time ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_LIST_DIR}/../database)
# The " Measurement" page inside the viewer's main window, on a screen (Xvfb):
# the measurement view beside it is an OpenGL widget.
ondavis_add_test(Ondavis_location_time_screen XVFB TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/location_time_screen.cpp
  LIBS ondavis_viewer Qt6::Test)
ondavis_test_include_directories(Ondavis_location_time_screen ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_LIST_DIR}/../database)
# The same panel over what the real OndavisRecord program (stub driver plug-in)
# recorded on loopback, imported by the real import thread (offscreen).
ondavis_add_test(Ondavis_location_time_recorder_e2e GUI TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/location_time_recorder_e2e.cpp
  LIBS ondavis_viewer Qt6::Test)
ondavis_test_dependencies(Ondavis_location_time_recorder_e2e OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(Ondavis_location_time_recorder_e2e ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_LIST_DIR}/../database ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
# The same tree walked by every key and by the mouse over databases of one,
# two and three locations, under the model tester (offscreen).
ondavis_add_test(Ondavis_location_time_walk GUI TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/location_time_walk.cpp
  LIBS ondavis_viewer Qt6::Test)
ondavis_test_include_directories(Ondavis_location_time_walk ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_LIST_DIR}/../database)
# The main window while it imports a day of hourly files and then browses
# them, on a screen (Xvfb).
ondavis_add_test(Ondavis_import_progress_screen XVFB TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/import_progress_screen.cpp
  LIBS ondavis_viewer Qt6::Test)
ondavis_test_include_directories(Ondavis_import_progress_screen ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_LIST_DIR}/../database)
# The same tree, opened and with a node selected, through a change to German
# with the shipped catalogue and back (offscreen).
ondavis_add_test(Ondavis_location_time_language GUI TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/location_time_language.cpp
  LIBS ondavis_viewer Qt6::Test)
ondavis_test_dependencies(Ondavis_location_time_language ondavis_translations)
ondavis_test_include_directories(Ondavis_location_time_language ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_LIST_DIR}/../database ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
# The same through the viewer's main window on a screen (Xvfb): View >
# Language rebuilds the panels; the new tree keeps the operator's place.
ondavis_add_test(Ondavis_location_time_language_window XVFB TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/location_time_language_window.cpp
  LIBS ondavis_viewer Qt6::Test)
ondavis_test_dependencies(Ondavis_location_time_language_window ondavis_translations)
ondavis_test_include_directories(Ondavis_location_time_language_window ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_LIST_DIR}/../database)
