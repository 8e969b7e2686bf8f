# A stored location made from the hourly file of the real OndavisRecord
# program with the stub driver plug-in.
ondavis_test_dependencies(Ondavis_test_sql_recorder_e2e OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(Ondavis_test_sql_recorder_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
set_tests_properties(Ondavis_test_sql_recorder_e2e PROPERTIES TIMEOUT 600)
