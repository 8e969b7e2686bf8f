# The main window's commands: databases and imports through the real import
# of a file the real recorder wrote, settings files, styles, the user guide,
# alignment tables sent to the real recorder, the spectrum export and the
# codes the menus hand to the panels and views.
ondavis_add_test(Ondavis_window_commands GUI OWN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_commands.cpp
  LIBS ondavis_viewer
  TIMEOUT 600)
# A program folder of its own (so OWN), holding the style sheets and a user guide.
set(ONDAVIS_WINDOW_COMMANDS_DIR ${ONDAVIS_TEST_BIN_DIR}/window_commands)
set_target_properties(Ondavis_window_commands PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ONDAVIS_WINDOW_COMMANDS_DIR})
file(COPY ${CMAKE_CURRENT_LIST_DIR}/window_commands/stylesheet_light.qss
          ${CMAKE_CURRENT_LIST_DIR}/window_commands/stylesheet_dark.qss
     DESTINATION ${ONDAVIS_WINDOW_COMMANDS_DIR}/Icon_svg/stylesheet)
file(COPY ${CMAKE_CURRENT_LIST_DIR}/window_commands/OndavisOndavis_EN.pdf
     DESTINATION ${ONDAVIS_WINDOW_COMMANDS_DIR})
ondavis_test_dependencies(Ondavis_window_commands OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(Ondavis_window_commands ${CMAKE_CURRENT_LIST_DIR}/../Common_Files
  ${CMAKE_CURRENT_LIST_DIR}/../database)
ondavis_test_compile_definitions(Ondavis_window_commands
  ONDAVIS_WINDOW_COMMANDS_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/window_commands")
