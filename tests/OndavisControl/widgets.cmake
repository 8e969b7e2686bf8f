# The dialog and the main window: widgets, so QApplication test programs run
# offscreen with their boxes answered through the modal seam.
foreach(_name alignment_dialog main_window)
  ondavis_add_test(OndavisControl_${_name} GUI
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgets/test_${_name}.cpp
    LIBS ondavis_control)
  ondavis_test_include_directories(OndavisControl_${_name}
    ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/widgets ${CMAKE_CURRENT_LIST_DIR}/../Common_Files
    ${CMAKE_CURRENT_LIST_DIR}/../OndavisRecord)
endforeach()
ondavis_test_dependencies(OndavisControl_main_window OndavisRecordStandIn)
# The control program's window on a screen, as an operator first sees it and
# after the recorder was restarted.
ondavis_add_test(OndavisControl_window_screen XVFB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgets/window_screen.cpp
  LIBS ondavis_control)
ondavis_test_include_directories(OndavisControl_window_screen
  ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/widgets ${CMAKE_CURRENT_LIST_DIR}/../Common_Files
  ${CMAKE_CURRENT_LIST_DIR}/../OndavisRecord)
ondavis_test_dependencies(OndavisControl_window_screen OndavisRecordStandIn ondavis_translations)
# The window, its menus, the tray menu and the alignment table editor on a
# 1280x720 screen in both languages and styles: no text cut.
ondavis_add_test(OndavisControl_window_text_fit XVFB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgets/window_text_fit.cpp
  LIBS ondavis_control)
ondavis_test_include_directories(OndavisControl_window_text_fit
  ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/widgets ${CMAKE_CURRENT_LIST_DIR}/../Common_Files
  ${CMAKE_CURRENT_LIST_DIR}/../OndavisRecord)
ondavis_test_dependencies(OndavisControl_window_text_fit OndavisRecordStandIn ondavis_translations)
set_property(TEST OndavisControl_window_text_fit APPEND PROPERTY ENVIRONMENT ONDAVIS_XVFB_SCREEN=1280x720x24)
