// The density diagram: many spectrum traces laid over each other, each plot
// pixel coloured by the share of traces that passed through it. Levels run up
// the left scale, the frequency along the bottom, a 100-colour bar below.
// The counted image is kept between paints and only stretched while the data
// stay the same.
#pragma once

#include "CDrawImageScales.h"

#include <QPolygon>
#include <QList>
#include <QPainter>
#include <QRgb>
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
  // Number of full recounts so far.
  quint64 CountPasses() const { return m_ullCountPasses; }

protected:
  bool FormatXTickLabel(qint32 iValue, const StructDrawImageAxis *pAxis, const StructDrawXyAxisMap *pMap) override;

  const StructDrawDensitySettings *m_pSettings = nullptr;

private:
  bool DrawDensity();
  bool Count(int iWidth, int iHeight);

  QImage m_imgDensity;
  QImage m_imgScratch;
  std::unique_ptr<QPainter> m_pScratchPainter;
  QList<QRgb> m_clColours;
  QPolygon m_clLine;
  std::vector<quint32> m_clHits;
  StructDrawXyAxisMap m_stImageMapX;
  StructDrawXyAxisMap m_stImageMapY;
  // What the cached image was counted from; the same again needs no recount.
  quint32 m_ulCountedPoints = 0;
  quint32 m_ulCountedTraces = 0;
  quint8 m_ucCountedPen = 0;
  qint32 m_iCountedMin = 0;
  qint32 m_iCountedMax = 0;
  quint64 m_ullCountPasses = 0;
};
