#include "Resampler.h"

#include <new>

Resampler *Resampler::Create(EnumResamplerKind eKind, const StructResampleStage *pStages, int32_t iStages,
                             int32_t iMaxIn)
{
  if (!pStages || iStages < 1 || iMaxIn < 1)
    return nullptr;
  std::unique_ptr<Resampler> pChain(new (std::nothrow) Resampler);
  if (!pChain)
    return nullptr;
  pChain->m_eKind = eKind;
  pChain->m_uiMaxIn = static_cast<uint32_t>(iMaxIn);
  pChain->m_uiStages = static_cast<uint32_t>(iStages);
  pChain->m_pSlots.reset(new (std::nothrow) StructStageSlot[pChain->m_uiStages]);
  if (!pChain->m_pSlots)
    return nullptr;

  const uint64_t ullChannels = eKind == ResamplerKind_Complex ? 2 : 1;
  uint64_t ullLimit = pChain->m_uiMaxIn; // input limit of the current stage
  for (uint32_t i = 0; i < pChain->m_uiStages; ++i)
  {
    const StructResampleStage &stStage = pStages[i];
    StructStageSlot &stSlot = pChain->m_pSlots[i];
    uint64_t ullOut;
    if (stStage.iL > 1)
    {
      stSlot.pStage = CUpDownSampler::Create(stStage, static_cast<uint32_t>(ullLimit), eKind);
      ullOut = stStage.uiM ? ullLimit * static_cast<uint32_t>(stStage.iL) / stStage.uiM + 1 : 0;
    }
    else
    {
      stSlot.pStage = CDownSampler::Create(stStage, static_cast<uint32_t>(ullLimit), eKind);
      ullOut = stStage.uiM ? ullLimit / stStage.uiM + 10 : 0;
    }
    if (!stSlot.pStage)
      return nullptr;
    if (i + 1 == pChain->m_uiStages)
      break; // the last stage writes into the caller's array
    if (ullOut == 0 || ullOut > UINT32_MAX)
      return nullptr;
    stSlot.pfBuffer.reset(new (std::nothrow) float[ullOut * ullChannels]());
    if (!stSlot.pfBuffer)
      return nullptr;
    stSlot.uiBufferLen = static_cast<uint32_t>(ullOut);
    ullLimit = ullOut;
  }
  return pChain.release();
}

Resampler::~Resampler() = default;

uint32_t Resampler::Raw_Run(bool bComplex, const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize,
                            int32_t iPhase)
{
  if (bComplex != (m_eKind == ResamplerKind_Complex) || uiCount == 0 || !pfIn)
    return 0;
  if (!pfOut)
    uiOutSize = 0;
  const size_t uiC = bComplex ? 2 : 1;
  uint32_t uiTotal = 0;
  // Input beyond the limit the chain was built for runs through it in slices,
  // so no intermediate buffer overflows; output stops at the room given.
  while (uiCount > 0)
  {
    const uint32_t uiChunk = uiCount < m_uiMaxIn ? uiCount : m_uiMaxIn;
    float *pfDst = pfOut ? pfOut + uiTotal * uiC : nullptr;
    const uint32_t uiRoom = uiOutSize - uiTotal;
    uint32_t uiProduced;
    if (m_uiStages == 1)
    {
      Resampler_base *pStage = m_pSlots[0].pStage.get();
      uiProduced = bComplex ? pStage->ProcessComplex(pfIn, uiChunk, pfDst, uiRoom, iPhase)
                            : pStage->ProcessReal(pfIn, uiChunk, pfDst, uiRoom, iPhase);
    }
    else
    {
      const float *pfSrc = pfIn;
      uint32_t uiN = uiChunk;
      for (uint32_t i = 0; i < m_uiStages; ++i)
      {
        const bool bLast = i + 1 == m_uiStages;
        float *pfStageOut = bLast ? pfDst : m_pSlots[i].pfBuffer.get();
        const uint32_t uiStageRoom = bLast ? uiRoom : m_pSlots[i].uiBufferLen;
        Resampler_base *pStage = m_pSlots[i].pStage.get();
        uiN = bComplex ? pStage->ProcessComplexCore(pfSrc, uiN, pfStageOut, uiStageRoom)
                       : pStage->ProcessRealCore(pfSrc, uiN, pfStageOut, uiStageRoom);
        pfSrc = pfStageOut;
      }
      uiProduced = uiN;
    }
    uiTotal += uiProduced;
    pfIn += uiChunk * uiC;
    uiCount -= uiChunk;
  }
  return uiTotal;
}

uint32_t Resampler::ProcessReal(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize, int32_t iPhase)
{
  return Raw_Run(false, pfIn, uiCount, pfOut, uiOutSize, iPhase);
}

uint32_t Resampler::ProcessReal(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize)
{
  return ProcessReal(pfIn, uiCount, pfOut, uiOutSize, 0);
}

uint32_t Resampler::ProcessComplex(const StructSampleSpan &stIn, StructSampleSpan &stOut, int32_t iPhase)
{
  const uint32_t uiDone = ProcessComplex(stIn.pfSamples, stIn.uiCount, stOut.pfSamples, stOut.uiCount, iPhase);
  stOut.uiCount = uiDone;
  return uiDone;
}

uint32_t Resampler::ProcessComplex(const StructSampleSpan &stIn, StructSampleSpan &stOut)
{
  return ProcessComplex(stIn, stOut, 0);
}

uint32_t Resampler::ProcessComplex(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize,
                                   int32_t iPhase)
{
  return Raw_Run(true, pfIn, uiCount, pfOut, uiOutSize, iPhase);
}

uint32_t Resampler::ProcessComplex(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize)
{
  return ProcessComplex(pfIn, uiCount, pfOut, uiOutSize, 0);
}

bool Resampler::SetStreaming(bool bStreaming)
{
  for (uint32_t i = 0; i < m_uiStages; ++i)
    m_pSlots[i].pStage->SetStreaming(bStreaming);
  return bStreaming;
}

void Resampler::Reset()
{
  for (uint32_t i = 0; i < m_uiStages; ++i)
    m_pSlots[i].pStage->ResetHistory();
}
