// The peak finder on live spectra from the real recorder with the ThinkRF
// plug-in measuring the receiver simulator: 4096 points over 122 kHz (bins of
// 29.8 Hz) with a 100 ms measurement, so each spectrum is the mean of only
// three. The tone gets exactly one label, at its frequency and power, in
// every spectrum, and the noise none; the spectrum view shows them.
#include "../SpectrumViewTestSupport.h"
#include "../ThinkRfJobSupport.h"
#include "DrawXyTestSupport.h"
#include "QVirtualDeviceInstance.h"

#include <QDateTime>
#include <QStandardItemModel>
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace doc_peaks_thinkrf_e2e_cpp
{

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

  // The document with the peak finder on (10 dB above the noise, any width)
  // following the job, which the recorder's receiver gets once it is found.
  void StartPeakFinder()
  {
    m_pDoc = std::make_unique<COndavisDoc>();
    ASSERT_EQ(m_pDoc->DeviceList().size(), 1);
    QVirtualDeviceInstance *pclInstance = m_pDoc->DeviceList().first();
    m_pDoc->Raw_Set_ViewOptions(0, 1, true, 0, false, 60, true, 10, 0);
    m_pDoc->Slot_ToolBox_Changed(0);
    DocTest::SelectDeviceRow(*m_pDoc, m_clTree, pclInstance->Get_DeviceNr(), SdrNr, AssignNr);
    StructMonitorFileFormat stReceiver = DeviceItems::Blank();
    ASSERT_TRUE(DocTest::WaitFor([&]() { return FoundReceiver(pclInstance, stReceiver); }, WaitMs))
        << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());
    ASSERT_TRUE(pclInstance->Queue_Upload(4, DeviceConfig(&stReceiver, true, kStart, kStop)));
  }

  // The spectrum view over the shown spectrum with its labels, levels up to
  // iTopDb, painted and kept as clstrName; the number of labels drawn.
  int KeepView(const QString &clstrName, int iTopDb)
  {
    StructSettingsData &stSettings = m_pDoc->Settings();
    for (int i = 0; i < SETTINGS_JOB_SLOTS; ++i)
      stSettings.stPowerJob[i] = {i == 0 ? SETTINGS_NO_JOB : 0, -140, iTopDb};
    SpectrumTest::CProbe clView(m_pDoc.get());
    StructMonitorFileFormat stShown;
    {
      QMutexLocker clLock(&m_pDoc->m_clMutex);
      stShown = m_pDoc->Data()->astView[1].stRecord;
    }
    clView.SetData_Measurement(&stShown, nullptr);
    clView.bPaintOnScreen = true; // with the plot background the labels are drawn for
    const QImage clImage = clView.Render(true, QSize(1000, 500));
    EXPECT_TRUE(clView.bPaintResult);
    DrawXyTest_Keep(clImage, clstrName);
    const QString clstrShots = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
    if (!clstrShots.isEmpty())
      clImage.save(clstrShots + QLatin1Char('/') + clstrName + QStringLiteral(".png"));
    return clView.pDraw->ucCarrierCount;
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
  QStandardItemModel m_clTree;
};

TEST_F(DocPeaksThinkRf, ToneHasOneLabelAtItsFrequencyAndPowerOverFewAverages)
{
  ASSERT_NO_FATAL_FAILURE(StartPeakFinder());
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
  EXPECT_GE(KeepView(QStringLiteral("peak_labels_4096_points_3_averages_screen"), -60), 1);
}

// The labels of the live spectra shown from tFrom on, once iSpectra were
// seen: each spectrum's labels with the record's band. The tone must have
// settled by tFrom (labels live 500 ms).
struct StructLabelled
{
  quint64 ullStart = 0;
  quint64 ullStop = 0;
  std::vector<float> clValues;
  std::vector<StructSpectrumPeak> clPeaks;
};

std::vector<StructLabelled> LabelledSpectra(COndavisDoc &clDoc, qint64 tFrom, size_t nSpectra, int iWaitMs)
{
  std::vector<StructLabelled> clSeen;
  qint64 tLast = 0;
  DocTest::WaitFor(
      [&]()
      {
        QMutexLocker clLock(&clDoc.m_clMutex);
        const StructViewData &stSet = clDoc.Data()->astView[1];
        const StructMonitorMeasurement &stM = stSet.stRecord.stMeasurement;
        if (stSet.stRecord.eKind == MonitorFileFormat_Measurement && stSet.stItem.MeasureTime > tFrom &&
            stSet.stItem.MeasureTime != tLast && stM.stSpectrum.ulValueCount == Points)
        {
          tLast = stSet.stItem.MeasureTime;
          StructLabelled stOne;
          stOne.ullStart = stM.ullFreqStart;
          stOne.ullStop = stM.ullFreqStop;
          stOne.clValues.assign(stM.stSpectrum.afValues, stM.stSpectrum.afValues + Points);
          stOne.clPeaks.assign(clDoc.Data()->clPeakList.begin(), clDoc.Data()->clPeakList.end());
          clSeen.push_back(std::move(stOne));
        }
        return clSeen.size() >= nSpectra;
      },
      iWaitMs);
  return clSeen;
}

// A strong tone (about 64 dB above the floor) half a bin off a bin centre
// spreads its window's side lobes far over the floor: still one label, on
// the bin the cursor reads at the peak, at the tone's frequency. A weaker
// tone 40 bins away that stands above that leakage is labelled too, at its
// own frequency, within a tenth of a bin.
TEST_F(DocPeaksThinkRf, StrongToneBetweenBinsHasOneLabelAtItsFrequency)
{
  ASSERT_NO_FATAL_FAILURE(StartPeakFinder());
  // The bins as the records name them.
  const std::vector<StructLabelled> clFirst = LabelledSpectra(*m_pDoc, 0, 1, WaitMs);
  ASSERT_EQ(clFirst.size(), 1u) << qPrintable(StdErr());
  const double dStart = double(clFirst[0].ullStart);
  const double dBin = double(clFirst[0].ullStop - clFirst[0].ullStart) / Points;
  // The bins are the grid's: one resolution apart (rate / 4096).
  EXPECT_NEAR(dBin, 122070.3125 / 4096.0, 0.001);

  const struct
  {
    const char *pszName;
    double dBinPlace; // where the strong tone lies, in bins from the start
    bool bWeak;       // a second tone 40 bins up, 35 dB weaker
  } astCase[] = {{"half a bin off", 2700.5, false}, {"on a bin", 1500.0, false}, {"a quarter off", 3300.25, false},
                 {"with a weak neighbour", 2700.5, true}};
  for (const auto &stCase : astCase)
  {
    SCOPED_TRACE(stCase.pszName);
    const double dToneHz = dStart + stCase.dBinPlace * dBin;
    const double dWeakHz = dToneHz + 40.0 * dBin;
    m_pSim->SetTone(dToneHz, -45.0f);
    m_pSim->SetTone2(stCase.bWeak ? dWeakHz : 0.0, -80.0f);
    const qint64 tChanged = QDateTime::currentMSecsSinceEpoch() + 1000;
    const std::vector<StructLabelled> clSpectra = LabelledSpectra(*m_pDoc, tChanged, 6, WaitMs);
    ASSERT_EQ(clSpectra.size(), 6u) << qPrintable(StdErr());
    for (const StructLabelled &stOne : clSpectra)
    {
      ASSERT_EQ(double(stOne.ullStart), dStart);
      const auto itPeak = std::max_element(stOne.clValues.begin(), stOne.clValues.end());
      const double dCursorHz = dStart + double(itPeak - stOne.clValues.begin()) * dBin;
      int iStrong = 0, iWeak = 0;
      for (const StructSpectrumPeak &stPeak : stOne.clPeaks)
      {
        const double dLabelHz = double(stPeak.ullFrequency);
        if (std::fabs(dLabelHz - dToneHz) <= 0.35 * dBin)
        {
          ++iStrong;
          EXPECT_LE(std::fabs(dLabelHz - dToneHz), 0.1 * dBin) << std::fixed << "label " << dLabelHz;
          EXPECT_LE(std::fabs(dLabelHz - dCursorHz), 0.5 * dBin) << "label " << dLabelHz << ", cursor " << dCursorHz;
        }
        else if (stCase.bWeak && std::fabs(dLabelHz - dWeakHz) <= 0.35 * dBin)
        {
          ++iWeak;
          EXPECT_LE(std::fabs(dLabelHz - dWeakHz), 0.1 * dBin) << std::fixed << "label " << dLabelHz;
        }
        else
          ADD_FAILURE() << "label at " << std::fixed << dLabelHz << " Hz (" << (dLabelHz - dToneHz) / dBin
                        << " bins from the tone), peak " << stPeak.fPeak << ", power " << stPeak.fPower;
      }
      EXPECT_EQ(iStrong, 1) << "tone at " << std::fixed << dToneHz;
      EXPECT_EQ(iWeak, stCase.bWeak ? 1 : 0);
    }
    // The spectrum view with the labels of both tones, kept for a look.
    if (stCase.bWeak)
    {
      EXPECT_GE(KeepView(QStringLiteral("peak_labels_4096_points_strong_tone_between_bins"), -30), 2);
    }
  }
}
} // namespace
} // namespace doc_peaks_thinkrf_e2e_cpp
