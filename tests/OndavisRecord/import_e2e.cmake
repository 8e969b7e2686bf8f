# The recorder's own hourly files imported into the measurement database: the
# real OndavisRecord program with the stub plug-in, and with the ThinkRF
# plug-in measuring from a simulated receiver inside the test.
ondavis_test_link_libraries(OndavisRecord_test_import_e2e ondavis_database thinkrf_sim)
ondavis_test_dependencies(OndavisRecord_test_import_e2e OndavisRecord OndavisDriver_Stub OndavisDriver_thinkRF)
ondavis_test_include_directories(OndavisRecord_test_import_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files
                                                                  ${CMAKE_CURRENT_LIST_DIR}/../database)
ondavis_test_compile_definitions(OndavisRecord_test_import_e2e
  ONDAVIS_THINKRF_PLUGIN="$<TARGET_FILE:OndavisDriver_thinkRF>")
set_tests_properties(OndavisRecord_test_import_e2e PROPERTIES TIMEOUT 600)
