// The FFT stages for processors with AVX2 and fused multiply-add: four complex
// values per register, radix-4. This file alone is built for AVX2 and FMA; the
// kernels have internal linkage, so no such code reaches the rest of the
// program, and the engine calls it only after checking the CPU.

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

#pragma GCC target("avx2,fma")

#include "SpectrumFftKernels.h"

#include <immintrin.h>

namespace
{

struct VecAvxFma
{
  using T = __m256;
  static constexpr uint32_t kComplex = 4;
  static constexpr bool kFused = true;
  static T Load(const float *p) { return _mm256_loadu_ps(p); }
  static T LoadTw(const float *p) { return _mm256_loadu_ps(p); }
  static void Store(float *p, T v) { _mm256_storeu_ps(p, v); }
  static T Add(T a, T b) { return _mm256_add_ps(a, b); }
  static T Sub(T a, T b) { return _mm256_sub_ps(a, b); }
  static T Mul(T a, T b) { return _mm256_mul_ps(a, b); }
  static T MulAdd(T a, T b, T c) { return _mm256_fmadd_ps(a, b, c); }
  static T SwapPairs(T v) { return _mm256_permute_ps(v, 0xB1); }
  static T NegIm(T v) { return _mm256_xor_ps(v, _mm256_setr_ps(0.f, -0.f, 0.f, -0.f, 0.f, -0.f, 0.f, -0.f)); }
};

} // namespace

namespace SpectrumFft
{

void LoadBlock(const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
               float *pfOut);

// Window, bit reversal and the stages h = 1 .. 8 in one pass: eight pairs of
// inputs make a group of 16 outputs, which stays in four registers for the
// radix-4 step over h = 4 and 8. The stages from h = 16 on follow.
void TransformAvxFma(const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
                     float *pfOut, uint32_t uiBlock)
{
  if (uiN < 16)
  {
    LoadBlock(pfIn, pfPairs, puiRev, uiN, pfTw, pfOut);
    RunStagesT<VecAvxFma>(pfOut, uiN, pfTw, uiBlock);
    return;
  }
  const uint32_t uiHalf = uiN / 2;
  const float *pfInHi = pfIn + 2 * static_cast<size_t>(uiHalf);
  const __m128 vW2r = _mm_loadu_ps(pfTw);
  const __m128 vW2i = _mm_loadu_ps(pfTw + 8);
  const float *pfW4 = TwiddleAt(pfTw + StageOffset(4), 0);
  const float *pfW8 = TwiddleAt(pfTw + StageOffset(8), 0);
  const float *pfW8c = TwiddleAt(pfTw + CubeOffset(uiN) + StageOffset(8), 0);
  // Samples rev(m) and rev(m) + N/2, windowed, through stage 1.
  auto FirstStage = [&](uint32_t m)
  {
    const uint32_t r = puiRev[m];
    __m128 v = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double *>(pfIn + 2 * r)));
    v = _mm_loadh_pi(v, reinterpret_cast<const __m64 *>(pfInHi + 2 * r));
    if (pfPairs)
      v = _mm_mul_ps(v, _mm_loadu_ps(pfPairs + 4 * m));
    const __m128 vSwap = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 0, 3, 2));
    return _mm_shuffle_ps(_mm_add_ps(v, vSwap), _mm_sub_ps(v, vSwap), _MM_SHUFFLE(1, 0, 1, 0));
  };
  // Outputs 2m .. 2m + 3 through stage 2.
  auto FirstTwo = [&](uint32_t m)
  {
    const __m128 vLo = FirstStage(m);
    const __m128 vHi = FirstStage(m + 1);
    const __m128 vT = _mm_fmadd_ps(_mm_shuffle_ps(vHi, vHi, _MM_SHUFFLE(2, 3, 0, 1)), vW2i, _mm_mul_ps(vHi, vW2r));
    return _mm256_set_m128(_mm_sub_ps(vLo, vT), _mm_add_ps(vLo, vT));
  };
  using V = VecAvxFma;
  ForEachOctet(uiHalf,
               [&](uint32_t m)
               {
                 const __m256 vA = FirstTwo(m);
                 const __m256 vB = CMul<V>(FirstTwo(m + 2), pfW4);
                 const __m256 vC = CMul<V>(FirstTwo(m + 4), pfW8);
                 const __m256 vD = CMul<V>(FirstTwo(m + 6), pfW8c);
                 const __m256 vS0 = V::Add(vA, vB), vS1 = V::Sub(vA, vB);
                 const __m256 vS2 = V::Add(vC, vD);
                 const __m256 vS3 = V::NegIm(V::SwapPairs(V::Sub(vC, vD)));
                 float *p0 = pfOut + 4 * static_cast<size_t>(m);
                 V::Store(p0, V::Add(vS0, vS2));
                 V::Store(p0 + 8, V::Add(vS1, vS3));
                 V::Store(p0 + 16, V::Sub(vS0, vS2));
                 V::Store(p0 + 24, V::Sub(vS1, vS3));
               });
  RunStagesT<VecAvxFma>(pfOut, uiN, pfTw, uiBlock, 16);
}

} // namespace SpectrumFft

#endif
