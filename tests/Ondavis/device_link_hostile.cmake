# The live link against scripted hostile peers on loopback and then the real
# OndavisRecord program with the stub driver plug-in.
ondavis_test_dependencies(Ondavis_test_device_link_hostile OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(Ondavis_test_device_link_hostile ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
set_tests_properties(Ondavis_test_device_link_hostile PROPERTIES TIMEOUT 900)
