// The job editor inside the running viewer on a screen (Xvfb): the main
// window against the real recorder with the ThinkRF plug-in and the receiver
// simulator. Opening a new job shows the editor's toolbar in the measurement
// view with lists from the receiver, their state icons and the message; Cancel
// hides it again.
#include "../DocTestSupport.h"
#include "../EditJobTestSupport.h"
#include "../ThinkRfJobSupport.h"
#include "MainWindow.h"
#include "QVirtualDeviceInstance.h"
#include "QWidget/WidgetEditJob.h"
#include "ThinkRfSimulator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace
{
using namespace ThinkRfJob;

class EditJobWindow : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    StructThinkRfSimOptions stOptions;
    stOptions.clstrSerial = QString::fromLatin1(Serial);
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
    m_pWindow.reset();
    RecorderTest::TearDown();
    m_pSim.reset();
  }

  std::unique_ptr<CThinkRfSimulator> m_pSim;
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
  QTest::qWait(200); // a paint for the picture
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
} // namespace
