// The real recorder while other programs leave things under its own file
// names: a FIFO or a link to one where it picks a name (at the start, at the
// next hour, in place of the open file it lost), or its open file emptied in
// place as log rotation's copytruncate does. Nothing waits on a FIFO, every
// measurement it delivered is afterwards in a file the checker and the
// import read, the stop comes in time and ends as a clean stop does, and
// the other programs' things stay as they were left.
#include "CLocalSettings.h"
#include "ImportTestSupport.h"
#include "NetComTestSupport.h"
#include "RecorderE2ESupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_foreign_files_e2e_cpp
{

namespace
{
using RecorderE2E::AddMeasured;
using RecorderE2E::Measured;

// The read side's own status bits (damage met, content skipped).
class CReader : public CCardevoFileFormat
{
public:
  uint64_t ReadBits() const { return m_stReadState.ullStatus; }
};

// The file reads to its end without damage.
bool ReadsCleanly(const QString &clstrPath)
{
  CReader clReader;
  StructMonitorHeader stHeader{};
  if (!clReader.Open_Read(clstrPath, &stHeader, 0).isEmpty())
    return false;
  auto pstRecord = RecorderE2E::BlankRecord(MonitorFileFormat_None);
  uint8_t ucResult = MONITOR_STREAM_OK;
  while ((ucResult = clReader.Read_Next(*pstRecord)) == MONITOR_STREAM_OK)
    ;
  return ucResult == MONITOR_STREAM_END &&
         (clReader.ReadBits() & (CARDEVO_STATUS_DAMAGED | CARDEVO_STATUS_SKIPPED)) == 0;
}

bool IsFifo(const QString &clstrPath, bool bThroughLink)
{
  struct stat sStat
  {
  };
  const QByteArray clPath = QFile::encodeName(clstrPath);
  return (bThroughLink ? ::stat(clPath.constData(), &sStat) : ::lstat(clPath.constData(), &sStat)) == 0 &&
         S_ISFIFO(sStat.st_mode);
}

class RecorderForeignFiles : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    ASSERT_TRUE(m_clElsewhere.isValid());
    ASSERT_TRUE(m_clClockDir.isValid());
    m_clstrOffsetFile = m_clClockDir.filePath(QStringLiteral("offset"));
    ASSERT_TRUE(RecorderE2E::WriteAll(m_clstrOffsetFile, "+0\n"));
  }
  void TearDown() override
  {
    RecorderE2E::RecorderTest::TearDown();
    RemoveForeign();
  }

  QString Folder() const { return m_clRecordDir.path(); }
  QString InFolder(const QString &clstrName) const { return QDir(Folder()).filePath(clstrName); }
  // The recorder's own name for a file begun at clTime (UTC names).
  QString OwnName(const QDateTime &clTime) const
  {
    return clTime.toUTC().toString(QStringLiteral("yyyy-MM-dd_hh.mm")) + QStringLiteral("_Ondavis.mf");
  }

  // A FIFO at clstrName of the folder, or a link there to a FIFO elsewhere.
  void PutFifo(const QString &clstrName, bool bLink)
  {
    const QString clstrPath = InFolder(clstrName);
    if (!bLink)
      ASSERT_EQ(::mkfifo(QFile::encodeName(clstrPath).constData(), 0600), 0) << qPrintable(clstrPath);
    else
    {
      const QString clstrTarget = m_clElsewhere.filePath(QStringLiteral("fifo_%1").arg(m_clstrlForeign.size()));
      ASSERT_EQ(::mkfifo(QFile::encodeName(clstrTarget).constData(), 0600), 0);
      ASSERT_EQ(::symlink(QFile::encodeName(clstrTarget).constData(), QFile::encodeName(clstrPath).constData()), 0);
    }
    m_clstrlForeign << clstrPath;
    m_clbLinks << bLink;
  }
  // Each FIFO and link is still there as it was put.
  void ExpectForeignKept()
  {
    for (int i = 0; i < m_clstrlForeign.size(); ++i)
    {
      EXPECT_EQ(QFileInfo(m_clstrlForeign[i]).isSymLink(), m_clbLinks[i]) << qPrintable(m_clstrlForeign[i]);
      EXPECT_TRUE(IsFifo(m_clstrlForeign[i], true)) << qPrintable(m_clstrlForeign[i]);
    }
  }
  void RemoveForeign()
  {
    for (const QString &clstrPath : std::as_const(m_clstrlForeign))
      ::unlink(QFile::encodeName(clstrPath).constData());
    m_clstrlForeign.clear();
    m_clbLinks.clear();
  }

  // The recorder's wall clock: llSeconds from the real one.
  void SetClock(qint64 llSeconds)
  {
    ASSERT_TRUE(RecorderE2E::WriteAll(m_clstrOffsetFile, (llSeconds < 0 ? QByteArray() : QByteArray("+")) +
                                                             QByteArray::number(llSeconds) + '\n'));
  }

  // With bFakeTime the recorder's wall clock is the one SetClock sets.
  void Start(bool bFakeTime = false)
  {
    RecorderE2E::StructJobTuning stTuning;
    stTuning.usPoints = 4096;
    QProcessEnvironment clEnv = RecorderE2E::StubEnvironment();
    if (bFakeTime)
      clEnv = RecorderE2E::FakeTimeEnvironment(clEnv, m_clstrOffsetFile);
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
           RecorderE2E::StubJobsConfig({QStringLiteral("Job A"), QStringLiteral("Job B")}, AssignRunType_Loop,
                                       RecorderE2E::RoofNr(), stTuning),
           RecorderE2E::UncompressedLocationSettings(m_usPort, Folder()), clEnv);
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  }

  // The recorder started again on the same folder, its log begun anew.
  void StartAgain()
  {
    const QDir clProgram(m_clProgramDir.path());
    for (const QString &clstrName : clProgram.entryList(QDir::Files))
      QFile::remove(clProgram.filePath(clstrName));
    m_clStdErr.clear();
    Start();
  }

  std::set<Measured> Delivered() const
  {
    std::set<Measured> clSeen;
    for (const NetComTest::RecordPtr &pstRecord : m_pClient->m_clRecords)
      AddMeasured(clSeen, *pstRecord);
    return clSeen;
  }
  // The recorder's regular measurement files in the folder, by name.
  QStringList OwnFiles() const
  {
    QStringList clstrlFiles;
    for (const QString &clstrName : QDir(Folder()).entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name))
    {
      const QFileInfo clInfo(InFolder(clstrName));
      if (clInfo.isFile() && !clInfo.isSymLink())
        clstrlFiles << clInfo.filePath();
    }
    return clstrlFiles;
  }
  // The folder's files that hold more than the header, once delivery passed
  // iMore measurements beyond those delivered at the start of the wait.
  bool WaitGrown(const QString &clstrPath, qint64 llBeyond, size_t nMore)
  {
    const size_t nFrom = Delivered().size();
    return NetComTest::WaitFor(
        [&] { return QFileInfo(clstrPath).size() > llBeyond && Delivered().size() >= nFrom + nMore; }, 3 * WaitMs);
  }

  // Stops the recorder as the control program does: it must end by itself,
  // in time and as a clean stop does.
  void StopCleanly()
  {
    m_pClient.reset();
    QElapsedTimer clTimer;
    clTimer.start();
    RecorderE2E::StopRecorder(m_clProcess, WaitMs);
    EXPECT_LT(clTimer.elapsed(), WaitMs) << "the stop waited for the kill";
    EXPECT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());
    EXPECT_EQ(m_clProcess.exitCode(), 0) << qPrintable(StdErr());
    EXPECT_FALSE(StdErr().contains(QStringLiteral("does not stop, terminating it"))) << qPrintable(StdErr());
  }

  // Every measurement delivered is in a file the checker reads cleanly to
  // its end (besides clstrlMore, copies made aside); the import stores each
  // of them.
  void ExpectEveryMeasurementStored(const std::set<Measured> &clDelivered, const QStringList &clstrlMore = {})
  {
    std::set<Measured> clStored;
    int iInFiles = 0;
    QStringList clstrlRead;
    for (const QString &clstrPath : OwnFiles() + clstrlMore)
    {
      if (QFileInfo(clstrPath).size() == 0)
        continue;
      clstrlRead << clstrPath;
      CReader clReader;
      StructMonitorHeader stHeader{};
      ASSERT_EQ(clReader.Open_Read(clstrPath, &stHeader, 0), QString()) << qPrintable(clstrPath);
      EXPECT_STREQ(stHeader.LocationName, "Roof") << qPrintable(clstrPath);
      for (;;)
      {
        auto pstRecord = RecorderE2E::BlankRecord(MonitorFileFormat_None);
        const uint8_t ucResult = clReader.Read_Next(*pstRecord);
        if (ucResult != MONITOR_STREAM_OK)
        {
          EXPECT_EQ(ucResult, MONITOR_STREAM_END) << qPrintable(clstrPath);
          break;
        }
        iInFiles += pstRecord->eKind == MonitorFileFormat_Measurement ? 1 : 0;
        AddMeasured(clStored, *pstRecord);
      }
      EXPECT_EQ(clReader.ReadBits() & (CARDEVO_STATUS_DAMAGED | CARDEVO_STATUS_SKIPPED), 0u) << qPrintable(clstrPath);
    }
    size_t nMissing = 0;
    for (const Measured &stMeasured : clDelivered)
      nMissing += clStored.count(stMeasured) == 0 ? 1 : 0;
    EXPECT_EQ(nMissing, 0u) << "of " << clDelivered.size() << " measurements delivered, in "
                            << qPrintable(clstrlRead.join(' '));

    const QString clstrDatabase = m_clElsewhere.filePath(QStringLiteral("import.sqlite"));
    const ImportTest::StructImport stImport = ImportTest::ImportFiles(clstrDatabase, clstrlRead, 3 * WaitMs);
    ASSERT_TRUE(stImport.clstrCreateError.isEmpty()) << qPrintable(stImport.clstrCreateError);
    ASSERT_TRUE(stImport.bEnded) << qPrintable(stImport.clstrlMessages.join('\n'));
    EXPECT_EQ(ImportTest::StoredMeasurements(clstrDatabase), int(clStored.size()))
        << qPrintable(stImport.clstrReport) << qPrintable(stImport.clstrlMessages.join('\n'));
    EXPECT_EQ(iInFiles, int(clStored.size())) << "a measurement stored twice";
  }

  QTemporaryDir m_clElsewhere;
  QTemporaryDir m_clClockDir;
  QString m_clstrOffsetFile;
  QStringList m_clstrlForeign;
  QList<bool> m_clbLinks;
};

// FIFOs and links to FIFOs under the names the recorder's start looks at:
// the newest own name (whose file number it reads) and the names of the
// minutes around the start (which it may pick), and old own names.
TEST_F(RecorderForeignFiles, FifosUnderOwnNamesAtTheStartHoldNothingUp)
{
  const QDateTime clNow = QDateTime::currentDateTimeUtc();
  ASSERT_NO_FATAL_FAILURE(PutFifo(QStringLiteral("2099-12-31_23.59_Ondavis.mf"), true));
  ASSERT_NO_FATAL_FAILURE(PutFifo(QStringLiteral("2020-01-01_00.00_Ondavis.mf"), true));
  ASSERT_NO_FATAL_FAILURE(PutFifo(QStringLiteral("2020-01-01_01.00_Ondavis.mf"), false));
  for (int iMinute = -1; iMinute <= 3; ++iMinute)
  {
    const QString clstrName = OwnName(clNow.addSecs(60 * iMinute));
    ASSERT_NO_FATAL_FAILURE(PutFifo(clstrName, (iMinute & 1) != 0));
    ASSERT_NO_FATAL_FAILURE(
        PutFifo(clstrName.left(clstrName.size() - 3) + QStringLiteral("_2.mf"), (iMinute & 1) == 0));
  }
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_TRUE(NetComTest::WaitFor(
      [&] {
        return !OwnFiles().isEmpty() && QFileInfo(OwnFiles().first()).size() > 256 * 1024 && Delivered().size() > 300;
      },
      3 * WaitMs))
      << qPrintable(OwnFiles().join(' ')) << "\n"
      << qPrintable(StdErr());
  const std::set<Measured> clDelivered = Delivered();
  StopCleanly();
  ExpectForeignKept();
  RemoveForeign();
  ExpectEveryMeasurementStored(clDelivered);
}

// The recorder's clock just before a full hour, a FIFO at the next hour's
// name and a link to one at the name of its second file: the hour goes on
// in a file of a free name.
TEST_F(RecorderForeignFiles, FifoAtTheNextHoursNameHoldsNothingUp)
{
  if (!QFileInfo::exists(RecorderE2E::FakeTimeLibrary()))
    GTEST_SKIP() << "libfaketime is not installed (scripts/setup installs it)";
  // 40 s before a full hour on the recorder's clock.
  const QDateTime clReal = QDateTime::currentDateTimeUtc();
  QDateTime clHour = QDateTime(clReal.date(), QTime(clReal.time().hour(), 0), QTimeZone::utc()).addSecs(3600);
  if (clReal.secsTo(clHour) < 60)
    clHour = clHour.addSecs(3600);
  ASSERT_NO_FATAL_FAILURE(SetClock(clReal.secsTo(clHour) - 40));
  const QString clstrNext = OwnName(clHour);
  ASSERT_NO_FATAL_FAILURE(PutFifo(clstrNext, false));
  ASSERT_NO_FATAL_FAILURE(PutFifo(clstrNext.left(clstrNext.size() - 3) + QStringLiteral("_2.mf"), true));
  ASSERT_NO_FATAL_FAILURE(Start(true));
  // Measurements of the next hour reached a file of its own.
  const QString clstrThird = InFolder(clstrNext.left(clstrNext.size() - 3) + QStringLiteral("_3.mf"));
  EXPECT_TRUE(WaitGrown(clstrThird, 256 * 1024, 300)) << qPrintable(OwnFiles().join(' ')) << "\n"
                                                      << qPrintable(StdErr());
  const std::set<Measured> clDelivered = Delivered();
  StopCleanly();
  ExpectForeignKept();
  RemoveForeign();
  ExpectEveryMeasurementStored(clDelivered);
}

// The open file removed and a FIFO put at its name: the recorder goes on in
// a file of the next free name with all the lost file held.
TEST_F(RecorderForeignFiles, OpenFileReplacedByAFifoLosesNothing)
{
  ASSERT_NO_FATAL_FAILURE(Start());
  QString clstrOpen;
  ASSERT_TRUE(NetComTest::WaitFor(
      [&]
      {
        const QStringList clstrlFiles = OwnFiles();
        clstrOpen = clstrlFiles.size() == 1 ? clstrlFiles.first() : QString();
        return !clstrOpen.isEmpty() && QFileInfo(clstrOpen).size() > 256 * 1024;
      },
      3 * WaitMs))
      << qPrintable(StdErr());
  const qint64 llTaken = QFileInfo(clstrOpen).size();
  ASSERT_TRUE(QFile::remove(clstrOpen));
  ASSERT_NO_FATAL_FAILURE(PutFifo(QFileInfo(clstrOpen).fileName(), false));
  const QString clstrNext = clstrOpen.left(clstrOpen.size() - 3) + QStringLiteral("_2.mf");
  EXPECT_TRUE(WaitGrown(clstrNext, llTaken, 300)) << qPrintable(OwnFiles().join(' ')) << "\n" << qPrintable(StdErr());
  const std::set<Measured> clDelivered = Delivered();
  StopCleanly();
  ExpectForeignKept();
  RemoveForeign();
  ExpectEveryMeasurementStored(clDelivered);
}

// The open file copied aside and emptied in place, as log rotation's
// copytruncate does: the recorder goes on in a new file that begins with a
// header and the configuration, and says so; what was written before is in
// the copy.
TEST_F(RecorderForeignFiles, OpenFileEmptiedInPlaceGoesOnInAFileEveryReaderReads)
{
  ASSERT_NO_FATAL_FAILURE(Start());
  QString clstrOpen;
  ASSERT_TRUE(NetComTest::WaitFor(
      [&]
      {
        const QStringList clstrlFiles = OwnFiles();
        clstrOpen = clstrlFiles.size() == 1 ? clstrlFiles.first() : QString();
        return !clstrOpen.isEmpty() && QFileInfo(clstrOpen).size() > 256 * 1024;
      },
      3 * WaitMs))
      << qPrintable(StdErr());
  // Copied while the writer is between two buffers (the copy reads cleanly
  // to its end and is the whole file), and emptied at once: the next buffer
  // is seconds away. What a writer puts in between is lost to any
  // copytruncate, the recorder's or not.
  const QString clstrCopy = clstrOpen + QStringLiteral(".1");
  ASSERT_TRUE(NetComTest::WaitFor(
      [&]
      {
        const QByteArray clCopy = RecorderE2E::ReadAll(clstrOpen);
        if (!RecorderE2E::WriteAll(clstrCopy, clCopy) || !ReadsCleanly(clstrCopy) ||
            QFileInfo(clstrOpen).size() != clCopy.size())
          return false;
        return ::truncate(QFile::encodeName(clstrOpen).constData(), 0) == 0;
      },
      3 * WaitMs));

  const QString clstrNext = clstrOpen.left(clstrOpen.size() - 3) + QStringLiteral("_2.mf");
  ASSERT_TRUE(WaitGrown(clstrNext, 256 * 1024, 300)) << qPrintable(OwnFiles().join(' ')) << "\n"
                                                     << qPrintable(StdErr());
  EXPECT_TRUE(NetComTest::WaitFor(
      [&]
      {
        return QString::fromUtf8(RecorderE2E::StatusTexts(*m_pClient))
            .contains(QStringLiteral("The file '%1' was emptied by another program while it was being written: "
                                     "writing goes on in '%2'")
                          .arg(clstrOpen, clstrNext));
      },
      WaitMs))
      << RecorderE2E::StatusTexts(*m_pClient).toStdString();
  const std::set<Measured> clDelivered = Delivered();
  StopCleanly();
  // The emptied file stays as the other program left it.
  EXPECT_EQ(QFileInfo(clstrOpen).size(), 0);
  ExpectEveryMeasurementStored(clDelivered, {clstrCopy});

  // A later start names it for what it is: empty, not cut off.
  const qint64 llDayAgo = QDateTime::currentSecsSinceEpoch() - 86400;
  const struct timespec astTimes[2] = {{llDayAgo, 0}, {llDayAgo, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(clstrOpen).constData(), astTimes, 0), 0);
  ASSERT_NO_FATAL_FAILURE(StartAgain());
  const QString clstrEmpty = QStringLiteral("Info: Kept empty files (0 bytes), which hold no measurement (1): %1")
                                 .arg(QFileInfo(clstrOpen).fileName());
  EXPECT_TRUE(NetComTest::WaitFor([&] { return StdErr().contains(clstrEmpty); }, WaitMs)) << qPrintable(StdErr());
  EXPECT_FALSE(StdErr().contains(QStringLiteral("cut off"))) << qPrintable(StdErr());
  StopCleanly();
  EXPECT_EQ(QFileInfo(clstrOpen).size(), 0);
}
} // namespace
} // namespace test_foreign_files_e2e_cpp
