// The job editor inside the running viewer on a screen (Xvfb): the main
// window against the real recorder with the ThinkRF plug-in and the receiver
// simulator. Opening a new job shows the editor's toolbar in the measurement
// view with lists from the receiver, their state icons and the message; Cancel
// hides it again. A saved job the plug-in cannot run is refused with its reason.
#include "../DocTestSupport.h"
#include "../EditJobTestSupport.h"
#include "../ThinkRfJobSupport.h"
#include "CDialogSeam.h"
#include "MainWindow.h"
#include "QVirtualDeviceInstance.h"
#include "QWidget/WidgetEditJob.h"
#include "QWidget/WidgetViewMeasurement.h"
#include "ThinkRfSimulator.h"
#include "WidgetPaintWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <cstring>
#include <optional>

// This file's own names: test programs compile several test files as one unit.
namespace edit_job_window_e2e_cpp
{

namespace
{
using namespace ThinkRfJob;

// Save's question for the job's name, answered "Fine"; any other box refused.
int NameTheJobFine(QDialog &clDialog)
{
  auto *pclInput = qobject_cast<QInputDialog *>(&clDialog);
  if (!pclInput)
    return int(QDialog::Rejected);
  pclInput->setTextValue(QStringLiteral("Fine"));
  return int(QDialog::Accepted);
}

class EditJobWindow : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    StructThinkRfSimOptions stOptions;
    stOptions.clstrSerial = QString::fromLatin1(Serial);
    stOptions.dToneHz = 100000000.0; // inside the site's job
    m_pSim = std::make_unique<CThinkRfSimulator>(stOptions);
    ASSERT_EQ(m_pSim->Start(), QString());
    ASSERT_NO_FATAL_FAILURE(Prepare());
    Launch(QStringLiteral(ONDAVIS_THINKRF_PLUGIN), DeviceConfig(nullptr, false),
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path(),
                                         QStringLiteral("OndavisDriver_thinkRF"),
                                         QStringLiteral("127.0.0.1:%1").arg(m_pSim->HislipPort())));
    EditJobTest::ListRecorder(m_usPort);
  }
  void TearDown() override
  {
    CDialogSeam::Set_Handlers({});
    m_pWindow.reset();
    RecorderTest::TearDown();
    m_pSim.reset();
  }

  // The operator saves a job the plug-in cannot run, in English or German.
  void SaveAJobThePlugInCannotRun(bool bGerman);
  // The editor's preview the plug-in refuses, then its save, in English or German.
  void PreviewThePlugInRefuses(bool bGerman);

  std::unique_ptr<CThinkRfSimulator> m_pSim;
  // The main window at 1280x720 with its one location, once the recorder
  // has found the receiver.
  void ShowWindowWithReceiver(COndavisDoc *&pclDoc, QVirtualDeviceInstance *&pclInstance, QWidgetEditJob *&pclEditor,
                              quint32 &ulSdrNr)
  {
    m_pWindow = std::make_unique<CMainWindow>();
    ASSERT_TRUE(m_pWindow->Raw_IsBuilt());
    const QRect clScreen = m_pWindow->screen()->availableGeometry();
    m_pWindow->setGeometry(QRect(clScreen.topLeft(), QSize(1280, 720)));
    m_pWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get(), WaitMs));
    pclDoc = m_pWindow->Document();
    ASSERT_EQ(pclDoc->DeviceList().size(), 1);
    pclInstance = pclDoc->DeviceList().first();
    pclEditor = m_pWindow->findChild<QWidgetEditJob *>();
    ASSERT_NE(pclEditor, nullptr);
    ulSdrNr = EditJobTest::WaitReceiver(
        *pclDoc, pclInstance,
        [](const StructMonitorSdrInfo &stSdr)
        { return DeviceItems::Is_Detected(stSdr) && stSdr.aFftRow[0].fMaxSpan > 0.0f; },
        WaitMs);
    ASSERT_NE(ulSdrNr, 0u) << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());
  }

  std::unique_ptr<CMainWindow> m_pWindow;
};

TEST_F(EditJobWindow, NewJobShowsTheEditorToolbar)
{
  m_pWindow = std::make_unique<CMainWindow>();
  ASSERT_TRUE(m_pWindow->Raw_IsBuilt());
  m_pWindow->resize(1600, 1000);
  m_pWindow->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get(), WaitMs));
  COndavisDoc *pclDoc = m_pWindow->Document();
  ASSERT_EQ(pclDoc->DeviceList().size(), 1);
  QVirtualDeviceInstance *pclInstance = pclDoc->DeviceList().first();
  auto *pclEditor = m_pWindow->findChild<QWidgetEditJob *>();
  ASSERT_NE(pclEditor, nullptr);
  auto *pclBar = qobject_cast<QToolBar *>(pclEditor->parentWidget());
  ASSERT_NE(pclBar, nullptr);
  EXPECT_FALSE(pclBar->isVisible());

  const quint32 ulSdrNr = EditJobTest::WaitReceiver(
      *pclDoc, pclInstance,
      [](const StructMonitorSdrInfo &stSdr)
      { return DeviceItems::Is_Detected(stSdr) && stSdr.aFftRow[0].fMaxSpan > 0.0f; },
      WaitMs);
  ASSERT_NE(ulSdrNr, 0u) << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());
  pclDoc->m_ulSelectedDevice = pclInstance->Get_DeviceNr();
  pclDoc->Slot_EditJob_Start_BySdr(pclInstance->Get_DeviceNr(), ulSdrNr, 0, 0);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclBar->isVisible() && pclEditor->isVisible(); }, WaitMs));
  ASSERT_TRUE(pclEditor->Data().bValid);
  auto *pclSave = qobject_cast<QPushButton *>(pclEditor->Widget(QWidgetEditJob::EditSlot_Save));
  auto *pclMessage = qobject_cast<QLabel *>(pclEditor->Widget(QWidgetEditJob::EditSlot_Message));
  EXPECT_TRUE(pclSave->isEnabled()) << qPrintable(pclMessage->text());
  EXPECT_TRUE(pclMessage->text().startsWith(QStringLiteral("Measurement points:")));
  EXPECT_TRUE(qobject_cast<QCheckBox *>(pclEditor->Widget(QWidgetEditJob::EditSlot_Hdr))->isVisible());
  // Lists from the receiver, each item with its state icon.
  for (const int iSlot : {int(QWidgetEditJob::EditSlot_Bandwidth), int(QWidgetEditJob::EditSlot_Fft)})
  {
    auto *pclBox = qobject_cast<QComboBox *>(pclEditor->Widget(iSlot));
    ASSERT_GT(pclBox->count(), 1) << iSlot;
    for (int i = 0; i < pclBox->count(); ++i)
      EXPECT_FALSE(pclBox->itemIcon(i).isNull()) << iSlot << " " << i;
  }
  EXPECT_TRUE(WidgetPaintWait::Settle(m_pWindow.get(), WaitMs)); // the window as it stands: the grab paints it
  const QImage clWindow = m_pWindow->grab().toImage();
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (!clstrShot.isEmpty())
  {
    clWindow.save(clstrShot + QStringLiteral("/edit_job_window.png"));
    pclBar->grab().save(clstrShot + QStringLiteral("/edit_job_window_toolbar.png"));
  }

  qobject_cast<QPushButton *>(pclEditor->Widget(QWidgetEditJob::EditSlot_Cancel))->click();
  EXPECT_TRUE(DocTest::WaitFor([&]() { return !pclBar->isVisible(); }, WaitMs));
  EXPECT_FALSE(pclEditor->Data().bValid);
}

// The operator saves a job of 1 MHz at a resolution the ThinkRF plug-in
// cannot give in one FFT (more than 4096 points; the list marks it with a red
// X, and receivers whose plug-in joins segments can run it). The recorder
// refuses the upload with the plug-in's reason, which the device panel shows
// for the location, in the window's language with the plug-in's own words;
// the stored jobs stay as they were. Saved before the recorder answered the
// editor's preview of it, the edit stays open with the reason told, and so
// it does when saved again at once; a coarser resolution is then taken, the
// edit ends and the job measures.
TEST_F(EditJobWindow, SavedJobThePlugInCannotRunIsRefusedWithItsReason)
{
  SaveAJobThePlugInCannotRun(false);
}

TEST_F(EditJobWindow, SavedJobThePlugInCannotRunIsRefusedWithItsReasonInGerman)
{
  SaveAJobThePlugInCannotRun(true);
}

void EditJobWindow::SaveAJobThePlugInCannotRun(bool bGerman)
{
  std::optional<DocTest::CGermanDesk> clGerman;
  if (bGerman)
    clGerman.emplace();
  // Save asks for the name; the first start's mouse help stays out of the picture.
  QStringList clstrlBoxes;
  CDialogSeam::StructHandlers stHandlers;
  stHandlers.fnExec = NameTheJobFine;
  stHandlers.fnMessage =
      [&](QWidget *, QMessageBox::Icon, const QString &, const QString &clstrText, QMessageBox::StandardButtons)
  {
    clstrlBoxes.append(clstrText);
    return QMessageBox::Ok;
  };
  stHandlers.fnWhatsThis = [](const QPoint &, const QString &, QWidget *) {};
  CDialogSeam::Set_Handlers(stHandlers);
  COndavisDoc *pclDoc = nullptr;
  QVirtualDeviceInstance *pclInstance = nullptr;
  QWidgetEditJob *pclEditor = nullptr;
  quint32 ulSdrNr = 0;
  ASSERT_NO_FATAL_FAILURE(ShowWindowWithReceiver(pclDoc, pclInstance, pclEditor, ulSdrNr));
  // The site measures a job of its own, selected in the device panel.
  auto *pclTree = m_pWindow->findChild<QTreeView *>(QStringLiteral("TreeView_Devices"));
  ASSERT_NE(pclTree, nullptr);
  ASSERT_TRUE(UploadAndSelectJob(pclInstance, pclTree, WaitMs).isValid())
      << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());
  const QByteArray clStored = RecorderE2E::ReadAll(m_clstrConfig);
  pclDoc->m_ulSelectedDevice = pclInstance->Get_DeviceNr();
  pclDoc->Slot_EditJob_Start_BySdr(pclInstance->Get_DeviceNr(), ulSdrNr, 0, 0);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclEditor->isVisible(); }, WaitMs));

  auto *pclBandwidth = qobject_cast<QComboBox *>(pclEditor->Widget(QWidgetEditJob::EditSlot_Bandwidth));
  auto *pclFft = qobject_cast<QComboBox *>(pclEditor->Widget(QWidgetEditJob::EditSlot_Fft));
  auto *pclSave = qobject_cast<QPushButton *>(pclEditor->Widget(QWidgetEditJob::EditSlot_Save));
  auto *pclMessage = qobject_cast<QLabel *>(pclEditor->Widget(QWidgetEditJob::EditSlot_Message));
  const int iSpan = pclBandwidth->findData(1000000u);
  ASSERT_GE(iSpan, 0);
  pclBandwidth->setCurrentIndex(iSpan);
  // The coarsest resolution (tenths of a hertz) at which 1 MHz needs more
  // than 4096 points.
  int iFine = -1;
  for (int i = 0; i < pclFft->count(); ++i)
    if (10.0e6 / pclFft->itemData(i).toDouble() > 4097.0 &&
        (iFine < 0 || pclFft->itemData(i).toUInt() > pclFft->itemData(iFine).toUInt()))
      iFine = i;
  ASSERT_GE(iFine, 0) << "no resolution finer than 1 MHz in 4096 points offered";
  pclFft->setCurrentIndex(iFine);
  ASSERT_EQ(pclFft->currentIndex(), iFine);
  ASSERT_TRUE(pclSave->isEnabled()) << qPrintable(pclMessage->text());

  // Saved at once, before the recorder has answered the preview of these
  // settings: the edit stays until the recorder has taken the job.
  QSignalSpy clEnd(pclEditor, &QWidgetEditJob::Signal_EditJob_End);
  const StructMonitorRecordCfg stEdited = pclEditor->Data().stRecordCfg;
  pclSave->click();
  // The recorder's words come in its language; the row shows them in the
  // window's, the plug-in's reason as the plug-in gave it.
  const QString clstrPlugIn = QStringLiteral("thinkRF: Joining of segements are not supported!");
  const QString clstrReason =
      QStringLiteral(
          "Error: Uploaded device configuration refused, the recorder keeps its own: job 'Fine': the receiver's "
          "driver refuses it: ") +
      clstrPlugIn;
  const QString clstrShown =
      QCoreApplication::translate("COndavisScheduler",
                                  "%1Error: Uploaded device configuration refused, the recorder keeps its own: %2")
          .arg(QString(), QCoreApplication::translate("UploadCheck", "job '%1': the receiver's driver refuses it: %2")
                              .arg(QStringLiteral("Fine"), clstrPlugIn));
  EXPECT_EQ(clstrShown == clstrReason, !bGerman) << qPrintable(clstrShown);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclInstance->Get_StatusText().contains(clstrReason); }, WaitMs))
      << qPrintable(pclInstance->Get_StatusText()) << qPrintable(StdErr());
  EXPECT_TRUE(RecorderE2E::ReadAll(m_clstrConfig) == clStored) << "the stored jobs were replaced";
  // The refusal keeps the editor open with the edit, and says why.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !clstrlBoxes.isEmpty(); }, WaitMs)) << qPrintable(StdErr());
  EXPECT_EQ(clstrlBoxes.size(), 1) << qPrintable(clstrlBoxes.join(QLatin1Char('\n')));
  EXPECT_TRUE(clstrlBoxes.first().contains(clstrShown)) << qPrintable(clstrlBoxes.first());
  EXPECT_EQ(clEnd.size(), 0);
  EXPECT_TRUE(pclEditor->isVisible());
  EXPECT_TRUE(pclEditor->Data().bValid);
  EXPECT_EQ(pclFft->currentIndex(), iFine);
  EXPECT_EQ(std::memcmp(&pclEditor->Data().stRecordCfg, &stEdited, sizeof stEdited), 0);
  EXPECT_TRUE(pclSave->isEnabled()) << qPrintable(pclMessage->text());
  // Saved again at once as it is: refused again, by the recorder (its report
  // may repeat the first word for word) or by the editor once the preview
  // has been refused; the edit stays, and Save is offered again.
  clstrlBoxes.clear();
  pclSave->click();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !clstrlBoxes.isEmpty() || !clEnd.isEmpty(); }, 2 * WaitMs))
      << qPrintable(pclInstance->Get_StatusText()) << qPrintable(StdErr());
  EXPECT_EQ(clEnd.size(), 0);
  ASSERT_FALSE(clstrlBoxes.isEmpty());
  EXPECT_TRUE(clstrlBoxes.first().contains(clstrShown) || clstrlBoxes.first() == EditJobRules::RefusedNotice())
      << qPrintable(clstrlBoxes.first());
  EXPECT_TRUE(pclSave->isEnabled()) << qPrintable(pclMessage->text());
  EXPECT_EQ(std::memcmp(&pclEditor->Data().stRecordCfg, &stEdited, sizeof stEdited), 0);
  EXPECT_TRUE(RecorderE2E::ReadAll(m_clstrConfig) == clStored) << "the stored jobs were replaced";
  // The site's own job goes on measuring.
  QList<StructMonitorFileFormat> clSite;
  const auto fnSiteMeasuredAfter = [&](qint64 tAfter)
  {
    pclInstance->Get_JobData(AssignNr, clSite);
    return !clSite.isEmpty() && clSite.last().eKind == MonitorFileFormat_Measurement &&
           clSite.last().stMeasurement.tMeasureTime > tAfter;
  };
  const qint64 tRefused = QDateTime::currentMSecsSinceEpoch();
  EXPECT_TRUE(DocTest::WaitFor([&]() { return fnSiteMeasuredAfter(tRefused); }, WaitMs)) << qPrintable(StdErr());

  // The location's row says why; hovering it shows the whole text.
  const QModelIndex clLocation = pclTree->model()->index(0, 0);
  const QModelIndex clMessage = clLocation.siblingAtColumn(2);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clMessage.data().toString().contains(clstrShown); }, WaitMs))
      << qPrintable(clMessage.data().toString());
  EXPECT_TRUE(clLocation.data(Qt::ToolTipRole).toString().contains(clstrShown.toHtmlEscaped()));
  pclTree->scrollTo(clLocation);
  const QPoint clAt = pclTree->visualRect(clLocation).center();
  // The pointer rests on the row: no other view's tip opens.
  QCursor::setPos(pclTree->viewport()->mapToGlobal(clAt));
  // More spectra, as the operator looks on: a second of the job's data.
  const qint64 tLooking = clSite.isEmpty() ? tRefused : clSite.last().stMeasurement.tMeasureTime;
  EXPECT_TRUE(DocTest::WaitFor([&]() { return fnSiteMeasuredAfter(tLooking + 1000); }, WaitMs)) << qPrintable(StdErr());
  QHelpEvent clHover(QEvent::ToolTip, clAt, pclTree->viewport()->mapToGlobal(clAt));
  QCoreApplication::sendEvent(pclTree->viewport(), &clHover);
  // The tip on the screen, then the window and the tip painted for the picture.
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        QWidget *pclTip = WidgetPaintWait::ShownToolTip();
        return pclTip && pclTip->property("text").toString().contains(clstrShown.toHtmlEscaped());
      },
      WaitMs));
  EXPECT_TRUE(WidgetPaintWait::WaitPainted(m_pWindow.get(), WaitMs));
  if (QWidget *pclTip = WidgetPaintWait::ShownToolTip())
  {
    EXPECT_TRUE(WidgetPaintWait::WaitPainted(pclTip, WaitMs));
  }
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (!clstrShot.isEmpty())
  {
    const QRect clFrame = m_pWindow->geometry();
    m_pWindow->screen()
        ->grabWindow(0, clFrame.x(), clFrame.y(), clFrame.width(), clFrame.height())
        .save(clstrShot + (bGerman ? QStringLiteral("/edit_job_refused_by_plugin_de_screen.png")
                                   : QStringLiteral("/edit_job_refused_by_plugin_screen.png")));
  }

  // A coarser resolution, as the guide says, saved at once as well: the
  // recorder takes it, the edit ends, and the job measures.
  int iCoarse = -1;
  for (int i = 0; i < pclFft->count(); ++i)
  {
    const uint ulTenths = pclFft->itemData(i).toUInt();
    if (10.0e6 / ulTenths <= 4096.0 && 10.0e6 / ulTenths >= 64.0 &&
        (iCoarse < 0 || ulTenths < pclFft->itemData(iCoarse).toUInt()))
      iCoarse = i;
  }
  ASSERT_GE(iCoarse, 0) << "no resolution of 1 MHz in 4096 points offered";
  pclFft->setCurrentIndex(iCoarse);
  ASSERT_TRUE(pclSave->isEnabled()) << qPrintable(pclMessage->text());
  clstrlBoxes.clear();
  const qint64 tSaved = QDateTime::currentMSecsSinceEpoch();
  pclSave->click();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !clEnd.isEmpty(); }, WaitMs))
      << qPrintable(clstrlBoxes.join(QLatin1Char('\n'))) << qPrintable(pclInstance->Get_StatusText());
  EXPECT_EQ(clEnd.size(), 1);
  EXPECT_TRUE(clEnd.first().first().toBool());
  EXPECT_TRUE(clstrlBoxes.isEmpty()) << qPrintable(clstrlBoxes.join(QLatin1Char('\n')));
  QList<StructMonitorFileFormat> clItems;
  const auto fnFineAssignNr = [&]()
  {
    pclInstance->Get_CfgItems(clItems);
    for (const StructMonitorFileFormat &stCfg : std::as_const(clItems))
      if (stCfg.eKind == MonitorFileFormat_RecordCfg && QByteArray(stCfg.stRecordCfg.szName) == "Fine" &&
          stCfg.stRecordCfg.RecordCfgNr != MONITOR_NR_TEMPORARY)
        for (const StructMonitorFileFormat &stAssign : std::as_const(clItems))
          if (stAssign.eKind == MonitorFileFormat_AssignRecord &&
              stAssign.stAssignRecord.RecordCfgNr == stCfg.stRecordCfg.RecordCfgNr)
            return stAssign.stAssignRecord.AssignRecordNr;
    return 0u;
  };
  QList<StructMonitorFileFormat> clMeasured;
  EXPECT_TRUE(DocTest::WaitFor(
      [&]()
      {
        const uint ulFine = fnFineAssignNr();
        if (ulFine == 0)
          return false;
        pclInstance->Get_JobData(ulFine, clMeasured);
        return !clMeasured.isEmpty() && clMeasured.last().eKind == MonitorFileFormat_Measurement &&
               clMeasured.last().stMeasurement.tMeasureTime > tSaved;
      },
      WaitMs))
      << qPrintable(pclInstance->Get_StatusText()) << qPrintable(StdErr());
}

// The editor on the receiver of the site's job says that job is paused once
// the recorder pauses it. A resolution the plug-in cannot give (1 MHz in
// more than 4096 points) is refused as the editor's preview: the recorder
// measures the site's job again, and the editor says so instead of the pause.
// Save then keeps the edit with the refusal, nothing sent; a coarser
// resolution is measured (the pause comes back) and saved.
TEST_F(EditJobWindow, PauseNoticeFollowsARefusedPreviewAndTheEditOutlivesItsSave)
{
  PreviewThePlugInRefuses(false);
}

TEST_F(EditJobWindow, PauseNoticeFollowsARefusedPreviewAndTheEditOutlivesItsSaveInGerman)
{
  PreviewThePlugInRefuses(true);
}

void EditJobWindow::PreviewThePlugInRefuses(bool bGerman)
{
  std::optional<DocTest::CGermanDesk> clGerman;
  if (bGerman)
    clGerman.emplace();
  QStringList clstrlBoxes;
  CDialogSeam::StructHandlers stHandlers;
  stHandlers.fnExec = NameTheJobFine;
  stHandlers.fnMessage =
      [&](QWidget *, QMessageBox::Icon, const QString &, const QString &clstrText, QMessageBox::StandardButtons)
  {
    clstrlBoxes.append(clstrText);
    return QMessageBox::Ok;
  };
  stHandlers.fnWhatsThis = [](const QPoint &, const QString &, QWidget *) {};
  CDialogSeam::Set_Handlers(stHandlers);
  COndavisDoc *pclDoc = nullptr;
  QVirtualDeviceInstance *pclInstance = nullptr;
  QWidgetEditJob *pclEditor = nullptr;
  quint32 ulSdrNr = 0;
  ASSERT_NO_FATAL_FAILURE(ShowWindowWithReceiver(pclDoc, pclInstance, pclEditor, ulSdrNr));
  auto *pclTree = m_pWindow->findChild<QTreeView *>(QStringLiteral("TreeView_Devices"));
  ASSERT_NE(pclTree, nullptr);
  const QModelIndex clJob = UploadAndSelectJob(pclInstance, pclTree, WaitMs);
  ASSERT_TRUE(clJob.isValid()) << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());
  const QPersistentModelIndex clStatus(clJob.siblingAtColumn(1));
  const auto fnTr = [](const char *pszText) { return QCoreApplication::translate("QModelDevices", pszText); };
  QString clstrSiteJob;
  QList<StructMonitorFileFormat> clItems;
  pclInstance->Get_CfgItems(clItems);
  for (const StructMonitorFileFormat &stItem : std::as_const(clItems))
    if (stItem.eKind == MonitorFileFormat_RecordCfg && stItem.stRecordCfg.RecordCfgNr == 1)
      clstrSiteJob = QString::fromUtf8(stItem.stRecordCfg.szName);
  ASSERT_FALSE(clstrSiteJob.isEmpty());
  const QString clstrPaused =
      QCoreApplication::translate("QWidgetEditJob", "Recording of %1 is paused while the editor is open.")
          .arg(clstrSiteJob);
  const QString clstrRefused =
      QCoreApplication::translate("QWidgetEditJob", "The recorder refuses to measure these settings.");
  EXPECT_EQ(clstrPaused.startsWith(QStringLiteral("Recording")), !bGerman);

  QSignalSpy clEnd(pclEditor, &QWidgetEditJob::Signal_EditJob_End);
  pclDoc->m_ulSelectedDevice = pclInstance->Get_DeviceNr();
  pclDoc->Slot_EditJob_Start_BySdr(pclInstance->Get_DeviceNr(), ulSdrNr, 0, 0);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclEditor->isVisible(); }, WaitMs));
  auto *pclBandwidth = qobject_cast<QComboBox *>(pclEditor->Widget(QWidgetEditJob::EditSlot_Bandwidth));
  auto *pclFft = qobject_cast<QComboBox *>(pclEditor->Widget(QWidgetEditJob::EditSlot_Fft));
  auto *pclSave = qobject_cast<QPushButton *>(pclEditor->Widget(QWidgetEditJob::EditSlot_Save));
  auto *pclMessage = qobject_cast<QLabel *>(pclEditor->Widget(QWidgetEditJob::EditSlot_Message));
  const auto fnSeen = [&]()
  { return QStringLiteral("editor '%1', row '%2'").arg(pclMessage->text(), clStatus.data().toString()); };
  // The recorder pauses the site's job for the editor, and both say so.
  EXPECT_TRUE(DocTest::WaitFor(
      [&]()
      {
        return pclMessage->text().endsWith(QLatin1Char('\n') + clstrPaused) &&
               clStatus.data().toString() == fnTr("Paused for the job editor");
      },
      WaitMs))
      << qPrintable(fnSeen()) << qPrintable(StdErr());

  const int iSpan = pclBandwidth->findData(1000000u);
  ASSERT_GE(iSpan, 0);
  pclBandwidth->setCurrentIndex(iSpan);
  // Of 1 MHz: the coarsest resolution that needs more than 4096 points, and
  // the finest that needs no more.
  int iFine = -1, iCoarse = -1;
  for (int i = 0; i < pclFft->count(); ++i)
  {
    const uint ulTenths = pclFft->itemData(i).toUInt();
    if (10.0e6 / ulTenths > 4097.0 && (iFine < 0 || ulTenths > pclFft->itemData(iFine).toUInt()))
      iFine = i;
    if (10.0e6 / ulTenths <= 4096.0 && 10.0e6 / ulTenths >= 64.0 &&
        (iCoarse < 0 || ulTenths < pclFft->itemData(iCoarse).toUInt()))
      iCoarse = i;
  }
  ASSERT_GE(iFine, 0) << "no resolution finer than 1 MHz in 4096 points offered";
  ASSERT_GE(iCoarse, 0) << "no resolution of 1 MHz in 4096 points offered";
  pclFft->setCurrentIndex(iFine);
  ASSERT_TRUE(pclSave->isEnabled()) << qPrintable(pclMessage->text());
  // The plug-in refuses the preview: the site's job measures again, and the
  // editor tells the refusal, no longer a pause.
  EXPECT_TRUE(DocTest::WaitFor(
      [&]() {
        return pclMessage->text().endsWith(QLatin1Char('\n') + clstrRefused) &&
               clStatus.data().toString() == fnTr("Ok");
      },
      WaitMs))
      << qPrintable(fnSeen()) << qPrintable(StdErr());
  EXPECT_FALSE(pclMessage->text().contains(clstrPaused)) << qPrintable(fnSeen());

  // Save: refused at once, the edit kept as it is.
  const StructMonitorRecordCfg stEdited = pclEditor->Data().stRecordCfg;
  pclSave->click();
  EXPECT_EQ(clstrlBoxes, QStringList{clstrRefused});
  EXPECT_EQ(clEnd.size(), 0);
  EXPECT_TRUE(pclEditor->isVisible());
  EXPECT_TRUE(pclEditor->Data().bValid);
  EXPECT_EQ(pclFft->currentIndex(), iFine);
  EXPECT_EQ(std::memcmp(&pclEditor->Data().stRecordCfg, &stEdited, sizeof stEdited), 0);
  EXPECT_TRUE(pclSave->isEnabled());
  EXPECT_FALSE(pclInstance->Get_StatusText().contains(QStringLiteral("Uploaded device configuration refused")))
      << qPrintable(pclInstance->Get_StatusText());
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (!clstrShot.isEmpty())
  {
    EXPECT_TRUE(WidgetPaintWait::WaitPainted(m_pWindow.get(), WaitMs));
    const QRect clFrame = m_pWindow->geometry();
    m_pWindow->screen()
        ->grabWindow(0, clFrame.x(), clFrame.y(), clFrame.width(), clFrame.height())
        .save(clstrShot + (bGerman ? QStringLiteral("/edit_job_refused_preview_de_screen.png")
                                   : QStringLiteral("/edit_job_refused_preview_screen.png")));
  }

  // A coarser resolution: measured, the site's job paused again, and saved.
  pclFft->setCurrentIndex(iCoarse);
  EXPECT_TRUE(DocTest::WaitFor(
      [&]()
      {
        return pclMessage->text().endsWith(QLatin1Char('\n') + clstrPaused) &&
               clStatus.data().toString() == fnTr("Paused for the job editor");
      },
      WaitMs))
      << qPrintable(fnSeen()) << qPrintable(StdErr());
  clstrlBoxes.clear();
  pclSave->click();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !clEnd.isEmpty(); }, WaitMs))
      << qPrintable(clstrlBoxes.join(QLatin1Char('\n'))) << qPrintable(pclInstance->Get_StatusText());
  EXPECT_TRUE(clstrlBoxes.isEmpty()) << qPrintable(clstrlBoxes.join(QLatin1Char('\n')));
  ASSERT_EQ(clEnd.size(), 1);
  EXPECT_TRUE(clEnd.first().first().toBool());
  EXPECT_TRUE(DocTest::WaitFor(
      [&]()
      {
        pclInstance->Get_CfgItems(clItems);
        for (const StructMonitorFileFormat &stItem : std::as_const(clItems))
          if (stItem.eKind == MonitorFileFormat_RecordCfg && QByteArray(stItem.stRecordCfg.szName) == "Fine" &&
              stItem.stRecordCfg.RecordCfgNr != MONITOR_NR_TEMPORARY)
            return true;
        return false;
      },
      WaitMs))
      << qPrintable(pclInstance->Get_StatusText()) << qPrintable(StdErr());
}

// The site measures its job; the job editor opens on the same receiver and
// measures there, so the site's job is paused and its row says so. Then the
// editor asks for a centre far above the receiver's range: the recorder
// refuses it, the site's job measures again and its row says "Ok". A picture
// of the window at 1280x720 in each situation.
TEST_F(EditJobWindow, RowOfAJobPausedForTheEditorFollowsARefusedEdit)
{
  CDialogSeam::StructHandlers stHandlers;
  stHandlers.fnWhatsThis = [](const QPoint &, const QString &, QWidget *) {};
  CDialogSeam::Set_Handlers(stHandlers);
  COndavisDoc *pclDoc = nullptr;
  QVirtualDeviceInstance *pclInstance = nullptr;
  QWidgetEditJob *pclEditor = nullptr;
  quint32 ulSdrNr = 0;
  ASSERT_NO_FATAL_FAILURE(ShowWindowWithReceiver(pclDoc, pclInstance, pclEditor, ulSdrNr));
  auto *pclTree = m_pWindow->findChild<QTreeView *>(QStringLiteral("TreeView_Devices"));
  ASSERT_NE(pclTree, nullptr);
  const QModelIndex clJob = UploadAndSelectJob(pclInstance, pclTree, WaitMs);
  ASSERT_TRUE(clJob.isValid()) << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());
  const QPersistentModelIndex clStatus(clJob.siblingAtColumn(1));
  const auto fnTr = [](const char *pszText) { return QCoreApplication::translate("QModelDevices", pszText); };
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clStatus.data().toString() == fnTr("Ok"); }, WaitMs))
      << qPrintable(clStatus.data().toString());
  const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  const auto fnShot = [&](const QString &clstrName)
  {
    if (clstrShot.isEmpty())
      return;
    pclTree->scrollTo(clStatus);
    EXPECT_TRUE(WidgetPaintWait::WaitPainted(m_pWindow.get(), WaitMs)) << qPrintable(clstrName);
    const QRect clFrame = m_pWindow->geometry();
    m_pWindow->screen()
        ->grabWindow(0, clFrame.x(), clFrame.y(), clFrame.width(), clFrame.height())
        .save(clstrShot + QLatin1Char('/') + clstrName);
  };

  pclDoc->m_ulSelectedDevice = pclInstance->Get_DeviceNr();
  pclDoc->Slot_EditJob_Start_BySdr(pclInstance->Get_DeviceNr(), ulSdrNr, 0, 0);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclEditor->isVisible(); }, WaitMs));
  EXPECT_TRUE(
      DocTest::WaitFor([&]() { return clStatus.data().toString() == fnTr("Paused for the job editor"); }, WaitMs))
      << qPrintable(clStatus.data().toString()) << qPrintable(StdErr());
  fnShot(QStringLiteral("job_row_paused_for_editor_screen.png"));

  StructMonitorRecordCfg stCfg = pclEditor->Data().stRecordCfg;
  StructMonitorAssignRecord stAssign = pclEditor->Data().stAssign;
  ASSERT_EQ(stCfg.RecordCfgType, RecordCfgType_SpectrumCentre);
  stCfg.stCentre.llFreqCentre = 100000000000LL; // 100 GHz
  const qint64 tRefused = QDateTime::currentMSecsSinceEpoch();
  EXPECT_EQ(pclDoc->Raw_Edit_Job(0, stAssign, stCfg, 0), QString());
  // The site's job measures again, and its row says so.
  auto *pclView = m_pWindow->findChild<CWidgetViewMeasurement *>();
  ASSERT_NE(pclView, nullptr);
  QList<StructMonitorFileFormat> clMeasured;
  EXPECT_TRUE(DocTest::WaitFor(
      [&]()
      {
        pclInstance->Get_JobData(AssignNr, clMeasured);
        return !clMeasured.isEmpty() && clMeasured.last().eKind == MonitorFileFormat_Measurement &&
               clMeasured.last().stMeasurement.tMeasureTime > tRefused;
      },
      WaitMs))
      << qPrintable(StdErr());
  EXPECT_TRUE(DocTest::WaitFor([&]() { return clStatus.data().toString() == fnTr("Ok"); }, WaitMs))
      << qPrintable(clStatus.data().toString()) << qPrintable(StdErr());
  // The editor's own row says that its settings failed, not that they run.
  const QModelIndex clEdited = clJob.parent().isValid() ? clJob.parent() : QModelIndex();
  const auto fnEditedStatus = [&]()
  {
    for (int i = 0; i < pclTree->model()->rowCount(clEdited); ++i)
    {
      const QModelIndex clRow = pclTree->model()->index(i, 0, clEdited);
      if (clRow.data(259).toUInt() == MONITOR_NR_TEMPORARY)
        return clRow.siblingAtColumn(1).data().toString();
    }
    return QString();
  };
  EXPECT_TRUE(DocTest::WaitFor([&]() { return fnEditedStatus() == fnTr("Error"); }, WaitMs))
      << qPrintable(fnEditedStatus());
  fnShot(QStringLiteral("job_row_after_refused_edit_screen.png"));
}
} // namespace
} // namespace edit_job_window_e2e_cpp
