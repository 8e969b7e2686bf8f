#include "SdrCorrection.h"

#include "SdrSamples.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <new>

namespace SdrCorrectionKernel
{
namespace
{
template <typename T, bool bIndexed>
void SumsPlain(const T *pIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums)
{
  for (uint32_t n = 0; n < uiCount; ++n)
  {
    const float fI = float(pIq[2 * n]), fQ = float(pIq[2 * n + 1]);
    sSums.dI += fI;
    sSums.dQ += fQ;
    const double dDI = double(fI - fPrevI), dDQ = double(fQ - fPrevQ);
    sSums.dDII += dDI * dDI;
    sSums.dDQQ += dDQ * dDQ;
    sSums.dDIQ += dDI * dDQ;
    if (bIndexed)
    {
      sSums.dNI += double(n) * fI;
      sSums.dNQ += double(n) * fQ;
    }
    fPrevI = fI;
    fPrevQ = fQ;
  }
}

template <typename T>
void SumsOf(const T *pIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums, bool bIndexed)
{
  if (bIndexed)
    SumsPlain<T, true>(pIq, uiCount, fPrevI, fPrevQ, sSums);
  else
    SumsPlain<T, false>(pIq, uiCount, fPrevI, fPrevQ, sSums);
}
template <typename T> void TailOf(const T *pIq, uint32_t n, uint32_t uiCount, StructSums &sSums, bool bIndexed)
{
  StructSums sTail;
  SumsOf(pIq + 2 * size_t(n), uiCount - n, float(pIq[2 * size_t(n - 1)]), float(pIq[2 * size_t(n - 1) + 1]), sTail,
         bIndexed);
  sSums.dI += sTail.dI;
  sSums.dQ += sTail.dQ;
  sSums.dDII += sTail.dDII;
  sSums.dDQQ += sTail.dDQQ;
  sSums.dDIQ += sTail.dDIQ;
  if (bIndexed)
  {
    sSums.dNI += sTail.dNI + double(n) * sTail.dI;
    sSums.dNQ += sTail.dNQ + double(n) * sTail.dQ;
  }
}

} // namespace

void SumsScalar(const float *pfIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums, bool bIndexed)
{
  SumsOf(pfIq, uiCount, fPrevI, fPrevQ, sSums, bIndexed);
}

void SumsScalar(const int16_t *psIq, uint32_t uiCount, float fPrevI, float fPrevQ, StructSums &sSums, bool bIndexed)
{
  SumsOf(psIq, uiCount, fPrevI, fPrevQ, sSums, bIndexed);
}

void AddTailSums(const float *pfIq, uint32_t n, uint32_t uiCount, StructSums &sSums, bool bIndexed)
{
  TailOf(pfIq, n, uiCount, sSums, bIndexed);
}

void AddTailSums(const int16_t *psIq, uint32_t n, uint32_t uiCount, StructSums &sSums, bool bIndexed)
{
  TailOf(psIq, n, uiCount, sSums, bIndexed);
}

namespace
{
// The phasor of sample n: pfTurn[n] x (fC + j fS).
inline void PhasorAt(const float *pfTurn, uint32_t n, float fC, float fS, float &fPc, float &fPs)
{
  const float fTc = pfTurn[2 * n], fTs = pfTurn[2 * n + 1];
  fPc = fTc * fC - fTs * fS;
  fPs = fTs * fC + fTc * fS;
}
} // namespace

void ApplyScalar(float *pfIq, uint32_t uiCount, float fDcI, float fDcQ, float fGain, const float *pfTurn, float fC,
                 float fS)
{
  for (uint32_t n = 0; n < uiCount; ++n)
  {
    const float fI = pfIq[2 * n] - fDcI;
    const float fQ = (pfIq[2 * n + 1] - fDcQ) * fGain;
    float fPc, fPs;
    PhasorAt(pfTurn, n, fC, fS, fPc, fPs);
    pfIq[2 * n] = fI * fPc - fQ * fPs;
    pfIq[2 * n + 1] = fQ * fPc + fI * fPs;
  }
}

void ApplyIntoScalar(const int16_t *psIq, uint32_t uiCount, float fDcI, float fDcQ, float fGain, const float *pfTurn,
                     float fC, float fS, const float *pfWindow, float *pfOut)
{
  for (uint32_t n = 0; n < uiCount; ++n)
  {
    const float fI = float(psIq[2 * n]) - fDcI;
    const float fQ = (float(psIq[2 * n + 1]) - fDcQ) * fGain;
    float fPc, fPs;
    PhasorAt(pfTurn, n, fC, fS, fPc, fPs);
    float fRe = fI * fPc - fQ * fPs, fIm = fQ * fPc + fI * fPs;
    if (pfWindow)
    {
      fRe *= pfWindow[2 * n];
      fIm *= pfWindow[2 * n + 1];
    }
    pfOut[2 * n] = fRe;
    pfOut[2 * n + 1] = fIm;
  }
}

bool HasAvx2()
{
#if defined(__GNUC__) && defined(__x86_64__)
  static const bool bHas = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return bHas;
#else
  return false;
#endif
}

bool HasAvx512()
{
  return SdrSamples::HasAvx512(); // the same features as the conversion's
}
} // namespace SdrCorrectionKernel

namespace
{
constexpr double kPi = 3.14159265358979323846;

// The widest kernel the processor runs, unless the plain one is asked for.
template <typename T>
void Sums(bool bScalar, const T *pIq, uint32_t uiCount, float fPrevI, float fPrevQ,
          SdrCorrectionKernel::StructSums &sSums, bool bIndexed)
{
#if defined(__GNUC__) && defined(__x86_64__)
  if (!bScalar && SdrCorrectionKernel::HasAvx512())
    return SdrCorrectionKernel::SumsAvx512(pIq, uiCount, fPrevI, fPrevQ, sSums, bIndexed);
  if (!bScalar && SdrCorrectionKernel::HasAvx2())
    return SdrCorrectionKernel::SumsAvx2(pIq, uiCount, fPrevI, fPrevQ, sSums, bIndexed);
#endif
  (void)bScalar;
  SdrCorrectionKernel::SumsScalar(pIq, uiCount, fPrevI, fPrevQ, sSums, bIndexed);
}

void Apply(bool bScalar, float *pfIq, uint32_t uiCount, float fDcI, float fDcQ, float fGain, const float *pfTurn,
           float fC, float fS)
{
#if defined(__GNUC__) && defined(__x86_64__)
  if (!bScalar && SdrCorrectionKernel::HasAvx2())
    return SdrCorrectionKernel::ApplyAvx2(pfIq, uiCount, fDcI, fDcQ, fGain, pfTurn, fC, fS);
#endif
  (void)bScalar;
  SdrCorrectionKernel::ApplyScalar(pfIq, uiCount, fDcI, fDcQ, fGain, pfTurn, fC, fS);
}

void ApplyInto(bool bScalar, const int16_t *psIq, uint32_t uiCount, float fDcI, float fDcQ, float fGain,
               const float *pfTurn, float fC, float fS, const float *pfWindow, float *pfOut)
{
#if defined(__GNUC__) && defined(__x86_64__)
  if (!bScalar && SdrCorrectionKernel::HasAvx512())
    return SdrCorrectionKernel::ApplyIntoAvx512(psIq, uiCount, fDcI, fDcQ, fGain, pfTurn, fC, fS, pfWindow, pfOut);
  if (!bScalar && SdrCorrectionKernel::HasAvx2())
    return SdrCorrectionKernel::ApplyIntoAvx2(psIq, uiCount, fDcI, fDcQ, fGain, pfTurn, fC, fS, pfWindow, pfOut);
#endif
  (void)bScalar;
  SdrCorrectionKernel::ApplyIntoScalar(psIq, uiCount, fDcI, fDcQ, fGain, pfTurn, fC, fS, pfWindow, pfOut);
}

// Dolph-Chebyshev weights of n samples (n >= 2) whose sidelobes lie
// dSidelobe under their sum, scaled to a sum of 1: of the windows whose
// response stays below that level away from zero, the one with the narrowest
// main lobe. From the window's response sampled at n frequencies,
// T_{n-1}(x0 cos(pi k / n)), turned to the window's middle.
void DolphChebyshev(uint32_t n, double dSidelobe, double *pdW)
{
  n = std::min<uint32_t>(n, CSdrCorrection::kSweepDcDwells);
  const double dN1 = double(n - 1);
  const double dX0 = std::cosh(std::acosh(1.0 / dSidelobe) / dN1);
  const auto Chebyshev = [dN1](double dX)
  {
    if (std::fabs(dX) <= 1.0)
      return std::cos(dN1 * std::acos(dX));
    const double dValue = std::cosh(dN1 * std::acosh(std::fabs(dX)));
    return dX < 0.0 && (uint64_t(dN1) & 1u) ? -dValue : dValue;
  };
  std::array<double, CSdrCorrection::kSweepDcDwells> adResponse{};
  for (uint32_t k = 0; k < n; ++k)
    adResponse[k] = Chebyshev(dX0 * std::cos(kPi * double(k) / double(n)));
  double dSum = 0.0;
  for (uint32_t m = 0; m < n; ++m)
  {
    double dW = 0.0;
    for (uint32_t k = 0; k < n; ++k)
      dW += adResponse[k] * std::cos(kPi * double(k) * (2.0 * double(m) - dN1) / double(n));
    pdW[m] = dW;
    dSum += dW;
  }
  for (uint32_t m = 0; m < n; ++m)
    pdW[m] /= dSum;
}

// Phasors of no turn, for samples that cannot be corrected (no phasor table).
constexpr uint32_t kUnitPeriod = 64;
const float *UnitPhasors()
{
  static const auto s_afUnit = []
  {
    std::array<float, 2 * kUnitPeriod> af{};
    for (uint32_t k = 0; k < kUnitPeriod; ++k)
      af[2 * k] = 1.0f;
    return af;
  }();
  return s_afUnit.data();
}
} // namespace

CSdrCorrection::CSdrCorrection()
{
  Configure(0, 0);
}

void CSdrCorrection::Configure(uint32_t uiFftSize, uint64_t ullSampleRate, uint64_t ullSteps, uint32_t uiDwellSamples)
{
  m_ullSampleRate = ullSampleRate;
  m_uiDwellSamples = uiDwellSamples;
  m_uiFftSize = uiFftSize;
  // Without room for the steps' DC a sweep is corrected dwell by dwell.
  const bool bSweep = ullSteps > 1 && ullSteps <= std::numeric_limits<size_t>::max() / (2 * kSweepDcDwells);
  m_pSteps.reset(bSweep ? new (std::nothrow) StructStepDc[ullSteps] : nullptr);
  m_pdDwellMeans.reset(bSweep ? new (std::nothrow) double[2 * kSweepDcDwells * size_t(ullSteps)] : nullptr);
  if (bSweep && !m_pdDcWeights)
  {
    m_pdDcWeights.reset(new (std::nothrow) double[size_t(kSweepDcDwells) * (kSweepDcDwells + 1) / 2]);
    m_pucWeightsReady.reset(new (std::nothrow) uint8_t[kSweepDcDwells + 1]());
  }
  if (!m_pdDwellMeans || !m_pdDcWeights || !m_pucWeightsReady)
    m_pSteps.reset();
  m_ullSteps = m_pSteps ? ullSteps : 0;
  // A single tuning's DC blocks: the window's values at the knots.
  if (!m_pdKnots)
  {
    m_pdKnots.reset(new (std::nothrow) double[kDcKnots + 1]);
    if (m_pdKnots)
      for (uint32_t i = 0; i <= kDcKnots; ++i)
      {
        // Seven-term Blackman-Harris, periodic over the block: sidelobes
        // under -180 dB, zero on every whole bin of the block beyond the 7th.
        static constexpr double kA[7] = {0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803,
                                         0.01081174209837, 0.00077658482522, 0.00001388721735};
        double dW = 0.0;
        for (int k = 0; k < 7; ++k)
          dW += (k & 1 ? -kA[k] : kA[k]) * std::cos(2.0 * kPi * double(k) * double(i) / double(kDcKnots));
        m_pdKnots[i] = dW;
      }
  }
  m_uiKnotSamples =
      uint32_t(std::clamp<double>(std::round(kDcBlockS * double(ullSampleRate) / kDcKnots), 1.0, double(kPiece)));
  if (!m_pfTurn)
    m_pfTurn.reset(new (std::nothrow) float[2 * size_t(kTurnBlock)]);
  // exp(j pi n / N): moves the spectrum up by half a bin.
  Set_Turn(uiFftSize ? 0.5 / double(uiFftSize) : 0.0);
  Reset();
}

void CSdrCorrection::Set_Turn(double dTurnsPerSample)
{
  // A single tuning is set to the same turn at every step: its table stays.
  if (m_bTurnMade && dTurnsPerSample == m_dTurn)
    return;
  m_dTurn = dTurnsPerSample;
  const double dBlockAngle = 2.0 * kPi * std::fmod(m_dTurn * double(kTurnBlock), 1.0);
  m_dBlockC = std::cos(dBlockAngle);
  m_dBlockS = std::sin(dBlockAngle);
  m_bTurnMade = m_pfTurn != nullptr;
  if (!m_pfTurn)
    return;
  for (uint32_t n = 0; n < kTurnBlock; ++n)
  {
    const double dAngle = 2.0 * kPi * std::fmod(m_dTurn * double(n), 1.0);
    m_pfTurn[2 * n] = float(std::cos(dAngle));
    m_pfTurn[2 * n + 1] = float(std::sin(dAngle));
  }
}

void CSdrCorrection::Reset()
{
  m_uiRunSeed = kRunSeed;
  m_uiRunsLeft = 0;
  m_bRunsTiled = false;
  m_uiRunTarget = Raw_Next_Run_Target();
  for (uint64_t i = 0; i < m_ullSteps; ++i)
    m_pSteps[i] = StructStepDc();
  m_ullStep = 0;
  m_bStepDc = m_bStepGain = false;
  m_dDwellI = m_dDwellQ = m_dDwellWeight = 0.0;
  m_ullDwellCount = m_ullDwellStretch = 0;
  m_uiParts = 0;
  m_dDwellDII = m_dDwellDQQ = 0.0;
  m_ullDwellGainCount = 0;
  m_ullHeldBlocks = 0;
  Raw_Restart();
}

void CSdrCorrection::Break()
{
  m_bChainStart = true;
  // The engine drops the block begun: the next one starts after the gap.
  m_uiInBlock = 0;
  m_bHeld = false;
  if (m_ullSteps == 0)
    Raw_Restart_Block();
  else
    Raw_End_Stretch();
}

void CSdrCorrection::Start_Dwell(uint64_t ullStep)
{
  Raw_End_Dwell();
  if (m_ullSteps == 0)
  {
    // The same tuning again: only the phase, the differences and the DC's
    // block start anew (a block's window over a break would leave carriers).
    m_dPhaseC = 1.0;
    m_dPhaseS = 0.0;
    m_bChainStart = true;
    m_uiInBlock = 0;
    m_bHeld = false;
    Raw_Restart_Block();
    return;
  }
  Raw_Restart();
  Raw_Plan_Dwell_Runs(ullStep < m_ullSteps ? m_pSteps[ullStep].ullGainDwells : 0);
  m_ullStep = ullStep;
  const StructStepDc *pStep = ullStep < m_ullSteps ? &m_pSteps[ullStep] : nullptr;
  m_bStepGain = pStep && pStep->ullGainDwells > 0 && pStep->dDiffI > 0.0 && pStep->dDiffQ > 0.0;
  if (m_bStepGain)
  {
    const double dBound = std::pow(10.0, kGainBoundDb / 20.0);
    m_dGain = std::clamp(std::sqrt(pStep->dDiffI / pStep->dDiffQ), 1.0 / dBound, dBound);
    m_bApplyGain = Raw_Gain_Settled(std::log(m_dGain), pStep->dR, pStep->dRR,
                                    double(std::min<uint64_t>(pStep->ullGainDwells, kSweepGainDwells)));
  }
  // A step's first dwell is corrected with no DC: its own samples cannot
  // tell a carrier from it.
  m_bCircle = false;
  m_bStepTurning = false;
  m_bStepDc = pStep && pStep->ullDwells > 0;
  m_bApplyDc = m_bStepDc;
  if (m_bStepDc)
  {
    Raw_Step_Dc(ullStep, m_dGain, m_dDcI, m_dDcQ);
    m_bStepTurning = !m_bCircle && Raw_Step_Turning(ullStep, m_dDcI, m_dDcQ, m_dStepWaySquare);
  }
}

bool CSdrCorrection::Raw_Step_Turning(uint64_t ullStep, double dI, double dQ, double &dSquare) const
{
  const StructStepDc &sStep = m_pSteps[ullStep];
  if (sStep.ullLeftOut < kCircleDwells)
    return false;
  double dWayI = 0.0, dWayQ = 0.0, dLength = 0.0, dShortest = std::numeric_limits<double>::infinity();
  dSquare = 0.0;
  for (uint32_t j = 0; j < kCircleDwells; ++j)
  {
    const double dX = sStep.adLeftOut[2 * j] - dI, dY = sStep.adLeftOut[2 * j + 1] - dQ;
    const double dLeft = std::hypot(dX, dY);
    dWayI += dX;
    dWayQ += dY;
    dLength += dLeft;
    dSquare += dLeft * dLeft;
    dShortest = std::min(dShortest, dLeft);
  }
  dSquare /= kCircleDwells;
  // Every one of them as far out as the others (one that has gone leaves the
  // newest at the DC), and not all one way.
  return dLength > 0.0 && std::hypot(dWayI, dWayQ) <= kDcTurning * dLength &&
         dShortest * dShortest >= kDcKeeps * kDcKeeps * dSquare;
}

void CSdrCorrection::Raw_End_Dwell()
{
  Raw_End_Stretch();
  if (m_ullStep < m_ullSteps)
  {
    StructStepDc &sStep = m_pSteps[m_ullStep];
    // A dwell whose longest stretch is too short to hold a carrier off is
    // left out: its step's DC comes from its other dwells. Until the step
    // has had one long enough, it takes the short ones (its DC from them is
    // nearer than none, which leaves the receiver's own); the first dwell
    // long enough then replaces them.
    const bool bLongEnough =
        m_uiDwellSamples == 0 || double(m_ullDwellStretch) >= kDwellStretch * double(m_uiDwellSamples);
    // No block of this dwell nor of the step's one before took its DC, and
    // the two dwells' means lie together, apart from it: the DC holds what
    // the samples no longer do, and starts again from those two, also where
    // they were too broken to be taken (lost samples would otherwise keep
    // the stale DC for as long as they last). (A carrier that turns between
    // visits moves the means apart: its circle needs the visits before.)
    const bool bHeld = m_bStepDc && m_uiDwellBlocks > 0 && m_uiDwellHeld == m_uiDwellBlocks;
    if (bHeld && sStep.bHeld && sStep.bLast && m_dDwellWeight > 0.0 && sStep.ullDwells > 0)
    {
      const double dI = m_dDwellI / m_dDwellWeight, dQ = m_dDwellQ / m_dDwellWeight;
      if (std::hypot(dI - sStep.dLastI, dQ - sStep.dLastQ) <= kDcTogether * std::hypot(dI - m_dDcI, dQ - m_dDcQ))
      {
        double *pdSteps = m_pdDwellMeans.get() + 2 * size_t(m_ullStep) * kSweepDcDwells;
        pdSteps[0] = sStep.dLastI;
        pdSteps[1] = sStep.dLastQ;
        sStep.ullDwells = 1;
        sStep.bShortOnly = !sStep.bLastLong;
        sStep.ullLeftOut = 0;
      }
    }
    sStep.bHeld = bHeld;
    sStep.bLast = m_dDwellWeight > 0.0;
    if (sStep.bLast)
    {
      sStep.dLastI = m_dDwellI / m_dDwellWeight;
      sStep.dLastQ = m_dDwellQ / m_dDwellWeight;
      sStep.bLastLong = bLongEnough;
    }
    const bool bTaken = m_dDwellWeight > 0.0 && (bLongEnough || sStep.ullDwells == 0 || sStep.bShortOnly);
    // The dwells left out of the DC in a row: their means did not move it.
    if (bTaken)
      sStep.ullLeftOut = 0;
    else if (m_dDwellWeight > 0.0)
    {
      double *pdLeftOut = sStep.adLeftOut + 2 * size_t(sStep.ullLeftOut % kCircleDwells);
      pdLeftOut[0] = m_dDwellI / m_dDwellWeight;
      pdLeftOut[1] = m_dDwellQ / m_dDwellWeight;
      ++sStep.ullLeftOut;
    }
    if (bTaken)
    {
      if (bLongEnough && sStep.bShortOnly)
        sStep.ullDwells = 0;
      sStep.bShortOnly = !bLongEnough;
      double *pdMean =
          m_pdDwellMeans.get() + 2 * (size_t(m_ullStep) * kSweepDcDwells + size_t(sStep.ullDwells % kSweepDcDwells));
      pdMean[0] = m_dDwellI / m_dDwellWeight;
      pdMean[1] = m_dDwellQ / m_dDwellWeight;
      ++sStep.ullDwells;
    }
    if (m_ullDwellGainCount > 0 && m_dDwellDII > 0.0 && m_dDwellDQQ > 0.0)
    {
      ++sStep.ullGainDwells;
      const double dW = 1.0 / double(std::min<uint64_t>(sStep.ullGainDwells, kSweepGainDwells));
      sStep.dDiffI += dW * (m_dDwellDII / double(m_ullDwellGainCount) - sStep.dDiffI);
      sStep.dDiffQ += dW * (m_dDwellDQQ / double(m_ullDwellGainCount) - sStep.dDiffQ);
      const double dR = 0.5 * std::log(m_dDwellDII / m_dDwellDQQ);
      sStep.dR += dW * (dR - sStep.dR);
      sStep.dRR += dW * (dR * dR - sStep.dRR);
    }
  }
  m_dDwellI = m_dDwellQ = m_dDwellWeight = 0.0;
  m_ullDwellCount = m_ullDwellStretch = 0;
  m_uiParts = 0;
  m_dDwellDII = m_dDwellDQQ = 0.0;
  m_ullDwellGainCount = 0;
  m_uiDwellBlocks = m_uiDwellHeld = 0;
}

void CSdrCorrection::Raw_Step_Dc(uint64_t ullStep, double dGain, double &dI, double &dQ)
{
  const uint64_t ullDwells = m_pSteps[ullStep].ullDwells;
  const uint32_t n = uint32_t(std::min<uint64_t>(ullDwells, kSweepDcDwells));
  m_bCircle = Raw_Circle_Centre(ullStep, n, dGain, dI, dQ);
  if (m_bCircle)
    return;
  const double *pdW = Raw_Dc_Weights(n);
  const double *pdMeans = m_pdDwellMeans.get() + 2 * size_t(ullStep) * kSweepDcDwells;
  dI = dQ = 0.0;
  for (uint32_t j = 0; j < n; ++j)
  {
    const size_t p = size_t((ullDwells - n + j) % kSweepDcDwells); // oldest first
    dI += pdW[j] * pdMeans[2 * p];
    dQ += pdW[j] * pdMeans[2 * p + 1];
  }
}

namespace
{
// Sums over points (x, y), z = x^2 + y^2, for Kasa's circle fit.
struct StructCircleSums
{
  double dX = 0.0, dY = 0.0, dXX = 0.0, dYY = 0.0, dXY = 0.0, dZ = 0.0, dZX = 0.0, dZY = 0.0, dZZ = 0.0;
  void Add(double x, double y)
  {
    const double z = x * x + y * y;
    dX += x;
    dY += y;
    dXX += x * x;
    dYY += y * y;
    dXY += x * y;
    dZ += z;
    dZX += z * x;
    dZY += z * y;
    dZZ += z * z;
  }
};

// Kasa's fit of x^2 + y^2 + a x + b y + c = 0 over m points, in the least
// squares: the centre (-a / 2, -b / 2) and the squared radius, when the
// centre's standard error (from the fit's own residuals) is within
// dError of the radius; false otherwise (too few points, on a line, all in
// one place, or a centre not sure).
bool FitCircle(const StructCircleSums &sSums, uint32_t m, double dError, double &dCx, double &dCy, double &dR2)
{
  if (m < 4)
    return false;
  const double dM = double(m);
  // The normal equations' matrix (symmetric) and its adjugate.
  const double a00 = sSums.dXX, a01 = sSums.dXY, a02 = sSums.dX, a11 = sSums.dYY, a12 = sSums.dY, a22 = dM;
  const double c00 = a11 * a22 - a12 * a12, c01 = a02 * a12 - a01 * a22, c02 = a01 * a12 - a02 * a11;
  const double c11 = a00 * a22 - a02 * a02, c12 = a01 * a02 - a00 * a12, c22 = a00 * a11 - a01 * a01;
  const double dDet = a00 * c00 + a01 * c01 + a02 * c02;
  // Singular where the points lie on a line or in one place: the
  // determinant is m times that of their scatter around their mean.
  const double dSpread = a00 + a11 - (a02 * a02 + a12 * a12) / dM;
  if (!(dDet > 1e-12 * dSpread * dSpread * dM) || !std::isfinite(dDet))
    return false;
  const double r0 = -sSums.dZX, r1 = -sSums.dZY, r2 = -sSums.dZ;
  const double a = (c00 * r0 + c01 * r1 + c02 * r2) / dDet;
  const double b = (c01 * r0 + c11 * r1 + c12 * r2) / dDet;
  const double c = (c02 * r0 + c12 * r1 + c22 * r2) / dDet;
  dCx = -0.5 * a;
  dCy = -0.5 * b;
  dR2 = dCx * dCx + dCy * dCy - c;
  if (!(dR2 > 0.0) || !std::isfinite(dR2))
    return false;
  // Sum of (z + a x + b y + c)^2 from the sums.
  const double dResidual = sSums.dZZ + a * a * a00 + b * b * a11 + c * c * dM + 2.0 * a * b * a01 + 2.0 * a * c * a02 +
                           2.0 * b * c * a12 + 2.0 * a * sSums.dZX + 2.0 * b * sSums.dZY + 2.0 * c * sSums.dZ;
  const double dVariance = std::max(0.0, dResidual) / (dM - 3.0) / 4.0 * (c00 + c11) / dDet;
  return dVariance <= dError * dError * dR2;
}
} // namespace

bool CSdrCorrection::Raw_Circle_Centre(uint64_t ullStep, uint32_t uiCount, double dGain, double &dI, double &dQ) const
{
  if (uiCount < kCircleDwells)
    return false;
  const uint64_t ullDwells = m_pSteps[ullStep].ullDwells;
  const double *pdMeans = m_pdDwellMeans.get() + 2 * size_t(ullStep) * kSweepDcDwells;
  // Newest first, around the newest so that the sums keep their digits; Q
  // scaled by the gain, which would make the circle an ellipse.
  const size_t pNewest = size_t((ullDwells - 1) % kSweepDcDwells);
  const double dX0 = pdMeans[2 * pNewest], dY0 = pdMeans[2 * pNewest + 1] * dGain;
  const auto Point = [&](uint32_t uiBack, double &dX, double &dY)
  {
    const size_t p = size_t((ullDwells - 1 - uiBack) % kSweepDcDwells);
    dX = pdMeans[2 * p] - dX0;
    dY = pdMeans[2 * p + 1] * dGain - dY0;
  };
  // A carrier that came up lately leaves the older means at the centre, and
  // one that turns little from visit to visit needs a long run to show its
  // arc: runs of the newest kCircleDwells, twice as many, and so on up to
  // all, each fitted from the sums as they grow.
  struct StructFit
  {
    uint32_t uiCount;
    double dCx, dCy, dR2;
  };
  std::array<StructFit, 16> astFits{}; // 6, 12, ... 96 and all: seven at most
  size_t nFits = 0;
  StructCircleSums sSums;
  for (uint32_t j = 0, uiNext = kCircleDwells; j < uiCount; ++j)
  {
    double dX, dY;
    Point(j, dX, dY);
    sSums.Add(dX, dY);
    if (j + 1 != uiNext)
      continue;
    StructFit &stFit = astFits[nFits];
    if (FitCircle(sSums, j + 1, kCircleError, stFit.dCx, stFit.dCy, stFit.dR2))
    {
      stFit.uiCount = j + 1;
      nFits = std::min(nFits + 1, astFits.size() - 1);
    }
    uiNext = 2 * uiNext > uiCount && uiNext < uiCount ? uiCount : 2 * uiNext;
  }
  // The longest run whose means lie on its circle and around it: an arc of
  // a tenth of a turn or more (any smooth path of the means has a circle
  // that fits a short piece of it), and that moved from visit to visit:
  // three places make a circle, and means of visits before the carrier came
  // up lie all in one (the DC), on the circle through it and two later ones.
  while (nFits-- > 0)
  {
    const StructFit &stFit = astFits[nFits];
    const double dR = std::sqrt(stFit.dR2), dStep2 = kCircleStep * kCircleStep * stFit.dR2;
    double dMiss = 0.0, dDirX = 0.0, dDirY = 0.0, dLastX = 0.0, dLastY = 0.0;
    uint32_t uiMoves = 0;
    bool bOn = true;
    for (uint32_t j = 0; j < stFit.uiCount && bOn; ++j)
    {
      double dX, dY;
      Point(j, dX, dY);
      const double dToX = dX - stFit.dCx, dToY = dY - stFit.dCy, dTo = std::sqrt(dToX * dToX + dToY * dToY);
      bOn = dTo > 0.0;
      dMiss += (dTo - dR) * (dTo - dR);
      dDirX += dToX / dTo;
      dDirY += dToY / dTo;
      if (j > 0 && (dX - dLastX) * (dX - dLastX) + (dY - dLastY) * (dY - dLastY) > dStep2)
        ++uiMoves;
      dLastX = dX;
      dLastY = dY;
    }
    if (bOn && dMiss <= kCircleResidual * kCircleResidual * stFit.dR2 * stFit.uiCount &&
        std::sqrt(dDirX * dDirX + dDirY * dDirY) <= kCircleSpread * stFit.uiCount &&
        uiMoves >= kCircleMoves * (stFit.uiCount - 1))
    {
      dI = dX0 + stFit.dCx;
      dQ = (dY0 + stFit.dCy) / dGain;
      return true;
    }
  }
  return false;
}

const double *CSdrCorrection::Raw_Dc_Weights(uint32_t n)
{
  double *pdW = m_pdDcWeights.get() + size_t(n) * (n - 1) / 2;
  if (!m_pucWeightsReady[n])
  {
    if (n == 1)
      pdW[0] = 1.0;
    else
      DolphChebyshev(n, kDcSidelobe, pdW);
    m_pucWeightsReady[n] = 1;
  }
  return pdW;
}

void CSdrCorrection::Raw_Restart()
{
  m_dPhaseC = 1.0;
  m_dPhaseS = 0.0;
  m_ullSeen = 0;
  m_bChainStart = true;
  m_dDcI = m_dDcQ = 0.0;
  m_dDiffI = m_dDiffQ = 0.0;
  m_ullGainSeen = 0;
  m_sRun = SdrCorrectionKernel::StructSums();
  m_uiRunCount = 0;
  m_bRunLeadIn = false;
  m_uiHeld = 0;
  m_dRunLevel = 0.0;
  m_dGain = 1.0;
  m_bApplyDc = m_bApplyGain = false;
  m_dRunR = m_dRunRR = 0.0;
  m_ullGainRuns = 0;
  m_ullDcBlocks = 0;
  m_uiInBlock = 0;
  m_bHeld = false;
  m_ullHeldRun = 0;
  m_dWayI = m_dWayQ = m_dWayLength = m_dWaySquare = m_dWayWeight = 0.0;
  Raw_Restart_Block();
}

void CSdrCorrection::Raw_Restart_Block()
{
  for (uint32_t i = 0; i < kDcOverlap; ++i)
    m_adBlockI[i] = m_adBlockQ[i] = m_adBlockWeight[i] = 0.0;
  m_ullBlockPos = 0;
}

bool CSdrCorrection::Raw_Gain_Settled(double dLogGain, double dR, double dRR, double dParts)
{
  // The spread of a few parts says little of their error.
  if (!(dParts >= double(kGainParts)))
    return false;
  const double dError = std::sqrt(std::max(0.0, dRR - dR * dR) / (dParts - 1.0));
  // Only an imbalance that stands clear of none is corrected, however small
  // its error: a strong carrier drags the estimate of a balanced receiver by
  // more than its image in the samples, and the correction would put one
  // there. kGainSignificance standard errors of a normal mean, widened for a
  // mean of few parts as Student's t is (its Cornish-Fisher expansion).
  const double z = kGainSignificance, dNu = dParts - 1.0;
  const double dT =
      z + (z * z * z + z) / (4.0 * dNu) + (5.0 * std::pow(z, 5.0) + 16.0 * z * z * z + 3.0 * z) / (96.0 * dNu * dNu);
  return std::fabs(dLogGain) > dT * dError;
}

void CSdrCorrection::Raw_Applied(float &fDcI, float &fDcQ, float &fGain) const
{
  const bool bDc = m_bApplyDc && !m_bHeld;
  fDcI = bDc ? float(m_dDcI) : 0.0f;
  fDcQ = bDc ? float(m_dDcQ) : 0.0f;
  fGain = m_bApplyGain ? float(m_dGain) : 1.0f;
}

void CSdrCorrection::Raw_Judge_Dc(double dMeanI, double dMeanQ)
{
  m_bHeld = false;
  // A step whose DC is the centre of its carrier's circle tells the two
  // apart: its DC is taken out also where the carrier's mean partly
  // cancels it in the block.
  if (!m_bApplyDc || (m_ullSteps > 0 && m_bCircle))
    return;
  // What the block holds at the tuned frequency with the DC taken out and
  // without: the first may not exceed the second by more than kDcRiseDb.
  const double dGain = m_bApplyGain ? m_dGain : 1.0;
  const double dWayI = dMeanI - m_dDcI, dWayQ = (dMeanQ - m_dDcQ) * dGain;
  const double dLeft = std::hypot(dWayI, dWayQ);
  const double dHeld = std::hypot(dMeanI, dMeanQ * dGain);
  m_bHeld = dLeft > std::pow(10.0, kDcRiseDb / 20.0) * dHeld;
  if (m_ullSteps > 0 && m_bHeld && m_bStepTurning)
    m_bHeld = dLeft * dLeft < kDcKeeps * kDcKeeps * m_dStepWaySquare;
  if (m_ullSteps == 0)
  {
    // A carrier that is there turns around the receiver's DC: the blocks'
    // ways from the estimate point every way and keep their length, also
    // where the carrier and the DC cancel in a block, which then holds less
    // there than the carrier alone. A gone one leaves them at the DC: they
    // shrink and all point one way. A block like those before it, whose ways
    // turned, is corrected.
    const bool bKnown = m_dWayWeight >= kDcTurnKnown; // blocks enough since the estimate (re)started
    if (m_bHeld && bKnown)
    {
      const double dMeanLength = m_dWayLength / m_dWayWeight, dSquare = m_dWaySquare / m_dWayWeight;
      const bool bTurning = std::hypot(m_dWayI, m_dWayQ) / m_dWayWeight <= kDcTurning * dMeanLength;
      m_bHeld = !(bTurning && dLeft * dLeft >= kDcKeeps * kDcKeeps * dSquare);
    }
    const double dSamples = double(m_uiFftSize > 0 ? m_uiFftSize : kPiece);
    const double dNew = -std::expm1(-dSamples / (kDcTurnS * double(std::max<uint64_t>(1, m_ullSampleRate))));
    m_dWayI += dNew * (dWayI - m_dWayI);
    m_dWayQ += dNew * (dWayQ - m_dWayQ);
    m_dWayLength += dNew * (dLeft - m_dWayLength);
    m_dWaySquare += dNew * (dLeft * dLeft - m_dWaySquare);
    m_dWayWeight += dNew * (1.0 - m_dWayWeight);
  }
  m_ullHeldBlocks += m_bHeld;
  if (!m_bHeld)
    m_ullHeldRun = 0;
  else if (m_ullHeldRun == 0)
  {
    m_dHeldFirstI = dMeanI;
    m_dHeldFirstQ = dMeanQ;
  }
  m_dHeldLastI = dMeanI;
  m_dHeldLastQ = dMeanQ;
  if (m_ullSteps > 0)
  {
    ++m_uiDwellBlocks;
    m_uiDwellHeld += m_bHeld;
  }
}

void CSdrCorrection::Raw_Restart_Dc()
{
  m_dWayI = m_dWayQ = m_dWayLength = m_dWaySquare = m_dWayWeight = 0.0;
  m_ullSeen = 0;
  m_ullDcBlocks = 0;
  m_bApplyDc = false;
  m_bHeld = false;
  m_ullHeldRun = 0;
  Raw_Restart_Block();
}

void CSdrCorrection::Raw_Add_Block(uint32_t uiCount, const SdrCorrectionKernel::StructSums &sSums)
{
  // Every open block, started a kDcOverlap-th of a block after the one
  // before: the piece lies between two of its knots, where the weights are a
  // line, which the plain and the index-weighted sums take exactly.
  const uint64_t ullH = m_uiKnotSamples, ullHop = ullH * (kDcKnots / kDcOverlap);
  const uint64_t ullHops = m_ullBlockPos / ullHop;
  const double dCount = double(uiCount);
  for (uint64_t m = 0; m < kDcOverlap && m <= ullHops; ++m)
  {
    const size_t nSlot = size_t((ullHops - m) % kDcOverlap);
    const uint64_t ullInBlock = m_ullBlockPos - (ullHops - m) * ullHop;
    const uint64_t ullKnot = ullInBlock / ullH;
    const double dSlope = (m_pdKnots[ullKnot + 1] - m_pdKnots[ullKnot]) / double(ullH);
    const double dFirst = m_pdKnots[ullKnot] + dSlope * double(ullInBlock - ullKnot * ullH);
    m_adBlockI[nSlot] += dFirst * sSums.dI + dSlope * sSums.dNI;
    m_adBlockQ[nSlot] += dFirst * sSums.dQ + dSlope * sSums.dNQ;
    m_adBlockWeight[nSlot] += dFirst * dCount + dSlope * dCount * (dCount - 1.0) / 2.0;
  }
  m_ullBlockPos += uiCount;
  if (m_ullBlockPos % ullHop != 0 || m_ullBlockPos < ullHop * kDcOverlap)
    return;
  // The oldest block is full: into the DC, and its slot starts the next.
  const size_t nSlot = size_t((m_ullBlockPos / ullHop) % kDcOverlap);
  if (m_adBlockWeight[nSlot] > 0.0)
  {
    ++m_ullDcBlocks;
    const double dHopS = kDcBlockS / kDcOverlap;
    const double dW = 1.0 / std::min(double(m_ullDcBlocks), std::max(1.0, std::round(kDcTimeConstantS / dHopS)));
    // The first block replaces the running mean taken until then.
    m_dDcI += dW * (m_adBlockI[nSlot] / m_adBlockWeight[nSlot] - m_dDcI);
    m_dDcQ += dW * (m_adBlockQ[nSlot] / m_adBlockWeight[nSlot] - m_dDcQ);
    m_bApplyDc = true;
  }
  m_adBlockI[nSlot] = m_adBlockQ[nSlot] = m_adBlockWeight[nSlot] = 0.0;
}

void CSdrCorrection::Raw_Judge_Run()
{
  if (m_bRunLeadIn)
  {
    m_sRun = SdrCorrectionKernel::StructSums();
    m_uiRunCount = 0;
    Raw_Next_Run();
    return;
  }
  const double dII = m_sRun.dDII, dQQ = m_sRun.dDQQ;
  const double dBound = std::pow(10.0, kGainBoundDb / 20.0);
  const double dLevel = (dII + dQQ) / double(std::max(1u, m_uiRunCount));
  const bool bStep =
      m_dRunLevel > 0.0 && (dLevel > kGainLevelStep * m_dRunLevel || kGainLevelStep * dLevel < m_dRunLevel);
  m_dRunLevel = dLevel;
  if (bStep)
  {
    m_sRun = SdrCorrectionKernel::StructSums();
    m_uiRunCount = 0;
    Raw_Next_Run();
    return;
  }
  bool bCircular = dII > 0.0 && dQQ > 0.0;
  if (bCircular)
  {
    const double dRatio = std::sqrt(dII / dQQ);
    bCircular = std::fabs(m_sRun.dDIQ) <= kCircularCorrelation * std::sqrt(dII * dQQ) && dRatio <= dBound &&
                dRatio >= 1.0 / dBound;
  }
  // A run far off the runs before it (a signal that changed within it, one
  // part circular and one not) is left out as well.
  if (bCircular && !m_bStepGain && m_ullGainRuns >= kGainOutlierRuns)
  {
    const double dSpread = std::sqrt(std::max(0.0, m_dRunRR - m_dRunR * m_dRunR));
    bCircular = std::fabs(0.5 * std::log(dII / dQQ) - m_dRunR) <= kGainOutlier * dSpread + kGainSettled;
  }
  if (bCircular && m_ullSteps > 0)
  {
    m_dDwellDII += dII;
    m_dDwellDQQ += dQQ;
    m_ullDwellGainCount += m_uiRunCount;
  }
  if (bCircular && !m_bStepGain)
  {
    m_ullGainSeen += m_uiRunCount;
    const double dWindow = std::max(1.0, kTimeConstantS * double(m_ullSampleRate));
    const double dW = std::min(1.0, double(m_uiRunCount) / std::min(double(m_ullGainSeen), dWindow));
    m_dDiffI += dW * (dII / m_uiRunCount - m_dDiffI);
    m_dDiffQ += dW * (dQQ / m_uiRunCount - m_dDiffQ);
    const double dR = 0.5 * std::log(dII / dQQ);
    m_dRunR += dW * (dR - m_dRunR);
    m_dRunRR += dW * (dR * dR - m_dRunRR);
    ++m_ullGainRuns;
    if (m_dDiffI > 0.0 && m_dDiffQ > 0.0)
    {
      m_dGain = std::clamp(std::sqrt(m_dDiffI / m_dDiffQ), 1.0 / dBound, dBound);
      // Runs in the mean: those seen, at most a window's worth.
      const double dRuns = std::min(double(m_ullGainRuns), std::max(1.0, dWindow / double(kGainRun)));
      m_bApplyGain = Raw_Gain_Settled(std::log(m_dGain), m_dRunR, m_dRunRR, dRuns);
    }
  }
  else if (!bCircular)
    ++m_uiHeld;
  m_sRun = SdrCorrectionKernel::StructSums();
  m_uiRunCount = 0;
  Raw_Next_Run();
}

void CSdrCorrection::Raw_Plan_Dwell_Runs(uint64_t ullVisit)
{
  m_bRunsTiled = m_uiDwellSamples > 0;
  if (!m_bRunsTiled)
  {
    // The block not known: a random count of samples left out, then runs of
    // random length.
    m_uiRunsLeft = 0;
    m_bRunLeadIn = true;
    m_uiRunTarget = 1 + Raw_Next_Run_Target() % kGainRun;
    return;
  }
  // The stretch taken is the dwell less an edge, moved within the dwell from
  // visit to visit by the golden ratio's multiples of that edge: a carrier's
  // drag then turns from visit to visit, even where the carrier meets every
  // visit at the same phase, so that the visits' mean leaves it and their
  // spread shows it.
  const uint32_t uiEdge = std::max(1u, std::min(kGainRun, m_uiDwellSamples / 16));
  const double dPlace = std::fmod(double(ullVisit % (uint64_t(1) << 32)) * 0.6180339887498949, 1.0);
  const uint32_t uiIn = std::min(uiEdge - 1, uint32_t(dPlace * double(uiEdge)));
  const uint32_t uiStretch = m_uiDwellSamples - (uiEdge - 1);
  m_uiRunsLeft = std::max(1u, (uiStretch + kGainRun / 2) / kGainRun);
  m_uiTileRun = uiStretch / m_uiRunsLeft;
  m_uiTileLast = uiStretch - (m_uiRunsLeft - 1) * m_uiTileRun;
  m_bRunLeadIn = uiIn > 0;
  m_uiRunTarget = uiIn;
  if (!m_bRunLeadIn)
    Raw_Next_Run();
}

void CSdrCorrection::Raw_Next_Run()
{
  m_bRunLeadIn = false;
  if (m_uiRunsLeft > 0)
  {
    m_uiRunTarget = m_uiRunsLeft == 1 ? m_uiTileLast : m_uiTileRun;
    --m_uiRunsLeft;
  }
  else if (m_bRunsTiled)
  {
    // The dwell's runs are all in: the rest of it is left out.
    m_bRunLeadIn = true;
    m_uiRunTarget = std::numeric_limits<uint32_t>::max() / 2;
  }
  else
    m_uiRunTarget = Raw_Next_Run_Target();
}

uint32_t CSdrCorrection::Raw_Next_Run_Target()
{
  // xorshift32: the same lengths for the same stream, however it is handed over.
  m_uiRunSeed ^= m_uiRunSeed << 13;
  m_uiRunSeed ^= m_uiRunSeed >> 17;
  m_uiRunSeed ^= m_uiRunSeed << 5;
  return kGainRun / 2 + m_uiRunSeed % kGainRun;
}

uint32_t CSdrCorrection::Raw_Piece_Length(uint32_t uiLeft) const
{
  // Piece by piece, so that the correction finds in the cache what the sums
  // have just read. In a sweep a piece also ends where the dwell's window
  // turns down or ends.
  uint32_t uiPiece = std::min(kPiece, uiLeft);
  // Nor does a piece run on into the engine's next block, which is judged
  // by its own samples.
  if (m_uiFftSize > 0)
    uiPiece = std::min(uiPiece, m_uiFftSize - m_uiInBlock);
  const uint64_t ullHalf = m_uiDwellSamples / 2;
  if (m_ullSteps > 0 && m_uiDwellSamples > 0)
  {
    const uint64_t ullEdge = m_ullDwellCount < ullHalf ? ullHalf : m_uiDwellSamples;
    if (m_ullDwellCount < ullEdge)
      uiPiece = uint32_t(std::min<uint64_t>(uiPiece, ullEdge - m_ullDwellCount));
  }
  return uiPiece;
}

void CSdrCorrection::Correct(float *pfIq, uint32_t uiCount)
{
  if (!pfIq || !m_pfTurn)
    return;
  for (uint32_t uiDone = 0; uiDone < uiCount;)
  {
    const uint32_t uiPiece = Raw_Piece_Length(uiCount - uiDone);
    Raw_Correct_Piece(pfIq + 2 * size_t(uiDone), uiPiece);
    uiDone += uiPiece;
  }
}

void CSdrCorrection::Correct_Into(const int16_t *psIq, uint32_t uiCount, ISdrSampleSink &clSink)
{
  if (!psIq)
    return;
  if (!m_pfTurn)
  {
    // No phasor table: the samples go in as they are, as Correct leaves them.
    for (uint32_t uiDone = 0; uiDone < uiCount;)
    {
      uint32_t uiRoom = 0;
      const float *pfWindow = nullptr;
      float *pfOut = clSink.Sink_Room(uiRoom, pfWindow);
      if (!pfOut || uiRoom == 0)
        return;
      const uint32_t uiRun = std::min({uiCount - uiDone, uiRoom, kUnitPeriod});
      ApplyInto(m_bScalar, psIq + 2 * size_t(uiDone), uiRun, 0.0f, 0.0f, 1.0f, UnitPhasors(), 1.0f, 0.0f, pfWindow,
                pfOut);
      clSink.Sink_Filled(uiRun);
      uiDone += uiRun;
    }
    return;
  }
  for (uint32_t uiDone = 0; uiDone < uiCount;)
  {
    const uint32_t uiPiece = Raw_Piece_Length(uiCount - uiDone);
    Raw_Correct_Piece_Into(psIq + 2 * size_t(uiDone), uiPiece, clSink);
    uiDone += uiPiece;
  }
}

uint64_t CSdrCorrection::Raw_Dwell_Part() const
{
  const uint64_t ullDwell = m_uiDwellSamples;
  return std::max<uint64_t>(kDwellPartMin, (ullDwell + kDwellKnots - 1) / kDwellKnots);
}

uint32_t CSdrCorrection::Raw_Dwell_Room() const
{
  if (m_ullSteps == 0 || m_uiDwellSamples == 0 || m_ullDwellCount >= m_uiDwellSamples)
    return std::numeric_limits<uint32_t>::max();
  // Parts are counted from the stretch's first sample; the block's middle
  // and end are knots as well.
  const uint64_t ullPart = Raw_Dwell_Part(), ullFirst = m_uiParts ? m_asParts[0].ullFirst : m_ullDwellCount;
  uint64_t ullEdge =
      std::min<uint64_t>(ullFirst + ((m_ullDwellCount - ullFirst) / ullPart + 1) * ullPart, m_uiDwellSamples);
  if (m_ullDwellCount < m_uiDwellSamples / 2)
    ullEdge = std::min<uint64_t>(ullEdge, m_uiDwellSamples / 2);
  return uint32_t(ullEdge - m_ullDwellCount);
}

void CSdrCorrection::Raw_Add_Dwell(uint32_t uiCount, const SdrCorrectionKernel::StructSums &sSums)
{
  const uint64_t ullPos = m_ullDwellCount;
  m_ullDwellCount += uiCount;
  // The block not known: a plain mean. Samples beyond it weigh nothing.
  if (m_uiDwellSamples == 0)
  {
    m_dDwellI += sSums.dI;
    m_dDwellQ += sSums.dQ;
    m_dDwellWeight += double(uiCount);
    return;
  }
  if (ullPos >= m_uiDwellSamples)
    return;
  // The sums lie within one part (Raw_Dwell_Room): a new one begins at a
  // knot (counted from the stretch's first sample, and the block's middle)
  // and after a gap.
  const bool bKnot =
      m_uiParts == 0 || (ullPos - m_asParts[0].ullFirst) % Raw_Dwell_Part() == 0 || ullPos == m_uiDwellSamples / 2;
  if ((m_uiParts == 0 || bKnot) && m_uiParts < std::size(m_asParts))
    m_asParts[m_uiParts++] = StructDwellPart{ullPos, 0, 0.0, 0.0, 0.0, 0.0};
  StructDwellPart &sPart = m_asParts[m_uiParts - 1];
  const double dOffset = double(ullPos - sPart.ullFirst);
  sPart.dI += sSums.dI;
  sPart.dQ += sSums.dQ;
  sPart.dNI += sSums.dNI + dOffset * sSums.dI;
  sPart.dNQ += sSums.dNQ + dOffset * sSums.dQ;
  sPart.ullCount += uiCount;
}

void CSdrCorrection::Raw_End_Stretch()
{
  if (m_uiParts == 0)
    return;
  const StructDwellPart &sLast = m_asParts[m_uiParts - 1];
  const uint64_t ullFirst = m_asParts[0].ullFirst, ullEnd = sLast.ullFirst + sLast.ullCount;
  // The triangle rises from the stretch's first sample to its middle and
  // falls to its end, both knots, so that its weights are a line over every
  // part: over the whole block from the middle of the block, over a broken
  // stretch over its first whole even number of parts (what is left beyond,
  // less than two parts, is left out).
  uint64_t ullMiddle = m_uiDwellSamples / 2, ullWindowEnd = m_uiDwellSamples;
  if (ullFirst != 0 || ullEnd != m_uiDwellSamples)
  {
    const uint64_t ullPart = Raw_Dwell_Part();
    ullMiddle = ullFirst + (ullEnd - ullFirst) / (2 * ullPart) * ullPart;
    ullWindowEnd = ullFirst + 2 * (ullMiddle - ullFirst);
  }
  if (ullWindowEnd - ullFirst > m_ullDwellStretch)
  {
    double dI = 0.0, dQ = 0.0, dWeight = 0.0;
    for (uint32_t i = 0; i < m_uiParts && m_asParts[i].ullFirst < ullWindowEnd; ++i)
    {
      const StructDwellPart &sPart = m_asParts[i];
      double dFirst = double(sPart.ullFirst - ullFirst), dSlope = 1.0;
      if (sPart.ullFirst >= ullMiddle)
      {
        dFirst = double(ullWindowEnd - sPart.ullFirst);
        dSlope = -1.0;
      }
      const double dCount = double(sPart.ullCount);
      dI += dFirst * sPart.dI + dSlope * sPart.dNI;
      dQ += dFirst * sPart.dQ + dSlope * sPart.dNQ;
      dWeight += dFirst * dCount + dSlope * dCount * (dCount - 1.0) / 2.0;
    }
    m_dDwellI = dI;
    m_dDwellQ = dQ;
    m_dDwellWeight = dWeight;
    m_ullDwellStretch = ullWindowEnd - ullFirst;
  }
  m_uiParts = 0;
}

void CSdrCorrection::Raw_Take_Sums(const SdrCorrectionKernel::StructSums &sSums, uint32_t uiCount, float fLastI,
                                   float fLastQ)
{
  m_fPrevI = fLastI;
  m_fPrevQ = fLastQ;
  // DC: a swept step's from its earlier dwells; otherwise running means over
  // everything since the retune, exponential once that exceeds the time
  // constant.
  m_ullSeen += uiCount;
  if (m_ullSteps > 0)
    Raw_Add_Dwell(uiCount, sSums);
  else if (m_pdKnots)
    Raw_Add_Block(uiCount, sSums);
  if (!m_bStepDc && m_ullDcBlocks == 0)
  {
    const double dWindow = std::max(1.0, kTimeConstantS * double(m_ullSampleRate));
    const double dW = std::min(1.0, double(uiCount) / std::min(double(m_ullSeen), dWindow));
    m_dDcI += dW * (sSums.dI / uiCount - m_dDcI);
    m_dDcQ += dW * (sSums.dQ / uiCount - m_dDcQ);
  }
  // Gain: judged run by run, whatever the chunking.
  m_sRun.dDII += sSums.dDII;
  m_sRun.dDQQ += sSums.dDQQ;
  m_sRun.dDIQ += sSums.dDIQ;
  m_uiRunCount += uiCount;
  if (m_uiRunCount >= m_uiRunTarget)
    Raw_Judge_Run();
}

template <typename T> void CSdrCorrection::Raw_Estimate(const T *pIq, uint32_t uiCount)
{
  // Index-weighted sums only where a window needs them; a single tuning's
  // taken knot by knot of its DC blocks' window, where its weights are a
  // line, a swept dwell's part by part.
  const bool bBlocks = m_ullSteps == 0 && m_pdKnots;
  const bool bWindowed = (m_ullSteps > 0 && m_uiDwellSamples > 0) || bBlocks;
  // A piece that begins an engine's block judges it: its mean with a
  // triangle that rises to its middle and falls to its end.
  const bool bJudge = m_uiInBlock == 0;
  const uint32_t uiMiddle = uiCount / 2;
  double dTriI = 0.0, dTriQ = 0.0, dTriWeight = 0.0;
  for (uint32_t uiDone = 0; uiDone < uiCount;)
  {
    uint32_t uiPart = uiCount - uiDone;
    if (bBlocks)
      uiPart = std::min<uint32_t>(uiPart, m_uiKnotSamples - uint32_t(m_ullBlockPos % m_uiKnotSamples));
    else if (bWindowed)
      uiPart = std::min(uiPart, Raw_Dwell_Room());
    uiPart = std::min(uiPart, m_uiRunTarget - std::min(m_uiRunTarget - 1, m_uiRunCount));
    if (bJudge && uiDone < uiMiddle)
      uiPart = std::min(uiPart, uiMiddle - uiDone);
    const T *pPart = pIq + 2 * size_t(uiDone);
    SdrCorrectionKernel::StructSums sSums;
    Sums(m_bScalar, pPart, uiPart, m_fPrevI, m_fPrevQ, sSums, bWindowed || bJudge);
    if (bJudge)
    {
      // Weights n + 1 up to the middle, uiCount - n from there.
      const double dCount = double(uiPart), dRamp = dCount * (dCount - 1.0) / 2.0;
      const bool bRising = uiDone < uiMiddle;
      const double dFirst = bRising ? double(uiDone) + 1.0 : double(uiCount - uiDone), dSlope = bRising ? 1.0 : -1.0;
      dTriI += dFirst * sSums.dI + dSlope * sSums.dNI;
      dTriQ += dFirst * sSums.dQ + dSlope * sSums.dNQ;
      dTriWeight += dFirst * dCount + dSlope * dRamp;
    }
    Raw_Take_Sums(sSums, uiPart, float(pPart[2 * size_t(uiPart - 1)]), float(pPart[2 * size_t(uiPart - 1) + 1]));
    uiDone += uiPart;
  }
  if (bJudge && dTriWeight > 0.0)
    Raw_Judge_Dc(dTriI / dTriWeight, dTriQ / dTriWeight);
  if (m_uiFftSize > 0)
    m_uiInBlock = (m_uiInBlock + uiCount) % m_uiFftSize;
  if (m_bHeld)
  {
    m_ullHeldRun += uiCount;
    // A single tuning's estimate that no block took for a DC block's time,
    // while the blocks' means stayed together, apart from it (a carrier
    // near the tuned frequency that turns moves them apart: the estimate
    // leaves it once it has seen it turn).
    if (m_ullSteps == 0 && double(m_ullHeldRun) >= kDcBlockS * double(m_ullSampleRate))
    {
      if (std::hypot(m_dHeldLastI - m_dHeldFirstI, m_dHeldLastQ - m_dHeldFirstQ) <=
          kDcTogether * std::hypot(m_dHeldLastI - m_dDcI, m_dHeldLastQ - m_dDcQ))
        Raw_Restart_Dc();
      else
        m_ullHeldRun = 0; // judged again over the next stretch
    }
  }
}

void CSdrCorrection::Raw_Correct_Piece(float *pfIq, uint32_t uiCount)
{
  // The first sample of a stream has no difference of its own.
  if (m_bChainStart)
  {
    m_fPrevI = pfIq[0];
    m_fPrevQ = pfIq[1];
    m_bChainStart = false;
  }
  Raw_Estimate(pfIq, uiCount);

  float fDcI, fDcQ, fGain;
  Raw_Applied(fDcI, fDcQ, fGain);
  for (uint32_t uiFirst = 0; uiFirst < uiCount; uiFirst += kTurnBlock)
  {
    const uint32_t uiBlock = std::min(kTurnBlock, uiCount - uiFirst);
    float fC, fS;
    Raw_Turn_Block(uiBlock, fC, fS);
    Apply(m_bScalar, pfIq + 2 * size_t(uiFirst), uiBlock, fDcI, fDcQ, fGain, m_pfTurn.get(), fC, fS);
  }
}

void CSdrCorrection::Raw_Turn_Block(uint32_t uiBlock, float &fC, float &fS)
{
  fC = float(m_dPhaseC);
  fS = float(m_dPhaseS);
  // The phase runs on by a whole block's turn, known since Set_Turn; only a
  // piece's last part block needs a sine and cosine of its own.
  double dC = m_dBlockC, dS = m_dBlockS;
  if (uiBlock != kTurnBlock)
  {
    const double dAngle = 2.0 * kPi * std::fmod(m_dTurn * double(uiBlock), 1.0);
    dC = std::cos(dAngle);
    dS = std::sin(dAngle);
  }
  const double dNextC = m_dPhaseC * dC - m_dPhaseS * dS, dNextS = m_dPhaseS * dC + m_dPhaseC * dS;
  // Back onto the unit circle (to first order, enough for a rounding's
  // drift): over a long dwell the products' roundings would change the level.
  const double dNorm = 1.5 - 0.5 * (dNextC * dNextC + dNextS * dNextS);
  m_dPhaseC = dNextC * dNorm;
  m_dPhaseS = dNextS * dNorm;
}

void CSdrCorrection::Raw_Correct_Piece_Into(const int16_t *psIq, uint32_t uiCount, ISdrSampleSink &clSink)
{
  if (m_bChainStart)
  {
    m_fPrevI = float(psIq[0]);
    m_fPrevQ = float(psIq[1]);
    m_bChainStart = false;
  }
  Raw_Estimate(psIq, uiCount);

  // The piece again, from the cache, block by block: corrected, weighted and
  // written where the sink wants it, in runs that end where its room does.
  float fDcI, fDcQ, fGain;
  Raw_Applied(fDcI, fDcQ, fGain);
  for (uint32_t uiFirst = 0; uiFirst < uiCount; uiFirst += kTurnBlock)
  {
    const uint32_t uiBlock = std::min(kTurnBlock, uiCount - uiFirst);
    float fC, fS;
    Raw_Turn_Block(uiBlock, fC, fS);
    for (uint32_t uiDone = 0; uiDone < uiBlock;)
    {
      uint32_t uiRoom = 0;
      const float *pfWindow = nullptr;
      float *pfOut = clSink.Sink_Room(uiRoom, pfWindow);
      const bool bTaken = pfOut && uiRoom > 0; // otherwise dropped, the phase running on
      const uint32_t uiRun = bTaken ? std::min(uiBlock - uiDone, uiRoom) : uiBlock - uiDone;
      if (bTaken)
      {
        ApplyInto(m_bScalar, psIq + 2 * (size_t(uiFirst) + uiDone), uiRun, fDcI, fDcQ, fGain,
                  m_pfTurn.get() + 2 * size_t(uiDone), fC, fS, pfWindow, pfOut);
        clSink.Sink_Filled(uiRun);
      }
      uiDone += uiRun;
    }
  }
}
