# Stored locations and replay on fixture databases: the database tests'
# record builders.
target_include_directories(Ondavis_test_sql_instance PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../database)
set_tests_properties(Ondavis_test_sql_instance PROPERTIES TIMEOUT 600)
