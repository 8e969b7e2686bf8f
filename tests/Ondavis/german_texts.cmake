# The viewer's texts in German with the catalogue the build ships: the
# recorder's status text as shown, the state words, peak labels and the job
# editor's information line.
ondavis_add_test(Ondavis_german_texts GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/german_texts.cpp
  LIBS ondavis_viewer ondavis_record)
ondavis_test_dependencies(Ondavis_german_texts ondavis_translations)
ondavis_test_include_directories(Ondavis_german_texts ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
# Texts of the device tree composed before a language change follow it.
ondavis_add_test(Ondavis_german_texts_kept GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/german_texts_kept.cpp
  LIBS ondavis_viewer Qt6::Test)
ondavis_test_dependencies(Ondavis_german_texts_kept ondavis_translations)
ondavis_test_include_directories(Ondavis_german_texts_kept ${CMAKE_CURRENT_LIST_DIR}/../database)
