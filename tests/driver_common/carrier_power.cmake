# A carrier's power from the real spectrum engine's output through the shared
# carrier search: it needs the engine and the statistics of ondavis_common.
ondavis_add_test(driver_common_carrier_power
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/carrier_power_test.cpp
  LIBS driver_common ondavis_common)
