// The waterfall painter on a QImage: row fitting with crop and remainder
// remap, the taller plot that shrinks to the rows, colour bar columns,
// mappings at and beyond the axis ends, the settings that make Draw fail, and
// a carrier one bin wide among thousands that keeps its colour at any width.
#include "CDrawWaterFall.h"
#include "DrawImageColumns.h"
#include "DrawImageTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_draw_waterfall_cpp
{

namespace
{
constexpr int ROWS = 600;

// Row r of the image has a colour that names it.
QRgb RowColour(int r)
{
  return qRgb(r & 0xFF, (r >> 8) * 64 + 10, 200);
}

QImage RowImage(int iWidth)
{
  QImage img(iWidth, ROWS, QImage::Format_RGB32);
  for (int r = 0; r < ROWS; ++r)
    for (int x = 0; x < iWidth; ++x)
      img.setPixel(x, r, RowColour(r));
  return img;
}

class DrawWaterFall : public ::testing::Test
{
protected:
  StructDrawImageTestStyle stStyle;
  StructDrawWaterFallSettings stSettings;
  StructDrawImageLayout stLayout;
  CDrawWaterFall clPainter;
  QImage imgRows;

  // The time axis of a 60 s waterfall at 10 rows per second.
  void Fill(const QRect &rectOuter)
  {
    stSettings.Reset();
    DrawImageTest_FillCommon(stSettings, stStyle, rectOuter);
    DrawImageTest_FillAxis(stSettings.stAxisX, stStyle, 0, 4095, QString());
    stSettings.stAxisX.aiStep[0] = 409;
    stSettings.stAxisX.aiMajor[0] = 819;
    StructDrawImageAxis &stY = stSettings.stAxisY;
    DrawImageTest_FillAxis(stY, stStyle, -60000, 0, QStringLiteral("[s]"));
    stY.iType = 1;
    const qint32 aiStep[] = {1000, 2000, 3000, 4000, 5000, 10000, 20000, 30000};
    for (int i = 0; i < 8; ++i)
      stY.aiStep[i] = aiStep[i];
    stY.aiMajor[0] = 10000;
    stY.aiMajor[1] = 20000;
    stY.aiMajor[2] = 30000;
    stY.iRows = ROWS;
    stY.ucFitRows = 1;
    stY.iRowsPerUnit = 10;
    stY.iUnitValue = 1000;
    for (int i = 0; i < DRAWWATERFALL_PALETTE; ++i)
      stSettings.aulPalette[i] = quint32((i << 16) | ((255 - i) << 8) | 0x40);
  }

  QImage Render(const QSize &size, bool *pbOk = nullptr)
  {
    QImage img = DrawImageTest_Canvas(size);
    QPainter clPainterOn(&img);
    const bool bOk = clPainter.Draw(&clPainterOn, &stSettings, &stLayout);
    clPainterOn.end();
    if (pbOk)
      *pbOk = bOk;
    return img;
  }

  // Outer height that gives a plot of iPlotHeight pixels.
  int OuterHeightFor(int iPlotHeight, int iWidth)
  {
    Fill(QRect(0, 0, iWidth, 500));
    stSettings.stAxisY.iType = 0;
    Render(QSize(iWidth, 500));
    return 500 - stLayout.rectPlot.height() + iPlotHeight;
  }
};

TEST_F(DrawWaterFall, LowerPlotShowsWholeSecondsAndTheFirstRowsUnscaled)
{
  const int iWidth = 700;
  const int iHeight = OuterHeightFor(455, iWidth);
  Fill(QRect(0, 0, iWidth, iHeight));
  bool bOk = false;
  const QImage img = Render(QSize(iWidth, iHeight), &bOk);
  ASSERT_TRUE(bOk);
  const QRect rectPlot = stLayout.rectPlot;
  ASSERT_EQ(rectPlot.height(), 455);
  imgRows = RowImage(rectPlot.width());
  stSettings.pImage = &imgRows;
  const QImage imgDrawn = Render(QSize(iWidth, iHeight), &bOk);
  ASSERT_TRUE(bOk);

  for (int r : {0, 1, 100, 449, 454})
    EXPECT_EQ(imgDrawn.pixel(rectPlot.center().x(), rectPlot.top() + r), RowColour(r)) << "row " << r;

  // The scale covers -45 ... 0 s over the top 450 pixels, the last 5 rows
  // are the half second beyond.
  qint32 aiValue[2] = {};
  ASSERT_TRUE(CDrawWaterFall::PointToValue(QPoint(rectPlot.left(), rectPlot.bottom()), stLayout, aiValue));
  EXPECT_EQ(aiValue[1], -45500);
  // One row is 100 ms: the top row reads its older end.
  ASSERT_TRUE(CDrawWaterFall::PointToValue(QPoint(rectPlot.left(), rectPlot.top()), stLayout, aiValue));
  EXPECT_EQ(aiValue[1], -100);
  EXPECT_EQ(CDrawWaterFall::ValueToPixel(-45000, stLayout.stMapY), rectPlot.top() + 449);
  EXPECT_EQ(stLayout.stMapY.iMin, -45500);
  EXPECT_EQ(stLayout.stMapX.iMin, 0);
  EXPECT_EQ(stLayout.stMapX.iMax, 4095);
}

// Remembers the time-axis values that got a tick while the scale was drawn.
class CTickProbe : public CDrawWaterFall
{
public:
  QList<qint32> clTicks;
  QList<qint32> clLabels;

protected:
  bool FormatYTickLabel(qint32 iValue, const StructDrawImageAxis *pAxis, const StructDrawXyAxisMap *pMap) override
  {
    const bool bOk = CDrawWaterFall::FormatYTickLabel(iValue, pAxis, pMap);
    if (bOk && pMap && pMap->iStep > 0)
    {
      clTicks.append(iValue);
      if (!m_clstrLabel.isEmpty())
        clLabels.append(iValue);
    }
    return bOk;
  }
};

// However many whole seconds the plot's height leaves on the scale, its ticks
// stand at round multiples of the chosen step, evenly spaced up to now
// (0, -3, -6 s; not -14, -11, -8 s counted up from the fitted lower end).
TEST_F(DrawWaterFall, TimeTicksStandEvenlyAtMultiplesOfTheStep)
{
  const int iWidth = 500;
  int iChecked = 0;
  for (const int iPlot : {105, 145, 160, 233, 275, 341, 455, 512})
  {
    SCOPED_TRACE(iPlot);
    const int iHeight = OuterHeightFor(iPlot, iWidth);
    Fill(QRect(0, 0, iWidth, iHeight));
    CTickProbe clProbe;
    QImage img = DrawImageTest_Canvas(QSize(iWidth, iHeight));
    QPainter clPainterOn(&img);
    ASSERT_TRUE(clProbe.Draw(&clPainterOn, &stSettings, &stLayout));
    clPainterOn.end();
    const qint32 iStep = stLayout.stMapY.iStep;
    ASSERT_GT(iStep, 0);
    ASSERT_GE(clProbe.clLabels.size(), 3) << "a scale with labels";
    std::sort(clProbe.clTicks.begin(), clProbe.clTicks.end());
    clProbe.clTicks.erase(std::unique(clProbe.clTicks.begin(), clProbe.clTicks.end()), clProbe.clTicks.end());
    for (const qint32 v : std::as_const(clProbe.clTicks))
      EXPECT_EQ(v % iStep, 0) << v << " with a step of " << iStep;
    for (int i = 1; i < clProbe.clTicks.size(); ++i)
      EXPECT_EQ(clProbe.clTicks[i] - clProbe.clTicks[i - 1], iStep) << clProbe.clTicks[i];
    EXPECT_EQ(clProbe.clTicks.last(), 0) << "now is the top tick";
    // Down to the last whole step the fitted scale reaches.
    const qint32 iLow = -(iPlot / 10) * 1000;
    EXPECT_LT(clProbe.clTicks.first() - iStep, iLow);
    ++iChecked;
  }
  EXPECT_EQ(iChecked, 8);
}

TEST_F(DrawWaterFall, TallerPlotShrinksToTheRowsAndMovesTheScaleUp)
{
  const int iWidth = 600;
  const int iHeight = OuterHeightFor(700, iWidth);
  Fill(QRect(0, 0, iWidth, iHeight));
  imgRows = RowImage(200);
  stSettings.pImage = &imgRows;
  bool bOk = false;
  const QImage img = Render(QSize(iWidth, iHeight), &bOk);
  ASSERT_TRUE(bOk);
  EXPECT_EQ(stLayout.rectPlot.height(), ROWS);
  EXPECT_LE(stLayout.rectTitleX.bottom(), iHeight - 100);
  EXPECT_LE(stLayout.rectBar.bottom(), iHeight - 100);
  // One row per pixel, the width stretched.
  EXPECT_EQ(img.pixel(stLayout.rectPlot.right(), stLayout.rectPlot.top() + 599), RowColour(599));
  qint32 aiValue[2] = {};
  ASSERT_TRUE(CDrawWaterFall::PointToValue(stLayout.rectPlot.bottomLeft(), stLayout, aiValue));
  EXPECT_EQ(aiValue[1], -60000);
}

TEST_F(DrawWaterFall, BarColumnsShowThePaletteInOrder)
{
  Fill(QRect(0, 0, 800, 500));
  bool bOk = false;
  const QImage img = Render(QSize(800, 500), &bOk);
  ASSERT_TRUE(bOk);
  const QRect rectBar = stLayout.rectBar;
  ASSERT_FALSE(rectBar.isEmpty());
  const int y = rectBar.center().y();
  const QRgb ulFirst = stSettings.aulPalette[1] | 0xFF000000u;
  int x0 = -1;
  for (int x = rectBar.left(); x <= rectBar.right() && x0 < 0; ++x)
    if (img.pixel(x, y) == ulFirst)
      x0 = x - 1;
  ASSERT_GE(x0, 0);
  for (int i = 1; i < DRAWWATERFALL_PALETTE; ++i)
    ASSERT_EQ(img.pixel(x0 + i, y), stSettings.aulPalette[i] | 0xFF000000u) << "column " << i;
  // Outlined in black on both sides.
  EXPECT_EQ(img.pixel(x0, y), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(x0 + 256, y), qRgb(0, 0, 0));
  // Centred under the frequency scale.
  const int iCentre = x0 + 128;
  EXPECT_NEAR(iCentre, stLayout.rectPlot.center().x(), 3);
}

struct StructMapCase
{
  const char *pszName;
  qint32 iMin, iMax, iValue;
  int iExpected; // pixel
};

TEST(DrawWaterFallMap, ValuesBeyondTheEndsStayOnThePlot)
{
  // Plot rows 100 (top) to 199 (bottom), 0 ... 99 over 99 pixels.
  const StructMapCase astCase[] = {
      {"below the lower end", 0, 99, -5, 199},
      {"lower end", 0, 99, 0, 199},
      {"inside", 0, 99, 50, 149},
      {"upper end", 0, 99, 99, 100},
      {"above the upper end", 0, 99, 1000, 100},
      {"descending, below", 99, 0, -7, 199},
      {"descending, inside", 99, 0, 9, 190},
  };
  for (const StructMapCase &c : astCase)
  {
    StructDrawXyAxisMap stMap;
    stMap.iMin = c.iMin;
    stMap.iMax = c.iMax;
    stMap.iRange = std::abs(c.iMax - c.iMin);
    stMap.dScale = 99.0 / stMap.iRange;
    stMap.iOrigin = 199;
    stMap.bReverse = true;
    EXPECT_EQ(CDrawWaterFall::ValueToPixel(c.iValue, stMap), c.iExpected) << c.pszName;
  }
  StructDrawImageLayout stLayout;
  stLayout.rectPlot = QRect(10, 100, 50, 100);
  qint32 aiValue[2] = {};
  EXPECT_FALSE(CDrawWaterFall::PointToValue(QPoint(9, 150), stLayout, aiValue));
  EXPECT_FALSE(CDrawWaterFall::PointToValue(QPoint(30, 200), stLayout, aiValue));
}

struct StructFailCase
{
  const char *pszName;
  std::function<void(StructDrawWaterFallSettings &)> fnBreak;
  QSize size;
};

TEST_F(DrawWaterFall, UnusableSettingsFailTheDraw)
{
  const StructFailCase astCase[] = {
      {"row-mapped X axis", [](StructDrawWaterFallSettings &s) { s.stAxisX.iType = 1; }, QSize(600, 500)},
      {"unknown Y type", [](StructDrawWaterFallSettings &s) { s.stAxisY.iType = 2; }, QSize(600, 500)},
      {"unknown background", [](StructDrawWaterFallSettings &s) { s.iBackgroundMode = 4; }, QSize(600, 500)},
      {"plot lower than a second of rows", [](StructDrawWaterFallSettings &) {}, QSize(600, -5)},
  };
  for (StructFailCase c : astCase)
  {
    if (c.size.height() < 0) // a plot of that many pixels
      c.size.setHeight(OuterHeightFor(-c.size.height(), c.size.width()));
    Fill(QRect(QPoint(0, 0), c.size));
    c.fnBreak(stSettings);
    bool bOk = true;
    Render(c.size, &bOk);
    EXPECT_FALSE(bOk) << c.pszName;
  }
  Fill(QRect(0, 0, 600, 500));
  bool bOk = false;
  Render(QSize(600, 500), &bOk);
  EXPECT_TRUE(bOk);
}
// A spectrum of many more bins than the plot has columns: a carrier one bin
// wide keeps its colour at its place on the frequency scale, whatever the
// width and wherever the bin lies; the floor beside it stays the floor.
constexpr int BINS = 2621; // the demo job's points
constexpr int FLOOR_INDEX = 20;
constexpr int CARRIER_INDEX = 200;

void Palette(quint32 *pulPalette)
{
  for (int i = 0; i < DRAWWATERFALL_PALETTE; ++i)
    pulPalette[i] = quint32((i << 16) | ((255 - i) << 8) | 0x40);
}

// iRows rows of the floor with the carrier in bin iBin, indexed or as the
// view's 32-bit copy in the palette's colours.
QImage CarrierImage(int iBin, int iRows, bool bIndexed, const quint32 *pulPalette)
{
  QImage img(BINS, iRows, QImage::Format_Indexed8);
  QList<QRgb> clTable;
  for (int i = 0; i < DRAWWATERFALL_PALETTE; ++i)
    clTable.append(pulPalette[i] | 0xFF000000u);
  img.setColorTable(clTable);
  for (int r = 0; r < iRows; ++r)
  {
    uchar *pucRow = img.scanLine(r);
    std::fill(pucRow, pucRow + BINS, uchar(FLOOR_INDEX));
    pucRow[iBin] = uchar(CARRIER_INDEX);
  }
  return bIndexed ? img : img.convertToFormat(QImage::Format_RGB32);
}

TEST(DrawImageColumns, EveryBinShowsInTheColumnItFallsOn)
{
  quint32 aulPalette[DRAWWATERFALL_PALETTE];
  Palette(aulPalette);
  const QRgb ulCarrier = aulPalette[CARRIER_INDEX] | 0xFF000000u;
  const QRgb ulFloor = aulPalette[FLOOR_INDEX] | 0xFF000000u;
  int iChecked = 0;
  for (const bool bIndexed : {true, false})
    for (const int iWidth : {311, 640, 699, 700, 1031, 1310, 2620})
    {
      SCOPED_TRACE(QStringLiteral("%1 columns, %2").arg(iWidth).arg(bIndexed ? "indexed" : "32-bit").toStdString());
      for (int iBin = 0; iBin < BINS; ++iBin)
      {
        const QImage img = DrawImage_ReduceColumns(CarrierImage(iBin, 1, bIndexed, aulPalette), iWidth, aulPalette,
                                                   DRAWWATERFALL_PALETTE);
        ASSERT_EQ(img.size(), QSize(iWidth, 1));
        const int x = DrawImage_ColumnOfBin(iBin, BINS, iWidth);
        ASSERT_EQ(img.pixel(x, 0), ulCarrier) << "bin " << iBin;
        if (x > 0)
        {
          ASSERT_EQ(img.pixel(x - 1, 0), ulFloor) << "bin " << iBin;
        }
        if (x + 1 < iWidth)
        {
          ASSERT_EQ(img.pixel(x + 1, 0), ulFloor) << "bin " << iBin;
        }
        ++iChecked;
      }
    }
  EXPECT_EQ(iChecked, 2 * 7 * BINS);
  // Not wider than the bins: the image as it is.
  const QImage img = CarrierImage(5, 2, true, aulPalette);
  EXPECT_EQ(DrawImage_ReduceColumns(img, BINS, aulPalette, DRAWWATERFALL_PALETTE).cacheKey(), img.cacheKey());
}

TEST_F(DrawWaterFall, OneBinCarrierKeepsItsColourAtEveryWidth)
{
  int iChecked = 0;
  for (const bool bIndexed : {true, false})
    for (const int iWidth : {420, 640, 777, 1000, 1280, 1900})
      for (const int iBin : {0, 1, 2, 1000, 1310, 1311, 2001, 2619, 2620})
      {
        SCOPED_TRACE(QStringLiteral("outer width %1, bin %2, %3")
                         .arg(iWidth)
                         .arg(iBin)
                         .arg(bIndexed ? "indexed" : "32-bit")
                         .toStdString());
        const int iHeight = OuterHeightFor(300, iWidth);
        Fill(QRect(0, 0, iWidth, iHeight));
        stSettings.stAxisX.iMax = BINS - 1;
        stSettings.stAxisX.aiStep[0] = BINS / 10;
        stSettings.stAxisX.aiMajor[0] = BINS / 5;
        imgRows = CarrierImage(iBin, ROWS, bIndexed, stSettings.aulPalette);
        stSettings.pImage = &imgRows;
        bool bOk = false;
        const QImage img = Render(QSize(iWidth, iHeight), &bOk);
        ASSERT_TRUE(bOk);
        const QRect rectPlot = stLayout.rectPlot;
        ASSERT_LT(rectPlot.width(), BINS);
        const QRgb ulCarrierColour = stSettings.aulPalette[CARRIER_INDEX] | 0xFF000000u;
        const QRgb ulFloorColour = stSettings.aulPalette[FLOOR_INDEX] | 0xFF000000u;
        // On the scale's pixel of the bin (or its neighbour, as the scale
        // truncates), in every row; nowhere else.
        const int xScale = CDrawWaterFall::ValueToPixel(iBin, stLayout.stMapX);
        for (const int y : {rectPlot.top(), rectPlot.center().y(), rectPlot.bottom()})
        {
          int iCarrier = 0;
          int xFound = -1;
          for (int x = rectPlot.left(); x <= rectPlot.right(); ++x)
          {
            const QRgb ulPixel = img.pixel(x, y);
            if (ulPixel == ulCarrierColour)
            {
              ++iCarrier;
              xFound = x;
            }
            else
            {
              ASSERT_EQ(ulPixel, ulFloorColour) << "x " << x << " y " << y;
            }
          }
          ASSERT_EQ(iCarrier, 1) << "y " << y;
          EXPECT_LE(std::abs(xFound - xScale), 1) << "y " << y;
        }
        ++iChecked;
      }
  EXPECT_EQ(iChecked, 2 * 6 * 9);
}
} // namespace
} // namespace test_draw_waterfall_cpp
