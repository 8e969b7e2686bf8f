#pragma once
// Sample-rate conversion of real or complex (I/Q) streams by a chain of FIR
// stages: rational L/M polyphase stages and symmetric-filter decimators.
// A resampler belongs to one thread. Every process call writes at most the
// output room it is given and returns the count it wrote.

#include "DspExports.h"

#include <cstdint>
#include <memory>

enum EnumResamplerKind : int32_t
{
  ResamplerKind_Complex = 1,
  ResamplerKind_Real = 2,
};

// The chain as the plug-ins hand it out. No virtual destructor: the object is
// destroyed by DeleteResampler only. Complex counts are I/Q pairs.
class IResampler
{
public:
  virtual uint32_t ProcessReal(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize,
                               int32_t iPhase) = 0;
  virtual uint32_t ProcessReal(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize) = 0;
  // stOut.uiCount is the room on entry and the count written on return.
  virtual uint32_t ProcessComplex(const StructSampleSpan &stIn, StructSampleSpan &stOut, int32_t iPhase) = 0;
  virtual uint32_t ProcessComplex(const StructSampleSpan &stIn, StructSampleSpan &stOut) = 0;
  virtual uint32_t ProcessComplex(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize,
                                  int32_t iPhase) = 0;
  virtual uint32_t ProcessComplex(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize) = 0;
  virtual bool SetStreaming(bool bStreaming) = 0;
  virtual void Reset() = 0;

protected:
  ~IResampler() = default;
};

// One stage of a chain. A stage is built for one kind; the other kind's
// operations return 0. The cores take at most the input limit given at
// construction.
class Resampler_base
{
public:
  virtual uint32_t ProcessReal(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize,
                               int32_t iPhase) = 0;
  virtual uint32_t ProcessRealCore(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize) = 0;
  virtual uint32_t ProcessComplex(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize,
                                  int32_t iPhase) = 0;
  virtual uint32_t ProcessComplexCore(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize) = 0;
  virtual bool SetStreaming(bool bStreaming) = 0;
  virtual void ResetHistory() = 0;
  virtual ~Resampler_base() = default;
};

// Rational L/M stage. The polyphase table holds L branches of P = ceil(T/L)
// coefficients, branch b = h[b], h[b+L], ... reversed, so each output is one
// contiguous dot product with the newest sample last.
class CUpDownSampler final : public Resampler_base
{
public:
  // Null when the description is unusable or memory is missing.
  static std::unique_ptr<CUpDownSampler> Create(const StructResampleStage &stStage, uint32_t uiMaxIn,
                                                EnumResamplerKind eKind);

  uint32_t ProcessReal(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize, int32_t iPhase) override;
  uint32_t ProcessRealCore(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize) override;
  uint32_t ProcessComplex(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize,
                          int32_t iPhase) override;
  uint32_t ProcessComplexCore(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize) override;
  bool SetStreaming(bool bStreaming) override;
  void ResetHistory() override;

private:
  CUpDownSampler() = default;
  template <int C> uint32_t Raw_Run(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize);
  void Raw_Set_Phase(int32_t iPhase);

  uint32_t m_uiL = 0, m_uiM = 0;
  uint32_t m_uiTapsPadded = 0; // T rounded up to a multiple of L
  uint32_t m_uiBranchTaps = 0; // P
  uint32_t m_uiMaxIn = 0;
  int m_iChannels = 1;
  bool m_bStreaming = true;
  uint64_t m_ullPosition = 0; // newest input index of the next window, next block
  uint32_t m_uiPhase = 0;
  std::unique_ptr<float[]> m_pfTable; // L * P * channels (coefficients repeated per channel)
  // History (P - 1 samples), then the input of a call, then room for the
  // zero tail of a one-shot call.
  std::unique_ptr<float[]> m_pfWork;
};

// Decimator by M with a symmetric filter of T taps; only the first half (and
// the centre of an odd length) is used, halving the multiplications.
class CDownSampler final : public Resampler_base
{
public:
  static std::unique_ptr<CDownSampler> Create(const StructResampleStage &stStage, uint32_t uiMaxIn,
                                              EnumResamplerKind eKind);

  uint32_t ProcessReal(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize, int32_t iPhase) override;
  uint32_t ProcessRealCore(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize) override;
  uint32_t ProcessComplex(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize,
                          int32_t iPhase) override;
  uint32_t ProcessComplexCore(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize) override;
  bool SetStreaming(bool bStreaming) override;
  void ResetHistory() override;

private:
  CDownSampler() = default;
  template <int C> uint32_t Raw_Run(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize);

  uint32_t m_uiM = 0;
  uint32_t m_uiTaps = 0; // T
  uint32_t m_uiHalf = 0; // T / 2
  bool m_bEven = false;
  uint32_t m_uiMaxIn = 0;
  int m_iChannels = 1;
  bool m_bStreaming = true;
  uint64_t m_ullPosition = 0;        // next output relative to the next input block
  std::unique_ptr<float[]> m_pfHalf; // h[0 .. T/2 - 1], repeated per channel
  float m_fCentre = 0.0f;            // h[T/2] of an odd length
  std::unique_ptr<float[]> m_pfWork; // history (T - 1 samples), then the input
};

// The chain behind NewResampler / NewFloatResampler.
class Resampler final : public IResampler
{
public:
  // Null for no stages, an unusable stage, a limit below 1 or missing memory.
  static Resampler *Create(EnumResamplerKind eKind, const StructResampleStage *pStages, int32_t iStages,
                           int32_t iMaxIn);
  ~Resampler();
  Resampler(const Resampler &) = delete;
  Resampler &operator=(const Resampler &) = delete;

  uint32_t ProcessReal(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize, int32_t iPhase) override;
  uint32_t ProcessReal(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize) override;
  uint32_t ProcessComplex(const StructSampleSpan &stIn, StructSampleSpan &stOut, int32_t iPhase) override;
  uint32_t ProcessComplex(const StructSampleSpan &stIn, StructSampleSpan &stOut) override;
  uint32_t ProcessComplex(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize,
                          int32_t iPhase) override;
  uint32_t ProcessComplex(const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize) override;
  bool SetStreaming(bool bStreaming) override;
  void Reset() override;

private:
  struct StructStageSlot
  {
    std::unique_ptr<Resampler_base> pStage;
    std::unique_ptr<float[]> pfBuffer; // output of a stage that is not the last
    uint32_t uiBufferLen = 0;          // in samples
  };

  Resampler() = default;
  uint32_t Raw_Run(bool bComplex, const float *pfIn, uint32_t uiCount, float *pfOut, uint32_t uiOutSize,
                   int32_t iPhase);

  EnumResamplerKind m_eKind = ResamplerKind_Complex;
  uint32_t m_uiMaxIn = 0;
  uint32_t m_uiStages = 0;
  std::unique_ptr<StructStageSlot[]> m_pSlots;
};
