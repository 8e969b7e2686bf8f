// The peak finder on live spectra from the real recorder with the ThinkRF
// plug-in measuring the receiver simulator: 4096 points over 122 kHz (bins of
// 29.8 Hz) with a 100 ms measurement, so each spectrum is the mean of only
// three. The tone gets exactly one label, at its frequency and power, in
// every spectrum, and the noise none; the spectrum view shows them.
#include "../SpectrumViewTestSupport.h"
#include "../ThinkRfJobSupport.h"
#include "DrawXyTestSupport.h"
#include "QVirtualDeviceInstance.h"

#include <QStandardItemModel>
#include <cmath>
#include <set>

namespace
{
using namespace ThinkRfJob;

// 125 MS/s / 1024 over 4096 points.
constexpr qint64 kStart = 99938965;
constexpr qint64 kStop = kStart + 122070;
constexpr double kToneHz = 100020000.0;
constexpr float kToneDbm = -65.0f;

class DocPeaksThinkRf : public RecorderE2E::ThinkRfRecorderTest
{
protected:
  void SetUp() override
  {
    StructThinkRfSimOptions stLevels;
    stLevels.fToneDbm = kToneDbm;
    stLevels.fNoiseDbmPerHz = -125.0f;
    ASSERT_NO_FATAL_FAILURE(
        StartThinkRf(DeviceConfig(nullptr, true, kStart, kStop), QString::fromLatin1(Serial), kToneHz, stLevels));
    DocTest::SaveDeviceList({DocTest::RecorderAddress(m_usPort)});
  }

  void TearDown() override
  {
    m_pDoc.reset();
    ThinkRfRecorderTest::TearDown();
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
  QStandardItemModel m_clTree;
};

TEST_F(DocPeaksThinkRf, ToneHasOneLabelAtItsFrequencyAndPowerOverFewAverages)
{
  m_pDoc = std::make_unique<COndavisDoc>();
  ASSERT_EQ(m_pDoc->DeviceList().size(), 1);
  QVirtualDeviceInstance *pclInstance = m_pDoc->DeviceList().first();
  // Peak finder on, 10 dB above the noise, any width.
  m_pDoc->Raw_Set_ViewOptions(0, 1, true, 0, false, 60, true, 10, 0);
  m_pDoc->Slot_ToolBox_Changed(0);
  DocTest::SelectDeviceRow(*m_pDoc, m_clTree, pclInstance->Get_DeviceNr(), SdrNr, AssignNr);
  StructMonitorFileFormat stReceiver = DeviceItems::Blank();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return FoundReceiver(pclInstance, stReceiver); }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());
  ASSERT_TRUE(pclInstance->Queue_Upload(4, DeviceConfig(&stReceiver, true, kStart, kStop)));

  const double dBin = double(kStop - kStart) / Points;
  StructDocData &d = *m_pDoc->Data();
  std::set<qint64> clSeen;
  int iMissed = 0;
  int iFalse = 0;
  const auto Check = [&]()
  {
    QMutexLocker clLock(&m_pDoc->m_clMutex);
    const StructViewData &stSet = d.astView[1];
    const qint64 tShown = stSet.stItem.MeasureTime;
    if (stSet.stRecord.eKind != MonitorFileFormat_Measurement ||
        stSet.stRecord.stMeasurement.stSpectrum.ulValueCount != Points || !clSeen.insert(tShown).second)
      return clSeen.size() >= 12;
    SCOPED_TRACE(testing::Message() << "spectrum of " << tShown);
    // Labels of the spectra shown in the last half second.
    bool bTone = false;
    for (const StructSpectrumPeak &stPeak : d.clPeakList)
    {
      if (std::fabs(double(stPeak.ullFrequency) - kToneHz) > 2.0 * dBin)
      {
        ++iFalse;
        continue;
      }
      bTone = true;
      EXPECT_NEAR(double(stPeak.ullFrequency), kToneHz, dBin);
      EXPECT_NEAR(stPeak.fPower, kToneDbm, 0.3);
    }
    iMissed += bTone ? 0 : 1;
    return clSeen.size() >= 12;
  };
  ASSERT_TRUE(DocTest::WaitFor(Check, WaitMs)) << qPrintable(StdErr());
  EXPECT_EQ(iMissed, 0) << "of " << clSeen.size() << " spectra";
  EXPECT_EQ(iFalse, 0) << "labels off the tone";

  // The spectrum view over the last spectrum with its labels.
  StructSettingsData &stSettings = m_pDoc->Settings();
  for (int i = 0; i < SETTINGS_JOB_SLOTS; ++i)
    stSettings.stPowerJob[i] = {i == 0 ? SETTINGS_NO_JOB : 0, -140, -60};
  SpectrumTest::CProbe clView(m_pDoc.get());
  StructMonitorFileFormat stShown;
  {
    QMutexLocker clLock(&m_pDoc->m_clMutex);
    stShown = d.astView[1].stRecord;
  }
  clView.SetData_Measurement(&stShown, nullptr);
  clView.bPaintOnScreen = true; // with the plot background the labels are drawn for
  const QImage clImage = clView.Render(true, QSize(1000, 500));
  EXPECT_TRUE(clView.bPaintResult);
  EXPECT_GE(clView.pDraw->ucCarrierCount, 1);
  const QString clstrName = QStringLiteral("peak_labels_4096_points_3_averages_screen");
  DrawXyTest_Keep(clImage, clstrName);
  const QString clstrShots = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (!clstrShots.isEmpty())
    clImage.save(clstrShots + QLatin1Char('/') + clstrName + QStringLiteral(".png"));
}
} // namespace
