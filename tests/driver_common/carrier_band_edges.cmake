# A noise-like wide signal's edges and weak tones beside it, from the real
# spectrum engine's output through the shared carrier search. Some 20 s of
# work on one core: time to spare on a crowded machine.
ondavis_add_test(driver_common_carrier_band_edges TIMEOUT 900
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/carrier_band_edges_test.cpp
  LIBS driver_common ondavis_common)
