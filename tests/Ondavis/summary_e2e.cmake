# Summaries of stored data built from the hourly file of the real recorder
# (stub plug-in, and the ThinkRF plug-in with a simulated receiver); the result view's OpenGL children need a screen (Xvfb).
ondavis_add_test(Ondavis_summary_e2e XVFB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/summary_e2e.cpp
  LIBS ondavis_viewer thinkrf_sim
  TIMEOUT 600)
ondavis_test_dependencies(Ondavis_summary_e2e OndavisRecord OndavisDriver_Stub OndavisDriver_thinkRF ondavis_translations)
ondavis_test_compile_definitions(Ondavis_summary_e2e ONDAVIS_THINKRF_PLUGIN="$<TARGET_FILE:OndavisDriver_thinkRF>")
ondavis_test_include_directories(Ondavis_summary_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
