#include "DensityCount.h"

#include "CDrawImageScales.h"

#include <QPainter>
#include <QPen>
#include <QThread>
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <thread>
#include <tuple>

namespace
{
// Traces that share one scratch image, one bit of RGB each.
constexpr quint32 kTracesPerImage = 24;
// Columns per read-back strip; each strip is read only over the rows its
// segments can reach.
constexpr int kStripShift = 6;
// A worker's 16-bit counts take this many traces before they are merged.
constexpr quint32 kTracesPerMerge = 65535;
// Columns per strip of the stamped count; one thread counts a strip at a time.
constexpr int kStampStripShift = 4;
// Stamped counts take segments up to this many columns wide; wider ones are
// few, and Qt draws them fast.
constexpr int kStampMaxDx = 64;
// Entries of the table of segment shapes (columns steps x rows steps) at most.
constexpr std::size_t kStampMaxShapes = std::size_t(1) << 22;

QPen TracePen(int iPen, QRgb ulColour)
{
  QPen clPen{QColor::fromRgb(ulColour)};
  clPen.setWidth(qMax(1, iPen));
  clPen.setCapStyle(Qt::SquareCap);
  clPen.setJoinStyle(Qt::BevelJoin);
  return clPen;
}

void DrawSegments(QPainter &clPainter, const std::vector<QLine> &aclSegments)
{
  clPainter.drawLines(aclSegments.data(), int(aclSegments.size()));
}

// Runs fn(0 .. iCount - 1) on iCount threads, the last on the caller's.
void RunParallel(int iCount, const std::function<void(int)> &fn)
{
  std::vector<std::thread> aclThreads;
  aclThreads.reserve(std::size_t(qMax(0, iCount - 1)));
  for (int i = 0; i + 1 < iCount; ++i)
    aclThreads.emplace_back(fn, i);
  if (iCount > 0)
    fn(iCount - 1);
  for (std::thread &cl : aclThreads)
    cl.join();
}

// Counts the pixels y0 ... y1 - 1 of a column of iHeight pixels that are not
// stamped with sStamp yet, and stamps them; eight at a time. Stamping is
// idempotent, so the last eight of a long run may overlap the ones before;
// a short run takes eight pixels of its column and changes only its own.
inline void StampRun(quint16 *__restrict psCount, quint16 *__restrict psStamp, int y0, int y1, int iHeight,
                     quint16 sStamp)
{
  using V = quint16 __attribute__((vector_size(16)));
  constexpr int kLanes = int(sizeof(V) / sizeof(quint16));
  const V vStamp = V{} + sStamp;
  const auto Stamp = [&](int y, V vIn) // vIn: all ones where the pixel is in the run
  {
    V vCount, vOld;
    std::memcpy(&vCount, psCount + y, sizeof(V));
    std::memcpy(&vOld, psStamp + y, sizeof(V));
    vCount -= V(vOld != vStamp) & vIn; // -1 where not stamped yet
    const V vNew = (vStamp & vIn) | (vOld & ~vIn);
    std::memcpy(psCount + y, &vCount, sizeof(V));
    std::memcpy(psStamp + y, &vNew, sizeof(V));
  };
  const V vAll = ~V{};
  if (y1 - y0 >= kLanes)
  {
    int y = y0;
    for (; y + kLanes <= y1; y += kLanes)
      Stamp(y, vAll);
    if (y < y1)
      Stamp(y1 - kLanes, vAll);
  }
  else if (y0 + kLanes <= iHeight)
  {
    const V vLane = {0, 1, 2, 3, 4, 5, 6, 7};
    Stamp(y0, V(vLane < V{} + quint16(y1 - y0)));
  }
  else
    for (int y = y0; y < y1; ++y)
    {
      psCount[y] = quint16(psCount[y] + (psStamp[y] != sStamp));
      psStamp[y] = sStamp;
    }
}

bool SameMap(const StructDrawXyAxisMap &a, const StructDrawXyAxisMap &b)
{
  return a.iOrigin == b.iOrigin && a.dScale == b.dScale && a.bReverse == b.bReverse && a.iMin == b.iMin &&
         a.iMax == b.iMax && a.iRange == b.iRange;
}
} // namespace

bool StructDensityGeometry::operator==(const StructDensityGeometry &o) const
{
  return iWidth == o.iWidth && iHeight == o.iHeight && iPen == o.iPen && ulPoints == o.ulPoints &&
         SameMap(stMapX, o.stMapX) && SameMap(stMapY, o.stMapY);
}

void DensityCount::TraceSegments(const StructDensityGeometry &st, const qint8 *pcTrace, std::vector<QLine> &aclSegments)
{
  aclSegments.resize(st.ulPoints);
  QPoint clPrevious;
  for (quint32 i = 0; i < st.ulPoints; ++i)
  {
    const QPoint clPoint(CDrawImageScales::ValueToPixel(qint32(i), st.stMapX),
                         CDrawImageScales::ValueToPixel(pcTrace[i], st.stMapY));
    aclSegments[i] = QLine(i == 0 ? clPoint : clPrevious, clPoint);
    clPrevious = clPoint;
  }
}

bool DensityCount::SegmentRuns(int iPen, int iDx, int iDy, std::vector<StructDensityRun> &astRuns)
{
  astRuns.clear();
  // The segment drawn alone, away from the image's edges so that nothing of
  // it is clipped; a pixel on an edge means the margin was too small.
  for (int iMargin = qMax(1, iPen) + 2; iMargin < (1 << 16); iMargin *= 2)
  {
    const int w = qAbs(iDx) + 2 * iMargin + 1, h = qAbs(iDy) + 2 * iMargin + 1;
    QImage clBits(w, h, QImage::Format_Mono);
    if (clBits.isNull())
      return false;
    clBits.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    clBits.fill(0);
    const QPoint clFirst(iMargin + qMax(0, -iDx), iMargin + qMax(0, -iDy));
    {
      QPainter clPainter(&clBits);
      clPainter.setRenderHint(QPainter::Antialiasing, false);
      clPainter.setPen(TracePen(iPen, qRgb(255, 255, 255)));
      const std::vector<QLine> aclSegment{QLine(clFirst, clFirst + QPoint(iDx, iDy))};
      DrawSegments(clPainter, aclSegment);
    }
    const auto Set = [&](int x, int y) { return (clBits.constScanLine(y)[x >> 3] >> (7 - (x & 7))) & 1; };
    bool bEdge = false;
    for (int x = 0; x < w && !bEdge; ++x)
      bEdge = Set(x, 0) || Set(x, h - 1);
    for (int y = 0; y < h && !bEdge; ++y)
      bEdge = Set(0, y) || Set(w - 1, y);
    if (bEdge)
      continue;
    for (int x = 1; x + 1 < w; ++x)
      for (int y = 1; y + 1 < h; ++y)
        if (Set(x, y))
        {
          if (astRuns.empty() || astRuns.back().iDx != x - clFirst.x() ||
              astRuns.back().iDy + astRuns.back().iLength != y - clFirst.y())
            astRuns.push_back({x - clFirst.x(), y - clFirst.y(), 0});
          ++astRuns.back().iLength;
        }
    return true;
  }
  return false;
}

void DensityCount::CountReference(const StructDensityGeometry &st, const qint8 *pcLevels, quint32 ulTraces,
                                  quint32 *pulHits)
{
  QImage clBits(st.iWidth, st.iHeight, QImage::Format_Mono);
  if (clBits.isNull())
    return;
  clBits.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  QPainter clPainter(&clBits);
  clPainter.setRenderHint(QPainter::Antialiasing, false);
  clPainter.setPen(TracePen(st.iPen, qRgb(255, 255, 255))); // index 1
  std::vector<QLine> aclSegments;
  for (quint32 k = 0; k < ulTraces; ++k)
  {
    clBits.fill(0);
    TraceSegments(st, pcLevels + std::size_t(k) * st.ulPoints, aclSegments);
    DrawSegments(clPainter, aclSegments);
    // The first w pixels of each row, most significant bit first.
    for (int y = 0; y < st.iHeight; ++y)
    {
      const uchar *pucRow = clBits.constScanLine(y);
      quint32 *pulRow = pulHits + std::size_t(y) * std::size_t(st.iWidth);
      for (int b = 0; b < (st.iWidth + 7) / 8; ++b)
        if (pucRow[b] != 0)
          for (int x = b * 8; x < qMin(st.iWidth, b * 8 + 8); ++x)
            pulRow[x] += (pucRow[b] >> (7 - (x & 7))) & 1u;
    }
  }
}

// One thread's scratch image and 16-bit counts, kept from count to count.
struct CDensityCounter::StructWorker
{
  QImage clScratch;
  std::vector<quint16> asHits;
  std::vector<QLine> aclSegments;
  std::vector<int> aiTop, aiBottom; // rows each strip's segments can reach
  int iRowTop = INT_MAX;            // rows with counts not yet merged
  int iRowBottom = INT_MIN;

  bool Fit(int w, int h)
  {
    if (clScratch.width() == w && clScratch.height() == h)
      return true;
    clScratch = QImage(w, h, QImage::Format_RGB32);
    if (clScratch.isNull())
      return false;
    clScratch.fill(0);
    try
    {
      asHits.assign(std::size_t(w) * std::size_t(h), 0);
      aiTop.resize(std::size_t(((w - 1) >> kStripShift) + 1));
      aiBottom.resize(aiTop.size());
    }
    catch (const std::bad_alloc &)
    {
      clScratch = QImage();
      return false;
    }
    iRowTop = INT_MAX;
    iRowBottom = INT_MIN;
    return true;
  }

  // Up to 24 traces ORed into the scratch, then read back and cleared.
  void CountBatch(const StructDensityGeometry &st, const qint8 *pcLevels, quint32 ulTraces)
  {
    const int w = st.iWidth, h = st.iHeight;
    std::fill(aiTop.begin(), aiTop.end(), INT_MAX);
    std::fill(aiBottom.begin(), aiBottom.end(), INT_MIN);
    // A square-capped segment stays within pen / sqrt(2) of its ends.
    const int iReach = st.iPen + 2;
    {
      QPainter clPainter(&clScratch);
      clPainter.setRenderHint(QPainter::Antialiasing, false);
      clPainter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
      for (quint32 k = 0; k < ulTraces; ++k)
      {
        DensityCount::TraceSegments(st, pcLevels + std::size_t(k) * st.ulPoints, aclSegments);
        clPainter.setPen(TracePen(st.iPen, QRgb(1u << k)));
        DrawSegments(clPainter, aclSegments);
        for (const QLine &cl : aclSegments)
        {
          const int iStripFirst = qMax(0, qMin(cl.x1(), cl.x2()) - iReach) >> kStripShift;
          const int iStripLast = qMin(w - 1, qMax(cl.x1(), cl.x2()) + iReach) >> kStripShift;
          const int iTop = qMin(cl.y1(), cl.y2()) - iReach;
          const int iBottom = qMax(cl.y1(), cl.y2()) + iReach;
          for (int s = iStripFirst; s <= iStripLast; ++s)
          {
            aiTop[std::size_t(s)] = qMin(aiTop[std::size_t(s)], iTop);
            aiBottom[std::size_t(s)] = qMax(aiBottom[std::size_t(s)], iBottom);
          }
        }
      }
    }
    for (std::size_t s = 0; s < aiTop.size(); ++s)
    {
      const int y0 = qMax(0, aiTop[s]);
      const int y1 = qMin(h - 1, aiBottom[s]);
      const int x0 = int(s) << kStripShift;
      const int x1 = qMin(w, x0 + (1 << kStripShift));
      if (y0 > y1)
        continue;
      iRowTop = qMin(iRowTop, y0);
      iRowBottom = qMax(iRowBottom, y1);
      for (int y = y0; y <= y1; ++y)
      {
        quint32 *pulRow = reinterpret_cast<quint32 *>(clScratch.scanLine(y));
        quint16 *psHits = asHits.data() + std::size_t(y) * std::size_t(w);
        for (int x = x0; x < x1; ++x)
          if (pulRow[x] != 0)
          {
            psHits[x] = quint16(psHits[x] + qPopulationCount(pulRow[x] & 0xFFFFFFu));
            pulRow[x] = 0;
          }
      }
    }
  }
};

// The stamped count of a one-pixel pen (see DensityCount.h). Keys and counts
// are 16 bits: an add of more traces runs in parts of at most 65535, and the
// stamps are cleared when the keys run out.
struct CDensityCounter::StructStamps
{
  struct StructShape
  {
    quint32 ulFirst = 0; // into astRuns
    quint32 ulCount = 0;
  };
  // Shapes drawn so far, by pen, column step and row step.
  std::map<std::tuple<int, int, int>, quint32> mapShapes;
  std::vector<StructShape> astShapes;
  std::vector<StructDensityRun> astRuns;

  // The geometry the tables below are for.
  StructDensityGeometry stGeometry;
  bool bTables = false;
  bool bUsable = false;
  std::vector<int> aiX;              // column of each point
  int aiY[256] = {};                 // row of each level
  std::vector<int> aiSlot;           // of each segment: its column step's slot
  std::vector<int> aiSlotDx;         // column step of each slot
  std::vector<qint32> alTable;       // slot and row step + h - 1: into astShapes, -1 unknown
  int iOverLeft = 0, iOverRight = 0; // columns the known shapes reach beyond their ends

  // Column by column: counts not yet merged (kept at 0 between adds) and the
  // key of the last trace that set each pixel (0: none since the last clear).
  std::vector<quint16> asCounts, asStamps;
  quint16 sKey = 0; // the last key given

  // Sets up the tables of st; false when st's traces are not stamped.
  bool Prepare(const StructDensityGeometry &st)
  {
    if (bTables && st == stGeometry)
      return bUsable;
    bTables = false;
    bUsable = false;
    const int w = st.iWidth, h = st.iHeight;
    if (st.iPen > 1 || w <= 0 || h <= 0 || st.ulPoints == 0)
      return false;
    try
    {
      aiX.resize(st.ulPoints);
      for (quint32 i = 0; i < st.ulPoints; ++i)
      {
        aiX[i] = CDrawImageScales::ValueToPixel(qint32(i), st.stMapX);
        if (aiX[i] < 0 || aiX[i] >= w)
          return false;
      }
      for (int l = 0; l < 256; ++l)
      {
        aiY[l] = CDrawImageScales::ValueToPixel(l - 128, st.stMapY);
        if (aiY[l] < 0 || aiY[l] >= h)
          return false;
      }
      aiSlot.resize(st.ulPoints);
      aiSlotDx.clear();
      for (quint32 i = 0; i < st.ulPoints; ++i)
      {
        const int iDx = i == 0 ? 0 : aiX[i] - aiX[i - 1];
        if (qAbs(iDx) > kStampMaxDx)
          return false;
        const auto it = std::find(aiSlotDx.begin(), aiSlotDx.end(), iDx);
        aiSlot[i] = int(it - aiSlotDx.begin());
        if (it == aiSlotDx.end())
          aiSlotDx.push_back(iDx);
      }
      const std::size_t ulTable = aiSlotDx.size() * std::size_t(2 * h - 1);
      if (ulTable > kStampMaxShapes)
        return false;
      alTable.assign(ulTable, -1);
      iOverLeft = iOverRight = 0;
      if (stGeometry.iWidth != w || stGeometry.iHeight != h || asCounts.empty())
      {
        const std::size_t ulCells = std::size_t(w) * std::size_t(h);
        asCounts.clear();
        asStamps.clear();
        asCounts.assign(ulCells, 0);
        asStamps.assign(ulCells, 0);
        sKey = 0;
      }
    }
    catch (const std::bad_alloc &)
    {
      asCounts.clear();
      asStamps.clear();
      return false;
    }
    stGeometry = st;
    bTables = true;
    bUsable = true;
    return true;
  }

  std::size_t TableIndex(int iSlot, int iDy) const
  {
    return std::size_t(iSlot) * std::size_t(2 * stGeometry.iHeight - 1) + std::size_t(iDy + stGeometry.iHeight - 1);
  }

  // The first end of segment i of a trace (the point itself for segment 0).
  static quint32 First(quint32 i) { return i == 0 ? 0 : i - 1; }

  // Makes the table know the shapes of ulTraces traces, drawing the ones not
  // drawn before on iThreads threads. False when memory is short.
  bool LearnShapes(const qint8 *pcLevels, quint32 ulTraces, int iThreads)
  {
    const StructDensityGeometry &st = stGeometry;
    const std::size_t ulTrace = st.ulPoints;
    std::vector<std::vector<quint8>> aabNeed;
    std::vector<std::size_t> aulNeed;
    try
    {
      iThreads = int(qBound<quint32>(1, ulTraces / 16, quint32(iThreads)));
      aabNeed.resize(std::size_t(iThreads));
      RunParallel(iThreads,
                  [&](int t)
                  {
                    std::vector<quint8> &abNeed = aabNeed[std::size_t(t)];
                    abNeed.assign(alTable.size(), 0);
                    const quint32 k1 = quint32(quint64(ulTraces) * quint32(t + 1) / quint32(iThreads));
                    for (quint32 k = quint32(quint64(ulTraces) * quint32(t) / quint32(iThreads)); k < k1; ++k)
                    {
                      const qint8 *pc = pcLevels + std::size_t(k) * ulTrace;
                      for (quint32 i = 0; i < st.ulPoints; ++i)
                      {
                        const std::size_t ul = TableIndex(aiSlot[i], aiY[pc[i] + 128] - aiY[pc[First(i)] + 128]);
                        if (alTable[ul] < 0)
                          abNeed[ul] = 1;
                      }
                    }
                  });
      for (std::size_t ul = 0; ul < alTable.size(); ++ul)
        for (const std::vector<quint8> &ab : aabNeed)
          if (ab[ul])
          {
            aulNeed.push_back(ul);
            break;
          }
    }
    catch (const std::bad_alloc &)
    {
      return false;
    }
    if (aulNeed.empty())
      return true;
    const std::size_t ulRows = std::size_t(2 * st.iHeight - 1);
    const auto Key = [&](std::size_t ul)
    { return std::make_tuple(st.iPen, aiSlotDx[ul / ulRows], int(ul % ulRows) - (st.iHeight - 1)); };
    // Shapes drawn before for another geometry are taken; the others drawn.
    std::vector<std::size_t> aulDraw;
    std::vector<std::vector<StructDensityRun>> aastDrawn;
    try
    {
      for (std::size_t ul : aulNeed)
      {
        const auto it = mapShapes.find(Key(ul));
        if (it != mapShapes.end())
          Know(ul, it->second);
        else
          aulDraw.push_back(ul);
      }
      aastDrawn.resize(aulDraw.size());
    }
    catch (const std::bad_alloc &)
    {
      return false;
    }
    std::atomic<std::size_t> ulNext{0};
    std::atomic<bool> bFailed{false};
    RunParallel(int(qMin<std::size_t>(std::size_t(qMax(1, iThreads)), aulDraw.size())),
                [&](int)
                {
                  for (std::size_t n = ulNext++; n < aulDraw.size(); n = ulNext++)
                  {
                    const auto [iPen, iDx, iDy] = Key(aulDraw[n]);
                    try
                    {
                      if (!DensityCount::SegmentRuns(iPen, iDx, iDy, aastDrawn[n]))
                        bFailed = true;
                    }
                    catch (const std::bad_alloc &)
                    {
                      bFailed = true;
                    }
                  }
                });
    if (bFailed)
      return false;
    try
    {
      for (std::size_t n = 0; n < aulDraw.size(); ++n)
      {
        const std::vector<StructDensityRun> &ast = aastDrawn[n];
        const quint32 ulShape = quint32(astShapes.size());
        astShapes.push_back({quint32(astRuns.size()), quint32(ast.size())});
        astRuns.insert(astRuns.end(), ast.begin(), ast.end());
        mapShapes.emplace(Key(aulDraw[n]), ulShape);
        Know(aulDraw[n], ulShape);
      }
    }
    catch (const std::bad_alloc &)
    {
      // A shape's runs may be missing: all are drawn again.
      mapShapes.clear();
      astShapes.clear();
      astRuns.clear();
      bTables = false;
      return false;
    }
    return true;
  }

  void Know(std::size_t ulTable, quint32 ulShape)
  {
    alTable[ulTable] = qint32(ulShape);
    const int iDx = aiSlotDx[ulTable / std::size_t(2 * stGeometry.iHeight - 1)];
    const StructShape &stShape = astShapes[ulShape];
    for (quint32 r = 0; r < stShape.ulCount; ++r)
    {
      const int iRunDx = astRuns[stShape.ulFirst + r].iDx;
      iOverLeft = qMax(iOverLeft, qMin(0, iDx) - iRunDx);
      iOverRight = qMax(iOverRight, iRunDx - qMax(0, iDx));
    }
  }

  // Counts ulTraces traces (keys ulKeyFirst on) in strip iStrip, whose
  // segments are ulFirst ... ulLast, and merges the counts into pulHits.
  void CountStrip(int iStrip, const qint8 *pcLevels, quint32 ulTraces, quint32 ulKeyFirst, quint32 ulFirst,
                  quint32 ulLast, bool bRemove, const std::atomic<bool> *pbStop, std::atomic<bool> &bStopped,
                  quint32 *pulHits)
  {
    const StructDensityGeometry &st = stGeometry;
    const int w = st.iWidth, h = st.iHeight;
    const int c0 = iStrip << kStampStripShift, c1 = qMin(w, c0 + (1 << kStampStripShift));
    int iTop = INT_MAX, iBottom = INT_MIN;
    for (quint32 k = 0; k < ulTraces && ulFirst <= ulLast; ++k)
    {
      if (pbStop && pbStop->load(std::memory_order_relaxed))
      {
        bStopped = true;
        break;
      }
      const quint16 sStamp = quint16(ulKeyFirst + k);
      const qint8 *pc = pcLevels + std::size_t(k) * st.ulPoints;
      for (quint32 i = ulFirst; i <= ulLast; ++i)
      {
        const quint32 a = First(i);
        const int x = aiX[a], y = aiY[pc[a] + 128];
        const StructShape &stShape = astShapes[std::size_t(alTable[TableIndex(aiSlot[i], aiY[pc[i] + 128] - y)])];
        const StructDensityRun *pstRun = astRuns.data() + stShape.ulFirst;
        for (quint32 r = 0; r < stShape.ulCount; ++r)
        {
          const int c = x + pstRun[r].iDx;
          if (c < c0 || c >= c1)
            continue;
          const int y0 = qMax(0, y + pstRun[r].iDy);
          const int y1 = qMin(h, y + pstRun[r].iDy + pstRun[r].iLength);
          if (y0 >= y1)
            continue;
          iTop = qMin(iTop, y0);
          iBottom = qMax(iBottom, y1 - 1);
          const std::size_t ulColumn = std::size_t(c) * std::size_t(h);
          StampRun(asCounts.data() + ulColumn, asStamps.data() + ulColumn, y0, y1, h, sStamp);
        }
      }
    }
    // The strip's counts into the hits, cleared on the way.
    for (int y = iTop; y <= iBottom; ++y)
    {
      quint32 *pulRow = pulHits + std::size_t(y) * std::size_t(w);
      for (int c = c0; c < c1; ++c)
      {
        quint16 &sCount = asCounts[std::size_t(c) * std::size_t(h) + std::size_t(y)];
        pulRow[c] = bRemove ? pulRow[c] - sCount : pulRow[c] + sCount;
        sCount = 0;
      }
    }
  }

  // Adds (or with bRemove takes out) the hits of ulTraces traces to pulHits
  // on iThreads threads. False when memory is short or pbStop turned true.
  bool Add(const qint8 *pcLevels, quint32 ulTraces, bool bRemove, const std::atomic<bool> *pbStop, int iThreads,
           quint32 *pulHits)
  {
    if (!LearnShapes(pcLevels, ulTraces, iThreads))
      return false;
    const StructDensityGeometry &st = stGeometry;
    const int w = st.iWidth;
    const std::size_t ulTrace = st.ulPoints;
    // The segments that can reach each strip.
    const int iStrips = ((w - 1) >> kStampStripShift) + 1;
    std::vector<quint32> aulFirst, aulLast;
    try
    {
      aulFirst.assign(std::size_t(iStrips), UINT_MAX);
      aulLast.assign(std::size_t(iStrips), 0);
    }
    catch (const std::bad_alloc &)
    {
      return false;
    }
    for (quint32 i = 0; i < st.ulPoints; ++i)
    {
      const int x0 = aiX[First(i)], x1 = aiX[i];
      const int s0 = qMax(0, qMin(x0, x1) - iOverLeft) >> kStampStripShift;
      const int s1 = qMin(w - 1, qMax(x0, x1) + iOverRight) >> kStampStripShift;
      for (int s = s0; s <= s1; ++s)
      {
        aulFirst[std::size_t(s)] = qMin(aulFirst[std::size_t(s)], i);
        aulLast[std::size_t(s)] = qMax(aulLast[std::size_t(s)], i);
      }
    }
    std::atomic<bool> bStopped{false};
    // In parts of traces that the 16-bit keys and counts can tell apart.
    for (quint32 ulDone = 0; ulDone < ulTraces && !bStopped;)
    {
      const quint32 ulPart = qMin<quint32>(ulTraces - ulDone, USHRT_MAX);
      if (sKey > USHRT_MAX - ulPart)
      {
        std::fill(asStamps.begin(), asStamps.end(), quint16(0));
        sKey = 0;
      }
      const quint32 ulKeyFirst = quint32(sKey) + 1;
      sKey = quint16(sKey + ulPart);
      std::atomic<int> iNext{0};
      RunParallel(qMin(iThreads, iStrips),
                  [&](int)
                  {
                    for (int s = iNext++; s < iStrips; s = iNext++)
                      CountStrip(s, pcLevels + std::size_t(ulDone) * ulTrace, ulPart, ulKeyFirst,
                                 aulFirst[std::size_t(s)], aulLast[std::size_t(s)], bRemove, pbStop, bStopped, pulHits);
                  });
      ulDone += ulPart;
    }
    return !bStopped;
  }
};

CDensityCounter::CDensityCounter() : m_iThreads(qMax(1, QThread::idealThreadCount())) {}

CDensityCounter::~CDensityCounter() = default;

void CDensityCounter::Clear()
{
  m_bValid = false;
  m_ulTraces = 0;
  m_acLevels.clear();
}

bool CDensityCounter::Holds(const StructDensityGeometry &st, const qint8 *pcLevels, quint32 ulTraces) const
{
  return m_bValid && st == m_stGeometry && ulTraces == m_ulTraces &&
         (ulTraces == 0 || std::memcmp(pcLevels, m_acLevels.data(), m_acLevels.size()) == 0);
}

bool CDensityCounter::Count(const StructDensityGeometry &st, const qint8 *pcLevels, quint32 ulTraces,
                            const std::atomic<bool> *pbStop)
{
  const std::size_t ulTrace = st.ulPoints;
  const std::size_t ulCells = std::size_t(qMax(0, st.iWidth)) * std::size_t(qMax(0, st.iHeight));
  // Old traces [uiDrop, old count) are new traces [0, old count - uiDrop).
  quint32 ulDrop = m_ulTraces;
  if (m_bValid && st == m_stGeometry)
    for (quint32 d = 0; d < m_ulTraces; ++d)
    {
      const quint32 ulKept = m_ulTraces - d;
      if (ulKept > ulTraces)
        continue;
      if (std::memcmp(m_acLevels.data() + d * ulTrace, pcLevels, ulTrace) == 0 &&
          std::memcmp(m_acLevels.data() + d * ulTrace, pcLevels, ulKept * ulTrace) == 0)
      {
        ulDrop = d;
        break;
      }
    }
  const quint32 ulKept = m_bValid && st == m_stGeometry ? m_ulTraces - ulDrop : 0;
  const bool bStep = ulKept > 0 && ulDrop + (ulTraces - ulKept) < ulTraces;
  std::vector<qint8> acKept;
  try
  {
    acKept.assign(pcLevels, pcLevels + std::size_t(ulTraces) * ulTrace);
    if (!bStep)
      m_aulHits.assign(ulCells, 0);
  }
  catch (const std::bad_alloc &)
  {
    Clear();
    return false;
  }
  m_bValid = false; // until the counts below are complete
  m_stGeometry = st;
  bool bOk = true;
  if (bStep)
  {
    bOk = Add(m_acLevels.data(), ulDrop, true, pbStop) &&
          Add(pcLevels + std::size_t(ulKept) * ulTrace, ulTraces - ulKept, false, pbStop);
  }
  else
    bOk = Add(pcLevels, ulTraces, false, pbStop);
  if (!bOk)
  {
    Clear();
    return false;
  }
  m_acLevels.swap(acKept);
  m_ulTraces = ulTraces;
  m_bValid = true;
  return true;
}

bool CDensityCounter::Add(const qint8 *pcLevels, quint32 ulTraces, bool bRemove, const std::atomic<bool> *pbStop)
{
  if (ulTraces == 0)
    return true;
  const StructDensityGeometry &st = m_stGeometry;
  const int w = st.iWidth, h = st.iHeight;
  if (w <= 0 || h <= 0 || st.ulPoints == 0)
    return true;
  try
  {
    if (!m_pStamps)
      m_pStamps = std::make_unique<StructStamps>();
  }
  catch (const std::bad_alloc &)
  {
    return false;
  }
  if (m_pStamps->Prepare(st))
  {
    if (!m_pStamps->Add(pcLevels, ulTraces, bRemove, pbStop, m_iThreads, m_aulHits.data()))
      return false;
    m_ullTracesDrawn += ulTraces;
    return true;
  }
  const quint32 ulBatches = (ulTraces + kTracesPerImage - 1) / kTracesPerImage;
  const int iWorkers = int(qMin<quint32>(quint32(m_iThreads), ulBatches));
  try
  {
    while (int(m_apWorkers.size()) < iWorkers)
      m_apWorkers.push_back(std::make_unique<StructWorker>());
  }
  catch (const std::bad_alloc &)
  {
    return false;
  }
  for (int i = 0; i < iWorkers; ++i)
    if (!m_apWorkers[std::size_t(i)]->Fit(w, h))
      return false;

  const std::size_t ulBatchLevels = std::size_t(kTracesPerImage) * st.ulPoints;
  const quint32 ulBatchesPerRound = quint32(iWorkers) * (kTracesPerMerge / kTracesPerImage);
  bool bStopped = false;
  for (quint32 ulRound = 0; ulRound < ulBatches && !bStopped; ulRound += ulBatchesPerRound)
  {
    const quint32 ulRoundEnd = qMin(ulBatches, ulRound + ulBatchesPerRound);
    std::atomic<quint32> ulNext{ulRound};
    RunParallel(iWorkers,
                [&](int i)
                {
                  StructWorker &stWorker = *m_apWorkers[std::size_t(i)];
                  for (quint32 b = ulNext++; b < ulRoundEnd; b = ulNext++)
                  {
                    if (pbStop && pbStop->load(std::memory_order_relaxed))
                      return;
                    const quint32 ulFirst = b * kTracesPerImage;
                    stWorker.CountBatch(st, pcLevels + std::size_t(b) * ulBatchLevels,
                                        qMin(kTracesPerImage, ulTraces - ulFirst));
                  }
                });
    bStopped = pbStop && pbStop->load();
    // Merged by bands of rows, the workers' counts cleared on the way.
    int iTop = INT_MAX, iBottom = INT_MIN;
    for (int i = 0; i < iWorkers; ++i)
    {
      iTop = qMin(iTop, m_apWorkers[std::size_t(i)]->iRowTop);
      iBottom = qMax(iBottom, m_apWorkers[std::size_t(i)]->iRowBottom);
    }
    if (iTop > iBottom)
      continue;
    // A band per million counts to add: a trace or two merge on this thread.
    const qint64 llCounts = qint64(iBottom - iTop + 1) * w * iWorkers;
    const int iBands = int(qBound(qint64(1), llCounts >> 20, qint64(m_iThreads)));
    RunParallel(iBands,
                [&](int iBand)
                {
                  const int y0 = iTop + int(qint64(iBottom - iTop + 1) * iBand / iBands);
                  const int y1 = iTop + int(qint64(iBottom - iTop + 1) * (iBand + 1) / iBands);
                  const std::size_t ulFrom = std::size_t(y0) * std::size_t(w);
                  const std::size_t ulTo = std::size_t(y1) * std::size_t(w);
                  for (int i = 0; i < iWorkers; ++i)
                  {
                    quint16 *psHits = m_apWorkers[std::size_t(i)]->asHits.data();
                    if (bRemove)
                      for (std::size_t c = ulFrom; c < ulTo; ++c)
                        m_aulHits[c] -= psHits[c];
                    else
                      for (std::size_t c = ulFrom; c < ulTo; ++c)
                        m_aulHits[c] += psHits[c];
                    std::fill(psHits + ulFrom, psHits + ulTo, quint16(0));
                  }
                });
    for (int i = 0; i < iWorkers; ++i)
    {
      m_apWorkers[std::size_t(i)]->iRowTop = INT_MAX;
      m_apWorkers[std::size_t(i)]->iRowBottom = INT_MIN;
    }
  }
  m_ullTracesDrawn += ulTraces;
  return !bStopped;
}
