// The fast density count against its definition (each trace's segments drawn
// into a 1-bit image, set pixels counted): equal counts on the benchmark's
// traces at full-HD size, on pens of 1 and 20 pixels, levels beyond the
// scale, one point per trace and plots smaller than the pen; traces added and
// dropped between counts; and a count that runs beside the paint.
#include "CDrawDensityXy.h"
#include "DensityCount.h"
#include "DensityTraces.h"
#include "DrawImageTestSupport.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
StructDensityGeometry Geometry(int w, int h, int iPen, quint32 ulPoints, qint32 iMin, qint32 iMax)
{
  StructDensityGeometry st;
  st.iWidth = w;
  st.iHeight = h;
  st.iPen = iPen;
  st.ulPoints = ulPoints;
  st.stMapX.iMax = st.stMapX.iRange = qint32(ulPoints);
  st.stMapX.dScale = double(w - 1) / double(qMax<quint32>(1, ulPoints));
  st.stMapY.iMin = iMin;
  st.stMapY.iMax = iMax;
  st.stMapY.iRange = qMax(0, iMax - iMin);
  st.stMapY.dScale = double(h - 1) / double(qMax(1, iMax - iMin));
  st.stMapY.iOrigin = h - 1;
  st.stMapY.bReverse = true;
  return st;
}

std::vector<quint32> Reference(const StructDensityGeometry &st, const std::vector<qint8> &acLevels)
{
  std::vector<quint32> aul(std::size_t(st.iWidth) * std::size_t(st.iHeight), 0);
  DensityCount::CountReference(st, acLevels.data(), quint32(acLevels.size() / st.ulPoints), aul.data());
  return aul;
}

// Cells of the fast count that differ from the reference (0 when equal).
std::size_t Differences(const CDensityCounter &clCounter, const std::vector<quint32> &aulReference)
{
  std::size_t ulDiffer = 0;
  for (std::size_t c = 0; c < aulReference.size(); ++c)
    ulDiffer += clCounter.Hits()[c] != aulReference[c];
  return ulDiffer;
}

struct StructCountCase
{
  const char *pszName;
  int iWidth, iHeight, iPen;
  quint32 ulTraces, ulPoints;
  qint32 iMin, iMax;
  int iThreads;
  bool bRandom; // random levels over -128 ... 127, most beyond the scale
};

TEST(DensityCount, FastCountEqualsTheOneBitDrawing)
{
  const StructCountCase astCase[] = {
      // The benchmark's plot and traces (a slice of them: the reference is slow).
      {"full HD pen 1", 1920, 1080, 1, 50, 4096, -140, -40, 8, false},
      {"full HD pen 20", 1920, 1080, 20, 30, 4096, -140, -40, 8, false},
      {"clipped pen 1", 300, 200, 1, 40, 700, -90, -60, 3, true},
      {"clipped pen 20", 300, 200, 20, 40, 700, -90, -60, 3, true},
      {"pen 7 one thread", 257, 131, 7, 30, 97, -128, 127, 1, true},
      {"one point per trace pen 1", 64, 48, 1, 30, 1, -128, 127, 2, true},
      {"one point per trace pen 20", 64, 48, 20, 30, 1, -128, 127, 2, true},
      {"plot narrower than the pen", 9, 7, 20, 25, 50, -100, 0, 2, true},
      {"more points than columns", 40, 30, 3, 60, 4096, -120, -80, 4, false},
  };
  for (const StructCountCase &c : astCase)
  {
    SCOPED_TRACE(c.pszName);
    const StructDensityGeometry st = Geometry(c.iWidth, c.iHeight, c.iPen, c.ulPoints, c.iMin, c.iMax);
    std::vector<qint8> acLevels = DensityTestTraces(c.ulTraces, c.ulPoints);
    if (c.bRandom)
    {
      std::mt19937 clGen(quint32(c.iWidth * 31 + c.iPen));
      std::uniform_int_distribution<int> clLevel(-128, 127);
      for (qint8 &cLevel : acLevels)
        cLevel = qint8(clLevel(clGen));
    }
    CDensityCounter clCounter;
    clCounter.SetThreads(c.iThreads);
    ASSERT_TRUE(clCounter.Count(st, acLevels.data(), c.ulTraces));
    const std::vector<quint32> aulReference = Reference(st, acLevels);
    EXPECT_EQ(Differences(clCounter, aulReference), 0u);
    quint64 ullSum = 0;
    for (quint32 ul : aulReference)
      ullSum += ul;
    EXPECT_GT(ullSum, 0u); // something was drawn
  }
}

// Traces added at the back and dropped at the front are drawn once each; the
// counts equal a fresh count of the same traces.
TEST(DensityCount, AddedAndDroppedTracesKeepTheOthersCounted)
{
  const StructDensityGeometry st = Geometry(400, 250, 3, 512, -140, -40);
  const std::vector<qint8> acAll = DensityTestTraces(60, 512);
  const auto Slice = [&](quint32 ulFirst, quint32 ulCount)
  {
    return std::vector<qint8>(acAll.begin() + std::ptrdiff_t(ulFirst) * 512,
                              acAll.begin() + std::ptrdiff_t(ulFirst + ulCount) * 512);
  };
  CDensityCounter clCounter;
  std::vector<qint8> ac = Slice(0, 50);
  ASSERT_TRUE(clCounter.Count(st, ac.data(), 50));
  EXPECT_EQ(clCounter.TracesDrawn(), 50u);

  struct
  {
    const char *pszName;
    quint32 ulFirst, ulCount;
    quint64 ullDrawn; // traces the step draws
  } const astStep[] = {
      {"one more", 0, 51, 1},
      {"the same again", 0, 51, 0},
      {"oldest dropped, two more", 1, 52, 3},
      {"window slides by five", 6, 52, 10},
      {"unrelated traces: all again", 55, 5, 5},
  };
  for (const auto &s : astStep)
  {
    SCOPED_TRACE(s.pszName);
    ac = Slice(s.ulFirst, s.ulCount);
    const quint64 ullBefore = clCounter.TracesDrawn();
    ASSERT_TRUE(clCounter.Count(st, ac.data(), s.ulCount));
    EXPECT_EQ(clCounter.TracesDrawn() - ullBefore, s.ullDrawn);
    EXPECT_EQ(clCounter.Traces(), s.ulCount);
    EXPECT_TRUE(clCounter.Holds(st, ac.data(), s.ulCount));
    EXPECT_EQ(Differences(clCounter, Reference(st, ac)), 0u);
  }

  // Another pen is another geometry: everything again.
  StructDensityGeometry stWide = st;
  stWide.iPen = 5;
  EXPECT_FALSE(clCounter.Holds(stWide, ac.data(), quint32(ac.size() / 512)));
  const quint64 ullBefore = clCounter.TracesDrawn();
  ASSERT_TRUE(clCounter.Count(stWide, ac.data(), quint32(ac.size() / 512)));
  EXPECT_EQ(clCounter.TracesDrawn() - ullBefore, ac.size() / 512);
}

TEST(DensityCount, AStoppedCountHoldsNothing)
{
  const StructDensityGeometry st = Geometry(200, 100, 2, 256, -140, -40);
  const std::vector<qint8> ac = DensityTestTraces(100, 256);
  CDensityCounter clCounter;
  const std::atomic<bool> bStop{true};
  EXPECT_FALSE(clCounter.Count(st, ac.data(), 100, &bStop));
  EXPECT_FALSE(clCounter.Holds(st, ac.data(), 100));
  // The scratch images are clean for the next count.
  ASSERT_TRUE(clCounter.Count(st, ac.data(), 100));
  EXPECT_EQ(Differences(clCounter, Reference(st, ac)), 0u);
}

// Beside the paint: the paint that starts a count shows the previous image
// (black the first time) unless the count ends within the paint's wait; when
// it ends, CountReady comes and the next paint shows it.
TEST(DensityCount, CountBesideThePaintShowsTheResultWhenReady)
{
  StructDrawImageTestStyle stStyle;
  StructDrawDensitySettings stSettings;
  StructDrawImageLayout stLayout;
  DrawImageTest_FillCommon(stSettings, stStyle, QRect(0, 0, 500, 300));
  DrawImageTest_FillAxis(stSettings.stAxisX, stStyle, 0, 100, QString());
  DrawImageTest_FillAxis(stSettings.stAxisY, stStyle, -140, -40, QStringLiteral("[dB]"));
  for (int i = 1; i < DRAWDENSITY_PALETTE; ++i)
    stSettings.aulPalette[i] = 0xFFFFFFu;
  const std::vector<qint8> ac = DensityTestTraces(300, 2048);
  stSettings.pcLevels = ac.data();
  stSettings.ulPoints = 2048;
  stSettings.ulTraces = 300;
  stSettings.ucPenWidth = 20;

  CDrawDensityXy clPainter;
  clPainter.SetCountBeside(true);
  int iReady = 0;
  QObject::connect(&clPainter, &CDrawDensityXy::CountReady, [&] { ++iReady; });
  QImage img = DrawImageTest_Canvas(QSize(500, 300));
  {
    QPainter clOn(&img);
    ASSERT_TRUE(clPainter.Draw(&clOn, &stSettings, &stLayout));
  }
  ASSERT_TRUE(clPainter.WaitCount(120000));
  EXPECT_FALSE(clPainter.Counting());
  {
    QPainter clOn(&img);
    ASSERT_TRUE(clPainter.Draw(&clOn, &stSettings, &stLayout));
  }
  EXPECT_EQ(clPainter.CountPasses(), 1u);
  EXPECT_FALSE(clPainter.Counting()); // the same data: no second count
  const QImage &imgCounted = clPainter.DensityImage();
  StructDensityGeometry st = Geometry(imgCounted.width(), imgCounted.height(), 20, 2048, -140, -40);
  CDensityCounter clCounter;
  ASSERT_TRUE(clCounter.Count(st, ac.data(), 300));
  for (int y = 0; y < imgCounted.height(); y += 7)
    for (int x = 0; x < imgCounted.width(); x += 5)
      EXPECT_EQ(imgCounted.pixelIndex(x, y) != 0, clCounter.Hits()[y * imgCounted.width() + x] != 0);
  // Connected without a receiver, the signal reached the counter on the
  // count's thread before the count ended.
  EXPECT_EQ(iReady, 1);
}
} // namespace
