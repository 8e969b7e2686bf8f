# The clock-step tests start the real OndavisRecord program with the stub
# driver plug-in under libfaketime (Debian's faketime package), whose wall
# clock the test sets through a file while the monotonic clock runs on.
ondavis_test_dependencies(OndavisRecord_test_clock_step_e2e OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(OndavisRecord_test_clock_step_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
set_tests_properties(OndavisRecord_test_clock_step_e2e PROPERTIES TIMEOUT 600)
