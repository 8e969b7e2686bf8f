# The user guide's writer as the build runs it: a picture's part and its
# caption, and a part outside the picture stopping the build.
ondavis_add_test(Ondavis_guide_writer GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/guide_writer.cpp
  LIBS Qt6::Gui)
ondavis_test_dependencies(Ondavis_guide_writer OndavisGuideWriter)
ondavis_test_compile_definitions(Ondavis_guide_writer ONDAVIS_GUIDE_WRITER="$<TARGET_FILE:OndavisGuideWriter>")
