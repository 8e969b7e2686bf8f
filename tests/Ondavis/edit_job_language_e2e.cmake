# The job editor open in the main window on a screen (Xvfb) through language
# switches, against the real OndavisRecord program with the stub driver
# plug-in on loopback.
ondavis_add_test(Ondavis_edit_job_language_e2e XVFB TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/edit_job_language_e2e.cpp
  LIBS ondavis_viewer Qt6::Test)
ondavis_test_dependencies(Ondavis_edit_job_language_e2e OndavisRecord OndavisDriver_Stub ondavis_translations)
ondavis_test_include_directories(Ondavis_edit_job_language_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
