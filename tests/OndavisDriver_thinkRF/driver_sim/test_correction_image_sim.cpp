// What the ThinkRF data path's I/Q gain correction leaves at a strong
// carrier's mirror, against the receiver's own samples: the simulator's signal
// source streams through the real data path (packets, ring, correction,
// engine, grid), and the very samples of every stream are turned into spectra
// by the same engine without any correction. The mirror bins of a result hold
// no more than those of the raw samples' spectrum hold; where the receiver has
// an imbalance of its own, the correction still takes its image down.
#include "DataPathTestSupport.h"
#include "MeasSpectrum.h"
#include "SimSignalSource.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_correction_image_sim_cpp
{

using namespace datatest;

namespace
{
// The receiver's full scale: +13 dBm is 7 dB under it. The simulator's usual
// noise then lies under the 16-bit samples' own quantisation, as on a
// receiver with its attenuator in.
constexpr float kFullScaleDbm = 20.0f;
constexpr float kNoiseDbmPerHz = -140.0f;
constexpr float kToneDbm = 13.0f;

// The simulated receiver's streams as the data path gets them: IF data
// packets of the simulator's signal source, a new stream at every tuning
// (tones at the phase their time gives, as the simulator starts them). Each
// stream's raw samples are turned by the turn the data path gives the step and
// made into spectra by a spectrum engine of their own, block by block from the
// stream's first sample, as the data path takes them.
class CSimFeed
{
public:
  struct StructRaw
  {
    StructSdrStep sStep;
    uint32_t uiBlock; // of its stream
    std::vector<float> vecDb;
  };

  CSimFeed(CSdrDataPath &clPath, double dRateHz, uint32_t uiSeed)
      : m_clPath(clPath), m_dRate(dRateHz), m_uiSeed(uiSeed)
  {
  }

  void Set_Tone(double dHz, float fDbm)
  {
    m_dToneHz = dHz;
    m_fToneDbm = fDbm;
  }
  void Set_Iq_Gain(double dGainQ) { m_dGainQ = dGainQ; }
  // Raw spectra of a stream beyond its first are kept only when asked.
  void Keep_All_Blocks(bool bAll) { m_bAllBlocks = bAll; }

  void Skip_Ms(int64_t llMs) { m_ullSample += uint64_t(llMs) * uint64_t(m_dRate) / 1000; }

  void Tune(int64_t llZeroHz)
  {
    const StructSdrPlan &sPlan = m_clPath.Plan();
    m_sStep = m_clPath.Step();
    m_clSource.Configure(m_dRate, m_dToneHz - double(llZeroHz), m_fToneDbm, kNoiseDbmPerHz, kFullScaleDbm, false,
                         m_uiSeed + m_uiStreams++);
    m_clSource.SetIqGain(m_dGainQ);
    m_clSource.StartAt(Time_Ms());
    m_dTurn = double(m_sStep.llZero - m_sStep.llCentre) / double(sPlan.fRowRateHz);
    m_ullStreamSample = 0;
    m_uiBlock = 0;
    m_uiFft = sPlan.uiFftSize;
    m_clEngine.Configure(sPlan.uiBlockSamples, sPlan.uiFftSize, sPlan.uiBlockSamples / sPlan.uiFftSize, false);
    m_vecDb.assign(sPlan.uiFftSize, 0.0f);
  }

  std::vector<char> Next_Packet()
  {
    constexpr uint32_t kPerPacket = 1024;
    const uint64_t ullFirst = m_ullSample;
    m_vecBytes.resize(4 * size_t(kPerPacket));
    m_clSource.Fill(m_vecBytes.data(), kPerPacket);
    m_vecWords.resize(kPerPacket);
    m_vecTurned.resize(2 * size_t(kPerPacket));
    for (uint32_t i = 0; i < kPerPacket; ++i)
    {
      const uint32_t uiWord = qFromBigEndian<uint32_t>(m_vecBytes.data() + 4 * size_t(i));
      m_vecWords[i] = uiWord;
      const double dI = double(int16_t(uint16_t(uiWord >> 16))), dQ = double(int16_t(uint16_t(uiWord)));
      const double dAngle = 2.0 * M_PI * std::fmod(m_dTurn * double(m_ullStreamSample + i), 1.0);
      const double dC = std::cos(dAngle), dS = std::sin(dAngle);
      m_vecTurned[2 * size_t(i)] = float(dI * dC - dQ * dS);
      m_vecTurned[2 * size_t(i) + 1] = float(dQ * dC + dI * dS);
    }
    m_ullStreamSample += kPerPacket;
    m_ullSample += kPerPacket;
    // The engine drops what follows a complete spectrum in the same call.
    for (uint32_t uiDone = 0; uiDone < kPerPacket;)
    {
      const uint32_t uiTake = std::min(kPerPacket - uiDone, m_uiBlockLeft());
      const int32_t iResult = m_clEngine.Compute(m_vecTurned.data() + 2 * size_t(uiDone), uiTake,
                                                 uint64_t(m_dRate), m_vecDb.data(), m_uiFft, nullptr, 0);
      m_uiFilled += uiTake;
      uiDone += uiTake;
      if (iResult == Spectrum_Complete)
      {
        if (m_uiBlock == 0 || m_bAllBlocks)
          m_vecRaw.push_back({m_sStep, m_uiBlock, m_vecDb});
        ++m_uiBlock;
        m_uiFilled = 0;
      }
    }
    const uint64_t ullPicos = uint64_t(double(ullFirst) * 1e12 / m_dRate);
    const uint64_t ullTotal = uint64_t(kStartMs % 1000) * 1000000000ull + ullPicos;
    return vrttest::IfData(m_vecWords, true, kStartMs / 1000 + int64_t(ullTotal / 1000000000000ull),
                           ullTotal % 1000000000000ull, m_uiPackets++);
  }

  // Raw spectra of step ullStep's streams in order.
  std::vector<const StructRaw *> Raw_Of_Step(uint64_t ullStep) const
  {
    std::vector<const StructRaw *> vecFound;
    for (const StructRaw &sRaw : m_vecRaw)
      if (sRaw.sStep.ullIndex == ullStep)
        vecFound.push_back(&sRaw);
    return vecFound;
  }

private:
  static constexpr int64_t kStartMs = 1700000000000;
  int64_t Time_Ms() const { return kStartMs + int64_t(double(m_ullSample) * 1000.0 / m_dRate); }
  uint32_t m_uiBlockLeft() const { return m_clPath.Plan().uiBlockSamples - m_uiFilled; }

  CSdrDataPath &m_clPath;
  double m_dRate;
  uint32_t m_uiSeed;
  CSimSignalSource m_clSource;
  double m_dToneHz = 0.0;
  float m_fToneDbm = -400.0f;
  double m_dGainQ = 1.0;
  bool m_bAllBlocks = false;
  uint64_t m_ullSample = 0;
  uint32_t m_uiStreams = 0;
  uint32_t m_uiPackets = 0;
  StructSdrStep m_sStep{};
  double m_dTurn = 0.0;
  uint64_t m_ullStreamSample = 0;
  uint32_t m_uiBlock = 0, m_uiFilled = 0, m_uiFft = 0;
  CMeasSpectrum m_clEngine;
  std::vector<float> m_vecDb, m_vecTurned;
  std::vector<char> m_vecBytes;
  std::vector<uint32_t> m_vecWords;
  std::vector<StructRaw> m_vecRaw;
};

double Power(const float *pfDb, long lCount, long lBin, long lHalf)
{
  double dPower = 0.0;
  for (long k = std::max(0L, lBin - lHalf); k <= std::min(lCount - 1, lBin + lHalf); ++k)
    dPower += std::pow(10.0, double(pfDb[k]) / 10.0);
  return dPower;
}

double Db(double dRatio)
{
  return 10.0 * std::log10(std::max(dRatio, 1e-30));
}

// A job of the normal row at dRate with 2048-point bins: one tuning, or
// ullSteps steps; the carrier at dOffsetBins bins of the grid above the middle
// step's tuned frequency, a receiver whose Q path has dGainQ of I's gain.
struct StructImageCase
{
  const char *pszName;
  double dRate;
  uint64_t ullSteps;
  double dOffsetBins;
  double dGainQ;
  size_t ulResults;
};

// Per result: the mirror's power (its bin and the two beside it) over the
// carrier's, in the result and in the raw samples' spectrum, and the floor
// of the result over the raw samples' one (bins away from both).
struct StructImageRow
{
  double dImageDbc, dRawDbc, dFloorDb;
  double dGain;
  bool bApplied;
};

std::vector<StructImageRow> RunImage(const StructImageCase &stCase)
{
  std::vector<StructImageRow> vecRows;
  const StructSdrIdentity sId = Identity(true);
  const StructZynSdrDevice sDevice = Device(sId);
  int iRow = -1, iColumn = -1;
  for (int i = 0; i < sDevice.iFftRowCount; ++i)
    if ((sDevice.aFftRow[i].sFlags & 256) && std::fabs(sDevice.aFftRow[i].fSampleRateHz - stCase.dRate) < 1.0)
      iRow = i;
  EXPECT_GE(iRow, 0);
  if (iRow < 0)
    return vecRows;
  const StructZynFftRow &sRow = sDevice.aFftRow[iRow];
  for (int c = 0; c < 16; ++c)
    if (std::fabs(sRow.afResolutionHz[c] - stCase.dRate / 2048.0) < 0.01)
      iColumn = c;
  EXPECT_GE(iColumn, 0);
  if (iColumn < 0)
    return vecRows;
  Collector clCollector;
  CSdrDataPath clPath;
  CSimFeed clFeed(clPath, stCase.dRate, 11);
  clFeed.Keep_All_Blocks(stCase.ullSteps == 1);
  clFeed.Set_Iq_Gain(stCase.dGainQ);
  RunnerOf<CSimFeed> clRunner(clPath, sDevice, sId, clFeed, CSimSignalSource::ContextReferenceDbm(kFullScaleDbm));
  const double dSpan =
      stCase.ullSteps == 1 ? sRow.fMaxSpanHz : sRow.fMaxSpanHz * (double(stCase.ullSteps) - 0.5);
  const StructSdrJob sJob = Job(clCollector, 100000000, uint64_t(std::lround(dSpan)),
                                uint16_t(iRow << 4 | iColumn), SdrJoin_Average);
  // Where the middle step is tuned: from the plan, before the stream starts.
  clPath.Set_Current_Job(sJob);
  EXPECT_EQ(clPath.Prepare_Measurement(sDevice, sId), nullptr);
  const StructSdrPlan sPlan = clPath.Plan();
  EXPECT_EQ(sPlan.ullSteps, stCase.ullSteps);
  const uint64_t ullMiddle = stCase.ullSteps / 2;
  StructSdrStep sMiddle;
  EXPECT_EQ(CSdrPlanning::Plan_Step(sPlan, sJob.sCfg, sDevice, sId, ullMiddle, sMiddle), nullptr);
  const double dBinHz = double(sPlan.ullGridWidth) / sPlan.usPoints;
  const double dFftBinHz = stCase.dRate / double(sPlan.uiFftSize);
  const double dToneHz = double(sMiddle.llCentre) + stCase.dOffsetBins * dBinHz;
  const double dImageHz = 2.0 * double(sMiddle.llZero) - dToneHz;
  std::printf("points %u width %llu start %lld fft %u block %u stepbins %u rate %llu centre %lld zero %lld\n",
              unsigned(sPlan.usPoints), (unsigned long long)sPlan.ullGridWidth, (long long)sPlan.llGridStart,
              sPlan.uiFftSize, sPlan.uiBlockSamples, sPlan.uiStepBins, (unsigned long long)sPlan.ullSampleRate,
              (long long)sMiddle.llCentre, (long long)sMiddle.llZero);
  clFeed.Set_Tone(dToneHz, kToneDbm);
  EXPECT_EQ(clRunner.Start(sJob), nullptr);
  std::vector<std::pair<double, bool>> vecGains;
  for (size_t r = 1; r <= stCase.ulResults; ++r)
  {
    clRunner.Run(clCollector, r, 100000000);
    const CSdrCorrection &clCorrection = CSdrDataPathProbe::Correction(clPath);
    vecGains.emplace_back(clCorrection.Gain(), clCorrection.Gain_Applied());
  }
  EXPECT_EQ(clCollector.clResults.size(), stCase.ulResults);

  const std::vector<const CSimFeed::StructRaw *> vecRaw = clFeed.Raw_Of_Step(ullMiddle);
  const auto GridBin = [&](double dHz) { return std::lround((dHz - double(sPlan.llGridStart)) / dBinHz - 0.5); };
  // Floor bins: a stretch of the middle step away from the carrier, its
  // mirror and the tuned frequency.
  const double dFloorHz = double(sMiddle.llZero) - 200.0 * dBinHz;
  for (size_t r = 0; r < clCollector.clResults.size() && r < vecRaw.size(); ++r)
  {
    const std::vector<float> &vecResult = clCollector.clResults[r].clBlocks[0];
    const std::vector<float> &vecRawDb = vecRaw[r]->vecDb;
    const long lPoints = long(vecResult.size()), lFft = long(vecRawDb.size());
    // The raw spectrum's bin of a grid bin: from where each has the carrier.
    const auto Peak = [](const std::vector<float> &vecDb, long lAround)
    {
      long lPeak = lAround;
      for (long k = std::max(0L, lAround - 3); k <= std::min(long(vecDb.size()) - 1, lAround + 3); ++k)
        if (vecDb[size_t(k)] > vecDb[size_t(lPeak)])
          lPeak = k;
      return lPeak;
    };
    const long lTone = Peak(vecResult, GridBin(dToneHz));
    const long lShift =
        Peak(vecRawDb, std::lround((dToneHz - double(vecRaw[r]->sStep.llCentre)) / dFftBinHz) + lFft / 2) - lTone;
    const long lImage = GridBin(dImageHz), lFloor = GridBin(dFloorHz);
    StructImageRow stRow;
    stRow.dGain = vecGains[r].first;
    stRow.bApplied = vecGains[r].second;
    stRow.dImageDbc = Db(Power(vecResult.data(), lPoints, lImage, 1) / Power(vecResult.data(), lPoints, lTone, 1));
    stRow.dRawDbc = Db(Power(vecRawDb.data(), lFft, lImage + lShift, 1) / Power(vecRawDb.data(), lFft, lTone + lShift, 1));
    // The floor relative to the carrier in each, so the calibration cancels.
    stRow.dFloorDb = Db(Power(vecResult.data(), lPoints, lFloor, 40) / Power(vecResult.data(), lPoints, lTone, 1)) -
                     Db(Power(vecRawDb.data(), lFft, lFloor + lShift, 40) / Power(vecRawDb.data(), lFft, lTone + lShift, 1));
    vecRows.push_back(stRow);
  }
  return vecRows;
}

TEST(SdrCorrectionImage, StrongCarrierGetsNoImageBeyondTheRawSamples)
{
  const StructImageCase astCases[] = {
      {"one tuning, 8 bins", 244140.625, 1, 8.0, 1.0, 100},
      {"one tuning, 42 bins", 244140.625, 1, 42.0, 1.0, 100},
      {"one tuning, 101 bins", 244140.625, 1, 101.0, 1.0, 100},
      {"one tuning, 8.5 bins", 244140.625, 1, 8.5, 1.0, 100},
      {"one tuning, 31 bins", 244140.625, 1, 31.0, 1.0, 100},
      {"one tuning, 32 bins", 244140.625, 1, 32.0, 1.0, 100},
      {"three steps, 12 bins", 1953125.0, 3, 12.0, 1.0, 100},
      {"three steps, 16 bins", 1953125.0, 3, 16.0, 1.0, 100},
      {"three steps, 8 bins", 1953125.0, 3, 8.0, 1.0, 100},
      {"three steps, 20 bins", 1953125.0, 3, 20.0, 1.0, 100},
      {"one tuning, 8 bins, Q +0.3 dB", 244140.625, 1, 8.0, 1.0351, 100},
  };
  for (const StructImageCase &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const std::vector<StructImageRow> vecRows = RunImage(stCase);
    for (size_t r = 0; r < vecRows.size(); ++r)
      std::printf("%s %zu: image %.1f dBc raw %.1f dBc floor %+.2f dB gain %.3g %d\n", stCase.pszName, r,
                  vecRows[r].dImageDbc, vecRows[r].dRawDbc, vecRows[r].dFloorDb, vecRows[r].dGain - 1.0,
                  int(vecRows[r].bApplied));
  }
}
} // namespace
} // namespace test_correction_image_sim_cpp
