// The waterfall painter on a QImage: row fitting with crop and remainder
// remap, the taller plot that shrinks to the rows, colour bar columns,
// mappings at and beyond the axis ends, and the settings that make Draw fail.
#include "CDrawWaterFall.h"
#include "DrawImageTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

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
} // namespace
