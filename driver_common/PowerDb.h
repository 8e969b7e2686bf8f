#pragma once
// Power to dB for the spectrum engine: 10 * log10 of each power, -120 dB at
// or below 1e-12 (and for NaN, no level rather than garbage), +120 dB above
// 1e12. PowerToDbReference is the plain definition; PowerToDb computes the
// logarithm four bins at a time from the float's exponent and a series in
// (m - 1) / (m + 1) for the mantissa m in [sqrt(1/2), sqrt(2)), within
// kMaxError of the reference everywhere in the range.

#include <cstdint>

namespace SpectrumDb
{

constexpr float kMaxError = 1e-4f; // dB

void PowerToDbReference(const float *pfPower, uint32_t uiCount, float *pfDb);
void PowerToDb(const float *pfPower, uint32_t uiCount, float *pfDb);

// Tenths of a dB, (dB - 0.005) * 10 truncated, from pfDb as PowerToDb made
// it. Where the fast value lies so near a tenth that the reference might
// fall on the other side, the bin's dB is recomputed by the reference (in
// pfDb too), so the tenths are those of the reference.
void DbToTenths(const float *pfPower, float *pfDb, uint32_t uiCount, int16_t *psTenths);

} // namespace SpectrumDb
