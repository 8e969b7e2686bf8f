# The plug-in through the driver conformance harness, against the libairspy
# stand-in loaded by soname: one receiver, two, and none.
set(_airspy_env LD_LIBRARY_PATH=${ONDAVIS_FIXTURE_DIR})
ondavis_add_driver_conformance_test(OndavisDriver_AirSpy_conformance PLUGIN OndavisDriver_AirSpy
  ENV ${_airspy_env} ONDAVIS_AIRSPY_SERIALS=35ac63dc2d8c7a4f)
ondavis_add_driver_conformance_test(OndavisDriver_AirSpy_conformance_two PLUGIN OndavisDriver_AirSpy
  ENV ${_airspy_env} ONDAVIS_AIRSPY_SERIALS=35ac63dc2d8c7a4f,00000000000000a5)
ondavis_add_driver_conformance_test(OndavisDriver_AirSpy_conformance_none PLUGIN OndavisDriver_AirSpy
  DEVICE_OPTIONAL ENV ${_airspy_env} ONDAVIS_AIRSPY_SERIALS=none)
foreach(_test OndavisDriver_AirSpy_conformance OndavisDriver_AirSpy_conformance_two
              OndavisDriver_AirSpy_conformance_none)
  add_dependencies(${_test} airspy_standin)
endforeach()
