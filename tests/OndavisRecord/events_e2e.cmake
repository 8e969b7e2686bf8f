# The event test starts the real OndavisRecord program with the stub driver
# plug-in, watches the link as a viewer and reads the hourly files.
ondavis_test_dependencies(OndavisRecord_test_events_e2e OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(OndavisRecord_test_events_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
set_tests_properties(OndavisRecord_test_events_e2e PROPERTIES TIMEOUT 600)
