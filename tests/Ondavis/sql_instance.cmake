# Stored locations and replay on fixture databases: the database tests'
# record builders.
ondavis_test_include_directories(Ondavis_test_sql_instance ${CMAKE_CURRENT_LIST_DIR}/../database)
set_tests_properties(Ondavis_test_sql_instance PROPERTIES TIMEOUT 600)
