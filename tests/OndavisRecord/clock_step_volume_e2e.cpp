// The real recorder (stub plug-in) under libfaketime on a small real volume
// (a tmpfs of 8 MiB), its wall clock stepped forward while it records: a
// folder short of MinDiskSpace still gets its room from the oldest files,
// those of the hours before the step included, and no record is lost; a
// recorder started on a clock years slow and then set right deletes the
// files its true time makes due by age and none that the step alone would.
#include "NetComTestSupport.h"
#include "RecorderE2ESupport.h"
#include "SmallVolumeSupport.h"

#include <QDateTime>
#include <QDir>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace clock_step_volume_e2e_cpp
{

namespace
{

class ClockStepVolume : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    if (!QFileInfo::exists(RecorderE2E::FakeTimeLibrary()))
      GTEST_SKIP() << "libfaketime is not installed (scripts/setup installs it)";
    QString clstrWhy;
    m_clstrVolume = SmallVolume::Folder(clstrWhy);
    if (m_clstrVolume.isEmpty())
      GTEST_SKIP() << qPrintable(clstrWhy);
    ASSERT_TRUE(m_clClockDir.isValid());
    m_clstrOffsetFile = m_clClockDir.filePath(QStringLiteral("offset"));
  }
  void TearDown() override
  {
    RecorderE2E::RecorderTest::TearDown();
    if (!m_clstrVolume.isEmpty())
      for (const QString &clstrName : QDir(m_clstrVolume).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        QFileInfo(QDir(m_clstrVolume).filePath(clstrName)).isDir()
            ? (void)QDir(QDir(m_clstrVolume).filePath(clstrName)).removeRecursively()
            : (void)QFile::remove(QDir(m_clstrVolume).filePath(clstrName));
  }
  // The recorder's wall clock, as an offset from the real one ("+30d", "-9500d").
  bool SetClock(const QByteArray &clOffset) { return RecorderE2E::WriteAll(m_clstrOffsetFile, clOffset + '\n'); }
  QProcessEnvironment FakeTimeEnvironment() const
  {
    return RecorderE2E::FakeTimeEnvironment(RecorderE2E::StubEnvironment(), m_clstrOffsetFile);
  }
  // Location "Roof" recording into clstrFolder with these limits.
  QByteArray Settings(const QString &clstrFolder, int iMaxAge, qint64 llMinDiskSpace)
  {
    return RecorderE2E::LimitedLocationSettings(m_usPort, clstrFolder, iMaxAge, llMinDiskSpace);
  }
  int Measurements() const { return RecorderE2E::DistinctMeasurements(m_pClient->m_clRecords); }
  // A new file was begun in clstrFolder whose name starts with clstrStamp's date.
  static bool HasFileOf(const QString &clstrFolder, const QDateTime &clTime)
  {
    return !QDir(clstrFolder)
                .entryList({clTime.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("_*_Ondavis*.mf")},
                           QDir::Files)
                .isEmpty();
  }
  bool StdErrHas(const QString &clstrPart) { return StdErr().contains(clstrPart); }
  // The recorder quits; its log said nothing was lost.
  void StopAndCheckNothingLost()
  {
    m_pClient.reset();
    RecorderE2E::StopRecorder(m_clProcess, WaitMs);
    EXPECT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());
    EXPECT_FALSE(StdErrHas(QStringLiteral("Records not saved"))) << qPrintable(StdErr());
  }

  QString m_clstrVolume;
  QTemporaryDir m_clClockDir;
  QString m_clstrOffsetFile;
};
} // namespace

// Three hourly files of the hours before the start, MaxAge 14 days; the volume
// fills up to below the limit, then the clock is set forward. The file the
// step begins runs the disk pass: it deletes the three oldest files, which
// the limit needs (before, it spared every file named after the hour before
// the step's start and deleted none), and says so.
TEST_F(ClockStepVolume, ForwardStepShortFolderGetsRoomFromTheOldestFiles)
{
  constexpr qint64 PlantedMeasurements = 60; // about 500 KB a file
  const struct
  {
    const char *pszStep;
    qint64 llSeconds;
  } astSteps[] = {{"+6h", 6 * 3600}, {"+1d", 86400}, {"+30d", 30 * 86400}};
  for (const auto &stStep : astSteps)
  {
    SCOPED_TRACE(stStep.pszStep);
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const QDir clProgram(m_clProgramDir.path());
    for (const QString &clstrName : clProgram.entryList(QDir::Files))
      QFile::remove(clProgram.filePath(clstrName));
    ASSERT_TRUE(SetClock("+0"));
    const QString clstrFolder = QDir(m_clstrVolume).filePath(QStringLiteral("records"));
    QDir(clstrFolder).removeRecursively();
    QFile::remove(QDir(m_clstrVolume).filePath(QStringLiteral("filler")));
    ASSERT_TRUE(QDir().mkpath(clstrFolder));
    const QDateTime clNow = QDateTime::currentDateTimeUtc();
    const QDateTime clHour(clNow.date(), QTime(clNow.time().hour(), 0), QTimeZone::utc());
    QStringList clstrlBefore;
    for (int iHoursAgo = 3; iHoursAgo >= 1; --iHoursAgo)
      clstrlBefore << SmallVolume::PlantHourlyFile(clstrFolder, clHour.addSecs(-3600 * iHoursAgo), PlantedMeasurements,
                                                   RecorderE2E::RoofNr());
    qint64 llFile = 0;
    for (const QString &clstrPath : std::as_const(clstrlBefore))
      llFile = std::max(llFile, OndavisPlatform::FreedByDeleting(clstrPath));
    // Free space of a quarter file, a limit two and a half files above it:
    // only all three files make the room.
    const qint64 llLeave = llFile / 4 / 4096 * 4096;
    const qint64 llLimit = llLeave + llFile * 5 / 2;

    m_clStdErr.clear();
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
           RecorderE2E::StubJobsConfig({QStringLiteral("Job A")}), Settings(clstrFolder, 14, llLimit),
           FakeTimeEnvironment());
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
    ASSERT_TRUE(NetComTest::WaitFor([&] { return Measurements() >= 3; }, WaitMs)) << qPrintable(StdErr());
    for (const QString &clstrPath : std::as_const(clstrlBefore))
      ASSERT_TRUE(QFileInfo::exists(clstrPath)) << "the start deletes nothing: " << qPrintable(clstrPath);

    SmallVolume::Fill(QDir(m_clstrVolume).filePath(QStringLiteral("filler")), llLeave);
    ASSERT_LE(OndavisPlatform::FreeBytes(clstrFolder), llLimit);
    const int iBefore = Measurements();
    ASSERT_TRUE(SetClock(stStep.pszStep));
    const QDateTime clStepped = QDateTime::currentDateTimeUtc().addSecs(stStep.llSeconds);
    // A file of the new time: its opening ran the clean-up.
    EXPECT_TRUE(NetComTest::WaitFor(
        [&] { return StdErrHas(QStringLiteral("Info: Low disk space: deleted files (3)")); }, WaitMs))
        << qPrintable(StdErr());
    EXPECT_TRUE(NetComTest::WaitFor([&] { return Measurements() >= iBefore + 10 && HasFileOf(clstrFolder, clStepped); },
                                    WaitMs))
        << qPrintable(StdErr());
    for (const QString &clstrPath : std::as_const(clstrlBefore))
      EXPECT_FALSE(QFileInfo::exists(clstrPath)) << qPrintable(clstrPath);
    EXPECT_GT(OndavisPlatform::FreeBytes(clstrFolder), llLimit);
    EXPECT_TRUE(StdErrHas(QStringLiteral("Info: The clock was set forward by %1 s.").arg(stStep.llSeconds)))
        << qPrintable(StdErr());
    EXPECT_FALSE(StdErrHas(QStringLiteral("Older than 14 days"))) << qPrintable(StdErr());
    EXPECT_FALSE(StdErrHas(QStringLiteral("no file is deleted"))) << qPrintable(StdErr());
    StopAndCheckNothingLost();
  }
}

// Started on a clock 9500 days (26 years) slow, as after a dead clock
// battery, with MaxAge 1: files named by the true time two and three days
// ago, and files the slow clock named in the hours before the start. Set
// right, the clock makes the true-named files due by their names and the
// age pass deletes them (before, the pass's now stayed 26 years back until a
// restart); the slow-named files are not made due by the step.
TEST_F(ClockStepVolume, SlowStartSetRightAgesFilesByTheirNamesOnly)
{
  ASSERT_NO_FATAL_FAILURE(Prepare());
  ASSERT_TRUE(SetClock("-9500d"));
  const QString clstrFolder = QDir(m_clstrVolume).filePath(QStringLiteral("records"));
  ASSERT_TRUE(QDir().mkpath(clstrFolder));
  const QDateTime clTrue = QDateTime::currentDateTimeUtc();
  const QDateTime clSlow = clTrue.addDays(-9500);
  const auto fnHour = [](const QDateTime &clTime)
  { return QDateTime(clTime.date(), QTime(clTime.time().hour(), 0), QTimeZone::utc()); };
  QStringList clstrlTrueNamed, clstrlSlowNamed;
  for (int iDays : {3, 2})
    clstrlTrueNamed << SmallVolume::PlantHourlyFile(clstrFolder, fnHour(clTrue).addDays(-iDays), 5,
                                                    RecorderE2E::RoofNr());
  for (int iHours : {3, 2})
    clstrlSlowNamed << SmallVolume::PlantHourlyFile(clstrFolder, fnHour(clSlow).addSecs(-3600 * iHours), 5,
                                                    RecorderE2E::RoofNr());

  Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
         RecorderE2E::StubJobsConfig({QStringLiteral("Job A")}), Settings(clstrFolder, 1, 0), FakeTimeEnvironment());
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(NetComTest::WaitFor([&] { return Measurements() >= 3 && HasFileOf(clstrFolder, clSlow); }, WaitMs))
      << qPrintable(StdErr());
  for (const QString &clstrPath : clstrlTrueNamed + clstrlSlowNamed)
    ASSERT_TRUE(QFileInfo::exists(clstrPath)) << "the start deletes nothing: " << qPrintable(clstrPath);

  const int iBefore = Measurements();
  ASSERT_TRUE(SetClock("+0"));
  EXPECT_TRUE(
      NetComTest::WaitFor([&] { return StdErrHas(QStringLiteral("Info: Older than 1 d: deleted files (2)")); }, WaitMs))
      << qPrintable(StdErr());
  EXPECT_TRUE(NetComTest::WaitFor(
      [&] { return Measurements() >= iBefore + 10 && HasFileOf(clstrFolder, QDateTime::currentDateTimeUtc()); },
      WaitMs))
      << qPrintable(StdErr());
  for (const QString &clstrPath : std::as_const(clstrlTrueNamed))
    EXPECT_FALSE(QFileInfo::exists(clstrPath)) << qPrintable(clstrPath);
  for (const QString &clstrPath : std::as_const(clstrlSlowNamed))
    EXPECT_TRUE(QFileInfo::exists(clstrPath)) << qPrintable(clstrPath);
  EXPECT_TRUE(StdErrHas(QStringLiteral("Info: The clock was set forward by 820800000 s."))) << qPrintable(StdErr());
  StopAndCheckNothingLost();
}
} // namespace clock_step_volume_e2e_cpp
