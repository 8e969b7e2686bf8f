// Hit counts of the density diagram: for every plot pixel, how many traces
// pass through it when each trace is drawn as its list of segments with a
// solid pen of the given width (square caps, bevel joins, no antialiasing)
// and the set pixels are counted.
//
// CountReference does exactly that on a 1-bit image, one trace at a time: it
// defines the result. CDensityCounter gets the same counts fast, two ways:
//  - Pen of one pixel, every point inside the plot: Qt draws such a segment
//    between integer points as the same pixels wherever it lies, shifted,
//    only those beyond the image dropped (and independently of the other
//    segments). So each distinct step (columns, rows) between two points is
//    drawn by Qt once into a small 1-bit image and kept as vertical runs
//    (SegmentRuns, cached per pen), and the runs are stamped wherever a trace
//    has that step. Counts and stamps are held column by column so a run is
//    contiguous; a pixel's stamp names the last trace that set it, so a trace
//    counts each pixel once. Threads take strips of columns that no other
//    thread writes, and merge their strip into the counts.
//  - Wider pens (Qt's wide strokes are not the same pixels everywhere, least
//    of all near the edges) and other geometries: the raster engine ORs 24
//    traces at a time into a 32-bit scratch image, one bit per trace, so the
//    pixels are the same spans the 1-bit image gets; only the area near the
//    traces is read back; batches of traces run on several threads with
//    their own scratch images.
// Either way a count keeps the traces it has already counted when the next
// one differs by traces added or dropped.
#pragma once

#include "DrawXyRecords.h"

#include <QImage>
#include <QLine>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <vector>

// A vertical run of pixels, placed relative to a segment's first end.
struct StructDensityRun
{
  int iDx = 0;
  int iDy = 0;
  int iLength = 0;
};

struct StructDensityGeometry
{
  int iWidth = 0;
  int iHeight = 0;
  int iPen = 1; // pen width in pixels
  quint32 ulPoints = 0;
  StructDrawXyAxisMap stMapX; // point index to image column
  StructDrawXyAxisMap stMapY; // level to image row

  bool operator==(const StructDensityGeometry &o) const;
  bool operator!=(const StructDensityGeometry &o) const { return !(*this == o); }
};

namespace DensityCount
{
// The segments of one trace of stGeometry.ulPoints levels: segment 0 the
// zero-length one at the first point, segment i from point i - 1 to point i.
void TraceSegments(const StructDensityGeometry &stGeometry, const qint8 *pcTrace, std::vector<QLine> &aclSegments);

// The pixels the drawing of the definition sets for the single segment from
// (0, 0) to (iDx, iDy) drawn with a pen of iPen pixels, as vertical runs
// column by column, left to right and top to bottom. False when memory is
// short.
bool SegmentRuns(int iPen, int iDx, int iDy, std::vector<StructDensityRun> &astRuns);

// Adds the hits of ulTraces traces to pulHits (iWidth x iHeight, row by row),
// drawing each into a 1-bit image. Slow; the definition of the count.
void CountReference(const StructDensityGeometry &stGeometry, const qint8 *pcLevels, quint32 ulTraces, quint32 *pulHits);
} // namespace DensityCount

class CDensityCounter
{
public:
  CDensityCounter();
  ~CDensityCounter();
  CDensityCounter(const CDensityCounter &) = delete;
  CDensityCounter &operator=(const CDensityCounter &) = delete;

  // Counts ulTraces traces of stGeometry.ulPoints levels. With the same
  // geometry as the last count, traces dropped at the front and added at the
  // back of the last count's traces are taken out and added instead of
  // recounting everything. False when memory is short or pbStop turned true;
  // the counter then holds no count.
  bool Count(const StructDensityGeometry &stGeometry, const qint8 *pcLevels, quint32 ulTraces,
             const std::atomic<bool> *pbStop = nullptr);
  // True when the current count is of exactly these traces.
  bool Holds(const StructDensityGeometry &stGeometry, const qint8 *pcLevels, quint32 ulTraces) const;
  void Clear();

  const quint32 *Hits() const { return m_aulHits.data(); }
  quint32 Traces() const { return m_ulTraces; }
  const StructDensityGeometry &Geometry() const { return m_stGeometry; }
  // Traces drawn by all counts so far (adds and removals).
  quint64 TracesDrawn() const { return m_ullTracesDrawn; }
  // At most this many threads (default: the ideal thread count).
  void SetThreads(int iThreads) { m_iThreads = qMax(1, iThreads); }

private:
  struct StructWorker;
  struct StructStamps;
  bool Add(const qint8 *pcLevels, quint32 ulTraces, bool bRemove, const std::atomic<bool> *pbStop);

  StructDensityGeometry m_stGeometry;
  bool m_bValid = false;
  quint32 m_ulTraces = 0;
  std::vector<qint8> m_acLevels; // the counted traces
  std::vector<quint32> m_aulHits;
  std::vector<std::unique_ptr<StructWorker>> m_apWorkers;
  std::unique_ptr<StructStamps> m_pStamps;
  int m_iThreads = 1;
  quint64 m_ullTracesDrawn = 0;
};
