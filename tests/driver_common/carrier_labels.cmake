# Carrier labels from the real spectrum engine's output, put onto a job's grid
# by the real grid accumulator where the grid matters, through the shared
# carrier search.
ondavis_add_test(driver_common_carrier_labels
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/carrier_labels_test.cpp
  LIBS driver_common ondavis_common)
