// Frequency and time labels of the waterfall and density painters, and the
// cross-hair's information box: where it goes and when it stays away.
#include "DrawImageTestSupport.h"
#include "QWidget/DensityXyDraw.h"
#include "QWidget/ZynWaterFall.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_draw_waterfall_labels_cpp
{

namespace
{
// The format steps are protected; a test looks at them through a subclass.
class CZynProbe : public CZynWaterFall
{
public:
  // Formats one frequency tick and hands back the text the painter leaves in its label member. The
  // emphasis flag is read after the format call because that call sets it. A failed format is
  // recorded by EXPECT_TRUE but doesn't stop the return, so the caller may then get a stale label.
  QString X(qint32 v, const StructDrawImageAxis &stAxis, const StructDrawXyAxisMap *pMap, bool *pbMajor = nullptr)
  {
    EXPECT_TRUE(FormatXTickLabel(v, &stAxis, pMap));
    if (pbMajor)
      *pbMajor = m_bLabelMajor;
    return m_clstrLabel;
  }
  // Passes a null map, so the time label has to come from the axis and the value alone.
  QString Y(qint32 v, const StructDrawImageAxis &stAxis)
  {
    EXPECT_TRUE(FormatYTickLabel(v, &stAxis, nullptr));
    return m_clstrLabel;
  }
};

// The same access for the density painter, with no Y counterpart because only its frequency scale
// is compared here.
class CDensityProbe : public CDensityXyDraw
{
public:
  QString X(qint32 v, const StructDrawImageAxis &stAxis, const StructDrawXyAxisMap *pMap, bool *pbMajor = nullptr)
  {
    EXPECT_TRUE(FormatXTickLabel(v, &stAxis, pMap));
    if (pbMajor)
      *pbMajor = m_bLabelMajor;
    return m_clstrLabel;
  }
};

TEST(FrequencyLabel, ShowsOnlyTheDigitsItNeeds)
{
  // Trailing zeros are dropped (2400000000 gives 2.4) while needed digits stay (446006250 gives
  // 446.00625). Below 1 MHz the number carries a sign, even for zero, and exactly 1000000 already
  // switches to MHz.
  const struct
  {
    qint64 llHz;
    const char *pszText;
  } astCase[] = {
      {2412500000, "2.4125\nGHz"}, {2000000000, "2\nGHz"},        {2400000000, "2.4\nGHz"}, {433920000, "433.92\nMHz"},
      {100000000, "100\nMHz"},     {446006250, "446.00625\nMHz"}, {12500, "+12.5\nkHz"},    {0, "+0\nkHz"},
      {12340, "+12.34\nkHz"},      {12345, "+12.345\nkHz"},       {-12000, "-12\nkHz"},     {1000000, "1\nMHz"},
  };
  for (const auto &c : astCase)
    EXPECT_EQ(FormatFrequencyLabel(c.llHz), QString::fromUtf8(c.pszText)) << c.llHz;
}

// A label read back: its frequency in Hz and the place of its last digit.
bool ReadLabel(const QString &clstrLabel, double &dHz, double &dLastDigitHz)
{
  QString clstrNumber = clstrLabel.section(QLatin1Char('\n'), 0, 0);
  const QString clstrUnit = clstrLabel.section(QLatin1Char('\n'), 1, 1);
  // An unknown or absent unit gives 0, which makes the function return false instead of yielding a
  // frequency of 0 Hz.
  const double dUnit = clstrUnit == QLatin1String("GHz")   ? 1e9
                       : clstrUnit == QLatin1String("MHz") ? 1e6
                       : clstrUnit == QLatin1String("kHz") ? 1e3
                                                           : 0.0;
  if (clstrNumber.startsWith(QLatin1Char('+')))
    clstrNumber.remove(0, 1);
  const qsizetype lMark = clstrNumber.indexOf(QLatin1Char('.'));
  bool bOk = false;
  dHz = clstrNumber.toDouble(&bOk) * dUnit;
  // The digits after the point set the resolution: "433.92" has size 6 and its point at index 3,
  // so two decimals, and 1e6 / 100 = 10 kHz. Without a point the last digit is worth one whole
  // unit.
  dLastDigitHz = dUnit / std::pow(10.0, lMark < 0 ? 0 : int(clstrNumber.size() - lMark - 1));
  return bOk && dUnit > 0.0;
}

// The waterfall's and the density's frequency scales follow the spectrum's
// rule: every label names its tick within half its last digit, neighbouring
// labels differ, and one tick at most is emphasised as the centre (an 8-bin
// band read "98" at every tick but its ends before).
TEST(FrequencyScales, EveryLabelNamesItsTick)
{
  // The cases mix coarse and fine ticks: 20 MHz over 7 bins gives fractional tick frequencies, 20
  // Hz over 20 bins needs labels exact to 1 Hz, and 9000 to 1009000 crosses from kHz to MHz within
  // one scale.
  const struct
  {
    qint64 llStart, llStop;
    qint32 iMax, iStep;
  } astCases[] = {
      {88000000, 108000000, 7, 1},      {2400000000, 2500000000, 1000, 1}, {2400000000, 2500000000, 1000, 100},
      {100000000, 100500000, 1000, 37}, {95000839, 104999161, 4095, 409},  {99999990, 100000010, 20, 1},
      {9000, 1009000, 100, 10},         {0, 27000000000, 4095, 512}};
  StructDrawImageTestStyle stStyle;
  for (const auto &stCase : astCases)
    for (const bool bDensity : {false, true})
    {
      SCOPED_TRACE(std::to_string(stCase.llStart) + " - " + std::to_string(stCase.llStop) + " Hz, " +
                   std::to_string(stCase.iMax) + " bins step " + std::to_string(stCase.iStep) +
                   (bDensity ? " density" : " waterfall"));
      StructDrawImageAxis stAxis;
      DrawImageTest_FillAxis(stAxis, stStyle, 0, stCase.iMax, QString());
      StructDrawXyAxisMap stMap;
      stMap.iStep = stCase.iStep;
      stMap.iMajor = stCase.iStep * 5;
      CZynProbe clWaterFall;
      CDensityProbe clDensity;
      clWaterFall.llStartHz = clDensity.llStartHz = stCase.llStart;
      clWaterFall.llStopHz = clDensity.llStopHz = stCase.llStop;
      std::vector<qint32> clTicks;
      for (qint32 v = 0; v <= stCase.iMax; v += stCase.iStep)
        clTicks.push_back(v);
      // The end of the axis is checked too when the step misses it. With 1000 bins and step 37 the
      // loop stops at 999, and 1000 is added only 500 Hz further on, which is the hardest pair to
      // keep distinct.
      if (clTicks.back() != stCase.iMax)
        clTicks.push_back(stCase.iMax);
      QString clstrPrevious;
      int iCentres = 0;
      for (const qint32 v : clTicks)
      {
        bool bMajor = false;
        const QString clstrLabel =
            bDensity ? clDensity.X(v, stAxis, &stMap, &bMajor) : clWaterFall.X(v, stAxis, &stMap, &bMajor);
        double dHz = 0.0, dLast = 0.0;
        ASSERT_TRUE(ReadLabel(clstrLabel, dHz, dLast)) << v << ": " << clstrLabel.toStdString();
        // Working in double keeps the fraction: bin 3 of 7 on 88 to 108 MHz lies at about
        // 96571428.57 Hz.
        const double dTick = double(stCase.llStart) + double(stCase.llStop - stCase.llStart) * v / stCase.iMax;
        // The extra 0.5 Hz allows for the tick being rounded to whole hertz before it is
        // formatted. A label of "96.57" MHz for that tick may be off by 5000.5 Hz and is off by
        // about 1429 Hz.
        EXPECT_LE(std::abs(dHz - dTick), dLast / 2 + 0.5) << v << ": " << clstrLabel.toStdString();
        EXPECT_NE(clstrLabel, clstrPrevious) << v;
        clstrPrevious = clstrLabel;
        // The two end ticks are left out, so an emphasised end doesn't count as a centre.
        if (v != 0 && v != stCase.iMax && bMajor)
          ++iCentres;
      }
      EXPECT_LE(iCentres, 1);
    }
}

TEST(WaterFallLabels, TimeLabelsAreWholeSeconds)
{
  StructDrawImageTestStyle stStyle;
  StructDrawImageAxis stAxis;
  DrawImageTest_FillAxis(stAxis, stStyle, -60000, 0, QStringLiteral("[s]"));
  stAxis.iType = 1;
  CZynProbe clProbe;
  // Values are milliseconds and the fraction is cut towards zero: -45.5 s reads -45, not -46, and
  // half a second reads 0 without a sign.
  EXPECT_EQ(clProbe.Y(-45500, stAxis), QStringLiteral("-45"));
  EXPECT_EQ(clProbe.Y(500, stAxis), QStringLiteral("0"));
  EXPECT_EQ(clProbe.Y(-60000, stAxis), QStringLiteral("-60"));
}

class CrossHair : public ::testing::Test
{
protected:
  StructDrawImageTestStyle stStyle;
  StructDrawWaterFallSettings stSettings;
  StructDrawImageLayout stLayout;
  CZynWaterFall clPainter;

  // Draws the painter as the test has set it up and fills stLayout, so pixel positions and
  // InfoBox() must be read after this call. Settings are rebuilt each time; the cross-hair members
  // of clPainter persist between renders.
  QImage Render(const QSize &size)
  {
    stSettings.Reset();
    DrawImageTest_FillCommon(stSettings, stStyle, QRect(QPoint(0, 0), size));
    DrawImageTest_FillAxis(stSettings.stAxisX, stStyle, 0, 999, QString());
    stSettings.stAxisX.aiStep[0] = 100;
    stSettings.stAxisX.aiMajor[0] = 200;
    DrawImageTest_FillAxis(stSettings.stAxisY, stStyle, -60000, 0, QStringLiteral("[s]"));
    stSettings.stAxisY.aiStep[0] = 10000;
    clPainter.llStartHz = 100000000;
    clPainter.llStopHz = 101000000;
    QImage img = DrawImageTest_Canvas(size);
    // Declared after the image, so the painter is destroyed first and never outlives what it
    // paints on.
    QPainter clOn(&img);
    EXPECT_TRUE(clPainter.Draw(&clOn, &stSettings, &stLayout));
    return img;
  }
};

TEST_F(CrossHair, InfoBoxTakesTheFirstQuadrantThatFits)
{
  clPainter.strInfo = QStringLiteral(" 12:00:00,000: 100.5 MHz, Level: -87.25 dBm ");
  clPainter.clCross = QColor(0xEC, 0xBB, 0x4B);
  // Time 0 is the top row and -60000 the bottom. The box prefers the upper left of the cross,
  // moves right when the cross is at the left edge, and goes below when it is at the top.
  const struct
  {
    const char *pszName;
    qint32 iX, iY;
    bool bRight, bBelow;
  } astCase[] = {
      {"centre: upper left", 500, -30000, false, false},
      {"left edge: upper right", 0, -30000, true, false},
      {"top-left corner: lower right", 0, 0, true, true},
      {"top-right corner: lower left", 999, 0, false, true},
  };
  for (const auto &c : astCase)
  {
    clPainter.iCrossX = c.iX;
    clPainter.iCrossY = c.iY;
    const QImage img = Render(QSize(900, 500));
    // The expected cross position uses the map of the render just made, since another image size
    // would give other pixels.
    const int x = CZynWaterFall::ValueToPixel(c.iX, stLayout.stMapX);
    const int y = CZynWaterFall::ValueToPixel(c.iY, stLayout.stMapY);
    const QRect rectBox = clPainter.InfoBox();
    ASSERT_FALSE(rectBox.isEmpty()) << c.pszName;
    EXPECT_EQ(rectBox.left() > x, c.bRight) << c.pszName;
    EXPECT_EQ(rectBox.top() > y, c.bBelow) << c.pszName;
    EXPECT_TRUE(stLayout.rectPlot.contains(rectBox)) << c.pszName;
    EXPECT_EQ(img.pixel(rectBox.left() + 1, rectBox.top() + 1), qRgb(0xBB, 0xDD, 0xFF)) << c.pszName;
    // The lines keep a gap around the centre.
    EXPECT_EQ(img.pixel(x, stLayout.rectPlot.bottom()), qRgb(0xEC, 0xBB, 0x4B)) << c.pszName;
  }
}

TEST_F(CrossHair, NoBoxInAPlotSmallerThanTheBoxAndOnlyXPutsTheLineAtTheBottom)
{
  // The same text that fits at 900 x 500 must give an empty box at 220 x 120, although the cross
  // itself is in mid-plot.
  clPainter.strInfo = QStringLiteral(" 12:00:00,000: 100.5 MHz, Level: -87.25 dBm ");
  clPainter.iCrossX = 500;
  clPainter.iCrossY = -30000;
  Render(QSize(220, 120));
  EXPECT_TRUE(clPainter.InfoBox().isEmpty());

  clPainter.strInfo.clear();
  // With no Y value the horizontal line moves to the bottom edge. The middle row, where -30000 had
  // put it, must then be free of the cross colour.
  clPainter.iCrossY = DRAWXY_NONE;
  const QImage img = Render(QSize(600, 400));
  // Taken after the second render, which replaced the layout of the small image.
  const QRect rectPlot = stLayout.rectPlot;
  // Horizontal line along the bottom rows, away from the vertical line.
  EXPECT_EQ(img.pixel(rectPlot.left() + 2, rectPlot.bottom()), clPainter.clCross.rgb());
  EXPECT_NE(img.pixel(rectPlot.left() + 2, rectPlot.center().y()), clPainter.clCross.rgb());
}
} // namespace
} // namespace test_draw_waterfall_labels_cpp
