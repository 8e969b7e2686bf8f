# Every text of the programs, extracted from the sources as update_translations
# does, has a finished translation in every catalogue, and the shipped catalogues
# carry them.
get_property(catalogue_project GLOBAL PROPERTY ONDAVIS_CATALOGUE_PROJECT)
get_property(catalogue_sources GLOBAL PROPERTY ONDAVIS_CATALOGUE_SOURCES)
list(JOIN catalogue_sources "|" catalogue_sources)
ondavis_add_test(CommonQt_catalogue_complete TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/languages/test_catalogue_complete.cpp
  LIBS Qt6::Core)
ondavis_test_compile_definitions(CommonQt_catalogue_complete
  ONDAVIS_CATALOGUE_PROJECT="${catalogue_project}"
  ONDAVIS_CATALOGUE_SOURCES="${catalogue_sources}"
  ONDAVIS_LUPDATE="$<TARGET_FILE:Qt6::lupdate>")
ondavis_test_dependencies(CommonQt_catalogue_complete ondavis_translations)
