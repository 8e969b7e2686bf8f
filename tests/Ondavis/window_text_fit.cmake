# Every window, dialog and menu of the viewer on a 1280x720 screen, in both
# languages and styles: no text cut. On another screen (scripts/stress
# --screen) the window stays 1280x720 at its corner and the dialogs' places are
# measured on that screen. The pictures go to ONDAVIS_SCREENSHOT_DIR when it is
# set (tests/Ondavis/screens holds them).
ondavis_add_test(Ondavis_window_text_fit XVFB TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/window_text_fit.cpp
  LIBS ondavis_viewer)
ondavis_test_dependencies(Ondavis_window_text_fit ondavis_translations)
ondavis_test_include_directories(Ondavis_window_text_fit ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
set_property(TEST Ondavis_window_text_fit APPEND PROPERTY ENVIRONMENT ONDAVIS_XVFB_SCREEN=1280x720x24)
