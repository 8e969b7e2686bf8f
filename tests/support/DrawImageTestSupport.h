// Offscreen harness of the image painters (waterfall, density): distinct
// colours per element, an axis filled with them, and pixel look-ups. Needs a
// QGuiApplication (GUI tests).
#pragma once

#include "DrawImageRecords.h"
#include "DrawXyTestSupport.h"

#include <QFont>
#include <QImage>
#include <QPainter>

// The X/Y harness's style: its colours are distinct, so a pixel names what
// was drawn there.
using StructDrawImageTestStyle = StructDrawXyTestStyle;

inline void DrawImageTest_FillAxis(StructDrawImageAxis &stAxis, const StructDrawImageTestStyle &stStyle, qint32 iMin,
                                   qint32 iMax, const QString &clstrTitle)
{
  DrawTest_FillAxisLook(stAxis, stStyle, iMin, iMax, clstrTitle);
  stAxis.iMinExtent = 30;
}

// Both scales, framed, the plot filled with the style's plot colour, the
// colour bar below the plot.
inline void DrawImageTest_FillCommon(StructDrawImageCommon &stCommon, const StructDrawImageTestStyle &stStyle,
                                     const QRect &rectOuter)
{
  stCommon.rectOuter = rectOuter;
  stCommon.ulFlags = DRAWIMAGE_FLAG_FRAMED | DRAWIMAGE_FLAG_SCALE_X | DRAWIMAGE_FLAG_SCALE_Y |
                     (DRAWIMAGE_BAR_BELOW << DRAWIMAGE_BAR_SHIFT);
  stCommon.iBackgroundMode = 3;
  stCommon.pclBackground = &stStyle.clPlot;
}

inline QImage DrawImageTest_Canvas(const QSize &size)
{
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}
