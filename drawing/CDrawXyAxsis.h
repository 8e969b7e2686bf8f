// The X/Y diagram painter: legend, two axes with ticks, labels, titles and
// grid, frame and backgrounds, coloured bars, curves, filled areas and bands,
// all drawn with a QPainter from one settings record per paint. It owns no
// data; derived painters replace single virtual steps (labels, background,
// Y scale, overlay).
#pragma once

#include "DrawXyColumns.h"
#include "DrawXyRecords.h"

#include <QObject>
#include <QPolygon>

class QPainter;
class QPainterPath;

// Scale state of one axis for the current paint.
struct StructDrawXyScale
{
  qint32 iType = 0;
  qint32 iStep = -1;
  qint32 iMajor = -1;
  qint32 iLabelOffset = 0; // label gap plus the longer tick
  qint32 iOrigin = 0;
  double dScale = 0.0;
  bool bReverse = false;
  qint32 iMin = 0;
  qint32 iMax = 0;
  qint32 iRange = 0;
  qint32 iExtent = 0; // spacing unit of the tick choice
};

// Label flag: the label box is twice as long along the axis.
constexpr quint32 DRAWXY_LABEL_DOUBLE = 0x01;

// Sides of DrawLabelBox and DrawTick.
enum EnumDrawXySide
{
  DrawXySide_Right = 0, // labels right of a vertical axis
  DrawXySide_Left = 1,  // labels left of a vertical axis
  DrawXySide_Below = 2, // labels below a horizontal axis
  DrawXySide_Above = 3  // labels above a horizontal axis
};

class CDrawXyAxsis : public QObject
{
  Q_OBJECT

public:
  CDrawXyAxsis();
  ~CDrawXyAxsis() override;

  // One complete paint; false at the first failing step (what was drawn so
  // far stays on the device).
  virtual bool Draw(QPainter *pPainter, const StructDrawXySettings *pSettings, StructDrawXyLayout *pLayout);
  // Pixel to axis values; false when the point lies outside rectPlot.
  virtual bool PointToValue(const QPoint &clPoint, const StructDrawXyLayout *pLayout, qint32 aiValue[2]);

  // Value to pixel through a layout's mapping: below iMin the origin, above
  // iMax the far end.
  static int MapToPixel(const StructDrawXyAxisMap &stMap, qint32 iValue);
  // Step choice of one axis: writes iStep and iMajor (-1 when none fits).
  static void ChooseStep(const StructDrawXyAxis &stAxis, qint64 llRange, int iLength, int iExtent, qint32 &iStep,
                         qint32 &iMajor);

protected:
  virtual bool DrawBackground(bool bPass);
  virtual bool DrawFrame();
  virtual bool DrawAreas();
  virtual bool DrawXScale();
  virtual bool DrawXLabels(bool bGridOnly);
  virtual bool DrawYScale();
  virtual bool DrawYLabels(bool bGridOnly);
  virtual bool DrawMarkers();
  virtual bool DrawLabelBox(QPoint clPoint, int iSide, int iOffset, const QSize *pLabelSize, const QRect *pAvoid,
                            bool bGridOnly);
  virtual bool DrawTick(QPoint clPoint, int iSide);
  virtual bool FormatXTickLabel(qint32 iValue, const StructDrawXyAxis *pAxis, const StructDrawXyAxisMap *pMap);
  virtual bool FormatYTickLabel(qint32 iValue, const StructDrawXyAxis *pAxis, const StructDrawXyAxisMap *pMap);
  virtual bool FormatXTextLabel(const StructDrawXyAxis *pAxis);
  virtual bool FormatYTextLabel(const StructDrawXyAxis *pAxis);

  // Shared by the format steps of the derived painters.
  void ClearLabel();
  void SetLabelStyle(const StructDrawXyAxis &stAxis, bool bMajor);
  // Major decision of a tick value; false when the value is off the step grid
  // (no text, normal style).
  static bool TickIsOnGrid(qint32 iValue, const StructDrawXyAxis &stAxis, const StructDrawXyAxisMap *pMap,
                           bool &bMajor);
  // Level label in whole dB of a value in hundredths of a dB.
  bool FormatLevelTickLabel(qint32 iValue, const StructDrawXyAxis *pAxis, const StructDrawXyAxisMap *pMap);

  int XToPixel(qint32 iValue) const { return ScaleToPixel(m_stScaleX, iValue); }
  int YToPixel(qint32 iValue) const { return ScaleToPixel(m_stScaleY, iValue); }
  static int ScaleToPixel(const StructDrawXyScale &stScale, qint32 iValue);
  QSize TextSize(const QFont &fFont, const QString &clstrText) const;
  quint32 PlacementX() const;
  quint32 PlacementY() const;

  // Six buttons in the Y label column: squares stored in their rect.
  void DrawButtons(StructDrawXyButton *pButtons, int iCount);
  // Opacity of a percentage: trunc(min(max(p, 1), 99) / 100 * 255).
  static int PercentAlpha(int iPercent);

  // Current pass (not owned).
  QPainter *m_pPainter = nullptr;
  const StructDrawXySettings *m_pSettings = nullptr;
  StructDrawXyLayout *m_pLayout = nullptr;

  QRect m_rectInner;
  QRect m_rectBase; // inner rectangle less the legend side
  QRect m_rectLabelX;
  QRect m_rectLabelY;
  QRect m_rectStripX;
  QRect m_rectStripY;
  QRect m_rectLegend;
  QRect m_rectTitleX;
  QRect m_rectTitleY;
  QRect m_rectPlot;

  QSize m_sizeLegendContent;
  QSize m_sizeLegendEntry;
  QSize m_sizeLegendTitle;
  QSize m_sizeLabelX;
  QSize m_sizeLabelY;
  int m_iLegendEntries = 0;
  int m_iWidestLabelX = 0;
  int m_iTitleBoxWidthX = 0;
  int m_iSpacingY = 0;
  int m_iTitleBoxHeightY = 0;

  StructDrawXyScale m_stScaleX;
  StructDrawXyScale m_stScaleY;

  // Current label, written by the format steps.
  QString m_clstrLabel;
  bool m_bLabelMajor = false;
  QFont m_fLabel;
  QColor m_clLabel; // invalid: the text is not drawn
  qint32 m_iTickWidth = 0;
  qint32 m_iTickLength = 0;
  QColor m_clTick; // invalid: the tick is not drawn
  quint32 m_ulLabelFlags = 0;

  QFont m_fOwn; // fallbacks of the legend title
  QColor m_clOwn;

private:
  bool LayoutLegend();
  bool LayoutScaleX();
  bool LayoutScaleY();
  bool ComputeScale(StructDrawXyScale &stScale, const StructDrawXyAxis &stAxis, int iLength, int iExtent, bool bX);
  void WriteMap(StructDrawXyAxisMap &stMap, const StructDrawXyScale &stScale) const;
  void DrawTextIn(const QRect &rect, int iFlags, const QString &clstrText);
  void FillWith(const QRect &rect, const QColor &clTop, const QColor *pclBottom, const QRect &rectGradient);

  bool DrawPolyline(int iIndex, const StructDrawXyArea &stArea);
  bool DrawFilled(const StructDrawXyArea &stArea, bool bBand);
  void DrawPointMarkers(const StructDrawXyArea &stArea, int iFirst, int iYOffset);
  int FirstVisiblePoint(const StructDrawXyArea &stArea) const;
  // The legend names an area only when the plot draws something of it: a
  // curve of only missing levels, or only levels below the axis where the
  // area breaks, leaves no line to name.
  bool InLegend(const StructDrawXyArea &stArea) const;
  int BaseLine() const;

  QPolygon m_clPolygon; // reused between paints

  // Grid lines of the current paint, drawn again over filled areas.
  struct StructGridLine
  {
    QRect rect;
    QColor clColour;
  };
  QVector<StructGridLine> m_clGridLines;
  // Filled areas as column spans (reused between paints).
  QVector<QPoint> m_clPixels;
  CDrawXyColumns m_clCurve;
  CDrawXyColumns m_clCurveLow;
  CDrawXyColumns m_clFill;
  CDrawXyColumns m_clStroke;
  void ReduceCurve(const StructDrawXyPoint *pPoints, int iFirst, int iLast, CDrawXyColumns &clColumns);
};
