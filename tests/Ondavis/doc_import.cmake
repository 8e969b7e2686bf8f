# Imports through the document: the database tests' record builders.
ondavis_test_include_directories(Ondavis_test_doc_import ${CMAKE_CURRENT_LIST_DIR}/../database)
