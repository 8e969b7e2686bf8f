# The recorder's single viewer slot against the real program with the stub
# driver: silent clients and viewers restarted at once (this program runs
# itself as the viewer-side process).
ondavis_test_dependencies(OndavisRecord_test_link_slot_e2e OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(OndavisRecord_test_link_slot_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
set_tests_properties(OndavisRecord_test_link_slot_e2e PROPERTIES TIMEOUT 900)
