# The process tests start the real OndavisRecord program.
add_dependencies(OndavisRecord_test_recorder_process OndavisRecord)
set_tests_properties(OndavisRecord_test_recorder_process PROPERTIES TIMEOUT 600)
