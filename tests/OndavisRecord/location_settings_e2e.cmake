# The real OndavisRecord program with the stub driver plug-in on location
# settings it cannot use, then on the file put back.
ondavis_test_dependencies(OndavisRecord_test_location_settings_e2e OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(OndavisRecord_test_location_settings_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
set_tests_properties(OndavisRecord_test_location_settings_e2e PROPERTIES TIMEOUT 600)
