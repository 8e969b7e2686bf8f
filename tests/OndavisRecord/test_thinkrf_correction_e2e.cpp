// What the ThinkRF plug-in's sample correction leaves in the stored spectra,
// through the real recorder measuring the receiver simulator: a receiver with
// a DC offset of its own at every tuning and an I/Q gain imbalance, carriers
// whose phase runs on while the receiver is tuned elsewhere. The recorder
// starts a looping job again after every run, so the correction must carry
// what it learnt of a tuning from one run to the next.
#include "FileTransfer.h"
#include "ThinkRfRecorderSupport.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_thinkrf_correction_e2e_cpp
{

namespace
{
using NetComTest::RecordPtr;
using NetComTest::WaitFor;
using RecorderE2E::ThinkRfJob;

constexpr quint32 kAssignNr = 102;
constexpr quint32 kRecordCfgNr = 2;
constexpr qint64 kCentreHz = 1000000000;
// Sweeps: three steps at 1.953125 MS/s with 2048-point FFTs (954 Hz bins).
constexpr double kSweepRateHz = 1953125.0;
constexpr quint64 kSweepSpanHz = 3500000;
// One tuning: 244140.625 S/s with 2048-point FFTs (119 Hz bins).
constexpr double kSingleRateHz = 244140.625;
constexpr quint64 kSingleSpanHz = 140000;

struct StructLevels
{
  double dPower = 0.0; // mW over the carrier's bins above the floor beside them
  float fFloor = 0.0f; // dBm per bin, median beside
};

class RecorderThinkRfCorrection : public RecorderE2E::ThinkRfRecorderTest
{
protected:
  void SetUp() override {}

  // The receiver simulator with its own DC at every tuning (-40 dBm) and a
  // Q path 0.3 dB stronger than I unless told otherwise, and the recorder
  // with the usual job.
  void StartReceiver(float fNoiseDbmPerHz, float fDcDbm = -40.0f, float fIqGainDb = 0.3f)
  {
    StructThinkRfSimOptions stOptions;
    stOptions.fDcDbm = fDcDbm;
    stOptions.fIqGainDb = fIqGainDb;
    stOptions.fNoiseDbmPerHz = fNoiseDbmPerHz;
    stOptions.dTone2Hz = 0.0;
    ASSERT_NO_FATAL_FAILURE(StartThinkRf(RecorderE2E::SpectrumJobConfig(ThinkRfJob),
                                         QString::fromLatin1(ThinkRfJob.pszSerial), 1100000000.0, stOptions));
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
    ASSERT_TRUE(WaitFor([&]() { return Receiver(m_stReceiver); }, WaitMs)) << qPrintable(StdErr());
  }

  // The receiver record the viewer got once the receiver was identified.
  bool Receiver(StructMonitorFileFormat &stSdr) const
  {
    for (const RecordPtr &pRecord : m_pClient->m_clRecords)
      if (pRecord->eKind == MonitorFileFormat_SdrInfo && pRecord->stSdrInfo.SdrNr == ThinkRfJob.ulSdrNr &&
          (pRecord->stSdrInfo.ucPresenceFlags & SDRINFO_PRESENT_IDENTIFIED))
      {
        stSdr = *pRecord;
        return true;
      }
    return false;
  }

  // The resolution code of the receiver's normal row at dRateHz with
  // dFftSize-point FFTs; -1 when it has none.
  int Resolution(double dRateHz, double dFftSize = 2048.0) const
  {
    const StructMonitorSdrInfo &stSdr = m_stReceiver.stSdrInfo;
    for (size_t r = 0; r < SDRINFO_FFTROW_COUNT; ++r)
    {
      const StructSdrInfoFftRow &stRow = stSdr.aFftRow[r];
      if (!(stRow.usFlags & SDRINFO_ENTRY_PRESENT) || !(stRow.usFlags & SDRINFO_ENTRY_NO_HDR) ||
          std::fabs(double(stRow.fSampleRate) - dRateHz) > 1.0)
        continue;
      for (size_t c = 0; c < SDRINFO_FFT_COLUMNS; ++c)
        if (std::fabs(double(stRow.afResolution[c]) - dRateHz / dFftSize) < 0.01)
          return int(r * 16 + c);
    }
    return -1;
  }

  // Gives the recorder, as a viewer's save does, one looping job centred on
  // llCentreHz: ullSpanHz at the resolution of code iCode, ulDurationMs per run.
  void UploadJob(int iCode, quint64 ullSpanHz, quint32 ulDurationMs, qint64 llCentreHz = kCentreHz)
  {
    StructMonitorRecordCfg stCfg{};
    stCfg.ulVersion = 1;
    stCfg.RecordCfgNr = kRecordCfgNr;
    std::snprintf(stCfg.szName, sizeof stCfg.szName, "Watch");
    stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
    stCfg.stCentre.llFreqCentre = llCentreHz;
    stCfg.stCentre.ullSpan = ullSpanHz;
    stCfg.stCentre.ulDuration = ulDurationMs;
    stCfg.stCentre.ulMeasureTime = 100;
    stCfg.stCentre.usResolution = quint16(iCode);
    stCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
    const QByteArray clUpload = RecorderE2E::ReceiverJobConfig(m_stReceiver, stCfg, kAssignNr);
    for (auto &pstSegment : Raw_Build_File_Segments(MonitorFileType_DeviceConfig, clUpload))
    {
      QString clstrError;
      ASSERT_EQ(m_pClient->m_clLink.Write_To_Peer(*pstSegment, &clstrError), MONITOR_STREAM_OK)
          << qPrintable(clstrError);
    }
    ASSERT_TRUE(WaitFor([&]() { return RecorderE2E::ReadAll(m_clstrConfig) == clUpload; }, WaitMs))
        << RecorderE2E::StatusTexts(*m_pClient).toStdString() << qPrintable(StdErr());
  }

  // The receiver (noise fNoiseDbmPerHz) and the recorder running the job of
  // UploadJob at the 2048-point resolution of dRateHz; the frequencies the
  // job tunes the receiver to, once at least ulTunings were seen.
  std::vector<double> StartJob(float fNoiseDbmPerHz, double dRateHz, quint64 ullSpanHz, quint32 ulDurationMs,
                               size_t ulTunings)
  {
    std::vector<double> vecTuned;
    StartReceiver(fNoiseDbmPerHz);
    const int iCode = Resolution(dRateHz);
    EXPECT_GE(iCode, 0);
    if (HasFatalFailure() || iCode < 0)
      return vecTuned;
    vecTuned = UploadAndTune(iCode, ullSpanHz, ulDurationMs, ulTunings);
    return vecTuned;
  }

  // UploadJob, then the frequencies the new job tunes the receiver to, once
  // at least ulTunings were seen (none when they were not).
  std::vector<double> UploadAndTune(int iCode, quint64 ullSpanHz, quint32 ulDurationMs, size_t ulTunings)
  {
    std::vector<double> vecTuned;
    const qsizetype iScpiFrom = m_pSim->ScpiTexts().size();
    const size_t nStart = m_pClient->m_clRecords.size();
    UploadJob(iCode, ullSpanHz, ulDurationMs);
    if (HasFatalFailure())
      return vecTuned;
    EXPECT_TRUE(WaitSpectra(nStart, 2)) << qPrintable(StdErr());
    EXPECT_TRUE(
        WaitFor([&]() { return (vecTuned = TunedFrequencies(iScpiFrom, ullSpanHz)).size() >= ulTunings; }, WaitMs))
        << m_pSim->ScpiTexts().mid(iScpiFrom).join(QLatin1Char('|')).toStdString();
    if (vecTuned.size() < ulTunings)
      vecTuned.clear();
    return vecTuned;
  }

  // The job's spectra the viewer got from record nFrom on.
  std::vector<StructMonitorMeasurement> Spectra(size_t nFrom) const
  {
    std::vector<StructMonitorMeasurement> vecFound;
    const std::vector<RecordPtr> &clRecords = m_pClient->m_clRecords;
    for (size_t i = nFrom; i < clRecords.size(); ++i)
      if (clRecords[i]->eKind == MonitorFileFormat_Measurement &&
          clRecords[i]->stMeasurement.ulAssignRecordNr == kAssignNr)
        vecFound.push_back(clRecords[i]->stMeasurement);
    return vecFound;
  }

  // Waits for ulCount spectra of the job from record nFrom on.
  bool WaitSpectra(size_t nFrom, size_t ulCount, int iWaitMs = 240000) const
  {
    return WaitFor([&]() { return Spectra(nFrom).size() >= ulCount; }, iWaitMs);
  }

  // Frequencies within ullSpanHz of kCentreHz the receiver was tuned to since
  // SCPI message iFrom, each once, in order (this model has no shift): those
  // of a job over ullSpanHz, not of the job it replaced.
  std::vector<double> TunedFrequencies(qsizetype iFrom, quint64 ullSpanHz, qint64 llCentreHz = kCentreHz) const
  {
    std::vector<double> vecHz;
    static const QRegularExpression clCentre(QStringLiteral("FREQuency:CENTer (\\d+)"));
    const QStringList clTexts = m_pSim->ScpiTexts();
    for (qsizetype i = iFrom; i < clTexts.size(); ++i)
    {
      const QRegularExpressionMatch clMatch = clCentre.match(clTexts[i]);
      if (clMatch.hasMatch() && std::fabs(clMatch.captured(1).toDouble() - double(llCentreHz)) < double(ullSpanHz))
        vecHz.push_back(clMatch.captured(1).toDouble());
    }
    std::sort(vecHz.begin(), vecHz.end());
    vecHz.erase(std::unique(vecHz.begin(), vecHz.end()), vecHz.end());
    return vecHz;
  }

  // Where a plan of this kind tunes the receiver, from the plan's centre: a
  // job on llCentreHz with a tone outside every band, its tuned frequencies
  // read from the SCPI it sent; the middle one's distance from the centre.
  void ProbeTuning(int iCode, quint64 ullSpanHz, quint32 ulDurationMs, size_t ulSteps, qint64 llCentreHz,
                   double &dTunedFromCentre)
  {
    m_pSim->SetTone(1100000000.0, -10.3f);
    const qsizetype iProbeScpi = m_pSim->ScpiTexts().size();
    const size_t nProbe = m_pClient->m_clRecords.size();
    ASSERT_NO_FATAL_FAILURE(UploadJob(iCode, ullSpanHz, ulDurationMs, llCentreHz));
    ASSERT_TRUE(WaitSpectra(nProbe, 2 * ulSteps)) << qPrintable(StdErr());
    std::vector<double> vecProbe;
    ASSERT_TRUE(WaitFor(
        [&]() { return (vecProbe = TunedFrequencies(iProbeScpi, ullSpanHz, llCentreHz)).size() >= ulSteps; }, WaitMs));
    ASSERT_EQ(vecProbe.size(), ulSteps);
    dTunedFromCentre = vecProbe[ulSteps / 2] - double(llCentreHz);
  }

  // Waits for ulCount spectra of the plan on llCentreHz over ullSpanHz (bins of
  // dBinHz) from record nFrom on, its first included.
  void WaitPlanSpectra(size_t nFrom, qint64 llCentreHz, quint64 ullSpanHz, double dBinHz, size_t ulCount,
                       std::vector<StructMonitorMeasurement> &vecSpectra)
  {
    const auto Plan = [&]()
    {
      std::vector<StructMonitorMeasurement> vecPlan;
      for (const StructMonitorMeasurement &stM : Spectra(nFrom))
        if (std::fabs(0.5 * double(stM.ullFreqStart + stM.ullFreqStop) - double(llCentreHz)) < dBinHz &&
            std::fabs(double(stM.ullFreqStop - stM.ullFreqStart) - double(ullSpanHz)) < 3.0 * dBinHz)
          vecPlan.push_back(stM);
      return vecPlan;
    };
    ASSERT_TRUE(WaitFor([&]() { return (vecSpectra = Plan()).size() >= ulCount; }, 240000)) << qPrintable(StdErr());
  }

  // The job's spectra from record nFrom on, each with whether it was made
  // within ulSettling spectra of the job's start or of a loss of the
  // receiver's stream the recorder told (after which the correction learns
  // anew); a correction that starts again with no such loss told is judged.
  std::vector<std::pair<StructMonitorMeasurement, bool>> SpectraAfterTold(size_t nFrom, size_t ulSettling) const
  {
    static const char *const s_apszLosses[] = {"thinkRF: SDR lost", "No response from device", "Lost TCP connection"};
    std::vector<std::pair<StructMonitorMeasurement, bool>> vecFound;
    QByteArray clStatus;
    size_t ulLosses = 0, ulSettleUntil = ulSettling;
    const std::vector<RecordPtr> &clRecords = m_pClient->m_clRecords;
    for (size_t i = nFrom; i < clRecords.size(); ++i)
    {
      const auto &stRecord = *clRecords[i];
      if (stRecord.eKind == MonitorFileFormat_File && stRecord.stFile.ucFileType == MonitorFileType_StatusText)
      {
        clStatus += QByteArray(reinterpret_cast<const char *>(stRecord.stFile.aucData),
                               std::min<int>(stRecord.stFile.usDataSize, MONITOR_FILE_SEGMENT_SIZE));
        size_t ulNow = 0;
        for (const char *pszLoss : s_apszLosses)
          ulNow += size_t(clStatus.count(pszLoss));
        if (ulNow > ulLosses)
          ulSettleUntil = vecFound.size() + ulSettling;
        ulLosses = ulNow;
      }
      else if (stRecord.eKind == MonitorFileFormat_Measurement && stRecord.stMeasurement.ulAssignRecordNr == kAssignNr)
      {
        vecFound.emplace_back(stRecord.stMeasurement, vecFound.size() < ulSettleUntil);
      }
    }
    return vecFound;
  }

  static double BinHz(const StructMonitorMeasurement &stM)
  {
    return double(stM.ullFreqStop - stM.ullFreqStart) / stM.stSpectrum.ulValueCount;
  }

  // True when dHz lies within the spectrum's bins.
  static bool Holds(const StructMonitorMeasurement &stM, double dHz)
  {
    const long lBin = Bin(stM, dHz);
    return lBin >= 0 && lBin < long(stM.stSpectrum.ulValueCount);
  }

  static long Bin(const StructMonitorMeasurement &stM, double dHz)
  {
    return std::lround((dHz - double(stM.ullFreqStart)) / BinHz(stM) - 0.5);
  }

  // Power of the bins around dHz (+-iHalf) above the median of the bins 10 to
  // 60 away from it, and that median.
  static StructLevels Levels(const StructMonitorMeasurement &stM, double dHz, int iHalf)
  {
    const long lBin = Bin(stM, dHz), lCount = long(stM.stSpectrum.ulValueCount);
    const float *pfValues = stM.stSpectrum.afValues;
    std::vector<float> vecFloor;
    for (long k = lBin - 60; k <= lBin + 60; ++k)
      if (std::labs(k - lBin) >= 10 && k >= 0 && k < lCount)
        vecFloor.push_back(pfValues[k]);
    StructLevels stLevels;
    if (vecFloor.empty())
      return stLevels;
    std::nth_element(vecFloor.begin(), vecFloor.begin() + long(vecFloor.size() / 2), vecFloor.end());
    stLevels.fFloor = vecFloor[vecFloor.size() / 2];
    const double dFloor = std::pow(10.0, stLevels.fFloor / 10.0);
    for (long k = std::max(0L, lBin - iHalf); k <= std::min(lCount - 1, lBin + iHalf); ++k)
      stLevels.dPower += (std::pow(10.0, pfValues[k] / 10.0) - dFloor) * BinHz(stM);
    return stLevels;
  }

  // Power of the bins around dHz (+-iHalf), floor and all.
  static double BinPower(const StructMonitorMeasurement &stM, double dHz, int iHalf)
  {
    const long lBin = Bin(stM, dHz), lCount = long(stM.stSpectrum.ulValueCount);
    double dPower = 0.0;
    for (long k = std::max(0L, lBin - iHalf); k <= std::min(lCount - 1, lBin + iHalf); ++k)
      dPower += std::pow(10.0, stM.stSpectrum.afValues[k] / 10.0) * BinHz(stM);
    return dPower;
  }

  static double Db(double dPower) { return 10.0 * std::log10(std::max(dPower, 1e-30)); }

  StructMonitorFileFormat m_stReceiver{};
};

// A sweep job as the job editor makes it, with its default time limit of
// 1 ms: every run ends after one sweep and the recorder starts the job again.
// A carrier 3.5 Hz above the middle step's tuned frequency is taken for DC in
// one dwell; only the DC of many visits, kept from run to run, tells it from
// the receiver's own offset. After the first sweeps of the job it reads its
// power within 0.5 dB in every sweep. It meets each visit 0.11 of a turn
// further on, as at the pace of a quiet machine (a visit about every 317 ms),
// whatever the pace of this one (the next test has uneven ones). A carrier 8 kHz
// above the first step's tuned frequency hardly moves from one sample to the
// next, so the gain estimate there rests on the noise, whose one dwell gives it
// within about 1 %; kept over the visits, it leaves no image below the tuned
// frequency. Nothing stands above the floor at a tuned frequency.
TEST_F(RecorderThinkRfCorrection, SweepRestartedAfterEverySweepKeepsCarriersAndAddsNoImage)
{
  // Where the steps are tuned, from the first sweeps.
  const std::vector<double> vecTuned = StartJob(-125.0f, kSweepRateHz, kSweepSpanHz, 1, 3);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(vecTuned.size(), 3u);

  constexpr float kNearDbm = -36.0f, kAsideDbm = -30.0f;
  const double dNearHz = vecTuned[1] + 3.5, dAsideHz = vecTuned[0] + 8000.0;
  // The image lies as far below the tuned frequency; the carrier's own skirt
  // there is that at the same distance above the carrier.
  const double dMirrorHz = 2.0 * vecTuned[0] - dAsideHz, dSkirtHz = 2.0 * dAsideHz - dMirrorHz;
  m_pSim->SetToneTurnsPerVisit(0.11);
  m_pSim->SetTone(dNearHz, kNearDbm);
  m_pSim->SetTone2(dAsideHz, kAsideDbm);
  const size_t nFrom = m_pClient->m_clRecords.size();
  // Judged: 80 sweeps after the first ten of the job and of every new start
  // after a stream loss the recorder told (a busy machine can starve the
  // receiver's stream for the driver's limit).
  constexpr size_t kJudged = 80, kSettling = 10;
  std::vector<std::pair<StructMonitorMeasurement, bool>> vecSpectra;
  const auto Judged = [&]()
  {
    vecSpectra = SpectraAfterTold(nFrom, kSettling);
    return size_t(std::count_if(vecSpectra.begin(), vecSpectra.end(), [](const auto &p) { return !p.second; }));
  };
  ASSERT_TRUE(WaitFor([&]() { return Judged() >= kJudged; }, 480000)) << qPrintable(StdErr());

  double dWorstNear = 0.0, dNearSquares = 0.0, dImage = 0.0, dAside = 0.0, dFloor = 0.0, dWorstTuned = -100.0;
  size_t ulJudged = 0;
  for (size_t r = 0; r < vecSpectra.size() && ulJudged < kJudged; ++r)
  {
    const StructMonitorMeasurement &stM = vecSpectra[r].first;
    ASSERT_EQ(stM.stSpectrum.ulValueCount, vecSpectra[0].first.stSpectrum.ulValueCount);
    const double dNear = Db(Levels(stM, dNearHz, 3).dPower);
    const double dMirror = BinPower(stM, dMirrorHz, 2), dSkirt = BinPower(stM, dSkirtHz, 2);
    const double dAsidePower = Levels(stM, dAsideHz, 3).dPower;
    std::printf("sweep %2zu: near carrier %+.2f dB, mirror %.1f dBc, skirt %.1f dBc%s\n", r, dNear - kNearDbm,
                Db(dMirror / dAsidePower), Db(dSkirt / dAsidePower), vecSpectra[r].second ? " (settling)" : "");
    if (vecSpectra[r].second)
      continue;
    ++ulJudged;
    dWorstNear = std::max(dWorstNear, std::fabs(dNear - kNearDbm));
    dNearSquares += (dNear - kNearDbm) * (dNear - kNearDbm) / double(kJudged);
    dImage += dMirror - dSkirt;
    dAside += dAsidePower;
    dFloor += dSkirt;
    // The first step's tuned frequency (the last step's lies beyond the
    // band): no spur there over the skirt of the carrier 8 kHz above it,
    // which is the same 8 kHz above that carrier.
    const double dAboveHz = 2.0 * dAsideHz - vecTuned[0];
    ASSERT_TRUE(Holds(stM, vecTuned[0]) && Holds(stM, dNearHz) && Holds(stM, dMirrorHz) && Holds(stM, dAboveHz));
    dWorstTuned = std::max(dWorstTuned, Db(BinPower(stM, vecTuned[0], 1) / BinPower(stM, dAboveHz, 1)));
  }
  const double dImageDbc = Db(dImage / dAside);
  std::printf("near: worst %.2f dB, rms %.2f dB; image %.1f dBc, floor and "
              "skirt under it %.1f dBc, tuned frequency "
              "at most %.2f dB over the skirt and floor\n",
              dWorstNear, std::sqrt(dNearSquares), dImageDbc, Db(dFloor / dAside), dWorstTuned);
  // The floor and the carrier's skirt in the mirror's bins lie some 55 dBc
  // under the carrier; the image, taken over 60 sweeps, can be seen at -65
  // dBc.
  EXPECT_LT(Db(dFloor / dAside), -52.0);
  EXPECT_LT(std::sqrt(dNearSquares), 0.2);
  EXPECT_LT(dWorstNear, 0.5);
  EXPECT_LT(dImageDbc, -60.0);
  EXPECT_LT(dWorstTuned, 3.0);
  if (HasFailure())
    std::printf("recorder's log:\n%s\n", qPrintable(StdErr()));
}

// A carrier 1 Hz or more off a step's tuned frequency, in sweeps of every
// kind the planner makes (two to five steps, 1907 and 954 Hz bins), as the
// job editor makes them (time limit 1 ms: the recorder starts the job again
// after every sweep) or looping with runs of two seconds. The receiver meets
// it at each visit of its step a set fraction of a turn further than at the
// visit before, whatever the pace of this machine: from 0.4 of a turn down to
// 0.05 and up to 0.99 (nearly the same phase at every visit), or that
// fraction and a random one more (the uneven pace of a busy machine). The
// carrier comes up while the job runs; once its step has seen it a few
// times, it reads its power within 0.5 dB in every result. One tuning, where
// the receiver stays tuned, sees the carrier turn with the time; its DC's
// running mean leaves some 1 / (pi f t) of the carrier after t seconds of
// data (0.5 dB at 1 Hz after some 5 s), so it settles in the data's own time,
// counted from the results' time stamps: a count of results held just those
// 5 s and read 0.51 dB on a busy machine.
TEST_F(RecorderThinkRfCorrection, CarrierNearATunedFrequencyReadsItsPowerInEverySweepAfterTheFirstFew)
{
  ASSERT_NO_FATAL_FAILURE(StartReceiver(-125.0f));
  constexpr float kNearDbm = -36.0f;
  const struct
  {
    const char *pszName;
    double dFftSize;
    quint64 ullSpanHz;
    quint32 ulDurationMs;
    size_t ulSteps;
    size_t ulStep;         // the carrier's step
    double dOffsetHz;      // from its tuned frequency
    double dTurnsPerVisit; // below 0: with the time
    double dTurnsSpread;   // and up to half this more or less, at random
    size_t ulSettling;     // results before every one reads right
    size_t ulCounted;      // results counted after them
    qint64 llSettleMs = 0; // instead of ulSettling: data time after the carrier came
  } astCases[] = {
      {"three steps, 0.4 turn per visit, 1 Hz above", 2048.0, kSweepSpanHz, 1, 3, 1, 1.0, 0.4, 0.0, 10, 25},
      {"two steps, 0.2 turn per visit, 2 Hz below", 2048.0, 2500000, 1, 2, 0, -2.0, 0.2, 0.0, 10, 25},
      {"three steps of 1907 Hz bins, 0.11 turn per visit, 3.5 Hz above", 1024.0, 4000000, 1, 3, 2, 3.5, 0.11, 0.0, 10,
       25},
      {"five steps, 0.15 turn per visit, 1.5 Hz below", 1024.0, 7000000, 1, 5, 3, -1.5, 0.15, 0.0, 10, 20},
      {"two steps looping in runs of 2 s, 0.25 turn per visit, 3 Hz above", 2048.0, 3000000, 2000, 2, 1, 3.0, 0.25, 0.0,
       10, 25},
      {"three steps, 0.05 turn per visit, 1 Hz below", 1024.0, 3500000, 1, 3, 0, -1.0, 0.05, 0.0, 10, 25},
      {"three steps, 0.99 turn per visit (nearly the same phase), 2 Hz above", 2048.0, kSweepSpanHz, 1, 3, 1, 2.0, 0.99,
       0.0, 20, 25},
      {"three steps at an uneven pace, 0.11 turn per visit and +-0.15 more, 3.5 Hz above", 2048.0, kSweepSpanHz, 1, 3,
       0, 3.5, 0.11, 0.3, 10, 30},
      {"two steps at an uneven pace around a whole turn (+-0.1), 1 Hz below", 2048.0, 2500000, 1, 2, 1, -1.0, 0.0, 0.2,
       20, 30},
      // 8 s of data: at most some 0.35 dB left, where 5 s left up to 0.55.
      {"one tuning, 1 Hz above", 2048.0, kSingleSpanHz, 1, 1, 0, 1.0, -1.0, 0.0, 0, 60, 8000},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    m_pSim->SetTone(1100000000.0, kNearDbm); // outside every band until the steps are known
    m_pSim->SetToneTurnsPerVisit(stCase.dTurnsPerVisit, stCase.dTurnsSpread);
    const double dRateHz = stCase.ulSteps > 1 ? kSweepRateHz : kSingleRateHz;
    const int iCode = Resolution(dRateHz, stCase.dFftSize);
    ASSERT_GE(iCode, 0);
    // Every case is a new plan: its estimates start from nothing. Its steps'
    // tunings are those sent once its first spectrum came, when the job
    // before it has ended (one tuning is sent before, and only once).
    const qsizetype iUploadScpi = m_pSim->ScpiTexts().size();
    const size_t nUpload = m_pClient->m_clRecords.size();
    ASSERT_NO_FATAL_FAILURE(UploadJob(iCode, stCase.ullSpanHz, stCase.ulDurationMs));
    const double dBinHz = dRateHz / stCase.dFftSize;
    ASSERT_TRUE(WaitFor(
        [&]()
        {
          for (const StructMonitorMeasurement &stM : Spectra(nUpload))
            if (std::fabs(double(stM.ullFreqStop - stM.ullFreqStart) - double(stCase.ullSpanHz)) < 3.0 * dBinHz &&
                std::fabs(double(stM.stSpectrum.ulValueCount) - double(stCase.ullSpanHz) / dBinHz) <= 2.0)
              return true;
          return false;
        },
        WaitMs))
        << qPrintable(StdErr());
    const qsizetype iScpiFrom = stCase.ulSteps > 1 ? m_pSim->ScpiTexts().size() : iUploadScpi;
    std::vector<double> vecTuned;
    ASSERT_TRUE(WaitFor(
        [&]() { return (vecTuned = TunedFrequencies(iScpiFrom, stCase.ullSpanHz)).size() >= stCase.ulSteps; }, WaitMs));
    ASSERT_EQ(vecTuned.size(), stCase.ulSteps);
    const double dNearHz = vecTuned[stCase.ulStep] + stCase.dOffsetHz;
    // The samples' time stamps follow this clock: none after this carries
    // the carrier earlier than here in the data's own time.
    const qint64 tCarrier = QDateTime::currentMSecsSinceEpoch();
    m_pSim->SetTone(dNearHz, kNearDbm);
    const size_t nFrom = m_pClient->m_clRecords.size();
    // Settled: a swept step's DC once it has seen the carrier at so many
    // visits, a single tuning's once so much of its data held it. The
    // results come from the stream's samples as they run on from one run of
    // the job to the next, however far a busy machine's reading lags behind.
    const auto Settled = [&](const StructMonitorMeasurement &stM, size_t r) {
      return stCase.llSettleMs > 0 ? qint64(stM.tMeasureTime) >= tCarrier + stCase.llSettleMs : r >= stCase.ulSettling;
    };
    const auto Counted = [&]()
    {
      const std::vector<StructMonitorMeasurement> vecFound = Spectra(nFrom);
      size_t ulCounted = 0;
      for (size_t r = 0; r < vecFound.size(); ++r)
        ulCounted += Settled(vecFound[r], r) ? 1 : 0;
      return ulCounted;
    };
    ASSERT_TRUE(WaitFor([&]() { return Counted() >= stCase.ulCounted; }, 240000)) << qPrintable(StdErr());
    const std::vector<StructMonitorMeasurement> vecSpectra = Spectra(nFrom);
    double dWorst = 0.0;
    size_t ulSettling = vecSpectra.size(); // results before the first settled one
    size_t ulLast = 0;                     // the last result off by 0.5 dB or more, counted from 1
    QString clstrOff;                      // which results were, and by how much
    for (size_t r = 0; r < vecSpectra.size(); ++r)
    {
      ASSERT_TRUE(Holds(vecSpectra[r], dNearHz)) << "result " << r;
      const double dError = Db(Levels(vecSpectra[r], dNearHz, 3).dPower) - kNearDbm;
      if (std::fabs(dError) >= 0.5)
      {
        ulLast = r + 1;
        clstrOff += QStringLiteral(" result %1 (%2 ms) %3 dB")
                        .arg(r)
                        .arg(qint64(vecSpectra[r].tMeasureTime) - tCarrier)
                        .arg(dError, 0, 'f', 2);
      }
      if (Settled(vecSpectra[r], r))
      {
        ulSettling = std::min(ulSettling, r);
        dWorst = std::max(dWorst, std::fabs(dError));
      }
    }
    std::printf("%s: off by 0.5 dB or more:%s\n", stCase.pszName, qPrintable(clstrOff));
    std::printf("%s: worst %.2f dB after %zu results (the first settled at %lld ms after the carrier came), within "
                "0.5 dB from result %zu on\n",
                stCase.pszName, dWorst, ulSettling,
                ulSettling < vecSpectra.size()
                    ? static_cast<long long>(qint64(vecSpectra[ulSettling].tMeasureTime) - tCarrier)
                    : -1LL,
                ulLast + 1);
    EXPECT_LT(dWorst, 0.5);
  }
}

// One tuning, a looping job whose time limit ends every run after 3 s: a
// carrier 1 Hz or more off the tuned frequency keeps its power in the first
// results of every later run as in the last of the run before.
TEST_F(RecorderThinkRfCorrection, SingleTuningRestartedEveryFewSecondsKeepsCarriersNearItsTunedFrequency)
{
  const std::vector<double> vecTuned = StartJob(-120.0f, kSingleRateHz, kSingleSpanHz, 3000, 1);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(vecTuned.size(), 1u);

  // In the bins of DC, at -30 dBm.
  constexpr float kNearDbm = -30.0f;
  for (double dOffsetHz : {3.0, -1.0})
  {
    SCOPED_TRACE(dOffsetHz);
    const double dNearHz = vecTuned[0] + dOffsetHz;
    m_pSim->SetTone(dNearHz, kNearDbm);
    const size_t nFrom = m_pClient->m_clRecords.size();
    // Five runs and more.
    ASSERT_TRUE(WaitSpectra(nFrom, 160)) << qPrintable(StdErr());
    const std::vector<StructMonitorMeasurement> vecSpectra = Spectra(nFrom);
    const qint64 tFirst = vecSpectra.front().tMeasureTime;
    ASSERT_GT(vecSpectra.back().tMeasureTime - tFirst, 4 * 3000);
    double dWorst = 0.0;
    int iLate = 0;
    for (const StructMonitorMeasurement &stM : vecSpectra)
    {
      // The first eight seconds of data settle the estimate after the
      // carrier came: at 1 Hz off, 5 s leave up to some 0.55 dB (the plain
      // mean so far, ringing once a second), 8 s some 0.35 dB.
      if (stM.tMeasureTime < tFirst + 8000)
        continue;
      ++iLate;
      const double dNear = Db(Levels(stM, dNearHz, 3).dPower);
      dWorst = std::max(dWorst, std::fabs(dNear - kNearDbm));
      if (std::fabs(dNear - kNearDbm) >= 0.5)
        std::printf("%lld ms: near carrier %+.2f dB\n", static_cast<long long>(stM.tMeasureTime - tFirst),
                    dNear - kNearDbm);
    }
    std::printf("%.1f Hz off: worst %.2f dB over %d spectra\n", dOffsetHz, dWorst, iLate);
    EXPECT_GE(iLate, 70);
    EXPECT_LT(dWorst, 0.5);
  }
}

// A strong carrier (-15 dBm, 5 dB under the receiver's full scale) away from
// the tuned frequencies, in a sweep and in one tuning: the DC taken out at a
// tuning holds nothing of it, so nothing stands above the floor at a tuned
// frequency, where the receiver's own samples have nothing either.
TEST_F(RecorderThinkRfCorrection, StrongCarrierLeavesNoSpurAtTheTunedFrequencies)
{
  ASSERT_NO_FATAL_FAILURE(StartReceiver(-125.0f));
  const struct
  {
    const char *pszName;
    double dRateHz;
    quint64 ullSpanHz;
    quint32 ulDurationMs;
    double dCarrierHz; // from the first tuned frequency
    size_t ulSpectra;
  } astCases[] = {
      {"sweep of three steps, restarted after every sweep", kSweepRateHz, kSweepSpanHz, 1, 1170000.0 + 300000.0, 40},
      {"one tuning, restarted every 3 s", kSingleRateHz, kSingleSpanHz, 3000, 40000.0, 60},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    m_pSim->SetTone(1100000000.0,
                    -15.0f); // outside every band until the steps are known
    const int iCode = Resolution(stCase.dRateHz);
    ASSERT_GE(iCode, 0);
    const std::vector<double> vecTuned = UploadAndTune(iCode, stCase.ullSpanHz, stCase.ulDurationMs, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(vecTuned.empty());
    const double dCarrierHz = vecTuned[0] + stCase.dCarrierHz;
    m_pSim->SetTone(dCarrierHz, -15.0f);
    const size_t nFrom = m_pClient->m_clRecords.size();
    ASSERT_TRUE(WaitSpectra(nFrom, stCase.ulSpectra)) << qPrintable(StdErr());
    const std::vector<StructMonitorMeasurement> vecSpectra = Spectra(nFrom);
    // The carrier is there, at its level.
    const StructMonitorMeasurement &stLast = vecSpectra.back();
    EXPECT_NEAR(Db(Levels(stLast, dCarrierHz, 3).dPower), -15.0, 0.5);
    double dWorst = -100.0, dMean = 0.0;
    int iCounted = 0;
    for (size_t r = vecSpectra.size() / 3; r < vecSpectra.size(); ++r)
      for (double dTuned : vecTuned)
      {
        const StructMonitorMeasurement &stM = vecSpectra[r];
        if (!Holds(stM, dTuned))
          continue; // a last step's tuning can lie beyond the band
        const StructLevels stTuned = Levels(stM, dTuned, 1);
        const double dFloorPower = std::pow(10.0, stTuned.fFloor / 10.0) * BinHz(stM) * 3.0;
        const double dOver = Db((stTuned.dPower + dFloorPower) / dFloorPower);
        dWorst = std::max(dWorst, dOver);
        dMean += dOver;
        ++iCounted;
      }
    // Every spectrum holds a tuned frequency at least.
    ASSERT_GE(iCounted, int(vecSpectra.size() - vecSpectra.size() / 3));
    dMean /= iCounted;
    std::printf("%s: the tuned frequencies stand %.2f dB over the floor on average, %.2f dB at most\n", stCase.pszName,
                dMean, dWorst);
    EXPECT_LT(dMean, 1.0);
    EXPECT_LT(dWorst, 3.0);
  }
}

// A new plan (a job centred elsewhere) with a strong carrier there from its
// start, on a receiver with no DC and balanced I and Q of its own, in one
// tuning and in a sweep of three steps: from full scale (-10 dBm) down, 40
// and 200 bins off the tuned frequency of the middle step (on a bin) and at
// the edge of the band the receiver passes (nearer ones: the correction
// tests of the plug-in, where the receiver's samples are known). The bins at the
// tuned frequency hold no more than the receiver's samples put there, in the
// first results of the plan as in the later ones: what they put there is
// what the bins as far on the other side of the carrier hold, or at the band's
// edge the floor beside the tuned frequency on the side away from it.
// Before, a single tuning's DC took some 1 / (2 pi f T) of the carrier: 10 to
// 20 dB over the floor in the first results, some dB after.
TEST_F(RecorderThinkRfCorrection, StrongCarrierUpToFullScaleAddsNothingAtTheTunedFrequency)
{
  ASSERT_NO_FATAL_FAILURE(StartReceiver(-155.0f, -400.0f, 0.0f));
  const struct
  {
    const char *pszName;
    double dRateHz;
    quint64 ullSpanHz;
    quint32 ulDurationMs;
    size_t ulSteps;
    size_t ulSpectra;
  } astTunings[] = {
      {"one tuning, restarted every 3 s", kSingleRateHz, kSingleSpanHz, 3000, 1, 24},
      {"three steps, restarted after every sweep", kSweepRateHz, kSweepSpanHz, 1, 3, 16},
  };
  qint64 llCentreHz = kCentreHz;
  for (const auto &stTuning : astTunings)
  {
    SCOPED_TRACE(stTuning.pszName);
    const int iCode = Resolution(stTuning.dRateHz);
    ASSERT_GE(iCode, 0);
    const double dBinHz = stTuning.dRateHz / 2048.0;
    llCentreHz += 10000000;
    double dTunedFromCentre = 0.0;
    ASSERT_NO_FATAL_FAILURE(
        ProbeTuning(iCode, stTuning.ullSpanHz, stTuning.ulDurationMs, stTuning.ulSteps, llCentreHz, dTunedFromCentre));
    // The receiver tunes on its own grid: the carrier goes to the side of
    // the tuned frequency where the band reaches farther.
    const double dSide = dTunedFromCentre > 0.0 ? -1.0 : 1.0;
    // The edge of the band the receiver passes (9 % of it inside).
    const double dEdgeBins = std::floor(0.41 * 2048.0) + 0.513;
    for (float fCarrierDbm : {-10.3f, -30.0f})
      for (double dBins : {40.513, 200.513, dEdgeBins})
      {
        const bool bMirror = dBins < dEdgeBins;
        SCOPED_TRACE(testing::Message() << fCarrierDbm << " dBm, " << dBins << " bins off");
        // A plan of its own: the correction starts from nothing.
        llCentreHz += 10000000;
        const double dTunedHz = double(llCentreHz) + dTunedFromCentre;
        const double dCarrierHz = dTunedHz + dSide * dBins * dBinHz;
        m_pSim->SetTone(dCarrierHz, fCarrierDbm);
        const qsizetype iScpiFrom = m_pSim->ScpiTexts().size();
        const size_t nUpload = m_pClient->m_clRecords.size();
        ASSERT_NO_FATAL_FAILURE(UploadJob(iCode, stTuning.ullSpanHz, stTuning.ulDurationMs, llCentreHz));
        // The new plan's spectra, from its first on.
        std::vector<StructMonitorMeasurement> vecSpectra;
        ASSERT_NO_FATAL_FAILURE(
            WaitPlanSpectra(nUpload, llCentreHz, stTuning.ullSpanHz, dBinHz, stTuning.ulSpectra, vecSpectra));
        const std::vector<double> vecTuned = TunedFrequencies(iScpiFrom, stTuning.ullSpanHz, llCentreHz);
        ASSERT_EQ(vecTuned.size(), stTuning.ulSteps);
        ASSERT_NEAR(vecTuned[stTuning.ulSteps / 2], dTunedHz, 0.5);
        double dAt = 0.0, dOwn = 0.0, dFirstAt = 0.0, dFirstOwn = 0.0;
        QString clstrResults;
        for (size_t r = 0; r < vecSpectra.size(); ++r)
        {
          const StructMonitorMeasurement &stM = vecSpectra[r];
          // The tuned frequency's bins, and as many as far on the other side
          // of the carrier, or of the floor beside them.
          const double dOtherSideHz = 2.0 * dCarrierHz - dTunedHz;
          ASSERT_TRUE(Holds(stM, dTunedHz) && Holds(stM, dTunedHz - dSide * 30.0 * dBinHz) &&
                      (!bMirror || Holds(stM, dOtherSideHz)))
              << stM.ullFreqStart << " .. " << stM.ullFreqStop << " Hz: tuned " << dTunedHz << " Hz, other side "
              << dOtherSideHz << " Hz";
          const double dTuned = BinPower(stM, dTunedHz, 1);
          double dFloor = 0.0;
          if (bMirror)
            dFloor = BinPower(stM, dOtherSideHz, 1);
          else
            for (int k = 10; k < 30; ++k)
              dFloor += BinPower(stM, dTunedHz - dSide * k * dBinHz, 0) * 3.0 / 20.0;
          dAt += dTuned;
          dOwn += dFloor;
          if (r < 4)
          {
            dFirstAt += dTuned;
            dFirstOwn += dFloor;
          }
          clstrResults += QStringLiteral(" %1").arg(Db(dTuned / dFloor), 0, 'f', 1);
        }
        std::printf("%s, %.1f dBm %.1f bins off: the tuned frequency over the floor (dB):%s\n", stTuning.pszName,
                    double(fCarrierDbm), dBins, qPrintable(clstrResults));
        EXPECT_LT(Db(dAt / dOwn), 1.0);
        EXPECT_LT(Db(dFirstAt / dFirstOwn), 2.0);
      }
  }
}

// A carrier near the tuned frequency that goes off, on a receiver with no DC
// of its own, in one tuning and in a sweep of three steps, each a plan of
// its own, as the job editor makes them: 5 and 50 Hz off, on for some 2 s of
// data, then off. Every result made of samples after it went holds no more
// at the tuned frequency than the floor beside it. Before, the DC estimate
// kept the carrier's share for the whole off time: some 45 dB over the
// floor there, in every result.
TEST_F(RecorderThinkRfCorrection, CarrierNearATunedFrequencyThatGoesLeavesNothingThere)
{
  ASSERT_NO_FATAL_FAILURE(StartReceiver(-155.0f, -400.0f, 0.0f));
  const struct
  {
    const char *pszName;
    double dRateHz;
    quint64 ullSpanHz;
    quint32 ulDurationMs;
    size_t ulSteps;
  } astTunings[] = {
      {"one tuning, restarted every 3 s", kSingleRateHz, kSingleSpanHz, 3000, 1},
      {"three steps, restarted after every sweep", kSweepRateHz, kSweepSpanHz, 1, 3},
  };
  // Data time with the carrier on, and then off, judged from the first
  // result that begins this long after it went.
  constexpr qint64 kOnMs = 2000, kOffMs = 3000, kMarginMs = 300;
  constexpr float kCarrierDbm = -20.0f;
  qint64 llCentreHz = kCentreHz + 200000000;
  for (const auto &stTuning : astTunings)
  {
    SCOPED_TRACE(stTuning.pszName);
    const int iCode = Resolution(stTuning.dRateHz);
    ASSERT_GE(iCode, 0);
    const double dBinHz = stTuning.dRateHz / 2048.0;
    double dTunedFromCentre = 0.0;
    llCentreHz += 10000000;
    ASSERT_NO_FATAL_FAILURE(
        ProbeTuning(iCode, stTuning.ullSpanHz, stTuning.ulDurationMs, stTuning.ulSteps, llCentreHz, dTunedFromCentre));
    for (double dOffsetHz : {5.0, 50.0})
    {
      SCOPED_TRACE(dOffsetHz);
      // A plan of its own: the correction starts from nothing.
      llCentreHz += 10000000;
      const double dTunedHz = double(llCentreHz) + dTunedFromCentre;
      m_pSim->SetTone(1100000000.0, kCarrierDbm); // outside the band until the plan runs
      const size_t nUpload = m_pClient->m_clRecords.size();
      ASSERT_NO_FATAL_FAILURE(UploadJob(iCode, stTuning.ullSpanHz, stTuning.ulDurationMs, llCentreHz));
      std::vector<StructMonitorMeasurement> vecSpectra;
      ASSERT_NO_FATAL_FAILURE(WaitPlanSpectra(nUpload, llCentreHz, stTuning.ullSpanHz, dBinHz, 2, vecSpectra));
      // The samples' time stamps follow this clock.
      const qint64 tOn = QDateTime::currentMSecsSinceEpoch();
      m_pSim->SetTone(dTunedHz + dOffsetHz, kCarrierDbm);
      const size_t nOn = m_pClient->m_clRecords.size();
      ASSERT_TRUE(WaitFor(
          [&]()
          {
            const std::vector<StructMonitorMeasurement> vecOn = Spectra(nOn);
            return !vecOn.empty() && qint64(vecOn.back().tMeasureTime) >= tOn + kOnMs;
          },
          240000))
          << qPrintable(StdErr());
      const qint64 tOff = QDateTime::currentMSecsSinceEpoch();
      m_pSim->SetTone(1100000000.0, kCarrierDbm);
      const size_t nOff = m_pClient->m_clRecords.size();
      const auto Off = [&]()
      {
        std::vector<StructMonitorMeasurement> vecOff;
        for (const StructMonitorMeasurement &stM : Spectra(nOff))
          if (qint64(stM.tMeasureTime) >= tOff + kMarginMs)
            vecOff.push_back(stM);
        return vecOff;
      };
      ASSERT_TRUE(WaitFor(
          [&]()
          {
            const std::vector<StructMonitorMeasurement> vecOff = Off();
            return !vecOff.empty() && qint64(vecOff.back().tMeasureTime) >= tOff + kMarginMs + kOffMs;
          },
          240000))
          << qPrintable(StdErr());
      const std::vector<StructMonitorMeasurement> vecOff = Off();
      double dWorst = -400.0;
      QString clstrResults;
      for (const StructMonitorMeasurement &stM : vecOff)
      {
        ASSERT_TRUE(Holds(stM, dTunedHz) && Holds(stM, dTunedHz - 30.0 * dBinHz) &&
                    Holds(stM, dTunedHz + 30.0 * dBinHz));
        // The floor 10 to 30 bins either side, in the tuned frequency's three bins.
        double dFloor = 0.0;
        for (int k = 10; k < 30; ++k)
          dFloor += (BinPower(stM, dTunedHz - k * dBinHz, 0) + BinPower(stM, dTunedHz + k * dBinHz, 0)) * 3.0 / 40.0;
        const double dOver = Db(BinPower(stM, dTunedHz, 1) / dFloor);
        dWorst = std::max(dWorst, dOver);
        clstrResults += QStringLiteral(" %1").arg(dOver, 0, 'f', 1);
      }
      std::printf("%s, %.0f Hz off: %zu results after it went, the tuned frequency over the floor (dB):%s\n",
                  stTuning.pszName, dOffsetHz, vecOff.size(), qPrintable(clstrResults));
      EXPECT_GE(vecOff.size(), stTuning.ulSteps > 1 ? 3u : 10u);
      // The floor's own spread over three bins of a result.
      EXPECT_LT(dWorst, 6.0);
    }
  }
}

// A receiver with balanced I and Q and no DC, a strong carrier 7.5 bins off
// the tuned frequency (900 Hz in one tuning, 8.1 kHz in a sweep), from full
// scale down: its mirror about the tuned frequency stays under -60 dBc in
// every result of a new plan, the first ones included. The gain estimate of a
// few runs or dwells was 1 or 2 % off (an image near -45 dBc, which the
// viewer labelled as a carrier); it is applied once it has settled.
TEST_F(RecorderThinkRfCorrection, BalancedReceiverShowsNoImageFromTheFirstResultOn)
{
  ASSERT_NO_FATAL_FAILURE(StartReceiver(-155.0f, -400.0f, 0.0f));
  const struct
  {
    const char *pszName;
    double dRateHz;
    quint64 ullSpanHz;
    quint32 ulDurationMs;
    size_t ulSteps;
    size_t ulSpectra;
  } astTunings[] = {
      {"one tuning, restarted every 3 s", kSingleRateHz, kSingleSpanHz, 3000, 1, 40},
      {"three steps, restarted after every sweep", kSweepRateHz, kSweepSpanHz, 1, 3, 20},
  };
  qint64 llCentreHz = kCentreHz + 50000000;
  for (const auto &stTuning : astTunings)
  {
    SCOPED_TRACE(stTuning.pszName);
    const int iCode = Resolution(stTuning.dRateHz);
    ASSERT_GE(iCode, 0);
    const double dBinHz = stTuning.dRateHz / 2048.0;
    llCentreHz += 10000000;
    double dTunedFromCentre = 0.0;
    ASSERT_NO_FATAL_FAILURE(
        ProbeTuning(iCode, stTuning.ullSpanHz, stTuning.ulDurationMs, stTuning.ulSteps, llCentreHz, dTunedFromCentre));
    for (float fCarrierDbm : {-10.3f, -30.0f})
    {
      SCOPED_TRACE(testing::Message() << fCarrierDbm << " dBm");
      llCentreHz += 10000000;
      const double dTunedHz = double(llCentreHz) + dTunedFromCentre;
      // On a bin: its skirt leaves the mirror's bins and those as far above
      // it (the floor the mirror is measured against) alone.
      const double dCarrierHz = dTunedHz + 7.513 * dBinHz;
      const double dMirrorHz = 2.0 * dTunedHz - dCarrierHz, dSkirtHz = 2.0 * dCarrierHz - dMirrorHz;
      m_pSim->SetTone(dCarrierHz, fCarrierDbm);
      const qsizetype iScpiFrom = m_pSim->ScpiTexts().size();
      const size_t nUpload = m_pClient->m_clRecords.size();
      ASSERT_NO_FATAL_FAILURE(UploadJob(iCode, stTuning.ullSpanHz, stTuning.ulDurationMs, llCentreHz));
      std::vector<StructMonitorMeasurement> vecSpectra;
      ASSERT_NO_FATAL_FAILURE(
          WaitPlanSpectra(nUpload, llCentreHz, stTuning.ullSpanHz, dBinHz, stTuning.ulSpectra, vecSpectra));
      const std::vector<double> vecTuned = TunedFrequencies(iScpiFrom, stTuning.ullSpanHz, llCentreHz);
      ASSERT_EQ(vecTuned.size(), stTuning.ulSteps);
      ASSERT_NEAR(vecTuned[stTuning.ulSteps / 2], dTunedHz, 0.5);
      double dWorst = -200.0;
      QString clstrResults;
      for (size_t r = 0; r < vecSpectra.size(); ++r)
      {
        const StructMonitorMeasurement &stM = vecSpectra[r];
        ASSERT_TRUE(Holds(stM, dMirrorHz) && Holds(stM, dSkirtHz));
        const double dCarrier = Levels(stM, dCarrierHz, 3).dPower;
        const double dImage = Db(std::max(BinPower(stM, dMirrorHz, 1) - BinPower(stM, dSkirtHz, 1), 1e-30) / dCarrier);
        dWorst = std::max(dWorst, dImage);
        clstrResults += QStringLiteral(" %1").arg(dImage, 0, 'f', 1);
      }
      std::printf("%s, %.1f dBm: image (dBc):%s\n", stTuning.pszName, double(fCarrierDbm), qPrintable(clstrResults));
      EXPECT_LT(dWorst, -60.0);
    }
  }
}

// A carrier above the receiver's full scale: the data packets' trailers say
// the input went beyond its range, and every spectrum measured then is marked
// so, on the link and in the hourly file (a flag that readers which know none
// pass over), and the recorder's status says which receiver and job. Once the
// carrier is back under the full scale the marks stop.
TEST_F(RecorderThinkRfCorrection, OverloadedInputMarksItsSpectraAndTheStatus)
{
  const std::vector<double> vecTuned = StartJob(-125.0f, kSingleRateHz, kSingleSpanHz, 3000, 1);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(vecTuned.size(), 1u);
  const auto Overloaded = [](const StructMonitorMeasurement &stM)
  { return (stM.stSpectrum.ulFlags & MEASUREMENT_FLAG_OVERLOAD) != 0; };
  // Under the full scale (-10 dBm) nothing is marked.
  m_pSim->SetTone(vecTuned[0] + 20000.0, -20.0f);
  size_t nFrom = m_pClient->m_clRecords.size();
  ASSERT_TRUE(WaitSpectra(nFrom, 12)) << qPrintable(StdErr());
  for (const StructMonitorMeasurement &stM : Spectra(nFrom))
    EXPECT_FALSE(Overloaded(stM));

  // 6 dB over it: from the spectra measured after the change on.
  const qint64 tOver = QDateTime::currentMSecsSinceEpoch();
  m_pSim->SetTone(vecTuned[0] + 20000.0, -4.0f);
  nFrom = m_pClient->m_clRecords.size();
  ASSERT_TRUE(WaitSpectra(nFrom, 15)) << qPrintable(StdErr());
  int iMarked = 0, iLate = 0;
  for (const StructMonitorMeasurement &stM : Spectra(nFrom))
    if (stM.tMeasureTime > tOver + 500)
    {
      ++iLate;
      iMarked += Overloaded(stM) ? 1 : 0;
    }
  EXPECT_GE(iLate, 8);
  EXPECT_EQ(iMarked, iLate);
  const QByteArray clReport = "Warning: receiver thinkRF:" + QByteArray(ThinkRfJob.pszSerial) + " was overloaded";
  EXPECT_TRUE(WaitFor([&]() { return RecorderE2E::StatusTexts(*m_pClient).contains(clReport); }, WaitMs))
      << RecorderE2E::StatusTexts(*m_pClient).toStdString();

  // Back under the full scale: the spectra measured after that are valid.
  const qint64 tBack = QDateTime::currentMSecsSinceEpoch();
  m_pSim->SetTone(vecTuned[0] + 20000.0, -20.0f);
  nFrom = m_pClient->m_clRecords.size();
  ASSERT_TRUE(WaitSpectra(nFrom, 15)) << qPrintable(StdErr());
  iLate = 0;
  for (const StructMonitorMeasurement &stM : Spectra(nFrom))
    if (stM.tMeasureTime > tBack + 500)
    {
      ++iLate;
      EXPECT_FALSE(Overloaded(stM)) << stM.tMeasureTime - tBack << " ms after the change";
    }
  EXPECT_GE(iLate, 8);

  // The hourly file holds the marks as the link carried them.
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  int iFileMarked = 0, iFileClear = 0;
  for (const auto &pstRecord : RecorderE2E::ReadRecordFiles(m_clRecordDir.path(), "Roof"))
    if (pstRecord->eKind == MonitorFileFormat_Measurement && pstRecord->stMeasurement.ulAssignRecordNr == kAssignNr)
    {
      const StructMonitorMeasurement &stM = pstRecord->stMeasurement;
      if (stM.tMeasureTime > tOver + 500 && stM.tMeasureTime < tBack)
        iFileMarked += Overloaded(stM) ? 1 : 0;
      if (stM.tMeasureTime > tBack + 500)
        iFileClear += Overloaded(stM) ? 0 : 1;
    }
  EXPECT_GE(iFileMarked, 8);
  EXPECT_GE(iFileClear, 8);
}
} // namespace
} // namespace test_thinkrf_correction_e2e_cpp
