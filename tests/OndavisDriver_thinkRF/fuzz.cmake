# The channel framing's libFuzzer target (built by the fuzz sub-build of
# tests/Common_Files/fuzz.cmake), run for 30 s under the label "fuzz".
if(ONDAVIS_FUZZ_OK)
  add_test(NAME OndavisDriver_thinkRF_fuzz_hislip_frame
           COMMAND ${ONDAVIS_ISOLATE} ${PROJECT_SOURCE_DIR}/tests/fuzz/run_fuzz.sh ${CMAKE_BINARY_DIR}/fuzz/fuzz_hislip_frame 30)
  set_tests_properties(OndavisDriver_thinkRF_fuzz_hislip_frame PROPERTIES LABELS fuzz TIMEOUT 180)
endif()
