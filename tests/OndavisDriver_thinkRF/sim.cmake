# Tests of the ThinkRF receiver simulator (tests/fixtures/thinkrf_sim): its
# SCPI receiver and framing, its HiSLIP sessions, faults and data stream, the
# standalone program, and a check of its traffic with Wireshark's dissectors.
set(_sim ${CMAKE_CURRENT_LIST_DIR}/sim)
add_library(thinkrf_sim_testclient STATIC
  ${_sim}/HiSlipTestClient.cpp ${_sim}/HiSlipTestClient.h
  ${_sim}/VrtTestTools.cpp ${_sim}/VrtTestTools.h)
target_include_directories(thinkrf_sim_testclient PUBLIC ${_sim})
target_link_libraries(thinkrf_sim_testclient PUBLIC Qt6::Core Qt6::Network)

ondavis_add_test(thinkrf_sim_scpi SOURCES ${_sim}/test_sim_scpi.cpp
  LIBS thinkrf_sim thinkrf_sim_testclient LABELS fixtures)
ondavis_add_test(thinkrf_sim_session SOURCES ${_sim}/test_sim_session.cpp
  LIBS thinkrf_sim thinkrf_sim_testclient LABELS fixtures TIMEOUT 120)
ondavis_add_test(thinkrf_sim_tshark SOURCES ${_sim}/test_sim_tshark.cpp
  LIBS thinkrf_sim thinkrf_sim_testclient LABELS fixtures TIMEOUT 300)
ondavis_add_test(thinkrf_sim_program SOURCES ${_sim}/test_sim_program.cpp
  LIBS thinkrf_sim_testclient LABELS fixtures)
ondavis_test_dependencies(thinkrf_sim_program ThinkRfSimulator)
