# The real OndavisRecord program with the real Airspy plug-in, measuring from
# the libairspy stand-in that the child finds by soname.
add_dependencies(OndavisRecord_test_airspy_e2e OndavisRecord OndavisDriver_AirSpy airspy_standin)
target_include_directories(OndavisRecord_test_airspy_e2e PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../Common_Files
  ${CMAKE_CURRENT_LIST_DIR}/../OndavisDriver_AirSpy)
target_link_libraries(OndavisRecord_test_airspy_e2e PRIVATE airspy_standin_headers)
target_compile_definitions(OndavisRecord_test_airspy_e2e PRIVATE
  ONDAVIS_AIRSPY_PLUGIN="$<TARGET_FILE:OndavisDriver_AirSpy>")
set_tests_properties(OndavisRecord_test_airspy_e2e PROPERTIES TIMEOUT 600)
