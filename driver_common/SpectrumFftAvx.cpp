// The FFT stages for processors with AVX: four complex values per register.
// This file alone is built for AVX (no FMA, so the arithmetic stays that of
// the baseline kernels); it includes nothing that could hand AVX code to the
// rest of the program, and the engine calls it only after checking the CPU.

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

#pragma GCC target("avx")

#include "SpectrumFftKernels.h"

#include <immintrin.h>

namespace
{

struct VecAvx
{
  using T = __m256;
  static constexpr uint32_t kComplex = 4;
  static constexpr bool kFused = false;
  static T Load(const float *p) { return _mm256_loadu_ps(p); }
  static void Store(float *p, T v) { _mm256_storeu_ps(p, v); }
  static T Add(T a, T b) { return _mm256_add_ps(a, b); }
  static T Sub(T a, T b) { return _mm256_sub_ps(a, b); }
  static T Mul(T a, T b) { return _mm256_mul_ps(a, b); }
  static T SwapPairs(T v) { return _mm256_permute_ps(v, 0xB1); }
};

} // namespace

namespace SpectrumFft
{

void RunStagesAvx(float *pfData, uint32_t uiN, const float *pfTw, uint32_t uiBlock)
{
  RunStagesT<VecAvx>(pfData, uiN, pfTw, uiBlock);
}

} // namespace SpectrumFft

#endif
