/*
 * Lays out and paints the scales, titles and colour bar around an image plot. Begin stores the
 * painter, settings and output layout that the later steps dereference, RunLayout then divides the
 * inner rectangle among bar, scales and plot, and ComputeMaps turns the resulting plot size into
 * value-to-pixel maps. The drawing methods come last, because they use those rectangles and maps.
 * Label text, font, colours and tick sizes travel through shared members: a Format method fills
 * them, and TextSize, DrawText or DrawTickLabel uses them before the next Format call overwrites
 * them.
 */
#include "CDrawImageScales.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QRegion>
#include <cmath>
#include <cstdlib>

namespace
{
// Values for DrawTickLabel's iSide. Left and right share one branch, where tick width is measured
// vertically; the others share the default branch, where it is measured horizontally.
enum
{
  Side_Left = 0,  // ticks of a vertical axis pointing left, labels left
  Side_Right = 1, // ticks pointing right
  Side_Down = 2,  // ticks of a horizontal axis pointing down
  Side_Up = 3
};

// Takes width and height separately, so the result holds either box: 40x10 and 25x14 give 40x14.
QSize Merge(const QSize &a, const QSize &b)
{
  return QSize(qMax(a.width(), b.width()), qMax(a.height(), b.height()));
}
} // namespace

// The column count is also the number of palette entries DrawBar reads, one per pixel column.
CDrawImageScales::CDrawImageScales(int iBarColumns) : m_iBarColumns(iBarColumns) {}

// Clamps the value into the map's range, then scales its distance from the lower end. With range 0
// to 100, scale 2.0 and origin 200, value 30 lies 60 pixels away: pixel 260, or 140 when bReverse
// is set. The limits are widened to 64 bits because the difference of two qint32 values can
// overflow.
int CDrawImageScales::ValueToPixel(qint32 iValue, const StructDrawXyAxisMap &stMap)
{
  const qint64 llLower = qMin(stMap.iMin, stMap.iMax);
  const qint64 llUpper = qMax(stMap.iMin, stMap.iMax);
  qint64 llDistance = 0;
  // The upper end uses the stored iRange, the same number ComputeMap divided by, so it lands on
  // the last pixel of the axis.
  if (iValue >= llUpper)
    llDistance = stMap.iRange;
  else if (iValue > llLower)
    llDistance = qint64(iValue) - llLower;
  const double dOffset = double(llDistance) * stMap.dScale;
  return int(stMap.bReverse ? double(stMap.iOrigin) - dOffset : double(stMap.iOrigin) + dOffset);
}

// The inverse of ValueToPixel for both axes: aiValue[0] comes from x, aiValue[1] from y. It
// returns false and leaves aiValue alone outside the plot. The maps it reads are put into the
// layout by DrawXLabels and DrawYLabels, so the layout must come from a finished drawing.
bool CDrawImageScales::PointToValue(const QPoint &clPoint, const StructDrawImageLayout &stLayout, qint32 aiValue[2])
{
  if (!stLayout.rectPlot.contains(clPoint))
    return false;
  // The distance to the origin is taken absolute, which serves both directions, and is rounded to
  // the nearest unit. With origin 50, scale 2.0 and iMin 10, pixel 55 gives 2.5, rounded up to 3,
  // so value 13. A scale of zero would divide by zero and yields the minimum instead.
  const auto Map = [](int iPixel, const StructDrawXyAxisMap &stMap) {
    qint64 llValue = stMap.iMin;
    if (stMap.dScale > 0.0)
      llValue += qint64(std::floor(std::abs(double(iPixel) - double(stMap.iOrigin)) / stMap.dScale + 0.5));
    llValue = qMin<qint64>(llValue, stMap.iMax);
    llValue = qMax<qint64>(llValue, stMap.iMin);
    return qint32(llValue);
  };
  aiValue[0] = Map(clPoint.x(), stLayout.stMapX);
  aiValue[1] = Map(clPoint.y(), stLayout.stMapY);
  return true;
}

// Measures against the painter's own device where there is one, so that sizes match its
// resolution. The mnemonic flag is the one DrawText uses; without it an ampersand would be
// measured differently from how it is drawn.
QSize CDrawImageScales::TextSize(const QString &clstrText, const QFont *pFont) const
{
  const QFont fFont = pFont ? *pFont : QFont();
  QPaintDevice *pDevice = m_pPainter ? m_pPainter->device() : nullptr;
  const QFontMetrics clMetrics = pDevice ? QFontMetrics(fFont, pDevice) : QFontMetrics(fFont);
  // Empty text must have no height either: callers test the size with isEmpty to leave out gaps
  // and bar texts.
  if (clstrText.isEmpty())
    return QSize(0, 0);
  return clMetrics.size(Qt::TextShowMnemonic, clstrText);
}

// Draws nothing and reports success.
bool CDrawImageScales::DrawMarkers() { return true; }

// Resets only the text and the two flags. Font, colours and tick sizes keep their last values
// until SetLabelStyle or a title format replaces them.
void CDrawImageScales::ClearLabel()
{
  m_clstrLabel.clear();
  m_bLabelMajor = false;
  m_bDoubleBox = false;
}

// Copies the major or the normal set of fonts, colours and tick sizes into the shared label state.
// A missing colour becomes an invalid QColor, which DrawText and DrawTickLabel take as a sign to
// draw nothing; a missing font becomes the default font.
void CDrawImageScales::SetLabelStyle(const StructDrawImageAxis &stAxis, bool bMajor)
{
  m_bLabelMajor = bMajor;
  const QFont *pFont = bMajor ? stAxis.pfMajorLabel : stAxis.pfLabel;
  const QColor *pColour = bMajor ? stAxis.pclMajorLabel : stAxis.pclLabel;
  const QColor *pTick = bMajor ? stAxis.pclMajorTick : stAxis.pclTick;
  m_fLabel = pFont ? *pFont : QFont();
  m_clLabel = pColour ? *pColour : QColor();
  m_iTickWidth = bMajor ? stAxis.iMajorTickWidth : stAxis.iTickWidth;
  m_iTickLength = bMajor ? stAxis.iMajorTickLength : stAxis.iTickLength;
  m_clTick = pTick ? *pTick : QColor();
}

// Decides whether a value gets its number and whether it counts as major. Both ends of the axis
// are shown as major. Without a map or a usable step nothing is hidden, which the layout relies on
// when it measures the end labels.
bool CDrawImageScales::TickOnGrid(qint32 iValue, const StructDrawImageAxis &stAxis, const StructDrawXyAxisMap *pMap,
                                  bool bHideOffGridAlways, bool &bMajor)
{
  const bool bEnd = iValue == stAxis.iMin || iValue == stAxis.iMax;
  bMajor = bEnd;
  if (!pMap || pMap->iStep <= 0 || pMap->iMajor <= 0 || bEnd)
    return true;
  const bool bOnStep = iValue % pMap->iStep == 0;
  // A value off the step is hidden only if the axis itself starts on a multiple, unless the caller
  // insists. With step 10 and a start at 5, the ticks fall on 15, 25 and so on; hiding those would
  // leave the scale without numbers.
  if (!bOnStep && (bHideOffGridAlways || stAxis.iMin % pMap->iStep == 0))
    return false;
  bMajor = iValue % pMap->iMajor == 0;
  return true;
}

// Common first part of formatting a frequency label. It returns -1 for an axis it cannot label, 0
// when the label is finished and stays empty, and 1 when the caller still has to set both text and
// style. bEnd is set only when the map has a usable step.
int CDrawImageScales::FrequencyTickStart(qint32 v, const StructDrawImageAxis *pAxis, const StructDrawXyAxisMap *pMap,
                                         bool &bEnd)
{
  ClearLabel();
  bEnd = false;
  if (!pAxis)
    return -1;
  // Tested before the axis type, so an axis ending at 0 gets blank labels whatever its type.
  if (pAxis->iMax == 0)
  {
    SetLabelStyle(*pAxis, false);
    return 0;
  }
  if (pAxis->iType != 0)
    return -1;
  if (pMap && pMap->iStep > 0 && pMap->iMajor > 0)
  {
    bEnd = v == pAxis->iMin || v == pAxis->iMax;
    if (!bEnd && v % pMap->iStep != 0)
    {
      SetLabelStyle(*pAxis, false);
      return 0;
    }
  }
  return 1;
}

// Returns true even when the number is hidden: the text is then empty, but the style is set, so
// the drawing loops still paint the tick mark. False means that the axis cannot be labelled at
// all.
bool CDrawImageScales::FormatXTickLabel(qint32 iValue, const StructDrawImageAxis *pAxis,
                                        const StructDrawXyAxisMap *pMap)
{
  ClearLabel();
  if (!pAxis || (pAxis->iType != 0 && pAxis->iType != 1))
    return false;
  bool bMajor = false;
  if (TickOnGrid(iValue, *pAxis, pMap, false, bMajor))
    m_clstrLabel = QString::number(iValue);
  SetLabelStyle(*pAxis, bMajor);
  return true;
}

bool CDrawImageScales::FormatYTickLabel(qint32 iValue, const StructDrawImageAxis *pAxis,
                                        const StructDrawXyAxisMap *pMap)
{
  // The qualified call bypasses virtual dispatch. Otherwise a class that overrides the X labels,
  // as the density diagram does, would change its Y labels too.
  return CDrawImageScales::FormatXTickLabel(iValue, pAxis, pMap);
}

// Loads the axis title, cut to 127 characters, into the shared label state. The tick width of zero
// keeps DrawTickLabel from painting a mark for it.
bool CDrawImageScales::FormatXTextLabel(const StructDrawImageAxis *pAxis)
{
  ClearLabel();
  if (!pAxis)
    return false;
  m_clstrLabel = DrawXy_Text(pAxis->wszTitle).left(127);
  m_fLabel = pAxis->pfTitle ? *pAxis->pfTitle : QFont();
  m_clLabel = pAxis->pclTitle ? *pAxis->pclTitle : QColor();
  m_iTickWidth = 0;
  m_iTickLength = 0;
  m_clTick = m_clLabel;
  return true;
}

bool CDrawImageScales::FormatYTextLabel(const StructDrawImageAxis *pAxis) { return FormatXTextLabel(pAxis); }

// Reduces the flag bits to none, above or below. Layout code asks here instead of reading the
// flags, so bar, scale and plot agree on where the bar is.
quint32 CDrawImageScales::BarPosition() const
{
  const quint32 ulPosition = (m_pCommon->ulFlags & DRAWIMAGE_BAR_MASK) >> DRAWIMAGE_BAR_SHIFT;
  // Vertical bars beside the plot are not laid out; 5 to 7 sit below.
  if (ulPosition == 3 || ulPosition == 4)
    return DRAWIMAGE_BAR_NONE;
  return ulPosition >= 5 ? DRAWIMAGE_BAR_BELOW : ulPosition;
}

// 0 puts the scale at the bottom, 1 at the top and 2 across the middle; 3 is treated as 0.
quint32 CDrawImageScales::PlaceX() const
{
  const quint32 ul = m_pCommon->stAxisX.ulPlacement & DRAWXY_PLACE_MASK;
  return ul == 3 ? 0 : ul;
}

// 0 puts the scale at the left, 1 at the right and 2 in the middle; 3 is treated as 0. It reads
// the copy of the Y axis made in Begin, not the settings.
quint32 CDrawImageScales::PlaceY() const
{
  const quint32 ul = m_stAxisY.ulPlacement & DRAWXY_PLACE_MASK;
  return ul == 3 ? 0 : ul;
}

// Must succeed before any layout or drawing. The three pointers are kept, not copied, so painter,
// settings and layout have to outlive the whole drawing. pclstrBarTexts is either null or points
// to three strings. On a null argument it fails without changing any member.
bool CDrawImageScales::Begin(QPainter *pPainter, const StructDrawImageCommon *pSettings,
                             StructDrawImageLayout *pLayout, const QString *pclstrBarTexts)
{
  if (!pPainter || !pSettings || !pLayout)
    return false;
  m_pPainter = pPainter;
  m_pCommon = pSettings;
  m_pLayout = pLayout;
  for (int i = 0; i < 3; ++i)
    m_aclstrBarText[i] = pclstrBarTexts ? pclstrBarTexts[i] : QString();
  m_rectInner = pSettings->rectOuter;
  // Each side moves inwards by its margin plus the frame width: a margin of 5 and a frame of 1
  // move it by 6 pixels. Unframed drawings use the whole outer rectangle.
  if (pSettings->ulFlags & DRAWIMAGE_FLAG_FRAMED)
    m_rectInner.adjust(pSettings->iMarginLeft + pSettings->iFrameWidth, pSettings->iMarginTop + pSettings->iFrameWidth,
                       -(pSettings->iMarginRight + pSettings->iFrameWidth),
                       -(pSettings->iMarginBottom + pSettings->iFrameWidth));
  // A working copy, so the Y axis can differ from the caller's constant settings. Layout, maps and
  // Y labels use it.
  m_stAxisY = pSettings->stAxisY;
  return true;
}

// The order matters: the X scale is placed in what the bar leaves over, the Y scale takes its
// label height from the X scale, and the plot is cut back to the strips of both. The rectangles
// are cleared first so that a scale now switched off leaves nothing from an earlier run.
bool CDrawImageScales::RunLayout()
{
  m_rectScaleX = m_rectScaleY = m_rectStripX = m_rectStripY = QRect();
  m_rectTitleX = m_rectTitleY = QRect();
  m_sizeLabelX = m_sizeLabelY = QSize();
  LayoutBar();
  if (!LayoutScaleX() || !LayoutScaleY())
    return false;
  LayoutPlot();
  return true;
}

// Reserves a full-width row for the bar, as high as a sample text plus 6 pixels. The bar's
// horizontal position is settled later in DrawBar, when the strip is known. With no bar, or a font
// without size, m_rectBar stays empty and the other steps take that as no bar.
void CDrawImageScales::LayoutBar()
{
  m_rectBar = QRect();
  m_sizeBar = QSize();
  for (QSize &size : m_asizeBarText)
    size = QSize();
  const quint32 ulPosition = BarPosition();
  if (ulPosition == DRAWIMAGE_BAR_NONE)
    return;
  m_sizeSample = TextSize(QStringLiteral("ABC"), m_pCommon->stAxisX.pfLabel);
  if (m_sizeSample.isEmpty())
    return;
  m_sizeSample.rwidth() += 4;
  if (m_pCommon->ulFlags & DRAWIMAGE_FLAG_BAR_TEXTS)
  {
    // The third text uses the Y label font and falls back to the X one. DrawBar makes the same
    // choice; if they differed, the measured width would not fit the drawn text.
    const QFont *pTimeFont = m_pCommon->stAxisY.pfLabel ? m_pCommon->stAxisY.pfLabel : m_pCommon->stAxisX.pfLabel;
    m_asizeBarText[0] = TextSize(m_aclstrBarText[0], m_pCommon->stAxisX.pfLabel);
    m_asizeBarText[1] = TextSize(m_aclstrBarText[1], m_pCommon->stAxisX.pfLabel);
    m_asizeBarText[2] = TextSize(m_aclstrBarText[2], pTimeFont);
  }
  m_sizeBar = QSize(m_iBarColumns, m_sizeSample.height() + 6);
  m_rectBar = m_rectInner;
  // QRect edges are inclusive, so a height of 20 gives a rectangle of 21 rows here.
  if (ulPosition == DRAWIMAGE_BAR_ABOVE)
    m_rectBar.setBottom(m_rectBar.top() + m_sizeBar.height());
  else
    m_rectBar.setTop(m_rectBar.bottom() - m_sizeBar.height());
  m_pLayout->rectBar = m_rectBar;
}

// Finds the label box from the title and the two end values, derives the depth of the scale from
// it, and places scale, strip and title box. A scale that is switched off counts as success.
bool CDrawImageScales::LayoutScaleX()
{
  if (!(m_pCommon->ulFlags & DRAWIMAGE_FLAG_SCALE_X))
    return true;
  const StructDrawImageAxis &stAxis = m_pCommon->stAxisX;
  if (stAxis.iType != 0 || !FormatXTextLabel(&stAxis))
    return false;
  m_sizeLabelX = TextSize(m_clstrLabel, &m_fLabel);
  m_iTitleWidthX = m_sizeLabelX.width();
  // No map is passed because maps depend on the plot size, which is not known yet.
  if (!FormatXTickLabel(stAxis.iMin, &stAxis, nullptr))
    return false;
  m_sizeLabelX = Merge(m_sizeLabelX, TextSize(m_clstrLabel, &m_fLabel) + QSize(4, 0));
  if (!FormatXTickLabel(stAxis.iMax, &stAxis, nullptr))
    return false;
  const QSize sizeMax = TextSize(m_clstrLabel, &m_fLabel) + QSize(4, 0);
  m_sizeLabelX = Merge(m_sizeLabelX, sizeMax);
  // Room for title and highest value side by side: DrawXLabels writes the title at the left of
  // this box and the value at the right.
  const int iTitleBoxWidth = m_iTitleWidthX + sizeMax.width() + 3;
  m_iExtentX = m_sizeLabelX.width();

  // Label height, gap and longest tick add up, with iMinExtent as the lower limit. Height 14, gap
  // 2 and ticks of 4 and 6 give 22; with a minimum of 30 the depth is 30. Without a label the gap
  // is dropped.
  int iDepth = m_sizeLabelX.height() + (m_sizeLabelX.isEmpty() ? 0 : stAxis.iLabelGap);
  iDepth = qMax(stAxis.iMinExtent, iDepth + qMax(stAxis.iTickLength, stAxis.iMajorTickLength));

  QRect rectArea = m_rectInner;
  if (!m_rectBar.isEmpty())
  {
    if (BarPosition() == DRAWIMAGE_BAR_BELOW)
      rectArea.setBottom(m_rectBar.top());
    else
      rectArea.setTop(m_rectBar.bottom());
  }
  // The strip starts as a copy for its left and right edges; the placement below sets its top and
  // bottom so that it lies on the plot side of the scale.
  QRect rectStrip = rectArea;
  switch (PlaceX())
  {
  case 1:
    rectArea.setBottom(rectArea.top() + iDepth);
    rectStrip.setTop(rectArea.bottom());
    rectStrip.setBottom(rectStrip.top() + stAxis.iStripWidth);
    break;
  case 2:
    rectArea.setTop(rectArea.center().y() + (stAxis.iStripWidth + 1) / 2);
    rectArea.setBottom(rectArea.top() + iDepth);
    rectStrip.setBottom(rectArea.top());
    rectStrip.setTop(rectStrip.bottom() - stAxis.iStripWidth);
    break;
  default:
    rectArea.setTop(rectArea.bottom() - iDepth);
    rectStrip.setBottom(rectArea.top());
    rectStrip.setTop(rectStrip.bottom() - stAxis.iStripWidth);
    break;
  }
  m_rectScaleX = rectArea;
  m_rectStripX = rectStrip;
  m_rectTitleX = QRect(QPoint(rectStrip.left(), rectArea.top()), QPoint(rectStrip.right(), rectArea.bottom()));
  // The title box takes the end where the highest value lies: the left with a Y scale on the
  // right, since ComputeMap then runs X from right to left, otherwise the right.
  if ((m_stAxisY.ulPlacement & DRAWXY_PLACE_MASK) == 1)
    m_rectTitleX.setRight(m_rectTitleX.left() + iTitleBoxWidth);
  else
    m_rectTitleX.setLeft(m_rectTitleX.right() - iTitleBoxWidth);
  m_pLayout->rectTitleX = m_rectTitleX;
  return !rectArea.isEmpty();
}

// Works like LayoutScaleX with the directions exchanged, but also accepts axis type 1.
bool CDrawImageScales::LayoutScaleY()
{
  if (!(m_pCommon->ulFlags & DRAWIMAGE_FLAG_SCALE_Y))
    return true;
  const StructDrawImageAxis &stAxis = m_stAxisY;
  if ((stAxis.iType != 0 && stAxis.iType != 1) || !FormatYTextLabel(&stAxis))
    return false;
  const QSize sizeTitle = TextSize(m_clstrLabel, &m_fLabel);
  m_sizeLabelY = sizeTitle + QSize(3, 0);
  m_iTitleHeightY = sizeTitle.height();
  if (!FormatYTickLabel(stAxis.iMin, &stAxis, nullptr))
    return false;
  m_sizeLabelY = Merge(m_sizeLabelY, TextSize(m_clstrLabel, &m_fLabel) + QSize(3, 0));
  if (!FormatYTickLabel(stAxis.iMax, &stAxis, nullptr))
    return false;
  const QSize sizeMax = TextSize(m_clstrLabel, &m_fLabel);
  m_sizeLabelY = Merge(m_sizeLabelY, sizeMax);
  m_iTitleHeightY += sizeMax.width() + 3;
  // Y labels are stacked, so the room each one needs is a height. It comes from the X label box,
  // which is why LayoutScaleX has to run first.
  m_iExtentY = (m_pCommon->ulFlags & DRAWIMAGE_FLAG_SCALE_X) ? m_sizeLabelX.height() : 0;

  int iWidth = m_sizeLabelY.width() + (m_sizeLabelY.isEmpty() ? 0 : stAxis.iLabelGap);
  iWidth = qMax(stAxis.iMinExtent, iWidth + qMax(stAxis.iTickWidth, stAxis.iMajorTickWidth));

  QRect rectArea = m_rectInner;
  QRect rectStrip = m_rectInner;
  switch (PlaceY())
  {
  case 1:
    rectArea.setLeft(rectArea.right() - iWidth);
    rectStrip.setRight(rectArea.left());
    rectStrip.setLeft(rectStrip.right() - stAxis.iStripWidth);
    break;
  case 2:
    // In the middle the strip is centred first and the scale is then set to its left.
    rectStrip.setLeft(m_rectInner.center().x() - (stAxis.iStripWidth + 1) / 2);
    rectStrip.setRight(rectStrip.left() + stAxis.iStripWidth - 1);
    rectArea.setRight(rectStrip.left() - 1);
    rectArea.setLeft(rectArea.right() - iWidth);
    break;
  default:
    rectArea.setRight(rectArea.left() + iWidth);
    rectStrip.setLeft(rectArea.right());
    rectStrip.setRight(rectStrip.left() + stAxis.iStripWidth);
    break;
  }
  m_rectScaleY = rectArea;
  m_rectStripY = rectStrip;
  m_rectTitleY = QRect(QPoint(rectArea.left(), rectStrip.top()), QPoint(rectArea.right(), rectStrip.bottom()));
  // Keeps the Y title away from the X scale: at the bottom when that scale is on top, otherwise at
  // the top.
  if (PlaceX() == 1)
    m_rectTitleY.setTop(m_rectTitleY.bottom() - m_iTitleHeightY);
  else
    m_rectTitleY.setBottom(m_rectTitleY.top() + m_iTitleHeightY);
  m_pLayout->rectTitleY = m_rectTitleY;
  return !rectArea.isEmpty();
}

// Cuts the plot back to the strips, which lie between it and the scales, and stretches the strips
// so that they meet at the corner. A scale placed in the middle takes nothing away and is drawn
// over the plot.
void CDrawImageScales::LayoutPlot()
{
  QRect rectPlot = m_rectInner;
  const bool bX = m_pCommon->ulFlags & DRAWIMAGE_FLAG_SCALE_X;
  const bool bY = m_pCommon->ulFlags & DRAWIMAGE_FLAG_SCALE_Y;
  if (bX && PlaceX() == 0)
  {
    rectPlot.setBottom(m_rectStripX.top() - 1);
    m_rectStripY.setBottom(m_rectStripX.bottom() - 1);
  }
  else if (bX && PlaceX() == 1)
  {
    rectPlot.setTop(m_rectStripX.bottom() + 1);
    m_rectStripY.setTop(m_rectStripX.top() + 1);
  }
  if (bY && PlaceY() == 0)
  {
    rectPlot.setLeft(m_rectStripY.right() + 1);
    m_rectStripX.setLeft(m_rectStripY.left());
  }
  else if (bY && PlaceY() == 1)
  {
    rectPlot.setRight(m_rectStripY.left() - 1);
    m_rectStripX.setRight(m_rectStripY.right() - 1);
  }
  if (!bX && !m_rectBar.isEmpty())
  {
    // Without a frequency scale the bar still keeps its own row.
    if (BarPosition() == DRAWIMAGE_BAR_BELOW)
      rectPlot.setBottom(qMin(rectPlot.bottom(), m_rectBar.top() - 1));
    else
      rectPlot.setTop(qMax(rectPlot.top(), m_rectBar.bottom() + 1));
  }
  m_rectPlot = rectPlot;
  // The maps are computed from this working copy, while m_rectPlot stays the laid-out area.
  m_rectPlotWork = rectPlot;
  m_pLayout->rectPlot = rectPlot;
}

// Fills one axis map: range, pixels per unit, tick step, origin and direction. An axis 201 pixels
// long from 0 to 100 has a scale of 200 / 100 = 2.0, which puts 100 exactly on the last pixel.
// iExtent is the space one label needs along the axis.
bool CDrawImageScales::ComputeMap(StructDrawXyAxisMap &stMap, int &iOffset, const StructDrawImageAxis &stAxis,
                                  int iLength, int iExtent, bool bX, bool bRangeOnlyAscending) const
{
  if (stAxis.iType != 0 && stAxis.iType != 1)
    return false;
  stMap = StructDrawXyAxisMap();
  stMap.iType = stAxis.iType;
  stMap.iMin = stAxis.iMin;
  stMap.iMax = stAxis.iMax;
  // A descending range counts as zero when bRangeOnlyAscending is set, otherwise by its absolute
  // size. The difference is formed in 64 bits and capped to fit iRange.
  const qint64 llRange = bRangeOnlyAscending ? qMax<qint64>(0, qint64(stAxis.iMax) - stAxis.iMin)
                                             : std::llabs(qint64(stAxis.iMax) - stAxis.iMin);
  stMap.iRange = qint32(qMin<qint64>(llRange, 0x7FFFFFFF));
  // The divisor is at least 1, so an axis whose ends coincide does not divide by zero.
  stMap.dScale = double(iLength - 1) / double(qMax<qint64>(1, stMap.iRange));
  // A step of -1 remains when no candidate fits; the label methods then write only the end values
  // and the title.
  stMap.iStep = -1;
  stMap.iMajor = -1;
  // Takes the first step whose labels fit with 3 pixels between them, so the order of aiStep
  // decides. With range 100, 201 pixels and an extent of 20, step 10 needs 11 * 23 = 253 and
  // fails, while step 20 needs 6 * 23 = 138 and is taken. A step of zero or less, or one larger
  // than the range, ends the search.
  for (int i = 0; i < DRAWXY_STEP_CAPACITY; ++i)
  {
    const qint64 llStep = stAxis.aiStep[i];
    if (llStep <= 0 || stMap.iRange / llStep + 1 < 2)
      break;
    if (qint64(iLength) - 1 >= (stMap.iRange / llStep + 1) * (qint64(iExtent) + 3))
    {
      stMap.iStep = qint32(llStep);
      stMap.iMajor = stAxis.aiMajor[i];
      break;
    }
  }
  // Origin and direction must change together, or values would run out of the plot. Unmirrored, X
  // starts at the left edge and adds; Y starts at the bottom edge and subtracts, because pixel
  // rows count downwards.
  const bool bMirror = PlaceY() == 1;
  if (bX)
  {
    stMap.iOrigin = bMirror ? m_rectPlotWork.right() : m_rectPlotWork.left();
    stMap.bReverse = bMirror;
  }
  else
  {
    stMap.iOrigin = bMirror ? m_rectPlotWork.top() : m_rectPlotWork.bottom();
    stMap.bReverse = !bMirror;
  }
  // Distance from the scale's edge to its labels, enough to clear the longest tick.
  iOffset = stAxis.iLabelGap + qMax(stAxis.iTickLength, stAxis.iMajorTickLength);
  return true;
}

// Needs the plot from RunLayout. The map of a scale that is switched off is left as it was.
bool CDrawImageScales::ComputeMaps(bool bRangeOnlyAscending)
{
  if ((m_pCommon->ulFlags & DRAWIMAGE_FLAG_SCALE_X) &&
      !ComputeMap(m_stMapX, m_iOffsetX, m_pCommon->stAxisX, m_rectPlotWork.width(), m_iExtentX, true,
                  bRangeOnlyAscending))
    return false;
  if ((m_pCommon->ulFlags & DRAWIMAGE_FLAG_SCALE_Y) &&
      !ComputeMap(m_stMapY, m_iOffsetY, m_stAxisY, m_rectPlotWork.height(), m_iExtentY, false, bRangeOnlyAscending))
    return false;
  return true;
}

// Mode 0 paints nothing, 1 the whole outer rectangle, 2 the outer rectangle without the plot and 3
// the plot alone. Other modes fail, but only for framed drawings; unframed ones have no
// background.
bool CDrawImageScales::DrawBackground()
{
  if (!(m_pCommon->ulFlags & DRAWIMAGE_FLAG_FRAMED))
    return true;
  const int iMode = m_pCommon->iBackgroundMode;
  if (iMode < 0 || iMode > 3)
    return false;
  if (iMode == 0)
    return true;
  const QRect rectFill = iMode == 3 ? m_rectPlot : m_pCommon->rectOuter;
  if (iMode == 2)
    m_pPainter->setClipRegion(QRegion(m_pCommon->rectOuter).subtracted(QRegion(m_rectPlot)));
  const QColor clTop = m_pCommon->pclBackground ? *m_pCommon->pclBackground : QColor(Qt::black);
  if (m_pCommon->pclBackground2)
  {
    QLinearGradient clGradient(rectFill.topLeft(), rectFill.bottomLeft());
    clGradient.setColorAt(0.0, clTop);
    clGradient.setColorAt(1.0, *m_pCommon->pclBackground2);
    m_pPainter->fillRect(rectFill, clGradient);
  }
  else
    m_pPainter->fillRect(rectFill, clTop);
  // Ends the clip of mode 2, which would otherwise cut off whatever is drawn into the plot
  // afterwards.
  m_pPainter->setClipping(false);
  return true;
}

// Paints one pixel column per palette entry, so pPalette must hold at least m_iBarColumns colours.
// The painter state is saved and restored around the clip, pen and font changes.
void CDrawImageScales::DrawBar(const quint32 *pPalette)
{
  if (m_rectBar.isEmpty() || !pPalette)
    return;
  m_pPainter->save();
  m_pPainter->setClipRect(m_rectBar);
  // Centres the bar on the X strip, and so on the plot, unless the strip is narrower than the bar
  // or absent.
  const QRect &rectCentre = m_rectStripX.width() < m_iBarColumns ? m_rectBar : m_rectStripX;
  const int iCentre = rectCentre.left() + rectCentre.width() / 2;
  // With 100 columns and a centre at 190 the box starts at 140: the colours fill 140 to 239 and
  // the outline runs from 140 to 240.
  QRect rectBox(QPoint(iCentre - m_iBarColumns / 2, m_rectBar.top()), QPoint(0, m_rectBar.bottom()));
  rectBox.setRight(rectBox.left() + m_iBarColumns);
  for (int i = 0; i < m_iBarColumns; ++i)
    m_pPainter->fillRect(QRect(rectBox.left() + i, rectBox.top(), 1, rectBox.height()), QColor::fromRgb(pPalette[i] | 0xFF000000u));
  m_pPainter->setRenderHint(QPainter::Antialiasing, false);
  m_pPainter->setPen(QPen(Qt::black, 1));
  m_pPainter->setBrush(Qt::NoBrush);
  m_pPainter->drawRect(rectBox.adjusted(0, 0, -1, -1));

  if (m_pCommon->ulFlags & DRAWIMAGE_FLAG_BAR_TEXTS)
  {
    // Uses the colour left by the last formatted label, so the calls made before DrawBar decide
    // it.
    m_pPainter->setPen(m_clLabel);
    const QFont fLow = m_pCommon->stAxisX.pfLabel ? *m_pCommon->stAxisX.pfLabel : m_pPainter->font();
    const QFont *pTime = m_pCommon->stAxisY.pfLabel ? m_pCommon->stAxisY.pfLabel : m_pCommon->stAxisX.pfLabel;
    const QFont fTime = pTime ? *pTime : m_pPainter->font();
    // Left edge of what is already placed; the third text goes to the left of it. With the box at
    // 140 and a first text 30 wide, that text starts at 104, and a third text 50 wide starts at
    // 48.
    int iLeft = rectBox.left();
    if (!m_asizeBarText[0].isEmpty())
    {
      const int w = m_asizeBarText[0].width();
      const QRect rect(rectBox.left() - w - 6, rectBox.top(), w + 3, rectBox.height());
      m_pPainter->setFont(fLow);
      m_pPainter->drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextShowMnemonic, m_aclstrBarText[0]);
      iLeft = rect.left();
    }
    if (!m_asizeBarText[1].isEmpty())
    {
      const int w = m_asizeBarText[1].width();
      const QRect rect(rectBox.right() + 3, rectBox.top(), w + 3, rectBox.height());
      m_pPainter->setFont(fLow);
      m_pPainter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, m_aclstrBarText[1]);
    }
    if (!m_asizeBarText[2].isEmpty())
    {
      const int w = m_asizeBarText[2].width();
      QRect rect(iLeft - w - 6, rectBox.top(), w + 3, rectBox.height());
      // Widens the box to the start of the strip if there is room. The text is left-aligned, so
      // this moves it to the strip's left end.
      if (m_rectStripX.left() < rect.left())
        rect.setLeft(m_rectStripX.left());
      m_pPainter->setFont(fTime);
      m_pPainter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, m_aclstrBarText[2]);
    }
  }
  m_pPainter->restore();
}

// Draws with the shared label font and colour. An invalid colour, which is how an unset one
// arrives, suppresses the text.
void CDrawImageScales::DrawText(const QRect &rect, int iFlags, const QString &clstrText)
{
  if (clstrText.isEmpty() || !m_clLabel.isValid())
    return;
  m_pPainter->setFont(m_fLabel);
  m_pPainter->setPen(m_clLabel);
  m_pPainter->setBrush(Qt::NoBrush);
  m_pPainter->drawText(rect, iFlags | Qt::TextShowMnemonic, clstrText);
}

// Draws one tick and its label from the shared label state. clPoint lies on the scale's edge,
// iOffset is the distance from there to the label, and sizeBox is the common label box.
// m_bDoubleBox doubles that box along the axis around the same centre.
void CDrawImageScales::DrawTickLabel(QPoint clPoint, int iSide, int iOffset, const QSize &sizeBox,
                                     const QRect &rectAvoid)
{
  const int iHalf = m_iTickWidth / 2;
  const int x = clPoint.x();
  const int y = clPoint.y();
  QRect rectTick;
  QRect rectLabel;
  int iAlign = 0;
  const int w = sizeBox.width();
  const int h = sizeBox.height();
  switch (iSide)
  {
  case Side_Right:
  case Side_Left:
  {
    // Centres the tick on the value: a width of 3 at y = 50 covers rows 49 to 51.
    rectTick.setTop(y - iHalf);
    rectTick.setBottom(rectTick.top() + m_iTickWidth - 1);
    const int iHeight = m_bDoubleBox ? 2 * h : h;
    if (iSide == Side_Right)
    {
      rectTick.setLeft(x);
      rectTick.setRight(x + m_iTickLength);
      rectLabel = QRect(x + iOffset, y - iHeight / 2, w + 1, iHeight);
      iAlign = Qt::AlignLeft | Qt::AlignVCenter;
    }
    else
    {
      rectTick.setRight(x);
      rectTick.setLeft(x - m_iTickLength);
      rectLabel = QRect(QPoint(x - iOffset - w, y - iHeight / 2), QPoint(x - iOffset, y - iHeight / 2 + iHeight - 1));
      iAlign = Qt::AlignRight | Qt::AlignTop;
    }
    break;
  }
  default:
  {
    rectTick.setLeft(x - iHalf);
    rectTick.setRight(rectTick.left() + m_iTickWidth - 1);
    const int iWidth = m_bDoubleBox ? 2 * w : w;
    if (iSide == Side_Down)
    {
      rectTick.setTop(y);
      rectTick.setBottom(y + m_iTickLength);
      rectLabel = QRect(x - iWidth / 2, y + iOffset, iWidth, h + 1);
      iAlign = Qt::AlignHCenter | Qt::AlignTop;
    }
    else
    {
      rectTick.setBottom(y);
      rectTick.setTop(y - m_iTickLength);
      rectLabel = QRect(QPoint(x - iWidth / 2, y - iOffset - h), QPoint(x - iWidth / 2 + iWidth - 1, y - iOffset));
      iAlign = Qt::AlignHCenter | Qt::AlignBottom;
    }
    break;
  }
  }
  if (m_clTick.isValid() && m_iTickWidth > 0)
    m_pPainter->fillRect(rectTick, m_clTick);
  // A label that would touch the title box is left out, but its tick is already painted and stays.
  if (!m_clstrLabel.isEmpty() && !rectLabel.intersects(rectAvoid))
    DrawText(rectLabel, iAlign | Qt::TextDontClip, m_clstrLabel);
}

// Draws ticks and numbers at each step, then title and highest value in the title box. It also
// hands the map to the layout, where PointToValue needs it.
bool CDrawImageScales::DrawXLabels()
{
  if (!(m_pCommon->ulFlags & DRAWIMAGE_FLAG_SCALE_X))
    return true;
  const StructDrawImageAxis &stAxis = m_pCommon->stAxisX;
  if (stAxis.iType != 0)
    return false;
  const bool bUp = PlaceX() == 1;
  const int y = bUp ? m_rectScaleX.bottom() : m_rectScaleX.top();
  m_pLayout->stMapX = m_stMapX;
  bool bLabels = true;
  if (m_stMapX.iStep > 0)
  {
    bool bAny = false;
    if (stAxis.iMax >= stAxis.iMin)
      for (qint64 v = stAxis.iMin; v <= stAxis.iMax; v += m_stMapX.iStep)
        if (FormatXTickLabel(qint32(v), &stAxis, &m_stMapX))
        {
          bAny = true;
          DrawTickLabel(QPoint(ValueToPixel(qint32(v), m_stMapX), y), bUp ? Side_Up : Side_Down, m_iOffsetX,
                        m_sizeLabelX, m_rectTitleX);
        }
    // If no step could be formatted, for instance on a descending axis, title and end values are
    // left out as well.
    bLabels = bAny;
  }
  if (bLabels)
  {
    // Numbers from the loop that touch the title box were dropped, so the highest value is written
    // here in their place.
    if (FormatXTickLabel(stAxis.iMax, &stAxis, &m_stMapX))
      DrawText(m_rectTitleX, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, m_clstrLabel);
    if (FormatXTextLabel(&stAxis))
      DrawText(m_rectTitleX, Qt::AlignLeft | Qt::AlignVCenter, m_clstrLabel);
    // Without a step the loop drew nothing, so the lowest value is added too. It has to be
    // formatted again because the title has just replaced the shared label.
    if (m_stMapX.iStep <= 0 && FormatXTickLabel(stAxis.iMin, &stAxis, &m_stMapX))
    {
      const int iWidth = TextSize(m_clstrLabel, &m_fLabel).width();
      const QRect rect(ValueToPixel(stAxis.iMin, m_stMapX), m_rectTitleX.top(), iWidth, m_rectTitleX.height());
      DrawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, m_clstrLabel);
    }
  }
  // Painted after the ticks, so it covers the pixel row where they meet the strip.
  if (stAxis.pclStrip)
    m_pPainter->fillRect(m_rectStripX, *stAxis.pclStrip);
  return true;
}

// The Y counterpart of DrawXLabels. It orders the limits itself, so descending axes are labelled
// too. bAllowReversed lets the axis flag turn the numbering round.
bool CDrawImageScales::DrawYLabels(bool bAllowReversed)
{
  if (!(m_pCommon->ulFlags & DRAWIMAGE_FLAG_SCALE_Y))
    return true;
  const StructDrawImageAxis &stAxis = m_stAxisY;
  const bool bRight = PlaceY() == 1;
  const bool bReversed = bAllowReversed && (stAxis.ulPlacement & DRAWIMAGE_PLACE_REVERSED);
  const int x = bRight ? m_rectScaleY.left() : m_rectScaleY.right();
  m_pLayout->stMapY = m_stMapY;
  const qint32 iLow = qMin(stAxis.iMin, stAxis.iMax);
  const qint32 iHigh = qMax(stAxis.iMin, stAxis.iMax);
  bool bLabels = true;
  if (m_stMapY.iStep > 0)
  {
    bool bAny = false;
    // A row-mapped scale's lower end follows the plot's height (whole units
    // that fit): its ticks keep to the multiples of the step, evenly spaced
    // from the newest row, instead of counting up from that moving end.
    qint64 llFirst = iLow;
    if (stAxis.iType == 1)
    {
      // The second modulo is needed because the C++ remainder keeps the sign of a negative value.
      // From -37 with step 10 the remainder is -7, which becomes 3, and the first tick moves up by
      // 7 to -30.
      const qint64 llRest = ((llFirst % m_stMapY.iStep) + m_stMapY.iStep) % m_stMapY.iStep;
      if (llRest != 0)
        llFirst += m_stMapY.iStep - llRest;
    }
    for (qint64 v = llFirst; v <= iHigh; v += m_stMapY.iStep)
      if (FormatYTickLabel(qint32(v), &stAxis, &m_stMapY))
      {
        bAny = true;
        // Reversed, the number stays the same but moves to the opposite place: on a scale from 0
        // to 100 the label 20 stands where 80 would be.
        const qint32 iAt = bReversed ? qint32(iHigh - v) : qint32(v);
        DrawTickLabel(QPoint(x, ValueToPixel(iAt, m_stMapY)), bRight ? Side_Right : Side_Left, m_iOffsetY + 1,
                      m_sizeLabelY, m_rectTitleY);
      }
    bLabels = bAny;
  }
  const int iEndAlign = bRight ? (Qt::AlignLeft | Qt::AlignTop) : (Qt::AlignRight | Qt::AlignTop);
  if (bLabels)
  {
    if (FormatYTickLabel(bReversed ? iLow : iHigh, &stAxis, &m_stMapY))
    {
      // Moves the text in by the same offset as the tick labels, so that the end value lines up
      // with the numbers of the loop.
      QRect rect = m_rectTitleY;
      if (bRight)
        rect.setLeft(rect.left() + m_iOffsetY + 1);
      else
        rect.setRight(rect.right() - m_iOffsetY - 1);
      DrawText(rect, iEndAlign | Qt::TextDontClip, m_clstrLabel);
    }
    if (FormatYTextLabel(&stAxis))
    {
      int iAlign = Qt::AlignBottom;
      // With a fixed minimum width the title is centred in the scale; otherwise it keeps to the
      // outer edge.
      iAlign |= stAxis.iMinExtent != 0 ? Qt::AlignHCenter : (bRight ? Qt::AlignRight : Qt::AlignLeft);
      DrawText(m_rectTitleY, iAlign, m_clstrLabel);
    }
    if (m_stMapY.iStep <= 0 && FormatYTickLabel(bReversed ? iHigh : iLow, &stAxis, &m_stMapY))
    {
      const int iHeight = TextSize(m_clstrLabel, &m_fLabel).height();
      QRect rect = m_rectTitleY;
      rect.setBottom(ValueToPixel(stAxis.iMin, m_stMapY));
      rect.setTop(rect.bottom() - iHeight);
      rect.translate(-(m_iOffsetY + 1), 0);
      DrawText(rect, iEndAlign | Qt::TextDontClip, m_clstrLabel);
    }
  }
  if (stAxis.pclStrip)
    m_pPainter->fillRect(m_rectStripY, *stAxis.pclStrip);
  return true;
}
