# The document's peak finder on the live spectra of the real recorder with the
# real ThinkRF plug-in, measuring from a simulated receiver inside the test;
# the spectrum view with its labels painted on a QImage. With
# ONDAVIS_SCREENSHOT_DIR set the picture goes there (tests/Ondavis/screens).
ondavis_add_test(Ondavis_doc_peaks_thinkrf_e2e GUI TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/doc_peaks_thinkrf_e2e.cpp
  LIBS ondavis_viewer thinkrf_sim)
ondavis_test_dependencies(Ondavis_doc_peaks_thinkrf_e2e OndavisRecord OndavisDriver_thinkRF)
ondavis_test_include_directories(Ondavis_doc_peaks_thinkrf_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
ondavis_test_compile_definitions(Ondavis_doc_peaks_thinkrf_e2e
  ONDAVIS_THINKRF_PLUGIN="$<TARGET_FILE:OndavisDriver_thinkRF>")
