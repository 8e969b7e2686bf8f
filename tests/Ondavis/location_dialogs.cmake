# The widget slots of the location dialogs and the SDR entry dialog: widgets,
# so QApplication test programs (offscreen).
ondavis_add_test(Ondavis_widget_slots GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/widget_slots.cpp
  LIBS ondavis_viewer)
ondavis_add_test(Ondavis_location_sdr_dialog GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/location_sdr_dialog.cpp
  LIBS ondavis_viewer)
ondavis_add_test(Ondavis_rssi_range_dialog GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/rssi_range_dialog.cpp
  LIBS ondavis_viewer)
ondavis_add_test(Ondavis_location_settings_dialog GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/location_settings_dialog.cpp
  LIBS ondavis_viewer)
ondavis_add_test(Ondavis_dialog_titles GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/dialog_titles.cpp
  LIBS ondavis_viewer)
