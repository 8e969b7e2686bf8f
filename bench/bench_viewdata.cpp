// Cost of one new spectrum in the viewer's time tools: a waterfall row and a
// level-over-time entry for 4096 values on a full 600-row history, beside a
// plain copy of the same 4096 levels as the floor any per-spectrum work pays.

#include "BenchSpectra.h"
#include "RssiTimeData.h"
#include "WaterFallData.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr qint64 kStart = 1700000000000;
constexpr qint64 kStepMs = 100; // one row per spectrum: every row moves the image
constexpr int kSpectra = 16;
// Rows added before timing starts, so the timed calls meet a filled history: 600 rows at 100 ms
// span 60 s.
constexpr int kHistoryRows = 600;

// Built on the first call and kept until the program ends, so the pointers Values() hands out stay
// valid and all three benchmarks read the same spectra.
const std::vector<std::unique_ptr<StructMonitorFileFormat>> &Spectra()
{
  static const auto clSpectra = MakeBenchSpectra(kSpectra, kStart);
  return clSpectra;
}

// Wraps around the 16 spectra: iteration 15 reads the last one, iteration 16 the first again.
const float *Values(int64_t llIteration)
{
  return Spectra()[size_t(llIteration % kSpectra)]->stMeasurement.stSpectrum.afValues;
}

void BM_WaterFall_AddRow(benchmark::State &state)
{
  StructWaterFallData stWaterFall;
  const StructMonitorMeasurement &stFirst = Spectra()[0]->stMeasurement;
  // Without a configured image there is nothing to measure, so the run is reported as an error
  // instead of a time.
  if (!stWaterFall.Configure(3, 0, 0, stFirst.ullFreqStart, stFirst.ullFreqStop, MEASUREMENT_SPECTRUM_VALUES))
  {
    state.SkipWithError("no image");
    return;
  }
  stWaterFall.SetLevelRange(-110.0f, -40.0f);
  qint64 tTime = kStart;
  int64_t llIteration = 0;
  // The time runs on into the timed loop, whose first row comes at kStart + 60000 ms; row times
  // never repeat or step back.
  for (int i = 0; i < kHistoryRows; ++i, tTime += kStepMs)
    stWaterFall.AddRow(tTime, Values(i), 13, 1);
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(stWaterFall.AddRow(tTime, Values(llIteration++), 13, 1));
    tTime += kStepMs;
  }
  benchmark::DoNotOptimize(stWaterFall.pucBuffer[0]);
  // Items are single levels, 4096 per iteration, which makes items per second comparable across
  // the three benchmarks.
  state.SetItemsProcessed(state.iterations() * int64_t(MEASUREMENT_SPECTRUM_VALUES));
}

void BM_RssiTime_Add(benchmark::State &state)
{
  auto pCache = std::make_unique<StructRssiTimeData>();
  const StructMonitorMeasurement &stFirst = Spectra()[0]->stMeasurement;
  pCache->Configure(3, 0, 0, stFirst.ullFreqStart, stFirst.ullFreqStop, MEASUREMENT_SPECTRUM_VALUES);
  qint64 tTime = kStart;
  int64_t llIteration = 0;
  for (int i = 0; i < kHistoryRows; ++i, tTime += kStepMs)
    pCache->Add(tTime, Values(i), -95.0f);
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(pCache->Add(tTime, Values(llIteration++), -95.0f));
    tTime += kStepMs;
  }
  benchmark::DoNotOptimize(pCache->stSeries.afMean[0]);
  state.SetItemsProcessed(state.iterations() * int64_t(MEASUREMENT_SPECTRUM_VALUES));
}

// The Values() lookup is timed here as in the other two, so the floor includes it.
void BM_CopyRow(benchmark::State &state)
{
  std::vector<float> afRow(MEASUREMENT_SPECTRUM_VALUES);
  int64_t llIteration = 0;
  for (auto _ : state)
  {
    std::memcpy(afRow.data(), Values(llIteration++), afRow.size() * sizeof(float));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(MEASUREMENT_SPECTRUM_VALUES));
}

} // namespace

// With no fixed iteration count the library may call a function repeatedly with growing counts;
// each call builds and fills its own state.
BENCHMARK(BM_WaterFall_AddRow);
BENCHMARK(BM_RssiTime_Add);
BENCHMARK(BM_CopyRow);
