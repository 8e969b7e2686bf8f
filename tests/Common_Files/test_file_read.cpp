// Measurement file reader: round trips, opening, damage and recovery, the
// end of the data, version-1 files, progress, and the decoder fed from bytes.
#include "FileTestSupport.h"

#include <algorithm>
#include <zstd.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_file_read_cpp
{

using namespace FileTest;

namespace
{
// Builds measurement files and raw byte streams, mostly in a temporary folder, reads them back and
// compares the delivered records frame by frame with what was encoded. The helpers assemble
// streams from magic, header frame and body, or take a written file apart into its top-level
// frames, so that a test can change, cut or replace one known part and work out which records must
// survive. Each read is also judged by its last result and often by its status bits, which tell a
// plain end from skipped or damaged data. The last test bypasses files and feeds the decoder from
// memory.
const QByteArray MAGIC_V1("MONITORFILEFORMAT_V1_______\0", 28);
// The length is given because the 28th byte is a zero that belongs to the magic; without it
// QByteArray would stop after 27 characters.
const QByteArray MAGIC_V2("MONITORFILEFORMAT_V2_______\0", 28);

QByteArray FrameBytes(const StructMonitorFileFormat &stRecord)
{
  return ToQByteArray(Frame(stRecord));
}

// Magic, header frame, then the given bytes.
QByteArray Stream(const QByteArray &clBody, const QByteArray &clMagic = MAGIC_V2)
{
  return clMagic + FrameBytes(*MakeHeaderRecord()) + clBody;
}

// Puts no magic and no header in front, so the result is bare record frames, which the decoder
// test feeds as they are.
QByteArray Concat(const std::vector<Bytes> &clFrames)
{
  QByteArray clOut;
  for (const Bytes &clFrame : clFrames)
    clOut += ToQByteArray(clFrame);
  return clOut;
}

// The record frames inside each top-level frame of a file (one for a plain
// frame, the unpacked content for a block), header excluded.
std::vector<std::vector<Bytes>> RecordsPerTopFrame(const QByteArray &clData)
{
  std::vector<std::vector<Bytes>> clOut;
  const std::vector<StructFrameAt> clTop = TopFrames(clData);
  // Starts at 1 to leave out the header frame. Entry k of the result therefore belongs to clTop[k
  // + 1], a shift the tests below rely on when they pair the two lists.
  for (size_t i = 1; i < clTop.size(); ++i)
  {
    const auto *pFrame = reinterpret_cast<const uint8_t *>(clData.constData() + clTop[i].nOffset);
    std::vector<Bytes> clRecords;
    // Type 0 marks a block; a frame of another type is itself one record and is copied whole.
    if (clTop[i].ucType != 0)
      clRecords.emplace_back(pFrame, pFrame + clTop[i].ulLength);
    else
    {
      std::vector<uint8_t> clUnpacked(CARDEVO_BUFFER_SIZE);
      // The zstd data starts behind the 10-byte frame header, and the frame length counts that
      // header too, hence the minus 10.
      const size_t nSize = ZSTD_decompress(clUnpacked.data(), clUnpacked.size(), pFrame + 10, clTop[i].ulLength - 10);
      EXPECT_FALSE(ZSTD_isError(nSize));
      // Does not run at all after a zstd error, whose code would otherwise be taken for a huge
      // size. The + 10 makes sure a whole frame header is there before its length is read.
      for (size_t nPos = 0; !ZSTD_isError(nSize) && nPos + 10 <= nSize;)
      {
        const uint8_t *p = clUnpacked.data() + nPos;
        // The length is stored with the highest byte first: 00 00 10 0A gives 4106. It covers the
        // header as well, so adding it to nPos lands on the next frame.
        const uint32_t ulLength = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        clRecords.emplace_back(p, p + ulLength);
        nPos += ulLength;
      }
    }
    clOut.push_back(clRecords);
  }
  return clOut;
}

// Enough half-compressible segments for several blocks, each packing to more
// than any record frame may hold.
std::vector<RecordPtr> ManySegments(size_t nCount, uint32_t ulSeed)
{
  // Segments 0, 7, 14 and so on hold 1000 bytes, the others 4096, so frame sizes vary. The seed
  // moves with i to give each segment its own content, while the same arguments build the same
  // list again.
  std::vector<RecordPtr> clRecords;
  for (size_t i = 0; i < nCount; ++i)
    clRecords.push_back(MakeFileSegment(uint16_t(i), i % 7 == 0 ? 1000 : 4096, EnumData::Nibble, ulSeed + uint32_t(i)));
  return clRecords;
}

// A stream fed from memory in chunks, as a socket feeds the link's stream.
class CBytesFedStream : public CCardevoFileFormat
{
public:
  // Returns void because ASSERT_EQ can only be used in such a function. It is called once on a new
  // object: m_clPending is not reset here. The same seed cuts the bytes into the same chunks, so a
  // failing run can be repeated.
  void Start(uint32_t ulFlags, const QByteArray &clBytes, uint32_t ulSeed)
  {
    ASSERT_EQ(Raw_Init_Read_State(ulFlags, m_stReadState), QString());
    m_clBytes = clBytes;
    m_nFed = 0;
    m_clRandom.seed(ulSeed);
  }
  // Makes the next chunk available, as a readyRead would.
  bool Arrive()
  {
    // False means that all bytes have been handed out, which is how the feeding loop knows that no
    // more data will come.
    if (m_nFed >= m_clBytes.size())
      return false;
    // A chunk has 1 to 23 bytes, clipped to what is left: a draw of 22 gives 23 bytes, or 5 if
    // only 5 remain. Chunks this small split many frames, even inside their 10-byte header.
    const qsizetype nChunk = std::min<qsizetype>(1 + qsizetype(m_clRandom() % 23), m_clBytes.size() - m_nFed);
    m_clPending += m_clBytes.mid(m_nFed, nChunk);
    m_nFed += nChunk;
    return true;
  }
  // The decoder gets its input through Raw_Read_Device below, so this call can only use what
  // Arrive has put into m_clPending.
  uint8_t Next(StructMonitorFileFormat &stRecord) { return Raw_Read_Object(stRecord, m_stReadState); }
  uint64_t Status() const { return m_stReadState.ullStatus; }

protected:
  // Hands the decoder the pending bytes and removes only as many as it took; the rest stays at the
  // front for the next call, so no byte is lost or fed twice. Having nothing to feed is no error
  // here: the result is OK, and with CARDEVO_FLAG_WAIT the reader then sees NO_DATA from Next.
  uint8_t Raw_Read_Device(StructCardevoStreamState &stState) override
  {
    const uint32_t ulTaken = Raw_Feed_Bytes(stState, reinterpret_cast<const uint8_t *>(m_clPending.constData()),
                                            uint32_t(m_clPending.size()));
    m_clPending.remove(0, ulTaken);
    return MONITOR_STREAM_OK;
  }

private:
  QByteArray m_clBytes;
  QByteArray m_clPending;
  qsizetype m_nFed = 0;
  std::mt19937 m_clRandom;
};

} // namespace

// Googletest builds a new fixture for each test, so every test has its own folder and file names
// can repeat between tests. The folder goes away with the fixture. Within one test, cases that use
// the same name replace the file of the case before.
class FileRead : public ::testing::Test
{
protected:
  QString Path(const char *pszName) const { return m_clDir.filePath(QString::fromLatin1(pszName)); }
  QTemporaryDir m_clDir;
};

TEST_F(FileRead, RecordsComeBackIdenticalWithAndWithoutBlocks)
{
  const std::vector<RecordPtr> clRecords = MakeMixedRecords(1200, 11, EnumData::Nibble);
  const std::vector<Bytes> clExpected = Frames(clRecords);
  // A level of 0 is zstd's way to ask for its default level, 3, which is why the third case has
  // that name. All cases must deliver the same frames, as flushing and packing may change the
  // layout of the file but not its records.
  struct
  {
    const char *pszName;
    uint32_t ulFlags;
    int iLevel;
  } const astCases[] = {
      {"plain", 0, 0},
      {"timed plain", CARDEVO_FLAG_TIMED_FLUSH, 0},
      {"blocks, level 3", CARDEVO_FLAG_BLOCKS, 0},
      {"blocks, level 1", CARDEVO_FLAG_BLOCKS, 1},
      {"blocks, level 19", CARDEVO_FLAG_BLOCKS, 19},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const QString clstrPath = Path("roundtrip.mf");
    WriteFile(clstrPath, clRecords, stCase.ulFlags, stCase.iLevel);
    CPeek<CCardevoFileFormat> clStream;
    const StructReadAll stAll = ReadAll(clStream, clstrPath);
    ASSERT_EQ(stAll.clstrOpenError, QString());
    EXPECT_TRUE(stAll.clFrames == clExpected) << stAll.clFrames.size() << " of " << clExpected.size();
    // Each record's frame as it stood in the file or its block.
    EXPECT_TRUE(stAll.clReadFrames == clExpected);
    EXPECT_EQ(stAll.ucLastResult, MONITOR_STREAM_END);
    EXPECT_EQ(stAll.clstrLastText, QStringLiteral("Can not read data: End of File (EOF)!"));
    // Compared for equality and not as a mask: a clean file must set the end bit and neither the
    // damaged nor the skipped one.
    EXPECT_EQ(stAll.ullBits, CARDEVO_STATUS_END);
    EXPECT_EQ(stAll.dProgress, 100.0);
    EXPECT_EQ(clStream.Get_Read_Version(), 2);

    // Both headers go through the encoder, so the 302 encoded bytes are compared and not the
    // structs, whose padding could differ. The file name is checked on its own, against the path
    // that was opened.
    uint8_t aucWritten[302], aucRead[302];
    ASSERT_EQ(Record_Encode_Header(MakeHeader(), aucWritten, sizeof(aucWritten)), 302u);
    ASSERT_EQ(Record_Encode_Header(stAll.stHeader, aucRead, sizeof(aucRead)), 302u);
    EXPECT_EQ(std::memcmp(aucWritten, aucRead, 302), 0);
    EXPECT_EQ(QString::fromUtf8(stAll.stHeader.szFileName), clstrPath);
    EXPECT_EQ(clStream.Get_Read_Device_Name(), clstrPath);
  }
}

TEST_F(FileRead, OpeningChecksFileMagicAndHeader)
{
  const QByteArray clCmd = FrameBytes(*MakeCmd(1));
  // The expected texts fall into two groups. Content that ends before the header frame is complete
  // gives "File open failed!": 200 bytes, for example, are 28 of magic and 172 of header. Content
  // that is long enough but wrong gives "No supported fileformat!", also when a valid header
  // stands behind another record, since the header must come first.
  struct
  {
    const char *pszName;
    QByteArray clContent;
    const char *pszError;
  } const astCases[] = {
      {"empty", QByteArray(), "Can not open File: File open failed!"},
      {"short magic", MAGIC_V2.left(20), "Can not open File: File open failed!"},
      {"only the magic", MAGIC_V2, "Can not open File: File open failed!"},
      {"magic and half a header", Stream(QByteArray()).left(200), "Can not open File: File open failed!"},
      {"unknown magic", QByteArray("MONITORFILEFORMAT_V3_______\0", 28) + FrameBytes(*MakeHeaderRecord()),
       "Can not open File: No supported fileformat!"},
      {"configuration magic", QByteArray("MONITORCFGFORMAT_V1________\0", 28) + FrameBytes(*MakeHeaderRecord()),
       "Can not open File: No supported fileformat!"},
      {"first record no header", MAGIC_V2 + clCmd + FrameBytes(*MakeHeaderRecord()),
       "Can not open File: No supported fileformat!"},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const QString clstrPath = Path("open.mf");
    Save(clstrPath, stCase.clContent);
    CCardevoFileFormat clStream;
    StructMonitorHeader stHeader{};
    EXPECT_EQ(clStream.Open_Read(clstrPath, &stHeader, 0), QString::fromLatin1(stCase.pszError));
    // A refused open must leave the stream as if it had never been opened: no status bits,
    // progress -1 and NOT_OPEN on reading.
    EXPECT_EQ(clStream.Get_Read_Status(), 0u);
    EXPECT_EQ(clStream.Get_Read_Progress(), -1.0);
    RecordPtr pRecord = RecordTest::NewRecord();
    EXPECT_EQ(clStream.Read_Next(*pRecord), MONITOR_STREAM_NOT_OPEN);
  }

  CCardevoFileFormat clStream;
  StructMonitorHeader stHeader{};
  // A file that does not exist gets a text of its own, unlike one that exists but is empty.
  const QString clstrMissing = Path("missing.mf");
  EXPECT_EQ(clStream.Open_Read(clstrMissing, &stHeader, 0),
            QStringLiteral("Can not open File: No such file or directory!"));
}

TEST_F(FileRead, ClosedReadSideAnswersNotOpen)
{
  CCardevoFileFormat clStream;
  RecordPtr pRecord = RecordTest::NewRecord();
  QString clstrError;
  EXPECT_EQ(clStream.Read_Next(*pRecord, &clstrError), MONITOR_STREAM_NOT_OPEN);
  EXPECT_EQ(clstrError, QStringLiteral("Can not read data: File not open"));
  EXPECT_EQ(clStream.Get_Read_Progress(), -1.0);

  const QString clstrPath = Path("closed.mf");
  WriteFile(clstrPath, MakeMixedRecords(5, 1), 0);
  StructMonitorHeader stHeader{};
  ASSERT_EQ(clStream.Open_Read(clstrPath, &stHeader, 0), QString());
  EXPECT_EQ(clStream.Read_Next(*pRecord), MONITOR_STREAM_OK);
  clStream.Close_Read();
  EXPECT_EQ(clStream.Read_Next(*pRecord), MONITOR_STREAM_NOT_OPEN);
  // The record still held the one read before Close_Read; a refused read has to clear it, so that
  // a caller cannot take old content for a new record.
  EXPECT_EQ(pRecord->eKind, MonitorFileFormat_None);
  EXPECT_EQ(clStream.Get_Read_Status(), 0u);
  EXPECT_EQ(clStream.Get_Read_Device_Name(), QString());
}

// One changed byte anywhere in a frame costs that record and no other; the
// reader finds the next frame. Only the flags byte of a record frame is
// covered by nothing and read by nobody.
TEST_F(FileRead, ChangedByteInAFrameLosesExactlyThatRecord)
{
  const std::vector<RecordPtr> clRecords = MakeMixedRecords(40, 5);
  const std::vector<Bytes> clExpected = Frames(clRecords);
  const QString clstrClean = Path("clean.mf");
  WriteFile(clstrClean, clRecords, 0);
  const QByteArray clClean = Load(clstrClean);
  const std::vector<StructFrameAt> clTop = TopFrames(clClean);
  // Without blocks each record is one top-level frame behind the header, so record n is clTop[n +
  // 1]. The loop below depends on this.
  ASSERT_EQ(clTop.size(), clRecords.size() + 1);

  // Record 20 is a file segment, 22 a measurement, 34 a command near the end
  // (a length that grows runs past the end of the file), 39 the last record.
  ASSERT_EQ(clRecords[34]->eKind, MonitorFileFormat_Cmd);
  ASSERT_EQ(clRecords[22]->eKind, MonitorFileFormat_Measurement);
  for (size_t nRecord : {20u, 22u, 34u, 39u})
  {
    const StructFrameAt &stFrame = clTop[nRecord + 1];
    // Bytes 0 to 3 hold the length, 5 the flags, and the payload starts at 10. Together with the
    // middle and the last byte this hits each kind of damage: a wrong length, a wrong header field
    // and wrong content.
    for (uint32_t ulPos : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 9u, 10u, stFrame.ulLength / 2, stFrame.ulLength - 1})
    {
      SCOPED_TRACE(testing::Message() << "record " << nRecord << ", byte " << ulPos);
      QByteArray clData = clClean;
      // XOR with a value other than 0 is sure to change the byte. In byte 0 a 00 becomes A5, which
      // turns a short frame into one of more than 2.7 billion bytes; the reader must neither wait
      // for them nor give up on the frames behind.
      clData[stFrame.nOffset + ulPos] = char(clData[stFrame.nOffset + ulPos] ^ 0xA5);
      const QString clstrPath = Path("flipped.mf");
      Save(clstrPath, clData);
      const StructReadAll stAll = ReadAll(clstrPath);
      ASSERT_EQ(stAll.clstrOpenError, QString());
      EXPECT_EQ(stAll.ucLastResult, MONITOR_STREAM_END);
      // A changed flags byte is not noticed, so all records arrive. The returned frame must still
      // be the bytes of the file, which shows that it is not encoded anew from the record.
      if (ulPos == 5)
      {
        EXPECT_TRUE(stAll.clFrames == clExpected);
        // The frame handed on is the one in the file, changed flags and all.
        ASSERT_EQ(stAll.clReadFrames.size(), clExpected.size());
        const auto *pucFile = reinterpret_cast<const uint8_t *>(clData.constData() + stFrame.nOffset);
        EXPECT_TRUE(stAll.clReadFrames[nRecord] == Bytes(pucFile, pucFile + stFrame.ulLength));
        continue;
      }
      // Exactly one record is missing, whichever byte was hit. For record 39 no frame follows, so
      // the search for the next one has to finish at the end of the file.
      EXPECT_TRUE(stAll.clFrames == Without(clExpected, {nRecord})) << stAll.clFrames.size();
      EXPECT_TRUE(stAll.clReadFrames == stAll.clFrames);
      EXPECT_TRUE(stAll.ullBits & CARDEVO_STATUS_DAMAGED);
    }
  }
}

TEST_F(FileRead, TruncatedFileDeliversEveryCompleteRecordBeforeTheCut)
{
  // The second pass packs the same records into blocks. There a cut costs all records of the block
  // it falls into, because a block can only be unpacked whole.
  for (uint32_t ulFlags : {0u, uint32_t(CARDEVO_FLAG_BLOCKS)})
  {
    const std::vector<RecordPtr> clRecords = ManySegments(900, 8);
    const std::vector<Bytes> clExpected = Frames(clRecords);
    const QString clstrFull = Path("full.mf");
    WriteFile(clstrFull, clRecords, ulFlags);
    const QByteArray clFull = Load(clstrFull);
    const std::vector<StructFrameAt> clTop = TopFrames(clFull);
    const std::vector<std::vector<Bytes>> clPerFrame = RecordsPerTopFrame(clFull);
    ASSERT_GE(clTop.size(), 4u);

    // Cut inside the second-last top frame; everything in the frames
    // before it must come back.
    const StructFrameAt &stCut = clTop[clTop.size() - 2];
    size_t nBefore = 0;
    // clPerFrame has no entry for the header, so the bound is + 2. With 6 top frames the cut is in
    // frame 4; clPerFrame has 5 entries, and the loop adds entries 0 to 2, which are the frames 1
    // to 3.
    for (size_t i = 0; i + 2 < clPerFrame.size(); ++i)
      nBefore += clPerFrame[i].size();
    ASSERT_GT(nBefore, 0u);
    const std::vector<Bytes> clPrefix(clExpected.begin(), clExpected.begin() + qsizetype(nBefore));
    // The cuts fall on the frame boundary, inside the length, one byte short of a full frame
    // header, right behind the header, one byte into the payload, in the middle, and one byte
    // before the end.
    for (uint32_t ulAt : {0u, 3u, 9u, 10u, 11u, stCut.ulLength / 2, stCut.ulLength - 1})
    {
      SCOPED_TRACE(testing::Message() << "flags " << ulFlags << ", cut " << ulAt << " into the frame");
      const QString clstrPath = Path("cut.mf");
      Save(clstrPath, clFull.left(stCut.nOffset + ulAt));
      const StructReadAll stAll = ReadAll(clstrPath);
      ASSERT_EQ(stAll.clstrOpenError, QString());
      EXPECT_TRUE(stAll.clFrames == clPrefix) << stAll.clFrames.size() << " of " << nBefore;
      EXPECT_EQ(stAll.ucLastResult, MONITOR_STREAM_END);
      EXPECT_EQ(stAll.dProgress, 100.0);
      // A cut on the boundary leaves a file that is complete in itself, so only the end bit may be
      // set. For the other cuts a partial frame is left over, and the status is not checked.
      if (ulAt == 0)
      {
        EXPECT_EQ(stAll.ullBits, CARDEVO_STATUS_END);
      }
    }
  }
}

// A block whose zstd data is broken costs its records and no others, also
// when the block after it is larger than any record frame (which the scan for
// the next frame must accept).
TEST_F(FileRead, CorruptZstdBlockLosesThatBlockOnly)
{
  const std::vector<RecordPtr> clRecords = ManySegments(1500, 13);
  const std::vector<Bytes> clExpected = Frames(clRecords);
  const QString clstrClean = Path("blocks.mf");
  WriteFile(clstrClean, clRecords, CARDEVO_FLAG_BLOCKS);
  const QByteArray clClean = Load(clstrClean);
  const std::vector<StructFrameAt> clTop = TopFrames(clClean);
  const std::vector<std::vector<Bytes>> clPerFrame = RecordsPerTopFrame(clClean);
  ASSERT_GE(clTop.size(), 5u);
  const size_t nBlock = 2; // a block with blocks before and after it
  // nBlock counts without the header, as clPerFrame does, so the frame itself is one further on in
  // clTop and the block after it two.
  const StructFrameAt &stBlock = clTop[nBlock + 1];
  ASSERT_EQ(stBlock.ucType, 0);
  // Makes sure the data really holds the hard case: the next block's payload is over the limit for
  // records, so a scan that applied this limit to blocks would lose it too.
  ASSERT_GT(clTop[nBlock + 2].ulLength - 10, CARDEVO_MAX_RECORD_PAYLOAD);

  std::vector<Bytes> clKept;
  for (size_t i = 0; i < clPerFrame.size(); ++i)
    if (i != nBlock)
      clKept.insert(clKept.end(), clPerFrame[i].begin(), clPerFrame[i].end());
  // The records found in all the frames must add up to those written; otherwise clKept would be a
  // wrong expectation and the cases below would prove nothing.
  ASSERT_EQ(clKept.size() + clPerFrame[nBlock].size(), clExpected.size());

  // The first two cases repair the CRC, so the frame passes its check and the fault only shows
  // when zstd unpacks it. The third leaves the CRC wrong, so the frame itself is refused. The
  // lambdas use offsets from the clean file, which fit because each case starts from a new copy of
  // it.
  struct
  {
    const char *pszName;
    std::function<void(QByteArray &)> pfnBreak;
  } const astCases[] = {
      {"zstd magic changed, CRC fixed",
       [&](QByteArray &clData)
       {
         // Offset 10 is the first byte of the zstd data, where its magic number starts.
         clData[stBlock.nOffset + 10] = char(clData[stBlock.nOffset + 10] ^ 0x5A);
         FixFrameCrc(clData, stBlock.nOffset);
       }},
      {"zstd data cut short, CRC fixed",
       [&](QByteArray &clData)
       {
         // Half of the frame is removed and the new length written, highest byte first: 100000 is
         // stored as 00 01 86 A0. This must come before FixFrameCrc, which is given only the
         // offset and so depends on the length in the frame. With the old length the frame would
         // reach into the next block.
         const uint32_t ulShort = stBlock.ulLength / 2;
         clData.remove(stBlock.nOffset + ulShort, stBlock.ulLength - ulShort);
         for (int i = 0; i < 4; ++i)
           clData[stBlock.nOffset + i] = char(uint8_t(ulShort >> (24 - 8 * i)));
         FixFrameCrc(clData, stBlock.nOffset);
       }},
      {"byte inside the block changed", [&](QByteArray &clData)
       { clData[stBlock.nOffset + stBlock.ulLength / 2] = char(clData[stBlock.nOffset + stBlock.ulLength / 2] ^ 1); }},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    QByteArray clData = clClean;
    stCase.pfnBreak(clData);
    const QString clstrPath = Path("broken.mf");
    Save(clstrPath, clData);
    const StructReadAll stAll = ReadAll(clstrPath);
    ASSERT_EQ(stAll.clstrOpenError, QString());
    EXPECT_TRUE(stAll.clFrames == clKept) << stAll.clFrames.size() << " of " << clKept.size();
    EXPECT_TRUE(stAll.ullBits & CARDEVO_STATUS_DAMAGED);
    EXPECT_EQ(stAll.ucLastResult, MONITOR_STREAM_END);
  }
}

TEST_F(FileRead, UnknownFramesAreSkippedOrScannedPast)
{
  const Bytes clA = Frame(*MakeCmd(1));
  const Bytes clB = Frame(*MakeRecordCfg(2, HEADER_TIME));
  const QByteArray clPayload(40, 'p');
  const QByteArray clAB = ToQByteArray(clA) + ToQByteArray(clB);
  // clMiddle is placed between two good records, and clFromMiddle lists what must be delivered out
  // of it. Skipped stands for a frame that is intact but cannot be used, or for content dropped
  // inside a good block; damaged stands for bytes the reader had to scan past. A block within a
  // block also costs the plain frames behind it, while a frame cut off by the end of its block
  // leaves those before it readable.
  struct
  {
    const char *pszName;
    QByteArray clMiddle;
    std::vector<Bytes> clFromMiddle;
    uint64_t ullStatus;
  } const astCases[] = {
      {"type 36 has no record kind", RawFrame(36, 0, clPayload), {}, CARDEVO_STATUS_SKIPPED},
      {"type 7 is no frame type", RawFrame(7, 0, clPayload), {}, CARDEVO_STATUS_DAMAGED},
      {"type 46 is no frame type", RawFrame(46, 0, clPayload), {}, CARDEVO_STATUS_DAMAGED},
      {"record payload over its limit",
       RawFrame(40, 0, QByteArray(int(CARDEVO_MAX_RECORD_PAYLOAD) + 1, 'q')),
       {},
       CARDEVO_STATUS_DAMAGED},
      {"command payload refused by its decoder", RawFrame(40, 0, QByteArray(20, 'r')), {}, CARDEVO_STATUS_DAMAGED},
      {"command with bytes beyond its record",
       RawFrame(40, 0, ToQByteArray(clA).mid(10) + "xyz"),
       {},
       CARDEVO_STATUS_DAMAGED},
      {"garbage between frames", QByteArray(333, char(0xEE)), {}, CARDEVO_STATUS_DAMAGED},
      {"block of plain frames", RawFrame(0, 0, clAB), {clA, clB}, 0},
      {"frame of header only", RawFrame(0, 0, QByteArray()), {}, CARDEVO_STATUS_DAMAGED},
      {"block inside a block", RawFrame(0, 0, RawFrame(0, 0, clAB) + clAB), {}, CARDEVO_STATUS_SKIPPED},
      {"frame running past its block", RawFrame(0, 0, clAB.left(200)), {clA}, CARDEVO_STATUS_SKIPPED},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const QString clstrPath = Path("unknown.mf");
    // clB behind the middle part shows that the reader finds its way back to the next good frame.
    Save(clstrPath, Stream(ToQByteArray(clA) + stCase.clMiddle + ToQByteArray(clB)));
    const StructReadAll stAll = ReadAll(clstrPath);
    ASSERT_EQ(stAll.clstrOpenError, QString());
    std::vector<Bytes> clWanted = {clA};
    clWanted.insert(clWanted.end(), stCase.clFromMiddle.begin(), stCase.clFromMiddle.end());
    clWanted.push_back(clB);
    EXPECT_TRUE(stAll.clFrames == clWanted) << stAll.clFrames.size();
    // The end bit is masked out, as it is set in every case. The other two are compared exactly,
    // so a skipped frame must not be reported as damage, nor the other way round.
    EXPECT_EQ(stAll.ullBits & (CARDEVO_STATUS_DAMAGED | CARDEVO_STATUS_SKIPPED), stCase.ullStatus);
    EXPECT_EQ(stAll.ucLastResult, MONITOR_STREAM_END);
  }
}

TEST_F(FileRead, VersionOneTimesAreConvertedToMilliseconds)
{
  // Times are given in seconds here and changed to milliseconds further down, after the file has
  // been written. The list then serves as the expected result.
  std::vector<RecordPtr> clRecords;
  clRecords.push_back(MakeRecordCfg(1, 1700000001));
  clRecords.push_back(MakeAssignRecord(2, 1700000002));
  clRecords.push_back(MakeAssignEvent(3, 1700000003));
  clRecords.push_back(MakeCmd(4));
  clRecords.push_back(MakeMeasurement(MeasurementSubKind_Tetra, 1700000005));
  clRecords.push_back(MakeMeasurement(MeasurementSubKind_Dmr, 1700000006));
  clRecords.push_back(MakeMeasurement(MeasurementSubKind_SpectrumAvg, 1700000007)); // type 41: kept as it is
  clRecords.push_back(MakeEvent(false, 1700000008, 1700000009));
  clRecords.push_back(MakeEvent(true, 1700000010, 1700000011));
  const QString clstrPath = Path("v1.mf");
  QByteArray clBody;
  for (const RecordPtr &pRecord : clRecords)
    clBody += FrameBytes(*pRecord);
  // The 8-bit forms 26, 27, 28 held seconds as well.
  Bytes clOld(24576);
  // Pairs each old encoder with a sub-kind it can hold, since these forms are not what Frame
  // produces for a record.
  struct
  {
    uint32_t (*pfnEncode)(const StructMonitorMeasurement &, uint8_t *, uint32_t);
    uint8_t ucSubKind;
  } const astOld[] = {{&Record_Encode_Measurement26, MeasurementSubKind_SpectrumMax},
                      {&Record_Encode_Measurement27, MeasurementSubKind_SpectrumFind},
                      {&Record_Encode_Measurement28, MeasurementSubKind_Carrier}};
  std::vector<int64_t> clOldTimes;
  for (const auto &stOld : astOld)
  {
    RecordPtr pOld = MakeMeasurement(stOld.ucSubKind, 1700000100 + stOld.ucSubKind);
    const uint32_t ulLength = stOld.pfnEncode(pOld->stMeasurement, clOld.data(), uint32_t(clOld.size()));
    ASSERT_TRUE(Record_Result_IsOk(ulLength));
    clBody += QByteArray(reinterpret_cast<const char *>(clOld.data()), qsizetype(ulLength));
    // Keeps the expected time in milliseconds: 1700000100 plus the sub-kind, times 1000.
    clOldTimes.push_back(pOld->stMeasurement.tMeasureTime * 1000);
  }
  Save(clstrPath, MAGIC_V1 + FrameBytes(*MakeHeaderRecord(1700000000)) + clBody);

  CPeek<CCardevoFileFormat> clStream;
  const StructReadAll stAll = ReadAll(clStream, clstrPath);
  ASSERT_EQ(stAll.clstrOpenError, QString());
  EXPECT_EQ(clStream.Get_Read_Version(), 1);
  EXPECT_EQ(stAll.stHeader.tCreateTime, 1700000000000);
  // Turns the written records into the expected ones: 1700000001 s becomes 1700000001000 ms. Index
  // 3, the command, and index 6, the type 41 measurement, are left alone, so a reader that
  // converted type 41 as well would fail the comparison.
  clRecords[0]->stRecordCfg.tCfgTime = 1700000001000;
  clRecords[1]->stAssignRecord.AddTime = 1700000002000;
  clRecords[2]->stAssignEvent.AddTime = 1700000003000;
  clRecords[4]->stMeasurement.tMeasureTime = 1700000005000;
  clRecords[5]->stMeasurement.tMeasureTime = 1700000006000;
  // An event carries three times, and all of them must be converted.
  for (size_t i : {7u, 8u})
  {
    StructMonitorEvent &stEvent = clRecords[i]->stEvent;
    stEvent.tEventStart *= 1000;
    stEvent.tEventEnd *= 1000;
    stEvent.tEventFirstTrigger *= 1000;
  }
  ASSERT_EQ(stAll.clFrames.size(), clRecords.size() + 3);
  EXPECT_TRUE(std::vector<Bytes>(stAll.clFrames.begin(), stAll.clFrames.begin() + qsizetype(clRecords.size())) ==
              Frames(clRecords));
  // Times were converted: no record is what its frame holds.
  EXPECT_EQ(std::count(stAll.clReadFrames.begin(), stAll.clReadFrames.end(), Bytes()),
            qsizetype(stAll.clReadFrames.size()));
  // The three old forms follow the other records, so they start at clRecords.size(). Only their
  // time is compared, after decoding the delivered frame again; the decoder must use up the whole
  // frame.
  for (size_t i = 0; i < clOldTimes.size(); ++i)
  {
    RecordPtr pOld = RecordTest::NewRecord();
    const Bytes &clFrame = stAll.clFrames[clRecords.size() + i];
    ASSERT_EQ(Record_Decode_Frame(*pOld, clFrame.data(), uint32_t(clFrame.size())), clFrame.size());
    EXPECT_EQ(pOld->stMeasurement.tMeasureTime, clOldTimes[i]);
  }
}

TEST_F(FileRead, EndOfDataWithoutAndWithWaiting)
{
  const QString clstrPath = Path("end.mf");
  const Bytes clA = Frame(*MakeCmd(1));
  const Bytes clB = Frame(*MakeCmd(2));
  Save(clstrPath, Stream(ToQByteArray(clA)));
  RecordPtr pRecord = RecordTest::NewRecord();
  StructMonitorHeader stHeader{};
  QString clstrText;

  // Without flags the end stays the end.
  CPeek<CCardevoFileFormat> clPlain;
  ASSERT_EQ(clPlain.Open_Read(clstrPath, &stHeader, 0), QString());
  ASSERT_EQ(clPlain.Read_Next(*pRecord), MONITOR_STREAM_OK);
  // Reading on after the end must give the same answer each time and leave the record empty.
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(clPlain.Read_Next(*pRecord, &clstrText), MONITOR_STREAM_END);
    EXPECT_EQ(clstrText, QStringLiteral("Can not read data: End of File (EOF)!"));
    EXPECT_EQ(pRecord->eKind, MonitorFileFormat_None);
  }
  EXPECT_EQ(clPlain.ReadBits(), CARDEVO_STATUS_END);

  // Waiting: the end gives 1, and what is appended later comes, also when a
  // frame arrives in two pieces.
  CPeek<CCardevoFileFormat> clWaiting;
  ASSERT_EQ(clWaiting.Open_Read(clstrPath, &stHeader, CARDEVO_FLAG_WAIT), QString());
  ASSERT_EQ(clWaiting.Read_Next(*pRecord), MONITOR_STREAM_OK);
  EXPECT_EQ(clWaiting.Read_Next(*pRecord, &clstrText), MONITOR_STREAM_NO_DATA);
  EXPECT_EQ(clstrText, QStringLiteral("Can not read data: No new data yet!"));
  // The pieces stop at different places: 7 bytes are less than a frame header, 57 include the
  // header but not the whole payload. Both times the reader must keep what it has and answer
  // NO_DATA; dropping the part or scanning past it would lose clB.
  Append(clstrPath, ToQByteArray(clB).left(7));
  EXPECT_EQ(clWaiting.Read_Next(*pRecord), MONITOR_STREAM_NO_DATA);
  Append(clstrPath, ToQByteArray(clB).mid(7, 50));
  EXPECT_EQ(clWaiting.Read_Next(*pRecord), MONITOR_STREAM_NO_DATA);
  Append(clstrPath, ToQByteArray(clB).mid(57));
  ASSERT_EQ(clWaiting.Read_Next(*pRecord), MONITOR_STREAM_OK);
  EXPECT_TRUE(Frame(*pRecord) == clB);
  EXPECT_EQ(clWaiting.Read_Next(*pRecord), MONITOR_STREAM_NO_DATA);
  EXPECT_EQ(clWaiting.ReadBits(), 0u); // waiting never meets the end
}

// Following: after the end the file is closed for 13 polls and opened again
// on the 14th, where reading stopped.
TEST_F(FileRead, FollowModeReopensTheFileAfterAPause)
{
  const QString clstrPath = Path("follow.mf");
  const Bytes clA = Frame(*MakeCmd(1));
  const Bytes clB = Frame(*MakeCmd(2));
  Save(clstrPath, Stream(ToQByteArray(clA)));
  CPeek<CCardevoFileFormat> clStream;
  StructMonitorHeader stHeader{};
  ASSERT_EQ(clStream.Open_Read(clstrPath, &stHeader, CARDEVO_FLAG_FOLLOW), QString());
  RecordPtr pRecord = RecordTest::NewRecord();
  ASSERT_EQ(clStream.Read_Next(*pRecord), MONITOR_STREAM_OK);
  // The first of these reads meets the end and closes the file; the other 12 only count, with the
  // file still closed.
  for (int i = 1; i <= 13; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(clStream.Read_Next(*pRecord), MONITOR_STREAM_NO_DATA);
    EXPECT_FALSE(clStream.ReadFileOpen());
  }
  // The new record is in the file before the 14th poll, yet that poll still gives NO_DATA: it only
  // opens the file again, and the read after it delivers. The order shows that reopening continues
  // at the old position, as clA does not come a second time.
  Append(clstrPath, ToQByteArray(clB));
  EXPECT_EQ(clStream.Read_Next(*pRecord), MONITOR_STREAM_NO_DATA); // 14th: opened again
  EXPECT_TRUE(clStream.ReadFileOpen());
  ASSERT_EQ(clStream.Read_Next(*pRecord), MONITOR_STREAM_OK);
  EXPECT_TRUE(Frame(*pRecord) == clB);

  // A followed file that disappears ends the stream.
  for (int i = 0; i < 13; ++i)
    EXPECT_EQ(clStream.Read_Next(*pRecord), MONITOR_STREAM_NO_DATA);
  // Removed while the reader has it closed, so the 14th poll finds no file to open. This is the
  // case in which following gives END instead of NO_DATA.
  ASSERT_TRUE(QFile::remove(clstrPath));
  EXPECT_EQ(clStream.Read_Next(*pRecord), MONITOR_STREAM_END);
}

TEST_F(FileRead, ProgressGrowsToExactlyOneHundred)
{
  const QString clstrPath = Path("progress.mf");
  std::vector<RecordPtr> clRecords;
  // 700 segments of 4096 bytes are about 2.8 million bytes of content, enough that opening the
  // file does not already bring the progress to 100, as the check on dFirst needs.
  for (uint16_t i = 0; i < 700; ++i)
    clRecords.push_back(MakeFileSegment(i, 4096, EnumData::Random, i));
  WriteFile(clstrPath, clRecords, 0);
  CCardevoFileFormat clStream;
  StructMonitorHeader stHeader{};
  EXPECT_EQ(clStream.Get_Read_Progress(), -1.0);
  ASSERT_EQ(clStream.Open_Read(clstrPath, &stHeader, 0), QString());
  const double dFirst = clStream.Get_Read_Progress();
  EXPECT_GT(dFirst, 0.0);
  EXPECT_LT(dFirst, 100.0);
  RecordPtr pRecord = RecordTest::NewRecord();
  double dLast = dFirst;
  while (clStream.Read_Next(*pRecord) == MONITOR_STREAM_OK)
  {
    const double dNow = clStream.Get_Read_Progress();
    // Equal values are allowed, since several records can come out of bytes that were read in one
    // go.
    EXPECT_GE(dNow, dLast);
    dLast = dNow;
  }
  EXPECT_EQ(clStream.Get_Read_Progress(), 100.0);
}

// The decoder fed in small pieces (as a socket feeds it) delivers the same
// records as from the file, and recovers from damage the same way.
TEST_F(FileRead, DecoderFedInPiecesMatchesTheFile)
{
  const std::vector<RecordPtr> clRecords = MakeMixedRecords(60, 17);
  const std::vector<Bytes> clExpected = Frames(clRecords);
  const QString clstrPath = Path("pieces.mf");
  WriteFile(clstrPath, clRecords, CARDEVO_FLAG_BLOCKS);
  const QByteArray clFile = Load(clstrPath);
  // The magic belongs to the file and not to the decoder, so it is cut off. The header frame stays
  // and comes out as an ordinary first record, whereas Open_Read would have consumed it.
  const QByteArray clClean = clFile.mid(CARDEVO_MAGIC_LENGTH);

  QByteArray clDamaged = Concat(clExpected);
  // Skips records 0 and 1 and goes 20 bytes into record 2, which is byte 10 of its payload, behind
  // the 10-byte frame header.
  const qsizetype nDamage = qsizetype(clExpected[0].size() + clExpected[1].size() + 20);
  clDamaged[nDamage] = char(clDamaged[nDamage] ^ 0x10); // inside record 2

  struct
  {
    const char *pszName;
    QByteArray clBytes;
    std::vector<Bytes> clWanted;
  } const astCases[] = {
      {"file content behind the magic", clClean, {}},
      {"plain frames with damage", clDamaged, Without(clExpected, {2})},
  };
  for (const auto &stCase : astCases)
  {
    // Each seed cuts the same bytes at other places, so the result must not depend on where a
    // chunk ends.
    for (uint32_t ulSeed : {1u, 2u, 3u})
    {
      SCOPED_TRACE(testing::Message() << stCase.pszName << ", seed " << ulSeed);
      CBytesFedStream clStream;
      clStream.Start(CARDEVO_FLAG_WAIT, stCase.clBytes, ulSeed);
      RecordPtr pRecord = RecordTest::NewRecord();
      std::vector<Bytes> clGot;
      // The loop ends when Next gives something other than OK or NO_DATA, or when NO_DATA comes
      // and Arrive has nothing left. The guard keeps a decoder that never stops delivering from
      // hanging the test.
      for (int iGuard = 0; iGuard < 1000000; ++iGuard)
      {
        const uint8_t ucResult = clStream.Next(*pRecord);
        if (ucResult == MONITOR_STREAM_OK)
        {
          clGot.push_back(Frame(*pRecord));
          // The frame it came from, before the next bytes arrive.
          const uint8_t *pucFrame = nullptr;
          uint32_t ulLength = 0;
          // The pointer leads into memory the test does not own, so the bytes are compared at
          // once, before the next call to Next can replace them.
          ASSERT_TRUE(clStream.Get_Read_Frame(pucFrame, ulLength));
          EXPECT_TRUE(Bytes(pucFrame, pucFrame + ulLength) == clGot.back());
        }
        else if (ucResult != MONITOR_STREAM_NO_DATA || !clStream.Arrive())
          break;
      }
      // An empty clWanted marks the whole-file case: the header record must come first and is
      // taken off before the rest is compared with clExpected.
      if (stCase.clWanted.empty())
      {
        ASSERT_FALSE(clGot.empty());
        EXPECT_TRUE(clGot.front() == Frame(*MakeHeaderRecord()));
        clGot.erase(clGot.begin());
        EXPECT_TRUE(clGot == clExpected) << clGot.size();
      }
      else
      {
        EXPECT_TRUE(clGot == stCase.clWanted) << clGot.size();
        EXPECT_TRUE(clStream.Status() & CARDEVO_STATUS_DAMAGED);
      }
    }
  }
}
} // namespace test_file_read_cpp
