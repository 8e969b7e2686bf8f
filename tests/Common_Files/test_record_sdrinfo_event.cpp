// Receiver information (column tables, the older type 23) and event records
// (reversed data words, variable text).
#include "RecordTestSupport.h"

#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_record_sdrinfo_event_cpp
{

using namespace RecordTest;

namespace
{
// Starts from a NewRecord and marks it as receiver information in version 2, the same version the
// decoder reports for a converted type 23 frame. Each test then fills in just the columns it
// checks.
std::unique_ptr<StructMonitorFileFormat> SdrInfo()
{
  auto pRecord = NewRecord();
  pRecord->eKind = MonitorFileFormat_SdrInfo;
  pRecord->stSdrInfo.ulVersion = 2;
  return pRecord;
}

// The text is copied without a terminator and cut at 512 bytes, so a text of 512 bytes leaves no 0
// behind it in the copied part. eKind chooses between the normal and the debug event, which both
// use stEvent.
std::unique_ptr<StructMonitorFileFormat> Event(EnumMonitorFileFormat eKind, const std::string &clstrText)
{
  auto pRecord = NewRecord();
  pRecord->eKind = eKind;
  pRecord->stEvent.ulVersion = 1;
  pRecord->stEvent.ulEventType = '0';
  std::memcpy(pRecord->stEvent.szEventText, clstrText.data(), std::min<size_t>(clstrText.size(), 512));
  return pRecord;
}

// Puts a 10-byte header before the payload. Bytes 0 to 3 hold the total length including the
// header, most significant byte first, and byte 4 holds the type. A payload of 609 bytes gives 619
// = 0x26B, written as 00 00 02 6B. FixCrc runs last, when every other byte is in place.
Bytes Frame(uint8_t ucType, const Bytes &clPayload)
{
  Bytes clFrame(10 + clPayload.size(), 0);
  std::copy(clPayload.begin(), clPayload.end(), clFrame.begin() + 10);
  const uint32_t ulTotal = uint32_t(clFrame.size());
  for (int i = 0; i < 4; ++i)
    clFrame[i] = uint8_t(ulTotal >> (24 - 8 * i));
  clFrame[4] = ucType;
  FixCrc(clFrame);
  return clFrame;
}

// Writes the low iBytes bytes of the value, most significant first: 600 in two bytes becomes 02
// 58. The buffer does not grow, so nOffset + iBytes must stay within its size.
void PutBe(Bytes &clData, size_t nOffset, uint64_t ullValue, int iBytes)
{
  for (int i = 0; i < iBytes; ++i)
    clData[nOffset + size_t(i)] = uint8_t(ullValue >> (8 * (iBytes - 1 - i)));
}
} // namespace

TEST(RecordSdrInfo, ColumnsAtTheirWirePositions)
{
  auto pRecord = SdrInfo();
  StructMonitorSdrInfo &st = pRecord->stSdrInfo;
  st.aRange[0].usFlags = SDRINFO_ENTRY_PRESENT;
  st.aRange[0].ulStopKHz = 1766000;
  st.aFftRow[0].afResolution[1] = 12207.03125f;
  for (uint32_t i = 0; i < 4; ++i)
    st.aAttenuator[1].aulOpen[i] = i + 1;
  st.aGain[2].ucParam2 = 0x5A;
  st.aGain[2].ucParam3 = 0xA5;
  const Bytes clFrame = Encode(*pRecord);
  ASSERT_EQ(clFrame.size(), 2096u);
  const uint8_t *p = clFrame.data() + 10;
  // 1766000 is 0x001AF270, so this integer column travels with its most significant byte first.
  EXPECT_EQ(Bytes(p + 478, p + 482), (Bytes{0x00, 0x1A, 0xF2, 0x70}));
  // 12207.03125f has the bit pattern 0x463EBC20. Its bytes appear lowest first, so the float
  // columns do not share the byte order of the integer columns.
  EXPECT_EQ(Bytes(p + 1386, p + 1390), (Bytes{0x20, 0xBC, 0x3E, 0x46}));
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(Be32(clFrame, 10 + 754 + 4 * i), i + 1);
  // The two parameters of one gain entry lie side by side on the wire. They get different values
  // so that a swap would show.
  EXPECT_EQ(p[618 + 4], 0x5A);
  EXPECT_EQ(p[619 + 4], 0xA5);

  auto pDecoded = NewRecord();
  ASSERT_EQ(Record_Decode_Frame(*pDecoded, clFrame.data(), uint32_t(clFrame.size())), 2096u);
  EXPECT_EQ(pDecoded->stSdrInfo.aAttenuator[1].aulOpen[3], 4u);
  EXPECT_EQ(pDecoded->stSdrInfo.aFftRow[0].afResolution[1], 12207.03125f);
}

// Builds a type 23 payload of 609 bytes by hand and checks where each value lands in the version 2
// structure. The old form has one range and one gain entry, so the decoder has to fill entry 0 of
// each table and leave the following entries marked absent.
TEST(RecordSdrInfo, OlderFormBecomesVersionTwo)
{
  Bytes clPayload(609, 0);
  PutBe(clPayload, 0, 1, 4);
  PutBe(clPayload, 4, 0xCAFE, 4);
  std::memcpy(clPayload.data() + 8, "Airspy", 6);
  std::memcpy(clPayload.data() + 168, std::string(64, 's').data(), 64); // no terminator
  PutBe(clPayload, 232, 20, 2);
  clPayload[234] = 50;
  clPayload[235] = 0xC0;
  clPayload[236] = 7;
  clPayload[237] = 8;
  clPayload[239] = 0b01001011;
  PutBe(clPayload, 240, 24000, 4);
  PutBe(clPayload, 244, 1766000, 4);
  clPayload[248] = 1;
  clPayload[249] = 2;
  // Stored as 0xFFF6 and expected back as -10, so the gain bounds must be read as signed 16-bit
  // values.
  PutBe(clPayload, 252, uint16_t(-10), 2);
  PutBe(clPayload, 254, 21, 2);
  clPayload[288] = 9;
  const float afSpans[2] = {10e6f, 5e6f};
  // Two of the spans are set and the third stays 0. The bytes are copied as they lie in memory,
  // which gives the wire order on a little-endian machine.
  std::memcpy(clPayload.data() + 385, afSpans, sizeof(afSpans)); // raw little-endian
  PutBe(clPayload, 417, 100, 2);
  // Each row takes 16 bytes of 16-bit resolutions, so row 1, column 1 lies at 417 + 16 + 2 = 435.
  // The value is signed as well: 0xFFFD must become -3.0f.
  PutBe(clPayload, 417 + 16 + 2, uint16_t(-3), 2);
  PutBe(clPayload, 545, 1000, 4);
  PutBe(clPayload, 549, 2000, 4);

  auto pRecord = NewRecord(0xEE);
  ASSERT_EQ(Record_Decode_Frame(*pRecord, Frame(23, clPayload).data(), 619), 619u);
  const StructMonitorSdrInfo &st = pRecord->stSdrInfo;
  EXPECT_EQ(pRecord->eKind, MonitorFileFormat_SdrInfo);
  EXPECT_EQ(st.ulVersion, 2u);
  EXPECT_EQ(st.SdrNr, 0xCAFEu);
  EXPECT_STREQ(st.SdrHw, "Airspy");
  EXPECT_EQ(std::string(st.SdrSer), std::string(63, 's'));
  EXPECT_EQ(st.usStateFlags, SDRINFO_STATE_ALIGNED | SDRINFO_STATE_TEMPERATURE);
  EXPECT_EQ(st.ucPresenceFlags, 0xC0);
  EXPECT_EQ(Bytes(st.aucParam, st.aucParam + 3), (Bytes{1, 2, 2}));
  EXPECT_EQ(st.aRange[0].usFlags, 0x4001);
  EXPECT_EQ(st.aRange[0].ulStartKHz, 24000u);
  EXPECT_EQ(st.aRange[0].ulStopKHz, 1766000u);
  EXPECT_EQ(st.aRange[0].ulStepHz, 1u);
  EXPECT_EQ(st.aRange[0].ulGapStartKHz, 1000u);
  EXPECT_EQ(st.aRange[0].ulGapStopKHz, 2000u);
  EXPECT_EQ(st.aRange[1].usFlags, 0);
  EXPECT_EQ(st.aGain[0].usFlags, 0x4005);
  EXPECT_EQ(st.aGain[0].sMin, -10);
  EXPECT_EQ(st.aGain[0].sMax, 21);
  EXPECT_EQ(st.aGain[0].sStep, 1);
  EXPECT_EQ(st.aGain[0].ucParam1, 9);
  EXPECT_EQ(st.aGain[0].ucParam2, 7);
  EXPECT_EQ(st.aGain[0].ucParam3, 8);
  EXPECT_EQ(st.aFftRow[0].usFlags, 0x4031);
  EXPECT_EQ(st.aFftRow[0].usRetuneMs, 20);
  EXPECT_EQ(st.aFftRow[0].ucBlockMs, 50);
  EXPECT_EQ(st.aFftRow[0].fMaxSpan, 10e6f);
  EXPECT_EQ(st.aFftRow[0].afResolution[0], 100.0f);
  EXPECT_EQ(st.aFftRow[1].afResolution[1], -3.0f);
  EXPECT_EQ(st.aFftRow[1].fMaxSpan, 5e6f);
  EXPECT_EQ(st.aFftRow[2].usFlags, 0); // a zero span ends the rows
  EXPECT_EQ(st.aullOpen[15], 0u);

  // No gain bounds: no gain entry. A first span of 0: no rows.
  PutBe(clPayload, 252, 0x8000, 2);
  // With 0x8000 in both bounds the entry counts as missing, and sMin has to read 0 instead of
  // -32768.
  PutBe(clPayload, 254, 0x8000, 2);
  // Clears the first span alone. The second still holds 5 MHz, yet no row may appear, because the
  // first zero span ends the list.
  std::memset(clPayload.data() + 385, 0, 4);
  // Decodes into the record that still holds the previous result, so the zeros below also show
  // that the old gain and row entries are cleared.
  ASSERT_EQ(Record_Decode_Frame(*pRecord, Frame(23, clPayload).data(), 619), 619u);
  EXPECT_EQ(pRecord->stSdrInfo.aGain[0].usFlags, 0);
  EXPECT_EQ(pRecord->stSdrInfo.aGain[0].sMin, 0);
  EXPECT_EQ(pRecord->stSdrInfo.aFftRow[0].usFlags, 0);

  // Written again as type 44.
  EXPECT_EQ(Encode(*pRecord)[4], 44);
  // One byte short of the fixed 609. The header states 618 and 618 bytes are passed, so it is the
  // payload size for this type that asks for more, not the length field.
  clPayload.pop_back();
  EXPECT_EQ(Record_Decode_Frame(*pRecord, Frame(23, clPayload).data(), 618), RECORD_RESULT_NEED_MORE);
}

// The length field at payload offset 104 counts its own two bytes, the text and one terminator. An
// empty text gives 2 + 0 + 1 = 3, hence 104 + 3 = 107 payload bytes and 117 with the header.
TEST(RecordEvent, EmptyTextAndLengthField)
{
  Bytes clFrame = Encode(*Event(MonitorFileFormat_Event, ""));
  ASSERT_EQ(clFrame.size(), 117u);
  EXPECT_EQ(Bytes(clFrame.end() - 3, clFrame.end()), (Bytes{0, 3, 0}));
  auto pRecord = NewRecord(0x33);
  ASSERT_EQ(Record_Decode_Frame(*pRecord, clFrame.data(), 117), 117u);
  EXPECT_EQ(pRecord->stEvent.szEventText[0], 0);

  // L = 0 counts as 3.
  Bytes clPayload(clFrame.begin() + 10, clFrame.end());
  // Clears the low byte of the length; the high byte is 0 already.
  clPayload[105] = 0;
  EXPECT_EQ(Record_Decode_EventData(pRecord->stEvent, clPayload.data(), 107), 107u);

  // L = 600: the text is cut to 511 bytes, all 704 bytes consumed.
  clPayload.assign(704, 'x');
  std::fill(clPayload.begin(), clPayload.begin() + 104, 0);
  // The payload ends at 104 + 600 = 704. The bytes consumed follow the length field and not the
  // shortened text, otherwise the caller would go on reading in the middle of this event.
  PutBe(clPayload, 104, 600, 2);
  EXPECT_EQ(Record_Decode_EventData(pRecord->stEvent, clPayload.data(), 704), 704u);
  EXPECT_EQ(std::string(pRecord->stEvent.szEventText), std::string(511, 'x'));
  EXPECT_EQ(Record_Decode_EventData(pRecord->stEvent, clPayload.data(), 700), RECORD_RESULT_NEED_MORE);

  // A 512-byte text field travels whole.
  clFrame = Encode(*Event(MonitorFileFormat_Event, std::string(512, 'y')));
  EXPECT_EQ(clFrame.size(), 117u + 512);
}

// Each 64-bit data word is sent with its bytes in reverse order. The first word covers payload
// bytes 72 to 79, the second 80 to 87.
TEST(RecordEvent, DataWordsTravelReversed)
{
  auto pRecord = Event(MonitorFileFormat_Event, "Peaks: 3");
  uint8_t *pData = reinterpret_cast<uint8_t *>(pRecord->stEvent.aullEventData);
  const uint16_t usValue = 0x1234;
  std::memcpy(pData, &usValue, 2);      // byte 0 of the first word
  std::memcpy(pData + 14, &usValue, 2); // byte 6 of the second word
  const Bytes clFrame = Encode(*pRecord);
  // On a little-endian machine 0x1234 lies in memory as 34 12. Bytes 0 and 1 of the first word
  // move to 79 and 78, so the value reads 12 34 on the wire.
  EXPECT_EQ(clFrame[10 + 78], 0x12);
  EXPECT_EQ(clFrame[10 + 79], 0x34);
  // Bytes 6 and 7 of the second word move to the front, to 81 and 80.
  EXPECT_EQ(clFrame[10 + 80 + 0], 0x12);
  EXPECT_EQ(clFrame[10 + 80 + 1], 0x34);
  auto pDecoded = NewRecord();
  ASSERT_EQ(Record_Decode_Frame(*pDecoded, clFrame.data(), uint32_t(clFrame.size())), clFrame.size());
  EXPECT_EQ(std::memcmp(pDecoded->stEvent.aullEventData, pRecord->stEvent.aullEventData, 32), 0);
}

TEST(RecordEvent, DebugKindDiffersOnlyInFrameType)
{
  auto pEvent = Event(MonitorFileFormat_Event, "GPS signal lost");
  pEvent->stEvent.ulVersion = 7; // carried, not checked
  auto pDebug = Event(MonitorFileFormat_Event_Debug, "GPS signal lost");
  pDebug->stEvent.ulVersion = 7;
  const Bytes clEvent = Encode(*pEvent);
  const Bytes clDebug = Encode(*pDebug);
  EXPECT_EQ(clEvent[4], 31);
  EXPECT_EQ(clDebug[4], 32);
  // The comparison starts right behind the type byte and includes the rest of the header, so
  // nothing there may depend on the type.
  EXPECT_EQ(Bytes(clEvent.begin() + 5, clEvent.end()), Bytes(clDebug.begin() + 5, clDebug.end()));
  auto pDecoded = NewRecord();
  ASSERT_EQ(Record_Decode_Frame(*pDecoded, clDebug.data(), uint32_t(clDebug.size())), clDebug.size());
  EXPECT_EQ(pDecoded->eKind, MonitorFileFormat_Event_Debug);
  EXPECT_EQ(pDecoded->stEvent.ulVersion, 7u);
}
} // namespace test_record_sdrinfo_event_cpp
