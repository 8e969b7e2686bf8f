# Stored-measurement navigation through the document: the database tests'
# record builders.
ondavis_test_include_directories(Ondavis_test_doc_sql_view ${CMAKE_CURRENT_LIST_DIR}/../database)
set_tests_properties(Ondavis_test_doc_sql_view PROPERTIES TIMEOUT 600)
