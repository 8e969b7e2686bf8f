# The real OndavisRecord program with the real Airspy plug-in, measuring from
# the libairspy stand-in that the child finds by soname.
ondavis_test_dependencies(OndavisRecord_test_airspy_e2e OndavisRecord OndavisDriver_AirSpy airspy_standin)
ondavis_test_include_directories(OndavisRecord_test_airspy_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files
  ${CMAKE_CURRENT_LIST_DIR}/../OndavisDriver_AirSpy)
ondavis_test_link_libraries(OndavisRecord_test_airspy_e2e airspy_standin_headers)
ondavis_test_compile_definitions(OndavisRecord_test_airspy_e2e
  ONDAVIS_AIRSPY_PLUGIN="$<TARGET_FILE:OndavisDriver_AirSpy>")
set_tests_properties(OndavisRecord_test_airspy_e2e PROPERTIES TIMEOUT 600)
