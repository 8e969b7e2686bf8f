// The density diagram: many spectrum traces laid over each other, each plot
// pixel coloured by the share of traces that passed through it. Levels run up
// the left scale, the frequency along the bottom, a 100-colour bar below.
// The counted image is kept between paints and only stretched while the data
// stay the same. A view that must not wait for a long count lets it run
// beside the paint (SetCountBeside): the paint then shows the previous image
// and CountReady asks for the next paint when the new one is there.
#pragma once

#include "CDrawImageScales.h"
#include "DensityCount.h"

#include <QList>
#include <QPainter>
#include <QRgb>
#include <atomic>
#include <future>
#include <memory>
#include <vector>

class CDrawDensityXy : public CDrawImageScales
{
  Q_OBJECT

public:
  CDrawDensityXy();
  ~CDrawDensityXy() override;

  bool Draw(QPainter *pPainter, const StructDrawDensitySettings *pSettings, StructDrawImageLayout *pLayout);

  // The counted image of the last paint (8-bit indexed, plot size).
  const QImage &DensityImage() const { return m_imgDensity; }
  // Number of counts finished so far.
  quint64 CountPasses() const { return m_ullCountPasses; }
  // Traces drawn by all counts so far: a count that only adds the newest
  // trace draws one.
  quint64 TracesDrawn() const { return m_clCounter.TracesDrawn(); }

  // Counts run on a thread of their own; a paint waits for one at most
  // kCountWait milliseconds, then draws the previous image.
  void SetCountBeside(bool bBeside) { m_bCountBeside = bBeside; }
  static constexpr int kCountWait = 40;
  bool Counting() const { return m_pJob != nullptr; }
  // Waits up to iMs milliseconds for a count running beside; true when none runs.
  bool WaitCount(int iMs);
  // Forgets the count, so that the next paint counts every trace again.
  void DiscardCount();

signals:
  // A count that ran beside the paint has ended: paint again to show it.
  void CountReady();

protected:
  bool FormatXTickLabel(qint32 iValue, const StructDrawImageAxis *pAxis, const StructDrawXyAxisMap *pMap) override;

  const StructDrawDensitySettings *m_pSettings = nullptr;

private:
  struct StructJob
  {
    StructDensityGeometry stGeometry;
    std::vector<qint8> acLevels; // a copy, or
    QByteArray clShared;         // the caller's levels, shared
    const qint8 *pcLevels = nullptr;
    quint32 ulTraces = 0;
    std::future<bool> clDone;
  };

  bool DrawDensity();
  StructDensityGeometry Geometry(int iWidth, int iHeight) const;
  bool CountBeside(const StructDensityGeometry &stGeometry);
  void TakeJob();
  bool BuildImage();
  void StopJob();

  QImage m_imgDensity;
  QList<QRgb> m_clColours;
  std::vector<uchar> m_aucIndexOfHits;
  CDensityCounter m_clCounter;
  bool m_bCountBeside = false;
  std::unique_ptr<StructJob> m_pJob;
  std::atomic<bool> m_bStop{false};
  // What the cached image was counted from; the same again needs no recount.
  quint32 m_ulCountedPoints = 0;
  quint32 m_ulCountedTraces = 0;
  quint8 m_ucCountedPen = 0;
  qint32 m_iCountedMin = 0;
  qint32 m_iCountedMax = 0;
  quint64 m_ullCountPasses = 0;
};
