// Throughput of the spectrum engine and the resamplers in complex samples per
// second, next to the rates the drivers must sustain in real time: the network
// receiver's 15.625 MS/s and the Airspy's 10 MS/s (counters x_network and
// x_airspy: how many times real time one core manages). The engine is also
// timed against an FFTW-based pipeline doing the same work (FFTW_MEASURE plan,
// the engine's Hamming window, |X|^2, shift to the centre, 10 log10, one block
// per spectrum), the two alternating in one run and timed by the thread's CPU
// time; x_engine = FFTW's time / the engine's, the median of the rounds with
// the lowest and highest round beside it. Goals: the whole pipeline x_engine >= 1.2 at N = 1024 ... 65536,
// the bare transform x_engine >= 0.8 at N = 4096: the engine's Transform
// without window (reordering and all stages, natural order in and out)
// against fftwf_execute, both out of place on data in cache. The label names
// the engine's kernel; FFTW uses whatever its build and plan chose.

#include "BenchPairs.h"
#include "DspExports.h"
#include "MeasSpectrum.h"
#include "Resampler.h"
#include "SpectrumFft.h"

#include <benchmark/benchmark.h>
#if ONDAVIS_BENCH_FFTW
#include <fftw3.h>
#endif
#include <cmath>
#include <memory>
#include <random>
#include <string>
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

#if ONDAVIS_BENCH_FFTW
// Blocks per round of each side and rounds per pair.
constexpr int kPairRounds = 31;

uint32_t BlocksPerRound(uint32_t uiN)
{
  return std::max<uint32_t>(4, (1u << 18) / uiN);
}

// The reference pipeline: one FFTW plan, the same window and scale as the
// engine, power shifted to the centre, 10 log10 by the C library.
struct StructFftwPipeline
{
  uint32_t uiN;
  fftwf_complex *pIn, *pOut;
  fftwf_plan pPlan;
  std::vector<float> afWindow, afSums;
  float fGain = 0.0f;

  explicit StructFftwPipeline(uint32_t uiSize)
      : uiN(uiSize), pIn(fftwf_alloc_complex(uiSize)), pOut(fftwf_alloc_complex(uiSize)),
        pPlan(fftwf_plan_dft_1d(int(uiSize), pIn, pOut, FFTW_FORWARD, FFTW_MEASURE)), afWindow(uiSize), afSums(uiSize)
  {
    double dSumSq = 0.0;
    for (uint32_t i = 0; i < uiN; ++i)
    {
      afWindow[i] = 0.54347825f - 0.45652175f * std::cos(6.2831855f * float(i) / float(uiN - 1));
      dSumSq += double(afWindow[i]) * afWindow[i];
    }
    fGain = float(1.0 / dSumSq);
  }
  ~StructFftwPipeline()
  {
    fftwf_destroy_plan(pPlan);
    fftwf_free(pIn);
    fftwf_free(pOut);
  }
  void Load(const float *pfIq)
  {
    for (uint32_t i = 0; i < uiN; ++i)
    {
      pIn[i][0] = pfIq[2 * i] * afWindow[i];
      pIn[i][1] = pfIq[2 * i + 1] * afWindow[i];
    }
  }
  void Spectrum(const float *pfIq, float fScale, float *pfDb)
  {
    Load(pfIq);
    fftwf_execute(pPlan);
    const uint32_t uiHalf = uiN / 2;
    for (uint32_t j = 0; j < uiN; ++j)
    {
      const uint32_t b = (j + uiHalf) % uiN;
      afSums[j] = (pOut[b][0] * pOut[b][0] + pOut[b][1] * pOut[b][1]) * fGain;
    }
    for (uint32_t j = 0; j < uiN; ++j)
    {
      const float fP = afSums[j] / fScale;
      pfDb[j] = !(fP >= 1e-12f) ? -120.0f : fP > 1e12f ? 120.0f : 10.0f * std::log10(fP);
    }
  }
};

// A: the engine, one block per spectrum; B: the FFTW pipeline on the same blocks.
StructPairTimes MeasurePipeline(uint32_t uiN)
{
  ISpectrum *pEngine = NewSpectrum(uiN, uiN, 1, false);
  StructFftwPipeline stFftw(uiN);
  std::vector<float> afDb(uiN);
  const std::vector<float> &afIq = Signal();
  const uint32_t uiBlocks = BlocksPerRound(uiN);
  const auto Blocks = [&](auto &&fnBlock)
  {
    size_t uiAt = 0;
    for (uint32_t b = 0; b < uiBlocks; ++b)
    {
      if (uiAt + uiN > kSignalSamples)
        uiAt = 0;
      fnBlock(afIq.data() + 2 * uiAt);
      uiAt += uiN;
    }
    benchmark::DoNotOptimize(afDb.data());
  };
  StructPairTimes st = TimePair(
      kPairRounds,
      [&] { Blocks([&](const float *pf) { pEngine->Compute(pf, uiN, 10000000, afDb.data(), uiN, nullptr, 0); }); },
      [&] { Blocks([&](const float *pf) { stFftw.Spectrum(pf, 1e7f, afDb.data()); }); }, EnumPairClock::ThreadCpu);
  DeleteSpectrum(pEngine);
  for (std::vector<double> *pad : {&st.adA, &st.adB})
    for (double &d : *pad)
      d /= uiBlocks; // per block
  return st;
}

// Floats on a 64-byte boundary, as the engine allocates its twiddles and work
// array (MeasSpectrum) and FFTW its buffers.
struct StructAlignedFloats
{
  std::vector<float> af;
  float *pf = nullptr;
  explicit StructAlignedFloats(size_t uiCount) : af(uiCount + 16)
  {
    void *pv = af.data();
    size_t uiSpace = af.size() * sizeof(float);
    pf = static_cast<float *>(std::align(64, uiCount * sizeof(float), pv, uiSpace));
  }
};

// A: the engine's bare transform (reordering and all stages, no window); B:
// fftwf_execute. The input is the signal where it lies, as blocks reach the
// engine.
StructPairTimes MeasureFft(uint32_t uiN)
{
  StructAlignedFloats stTw(SpectrumFft::TwiddleFloats(uiN)), stWork(2 * size_t(uiN));
  std::vector<uint32_t> auiRev(SpectrumFft::BitReverseEntries(uiN));
  SpectrumFft::PrepareTwiddles(uiN, stTw.pf);
  SpectrumFft::PrepareBitReverse(uiN, auiRev.data());
  StructFftwPipeline stFftw(uiN);
  const float *pfIq = Signal().data();
  stFftw.Load(pfIq);
  const uint32_t uiBlocks = BlocksPerRound(uiN);
  StructPairTimes st = TimePair(
      kPairRounds,
      [&]
      {
        for (uint32_t b = 0; b < uiBlocks; ++b)
        {
          SpectrumFft::Transform(pfIq, nullptr, auiRev.data(), uiN, stTw.pf, stWork.pf);
          benchmark::DoNotOptimize(stWork.pf);
        }
      },
      [&]
      {
        for (uint32_t b = 0; b < uiBlocks; ++b)
        {
          fftwf_execute(stFftw.pPlan);
          benchmark::DoNotOptimize(stFftw.pOut);
        }
      },
      EnumPairClock::ThreadCpu);
  for (std::vector<double> *pad : {&st.adA, &st.adB})
    for (double &d : *pad)
      d /= uiBlocks;
  return st;
}

void BM_EnginePipeline(benchmark::State &state)
{
  const uint32_t uiN = uint32_t(state.range(0));
  const StructPairTimes &st = BenchPair("pipeline/" + std::to_string(uiN), true, [&] { return MeasurePipeline(uiN); });
  ReportPairSide(state, st, true, "x_engine", 1.2);
}
void BM_FftwPipeline(benchmark::State &state)
{
  const uint32_t uiN = uint32_t(state.range(0));
  const StructPairTimes &st = BenchPair("pipeline/" + std::to_string(uiN), false, [&] { return MeasurePipeline(uiN); });
  ReportPairSide(state, st, false, "x_engine", 1.2);
}
const char *KernelName(SpectrumFft::EnumKernel eKernel)
{
  switch (eKernel)
  {
  case SpectrumFft::EnumKernel::Baseline:
    return "baseline";
  case SpectrumFft::EnumKernel::Avx:
    return "avx";
  case SpectrumFft::EnumKernel::AvxFma:
    return "avx2+fma";
  case SpectrumFft::EnumKernel::Avx512:
    return "avx512";
  }
  return "?";
}

void BM_EngineFft(benchmark::State &state)
{
  const uint32_t uiN = uint32_t(state.range(0));
  state.SetLabel(KernelName(SpectrumFft::FastestKernel()));
  const StructPairTimes &st = BenchPair("fft/" + std::to_string(uiN), true, [&] { return MeasureFft(uiN); });
  ReportPairSide(state, st, true, "x_engine", uiN == 4096 ? 0.8 : 0.0);
}
void BM_FftwExecute(benchmark::State &state)
{
  const uint32_t uiN = uint32_t(state.range(0));
  const StructPairTimes &st = BenchPair("fft/" + std::to_string(uiN), false, [&] { return MeasureFft(uiN); });
  ReportPairSide(state, st, false, "x_engine", uiN == 4096 ? 0.8 : 0.0);
}
#define ONDAVIS_PAIR_SIZES ->Arg(1024)->Arg(4096)->Arg(16384)->Arg(65536)
BENCHMARK(BM_EnginePipeline)
ONDAVIS_PAIR_SIZES->Iterations(kPairRounds)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FftwPipeline) ONDAVIS_PAIR_SIZES->Iterations(kPairRounds)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFft) ONDAVIS_PAIR_SIZES->Iterations(kPairRounds)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FftwExecute) ONDAVIS_PAIR_SIZES->Iterations(kPairRounds)->UseManualTime()->Unit(benchmark::kMicrosecond);
#undef ONDAVIS_PAIR_SIZES
#endif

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
