#pragma once
// Power to dB for the spectrum engine: 10 * log10 of each power, -120 dB at
// or below 1e-12 (and for NaN, no level rather than garbage), +120 dB above
// 1e12. PowerToDbReference is the plain definition; the engine's kernels
// (SpectrumFft::FinishShifted) stay within kMaxError of it.

#include <cstdint>

namespace SpectrumDb
{

constexpr float kMaxError = 3e-5f; // dB: twice the worst the kernels show

void PowerToDbReference(const float *pfPower, uint32_t uiCount, float *pfDb);

} // namespace SpectrumDb
