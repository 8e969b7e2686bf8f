# The ThinkRF device thread against the receiver simulator (tests/fixtures/thinkrf_sim):
# identification and programming compared with the simulator's SCPI log, and
# every fault switch ending in its event.
ondavis_add_test(OndavisDriver_thinkRF_sdr_thread_sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/driver_sim/test_sdr_thread_sim.cpp
  LIBS ondavis_thinkrf thinkrf_sim TIMEOUT 300)
ondavis_test_include_directories(OndavisDriver_thinkRF_sdr_thread_sim ${CMAKE_CURRENT_LIST_DIR})

# The sample path (socket thread, packet ring, measurement) of the device
# thread as the plug-in runs it, against the simulator: stalls, a full ring and
# a receiver slow to answer each command of a step (a hold of over a second each).
ondavis_add_test(OndavisDriver_thinkRF_sample_path_sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/driver_sim/test_sample_path_sim.cpp
  LIBS ondavis_thinkrf thinkrf_sim TIMEOUT 600)
ondavis_test_include_directories(OndavisDriver_thinkRF_sample_path_sim ${CMAKE_CURRENT_LIST_DIR})
# Its lost-receiver failures tell where each thread was during the silence.
set_property(TEST OndavisDriver_thinkRF_sample_path_sim APPEND PROPERTY ENVIRONMENT ONDAVIS_SIM_THREAD_WATCH=1)

# The I/Q gain correction's image of a strong carrier through the data path,
# fed by the simulator's signal source, against the same samples uncorrected.
ondavis_add_test(OndavisDriver_thinkRF_correction_image_sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/driver_sim/test_correction_image_sim.cpp
  LIBS ondavis_thinkrf thinkrf_sim TIMEOUT 1200)
ondavis_test_include_directories(OndavisDriver_thinkRF_correction_image_sim ${CMAKE_CURRENT_LIST_DIR})

# The DC correction with a carrier near a tuned frequency that comes, goes or
# moves, through the data path fed by the simulator's signal source, against
# the same samples uncorrected.
ondavis_add_test(OndavisDriver_thinkRF_dc_carrier_sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/driver_sim/test_dc_carrier_sim.cpp
  LIBS ondavis_thinkrf thinkrf_sim TIMEOUT 1200)
ondavis_test_include_directories(OndavisDriver_thinkRF_dc_carrier_sim ${CMAKE_CURRENT_LIST_DIR})
