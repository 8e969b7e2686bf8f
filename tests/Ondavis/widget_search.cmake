# The search panel offscreen over the real document, a database imported by
# the real import thread included.
ondavis_add_test(Ondavis_widget_search GUI TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/widget_search.cpp
  LIBS ondavis_viewer Qt6::Test)
ondavis_test_include_directories(Ondavis_widget_search ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_LIST_DIR}/../database)
# The panel's saved events against the real OndavisRecord program with the
# stub driver plug-in on loopback.
ondavis_add_test(Ondavis_widget_search_e2e GUI TIMEOUT 600
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/widget_search_e2e.cpp
  LIBS ondavis_viewer Qt6::Test)
ondavis_test_dependencies(Ondavis_widget_search_e2e OndavisRecord OndavisDriver_Stub)
ondavis_test_include_directories(Ondavis_widget_search_e2e ${CMAKE_CURRENT_LIST_DIR}/../Common_Files)
# The panel's lines are checked in German too.
ondavis_test_dependencies(Ondavis_widget_search ondavis_translations)
