// Offscreen harness of the X/Y painters: a style whose colours are all
// distinct, a settings record filled with it, one Draw onto a QImage with the
// layout it reports, and pixel helpers. Needs a QGuiApplication (GUI tests).
// Set ONDAVIS_DRAW_PNG_DIR to keep the renders as PNG files for a look.
#pragma once

#include "CDrawXyAxsis.h"
#include "DrawXyRecords.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdlib>
#include <gtest/gtest.h>

// Colours and fonts a test's settings record points at; each colour is used
// for one element only, so a pixel names what was drawn there.
struct StructDrawXyTestStyle
{
  QFont fNormal;
  QFont fBold;
  QColor clBackground{0xFFFFFF}; // the image before Draw
  QColor clStrip{0x000080};
  QColor clTitle{0x800000};
  QColor clLabel{0x008000};
  QColor clMajorLabel{0x008080};
  QColor clTick{0xA0A0A0};
  QColor clMajorTick{0x606060};
  QColor clPlot{0x202020};
  QColor clFrame{0x804000};
  QColor clLine{0xFFFF00};
  QColor clFill{0x00C000};
  QColor clFill2{0x0000C0};
  QColor clBarOpaque{0xFF0000};
  QColor clBarTranslucent{0x0000FF};

  StructDrawXyTestStyle()
  {
    fNormal.setFamily(QStringLiteral("DejaVu Sans"));
    fNormal.setPixelSize(11);
    fBold = fNormal;
    fBold.setBold(true);
  }
};

// The fonts, colours, ticks and strip every diagram axis takes from the
// style (the X/Y and the image axes are different records with these fields).
template <typename TAxis>
inline void DrawTest_FillAxisLook(TAxis &stAxis, const StructDrawXyTestStyle &stStyle, qint32 iMin, qint32 iMax,
                                  const QString &clstrTitle)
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
  stAxis.iTickLength = 3;
  stAxis.iTickWidth = 1;
  stAxis.pclTick = &stStyle.clTick;
  stAxis.iMajorTickLength = 3;
  stAxis.iMajorTickWidth = 1;
  stAxis.pclMajorTick = &stStyle.clMajorTick;
}

// An axis from iMin to iMax with all fonts and colours of the style, 1-pixel
// ticks and grid lines, a 2-pixel strip and no step candidates.
inline void DrawXyTest_FillAxis(StructDrawXyAxis &stAxis, const StructDrawXyTestStyle &stStyle, qint32 iMin,
                                qint32 iMax, const QString &clstrTitle)
{
  DrawTest_FillAxisLook(stAxis, stStyle, iMin, iMax, clstrTitle);
  stAxis.ulPlacement = DRAWXY_PLACE_GRID;
}

// A reset record over rectOuter with both axes filled, framed (flag 0x10, no
// margins, no frame band) and with the plot background of the style.
inline void DrawXyTest_FillSettings(StructDrawXySettings &stSettings, const StructDrawXyTestStyle &stStyle,
                                    const QRect &rectOuter, qint32 iXMin, qint32 iXMax, qint32 iYMin, qint32 iYMax)
{
  stSettings.Reset();
  stSettings.rectOuter = rectOuter;
  DrawXyTest_FillAxis(stSettings.stAxisX, stStyle, iXMin, iXMax, QStringLiteral("[bin]"));
  DrawXyTest_FillAxis(stSettings.stAxisY, stStyle, iYMin, iYMax, QStringLiteral("[dB]"));
  stSettings.ulFlags = DRAWXY_FLAG_FRAMED;
  stSettings.iPlotBackground = 1;
  stSettings.pclPlotBackground = &stStyle.clPlot;
}

struct StructDrawXyTestRender
{
  bool bResult = false;
  QImage clImage;
  StructDrawXyLayout stLayout;
};

// One Draw of the settings onto a fresh image of the given size.
inline StructDrawXyTestRender DrawXyTest_Render(CDrawXyAxsis &clPainter, const StructDrawXySettings &stSettings,
                                                const QSize &size, const QColor &clBackground = QColor(0xFFFFFF))
{
  StructDrawXyTestRender stRender;
  stRender.clImage = QImage(size, QImage::Format_RGB32);
  stRender.clImage.fill(clBackground);
  QPainter clPainterDevice(&stRender.clImage);
  stRender.bResult = clPainter.Draw(&clPainterDevice, &stSettings, &stRender.stLayout);
  clPainterDevice.end();
  return stRender;
}

inline QRgb DrawXyTest_Pixel(const QImage &clImage, int iX, int iY)
{
  if (!clImage.rect().contains(iX, iY))
    return 0xFFFFFFFFu; // outside: never a drawn colour
  return clImage.pixel(iX, iY) & 0xFFFFFFu;
}

inline QRgb DrawXyTest_Rgb(const QColor &clColour)
{
  return clColour.rgb() & 0xFFFFFFu;
}

// Pixels of one colour inside a rectangle.
inline int DrawXyTest_Count(const QImage &clImage, const QRect &rect, QRgb ulRgb)
{
  int iCount = 0;
  const QRect rectIn = rect.intersected(clImage.rect());
  for (int iY = rectIn.top(); iY <= rectIn.bottom(); ++iY)
    for (int iX = rectIn.left(); iX <= rectIn.right(); ++iX)
      iCount += DrawXyTest_Pixel(clImage, iX, iY) == (ulRgb & 0xFFFFFFu) ? 1 : 0;
  return iCount;
}

// Pixels inside a rectangle that differ from a colour.
inline int DrawXyTest_CountOther(const QImage &clImage, const QRect &rect, QRgb ulRgb)
{
  const QRect rectIn = rect.intersected(clImage.rect());
  return rectIn.width() * rectIn.height() - DrawXyTest_Count(clImage, rectIn, ulRgb);
}

// Keeps a render for a look when ONDAVIS_DRAW_PNG_DIR names a folder.
inline void DrawXyTest_Keep(const QImage &clImage, const QString &clstrName)
{
  const QString clstrDir = qEnvironmentVariable("ONDAVIS_DRAW_PNG_DIR");
  if (!clstrDir.isEmpty())
    clImage.save(QDir(clstrDir).filePath(clstrName + QStringLiteral(".png")));
}

inline ::testing::AssertionResult DrawXyTest_PixelIs(const QImage &clImage, int iX, int iY, QRgb ulRgb)
{
  const QRgb ulHave = DrawXyTest_Pixel(clImage, iX, iY);
  if (ulHave == (ulRgb & 0xFFFFFFu))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << iX << ", " << iY << ") is 0x"
                                       << QString::number(ulHave, 16).toStdString() << ", expected 0x"
                                       << QString::number(ulRgb & 0xFFFFFFu, 16).toStdString();
}

// Each channel within iTolerance of the colour (blends, gradients).
inline ::testing::AssertionResult DrawXyTest_PixelNear(const QImage &clImage, int iX, int iY, QRgb ulRgb,
                                                       int iTolerance)
{
  const QRgb ulHave = DrawXyTest_Pixel(clImage, iX, iY);
  if (std::abs(qRed(ulHave) - qRed(ulRgb)) <= iTolerance && std::abs(qGreen(ulHave) - qGreen(ulRgb)) <= iTolerance &&
      std::abs(qBlue(ulHave) - qBlue(ulRgb)) <= iTolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << iX << ", " << iY << ") is 0x"
                                       << QString::number(ulHave, 16).toStdString() << ", expected about 0x"
                                       << QString::number(ulRgb & 0xFFFFFFu, 16).toStdString();
}

#define EXPECT_DRAWXY_PIXEL(image, x, y, rgb) EXPECT_TRUE(DrawXyTest_PixelIs((image), (x), (y), (rgb)))
