# scripts/run-demo on a virtual display: simulator, recorder and the Ondavis
# program; the test needs them all built first.
ondavis_add_test(Ondavis_demo_live_view XVFB TIMEOUT 900
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/demo_live_view.cpp
  LIBS ondavis_drawing Qt6::Gui ${CMAKE_DL_LIBS})
ondavis_test_dependencies(Ondavis_demo_live_view Ondavis OndavisRecord OndavisDriver_thinkRF ThinkRfSimulator OndavisDemoConfig)
ondavis_test_compile_definitions(Ondavis_demo_live_view ONDAVIS_BUILD_DIR="${CMAKE_BINARY_DIR}")
