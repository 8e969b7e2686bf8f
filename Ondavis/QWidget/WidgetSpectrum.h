// The spectrum diagram widget of the measurement view and the result tool
// view: one measurement, or a minimum/maximum-hold set, with carriers, search
// tolerance lines, peaks, level bands, auxiliary lines, a marker and an event
// overlay. It copies what it shows from the document's view data and paints
// with QPainter through a CDrawSpectrumXy painter it owns; Raw_Paint works on
// any paint device.
#pragma once

#include "CDrawSpectrumXy.h"
#include "LevelRangeSteps.h"
#include "MonitorRecords.h"
#include "SearchEventData.h"
#include "SearchSettings.h"
#include "ViewColourProperty.h"
#include "ViewData.h"

#include <QCache>
#include <QColor>
#include <QFont>
#include <QMutex>
#include <QOpenGLWidget>
#include <QTimer>

class COndavisDoc;

constexpr int SPECTRUM_VIEW_COLOURS = 57;
constexpr int SPECTRUM_VIEW_SLOTS = 11;
constexpr quint32 SPECTRUM_VIEW_POINTS = 4096;
constexpr int SPECTRUM_VIEW_CARRIERS = 64;
constexpr int SPECTRUM_VIEW_CARRIER_TEXT = 64;
constexpr quint32 SPECTRUM_VIEW_BARS = 50;
constexpr quint32 SPECTRUM_VIEW_EVENT_BARS = 49;
constexpr quint32 SPECTRUM_VIEW_EVENT_TRACES = 9;
constexpr int SPECTRUM_VIEW_SELECTION_CACHE = 50;

// Curve slots of the view.
enum EnumSpectrumSlot : int
{
  SpectrumSlot_Spectrum = 0, // hold mode: the maximum
  SpectrumSlot_Mcch = 1,     // hold mode: the current record
  SpectrumSlot_Tch = 2,      // hold mode: the minimum
  SpectrumSlot_Dmo = 3,
  SpectrumSlot_Dmr = 4,
  SpectrumSlot_Carrier = 5,
  SpectrumSlot_Upper = 6,
  SpectrumSlot_Lower = 7,
};

// What comes with the data beside the records: reliability display options.
struct StructSpectrumAuxRange
{
  quint16 usFlags; // bit 0 valid, bits 14 and 15 select the entry
  quint8 aucStep[3];
};

struct StructSpectrumAux
{
  qint32 lMode;     // 2: reliability display
  quint8 ucOptions; // bit 1: level-axis title in the norm colour
  quint8 ucSwitch;  // bit 3: entries qualify by flag bit 15 instead of 14
  StructSpectrumAuxRange astRange[4];
};

// The last selected frequency range of one measurement key.
struct StructSpectrumSelection
{
  qint32 lStartBin = DRAWXY_NONE;
  qint32 lEndBin = DRAWXY_NONE;
};

struct StructSpectrumCarrier
{
  quint64 ullStart; // Hz
  quint64 ullStop;  // Hz
  quint8 ucSlot;    // 1 TETRA MCCH, 4 DMR, 5 other carrier
  char16_t wszText[SPECTRUM_VIEW_CARRIER_TEXT];
};

// The tolerance lines of the document's search on the bins of the shown
// spectrum; iType 1 when at least one line holds points.
struct StructSpectrumShading
{
  qint32 iType;
  StructSearchLimitLine astLine[2]; // 0 upper, 1 lower
};

// One evaluation of a monitoring event against a measurement, as the event
// overlay reads it.
struct StructEventTriggeredData
{
  qint32 lFlags = 0;     // bit 0: within the event's limits
  qint32 lEventCode = 0; // '0' to '3'
  // Threshold events: the two strongest results.
  quint64 aullCentre[2] = {}; // Hz
  qint32 alBandwidth[2] = {}; // Hz
  qint16 asLevel[2] = {};     // dB
  quint8 ucViolation = 0;     // mask events: bit 0 in the band, bit 1 below it, bit 2 above it
  StructMonitorEventCfg stEventCfg{};
};
Q_DECLARE_METATYPE(StructEventTriggeredData)

class CWidgetSpectrum : public QOpenGLWidget
{
  Q_OBJECT
  Q_PROPERTY(QColor col_Grid READ col_Grid WRITE setcol_Grid)
  Q_PROPERTY(QColor col_Axis READ col_Axis WRITE setcol_Axis)
  Q_PROPERTY(QColor col_AxisFont READ col_AxisFont WRITE setcol_AxisFont)
  Q_PROPERTY(QColor col_AxisFontBold READ col_AxisFontBold WRITE setcol_AxisFontBold)
  Q_PROPERTY(QColor col_NoiseLine READ col_NoiseLine WRITE setcol_NoiseLine)
  Q_PROPERTY(QColor col_NoiseFill READ col_NoiseFill WRITE setcol_NoiseFill)
  Q_PROPERTY(QColor col_AvgLine READ col_AvgLine WRITE setcol_AvgLine)
  Q_PROPERTY(QColor col_AvgFill READ col_AvgFill WRITE setcol_AvgFill)
  Q_PROPERTY(QColor col_MinLine READ col_MinLine WRITE setcol_MinLine)
  Q_PROPERTY(QColor col_MinFill READ col_MinFill WRITE setcol_MinFill)
  Q_PROPERTY(QColor col_MaxLine READ col_MaxLine WRITE setcol_MaxLine)
  Q_PROPERTY(QColor col_MaxFill READ col_MaxFill WRITE setcol_MaxFill)
  Q_PROPERTY(QColor col_NoiseLevel READ col_NoiseLevel WRITE setcol_NoiseLevel)
  Q_PROPERTY(QColor col_MarkerLine READ col_MarkerLine WRITE setcol_MarkerLine)
  Q_PROPERTY(QColor col_MarkerBg READ col_MarkerBg WRITE setcol_MarkerBg)
  Q_PROPERTY(QColor col_MarkerText READ col_MarkerText WRITE setcol_MarkerText)
  Q_PROPERTY(QColor col_RangeBg READ col_RangeBg WRITE setcol_RangeBg)
  Q_PROPERTY(QColor col_RangeText READ col_RangeText WRITE setcol_RangeText)
  Q_PROPERTY(QColor col_PeakAuto READ col_PeakAuto WRITE setcol_PeakAuto)
  Q_PROPERTY(QColor col_PeakManOk READ col_PeakManOk WRITE setcol_PeakManOk)
  Q_PROPERTY(QColor col_PeakManFail READ col_PeakManFail WRITE setcol_PeakManFail)
  Q_PROPERTY(QColor col_NormBg READ col_NormBg WRITE setcol_NormBg)
  Q_PROPERTY(QColor col_MouseOverBtnGreen READ col_MouseOverBtnGreen WRITE setcol_MouseOverBtnGreen)
  Q_PROPERTY(QColor col_MouseOverBtnRed READ col_MouseOverBtnRed WRITE setcol_MouseOverBtnRed)
  Q_PROPERTY(QColor col_MouseOverBtnYellow READ col_MouseOverBtnYellow WRITE setcol_MouseOverBtnYellow)

public:
  CWidgetSpectrum(Qt::WindowFlags flags, COndavisDoc *pDoc);
  ~CWidgetSpectrum() override;
  CWidgetSpectrum(const CWidgetSpectrum &) = delete;
  CWidgetSpectrum &operator=(const CWidgetSpectrum &) = delete;

  // One measurement record (kind 7); null clears the view. pAux points to a
  // StructSpectrumAux or is null.
  void SetData_Measurement(const StructMonitorFileFormat *pMeasurement, const void *pAux);
  // The shown curve is the average of the recent spectra: the read-out and
  // the legend name it so.
  void Set_ShownAverage(bool bAverage) { bShownAverage = bAverage; }
  // What the last paint drew, read by checks of the whole window: the
  // painter with its carrier labels, the settings with the level axis.
  const CDrawSpectrumXy *Painter() const { return pDraw; }
  const StructDrawXySettings *DrawSettings() const { return pSettings; }
  // Minimum hold, maximum hold and the current (or averaged) record; any
  // null record clears the view.
  void SetData_MinMaxHold(const StructMonitorFileFormat *pMinHold, const StructMonitorFileFormat *pMaxHold,
                          const StructMonitorFileFormat *pCurrent, const void *pAux);

  // The paint pass on any device; rect is the diagram's rectangle.
  bool Raw_Paint(QPainter *pPainter, QRect rect, bool bFilled);

  bool IsRightDragged() const { return bRightDragged; }
  // The selected frequency range in Hz, low end first; false when none is
  // selected.
  bool Raw_Get_SelectedRange(quint64 &ullLow, quint64 &ullHigh) const;

  // "389.5 MHz", "2.412 GHz", "+750 kHz" (at most 31 units).
  static QString Raw_FrequencyText(qint64 llFrequency);

  VIEW_COLOUR_PROPERTY(col_Grid, aclColour, bColoursChanged, 5)
  VIEW_COLOUR_PROPERTY(col_Axis, aclColour, bColoursChanged, 0)
  VIEW_COLOUR_PROPERTY(col_AxisFont, aclColour, bColoursChanged, 1)
  VIEW_COLOUR_PROPERTY(col_AxisFontBold, aclColour, bColoursChanged, 2)
  VIEW_COLOUR_PROPERTY(col_NoiseLine, aclColour, bColoursChanged, 8)
  VIEW_COLOUR_PROPERTY(col_NoiseFill, aclColour, bColoursChanged, 9)
  VIEW_COLOUR_PROPERTY(col_AvgLine, aclColour, bColoursChanged, 22)
  VIEW_COLOUR_PROPERTY(col_AvgFill, aclColour, bColoursChanged, 23)
  VIEW_COLOUR_PROPERTY(col_MinLine, aclColour, bColoursChanged, 20)
  VIEW_COLOUR_PROPERTY(col_MinFill, aclColour, bColoursChanged, 21)
  VIEW_COLOUR_PROPERTY(col_MaxLine, aclColour, bColoursChanged, 24)
  VIEW_COLOUR_PROPERTY(col_MaxFill, aclColour, bColoursChanged, 25)
  VIEW_COLOUR_PROPERTY(col_NoiseLevel, aclColour, bColoursChanged, 38)
  VIEW_COLOUR_PROPERTY(col_MarkerLine, aclColour, bColoursChanged, 39)
  VIEW_COLOUR_PROPERTY(col_MarkerBg, aclColour, bColoursChanged, 40)
  VIEW_COLOUR_PROPERTY(col_MarkerText, aclColour, bColoursChanged, 41)
  VIEW_COLOUR_PROPERTY(col_RangeBg, aclColour, bColoursChanged, 42)
  VIEW_COLOUR_PROPERTY(col_RangeText, aclColour, bColoursChanged, 43)
  VIEW_COLOUR_PROPERTY(col_PeakAuto, aclColour, bColoursChanged, 44)
  VIEW_COLOUR_PROPERTY(col_PeakManOk, aclColour, bColoursChanged, 45)
  VIEW_COLOUR_PROPERTY(col_PeakManFail, aclColour, bColoursChanged, 46)
  VIEW_COLOUR_PROPERTY(col_NormBg, aclColour, bColoursChanged, 47)
  VIEW_COLOUR_PROPERTY(col_MouseOverBtnGreen, aclColour, bColoursChanged, 48)
  VIEW_COLOUR_PROPERTY(col_MouseOverBtnRed, aclColour, bColoursChanged, 49)
  VIEW_COLOUR_PROPERTY(col_MouseOverBtnYellow, aclColour, bColoursChanged, 50)

public slots:
  void ReDraw();
  void SetData_SetEvent(StructEventTriggeredData stEventData);
  void SetData_CleanEvent();
  void Slot_SetType(const int lType);
  void Slot_Spectrum_Action(int lType);

signals:
  void CarrierSelected(qulonglong ulCarrierMagic);
  void List_Event_ClearSelection();
  void Signal_AddRemove_Peak(qulonglong ullFrequency);
  void Signal_SelectRangeNew(qulonglong ullCenter, qulonglong ullBandWdith);

protected:
  void paintGL() override;

  // Input: marker, selections, level axis, peak requests, auxiliary lines.
  bool event(QEvent *pEvent) override;
  void mousePressEvent(QMouseEvent *pEvent) override;
  void mouseMoveEvent(QMouseEvent *pEvent) override;
  void mouseReleaseEvent(QMouseEvent *pEvent) override;
  void mouseDoubleClickEvent(QMouseEvent *pEvent) override;
  void wheelEvent(QWheelEvent *pEvent) override;
  void keyPressEvent(QKeyEvent *pEvent) override;
  void keyReleaseEvent(QKeyEvent *pEvent) override;

  bool Raw_Update_LevelButtons(const QRect &rectColumn, const QPoint &clPos);
  bool Raw_LevelButton_Press(QMouseEvent *pEvent);
  void Raw_Mouse_SelectRange(QMouseEvent *pEvent);
  bool Raw_Mouse_PlaceLine(QMouseEvent *pEvent, bool bVertical);
  bool Raw_Wheel_LineColour(QWheelEvent *pEvent);
  bool Raw_Line_Add(bool bVertical);
  bool Raw_Line_EditEnd(bool bWriteBack);
  void Raw_Dialog_LevelRange();

  // The level column: the Y title columns over the plot's rows.
  QRect Raw_LevelColumn() const;
  quint32 Raw_ShownJob() const;
  StructLevelRange Raw_Get_LevelRange();
  // The shown job's entry gets the range; "Diagram" is marked for the
  // deferred save and the document tells its views. Unchanged: nothing.
  void Raw_Store_LevelRange(const StructLevelRange &stRange);
  bool Raw_Level_Drag(const QPoint &clPos);
  void Raw_Marker_Step(QKeyEvent *pEvent);
  void Raw_Clear_Selected();
  void Raw_Store_Selection();
  void Raw_Set_SelectedBins(qint32 lFirst, qint32 lSecond);
  bool Raw_Line_Editing() const;
  void Raw_Line_Sync();
  void Raw_Line_WriteBack();
  void Raw_Line_Remove(int iIndex);

  void Raw_Clear_Data();
  void Raw_Load_Curve(const StructMonitorMeasurement &stRecord, int iSlot);
  void Raw_Load_Search();
  void Raw_Set_Carriers(const StructMeasureCarrier *pstList, quint32 ulCount);
  bool Raw_Add_Carrier(quint64 ullStart, quint64 ullStop, quint8 ucSlot, const QString &clstrText);
  void Raw_Add_CarrierCurve(const StructSpectrumCarrier &stCarrier);
  bool Raw_Get_BinRange(const StructSpectrumCarrier &stCarrier, qint32 &lFirst, qint32 &lLast) const;
  void Raw_Restore_Selection();
  quint64 Raw_BinToFrequency(qint32 lBin) const;
  qint32 Raw_FrequencyToBin(quint64 ullFrequency) const;
  double Raw_BinWidth() const;
  void Raw_Update_MarkerText(qint32 lBin, QString &clstrText, QColor &clBackground);
  void Raw_CarrierText(const StructSpectrumCarrier &stCarrier, QString &clstrText, QColor &clBackground) const;
  QString Raw_CurveValueText(int iIndex, qint32 lBin) const;
  void Raw_Apply_Colours(bool bPalette);
  void Raw_Ensure_Slot(int iSlot);
  void Raw_Begin_Data(const void *pAux);
  void Raw_Take_LevelRange();
  bool Raw_UnitDbm() const;
  void Raw_Paint_Curves(bool bFilled, float fScale);
  void Raw_Paint_Bars(float fScale);
  void Raw_Paint_Lines();
  StructDrawXyTrace &Raw_Next_Trace(const QString &clstrName, const QColor *pclName, qint32 iMinWidth, quint8 ucAlpha,
                                    const QColor *pclBar, const QColor *pclBar2);

  COndavisDoc *pDoc;
  qint32 lType = 0;
  QMutex clMutex;
  QColor aclColour[SPECTRUM_VIEW_COLOURS];
  QColor aclColourDefault[SPECTRUM_VIEW_COLOURS];
  QFont afFont[2];
  CDrawSpectrumXy *pDraw = nullptr;
  StructDrawXyLayout *pLayout = nullptr;
  StructDrawXySettings *pSettings = nullptr;
  StructDrawXyBar *pstBar = nullptr;
  quint32 ulBarCapacity = 0;
  StructDrawXyBar *pstEventBar = nullptr;
  quint32 ulEventBarCapacity = 0;
  StructDrawXyTrace *pstEventTrace = nullptr;
  quint32 ulEventTraceCapacity = 0;
  quint32 ulEventBarCount = 0;
  quint32 ulEventTraceCount = 0;
  StructSearchEventData stSearch;
  bool bSearchValid = false;
  bool bShownAverage = false;
  StructSpectrumShading stShading{};
  bool bRightDragged = false;
  QCache<quint64, StructSpectrumSelection> *pSelectionCache = nullptr;
  quint64 ullSelectionKey = 0;
  StructDrawXyPoint *apPoints[SPECTRUM_VIEW_SLOTS] = {};
  quint32 aulCapacity[SPECTRUM_VIEW_SLOTS] = {};
  quint32 aulLoaded[SPECTRUM_VIEW_SLOTS] = {};
  quint32 aulCount[SPECTRUM_VIEW_SLOTS] = {};
  StructSpectrumAux stAux{};
  StructMonitorMeasurement stMeasurement{};
  qint32 lLevelBottom = -13000;
  qint32 lLevelTop = -5000;
  QTimer clTimer;
  StructSpectrumLineSet stLineSet;
  StructSpectrumCarrier stCarrier[SPECTRUM_VIEW_CARRIERS] = {};
  quint32 ulCarrierCount = 0;
  quint64 ullStartFrequency = 390000000;
  quint64 ullStopFrequency = 390500000;
  qint32 lNoiseLevel = DRAWXY_NONE;
  quint32 ulMode = 0;
  bool bSelecting = false;
  qint32 lAnchorBin = DRAWXY_NONE;
  qint32 lAnchorLevel = DRAWXY_NONE;
  qint32 lMarkerBin = DRAWXY_NONE;
  bool bColoursChanged = false;
  qint32 lDragStartY = DRAWXY_NONE;
  // Shading curves handed to the painter, pointing into stShading.
  StructDrawXyShading stDrawShading;
  // The frame as painted for the screen (paintGL), and whether the paint in
  // progress is that one: it gets the plot background and frame a widget
  // gets, though its device is the image.
  QImage imgFrame;
  QImage imgUpload; // what the widget's texture holds, upside down
  quint32 uiUploadTexture = 0;
  bool bPaintOnScreen = false;
};
