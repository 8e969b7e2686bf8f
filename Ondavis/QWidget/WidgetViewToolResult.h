// The result tool view below the measurement view: the document's current
// result (database or live view) as a spectrum with minimum and maximum hold,
// a level-over-time diagram, a waterfall or a level density, one child view
// per kind of which one is shown, or a status line when there is nothing to
// show. Its toolbar sets the waterfall's colour range per record (or the
// density's size and dynamic range); two range tools ask for the time and
// frequency range of a new summary.
#pragma once

#include "ViewData.h"

#include <QList>
#include <QWidget>
#include <memory>

class COndavisDoc;
class CWidgetDensityXy;
class CWidgetSpectrum;
class CWidgetWaterFall;
class CWidgetXy;
class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QProgressDialog;
class QSlider;
class QToolBar;
class QVBoxLayout;

// Child slots of the view, by row.
enum EnumToolResultChild : int
{
  ToolResultChild_Status = 0, // row 1
  ToolResultChild_Spectrum = 1,
  ToolResultChild_Xy = 2,
  ToolResultChild_WaterFall = 3,
  ToolResultChild_Density = 4, // row 2
  ToolResultChild_Text = 5,    // row 3
  ToolResultChild_Count = 6
};

// Toolbar items by number; 0 to 6 stay empty.
enum EnumToolResultItem : int
{
  ToolResultItem_Separator = 7, // database view only
  ToolResultItem_Start = 8,
  ToolResultItem_Separator2 = 9,
  ToolResultItem_Range = 10,
  ToolResultItem_Count = 11
};

// The last range a range tool was accepted with: the result's header with
// the chosen frequency and time range.
struct StructToolRangeRequest
{
  StructSqlMeasureItemNoBlob stItem{}; // up to the record frequency range; the rest zero
  quint64 ullFreqFirst = 0;
  quint64 ullFreqLast = 0;
  qint64 tStart = 0;
  qint64 tEnd = 0;
};

class CWidgetViewToolResult : public QWidget
{
  Q_OBJECT
public:
  CWidgetViewToolResult(QWidget *pclParent, Qt::WindowFlags eFlags, COndavisDoc *pclDoc);
  ~CWidgetViewToolResult() override;

  // Takes the toolbar (null: ignored) and switches to the database view.
  void FillMainToolBar(QToolBar *pclToolBar);

  // What the main window's tests and the view's own look at.
  int Mode() const { return m_lMode; }
  const StructMeasResult &Result() const { return *m_pstResult; }
  const StructToolRangeRequest &Request() const { return *m_pstRequest; }
  QWidget *Child(int iSlot) const { return m_clWidgets.value(iSlot); }
  QAction *ToolBarItem(int iItem) const { return m_clActions.value(iItem); }
  QMenu *ContextMenu() const { return m_pclMenu; }
  // Why the range tools show no dialog now; empty when they do.
  QString RangeToolBlocked() const;
  // The progress of a summary being built; null when none is.
  QProgressDialog *SummaryProgress() const { return m_pclProgress; }

public slots:
  void UpdateMeasurement(bool bClearOldSelection);
  void Slot_SetType(int lType);
  void Slot_Spectrum_Action(int lType);
  void Raw_SqlData_Style(int lIndex);
  void Raw_Step_Measure();
  void Raw_Tool_Range();
  void Raw_Tool_ToXy();
  void WaterFall_FollowSelection(Qt::CheckState eValue);
  void WaterFall_TimeRange(int lValue);
  void WaterFall_Contrast(int lValue);
  void WaterFall_ViewRange(int lValue);
  void Raw_Popup_WaterFall_Start();
  void Raw_Popup_WaterFall_Range();
  void Raw_ViewJob_Clear();
  void Raw_Popup_Freeze();
  // Shows the summary held as holds, level over time or density.
  void Raw_Summary_AsHold();
  void Raw_Summary_AsLevelOverTime();
  void Raw_Summary_AsDensity();

protected:
  void contextMenuEvent(QContextMenuEvent *pclEvent) override;
  void resizeEvent(QResizeEvent *pclEvent) override;

private:
  void Raw_Update_SqlData(const StructMeasResult &stSource, bool bClearOldSelection);
  void Raw_Update_RealTime(const StructMeasResult &stSource);
  void Raw_No_Result();
  // Whether the source differs from the shown copy in kind or level unit.
  bool Raw_KindChanged(const StructMeasResult &stSource) const;
  void Raw_Take_Result(const StructMeasResult &stSource);
  void Raw_Sync_WaterFall(bool bChanged);
  void Raw_Show_ToolBarAndView();
  void Raw_Set_Status(const QString &clstrText);
  // The description line's height: its text lines, or more where a long
  // line wraps at the view's width.
  void Raw_Fit_Text();
  // Shows child slot iVisible (and the description line when bText), hides
  // the rest; then enables and shows the toolbar items of ulItems (bit n for
  // item n), disables and hides the others.
  void Raw_Visibility_Pass(int iVisible, bool bText, quint32 ulItems);
  void Raw_Build_ToolBar(int lMode);
  // A slider or label of the toolbar by object name; null without one.
  template <class T> T *Raw_Find(const char *pszName) const;
  // The density view's settings from the document, and back.
  void Raw_Take_Density();
  void Raw_Store_Density();
  // The toolbar's sliders and labels show the density's size and dynamic range.
  void Raw_Sync_Density();
  // One of a waterfall's colour-range settings (lSetting) set to lValue: its
  // slider and read-out follow, and a change is kept for the job.
  void Raw_Set_WaterFall_Value(CWidgetWaterFall &clWaterFall, qint32 &lSetting, int lValue, QSlider *pclSlider,
                               QLabel *pclLabel, const QString &clstrText);
  void Raw_Summary_Progress(int iPermille);
  void Raw_Summary_Ended(const QString &clstrMessage);
  void Raw_Range_Tool(bool bToXy);
  const StructSqlMeasureItemNoBlob &Raw_Shown_Item() const;
  void Raw_Fill_Request(quint64 ullFreqFirst, quint64 ullFreqLast, qint64 tStart, qint64 tEnd);
  bool Raw_Is_Dbm() const;

  CWidgetSpectrum *Spectrum() const;
  CWidgetXy *Xy() const;
  CWidgetWaterFall *WaterFall() const;
  CWidgetDensityXy *Density() const;

  COndavisDoc *m_pclDoc = nullptr;
  QVBoxLayout *m_pclLayout = nullptr;
  QMenu *m_pclMenu = nullptr;
  QList<QWidget *> m_clWidgets;
  QList<QHBoxLayout *> m_clRows;
  bool m_bUpdating = false;
  // The unit the start-level label names; it changes with the levels shown.
  bool m_bStartLabelDbm = false;
  qint32 m_lMode = -1; // 0 database view, 1 live view
  QToolBar *m_pclToolBar = nullptr;
  QList<QAction *> m_clActions;
  std::unique_ptr<StructMeasResult> m_pstResult;
  std::unique_ptr<StructToolRangeRequest> m_pstRequest;
  QProgressDialog *m_pclProgress = nullptr;
};
