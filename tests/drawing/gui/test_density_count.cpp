// The fast density count against its definition (each trace's segments drawn
// into a 1-bit image, set pixels counted): equal counts on the benchmark's
// traces at full-HD size, on pens of 1 and 20 pixels, levels beyond the
// scale, one point per trace and plots smaller than the pen, and on traces
// made of the segments a wrongly stamped shape would show (steep, flat,
// diagonal, zero-length, on the top and bottom rows, columns reversed); the
// stamped shapes of one-pixel segments against Qt's drawing of the segment at
// every place in a small image and at random places in larger ones; traces
// added and dropped between counts; more traces than 16 bits count; and a
// count that runs beside the paint.
#include "CDrawDensityXy.h"
#include "DensityCount.h"
#include "DensityTraces.h"
#include "DrawImageTestSupport.h"

#include <QPainter>
#include <QPen>
#include <gtest/gtest.h>
#include <random>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_density_count_cpp
{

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

// Level of point i of trace k.
using FnLevel = int (*)(quint32 k, quint32 i);

struct StructCountCase
{
  const char *pszName;
  int iWidth, iHeight, iPen;
  quint32 ulTraces, ulPoints;
  qint32 iMin, iMax;
  int iThreads;
  bool bRandom;              // random levels over -128 ... 127, most beyond the scale
  FnLevel pfLevel = nullptr; // else the benchmark's traces
  bool bReverseX = false;    // point 0 in the last column
};

// Full-height jumps between beyond the top and beyond the bottom.
int LevelJumps(quint32 k, quint32 i)
{
  return (i + k) % 2 ? 127 : -128;
}

// Stretches on the top row, on the bottom row and within the scale.
int LevelClippedStretches(quint32 k, quint32 i)
{
  const quint32 ul = (i / 4 + k) % 3;
  return ul == 0 ? 127 : ul == 1 ? -128 : -60 + int((i * 7 + k) % 20);
}

// Slopes of 1 to 4 rows per step, up and down: diagonals on a plot of one
// column per point and one row per level.
int LevelSlopes(quint32 k, quint32 i)
{
  const int iSlope = int(k % 4) + 1;
  const int iPeriod = 100 / iSlope;
  const int iPhase = int(i) % (2 * iPeriod);
  return -100 + iSlope * (iPhase < iPeriod ? iPhase : 2 * iPeriod - iPhase);
}

// Small steps of a row or two between points several columns apart.
int LevelShallow(quint32 k, quint32 i)
{
  return -70 + int((i * 3 + k) % 5) - 2;
}

// Stretches of one level: zero-length segments where points share a column.
int LevelFlatStretches(quint32 k, quint32 i)
{
  return -100 + int(((i / 50) * 11 + k * 3) % 40);
}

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
      // Segments a wrongly stamped shape would show.
      {"full-height jumps", 200, 120, 1, 20, 150, -100, -50, 3, false, LevelJumps},
      {"full-height jumps, several per column", 60, 90, 1, 20, 400, -100, -50, 2, false, LevelJumps},
      {"stretches on the top and bottom rows", 300, 80, 1, 30, 500, -90, -30, 3, false, LevelClippedStretches},
      {"diagonals", 401, 101, 1, 8, 400, -100, 0, 2, false, LevelSlopes},
      {"diagonals, columns reversed", 401, 101, 1, 8, 400, -100, 0, 2, false, LevelSlopes, true},
      {"flat steps", 300, 40, 1, 30, 60, -80, -60, 3, false, LevelShallow},
      {"flat steps, columns reversed", 300, 40, 1, 30, 60, -80, -60, 3, false, LevelShallow, true},
      {"zero-length segments", 120, 60, 1, 20, 2000, -110, -50, 2, false, LevelFlatStretches},
      {"long segments", 400, 150, 1, 40, 8, -128, 127, 3, true},
      {"segments wider than a stamp", 400, 150, 1, 40, 5, -128, 127, 3, true},
      {"plot one row high", 50, 1, 1, 20, 80, -128, 127, 2, true},
      {"plot one column wide", 1, 50, 1, 20, 80, -128, 127, 2, true},
  };
  for (const StructCountCase &c : astCase)
  {
    SCOPED_TRACE(c.pszName);
    StructDensityGeometry st = Geometry(c.iWidth, c.iHeight, c.iPen, c.ulPoints, c.iMin, c.iMax);
    if (c.bReverseX)
    {
      st.stMapX.iOrigin = c.iWidth - 1;
      st.stMapX.bReverse = true;
    }
    std::vector<qint8> acLevels = DensityTestTraces(c.ulTraces, c.ulPoints);
    if (c.pfLevel)
      for (quint32 k = 0; k < c.ulTraces; ++k)
        for (quint32 i = 0; i < c.ulPoints; ++i)
          acLevels[std::size_t(k) * c.ulPoints + i] = qint8(qBound(-128, c.pfLevel(k, i), 127));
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

// One segment drawn alone the way the definition draws it.
QImage DrawnSegment(const QSize &size, int iPen, const QLine &clSegment)
{
  QImage img(size, QImage::Format_Mono);
  img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  img.fill(0);
  QPainter clPainter(&img);
  clPainter.setRenderHint(QPainter::Antialiasing, false);
  QPen clPen(QColor(Qt::white));
  clPen.setWidth(iPen);
  clPen.setCapStyle(Qt::SquareCap);
  clPen.setJoinStyle(Qt::BevelJoin);
  clPainter.setPen(clPen);
  clPainter.drawLines(&clSegment, 1);
  return img;
}

// Pixels where the runs placed at the segment's first end (those within the
// image) and Qt's drawing of the segment differ.
int ShapeDifferences(const QSize &size, const QLine &clSegment, const std::vector<StructDensityRun> &astRuns)
{
  const QImage img = DrawnSegment(size, 1, clSegment);
  std::vector<quint8> abStamped(std::size_t(size.width()) * std::size_t(size.height()), 0);
  for (const StructDensityRun &st : astRuns)
    for (int y = st.iDy; y < st.iDy + st.iLength; ++y)
    {
      const QPoint cl = clSegment.p1() + QPoint(st.iDx, y);
      if (QRect(QPoint(0, 0), size).contains(cl))
        abStamped[std::size_t(cl.y()) * std::size_t(size.width()) + std::size_t(cl.x())] = 1;
    }
  int iDiffer = 0;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      iDiffer += ((img.constScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1) !=
                 abStamped[std::size_t(y) * std::size_t(size.width()) + std::size_t(x)];
  return iDiffer;
}

// The stamped count rests on this: Qt draws a one-pixel segment between
// integer points as the same pixels wherever it lies in the image, only
// those beyond the image dropped.
TEST(DensityCount, AOnePixelSegmentIsTheSamePixelsWhereverItLies)
{
  std::vector<StructDensityRun> astRuns;
  int iFailures = 0;
  // Every step of up to 3 columns at every place in a small image.
  const QSize sizeSmall(24, 18);
  for (int iDx = -3; iDx <= 3; ++iDx)
    for (int iDy = 1 - sizeSmall.height(); iDy < sizeSmall.height(); ++iDy)
    {
      ASSERT_TRUE(DensityCount::SegmentRuns(1, iDx, iDy, astRuns));
      ASSERT_FALSE(astRuns.empty());
      for (int y = qMax(0, -iDy); y < sizeSmall.height() - qMax(0, iDy); ++y)
        for (int x = qMax(0, -iDx); x < sizeSmall.width() - qMax(0, iDx); ++x)
        {
          const QLine cl(x, y, x + iDx, y + iDy);
          if (ShapeDifferences(sizeSmall, cl, astRuns) != 0 && ++iFailures <= 10)
            ADD_FAILURE() << "segment " << x << "," << y << " to " << cl.x2() << "," << cl.y2();
        }
    }
  // Random segments up to the widest stamped, some from or to an edge, in a
  // plot of 200 x 120 and a full-HD one.
  std::mt19937 clGen(7);
  for (const QSize &size : {QSize(200, 120), QSize(1920, 1080)})
    for (int n = 0; n < (size.width() > 1000 ? 150 : 1500); ++n)
    {
      const auto Coordinate = [&](int iExtent)
      {
        const int iEdge = std::uniform_int_distribution<int>(0, 5)(clGen);
        return iEdge == 0 ? 0 : iEdge == 1 ? iExtent - 1 : std::uniform_int_distribution<int>(0, iExtent - 1)(clGen);
      };
      const int x1 = Coordinate(size.width()), y1 = Coordinate(size.height()), y2 = Coordinate(size.height());
      const int x2 = qBound(0, x1 + std::uniform_int_distribution<int>(-64, 64)(clGen), size.width() - 1);
      ASSERT_TRUE(DensityCount::SegmentRuns(1, x2 - x1, y2 - y1, astRuns));
      if (ShapeDifferences(size, QLine(x1, y1, x2, y2), astRuns) != 0 && ++iFailures <= 10)
        ADD_FAILURE() << "segment " << x1 << "," << y1 << " to " << x2 << "," << y2 << " in " << size.width() << " x "
                      << size.height();
    }
  EXPECT_EQ(iFailures, 0);
}

// Traces added at the back and dropped at the front are drawn once each; the
// counts equal a fresh count of the same traces. Pen 1 is stamped, pen 3
// drawn by Qt.
TEST(DensityCount, AddedAndDroppedTracesKeepTheOthersCounted)
{
  for (int iPen : {1, 3})
  {
    SCOPED_TRACE(iPen);
    const StructDensityGeometry st = Geometry(400, 250, iPen, 512, -140, -40);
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
    stWide.iPen = iPen + 4;
    EXPECT_FALSE(clCounter.Holds(stWide, ac.data(), quint32(ac.size() / 512)));
    const quint64 ullBefore = clCounter.TracesDrawn();
    ASSERT_TRUE(clCounter.Count(stWide, ac.data(), quint32(ac.size() / 512)));
    EXPECT_EQ(clCounter.TracesDrawn() - ullBefore, ac.size() / 512);
    EXPECT_EQ(Differences(clCounter, Reference(stWide, ac)), 0u);
  }
}

TEST(DensityCount, AStoppedCountHoldsNothing)
{
  for (int iPen : {1, 2})
  {
    SCOPED_TRACE(iPen);
    const StructDensityGeometry st = Geometry(200, 100, iPen, 256, -140, -40);
    const std::vector<qint8> ac = DensityTestTraces(100, 256);
    CDensityCounter clCounter;
    const std::atomic<bool> bStop{true};
    EXPECT_FALSE(clCounter.Count(st, ac.data(), 100, &bStop));
    EXPECT_FALSE(clCounter.Holds(st, ac.data(), 100));
    // The scratch images are clean for the next count.
    ASSERT_TRUE(clCounter.Count(st, ac.data(), 100));
    EXPECT_EQ(Differences(clCounter, Reference(st, ac)), 0u);
  }
}

// More traces than 16 bits count: pixels that every trace sets, in one count
// and in steps after it.
TEST(DensityCount, MoreTracesThanSixteenBitsCount)
{
  constexpr quint32 kPoints = 5;
  const StructDensityGeometry st = Geometry(12, 9, 1, kPoints, -128, 127);
  std::vector<qint8> ac(std::size_t(70000 + 3) * kPoints);
  std::mt19937 clGen(3);
  std::uniform_int_distribution<int> clLevel(-128, 127);
  for (std::size_t c = 0; c < ac.size(); ++c)
    ac[c] = qint8(c % kPoints == 0 ? -128 : clLevel(clGen)); // every trace starts in the bottom-left corner
  CDensityCounter clCounter;
  clCounter.SetThreads(2);
  for (quint32 ulFirst = 0; ulFirst <= 3; ++ulFirst)
  {
    SCOPED_TRACE(ulFirst);
    const std::vector<qint8> acCounted(ac.begin() + std::ptrdiff_t(ulFirst * kPoints),
                                       ac.begin() + std::ptrdiff_t((ulFirst + 70000) * kPoints));
    ASSERT_TRUE(clCounter.Count(st, acCounted.data(), 70000));
    EXPECT_EQ(clCounter.Hits()[std::size_t(st.iHeight - 1) * std::size_t(st.iWidth)], 70000u);
    EXPECT_EQ(Differences(clCounter, Reference(st, acCounted)), 0u);
  }
  EXPECT_EQ(clCounter.TracesDrawn(), 70006u); // all, then one dropped and one added per step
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
} // namespace test_density_count_cpp
