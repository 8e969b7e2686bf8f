# Summaries of stored data built from the hourly file of the real recorder
# (stub plug-in); the result view's OpenGL children need a screen (Xvfb).
ondavis_add_test(Ondavis_summary_e2e XVFB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/summary_e2e.cpp
  LIBS ondavis_viewer
  TIMEOUT 600)
add_dependencies(Ondavis_summary_e2e OndavisRecord OndavisDriver_Stub)
target_include_directories(Ondavis_summary_e2e PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
