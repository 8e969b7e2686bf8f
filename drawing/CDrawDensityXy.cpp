#include "CDrawDensityXy.h"

#include <algorithm>
#include <cmath>
#include <new>

CDrawDensityXy::CDrawDensityXy() : CDrawImageScales(DRAWDENSITY_PALETTE) {}

CDrawDensityXy::~CDrawDensityXy()
{
  if (m_pScratchPainter && m_pScratchPainter->isActive())
    m_pScratchPainter->end();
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
  const bool bUnchanged = (s.ulFlags & DRAWIMAGE_FLAG_UNCHANGED) && !m_imgDensity.isNull() && m_ulCountedTraces != 0;
  const bool bSameCount = m_ulCountedPoints == s.ulPoints && m_ulCountedTraces == s.ulTraces &&
                          m_ucCountedPen == s.ucPenWidth && m_iCountedMin == m_stAxisY.iMin &&
                          m_iCountedMax == m_stAxisY.iMax;
  // Unchanged data counted with the same pen and level range: the old image
  // as it is, stretched when the plot changed size.
  if (!(bUnchanged && bSameCount))
  {
    if (!Count(w, h))
      return false;
  }
  if (m_imgDensity.size() == m_rectPlot.size())
    m_pPainter->drawImage(m_rectPlot.topLeft(), m_imgDensity);
  else
    m_pPainter->drawImage(m_rectPlot,
                          m_imgDensity.scaled(m_rectPlot.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  return true;
}

bool CDrawDensityXy::Count(int w, int h)
{
  const StructDrawDensitySettings &s = *m_pSettings;
  if (m_clColours.isEmpty())
  {
    m_clColours.reserve(DRAWDENSITY_PALETTE);
    for (quint32 ulEntry : s.aulPalette)
      m_clColours.append(((255u - (ulEntry >> 24)) << 24) | (ulEntry & 0xFFFFFFu));
  }
  if (m_imgDensity.size() != QSize(w, h))
  {
    if (m_pScratchPainter && m_pScratchPainter->isActive())
      m_pScratchPainter->end();
    m_imgDensity = QImage(w, h, QImage::Format_Indexed8);
    m_imgScratch = QImage(w, h, QImage::Format_Mono);
    if (m_imgDensity.isNull() || m_imgScratch.isNull())
    {
      m_imgDensity = QImage();
      m_imgScratch = QImage();
      return false;
    }
    m_imgDensity.setColorTable(m_clColours);
    m_imgScratch.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    if (!m_pScratchPainter)
      m_pScratchPainter = std::make_unique<QPainter>();
    if (!m_pScratchPainter->begin(&m_imgScratch))
      return false;
    const std::size_t ulCells = std::size_t(w) * std::size_t(h);
    if (m_clHits.size() < ulCells)
    {
      try
      {
        m_clHits.resize(ulCells);
      }
      catch (const std::bad_alloc &)
      {
        m_imgDensity = QImage();
        return false;
      }
    }
  }

  // Image maps: X over the points, Y over the level axis, in image pixels.
  m_stImageMapX = StructDrawXyAxisMap();
  m_stImageMapX.iMin = 0;
  m_stImageMapX.iMax = qint32(qMin<quint32>(s.ulPoints, 0x7FFFFFFF));
  m_stImageMapX.iRange = m_stImageMapX.iMax;
  m_stImageMapX.dScale = double(w - 1) / double(qMax(1, m_stImageMapX.iRange));
  m_stImageMapX.iOrigin = 0;
  m_stImageMapY = StructDrawXyAxisMap();
  m_stImageMapY.iMin = m_stAxisY.iMin;
  m_stImageMapY.iMax = m_stAxisY.iMax;
  m_stImageMapY.iRange = qMax(0, m_stAxisY.iMax - m_stAxisY.iMin);
  m_stImageMapY.dScale = double(h - 1) / double(qMax(1, m_stImageMapY.iRange));
  m_stImageMapY.iOrigin = h - 1;
  m_stImageMapY.bReverse = true;

  std::fill(m_clHits.begin(), m_clHits.begin() + std::ptrdiff_t(w) * h, 0u);
  m_clLine.resize(int(s.ulPoints));
  // Index 1 of the scratch colour table.
  QPen clPen(QColor(Qt::white));
  clPen.setWidth(qMax(1, int(s.ucPenWidth)));
  clPen.setCapStyle(Qt::SquareCap);
  clPen.setJoinStyle(Qt::BevelJoin);
  m_pScratchPainter->setRenderHint(QPainter::Antialiasing, false);
  m_pScratchPainter->setPen(clPen);
  const int iBytes = (w + 7) / 8;
  for (quint32 k = 0; k < s.ulTraces; ++k)
  {
    m_imgScratch.fill(0);
    const qint8 *pcTrace = s.pcLevels + std::size_t(k) * s.ulPoints;
    // One polyline: the same pixels as its segments, drawn in one pass.
    for (quint32 i = 0; i < s.ulPoints; ++i)
      m_clLine[int(i)] = QPoint(ValueToPixel(qint32(i), m_stImageMapX), ValueToPixel(pcTrace[i], m_stImageMapY));
    if (s.ulPoints == 1)
      m_pScratchPainter->drawPoint(m_clLine[0]);
    else
      m_pScratchPainter->drawPolyline(m_clLine);
    for (int y = 0; y < h; ++y)
    {
      const uchar *pucRow = m_imgScratch.constScanLine(y);
      quint32 *pulHits = m_clHits.data() + std::size_t(y) * w;
      for (int b = 0; b < iBytes; ++b)
      {
        uchar ucBits = pucRow[b];
        if (ucBits == 0)
          continue;
        for (int j = 0; j < 8 && ucBits; ++j, ucBits = uchar(ucBits << 1))
          if (ucBits & 0x80)
          {
            const int x = b * 8 + j;
            if (x < w)
              ++pulHits[x];
          }
      }
    }
  }
  const float fPerTrace = 98.0f / float(s.ulTraces);
  for (int y = 0; y < h; ++y)
  {
    uchar *pucRow = m_imgDensity.scanLine(y);
    const quint32 *pulHits = m_clHits.data() + std::size_t(y) * w;
    for (int x = 0; x < w; ++x)
      pucRow[x] = pulHits[x] == 0 ? 0 : uchar(qMin(99, 1 + int(std::lround(fPerTrace * float(pulHits[x])))));
  }
  m_ulCountedPoints = s.ulPoints;
  m_ulCountedTraces = s.ulTraces;
  m_ucCountedPen = s.ucPenWidth;
  m_iCountedMin = m_stAxisY.iMin;
  m_iCountedMax = m_stAxisY.iMax;
  ++m_ullCountPasses;
  return true;
}
