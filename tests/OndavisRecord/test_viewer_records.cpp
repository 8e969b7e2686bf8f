// Records from the viewer: files sent in segments (reassembly, limits, CRC,
// storing with a backup, alignment tables checked before they are
// installed), the clear-error command and the reading loop over the link.
#include "CAlignmentFile.h"
#include "CCardevoConfig.h"
#include "CCardevoFileFormat.h"
#include "CLocalSettings.h"
#include "COndavisScheduler.h"
#include "FileTransfer.h"
#include "OndavisPlatform.h"
#include "QOndavisBasic.h"
#include "RecordCodec.h"
#include "RecordStatusFile.h"
#include "RecordTypes.h"
#include "SchedulerEvents.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <utility>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_viewer_records_cpp
{

namespace
{
// ---- helpers ----

QByteArray Pattern(qsizetype iSize, char cSeed)
{
  // Byte i is the seed plus 7 * i plus the number of its 4096-byte block, modulo 256. Since 7 *
  // 4096 is a multiple of 256, the first two terms alone would repeat in each segment; the last
  // one makes neighbouring segments differ (byte 4096 is the seed plus 1), so segments joined in
  // the wrong order show up in a comparison.
  QByteArray clData(iSize, '\0');
  for (qsizetype i = 0; i < iSize; ++i)
    clData[i] = char(cSeed + i * 7 + i / 4096);
  return clData;
}

// Location settings the recorder takes: every key, results under /data.
// Location settings whose results go to clstrRecordPath (an upload is
// refused unless that folder takes files).
QByteArray LocationFile(const QString &clstrRecordPath)
{
  // Saves the settings into a folder of its own and hands back the bytes of the file, so the
  // upload has exactly the format that CLocalSettings::Save writes. The folder goes away on
  // return; the returned bytes don't depend on it.
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("ondavislocation.ini"));
  CLocalSettings clSettings;
  clSettings.clstrLocationName = QStringLiteral("Roof");
  clSettings.clstrRecordPath = clstrRecordPath;
  {
    // QSettings may hold changes back until it is synced or destroyed. The inner block destroys it
    // before the file is read; without that, the bytes read below could be incomplete.
    QSettings clIni(clstrPath, QSettings::IniFormat);
    QString clstrError;
    EXPECT_TRUE(clSettings.Save(&clIni, clstrError)) << clstrError.toStdString();
  }
  QFile clFile(clstrPath);
  EXPECT_TRUE(clFile.open(QIODevice::ReadOnly));
  return clFile.readAll();
}

// A device configuration the recorder can run: iJobs spectrum jobs named
// after pszName, as the configuration writer writes them.
QByteArray DeviceConfig(int iJobs, const char *pszName)
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("record.zyncfg"));
  StructMonitorHeader stHeader{};
  stHeader.ulVersion = 1;
  stHeader.LocationNr = 0x1234;
  stHeader.DeviceNr = 0x5678;
  // The writer has to go through Open_Write, Write_Object for each record and Close_Write in this
  // order, and the file is read back only after that. Open_Write reports success with an empty
  // text, the other two with MONITOR_STREAM_OK.
  CCardevoConfig clWriter;
  EXPECT_EQ(clWriter.Open_Write(clstrPath, &stHeader, 0), QString());
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  for (int i = 0; i < iJobs; ++i)
  {
    // One heap record serves all rounds, so it is zeroed each time: nothing of the job before may
    // end up in the next one, and unset fields are 0 in the file.
    std::memset(static_cast<void *>(pstRecord.get()), 0, sizeof(StructMonitorFileFormat));
    pstRecord->eKind = MonitorFileFormat_RecordCfg;
    StructMonitorRecordCfg &stCfg = pstRecord->stRecordCfg;
    stCfg.ulVersion = 1;
    // Configuration numbers start at 1 while the names count from 0. DeviceConfig(60, "x") thus
    // gives configurations 1 to 60, named "x 0" to "x 59", with centre frequencies from 100000000
    // to 159000000.
    stCfg.RecordCfgNr = quint32(i + 1);
    std::snprintf(stCfg.szName, sizeof stCfg.szName, "%s %d", pszName, i);
    stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
    stCfg.stCentre.llFreqCentre = 100000000 + i * 1000000LL;
    stCfg.stCentre.ullSpan = 1000000;
    stCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
    stCfg.stCentre.usPoints = 256;
    EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
  }
  EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray();
}

// Cuts a file into records as the viewer sends them. Each segment carries the CRC of the whole
// file, not of its own part, and the total count. A ulCrcDelta other than 0 falsifies that CRC in
// all segments alike, so they still belong together and the mismatch shows only once the file is
// complete.
std::vector<StructMonitorFileFormat> Segments(quint8 ucType, const QByteArray &clData, quint32 ulCrcDelta = 0)
{
  std::vector<StructMonitorFileFormat> clSegments;
  const quint32 ulCrc = Record_Crc32(clData.constData(), size_t(clData.size())) + ulCrcDelta;
  // Rounds up, so a rest gets a segment of its own: 5000 bytes give (5000 + 4095) / 4096 = 2
  // segments, of 4096 and 904 bytes. Empty data gives no segment at all.
  const qsizetype iCount = (clData.size() + MONITOR_FILE_SEGMENT_SIZE - 1) / MONITOR_FILE_SEGMENT_SIZE;
  for (qsizetype i = 0; i < iCount; ++i)
  {
    StructMonitorFileFormat stRecord;
    std::memset(&stRecord, 0, sizeof(stRecord));
    stRecord.eKind = MonitorFileFormat_File;
    StructMonitorFile &stFile = stRecord.stFile;
    stFile.ulVersion = 1;
    stFile.ucFileType = ucType;
    stFile.ulCrc = ulCrc;
    stFile.usSegmentIndex = quint16(i);
    stFile.usSegmentCount = quint16(iCount);
    // mid() stops at the end of the data, so the last part may be shorter but is never longer than
    // a segment, which keeps the memcpy below within its bounds.
    const QByteArray clPart = clData.mid(i * MONITOR_FILE_SEGMENT_SIZE, MONITOR_FILE_SEGMENT_SIZE);
    stFile.usDataSize = quint16(clPart.size());
    std::memcpy(stFile.aucData, clPart.constData(), size_t(clPart.size()));
    clSegments.push_back(stRecord);
  }
  return clSegments;
}

// The text returned for a file that can't be opened keeps a missing file apart from an empty one
// in the comparisons.
QByteArray ReadAll(const QString &clstrPath)
{
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray("(missing)");
}

// Creates the folder first, because opening a file for writing does not. ASSERT_ macros need a
// function returning void, and a failing one leaves only this helper: the calling test goes on.
void WriteAll(const QString &clstrPath, const QByteArray &clData)
{
  QDir().mkpath(QFileInfo(clstrPath).path());
  QFile clFile(clstrPath);
  ASSERT_TRUE(clFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(clFile.write(clData), clData.size());
}

// Warnings and worse, as the recorder logs them.
std::vector<QString> g_clWarnings;
// Qt takes a plain function pointer as message handler, so the lines are gathered in a global
// vector. The fixture empties it before each test, and tests with several cases empty it again for
// each case.
void CollectWarnings(QtMsgType eType, const QMessageLogContext &, const QString &clstrMessage)
{
  if (eType != QtDebugMsg && eType != QtInfoMsg)
    g_clWarnings.push_back(clstrMessage);
}

// The viewer's side of the link as the worker sees it.
class CFakeLink : public CCardevoFileFormat
{
public:
  // Hands out one queued entry per call and reports MONITOR_STREAM_NO_DATA once the queue is
  // empty, which lets the reading loop end. With any other queued result than MONITOR_STREAM_OK
  // the caller's record stays untouched, as no data came with it.
  uint8_t Read_From_Peer(StructMonitorFileFormat &stRecord, QString * = nullptr) override
  {
    if (clIncoming.empty())
      return MONITOR_STREAM_NO_DATA;
    std::pair<uint8_t, StructMonitorFileFormat> &stNext = clIncoming.front();
    // Copied out because pop_front() destroys the entry that stNext refers to.
    const uint8_t ucResult = stNext.first;
    if (ucResult == MONITOR_STREAM_OK)
      stRecord = stNext.second;
    clIncoming.pop_front();
    return ucResult;
  }
  uint8_t Write_Object(const StructMonitorFileFormat &stRecord, QString * = nullptr) override
  {
    // Records go to clSent and, in the same call, leave a mark in clControls. The first tells what
    // was sent, the second when it was sent relative to the control calls.
    clSent.push_back(stRecord);
    clControls.emplace_back(-1, stRecord.eKind); // where in the sequence it went out
    return 0;
  }
  // Sent at once, kept nothing of: marked -2 in the sequence.
  uint8_t Write_To_Peer(const StructMonitorFileFormat &stRecord, QString * = nullptr) override
  {
    clPeer.push_back(stRecord);
    clControls.emplace_back(-2, stRecord.eKind);
    return 0;
  }
  QString Set_Write_Control(int iControl, uint64_t ullValue) override
  {
    clControls.emplace_back(iControl, ullValue);
    return QString();
  }

  void Queue(const StructMonitorFileFormat &stRecord) { clIncoming.emplace_back(MONITOR_STREAM_OK, stRecord); }
  // The empty record is only a filler, since Read_From_Peer passes a record on for
  // MONITOR_STREAM_OK alone. Meant for results that interrupt the reading, such as
  // MONITOR_STREAM_NOT_OPEN.
  void QueueResult(uint8_t ucResult) { clIncoming.emplace_back(ucResult, StructMonitorFileFormat{}); }
  void Disconnect() { emit Signal_Status(true, 1); }

  std::deque<std::pair<uint8_t, StructMonitorFileFormat>> clIncoming;
  std::vector<StructMonitorFileFormat> clSent;
  std::vector<StructMonitorFileFormat> clPeer;
  // One sequence for everything that leaves the recorder. A first value of -1 or -2 marks a record
  // with its eKind as the second; other first values are the control number and value given to
  // Set_Write_Control. {5, 1}, {-1, kind}, {5, 0} therefore reads as hold, one record, release.
  std::vector<std::pair<int, uint64_t>> clControls;
};

// ---- reassembly ----

TEST(FileTransfer, LimitsOrderAndCrc)
{
  struct Step
  {
    StructMonitorFileFormat stRecord;
    CFileTransfer::EnumResult eResult;
  };
  // 30 full segments are the most a device configuration may have. One byte more, as in the next
  // file, needs a 31st segment and must be refused.
  const QByteArray clConfig = Pattern(30 * 4096, 'a');
  const std::vector<StructMonitorFileFormat> clThirty = Segments(MonitorFileType_DeviceConfig, clConfig);
  const std::vector<StructMonitorFileFormat> clThirtyOne =
      Segments(MonitorFileType_DeviceConfig, Pattern(30 * 4096 + 1, 'b'));
  const std::vector<StructMonitorFileFormat> clFour =
      Segments(MonitorFileType_LocationSettings, Pattern(4 * 4096, 'c'));
  const std::vector<StructMonitorFileFormat> clBadCrc =
      Segments(MonitorFileType_LocationSettings, Pattern(100, 'd'), 1);
  const std::vector<StructMonitorFileFormat> clStatus = Segments(MonitorFileType_StatusText, Pattern(4096, 'e'));

  // One object goes through all the steps, so each begins in the state the step before has left.
  // Moving or removing a step changes what the following ones prove.
  CFileTransfer clTransfer;
  // The first 29 segments are accepted and only the 30th completes the file, so completion is
  // reported once.
  for (size_t i = 0; i < clThirty.size(); ++i)
    ASSERT_EQ(clTransfer.Raw_Segment(clThirty[i].stFile),
              i + 1 < clThirty.size() ? CFileTransfer::Transfer_Accepted : CFileTransfer::Transfer_Complete);
  EXPECT_EQ(clTransfer.FileType(), MonitorFileType_DeviceConfig);
  EXPECT_EQ(clTransfer.Data(), clConfig) << "122,880 bytes in 30 segments";

  // The refusal comes with the first segment already: each segment carries the count of 31, so
  // nothing needs to be collected first.
  EXPECT_EQ(clTransfer.Raw_Segment(clThirtyOne[0].stFile), CFileTransfer::Transfer_Dropped);
  EXPECT_EQ(clTransfer.Message(), QStringLiteral("Error: File transmission: Unsupported usDataSize 4096."));
  // A single segment is too much for this file type, while a location settings file of four
  // segments has its first one accepted in the next step. The limit depends on ucFileType.
  EXPECT_EQ(clTransfer.Raw_Segment(clStatus[0].stFile), CFileTransfer::Transfer_Dropped);
  EXPECT_EQ(clTransfer.Message(), QStringLiteral("Error: File transmission: LocalCfg to big."));

  // 0, 1, 3: the gap drops the transfer; a late 1 waits for a new 0.
  EXPECT_EQ(clTransfer.Raw_Segment(clFour[0].stFile), CFileTransfer::Transfer_Accepted);
  EXPECT_EQ(clTransfer.Raw_Segment(clFour[1].stFile), CFileTransfer::Transfer_Accepted);
  EXPECT_EQ(clTransfer.Raw_Segment(clFour[3].stFile), CFileTransfer::Transfer_Dropped);
  EXPECT_EQ(clTransfer.Message(), QStringLiteral("File transmission: Segment not expected."));
  EXPECT_EQ(clTransfer.Raw_Segment(clFour[1].stFile), CFileTransfer::Transfer_Ignored);
  EXPECT_FALSE(clTransfer.InProgress());

  // Another file's segment in the middle of a transfer.
  EXPECT_EQ(clTransfer.Raw_Segment(clFour[0].stFile), CFileTransfer::Transfer_Accepted);
  // Index 1 is the very index expected next here, so the order alone can't reveal the stranger. It
  // differs in file type, CRC and segment count from the transfer it lands in.
  EXPECT_EQ(clTransfer.Raw_Segment(clThirty[1].stFile), CFileTransfer::Transfer_Dropped);

  // A file of 100 bytes is first and last segment in one, so its CRC is judged at once.
  EXPECT_EQ(clTransfer.Raw_Segment(clBadCrc[0].stFile), CFileTransfer::Transfer_Dropped);
  EXPECT_EQ(clTransfer.Message(), QStringLiteral("File transmission: CRC error"));

  // From here on each record is a valid first segment with one field spoilt. Such records are
  // ignored, not dropped: they are not taken as the start of a transfer that then fails.
  StructMonitorFile stOdd = clFour[0].stFile;
  stOdd.ulVersion = 2;
  EXPECT_EQ(clTransfer.Raw_Segment(stOdd), CFileTransfer::Transfer_Ignored);
  stOdd = clFour[0].stFile;
  stOdd.usSegmentCount = 0;
  EXPECT_EQ(clTransfer.Raw_Segment(stOdd), CFileTransfer::Transfer_Ignored);
  stOdd = clFour[0].stFile;
  stOdd.usDataSize = 4097;
  EXPECT_EQ(clTransfer.Raw_Segment(stOdd), CFileTransfer::Transfer_Ignored);
}

TEST(FileTransfer, AlignmentTablesTakeUpTo256Segments)
{
  const QByteArray clTable = Pattern(256 * 4096, 'f');
  const std::vector<StructMonitorFileFormat> clSegments = Segments(MonitorFileType_Alignment, clTable);
  CFileTransfer clTransfer;
  CFileTransfer::EnumResult eResult = CFileTransfer::Transfer_Ignored;
  // Only the last result is kept. Had a segment on the way been refused, the remaining ones could
  // not complete the file, so the check after the loop covers them all.
  for (const StructMonitorFileFormat &stSegment : clSegments)
    eResult = clTransfer.Raw_Segment(stSegment.stFile);
  EXPECT_EQ(eResult, CFileTransfer::Transfer_Complete);
  EXPECT_EQ(clTransfer.Data().size(), 1048576);

  // Changing the count in a first segment is enough to pass the limit of 256 by one; no table of
  // that size has to be built.
  StructMonitorFile stFirst = clSegments[0].stFile;
  stFirst.usSegmentCount = 257;
  EXPECT_EQ(clTransfer.Raw_Segment(stFirst), CFileTransfer::Transfer_Dropped);
}

// ---- the recorder ----

class ViewerRecordsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The handler is installed before the link is attached, so warnings from attaching are caught
    // as well. The list is global and still holds the lines of the test before, hence the clear()
    // first.
    g_clWarnings.clear();
    m_pfnPrevious = qInstallMessageHandler(CollectWarnings);
    m_clScheduler.Raw_Attach_Link(&m_clLink);
    m_clstrConfig = QOndavisBasic::GetSettingsFile(QStringLiteral("record.zyncfg"));
    m_clstrLocation = QOndavisBasic::GetSettingsFile(QStringLiteral("ondavislocation.ini"));
    ASSERT_FALSE(m_clstrConfig.isEmpty());
  }
  void TearDown() override
  {
    // The message handler belongs to the whole process, so it is put back for the tests that
    // follow. Detaching the link comes before that, and its warnings still go to CollectWarnings.
    m_clScheduler.Raw_Attach_Link(nullptr);
    qInstallMessageHandler(m_pfnPrevious);
  }

  // Queues all records first and then reads until none is left. The loop is needed because one
  // Raw_Event_Receive takes a limited number of records and ends early where the link is not open.
  void Send(const std::vector<StructMonitorFileFormat> &clRecords)
  {
    for (const StructMonitorFileFormat &stRecord : clRecords)
      m_clLink.Queue(stRecord);
    while (!m_clLink.clIncoming.empty())
      m_clScheduler.Raw_Event_Receive();
  }

  // Builds a table file with iReceivers entries named "RX 0", "RX 1" and so on. AppendDevice sets
  // pstTable to the new entry, and the name has to be written there before the list is saved. Each
  // call overwrites the same table.ad, so only the returned bytes may be used later.
  QByteArray AlignmentTable(quint8 ucType, int iReceivers)
  {
    CAlignmentFile clFile(ucType);
    for (int i = 0; i < iReceivers; ++i)
    {
      StructAlignTable *pstTable = nullptr;
      EXPECT_EQ(clFile.AppendDevice(clFile.Primary(), pstTable), 0);
      std::snprintf(pstTable->acName, sizeof(pstTable->acName), "RX %d", i);
    }
    const QString clstrPath = m_clDir.filePath(QStringLiteral("table.ad"));
    EXPECT_EQ(clFile.raw_saveListToFile(QFile::encodeName(clstrPath).constData()), 0);
    return ReadAll(clstrPath);
  }

  QtMessageHandler m_pfnPrevious = nullptr;
  QTemporaryDir m_clDir;
  // Declared before the scheduler that points to it: members are destroyed in reverse order, so
  // the link outlives the scheduler.
  CFakeLink m_clLink;
  COndavisScheduler m_clScheduler{false};
  QString m_clstrConfig;
  QString m_clstrLocation;
};

TEST_F(ViewerRecordsTest, UploadedFilesReplaceTheirsAndKeepABackup)
{
  WriteAll(m_clstrConfig, "old configuration");
  // Several segments long.
  const QByteArray clConfig = DeviceConfig(60, "x");
  // Guards the test's own data: a configuration that fitted one segment would be stored without
  // any reassembly.
  ASSERT_GT(clConfig.size(), 2 * int(MONITOR_FILE_SEGMENT_SIZE));
  Send(Segments(MonitorFileType_DeviceConfig, clConfig));
  EXPECT_EQ(ReadAll(m_clstrConfig), clConfig);
  EXPECT_EQ(ReadAll(m_clstrConfig + QStringLiteral(".bak")), QByteArray("old configuration"));

  const QByteArray clLocation = LocationFile(m_clDir.path());
  Send(Segments(MonitorFileType_LocationSettings, clLocation));
  EXPECT_EQ(ReadAll(m_clstrLocation), clLocation);
  // Two uploads that went well leave no warning, so any line here means that one was taken with
  // reservations.
  EXPECT_TRUE(g_clWarnings.empty());

  // A second upload backs up the first one.
  Send(Segments(MonitorFileType_DeviceConfig, DeviceConfig(1, "y")));
  // The backup holds the file just replaced, no longer "old configuration": there is one backup,
  // and each upload overwrites it.
  EXPECT_EQ(ReadAll(m_clstrConfig + QStringLiteral(".bak")), clConfig);
}

TEST_F(ViewerRecordsTest, RefusedTransfersChangeNothing)
{
  WriteAll(m_clstrConfig, "kept");
  // The settings folder outlives a single test, so a backup from an earlier one may lie there and
  // would make the check for a missing .bak fail.
  QFile::remove(m_clstrConfig + QStringLiteral(".bak"));
  const std::vector<StructMonitorFileFormat> clGood = Segments(MonitorFileType_DeviceConfig, Pattern(3 * 4096, 'z'));
  const std::vector<StructMonitorFileFormat> clTooMany =
      Segments(MonitorFileType_DeviceConfig, Pattern(31 * 4096, 'q'));
  // Each case has to log exactly one line although more segments may follow the refusal. The wrong
  // CRC shows with the second and last segment of 5000 bytes. With too many segments the first one
  // is refused and the second ignored; in the wrong order, segment 2 after 0 ends the transfer and
  // the late 1 is ignored in silence.
  struct Case
  {
    const char *pszName;
    std::vector<StructMonitorFileFormat> clRecords;
    QString clstrWarning;
  } const aCases[] = {
      {"wrong CRC", Segments(MonitorFileType_DeviceConfig, Pattern(5000, 'w'), 7),
       QStringLiteral("File transmission: CRC error")},
      {"too many segments",
       {clTooMany[0], clTooMany[1]},
       QStringLiteral("Error: File transmission: Unsupported usDataSize 4096.")},
      {"wrong order", {clGood[0], clGood[2], clGood[1]}, QStringLiteral("File transmission: Segment not expected.")},
  };
  for (const Case &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszName);
    g_clWarnings.clear();
    Send(stCase.clRecords);
    // One line, as the status that tells the viewer logs it.
    ASSERT_EQ(g_clWarnings.size(), 1u);
    EXPECT_TRUE(g_clWarnings.front().contains(stCase.clstrWarning)) << g_clWarnings.front().toStdString();
    EXPECT_EQ(ReadAll(m_clstrConfig), QByteArray("kept"));
    EXPECT_FALSE(QFile::exists(m_clstrConfig + QStringLiteral(".bak")));
  }
}

TEST_F(ViewerRecordsTest, AlignmentTablesAreCheckedBeforeTheyAreInstalled)
{
  const QString clstrAirspy = QOndavisBasic::GetSettingsFile(QStringLiteral("OndavisDriver_Airspy.ad"));
  WriteAll(clstrAirspy, "previous table");
  // The receiver type inside the table decides which file it replaces: SdrType_AirSpy leads to
  // OndavisDriver_Airspy.ad. The upload itself names no target.
  const QByteArray clTable = AlignmentTable(SdrType_AirSpy, 2);
  Send(Segments(MonitorFileType_Alignment, clTable));
  EXPECT_EQ(ReadAll(clstrAirspy), clTable);
  EXPECT_EQ(ReadAll(clstrAirspy + QStringLiteral(".bak")), QByteArray("previous table"));

  QByteArray clBroken = clTable;
  clBroken[20] = char(clBroken[20] ^ 0x10); // inside the first receiver's name: its CRC fails
  // Segments() computes the transfer's CRC over the altered bytes, so the file arrives complete
  // and correct. Only the check of the table's contents can refuse it.
  Send(Segments(MonitorFileType_Alignment, clBroken));
  Send(Segments(MonitorFileType_Alignment, AlignmentTable(9, 1))); // a type without a table name
  EXPECT_EQ(ReadAll(clstrAirspy), clTable);
  EXPECT_TRUE(QDir(QOndavisBasic::GetSettingsFile(QString()))
                  .entryList({QStringLiteral("*.ad")}, QDir::Files)
                  .contains(QStringLiteral("OndavisDriver_Airspy.ad")));
  // Exactly one table in the folder means that the refused ones were not installed under some
  // other name either.
  EXPECT_EQ(QDir(QOndavisBasic::GetSettingsFile(QString())).entryList({QStringLiteral("*.ad")}, QDir::Files).size(), 1);
  EXPECT_TRUE(
      QDir(OndavisPlatform::UserTempFolder()).entryList({QStringLiteral("temp_alignment_*")}, QDir::Files).isEmpty())
      << "no temporary table is left behind";
}

// Settings a viewer uploads, and their backups, are the owner's only even
// when the recorder was started with an open umask.
TEST_F(ViewerRecordsTest, UploadedFilesAndBackupsAreTheOwnersOnlyUnderAnOpenUmask)
{
  const QString clstrAirspy = QOndavisBasic::GetSettingsFile(QStringLiteral("OndavisDriver_Airspy.ad"));
  struct Case
  {
    const char *pszName;
    QString clstrPath;
    quint8 ucType;
    QByteArray clData;
  } const aCases[] = {
      {"device configuration", m_clstrConfig, MonitorFileType_DeviceConfig, DeviceConfig(60, "c")},
      {"location settings", m_clstrLocation, MonitorFileType_LocationSettings, LocationFile(m_clDir.path())},
      {"alignment table", clstrAirspy, MonitorFileType_Alignment, AlignmentTable(SdrType_AirSpy, 1)},
  };
  // Restored however the test ends.
  struct CUmask
  {
    // umask() sets the new mask and returns the old one in a single call. With a mask of 0 a file
    // gets all the permission bits its creator asks for, so the 0600 expected below has to come
    // from the storing code and not from the environment.
    const mode_t uiOld = ::umask(0);
    ~CUmask() { ::umask(uiOld); }
  } const clOpenUmask;
  for (const Case &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszName);
    WriteAll(stCase.clstrPath, "previous");
    // The file to be replaced is open to others beforehand. If the new file or the backup took
    // over these permissions, the check for 0600 would fail.
    ASSERT_TRUE(QFile::setPermissions(stCase.clstrPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ReadOther | QFileDevice::WriteOther));
    Send(Segments(stCase.ucType, stCase.clData));
    ASSERT_EQ(ReadAll(stCase.clstrPath), stCase.clData);
    ASSERT_EQ(ReadAll(stCase.clstrPath + QStringLiteral(".bak")), QByteArray("previous"));
    for (const QString &clstrFile : {stCase.clstrPath, stCase.clstrPath + QStringLiteral(".bak")})
    {
      struct stat sStat
      {
      };
      ASSERT_EQ(::stat(QFile::encodeName(clstrFile).constData(), &sStat), 0);
      // 07777 covers the permission bits together with setuid, setgid and sticky, so none of those
      // may be set either. The file type bits in st_mode are masked out.
      EXPECT_EQ(sStat.st_mode & 07777, mode_t(0600)) << qPrintable(clstrFile);
    }
  }
}

TEST_F(ViewerRecordsTest, ClearErrorCommandSendsTheNewStatusAsOneBlock)
{
  // Puts a standing error into the status, so that there is something to clear. What this sends
  // over the link is wiped from clControls before the command goes out.
  m_clScheduler.Slot_Save_Status(QStringLiteral("<ERROR>bad job"), RecordAction_Job, RecordResult_Error);
  StructMonitorFileFormat stCmd;
  std::memset(&stCmd, 0, sizeof(stCmd));
  stCmd.eKind = MonitorFileFormat_Cmd;
  stCmd.stCmd.ulVersion = 1;
  stCmd.stCmd.ucCommand = MONITOR_CMD_CLEAR_ERROR;
  m_clLink.clControls.clear();
  Send({stCmd});
  // The status text goes out as one file segment inside the held block.
  EXPECT_EQ(m_clLink.clControls, (std::vector<std::pair<int, uint64_t>>{{5, 1}, {-1, MonitorFileFormat_File}, {5, 0}}));
  // Opened only after the command has run, so the values come from the status file as the recorder
  // left it.
  QSettings clStatus(CRecordStatusFile::Raw_Path(), QSettings::IniFormat);
  EXPECT_FALSE(clStatus.contains(QStringLiteral("LastAction"))) << "a message without an action";
  EXPECT_FALSE(clStatus.value(QStringLiteral("Message")).toString().contains(QStringLiteral("bad job")));

  stCmd.stCmd.ucCommand = 2; // other commands are ignored
  m_clLink.clControls.clear();
  Send({stCmd});
  EXPECT_TRUE(m_clLink.clControls.empty());
}

TEST_F(ViewerRecordsTest, ReadingStopsAfter64RecordsAndALinkThatIsNotOpenDropsTheTransfer)
{
  StructMonitorFileFormat stBlock;
  std::memset(&stBlock, 0, sizeof(stBlock));
  stBlock.eKind = MonitorFileFormat_Block;
  // One call reads at most 64 records, so of 70 it leaves 6, and the next call takes the rest. The
  // limit keeps a busy link from holding the recorder in the reading loop.
  for (int i = 0; i < 70; ++i)
    m_clLink.Queue(stBlock);
  m_clScheduler.Raw_Event_Receive();
  EXPECT_EQ(m_clLink.clIncoming.size(), 6u);
  m_clScheduler.Raw_Event_Receive();
  EXPECT_TRUE(m_clLink.clIncoming.empty());

  WriteAll(m_clstrConfig, "kept");
  const std::vector<StructMonitorFileFormat> clFile = Segments(MonitorFileType_DeviceConfig, Pattern(5000, 'k'));
  m_clLink.Queue(clFile[0]);
  // Queued between the two segments of a 5000-byte file. The interruption drops the transfer, so
  // segment 1, read by the next call, finds no segment 0 before it.
  m_clLink.QueueResult(MONITOR_STREAM_NOT_OPEN);
  m_clLink.Queue(clFile[1]);
  m_clScheduler.Raw_Event_Receive();
  EXPECT_EQ(m_clLink.clIncoming.size(), 1u) << "reading ends where the link is not open";
  m_clScheduler.Raw_Event_Receive();
  EXPECT_EQ(ReadAll(m_clstrConfig), QByteArray("kept")) << "the rest of a dropped transfer is ignored";
}
// A configuration under the temporary number with nothing but a name and a type. It needs an
// assignment from TempAssign with the same number before a job can start.
StructMonitorFileFormat TempRecordCfg(quint8 ucType)
{
  StructMonitorFileFormat stRecord;
  std::memset(&stRecord, 0, sizeof(stRecord));
  stRecord.eKind = MonitorFileFormat_RecordCfg;
  stRecord.stRecordCfg.ulVersion = 1;
  stRecord.stRecordCfg.RecordCfgNr = MONITOR_NR_TEMPORARY;
  std::strcpy(stRecord.stRecordCfg.szName, "live view");
  stRecord.stRecordCfg.RecordCfgType = ucType;
  return stRecord;
}

// ulRecordCfgNr has to be MONITOR_NR_TEMPORARY to fit TempRecordCfg; any other number makes the
// mismatch on purpose. The scheduler in these tests has no receiver 12, so even a matching pair is
// refused.
StructMonitorFileFormat TempAssign(quint32 ulRecordCfgNr)
{
  StructMonitorFileFormat stRecord;
  std::memset(&stRecord, 0, sizeof(stRecord));
  stRecord.eKind = MonitorFileFormat_AssignRecord;
  stRecord.stAssignRecord.ulVersion = 1;
  stRecord.stAssignRecord.AssignRecordNr = MONITOR_NR_TEMPORARY;
  stRecord.stAssignRecord.RecordCfgNr = ulRecordCfgNr;
  stRecord.stAssignRecord.SdrNr = 12;
  return stRecord;
}

// The stop record goes into the state while sending is held (where the link
// drops it), then once more straight to the viewer after the release.
void ExpectStopAnswer(const CFakeLink &clLink)
{
  using Controls = std::vector<std::pair<int, uint64_t>>;
  // Needed before end() - 4 is formed. Only the last four entries are compared, so status reports
  // sent earlier may stand in front of them. clSent is different: callers have to empty it first,
  // because exactly one record that isn't a file segment is expected there.
  ASSERT_GE(clLink.clControls.size(), 4u);
  EXPECT_EQ(Controls(clLink.clControls.end() - 4, clLink.clControls.end()),
            (Controls{{5, 1}, {-1, MonitorFileFormat_RecordCfg}, {5, 0}, {-2, MonitorFileFormat_RecordCfg}}));
  ASSERT_FALSE(clLink.clPeer.empty());
  const StructMonitorRecordCfg &stSentAgain = clLink.clPeer.back().stRecordCfg;
  EXPECT_EQ(stSentAgain.RecordCfgType, RecordCfgType_Stop);
  EXPECT_EQ(stSentAgain.stStop.ulStopRecordCfgNr, MONITOR_NR_TEMPORARY);
  // Both copies carry the same time, so the viewer gets one and the same stop record twice and not
  // two separate ones. The sequence checked above shows that the last entry of clSent is that
  // record.
  EXPECT_EQ(stSentAgain.tCfgTime, clLink.clSent.back().stRecordCfg.tCfgTime);
  // Status reports send their text as file segments besides.
  std::vector<StructMonitorFileFormat> clAnswer;
  for (const StructMonitorFileFormat &stSent : clLink.clSent)
    if (stSent.eKind != MonitorFileFormat_File)
      clAnswer.push_back(stSent);
  ASSERT_EQ(clAnswer.size(), 1u);
  const StructMonitorRecordCfg &stStop = clAnswer[0].stRecordCfg;
  EXPECT_EQ(stStop.RecordCfgNr, MONITOR_NR_TEMPORARY);
  EXPECT_EQ(stStop.RecordCfgType, RecordCfgType_Stop);
  EXPECT_EQ(stStop.stStop.ulStopRecordCfgNr, MONITOR_NR_TEMPORARY);
  EXPECT_GT(stStop.tCfgTime, 0);
}

TEST_F(ViewerRecordsTest, TemporaryJobThatCannotStartIsAnsweredWithAStopRecord)
{
  // Each case gets one step further than the one before: no configuration at all, a configuration
  // whose number the assignment doesn't name, and a matching pair whose receiver is missing. All
  // three run on the same scheduler, so a refused job must leave nothing behind that would disturb
  // the next.
  struct Case
  {
    const char *pszName;
    std::vector<StructMonitorFileFormat> clRecords;
    QString clstrError;
  } const aCases[] = {
      {"assignment without its configuration",
       {TempAssign(MONITOR_NR_TEMPORARY)},
       QStringLiteral("Can not start record, mismatch in record information!")},
      {"assignment naming another configuration",
       {TempRecordCfg(RecordCfgType_SpectrumCentre), TempAssign(4)},
       QStringLiteral("Can not start record, mismatch in record information!")},
      {"no such receiver",
       {TempRecordCfg(RecordCfgType_SpectrumCentre), TempAssign(MONITOR_NR_TEMPORARY)},
       QStringLiteral("Can not start record, SDR not found or present!")},
  };
  for (const Case &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszName);
    g_clWarnings.clear();
    m_clLink.clSent.clear();
    m_clLink.clControls.clear();
    Send(stCase.clRecords);
    ExpectStopAnswer(m_clLink);
    ASSERT_FALSE(g_clWarnings.empty());
    EXPECT_TRUE(g_clWarnings.front().contains(stCase.clstrError)) << qPrintable(g_clWarnings.front());
    // The number comes from the SdrNr in TempAssign, so the warning names the receiver asked for
    // even though it doesn't exist.
    EXPECT_TRUE(g_clWarnings.front().contains(QStringLiteral("Error: 'SDR 12:")))
        << qPrintable(g_clWarnings.front());
  }
  // The stop status replaced the refusal: no standing job error is left.
  QSettings clStatus(CRecordStatusFile::Raw_Path(), QSettings::IniFormat);
  // The refusal was logged as a warning, but the status written last is that of the stop: its
  // action is still the job, its message no longer the error.
  EXPECT_EQ(clStatus.value(QStringLiteral("LastAction")).toInt(), RecordAction_Job);
  EXPECT_FALSE(clStatus.value(QStringLiteral("Message")).toString().contains(QStringLiteral("Can not start")));
}

TEST_F(ViewerRecordsTest, ViewerThatGoesEndsItsTemporaryJob)
{
  Send({TempRecordCfg(RecordCfgType_SpectrumCentre)});
  EXPECT_TRUE(m_clLink.clSent.empty()) << "the configuration waits for its assignment";

  m_clLink.Disconnect();
  // The stop record is looked for only after this call, so the disconnect may be handled either in
  // the signal or in the next round of reading.
  m_clScheduler.Raw_Event_Receive();
  ExpectStopAnswer(m_clLink);

  m_clLink.clSent.clear();
  // Another round after the same disconnect must not send the stop a second time.
  m_clScheduler.Raw_Event_Receive();
  EXPECT_TRUE(m_clLink.clSent.empty()) << "nothing more to end";

  // A stop configuration from the viewer is answered the same way.
  m_clLink.clControls.clear();
  // No assignment follows this record: unlike a spectrum configuration, a stop takes effect on its
  // own. clSent is still empty from the check above, as ExpectStopAnswer requires.
  StructMonitorFileFormat stStop = TempRecordCfg(RecordCfgType_Stop);
  stStop.stRecordCfg.stStop.ulStopRecordCfgNr = MONITOR_NR_TEMPORARY;
  stStop.stRecordCfg.tCfgTime = 1;
  Send({stStop});
  ExpectStopAnswer(m_clLink);
}
// Finished events go to the viewer; a period that ends without a later
// trigger is closed by the watchdog's check.
TEST_F(ViewerRecordsTest, FinishedEventsReachTheLinkAndTheWatchdogClosesPeriods)
{
  StructMonitorRecordCfg stRecordCfg;
  StructMonitorAssignRecord stAssignRecord;
  std::memset(&stRecordCfg, 0, sizeof(stRecordCfg));
  std::memset(&stAssignRecord, 0, sizeof(stAssignRecord));
  stAssignRecord.AssignRecordNr = 30;
  StructMonitorSdrInfo stSdr;
  std::memset(&stSdr, 0, sizeof(stSdr));
  stSdr.SdrNr = 5;
  CCardevoEvent clEvent;
  // The job list holds plain pointers to these locals, which therefore have to live as long as
  // clEvent is used. The records find each other by number: assignment 30, receiver 5 and event
  // configuration 1 must agree in all of them.
  const std::vector<SchedulerEvents::StructEventJob> clJobs{{&stRecordCfg, &stAssignRecord, &stSdr, &clEvent}};
  StructMonitorEventCfg stCfg;
  std::memset(&stCfg, 0, sizeof(stCfg));
  stCfg.EventCfgNr = 1;
  stCfg.EventCfgType = EventCfgType_GpsLost;
  StructMonitorAssignEvent stAssign;
  std::memset(&stAssign, 0, sizeof(stAssign));
  stAssign.AssignEventNr = 8;
  stAssign.EventCfgNr = 1;
  stAssign.SdrNr = 5;
  stAssign.AssignRecordNr = 30;
  stAssign.ucTriggerMode = AssignTrigger_Periodic;
  stAssign.uTrigger.stPeriodic.ulPeriod = 60;
  std::vector<StructMonitorSdrInfo> clSdrs{stSdr};
  std::vector<StructEventList> clNew;
  std::vector<StructEventList> clActive;
  ASSERT_EQ(SchedulerEvents::Raw_Build_Events({stAssign}, {stCfg}, clSdrs, clJobs, clNew), QString());
  // Makes the new events active and connects them to the scheduler's callback. Through it a
  // finished event reaches the attached link, which is where the checks below look for it.
  SchedulerEvents::Raw_Events_Merge(clNew, clActive, clJobs, &COndavisScheduler::Raw_Event_Callback, &m_clScheduler);

  // A whole number of minutes, 1700000040000 ms, so a period of 60 seconds starts exactly here and
  // the offsets used below count from its beginning.
  const qint64 tMinute = 60000 * 28333334ll;
  StructMonitorMeasurement stRecord;
  std::memset(&stRecord, 0, sizeof(stRecord));
  StructSpectrumAnalysis stAnalysis;
  std::memset(&stAnalysis, 0, sizeof(stAnalysis));
  const float afValues[4] = {-100, -100, -100, -100};
  // The analysis refers to the array instead of owning it, so afValues must outlive the
  // evaluation, and ulCount has to match its length.
  stAnalysis.pfValues = afValues;
  stAnalysis.ulCount = 4;
  stAnalysis.ullStart = 1000;
  stAnalysis.ullStop = 5000;
  stAnalysis.Clear();
  // Triggers 5 seconds into the period. The event stays pending, since a periodic trigger reports
  // when its period is over and no later measurement arrives to end it.
  clEvent.Raw_Evaluate(StructEventInput{EVENT_TEMPERATURE_NONE, 2, 1000}, stRecord, stAnalysis, tMinute + 5000);

  // The period ends at 60000. One second later the event is still held back, two seconds later it
  // is sent, so the grace time ends after 61000 and by 62000 at the latest.
  SchedulerEvents::Raw_Close_Windows(clEvent, tMinute + 61000);
  EXPECT_TRUE(m_clLink.clSent.empty()) << "the period is over, its grace time is not";
  SchedulerEvents::Raw_Close_Windows(clEvent, tMinute + 62000);
  ASSERT_EQ(m_clLink.clSent.size(), 1u);
  EXPECT_EQ(m_clLink.clSent[0].eKind, MonitorFileFormat_Event);
  EXPECT_EQ(m_clLink.clSent[0].stEvent.ulAssignEventNr, 8u);
  EXPECT_EQ(m_clLink.clSent[0].stEvent.ulEventValue1, 5u) << "the receiver of the event";
  // Held while TimerWanted is asked, and taken only now that no further call closes windows on
  // this event.
  CCardevoEvent::CLock clLock(clEvent);
  EXPECT_FALSE(clEvent.TimerWanted()) << "nothing is pending any more";
}
} // namespace
} // namespace test_viewer_records_cpp
