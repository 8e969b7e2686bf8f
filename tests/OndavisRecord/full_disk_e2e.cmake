# The full-disk test starts the real OndavisRecord program with the stub
# driver plug-in under a file size limit.
ondavis_test_dependencies(OndavisRecord_test_full_disk_e2e OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(OndavisRecord_test_full_disk_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
set_tests_properties(OndavisRecord_test_full_disk_e2e PROPERTIES TIMEOUT 600)
