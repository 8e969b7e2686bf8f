# Helpers shared by every folder's CMakeLists.txt.

# ondavis_add_plugin(<name> SOURCES ... LIBS ...)
# A driver plug-in: a shared object named exactly <name>.so (no "lib" prefix)
# in the deliverables' folder.
function(ondavis_add_plugin name)
  cmake_parse_arguments(A "" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  if(A_OUTPUT_DIR)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${A_OUTPUT_DIR})
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS})
endfunction()
