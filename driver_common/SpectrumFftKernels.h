#pragma once
// Butterfly kernels of the spectrum FFT, written once over a small vector
// interface and instantiated per instruction set (SpectrumFft.cpp: SSE2,
// SpectrumFftAvx.cpp: AVX; SpectrumFftFma.cpp: AVX2 and FMA;
// SpectrumFftAvx512.cpp: AVX-512). Everything here has internal linkage, so a
// translation unit built for a wider instruction set never lends its copies
// to the rest of the program. Only <cstdint> may be included here for the
// same reason.
//
// Twiddle layout: stage h (h = 2, 4, ... N/2) starts at float offset
// StageOffset(h); twiddles come in blocks of eight, each block 32 floats:
// {wr0, wr0, wr1, wr1, ... wr7, wr7, -wi0, wi0, -wi1, wi1, ... -wi7, wi7}, so
// a register of up to eight complex values finds its Wr in one piece and its
// Wi kTwiddleImFloats after it. With x = {br, bi} pairs, x * Wr + swap(x) * Wi
// gives re = br*wr + bi*(-wi), im = bi*wr + br*wi, bit for bit the plain
// complex product.

#include <cstdint>

namespace
{

constexpr uint32_t kTwiddleBlock = 8;
constexpr uint32_t kTwiddleBlockFloats = 4 * kTwiddleBlock;
constexpr uint32_t kTwiddleImFloats = 2 * kTwiddleBlock;

// Float offset of stage h's twiddles: one padded block each for h = 2 and 4,
// then 4h floats per stage.
constexpr uint32_t StageOffset(uint32_t uiHalf)
{
  return uiHalf == 2 ? 0 : uiHalf == 4 ? kTwiddleBlockFloats : 4 * uiHalf + kTwiddleBlockFloats;
}

// Wr of the twiddle at position j, and of the K following it when j is a
// multiple of K (K = 1, 2, 4 or 8); Wi follows kTwiddleImFloats later.
constexpr uint32_t TwiddleIndex(uint32_t j)
{
  return kTwiddleBlockFloats * (j / kTwiddleBlock) + 2 * (j % kTwiddleBlock);
}
inline const float *TwiddleAt(const float *pfStage, uint32_t j)
{
  return pfStage + TwiddleIndex(j);
}

// A twiddle in registers as the table lays it out, {wr, wr} and {-wi, wi}
// (fused kernels).
template <class V> struct StructTw
{
  typename V::T vR, vI;
};
template <class V> inline StructTw<V> LoadTwReg(const float *pfW)
{
  return {V::LoadTw(pfW), V::LoadTw(pfW + kTwiddleImFloats)};
}
template <class V> inline typename V::T CMulTw(typename V::T vX, StructTw<V> stW)
{
  return V::MulAdd(V::SwapPairs(vX), stW.vI, V::Mul(vX, stW.vR));
}

// V provides: type T holding V::kComplex complex values, Load/Store, Add, Sub,
// Mul and SwapPairs ({re, im} -> {im, re} in every pair). Kernels with
// kFused also provide MulAdd and MulSub (a * b + c and a * b - c, one
// rounding), LoadTw (K twiddle pairs starting at a block position), AddI and
// SubI (a + i b and a - i b from a and SwapPairs(b), each one rounding as a
// plain add); they run the pairs of stages as radix-4 butterflies and round
// differently from the plain radix-2 algorithm.
template <class V> inline typename V::T CMul(typename V::T vX, const float *pfW)
{
  if constexpr (V::kFused)
    return CMulTw<V>(vX, LoadTwReg<V>(pfW));
  else
    return V::Add(V::Mul(vX, V::Load(pfW)), V::Mul(V::SwapPairs(vX), V::Load(pfW + kTwiddleImFloats)));
}

// The twiddle at pfSrc (table layout) in all K lanes of a block at pfBlock,
// for a register that multiplies every lane by the same constant.
inline void BroadcastTwiddle(const float *pfSrc, uint32_t K, float *pfBlock)
{
  for (uint32_t k = 0; k < K; ++k)
  {
    pfBlock[2 * k] = pfBlock[2 * k + 1] = pfSrc[0];
    pfBlock[kTwiddleImFloats + 2 * k] = pfSrc[kTwiddleImFloats];
    pfBlock[kTwiddleImFloats + 2 * k + 1] = pfSrc[kTwiddleImFloats + 1];
  }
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

// Products of twiddles in that layout need no shuffles: {ar, ar} {br, br}
// less {-ai, ai} {-bi, bi} is {re, re}, and {ar, ar} {-bi, bi} plus
// {-ai, ai} {br, br} is {-im, im}.
template <class V> inline StructTw<V> TwSquare(StructTw<V> a)
{
  return {V::MulSub(a.vR, a.vR, V::Mul(a.vI, a.vI)), V::Mul(V::Add(a.vR, a.vR), a.vI)};
}
template <class V> inline StructTw<V> TwProduct(StructTw<V> a, StructTw<V> b)
{
  return {V::MulSub(a.vR, b.vR, V::Mul(a.vI, b.vI)), V::MulAdd(a.vR, b.vI, V::Mul(a.vI, b.vR))};
}

// The radix-4 butterfly of the fused kernels in place on v[0], v[s], v[2s],
// v[3s] (positions j, j + h, j + 2h, j + 3h of a group of 4h): stages h and
// 2h, with w = W(4h)^j: out = A + w^2 B + w C + w^3 D and its three
// rotations by -i, three complex products instead of four.
template <class V>
inline void Radix4FusedReg(typename V::T *v, uint32_t s, StructTw<V> stW2, StructTw<V> stW, StructTw<V> stW3)
{
  const typename V::T vA = v[0];
  const typename V::T vB = CMulTw<V>(v[s], stW2);
  const typename V::T vC = CMulTw<V>(v[2 * s], stW);
  const typename V::T vD = CMulTw<V>(v[3 * s], stW3);
  const typename V::T vS0 = V::Add(vA, vB), vS1 = V::Sub(vA, vB);
  const typename V::T vS2 = V::Add(vC, vD);
  const typename V::T vP = V::SwapPairs(V::Sub(vC, vD));
  v[0] = V::Add(vS0, vS2);
  v[s] = V::SubI(vS1, vP);
  v[2 * s] = V::Sub(vS0, vS2);
  v[3 * s] = V::AddI(vS1, vP);
}
template <class V>
inline void Radix4Fused(typename V::T *v, uint32_t s, const float *pfW1, const float *pfW2, const float *pfW3)
{
  Radix4FusedReg<V>(v, s, LoadTwReg<V>(pfW1), LoadTwReg<V>(pfW2), LoadTwReg<V>(pfW3));
}

// Stages h and 2h in one sweep (h >= kComplex): each quarter of a group of 4h
// is loaded once and goes through both butterflies it takes part in; the
// arithmetic is that of two separate stages.
template <class V>
void StagePairT(float *pfData, uint32_t uiLen, uint32_t uiHalf, const float *pfTwH, const float *pfTw2H,
                const float *pfTw3)
{
  if constexpr (V::kFused)
  {
    constexpr uint32_t K = V::kComplex;
    const uint64_t ullQ = 2 * static_cast<uint64_t>(uiHalf);
    // From h = 2048 on the three tables come from the second-level cache:
    // only w (stage 2h) is read, w^2 and w^3 are products in registers,
    // within a few roundings of the tables' values (with four lanes too: it
    // measured faster at 65536 points, the same at 16384).
    const bool bDerive = uiHalf >= 2048;
    for (uint32_t g = 0; g < uiLen; g += 4 * uiHalf)
    {
      float *pfG = pfData + 2 * static_cast<uint64_t>(g);
      // Two butterflies per round give the processor independent work.
#pragma GCC unroll 2
      for (uint32_t j = 0; j < uiHalf; j += K)
      {
        float *p0 = pfG + 2 * j;
        typename V::T v[4] = {V::Load(p0), V::Load(p0 + ullQ), V::Load(p0 + 2 * ullQ), V::Load(p0 + 3 * ullQ)};
        if (bDerive)
        {
          const StructTw<V> stW = LoadTwReg<V>(TwiddleAt(pfTw2H, j));
          const StructTw<V> stW2 = TwSquare<V>(stW);
          Radix4FusedReg<V>(v, 1, stW2, stW, TwProduct<V>(stW, stW2));
        }
        else
          Radix4Fused<V>(v, 1, TwiddleAt(pfTwH, j), TwiddleAt(pfTw2H, j), TwiddleAt(pfTw3, j));
          // Unrolled, so that v stays in registers (a loop kept it on the stack).
#pragma GCC unroll 4
        for (uint32_t c = 0; c < 4; ++c)
          V::Store(p0 + c * ullQ, v[c]);
      }
    }
    return;
  }
  (void)pfTw3;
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

// Stages h, 2h, 4h and 8h in one sweep (fused kernels, h >= kComplex): the 16
// values of a butterfly stay in registers through both radix-4 levels, so
// the arithmetic is that of two StagePairT sweeps with half the loads and
// stores. h is a constant, so every load and store of a butterfly is at a
// fixed offset from one data and one twiddle pointer. pfTw3 is the table of
// w^3 (CubeOffset).
template <class V, uint32_t H> void StageQuadT(float *pfData, uint32_t uiLen, const float *pfTw, const float *pfTw3)
{
  static_assert(V::kFused && H % V::kComplex == 0, "radix-4 butterflies on whole registers");
  static_assert(H % kTwiddleBlock == 0, "positions j + c h share the layout of j");
  constexpr uint32_t K = V::kComplex;
  constexpr uint32_t Q = 2 * H;  // floats per h
  constexpr uint32_t TQ = 4 * H; // twiddle floats per h positions
  for (uint32_t g = 0; g < uiLen; g += 16 * H)
  {
    float *pfG = pfData + 2 * static_cast<uint64_t>(g);
    for (uint32_t j = 0; j < H; j += K)
    {
      float *p0 = pfG + 2 * j;
      const float *pfW = pfTw + TwiddleIndex(j), *pfW3 = pfTw3 + TwiddleIndex(j);
      // v[c]: position j + c h. Stages h and 2h: four groups of 4h, all at
      // position j; stages 4h and 8h: one group of 16h, positions j + c h
      // (c < 4).
      typename V::T v[16];
#pragma GCC unroll 16
      for (uint32_t c = 0; c < 16; ++c)
        v[c] = V::Load(p0 + c * Q);
      // At h = 256 the six tables the butterfly reads (60 KB) do not fit the
      // first-level cache beside the block: with eight lanes only w = W(4h)^j
      // (stage 2h) and the four W(16h)^(j + c h) (stage 8h) are read (20 KB),
      // their squares and cubes made by products in registers, within a few
      // roundings of the tables' values.
      if constexpr (H >= 256 && K == 8)
      {
        const StructTw<V> stW = LoadTwReg<V>(pfW + StageOffset(2 * H));
        const StructTw<V> stW2 = TwSquare<V>(stW);
        const StructTw<V> stW3 = TwProduct<V>(stW, stW2);
#pragma GCC unroll 4
        for (uint32_t c = 0; c < 16; c += 4)
          Radix4FusedReg<V>(v + c, 1, stW2, stW, stW3);
#pragma GCC unroll 4
        for (uint32_t c = 0; c < 4; ++c)
        {
          const StructTw<V> stV = LoadTwReg<V>(pfW + StageOffset(8 * H) + c * TQ);
          const StructTw<V> stV2 = TwSquare<V>(stV);
          Radix4FusedReg<V>(v + c, 4, stV2, stV, TwProduct<V>(stV, stV2));
        }
      }
      else
      {
#pragma GCC unroll 4
        for (uint32_t c = 0; c < 16; c += 4)
          Radix4Fused<V>(v + c, 1, pfW + StageOffset(H), pfW + StageOffset(2 * H), pfW3 + StageOffset(2 * H));
#pragma GCC unroll 4
        for (uint32_t c = 0; c < 4; ++c)
          Radix4Fused<V>(v + c, 4, pfW + StageOffset(4 * H) + c * TQ, pfW + StageOffset(8 * H) + c * TQ,
                         pfW3 + StageOffset(8 * H) + c * TQ);
      }
#pragma GCC unroll 16
      for (uint32_t c = 0; c < 16; ++c)
        V::Store(p0 + c * Q, v[c]);
    }
  }
}

// Stages h, 2h and 4h in one sweep (fused kernels, h >= kComplex): the eight
// values of a radix-8 butterfly stay in registers, a radix-4 butterfly for
// stages h and 2h on each half, then the radix-2 one of stage 4h. Its eight
// loads hold fewer lines of one cache set than the first-level cache has
// ways, so the sweep over the whole array at h = 4096 (loads 32 KB apart)
// keeps its lines until it stores them, where a radix-16 sweep would not.
// Stage 4h's twiddles at j + c h are u W8^c with u = W(8h)^j: only u is
// read (a quarter of that stage's table, the largest), times -i is exact and
// W8, W8^3 stay in registers; within rounding of the table's values.
template <class V, uint32_t H> void StageOctT(float *pfData, uint32_t uiLen, const float *pfTw, const float *pfTw3)
{
  static_assert(V::kFused && H % V::kComplex == 0, "radix-4 butterflies on whole registers");
  static_assert(H % kTwiddleBlock == 0, "positions j + c h share the layout of j");
  constexpr uint32_t K = V::kComplex;
  constexpr uint32_t Q = 2 * H;                   // floats per h
  alignas(64) float afW8[2][kTwiddleBlockFloats]; // W8 and W8^3 in every lane
  for (uint32_t e = 0; e < 2; ++e)
    BroadcastTwiddle(TwiddleAt(pfTw + StageOffset(4), 2 * e + 1), K, afW8[e]);
  for (uint32_t g = 0; g < uiLen; g += 8 * H)
  {
    float *pfG = pfData + 2 * static_cast<uint64_t>(g);
    for (uint32_t j = 0; j < H; j += K)
    {
      float *p0 = pfG + 2 * j;
      const float *pfW = pfTw + TwiddleIndex(j), *pfW3 = pfTw3 + TwiddleIndex(j);
      typename V::T v[8];
#pragma GCC unroll 8
      for (uint32_t c = 0; c < 8; ++c)
        v[c] = V::Load(p0 + c * Q);
      const float *pfU = pfW + StageOffset(4 * H);
      // From h = 4096 on (32768 points) the twiddle tables, 32 bytes per
      // point, crowd the data out of the second-level cache: with eight lanes
      // w = u^2, w^2 and w^3 come from u by three products in registers
      // instead of three tables, within a few roundings of the tables'
      // values (with four lanes and half the registers the tables measured
      // faster).
      if constexpr (H >= 4096 && K == 8)
      {
        const StructTw<V> stW = TwSquare<V>(LoadTwReg<V>(pfU));
        const StructTw<V> stW2 = TwSquare<V>(stW);
        const StructTw<V> stW3 = TwProduct<V>(stW, stW2);
        Radix4FusedReg<V>(v, 1, stW2, stW, stW3);
        Radix4FusedReg<V>(v + 4, 1, stW2, stW, stW3);
      }
      else
      {
        Radix4Fused<V>(v, 1, pfW + StageOffset(H), pfW + StageOffset(2 * H), pfW3 + StageOffset(2 * H));
        Radix4Fused<V>(v + 4, 1, pfW + StageOffset(H), pfW + StageOffset(2 * H), pfW3 + StageOffset(2 * H));
      }
      const typename V::T vT0 = CMul<V>(v[4], pfU);
      const typename V::T vT1 = CMul<V>(CMul<V>(v[5], pfU), afW8[0]);
      const typename V::T vP2 = V::SwapPairs(CMul<V>(v[6], pfU)); // times -i below
      const typename V::T vT3 = CMul<V>(CMul<V>(v[7], pfU), afW8[1]);
      V::Store(p0, V::Add(v[0], vT0));
      V::Store(p0 + 4 * Q, V::Sub(v[0], vT0));
      V::Store(p0 + Q, V::Add(v[1], vT1));
      V::Store(p0 + 5 * Q, V::Sub(v[1], vT1));
      V::Store(p0 + 2 * Q, V::SubI(v[2], vP2));
      V::Store(p0 + 6 * Q, V::AddI(v[2], vP2));
      V::Store(p0 + 3 * Q, V::Add(v[3], vT3));
      V::Store(p0 + 7 * Q, V::Sub(v[3], vT3));
    }
  }
}

inline uint32_t ReverseBits(uint32_t uiValue, uint32_t uiBits)
{
  uint32_t uiR = 0;
  for (uint32_t b = 0; b < uiBits; ++b)
    uiR |= ((uiValue >> b) & 1u) << (uiBits - 1 - b);
  return uiR;
}

// Blocks of at least 8192 samples (64 KB) are read tile by tile; smaller ones
// sit in the first-level cache anyway.
constexpr uint32_t kTileFromBits = 12;

// Calls Group(m) for every m < uiHalf that is a multiple of 8 (uiHalf >= 8).
// Output m reads input rev(m), so large sizes go tile by tile: with
// m = hi | mid | lo (3 bits at each end), rev(m) = rev(lo) | rev(mid) | rev(hi),
// the 64 m of one mid read 8 whole cache lines of each input half, and taking
// mid in bit-reversed order makes those reads run forward through the input.
template <class F> inline void ForEachOctet(uint32_t uiHalf, F &&Group)
{
  uint32_t uiBits = 0;
  while ((1u << uiBits) < uiHalf)
    ++uiBits;
  if (uiBits < kTileFromBits)
  {
    for (uint32_t m = 0; m < uiHalf; m += 8)
      Group(m);
    return;
  }
  const uint32_t uiMidBits = uiBits - 6;
  for (uint32_t uiMidRev = 0; uiMidRev < (1u << uiMidBits); ++uiMidRev)
  {
    const uint32_t uiMid = ReverseBits(uiMidRev, uiMidBits) << 3;
    for (uint32_t uiHi = 0; uiHi < 8; ++uiHi)
      Group((uiHi << (uiBits - 3)) | uiMid);
  }
}

// Calls Pair(m) for every even m < uiHalf, octet by octet as above.
template <class F> inline void ForEachPair(uint32_t uiHalf, F &&Pair)
{
  if (uiHalf < 8)
  {
    for (uint32_t m = 0; m < uiHalf; m += 2)
      Pair(m);
    return;
  }
  ForEachOctet(uiHalf,
               [&](uint32_t m)
               {
                 for (uint32_t uiLo = 0; uiLo < 8; uiLo += 2)
                   Pair(m | uiLo);
               });
}

// Float offset of the w^3 twiddles (radix-4 kernels) in a table for size N;
// they follow the stage twiddles in the same layout, stage 2h holding h of them.
inline uint32_t CubeOffset(uint32_t uiN)
{
  return StageOffset(uiN < 8 ? 8 : uiN);
}

// Split copies of the twiddles for the AVX2+FMA kernel's split sweeps, after
// the w^3 table: stage h's real parts from float 2h on, its imaginary parts h
// floats later; then, from 2N on, stage H's w^3 (H/2 of them) from H on, real
// then imaginary parts. The values are the tables' own, from h = 16 and
// H = 32 on, each eight in the order of SplitLane.
constexpr uint32_t kSplitFromHalf = 16;
// Sizes from which the AVX2+FMA kernel runs split (below it measured no
// faster).
constexpr uint32_t kSplitFrom = 512;
constexpr uint32_t SplitLane(uint32_t m)
{
  return m == 2 ? 4 : m == 3 ? 5 : m == 4 ? 2 : m == 5 ? 3 : m;
}
inline uint32_t SplitTwiddleOffset(uint32_t uiN)
{
  return 2 * CubeOffset(uiN);
}
inline uint32_t SplitTwiddleFloats(uint32_t uiN)
{
  return uiN < 8 ? 0 : 3 * uiN;
}

// The forward 4-point DFT in place on v[0], v[s], v[2s], v[3s] (fused kernels).
template <class V> inline void Dft4T(typename V::T *v, uint32_t s)
{
  const typename V::T vS0 = V::Add(v[0], v[2 * s]), vS1 = V::Sub(v[0], v[2 * s]);
  const typename V::T vS2 = V::Add(v[s], v[3 * s]);
  const typename V::T vP = V::SwapPairs(V::Sub(v[s], v[3 * s]));
  v[0] = V::Add(vS0, vS2);
  v[s] = V::SubI(vS1, vP);
  v[2 * s] = V::Sub(vS0, vS2);
  v[3 * s] = V::AddI(vS1, vP);
}

// Dft4T with v[0] and v[s] still to be weighted by vW0 and vW1, each
// product fused into the add and the subtract it enters.
template <class V> inline void Dft4WeightedT(typename V::T *v, uint32_t s, typename V::T vW0, typename V::T vW1)
{
  const typename V::T vS0 = V::MulAdd(v[0], vW0, v[2 * s]), vS1 = V::MulSub(v[0], vW0, v[2 * s]);
  const typename V::T vS2 = V::MulAdd(v[s], vW1, v[3 * s]);
  const typename V::T vP = V::SwapPairs(V::MulSub(v[s], vW1, v[3 * s]));
  v[0] = V::Add(vS0, vS2);
  v[s] = V::SubI(vS1, vP);
  v[2 * s] = V::Sub(vS0, vS2);
  v[3 * s] = V::AddI(vS1, vP);
}

// The 16-point DFT of the first stages on the 16 samples of kComplex lanes
// in v (not yet weighted; pw null: no window, else the weight of sample n at
// pw + n uiWinStride), the 16 bins of each lane stored to its row at
// pfRow + puiLane[u]. afW[e]: W16^e in every lane.
template <class V>
__attribute__((always_inline)) inline void Dft16RowsT(typename V::T *v, const float *pw, uint64_t uiWinStride,
                                                      const float (*afW)[kTwiddleBlockFloats], float *pfRow,
                                                      const uint64_t *puiLane)
{
  // 16 = 4 x 4: DFTs over n1 of the samples n2 + 4 n1, twiddles
  // W16^(n2 k1), DFTs over n2; bin k1 + 4 k2 ends in v[4 k1 + k2].
  if (pw)
  {
    // Samples 8 .. 15 are weighted first; 0 .. 7 in the first butterflies'
    // fused multiply-adds.
#pragma GCC unroll 8
    for (uint32_t n = 8; n < 16; ++n)
      v[n] = V::Mul(v[n], V::Load(pw + n * uiWinStride));
#pragma GCC unroll 4
    for (uint32_t n2 = 0; n2 < 4; ++n2)
      Dft4WeightedT<V>(v + n2, 4, V::Load(pw + n2 * uiWinStride), V::Load(pw + (n2 + 4) * uiWinStride));
  }
  else
  {
#pragma GCC unroll 4
    for (uint32_t n2 = 0; n2 < 4; ++n2)
      Dft4T<V>(v + n2, 4);
  }
  v[5] = CMul<V>(v[5], afW[1]);
  v[6] = CMul<V>(v[6], afW[2]);
  v[7] = CMul<V>(v[7], afW[3]);
  v[9] = CMul<V>(v[9], afW[2]);
  v[10] = V::SwapPairs(v[10]); // times W16^4 = -i, the sign taken up below
  v[11] = CMul<V>(v[11], afW[6]);
  v[13] = CMul<V>(v[13], afW[3]);
  v[14] = CMul<V>(v[14], afW[6]);
  v[15] = CMul<V>(v[15], afW[9]);
  Dft4T<V>(v, 1);
  Dft4T<V>(v + 4, 1);
  {
    // Dft4T of v[8] .. v[11] with v[10] = -i x as SwapPairs(x).
    const typename V::T vS0 = V::SubI(v[8], v[10]), vS1 = V::AddI(v[8], v[10]);
    const typename V::T vS2 = V::Add(v[9], v[11]);
    const typename V::T vP = V::SwapPairs(V::Sub(v[9], v[11]));
    v[8] = V::Add(vS0, vS2);
    v[9] = V::SubI(vS1, vP);
    v[10] = V::Sub(vS0, vS2);
    v[11] = V::AddI(vS1, vP);
  }
  Dft4T<V>(v + 12, 1);
  if constexpr (V::kRowStore)
    V::StoreRows(v, pfRow, puiLane);
  else
  {
#pragma GCC unroll 4
    for (uint32_t q = 0; q < 4; ++q)
      V::StoreTransposed(v[q], v[4 + q], v[8 + q], v[12 + q], pfRow + 8 * q, puiLane);
  }
}

// The first four stages (fused kernels, N >= 16 kComplex), window included
// (pfWin: the window in natural order, each value twice; null: none),
// straight from the input. In the bit-reversed order they are the 16-point
// DFTs of the samples r, r + N/16, ... r + 15N/16 (r < N/16), each written to
// the 16 outputs from 16 rev(r) on, rev reversing log2(N/16) bits. kComplex
// consecutive r share the lanes of a register, so the DFT runs down the
// lanes with no reordering inside a register until V::StoreRows (kRowStore)
// or V::StoreTransposed hands each lane its outputs. The W16 twiddles come from stage 8 and the w^3 table.
// The AVX-512 kernel runs this one; the AVX2 kernel FirstStagesPairedT.
template <class V>
void FirstStagesT(const float *pfIn, const float *pfWin, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
                  float *pfOut)
{
  constexpr uint32_t K = V::kComplex;
  constexpr uint32_t kLaneBits = K == 4 ? 2 : 3;
  static_assert(V::kFused && (K == 4 || K == 8), "lanes as the rows are laid out");
  alignas(64) float afW[10][kTwiddleBlockFloats]; // afW[e]: W16^e in every lane
  const uint32_t auiUsed[] = {1, 2, 3, 6, 9};
  for (uint32_t e : auiUsed)
    BroadcastTwiddle(e < 8 ? TwiddleAt(pfTw + StageOffset(8), e)
                           : TwiddleAt(pfTw + CubeOffset(uiN) + StageOffset(8), e / 3),
                     K, afW[e]);
  const uint64_t uiStride = 2 * static_cast<uint64_t>(uiN / 16); // floats between samples of one DFT
  const uint32_t uiGroups = uiN / (16 * K);
  // Lane u of group t holds r = K t + u, whose outputs start at row
  // rev(r) = rev(t) + rev(u) N / (16 K) (rows of 16 outputs, 32 floats).
  uint64_t auiLane[K];
  for (uint32_t u = 0; u < K; ++u)
    auiLane[u] = 32 * static_cast<uint64_t>(uiGroups) * ReverseBits(u, kLaneBits);
  // The 16 input rows are too many streams for the hardware to foresee, and
  // the scattered order below is none it follows: the lines of the group
  // four lines' worth of groups on are asked for before they are read (the
  // first ones up front). Group(s) is the group taken s-th.
  constexpr uint32_t kLineFloats = 16;
  constexpr uint32_t kGroupsPerLine = kLineFloats / (2 * K) ? kLineFloats / (2 * K) : 1;
  constexpr uint32_t kAheadGroups = 4 * kGroupsPerLine;
  const auto RunGroups = [&](auto Group)
  {
    for (uint32_t s = 0; s < kAheadGroups && s < uiGroups; s += kGroupsPerLine)
      for (uint32_t n = 0; n < 16; ++n)
        __builtin_prefetch(pfIn + 2 * K * static_cast<uint64_t>(Group(s)) + n * uiStride, 0, 3);
    for (uint32_t s = 0; s < uiGroups; ++s)
    {
      const uint32_t t = Group(s);
      const float *p = pfIn + 2 * K * static_cast<uint64_t>(t);
      if (s % kGroupsPerLine == 0 && s + kAheadGroups < uiGroups)
      {
        const float *pfAhead = pfIn + 2 * K * static_cast<uint64_t>(Group(s + kAheadGroups));
#pragma GCC unroll 16
        for (uint32_t n = 0; n < 16; ++n)
          __builtin_prefetch(pfAhead + n * uiStride, 0, 3);
      }
      typename V::T v[16];
#pragma GCC unroll 16
      for (uint32_t n = 0; n < 16; ++n)
        v[n] = V::Load(p + n * uiStride);
      // 16 = 4 x 4: DFTs over n1 of the samples n2 + 4 n1, twiddles
      // W16^(n2 k1), DFTs over n2; bin k1 + 4 k2 ends in v[4 k1 + k2].
      if (pfWin)
      {
        // Samples 8 .. 15 are weighted first; 0 .. 7 in the first butterflies'
        // fused multiply-adds.
        const float *pw = pfWin + 2 * K * static_cast<uint64_t>(t);
#pragma GCC unroll 8
        for (uint32_t n = 8; n < 16; ++n)
          v[n] = V::Mul(v[n], V::Load(pw + n * uiStride));
#pragma GCC unroll 4
        for (uint32_t n2 = 0; n2 < 4; ++n2)
          Dft4WeightedT<V>(v + n2, 4, V::Load(pw + n2 * uiStride), V::Load(pw + (n2 + 4) * uiStride));
      }
      else
      {
#pragma GCC unroll 4
        for (uint32_t n2 = 0; n2 < 4; ++n2)
          Dft4T<V>(v + n2, 4);
      }
      v[5] = CMul<V>(v[5], afW[1]);
      v[6] = CMul<V>(v[6], afW[2]);
      v[7] = CMul<V>(v[7], afW[3]);
      v[9] = CMul<V>(v[9], afW[2]);
      v[10] = V::SwapPairs(v[10]); // times W16^4 = -i, the sign taken up below
      v[11] = CMul<V>(v[11], afW[6]);
      v[13] = CMul<V>(v[13], afW[3]);
      v[14] = CMul<V>(v[14], afW[6]);
      v[15] = CMul<V>(v[15], afW[9]);
      Dft4T<V>(v, 1);
      Dft4T<V>(v + 4, 1);
      {
        // Dft4T of v[8] .. v[11] with v[10] = -i x as SwapPairs(x).
        const typename V::T vS0 = V::SubI(v[8], v[10]), vS1 = V::AddI(v[8], v[10]);
        const typename V::T vS2 = V::Add(v[9], v[11]);
        const typename V::T vP = V::SwapPairs(V::Sub(v[9], v[11]));
        v[8] = V::Add(vS0, vS2);
        v[9] = V::SubI(vS1, vP);
        v[10] = V::Sub(vS0, vS2);
        v[11] = V::AddI(vS1, vP);
      }
      Dft4T<V>(v + 12, 1);
      float *pfRow = pfOut + 32 * static_cast<uint64_t>(puiRev[t << (kLaneBits + 3)]);
      if constexpr (V::kRowStore)
        V::StoreRows(v, pfRow, auiLane);
      else
      {
#pragma GCC unroll 4
        for (uint32_t q = 0; q < 4; ++q)
          V::StoreTransposed(v[q], v[4 + q], v[8 + q], v[12 + q], pfRow + 8 * q, auiLane);
      }
    }
  };
  // Groups t and t + 1 write rows rev(t) and rev(t + 1), which share their
  // low bits: in natural order the lines of neighbouring groups fall into the
  // same few sets of the first-level cache, and from 8192 points on the
  // stores of eight lanes (a whole line per row and lane) thrash them. From
  // kScatterFrom points on those groups go in steps of 5 instead (odd, so
  // every group comes once), which spreads both the rows written and the
  // input lines read over the sets. Below it, and with four lanes at every
  // size, the natural order measured faster.
  constexpr uint32_t kScatterFrom = 16384;
  if (K == 8 && uiN >= kScatterFrom)
    RunGroups([uiGroupMask = uiGroups - 1](uint32_t s) { return (s * 5) & uiGroupMask; });
  else
    RunGroups([](uint32_t s) { return s; });
}

// Sizes from which the AVX2+FMA kernel runs FirstStagesPairedT (and reads
// the window's third copy); below, FirstStagesT measured as fast.
constexpr uint32_t kPairedFirstStagesFrom = 8192;

// FirstStagesT with four lanes (AVX2 and FMA) from kPairedFirstStagesFrom
// points on, the same arithmetic, the memory read in another order. A group
// reads half of each of its 16 input lines and group t + 1 the other half;
// those lines are 4 KB or more apart, all in one set of the first-level
// cache, which holds fewer than 16: each line is read whole once, its second
// half kept aside (in the first-level cache) for the next group. The window
// comes in the order the groups read it (WindowBlockedOffset): a group's 16
// weights are eight whole lines in a row rather than halves of 16 lines in
// that same set.
template <class V>
void FirstStagesPairedT(const float *pfIn, const float *pfWin, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
                        float *pfOut)
{
  constexpr uint32_t K = V::kComplex;
  constexpr uint32_t kLaneBits = 2;
  static_assert(V::kFused && K == 4, "four lanes");
  alignas(64) float afW[10][kTwiddleBlockFloats]; // afW[e]: W16^e in every lane
  const uint32_t auiUsed[] = {1, 2, 3, 6, 9};
  for (uint32_t e : auiUsed)
    BroadcastTwiddle(e < 8 ? TwiddleAt(pfTw + StageOffset(8), e)
                           : TwiddleAt(pfTw + CubeOffset(uiN) + StageOffset(8), e / 3),
                     K, afW[e]);
  const uint64_t uiStride = 2 * static_cast<uint64_t>(uiN / 16); // floats between samples of one DFT
  const uint32_t uiGroups = uiN / (16 * K);
  uint64_t auiLane[K];
  for (uint32_t u = 0; u < K; ++u)
    auiLane[u] = 32 * static_cast<uint64_t>(uiGroups) * ReverseBits(u, kLaneBits);
  const auto Dft = [&](uint32_t t, typename V::T *v) __attribute__((always_inline))
  {
    Dft16RowsT<V>(v, pfWin ? pfWin + 32 * K * static_cast<uint64_t>(t) : nullptr, 2 * K, afW,
                  pfOut + 32 * static_cast<uint64_t>(puiRev[t << (kLaneBits + 3)]), auiLane);
  };
  // Lines four lines' worth of groups on are asked for before they are read
  // (the 16 streams are too many for the hardware to foresee).
  constexpr uint32_t kGroupsPerLine = 2, kAheadGroups = 4 * kGroupsPerLine;
  const auto Prefetch = [&](uint32_t t)
  {
    const float *pfAhead = pfIn + 2 * K * static_cast<uint64_t>(t);
#pragma GCC unroll 16
    for (uint32_t n = 0; n < 16; ++n)
      __builtin_prefetch(pfAhead + n * uiStride, 0, 3);
  };
  for (uint32_t t = 0; t < kAheadGroups && t < uiGroups; t += kGroupsPerLine)
    Prefetch(t);
  alignas(64) float afNext[16][2 * K];
  for (uint32_t t = 0; t < uiGroups; t += 2)
  {
    const float *p = pfIn + 2 * K * static_cast<uint64_t>(t);
    if (t + kAheadGroups < uiGroups)
      Prefetch(t + kAheadGroups);
    typename V::T v[16];
#pragma GCC unroll 16
    for (uint32_t n = 0; n < 16; ++n)
    {
      v[n] = V::Load(p + n * uiStride);
      V::Store(afNext[n], V::Load(p + n * uiStride + 2 * K));
    }
    Dft(t, v);
#pragma GCC unroll 16
    for (uint32_t n = 0; n < 16; ++n)
      v[n] = V::Load(afNext[n]);
    Dft(t + 1, v);
  }
}

// Stages uiFirst .. uiLen/2 over uiLen samples, two at a time where two remain.
// Stages narrower than V's register run with VS.
template <class V, class VS>
void StagesT(float *pfData, uint32_t uiLen, uint32_t uiFirst, const float *pfTw, const float *pfTw3)
{
  uint32_t h = uiFirst;
  // Radix-16 sweeps at h = 16 and 256. Wider ones would put their 16 loads in
  // one set of the first-level cache (a multiple of 4 KB apart).
  if constexpr (V::kFused)
    for (; 16 * h <= uiLen; h *= 16)
    {
      if (h == 16)
        StageQuadT<V, 16>(pfData, uiLen, pfTw, pfTw3);
      else if (h == 256)
        StageQuadT<V, 256>(pfData, uiLen, pfTw, pfTw3);
      else
        break;
    }
  // Three stages left: one radix-8 sweep (h as the fused kernels' block
  // sizes leave it).
  if constexpr (V::kFused)
    if (8 * h == uiLen && (h == 16 || h == 256 || h == 2048 || h == 4096 || h == 8192))
    {
      if (h == 16)
        StageOctT<V, 16>(pfData, uiLen, pfTw, pfTw3);
      else if (h == 256)
        StageOctT<V, 256>(pfData, uiLen, pfTw, pfTw3);
      else if (h == 2048)
        StageOctT<V, 2048>(pfData, uiLen, pfTw, pfTw3);
      else if (h == 4096)
        StageOctT<V, 4096>(pfData, uiLen, pfTw, pfTw3);
      else
        StageOctT<V, 8192>(pfData, uiLen, pfTw, pfTw3);
      return;
    }
  for (; 4 * h <= uiLen; h *= 4)
  {
    if (h >= V::kComplex)
      StagePairT<V>(pfData, uiLen, h, pfTw + StageOffset(h), pfTw + StageOffset(2 * h), pfTw3 + StageOffset(2 * h));
    else
      StagePairT<VS>(pfData, uiLen, h, pfTw + StageOffset(h), pfTw + StageOffset(2 * h), pfTw3 + StageOffset(2 * h));
  }
  if (2 * h <= uiLen)
  {
    if (h >= V::kComplex)
      StageT<V>(pfData, uiLen, h, pfTw + StageOffset(h));
    else
      StageT<VS>(pfData, uiLen, h, pfTw + StageOffset(h));
  }
}

// All stages from h = 4 on: those whose groups fit in uiBlock samples run
// block by block while the block stays in the first-level cache, the rest
// over the whole array.
template <class V, class VS = V>
void RunStagesT(float *pfData, uint32_t uiN, const float *pfTw, uint32_t uiBlock, uint32_t uiFirst = 4)
{
  if (uiN < 2 * uiFirst)
    return;
  if (uiBlock > uiN)
    uiBlock = uiN;
  const float *pfTw3 = pfTw + CubeOffset(uiN);
  for (uint32_t uiBase = 0; uiBase < uiN; uiBase += uiBlock)
    StagesT<V, VS>(pfData + 2 * static_cast<uint64_t>(uiBase), uiBlock, uiFirst, pfTw, pfTw3);
  if (uiBlock < uiN)
    StagesT<V, VS>(pfData, uiN, uiBlock, pfTw, pfTw3);
}

} // namespace
