# scripts/run-demo runs the built recorder, plug-in, simulator and settings
# writer; the test needs them all built first.
add_dependencies(OndavisRecord_test_demo_script OndavisRecord OndavisDriver_thinkRF ThinkRfSimulator
                 OndavisDemoConfig)
target_compile_definitions(OndavisRecord_test_demo_script PRIVATE ONDAVIS_BUILD_DIR="${CMAKE_BINARY_DIR}")
# The demo's files are imported as a viewer does.
target_link_libraries(OndavisRecord_test_demo_script PRIVATE ondavis_database)
target_include_directories(OndavisRecord_test_demo_script PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../database)
