# The program itself, with the recorder stand-in as its recorder.
ondavis_test_dependencies(OndavisControl_test_control_process OndavisControl OndavisRecordStandIn)
ondavis_test_include_directories(OndavisControl_test_control_process ${CMAKE_CURRENT_LIST_DIR}/../OndavisRecord)
