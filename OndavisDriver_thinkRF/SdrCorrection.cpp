#include "SdrCorrection.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace SdrCorrectionKernel
{
void SumsScalar(const float *pfIq, uint32_t uiCount, StructSums &sSums)
{
  for (uint32_t n = 0; n < uiCount; ++n)
  {
    const double dI = pfIq[2 * n], dQ = pfIq[2 * n + 1];
    sSums.dI += dI;
    sSums.dQ += dQ;
    sSums.dII += dI * dI;
    sSums.dQQ += dQ * dQ;
  }
}

void ApplyScalar(float *pfIq, uint32_t uiCount, float fDcI, float fDcQ, float fGain, const float *pfPhasors)
{
  for (uint32_t n = 0; n < uiCount; ++n)
  {
    const float fI = pfIq[2 * n] - fDcI;
    const float fQ = (pfIq[2 * n + 1] - fDcQ) * fGain;
    const float fC = pfPhasors[2 * n], fS = pfPhasors[2 * n + 1];
    pfIq[2 * n] = fI * fC - fQ * fS;
    pfIq[2 * n + 1] = fQ * fC + fI * fS;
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
} // namespace SdrCorrectionKernel

namespace
{
constexpr double kPi = 3.14159265358979323846;

void Sums(bool bScalar, const float *pfIq, uint32_t uiCount, SdrCorrectionKernel::StructSums &sSums)
{
#if defined(__GNUC__) && defined(__x86_64__)
  if (!bScalar && SdrCorrectionKernel::HasAvx2())
    return SdrCorrectionKernel::SumsAvx2(pfIq, uiCount, sSums);
#endif
  (void)bScalar;
  SdrCorrectionKernel::SumsScalar(pfIq, uiCount, sSums);
}

void Apply(bool bScalar, float *pfIq, uint32_t uiCount, float fDcI, float fDcQ, float fGain, const float *pfPhasors)
{
#if defined(__GNUC__) && defined(__x86_64__)
  if (!bScalar && SdrCorrectionKernel::HasAvx2())
    return SdrCorrectionKernel::ApplyAvx2(pfIq, uiCount, fDcI, fDcQ, fGain, pfPhasors);
#endif
  (void)bScalar;
  SdrCorrectionKernel::ApplyScalar(pfIq, uiCount, fDcI, fDcQ, fGain, pfPhasors);
}
} // namespace

CSdrCorrection::CSdrCorrection()
{
  Configure(0, 0);
}

void CSdrCorrection::Configure(uint32_t uiFftSize, uint64_t ullSampleRate)
{
  m_ullSampleRate = ullSampleRate;
  // Without a turn the phasors are all 1: one short period serves.
  const uint32_t uiPeriod = uiFftSize ? 2 * uiFftSize : 64;
  if (uiPeriod != m_uiPeriod || !m_pfPhasors)
  {
    m_pfPhasors.reset(new (std::nothrow) float[2 * size_t(uiPeriod)]);
    m_uiPeriod = m_pfPhasors ? uiPeriod : 0;
  }
  for (uint32_t k = 0; k < m_uiPeriod; ++k)
  {
    // exp(j pi k / N): moves the spectrum up by half a bin.
    const double dAngle = uiFftSize ? kPi * double(k) / double(uiFftSize) : 0.0;
    m_pfPhasors[2 * k] = float(std::cos(dAngle));
    m_pfPhasors[2 * k + 1] = float(std::sin(dAngle));
  }
  Reset();
}

void CSdrCorrection::Reset()
{
  m_uiPhase = 0;
  m_ullSeen = 0;
  m_dDcI = m_dDcQ = m_dSqI = m_dSqQ = 0.0;
  m_dGain = 1.0;
}

void CSdrCorrection::Correct(float *pfIq, uint32_t uiCount)
{
  if (uiCount == 0 || !pfIq || m_uiPeriod == 0)
    return;
  SdrCorrectionKernel::StructSums sSums;
  Sums(m_bScalar, pfIq, uiCount, sSums);
  // Running means over everything since the reset, exponential once that
  // exceeds the time constant. The variances come from the mean squares and
  // the long-run DC, so that short chunks count as much as long ones.
  m_ullSeen += uiCount;
  const double dWindow = std::max(1.0, kTimeConstantS * double(m_ullSampleRate));
  const double dW = std::min(1.0, double(uiCount) / std::min(double(m_ullSeen), dWindow));
  m_dDcI += dW * (sSums.dI / uiCount - m_dDcI);
  m_dDcQ += dW * (sSums.dQ / uiCount - m_dDcQ);
  m_dSqI += dW * (sSums.dII / uiCount - m_dSqI);
  m_dSqQ += dW * (sSums.dQQ / uiCount - m_dSqQ);
  const double dVarI = m_dSqI - m_dDcI * m_dDcI, dVarQ = m_dSqQ - m_dDcQ * m_dDcQ;
  m_dGain = dVarQ > 0.0 && dVarI > 0.0 ? std::sqrt(dVarI / dVarQ) : 1.0;

  const float fDcI = float(m_dDcI), fDcQ = float(m_dDcQ), fGain = float(m_dGain);
  uint32_t uiDone = 0;
  while (uiDone < uiCount)
  {
    const uint32_t uiRun = std::min(uiCount - uiDone, m_uiPeriod - m_uiPhase);
    Apply(m_bScalar, pfIq + 2 * size_t(uiDone), uiRun, fDcI, fDcQ, fGain, m_pfPhasors.get() + 2 * size_t(m_uiPhase));
    uiDone += uiRun;
    m_uiPhase = (m_uiPhase + uiRun) % m_uiPeriod;
  }
}
