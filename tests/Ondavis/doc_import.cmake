# Imports through the document: the database tests' record builders.
target_include_directories(Ondavis_test_doc_import PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../database)
