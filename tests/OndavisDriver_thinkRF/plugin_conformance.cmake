# The real ThinkRF plug-in through the driver conformance harness, against one
# and against three simulated receivers.
ondavis_add_driver_conformance_test(OndavisDriver_thinkRF_conformance PLUGIN OndavisDriver_thinkRF
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/plugin/SimulatorEnvironment.cpp LIBS thinkrf_sim TIMEOUT 300)
ondavis_add_driver_conformance_test(OndavisDriver_thinkRF_conformance_three PLUGIN OndavisDriver_thinkRF
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/plugin/SimulatorEnvironment.cpp LIBS thinkrf_sim
  ENV ONDAVIS_THINKRF_SIMULATORS=3 TIMEOUT 300)

# The plug-in loaded at run time against simulated receivers.
ondavis_add_test(OndavisDriver_thinkRF_plugin_sim
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/plugin/test_plugin_sim.cpp
  LIBS thinkrf_sim ondavis_version ondavis_common Qt6::Core Qt6::Test TIMEOUT 300)
ondavis_test_include_directories(OndavisDriver_thinkRF_plugin_sim ${PROJECT_SOURCE_DIR}/driver_common
  ${CMAKE_CURRENT_LIST_DIR})
ondavis_test_compile_definitions(OndavisDriver_thinkRF_plugin_sim
  ONDAVIS_THINKRF_PLUGIN="$<TARGET_FILE:OndavisDriver_thinkRF>")
ondavis_test_dependencies(OndavisDriver_thinkRF_plugin_sim OndavisDriver_thinkRF)
# Its lost-receiver failures tell where each thread was during the silence.
set_property(TEST OndavisDriver_thinkRF_plugin_sim APPEND PROPERTY ENVIRONMENT ONDAVIS_SIM_THREAD_WATCH=1)
