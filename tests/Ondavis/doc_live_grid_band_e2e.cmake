# The document's live view against the real recorder with the AirSpy and the
# RTL-SDR plug-ins, measuring from the libairspy and librtlsdr stand-ins.
add_dependencies(Ondavis_test_doc_live_grid_band_e2e OndavisRecord OndavisDriver_AirSpy airspy_standin
  OndavisDriver_RtlSdr rtlsdr_standin)
target_include_directories(Ondavis_test_doc_live_grid_band_e2e PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../Common_Files
  ${CMAKE_CURRENT_LIST_DIR}/../OndavisDriver_AirSpy ${CMAKE_CURRENT_LIST_DIR}/../OndavisDriver_RtlSdr/standin)
target_link_libraries(Ondavis_test_doc_live_grid_band_e2e PRIVATE airspy_standin_headers)
target_compile_definitions(Ondavis_test_doc_live_grid_band_e2e PRIVATE
  ONDAVIS_AIRSPY_PLUGIN="$<TARGET_FILE:OndavisDriver_AirSpy>"
  ONDAVIS_RTLSDR_PLUGIN="$<TARGET_FILE:OndavisDriver_RtlSdr>"
  ONDAVIS_RTLSDR_STANDIN_DIR="${ONDAVIS_RTLSDR_STANDIN_DIR}")
set_tests_properties(Ondavis_test_doc_live_grid_band_e2e PROPERTIES TIMEOUT 600)
