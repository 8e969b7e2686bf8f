# Two real OndavisRecord programs (stub plug-in) of one location on one record
# folder, each with a home and runtime folder of its own.
ondavis_test_dependencies(OndavisRecord_test_shared_folder_e2e OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(OndavisRecord_test_shared_folder_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
set_tests_properties(OndavisRecord_test_shared_folder_e2e PROPERTIES TIMEOUT 600)
