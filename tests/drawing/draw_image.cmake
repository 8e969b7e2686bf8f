# The waterfall and density painters on QImages (fonts need a QGuiApplication).
ondavis_add_test(drawing_draw_image GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/test_draw_waterfall.cpp ${CMAKE_CURRENT_LIST_DIR}/gui/test_draw_density.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui/test_density_count.cpp
  LIBS ondavis_drawing)
