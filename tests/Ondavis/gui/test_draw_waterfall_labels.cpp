// Frequency and time labels of the waterfall and density painters, and the
// cross-hair's information box: where it goes and when it stays away.
#include "QWidget/DensityXyDraw.h"
#include "DrawImageTestSupport.h"
#include "QWidget/ZynWaterFall.h"

#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_draw_waterfall_labels_cpp
{

namespace
{
// The format steps are protected; a test looks at them through a subclass.
class CZynProbe : public CZynWaterFall
{
public:
  QString X(qint32 v, const StructDrawImageAxis &stAxis, const StructDrawXyAxisMap *pMap, bool *pbMajor = nullptr)
  {
    EXPECT_TRUE(FormatXTickLabel(v, &stAxis, pMap));
    if (pbMajor)
      *pbMajor = m_bLabelMajor;
    return m_clstrLabel;
  }
  QString Y(qint32 v, const StructDrawImageAxis &stAxis)
  {
    EXPECT_TRUE(FormatYTickLabel(v, &stAxis, nullptr));
    return m_clstrLabel;
  }
};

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
  const struct
  {
    qint64 llHz;
    const char *pszText;
  } astCase[] = {
      {2412500000, "2.412500000\nGHz"}, {2000000000, "2\nGHz"},   {2400000000, "2.400\nGHz"},
      {433920000, "433.92\nMHz"},       {100000000, "100\nMHz"},  {446006250, "446.00625\nMHz"},
      {12500, "+12.5\nkHz"},            {0, "+0\nkHz"},           {12340, "+12.34\nkHz"},
      {12345, "+12.345\nkHz"},          {-12000, "-12\nkHz"},     {1000000, "1\nMHz"},
  };
  for (const auto &c : astCase)
    EXPECT_EQ(FormatFrequencyLabel(c.llHz), QString::fromUtf8(c.pszText)) << c.llHz;
}

TEST(WaterFallLabels, BinsReadFrequenciesAndTheCentreIsEmphasised)
{
  StructDrawImageTestStyle stStyle;
  StructDrawImageAxis stAxis;
  DrawImageTest_FillAxis(stAxis, stStyle, 0, 1000, QString());
  StructDrawXyAxisMap stMap;
  stMap.iStep = 1;
  stMap.iMajor = 200;
  CZynProbe clProbe;
  clProbe.llStartHz = 2400000000;
  clProbe.llStopHz = 2500000000;
  bool bMajor = false;
  EXPECT_EQ(clProbe.X(0, stAxis, &stMap, &bMajor), QStringLiteral("2.400\nGHz"));
  EXPECT_TRUE(bMajor);
  for (qint32 v = 490; v <= 510; ++v)
  {
    EXPECT_EQ(clProbe.X(v, stAxis, &stMap, &bMajor), QStringLiteral("2.450\nGHz")) << v;
    EXPECT_TRUE(bMajor) << v;
  }
  EXPECT_EQ(clProbe.X(489, stAxis, &stMap, &bMajor), QStringLiteral("2.448900000\nGHz"));
  EXPECT_FALSE(bMajor);
  EXPECT_EQ(clProbe.X(1000, stAxis, &stMap, &bMajor), QStringLiteral("2.500\nGHz"));
  EXPECT_TRUE(bMajor);
  // Off the step grid: no text.
  stMap.iStep = 100;
  EXPECT_TRUE(clProbe.X(150, stAxis, &stMap).isEmpty());

  // Narrow spans round interpolated labels to 10 kHz, wider ones to 100 kHz.
  clProbe.llStartHz = 100000000;
  clProbe.llStopHz = 100500000;
  stMap.iStep = 1;
  EXPECT_EQ(clProbe.X(123, stAxis, &stMap), QStringLiteral("100.06\nMHz")); // 100,061,500
  clProbe.llStopHz = 100500001;
  EXPECT_EQ(clProbe.X(123, stAxis, &stMap), QStringLiteral("100.1\nMHz"));
}

TEST(WaterFallLabels, TimeLabelsAreWholeSeconds)
{
  StructDrawImageTestStyle stStyle;
  StructDrawImageAxis stAxis;
  DrawImageTest_FillAxis(stAxis, stStyle, -60000, 0, QStringLiteral("[s]"));
  stAxis.iType = 1;
  CZynProbe clProbe;
  EXPECT_EQ(clProbe.Y(-45500, stAxis), QStringLiteral("-45"));
  EXPECT_EQ(clProbe.Y(500, stAxis), QStringLiteral("0"));
  EXPECT_EQ(clProbe.Y(-60000, stAxis), QStringLiteral("-60"));
}

TEST(DensityLabels, PercentOfTheSpanReadsFrequencies)
{
  StructDrawImageTestStyle stStyle;
  StructDrawImageAxis stAxis;
  DrawImageTest_FillAxis(stAxis, stStyle, 0, 100, QString());
  StructDrawXyAxisMap stMap;
  stMap.iStep = 1;
  stMap.iMajor = 50;
  CDensityProbe clProbe;
  clProbe.llStartHz = 2400000000;
  clProbe.llStopHz = 2500000000;
  bool bMajor = false;
  EXPECT_EQ(clProbe.X(0, stAxis, &stMap), QStringLiteral("2.400\nGHz"));
  EXPECT_EQ(clProbe.X(20, stAxis, &stMap, &bMajor), QStringLiteral("2.420\nGHz"));
  EXPECT_FALSE(bMajor);
  for (qint32 v : {49, 50, 51})
  {
    EXPECT_EQ(clProbe.X(v, stAxis, &stMap, &bMajor), QStringLiteral("2.450\nGHz")) << v;
    EXPECT_TRUE(bMajor) << v;
  }
  EXPECT_EQ(clProbe.X(48, stAxis, &stMap), QStringLiteral("2.448\nGHz"));
  EXPECT_EQ(clProbe.X(100, stAxis, &stMap), QStringLiteral("2.500\nGHz"));
}

class CrossHair : public ::testing::Test
{
protected:
  StructDrawImageTestStyle stStyle;
  StructDrawWaterFallSettings stSettings;
  StructDrawImageLayout stLayout;
  CZynWaterFall clPainter;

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
    QPainter clOn(&img);
    EXPECT_TRUE(clPainter.Draw(&clOn, &stSettings, &stLayout));
    return img;
  }
};

TEST_F(CrossHair, InfoBoxTakesTheFirstQuadrantThatFits)
{
  clPainter.strInfo = QStringLiteral(" 12:00:00,000: 100.5 MHz, Level: -87.25 dBm ");
  clPainter.clCross = QColor(0xEC, 0xBB, 0x4B);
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
  clPainter.strInfo = QStringLiteral(" 12:00:00,000: 100.5 MHz, Level: -87.25 dBm ");
  clPainter.iCrossX = 500;
  clPainter.iCrossY = -30000;
  Render(QSize(220, 120));
  EXPECT_TRUE(clPainter.InfoBox().isEmpty());

  clPainter.strInfo.clear();
  clPainter.iCrossY = DRAWXY_NONE;
  const QImage img = Render(QSize(600, 400));
  const QRect rectPlot = stLayout.rectPlot;
  // Horizontal line along the bottom rows, away from the vertical line.
  EXPECT_EQ(img.pixel(rectPlot.left() + 2, rectPlot.bottom()), clPainter.clCross.rgb());
  EXPECT_NE(img.pixel(rectPlot.left() + 2, rectPlot.center().y()), clPainter.clCross.rgb());
}
} // namespace
} // namespace test_draw_waterfall_labels_cpp
