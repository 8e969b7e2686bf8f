#pragma once
// Plain C exports of the spectrum engine and the resamplers. Every driver
// plug-in exports these unmangled; outside users see the engine and the
// resampler only as opaque pointers plus the C records below.

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#if defined(_WIN32)
#define ONDAVIS_DSP_EXPORT __declspec(dllexport)
#else
// Default visibility survives the plug-ins' hidden-by-default build.
#define ONDAVIS_DSP_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
class ISpectrum;
class IResampler;
extern "C"
{
#else
typedef struct ISpectrum ISpectrum;
typedef struct IResampler IResampler;
#endif

  // One stage of a resampler chain, as the caller describes it; the
  // coefficients are copied when the chain is built.
  typedef struct StructResampleStage
  {
    int32_t iL;            // > 1: polyphase L/M stage; <= 1: decimator
    uint32_t uiM;          // decimation factor
    uint32_t uiTaps;       // number of coefficients
    const float *pfCoeffs; // h[0 .. uiTaps-1]; symmetric for a decimator
  } StructResampleStage;

  // A run of samples: I/Q pairs for a complex resampler, uiCount pairs.
  typedef struct StructSampleSpan
  {
    float *pfSamples;
    uint32_t uiCount;
  } StructSampleSpan;

#ifdef __cplusplus
  static_assert(sizeof(StructResampleStage) == 24, "StructResampleStage layout");
  static_assert(offsetof(StructResampleStage, pfCoeffs) == 16, "StructResampleStage layout");
  static_assert(sizeof(StructSampleSpan) == 16, "StructSampleSpan layout");
#else
_Static_assert(sizeof(StructResampleStage) == 24, "StructResampleStage layout");
_Static_assert(sizeof(StructSampleSpan) == 16, "StructSampleSpan layout");
#endif

  // Spectrum engine. An invalid configuration still yields an engine (it then
  // answers 5 from Compute); null only when the object cannot be allocated.
  ONDAVIS_DSP_EXPORT ISpectrum *NewSpectrum(uint32_t uiBlockLen, uint32_t uiFftSize, uint32_t uiAverages,
                                            bool bRemoveDc);
  ONDAVIS_DSP_EXPORT void SetSpectrumCfg(ISpectrum *pSpectrum, uint32_t uiBlockLen, uint32_t uiFftSize,
                                         uint32_t uiAverages, bool bRemoveDc);
  ONDAVIS_DSP_EXPORT void ResetSpectrumData(ISpectrum *pSpectrum);
  ONDAVIS_DSP_EXPORT void DeleteSpectrum(ISpectrum *pSpectrum);

  // Resamplers: complex (I/Q) and real. iMaxIn is the largest input count of one
  // call. Null when the stages are unusable or memory is missing.
  ONDAVIS_DSP_EXPORT IResampler *NewResampler(const StructResampleStage *pStages, int32_t iStages, int32_t iMaxIn);
  ONDAVIS_DSP_EXPORT IResampler *NewFloatResampler(const StructResampleStage *pStages, int32_t iStages, int32_t iMaxIn);
  ONDAVIS_DSP_EXPORT void DeleteResampler(IResampler *pResampler);

#ifdef __cplusplus
}
#endif
