# The spectrum engine's Compute and the resampler's process calls must not
# allocate. The check replaces the global operator new, so it is a program of
# its own.
ondavis_add_test(driver_common_dsp_no_alloc OWN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dsp_no_alloc.cpp
  LIBS driver_common)
