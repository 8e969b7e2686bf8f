// The menu bar of the main window and the rule that enables and checks its
// entries from the document's state.
#include "CAppTranslation.h"
#include "MainWindow.h"
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "QRecentFileList.h"
#include "QVirtualDeviceInstance.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyleFactory>

// Builds the menu bar and keeps its entries in step with the document. Raw_CreateMenus takes down
// the old menus and fills the bar anew through Raw_AddMenu and Raw_AddAction, which append to
// fixed-size tables; an entry given a MenuAction id also has its table position stored under that
// id. Raw_Slot_Update_Menu later reads the view, the selection and the settings, finds entries by
// id through Raw_MenuAction and sets what is enabled and checked. An entry without an id cannot be
// found that way, so it keeps the state it was built with.
QMenu *CMainWindow::Raw_AddMenu(QMenu *pclMenu)
{
  // The assert stops debug builds only. In a release build the test below keeps the write inside
  // the table, and a menu beyond its end still works but is not recorded.
  Q_ASSERT(m_ucMenuCount < MENU_TABLE_SIZE);
  if (m_ucMenuCount < MENU_TABLE_SIZE)
    m_apclMenu[m_ucMenuCount++] = pclMenu;
  // Hands back its argument, so a call can wrap addMenu() and the result can be filled at once.
  return pclMenu;
}

// Makes one entry, wires it to a slot of the main window and records it. With an eAction from 0 to
// MenuAction_Count - 1 the entry can be found again through Raw_MenuAction; with another value it
// works but has no index. Returns null when the table is full.
QAction *CMainWindow::Raw_AddAction(QMenu *pclMenu, const QString &clstrText, const QString &clstrTip,
                                    const QKeySequence &clShortcut, bool bCheckable, void (CMainWindow::*pfnSlot)(),
                                    int eAction)
{
  // As in Raw_AddMenu, the assert acts in debug builds only; otherwise a full table means that no
  // action is created and the entry is missing from the menu.
  Q_ASSERT(m_ucActionCount < ACTION_TABLE_SIZE);
  if (m_ucActionCount >= ACTION_TABLE_SIZE)
    return nullptr;
  // No parent: the menu holds it, and the next menu build clears the menus.
  auto *pclAction = new QAction(clstrText, pclMenu);
  // An empty sequence, such as NONE in Raw_CreateMenus, leaves the entry without a shortcut.
  if (!clShortcut.isEmpty())
    pclAction->setShortcut(clShortcut);
  if (!clstrTip.isEmpty())
    pclAction->setStatusTip(clstrTip);
  if (bCheckable)
    pclAction->setCheckable(true);
  // triggered comes from a click, a shortcut or trigger(), not from setChecked(). That is why
  // Raw_Slot_Update_Menu can set check marks without running the slots. The signal's bool is
  // dropped, since the slots take no argument.
  connect(pclAction, &QAction::triggered, this, pfnSlot);
  pclMenu->addAction(pclAction);
  // The index is stored before the counter moves on, so both tables mean the same place: with
  // m_ucActionCount at 5, m_alActionIndex[eAction] becomes 5, the action goes to m_apclAction[5]
  // and the counter ends at 6.
  if (eAction >= 0 && eAction < MenuAction_Count)
    m_alActionIndex[eAction] = m_ucActionCount;
  m_apclAction[m_ucActionCount++] = pclAction;
  return pclAction;
}

// Can be run again, which a change of language needs because the texts pass through tr() while the
// menus are built. m_pclDoc and m_pclRecentFiles must be set by then, and the docks must exist, or
// the Windows menu gets no entries for them.
void CMainWindow::Raw_CreateMenus()
{
  QMenuBar *pclBar = menuBar();
  // clear() only takes the entries off the bar; the menu objects stay its children, so the loop
  // below deletes them. deleteLater() puts that off until control is back in the event loop, so a
  // menu still handling a click is not destroyed under it.
  pclBar->clear();
  // The old menus belong to the bar; take them down with their actions.
  for (QMenu *pclOld : pclBar->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly))
    pclOld->deleteLater();
  // Comes before the first Raw_AddMenu: the tables still point at actions that are about to be
  // deleted, and the new entries are appended at the current counts.
  Raw_ClearTables();

  // Passed for entries that have no shortcut.
  const QKeySequence NONE;
  const auto Key = [](QKeyCombination eKeys) { return QKeySequence(eKeys); };

  // File
  QMenu *pclFile = Raw_AddMenu(pclBar->addMenu(tr("File")));
  // The slot has overloads; qOverload<>() picks the one without parameters, the only form that
  // Raw_AddAction accepts.
  Raw_AddAction(pclFile, tr("Connect SQL-DB..."), tr("Open a SQL-DB"), Key(Qt::CTRL | Qt::Key_O), false,
                qOverload<>(&CMainWindow::Raw_Menu_File_Connect));
  Raw_AddAction(pclFile, tr("Create local SQL-DB..."), tr("Create local SQLite database"), Key(Qt::CTRL | Qt::Key_N),
                false, qOverload<>(&CMainWindow::Raw_Menu_File_CreateLocal));
  pclFile->addSeparator();
  Raw_AddAction(pclFile, tr("Import Measure File..."), tr("Import data to SQL-DB"), Key(Qt::CTRL | Qt::Key_I), false,
                qOverload<>(&CMainWindow::Raw_Menu_File_Import));
  pclFile->addSeparator();
  m_pclRecentFiles->SetMaxEntries(10, true);
  m_pclRecentFiles->AttachMenu(pclFile, tr("Load Recent"), m_pclDoc->SettingsStore());
  pclFile->addSeparator();
  Raw_AddAction(pclFile, tr("Close SQL-DB..."), tr("Close SQL-DB"), Key(Qt::CTRL | Qt::Key_C), false,
                &CMainWindow::Raw_Menu_File_Close);
  Raw_AddAction(pclFile, tr("Quit"), tr("Quit"), Key(Qt::CTRL | Qt::Key_Q), false, &CMainWindow::Raw_Menu_File_QuitApp);

  // Settings
  QMenu *pclSettings = Raw_AddMenu(pclBar->addMenu(tr("Settings")));
  Raw_AddAction(pclSettings, tr("Settings..."), tr("Open Settings dialogue"), NONE, false,
                &CMainWindow::Raw_Menu_Settings);
  pclSettings->addSeparator();
  Raw_AddAction(pclSettings, tr("Load Settings..."), tr("Load Settings from file"), NONE, false,
                qOverload<>(&CMainWindow::Raw_Menu_Settings_Load));
  Raw_AddAction(pclSettings, tr("Save Settings..."), tr("Save Settings to file"), NONE, false,
                qOverload<>(&CMainWindow::Raw_Menu_Settings_Save));

  // Location
  QMenu *pclLocation = Raw_AddMenu(pclBar->addMenu(tr("Location")));
  // The ids in this menu let Raw_Slot_Update_Menu grey out entries that do not fit the current
  // view or selection.
  Raw_AddAction(pclLocation, tr("New location..."), tr("Adds new location to list."), NONE, false,
                &CMainWindow::Raw_Menu_Location_New, MenuAction_Location_New);
  // Gets no id, and Raw_Slot_Update_Menu has no rule for it, so unlike its neighbours it is not
  // greyed out in the database view.
  Raw_AddAction(pclLocation, tr("Update status of all locations"),
                tr("Connects to all locations and polls the status."), Key(Qt::ALT | Qt::Key_U), false,
                &CMainWindow::Raw_Menu_Location_Update_All);
  Raw_AddAction(pclLocation, tr("Clear error status of all location"),
                tr("Connects to all locations and clear errors."), Key(Qt::ALT | Qt::Key_X), false,
                &CMainWindow::Raw_Menu_Location_ClearError_All, MenuAction_Location_ClearError_All);
  pclLocation->addSeparator();
  // Submenus go through Raw_AddMenu too, so they take a place in the same table as the menus of
  // the bar.
  QMenu *pclSelLocation = Raw_AddMenu(pclLocation->addMenu(tr("Selected Location")));
  Raw_AddAction(pclSelLocation, tr("Update status"), tr("Connects to selected and polls the status."),
                Key(Qt::CTRL | Qt::Key_U), false, &CMainWindow::Raw_Menu_Location_Update, MenuAction_Location_Update);
  Raw_AddAction(pclSelLocation, tr("Clear errors"), tr("Connects to selected and clear errors."),
                Key(Qt::CTRL | Qt::Key_X), false, &CMainWindow::Raw_Menu_Location_ClearError,
                MenuAction_Location_ClearError);
  pclSelLocation->addSeparator();
  Raw_AddAction(pclSelLocation, tr("Switch permanent connection"),
                tr("Starts/ends a permanent connection for retrieving measured values."), Key(Qt::ALT | Qt::Key_C),
                false, &CMainWindow::Raw_Menu_Location_Dis_Connect, MenuAction_Location_Dis_Connect);
  pclSelLocation->addSeparator();
  Raw_AddAction(pclSelLocation, tr("Change destination IP..."),
                tr("Changes the IP address of the location to establish a connection."), NONE, false,
                &CMainWindow::Raw_Menu_Location_ChangeIp, MenuAction_Location_ChangeIp);
  Raw_AddAction(pclSelLocation, tr("Edit configuration..."), tr("Edits the location configuration."), NONE, false,
                &CMainWindow::Raw_Menu_Location_Edit, MenuAction_Location_Edit);
  Raw_AddAction(pclSelLocation, tr("Delete Location..."), tr("Deletes the location from the list."), NONE, false,
                &CMainWindow::Raw_Menu_Location_Delete, MenuAction_Location_Delete);
  pclSelLocation->addSeparator();
  Raw_AddAction(pclSelLocation, tr("Send alignment table..."), tr("Sends new SDR alignment table."), NONE, false,
                &CMainWindow::Raw_Menu_Location_Alignment, MenuAction_Location_Alignment);
  pclLocation->addSeparator();
  QMenu *pclSelSdr = Raw_AddMenu(pclLocation->addMenu(tr("Selected SDR")));
  Raw_AddAction(pclSelSdr, tr("Add new Job..."), tr("Adds a new Job to the SDR, editing settings are opened."),
                Key(Qt::ALT | Qt::Key_A), false, &CMainWindow::Raw_Menu_Location_Sdr_NewJob,
                MenuAction_Location_Sdr_NewJob);
  pclSelSdr->addSeparator();
  Raw_AddAction(pclSelSdr, tr("Delete SDR..."), tr("Deletes the missing SDR."), NONE, false,
                &CMainWindow::Raw_Menu_Location_Sdr_Delete, MenuAction_Location_Sdr_Delete);
  pclLocation->addSeparator();
  QMenu *pclSelJob = Raw_AddMenu(pclLocation->addMenu(tr("Selected Job")));
  Raw_AddAction(pclSelJob, tr("Edit Job..."), tr("Edits the current Job configuration."), Key(Qt::ALT | Qt::Key_E),
                false, &CMainWindow::Raw_Menu_Location_Job_EditJob, MenuAction_Location_Job_EditJob);
  Raw_AddAction(pclSelJob, tr("Start/Stop Job"), tr("Starts or stops the current Job."), Key(Qt::ALT | Qt::Key_S),
                false, &CMainWindow::Raw_Menu_Location_Job_StartStop, MenuAction_Location_Job_StartStop);
  Raw_AddAction(pclSelJob, tr("Delete Job..."), tr("Deletes the current Job."), NONE, false,
                &CMainWindow::Raw_Menu_Location_Job_Delete, MenuAction_Location_Job_Delete);

  // Measurement
  QMenu *pclMeasure = Raw_AddMenu(pclBar->addMenu(tr("Measurement")));
  Raw_AddAction(pclMeasure, tr("Freeze/Resume"), tr("Freeze or resume the realtime view."), Key(Qt::CTRL | Qt::Key_T),
                true, &CMainWindow::Raw_Menu_Meaurement_Freeze_Togle, MenuAction_Meaurement_Freeze_Togle);
  Raw_AddAction(pclMeasure, tr("Clear cache"), tr("Clears the 60-second cache of the real-time view."),
                Key(Qt::CTRL | Qt::Key_D), false, &CMainWindow::Raw_Menu_Meaurement_Clear, MenuAction_Meaurement_Clear);
  Raw_AddAction(pclMeasure, tr("Set displayed RSSI range..."), tr("Set the displayed RSSI range."),
                Key(Qt::CTRL | Qt::Key_R), false, &CMainWindow::Raw_Menu_Meaurement_Rssi, MenuAction_Meaurement_Rssi);
  Raw_AddAction(pclMeasure, tr("Search..."), tr("Finds measurements, prepare events."), Key(Qt::CTRL | Qt::Key_F),
                false, &CMainWindow::Raw_Menu_Meaurement_Search, MenuAction_Meaurement_Search);
  Raw_AddAction(pclMeasure, tr("Export to CSV..."), tr("Export spectrum to CSV file."), NONE, false,
                &CMainWindow::Raw_Menu_Meaurement_Export, MenuAction_Meaurement_Export);
  Raw_AddAction(pclMeasure, tr("Spectrum Power Min/Max hold..."),
                tr("Minimum, maximum and average of a chosen range of stored data."), NONE, false,
                &CMainWindow::Raw_Menu_Meaurement_Summary_Hold, MenuAction_Meaurement_Summary_Hold);
  Raw_AddAction(pclMeasure, tr("RSSI Min/Max/Avg over time..."), tr("Levels over time of a chosen range of stored data."),
                NONE, false, &CMainWindow::Raw_Menu_Meaurement_Summary_Time, MenuAction_Meaurement_Summary_Time);
  // A QMenu shows no tooltips unless told to. The setting holds for this menu only and does not
  // pass to its submenus.
  pclMeasure->setToolTipsVisible(true);
  // The state of the summary entries is worked out each time the menu is about to open, not in
  // Raw_Slot_Update_Menu.
  connect(pclMeasure, &QMenu::aboutToShow, this, &CMainWindow::Raw_Update_SummaryActions);

  QMenu *pclLower = Raw_AddMenu(pclMeasure->addMenu(tr("Lower Display Selection")));
  // Raw_Slot_Update_Menu reaches these three entries by counting up from
  // MenuAction_Meaurement_Tool_None, so their ids must stay consecutive and in the order none,
  // waterfall, RSSI over time.
  Raw_AddAction(pclLower, tr("Shows no additional view"), tr("Does not show any additional view."),
                Key(Qt::CTRL | Qt::Key_1), true, &CMainWindow::Raw_Menu_Meaurement_Tool_None,
                MenuAction_Meaurement_Tool_None);
  Raw_AddAction(pclLower, tr("Shows WaterFall"), tr("Shows the waterfall diagram."), Key(Qt::CTRL | Qt::Key_2), true,
                &CMainWindow::Raw_Menu_Meaurement_Tool_WaterFall, MenuAction_Meaurement_Tool_WaterFall);
  Raw_AddAction(pclLower, tr("Shows RSSI over Time"), tr("Shows RSSI over time."), Key(Qt::CTRL | Qt::Key_3), true,
                &CMainWindow::Raw_Menu_Meaurement_Tool_RssiTime, MenuAction_Meaurement_Tool_RssiTime);

  QMenu *pclPeak = Raw_AddMenu(pclMeasure->addMenu(tr("Spectrum Peak Finder")));
  Raw_AddAction(pclPeak, tr("Peak Finder"), tr("Enables/Disables peak finder."), Key(Qt::CTRL | Qt::Key_P), true,
                &CMainWindow::Raw_Menu_Meaurement_Spectrum_PeakFinder_Togle, MenuAction_Spectrum_PeakFinder_Togle);
  Raw_AddAction(pclPeak, tr("Peak Finder min SNR..."), tr("Sets needed SNR for a peak finder."), NONE, false,
                &CMainWindow::Raw_Menu_Meaurement_Spectrum_PeakFinder_SNR, MenuAction_Spectrum_PeakFinder_SNR);
  Raw_AddAction(pclPeak, tr("Peak Finder min Bandwidth..."), tr("Sets needed Bandwidth for a peak finder."), NONE,
                false, &CMainWindow::Raw_Menu_Meaurement_Spectrum_PeakFinder_BW, MenuAction_Spectrum_PeakFinder_BW);

  QMenu *pclHold = Raw_AddMenu(pclMeasure->addMenu(tr("Spectrum Min/Max hold")));
  Raw_AddAction(pclHold, tr("Min/Max hold"), tr("Enables/Disables min/max hold view."), Key(Qt::CTRL | Qt::Key_M), true,
                &CMainWindow::Raw_Menu_Meaurement_Spectrum_MinMaxHold_Togle, MenuAction_Spectrum_MinMaxHold_Togle);
  Raw_AddAction(pclHold, tr("Min/Max used Time..."), tr("Sets the time for Min/Max hold."), NONE, false,
                &CMainWindow::Raw_Menu_Meaurement_Spectrum_MinMaxHold_Time, MenuAction_Spectrum_MinMaxHold_Time);

  QMenu *pclAverage = Raw_AddMenu(pclMeasure->addMenu(tr("Spectrum Average")));
  Raw_AddAction(pclAverage, tr("Average spectrum"), tr("Enables/Disables the average spectrum view."),
                Key(Qt::CTRL | Qt::Key_A), true, &CMainWindow::Raw_Menu_Meaurement_Spectrum_Average_Togle,
                MenuAction_Spectrum_Average_Togle);
  Raw_AddAction(pclAverage, tr("Average spectrum used Time..."), tr("Sets the time for Average Spectrum."), NONE, false,
                &CMainWindow::Raw_Menu_Meaurement_Spectrum_Average_Time, MenuAction_Spectrum_Average_Time);

  QMenu *pclLines = Raw_AddMenu(pclMeasure->addMenu(tr("Spectrum Auxiliary Lines")));
  const QString clstrLineTip = tr("Adds a user-defined line to the spectrum view.");
  // The entries of this menu carry no ids, so Raw_Slot_Update_Menu neither greys them out nor
  // checks them, whatever the view.
  Raw_AddAction(pclLines, tr("Add vertical line"), clstrLineTip, Key(Qt::ALT | Qt::Key_L), false,
                &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Add_V);
  Raw_AddAction(pclLines, tr("Add horizontal line"), clstrLineTip, Key(Qt::CTRL | Qt::Key_L), false,
                &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Add_H);
  pclLines->addSeparator();
  Raw_AddAction(pclLines, tr("Edit next line"), tr("Sets the next line in edit mode."), Key(Qt::CTRL | Qt::Key_Tab),
                false, &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Edit_Next);
  Raw_AddAction(pclLines, tr("Edit previous line"), tr("Sets the previous line in edit mode."),
                Key(Qt::CTRL | Qt::Key_Backtab), false, &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Edit_Last);
  pclLines->addSeparator();
  Raw_AddAction(pclLines, tr("Cancels the editing mode"), tr("Cancels the editing mode, the new line is discarded."),
                Key(Qt::CTRL | Qt::Key_Escape), false, &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Edit_Cancel);
  Raw_AddAction(pclLines, tr("Save and exits the editing mode"), tr("Ends the editing mode, the new line is set."),
                Key(Qt::CTRL | Qt::Key_Return), false, &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Edit_Ok);
  pclLines->addSeparator();
  Raw_AddAction(pclLines, tr("Moves line up"), tr("Moves the current line upwards in edit mode."),
                Key(Qt::CTRL | Qt::Key_Up), false, &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Move_Up);
  Raw_AddAction(pclLines, tr("Moves line down"), tr("Moves the current line downwards in edit mode."),
                Key(Qt::CTRL | Qt::Key_Down), false, &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Move_Down);
  Raw_AddAction(pclLines, tr("Moves line left"), tr("Moves the current line left in edit mode."),
                Key(Qt::CTRL | Qt::Key_Left), false, &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Move_Left);
  Raw_AddAction(pclLines, tr("Moves line right"), tr("Moves the current line right in edit mode."),
                Key(Qt::CTRL | Qt::Key_Right), false, &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Move_Right);
  pclLines->addSeparator();
  Raw_AddAction(pclLines, tr("Change to the next color"), tr("Changes the color of the current line in edit mode."),
                Key(Qt::CTRL | Qt::Key_Space), false, &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Color_Next);
  Raw_AddAction(pclLines, tr("Change to the previous color"), tr("Changes the color of the current line in edit mode."),
                NONE, false, &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Color_Last);
  pclLines->addSeparator();
  Raw_AddAction(pclLines, tr("Delete line"), tr("Deletes the current line in edit mode."),
                Key(Qt::CTRL | Qt::Key_Backspace), false, &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line_Delete);

  QMenu *pclType = Raw_AddMenu(pclMeasure->addMenu(tr("Spectrum View Type")));
  // The two entries form no QActionGroup; that just one of them is checked comes from
  // Raw_Slot_Update_Menu, which tests the same setting for both.
  Raw_AddAction(pclType, tr("Shows Spectrum as line"), tr("Shows measurements as line."), NONE, true,
                &CMainWindow::Raw_Menu_Meaurement_Spectrum_Line, MenuAction_Spectrum_Line);
  Raw_AddAction(pclType, tr("Shows Spectrum filled"), tr("Shows measurements as filled areas."), NONE, true,
                &CMainWindow::Raw_Menu_Meaurement_Spectrum_Filled, MenuAction_Spectrum_Filled);

  QMenu *pclWaterFall = Raw_AddMenu(pclMeasure->addMenu(tr("Waterfall")));
  Raw_AddAction(pclWaterFall, tr("Start of the dynamic range..."),
                tr("Defines the start RSSI of the blue-colored dynamic range."), Key(Qt::CTRL | Qt::Key_W), false,
                &CMainWindow::Raw_Menu_Meaurement_WaterFall_Start, MenuAction_WaterFall_Start);
  Raw_AddAction(pclWaterFall, tr("Range of the dynamic range..."), tr("Sets the range in dB until red end is reached."),
                Key(Qt::ALT | Qt::Key_W), false, &CMainWindow::Raw_Menu_Meaurement_WaterFall_Range,
                MenuAction_WaterFall_Range);

  // Windows: one checkable entry per dock.
  QMenu *pclWindows = createPopupMenu();
  // QMainWindow's own createPopupMenu can return null when there is nothing to list. The override
  // in this class returns a menu even without docks, so this only covers the general contract.
  if (!pclWindows)
    pclWindows = new QMenu(this);
  // The menu was created as a child of the main window. Under the bar, the clean-up at the start
  // of the next build finds it among the direct children. The flags are passed along because
  // setParent() without them resets the window flags, and the menu would no longer be a popup.
  pclWindows->setParent(pclBar, pclWindows->windowFlags());
  pclWindows->setTitle(tr("Windows"));
  pclBar->addMenu(pclWindows);
  // Only the menu itself is recorded. Its entries were made by createPopupMenu, not by
  // Raw_AddAction, and they follow their docks through connections of their own.
  Raw_AddMenu(pclWindows);

  // Sql
  QMenu *pclSql = Raw_AddMenu(pclBar->addMenu(tr("Sql")));
  Raw_AddAction(pclSql, tr("Regenerate cache"), tr("Regenerate fast access values"), NONE, false,
                &CMainWindow::Raw_Menu_Sql_RegenerateCache);

  // View
  QMenu *pclView = Raw_AddMenu(pclBar->addMenu(tr("View")));
  Raw_AddAction(pclView, tr("Save Windows"), tr("Save size and position of windows"), NONE, false,
                &CMainWindow::Raw_Menu_View_SaveWindow);
  Raw_AddAction(pclView, tr("Restore Windows"), tr("Restore size and position of windows"), NONE, false,
                &CMainWindow::Raw_Menu_View_RestoreWindow);
  pclView->addSeparator();
  CAppTranslation *pclTranslation = CAppTranslation::Instance();
  // Without a translation object or any language there is no submenu and no separator for it. The
  // submenu skips Raw_AddMenu and takes no place in the table; it belongs to the View menu and
  // goes with it.
  if (pclTranslation && pclTranslation->GetLanguageList() > 0)
  {
    QMenu *pclLanguage = pclView->addMenu(tr("Language"));
    pclTranslation->CreateLanguageMenu(pclLanguage);
    pclView->addSeparator();
    // The translation object outlives the menus and this code runs at every rebuild;
    // UniqueConnection keeps the slot from being connected a second time and then called twice per
    // change.
    connect(pclTranslation, &CAppTranslation::SignalNewTranslation, this, &CMainWindow::Raw_StoreLanguage,
            Qt::UniqueConnection);
    // Queued, so the slot runs from the event loop and not inside the code that emitted the
    // signal; by then the direct connection above has stored the language. The cast is needed
    // because joining two enum values with | gives an int.
    connect(pclTranslation, &CAppTranslation::SignalNewTranslation, this, &CMainWindow::Slot_ReInitMain_Step_1,
            Qt::ConnectionType(Qt::UniqueConnection | Qt::QueuedConnection));
  }
  Raw_AddAction(pclView, tr("Open User Guide"), tr("Open User Guide"), Key(Qt::CTRL | Qt::Key_H), false,
                &CMainWindow::Raw_Menu_View_OpenReadMe);
  Raw_AddAction(pclView, tr("Show initial help"), tr("Help to start configure"), NONE, true,
                &CMainWindow::Raw_Menu_View_ShowHelp, MenuAction_ShowHelp);

  // The styles on offer depend on the platform and the installed plugins, so entries are added
  // only for those that Qt reports. The match is exact, including upper and lower case.
  const QStringList clstrlStyles = QStyleFactory::keys();
  const bool bFusion = clstrlStyles.contains(QStringLiteral("Fusion"), Qt::CaseSensitive);
  const bool bWindows11 = clstrlStyles.contains(QStringLiteral("windows11"), Qt::CaseSensitive);
  // The default style is worth an entry only when there is another to switch to. With Fusion alone
  // the block adds three entries, default, light and dark; with both styles it adds five; with
  // neither it adds nothing, not even a separator.
  if (bFusion || bWindows11)
  {
    pclView->addSeparator();
    Raw_AddAction(pclView, tr("View in default style"), tr("Default windows style for GUI"), NONE, true,
                  &CMainWindow::Raw_Menu_View_WindowStyle, MenuAction_WindowStyle);
    if (bFusion)
    {
      Raw_AddAction(pclView, tr("View in light Fusion style"), tr("Light Fusion style for GUI"), NONE, true,
                    &CMainWindow::Raw_Menu_View_LightFusionStyle, MenuAction_LightFusionStyle);
      Raw_AddAction(pclView, tr("View in dark Fusion style"), tr("Dark Fusion style for GUI"), NONE, true,
                    &CMainWindow::Raw_Menu_View_DarkFusionStyle, MenuAction_DarkFusionStyle);
    }
    if (bWindows11)
    {
      Raw_AddAction(pclView, tr("View in light Windows 11 style"), tr("Light Windows 11 style for GUI"), NONE, true,
                    &CMainWindow::Raw_Menu_View_LightWindows11Style, MenuAction_LightWindows11Style);
      Raw_AddAction(pclView, tr("View in dark Windows 11 style"), tr("Dark Windows 11 style for GUI"), NONE, true,
                    &CMainWindow::Raw_Menu_View_DarkWindows11Style, MenuAction_DarkWindows11Style);
    }
    pclView->addSeparator();
  }
  Raw_AddAction(pclView, tr("About Qt..."), tr("About Qt..."), NONE, false, &CMainWindow::Raw_Menu_View_AboutQt);
  // The program's name is put in after translation, so translators keep the %1 and the name itself
  // is not part of the text to translate.
  Raw_AddAction(pclView, tr("About %1...").arg(QGuiApplication::applicationDisplayName()), tr("About..."), NONE, false,
                &CMainWindow::Raw_Menu_View_AboutPrg);

  // Set here because Raw_Slot_Update_Menu does not touch this entry. It has to follow the building
  // of the View menu, or the lookup would find no entry.
  if (QAction *pclHelp = Raw_MenuAction(MenuAction_ShowHelp))
    pclHelp->setChecked(m_pclDoc->ShowInitialHelp());
}

// Works out every state afresh from the document and keeps nothing from the last run, so it can be
// called at any time and as often as needed. The device panel and the measurement view trigger it
// through their Signal_Update_Menu.
void CMainWindow::Raw_Slot_Update_Menu()
{
  if (!m_pclDoc)
    return;
  // Raised only after the check for a document, so the early return cannot leave it set. There is
  // no other return before the last line lowers it; a new one in between would have to lower it
  // too.
  m_bUpdateMenu = true;
  const StructDocData *pstData = m_pclDoc->Data();
  // Without document data the view counts as not live, which turns off the entries that depend on
  // bLive.
  const bool bLive = pstData && pstData->lActiveView == 1;
  const bool bEditing = m_pclDoc->m_ulEditedDevice != 0;
  // A device being edited takes precedence over the selected one. With device 3 selected and
  // device 5 in the editor, the rules below look at 5.
  const quint32 ulDevice = bEditing ? m_pclDoc->m_ulEditedDevice : m_pclDoc->m_ulSelectedDevice;
  const bool bLocated = ulDevice != 0;
  // While a device is edited the job id is never 0, so bJob holds even if no job is selected. The
  // SDR below still comes from the selection in both cases.
  const quint32 ulJob = bEditing ? 0xFFFFFFFFu : m_pclDoc->m_ulSelectedJob;
  const bool bJob = ulJob != 0;
  const bool bSdr = m_pclDoc->m_ulSelectedSdr != 0;
  bool bFrozen = false;
  // Only a job on a device can be frozen. If the device is not found, bFrozen stays false and the
  // entry loses its check mark.
  if (bLocated && bJob)
  {
    if (QVirtualDeviceInstance *pclInstance = m_pclDoc->Raw_Get_Device(ulDevice))
      bFrozen = pclInstance->Is_JobFrozen(ulJob);
  }
  const StructSettingsData &stSettings = m_pclDoc->Settings();
  const int lStyle = stSettings.lSpectrumStyle;
  const int lTool = stSettings.lActiveTool;
  // Despite its name, bAvgMinMax drives the average entries below; the min/max hold entries follow
  // bMinMaxHold.
  const bool bAverage = stSettings.bAvgMinMax != 0;
  const bool bHold = stSettings.bMinMaxHold != 0;
  const bool bPeak = stSettings.lPeakFinder != 0;

  // An id may have no entry, as when a style is not offered or the action table was full; both
  // helpers then do nothing.
  const auto Enable = [this](int eAction, bool bEnabled)
  {
    if (QAction *pclAction = Raw_MenuAction(eAction))
      pclAction->setEnabled(bEnabled);
  };
  // setChecked() does not emit triggered, so showing a state here does not run the slot that would
  // change it.
  const auto Check = [this](int eAction, bool bChecked)
  {
    if (QAction *pclAction = Raw_MenuAction(eAction))
      pclAction->setChecked(bChecked);
  };

  Enable(MenuAction_Location_New, bLive);
  Enable(MenuAction_Location_ClearError_All, bLive);
  // The rules build on each other: location entries need the live view and a device, SDR entries
  // also an SDR, job entries also a job. With a device selected in the live view but SDR 0, the
  // seven entries here are on and the SDR and job entries below are off.
  for (int eAction : {MenuAction_Location_Update, MenuAction_Location_ClearError, MenuAction_Location_Dis_Connect,
                      MenuAction_Location_ChangeIp, MenuAction_Location_Edit, MenuAction_Location_Delete,
                      MenuAction_Location_Alignment})
    Enable(eAction, bLive && bLocated);
  for (int eAction : {MenuAction_Location_Sdr_NewJob, MenuAction_Location_Sdr_Delete})
    Enable(eAction, bLive && bLocated && bSdr);
  for (int eAction :
       {MenuAction_Location_Job_EditJob, MenuAction_Location_Job_StartStop, MenuAction_Location_Job_Delete})
    Enable(eAction, bLive && bLocated && bSdr && bJob);
  // Needs only the live view, not a selected job; the check mark, however, shows the state of the
  // current job.
  Enable(MenuAction_Meaurement_Freeze_Togle, bLive);
  Check(MenuAction_Meaurement_Freeze_Togle, bFrozen);
  // Does not ask for the live view, so the range can also be set in the database view once device,
  // SDR and job are given.
  Enable(MenuAction_Meaurement_Rssi, bLocated && bSdr && bJob);
  // iTool is both the offset from the first id and the value compared with lActiveTool. With lTool
  // at 1 in the live view, the waterfall entry gets the mark and the other two lose theirs.
  for (int iTool = 0; iTool < 3; ++iTool)
  {
    if (QAction *pclAction = Raw_MenuAction(MenuAction_Meaurement_Tool_None + iTool))
    {
      // Not checkable in the database view: setCheckable(false) also drops
      // the check mark.
      pclAction->setCheckable(bLive);
      // Must follow setCheckable(): a mark shows only on an entry that is checkable.
      pclAction->setChecked(lTool == iTool);
    }
  }
  Check(MenuAction_Spectrum_PeakFinder_Togle, bPeak);
  // The limits can be changed only while the peak finder is on, and in either view, unlike the
  // hold and average times below, which also need the live view.
  Enable(MenuAction_Spectrum_PeakFinder_SNR, bPeak);
  Enable(MenuAction_Spectrum_PeakFinder_BW, bPeak);
  Enable(MenuAction_Spectrum_MinMaxHold_Togle, bLive);
  Check(MenuAction_Spectrum_MinMaxHold_Togle, bHold);
  Enable(MenuAction_Spectrum_MinMaxHold_Time, bLive && bHold);
  Enable(MenuAction_Spectrum_Average_Togle, bLive);
  Check(MenuAction_Spectrum_Average_Togle, bAverage);
  Enable(MenuAction_Spectrum_Average_Time, bLive && bAverage);
  // The style is 1 for the line and 0 for the filled view; with any other value neither entry is
  // checked.
  Check(MenuAction_Spectrum_Line, lStyle == 1);
  Check(MenuAction_Spectrum_Filled, lStyle == 0);
  // 1 is the waterfall's number in the tool loop above. The view is not tested, so both entries
  // stay enabled in the database view as long as the waterfall is the active tool.
  Enable(MenuAction_WaterFall_Start, lTool == 1);
  Enable(MenuAction_WaterFall_Range, lTool == 1);
  m_bUpdateMenu = false;
}
