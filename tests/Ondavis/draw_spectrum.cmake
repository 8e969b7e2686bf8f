# The spectrum painter on QImages: fonts need a QGuiApplication.
ondavis_add_test(Ondavis_draw_spectrum_xy GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui/test_draw_spectrum_xy.cpp
  LIBS ondavis_viewer)
