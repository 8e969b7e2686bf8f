// The RTL-SDR sample path per second of 8-bit I/Q: conversion, spectrum
// engine, level correction, grids and the result record, as the device thread
// runs them, at 2.4 MS/s (the fourth built-in row) and 3.2 MS/s (a user row).
// The same run measures CMeasSpectrum::Compute alone on the same samples.
// Counters:
//   cpu_ms_per_data_s         thread CPU per second of samples, whole path
//   engine_cpu_ms_per_data_s  the same for the engine alone
//   ratio_to_engine           whole path / engine alone
//   results                   results filled per second of samples
// Goals: at most 100 ms per second of data at 2.4 MS/s (a tenth of a core),
// and at most 1.5 times the engine alone.
#include "CardevoHelper.h"
#include "MeasSpectrum.h"
#include "QSampleThread.h"
#include "RtlSdrDescription.h"
#include "RtlSdrPlanning.h"
#include "RtlSdrSpectrumPath.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
double ThreadCpuSeconds()
{
  timespec sTime{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &sTime);
  return double(sTime.tv_sec) + double(sTime.tv_nsec) * 1e-9;
}

// One second of a tone 300 kHz above the centre over noise, as the tuner's
// 8-bit samples.
std::vector<uint8_t> OneSecond(uint32_t ulRate)
{
  std::vector<uint8_t> aBytes(size_t(ulRate) * 2);
  uint32_t ulNoise = 0x2545F491u;
  const double dStep = 2.0 * M_PI * 300000.0 / ulRate;
  for (uint32_t i = 0; i < ulRate; ++i)
  {
    ulNoise = ulNoise * 1664525u + 1013904223u;
    const double dNoise = double(ulNoise >> 24) / 32.0 - 4.0;
    aBytes[2 * size_t(i)] = uint8_t(std::lround(127.5 + 40.0 * std::cos(dStep * i) + dNoise));
    aBytes[2 * size_t(i) + 1] = uint8_t(std::lround(127.5 + 40.0 * std::sin(dStep * i) - dNoise));
  }
  return aBytes;
}

// Arguments: row index, column index (row 5 is the user row at 3.2 MS/s).
void BM_RtlSdrSamplePath(benchmark::State &state)
{
  const int lRow = int(state.range(0));
  const int lColumn = int(state.range(1));
  StructRtlSdrSettings stSettings;
  stSettings.lUserRows = 1;
  stSettings.astUser[0].fBandwidthHz = 2560000.0f;
  stSettings.astUser[0].fSampleRateHz = 3200000.0f;
  stSettings.astUser[0].afResolutionHz[0] = 3125.0f;
  StructRtlSdrIdentity stIdentity;
  stIdentity.ulId = 1;
  stIdentity.pszProduct = "RTL2832U";
  stIdentity.pszSerial = "00000001";
  stIdentity.ucGainCount = 29;
  auto pContext = std::make_unique<StructRtlSdrContext>();
  StructRtlSdrContext &stContext = *pContext;
  RtlSdr_Describe(stContext.stDevice, stIdentity, stSettings, nullptr);
  stContext.lTunerType = 5; // R820T
  for (CCardevoHelper *&pGrid : stContext.apGrid)
    pGrid = new CCardevoHelper;

  const StructZynFftRow &stRow = stContext.stDevice.aFftRow[lRow];
  StructZynRecordCfg &stCfg = stContext.stCfg;
  stCfg.iVersion = 3;
  stCfg.iRecordType = 2;
  stCfg.llCentreHz = 100000000;
  stCfg.ullSpanHz = uint64_t(stRow.fMaxSpanHz) / 1000 * 1000;
  stCfg.usResolution = uint16_t((lRow << 4) | lColumn);
  stCfg.sGain = 20;
  stCfg.iDetector = 2;
  stCfg.uiMeasureTimeMs = 100;
  const StructRtlSdrPlanOutput stOut = RtlSdr_PlanJob(stCfg, stContext.stDevice);
  if (stOut.lCode != 0 || RtlSdr_PrepareJob(stContext, stOut, true) != nullptr)
  {
    state.SkipWithError("the job does not plan");
    return;
  }
  const uint32_t ulRate = uint32_t(stContext.stPlan.ullRateHz);
  const uint32_t ulBlock = stContext.ulSamplesPerBlock;
  const uint32_t ulBlocks = ulRate / ulBlock;
  const std::vector<uint8_t> aBytes = OneSecond(ulRate);
  std::vector<float> aIq(size_t(ulRate) * 2);
  RtlSdr_ConvertPairs(aBytes.data(), ulRate, aIq.data());

  StructRtlSdrBuffer &stBuffer = stContext.astBuffer[0];
  stBuffer.ullRateHz = ulRate;
  stBuffer.lGain = 20;
  stBuffer.ullStep = 0;
  stBuffer.ullStepStartHz = stContext.stPlan.ullStartHz;
  stBuffer.ullStepStopHz = stBuffer.ullStepStartHz + uint64_t(stContext.stPlan.llStepWidthHz);
  CMeasSpectrum clEngine;
  clEngine.Configure(ulBlock, uint32_t(stContext.stPlan.lFftSize), ulBlock / uint32_t(stContext.stPlan.lFftSize),
                     false);
  std::vector<float> aEngineOut(4104);

  double dPath = 0.0;
  double dEngine = 0.0;
  int64_t llResults = 0;
  int64_t tTime = 1700000000000;
  for (auto _ : state)
  {
    double dStart = ThreadCpuSeconds();
    for (uint32_t b = 0; b < ulBlocks; ++b)
    {
      RtlSdr_ConvertPairs(aBytes.data() + size_t(b) * ulBlock * 2, ulBlock, stBuffer.pfSamples);
      tTime += stContext.stPlan.ulIterationMs;
      stBuffer.tTime = tTime;
      if (!RtlSdr_BufferSpectrum(stContext, stBuffer, ulBlock))
        continue;
      RtlSdr_CorrectLevels(stContext.afSpectrum, uint32_t(stContext.stPlan.lFftSize), nullptr, nullptr,
                           stBuffer.ullStepStopHz, stBuffer.lGain, ulRate, 0.0f, stContext.lTunerType, nullptr);
      if (RtlSdr_AccumulateSpectrum(stContext, stBuffer) && RtlSdr_FillResult(stContext, false))
      {
        benchmark::DoNotOptimize(stContext.stResult.aBlock[0].pfValues[0]);
        RtlSdr_NextSweep(stContext);
        ++llResults;
      }
    }
    dPath += ThreadCpuSeconds() - dStart;

    dStart = ThreadCpuSeconds();
    for (uint32_t b = 0; b < ulBlocks; ++b)
      benchmark::DoNotOptimize(clEngine.Compute(aIq.data() + size_t(b) * ulBlock * 2, ulBlock, ulRate,
                                                aEngineOut.data(), uint32_t(aEngineOut.size()), nullptr, 0));
    dEngine += ThreadCpuSeconds() - dStart;
  }
  const double dSeconds = double(state.iterations()) * double(ulBlocks) * ulBlock / ulRate;
  state.counters["cpu_ms_per_data_s"] = 1000.0 * dPath / dSeconds;
  state.counters["engine_cpu_ms_per_data_s"] = 1000.0 * dEngine / dSeconds;
  state.counters["ratio_to_engine"] = dEngine > 0.0 ? dPath / dEngine : 0.0;
  state.counters["results"] = double(llResults) / dSeconds;
  if (llResults == 0)
    state.SkipWithError("no spectrum was made: the figure would time the copy alone");
  RtlSdr_FreeJob(stContext);
  for (CCardevoHelper *&pGrid : stContext.apGrid)
  {
    delete pGrid;
    pGrid = nullptr;
  }
}
} // namespace

// Row 4 (2,396,160 S/s) at 2340 Hz; the user row (3.2 MS/s) at 3125 Hz.
BENCHMARK(BM_RtlSdrSamplePath)->Args({3, 3})->Args({5, 0})->Unit(benchmark::kMillisecond);
