// The samples of an IF data packet as floats: each 32-bit big-endian word
// holds I in its upper and Q in its lower 16 bits (the other way round when
// swapped), both signed. ConvertSamplesReference is the plain definition;
// ConvertSamples gives the same floats bit for bit, several words at a time.
#pragma once

#include <cstdint>

namespace SdrSamples
{
// pWords: uiCount words (any alignment); pfOut: 2 * uiCount floats (I, Q).
void ConvertSamplesReference(const uint8_t *pWords, uint32_t uiCount, bool bSwapIq, float *pfOut);
void ConvertSamples(const uint8_t *pWords, uint32_t uiCount, bool bSwapIq, float *pfOut);
} // namespace SdrSamples
