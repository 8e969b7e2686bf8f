# The result saver's files written through a full disk, imported into the
# measurement database as a user does.
target_link_libraries(OndavisRecord_test_full_disk_import PRIVATE ondavis_database)
target_include_directories(OndavisRecord_test_full_disk_import PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../Common_Files
                                                                       ${CMAKE_CURRENT_LIST_DIR}/../database)
