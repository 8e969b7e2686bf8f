#include "DspExports.h"

#include "MeasSpectrum.h"
#include "Resampler.h"

#include <new>

// Every object behind these pointers was made here, so the casts back to the
// one implementation are exact.

ISpectrum *NewSpectrum(uint32_t uiBlockLen, uint32_t uiFftSize, uint32_t uiAverages, bool bRemoveDc)
{
  CMeasSpectrum *pSpectrum = new (std::nothrow) CMeasSpectrum;
  if (pSpectrum)
    pSpectrum->Configure(uiBlockLen, uiFftSize, uiAverages, bRemoveDc);
  return pSpectrum;
}

void SetSpectrumCfg(ISpectrum *pSpectrum, uint32_t uiBlockLen, uint32_t uiFftSize, uint32_t uiAverages, bool bRemoveDc)
{
  if (pSpectrum)
    pSpectrum->Configure(uiBlockLen, uiFftSize, uiAverages, bRemoveDc);
}

void ResetSpectrumData(ISpectrum *pSpectrum)
{
  if (pSpectrum)
    pSpectrum->Reset();
}

void DeleteSpectrum(ISpectrum *pSpectrum)
{
  delete static_cast<CMeasSpectrum *>(pSpectrum);
}

IResampler *NewResampler(const StructResampleStage *pStages, int32_t iStages, int32_t iMaxIn)
{
  return Resampler::Create(ResamplerKind_Complex, pStages, iStages, iMaxIn);
}

IResampler *NewFloatResampler(const StructResampleStage *pStages, int32_t iStages, int32_t iMaxIn)
{
  return Resampler::Create(ResamplerKind_Real, pStages, iStages, iMaxIn);
}

void DeleteResampler(IResampler *pResampler)
{
  delete static_cast<Resampler *>(pResampler);
}
