# The main window as an operator first sees it, at two window sizes, in both
# styles and with each lower view, against the real recorder running the
# ThinkRF plug-in with the receiver simulator. The pictures go to
# ONDAVIS_SCREENSHOT_DIR when it is set (tests/Ondavis/screens holds them).
ondavis_add_test(Ondavis_main_window_screens XVFB TIMEOUT 900
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/main_window_screens.cpp
  LIBS ondavis_viewer thinkrf_sim)
ondavis_test_dependencies(Ondavis_main_window_screens OndavisRecord OndavisDriver_thinkRF)
ondavis_test_include_directories(Ondavis_main_window_screens ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
ondavis_test_compile_definitions(Ondavis_main_window_screens
  ONDAVIS_THINKRF_PLUGIN="$<TARGET_FILE:OndavisDriver_thinkRF>")
