#pragma once
// Forward FFT of the spectrum engine (radix 2; radix 4, 8 and 16 in the
// fused kernels), split into the steps the engine runs per block. Complex data are
// interleaved floats (re, im). The twiddles come from the per-stage
// recurrence (one cosine and one sine per stage), run once per size and kept,
// so every plain transform uses exactly the values the recurrence yields. The
// butterflies of a stage are independent, so the order the plain kernels run
// them in (cache blocking, two stages per sweep, several per vector register)
// does not change a bit of the result; the fused kernels below trade that for
// speed and stay within single-precision rounding.

#include <cstddef>
#include <cstdint>

namespace SpectrumFft
{

constexpr uint32_t kMaxSize = 131072;

// Array sizes for size N: twiddle floats (stage twiddles, then the w^3 of the
// radix-4 kernels, then both again as the AVX2+FMA kernel's split sweeps
// read them; TwiddleFloatsFor: only what the given kernel reads), bit-reverse
// entries, window-pair floats.
size_t TwiddleFloats(uint32_t uiN);
size_t BitReverseEntries(uint32_t uiN);
size_t WindowPairFloats(uint32_t uiN);
// The window pairs hold the window three times: in the order LoadBlock reads
// it, then from this offset in natural order, each value twice (one per float
// of a complex sample), as the AVX-512 kernel reads it, then from
// WindowBlockedOffset in the order the AVX2+FMA kernel's first stages read it
// (four samples in a row, then the four N/16 on, ... each value twice).
// WindowPairFloats holds them for every kernel; WindowPairFloatsFor only what
// the given kernel reads at that size (the third copy for AvxFma from 8192
// points on), so that the other arrays stay as they were.
size_t WindowNaturalOffset(uint32_t uiN);
size_t WindowBlockedOffset(uint32_t uiN);

// Twiddles of the stages with half-length h = 2, 4, ... N/2: step angle
// -2*pi/(2h) in double with 2*pi = 6.2831855f, w advanced from 1 by complex
// multiplication with (cos, sin) in double and rounded to float for use. The
// split copies only where uiFloats (TwiddleFloats or TwiddleFloatsFor)
// reaches them; without it, all.
void PrepareTwiddles(uint32_t uiN, float *pfTw);
void PrepareTwiddles(uint32_t uiN, float *pfTw, size_t uiFloats);
// Bit-reversed indices for size N/2 (the even outputs of the first stage).
void PrepareBitReverse(uint32_t uiN, uint32_t *puiRev);
// The window in the orders the kernels read it (needs the bit-reverse table),
// as far as uiFloats (WindowPairFloats or WindowPairFloatsFor) reaches.
void PrepareWindowPairs(const float *pfWindow, const uint32_t *puiRev, uint32_t uiN, float *pfPairs,
                        size_t uiFloats);

// Window (pfPairs null: none), bit-reversal permutation and the stages h = 1
// and h = 2, from the N samples at pfIn into pfOut (no overlap).
void LoadBlock(const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
               float *pfOut);

// Baseline (SSE2 or scalar) and Avx are the plain radix-2 algorithm bit for
// bit. AvxFma (AVX2 and FMA) does the first four stages as 16-point DFTs
// straight from the input, with no separate reordering, and the rest as
// radix-16, radix-8 and radix-4 butterflies with fused multiply-add: fewer
// operations and passes, results within rounding of the plain ones; from
// 512 points on it keeps the real and imaginary parts of each eight values
// apart after the first four stages (no lane shuffles in the butterflies)
// and stores them interleaved again in the last sweep (or leaves them so,
// EnumLayout). Avx512
// runs the same butterflies eight values per register, with block sizes of
// its own, and where the tables outgrow a cache level it makes some twiddles
// from others by products in its registers (within rounding of the tables);
// where the processor lacks AVX-512, AvxFma is the fastest kernel.
enum class EnumKernel
{
  Baseline,
  Avx,
  AvxFma,
  Avx512
};
bool KernelAvailable(EnumKernel eKernel);

// The order a transform leaves its output in for the power passes below.
// Interleaved: natural order, (re, im) per value. Split: the AvxFma kernel's
// own from 512 points on, blocks of eight values, their eight real parts,
// then their eight imaginary parts, values 0 .. 7 in lanes 0 1 4 5 2 3 6 7;
// it spares the last sweep the interleaving and the power pass its shuffles.
// Every function taking a layout runs Split only where PowerLayout gives it
// for the kernel and size, else Interleaved, so all of them agree.
enum class EnumLayout
{
  Interleaved,
  Split
};
EnumLayout PowerLayout(EnumKernel eKernel, uint32_t uiN);
size_t WindowPairFloatsFor(uint32_t uiN, EnumKernel eKernel);
size_t TwiddleFloatsFor(uint32_t uiN, EnumKernel eKernel);
// The kernel Transform runs: the fastest one the processor has.
EnumKernel FastestKernel();
// Stages h = 4 .. N/2 in place with a plain kernel (Baseline or Avx; the
// fused kernels run only as a whole transform).
void RunStagesWith(EnumKernel eKernel, float *pfData, uint32_t uiN, const float *pfTw);

// The whole transform (window, reordering, all stages) with the given kernel
// (Transform: FastestKernel()), from the N samples at pfIn into pfOut (no
// overlap), in natural order. Any alignment works; pfOut and pfTw on 64-byte
// boundaries (as the engine allocates them) spare the wide kernels loads and
// stores that straddle cache lines.
void TransformWith(EnumKernel eKernel, const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN,
                   const float *pfTw, float *pfOut, EnumLayout eLayout = EnumLayout::Interleaved);
void Transform(const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
               float *pfOut);
// Transform in PowerLayout(FastestKernel(), uiN): what AddPowerShifted,
// SetPowerShifted and FinishShifted read.
void TransformForPower(const float *pfIn, const float *pfPairs, const uint32_t *puiRev, uint32_t uiN, const float *pfTw,
                       float *pfOut);

// pfSums[j] += (re^2 + im^2) * fGain in FFT-shift order: output j < N/2 takes
// bin N/2 + j, output N/2 + j takes bin j.
void AddPowerShifted(const float *pfData, uint32_t uiN, float fGain, float *pfSums);
// pfSums[j] = re^2 + im^2 in the same order: the first block of an average.
void SetPowerShifted(const float *pfData, uint32_t uiN, float *pfSums);
// Both with the given kernel and layout (the two above: FastestKernel() and
// the output of TransformForPower); every kernel and layout gives the same
// sums bit for bit.
void AddPowerShiftedWith(EnumKernel eKernel, const float *pfData, uint32_t uiN, float fGain, float *pfSums,
                         EnumLayout eLayout = EnumLayout::Interleaved);
void SetPowerShiftedWith(EnumKernel eKernel, const float *pfData, uint32_t uiN, float *pfSums,
                         EnumLayout eLayout = EnumLayout::Interleaved);

// The last block of an average in one pass, in FFT-shift order as
// AddPowerShifted: output j's power p = (pfSums[j] + (re^2 + im^2)) * fScale
// (pfSums null: the sum is 0), pfDb[j] its 10 log10 clamped to -120 dB at or
// below 1e-12 (and for NaN) and +120 dB above 1e12, psDb[j] (when given) its
// tenths, (dB - 0.005) * 10 truncated. The reference computes the logarithm
// by the C library; the kernels within SpectrumDb::kMaxError of it with the
// same power bit for bit and the same tenths (a bin whose tenths the
// difference could move takes the reference's dB). Any N >= 1.
void FinishShiftedReference(const float *pfData, const float *pfSums, uint32_t uiN, float fScale, float *pfDb,
                            int16_t *psDb);
void FinishShiftedWith(EnumKernel eKernel, const float *pfData, const float *pfSums, uint32_t uiN, float fScale,
                       float *pfDb, int16_t *psDb, EnumLayout eLayout = EnumLayout::Interleaved);
// With FastestKernel() on the output of TransformForPower.
void FinishShifted(const float *pfData, const float *pfSums, uint32_t uiN, float fScale, float *pfDb, int16_t *psDb);

} // namespace SpectrumFft
