# Weak carriers beside a strong one, from the real spectrum engine's output
# through the shared carrier search.
ondavis_add_test(driver_common_carrier_beside
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/carrier_beside_test.cpp
  LIBS driver_common ondavis_common)
