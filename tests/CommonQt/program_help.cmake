# "--help" and "--version" of the three real programs, without a display.
ondavis_add_test(Programs_help_and_version
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_help.cpp
  LIBS ondavis_common)
ondavis_test_dependencies(Programs_help_and_version Ondavis OndavisRecord OndavisControl)
