// The device panel: the document's device tree (locations, receivers, jobs)
// and the location commands the menus send through the document.
//
// For now a small panel: the tree over the document's device model, whose
// selection is the document's, a few toolbar commands and the location codes
// that reach the document directly.
#pragma once

#include <QWidget>

class COndavisDoc;
class QAction;
class QToolBar;
class QTreeView;

class QWidgetDevice : public QWidget
{
  Q_OBJECT
public:
  QWidgetDevice(QWidget *pclParent, Qt::WindowFlags eFlags, COndavisDoc *pclDoc);
  ~QWidgetDevice() override;

  // Fills a toolbar of the main window: 0 general, 1 connection, 2 receiver
  // and job commands, 3 search in the list. A second call for a type clears
  // that toolbar first.
  void Raw_CreateGui(QToolBar *pclToolBar, int lType);
  QTreeView *TreeView() const { return m_pclTree; }
  // The first action of the widget's list with that object name; null when
  // there is none or no widget.
  static QAction *Raw_FindAction(QWidget *pclWidget, const QString &clstrName);

signals:
  void Signal_EditJob_Start_BySdr(uint ulDeviceNr, uint ulSdrNr, uchar ucSdrReceiver, uchar ucSdrStream);
  void Signal_EditJob_Start_ByJob(uint ulDeviceNr, uint ulAssignNr);
  void Signal_Show_Help();
  void Signal_Update_Menu();

public slots:
  void Slot_UpdateToolBar();
  void Slot_Select_DeviceJob(uint ulDeviceNr, uint ulSdrNr, uint ulAssignNr);
  void Slot_Device_Action(int lType);
  void Slot_Connect_Status(uint ulDeviceNr, bool bConnected);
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
  void Raw_Tool_Job_StopStart();
  void Raw_Tool_Job_Delete();

private:
  void Raw_ShowError(const QString &clstrError);

  COndavisDoc *m_pclDoc = nullptr;
  QTreeView *m_pclTree = nullptr;
  QToolBar *m_apclToolBar[4] = {};
};
