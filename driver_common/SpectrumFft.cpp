#include "SpectrumFft.h"

#include <cmath>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#define SPECTRUMFFT_SSE2 1
#endif

#include "PowerDb.h"
#include "SpectrumFftKernels.h"
#include "SpectrumFinishKernels.h"

namespace SpectrumFft
{

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define SPECTRUMFFT_AVX 1
// SpectrumFftAvx.cpp, built for AVX; called only where the processor has it.
void RunStagesAvx(float *pfData, uint32_t uiN, const float *pfTw, uint32_t uiBlock);
// SpectrumFftFma.cpp, built for AVX2 with FMA.
void TransformAvxFma(const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
                     float *pfOut, uint32_t uiBlock, bool bSplitOut);
// SpectrumFftAvx512.cpp, built for AVX-512 (F and DQ) with AVX2 and FMA.
void TransformAvx512(const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
                     float *pfOut, uint32_t uiBlock);
// The step after the transform in the same two files.
void FinishShiftedAvxFma(const float *pfData, const float *pfSums, uint32_t uiN, float fScale, float *pfDb,
                         int16_t *psDb, bool bSplit);
void FinishShiftedAvx512(const float *pfData, const float *pfSums, uint32_t uiN, float fScale, float *pfDb,
                         int16_t *psDb);
// The power sums of the blocks before the last (bAdd: added, else set), AVX2.
void PowerShiftedAvxFma(bool bAdd, bool bSplit, const float *pfData, uint32_t uiN, float fGain, float *pfSums);
#endif

namespace
{

// Stages whose groups fit this many complex samples (16 KB of data plus their
// twiddles) run block by block while the block stays in the L1 cache.
constexpr uint32_t kCacheBlock = 2048;
// The fused kernels do the first four stages from the input; from h = 16 on,
// blocks of 4096 (32 KB) take the radix-16 sweeps at h = 16 and 256 while in
// the L1 cache, and the stages left go in one radix-8 sweep over the whole
// array where three are left, else in radix-4 and radix-2 sweeps (the
// AVX-512 kernel picks its block per size, see TransformAvx512; the AVX2+FMA
// kernel runs split from 512 points on, with blocks of its own).
constexpr uint32_t kFusedCacheBlock = 4096;

#if SPECTRUMFFT_SSE2
struct VecSse2
{
  using T = __m128;
  static constexpr uint32_t kComplex = 2;
  static constexpr bool kFused = false;
  static T Load(const float *p) { return _mm_loadu_ps(p); }
  static void Store(float *p, T v) { _mm_storeu_ps(p, v); }
  static T Add(T a, T b) { return _mm_add_ps(a, b); }
  static T Sub(T a, T b) { return _mm_sub_ps(a, b); }
  static T Mul(T a, T b) { return _mm_mul_ps(a, b); }
  static T SwapPairs(T v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)); }
};
using VecBaseline = VecSse2;

struct FinishSse2
{
  using F = __m128;
  typedef int32_t I __attribute__((vector_size(16)));
  static constexpr uint32_t kWidth = 4;
  static F Load(const float *p) { return _mm_loadu_ps(p); }
  static void Store(float *p, F v) { _mm_storeu_ps(p, v); }
  static F Even(F a, F b) { return _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)); }
  static F Odd(F a, F b) { return _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)); }
  static F MulAdd(F a, F b, F c) { return a * b + c; }
  static void StoreTenths(int16_t *p, I v)
  {
    const __m128i vi = reinterpret_cast<__m128i>(v);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_packs_epi32(vi, vi));
  }
  static bool Any(I v) { return _mm_movemask_ps(_mm_castsi128_ps(reinterpret_cast<__m128i>(v))) != 0; }
};
#else
// One complex value per "register": the same kernels on any processor.
struct VecScalar
{
  struct T
  {
    float a, b;
  };
  static constexpr uint32_t kComplex = 1;
  static constexpr bool kFused = false;
  static T Load(const float *p) { return {p[0], p[1]}; }
  static void Store(float *p, T v)
  {
    p[0] = v.a;
    p[1] = v.b;
  }
  static T Add(T x, T y) { return {x.a + y.a, x.b + y.b}; }
  static T Sub(T x, T y) { return {x.a - y.a, x.b - y.b}; }
  static T Mul(T x, T y) { return {x.a * y.a, x.b * y.b}; }
  static T SwapPairs(T v) { return {v.b, v.a}; }
};
using VecBaseline = VecScalar;
#endif

// Sizes 1 and 2: window and at most one butterfly.
void LoadTiny(const float *pfIn, const float *pfPairs, uint32_t uiN, float *pfOut)
{
  float fAr = pfIn[0], fAi = pfIn[1];
  if (pfPairs)
  {
    fAr *= pfPairs[0];
    fAi *= pfPairs[0];
  }
  if (uiN < 2)
  {
    pfOut[0] = fAr;
    pfOut[1] = fAi;
    return;
  }
  float fBr = pfIn[2], fBi = pfIn[3];
  if (pfPairs)
  {
    fBr *= pfPairs[2];
    fBi *= pfPairs[2];
  }
  pfOut[0] = fAr + fBr;
  pfOut[1] = fAi + fBi;
  pfOut[2] = fAr - fBr;
  pfOut[3] = fAi - fBi;
}

} // namespace

size_t TwiddleFloats(uint32_t uiN)
{
  return static_cast<size_t>(SplitTwiddleOffset(uiN)) + SplitTwiddleFloats(uiN);
}

size_t BitReverseEntries(uint32_t uiN)
{
  return uiN < 2 ? 1 : uiN / 2;
}

size_t WindowNaturalOffset(uint32_t uiN)
{
  return 2 * static_cast<size_t>(uiN < 2 ? 2 : uiN);
}

size_t WindowBlockedOffset(uint32_t uiN)
{
  return WindowNaturalOffset(uiN) + 2 * static_cast<size_t>(uiN);
}

size_t WindowPairFloats(uint32_t uiN)
{
  return WindowBlockedOffset(uiN) + 2 * static_cast<size_t>(uiN);
}

size_t WindowPairFloatsFor(uint32_t uiN, EnumKernel eKernel)
{
  const bool bBlocked = eKernel == EnumKernel::AvxFma && uiN >= kPairedFirstStagesFrom;
  return bBlocked ? WindowPairFloats(uiN) : WindowBlockedOffset(uiN);
}

size_t TwiddleFloatsFor(uint32_t uiN, EnumKernel eKernel)
{
  const bool bSplit = eKernel == EnumKernel::AvxFma && uiN >= kSplitFrom;
  return bSplit ? TwiddleFloats(uiN) : static_cast<size_t>(SplitTwiddleOffset(uiN));
}

void PrepareTwiddles(uint32_t uiN, float *pfTw)
{
  PrepareTwiddles(uiN, pfTw, TwiddleFloats(uiN));
}

void PrepareTwiddles(uint32_t uiN, float *pfTw, size_t uiFloats)
{
  for (uint32_t h = 2; h < uiN; h <<= 1)
  {
    const double dTheta = -static_cast<double>(6.2831855f) / static_cast<double>(2 * h);
    const double dC = std::cos(dTheta);
    const double dS = std::sin(dTheta);
    float *pfStage = pfTw + StageOffset(h);
    double dWr = 1.0, dWi = 0.0;
    for (uint32_t j = 0; j < h; ++j)
    {
      float *pfWr = pfStage + TwiddleIndex(j);
      const float fWr = static_cast<float>(dWr);
      const float fWi = static_cast<float>(dWi);
      pfWr[0] = fWr;
      pfWr[1] = fWr;
      pfWr[kTwiddleImFloats] = -fWi;
      pfWr[kTwiddleImFloats + 1] = fWi;
      const double dNr = dWr * dC - dWi * dS;
      const double dNi = dWr * dS + dWi * dC;
      dWr = dNr;
      dWi = dNi;
    }
  }
  // w^3 for the radix-4 kernels: stage 2h, position j < h, is w * w^2 with
  // w from stage 2h's recurrence and w^2 from stage h's, both run in double.
  for (uint32_t h2 = 8; h2 < uiN; h2 <<= 1)
  {
    const double dTheta = -static_cast<double>(6.2831855f) / static_cast<double>(2 * h2);
    const double dC = std::cos(dTheta), dS = std::sin(dTheta);
    const double dTheta2 = 2 * dTheta;
    const double dC2 = std::cos(dTheta2), dS2 = std::sin(dTheta2);
    float *pfStage = pfTw + CubeOffset(uiN) + StageOffset(h2);
    double dWr = 1.0, dWi = 0.0, dVr = 1.0, dVi = 0.0;
    for (uint32_t j = 0; j < h2 / 2; ++j)
    {
      float *pfWr = pfStage + TwiddleIndex(j);
      const float fWr = static_cast<float>(dWr * dVr - dWi * dVi);
      const float fWi = static_cast<float>(dWr * dVi + dWi * dVr);
      pfWr[0] = fWr;
      pfWr[1] = fWr;
      pfWr[kTwiddleImFloats] = -fWi;
      pfWr[kTwiddleImFloats + 1] = fWi;
      const double dNr = dWr * dC - dWi * dS;
      dWi = dWr * dS + dWi * dC;
      dWr = dNr;
      const double dMr = dVr * dC2 - dVi * dS2;
      dVi = dVr * dS2 + dVi * dC2;
      dVr = dMr;
    }
  }
  if (SplitTwiddleFloats(uiN) == 0 || uiFloats < TwiddleFloats(uiN))
    return;
  float *pfSplit = pfTw + SplitTwiddleOffset(uiN);
  const auto Slot = [](uint32_t j) { return (j & ~7u) | SplitLane(j & 7u); };
  for (uint32_t h = kSplitFromHalf; h < uiN; h <<= 1)
    for (uint32_t j = 0; j < h; ++j)
    {
      const float *pfWr = pfTw + StageOffset(h) + TwiddleIndex(j);
      pfSplit[2 * h + Slot(j)] = pfWr[0];
      pfSplit[3 * h + Slot(j)] = pfWr[kTwiddleImFloats + 1];
    }
  for (uint32_t h2 = 2 * kSplitFromHalf; h2 < uiN; h2 <<= 1)
    for (uint32_t j = 0; j < h2 / 2; ++j)
    {
      const float *pfWr = pfTw + CubeOffset(uiN) + StageOffset(h2) + TwiddleIndex(j);
      pfSplit[2 * uiN + h2 + Slot(j)] = pfWr[0];
      pfSplit[2 * uiN + h2 + h2 / 2 + Slot(j)] = pfWr[kTwiddleImFloats + 1];
    }
}

void PrepareBitReverse(uint32_t uiN, uint32_t *puiRev)
{
  if (uiN < 2)
  {
    puiRev[0] = 0;
    return;
  }
  // rev_N(2m) = rev_{N/2}(m) and rev_N(2m + 1) = rev_{N/2}(m) + N/2.
  const uint32_t uiHalf = uiN / 2;
  uint32_t uiBits = 0;
  while ((1u << uiBits) < uiHalf)
    ++uiBits;
  for (uint32_t m = 0; m < uiHalf; ++m)
  {
    uint32_t uiR = 0;
    for (uint32_t b = 0; b < uiBits; ++b)
      uiR |= ((m >> b) & 1u) << (uiBits - 1 - b);
    puiRev[m] = uiR;
  }
}

void PrepareWindowPairs(const float *pfWindow, const uint32_t *puiRev, uint32_t uiN, float *pfPairs,
                        size_t uiFloats)
{
  float *pfNatural = pfPairs + WindowNaturalOffset(uiN);
  for (uint32_t i = 0; i < uiN; ++i)
    pfNatural[2 * i] = pfNatural[2 * i + 1] = pfWindow[i];
  // Group t of four lanes, row n: samples 4t + u + n N/16 (read from
  // kPairedFirstStagesFrom points on; below, natural order, never read).
  if (uiFloats >= WindowPairFloats(uiN))
  {
    float *pfBlocked = pfPairs + WindowBlockedOffset(uiN);
    if (uiN < 64)
      for (uint32_t i = 0; i < uiN; ++i)
        pfBlocked[2 * i] = pfBlocked[2 * i + 1] = pfWindow[i];
    else
      for (uint32_t t = 0; t < uiN / 64; ++t)
        for (uint32_t n = 0; n < 16; ++n)
          for (uint32_t u = 0; u < 4; ++u)
          {
            float *pf = pfBlocked + 2 * ((16 * t + n) * 4 + u);
            pf[0] = pf[1] = pfWindow[4 * t + u + n * (uiN / 16)];
          }
  }
  if (uiN < 2)
  {
    pfPairs[0] = pfPairs[1] = pfPairs[2] = pfPairs[3] = pfWindow[0];
    return;
  }
  const uint32_t uiHalf = uiN / 2;
  for (uint32_t m = 0; m < uiHalf; ++m)
  {
    const uint32_t r = puiRev[m];
    pfPairs[4 * m] = pfPairs[4 * m + 1] = pfWindow[r];
    pfPairs[4 * m + 2] = pfPairs[4 * m + 3] = pfWindow[r + uiHalf];
  }
}

void LoadBlock(const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
               float *pfOut)
{
  if (uiN < 4)
  {
    LoadTiny(pfIn, pfPairs, uiN, pfOut);
    return;
  }
  const uint32_t uiHalf = uiN / 2;
  const float *pfInHi = pfIn + 2 * static_cast<size_t>(uiHalf);
  // Outputs 2m, 2m+1 come from samples rev(m) and rev(m) + N/2 (stage 1);
  // four outputs form a group of stage 2, whose twiddles are the first block.
#if SPECTRUMFFT_SSE2
  const __m128 vWr = _mm_loadu_ps(pfTw);
  const __m128 vWi = _mm_loadu_ps(pfTw + kTwiddleImFloats);
  auto FirstStage = [&](uint32_t m)
  {
    const uint32_t r = puiRev[m];
    __m128 v = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64 *>(pfIn + 2 * r));
    v = _mm_loadh_pi(v, reinterpret_cast<const __m64 *>(pfInHi + 2 * r));
    if (pfPairs)
      v = _mm_mul_ps(v, _mm_loadu_ps(pfPairs + 4 * m));
    const __m128 vSwap = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2));
    return _mm_shuffle_ps(_mm_add_ps(v, vSwap), _mm_sub_ps(v, vSwap), _MM_SHUFFLE(1, 0, 1, 0));
  };
  ForEachPair(uiHalf,
              [&](uint32_t m)
              {
                const __m128 vLo = FirstStage(m);
                const __m128 vHi = FirstStage(m + 1);
                const __m128 vT = _mm_add_ps(_mm_mul_ps(vHi, vWr),
                                             _mm_mul_ps(_mm_shuffle_ps(vHi, vHi, _MM_SHUFFLE(2, 3, 0, 1)), vWi));
                _mm_storeu_ps(pfOut + 4 * m, _mm_add_ps(vLo, vT));
                _mm_storeu_ps(pfOut + 4 * m + 4, _mm_sub_ps(vLo, vT));
              });
#else
  const float afWr[2] = {pfTw[0], pfTw[2]};
  const float afWi[2] = {pfTw[kTwiddleImFloats + 1], pfTw[kTwiddleImFloats + 3]};
  ForEachPair(uiHalf,
              [&](uint32_t m)
              {
                float afY[8];
                for (uint32_t k = 0; k < 2; ++k)
                {
                  const uint32_t r = puiRev[m + k];
                  float fAr = pfIn[2 * r], fAi = pfIn[2 * r + 1];
                  float fBr = pfInHi[2 * r], fBi = pfInHi[2 * r + 1];
                  if (pfPairs)
                  {
                    const float fWa = pfPairs[4 * (m + k)], fWb = pfPairs[4 * (m + k) + 2];
                    fAr *= fWa;
                    fAi *= fWa;
                    fBr *= fWb;
                    fBi *= fWb;
                  }
                  afY[4 * k] = fAr + fBr;
                  afY[4 * k + 1] = fAi + fBi;
                  afY[4 * k + 2] = fAr - fBr;
                  afY[4 * k + 3] = fAi - fBi;
                }
                for (uint32_t k = 0; k < 2; ++k)
                {
                  const float fBr = afY[4 + 2 * k], fBi = afY[5 + 2 * k];
                  const float fTr = fBr * afWr[k] - fBi * afWi[k];
                  const float fTi = fBr * afWi[k] + fBi * afWr[k];
                  pfOut[4 * m + 2 * k] = afY[2 * k] + fTr;
                  pfOut[4 * m + 2 * k + 1] = afY[2 * k + 1] + fTi;
                  pfOut[4 * m + 4 + 2 * k] = afY[2 * k] - fTr;
                  pfOut[4 * m + 5 + 2 * k] = afY[2 * k + 1] - fTi;
                }
              });
#endif
}

bool KernelAvailable(EnumKernel eKernel)
{
  switch (eKernel)
  {
  case EnumKernel::Baseline:
    return true;
  case EnumKernel::Avx:
  case EnumKernel::AvxFma:
  case EnumKernel::Avx512:
#if SPECTRUMFFT_AVX
  {
    __builtin_cpu_init(); // also safe before static constructors ran
    if (eKernel == EnumKernel::Avx)
      return __builtin_cpu_supports("avx");
    const bool bAvxFma = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (eKernel == EnumKernel::AvxFma)
      return bAvxFma;
    return bAvxFma && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
  }
#else
    return false;
#endif
  }
  return false;
}

void RunStagesWith(EnumKernel eKernel, float *pfData, uint32_t uiN, const float *pfTw)
{
#if SPECTRUMFFT_AVX
  if (eKernel == EnumKernel::Avx)
  {
    RunStagesAvx(pfData, uiN, pfTw, kCacheBlock);
    return;
  }
#endif
  (void)eKernel;
  RunStagesT<VecBaseline>(pfData, uiN, pfTw, kCacheBlock);
}

EnumLayout PowerLayout(EnumKernel eKernel, uint32_t uiN)
{
  return eKernel == EnumKernel::AvxFma && uiN >= kSplitFrom ? EnumLayout::Split : EnumLayout::Interleaved;
}

namespace
{
// The layout a function given eLayout runs in.
bool RunsSplit(EnumKernel eKernel, uint32_t uiN, EnumLayout eLayout)
{
  return eLayout == EnumLayout::Split && PowerLayout(eKernel, uiN) == EnumLayout::Split;
}
} // namespace

void TransformWith(EnumKernel eKernel, const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN,
                   const float *pfTw, float *pfOut, EnumLayout eLayout)
{
#if SPECTRUMFFT_AVX
  if (eKernel == EnumKernel::AvxFma)
  {
    TransformAvxFma(pfIn, pfPairs, puiRev, uiN, pfTw, pfOut, kFusedCacheBlock, RunsSplit(eKernel, uiN, eLayout));
    return;
  }
  if (eKernel == EnumKernel::Avx512)
  {
    TransformAvx512(pfIn, pfPairs, puiRev, uiN, pfTw, pfOut, kFusedCacheBlock);
    return;
  }
#endif
  (void)eLayout;
  LoadBlock(pfIn, pfPairs, puiRev, uiN, pfTw, pfOut);
  RunStagesWith(eKernel, pfOut, uiN, pfTw);
}

EnumKernel FastestKernel()
{
  static const EnumKernel eBest = []
  {
    for (EnumKernel e : {EnumKernel::Avx512, EnumKernel::AvxFma, EnumKernel::Avx})
      if (KernelAvailable(e))
        return e;
    return EnumKernel::Baseline;
  }();
  return eBest;
}

void Transform(const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
               float *pfOut)
{
  TransformWith(FastestKernel(), pfIn, pfPairs, puiRev, uiN, pfTw, pfOut);
}

void TransformForPower(const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
                       float *pfOut)
{
  TransformWith(FastestKernel(), pfIn, pfPairs, puiRev, uiN, pfTw, pfOut, EnumLayout::Split);
}

namespace
{

// bAdd: pfSums[j] += p; otherwise pfSums[j] = p (the first block of an
// average, so that nothing has to clear the sums before it).
template <bool bAdd> void PowerRange(const float *pfData, uint32_t uiCount, float fGain, float *pfSums)
{
  uint32_t j = 0;
#if SPECTRUMFFT_SSE2
  const __m128 vGain = _mm_set1_ps(fGain);
  for (; j + 4 <= uiCount; j += 4)
  {
    const __m128 v0 = _mm_loadu_ps(pfData + 2 * j);
    const __m128 v1 = _mm_loadu_ps(pfData + 2 * j + 4);
    const __m128 vSq0 = _mm_mul_ps(v0, v0);
    const __m128 vSq1 = _mm_mul_ps(v1, v1);
    const __m128 vRe = _mm_shuffle_ps(vSq0, vSq1, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 vIm = _mm_shuffle_ps(vSq0, vSq1, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 vP = _mm_mul_ps(_mm_add_ps(vRe, vIm), vGain);
    _mm_storeu_ps(pfSums + j, bAdd ? _mm_add_ps(_mm_loadu_ps(pfSums + j), vP) : vP);
  }
#endif
  for (; j < uiCount; ++j)
  {
    const float fRe = pfData[2 * j], fIm = pfData[2 * j + 1];
    const float fP = (fRe * fRe + fIm * fIm) * fGain;
    pfSums[j] = bAdd ? pfSums[j] + fP : fP;
  }
}

} // namespace

void AddPowerShiftedWith(EnumKernel eKernel, const float *pfData, uint32_t uiN, float fGain, float *pfSums,
                         EnumLayout eLayout)
{
#if SPECTRUMFFT_AVX
  if (eKernel == EnumKernel::AvxFma || eKernel == EnumKernel::Avx512)
  {
    PowerShiftedAvxFma(true, RunsSplit(eKernel, uiN, eLayout), pfData, uiN, fGain, pfSums);
    return;
  }
#endif
  (void)eKernel;
  (void)eLayout;
  const uint32_t uiHalf = uiN / 2;
  PowerRange<true>(pfData + 2 * static_cast<size_t>(uiHalf), uiN - uiHalf, fGain, pfSums);
  PowerRange<true>(pfData, uiHalf, fGain, pfSums + (uiN - uiHalf));
}

void SetPowerShiftedWith(EnumKernel eKernel, const float *pfData, uint32_t uiN, float *pfSums, EnumLayout eLayout)
{
#if SPECTRUMFFT_AVX
  if (eKernel == EnumKernel::AvxFma || eKernel == EnumKernel::Avx512)
  {
    PowerShiftedAvxFma(false, RunsSplit(eKernel, uiN, eLayout), pfData, uiN, 1.0f, pfSums);
    return;
  }
#endif
  (void)eKernel;
  (void)eLayout;
  const uint32_t uiHalf = uiN / 2;
  PowerRange<false>(pfData + 2 * static_cast<size_t>(uiHalf), uiN - uiHalf, 1.0f, pfSums);
  PowerRange<false>(pfData, uiHalf, 1.0f, pfSums + (uiN - uiHalf));
}

void AddPowerShifted(const float *pfData, uint32_t uiN, float fGain, float *pfSums)
{
  static const EnumKernel s_eKernel = FastestKernel();
  AddPowerShiftedWith(s_eKernel, pfData, uiN, fGain, pfSums, EnumLayout::Split);
}

void SetPowerShifted(const float *pfData, uint32_t uiN, float *pfSums)
{
  static const EnumKernel s_eKernel = FastestKernel();
  SetPowerShiftedWith(s_eKernel, pfData, uiN, pfSums, EnumLayout::Split);
}

void FinishBinReference(const float *pfData, const float *pfSums, uint32_t j, float fScale, float *pfDb, int16_t *psDb)
{
  FinishValueReference(pfData[2 * static_cast<size_t>(j)], pfData[2 * static_cast<size_t>(j) + 1], pfSums, j, fScale,
                       pfDb, psDb);
}

void FinishValueReference(float fRe, float fIm, const float *pfSums, uint32_t j, float fScale, float *pfDb,
                          int16_t *psDb)
{
  const float fSum = pfSums ? pfSums[j] : 0.0f;
  const float fP = (fSum + (fRe * fRe + fIm * fIm)) * fScale;
  SpectrumDb::PowerToDbReference(&fP, 1, pfDb + j);
  if (psDb)
    psDb[j] = static_cast<int16_t>((pfDb[j] - 0.005f) * 10.0f);
}

void FinishShiftedReference(const float *pfData, const float *pfSums, uint32_t uiN, float fScale, float *pfDb,
                            int16_t *psDb)
{
  const uint32_t uiHalf = uiN / 2, uiUpper = uiN - uiHalf;
  for (uint32_t j = 0; j < uiUpper; ++j)
    FinishBinReference(pfData + 2 * static_cast<size_t>(uiHalf), pfSums, j, fScale, pfDb, psDb);
  for (uint32_t j = 0; j < uiHalf; ++j)
    FinishBinReference(pfData, pfSums ? pfSums + uiUpper : nullptr, j, fScale, pfDb + uiUpper,
                       psDb ? psDb + uiUpper : nullptr);
}

void FinishShiftedWith(EnumKernel eKernel, const float *pfData, const float *pfSums, uint32_t uiN, float fScale,
                       float *pfDb, int16_t *psDb, EnumLayout eLayout)
{
#if SPECTRUMFFT_AVX
  if (eKernel == EnumKernel::AvxFma)
  {
    FinishShiftedAvxFma(pfData, pfSums, uiN, fScale, pfDb, psDb, RunsSplit(eKernel, uiN, eLayout));
    return;
  }
  if (eKernel == EnumKernel::Avx512)
  {
    FinishShiftedAvx512(pfData, pfSums, uiN, fScale, pfDb, psDb);
    return;
  }
#endif
  (void)eKernel;
  (void)eLayout;
#if SPECTRUMFFT_SSE2
  FinishShiftedT<FinishSse2>(pfData, pfSums, uiN, fScale, pfDb, psDb);
#else
  FinishShiftedReference(pfData, pfSums, uiN, fScale, pfDb, psDb);
#endif
}

void FinishShifted(const float *pfData, const float *pfSums, uint32_t uiN, float fScale, float *pfDb, int16_t *psDb)
{
  static const EnumKernel s_eKernel = FastestKernel();
  FinishShiftedWith(s_eKernel, pfData, pfSums, uiN, fScale, pfDb, psDb, EnumLayout::Split);
}

} // namespace SpectrumFft
