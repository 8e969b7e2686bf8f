// A step of the wall clock under the real recorder (stub plug-in), made with
// libfaketime: the archive stays, the jobs go on measuring, the pace of
// results sees no gap, and the step is told once.
#include "NetComTestSupport.h"
#include "RecorderE2ESupport.h"

#include <QDateTime>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <set>

// This file's own names: test programs compile several test files as one unit.
namespace test_clock_step_e2e_cpp
{

namespace
{

class ClockStep : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    if (!QFileInfo::exists(RecorderE2E::FakeTimeLibrary()))
      GTEST_SKIP() << "libfaketime is not installed (scripts/setup installs it)";
    ASSERT_TRUE(m_clClockDir.isValid());
    m_clstrOffsetFile = m_clClockDir.filePath(QStringLiteral("offset"));
    ASSERT_TRUE(SetClock("+0"));
  }
  // The recorder's wall clock, as an offset from the real one ("+400d", "-1d").
  bool SetClock(const char *pszOffset)
  {
    return RecorderE2E::WriteAll(m_clstrOffsetFile, QByteArray(pszOffset) + '\n');
  }
  QProcessEnvironment FakeTimeEnvironment() const
  {
    return RecorderE2E::FakeTimeEnvironment(RecorderE2E::StubEnvironment(), m_clstrOffsetFile);
  }
  // Measurements the viewer got from record iFrom on.
  int MeasurementsFrom(size_t nFrom) const
  {
    int iCount = 0;
    for (size_t i = nFrom; i < m_pClient->m_clRecords.size(); ++i)
      iCount += m_pClient->m_clRecords[i]->eKind == MonitorFileFormat_Measurement;
    return iCount;
  }
  int StepLines(const QByteArray &clText) const
  {
    int iCount = 0;
    for (const QByteArray &clLine : clText.split('\n'))
      iCount += clLine.contains("The system clock was set") ? 1 : 0;
    return iCount;
  }

  QTemporaryDir m_clClockDir;
  QString m_clstrOffsetFile;
};

// An archive of 1 to 10 days under MaxAge 14: set 400 days forward, the
// clock makes none of it due; the recording goes on into a file of the new
// date, and the results keep their pace.
TEST_F(ClockStep, ForwardStepDeletesNothingAndRecordingGoesOn)
{
  ASSERT_NO_FATAL_FAILURE(Prepare());
  QStringList clstrlArchive;
  const QDateTime clNow = QDateTime::currentDateTimeUtc();
  for (int iDays = 10; iDays >= 1; --iDays)
  {
    const QDateTime clHour = clNow.addDays(-iDays);
    clstrlArchive << QDir(m_clRecordDir.path())
                         .filePath(QDateTime(clHour.date(), QTime(clHour.time().hour(), 0), Qt::UTC)
                                       .toString(QStringLiteral("yyyy-MM-dd_hh.mm")) +
                                   QStringLiteral("_Ondavis.mf"));
    ASSERT_TRUE(RecorderE2E::WriteAll(clstrlArchive.last(), QByteArray(4096, 'h')));
  }
  Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
         RecorderE2E::StubJobsConfig({QStringLiteral("Job A")}),
         RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()), FakeTimeEnvironment());
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(NetComTest::WaitFor([&] { return MeasurementsFrom(0) >= 6; }, WaitMs)) << qPrintable(StdErr());

  ASSERT_TRUE(SetClock("+400d"));
  const QString clstrYear = QString::number(clNow.addDays(400).date().year());
  const auto fnNewFile = [&]
  {
    return !QDir(m_clRecordDir.path())
                .entryList({QStringLiteral("%1-*_Ondavis.mf").arg(clstrYear)}, QDir::Files)
                .isEmpty();
  };
  // A file of the new date: its opening ran the clean-up.
  const size_t nAfter = m_pClient->m_clRecords.size();
  ASSERT_TRUE(NetComTest::WaitFor([&] { return fnNewFile() && MeasurementsFrom(nAfter) >= 30; }, WaitMs))
      << qPrintable(StdErr());
  for (const QString &clstrFile : clstrlArchive)
    EXPECT_TRUE(QFileInfo::exists(clstrFile)) << qPrintable(clstrFile);
  EXPECT_TRUE(NetComTest::WaitFor([&] { return StepLines(RecorderE2E::StatusTexts(*m_pClient)) > 0; }, WaitMs));
  const QByteArray clStatus = RecorderE2E::StatusTexts(*m_pClient);
  EXPECT_TRUE(clStatus.contains("The system clock was set forward by 34560000 s.")) << clStatus.constData();
  EXPECT_FALSE(clStatus.contains("late or dropped")) << clStatus.constData();
  EXPECT_EQ(StepLines(StdErr().toUtf8()), 1) << qPrintable(StdErr());
}

// A job every 5 s, the clock set back a day: it goes on starting every 5 s
// (it used to wait for the day to come again).
TEST_F(ClockStep, PeriodicJobGoesOnAfterABackwardStep)
{
  ASSERT_NO_FATAL_FAILURE(Prepare());
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("record.zyncfg"));
  {
    CCardevoConfig clWriter;
    RecorderE2E::BeginConfig(clWriter, clstrPath, RecorderE2E::RoofNr(), RecorderE2E::StubSdrNr(), "Stub", "STUB0001");
    auto pstCfg = RecorderE2E::BlankRecord(MonitorFileFormat_RecordCfg);
    RecorderE2E::FillCentreJob(pstCfg->stRecordCfg, 1, "Every 5 s");
    ASSERT_EQ(clWriter.Write_Object(*pstCfg), MONITOR_STREAM_OK);
    auto pstAssign = RecorderE2E::BlankRecord(MonitorFileFormat_AssignRecord);
    StructMonitorAssignRecord &stAssign = pstAssign->stAssignRecord;
    RecorderE2E::FillAssignment(stAssign, RecorderE2E::RoofNr(), 101, 1, RecorderE2E::StubSdrNr(),
                                AssignRunType_Periodic);
    stAssign.tPeriod = 5000;
    ASSERT_EQ(clWriter.Write_Object(*pstAssign), MONITOR_STREAM_OK);
    ASSERT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  }
  Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"), RecorderE2E::ReadAll(clstrPath),
         RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()), FakeTimeEnvironment());
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  // Two runs of one result each.
  ASSERT_TRUE(NetComTest::WaitFor([&] { return MeasurementsFrom(0) >= 2; }, WaitMs)) << qPrintable(StdErr());

  ASSERT_TRUE(SetClock("-1d"));
  const size_t nAfter = m_pClient->m_clRecords.size();
  // Four more runs (one may have been under way), measured a day back.
  EXPECT_TRUE(NetComTest::WaitFor([&] { return MeasurementsFrom(nAfter) >= 4; }, WaitMs)) << qPrintable(StdErr());
  EXPECT_TRUE(NetComTest::WaitFor([&] { return StepLines(RecorderE2E::StatusTexts(*m_pClient)) > 0; }, WaitMs));
  const QByteArray clStatus = RecorderE2E::StatusTexts(*m_pClient);
  EXPECT_TRUE(clStatus.contains("The system clock was set back by 86400 s.")) << clStatus.constData();
  EXPECT_EQ(StepLines(StdErr().toUtf8()), 1) << qPrintable(StdErr());
}
// A time source wobbling by a day: the clock set a day back and forward
// again, twelve times in a row, each step once a few more results came. The
// run of steps begins one file (the first step's, as a single step does) and
// otherwise only the hours that really began; every measurement delivered
// is in a file that reads to its end. Each step began a file before.
TEST_F(ClockStep, AClockWobblingByADayBeginsNoFileAtEachStep)
{
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
         RecorderE2E::StubJobsConfig({QStringLiteral("Job A")}),
         RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()), FakeTimeEnvironment());
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  const auto fnFiles = [&]
  { return QDir(m_clRecordDir.path()).entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name); };
  ASSERT_TRUE(NetComTest::WaitFor([&] { return MeasurementsFrom(0) >= 6 && fnFiles().size() == 1; }, WaitMs))
      << qPrintable(StdErr());
  const qint64 llHourFrom = QDateTime::currentMSecsSinceEpoch() / 3600000;
  constexpr int Steps = 12;
  for (int i = 0; i < Steps; ++i)
  {
    ASSERT_TRUE(SetClock(i % 2 == 0 ? "-1d" : "+0"));
    const size_t nAfter = m_pClient->m_clRecords.size();
    ASSERT_TRUE(NetComTest::WaitFor([&] { return MeasurementsFrom(nAfter) >= 6; }, WaitMs)) << qPrintable(StdErr());
  }
  // Hours that really began meanwhile begin a file each.
  const qint64 llHoursBegun = QDateTime::currentMSecsSinceEpoch() / 3600000 - llHourFrom;
  const QStringList clstrlFiles = fnFiles();
  EXPECT_LE(clstrlFiles.size(), 2 + llHoursBegun)
      << clstrlFiles.size() << " files: " << qPrintable(clstrlFiles.join(' '));

  std::set<RecorderE2E::Measured> clDelivered, clStored;
  for (const NetComTest::RecordPtr &pstRecord : m_pClient->m_clRecords)
    RecorderE2E::AddMeasured(clDelivered, *pstRecord);
  m_pClient.reset();
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  EXPECT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());
  for (const auto &pstRecord : RecorderE2E::ReadRecordFiles(m_clRecordDir.path(), "Roof"))
    RecorderE2E::AddMeasured(clStored, *pstRecord);
  size_t nMissing = 0;
  for (const RecorderE2E::Measured &stMeasured : clDelivered)
    nMissing += clStored.count(stMeasured) == 0 ? 1 : 0;
  EXPECT_EQ(nMissing, 0u) << "of " << clDelivered.size() << " measurements delivered";
  EXPECT_FALSE(StdErr().contains(QStringLiteral("Records not saved"))) << qPrintable(StdErr());
}
} // namespace
} // namespace test_clock_step_e2e_cpp
