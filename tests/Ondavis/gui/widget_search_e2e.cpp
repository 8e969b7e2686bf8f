// The search panel offscreen on a live job of the real OndavisRecord program
// (stub plug-in, loopback): "Save Event" puts a search event with the panel's
// criteria and both lines into the recorder, whose next state brings it back
// to a viewer that never saw it; there the panel lists and loads it, and
// "Delete Event" removes it from the recorder.
#include "../DocTestSupport.h"
#include "../JobTestSupport.h"
#include "CDialogSeam.h"
#include "QDialog/DlgSaveEvent.h"
#include "QVirtualDeviceInstance.h"
#include "QWidget/WidgetSearch.h"
#include "RecorderE2ESupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

// This file's own names: test programs compile several test files as one unit.
namespace widget_search_e2e_cpp
{

namespace
{
using JobTest::Items;
constexpr quint32 JOB = 101;

class SearchPanelRecorder : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    QProcessEnvironment clEnv = RecorderE2E::StubEnvironment();
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_INTERVAL_MS"), QStringLiteral("100"));
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
           RecorderE2E::StubJobsConfig({QStringLiteral("Job A")}, AssignRunType_Loop, RecorderE2E::DeviceKey("Roof")),
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()), clEnv);
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
    m_pClient.reset();
  }
  void TearDown() override
  {
    CDialogSeam::Set_Handlers({});
    CloseViewer();
    RecorderTest::TearDown();
  }

  // A viewer with this recorder as its only location, its state read and
  // the job's spectra shown live with the search on.
  void OpenViewer()
  {
    DocTest::WriteOneLocation(m_usPort);
    m_pDoc = std::make_unique<COndavisDoc>();
    ASSERT_EQ(m_pDoc->DeviceList().size(), 1);
    m_pclInstance = m_pDoc->DeviceList().first();
    const uint ulDeviceNr = m_pclInstance->Get_DeviceNr();
    m_pDoc->m_ulSelectedDevice = ulDeviceNr;
    m_pDoc->m_ulSelectedSdr = RecorderE2E::StubSdrNr();
    m_pDoc->m_ulSelectedJob = JOB;
    m_pDoc->Data()->lActiveView = 1;
    // The recorder may still be letting the previous viewer go.
    ASSERT_TRUE(DocTest::WaitFor(
        [&]()
        {
          if (m_pclInstance->Get_State() == QVirtualDeviceInstance::State_Idle && !m_pclInstance->Is_Connected())
            m_pDoc->Raw_Select_DeviceJob(ulDeviceNr, true);
          Items clJob;
          m_pclInstance->Get_JobData(JOB, clJob);
          return clJob.size() > 4;
        },
        WaitMs))
        << qPrintable(StdErr()) << qPrintable(m_pclInstance->Get_StatusText());
    m_pDoc->Slot_RealTime_NewDatPresent(ulDeviceNr, JOB);
    ASSERT_EQ(m_pDoc->Data()->astView[1].stJobCfg.stAssignRecord.AssignRecordNr, JOB);
    m_pDoc->Slot_Search_Start();
    ASSERT_TRUE(m_pDoc->Data()->bSearchActive);
    m_pBar = std::make_unique<QToolBar>();
    m_pclPanel = new QWidgetSearch(m_pDoc.get());
    m_pBar->addWidget(m_pclPanel);
    m_pBar->show();
  }
  void CloseViewer()
  {
    m_pBar.reset();
    m_pDoc.reset();
    m_pclInstance = nullptr;
  }

  Items ViewerItems()
  {
    Items clItems;
    m_pclInstance->Get_CfgItems(clItems);
    return clItems;
  }
  // The search events of the job in a configuration: configuration and
  // assignment pairs.
  static QList<QPair<StructMonitorEventCfg, StructMonitorAssignEvent>> SearchEvents(const Items &clItems)
  {
    QList<QPair<StructMonitorEventCfg, StructMonitorAssignEvent>> clEvents;
    for (const StructMonitorFileFormat &stItem : clItems)
      if (stItem.eKind == MonitorFileFormat_AssignEvent && stItem.stAssignEvent.AssignRecordNr == JOB)
        if (const StructMonitorFileFormat *pstCfg =
                JobTest::Find(clItems, MonitorFileFormat_EventCfg, stItem.stAssignEvent.EventCfgNr);
            pstCfg && pstCfg->stEventCfg.EventCfgType == EventCfgType_SpectrumTolerance)
          clEvents.append({pstCfg->stEventCfg, stItem.stAssignEvent});
    return clEvents;
  }
  bool WaitRecorderFile(const std::function<bool(const Items &)> &fnTest)
  {
    return DocTest::WaitFor(
        [&]()
        {
          StructMonitorHeader stHeader;
          Items clItems;
          return JobTest::ReadConfigFile(m_clstrConfig, stHeader, clItems) && fnTest(clItems);
        },
        WaitMs);
  }
  template <class T> T *Item(int iSlot) { return qobject_cast<T *>(m_pclPanel->Widget(iSlot)); }

  std::unique_ptr<COndavisDoc> m_pDoc;
  QVirtualDeviceInstance *m_pclInstance = nullptr;
  std::unique_ptr<QToolBar> m_pBar;
  QPointer<QWidgetSearch> m_pclPanel;
};
} // namespace

TEST_F(SearchPanelRecorder, SavedEventComesBackInTheRecordersNextStateAndIsDeleted)
{
  ASSERT_NO_FATAL_FAILURE(OpenViewer());
  // Both lines with criteria of their own.
  Item<QCheckBox>(QWidgetSearch::SearchSlot_LowerCheck)->setChecked(true);
  Item<QDoubleSpinBox>(QWidgetSearch::SearchSlot_UpperLevel)->setValue(4.5);
  Item<QDoubleSpinBox>(QWidgetSearch::SearchSlot_LowerLevel)->setValue(6.0);
  const StructSearchSettingsData stSaved = m_pclPanel->Data().stRecord.stSettings;
  ASSERT_GT(stSaved.usUpperCount, 0);
  ASSERT_GT(stSaved.usLowerCount, 0);
  ASSERT_EQ(stSaved.ulLineJobNr, JOB);

  QStringList clMessages;
  CDialogSeam::StructHandlers stHandlers;
  stHandlers.fnMessage = [&](QWidget *, QMessageBox::Icon, const QString &clstrTitle, const QString &clstrText,
                             QMessageBox::StandardButtons)
  {
    clMessages.append(clstrTitle + QLatin1Char('|') + clstrText);
    return QMessageBox::Yes;
  };
  stHandlers.fnExec = [](QDialog &clDialog)
  {
    auto *pclDialog = qobject_cast<QDlgSaveEvent *>(&clDialog);
    if (!pclDialog)
      return int(QDialog::Rejected);
    pclDialog->show();
    QObject *pclName = pclDialog->Widget(QDlgSaveEvent::EventSlot_Name);
    if (auto *pclCombo = qobject_cast<QComboBox *>(pclName))
      pclCombo->setCurrentText(QStringLiteral("b"));
    else if (auto *pclEdit = qobject_cast<QLineEdit *>(pclName))
      pclEdit->setText(QStringLiteral("b"));
    pclDialog->Raw_Button_Save();
    return pclDialog->result();
  };
  CDialogSeam::Set_Handlers(stHandlers);
  Item<QPushButton>(QWidgetSearch::SearchSlot_EventSave)->click();
  EXPECT_TRUE(clMessages.isEmpty()) << qPrintable(clMessages.join(QLatin1Char('\n')));
  ASSERT_EQ(m_pclPanel->Data().clEvents.size(), 1);
  EXPECT_EQ(Item<QComboBox>(QWidgetSearch::SearchSlot_Event)->currentText(), QStringLiteral("b"));

  // The recorder keeps a type-'9' event with the panel's criteria and both
  // lines, assigned to the shown job.
  ASSERT_TRUE(WaitRecorderFile([](const Items &clItems) { return SearchEvents(clItems).size() == 1; }))
      << qPrintable(StdErr());

  // A viewer that never saw the event learns it from the recorder's state.
  CloseViewer();
  ASSERT_NO_FATAL_FAILURE(OpenViewer());
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !SearchEvents(ViewerItems()).isEmpty(); }, WaitMs))
      << qPrintable(StdErr());
  const auto clState = SearchEvents(ViewerItems());
  ASSERT_EQ(clState.size(), 1);
  const StructMonitorEventCfg &stCfg = clState.first().first;
  const StructEventCfgTolerance &stTol = stCfg.stTolerance;
  EXPECT_STREQ(stCfg.szName, "b");
  EXPECT_EQ(stCfg.ulVersion, 2u);
  EXPECT_NE(stCfg.EventCfgNr, 0u);
  EXPECT_EQ(clState.first().second.EventCfgNr, stCfg.EventCfgNr);
  EXPECT_EQ(stTol.bUpperActive, 1);
  EXPECT_EQ(stTol.fUpperTolLevel, 4.5f);
  EXPECT_EQ(stTol.bLowerActive, 1);
  EXPECT_EQ(stTol.fLowerTolLevel, 6.0f);
  EXPECT_EQ(stTol.fUpperTolFreq, stSaved.UpperLine_ToleranceX);
  EXPECT_EQ(stTol.fFftResolution, stSaved.FftResolution);
  ASSERT_EQ(stTol.usUpperCount, stSaved.usUpperCount);
  ASSERT_EQ(stTol.usLowerCount, stSaved.usLowerCount);
  EXPECT_EQ(stTol.ausUpperPos[stTol.usUpperCount - 1], quint16(stSaved.asUpperBin[stSaved.usUpperCount - 1]));
  EXPECT_EQ(stTol.afLowerLevel[0], stSaved.afLowerLevel[0]);

  // The live view takes the location's events; the panel, opened again,
  // lists the event, and selecting it loads its criteria.
  ASSERT_EQ(m_pDoc->Raw_Load_DeviceEvents(m_pclInstance->Get_DeviceNr()), QString());
  m_pclPanel->hide();
  m_pclPanel->show();
  ASSERT_EQ(m_pclPanel->Data().clEvents.size(), 1);
  auto *pclBox = Item<QComboBox>(QWidgetSearch::SearchSlot_Event);
  ASSERT_EQ(pclBox->count(), 1);
  Item<QDoubleSpinBox>(QWidgetSearch::SearchSlot_UpperLevel)->setValue(9.0);
  EXPECT_EQ(pclBox->currentIndex(), -1); // the criteria no longer match the event
  pclBox->setCurrentIndex(0);
  EXPECT_EQ(m_pclPanel->Data().stRecord.stSettings.UpperLine_ToleranceY, 4.5f);
  EXPECT_EQ(Item<QDoubleSpinBox>(QWidgetSearch::SearchSlot_UpperLevel)->value(), 4.5);

  // Delete asks by name, as plain text, and the recorder drops it.
  Item<QPushButton>(QWidgetSearch::SearchSlot_EventDelete)->click();
  ASSERT_EQ(clMessages.size(), 1);
  EXPECT_EQ(clMessages.first(), QStringLiteral("Delete Event...|Delete event <b>?"));
  EXPECT_TRUE(m_pclPanel->Data().clEvents.isEmpty());
  EXPECT_EQ(pclBox->count(), 0);
  ASSERT_TRUE(WaitRecorderFile([](const Items &clItems)
                               { return SearchEvents(clItems).isEmpty() && JobTest::Find(clItems, MonitorFileFormat_AssignRecord, JOB); }))
      << qPrintable(StdErr());
}
} // namespace widget_search_e2e_cpp
