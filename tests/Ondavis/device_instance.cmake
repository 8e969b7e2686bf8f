# The live data source against a scripted recorder: a server-mode link from
# the link tests' helpers.
ondavis_test_include_directories(Ondavis_test_device_instance ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
set_tests_properties(Ondavis_test_device_instance PROPERTIES TIMEOUT 600)
