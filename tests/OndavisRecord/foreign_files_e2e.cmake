# The real OndavisRecord program (stub plug-in) while other programs leave
# FIFOs under its file names or empty its open file in place; its files
# imported into the measurement database as a user does.
ondavis_test_dependencies(OndavisRecord_test_foreign_files_e2e OndavisRecord OndavisDriver_Stub)
ondavis_test_link_libraries(OndavisRecord_test_foreign_files_e2e ondavis_database)
ondavis_test_include_directories(OndavisRecord_test_foreign_files_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files
                                                                       ${CMAKE_CURRENT_LIST_DIR}/../database)
set_tests_properties(OndavisRecord_test_foreign_files_e2e PROPERTIES TIMEOUT 900)
