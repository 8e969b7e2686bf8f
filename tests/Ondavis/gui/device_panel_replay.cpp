// The device panel's replay commands on a location read from the database:
// two hourly measurement files are imported with the import thread, the
// stored location appears in the tree, and Play/Stop, "Repeat", "Skip" and
// " -> List" are run through the toolbar as an operator runs them, in a host
// window whose tool box holds the panel and the stored-measurement browser.
#include "../DevicePanelSupport.h"
#include "../DocTestSupport.h"
#include "../SqlViewTestSupport.h"
#include "CColorScheme.h"
#include "QDeviceInstanceSql.h"
#include "QWidget/WidgetLocationTime.h"
#include "QWidget/WidgetToolBox.h"
#include "WidgetPaintWait.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>

// This file's own names: test programs compile several test files as one unit.
namespace device_panel_replay_cpp
{

namespace
{
using namespace PanelTest;
using namespace SqlStoreTest;
constexpr int WaitMs = 60000;
constexpr quint32 LocationNr = 7;
constexpr quint32 JobNr = 12;
constexpr quint32 SdrNr = 0x77;
constexpr qint64 StepMs = 2000;                       // one stored measurement every 2 s
constexpr qint64 tFirst = tJune + 40 * 60000;         // 10:40:00
constexpr qint64 tLast = tJune + 80 * 60000 - StepMs; // 11:19:58, in the second hour's file

class DevicePanelReplay : public ::testing::Test
{
protected:
  void SetUp() override
  {
    QApplication::setPalette(CColorScheme::LightPalette());
    ASSERT_TRUE(m_clDir.isValid());
    m_pDoc = DocTest::NewDoc();
    ASSERT_TRUE(m_pDoc->Raw_Sql_IsOpen());
    ASSERT_NO_FATAL_FAILURE(Import());

    // The main window's layout: the panel with its toolbars on the tool
    // box's first page, the stored-measurement browser on its second.
    m_pHost = std::make_unique<StructHost>(m_pDoc.get());
    m_pToolBox = std::make_unique<QWidgetToolBox>(nullptr, m_pDoc.get());
    m_pToolBox->addTab(&m_pHost->clWindow, QStringLiteral("Recordings"));
    m_pToolBox->addTab(new CWidgetLocationTime(nullptr, Qt::WindowFlags(), m_pDoc.get()),
                       QStringLiteral("Measurement"));
    m_pToolBox->setCurrentIndex(0);
    m_pToolBox->resize(900, 600);
    m_pToolBox->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pToolBox.get()));
    ASSERT_TRUE(WidgetPaintWait::Settle(m_pToolBox.get(), WaitMs));
  }
  void TearDown() override
  {
    if (m_pToolBox)
    {
      m_pToolBox->removeTab(0); // the host window is not the tool box's
      m_pHost->clWindow.setParent(nullptr);
    }
    m_pToolBox.reset();
    m_pHost.reset();
    m_pDoc.reset();
  }

  // The measurements of [tFrom, tTo], one every StepMs.
  static QList<qint64> Times(qint64 tFrom, qint64 tTo)
  {
    QList<qint64> clTimes;
    for (qint64 t = tFrom; t <= tTo; t += StepMs)
      clTimes.append(t);
    return clTimes;
  }

  // Imports two hourly files as the import command does and waits for the
  // stored location's instance.
  void Import()
  {
    const QStringList clstrlFiles = {
        SqlViewTest::WriteHourlyFile(m_clDir.filePath(QStringLiteral("2024-06-20_10.00_Roof.mf")), LocationNr, 0xA1,
                                     tJune, JobNr, Times(tFirst, tJune + 3600000 - StepMs)),
        SqlViewTest::WriteHourlyFile(m_clDir.filePath(QStringLiteral("2024-06-20_11.00_Roof.mf")), LocationNr, 0xA2,
                                     tJune + 3600000, JobNr, Times(tJune + 3600000, tLast))};
    ASSERT_NO_FATAL_FAILURE(SqlViewTest::ImportFiles(*m_pDoc, clstrlFiles));
    ASSERT_TRUE(DocTest::WaitFor([&]() { return Stored() != nullptr; }, WaitMs));
    ASSERT_TRUE(Stored()->Is_CfgLoaded()) << Stored()->Get_StatusText().toStdString();
    m_ulDeviceNr = Stored()->Get_DeviceNr();
  }

  QDeviceInstanceSql *Stored() const
  {
    const QList<QVirtualDeviceInstance *> clDevices = m_pDoc->DeviceList();
    for (QVirtualDeviceInstance *pclDevice : clDevices)
      if (auto *pclSql = qobject_cast<QDeviceInstanceSql *>(pclDevice);
          pclSql && pclSql->Get_SqlLocationNr() == LocationNr)
        return pclSql;
    return nullptr;
  }

  // Makes the row of these numbers current, as a click does.
  void Select(uint ulDeviceNr, uint ulSdrNr, uint ulJobNr)
  {
    m_pHost->Tree()->Slot_SetSelection(ulDeviceNr, ulSdrNr, ulJobNr);
    QCoreApplication::processEvents();
  }
  int SelectedKind() const
  {
    const QModelIndexList clRows = m_pHost->Tree()->selectionModel()->selectedRows(0);
    return clRows.isEmpty() ? 0 : clRows.first().data(DeviceRole_Kind).toInt();
  }

  QAction *Action(const char *pszName) const { return m_pHost->Action(2, pszName); }
  QString PlayText() const { return Action("GuiToolBarCmd_Play_StartStop")->iconText(); }
  // An entry of the "Repeat" (bBack) or "Skip" menu, by its text.
  QAction *MenuEntry(bool bBack, const QString &clstrText) const
  {
    const QString clstrButton = bBack ? QStringLiteral("Widget_GuiToolBarCmd_Play_StepBack")
                                      : QStringLiteral("Widget_GuiToolBarCmd_Play_StepForward");
    auto *pclButton = m_pHost->apclBar[2]->findChild<QPushButton *>(clstrButton);
    if (!pclButton || !pclButton->menu())
      return nullptr;
    const QList<QAction *> clEntries = pclButton->menu()->actions();
    for (QAction *pclEntry : clEntries)
      if (pclEntry->text() == clstrText)
        return pclEntry;
    return nullptr;
  }
  void Step(bool bBack, const char *pszText)
  {
    QAction *pclEntry = MenuEntry(bBack, QString::fromLatin1(pszText));
    ASSERT_NE(pclEntry, nullptr) << pszText;
    pclEntry->trigger();
  }

  QList<qint64> ShownTimes() const
  {
    QList<StructMonitorFileFormat> clJob;
    Stored()->Get_JobData(JobNr, clJob);
    QList<qint64> clTimes;
    for (qsizetype i = 4; i < clJob.size(); ++i)
      clTimes.append(clJob[i].stMeasurement.tMeasureTime);
    return clTimes;
  }
  // Newest measurement time of the replayed job's data set (-1: none).
  qint64 Newest() const
  {
    const QList<qint64> clTimes = ShownTimes();
    return clTimes.isEmpty() ? -1 : clTimes.last();
  }
  bool StoredViewEmpty() const
  {
    QMutexLocker clLock(&m_pDoc->m_clMutex);
    return m_pDoc->Data()->astView[0].stRecord.eKind != MonitorFileFormat_Measurement;
  }
  qint64 LiveViewTime() const
  {
    QMutexLocker clLock(&m_pDoc->m_clMutex);
    const StructViewData &stSet = m_pDoc->Data()->astView[1];
    return stSet.stRecord.eKind == MonitorFileFormat_Measurement ? stSet.stItem.MeasureTime : -1;
  }

  QTemporaryDir m_clDir;
  std::unique_ptr<COndavisDoc> m_pDoc;
  std::unique_ptr<StructHost> m_pHost;
  std::unique_ptr<QWidgetToolBox> m_pToolBox;
  uint m_ulDeviceNr = 0;
};
} // namespace

TEST_F(DevicePanelReplay, TheStoredJobRowOffersOnlyTheReplayCommands)
{
  CPromptRecorder clPrompts;
  Select(m_ulDeviceNr, SdrNr, JobNr);
  ASSERT_EQ(SelectedKind(), int(DeviceKind_Job));
  EXPECT_FALSE(m_pHost->Shown(1));
  EXPECT_TRUE(m_pHost->Shown(2));
  EXPECT_EQ(m_pHost->Visible(2), (QStringList{"GuiToolBarCmd_Play_StartStop", "GuiToolBarCmd_Play_StepBack",
                                              "GuiToolBarCmd_Play_StepForward", "GuiToolBarCmd_Play_Jump2Sql"}));
  EXPECT_EQ(PlayText(), QStringLiteral(" Play"));
  // A stored location is not a recorder: nothing to connect to.
  EXPECT_FALSE(m_pHost->Action(1, "GuiToolBarConnect_Dev_Dis_Connect")->isEnabled());

  // The location row and the receiver row offer no replay.
  Select(m_ulDeviceNr, 0, 0);
  ASSERT_EQ(SelectedKind(), int(DeviceKind_Location));
  EXPECT_FALSE(m_pHost->Shown(2));
  Select(m_ulDeviceNr, SdrNr, 0);
  ASSERT_EQ(SelectedKind(), int(DeviceKind_Sdr));
  EXPECT_FALSE(m_pHost->Shown(2));
  // Replay commands on a row other than a job do nothing.
  QSignalSpy clPlay(Stored(), &QDeviceInstanceSql::Signal_Play_Status);
  Action("GuiToolBarCmd_Play_StartStop")->trigger();
  Step(false, "10 minutes");
  EXPECT_TRUE(clPlay.isEmpty());
  EXPECT_FALSE(Stored()->Is_Playing());
  EXPECT_TRUE(clPrompts.TakeQuestions().isEmpty());
}

// One Play on the stored-measurement page starts the replay: the device
// panel's selection of the replayed job, which comes after the start, keeps
// it running (it used to stop it, so that a second Play was needed).
TEST_F(DevicePanelReplay, OnePlayFromTheMeasurementPageStartsTheReplay)
{
  CPromptRecorder clPrompts;
  Select(m_ulDeviceNr, 0, 0); // the operator was elsewhere in the device tree
  ASSERT_EQ(SelectedKind(), int(DeviceKind_Location));
  m_pToolBox->setCurrentIndex(1);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return m_pDoc->Data()->lActiveView == 0; }, WaitMs));
  m_pDoc->m_tSelectedSqlTime = -1;
  ASSERT_EQ(m_pDoc->Raw_Show_SqlMeasurement(LocationNr, JobNr, tFirst + 10 * StepMs, true), QString());

  auto *pclBrowser = qobject_cast<CWidgetLocationTime *>(m_pToolBox->widget(1));
  ASSERT_NE(pclBrowser, nullptr);
  QToolBar clBar;
  pclBrowser->CreateToolBar(&clBar, 0);
  QAction *pclPlay = clBar.findChild<QAction *>(QStringLiteral("Action_GuiToolBarCmd_Play_StartStop"));
  ASSERT_NE(pclPlay, nullptr);
  QSignalSpy clStatus(m_pDoc.get(), &COndavisDoc::Signal_Play_Status);
  pclPlay->trigger();

  // The page turns to the live view and the panel selects the replayed job.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return SelectedKind() == int(DeviceKind_Job); }, WaitMs));
  EXPECT_EQ(m_pToolBox->currentIndex(), 0);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return m_pDoc->m_ulSelectedJob == JobNr; }, WaitMs));
  EXPECT_TRUE(Stored()->Is_Playing());
  EXPECT_EQ(PlayText(), QStringLiteral(" Stop"));
  ASSERT_TRUE(DocTest::WaitFor([&]() { return LiveViewTime() >= tFirst + 10 * StepMs; }, WaitMs));
  EXPECT_TRUE(Stored()->Is_Playing());
  ASSERT_FALSE(clStatus.isEmpty());
  EXPECT_EQ(clStatus.last(), (QList<QVariant>{m_ulDeviceNr, true}));
}

TEST_F(DevicePanelReplay, PlayStopResumeAndTheSteps)
{
  CPromptRecorder clPrompts;
  Select(m_ulDeviceNr, SdrNr, JobNr);
  ASSERT_EQ(SelectedKind(), int(DeviceKind_Job));
  QDeviceInstanceSql *pclStored = Stored();
  QSignalSpy clStatus(m_pDoc.get(), &COndavisDoc::Signal_Play_Status);

  // Play starts at the first stored measurement.
  Action("GuiToolBarCmd_Play_StartStop")->trigger();
  EXPECT_EQ(PlayText(), QStringLiteral(" Stop"));
  EXPECT_TRUE(pclStored->Is_Playing());
  EXPECT_EQ(pclStored->Get_PlayRecordNr(), JobNr);
  EXPECT_EQ(Newest(), tFirst);
  EXPECT_TRUE(StoredViewEmpty());
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !clStatus.isEmpty(); }, WaitMs));
  EXPECT_EQ(clStatus.last(), (QList<QVariant>{m_ulDeviceNr, true}));
  // The live view follows the replay.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return LiveViewTime() >= tFirst; }, WaitMs));

  // Stop, then Play resumes after the newest shown measurement.
  Action("GuiToolBarCmd_Play_StartStop")->trigger();
  EXPECT_EQ(PlayText(), QStringLiteral(" Play"));
  EXPECT_FALSE(pclStored->Is_Playing());
  const qint64 tStopped = Newest();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clStatus.last() == QList<QVariant>{m_ulDeviceNr, false}; }, WaitMs));
  Action("GuiToolBarCmd_Play_StartStop")->trigger();
  EXPECT_EQ(PlayText(), QStringLiteral(" Stop"));
  EXPECT_TRUE(pclStored->Is_Playing());
  EXPECT_EQ(Newest(), tStopped);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return Newest() > tStopped; }, WaitMs));
  EXPECT_TRUE(ShownTimes().contains(tStopped + StepMs)); // none skipped

  // The steps move the replay from the newest shown measurement, and the
  // data set then ends there. Each case starts from the same point.
  const struct
  {
    bool bBack;
    const char *pszText;
    qint64 tFrom;
    qint64 tExpected;
  } astCases[] = {
      {false, "10 minutes", tFirst + 60000, tFirst + 660000},
      {true, " 5 minutes", tFirst + 900000, tFirst + 600000},
      {false, "10 seconds", tFirst + 60000, tFirst + 70000},
      {true, "30 seconds", tFirst + 60000, tFirst + 30000},
      {false, "60 seconds", tFirst + 60000, tFirst + 120000},
      {true, "10 minutes", tFirst + 60000, tFirst},         // kept at the first
      {false, " 5 minutes", tLast - 60000, tLast - StepMs}, // kept a second before the last
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszText);
    SCOPED_TRACE(stCase.bBack ? "Repeat" : "Skip");
    // Start from a known point: an absolute replay at tFrom, then stopped.
    ASSERT_TRUE(pclStored->Raw_Play_Start(JobNr, stCase.tFrom, true));
    pclStored->Raw_Play_Stop();
    ASSERT_EQ(Newest(), stCase.tFrom);
    pclStored->Set_JobFreeze(JobNr, true);
    QSignalSpy clOption(m_pDoc.get(), &COndavisDoc::Signal_OptionChanged);
    ASSERT_NO_FATAL_FAILURE(Step(stCase.bBack, stCase.pszText));
    EXPECT_EQ(Newest(), stCase.tExpected);
    EXPECT_TRUE(pclStored->Is_Playing());
    EXPECT_EQ(PlayText(), QStringLiteral(" Stop"));
    EXPECT_TRUE(StoredViewEmpty());
    // A frozen job is thawed first, and the views hear of it.
    EXPECT_FALSE(pclStored->Is_JobFrozen(JobNr));
    EXPECT_GE(clOption.count(), 1);
  }
  const QStringList clstrlPrompts = clPrompts.TakeQuestions();
  EXPECT_TRUE(clstrlPrompts.isEmpty())
      << clstrlPrompts.join(QLatin1Char('\n')).toStdString(); // the replay commands never ask
}

TEST_F(DevicePanelReplay, JumpToListShowsTheReplayedMeasurementInTheStoredList)
{
  CPromptRecorder clPrompts;
  Select(m_ulDeviceNr, SdrNr, JobNr);
  ASSERT_EQ(m_pToolBox->currentIndex(), 0);
  const qint64 tStart = tFirst + 20 * 60000; // 11:00:00, the second file's first
  ASSERT_TRUE(Stored()->Raw_Play_Start(JobNr, tStart, true));
  ASSERT_TRUE(DocTest::WaitFor([&]() { return LiveViewTime() >= tStart; }, WaitMs));
  ASSERT_TRUE(Stored()->Is_Playing());
  const qint64 tShown = LiveViewTime(); // what the live view shows when the command runs

  QSignalSpy clToolBox(m_pDoc.get(), &COndavisDoc::Signal_ToolBox_Set);
  Action("GuiToolBarCmd_Play_Jump2Sql")->trigger();
  EXPECT_FALSE(Stored()->Is_Playing());
  ASSERT_GE(clToolBox.count(), 1);
  for (const QList<QVariant> &clArgs : std::as_const(clToolBox))
    EXPECT_EQ(clArgs.first().toInt(), 1);
  EXPECT_EQ(m_pToolBox->currentIndex(), 1);
  // The stored list now selects that very measurement and the database view
  // shows it.
  EXPECT_EQ(m_pDoc->m_ulSelectedSqlLocation, LocationNr);
  EXPECT_EQ(m_pDoc->m_ulSelectedSqlRecord, JobNr);
  EXPECT_EQ(m_pDoc->m_tSelectedSqlTime, tShown);
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        QMutexLocker clLock(&m_pDoc->m_clMutex);
        const StructViewData &stSet = m_pDoc->Data()->astView[0];
        return stSet.stRecord.eKind == MonitorFileFormat_Measurement && stSet.stItem.MeasureTime == tShown &&
               stSet.stItem.AssignRecordNr == JobNr;
      },
      WaitMs));
  EXPECT_EQ(SelectedKind(), int(DeviceKind_Job));
  // The stop reaches the play action through the document.
  EXPECT_TRUE(DocTest::WaitFor([&]() { return PlayText() == QStringLiteral(" Play"); }, WaitMs));
  EXPECT_TRUE(clPrompts.TakeQuestions().isEmpty());
}

// The location menu's codes on the stored rows: the codes that would change a
// recorder do nothing there (a stored location has none), the list commands
// still work, and a running replay goes on.
TEST_F(DevicePanelReplay, LocationActionCodesOnTheStoredRows)
{
  CPromptRecorder clPrompts;
  QSignalSpy clBySdr(m_pHost->pclPanel, &QWidgetDevice::Signal_EditJob_Start_BySdr);
  QSignalSpy clByJob(m_pHost->pclPanel, &QWidgetDevice::Signal_EditJob_Start_ByJob);
  const QString clstrName = Stored()->Get_Name();
  EXPECT_TRUE(clstrName.startsWith(QStringLiteral("Roof <"))) << clstrName.toStdString();
  const QString clstrNew = QStringLiteral("dialog|IP address for location|TCP:127.0.0.1:50394|");
  const QString clstrDelete =
      QStringLiteral("box|Delete location|Do you want delete the location '%1'?").arg(clstrName);
  const struct
  {
    uint ulSdr, ulJob;
    QMap<int, QString> clPrompts; // code -> the one prompt it shows; others none
  } astRows[] = {
      {SdrNr, JobNr, {}},
      {SdrNr, 0, {}},
      {0, 0, {{0, clstrNew}, {8, clstrDelete}}},
  };
  for (const auto &stRow : astRows)
  {
    Select(m_ulDeviceNr, stRow.ulSdr, stRow.ulJob);
    ASSERT_EQ(SelectedKind(), stRow.ulJob   ? int(DeviceKind_Job)
                              : stRow.ulSdr ? int(DeviceKind_Sdr)
                                            : int(DeviceKind_Location));
    ASSERT_TRUE(Stored()->Raw_Play_Start(JobNr, tFirst + 60000, true));
    for (int iCode = -1; iCode <= 14; ++iCode)
    {
      SCOPED_TRACE(testing::Message() << "row " << SelectedKind() << " code " << iCode);
      m_pHost->pclPanel->Slot_Device_Action(iCode);
      const QStringList clstrlSeen = clPrompts.TakeQuestions();
      const QString clstrExpected = stRow.clPrompts.value(iCode);
      EXPECT_EQ(clstrlSeen, clstrExpected.isEmpty() ? QStringList() : QStringList{clstrExpected});
      ASSERT_NE(Stored(), nullptr); // a No keeps the location
      EXPECT_TRUE(Stored()->Is_Playing());
      EXPECT_EQ(Stored()->Get_IpAddress(), m_pDoc->TempDatabaseName());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(clBySdr.count(), 0);
    EXPECT_EQ(clByJob.count(), 0);
  }
  // Yes to the delete question takes the stored location off the list.
  clPrompts.m_eAnswer = QMessageBox::Yes;
  m_pHost->pclPanel->Slot_Device_Action(8);
  EXPECT_EQ(clPrompts.TakeQuestions(), QStringList{clstrDelete});
  EXPECT_EQ(Stored(), nullptr);
}

// The picture: a connected location (green), one whose recorder has no name
// yet (yellow "Edit location"), the stored location replaying its job, and a
// search hit.
TEST_F(DevicePanelReplay, Screenshot)
{
  const auto fnAdd = [this](uint ulDeviceNr, const QString &clstrName, bool bConnected)
  {
    auto *pclFake = new CPanelFake(m_pDoc.get(), ulDeviceNr, QVirtualDeviceInstance::InstanceType_Live);
    pclFake->m_clstrName = clstrName;
    pclFake->m_clCfgItems = DeviceTest::SmallConfig();
    pclFake->m_clstrAddress = QStringLiteral("TCP:127.0.0.1:%1").arg(4000 + ulDeviceNr);
    pclFake->m_bConnected = bConnected;
    {
      QMutexLocker clLock(&m_pDoc->m_clMutex);
      m_pDoc->Data()->clDeviceList.prepend(pclFake);
    }
    return pclFake;
  };
  fnAdd(101, QStringLiteral("Edit location"), false);
  fnAdd(100, QStringLiteral("Tower"), true);
  m_pDoc->ModelDevices()->UpdateFullList();
  QCoreApplication::processEvents();
  m_pHost->Tree()->expandAll();

  QModelDevices *pclModel = m_pDoc->ModelDevices();
  const auto fnBackground = [pclModel](uint ulDeviceNr)
  {
    QMutexLocker clLock(&pclModel->Mutex());
    QStandardItem *pclItem = pclModel->Raw_FindLocation(ulDeviceNr, false);
    return pclItem ? pclItem->background().color() : QColor();
  };
  EXPECT_EQ(fnBackground(101), QColor(Qt::yellow).darker(120));
  EXPECT_EQ(fnBackground(100), QColor(Qt::green).darker(120));

  Select(m_ulDeviceNr, SdrNr, JobNr);
  Action("GuiToolBarCmd_Play_StartStop")->trigger();
  EXPECT_EQ(PlayText(), QStringLiteral(" Stop"));
  auto *pclSearch = m_pHost->apclBar[3]->findChild<QLineEdit *>(QStringLiteral("Widget_GuiToolBar_Search_Search"));
  ASSERT_NE(pclSearch, nullptr);
  pclSearch->setText(QStringLiteral("band"));
  // The hit colours replace the location colours until the locations' next
  // update brings them back.
  m_pDoc->ModelDevices()->UpdateFullList();
  QCoreApplication::processEvents();
  EXPECT_EQ(fnBackground(101), QColor(Qt::yellow).darker(120));
  EXPECT_EQ(fnBackground(100), QColor(Qt::green).darker(120));
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_PANEL_SCREENSHOT");
  if (!clstrShot.isEmpty())
  {
    // The tree fits its columns a moment after its rows changed.
    auto *pclFit = m_pToolBox->findChild<QTimer *>(QStringLiteral("Timer_ColumnFit"));
    ASSERT_NE(pclFit, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !pclFit->isActive(); }, WaitMs));
    EXPECT_TRUE(m_pToolBox->grab().save(clstrShot));
  }
}
} // namespace device_panel_replay_cpp
