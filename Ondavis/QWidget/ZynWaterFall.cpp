/*
 * Turns frequencies into two-line scale labels and paints the waterfall's axis texts, cross-hair
 * and information box. The label overrides leave their text in m_clstrLabel and its look in the
 * style members, where the base class picks them up. DrawMarkers works from the public cross-hair
 * fields and the layout in m_pLayout, so both must be set before painting, and it records the
 * painted box for InfoBox.
 */
#include "ZynWaterFall.h"

#include "CDrawSpectrumXy.h"
#include "ShownNumbers.h"

#include <QPainter>
#include <cstdlib>

QString FormatFrequencyLabel(qint64 llHz)
{
  // The magnitude is formed in unsigned arithmetic because negating the lowest qint64 would
  // overflow. The digits after the point come from it, the sign from the signed quotients.
  const quint64 m = llHz < 0 ? quint64(0) - quint64(llHz) : quint64(llHz);
  const QString clstrPoint = Shown_DecimalPoint();
  QString clstrText;
  const qint64 G = llHz / 1000000000;
  if (G != 0)
  {
    // Trailing zeros left out, as the spectrum's labels do: a label shows no
    // digit its rounding did not keep.
    clstrText = QString::number(G);
    // Nine padded digits: 2400500000 Hz gives "400" and "500000", and after the zeros are cut the
    // label reads 2.4005 GHz.
    QString clstrFraction = QStringLiteral("%1%2")
                                .arg((m / 1000000) % 1000, 3, 10, QLatin1Char('0'))
                                .arg(m % 1000000, 6, 10, QLatin1Char('0'));
    while (clstrFraction.endsWith(QLatin1Char('0')))
      clstrFraction.chop(1);
    if (!clstrFraction.isEmpty())
      clstrText += clstrPoint + clstrFraction;
    clstrText += QStringLiteral("\nGHz");
  }
  else if (const qint64 M = (llHz / 1000000) % 1000; M != 0)
  {
    clstrText = QString::number(M);
    const quint64 r = m % 1000000;
    if (r != 0)
    {
      // The largest divisor without a remainder gives the shortest exact fraction. For 145062500
      // Hz, r is 62500, 100 is the first to divide it, and 625 padded to four digits gives
      // 145.0625.
      static const struct
      {
        quint64 ullDivisor;
        int iDigits;
      } astFraction[] = {{100000, 1}, {10000, 2}, {1000, 3}, {100, 4}, {10, 5}, {1, 6}};
      for (const auto &stFraction : astFraction)
        if (r % stFraction.ullDivisor == 0)
        {
          clstrText += clstrPoint +
                       QStringLiteral("%1").arg(r / stFraction.ullDivisor, stFraction.iDigits, 10, QLatin1Char('0'));
          break;
        }
    }
    clstrText += QStringLiteral("\nMHz");
  }
  else
  {
    const qint64 k = llHz / 1000;
    clstrText = (k >= 0 ? QStringLiteral("+") : QString()) + QString::number(k);
    const quint64 r = m % 1000;
    if (r != 0)
    {
      // The same shortening for three digits: 7050 Hz has r = 50, which becomes "05" and the label
      // +7.05 kHz.
      if (r % 100 == 0)
        clstrText += clstrPoint + QStringLiteral("%1").arg(r / 100);
      else if (r % 10 == 0)
        clstrText += clstrPoint + QStringLiteral("%1").arg(r / 10, 2, 10, QLatin1Char('0'));
      else
        clstrText += clstrPoint + QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0'));
    }
    clstrText += QStringLiteral("\nkHz");
  }
  // The label buffer holds 31 units.
  return clstrText.left(31);
}

CZynWaterFall::CZynWaterFall()
{
  fInfo.setPointSize(9);
}

bool CZynWaterFall::FormatXTickLabel(qint32 v, const StructDrawImageAxis *pAxis, const StructDrawXyAxisMap *pMap)
{
  bool bEnd = false;
  const int iStart = FrequencyTickStart(v, pAxis, pMap, bEnd);
  // Zero ends the call as a success with no label formatted here, a negative start as a failure.
  if (iStart <= 0)
    return iStart == 0;
  // The spectrum's rule: each label names its tick, one tick the centre.
  const CDrawSpectrumXy::StructTickLabel stTick = CDrawSpectrumXy::TickLabel(
      quint64(qMax<qint64>(0, llStartHz)), quint64(qMax<qint64>(0, llStopHz)), v, pAxis->iMin, pAxis->iMax,
      pMap && pMap->iStep > 0 ? pMap->iStep : 0, pMap == nullptr && v == pAxis->iMax);
  m_clstrLabel = FormatFrequencyLabel(qint64(stTick.ullFrequency)).left(127);
  SetLabelStyle(*pAxis, bEnd || stTick.bCentre);
  m_bDoubleBox = stTick.bRounded;
  return true;
}

bool CZynWaterFall::FormatYTickLabel(qint32 iValue, const StructDrawImageAxis *pAxis, const StructDrawXyAxisMap *pMap)
{
  if (!CDrawWaterFall::FormatYTickLabel(iValue, pAxis, pMap))
    return false;
  // An empty label from the base class stays empty; others become whole seconds, cut and not
  // rounded, so 12500 ms reads 12.
  if (!m_clstrLabel.isEmpty())
    m_clstrLabel = QString::number(iValue / 1000);
  return true;
}

bool CZynWaterFall::DrawMarkers()
{
  // Cleared before the early return, so InfoBox does not report the box of an earlier paint.
  m_rectInfo = QRect();
  if (iCrossX == DRAWXY_NONE && iCrossY == DRAWXY_NONE)
    return true;
  const QRect &rectPlot = m_pLayout->rectPlot;
  m_pPainter->save();
  m_pPainter->setClipRect(rectPlot);
  const StructDrawXyAxisMap &stMapX = m_pLayout->stMapX;
  const StructDrawXyAxisMap &stMapY = m_pLayout->stMapY;
  // A coordinate that is missing falls back to the axis origin, so one known coordinate is enough
  // to draw.
  const int x = iCrossX == DRAWXY_NONE ? stMapX.iOrigin : ValueToPixel(iCrossX, stMapX);
  const int y = iCrossY == DRAWXY_NONE ? stMapY.iOrigin : ValueToPixel(iCrossY, stMapY);
  const int d = qMax(1, iCrossWidth);
  const int iColumn = x - d / 2;
  const int iRow = y - d / 2;
  // The four strokes leave the crossing open. With d = 2 and y = 100 the upper one ends at 96 and
  // the lower one starts at 104.
  m_pPainter->fillRect(QRect(QPoint(iColumn, rectPlot.top()), QPoint(iColumn + d - 1, y - 2 * d)), clCross);
  m_pPainter->fillRect(QRect(QPoint(iColumn, y + 2 * d), QPoint(iColumn + d - 1, rectPlot.bottom())), clCross);
  m_pPainter->fillRect(QRect(QPoint(rectPlot.left(), iRow), QPoint(x - 2 * d, iRow + d - 1)), clCross);
  m_pPainter->fillRect(QRect(QPoint(x + 2 * d, iRow), QPoint(rectPlot.right(), iRow + d - 1)), clCross);

  if (!strInfo.isEmpty())
  {
    const QSize sizeText = TextSize(strInfo, &fInfo);
    // Measured from the cross, so w and h include the distance of 4 * d that the box keeps from
    // it; 20 pixels remain as side margin.
    const int w = sizeText.width() + 4 * d + 20;
    const int h = sizeText.height() + 4 * d;
    const int iLeft = x - rectPlot.left();
    const int iRight = rectPlot.right() - x;
    const int iTop = y - rectPlot.top();
    const int iBottom = rectPlot.bottom() - y;
    QRect rectBox;
    // The first corner with room wins: upper left, upper right, lower right, lower left. If none
    // has room, rectBox stays null and no box is drawn.
    if (iLeft >= w && iTop >= h)
      rectBox = QRect(QPoint(x - w, y - h), QPoint(x - 4 * d, y - 4 * d));
    else if (iRight >= w && iTop >= h)
      rectBox = QRect(QPoint(x + 4 * d, y - h), QPoint(x + w, y - 4 * d));
    else if (iRight >= w && iBottom >= h)
      rectBox = QRect(QPoint(x + 4 * d, y + 4 * d), QPoint(x + w, y + h));
    else if (iLeft >= w && iBottom >= h)
      rectBox = QRect(QPoint(x - w, y + 4 * d), QPoint(x - 4 * d, y + h));
    if (!rectBox.isNull())
    {
      m_pPainter->fillRect(rectBox, clInfoBox);
      m_pPainter->setPen(clInfoText);
      m_pPainter->setFont(fInfo);
      m_pPainter->drawText(rectBox, Qt::AlignCenter | Qt::TextShowMnemonic, strInfo);
      m_rectInfo = rectBox;
    }
  }
  m_pPainter->restore();
  return true;
}
