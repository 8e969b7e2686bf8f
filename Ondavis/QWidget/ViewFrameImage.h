// The plot views derive from QOpenGLWidget but paint with QPainter. Painted
// straight into the widget, every fill, line and glyph of a frame is a draw
// call of the OpenGL paint engine, and each frame the framebuffer is cleared
// and drawn whole; on a software renderer that costs more than the picture
// painted by the raster engine. So a view paints its frame into one image,
// and the rows that differ from the last frame are written into the
// widget's framebuffer texture; nothing else of it is touched.
#pragma once

#include <QImage>
#include <QWidget>

// The image a view's frame is painted into: the widget's size in device
// pixels, its device pixel ratio and its resolution, so that fonts and
// pens come out as on the widget. Kept from frame to frame.
QImage &ViewFrame_Image(QImage &clImage, const QWidget *pWidget);

// From paintGL: writes the rows of clFrame that differ from clShown (what
// the texture holds, kept upside down as the texture stores it) into the
// colour texture of the bound framebuffer, and updates clShown and
// uiTexture (the texture they belong to). A new texture or size takes the
// whole frame. False where that cannot be done (OpenGL ES, a framebuffer
// without a texture, a size that differs): the caller draws clFrame with
// QPainter then. The widget keeps its framebuffer's content between frames
// (QOpenGLWidget::PartialUpdate).
bool ViewFrame_Upload(const QImage &clFrame, QImage &clShown, quint32 &uiTexture);

// The rows [iFirst, iLast] of clFrame that differ from clShown read upside
// down; false when none does. Sizes and formats must agree.
bool ViewFrame_ChangedRows(const QImage &clFrame, const QImage &clShown, int &iFirst, int &iLast);
