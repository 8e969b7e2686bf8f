# The search through the document on a database filled by the real import.
ondavis_test_include_directories(Ondavis_test_doc_search ${CMAKE_CURRENT_LIST_DIR}/../database)
