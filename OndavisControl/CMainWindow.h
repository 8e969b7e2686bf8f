// The control program's window: a short report (how it was started, whether
// the recorder runs, the recorder's last message), menus for the record and
// settings folders, the alignment tables, window behaviour, style and
// language, and a tray icon. It owns the recorder watcher and the status
// watcher; every orderly end stops the recorder.
#pragma once

#include "QCardevoRecordStatus.h"

#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QSystemTrayIcon>

class CAppTranslation;
class QAction;
class QAsyncWatchExec;
class QMenu;
class QSettings;
class QTextEdit;

class CMainWindow : public QMainWindow
{
  Q_OBJECT
public:
  enum EnumGuiStyle
  {
    GuiStyle_Default = 0,
    GuiStyle_LightFusion = 1,
    GuiStyle_DarkFusion = 2,
    GuiStyle_LightWindows11 = 3,
    GuiStyle_DarkWindows11 = 4,
  };

  // clstrRecorder empty: "OndavisRecord" in the program's folder.
  CMainWindow(QWidget *pclParent, bool bToken, CAppTranslation *pclTranslation = nullptr,
              const QString &clstrRecorder = QString());
  ~CMainWindow() override;

  // Shows the window at start, or keeps it in the tray when "StartHidden"
  // is set and a tray exists.
  void Raw_ShowAtStart();
  // Hides into the tray; minimises where there is no tray to come back from.
  void Raw_HideWindow();

  QAsyncWatchExec *Watcher() const { return m_pclWatcher; }
  QTextEdit *StatusView() const { return m_pclStatusView; }
  QSettings *Settings() const { return m_pclSettings; }
  // The program's own settings file; the window reads it when it is made.
  static QString Raw_SettingsFile();
  bool StartHidden() const { return m_bStartHidden; }
  // The menu action with this text (translated text, as shown); null if none.
  QAction *Raw_FindAction(const QString &clstrText) const;
  QList<QMenu *> Menus() const { return m_clMenus; }
  // The recorder's restarts, newest last: "<time>  <cause>".
  QStringList Restarts() const { return m_clstrlRestarts; }
  // Without saved geometry: big enough for the report without wrapping.
  QSize Raw_ContentSize() const;

public slots:
  void Raw_SlotAboutToQuit();
  void Raw_SlotNewTranslation();
  void Raw_Menu_File_OpenDrawer_Record();
  void Raw_Menu_File_CreateDrawerLink();
  void Raw_Menu_File_OpenDrawer_Settings();
  void Raw_Menu_File_Hide();
  void Raw_Menu_File_QuitApp();
  void Raw_Menu_Align_Show();
  void Raw_Menu_View_SaveWindow();
  void Raw_Menu_View_RestoreWindow();
  void Raw_Menu_View_Close2Hide();
  void Raw_Menu_View_Start2Hide();
  void Raw_Menu_View_AboutQt();
  void Raw_Menu_View_AboutPrg();
  void Raw_Menu_View_OpenReadMe();
  void Raw_Menu_View_WindowStyle();
  void Raw_Menu_View_LightFusionStyle();
  void Raw_Menu_View_DarkFusionStyle();
  void Raw_Menu_View_LightWindows11Style();
  void Raw_Menu_View_DarkWindows11Style();
  void Raw_TrayIconActivated(QSystemTrayIcon::ActivationReason eReason);
  void Raw_FileChanged(const StructCardevoRecordStatus &stStatus);
  void Raw_RunStateChanged(int iState);
  void Raw_GrowForReport();

protected:
  void closeEvent(QCloseEvent *pclEvent) override;

private:
  void Raw_CreateTrayIcon();
  void Raw_CreateMenus();
  void Raw_CreateStatusView();
  void Raw_ApplyGuiStyle();
  void Raw_UpdateStyleChecks();
  void Raw_SetStyle(int iGuiStyle, const QString &clstrStyle, int iScheme);
  bool Raw_AskStopRecord();
  void Raw_Warning(const QString &clstrText);
  // The record folder, or empty after its warning was shown.
  QString Raw_CheckedRecordPath();
  QAction *Raw_AddAction(QMenu *pclMenu, const char *pszText, const char *pszTip, void (CMainWindow::*pfnSlot)(),
                         const QKeySequence &clShortcut = QKeySequence(), bool bCheckable = false);

  QList<QMenu *> m_clMenus;
  int m_iCloseToHideIndex = -1;
  int m_iStartHiddenIndex = -1;
  int m_aiStyleIndex[5] = {-1, -1, -1, -1, -1};
  QList<QAction *> m_clActions;
  QSystemTrayIcon *m_pclTrayIcon = nullptr;
  QMenu *m_pclTrayMenu = nullptr;
  QAction *m_apclTrayActions[4] = {};
  QSettings *m_pclSettings = nullptr;
  bool m_bCloseIsMinimize = false;
  bool m_bQuitConfirmed = false;
  bool m_bStartHidden = false;
  QString m_clstrLocationSettings;
  QAsyncWatchExec *m_pclWatcher = nullptr;
  QCardevoRecordStatus *m_pclStatusWatcher = nullptr;
  QTextEdit *m_pclStatusView = nullptr;
  QString m_clstrLastMessage;
  QStringList m_clstrlRestarts;
  QColor m_clTextColour;
  QColor m_clStoppedColour;
  QColor m_clRunningColour;
  bool m_bToken = false;
  CAppTranslation *m_pclTranslation = nullptr;
};
