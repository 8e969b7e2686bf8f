# The real OndavisRecord program with the stub driver plug-in writes its
# hourly file while the import thread reads it, again and again.
ondavis_test_dependencies(Ondavis_test_import_growing_e2e OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(Ondavis_test_import_growing_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files
                                                             ${CMAKE_CURRENT_LIST_DIR}/../database)
set_tests_properties(Ondavis_test_import_growing_e2e PROPERTIES TIMEOUT 900)
