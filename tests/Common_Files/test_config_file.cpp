// Device configuration files: written with the measurement file's magic,
// read with it or the older configuration magic; only configuration records
// come out, and the end tells what was met on the way.
#include "FileTestSupport.h"

// This file's own names: test programs compile several test files as one unit.
namespace test_config_file_cpp
{

using namespace FileTest;

namespace
{
// Both magics fill 28 bytes: 27 characters and a closing zero. The length is passed explicitly
// because QByteArray would otherwise stop at that zero and leave it out.
const QByteArray MAGIC_V2("MONITORFILEFORMAT_V2_______\0", 28);
const QByteArray MAGIC_CONFIG_V1("MONITORCFGFORMAT_V1________\0", 28);

QByteArray FrameBytes(const StructMonitorFileFormat &stRecord)
{
  return ToQByteArray(Frame(stRecord));
}

// One record of each configuration kind that follows the file header. Different numbers and times
// make a swapped or repeated record show up in the comparison.
std::vector<RecordPtr> ConfigRecords()
{
  std::vector<RecordPtr> clRecords;
  clRecords.push_back(MakeRecordCfg(1, HEADER_TIME + 1));
  clRecords.push_back(MakeEventCfg(2));
  clRecords.push_back(MakeAssignRecord(3, HEADER_TIME + 3));
  clRecords.push_back(MakeAssignEvent(4, HEADER_TIME + 4));
  return clRecords;
}
} // namespace

// Each test gets its own fixture and with it an empty directory, which QTemporaryDir deletes
// afterwards, so file names may repeat between tests.
class ConfigFile : public ::testing::Test
{
protected:
  QString Path(const char *pszName) const { return m_clDir.filePath(QString::fromLatin1(pszName)); }
  QTemporaryDir m_clDir;
};

TEST_F(ConfigFile, WrittenWithTheMeasurementMagicAndReadBack)
{
  const QString clstrPath = Path("record.zyncfg");
  const std::vector<RecordPtr> clRecords = ConfigRecords();
  // The same records are written without and with blocks. What is read back must be equal, so
  // whatever the block flag adds to the file must not reach the caller.
  for (uint32_t ulFlags : {0u, uint32_t(CARDEVO_FLAG_BLOCKS)})
  {
    SCOPED_TRACE(ulFlags);
    CCardevoConfig clWriter;
    WriteFile(clstrPath, clRecords, ulFlags, 0, &clWriter);
    EXPECT_EQ(Load(clstrPath).left(28), MAGIC_V2);

    CPeek<CCardevoConfig> clReader;
    const StructReadAll stAll = ReadAll(clReader, clstrPath);
    ASSERT_EQ(stAll.clstrOpenError, QString());
    // Compares the records as encoded frames, which covers each encoded field without naming them
    // one by one.
    EXPECT_TRUE(stAll.clFrames == Frames(clRecords));
    EXPECT_EQ(stAll.ucLastResult, MONITOR_STREAM_END);
    EXPECT_EQ(stAll.clstrLastText, QString()); // not the end-of-file text
  }
}

TEST_F(ConfigFile, OlderConfigurationMagicIsVersionOneWithSeconds)
{
  const QString clstrPath = Path("old.zyncfg");
  // Put together by hand, because the writer produces the newer magic only. The times are in
  // seconds here, and the reader multiplies them by 1000: 1700000001 becomes 1700000001000.
  QByteArray clData = MAGIC_CONFIG_V1 + FrameBytes(*MakeHeaderRecord(1700000000));
  clData += FrameBytes(*MakeRecordCfg(1, 1700000001));
  clData += FrameBytes(*MakeAssignRecord(3, 1700000003));
  clData += FrameBytes(*MakeAssignEvent(4, 1700000004));
  Save(clstrPath, clData);

  CPeek<CCardevoConfig> clReader;
  const StructReadAll stAll = ReadAll(clReader, clstrPath);
  ASSERT_EQ(stAll.clstrOpenError, QString());
  EXPECT_EQ(clReader.Get_Read_Version(), 1);
  EXPECT_EQ(stAll.stHeader.tCreateTime, 1700000000000);
  EXPECT_TRUE(stAll.clFrames ==
              (std::vector<Bytes>{Frame(*MakeRecordCfg(1, 1700000001000)), Frame(*MakeAssignRecord(3, 1700000003000)),
                                  Frame(*MakeAssignEvent(4, 1700000004000))}));

  // The measurement file's version-1 magic is no configuration file.
  Save(clstrPath, QByteArray("MONITORFILEFORMAT_V1_______\0", 28) + clData.mid(28));
  // The bytes after the magic are the ones that were just read successfully, so the refusal can
  // only come from the first 28 bytes.
  StructMonitorHeader stHeader{};
  EXPECT_EQ(clReader.Open_Read(clstrPath, &stHeader, 0), QStringLiteral("Can not open File: No supported fileformat!"));
}

// Everything but kinds 1 to 6 is dropped; what the end says depends on
// what was met.
TEST_F(ConfigFile, OnlyConfigurationRecordsComeOutAndTheEndTellsWhatWasMet)
{
  // The two records stand before and after the part under test. If B arrives, the reader has got
  // past whatever lay between them.
  const QByteArray clA = FrameBytes(*MakeRecordCfg(1, HEADER_TIME));
  const QByteArray clB = FrameBytes(*MakeAssignRecord(3, HEADER_TIME));
  QByteArray clDamagedCfg = FrameBytes(*MakeEventCfg(9));
  // One flipped bit spoils the content but leaves the length of the frame as it was, so the reader
  // can still find the record behind it.
  clDamagedCfg[40] = char(clDamagedCfg[40] ^ 0x01);
  // Dropping a readable record of another kind leaves the end text empty. An unknown frame type
  // and a damaged record each leave their own text, though reading goes on in both cases.
  struct
  {
    const char *pszName;
    QByteArray clMiddle;
    const char *pszEndText;
  } const astCases[] = {
      {"clean", QByteArray(), ""},
      {"commands, files and blocks are dropped",
       FrameBytes(*MakeCmd(1)) + FrameBytes(*MakeFileSegment(0, 300, EnumData::Text, 1)) +
           FrameBytes(*MakeBlockMarker(true, 0)),
       ""},
      {"unknown frame type", RawFrame(36, 0, QByteArray(20, 'u')), "Can not read data: Error unsupported data!"},
      {"damaged configuration record", clDamagedCfg, "Can not read data: Corrupt or undecrypted data!"},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const QString clstrPath = Path("mixed.zyncfg");
    Save(clstrPath, MAGIC_V2 + FrameBytes(*MakeHeaderRecord()) + clA + stCase.clMiddle + clB);
    CPeek<CCardevoConfig> clReader;
    const StructReadAll stAll = ReadAll(clReader, clstrPath);
    ASSERT_EQ(stAll.clstrOpenError, QString());
    EXPECT_TRUE(stAll.clFrames ==
                (std::vector<Bytes>{Frame(*MakeRecordCfg(1, HEADER_TIME)), Frame(*MakeAssignRecord(3, HEADER_TIME))}));
    EXPECT_EQ(stAll.ucLastResult, MONITOR_STREAM_END);
    EXPECT_EQ(stAll.clstrLastText, QString::fromLatin1(stCase.pszEndText));

    // The bits stay: every later end says the same.
    RecordPtr pRecord = RecordTest::NewRecord();
    QString clstrText;
    // Reads past the end once more, after ReadAll has already met it.
    EXPECT_EQ(clReader.Read_Next(*pRecord, &clstrText), MONITOR_STREAM_END);
    EXPECT_EQ(clstrText, QString::fromLatin1(stCase.pszEndText));
  }
}

TEST_F(ConfigFile, WaitingReaderReportsNoDataWithTheSameTexts)
{
  const QString clstrPath = Path("wait.zyncfg");
  // The only record behind the header is a command, which is dropped, so the reader has used up
  // the file without anything to hand out.
  Save(clstrPath, MAGIC_V2 + FrameBytes(*MakeHeaderRecord()) + FrameBytes(*MakeCmd(3)));
  CCardevoConfig clReader;
  StructMonitorHeader stHeader{};
  ASSERT_EQ(clReader.Open_Read(clstrPath, &stHeader, CARDEVO_FLAG_WAIT), QString());
  RecordPtr pRecord = RecordTest::NewRecord();
  // Preset so that the empty text below proves that the call cleared it.
  QString clstrText = QStringLiteral("x");
  EXPECT_EQ(clReader.Read_Next(*pRecord, &clstrText), MONITOR_STREAM_NO_DATA);
  EXPECT_EQ(clstrText, QString());
  // Appended while the reader has the file open. NO_DATA is therefore not final: the same reader
  // goes on with the new record without being reopened.
  Append(clstrPath, FrameBytes(*MakeAssignRecord(5, HEADER_TIME)));
  EXPECT_EQ(clReader.Read_Next(*pRecord, &clstrText), MONITOR_STREAM_OK);
  EXPECT_EQ(pRecord->eKind, MonitorFileFormat_AssignRecord);

  // A closed reader answers NOT_OPEN, so a caller that polls can tell it apart from one that is
  // still waiting.
  clReader.Close_Read();
  EXPECT_EQ(clReader.Read_Next(*pRecord, &clstrText), MONITOR_STREAM_NOT_OPEN);
  EXPECT_EQ(clstrText, QStringLiteral("Can not read data: File not open"));
}

TEST_F(ConfigFile, MeasurementFileReadAsConfigurationSkipsMeasurementsAndEvents)
{
  const QString clstrPath = Path("results.mf");
  std::vector<RecordPtr> clRecords = MakeMixedRecords(64, 4);
  // Must come before the loop below, which moves records out of clRecords and leaves null pointers
  // behind.
  WriteFile(clstrPath, clRecords, CARDEVO_FLAG_BLOCKS);
  std::vector<RecordPtr> clConfig;
  // The expected list is picked by the range of kinds, so it depends on the configuration kinds
  // being numbered without a gap.
  for (RecordPtr &pRecord : clRecords)
    if (pRecord->eKind >= MonitorFileFormat_Header && pRecord->eKind <= MonitorFileFormat_AssignEvent)
      clConfig.push_back(std::move(pRecord));
  // Guards against an empty comparison: with hardly any configuration records in the mix, the test
  // would pass without showing much.
  ASSERT_GT(clConfig.size(), 10u);

  CPeek<CCardevoConfig> clReader;
  const StructReadAll stAll = ReadAll(clReader, clstrPath);
  ASSERT_EQ(stAll.clstrOpenError, QString());
  EXPECT_TRUE(stAll.clFrames == Frames(clConfig));
  EXPECT_EQ(stAll.ucLastResult, MONITOR_STREAM_END);
  EXPECT_EQ(stAll.clstrLastText, QString());
}
} // namespace test_config_file_cpp
