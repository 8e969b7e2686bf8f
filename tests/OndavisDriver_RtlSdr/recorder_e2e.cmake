# The real OndavisRecord program with the RTL-SDR plug-in over the librtlsdr
# stand-in (continuous and "slow" scan).
ondavis_add_test(OndavisDriver_RtlSdr_recorder_e2e SOURCES ${CMAKE_CURRENT_LIST_DIR}/recorder/RecorderRtlSdrTest.cpp
                 LIBS ondavis_common Qt6::Network Qt6::Test TIMEOUT 600)
ondavis_test_include_directories(OndavisDriver_RtlSdr_recorder_e2e ${CMAKE_CURRENT_LIST_DIR}/standin
  ${CMAKE_CURRENT_LIST_DIR}/../OndavisRecord ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
ondavis_test_dependencies(OndavisDriver_RtlSdr_recorder_e2e OndavisRecord OndavisDriver_RtlSdr rtlsdr_standin)
ondavis_test_compile_definitions(OndavisDriver_RtlSdr_recorder_e2e
  ONDAVIS_RTLSDR_PLUGIN="$<TARGET_FILE:OndavisDriver_RtlSdr>"
  ONDAVIS_RTLSDR_STANDIN_DIR="${ONDAVIS_RTLSDR_STANDIN_DIR}")
