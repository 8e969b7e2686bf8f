// The two stage kinds of a resampler chain: rational L/M polyphase stages and
// symmetric-filter decimators.

#include "Resampler.h"

#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#define RESAMPLER_SSE2 1
#endif

namespace
{

// Work buffers hold at most this many floats; larger stage descriptions are
// refused rather than left to the allocator's overcommit.
constexpr uint64_t kMaxFloats = uint64_t(1) << 31;

std::unique_ptr<float[]> ZeroedFloats(uint64_t ullCount)
{
  if (ullCount == 0 || ullCount > kMaxFloats)
    return nullptr;
  return std::unique_ptr<float[]>(new (std::nothrow) float[static_cast<size_t>(ullCount)]());
}

// y[c] = sum over i < uiTaps of pfTab[i*C + c] * pfWin[i*C + c].
template <int C> inline void Dot(const float *pfTab, const float *pfWin, uint32_t uiTaps, float *pfY)
{
  const uint32_t uiFloats = uiTaps * C;
  uint32_t i = 0;
  float afAcc[4] = {0.0f, 0.0f, 0.0f, 0.0f};
#if RESAMPLER_SSE2
  __m128 vAcc0 = _mm_setzero_ps();
  __m128 vAcc1 = _mm_setzero_ps();
  for (; i + 8 <= uiFloats; i += 8)
  {
    vAcc0 = _mm_add_ps(vAcc0, _mm_mul_ps(_mm_loadu_ps(pfTab + i), _mm_loadu_ps(pfWin + i)));
    vAcc1 = _mm_add_ps(vAcc1, _mm_mul_ps(_mm_loadu_ps(pfTab + i + 4), _mm_loadu_ps(pfWin + i + 4)));
  }
  _mm_storeu_ps(afAcc, _mm_add_ps(vAcc0, vAcc1));
#endif
  for (; i < uiFloats; i += C)
    for (int c = 0; c < C; ++c)
      afAcc[c] += pfTab[i + c] * pfWin[i + c];
  if constexpr (C == 1)
  {
    pfY[0] = (afAcc[0] + afAcc[1]) + (afAcc[2] + afAcc[3]);
  }
  else
  {
    pfY[0] = afAcc[0] + afAcc[2];
    pfY[1] = afAcc[1] + afAcc[3];
  }
}

// Symmetric filter over the window pfBase[0 .. H] (H = T - 1):
// y[c] = sum over k < T/2 of h[k] * (x[k] + x[H - k]) + centre * x[H/2] (odd T).
template <int C>
inline void FoldedDot(const float *pfHalf, uint32_t uiHalf, bool bOdd, float fCentre, const float *pfBase, uint32_t uiH,
                      float *pfY)
{
  uint32_t k = 0;
  float afAcc[4] = {0.0f, 0.0f, 0.0f, 0.0f};
#if RESAMPLER_SSE2
  constexpr uint32_t kStep = 4 / C; // samples per register
  __m128 vAcc = _mm_setzero_ps();
  for (; k + kStep <= uiHalf; k += kStep)
  {
    const __m128 vLo = _mm_loadu_ps(pfBase + k * C);
    __m128 vHi = _mm_loadu_ps(pfBase + (uiH - k - (kStep - 1)) * C);
    if constexpr (C == 1)
      vHi = _mm_shuffle_ps(vHi, vHi, _MM_SHUFFLE(0, 1, 2, 3));
    else
      vHi = _mm_shuffle_ps(vHi, vHi, _MM_SHUFFLE(1, 0, 3, 2));
    vAcc = _mm_add_ps(vAcc, _mm_mul_ps(_mm_loadu_ps(pfHalf + k * C), _mm_add_ps(vLo, vHi)));
  }
  _mm_storeu_ps(afAcc, vAcc);
#endif
  for (; k < uiHalf; ++k)
    for (int c = 0; c < C; ++c)
      afAcc[c] += pfHalf[k * C + c] * (pfBase[k * C + c] + pfBase[(uiH - k) * C + c]);
  float afY[2];
  if constexpr (C == 1)
  {
    afY[0] = (afAcc[0] + afAcc[1]) + (afAcc[2] + afAcc[3]);
  }
  else
  {
    afY[0] = afAcc[0] + afAcc[2];
    afY[1] = afAcc[1] + afAcc[3];
  }
  for (int c = 0; c < C; ++c)
    pfY[c] = bOdd ? afY[c] + fCentre * pfBase[(uiH / 2) * C + c] : afY[c];
}

bool UsableStage(const StructResampleStage &stStage, uint32_t uiMaxIn)
{
  return stStage.uiM >= 1 && stStage.uiTaps >= 1 && stStage.pfCoeffs && uiMaxIn >= 1;
}

} // namespace

// ---------------------------------------------------------------------------
// CUpDownSampler

std::unique_ptr<CUpDownSampler> CUpDownSampler::Create(const StructResampleStage &stStage, uint32_t uiMaxIn,
                                                       EnumResamplerKind eKind)
{
  if (!UsableStage(stStage, uiMaxIn) || stStage.iL < 2)
    return nullptr;
  std::unique_ptr<CUpDownSampler> pStage(new (std::nothrow) CUpDownSampler);
  if (!pStage)
    return nullptr;
  const uint32_t uiL = static_cast<uint32_t>(stStage.iL);
  const uint32_t uiT = stStage.uiTaps;
  const uint32_t uiP = uiT / uiL + (uiT % uiL ? 1 : 0);
  const int iC = eKind == ResamplerKind_Complex ? 2 : 1;
  pStage->m_uiL = uiL;
  pStage->m_uiM = stStage.uiM;
  pStage->m_uiBranchTaps = uiP;
  pStage->m_uiTapsPadded = uiP * uiL;
  pStage->m_uiMaxIn = uiMaxIn;
  pStage->m_iChannels = iC;

  pStage->m_pfTable = ZeroedFloats(uint64_t(uiL) * uiP * iC);
  pStage->m_pfWork = ZeroedFloats((uint64_t(uiP) - 1 + uiMaxIn + uiP / 2) * iC);
  if (!pStage->m_pfTable || !pStage->m_pfWork)
    return nullptr;
  for (uint32_t b = 0; b < uiL; ++b)
  {
    float *pfBranch = pStage->m_pfTable.get() + size_t(b) * uiP * iC;
    for (uint32_t i = 0; i < uiP; ++i)
    {
      const uint64_t ullIndex = b + uint64_t(uiP - 1 - i) * uiL;
      const float fH = ullIndex < uiT ? stStage.pfCoeffs[ullIndex] : 0.0f;
      for (int c = 0; c < iC; ++c)
        pfBranch[i * iC + c] = fH;
    }
  }
  return pStage;
}

void CUpDownSampler::Raw_Set_Phase(int32_t iPhase)
{
  const int64_t llL = m_uiL;
  m_uiPhase = static_cast<uint32_t>(((iPhase % llL) + llL) % llL);
}

template <int C> uint32_t CUpDownSampler::Raw_Run(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize)
{
  if (m_iChannels != C || uiCount == 0 || !pfIn)
    return 0;
  if (uiCount > m_uiMaxIn) // the chain splits larger calls
    uiCount = m_uiMaxIn;
  if (!pfOut)
    uiOutSize = 0;
  const uint32_t uiP = m_uiBranchTaps;
  const uint32_t uiH = uiP - 1;
  float *pfWork = m_pfWork.get();
  std::memcpy(pfWork + size_t(uiH) * C, pfIn, sizeof(float) * C * uiCount);

  // Streaming runs on from the stored position and phase. One-shot starts at
  // the filter's centre on a zero history and runs as far past the end (over
  // zeros) as it started late, so the output covers the whole input.
  uint64_t ullN, ullEnd;
  uint64_t ullPhase = m_uiPhase;
  if (m_bStreaming)
  {
    ullN = m_ullPosition;
    ullEnd = uiCount;
  }
  else
  {
    ullN = uiP / 2;
    ullEnd = uint64_t(uiCount) + uiP / 2;
    std::memset(pfWork + (size_t(uiH) + uiCount) * C, 0, sizeof(float) * C * (uiP / 2));
  }

  const float *pfTable = m_pfTable.get();
  uint32_t uiProduced = 0;
  while (ullN < ullEnd && uiProduced < uiOutSize)
  {
    Dot<C>(pfTable + ullPhase * uiP * C, pfWork + ullN * C, uiP, pfOut + size_t(uiProduced) * C);
    ++uiProduced;
    ullPhase += m_uiM;
    if (ullPhase >= m_uiL)
    {
      ullN += ullPhase / m_uiL;
      ullPhase %= m_uiL;
    }
  }
  if (!m_bStreaming)
    return uiProduced;
  if (ullN < ullEnd)
  {
    // No room left: the outputs are skipped, the stream keeps its timing.
    uint64_t ullT = ullN * m_uiL + ullPhase;
    const uint64_t ullEndT = ullEnd * m_uiL;
    ullT += (ullEndT - ullT + m_uiM - 1) / m_uiM * m_uiM;
    ullN = ullT / m_uiL;
    ullPhase = ullT % m_uiL;
  }
  m_uiPhase = static_cast<uint32_t>(ullPhase);
  m_ullPosition = ullN - uiCount;
  std::memmove(pfWork, pfWork + size_t(uiCount) * C, sizeof(float) * C * uiH);
  return uiProduced;
}

uint32_t CUpDownSampler::ProcessReal(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize,
                                     int32_t iPhase)
{
  if (m_iChannels != 1)
    return 0;
  if (!m_bStreaming)
    Raw_Set_Phase(iPhase);
  return Raw_Run<1>(pfIn, uiCount, pfOut, uiOutSize);
}

uint32_t CUpDownSampler::ProcessRealCore(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize)
{
  return Raw_Run<1>(pfIn, uiCount, pfOut, uiOutSize);
}

uint32_t CUpDownSampler::ProcessComplex(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize,
                                        int32_t iPhase)
{
  if (m_iChannels != 2)
    return 0;
  if (!m_bStreaming)
    Raw_Set_Phase(iPhase);
  return Raw_Run<2>(pfIn, uiCount, pfOut, uiOutSize);
}

uint32_t CUpDownSampler::ProcessComplexCore(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize)
{
  return Raw_Run<2>(pfIn, uiCount, pfOut, uiOutSize);
}

bool CUpDownSampler::SetStreaming(bool bStreaming)
{
  m_bStreaming = bStreaming;
  if (!bStreaming)
    ResetHistory();
  return m_bStreaming;
}

void CUpDownSampler::ResetHistory()
{
  std::memset(m_pfWork.get(), 0, sizeof(float) * m_iChannels * (m_uiBranchTaps - 1));
}

// ---------------------------------------------------------------------------
// CDownSampler

std::unique_ptr<CDownSampler> CDownSampler::Create(const StructResampleStage &stStage, uint32_t uiMaxIn,
                                                   EnumResamplerKind eKind)
{
  if (!UsableStage(stStage, uiMaxIn))
    return nullptr;
  std::unique_ptr<CDownSampler> pStage(new (std::nothrow) CDownSampler);
  if (!pStage)
    return nullptr;
  const uint32_t uiT = stStage.uiTaps;
  const int iC = eKind == ResamplerKind_Complex ? 2 : 1;
  pStage->m_uiM = stStage.uiM;
  pStage->m_uiTaps = uiT;
  pStage->m_uiHalf = uiT / 2;
  pStage->m_bEven = uiT % 2 == 0;
  pStage->m_uiMaxIn = uiMaxIn;
  pStage->m_iChannels = iC;
  pStage->m_fCentre = pStage->m_bEven ? 0.0f : stStage.pfCoeffs[uiT / 2];
  // At least one float so a one-tap filter still has a table.
  pStage->m_pfHalf = ZeroedFloats(uint64_t(uiT / 2 ? uiT / 2 : 1) * iC);
  pStage->m_pfWork = ZeroedFloats((uint64_t(uiT) - 1 + uiMaxIn) * iC);
  if (!pStage->m_pfHalf || !pStage->m_pfWork)
    return nullptr;
  for (uint32_t k = 0; k < uiT / 2; ++k)
    for (int c = 0; c < iC; ++c)
      pStage->m_pfHalf[size_t(k) * iC + c] = stStage.pfCoeffs[k];
  return pStage;
}

template <int C> uint32_t CDownSampler::Raw_Run(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize)
{
  if (m_iChannels != C || uiCount == 0 || !pfIn)
    return 0;
  if (uiCount > m_uiMaxIn) // the chain splits larger calls
    uiCount = m_uiMaxIn;
  if (!pfOut)
    uiOutSize = 0;
  const uint32_t uiH = m_uiTaps - 1;
  float *pfWork = m_pfWork.get();
  std::memcpy(pfWork + size_t(uiH) * C, pfIn, sizeof(float) * C * uiCount);

  uint64_t ullP = m_ullPosition;
  uint32_t uiProduced = 0;
  while (ullP < uiCount && uiProduced < uiOutSize)
  {
    FoldedDot<C>(m_pfHalf.get(), m_uiHalf, !m_bEven, m_fCentre, pfWork + ullP * C, uiH, pfOut + size_t(uiProduced) * C);
    ++uiProduced;
    ullP += m_uiM;
  }
  // One-shot calls leave position and history as they were.
  if (!m_bStreaming)
    return uiProduced;
  if (ullP < uiCount) // no room left: skip the outputs, keep the timing
    ullP += (uiCount - ullP + m_uiM - 1) / m_uiM * m_uiM;
  m_ullPosition = ullP - uiCount;
  std::memmove(pfWork, pfWork + size_t(uiCount) * C, sizeof(float) * C * uiH);
  return uiProduced;
}

uint32_t CDownSampler::ProcessReal(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize, int32_t)
{
  return Raw_Run<1>(pfIn, uiCount, pfOut, uiOutSize);
}

uint32_t CDownSampler::ProcessRealCore(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize)
{
  return Raw_Run<1>(pfIn, uiCount, pfOut, uiOutSize);
}

uint32_t CDownSampler::ProcessComplex(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize, int32_t)
{
  return Raw_Run<2>(pfIn, uiCount, pfOut, uiOutSize);
}

uint32_t CDownSampler::ProcessComplexCore(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize)
{
  return Raw_Run<2>(pfIn, uiCount, pfOut, uiOutSize);
}

bool CDownSampler::SetStreaming(bool bStreaming)
{
  m_bStreaming = bStreaming;
  if (!bStreaming)
    ResetHistory();
  return m_bStreaming;
}

void CDownSampler::ResetHistory()
{
  std::memset(m_pfWork.get(), 0, sizeof(float) * m_iChannels * (m_uiTaps - 1));
}
