// The job editor offscreen in a toolbar, with the real document on loopback
// to the recorder (stub plug-in): opening a new job starts the temporary job,
// a change restarts it, Save adds, changes, replaces or leaves the job as the
// recorder's stored configuration then shows, Cancel ends the temporary job,
// a temporary job that cannot start ends the edit, presets apply across
// receivers, the extra settings, help and colours.
#include "../DocTestSupport.h"
#include "../EditJobTestSupport.h"
#include "../JobTestSupport.h"
#include "CDialogSeam.h"
#include "QDialog/DlgRecordExtra.h"
#include "QDialog/DlgSavePreSet.h"
#include "QVirtualDeviceInstance.h"
#include "QWidget/WidgetEditJob.h"
#include "RecordTexts.h"
#include "RecorderE2ESupport.h"
#include "WidgetPaintWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <cstring>

// This file's own names: test programs compile several test files as one unit.
namespace edit_job_e2e_cpp
{

namespace
{
using RecorderE2E::ReadAll;

class EditJobRecorder : public RecorderE2E::RecorderTest
{
protected:
  // The recorder's device configuration and stub settings; a test fixture may
  // change them before the recorder starts.
  virtual void Configure(QByteArray &clConfig, QProcessEnvironment &clEnv)
  {
    Q_UNUSED(clEnv);
    clConfig = RecorderE2E::StubJobsConfig({QStringLiteral("Job A")});
  }

  // The receiver as the tests need it before an edit opens: found by the
  // recorder (until then it is only listed, and a temporary job cannot start).
  virtual bool ReceiverReady(const StructMonitorSdrInfo &stSdr) { return DeviceItems::Is_Detected(stSdr); }

  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    m_clstrStubLog = m_clRecordDir.filePath(QStringLiteral("stub.log"));
    m_clstrCfgLog = m_clRecordDir.filePath(QStringLiteral("stub_cfg.log"));
    QProcessEnvironment clEnv = RecorderE2E::StubEnvironment();
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_INTERVAL_MS"), QStringLiteral("100"));
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_LOG"), m_clstrStubLog);
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_CFG_LOG"), m_clstrCfgLog);
    QByteArray clConfig;
    Configure(clConfig, clEnv);
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"), clConfig,
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()), clEnv);
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
    m_pClient.reset();
    EditJobTest::ListRecorder(m_usPort);
    m_pDoc = std::make_unique<COndavisDoc>();
    ASSERT_EQ(m_pDoc->DeviceList().size(), 1);
    m_pclInstance = m_pDoc->DeviceList().first();
    m_ulDeviceNr = m_pclInstance->Get_DeviceNr();
    m_pDoc->m_ulSelectedDevice = m_ulDeviceNr;
    // Connected with the receiver's description at hand.
    ASSERT_EQ(EditJobTest::WaitReceiver(
                  *m_pDoc, m_pclInstance,
                  [this](const StructMonitorSdrInfo &stSdr)
                  { return stSdr.SdrNr == RecorderE2E::StubSdrNr() && ReceiverReady(stSdr); },
                  WaitMs),
              RecorderE2E::StubSdrNr())
        << qPrintable(StdErr());
    m_pclEditor = EditJobTest::ShowEditor(m_pDoc.get(), m_pBar);
    ASSERT_NE(m_pclEditor, nullptr);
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
  // Selects the item of a combo box that carries iValue.
  void Pick(int iSlot, int iValue)
  {
    auto *pclBox = Item<QComboBox>(iSlot);
    const int iIndex = pclBox->findData(iValue);
    ASSERT_GE(iIndex, 0) << iValue;
    pclBox->setCurrentIndex(iIndex);
  }
  // What a save sent to the recorder.
  enum EnumSent
  {
    Sent_Nothing,
    Sent_InPlace,
    Sent_Replacement,
    Sent_Discarded, // Cancel instead of Save
  };
  QString Message() { return Item<QLabel>(QWidgetEditJob::EditSlot_Message)->text(); }

  JobTest::Items Stored() { return EditJobTest::Stored(m_clstrConfig); }
  // The stored assignment and record of a named job, once the recorder holds it.
  bool StoredJob(const char *pszName, StructMonitorAssignRecord &stAssign, StructMonitorRecordCfg &stCfg)
  {
    const JobTest::Items clItems = Stored();
    for (const StructMonitorFileFormat &stItem : clItems)
      if (stItem.eKind == MonitorFileFormat_RecordCfg && QByteArray(stItem.stRecordCfg.szName) == pszName)
        for (const StructMonitorFileFormat &stOther : clItems)
          if (stOther.eKind == MonitorFileFormat_AssignRecord &&
              stOther.stAssignRecord.RecordCfgNr == stItem.stRecordCfg.RecordCfgNr)
          {
            stCfg = stItem.stRecordCfg;
            stAssign = stOther.stAssignRecord;
            return true;
          }
    return false;
  }
  // The document's items of a job, with its receiver, as an edit needs them.
  bool JobItemsReady(quint32 ulAssignNr)
  {
    QList<StructMonitorFileFormat> clItems;
    m_pclInstance->Get_JobItems(ulAssignNr, clItems);
    bool bSdr = false, bAssign = false;
    for (const StructMonitorFileFormat &stItem : clItems)
    {
      bSdr = bSdr || (stItem.eKind == MonitorFileFormat_SdrInfo && stItem.stSdrInfo.SdrNr != 0);
      bAssign = bAssign ||
                (stItem.eKind == MonitorFileFormat_AssignRecord && stItem.stAssignRecord.AssignRecordNr == ulAssignNr);
    }
    return bSdr && bAssign;
  }
  // The document holds the job as the recorder stored it: an edit opened
  // now starts from it.
  bool DocHolds(const StructMonitorAssignRecord &stStored, const StructMonitorRecordCfg &stStoredCfg)
  {
    if (!JobItemsReady(stStored.AssignRecordNr))
      return false;
    QList<StructMonitorFileFormat> clItems;
    m_pclInstance->Get_JobItems(stStored.AssignRecordNr, clItems);
    for (const StructMonitorFileFormat &stItem : clItems)
    {
      const StructMonitorAssignRecord &a = stItem.stAssignRecord;
      if (stItem.eKind == MonitorFileFormat_AssignRecord &&
          (a.SdrGain != stStored.SdrGain || a.sAttenuator != stStored.sAttenuator ||
           a.sLevelOffset != stStored.sLevelOffset || a.ucRunType != stStored.ucRunType))
        return false;
      if (stItem.eKind == MonitorFileFormat_RecordCfg &&
          std::strncmp(stItem.stRecordCfg.szName, stStoredCfg.szName, sizeof stStoredCfg.szName) != 0)
        return false;
    }
    return true;
  }
  bool StoredHasAssign(quint32 ulAssignNr)
  {
    for (const StructMonitorFileFormat &stItem : Stored())
      if (stItem.eKind == MonitorFileFormat_AssignRecord && stItem.stAssignRecord.AssignRecordNr == ulAssignNr)
        return true;
    return false;
  }
  // Lines of the stub's configuration log that hold every one of the texts.
  int CfgLogCount(const QStringList &clstrlParts)
  {
    int iCount = 0;
    for (const QByteArray &clLine : ReadAll(m_clstrCfgLog).split('\n'))
    {
      bool bAll = !clLine.isEmpty();
      for (const QString &clstrPart : clstrlParts)
        bAll = bAll && clLine.contains(clstrPart.toUtf8());
      iCount += bAll ? 1 : 0;
    }
    return iCount;
  }
  static void AnswerName(const QString &clstrName, std::function<int(QDialog &)> fnOther = {})
  {
    EditJobTest::AnswerName(clstrName, std::move(fnOther));
  }

  QString m_clstrStubLog;
  QString m_clstrCfgLog;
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
  // The stored job on the receiver records nothing while the editor is open:
  // the editor says so once the recorder reports it paused.
  EXPECT_TRUE(DocTest::WaitFor(
      [&]()
      {
        return Item<QLabel>(QWidgetEditJob::EditSlot_Message)
            ->text()
            .endsWith(QStringLiteral("\nRecording of Job A is paused while the editor is open."));
      },
      WaitMs))
      << qPrintable(Item<QLabel>(QWidgetEditJob::EditSlot_Message)->text());
  // A look at the toolbar for whoever asks (a folder in ONDAVIS_SHOT_DIR).
  if (const QByteArray clShots = qgetenv("ONDAVIS_SHOT_DIR"); !clShots.isEmpty())
  {
    m_pBar->resize(m_pBar->sizeHint());
    EXPECT_TRUE(WidgetPaintWait::Settle(m_pBar.get())); // laid out at its new size; the grab paints it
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
  int iTitleRoom = -1; // width left for the title beside an icon and three title-bar buttons
  stHandlers.fnExec = [&iTitleRoom](QDialog &clDialog)
  {
    auto *pclInput = qobject_cast<QInputDialog *>(&clDialog);
    if (!pclInput)
      return int(QDialog::Rejected);
    QFont clBold = clDialog.font();
    clBold.setBold(true);
    const QFontMetrics clMetrics(clBold);
    const int iWidth = qMax(clDialog.minimumWidth(), clDialog.sizeHint().width());
    iTitleRoom = iWidth - 4 * clMetrics.height() - clMetrics.horizontalAdvance(clDialog.windowTitle());
    pclInput->setTextValue(QStringLiteral("Edited job"));
    return int(QDialog::Accepted);
  };
  QStringList clMessages;
  stHandlers.fnMessage =
      [&](QWidget *, QMessageBox::Icon, const QString &, const QString &clstrText, QMessageBox::StandardButtons)
  {
    clMessages.append(clstrText);
    return QMessageBox::Ok;
  };
  CDialogSeam::Set_Handlers(stHandlers);
  pclSave->click();
  // The edit ends once the recorder has answered the save.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clEnd.size() >= 1; }, WaitMs)) << qPrintable(StdErr());
  ASSERT_EQ(clEnd.size(), 1);
  EXPECT_TRUE(clEnd.first().first().toBool()) << qPrintable(clMessages.join(QLatin1Char('\n')));
  // The name dialog is wide enough for its whole title.
  EXPECT_GE(iTitleRoom, 96);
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
  EXPECT_EQ(m_pclEditor->findChild<QLayout *>(QStringLiteral("Edit_Line")), nullptr);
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

namespace
{
// Runs the real extra-settings dialog: shown, its fields set by fnFill, Ok.
std::function<int(QDialog &)> ExtraDialog(std::function<void(QDlgRecordExtra &)> fnFill)
{
  return [fnFill](QDialog &clDialog)
  {
    auto *pclExtra = qobject_cast<QDlgRecordExtra *>(&clDialog);
    if (!pclExtra)
      return int(QDialog::Rejected);
    pclExtra->show();
    fnFill(*pclExtra);
    pclExtra->Raw_Button_Ok();
    pclExtra->hide();
    return pclExtra->result();
  };
}
} // namespace

// Save by what changed, read back from the configuration the recorder stores:
// a new edit adds a job; an unchanged job under its own name sends nothing; a
// new name, gain, attenuator or insertion loss change the job in place;
// another run type or centre replace it by a new job.
TEST_F(EditJobRecorder, SaveSendsWhatChanged)
{
  QSignalSpy clEnd(m_pclEditor, &QWidgetEditJob::Signal_EditJob_End);
  auto *pclSave = Item<QPushButton>(QWidgetEditJob::EditSlot_Save);
  StructMonitorAssignRecord stAssign{};
  StructMonitorRecordCfg stCfg{};

  m_pDoc->m_ulSelectedSdr = RecorderE2E::StubSdrNr(); // the receiver's row, as the panel selects it
  m_pDoc->Slot_EditJob_Start_BySdr(m_ulDeviceNr, RecorderE2E::StubSdrNr(), 0, 0);
  ASSERT_TRUE(pclSave->isEnabled()) << qPrintable(Message());
  // An empty name sends nothing and keeps the edit.
  AnswerName(QString());
  pclSave->click();
  EXPECT_EQ(clEnd.size(), 0);
  EXPECT_TRUE(m_pclEditor->Data().bValid);
  AnswerName(QStringLiteral("Base"));
  pclSave->click();
  // The edit ends once the recorder has answered the save.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clEnd.size() >= 1; }, WaitMs)) << qPrintable(StdErr());
  ASSERT_EQ(clEnd.size(), 1);
  EXPECT_TRUE(clEnd.takeFirst().first().toBool());
  ASSERT_TRUE(DocTest::WaitFor([&]() { return StoredJob("Base", stAssign, stCfg); }, WaitMs)) << qPrintable(StdErr());
  quint32 ulAssignNr = stAssign.AssignRecordNr;
  // The device tree moves to the new job.
  EXPECT_EQ(m_pDoc->m_ulSelectedJob, ulAssignNr);
  const qint64 llBaseCentre = stCfg.stCentre.llFreqCentre;
  const quint64 ullSpan = stCfg.stCentre.ullSpan;
  EXPECT_EQ(stAssign.ucRunType, AssignRunType_Loop);

  struct StructRow
  {
    const char *pszCase;
    std::function<void()> fnChange;
    std::function<int(QDialog &)> fnExtra; // answers the extra-settings dialog
    const char *pszName;
    EnumSent eSent;
    std::function<bool(const StructMonitorAssignRecord &, const StructMonitorRecordCfg &)> fnStored;
  };
  const auto fnExtraButton = [this]() { Item<QPushButton>(QWidgetEditJob::EditSlot_Extra)->click(); };
  const StructRow astRows[] = {
      {"unchanged under its own name", {}, {}, "Base", Sent_Nothing, {}},
      {"renamed",
       {},
       {},
       "Renamed",
       Sent_InPlace,
       [&](const StructMonitorAssignRecord &, const StructMonitorRecordCfg &stR)
       { return stR.stCentre.llFreqCentre == llBaseCentre; }},
      {"gain",
       [&]() { Pick(QWidgetEditJob::EditSlot_Gain, 25); },
       {},
       "Renamed",
       Sent_InPlace,
       [](const StructMonitorAssignRecord &stA, const StructMonitorRecordCfg &) { return stA.SdrGain == 25; }},
      {"attenuator",
       [&]() { Pick(QWidgetEditJob::EditSlot_Attenuator, 10); },
       {},
       "Renamed",
       Sent_InPlace,
       [](const StructMonitorAssignRecord &stA, const StructMonitorRecordCfg &)
       { return stA.sAttenuator == 10 && stA.SdrGain == 25; }},
      {"insertion loss", fnExtraButton,
       ExtraDialog(
           [](QDlgRecordExtra &clDialog)
           { qobject_cast<QDoubleSpinBox *>(clDialog.Widget(QDlgRecordExtra::ExtraSlot_Loss))->setValue(1.5); }),
       "Renamed", Sent_InPlace,
       [](const StructMonitorAssignRecord &stA, const StructMonitorRecordCfg &) { return stA.sLevelOffset == 150; }},
      {"periodic", fnExtraButton,
       ExtraDialog(
           [](QDlgRecordExtra &clDialog)
           { qobject_cast<QComboBox *>(clDialog.Widget(QDlgRecordExtra::ExtraSlot_RunType))->setCurrentIndex(1); }),
       "Renamed", Sent_Replacement,
       [](const StructMonitorAssignRecord &stA, const StructMonitorRecordCfg &)
       { return stA.ucRunType == AssignRunType_Periodic && stA.tPeriod == 60000 && stA.sLevelOffset == 150; }},
      {"centre",
       [this]()
       { qobject_cast<QAbstractButton *>(m_pclEditor->Widget(QWidgetEditJob::EditSlot_StepForward))->click(); },
       {},
       "Renamed",
       Sent_Replacement,
       [&](const StructMonitorAssignRecord &stA, const StructMonitorRecordCfg &stR)
       {
         return stR.stCentre.llFreqCentre == llBaseCentre + qint64(ullSpan) &&
                stA.ucRunType == AssignRunType_Periodic && stA.SdrGain == 25;
       }},
  };
  for (const StructRow &stRow : astRows)
  {
    SCOPED_TRACE(stRow.pszCase);
    ASSERT_TRUE(DocTest::WaitFor([&]() { return DocHolds(stAssign, stCfg); }, WaitMs));
    m_pDoc->Slot_EditJob_Start_ByJob(m_ulDeviceNr, ulAssignNr);
    ASSERT_TRUE(m_pclEditor->Data().bValid);
    ASSERT_TRUE(pclSave->isEnabled()) << qPrintable(Message());
    AnswerName(QString::fromUtf8(stRow.pszName), stRow.fnExtra);
    if (stRow.fnChange)
      stRow.fnChange();
    ASSERT_TRUE(pclSave->isEnabled()) << qPrintable(Message());
    const QByteArray clBefore = ReadAll(m_clstrConfig);
    pclSave->click();
    // The edit ends once the recorder has answered the save.
    ASSERT_TRUE(DocTest::WaitFor([&]() { return clEnd.size() >= 1; }, WaitMs)) << qPrintable(StdErr());
    ASSERT_EQ(clEnd.size(), 1);
    EXPECT_EQ(clEnd.takeFirst().first().toBool(), stRow.eSent == Sent_Replacement);
    EXPECT_FALSE(m_pclEditor->Data().bValid);
    switch (stRow.eSent)
    {
    case Sent_Nothing:
    case Sent_Discarded:
      EXPECT_EQ(ReadAll(m_clstrConfig), clBefore);
      EXPECT_TRUE(StoredHasAssign(ulAssignNr));
      break;
    case Sent_InPlace:
      ASSERT_TRUE(DocTest::WaitFor(
          [&]()
          {
            return StoredJob(stRow.pszName, stAssign, stCfg) && stAssign.AssignRecordNr == ulAssignNr &&
                   stRow.fnStored(stAssign, stCfg);
          },
          WaitMs))
          << "stored: assignment " << stAssign.AssignRecordNr << " of " << ulAssignNr << ", gain " << stAssign.SdrGain
          << ", attenuator " << stAssign.sAttenuator << ", loss " << stAssign.sLevelOffset;
      break;
    case Sent_Replacement:
      ASSERT_TRUE(DocTest::WaitFor(
          [&]()
          {
            return StoredJob(stRow.pszName, stAssign, stCfg) && stAssign.AssignRecordNr != ulAssignNr &&
                   !StoredHasAssign(ulAssignNr) && stRow.fnStored(stAssign, stCfg);
          },
          WaitMs))
          << qPrintable(StdErr());
      ulAssignNr = stAssign.AssignRecordNr;
      break;
    }
  }
}

namespace
{
StructRecordPreset OtherReceiverPreset(const char *pszName, quint8 ucBitMap, qint16 sGain, qint16 sAttenuator)
{
  StructRecordPreset stPreset;
  std::snprintf(stPreset.szName, sizeof stPreset.szName, "%s", pszName);
  stPreset.ulOptions = 0x1F;
  stPreset.ulSdrNr = 4242; // not the stub's receiver
  stPreset.ullCenterFrequency = 433000000;
  stPreset.ullBandwidth = 5000000; // wider than the stub's 2 MHz row
  stPreset.fFftResolution = 1171.875f;
  stPreset.fFftBandwidth = 40000000.0f;
  stPreset.ucFftBitMap = ucBitMap;
  stPreset.usFftHandle = 0x53; // a code of the other receiver's table
  stPreset.ucSdrReceiver = 2;  // the stub has one receiver and one stream
  stPreset.ucSdrStream = 1;
  stPreset.sSdrGain = sGain;
  stPreset.sAttenuator = sAttenuator;
  stPreset.sInsertionLoss = 250;
  return stPreset;
}
} // namespace

// Presets of another receiver applied to the stub: the centre is kept, span and
// resolution are looked up in the stub's table (an HDR preset falls back to
// normal mode, mode byte 2), gain only within an offered range, the nearest
// offered attenuator, receiver and stream only when the stub has that many.
// The temporary job restarts with the result.
TEST_F(EditJobRecorder, PresetsApplyAcrossReceivers)
{
  m_pDoc->Slot_EditJob_Start_BySdr(m_ulDeviceNr, RecorderE2E::StubSdrNr(), 0, 0);
  ASSERT_TRUE(m_pclEditor->Data().bValid);
  const QList<StructRecordPreset> clPresets = {
      OtherReceiverPreset("Other HDR", RECORD_DETECTOR_HDR, 25, 7),
      OtherReceiverPreset("Other normal", RECORD_DETECTOR_MAX, 25, 7),
      OtherReceiverPreset("Other out of range", RECORD_DETECTOR_MAX, 55, -32768),
  };
  CDialogSeam::StructHandlers stHandlers;
  stHandlers.fnExec = [clPresets](QDialog &clDialog)
  {
    auto *pclDialog = qobject_cast<QDlgSavePreSet *>(&clDialog);
    if (!pclDialog)
      return int(QDialog::Rejected);
    pclDialog->clPresets = clPresets;
    std::strcpy(pclDialog->stPreset.szName, "Other HDR");
    return int(QDialog::Accepted);
  };
  CDialogSeam::Set_Handlers(stHandlers);
  Item<QPushButton>(QWidgetEditJob::EditSlot_PresetSave)->click();
  ASSERT_EQ(m_pDoc->Data()->clRecordPresets.size(), 3);
  auto *pclPreset = Item<QComboBox>(QWidgetEditJob::EditSlot_Preset);
  const auto fnApply = [&](const char *pszName)
  {
    const int iIndex = pclPreset->findText(QString::fromUtf8(pszName));
    ASSERT_GE(iIndex, 0);
    pclPreset->setCurrentIndex(iIndex);
    m_pclEditor->Slot_Raw_Combo_Preset(iIndex);
  };
  const StructEditJobData &d = m_pclEditor->Data();

  ASSERT_NO_FATAL_FAILURE(fnApply("Other HDR"));
  EXPECT_EQ(d.stRecordCfg.stCentre.llFreqCentre, 433000000);
  EXPECT_EQ(d.stRecordCfg.stCentre.ucDetector, RECORD_DETECTOR_MAX);
  {
    quint64 ullSpan = 5000000;
    bool bHdr = true;
    const quint16 usCode = Record_Find_Preset(ullSpan, 1171.875f, bHdr, d.stSdr);
    ASSERT_NE(usCode, RECORD_PRESET_NONE);
    EXPECT_FALSE(bHdr); // the stub has no HDR row
    EXPECT_EQ(d.stRecordCfg.stCentre.ullSpan, ullSpan);
    EXPECT_EQ(d.stRecordCfg.stCentre.usResolution, usCode);
  }
  EXPECT_FLOAT_EQ(EditJobRules::CodeResolution(d.stSdr, d.stRecordCfg.stCentre.usResolution), 1171.875f);
  EXPECT_FALSE(Item<QCheckBox>(QWidgetEditJob::EditSlot_Hdr)->isVisible());
  EXPECT_EQ(d.stExtra.ucReceiver, 0);
  EXPECT_EQ(d.stExtra.ucStream, 0);
  EXPECT_TRUE(Item<QPushButton>(QWidgetEditJob::EditSlot_Save)->isEnabled()) << qPrintable(Message());
  EXPECT_TRUE(DocTest::WaitFor([&]() { return CfgLogCount({QStringLiteral("centre=433000000")}) > 0; }, WaitMs))
      << qPrintable(ReadAll(m_clstrCfgLog));

  ASSERT_NO_FATAL_FAILURE(fnApply("Other normal"));
  EXPECT_EQ(d.stAssign.SdrGain, 25);
  EXPECT_EQ(d.stAssign.sAttenuator, 10); // nearest of 0 and 10
  EXPECT_EQ(d.stAssign.sLevelOffset, 250);
  EXPECT_EQ(d.stExtra.ucReceiver, 0);
  EXPECT_TRUE(DocTest::WaitFor(
      [&]() {
        return CfgLogCount({QStringLiteral("centre=433000000"), QStringLiteral("gain=25 ")}) > 0;
      },
      WaitMs))
      << qPrintable(ReadAll(m_clstrCfgLog));

  // A gain outside every offered range and an unset attenuator leave them.
  ASSERT_NO_FATAL_FAILURE(fnApply("Other out of range"));
  EXPECT_EQ(d.stAssign.SdrGain, 25);
  EXPECT_EQ(d.stAssign.sAttenuator, 10);
  // The edit now differs from that preset (its gain was not taken): marked.
  EXPECT_EQ(pclPreset->currentText(), QStringLiteral("Other out of range*"));
}

// Extra settings: the insertion loss restarts the temporary job with it; a
// frozen periodic job keeps its run type through the dialog and a save.
TEST_F(EditJobRecorder, ExtraSettingsRestartAndKeepTheRunType)
{
  m_pDoc->Slot_EditJob_Start_BySdr(m_ulDeviceNr, RecorderE2E::StubSdrNr(), 0, 0);
  ASSERT_TRUE(m_pclEditor->Data().bValid);
  AnswerName(QStringLiteral("Periodic"),
             ExtraDialog(
                 [](QDlgRecordExtra &clDialog)
                 {
                   qobject_cast<QDoubleSpinBox *>(clDialog.Widget(QDlgRecordExtra::ExtraSlot_Loss))->setValue(-3.25);
                   qobject_cast<QComboBox *>(clDialog.Widget(QDlgRecordExtra::ExtraSlot_RunType))->setCurrentIndex(1);
                   qobject_cast<QSpinBox *>(clDialog.Widget(QDlgRecordExtra::ExtraSlot_Interval))->setValue(120);
                 }));
  Item<QPushButton>(QWidgetEditJob::EditSlot_Extra)->click();
  EXPECT_EQ(m_pclEditor->Data().stAssign.sLevelOffset, -325);
  EXPECT_EQ(m_pclEditor->Data().stExtra.ucRunType, AssignRunType_Periodic);
  EXPECT_TRUE(DocTest::WaitFor([&]() { return CfgLogCount({QStringLiteral("offset=-325 ")}) > 0; }, WaitMs))
      << qPrintable(ReadAll(m_clstrCfgLog));
  QSignalSpy clEnd(m_pclEditor, &QWidgetEditJob::Signal_EditJob_End);
  Item<QPushButton>(QWidgetEditJob::EditSlot_Save)->click();
  // The edit ends once the recorder has answered the save.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clEnd.size() >= 1; }, WaitMs)) << qPrintable(StdErr());
  ASSERT_EQ(clEnd.size(), 1);
  StructMonitorAssignRecord stAssign{};
  StructMonitorRecordCfg stCfg{};
  ASSERT_TRUE(DocTest::WaitFor([&]() { return StoredJob("Periodic", stAssign, stCfg); }, WaitMs));
  EXPECT_EQ(stAssign.ucRunType, AssignRunType_Periodic);
  EXPECT_EQ(stAssign.tPeriod, 120000);

  // Frozen by the operator: the dialog sees a periodic job and Ok keeps it
  // periodic; the frozen bit goes back as it was.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return JobItemsReady(stAssign.AssignRecordNr); }, WaitMs));
  // As the device panel's stop command does.
  StructMonitorAssignRecord stFrozen = stAssign;
  stFrozen.ucRunType |= AssignRunType_Frozen;
  ASSERT_EQ(m_pDoc->Raw_Change_Job(m_ulDeviceNr, stFrozen, stCfg), QString());
  ASSERT_TRUE(DocTest::WaitFor(
      [&]() { return StoredJob("Periodic", stAssign, stCfg) && (stAssign.ucRunType & AssignRunType_Frozen) != 0; },
      WaitMs));
  // The panel's tree shows the job frozen once the document holds it so.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return DocHolds(stAssign, stCfg); }, WaitMs));
  int iShownType = -1;
  AnswerName(
      QStringLiteral("Periodic"),
      ExtraDialog(
          [&](QDlgRecordExtra &clDialog)
          {
            iShownType =
                qobject_cast<QComboBox *>(clDialog.Widget(QDlgRecordExtra::ExtraSlot_RunType))->currentData().toInt();
            qobject_cast<QDoubleSpinBox *>(clDialog.Widget(QDlgRecordExtra::ExtraSlot_Loss))->setValue(1.0);
          }));
  m_pDoc->Slot_EditJob_Start_ByJob(m_ulDeviceNr, stAssign.AssignRecordNr);
  ASSERT_TRUE(m_pclEditor->Data().bValid);
  Item<QPushButton>(QWidgetEditJob::EditSlot_Extra)->click();
  EXPECT_EQ(iShownType, AssignRunType_Periodic);
  const quint32 ulAssignNr = stAssign.AssignRecordNr;
  Item<QPushButton>(QWidgetEditJob::EditSlot_Save)->click();
  // The edit ends once the recorder has answered the save.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clEnd.size() >= 2; }, WaitMs)) << qPrintable(StdErr());
  ASSERT_EQ(clEnd.size(), 2);
  EXPECT_FALSE(clEnd.last().first().toBool()); // only the insertion loss: in place
  ASSERT_TRUE(DocTest::WaitFor([&]() { return StoredJob("Periodic", stAssign, stCfg) && stAssign.sLevelOffset == 100; },
                               WaitMs));
  EXPECT_EQ(stAssign.AssignRecordNr, ulAssignNr);
  EXPECT_EQ(stAssign.ucRunType, AssignRunType_Periodic | AssignRunType_Frozen);
  EXPECT_EQ(stAssign.tPeriod, 120000);
}

// The help bubble names the Save button; the help button takes the scheme's
// colour and shows only while the document's help option is on.
TEST_F(EditJobRecorder, HelpAndColours)
{
  QString clstrHelp;
  QWidget *pclOwner = nullptr;
  CDialogSeam::StructHandlers stHandlers;
  stHandlers.fnWhatsThis = [&](const QPoint &, const QString &clstrText, QWidget *pclWidget)
  {
    clstrHelp = clstrText;
    pclOwner = pclWidget;
  };
  CDialogSeam::Set_Handlers(stHandlers);
  ASSERT_TRUE(m_pDoc->ShowInitialHelp());
  m_pDoc->Slot_EditJob_Start_BySdr(m_ulDeviceNr, RecorderE2E::StubSdrNr(), 0, 0);
  // Opening an editable job shows the help a moment later.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !clstrHelp.isEmpty(); }, WaitMs));
  EXPECT_TRUE(clstrHelp.contains(QStringLiteral("'<b>Save Job</b>'"))) << qPrintable(clstrHelp);
  EXPECT_EQ(pclOwner, m_pclEditor->Widget(QWidgetEditJob::EditSlot_Centre));

  auto *pclHelp = Item<QPushButton>(QWidgetEditJob::EditSlot_Help);
  EXPECT_TRUE(pclHelp->isVisible());
  m_pclEditor->Slot_Raw_colorSchemeChanged(CColorScheme::Scheme_Dark);
  EXPECT_EQ(pclHelp->palette().color(QPalette::Button).rgb(), QColor(0x00, 0x82, 0xB9).rgb());
  m_pclEditor->Slot_Raw_colorSchemeChanged(CColorScheme::Scheme_Light);
  EXPECT_EQ(pclHelp->palette().color(QPalette::Button).rgb(), QColor(0x9B, 0xC8, 0xE9).rgb());
  // Still light after the delayed update of the change to dark, the first
  // to come: it paints over a colour set here, which shows that it came.
  QPalette clMarked = pclHelp->palette();
  clMarked.setColor(QPalette::Button, QColor(Qt::red));
  pclHelp->setPalette(clMarked);
  ASSERT_TRUE(DocTest::WaitFor(
      [&]() { return pclHelp->palette().color(QPalette::Button).rgb() != QColor(Qt::red).rgb(); }, WaitMs));
  EXPECT_EQ(pclHelp->palette().color(QPalette::Button).rgb(), QColor(0x9B, 0xC8, 0xE9).rgb());
  m_pDoc->Data()->bShowInitialHelp = false;
  emit m_pDoc->Signal_HelpOptionChanged();
  EXPECT_FALSE(pclHelp->isVisible());
  clstrHelp.clear();
  m_pclEditor->Slot_Show_Help();
  EXPECT_FALSE(clstrHelp.isEmpty()); // asked for, it still shows
}

namespace
{
// The stub's receiver with these jobs (assignment number, record), each in a loop.
QByteArray StubReceiverJobs(const QList<QPair<quint32, StructMonitorRecordCfg>> &clJobs)
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("record.zyncfg"));
  CCardevoConfig clWriter;
  RecorderE2E::BeginConfig(clWriter, clstrPath, RecorderE2E::RoofNr(), RecorderE2E::StubSdrNr(), "Stub", "STUB0001");
  for (const auto &stJob : clJobs)
  {
    auto pstRecord = RecorderE2E::BlankRecord(MonitorFileFormat_RecordCfg);
    pstRecord->stRecordCfg = stJob.second;
    pstRecord->stRecordCfg.ulVersion = 1;
    EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
    RecorderE2E::WriteLoopAssignment(clWriter, RecorderE2E::RoofNr(), stJob.first, stJob.second.RecordCfgNr,
                                     RecorderE2E::StubSdrNr());
  }
  EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  return RecorderE2E::ReadAll(clstrPath);
}
} // namespace

// An older record in start/stop form without a bandwidth is shown in the
// middle of the receiver's range, where the operator can correct it.
class EditJobOlderRecord : public EditJobRecorder
{
protected:
  void Configure(QByteArray &clConfig, QProcessEnvironment &) override
  {
    StructMonitorRecordCfg stCfg{};
    stCfg.RecordCfgNr = 1;
    std::snprintf(stCfg.szName, sizeof stCfg.szName, "Old");
    stCfg.RecordCfgType = RecordCfgType_Spectrum;
    stCfg.stRange.llFreqStart = 3000000000; // outside the stub's 1 MHz .. 2 GHz
    stCfg.stRange.llFreqStop = 3000000000;
    stCfg.stRange.usPoints = 256;
    stCfg.stRange.ucBinsPerPoint = 1;
    stCfg.stRange.ucDetector = RECORD_DETECTOR_MAX;
    clConfig = StubReceiverJobs({{101, stCfg}});
  }
};

TEST_F(EditJobOlderRecord, ShownInTheMiddleOfTheRange)
{
  ASSERT_TRUE(DocTest::WaitFor([&]() { return JobItemsReady(101); }, WaitMs));
  m_pDoc->Slot_EditJob_Start_ByJob(m_ulDeviceNr, 101);
  ASSERT_TRUE(m_pclEditor->Data().bValid);
  auto *pclCentre = qobject_cast<QDoubleSpinBox *>(m_pclEditor->Widget(QWidgetEditJob::EditSlot_Centre));
  EXPECT_DOUBLE_EQ(pclCentre->value(), 1000.5);
  EXPECT_TRUE(Item<QPushButton>(QWidgetEditJob::EditSlot_Save)->isEnabled()) << qPrintable(Message());
  EXPECT_EQ(m_pclEditor->Data().stRecordCfg.stCentre.llFreqCentre, 1000500000);
  EXPECT_EQ(m_pclEditor->Data().stRecordCfg.RecordCfgType, RecordCfgType_SpectrumCentre);
}

// A receiver the recorder lists but cannot find: the temporary job cannot
// start, the document's text goes to the status bar and the edit ends a
// moment later.
class EditJobAbsentReceiver : public EditJobRecorder
{
protected:
  bool ReceiverReady(const StructMonitorSdrInfo &) override { return true; }
  void Configure(QByteArray &clConfig, QProcessEnvironment &clEnv) override
  {
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_DEVICES"), QStringLiteral("0"));
    // The receiver as an earlier search described it.
    StructMonitorFileFormat stSdr = DeviceItems::Raw_Make_Item(MonitorFileFormat_SdrInfo);
    StructMonitorSdrInfo &s = stSdr.stSdrInfo;
    s.ulVersion = 2;
    s.SdrNr = RecorderE2E::StubSdrNr();
    std::snprintf(s.SdrHw, sizeof s.SdrHw, "Stub");
    std::snprintf(s.SdrSer, sizeof s.SdrSer, "STUB0001");
    constexpr quint16 NORMAL = SDRINFO_ENTRY_PRESENT | SDRINFO_ENTRY_NO_HDR;
    s.aRange[0] = {NORMAL, 1000, 2000000, 1, 0, 0, {}};
    s.aGain[0] = {NORMAL, 0, 0, 0, 0, 40, 1, {}};
    s.aFftRow[0].usFlags = NORMAL | SDRINFO_FFT_JOIN_STEPS;
    s.aFftRow[0].fMaxSpan = 2000000.0f;
    s.aFftRow[0].fSampleRate = 2400000.0f;
    for (int i = 0; i < 4; ++i)
      s.aFftRow[0].afResolution[i] = 2400000.0f / float(1024 << i);
    StructMonitorRecordCfg stCfg{};
    stCfg.ulVersion = 1;
    stCfg.RecordCfgNr = 1;
    std::snprintf(stCfg.szName, sizeof stCfg.szName, "Job A");
    stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
    stCfg.stCentre.llFreqCentre = 100000000;
    stCfg.stCentre.ullSpan = 1000000;
    stCfg.stCentre.ucDetector = RECORD_DETECTOR_MAX;
    stCfg.stCentre.usPoints = 256;
    clConfig = RecorderE2E::ReceiverJobConfig(stSdr, stCfg, 101);
  }
};

TEST_F(EditJobAbsentReceiver, TemporaryJobThatCannotStartEndsTheEdit)
{
  QSignalSpy clStatus(m_pDoc.get(), qOverload<QString, int>(&COndavisDoc::Signal_StatusBar_showMessage));
  QSignalSpy clEnd(m_pclEditor, &QWidgetEditJob::Signal_EditJob_End);
  m_pDoc->Slot_EditJob_Start_BySdr(m_ulDeviceNr, RecorderE2E::StubSdrNr(), 0, 0);
  ASSERT_TRUE(m_pclEditor->Data().bValid);
  EXPECT_TRUE(Message().startsWith(QStringLiteral("Measurement points:"))) << qPrintable(Message());
  ASSERT_EQ(clStatus.size(), 1);
  EXPECT_EQ(clStatus.first().at(0).toString(), QStringLiteral("SDR is not present"));
  EXPECT_EQ(clStatus.first().at(1).toInt(), 0);
  // Not at once: the edit ends a moment later, without saving.
  EXPECT_EQ(clEnd.size(), 0);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clEnd.size() > 0; }, WaitMs));
  EXPECT_EQ(clEnd.size(), 1);
  EXPECT_FALSE(clEnd.first().first().toBool());
  EXPECT_FALSE(m_pclEditor->Data().bValid);
  EXPECT_EQ(m_pDoc->m_ulEditedDevice, 0u);
}

namespace
{
// Every field of a record configuration as "name value" lines, for the
// fields its sub-kind uses.
QStringList RecordFields(const StructMonitorRecordCfg &stCfg)
{
  QStringList clstrl{QStringLiteral("name %1").arg(QString::fromUtf8(stCfg.szName)),
                     QStringLiteral("version %1").arg(stCfg.ulVersion),
                     QStringLiteral("type %1").arg(stCfg.RecordCfgType)};
  if (stCfg.RecordCfgType == RecordCfgType_Spectrum || stCfg.RecordCfgType == RecordCfgType_Scan)
  {
    const StructRecordCfgRange &r = stCfg.stRange;
    clstrl << QStringLiteral("start %1").arg(r.llFreqStart) << QStringLiteral("stop %1").arg(r.llFreqStop)
           << QStringLiteral("duration %1").arg(r.ulDuration) << QStringLiteral("measure time %1").arg(r.ulMeasureTime)
           << QStringLiteral("points %1").arg(r.usPoints) << QStringLiteral("detector %1").arg(r.ucDetector)
           << QStringLiteral("bins per point %1").arg(r.ucBinsPerPoint);
  }
  else
  {
    const StructRecordCfgCentre &c = stCfg.stCentre;
    clstrl << QStringLiteral("centre %1").arg(c.llFreqCentre) << QStringLiteral("span %1").arg(c.ullSpan)
           << QStringLiteral("duration %1").arg(c.ulDuration) << QStringLiteral("measure time %1").arg(c.ulMeasureTime)
           << QStringLiteral("resolution %1").arg(c.usResolution) << QStringLiteral("detector %1").arg(c.ucDetector)
           << QStringLiteral("points %1").arg(c.usPoints);
  }
  return clstrl;
}
} // namespace

// Saving keeps what the editor does not show: a job in start and stop form
// with the average detector and its averaging count stays in that form with
// them, and so does a centre form job with the average detector. Only what
// the user changed reaches the stored record.
namespace
{
class EditJobKeepsSettings : public EditJobRecorder
{
protected:
  struct StructRow
  {
    const char *pszCase;
    const char *pszJob;
    std::function<void()> fnChange;
    EnumSent eSent;
    // The stored record as expected, from the one before the edit.
    std::function<void(StructMonitorRecordCfg &)> fnExpected;
    bool bNew = false; // a new job on the receiver, saved under pszJob
  };
  // Each row: the job edited, changed, saved under its name; then every
  // field of the stored record against the expected one.
  void SaveRows(const std::vector<StructRow> &clRows)
  {
    QSignalSpy clEnd(m_pclEditor, &QWidgetEditJob::Signal_EditJob_End);
    auto *pclSave = Item<QPushButton>(QWidgetEditJob::EditSlot_Save);
    for (const StructRow &stRow : clRows)
    {
      SCOPED_TRACE(stRow.pszCase);
      StructMonitorAssignRecord stAssign{};
      StructMonitorRecordCfg stBefore{};
      if (stRow.bNew)
      {
        ASSERT_TRUE(DocTest::WaitFor([&]() { return m_pclInstance->Is_CfgLoaded(); }, WaitMs));
        ASSERT_FALSE(StoredJob(stRow.pszJob, stAssign, stBefore));
      }
      else
      {
        ASSERT_TRUE(DocTest::WaitFor([&]() { return StoredJob(stRow.pszJob, stAssign, stBefore); }, WaitMs))
            << qPrintable(StoredJobs()) << qPrintable(StdErr());
        // The whole configuration read again after the last save.
        ASSERT_TRUE(
            DocTest::WaitFor([&]() { return DocHolds(stAssign, stBefore) && m_pclInstance->Is_CfgLoaded(); }, WaitMs));
      }
      // Every other job as the recorder stored it: no edit may touch it.
      const QStringList clstrlOthers = OtherJobs(Stored(), stRow.pszJob);
      const quint32 ulAssignNr = stAssign.AssignRecordNr;
      const StructMonitorAssignRecord stAssignBefore = stAssign;
      if (stRow.bNew)
        m_pDoc->Slot_EditJob_Start_BySdr(m_ulDeviceNr, RecorderE2E::StubSdrNr(), 0, 0);
      else
        m_pDoc->Slot_EditJob_Start_ByJob(m_ulDeviceNr, ulAssignNr);
      ASSERT_TRUE(m_pclEditor->Data().bValid);
      ASSERT_TRUE(pclSave->isEnabled()) << qPrintable(Message());
      AnswerName(QString::fromUtf8(stRow.pszJob));
      if (stRow.fnChange)
        stRow.fnChange();
      ASSERT_TRUE(pclSave->isEnabled()) << qPrintable(Message());
      const QByteArray clBefore = ReadAll(m_clstrConfig);
      // The temporary job runs before a change is saved or discarded.
      if (stRow.eSent != Sent_Nothing)
      {
        ASSERT_TRUE(DocTest::WaitFor([&]() { return JobItemsReady(MONITOR_NR_TEMPORARY); }, WaitMs));
      }
      const auto fnOthersKept = [&]()
      {
        JobTest::Items clDocItems;
        m_pclInstance->Get_CfgItems(clDocItems);
        EXPECT_TRUE(DocTest::WaitFor([&]() { return OtherJobs(Stored(), stRow.pszJob) == clstrlOthers; }, WaitMs))
            << qPrintable(StoredJobs());
        // And so does what the recorder sends back.
        EXPECT_TRUE(DocTest::WaitFor(
            [&]()
            {
              m_pclInstance->Get_CfgItems(clDocItems);
              return m_pclInstance->Is_CfgLoaded() && OtherJobs(clDocItems, stRow.pszJob) == clstrlOthers;
            },
            WaitMs))
            << qPrintable(Jobs(clDocItems));
      };
      (stRow.eSent == Sent_Discarded ? Item<QPushButton>(QWidgetEditJob::EditSlot_Cancel) : pclSave)->click();
      // The edit ends once the recorder has answered the save.
      ASSERT_TRUE(DocTest::WaitFor([&]() { return !clEnd.isEmpty(); }, WaitMs)) << qPrintable(StdErr());
      ASSERT_EQ(clEnd.size(), 1);
      EXPECT_EQ(clEnd.takeFirst().first().toBool(), stRow.eSent == Sent_Replacement);
      StructMonitorRecordCfg stExpected = stBefore;
      if (stRow.fnExpected)
        stRow.fnExpected(stExpected);
      StructMonitorRecordCfg stStored{};
      switch (stRow.eSent)
      {
      case Sent_Nothing:
      case Sent_Discarded:
        EXPECT_EQ(ReadAll(m_clstrConfig), clBefore);
        fnOthersKept();
        continue;
      case Sent_InPlace:
        ASSERT_TRUE(DocTest::WaitFor(
            [&]() { return StoredJob(stRow.pszJob, stAssign, stStored) && stAssign.SdrGain == 25; }, WaitMs));
        EXPECT_EQ(stAssign.AssignRecordNr, ulAssignNr);
        // Only the gain was chosen: the attenuator and the insertion loss
        // stay as stored, set or not.
        EXPECT_EQ(stAssign.sAttenuator, stAssignBefore.sAttenuator);
        EXPECT_EQ(stAssign.sLevelOffset, stAssignBefore.sLevelOffset);
        break;
      case Sent_Replacement:
        ASSERT_TRUE(DocTest::WaitFor(
            [&]() { return StoredJob(stRow.pszJob, stAssign, stStored) && stAssign.AssignRecordNr != ulAssignNr; },
            WaitMs));
        break;
      }
      fnOthersKept();
      if (stRow.bNew)
        continue;
      // Numbers and times belong to the recorder.
      stExpected.RecordCfgNr = stStored.RecordCfgNr;
      stExpected.tCfgTime = stStored.tCfgTime;
      EXPECT_EQ(RecordFields(stStored), RecordFields(stExpected));
    }
  }

  // Each job of the items but the one named pszEdited, as its record and
  // assignment describe it.
  static QStringList OtherJobs(const JobTest::Items &clItems, const char *pszEdited)
  {
    QStringList clstrl;
    for (const StructMonitorFileFormat &stCfg : clItems)
      if (stCfg.eKind == MonitorFileFormat_RecordCfg && QByteArray(stCfg.stRecordCfg.szName) != pszEdited &&
          stCfg.stRecordCfg.RecordCfgNr != MONITOR_NR_TEMPORARY)
        for (const StructMonitorFileFormat &stItem : clItems)
          if (stItem.eKind == MonitorFileFormat_AssignRecord &&
              stItem.stAssignRecord.RecordCfgNr == stCfg.stRecordCfg.RecordCfgNr)
          {
            const StructMonitorAssignRecord &a = stItem.stAssignRecord;
            clstrl << QStringLiteral(
                          "record %1 time %2, assignment %3 receiver %4 gain %5 attenuator %6 loss %7 run %8: %9")
                          .arg(stCfg.stRecordCfg.RecordCfgNr)
                          .arg(stCfg.stRecordCfg.tCfgTime)
                          .arg(a.AssignRecordNr)
                          .arg(a.SdrNr)
                          .arg(a.SdrGain)
                          .arg(a.sAttenuator)
                          .arg(a.sLevelOffset)
                          .arg(a.ucRunType)
                          .arg(RecordFields(stCfg.stRecordCfg).join(QStringLiteral(", ")));
          }
    clstrl.sort();
    return clstrl;
  }

  // "record <nr> <name>" and "assignment <nr> -> <record nr>" of the stored configuration.
  QString StoredJobs() { return Jobs(Stored()); }
  static QString Jobs(const JobTest::Items &clItems)
  {
    QStringList clstrl;
    for (const StructMonitorFileFormat &stItem : clItems)
      if (stItem.eKind == MonitorFileFormat_RecordCfg)
        clstrl << QStringLiteral("record %1 %2").arg(stItem.stRecordCfg.RecordCfgNr).arg(stItem.stRecordCfg.szName);
      else if (stItem.eKind == MonitorFileFormat_AssignRecord)
        clstrl << QStringLiteral("assignment %1 -> %2")
                      .arg(stItem.stAssignRecord.AssignRecordNr)
                      .arg(stItem.stAssignRecord.RecordCfgNr);
    return clstrl.join(QLatin1Char('\n'));
  }
  void Configure(QByteArray &clConfig, QProcessEnvironment &) override
  {
    StructMonitorRecordCfg stR{};
    stR.RecordCfgNr = 1;
    std::snprintf(stR.szName, sizeof stR.szName, "FM band");
    stR.RecordCfgType = RecordCfgType_Spectrum;
    stR.stRange.llFreqStart = 99400000; // 1.2 MHz in 512 points of 2343.75 Hz
    stR.stRange.llFreqStop = 100600000;
    stR.stRange.ulDuration = 500;
    stR.stRange.ulMeasureTime = 100;
    stR.stRange.usPoints = 512;
    stR.stRange.ucBinsPerPoint = 1;
    stR.stRange.ucDetector = RECORD_DETECTOR_AVG;
    clConfig = StubReceiverJobs({{101, stR}});
  }
};

} // namespace

TEST_F(EditJobKeepsSettings, StartAndStopFormWithItsDetectorAndAveraging)
{
  // Another bandwidth than the one shown; its value lands in ulChosen.
  quint32 ulChosen = 0;
  const auto fnOtherBandwidth = [this, &ulChosen]()
  {
    auto *pclBox = Item<QComboBox>(QWidgetEditJob::EditSlot_Bandwidth);
    ASSERT_GE(pclBox->count(), 2);
    const int iIndex = pclBox->currentIndex() == 0 ? 1 : 0;
    ulChosen = pclBox->itemData(iIndex).toUInt();
    pclBox->setCurrentIndex(iIndex);
  };
  // 2 MHz at the finest resolution (293 Hz): 6827 points; the centre form the
  // editor then holds lands in stCentre.
  StructRecordCfgCentre stCentre{};
  const auto fnFinerThanTheForm = [this, &stCentre]()
  {
    auto *pclBandwidth = Item<QComboBox>(QWidgetEditJob::EditSlot_Bandwidth);
    const int iWide = pclBandwidth->findData(2000000u);
    ASSERT_GE(iWide, 0);
    pclBandwidth->setCurrentIndex(iWide);
    auto *pclFft = Item<QComboBox>(QWidgetEditJob::EditSlot_Fft);
    int iFinest = -1;
    for (int i = 0; i < pclFft->count(); ++i)
      if (iFinest < 0 || pclFft->itemData(i).toUInt() < pclFft->itemData(iFinest).toUInt())
        iFinest = i;
    ASSERT_GE(iFinest, 0);
    pclFft->setCurrentIndex(iFinest);
    ASSERT_GT(2000000.0 / (pclFft->itemData(iFinest).toDouble() / 10.0), 4096.0);
    ASSERT_EQ(m_pclEditor->Data().stRecordCfg.stCentre.ullSpan, 2000000u) << qPrintable(Message());
    stCentre = m_pclEditor->Data().stRecordCfg.stCentre;
  };
  SaveRows({
      {"unchanged", "FM band", {}, Sent_Nothing, {}},
      {"gain", "FM band", [this]() { Pick(QWidgetEditJob::EditSlot_Gain, 25); }, Sent_InPlace, {}},
      {"bandwidth", "FM band", fnOtherBandwidth, Sent_Replacement,
       [&](StructMonitorRecordCfg &stCfg)
       {
         // Same centre and resolution, the new span in as many points as it needs.
         StructRecordCfgRange &r = stCfg.stRange;
         const qint64 llCentre = r.llFreqStart + (r.llFreqStop - r.llFreqStart) / 2;
         r.llFreqStart = llCentre - qint64(ulChosen / 2);
         r.llFreqStop = r.llFreqStart + qint64(ulChosen);
         r.usPoints = quint16(std::lround(double(ulChosen) / 2343.75));
       }},
      // A resolution at which the span needs more points than one spectrum
      // of this form holds: the recorder takes it in the centre form, which
      // the receiver measures in segments (not refused by its point rule).
      {"finer than the form holds", "FM band", fnFinerThanTheForm, Sent_Replacement,
       [&](StructMonitorRecordCfg &stCfg)
       {
         stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
         stCfg.stCentre = stCentre;
         stCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
         stCfg.stCentre.ulDuration = 500;
       }},
  });
}

// The stub's "Job A": centre form, average detector, averaging count 0.
class EditJobKeepsCentreSettings : public EditJobKeepsSettings
{
protected:
  void Configure(QByteArray &clConfig, QProcessEnvironment &clEnv) override
  {
    EditJobRecorder::Configure(clConfig, clEnv);
  }
};

TEST_F(EditJobKeepsCentreSettings, CentreFormWithItsDetectorAndAveraging)
{
  SaveRows({
      {"unchanged", "Job A", {}, Sent_Nothing, {}},
      {"gain", "Job A", [this]() { Pick(QWidgetEditJob::EditSlot_Gain, 25); }, Sent_InPlace, {}},
  });
}

// Two jobs on the receiver: whatever an edit of one does, saved in place,
// replaced, discarded, edited again or a new job beside them, every other job
// stays as the recorder stored it, in its file and in what it sends back.
class EditJobKeepsOtherJobs : public EditJobKeepsSettings
{
protected:
  void Configure(QByteArray &clConfig, QProcessEnvironment &) override
  {
    clConfig = RecorderE2E::StubJobsConfig({QStringLiteral("One"), QStringLiteral("Two")});
  }
};

TEST_F(EditJobKeepsOtherJobs, EveryEditPathLeavesTheOtherJobs)
{
  const auto fnGain = [this]() { Pick(QWidgetEditJob::EditSlot_Gain, 25); };
  StructRecordCfgCentre stChosen{}; // the centre form with the other FFT
  const auto fnOtherFft = [this, &stChosen]()
  {
    auto *pclFft = Item<QComboBox>(QWidgetEditJob::EditSlot_Fft);
    ASSERT_GE(pclFft->count(), 2);
    pclFft->setCurrentIndex(pclFft->currentIndex() == 0 ? 1 : 0);
    stChosen = m_pclEditor->Data().stRecordCfg.stCentre;
  };
  SaveRows({
      {"gain in place", "One", fnGain, Sent_InPlace, {}},
      {"discarded", "One", fnOtherFft, Sent_Discarded, {}},
      {"unchanged", "One", {}, Sent_Nothing, {}},
      {"fft replaced after an edit in place", "One", fnOtherFft, Sent_Replacement,
       [&](StructMonitorRecordCfg &stCfg)
       {
         // Resolution, points and measure time as the other FFT gives them.
         stCfg.stCentre.usResolution = stChosen.usResolution;
         stCfg.stCentre.usPoints = stChosen.usPoints;
         stCfg.stCentre.ulMeasureTime = stChosen.ulMeasureTime;
       }},
      {"the other job in place", "Two", fnGain, Sent_InPlace, {}},
      {"new job beside them", "Three", {}, Sent_Replacement, {}, true},
  });
}
} // namespace edit_job_e2e_cpp
