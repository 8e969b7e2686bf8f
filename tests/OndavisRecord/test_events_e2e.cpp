// A job's events end to end: the real recorder with the stub driver, whose
// spectra lie above a configured event's power line. Every event the
// evaluation finishes reaches the viewer on the link and the hourly
// measurement file as the same event record; an event whose line the spectra
// never cross reaches neither.
#include "CCardevoConfig.h"
#include "CCardevoFileFormat.h"
#include "NetComTestSupport.h"
#include "RecorderE2ESupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_events_e2e_cpp
{

namespace
{
using NetComTest::RecordPtr;

const quint32 LocationNr = RecorderE2E::RoofNr();
const quint32 SdrNr = RecorderE2E::StubSdrNr();
constexpr quint32 RecordCfgNr = 1;
constexpr quint32 JobNr = 101;
constexpr quint32 CrossedCfgNr = 5;
constexpr quint32 QuietCfgNr = 6;
constexpr quint32 CrossedEventNr = 8;
constexpr quint32 QuietEventNr = 9;
// The job measures 99.5 to 100.5 MHz. The stub's levels lie between -100 and
// -95.5 dB with one carrier at -40 dB, so the band's mean level is above
// -99 dB and below -20 dB.
constexpr qint64 Centre = 100000000;
constexpr quint64 Span = 1000000;

RecordPtr NewRecord(EnumMonitorFileFormat eKind)
{
  RecordPtr pstRecord = RecordTest::NewRecord();
  pstRecord->eKind = eKind;
  return pstRecord;
}

// A power-level event over most of the job's span, triggering every time.
void WritePowerEvent(CCardevoConfig &clWriter, quint32 ulCfgNr, quint32 ulEventNr, const char *pszName,
                     qint32 lUpperLimit)
{
  RecordPtr pstRecord = NewRecord(MonitorFileFormat_EventCfg);
  StructMonitorEventCfg &stCfg = pstRecord->stEventCfg;
  stCfg.ulVersion = 2;
  stCfg.EventCfgNr = ulCfgNr;
  std::snprintf(stCfg.szName, sizeof stCfg.szName, "%s", pszName);
  stCfg.EventCfgType = EventCfgType_Power;
  stCfg.stLevel.ullFreqStart = quint64(Centre) - 400000;
  stCfg.stLevel.ullFreqStop = quint64(Centre) + 400000;
  stCfg.stLevel.lLowerLimit = -150;
  stCfg.stLevel.lUpperLimit = lUpperLimit;
  EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);

  pstRecord = NewRecord(MonitorFileFormat_AssignEvent);
  StructMonitorAssignEvent &stAssign = pstRecord->stAssignEvent;
  stAssign.ulVersion = 1;
  stAssign.AssignEventNr = ulEventNr;
  stAssign.LocationNr = LocationNr;
  stAssign.EventCfgNr = ulCfgNr;
  stAssign.AssignRecordNr = JobNr;
  stAssign.ucTriggerMode = AssignTrigger_Always;
  EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
}

// One In-Loop spectrum job on the stub's receiver with two power events: one
// line the spectra cross, one they never reach.
QByteArray DeviceConfig()
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("record.zyncfg"));
  CCardevoConfig clWriter;
  RecorderE2E::BeginConfig(clWriter, clstrPath, LocationNr, SdrNr, "Stub", "STUB0001");

  RecordPtr pstRecord = NewRecord(MonitorFileFormat_RecordCfg);
  StructMonitorRecordCfg &stCfg = pstRecord->stRecordCfg;
  stCfg.ulVersion = 1;
  stCfg.RecordCfgNr = RecordCfgNr;
  std::snprintf(stCfg.szName, sizeof stCfg.szName, "Watched band");
  stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
  stCfg.stCentre.llFreqCentre = Centre;
  stCfg.stCentre.ullSpan = Span;
  stCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
  stCfg.stCentre.usPoints = 256;
  EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);

  RecorderE2E::WriteLoopAssignment(clWriter, LocationNr, JobNr, RecordCfgNr, SdrNr);

  WritePowerEvent(clWriter, CrossedCfgNr, CrossedEventNr, "Band busy", -99);
  WritePowerEvent(clWriter, QuietCfgNr, QuietEventNr, "Band loud", -20);
  EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  return RecorderE2E::ReadAll(clstrPath);
}

std::vector<const StructMonitorFileFormat *> Events(const std::vector<RecordPtr> &clRecords)
{
  std::vector<const StructMonitorFileFormat *> clEvents;
  for (const RecordPtr &pstRecord : clRecords)
    if (pstRecord->eKind == MonitorFileFormat_Event)
      clEvents.push_back(pstRecord.get());
  return clEvents;
}

class RecorderEvents : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"), DeviceConfig(),
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()),
           RecorderE2E::StubEnvironment());
  }

  size_t ViewerEvents(quint32 ulEventNr) const
  {
    size_t nCount = 0;
    for (const StructMonitorFileFormat *pstEvent : Events(m_pClient->m_clRecords))
      nCount += pstEvent->stEvent.ulAssignEventNr == ulEventNr;
    return nCount;
  }

  // Every record of every measurement file the recorder wrote.
  std::vector<RecordPtr> FileRecords() { return RecorderE2E::ReadRecordFiles(m_clRecordDir.path(), "Roof"); }
};

TEST_F(RecorderEvents, CrossedPowerLineReachesTheViewerAndTheHourlyFile)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(m_pClient->WaitBlock()) << qPrintable(StdErr());
  ASSERT_TRUE(NetComTest::WaitFor([this]() { return ViewerEvents(CrossedEventNr) >= 3; }, WaitMs))
      << qPrintable(StdErr());

  // What identifies the event: its type, its assignment and configuration,
  // and the job whose spectra crossed the line.
  const std::vector<const StructMonitorFileFormat *> clViewerEvents = Events(m_pClient->m_clRecords);
  for (const StructMonitorFileFormat *pstRecord : clViewerEvents)
  {
    const StructMonitorEvent &stEvent = pstRecord->stEvent;
    EXPECT_EQ(stEvent.ulAssignEventNr, CrossedEventNr) << "the line of the other event is never crossed";
    EXPECT_EQ(stEvent.ulEventType, quint32(EventCfgType_Power));
    EXPECT_EQ(stEvent.ulEventCfgNr, CrossedCfgNr);
    EXPECT_EQ(stEvent.ulEventValue2, JobNr);
    EXPECT_GE(stEvent.ulEventRepeat, 1u);
    EXPECT_GT(stEvent.tEventStart, 0);
    EXPECT_GE(stEvent.tEventEnd, stEvent.tEventStart);
    EXPECT_TRUE(QString::fromUtf8(stEvent.szEventText).startsWith(QStringLiteral("Power level: ")))
        << stEvent.szEventText;
  }

  // An orderly end closes the hourly file; it holds every event the viewer
  // got, record for record, and the job's measurements beside them.
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  ASSERT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());
  EXPECT_EQ(m_clProcess.exitCode(), 0) << qPrintable(StdErr());
  const std::vector<RecordPtr> clFileRecords = FileRecords();
  const std::vector<const StructMonitorFileFormat *> clFileEvents = Events(clFileRecords);
  EXPECT_GE(clFileEvents.size(), clViewerEvents.size());
  for (const StructMonitorFileFormat *pstFileEvent : clFileEvents)
    EXPECT_EQ(pstFileEvent->stEvent.ulAssignEventNr, CrossedEventNr);
  for (const StructMonitorFileFormat *pstViewerEvent : clViewerEvents)
  {
    bool bFound = false;
    for (const StructMonitorFileFormat *pstFileEvent : clFileEvents)
      bFound = bFound || NetComTest::SameFrame(*pstViewerEvent, *pstFileEvent);
    EXPECT_TRUE(bFound) << "event from " << pstViewerEvent->stEvent.tEventStart << " is missing in the file";
  }
  EXPECT_TRUE(std::any_of(clFileRecords.begin(), clFileRecords.end(),
                          [](const RecordPtr &pstRecord) {
                            return pstRecord->eKind == MonitorFileFormat_Measurement &&
                                   pstRecord->stMeasurement.ulAssignRecordNr == JobNr;
                          }));
}
} // namespace
} // namespace test_events_e2e_cpp
