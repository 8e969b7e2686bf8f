// Throughput of the spectrum engine and the resamplers in complex samples per
// second, next to the rates the drivers must sustain in real time: the network
// receiver's 15.625 MS/s and the Airspy's 10 MS/s (counters x_network and
// x_airspy: how many times real time one core manages).

#include "DspExports.h"
#include "MeasSpectrum.h"
#include "Resampler.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace
{

constexpr double kNetworkRate = 15.625e6;
constexpr double kAirspyRate = 10e6;
constexpr size_t kSignalSamples = 1 << 20;

const std::vector<float> &Signal()
{
  static const std::vector<float> afIq = []
  {
    std::mt19937 clGen(7);
    std::normal_distribution<float> clNoise(0.0f, 0.1f);
    std::vector<float> af(2 * kSignalSamples);
    for (size_t n = 0; n < kSignalSamples; ++n)
    {
      const double dPhase = 0.1234 * double(n);
      af[2 * n] = float(0.5 * std::cos(dPhase)) + clNoise(clGen);
      af[2 * n + 1] = float(0.5 * std::sin(dPhase)) + clNoise(clGen);
    }
    return af;
  }();
  return afIq;
}

void SetRates(benchmark::State &state, int64_t llSamples)
{
  state.SetItemsProcessed(llSamples);
  state.counters["x_network"] = benchmark::Counter(double(llSamples) / kNetworkRate, benchmark::Counter::kIsRate);
  state.counters["x_airspy"] = benchmark::Counter(double(llSamples) / kAirspyRate, benchmark::Counter::kIsRate);
}

// The engine as a device thread runs it: block length / FFT size averages
// over a block of 131072 samples, fed in calls of `chunk` samples (8192: one
// network packet slot; 131072: a whole USB block at once).
void BM_SpectrumCompute(benchmark::State &state)
{
  const uint32_t uiN = uint32_t(state.range(0));
  const uint32_t uiChunk = uint32_t(state.range(1));
  const uint32_t uiBlock = 131072;
  ISpectrum *pEngine = NewSpectrum(uiBlock, uiN, uiBlock / uiN, false);
  std::vector<float> afDb(uiN);
  const std::vector<float> &afIq = Signal();
  size_t uiAt = 0;
  int64_t llSamples = 0;
  for (auto _ : state)
  {
    if (uiAt + uiChunk > kSignalSamples)
      uiAt = 0;
    benchmark::DoNotOptimize(pEngine->Compute(afIq.data() + 2 * uiAt, uiChunk, 10000000, afDb.data(), uiN, nullptr, 0));
    uiAt += uiChunk;
    llSamples += uiChunk;
  }
  benchmark::DoNotOptimize(afDb.data());
  SetRates(state, llSamples);
  DeleteSpectrum(pEngine);
}
BENCHMARK(BM_SpectrumCompute)->ArgNames({"N", "chunk"})->ArgsProduct({{256, 1024, 4096, 16384, 65536}, {8192, 131072}});

// Worst case: one block per spectrum, so every block also pays the dB
// conversion of all its bins.
void BM_SpectrumSingleBlock(benchmark::State &state)
{
  const uint32_t uiN = uint32_t(state.range(0));
  ISpectrum *pEngine = NewSpectrum(uiN, uiN, 1, false);
  std::vector<float> afDb(uiN);
  std::vector<int16_t> asDb(uiN);
  const std::vector<float> &afIq = Signal();
  size_t uiAt = 0;
  int64_t llSamples = 0;
  for (auto _ : state)
  {
    if (uiAt + uiN > kSignalSamples)
      uiAt = 0;
    benchmark::DoNotOptimize(
        pEngine->Compute(afIq.data() + 2 * uiAt, uiN, 10000000, afDb.data(), uiN, asDb.data(), uiN));
    uiAt += uiN;
    llSamples += uiN;
  }
  SetRates(state, llSamples);
  DeleteSpectrum(pEngine);
}
BENCHMARK(BM_SpectrumSingleBlock)->ArgName("N")->Arg(256)->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65536);

// Complex resampling in calls of 8192 samples: a decimator by 4 with 63
// symmetric taps, a 3/2 polyphase stage with 48 taps, and both chained.
void BM_Resampler(benchmark::State &state)
{
  std::vector<float> afDecim(63), afPoly(48);
  for (size_t k = 0; k < afDecim.size(); ++k)
    afDecim[k] = afDecim[afDecim.size() - 1 - k] = 0.01f * float(k + 1);
  for (size_t k = 0; k < afPoly.size(); ++k)
    afPoly[k] = 0.01f * float(k % 7);
  const StructResampleStage stDecim = {1, 4, 63, afDecim.data()};
  const StructResampleStage stPoly = {3, 2, 48, afPoly.data()};
  std::vector<StructResampleStage> astStages;
  switch (state.range(0))
  {
  case 0:
    astStages = {stDecim};
    state.SetLabel("decimate 4, 63 taps");
    break;
  case 1:
    astStages = {stPoly};
    state.SetLabel("3/2, 48 taps");
    break;
  default:
    astStages = {stDecim, stPoly};
    state.SetLabel("decimate 4 then 3/2");
    break;
  }
  const uint32_t uiChunk = 8192;
  IResampler *pResampler = NewResampler(astStages.data(), int32_t(astStages.size()), uiChunk);
  std::vector<float> afOut(2 * (uiChunk * 2 + 16));
  const std::vector<float> &afIq = Signal();
  size_t uiAt = 0;
  int64_t llSamples = 0;
  for (auto _ : state)
  {
    if (uiAt + uiChunk > kSignalSamples)
      uiAt = 0;
    benchmark::DoNotOptimize(
        pResampler->ProcessComplex(afIq.data() + 2 * uiAt, uiChunk, afOut.data(), uiChunk * 2 + 16));
    uiAt += uiChunk;
    llSamples += uiChunk;
  }
  SetRates(state, llSamples);
  DeleteResampler(pResampler);
}
BENCHMARK(BM_Resampler)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2);

} // namespace
