// The density painter on a QImage: hit counts of flat traces (one, half of
// fifty, one of a thousand), the black plot without data, the 100-column bar,
// and when the cached image is recounted, reused or only stretched.
#include "CDrawDensityXy.h"
#include "DrawImageTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_draw_density_cpp
{

namespace
{
constexpr int POINTS = 64;

class DrawDensity : public ::testing::Test
{
protected:
  StructDrawImageTestStyle stStyle;
  StructDrawDensitySettings stSettings;
  StructDrawImageLayout stLayout;
  CDrawDensityXy clPainter;
  std::vector<qint8> acLevels;

  void SetUp() override { Fill(QRect(0, 0, 500, 300), -100, 0); }

  void Fill(const QRect &rectOuter, qint32 iLow, qint32 iHigh)
  {
    stSettings.Reset();
    DrawImageTest_FillCommon(stSettings, stStyle, rectOuter);
    DrawImageTest_FillAxis(stSettings.stAxisX, stStyle, 0, 100, QString());
    stSettings.stAxisX.aiStep[0] = 50;
    stSettings.stAxisX.aiMajor[0] = 50;
    DrawImageTest_FillAxis(stSettings.stAxisY, stStyle, iLow, iHigh, QStringLiteral("[dB]"));
    stSettings.stAxisY.aiStep[0] = 10;
    stSettings.stAxisY.aiMajor[0] = 30;
    stSettings.aulPalette[0] = 0xFF000000u;
    for (int i = 1; i < DRAWDENSITY_PALETTE; ++i)
      stSettings.aulPalette[i] = quint32((i * 2) << 16 | 0x0080FF);
  }

  // Flat traces: iFirst of them at level cFirst, the rest at cOther.
  void Traces(int iTraces, int iFirst, qint8 cFirst, qint8 cOther)
  {
    acLevels.assign(std::size_t(iTraces) * POINTS, cOther);
    for (int k = 0; k < iFirst; ++k)
      std::fill_n(acLevels.begin() + std::ptrdiff_t(k) * POINTS, POINTS, cFirst);
    stSettings.pcLevels = acLevels.data();
    stSettings.ulPoints = POINTS;
    stSettings.ulTraces = quint32(iTraces);
  }

  QImage Render(const QSize &size)
  {
    QImage img = DrawImageTest_Canvas(size);
    QPainter clOn(&img);
    EXPECT_TRUE(clPainter.Draw(&clOn, &stSettings, &stLayout));
    return img;
  }

  // Row of a level in the counted image.
  int Row(qint8 cLevel) const
  {
    const int h = clPainter.DensityImage().height();
    return int(double(h - 1) - (cLevel - stSettings.stAxisY.iMin) * double(h - 1) /
                                   (stSettings.stAxisY.iMax - stSettings.stAxisY.iMin));
  }
};

TEST_F(DrawDensity, WithoutTracesThePlotIsBlackAndTheBarIsDrawn)
{
  const QImage img = Render(QSize(500, 300));
  const QRect rectPlot = stLayout.rectPlot;
  for (QPoint p : {rectPlot.topLeft(), rectPlot.center(), rectPlot.bottomRight()})
    EXPECT_EQ(img.pixel(p), qRgb(0, 0, 0));
  const QRect rectBar = stLayout.rectBar;
  ASSERT_FALSE(rectBar.isEmpty());
  int iColumns = 0;
  for (int x = rectBar.left(); x <= rectBar.right(); ++x)
    if ((img.pixel(x, rectBar.center().y()) & 0xFFFF) == 0x80FF)
      ++iColumns;
  EXPECT_EQ(iColumns, 99); // entries 1 to 99; entry 0 sits under the outline
}

struct StructCountCase
{
  const char *pszName;
  int iTraces;
  int iFirst;
  int iFirstIndex; // at the first level
  int iOtherIndex; // at the other level
};

TEST_F(DrawDensity, PixelsCountTheShareOfTracesThroughThem)
{
  const StructCountCase astCase[] = {
      {"one trace", 1, 1, 99, 0},
      {"25 of 50", 50, 25, 50, 50},
      {"1 of 1000", 1000, 1, 1, 99},
  };
  for (const StructCountCase &c : astCase)
  {
    Traces(c.iTraces, c.iFirst, -80, -30);
    Render(QSize(500, 300));
    const QImage &img = clPainter.DensityImage();
    ASSERT_EQ(img.size(), stLayout.rectPlot.size()) << c.pszName;
    const int x = img.width() / 2;
    EXPECT_EQ(img.pixelIndex(x, Row(-80)), c.iFirstIndex) << c.pszName;
    EXPECT_EQ(img.pixelIndex(x, Row(-30)), c.iOtherIndex) << c.pszName;
    EXPECT_EQ(img.pixelIndex(x, Row(-55)), 0) << c.pszName;
    EXPECT_EQ(img.pixelIndex(x, 0), 0) << c.pszName;
  }
}

TEST_F(DrawDensity, CachedImageIsReusedStretchedOrRecounted)
{
  Traces(1, 1, -80, -80);
  Render(QSize(500, 300));
  const quint64 ullFirst = clPainter.CountPasses();
  ASSERT_EQ(ullFirst, 1u);

  // Unchanged data at the same size: the counted image as it is.
  stSettings.ulFlags |= DRAWIMAGE_FLAG_UNCHANGED;
  Render(QSize(500, 300));
  EXPECT_EQ(clPainter.CountPasses(), ullFirst);

  // Unchanged data at a new size: stretched, not recounted.
  const QSize sizeOld = clPainter.DensityImage().size();
  stSettings.rectOuter = QRect(0, 0, 400, 250);
  Render(QSize(400, 250));
  EXPECT_EQ(clPainter.CountPasses(), ullFirst);
  EXPECT_EQ(clPainter.DensityImage().size(), sizeOld);

  // A new level range at the same size recounts, even when flagged unchanged.
  stSettings.rectOuter = QRect(0, 0, 500, 300);
  stSettings.ulFlags &= ~DRAWIMAGE_FLAG_UNCHANGED;
  Render(QSize(500, 300));
  const quint64 ullSized = clPainter.CountPasses();
  const int iRowOld = Row(-80);
  stSettings.stAxisY.iMin = -90;
  stSettings.stAxisY.iMax = -10;
  stSettings.ulFlags |= DRAWIMAGE_FLAG_UNCHANGED;
  Render(QSize(500, 300));
  EXPECT_EQ(clPainter.CountPasses(), ullSized + 1);
  EXPECT_NE(Row(-80), iRowOld);
  EXPECT_EQ(clPainter.DensityImage().pixelIndex(10, Row(-80)), 99);

  // Changed data always recount.
  stSettings.ulFlags &= ~DRAWIMAGE_FLAG_UNCHANGED;
  Render(QSize(500, 300));
  EXPECT_EQ(clPainter.CountPasses(), ullSized + 2);
}

TEST_F(DrawDensity, WidePenCoversNeighbouringRows)
{
  Traces(1, 1, -50, -50);
  stSettings.ucPenWidth = 9;
  Render(QSize(500, 300));
  const QImage &img = clPainter.DensityImage();
  const int x = img.width() / 2;
  EXPECT_EQ(img.pixelIndex(x, Row(-50) - 3), 99);
  EXPECT_EQ(img.pixelIndex(x, Row(-50) + 3), 99);
  EXPECT_EQ(img.pixelIndex(x, Row(-50) + 12), 0);
}

TEST_F(DrawDensity, AxesOtherThanLinearFail)
{
  stSettings.stAxisY.iType = 1;
  QImage img = DrawImageTest_Canvas(QSize(500, 300));
  QPainter clOn(&img);
  EXPECT_FALSE(clPainter.Draw(&clOn, &stSettings, &stLayout));
}
} // namespace
} // namespace test_draw_density_cpp
