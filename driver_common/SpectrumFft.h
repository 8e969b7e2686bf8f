#pragma once
// Radix-2 forward FFT of the spectrum engine, split into the steps the engine
// runs per block. Complex data are interleaved floats (re, im). The twiddles
// come from the per-stage recurrence (one cosine and one sine per stage), run
// once per size and kept, so every transform uses exactly the values the
// recurrence yields; the butterflies of a stage are independent, so the order
// they run in (cache blocking, two per SIMD register) does not change a bit
// of the result.

#include <cstddef>
#include <cstdint>

namespace SpectrumFft {

constexpr uint32_t kMaxSize = 131072;

// Floats PrepareTwiddles writes for size N (two complex twiddles per 8 floats).
size_t TwiddleFloats(uint32_t uiN);
// Entries PrepareBitReverse writes for size N.
size_t BitReverseEntries(uint32_t uiN);

// Twiddles of the stages with half-length h = 2, 4, ... N/2: step angle
// -2*pi/(2h) in double with 2*pi = 6.2831855f, w advanced by complex
// multiplication in double and rounded to float for use.
void PrepareTwiddles(uint32_t uiN, float *pfTw);
// Bit-reversed indices of size N/2 (the even outputs of the first stage).
void PrepareBitReverse(uint32_t uiN, uint32_t *puiRev);

// Window (null: none), bit-reversal permutation and first stage, from the N
// samples at pfIn into pfOut (no overlap).
void LoadBlock(const float *pfIn, const float *pfWindow, const uint32_t *puiRev, uint32_t uiN,
               float *pfOut);
// Stages h = 2 .. N/2 in place.
void RunStages(float *pfData, uint32_t uiN, const float *pfTw);
// pfSums[j] += (re^2 + im^2) * fGain in FFT-shift order: output j < N/2 takes
// bin N/2 + j, output N/2 + j takes bin j.
void AddPowerShifted(const float *pfData, uint32_t uiN, float fGain, float *pfSums);

}  // namespace SpectrumFft
