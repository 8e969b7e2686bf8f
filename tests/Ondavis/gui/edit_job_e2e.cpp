// The job editor offscreen in a toolbar, with the real document on loopback
// to the recorder (stub plug-in): opening a new job starts the temporary job,
// a change restarts it, Save with a name adds the job the recorder then
// holds, Cancel ends the temporary job.
#include "../DocTestSupport.h"
#include "../JobTestSupport.h"
#include "CDialogSeam.h"
#include "QVirtualDeviceInstance.h"
#include "QDialog/DlgSavePreSet.h"
#include "QWidget/WidgetEditJob.h"
#include "RecorderE2ESupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

namespace
{
using RecorderE2E::ReadAll;

class EditJobRecorder : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    m_clstrStubLog = m_clRecordDir.filePath(QStringLiteral("stub.log"));
    QProcessEnvironment clEnv = RecorderE2E::StubEnvironment();
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_INTERVAL_MS"), QStringLiteral("100"));
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_LOG"), m_clstrStubLog);
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
           RecorderE2E::StubJobsConfig({QStringLiteral("Job A")}),
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()), clEnv);
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
    m_pClient.reset();
    DocTest::ClearOwnSettings();
    QSettings clStore(QStringLiteral("Lorquist"), QCoreApplication::applicationName());
    clStore.beginGroup(QStringLiteral("DeviceList"));
    clStore.setValue(QStringLiteral("DeviceListCount"), 1);
    clStore.setValue(QStringLiteral("DeviceList_0"), QStringLiteral("TCP:127.0.0.1:%1").arg(m_usPort));
    clStore.endGroup();
    clStore.sync();
    m_pDoc = std::make_unique<COndavisDoc>();
    ASSERT_EQ(m_pDoc->DeviceList().size(), 1);
    m_pclInstance = m_pDoc->DeviceList().first();
    m_ulDeviceNr = m_pclInstance->Get_DeviceNr();
    m_pDoc->m_ulSelectedDevice = m_ulDeviceNr;
    // Connected with the receiver's description at hand.
    ASSERT_TRUE(DocTest::WaitFor(
        [&]()
        {
          if (m_pclInstance->Get_State() == QVirtualDeviceInstance::State_Idle && !m_pclInstance->Is_Connected())
            m_pDoc->Raw_Select_DeviceJob(m_ulDeviceNr, true);
          QList<StructMonitorFileFormat> clItems;
          m_pclInstance->Get_SdrItems(RecorderE2E::StubSdrNr(), clItems);
          for (const StructMonitorFileFormat &stItem : clItems)
            if (stItem.eKind == MonitorFileFormat_SdrInfo && stItem.stSdrInfo.SdrNr != 0)
              return true;
          return false;
        },
        WaitMs))
        << qPrintable(StdErr());
    m_pBar = std::make_unique<QToolBar>();
    m_pclEditor = new QWidgetEditJob(m_pDoc.get());
    m_pBar->addWidget(m_pclEditor);
    m_pBar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pBar.get()));
  }
  void TearDown() override
  {
    CDialogSeam::Set_Handlers({});
    m_pBar.reset();
    m_pDoc.reset();
    RecorderTest::TearDown();
  }
  int StubLogCount(const char *pszPrefix)
  {
    int iCount = 0;
    for (const QByteArray &clLine : ReadAll(m_clstrStubLog).split('\n'))
      iCount += clLine.startsWith(pszPrefix) ? 1 : 0;
    return iCount;
  }
  template <class T> T *Item(int iSlot) { return qobject_cast<T *>(m_pclEditor->Widget(iSlot)); }

  QString m_clstrStubLog;
  std::unique_ptr<COndavisDoc> m_pDoc;
  QVirtualDeviceInstance *m_pclInstance = nullptr;
  uint m_ulDeviceNr = 0;
  std::unique_ptr<QToolBar> m_pBar;
  QWidgetEditJob *m_pclEditor = nullptr;
};
} // namespace

TEST_F(EditJobRecorder, NewJobRunsTemporarilyRestartsOnChangeAndIsSaved)
{
  QSignalSpy clEnd(m_pclEditor, &QWidgetEditJob::Signal_EditJob_End);
  m_pDoc->Slot_EditJob_Start_BySdr(m_ulDeviceNr, RecorderE2E::StubSdrNr(), 0, 0);
  ASSERT_TRUE(m_pclEditor->Data().bValid);
  auto *pclSave = Item<QPushButton>(QWidgetEditJob::EditSlot_Save);
  ASSERT_NE(pclSave, nullptr);
  EXPECT_TRUE(pclSave->isEnabled()) << qPrintable(Item<QLabel>(QWidgetEditJob::EditSlot_Message)->text());
  EXPECT_TRUE(Item<QLabel>(QWidgetEditJob::EditSlot_Message)->text().startsWith(QStringLiteral("Measurement points:")));
  ASSERT_TRUE(DocTest::WaitFor([&]() { return StubLogCount("StartRecord") >= 2; }, WaitMs))
      << qPrintable(ReadAll(m_clstrStubLog));
  const int iStarts = StubLogCount("StartRecord");
  // A look at the toolbar for whoever asks (a folder in ONDAVIS_SHOT_DIR).
  if (const QByteArray clShots = qgetenv("ONDAVIS_SHOT_DIR"); !clShots.isEmpty())
  {
    m_pBar->resize(m_pBar->sizeHint());
    QTest::qWait(200);
    m_pBar->grab().save(QString::fromLocal8Bit(clShots) + QStringLiteral("/edit_job_toolbar.png"));
  }

  // Another FFT resolution restarts the temporary job with it.
  auto *pclFft = Item<QComboBox>(QWidgetEditJob::EditSlot_Fft);
  ASSERT_GE(pclFft->count(), 2);
  const quint16 usBefore = m_pclEditor->Data().stRecordCfg.stCentre.usResolution;
  pclFft->setCurrentIndex(pclFft->currentIndex() == 0 ? 1 : 0);
  EXPECT_NE(m_pclEditor->Data().stRecordCfg.stCentre.usResolution, usBefore);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return StubLogCount("StartRecord") > iStarts; }, WaitMs))
      << qPrintable(ReadAll(m_clstrStubLog));

  // Save with a name: the job is added and the recorder's state holds it.
  CDialogSeam::StructHandlers stHandlers;
  stHandlers.fnExec = [](QDialog &clDialog)
  {
    auto *pclInput = qobject_cast<QInputDialog *>(&clDialog);
    if (!pclInput)
      return int(QDialog::Rejected);
    pclInput->setTextValue(QStringLiteral("Edited job"));
    return int(QDialog::Accepted);
  };
  CDialogSeam::Set_Handlers(stHandlers);
  pclSave->click();
  ASSERT_EQ(clEnd.size(), 1);
  EXPECT_TRUE(clEnd.first().first().toBool());
  EXPECT_TRUE(DocTest::WaitFor(
      [&]()
      {
        QList<StructMonitorFileFormat> clItems;
        m_pclInstance->Get_CfgItems(clItems);
        for (const StructMonitorFileFormat &stItem : clItems)
          if (stItem.eKind == MonitorFileFormat_RecordCfg &&
              QByteArray(stItem.stRecordCfg.szName) == QByteArrayLiteral("Edited job") &&
              stItem.stRecordCfg.RecordCfgNr != 0 && stItem.stRecordCfg.RecordCfgNr != MONITOR_NR_TEMPORARY)
            return true;
        return false;
      },
      WaitMs));
  // The edit ended: the panel shows no valid edit.
  EXPECT_FALSE(m_pclEditor->Data().bValid);
}

TEST_F(EditJobRecorder, CancelEndsTheTemporaryJobAndOrientationKeepsTheEdit)
{
  m_pDoc->Slot_EditJob_Start_BySdr(m_ulDeviceNr, RecorderE2E::StubSdrNr(), 0, 0);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return StubLogCount("StartRecord") >= 2; }, WaitMs));
  const StructMonitorRecordCfg stBefore = m_pclEditor->Data().stRecordCfg;
  auto *pclCentre = qobject_cast<QWidget *>(m_pclEditor->Widget(QWidgetEditJob::EditSlot_Centre));
  const qreal dHorizontal = pclCentre->font().pointSizeF();
  m_pBar->setOrientation(Qt::Vertical);
  m_pclEditor->Slot_Set_Orientation(Qt::Vertical);
  pclCentre = qobject_cast<QWidget *>(m_pclEditor->Widget(QWidgetEditJob::EditSlot_Centre));
  ASSERT_NE(pclCentre, nullptr);
  EXPECT_NEAR(pclCentre->font().pointSizeF() / dHorizontal, 1.7 / 2.3, 0.05);
  EXPECT_EQ(m_pclEditor->findChild<QHBoxLayout *>(QStringLiteral("Edit_Line")), nullptr);
  EXPECT_EQ(m_pclEditor->Data().stRecordCfg.stCentre.llFreqCentre, stBefore.stCentre.llFreqCentre);
  EXPECT_EQ(m_pclEditor->Data().stRecordCfg.stCentre.usResolution, stBefore.stCentre.usResolution);
  EXPECT_TRUE(m_pclEditor->Data().bValid);

  ASSERT_EQ(m_pDoc->m_ulEditedDevice, m_ulDeviceNr);
  QSignalSpy clEnd(m_pclEditor, &QWidgetEditJob::Signal_EditJob_End);
  Item<QPushButton>(QWidgetEditJob::EditSlot_Cancel)->click();
  ASSERT_EQ(clEnd.size(), 1);
  EXPECT_FALSE(clEnd.first().first().toBool());
  // The document ended the temporary job and reloaded the panel without an edit.
  EXPECT_EQ(m_pDoc->m_ulEditedDevice, 0u);
  EXPECT_FALSE(Item<QPushButton>(QWidgetEditJob::EditSlot_Save)->isEnabled());
  EXPECT_TRUE(Item<QPushButton>(QWidgetEditJob::EditSlot_Cancel)->isEnabled());
  EXPECT_FALSE(m_pclEditor->Data().bValid);
}

TEST_F(EditJobRecorder, PresetsAreSavedMarkedAppliedAndLimited)
{
  m_pDoc->Slot_EditJob_Start_BySdr(m_ulDeviceNr, RecorderE2E::StubSdrNr(), 0, 0);
  ASSERT_TRUE(m_pclEditor->Data().bValid);
  // The save dialog answered: the preset of the edit under a name.
  CDialogSeam::StructHandlers stHandlers;
  stHandlers.fnExec = [](QDialog &clDialog)
  {
    auto *pclDialog = qobject_cast<QDlgSavePreSet *>(&clDialog);
    if (!pclDialog)
      return int(QDialog::Rejected);
    std::strcpy(pclDialog->stPreset.szName, "Wide");
    pclDialog->clPresets.append(pclDialog->stPreset);
    return int(QDialog::Accepted);
  };
  CDialogSeam::Set_Handlers(stHandlers);
  Item<QPushButton>(QWidgetEditJob::EditSlot_PresetSave)->click();
  auto *pclPreset = Item<QComboBox>(QWidgetEditJob::EditSlot_Preset);
  ASSERT_EQ(m_pDoc->Data()->clRecordPresets.size(), 1);
  EXPECT_STREQ(m_pDoc->Data()->clRecordPresets[0].szName, "Wide");
  EXPECT_EQ(pclPreset->currentText(), QStringLiteral("Wide"));
  // Persisted in the settings' preset group.
  {
    QSettings clStore(QStringLiteral("Lorquist"), QCoreApplication::applicationName());
    EXPECT_TRUE(clStore.childGroups().contains(QStringLiteral("RecordPresets")))
        << qPrintable(clStore.childGroups().join(QLatin1Char(',')));
  }

  // Another centre: the selected preset is marked changed.
  auto *pclForward = qobject_cast<QAbstractButton *>(m_pclEditor->Widget(QWidgetEditJob::EditSlot_StepForward));
  pclForward->click();
  EXPECT_EQ(pclPreset->currentText(), QStringLiteral("Wide*"));
  // Applying it again restores the centre and drops the mark.
  const qint64 llPreset = qint64(m_pDoc->Data()->clRecordPresets[0].ullCenterFrequency);
  m_pclEditor->Slot_Raw_Combo_Preset(pclPreset->currentIndex());
  EXPECT_EQ(m_pclEditor->Data().stRecordCfg.stCentre.llFreqCentre, llPreset);
  EXPECT_EQ(pclPreset->currentText(), QStringLiteral("Wide"));

  // 32 presets: "Save Preset" is disabled; deleting one enables it again.
  QList<StructRecordPreset> clMany = m_pDoc->Data()->clRecordPresets;
  while (clMany.size() < 32)
  {
    StructRecordPreset stOther = clMany[0];
    std::snprintf(stOther.szName, sizeof stOther.szName, "P%02d", int(clMany.size()));
    stOther.ullCenterFrequency += 1000000 * quint64(clMany.size());
    clMany.append(stOther);
  }
  stHandlers.fnExec = [clMany](QDialog &clDialog)
  {
    auto *pclDialog = qobject_cast<QDlgSavePreSet *>(&clDialog);
    if (!pclDialog)
      return int(QDialog::Rejected);
    pclDialog->clPresets = clMany;
    std::strcpy(pclDialog->stPreset.szName, "Wide");
    return int(QDialog::Accepted);
  };
  CDialogSeam::Set_Handlers(stHandlers);
  Item<QPushButton>(QWidgetEditJob::EditSlot_PresetSave)->click();
  EXPECT_EQ(m_pDoc->Data()->clRecordPresets.size(), 32);
  EXPECT_FALSE(Item<QPushButton>(QWidgetEditJob::EditSlot_PresetSave)->isEnabled());
  Item<QPushButton>(QWidgetEditJob::EditSlot_PresetDelete)->click();
  EXPECT_EQ(m_pDoc->Data()->clRecordPresets.size(), 31);
  EXPECT_TRUE(Item<QPushButton>(QWidgetEditJob::EditSlot_PresetSave)->isEnabled());
}

TEST_F(EditJobRecorder, SavingAnExistingJobSendsOnlyWhatChanged)
{
  QSignalSpy clEnd(m_pclEditor, &QWidgetEditJob::Signal_EditJob_End);
  m_pDoc->Slot_EditJob_Start_ByJob(m_ulDeviceNr, 101);
  ASSERT_TRUE(m_pclEditor->Data().bValid);
  const QString clstrLoaded = QString::fromUtf8(m_pclEditor->Data().stRecordCfgLoaded.szName);
  ASSERT_EQ(clstrLoaded, QStringLiteral("Job A"));
  const uint ulCfgNr = m_pclEditor->Data().stRecordCfgLoaded.RecordCfgNr;
  const auto fnAnswer = [](const QString &clstrName)
  {
    CDialogSeam::StructHandlers stHandlers;
    stHandlers.fnExec = [clstrName](QDialog &clDialog)
    {
      auto *pclInput = qobject_cast<QInputDialog *>(&clDialog);
      if (!pclInput)
        return int(QDialog::Rejected);
      pclInput->setTextValue(clstrName);
      return int(QDialog::Accepted);
    };
    CDialogSeam::Set_Handlers(stHandlers);
  };
  const auto fnNamed = [&](const char *pszName)
  {
    QList<StructMonitorFileFormat> clItems;
    m_pclInstance->Get_CfgItems(clItems);
    for (const StructMonitorFileFormat &stItem : clItems)
      if (stItem.eKind == MonitorFileFormat_RecordCfg && QByteArray(stItem.stRecordCfg.szName) == pszName)
        return stItem.stRecordCfg.RecordCfgNr;
    return 0u;
  };
  auto *pclSave = Item<QPushButton>(QWidgetEditJob::EditSlot_Save);
  if (!pclSave->isEnabled())
    GTEST_SKIP() << "the stored job does not fit the stub's table: "
                 << qPrintable(Item<QLabel>(QWidgetEditJob::EditSlot_Message)->text());
  const bool bSameSettings = m_pclEditor->Data().stRecordCfg.stCentre.usPoints ==
                                 m_pclEditor->Data().stRecordCfgLoaded.stCentre.usPoints &&
                             m_pclEditor->Data().stRecordCfg.stCentre.ulMeasureTime ==
                                 m_pclEditor->Data().stRecordCfgLoaded.stCentre.ulMeasureTime;
  fnAnswer(QStringLiteral("Renamed"));
  pclSave->click();
  ASSERT_EQ(clEnd.size(), 1);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return fnNamed("Renamed") != 0; }, WaitMs));
  if (bSameSettings)
  {
    // Only the name changed: in place, the same record number, no new job.
    EXPECT_FALSE(clEnd.first().first().toBool());
    EXPECT_EQ(fnNamed("Renamed"), ulCfgNr);
  }
  else
  {
    // The recomputed settings differ from the stored ones: replaced by a new job.
    EXPECT_TRUE(clEnd.first().first().toBool());
    EXPECT_EQ(fnNamed("Job A"), 0u);
  }
}
