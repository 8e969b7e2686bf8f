// Offscreen harness of the image painters (waterfall, density): distinct
// colours per element, an axis filled with them, and pixel look-ups. Needs a
// QGuiApplication (GUI tests).
#pragma once

#include "DrawImageRecords.h"

#include <QFont>
#include <QImage>
#include <QPainter>

struct StructDrawImageTestStyle
{
  QFont fNormal;
  QFont fBold;
  QColor clStrip{0x000080};
  QColor clTitle{0x800000};
  QColor clLabel{0x008000};
  QColor clMajorLabel{0x008080};
  QColor clTick{0xA0A0A0};
  QColor clMajorTick{0x606060};
  QColor clPlot{0x202020};

  StructDrawImageTestStyle()
  {
    fNormal.setFamily(QStringLiteral("DejaVu Sans"));
    fNormal.setPixelSize(11);
    fBold = fNormal;
    fBold.setBold(true);
  }
};

inline void DrawImageTest_FillAxis(StructDrawImageAxis &stAxis, const StructDrawImageTestStyle &stStyle, qint32 iMin,
                                   qint32 iMax, const QString &clstrTitle)
{
  stAxis.iType = 0;
  stAxis.iMin = iMin;
  stAxis.iMax = iMax;
  DrawXy_SetText(stAxis.wszTitle, clstrTitle);
  stAxis.pfTitle = &stStyle.fNormal;
  stAxis.pclTitle = &stStyle.clTitle;
  stAxis.pfLabel = &stStyle.fNormal;
  stAxis.pclLabel = &stStyle.clLabel;
  stAxis.pfMajorLabel = &stStyle.fBold;
  stAxis.pclMajorLabel = &stStyle.clMajorLabel;
  stAxis.iLabelGap = 1;
  stAxis.pclStrip = &stStyle.clStrip;
  stAxis.iStripWidth = 2;
  stAxis.iMinExtent = 30;
  stAxis.iTickLength = 3;
  stAxis.iTickWidth = 1;
  stAxis.pclTick = &stStyle.clTick;
  stAxis.iMajorTickLength = 3;
  stAxis.iMajorTickWidth = 1;
  stAxis.pclMajorTick = &stStyle.clMajorTick;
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
