// The fills of the X/Y painter: frame and backgrounds, bars, legend, curves,
// filled areas and bands, point markers and the button column.
#include "CDrawXyAxsis.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRegion>

// A null pclBottom gives a solid fill of clTop. Otherwise the colours run vertically over
// rectGradient, not over rect, so pieces filled with the same rectGradient join without a visible
// step.
void CDrawXyAxsis::FillWith(const QRect &rect, const QColor &clTop, const QColor *pclBottom, const QRect &rectGradient)
{
  if (pclBottom == nullptr)
  {
    m_pPainter->fillRect(rect, clTop);
    return;
  }
  QLinearGradient clGradient(rectGradient.topLeft(), rectGradient.bottomLeft());
  clGradient.setColorAt(0.0, clTop);
  clGradient.setColorAt(1.0, *pclBottom);
  m_pPainter->fillRect(rect, QBrush(clGradient));
}

// Without the framed flag nothing is painted here, not even the plot background. With it the order
// is background, frame ring, plot background, the later ones covering the earlier where they
// overlap. A background mode outside 0 to 2 fails before anything is drawn.
bool CDrawXyAxsis::DrawFrame()
{
  const StructDrawXySettings &stSet = *m_pSettings;
  if (!(stSet.ulFlags & DRAWXY_FLAG_FRAMED))
    return true;
  if (stSet.iBackgroundMode < 0 || stSet.iBackgroundMode > 2)
    return false;
  const QRect &rectOuter = stSet.rectOuter;
  if (stSet.iBackgroundMode != 0)
  {
    // Mode 2 cuts the plot out of the fill, so what the device already shows there stays unless
    // the plot background below covers it. Mode 1 fills the whole outer rectangle.
    if (stSet.iBackgroundMode == 2)
      m_pPainter->setClipRegion(QRegion(rectOuter).subtracted(QRegion(m_rectPlot)));
    FillWith(rectOuter, stSet.pclBackground ? *stSet.pclBackground : QColor(), stSet.pclBackground2, rectOuter);
  }
  const int iFrame = stSet.iFrameWidth;
  if (iFrame > 0 && stSet.pclFrame)
  {
    // This clip replaces the one of mode 2 and leaves only the ring: an outer rectangle of 100 x
    // 80 with a frame of 3 keeps a hole of 94 x 74. A frame so wide that no hole remains paints
    // the whole rectangle.
    m_pPainter->setClipRegion(
        QRegion(rectOuter).subtracted(QRegion(rectOuter.adjusted(iFrame, iFrame, -iFrame, -iFrame))));
    FillWith(rectOuter, *stSet.pclFrame, stSet.pclFrame2, rectOuter);
  }
  // Must come before the plot background: under mode 2 without a frame the clip still excludes the
  // plot, and the fill below would paint nothing.
  m_pPainter->setClipping(false);
  if (stSet.iPlotBackground != 0)
    FillWith(m_rectPlot, stSet.pclPlotBackground ? *stSet.pclPlotBackground : QColor(), stSet.pclPlotBackground2,
             m_rectPlot);
  return true;
}

// One call paints one kind of bar: bPass false takes the traces with ucAlpha 0 (opaque), true
// those with any other ucAlpha (translucent). A full picture needs both calls, the opaque one
// first if its bars are to show through the translucent ones.
bool CDrawXyAxsis::DrawBackground(bool bPass)
{
  const StructDrawXySettings &stSet = *m_pSettings;
  if (!(stSet.ulFlags & DRAWXY_FLAG_BARS))
    return true;
  if (stSet.iBarKind != 0)
    return false;
  if (stSet.pBars == nullptr)
    return true;
  const StructDrawXyAxis &stX = stSet.stAxisX;
  const StructDrawXyAxis &stY = stSet.stAxisY;
  // DRAWXY_NONE marks an open bar end and becomes the given axis limit; other values are clamped
  // to the axis. On an axis from 0 to 100, an iX1 of DRAWXY_NONE or 130 gives 100, and -5 gives 0.
  const auto Limit = [](qint32 iValue, qint32 iLimit, const StructDrawXyAxis &stAxis)
  {
    if (iValue == DRAWXY_NONE)
      iValue = iLimit;
    return qMax(stAxis.iMin, qMin(iValue, stAxis.iMax));
  };
  const int iTraces = qMin<int>(stSet.ucTraceCount, DRAWXY_TRACE_CAPACITY);
  // The bars of one axis limit reach a tick width past it; the plot keeps them.
  m_pPainter->setClipRect(m_rectPlot);
  for (quint32 i = 0; i < stSet.ulBarCount; ++i)
  {
    const StructDrawXyBar &stBar = stSet.pBars[i];
    // A trace number past the traces in use ends the loop instead of skipping one bar, so the bars
    // after it are not painted either. The test also keeps the index into stTrace in range.
    if (stBar.ucTrace >= iTraces)
      break;
    const StructDrawXyTrace &stTrace = stSet.stTrace[stBar.ucTrace];
    const bool bTranslucent = stTrace.ucAlpha != 0;
    if (bTranslucent != bPass || stTrace.pclBar == nullptr)
      continue;
    const int iLeft = XToPixel(Limit(stBar.iX0, stX.iMin, stX));
    const int iRight = XToPixel(Limit(stBar.iX1, stX.iMax, stX)) + stX.iMajorTickWidth;
    const int iBottom = YToPixel(Limit(stBar.iY0, stY.iMin, stY));
    const int iTop = YToPixel(Limit(stBar.iY1, stY.iMax, stY));
    // When an axis runs the other way the corners arrive swapped. normalized() puts them in order,
    // which the width test and the widening from the left edge rely on.
    QRect rectBar = QRect(QPoint(iLeft, iTop), QPoint(iRight, iBottom)).normalized();
    if (rectBar.width() < stTrace.iMinBarWidth)
      rectBar.setRight(rectBar.left() + stTrace.iMinBarWidth);
    QColor clTop = *stTrace.pclBar;
    QColor clBottom = stTrace.pclBar2 ? *stTrace.pclBar2 : clTop;
    if (bTranslucent)
    {
      clTop.setAlpha(PercentAlpha(stTrace.ucAlpha));
      clBottom.setAlpha(PercentAlpha(stTrace.ucAlpha));
    }
    // The gradient spans each bar's own rectangle, so a short bar shows the same two end colours
    // as a tall one.
    FillWith(rectBar, clTop, stTrace.pclBar2 ? &clBottom : nullptr, rectBar);
  }
  m_pPainter->setClipping(false);
  return true;
}

// Paints the legend: coloured boxes with names, stacked in a column at the left or right and set
// in a row otherwise, then the title next to the first box. An empty legend rectangle means there
// is no legend and counts as success.
bool CDrawXyAxsis::DrawAreas()
{
  if (m_rectLegend.isEmpty())
    return true;
  const StructDrawXySettings &stSet = *m_pSettings;
  const quint32 ulPosition = stSet.ulFlags & DRAWXY_LEGEND_MASK;
  const bool bColumn = ulPosition == DRAWXY_LEGEND_LEFT || ulPosition == DRAWXY_LEGEND_RIGHT;
  const QSize &sizeContent = m_sizeLegendContent;
  const QSize &sizeEntry = m_sizeLegendEntry;
  m_pPainter->setClipRect(m_rectLegend);

  QRect rectBox;
  if (bColumn)
  {
    // The entries are centred on the Y strip while they fit its height, otherwise on the whole
    // legend. With the centre at row 100 and contents 60 high, the first box starts at row 70.
    const QRect &rectRef = sizeContent.height() <= m_rectStripY.height() ? m_rectStripY : m_rectLegend;
    rectBox = QRect(m_rectLegend.left() + 3, rectRef.center().y() - sizeContent.height() / 2, m_rectLegend.width() - 6,
                    sizeEntry.height());
  }
  else
  {
    int iLeft;
    if (ulPosition == DRAWXY_LEGEND_BOTTOM_RIGHT)
      iLeft = sizeContent.width() <= m_rectStripX.width() ? m_rectStripX.right() - sizeContent.width()
                                                          : m_rectLegend.center().x() - sizeContent.width() / 2;
    else
    {
      const QRect &rectRef = sizeContent.width() <= m_rectStripX.width() ? m_rectStripX : m_rectLegend;
      iLeft = rectRef.center().x() - sizeContent.width() / 2;
    }
    rectBox = QRect(iLeft, m_rectLegend.top() + 3, sizeEntry.width(), m_rectLegend.height() - 6);
  }
  // DrawEntry moves rectBox on by one box and a gap of 5 after each entry, so the first position
  // is kept for placing the title afterwards.
  const QRect rectFirst = rectBox;

  const auto DrawEntry = [&](const QColor *pclFill, const QColor *pclFrame, const QFont *pfName, const QColor *pclName,
                             const QString &clstrName)
  {
    if (pclFill)
      m_pPainter->fillRect(rectBox, *pclFill);
    if (pclFrame)
    {
      m_pPainter->setBrush(Qt::NoBrush);
      m_pPainter->setPen(QPen(*pclFrame, 1));
      // With a one-pixel pen drawRect covers one column and one row more than the rectangle's
      // size; the shrink keeps the frame inside the box.
      m_pPainter->drawRect(rectBox.adjusted(0, 0, -1, -1));
    }
    if (pclName && !clstrName.isEmpty())
    {
      m_pPainter->setBrush(Qt::NoBrush);
      m_pPainter->setFont(pfName ? *pfName : m_fOwn);
      m_pPainter->setPen(*pclName);
      m_pPainter->drawText(rectBox.translated(1, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, clstrName);
    }
    if (bColumn)
      rectBox.translate(0, rectBox.height() + 5);
    else
      rectBox.translate(rectBox.width() + 5, 0);
  };

  const int iAreas = qMin<int>(stSet.ucAreaCount, DRAWXY_AREA_CAPACITY);
  for (int i = 0; i < iAreas; ++i)
  {
    const StructDrawXyArea &stArea = stSet.stArea[i];
    // An area without a name still gets its box, in the line colour if it has no fill. The traces
    // below differ: one without a name gets no box at all.
    if (InLegend(stArea))
      DrawEntry(stArea.pclFill ? stArea.pclFill : stArea.pclLine, stArea.pclLine, stArea.pfName, stArea.pclName,
                DrawXy_Text(stArea.wszName));
  }
  if (stSet.ulFlags & DRAWXY_FLAG_BARS)
  {
    const int iTraces = qMin<int>(stSet.ucTraceCount, DRAWXY_TRACE_CAPACITY);
    for (int i = 0; i < iTraces; ++i)
    {
      const StructDrawXyTrace &stTrace = stSet.stTrace[i];
      const QString clstrName = DrawXy_Text(stTrace.wszName);
      if (!clstrName.isEmpty())
        DrawEntry(stTrace.pclBar ? stTrace.pclBar : stTrace.pclBar2, stTrace.pclBar, stTrace.pfName, stTrace.pclName,
                  clstrName);
    }
  }

  if (!m_sizeLegendTitle.isNull())
  {
    QRect rectTitle;
    int iAlign;
    if (bColumn)
    {
      rectTitle = QRect(rectFirst.left(), rectFirst.top() - m_sizeLegendTitle.height() - 3, rectFirst.width(),
                        m_sizeLegendTitle.height());
      iAlign = Qt::AlignTop | Qt::AlignHCenter;
    }
    else
    {
      // The title ends 3 pixels before the first box: 40 wide with the box at 200, it covers
      // columns 154 to 196. If the X strip starts further left, only the left edge moves, and the
      // left-aligned text begins there.
      rectTitle = QRect(rectFirst.left() - m_sizeLegendTitle.width() - 6, rectFirst.top(),
                        m_sizeLegendTitle.width() + 3, rectFirst.height());
      if (m_rectStripX.left() < rectTitle.left())
        rectTitle.setLeft(m_rectStripX.left());
      iAlign = Qt::AlignLeft | Qt::AlignVCenter;
    }
    const QFont *pfTitle = stSet.pfLegendTitle ? stSet.pfLegendTitle : stSet.stAxisX.pfLabel;
    const QColor *pclTitle = stSet.pclLegendTitle ? stSet.pclLegendTitle : stSet.stAxisX.pclStrip;
    m_pPainter->setBrush(Qt::NoBrush);
    m_pPainter->setFont(pfTitle ? *pfTitle : m_fOwn);
    m_pPainter->setPen(pclTitle ? *pclTitle : m_clOwn);
    m_pPainter->drawText(rectTitle, iAlign | Qt::TextShowMnemonic, DrawXy_Text(stSet.wszLegendTitle));
  }
  m_pPainter->setClipping(false);
  return true;
}

bool CDrawXyAxsis::DrawMarkers()
{
  return true;
}

// Returns the index where drawing starts, or -1 when no point reaches the axis start. It relies on
// points in ascending iX and does not test pPoints, so callers check for null first. With iMin
// 100, points at 80, 95 and 110 give index 1, the point at 95; points at 80 and 100 give 1 as
// well, the point on the limit itself.
int CDrawXyAxsis::FirstVisiblePoint(const StructDrawXyArea &stArea) const
{
  const qint32 iMin = m_pSettings->stAxisX.iMin;
  for (quint32 i = 0; i < stArea.ulCount; ++i)
  {
    const qint32 iX = stArea.pPoints[i].iX;
    if (iX < iMin)
      continue;
    // The line enters from the point before the axis start.
    return (i > 0 && iX != iMin) ? int(i - 1) : int(i);
  }
  return -1;
}

bool CDrawXyAxsis::InLegend(const StructDrawXyArea &stArea) const
{
  if (!(stArea.ulFlags & DRAWXY_AREA_LEGEND) || stArea.pPoints == nullptr)
    return false;
  const int iFirst = FirstVisiblePoint(stArea);
  if (iFirst < 0)
    return false;
  // Without the break flag DrawPolyline keeps points below the axis in its line, so one point
  // found above is enough for an entry.
  if (!(stArea.ulFlags & DRAWXY_AREA_BREAK_BELOW))
    return true;
  // As DrawPolyline breaks the line: a point below the axis draws nothing.
  const qint32 iYMin = m_pSettings->stAxisY.iMin;
  for (quint32 i = quint32(iFirst); i < stArea.ulCount; ++i)
    if (stArea.pPoints[i].iY >= iYMin)
      return true;
  return false;
}

// The row that DrawFilled fills to, one pixel off the axis origin: for an origin at 300 it is 299,
// or 301 on a reversed scale.
int CDrawXyAxsis::BaseLine() const
{
  return m_stScaleY.bReverse ? m_stScaleY.iOrigin + 1 : m_stScaleY.iOrigin - 1;
}

bool CDrawXyAxsis::DrawPolyline(int iIndex, const StructDrawXyArea &stArea)
{
  if (stArea.pPoints == nullptr || stArea.ulCount == 0)
    return true;
  const int iFirst = FirstVisiblePoint(stArea);
  if (iFirst < 0 || stArea.pclLine == nullptr)
    return true;
  m_pPainter->setClipRect(m_rectPlot);
  m_pPainter->setPen(QPen(*stArea.pclLine, qMax(stArea.iPenWidth, 0)));
  m_pPainter->setBrush(Qt::NoBrush);
  // Stacked curves are shifted by whole pen widths so that equal levels do not hide each other:
  // index 2 with a pen of 3 moves by 6 pixels, or by -6 on a reversed scale.
  int iOffset = (stArea.ulFlags & DRAWXY_AREA_STACK) ? iIndex * stArea.iPenWidth : 0;
  if (m_stScaleY.bReverse)
    iOffset = -iOffset;

  const int iCount = int(stArea.ulCount);
  m_clPolygon.resize(0);
  // A curve of more points than half the plot's columns: as column spans of
  // whole pixels. An antialiased stroke of thousands of zigzag segments costs
  // Qt's raster engine hundreds of milliseconds and shows nothing more.
  if (!(stArea.ulFlags & DRAWXY_AREA_BREAK_BELOW) && iOffset == 0 && 2 * (iCount - iFirst) > m_rectPlot.width())
  {
    ReduceCurve(stArea.pPoints, iFirst, iCount - 1, m_clCurve);
    m_clStroke.SetStroke(m_clCurve, stArea.iPenWidth);
    m_clStroke.Clip(m_rectPlot);
    m_clStroke.Fill(m_pPainter, QBrush(*stArea.pclLine));
  }
  else if (!(stArea.ulFlags & DRAWXY_AREA_BREAK_BELOW))
  {
    for (int i = iFirst; i < iCount; ++i)
      m_clPolygon.append(QPoint(XToPixel(stArea.pPoints[i].iX), YToPixel(stArea.pPoints[i].iY) + iOffset));
    m_pPainter->drawPolyline(m_clPolygon);
  }
  else
  {
    const qint32 iYMin = m_pSettings->stAxisY.iMin;
    // Ends the current run of points. A single point has no segment to draw, so it becomes a
    // vertical line to the axis minimum. With iYMin 0 and levels 5, -1, 7, 8, the 5 gives such a
    // line, and 7 and 8 a polyline.
    const auto Flush = [&]()
    {
      if (m_clPolygon.size() == 1)
        m_pPainter->drawLine(m_clPolygon.first(), QPoint(m_clPolygon.first().x(), YToPixel(iYMin)));
      else if (m_clPolygon.size() > 1)
        m_pPainter->drawPolyline(m_clPolygon);
      m_clPolygon.resize(0);
    };
    for (int i = 0; i < iCount; ++i)
    {
      if (stArea.pPoints[i].iY < iYMin)
      {
        Flush();
        continue;
      }
      m_clPolygon.append(QPoint(XToPixel(stArea.pPoints[i].iX), YToPixel(stArea.pPoints[i].iY) + iOffset));
    }
    Flush();
  }
  DrawPointMarkers(stArea, iFirst, iOffset + (m_stScaleY.bReverse ? -1 : 1));
  return true;
}

// Maps the points iFirst to iLast, both included, to pixels and reduces them to one span set over
// the plot's columns. m_clPixels is only scratch and is overwritten by the next call.
void CDrawXyAxsis::ReduceCurve(const StructDrawXyPoint *pPoints, int iFirst, int iLast, CDrawXyColumns &clColumns)
{
  m_clPixels.resize(0);
  m_clPixels.reserve(iLast - iFirst + 1);
  for (int i = iFirst; i <= iLast; ++i)
    m_clPixels.append(QPoint(XToPixel(pPoints[i].iX), YToPixel(pPoints[i].iY)));
  clColumns.Reset(m_rectPlot.left(), m_rectPlot.right());
  clColumns.AddPolyline(m_clPixels.constData(), int(m_clPixels.size()));
}

// Fill, grid and outline as column spans of whole pixels: thousands of points
// on a few hundred columns cost a few hundred rectangles, not a path.
bool CDrawXyAxsis::DrawFilled(const StructDrawXyArea &stArea, bool bBand)
{
  // The lower curve is read with the same indices as the upper one, so pPointsLow must hold
  // ulCount points too. A band without it draws nothing and still succeeds.
  if (stArea.pPoints == nullptr || stArea.ulCount == 0 || (bBand && stArea.pPointsLow == nullptr))
    return true;
  const int iFirst = FirstVisiblePoint(stArea);
  if (iFirst < 0)
    return true;
  const int iLast = int(stArea.ulCount) - 1;

  ReduceCurve(stArea.pPoints, iFirst, iLast, m_clCurve);
  if (bBand)
  {
    // Only the space between the upper and the lower curve.
    ReduceCurve(stArea.pPointsLow, iFirst, iLast, m_clCurveLow);
    m_clFill.SetBand(m_clCurve, m_clCurveLow);
  }
  else
    m_clFill.SetFillTo(m_clCurve, BaseLine());
  // The spans are cut to the plot here because the painter's own clipping is switched off below.
  m_clFill.Clip(m_rectPlot);

  // Antialiasing would soften the edges of the whole-pixel spans. The caller's setting is restored
  // before the point markers, which are drawn with it again.
  const bool bAntialiased = m_pPainter->testRenderHint(QPainter::Antialiasing);
  m_pPainter->setRenderHint(QPainter::Antialiasing, false);
  m_pPainter->setClipping(false);
  if (stArea.pclFill)
  {
    const quint32 ulKind = stArea.ulFlags & DRAWXY_AREA_KIND_MASK;
    const QColor clBottom = stArea.pclFill2 ? *stArea.pclFill2 : *stArea.pclFill;
    if (ulKind == DRAWXY_AREA_FILL)
      m_clFill.Fill(m_pPainter, QBrush(*stArea.pclFill));
    else
    {
      int iTop = m_rectPlot.top();
      if (ulKind == DRAWXY_AREA_GRADIENT_TOP)
      {
        // The point at iFirst can lie before the axis start, so it is left out of the search for
        // the gradient's start row unless it is the only one.
        const int iFrom = iFirst < iLast ? iFirst + 1 : iFirst;
        iTop = YToPixel(stArea.pPoints[iFrom].iY);
        for (int i = iFrom; i <= iLast; ++i)
        {
          const int iY = YToPixel(stArea.pPoints[i].iY);
          iTop = m_stScaleY.bReverse ? qMin(iTop, iY) : qMax(iTop, iY);
        }
      }
      // The gradient always ends at the plot's bottom row. Above its start row Qt continues with
      // the first colour.
      QLinearGradient clGradient(QPointF(m_rectPlot.left(), iTop), QPointF(m_rectPlot.bottomLeft()));
      clGradient.setColorAt(0.0, *stArea.pclFill);
      clGradient.setColorAt(1.0, clBottom);
      m_clFill.Fill(m_pPainter, QBrush(clGradient));
    }
  }
  // The fill has just covered the grid, so its lines are drawn again at half opacity within the
  // filled spans, before the outline goes on top.
  if (stArea.ulFlags & DRAWXY_AREA_GRID_OVER)
  {
    m_pPainter->setOpacity(0.5);
    for (const StructGridLine &stLine : m_clGridLines)
      m_clFill.FillWithin(m_pPainter, stLine.rect, stLine.clColour);
    m_pPainter->setOpacity(1.0);
  }
  if (stArea.pclLine)
  {
    // For a band too, only the upper curve is outlined.
    m_clStroke.SetStroke(m_clCurve, stArea.iPenWidth);
    m_clStroke.Clip(m_rectPlot);
    m_clStroke.Fill(m_pPainter, QBrush(*stArea.pclLine));
  }
  m_pPainter->setRenderHint(QPainter::Antialiasing, bAntialiased);
  DrawPointMarkers(stArea, iFirst, 0);
  return true;
}

// Marks each point from iFirst on with a circle or a square. Neither flag, or both together, draws
// no marks. Clipping is off, so a mark at the plot's edge is shown whole.
void CDrawXyAxsis::DrawPointMarkers(const StructDrawXyArea &stArea, int iFirst, int iYOffset)
{
  const bool bCircles = (stArea.ulFlags & DRAWXY_AREA_CIRCLES) != 0;
  const bool bSquares = (stArea.ulFlags & DRAWXY_AREA_SQUARES) != 0;
  if (bCircles == bSquares || stArea.pclLine == nullptr)
    return;
  m_pPainter->setClipping(false);
  m_pPainter->setPen(QPen(*stArea.pclLine, qMax(stArea.iPenWidth, 0)));
  m_pPainter->setBrush(Qt::NoBrush);
  // The mark grows with the pen: a pen of 1 gives a side of 4, so a mark at (50, 80) starts at
  // (48, 78).
  const int iSide = 2 * stArea.iPenWidth + 2;
  const int iCount = int(stArea.ulCount);
  for (int i = iFirst; i < iCount; ++i)
  {
    int iX = XToPixel(stArea.pPoints[i].iX);
    const int iY = YToPixel(stArea.pPoints[i].iY) + iYOffset;
    // A point followed by one with a larger iX has its mark moved one pixel towards the axis
    // start; the last point stays in place.
    if (i + 1 < iCount && stArea.pPoints[i + 1].iX > stArea.pPoints[i].iX)
      iX += m_stScaleX.bReverse ? 1 : -1;
    const QRect rectMark(iX - iSide / 2, iY - iSide / 2, iSide, iSide);
    if (bCircles)
      m_pPainter->drawEllipse(rectMark);
    else
      m_pPainter->drawRect(rectMark);
  }
}

// Places the buttons by their index, in the title column's width and the plot's height: 0 and 1
// down from the top, 2 and 3 up from the bottom, 4 and 5 above and below the centre.
void CDrawXyAxsis::DrawButtons(StructDrawXyButton *pButtons, int iCount)
{
  const QRect rectColumn(QPoint(m_rectTitleY.left(), m_rectPlot.top()),
                         QPoint(m_rectTitleY.right(), m_rectPlot.bottom()));
  const int iW = rectColumn.width();
  const int iCy = rectColumn.center().y();
  const int iL = rectColumn.left();
  const int iR = rectColumn.right() - 1;
  const int iT = rectColumn.top();
  const int iB = rectColumn.bottom();
  m_pPainter->setClipRect(m_pSettings->rectOuter);
  for (int i = 0; i < qMin(iCount, DRAWXY_BUTTON_COUNT); ++i)
  {
    StructDrawXyButton &stButton = pButtons[i];
    if (!stButton.bVisible)
      continue;
    QRect rectSquare;
    switch (i)
    {
    // With a column 20 wide and its top at 100, button 0 takes rows 100 to 119 and button 1 rows
    // 122 to 141.
    case 0:
      rectSquare = QRect(QPoint(iL, iT), QPoint(iR, iT + iW - 1));
      break;
    case 1:
      rectSquare = QRect(QPoint(iL, iT + iW + 2), QPoint(iR, iT + 2 * iW + 1));
      break;
    case 2:
      rectSquare = QRect(QPoint(iL, iB - iW), QPoint(iR, iB - 1));
      break;
    case 3:
      rectSquare = QRect(QPoint(iL, iB - 2 * iW - 2), QPoint(iR, iB - iW - 3));
      break;
    case 4:
      rectSquare = QRect(QPoint(iL, iCy - iW - 1), QPoint(iR, iCy - 2));
      break;
    default:
      rectSquare = QRect(QPoint(iL, iCy + 2), QPoint(iR, iCy + iW + 1));
      break;
    }
    // The position is handed back to the caller even if nothing of the button is painted. A hidden
    // button was skipped above and keeps its former rect, so bVisible must be checked before using
    // it.
    stButton.rect = rectSquare;
    if (stButton.clFill.isValid())
    {
      QColor clFill = stButton.clFill;
      clFill.setAlpha(PercentAlpha(stButton.ucAlpha));
      m_pPainter->fillRect(rectSquare, clFill);
    }
    if (!stButton.clstrText.isEmpty() && stButton.clText.isValid())
    {
      m_pPainter->setBrush(Qt::NoBrush);
      m_pPainter->setFont(stButton.fText);
      m_pPainter->setPen(stButton.clText);
      m_pPainter->drawText(rectSquare, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic, stButton.clstrText);
    }
    // The frame takes the text colour, so a button without a valid clText gets neither text nor
    // frame.
    if (stButton.iFrameWidth > 0 && stButton.clText.isValid())
    {
      m_pPainter->setBrush(Qt::NoBrush);
      m_pPainter->setPen(QPen(stButton.clText, stButton.iFrameWidth));
      m_pPainter->drawRect(
          QRect(rectSquare.left() + 1, rectSquare.top(), rectSquare.width() - 1, rectSquare.height() - 1));
    }
  }
  m_pPainter->setClipping(false);
}
