// The array level codec against the one-value conversions, bit for bit: every
// 16-bit and 8-bit wire value, the floats at every rounding, clipping and NaN
// edge, every array length around the vector width, and the level fields of
// each measurement frame layout.
#include "RecordBytes.h"
#include "RecordLevels.h"
#include "RecordTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_record_levels_cpp
{

using namespace RecordTest;

namespace
{
// Comparing representations instead of values tells -0.0f from 0.0f and lets equal NaN patterns
// match, which == on floats would not do.
uint32_t Bits(float fValue)
{
  uint32_t ulBits;
  std::memcpy(&ulBits, &fValue, 4);
  return ulBits;
}

// Floats where the wire forms round, clip or have no integer form, mixed
// with random levels over and beyond the 16-bit range.
std::vector<float> EdgeLevels()
{
  const float fInf = std::numeric_limits<float>::infinity();
  // These edges stand first, so short arrays and the prefix copied into a frame contain them. In
  // the 8-bit form 40 is added before the limits apply: 86.5 becomes 126.5 and -166.5 becomes
  // -126.5, right beside 127 and -127. The last two entries are the first floats outside the
  // int32_t range on either side.
  std::vector<float> clLevels = {0.0f,
                                 -0.0f,
                                 0.005f,
                                 -0.005f,
                                 0.0049999f,
                                 -0.0099999f,
                                 327.67f,
                                 327.675f,
                                 327.68f,
                                 -327.68f,
                                 -327.685f,
                                 -327.69f,
                                 1e30f,
                                 -1e30f,
                                 fInf,
                                 -fInf,
                                 std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::quiet_NaN(),
                                 FLT_MIN,
                                 -FLT_MIN,
                                 std::numeric_limits<float>::denorm_min(),
                                 MONITOR_LEVEL_MISSING,
                                 -85.37f,
                                 -85.5f,
                                 -39.5f,
                                 -40.5f,
                                 86.5f,
                                 87.4999f,
                                 87.5f,
                                 -166.5f,
                                 -167.5f,
                                 -167.49999f,
                                 2147483648.0f,
                                 -2147483904.0f};
  // Every hundredth and the halves between them over a stretch of levels.
  for (int i = -3000; i <= 3000; ++i)
  {
    // The three pushes cover -30 to 30 in hundredths, the midpoints between those hundredths, and
    // -1500 to 1500 in steps of a half, where the whole-number forms must round or cut.
    clLevels.push_back(float(i) / 100.0f);
    clLevels.push_back((float(i) + 0.5f) / 100.0f);
    clLevels.push_back(float(i) * 0.5f);
  }
  // The fixed seed gives the same levels on each run of a build, so a failure can be repeated.
  std::mt19937 clRandom(58);
  std::uniform_real_distribution<float> clWide(-400.0f, 400.0f);
  for (int i = 0; i < 20000; ++i)
    clLevels.push_back(clWide(clRandom));
  return clLevels;
}
} // namespace

TEST(RecordLevels, EncodesAsTheOneValueFormsAtEveryLength)
{
  const std::vector<float> clAll = EdgeLevels();
  // Every length from 0 to 40 at every start within a vector, then all.
  std::vector<size_t> clLengths;
  // Length 0 must write nothing, and lengths that are no multiple of a vector width leave a rest
  // to be handled apart from the full blocks. Short arrays reach only the first 47 levels (start 7
  // plus 40); the full length added below covers the others.
  for (size_t n = 0; n <= 40; ++n)
    clLengths.push_back(n);
  clLengths.push_back(clAll.size());
  for (size_t nStart = 0; nStart < 8; ++nStart)
    for (size_t nCount : clLengths)
    {
      // The full length fits only at start 0; from start 1 on it would read past the end of the
      // list, so it is skipped there.
      if (nStart + nCount > clAll.size())
        continue;
      SCOPED_TRACE(testing::Message() << "start " << nStart << " count " << nCount);
      const float *pfIn = clAll.data() + nStart;
      // The 16-bit form needs two bytes per level, the 8-bit forms one. The extra 0xA5 byte marks
      // the end of the output and keeps the buffers non-empty for a count of 0.
      std::vector<uint8_t> clWide(2 * nCount + 1, 0xA5), clNarrow(nCount + 1, 0xA5), clRound(nCount + 1, 0xA5);
      RecordLevel::EncodeI16Be(pfIn, uint32_t(nCount), clWide.data());
      RecordLevel::EncodeByte8(pfIn, uint32_t(nCount), false, clNarrow.data());
      RecordLevel::EncodeByte8(pfIn, uint32_t(nCount), true, clRound.data());
      for (size_t i = 0; i < nCount; ++i)
      {
        // The wire order is high byte first. -85.37 gives -8537, which is 0xDEA7, so 0xDE is
        // expected at 2 * i and 0xA7 after it. Going through uint16_t keeps the shift free of sign
        // bits.
        const uint16_t usExpected = uint16_t(RecordLevel::ToI16(pfIn[i], false, false));
        ASSERT_EQ(clWide[2 * i], uint8_t(usExpected >> 8)) << "level " << pfIn[i];
        ASSERT_EQ(clWide[2 * i + 1], uint8_t(usExpected)) << "level " << pfIn[i];
        ASSERT_EQ(int8_t(clNarrow[i]), RecordLevel::ToByte8(pfIn[i], false)) << "level " << pfIn[i];
        ASSERT_EQ(int8_t(clRound[i]), RecordLevel::ToByte8(pfIn[i], true)) << "level " << pfIn[i];
      }
      // Nothing written beyond the array.
      EXPECT_EQ(clWide[2 * nCount], 0xA5);
      EXPECT_EQ(clNarrow[nCount], 0xA5);
    }
}

TEST(RecordLevels, DecodesEveryWireValueAsTheOneValueForms)
{
  // Values are laid down in ascending order, so the element at index n holds wire value n. The
  // loops below rely on this to derive the expected value from nStart + i alone.
  std::vector<uint8_t> clWide;
  for (uint32_t ulValue = 0; ulValue <= 0xFFFF; ++ulValue)
  {
    clWide.push_back(uint8_t(ulValue >> 8));
    clWide.push_back(uint8_t(ulValue));
  }
  std::vector<uint8_t> clNarrow;
  for (uint32_t ulValue = 0; ulValue <= 0xFF; ++ulValue)
    clNarrow.push_back(uint8_t(ulValue));

  for (size_t nStart = 0; nStart < 9; ++nStart)
  {
    SCOPED_TRACE(testing::Message() << "start " << nStart);
    // The count shrinks with the start, so the last element read stays the last one in the buffer:
    // start 3 leaves 65533 values.
    const uint32_t ulWide = uint32_t(clWide.size() / 2 - nStart);
    // The extra element holds 1.5f and must still hold it after decoding, which shows that the
    // decoder stops at the count.
    std::vector<float> clOut(ulWide + 1, 1.5f);
    RecordLevel::DecodeI16Be(clWide.data() + 2 * nStart, ulWide, clOut.data());
    for (uint32_t i = 0; i < ulWide; ++i)
    {
      // The unsigned index is reinterpreted as the signed wire value: start 3 with i = 65532 is
      // 65535, which reads as -1.
      const int16_t sWire = int16_t(uint16_t(nStart + i));
      ASSERT_EQ(Bits(clOut[i]), Bits(RecordLevel::FromI16(sWire, false))) << "wire " << sWire;
    }
    EXPECT_EQ(clOut[ulWide], 1.5f);

    const uint32_t ulNarrow = uint32_t(clNarrow.size() - nStart);
    for (bool bOldWholeDb : {false, true})
    {
      std::vector<float> clBytes(ulNarrow + 1, 1.5f);
      RecordLevel::DecodeByte8(clNarrow.data() + nStart, ulNarrow, bOldWholeDb, clBytes.data());
      for (uint32_t i = 0; i < ulNarrow; ++i)
      {
        const int8_t cWire = int8_t(uint8_t(nStart + i));
        // In the old whole-dB form the byte is the level itself, otherwise 40 is taken off. Byte
        // 0xB5 is -75, so it reads as -75 in the old form and as -115 in the other.
        const float fExpected = bOldWholeDb ? float(cWire) : RecordLevel::FromByte8(cWire);
        ASSERT_EQ(Bits(clBytes[i]), Bits(fExpected)) << "wire " << int(cWire);
      }
      EXPECT_EQ(clBytes[ulNarrow], 1.5f);
    }
  }
}

// Each measurement layout carries the levels where the one-value forms put
// them and reads them back as those forms read them.
TEST(RecordLevels, EveryMeasurementLayoutCarriesTheOneValueForms)
{
  using Encoder = uint32_t (*)(const StructMonitorMeasurement &, uint8_t *, uint32_t);
  // The value count takes the four bytes before the first level, at 192 for a spectrum and 216 for
  // a carrier part, hence 196 and 220. Among the 8-bit layouts 26 cuts the fraction while 27 and
  // 28 round, so bRound must follow the encoder.
  const struct
  {
    Encoder pfnEncode;
    uint8_t ucSubKind;
    bool bCarrierPart;
    bool bByte8;
    bool bRound;
    uint32_t ulValuesAt; // payload offset of the first level
  } aCases[] = {
      {Record_Encode_Measurement41, 1, false, false, false, 196}, {Record_Encode_Measurement42, 5, false, false, false, 196},
      {Record_Encode_Measurement26, 1, false, true, false, 196},  {Record_Encode_Measurement27, 5, false, true, true, 196},
      {Record_Encode_Measurement43, 6, true, false, false, 220},  {Record_Encode_Measurement28, 6, true, true, true, 220},
  };
  const std::vector<float> clAll = EdgeLevels();
  for (const auto &stCase : aCases)
  {
    SCOPED_TRACE(testing::Message() << "layout " << int(stCase.ucSubKind) << (stCase.bByte8 ? " byte" : " word"));
    auto pRecord = NewRecord();
    pRecord->eKind = MonitorFileFormat_Measurement;
    StructMonitorMeasurement &st = pRecord->stMeasurement;
    st.ulVersion = MEASUREMENT_VERSION;
    st.ucSubKind = stCase.ucSubKind;
    st.fExtraLevel = MONITOR_LEVEL_MISSING;
    float *pfLevels = stCase.bCarrierPart ? st.stCarrier.afValues : st.stSpectrum.afValues;
    // Counts a little below the array sizes are no multiple of eight, so a rest remains after full
    // blocks, and in the carrier part three slots stay unused for the check at the end.
    const uint32_t ulCount =
        stCase.bCarrierPart ? uint32_t(MEASUREMENT_CARRIER_VALUES) - 3 : uint32_t(MEASUREMENT_SPECTRUM_VALUES) - 5;
    (stCase.bCarrierPart ? st.stCarrier.ulValueCount : st.stSpectrum.ulValueCount) = ulCount;
    (stCase.bCarrierPart ? st.stCarrier.fNoiseLevel : st.stSpectrum.fNoiseLevel) = MONITOR_LEVEL_MISSING;
    std::copy(clAll.begin(), clAll.begin() + ulCount, pfLevels);

    Bytes clFrame(24576);
    const uint32_t ulLength = stCase.pfnEncode(st, clFrame.data(), uint32_t(clFrame.size()));
    ASSERT_TRUE(Record_Result_IsOk(ulLength));
    clFrame.resize(ulLength);
    // The 10 skipped bytes are the frame header; ulValuesAt counts from the payload behind it.
    const uint8_t *pucLevels = clFrame.data() + 10 + stCase.ulValuesAt;
    auto pDecoded = NewRecord();
    ASSERT_EQ(Record_Decode_Frame(*pDecoded, clFrame.data(), ulLength), ulLength);
    const float *pfDecoded =
        stCase.bCarrierPart ? pDecoded->stMeasurement.stCarrier.afValues : pDecoded->stMeasurement.stSpectrum.afValues;
    for (uint32_t i = 0; i < ulCount; ++i)
    {
      if (stCase.bByte8)
      {
        const int8_t cWire = RecordLevel::ToByte8(pfLevels[i], stCase.bRound);
        ASSERT_EQ(int8_t(pucLevels[i]), cWire) << "level " << pfLevels[i];
        // The expected level is derived from the wire value, not from the input, because encoding
        // loses precision: -85.37 travels as -45 in the cutting form and comes back as -85.
        ASSERT_EQ(Bits(pfDecoded[i]), Bits(RecordLevel::FromByte8(cWire))) << "level " << pfLevels[i];
      }
      else
      {
        const int16_t sWire = RecordLevel::ToI16(pfLevels[i], false, false);
        ASSERT_EQ(int16_t((pucLevels[2 * i] << 8) | pucLevels[2 * i + 1]), sWire) << "level " << pfLevels[i];
        ASSERT_EQ(Bits(pfDecoded[i]), Bits(RecordLevel::FromI16(sWire, false))) << "level " << pfLevels[i];
      }
    }
    if (stCase.bCarrierPart)
    {
      // The carrier layout has a slot for each array element, so those past the count must read as
      // missing and not as a level of 0.
      for (uint32_t i = ulCount; i < MEASUREMENT_CARRIER_VALUES; ++i)
        ASSERT_EQ(pfDecoded[i], MONITOR_LEVEL_MISSING);
    }
  }
}
} // namespace test_record_levels_cpp
