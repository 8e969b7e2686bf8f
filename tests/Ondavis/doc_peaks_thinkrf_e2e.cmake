# The document's peak finder on the live spectra of the real recorder with the
# real ThinkRF plug-in, measuring from a simulated receiver inside the test.
target_link_libraries(Ondavis_test_doc_peaks_thinkrf_e2e PRIVATE thinkrf_sim)
add_dependencies(Ondavis_test_doc_peaks_thinkrf_e2e OndavisRecord OndavisDriver_thinkRF)
target_include_directories(Ondavis_test_doc_peaks_thinkrf_e2e PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
target_compile_definitions(Ondavis_test_doc_peaks_thinkrf_e2e PRIVATE
  ONDAVIS_THINKRF_PLUGIN="$<TARGET_FILE:OndavisDriver_thinkRF>")
set_tests_properties(Ondavis_test_doc_peaks_thinkrf_e2e PROPERTIES TIMEOUT 600)
