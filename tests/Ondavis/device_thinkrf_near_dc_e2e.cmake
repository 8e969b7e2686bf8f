# Spectra of the real recorder with the real ThinkRF plug-in measuring a
# simulated receiver (two tones, one a few hertz off its tuned frequency) that
# runs inside the test, read through the viewer's live data source.
ondavis_test_link_libraries(Ondavis_test_device_thinkrf_near_dc_e2e thinkrf_sim)
ondavis_test_dependencies(Ondavis_test_device_thinkrf_near_dc_e2e OndavisRecord OndavisDriver_thinkRF)
ondavis_test_include_directories(Ondavis_test_device_thinkrf_near_dc_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
ondavis_test_compile_definitions(Ondavis_test_device_thinkrf_near_dc_e2e
  ONDAVIS_THINKRF_PLUGIN="$<TARGET_FILE:OndavisDriver_thinkRF>")
set_tests_properties(Ondavis_test_device_thinkrf_near_dc_e2e PROPERTIES TIMEOUT 600)
