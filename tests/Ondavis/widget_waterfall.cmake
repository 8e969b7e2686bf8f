# Waterfall and density diagrams: the label painters and the density view on
# QImages (offscreen), the waterfall view itself on a screen (Xvfb).
ondavis_add_test(Ondavis_draw_waterfall_labels GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/test_draw_waterfall_labels.cpp
          ${CMAKE_CURRENT_LIST_DIR}/gui/test_widget_density.cpp
  LIBS ondavis_viewer)
ondavis_add_test(Ondavis_widget_waterfall_screen XVFB
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/test_widget_waterfall_screen.cpp
  LIBS ondavis_viewer)
