# The main window on a screen (Xvfb) against the real recorder with the real
# ThinkRF plug-in and the receiver simulator inside the test.
ondavis_add_test(Ondavis_main_window_live_e2e XVFB TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/main_window_live_e2e.cpp
  LIBS ondavis_viewer thinkrf_sim)
ondavis_test_dependencies(Ondavis_main_window_live_e2e OndavisRecord OndavisDriver_thinkRF ondavis_translations)
ondavis_test_include_directories(Ondavis_main_window_live_e2e ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
ondavis_test_compile_definitions(Ondavis_main_window_live_e2e
  ONDAVIS_THINKRF_PLUGIN="$<TARGET_FILE:OndavisDriver_thinkRF>")
