# Packed program version: one byte each for (major - 2000), minor, build, revision.
math(EXPR _major_byte "${PROJECT_VERSION_MAJOR} - 2000")
math(EXPR ONDAVIS_VERSION_PACKED
  "(${_major_byte} << 24) | (${PROJECT_VERSION_MINOR} << 16) | (${PROJECT_VERSION_PATCH} << 8) | ${PROJECT_VERSION_TWEAK}"
  OUTPUT_FORMAT HEXADECIMAL)
configure_file(${CMAKE_CURRENT_LIST_DIR}/ondavis_version.h.in
               ${CMAKE_BINARY_DIR}/generated/ondavis_version.h @ONLY)

add_library(ondavis_version INTERFACE)
target_include_directories(ondavis_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
