# The program itself, with the recorder stand-in as its recorder.
add_dependencies(OndavisControl_test_control_process OndavisControl OndavisRecordStandIn)
target_include_directories(OndavisControl_test_control_process PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../OndavisRecord)
