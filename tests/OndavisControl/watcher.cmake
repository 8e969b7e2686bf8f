# The watcher tests run the recorder stand-in and the real recorder with the
# stub plug-in, and share the recorder tests' helpers.
ondavis_test_dependencies(OndavisControl_test_watcher OndavisRecordStandIn OndavisRecord OndavisDriver_Stub
                          OndavisRingHolder)
ondavis_test_include_directories(OndavisControl_test_watcher
  ${CMAKE_CURRENT_LIST_DIR}/../OndavisRecord ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
set_tests_properties(OndavisControl_test_watcher PROPERTIES TIMEOUT 600)
