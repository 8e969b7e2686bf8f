# The real OndavisRecord program (stub plug-in) with "--TOKEN" while another
# process cuts its trace ring short.
ondavis_test_dependencies(OndavisRecord_test_trace_ring_e2e OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(OndavisRecord_test_trace_ring_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
set_tests_properties(OndavisRecord_test_trace_ring_e2e PROPERTIES TIMEOUT 600)
