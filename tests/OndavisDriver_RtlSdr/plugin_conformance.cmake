# The RTL-SDR plug-in through the driver conformance harness, against the
# librtlsdr stand-in (one R820T, two receivers, an E4000, none) and against
# Debian's own librtlsdr without a receiver.
set(_rtl_env "LD_LIBRARY_PATH=${ONDAVIS_RTLSDR_STANDIN_DIR}" "ONDAVIS_RTLSDR_TONE_HZ=100200000")
ondavis_add_driver_conformance_test(OndavisDriver_RtlSdr_conformance_none PLUGIN OndavisDriver_RtlSdr
  DEVICE_OPTIONAL ENV ${_rtl_env} "ONDAVIS_RTLSDR_DEVICES=")
ondavis_add_driver_conformance_test(OndavisDriver_RtlSdr_conformance_r820t PLUGIN OndavisDriver_RtlSdr
  ENV ${_rtl_env} "ONDAVIS_RTLSDR_DEVICES=R820T,00000001")
ondavis_add_driver_conformance_test(OndavisDriver_RtlSdr_conformance_two PLUGIN OndavisDriver_RtlSdr
  ENV "LD_LIBRARY_PATH=${ONDAVIS_RTLSDR_STANDIN_ADDRESS_DIR}" "ONDAVIS_RTLSDR_DEVICES=R820T,00000001\\;R820T,00000002")
ondavis_add_driver_conformance_test(OndavisDriver_RtlSdr_conformance_e4000 PLUGIN OndavisDriver_RtlSdr
  ENV ${_rtl_env} "ONDAVIS_RTLSDR_DEVICES=E4000,00000003")
ondavis_add_driver_conformance_test(OndavisDriver_RtlSdr_conformance_debian PLUGIN OndavisDriver_RtlSdr
  DEVICE_OPTIONAL)
foreach(_t none r820t two e4000)
  add_dependencies(OndavisDriver_RtlSdr_conformance_${_t} rtlsdr_standin rtlsdr_standin_address)
endforeach()
