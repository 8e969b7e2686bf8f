# The driver in-process against the librtlsdr stand-ins (Debian-like, and with
# the address functions).
foreach(_variant debian address)
  set(_name OndavisDriver_RtlSdr_driver_${_variant})
  ondavis_add_test(${_name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/driver/DriverTest.cpp LIBS ondavis_rtlsdr Qt6::Test
                   TIMEOUT 300)
  ondavis_test_include_directories(${_name} ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/standin)
  if(_variant STREQUAL "address")
    set(_dir ${ONDAVIS_RTLSDR_STANDIN_ADDRESS_DIR})
  else()
    set(_dir ${ONDAVIS_RTLSDR_STANDIN_DIR})
  endif()
  ondavis_test_dependencies(${_name} rtlsdr_standin rtlsdr_standin_address)
  set_tests_properties(${_name} PROPERTIES ENVIRONMENT "LD_LIBRARY_PATH=${_dir}")
endforeach()
