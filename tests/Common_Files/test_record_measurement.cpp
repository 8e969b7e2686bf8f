// Measurement records: payload sizes, level encodings of every frame type,
// missing-level markers, the old layouts and their upgrade, count limits.
#include "RecordTestSupport.h"

#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_record_measurement_cpp
{

using namespace RecordTest;

namespace
{
using Encoder = uint32_t (*)(const StructMonitorMeasurement &, uint8_t *, uint32_t);

// Builds a spectrum record with both optional levels marked missing, so a test sets only what it
// checks. The values are appended through ulValueCount, which therefore has to be 0 in the record
// NewRecord returns.
std::unique_ptr<StructMonitorFileFormat> Spectrum(uint8_t ucSubKind, std::initializer_list<float> clValues)
{
  auto pRecord = NewRecord();
  pRecord->eKind = MonitorFileFormat_Measurement;
  StructMonitorMeasurement &st = pRecord->stMeasurement;
  st.ulVersion = 3;
  st.ucSubKind = ucSubKind;
  st.cTemperature = 31;
  st.fExtraLevel = MONITOR_LEVEL_MISSING;
  st.stSpectrum.fNoiseLevel = MONITOR_LEVEL_MISSING;
  for (float fValue : clValues)
    st.stSpectrum.afValues[st.stSpectrum.ulValueCount++] = fValue;
  return pRecord;
}

// Calls one given encoder directly, so a test can ask for an 8-bit layout or a type that does not
// fit the sub-kind. A refused record comes back as an empty vector, which the tests check with
// empty().
Bytes EncodeWith(Encoder pfnEncode, const StructMonitorFileFormat &stRecord)
{
  Bytes clFrame(24576);
  const uint32_t ulLength = pfnEncode(stRecord.stMeasurement, clFrame.data(), uint32_t(clFrame.size()));
  clFrame.resize(Record_Result_IsOk(ulLength) ? ulLength : 0);
  return clFrame;
}

// A default argument cannot refer to another parameter, so this value stands for the size of the
// frame until Decode replaces it.
constexpr uint32_t WHOLE_FRAME = 0xFFFFFFFFu;

// The result is checked with EXPECT because ASSERT needs a function returning void. The record is
// therefore returned even after a mismatch, and callers that expect an error pass its code as
// ulExpected.
std::unique_ptr<StructMonitorFileFormat> Decode(const Bytes &clFrame, uint32_t ulExpected = WHOLE_FRAME)
{
  auto pRecord = NewRecord();
  EXPECT_EQ(Record_Decode_Frame(*pRecord, clFrame.data(), uint32_t(clFrame.size())),
            ulExpected == WHOLE_FRAME ? uint32_t(clFrame.size()) : ulExpected);
  return pRecord;
}

// The cast back to int16_t restores the sign: bytes 0x80 0x00 are 32768 as int and become -32768.
int16_t Be16(const Bytes &clFrame, size_t nOffset)
{
  return int16_t((clFrame[nOffset] << 8) | clFrame[nOffset + 1]);
}

// A payload of the old layout, filled by hand: head, then the part.
Bytes OldFrame(uint8_t ucType, uint32_t ulVersion, uint8_t ucSubKind, uint8_t ucByte40, const Bytes &clPart)
{
  // The frame is 10 header bytes, 62 head bytes and the part, so the part starts at 72. Bytes not
  // set here stay zero. Version and sub-kind are written as single bytes, which for the big-endian
  // version is the lowest one.
  Bytes clFrame(10 + 62 + clPart.size(), 0);
  clFrame[10 + 3] = uint8_t(ulVersion);
  clFrame[10 + 40] = ucByte40;
  clFrame[10 + 61] = ucSubKind;
  std::copy(clPart.begin(), clPart.end(), clFrame.begin() + 72);
  const uint32_t ulTotal = uint32_t(clFrame.size());
  // The total length, header included, goes into the first four bytes with the high byte first: 92
  // becomes 00 00 00 5C. FixCrc has to come after the last change to the frame.
  for (int i = 0; i < 4; ++i)
    clFrame[i] = uint8_t(ulTotal >> (24 - 8 * i));
  clFrame[4] = ucType;
  FixCrc(clFrame);
  return clFrame;
}

// Old spectrum part: segments, range, flags, noise, count, values.
Bytes OldSpectrumPart(uint32_t ulFlags, const Bytes &clValues)
{
  Bytes clPart(32 + clValues.size(), 0);
  clPart[0 + 1] = 1;
  clPart[2 + 1] = 1;
  for (int i = 0; i < 4; ++i)
    clPart[20 + i] = uint8_t(ulFlags >> (24 - 8 * i));
  // The count equals the number of bytes, which is right for 8-bit levels only. A caller with
  // 16-bit levels has to overwrite it, and a single byte can hold no more than 255.
  clPart[28 + 3] = uint8_t(clValues.size());
  std::copy(clValues.begin(), clValues.end(), clPart.begin() + 32);
  return clPart;
}
} // namespace

TEST(RecordMeasurement, PayloadSizesForFullSpectra)
{
  auto pRecord = Spectrum(2, {});
  // Setting the count alone is enough, since only sizes matter here. With 196 bytes before the
  // levels, 4096 levels give 196 + 8192 = 8388 payload bytes in 16-bit form and 196 + 4096 = 4292
  // in 8-bit form.
  pRecord->stMeasurement.stSpectrum.ulValueCount = 4096;
  EXPECT_EQ(EncodeWith(Record_Encode_Measurement41, *pRecord).size(), 10u + 8388);
  EXPECT_EQ(EncodeWith(Record_Encode_Measurement26, *pRecord).size(), 10u + 4292);

  // The largest frame: 4096 levels with 48 carriers.
  pRecord->stMeasurement.ucSubKind = 5;
  pRecord->stMeasurement.stSpectrum.ulCarrierCount = 48;
  const Bytes clLargest = Encode(*pRecord);
  // Ties the constant to the real maximum: if a layout or an array limit grows,
  // RECORD_FRAME_MAX_ENCODED has to grow with it. The call with one byte less shows that a buffer
  // too small by a single byte is refused.
  ASSERT_EQ(clLargest.size(), RECORD_FRAME_MAX_ENCODED);
  EXPECT_EQ(Decode(clLargest)->stMeasurement.stSpectrum.ulCarrierCount, 48u);
  EXPECT_TRUE(Encode(*pRecord, RECORD_FRAME_MAX_ENCODED - 1).empty());

  // Anything larger is refused, by every encoder.
  pRecord->stMeasurement.stSpectrum.ulCarrierCount = 49;
  EXPECT_TRUE(Encode(*pRecord).empty());
  EXPECT_TRUE(EncodeWith(Record_Encode_Measurement27, *pRecord).empty());
  // The carrier count returns to 0 so that the value count of 4097 is the only reason left for a
  // refusal.
  pRecord->stMeasurement.stSpectrum.ulCarrierCount = 0;
  pRecord->stMeasurement.stSpectrum.ulValueCount = 4097;
  for (Encoder pfnEncode : {Record_Encode_Measurement41, Record_Encode_Measurement26, Record_Encode_Measurement42,
                            Record_Encode_Measurement27})
    EXPECT_TRUE(EncodeWith(pfnEncode, *pRecord).empty());
  pRecord->stMeasurement.ucSubKind = 6;
  pRecord->stMeasurement.stCarrier.ulValueCount = 1025;
  EXPECT_TRUE(EncodeWith(Record_Encode_Measurement43, *pRecord).empty());
  EXPECT_TRUE(EncodeWith(Record_Encode_Measurement28, *pRecord).empty());
}

TEST(RecordMeasurement, LevelEncodingsOfEveryForm)
{
  // The 16-bit form carries hundredths clipped to the int16_t range. The 8-bit forms add 40 and
  // clip to -127 and 127: 100 becomes 140, is clipped to 127 and reads back as 87. For -85.5 the
  // sum is -45.5, which type 26 cuts to -45 and type 27 rounds to -46. FLT_MIN counts as zero, so
  // it travels as 0 or as 40.
  struct
  {
    Encoder pfnEncode;
    float fLevel;
    int iWire; // the value as the frame carries it
    float fDecoded;
  } const aCases[] = {
      {Record_Encode_Measurement41, -85.37f, -8537, -85.37f}, {Record_Encode_Measurement26, -85.37f, -45, -85.0f},
      {Record_Encode_Measurement27, -85.5f, -46, -86.0f},     {Record_Encode_Measurement26, -85.5f, -45, -85.0f},
      {Record_Encode_Measurement26, 100.0f, 127, 87.0f},      {Record_Encode_Measurement27, -200.0f, -127, -167.0f},
      {Record_Encode_Measurement41, 400.0f, 32767, 327.67f},  {Record_Encode_Measurement41, -400.0f, -32768, -327.68f},
      {Record_Encode_Measurement41, FLT_MIN, 0, 0.0f},        {Record_Encode_Measurement26, FLT_MIN, 40, 0.0f},
  };
  for (const auto &stCase : aCases)
  {
    SCOPED_TRACE(testing::Message() << "level " << stCase.fLevel);
    auto pRecord = Spectrum(stCase.pfnEncode == Record_Encode_Measurement27 ? 5 : 1, {stCase.fLevel});
    const Bytes clFrame = EncodeWith(stCase.pfnEncode, *pRecord);
    ASSERT_FALSE(clFrame.empty());
    // 41 is the only 16-bit type in the table. A row with another 16-bit encoder would need this
    // test widened, or only its first byte would be compared.
    const bool bByte8 = clFrame[4] != 41;
    EXPECT_EQ(bByte8 ? int(int8_t(clFrame[10 + 196])) : int(Be16(clFrame, 10 + 196)), stCase.iWire);
    EXPECT_EQ(Decode(clFrame)->stMeasurement.stSpectrum.afValues[0], stCase.fDecoded);
  }
}

TEST(RecordMeasurement, MissingMarkersAndNoiseLevels)
{
  // fExtraLevel travels as -32768 for a missing level in every frame type.
  for (Encoder pfnEncode : {Record_Encode_Measurement41, Record_Encode_Measurement26, Record_Encode_Measurement42,
                            Record_Encode_Measurement27, Record_Encode_Measurement43, Record_Encode_Measurement28,
                            Record_Encode_Measurement29, Record_Encode_Measurement30})
  {
    // One spectrum record serves all eight encoders, including those of other sub-kinds, because
    // the extra level lies at payload offset 62 in each of these layouts.
    auto pRecord = Spectrum(1, {});
    const Bytes clFrame = EncodeWith(pfnEncode, *pRecord);
    ASSERT_FALSE(clFrame.empty());
    SCOPED_TRACE(int(clFrame[4]));
    EXPECT_EQ(Be16(clFrame, 10 + 62), -32768);
    EXPECT_EQ(Decode(clFrame)->stMeasurement.fExtraLevel, MONITOR_LEVEL_MISSING);
  }
  // A real level never lands on the marker.
  auto pLow = Spectrum(1, {});
  // -1000 would be -100000 in hundredths and is clipped to -32767, one above the missing marker.
  // Spectrum levels differ here: they clip to -32768, as the table of level encodings shows.
  pLow->stMeasurement.fExtraLevel = -1000.0f;
  EXPECT_EQ(Be16(Encode(*pLow), 10 + 62), -32767);

  auto pRecord = Spectrum(1, {});
  pRecord->stMeasurement.stSpectrum.fNoiseLevel = -101.7f;
  Bytes clFrame = EncodeWith(Record_Encode_Measurement41, *pRecord);
  // The noise level is a 32-bit field: hundredths in type 41, whole dB in type 26. Unlike the
  // levels of type 26 it has no 40 added and is rounded, so -101.7 becomes -102 and not -101.
  EXPECT_EQ(int32_t(Be32(clFrame, 10 + 156)), -10170);
  EXPECT_EQ(Decode(clFrame)->stMeasurement.stSpectrum.fNoiseLevel, -101.7f);
  clFrame = EncodeWith(Record_Encode_Measurement26, *pRecord);
  EXPECT_EQ(int32_t(Be32(clFrame, 10 + 156)), -102);
  EXPECT_EQ(Decode(clFrame)->stMeasurement.stSpectrum.fNoiseLevel, -102.0f);

  pRecord->stMeasurement.stSpectrum.fNoiseLevel = MONITOR_LEVEL_MISSING;
  for (Encoder pfnEncode : {Record_Encode_Measurement41, Record_Encode_Measurement26})
  {
    clFrame = EncodeWith(pfnEncode, *pRecord);
    // The marker for a missing noise level is the lowest 32-bit value, the same in both forms
    // although their units differ.
    EXPECT_EQ(Be32(clFrame, 10 + 156), 0x80000000u);
    EXPECT_EQ(Decode(clFrame)->stMeasurement.stSpectrum.fNoiseLevel, MONITOR_LEVEL_MISSING);
  }
}

TEST(RecordMeasurement, VersionIsRaisedToThree)
{
  auto pRecord = Spectrum(2, {-90.0f});
  // An older version is raised on encoding because the frame is written in the current layout. A
  // later one is kept, as the version 4 case of the encoded-form test shows.
  pRecord->stMeasurement.ulVersion = 1;
  const Bytes clFrame = Encode(*pRecord);
  EXPECT_EQ(Be32(clFrame, 10), 3u);
  EXPECT_EQ(Decode(clFrame)->stMeasurement.ulVersion, 3u);
}

TEST(RecordMeasurement, CarrierPartFillsUnusedSlots)
{
  auto pRecord = NewRecord();
  pRecord->eKind = MonitorFileFormat_Measurement;
  StructMonitorMeasurement &st = pRecord->stMeasurement;
  st.ulVersion = 3;
  st.ucSubKind = 6;
  st.stCarrier.ulValueCount = 10;
  for (int i = 0; i < 10; ++i)
    st.stCarrier.afValues[i] = -90.0f + i;
  // The integer levels are carried as they are, so even INT32_MIN must come back unchanged.
  st.stCarrier.lCarrierLevel = INT32_MIN;
  st.stCarrier.lLowerLevel = 12;
  for (Encoder pfnEncode : {Record_Encode_Measurement43, Record_Encode_Measurement28})
  {
    const Bytes clFrame = EncodeWith(pfnEncode, *pRecord);
    // The size does not depend on the count of 10, as all 1024 slots are written: 10 + 220 + 2048
    // + 16 = 2294 for 16-bit levels and 10 + 220 + 1024 + 16 = 1270 for 8-bit levels.
    ASSERT_EQ(clFrame.size(), clFrame[4] == 43 ? 2294u : 1270u);
    auto pDecoded = Decode(clFrame);
    const StructMeasurementCarrierPart &stOut = pDecoded->stMeasurement.stCarrier;
    EXPECT_EQ(stOut.afValues[9], -81.0f);
    for (int i = 10; i < 1024; ++i)
      ASSERT_EQ(stOut.afValues[i], MONITOR_LEVEL_MISSING) << i;
    EXPECT_EQ(stOut.lCarrierLevel, INT32_MIN);
    EXPECT_EQ(stOut.lLowerLevel, 12);
  }
}

TEST(RecordMeasurement, CarriersKeepTheirBytes)
{
  auto pRecord = Spectrum(5, {-90.0f});
  StructMeasureCarrier &stCarrier = pRecord->stMeasurement.stSpectrum.aCarriers[0];
  pRecord->stMeasurement.stSpectrum.ulCarrierCount = 1;
  stCarrier.ucKind = 7;
  stCarrier.ullFrequency = 390012500;
  // The data bytes are opaque to the codec and are copied in the order they have in memory.
  // Swapping them to big-endian like the numeric fields would break the comparison below.
  const uint16_t ausTetra[3] = {262, 1, 4711}; // MCC, MNC, LA as the machine holds them
  std::memcpy(stCarrier.aucData1, ausTetra, sizeof(ausTetra));
  const Bytes clFrame = Encode(*pRecord);
  // With one 16-bit level the carrier count lies at payload 198 and the first entry at 202. Inside
  // the entry, one kind byte and eight frequency bytes come before the data at offset 9.
  const size_t nEntry = 10 + 200 + 2;
  EXPECT_EQ(clFrame[nEntry], 7);
  EXPECT_EQ(Bytes(clFrame.begin() + long(nEntry + 9), clFrame.begin() + long(nEntry + 15)),
            Bytes(stCarrier.aucData1, stCarrier.aucData1 + 6));
  auto pDecoded = Decode(clFrame);
  EXPECT_EQ(std::memcmp(&pDecoded->stMeasurement.stSpectrum.aCarriers[0], &stCarrier, sizeof(StructMeasureCarrier)), 0);

  // Cut inside the carrier list: not enough bytes.
  Bytes clCut(clFrame.begin(), clFrame.end() - 5);
  // Length field and CRC are rewritten to match the cut, so the frame agrees with itself and only
  // the carrier list falls short.
  const uint32_t ulTotal = uint32_t(clCut.size());
  for (int i = 0; i < 4; ++i)
    clCut[i] = uint8_t(ulTotal >> (24 - 8 * i));
  FixCrc(clCut);
  auto pOut = NewRecord();
  EXPECT_EQ(Record_Decode_Frame(*pOut, clCut.data(), ulTotal), RECORD_RESULT_NEED_MORE);
}

TEST(RecordMeasurement, CountsBeyondTheArraysAreDamage)
{
  // Each count is written over a valid frame at its payload offset. 4097, 1025 and 49 are one
  // above their limits, while 0xFFFFFFFF would wrap when doubled to a byte size in 32 bits. In the
  // last row the carrier count follows one 16-bit level, hence 196 + 2.
  struct
  {
    uint8_t ucSubKind;
    size_t nCountOffset;
    uint32_t ulCount;
  } const aCases[] = {{1, 192, 4097}, {1, 192, 0xFFFFFFFF}, {6, 216, 1025}, {5, 196 + 2, 49}};
  for (const auto &stCase : aCases)
  {
    SCOPED_TRACE(testing::Message() << "sub-kind " << int(stCase.ucSubKind) << " count " << stCase.ulCount);
    auto pRecord = Spectrum(stCase.ucSubKind, {});
    // Without this one level the carrier count would lie at 196 and the offset in the table would
    // miss it.
    if (stCase.ucSubKind == 5)
      pRecord->stMeasurement.stSpectrum.ulValueCount = 1;
    Bytes clFrame = Encode(*pRecord);
    clFrame.resize(clFrame.size() + 8192, 0); // enough bytes for what the count claims
    for (int i = 0; i < 4; ++i)
    {
      clFrame[10 + stCase.nCountOffset + i] = uint8_t(stCase.ulCount >> (24 - 8 * i));
      clFrame[i] = uint8_t(uint32_t(clFrame.size()) >> (24 - 8 * i));
    }
    FixCrc(clFrame);
    auto pOut = NewRecord();
    // A count over its limit is reported as BAD_TYPE, unlike a list cut short, which gives
    // NEED_MORE. Waiting for more bytes could never repair such a frame.
    EXPECT_EQ(Record_Decode_Frame(*pOut, clFrame.data(), uint32_t(clFrame.size())), RECORD_RESULT_BAD_TYPE);
  }
}

TEST(RecordMeasurement, OldLayoutsAreUpgraded)
{
  // Version 2, type 26: flag bit 1 makes byte 40 the extra level (level + 40).
  Bytes clFrame = OldFrame(26, 2, 2, 0x1E, OldSpectrumPart(0x02, {0xB5}));
  auto pDecoded = Decode(clFrame);
  const StructMonitorMeasurement &st = pDecoded->stMeasurement;
  // Decoding keeps the version that was read; only encoding raises it.
  EXPECT_EQ(st.ulVersion, 2u);
  // Byte 40 is 0x1E, or 30, and 30 - 40 gives -10. Since the flag turns that byte into the extra
  // level, no temperature is left and it reads as -128. Without the flag, the next frame gives a
  // temperature of 30 and no extra level.
  EXPECT_EQ(st.fExtraLevel, -10.0f);
  EXPECT_EQ(st.cTemperature, -128);
  // 0xB5 is -75 as a signed byte, and taking off 40 gives -115. The same byte in version 1 below
  // is the level itself, -75.
  EXPECT_EQ(st.stSpectrum.afValues[0], -115.0f);
  EXPECT_EQ(st.sAttenuator, -32768);
  EXPECT_EQ(st.sLevelOffset, 0);

  pDecoded = Decode(OldFrame(26, 2, 2, 0x1E, OldSpectrumPart(0x00, {0xB5})));
  EXPECT_EQ(pDecoded->stMeasurement.cTemperature, 30);
  EXPECT_EQ(pDecoded->stMeasurement.fExtraLevel, MONITOR_LEVEL_MISSING);

  // Version 1 held whole dB.
  pDecoded = Decode(OldFrame(26, 1, 2, 0, OldSpectrumPart(0x00, {0xB5})));
  EXPECT_EQ(pDecoded->stMeasurement.stSpectrum.afValues[0], -75.0f);

  // Read old, written new.
  const Bytes clNew = Encode(*pDecoded);
  // The upgrade also changes the type: an 8-bit frame of type 26 is written again as 16-bit type
  // 41, and the level survives because it is now held in dB.
  ASSERT_EQ(clNew[4], 41);
  EXPECT_EQ(Be32(clNew, 10), 3u);
  EXPECT_EQ(Decode(clNew)->stMeasurement.stSpectrum.afValues[0], -75.0f);

  // Type 30, version 2: 82 payload bytes, the word table zeroed.
  Bytes clTable(20, 0);
  clTable[3] = 9;
  clFrame = OldFrame(30, 2, 8, 25, clTable);
  ASSERT_EQ(clFrame.size(), 92u);
  // The record is filled with 0xFF first, so zeros in the word table prove that the decoder
  // cleared it and did not just leave it alone.
  auto pWords = NewRecord(0xFF);
  ASSERT_EQ(Record_Decode_Frame(*pWords, clFrame.data(), uint32_t(clFrame.size())), 92u);
  EXPECT_EQ(pWords->stMeasurement.stWordTable.aulTable[0], 9u);
  EXPECT_EQ(pWords->stMeasurement.cTemperature, 25);
  for (uint64_t ullWord : pWords->stMeasurement.stWordTable.aullTable)
    EXPECT_EQ(ullWord, 0u);

  // Fixed old lengths: 43 2150, 28 1126, 29 1405; one byte less is too short.
  for (const auto &stCase : {std::pair<uint8_t, size_t>{43, 2150}, {28, 1126}, {29, 1405}})
  {
    // The listed lengths are payload lengths, so the 62 head bytes that OldFrame adds are taken
    // off.
    Bytes clPart(stCase.second - 62, 0);
    clFrame = OldFrame(stCase.first, 2, stCase.first == 29 ? 7 : 6, 0, clPart);
    Decode(clFrame);
    clPart.pop_back();
    clFrame = OldFrame(stCase.first, 2, 6, 0, clPart);
    Decode(clFrame, RECORD_RESULT_NEED_MORE);
  }

  // Under 62 bytes no layout can be chosen.
  clFrame = OldFrame(41, 3, 1, 0, {});
  // Leaves 61 payload bytes, which cuts off the sub-kind byte at offset 61. The length byte and
  // the CRC are then brought into line with the shorter frame.
  clFrame.resize(10 + 61);
  clFrame[3] = 71;
  FixCrc(clFrame);
  Decode(clFrame, RECORD_RESULT_NEED_MORE);
}

TEST(RecordMeasurement, OldCarrierValuesByVersion)
{
  // Indexes count from the start of the part, 62 less than the payload offsets. The 1024 one-byte
  // slots run from payload 86 to 1109, which puts the noise level at 1110.
  Bytes clPart(1126 - 62, 0);
  clPart[20 + 3] = 2;              // count at payload 82
  clPart[24] = 0xB5;               // first slot at payload 86
  clPart[25] = 0x28;               // 40
  clPart[1048 + 3] = uint8_t(-95); // noise, whole dB, at payload 1110
  // Extends the sign over the upper bytes: FF FF FF A1 is -95 as a 32-bit number, while A1 alone
  // would read as 161.
  clPart[1048 + 0] = clPart[1048 + 1] = clPart[1048 + 2] = 0xFF;
  auto pV1 = Decode(OldFrame(28, 1, 6, 0, clPart));
  EXPECT_EQ(pV1->stMeasurement.stCarrier.afValues[0], -75.0f);
  EXPECT_EQ(pV1->stMeasurement.stCarrier.afValues[1], 40.0f);
  // The third slot holds a zero byte, but the count is 2, so it must read as missing and not as a
  // level.
  EXPECT_EQ(pV1->stMeasurement.stCarrier.afValues[2], MONITOR_LEVEL_MISSING);
  EXPECT_EQ(pV1->stMeasurement.stCarrier.fNoiseLevel, -95.0f);
  auto pV2 = Decode(OldFrame(28, 2, 6, 0, clPart));
  EXPECT_EQ(pV2->stMeasurement.stCarrier.afValues[0], -115.0f);
  // Version 2 takes 40 off the stored byte, so 40 reads as 0 and -75 as -115.
  EXPECT_EQ(pV2->stMeasurement.stCarrier.afValues[1], 0.0f);
}

// A frame read from a stream may stand for its record only when it is what
// the encoder writes for that record; anything the encoder would convert
// (8-bit levels, the old layout, a type that does not fit the sub-kind) or
// that differs outside the CRC (the flags) has to be encoded again.
TEST(RecordMeasurement, FrameStandsForItsRecordOnlyInTheEncodedForm)
{
  // The sample levels are exact in hundredths, so decoding a 16-bit frame and encoding it again
  // cannot change them. Only the form of the frame then decides whether the bytes match.
  auto Measurement = [](uint8_t ucSubKind, uint32_t ulVersion = 3)
  {
    auto pRecord = Spectrum(ucSubKind, {-90.25f, -17.5f, 3.0f});
    pRecord->stMeasurement.ulVersion = ulVersion;
    if (ucSubKind == MeasurementSubKind_Carrier)
    {
      pRecord->stMeasurement.stCarrier.ulValueCount = 2;
      pRecord->stMeasurement.stCarrier.afValues[0] = -71.5f;
    }
    return pRecord;
  };
  Bytes clFlags = Encode(*Measurement(MeasurementSubKind_SpectrumAvg));
  clFlags[5] = 0x01;
  // Version 2 of type 41: one 16-bit level.
  Bytes clOldPart = OldSpectrumPart(0x00, {0xDC, 0xBA});
  // OldSpectrumPart counted two bytes as two levels, but together they are one 16-bit level, so
  // the count is set to 1.
  clOldPart[28 + 3] = 1;
  struct
  {
    const char *pszName;
    Bytes clFrame;
    bool bEncodedForm;
  } const astCases[] = {
      {"average spectrum, 41", Encode(*Measurement(MeasurementSubKind_SpectrumAvg)), true},
      {"maximum spectrum, 41", Encode(*Measurement(MeasurementSubKind_SpectrumMax)), true},
      {"spectrum with carriers, 42", Encode(*Measurement(MeasurementSubKind_SpectrumFind)), true},
      {"carrier, 43", Encode(*Measurement(MeasurementSubKind_Carrier)), true},
      {"word table, 29", Encode(*Measurement(MeasurementSubKind_Tetra)), true},
      {"word table, 30", Encode(*Measurement(MeasurementSubKind_Dmr)), true},
      {"a later version as written", Encode(*Measurement(MeasurementSubKind_SpectrumAvg, 4)), true},
      {"8-bit spectrum, 26", EncodeWith(&Record_Encode_Measurement26, *Measurement(MeasurementSubKind_SpectrumAvg)),
       false},
      {"8-bit carrier, 28", EncodeWith(&Record_Encode_Measurement28, *Measurement(MeasurementSubKind_Carrier)), false},
      {"spectrum with carriers in 41", EncodeWith(&Record_Encode_Measurement41, *Measurement(5)), false},
      {"old layout, version 2", OldFrame(41, 2, 2, 0, clOldPart), false},
      {"flags set", clFlags, false},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    ASSERT_FALSE(stCase.clFrame.empty());
    const auto pDecoded = Decode(stCase.clFrame);
    const uint8_t *pFrame = stCase.clFrame.data();
    const uint32_t ulLength = uint32_t(stCase.clFrame.size());
    // The answer has to agree with a real encoding in each row. A wrong true would let stale bytes
    // stand for the record, and a wrong false would cost a needless encoding.
    EXPECT_EQ(Record_Frame_IsEncodedForm(*pDecoded, pFrame, ulLength), stCase.bEncodedForm);
    // What makes it safe: the encoder gives exactly these bytes back.
    EXPECT_EQ(Encode(*pDecoded) == stCase.clFrame, stCase.bEncodedForm);
    // Only the whole frame, and only for a measurement.
    EXPECT_FALSE(Record_Frame_IsEncodedForm(*pDecoded, pFrame, ulLength - 1));
    EXPECT_FALSE(Record_Frame_IsEncodedForm(*pDecoded, nullptr, ulLength));
    auto pOther = NewRecord();
    *pOther = *pDecoded;
    pOther->eKind = MonitorFileFormat_Event;
    EXPECT_FALSE(Record_Frame_IsEncodedForm(*pOther, pFrame, ulLength));

    // A reader that keeps the frame gets the record without its levels just
    // when the frame can stand for it; anything else exactly as decoded whole.
    auto pWhole = NewRecord(0x5A);
    // Both records start with the same fill, so bytes that neither decoder writes compare equal
    // and a field skipped by just one of them shows up in the memcmp.
    auto pKept = NewRecord(0x5A);
    const uint32_t ulWhole = Record_Decode_Frame(*pWhole, pFrame, ulLength);
    // This call takes the whole frame but returns the payload length, so the 10 header bytes are
    // added to compare it with Record_Decode_Frame.
    ASSERT_EQ(Record_Decode_Payload_FrameKept(*pKept, pFrame[4], pFrame, ulLength) + 10, ulWhole);
    // Types 29 and 30 can also be in encoded form, but they carry a word table and no level array,
    // so their records must match in full.
    const bool bLevelsLeft = stCase.bEncodedForm && pFrame[4] >= 41 && pFrame[4] <= 43;
    float *pfLevels = pFrame[4] == 43 ? pWhole->stMeasurement.stCarrier.afValues
                                      : pWhole->stMeasurement.stSpectrum.afValues;
    const size_t nLevels = pFrame[4] == 43 ? sizeof(pWhole->stMeasurement.stCarrier.afValues)
                                           : sizeof(pWhole->stMeasurement.stSpectrum.afValues);
    if (bLevelsLeft)
    {
      EXPECT_NE(pfLevels[0], pfLevels[nLevels / sizeof(float) - 1]); // the whole decode wrote them
      // Puts the fill back over the decoded levels, so the record looks like the kept one, whose
      // levels were never written. The memcmp then checks the other fields, including the value
      // count.
      std::memset(pfLevels, 0x5A, nLevels);
    }
    EXPECT_EQ(std::memcmp(pWhole.get(), pKept.get(), sizeof(StructMonitorFileFormat)), 0);
  }
  // Refused frames are refused alike.
  for (uint8_t ucType : {41, 42, 43})
  {
    SCOPED_TRACE(int(ucType));
    Bytes clFrame = EncodeWith(ucType == 43   ? &Record_Encode_Measurement43
                               : ucType == 42 ? &Record_Encode_Measurement42
                                              : &Record_Encode_Measurement41,
                               *Measurement(ucType == 43 ? MeasurementSubKind_Carrier : MeasurementSubKind_SpectrumAvg));
    ASSERT_FALSE(clFrame.empty());
    Bytes clCount = clFrame;
    // 0x7F in the highest byte turns a count of 3 into 0x7F000003, far over either limit.
    clCount[10 + (ucType == 43 ? 216 : 192)] = 0x7F; // a value count beyond the limit
    Bytes clShort = clFrame;
    clShort.pop_back();
    clShort[3] = uint8_t(clShort.size());
    clShort[2] = uint8_t(clShort.size() >> 8);
    for (const Bytes *pFrame : {&clCount, &clShort})
    {
      auto pWhole = NewRecord();
      auto pKept = NewRecord();
      // The first call gets the frame with its header, the second only the payload after it. The
      // results are compared with each other instead of a fixed code, so both paths have to refuse
      // for the same reason.
      EXPECT_EQ(Record_Decode_Payload_FrameKept(*pKept, ucType, pFrame->data(), uint32_t(pFrame->size())),
                Record_Decode_Payload(*pWhole, ucType, pFrame->data() + 10, uint32_t(pFrame->size() - 10)));
    }
  }
}
} // namespace test_record_measurement_cpp
