// The FFT for processors with AVX2 and fused multiply-add: four complex
// values per register, radix-4 and radix-16. This file alone is built for
// AVX2 and FMA; the kernels have internal linkage, so no such code reaches the
// rest of the program, and the engine calls it only after checking the CPU.

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

#pragma GCC target("avx2,fma")

#include "SpectrumFft.h"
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
  // {a.re - p.re, a.im + p.im} and {a.re + p.re, a.im - p.im}; the product
  // with 1 is exact, so SubI rounds as the add it stands for.
  static T AddI(T a, T p) { return _mm256_addsub_ps(a, p); }
  static T SubI(T a, T p) { return _mm256_fmsubadd_ps(a, _mm256_set1_ps(1.0f), p); }
};
using V = VecAvxFma;

// The forward 4-point DFT in place on v[0], v[s], v[2s], v[3s].
inline void Dft4(__m256 *v, uint32_t s)
{
  const __m256 vS0 = V::Add(v[0], v[2 * s]), vS1 = V::Sub(v[0], v[2 * s]);
  const __m256 vS2 = V::Add(v[s], v[3 * s]);
  const __m256 vP = V::SwapPairs(V::Sub(v[s], v[3 * s]));
  v[0] = V::Add(vS0, vS2);
  v[s] = V::SubI(vS1, vP);
  v[2 * s] = V::Sub(vS0, vS2);
  v[3 * s] = V::AddI(vS1, vP);
}

// W16^e from stage 8's twiddles (e < 8) or from the w^3 table (e = 9), spread
// over the four lanes in the layout CMul reads.
void SpreadW16(const float *pfTw, uint32_t uiN, uint32_t e, float *pfDst)
{
  const float *pfSrc =
      e < 8 ? TwiddleAt(pfTw + StageOffset(8), e) : TwiddleAt(pfTw + CubeOffset(uiN) + StageOffset(8), e / 3);
  for (uint32_t k = 0; k < 4; ++k)
  {
    pfDst[2 * k] = pfDst[2 * k + 1] = pfSrc[0];
    pfDst[kTwiddleImFloats + 2 * k] = pfSrc[kTwiddleImFloats];
    pfDst[kTwiddleImFloats + 1 + 2 * k] = pfSrc[kTwiddleImFloats + 1];
  }
}

// The first four stages for N >= 64, straight from the input. In the
// bit-reversed order they are the 16-point DFTs of the samples r, r + N/16,
// ..., r + 15N/16 (r < N/16), each written to the 16 outputs from
// 16 rev(r) on, rev reversing log2(N/16) bits. Four consecutive r share the
// lanes of a register, so the DFT runs down the lanes with no reordering
// inside a register until a 4x4 transpose hands each lane its 16 outputs.
void FirstStagesRadix16(const float *pfIn, const float *pfWin, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
                        float *pfOut)
{
  alignas(32) float afW[10][kTwiddleBlockFloats]; // afW[e]: W16^e
  const uint32_t auiUsed[] = {1, 2, 3, 6, 9};
  for (uint32_t e : auiUsed)
    SpreadW16(pfTw, uiN, e, afW[e]);
  const size_t uiStride = 2 * static_cast<size_t>(uiN / 16); // floats between samples of one DFT
  const uint32_t uiQuads = uiN / 64;
  // Lane u of quad t holds r = 4t + u, whose outputs start at row
  // rev(r) = rev(t) + rev2(u) N/64 (rows of 16 outputs, 32 floats).
  const size_t uiRowQ = 32 * static_cast<size_t>(uiQuads);
  const size_t auiLane[4] = {0, 2 * uiRowQ, uiRowQ, 3 * uiRowQ};
  for (uint32_t t = 0; t < uiQuads; ++t)
  {
    const float *p = pfIn + 8 * static_cast<size_t>(t);
    __m256 v[16];
#pragma GCC unroll 16
    for (uint32_t n = 0; n < 16; ++n)
      v[n] = V::Load(p + n * uiStride);
    if (pfWin)
    {
      const float *pw = pfWin + 8 * static_cast<size_t>(t);
#pragma GCC unroll 16
      for (uint32_t n = 0; n < 16; ++n)
        v[n] = V::Mul(v[n], V::Load(pw + n * uiStride));
    }
    // 16 = 4 x 4: DFTs over n1 of the samples n2 + 4 n1, twiddles
    // W16^(n2 k1), DFTs over n2; bin k1 + 4 k2 ends in v[4 k1 + k2].
#pragma GCC unroll 4
    for (uint32_t n2 = 0; n2 < 4; ++n2)
      Dft4(v + n2, 4);
    v[5] = CMul<V>(v[5], afW[1]);
    v[6] = CMul<V>(v[6], afW[2]);
    v[7] = CMul<V>(v[7], afW[3]);
    v[9] = CMul<V>(v[9], afW[2]);
    v[10] = V::SwapPairs(v[10]); // times -i, the sign taken up below
    v[11] = CMul<V>(v[11], afW[6]);
    v[13] = CMul<V>(v[13], afW[3]);
    v[14] = CMul<V>(v[14], afW[6]);
    v[15] = CMul<V>(v[15], afW[9]);
    Dft4(v, 1);
    Dft4(v + 4, 1);
    {
      // Dft4 of v[8] .. v[11], v[10] being SwapPairs of its value before
      // the factor -i, which the adds take up.
      const __m256 vS0 = V::SubI(v[8], v[10]), vS1 = V::AddI(v[8], v[10]);
      const __m256 vS2 = V::Add(v[9], v[11]);
      const __m256 vP = V::SwapPairs(V::Sub(v[9], v[11]));
      v[8] = V::Add(vS0, vS2);
      v[9] = V::SubI(vS1, vP);
      v[10] = V::Sub(vS0, vS2);
      v[11] = V::AddI(vS1, vP);
    }
    Dft4(v + 12, 1);
    float *pfRow = pfOut + 32 * static_cast<size_t>(puiRev[t << 5]);
#pragma GCC unroll 4
    for (uint32_t q = 0; q < 4; ++q)
    {
      const __m256d vA = _mm256_castps_pd(v[q]), vB = _mm256_castps_pd(v[4 + q]);
      const __m256d vC = _mm256_castps_pd(v[8 + q]), vD = _mm256_castps_pd(v[12 + q]);
      const __m256d vLoAB = _mm256_unpacklo_pd(vA, vB), vHiAB = _mm256_unpackhi_pd(vA, vB);
      const __m256d vLoCD = _mm256_unpacklo_pd(vC, vD), vHiCD = _mm256_unpackhi_pd(vC, vD);
      float *pfQ = pfRow + 8 * q;
      V::Store(pfQ + auiLane[0], _mm256_castpd_ps(_mm256_permute2f128_pd(vLoAB, vLoCD, 0x20)));
      V::Store(pfQ + auiLane[1], _mm256_castpd_ps(_mm256_permute2f128_pd(vHiAB, vHiCD, 0x20)));
      V::Store(pfQ + auiLane[2], _mm256_castpd_ps(_mm256_permute2f128_pd(vLoAB, vLoCD, 0x31)));
      V::Store(pfQ + auiLane[3], _mm256_castpd_ps(_mm256_permute2f128_pd(vHiAB, vHiCD, 0x31)));
    }
  }
}

} // namespace

namespace SpectrumFft
{

// The first four stages from the input (window included), then the stages
// from h = 16 on, four or two per sweep.
void TransformAvxFma(const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
                     float *pfOut, uint32_t uiBlock)
{
  if (uiN < 64)
  {
    LoadBlock(pfIn, pfPairs, puiRev, uiN, pfTw, pfOut);
    RunStagesT<VecAvxFma>(pfOut, uiN, pfTw, uiBlock);
    return;
  }
  FirstStagesRadix16(pfIn, pfPairs ? pfPairs + WindowNaturalOffset(uiN) : nullptr, puiRev, uiN, pfTw, pfOut);
  RunStagesT<VecAvxFma>(pfOut, uiN, pfTw, uiBlock, 16);
}

} // namespace SpectrumFft

#endif
