# The job editor's input pieces: the frequency field, the extra job settings
# dialog and the preset and event save dialogs (widgets, offscreen).
ondavis_add_test(Ondavis_frequency_spin_box GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frequency_spin_box.cpp
  LIBS ondavis_viewer)
ondavis_add_test(Ondavis_record_extra_dialog GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/record_extra_dialog.cpp
  LIBS ondavis_viewer)
ondavis_test_dependencies(Ondavis_record_extra_dialog ondavis_translations)
ondavis_add_test(Ondavis_save_entry_dialogs GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/save_entry_dialogs.cpp
  LIBS ondavis_viewer)
