// The measurement view of the "Measure Information" dock: the document's
// current measurement as a spectrum (or as an I/Q constellation) under a
// one-line status label, the measurement toolbar with the view options, the
// replay or live controls and a help button, the job and search toolbars,
// stepping through stored measurements and the view's context menu.
#pragma once

#include "CColorScheme.h"
#include "MonitorRecords.h"
#include "SQLget.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QString>
#include <QWidget>
#include <memory>

class COndavisDoc;
class CWidgetConstellation;
class CWidgetSpectrum;
class QAction;
class QLabel;
class QTimer;
class QMenu;
class QToolBar;
class QVBoxLayout;
struct StructSettingsData;

// Toolbar items by number; each is found as "Action_<n>" or "Widget_<n>".
enum EnumMeasureItem : int
{
  MeasureItem_Freeze = 0,
  MeasureItem_Clear = 1,
  MeasureItem_Previous = 2,
  MeasureItem_Next = 3,
  MeasureItem_Last = 4,
  MeasureItem_NextMenu = 5,
  MeasureItem_Style = 6,
  MeasureItem_Tool = 7,
  MeasureItem_Hold = 8,
  MeasureItem_HoldBox = 9,
  MeasureItem_HoldSlider = 10,
  MeasureItem_HoldLabel = 11,
  MeasureItem_Avg = 12,
  MeasureItem_AvgBox = 13,
  MeasureItem_AvgSlider = 14,
  MeasureItem_AvgLabel = 15,
  MeasureItem_Peak = 16,
  MeasureItem_PeakBox = 17,
  MeasureItem_SnrSlider = 18,
  MeasureItem_Bandwidth = 19,
  MeasureItem_SnrLabel = 20,
  MeasureItem_Help = 21,
  MeasureItem_Count = 22
};

class CWidgetViewMeasurement : public QWidget
{
  Q_OBJECT
public:
  CWidgetViewMeasurement(QWidget *pclParent, Qt::WindowFlags eFlags, COndavisDoc *pclDoc);
  ~CWidgetViewMeasurement() override;

  // Type 0 replay (stored measurements), 1 live, 2 job editing, 3 search.
  void FillMainToolBar(QToolBar *pclToolBar, int lType);
  void Raw_Fill_ToolBar(int lType);
  void Raw_Update_View();
  // The live view shows a job that is frozen (by the operator or the search).
  bool Raw_LiveViewFrozen() const;
  void Raw_Step_Measure(qint64 llOffset, bool bForward);

  // Items of the measurement toolbar the view enables for a measurement
  // shown with these options (bit i for item i); a record that is not a
  // measurement enables nothing.
  static quint32 Raw_EnableMask(int lToolBarType, const StructMonitorFileFormat &stRecord,
                                const StructSettingsData &stOptions, bool bHelp);
  // Slider value v of the hold and average times: 61..68 tenths of a second
  // (70 - v), 1..60 whole seconds (61 - v), 0 unlimited (hold only).
  static QString Raw_TimeText(int lValue);
  // The seconds a slider value stands for (unlimited, 0, as 61).
  static double Raw_TimeSeconds(int lValue);
  // The slider value for a time in seconds, capped at lCapTenths.
  static int Raw_TimeFromSeconds(double dSeconds, int lCapTenths);
  // The time of slider value lValue as its time dialog tells it before Ok.
  static QString Raw_TimeUsedText(int lValue);
  static QString Raw_HoldLabelText(int lValue);
  static QString Raw_AvgLabelText(int lValue);
  // The slider value of a dialog text "ss.t [s]" with the time capped at
  // lCapTenths; false when the number does not read.
  static bool Raw_TimeFromText(const QString &clstrText, int lCapTenths, int &lValue);
  static QString Raw_SnrText(int lSnr);
  static QString Raw_BandwidthText(qint64 llBandwidth);
  // Hz of a bandwidth text "99 MHz 999 kHz 999 Hz" (0 reads as 1); -1 when
  // the text does not read.
  static qint32 Raw_BandwidthFromText(const QString &clstrText);

  int ToolBarType() const { return m_lToolBarType; }
  QToolBar *MeasureToolBar() const { return m_pclToolBar; }
  QToolBar *JobToolBar() const { return m_pclJobToolBar; }
  QToolBar *SearchToolBar() const { return m_pclSearchToolBar; }
  QLabel *StatusLabel() const { return m_pclLabel; }
  // Shown over the views while the live location shown sends nothing (link
  // down, stale or disconnected), with the time of the last data.
  QLabel *StaleLabel() const { return m_pclStale; }
  // The silence of the shown job after which its picture is marked stale,
  // as the last check chose it (ms), and the timer of those checks.
  qint64 StaleLimitMs() const { return m_llStaleLimit; }
  QTimer *StaleTimer() const { return m_pclStaleTimer; }
  QLabel *OverloadLabel() const { return m_pclOverload; }
  CWidgetSpectrum *SpectrumView() const { return m_pclSpectrum; }
  CWidgetConstellation *ConstellationView() const { return m_pclConstellation; }
  QMenu *ContextMenu() const { return m_pclContextMenu; }
  quint32 EnableMask() const { return m_ulEnableMask; }
  const StructSqlMeasureItemNoBlob &ShownItem() const { return m_stShownItem; }
  const StructMonitorFileFormat &ShownRecord() const { return *m_pstShownRecord; }
  // The help text of the what's-this popup.
  static QString Raw_HelpText();

signals:
  void Signal_XYView_SetType(int lType);
  void Signal_ViewMeasurement_Tool_Change(int lType);
  void Signal_Update_Menu();

public slots:
  void Slot_SetType(int lType);
  void Slot_UpdateMeasurement();
  void Slot_Raw_CheckStale();
  void Slot_OptionChanged();
  void Slot_Spectrum_Action(int lType);

  void Raw_ViewJob_Style(int lIndex);
  void Raw_ViewJob_Tool(int lIndex);
  void Raw_ViewJob_MinMaxHold(int lValue);
  void Raw_ViewJob_Avg(int lValue);
  void Raw_ViewJob_Peak_Snr(int lValue);
  void Raw_ViewJob_Peak_BanwWidth(QString clstrText);
  void Raw_ViewJob_ShowMinMaxHold();
  void Raw_ViewJob_ShowAvg();
  void Raw_ViewJob_Peak();
  void Raw_ViewJob_Freeze();
  void Raw_ViewJob_Clear();

  void Raw_Step_Measure_Last();
  void Raw_Step_Measure_Next();
  void Raw_Step_Measure_Last_10s();
  void Raw_Step_Measure_Last_30s();
  void Raw_Step_Measure_Last_60s();
  void Raw_Step_Measure_Last_5m();
  void Raw_Step_Measure_Last_10m();
  void Raw_Step_Measure_Last_30m();
  void Raw_Step_Measure_Start();
  void Raw_Step_Measure_Next_10s();
  void Raw_Step_Measure_Next_30s();
  void Raw_Step_Measure_Next_60s();
  void Raw_Step_Measure_Next_5m();
  void Raw_Step_Measure_Next_10m();
  void Raw_Step_Measure_Next_30m();
  void Raw_Step_Measure_End();

  void Raw_Popup_Freeze();
  void Raw_Popup_Csv_Export();
  void Raw_Popup_Search();
  void Raw_Popup_Tool_None();
  void Raw_Popup_Tool_WaterFall();
  void Raw_Popup_Tool_RssiTime();
  void Raw_Popup_PeakFinder();
  void Raw_Popup_PeakFinder_SNR();
  void Raw_Popup_PeakFinder_BW();
  void Raw_Popup_Spectrum_MinMaxHold_Togle();
  void Raw_Popup_Spectrum_MinMaxHold_Time();
  void Raw_Popup_Spectrum_Average_Togle();
  void Raw_Popup_Spectrum_Average_Time();
  void Raw_Popup_Spectrum_Line_Add_V();
  void Raw_Popup_Spectrum_Line_Add_H();
  void Raw_Popup_Spectrum_Line_Edit_Next();
  void Raw_Popup_Spectrum_Line_Edit_Last();
  void Raw_Popup_Spectrum_Line_Edit_Cancel();
  void Raw_Popup_Spectrum_Line_Edit_Ok();
  void Raw_Popup_Spectrum_Line_Move_Up();
  void Raw_Popup_Spectrum_Line_Move_Down();
  void Raw_Popup_Spectrum_Line_Move_Left();
  void Raw_Popup_Spectrum_Line_Move_Right();
  void Raw_Popup_Spectrum_Line_Color_Next();
  void Raw_Popup_Spectrum_Line_Color_Last();
  void Raw_Popup_Spectrum_Line_Delete();
  void Raw_Popup_Spectrum_Line();
  void Raw_Popup_Spectrum_Filled();

  void Slot_Show_Help();
  void Slot_Raw_Show_Help();
  void Slot_Raw_UpdateColor();
  void Slot_Raw_colorSchemeChanged(CColorScheme::EnumScheme eScheme);

protected:
  void contextMenuEvent(QContextMenuEvent *pclEvent) override;
  void paintEvent(QPaintEvent *pclEvent) override;

private:
  // Shows or hides the overload line for the shown record (bSpectrum: a
  // spectrum is shown).
  void Raw_Show_Overload(bool bSpectrum);
  // Toolbar items of the measurement toolbar by number.
  QAction *Raw_ItemAction(int iItem) const;
  QWidget *Raw_ItemWidget(int iItem) const;
  template <class T> T *Raw_Item(int iItem) const { return qobject_cast<T *>(Raw_ItemWidget(iItem)); }
  bool Raw_ItemChecked(int iItem) const;
  void Raw_SetItemChecked(int iItem, bool bChecked);
  void Raw_InvertItem(int iItem);
  void Raw_EnableItems(std::initializer_list<int> clItems, bool bEnable);
  void Raw_Build_Icons();
  void Raw_Fill_MeasureToolBar(int lType);
  void Raw_Fill_PanelToolBar(int lType);
  // The nine view options with the given ones changed.
  void Raw_Store_Options(const StructSettingsData &stOptions);
  // One slider's option: stored when it changed, its label rewritten.
  void Raw_Store_Value(qint32 StructSettingsData::*pField, int lValue, int iLabel, QString (*pfnText)(int));
  // Text dialogs of the option codes: the accepted text, empty when cancelled.
  QString Raw_TextDialog(const QString &clstrTitle, const QString &clstrLabel, const QString &clstrMask,
                         const QString &clstrText);
  void Raw_Dialog_Snr();
  void Raw_Dialog_Bandwidth();
  void Raw_Dialog_Time(int iSlider, int lCapTenths, const QString &clstrTitle, const QString &clstrLabel);
  void Raw_SetSelector(int iItem, int iIndex);

  COndavisDoc *m_pclDoc = nullptr;
  QVBoxLayout *m_pclMainLayout = nullptr;
  QLabel *m_pclLabel = nullptr;
  QLabel *m_pclStale = nullptr;
  QLabel *m_pclOverload = nullptr; // the shown spectrum was measured with the input overloaded
  // The selected job's data age: a job that fails or is held stops sending
  // while its link stays up.
  QTimer *m_pclStaleTimer = nullptr;
  QElapsedTimer m_clSinceNewData;
  qint64 m_tStaleLast = 0;        // time of the last new measurement seen
  qint64 m_llStaleSpacing = 0;    // between the last two, ms
  bool m_bStaleAfterHold = false; // the last picture seen was held
  qint64 m_llStaleLimit = 0;      // ms, as last chosen
  quint32 m_ulStaleJob = 0;
  CWidgetSpectrum *m_pclSpectrum = nullptr;
  CWidgetConstellation *m_pclConstellation = nullptr;
  QMenu *m_pclContextMenu = nullptr;
  int m_lToolBarType = -1;
  bool m_bUpdating = false;
  bool m_bSavedJobHelpShown = false; // the bubble after a saved job, once
  CColorScheme m_clScheme;
  CColorScheme::EnumScheme m_eScheme = CColorScheme::Scheme_Light;
  QToolBar *m_pclToolBar = nullptr;
  QToolBar *m_pclJobToolBar = nullptr;
  QToolBar *m_pclSearchToolBar = nullptr;
  StructSqlMeasureItemNoBlob m_stShownItem{};
  std::unique_ptr<StructMonitorFileFormat> m_pstShownRecord;
  QString m_clstrShownText;
  quint32 m_ulEnableMask = 0;
  bool m_bIconsBuilt = false;
  QIcon m_aclIcon[6]; // freeze, resume, clear, min/max hold, average, peak
};
