// The viewer's only top-level window: it owns the document, builds two docks
// with the panels and their toolbars, the menu bar and the status bar, and
// builds all of them again when the interface language changes (three steps
// 50 ms apart). The program entry hands it the start-up files before show.
#pragma once

#include <QMainWindow>
#include <QProgressDialog>

class QSqlBusyWait;
#include <QString>
#include <QStringList>
#include <memory>

class COndavisDoc;
struct StructEditJobData;
class QAction;
class QDockWidget;
class QMenu;
class QProgressBar;
class QRecentFileList;

class CMainWindow : public QMainWindow
{
  Q_OBJECT
public:
  enum EnumMenuAction
  {
    MenuAction_Location_ClearError_All = 0,
    MenuAction_Location_Update = 1,
    MenuAction_Location_ClearError = 2,
    MenuAction_Location_Dis_Connect = 3,
    MenuAction_Location_New = 4,
    MenuAction_Location_ChangeIp = 5,
    MenuAction_Location_Edit = 6,
    MenuAction_Location_Delete = 7,
    MenuAction_Location_Alignment = 8,
    MenuAction_Location_Sdr_NewJob = 9,
    MenuAction_Location_Sdr_Delete = 10,
    MenuAction_Location_Job_EditJob = 11,
    MenuAction_Location_Job_StartStop = 12,
    MenuAction_Location_Job_Delete = 13,
    MenuAction_Meaurement_Freeze_Togle = 14,
    MenuAction_Meaurement_Clear = 15,
    MenuAction_Meaurement_Export = 16,
    MenuAction_Meaurement_Rssi = 17,
    MenuAction_Meaurement_Search = 18,
    MenuAction_Meaurement_Tool_None = 19,
    MenuAction_Meaurement_Tool_WaterFall = 20,
    MenuAction_Meaurement_Tool_RssiTime = 21,
    MenuAction_Spectrum_PeakFinder_Togle = 22,
    MenuAction_Spectrum_PeakFinder_SNR = 23,
    MenuAction_Spectrum_PeakFinder_BW = 24,
    MenuAction_Spectrum_MinMaxHold_Togle = 25,
    MenuAction_Spectrum_MinMaxHold_Time = 26,
    MenuAction_Spectrum_Average_Togle = 27,
    MenuAction_Spectrum_Average_Time = 28,
    MenuAction_Spectrum_Line = 29,
    MenuAction_Spectrum_Filled = 30,
    MenuAction_WaterFall_Start = 31,
    MenuAction_WaterFall_Range = 32,
    MenuAction_ShowHelp = 33,
    MenuAction_WindowStyle = 34,
    MenuAction_LightFusionStyle = 35,
    MenuAction_DarkFusionStyle = 36,
    MenuAction_LightWindows11Style = 37,
    MenuAction_DarkWindows11Style = 38,
    MenuAction_Meaurement_Summary_Hold = 39,
    MenuAction_Meaurement_Summary_Time = 40,
    MenuAction_Count = 41
  };
  Q_ENUM(EnumMenuAction)

  // Code of the exit requested when the document cannot be created.
  static constexpr int EXIT_NO_DOCUMENT = -1000;
  static constexpr int MENU_TABLE_SIZE = 17;
  static constexpr int ACTION_TABLE_SIZE = 69;

  // Tests replace how the document is made; null restores the real one. A
  // factory returning null makes the construction fail.
  using DocumentFactory = COndavisDoc *(*)();
  static void SetDocumentFactory(DocumentFactory pfnFactory);

  explicit CMainWindow(Qt::WindowFlags eFlags = Qt::WindowFlags());
  ~CMainWindow() override;

  // false when the document could not be created: nothing was built, and an
  // exit with EXIT_NO_DOCUMENT is queued for the event loop (an exit asked
  // for before the loop runs would be lost). The entry may also return
  // EXIT_NO_DOCUMENT at once without running the loop.
  bool Raw_IsBuilt() const { return m_pclDoc != nullptr; }

  // Handed in by the program entry before show: the files are opened or
  // imported at the first Show event.
  void Raw_SetStartupFiles(const QStringList &clstrlFiles);
  const QStringList &StartupFiles() const { return m_clstrlStartupFiles; }
  bool StartupFilesPending() const { return m_bStartupFilesPending; }
  // The database waited for while another program holds it locked.
  const QString &BusyDatabase() const { return m_clstrBusyDatabase; }

  COndavisDoc *Document() const { return m_pclDoc; }
  QRecentFileList *RecentFiles() const { return m_pclRecentFiles; }
  const QString &CurrentDatabase() const { return m_clstrCurrentDatabase; }
  bool RebuildInProgress() const { return m_bReInitMain; }
  bool MenuUpdateInProgress() const { return m_bUpdateMenu; }
  // The action of a menu value in the current build, or null.
  QAction *Raw_MenuAction(int eAction) const;
  QList<QMenu *> Menus() const;
  QList<QAction *> Actions() const;
  QDockWidget *Dock(int iIndex) const;

  // A database (".mfdb" found after position 0), a measurement file (".mf"
  // found after position 0) or neither; the text may stand anywhere.
  enum EnumFileKind
  {
    FileKind_Unknown = 0,
    FileKind_Database = 1,
    FileKind_Measurement = 2
  };
  static EnumFileKind Raw_FileKind(const QString &clstrFileName);
  // The folder file dialogs start in: the newest recent file's folder, the
  // record folder, the default record folder, else the documents folder.
  QString Raw_DefaultFolder() const;
  // The database an import creates for a measurement file: its name with
  // the extension replaced, in the file's own folder.
  static QString Raw_DatabaseNameFor(const QString &clstrMeasurementFile);

public slots:
  void Slot_ReInitMain_Step_1();
  void Slot_ReInitMain_Step_2();
  void Slot_ReInitMain_Step_3();
  void Raw_StatusBar_progressBar(int value);
  void Raw_Slot_Update_Menu();

  // File, database, settings and view commands.
  void Raw_Menu_File_Connect(QString clstrFileName);
  void Raw_Menu_File_Connect();
  void Raw_Menu_File_CreateLocal(QString clstrFileName);
  void Raw_Menu_File_CreateLocal();
  void Raw_Menu_File_Import(QStringList clstrFileNameList);
  void Raw_Menu_File_Import();
  void Raw_Menu_File_Close();
  void Raw_Menu_File_QuitApp();
  void Raw_Menu_File_RecentTriggered(QString clstrPathFileName);
  void Raw_Menu_Sql_RegenerateCache();
  void Slot_BusyDatabase_Free(QString clstrFileName);
  void Slot_Regenerate_Progress(int iPercent);
  void Slot_Regenerate_Done(QString clstrReport, QString clstrDone, bool bOk, bool bCancelled);
  void Raw_Menu_Settings();
  void Raw_Menu_Settings_Load(QString clstrSettingsFile);
  void Raw_Menu_Settings_Load();
  void Raw_Menu_Settings_Save(QString clstrSettingsFile);
  void Raw_Menu_Settings_Save();
  void Raw_Menu_View_SaveWindow();
  void Raw_Menu_View_RestoreWindow();
  void Raw_Menu_View_AboutQt();
  void Raw_Menu_View_AboutPrg();
  void Raw_Menu_View_OpenReadMe();
  void Raw_Menu_View_ShowHelp();
  void Raw_Menu_View_WindowStyle();
  void Raw_Menu_View_LightFusionStyle();
  void Raw_Menu_View_DarkFusionStyle();
  void Raw_Menu_View_LightWindows11Style();
  void Raw_Menu_View_DarkWindows11Style();
  void Raw_Menu_View_SetStyle(CMainWindow::EnumMenuAction eStyle);
  // The language chosen in the menu, kept in the settings for the next start.
  void Raw_StoreLanguage();
  void Raw_ApplyStoredLanguage();
  void Raw_Menu_View_UpdateStylesheet();

  // Location and measurement commands.
  void Raw_Menu_Location_New();
  void Raw_Menu_Location_Update_All();
  void Raw_Menu_Location_ClearError_All();
  void Raw_Menu_Location_Update();
  void Raw_Menu_Location_ClearError();
  void Raw_Menu_Location_Dis_Connect();
  void Raw_Menu_Location_ChangeIp();
  void Raw_Menu_Location_Edit();
  void Raw_Menu_Location_Delete();
  void Raw_Menu_Location_Alignment();
  void Raw_Menu_Location_Sdr_NewJob();
  void Raw_Menu_Location_Sdr_Delete();
  void Raw_Menu_Location_Job_EditJob();
  void Raw_Menu_Location_Job_StartStop();
  void Raw_Menu_Location_Job_Delete();
  void Raw_Menu_Meaurement_Freeze_Togle();
  void Raw_Menu_Meaurement_Clear();
  void Raw_Menu_Meaurement_Export();
  void Raw_Menu_Meaurement_Summary_Hold();
  void Raw_Menu_Meaurement_Summary_Time();
  // The range tools' entries are enabled, or say why not, as the menu opens.
  void Raw_Update_SummaryActions();
  void Raw_Menu_Meaurement_Rssi();
  void Raw_Menu_Meaurement_Search();
  void Raw_Menu_Meaurement_Tool_None();
  void Raw_Menu_Meaurement_Tool_WaterFall();
  void Raw_Menu_Meaurement_Tool_RssiTime();
  void Raw_Menu_Meaurement_Spectrum_PeakFinder_Togle();
  void Raw_Menu_Meaurement_Spectrum_PeakFinder_SNR();
  void Raw_Menu_Meaurement_Spectrum_PeakFinder_BW();
  void Raw_Menu_Meaurement_Spectrum_MinMaxHold_Togle();
  void Raw_Menu_Meaurement_Spectrum_MinMaxHold_Time();
  void Raw_Menu_Meaurement_Spectrum_Average_Togle();
  void Raw_Menu_Meaurement_Spectrum_Average_Time();
  void Raw_Menu_Meaurement_Spectrum_Line_Add_V();
  void Raw_Menu_Meaurement_Spectrum_Line_Add_H();
  void Raw_Menu_Meaurement_Spectrum_Line_Edit_Next();
  void Raw_Menu_Meaurement_Spectrum_Line_Edit_Last();
  void Raw_Menu_Meaurement_Spectrum_Line_Edit_Cancel();
  void Raw_Menu_Meaurement_Spectrum_Line_Edit_Ok();
  void Raw_Menu_Meaurement_Spectrum_Line_Move_Up();
  void Raw_Menu_Meaurement_Spectrum_Line_Move_Down();
  void Raw_Menu_Meaurement_Spectrum_Line_Move_Left();
  void Raw_Menu_Meaurement_Spectrum_Line_Move_Right();
  void Raw_Menu_Meaurement_Spectrum_Line_Color_Next();
  void Raw_Menu_Meaurement_Spectrum_Line_Color_Last();
  void Raw_Menu_Meaurement_Spectrum_Line_Delete();
  void Raw_Menu_Meaurement_Spectrum_Line();
  void Raw_Menu_Meaurement_Spectrum_Filled();
  void Raw_Menu_Meaurement_WaterFall_Start();
  void Raw_Menu_Meaurement_WaterFall_Range();

  // One checkable entry per dock, named by the dock's name: a dock's title
  // may carry the shown measurement.
  QMenu *createPopupMenu() override;

  // The first-start window rectangle on a screen's available area.
  static QRect DefaultGeometry(const QRect &clAvailable);

protected:
  void closeEvent(QCloseEvent *pclEvent) override;
  void showEvent(QShowEvent *pclEvent) override;
  void dragEnterEvent(QDragEnterEvent *pclEvent) override;
  void dropEvent(QDropEvent *pclEvent) override;

private:
  struct StructDockInfo
  {
    int iNumber = 0;
    QString clstrTitle;           // untranslated
    QString clstrTitleTranslated; // at the last build
    QString clstrObjectName;
    int iKind = 0;
  };

  // Sorted start-up or dropped files: the first database, the measurement
  // files and the unknown ones, each in order.
  struct StructFileSort
  {
    QString clstrDatabase;
    QStringList clstrlImport;
    QStringList clstrlUnknown;
  };
  static StructFileSort Raw_SortFiles(const QStringList &clstrlFiles);
  void Raw_ShowUnknownFiles(const QStringList &clstrlUnknown);

  bool Raw_CreateDocks();
  // Without saved window settings: a share of the screen, and dock widths in
  // which the tool box's toolbars and columns fit (once the window is shown).
  void Raw_DefaultLayout();
  void Raw_DefaultDockWidths();
  // The tool box's width in which its toolbars show every button they can
  // show, with room for wider styles (bShownOnly: just those they show now),
  // within its share of the window.
  int Raw_ToolBoxWanted(bool bShownOnly) const;
  // A tool box too narrow for the buttons its toolbars show (squeezed by a
  // wide toolbar of the measurement dock, or the texts of another language)
  // is widened.
  void Raw_WidenToolBox();
  // Removes both docks with their panels and toolbars.
  void Raw_DeleteDocks();
  // The kept edit into the rebuilt job editor; an edit it cannot take is
  // ended (its location's job measures again) and the status bar says why.
  void Raw_Resume_Edit();
  void Raw_CreateMenus();
  void Raw_CreateStatusBar();
  QAction *Raw_AddAction(QMenu *pclMenu, const QString &clstrText, const QString &clstrTip,
                         const QKeySequence &clShortcut, bool bCheckable, void (CMainWindow::*pfnSlot)(),
                         int eAction = -1);
  QMenu *Raw_AddMenu(QMenu *pclMenu);
  void Raw_ClearTables();
  void Raw_EmitLocationAction(int lType);
  void Raw_EmitSpectrumAction(int lType);
  // Where the settings-file dialogs start: the last settings file, else the
  // desktop with the program's name.
  QString Raw_SettingsFileProposal() const;

  StructDockInfo m_astDock[2];
  QMenu *m_apclMenu[MENU_TABLE_SIZE] = {};
  quint8 m_ucMenuCount = 0;
  int m_alActionIndex[MenuAction_Count] = {};
  QAction *m_apclAction[ACTION_TABLE_SIZE] = {};
  quint8 m_ucActionCount = 0;
  QRecentFileList *m_pclRecentFiles = nullptr;
  QDockWidget *m_apclDock[2] = {};
  quint8 m_ucDockCounter = 0;
  int m_lLastProgress = -1;
  bool m_bReInitMain = true;
  // A rebuild (not the first start): the rebuilt tree selects the row the
  // document selects, else the first location.
  bool m_bKeepSelection = false;
  // The open tool box page and the measurement dock's pane sizes, kept over
  // a rebuild (-1 and empty: none kept).
  int m_iKeptToolBoxPage = -1;
  QList<int> m_clKeptPaneSizes;
  // The open job editor's edit, kept over a rebuild for the rebuilt editor
  // (null: none open, or the document ended the edit meanwhile).
  std::unique_ptr<StructEditJobData> m_pKeptEdit;
  bool m_bUpdateMenu = false;
  QStringList m_clstrlStartupFiles;
  bool m_bStartupFilesPending = false;
  bool m_bDefaultDockWidths = false;
  bool m_bPrintImportResult = false; // the command line's import prints its result
  QString m_clstrCurrentDatabase;
  QProgressDialog *m_pclRegenerateDialog = nullptr; // while a regenerate runs
  // A database another program holds locked is waited for; imports asked
  // for meanwhile start when it opens.
  QSqlBusyWait *m_pclBusyWait = nullptr;
  QString m_clstrBusyDatabase;
  QStringList m_clstrlBusyImports;
  // Files handed in while a regenerate runs: imported when it has ended.
  QStringList m_clstrlRegenerateImports;
  QString m_clstrRegenerateImportsInto; // the database they were meant for
  COndavisDoc *m_pclDoc = nullptr;
};
