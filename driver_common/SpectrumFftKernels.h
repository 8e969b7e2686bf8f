#pragma once
// Butterfly kernels of the spectrum FFT, written once over a small vector
// interface and instantiated per instruction set (SpectrumFft.cpp: SSE2,
// SpectrumFftAvx.cpp: AVX). Everything here has internal linkage, so a
// translation unit built for a wider instruction set never lends its copies
// to the rest of the program. Only <cstdint> may be included here for the
// same reason.
//
// Twiddle layout: stage h (h = 2, 4, ... N/2) starts at float offset
// StageOffset(h); twiddles come in blocks of four, each block 16 floats:
// {wr0, wr0, wr1, wr1, wr2, wr2, wr3, wr3, -wi0, wi0, -wi1, wi1, -wi2, wi2, -wi3, wi3}.
// With x = {br, bi} pairs, x * Wr + swap(x) * Wi gives re = br*wr + bi*(-wi),
// im = bi*wr + br*wi, bit for bit the plain complex product.

#include <cstdint>

namespace
{

constexpr uint32_t kTwiddleBlockFloats = 16;

// Float offset of stage h's twiddles: 16 floats for h = 2 (a padded block),
// then 4h floats per stage.
inline uint32_t StageOffset(uint32_t uiHalf)
{
  return uiHalf == 2 ? 0 : 4 * uiHalf;
}

// Wr of the K twiddles starting at position j (j a multiple of K, K = 2 or 4);
// Wi follows 8 floats later.
inline const float *TwiddleAt(const float *pfStage, uint32_t j)
{
  return pfStage + kTwiddleBlockFloats * (j / 4) + 2 * (j % 4);
}

// V provides: type T holding V::kComplex complex values, Load/Store (aligned),
// Add, Sub, Mul and SwapPairs ({re, im} -> {im, re} in every pair).
template <class V> inline typename V::T CMul(typename V::T vX, const float *pfW)
{
  return V::Add(V::Mul(vX, V::Load(pfW)), V::Mul(V::SwapPairs(vX), V::Load(pfW + 8)));
}

// One stage of half-length h (h >= kComplex) over uiLen samples.
template <class V> void StageT(float *pfData, uint32_t uiLen, uint32_t uiHalf, const float *pfTw)
{
  constexpr uint32_t K = V::kComplex;
  for (uint32_t g = 0; g < uiLen; g += 2 * uiHalf)
  {
    float *pfA = pfData + 2 * static_cast<uint64_t>(g);
    float *pfB = pfA + 2 * static_cast<uint64_t>(uiHalf);
    for (uint32_t j = 0; j < uiHalf; j += K)
    {
      const typename V::T vT = CMul<V>(V::Load(pfB + 2 * j), TwiddleAt(pfTw, j));
      const typename V::T vA = V::Load(pfA + 2 * j);
      V::Store(pfA + 2 * j, V::Add(vA, vT));
      V::Store(pfB + 2 * j, V::Sub(vA, vT));
    }
  }
}

// Stages h and 2h in one sweep (h >= kComplex): each quarter of a group of 4h
// is loaded once and goes through both butterflies it takes part in; the
// arithmetic is that of two separate stages.
template <class V>
void StagePairT(float *pfData, uint32_t uiLen, uint32_t uiHalf, const float *pfTwH, const float *pfTw2H)
{
  constexpr uint32_t K = V::kComplex;
  const uint64_t ullQ = 2 * static_cast<uint64_t>(uiHalf); // floats per quarter
  for (uint32_t g = 0; g < uiLen; g += 4 * uiHalf)
  {
    float *pfA = pfData + 2 * static_cast<uint64_t>(g);
    for (uint32_t j = 0; j < uiHalf; j += K)
    {
      float *p0 = pfA + 2 * j;
      const float *pfWh = TwiddleAt(pfTwH, j);
      const typename V::T vA = V::Load(p0);
      const typename V::T vB = V::Load(p0 + ullQ);
      const typename V::T vC = V::Load(p0 + 2 * ullQ);
      const typename V::T vD = V::Load(p0 + 3 * ullQ);
      const typename V::T vT1 = CMul<V>(vB, pfWh);
      const typename V::T vT2 = CMul<V>(vD, pfWh);
      const typename V::T vA1 = V::Add(vA, vT1), vB1 = V::Sub(vA, vT1);
      const typename V::T vC1 = V::Add(vC, vT2), vD1 = V::Sub(vC, vT2);
      const typename V::T vT3 = CMul<V>(vC1, TwiddleAt(pfTw2H, j));
      const typename V::T vT4 = CMul<V>(vD1, TwiddleAt(pfTw2H, j + uiHalf));
      V::Store(p0, V::Add(vA1, vT3));
      V::Store(p0 + 2 * ullQ, V::Sub(vA1, vT3));
      V::Store(p0 + ullQ, V::Add(vB1, vT4));
      V::Store(p0 + 3 * ullQ, V::Sub(vB1, vT4));
    }
  }
}

// Stages uiFirst .. uiLen/2 over uiLen samples, two at a time where two remain.
template <class V> void StagesT(float *pfData, uint32_t uiLen, uint32_t uiFirst, const float *pfTw)
{
  uint32_t h = uiFirst;
  for (; 4 * h <= uiLen; h *= 4)
    StagePairT<V>(pfData, uiLen, h, pfTw + StageOffset(h), pfTw + StageOffset(2 * h));
  if (2 * h <= uiLen)
    StageT<V>(pfData, uiLen, h, pfTw + StageOffset(h));
}

// All stages from h = 4 on: those whose groups fit in uiBlock samples run
// block by block while the block stays in the first-level cache, the rest
// over the whole array.
template <class V> void RunStagesT(float *pfData, uint32_t uiN, const float *pfTw, uint32_t uiBlock)
{
  if (uiN < 8)
    return;
  if (uiBlock > uiN)
    uiBlock = uiN;
  for (uint32_t uiBase = 0; uiBase < uiN; uiBase += uiBlock)
    StagesT<V>(pfData + 2 * static_cast<uint64_t>(uiBase), uiBlock, 4, pfTw);
  if (uiBlock < uiN)
    StagesT<V>(pfData, uiN, uiBlock, pfTw);
}

} // namespace
