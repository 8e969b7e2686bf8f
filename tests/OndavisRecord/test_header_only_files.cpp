// The result saver's start on a record folder that holds every kind of file
// that can lie there: only an abandoned file of its own that holds nothing
// but its header goes; everything that is written or copied now, may hold a
// measurement, is of another location, user or name, is made read-only or is
// reached through a link stays as it was, and the start says what it did.
#include "CCardevoFileFormat.h"
#include "COndavisSaveResult.h"
#include "HeaderOnlyFiles.h"
#include "MeasurementRecords.h"
#include "RecordCodec.h"
#include "RecordTypes.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_header_only_files_cpp
{

namespace
{
using RecordPtr = std::unique_ptr<StructMonitorFileFormat>;

constexpr quint32 OwnLocationNr = 0x1234ABCDu;
constexpr quint32 OtherLocationNr = 0x0BADF00Du;
constexpr int MeasurementsPerFile = 12;

RecordPtr Measurement(qint64 tTime)
{
  return MeasurementRecords::FmMeasurement(tTime, 50, 64);
}

StructMonitorHeader Header(quint32 ulLocationNr)
{
  StructMonitorHeader stHeader{};
  stHeader.ulVersion = 1;
  stHeader.LocationNr = ulLocationNr;
  std::strcpy(stHeader.LocationName, ulLocationNr == OwnLocationNr ? "Alpha" : "Beta");
  stHeader.FileMagic = quint64(ulLocationNr & 0x7FFFFFFFu) << 32 | 7u;
  stHeader.tCreateTime = QDateTime::currentMSecsSinceEpoch();
  return stHeader;
}

QByteArray ReadBytes(const QString &clstrPath)
{
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray();
}

bool WriteBytes(const QString &clstrPath, const QByteArray &clBytes)
{
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && clFile.write(clBytes) == clBytes.size();
}

// A file as the saver's writer makes it: the header and, in one block behind
// it, iMeasurements measurements.
QByteArray WrittenFile(const QString &clstrScratch, quint32 ulLocationNr, int iMeasurements)
{
  CCardevoFileFormat clWriter;
  StructMonitorHeader stHeader = Header(ulLocationNr);
  EXPECT_EQ(clWriter.Open_Write(clstrScratch, &stHeader, CARDEVO_FLAG_BLOCKS), QString());
  for (int i = 0; i < iMeasurements; ++i)
    EXPECT_EQ(clWriter.Write_Object(*Measurement(stHeader.tCreateTime + i * 100)), MONITOR_STREAM_OK);
  EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  const QByteArray clBytes = ReadBytes(clstrScratch);
  QFile::remove(clstrScratch);
  return clBytes;
}

int CountMeasurements(const QString &clstrPath)
{
  CCardevoFileFormat clReader;
  StructMonitorHeader stHeader{};
  if (!clReader.Open_Read(clstrPath, &stHeader, 0).isEmpty())
    return -1;
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  int iCount = 0;
  while (clReader.Read_Next(*pstRecord) == MONITOR_STREAM_OK)
    iCount += pstRecord->eKind == MonitorFileFormat_Measurement;
  return iCount;
}

// The file's last change moved back by a day (the link's target for a link).
bool Age(const QString &clstrPath)
{
  const struct timespec astTimes[2] = {{QDateTime::currentSecsSinceEpoch() - 86400, 0},
                                       {QDateTime::currentSecsSinceEpoch() - 86400, 0}};
  return ::utimensat(AT_FDCWD, QFile::encodeName(clstrPath).constData(), astTimes, 0) == 0;
}

// What the start says of a file.
enum EnumTold
{
  Told_Nothing,
  Told_Removed,
  Told_Damaged,
  Told_CutInHeader,
  Told_Empty,
};

struct StructReport
{
  QString clstrMessage;
  int iAction;
  int iResult;
};

class HeaderOnlyFilesAtStart : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_clstrFolder = m_clDir.filePath(QStringLiteral("records"));
    m_clstrOutside = m_clDir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(m_clstrFolder + QStringLiteral("/sub")));
    ASSERT_TRUE(QDir().mkpath(m_clstrOutside));
    m_stHeader = Header(OwnLocationNr);
    m_clHeaderOnly = WrittenFile(Scratch(), OwnLocationNr, 0);
    m_clMeasured = WrittenFile(Scratch(), OwnLocationNr, MeasurementsPerFile);
    ASSERT_GT(m_clMeasured.size(), m_clHeaderOnly.size());
    ASSERT_LE(m_clMeasured.size(), HeaderOnlyFiles::MaxLookedAtBytes) << "small enough to be looked into";
    m_pclSaver = std::make_unique<COndavisSaveResult>();
    QObject::connect(
        m_pclSaver.get(), &COndavisSaveResult::Signal_Save_Status, m_pclSaver.get(),
        [this](const QString &clstrMessage, int iAction, int iResult)
        {
          QMutexLocker clLock(&m_clReportMutex);
          m_clReports.push_back({clstrMessage, iAction, iResult});
        },
        Qt::DirectConnection);
  }

  QString Scratch() const { return m_clDir.filePath(QStringLiteral("scratch.mf")); }
  QString Path(const QString &clstrName) const { return m_clstrFolder + QLatin1Char('/') + clstrName; }

  // The saver starts on the folder (it looks before it takes its first
  // record) and stops again: the stop waits for the look to end.
  void StartAndStop()
  {
    StructSaveResultCfg stCfg;
    stCfg.clstrFolder = m_clstrFolder;
    stCfg.clZone = QTimeZone::utc();
    stCfg.pstHeader = &m_stHeader;
    ASSERT_TRUE(m_pclSaver->Raw_Start(stCfg));
    m_pclSaver->Slot_StopThread();
  }

  // The names the clean-up's line with clstrKey lists, empty without one.
  QStringList Named(const QString &clstrKey)
  {
    QMutexLocker clLock(&m_clReportMutex);
    for (const StructReport &stReport : m_clReports)
    {
      if (stReport.iAction != RecordAction_CleanUp)
        continue;
      for (const QString &clstrLine : stReport.clstrMessage.split(QLatin1Char('\n')))
      {
        if (!clstrLine.contains(clstrKey))
          continue;
        EXPECT_EQ(stReport.iResult, RecordResult_Error);
        return clstrLine.mid(clstrLine.lastIndexOf(QStringLiteral(": ")) + 2).split(QStringLiteral(", "));
      }
    }
    return {};
  }

  QTemporaryDir m_clDir;
  QString m_clstrFolder;
  QString m_clstrOutside;
  StructMonitorHeader m_stHeader{};
  QByteArray m_clHeaderOnly;
  QByteArray m_clMeasured;
  std::unique_ptr<COndavisSaveResult> m_pclSaver;
  QMutex m_clReportMutex;
  std::vector<StructReport> m_clReports;
};

// Every kind of file in the record folder against what must remain of it.
TEST_F(HeaderOnlyFilesAtStart, OnlyAnAbandonedOwnHeaderOnlyFileGoesAndEveryStepIsTold)
{
  const int iHeader = int(m_clHeaderOnly.size());
  // Behind the header: a block frame's header, then its packed payload.
  QByteArray clDamagedBlock = m_clMeasured;
  clDamagedBlock[iHeader + 14] = char(clDamagedBlock[iHeader + 14] ^ 0x55);
  QByteArray clBadHeader = m_clHeaderOnly;
  clBadHeader[60] = char(clBadHeader[60] ^ 0x01);

  struct StructCase
  {
    const char *pszWhat;
    QString clstrName;
    QByteArray clBytes; // what the file holds, as long as nobody is still writing it
    bool bAged;         // last changed a day ago
    EnumTold eTold;
    bool bLink;                                  // a symbolic link to a file of clBytes
    std::function<void(const QString &)> fnMake; // instead of writing clBytes
  };
  const QString clstrOutsideTarget = m_clstrOutside + QStringLiteral("/2026-03-01_05.00_Ondavis.mf");
  const QString clstrInsideTarget = Path(QStringLiteral("sub/2026-03-01_06.00_Ondavis.mf"));
  std::vector<StructCase> clCases = {
      {"header only, own location, abandoned",
       "2026-03-01_12.00_Ondavis.mf",
       m_clHeaderOnly,
       true,
       Told_Removed,
       false,
       {}},
      {"header only, own location, second file of a minute",
       "2026-03-01_12.00_Ondavis_2.mf",
       m_clHeaderOnly,
       true,
       Told_Removed,
       false,
       {}},
      {"header only, own location, changed a moment ago",
       "2026-03-01_13.00_Ondavis.mf",
       m_clHeaderOnly,
       false,
       Told_Nothing,
       false,
       {}},
      {"header only, another location",
       "2026-03-01_14.00_Ondavis.mf",
       WrittenFile(Scratch(), OtherLocationNr, 0),
       true,
       Told_Nothing,
       false,
       {}},
      {"header only, read-only", "2026-03-01_15.00_Ondavis.mf", m_clHeaderOnly, true, Told_Nothing, false,
       [&](const QString &clstrPath)
       {
         ASSERT_TRUE(WriteBytes(clstrPath, m_clHeaderOnly));
         ASSERT_TRUE(Age(clstrPath));
         ASSERT_TRUE(QFile::setPermissions(clstrPath, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
       }},
      {"measurements", "2026-03-01_16.00_Ondavis.mf", m_clMeasured, true, Told_Nothing, false, {}},
      {"damaged first block", "2026-03-01_17.00_Ondavis.mf", clDamagedBlock, true, Told_Damaged, false, {}},
      {"cut off after the header",
       "2026-03-01_18.00_Ondavis.mf",
       m_clMeasured.left(iHeader + 20),
       true,
       Told_Damaged,
       false,
       {}},
      {"cut off one byte before its end",
       "2026-03-01_18.00_Ondavis_2.mf",
       m_clMeasured.chopped(1),
       true,
       Told_Damaged,
       false,
       {}},
      {"one byte behind the header",
       "2026-03-01_18.00_Ondavis_3.mf",
       m_clHeaderOnly + QByteArray(1, '\0'),
       true,
       Told_Damaged,
       false,
       {}},
      {"damaged header", "2026-03-01_19.00_Ondavis.mf", clBadHeader, true, Told_Damaged, false, {}},
      {"no header at all", "2026-03-01_19.00_Ondavis_2.mf", QByteArray(1024, 'x'), true, Told_Damaged, false, {}},
      // Emptied in place by another program: nothing cut off or damaged.
      {"empty", "2026-03-01_20.00_Ondavis.mf", QByteArray(), true, Told_Empty, false, {}},
      {"empty, a second file's name", "2026-03-01_20.00_Ondavis_4.mf", QByteArray(), true, Told_Empty, false, {}},
      {"the magic alone",
       "2026-03-01_20.00_Ondavis_2.mf",
       m_clHeaderOnly.left(CARDEVO_MAGIC_LENGTH),
       true,
       Told_CutInHeader,
       false,
       {}},
      {"a header less one byte",
       "2026-03-01_20.00_Ondavis_3.mf",
       m_clHeaderOnly.chopped(1),
       true,
       Told_CutInHeader,
       false,
       {}},
      {"another base name", "2026-03-01_12.00_Other.mf", m_clHeaderOnly, true, Told_Nothing, false, {}},
      {"a name without a time", "copy_2026-03-01_12.00_Ondavis.mf", m_clHeaderOnly, true, Told_Nothing, false, {}},
      {"a link to a file outside the folder", "2026-03-01_05.00_Ondavis.mf", m_clHeaderOnly, true, Told_Nothing, true,
       [&](const QString &clstrPath)
       {
         ASSERT_TRUE(WriteBytes(clstrOutsideTarget, m_clHeaderOnly));
         ASSERT_TRUE(Age(clstrOutsideTarget));
         ASSERT_TRUE(QFile::link(clstrOutsideTarget, clstrPath));
       }},
      {"a link to a file inside the folder", "2026-03-01_06.00_Ondavis.mf", m_clHeaderOnly, true, Told_Nothing, true,
       [&](const QString &clstrPath)
       {
         ASSERT_TRUE(WriteBytes(clstrInsideTarget, m_clHeaderOnly));
         ASSERT_TRUE(Age(clstrInsideTarget));
         ASSERT_TRUE(QFile::link(QStringLiteral("sub/2026-03-01_06.00_Ondavis.mf"), clstrPath));
       }},
  };
  // Another user's file: only a privileged test can make one.
  if (::geteuid() == 0)
    clCases.push_back({"header only, another user's", "2026-03-01_21.00_Ondavis.mf", m_clHeaderOnly, true, Told_Nothing,
                       false,
                       [&](const QString &clstrPath)
                       {
                         ASSERT_TRUE(WriteBytes(clstrPath, m_clHeaderOnly));
                         ASSERT_TRUE(Age(clstrPath));
                         ASSERT_EQ(::chown(QFile::encodeName(clstrPath).constData(), 65534, 65534), 0);
                       }});
  for (const StructCase &stCase : clCases)
  {
    SCOPED_TRACE(stCase.pszWhat);
    const QString clstrPath = Path(stCase.clstrName);
    ASSERT_FALSE(QFileInfo(clstrPath).exists() || QFileInfo(clstrPath).isSymLink());
    if (stCase.fnMake)
      stCase.fnMake(clstrPath);
    else
    {
      ASSERT_TRUE(WriteBytes(clstrPath, stCase.clBytes));
      if (stCase.bAged)
      {
        ASSERT_TRUE(Age(clstrPath));
      }
    }
  }

  // A recorder writing into the folder: its hour's file holds only the
  // header on disk while its writer stages what follows. Opened an hour ago
  // as far as the file's times tell.
  const QString clstrWritten = Path(QStringLiteral("2026-03-01_22.00_Ondavis.mf"));
  CCardevoFileFormat clWriter;
  StructMonitorHeader stWriterHeader = Header(OwnLocationNr);
  ASSERT_EQ(clWriter.Open_Write(clstrWritten, &stWriterHeader, CARDEVO_FLAG_BLOCKS | CARDEVO_FLAG_NEW_FILE), QString());
  ASSERT_EQ(clWriter.Write_Object(*Measurement(stWriterHeader.tCreateTime)), MONITOR_STREAM_OK);
  ASSERT_EQ(ReadBytes(clstrWritten).size(), iHeader) << "nothing but the header on disk yet";
  ASSERT_TRUE(Age(clstrWritten));

  // An archived file copied into the folder: so far exactly its header.
  const QString clstrCopied = Path(QStringLiteral("2026-03-01_23.00_Ondavis.mf"));
  QFile clCopy(clstrCopied);
  ASSERT_TRUE(clCopy.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  ASSERT_EQ(clCopy.write(m_clMeasured.left(iHeader)), iHeader);

  ASSERT_NO_FATAL_FAILURE(StartAndStop());

  // The writer and the copy go on as if nothing happened, and lose nothing.
  for (int i = 1; i < MeasurementsPerFile; ++i)
    ASSERT_EQ(clWriter.Write_Object(*Measurement(stWriterHeader.tCreateTime + i * 100)), MONITOR_STREAM_OK);
  ASSERT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  EXPECT_EQ(CountMeasurements(clstrWritten), MeasurementsPerFile) << "the file being written";
  ASSERT_EQ(clCopy.write(m_clMeasured.mid(iHeader)), m_clMeasured.size() - iHeader);
  clCopy.close();
  EXPECT_EQ(ReadBytes(clstrCopied), m_clMeasured) << "the file being copied";

  QStringList clstrlRemoved, clstrlDamaged, clstrlCut, clstrlEmpty;
  for (const StructCase &stCase : clCases)
  {
    SCOPED_TRACE(stCase.pszWhat);
    const QString clstrPath = Path(stCase.clstrName);
    const QFileInfo clInfo(clstrPath);
    if (stCase.eTold == Told_Removed)
    {
      EXPECT_FALSE(clInfo.exists());
      clstrlRemoved << stCase.clstrName;
      continue;
    }
    // Kept as it was; a link still a link, its target untouched.
    EXPECT_EQ(clInfo.isSymLink(), stCase.bLink);
    EXPECT_TRUE(clInfo.exists());
    EXPECT_EQ(ReadBytes(clstrPath), stCase.clBytes);
    if (stCase.eTold == Told_Damaged)
      clstrlDamaged << stCase.clstrName;
    if (stCase.eTold == Told_CutInHeader)
      clstrlCut << stCase.clstrName;
    if (stCase.eTold == Told_Empty)
      clstrlEmpty << stCase.clstrName;
  }
  EXPECT_EQ(ReadBytes(clstrOutsideTarget), m_clHeaderOnly);
  EXPECT_EQ(ReadBytes(clstrInsideTarget), m_clHeaderOnly);

  // Every removal is told, and so is every kept file that may hold data or
  // can not be judged; nothing else.
  clstrlRemoved.sort();
  clstrlDamaged.sort();
  clstrlCut.sort();
  clstrlEmpty.sort();
  EXPECT_EQ(
      Named(QStringLiteral("<INFO>Info: Removed files that held only their header (%1): ").arg(clstrlRemoved.size())),
      clstrlRemoved);
  EXPECT_EQ(Named(QStringLiteral("<WARNING>Warning: Kept files that are damaged or cut off after their header "
                                 "and may hold measurements (%1): ")
                      .arg(clstrlDamaged.size())),
            clstrlDamaged);
  EXPECT_EQ(
      Named(QStringLiteral("<INFO>Info: Kept files cut off within their header, whose location can not be read (%1): ")
                .arg(clstrlCut.size())),
      clstrlCut);
  EXPECT_EQ(Named(QStringLiteral("<INFO>Info: Kept empty files (0 bytes), which hold no measurement (%1): ")
                      .arg(clstrlEmpty.size())),
            clstrlEmpty);
  EXPECT_TRUE(Named(QStringLiteral("Failed to delete")).isEmpty());
}

// A start with nothing to remove or name says nothing of the clean-up.
TEST_F(HeaderOnlyFilesAtStart, FolderOfWholeFilesIsLeftAloneInSilence)
{
  for (const char *pszName : {"2026-03-01_12.00_Ondavis.mf", "2026-03-01_13.00_Ondavis.mf"})
  {
    ASSERT_TRUE(WriteBytes(Path(QString::fromLatin1(pszName)), m_clMeasured));
    ASSERT_TRUE(Age(Path(QString::fromLatin1(pszName))));
  }
  ASSERT_NO_FATAL_FAILURE(StartAndStop());
  EXPECT_EQ(QDir(m_clstrFolder).entryList(QDir::Files).size(), 2);
  QMutexLocker clLock(&m_clReportMutex);
  for (const StructReport &stReport : m_clReports)
    EXPECT_NE(stReport.iAction, RecordAction_CleanUp) << qPrintable(stReport.clstrMessage);
}
} // namespace
} // namespace test_header_only_files_cpp
