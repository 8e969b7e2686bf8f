# The driver conformance harness: one GoogleTest program per driver plug-in that
# loads the plug-in at run time and checks it at the driver-interface boundary.
#
# ondavis_add_driver_conformance_test(<name> PLUGIN <target> [ENV var=value ...]
#                                     [SOURCES ...] [LIBS ...] [DEVICE_OPTIONAL]
#                                     [LABELS ...] [TIMEOUT s])
# PLUGIN is the plug-in target under test. ENV adds settings (ONDAVIS_CONFORMANCE_*
# of the harness, or the plug-in's own). SOURCES and LIBS join the program, e.g. a
# global test environment that starts a simulator and sets
# ONDAVIS_CONFORMANCE_ADD_DEVICES. A receiver must be found unless DEVICE_OPTIONAL.
set(ONDAVIS_CONFORMANCE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/conformance/DriverConformance.cpp)
function(ondavis_add_driver_conformance_test name)
  cmake_parse_arguments(A "DEVICE_OPTIONAL" "PLUGIN;TIMEOUT" "ENV;SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT A_PLUGIN)
    message(FATAL_ERROR "ondavis_add_driver_conformance_test(${name}): PLUGIN missing")
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # OWN: the harness is one source for every plug-in, and SOURCES may bring a
  # global test environment.
  ondavis_add_test(${name} OWN SOURCES ${ONDAVIS_CONFORMANCE_SOURCE} ${A_SOURCES}
                   LIBS Qt6::Core Qt6::Test ${A_LIBS} LABELS conformance ${A_LABELS} TIMEOUT ${A_TIMEOUT})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/driver_common)
  add_dependencies(${name} ${A_PLUGIN})
  set(env "ONDAVIS_DRIVER_PLUGIN=$<TARGET_FILE:${A_PLUGIN}>")
  if(NOT A_DEVICE_OPTIONAL)
    list(APPEND env "ONDAVIS_CONFORMANCE_REQUIRE_DEVICE=1")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env};${A_ENV}")
endfunction()

# The stub plug-in of tests/fixtures: with one receiver, and with none.
ondavis_add_driver_conformance_test(driver_conformance_stub PLUGIN OndavisDriver_Stub)
ondavis_add_driver_conformance_test(driver_conformance_stub_no_receiver PLUGIN OndavisDriver_Stub
                                    DEVICE_OPTIONAL ENV ONDAVIS_STUB_DEVICES=0)
