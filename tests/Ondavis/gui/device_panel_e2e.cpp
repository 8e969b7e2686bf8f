// The device panel on a real recorder (stub plug-in, two receivers, one job)
// on loopback: the location is added
// through the address dialog, its rows offer the fitting commands, deleting
// asks first, the job-edit lock holds, and freezing and deleting a job reach
// the recorder.
#include "../DevicePanelSupport.h"
#include "../DevicePeerSupport.h"
#include "../DocTestSupport.h"
#include "CColorScheme.h"
#include "QDeviceInstance.h"
#include "QVirtualDeviceInstance.h"
#include "RecorderE2ESupport.h"
#include "WidgetPaintWait.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalSpy>
#include <QTimer>
#include <QTranslator>

// This file's own names: test programs compile several test files as one unit.
namespace device_panel_e2e_cpp
{

namespace
{
using namespace PanelTest;
class DevicePanelRecorder : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    QApplication::setPalette(CColorScheme::LightPalette());
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const QProcessEnvironment clEnv = Environment();
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
           RecorderE2E::StubJobsConfig({QStringLiteral("Job A")}),
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()), clEnv);
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
    m_pClient.reset();
    m_pDoc = DocTest::NewDoc();
    m_pHost = std::make_unique<StructHost>(m_pDoc.get());
    m_pHost->clWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_pHost->clWindow));
  }
  virtual QProcessEnvironment Environment() const
  {
    QProcessEnvironment clEnv = RecorderE2E::StubEnvironment();
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_DEVICES"), QStringLiteral("2"));
    return clEnv;
  }
  void TearDown() override
  {
    m_pHost.reset();
    m_pDoc.reset();
    RecorderTest::TearDown();
  }

  void Select(uint ulDeviceNr, uint ulSdrNr, uint ulJobNr)
  {
    m_pHost->Tree()->Slot_SetSelection(ulDeviceNr, ulSdrNr, ulJobNr);
    QCoreApplication::processEvents();
    m_pHost->pclPanel->Slot_UpdateToolBar();
  }
  // The row with these numbers, null when none.
  QStandardItem *Item(uint ulDeviceNr, uint ulSdrNr, uint ulJobNr)
  {
    QModelDevices *pclModel = m_pDoc->ModelDevices();
    if (ulJobNr != 0)
      return pclModel->Get_Job(ulDeviceNr, ulSdrNr, ulJobNr);
    QMutexLocker clLock(&pclModel->Mutex());
    QStandardItem *pclItem = pclModel->Raw_FindLocation(ulDeviceNr, false);
    if (pclItem && ulSdrNr != 0)
      pclItem = pclModel->Raw_FindSdr(pclItem, ulSdrNr, false);
    return pclItem;
  }
  // Text of column iColumn of the row with these numbers, empty when none.
  QString Cell(uint ulDeviceNr, uint ulSdrNr, uint ulJobNr, int iColumn)
  {
    QStandardItem *pclItem = Item(ulDeviceNr, ulSdrNr, ulJobNr);
    return pclItem ? pclItem->index().siblingAtColumn(iColumn).data().toString() : QString();
  }
  // Adds the recorder through " New location" and waits for its rows.
  uint AddRecorder(CPromptRecorder &clPrompts)
  {
    clPrompts.m_clstrAddressAnswer = QStringLiteral("TCP:127.0.0.1:%1").arg(m_usPort);
    m_pHost->Action(0, "GuiToolBarDevice_Dev_New")->trigger();
    clPrompts.m_clstrAddressAnswer.clear();
    EXPECT_EQ(m_pDoc->DeviceList().size(), 1);
    if (m_pDoc->DeviceList().isEmpty())
      return 0;
    m_pInstance = m_pDoc->DeviceList().first();
    const uint ulDeviceNr = m_pInstance->Get_DeviceNr();
    // The new location is selected: a second later the document keeps its
    // link for the live view, so a busy machine may see it connected
    // rather than idle once its state is read.
    EXPECT_TRUE(DocTest::WaitFor(
        [&]()
        {
          const QVirtualDeviceInstance::EnumDeviceState eState = m_pInstance->Get_State();
          return !Cell(ulDeviceNr, RecorderE2E::StubSdrNr(), 101, 0).isEmpty() &&
                 !Cell(ulDeviceNr, RecorderE2E::DeviceKey("STUB0002"), 0, 0).isEmpty() && m_pInstance->Is_CfgLoaded() &&
                 (eState == QVirtualDeviceInstance::State_Idle || eState == QVirtualDeviceInstance::State_connected);
        },
        WaitMs))
        << "job row " << !Cell(ulDeviceNr, RecorderE2E::StubSdrNr(), 101, 0).isEmpty() << ", second receiver's row "
        << !Cell(ulDeviceNr, RecorderE2E::DeviceKey("STUB0002"), 0, 0).isEmpty() << ", state "
        << int(m_pInstance->Get_State()) << "\n"
        << qPrintable(StdErr()) << qPrintable(m_pInstance->Get_StatusText());
    return ulDeviceNr;
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
  std::unique_ptr<StructHost> m_pHost;
  QVirtualDeviceInstance *m_pInstance = nullptr;
};

TEST_F(DevicePanelRecorder, CommandsFitTheRowsAndAskBeforeDeleting)
{
  CPromptRecorder clPrompts;
  m_pHost->pclPanel->Slot_EmptyList();
  EXPECT_TRUE(m_pHost->Shown(0));
  EXPECT_FALSE(m_pHost->Shown(1));
  EXPECT_FALSE(m_pHost->Shown(2));

  const uint ulDeviceNr = AddRecorder(clPrompts);
  ASSERT_NE(ulDeviceNr, 0u);
  const QStringList clstrlFirst = clPrompts.TakeQuestions();
  ASSERT_FALSE(clstrlFirst.isEmpty());
  EXPECT_EQ(clstrlFirst.first(), QStringLiteral("dialog|IP address for location|TCP:127.0.0.1:50394|If the SDR is "
                                                "connected to this computer, the default settings are <b>OK<b>."));
  // A second location is offered without the hint.
  Select(ulDeviceNr, 0, 0);
  m_pHost->Action(0, "GuiToolBarDevice_Dev_New")->trigger();
  EXPECT_EQ(clPrompts.TakeQuestions(),
            QStringList{QStringLiteral("dialog|IP address for location|TCP:127.0.0.1:50394|")});

  const uint ulStub1 = RecorderE2E::StubSdrNr();
  const uint ulStub2 = RecorderE2E::DeviceKey("STUB0002");
  EXPECT_EQ(Cell(ulDeviceNr, ulStub1, 0, 1), QStringLiteral("Ok"));
  EXPECT_TRUE(Cell(ulDeviceNr, ulStub1, 101, 2).contains(QLatin1String("in loop"), Qt::CaseInsensitive))
      << qPrintable(Cell(ulDeviceNr, ulStub1, 101, 2));

  QByteArray clSettingsFile;
  m_pInstance->Get_CfgFileData(clSettingsFile, 5);
  QStringList clstrlLocation = {"GuiToolBarCmd_Dev_Edit", "GuiToolBarCmd_Dev_Delete"};
  if (!clSettingsFile.isEmpty())
    clstrlLocation.append(QStringLiteral("GuiToolBarCmd_Dev_Edit_Location"));
  const struct
  {
    uint ulSdr, ulJob;
    QStringList clstrlCmd;
  } astCases[] = {
      {0, 0, clstrlLocation},
      {ulStub1, 0, {"GuiToolBarCmd_Sdr_and_Job_New"}},
      {ulStub2, 0, {"GuiToolBarCmd_Sdr_and_Job_New"}},
      {ulStub1,
       101,
       {"GuiToolBarCmd_Sdr_and_Job_New", "GuiToolBarCmd_Job_Edit", "GuiToolBarCmd_Job_FreezeResume",
        "GuiToolBarCmd_Job_Delete"}},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(testing::Message() << stCase.ulSdr << "/" << stCase.ulJob);
    Select(ulDeviceNr, stCase.ulSdr, stCase.ulJob);
    EXPECT_TRUE(m_pHost->Shown(0));
    EXPECT_TRUE(m_pHost->Shown(1));
    EXPECT_TRUE(m_pHost->Shown(2));
    EXPECT_EQ(m_pHost->Visible(2), stCase.clstrlCmd);
  }

  // Receivers: a present one is never offered for deletion.
  Select(ulDeviceNr, ulStub1, 0);
  m_pHost->pclPanel->Raw_Tool_Sdr_Delete();
  EXPECT_TRUE(clPrompts.TakeQuestions().isEmpty());

  // Deleting the job asks; No keeps it.
  Select(ulDeviceNr, ulStub1, 101);
  m_pHost->Action(2, "GuiToolBarCmd_Job_Delete")->trigger();
  EXPECT_EQ(clPrompts.TakeQuestions(),
            QStringList{QStringLiteral("box|Delete Job|Do you want delete the job 'Job A' on SDR 'Stub:STUB0001'?")});
  EXPECT_FALSE(Cell(ulDeviceNr, ulStub1, 101, 0).isEmpty());

  // A job edit locks the tree, the commands and the search until device 0.
  emit m_pDoc->Signal_SetEditJob(ulDeviceNr, ulStub1, 101);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !m_pHost->Tree()->isEnabled(); }, WaitMs));
  EXPECT_FALSE(m_pHost->apclBar[2]->isEnabled());
  EXPECT_FALSE(m_pHost->apclBar[3]->isEnabled());
  EXPECT_TRUE(m_pHost->apclBar[0]->isEnabled());
  emit m_pDoc->Signal_SetEditJob(0, 0, 0);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return m_pHost->Tree()->isEnabled(); }, WaitMs));
  EXPECT_TRUE(m_pHost->apclBar[2]->isEnabled());
  EXPECT_TRUE(m_pHost->apclBar[3]->isEnabled());

  // A search hit, for the picture.
  if (auto *pclSearch = m_pHost->apclBar[3]->findChild<QLineEdit *>(QStringLiteral("Widget_GuiToolBar_Search_Search")))
    pclSearch->setText(QStringLiteral("stub0002"));
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_PANEL_SCREENSHOT");
  if (!clstrShot.isEmpty())
  {
    // A recorder not set up yet names itself "Edit location" (yellow).
    DeviceTest::CScriptedPeer clFresh;
    ASSERT_NE(clFresh.Open(), 0);
    clPrompts.m_clstrAddressAnswer = clFresh.Address();
    m_pHost->Action(0, "GuiToolBarDevice_Dev_New")->trigger();
    clPrompts.m_clstrAddressAnswer.clear();
    ASSERT_TRUE(clFresh.WaitConnections(1));
    clFresh.SendState({DeviceTest::Header(9, "Edit location")});
    ASSERT_TRUE(DocTest::WaitFor(
        [&]()
        {
          return m_pDoc->DeviceList().size() == 2 &&
                 m_pDoc->DeviceList().last()->Get_Name() == QStringLiteral("Edit location");
        },
        WaitMs));
    // The selected job keeps its location connected (green).
    Select(ulDeviceNr, ulStub1, 101);
    EXPECT_TRUE(DocTest::WaitFor([&]() { return m_pInstance->Is_Connected(); }, WaitMs));
    // The tree fits its columns a moment after its rows changed.
    auto *pclFit = m_pHost->clWindow.findChild<QTimer *>(QStringLiteral("Timer_ColumnFit"));
    ASSERT_NE(pclFit, nullptr);
    EXPECT_TRUE(DocTest::WaitFor([&]() { return !pclFit->isActive(); }, WaitMs));
    m_pHost->clWindow.grab().save(clstrShot);
  }
}

// A double click on a location connects or disconnects it; one on a
// receiver or a job shows it and never drops the link it shows.
TEST_F(DevicePanelRecorder, DoubleClickOnAJobKeepsItsLocationConnected)
{
  CPromptRecorder clPrompts;
  const uint ulDeviceNr = AddRecorder(clPrompts);
  ASSERT_NE(ulDeviceNr, 0u);
  const uint ulStub1 = RecorderE2E::StubSdrNr();
  const auto fnDoubleClick = [&](uint ulSdr, uint ulJob)
  {
    QStandardItem *pclItem = Item(ulDeviceNr, ulSdr, ulJob);
    if (!pclItem)
      return false;
    const QPersistentModelIndex clIndex(pclItem->index());
    const auto fnCentre = [&]()
    {
      m_pHost->Tree()->expandAll();
      m_pHost->Tree()->scrollTo(clIndex);
      // A press may change the toolbars, and with them the tree's height.
      EXPECT_TRUE(WidgetPaintWait::Settle(m_pHost->Tree(), WaitMs));
      return m_pHost->Tree()->visualRect(clIndex).center();
    };
    // As an operator's hand does: the first press selects the row, which
    // may change the rows' heights before the second press arrives.
    QTest::mouseClick(m_pHost->Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, fnCentre());
    QTest::mouseDClick(m_pHost->Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, fnCentre());
    const QModelIndex clCurrent = m_pHost->Tree()->currentIndex().siblingAtColumn(0);
    EXPECT_TRUE(clIndex.isValid() && clCurrent == clIndex)
        << "row still there " << clIndex.isValid() << ", current row '" << qPrintable(clCurrent.data().toString())
        << "' (" << clCurrent.data(258).toUInt() << "/" << clCurrent.data(259).toUInt() << ")";
    return clIndex.isValid() && clCurrent == clIndex;
  };
  const struct
  {
    uint ulSdr, ulJob;
    bool bConnectedBefore, bConnectedAfter;
  } astCases[] = {
      {0, 0, false, true},      {0, 0, true, false},         {ulStub1, 0, false, true},
      {ulStub1, 0, true, true}, {ulStub1, 101, false, true}, {ulStub1, 101, true, true},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(testing::Message() << stCase.ulSdr << "/" << stCase.ulJob << " connected before "
                                    << stCase.bConnectedBefore);
    if (m_pInstance->Is_Connected() != stCase.bConnectedBefore)
    {
      m_pDoc->m_ulSelectedDevice = ulDeviceNr;
      m_pDoc->Raw_Select_DeviceJob(ulDeviceNr, stCase.bConnectedBefore);
    }
    ASSERT_TRUE(DocTest::WaitFor(
        [&]()
        {
          return m_pInstance->Is_Connected() == stCase.bConnectedBefore &&
                 (stCase.bConnectedBefore ? m_pInstance->Get_State() == QVirtualDeviceInstance::State_connected
                                          : m_pInstance->Get_State() == QVirtualDeviceInstance::State_Idle);
        },
        WaitMs));
    ASSERT_TRUE(fnDoubleClick(stCase.ulSdr, stCase.ulJob));
    EXPECT_EQ(m_pDoc->m_ulSelectedJob, stCase.ulJob);
    EXPECT_TRUE(DocTest::WaitFor(
        [&]()
        {
          return m_pInstance->Is_Connected() == stCase.bConnectedAfter &&
                 (stCase.bConnectedAfter ? m_pInstance->Get_State() == QVirtualDeviceInstance::State_connected
                                         : m_pInstance->Get_State() == QVirtualDeviceInstance::State_Idle);
        },
        WaitMs))
        << "state " << int(m_pInstance->Get_State());
  }
}

// The recorder serves one viewer: a second location on the same recorder,
// asked once while the first keeps its link, is turned away. Its row,
// composed in English then, reads German after a change to German with no
// new state of either location, and English again after the change back;
// the first row's recorder lines follow too.
TEST_F(DevicePanelRecorder, TurnedAwayRowFollowsALanguageChange)
{
  CPromptRecorder clPrompts;
  const uint ulDeviceNr = AddRecorder(clPrompts);
  ASSERT_NE(ulDeviceNr, 0u);
  m_pDoc->m_ulSelectedDevice = ulDeviceNr;
  m_pDoc->Raw_Select_DeviceJob(ulDeviceNr, true);
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        return m_pInstance->Get_State() == QVirtualDeviceInstance::State_connected &&
               Cell(ulDeviceNr, 0, 0, 2).contains(QLatin1String("The defined job is running."));
      },
      WaitMs))
      << qPrintable(Cell(ulDeviceNr, 0, 0, 2));

  const uint ulSecondNr = ulDeviceNr + 100;
  auto *pclSecond = new QDeviceInstance(ulSecondNr, QStringLiteral("TCP:127.0.0.1:%1").arg(m_usPort),
                                        QStringLiteral("Second"), m_pDoc.get());
  {
    QMutexLocker clLock(&m_pDoc->m_clMutex);
    m_pDoc->Data()->clDeviceList.append(pclSecond);
  }
  pclSecond->Raw_RequestUpdate();
  pclSecond->Raw_Poll();
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        m_pDoc->ModelDevices()->UpdateDevice(pclSecond, true);
        return pclSecond->Get_State() == QVirtualDeviceInstance::State_Idle &&
               Cell(ulSecondNr, 0, 0, 2).endsWith(QLatin1String(": another viewer is served"));
      },
      WaitMs))
      << qPrintable(Cell(ulSecondNr, 0, 0, 2));
  const auto fnShows = [&](const char *pszSecond, const char *pszFirst)
  {
    return Cell(ulSecondNr, 0, 0, 2).endsWith(QString::fromUtf8(pszSecond)) &&
           Cell(ulDeviceNr, 0, 0, 2).contains(QString::fromUtf8(pszFirst)) &&
           m_pInstance->Get_State() == QVirtualDeviceInstance::State_connected;
  };
  QSignalSpy clSecondStates(pclSecond, &QVirtualDeviceInstance::Signal_NewState);

  QTranslator clGerman;
  ASSERT_TRUE(clGerman.load(QStringLiteral(ONDAVIS_BIN_DIR "/languages/Ondavis_de.qm")));
  ASSERT_TRUE(QCoreApplication::installTranslator(&clGerman));
  EXPECT_TRUE(DocTest::WaitFor(
      [&]() { return fnShows(": ein anderer Viewer wird bedient", "Der festgelegte Job läuft."); }, WaitMs))
      << qPrintable(Cell(ulSecondNr, 0, 0, 2)) << "\n"
      << qPrintable(Cell(ulDeviceNr, 0, 0, 2));
  EXPECT_EQ(Cell(ulSecondNr, 0, 0, 1), QStringLiteral("Fehler"));
  EXPECT_EQ(clSecondStates.count(), 0);
  QCoreApplication::removeTranslator(&clGerman);
  EXPECT_TRUE(
      DocTest::WaitFor([&]() { return fnShows(": another viewer is served", "The defined job is running."); }, WaitMs))
      << qPrintable(Cell(ulSecondNr, 0, 0, 2));
  EXPECT_EQ(clSecondStates.count(), 0);
}

// The stub scripted to deliver nothing: the recorder runs the job, but its
// row says that no results come.
class DevicePanelQuietRecorder : public DevicePanelRecorder
{
protected:
  QProcessEnvironment Environment() const override
  {
    QProcessEnvironment clEnv = DevicePanelRecorder::Environment();
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_CUED"), QStringLiteral("1"));
    return clEnv;
  }
};

TEST_F(DevicePanelQuietRecorder, RunningJobWithoutResultsShowsNoResults)
{
  CPromptRecorder clPrompts;
  const uint ulDeviceNr = AddRecorder(clPrompts);
  ASSERT_NE(ulDeviceNr, 0u);
  const uint ulStub1 = RecorderE2E::StubSdrNr();
  ASSERT_TRUE(
      DocTest::WaitFor([&]() { return Cell(ulDeviceNr, ulStub1, 101, 1) == QStringLiteral("No results"); }, 2 * WaitMs))
      << qPrintable(StdErr()) << qPrintable(Cell(ulDeviceNr, ulStub1, 101, 1));
  // The location's status names the job instead of calling it running.
  EXPECT_TRUE(DocTest::WaitFor(
      [&]() { return Cell(ulDeviceNr, 0, 0, 2).contains(QStringLiteral("Jobs: Run: -; No results: Job A")); }, WaitMs))
      << qPrintable(Cell(ulDeviceNr, 0, 0, 2));
  EXPECT_FALSE(Cell(ulDeviceNr, 0, 0, 2).contains(QStringLiteral("The defined job is running.")));
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_QUIET_JOB_SCREENSHOT");
  if (!clstrShot.isEmpty())
  {
    Select(ulDeviceNr, ulStub1, 101);
    m_pHost->clWindow.grab().save(clstrShot);
  }
}

TEST_F(DevicePanelRecorder, FreezeAndDeleteReachTheRecorder)
{
  CPromptRecorder clPrompts;
  const uint ulDeviceNr = AddRecorder(clPrompts);
  ASSERT_NE(ulDeviceNr, 0u);
  clPrompts.Take();
  const uint ulStub1 = RecorderE2E::StubSdrNr();
  Select(ulDeviceNr, ulStub1, 101);
  ASSERT_EQ(Cell(ulDeviceNr, ulStub1, 101, 1), QStringLiteral("Ok"));

  m_pHost->Action(2, "GuiToolBarCmd_Job_FreezeResume")->trigger();
  const QStringList clstrlFreeze = clPrompts.TakeQuestions();
  EXPECT_TRUE(clstrlFreeze.isEmpty()) << qPrintable(clstrlFreeze.join(QLatin1Char('\n')));
  ASSERT_TRUE(
      DocTest::WaitFor([&]() { return Cell(ulDeviceNr, ulStub1, 101, 1) == QStringLiteral("Job freezed"); }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(m_pInstance->Get_StatusText());
  Select(ulDeviceNr, ulStub1, 101);
  m_pHost->Action(2, "GuiToolBarCmd_Job_FreezeResume")->trigger();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return Cell(ulDeviceNr, ulStub1, 101, 1) == QStringLiteral("Ok"); }, WaitMs))
      << qPrintable(StdErr());

  Select(ulDeviceNr, ulStub1, 101);
  clPrompts.m_eAnswer = QMessageBox::Yes;
  m_pHost->Action(2, "GuiToolBarCmd_Job_Delete")->trigger();
  QStringList clstrlDelete = clPrompts.TakeQuestions();
  ASSERT_EQ(clstrlDelete.size(), 1) << qPrintable(clstrlDelete.join(QLatin1Char('\n')));
  ASSERT_TRUE(DocTest::WaitFor([&]() { return Cell(ulDeviceNr, ulStub1, 101, 0).isEmpty(); }, WaitMs));
  // Once the configuration went out, the recorder's next state no longer
  // holds the job.
  const auto fnSettled = [&](quint16 usFlags)
  {
    const auto eState = m_pInstance->Get_State();
    return (eState == QVirtualDeviceInstance::State_Idle || eState == QVirtualDeviceInstance::State_connected) &&
           !(m_pInstance->Get_RequestFlags() & usFlags);
  };
  ASSERT_TRUE(DocTest::WaitFor([&]() { return fnSettled(QVirtualDeviceInstance::Request_SendRecordCfg); }, WaitMs));
  m_pDoc->Raw_Update_Device(ulDeviceNr);
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        const auto eState = m_pInstance->Get_State();
        return (eState == QVirtualDeviceInstance::State_Idle || eState == QVirtualDeviceInstance::State_connected) &&
               !(m_pInstance->Get_RequestFlags() & QVirtualDeviceInstance::Request_GetCfg);
      },
      WaitMs));
  // A state fetched while the recorder was still reloading the upload may
  // show the job once more; the recorder's state after its reload has it gone.
  EXPECT_TRUE(DocTest::WaitFor(
      [&]()
      {
        QList<StructMonitorFileFormat> clItems;
        m_pInstance->Get_JobItems(101, clItems);
        return Cell(ulDeviceNr, ulStub1, 101, 0).isEmpty() && clItems.isEmpty();
      },
      WaitMs))
      << qPrintable(StdErr());
}
} // namespace
} // namespace device_panel_e2e_cpp
