# The view data types fed with an hourly file that the real OndavisRecord
# program wrote from the real ThinkRF plug-in and the receiver simulator.
ondavis_test_link_libraries(Ondavis_test_view_data_recorded thinkrf_sim)
ondavis_test_dependencies(Ondavis_test_view_data_recorded OndavisRecord OndavisDriver_thinkRF)
ondavis_test_include_directories(Ondavis_test_view_data_recorded
  ${CMAKE_CURRENT_LIST_DIR}/../Common_Files ${CMAKE_CURRENT_LIST_DIR}/../OndavisRecord)
ondavis_test_compile_definitions(Ondavis_test_view_data_recorded
  ONDAVIS_THINKRF_PLUGIN="$<TARGET_FILE:OndavisDriver_thinkRF>")
set_tests_properties(Ondavis_test_view_data_recorded PROPERTIES TIMEOUT 600)
