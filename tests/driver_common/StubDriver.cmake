# The stub driver plug-in of tests/fixtures and its scripting.
ondavis_add_test(driver_common_stub_driver SOURCES ${CMAKE_CURRENT_LIST_DIR}/stub_driver_test.cpp
                 LIBS Qt6::Core Qt6::Test)
ondavis_test_include_directories(driver_common_stub_driver ${PROJECT_SOURCE_DIR}/driver_common)
ondavis_test_dependencies(driver_common_stub_driver OndavisDriver_Stub)
