# The user guide as the build ships it: both PDFs open, hold every section and
# picture of their source, and "Open User Guide" hands the one of the current
# language to the desktop. The test runs from a program folder of its own that
# holds copies of the built guides, as the program folder does.
set(ONDAVIS_USER_GUIDE_TEST_DIR ${ONDAVIS_TEST_BIN_DIR}/user_guide)
ondavis_add_test(CommonQt_user_guide GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgets/test_user_guide.cpp
  LIBS ondavis_common_widgets)
set_target_properties(CommonQt_user_guide PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ONDAVIS_USER_GUIDE_TEST_DIR})
add_dependencies(CommonQt_user_guide ondavis_user_guide)
add_custom_command(TARGET CommonQt_user_guide POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different
          ${ONDAVIS_BIN_DIR}/Ondavis_EN.pdf ${ONDAVIS_BIN_DIR}/Ondavis_DE.pdf ${ONDAVIS_USER_GUIDE_TEST_DIR}
  VERBATIM)
target_compile_definitions(CommonQt_user_guide PRIVATE
  ONDAVIS_GUIDE_SOURCES="${PROJECT_SOURCE_DIR}/doc/guide")
