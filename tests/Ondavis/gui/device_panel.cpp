// The device panel offscreen over scripted locations: which toolbars and
// actions each row shows, the location action codes, the delete questions,
// the job-edit lock, the guided help and the help button's colour.
#include "../DevicePanelSupport.h"
#include "../DocTestSupport.h"
#include "CColorScheme.h"
#include "QtAbstractModel/QModelDevices.h"
#include "WidgetPaintWait.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// This file's own names: test programs compile several test files as one unit.
namespace device_panel_cpp
{

namespace
{
using namespace PanelTest;
// QTest::qWaitFor returns as soon as its condition holds, so a limit this long costs time there
// only when a test is about to fail.
constexpr int WaitMs = 30000;

// Fixture with a new document per test. Tests add their locations with Add, open the window with
// Show and move between rows with Select. m_pHost stays null until Show has run, so Select and
// anything that goes through m_pHost must come after it.
class DevicePanel : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The palette belongs to the whole application. HelpButtonColourFollowsTheScheme ends with the
    // dark one set, so each test sets the light one itself instead of relying on its predecessor.
    QApplication::setPalette(CColorScheme::LightPalette());
    m_pDoc = DocTest::NewDoc();
  }
  void TearDown() override
  {
    // The host is built on the document's raw pointer, so it has to go before the document does.
    m_pHost.reset();
    m_pDoc.reset();
  }

  // Puts a scripted location into the document's list and returns it, so that a test can change
  // its name, configuration or connection state later. The pointer is for access only: the list
  // holds the object and no test deletes it.
  CPanelFake *Add(uint ulDeviceNr, const QString &clstrName, const QList<StructMonitorFileFormat> &clItems,
                  int iType = QVirtualDeviceInstance::InstanceType_Live)
  {
    auto *pclFake = new CPanelFake(m_pDoc.get(), ulDeviceNr, iType);
    pclFake->m_clstrName = clstrName;
    pclFake->m_clCfgItems = clItems;
    // Test data may leave out the header: {Sdr(3)} becomes {Header, Sdr(3)}. An empty list stays
    // empty on purpose. That is the location the guided help calls not configured yet, whereas a
    // list with just a header counts as configured but without receivers.
    if (!clItems.isEmpty() && clItems.first().eKind != MonitorFileFormat_Header)
      pclFake->m_clCfgItems.prepend(DeviceTest::Header());
    pclFake->m_clstrAddress = QStringLiteral("TCP:127.0.0.1:%1").arg(4000 + ulDeviceNr);
    {
      // The inner block holds the mutex for the append alone and frees it before UpdateFullList
      // runs.
      QMutexLocker clLock(&m_pDoc->m_clMutex);
      m_pDoc->Data()->clDeviceList.append(pclFake);
    }
    // Rows come from the model, so a location added after Show also needs this update before
    // Select can find its row.
    m_pDoc->ModelDevices()->UpdateFullList();
    return pclFake;
  }

  // Returns void because the ASSERT macros need that. Later steps rely on an exposed and settled
  // window, since they read visibility and click at positions.
  void Show()
  {
    m_pHost = std::make_unique<StructHost>(m_pDoc.get());
    m_pHost->clWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_pHost->clWindow));
    // The rows and toolbars as the list's queued signals and the layout leave them.
    ASSERT_TRUE(WidgetPaintWait::Settle(&m_pHost->clWindow, WaitMs));
  }

  // Makes the row of these numbers current, as a click does.
  void Select(uint ulDeviceNr, uint ulSdrNr, uint ulJobNr)
  {
    // The numbers choose the kind of row, with 0 for a level that is not used: (1, 0, 0) is
    // location 1, (1, 1, 0) its receiver 1 and (1, 1, 11) job 11 under that receiver.
    m_pHost->Tree()->Slot_SetSelection(ulDeviceNr, ulSdrNr, ulJobNr);
    m_pDoc->Data()->clTimerDeviceSelected.stop(); // no connection of its own
    // Delivers what the selection change has queued, so the caller sees the panel after its
    // reaction.
    QCoreApplication::processEvents();
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
  // Declared after the document, so that it is also destroyed first if the members go without
  // TearDown.
  std::unique_ptr<StructHost> m_pHost;
};

TEST_F(DevicePanel, ActionsAreNamedAndFoundByName)
{
  Show();
  // The search wants the full object name. A null toolbar and a name without its "Action_" prefix
  // both give null.
  EXPECT_EQ(QWidgetDevice::Raw_FindAction(nullptr, QStringLiteral("Action_GuiToolBarDevice_Dev_New")), nullptr);
  EXPECT_EQ(QWidgetDevice::Raw_FindAction(m_pHost->apclBar[0], QStringLiteral("GuiToolBarDevice_Dev_New")), nullptr);
  // One list per toolbar, in toolbar order. The loop below compares by position, so a new or moved
  // action has to be entered here at the same place.
  const QStringList aclstrlNames[4] = {
      {"GuiToolBarDevice_Dev_New", "GuiToolBarDevice_Dev_Update_All", "GuiToolBarDevice_Dev_Clear_All"},
      {"GuiToolBarConnect_Dev_Dis_Connect", "GuiToolBarConnect_Dev_Clear"},
      {"GuiToolBarCmd_Dev_Edit", "GuiToolBarCmd_Dev_Delete", "GuiToolBarCmd_Dev_Edit_Location",
       "GuiToolBarCmd_Sdr_Delete", "GuiToolBarCmd_Sdr_and_Job_New", "GuiToolBarCmd_Job_Edit",
       "GuiToolBarCmd_Job_FreezeResume", "GuiToolBarCmd_Job_Delete", "GuiToolBarCmd_Play_StartStop",
       "GuiToolBarCmd_Play_StepBack", "GuiToolBarCmd_Play_StepForward", "GuiToolBarCmd_Play_Jump2Sql"},
      {"GuiToolBar_Search_Search", "GuiToolBar_Search_Help"}};
  for (int iBar = 0; iBar < 4; ++iBar)
  {
    const QList<QAction *> clActions = m_pHost->apclBar[iBar]->actions();
    // Must be an ASSERT: the inner loop uses the same index for both lists and would run past the
    // end of a shorter one.
    ASSERT_EQ(clActions.size(), aclstrlNames[iBar].size()) << iBar;
    for (int i = 0; i < clActions.size(); ++i)
    {
      const QString clstrName = aclstrlNames[iBar].at(i);
      EXPECT_EQ(clActions.at(i)->objectName(), QStringLiteral("Action_") + clstrName);
      // The host's lookup takes the short name without the prefix, as the other tests use it.
      EXPECT_EQ(m_pHost->Action(iBar, clstrName.toLatin1().constData()), clActions.at(i));
      const QWidget *pclWidget = m_pHost->apclBar[iBar]->widgetForAction(clActions.at(i));
      ASSERT_NE(pclWidget, nullptr) << qPrintable(clstrName);
      EXPECT_EQ(pclWidget->objectName(), QStringLiteral("Widget_") + clstrName);
    }
  }
  // A rebuilt toolbar holds its actions once.
  m_pHost->pclPanel->Raw_CreateGui(m_pHost->apclBar[1], 1);
  // Show has already filled this toolbar with its two actions. If the second build appended
  // instead of replacing, there would be four.
  EXPECT_EQ(m_pHost->apclBar[1]->actions().size(), 2);
  // The replay menus step by the listed times.
  auto *pclRepeat = m_pHost->apclBar[2]->findChild<QPushButton *>(QStringLiteral("Widget_GuiToolBarCmd_Play_StepBack"));
  ASSERT_NE(pclRepeat, nullptr);
  ASSERT_NE(pclRepeat->menu(), nullptr);
  QStringList clstrlTimes;
  for (const QAction *pclEntry : pclRepeat->menu()->actions())
    clstrlTimes.append(pclEntry->text());
  // The blank in " 5 minutes" pads the entry to the ten characters of the others and is part of
  // the compared text.
  EXPECT_EQ(clstrlTimes, QStringList({"10 seconds", "30 seconds", "60 seconds", " 5 minutes", "10 minutes"}));
}

TEST_F(DevicePanel, EmptyListShowsTheGeneralToolbarOnly)
{
  Show();
  // The slot is called directly, so the result does not depend on when the list itself reports
  // that it is empty.
  m_pHost->pclPanel->Slot_EmptyList();
  EXPECT_TRUE(m_pHost->Shown(0));
  EXPECT_FALSE(m_pHost->Shown(1));
  EXPECT_FALSE(m_pHost->Shown(2));
  EXPECT_EQ(m_pHost->Visible(0).size(), 3);
}

// Row kind x live/database x receiver present x settings file arrived.
TEST_F(DevicePanel, ToolbarsFollowTheRow)
{
  QList<StructMonitorFileFormat> clItems = {FakeDevice::Sdr(1, "Stub", "PRESENT"), FakeDevice::Sdr(2, "Stub", "GONE")};
  // Clearing the flags makes receiver 2 the absent one. Its row then offers deletion instead of a
  // new job, and its job can only be deleted.
  clItems[1].stSdrInfo.ucPresenceFlags = 0;
  // The last number of Assign is the receiver: job 11 sits under receiver 1, which is present, and
  // job 12 under receiver 2, which is gone.
  clItems << FakeDevice::RecordCfg(11, "Present job") << FakeDevice::Assign(11, 11, 1)
          << FakeDevice::RecordCfg(12, "Lost job") << FakeDevice::Assign(12, 12, 2);
  CPanelFake *pclLive = Add(1, QStringLiteral("Live"), clItems);
  // The same configuration as the live location, so any difference in the toolbars comes from the
  // instance type alone.
  CPanelFake *pclStored = Add(2, QStringLiteral("Stored"), clItems, QVirtualDeviceInstance::InstanceType_Sql);
  Show();

  const QStringList clstrlLocation = {"GuiToolBarCmd_Dev_Edit", "GuiToolBarCmd_Dev_Delete"};
  const QStringList clstrlReplay = {"GuiToolBarCmd_Play_StartStop", "GuiToolBarCmd_Play_StepBack",
                                    "GuiToolBarCmd_Play_StepForward", "GuiToolBarCmd_Play_Jump2Sql"};
  const QStringList clstrlConnect = {"GuiToolBarConnect_Dev_Dis_Connect", "GuiToolBarConnect_Dev_Clear"};
  // Each line gives a row, whether the settings file is there, the exact visible commands in
  // toolbar order, and whether the connect toolbar shows. The first two lines differ only in the
  // file, which adds Dev_Edit_Location. Stored locations offer replay on job rows and nothing on
  // the others.
  const struct
  {
    uint ulDevice, ulSdr, ulJob;
    bool bSettingsFile;
    QStringList clstrlCmd;
    bool bConnect;
  } astCases[] = {
      {1, 0, 0, false, clstrlLocation, true},
      {1, 0, 0, true, clstrlLocation + QStringList{"GuiToolBarCmd_Dev_Edit_Location"}, true},
      {1, 1, 0, false, {"GuiToolBarCmd_Sdr_and_Job_New"}, true},
      {1, 2, 0, false, {"GuiToolBarCmd_Sdr_Delete"}, true},
      {1, 1, 11, false,
       {"GuiToolBarCmd_Sdr_and_Job_New", "GuiToolBarCmd_Job_Edit", "GuiToolBarCmd_Job_FreezeResume",
        "GuiToolBarCmd_Job_Delete"},
       true},
      {1, 2, 12, false, {"GuiToolBarCmd_Job_Delete"}, true},
      {2, 0, 0, true, {}, false},
      {2, 1, 0, true, {}, false},
      {2, 1, 11, true, clstrlReplay, false},
      {2, 2, 12, false, clstrlReplay, false},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(testing::Message() << stCase.ulDevice << "/" << stCase.ulSdr << "/" << stCase.ulJob
                                    << " settings " << stCase.bSettingsFile);
    // Both locations get the same state, so the table need not say whose file is meant. It is set
    // before the toolbar update, which has to see the new state.
    pclLive->m_clSettingsFile = pclStored->m_clSettingsFile = stCase.bSettingsFile ? QByteArray("[x]") : QByteArray();
    Select(stCase.ulDevice, stCase.ulSdr, stCase.ulJob);
    m_pHost->pclPanel->Slot_UpdateToolBar();
    EXPECT_TRUE(m_pHost->Shown(0));
    // The command toolbar as a whole disappears when no action is left in it, as for receiver 1 of
    // the stored location.
    EXPECT_EQ(m_pHost->Shown(2), !stCase.clstrlCmd.isEmpty());
    EXPECT_EQ(m_pHost->Visible(2), stCase.clstrlCmd);
    EXPECT_EQ(m_pHost->Shown(1), stCase.bConnect);
    if (stCase.bConnect)
    {
      EXPECT_EQ(m_pHost->Visible(1), clstrlConnect);
    }
    QAction *pclConnect = m_pHost->Action(1, "GuiToolBarConnect_Dev_Dis_Connect");
    // Checked for the hidden toolbar as well: at a stored location the connect action must be
    // disabled, not just out of sight.
    EXPECT_EQ(pclConnect->isEnabled(), stCase.ulDevice == 1);
  }

  // The connect action names what it will do, in the toolbar and in the
  // row's context menu alike.
  const auto fnLabels = [&]()
  {
    // Collects the toolbar's text first and then the text of each matching menu entry. Comparing
    // with a list of two therefore also proves that the menu has exactly one such entry; without a
    // menu the list would have one element and the comparison would fail.
    QStringList clstrlMenu;
    // The caller owns the returned menu, so the smart pointer deletes it after each look.
    std::unique_ptr<QMenu> pclMenu(m_pHost->pclPanel->Raw_ContextMenu());
    if (pclMenu)
      for (const QAction *pclEntry : pclMenu->actions())
        if (pclEntry->objectName().endsWith(QLatin1String("GuiToolBarConnect_Dev_Dis_Connect")))
          clstrlMenu.append(pclEntry->text());
    return QStringList{m_pHost->Action(1, "GuiToolBarConnect_Dev_Dis_Connect")->iconText()} + clstrlMenu;
  };
  const QStringList clstrlDisconnect = {QStringLiteral(" Disconnect"), QStringLiteral(" Disconnect")};
  const QStringList clstrlConnectLabels = {QStringLiteral(" Connect"), QStringLiteral(" Connect")};
  Select(1, 0, 0);
  // The slot gets just the location's number, so the fake's state has to be set before the call.
  pclLive->m_bConnected = true;
  m_pHost->pclPanel->Slot_Connect_Status(1);
  EXPECT_EQ(fnLabels(), clstrlDisconnect);
  // The fake is already disconnected here, but the label may change only when the report names the
  // selected location. The report for location 2 leaves " Disconnect" standing, and the one for
  // location 1 turns it into " Connect".
  pclLive->m_bConnected = false;
  m_pHost->pclPanel->Slot_Connect_Status(2); // another location: unchanged
  EXPECT_EQ(m_pHost->Action(1, "GuiToolBarConnect_Dev_Dis_Connect")->iconText(), QStringLiteral(" Disconnect"));
  m_pHost->pclPanel->Slot_Connect_Status(1);
  EXPECT_EQ(fnLabels(), clstrlConnectLabels);
}

// The recorder reports the selected job under a receiver numbered anew: the
// old rows go, the job's row comes back under the new receiver and is
// selected again. The job's and the location's commands stay on show
// throughout, and end as the job's row has them.
TEST_F(DevicePanel, ARowReportedAnewKeepsItsCommandsShown)
{
  QList<StructMonitorFileFormat> clItems = {FakeDevice::Sdr(1, "Stub", "PRESENT")};
  clItems << FakeDevice::RecordCfg(11, "Scan") << FakeDevice::Assign(11, 11, 1);
  CPanelFake *pclLive = Add(1, QStringLiteral("Roof"), clItems);
  Show();
  Select(1, 1, 11);
  ASSERT_EQ(m_pDoc->m_ulSelectedJob, 11u);
  QAction *pclConnect = m_pHost->Action(1, "GuiToolBarConnect_Dev_Dis_Connect");
  QAction *pclEdit = m_pHost->Action(2, "GuiToolBarCmd_Job_Edit");
  ASSERT_TRUE(pclConnect->isVisible());
  ASSERT_TRUE(pclEdit->isVisible());
  // Collects each moment at which one of the two actions was found hidden. Checking visibility at
  // the end would miss an action that disappeared briefly and came back.
  QStringList clstrlHidden;
  for (QAction *pclAction : {pclConnect, pclEdit})
    QObject::connect(pclAction, &QAction::changed, pclAction,
                     [&clstrlHidden, pclAction]()
                     {
                       if (!pclAction->isVisible())
                         clstrlHidden.append(pclAction->objectName());
                     });

  // The same job 11, now assigned to receiver 3, while receiver 1 is no longer listed. The row (1,
  // 1, 11) that is selected at this moment therefore ceases to exist.
  pclLive->m_clCfgItems = {DeviceTest::Header(), FakeDevice::Sdr(3, "Stub", "PRESENT"), FakeDevice::RecordCfg(11, "Scan"),
                           FakeDevice::Assign(11, 11, 3)};
  m_pDoc->Slot_NewState(pclLive->Get_IpAddress(), QVirtualDeviceInstance::State_connected);
  // True only if the view and the document agree: exactly one selected row, which is job 11 under
  // receiver 3, and job 11 as the document's selected job.
  const auto fnJobSelected = [&]()
  {
    const QModelIndexList clRows = m_pHost->Tree()->selectionModel()->selectedRows(0);
    return clRows.size() == 1 && clRows.first().data(DeviceRole_JobNr).toUInt() == 11u &&
           clRows.first().data(DeviceRole_SdrNr).toUInt() == 3u && m_pDoc->m_ulSelectedJob == 11u;
  };
  // The rows are replaced and selected again while events are processed, so the condition is
  // polled with the event loop running.
  ASSERT_TRUE(QTest::qWaitFor(fnJobSelected, WaitMs));
  // The state after it, and what it queued, handled as well.
  m_pDoc->Slot_NewState(pclLive->Get_IpAddress(), QVirtualDeviceInstance::State_connected);
  ASSERT_TRUE(WidgetPaintWait::Settle(&m_pHost->clWindow, WaitMs));
  EXPECT_TRUE(fnJobSelected());
  // Compared as one joined string, so that a failure prints the names of the actions that were
  // hidden.
  EXPECT_EQ(clstrlHidden.join(QLatin1Char(' ')).toStdString(), "");
  EXPECT_TRUE(pclConnect->isVisible());
  EXPECT_TRUE(pclEdit->isVisible());
}

// Each location action code runs exactly what its toolbar action runs.
TEST_F(DevicePanel, LocationActionCodesRunTheToolbarCommands)
{
  QList<StructMonitorFileFormat> clItems = {FakeDevice::Sdr(1, "Stub", "PRESENT"), FakeDevice::Sdr(2, "Stub", "GONE")};
  clItems[1].stSdrInfo.ucPresenceFlags = 0;
  clItems << FakeDevice::RecordCfg(11, "Scan") << FakeDevice::Assign(11, 11, 1);
  CPanelFake *pclA = Add(1, QStringLiteral("Roof"), clItems);
  // The second location is never selected. It is there to show a command that reaches the wrong
  // location, or more than the selected one.
  CPanelFake *pclB = Add(2, QStringLiteral("Cellar"), {FakeDevice::Sdr(3)});
  Show();
  // Takes the place of the user for every question. Its preset answer leaves the items in place,
  // which the table needs: after the delete commands have asked, later lines still select location
  // 1 and its job.
  CPromptRecorder clPrompts;
  QSignalSpy clBySdr(m_pHost->pclPanel, &QWidgetDevice::Signal_EditJob_Start_BySdr);
  QSignalSpy clByJob(m_pHost->pclPanel, &QWidgetDevice::Signal_EditJob_Start_ByJob);

  // What a command left behind: questions, requests at both locations,
  // signals (not the help bubble: it follows a timer of its own).
  const auto fnTrace = [&]()
  {
    QStringList clstrl = clPrompts.TakeQuestions();
    // The three numbers are updates, clears and connects, so "A 1 0 0" means one update request at
    // location 1 and nothing else there.
    clstrl << QStringLiteral("A %1 %2 %3").arg(pclA->m_iUpdates).arg(pclA->m_iClears).arg(pclA->m_iConnects)
           << QStringLiteral("B %1 %2 %3").arg(pclB->m_iUpdates).arg(pclB->m_iClears).arg(pclB->m_iConnects);
    // A job change (freeze or resume) is work a command did, too.
    for (CPanelFake *pclFake : {pclA, pclB})
      if (pclFake->m_iJobChanges != 0)
        clstrl << QStringLiteral("%1 changed %2 job(s)").arg(pclFake == pclA ? 'A' : 'B').arg(pclFake->m_iJobChanges);
    for (const QList<QVariant> &clArgs : std::as_const(clBySdr))
      clstrl << QStringLiteral("sdr %1 %2").arg(clArgs.at(0).toUInt()).arg(clArgs.at(1).toUInt());
    for (const QList<QVariant> &clArgs : std::as_const(clByJob))
      clstrl << QStringLiteral("job %1 %2").arg(clArgs.at(0).toUInt()).arg(clArgs.at(1).toUInt());
    // Reading the trace also resets it. A call whose result is dropped therefore clears away what
    // the selection left behind, and the next call reports one command alone.
    clBySdr.clear();
    clByJob.clear();
    pclA->m_iUpdates = pclA->m_iClears = pclA->m_iConnects = 0;
    pclB->m_iUpdates = pclB->m_iClears = pclB->m_iConnects = 0;
    pclA->m_iJobChanges = pclB->m_iJobChanges = 0;
    // Both ways start from the same connection state.
    pclA->m_bConnected = pclB->m_bConnected = false;
    // The connect and edit commands can change these. If the first run left them set, the second
    // would start from another state and could leave a different trace.
    m_pDoc->m_ulConnectedDevice = m_pDoc->m_ulEditedDevice = 0;
    return clstrl;
  };
  // The trace of a command that did nothing: no question, no request, no job change and no signal.
  const QString clstrQuiet = QStringLiteral("A 0 0 0|B 0 0 0");
  // Codes 0 to 13, each with the toolbar action it must match and a row on which that command
  // applies. Code 10, for example, needs the absent receiver 2, because a present one is never
  // offered for deletion.
  const struct
  {
    int iCode;
    int iBar;
    const char *pszAction;
    uint ulDevice, ulSdr, ulJob;
  } astCases[] = {
      {0, 0, "GuiToolBarDevice_Dev_New", 1, 0, 0},
      {1, 0, "GuiToolBarDevice_Dev_Update_All", 1, 1, 0},
      {2, 0, "GuiToolBarDevice_Dev_Clear_All", 1, 1, 11},
      {3, -1, nullptr, 1, 1, 0}, // update of the row's location: menu only
      {4, 1, "GuiToolBarConnect_Dev_Clear", 1, 1, 11},
      {5, 1, "GuiToolBarConnect_Dev_Dis_Connect", 1, 0, 0},
      {6, 2, "GuiToolBarCmd_Dev_Edit", 1, 0, 0},
      {7, 2, "GuiToolBarCmd_Dev_Edit_Location", 1, 0, 0},
      {8, 2, "GuiToolBarCmd_Dev_Delete", 1, 0, 0},
      {9, 2, "GuiToolBarCmd_Sdr_and_Job_New", 1, 1, 0},
      {10, 2, "GuiToolBarCmd_Sdr_Delete", 1, 2, 0},
      {11, 2, "GuiToolBarCmd_Job_Edit", 1, 1, 11},
      {12, 2, "GuiToolBarCmd_Job_FreezeResume", 1, 1, 11},
      {13, 2, "GuiToolBarCmd_Job_Delete", 1, 1, 11},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.iCode);
    Select(stCase.ulDevice, stCase.ulSdr, stCase.ulJob);
    // Discards whatever selecting the row has caused, so that the next trace holds the command
    // alone.
    fnTrace();
    // Sent through the document's signal, so the connection from there to the panel is tested
    // along with the code itself.
    m_pDoc->Signal_Location_Action(stCase.iCode);
    QCoreApplication::processEvents();
    const QStringList clstrlByCode = fnTrace();
    // Without this check, a code and an action that both do nothing would compare equal and pass.
    EXPECT_NE(clstrlByCode.join(QLatin1Char('|')), clstrQuiet) << "the code did nothing";
    if (!stCase.pszAction)
    {
      EXPECT_EQ(clstrlByCode.join(QLatin1Char('|')), QStringLiteral("A 1 0 0|B 0 0 0"));
      continue;
    }
    QAction *pclAction = m_pHost->Action(stCase.iBar, stCase.pszAction);
    ASSERT_NE(pclAction, nullptr);
    // QAction::trigger does nothing on a disabled action. That would show up below as a quiet
    // trace that differs from the one by code.
    pclAction->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(fnTrace(), clstrlByCode);
  }
  // The first value above the range, the first below it and one far outside. The job row is
  // selected, so a code wrongly taken for a job command would have something to act on.
  for (int iCode : {14, -1, 100})
  {
    Select(1, 1, 11);
    fnTrace();
    m_pHost->pclPanel->Slot_Device_Action(iCode);
    QCoreApplication::processEvents();
    EXPECT_EQ(fnTrace().join(QLatin1Char('|')), clstrQuiet) << iCode;
  }
}

// A click on the empty area below the rows keeps the job row selected: the
// job's toolbar stays and its commands still reach the job.
TEST_F(DevicePanel, ClickBelowTheRowsKeepsTheJobsCommands)
{
  QList<StructMonitorFileFormat> clItems = {FakeDevice::Sdr(1, "Stub", "PRESENT")};
  clItems << FakeDevice::RecordCfg(11, "Scan") << FakeDevice::Assign(11, 11, 1);
  Add(1, QStringLiteral("Roof"), clItems);
  Show();
  QSignalSpy clByJob(m_pHost->pclPanel, &QWidgetDevice::Signal_EditJob_Start_ByJob);
  QTreeViewDevice *pclTree = m_pHost->Tree();
  // The job row must be on screen as well, and the height of the expanded rows decides where the
  // empty area begins.
  pclTree->expandAll();
  ASSERT_TRUE(WidgetPaintWait::Settle(pclTree, WaitMs));
  // In viewport coordinates, five pixels above the lower edge: a viewport 400 pixels high gives y
  // = 395.
  const QPoint clBelow(pclTree->viewport()->width() / 3, pclTree->viewport()->height() - 5);
  // The point lies below the last row.
  ASSERT_FALSE(pclTree->indexAt(clBelow).isValid());
  // Twice: a second click below changes nothing either.
  for (int iRound = 0; iRound < 2; ++iRound)
  {
    SCOPED_TRACE(iRound);
    // Selected in the first round only. The second round works with the selection that the first
    // click left, which is what it is meant to test.
    if (iRound == 0)
      Select(1, 1, 11);
    m_pHost->pclPanel->Slot_UpdateToolBar();
    ASSERT_TRUE(m_pHost->Visible(2).contains(QStringLiteral("GuiToolBarCmd_Job_Edit")));
    // A click on the job row itself is seen: the edit reaches the job.
    m_pHost->Action(2, "GuiToolBarCmd_Job_Edit")->trigger();
    QCoreApplication::processEvents();
    // Proves that the spy sees the edit signal before the click. It is cleared afterwards, so the
    // one signal expected after the click cannot be this one.
    ASSERT_EQ(clByJob.size(), 1);
    clByJob.clear();

    // Item views receive their mouse events through the viewport, and clBelow is given in its
    // coordinates.
    QTest::mouseClick(pclTree->viewport(), Qt::LeftButton, Qt::NoModifier, clBelow);
    QCoreApplication::processEvents();
    EXPECT_EQ(pclTree->selectionModel()->selectedRows(0).size(), 1);
    m_pHost->pclPanel->Slot_UpdateToolBar();
    EXPECT_TRUE(m_pHost->Visible(2).contains(QStringLiteral("GuiToolBarCmd_Job_Edit")));
    m_pHost->Action(2, "GuiToolBarCmd_Job_Edit")->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(clByJob.size(), 1);
    // The second argument of the signal is the job number.
    EXPECT_EQ(clByJob.first().at(1).toUInt(), 11u);
    clByJob.clear();
  }
}

TEST_F(DevicePanel, NewLocationOffersTheLocalRecorderAndTheHintOnlyFirst)
{
  Show();
  CPromptRecorder clPrompts;
  m_pHost->Action(0, "GuiToolBarDevice_Dev_New")->trigger();
  const QStringList clstrlFirst = clPrompts.TakeQuestions();
  // A recorded dialog reads kind, title, offered address and hint, separated by '|'. With no
  // location in the list, the local recorder's address and the hint are filled in.
  ASSERT_EQ(clstrlFirst.size(), 1);
  EXPECT_EQ(clstrlFirst.first(),
            QStringLiteral("dialog|IP address for location|TCP:127.0.0.1:50394|If the SDR is connected to this "
                           "computer, the default settings are <b>OK<b>."));
  EXPECT_EQ(clPrompts.m_iOptions, 0x34);
  EXPECT_FALSE(clPrompts.m_bServer);

  Add(1, QStringLiteral("Roof"), {});
  Select(1, 0, 0);
  // An address that is passed in appears as the dialog's proposal. The hint after the last '|' is
  // empty now that the list holds a location.
  m_pHost->pclPanel->Raw_Dev_New(QStringLiteral("TCP:127.0.0.1:1234"));
  EXPECT_EQ(clPrompts.TakeQuestions(),
            QStringList{QStringLiteral("dialog|IP address for location|TCP:127.0.0.1:1234|")});

  // Not from a receiver row; a refused address is reported.
  Add(2, QStringLiteral("Cellar"), {FakeDevice::Sdr(5)});
  Select(2, 5, 0);
  m_pHost->pclPanel->Raw_Dev_New();
  EXPECT_TRUE(clPrompts.TakeQuestions().isEmpty());
  Select(2, 0, 0);
  // Add gave location 1 the port 4000 + 1, so this answer collides with it.
  clPrompts.m_clstrAddressAnswer = QStringLiteral("TCP:127.0.0.1:4001"); // location 1's
  m_pHost->pclPanel->Raw_Dev_New();
  const QStringList clstrlRefused = clPrompts.TakeQuestions();
  // First the address dialog, then the error box. The list keeps its two locations.
  ASSERT_EQ(clstrlRefused.size(), 2);
  EXPECT_EQ(clstrlRefused.at(1), QStringLiteral("box|Error|IP: <TCP:127.0.0.1:4001> is already present!"));
  EXPECT_EQ(m_pDoc->DeviceList().size(), 2);
}

TEST_F(DevicePanel, DeleteQuestionsNameTheItemAsPlainText)
{
  // The names carry markup of their own. A rich-text message box would format them instead of
  // showing them, so the questions must contain them escaped, as in &lt;i&gt;Stub&lt;/i&gt;.
  QList<StructMonitorFileFormat> clItems = {FakeDevice::Sdr(1, "Stub", "PRESENT"),
                                            FakeDevice::Sdr(2, "<i>Stub</i>", "GONE")};
  clItems[1].stSdrInfo.ucPresenceFlags = 0;
  clItems << FakeDevice::RecordCfg(11, "<b>Band</b>") << FakeDevice::Assign(11, 11, 1);
  Add(1, QStringLiteral("<b>Roof</b>"), clItems);
  Show();
  CPromptRecorder clPrompts;

  // Receivers: a present one is never offered.
  Select(1, 1, 0);
  m_pHost->pclPanel->Raw_Tool_Sdr_Delete();
  EXPECT_TRUE(clPrompts.TakeQuestions().isEmpty());
  Select(1, 2, 0);
  m_pHost->pclPanel->Raw_Tool_Sdr_Delete();
  QStringList clstrl = clPrompts.TakeQuestions();
  ASSERT_EQ(clstrl.size(), 1);
  EXPECT_TRUE(clstrl.first().startsWith(QLatin1String("box|Delete SDR|"))) << qPrintable(clstrl.first());
  // A receiver is named by its name and the text after it, joined with a colon. Only the markup
  // characters are escaped.
  EXPECT_TRUE(clstrl.first().contains(QLatin1String("&lt;i&gt;Stub&lt;/i&gt;:GONE"))) << qPrintable(clstrl.first());

  // Jobs: the job's name and its receiver.
  Select(1, 1, 11);
  m_pHost->pclPanel->Raw_Tool_Job_Delete();
  clstrl = clPrompts.TakeQuestions();
  ASSERT_EQ(clstrl.size(), 1);
  EXPECT_TRUE(clstrl.first().startsWith(QLatin1String("box|Delete Job|"))) << qPrintable(clstrl.first());
  EXPECT_TRUE(clstrl.first().contains(QLatin1String("&lt;b&gt;Band&lt;/b&gt;"))) << qPrintable(clstrl.first());
  EXPECT_TRUE(clstrl.first().contains(QLatin1String("Stub:PRESENT"))) << qPrintable(clstrl.first());

  // Locations: No keeps it, Yes deletes it.
  Select(1, 0, 0);
  m_pHost->pclPanel->Raw_Tool_Dev_Delete();
  clstrl = clPrompts.TakeQuestions();
  ASSERT_EQ(clstrl.size(), 1);
  EXPECT_TRUE(clstrl.first().contains(QLatin1String("&lt;b&gt;Roof&lt;/b&gt;"))) << qPrintable(clstrl.first());
  // The question was answered with the recorder's preset, so the location is still there.
  EXPECT_EQ(m_pDoc->DeviceList().size(), 1);
  clPrompts.m_eAnswer = QMessageBox::Yes;
  m_pHost->pclPanel->Raw_Tool_Dev_Delete();
  // Drops the question just answered. Otherwise it would turn up in the exact comparison at the
  // end of the test.
  clPrompts.TakeQuestions();
  EXPECT_TRUE(m_pDoc->DeviceList().isEmpty());
  // The model is checked as well as the list, because the tree shows the model's rows.
  EXPECT_EQ(m_pDoc->ModelDevices()->rowCount(), 0);

  // A plain name stays as it is.
  Add(2, QStringLiteral("Cellar"), {});
  Select(2, 0, 0);
  clPrompts.m_eAnswer = QMessageBox::No;
  m_pHost->pclPanel->Raw_Tool_Dev_Delete();
  EXPECT_EQ(clPrompts.TakeQuestions(),
            QStringList{QStringLiteral("box|Delete location|Do you want delete the location 'Cellar'?")});
}

TEST_F(DevicePanel, JobEditLocksTreeCommandsAndSearch)
{
  Add(1, QStringLiteral("Roof"), FakeDevice::Config(1, 1));
  Show();
  // Created before the lock, so that help requested on locking would be counted too.
  QSignalSpy clHelp(m_pHost->pclPanel, &QWidgetDevice::Signal_Show_Help);
  // The lock comes by way of the document's signal and is waited for. The release below calls the
  // panel's slot directly and is checked at once.
  m_pDoc->Signal_SetEditJob(1, 1, 0xFFFFFFFFu);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !m_pHost->Tree()->isEnabled(); }, WaitMs));
  // Only the row commands and the search are locked with the tree. The general and the connect
  // toolbar stay usable while a job is edited.
  EXPECT_FALSE(m_pHost->apclBar[2]->isEnabled());
  EXPECT_FALSE(m_pHost->apclBar[3]->isEnabled());
  EXPECT_TRUE(m_pHost->apclBar[0]->isEnabled());
  EXPECT_TRUE(m_pHost->apclBar[1]->isEnabled());
  QModelDevices *pclModel = m_pDoc->ModelDevices();
  // The model takes over the edited job's location number, and bInformOnce stays false until the
  // edit ends.
  EXPECT_EQ(pclModel->ulInformDeviceNr, 1u);
  EXPECT_FALSE(pclModel->bInformOnce);
  EXPECT_EQ(clHelp.count(), 0);

  // Three zeros mean that no job is being edited, which lifts the lock.
  m_pHost->pclPanel->Slot_EditJob_Lock(0, 0, 0);
  EXPECT_TRUE(m_pHost->Tree()->isEnabled());
  EXPECT_TRUE(m_pHost->apclBar[2]->isEnabled());
  EXPECT_TRUE(m_pHost->apclBar[3]->isEnabled());
  EXPECT_TRUE(pclModel->bInformOnce);
  // Help is requested exactly once, by the release; the count was still 0 under the lock.
  EXPECT_EQ(clHelp.count(), 1);
}

// Adds the wait for the automatic help. A test creates its recorder before Show, so that the run
// triggered by showing is recorded too, and calls Take before each later step.
class DevicePanelHelp : public DevicePanel
{
protected:
  // Waits for the automatic help run after the last request.
  QStringList AutoHelp(CPromptRecorder &clPrompts)
  {
    // Two waits: one for any message, one until no further run is due. If older messages were not
    // taken first, the first wait would end at once on one of them.
    EXPECT_TRUE(DocTest::WaitFor([&]() { return !clPrompts.Help().isEmpty(); }, WaitMs));
    EXPECT_TRUE(DocTest::WaitFor([&]() { return !m_pHost->pclPanel->IsHelpPending(); }, WaitMs));
    QCoreApplication::processEvents();
    // Help leaves the messages in the recorder, and more than one run may have added to them. That
    // is why most callers judge the last one.
    return clPrompts.Help();
  }
};

TEST_F(DevicePanelHelp, WelcomeOnAnEmptyListAfterShow)
{
  CPromptRecorder clPrompts;
  Show();
  const QStringList clstrlHelp = AutoHelp(clPrompts);
  ASSERT_FALSE(clstrlHelp.isEmpty());
  // A help message reads "help", its target and its text, separated by '|'. The target is a
  // widget's object name, or "row" for the location's row in the list.
  EXPECT_TRUE(clstrlHelp.last().startsWith(QLatin1String("help|Widget_GuiToolBarDevice_Dev_New|<b>Welcome to ")))
      << qPrintable(clstrlHelp.last());
  EXPECT_TRUE(clstrlHelp.last().contains(QCoreApplication::applicationName()));
  EXPECT_TRUE(clstrlHelp.last().contains(QLatin1String("<b> New location</b> button")));
}

TEST_F(DevicePanelHelp, PointsAtTheMostBasicMissingPiece)
{
  // No configuration items and the name 'Edit location' together make the unconfigured start. Each
  // step below supplies one missing piece and expects the help to move on to the next.
  CPanelFake *pclA = Add(1, QStringLiteral("Edit location"), {});
  CPromptRecorder clPrompts;
  Show();

  // Unconfigured, not selected: at its row.
  QStringList clstrlHelp = AutoHelp(clPrompts);
  ASSERT_FALSE(clstrlHelp.isEmpty());
  EXPECT_TRUE(clstrlHelp.last().startsWith(QLatin1String("help|row|The location is not configured yet.<br>For that "
                                                         "<b>select</b> this location")))
      << qPrintable(clstrlHelp.last());

  // Selected with its settings file: at the button.
  pclA->m_clSettingsFile = "[x]";
  // Forgets the message at the row, so that AutoHelp has to wait for the one this step brings
  // about.
  clPrompts.Take();
  Select(1, 0, 0);
  m_pHost->pclPanel->Slot_UpdateToolBar(); // the settings file came
  clstrlHelp = AutoHelp(clPrompts);

  ASSERT_FALSE(clstrlHelp.isEmpty());
  EXPECT_EQ(clstrlHelp.last(), QStringLiteral("help|Widget_GuiToolBarCmd_Dev_Edit_Location|The location is not "
                                              "configured yet.<br>For that use the '<b> Edit location</b>' "
                                              "button.<br>At least change the name 'Edit location'."));

  // Named, no receiver: receiver help at the row.
  pclA->m_clstrName = QStringLiteral("Roof");
  pclA->m_clCfgItems = {DeviceTest::Header()};
  // The model has to read the changed fake before the toolbar update asks for help again.
  m_pDoc->ModelDevices()->UpdateFullList();
  clPrompts.Take();
  m_pHost->pclPanel->Slot_UpdateToolBar();
  clstrlHelp = AutoHelp(clPrompts);
  ASSERT_FALSE(clstrlHelp.isEmpty());
  EXPECT_TRUE(clstrlHelp.last().startsWith(QLatin1String("help|row|No SDRs are present."))) << qPrintable(clstrlHelp.last());

  // A receiver without jobs: job help; with its row selected at the button.
  pclA->m_clCfgItems = {DeviceTest::Header(), FakeDevice::Sdr(7)};
  m_pDoc->ModelDevices()->UpdateFullList();
  // With the receiver's row selected, its New Job button is visible, and the help can point there
  // instead of at a row.
  Select(1, 7, 0);
  clPrompts.Take();
  m_pHost->pclPanel->Slot_UpdateToolBar();
  clstrlHelp = AutoHelp(clPrompts);
  ASSERT_FALSE(clstrlHelp.isEmpty());
  EXPECT_EQ(clstrlHelp.last(), QStringLiteral("help|Widget_GuiToolBarCmd_Sdr_and_Job_New|No Jobs are defined.<br>For "
                                              "that use the '<b> New Job</b>' button."));

  // Nothing lacks: the bubble goes.
  pclA->m_clCfgItems = {DeviceTest::Header(), FakeDevice::Sdr(7), FakeDevice::RecordCfg(70, "Scan"),
                        FakeDevice::Assign(70, 70, 7)};
  m_pDoc->ModelDevices()->UpdateFullList();
  clPrompts.Take();
  m_pHost->pclPanel->Slot_UpdateToolBar();
  clstrlHelp = AutoHelp(clPrompts);
  // Every run since (the one after showing may come late) hides it.
  ASSERT_FALSE(clstrlHelp.isEmpty());
  // Compares with a list of the same length: after two runs both entries must be "help||", a
  // message without target or text, which hides the bubble.
  EXPECT_EQ(clstrlHelp, QStringList(clstrlHelp.size(), QStringLiteral("help||")));
  // The largest value stands for a finished guide with no step left to show.
  EXPECT_EQ(m_pHost->pclPanel->HelpStep(), std::numeric_limits<qint32>::max());

  // While a job is edited no help is given.
  m_pHost->pclPanel->Slot_EditJob_Lock(1, 7, 70);
  clPrompts.Take();
  // Called directly and not through the timer, so the absence of a message can be checked at once.
  m_pHost->pclPanel->Slot_Raw_Show_Help(false);
  EXPECT_TRUE(clPrompts.Take().isEmpty());
}

TEST_F(DevicePanelHelp, HelpButtonTourAndOption)
{
  // Nothing lacks at this location, so the automatic help has nothing to show. What appears on a
  // press comes from the button's tour and not from the location's state.
  Add(1, QStringLiteral("Roof"),
      {DeviceTest::Header(), FakeDevice::Sdr(7), FakeDevice::RecordCfg(70, "Scan"), FakeDevice::Assign(70, 70, 7)});
  CPromptRecorder clPrompts;
  Show();
  AutoHelp(clPrompts);
  QCoreApplication::processEvents();
  // The run that follows showing may start only now; a press while a run is
  // due does nothing, so let it end first.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !m_pHost->pclPanel->IsHelpPending(); }, WaitMs));
  auto *pclButton = m_pHost->apclBar[3]->findChild<QPushButton *>(QStringLiteral("Widget_GuiToolBar_Search_Help"));
  ASSERT_NE(pclButton, nullptr);
  EXPECT_TRUE(m_pHost->Action(3, "GuiToolBar_Search_Help")->isVisible());

  // The texts of successive presses. The fifth equals the first, because the tour starts over
  // after its four steps.
  const char *apszStarts[] = {"<b>Welcome to ", "The location is not configured yet.", "No SDRs are present.",
                              "No Jobs are defined.", "<b>Welcome to "};
  for (const char *pszStart : apszStarts)
  {
    // Emptied before each press, so that the size of 1 below means one message per press.
    clPrompts.Take();
    pclButton->click();
    const QStringList clstrlHelp = clPrompts.Help();
    ASSERT_EQ(clstrlHelp.size(), 1) << pszStart;
    // section with 2 returns everything from the third field on: "help|row|No SDRs are present."
    // gives "No SDRs are present.". The target is not checked here.
    EXPECT_TRUE(clstrlHelp.first().section(QLatin1Char('|'), 2).startsWith(QLatin1String(pszStart)))
        << qPrintable(clstrlHelp.first());
  }

  // The option off hides the button and gives no help.
  m_pDoc->Data()->bShowInitialHelp = false;
  m_pHost->pclPanel->Slot_Show_Help();
  m_pHost->pclPanel->Slot_Raw_UpdateColor();
  // With the option off, the request is dropped at once and does not merely end without a message.
  EXPECT_FALSE(m_pHost->pclPanel->IsHelpPending());
  EXPECT_FALSE(m_pHost->Action(3, "GuiToolBar_Search_Help")->isVisible());
  clPrompts.Take();
  m_pHost->pclPanel->Slot_Raw_Show_Help(true);
  EXPECT_TRUE(clPrompts.Take().isEmpty());
}

TEST_F(DevicePanel, HelpButtonColourFollowsTheScheme)
{
  Show();
  auto *pclButton = m_pHost->apclBar[3]->findChild<QPushButton *>(QStringLiteral("Widget_GuiToolBar_Search_Help"));
  ASSERT_NE(pclButton, nullptr);
  EXPECT_EQ(pclButton->palette().color(QPalette::Button), QColor(0x9B, 0xC8, 0xE9));
  // Set on the application only. The panel has to notice the change itself, which happens with a
  // delay, hence the wait.
  QApplication::setPalette(CColorScheme::DarkPalette());
  ASSERT_TRUE(DocTest::WaitFor(
      [&]() { return pclButton->palette().color(QPalette::Button) == QColor(0x00, 0x82, 0xB9); }, WaitMs));
  // The application's palette is still dark here, so the button must follow the scheme passed to
  // the slot.
  m_pHost->pclPanel->Slot_Raw_colorSchemeChanged(CColorScheme::Scheme_Light);
  EXPECT_EQ(pclButton->palette().color(QPalette::Button), QColor(0x9B, 0xC8, 0xE9));
}

// A plain TEST without the fixture: the pictures come from a static function and need neither a
// document nor a window.
TEST(DevicePanelIcons, SevenOneColourPicturesInAFrame)
{
  QList<QImage> clImages;
  for (int i = 0; i < QWidgetDevice::Icon_Count; ++i)
  {
    const QImage clImage = QWidgetDevice::Raw_IconImage(i);
    // An ASSERT, because the loops below read every pixel up to (19, 19).
    ASSERT_EQ(clImage.size(), QSize(20, 20));
    EXPECT_EQ(clImage.format(), QImage::Format_RGBA8888);
    int iOpaque = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
      {
        const QColor clPixel = clImage.pixelColor(x, y);
        // The colour is judged only on nearly opaque pixels. The transparent ground and faint
        // edges are left out.
        if (clPixel.alpha() < 200)
          continue;
        ++iOpaque;
        // A tolerance of 2 per channel: red 0x8D is 141, so 139 to 143 pass.
        EXPECT_NEAR(clPixel.red(), 0x8D, 2);
        EXPECT_NEAR(clPixel.green(), 0xBB, 2);
        EXPECT_NEAR(clPixel.blue(), 0xD7, 2);
      }
    // More than 40 of the 400 pixels must be opaque. A blank picture would otherwise pass, because
    // the colour checks would never run.
    EXPECT_GT(iOpaque, 40) << i;
    // The middle of the second row from the top, where the frame's upper edge has to be.
    EXPECT_GT(clImage.pixelColor(10, 1).alpha(), 100) << "frame " << i;
    clImages.append(clImage);
  }
  // New and Edit share one picture on purpose, while pairs with opposite meanings must differ.
  EXPECT_EQ(clImages[QWidgetDevice::Icon_New], clImages[QWidgetDevice::Icon_Edit]);
  EXPECT_NE(clImages[QWidgetDevice::Icon_New], clImages[QWidgetDevice::Icon_Delete]);
  EXPECT_NE(clImages[QWidgetDevice::Icon_Connect], clImages[QWidgetDevice::Icon_Disconnect]);
}
} // namespace
} // namespace device_panel_cpp
