// The job editor open in the main window (1280x720, on a screen) against the
// real recorder with the stub plug-in on loopback: the operator edits the
// site's job "FM band", which the editor's temporary job pauses, and switches
// View > Language to German and back. The editor stays open with the edit
// through both switches, the temporary job goes on under the new language's
// name, and Cancel or Save Job afterwards ends it and the job measures again.
// The editor's fields and buttons keep their places while its message changes
// between three and four lines, in both languages.
// ONDAVIS_SCREENSHOT_DIR names a folder for the pictures.
#include "../DocTestSupport.h"
#include "../EditJobTestSupport.h"
#include "CAppTranslation.h"
#include "MainWindow.h"
#include "MainWindowTestSupport.h"
#include "QView/QTreeViewDevice.h"
#include "QVirtualDeviceInstance.h"
#include "QWidget/FrequencySpinBox.h"
#include "QWidget/WidgetEditJob.h"
#include "RecorderE2ESupport.h"
#include "WidgetPaintWait.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <map>
#include <optional>
#include <string>

// This file's own names: test programs compile several test files as one unit.
namespace edit_job_language_e2e_cpp
{

namespace
{
constexpr quint32 FmBand = 101; // the site's job, as the stub's configuration numbers it
constexpr qint64 EditedCentre = 100500000;

QString Tr(const char *pszContext, const char *pszText)
{
  return QCoreApplication::translate(pszContext, pszText);
}

class EditJobLanguage : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(StartStubRecorder(RecorderE2E::StubJobsConfig({QStringLiteral("FM band")})));
    EditJobTest::ListRecorder(m_usPort);
    // The shipped German catalogue where the language menu looks for it.
    ASSERT_TRUE(m_clCatalogueDir.isValid());
    m_pTranslation = std::make_unique<CAppTranslation>();
    ASSERT_TRUE(MainWindowTest::StartTranslation(*m_pTranslation, m_clCatalogueDir.path()));

    m_pWindow = MainWindowTest::ShowAtCorner(QSize(1280, 720), WaitMs);
    ASSERT_NE(m_pWindow, nullptr);
    m_pclDoc = m_pWindow->Document();
    ASSERT_EQ(m_pclDoc->DeviceList().size(), 1);
    m_pclInstance = m_pclDoc->DeviceList().first();
    m_ulDeviceNr = m_pclInstance->Get_DeviceNr();
    ASSERT_EQ(EditJobTest::WaitReceiver(
                  *m_pclDoc, m_pclInstance,
                  [](const StructMonitorSdrInfo &stSdr)
                  { return stSdr.SdrNr == RecorderE2E::StubSdrNr() && DeviceItems::Is_Detected(stSdr); },
                  WaitMs),
              RecorderE2E::StubSdrNr())
        << qPrintable(StdErr());
  }

  void TearDown() override
  {
    CDialogSeam::Set_Handlers({});
    m_pWindow.reset();
    if (m_pTranslation)
      m_pTranslation->SetLanguage(QLocale(QStringLiteral("en_US")));
    m_pTranslation.reset();
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    RecorderTest::TearDown();
  }

  QWidgetEditJob *Editor() const { return m_pWindow->findChild<QWidgetEditJob *>(); }
  template <class T> T *Item(int iSlot) const { return qobject_cast<T *>(Editor()->Widget(iSlot)); }

  // The location's items of one kind and number as the recorder's last state
  // gave them.
  std::optional<StructMonitorFileFormat> CfgItem(EnumMonitorFileFormat eKind, quint32 ulNr) const
  {
    QList<StructMonitorFileFormat> clItems;
    m_pclInstance->Get_CfgItems(clItems);
    for (const StructMonitorFileFormat &stItem : std::as_const(clItems))
      if (stItem.eKind == eKind &&
          ((eKind == MonitorFileFormat_RecordCfg && stItem.stRecordCfg.RecordCfgNr == ulNr) ||
           (eKind == MonitorFileFormat_AssignRecord && stItem.stAssignRecord.AssignRecordNr == ulNr)))
        return stItem;
    return std::nullopt;
  }
  // The job's state as the recorder says it (8: paused for the job editor).
  int JobState(quint32 ulAssignNr) const
  {
    const auto stAssign = CfgItem(MonitorFileFormat_AssignRecord, ulAssignNr);
    return stAssign ? int(stAssign->stAssignRecord.ullVisibleStatus & 0x0F) : -1;
  }
  // The temporary job's name and centre as the recorder runs it; empty name
  // while none runs.
  QString TempName() const
  {
    const auto stCfg = CfgItem(MonitorFileFormat_RecordCfg, MONITOR_NR_TEMPORARY);
    return stCfg ? QString::fromUtf8(stCfg->stRecordCfg.szName) : QString();
  }
  qint64 TempCentre() const
  {
    const auto stCfg = CfgItem(MonitorFileFormat_RecordCfg, MONITOR_NR_TEMPORARY);
    return stCfg ? stCfg->stRecordCfg.stCentre.llFreqCentre : 0;
  }
  // A measurement of the job taken after tFrom has arrived.
  bool MeasuredAfter(quint32 ulAssignNr, qint64 tFrom) const
  {
    QList<StructMonitorFileFormat> clData;
    m_pclInstance->Get_JobData(ulAssignNr, clData);
    for (const StructMonitorFileFormat &stItem : std::as_const(clData))
      if (stItem.eKind == MonitorFileFormat_Measurement && stItem.stMeasurement.tMeasureTime > tFrom)
        return true;
    return false;
  }
  // The name of the temporary job's row in the device tree.
  QString TempRowName() const
  {
    QModelDevices *pclModel = m_pclDoc->ModelDevices();
    const QStandardItem *pclRow = pclModel->Get_Job(m_ulDeviceNr, RecorderE2E::StubSdrNr(), MONITOR_NR_TEMPORARY);
    return pclRow ? pclRow->text() : QString();
  }

  // The operator selects the job and chooses Location > Selected Job > Edit
  // Job...; then moves its centre to 100.5 MHz, which the temporary job
  // measures while the job waits.
  void OpenEditorAndEdit()
  {
    QModelDevices *pclModel = m_pclDoc->ModelDevices();
    ASSERT_TRUE(DocTest::WaitFor(
        [&]() { return pclModel->Get_Job(m_ulDeviceNr, RecorderE2E::StubSdrNr(), FmBand) != nullptr; }, WaitMs))
        << qPrintable(StdErr());
    auto *pclTree = m_pWindow->findChild<QTreeViewDevice *>();
    ASSERT_NE(pclTree, nullptr);
    pclTree->Slot_SetSelection(m_ulDeviceNr, RecorderE2E::StubSdrNr(), FmBand);
    QAction *pclEdit = m_pWindow->Raw_MenuAction(CMainWindow::MenuAction_Location_Job_EditJob);
    ASSERT_NE(pclEdit, nullptr);
    ASSERT_TRUE(DocTest::WaitFor([&]() { return pclEdit->isEnabled(); }, WaitMs));
    pclEdit->trigger();
    ASSERT_TRUE(
        DocTest::WaitFor([&]() { return Editor() && Editor()->isVisible() && Editor()->Data().bValid; }, WaitMs));
    ASSERT_TRUE(DocTest::WaitFor([&]() { return JobState(FmBand) == 8 && !TempName().isEmpty(); }, WaitMs))
        << JobState(FmBand) << qPrintable(StdErr());
    auto *pclCentre = Item<QFrequencySpinBox>(QWidgetEditJob::EditSlot_Centre);
    ASSERT_NE(pclCentre, nullptr);
    pclCentre->setValue(double(EditedCentre) / 1e6);
    ASSERT_EQ(Editor()->Data().stRecordCfg.stCentre.llFreqCentre, EditedCentre);
    ASSERT_TRUE(DocTest::WaitFor([&]() { return TempCentre() == EditedCentre; }, WaitMs)) << TempCentre();
  }

  // View > Language > clstrTag, and the window rebuilt in it.
  void Switch(const QString &clstrTag)
  {
    QPointer<QWidgetEditJob> pclOld = Editor();
    ASSERT_TRUE(MainWindowTest::SwitchLanguage(*m_pWindow, clstrTag, WaitMs)) << qPrintable(clstrTag);
    ASSERT_TRUE(pclOld.isNull());
  }

  // After a switch: the editor shows the edit in the new language, the job
  // still waits for it and the temporary job runs under the new name.
  void CheckEditorKept(const char *pszLanguage)
  {
    SCOPED_TRACE(pszLanguage);
    QWidgetEditJob *pclEditor = Editor();
    ASSERT_NE(pclEditor, nullptr);
    EXPECT_TRUE(DocTest::WaitFor([&]() { return pclEditor->isVisible(); }, WaitMs)) << "the editor is gone";
    // The recorder's side: the temporary job runs the edit under this
    // language's name, and the job waits for it only while the editor that
    // can end the wait is on the screen.
    const QString clstrName = Tr("COndavisDoc", "Edit Job...");
    EXPECT_TRUE(DocTest::WaitFor(
        [&]() { return TempName() == clstrName && TempCentre() == EditedCentre && TempRowName() == clstrName; },
        WaitMs))
        << "the recorder runs " << qPrintable(TempName()) << " at " << TempCentre() << ", its row reads "
        << qPrintable(TempRowName()) << ", the language's name is " << qPrintable(clstrName);
    EXPECT_EQ(JobState(FmBand), 8) << "the job waits for the open editor";
    EXPECT_EQ(JobState(FmBand) == 8, pclEditor->isVisible())
        << "the job is paused for an editor that is not on the screen";
    EXPECT_EQ(m_pclDoc->m_ulEditedDevice, m_ulDeviceNr);
    // The editor's side: the edit, in the new language, with its Cancel.
    EXPECT_TRUE(pclEditor->Data().bValid);
    EXPECT_EQ(pclEditor->Data().stRecordCfg.stCentre.llFreqCentre, EditedCentre) << "the edit is lost";
    auto *pclCancel = Item<QPushButton>(QWidgetEditJob::EditSlot_Cancel);
    ASSERT_NE(pclCancel, nullptr) << "no Cancel";
    EXPECT_TRUE(pclCancel->isVisible() && pclCancel->isEnabled());
    EXPECT_EQ(pclCancel->text(), Tr("QWidgetEditJob", "Cancel"));
    EXPECT_TRUE(WidgetPaintWait::WaitPainted(m_pWindow.get(), WaitMs));
    const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
    if (!clstrShot.isEmpty())
    {
      const QRect clFrame = m_pWindow->geometry();
      m_pWindow->screen()
          ->grabWindow(0, clFrame.x(), clFrame.y(), clFrame.width(), clFrame.height())
          .save(clstrShot + QStringLiteral("/edit_job_after_switch_%1_screen.png").arg(QLatin1String(pszLanguage)));
    }
  }

  // The edit ends: no temporary job is left, the job is no longer paused and
  // measures again, and the editor is closed.
  void CheckEditEnded(quint32 ulAssignNr, qint64 tEnded)
  {
    EXPECT_TRUE(DocTest::WaitFor([&]() { return TempName().isEmpty() && JobState(ulAssignNr) != 8; }, WaitMs))
        << "temporary job " << qPrintable(TempName()) << ", job state " << JobState(ulAssignNr);
    EXPECT_TRUE(DocTest::WaitFor([&]() { return MeasuredAfter(ulAssignNr, tEnded); }, WaitMs))
        << "no new measurement of the job" << qPrintable(StdErr());
    EXPECT_TRUE(DocTest::WaitFor([&]() { return !Editor()->isVisible(); }, WaitMs));
    EXPECT_EQ(m_pclDoc->m_ulEditedDevice, 0u);
  }

  QTemporaryDir m_clCatalogueDir;
  std::unique_ptr<CAppTranslation> m_pTranslation;
  std::unique_ptr<CMainWindow> m_pWindow;
  COndavisDoc *m_pclDoc = nullptr;
  QVirtualDeviceInstance *m_pclInstance = nullptr;
  uint m_ulDeviceNr = 0;
};

TEST_F(EditJobLanguage, EditorStaysOpenThroughBothSwitchesAndCancelLetsTheJobMeasure)
{
  ASSERT_NO_FATAL_FAILURE(OpenEditorAndEdit());
  ASSERT_NO_FATAL_FAILURE(Switch(QStringLiteral("de")));
  CheckEditorKept("de");
  ASSERT_NO_FATAL_FAILURE(Switch(QStringLiteral("en")));
  CheckEditorKept("en");

  auto *pclCancel = Item<QPushButton>(QWidgetEditJob::EditSlot_Cancel);
  ASSERT_NE(pclCancel, nullptr);
  const qint64 tCancel = QDateTime::currentMSecsSinceEpoch();
  pclCancel->click();
  CheckEditEnded(FmBand, tCancel);
  // Cancelled: the job kept its own centre.
  const auto stCfg = CfgItem(MonitorFileFormat_RecordCfg, 1);
  ASSERT_TRUE(stCfg.has_value());
  EXPECT_EQ(stCfg->stRecordCfg.stCentre.llFreqCentre, 100000000);
}

TEST_F(EditJobLanguage, EditorStaysOpenThroughASwitchAndSaveStoresTheEdit)
{
  ASSERT_NO_FATAL_FAILURE(OpenEditorAndEdit());
  ASSERT_NO_FATAL_FAILURE(Switch(QStringLiteral("de")));
  CheckEditorKept("de");

  EditJobTest::AnswerName(QStringLiteral("FM band"));
  auto *pclSave = Item<QPushButton>(QWidgetEditJob::EditSlot_Save);
  ASSERT_NE(pclSave, nullptr);
  ASSERT_TRUE(pclSave->isEnabled());
  const qint64 tSave = QDateTime::currentMSecsSinceEpoch();
  pclSave->click();
  // The recorder stores the job at the edited centre, under whichever
  // number it then has, and measures it.
  quint32 ulSaved = 0;
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        QList<StructMonitorFileFormat> clItems;
        m_pclInstance->Get_CfgItems(clItems);
        for (const StructMonitorFileFormat &stCfg : std::as_const(clItems))
          if (stCfg.eKind == MonitorFileFormat_RecordCfg && stCfg.stRecordCfg.RecordCfgNr != MONITOR_NR_TEMPORARY &&
              stCfg.stRecordCfg.stCentre.llFreqCentre == EditedCentre &&
              QByteArray(stCfg.stRecordCfg.szName) == QByteArrayLiteral("FM band"))
            for (const StructMonitorFileFormat &stAssign : std::as_const(clItems))
              if (stAssign.eKind == MonitorFileFormat_AssignRecord &&
                  stAssign.stAssignRecord.RecordCfgNr == stCfg.stRecordCfg.RecordCfgNr)
                ulSaved = stAssign.stAssignRecord.AssignRecordNr;
        return ulSaved != 0;
      },
      WaitMs))
      << qPrintable(StdErr());
  CheckEditEnded(ulSaved, tSave);
}

// "x,y-right,bottom", the whole rectangle.
std::string Text(const QRect &clRect)
{
  return QStringLiteral("%1,%2-%3,%4")
      .arg(clRect.left())
      .arg(clRect.top())
      .arg(clRect.left() + clRect.width())
      .arg(clRect.top() + clRect.height())
      .toStdString();
}

// The positions of the editor's fields and buttons, the message left out,
// in the window.
std::map<int, QRect> Places(const QWidgetEditJob &clEditor, const QWidget &clWindow)
{
  std::map<int, QRect> clPlaces;
  for (int iSlot = 0; iSlot < QWidgetEditJob::EditSlot_Count; ++iSlot)
  {
    auto *pclWidget = qobject_cast<QWidget *>(clEditor.Widget(iSlot));
    if (iSlot != QWidgetEditJob::EditSlot_Message && pclWidget && pclWidget->isVisible())
      clPlaces[iSlot] = QRect(pclWidget->mapTo(&clWindow, QPoint(0, 0)), pclWidget->size());
  }
  return clPlaces;
}

TEST_F(EditJobLanguage, FieldsAndButtonsStayWhileTheMessageChangesItsLines)
{
  ASSERT_NO_FATAL_FAILURE(OpenEditorAndEdit());
  for (const char *pszLanguage : {"en", "de"})
  {
    SCOPED_TRACE(pszLanguage);
    if (QLatin1String(pszLanguage) == QLatin1String("de"))
    {
      ASSERT_NO_FATAL_FAILURE(Switch(QStringLiteral("de")));
    }
    auto *pclCentre = Item<QFrequencySpinBox>(QWidgetEditJob::EditSlot_Centre);
    auto *pclMessage = Item<QLabel>(QWidgetEditJob::EditSlot_Message);
    ASSERT_TRUE(pclCentre && pclMessage);
    // A centre the receiver has (the check's three lines and the notice that
    // the job waits) and one above its range (the error's two lines and the
    // notice), back and forth.
    const struct
    {
      double dCentreMHz;
      int iLines;
    } astSteps[] = {{100.5, 4}, {5000.0, 3}, {100.5, 4}, {5000.0, 3}, {100.5, 4}};
    std::map<int, QRect> clFirst;
    // Every field and button where it stood at the first step.
    const auto fnSamePlaces = [&](const std::string &clWhen)
    {
      EXPECT_TRUE(MainWindowTest::Settle(m_pWindow.get(), WaitMs));
      const std::map<int, QRect> clNow = Places(*Editor(), *m_pWindow);
      ASSERT_TRUE(clNow.count(QWidgetEditJob::EditSlot_Extra) && clNow.count(QWidgetEditJob::EditSlot_Attenuator));
      if (clFirst.empty())
      {
        clFirst = clNow;
        return;
      }
      for (const auto &[iSlot, clRect] : clFirst)
      {
        const auto it = clNow.find(iSlot);
        ASSERT_TRUE(it != clNow.end()) << "slot " << iSlot << " hidden";
        EXPECT_EQ(it->second, clRect) << "slot " << iSlot << " moved from " << Text(clRect) << " to "
                                      << Text(it->second) << " " << clWhen;
      }
    };
    for (const auto &stStep : astSteps)
    {
      pclCentre->setValue(stStep.dCentreMHz);
      const auto fnLines = [&]() { return pclMessage->text().count(QLatin1Char('\n')) + 1; };
      EXPECT_TRUE(DocTest::WaitFor([&]() { return fnLines() == stStep.iLines; }, WaitMs));
      ASSERT_EQ(fnLines(), stStep.iLines) << qPrintable(pclMessage->text());
      ASSERT_NO_FATAL_FAILURE(
          fnSamePlaces("with " + std::to_string(stStep.iLines) + " lines: " + pclMessage->text().toStdString()));
    }
    // The resolution and bandwidth lists follow the receiver: a list that
    // gets a longer text, or loses its longest, moves nothing either.
    for (const int iSlot : {QWidgetEditJob::EditSlot_Fft, QWidgetEditJob::EditSlot_Bandwidth})
    {
      auto *pclBox = Item<QComboBox>(iSlot);
      ASSERT_NE(pclBox, nullptr);
      pclBox->addItem(QStringLiteral("12.451172 MHz"));
      ASSERT_NO_FATAL_FAILURE(fnSamePlaces("with a longer text in the list of slot " + std::to_string(iSlot)));
      pclBox->removeItem(pclBox->count() - 1);
      const int iCurrent = pclBox->currentIndex();
      for (int i = pclBox->count() - 1; i >= 0; --i)
        if (i != iCurrent)
          pclBox->removeItem(i);
      ASSERT_NO_FATAL_FAILURE(fnSamePlaces("with only the current text in the list of slot " + std::to_string(iSlot)));
    }
  }
}
} // namespace
} // namespace edit_job_language_e2e_cpp
