// Helpers shared by the record codec tests.
#pragma once

#include "RecordCodec.h"

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace RecordTest
{
using Bytes = std::vector<uint8_t>;

// Records are big (20 KB): keep them off the stack.
inline std::unique_ptr<StructMonitorFileFormat> NewRecord(uint8_t ucFill = 0)
{
  auto pRecord = std::make_unique<StructMonitorFileFormat>();
  std::memset(pRecord.get(), ucFill, sizeof(StructMonitorFileFormat));
  return pRecord;
}

inline void FillRandom(void *pData, size_t nSize, uint32_t ulSeed)
{
  std::mt19937 clRandom(ulSeed);
  uint8_t *p = static_cast<uint8_t *>(pData);
  for (size_t i = 0; i < nSize; ++i)
    p[i] = uint8_t(clRandom());
}

// A fixed text field holding a short, zero-filled text.
template <size_t N> void SetText(char (&szField)[N], const char *pszText)
{
  std::memset(szField, 0, N);
  std::strncpy(szField, pszText, N - 1);
}

inline Bytes Encode(const StructMonitorFileFormat &stRecord, uint32_t ulCapacity = 24576)
{
  Bytes clFrame(ulCapacity);
  const uint32_t ulLength = Record_Encode_ByKind(stRecord, clFrame.data(), ulCapacity);
  clFrame.resize(Record_Result_IsOk(ulLength) ? ulLength : 0);
  return clFrame;
}

inline uint32_t Be32(const Bytes &clFrame, size_t nOffset)
{
  return (uint32_t(clFrame[nOffset]) << 24) | (uint32_t(clFrame[nOffset + 1]) << 16) |
         (uint32_t(clFrame[nOffset + 2]) << 8) | clFrame[nOffset + 3];
}

// Rewrites the CRC after a test changed payload bytes on purpose.
inline void FixCrc(Bytes &clFrame)
{
  const uint32_t ulCrc = Record_Crc32(clFrame.data() + 10, clFrame.size() - 10);
  for (int i = 0; i < 4; ++i)
    clFrame[6 + i] = uint8_t(ulCrc >> (24 - 8 * i));
}

inline Bytes ReadFile(const std::string &clstrPath)
{
  Bytes clData;
  if (FILE *pFile = std::fopen(clstrPath.c_str(), "rb"))
  {
    uint8_t aucChunk[4096];
    size_t nRead;
    while ((nRead = std::fread(aucChunk, 1, sizeof(aucChunk), pFile)) > 0)
      clData.insert(clData.end(), aucChunk, aucChunk + nRead);
    std::fclose(pFile);
  }
  return clData;
}

// One case of the round-trip table: a kind, the frame type it must produce,
// and how to make random bytes a valid record of that kind.
struct StructRoundTripCase
{
  const char *pszName;
  EnumMonitorFileFormat eKind;
  uint8_t ucFrameType;
  std::function<void(StructMonitorFileFormat &)> pfnFix;
  // The frame length the layout prescribes for the fixed-up record.
  std::function<uint32_t(const StructMonitorFileFormat &)> pfnLength;
};

// Encodes a random, fixed-up record and checks that it comes back: decoded
// over a copy of itself every byte must stay the same (so every field
// round-trips), and decoded into a zeroed record it must encode to the same
// frame (so the decoder restores every field the encoder wrote).
inline void CheckRoundTrip(const StructRoundTripCase &stCase, uint32_t ulSeed, Bytes *pFrameOut = nullptr);
} // namespace RecordTest

#include <gtest/gtest.h>

inline void RecordTest::CheckRoundTrip(const StructRoundTripCase &stCase, uint32_t ulSeed, Bytes *pFrameOut)
{
  SCOPED_TRACE(stCase.pszName);
  auto pOriginal = NewRecord();
  FillRandom(pOriginal.get(), sizeof(StructMonitorFileFormat), ulSeed);
  pOriginal->eKind = stCase.eKind;
  stCase.pfnFix(*pOriginal);

  const Bytes clFrame = Encode(*pOriginal);
  ASSERT_FALSE(clFrame.empty());
  EXPECT_EQ(clFrame.size(), stCase.pfnLength(*pOriginal));
  EXPECT_EQ(clFrame[4], stCase.ucFrameType);
  EXPECT_EQ(clFrame[5], 0);
  EXPECT_EQ(Be32(clFrame, 0), clFrame.size());

  auto pCopy = NewRecord();
  std::memcpy(pCopy.get(), pOriginal.get(), sizeof(StructMonitorFileFormat));
  EXPECT_EQ(Record_Decode_Frame(*pCopy, clFrame.data(), uint32_t(clFrame.size())), clFrame.size());
  EXPECT_EQ(std::memcmp(pCopy.get(), pOriginal.get(), sizeof(StructMonitorFileFormat)), 0);

  auto pFresh = NewRecord();
  EXPECT_EQ(Record_Decode_Frame(*pFresh, clFrame.data(), uint32_t(clFrame.size())), clFrame.size());
  EXPECT_EQ(pFresh->eKind, stCase.eKind);
  EXPECT_EQ(Encode(*pFresh), clFrame);
  if (pFrameOut)
    *pFrameOut = clFrame;
}
