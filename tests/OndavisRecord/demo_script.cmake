# scripts/run-demo runs the built recorder, plug-in, simulator and settings
# writer; the test needs them all built first.
ondavis_test_dependencies(OndavisRecord_test_demo_script OndavisRecord OndavisDriver_thinkRF ThinkRfSimulator
                 OndavisDemoConfig)
ondavis_test_compile_definitions(OndavisRecord_test_demo_script ONDAVIS_BUILD_DIR="${CMAKE_BINARY_DIR}")
# The demo's files are imported as a viewer does.
ondavis_test_link_libraries(OndavisRecord_test_demo_script ondavis_database)
ondavis_test_include_directories(OndavisRecord_test_demo_script ${CMAKE_CURRENT_LIST_DIR}/../database)
# Each case starts the demo's programs and ends them in its own way.
set_tests_properties(OndavisRecord_test_demo_script PROPERTIES TIMEOUT 1200)
