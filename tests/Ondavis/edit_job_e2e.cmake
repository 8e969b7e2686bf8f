# The job editor offscreen against the real OndavisRecord program with the
# stub driver plug-in on loopback.
ondavis_add_test(Ondavis_edit_job_e2e GUI TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/edit_job_e2e.cpp
  LIBS ondavis_viewer Qt6::Test)
ondavis_test_dependencies(Ondavis_edit_job_e2e OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(Ondavis_edit_job_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)

# The job editor on a receiver with an HDR input: the ThinkRF plug-in
# measuring from the simulated receiver.
ondavis_add_test(Ondavis_edit_job_thinkrf_e2e GUI TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/edit_job_thinkrf_e2e.cpp
  LIBS ondavis_viewer thinkrf_sim Qt6::Test)
ondavis_test_dependencies(Ondavis_edit_job_thinkrf_e2e OndavisRecord OndavisDriver_thinkRF)
ondavis_test_include_directories(Ondavis_edit_job_thinkrf_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
ondavis_test_compile_definitions(Ondavis_edit_job_thinkrf_e2e
  ONDAVIS_THINKRF_PLUGIN="$<TARGET_FILE:OndavisDriver_thinkRF>")

# The job editor inside the main window on a screen.
ondavis_add_test(Ondavis_edit_job_window_e2e XVFB TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/edit_job_window_e2e.cpp
  LIBS ondavis_viewer thinkrf_sim)
ondavis_test_dependencies(Ondavis_edit_job_window_e2e OndavisRecord OndavisDriver_thinkRF ondavis_translations)
ondavis_test_include_directories(Ondavis_edit_job_window_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
ondavis_test_compile_definitions(Ondavis_edit_job_window_e2e
  ONDAVIS_THINKRF_PLUGIN="$<TARGET_FILE:OndavisDriver_thinkRF>")
