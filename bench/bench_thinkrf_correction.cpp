// The ThinkRF sample correction (DC, I/Q gain, half-bin turn) per sample: the
// plain kernels (Arg 0) against the AVX2 ones the recorder uses when the
// processor has them (Arg 1), on 100 ms blocks of 15.625 MS/s noise; on one
// tuning, and as the dwells of a sweep of 8 steps, each keeping its own DC
// and gain.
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

void BM_ThinkRfCorrectionSweep(benchmark::State &state)
{
  Run(state, 8);
}
} // namespace

BENCHMARK(BM_ThinkRfCorrection)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThinkRfCorrectionSweep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
