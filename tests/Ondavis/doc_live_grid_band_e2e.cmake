# The document's live view against the real recorder with the AirSpy and the
# RTL-SDR plug-ins, measuring from the libairspy and librtlsdr stand-ins.
ondavis_test_dependencies(Ondavis_test_doc_live_grid_band_e2e OndavisRecord OndavisDriver_AirSpy airspy_standin
  OndavisDriver_RtlSdr rtlsdr_standin)
ondavis_test_include_directories(Ondavis_test_doc_live_grid_band_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files
  ${CMAKE_CURRENT_LIST_DIR}/../OndavisDriver_AirSpy ${CMAKE_CURRENT_LIST_DIR}/../OndavisDriver_RtlSdr/standin)
ondavis_test_link_libraries(Ondavis_test_doc_live_grid_band_e2e airspy_standin_headers)
ondavis_test_compile_definitions(Ondavis_test_doc_live_grid_band_e2e
  ONDAVIS_AIRSPY_PLUGIN="$<TARGET_FILE:OndavisDriver_AirSpy>"
  ONDAVIS_RTLSDR_PLUGIN="$<TARGET_FILE:OndavisDriver_RtlSdr>"
  ONDAVIS_RTLSDR_STANDIN_DIR="${ONDAVIS_RTLSDR_STANDIN_DIR}")
set_tests_properties(Ondavis_test_doc_live_grid_band_e2e PROPERTIES TIMEOUT 600)
