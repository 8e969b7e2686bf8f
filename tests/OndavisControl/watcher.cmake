# The watcher tests run the recorder stand-in and the real recorder with the
# stub plug-in, and share the recorder tests' helpers.
add_dependencies(OndavisControl_test_watcher OndavisRecordStandIn OndavisRecord OndavisDriver_Stub)
target_include_directories(OndavisControl_test_watcher PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../OndavisRecord ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
set_tests_properties(OndavisControl_test_watcher PROPERTIES TIMEOUT 600)
