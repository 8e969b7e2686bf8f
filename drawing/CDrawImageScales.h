// The frame of the image diagrams: layout of the scales, the colour bar and
// the plot, the value/pixel maps, background, tick labels and titles. The
// waterfall and density painters add their image and overlay on top of it.
#pragma once

#include "DrawImageRecords.h"

#include <QObject>

class QPainter;

class CDrawImageScales : public QObject
{
  Q_OBJECT

public:
  // Pixel of an axis value: below the lower end the origin, above the upper
  // end the far end; truncated towards zero.
  static int ValueToPixel(qint32 iValue, const StructDrawXyAxisMap &stMap);
  // Axis values of a pixel of the plot; false outside rectPlot.
  static bool PointToValue(const QPoint &clPoint, const StructDrawImageLayout &stLayout, qint32 aiValue[2]);
  // Size of a text in a font (the default font when null) on the current
  // painter's device.
  QSize TextSize(const QString &clstrText, const QFont *pFont) const;

protected:
  explicit CDrawImageScales(int iBarColumns);

  virtual bool DrawMarkers();
  virtual bool FormatXTickLabel(qint32 iValue, const StructDrawImageAxis *pAxis, const StructDrawXyAxisMap *pMap);
  virtual bool FormatYTickLabel(qint32 iValue, const StructDrawImageAxis *pAxis, const StructDrawXyAxisMap *pMap);
  virtual bool FormatXTextLabel(const StructDrawImageAxis *pAxis);
  virtual bool FormatYTextLabel(const StructDrawImageAxis *pAxis);

  // Steps of one paint, in this order.
  bool Begin(QPainter *pPainter, const StructDrawImageCommon *pSettings, StructDrawImageLayout *pLayout,
             const QString *pclstrBarTexts);
  bool RunLayout(); // inner rectangle, bar, both scales, plot
  bool ComputeMaps(bool bRangeOnlyAscending);
  bool DrawBackground();
  void DrawBar(const quint32 *pPalette);
  bool DrawXLabels();
  bool DrawYLabels(bool bAllowReversed);

  // The current-label protocol of the format steps.
  void ClearLabel();
  void SetLabelStyle(const StructDrawImageAxis &stAxis, bool bMajor);
  // Emphasis and visibility of a tick value against a map's grid; false: no
  // text at this value.
  static bool TickOnGrid(qint32 iValue, const StructDrawImageAxis &stAxis, const StructDrawXyAxisMap *pMap,
                         bool bHideOffGridAlways, bool &bMajor);
  // Shared start of the frequency labels of the derived painters: -1 the
  // axis can't be labelled, 0 no text here (the style is set), 1 go on; bEnd
  // is set for an end value on a usable map.
  int FrequencyTickStart(qint32 iValue, const StructDrawImageAxis *pAxis, const StructDrawXyAxisMap *pMap,
                         bool &bEnd);

  QPainter *m_pPainter = nullptr;
  const StructDrawImageCommon *m_pCommon = nullptr;
  StructDrawImageLayout *m_pLayout = nullptr;

  QRect m_rectInner;
  QRect m_rectBar;
  QRect m_rectScaleX;
  QRect m_rectScaleY;
  QRect m_rectStripX;
  QRect m_rectStripY;
  QRect m_rectTitleX;
  QRect m_rectTitleY;
  QRect m_rectPlot;
  QRect m_rectPlotWork; // the part the maps cover
  QSize m_sizeBar;
  QSize m_sizeSample;
  QSize m_asizeBarText[3]; // low, high, time
  QString m_aclstrBarText[3];
  QSize m_sizeLabelX;
  QSize m_sizeLabelY;
  int m_iExtentX = 0;
  int m_iExtentY = 0;
  int m_iTitleWidthX = 0;
  int m_iTitleHeightY = 0;
  StructDrawImageAxis m_stAxisY; // working copy
  StructDrawXyAxisMap m_stMapX;
  StructDrawXyAxisMap m_stMapY;
  int m_iOffsetX = 0;
  int m_iOffsetY = 0;

  // Current label.
  QString m_clstrLabel;
  bool m_bLabelMajor = false;
  QFont m_fLabel;
  QColor m_clLabel;
  qint32 m_iTickWidth = 0;
  qint32 m_iTickLength = 0;
  QColor m_clTick;
  bool m_bDoubleBox = false;

private:
  void LayoutBar();
  bool LayoutScaleX();
  bool LayoutScaleY();
  void LayoutPlot();
  bool ComputeMap(StructDrawXyAxisMap &stMap, int &iOffset, const StructDrawImageAxis &stAxis, int iLength,
                  int iExtent, bool bX, bool bRangeOnlyAscending) const;
  quint32 BarPosition() const;
  quint32 PlaceX() const;
  quint32 PlaceY() const;
  void DrawTickLabel(QPoint clPoint, int iSide, int iOffset, const QSize &sizeBox, const QRect &rectAvoid);
  void DrawText(const QRect &rect, int iFlags, const QString &clstrText);

  const int m_iBarColumns;
};
