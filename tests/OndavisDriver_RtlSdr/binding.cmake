# Binding librtlsdr: a library one function short is refused, a complete one
# is bound with or without the optional address functions.
ondavis_add_test(OndavisDriver_RtlSdr_binding SOURCES ${CMAKE_CURRENT_LIST_DIR}/binding/BindingTest.cpp
                 LIBS ondavis_rtlsdr)
ondavis_test_dependencies(OndavisDriver_RtlSdr_binding rtlsdr_standin rtlsdr_standin_address rtlsdr_standin_incomplete)
ondavis_test_compile_definitions(OndavisDriver_RtlSdr_binding
  ONDAVIS_RTLSDR_DEBIAN="${ONDAVIS_RTLSDR_STANDIN_DIR}/librtlsdr.so.0"
  ONDAVIS_RTLSDR_ADDRESS="${ONDAVIS_RTLSDR_STANDIN_ADDRESS_DIR}/librtlsdr.so.0"
  ONDAVIS_RTLSDR_INCOMPLETE="${ONDAVIS_RTLSDR_STANDIN_INCOMPLETE_DIR}/librtlsdr.so.0")
