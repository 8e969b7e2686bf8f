// Big-endian readers and writers over a caller's buffer, used by the record
// codec. Every access checks the bytes left; a failed access marks the object
// as failed and reads as zero, so a decoder can never step outside its input.
// Also the level conversions between float dB and the integer wire forms.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

class CRecordWriter
{
public:
  CRecordWriter(uint8_t *pBuffer, uint32_t ulSize) : m_pBuffer(pBuffer), m_ulSize(ulSize) {}

  bool Ok() const { return m_bOk; }
  uint32_t Pos() const { return m_ulPos; }
  // Moves to an absolute offset (column tables write out of order).
  void Seek(uint32_t ulPos)
  {
    if (ulPos > m_ulSize)
      m_bOk = false;
    else
      m_ulPos = ulPos;
  }

  void U8(uint8_t ucValue)
  {
    if (uint8_t *p = Take(1))
      p[0] = ucValue;
  }
  void U16(uint16_t usValue)
  {
    if (uint8_t *p = Take(2))
    {
      p[0] = uint8_t(usValue >> 8);
      p[1] = uint8_t(usValue);
    }
  }
  void U32(uint32_t ulValue)
  {
    if (uint8_t *p = Take(4))
      for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(ulValue >> (24 - 8 * i));
  }
  void U64(uint64_t ullValue)
  {
    if (uint8_t *p = Take(8))
      for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(ullValue >> (56 - 8 * i));
  }
  void U64s(const uint64_t *pullValues, size_t nCount)
  {
    for (size_t i = 0; i < nCount; ++i)
      U64(pullValues[i]);
  }
  void I8(int8_t cValue) { U8(uint8_t(cValue)); }
  void I16(int16_t sValue) { U16(uint16_t(sValue)); }
  void I32(int32_t lValue) { U32(uint32_t(lValue)); }
  void I64(int64_t llValue) { U64(uint64_t(llValue)); }
  // A float as its IEEE-754 bytes, little-endian (the few "raw" fields).
  void FloatLe(float fValue)
  {
    uint32_t ulBits;
    std::memcpy(&ulBits, &fValue, 4);
    if (uint8_t *p = Take(4))
      for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(ulBits >> (8 * i));
  }
  void Bytes(const void *pData, uint32_t ulCount)
  {
    if (uint8_t *p = Take(ulCount))
      std::memcpy(p, pData, ulCount);
  }
  void Zeros(uint32_t ulCount)
  {
    if (uint8_t *p = Take(ulCount))
      std::memset(p, 0, ulCount);
  }
  // The next ulCount bytes for the caller to fill (arrays written in one go);
  // null, and the writer failed, when they do not fit.
  uint8_t *Reserve(uint32_t ulCount) { return Take(ulCount); }
  // A fixed text field: up to size - 1 bytes before the first zero, zero-filled.
  void Text(const char *pszText, uint32_t ulFieldSize)
  {
    if (uint8_t *p = Take(ulFieldSize))
    {
      std::memset(p, 0, ulFieldSize);
      std::memcpy(p, pszText, strnlen(pszText, ulFieldSize - 1));
    }
  }
  // 64-bit words made of little-endian memory bytes, each sent big-endian:
  // memory byte 8w + k goes to wire byte 8w + 7 - k.
  void ReversedWords(const void *pArea, uint32_t ulWords)
  {
    const uint8_t *pSrc = static_cast<const uint8_t *>(pArea);
    if (uint8_t *p = Take(8 * ulWords))
      for (uint32_t w = 0; w < ulWords; ++w)
        for (uint32_t k = 0; k < 8; ++k)
          p[8 * w + 7 - k] = pSrc[8 * w + k];
  }

private:
  uint8_t *Take(uint32_t ulCount)
  {
    if (!m_bOk || ulCount > m_ulSize - m_ulPos)
    {
      m_bOk = false;
      return nullptr;
    }
    uint8_t *p = m_pBuffer + m_ulPos;
    m_ulPos += ulCount;
    return p;
  }

  uint8_t *m_pBuffer;
  uint32_t m_ulSize;
  uint32_t m_ulPos = 0;
  bool m_bOk = true;
};

class CRecordReader
{
public:
  CRecordReader(const uint8_t *pData, uint32_t ulSize) : m_pData(pData), m_ulSize(ulSize) {}

  bool Ok() const { return m_bOk; }
  uint32_t Pos() const { return m_ulPos; }
  uint32_t Size() const { return m_ulSize; }
  void Seek(uint32_t ulPos)
  {
    if (ulPos > m_ulSize)
      m_bOk = false;
    else
      m_ulPos = ulPos;
  }
  void Skip(uint32_t ulCount) { Take(ulCount); }
  // The next ulCount bytes to read in one go; null, and the reader failed,
  // when fewer are left.
  const uint8_t *Span(uint32_t ulCount) { return Take(ulCount); }

  uint8_t U8()
  {
    const uint8_t *p = Take(1);
    return p ? p[0] : 0;
  }
  uint16_t U16()
  {
    const uint8_t *p = Take(2);
    return p ? uint16_t((p[0] << 8) | p[1]) : 0;
  }
  uint32_t U32()
  {
    const uint8_t *p = Take(4);
    uint32_t ulValue = 0;
    if (p)
      for (int i = 0; i < 4; ++i)
        ulValue = (ulValue << 8) | p[i];
    return ulValue;
  }
  uint64_t U64()
  {
    const uint8_t *p = Take(8);
    uint64_t ullValue = 0;
    if (p)
      for (int i = 0; i < 8; ++i)
        ullValue = (ullValue << 8) | p[i];
    return ullValue;
  }
  void U64s(uint64_t *pullValues, size_t nCount)
  {
    for (size_t i = 0; i < nCount; ++i)
      pullValues[i] = U64();
  }
  int8_t I8() { return int8_t(U8()); }
  int16_t I16() { return int16_t(U16()); }
  int32_t I32() { return int32_t(U32()); }
  int64_t I64() { return int64_t(U64()); }
  float FloatLe()
  {
    const uint8_t *p = Take(4);
    uint32_t ulBits = 0;
    if (p)
      for (int i = 0; i < 4; ++i)
        ulBits |= uint32_t(p[i]) << (8 * i);
    float fValue;
    std::memcpy(&fValue, &ulBits, 4);
    return fValue;
  }
  void Bytes(void *pOut, uint32_t ulCount)
  {
    if (const uint8_t *p = Take(ulCount))
      std::memcpy(pOut, p, ulCount);
    else
      std::memset(pOut, 0, ulCount);
  }
  // A fixed text field: up to size - 1 bytes before the first zero, the rest
  // of the caller's field zero-filled.
  void Text(char *pszOut, uint32_t ulFieldSize)
  {
    std::memset(pszOut, 0, ulFieldSize);
    if (const uint8_t *p = Take(ulFieldSize))
      std::memcpy(pszOut, p, strnlen(reinterpret_cast<const char *>(p), ulFieldSize - 1));
  }
  void ReversedWords(void *pArea, uint32_t ulWords)
  {
    uint8_t *pDst = static_cast<uint8_t *>(pArea);
    const uint8_t *p = Take(8 * ulWords);
    for (uint32_t w = 0; w < ulWords; ++w)
      for (uint32_t k = 0; k < 8; ++k)
        pDst[8 * w + k] = p ? p[8 * w + 7 - k] : 0;
  }

private:
  const uint8_t *Take(uint32_t ulCount)
  {
    if (!m_bOk || ulCount > m_ulSize - m_ulPos)
    {
      m_bOk = false;
      return nullptr;
    }
    const uint8_t *p = m_pData + m_ulPos;
    m_ulPos += ulCount;
    return p;
  }

  const uint8_t *m_pData;
  uint32_t m_ulSize;
  uint32_t m_ulPos = 0;
  bool m_bOk = true;
};

// Level conversions. Values beyond an integer field saturate; a value that
// would land on a field's missing marker stops one short of it, so a real
// level never reads back as missing. NaN has no integer form: it becomes the
// missing marker where the field has one and 0 dB where it has none.
namespace RecordLevel
{
// Saturating float -> integer in [llMin, llMax]; bRound rounds halves away from
// zero, else truncates toward zero.
inline int64_t ToInt(float fValue, int64_t llMin, int64_t llMax, bool bRound)
{
  const double dValue = bRound ? std::round(double(fValue)) : std::trunc(double(fValue));
  if (std::isnan(dValue))
    return 0;
  if (dValue <= double(llMin))
    return llMin;
  if (dValue >= double(llMax))
    return llMax;
  return int64_t(dValue);
}

// Hundredths of a dB in 16 bits; the product is formed in single precision.
inline int16_t ToI16(float fLevel, bool bMissingMarker, bool bRound)
{
  if (bMissingMarker && (fLevel == FLT_MIN || std::isnan(fLevel)))
    return std::numeric_limits<int16_t>::min();
  const float fScaled = fLevel * 100.0f;
  return int16_t(ToInt(fScaled, bMissingMarker ? -32767 : -32768, 32767, bRound));
}
inline float FromI16(int16_t sValue, bool bMissingMarker)
{
  if (bMissingMarker && sValue == std::numeric_limits<int16_t>::min())
    return FLT_MIN;
  return float(double(sValue) / 100.0);
}

// Hundredths (level32) or whole dB (whole32) in 32 bits, with the marker.
inline int32_t ToI32Hundredths(float fLevel)
{
  if (fLevel == FLT_MIN || std::isnan(fLevel))
    return std::numeric_limits<int32_t>::min();
  return int32_t(ToInt(fLevel * 100.0f, -2147483647LL, 2147483647LL, false));
}
inline float FromI32Hundredths(int32_t lValue)
{
  if (lValue == std::numeric_limits<int32_t>::min())
    return FLT_MIN;
  return float(double(lValue) / 100.0);
}
inline int32_t ToI32Whole(float fLevel)
{
  if (fLevel == FLT_MIN || std::isnan(fLevel))
    return std::numeric_limits<int32_t>::min();
  return int32_t(ToInt(fLevel, -2147483647LL, 2147483647LL, true));
}
inline float FromI32Whole(int32_t lValue)
{
  if (lValue == std::numeric_limits<int32_t>::min())
    return FLT_MIN;
  return float(lValue);
}

// One signed byte holding level + 40, limited to -127..127. bRound rounds
// before limiting; otherwise the limited value is truncated.
inline int8_t ToByte8(float fLevel, bool bRound)
{
  if (std::isnan(fLevel))
    return 40;
  return int8_t(ToInt(fLevel + 40.0f, -127, 127, bRound));
}
inline float FromByte8(int8_t cValue)
{
  return float(int(cValue) - 40);
}
} // namespace RecordLevel
