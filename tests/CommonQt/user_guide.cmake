# The user guide as the build ships it: both PDFs open, hold every section and
# picture of their source, and "Open User Guide" hands the one of the current
# language to the desktop. The test runs from a program folder of its own that
# holds copies of the built guides, as the program folder does (so OWN).
set(ONDAVIS_USER_GUIDE_TEST_DIR ${ONDAVIS_TEST_BIN_DIR}/user_guide)
ondavis_add_test(CommonQt_user_guide GUI OWN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgets/test_user_guide.cpp
  LIBS ondavis_common_widgets)
set_target_properties(CommonQt_user_guide PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ONDAVIS_USER_GUIDE_TEST_DIR})
# The copies follow the guides whenever they are written again, not only when
# the test program is linked.
set(user_guide_copies)
foreach(language EN DE)
  add_custom_command(OUTPUT ${ONDAVIS_USER_GUIDE_TEST_DIR}/Ondavis_${language}.pdf
    COMMAND ${CMAKE_COMMAND} -E copy ${ONDAVIS_BIN_DIR}/Ondavis_${language}.pdf ${ONDAVIS_USER_GUIDE_TEST_DIR}
    DEPENDS ${ONDAVIS_BIN_DIR}/Ondavis_${language}.pdf ondavis_user_guide
    VERBATIM)
  list(APPEND user_guide_copies ${ONDAVIS_USER_GUIDE_TEST_DIR}/Ondavis_${language}.pdf)
endforeach()
add_custom_target(CommonQt_user_guide_copies ALL DEPENDS ${user_guide_copies})
ondavis_test_dependencies(CommonQt_user_guide CommonQt_user_guide_copies)
ondavis_test_compile_definitions(CommonQt_user_guide
  ONDAVIS_GUIDE_SOURCES="${PROJECT_SOURCE_DIR}/doc/guide")
