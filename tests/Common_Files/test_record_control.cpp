// Block markers, file segments and commands: the byte layouts the viewer and
// the recorder exchange.
#include "RecordTestSupport.h"

#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_record_control_cpp
{

using namespace RecordTest;

TEST(RecordControl, ClosingBlockMarker)
{
  auto pRecord = NewRecord();
  pRecord->eKind = MonitorFileFormat_Block;
  // The values go in by position, so reordering the members of the block structure would silently
  // change this test.
  pRecord->stBlock = {1, 0, 1, 5, 0x01020304};
  const Bytes clFrame = Encode(*pRecord);
  // The four checksum bytes are taken from the frame itself, so this comparison covers only the
  // header and payload around them; the line after it checks the checksum over the 12 payload
  // bytes.
  EXPECT_EQ(clFrame, (Bytes{0, 0, 0, 22, 38, 0, clFrame[6], clFrame[7], clFrame[8], clFrame[9], 0,
                            0, 0, 1, 0,  1,  0, 5,          1,          2,          3,          4}));
  EXPECT_EQ(Be32(clFrame, 6), Record_Crc32(clFrame.data() + 10, 12));
}

TEST(RecordControl, ClearErrorCommandAndArgumentWords)
{
  auto pRecord = NewRecord();
  pRecord->eKind = MonitorFileFormat_Cmd;
  pRecord->stCmd.ulVersion = 1;
  pRecord->stCmd.ucCommand = MONITOR_CMD_CLEAR_ERROR;
  Bytes clFrame = Encode(*pRecord);
  ASSERT_EQ(clFrame.size(), 143u);
  // Version in four bytes, the command as 1, then 128 argument bytes that are zero here: 5 + 128 =
  // 133.
  Bytes clPayload = {0, 0, 0, 1, 1};
  clPayload.resize(133, 0);
  EXPECT_EQ(Bytes(clFrame.begin() + 10, clFrame.end()), clPayload);

  // Argument byte 8w + k travels at 8w + 7 - k.
  uint8_t *pArgument = reinterpret_cast<uint8_t *>(pRecord->stCmd.aullArgument);
  // Each argument word is sent highest byte first, so bytes stored in memory order arrive reversed
  // in groups of eight. Byte 0 travels at 7 and byte 10, which is w = 1 and k = 2, at 13, both
  // counted from payload byte 5.
  pArgument[0] = 0x41;
  pArgument[8 + 2] = 0x42;
  clFrame = Encode(*pRecord);
  EXPECT_EQ(clFrame[10 + 12], 0x41);
  EXPECT_EQ(clFrame[10 + 5 + 8 + 5], 0x42);
  auto pDecoded = NewRecord();
  ASSERT_EQ(Record_Decode_Frame(*pDecoded, clFrame.data(), uint32_t(clFrame.size())), 143u);
  EXPECT_EQ(std::memcmp(pDecoded->stCmd.aullArgument, pRecord->stCmd.aullArgument, 128), 0);
}

TEST(RecordControl, FileTravelsInSegmentsWithOneCrc)
{
  Bytes clFile(10000);
  FillRandom(clFile.data(), clFile.size(), 7);
  const uint32_t ulCrc = Record_Crc32(clFile.data(), clFile.size());
  // Rounds up to whole segments: (10000 + 4095) / 4096 = 3.
  const uint16_t usCount = uint16_t((clFile.size() + 4095) / 4096);
  ASSERT_EQ(usCount, 3);

  Bytes clJoined;
  uint32_t ulRunning = 0xFFFFFFFFu;
  // Each segment costs 25 bytes on top of its data; the last one holds 10000 - 8192 = 1808 bytes,
  // so its frame is 1833 long.
  const size_t anExpected[] = {4121, 4121, 1833};
  for (uint16_t usIndex = 0; usIndex < usCount; ++usIndex)
  {
    auto pRecord = NewRecord();
    pRecord->eKind = MonitorFileFormat_File;
    StructMonitorFile &st = pRecord->stFile;
    st = StructMonitorFile{};
    st.ulVersion = 1;
    st.ucFileType = MonitorFileType_DeviceConfig;
    // Every segment carries the checksum of the whole file, not of its own data; the frame header
    // covers the segment itself.
    st.ulCrc = ulCrc;
    st.usSegmentIndex = usIndex;
    st.usSegmentCount = usCount;
    st.usDataSize = uint16_t(std::min<size_t>(4096, clFile.size() - 4096u * usIndex));
    std::memcpy(st.aucData, clFile.data() + 4096u * usIndex, st.usDataSize);
    const Bytes clFrame = Encode(*pRecord);
    EXPECT_EQ(clFrame.size(), anExpected[usIndex]);

    auto pDecoded = NewRecord();
    ASSERT_EQ(Record_Decode_Frame(*pDecoded, clFrame.data(), uint32_t(clFrame.size())), clFrame.size());
    const StructMonitorFile &stOut = pDecoded->stFile;
    EXPECT_EQ(stOut.ulCrc, ulCrc);
    EXPECT_EQ(stOut.usSegmentIndex, usIndex);
    clJoined.insert(clJoined.end(), stOut.aucData, stOut.aucData + stOut.usDataSize);
    // Chaining works only in segment order. The sum starts at 0xFFFFFFFF and needs no closing step
    // before it is compared with the file's checksum.
    ulRunning = Record_Crc32_Update(ulRunning, stOut.aucData, stOut.usDataSize);
  }
  EXPECT_EQ(clJoined, clFile);
  EXPECT_EQ(ulRunning, ulCrc);
}

TEST(RecordControl, SegmentSizesOutsideTheArrayAreRefused)
{
  auto pRecord = NewRecord();
  pRecord->eKind = MonitorFileFormat_File;
  pRecord->stFile.usDataSize = 0;
  // An empty segment is valid and consists of the 25 fixed bytes alone.
  EXPECT_EQ(Encode(*pRecord).size(), 25u);
  pRecord->stFile.usDataSize = 4097;
  EXPECT_TRUE(Encode(*pRecord).empty());

  // 5000 announced and present: still more than a segment can hold.
  pRecord->stFile.usDataSize = 4;
  Bytes clFrame = Encode(*pRecord);
  // 5000 is 0x1388, written as 0x13 and 0x88. The frame then grows to 5025 bytes, so missing data
  // cannot be the reason for the refusal.
  clFrame[10 + 13] = 5000 >> 8;
  clFrame[10 + 14] = 5000 & 0xFF;
  clFrame.resize(25 + 5000);
  for (int i = 0; i < 4; ++i)
    clFrame[i] = uint8_t(uint32_t(clFrame.size()) >> (24 - 8 * i));
  FixCrc(clFrame);
  // The fill pattern reveals any write: the size must be checked before data reaches the 4096-byte
  // array.
  auto pDecoded = NewRecord(0x5A);
  EXPECT_EQ(Record_Decode_Frame(*pDecoded, clFrame.data(), uint32_t(clFrame.size())), RECORD_RESULT_BAD_TYPE);
  EXPECT_EQ(pDecoded->stFile.aucData[0], 0x5A); // nothing copied
}
} // namespace test_record_control_cpp
