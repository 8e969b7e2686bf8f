// The control program's window over the recorder stand-in: the report,
// status messages, restarts, quitting, hiding without a tray, the folder
// entries, the alignment entry and the styles.
#include "AlignmentTestSupport.h"
#include "CMainWindow.h"
#include "CNamedSemaphore.h"
#include "ControlEntry.h"
#include "ControlTestSupport.h"
#include "OndavisPlatform.h"
#include "QAsyncWatchExec.h"
#include "QDlgAlignmentCfg.h"
#include "QOndavisBasic.h"
#include "ScriptedSeam.h"
#include "WidgetPaintWait.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <csignal>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace test_main_window_cpp
{

using ControlTest::WaitMs;

namespace
{
// Rewrites the status file the way the recorder does: a new file renamed over
// the old one.
void WriteStatus(quint32 ulSequence, const QString &clstrMessage)
{
  // The path comes from the same call the program offers for its status file, so the test writes
  // where the window is expected to look.
  const QString clstrPath = QCardevoRecordStatus::GetStatusFilePath();
  // The scratch file lies beside the status file, so the renames stay in one folder and replace
  // the file in one step instead of copying it.
  const QString clstrScratch = clstrPath + QStringLiteral(".new");
  {
    // QSettings writes its values out when it is destroyed. The inner block ends its life before
    // the renames, so the file that gets moved is already complete.
    QSettings clSettings(clstrScratch, QSettings::IniFormat);
    clSettings.setValue(QStringLiteral("SequenceNr"), ulSequence);
    clSettings.setValue(QStringLiteral("LastAction"), 2);
    clSettings.setValue(QStringLiteral("LastActionResult"), 0);
    clSettings.setValue(QStringLiteral("Message"), clstrMessage);
  }
  // QFile::rename refuses to overwrite an existing target, so a leftover of that name has to go
  // first.
  QFile::remove(clstrPath + QStringLiteral(".old"));
  ASSERT_TRUE(QFile::rename(clstrScratch, clstrPath + QStringLiteral(".old")) || true);
  // The C function is used here because it replaces an existing target, which QFile::rename does
  // not. A reader finds either the old status file or the new one, not a half-written one.
  ASSERT_EQ(::rename(qPrintable(clstrPath + QStringLiteral(".old")), qPrintable(clstrPath)), 0);
}

class MainWindow : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_clstrLog = m_clDir.filePath(QStringLiteral("standin.log"));
    ControlTest::PrepareWindowTest(m_clstrLog, "3");
  }
  // The window goes here, while the seam, the log and the temporary folder still exist; the
  // members themselves are destroyed only after this.
  void TearDown() override { m_pclWindow.reset(); }

  void Open(bool bToken = false)
  {
    // The new window is built before the assignment destroys the one held so far. A test that
    // opens a second window therefore resets the pointer first, so that two never run side by
    // side.
    m_pclWindow = std::make_unique<CMainWindow>(nullptr, bToken, nullptr, ControlTest::StandInPath());
    m_pclWindow->Raw_ShowAtStart();
  }
  // Plain text carries no markup, so the tests compare what a user reads and not how it is
  // formatted.
  QString Report() const { return m_pclWindow->StatusView()->toPlainText(); }
  // Runs the event loop while it waits. It returns at once if the text is already there, so a test
  // that expects a change must first wait for another sign of it, as the kill test does with the
  // second launch.
  bool WaitForReport(const QString &clstrPart) const
  {
    return QTest::qWaitFor([&] { return Report().contains(clstrPart); }, WaitMs);
  }
  // Leaves the application's event loop the way the program does.
  void RunUntilQuit(const std::function<void()> &fnAction)
  {
    // The action is queued and runs once exec() has started. Called directly, its quit would come
    // before there is a loop to leave, and exec() would then run on.
    QTimer::singleShot(0, qApp, fnAction);
    QTimer clGuard;
    clGuard.setSingleShot(true);
    // If the action does not end the loop, this does after WaitMs. The code 99 differs from the
    // expected 0, so a missing quit fails the test instead of hanging it.
    QObject::connect(&clGuard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    clGuard.start(WaitMs);
    EXPECT_EQ(QApplication::exec(), 0);
  }

  // Declared before the window, so it is destroyed after it. Its lists grow over the whole test,
  // which is why the tests compare running totals.
  ControlTest::CScriptedSeam m_clSeam;
  QTemporaryDir m_clDir;
  QString m_clstrLog;
  std::unique_ptr<CMainWindow> m_pclWindow;
};

TEST_F(MainWindow, StartsTheRecorderAndReportsItRunning)
{
  Open();
  ASSERT_TRUE(WaitForReport(QStringLiteral("Program status      : Running"))) << qPrintable(Report());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ControlTest::Launches(m_clstrLog).size() == 1; }, WaitMs));
  const QStringList clstrlLines = Report().split(QLatin1Char('\n'));
  // value() gives an empty string past the end, so a report that is too short fails the comparison
  // instead of reading outside the list.
  EXPECT_EQ(clstrlLines.value(0), QStringLiteral("Program information"));
  EXPECT_EQ(clstrlLines.value(2), QStringLiteral("Start               : With open GUI"));
  EXPECT_EQ(clstrlLines.value(4), QStringLiteral("OndavisRecord"));
  EXPECT_FALSE(Report().contains(QStringLiteral("Last message"))) << "the emptied status file has none";
  EXPECT_EQ(ControlTest::Launches(m_clstrLog).size(), 1);
}

TEST_F(MainWindow, EveryStatusRewriteUpdatesTheLastMessage)
{
  Open();
  ASSERT_TRUE(WaitForReport(QStringLiteral("Running")));
  WriteStatus(1, QStringLiteral("<ERROR>Receiver lost\nsecond line"));
  ASSERT_TRUE(WaitForReport(QStringLiteral("Last message        : Receiver lost\n"))) << qPrintable(Report());
  // Further lines of a message are indented to the column where its first line starts: the label
  // padded to 20 characters, then the colon and a space, makes 22.
  EXPECT_TRUE(Report().contains(QStringLiteral("Receiver lost\n") + QString(22, QLatin1Char(' ')) +
                                QStringLiteral("second line")))
      << qPrintable(Report());
  EXPECT_FALSE(Report().contains(QStringLiteral("<ERROR>")));

  // The first rewrite has already replaced the file by another one, so this second one shows that
  // the window still follows the path afterwards. The tags vanish from the text, while the
  // question mark and the ampersand stay.
  WriteStatus(2, QStringLiteral("<b>bold?</b> & <i>no</i>"));
  ASSERT_TRUE(WaitForReport(QStringLiteral("Last message        : bold? & no"))) << qPrintable(Report());
}

TEST_F(MainWindow, AKilledRecorderShowsStoppedThenRunningAgain)
{
  Open();
  // The first launch has to be in the log before the kill; only then does a count of two further
  // down mean a restart.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ControlTest::Launches(m_clstrLog).size() == 1; }, WaitMs));
  ASSERT_TRUE(WaitForReport(QStringLiteral("Running")));
  // The stopped state may last only a moment, too short for polling to catch, so each text the
  // view takes on is kept and searched afterwards.
  QStringList clstrlReports;
  QObject clContext; // goes before the list
  // The window outlives this test body and is destroyed in TearDown, where its view could still
  // change. Tying the connection to the local context object ends it before the captured list is
  // gone.
  QObject::connect(m_pclWindow->StatusView(), &QTextEdit::textChanged, &clContext,
                   [&] { clstrlReports.append(m_pclWindow->StatusView()->toPlainText()); });
  const qint64 llPid = m_pclWindow->Watcher()->Process()->processId();
  ASSERT_EQ(::kill(pid_t(llPid), SIGKILL), 0);
  // Waits for the second launch before looking for "Running", because the report may still show
  // that word from before the kill.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ControlTest::Launches(m_clstrLog).size() >= 2; }, WaitMs));
  ASSERT_TRUE(WaitForReport(QStringLiteral("Program status      : Running")));
  const auto itStopped = std::find_if(
      clstrlReports.cbegin(), clstrlReports.cend(),
      [](const QString &clstrReport) { return clstrReport.contains(QStringLiteral("Program status      : Stopped")); });
  EXPECT_NE(itStopped, clstrlReports.cend());
}

TEST_F(MainWindow, QuitYesStopsTheRecorderThroughItsSemaphoreAndDumpsTheRing)
{
  Open(true);
  ASSERT_TRUE(WaitForReport(QStringLiteral("Running")));
  EXPECT_TRUE(Report().contains(QStringLiteral("Start               : With open GUI, Token buffer enabled.")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ControlTest::Launches(m_clstrLog).size() == 1; }, WaitMs));
  // The ring is dumped only when it holds tokens: wait for the stand-in's.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return ControlTest::LogLines(m_clstrLog).contains(QStringLiteral("tokens 3")); }, WaitMs))
      << qPrintable(ControlTest::LogLines(m_clstrLog).join('\n'));
  // The answer must be set before the action runs, since the question is answered within the
  // trigger.
  m_clSeam.m_eDefaultAnswer = QMessageBox::Yes;
  RunUntilQuit([this] { m_pclWindow->Raw_FindAction(QStringLiteral("Quit"))->trigger(); });
  ASSERT_EQ(m_clSeam.m_clAsked.size(), 1);
  EXPECT_EQ(m_clSeam.m_clAsked[0].clstrTitle, QStringLiteral("Close indication"));
  EXPECT_EQ(m_clSeam.m_clAsked[0].clstrText, QStringLiteral("Do you want also to stop the running record?"));
  const QStringList clstrlLines = ControlTest::LogLines(m_clstrLog);
  // The quit semaphore and SIGTERM go out one after the other; the first wins.
  EXPECT_TRUE(clstrlLines.contains(QStringLiteral("quit via semaphore")) ||
              clstrlLines.contains(QStringLiteral("terminate")))
      << qPrintable(clstrlLines.join('\n'));
  EXPECT_EQ(clstrlLines.last(), QStringLiteral("exit 0"));
  // The window's token flag is handed on to the recorder as the last argument of its command line.
  EXPECT_TRUE(ControlTest::Launches(m_clstrLog).value(0).endsWith(QStringLiteral("--TOKEN")));

  // The window is destroyed before the folder is searched, so whatever it writes on its way out is
  // counted too.
  m_pclWindow.reset();
  const QString clstrDesktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  const QStringList clstrlDumps = QDir(clstrDesktop).entryList({QStringLiteral("OndavisRecord_*.mtoken")}, QDir::Files);
  ASSERT_EQ(clstrlDumps.size(), 1);
  // A dump made on quitting must not carry the word "Restart" in its name.
  EXPECT_FALSE(clstrlDumps[0].contains(QStringLiteral("Restart")));
  // A dump left on the desktop would be counted by a later search for the same name pattern.
  for (const QString &clstrName : clstrlDumps)
    QFile::remove(QDir(clstrDesktop).filePath(clstrName));
}

TEST_F(MainWindow, QuitAbortLeavesEverythingRunning)
{
  Open();
  ASSERT_TRUE(WaitForReport(QStringLiteral("Running")));
  m_clSeam.m_eDefaultAnswer = QMessageBox::Abort;
  // Triggered directly and not through RunUntilQuit: with Abort no quit follows, so there is no
  // event loop to leave.
  m_pclWindow->Raw_FindAction(QStringLiteral("Quit"))->trigger();
  EXPECT_EQ(m_clSeam.m_clAsked.size(), 1);
  EXPECT_TRUE(m_pclWindow->Watcher()->IsChildRunning());
  // The window's close button asks the same and stays on Abort.
  EXPECT_FALSE(m_pclWindow->close());
  EXPECT_EQ(m_clSeam.m_clAsked.size(), 2);
  EXPECT_TRUE(m_pclWindow->isVisible());
  EXPECT_TRUE(m_pclWindow->Watcher()->IsChildRunning());
}

TEST_F(MainWindow, WithoutATrayHidingMinimisesAndTheWindowStaysReachable)
{
  // A precondition, not a result: the checks below hold only on a platform without a tray, so the
  // test stops here if there is one.
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  Open();
  m_pclWindow->Raw_FindAction(QStringLiteral("Hide"))->trigger();
  // Qt counts a minimised window as visible, so it takes both checks to tell it from a hidden one,
  // which could not be brought back without a tray icon.
  EXPECT_TRUE(m_pclWindow->isVisible());
  EXPECT_TRUE(m_pclWindow->isMinimized());
  // Restored so that the minimised state checked after close() can only come from that close().
  m_pclWindow->showNormal();

  // "Hide when close": stored as CloseIsMinimize false; close only minimises.
  QAction *pclCloseToHide = m_pclWindow->Raw_FindAction(QStringLiteral("Hide when close"));
  ASSERT_NE(pclCloseToHide, nullptr);
  EXPECT_FALSE(pclCloseToHide->isChecked());
  pclCloseToHide->trigger();
  // The entry is looked up again, so the check does not depend on the earlier action object having
  // survived its own trigger.
  EXPECT_TRUE(m_pclWindow->Raw_FindAction(QStringLiteral("Hide when close"))->isChecked());
  EXPECT_EQ(m_pclWindow->Settings()->value(QStringLiteral("CloseIsMinimize")), QVariant(false));
  EXPECT_FALSE(m_pclWindow->close());
  // In this mode closing asks nothing, unlike the close button in the abort test, which brings up
  // the question.
  EXPECT_TRUE(m_clSeam.m_clAsked.isEmpty());
  EXPECT_TRUE(m_pclWindow->isVisible());
  EXPECT_TRUE(m_pclWindow->isMinimized());

  // Start hidden: the next window starts minimised, and says so.
  m_pclWindow->Raw_FindAction(QStringLiteral("Start with hidden GUI"))->trigger();
  // The first window has to be gone before the stored value is read through a separate QSettings
  // object and a second window starts from it.
  m_pclWindow.reset();
  EXPECT_EQ(
      QSettings(QStringLiteral("Lorquist"), QStringLiteral("OndavisControl")).value(QStringLiteral("StartHidden")),
      QVariant(true));
  Open();
  EXPECT_TRUE(m_pclWindow->StartHidden());
  EXPECT_TRUE(m_pclWindow->isVisible());
  EXPECT_TRUE(m_pclWindow->isMinimized());
  EXPECT_TRUE(Report().contains(QStringLiteral("Start               : Hide GUI into tray")));
}

TEST_F(MainWindow, RecordFolderEntriesCheckThePathFirst)
{
  const QString clstrLocation = QOndavisBasic::GetSettingsFile(QStringLiteral("ondavislocation.ini"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(clstrLocation).absolutePath()));
  // Each call opens and destroys its own QSettings, so the path is written out before the next
  // menu entry is triggered.
  const auto fnRecordPath = [&](const QString &clstrPath)
  {
    QSettings clSettings(clstrLocation, QSettings::IniFormat);
    clSettings.setValue(QStringLiteral("Record/RecordPath"), clstrPath);
  };
  Open();

  // An empty path counts as none at all and gets the same message as a missing entry.
  fnRecordPath(QString());
  m_pclWindow->Raw_FindAction(QStringLiteral("Open record file folder"))->trigger();
  ASSERT_EQ(m_clSeam.m_clAsked.size(), 1);
  EXPECT_EQ(m_clSeam.m_clAsked[0].clstrTitle, QStringLiteral("Error"));
  EXPECT_EQ(m_clSeam.m_clAsked[0].clstrText, QStringLiteral("No 'record path' in configuration file found!"));

  // A file is not a record folder and is never opened.
  const QString clstrFile = m_clDir.filePath(QStringLiteral("script.sh"));
  // Creates an empty file, so the path does exist; what makes the entry refuse it is that it is no
  // folder.
  QFile(clstrFile).open(QIODevice::WriteOnly);
  fnRecordPath(clstrFile);
  m_pclWindow->Raw_FindAction(QStringLiteral("Create record file folder link on Desktop"))->trigger();
  ASSERT_EQ(m_clSeam.m_clAsked.size(), 2);
  EXPECT_EQ(m_clSeam.m_clAsked[1].clstrText, QStringLiteral("'record path' does not exists\n<%1>").arg(clstrFile));
  EXPECT_TRUE(m_clSeam.m_clOpened.isEmpty());

  const QString clstrRecords = m_clDir.filePath(QStringLiteral("records"));
  ASSERT_TRUE(QDir().mkpath(clstrRecords));
  fnRecordPath(clstrRecords);
  m_pclWindow->Raw_FindAction(QStringLiteral("Open record file folder"))->trigger();
  ASSERT_EQ(m_clSeam.m_clOpened.size(), 1);
  // The folder is opened with a slash at its end, so the expected address needs one too.
  EXPECT_EQ(m_clSeam.m_clOpened[0], QUrl::fromLocalFile(clstrRecords + QLatin1Char('/')));

  // The desktop link is a symbolic link to the folder.
  m_pclWindow->Raw_FindAction(QStringLiteral("Create record file folder link on Desktop"))->trigger();
  const QString clstrLink =
      QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QStringLiteral("/records");
  EXPECT_EQ(QFileInfo(clstrLink).symLinkTarget(), clstrRecords);
  // Creating the link also opens a location, which raises the total from one to two.
  EXPECT_EQ(m_clSeam.m_clOpened.size(), 2);
  // A second link of that name fails and says where.
  m_pclWindow->Raw_FindAction(QStringLiteral("Create record file folder link on Desktop"))->trigger();
  EXPECT_EQ(m_clSeam.m_clAsked.last().clstrText,
            QStringLiteral("Failed to create link on desktop!\n%1").arg(clstrLink));
  // Removing a symbolic link deletes only the link; the records folder behind it stays.
  QFile::remove(clstrLink);

  m_pclWindow->Raw_FindAction(QStringLiteral("Open settings folder..."))->trigger();
  EXPECT_EQ(m_clSeam.m_clOpened.last(),
            QUrl::fromLocalFile(QFileInfo(clstrLocation).absolutePath() + QLatin1Char('/')));
  // Removed so that a later test does not find this record path in the settings.
  QFile::remove(clstrLocation);
}

TEST_F(MainWindow, AlignmentShowOpensTheDialogOnTheRecordersTables)
{
  const QString clstrRtl = QOndavisBasic::GetSettingsFile(QStringLiteral("OndavisDriver_RtlSdr.ad"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(clstrRtl).absolutePath()));
  // The table is written before the window opens and the entry is triggered, so the dialog finds
  // one receiver.
  ASSERT_TRUE(AlignTest::WriteTable(clstrRtl, SdrType_RtlSdr, {{"RTL-1", 1700000000}}));
  Open();
  QAction *pclShow = m_pclWindow->Raw_FindAction(QStringLiteral("Show..."));
  ASSERT_NE(pclShow, nullptr);
  EXPECT_EQ(pclShow->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  QStringList clstrlReceivers;
  QString clstrTitle;
  // Queued before the trigger, because the trigger returns only after the modal dialog has closed.
  // The timer fires in the dialog's own event loop, and the captured locals are still alive then.
  QTimer::singleShot(0, qApp,
                     [&]
                     {
                       auto *pclDialog = qobject_cast<QDlgAlignmentCfg *>(QApplication::activeModalWidget());
                       // Without the expected dialog nothing is collected, and the comparisons
                       // after the trigger fail on the empty values.
                       if (!pclDialog)
                         return;
                       clstrTitle = pclDialog->windowTitle();
                       for (const StructAlignEntry &stEntry : pclDialog->Entries())
                         clstrlReceivers.append(stEntry.clstrDriver + QLatin1Char('/') + stEntry.clstrReceiver);
                       // Ends the dialog's loop; without it the trigger below would not return.
                       pclDialog->reject();
                     });
  pclShow->trigger();
  // The driver name, a slash and the receiver name of the single table entry: "RTL-SDR" and
  // "RTL-1".
  EXPECT_EQ(clstrlReceivers, QStringList{QStringLiteral("RTL-SDR/RTL-1")});
  // Its own title, not only the program's name.
  EXPECT_EQ(clstrTitle, QStringLiteral("Alignment tables"));
  QFile::remove(clstrRtl);
}

TEST_F(MainWindow, MenusCarryTheirShortcutsAndStylesFollowTheStoredChoice)
{
  Open();
  const struct
  {
    const char *pszText;
    // An empty key sequence means that the entry must have no shortcut.
    QKeySequence clShortcut;
  } astCases[] = {
      {"Open record file folder", QKeySequence(Qt::CTRL | Qt::Key_R)},
      {"Open settings folder...", QKeySequence(Qt::CTRL | Qt::Key_D)},
      {"Hide", QKeySequence(Qt::CTRL | Qt::Key_H)},
      {"Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {"Open User Guide", QKeySequence(Qt::Key_F1)},
      {"Save Windows", QKeySequence()},
  };
  for (const auto &stCase : astCases)
  {
    QAction *pclAction = m_pclWindow->Raw_FindAction(QString::fromLatin1(stCase.pszText));
    ASSERT_NE(pclAction, nullptr) << stCase.pszText;
    EXPECT_EQ(pclAction->shortcut(), stCase.clShortcut) << stCase.pszText;
  }
  ASSERT_EQ(m_pclWindow->Menus().size(), 3);
  EXPECT_EQ(m_pclWindow->Menus()[0]->title(), QStringLiteral("File"));

  // A new language rebuilds menus and report in place.
  const auto fnMenus = [this]
  { return m_pclWindow->menuBar()->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly).size(); };
  // Counts the menu objects that are direct children of the bar, not its visible titles. Old menus
  // taken off the bar but not deleted would still show up in this number.
  const qsizetype iMenus = fnMenus();
  m_pclWindow->Raw_SlotNewTranslation();
  // No event loop runs between the call and these checks, so the old menus must already be deleted
  // when it returns, not merely marked for later deletion.
  EXPECT_EQ(m_pclWindow->menuBar()->actions().size(), 3);
  EXPECT_EQ(fnMenus(), iMenus) << "the old menus are gone";
  EXPECT_TRUE(Report().contains(QStringLiteral("Program status")));
  ASSERT_NE(m_pclWindow->Raw_FindAction(QStringLiteral("Quit")), nullptr);

  // Dark Fusion: stored, checked alone, the report's text follows the palette.
  QAction *pclDark = m_pclWindow->Raw_FindAction(QStringLiteral("View in dark Fusion style"));
  ASSERT_NE(pclDark, nullptr);
  // This action was looked up after the language change, since the rebuild replaced the menus and
  // pointers taken earlier may be dead.
  pclDark->trigger();
  EXPECT_EQ(m_pclWindow->Settings()->value(QStringLiteral("GuiStyle")).toInt(), 2);
  EXPECT_TRUE(pclDark->isChecked());
  EXPECT_FALSE(m_pclWindow->Raw_FindAction(QStringLiteral("View in default style"))->isChecked());
  EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
  // Lightness runs from 0 to 255, so a value below 100 means a dark window background.
  EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
  // Pictures are taken only on request, but the waits and their checks then count as part of the
  // test.
  if (qEnvironmentVariableIsSet("ONDAVIS_SCREENSHOT_DIR"))
  {
    const QString clstrFolder = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
    // The window wears the application's style and palette, laid out at
    // its size; the grab paints it.
    const auto fnWorn = [&]()
    {
      return QTest::qWaitFor(
          [&]() {
            return m_pclWindow->palette() == QApplication::palette() && m_pclWindow->style() == QApplication::style();
          },
          WaitMs);
    };
    // A fixed size gives both pictures the same measures, whatever size the window had before.
    m_pclWindow->resize(640, 360);
    EXPECT_TRUE(fnWorn());
    m_pclWindow->grab().save(clstrFolder + QStringLiteral("/control_dark.png"));
    m_pclWindow->Raw_FindAction(QStringLiteral("View in default style"))->trigger();
    EXPECT_TRUE(fnWorn());
    m_pclWindow->grab().save(clstrFolder + QStringLiteral("/control_default.png"));
    // The first and the last of the three menus.
    for (int i : {0, 2})
    {
      QMenu *pclMenu = m_pclWindow->Menus()[i];
      // popup() returns at once, unlike exec(), so the picture has to wait until the menu is
      // visible.
      pclMenu->popup(m_pclWindow->mapToGlobal(QPoint(10, 30)));
      EXPECT_TRUE(QTest::qWaitFor([&]() { return pclMenu->isVisible(); }, WaitMs));
      pclMenu->grab().save(clstrFolder + QStringLiteral("/control_menu_%1.png").arg(i));
      pclMenu->hide();
    }
  }

  // A stored number above 4 counts as 4; that style is not offered here, so
  // nothing changes. Not a number counts as the default.
  m_pclWindow.reset();
  QSettings(QStringLiteral("Lorquist"), QStringLiteral("OndavisControl")).setValue(QStringLiteral("GuiStyle"), 7);
  Open();
  EXPECT_EQ(m_pclWindow->Raw_FindAction(QStringLiteral("View in dark Windows 11 style")), nullptr);
  // 7 is treated as 4, but as no entry for that style exists, no style is applied and the stored
  // number stays 7 instead of being rewritten.
  EXPECT_EQ(m_pclWindow->Settings()->value(QStringLiteral("GuiStyle")).toInt(), 7);
  m_pclWindow.reset();
  QSettings(QStringLiteral("Lorquist"), QStringLiteral("OndavisControl"))
      .setValue(QStringLiteral("GuiStyle"), QStringLiteral("dark"));
  Open();
  EXPECT_TRUE(m_pclWindow->Raw_FindAction(QStringLiteral("View in default style"))->isChecked());
}

TEST(ControlEntry, OnlyTheFirstFourArgumentsCountAndLongOnesAreCut)
{
  // The first element is the program's own name and does not count as an option, so "--TOKEN"
  // there has no effect. In the third case it is the fourth argument and still counts; in the
  // fourth it is the fifth and is dropped. Lower case is not accepted.
  const struct
  {
    std::vector<const char *> apszArguments;
    bool bToken;
  } astCases[] = {
      {{"OndavisControl"}, false},
      {{"OndavisControl", "--TOKEN"}, true},
      {{"OndavisControl", "--DEBUG", "a", "b", "--TOKEN"}, true},
      {{"OndavisControl", "a", "b", "c", "d", "--TOKEN"}, false},
      {{"OndavisControl", "--token"}, false},
      {{"--TOKEN"}, false},
  };
  for (const auto &stCase : astCases)
  {
    const QStringList clstrlKept =
        ControlEntry::Raw_KeptArguments(int(stCase.apszArguments.size()), stCase.apszArguments.data());
    // At most five entries: the program's name and four arguments.
    EXPECT_LE(clstrlKept.size(), 5);
    EXPECT_EQ(ControlEntry::Raw_HasTokenOption(clstrlKept), stCase.bToken) << clstrlKept.join(' ').toStdString();
  }
  // 258 ASCII bytes and a two-byte character: the character does not fit.
  const QByteArray clLong = QByteArray(258, 'x') + "\xC3\xA4" + QByteArray(100, 'y');
  const char *apszLong[] = {"OndavisControl", clLong.constData()};
  // The array has no null pointer at its end, so the count of 2 is what bounds the reading.
  const QStringList clstrlKept = ControlEntry::Raw_KeptArguments(2, apszLong);
  // The two-byte character would need bytes 259 and 260. It is dropped whole, along with the 100
  // characters after it; half of it would decode to a replacement character and break this
  // comparison.
  EXPECT_EQ(clstrlKept[1], QString(258, QLatin1Char('x')));
}

TEST(ControlEntry, ASecondInstanceSaysSoAndEndsWithMinusOne)
{
  // The seam has to exist before the call, because it takes the message box and answers it; this
  // test has no fixture to provide one.
  ControlTest::CScriptedSeam clSeam;
  EXPECT_EQ(ControlEntry::Raw_ReportSecondInstance(), -1);
  ASSERT_EQ(clSeam.m_clAsked.size(), 1);
  EXPECT_EQ(clSeam.m_clAsked[0].eIcon, QMessageBox::Critical);
  EXPECT_EQ(clSeam.m_clAsked[0].clstrTitle, QStringLiteral("Error..."));
  EXPECT_EQ(clSeam.m_clAsked[0].clstrText, QStringLiteral("Error an instance is already running..."));
}
} // namespace
} // namespace test_main_window_cpp
