# The plug-in loaded at run time: exports, the trace ring (also one whose lock
# a stopped process holds), and Debian's own libairspy (no stand-in on the
# path) without a receiver.
ondavis_add_test(OndavisDriver_AirSpy_plugin SOURCES ${CMAKE_CURRENT_LIST_DIR}/airspy_plugin.cpp
                 LIBS ondavis_common airspy_standin_headers Qt6::Test ${CMAKE_DL_LIBS})
ondavis_test_include_directories(OndavisDriver_AirSpy_plugin ${PROJECT_SOURCE_DIR}/driver_common)
ondavis_test_compile_definitions(OndavisDriver_AirSpy_plugin
  ONDAVIS_AIRSPY_PLUGIN="$<TARGET_FILE:OndavisDriver_AirSpy>")
ondavis_test_dependencies(OndavisDriver_AirSpy_plugin OndavisDriver_AirSpy airspy_standin OndavisRingHolder)
set_tests_properties(OndavisDriver_AirSpy_plugin PROPERTIES ENVIRONMENT "LD_LIBRARY_PATH=${ONDAVIS_FIXTURE_DIR}")
ondavis_test_command(_command OndavisDriver_AirSpy_plugin)
add_test(NAME OndavisDriver_AirSpy_plugin_debian
         COMMAND ${ONDAVIS_ISOLATE} ${_command} --gtest_filter=AirspyPluginDebian.*)
set_tests_properties(OndavisDriver_AirSpy_plugin_debian PROPERTIES TIMEOUT 120
                     ENVIRONMENT "ONDAVIS_AIRSPY_DEBIAN=1")
