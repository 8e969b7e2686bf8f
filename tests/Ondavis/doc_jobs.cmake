# The document's job commands against scripted data sources and a scripted
# recorder: the link tests' helpers.
ondavis_test_include_directories(Ondavis_test_doc_jobs ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
