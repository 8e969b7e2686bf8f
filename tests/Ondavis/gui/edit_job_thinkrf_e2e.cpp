// The job editor on a receiver with an HDR input: the real recorder with the
// ThinkRF plug-in measuring from the simulated receiver. The HDR box shows,
// ticking it runs the temporary job on the HDR input, and the saved job keeps
// HDR mode.
#include "../DocTestSupport.h"
#include "../EditJobTestSupport.h"
#include "../JobTestSupport.h"
#include "../ThinkRfJobSupport.h"
#include "CDialogSeam.h"
#include "QVirtualDeviceInstance.h"
#include "QWidget/WidgetEditJob.h"
#include "RecorderE2ESupport.h"
#include "ThinkRfSimulator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <cmath>

// This file's own names: test programs compile several test files as one unit.
namespace edit_job_thinkrf_e2e_cpp
{

namespace
{
class EditJobThinkRf : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    StructThinkRfSimOptions stOptions;
    stOptions.clstrSerial = QString::fromLatin1(ThinkRfJob::Serial);
    m_pSim = std::make_unique<CThinkRfSimulator>(stOptions);
    ASSERT_EQ(m_pSim->Start(), QString());
    ASSERT_NO_FATAL_FAILURE(Prepare());
    Launch(QStringLiteral(ONDAVIS_THINKRF_PLUGIN), ThinkRfJob::DeviceConfig(nullptr, false),
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path(),
                                         QStringLiteral("OndavisDriver_thinkRF"),
                                         QStringLiteral("127.0.0.1:%1").arg(m_pSim->HislipPort())));
    EditJobTest::ListRecorder(m_usPort);
    m_pDoc = std::make_unique<COndavisDoc>();
    ASSERT_EQ(m_pDoc->DeviceList().size(), 1);
    m_pclInstance = m_pDoc->DeviceList().first();
    m_ulDeviceNr = m_pclInstance->Get_DeviceNr();
    m_pDoc->m_ulSelectedDevice = m_ulDeviceNr;
    // Connected, with the receiver found and described.
    m_ulSdrNr = EditJobTest::WaitReceiver(
        *m_pDoc, m_pclInstance,
        [](const StructMonitorSdrInfo &stSdr)
        { return DeviceItems::Is_Detected(stSdr) && stSdr.aFftRow[0].fMaxSpan > 0.0f; },
        WaitMs);
    ASSERT_NE(m_ulSdrNr, 0u) << qPrintable(StdErr());
    m_pclEditor = EditJobTest::ShowEditor(m_pDoc.get(), m_pBar);
    ASSERT_NE(m_pclEditor, nullptr);
  }
  void TearDown() override
  {
    CDialogSeam::Set_Handlers({});
    m_pBar.reset();
    m_pDoc.reset();
    RecorderTest::TearDown();
    m_pSim.reset();
  }
  template <class T> T *Item(int iSlot) { return qobject_cast<T *>(m_pclEditor->Widget(iSlot)); }
  // Waits with the viewer's events running (its link sends the jobs).
  bool SimReaches(const std::function<bool(const StructSimSnapshot &)> &fnDone)
  {
    return DocTest::WaitFor([&]() { return fnDone(m_pSim->Snapshot()); }, WaitMs);
  }

  std::unique_ptr<CThinkRfSimulator> m_pSim;
  std::unique_ptr<COndavisDoc> m_pDoc;
  QVirtualDeviceInstance *m_pclInstance = nullptr;
  uint m_ulDeviceNr = 0;
  uint m_ulSdrNr = 0;
  std::unique_ptr<QToolBar> m_pBar;
  QWidgetEditJob *m_pclEditor = nullptr;
};
} // namespace

TEST_F(EditJobThinkRf, HdrJobRunsAndIsSaved)
{
  m_pDoc->Slot_EditJob_Start_BySdr(m_ulDeviceNr, m_ulSdrNr, 0, 0);
  ASSERT_TRUE(m_pclEditor->Data().bValid);
  ASSERT_TRUE(EditJobRules::ReceiverHasHdr(m_pclEditor->Data().stSdr));
  auto *pclHdr = Item<QCheckBox>(QWidgetEditJob::EditSlot_Hdr);
  auto *pclSave = Item<QPushButton>(QWidgetEditJob::EditSlot_Save);
  auto *pclMessage = Item<QLabel>(QWidgetEditJob::EditSlot_Message);
  ASSERT_TRUE(pclHdr->isVisible());
  EXPECT_FALSE(pclHdr->isChecked());
  EXPECT_TRUE(pclSave->isEnabled()) << qPrintable(pclMessage->text());
  EXPECT_NE(m_pSim->Snapshot().iInputMode, 3);

  // Ticked: the lists follow the HDR rows and the HDR gain, and the job is
  // complete at once.
  auto *pclGain = Item<QComboBox>(QWidgetEditJob::EditSlot_Gain);
  EXPECT_FALSE(pclGain->isVisible()); // the normal input of this model has no gain
  pclHdr->setChecked(true);
  ASSERT_TRUE(pclSave->isEnabled()) << qPrintable(pclMessage->text());
  EXPECT_TRUE(pclGain->isVisible());
  const int iHdrRow = m_pclEditor->Data().stRecordCfg.stCentre.usResolution >> 4;
  const StructSdrInfoFftRow &stHdrRow = m_pclEditor->Data().stSdr.aFftRow[iHdrRow];
  EXPECT_NE(stHdrRow.usFlags & SDRINFO_ENTRY_HDR, 0);
  // This receiver joins no HDR segments: the operator takes the span of the
  // HDR row, which the bandwidth box offers.
  auto *pclBandwidth = Item<QComboBox>(QWidgetEditJob::EditSlot_Bandwidth);
  const int iHdrSpan = pclBandwidth->findData(quint32(std::lround(stHdrRow.fMaxSpan)));
  ASSERT_GE(iHdrSpan, 0);
  pclBandwidth->setCurrentIndex(iHdrSpan);
  ASSERT_TRUE(pclSave->isEnabled()) << qPrintable(pclMessage->text());
  EXPECT_TRUE(pclMessage->text().contains(QStringLiteral("Segmentation 1,"))) << qPrintable(pclMessage->text());
  EXPECT_EQ(m_pclEditor->Data().stRecordCfg.stCentre.ucDetector, RECORD_DETECTOR_HDR);
  EXPECT_TRUE(pclHdr->isChecked());
  // The HDR input measures: data flows after the input was switched.
  ASSERT_TRUE(SimReaches([](const StructSimSnapshot &st) { return st.iInputMode == 3; })) << qPrintable(StdErr());
  const quint64 ullPackets = m_pSim->Snapshot().ullIfPacketsSent;
  ASSERT_TRUE(SimReaches([ullPackets](const StructSimSnapshot &st)
                         { return st.iInputMode == 3 && st.ullIfPacketsSent > ullPackets; }));

  EditJobTest::AnswerName(QStringLiteral("HDR job"));
  QSignalSpy clEnd(m_pclEditor, &QWidgetEditJob::Signal_EditJob_End);
  pclSave->click();
  // The edit ends once the recorder has answered the save.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !clEnd.isEmpty(); }, WaitMs)) << qPrintable(StdErr());
  ASSERT_EQ(clEnd.size(), 1);
  EXPECT_TRUE(clEnd.first().first().toBool());
  // The recorder stores it in HDR mode and runs it on the HDR input.
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        for (const StructMonitorFileFormat &stItem : EditJobTest::Stored(m_clstrConfig))
          if (stItem.eKind == MonitorFileFormat_RecordCfg && QByteArray(stItem.stRecordCfg.szName) == "HDR job")
            return stItem.stRecordCfg.stCentre.ucDetector == RECORD_DETECTOR_HDR;
        return false;
      },
      WaitMs))
      << qPrintable(StdErr());
  EXPECT_TRUE(SimReaches([](const StructSimSnapshot &st) { return st.iInputMode == 3; }));
}
} // namespace edit_job_thinkrf_e2e_cpp
