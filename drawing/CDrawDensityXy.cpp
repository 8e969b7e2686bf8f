#include "CDrawDensityXy.h"

#include "DrawImageColumns.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <new>

CDrawDensityXy::CDrawDensityXy() : CDrawImageScales(DRAWDENSITY_PALETTE) {}

CDrawDensityXy::~CDrawDensityXy()
{
  StopJob();
}

bool CDrawDensityXy::FormatXTickLabel(qint32 iValue, const StructDrawImageAxis *pAxis,
                                      const StructDrawXyAxisMap *pMap)
{
  ClearLabel();
  if (!pAxis || pAxis->iType != 0)
    return false;
  bool bMajor = false;
  if (TickOnGrid(iValue, *pAxis, pMap, true, bMajor))
    m_clstrLabel = QString::number(iValue);
  SetLabelStyle(*pAxis, bMajor);
  return true;
}

bool CDrawDensityXy::Draw(QPainter *pPainter, const StructDrawDensitySettings *pSettings,
                          StructDrawImageLayout *pLayout)
{
  if (!pSettings)
    return false;
  m_pSettings = pSettings;
  if (pSettings->stAxisX.iType != 0 || pSettings->stAxisY.iType != 0)
    return false;
  if (!Begin(pPainter, pSettings, pLayout, nullptr))
    return false;
  if (!RunLayout() || !ComputeMaps(true) || !DrawBackground())
    return false;
  DrawBar(pSettings->aulPalette);
  if (!DrawXLabels() || !DrawYLabels(false))
    return false;
  if (!DrawDensity())
    return false;
  return DrawMarkers();
}

bool CDrawDensityXy::DrawDensity()
{
  const int w = m_rectPlot.width();
  const int h = m_rectPlot.height();
  if (w <= 0 || h <= 0)
    return true;
  const StructDrawDensitySettings &s = *m_pSettings;
  if (s.ulTraces == 0 || s.ulPoints == 0 || !s.pcLevels)
  {
    m_pPainter->fillRect(m_rectPlot, Qt::black);
    m_ulCountedTraces = 0;
    return true;
  }
  if (m_clColours.isEmpty())
  {
    m_clColours.reserve(DRAWDENSITY_PALETTE);
    for (quint32 ulEntry : s.aulPalette)
      m_clColours.append(((255u - (ulEntry >> 24)) << 24) | (ulEntry & 0xFFFFFFu));
  }
  const bool bUnchanged = (s.ulFlags & DRAWIMAGE_FLAG_UNCHANGED) && !m_imgDensity.isNull() && m_ulCountedTraces != 0;
  const bool bSameCount = m_ulCountedPoints == s.ulPoints && m_ulCountedTraces == s.ulTraces &&
                          m_ucCountedPen == qMax(1, int(s.ucPenWidth)) && m_iCountedMin == m_stAxisY.iMin &&
                          m_iCountedMax == m_stAxisY.iMax;
  // Unchanged data counted with the same pen and level range: the old image
  // as it is, stretched when the plot changed size.
  if (!(bUnchanged && bSameCount))
  {
    const StructDensityGeometry stGeometry = Geometry(w, h);
    if (m_bCountBeside)
    {
      if (!CountBeside(stGeometry))
        return false;
    }
    else if (!m_clCounter.Count(stGeometry, s.pcLevels, s.ulTraces) || !BuildImage())
      return false;
  }
  if (m_imgDensity.isNull())
    m_pPainter->fillRect(m_rectPlot, Qt::black); // the first count still runs
  else if (m_imgDensity.size() == m_rectPlot.size())
    m_pPainter->drawImage(m_rectPlot.topLeft(), m_imgDensity);
  else
  {
    // A narrower plot: each column keeps the highest count of those it
    // covers (the index grows with the count), so a lone trace stays.
    QImage imgShown = DrawImage_ReduceColumns(m_imgDensity, m_rectPlot.width(), nullptr, 0);
    if (imgShown.size() != m_rectPlot.size())
      imgShown = imgShown.scaled(m_rectPlot.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_pPainter->drawImage(m_rectPlot.topLeft(), imgShown);
  }
  return true;
}

StructDensityGeometry CDrawDensityXy::Geometry(int w, int h) const
{
  const StructDrawDensitySettings &s = *m_pSettings;
  // Image maps: X over the points, Y over the level axis, in image pixels.
  StructDensityGeometry st;
  st.iWidth = w;
  st.iHeight = h;
  st.iPen = qMax(1, int(s.ucPenWidth));
  st.ulPoints = s.ulPoints;
  st.stMapX.iMin = 0;
  st.stMapX.iMax = qint32(qMin<quint32>(s.ulPoints, 0x7FFFFFFF));
  st.stMapX.iRange = st.stMapX.iMax;
  st.stMapX.dScale = double(w - 1) / double(qMax(1, st.stMapX.iRange));
  st.stMapX.iOrigin = 0;
  // The image maps stored levels; the scale shows them in dB.
  st.stMapY.iMin = m_stAxisY.iMin - s.iLevelBase;
  st.stMapY.iMax = m_stAxisY.iMax - s.iLevelBase;
  st.stMapY.iRange = qMax(0, m_stAxisY.iMax - m_stAxisY.iMin);
  st.stMapY.dScale = double(h - 1) / double(qMax(1, st.stMapY.iRange));
  st.stMapY.iOrigin = h - 1;
  st.stMapY.bReverse = true;
  return st;
}

bool CDrawDensityXy::CountBeside(const StructDensityGeometry &stGeometry)
{
  const StructDrawDensitySettings &s = *m_pSettings;
  if (m_pJob && m_pJob->clDone.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    TakeJob();
  // A count still running for older data ends first; its CountReady brings
  // the paint that starts the next one.
  if (m_pJob || m_clCounter.Holds(stGeometry, s.pcLevels, s.ulTraces))
    return true;
  try
  {
    m_pJob = std::make_unique<StructJob>();
    const std::size_t ulCount = std::size_t(s.ulTraces) * s.ulPoints;
    if (reinterpret_cast<const qint8 *>(s.clLevelsOwner.constData()) == s.pcLevels &&
        std::size_t(s.clLevelsOwner.size()) >= ulCount)
    {
      m_pJob->clShared = s.clLevelsOwner;
      m_pJob->pcLevels = reinterpret_cast<const qint8 *>(m_pJob->clShared.constData());
    }
    else
    {
      m_pJob->acLevels.assign(s.pcLevels, s.pcLevels + ulCount);
      m_pJob->pcLevels = m_pJob->acLevels.data();
    }
  }
  catch (const std::bad_alloc &)
  {
    m_pJob.reset();
    return false;
  }
  m_pJob->stGeometry = stGeometry;
  m_pJob->ulTraces = s.ulTraces;
  m_bStop = false;
  StructJob *pJob = m_pJob.get();
  m_pJob->clDone = std::async(std::launch::async,
                              [this, pJob]
                              {
                                const bool bOk = m_clCounter.Count(pJob->stGeometry, pJob->pcLevels,
                                                                   pJob->ulTraces, &m_bStop);
                                if (!m_bStop)
                                  emit CountReady();
                                return bOk;
                              });
  if (m_pJob->clDone.wait_for(std::chrono::milliseconds(kCountWait)) == std::future_status::ready)
    TakeJob();
  return true;
}

void CDrawDensityXy::TakeJob()
{
  const bool bOk = m_pJob->clDone.get();
  m_pJob.reset();
  if (bOk)
    BuildImage();
}

bool CDrawDensityXy::WaitCount(int iMs)
{
  if (!m_pJob)
    return true;
  if (m_pJob->clDone.wait_for(std::chrono::milliseconds(iMs)) != std::future_status::ready)
    return false;
  TakeJob();
  return true;
}

void CDrawDensityXy::StopJob()
{
  if (!m_pJob)
    return;
  m_bStop = true;
  m_pJob->clDone.wait();
  m_pJob.reset();
}

void CDrawDensityXy::DiscardCount()
{
  StopJob();
  m_clCounter.Clear();
}

bool CDrawDensityXy::BuildImage()
{
  const StructDensityGeometry &st = m_clCounter.Geometry();
  const int w = st.iWidth, h = st.iHeight;
  if (m_imgDensity.size() != QSize(w, h))
  {
    m_imgDensity = QImage(w, h, QImage::Format_Indexed8);
    if (m_imgDensity.isNull())
      return false;
    m_imgDensity.setColorTable(m_clColours);
  }
  // A pixel's colour by its hits (at most one per trace), worked out once per
  // hit count rather than once per pixel.
  const quint32 ulTraces = m_clCounter.Traces();
  const float fPerTrace = 98.0f / float(qMax<quint32>(1, ulTraces));
  try
  {
    m_aucIndexOfHits.resize(std::size_t(ulTraces) + 1);
  }
  catch (const std::bad_alloc &)
  {
    return false;
  }
  m_aucIndexOfHits[0] = 0;
  for (quint32 n = 1; n <= ulTraces; ++n)
    m_aucIndexOfHits[n] = uchar(qMin(99, 1 + int(std::lround(fPerTrace * float(n)))));
  const quint32 *pulHits = m_clCounter.Hits();
  for (int y = 0; y < h; ++y)
  {
    uchar *pucRow = m_imgDensity.scanLine(y);
    const quint32 *pulRow = pulHits + std::size_t(y) * std::size_t(w);
    for (int x = 0; x < w; ++x)
      pucRow[x] = m_aucIndexOfHits[qMin(pulRow[x], ulTraces)];
  }
  m_ulCountedPoints = st.ulPoints;
  m_ulCountedTraces = ulTraces;
  m_ucCountedPen = quint8(st.iPen);
  m_iCountedMin = st.stMapY.iMin;
  m_iCountedMax = st.stMapY.iMax;
  ++m_ullCountPasses;
  return true;
}
