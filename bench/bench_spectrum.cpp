// Throughput of the spectrum engine and the resamplers in complex samples per
// second, next to the rates the drivers must sustain in real time: the network
// receiver's 15.625 MS/s and the Airspy's 10 MS/s (counters x_network and
// x_airspy: how many times real time one core manages).
//
// The engine is also timed against FFTW as its users run it at their best
// (single-precision complex plan made once with FFTW_MEASURE, FFTW's aligned
// buffers, the window applied while loading, one vectorised pass for |X|^2,
// gain, shift, 10 log10 with the engine's own fitted logarithm and clamping,
// and the tenths where asked), one block per spectrum, the two alternating in one run
// and timed by the thread's CPU time; x_engine = FFTW's time / the engine's,
// the median of the rounds with the lowest and highest round beside it. Both
// sides first make the same spectrum, and the pair fails unless they agree
// within 0.01 dB. Goals: the pipeline (BM_EnginePipeline without tenths,
// BM_EnginePipelineTenths with) x_engine >= 1.2 at N = 4096 and >= 1.0 at
// every other N; with the AVX2+FMA kernels forced (BM_EnginePipelineAvx2Fma,
// the reference's own last pass held to AVX2 as well, FFTW's transform as its
// build chose) >= 0.9; the bare transform x_engine >= 0.8 at N = 4096: the engine's
// Transform without window (reordering and all stages, natural order in and
// out) against fftwf_execute, both out of place on data in cache. The label
// names the engine's kernel; FFTW uses whatever its build and plan chose,
// and its label says which FFTW, which planner and the widest codelets its
// plan at that N runs.
//
// FFTW at its best, as its experts run it: built with its AVX2, AVX-512 and
// FMA codelets (Debian's has none; bench/fftw_simd_build.sh builds one into a
// cache folder, configure with -DONDAVIS_BENCH_FFTW_PREFIX=<its prefix>),
// PATIENT plans, and wisdom kept in a file so that later runs take the same
// plans without planning again:
//   ONDAVIS_BENCH_FFTW_PLAN=measure|patient|exhaustive   (default measure)
//   ONDAVIS_BENCH_FFTW_WISDOM=<file>   read before the first plan, written
//                                      after each plan made
// The pipeline's plan may overwrite its input (FFTW_DESTROY_INPUT: the
// window is loaded into it for every block); the bare transform's keeps it.
// An unknown planner name or a plan FFTW cannot make fails the pair.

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
#include <cstdlib>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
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

// 10 log10 of a power with the engine's clamping (-120 dB at or below 1e-12
// and for NaN, +120 dB above 1e12), branch-free so that the compiler
// vectorises the loops it sits in. The logarithm is the best one at hand, the
// engine's own fit, so that the pairs time the pipelines rather than the
// logarithms: p = 2^e m with m in [0.75, 1.5) by integer arithmetic, and
// 10 log10(1 + f) = f Q(f), Q of degree 6 fitted to f in [-0.25, 0.5). Within
// kFftwDbError of the C library's 10 log10 (checked before the pairs run).
constexpr float kFftwDbError = 1e-4f;
constexpr float kFftwDbPoly[7] = {4.342948437e+00f, -2.171403885e+00f, 1.446875453e+00f, -1.088917017e+00f,
                                  8.975932598e-01f, -7.243383527e-01f, 3.529030085e-01f};
__attribute__((always_inline)) inline float FftwDb(float fP)
{
  const bool bInRange = fP >= 1e-12f && fP <= 1e12f; // false for NaN
  const int32_t iShifted = int32_t(__builtin_bit_cast(uint32_t, fP) - 0x3F400000u);
  const float fExp = float(iShifted >> 23);
  const float fF = __builtin_bit_cast(float, (uint32_t(iShifted) & 0x007FFFFFu) + 0x3F400000u) - 1.0f;
  float fQ = kFftwDbPoly[6];
  for (int k = 5; k >= 0; --k)
    fQ = fQ * fF + kFftwDbPoly[k];
  const float fDb = fExp * 3.01029996f + fQ * fF;
  const float fEdge = fP > 1e12f ? 120.0f : -120.0f;
  return bInRange ? fDb : fEdge;
}

// Vector returns stay inside the kernels below (inlined), whatever GCC warns
// about their ABI.
#pragma GCC diagnostic ignored "-Wpsabi"

// |X|^2 times the factor, dB and (psDb given) tenths, bin by bin.
void FftwFinishScalar(const float *pfX, uint32_t uiCount, float fFactor, float *pfDb, int16_t *psDb)
{
  for (uint32_t j = 0; j < uiCount; ++j)
  {
    pfDb[j] = FftwDb((pfX[2 * j] * pfX[2 * j] + pfX[2 * j + 1] * pfX[2 * j + 1]) * fFactor);
    if (psDb)
      psDb[j] = int16_t((pfDb[j] - 0.005f) * 10.0f);
  }
}

#if defined(__x86_64__)
// The same sixteen bins at a time with AVX-512, eight with AVX2 and FMA; each
// region is built for its instruction set.
#pragma GCC push_options
#pragma GCC target("avx512f")
namespace Avx512
{
#include "BenchFftwDbVec.inc"
}
void FftwFinish512(const float *pfX, uint32_t uiCount, float fFactor, float *pfDb, int16_t *psDb)
{
  typedef float F __attribute__((vector_size(64)));
  typedef int32_t I __attribute__((vector_size(64)));
  typedef int16_t S __attribute__((vector_size(32)));
  const __m512i vEven = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  const __m512i vOdd = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
  uint32_t j = 0;
  for (; j + 16 <= uiCount; j += 16)
  {
    const __m512 vA = _mm512_loadu_ps(pfX + 2 * j), vB = _mm512_loadu_ps(pfX + 2 * j + 16);
    const F vRe = _mm512_permutex2var_ps(vA, vEven, vB), vIm = _mm512_permutex2var_ps(vA, vOdd, vB);
    const F vDb = Avx512::FftwDbVec<F, I>((vRe * vRe + vIm * vIm) * fFactor,
                                          [](F a, F b, F c) -> F { return _mm512_fmadd_ps(a, b, c); });
    _mm512_storeu_ps(pfDb + j, vDb);
    if (psDb)
    {
      const S vs = __builtin_convertvector(__builtin_convertvector((vDb - 0.005f) * 10.0f, I), S);
      std::memcpy(psDb + j, &vs, sizeof vs);
    }
  }
  FftwFinishScalar(pfX + 2 * j, uiCount - j, fFactor, pfDb + j, psDb ? psDb + j : nullptr);
}

#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx2,fma")
namespace Avx2
{
#include "BenchFftwDbVec.inc"
}
void FftwFinish256(const float *pfX, uint32_t uiCount, float fFactor, float *pfDb, int16_t *psDb)
{
  typedef float F __attribute__((vector_size(32)));
  typedef int32_t I __attribute__((vector_size(32)));
  typedef int16_t S __attribute__((vector_size(16)));
  uint32_t j = 0;
  for (; j + 8 <= uiCount; j += 8)
  {
    const __m256 vA = _mm256_loadu_ps(pfX + 2 * j), vB = _mm256_loadu_ps(pfX + 2 * j + 8);
    // Pairs sorted per 128-bit half, then the halves.
    const F vRe = _mm256_castpd_ps(
        _mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(vA, vB, _MM_SHUFFLE(2, 0, 2, 0))), 0xD8));
    const F vIm = _mm256_castpd_ps(
        _mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(vA, vB, _MM_SHUFFLE(3, 1, 3, 1))), 0xD8));
    const F vDb = Avx2::FftwDbVec<F, I>((vRe * vRe + vIm * vIm) * fFactor,
                                        [](F a, F b, F c) -> F { return _mm256_fmadd_ps(a, b, c); });
    _mm256_storeu_ps(pfDb + j, vDb);
    if (psDb)
    {
      const S vs = __builtin_convertvector(__builtin_convertvector((vDb - 0.005f) * 10.0f, I), S);
      std::memcpy(psDb + j, &vs, sizeof vs);
    }
  }
  FftwFinishScalar(pfX + 2 * j, uiCount - j, fFactor, pfDb + j, psDb ? psDb + j : nullptr);
}

#pragma GCC pop_options
#endif

// One pass over the transform's output: |X|^2, gain and scale in one factor,
// shift to the centre as two straight runs, 10 log10 and (psDb given) the
// tenths, in the widest kernel the processor runs (bAvx2: no wider than AVX2
// and FMA, for the pair whose engine side is held to those).
void FftwFinish(const float *pfX, uint32_t uiN, float fFactor, float *pfDb, int16_t *psDb, bool bAvx2 = false)
{
  using FnRun = void (*)(const float *, uint32_t, float, float *, int16_t *);
  static const std::pair<FnRun, FnRun> s_stRun = []() -> std::pair<FnRun, FnRun>
  {
#if defined(__x86_64__)
    __builtin_cpu_init();
    const bool bHasAvx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    const FnRun fnAvx2 = bHasAvx2 ? FftwFinish256 : FftwFinishScalar;
    return {__builtin_cpu_supports("avx512f") ? FftwFinish512 : fnAvx2, fnAvx2};
#else
    return {FftwFinishScalar, FftwFinishScalar};
#endif
  }();
  const FnRun fnRun = bAvx2 ? s_stRun.second : s_stRun.first;
  const uint32_t uiHalf = uiN / 2, uiUpper = uiN - uiHalf;
  fnRun(pfX + 2 * size_t(uiHalf), uiUpper, fFactor, pfDb, psDb);
  fnRun(pfX, uiHalf, fFactor, pfDb + uiUpper, psDb ? psDb + uiUpper : nullptr);
}

// Loading the window while copying, also cloned: the engine's window rides
// in its first butterflies.
#if defined(__x86_64__)
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
void FftwLoad(const float *__restrict pfIq, const float *__restrict pfWindowPairs, uint32_t uiN, float *__restrict pfIn)
{
  for (uint32_t i = 0; i < 2 * uiN; ++i)
    pfIn[i] = pfIq[i] * pfWindowPairs[i];
}

// How FFTW plans (ONDAVIS_BENCH_FFTW_PLAN) and where its wisdom is kept
// (ONDAVIS_BENCH_FFTW_WISDOM), read once.
struct StructFftwPlanning
{
  unsigned uFlags = FFTW_MEASURE;
  std::string clstrName = "measure";
  std::string clstrWisdom;
  std::string clstrError; // an unknown planner
};

const StructFftwPlanning &FftwPlanning()
{
  static const StructFftwPlanning s_st = []
  {
    StructFftwPlanning st;
    if (const char *psz = std::getenv("ONDAVIS_BENCH_FFTW_PLAN"); psz && *psz)
    {
      st.clstrName = psz;
      if (st.clstrName == "patient")
        st.uFlags = FFTW_PATIENT;
      else if (st.clstrName == "exhaustive")
        st.uFlags = FFTW_EXHAUSTIVE;
      else if (st.clstrName != "measure")
        st.clstrError = "ONDAVIS_BENCH_FFTW_PLAN=" + st.clstrName + ": not measure, patient or exhaustive";
    }
    if (const char *psz = std::getenv("ONDAVIS_BENCH_FFTW_WISDOM"); psz && *psz)
    {
      st.clstrWisdom = psz;
      // A file that is not there yet is made with the first plan.
      fftwf_import_wisdom_from_filename(psz);
    }
    return st;
  }();
  return s_st;
}

// The widest codelets a plan runs, from FFTW's own description of it.
std::string PlanCodelets(const fftwf_plan pPlan)
{
  char *psz = fftwf_sprint_plan(pPlan);
  const std::string clstrPlan = psz ? psz : "";
  std::free(psz);
  for (const char *pszSet : {"avx512", "avx2", "avx", "sse2"})
    if (clstrPlan.find(pszSet) != std::string::npos)
      return pszSet;
  return "scalar";
}

// A plan of FFTW's as Planning says, the wisdom written back after it.
fftwf_plan MakeFftwPlan(uint32_t uiN, fftwf_complex *pIn, fftwf_complex *pOut, bool bDestroyInput)
{
  const StructFftwPlanning &st = FftwPlanning();
  const fftwf_plan pPlan =
      fftwf_plan_dft_1d(int(uiN), pIn, pOut, FFTW_FORWARD, st.uFlags | (bDestroyInput ? FFTW_DESTROY_INPUT : 0u));
  if (pPlan && !st.clstrWisdom.empty())
    fftwf_export_wisdom_to_filename(st.clstrWisdom.c_str());
  return pPlan;
}

// What FFTW side of a pair ran: its version, planner and codelets at N (for
// the pipeline's plan, which may overwrite its input, or the bare one's).
std::string FftwLabel(uint32_t uiN, bool bDestroyInput = true)
{
  static std::map<std::pair<uint32_t, bool>, std::string> s_clCodelets;
  auto it = s_clCodelets.find({uiN, bDestroyInput});
  if (it == s_clCodelets.end())
  {
    fftwf_complex *pIn = fftwf_alloc_complex(uiN), *pOut = fftwf_alloc_complex(uiN);
    const fftwf_plan pPlan = MakeFftwPlan(uiN, pIn, pOut, bDestroyInput);
    it = s_clCodelets.emplace(std::make_pair(uiN, bDestroyInput), pPlan ? PlanCodelets(pPlan) : std::string("no plan"))
             .first;
    if (pPlan)
      fftwf_destroy_plan(pPlan);
    fftwf_free(pIn);
    fftwf_free(pOut);
  }
#if ONDAVIS_BENCH_FFTW_OWN
  const char *pszBuild = "own build";
#else
  const char *pszBuild = "system";
#endif
  return std::string(fftwf_version) + " (" + pszBuild + "), " + FftwPlanning().clstrName + ", " + it->second +
         " codelets";
}

// The reference pipeline as FFTW's users run it at their best: one
// single-precision complex plan made once (FFTW_MEASURE or as Planning says), 64-byte aligned
// buffers from FFTW, the window applied while loading, then one vectorised
// pass for power, scale, shift, dB and tenths.
struct StructFftwPipeline
{
  uint32_t uiN;
  fftwf_complex *pIn, *pOut;
  float *pfWindowPairs; // each coefficient twice, for (I, Q)
  fftwf_plan pPlan;
  float fGain = 0.0f;

  explicit StructFftwPipeline(uint32_t uiSize, bool bDestroyInput = true)
      : uiN(uiSize), pIn(fftwf_alloc_complex(uiSize)), pOut(fftwf_alloc_complex(uiSize)),
        pfWindowPairs(fftwf_alloc_real(2 * size_t(uiSize))), pPlan(MakeFftwPlan(uiSize, pIn, pOut, bDestroyInput))
  {
    double dSumSq = 0.0;
    for (uint32_t i = 0; i < uiN; ++i)
    {
      const float fW = 0.54347825f - 0.45652175f * std::cos(6.2831855f * float(i) / float(uiN - 1));
      pfWindowPairs[2 * i] = pfWindowPairs[2 * i + 1] = fW;
      dSumSq += double(fW) * fW;
    }
    fGain = float(1.0 / dSumSq);
  }
  ~StructFftwPipeline()
  {
    if (pPlan)
      fftwf_destroy_plan(pPlan);
    fftwf_free(pIn);
    fftwf_free(pOut);
    fftwf_free(pfWindowPairs);
  }
  void Load(const float *pfIq) { FftwLoad(pfIq, pfWindowPairs, uiN, reinterpret_cast<float *>(pIn)); }
  void Spectrum(const float *pfIq, float fScale, float *pfDb, int16_t *psDb, bool bAvx2 = false)
  {
    Load(pfIq);
    fftwf_execute(pPlan);
    FftwFinish(reinterpret_cast<const float *>(pOut), uiN, fGain / fScale, pfDb, psDb, bAvx2);
  }
};

// The reference's logarithm against the C library's over the range; its
// worst error in dB.
float FftwDbWorstError()
{
  float fWorst = 0.0f;
  for (int i = -1200000; i <= 1200000; i += 7)
  {
    const float fP = float(std::pow(10.0, i * 1e-5));
    fWorst = std::max(fWorst, std::fabs(FftwDb(fP) - 10.0f * std::log10(fP)));
  }
  return fWorst;
}

// How the engine side runs: the engine as the drivers call it, with or
// without tenths, or its steps with the AVX2+FMA kernels forced.
enum class EnumEngineSide
{
  Engine,
  EngineTenths,
  ForcedAvxFma
};

// The engine's steps for one block with a given kernel, as Compute runs them
// for one block per spectrum without DC removal.
struct StructEngineSteps
{
  SpectrumFft::EnumKernel eKernel;
  uint32_t uiN;
  std::vector<float> afWindow;
  std::vector<uint32_t> auiRev;
  float *pfTw, *pfPairs, *pfWork;
  float fGain = 0.0f;
  StructEngineSteps(SpectrumFft::EnumKernel eK, uint32_t uiSize)
      : eKernel(eK), uiN(uiSize), afWindow(uiSize), auiRev(SpectrumFft::BitReverseEntries(uiSize)),
        pfTw(fftwf_alloc_real(SpectrumFft::TwiddleFloats(uiSize))),
        pfPairs(fftwf_alloc_real(SpectrumFft::WindowPairFloats(uiSize))), pfWork(fftwf_alloc_real(2 * size_t(uiSize)))
  {
    double dSumSq = 0.0;
    for (uint32_t i = 0; i < uiN; ++i)
    {
      afWindow[i] = 0.54347825f - 0.45652175f * std::cos(6.2831855f * float(i) / float(uiN - 1));
      dSumSq += double(afWindow[i]) * afWindow[i];
    }
    fGain = float(1.0 / dSumSq);
    SpectrumFft::PrepareTwiddles(uiN, pfTw);
    SpectrumFft::PrepareBitReverse(uiN, auiRev.data());
    SpectrumFft::PrepareWindowPairs(afWindow.data(), auiRev.data(), uiN, pfPairs, SpectrumFft::WindowPairFloats(uiN));
  }
  ~StructEngineSteps()
  {
    fftwf_free(pfTw);
    fftwf_free(pfPairs);
    fftwf_free(pfWork);
  }
  void Spectrum(const float *pfIq, float fScale, float *pfDb, int16_t *psDb)
  {
    const SpectrumFft::EnumLayout eLayout = SpectrumFft::PowerLayout(eKernel, uiN);
    SpectrumFft::TransformWith(eKernel, pfIq, pfPairs, auiRev.data(), uiN, pfTw, pfWork, eLayout);
    SpectrumFft::FinishShiftedWith(eKernel, pfWork, nullptr, uiN, fGain / fScale, pfDb, psDb, eLayout);
  }
};

// A: the engine, one block per spectrum; B: the FFTW pipeline on the same
// blocks. Before timing, both make the spectrum of one block and must agree
// within 0.01 dB in every bin (tenths within one): an empty string, or why not.
std::string MeasurePipeline(uint32_t uiN, EnumEngineSide eSide, StructPairTimes &st)
{
  ISpectrum *pEngine = NewSpectrum(uiN, uiN, 1, false);
  StructEngineSteps stForced(SpectrumFft::EnumKernel::AvxFma, uiN);
  StructFftwPipeline stFftw(uiN);
  std::vector<float> afDb(uiN), afDbFftw(uiN);
  std::vector<int16_t> asDb(uiN), asDbFftw(uiN);
  const bool bTenths = eSide != EnumEngineSide::Engine;
  int16_t *psDb = bTenths ? asDb.data() : nullptr;
  int16_t *psDbFftw = bTenths ? asDbFftw.data() : nullptr;
  constexpr uint64_t kScale = 10000000;
  const auto Engine = [&](const float *pf)
  {
    if (eSide == EnumEngineSide::ForcedAvxFma)
      stForced.Spectrum(pf, float(kScale), afDb.data(), psDb);
    else
      pEngine->Compute(pf, uiN, kScale, afDb.data(), uiN, psDb, uiN);
  };
  const std::vector<float> &afIq = Signal();

  std::string clstrError = FftwPlanning().clstrError;
  if (clstrError.empty() && !stFftw.pPlan)
    clstrError = "FFTW made no plan for N = " + std::to_string(uiN);
  if (!clstrError.empty())
  {
    DeleteSpectrum(pEngine);
    return clstrError;
  }
  Engine(afIq.data());
  // With the engine held to AVX2 and FMA, the reference's own pass is too
  // (FFTW's transform keeps the code its build chose).
  const bool bAvx2 = eSide == EnumEngineSide::ForcedAvxFma;
  stFftw.Spectrum(afIq.data(), float(kScale), afDbFftw.data(), psDbFftw, bAvx2);
  for (uint32_t j = 0; j < uiN && clstrError.empty(); ++j)
    if (!(std::fabs(afDb[j] - afDbFftw[j]) <= 0.01f) || (bTenths && std::abs(asDb[j] - asDbFftw[j]) > 1))
      clstrError = "engine and FFTW disagree at bin " + std::to_string(j) + ": " + std::to_string(afDb[j]) + " / " +
                   std::to_string(afDbFftw[j]) + " dB";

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
    benchmark::DoNotOptimize(asDb.data());
  };
  if (clstrError.empty())
  {
    st = TimePair(
        kPairRounds, [&] { Blocks(Engine); },
        [&] { Blocks([&](const float *pf) { stFftw.Spectrum(pf, float(kScale), afDb.data(), psDb, bAvx2); }); },
        EnumPairClock::ThreadCpu);
    for (std::vector<double> *pad : {&st.adA, &st.adB})
      for (double &d : *pad)
        d /= uiBlocks; // per block
  }
  DeleteSpectrum(pEngine);
  return clstrError;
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
  // Executed again and again on the same input, which its plan must keep.
  StructFftwPipeline stFftw(uiN, false);
  if (!stFftw.pPlan)
    return {};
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

// The pairs by side, with the reason a pair could not be measured.
struct StructCheckedPair
{
  StructPairTimes st;
  std::string clstrError;
};

const StructCheckedPair &PipelinePair(uint32_t uiN, EnumEngineSide eSide, bool bMeasure)
{
  static std::map<std::string, StructCheckedPair> s_clPairs;
  const std::string clstrKey = std::to_string(int(eSide)) + "/" + std::to_string(uiN);
  auto it = s_clPairs.find(clstrKey);
  if (bMeasure || it == s_clPairs.end())
  {
    StructCheckedPair stPair;
    static const float s_fLogError = FftwDbWorstError();
    if (!(s_fLogError <= kFftwDbError))
      stPair.clstrError = "the reference's logarithm is off by " + std::to_string(s_fLogError) + " dB";
    else
      stPair.clstrError = MeasurePipeline(uiN, eSide, stPair.st);
    it = s_clPairs.insert_or_assign(clstrKey, stPair).first;
  }
  return it->second;
}

// Goals (x_engine = FFTW's time / the engine's): 1.2 at N = 4096 and never
// slower (1.0) elsewhere for the engine as it runs; 0.9 with AVX2+FMA forced.
void ReportPipeline(benchmark::State &state, EnumEngineSide eSide, bool bEngineSide)
{
  const uint32_t uiN = uint32_t(state.range(0));
  if (eSide == EnumEngineSide::ForcedAvxFma && !SpectrumFft::KernelAvailable(SpectrumFft::EnumKernel::AvxFma))
  {
    state.SkipWithError("processor without AVX2 and FMA");
    return;
  }
  const StructCheckedPair &stPair = PipelinePair(uiN, eSide, bEngineSide);
  if (!stPair.clstrError.empty())
  {
    state.SkipWithError(stPair.clstrError.c_str());
    return;
  }
  const double dGoal = eSide == EnumEngineSide::ForcedAvxFma ? 0.9 : uiN == 4096 ? 1.2 : 1.0;
  ReportPairSide(state, stPair.st, bEngineSide, "x_engine", dGoal);
}

void BM_EnginePipeline(benchmark::State &state)
{
  state.SetLabel(KernelName(SpectrumFft::FastestKernel()));
  ReportPipeline(state, EnumEngineSide::Engine, true);
}
void BM_FftwPipeline(benchmark::State &state)
{
  state.SetLabel(FftwLabel(uint32_t(state.range(0))));
  ReportPipeline(state, EnumEngineSide::Engine, false);
}
void BM_EnginePipelineTenths(benchmark::State &state)
{
  state.SetLabel(KernelName(SpectrumFft::FastestKernel()));
  ReportPipeline(state, EnumEngineSide::EngineTenths, true);
}
void BM_FftwPipelineTenths(benchmark::State &state)
{
  state.SetLabel(FftwLabel(uint32_t(state.range(0))));
  ReportPipeline(state, EnumEngineSide::EngineTenths, false);
}
void BM_EnginePipelineAvx2Fma(benchmark::State &state)
{
  state.SetLabel("avx2+fma forced");
  ReportPipeline(state, EnumEngineSide::ForcedAvxFma, true);
}
void BM_FftwPipelineForAvx2Fma(benchmark::State &state)
{
  state.SetLabel(FftwLabel(uint32_t(state.range(0))));
  ReportPipeline(state, EnumEngineSide::ForcedAvxFma, false);
}
// The bare transforms' pair, or why it could not be measured.
const StructPairTimes *FftPair(benchmark::State &state, bool bMeasure)
{
  const uint32_t uiN = uint32_t(state.range(0));
  if (!FftwPlanning().clstrError.empty())
  {
    state.SkipWithError(FftwPlanning().clstrError.c_str());
    return nullptr;
  }
  const StructPairTimes &st = BenchPair("fft/" + std::to_string(uiN), bMeasure, [&] { return MeasureFft(uiN); });
  if (st.adA.empty() || st.adB.empty())
  {
    state.SkipWithError("FFTW made no plan: nothing was measured");
    return nullptr;
  }
  return &st;
}
void BM_EngineFft(benchmark::State &state)
{
  const uint32_t uiN = uint32_t(state.range(0));
  state.SetLabel(KernelName(SpectrumFft::FastestKernel()));
  if (const StructPairTimes *pst = FftPair(state, true))
    ReportPairSide(state, *pst, true, "x_engine", uiN == 4096 ? 0.8 : 0.0);
}
void BM_FftwExecute(benchmark::State &state)
{
  const uint32_t uiN = uint32_t(state.range(0));
  state.SetLabel(FftwLabel(uiN, false));
  if (const StructPairTimes *pst = FftPair(state, false))
    ReportPairSide(state, *pst, false, "x_engine", uiN == 4096 ? 0.8 : 0.0);
}
#define ONDAVIS_PAIR_SIZES ->Arg(1024)->Arg(2048)->Arg(4096)->Arg(8192)->Arg(16384)->Arg(32768)->Arg(65536)
BENCHMARK(BM_EnginePipeline)
ONDAVIS_PAIR_SIZES->Iterations(kPairRounds)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FftwPipeline) ONDAVIS_PAIR_SIZES->Iterations(kPairRounds)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnginePipelineTenths)
ONDAVIS_PAIR_SIZES->Iterations(kPairRounds)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FftwPipelineTenths)
ONDAVIS_PAIR_SIZES->Iterations(kPairRounds)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnginePipelineAvx2Fma)
ONDAVIS_PAIR_SIZES->Iterations(kPairRounds)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FftwPipelineForAvx2Fma)
ONDAVIS_PAIR_SIZES->Iterations(kPairRounds)->UseManualTime()->Unit(benchmark::kMicrosecond);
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
