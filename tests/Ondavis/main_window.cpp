// The viewer's main window offscreen: menus and shortcuts, docks, nested
// windows and toolbars, the status-bar progress, the language rebuild, the
// menu update rule, the stored style, start-up files and drops, and a
// document that cannot be made.
#include "CAppTranslation.h"
#include "CColorScheme.h"
#include "CDialogSeam.h"
#include "CModalSeam.h"
#include "COndavisLoadThread.h"
#include "DocTestSupport.h"
#include "FakeDeviceInstance.h"
#include "MainWindow.h"
#include "OndavisDocData.h"
#include "QDeviceInstance.h"
#include "QRecentFileList.h"
#include "QWidget/WidgetEditJob.h"
#include "QtAbstractModel/QModelDevices.h"
#include "WidgetPaintWait.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <filesystem>
#include <functional>

// This file's own names: test programs compile several test files as one unit.
namespace main_window_cpp
{

namespace
{
// Answers every box with OK and remembers what was shown.
class CRecordingSeam : public CModalSeam
{
public:
  // The seam is installed for exactly as long as this object lives. The tests declare it before
  // the window, so the window is destroyed first and the hook is removed only after that.
  CRecordingSeam() { CModalSeam::Install(this); }
  ~CRecordingSeam() override { CModalSeam::Install(nullptr); }
  // Parent, offered buttons and default button are ignored: the answer is Ok whether or not it was
  // offered. Boxes are appended in the order shown, so a test can check both how many there were
  // and what each one said.
  QMessageBox::StandardButton Message(QMessageBox::Icon eIcon, QWidget *, const QString &clstrTitle,
                                      const QString &clstrText, QMessageBox::StandardButtons,
                                      QMessageBox::StandardButton) override
  {
    m_clMessages.append({eIcon, clstrTitle, clstrText});
    return QMessageBox::Ok;
  }
  // An empty list is what a cancelled file dialog gives, so code that asks for files here goes on
  // as if the operator had backed out. The empty name below means the same for saving.
  QStringList OpenFileNames(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
  QString SaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
  bool OpenUrl(const QUrl &) override { return false; }

  // One box as it was asked for. The member order matters, because Message() fills it by brace
  // initialisation: icon, title, text.
  struct StructMessage
  {
    QMessageBox::Icon eIcon;
    QString clstrTitle;
    QString clstrText;
  };
  QList<StructMessage> m_clMessages;
};

// The store is made on the first call rather than at program start, because the display name it is
// built with comes from the application object. It then lives until the process ends and is shared
// by the tests here.
QSettings *OwnSettings()
{
  static QSettings clSettings(QStringLiteral("Lorquist"), QGuiApplication::applicationDisplayName());
  return &clSettings;
}

// Tests in one process share the settings store and the document factory, and both would carry
// over from one test to the next. Settings are therefore emptied before each test, and the factory
// is put back after it, also when an assertion ended the body early.
class MainWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    OwnSettings()->clear();
    // clear() changes only what the settings object holds in memory. The sync brings the empty
    // state to the storage before a test builds its window.
    OwnSettings()->sync();
  }
  void TearDown() override { CMainWindow::SetDocumentFactory(nullptr); }
};

// Searches all descendants, so entries inside submenus are found from the menu bar too. The text
// has to match exactly, including the trailing dots and the current language; the first match
// wins, and null means there is none.
QAction *FindAction(const QWidget *pclWidget, const QString &clstrText)
{
  for (QAction *pclAction : pclWidget->findChildren<QAction *>())
  {
    if (pclAction->text() == clstrText)
      return pclAction;
  }
  return nullptr;
}

// Looks only at the direct entries of the menu bar, so a submenu with the same title cannot be
// taken by mistake. The title is the translated one: after a switch to German the menu "View" is
// found as "Ansicht".
QMenu *TopMenu(CMainWindow &clWindow, const QString &clstrTitle)
{
  for (QAction *pclAction : clWindow.menuBar()->actions())
  {
    if (pclAction->menu() && pclAction->text() == clstrTitle)
      return pclAction->menu();
  }
  return nullptr;
}

// Writing separators as "-" lets one list comparison check the entries, their order and their
// grouping together.
QStringList EntryTexts(const QMenu *pclMenu)
{
  QStringList clstrlTexts;
  for (QAction *pclAction : pclMenu->actions())
    clstrlTexts.append(pclAction->isSeparator() ? QStringLiteral("-") : pclAction->text());
  return clstrlTexts;
}

// Counts by object name instead of taking the first match, so an old bar left behind by a rebuild
// shows up as a count of 2.
int ProgressBars(CMainWindow &clWindow)
{
  return int(clWindow.statusBar()->findChildren<QProgressBar *>(QStringLiteral("StatusBar_Progress")).size());
}
} // namespace

TEST_F(MainWindowTest, MenusEntriesAndShortcuts)
{
  CMainWindow clWindow;
  ASSERT_TRUE(clWindow.Raw_IsBuilt());
  EXPECT_FALSE(clWindow.RebuildInProgress());

  QStringList clstrlTitles;
  for (QAction *pclAction : clWindow.menuBar()->actions())
    clstrlTitles.append(pclAction->text());
  // The whole list is compared, so a missing, added or moved menu fails here as well as a renamed
  // one.
  EXPECT_EQ(clstrlTitles, (QStringList{"File", "Settings", "Location", "Measurement", "Windows", "Sql", "View"}));
  EXPECT_EQ(clWindow.Menus().size(), CMainWindow::MENU_TABLE_SIZE);

  QMenu *pclFile = TopMenu(clWindow, QStringLiteral("File"));
  ASSERT_NE(pclFile, nullptr);
  EXPECT_EQ(EntryTexts(pclFile),
            (QStringList{"Connect SQL-DB...", "Create local SQL-DB...", "-", "Import Measure File...", "-",
                         "Load Recent", "-", "Close SQL-DB...", "Quit"}));

  // An empty key sequence is an expectation too: that entry must have no shortcut. A null tip
  // means that the status tip of the entry is not checked.
  const struct
  {
    const char *pszText;
    QKeySequence clKey;
    const char *pszTip;
  } astShortcut[] = {
      {"Connect SQL-DB...", QKeySequence(Qt::CTRL | Qt::Key_O), "Open a SQL-DB"},
      {"Create local SQL-DB...", QKeySequence(Qt::CTRL | Qt::Key_N), "Create local SQLite database"},
      {"Import Measure File...", QKeySequence(Qt::CTRL | Qt::Key_I), "Import data to SQL-DB"},
      {"Close SQL-DB...", QKeySequence(Qt::CTRL | Qt::Key_C), "Close SQL-DB"},
      {"Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), "Quit"},
      {"Update status of all locations", QKeySequence(Qt::ALT | Qt::Key_U), nullptr},
      {"Add new Job...", QKeySequence(Qt::ALT | Qt::Key_A), nullptr},
      {"Freeze/Resume", QKeySequence(Qt::CTRL | Qt::Key_T), nullptr},
      {"Shows RSSI over Time", QKeySequence(Qt::CTRL | Qt::Key_3), nullptr},
      {"Edit previous line", QKeySequence(Qt::CTRL | Qt::Key_Backtab), nullptr},
      {"Delete line", QKeySequence(Qt::CTRL | Qt::Key_Backspace), nullptr},
      {"Range of the dynamic range...", QKeySequence(Qt::ALT | Qt::Key_W), nullptr},
      {"Open User Guide", QKeySequence(Qt::CTRL | Qt::Key_H), nullptr},
      {"Settings...", QKeySequence(), "Open Settings dialogue"},
  };
  for (const auto &stCase : astShortcut)
  {
    SCOPED_TRACE(stCase.pszText);
    QAction *pclAction = FindAction(clWindow.menuBar(), QString::fromUtf8(stCase.pszText));
    // Stops the whole test at the first text that is not found, since the lines after it use the
    // pointer. The trace above names the entry in question.
    ASSERT_NE(pclAction, nullptr);
    EXPECT_EQ(pclAction->shortcut(), stCase.clKey);
    if (stCase.pszTip)
    {
      EXPECT_EQ(pclAction->statusTip(), QString::fromUtf8(stCase.pszTip));
    }
  }
  // Every entry of the table is in the action table; the recent-file
  // submenu and the language menu are not.
  EXPECT_EQ(clWindow.Actions().size(), CMainWindow::ACTION_TABLE_SIZE - 2);

  // Offscreen offers Fusion but no Windows 11 style.
  ASSERT_TRUE(QStyleFactory::keys().contains(QStringLiteral("Fusion")));
  // The expected style list and the two null actions further down hold only where this style is
  // not offered, so the condition is checked first instead of letting those lines fail without a
  // clear reason.
  ASSERT_FALSE(QStyleFactory::keys().contains(QStringLiteral("windows11")));
  QMenu *pclView = TopMenu(clWindow, QStringLiteral("View"));
  ASSERT_NE(pclView, nullptr);
  QStringList clstrlStyles;
  // Only texts beginning with "View in" are kept, so other entries can be added to the View menu
  // without touching the expected style list.
  for (const QString &clstrText : EntryTexts(pclView))
  {
    if (clstrText.startsWith(QStringLiteral("View in")))
      clstrlStyles.append(clstrText);
  }
  EXPECT_EQ(clstrlStyles,
            (QStringList{"View in default style", "View in light Fusion style", "View in dark Fusion style"}));
  EXPECT_EQ(clWindow.Raw_MenuAction(CMainWindow::MenuAction_LightWindows11Style), nullptr);
  EXPECT_EQ(clWindow.Raw_MenuAction(CMainWindow::MenuAction_DarkWindows11Style), nullptr);
  // No translations here: no language menu.
  EXPECT_FALSE(EntryTexts(pclView).contains(QStringLiteral("Language")));
  EXPECT_EQ(EntryTexts(pclView).last(), QStringLiteral("About %1...").arg(QGuiApplication::applicationDisplayName()));

  // The Windows menu offers the two docks.
  QMenu *pclWindows = TopMenu(clWindow, QStringLiteral("Windows"));
  ASSERT_NE(pclWindows, nullptr);
  EXPECT_EQ(EntryTexts(pclWindows).mid(0, 2), (QStringList{"Tool Box", "Measure Information"}));
  // The menu may hold nothing but separators and entries that can be checked, since its entries
  // show whether a window is open.
  for (QAction *pclAction : pclWindows->actions())
    EXPECT_TRUE(pclAction->isSeparator() || pclAction->isCheckable());
  // A dock whose title shows the measurement keeps its name in the menu, and
  // the entry hides and shows the dock.
  QDockWidget *pclMeasureDock = clWindow.Dock(1);
  ASSERT_NE(pclMeasureDock, nullptr);
  // The toggle action Qt supplies for a dock takes over the dock's window title. A menu entry left
  // to that behaviour would now read "Spectrum (avg) 100MHz..." instead of its fixed name.
  pclMeasureDock->setWindowTitle(QStringLiteral("Spectrum (avg) 100MHz   (Date&Time: 2026-12-15 01:15:00.364)"));
  EXPECT_EQ(EntryTexts(pclWindows).mid(0, 2), (QStringList{"Tool Box", "Measure Information"}));
  QAction *pclMeasureEntry = pclWindows->actions().value(1);
  ASSERT_NE(pclMeasureEntry, nullptr);
  EXPECT_TRUE(pclMeasureEntry->isChecked());
  pclMeasureEntry->trigger();
  // The window is never shown in this test, so isVisible() would be false for the dock throughout.
  // isHidden() tells the dock's own state, which is what the entry switches.
  EXPECT_TRUE(pclMeasureDock->isHidden());
  EXPECT_FALSE(pclMeasureEntry->isChecked());
  pclMeasureEntry->trigger();
  EXPECT_FALSE(pclMeasureDock->isHidden());

  // The action index table points at the entries of its values.
  EXPECT_EQ(clWindow.Raw_MenuAction(CMainWindow::MenuAction_Location_Delete)->text(), "Delete Location...");
  EXPECT_EQ(clWindow.Raw_MenuAction(CMainWindow::MenuAction_WaterFall_Start)->text(), "Start of the dynamic range...");
  EXPECT_TRUE(clWindow.Raw_MenuAction(CMainWindow::MenuAction_ShowHelp)->isChecked());
}

TEST_F(MainWindowTest, DocksNestedWindowsAndToolbars)
{
  CMainWindow clWindow;
  ASSERT_TRUE(clWindow.Raw_IsBuilt());
  // The window has no central widget; its whole content sits in the two docks checked below.
  EXPECT_EQ(clWindow.centralWidget(), nullptr);

  auto *pclToolDock = clWindow.findChild<QDockWidget *>(QStringLiteral("Widget_ToolBox"));
  auto *pclMeasureDock = clWindow.findChild<QDockWidget *>(QStringLiteral("Widget_Measurement"));
  ASSERT_NE(pclToolDock, nullptr);
  ASSERT_NE(pclMeasureDock, nullptr);
  EXPECT_EQ(clWindow.dockWidgetArea(pclToolDock), Qt::LeftDockWidgetArea);
  EXPECT_EQ(clWindow.dockWidgetArea(pclMeasureDock), Qt::RightDockWidgetArea);
  EXPECT_EQ(pclToolDock->windowTitle(), "Tool Box");
  EXPECT_EQ(pclMeasureDock->windowTitle(), "Measure Information");

  // The dock holds the tab widget directly. The leading blank in the tab texts below is part of
  // the expected text.
  auto *pclTabs = qobject_cast<QTabWidget *>(pclToolDock->widget());
  ASSERT_NE(pclTabs, nullptr);
  ASSERT_EQ(pclTabs->count(), 2);
  EXPECT_EQ(pclTabs->tabText(0), " Recordings");
  EXPECT_EQ(pclTabs->tabText(1), " Measurement");
  EXPECT_EQ(pclTabs->currentIndex(), 0);
  EXPECT_EQ(pclTabs->widget(0)->objectName(), "Record_Devices_Tool");
  EXPECT_EQ(pclTabs->widget(1)->objectName(), "Measurements_Tool");

  auto *pclSplitter = qobject_cast<QSplitter *>(pclMeasureDock->widget());
  ASSERT_NE(pclSplitter, nullptr);
  EXPECT_EQ(pclSplitter->orientation(), Qt::Vertical);
  ASSERT_EQ(pclSplitter->count(), 2);
  // Both halves of the splitter are main windows of their own, because each one carries toolbars
  // around its central view.
  auto *pclMeasureWindow = qobject_cast<QMainWindow *>(pclSplitter->widget(0));
  auto *pclResultWindow = qobject_cast<QMainWindow *>(pclSplitter->widget(1));
  ASSERT_NE(pclMeasureWindow, nullptr);
  ASSERT_NE(pclResultWindow, nullptr);
  EXPECT_STREQ(pclMeasureWindow->centralWidget()->metaObject()->className(), "CWidgetViewMeasurement");
  EXPECT_STREQ(pclResultWindow->centralWidget()->metaObject()->className(), "CWidgetViewToolResult");

  // Nine toolbars in four nested windows; Edit Job and Search start hidden.
  const struct
  {
    QMainWindow *pclWindow;
    const char *pszName;
    const char *pszTitle;
    bool bHidden;
  } astBars[] = {
      {qobject_cast<QMainWindow *>(pclTabs->widget(0)), "ToolBar_DevList_General", "General Device options", false},
      {qobject_cast<QMainWindow *>(pclTabs->widget(0)), "ToolBar_DevList_Device", "Device commands", false},
      {qobject_cast<QMainWindow *>(pclTabs->widget(0)), "ToolBar_DevList_Cmd", "SDR/Job commands", false},
      {qobject_cast<QMainWindow *>(pclTabs->widget(0)), "ToolBar_DevList_Search", "Searching in list", false},
      {pclMeasureWindow, "ToolBar_Measure_Fast", "Analyse tools", false},
      {pclMeasureWindow, "ToolBar_EditJob_Action", "Edit Job", true},
      {pclMeasureWindow, "ToolBar_Search_Action", "Search", true},
      {qobject_cast<QMainWindow *>(pclTabs->widget(1)), "ToolBar_MeasureList_Action", "Fast access to times", false},
      // Hidden with its view until the document has a result.
      {pclResultWindow, "ToolBar_MeasureList_Action", "Result detail tools", true},
  };
  // Collects the bars in the order of the table, and the checks at the end pick them by position:
  // 5 is Edit Job, 7 the measurement list's bar, 8 the result's. A row inserted above one of these
  // shifts those numbers.
  QList<QToolBar *> clSeen;
  for (const auto &stBar : astBars)
  {
    SCOPED_TRACE(stBar.pszTitle);
    ASSERT_NE(stBar.pclWindow, nullptr);
    // The search starts at the nested window, not at the main window. From the main window the
    // name shared by two bars would give the same bar for both rows, which the check against the
    // bars already seen would report.
    auto *pclBar = stBar.pclWindow->findChild<QToolBar *>(QString::fromUtf8(stBar.pszName));
    ASSERT_NE(pclBar, nullptr);
    EXPECT_EQ(pclBar->windowTitle(), QString::fromUtf8(stBar.pszTitle));
    EXPECT_EQ(pclBar->isHidden(), stBar.bHidden);
    EXPECT_FALSE(pclBar->isFloatable());
    EXPECT_EQ(stBar.pclWindow->toolBarArea(pclBar), Qt::TopToolBarArea);
    EXPECT_FALSE(clSeen.contains(pclBar));
    clSeen.append(pclBar);
  }
  // Four bars in the device list, three in the measurement window and one each in the measurement
  // list and the result window. A bar outside the table would raise the count.
  EXPECT_EQ(clWindow.findChildren<QToolBar *>().size(), 9);

  // The document shows and hides them.
  COndavisDoc *pclDoc = clWindow.Document();
  // The signal acts at once, so the bar's state can be checked on the next line without running
  // the event loop. The same goes for the other signals emitted in this test.
  emit pclDoc->Signal_ToolBar_Visible_EditJob(true);
  EXPECT_FALSE(clSeen.at(5)->isHidden());
  // Bar 8 is hidden already, so this shows that a repeated hide leaves it hidden. Bar 7 has the
  // same object name and must stay shown, so the wrong bar was not picked by name.
  emit pclDoc->Signal_ToolBar_Visible_Sql_Result(false);
  EXPECT_TRUE(clSeen.at(8)->isHidden());
  EXPECT_FALSE(clSeen.at(7)->isHidden());

  // And switches the tool box page.
  emit pclDoc->Signal_ToolBox_Set(1);
  EXPECT_EQ(pclTabs->currentIndex(), 1);
}

TEST_F(MainWindowTest, ProgressBarShowsBelowThousand)
{
  CMainWindow clWindow;
  clWindow.show();
  ASSERT_EQ(ProgressBars(clWindow), 1);
  QProgressBar *pclBar = clWindow.statusBar()->findChild<QProgressBar *>(QStringLiteral("StatusBar_Progress"));
  EXPECT_TRUE(pclBar->isHidden());
  EXPECT_EQ(pclBar->maximum(), 1000);

  // Values from 0 to 999 show the bar; 1000 and negative values hide it. The order of the rows
  // matters, as one bar goes through them all: 999 comes twice to show that a repeat changes
  // nothing, and 500 after 1000 shows that a hidden bar returns. iShownValue is read only where
  // bShown is true.
  const struct
  {
    int iValue;
    bool bShown;
    int iShownValue;
  } astCase[] = {{0, true, 0},     {999, true, 999}, {999, true, 999}, {1000, false, -1},
                 {500, true, 500}, {-1, false, -1},  {1, true, 1},     {-5, false, -1}};
  for (const auto &stCase : astCase)
  {
    SCOPED_TRACE(stCase.iValue);
    clWindow.Raw_StatusBar_progressBar(stCase.iValue);
    EXPECT_EQ(!pclBar->isHidden(), stCase.bShown);
    if (stCase.bShown)
    {
      EXPECT_EQ(pclBar->value(), stCase.iShownValue);
    }
  }

  // The document's progress arrives queued (it speaks for worker threads).
  emit clWindow.Document()->Signal_StatusBar_progressBar(250);
  // Still hidden right after the signal: a direct connection would have shown the bar by now. This
  // check needs the last row of the table, -5, which leaves the bar hidden.
  EXPECT_TRUE(pclBar->isHidden());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !pclBar->isHidden(); }, 10000));
  EXPECT_EQ(pclBar->value(), 250);
}

TEST_F(MainWindowTest, TwoLanguageChangesRebuildOnce)
{
  // A catalogue file makes the language menu appear; it need not load.
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  ASSERT_TRUE(QDir(clDir.path()).mkpath(QStringLiteral("languages")));
  // The name is built from the application name and the language code, in a folder "languages"
  // below the current directory. For this test an empty file with that name is enough.
  QFile clQm(clDir.filePath(QStringLiteral("languages/%1_de.qm").arg(QCoreApplication::applicationName())));
  ASSERT_TRUE(clQm.open(QIODevice::WriteOnly));
  clQm.close();
  const QString clstrOldDir = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(clDir.path()));
  CAppTranslation clTranslation;
  clTranslation.Init(qApp);
  // The current directory belongs to the whole process, so it is put back as soon as Init() has
  // looked for catalogues. The language count checked below must therefore come from what Init()
  // found.
  QDir::setCurrent(clstrOldDir);
  ASSERT_EQ(CAppTranslation::Instance(), &clTranslation);
  ASSERT_GT(clTranslation.GetLanguageList(), 0);

  CMainWindow clWindow;
  clWindow.show();
  QMenu *pclView = TopMenu(clWindow, QStringLiteral("View"));
  ASSERT_NE(pclView, nullptr);
  EXPECT_TRUE(EntryTexts(pclView).contains(QStringLiteral("Language")));

  // A QPointer turns null when its object is destroyed. That is how the test can tell later that
  // the old dock, bar and menu were really deleted and not merely hidden.
  QPointer<QDockWidget> pclOldDock = clWindow.Dock(0);
  QPointer<QProgressBar> pclOldBar =
      clWindow.statusBar()->findChild<QProgressBar *>(QStringLiteral("StatusBar_Progress"));
  QPointer<QMenu> pclOldView = pclView;
  int iDocksMade = 0;
  // Two changes back to back: the second arrives while the first rebuilds.
  emit clTranslation.SignalNewTranslation();
  emit clTranslation.SignalNewTranslation();
  // Waits for the start before waiting for the end. The signals reach the window queued, so right
  // after them no rebuild is running yet, and a wait for the end alone would succeed at once with
  // the old widgets still in place.
  ASSERT_TRUE(QTest::qWaitFor([&] { return clWindow.RebuildInProgress(); }, 10000));
  QPointer<QDockWidget> pclNewDock;
  ASSERT_TRUE(QTest::qWaitFor(
      [&]
      {
        // This runs at each poll and counts a dock that differs from the one seen last. One
        // rebuild gives at most two: the old dock, then the new one. A second rebuild would add a
        // third. A poll that finds no dock counts nothing, and a short-lived dock can be missed,
        // so the count is checked only as an upper limit.
        if (clWindow.Dock(0) && clWindow.Dock(0) != pclNewDock)
        {
          pclNewDock = clWindow.Dock(0);
          ++iDocksMade;
        }
        return !clWindow.RebuildInProgress();
      },
      20000));
  // Nothing more follows: a rebuild still asked for (the signal reaches the
  // window queued) would start ahead of this call queued after it.
  bool bQueuedAfter = false;
  QMetaObject::invokeMethod(
      &clWindow, [&] { bQueuedAfter = true; }, Qt::QueuedConnection);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bQueuedAfter; }, 10000));
  EXPECT_FALSE(clWindow.RebuildInProgress());
  // The dock is still the one last seen during the wait, so nothing was built again while the
  // queued call was on its way.
  EXPECT_EQ(clWindow.Dock(0), pclNewDock.data());
  EXPECT_TRUE(pclOldDock.isNull());
  EXPECT_TRUE(pclOldBar.isNull());
  EXPECT_TRUE(pclOldView.isNull());
  // The first dock seen during the wait was the old one (hidden in step 1),
  // then the new one.
  EXPECT_LE(iDocksMade, 2);

  // The counts are those of a freshly built window: one progress bar, two docks, nine toolbars and
  // the same number of actions. Widgets or actions left over from before the rebuild would raise
  // them.
  EXPECT_EQ(ProgressBars(clWindow), 1);
  EXPECT_EQ(clWindow.findChildren<QDockWidget *>().size(), 2);
  EXPECT_EQ(clWindow.findChildren<QToolBar *>().size(), 9);
  EXPECT_EQ(clWindow.Actions().size(), CMainWindow::ACTION_TABLE_SIZE - 2);
  QStringList clstrlTitles;
  for (QAction *pclAction : clWindow.menuBar()->actions())
    clstrlTitles.append(pclAction->text());
  EXPECT_EQ(clstrlTitles.size(), 7);

  // The new bar is the one that shows progress.
  clWindow.Raw_StatusBar_progressBar(10);
  QProgressBar *pclBar = clWindow.statusBar()->findChild<QProgressBar *>(QStringLiteral("StatusBar_Progress"));
  ASSERT_NE(pclBar, nullptr);
  EXPECT_FALSE(pclBar->isHidden());
  EXPECT_EQ(pclBar->value(), 10);
}

// The rebuild takes the search panel down: the search ends with it, so its
// tolerance lines are not left drawn over the views that follow.
TEST_F(MainWindowTest, RebuildEndsARunningSearch)
{
  CMainWindow clWindow;
  ASSERT_TRUE(clWindow.Raw_IsBuilt());
  clWindow.show();
  // The pointer is taken before the rebuild and read after it. The test relies on the document and
  // its data staying in place while the widgets around them are replaced.
  StructDocData *pstData = clWindow.Document()->Data();
  ASSERT_NE(pstData, nullptr);
  pstData->bSearchActive = true;
  // The first step is called directly, without a language change. It returns with the rebuild
  // still in progress; the remaining steps come from the event loop, which the wait below runs.
  clWindow.Slot_ReInitMain_Step_1();
  ASSERT_TRUE(clWindow.RebuildInProgress());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !clWindow.RebuildInProgress(); }, 20000));
  EXPECT_FALSE(pstData->bSearchActive);
}

// The rebuild keeps an open job editor with its edit and its temporary job.
// An edit it cannot take back (the receiver went while the window rebuilt)
// is ended, so that no temporary job keeps the receiver with no editor on
// the screen, and the status bar says so; one the document ended meanwhile
// stays ended.
TEST_F(MainWindowTest, RebuildKeepsTheOpenEditorOrEndsItsEditAndSaysWhy)
{
  constexpr uint DEVICE = 5;
  constexpr uint SDR = 77;
  // Each row runs the same rebuild with a different event in the gap between its steps. bKept says
  // whether the editor and the temporary job must survive, and an empty pszSaid means that the
  // status bar must show nothing.
  const struct
  {
    const char *pszName;
    std::function<void(COndavisDoc &, CFakeDeviceInstance &)> fnMeanwhile; // between the rebuild's first and last step
    bool bKept;
    const char *pszSaid; // in the status bar afterwards
  } astCases[] = {
      {"nothing happens", nullptr, true, ""},
      {"the receiver is gone", [](COndavisDoc &, CFakeDeviceInstance &clFake) { clFake.Sdr(SDR)->ucPresenceFlags = 0; },
       false,
       "The job editor could not be opened again (SDR is not present): its edit is cancelled and the job measures "
       "again."},
      {"the document ended the edit", [](COndavisDoc &clDoc, CFakeDeviceInstance &) { clDoc.Slot_EditJob_End(false); },
       false, ""},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    // A new window for each row, so that the device list, the edit and the status-bar message of
    // one row cannot reach the next.
    CMainWindow clWindow;
    ASSERT_TRUE(clWindow.Raw_IsBuilt());
    clWindow.resize(1280, 720);
    clWindow.show();
    COndavisDoc *pclDoc = clWindow.Document();
    // A location whose receiver measures 1 MHz to 6 GHz in spans up to 2 MHz.
    auto *pclFake = new CFakeDeviceInstance(pclDoc, DEVICE);
    StructMonitorFileFormat stSdr = FakeDevice::Sdr(SDR);
    // The range is given in kHz: 1000 is 1 MHz and 6000000 is 6 GHz. The span further down is in
    // Hz: 2e6 is 2 MHz. Anyone changing these numbers has to keep the two units apart.
    stSdr.stSdrInfo.aRange[0] = {SDRINFO_ENTRY_PRESENT | SDRINFO_ENTRY_NO_HDR, 1000, 6000000, 0, 0, 0, {}};
    StructSdrInfoFftRow &stRow = stSdr.stSdrInfo.aFftRow[0];
    stRow.usFlags = SDRINFO_ENTRY_PRESENT | SDRINFO_ENTRY_NO_HDR;
    stRow.fMaxSpan = 2e6f;
    stRow.ucBlockMs = 10;
    stRow.usRetuneMs = 2;
    stRow.afResolution[0] = 2343.75f;
    stRow.afResolution[1] = 1171.875f;
    pclFake->m_clCfgItems = {DeviceTest::Header(), stSdr};
    {
      // The list is changed under the document's mutex. The inner braces release the lock again
      // before the slot below is called.
      QMutexLocker clLock(&pclDoc->m_clMutex);
      pclDoc->Data()->clDeviceList.append(pclFake);
    }
    pclDoc->Slot_EditJob_Start_BySdr(DEVICE, SDR, 0, 0);
    QWidgetEditJob *pclEditor = clWindow.findChild<QWidgetEditJob *>();
    ASSERT_NE(pclEditor, nullptr);
    // A widget is visible only when its parents are shown as well, so this also waits for the
    // toolbar around the editor to come up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pclEditor->isVisible(); }, 10000));
    ASSERT_TRUE(pclEditor->Data().bValid);
    // The edit counts as running while this field holds the location's number; 0 means that there
    // is no edit. Without this check a row expecting 0 afterwards could pass with no edit ever
    // started.
    ASSERT_EQ(pclDoc->m_ulEditedDevice, DEVICE) << "the temporary job runs";
    // Remembered so that the reopened editor can be shown to hold the same edit, and not just a
    // valid one.
    const qint64 llCentre = pclEditor->Data().stRecordCfg.stCentre.llFreqCentre;

    clWindow.Slot_ReInitMain_Step_1();
    ASSERT_TRUE(clWindow.RebuildInProgress());
    // This is the gap the test is about: the first step is done, the event loop has not run since,
    // and the last step is still to come. An empty function means that nothing happens in it.
    if (stCase.fnMeanwhile)
      stCase.fnMeanwhile(*pclDoc, *pclFake);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clWindow.RebuildInProgress(); }, 20000));
    QCoreApplication::processEvents(); // the queued status-bar message
    // The editor is looked up again because the rebuild replaces the widgets; the pointer taken
    // before it must not be used any more.
    pclEditor = clWindow.findChild<QWidgetEditJob *>();
    ASSERT_NE(pclEditor, nullptr);
    // The toolbar is the editor's parent and is what gets shown or hidden. The editor itself need
    // not be marked hidden when its toolbar is.
    EXPECT_EQ(!pclEditor->parentWidget()->isHidden(), stCase.bKept) << "the editor's toolbar";
    EXPECT_EQ(pclDoc->m_ulEditedDevice, stCase.bKept ? DEVICE : 0u) << "the temporary job";
    EXPECT_EQ(pclEditor->Data().bValid, stCase.bKept);
    if (stCase.bKept)
    {
      EXPECT_EQ(pclEditor->Data().stRecordCfg.stCentre.llFreqCentre, llCentre);
    }
    EXPECT_EQ(clWindow.statusBar()->currentMessage().toStdString(), std::string(stCase.pszSaid));
  }
}

// The language chosen in the menu is the one the next start shows, whatever
// the desktop's; its entry is checked and the texts are German.
TEST_F(MainWindowTest, ChosenLanguageIsKeptForTheNextStart)
{
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  ASSERT_TRUE(DocTest::PutShippedCatalogue(clDir.path()));
  const QString clstrOldDir = QDir::currentPath();
  // A default-constructed QLocale is a copy of the current default locale. It is kept here because
  // the test changes the default several times, and the process goes on with other tests.
  const QLocale clOldLocale;
  ASSERT_TRUE(QDir::setCurrent(clDir.path()));
  QLocale::setDefault(QLocale(QStringLiteral("en_US")));
  // Returns the codes of the checked language entries. They are told from other checkable entries
  // by belonging to an action group and carrying a non-empty text as data. The result is a list,
  // so that two entries checked at once would be noticed.
  const auto fnCheckedLanguage = [](CMainWindow &clWindow)
  {
    QStringList clstrlChecked;
    for (QAction *pclAction : clWindow.findChildren<QAction *>())
      if (pclAction->isCheckable() && pclAction->isChecked() && pclAction->actionGroup() &&
          !pclAction->data().toString().isEmpty())
        clstrlChecked.append(pclAction->data().toString());
    return clstrlChecked;
  };

  {
    // The first start on an English desktop; the operator chooses German.
    CAppTranslation clTranslation;
    clTranslation.Init(qApp);
    // -1 means that no language has been chosen yet. The menu nevertheless marks the desktop's
    // language, "en", as the next check shows.
    ASSERT_EQ(clTranslation.CurrentLanguage(), -1);
    CMainWindow clWindow;
    ASSERT_TRUE(clWindow.Raw_IsBuilt());
    EXPECT_EQ(fnCheckedLanguage(clWindow), QStringList{QStringLiteral("en")});
    QAction *pclGerman = nullptr;
    // The entry is found by its language code and not by its visible text, so the lookup does not
    // depend on how the menu names the language.
    for (QAction *pclAction : clWindow.findChildren<QAction *>())
      if (pclAction->actionGroup() && pclAction->data().toString() == QLatin1String("de"))
        pclGerman = pclAction;
    ASSERT_NE(pclGerman, nullptr);
    pclGerman->trigger();
    ASSERT_EQ(clTranslation.CurrentLanguage(), int(QLocale::German));
  }
  OwnSettings()->sync();
  // Choosing German also changes the default locale, as the last check of the second block shows.
  // Without setting it back, the second start would find a German desktop and prove nothing about
  // the stored choice.
  QLocale::setDefault(QLocale(QStringLiteral("en_US")));

  {
    // The next start on the same desktop.
    CAppTranslation clTranslation;
    clTranslation.Init(qApp);
    CMainWindow clWindow;
    ASSERT_TRUE(clWindow.Raw_IsBuilt());
    EXPECT_EQ(clTranslation.CurrentLanguage(), int(QLocale::German));
    EXPECT_NE(TopMenu(clWindow, QStringLiteral("Ansicht")), nullptr);
    EXPECT_EQ(fnCheckedLanguage(clWindow), QStringList{QStringLiteral("de")});
    EXPECT_EQ(QLocale().language(), QLocale::German);
  }
  QDir::setCurrent(clstrOldDir);
  QLocale::setDefault(clOldLocale);
}

namespace
{
// The document state the update rule reads.
struct StructRuleCase
{
  const char *pszName;
  int iActiveView;
  quint32 ulSelectedDevice;
  quint32 ulEditedDevice;
  quint32 ulSdr;
  quint32 ulJob;
  int lTool;
  int lStyle;
  bool bPeak;
  bool bHold;
  bool bAverage;
  // Expected enabled entries among the rule's, by value.
  QList<int> clEnabled;
  QList<int> clChecked;
  // Whether the tool entries 19, 20 and 21 can be checked at all. In the table this is so for the
  // live view, 1, and not for the database view, 0, or without a view, -1.
  bool bToolCheckable;
};

// The entries whose enabled state is compared for each row. 14, 25 and 27 are also in the list of
// checked states below, so these three are tested for both.
const QList<int> RULE_ENABLE_VALUES = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                       12, 13, 14, 17, 23, 24, 25, 26, 27, 28, 31, 32};
const QList<int> RULE_CHECK_VALUES = {14, 19, 20, 21, 22, 25, 27, 29, 30};
} // namespace

TEST_F(MainWindowTest, MenuUpdateRuleTable)
{
  CMainWindow clWindow;
  ASSERT_TRUE(clWindow.Raw_IsBuilt());
  COndavisDoc *pclDoc = clWindow.Document();

  // Read "live, job selected, options on" like this: tool 0 checks 19, style 1 checks 29, and the
  // three options together check 22, 25 and 27. Tools 1 and 2 check 20 and 21, style 0 checks 30.
  // In the row with edited device 9, entries 11, 12, 13 and 17 are enabled although no location
  // and no job are selected. 31 and 32 are enabled only in the two rows with tool 1.
  const StructRuleCase astCase[] = {
      {"nothing selected, no view", -1, 0, 0, 0, 0, 0, 0, false, false, false, {}, {30}, false},
      {"live, no location selected", 1, 0, 0, 0, 0, 0, 1, false, false, false, {0, 4, 14, 25, 27}, {19, 29}, true},
      {"live, location selected",
       1,
       7,
       0,
       0,
       0,
       1,
       0,
       false,
       false,
       false,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 14, 25, 27, 31, 32},
       {20, 30},
       true},
      {"live, SDR selected",
       1,
       7,
       0,
       3,
       0,
       2,
       0,
       false,
       false,
       false,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 25, 27},
       {21, 30},
       true},
      {"live, job selected, options on",
       1,
       7,
       0,
       3,
       5,
       0,
       1,
       true,
       true,
       true,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 23, 24, 25, 26, 27, 28},
       {19, 22, 25, 27, 29},
       true},
      {"live, job edit with job 0",
       1,
       0,
       9,
       3,
       0,
       0,
       0,
       false,
       false,
       false,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 25, 27},
       {19, 30},
       true},
      {"database view, job selected",
       0,
       7,
       0,
       3,
       5,
       1,
       0,
       true,
       true,
       true,
       {17, 23, 24, 31, 32},
       {22, 25, 27, 30},
       false},
      {"database view, SDR without job", 0, 7, 0, 3, 0, 0, 0, false, false, false, {}, {30}, false},
  };
  for (const StructRuleCase &stCase : astCase)
  {
    SCOPED_TRACE(stCase.pszName);
    // One window serves all rows, so each input has to be set every time or it would keep the
    // value of the row before. This also makes the rule switch off what an earlier row had
    // switched on.
    pclDoc->Data()->lActiveView = stCase.iActiveView;
    pclDoc->m_ulSelectedDevice = stCase.ulSelectedDevice;
    pclDoc->m_ulEditedDevice = stCase.ulEditedDevice;
    pclDoc->m_ulSelectedSdr = stCase.ulSdr;
    pclDoc->m_ulSelectedJob = stCase.ulJob;
    StructSettingsData &stSettings = pclDoc->Settings();
    stSettings.lActiveTool = stCase.lTool;
    stSettings.lSpectrumStyle = stCase.lStyle;
    stSettings.lPeakFinder = stCase.bPeak ? 1 : 0;
    stSettings.bMinMaxHold = stCase.bHold ? 1 : 0;
    stSettings.bAvgMinMax = stCase.bAverage ? 1 : 0;
    // Through the document's signal, as the views ask for it.
    emit pclDoc->Signal_OptionChanged();
    // The signal is handled before emit returns, so the rule must be finished here. If its
    // in-progress mark stayed set, the forwarding slots would stay silent afterwards.
    EXPECT_FALSE(clWindow.MenuUpdateInProgress());

    for (int iValue : RULE_ENABLE_VALUES)
    {
      SCOPED_TRACE(iValue);
      EXPECT_EQ(clWindow.Raw_MenuAction(iValue)->isEnabled(), stCase.clEnabled.contains(iValue));
    }
    for (int iValue : RULE_CHECK_VALUES)
    {
      SCOPED_TRACE(iValue);
      EXPECT_EQ(clWindow.Raw_MenuAction(iValue)->isChecked(), stCase.clChecked.contains(iValue));
    }
    for (int iValue : {19, 20, 21})
      EXPECT_EQ(clWindow.Raw_MenuAction(iValue)->isCheckable(), stCase.bToolCheckable);
    // Entries outside the rule stay enabled.
    for (const char *pszText : {"Update status of all locations", "Clear cache", "Export to CSV...", "Search...",
                                "Add vertical line", "Regenerate cache", "Connect SQL-DB..."})
      EXPECT_TRUE(FindAction(clWindow.menuBar(), QString::fromUtf8(pszText))->isEnabled()) << pszText;
  }
}

TEST_F(MainWindowTest, ForwardingSlotsAreSilentWhileTheRuleRuns)
{
  CMainWindow clWindow;
  COndavisDoc *pclDoc = clWindow.Document();
  QList<int> clLocation;
  QList<int> clSpectrum;
  QObject::connect(pclDoc, &COndavisDoc::Signal_Location_Action, [&](int iCode) { clLocation.append(iCode); });
  QObject::connect(pclDoc, &COndavisDoc::Signal_Spectrum_Action, [&](int iCode) { clSpectrum.append(iCode); });
  // Triggering a disabled action does nothing, and with no job selected the rule may have this
  // entry disabled. The test is about forwarding, so the entry is enabled by hand.
  FindAction(clWindow.menuBar(), QStringLiteral("Delete Job..."))->setEnabled(true);
  FindAction(clWindow.menuBar(), QStringLiteral("Delete Job..."))->trigger();
  FindAction(clWindow.menuBar(), QStringLiteral("Range of the dynamic range..."))->setEnabled(true);
  // The result view asks for the range: cancelled here.
  int iAsked = 0;
  CDialogSeam::StructHandlers stAnswers;
  // Counts the dialogs and answers each as cancelled without showing it. It refers to a local
  // variable, so the handlers must be replaced again before the test ends; the earlier ones are
  // put back right after the trigger.
  stAnswers.fnExec = [&iAsked](QDialog &) { return ++iAsked, int(QDialog::Rejected); };
  const CDialogSeam::StructHandlers stPrevious = CDialogSeam::Set_Handlers(stAnswers);
  FindAction(clWindow.menuBar(), QStringLiteral("Range of the dynamic range..."))->trigger();
  CDialogSeam::Set_Handlers(stPrevious);
  EXPECT_EQ(iAsked, 1);
  EXPECT_EQ(clLocation, QList<int>{13});
  // The code is sent once even though the dialog that follows from it is cancelled.
  EXPECT_EQ(clSpectrum, QList<int>{29});

  // A toggle the rule itself flips must not send a code.
  pclDoc->Data()->lActiveView = 1;
  pclDoc->Settings().lPeakFinder = 1;
  QAction *pclPeak = clWindow.Raw_MenuAction(CMainWindow::MenuAction_Spectrum_PeakFinder_Togle);
  // setChecked() emits toggled but not triggered. With this extra connection the rule's own flip
  // really calls the forwarding slot while the rule is running; without it the empty list at the
  // end could simply mean that the slot was never called.
  QObject::connect(pclPeak, &QAction::toggled, &clWindow,
                   [&] { clWindow.Raw_Menu_Meaurement_Spectrum_PeakFinder_Togle(); });
  clSpectrum.clear();
  clWindow.Raw_Slot_Update_Menu();
  // The entry did change, so the slot was called, and the empty list that follows means that it
  // kept quiet.
  EXPECT_TRUE(pclPeak->isChecked());
  EXPECT_TRUE(clSpectrum.isEmpty());
}

TEST_F(MainWindowTest, StoredStyleOutsideTheRangeSelectsDarkFusion)
{
  // Values outside the known range, text and a missing entry all end as 2, dark Fusion, and that 2
  // is written back. 3 is within the range but its style is not offered here, so it stays stored
  // and no entry is checked.
  const struct
  {
    QVariant clStored;
    int eChecked; // -1: none
    int iStoredAfter;
  } astCase[] = {
      {QVariant(7), CMainWindow::MenuAction_DarkFusionStyle, 2},
      {QVariant(-3), CMainWindow::MenuAction_DarkFusionStyle, 2},
      {QVariant(QStringLiteral("text")), CMainWindow::MenuAction_DarkFusionStyle, 2},
      {QVariant(), CMainWindow::MenuAction_DarkFusionStyle, 2},
      {QVariant(1), CMainWindow::MenuAction_LightFusionStyle, 1},
      {QVariant(0), CMainWindow::MenuAction_WindowStyle, 0},
      // No Windows 11 style here: nothing is triggered, nothing checked.
      {QVariant(3), -1, 3},
  };
  for (const auto &stCase : astCase)
  {
    SCOPED_TRACE(stCase.clStored.toString().toStdString());
    OwnSettings()->clear();
    // An invalid QVariant stands for a settings file without the key; the clear above has already
    // produced that state.
    if (stCase.clStored.isValid())
      OwnSettings()->setValue(QStringLiteral("GuiStyle"), stCase.clStored);
    OwnSettings()->sync();
    CMainWindow clWindow;
    ASSERT_TRUE(clWindow.Raw_IsBuilt());
    // The style entries follow one another in the enumeration, so the loop covers the default,
    // light and dark ones. With -1 as the expected entry none of them equals it, and all three
    // must be unchecked.
    for (int eStyle = CMainWindow::MenuAction_WindowStyle; eStyle <= CMainWindow::MenuAction_DarkFusionStyle; ++eStyle)
      EXPECT_EQ(clWindow.Raw_MenuAction(eStyle)->isChecked(), eStyle == stCase.eChecked) << eStyle;
    OwnSettings()->sync();
    QSettings clCheck(QStringLiteral("Lorquist"), QGuiApplication::applicationDisplayName());
    EXPECT_EQ(clCheck.value(QStringLiteral("GuiStyle")).toInt(), stCase.iStoredAfter);
  }
}

// The style is applied at every start: the device rows take its colours at
// once (they were recoloured 100 ms later, in the middle of the window's first
// paint), and with the style already stored the operator's settings file is
// left as it is (it was written again at every start).
TEST_F(MainWindowTest, StartWithItsStoredStyleColoursTheRowsAndLeavesTheSettingsFileAlone)
{
  for (const int iStored : {1, 2})
  {
    SCOPED_TRACE(iStored);
    // Stored before the window is made, so that the window builds the location's row during
    // start-up. That row is index 0 of the model further down.
    DocTest::SaveDeviceList({DocTest::RecorderAddress(1)});
    OwnSettings()->setValue(QStringLiteral("GuiStyle"), iStored);
    OwnSettings()->sync();
    const std::filesystem::path clFile = DocTest::OwnSettingsFile().toStdString();
    // Taken after the sync and before the window exists, so a later write by the window changes
    // it.
    const auto tWritten = std::filesystem::last_write_time(clFile);
    CMainWindow clWindow;
    ASSERT_TRUE(clWindow.Raw_IsBuilt());
    EXPECT_TRUE(clWindow.Raw_MenuAction(CMainWindow::MenuAction_WindowStyle + iStored)->isChecked());
    // The location's row, built before the style was applied, wears its
    // colours before the window is first shown.
    const QModelIndex clName = clWindow.Document()->ModelDevices()->index(0, 0);
    ASSERT_TRUE(clName.isValid());
    const QPalette clPalette = QApplication::palette();
    // The expected colour is worked out from the palette in force after the style was applied, so
    // the same line holds for light and dark.
    EXPECT_EQ(clName.data(Qt::ForegroundRole).value<QBrush>().color(),
              CColorScheme::ReadableOn(clPalette.color(QPalette::Base), clPalette.color(QPalette::Text)));
    // ...and they are not gone over again once the window is up (a pass 100 ms
    // after the palette changed expanded and fitted every row again).
    // A marker timer started now, longer than that pass's delay, runs after
    // it would have, however slow the machine.
    QSignalSpy clExpanded(clWindow.Document()->ModelDevices(), &QModelDevices::expandAll);
    bool bMarker = false;
    QTimer::singleShot(400, &clWindow, [&bMarker] { bMarker = true; });
    ASSERT_TRUE(QTest::qWaitFor([&bMarker] { return bMarker; }, 60000));
    EXPECT_EQ(clExpanded.count(), 0);
    // Whatever the window's settings store holds back is written now.
    clWindow.Document()->SettingsStore()->sync();
    QCoreApplication::processEvents();
    EXPECT_TRUE(std::filesystem::last_write_time(clFile) == tWritten);
    // The spy sees the pass where one belongs: the operator's change of style.
    clWindow.Raw_MenuAction(CMainWindow::MenuAction_WindowStyle + (3 - iStored))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&clExpanded] { return clExpanded.count() > 0; }, 60000));
  }
}

TEST_F(MainWindowTest, FileKindByName)
{
  // The rows fix three details of the match. The ending need not be last, so "x.mfdb.bak" is a
  // database. Something must stand before the dot, so ".mfdb" is unknown. Case counts, so "A.MFDB"
  // is unknown. "/m/a.mfdb" also contains ".mf", so the database ending has to take precedence.
  const struct
  {
    const char *pszName;
    CMainWindow::EnumFileKind eKind;
  } astCase[] = {
      {"/m/a.mfdb", CMainWindow::FileKind_Database}, {"x.mfdb.bak", CMainWindow::FileKind_Database},
      {"x.mfz", CMainWindow::FileKind_Measurement},  {"/m/20240101_1200.mf", CMainWindow::FileKind_Measurement},
      {".mfdb", CMainWindow::FileKind_Unknown},      {".mf", CMainWindow::FileKind_Unknown},
      {"d.txt", CMainWindow::FileKind_Unknown},      {"A.MFDB", CMainWindow::FileKind_Unknown},
      {"", CMainWindow::FileKind_Unknown},
  };
  for (const auto &stCase : astCase)
    EXPECT_EQ(CMainWindow::Raw_FileKind(QString::fromUtf8(stCase.pszName)), stCase.eKind) << stCase.pszName;
}

TEST_F(MainWindowTest, StartupFilesOpenTheFirstDatabaseReportUnknownAndImport)
{
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  CRecordingSeam clSeam;
  CMainWindow clWindow;
  COndavisDoc *pclDoc = clWindow.Document();
  const QString clstrA = clDir.filePath(QStringLiteral("a.mfdb"));
  const QString clstrB = clDir.filePath(QStringLiteral("b.mfdb"));
  for (const QString &clstrDb : {clstrA, clstrB})
  {
    // Creating a database returns an error text, empty on success, and leaves it open. It is
    // closed at once, as only the files are wanted: the window has to open one of them by itself.
    ASSERT_EQ(pclDoc->Raw_Sql_Create(clstrDb), QString());
    pclDoc->Raw_Sql_Close();
  }
  const QString clstrC = clDir.filePath(QStringLiteral("c.mf"));
  const QString clstrD = clDir.filePath(QStringLiteral("d.txt"));
  for (const QString &clstrFile : {clstrC, clstrD})
  {
    QFile clFile(clstrFile);
    ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
    // The content is no valid measurement on purpose. The test only asks whether an import is
    // started, and the kind of a file is decided by its name.
    clFile.write("not a record");
  }

  // Setting the list only stores it; the files are handled when the window is shown. Until then
  // they count as pending and no load thread exists.
  clWindow.Raw_SetStartupFiles({clstrA, clstrB, clstrC, clstrD});
  EXPECT_TRUE(clWindow.StartupFilesPending());
  EXPECT_EQ(pclDoc->Raw_Find_LoadThread(1), nullptr);
  clWindow.show();
  EXPECT_FALSE(clWindow.StartupFilesPending());
  // The checks follow show() without the event loop running, so the files must have been handled
  // by the time it returns. Of the two databases the first in the list is opened.
  EXPECT_EQ(clWindow.CurrentDatabase(), clstrA);
  EXPECT_TRUE(pclDoc->Raw_Sql_IsOpen());
  EXPECT_EQ(clWindow.windowFilePath(), clstrA);
  // One box for four files: the unknown d.txt is reported, while the second database is passed
  // over without a message.
  ASSERT_EQ(clSeam.m_clMessages.size(), 1);
  EXPECT_EQ(clSeam.m_clMessages.at(0).eIcon, QMessageBox::Critical);
  EXPECT_EQ(clSeam.m_clMessages.at(0).clstrTitle, "Error");
  EXPECT_EQ(clSeam.m_clMessages.at(0).clstrText, QStringLiteral("Do not know how to load file:\n%1\n").arg(clstrD));
  EXPECT_NE(pclDoc->Raw_Find_LoadThread(1), nullptr);
  // The newest entry comes first. value() gives an empty string for an empty list, so a missing
  // entry fails the comparison instead of stopping the program.
  EXPECT_EQ(clWindow.RecentFiles()->Entries().value(0), clstrA);

  // Handled once only.
  clWindow.hide();
  clWindow.show();
  EXPECT_EQ(clSeam.m_clMessages.size(), 1);
}

TEST_F(MainWindowTest, DropWithAnUnknownFileImportsNothing)
{
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  CRecordingSeam clSeam;
  CMainWindow clWindow;
  clWindow.show();
  COndavisDoc *pclDoc = clWindow.Document();
  const QString clstrA = clDir.filePath(QStringLiteral("a.mfdb"));
  ASSERT_EQ(pclDoc->Raw_Sql_Create(clstrA), QString());
  pclDoc->Raw_Sql_Close();
  const QString clstrC = clDir.filePath(QStringLiteral("c.mf"));
  const QString clstrD = clDir.filePath(QStringLiteral("d.txt"));
  for (const QString &clstrFile : {clstrC, clstrD})
  {
    QFile clFile(clstrFile);
    ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
    clFile.write("not a record");
  }
  // A database is opened first, so that the missing import below is due to the unknown file and
  // not to a closed database.
  clWindow.Raw_Menu_File_Connect(clstrA);
  ASSERT_TRUE(pclDoc->Raw_Sql_IsOpen());

  // Plays a drag in the order Qt delivers it, enter and then drop, and returns whether the enter
  // was accepted. The mime data must outlive both events, since they hold only a pointer to it;
  // sendEvent() handles each one before it returns.
  const auto Drop = [&](const QStringList &clstrlFiles)
  {
    QMimeData clMime;
    QList<QUrl> clUrls;
    for (const QString &clstrFile : clstrlFiles)
      clUrls.append(QUrl::fromLocalFile(clstrFile));
    clMime.setUrls(clUrls);
    QDragEnterEvent clEnter(QPoint(5, 5), Qt::CopyAction, &clMime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&clWindow, &clEnter);
    const bool bAccepted = clEnter.isAccepted();
    // Only an accepted drag is dropped.
    if (!bAccepted)
      return false;
    QDropEvent clDrop(QPointF(5, 5), Qt::CopyAction, &clMime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&clWindow, &clDrop);
    return bAccepted;
  };
  // With no known file in it the drag is refused at the enter event and no box appears: the single
  // message counted below comes from the next drop.
  EXPECT_FALSE(Drop({clstrD}));
  // One known file is enough for the drag to be accepted, but the unknown one then stops the whole
  // drop: c.mf is not imported either, as the missing load thread shows.
  EXPECT_TRUE(Drop({clstrC, clstrD}));
  ASSERT_EQ(clSeam.m_clMessages.size(), 1);
  EXPECT_EQ(clSeam.m_clMessages.at(0).clstrText, QStringLiteral("Do not know how to load file:\n%1\n").arg(clstrD));
  EXPECT_EQ(pclDoc->Raw_Find_LoadThread(1), nullptr);

  // The same c.mf on its own is imported, so it was only the unknown file beside it that held it
  // back before.
  EXPECT_TRUE(Drop({clstrC}));
  EXPECT_EQ(clSeam.m_clMessages.size(), 1);
  EXPECT_NE(pclDoc->Raw_Find_LoadThread(1), nullptr);

  // A recent entry of no known kind is refused and closes the database.
  clWindow.Raw_Menu_File_RecentTriggered(clstrD);
  ASSERT_EQ(clSeam.m_clMessages.size(), 2);
  EXPECT_EQ(clSeam.m_clMessages.at(1).clstrText, QStringLiteral("The file (%1) cannot be loaded!").arg(clstrD));
  EXPECT_FALSE(pclDoc->Raw_Sql_IsOpen());
}

TEST_F(MainWindowTest, NoDocumentEndsTheEventLoopWithMinusThousand)
{
  // A factory that returns null is the case of a document that cannot be made. The fixture removes
  // the factory again afterwards.
  CMainWindow::SetDocumentFactory([]() -> COndavisDoc * { return nullptr; });
  CMainWindow clWindow;
  EXPECT_FALSE(clWindow.Raw_IsBuilt());
  EXPECT_EQ(clWindow.Dock(0), nullptr);
  EXPECT_TRUE(clWindow.menuBar()->actions().isEmpty());
  // The exit asked for before the loop runs reaches the loop's result.
  EXPECT_EQ(QApplication::exec(), CMainWindow::EXIT_NO_DOCUMENT);
  // Menu updates and rebuild steps do nothing without a document.
  clWindow.Raw_Slot_Update_Menu();
  clWindow.Slot_ReInitMain_Step_3();
  EXPECT_EQ(clWindow.Dock(0), nullptr);
}

TEST_F(MainWindowTest, Screenshot)
{
  const QByteArray clShot = qgetenv("ONDAVIS_MAINWINDOW_SHOT");
  if (clShot.isEmpty())
    GTEST_SKIP() << "set ONDAVIS_MAINWINDOW_SHOT to a PNG path";
  CMainWindow clWindow;
  clWindow.resize(1200, 800);
  clWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&clWindow));
  EXPECT_EQ(clWindow.Document()->Raw_Add_Device(0, QStringLiteral("TCP:127.0.0.1:1")), QString());
  // The location's first attempt told: nobody answers there.
  ASSERT_EQ(clWindow.Document()->DeviceList().size(), 1);
  // The list holds a base type, and the error text is asked of the derived one. The check below
  // stops the test if the instance is of another kind.
  auto *pclInstance = dynamic_cast<QDeviceInstance *>(clWindow.Document()->DeviceList().first());
  ASSERT_NE(pclInstance, nullptr);
  // Waits for the failed attempt so that the picture shows a settled state that does not depend on
  // timing. If the time runs out, the status text tells how far the attempt got.
  EXPECT_TRUE(QTest::qWaitFor([&]() { return !pclInstance->Get_ErrorText().isEmpty(); }, 60000))
      << qPrintable(pclInstance->Get_StatusText());
  EXPECT_TRUE(WidgetPaintWait::Settle(&clWindow));
  // The path comes from the environment in the system's local encoding, hence the conversion. The
  // image format follows from the ending of the file name.
  EXPECT_TRUE(clWindow.grab().save(QString::fromLocal8Bit(clShot)));
}
} // namespace main_window_cpp
