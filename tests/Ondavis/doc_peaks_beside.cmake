# The document's peak finder on a spectrum of the real spectrum engine: a
# strong tone with two weak neighbours, and the spectrum view with their
# labels painted on a QImage. With ONDAVIS_SCREENSHOT_DIR set the picture goes
# there (tests/Ondavis/screens).
ondavis_add_test(Ondavis_doc_peaks_beside GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/doc_peaks_beside.cpp
  LIBS ondavis_viewer driver_common)
