# The process tests start the real OndavisRecord program; both they and the
# scheduler tests give the recorder the stub driver plug-in.
add_dependencies(OndavisRecord_test_recorder_process OndavisRecord OndavisDriver_Stub OndavisDriver_thinkRF
                 OndavisDriver_RtlSdr)
add_dependencies(OndavisRecord_test_scheduler OndavisDriver_Stub)
set_tests_properties(OndavisRecord_test_recorder_process PROPERTIES TIMEOUT 600)
target_include_directories(OndavisRecord_test_recorder_process PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
add_dependencies(OndavisRecord_test_job_machinery OndavisDriver_Stub)
add_dependencies(OndavisRecord_test_job_events OndavisDriver_Stub)
