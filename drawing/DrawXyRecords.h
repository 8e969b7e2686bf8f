// Records of the X/Y diagram painters: the settings a view fills for one paint,
// the layout the painter reports back, and the overlay records of the spectrum
// and level-over-time painters. Plain data: colours, fonts and point arrays
// are pointers into the view, which keeps them alive during Draw.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <cstddef>

// "Not set" for every signed axis value of these records.
constexpr qint32 DRAWXY_NONE = qint32(0x80000000u);

constexpr int DRAWXY_AREA_CAPACITY = 11;
constexpr int DRAWXY_TRACE_CAPACITY = 10;
constexpr int DRAWXY_STEP_CAPACITY = 20;
constexpr int DRAWXY_AXIS_TITLE_UNITS = 32;
constexpr int DRAWXY_NAME_UNITS = 64;
constexpr int DRAWXY_LEGEND_TITLE_UNITS = 80;

// Copies clstrText into a terminated UTF-16 array, cut to N - 1 units; a cut
// that would split a surrogate pair drops its first half as well.
template <std::size_t N> void DrawXy_SetText(char16_t (&awText)[N], const QString &clstrText)
{
  static_assert(N > 0);
  std::size_t ulLength = qMin<std::size_t>(std::size_t(clstrText.size()), N - 1);
  if (ulLength > 0 && ulLength < std::size_t(clstrText.size()) &&
      clstrText.at(qsizetype(ulLength - 1)).isHighSurrogate())
    --ulLength;
  for (std::size_t i = 0; i < ulLength; ++i)
    awText[i] = char16_t(clstrText.at(qsizetype(i)).unicode());
  for (std::size_t i = ulLength; i < N; ++i)
    awText[i] = 0;
}

// The text up to its terminator (the last unit counts as one).
template <std::size_t N> QString DrawXy_Text(const char16_t (&awText)[N])
{
  std::size_t ulLength = 0;
  while (ulLength < N - 1 && awText[ulLength] != 0)
    ++ulLength;
  return QString::fromUtf16(awText, qsizetype(ulLength));
}

struct StructDrawXyPoint
{
  qint32 iX = 0;
  qint32 iY = 0;
};

struct StructDrawXyAxis
{
  qint32 iType = 0; // only 0, a linear integer scale
  qint32 iMin = 0;
  qint32 iMax = 0;
  qint32 aiStep[DRAWXY_STEP_CAPACITY] = {};  // tried in order, 0 ends; -n: n + 1 divisions
  qint32 aiMajor[DRAWXY_STEP_CAPACITY] = {}; // per step: major step, or every (|m| + 1)-th tick
  char16_t wszTitle[DRAWXY_AXIS_TITLE_UNITS] = {};
  const QFont *pfTitle = nullptr;
  const QColor *pclTitle = nullptr;
  const QFont *pfLabel = nullptr;
  const QColor *pclLabel = nullptr;
  const QFont *pfMajorLabel = nullptr;
  const QColor *pclMajorLabel = nullptr;
  qint32 iLabelGap = 0;
  const QColor *pclStrip = nullptr;
  qint32 iStripWidth = 0;
  qint32 iMinExtent = 0;
  qint32 iTickLength = 0;
  qint32 iTickWidth = 0; // also the grid line width
  qint32 iEndClearance = 0;
  const QColor *pclTick = nullptr;
  qint32 iMajorTickLength = 0;
  qint32 iMajorTickWidth = 0;
  const QColor *pclMajorTick = nullptr;
  quint32 ulPlacement = 0; // bits 0-1 edge, 0x10 grid, 0x20 end line (X)
};

// StructDrawXyAxis::ulPlacement
constexpr quint32 DRAWXY_PLACE_MASK = 0x03;
constexpr quint32 DRAWXY_PLACE_NEAR = 0; // X bottom, Y left
constexpr quint32 DRAWXY_PLACE_FAR = 1;  // X top, Y right
constexpr quint32 DRAWXY_PLACE_CENTRE = 2;
constexpr quint32 DRAWXY_PLACE_GRID = 0x10;
constexpr quint32 DRAWXY_PLACE_END_LINE = 0x20;

struct StructDrawXyArea
{
  char16_t wszName[DRAWXY_NAME_UNITS] = {};
  const QFont *pfName = nullptr;
  const QColor *pclName = nullptr;
  qint32 iAxisType = 0;
  quint32 ulCount = 0;
  const StructDrawXyPoint *pPoints = nullptr;    // ascending x
  const StructDrawXyPoint *pPointsLow = nullptr; // band: same count and x values
  quint32 ulFlags = 0;
  const QColor *pclLine = nullptr;
  const QColor *pclFill = nullptr;
  const QColor *pclFill2 = nullptr;
  qint32 iPenWidth = 0;
};

// StructDrawXyArea::ulFlags
constexpr quint32 DRAWXY_AREA_KIND_MASK = 0x0F;
constexpr quint32 DRAWXY_AREA_POLYLINE = 0;
constexpr quint32 DRAWXY_AREA_FILL = 1;
constexpr quint32 DRAWXY_AREA_GRADIENT = 2;
constexpr quint32 DRAWXY_AREA_GRADIENT_TOP = 3;
constexpr quint32 DRAWXY_AREA_STACK = 0x10;
constexpr quint32 DRAWXY_AREA_GRID_OVER = 0x20;
constexpr quint32 DRAWXY_AREA_BAND = 0x40;
constexpr quint32 DRAWXY_AREA_CIRCLES = 0x100;
constexpr quint32 DRAWXY_AREA_SQUARES = 0x200;
constexpr quint32 DRAWXY_AREA_LEGEND = 0x1000;
constexpr quint32 DRAWXY_AREA_BREAK_BELOW = 0x2000;

struct StructDrawXyTrace
{
  char16_t wszName[DRAWXY_NAME_UNITS] = {}; // empty: not in the legend
  const QFont *pfName = nullptr;
  const QColor *pclName = nullptr;
  qint32 iMinBarWidth = 0;
  quint8 ucAlpha = 0; // 0 opaque under the curves, else percent over them
  const QColor *pclBar = nullptr;
  const QColor *pclBar2 = nullptr;
};

struct StructDrawXyBar
{
  qint32 iX0 = DRAWXY_NONE; // DRAWXY_NONE: the axis limit
  qint32 iX1 = DRAWXY_NONE;
  qint32 iY0 = DRAWXY_NONE;
  qint32 iY1 = DRAWXY_NONE;
  quint8 ucTrace = 0; // not below ucTraceCount: the bar list ends
};

struct StructDrawXySettings
{
  QRect rectOuter;
  StructDrawXyAxis stAxisX;
  StructDrawXyAxis stAxisY;
  quint8 ucAreaCount = 0;
  StructDrawXyArea stArea[DRAWXY_AREA_CAPACITY];
  StructDrawXyTrace stTrace[DRAWXY_TRACE_CAPACITY];
  quint8 ucTraceCount = 0;
  qint32 iBarKind = 0;
  quint32 ulBarCount = 0;
  const StructDrawXyBar *pBars = nullptr;
  qint32 iMarginLeft = 0;
  qint32 iMarginRight = 0;
  qint32 iMarginTop = 0;
  qint32 iMarginBottom = 0;
  qint32 iBackgroundMode = 0; // 0 none, 1 all, 2 all but the plot
  const QColor *pclBackground = nullptr;
  const QColor *pclBackground2 = nullptr;
  qint32 iPlotBackground = 0;
  const QColor *pclPlotBackground = nullptr;
  const QColor *pclPlotBackground2 = nullptr;
  qint32 iFrameWidth = 0;
  const QColor *pclFrame = nullptr;
  const QColor *pclFrame2 = nullptr;
  char16_t wszLegendTitle[DRAWXY_LEGEND_TITLE_UNITS] = {};
  const QFont *pfLegendTitle = nullptr;
  const QColor *pclLegendTitle = nullptr;
  quint32 ulFlags = 0;

  // The views reuse one record and reset it at the start of every paint.
  void Reset() { *this = StructDrawXySettings(); }
};

// StructDrawXySettings::ulFlags
constexpr quint32 DRAWXY_LEGEND_MASK = 0x07;
constexpr quint32 DRAWXY_LEGEND_NONE = 0;
constexpr quint32 DRAWXY_LEGEND_BOTTOM = 1;
constexpr quint32 DRAWXY_LEGEND_TOP = 2;
constexpr quint32 DRAWXY_LEGEND_LEFT = 3;
constexpr quint32 DRAWXY_LEGEND_RIGHT = 4;
constexpr quint32 DRAWXY_LEGEND_BOTTOM_RIGHT = 5;
constexpr quint32 DRAWXY_FLAG_BARS = 0x08;
constexpr quint32 DRAWXY_FLAG_FRAMED = 0x10;
constexpr quint32 DRAWXY_FLAG_LEGEND_TITLE = 0x80;

struct StructDrawXyAxisMap
{
  qint32 iType = 0;
  qint32 iStep = 0;      // -1: no step fits
  qint32 iMajor = 0;     // -1: none
  qint32 iOrigin = 0;    // pixel of iMin
  double dScale = 0.0;   // pixels per axis unit
  bool bReverse = false; // pixels decrease as values grow
  qint32 iMin = 0;
  qint32 iMax = 0;
  qint32 iRange = 0; // 0 when iMin >= iMax
};

struct StructDrawXyLayout
{
  QPainterPath path; // never drawn into by the painters
  QRect rectPlot;
  QRect rectLegend;
  QRect rectTitleY;
  QRect rectTitleX;
  StructDrawXyAxisMap stMapX;
  StructDrawXyAxisMap stMapY;
};

// One square button in the Y label column of the spectrum and level-over-time
// diagrams; rect is written by the painter for the view's hit tests.
struct StructDrawXyButton
{
  bool bVisible = false;
  QColor clFill;      // invalid: no fill
  quint8 ucAlpha = 0; // fill opacity in percent
  QFont fText;
  QColor clText; // invalid: no text
  QString clstrText;
  qint32 iFrameWidth = 0; // 0: no frame
  QRect rect;

  void Reset() { *this = StructDrawXyButton(); }
};

constexpr int DRAWXY_BUTTON_COUNT = 6;

// A text box above one bin of the spectrum; rect is written by the painter.
struct StructDrawXyCarrierLabel
{
  QString clstrText;
  QRect rect;
  qint32 iBin = DRAWXY_NONE;
  qint32 iPeak = DRAWXY_NONE;  // whole dB, kept for the view
  qint32 iPower = DRAWXY_NONE; // whole dB, kept for the view
};

// A straight line across the plot at one axis value.
struct StructDrawXyLine
{
  quint8 ucAxis = 0;  // non-zero: vertical at an X value; 0: horizontal at a Y value
  quint8 ucAlpha = 0; // percent, 100 and more opaque
  quint8 ucFlags = 0; // bit 0: glow
  qint32 iPosition = 0;
  qint32 iWidth = 0;
  QColor clColour = QColor(Qt::lightGray);
};

constexpr quint8 DRAWXY_LINE_GLOW = 0x01;

// The two level curves shaded behind a spectrum, one float dB value per bin;
// FLT_MAX marks a bin without a value. Points into the view's own record.
struct StructDrawXyShading
{
  qint32 iType = 0; // only 1 is drawn
  quint32 ulUpperCount = 0;
  const float *pfUpper = nullptr;
  quint32 ulLowerCount = 0;
  const float *pfLower = nullptr;
};

constexpr quint32 DRAWXY_SHADING_CAPACITY = 4096;
