# What an operator's job edits leave in the database: the real OndavisRecord
# program with the stub driver plug-in on loopback, its hourly files imported
# and replayed (the location dialog goes through the dialog seam: GUI).
ondavis_add_test(Ondavis_stored_job_names_e2e GUI TIMEOUT 900
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stored_job_names_e2e.cpp
  LIBS ondavis_viewer ondavis_database)
ondavis_test_dependencies(Ondavis_stored_job_names_e2e OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(Ondavis_stored_job_names_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files
  ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../OndavisRecord ${CMAKE_CURRENT_LIST_DIR}/../database)
