# The view data types fed with an hourly file that the real OndavisRecord
# program wrote from the real ThinkRF plug-in and the receiver simulator.
target_link_libraries(Ondavis_test_view_data_recorded PRIVATE thinkrf_sim)
add_dependencies(Ondavis_test_view_data_recorded OndavisRecord OndavisDriver_thinkRF)
target_include_directories(Ondavis_test_view_data_recorded PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../Common_Files ${CMAKE_CURRENT_LIST_DIR}/../OndavisRecord)
target_compile_definitions(Ondavis_test_view_data_recorded PRIVATE
  ONDAVIS_THINKRF_PLUGIN="$<TARGET_FILE:OndavisDriver_thinkRF>")
set_tests_properties(Ondavis_test_view_data_recorded PROPERTIES TIMEOUT 600)
