// The device panel: the document's device tree (locations, receivers, jobs)
// and the four toolbars around it that the main window owns: general,
// connection, receiver/job/replay commands and search. It shows only the
// commands that fit the current row, runs them through the document (asking
// before anything is deleted and showing every error text), locks itself
// while a job is edited and guides a new operator with help bubbles.
//
// Toolbar actions are named "Action_<name>", their widgets "Widget_<name>",
// and are found again by name only (Raw_FindAction), never kept as pointers.
#pragma once

#include "CColorScheme.h"
#include "MonitorRecords.h"

#include <QIcon>
#include <QList>
#include <QModelIndex>
#include <QWidget>
#include <memory>

class COndavisDoc;
class QAction;
class QDeviceInstanceSql;
class QTimer;
class QMenu;
class QToolBar;
class QTreeView;
class QTreeViewDevice;
class QVBoxLayout;
class QVirtualDeviceInstance;

class QWidgetDevice : public QWidget
{
  Q_OBJECT
public:
  QWidgetDevice(QWidget *pclParent, Qt::WindowFlags eFlags, COndavisDoc *pclDoc);
  ~QWidgetDevice() override;

  // Fills a toolbar of the main window: 0 general, 1 connection, 2 receiver,
  // job and replay commands, 3 search in the list. A second call for a type
  // clears that toolbar first.
  void Raw_CreateGui(QToolBar *pclToolBar, int lType);
  // The first action of pclWidget whose object name is clstrName; null for
  // none or a null widget.
  static QAction *Raw_FindAction(QWidget *pclWidget, const QString &clstrName);
  QTreeView *TreeView() const;
  QTreeViewDevice *TreeViewDevice() const { return m_pclTree; }
  // A help bubble at the button of an action; false when the action or its
  // visible button is missing.
  bool Raw_Show_ActionHelp(QToolBar *pclToolBar, const QString &clstrActionName, const QString &clstrText);
  int HelpStep() const { return m_lHelpStep; }
  bool IsHelpPending() const;

  // Icons by use.
  enum EnumIcon
  {
    Icon_New,
    Icon_Edit,
    Icon_Delete,
    Icon_Update,
    Icon_Connect,
    Icon_Disconnect,
    Icon_Freeze,
    Icon_Count
  };
  // The 20 x 20 picture of an icon, one colour with alpha.
  static QImage Raw_IconImage(int iIcon);

signals:
  void Signal_EditJob_Start_BySdr(uint ulDeviceNr, uint ulSdrNr, uchar ucSdrReceiver, uchar ucSdrStream);
  void Signal_EditJob_Start_ByJob(uint ulDeviceNr, uint ulAssignNr);
  void Signal_Show_Help();
  void Signal_Update_Menu();

public slots:
  void Slot_UpdateToolBar();
  void Slot_EditJob_Lock(uint ulDeviceNr, uint ulSdrNr, uint ulAssignNr);
  void Slot_Select_DeviceJob(uint ulDeviceNr, uint ulSdrNr, uint ulAssignNr);
  // A job row appeared: the location's last selected job is selected again
  // unless the operator is on a job row or on another location.
  void Slot_JobListed(uint ulDeviceNr, uint ulSdrNr, uint ulAssignNr);
  // The commands of the selected row, as its toolbars offer them (null when
  // it has none); the caller owns the menu.
  QMenu *Raw_ContextMenu();
  void Slot_Show_Help();
  void Slot_Device_Action(int lType);
  void Slot_Play_Status(uint ulDeviceNr, bool bPlaying);
  void Slot_Connect_Status(uint ulDeviceNr, bool bConnected = true);
  void Raw_Dev_New(QString clstrStartIpAddress);
  void Raw_Dev_New();
  void Raw_Dev_Update_All();
  void Raw_Dev_Clear_All();
  void Raw_Con_DisOrConnect();
  void Raw_Con_Clear();
  void Raw_Dev_Update();
  void Raw_Tool_Dev_Change_Ip();
  void Raw_Tool_Dev_Edit_Cfg();
  void Raw_Tool_Dev_Delete();
  void Raw_Tool_Sdr_New_Job();
  void Raw_Tool_Sdr_Delete();
  void Raw_Tool_Job_Edit();
  void Raw_Tool_Job_Delete();
  void Raw_Tool_Job_StopStart();
  void Raw_Tool_Play_StartStop(bool bForceStop);
  void Raw_Tool_Play_StartStop();
  void Raw_Tool_Play_Replay_10s();
  void Raw_Tool_Play_Replay_30s();
  void Raw_Tool_Play_Replay_60s();
  void Raw_Tool_Play_Replay_5m();
  void Raw_Tool_Play_Replay_10m();
  void Raw_Tool_Play_Skip_10s();
  void Raw_Tool_Play_Skip_30s();
  void Raw_Tool_Play_Skip_60s();
  void Raw_Tool_Play_Skip_5m();
  void Raw_Tool_Play_Skip_10m();
  void Raw_Tool_Play_Jump2List();
  void Slot_Tool_Show_Help();
  void Slot_NewSelected(const QModelIndex &current, const QModelIndex &previous);
  void Slot_EmptyList();
  void Slot_Raw_colorSchemeChanged(CColorScheme::EnumScheme eScheme);
  void Slot_Raw_UpdateColor();
  void Slot_Raw_Show_Help(bool bForceHelp);
  void Slot_Raw_Show_Help();
  // The model asks for a column to fit its texts after every row it changes;
  // a burst of such requests (hundreds of recorders changing state) is one
  // measuring of the column a little later.
  void Slot_ResizeColumnSoon(int iColumn);

protected:
  void showEvent(QShowEvent *pclEvent) override;

private:
  // The last records of each kind in an item list: receiver description,
  // record configuration, assignment. A missing kind stays zeroed.
  struct StructJobRecords
  {
    StructMonitorSdrInfo stSdr;
    StructMonitorRecordCfg stRecordCfg;
    StructMonitorAssignRecord stAssign;
    // What the job editor and a changed job need.
    bool IsComplete() const { return stSdr.ulVersion == 2 && stRecordCfg.ulVersion == 1 && stAssign.ulVersion == 1; }
  };

  // The instance of the first selected row, its kind (0 none) and its number
  // (device, receiver or job number by kind).
  QVirtualDeviceInstance *Raw_Get_Selected(uchar &ucType, uint &ulNumber);
  // The same, null unless the row is of kind iKind (0: any) and, with
  // bLiveOnly, of a live location: a stored location has no recorder to change.
  QVirtualDeviceInstance *Raw_Get_SelectedOf(int iKind, uint &ulNumber, bool bLiveOnly = false);
  QModelIndex Raw_SelectedRow() const;
  void Raw_UpdateToolBar(const QModelIndex &clRow);
  void Raw_Update_ConnectAction(QVirtualDeviceInstance *pclInstance);
  void Raw_Set_PlayText(bool bPlaying);
  QAction *Raw_AddAction(QToolBar *pclToolBar, const char *pszName, const QString &clstrText,
                         const QString &clstrTip, int iIcon, void (QWidgetDevice::*pfnSlot)());
  QAction *Raw_AddWidget(QToolBar *pclToolBar, const char *pszName, QWidget *pclWidget);
  void Raw_Read_Items(StructJobRecords &stRecords, bool bPresentOnly);
  std::unique_ptr<StructJobRecords> Raw_Read_Job(QVirtualDeviceInstance *pclInstance, uint ulJobNr, bool bPresentOnly);
  // A delete question; true for Yes.
  bool Raw_Ask_Delete(const QString &clstrTitle, const QString &clstrText);
  void Raw_ShowError(const QString &clstrError);
  // The address dialog; empty when cancelled or left empty.
  QString Raw_Ask_Address(const QString &clstrTitle, const QString &clstrStart, const QString &clstrHint);
  // The selected job row's database instance and job number, or null.
  QDeviceInstanceSql *Raw_Get_SelectedSqlJob(uint &ulJobNr);
  void Raw_Tool_Play_Step(qint64 tOffsetMs);
  void Raw_Unfreeze(QDeviceInstanceSql *pclInstance, uint ulJobNr);
  QString Raw_ActionText(QToolBar *pclToolBar, const QString &clstrName, const QString &clstrFallback) const;
  void Raw_Show_RowHelp(const QModelIndex &clRow, const QString &clstrText);
  void Raw_Help_Step(bool bForceHelp);

  COndavisDoc *m_pclDoc = nullptr;
  QTreeViewDevice *m_pclTree = nullptr;
  QVBoxLayout *m_pclLayout = nullptr;
  QTimer *m_pclHelpTimer = nullptr;
  QTimer *m_pclResizeTimer = nullptr;
  quint32 m_ulResizeColumns = 0; // bit per column waiting for its fit
  qint32 m_lHelpStep = 2147483647;
  QToolBar *m_pclToolBarGeneral = nullptr;
  QToolBar *m_pclToolBarConnect = nullptr;
  QToolBar *m_pclToolBarCmd = nullptr;
  QToolBar *m_pclToolBarSearch = nullptr;
  QIcon m_aclIcon[Icon_Count];
  CColorScheme::EnumScheme m_eScheme = CColorScheme::Scheme_Light;
  std::unique_ptr<CColorScheme> m_pclScheme;
  QList<StructMonitorFileFormat> m_clItems;
};
