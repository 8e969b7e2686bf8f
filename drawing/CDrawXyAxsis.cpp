// The draw pass of the X/Y painter: layout of legend and axes, scale and step
// choice, tick labels, grid lines and the label formatting.
#include "CDrawXyAxsis.h"

#include "ShownNumbers.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <limits>

namespace
{
// Labels of major and minor ticks share one offset, so it is the longer of the two tick lengths
// that decides how far they stay from the axis.
int LongerTick(const StructDrawXyAxis &stAxis)
{
  return qMax(stAxis.iTickLength, stAxis.iMajorTickLength);
}

// Cuts towards zero and clamps first, because converting a double outside the range of int is
// undefined. The negated comparisons also catch NaN, which ends up as the smallest int.
int Truncate(double dValue)
{
  if (!(dValue > double(std::numeric_limits<int>::min())))
    return std::numeric_limits<int>::min();
  if (!(dValue < double(std::numeric_limits<int>::max())))
    return std::numeric_limits<int>::max();
  return int(dValue);
}

// The offset from iMin is taken in 64 bits, since an axis from -2000000000 to 2000000000 would
// overflow 32. A value below iMin lands on the origin, one above iMax is held at iRange. With iMin
// -100, origin 400, scale 2 and bReverse, value 0 gives 400 - 100 * 2 = 200.
int ValueToPixel(qint32 iValue, qint32 iMin, qint32 iMax, qint32 iRange, qint32 iOrigin, double dScale, bool bReverse)
{
  if (iValue < iMin)
    return iOrigin;
  const double dOffset = iValue > iMax ? double(iRange) : double(qint64(iValue) - iMin);
  return Truncate(bReverse ? iOrigin - dOffset * dScale : iOrigin + dOffset * dScale);
}

// The inverse of ValueToPixel, rounded to the nearest value. The distance to the origin is taken
// without its sign, so one formula serves both directions, provided the pixel lies on the axis
// side of the origin. With origin 400, scale 2 and iMin -100, pixel 200 gives 200 / 2 + 0.5, cut
// to 100, so value 0.
qint32 PixelToValue(int iPixel, qint32 iOrigin, double dScale, qint32 iMin, qint32 iMax)
{
  qint64 llValue = iMin;
  // A plot without length has scale 0. Every pixel then stands for iMin, and the division is
  // avoided.
  if (dScale > 0.0)
    llValue += qint64(std::trunc(std::abs(double(iPixel) - iOrigin) / dScale + 0.5));
  // If iMax is below iMin, the upper limit becomes iMin, so the result stays defined.
  return qint32(qMax<qint64>(iMin, qMin<qint64>(llValue, qMax(iMin, iMax))));
}
} // namespace

CDrawXyAxsis::CDrawXyAxsis() = default;
CDrawXyAxsis::~CDrawXyAxsis() = default;

// Works on the map stored in the layout. WriteMap copies the same numbers from the scale, so this
// and ScaleToPixel agree on the pixel of a value.
int CDrawXyAxsis::MapToPixel(const StructDrawXyAxisMap &stMap, qint32 iValue)
{
  return ValueToPixel(iValue, stMap.iMin, stMap.iMax, stMap.iRange, stMap.iOrigin, stMap.dScale, stMap.bReverse);
}

int CDrawXyAxsis::ScaleToPixel(const StructDrawXyScale &stScale, qint32 iValue)
{
  return ValueToPixel(iValue, stScale.iMin, stScale.iMax, stScale.iRange, stScale.iOrigin, stScale.dScale,
                      stScale.bReverse);
}

// Measures on the painter's device, so m_pPainter must be set, and with the same mnemonic flag the
// text is drawn with; otherwise a text with an ampersand would be measured differently from how it
// is shown. Empty text takes no height, not that of a blank line.
QSize CDrawXyAxsis::TextSize(const QFont &fFont, const QString &clstrText) const
{
  if (clstrText.isEmpty())
    return QSize(0, 0);
  return QFontMetrics(fFont, m_pPainter->device()).size(Qt::TextShowMnemonic, clstrText);
}

// The placement value 3 counts as near, so the layout, the direction of the axis and the label
// side all see the same choice.
quint32 CDrawXyAxsis::PlacementX() const
{
  const quint32 ulPlace = m_pSettings->stAxisX.ulPlacement & DRAWXY_PLACE_MASK;
  return ulPlace == 3 ? DRAWXY_PLACE_NEAR : ulPlace;
}

quint32 CDrawXyAxsis::PlacementY() const
{
  const quint32 ulPlace = m_pSettings->stAxisY.ulPlacement & DRAWXY_PLACE_MASK;
  return ulPlace == 3 ? DRAWXY_PLACE_NEAR : ulPlace;
}

// The percentage is held between 1 and 99, so the result is never fully transparent nor fully
// opaque: 50 gives 127, 0 gives 2 and 100 gives 252.
int CDrawXyAxsis::PercentAlpha(int iPercent)
{
  return int(double(qBound(1, iPercent, 99)) / 100.0 * 255.0);
}

// Runs one paint in a fixed order: legend and axis layout, plot rectangle, scales, then drawing
// from back to front. Each step reads members set by the ones before it, so the order can't be
// changed freely. The settings are kept by pointer and must stay alive and unchanged during the
// call.
bool CDrawXyAxsis::Draw(QPainter *pPainter, const StructDrawXySettings *pSettings, StructDrawXyLayout *pLayout)
{
  if (pPainter == nullptr || pSettings == nullptr || pLayout == nullptr || pPainter->device() == nullptr)
    return false;
  m_pPainter = pPainter;
  m_pSettings = pSettings;
  m_pLayout = pLayout;
  // DrawTick appends to this list, so it has to start empty or it would still hold the lines of
  // the previous paint.
  m_clGridLines.resize(0);
  const StructDrawXySettings &stSet = *pSettings;

  m_rectInner = stSet.rectOuter;
  if (stSet.ulFlags & DRAWXY_FLAG_FRAMED)
    m_rectInner.adjust(stSet.iFrameWidth + stSet.iMarginLeft, stSet.iFrameWidth + stSet.iMarginTop,
                       -(stSet.iFrameWidth + stSet.iMarginRight), -(stSet.iFrameWidth + stSet.iMarginBottom));

  // The legend goes first because LayoutScaleX takes its side off the inner rectangle.
  // LayoutScaleY in turn needs the base rectangle and the label height that LayoutScaleX leaves
  // behind.
  if (!LayoutLegend() || !LayoutScaleX() || !LayoutScaleY())
    return false;

  // The plot lies inside the legend side too, so curves never cross the legend.
  m_rectPlot = m_rectBase;
  // The plot gives up the side taken by the X labels and strip, and the Y strip is stretched or
  // cut to meet the X strip in the corner. A centred axis takes nothing away: the plot keeps the
  // full height and the axis runs through it.
  switch (PlacementX())
  {
  case DRAWXY_PLACE_NEAR:
    m_rectPlot.setBottom(m_rectStripX.top() - 1);
    m_rectStripY.setBottom(m_rectStripX.bottom() - 1);
    break;
  case DRAWXY_PLACE_FAR:
    m_rectPlot.setTop(m_rectStripX.bottom() + 1);
    m_rectStripY.setTop(m_rectStripX.top() + 1);
    break;
  default:
    break;
  }
  // The same for the width. The X strip is widened here as well, so that both strips overlap in
  // the corner and leave no gap there.
  switch (PlacementY())
  {
  case DRAWXY_PLACE_NEAR:
    m_rectPlot.setLeft(m_rectStripY.right() + 1);
    m_rectStripX.setLeft(m_rectStripY.left());
    break;
  case DRAWXY_PLACE_FAR:
    m_rectPlot.setRight(m_rectStripY.left() - 1);
    m_rectStripX.setRight(m_rectStripY.right() - 1);
    break;
  default:
    break;
  }
  // The rectangles are written before the scales are computed, but the maps only in DrawXLabels
  // and DrawYLabels. After an early failure the layout can therefore hold new rectangles beside
  // older maps.
  pLayout->rectPlot = m_rectPlot;
  pLayout->rectLegend = m_rectLegend;
  pLayout->rectTitleX = m_rectTitleX;
  pLayout->rectTitleY = m_rectTitleY;

  // Scales get the size less one, because n pixels have n - 1 steps between them. A plot 401 wide
  // from pixel 50 with a range of 200 gets scale 400 / 200 = 2, and iMax lands on 450, the last
  // column. The extents passed along tell how much room one tick label needs.
  if (!ComputeScale(m_stScaleX, stSet.stAxisX, m_rectPlot.width() - 1, m_iWidestLabelX, true) ||
      !ComputeScale(m_stScaleY, stSet.stAxisY, m_rectPlot.height() - 1, m_iSpacingY, false))
    return false;

  // Both scales, with their grid lines, are painted before the curves, so the curves lie on top of
  // the grid.
  if (!DrawFrame() || !DrawBackground(false) || !DrawAreas() || !DrawXScale() || !DrawYScale())
    return false;

  // A failing area doesn't stop the others: all are tried, and the failure is reported after the
  // loop.
  bool bFailed = false;
  const int iAreas = qMin<int>(stSet.ucAreaCount, DRAWXY_AREA_CAPACITY);
  for (int i = 0; i < iAreas; ++i)
  {
    const StructDrawXyArea &stArea = stSet.stArea[i];
    // An area counts in the units of its own axis type. Only type 0 on an X axis of the same type
    // can be placed with the scales computed above.
    if (stArea.iAxisType != stSet.stAxisX.iType || stArea.iAxisType != 0)
    {
      bFailed = true;
      continue;
    }
    const quint32 ulKind = stArea.ulFlags & DRAWXY_AREA_KIND_MASK;
    bool bDrawn = false;
    // A kind above the last gradient matches neither branch, stays undrawn and so counts as a
    // failure.
    if (ulKind == DRAWXY_AREA_POLYLINE)
      bDrawn = DrawPolyline(i, stArea);
    else if (ulKind <= DRAWXY_AREA_GRADIENT_TOP)
      bDrawn = DrawFilled(stArea, (stArea.ulFlags & DRAWXY_AREA_BAND) != 0);
    if (!bDrawn)
      bFailed = true;
  }
  // Qt::NoClip switches clipping off; the rectangle plays no part. It comes before the failure
  // test so that a failed paint doesn't leave the caller's painter clipped either.
  m_pPainter->setClipRect(stSet.rectOuter, Qt::NoClip);
  if (bFailed)
    return false;

  if (!DrawBackground(true))
    return false;
  return DrawMarkers();
}

// Reserves one side of the inner rectangle for the legend. Having nothing to show is no error: the
// method returns true with an empty m_rectLegend, which LayoutScaleX takes as no legend. The
// members are reset first and filled only at the end, so no early return leaves values of an
// earlier paint.
bool CDrawXyAxsis::LayoutLegend()
{
  const StructDrawXySettings &stSet = *m_pSettings;
  m_rectLegend = QRect();
  m_sizeLegendContent = QSize(0, 0);
  m_sizeLegendEntry = QSize(0, 0);
  m_sizeLegendTitle = QSize(0, 0);
  m_iLegendEntries = 0;
  const quint32 ulPosition = stSet.ulFlags & DRAWXY_LEGEND_MASK;
  if (ulPosition == DRAWXY_LEGEND_NONE || stSet.ucAreaCount == 0)
    return true;

  QSize sizeEntry(0, 0);
  int iEntries = 0;
  const int iAreas = qMin<int>(stSet.ucAreaCount, DRAWXY_AREA_CAPACITY);
  for (int i = 0; i < iAreas; ++i)
  {
    const StructDrawXyArea &stArea = stSet.stArea[i];
    if (!InLegend(stArea))
      continue;
    // All entries share one cell size, the largest width and height found among the names.
    sizeEntry = sizeEntry.expandedTo(TextSize(stArea.pfName ? *stArea.pfName : m_fOwn, DrawXy_Text(stArea.wszName)));
    ++iEntries;
  }
  if (stSet.ulFlags & DRAWXY_FLAG_BARS)
  {
    const int iTraces = qMin<int>(stSet.ucTraceCount, DRAWXY_TRACE_CAPACITY);
    for (int i = 0; i < iTraces; ++i)
    {
      const StructDrawXyTrace &stTrace = stSet.stTrace[i];
      const QString clstrName = DrawXy_Text(stTrace.wszName);
      if (clstrName.isEmpty())
        continue;
      sizeEntry = sizeEntry.expandedTo(TextSize(stTrace.pfName ? *stTrace.pfName : m_fOwn, clstrName));
      ++iEntries;
    }
  }
  // The spare width is added before the test, so the width is never zero there; the test catches
  // names that are all empty and so have no height.
  sizeEntry.rwidth() += 4;
  if (iEntries == 0 || sizeEntry.isEmpty())
    return true;

  const QString clstrTitle = DrawXy_Text(stSet.wszLegendTitle);
  if ((stSet.ulFlags & DRAWXY_FLAG_LEGEND_TITLE) && !clstrTitle.isEmpty())
  {
    const QFont *pfTitle = stSet.pfLegendTitle ? stSet.pfLegendTitle : stSet.stAxisX.pfLabel;
    // The title is only measured here; its size is not part of the legend content computed below.
    m_sizeLegendTitle = TextSize(pfTitle ? *pfTitle : m_fOwn, clstrTitle);
  }

  QRect rectLegend = m_rectInner;
  QSize sizeContent;
  switch (ulPosition)
  {
  case DRAWXY_LEGEND_TOP:
    // Entries stand 5 pixels apart with no gap after the last one. Three entries of width 60 need
    // 3 * 65 - 5 = 190. The rectangle keeps the full width of the inner one, and only its depth
    // follows the content.
    sizeContent = QSize(iEntries * (sizeEntry.width() + 5) - 5, sizeEntry.height() + 6);
    rectLegend.setBottom(rectLegend.top() + sizeContent.height());
    break;
  case DRAWXY_LEGEND_LEFT:
    sizeContent = QSize(sizeEntry.width() + 6, iEntries * (sizeEntry.height() + 5) - 5);
    rectLegend.setRight(rectLegend.left() + sizeContent.width());
    break;
  case DRAWXY_LEGEND_RIGHT:
    sizeContent = QSize(sizeEntry.width() + 6, iEntries * (sizeEntry.height() + 5) - 5);
    rectLegend.setLeft(rectLegend.right() - sizeContent.width());
    break;
  default:
    sizeContent = QSize(iEntries * (sizeEntry.width() + 5) - 5, sizeEntry.height() + 6);
    rectLegend.setTop(rectLegend.bottom() - sizeContent.height());
    break;
  }
  m_sizeLegendEntry = sizeEntry;
  m_sizeLegendContent = sizeContent;
  m_iLegendEntries = iEntries;
  m_rectLegend = rectLegend;
  return true;
}

// Measures the title and the labels of both ends, then cuts the label area, strip and title box
// out of the inner rectangle. Each format call overwrites the current label and font, so every
// text must be measured before the next call.
bool CDrawXyAxsis::LayoutScaleX()
{
  const StructDrawXyAxis &stAxis = m_pSettings->stAxisX;
  if (!FormatXTextLabel(&stAxis))
    return false;
  const QSize sizeTitle = TextSize(m_fLabel, m_clstrLabel);
  // No step is chosen yet, hence the null map: TickIsOnGrid then accepts the value, and its text
  // can be measured.
  if (!FormatXTickLabel(stAxis.iMin, &stAxis, nullptr))
    return false;
  QSize sizeMin = TextSize(m_fLabel, m_clstrLabel);
  sizeMin.rwidth() += 4;
  if (!FormatXTickLabel(stAxis.iMax, &stAxis, nullptr))
    return false;
  QSize sizeMax = TextSize(m_fLabel, m_clstrLabel);
  sizeMax.rwidth() += 4;
  m_sizeLabelX = sizeTitle.expandedTo(sizeMin).expandedTo(sizeMax);
  // The title and the label of iMax stand side by side in one box. A title 30 wide and a label of
  // 40 plus 4 spare need 30 + 44 + 3 = 77.
  m_iTitleBoxWidthX = sizeTitle.width() + sizeMax.width() + 3;
  m_iWidestLabelX = m_sizeLabelX.width();

  int iDepth = m_sizeLabelX.height() + (m_sizeLabelX.isNull() ? 0 : stAxis.iLabelGap) + LongerTick(stAxis);
  // iMinExtent is a lower limit only: text 14 high, a gap of 2 and a tick of 5 need 21, so a
  // minimum of 30 wins and a minimum of 15 changes nothing.
  iDepth = qMax(iDepth, stAxis.iMinExtent);

  // Inner rectangle less the legend side: the common base of both axes.
  QRect rectArea = m_rectInner;
  if (!m_rectLegend.isEmpty())
  {
    switch (m_pSettings->ulFlags & DRAWXY_LEGEND_MASK)
    {
    case DRAWXY_LEGEND_TOP:
      rectArea.setTop(m_rectLegend.bottom() + 1);
      break;
    case DRAWXY_LEGEND_LEFT:
      rectArea.setLeft(m_rectLegend.right() + 1);
      break;
    case DRAWXY_LEGEND_RIGHT:
      rectArea.setRight(m_rectLegend.left() - 1);
      break;
    default:
      rectArea.setBottom(m_rectLegend.top() - 1);
      break;
    }
  }
  // Saved before the X axis takes its part, because LayoutScaleY and the plot rectangle both start
  // from this area.
  m_rectBase = rectArea;

  QRect rectStrip = rectArea;
  const int iStrip = stAxis.iStripWidth;
  // The strip lies between labels and plot and shares one pixel row with the label area. That
  // shared row is where the ticks start.
  switch (PlacementX())
  {
  case DRAWXY_PLACE_FAR:
    rectArea.setBottom(rectArea.top() + iDepth);
    rectStrip.setTop(rectArea.bottom());
    rectStrip.setBottom(rectStrip.top() + iStrip);
    break;
  case DRAWXY_PLACE_CENTRE:
    rectArea.setTop(rectArea.center().y() + (iStrip + 1) / 2);
    rectArea.setBottom(rectArea.top() + iDepth);
    rectStrip.setBottom(rectArea.top());
    rectStrip.setTop(rectStrip.bottom() - iStrip);
    break;
  default:
    rectArea.setTop(rectArea.bottom() - iDepth);
    rectStrip.setBottom(rectArea.top());
    rectStrip.setTop(rectStrip.bottom() - iStrip);
    break;
  }
  m_rectLabelX = rectArea;
  m_rectStripX = rectStrip;

  QRect rectTitle = rectArea;
  // The box sits at the end where iMax is. With the Y axis on the far side, X runs from right to
  // left, so that end is the left one.
  if (PlacementY() == DRAWXY_PLACE_FAR)
    rectTitle.setRight(rectTitle.left() + m_iTitleBoxWidthX - 1);
  else
    rectTitle.setLeft(rectTitle.right() - m_iTitleBoxWidthX + 1);
  m_rectTitleX = rectTitle;
  return !rectArea.isEmpty();
}

// The counterpart of LayoutScaleX, with depth measured across the width of the labels. It must run
// second, since it reads m_rectBase and m_sizeLabelX.
bool CDrawXyAxsis::LayoutScaleY()
{
  const StructDrawXyAxis &stAxis = m_pSettings->stAxisY;
  if (!FormatYTextLabel(&stAxis))
    return false;
  QSize sizeTitle = TextSize(m_fLabel, m_clstrLabel);
  const int iTitleHeight = sizeTitle.height();
  sizeTitle.rwidth() += 3;
  if (!FormatYTickLabel(stAxis.iMin, &stAxis, nullptr))
    return false;
  QSize sizeMin = TextSize(m_fLabel, m_clstrLabel);
  sizeMin.rwidth() += 3;
  if (!FormatYTickLabel(stAxis.iMax, &stAxis, nullptr))
    return false;
  const QSize sizeMax = TextSize(m_fLabel, m_clstrLabel);
  m_sizeLabelY = sizeTitle.expandedTo(sizeMin).expandedTo(sizeMax);
  m_iTitleBoxHeightY = iTitleHeight + 3 + sizeMax.width();
  // Ticks on the Y axis are spaced by text height, taken from the X labels.
  m_iSpacingY = m_sizeLabelX.height();

  int iDepth = m_sizeLabelY.width() + (m_sizeLabelY.isNull() ? 0 : stAxis.iLabelGap) + LongerTick(stAxis);
  iDepth = qMax(iDepth, stAxis.iMinExtent);

  const QRect rectBase = m_rectBase;
  QRect rectArea = rectBase;
  QRect rectStrip = rectBase;
  const int iStrip = stAxis.iStripWidth;
  switch (PlacementY())
  {
  case DRAWXY_PLACE_FAR:
    rectArea.setLeft(rectArea.right() - iDepth);
    rectStrip.setRight(rectArea.left());
    rectStrip.setLeft(rectStrip.right() - iStrip);
    break;
  case DRAWXY_PLACE_CENTRE:
    rectStrip.setLeft(rectBase.center().x() - (iStrip + 1) / 2);
    rectStrip.setRight(rectStrip.left() + iStrip - 1);
    rectArea.setRight(rectStrip.left() - 1);
    rectArea.setLeft(rectArea.right() - iDepth);
    break;
  default:
    rectArea.setRight(rectArea.left() + iDepth);
    rectStrip.setLeft(rectArea.right());
    rectStrip.setRight(rectStrip.left() + iStrip);
    break;
  }
  m_rectLabelY = rectArea;
  m_rectStripY = rectStrip;

  QRect rectTitle(QPoint(rectArea.left(), rectStrip.top()), QPoint(rectArea.right(), rectStrip.bottom()));
  if (PlacementX() == DRAWXY_PLACE_FAR)
    rectTitle.setTop(rectTitle.bottom() - m_iTitleBoxHeightY + 1);
  else
    rectTitle.setBottom(rectTitle.top() + m_iTitleBoxHeightY - 1);
  m_rectTitleY = rectTitle;
  return !rectArea.isEmpty();
}

// Takes the first table entry whose ticks fit the length, so the table should run from fine to
// coarse steps. A zero entry ends it, and iStep stays -1 if nothing fits. With range 200, length
// 400 and labels 40 wide, each tick needs 43 pixels: step 20 means 11 ticks or 473 pixels and is
// passed over, step 50 means 5 ticks or 215 pixels and is taken.
void CDrawXyAxsis::ChooseStep(const StructDrawXyAxis &stAxis, qint64 llRange, int iLength, int iExtent, qint32 &iStep,
                              qint32 &iMajor)
{
  iStep = -1;
  iMajor = -1;
  const qint64 llUnit = qint64(iExtent) + 3;
  for (int i = 0; i < DRAWXY_STEP_CAPACITY && stAxis.aiStep[i] != 0; ++i)
  {
    const qint64 llEntry = stAxis.aiStep[i];
    const qint64 llMajor = stAxis.aiMajor[i];
    if (llEntry > 0)
    {
      const qint64 llTicks = llRange / llEntry + 1;
      // A step longer than the range would mark one value only. The search ends there, as coarser
      // entries could not do better.
      if (llTicks < 2)
        return;
      if (iLength >= llTicks * llUnit)
      {
        iStep = qint32(llEntry);
        iMajor = qint32(llMajor);
        return;
      }
    }
    else
    {
      // A negative entry asks for a number of divisions instead of a step, and its major entry
      // counts steps. For -4 with major 1 and range 200, the step is 200 / 5 = 40 and the major
      // step 40 * (1 + 1) = 80.
      const qint64 llDivisions = -llEntry;
      if (iLength >= llDivisions * llUnit)
      {
        // At least one division means dividing by two or more, so even the widest 32-bit axis
        // gives a step that fits qint32.
        const qint64 llStep = llRange / (llDivisions + 1);
        if (llStep <= 0)
          return; // a range too short for that many divisions
        iStep = qint32(llStep);
        // The product can exceed 32 bits, so it is limited before the cast.
        iMajor = qint32(qMin<qint64>(llStep * (std::abs(llMajor) + 1), std::numeric_limits<qint32>::max()));
        return;
      }
    }
  }
}

// Fills a scale from the axis ends and the plot, which must be final by now because the origin is
// one of its edges. Only axis type 0 is handled.
bool CDrawXyAxsis::ComputeScale(StructDrawXyScale &stScale, const StructDrawXyAxis &stAxis, int iLength, int iExtent,
                                bool bX)
{
  if (stAxis.iType != 0)
    return false;
  iLength = qMax(iLength, 0);
  // Equal or reversed ends give range 0. The divisor below is then 1, so nothing is divided by
  // zero.
  const qint64 llRange = stAxis.iMin < stAxis.iMax ? qint64(stAxis.iMax) - stAxis.iMin : 0;
  stScale.iType = 0;
  stScale.iMin = stAxis.iMin;
  stScale.iMax = stAxis.iMax;
  stScale.iRange = qint32(qMin<qint64>(llRange, std::numeric_limits<qint32>::max()));
  stScale.dScale = double(iLength) / qMax(double(llRange), 1.0);
  stScale.iExtent = iExtent;
  ChooseStep(stAxis, llRange, iLength, iExtent, stScale.iStep, stScale.iMajor);
  if (bX)
  {
    // With the Y axis on the right, X starts there too and its values grow to the left.
    stScale.bReverse = PlacementY() == DRAWXY_PLACE_FAR;
    stScale.iOrigin = stScale.bReverse ? m_rectPlot.right() : m_rectPlot.left();
  }
  else
  {
    stScale.bReverse = PlacementY() != DRAWXY_PLACE_FAR;
    stScale.iOrigin = stScale.bReverse ? m_rectPlot.bottom() : m_rectPlot.top();
  }
  // The longer tick counts here, so that labels of major and minor ticks line up.
  stScale.iLabelOffset = stAxis.iLabelGap + LongerTick(stAxis);
  return true;
}

// Passes on what is needed to convert values and to judge ticks. The label extent and offset
// concern drawing only and stay in the scale.
void CDrawXyAxsis::WriteMap(StructDrawXyAxisMap &stMap, const StructDrawXyScale &stScale) const
{
  stMap.iType = 0;
  stMap.iStep = stScale.iStep;
  stMap.iMajor = stScale.iMajor;
  stMap.iOrigin = stScale.iOrigin;
  stMap.dScale = stScale.dScale;
  stMap.bReverse = stScale.bReverse;
  stMap.iMin = stScale.iMin;
  stMap.iMax = stScale.iMax;
  stMap.iRange = stScale.iRange;
}

// An invalid colour means no text. SetLabelStyle and FormatXTextLabel set one when the axis has no
// colour pointer, so a null pointer hides that label.
void CDrawXyAxsis::DrawTextIn(const QRect &rect, int iFlags, const QString &clstrText)
{
  if (clstrText.isEmpty() || !m_clLabel.isValid())
    return;
  m_pPainter->setBrush(Qt::NoBrush);
  m_pPainter->setFont(m_fLabel);
  m_pPainter->setPen(m_clLabel);
  m_pPainter->drawText(rect, iFlags, clstrText);
}

// The strip is filled after the labels because the ticks begin in the row it shares with the label
// area; it covers their first pixel.
bool CDrawXyAxsis::DrawXScale()
{
  if (!DrawXLabels(false))
    return false;
  if (m_pSettings->stAxisX.pclStrip)
    m_pPainter->fillRect(m_rectStripX, *m_pSettings->stAxisX.pclStrip);
  return true;
}

bool CDrawXyAxsis::DrawYScale()
{
  if (!DrawYLabels(false))
    return false;
  if (m_pSettings->stAxisY.pclStrip)
    m_pPainter->fillRect(m_rectStripY, *m_pSettings->stAxisY.pclStrip);
  return true;
}

// Draws ticks, tick labels and grid lines along the axis, then the label of iMax, the title and
// the closing line. Drawing always uses the style left by the latest format call, so each of them
// directly precedes its own output.
bool CDrawXyAxsis::DrawXLabels(bool bGridOnly)
{
  const StructDrawXyAxis &stAxis = m_pSettings->stAxisX;
  const bool bFar = PlacementX() == DRAWXY_PLACE_FAR;
  const int iSide = bFar ? DrawXySide_Above : DrawXySide_Below;
  const int iAnchor = bFar ? m_rectLabelX.bottom() : m_rectLabelX.top();
  if (stAxis.iType != 0)
    return false;
  // Written before the first format call, which reads step and major step from this map.
  WriteMap(m_pLayout->stMapX, m_stScaleX);
  const StructDrawXyAxisMap *pMap = &m_pLayout->stMapX;
  const bool bGrid = (stAxis.ulPlacement & DRAWXY_PLACE_GRID) != 0;
  const bool bEndFlag = (stAxis.ulPlacement & DRAWXY_PLACE_END_LINE) != 0;
  const int iEndPixel = XToPixel(stAxis.iMax);

  bool bEndLine = false;
  int iLastPixel = iEndPixel; // without a labelled tick the closing line goes at iMax
  if (m_stScaleX.iStep > 0)
  {
    bool bAny = false;
    // Counts in 64 bits, because adding the step near the largest qint32 would overflow and the
    // loop would not end. Values passed on never exceed iMax, so the cast is exact.
    for (qint64 llValue = stAxis.iMin; llValue <= stAxis.iMax; llValue += m_stScaleX.iStep)
    {
      if (!FormatXTickLabel(qint32(llValue), &stAxis, pMap))
        continue;
      bAny = true;
      const int iPixel = XToPixel(qint32(llValue));
      iLastPixel = iPixel;
      // The title box is passed as the area to avoid: a label that would reach into it is left
      // out, while its tick is still drawn. This keeps the label of iMax from appearing twice.
      if (!bGridOnly)
        DrawLabelBox(QPoint(iPixel, iAnchor), iSide, m_stScaleX.iLabelOffset, &m_sizeLabelX, &m_rectTitleX, bGridOnly);
      // With a closing line wanted, grid lines too near to it are left out. For an end pixel of
      // 450 and a clearance of 10, the line at 440 is dropped and the one at 439 is drawn.
      if (bGrid && (!bEndFlag || iPixel + stAxis.iEndClearance < iEndPixel))
        DrawTick(QPoint(iPixel, iAnchor), iSide);
    }
    if (bEndFlag)
    {
      // Only the colour is replaced; the width is still that of the value formatted last. Without
      // a major tick colour DrawTick paints nothing.
      m_clTick = stAxis.pclMajorTick ? *stAxis.pclMajorTick : QColor();
      DrawTick(QPoint(iEndPixel, iAnchor), iSide);
      bEndLine = true;
    }
    if (!bAny)
      return true;
  }

  if (FormatXTickLabel(stAxis.iMax, &stAxis, pMap) && !m_clstrLabel.isEmpty())
    DrawTextIn(m_rectTitleX, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextShowMnemonic, m_clstrLabel);

  if (FormatXTextLabel(&stAxis) && !m_clstrLabel.isEmpty())
  {
    DrawTextIn(m_rectTitleX, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextShowMnemonic, m_clstrLabel);
    // FormatXTextLabel leaves a tick width of 0, with which the line would be empty, so the width
    // has to be set again before DrawTick.
    if (bGrid && !bEndLine)
    {
      // A grid line, so as wide as the axis' grid lines, in the title colour.
      m_iTickWidth = qMax(stAxis.iTickWidth, 1);
      DrawTick(QPoint(iLastPixel, iAnchor), iSide);
    }
  }

  // Without a step the loop above never ran, so iMin gets its label here and the axis still shows
  // both ends.
  if (m_stScaleX.iStep <= 0 && FormatXTickLabel(stAxis.iMin, &stAxis, pMap) && !m_clstrLabel.isEmpty())
  {
    const int iPixel = XToPixel(stAxis.iMin);
    const int iWidth = TextSize(m_fLabel, m_clstrLabel).width();
    const QRect rectLabel(QPoint(iPixel, m_rectTitleX.top()), QPoint(iPixel + iWidth, m_rectTitleX.bottom()));
    DrawTextIn(rectLabel, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextShowMnemonic, m_clstrLabel);
  }
  return true;
}

// The counterpart of DrawXLabels for the vertical axis. Here the grid lines depend on the grid
// flag alone; there is neither an end clearance nor a closing line.
bool CDrawXyAxsis::DrawYLabels(bool bGridOnly)
{
  const StructDrawXyAxis &stAxis = m_pSettings->stAxisY;
  const bool bFar = PlacementY() == DRAWXY_PLACE_FAR;
  const int iSide = bFar ? DrawXySide_Right : DrawXySide_Left;
  const int iAnchor = bFar ? m_rectLabelY.left() : m_rectLabelY.right();
  const int iEndAlign = (bFar ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop | Qt::TextShowMnemonic;
  int iTitleAlign = Qt::AlignBottom | (bFar ? Qt::AlignRight : Qt::AlignLeft);
  // A fixed minimum depth can leave the label area wider than its text, so the title is centred in
  // it.
  if (stAxis.iMinExtent != 0)
    iTitleAlign = Qt::AlignBottom | Qt::AlignHCenter;
  if (stAxis.iType != 0)
    return false;
  WriteMap(m_pLayout->stMapY, m_stScaleY);
  const StructDrawXyAxisMap *pMap = &m_pLayout->stMapY;
  const int iOffset = m_stScaleY.iLabelOffset + 1;

  if (m_stScaleY.iStep > 0)
  {
    if (stAxis.iMax < stAxis.iMin)
      return true;
    bool bAny = false;
    for (qint64 llValue = stAxis.iMin; llValue <= stAxis.iMax; llValue += m_stScaleY.iStep)
    {
      if (!FormatYTickLabel(qint32(llValue), &stAxis, pMap))
        continue;
      bAny = true;
      const int iPixel = YToPixel(qint32(llValue));
      if (!bGridOnly)
        DrawLabelBox(QPoint(iAnchor, iPixel), iSide, iOffset, &m_sizeLabelY, &m_rectTitleY, bGridOnly);
      if (stAxis.ulPlacement & DRAWXY_PLACE_GRID)
        DrawTick(QPoint(iAnchor, iPixel), iSide);
    }
    if (!bAny)
      return true;
  }

  if (FormatYTickLabel(stAxis.iMax, &stAxis, pMap) && !m_clstrLabel.isEmpty())
  {
    // Moved off the axis by the offset of the tick labels, so the label of iMax lines up with
    // them.
    QRect rectLabel = m_rectTitleY;
    if (bFar)
      rectLabel.setLeft(rectLabel.left() + iOffset);
    else
      rectLabel.setRight(rectLabel.right() - iOffset);
    DrawTextIn(rectLabel, iEndAlign, m_clstrLabel);
  }

  if (FormatYTextLabel(&stAxis) && !m_clstrLabel.isEmpty())
    DrawTextIn(m_rectTitleY, iTitleAlign | Qt::TextShowMnemonic, m_clstrLabel);

  if (m_stScaleY.iStep <= 0 && FormatYTickLabel(stAxis.iMin, &stAxis, pMap) && !m_clstrLabel.isEmpty())
  {
    const int iPixel = YToPixel(stAxis.iMin);
    const int iHeight = TextSize(m_fLabel, m_clstrLabel).height();
    // The text stands on the pixel of iMin: at pixel 300 with height 14 it covers rows 287 to 300.
    QRect rectLabel(QPoint(m_rectTitleY.left(), iPixel - iHeight + 1), QPoint(m_rectTitleY.right(), iPixel));
    // Away from the axis, as the label of iMax.
    rectLabel.translate(bFar ? iOffset : -iOffset, 0);
    DrawTextIn(rectLabel, iEndAlign, m_clstrLabel);
  }
  return true;
}

// Draws the tick and text of the current label at a point on the axis. Text, font, colours and
// tick size come from members, so a format call must come first. For a label of 40 by 14 below the
// point (200, 300) with offset 7, the text box starts at (180, 307).
bool CDrawXyAxsis::DrawLabelBox(QPoint clPoint, int iSide, int iOffset, const QSize *pLabelSize, const QRect *pAvoid,
                                bool bGridOnly)
{
  const int iX = clPoint.x();
  const int iY = clPoint.y();
  const int iThick = m_iTickWidth;
  const int iLength = m_iTickLength;
  const int iHalf = iThick / 2;
  int iWidth = pLabelSize ? pLabelSize->width() : 0;
  int iHeight = pLabelSize ? pLabelSize->height() : 0;
  const bool bVertical = iSide == DrawXySide_Right || iSide == DrawXySide_Left;
  // Doubles the box along the axis, where neighbouring labels stand, and leaves its depth alone.
  if (m_ulLabelFlags & DRAWXY_LABEL_DOUBLE)
  {
    if (bVertical)
      iHeight *= 2;
    else
      iWidth *= 2;
  }

  QRect rectTick;
  QRect rectLabel;
  int iAlign = Qt::TextDontClip | Qt::TextShowMnemonic;
  switch (iSide)
  {
  case DrawXySide_Right:
    // The thickness is centred on the point: 3 pixels at row 100 cover rows 99 to 101.
    rectTick = QRect(QPoint(iX, iY - iHalf), QPoint(iX + iLength, iY - iHalf + iThick - 1));
    rectLabel = QRect(iX + iOffset, iY - iHeight / 2, iWidth + 1, iHeight);
    iAlign |= Qt::AlignLeft | Qt::AlignVCenter;
    break;
  case DrawXySide_Left:
    rectTick = QRect(QPoint(iX - iLength, iY - iHalf), QPoint(iX, iY - iHalf + iThick - 1));
    rectLabel =
        QRect(QPoint(iX - iOffset - iWidth, iY - iHeight / 2), QPoint(iX - iOffset, iY - iHeight / 2 + iHeight - 1));
    iAlign |= Qt::AlignRight | Qt::AlignTop;
    break;
  case DrawXySide_Below:
    rectTick = QRect(QPoint(iX - iHalf, iY), QPoint(iX - iHalf + iThick - 1, iY + iLength));
    rectLabel = QRect(iX - iWidth / 2, iY + iOffset, iWidth, iHeight + 1);
    iAlign |= Qt::AlignHCenter | Qt::AlignTop;
    break;
  case DrawXySide_Above:
    rectTick = QRect(QPoint(iX - iHalf, iY - iLength), QPoint(iX - iHalf + iThick - 1, iY));
    rectLabel =
        QRect(QPoint(iX - iWidth / 2, iY - iOffset - iHeight), QPoint(iX - iWidth / 2 + iWidth - 1, iY - iOffset));
    iAlign |= Qt::AlignHCenter | Qt::AlignBottom;
    break;
  default:
    return false;
  }
  if (!bGridOnly && m_clTick.isValid() && !rectTick.isEmpty())
    m_pPainter->fillRect(rectTick, m_clTick);
  if (!m_clstrLabel.isEmpty() && !(pAvoid && rectLabel.intersects(*pAvoid)))
    DrawTextIn(rectLabel, iAlign, m_clstrLabel);
  return true;
}

// Draws a line right across the plot, not a short tick. Only the coordinate along the axis is
// taken from the point; the other direction comes from m_rectPlot, and the side merely tells
// horizontal from vertical and which end column to spare.
bool CDrawXyAxsis::DrawTick(QPoint clPoint, int iSide)
{
  const int iThick = m_iTickWidth;
  QRect rectLine;
  switch (iSide)
  {
  case DrawXySide_Right:
  case DrawXySide_Left:
  {
    const int iTop = clPoint.y() - iThick / 2;
    const int iLeft = iSide == DrawXySide_Right ? m_rectPlot.left() : m_rectPlot.left() + 1;
    const int iRight = iSide == DrawXySide_Right ? m_rectPlot.right() - 1 : m_rectPlot.right();
    rectLine = QRect(QPoint(iLeft, iTop), QPoint(iRight, iTop + iThick - 1));
    break;
  }
  case DrawXySide_Below:
  case DrawXySide_Above:
  {
    const int iLeft = clPoint.x() - iThick / 2;
    rectLine = QRect(QPoint(iLeft, m_rectPlot.top()), QPoint(iLeft + iThick - 1, m_rectPlot.bottom()));
    break;
  }
  default:
    return false;
  }
  if (m_clTick.isValid() && !rectLine.isEmpty())
  {
    m_pPainter->fillRect(rectLine, m_clTick);
    // Only lines that were really painted are recorded, each with its colour.
    m_clGridLines.append({rectLine, m_clTick});
  }
  return true;
}

// Font, colours and tick size are not reset, so a formatter has to set them after this call.
void CDrawXyAxsis::ClearLabel()
{
  m_clstrLabel.clear();
  m_bLabelMajor = false;
  m_ulLabelFlags = 0;
}

// A missing font falls back to m_fOwn, but a missing colour becomes an invalid one, which switches
// off that text or tick.
void CDrawXyAxsis::SetLabelStyle(const StructDrawXyAxis &stAxis, bool bMajor)
{
  m_bLabelMajor = bMajor;
  const QFont *pfFont = bMajor ? stAxis.pfMajorLabel : stAxis.pfLabel;
  const QColor *pclText = bMajor ? stAxis.pclMajorLabel : stAxis.pclLabel;
  const QColor *pclTick = bMajor ? stAxis.pclMajorTick : stAxis.pclTick;
  m_fLabel = pfFont ? *pfFont : m_fOwn;
  m_clLabel = pclText ? *pclText : QColor();
  m_iTickWidth = bMajor ? stAxis.iMajorTickWidth : stAxis.iTickWidth;
  m_iTickLength = bMajor ? stAxis.iMajorTickLength : stAxis.iTickLength;
  m_clTick = pclTick ? *pclTick : QColor();
}

// Tells whether a value gets a text and whether it is major. Both ends always pass and are major;
// without a usable map every value passes. With step 20 and major step 40, 60 is a plain tick, 80
// a major one and 70 gets no text. Negative values work too, as the remainders are only compared
// with zero.
bool CDrawXyAxsis::TickIsOnGrid(qint32 iValue, const StructDrawXyAxis &stAxis, const StructDrawXyAxisMap *pMap,
                                bool &bMajor)
{
  bMajor = iValue == stAxis.iMin || iValue == stAxis.iMax;
  if (pMap == nullptr || pMap->iStep <= 0 || pMap->iMajor <= 0 || bMajor)
    return true;
  if (iValue % pMap->iStep != 0)
    return false;
  bMajor = iValue % pMap->iMajor == 0;
  return true;
}

// A value off the grid still returns true, with an empty text: its tick and grid line are drawn
// without a number. False makes the callers skip the value altogether, or ends the layout.
bool CDrawXyAxsis::FormatXTickLabel(qint32 iValue, const StructDrawXyAxis *pAxis, const StructDrawXyAxisMap *pMap)
{
  ClearLabel();
  if (pAxis == nullptr || pAxis->iType != 0)
    return false;
  bool bMajor = false;
  if (TickIsOnGrid(iValue, *pAxis, pMap, bMajor))
    m_clstrLabel = QString::number(iValue);
  SetLabelStyle(*pAxis, bMajor);
  return true;
}

bool CDrawXyAxsis::FormatYTickLabel(qint32 iValue, const StructDrawXyAxis *pAxis, const StructDrawXyAxisMap *pMap)
{
  return FormatXTickLabel(iValue, pAxis, pMap);
}

// Levels are counted in hundredths of a dB: -4500 reads -45, -4550 gets one decimal and -4555 two.
// Otherwise it follows the rules of FormatXTickLabel.
bool CDrawXyAxsis::FormatLevelTickLabel(qint32 iValue, const StructDrawXyAxis *pAxis, const StructDrawXyAxisMap *pMap)
{
  ClearLabel();
  if (pAxis == nullptr || pAxis->iType != 0)
    return false;
  bool bMajor = false;
  if (TickIsOnGrid(iValue, *pAxis, pMap, bMajor))
  {
    // Whole dB where the level is one (every tick of the level steps); an end
    // between them keeps its hundredths, so it neither reads up to a dB off
    // nor repeats the label of the tick next to it.
    const int iDecimals = iValue % 100 == 0 ? 0 : iValue % 10 == 0 ? 1 : 2;
    m_clstrLabel = iDecimals == 0 ? QString::number(iValue / 100) : Shown_Number(iValue / 100.0, 'f', iDecimals);
  }
  SetLabelStyle(*pAxis, bMajor);
  return true;
}

// Sets the title as the current label, cut to 127 characters. The tick takes the title colour,
// which DrawXLabels uses for its closing line.
bool CDrawXyAxsis::FormatXTextLabel(const StructDrawXyAxis *pAxis)
{
  ClearLabel();
  if (pAxis == nullptr || pAxis->iType != 0)
    return false;
  m_clstrLabel = DrawXy_Text(pAxis->wszTitle).left(127);
  m_fLabel = pAxis->pfTitle ? *pAxis->pfTitle : m_fOwn;
  m_clLabel = pAxis->pclTitle ? *pAxis->pclTitle : QColor();
  m_iTickWidth = 0;
  m_iTickLength = 0;
  m_clTick = m_clLabel;
  return true;
}

bool CDrawXyAxsis::FormatYTextLabel(const StructDrawXyAxis *pAxis)
{
  return FormatXTextLabel(pAxis);
}

// Reads the rectangle and maps of a layout filled by Draw and needs no painter, so it can be
// called between paints. The X value goes to index 0 and the Y value to index 1; on false the
// array is left untouched.
bool CDrawXyAxsis::PointToValue(const QPoint &clPoint, const StructDrawXyLayout *pLayout, qint32 aiValue[2])
{
  if (pLayout == nullptr || aiValue == nullptr || !pLayout->rectPlot.contains(clPoint))
    return false;
  const StructDrawXyAxisMap &stX = pLayout->stMapX;
  const StructDrawXyAxisMap &stY = pLayout->stMapY;
  aiValue[0] = PixelToValue(clPoint.x(), stX.iOrigin, stX.dScale, stX.iMin, stX.iMax);
  aiValue[1] = PixelToValue(clPoint.y(), stY.iOrigin, stY.dScale, stY.iMin, stY.iMax);
  return true;
}
