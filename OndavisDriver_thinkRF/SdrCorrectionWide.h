// The sample correction's wide kernels, written once for a vector type V:
// K = V::kSamples samples per register of 2K floats (V::T; I and Q
// alternating), K doubles in V::D. Included only by the file built for V's
// instruction set (SdrCorrectionAvx2.cpp, SdrCorrectionAvx512.cpp), inside an
// unnamed namespace there, so that each instruction set gets its own copy.
// No include guard on purpose.

// Sums of a chunk (see SdrCorrectionKernel::StructSums). Lanes (I, Q, I, Q,
// ...) in single precision, two registers of K samples per turn: sums,
// squared differences and the cross products dI dQ (in both lanes of a
// pair). Each lane takes one value per turn and goes into the double sums
// every kFlush samples: at most 256 values, so sums of 16-bit samples stay
// exact and the squares lose a few parts in 10^7, far below what the gain
// needs. The index-weighted sums come from the running sums added up turn by
// turn (a lane's value of turn j is counted K' - j times over K' turns) and
// from each lane's place within its turn.
template <class V, typename TIn, bool bIndexed>
void SumsWide(const TIn *pIq, uint32_t uiCount, float fPrevI, float fPrevQ, SdrCorrectionKernel::StructSums &sSums)
{
  using T = typename V::T;
  using D = typename V::D;
  constexpr uint32_t kTurn = 2 * V::kSamples;
  constexpr uint32_t kFlush = 2048;
  if (uiCount == 0)
    return;
  // The first sample against the one before the chunk, the rest against
  // their neighbours in the chunk.
  SdrCorrectionKernel::SumsScalar(pIq, 1, fPrevI, fPrevQ, sSums, bIndexed);
  const T vPlaceA = V::Places(0.0f), vPlaceB = V::Places(float(V::kSamples));
  D vSumD = V::ZeroD(), vSqD = V::ZeroD(), vXD = V::ZeroD(), vIdxD = V::ZeroD();
  uint32_t n = 1;
  while (n + kTurn <= uiCount)
  {
    const uint32_t uiFirst = n;
    const uint32_t uiEnd = std::min(uiCount, n + kFlush);
    T vSumA = V::Zero(), vSumB = V::Zero(), vSqA = V::Zero(), vSqB = V::Zero();
    T vXA = V::Zero(), vXB = V::Zero(), vRunA = V::Zero(), vRunB = V::Zero();
    for (; n + kTurn <= uiEnd; n += kTurn)
    {
      const TIn *p = pIq + 2 * size_t(n);
      const T vA = V::Load(p), vB = V::Load(p + kTurn);
      const T vDA = V::Sub(vA, V::Load(p - 2));
      const T vDB = V::Sub(vB, V::Load(p + kTurn - 2));
      vSumA = V::Add(vSumA, vA);
      vSumB = V::Add(vSumB, vB);
      if (bIndexed)
      {
        vRunA = V::Add(vRunA, vSumA);
        vRunB = V::Add(vRunB, vSumB);
      }
      vSqA = V::MulAdd(vDA, vDA, vSqA);
      vSqB = V::MulAdd(vDB, vDB, vSqB);
      vXA = V::MulAdd(vDA, V::SwapPairs(vDA), vXA);
      vXB = V::MulAdd(vDB, V::SwapPairs(vDB), vXB);
    }
    const D vSums = V::AddD(V::Widen(vSumA), V::Widen(vSumB));
    if (bIndexed)
    {
      // sum over turns j of (first + kTurn j + place) x
      //   = (first + kTurn K') S - kTurn R + place S
      const double dTurns = double((n - uiFirst) / kTurn);
      const D vBase = V::SetD(double(uiFirst) + double(kTurn) * dTurns);
      const D vRuns = V::AddD(V::Widen(vRunA), V::Widen(vRunB));
      const D vPlaces = V::AddD(V::Widen(V::Mul(vSumA, vPlaceA)), V::Widen(V::Mul(vSumB, vPlaceB)));
      vIdxD = V::AddD(vIdxD, V::AddD(V::SubD(V::MulD(vBase, vSums), V::MulD(V::SetD(double(kTurn)), vRuns)), vPlaces));
    }
    vSumD = V::AddD(vSumD, vSums);
    vSqD = V::AddD(vSqD, V::AddD(V::Widen(vSqA), V::Widen(vSqB)));
    vXD = V::AddD(vXD, V::AddD(V::Widen(vXA), V::Widen(vXB)));
  }
  V::AddEvenOdd(vSumD, sSums.dI, sSums.dQ);
  V::AddEvenOdd(vSqD, sSums.dDII, sSums.dDQQ);
  double dUnused = 0.0;
  V::AddEvenOdd(vXD, sSums.dDIQ, dUnused); // both lanes of a pair hold dI dQ
  if (bIndexed)
    V::AddEvenOdd(vIdxD, sSums.dNI, sSums.dNQ);
  if (n < uiCount)
    SdrCorrectionKernel::AddTailSums(pIq, n, uiCount, sSums, bIndexed);
}

template <class V, typename TIn>
void SumsWideOf(const TIn *pIq, uint32_t uiCount, float fPrevI, float fPrevQ, SdrCorrectionKernel::StructSums &sSums,
                bool bIndexed)
{
  if (bIndexed)
    SumsWide<V, TIn, true>(pIq, uiCount, fPrevI, fPrevQ, sSums);
  else
    SumsWide<V, TIn, false>(pIq, uiCount, fPrevI, fPrevQ, sSums);
}

// The correction of a register of samples: (v - dc) x (1, gain), turned by
// the phasors pfTurn[n] x (c + j s) of the block's start phase, both
// complex products as (a c - b s, b c + a s).
template <class V> struct CTurn
{
  typename V::T vDc, vScale, vCos, vSin;
  CTurn(float fDcI, float fDcQ, float fGain, float fC, float fS)
      : vDc(V::Pairs(fDcI, fDcQ)), vScale(V::Pairs(1.0f, fGain)), vCos(V::Pairs(fC, fC)), vSin(V::Pairs(fS, fS))
  {
  }
  typename V::T operator()(typename V::T v, const float *pfTurn) const
  {
    const typename V::T vAb = V::Mul(V::Sub(v, vDc), vScale);
    const typename V::T vTurn = V::Load(pfTurn);
    const typename V::T vPh = V::MulAddSub(vTurn, vCos, V::Mul(V::SwapPairs(vTurn), vSin));
    return V::MulAddSub(vAb, V::DupEven(vPh), V::Mul(V::SwapPairs(vAb), V::DupOdd(vPh)));
  }
};

// ApplyIntoScalar K samples at a time.
template <class V>
void ApplyIntoWide(const int16_t *psIq, uint32_t uiCount, float fDcI, float fDcQ, float fGain, const float *pfTurn,
                   float fC, float fS, const float *pfWindow, float *pfOut)
{
  const CTurn<V> clTurn(fDcI, fDcQ, fGain, fC, fS);
  uint32_t n = 0;
  for (; n + V::kSamples <= uiCount; n += V::kSamples)
  {
    typename V::T v = clTurn(V::Load(psIq + 2 * size_t(n)), pfTurn + 2 * size_t(n));
    if (pfWindow)
      v = V::Mul(v, V::Load(pfWindow + 2 * size_t(n)));
    V::Store(pfOut + 2 * size_t(n), v);
  }
  SdrCorrectionKernel::ApplyIntoScalar(psIq + 2 * size_t(n), uiCount - n, fDcI, fDcQ, fGain, pfTurn + 2 * size_t(n), fC,
                                       fS, pfWindow ? pfWindow + 2 * size_t(n) : nullptr, pfOut + 2 * size_t(n));
}
