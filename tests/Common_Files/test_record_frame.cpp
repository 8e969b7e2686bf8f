// Frames: CRC, header parser, the frame-type table, the two entry points and
// every kind's round trip; golden frames from files.
#include "RecordTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_record_frame_cpp
{

using namespace RecordTest;

namespace
{
// Builds a frame with a valid checksum whose length field is whatever the caller passes, even if
// it disagrees with the real size. That lets the header tests vary length and type alone. The
// flags byte stays zero.
Bytes FrameOf(uint32_t ulTotal, uint8_t ucType, const Bytes &clPayload)
{
  Bytes clFrame(10 + clPayload.size());
  for (int i = 0; i < 4; ++i)
    clFrame[i] = uint8_t(ulTotal >> (24 - 8 * i));
  clFrame[4] = ucType;
  std::copy(clPayload.begin(), clPayload.end(), clFrame.begin() + 10);
  FixCrc(clFrame);
  return clFrame;
}

// Gives a randomly filled event record a terminated name and a valid selector; the remaining
// random bytes are left for the round trip to check.
void FixEventCfg(StructMonitorFileFormat &stRecord, char cType)
{
  SetText(stRecord.stEventCfg.szName, "event");
  stRecord.stEventCfg.EventCfgType = uint8_t(cType);
}

// Levels that survive hundredths in 16 bits exactly.
float ExactLevel(uint32_t ulIndex)
{
  // Values run from -160 to 139.75, or -16000 to 13975 hundredths, which fits 16 bits. Steps of
  // 0.25 are whole hundredths and exact in binary, so nothing is lost to rounding.
  return -160.0f + 0.25f * float(ulIndex % 1200);
}

// Reduces the random version to one of four consecutive values. Odd versions get a missing extra
// level and even ones a real level, so different seeds exercise both.
void FixMeasurementHead(StructMonitorMeasurement &st, uint8_t ucSubKind)
{
  st.ulVersion = MEASUREMENT_VERSION + st.ulVersion % 4;
  st.ucSubKind = ucSubKind;
  st.fExtraLevel = (st.ulVersion & 1) ? MONITOR_LEVEL_MISSING : -12.25f;
}

// Adapter for frames whose length does not depend on the record: bound to a number, it takes the
// record and ignores it.
uint32_t Fixed(uint32_t ulLength, const StructMonitorFileFormat &)
{
  return ulLength;
}

// Lists the cases shared by the round-trip, truncation and damage tests. A case names the record
// kind, the expected frame type, a fix applied after the record was filled with random bytes, and
// the expected frame length. The fix limits only what the encoder would refuse or the wire cannot
// carry exactly, so a new field is tested with random content without further work.
std::vector<StructRoundTripCase> AllCases()
{
  using namespace std::placeholders;
  std::vector<StructRoundTripCase> clCases;
  clCases.push_back({"header", MonitorFileFormat_Header, 8,
                     [](StructMonitorFileFormat &st)
                     {
                       SetText(st.stHeader.LocationName, "Roof");
                       SetText(st.stHeader.DeviceSer, "SN");
                       SetText(st.stHeader.szProgram, "OndavisRecord 1");
                     },
                     std::bind(Fixed, 302, _1)});
  // Eight sub-kinds share three frame types: 1 goes to type 9, the range and centre sub-kinds 2,
  // 3, 7 and 8 to type 10, and 4 to 6 to type 11. The length is the same for all.
  static const struct
  {
    uint8_t ucSubKind, ucType;
  } s_aRecordCfg[] = {{1, 9}, {2, 10}, {3, 10}, {7, 10}, {8, 10}, {4, 11}, {5, 11}, {6, 11}};
  // The sub-kind is captured by value because the stored function runs after this loop has ended.
  for (const auto &stCfg : s_aRecordCfg)
    clCases.push_back({"record configuration", MonitorFileFormat_RecordCfg, stCfg.ucType,
                       [ucSubKind = stCfg.ucSubKind](StructMonitorFileFormat &st)
                       {
                         SetText(st.stRecordCfg.szName, "job");
                         st.stRecordCfg.RecordCfgType = ucSubKind;
                       },
                       std::bind(Fixed, 203, _1)});
  // Selectors ' ', '!' and '0' to '8' map to types 12 to 22 in this order. '9' is handled
  // separately because its length depends on the record.
  static const struct
  {
    char cType;
    uint8_t ucFrame;
    uint32_t ulLength;
  } s_aEventCfg[] = {{' ', 12, 192}, {'!', 13, 183}, {'0', 14, 207}, {'1', 15, 207}, {'2', 16, 227}, {'3', 17, 207},
                     {'4', 18, 196}, {'5', 19, 196}, {'6', 20, 196}, {'7', 21, 192}, {'8', 22, 192}};
  for (const auto &stCfg : s_aEventCfg)
    clCases.push_back({"event configuration", MonitorFileFormat_EventCfg, stCfg.ucFrame,
                       std::bind(FixEventCfg, _1, stCfg.cType), std::bind(Fixed, stCfg.ulLength, _1)});
  clCases.push_back({"tolerance lines", MonitorFileFormat_EventCfg, 45,
                     [](StructMonitorFileFormat &st)
                     {
                       FixEventCfg(st, '9');
                       StructEventCfgTolerance &stTol = st.stEventCfg.stTolerance;
                       // The flags are set to 0 or 1 because the decoder turns any other non-zero
                       // value into 1, and random bytes would then not compare equal.
                       stTol.bOpen = 0;
                       stTol.bUpperActive = 1;
                       stTol.bLowerActive = 0;
                       stTol.fUpperTolLevel = 1.5f;
                       stTol.fLowerTolLevel = -2.25f;
                       stTol.usUpperCount = 100;
                       stTol.usLowerCount = 37;
                       // Only entries below the counts are given levels, as only those travel: 100
                       // + 37 entries of four bytes make 246 + 548 = 794 bytes. Steps of 0.25 and
                       // 0.5 survive the rounding to hundredths.
                       for (int i = 0; i < 100; ++i)
                         stTol.afUpperLevel[i] = -90.0f + 0.25f * i;
                       for (int i = 0; i < 37; ++i)
                         stTol.afLowerLevel[i] = -120.0f - 0.5f * i;
                     },
                     std::bind(Fixed, 246 + 4 * 137, _1)});
  for (uint8_t ucRunType : {1, 2, 3})
    clCases.push_back({"record assignment", MonitorFileFormat_AssignRecord, 24,
                       [ucRunType](StructMonitorFileFormat &st)
                       {
                         st.stAssignRecord.ucRunType = ucRunType;
                         // Run type 3 is refused without a period above zero, so a random value
                         // could not be left here.
                         st.stAssignRecord.tPeriod = 600000;
                       },
                       std::bind(Fixed, 131, _1)});
  for (uint8_t ucMode : {0, 1, 2})
    clCases.push_back({"event assignment", MonitorFileFormat_AssignEvent, 25,
                       [ucMode](StructMonitorFileFormat &st)
                       {
                         st.stAssignEvent.ucTriggerMode = ucMode;
                         // The text has 19 characters, which is the part added to the 134 fixed
                         // bytes in the expected length.
                         SetText(st.stAssignEvent.szText, "Noise above -90 dBm");
                       },
                       std::bind(Fixed, 134 + 19, _1)});
  clCases.push_back({"receiver information", MonitorFileFormat_SdrInfo, 44,
                     [](StructMonitorFileFormat &st)
                     {
                       SetText(st.stSdrInfo.SdrHw, "ThinkRF");
                       SetText(st.stSdrInfo.SdrInfo, "1.5.0");
                       SetText(st.stSdrInfo.SdrSer, "R5550-427");
                     },
                     std::bind(Fixed, 2096, _1)});
  // Sub-kinds 1 to 4 share frame type 41; 5 has its own type 42 because it also carries a carrier
  // list.
  for (uint8_t ucSubKind : {1, 2, 3, 4, 5})
    clCases.push_back({"spectrum", MonitorFileFormat_Measurement, uint8_t(ucSubKind == 5 ? 42 : 41),
                       [ucSubKind](StructMonitorFileFormat &st)
                       {
                         FixMeasurementHead(st.stMeasurement, ucSubKind);
                         StructMeasurementSpectrum &stPart = st.stMeasurement.stSpectrum;
                         // The remainder by maximum plus one keeps a random count between zero and
                         // the full table, both included, so empty and full tables are possible.
                         stPart.ulValueCount %= MEASUREMENT_SPECTRUM_VALUES + 1;
                         stPart.ulCarrierCount %= MEASUREMENT_CARRIERS + 1;
                         stPart.fNoiseLevel = -101.5f;
                         for (uint32_t i = 0; i < stPart.ulValueCount; ++i)
                           stPart.afValues[i] = ExactLevel(i);
                       },
                       [ucSubKind](const StructMonitorFileFormat &st)
                       {
                         const StructMeasurementSpectrum &stPart = st.stMeasurement.stSpectrum;
                         // Two bytes for each value, and for sub-kind 5 a four-byte part plus 73
                         // bytes for each carrier. With 100 values and 2 carriers that is 206 +
                         // 200 + 4 + 146 = 556.
                         return 206 + 2 * stPart.ulValueCount + (ucSubKind == 5 ? 4 + 73 * stPart.ulCarrierCount : 0);
                       }});
  clCases.push_back({"carrier", MonitorFileFormat_Measurement, 43,
                     [](StructMonitorFileFormat &st)
                     {
                       FixMeasurementHead(st.stMeasurement, 6);
                       StructMeasurementCarrierPart &stPart = st.stMeasurement.stCarrier;
                       stPart.ulValueCount %= MEASUREMENT_CARRIER_VALUES + 1;
                       stPart.fNoiseLevel = MONITOR_LEVEL_MISSING;
                       // The carrier frame has a fixed length whatever the count, so the whole
                       // table is prepared here. Entries past the count must hold the missing
                       // marker and not random floats for the records to match.
                       for (uint32_t i = 0; i < MEASUREMENT_CARRIER_VALUES; ++i)
                         stPart.afValues[i] = i < stPart.ulValueCount ? ExactLevel(i) : MONITOR_LEVEL_MISSING;
                     },
                     std::bind(Fixed, 2294, _1)});
  clCases.push_back({"channel table", MonitorFileFormat_Measurement, 29,
                     [](StructMonitorFileFormat &st)
                     {
                       FixMeasurementHead(st.stMeasurement, 7);
                       // There is no count in this table: all channels travel each time, so each
                       // one needs a level that survives the rounding.
                       for (uint32_t i = 0; i < MEASUREMENT_CHANNELS; ++i)
                         st.stMeasurement.stChannelTable.afChannelLevels[i] = ExactLevel(i);
                     },
                     std::bind(Fixed, 1804, _1)});
  clCases.push_back({"word table", MonitorFileFormat_Measurement, 30,
                     [](StructMonitorFileFormat &st) { FixMeasurementHead(st.stMeasurement, 8); },
                     std::bind(Fixed, 674, _1)});
  // Both event kinds share one layout and differ only in the frame type, 31 or 32. The text adds
  // its 8 characters to 117 fixed bytes.
  for (EnumMonitorFileFormat eKind : {MonitorFileFormat_Event, MonitorFileFormat_Event_Debug})
    clCases.push_back({"event", eKind, uint8_t(eKind == MonitorFileFormat_Event ? 31 : 32),
                       [](StructMonitorFileFormat &st) { SetText(st.stEvent.szEventText, "Peaks: 3"); },
                       std::bind(Fixed, 117 + 8, _1)});
  clCases.push_back({"block", MonitorFileFormat_Block, 38, [](StructMonitorFileFormat &) {}, std::bind(Fixed, 22, _1)});
  // The size is reduced to at most one full segment, since the encoder refuses more. The expected
  // length then follows the size left in the record.
  clCases.push_back({"file segment", MonitorFileFormat_File, 39,
                     [](StructMonitorFileFormat &st) { st.stFile.usDataSize %= MONITOR_FILE_SEGMENT_SIZE + 1; },
                     [](const StructMonitorFileFormat &st) { return 25u + st.stFile.usDataSize; }});
  clCases.push_back(
      {"command", MonitorFileFormat_Cmd, 40, [](StructMonitorFileFormat &) {}, std::bind(Fixed, 143, _1)});
  return clCases;
}
} // namespace

TEST(RecordCrc, CheckValueAndPieces)
{
  // This is the common CRC-32 check value 0xCBF43926 with all bits inverted, as the usual final
  // inversion is left out. That is why empty input returns the start value and why a sum can be
  // continued piece by piece.
  EXPECT_EQ(Record_Crc32("123456789", 9), 0x340BC6D9u);
  EXPECT_EQ(Record_Crc32("", 0), 0xFFFFFFFFu);
  const uint32_t ulPart = Record_Crc32_Update(0xFFFFFFFFu, "1234", 4);
  EXPECT_EQ(Record_Crc32_Update(ulPart, "56789", 5), 0x340BC6D9u);
}

TEST(RecordFrameHeader, LengthsAndTypes)
{
  const Bytes clPayload(1, 0);
  // Each row changes one thing near a limit. The total must lie between 11 and 0xFFFFFF, so at
  // least one payload byte is required. Types 0, 8 and 45 pass, while 1, 7, 46 and 0xFE do not.
  // Type 0xFF has a header one byte longer, so ten available bytes are not enough to judge it.
  struct
  {
    uint32_t ulTotal;
    uint8_t ucType;
    uint32_t ulAvailable;
    uint32_t ulExpected;
  } const aCases[] = {
      {11, 40, 9, RECORD_RESULT_NEED_MORE},
      {10, 40, 11, RECORD_RESULT_BAD_LENGTH},
      {11, 40, 11, 10},
      {0xFFFFFF, 40, 11, 10},
      {0x1000000, 40, 11, RECORD_RESULT_BAD_LENGTH},
      {0, 40, 11, RECORD_RESULT_BAD_LENGTH},
      {20, 0xFF, 10, RECORD_RESULT_NEED_MORE},
      {20, 0xFF, 11, RECORD_RESULT_BAD_TYPE},
      {20, 0, 11, 10},
      {20, 8, 11, 10},
      {20, 45, 11, 10},
      {20, 1, 11, RECORD_RESULT_BAD_TYPE},
      {20, 7, 11, RECORD_RESULT_BAD_TYPE},
      {20, 46, 11, RECORD_RESULT_BAD_TYPE},
      {20, 0xFE, 11, RECORD_RESULT_BAD_TYPE},
  };
  for (const auto &stCase : aCases)
  {
    SCOPED_TRACE(testing::Message() << "total " << stCase.ulTotal << " type " << int(stCase.ucType));
    const Bytes clFrame = FrameOf(stCase.ulTotal, stCase.ucType, clPayload);
    StructFrameHeader stHeader{};
    // The parser looks at the header only: a total of 0xFFFFFF with 11 bytes at hand still returns
    // 10, the header length. Waiting for the payload is left to the caller.
    EXPECT_EQ(Record_Parse_FrameHeader(stHeader, clFrame.data(), stCase.ulAvailable), stCase.ulExpected);
  }
}

TEST(RecordFrameHeader, FieldsOfBothForms)
{
  const Bytes clPlain = {0, 0, 0, 20, 38, 1, 0xDE, 0xAD, 0xBE, 0xEF, 0x77};
  StructFrameHeader stHeader{};
  ASSERT_EQ(Record_Parse_FrameHeader(stHeader, clPlain.data(), uint32_t(clPlain.size())), 10u);
  // The payload length is the total minus the header, here 20 - 10.
  EXPECT_EQ(stHeader.ulPayloadLength, 10u);
  EXPECT_EQ(stHeader.ucFrameType, 38);
  EXPECT_EQ(stHeader.ucFlags, 1);
  EXPECT_EQ(stHeader.ulCrc, 0xDEADBEEFu);

  // In the extended form byte 5 is the extension and flags and checksum move back by one, so the
  // header has 11 bytes and the payload 20 - 11 = 9.
  const Bytes clExtended = {0, 0, 0, 20, 0xFF, 0x5A, 1, 0xDE, 0xAD, 0xBE, 0xEF};
  // The frame is refused, yet the header fields are filled in, so a caller can still report or
  // skip it.
  EXPECT_EQ(Record_Parse_FrameHeader(stHeader, clExtended.data(), uint32_t(clExtended.size())), RECORD_RESULT_BAD_TYPE);
  EXPECT_EQ(stHeader.ucExtension, 0x5A);
  EXPECT_EQ(stHeader.ucFlags, 1);
  EXPECT_EQ(stHeader.ulCrc, 0xDEADBEEFu);
  EXPECT_EQ(stHeader.ulPayloadLength, 9u);
}

// Compares the fast routine with the plain bytewise one, which serves as the reference. A change
// to the block handling or the tail of the fast routine shows up as a difference at one offset and
// length.
TEST(RecordCrc, FastPathMatchesBytewiseForEveryLengthAndAlignment)
{
  std::vector<uint8_t> aucData(300);
  uint32_t ulSeed = 12345;
  for (uint8_t &ucByte : aucData)
  {
    // A linear congruential generator with a fixed start, so a failure repeats with the same data.
    // The byte is taken from bits 16 to 23 because the lowest bits of such a generator repeat
    // after a short cycle.
    ulSeed = ulSeed * 1103515245u + 12345u;
    ucByte = uint8_t(ulSeed >> 16);
  }
  // Eight offsets cover every position within an 8-byte word. Counts start at zero and go to 80 -
  // nOffset, so empty, short and multi-word runs all occur.
  for (size_t nOffset = 0; nOffset < 8; ++nOffset)
    for (size_t nCount = 0; nCount + nOffset <= 80; ++nCount)
      for (const uint32_t ulStart : {0xFFFFFFFFu, 0u, 0x12345678u})
        ASSERT_EQ(Record_Crc32_Update(ulStart, aucData.data() + nOffset, nCount),
                  Record_Crc32_Update_Bytewise(ulStart, aucData.data() + nOffset, nCount))
            << "offset " << nOffset << " count " << nCount;
  EXPECT_EQ(Record_Crc32(aucData.data(), aucData.size()),
            Record_Crc32_Update_Bytewise(0xFFFFFFFFu, aucData.data(), aucData.size()));
}

TEST(RecordFrameHeader, WriterComputesLengthAndCrc)
{
  // The header bytes are preset to 0xAA so that any byte the writer leaves out stays visible.
  Bytes clFrame = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
                   '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',  '9'};
  Record_Write_FrameHeader(0, RECORD_FRAME_FLAG_ZSTD, clFrame.data(), 9);
  // The total is 10 + 9 = 19 and the checksum is the known value for these nine digits, which
  // shows that it covers the payload alone. The compression flag is only passed through; the
  // writer does not touch the payload.
  EXPECT_EQ(clFrame, (Bytes{0, 0, 0, 19, 0, 1, 0x34, 0x0B, 0xC6, 0xD9, '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
}

TEST(RecordDecodeFrame, TypesWithoutKindAreRefused)
{
  const Bytes clPayload(200, 0);
  // Tries all 256 type bytes with a valid length and checksum, so only the type can cause the
  // refusal. Type 0 passes the header parser but has no record kind and must be stopped by the
  // frame decoder.
  for (int iType = 0; iType < 256; ++iType)
  {
    const Bytes clFrame = FrameOf(210, uint8_t(iType), clPayload);
    auto pRecord = NewRecord();
    const uint32_t ulResult = Record_Decode_Frame(*pRecord, clFrame.data(), uint32_t(clFrame.size()));
    // Types that have a kind are not held to a result, since 200 zero bytes need not be a valid
    // payload for them.
    if (Record_FrameType_Kind(uint8_t(iType)) == MonitorFileFormat_None)
      EXPECT_EQ(ulResult, RECORD_RESULT_BAD_TYPE) << "type " << iType;
    else
      EXPECT_NE(Record_FrameType_Kind(uint8_t(iType)), MonitorFileFormat_None);
  }
  for (int iType : {0, 1, 7, 34, 35, 36, 37, 46, 0xFF})
    EXPECT_EQ(Record_FrameType_Kind(uint8_t(iType)), MonitorFileFormat_None) << iType;
  EXPECT_EQ(Record_FrameType_Kind(45), MonitorFileFormat_EventCfg);
}

TEST(RecordRoundTrip, EveryKindAndFrameType)
{
  uint32_t ulSeed = 1;
  for (const StructRoundTripCase &stCase : AllCases())
    for (int iRun = 0; iRun < 4; ++iRun)
      CheckRoundTrip(stCase, ulSeed++);
}

TEST(RecordRoundTrip, TooSmallBufferAndEveryTruncationFail)
{
  uint32_t ulSeed = 100;
  for (const StructRoundTripCase &stCase : AllCases())
  {
    SCOPED_TRACE(stCase.pszName);
    Bytes clFrame;
    CheckRoundTrip(stCase, ulSeed++, &clFrame);
    auto pRecord = NewRecord();
    // The order matters: random bytes overwrite the entire record, so the kind and the fix have to
    // come after them.
    FillRandom(pRecord.get(), sizeof(StructMonitorFileFormat), ulSeed);
    pRecord->eKind = stCase.eKind;
    stCase.pfnFix(*pRecord);
    // A buffer of exactly the frame length must be enough, and one byte less must give an empty
    // result instead of a shortened frame.
    const Bytes clExact = Encode(*pRecord, uint32_t(stCase.pfnLength(*pRecord)));
    EXPECT_EQ(clExact.size(), stCase.pfnLength(*pRecord));
    EXPECT_TRUE(Encode(*pRecord, uint32_t(clExact.size() - 1)).empty());

    // A frame cut anywhere asks for more bytes; the decoder reads nothing
    // beyond what it was given (the buffer ends exactly there).
    for (size_t nCut = 0; nCut < clFrame.size(); ++nCut)
    {
      Bytes clPart(clFrame.begin(), clFrame.begin() + long(nCut));
      auto pOut = NewRecord();
      // Cuts inside the header and the empty input count as well: each must ask for more bytes and
      // not report a bad checksum.
      ASSERT_EQ(Record_Decode_Frame(*pOut, clPart.data(), uint32_t(nCut)), RECORD_RESULT_NEED_MORE) << nCut;
    }
  }
}

TEST(RecordDecodeFrame, DamagedPayloadLeavesRecordUntouched)
{
  uint32_t ulSeed = 200;
  for (const StructRoundTripCase &stCase : AllCases())
  {
    SCOPED_TRACE(stCase.pszName);
    Bytes clFrame;
    CheckRoundTrip(stCase, ulSeed++, &clFrame);
    // Starts at byte 10 because the checksum covers only the payload, and samples every seventh
    // byte. A single flipped bit always changes a CRC, so each of these frames must be refused.
    for (size_t nByte = 10; nByte < clFrame.size(); nByte += 7)
    {
      Bytes clDamaged = clFrame;
      clDamaged[nByte] ^= 0x01;
      // Two records with the same fill are compared over their full size, so the decoder must
      // verify the checksum before it writes the first field.
      auto pRecord = NewRecord(0xA5);
      auto pSentinel = NewRecord(0xA5);
      EXPECT_EQ(Record_Decode_Frame(*pRecord, clDamaged.data(), uint32_t(clDamaged.size())), RECORD_RESULT_BAD_CRC);
      EXPECT_EQ(std::memcmp(pRecord.get(), pSentinel.get(), sizeof(StructMonitorFileFormat)), 0);
    }
  }
}

TEST(RecordEncodeByKind, RefusesUnknownKindsAndSelectors)
{
  auto pRecord = NewRecord();
  // An unknown kind is reported as BAD_TYPE, even with a buffer of only 64 bytes.
  for (int iKind : {0, 10, 11, 12, 16, 200, 255})
  {
    pRecord->eKind = EnumMonitorFileFormat(iKind);
    EXPECT_TRUE(Encode(*pRecord).empty());
    uint8_t aucBuffer[64];
    EXPECT_EQ(Record_Encode_ByKind(*pRecord, aucBuffer, sizeof(aucBuffer)), RECORD_RESULT_BAD_TYPE) << iKind;
  }
  // Far larger than a configuration frame needs, so the NEED_MORE results below stem from the
  // selector and not from lack of room.
  std::vector<uint8_t> clBuffer(24576);
  pRecord->eKind = MonitorFileFormat_RecordCfg;
  for (int iSubKind : {0, 9, 255})
  {
    pRecord->stRecordCfg.RecordCfgType = uint8_t(iSubKind);
    EXPECT_EQ(Record_Encode_ByKind(*pRecord, clBuffer.data(), 24576), RECORD_RESULT_NEED_MORE) << iSubKind;
  }
  pRecord->eKind = MonitorFileFormat_EventCfg;
  // Tests the edges of the valid characters: ':' follows '9' and '"' follows '!' in ASCII.
  for (int iChar : {0, int('A'), int(':'), int('"')})
  {
    pRecord->stEventCfg.EventCfgType = uint8_t(iChar);
    EXPECT_EQ(Record_Encode_ByKind(*pRecord, clBuffer.data(), 24576), RECORD_RESULT_NEED_MORE) << iChar;
  }
}

TEST(RecordGolden, FilesThatMustDecode)
{
  const QDir clDir(QStringLiteral(ONDAVIS_SOURCE_DIR "/tests/Common_Files/golden/decode"));
  const QFileInfoList clFiles = clDir.entryInfoList({QStringLiteral("*.bin")}, QDir::Files);
  // Without this check a missing or empty folder would let the loop run zero times and the test
  // pass.
  ASSERT_FALSE(clFiles.isEmpty());
  for (const QFileInfo &clFile : clFiles)
  {
    SCOPED_TRACE(clFile.fileName().toStdString());
    const Bytes clFrame = ReadFile(clFile.absoluteFilePath().toStdString());
    ASSERT_GT(clFrame.size(), 10u);
    auto pRecord = NewRecord();
    // The result must equal the file size, so a golden file holds exactly one frame with nothing
    // behind it.
    ASSERT_EQ(Record_Decode_Frame(*pRecord, clFrame.data(), uint32_t(clFrame.size())), clFrame.size());
    // Frame types the system still writes come back byte for byte.
    if (!clFile.fileName().contains(QStringLiteral("_old")))
    {
      EXPECT_EQ(Encode(*pRecord), clFrame);
    }
  }
}

TEST(RecordGolden, FilesThatMustBeRefused)
{
  const QDir clDir(QStringLiteral(ONDAVIS_SOURCE_DIR "/tests/Common_Files/golden/refuse"));
  const QFileInfoList clFiles = clDir.entryInfoList({QStringLiteral("*.bin")}, QDir::Files);
  ASSERT_FALSE(clFiles.isEmpty());
  for (const QFileInfo &clFile : clFiles)
  {
    SCOPED_TRACE(clFile.fileName().toStdString());
    bool bOk = false;
    // The expected result code is the hexadecimal number before the first underscore of the file
    // name: "1A_short.bin" would expect 26. A name without such a number fails the test instead of
    // being read as 0.
    const uint32_t ulExpected = clFile.fileName().section(QLatin1Char('_'), 0, 0).toUInt(&bOk, 16);
    ASSERT_TRUE(bOk);
    const Bytes clFrame = ReadFile(clFile.absoluteFilePath().toStdString());
    auto pRecord = NewRecord();
    EXPECT_EQ(Record_Decode_Frame(*pRecord, clFrame.data(), uint32_t(clFrame.size())), ulExpected);
  }
}
} // namespace test_record_frame_cpp
