# The result saver's files written through a full disk, imported into the
# measurement database as a user does.
ondavis_test_link_libraries(OndavisRecord_test_full_disk_import ondavis_database)
ondavis_test_include_directories(OndavisRecord_test_full_disk_import ${CMAKE_CURRENT_LIST_DIR}/../Common_Files
                                                                       ${CMAKE_CURRENT_LIST_DIR}/../database)
