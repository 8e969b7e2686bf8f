// The real recorder started with "--TOKEN" while another process of the user
// cuts the trace ring's file short: the recorder gives the ring up, says so
// once and goes on measuring, and every measurement it delivered after the
// cut is in its files.
#include "CNamedSharedMemory.h"
#include "NetComTestSupport.h"
#include "QSimpleToken.h"
#include "RecorderE2ESupport.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>
#include <set>
#include <tuple>
#include <unistd.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_trace_ring_e2e_cpp
{

namespace
{
const QString RingKey = QStringLiteral("MemPool_Token_OndavisRecord");

class RecorderTraceRing : public RecorderE2E::RecorderTest
{
protected:
  // The ring's count as this process sees it through a view of its own.
  quint32 RingCount(CNamedSharedMemory &clView)
  {
    quint32 ulCount = 0;
    clView.LockedAccess(QSimpleToken::RingWaitMs, [&ulCount](void *pData)
                        { ulCount = static_cast<const quint32 *>(pData)[QSimpleToken::RingWordCount]; });
    return ulCount;
  }
};

TEST_F(RecorderTraceRing, RingCutShortUnderTheRecorderIsGivenUpOnceAndMeasuringGoesOn)
{
  // Held as the control program holds it, so it outlives the cut.
  QSimpleToken clControl;
  ASSERT_TRUE(clControl.Raw_CreateToken(RingKey));
  CNamedSharedMemory clView(RingKey);
  ASSERT_TRUE(clView.Attach(QSimpleToken::RingWaitMs));

  ASSERT_NO_FATAL_FAILURE(Prepare());
  Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
         RecorderE2E::StubJobsConfig({QStringLiteral("Job A")}),
         RecorderE2E::UncompressedLocationSettings(m_usPort, m_clRecordDir.path()), RecorderE2E::StubEnvironment(),
         {QStringLiteral("--TOKEN")});
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(NetComTest::WaitFor(
      [&] { return RecorderE2E::DistinctMeasurements(m_pClient->m_clRecords) >= 3 && RingCount(clView) >= 2; },
      WaitMs))
      << qPrintable(StdErr());

  const qint64 tCut = QDateTime::currentMSecsSinceEpoch();
  ASSERT_EQ(::truncate(QFile::encodeName(CNamedSharedMemory::Path(RingKey)).constData(), 0), 0);
  const QString clstrSaid = QStringLiteral("Trace ring %1 is not used").arg(RingKey);
  ASSERT_TRUE(NetComTest::WaitFor(
      [&] { return StdErr().contains(clstrSaid) && RecorderE2E::DistinctMeasurements(m_pClient->m_clRecords, tCut) >= 10; },
      WaitMs))
      << qPrintable(StdErr());
  std::set<std::tuple<quint32, qint64, quint8>> clDelivered;
  for (const NetComTest::RecordPtr &pstRecord : m_pClient->m_clRecords)
    if (pstRecord->eKind == MonitorFileFormat_Measurement && pstRecord->stMeasurement.tMeasureTime >= tCut)
      clDelivered.emplace(pstRecord->stMeasurement.ulAssignRecordNr, pstRecord->stMeasurement.tMeasureTime,
                          pstRecord->stMeasurement.ucSubKind);
  m_pClient.reset();
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  EXPECT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());
  EXPECT_EQ(m_clProcess.exitCode(), 0) << qPrintable(StdErr());

  const QString clstrErr = StdErr();
  EXPECT_EQ(clstrErr.count(QStringLiteral("Trace ring")), 1) << qPrintable(clstrErr);
  EXPECT_TRUE(clstrErr.contains(QStringLiteral("was cut short by another process"))) << qPrintable(clstrErr);
  std::set<std::tuple<quint32, qint64, quint8>> clStored;
  for (const auto &pstRecord : RecorderE2E::ReadRecordFiles(m_clRecordDir.path(), "Roof"))
    if (pstRecord->eKind == MonitorFileFormat_Measurement)
      clStored.emplace(pstRecord->stMeasurement.ulAssignRecordNr, pstRecord->stMeasurement.tMeasureTime,
                       pstRecord->stMeasurement.ucSubKind);
  for (const auto &stMeasured : clDelivered)
    EXPECT_EQ(clStored.count(stMeasured), 1u) << "measured at " << std::get<1>(stMeasured);
}
} // namespace
} // namespace test_trace_ring_e2e_cpp
