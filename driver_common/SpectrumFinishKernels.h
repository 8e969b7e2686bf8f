#pragma once
// The step after the last transform of an average, written over GCC's vector
// types for the SSE2 kernel (SpectrumFft.cpp); the AVX2+FMA and AVX-512
// kernels (SpectrumFftFma.cpp, SpectrumFftAvx512.cpp) are written with their
// own instructions for the same contract. One pass per bin: |X|^2, the sums
// of the earlier blocks, the scale, 10 log10 with the engine's clamping,
// tenths of a dB. Internal linkage and only <cstdint> for the reason
// SpectrumFftKernels.h gives.
//
// The power is computed with plain multiplies and adds in the order
// FinishShiftedReference uses (these files are built without contraction),
// so it is the reference's bit for bit; only the logarithm differs (within
// SpectrumDb::kMaxError), and a bin whose tenths that difference could move
// is handed to the reference.

#include "PowerDb.h"

#include <cstdint>

namespace SpectrumFft
{
// SpectrumFft.cpp: bin j of a range as the reference makes it.
void FinishBinReference(const float *pfData, const float *pfSums, uint32_t j, float fScale, float *pfDb, int16_t *psDb);
// The same for the value (fRe, fIm) of bin j.
void FinishValueReference(float fRe, float fIm, const float *pfSums, uint32_t j, float fScale, float *pfDb,
                          int16_t *psDb);
} // namespace SpectrumFft

namespace
{

// V provides: F (kWidth floats), I (kWidth int32), Load, Store, Even and Odd
// (the real and imaginary parts of the kWidth complex values in two
// registers), MulAdd (a * b + c; one rounding where the processor fuses),
// StoreTenths (kWidth int32 within int16's range as int16) and Any (a lane of
// a mask set).
template <class V>
void FinishRangeT(const float *pfData, const float *pfSums, uint32_t uiCount, float fScale, float *pfDb, int16_t *psDb)
{
  using F = typename V::F;
  using I = typename V::I;
  constexpr uint32_t W = V::kWidth;
  const F vZero = {};
  const F vScale = vZero + fScale;
  const F vLow = vZero + 1e-12f, vHigh = vZero + 1e12f;
  const F vLowDb = vZero - 120.0f, vHighDb = vZero + 120.0f;
  const F vOne = vZero + 1.0f, vSqrt2 = vZero + 1.41421356f;
  // ln m = f - f^2 / 2 + f^3 P(f), f = m - 1, m in [sqrt(1/2), sqrt(2)):
  // within a few float roundings of the true logarithm.
  const F c0 = vZero + 7.0376836292e-2f, c1 = vZero - 1.1514610310e-1f, c2 = vZero + 1.1676998740e-1f;
  const F c3 = vZero - 1.2420140846e-1f, c4 = vZero + 1.4249322787e-1f, c5 = vZero - 1.6668057665e-1f;
  const F c6 = vZero + 2.0000714765e-1f, c7 = vZero - 2.4999993993e-1f, c8 = vZero + 3.3333331174e-1f;
  const F vDbPerOctave = vZero + 3.01029996f, vDbPerNeper = vZero + 4.34294482f;
  const F vMinusHalf = vZero - 0.5f;
  // Tenths: (dB - 0.005) * 10 truncated. Ten times the logarithm's bound and
  // a rounding of the product to spare decide where the reference must look.
  constexpr float kMargin = 10.0f * SpectrumDb::kMaxError + 1e-4f;
  const F vTenthOffset = vZero + 0.005f, vTen = vZero + 10.0f, vMargin = vZero + kMargin;

  uint32_t j = 0;
  for (; j + W <= uiCount; j += W)
  {
    const F vA = V::Load(pfData + 2 * j), vB = V::Load(pfData + 2 * j + W);
    const F vRe = V::Even(vA, vB), vIm = V::Odd(vA, vB);
    F vP = vRe * vRe + vIm * vIm;
    if (pfSums)
      vP = V::Load(pfSums + j) + vP;
    vP = vP * vScale;

    const I vIsLow = ~(vP >= vLow); // NaN too
    const I vIsHigh = vP > vHigh;
    const F vX = (vIsLow | vIsHigh) ? vOne : vP;
    const I viBits = (I)vX;
    I viExp = (viBits >> 23) - 127;
    const I viMant = (viBits & 0x007FFFFF) | 0x3F800000;
    F vM = (F)viMant;
    const I vBig = vM > vSqrt2;
    vM = vBig ? vM * 0.5f : vM;
    viExp = viExp - vBig; // the mask is -1 where halved
    const F vF = vM - vOne;
    const F vZ = vF * vF;
    F vPoly = V::MulAdd(c0, vF, c1);
    vPoly = V::MulAdd(vPoly, vF, c2);
    vPoly = V::MulAdd(vPoly, vF, c3);
    vPoly = V::MulAdd(vPoly, vF, c4);
    vPoly = V::MulAdd(vPoly, vF, c5);
    vPoly = V::MulAdd(vPoly, vF, c6);
    vPoly = V::MulAdd(vPoly, vF, c7);
    vPoly = V::MulAdd(vPoly, vF, c8);
    const F vLn = vF + V::MulAdd(vZ, vMinusHalf, vF * vZ * vPoly);
    const F vExp = __builtin_convertvector(viExp, F);
    F vDb = V::MulAdd(vExp, vDbPerOctave, vLn * vDbPerNeper);
    vDb = vIsLow ? vLowDb : vDb;
    vDb = vIsHigh ? vHighDb : vDb;
    V::Store(pfDb + j, vDb);
    if (psDb)
    {
      const F vT = (vDb - vTenthOffset) * vTen;
      V::StoreTenths(psDb + j, __builtin_convertvector(vT, I));
      const I vNear = __builtin_convertvector(vT - vMargin, I) != __builtin_convertvector(vT + vMargin, I);
      if (V::Any(vNear))
        for (uint32_t k = 0; k < W; ++k)
          if (vNear[k])
            SpectrumFft::FinishBinReference(pfData, pfSums, j + k, fScale, pfDb, psDb);
    }
  }
  for (; j < uiCount; ++j)
    SpectrumFft::FinishBinReference(pfData, pfSums, j, fScale, pfDb, psDb);
}

// Output j < N/2 takes bin N/2 + j, output N/2 + j takes bin j.
template <class V>
void FinishShiftedT(const float *pfData, const float *pfSums, uint32_t uiN, float fScale, float *pfDb, int16_t *psDb)
{
  const uint32_t uiHalf = uiN / 2, uiUpper = uiN - uiHalf;
  FinishRangeT<V>(pfData + 2 * static_cast<uint64_t>(uiHalf), pfSums, uiUpper, fScale, pfDb, psDb);
  FinishRangeT<V>(pfData, pfSums ? pfSums + uiUpper : nullptr, uiHalf, fScale, pfDb + uiUpper,
                  psDb ? psDb + uiUpper : nullptr);
}

} // namespace
