# The main window at 1280x720 with the job editor or the search panel open, in
# English and German, against the real recorder running the ThinkRF plug-in
# with the receiver simulator. The pictures go to ONDAVIS_SCREENSHOT_DIR when
# it is set (tests/Ondavis/screens holds them).
ondavis_add_test(Ondavis_main_window_panel_screens XVFB TIMEOUT 900
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/main_window_panel_screens.cpp
  LIBS ondavis_viewer thinkrf_sim)
ondavis_test_dependencies(Ondavis_main_window_panel_screens OndavisRecord OndavisDriver_thinkRF ondavis_translations)
ondavis_test_include_directories(Ondavis_main_window_panel_screens ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
ondavis_test_compile_definitions(Ondavis_main_window_panel_screens
  ONDAVIS_THINKRF_PLUGIN="$<TARGET_FILE:OndavisDriver_thinkRF>")
# The screen an operator with the smallest supported screen has.
set_property(TEST Ondavis_main_window_panel_screens APPEND PROPERTY ENVIRONMENT ONDAVIS_XVFB_SCREEN=1280x720x24)
