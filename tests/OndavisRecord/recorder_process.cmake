# The process tests start the real OndavisRecord program; both they and the
# scheduler tests give the recorder the stub driver plug-in; the start gate
# holds a recorder between its start and its event loop; the ring holder
# keeps the trace ring locked from a stopped process.
ondavis_test_dependencies(OndavisRecord_test_recorder_process OndavisRecord OndavisDriver_Stub ondavis_start_gate OndavisDriver_thinkRF
                 OndavisRingHolder
                 OndavisDriver_RtlSdr)
ondavis_test_dependencies(OndavisRecord_test_scheduler OndavisDriver_Stub)
set_tests_properties(OndavisRecord_test_recorder_process PROPERTIES TIMEOUT 600)
# In both the stub finds no receiver unless a test asks for one.
set_tests_properties(OndavisRecord_test_recorder_process OndavisRecord_test_scheduler PROPERTIES
                     ENVIRONMENT ONDAVIS_STUB_DEVICES=0)
ondavis_test_include_directories(OndavisRecord_test_recorder_process ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
ondavis_test_dependencies(OndavisRecord_test_job_machinery OndavisDriver_Stub)
ondavis_test_dependencies(OndavisRecord_test_job_events OndavisDriver_Stub)
