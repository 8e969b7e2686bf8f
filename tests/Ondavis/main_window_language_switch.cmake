# The main window at 1280x720 switched to German and back through View >
# Language, against the real recorder running the ThinkRF plug-in with the
# receiver simulator and a database the real import filled. The pictures go
# to ONDAVIS_SCREENSHOT_DIR when it is set (tests/Ondavis/screens holds them).
ondavis_add_test(Ondavis_main_window_language_switch XVFB TIMEOUT 900
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/main_window_language_switch.cpp
  LIBS ondavis_viewer thinkrf_sim Qt6::Test)
ondavis_test_dependencies(Ondavis_main_window_language_switch OndavisRecord OndavisDriver_thinkRF ondavis_translations)
ondavis_test_include_directories(Ondavis_main_window_language_switch ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_LIST_DIR}/../Common_Files ${CMAKE_CURRENT_LIST_DIR}/../database)
ondavis_test_compile_definitions(Ondavis_main_window_language_switch
  ONDAVIS_THINKRF_PLUGIN="$<TARGET_FILE:OndavisDriver_thinkRF>")
