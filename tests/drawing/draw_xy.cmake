# The X/Y painter on QImages: fonts need a QGuiApplication, so a GUI test program.
ondavis_add_test(drawing_draw_xy_axsis GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/test_draw_xy_axsis.cpp
  LIBS ondavis_drawing)
