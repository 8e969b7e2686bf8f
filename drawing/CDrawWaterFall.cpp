#include "CDrawWaterFall.h"

#include "DrawImageColumns.h"

#include <QPainter>
#include <cmath>
#include <cstdlib>

CDrawWaterFall::CDrawWaterFall() : CDrawImageScales(DRAWWATERFALL_PALETTE) {}

bool CDrawWaterFall::Draw(QPainter *pPainter, const StructDrawWaterFallSettings *pSettings,
                          StructDrawImageLayout *pLayout)
{
  if (!pSettings)
    return false;
  m_pSettings = pSettings;
  const QString aclstrBar[3] = {DrawXy_Text(pSettings->wszBarLow), DrawXy_Text(pSettings->wszBarHigh),
                                DrawXy_Text(pSettings->wszBarTime)};
  if (!Begin(pPainter, pSettings, pLayout, aclstrBar))
    return false;
  m_iCropRows = 0;
  m_iRemainder = 0;
  m_iUnits = 0;
  if (!RunLayout() || !FitRows() || !ComputeMaps(false) || !DrawBackground())
    return false;
  DrawBar(pSettings->aulPalette);
  if (!DrawXLabels() || !DrawYLabels(true))
    return false;
  DrawImage();
  RemapRemainder();
  return DrawMarkers();
}

// The time axis counts image rows: one row is one pixel. A plot taller than
// the image shrinks to it; a lower one keeps whole units on the scale and
// shows the rows that fit unscaled.
bool CDrawWaterFall::FitRows()
{
  if (!(m_pSettings->ulFlags & DRAWIMAGE_FLAG_SCALE_Y) || m_stAxisY.iType != 1)
    return true;
  const int iRows = m_stAxisY.iRows;
  const int iHeight = m_rectPlot.height();
  if (iRows > 0 && iHeight > iRows)
  {
    m_rectInner.setBottom(m_rectInner.bottom() - (iHeight - iRows));
    return RunLayout();
  }
  if (iHeight < iRows && m_stAxisY.ucFitRows == 1)
  {
    const int iPerUnit = m_stAxisY.iRowsPerUnit;
    if (iPerUnit <= 0)
      return false;
    const int q = iHeight / iPerUnit;
    if (q == 0)
      return false;
    m_iUnits = q;
    m_iRemainder = iHeight % iPerUnit;
    m_stAxisY.iMin = qint32(qint64(m_stAxisY.iMax) - qint64(q) * m_stAxisY.iUnitValue);
    m_iCropRows = iHeight;
    m_rectPlotWork = m_rectPlot;
    m_rectPlotWork.setHeight(q * iPerUnit);
  }
  return true;
}

void CDrawWaterFall::DrawImage()
{
  const QImage *pImage = m_pSettings->pImage;
  if (!pImage || pImage->isNull() || m_rectPlot.isEmpty())
    return;
  const QImage *pShown = pImage;
  if (m_iCropRows > 0 && m_iCropRows < pImage->height())
  {
    // Shares the pixels of the original: no copy of the rows.
    m_imgCrop = QImage(pImage->constBits(), pImage->width(), m_iCropRows, pImage->bytesPerLine(), pImage->format());
    if (pImage->format() == QImage::Format_Indexed8)
      m_imgCrop.setColorTable(pImage->colorTable());
    pShown = &m_imgCrop;
  }
  const QSize sizePlot = m_rectPlot.size();
  // More bins than pixel columns: each column shows the strongest of its
  // bins, so a narrow carrier is never dropped.
  QImage imgReduced;
  if (pShown->width() > sizePlot.width())
  {
    imgReduced = DrawImage_ReduceColumns(*pShown, sizePlot.width(), m_pSettings->aulPalette, DRAWWATERFALL_PALETTE);
    pShown = &imgReduced;
  }
  if (pShown->size() == sizePlot)
    m_pPainter->drawImage(m_rectPlot.topLeft(), *pShown);
  else if (pShown->height() == sizePlot.height())
    m_pPainter->drawImage(m_rectPlot.topLeft(),
                          pShown->scaled(sizePlot.width(), sizePlot.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
  else
    m_pPainter->drawImage(m_rectPlot, pShown->scaled(sizePlot, Qt::KeepAspectRatio, Qt::FastTransformation));
  m_imgCrop = QImage();
}

// The rows below the last whole unit still map to times, so the mouse and
// the overlay cover the whole plot.
void CDrawWaterFall::RemapRemainder()
{
  if (m_iRemainder <= 0 || m_stAxisY.iRowsPerUnit <= 0)
    return;
  const double dRest = double(m_stAxisY.iUnitValue) / double(m_stAxisY.iRowsPerUnit) * double(m_iRemainder);
  const qint64 llMin = qint64(m_stAxisY.iMax) - qint64(m_iUnits) * m_stAxisY.iUnitValue - std::llround(dRest);
  m_stMapY.iMin = qint32(llMin);
  m_stMapY.iRange = qint32(std::llabs(qint64(m_stMapY.iMax) - llMin));
  m_stMapY.dScale = double(m_rectPlot.height()) / double(qMax(1, m_stMapY.iRange));
  m_stMapY.iOrigin = (m_stAxisY.ulPlacement & DRAWXY_PLACE_MASK) == 1 ? m_rectPlot.top() : m_rectPlot.bottom();
  m_pLayout->stMapY = m_stMapY;
}
