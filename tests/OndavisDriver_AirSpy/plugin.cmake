# The plug-in loaded at run time: exports, the trace ring, and Debian's own
# libairspy (no stand-in on the path) without a receiver.
ondavis_add_test(OndavisDriver_AirSpy_plugin SOURCES ${CMAKE_CURRENT_LIST_DIR}/airspy_plugin.cpp
                 LIBS ondavis_common airspy_standin_headers Qt6::Test ${CMAKE_DL_LIBS})
target_include_directories(OndavisDriver_AirSpy_plugin PRIVATE ${PROJECT_SOURCE_DIR}/driver_common)
target_compile_definitions(OndavisDriver_AirSpy_plugin PRIVATE
  ONDAVIS_AIRSPY_PLUGIN="$<TARGET_FILE:OndavisDriver_AirSpy>")
add_dependencies(OndavisDriver_AirSpy_plugin OndavisDriver_AirSpy airspy_standin)
set_tests_properties(OndavisDriver_AirSpy_plugin PROPERTIES ENVIRONMENT "LD_LIBRARY_PATH=${ONDAVIS_FIXTURE_DIR}")
add_test(NAME OndavisDriver_AirSpy_plugin_debian
         COMMAND ${ONDAVIS_ISOLATE} $<TARGET_FILE:OndavisDriver_AirSpy_plugin> --gtest_filter=AirspyPluginDebian.*)
set_tests_properties(OndavisDriver_AirSpy_plugin_debian PROPERTIES TIMEOUT 120
                     ENVIRONMENT "ONDAVIS_AIRSPY_DEBIAN=1")
