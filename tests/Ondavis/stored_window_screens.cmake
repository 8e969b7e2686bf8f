# The main window over stored data the real recorder wrote (ThinkRF plug-in,
# receiver simulator) and the window's import stored: the measurement browser,
# a replay, and a summary beside the open search panel, in English and German
# (the guide's pictures of the measurement database come from here).
ondavis_add_test(Ondavis_stored_window_screens XVFB TIMEOUT 900
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/stored_window_screens.cpp
  LIBS ondavis_viewer thinkrf_sim)
ondavis_test_dependencies(Ondavis_stored_window_screens OndavisRecord OndavisDriver_thinkRF ondavis_translations)
ondavis_test_include_directories(Ondavis_stored_window_screens ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
ondavis_test_compile_definitions(Ondavis_stored_window_screens
  ONDAVIS_THINKRF_PLUGIN="$<TARGET_FILE:OndavisDriver_thinkRF>")
