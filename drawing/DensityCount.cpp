#include "DensityCount.h"

#include "CDrawImageScales.h"

#include <QPainter>
#include <QPen>
#include <QThread>
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <new>
#include <thread>

namespace
{
// Traces that share one scratch image, one bit of RGB each.
constexpr quint32 kTracesPerImage = 24;
// Columns per read-back strip; each strip is read only over the rows its
// segments can reach.
constexpr int kStripShift = 6;
// A worker's 16-bit counts take this many traces before they are merged.
constexpr quint32 kTracesPerMerge = 65535;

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
