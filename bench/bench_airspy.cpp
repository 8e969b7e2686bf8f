// CPU of the Airspy plug-in's sample path per second of 10 MS/s int16 I/Q,
// beside the spectrum engine alone on the same samples. Counter "cores": CPU
// seconds per second of signal. Goals: the whole path at most 0.25 of a core
// and at most 1.5 times the engine alone.
//
// The path is the plug-in's own code in the order the threads run it: the
// sample callback's store (float conversion, DC removal per buffer), the
// device thread's buffer choice, the engine over 100 ms blocks (4096 bins),
// the default level model and the average grid of a 1 MHz job.

#include "AirspyPlan.h"
#include "AirspySamples.h"
#include "CardevoHelper.h"
#include "MeasSpectrum.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr quint64 Rate = 10000000;
constexpr quint32 FftSize = 4096;
constexpr quint32 BlockLength = 1003520; // 245 FFTs: 100 ms
constexpr int TransfersPerSecond = int(Rate / AirspyBufferSamples) + 1;

const std::vector<qint16> &Transfer()
{
  static const std::vector<qint16> s_clSamples = []
  {
    std::mt19937 clGen(7);
    std::normal_distribution<float> clNoise(0.0f, 20.0f);
    std::vector<qint16> cl(2 * size_t(AirspyBufferSamples));
    for (size_t n = 0; n < AirspyBufferSamples; ++n)
    {
      const double dPhase = 0.1234 * double(n);
      cl[2 * n] = qint16(std::lround(1000.0 * std::cos(dPhase) + clNoise(clGen)));
      cl[2 * n + 1] = qint16(std::lround(1000.0 * std::sin(dPhase) + clNoise(clGen)));
    }
    return cl;
  }();
  return s_clSamples;
}

void SetCores(benchmark::State &state, double dSignalSeconds)
{
  state.counters["cores"] =
      benchmark::Counter(dSignalSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AirspyPath(benchmark::State &state)
{
  CAirspyBuffers clBuffers;
  clBuffers.stTuning = {103875000, Rate, 10};
  clBuffers.ucState = SampleState_Collecting;
  CMeasSpectrum clEngine;
  clEngine.Configure(BlockLength, FftSize, BlockLength / FftSize, false);
  CCardevoHelper clGrid;
  clGrid.SetGrid(99500000, 99500000 + 1000977, 410, GridMode_Average);
  std::vector<float> clDb(FftSize);
  std::vector<float> clValues(410);
  const std::vector<qint16> &clTransfer = Transfer();
  quint32 ulBlock = 0;
  qint64 llCounter = 0;
  qint64 llSpectra = 0;
  double dSeconds = 0.0;
  for (auto _ : state)
  {
    for (int t = 0; t < TransfersPerSecond; ++t)
    {
      clBuffers.Raw_Store(clTransfer.data(), int(AirspyBufferSamples), 2, 0, ++llCounter);
      for (;;)
      {
        const quint8 ucBuffer = clBuffers.Choose();
        if (ucBuffer == AirspyNoBuffer)
          break;
        StructAirspyBufferHeader &stHeader = clBuffers.aHeader[ucBuffer];
        const quint32 ulTake = std::min(stHeader.ulStored - stHeader.ulConsumed, BlockLength - ulBlock);
        const int32_t lResult = clEngine.Compute(clBuffers.Samples(ucBuffer) + 2 * size_t(stHeader.ulConsumed), ulTake,
                                                 Rate, clDb.data(), FftSize, nullptr, 0);
        stHeader.ulConsumed += ulTake;
        ulBlock += ulTake;
        if (lResult == Spectrum_Complete)
        {
          const float fAdd = -(Airspy_GainTerm(10) + 54.0f);
          for (float &fDb : clDb)
            fDb += fAdd;
          clGrid.AddSpectrum(99500000, 99500000 + 1000977, 410, clDb.data() + 256);
          clGrid.GetValues(clValues.data());
          clGrid.Clear();
          ulBlock = 0;
          ++llSpectra;
        }
      }
    }
    dSeconds += double(TransfersPerSecond) * AirspyBufferSamples / double(Rate);
    benchmark::DoNotOptimize(clValues.data());
  }
  SetCores(state, dSeconds);
  // Buffers the chooser never handed out would leave nothing measured.
  if (llSpectra == 0)
    state.SkipWithError("no spectrum was made");
}
BENCHMARK(BM_AirspyPath)->Unit(benchmark::kMillisecond);

// The engine alone on the same samples, already float and without DC, read
// from the sixteen buffers in turn as the device thread reads them.
void BM_AirspyEngineOnly(benchmark::State &state)
{
  CAirspyBuffers clBuffers;
  clBuffers.stTuning = {103875000, Rate, 10};
  clBuffers.ucState = SampleState_Collecting;
  for (int i = 0; i < AirspyBufferCount; ++i)
    clBuffers.Raw_Store(Transfer().data(), int(AirspyBufferSamples), 2, 0, 1);
  int iBuffer = 0;
  CMeasSpectrum clEngine;
  clEngine.Configure(BlockLength, FftSize, BlockLength / FftSize, false);
  std::vector<float> clDb(FftSize);
  quint32 ulBlock = 0;
  qint64 llSpectra = 0;
  double dSeconds = 0.0;
  for (auto _ : state)
  {
    for (int t = 0; t < TransfersPerSecond; ++t)
    {
      const float *pfSamples = clBuffers.Samples(iBuffer);
      iBuffer = (iBuffer + 1) % AirspyBufferCount;
      quint32 ulDone = 0;
      while (ulDone < AirspyBufferSamples)
      {
        const quint32 ulTake = std::min(AirspyBufferSamples - ulDone, BlockLength - ulBlock);
        if (clEngine.Compute(pfSamples + 2 * size_t(ulDone), ulTake, Rate, clDb.data(), FftSize, nullptr, 0) ==
            Spectrum_Complete)
        {
          ulBlock = 0;
          ++llSpectra;
        }
        else
          ulBlock += ulTake;
        ulDone += ulTake;
      }
    }
    dSeconds += double(TransfersPerSecond) * AirspyBufferSamples / double(Rate);
    benchmark::DoNotOptimize(clDb.data());
  }
  SetCores(state, dSeconds);
  if (llSpectra == 0)
    state.SkipWithError("no spectrum was made");
}
BENCHMARK(BM_AirspyEngineOnly)->Unit(benchmark::kMillisecond);
} // namespace
