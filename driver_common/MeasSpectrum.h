#pragma once
// Spectrum engine: turns a stream of complex I/Q samples into averaged power
// spectra in dB (Hamming window, radix-2 FFT, FFT-shift order, optional DC
// removal). One engine belongs to one thread; Compute never allocates.

#include "DspExports.h"

#include <cstdint>

// Result codes of ISpectrum::Compute.
enum EnumSpectrumResult : int32_t
{
  Spectrum_Complete = 0,       // a spectrum was written, the engine restarted
  Spectrum_NeedMore = 1,       // samples taken, the average is not complete
  Spectrum_OutputTooSmall = 3, // nothing consumed
  Spectrum_NotConfigured = 5,
};

// Abstract engine as the plug-ins hand it out. No virtual destructor: the
// object is destroyed by DeleteSpectrum only.
class ISpectrum
{
public:
  virtual void Configure(uint32_t uiBlockLen, uint32_t uiFftSize, uint32_t uiAverages, bool bRemoveDc) = 0;
  // pfIq holds uiCount interleaved (I, Q) pairs. ullScale divides the power
  // (the drivers pass the sample rate: power density per Hz). psDb, when given,
  // receives tenths of a dB.
  virtual int32_t Compute(const float *pfIq, uint32_t uiCount, uint64_t ullScale, float *pfDb, uint32_t uiDbSize,
                          int16_t *psDb, uint32_t uiDbSize16) = 0;
  virtual void Reset() = 0;

protected:
  ~ISpectrum() = default;
};

class CMeasSpectrum final : public ISpectrum
{
public:
  CMeasSpectrum() = default;
  ~CMeasSpectrum();
  CMeasSpectrum(const CMeasSpectrum &) = delete;
  CMeasSpectrum &operator=(const CMeasSpectrum &) = delete;

  void Configure(uint32_t uiBlockLen, uint32_t uiFftSize, uint32_t uiAverages, bool bRemoveDc) override;
  int32_t Compute(const float *pfIq, uint32_t uiCount, uint64_t ullScale, float *pfDb, uint32_t uiDbSize, int16_t *psDb,
                  uint32_t uiDbSize16) override;
  void Reset() override;

  // Samples that the caller weights with the window itself while it writes
  // them (converting and correcting them in the same pass), straight into the
  // engine's block; without DC removal only, and not mixed with Compute
  // between two resets. Block_Room: where the next samples of the current
  // block go, how many still fit (uiRoom), and the window values for them
  // (pfWindow, each value twice, one per float of a sample; null: no window,
  // the samples go in unweighted). Null when no spectrum can be made
  // (unconfigured, DC removal, an array missing).
  float *Block_Room(uint32_t &uiRoom, const float *&pfWindow);
  // uiCount samples were written at Block_Room: a whole block is transformed
  // and added; the result codes and outputs as Compute's.
  int32_t Block_Filled(uint32_t uiCount, uint64_t ullScale, float *pfDb, uint32_t uiDbSize, int16_t *psDb,
                       uint32_t uiDbSize16);
  // Samples went missing before the next ones: a block is transformed from
  // contiguous samples only, so the samples of the block begun are dropped
  // and the next block starts with the next sample. Blocks already added to
  // the average stay; the DC estimate goes on. Returns the samples dropped.
  uint32_t Block_Break();

  static constexpr uint32_t kMaxFftSize = 131072;
  static constexpr uint32_t kMaxAverages = 10000;

private:
  void Raw_Take_Samples_Dc(const float *pfIq, uint32_t uiTake);
  const float *Raw_Block_At(uint64_t ullStart, const float *pfNew);
  void Raw_Transform_Block(const float *pfBlock, bool bWeighted = false);
  // The block just transformed into the power sums, or (the last of the
  // average) the finished spectrum: true when it completed one.
  bool Raw_Add_Block(bool bLast, uint64_t ullScale, float *pfDb, int16_t *psDb);
  void Raw_Finish(float fDivisor, float *pfDb, int16_t *psDb);
  void Raw_Clear_Dc();
  void Raw_Free_All();

  float *m_pfWindow = nullptr;
  uint32_t m_uiWindowCap = 0;
  uint32_t m_uiWindowLen = 0;
  float m_fWindowGain = 0.0f;

  float *m_pfBuffer = nullptr; // complex samples (I, Q)
  uint32_t m_uiBufferCap = 0;
  uint32_t m_uiBufferSize = 0; // 2 * block length + 1 samples

  uint32_t m_uiFftSize = 0; // 0: not configured
  uint32_t m_uiAverages = 0;
  uint32_t m_uiAveragesDone = 0;
  uint8_t m_bRemoveDc = 0;
  uint32_t m_uiFill = 0;

  float *m_pfSums = nullptr;
  uint32_t m_uiSumsCap = 0;
  uint32_t m_uiSumsLen = 0;

  double m_dDcPosI = 0.0, m_dDcPosQ = 0.0;
  double m_dDcNegI = 0.0, m_dDcNegQ = 0.0;
  uint32_t m_uiDcPosCount = 0, m_uiDcNegCount = 0;

  // Transform scratch, sized by Configure for the FFT size.
  float *m_pfWork = nullptr;     // one block, complex, as TransformForPower leaves it
  float *m_pfTwiddles = nullptr; // recurrence twiddles of every stage
  uint32_t *m_puiBitRev = nullptr;
  float *m_pfWindowPairs = nullptr; // the window in the order the transform reads it
  uint32_t m_uiScratchCap = 0;      // FFT size the scratch can hold
  uint32_t m_uiScratchSize = 0;     // FFT size the twiddles were made for
};
