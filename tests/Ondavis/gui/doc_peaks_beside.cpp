// The document's peak finder on a spectrum from the real spectrum engine: a
// strong tone between two bins, with a weak tone on either side of it on its
// window's skirt. Each of the three is labelled once, at its frequency, and
// the skirt not at all; the spectrum view shows the three labels. With
// ONDAVIS_SCREENSHOT_DIR set the picture goes there (tests/Ondavis/screens).
#include "../AnalysisTestSupport.h"
#include "../SpectrumViewTestSupport.h"
#include "DrawXyTestSupport.h"
#include "MeasSpectrum.h"

#include <cmath>
#include <complex>
#include <random>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace doc_peaks_beside_cpp
{

namespace
{
using namespace AnalysisTest;

constexpr double kPi = 3.14159265358979323846;
constexpr quint32 kPoints = 128;
constexpr quint32 kAverages = 256;
constexpr double kRate = 128000.0; // 1 kHz bins
constexpr quint64 kFirst = 100000000;

struct StructTone
{
  double dBin; // the engine's output bin, fractions between bins
  double dDbm; // power
};

// The record of one engine spectrum of the tones over white noise, as a
// device thread makes it (scale: the sample rate, so levels are per Hz).
StructMonitorFileFormat EngineRecord(const std::vector<StructTone> &clTones)
{
  std::vector<float> clIq(2 * size_t(kPoints) * kAverages);
  std::mt19937 clRandom(5);
  // A floor of -110 dBm/Hz (total noise power over the rate, in mW).
  std::normal_distribution<double> clNormal(0.0, std::sqrt(std::pow(10.0, -11.0) * kRate / 2.0));
  for (float &f : clIq)
    f = float(clNormal(clRandom));
  for (const StructTone &stTone : clTones)
  {
    const double dAmplitude = std::pow(10.0, stTone.dDbm / 20.0);
    for (size_t n = 0; n < size_t(kPoints) * kAverages; ++n)
    {
      const std::complex<double> clZ = std::polar(dAmplitude, 2.0 * kPi * (stTone.dBin - kPoints / 2) / kPoints * n);
      clIq[2 * n] += float(clZ.real());
      clIq[2 * n + 1] += float(clZ.imag());
    }
  }
  CMeasSpectrum clEngine;
  clEngine.Configure(kPoints * kAverages, kPoints, kAverages, false);
  StructMonitorFileFormat stRecord = Spectrum(T0, kFirst, kFirst + quint64(kRate), kPoints, 0.0f);
  EXPECT_EQ(clEngine.Compute(clIq.data(), kPoints * kAverages, quint64(kRate),
                             stRecord.stMeasurement.stSpectrum.afValues, kPoints, nullptr, 0),
            Spectrum_Complete);
  return stRecord;
}
} // namespace

TEST(DocPeaksBeside, StrongToneAndTwoWeakNeighboursAreLabelledOnceEach)
{
  std::unique_ptr<COndavisDoc> pDoc = DocTest::NewDoc();
  StructSettingsData &stSettings = pDoc->Settings();
  stSettings.lPeakFinder = 1;
  stSettings.lPeakMinSnr = 6;
  stSettings.lPeakMinBw = 0;
  stSettings.bMinMaxHold = 0;
  stSettings.bAvgMinMax = 0;
  stSettings.lActiveTool = 0;
  // The strong tone between two bins, its skirt 40 dB and more over the
  // floor; 30 dB down 8.5 bins above it and 35 dB down 13.5 bins below it,
  // each standing 13-15 dB above what the skirt leaks there.
  const StructTone astTones[] = {{64.5, 0.0}, {73.0, -30.0}, {51.0, -35.0}};
  const StructMonitorFileFormat stRecord = EngineRecord({astTones[0], astTones[1], astTones[2]});
  Show(*pDoc, 0, {stRecord});

  const QList<StructSpectrumPeak> clPeaks = pDoc->Data()->clPeakList;
  for (const StructTone &stTone : astTones)
  {
    SCOPED_TRACE(testing::Message() << "tone at bin " << stTone.dBin);
    const double dToneHz = double(kFirst) + stTone.dBin * 1000.0;
    int iLabels = 0;
    for (const StructSpectrumPeak &stPeak : clPeaks)
    {
      if (std::fabs(double(stPeak.ullFrequency) - dToneHz) > 1000.0)
        continue;
      ++iLabels;
      EXPECT_NEAR(double(stPeak.ullFrequency), dToneHz, 300.0);
      // The skirt's power is not the weak tone's: counted into it, it read
      // the labels 1-3 dB high.
      EXPECT_NEAR(stPeak.fPower, stTone.dDbm, 0.5);
    }
    EXPECT_EQ(iLabels, 1);
  }
  EXPECT_EQ(clPeaks.size(), 3);

  // The spectrum view with the three labels.
  for (int i = 0; i < SETTINGS_JOB_SLOTS; ++i)
    stSettings.stPowerJob[i] = {i == 0 ? SETTINGS_NO_JOB : 0, -120, 0};
  SpectrumTest::CProbe clView(pDoc.get());
  StructMonitorFileFormat stShown;
  {
    QMutexLocker clLock(&pDoc->m_clMutex);
    stShown = pDoc->Data()->astView[0].stRecord;
  }
  clView.SetData_Measurement(&stShown, nullptr);
  clView.bPaintOnScreen = true; // with the plot background the labels are drawn for
  const QImage clImage = clView.Render(true, QSize(1000, 500));
  EXPECT_TRUE(clView.bPaintResult);
  EXPECT_EQ(clView.pDraw->ucCarrierCount, 3);
  const QString clstrName = QStringLiteral("peak_labels_strong_tone_two_weak_neighbours");
  DrawXyTest_Keep(clImage, clstrName);
  const QString clstrShots = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (!clstrShots.isEmpty())
    clImage.save(clstrShots + QLatin1Char('/') + clstrName + QStringLiteral(".png"));
}
} // namespace doc_peaks_beside_cpp
