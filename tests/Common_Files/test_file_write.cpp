// Measurement file writer: the file layout, block packing, when bytes reach
// the file, options, and failures of the device (full disk, no folder).
#include "FileTestSupport.h"

#include <QFileInfo>
#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <zstd.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_file_write_cpp
{

using namespace FileTest;

namespace
{
// Writes records to files in a temporary folder and then checks the bytes on disk against frames
// encoded separately. Most tests follow one path: open with a header, write records, look at the
// file size while the writer is still open, close, and take the file apart again, either as raw
// top-level frames or through the reader. The size checks before the close show when staged bytes
// leave the writer. Two tests lower the file size limit of the whole process and must put it back
// before they judge the results.
const QByteArray MAGIC_V2("MONITORFILEFORMAT_V2_______\0", 28);

// Unpacks the records of a file's top-level frames (blocks opened) into
// their frames, in file order, skipping the header.
std::vector<Bytes> RecordFramesOf(const QByteArray &clData)
{
  std::vector<Bytes> clOut;
  // Walks a run of frames laid end to end. A frame needs at least its 10 header bytes, so the loop
  // stops when fewer are left.
  auto Split = [&clOut](const uint8_t *p, size_t nSize)
  {
    size_t nPos = 0;
    while (nPos + 10 <= nSize)
    {
      // The first four bytes hold the frame's length, high byte first, and the length counts the
      // header too. Bytes 00 00 10 19 give 4121, the frame of a 4096-byte file segment, and the
      // next frame starts 4121 bytes on. The casts come before the shifts so that a high byte of
      // 128 or more does not shift into the sign of an int.
      const uint32_t ulLength =
          (uint32_t(p[nPos]) << 24) | (uint32_t(p[nPos + 1]) << 16) | (uint32_t(p[nPos + 2]) << 8) | p[nPos + 3];
      clOut.emplace_back(p + nPos, p + nPos + ulLength);
      nPos += ulLength;
    }
    // Fewer than 10 stray bytes behind the last frame end the loop without a trace; only this
    // comparison reports them.
    EXPECT_EQ(nPos, nSize);
  };
  const std::vector<StructFrameAt> clTop = TopFrames(clData);
  // Frame 0 is the file header, so records start at index 1. A file without frames gives an empty
  // result.
  for (size_t i = 1; i < clTop.size(); ++i)
  {
    const auto *pFrame = reinterpret_cast<const uint8_t *>(clData.constData() + clTop[i].nOffset);
    // Any type other than 0 is a record frame standing by itself and is copied whole, header
    // included, so that it compares equal to an unpacked one.
    if (clTop[i].ucType != 0)
    {
      clOut.emplace_back(pFrame, pFrame + clTop[i].ulLength);
      continue;
    }
    EXPECT_EQ(clTop[i].ucFlags, 1);
    // The output buffer also sets a limit: a block that unpacks to more than this makes
    // ZSTD_decompress return an error, which fails the test.
    std::vector<uint8_t> clUnpacked(CARDEVO_BUFFER_SIZE);
    const size_t nSize = ZSTD_decompress(clUnpacked.data(), clUnpacked.size(), pFrame + 10, clTop[i].ulLength - 10);
    EXPECT_FALSE(ZSTD_isError(nSize));
    // zstd returns errors as very large size_t values. Taken as a length, one would send the frame
    // walk far past the buffer.
    if (!ZSTD_isError(nSize))
      Split(clUnpacked.data(), nSize);
  }
  return clOut;
}

// A writer whose monotonic clock stands where the test puts it.
class CSteadyTestStream : public CCardevoFileFormat
{
public:
  // Milliseconds. It is 0 when the writer opens the file and moves only when a test sets it, so
  // intervals can be checked to the millisecond without waiting.
  int64_t m_tSteady = 0;

protected:
  int64_t Raw_Steady_Ms() const override { return m_tSteady; }
};
} // namespace

// GoogleTest builds a new fixture for each test, so each has an empty folder of its own, deleted
// with its contents at the end. Loops inside a test reuse one file name and rely on the open
// emptying the file left by the previous case.
class FileWrite : public ::testing::Test
{
protected:
  QString Path(const char *pszName) const { return m_clDir.filePath(QString::fromLatin1(pszName)); }
  QTemporaryDir m_clDir;
};

TEST_F(FileWrite, NewFileBeginsWithMagicAndPlainHeaderInEveryMode)
{
  // The values are the combinations of bits 1 and 8. The header has to stay a plain frame in all
  // four, even where records may be packed.
  for (uint32_t ulFlags : {0u, 1u, 8u, 9u})
  {
    SCOPED_TRACE(ulFlags);
    const QString clstrPath = Path("header.mf");
    WriteFile(clstrPath, MakeMixedRecords(12, 3), ulFlags);
    const QByteArray clData = Load(clstrPath);
    // 28 bytes of magic and a 302-byte header frame make 330. It is an ASSERT because the frame
    // checks below need these bytes to be there.
    ASSERT_GE(clData.size(), 28 + 302);
    EXPECT_EQ(clData.left(28), MAGIC_V2);
    const std::vector<StructFrameAt> clFrames = TopFrames(clData);
    ASSERT_FALSE(clFrames.empty());
    EXPECT_EQ(clFrames[0].ucType, 8);
    EXPECT_EQ(clFrames[0].ucFlags, 0);
    EXPECT_EQ(clFrames[0].ulLength, 302u);
    const StructMonitorHeader stHeader = MakeHeader();
    uint8_t aucHeader[302];
    // The header is encoded a second time outside the writer, so the comparison covers every byte
    // of the frame and not only its type, flags and length.
    ASSERT_EQ(Record_Encode_Header(stHeader, aucHeader, sizeof(aucHeader)), 302u);
    EXPECT_EQ(clData.mid(28, 302), QByteArray(reinterpret_cast<const char *>(aucHeader), 302));
  }
}

TEST_F(FileWrite, OpeningAnExistingFileTruncatesIt)
{
  const QString clstrPath = Path("old.mf");
  Save(clstrPath, QByteArray(100000, 'x'));
  CCardevoFileFormat clStream;
  const StructMonitorHeader stHeader = MakeHeader();
  ASSERT_EQ(clStream.Open_Write(clstrPath, &stHeader, 0), QString());
  // Of the 100000 old bytes none is left, and the 330 new ones are already on disk: opening writes
  // out the magic and header without waiting for a record.
  EXPECT_EQ(QFileInfo(clstrPath).size(), 28 + 302);
  EXPECT_EQ(clStream.Get_Write_Device_Name(), clstrPath);
  EXPECT_EQ(clStream.Get_Write_Status(), 3u);
  EXPECT_EQ(clStream.Close_Write(), MONITOR_STREAM_OK);
  EXPECT_EQ(clStream.Get_Write_Status(), 0u);
  EXPECT_EQ(clStream.Get_Write_Device_Name(), QString());
}

// Records that compress go in zstd block frames, in the order written; a
// block whose compressed form is no smaller goes as plain frames.
TEST_F(FileWrite, BlockModePacksRecordsIntoZstdBlocksInOrder)
{
  struct
  {
    const char *pszName;
    EnumData eData;
    size_t nCount;
    bool bExpectBlocks;
  } const astCases[] = {
      {"text spans several blocks", EnumData::Text, 1500, true},
      {"random data stays plain", EnumData::Random, 10, false},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const QString clstrPath = Path("blocks.mf");
    std::vector<RecordPtr> clRecords;
    for (size_t i = 0; i < stCase.nCount; ++i)
      clRecords.push_back(MakeFileSegment(uint16_t(i), 4096, stCase.eData, uint32_t(i)));
    WriteFile(clstrPath, clRecords, CARDEVO_FLAG_BLOCKS);

    const QByteArray clData = Load(clstrPath);
    size_t nBlocks = 0;
    for (const StructFrameAt &stFrame : TopFrames(clData))
    {
      if (stFrame.ucType == 0)
      {
        ++nBlocks;
        EXPECT_EQ(stFrame.ucFlags, 1);
        // The limit applies to the compressed payload, so the 10 header bytes come off the frame
        // length first.
        EXPECT_LE(stFrame.ulLength - 10, CARDEVO_MAX_BLOCK_PAYLOAD);
      }
    }
    EXPECT_EQ(nBlocks > 1, stCase.bExpectBlocks) << nBlocks;
    // Compares the records with block borders taken away: however the writer divided them, the
    // unpacked frames must equal the separately encoded ones, byte for byte and in the order
    // written.
    EXPECT_EQ(RecordFramesOf(clData), Frames(clRecords));
    if (stCase.bExpectBlocks)
    {
      // One segment frame is 4121 bytes, so 1500 of them take 6181500 bytes unpacked. The file
      // must stay below a quarter of that, 1545375 bytes.
      EXPECT_LT(clData.size(), qsizetype(stCase.nCount * 4121 / 4));
    }
  }
}

// Without timed flushing or blocks, records reach the file when the output
// buffer fills, a header is written, or the file is closed.
TEST_F(FileWrite, BytesReachTheFileOnlyWhenFlushed)
{
  const QString clstrPath = Path("late.mf");
  CCardevoFileFormat clStream;
  const StructMonitorHeader stHeader = MakeHeader();
  ASSERT_EQ(clStream.Open_Write(clstrPath, &stHeader, 0), QString());
  const std::vector<RecordPtr> clRecords = MakeMixedRecords(30, 5);
  for (const RecordPtr &pRecord : clRecords)
    ASSERT_EQ(clStream.Write_Object(*pRecord), MONITOR_STREAM_OK);
  EXPECT_EQ(QFileInfo(clstrPath).size(), 28 + 302);

  // A second header flushes what came before it and itself.
  ASSERT_EQ(clStream.Write_Header(MakeHeader(HEADER_TIME + 1)), MONITOR_STREAM_OK);
  // The expected size is computed, not measured: magic, first header, second header (632 bytes
  // together) and the length of each staged record frame. An exact match shows that the second
  // header left nothing behind in the buffer.
  qint64 llSize = 28 + 302 + 302;
  for (const Bytes &clFrame : Frames(clRecords))
    llSize += qint64(clFrame.size());
  EXPECT_EQ(QFileInfo(clstrPath).size(), llSize);

  // A full output buffer goes out by itself.
  qint64 llWritten = 0;
  // Writes until the frames add up to at least one output buffer, so the buffer has to go out at
  // least once on the way. Random data and flags 0 keep each frame at 4121 bytes.
  for (uint16_t i = 0; llWritten < qint64(CARDEVO_BUFFER_SIZE); ++i)
  {
    ASSERT_EQ(clStream.Write_Object(*MakeFileSegment(i, 4096, EnumData::Random, i)), MONITOR_STREAM_OK);
    llWritten += 4121;
  }
  // Only a lower bound, because the writer may flush a little before the buffer is full and the
  // last records may still be staged. The exact total is checked after the close.
  EXPECT_GT(QFileInfo(clstrPath).size(), llSize + qint64(CARDEVO_BUFFER_SIZE) - 2 * 11850);
  EXPECT_EQ(clStream.Close_Write(), MONITOR_STREAM_OK);
  EXPECT_EQ(QFileInfo(clstrPath).size(), llSize + llWritten);
}

TEST_F(FileWrite, UnsupportedKindsAndUnencodableRecordsAreRefusedAndNothingIsWritten)
{
  const QString clstrPath = Path("refused.mf");
  CCardevoFileFormat clStream;
  const StructMonitorHeader stHeader = MakeHeader();
  ASSERT_EQ(clStream.Open_Write(clstrPath, &stHeader, 0), QString());
  for (uint8_t ucKind : {0, 10, 11, 12, 16, 255})
  {
    // Starts from a valid command and changes only its kind, so nothing but the kind can be the
    // reason for the refusal.
    RecordPtr pRecord = MakeCmd(1);
    pRecord->eKind = EnumMonitorFileFormat(ucKind);
    QString clstrError;
    EXPECT_EQ(clStream.Write_Object(*pRecord, &clstrError), MONITOR_STREAM_UNSUPPORTED) << int(ucKind);
    EXPECT_EQ(clstrError, QStringLiteral("Can not write data: Error unsupported data!"));
  }
  // A record configuration sub-kind without a frame type: refused after the
  // staged records went out; the stream stays usable.
  ASSERT_EQ(clStream.Write_Object(*MakeCmd(2)), MONITOR_STREAM_OK);
  RecordPtr pBad = MakeRecordCfg(1, HEADER_TIME);
  pBad->stRecordCfg.RecordCfgType = 9;
  QString clstrError;
  EXPECT_EQ(clStream.Write_Object(*pBad, &clstrError), MONITOR_STREAM_UNSUPPORTED);
  EXPECT_EQ(clstrError, QStringLiteral("Can not write data: Error in data value!"));
  // 330 bytes of magic and header plus the 143-byte frame of command 2 make 473. The command was
  // still staged before the bad record came, and the bad record itself added nothing.
  EXPECT_EQ(QFileInfo(clstrPath).size(), 28 + 302 + 143);
  ASSERT_EQ(clStream.Write_Object(*MakeCmd(3)), MONITOR_STREAM_OK);
  ASSERT_EQ(clStream.Close_Write(), MONITOR_STREAM_OK);

  const StructReadAll stAll = ReadAll(clstrPath);
  // Commands 2 and 3 stand directly behind each other: the refused record between them left no
  // partial frame that would stop the reader.
  EXPECT_EQ(stAll.clFrames, (std::vector<Bytes>{Frame(*MakeCmd(2)), Frame(*MakeCmd(3))}));
}

TEST_F(FileWrite, ClosedSideRefusesWritesAndFileOnlyOperations)
{
  CCardevoFileFormat clStream;
  const std::vector<RecordPtr> clRecords = MakeMixedRecords(6, 9);
  for (const RecordPtr &pRecord : clRecords)
  {
    QString clstrError;
    EXPECT_EQ(clStream.Write_Object(*pRecord, &clstrError), MONITOR_STREAM_NOT_OPEN);
    EXPECT_EQ(clstrError, QStringLiteral("Can not write data: File not open!"));
  }
  EXPECT_EQ(clStream.Write_Header(MakeHeader()), MONITOR_STREAM_NOT_OPEN);
  EXPECT_EQ(clStream.Set_Write_Option(CARDEVO_OPTION_TIMED_FLUSH, 5),
            QStringLiteral("Can not write data: File not open!"));
  EXPECT_EQ(clStream.Set_Write_Option(CARDEVO_OPTION_FOLLOW, 5), QStringLiteral("Can not write data: File not open!"));
  // Filled beforehand so that the empty string after the close proves the text was cleared and not
  // merely left alone.
  QString clstrError = QStringLiteral("x");
  EXPECT_EQ(clStream.Close_Write(&clstrError), MONITOR_STREAM_OK);
  EXPECT_EQ(clstrError, QString());
  EXPECT_EQ(clStream.Close_Write(&clstrError), MONITOR_STREAM_OK);
  // A missing header is refused like a bad value, and the side stays closed with status 0.
  EXPECT_EQ(clStream.Open_Write(Path("x.mf"), nullptr, 0), QStringLiteral("Can not write data: Error in data value!"));
  EXPECT_EQ(clStream.Get_Write_Status(), 0u);

  // What only a link does.
  RecordPtr pRecord = MakeCmd(1);
  EXPECT_EQ(clStream.Read_From_Peer(*pRecord, &clstrError), MONITOR_STREAM_UNSUPPORTED);
  EXPECT_EQ(clstrError, QStringLiteral("Can not open File: No supported fileformat!"));
  EXPECT_EQ(clStream.Write_To_Peer(*pRecord, &clstrError), MONITOR_STREAM_UNSUPPORTED);
  EXPECT_EQ(clStream.Delete_Object(*pRecord, &clstrError, 1), MONITOR_STREAM_NOT_SUPPORTED);
  EXPECT_EQ(clstrError, QStringLiteral("Option: is not supported!"));
  EXPECT_EQ(clStream.Set_Write_Control(5, 1), QStringLiteral("Option: is not supported!"));
  EXPECT_EQ(clStream.Set_Read_Option(1, 1), QStringLiteral("Option: is not supported!"));
  EXPECT_EQ(clStream.Set_Read_Control(4, 1), QStringLiteral("Option: is not supported!"));
  // The side is closed here as well, yet an unknown option number is answered with "not
  // supported", while the known options above answer "not open". The number is therefore judged
  // before the state of the file.
  EXPECT_EQ(clStream.Set_Write_Option(3, 1), QStringLiteral("Option: is not supported!"));
  EXPECT_EQ(clStream.Get_Write_Error(), QString());
}

TEST_F(FileWrite, OptionsSetFlushingFollowLimitCompressionAndOldFrames)
{
  CPeek<CCardevoFileFormat> clStream;
  const StructMonitorHeader stHeader = MakeHeader();
  ASSERT_EQ(clStream.Open_Write(Path("options.mf"), &stHeader, 0), QString());
  // Held as a reference and read again after each option, so it has to show the writer's live
  // state and not a copy.
  const StructCardevoStreamState &stState = clStream.WriteState();
  EXPECT_EQ(stState.llFlushInterval, 3600000);
  // The first due time counts from the time in the header, not from the moment of opening. Without
  // a flush flag the interval is 3600000 ms, one hour.
  EXPECT_EQ(stState.tNextFlush, HEADER_TIME + 3600000);

  // The rows run in order on one open stream, and each expects what earlier rows left behind.
  // Switching timed flushing off clears the flag but keeps the interval at 60, and that 60 stays
  // in all later rows. Compression 30 is cut to level 22, while 0 and -4 both switch it off and
  // leave level 1. Moving or inserting a row changes the expected values after it.
  struct
  {
    int iOption;
    int64_t llValue;
    uint32_t ulFlags;
    int64_t llInterval;
    bool bCompress;
    int iLevel;
  } const astCases[] = {
      {CARDEVO_OPTION_TIMED_FLUSH, 30, 1, 30000, false, 3}, // below 60: seconds
      {CARDEVO_OPTION_TIMED_FLUSH, 60, 1, 60, false, 3},    // from 60: ms
      {CARDEVO_OPTION_TIMED_FLUSH, 0, 0, 60, false, 3},     // off
      {CARDEVO_OPTION_FOLLOW, 500, 2, 60, false, 3},        // limit 240
      {CARDEVO_OPTION_FOLLOW, 0, 0, 60, false, 3},          {CARDEVO_OPTION_COMPRESSION, 30, 0, 60, true, 22},
      {CARDEVO_OPTION_COMPRESSION, 19, 0, 60, true, 19},    {CARDEVO_OPTION_COMPRESSION, 0, 0, 60, false, 1},
      {CARDEVO_OPTION_COMPRESSION, -4, 0, 60, false, 1},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(testing::Message() << stCase.iOption << "=" << stCase.llValue);
    EXPECT_EQ(clStream.Set_Write_Option(stCase.iOption, stCase.llValue), QString());
    EXPECT_EQ(clStream.Get_Write_Flags(), stCase.ulFlags);
    EXPECT_EQ(stState.llFlushInterval, stCase.llInterval);
    EXPECT_EQ(stState.bCompress, stCase.bCompress);
    EXPECT_EQ(stState.iZstdLevel, stCase.iLevel);
    if (stCase.iOption == CARDEVO_OPTION_FOLLOW && stCase.llValue > 0)
    {
      // The value 500 goes in and 240 comes out: larger limits are capped, not refused. It is
      // checked only when following is switched on, as the other rows do not set it.
      EXPECT_EQ(stState.ucRetryLimit, 240);
    }
  }
  EXPECT_EQ(clStream.Set_Write_Option(CARDEVO_OPTION_OLD_MEASUREMENTS, 1), QString());
  EXPECT_TRUE(clStream.OldFrames());
  EXPECT_EQ(clStream.Set_Write_Option(CARDEVO_OPTION_OLD_MEASUREMENTS, 0), QString());
  EXPECT_FALSE(clStream.OldFrames());
  EXPECT_EQ(clStream.Close_Write(), MONITOR_STREAM_OK);
}

// Switching compression on and off mid-file keeps the records in order.
TEST_F(FileWrite, CompressionSwitchedMidFileKeepsTheOrder)
{
  const QString clstrPath = Path("switch.mf");
  CCardevoFileFormat clStream;
  const StructMonitorHeader stHeader = MakeHeader();
  ASSERT_EQ(clStream.Open_Write(clstrPath, &stHeader, 0), QString());
  const std::vector<RecordPtr> clRecords = MakeMixedRecords(90, 21);
  for (size_t i = 0; i < clRecords.size(); ++i)
  {
    // With 90 records, compression goes on before records 10, 40 and 70 and off before 20, 50 and
    // 80. That makes three packed runs of ten between plain ones. Records still waiting for a
    // block must go out before the first plain record, or the order breaks.
    if (i % 30 == 10)
    {
      ASSERT_EQ(clStream.Set_Write_Option(CARDEVO_OPTION_COMPRESSION, 5), QString());
    }
    if (i % 30 == 20)
    {
      ASSERT_EQ(clStream.Set_Write_Option(CARDEVO_OPTION_COMPRESSION, 0), QString());
    }
    ASSERT_EQ(clStream.Write_Object(*clRecords[i]), MONITOR_STREAM_OK);
  }
  ASSERT_EQ(clStream.Close_Write(), MONITOR_STREAM_OK);
  EXPECT_EQ(ReadAll(clstrPath).clFrames, Frames(clRecords));
}

TEST_F(FileWrite, FailedOpenNamesTheFileAndLeavesTheSideClosed)
{
  // A folder that cannot exist (a path below a plain file) stands in for a
  // folder without write permission, which root would ignore.
  const QString clstrPlain = Path("plain.txt");
  Save(clstrPlain, "x");
  const QString clstrBelow = clstrPlain + QStringLiteral("/sub/file.mf");
  CCardevoFileFormat clStream;
  const StructMonitorHeader stHeader = MakeHeader();
  const QString clstrError = clStream.Open_Write(clstrBelow, &stHeader, 0);
  EXPECT_TRUE(clstrError.startsWith(QStringLiteral("Can not open File: "))) << clstrError.toStdString();
  EXPECT_TRUE(clstrError.endsWith(QStringLiteral("! '%1'").arg(clstrBelow))) << clstrError.toStdString();
  EXPECT_EQ(clStream.Get_Write_Status(), 0u);
  EXPECT_EQ(clStream.Write_Object(*MakeCmd(1)), MONITOR_STREAM_NOT_OPEN);

  // The effective user counts, because the system checks file permissions against it. Root would
  // be able to create the file and the expected error would not come.
  if (geteuid() != 0)
  {
    QDir(m_clDir.path()).mkdir(QStringLiteral("ro"));
    const QString clstrFolder = Path("ro");
    // Read and execute without write: the folder can be entered, but no file can be created in it.
    ASSERT_TRUE(QFile::setPermissions(clstrFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString clstrReadOnly = clstrFolder + QStringLiteral("/file.mf");
    // Uses the stream whose open has just failed, so it also shows that a failed open does not
    // block the next one.
    const QString clstrText = clStream.Open_Write(clstrReadOnly, &stHeader, 0);
    EXPECT_EQ(clstrText, QStringLiteral("Can not open File: Permission denied! '%1'").arg(clstrReadOnly));
    QFile::setPermissions(clstrFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

TEST_F(FileWrite, FullDeviceFailsTheOpen)
{
  if (!QFileInfo::exists(QStringLiteral("/dev/full")))
    GTEST_SKIP() << "no /dev/full";
  CCardevoFileFormat clStream;
  const StructMonitorHeader stHeader = MakeHeader();
  // On Linux this device can be opened, but each write to it fails for lack of space. The failure
  // therefore comes from writing the header, and the text says "write data", not "open File".
  const QString clstrError = clStream.Open_Write(QStringLiteral("/dev/full"), &stHeader, 0);
  EXPECT_EQ(clstrError, QStringLiteral("Can not write data: No space left on device!")) << clstrError.toStdString();
  EXPECT_EQ(clStream.Get_Write_Status(), 0u);
}

// The disk fills up (a file size limit stands in for it): the write that
// needs the device reports 9 with the device's text, the file ends at its
// last complete frame, no record that was accepted is lost, and once there is
// room again the next flush writes them.
TEST_F(FileWrite, DiskFullMidFileIsReportedAndStagedBytesSurvive)
{
  const QString clstrPath = Path("full.mf");
  CCardevoFileFormat clStream;
  const StructMonitorHeader stHeader = MakeHeader();
  ASSERT_EQ(clStream.Open_Write(clstrPath, &stHeader, 0), QString());

  struct rlimit stOld;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &stOld), 0);
  // Going over the file size limit raises SIGXFSZ, which by default ends the process. When it is
  // ignored, the write call fails with "File too large" instead, and the writer can report it.
  void (*pfnOldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit stLimit = stOld;
  // Only the soft limit is lowered. The hard limit keeps its old value, so a process without
  // special rights can raise the soft one again.
  stLimit.rlim_cur = 256 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &stLimit), 0);

  std::vector<RecordPtr> clAccepted;
  uint8_t ucResult = MONITOR_STREAM_OK;
  QString clstrError;
  // Stops at the first refusal. That record is not added to the accepted ones, so the list holds
  // exactly what the writer has promised to keep.
  for (uint16_t i = 0; i < 2000 && ucResult == MONITOR_STREAM_OK; ++i)
  {
    RecordPtr pRecord = MakeFileSegment(i, 4096, EnumData::Random, i);
    ucResult = clStream.Write_Object(*pRecord, &clstrError);
    if (ucResult == MONITOR_STREAM_OK)
      clAccepted.push_back(std::move(pRecord));
  }
  // Flushing again while the disk is still full fails as well.
  QString clstrHeaderError;
  const uint8_t ucHeader = clStream.Write_Header(MakeHeader(HEADER_TIME + 5), &clstrHeaderError);

  // The limit and the signal handler belong to the whole process. They are put back before the
  // first check, so that a failing ASSERT cannot leave them changed for later tests.
  setrlimit(RLIMIT_FSIZE, &stOld);
  std::signal(SIGXFSZ, pfnOldHandler);

  EXPECT_EQ(ucResult, MONITOR_STREAM_WRITE_FAILED);
  EXPECT_EQ(clstrError, QStringLiteral("Can not write data: File too large!"));
  EXPECT_EQ(ucHeader, MONITOR_STREAM_WRITE_FAILED);
  EXPECT_EQ(clstrHeaderError, QStringLiteral("Can not write data: File too large!"));
  // At 4121 bytes a frame, 256 KiB hold about 63 records behind the header. More than 200 accepted
  // ones means that most were only staged when the device refused, and these are the ones that
  // must survive.
  EXPECT_GT(clAccepted.size(), 200u);
  // The buffer the device took only partly is cut off again: the file ends
  // at its last complete frame and reads cleanly to there.
  EXPECT_LT(QFileInfo(clstrPath).size(), 256 * 1024);
  const StructReadAll stCut = ReadAll(clstrPath);
  EXPECT_EQ(stCut.ucLastResult, MONITOR_STREAM_END);
  // std::equal below takes no end for its second range and would read past the accepted frames if
  // the file held more, so the test has to stop here.
  ASSERT_LE(stCut.clFrames.size(), clAccepted.size());
  const std::vector<Bytes> clAcceptedFrames = Frames(clAccepted);
  EXPECT_TRUE(std::equal(stCut.clFrames.begin(), stCut.clFrames.end(), clAcceptedFrames.begin()));

  // Room again: closing writes everything that was accepted.
  EXPECT_EQ(clStream.Close_Write(&clstrError), MONITOR_STREAM_OK) << clstrError.toStdString();
  const StructReadAll stAll = ReadAll(clstrPath);
  EXPECT_EQ(stAll.clFrames, Frames(clAccepted));
  EXPECT_EQ(stAll.ucLastResult, MONITOR_STREAM_END);
}

// A close that cannot write the rest says so.
TEST_F(FileWrite, CloseOnAFullDiskIsNoSuccess)
{
  const QString clstrPath = Path("close.mf");
  CCardevoFileFormat clStream;
  const StructMonitorHeader stHeader = MakeHeader();
  ASSERT_EQ(clStream.Open_Write(clstrPath, &stHeader, CARDEVO_FLAG_BLOCKS), QString());
  for (uint16_t i = 0; i < 100; ++i)
    ASSERT_EQ(clStream.Write_Object(*MakeFileSegment(i, 4096, EnumData::Nibble, i)), MONITOR_STREAM_OK);

  struct rlimit stOld;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &stOld), 0);
  void (*pfnOldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit stLimit = stOld;
  stLimit.rlim_cur = 64 * 1024; // below what the block needs
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &stLimit), 0);
  QString clstrError;
  const uint8_t ucResult = clStream.Close_Write(&clstrError);
  setrlimit(RLIMIT_FSIZE, &stOld);
  std::signal(SIGXFSZ, pfnOldHandler);

  EXPECT_EQ(ucResult, MONITOR_STREAM_WRITE_FAILED);
  EXPECT_EQ(clstrError, QStringLiteral("Can not write data: File too large!"));
  // A failed close still closes the side, unlike a failed write, after which the stream can go on.
  EXPECT_EQ(clStream.Get_Write_Status(), 0u);
}

// Timed flushing and blocks follow the records' own times, not the clock
// (the header's time here lies years back).
TEST_F(FileWrite, FlushesFollowTheTimesOfMeasurementsAndEvents)
{
  struct
  {
    const char *pszName;
    uint32_t ulFlags;
    int64_t llInterval;
  } const astCases[] = {
      {"timed flushing", CARDEVO_FLAG_TIMED_FLUSH, 5000},
      {"blocks", CARDEVO_FLAG_BLOCKS, 60000},
      {"timed blocks", CARDEVO_FLAG_TIMED_FLUSH | CARDEVO_FLAG_BLOCKS, 5000},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const QString clstrPath = Path("timed.mf");
    CSteadyTestStream clStream; // no time passes on its monotonic clock
    const StructMonitorHeader stHeader = MakeHeader();
    ASSERT_EQ(clStream.Open_Write(clstrPath, &stHeader, stCase.ulFlags), QString());
    const qint64 llHeaderOnly = QFileInfo(clstrPath).size();
    // Times relative to the header with a 5000 ms interval: records at 4999 stay staged, the one
    // at 5000 flushes and moves the due time to 10000. An event ending at 9999 then waits, and one
    // ending at 10000 flushes. The due time itself already counts as due.
    const int64_t tDue = HEADER_TIME + stCase.llInterval;

    ASSERT_EQ(clStream.Write_Object(*MakeMeasurement(1, tDue - 1)), MONITOR_STREAM_OK);
    // Starts and ends before the due time, so neither of an event's two times may cause a flush
    // here.
    ASSERT_EQ(clStream.Write_Object(*MakeEvent(false, tDue - 100, tDue - 1)), MONITOR_STREAM_OK);
    EXPECT_EQ(QFileInfo(clstrPath).size(), llHeaderOnly);
    ASSERT_EQ(clStream.Write_Object(*MakeMeasurement(2, tDue)), MONITOR_STREAM_OK);
    const qint64 llFirst = QFileInfo(clstrPath).size();
    EXPECT_GT(llFirst, llHeaderOnly);

    // Re-armed from the record's time: an event ending one interval later
    // flushes, anything before does not.
    ASSERT_EQ(clStream.Write_Object(*MakeEvent(true, tDue, tDue + stCase.llInterval - 1)), MONITOR_STREAM_OK);
    EXPECT_EQ(QFileInfo(clstrPath).size(), llFirst);
    ASSERT_EQ(clStream.Write_Object(*MakeEvent(false, tDue, tDue + stCase.llInterval)), MONITOR_STREAM_OK);
    EXPECT_GT(QFileInfo(clstrPath).size(), llFirst);
    ASSERT_EQ(clStream.Close_Write(), MONITOR_STREAM_OK);

    const bool bBlocks = (stCase.ulFlags & CARDEVO_FLAG_BLOCKS) != 0;
    bool bAnyBlock = false;
    for (const StructFrameAt &stFrame : TopFrames(Load(clstrPath)))
      bAnyBlock = bAnyBlock || stFrame.ucType == 0;
    EXPECT_EQ(bAnyBlock, bBlocks);
  }
}

// Set back, the clock stamps records behind the next flush time for as long
// as it was set back: the interval also falls due when it has passed on the
// monotonic clock. Set forward, the records' times make it due at once.
TEST_F(FileWrite, TimedFlushFallsDueByThePassingTimeWhateverTheClockIsSetTo)
{
  struct
  {
    const char *pszName;
    uint32_t ulFlags;
    int64_t llInterval;
  } const astModes[] = {
      {"timed flushing", CARDEVO_FLAG_TIMED_FLUSH, 5000},
      {"blocks", CARDEVO_FLAG_BLOCKS, 60000},
      {"timed blocks", CARDEVO_FLAG_TIMED_FLUSH | CARDEVO_FLAG_BLOCKS, 5000},
  };
  constexpr int64_t Day = 86400000;
  // Each of the three modes runs with four clock steps, twelve files in all. The stamps lie 1000
  // ms after the header plus the step, so only the step of 400 days passes the due time with its
  // first record.
  for (const auto &stMode : astModes)
    for (const int64_t llStep : {-Day, int64_t(-1000), int64_t(0), 400 * Day})
    {
      SCOPED_TRACE(testing::Message() << stMode.pszName << ", clock set by " << llStep << " ms");
      const QString clstrPath = Path("stepped.mf");
      CSteadyTestStream clStream;
      const StructMonitorHeader stHeader = MakeHeader();
      ASSERT_EQ(clStream.Open_Write(clstrPath, &stHeader, stMode.ulFlags), QString());
      const qint64 llHeaderOnly = QFileInfo(clstrPath).size();
      // Stamped by the clock as set now, a second on from the header.
      const int64_t tStamp = HEADER_TIME + llStep + 1000;
      clStream.m_tSteady += 1000;
      ASSERT_EQ(clStream.Write_Object(*MakeMeasurement(1, tStamp)), MONITOR_STREAM_OK);
      const bool bAtOnce = tStamp >= HEADER_TIME + stMode.llInterval;
      EXPECT_EQ(QFileInfo(clstrPath).size() > llHeaderOnly, bAtOnce);
      const qint64 llBefore = QFileInfo(clstrPath).size();
      // From the last flush (or the opening), one interval of passing time.
      const int64_t tArmed = bAtOnce ? clStream.m_tSteady : 0;
      clStream.m_tSteady = tArmed + stMode.llInterval - 1;
      ASSERT_EQ(clStream.Write_Object(*MakeMeasurement(1, tStamp + 1)), MONITOR_STREAM_OK);
      EXPECT_EQ(QFileInfo(clstrPath).size(), llBefore) << "flushed before its interval had passed";
      clStream.m_tSteady = tArmed + stMode.llInterval;
      ASSERT_EQ(clStream.Write_Object(*MakeMeasurement(1, tStamp + 2)), MONITOR_STREAM_OK);
      EXPECT_GT(QFileInfo(clstrPath).size(), llBefore) << "not flushed when its interval had passed";
      ASSERT_EQ(clStream.Close_Write(), MONITOR_STREAM_OK);
      EXPECT_EQ(ReadAll(clstrPath).clKinds, std::vector<EnumMonitorFileFormat>(3, MonitorFileFormat_Measurement));
    }
}

TEST_F(FileWrite, MeasurementFrameTypesBySubKindAndOption)
{
  // Each sub-kind with its frame type in both settings. The spectrum kinds and the carrier change
  // type with the option; the last two rows have the same type either way.
  struct
  {
    uint8_t ucSubKind;
    uint8_t ucType;
    uint8_t ucOldType; // with option 32
  } const astCases[] = {
      {MeasurementSubKind_SpectrumAvg, 41, 26}, {MeasurementSubKind_SpectrumMax, 41, 26},
      {MeasurementSubKind_SpectrumHdr, 41, 26}, {MeasurementSubKind_SpectrumFind, 42, 27},
      {MeasurementSubKind_Carrier, 43, 28},     {MeasurementSubKind_Tetra, 29, 29},
      {MeasurementSubKind_Dmr, 30, 30},
  };
  for (bool bOld : {false, true})
  {
    const QString clstrPath = Path("types.mf");
    CCardevoFileFormat clStream;
    const StructMonitorHeader stHeader = MakeHeader();
    ASSERT_EQ(clStream.Open_Write(clstrPath, &stHeader, 0), QString());
    ASSERT_EQ(clStream.Set_Write_Option(CARDEVO_OPTION_OLD_MEASUREMENTS, bOld ? 1 : 0), QString());
    for (const auto &stCase : astCases)
      ASSERT_EQ(clStream.Write_Object(*MakeMeasurement(stCase.ucSubKind, HEADER_TIME)), MONITOR_STREAM_OK);
    // Sub-kinds outside 1 to 8 are refused before anything is staged.
    for (uint8_t ucSubKind : {0, 9, 200})
    {
      QString clstrError;
      EXPECT_EQ(clStream.Write_Object(*MakeMeasurement(ucSubKind, HEADER_TIME), &clstrError),
                MONITOR_STREAM_UNSUPPORTED);
      EXPECT_EQ(clstrError, QStringLiteral("Can not write data: Error unsupported data!"));
    }
    ASSERT_EQ(clStream.Close_Write(), MONITOR_STREAM_OK);

    const std::vector<StructFrameAt> clFrames = TopFrames(Load(clstrPath));
    // Seven accepted measurements and the header make eight frames. One more would mean that a
    // refused sub-kind had left something in the file.
    ASSERT_EQ(clFrames.size(), std::size(astCases) + 1);
    for (size_t i = 0; i < std::size(astCases); ++i)
      EXPECT_EQ(clFrames[i + 1].ucType, bOld ? astCases[i].ucOldType : astCases[i].ucType) << i;
    const StructReadAll stAll = ReadAll(clstrPath);
    // The reader returns the same record kind for both sets of frame types, so the option changes
    // the file but not what a reader of it sees.
    EXPECT_EQ(stAll.clKinds, std::vector<EnumMonitorFileFormat>(std::size(astCases), MonitorFileFormat_Measurement));
  }
}

TEST_F(FileWrite, ConfigurationStreamRefusesMeasurementsAndEvents)
{
  CCardevoConfig clConfig;
  const RecordPtr pMeasurement = MakeMeasurement(1, HEADER_TIME);
  const RecordPtr pEvent = MakeEvent(false, HEADER_TIME, HEADER_TIME);
  QString clstrError;
  // The stream has not been opened yet, and still the answer is "unsupported" and not "not open":
  // this refusal does not depend on an open file.
  EXPECT_EQ(clConfig.Write_Measurement(pMeasurement->stMeasurement, &clstrError), MONITOR_STREAM_UNSUPPORTED);
  EXPECT_EQ(clstrError, QStringLiteral("Can not write data: Error unsupported data!"));

  const QString clstrPath = Path("config.zyncfg");
  const StructMonitorHeader stHeader = MakeHeader();
  ASSERT_EQ(clConfig.Open_Write(clstrPath, &stHeader, 0), QString());
  EXPECT_EQ(clConfig.Write_Object(*pMeasurement), MONITOR_STREAM_UNSUPPORTED);
  EXPECT_EQ(clConfig.Write_Event(pEvent->stEvent), MONITOR_STREAM_UNSUPPORTED);
  EXPECT_EQ(clConfig.Write_Event_Debug(pEvent->stEvent), MONITOR_STREAM_UNSUPPORTED);
  // The same record under another kind, so that the general write call is tried with debug events
  // too and not only the direct one above.
  pEvent->eKind = MonitorFileFormat_Event_Debug;
  EXPECT_EQ(clConfig.Write_Object(*pEvent), MONITOR_STREAM_UNSUPPORTED);
  ASSERT_EQ(clConfig.Write_Object(*MakeRecordCfg(1, HEADER_TIME)), MONITOR_STREAM_OK);
  ASSERT_EQ(clConfig.Close_Write(), MONITOR_STREAM_OK);
  // The header and the one record configuration. None of the refused records left a frame.
  EXPECT_EQ(TopFrames(Load(clstrPath)).size(), 2u);
}
} // namespace test_file_write_cpp
