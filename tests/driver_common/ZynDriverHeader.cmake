# The interface header, also compiled as C.
ondavis_add_test(driver_common_zyndriver_header
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/zyndriver_header_test.cpp ${CMAKE_CURRENT_LIST_DIR}/zyndriver_c.c)
ondavis_test_include_directories(driver_common_zyndriver_header ${PROJECT_SOURCE_DIR}/driver_common)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/zyndriver_c.c PROPERTIES COMPILE_OPTIONS "-std=c11;-pedantic")
