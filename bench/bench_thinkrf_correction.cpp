// The ThinkRF sample correction (DC, I/Q gain, half-bin turn) per sample: the
// plain kernels (Arg 0) against the widest ones the recorder uses when the
// processor has them (Arg 1: AVX-512, else AVX2), on 100 ms blocks of
// 15.625 MS/s noise; on one tuning, and as the dwells of a sweep of 8 steps,
// each keeping its own DC and gain, in place on floats. BM_ThinkRfRingToSpectrum
// is the device thread's whole pass as it runs: the packet ring's 16-bit
// samples converted, corrected and windowed into the spectrum engine's block
// and transformed (N = 4096), one averaged spectrum per 100 ms block.
// BM_ThinkRfCorrectionShortDwells: a sweep's shortest dwells, with the steps'
// DC estimates made at every dwell's start.
#include "MeasSpectrum.h"
#include "SdrCorrection.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace
{
void Run(benchmark::State &state, uint64_t ullSteps)
{
  const bool bFast = state.range(0) != 0;
  if (bFast && !SdrCorrectionKernel::HasAvx2())
  {
    state.SkipWithError("no AVX2 on this processor");
    return;
  }
  constexpr uint32_t kSamples = 1562624; // one block at 15.625 MS/s
  std::vector<float> clInput(2 * size_t(kSamples));
  std::mt19937 clRandom(1);
  std::normal_distribution<float> clNoise(0.0f, 300.0f);
  for (float &f : clInput)
    f = 20.0f + clNoise(clRandom);
  std::vector<float> clWork(clInput.size());
  CSdrCorrection clCorrection;
  clCorrection.Use_Scalar(!bFast);
  clCorrection.Configure(4096, 15625000, ullSteps, ullSteps > 1 ? kSamples : 0);
  uint64_t ullStep = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    clWork = clInput;
    state.ResumeTiming();
    if (ullSteps > 1)
      clCorrection.Start_Dwell(ullStep++ % ullSteps);
    clCorrection.Correct(clWork.data(), kSamples);
    benchmark::DoNotOptimize(clWork.data());
  }
  // It measured something only if the samples were corrected: DC gone.
  double dSum = 0.0;
  for (uint32_t n = 0; n < kSamples; ++n)
    dSum += clWork[2 * n];
  if (std::fabs(dSum / kSamples) > 1.0 || std::fabs(clCorrection.Dc_I() - 20.0) > 1.0)
    state.SkipWithError("the samples were not corrected");
  state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
}

void BM_ThinkRfCorrection(benchmark::State &state)
{
  Run(state, 1);
}

// The engine's block as the correction's sink, as the data path has it.
class CEngineSink final : public ISdrSampleSink
{
public:
  explicit CEngineSink(CMeasSpectrum &clEngine, float *pfDb) : m_clEngine(clEngine), m_pfDb(pfDb) {}
  float *Sink_Room(uint32_t &uiRoom, const float *&pfWindow) override
  {
    return m_clEngine.Block_Room(uiRoom, pfWindow);
  }
  void Sink_Filled(uint32_t uiCount) override
  {
    if (m_clEngine.Block_Filled(uiCount, 15625000, m_pfDb, 4096, nullptr, 0) == Spectrum_Complete)
      ++m_uiSpectra;
  }
  uint32_t m_uiSpectra = 0;

private:
  CMeasSpectrum &m_clEngine;
  float *m_pfDb;
};

void BM_ThinkRfRingToSpectrum(benchmark::State &state)
{
  const bool bFast = state.range(0) != 0;
  if (bFast && !SdrCorrectionKernel::HasAvx2())
  {
    state.SkipWithError("no AVX2 on this processor");
    return;
  }
  constexpr uint32_t kN = 4096, kAverages = 381, kSamples = kN * kAverages; // 100 ms at 15.625 MS/s
  std::vector<int16_t> clRing(2 * size_t(kSamples));
  std::mt19937 clRandom(1);
  std::normal_distribution<float> clNoise(0.0f, 300.0f);
  for (int16_t &s : clRing)
    s = int16_t(std::lround(20.0f + clNoise(clRandom)));
  CSdrCorrection clCorrection;
  clCorrection.Use_Scalar(!bFast);
  clCorrection.Configure(kN, 15625000);
  CMeasSpectrum clEngine;
  clEngine.Configure(kSamples, kN, kAverages, false);
  std::vector<float> clDb(kN);
  CEngineSink clSink(clEngine, clDb.data());
  for (auto _ : state)
  {
    clCorrection.Correct_Into(clRing.data(), kSamples, clSink);
    benchmark::DoNotOptimize(clDb.data());
  }
  // It measured something only if every block made its spectrum: of the
  // noise, 10 log10(2 x 300^2 / 15.625 MHz) = -19.4 dB per hertz in every bin.
  double dMean = 0.0;
  for (float f : clDb)
    dMean += f / double(kN);
  if (clSink.m_uiSpectra != state.iterations() || !(std::fabs(dMean + 19.4) < 1.5) ||
      std::fabs(clCorrection.Dc_I() - 20.0) > 1.0)
    state.SkipWithError("the blocks made no spectrum of the noise");
  state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
}

void BM_ThinkRfCorrectionSweep(benchmark::State &state)
{
  Run(state, 8);
}

// A sweep's short dwells (12288 samples, 6 ms at 1.953 MS/s), where the
// steps' DC estimates, made once a dwell, weigh the most against the
// samples: every step with its full history of dwell means, a carrier 1 Hz
// off its tuned frequency on each (Arg 1), met 0.11 of a turn further at every
// visit (the circle through them is fitted and taken), or noise alone (Arg 0).
void BM_ThinkRfCorrectionShortDwells(benchmark::State &state)
{
  const bool bCarrier = state.range(0) != 0;
  constexpr uint32_t kDwell = 12288, kSteps = 8, kVisits = 64;
  constexpr double kRate = 1953125.0, kNear = 3000.0;
  // Each visit's samples made once; a visit reads those of visit k mod kVisits.
  std::vector<std::vector<float>> vecVisits(kVisits, std::vector<float>(2 * size_t(kDwell)));
  std::mt19937 clRandom(1);
  std::normal_distribution<float> clNoise(0.0f, 300.0f);
  for (uint32_t k = 0; k < kVisits; ++k)
    for (uint32_t n = 0; n < kDwell; ++n)
    {
      const double dPhase = 2.0 * M_PI * (0.11 * k + double(n) / kRate);
      const double dNear = bCarrier ? kNear : 0.0;
      vecVisits[k][2 * n] = float(20.0 + dNear * std::cos(dPhase)) + clNoise(clRandom);
      vecVisits[k][2 * n + 1] = float(-30.0 + dNear * std::sin(dPhase)) + clNoise(clRandom);
    }
  std::vector<float> clWork(2 * size_t(kDwell));
  CSdrCorrection clCorrection;
  clCorrection.Configure(2048, uint64_t(kRate), kSteps, kDwell);
  uint64_t ullVisit = 0;
  const auto Visit = [&]()
  {
    const uint64_t ullStep = ullVisit % kSteps;
    clWork = vecVisits[(ullVisit / kSteps) % kVisits];
    clCorrection.Start_Dwell(ullStep);
    clCorrection.Correct(clWork.data(), kDwell);
    ++ullVisit;
  };
  // The steps' histories full before it is timed.
  while (clCorrection.Step_Dwells(kSteps - 1) < CSdrCorrection::kSweepDcDwells)
    Visit();
  for (auto _ : state)
  {
    Visit();
    benchmark::DoNotOptimize(clWork.data());
  }
  // It measured something only if each step's DC is the receiver's, the
  // carrier's dwell means (near 3000) left out of it.
  clCorrection.Start_Dwell(0);
  if (std::hypot(clCorrection.Dc_I() - 20.0, clCorrection.Dc_Q() + 30.0) > 5.0)
    state.SkipWithError("the steps' DC is not the receiver's");
  state.SetItemsProcessed(int64_t(state.iterations()) * kDwell);
}
} // namespace

BENCHMARK(BM_ThinkRfCorrection)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThinkRfCorrectionSweep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThinkRfCorrectionShortDwells)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThinkRfRingToSpectrum)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
