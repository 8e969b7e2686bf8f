// The carrier search over a 4096-bin spectrum from the real spectrum engine:
// white noise with a strong tone between bins and two weak tones beside it
// (30 and 35 dB down, 7.5 and 12.5 bins away: both stand clear of its skirt).
// At a 0 dB threshold about half the noise bins stand above the limit, so the
// search meets some thousand runs and peaks; its cost must stay linear in the
// bins (a search that weighs every run against every other took 41 ms here).
// Arguments: the threshold in dB, and whether the tones are there.

#include "MeasSpectrum.h"
#include "SpectrumStatistics.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr uint32_t kBins = 4096;
constexpr uint32_t kAverages = 8;
constexpr double kPi = 3.14159265358979323846;

std::vector<float> EngineSpectrum(bool bTones)
{
  std::vector<float> clIq(2 * size_t(kBins) * kAverages);
  std::mt19937 clRandom(7);
  std::normal_distribution<double> clNoise(0.0, 1e-4);
  struct
  {
    double dBin, dAmplitude;
  } aTones[] = {{1000.5, 1.0}, {1008.0, 3.2e-2}, {988.0, 1.8e-2}};
  for (size_t n = 0; n < size_t(kBins) * kAverages; ++n)
  {
    double dI = clNoise(clRandom), dQ = clNoise(clRandom);
    for (const auto &stTone : aTones)
    {
      if (!bTones)
        break;
      const double dPhase = 2.0 * kPi * (stTone.dBin - kBins / 2) * double(n) / kBins;
      dI += stTone.dAmplitude * std::cos(dPhase);
      dQ += stTone.dAmplitude * std::sin(dPhase);
    }
    clIq[2 * n] = float(dI);
    clIq[2 * n + 1] = float(dQ);
  }
  std::vector<float> clDb(kBins);
  ISpectrum *pSpectrum = NewSpectrum(kBins * kAverages, kBins, kAverages, false);
  pSpectrum->Compute(clIq.data(), kBins * kAverages, 1, clDb.data(), kBins, nullptr, 0);
  DeleteSpectrum(pSpectrum);
  return clDb;
}

void BM_FindCarriers(benchmark::State &state)
{
  const std::vector<float> clDb = EngineSpectrum(state.range(1) != 0);
  const StructFloatArray stArray{clDb.data(), kBins, 100.0};
  const float fNoise = stArray.NoiseLevel();
  std::vector<StructCarrier> clCarriers(64);
  quint32 ulFound = 0;
  for (auto _ : state)
  {
    StructCarrierList stList{float(state.range(0)), 0, clCarriers.data(), 0, 64};
    stArray.FindCarriers(0, fNoise, stList);
    ulFound = stList.ulFound;
    benchmark::DoNotOptimize(clCarriers.data());
  }
  state.counters["found"] = ulFound;
}
BENCHMARK(BM_FindCarriers)
    ->ArgNames({"threshold", "tones"})
    ->ArgsProduct({{0, 6, 10}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
} // namespace
