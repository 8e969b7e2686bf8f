// The simulated receiver as the ThinkRF data path gets it, beside the truth:
// IF data packets of the simulator's signal source, and the very samples of
// every stream made into spectra by a spectrum engine of their own, without
// any correction.
#pragma once

#include "DataPathTestSupport.h"
#include "MeasSpectrum.h"
#include "SimSignalSource.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace datatest
{
// The simulator's full scale, and its usual noise, which then lies under the
// 16-bit samples' own quantisation, as on a receiver with its attenuator in.
constexpr float kSimFullScaleDbm = 20.0f;
constexpr float kSimNoiseDbmPerHz = -140.0f;

// The receiver's FFT row of a sample rate and its column whose resolution is
// the rate / 2048; false (with a test failure) when the receiver has none.
inline bool Find_Rate_Row(const StructZynSdrDevice &sDevice, double dRate, int &iRow, int &iColumn)
{
  iRow = -1;
  iColumn = -1;
  for (int i = 0; i < sDevice.iFftRowCount; ++i)
    if ((sDevice.aFftRow[i].sFlags & 256) && std::fabs(sDevice.aFftRow[i].fSampleRateHz - dRate) < 1.0)
      iRow = i;
  EXPECT_GE(iRow, 0);
  if (iRow < 0)
    return false;
  const StructZynFftRow &sRow = sDevice.aFftRow[iRow];
  for (int c = 0; c < 16; ++c)
    if (std::fabs(sRow.afResolutionHz[c] - dRate / 2048.0) < 0.01)
      iColumn = c;
  EXPECT_GE(iColumn, 0);
  return iColumn >= 0;
}

// A job averaging ullSteps tunings of the rate's row at 100 MHz (one tuning
// spans the row's widest span), set on the data path, with its plan and the
// step in its middle, planned before the stream starts.
struct StructMiddleStepJob
{
  StructSdrJob sJob;
  StructSdrPlan sPlan;
  uint64_t ullMiddle = 0;
  StructSdrStep sMiddle;
};

inline StructMiddleStepJob Plan_Middle_Step_Job(CSdrDataPath &clPath, Collector &clCollector,
                                                const StructZynSdrDevice &sDevice, const StructSdrIdentity &sId,
                                                int iRow, int iColumn, uint64_t ullSteps)
{
  StructMiddleStepJob stOut;
  const StructZynFftRow &sRow = sDevice.aFftRow[iRow];
  const double dSpan = ullSteps == 1 ? sRow.fMaxSpanHz : sRow.fMaxSpanHz * (double(ullSteps) - 0.5);
  stOut.sJob =
      Job(clCollector, 100000000, uint64_t(std::lround(dSpan)), uint16_t(iRow << 4 | iColumn), SdrJoin_Average);
  clPath.Set_Current_Job(stOut.sJob);
  EXPECT_EQ(clPath.Prepare_Measurement(sDevice, sId), nullptr);
  stOut.sPlan = clPath.Plan();
  EXPECT_EQ(stOut.sPlan.ullSteps, ullSteps);
  stOut.ullMiddle = ullSteps / 2;
  EXPECT_EQ(CSdrPlanning::Plan_Step(stOut.sPlan, stOut.sJob.sCfg, sDevice, sId, stOut.ullMiddle, stOut.sMiddle),
            nullptr);
  return stOut;
}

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
    double dFirstS, dLastS; // the block's first and last sample, in seconds of the feed
  };

  CSimFeed(CSdrDataPath &clPath, double dRateHz, uint32_t uiSeed) : m_clPath(clPath), m_dRate(dRateHz), m_uiSeed(uiSeed)
  {
  }

  void Set_Tone(double dHz, float fDbm)
  {
    m_dToneHz = dHz;
    m_fToneDbm = fDbm;
  }
  void Set_Iq_Gain(double dGainQ) { m_dGainQ = dGainQ; }
  // The carrier as it changes with time: called before every packet with
  // the seconds since the feed began, it sets the carrier's frequency and
  // level from then on (no phase jump); a level at or below -300 dBm: none.
  void Set_Course(std::function<void(double dSeconds, double &dHz, float &fDbm)> fnCourse)
  {
    m_fnCourse = std::move(fnCourse);
  }
  // Noise density over the sample band and full scale, in dBm.
  void Set_Levels(float fNoiseDbmPerHz, float fFullScaleDbm)
  {
    m_fNoiseDbmPerHz = fNoiseDbmPerHz;
    m_fFullScaleDbm = fFullScaleDbm;
  }
  // The receiver's own DC offset, in counts.
  void Set_Dc(double dI, double dQ)
  {
    m_dDcI = dI;
    m_dDcQ = dQ;
  }
  // From dFromS on, every uiEvery-th packet of step ullStep's streams goes
  // missing (uiEvery 0: none): the data path sees the gap in the packets'
  // count, and the raw spectra drop their block begun, as the data path's
  // engine does.
  void Lose_Packets(uint64_t ullStep, uint32_t uiEvery, double dFromS)
  {
    m_ullLoseStep = ullStep;
    m_uiLoseEvery = uiEvery;
    m_dLoseFromS = dFromS;
  }
  double Seconds() const { return double(m_ullSample) / m_dRate; }
  // Raw spectra of a stream beyond its first are kept only when asked.
  void Keep_All_Blocks(bool bAll) { m_bAllBlocks = bAll; }

  void Skip_Ms(int64_t llMs) { m_ullSample += uint64_t(llMs) * uint64_t(m_dRate) / 1000; }

  void Tune(int64_t llZeroHz)
  {
    const StructSdrPlan &sPlan = m_clPath.Plan();
    m_sStep = m_clPath.Step();
    m_llZero = llZeroHz;
    if (m_fnCourse)
      m_fnCourse(Seconds(), m_dToneHz, m_fToneDbm);
    m_clSource.Configure(m_dRate, m_dToneHz - double(llZeroHz), m_fToneDbm, m_fNoiseDbmPerHz, m_fFullScaleDbm, false,
                         m_uiSeed + m_uiStreams++);
    m_clSource.SetIqGain(m_dGainQ);
    m_clSource.SetDc(m_dDcI, m_dDcQ);
    m_clSource.StartAt(Time_Ms());
    m_dTurn = double(m_sStep.llZero - m_sStep.llCentre) / double(sPlan.fRowRateHz);
    m_ullStreamSample = 0;
    m_uiBlock = 0;
    m_uiFilled = 0;
    m_uiFft = sPlan.uiFftSize;
    m_clEngine.Configure(sPlan.uiBlockSamples, sPlan.uiFftSize, sPlan.uiBlockSamples / sPlan.uiFftSize, false);
    m_vecDb.assign(sPlan.uiFftSize, 0.0f);
  }

  std::vector<char> Next_Packet()
  {
    while (m_uiLoseEvery > 0 && m_sStep.ullIndex == m_ullLoseStep && Seconds() >= m_dLoseFromS &&
           (m_ullStreamSample / kPerPacket) % m_uiLoseEvery == m_uiLoseEvery - 1)
    {
      if (m_fnCourse)
      {
        m_fnCourse(Seconds(), m_dToneHz, m_fToneDbm);
        m_clSource.SetTone(m_dToneHz - double(m_llZero), m_fToneDbm > -300.0f ? m_fToneDbm : -400.0f);
      }
      m_vecBytes.resize(4 * size_t(kPerPacket));
      m_clSource.Fill(m_vecBytes.data(), kPerPacket);
      m_ullStreamSample += kPerPacket;
      m_ullSample += kPerPacket;
      ++m_uiPackets;
      m_uiFilled -= std::min(m_uiFilled, m_clEngine.Block_Break());
    }
    const uint64_t ullFirst = m_ullSample;
    if (m_fnCourse)
    {
      m_fnCourse(Seconds(), m_dToneHz, m_fToneDbm);
      m_clSource.SetTone(m_dToneHz - double(m_llZero), m_fToneDbm > -300.0f ? m_fToneDbm : -400.0f);
    }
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
      if (m_uiFilled == 0)
        m_ullBlockFirst = ullFirst + uiDone;
      const uint32_t uiTake = std::min(kPerPacket - uiDone, m_uiBlockLeft());
      const int32_t iResult = m_clEngine.Compute(m_vecTurned.data() + 2 * size_t(uiDone), uiTake, uint64_t(m_dRate),
                                                 m_vecDb.data(), m_uiFft, nullptr, 0);
      m_uiFilled += uiTake;
      uiDone += uiTake;
      if (iResult == Spectrum_Complete)
      {
        if (m_uiBlock == 0 || m_bAllBlocks)
          m_vecRaw.push_back(
              {m_sStep, m_uiBlock, m_vecDb, double(m_ullBlockFirst) / m_dRate, double(ullFirst + uiDone) / m_dRate});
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
  static constexpr uint32_t kPerPacket = 1024;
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
  std::function<void(double, double &, float &)> m_fnCourse;
  float m_fNoiseDbmPerHz = kSimNoiseDbmPerHz, m_fFullScaleDbm = kSimFullScaleDbm;
  int64_t m_llZero = 0;
  double m_dDcI = 0.0, m_dDcQ = 0.0;
  bool m_bAllBlocks = false;
  uint64_t m_ullSample = 0;
  uint32_t m_uiStreams = 0;
  uint32_t m_uiPackets = 0;
  StructSdrStep m_sStep{};
  double m_dTurn = 0.0;
  uint64_t m_ullStreamSample = 0;
  uint32_t m_uiBlock = 0, m_uiFilled = 0, m_uiFft = 0;
  uint64_t m_ullBlockFirst = 0; // the raw block's first sample, of the feed
  uint64_t m_ullLoseStep = 0;
  uint32_t m_uiLoseEvery = 0;
  double m_dLoseFromS = 0.0;
  CMeasSpectrum m_clEngine;
  std::vector<float> m_vecDb, m_vecTurned;
  std::vector<char> m_vecBytes;
  std::vector<uint32_t> m_vecWords;
  std::vector<StructRaw> m_vecRaw;
};

} // namespace datatest
