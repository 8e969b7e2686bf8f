# Spectra of the real OndavisRecord program with the real ThinkRF plug-in,
# measuring from a simulated receiver that runs inside the test: measured
# levels at the frequencies their records name.
ondavis_test_link_libraries(OndavisRecord_test_thinkrf_grid_e2e thinkrf_sim)
ondavis_test_dependencies(OndavisRecord_test_thinkrf_grid_e2e OndavisRecord OndavisDriver_thinkRF)
ondavis_test_include_directories(OndavisRecord_test_thinkrf_grid_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
ondavis_test_compile_definitions(OndavisRecord_test_thinkrf_grid_e2e
  ONDAVIS_THINKRF_PLUGIN="$<TARGET_FILE:OndavisDriver_thinkRF>")
set_tests_properties(OndavisRecord_test_thinkrf_grid_e2e PROPERTIES TIMEOUT 600)
