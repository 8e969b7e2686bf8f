// The recorder's viewer link end to end: the real program with the stub
// driver, a viewer-side link on loopback. A new viewer gets the whole state
// as one block and then live results; files the viewer uploads replace the
// recorder's own and bring a new block; a temporary job follows the viewer.
#include "CCardevoConfig.h"
#include "CLocalSettings.h"
#include "CNamedSemaphore.h"
#include "FileTransfer.h"
#include "NetComTestSupport.h"
#include "QOndavisBasic.h"
#include "RecorderE2ESupport.h"
#include "SchedulerState.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace test_link_e2e_cpp
{

namespace
{
using NetComTest::CLinkClient;
using NetComTest::RecordPtr;
using RecorderE2E::LocationSettings;
using RecorderE2E::ReadAll;
using RecorderE2E::RecorderSettingsFile;
using RecorderE2E::WriteAll;

QString Text(const char *pszText, size_t nSize)
{
  return QString::fromUtf8(pszText, qsizetype(strnlen(pszText, nSize)));
}

// One whole-state block as the viewer received it.
struct Block
{
  int iOpen = -1;  // index of the opening marker
  int iClose = -1; // index of the closing marker, -1 while open
};

std::vector<Block> Blocks(const std::vector<RecordPtr> &clRecords)
{
  std::vector<Block> clBlocks;
  for (size_t i = 0; i < clRecords.size(); ++i)
  {
    if (clRecords[i]->eKind != MonitorFileFormat_Block)
      continue;
    if (clRecords[i]->stBlock.ucStart != 0)
      clBlocks.push_back(Block{int(i), -1});
    else if (!clBlocks.empty() && clBlocks.back().iClose < 0)
      clBlocks.back().iClose = int(i);
  }
  return clBlocks;
}

bool HasClosedBlocks(const CLinkClient &clClient, size_t nCount)
{
  const std::vector<Block> clBlocks = Blocks(clClient.m_clRecords);
  return clBlocks.size() >= nCount && clBlocks[nCount - 1].iClose >= 0;
}

// Records of one kind inside a block.
std::vector<const StructMonitorFileFormat *> InBlock(const CLinkClient &clClient, const Block &stBlock,
                                                     EnumMonitorFileFormat eKind)
{
  std::vector<const StructMonitorFileFormat *> clFound;
  for (int i = stBlock.iOpen + 1; i < stBlock.iClose; ++i)
    if (clClient.m_clRecords[size_t(i)]->eKind == eKind)
      clFound.push_back(clClient.m_clRecords[size_t(i)].get());
  return clFound;
}

QStringList JobNames(const CLinkClient &clClient, const Block &stBlock)
{
  QStringList clstrlNames;
  for (const StructMonitorFileFormat *pstRecord : InBlock(clClient, stBlock, MonitorFileFormat_RecordCfg))
    clstrlNames << Text(pstRecord->stRecordCfg.szName, sizeof pstRecord->stRecordCfg.szName);
  clstrlNames.sort();
  return clstrlNames;
}

void SendFile(CLinkClient &clClient, quint8 ucType, const QByteArray &clData)
{
  auto clSegments = Raw_Build_File_Segments(ucType, clData);
  ASSERT_FALSE(clSegments.empty());
  for (auto &pstSegment : clSegments)
  {
    QString clstrError;
    ASSERT_EQ(clClient.m_clLink.Write_To_Peer(*pstSegment, &clstrError), MONITOR_STREAM_OK) << qPrintable(clstrError);
  }
}

class RecorderLink : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"), InitialConfig(),
           LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()), RecorderE2E::StubEnvironment());
  }

  virtual QStringList InitialJobs() const { return {QStringLiteral("Job A"), QStringLiteral("Job B")}; }
  virtual QByteArray InitialConfig() const { return RecorderE2E::StubJobsConfig(InitialJobs()); }

  bool WaitBlocks(size_t nCount)
  {
    return NetComTest::WaitFor([this, nCount]() { return HasClosedBlocks(*m_pClient, nCount); }, WaitMs);
  }

  // Waits for a closed block after the first nAfter blocks that fnWanted
  // accepts (the recorder may send its state again for reasons of its own,
  // a receiver refresh for one); its index, -1 when none came.
  int WaitBlockWith(size_t nAfter, const std::function<bool(const Block &)> &fnWanted)
  {
    int iFound = -1;
    NetComTest::WaitFor(
        [&]()
        {
          const std::vector<Block> clBlocks = Blocks(m_pClient->m_clRecords);
          for (size_t i = nAfter; i < clBlocks.size(); ++i)
            if (clBlocks[i].iClose >= 0 && fnWanted(clBlocks[i]))
            {
              iFound = int(i);
              return true;
            }
          return false;
        },
        WaitMs);
    return iFound;
  }

  void SendStop()
  {
    auto pstStop = RecordTest::NewRecord();
    pstStop->eKind = MonitorFileFormat_RecordCfg;
    pstStop->stRecordCfg.ulVersion = 1;
    pstStop->stRecordCfg.RecordCfgNr = MONITOR_NR_TEMPORARY;
    pstStop->stRecordCfg.tCfgTime = QDateTime::currentMSecsSinceEpoch();
    pstStop->stRecordCfg.RecordCfgType = RecordCfgType_Stop;
    pstStop->stRecordCfg.stStop.ulStopRecordCfgNr = MONITOR_NR_TEMPORARY;
    ASSERT_EQ(m_pClient->m_clLink.Write_To_Peer(*pstStop), MONITOR_STREAM_OK);
  }

  // Index of the first stop record for the temporary job from nFrom on, -1
  // while none has come.
  int StopRecordFrom(size_t nFrom) const
  {
    const std::vector<RecordPtr> &clRecords = m_pClient->m_clRecords;
    for (size_t i = nFrom; i < clRecords.size(); ++i)
      if (clRecords[i]->eKind == MonitorFileFormat_RecordCfg &&
          clRecords[i]->stRecordCfg.RecordCfgType == RecordCfgType_Stop &&
          clRecords[i]->stRecordCfg.stStop.ulStopRecordCfgNr == MONITOR_NR_TEMPORARY)
        return int(i);
    return -1;
  }

  // A marker through the recorder: a stop for the temporary job, answered
  // whether one runs or not. The worker takes the viewer's records after the
  // results and reloads it was woken for before them, so what those send
  // comes before the answer. The answer's index, -1 when none came.
  int RoundTrip()
  {
    const size_t nSent = m_pClient->m_clRecords.size();
    SendStop();
    if (!NetComTest::WaitFor([&]() { return StopRecordFrom(nSent) >= 0; }, WaitMs))
      return -1;
    return StopRecordFrom(nSent);
  }
};

TEST_F(RecorderLink, ViewerGetsTheWholeStateThenLiveResultsAndASecondViewerIsRefused)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(WaitBlocks(1)) << qPrintable(StdErr());
  const std::vector<RecordPtr> &clRecords = m_pClient->m_clRecords;
  const Block stFirst = Blocks(clRecords).front();

  // The opening marker comes first, the header right after it.
  ASSERT_EQ(stFirst.iOpen, 0);
  EXPECT_EQ(clRecords[0]->stBlock.ucBlockType, 1);
  EXPECT_EQ(clRecords[0]->stBlock.usSets, 0);
  ASSERT_GT(stFirst.iClose, 1);
  ASSERT_EQ(clRecords[1]->eKind, MonitorFileFormat_Header);
  const StructMonitorHeader &stHeader = clRecords[1]->stHeader;
  EXPECT_EQ(Text(stHeader.LocationName, sizeof stHeader.LocationName), QStringLiteral("Roof"));
  EXPECT_TRUE(Text(stHeader.szProgram, sizeof stHeader.szProgram).startsWith(QStringLiteral("OndavisRecord")));

  // A viewer that connects while the recorder is still starting may get the
  // bare header first; the whole state follows as a block of its own.
  const QStringList clstrlJobs = {QStringLiteral("Job A"), QStringLiteral("Job B")};
  const int iState =
      WaitBlockWith(0, [&](const Block &stCandidate) { return JobNames(*m_pClient, stCandidate) == clstrlJobs; });
  ASSERT_GE(iState, 0) << qPrintable(StdErr());
  const Block stBlock = Blocks(clRecords)[size_t(iState)];

  // The configuration and the receiver records are inside the block, and the
  // closing marker counts what lies between the two markers.
  EXPECT_EQ(clRecords[size_t(stBlock.iOpen + 1)]->eKind, MonitorFileFormat_Header);
  const auto clAssigns = InBlock(*m_pClient, stBlock, MonitorFileFormat_AssignRecord);
  ASSERT_EQ(clAssigns.size(), 2u);
  for (const StructMonitorFileFormat *pstAssign : clAssigns)
    EXPECT_EQ(pstAssign->stAssignRecord.SdrNr, RecorderE2E::StubSdrNr());
  const auto clReceivers = InBlock(*m_pClient, stBlock, MonitorFileFormat_SdrInfo);
  ASSERT_FALSE(clReceivers.empty());
  EXPECT_EQ(clRecords[size_t(stBlock.iClose)]->stBlock.usSets, stBlock.iClose - stBlock.iOpen - 1);
  EXPECT_EQ(clRecords[size_t(stBlock.iClose)]->stBlock.ucBlockType, 1);
  // The latest result of a job is part of the state.
  for (const StructMonitorFileFormat *pstResult : InBlock(*m_pClient, stBlock, MonitorFileFormat_Measurement))
    EXPECT_TRUE(pstResult->stMeasurement.ulAssignRecordNr == 101 || pstResult->stMeasurement.ulAssignRecordNr == 102);

  // Live results of the running jobs follow the block.
  auto fnMeasurementAfter = [&](int iFrom)
  {
    for (size_t i = size_t(iFrom) + 1; i < clRecords.size(); ++i)
      if (clRecords[i]->eKind == MonitorFileFormat_Measurement)
        return int(i);
    return -1;
  };
  ASSERT_TRUE(NetComTest::WaitFor([&]() { return fnMeasurementAfter(stBlock.iClose) >= 0; }, WaitMs));
  const StructMonitorMeasurement &stResult = clRecords[size_t(fnMeasurementAfter(stBlock.iClose))]->stMeasurement;
  EXPECT_TRUE(stResult.ulRecordCfgNr == 1 || stResult.ulRecordCfgNr == 2) << stResult.ulRecordCfgNr;
  EXPECT_EQ(stResult.ulSdrNr, RecorderE2E::StubSdrNr());

  // A second viewer is closed at once, before any record; the first goes on.
  QTcpSocket clSecond;
  bool bSecondGone = false;
  QObject::connect(&clSecond, &QAbstractSocket::disconnected, [&]() { bSecondGone = true; });
  clSecond.connectToHost(QStringLiteral("127.0.0.1"), m_usPort);
  ASSERT_TRUE(NetComTest::WaitFor([&]() { return bSecondGone; }, WaitMs));
  EXPECT_EQ(clSecond.bytesAvailable(), 0);
  const size_t nBefore = clRecords.size();
  EXPECT_TRUE(m_pClient->WaitRecords(nBefore + 3));
  EXPECT_FALSE(m_pClient->HasStatus(1)) << "the first viewer stays connected";
  // A later block may follow: a receiver search that ends after the viewer
  // connected refreshes the receiver list and sends the store again.
  const std::vector<Block> clAfter = Blocks(clRecords);
  for (const Block &stLater : clAfter)
    EXPECT_EQ(clRecords[size_t(stLater.iOpen + 1)]->eKind, MonitorFileFormat_Header);
}

// The viewer freezes a job by setting bit 7 of its run type and uploading the
// configuration: the job stops while the other job on its receiver goes on;
// clearing the bit starts it again.
TEST_F(RecorderLink, FrozenJobStopsAndUnfrozenJobRunsAgain)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(WaitBlocks(1)) << qPrintable(StdErr());
  const QStringList clstrlJobs = InitialJobs();
  // Live results of job ulAssignNr (101: Job A, 102: Job B) from record nFrom
  // on; a state block repeats a job's latest result.
  auto fnResultsFrom = [this](size_t nFrom, quint32 ulAssignNr)
  {
    size_t nCount = 0;
    const std::vector<RecordPtr> &clRecords = m_pClient->m_clRecords;
    bool bInBlock = false;
    for (size_t i = 0; i < clRecords.size(); ++i)
    {
      if (clRecords[i]->eKind == MonitorFileFormat_Block)
        bInBlock = clRecords[i]->stBlock.ucStart != 0;
      else if (i >= nFrom && !bInBlock && clRecords[i]->eKind == MonitorFileFormat_Measurement &&
               clRecords[i]->stMeasurement.ulAssignRecordNr == ulAssignNr)
        ++nCount;
    }
    return nCount;
  };
  // The two jobs take turns on the receiver.
  ASSERT_TRUE(NetComTest::WaitFor([&]() { return fnResultsFrom(0, 101) >= 3 && fnResultsFrom(0, 102) >= 3; }, WaitMs))
      << qPrintable(StdErr());

  SendFile(
      *m_pClient, MonitorFileType_DeviceConfig,
      RecorderE2E::StubJobsConfig(clstrlJobs, AssignRunType_Loop, RecorderE2E::RoofNr(), {}, {AssignRunType_Frozen}));
  // The frozen run type arrives back as it was sent: the job list kept it.
  const int iFrozen = WaitBlockWith(
      1,
      [this](const Block &stBlock)
      {
        const auto clAssigns = InBlock(*m_pClient, stBlock, MonitorFileFormat_AssignRecord);
        return clAssigns.size() == 2u &&
               std::all_of(clAssigns.begin(), clAssigns.end(),
                           [](const StructMonitorFileFormat *pstAssign)
                           {
                             const StructMonitorAssignRecord &stAssign = pstAssign->stAssignRecord;
                             return stAssign.ucRunType == (stAssign.AssignRecordNr == 101
                                                               ? (AssignRunType_Loop | AssignRunType_Frozen)
                                                               : AssignRunType_Loop);
                           });
      });
  ASSERT_GE(iFrozen, 1) << qPrintable(StdErr());
  const Block stFrozen = Blocks(m_pClient->m_clRecords)[size_t(iFrozen)];
  // A run of Job A under way ends; after that Job A never measures. Jobs of
  // one priority take turns on their receiver, so Job B measuring three runs
  // (three results each) after Job A's last result shows that Job A had its
  // turns and took none.
  const auto fnBAfterLastA = [&]()
  {
    size_t nB = 0;
    bool bInBlock = false;
    const std::vector<RecordPtr> &clRecords = m_pClient->m_clRecords;
    for (size_t i = 0; i < clRecords.size(); ++i)
    {
      if (clRecords[i]->eKind == MonitorFileFormat_Block)
        bInBlock = clRecords[i]->stBlock.ucStart != 0;
      else if (int(i) > stFrozen.iClose && !bInBlock && clRecords[i]->eKind == MonitorFileFormat_Measurement)
        nB = clRecords[i]->stMeasurement.ulAssignRecordNr == 101 ? 0 : nB + 1;
    }
    return nB;
  };
  ASSERT_TRUE(NetComTest::WaitFor([&]() { return fnBAfterLastA() >= 9; }, WaitMs)) << qPrintable(StdErr());

  SendFile(*m_pClient, MonitorFileType_DeviceConfig, RecorderE2E::StubJobsConfig(clstrlJobs));
  const int iThawed = WaitBlockWith(
      size_t(iFrozen) + 1,
      [this](const Block &stBlock)
      {
        const auto clAssigns = InBlock(*m_pClient, stBlock, MonitorFileFormat_AssignRecord);
        return clAssigns.size() == 2u && clAssigns.front()->stAssignRecord.ucRunType == AssignRunType_Loop;
      });
  ASSERT_GT(iThawed, iFrozen) << qPrintable(StdErr());
  const size_t nThawed = size_t(Blocks(m_pClient->m_clRecords)[size_t(iThawed)].iClose) + 1;
  EXPECT_TRUE(NetComTest::WaitFor([&]() { return fnResultsFrom(nThawed, 101) >= 3; }, WaitMs)) << qPrintable(StdErr());
}

// An uploaded file replaces a link planted at its name; the link's target
// keeps its content.
TEST_F(RecorderLink, UploadReplacesALinkInsteadOfWritingThroughIt)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(WaitBlocks(1)) << qPrintable(StdErr());
  const QString clstrTarget = m_clRecordDir.filePath(QStringLiteral("victim.txt"));
  ASSERT_TRUE(RecorderE2E::WriteAll(clstrTarget, QByteArray("precious")));
  ASSERT_TRUE(QFile::remove(m_clstrConfig));
  ASSERT_TRUE(QFile::link(clstrTarget, m_clstrConfig));

  const QByteArray clNewConfig = RecorderE2E::StubJobsConfig({QStringLiteral("Uploaded")});
  SendFile(*m_pClient, MonitorFileType_DeviceConfig, clNewConfig);
  ASSERT_GE(WaitBlockWith(1, [this](const Block &stBlock)
                          { return JobNames(*m_pClient, stBlock) == QStringList{QStringLiteral("Uploaded")}; }),
            1)
      << qPrintable(StdErr());
  EXPECT_EQ(RecorderE2E::ReadAll(clstrTarget), QByteArray("precious"));
  EXPECT_FALSE(QFileInfo(m_clstrConfig).isSymLink());
  EXPECT_EQ(RecorderE2E::ReadAll(m_clstrConfig), clNewConfig);
}

// The viewer replaces the device configuration and the location settings: the
// recorder keeps the old files as ".bak", reloads and sends its state again.
TEST_F(RecorderLink, UploadedFilesReplaceTheOldOnesAndTheStateIsSentAgain)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(WaitBlocks(1)) << qPrintable(StdErr());
  const QByteArray clOldConfig = ReadAll(m_clstrConfig);
  const QByteArray clOldLocation = ReadAll(m_clstrLocation);

  // More than one segment, so that the reassembly is exercised.
  QStringList clstrlJobs;
  for (int i = 0; i < 40; ++i)
    clstrlJobs << QStringLiteral("Uploaded %1").arg(i, 2, 10, QLatin1Char('0'));
  // Centred 10 MHz apart: all inside the stub's receiver.
  const QByteArray clNewConfig =
      RecorderE2E::StubJobsConfig(clstrlJobs, AssignRunType_Loop, RecorderE2E::RoofNr(), {10000000, 1000000, 256, {}});
  ASSERT_GT(clNewConfig.size(), int(MONITOR_FILE_SEGMENT_SIZE));
  SendFile(*m_pClient, MonitorFileType_DeviceConfig, clNewConfig);
  const int iUploaded =
      WaitBlockWith(1, [&](const Block &stBlock) { return JobNames(*m_pClient, stBlock) == clstrlJobs; });
  ASSERT_GE(iUploaded, 1) << qPrintable(StdErr());
  EXPECT_EQ(ReadAll(m_clstrConfig), clNewConfig);
  EXPECT_EQ(ReadAll(m_clstrConfig + QStringLiteral(".bak")), clOldConfig);
  std::vector<Block> clBlocks = Blocks(m_pClient->m_clRecords);
  ASSERT_EQ(m_pClient->m_clRecords[size_t(clBlocks[size_t(iUploaded)].iOpen + 1)]->eKind, MonitorFileFormat_Header);

  const QByteArray clNewLocation = LocationSettings(QStringLiteral("Tower"), m_usPort, m_clRecordDir.path());
  SendFile(*m_pClient, MonitorFileType_LocationSettings, clNewLocation);
  ASSERT_TRUE(NetComTest::WaitFor(
      [&]()
      {
        for (const Block &stBlock : Blocks(m_pClient->m_clRecords))
        {
          const StructMonitorFileFormat &stFirst = *m_pClient->m_clRecords[size_t(stBlock.iOpen + 1)];
          if (stBlock.iClose >= 0 && stFirst.eKind == MonitorFileFormat_Header &&
              Text(stFirst.stHeader.LocationName, sizeof stFirst.stHeader.LocationName) == QStringLiteral("Tower"))
            return true;
        }
        return false;
      },
      WaitMs))
      << qPrintable(StdErr());
  EXPECT_EQ(ReadAll(m_clstrLocation), clNewLocation);
  EXPECT_EQ(ReadAll(m_clstrLocation + QStringLiteral(".bak")), clOldLocation);
  EXPECT_FALSE(m_pClient->HasStatus(1)) << "the server address is unchanged: the viewer stays connected";
  // The renamed recorder takes its jobs over: the configuration is rewritten
  // for location "Tower", the uploaded one kept beside it.
  ASSERT_TRUE(NetComTest::WaitFor([&]() { return StdErr().contains(QStringLiteral("taken over as location 'Tower'")); },
                                  WaitMs))
      << qPrintable(StdErr());
  const QByteArray clTakenOver = ReadAll(m_clstrConfig);
  EXPECT_EQ(ReadAll(m_clstrConfig + QStringLiteral(".bak")), clNewConfig);
  {
    CCardevoConfig clReader;
    StructMonitorHeader stHeader{};
    ASSERT_EQ(clReader.Open_Read(m_clstrConfig, &stHeader, 0), QString());
    EXPECT_EQ(stHeader.LocationNr, RecorderE2E::LocationKey("Tower"));
  }

  // Broken transfers are refused with their log line and change nothing.
  struct BadTransfer
  {
    const char *pszName;
    std::function<void(std::vector<std::unique_ptr<StructMonitorFileFormat>> &)> fnBreak;
    QString clstrLog;
  };
  const std::vector<BadTransfer> clCases = {
      {"wrong CRC", [](auto &clSegments) { clSegments.back()->stFile.ulCrc ^= 0x00010000u; },
       QStringLiteral("File transmission: CRC error")},
      {"too many segments",
       [](auto &clSegments)
       {
         for (auto &pstSegment : clSegments)
           pstSegment->stFile.usSegmentCount = 31;
       },
       QStringLiteral("Error: File transmission: Unsupported usDataSize %1.").arg(MONITOR_FILE_SEGMENT_SIZE)},
      {"wrong order", [](auto &clSegments) { std::swap(clSegments[1], clSegments[2]); },
       QStringLiteral("File transmission: Segment not expected.")},
  };
  const size_t nBlocks = Blocks(m_pClient->m_clRecords).size();
  QStringList clstrlNever;
  for (int i = 0; i < 80; ++i)
    clstrlNever << QStringLiteral("Never %1").arg(i);
  const QByteArray clNever = RecorderE2E::StubJobsConfig(clstrlNever);
  for (const BadTransfer &stCase : clCases)
  {
    SCOPED_TRACE(stCase.pszName);
    auto clSegments = Raw_Build_File_Segments(MonitorFileType_DeviceConfig, clNever);
    ASSERT_GE(clSegments.size(), 3u);
    stCase.fnBreak(clSegments);
    for (auto &pstSegment : clSegments)
      ASSERT_EQ(m_pClient->m_clLink.Write_To_Peer(*pstSegment), MONITOR_STREAM_OK);
    ASSERT_TRUE(NetComTest::WaitFor([&]() { return StdErr().contains(stCase.clstrLog); }, WaitMs))
        << qPrintable(StdErr());
    // The sender is told too.
    EXPECT_TRUE(NetComTest::WaitFor(
        [&]() { return RecorderE2E::StatusTexts(*m_pClient).contains(stCase.clstrLog.toUtf8()); }, WaitMs))
        << RecorderE2E::StatusTexts(*m_pClient).toStdString();
  }
  // A reload that should not come would be sent before the marker's answer.
  ASSERT_GE(RoundTrip(), 0) << qPrintable(StdErr());
  EXPECT_EQ(ReadAll(m_clstrConfig), clTakenOver);
  EXPECT_EQ(ReadAll(m_clstrConfig + QStringLiteral(".bak")), clNewConfig);
  // The recorder may send its state again for reasons of its own; no block
  // may carry the refused jobs.
  const std::vector<Block> clLater = Blocks(m_pClient->m_clRecords);
  for (size_t i = nBlocks; i < clLater.size(); ++i)
    if (clLater[i].iClose >= 0)
    {
      EXPECT_EQ(JobNames(*m_pClient, clLater[i]), clstrlJobs);
    }
  EXPECT_FALSE(m_pClient->HasStatus(1));
}

// A device configuration of location "Roof" that repeats, iCopies times, the
// stub's receiver, one job (a centre job on the receiver until fnCfg changes
// it) and its In-Loop assignment (changed by fnAssign).
QByteArray StubJob(const std::function<void(StructMonitorRecordCfg &)> &fnCfg,
                   const std::function<void(StructMonitorAssignRecord &)> &fnAssign = {}, int iCopies = 1,
                   const std::function<void(CCardevoConfig &)> &fnMore = {})
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("record.zyncfg"));
  CCardevoConfig clWriter;
  RecorderE2E::OpenConfig(clWriter, clstrPath, RecorderE2E::RoofNr());
  for (int i = 0; i < iCopies; ++i)
  {
    auto pstSdr = RecorderE2E::BlankRecord(MonitorFileFormat_SdrInfo);
    pstSdr->stSdrInfo.ulVersion = 2;
    pstSdr->stSdrInfo.SdrNr = RecorderE2E::StubSdrNr();
    std::snprintf(pstSdr->stSdrInfo.SdrHw, sizeof pstSdr->stSdrInfo.SdrHw, "Stub");
    std::snprintf(pstSdr->stSdrInfo.SdrSer, sizeof pstSdr->stSdrInfo.SdrSer, "STUB0001");
    EXPECT_EQ(clWriter.Write_Object(*pstSdr), MONITOR_STREAM_OK);

    auto pstCfg = RecorderE2E::BlankRecord(MonitorFileFormat_RecordCfg);
    StructMonitorRecordCfg &stCfg = pstCfg->stRecordCfg;
    RecorderE2E::FillCentreJob(stCfg, 1, "Bad");
    if (fnCfg)
      fnCfg(stCfg);
    EXPECT_EQ(clWriter.Write_Object(*pstCfg), MONITOR_STREAM_OK);

    auto pstAssign = RecorderE2E::BlankRecord(MonitorFileFormat_AssignRecord);
    StructMonitorAssignRecord &stAssign = pstAssign->stAssignRecord;
    RecorderE2E::FillAssignment(stAssign, RecorderE2E::RoofNr(), 101, 1, RecorderE2E::StubSdrNr(), AssignRunType_Loop);
    if (fnAssign)
      fnAssign(stAssign);
    EXPECT_EQ(clWriter.Write_Object(*pstAssign), MONITOR_STREAM_OK);
  }
  if (fnMore)
    fnMore(clWriter);
  EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  return ReadAll(clstrPath);
}

// A range job on the stub's receiver (segments and detector as a viewer
// writes them) that fnChange changes.
std::function<void(StructMonitorRecordCfg &)> Range(const std::function<void(StructRecordCfgRange &)> &fnChange)
{
  return [fnChange](StructMonitorRecordCfg &stCfg)
  {
    stCfg = StructMonitorRecordCfg{};
    stCfg.ulVersion = 1;
    stCfg.RecordCfgNr = 1;
    std::snprintf(stCfg.szName, sizeof stCfg.szName, "Bad");
    stCfg.RecordCfgType = RecordCfgType_Spectrum;
    stCfg.stRange.llFreqStart = 99000000;
    stCfg.stRange.llFreqStop = 101000000;
    stCfg.stRange.ulMeasureTime = 100;
    stCfg.stRange.usPoints = 256;
    stCfg.stRange.ucBinsPerPoint = 1;
    stCfg.stRange.ucDetector = RECORD_DETECTOR_AVG;
    fnChange(stCfg.stRange);
  };
}

QByteArray Replaced(QByteArray clData, const char *pszFrom, const QByteArray &clTo)
{
  EXPECT_TRUE(clData.contains(pszFrom)) << pszFrom << " not in:\n" << clData.constData();
  return clData.replace(pszFrom, clTo);
}

// Files the recorder could not work with, uploaded over the link: each is
// refused whole with its reason to the viewer (and in the log), the working
// files stay as they were, and the jobs go on measuring.
TEST_F(RecorderLink, UploadsTheRecorderCannotRunAreRefusedAndRecordingGoesOn)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(WaitBlocks(1)) << qPrintable(StdErr());
  const QByteArray clConfig = ReadAll(m_clstrConfig);
  const QByteArray clLocation = ReadAll(m_clstrLocation);
  auto fnResultsFrom = [this](size_t nFrom)
  {
    size_t nCount = 0;
    const std::vector<RecordPtr> &clRecords = m_pClient->m_clRecords;
    for (size_t i = nFrom; i < clRecords.size(); ++i)
      nCount += clRecords[i]->eKind == MonitorFileFormat_Measurement;
    return nCount;
  };
  ASSERT_TRUE(NetComTest::WaitFor([&]() { return fnResultsFrom(0) >= 3; }, WaitMs)) << qPrintable(StdErr());

  const auto fnCentre = [](const std::function<void(StructRecordCfgCentre &)> &fnChange)
  { return StubJob([fnChange](StructMonitorRecordCfg &stCfg) { fnChange(stCfg.stCentre); }); };
  const auto fnRange = [](const std::function<void(StructRecordCfgRange &)> &fnChange)
  { return StubJob(Range(fnChange)); };
  const auto fnAssign = [](const std::function<void(StructMonitorAssignRecord &)> &fnChange)
  { return StubJob({}, fnChange); };
  const QByteArray clRoof = LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path());
  const QByteArray clRoofSdr =
      LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path(), QStringLiteral("OndavisDriver_Stub"),
                       QStringLiteral("TCP:127.0.0.1:1"));
  const QByteArray clServer = "[Server]";
  const QString clstrLong(100000, QLatin1Char('x'));
  const QByteArray clPort = QByteArray::number(m_usPort);
  // Hours the site recorded before: no upload may cost one of them.
  QStringList clstrlHistory;
  const QDateTime clNow = QDateTime::currentDateTimeUtc();
  for (int iHoursAgo = 30; iHoursAgo >= 3; --iHoursAgo)
  {
    const QDateTime clHour = clNow.addSecs(-3600 * iHoursAgo);
    clstrlHistory << QDir(m_clRecordDir.path())
                         .filePath(QDateTime(clHour.date(), QTime(clHour.time().hour(), 0), Qt::UTC)
                                       .toString(QStringLiteral("yyyy-MM-dd_hh.mm")) +
                                   QStringLiteral("_Ondavis.mf"));
    ASSERT_TRUE(RecorderE2E::WriteAll(clstrlHistory.last(), QByteArray(4096, 'h')));
  }
  const QString clstrAFile = m_clRecordDir.filePath(QStringLiteral("notes.txt"));
  ASSERT_TRUE(RecorderE2E::WriteAll(clstrAFile, "a file, not a folder"));
  const auto fnPeriodic = [](qint64 tPeriod, qint64 tOffset)
  {
    return [tPeriod, tOffset](StructMonitorAssignRecord &st)
    {
      st.ucRunType = AssignRunType_Periodic;
      st.tPeriod = tPeriod;
      st.tPeriodOffset = tOffset;
    };
  };
  // A second receiver or event configuration of a number the file gives already.
  const auto fnSecondReceiver = [](CCardevoConfig &clWriter)
  {
    auto pstSdr = RecorderE2E::BlankRecord(MonitorFileFormat_SdrInfo);
    pstSdr->stSdrInfo.ulVersion = 2;
    pstSdr->stSdrInfo.SdrNr = RecorderE2E::StubSdrNr();
    std::snprintf(pstSdr->stSdrInfo.SdrHw, sizeof pstSdr->stSdrInfo.SdrHw, "Other");
    std::snprintf(pstSdr->stSdrInfo.SdrSer, sizeof pstSdr->stSdrInfo.SdrSer, "OTHER0002");
    EXPECT_EQ(clWriter.Write_Object(*pstSdr), MONITOR_STREAM_OK);
  };
  const auto fnTwoEventCfgs = [](CCardevoConfig &clWriter)
  {
    for (const char *pszName : {"Noise", "Power"})
    {
      auto pstEvent = RecorderE2E::BlankRecord(MonitorFileFormat_EventCfg);
      StructMonitorEventCfg &stEvent = pstEvent->stEventCfg;
      stEvent.ulVersion = 2;
      stEvent.EventCfgNr = 7;
      std::snprintf(stEvent.szName, sizeof stEvent.szName, "%s", pszName);
      stEvent.EventCfgType = EventCfgType_Power;
      stEvent.stLevel.ullFreqStart = 99600000;
      stEvent.stLevel.ullFreqStop = 100400000;
      stEvent.stLevel.lLowerLimit = -150;
      stEvent.stLevel.lUpperLimit = 0;
      EXPECT_EQ(clWriter.Write_Object(*pstEvent), MONITOR_STREAM_OK);
    }
  };
  // A stop record in the file: for the file's own job, or as the job's own configuration.
  const auto fnStopOwnJob = [](CCardevoConfig &clWriter)
  {
    auto pstStop = RecorderE2E::BlankRecord(MonitorFileFormat_RecordCfg);
    pstStop->stRecordCfg.ulVersion = 1;
    pstStop->stRecordCfg.RecordCfgNr = 2;
    std::snprintf(pstStop->stRecordCfg.szName, sizeof pstStop->stRecordCfg.szName, "Stop");
    pstStop->stRecordCfg.RecordCfgType = RecordCfgType_Stop;
    pstStop->stRecordCfg.stStop.ulStopRecordCfgNr = 1;
    EXPECT_EQ(clWriter.Write_Object(*pstStop), MONITOR_STREAM_OK);
  };
  const auto fnStopConfig = [](StructMonitorRecordCfg &st)
  {
    const StructMonitorRecordCfg stBlank{};
    st.stCentre = stBlank.stCentre;
    st.RecordCfgType = RecordCfgType_Stop;
    st.stStop.ulStopRecordCfgNr = 77;
  };
  const struct
  {
    const char *pszName;
    quint8 ucType;
    QByteArray clData;
    QByteArray clReason; // a part of the reason the status gives
  } astCases[] = {
      {"stop record for the file's own job", MonitorFileType_DeviceConfig, StubJob({}, {}, 1, fnStopOwnJob),
       "assignment 101 never runs: record configuration 2 stops its configuration 1"},
      {"job whose configuration is a stop record", MonitorFileType_DeviceConfig, StubJob(fnStopConfig),
       "assignment 101 never measures: record configuration 1 is a stop record"},

      {"1 point", MonitorFileType_DeviceConfig, fnCentre([](auto &st) { st.usPoints = 1; }),
       "job 'Bad': 1 measurement points"},
      {"65535 points", MonitorFileType_DeviceConfig, fnRange([](auto &st) { st.usPoints = 65535; }),
       "job 'Bad': 65535 measurement points"},
      {"range job of 0 points", MonitorFileType_DeviceConfig, fnRange([](auto &st) { st.usPoints = 0; }),
       "job 'Bad': no measurement points"},
      {"stop below start", MonitorFileType_DeviceConfig,
       fnRange([](auto &st) { std::swap(st.llFreqStart, st.llFreqStop); }),
       "job 'Bad': stop frequency not above the start frequency"},
      {"ends of the 64-bit range", MonitorFileType_DeviceConfig,
       fnRange(
           [](auto &st)
           {
             st.llFreqStart = std::numeric_limits<qint64>::min();
             st.llFreqStop = std::numeric_limits<qint64>::max();
           }),
       "job 'Bad': frequency outside 0 Hz to 1 THz"},
      {"999 GHz to 1 THz", MonitorFileType_DeviceConfig,
       fnRange(
           [](auto &st)
           {
             st.llFreqStart = 999000000000LL;
             st.llFreqStop = 1000000000000LL;
           }),
       "is outside the receiver's frequency ranges"},
      {"20 GHz on a 2 GHz receiver", MonitorFileType_DeviceConfig,
       fnCentre([](auto &st) { st.llFreqCentre = 20000000000LL; }), "is outside the receiver's frequency ranges"},
      {"gain 32767", MonitorFileType_DeviceConfig, fnAssign([](auto &st) { st.SdrGain = 32767; }),
       "job 'Bad': gain 32767 is outside the receiver's gain ranges"},
      {"attenuator 32767", MonitorFileType_DeviceConfig, fnAssign([](auto &st) { st.sAttenuator = 32767; }),
       "job 'Bad': attenuator 32767 is not one the receiver offers"},
      {"job type not measured", MonitorFileType_DeviceConfig,
       StubJob([](StructMonitorRecordCfg &st) { st.RecordCfgType = RecordCfgType_ScanCentre; }),
       "job 'Bad': job type 8 is not measured by this recorder"},
      {"detector 0", MonitorFileType_DeviceConfig, fnCentre([](auto &st) { st.ucDetector = 0; }),
       "job 'Bad': no detector"},
      {"no bins, detector 255", MonitorFileType_DeviceConfig,
       fnRange(
           [](auto &st)
           {
             st.ucBinsPerPoint = 0;
             st.ucDetector = 255;
           }),
       "job 'Bad': no bins per point"},
      {"no FFT resolution fits", MonitorFileType_DeviceConfig, fnRange([](auto &st) { st.usPoints = 1000; }),
       "job 'Bad': no FFT resolution of the receiver gives 1000 points"},
      {"run type no longer run", MonitorFileType_DeviceConfig,
       fnAssign([](auto &st) { st.ucRunType = AssignRunType_OldTrigger; }),
       "job 'Bad': run type 2 is not run by this recorder"},
      {"every record twice", MonitorFileType_DeviceConfig, StubJob({}, {}, 2), "is given twice"},
      {"assignment to a job not in the file", MonitorFileType_DeviceConfig,
       fnAssign([](auto &st) { st.RecordCfgNr = 99; }),
       "assignment 101 names record configuration 99, which the file does not hold"},
      {"assignment to a receiver not in the file", MonitorFileType_DeviceConfig,
       fnAssign([](auto &st) { st.SdrNr = 12345; }),
       "assignment 101 names receiver 12345, which the file does not hold"},
      {"device configuration cut in half", MonitorFileType_DeviceConfig,
       RecorderE2E::StubJobsConfig({QStringLiteral("Half")})
           .chopped(RecorderE2E::StubJobsConfig({QStringLiteral("Half")}).size() / 2),
       "the file can not be read to its end"},
      {"relative record path", MonitorFileType_LocationSettings,
       LocationSettings(QStringLiteral("Roof"), m_usPort, QStringLiteral("../../x")),
       "Error: 'RecordPath' must be an absolute folder!"},
      {"server address garbage", MonitorFileType_LocationSettings,
       Replaced(clRoof, qPrintable(QStringLiteral("TCPSERVER::%1").arg(m_usPort)), "TCPSERVER:garbage"),
       "Error: 'ServerAddress' can not be used ("},
      {"cut before [Server]", MonitorFileType_LocationSettings, clRoof.left(clRoof.indexOf(clServer)),
       "Error: 'Server/ServerAddress' missing, the file is incomplete!"},
      {"SdrCount 100000", MonitorFileType_LocationSettings, Replaced(clRoof, "SdrCount=0", "SdrCount=100000"),
       "Error: 'SdrCount' not defined or wrong!"},
      {"SdrCount -1", MonitorFileType_LocationSettings, Replaced(clRoof, "SdrCount=0", "SdrCount=-1"),
       "Error: 'SdrCount' not defined or wrong!"},
      {"SdrCount abc", MonitorFileType_LocationSettings, Replaced(clRoof, "SdrCount=0", "SdrCount=abc"),
       "Error: 'SdrCount' not defined or wrong!"},
      {"empty SdrDriver_1", MonitorFileType_LocationSettings,
       Replaced(clRoofSdr, "SdrDriver_1=OndavisDriver_Stub", "SdrDriver_1="),
       "Error: 'SdrDriver_1' not defined or wrong!"},
      {"empty SdrConnect_1", MonitorFileType_LocationSettings,
       Replaced(clRoofSdr, "SdrConnect_1=TCP:127.0.0.1:1", "SdrConnect_1="),
       "Error: 'SdrConnect_1' not defined or wrong!"},
      {"empty LocationName", MonitorFileType_LocationSettings, Replaced(clRoof, "LocationName=Roof", "LocationName="),
       "Error: 'LocationName' not defined or wrong!"},
      {"100000-character LocationName", MonitorFileType_LocationSettings,
       LocationSettings(clstrLong, m_usPort, m_clRecordDir.path()), "Error: 'LocationName' is longer than 127 bytes!"},
      // One value that would erase the site's history or stop it keeping any.
      {"MinDiskSpace no disk meets", MonitorFileType_LocationSettings,
       Replaced(clRoof, "MinDiskSpace=134217728", "MinDiskSpace=9223372036854775807"),
       "Error: 'MinDiskSpace' is 9223372036854775807, allowed are 0 to "},
      {"MinDiskSpace beyond the record folder's volume", MonitorFileType_LocationSettings,
       Replaced(clRoof, "MinDiskSpace=134217728", "MinDiskSpace=2000000000000000"),
       ", the record folder's volume holds only "},
      {"MaxAge beyond a year", MonitorFileType_LocationSettings, Replaced(clRoof, "MaxAge=14", "MaxAge=100000"),
       "Error: 'MaxAge' is 100000, allowed are 0 to 365!"},
      {"bind to an address the host lacks", MonitorFileType_LocationSettings,
       Replaced(clRoof, "TCPSERVER::" + clPort, "\"TCPSERVER::" + clPort + ",BIND:192.0.2.1\""),
       "Error: The server can not listen on 'TCPSERVER::"},
      {"record folder that is a file", MonitorFileType_LocationSettings,
       LocationSettings(QStringLiteral("Roof"), m_usPort, clstrAFile), "is not a folder!"},
      {"record folder /proc", MonitorFileType_LocationSettings,
       LocationSettings(QStringLiteral("Roof"), m_usPort, QStringLiteral("/proc")),
       "Error: No file can be written into 'RecordPath' '/proc'"},
      {"record folder missing", MonitorFileType_LocationSettings,
       LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.filePath(QStringLiteral("missing"))),
       "does not exist!"},
      {"record folder of 5000 characters", MonitorFileType_LocationSettings,
       LocationSettings(QStringLiteral("Roof"), m_usPort, QStringLiteral("/") + QString(4999, QLatin1Char('d'))),
       "Error: 'RecordPath' is longer than "},
      {"record folder with a newline", MonitorFileType_LocationSettings,
       LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path() + QStringLiteral("\nx")),
       "Error: 'RecordPath' holds a control character!"},
      {"base name of 300 characters", MonitorFileType_LocationSettings,
       Replaced(clRoof, "BaseFileName=Ondavis", "BaseFileName=" + QByteArray(300, 'b')),
       "Error: 'BaseFileName' is longer than "},
      // Values no operator means, and records the reader would leave out.
      {"time limit of 0xFFFFFFFF ms", MonitorFileType_DeviceConfig,
       fnCentre([](auto &st) { st.ulDuration = 0xFFFFFFFFu; }), "job 'Bad': time limit of 4294967295 ms"},
      {"period of 2^62 ms", MonitorFileType_DeviceConfig, fnAssign(fnPeriodic(qint64(1) << 62, 0)),
       "job 'Bad': period of 4611686018427387904 ms"},
      {"offset of INT64_MAX", MonitorFileType_DeviceConfig,
       fnAssign(fnPeriodic(60000, std::numeric_limits<qint64>::max())), "job 'Bad': offset of 9223372036854775807 ms"},
      {"assignment of another location", MonitorFileType_DeviceConfig,
       fnAssign([](auto &st) { st.LocationNr = 12345; }), "assignment 101 is left out: it is of location 12345"},
      {"assignment number 0", MonitorFileType_DeviceConfig, fnAssign([](auto &st) { st.AssignRecordNr = 0; }),
       "an assignment of number 0 is left out"},
      {"assignment number of a temporary job", MonitorFileType_DeviceConfig,
       fnAssign([](auto &st) { st.AssignRecordNr = 0xFFFFFFFFu; }), "an assignment of number 4294967295 is left out"},
      {"record configuration number of a temporary job", MonitorFileType_DeviceConfig,
       StubJob([](StructMonitorRecordCfg &st) { st.RecordCfgNr = 0xFFFFFFFFu; },
               [](StructMonitorAssignRecord &st) { st.RecordCfgNr = 0xFFFFFFFFu; }),
       "a record configuration of number 4294967295 is left out"},
      {"two receivers of one number", MonitorFileType_DeviceConfig, StubJob({}, {}, 1, fnSecondReceiver),
       QStringLiteral("receiver %1 is given twice").arg(RecorderE2E::StubSdrNr()).toUtf8()},
      {"two event configurations of one number", MonitorFileType_DeviceConfig, StubJob({}, {}, 1, fnTwoEventCfgs),
       "event configuration 7 is given twice"},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const size_t nFrom = m_pClient->m_clRecords.size();
    const QByteArray clPrefix =
        (stCase.ucType == MonitorFileType_LocationSettings
             ? QStringLiteral("Error: Uploaded location settings refused, the recorder keeps its own: ")
             : QStringLiteral("Error: Uploaded device configuration refused, the recorder keeps its own: "))
            .toUtf8();
    // The status line of this refusal: the prefix and the reason in one line.
    const auto fnRefusals = [&](const QByteArray &clText)
    {
      int iCount = 0;
      for (const QByteArray &clLine : clText.split('\n'))
        iCount += clLine.contains(clPrefix) && clLine.contains(stCase.clReason) ? 1 : 0;
      return iCount;
    };
    const int iLogBefore = fnRefusals(StdErr().toUtf8());
    SendFile(*m_pClient, stCase.ucType, stCase.clData);
    EXPECT_TRUE(NetComTest::WaitFor([&]() { return fnRefusals(StdErr().toUtf8()) > iLogBefore; }, WaitMs))
        << qPrintable(StdErr());
    EXPECT_TRUE(NetComTest::WaitFor([&]() { return fnRefusals(RecorderE2E::StatusTexts(*m_pClient)) > 0; }, WaitMs))
        << RecorderE2E::StatusTexts(*m_pClient).toStdString();
    EXPECT_EQ(ReadAll(m_clstrConfig), clConfig);
    EXPECT_EQ(ReadAll(m_clstrLocation), clLocation);
    // Both jobs go on measuring.
    EXPECT_TRUE(NetComTest::WaitFor([&]() { return fnResultsFrom(nFrom) >= 6; }, WaitMs)) << qPrintable(StdErr());
  }
  EXPECT_FALSE(m_pClient->HasStatus(1)) << "the server stays where it was";
  for (const QString &clstrFile : clstrlHistory)
    EXPECT_TRUE(QFileInfo::exists(clstrFile)) << qPrintable(clstrFile);
}

// The fewest points a receiver measures are 3: a range job of 3 points is
// taken and measures.
TEST_F(RecorderLink, RangeJobOfThreePointsIsTakenAndMeasures)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(WaitBlocks(1)) << qPrintable(StdErr());
  // Three of the stub's widest bins (2343.75 Hz) in one segment.
  const QByteArray clConfig = StubJob(Range(
      [](StructRecordCfgRange &st)
      {
        st.llFreqStart = 100000000;
        st.llFreqStop = 100007031;
        st.usPoints = 3;
      }));
  const size_t nFrom = m_pClient->m_clRecords.size();
  SendFile(*m_pClient, MonitorFileType_DeviceConfig, clConfig);
  ASSERT_TRUE(NetComTest::WaitFor([&]() { return ReadAll(m_clstrConfig) == clConfig; }, WaitMs))
      << qPrintable(StdErr());
  ASSERT_TRUE(NetComTest::WaitFor(
      [&]()
      {
        const std::vector<RecordPtr> &clRecords = m_pClient->m_clRecords;
        int iCount = 0;
        for (size_t i = nFrom; i < clRecords.size(); ++i)
          iCount += clRecords[i]->eKind == MonitorFileFormat_Measurement &&
                    clRecords[i]->stMeasurement.ulAssignRecordNr == 101 &&
                    clRecords[i]->stMeasurement.ulRecordCfgType == RecordCfgType_Spectrum &&
                    clRecords[i]->stMeasurement.stSpectrum.ulValueCount == 3;
        return iCount >= 3;
      },
      WaitMs))
      << qPrintable(StdErr()) << RecorderE2E::StatusTexts(*m_pClient).toStdString();
}

// A device configuration already in place when the recorder starts, with a
// job the receiver cannot measure beside one it can.
class RecorderLinkStoredJobs : public RecorderLink
{
protected:
  QByteArray InitialConfig() const override
  {
    QTemporaryDir clDir;
    const QString clstrPath = clDir.filePath(QStringLiteral("record.zyncfg"));
    CCardevoConfig clWriter;
    RecorderE2E::BeginConfig(clWriter, clstrPath, RecorderE2E::RoofNr(), RecorderE2E::StubSdrNr(), "Stub", "STUB0001");
    const char *const apszNames[] = {"Good", "Deaf"};
    for (quint32 ulNr = 1; ulNr <= 2; ++ulNr)
    {
      auto pstCfg = RecorderE2E::BlankRecord(MonitorFileFormat_RecordCfg);
      StructMonitorRecordCfg &stCfg = pstCfg->stRecordCfg;
      RecorderE2E::FillCentreJob(stCfg, ulNr, apszNames[ulNr - 1]);
      if (ulNr == 2)
        stCfg.stCentre.ucDetector = 0; // a detector the receiver cannot measure by
      EXPECT_EQ(clWriter.Write_Object(*pstCfg), MONITOR_STREAM_OK);
      RecorderE2E::WriteLoopAssignment(clWriter, RecorderE2E::RoofNr(), 100 + ulNr, ulNr, RecorderE2E::StubSdrNr());
    }
    EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
    return ReadAll(clstrPath);
  }
};

// The job start asks the rules an upload is judged by: a stored job the
// receiver cannot measure fails with its reason instead of running without a
// result, and the other job measures.
TEST_F(RecorderLinkStoredJobs, StoredJobTheReceiverCannotMeasureFailsWithItsReason)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(NetComTest::WaitFor(
      [&]()
      {
        return RecorderE2E::StatusTexts(*m_pClient)
            .contains("Error: 'Stub:STUB0001': Job 'Deaf' can not run: no detector!");
      },
      WaitMs))
      << RecorderE2E::StatusTexts(*m_pClient).toStdString();
  ASSERT_TRUE(NetComTest::WaitFor(
      [&]()
      {
        int iGood = 0, iDeaf = 0;
        for (const RecordPtr &pRecord : m_pClient->m_clRecords)
          if (pRecord->eKind == MonitorFileFormat_Measurement)
            (pRecord->stMeasurement.ulAssignRecordNr == 101 ? iGood : iDeaf) += 1;
        EXPECT_EQ(iDeaf, 0);
        return iGood >= 3;
      },
      WaitMs))
      << qPrintable(StdErr());
  // The viewer sees the job failed, not running.
  bool bFailed = false;
  for (const RecordPtr &pRecord : m_pClient->m_clRecords)
    if (pRecord->eKind == MonitorFileFormat_AssignRecord && pRecord->stAssignRecord.AssignRecordNr == 102)
      bFailed = pRecord->stAssignRecord.ullVisibleStatus == 4;
  EXPECT_TRUE(bFailed);
}

// Only the receiver, no job of its own: what runs is the viewer's.
class RecorderLinkIdle : public RecorderLink
{
protected:
  QStringList InitialJobs() const override { return {}; }

  int TempResults() const
  {
    int iCount = 0;
    for (const RecordPtr &pRecord : m_pClient->m_clRecords)
      iCount += pRecord->eKind == MonitorFileFormat_Measurement &&
                pRecord->stMeasurement.ulAssignRecordNr == MONITOR_NR_TEMPORARY;
    return iCount;
  }

  // The number of the receiver the recorder found, as it reports it.
  bool WaitReceiver()
  {
    return NetComTest::WaitFor(
        [this]()
        {
          for (const RecordPtr &pRecord : m_pClient->m_clRecords)
            if (pRecord->eKind == MonitorFileFormat_SdrInfo &&
                (pRecord->stSdrInfo.ucPresenceFlags & SDRINFO_PRESENT_IDENTIFIED) != 0)
            {
              m_ulSdrNr = pRecord->stSdrInfo.SdrNr;
              return true;
            }
          return false;
        },
        WaitMs);
  }

  // The viewer's temporary job on ulSdrNr; without its configuration the
  // assignment alone is sent.
  void StartTempJob(quint32 ulSdrNr, bool bWithCfg = true)
  {
    auto pstRecord = RecordTest::NewRecord();
    pstRecord->eKind = MonitorFileFormat_RecordCfg;
    StructMonitorRecordCfg &stCfg = pstRecord->stRecordCfg;
    stCfg.ulVersion = 1;
    stCfg.RecordCfgNr = MONITOR_NR_TEMPORARY;
    std::snprintf(stCfg.szName, sizeof stCfg.szName, "Look now");
    stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
    stCfg.stCentre.llFreqCentre = 433000000;
    stCfg.stCentre.ullSpan = 2000000;
    stCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
    stCfg.stCentre.usPoints = 512;
    if (bWithCfg)
    {
      ASSERT_EQ(m_pClient->m_clLink.Write_To_Peer(*pstRecord), MONITOR_STREAM_OK);
    }
    pstRecord = RecordTest::NewRecord();
    pstRecord->eKind = MonitorFileFormat_AssignRecord;
    StructMonitorAssignRecord &stAssign = pstRecord->stAssignRecord;
    RecorderE2E::FillAssignment(stAssign, 0, MONITOR_NR_TEMPORARY, MONITOR_NR_TEMPORARY, ulSdrNr, AssignRunType_Loop);
    ASSERT_EQ(m_pClient->m_clLink.Write_To_Peer(*pstRecord), MONITOR_STREAM_OK);
  }
  void StartTempJob() { StartTempJob(m_ulSdrNr); }

  bool HasTempJob(const Block &stBlock) const
  {
    for (const StructMonitorFileFormat *pstRecord : InBlock(*m_pClient, stBlock, MonitorFileFormat_RecordCfg))
      if (pstRecord->stRecordCfg.RecordCfgNr == MONITOR_NR_TEMPORARY)
        return true;
    for (const StructMonitorFileFormat *pstRecord : InBlock(*m_pClient, stBlock, MonitorFileFormat_AssignRecord))
      if (pstRecord->stAssignRecord.AssignRecordNr == MONITOR_NR_TEMPORARY)
        return true;
    return false;
  }

  // The viewer's answer, sent after the records from nFrom on: the state
  // block without the temporary job, and the stop record right behind it,
  // not left for some later block to tell.
  void ExpectStopAnswer(size_t nFrom)
  {
    ASSERT_TRUE(NetComTest::WaitFor([&]() { return StopRecordFrom(nFrom) >= 0; }, WaitMs)) << qPrintable(StdErr());
    const int iStop = StopRecordFrom(nFrom);
    const StructMonitorRecordCfg &stStop = m_pClient->m_clRecords[size_t(iStop)]->stRecordCfg;
    EXPECT_EQ(stStop.RecordCfgNr, MONITOR_NR_TEMPORARY);
    EXPECT_GT(stStop.tCfgTime, 0);
    const std::vector<Block> clBlocks = Blocks(m_pClient->m_clRecords);
    const auto itLast =
        std::find_if(clBlocks.rbegin(), clBlocks.rend(), [&](const Block &stBlock) { return stBlock.iOpen < iStop; });
    ASSERT_NE(itLast, clBlocks.rend());
    EXPECT_GE(itLast->iOpen, int(nFrom)) << "a block answers the request";
    ASSERT_GE(itLast->iClose, 0);
    EXPECT_LT(itLast->iClose, iStop) << "the stop record is no part of the state";
    EXPECT_FALSE(HasTempJob(*itLast));
    for (int i = itLast->iClose + 1; i < iStop; ++i)
      EXPECT_NE(m_pClient->m_clRecords[size_t(i)]->eKind, MonitorFileFormat_Block);
  }

  // True once the temporary job's results have ended: results already on
  // their way come before the answer to a first marker, and none may come
  // between that answer and the answer to a second one.
  bool WaitTempResultsEnd()
  {
    const int iFirst = RoundTrip();
    const int iSecond = iFirst >= 0 ? RoundTrip() : -1;
    if (iSecond < 0)
      return false;
    for (int i = iFirst + 1; i < iSecond; ++i)
    {
      const RecordPtr &pRecord = m_pClient->m_clRecords[size_t(i)];
      if (pRecord->eKind == MonitorFileFormat_Measurement &&
          pRecord->stMeasurement.ulAssignRecordNr == MONITOR_NR_TEMPORARY)
        return false;
    }
    return true;
  }

  quint32 m_ulSdrNr = 0;
};

TEST_F(RecorderLinkIdle, TemporaryJobRunsUntilTheViewerStopsIt)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(WaitBlocks(1)) << qPrintable(StdErr());
  EXPECT_EQ(TempResults(), 0);
  ASSERT_TRUE(WaitReceiver()) << qPrintable(StdErr());

  StartTempJob();
  // The job's records come back, then its results.
  ASSERT_TRUE(NetComTest::WaitFor(
      [&]()
      {
        for (const RecordPtr &pRecord : m_pClient->m_clRecords)
          if (pRecord->eKind == MonitorFileFormat_RecordCfg &&
              pRecord->stRecordCfg.RecordCfgNr == MONITOR_NR_TEMPORARY &&
              Text(pRecord->stRecordCfg.szName, sizeof pRecord->stRecordCfg.szName) == QStringLiteral("Look now"))
            return true;
        return false;
      },
      WaitMs))
      << qPrintable(StdErr());
  ASSERT_TRUE(NetComTest::WaitFor([&]() { return TempResults() >= 5; }, WaitMs)) << qPrintable(StdErr());
  for (const RecordPtr &pRecord : m_pClient->m_clRecords)
    if (pRecord->eKind == MonitorFileFormat_Measurement &&
        pRecord->stMeasurement.ulAssignRecordNr == MONITOR_NR_TEMPORARY)
    {
      EXPECT_EQ(pRecord->stMeasurement.ulRecordCfgNr, MONITOR_NR_TEMPORARY);
      EXPECT_EQ(pRecord->stMeasurement.ulSdrNr, m_ulSdrNr);
    }
  EXPECT_EQ(StopRecordFrom(0), -1);

  // The viewer's stop ends it and is answered at once.
  const size_t nSent = m_pClient->m_clRecords.size();
  SendStop();
  ExpectStopAnswer(nSent);
  EXPECT_TRUE(WaitTempResultsEnd()) << qPrintable(StdErr());
  EXPECT_FALSE(m_pClient->HasStatus(1));
}

// A temporary job that cannot start is answered with the stop record, so the
// viewer does not wait for a job that never runs.
TEST_F(RecorderLinkIdle, RefusedTemporaryJobIsAnsweredWithTheStopRecord)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(WaitBlocks(1)) << qPrintable(StdErr());
  ASSERT_TRUE(WaitReceiver()) << qPrintable(StdErr());
  const struct
  {
    const char *pszName;
    quint32 ulSdrNr;
    bool bWithCfg;
    const char *pszLog;
  } aCases[] = {
      {"unknown receiver", m_ulSdrNr + 1000, true, "Can not start record, SDR not found or present!"},
      {"assignment without its configuration", m_ulSdrNr, false,
       "Can not start record, mismatch in record information!"},
  };
  for (const auto &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const size_t nSent = m_pClient->m_clRecords.size();
    StartTempJob(stCase.ulSdrNr, stCase.bWithCfg);
    ExpectStopAnswer(nSent);
    // The log comes through a pipe of its own, read in a later turn of the
    // event loop than the answer on the link.
    EXPECT_TRUE(NetComTest::WaitFor([&]() { return StdErr().contains(QString::fromLatin1(stCase.pszLog)); }, WaitMs))
        << qPrintable(StdErr());
  }
  EXPECT_TRUE(WaitTempResultsEnd()) << qPrintable(StdErr());
  EXPECT_EQ(TempResults(), 0);
  EXPECT_FALSE(m_pClient->HasStatus(1));
}

// A temporary job has nobody left to stop it once its viewer is gone.
TEST_F(RecorderLinkIdle, TemporaryJobEndsWhenItsViewerDisconnects)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(WaitBlocks(1)) << qPrintable(StdErr());
  ASSERT_TRUE(WaitReceiver()) << qPrintable(StdErr());
  StartTempJob();
  ASSERT_TRUE(NetComTest::WaitFor([&]() { return TempResults() >= 3; }, WaitMs)) << qPrintable(StdErr());
  m_pClient->m_clLink.Close_Read();
  m_pClient.reset();

  // The server may serve the next viewer from the state it keeps before the
  // recorder's worker has taken the job out of it: the job's stop follows
  // then. The server drops the job from that state as it sends the stop, so
  // a viewer that connects once another was told the end gets a state
  // without it.
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(WaitBlocks(1)) << qPrintable(StdErr());
  if (HasTempJob(Blocks(m_pClient->m_clRecords).front()))
  {
    ASSERT_TRUE(NetComTest::WaitFor([&]() { return StopRecordFrom(0) >= 0; }, WaitMs))
        << "a viewer that got the job was not told that it ended";
    m_pClient->m_clLink.Close_Read();
    m_pClient.reset();
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
    ASSERT_TRUE(WaitBlocks(1)) << qPrintable(StdErr());
    ASSERT_FALSE(HasTempJob(Blocks(m_pClient->m_clRecords).front()))
        << "a viewer connecting after the job's end was told got the job";
  }
  ASSERT_TRUE(WaitBlocks(1)) << qPrintable(StdErr());
  EXPECT_TRUE(WaitTempResultsEnd()) << "no results of the ended job";
  EXPECT_EQ(TempResults(), 0) << "the job ended with its viewer";
  const Block stBlock = Blocks(m_pClient->m_clRecords).front();
  for (const StructMonitorFileFormat *pstRecord : InBlock(*m_pClient, stBlock, MonitorFileFormat_AssignRecord))
    EXPECT_NE(pstRecord->stAssignRecord.AssignRecordNr, MONITOR_NR_TEMPORARY);
}

// The viewer's job editor measures on the receiver of a stored job: the
// stored job is paused for it, named so in its row, and never called quiet
// or an error however long the editor stays open; it runs again after.
class RecorderLinkEditedJob : public RecorderLinkIdle
{
protected:
  QStringList InitialJobs() const override { return {QStringLiteral("FM band")}; }

  quint64 LastState(quint32 ulAssignNr) const
  {
    quint64 ullState = 0;
    for (const RecordPtr &pRecord : m_pClient->m_clRecords)
      if (pRecord->eKind == MonitorFileFormat_AssignRecord && pRecord->stAssignRecord.AssignRecordNr == ulAssignNr)
        ullState = pRecord->stAssignRecord.ullVisibleStatus;
    return ullState;
  }
  // Measurement time the viewer got from the temporary job, first to last (ms).
  qint64 TempSpan() const
  {
    qint64 tFirst = -1, tLast = -1;
    for (const RecordPtr &pRecord : m_pClient->m_clRecords)
      if (pRecord->eKind == MonitorFileFormat_Measurement &&
          pRecord->stMeasurement.ulAssignRecordNr == MONITOR_NR_TEMPORARY)
      {
        tFirst = tFirst < 0 ? qint64(pRecord->stMeasurement.tMeasureTime) : tFirst;
        tLast = qint64(pRecord->stMeasurement.tMeasureTime);
      }
    return tFirst < 0 ? 0 : tLast - tFirst;
  }
  int StoredResults() const
  {
    int iCount = 0;
    for (const RecordPtr &pRecord : m_pClient->m_clRecords)
      iCount += pRecord->eKind == MonitorFileFormat_Measurement && pRecord->stMeasurement.ulAssignRecordNr == 101;
    return iCount;
  }
};

TEST_F(RecorderLinkEditedJob, StoredJobIsPausedForTheEditorNotQuiet)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(WaitBlocks(1)) << qPrintable(StdErr());
  ASSERT_TRUE(WaitReceiver()) << qPrintable(StdErr());
  ASSERT_TRUE(NetComTest::WaitFor([&]() { return StoredResults() >= 3; }, WaitMs)) << qPrintable(StdErr());

  const size_t nBefore = m_pClient->m_clRecords.size();
  StartTempJob();
  const quint64 ullPaused = quint64(MONITOR_NR_TEMPORARY) << 32 | 8;
  ASSERT_TRUE(NetComTest::WaitFor([&]() { return LastState(101) == ullPaused; }, WaitMs)) << qPrintable(StdErr());
  // Longer than a job may stay quiet before it is named.
  ASSERT_TRUE(NetComTest::WaitFor([&]() { return TempSpan() > 25000; }, WaitMs * 2)) << qPrintable(StdErr());
  EXPECT_EQ(LastState(101), ullPaused);
  QByteArray clStatus;
  for (size_t i = nBefore; i < m_pClient->m_clRecords.size(); ++i)
  {
    const StructMonitorFileFormat &stRecord = *m_pClient->m_clRecords[i];
    if (stRecord.eKind == MonitorFileFormat_AssignRecord && stRecord.stAssignRecord.AssignRecordNr == 101)
    {
      EXPECT_NE(stRecord.stAssignRecord.ullVisibleStatus & 0x0F, 6u);
    }
    if (stRecord.eKind == MonitorFileFormat_File && stRecord.stFile.ucFileType == MonitorFileType_StatusText)
      clStatus += QByteArray(reinterpret_cast<const char *>(stRecord.stFile.aucData),
                             std::min<int>(stRecord.stFile.usDataSize, MONITOR_FILE_SEGMENT_SIZE));
  }
  EXPECT_TRUE(clStatus.contains("The Temporary job is running.")) << clStatus.constData();
  EXPECT_FALSE(clStatus.contains("No results")) << clStatus.constData();
  EXPECT_FALSE(clStatus.contains("<ERROR>")) << clStatus.constData();

  // The editor closes: the stored job measures again and is active.
  const int iStored = StoredResults();
  SendStop();
  ASSERT_TRUE(WaitTempResultsEnd()) << qPrintable(StdErr());
  ASSERT_TRUE(NetComTest::WaitFor([&]() { return StoredResults() > iStored && LastState(101) == 1; }, WaitMs))
      << qPrintable(StdErr());
}
} // namespace
} // namespace test_link_e2e_cpp
