# The document's location settings edit against the real OndavisRecord
# program with the stub driver plug-in on loopback (dialogs: GUI).
ondavis_add_test(Ondavis_doc_location_cfg_e2e GUI TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/doc_location_cfg_e2e.cpp
  LIBS ondavis_viewer ondavis_database Qt6::Test)
ondavis_test_dependencies(Ondavis_doc_location_cfg_e2e OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(Ondavis_doc_location_cfg_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files
  ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/../OndavisRecord ${CMAKE_CURRENT_LIST_DIR}/../database)
