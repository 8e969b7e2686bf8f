# The address dialog on widgets (offscreen), and the agreement of its address
# grammar with the record link's own parser.
ondavis_add_test(Common_Widgets_address_dialog GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/address_dialog.cpp
  LIBS ondavis_address_widgets)
ondavis_add_test(Common_Widgets_address_link_agreement
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/address_link_agreement.cpp
  LIBS ondavis_address_widgets ondavis_common)
# Help texts: where they show and how they go.
ondavis_add_test(Common_Widgets_help_popup GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/help_popup.cpp
  LIBS ondavis_address_widgets Qt6::Test)
