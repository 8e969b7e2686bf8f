# The search through the document on a database filled by the real import.
target_include_directories(Ondavis_test_doc_search PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../database)
