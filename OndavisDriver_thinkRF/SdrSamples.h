// The samples of an IF data packet as the packet ring keeps them: each 32-bit
// big-endian word holds I in its upper and Q in its lower 16 bits (the other
// way round when swapped), both signed; the ring holds (I, Q) pairs of native
// 16-bit integers, half the memory of floats, and the device thread turns
// them into floats in the same pass that corrects them (SdrCorrection).
// ConvertSamplesReference is the plain definition; ConvertSamples gives the
// same values, several words at a time, in the widest kernel the processor
// runs.
#pragma once

#include <cstdint>

namespace SdrSamples
{
// pWords: uiCount words (any alignment); psOut: 2 * uiCount values (I, Q).
void ConvertSamplesReference(const uint8_t *pWords, uint32_t uiCount, bool bSwapIq, int16_t *psOut);
void ConvertSamples(const uint8_t *pWords, uint32_t uiCount, bool bSwapIq, int16_t *psOut);
// The kernels ConvertSamples chooses from (tests compare each): SSE2 where the
// build has it, AVX2 and AVX-512 on x86-64 processors that have them.
void ConvertSamplesSse2(const uint8_t *pWords, uint32_t uiCount, bool bSwapIq, int16_t *psOut);
#if defined(__GNUC__) && defined(__x86_64__)
void ConvertSamplesAvx2(const uint8_t *pWords, uint32_t uiCount, bool bSwapIq, int16_t *psOut);
void ConvertSamplesAvx512(const uint8_t *pWords, uint32_t uiCount, bool bSwapIq, int16_t *psOut);
#endif
bool HasAvx2();
// AVX-512 F, BW, DQ and VL: what every AVX-512 kernel of the sample path uses.
bool HasAvx512();
} // namespace SdrSamples
