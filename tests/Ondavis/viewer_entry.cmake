# The viewer settings dialog (offscreen).
ondavis_add_test(Ondavis_settings_dialog GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_dialog.cpp
  LIBS ondavis_viewer)
# The viewer's entry run in-process: it makes its own application object, so
# the program has its own main and no test application.
add_executable(Ondavis_viewer_entry_run ${CMAKE_CURRENT_LIST_DIR}/viewer_entry_run.cpp)
set_target_properties(Ondavis_viewer_entry_run PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ONDAVIS_TEST_BIN_DIR})
target_link_libraries(Ondavis_viewer_entry_run PRIVATE GTest::gtest ondavis_testsupport ondavis_viewer)
add_test(NAME Ondavis_viewer_entry_run COMMAND ${ONDAVIS_ISOLATE} $<TARGET_FILE:Ondavis_viewer_entry_run>)
set_tests_properties(Ondavis_viewer_entry_run PROPERTIES TIMEOUT 300)
# The Ondavis program under a virtual display. Each case starts the program
# anew: beside a whole suite's first wave of OpenGL views, one start took
# some 40 s, so the file needs more than the usual 300 s.
ondavis_add_test(Ondavis_viewer_process XVFB TIMEOUT 1200
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/viewer_process.cpp
  LIBS ondavis_common ondavis_database)
ondavis_test_include_directories(Ondavis_viewer_process ${CMAKE_CURRENT_LIST_DIR}/../database)
ondavis_test_dependencies(Ondavis_viewer_process Ondavis)
