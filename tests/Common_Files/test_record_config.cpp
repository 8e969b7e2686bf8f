// Configuration records: wire positions, texts, selectors, schedule checks
// and the equality tests.
#include "RecordTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_record_config_cpp
{

using namespace RecordTest;

namespace
{
// Decodes a complete frame into a fresh record. Without pulResult the whole frame must be
// consumed, or the test fails here; with pulResult the caller judges the code itself, which the
// refusal tests need. The record is returned in both cases, so after a refusal its contents prove
// nothing.
std::unique_ptr<StructMonitorFileFormat> Decode(const Bytes &clFrame, uint32_t *pulResult = nullptr)
{
  auto pRecord = NewRecord();
  const uint32_t ulResult = Record_Decode_Frame(*pRecord, clFrame.data(), uint32_t(clFrame.size()));
  if (pulResult)
    *pulResult = ulResult;
  else
    EXPECT_EQ(ulResult, clFrame.size());
  return pRecord;
}

// Builds a record configuration whose parameters stay as NewRecord left them. The sub-kind is
// stored unchecked, so the selector and comparison tests can also ask for values that have no
// frame type, such as 9.
std::unique_ptr<StructMonitorFileFormat> RecordCfg(uint8_t ucSubKind)
{
  auto pRecord = NewRecord();
  pRecord->eKind = MonitorFileFormat_RecordCfg;
  StructMonitorRecordCfg &st = pRecord->stRecordCfg;
  st.ulVersion = 1;
  st.RecordCfgNr = 17;
  SetText(st.szName, "FM band");
  st.RecordCfgType = ucSubKind;
  return pRecord;
}

// Stores run type and period without checking them, so that a test can hand the encoder schedules
// it has to refuse.
std::unique_ptr<StructMonitorFileFormat> AssignRecord(uint8_t ucRunType, int64_t tPeriod)
{
  auto pRecord = NewRecord();
  pRecord->eKind = MonitorFileFormat_AssignRecord;
  pRecord->stAssignRecord.ulVersion = 1;
  pRecord->stAssignRecord.ucRunType = ucRunType;
  pRecord->stAssignRecord.tPeriod = tPeriod;
  return pRecord;
}

std::unique_ptr<StructMonitorFileFormat> AssignEvent(const std::string &clstrText)
{
  auto pRecord = NewRecord();
  pRecord->eKind = MonitorFileFormat_AssignEvent;
  pRecord->stAssignEvent.ulVersion = 1;
  // Copies no terminator. A shorter text relies on the zeros already in the record, while a
  // 512-character text fills the field to its last byte, which the length test below needs.
  std::memcpy(pRecord->stAssignEvent.szText, clstrText.data(), std::min<size_t>(clstrText.size(), 512));
  return pRecord;
}

// Builds a tolerance event, selector '9'. The counts are not capped to the table size, so 385 can
// reach the encoder and be refused there.
std::unique_ptr<StructMonitorFileFormat> Tolerance(uint16_t usUpper, uint16_t usLower)
{
  auto pRecord = NewRecord();
  pRecord->eKind = MonitorFileFormat_EventCfg;
  pRecord->stEventCfg.ulVersion = 2;
  pRecord->stEventCfg.EventCfgType = '9';
  pRecord->stEventCfg.stTolerance.usUpperCount = usUpper;
  pRecord->stEventCfg.stTolerance.usLowerCount = usLower;
  return pRecord;
}
} // namespace

TEST(RecordConfigTexts, LongNamesAreCutAndUnterminatedFieldsEndInZeros)
{
  auto pRecord = RecordCfg(2);
  std::memset(pRecord->stRecordCfg.szName, 'x', MONITOR_TEXT_NAME); // no terminator at all
  const Bytes clFrame = Encode(*pRecord);
  ASSERT_EQ(clFrame.size(), 203u);
  // The name starts at payload byte 8, after the 10-byte frame header, and is 128 bytes wide. The
  // encoder keeps 127 characters and forces the last byte to zero.
  EXPECT_EQ(clFrame[10 + 8 + 126], 'x');
  EXPECT_EQ(clFrame[10 + 8 + 127], 0);

  Bytes clWire = clFrame;
  // Overwrites all 128 name bytes on the wire, which the encoder itself would not send. The
  // checksum has to be renewed afterwards, or decoding would stop at the CRC before it reached the
  // name.
  std::fill(clWire.begin() + 18, clWire.begin() + 18 + 128, uint8_t('y'));
  FixCrc(clWire);
  auto pDecoded = Decode(clWire);
  EXPECT_EQ(std::string(pDecoded->stRecordCfg.szName), std::string(127, 'y'));
  EXPECT_EQ(pDecoded->stRecordCfg.szName[127], 0);
}

// Gives each byte of a field its own value, so a swapped byte order or a field shifted by one
// position shows up at once.
TEST(RecordConfigLayout, ParametersSitAtTheirWireOffsets)
{
  auto pCentre = RecordCfg(7);
  pCentre->stRecordCfg.stCentre.llFreqCentre = 0x0102030405060708;
  pCentre->stRecordCfg.stCentre.usPoints = 0x1122;
  pCentre->stRecordCfg.stCentre.ucDetector = 0x04;
  pCentre->stRecordCfg.stCentre.usResolution = 0x3344;
  Bytes clFrame = Encode(*pCentre);
  // Sub-kind 7 shares frame type 10 with the range sub-kinds; the exact variant is told by the
  // byte at payload offset 144.
  ASSERT_EQ(clFrame[4], 10);
  const uint8_t *p = clFrame.data() + 10;
  EXPECT_EQ(p[144], 7);
  // The centre frequency takes payload bytes 145 to 152 with the highest byte first: 0x01 leads
  // and 0x08 ends it.
  EXPECT_EQ(p[145], 0x01);
  EXPECT_EQ(p[152], 0x08);
  EXPECT_EQ(p[169], 0x11);
  EXPECT_EQ(p[170], 0x22);
  EXPECT_EQ(p[171], 0x04);
  EXPECT_EQ(p[175], 0x33);
  EXPECT_EQ(p[176], 0x44);

  // Sub-kinds 4 to 6: the eight bytes after the open u64 go as one word of
  // their little-endian memory order: u32, bins, detector, u16.
  auto pCarrier = RecordCfg(4);
  StructRecordCfgCarrier &stCarrier = pCarrier->stRecordCfg.stCarrier;
  stCarrier.usOpen = 0xA1A2;
  stCarrier.ucDetector = 0xB1;
  stCarrier.ucBinsPerPoint = 0xC1;
  stCarrier.ulOpen = 0xD1D2D3D4;
  clFrame = Encode(*pCarrier);
  ASSERT_EQ(clFrame[4], 11);
  uint64_t ullWord;
  // Reads two bytes of usOpen, the detector, the bins and four bytes of ulOpen as one number. On a
  // little-endian machine memory holds A2 A1 B1 C1 D4 D3 D2 D1, so the word is 0xD1D2D3D4C1B1A1A2.
  std::memcpy(&ullWord, &stCarrier.usOpen, 8); // the memory bytes as one machine word
  // Shifts run from 56 down to 0, so the word is expected highest byte first: D1 D2 D3 D4 C1 B1 A1
  // A2. Reordering the struct members would change the wire format.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(clFrame[10 + 169 + i], uint8_t(ullWord >> (56 - 8 * i))) << i;
}

TEST(RecordConfigSelectors, RecordCfgFrameTypesCheckTheirSubKinds)
{
  // Larger than the 203-byte frame, so a NEED_MORE below comes from the wrong sub-kind and not
  // from a short buffer.
  uint8_t aucBuffer[256];
  auto pRange = RecordCfg(2);
  // The encoder for type 9 answers a foreign sub-kind with BAD_TYPE, while those for 10 and 11
  // answer NEED_MORE. Callers that test for one code only would miss the other.
  EXPECT_EQ(Record_Encode_RecordCfg9(pRange->stRecordCfg, aucBuffer, sizeof(aucBuffer)), RECORD_RESULT_BAD_TYPE);
  EXPECT_EQ(Record_Encode_RecordCfg11(pRange->stRecordCfg, aucBuffer, sizeof(aucBuffer)), RECORD_RESULT_NEED_MORE);
  auto pCarrier = RecordCfg(5);
  EXPECT_EQ(Record_Encode_RecordCfg10(pCarrier->stRecordCfg, aucBuffer, sizeof(aucBuffer)), RECORD_RESULT_NEED_MORE);

  // A sub-kind that does not fit its frame type is refused on decoding.
  Bytes clFrame = Encode(*pCarrier);
  // Types 10 and 11 have the same length, so the relabelled frame passes every length check and
  // only sub-kind 5 in its payload gives it away.
  clFrame[4] = 10;
  FixCrc(clFrame);
  uint32_t ulResult;
  Decode(clFrame, &ulResult);
  EXPECT_EQ(ulResult, RECORD_RESULT_BAD_TYPE);
}

// The selector character comes out of the payload and is not derived from the frame type, so a
// frame whose two selectors disagree keeps the payload's character.
TEST(RecordConfigSelectors, EventCfgDecodersKeepTheCarriedCharacter)
{
  auto pRecord = Tolerance(0, 0);
  pRecord->stEventCfg.EventCfgType = '3';
  Bytes clFrame = Encode(*pRecord);
  ASSERT_EQ(clFrame[4], 17);
  // Type 14 normally carries '0'. Its frames are 207 bytes long like those of type 17, so the
  // relabelled frame still decodes.
  clFrame[4] = 14;
  FixCrc(clFrame);
  EXPECT_EQ(Decode(clFrame)->stEventCfg.EventCfgType, '3');

  const Bytes clTolerance = Encode(*Tolerance(1, 1));
  ASSERT_EQ(clTolerance[4], 45);
  auto pDecoded = Decode(clTolerance);
  EXPECT_EQ(pDecoded->eKind, MonitorFileFormat_EventCfg);
  EXPECT_EQ(pDecoded->stEventCfg.EventCfgType, '9');
}

// Bit 7 (frozen) rides on a valid schedule and arrives as it was sent.
TEST(RecordConfigSchedule, RunTypesAndPeriodsThatCannotRunAreRefused)
{
  // The low seven bits must be 1, 2 or 3, and 3 also needs a period above zero. Hence 0x83 with
  // period 0 fails just as 3 does, 0x80 fails because its low bits are 0, and 0x41 and 0x09 fail
  // because a further bit is set.
  struct
  {
    uint8_t ucRunType;
    int64_t tPeriod;
    bool bAccepted;
  } const aCases[] = {{1, 0, true},        {2, 0, true},       {3, 1000, true},     {3, 0, false},
                      {3, -60000, false},  {0, 1000, false},   {4, 1000, false},    {0x81, 1000, true},
                      {0x83, 1000, true},  {0x83, 0, false},   {0x80, 1000, false}, {0x84, 1000, false},
                      {0x41, 1000, false}, {0x09, 1000, false}};
  for (const auto &stCase : aCases)
  {
    SCOPED_TRACE(testing::Message() << "run type " << int(stCase.ucRunType) << " period " << stCase.tPeriod);
    auto pRecord = AssignRecord(stCase.ucRunType, stCase.tPeriod);
    // Encode hands back an empty frame when the encoder refuses the record.
    EXPECT_EQ(!Encode(*pRecord).empty(), stCase.bAccepted);

    // The same bytes arriving from a peer.
    Bytes clFrame = Encode(*AssignRecord(1, 1000));
    // Starts from an accepted schedule and patches the bytes, since the encoder would not produce
    // the refused ones. Run type sits at payload byte 32, the period at 49 to 56.
    clFrame[10 + 32] = stCase.ucRunType;
    // The cast to unsigned keeps the shifts well defined for negative periods: -60000 becomes FF
    // FF FF FF FF FF 15 A0 on the wire.
    for (int i = 0; i < 8; ++i)
      clFrame[10 + 49 + i] = uint8_t(uint64_t(stCase.tPeriod) >> (56 - 8 * i));
    FixCrc(clFrame);
    uint32_t ulResult;
    auto pDecoded = Decode(clFrame, &ulResult);
    // 131 is the full length of an assignment frame, because a successful decode returns the bytes
    // it consumed.
    EXPECT_EQ(ulResult, stCase.bAccepted ? 131u : RECORD_RESULT_BAD_TYPE);
    if (stCase.bAccepted)
    {
      EXPECT_EQ(pDecoded->stAssignRecord.tPeriod, stCase.tPeriod);
      EXPECT_EQ(pDecoded->stAssignRecord.ucRunType, stCase.ucRunType);
    }
  }
}

TEST(RecordConfigAssignEvent, TextLengthsAndTriggerModes)
{
  // L = 128: its low byte alone would read as negative.
  const std::string clstr125(125, 'a');
  Bytes clFrame = Encode(*AssignEvent(clstr125));
  // A frame is 134 fixed bytes plus the text. L is the text length plus 3, so 125 characters give
  // 128, sent as 0x00 0x80 at payload bytes 121 and 122.
  ASSERT_EQ(clFrame.size(), 134u + 125);
  EXPECT_EQ(clFrame[10 + 121], 0);
  EXPECT_EQ(clFrame[10 + 122], 128);
  EXPECT_EQ(std::string(Decode(clFrame)->stAssignEvent.szText), clstr125);

  // A full 512-byte field travels whole; the decoder keeps 511 and a zero.
  const std::string clstr512(512, 'b');
  clFrame = Encode(*AssignEvent(clstr512));
  ASSERT_EQ(clFrame.size(), 134u + 512);
  EXPECT_EQ(std::string(Decode(clFrame)->stAssignEvent.szText), std::string(511, 'b'));

  // L below 3 counts as 3.
  clFrame = Encode(*AssignEvent(""));
  // The high byte is already zero, so L becomes 0. Taking 3 from it without the lower limit would
  // give a negative text length.
  clFrame[10 + 122] = 0;
  FixCrc(clFrame);
  EXPECT_EQ(Decode(clFrame)->stAssignEvent.szText[0], 0);

  // Trigger mode 3: refused both ways.
  auto pRecord = AssignEvent("x");
  pRecord->stAssignEvent.ucTriggerMode = 3;
  EXPECT_TRUE(Encode(*pRecord).empty());
  clFrame = Encode(*AssignEvent("x"));
  // Payload byte 32 holds the trigger mode; the encoder would not write a 3 there, so the byte is
  // patched.
  clFrame[10 + 32] = 3;
  FixCrc(clFrame);
  uint32_t ulResult;
  Decode(clFrame, &ulResult);
  // A refused mode in a complete frame gives NEED_MORE, unlike a refused run type, which gives
  // BAD_TYPE.
  EXPECT_EQ(ulResult, RECORD_RESULT_NEED_MORE);

  // Trigger parameters at their places for mode 2.
  pRecord = AssignEvent("");
  pRecord->stAssignEvent.ucTriggerMode = 2;
  pRecord->stAssignEvent.uTrigger.stPeriodic.ullOffset = 5;
  pRecord->stAssignEvent.uTrigger.stPeriodic.ulPeriod = 3600;
  pRecord->stAssignEvent.uTrigger.stPeriodic.ulCount = 2;
  clFrame = Encode(*pRecord);
  // The offset is eight bytes, highest first, at payload 33 to 40, so the value 5 appears only in
  // its last byte. Period and count follow as four bytes each.
  EXPECT_EQ(clFrame[10 + 40], 5);
  EXPECT_EQ(Be32(clFrame, 10 + 41), 3600u);
  EXPECT_EQ(Be32(clFrame, 10 + 45), 2u);
}

TEST(RecordConfigTolerance, CountsLevelsAndRawFloats)
{
  Bytes clFrame = Encode(*Tolerance(384, 0));
  // 246 fixed bytes plus four for each table entry: 246 + 4 * 384 = 1782. The limit of 384 holds
  // for the upper and lower table separately.
  EXPECT_EQ(clFrame.size(), 1782u);
  EXPECT_TRUE(Encode(*Tolerance(385, 0)).empty());
  EXPECT_TRUE(Encode(*Tolerance(0, 385)).empty());

  auto pRecord = Tolerance(1, 0);
  StructEventCfgTolerance &st = pRecord->stEventCfg.stTolerance;
  // Levels travel as hundredths in 16 bits, so 12.345 is 1234.5 hundredths and goes out as 1235.
  // It comes back as 12.35, which means a level with more than two decimals does not survive the
  // trip.
  st.afUpperLevel[0] = 12.345f;
  st.fUpperTolLevel = -0.005f;
  st.fFftResolution = 12207.03125f;
  // Any non-zero flag would do here; the decoder hands it back as 1, so a record holding 7 does
  // not come back byte for byte.
  st.bUpperActive = 7;
  clFrame = Encode(*pRecord);
  const uint8_t *p = clFrame.data() + 10;
  EXPECT_EQ((p[236] << 8) | p[237], 1235); // rounded half away from zero
  // The cast to int16_t restores the sign: the bytes FF FF read as -1, not 65535.
  EXPECT_EQ(int16_t((p[139] << 8) | p[140]), -1);
  // The resolution is the exception to the highest-byte-first order of the levels beside it. Its
  // float bits are copied unrounded, so 12207.03125 comes back exactly.
  EXPECT_EQ(Bytes(p + 160, p + 164), (Bytes{0x20, 0xBC, 0x3E, 0x46})); // little-endian IEEE-754
  auto pDecoded = Decode(clFrame);
  EXPECT_EQ(pDecoded->stEventCfg.stTolerance.afUpperLevel[0], 12.35f);
  EXPECT_EQ(pDecoded->stEventCfg.stTolerance.bUpperActive, 1);
  EXPECT_EQ(pDecoded->stEventCfg.stTolerance.fFftResolution, 12207.03125f);

  // A count over 384 from the bytes is never used to fill the tables.
  clFrame = Encode(*Tolerance(0, 0));
  clFrame[10 + 232] = 0x01;
  clFrame[10 + 233] = 0x81; // 385
  // Appends four bytes for each announced entry, so the frame is long enough for its count and
  // only the limit of 384 can refuse it.
  clFrame.resize(clFrame.size() + 4 * 385);
  FixCrc(clFrame);
  const uint32_t ulTotal = uint32_t(clFrame.size());
  // The total length in the first four bytes must match the grown frame. It lies outside the
  // checksum, which starts at byte 10, so it may be written after FixCrc.
  for (int i = 0; i < 4; ++i)
    clFrame[i] = uint8_t(ulTotal >> (24 - 8 * i));
  uint32_t ulResult;
  Decode(clFrame, &ulResult);
  EXPECT_EQ(ulResult, RECORD_RESULT_NEED_MORE);
}

// The file name in a header record belongs to the receiver: decoding fills the other fields around
// it. A decoder that cleared the whole header first would lose the name.
TEST(RecordConfigHeader, DecoderKeepsTheFileName)
{
  auto pRecord = NewRecord();
  pRecord->eKind = MonitorFileFormat_Header;
  pRecord->stHeader.ulVersion = 1;
  SetText(pRecord->stHeader.szFileName, "ignored.mf");
  const Bytes clFrame = Encode(*pRecord);
  ASSERT_EQ(clFrame.size(), 302u);
  auto pOut = NewRecord();
  SetText(pOut->stHeader.szFileName, "/data/Roof.mf");
  ASSERT_EQ(Record_Decode_Frame(*pOut, clFrame.data(), uint32_t(clFrame.size())), 302u);
  EXPECT_STREQ(pOut->stHeader.szFileName, "/data/Roof.mf");
}

TEST(RecordCompare, RecordCfgBySubKind)
{
  auto pA = RecordCfg(7);
  auto pB = RecordCfg(7);
  pB->stRecordCfg.tCfgTime = 99; // time and version are not compared
  pB->stRecordCfg.ulVersion = 5;
  // With the same pair of records, sub-kind 7 ignores this byte and compares equal, while sub-kind
  // 8 does not.
  pB->stRecordCfg.stCentre.ucOpen = 1;
  EXPECT_TRUE(Record_Compare_RecordCfg(pA->stRecordCfg, pB->stRecordCfg));
  pA->stRecordCfg.RecordCfgType = pB->stRecordCfg.RecordCfgType = 8;
  EXPECT_FALSE(Record_Compare_RecordCfg(pA->stRecordCfg, pB->stRecordCfg));

  auto pStop = RecordCfg(1);
  // Sub-kind 1 and unknown sub-kinds are unequal even to themselves, so a false result does not
  // prove that two records differ.
  EXPECT_FALSE(Record_Compare_RecordCfg(pStop->stRecordCfg, pStop->stRecordCfg));
  auto pUnknown = RecordCfg(9);
  EXPECT_FALSE(Record_Compare_RecordCfg(pUnknown->stRecordCfg, pUnknown->stRecordCfg));

  for (uint8_t ucSubKind : {2, 3, 4, 5, 6})
  {
    auto pC = RecordCfg(ucSubKind);
    auto pD = RecordCfg(ucSubKind);
    EXPECT_TRUE(Record_Compare_RecordCfg(pC->stRecordCfg, pD->stRecordCfg));
    // Written through stRange for all five sub-kinds, which works because the parameter layouts
    // overlap in memory.
    pD->stRecordCfg.stRange.aullOpen[1] = 1; // the last open word of every layout
    EXPECT_FALSE(Record_Compare_RecordCfg(pC->stRecordCfg, pD->stRecordCfg)) << int(ucSubKind);
  }
  auto pE = RecordCfg(2);
  // "FM band" ends after seven characters, yet byte 120 still decides. Names must therefore be
  // zero-filled behind the terminator, or equal texts compare as different.
  pE->stRecordCfg.szName[120] = 'z'; // bytes after the terminator count too
  EXPECT_FALSE(Record_Compare_RecordCfg(pE->stRecordCfg, RecordCfg(2)->stRecordCfg));
}

TEST(RecordCompare, EventCfgFlagsFloatsAndTables)
{
  auto pA = Tolerance(2, 0);
  auto pB = Tolerance(2, 0);
  pB->stEventCfg.EventCfgNr = 4;
  SetText(pB->stEventCfg.szName, "other");
  // Number and name both differ, and each flag excuses only its own field, so one flag alone still
  // gives false.
  EXPECT_FALSE(Record_Compare_EventCfg(pA->stEventCfg, pB->stEventCfg, 0));
  EXPECT_FALSE(Record_Compare_EventCfg(pA->stEventCfg, pB->stEventCfg, RECORD_COMPARE_SKIP_NUMBER));
  EXPECT_TRUE(
      Record_Compare_EventCfg(pA->stEventCfg, pB->stEventCfg, RECORD_COMPARE_SKIP_NUMBER | RECORD_COMPARE_SKIP_NAME));

  pB->stEventCfg.stTolerance.afUpperLevel[5] = 3.0f; // beyond the count: not compared
  // The literal 3 has to contain both skip flags, since number and name still differ here.
  EXPECT_TRUE(Record_Compare_EventCfg(pA->stEventCfg, pB->stEventCfg, 3));
  // Index 1 lies within the count of 2, so this entry is compared, unlike index 5 above.
  pB->stEventCfg.stTolerance.ausUpperPos[1] = 9;
  EXPECT_FALSE(Record_Compare_EventCfg(pA->stEventCfg, pB->stEventCfg, 3));

  // NaN is not equal to itself, so the floats are compared as numbers and not as bytes. A record
  // with a NaN never equals its own copy.
  pA->stEventCfg.stTolerance.fFftResolution = std::nanf("");
  EXPECT_FALSE(Record_Compare_EventCfg(pA->stEventCfg, pA->stEventCfg, 0));

  auto pUnknown = Tolerance(0, 0);
  pUnknown->stEventCfg.EventCfgType = 'Z';
  auto pUnknown2 = Tolerance(5, 5);
  pUnknown2->stEventCfg.EventCfgType = 'Z';
  // For an unknown selector the parameters are not looked at: counts of 0 and 5 still compare
  // equal. Record configurations do the opposite and report unknown sub-kinds as unequal.
  EXPECT_TRUE(Record_Compare_EventCfg(pUnknown->stEventCfg, pUnknown2->stEventCfg, 0));

  auto pLevel = Tolerance(0, 0);
  pLevel->stEventCfg.EventCfgType = '1';
  auto pLevel2 = Tolerance(0, 0);
  pLevel2->stEventCfg.EventCfgType = '1';
  pLevel2->stEventCfg.stLevel.ulMinDuration = 1000;
  EXPECT_FALSE(Record_Compare_EventCfg(pLevel->stEventCfg, pLevel2->stEventCfg, 0));
}

TEST(RecordCompare, AssignEventFlags)
{
  auto pA = AssignEvent("text");
  auto pB = AssignEvent("text");
  pB->stAssignEvent.AssignEventNr = 3;
  pB->stAssignEvent.AddTime = 4;
  pB->stAssignEvent.SdrNr = 5;
  pB->stAssignEvent.ulVersion = 9;
  // Neither flag alone excuses the differing fields; it takes both. The version differs as well
  // and does not matter.
  EXPECT_FALSE(Record_Compare_AssignEvent(pA->stAssignEvent, pB->stAssignEvent, RECORD_COMPARE_SKIP_NUMBER));
  EXPECT_FALSE(Record_Compare_AssignEvent(pA->stAssignEvent, pB->stAssignEvent, RECORD_COMPARE_SKIP_LINKS));
  EXPECT_TRUE(Record_Compare_AssignEvent(pA->stAssignEvent, pB->stAssignEvent,
                                         RECORD_COMPARE_SKIP_NUMBER | RECORD_COMPARE_SKIP_LINKS));
  // The text is compared over its full 512 bytes, including what follows the terminator, so its
  // unused tail must be zero as well.
  pB->stAssignEvent.szText[511] = 'q';
  EXPECT_FALSE(Record_Compare_AssignEvent(pA->stAssignEvent, pB->stAssignEvent, 3));
}
} // namespace test_record_config_cpp
