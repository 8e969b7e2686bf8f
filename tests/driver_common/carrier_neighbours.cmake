# Two carriers close together and skirts from beyond a grid's edge, from the
# real spectrum engine's output (and the real grid accumulator for the edges)
# through the shared carrier search.
ondavis_add_test(driver_common_carrier_neighbours
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/carrier_neighbours_test.cpp
  LIBS driver_common ondavis_common)
