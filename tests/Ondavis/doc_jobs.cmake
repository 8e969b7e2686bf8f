# The document's job commands against scripted data sources and a scripted
# recorder: the link tests' helpers.
target_include_directories(Ondavis_test_doc_jobs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
