# The ThinkRF device thread against the receiver simulator (tests/fixtures/thinkrf_sim):
# identification and programming compared with the simulator's SCPI log, and
# every fault switch ending in its event.
ondavis_add_test(OndavisDriver_thinkRF_sdr_thread_sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/driver_sim/test_sdr_thread_sim.cpp
  LIBS ondavis_thinkrf thinkrf_sim TIMEOUT 300)
ondavis_test_include_directories(OndavisDriver_thinkRF_sdr_thread_sim ${CMAKE_CURRENT_LIST_DIR})

# The sample path (socket thread, packet ring, measurement) of the device
# thread as the plug-in runs it, against the simulator: stalls and a full ring.
ondavis_add_test(OndavisDriver_thinkRF_sample_path_sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/driver_sim/test_sample_path_sim.cpp
  LIBS ondavis_thinkrf thinkrf_sim TIMEOUT 300)
ondavis_test_include_directories(OndavisDriver_thinkRF_sample_path_sim ${CMAKE_CURRENT_LIST_DIR})
# The same program under libfaketime (Debian's faketime package): the test
# steps the wall clock through the offset file while the monotonic clock runs on.
# Run alone: in a loaded process libfaketime's timed waits can end early, and
# the threads' bounded stops then give up on them.
set(_faketime /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1)
if(EXISTS ${_faketime})
  ondavis_test_command(_command OndavisDriver_thinkRF_sample_path_sim)
  add_test(NAME OndavisDriver_thinkRF_sample_path_clock_step
           COMMAND ${ONDAVIS_ISOLATE} ${_command} --gtest_filter=*WallClockStep*)
  set_tests_properties(OndavisDriver_thinkRF_sample_path_clock_step PROPERTIES TIMEOUT 300 RUN_SERIAL ON
    ENVIRONMENT "LD_PRELOAD=${_faketime};FAKETIME_TIMESTAMP_FILE=${CMAKE_CURRENT_BINARY_DIR}/thinkrf_clock_step_offset;FAKETIME_NO_CACHE=1;FAKETIME_DONT_FAKE_MONOTONIC=1")
endif()
