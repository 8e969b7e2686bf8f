// The level-over-time view: the maximum, average, minimum and noise level of
// one job over the last 60 s of live data or over the span of a stored
// result, with a marker, time and level selections, the job's level range
// on buttons, wheel and drag, and stepping through stored measurements. It
// paints with QPainter through a CDrawXy painter it owns; Raw_Paint works on
// any paint device.
#pragma once

#include "CDrawXy.h"
#include "LevelRangeSteps.h"
#include "ViewColourProperty.h"
#include "ViewData.h"
#include "XyCurves.h"

#include <QColor>
#include <QFont>
#include <QMutex>
#include <QOpenGLWidget>

class COndavisDoc;
class QTimer;

constexpr int XY_VIEW_COLOURS = 12;
constexpr int XY_VIEW_SLOTS = 11;
constexpr int XY_VIEW_CURVES = 4; // Max, Avg, Min, Noise
constexpr qint32 XY_SELECT_DELAY_MS = 50;

class CWidgetXy : public QOpenGLWidget
{
  Q_OBJECT
  Q_PROPERTY(QColor col_Axis READ col_Axis WRITE setcol_Axis)
  Q_PROPERTY(QColor col_AxisFont READ col_AxisFont WRITE setcol_AxisFont)
  Q_PROPERTY(QColor col_AxisFontBold READ col_AxisFontBold WRITE setcol_AxisFontBold)
  Q_PROPERTY(QColor col_Grid READ col_Grid WRITE setcol_Grid)
  Q_PROPERTY(QColor col_GridBold READ col_GridBold WRITE setcol_GridBold)
  Q_PROPERTY(QColor col_White READ col_White WRITE setcol_White)
  Q_PROPERTY(QColor col_Max READ col_Max WRITE setcol_Max)
  Q_PROPERTY(QColor col_Avg READ col_Avg WRITE setcol_Avg)
  Q_PROPERTY(QColor col_Min READ col_Min WRITE setcol_Min)
  Q_PROPERTY(QColor col_Noise READ col_Noise WRITE setcol_Noise)
  Q_PROPERTY(QColor col_Background READ col_Background WRITE setcol_Background)
  Q_PROPERTY(QColor col_MarkerLine READ col_MarkerLine WRITE setcol_MarkerLine)

public:
  CWidgetXy(QWidget *pParent, Qt::WindowFlags flags, COndavisDoc *pDoc);
  ~CWidgetXy() override;
  CWidgetXy(const CWidgetXy &) = delete;
  CWidgetXy &operator=(const CWidgetXy &) = delete;

  // A copy of a level-over-time result; null clears the view.
  void Raw_Set_Data(const StructMeasResult *pstSource);
  // The level range of the most recently used job, no curves, no selections,
  // no marker.
  void Raw_Reset();
  // The paint pass on any device; rect is the diagram's rectangle. Takes the
  // view's mutex.
  void Raw_Paint(QPainter *pPainter, const QRect &rect);
  // Whether the right button was dragging the level range at the last
  // release (the result tool view opens no menu then).
  bool IsRightDragged() const { return bRightDragged; }
  // The selected time range: its start (ms since the epoch) and length (ms);
  // false when none is selected.
  bool Raw_Get_SelectedTime(qint64 &tStart, qint64 &tLength) const;

  VIEW_COLOUR_PROPERTY(col_Axis, clColor, bColorsChanged, 0)
  VIEW_COLOUR_PROPERTY(col_AxisFont, clColor, bColorsChanged, 1)
  VIEW_COLOUR_PROPERTY(col_AxisFontBold, clColor, bColorsChanged, 2)
  VIEW_COLOUR_PROPERTY(col_Grid, clColor, bColorsChanged, 3)
  VIEW_COLOUR_PROPERTY(col_GridBold, clColor, bColorsChanged, 4)
  VIEW_COLOUR_PROPERTY(col_White, clColor, bColorsChanged, 5)
  VIEW_COLOUR_PROPERTY(col_Max, clColor, bColorsChanged, 6)
  VIEW_COLOUR_PROPERTY(col_Avg, clColor, bColorsChanged, 7)
  VIEW_COLOUR_PROPERTY(col_Min, clColor, bColorsChanged, 8)
  VIEW_COLOUR_PROPERTY(col_Noise, clColor, bColorsChanged, 9)
  VIEW_COLOUR_PROPERTY(col_Background, clColor, bColorsChanged, 10)
  VIEW_COLOUR_PROPERTY(col_MarkerLine, clColor, bColorsChanged, 11)

public slots:
  void ReDraw();
  void ShowMarker(uint ulAssignRecordNr, qlonglong tMarkerTime);
  void Timer_Select();

signals:
  void CarrierSelected(qulonglong ulCarrierMagic);

protected:
  void paintGL() override;
  bool event(QEvent *pEvent) override;
  void mousePressEvent(QMouseEvent *pEvent) override;
  void mouseMoveEvent(QMouseEvent *pEvent) override;
  void mouseReleaseEvent(QMouseEvent *pEvent) override;
  void wheelEvent(QWheelEvent *pEvent) override;
  void keyPressEvent(QKeyEvent *pEvent) override;
  void keyReleaseEvent(QKeyEvent *pEvent) override;

  // The document's step to a stored measurement (a seam for tests); empty
  // on success with *ptTime the measurement's time.
  virtual QString Raw_NextMeasurement(const StructSqlMeasureItemNoBlob &stKey, qint64 llStep, quint8 ucDirection,
                                      quint8 ucMode, qint64 *ptTime);

  void Raw_Build_Curves(const QRect &rect);
  bool Raw_Update_Buttons(const QRect &rectColumn, const QPoint &clPos);
  void Raw_Drag_Select(QMouseEvent *pEvent);
  void Raw_Set_Marker(qint32 iX);
  QString Raw_Marker_Text(qint32 iX) const;

  // Helpers of the steps above.
  bool Raw_HasResult() const
  {
    return pstResult->lKind == MeasResult_RssiTime;
  }
  bool Raw_IsLive() const;
  bool Raw_IsDbm() const;
  qint64 Raw_TimeStart() const;
  qint64 Raw_TimeEnd() const;
  qint64 Raw_Origin() const;
  qint32 Raw_XMax() const;
  QRect Raw_LevelColumn() const;
  StructLevelRange Raw_Get_LevelRange();
  void Raw_Store_LevelRange(const StructLevelRange &stRange);
  bool Raw_Level_Drag(const QPoint &clPos);
  void Raw_Clear_Selections();
  void Raw_Set_TimeSelection(qint32 iA, qint32 iB);
  void Raw_Finish_Select();
  void Raw_Step(QKeyEvent *pEvent, bool bForward);
  bool Raw_AnyCurve() const;

  COndavisDoc *pclDoc;
  QMutex mutex;
  QColor clColor[XY_VIEW_COLOURS];
  QColor clColorDefault[XY_VIEW_COLOURS];
  QColor aclLegendName[XY_VIEW_CURVES]; // name colours that read on the curves' legend boxes
  QFont fNormal;
  QFont fBold;
  bool bColorsChanged = false;
  CDrawXy *pclDraw = nullptr;
  StructDrawXyLayout *pstLayout = nullptr;
  StructDrawXySettings *pstSettings = nullptr;
  StructDrawXyPoint *pPoints[XY_VIEW_SLOTS] = {};
  quint32 ulPointsMax[XY_VIEW_SLOTS] = {};
  quint32 ulPoints[XY_VIEW_SLOTS] = {};
  StructDrawXyBar *pBars = nullptr;
  quint32 ulBarsMax = 1;
  qint32 iLevelMin = -13000;
  qint32 iLevelMax = -5000;
  StructMeasResult *pstResult = nullptr;
  quint32 ulColumns = 0;
  bool bSelecting = false;
  qint32 iAnchorTime = DRAWXY_NONE;
  qint32 iAnchorLevel = DRAWXY_NONE;
  qint32 iCursor = DRAWXY_NONE;
  QTimer *pclTimerSelect = nullptr;
  qint32 iDragLastY = DRAWXY_NONE;
  bool bRightDragged = false;
};
