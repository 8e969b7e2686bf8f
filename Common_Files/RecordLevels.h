// Whole arrays of levels to and from their wire forms. Every value comes out
// exactly as the one-value conversions in RecordBytes.h give it (they stay the
// reference); these only spare the per-value call, bounds check and double
// rounding on the 4096-level spectra every link, file and import carries.
#pragma once

#include <cstdint>

namespace RecordLevel
{
// 16-bit hundredths of a dB, big-endian, truncated, no missing marker:
// ToI16(f, false, false) per value. pOut takes 2 * nCount bytes.
void EncodeI16Be(const float *pfIn, uint32_t nCount, uint8_t *pOut);
// FromI16(s, false) per value.
void DecodeI16Be(const uint8_t *pIn, uint32_t nCount, float *pfOut);
// One byte of level + 40: ToByte8(f, bRound) per value.
void EncodeByte8(const float *pfIn, uint32_t nCount, bool bRound, uint8_t *pOut);
// FromByte8 per value, or the old whole-dB byte.
void DecodeByte8(const uint8_t *pIn, uint32_t nCount, bool bOldWholeDb, float *pfOut);
} // namespace RecordLevel
