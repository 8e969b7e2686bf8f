// The bounds of a job's schedule and time limit, at both ends and beyond:
// what the job editor offers is taken by the check that a start and an
// upload share, anything else is refused with its value.
#include "DeviceConfig.h"
#include "JobRules.h"
#include "RecordCfgRules.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <limits>

// This file's own names: test programs compile several test files as one unit.
namespace test_upload_check_cpp
{

namespace
{
// Builds a spectrum job that Check_Job accepts as it stands, so that the time limit is the one
// thing a caller varies. Its configuration number 1 is the number Assign points at; a caller that
// needs a second configuration changes the number in its own copy.
StructMonitorRecordCfg CentreJob(quint32 ulDuration)
{
  StructMonitorRecordCfg stCfg{};
  stCfg.ulVersion = 1;
  stCfg.RecordCfgNr = 1;
  stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
  stCfg.stCentre.llFreqCentre = 100000000;
  stCfg.stCentre.ullSpan = 1000000;
  stCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
  stCfg.stCentre.usPoints = 256;
  stCfg.stCentre.ulDuration = ulDuration;
  return stCfg;
}

// Takes the three schedule values from the caller and keeps the rest fixed, so a refusal can be
// traced to the schedule. RecordCfgNr 1 has to stay equal to the number CentreJob sets. SdrNr
// remains 0 here; the device configuration cases set it themselves.
StructMonitorAssignRecord Assign(quint8 ucRunType, qint64 tPeriod, qint64 tOffset)
{
  StructMonitorAssignRecord stAssign{};
  stAssign.ulVersion = 1;
  stAssign.AssignRecordNr = 101;
  stAssign.RecordCfgNr = 1;
  stAssign.SdrGain = -32768;
  stAssign.sAttenuator = -32768;
  stAssign.ucRunType = ucRunType;
  stAssign.tPeriod = tPeriod;
  stAssign.tPeriodOffset = tOffset;
  return stAssign;
}
} // namespace

TEST(UploadCheckBounds, TimeLimitPeriodAndOffsetTakeWhatTheEditorOffers)
{
  using namespace RecordCfgRules;
  // The extremes of the type go into the check unaltered: a comparison that first adds to or
  // subtracts from them would overflow, so they show whether the limits are compared in the right
  // order.
  constexpr qint64 tMax = std::numeric_limits<qint64>::max();
  constexpr qint64 tMin = std::numeric_limits<qint64>::min();
  const StructMonitorSdrInfo stAnyReceiver{}; // lists nothing: only the job's own values count
  // The inputs are built from the constants but the refusals spell out numbers, so the table also
  // pins the limits. MaxDurationMs + 1 must read 86400001, which makes the limit 86400000 ms or
  // one day; MinPeriodMs - 1 must read 999, which makes the shortest period 1000 ms. Whoever
  // changes a constant has to change these texts too.
  const struct
  {
    const char *pszName;
    quint32 ulDuration;
    quint8 ucRunType;
    qint64 tPeriod;
    // An offset has to leave room at the end of its period: the longest period is taken with
    // MaxPeriodMs - PeriodOffsetRoomMs, while 59001 in a period of 60000 ms is refused.
    qint64 tOffset;
    const char *pszRefusal; // empty: taken
  } astCases[] = {
      {"no time limit", 0, AssignRunType_Loop, 0, 0, ""},
      {"longest time limit", MaxDurationMs, AssignRunType_Loop, 0, 0, ""},
      {"time limit beyond", MaxDurationMs + 1, AssignRunType_Loop, 0, 0, "time limit of 86400001 ms"},
      {"time limit of 49.7 days", 0xFFFFFFFFu, AssignRunType_Loop, 0, 0, "time limit of 4294967295 ms"},
      // A loop job has no schedule: its period fields are not looked at.
      {"loop with any period", 1, AssignRunType_Loop, tMax, tMin, ""},
      {"shortest period", 1, AssignRunType_Periodic, MinPeriodMs, 0, ""},
      {"longest period, latest offset", 1, AssignRunType_Periodic, MaxPeriodMs, MaxPeriodMs - PeriodOffsetRoomMs, ""},
      {"frozen periodic", 1, AssignRunType_Periodic | AssignRunType_Frozen, MaxPeriodMs, 0, ""},
      {"period 0", 1, AssignRunType_Periodic, 0, 0, "period of 0 ms"},
      {"period below", 1, AssignRunType_Periodic, MinPeriodMs - 1, 0, "period of 999 ms"},
      {"period above", 1, AssignRunType_Periodic, MaxPeriodMs + 1, 0, "period of 86400001 ms"},
      {"period 2^62", 1, AssignRunType_Periodic, qint64(1) << 62, 0, "period of 4611686018427387904 ms"},
      {"negative period", 1, AssignRunType_Periodic, tMin, 0, "period of -9223372036854775808 ms"},
      {"frozen with a period of 2^62", 1, AssignRunType_Periodic | AssignRunType_Frozen, qint64(1) << 62, 0,
       "period of 4611686018427387904 ms"},
      {"negative offset", 1, AssignRunType_Periodic, 60000, -1, "offset of -1 ms"},
      {"offset into the last second", 1, AssignRunType_Periodic, 60000, 59001, "offset of 59001 ms"},
      {"offset INT64_MAX", 1, AssignRunType_Periodic, 60000, tMax, "offset of 9223372036854775807 ms"},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const QString clstrReason = JobRules::Check_Job(CentreJob(stCase.ulDuration),
                                                    Assign(stCase.ucRunType, stCase.tPeriod, stCase.tOffset), stAnyReceiver);
    // A job that is taken must give no reason at all. For a refused one only the start of the
    // reason is compared, up to the offending value, so the wording after it is free to change.
    if (*stCase.pszRefusal == 0)
      EXPECT_EQ(clstrReason.toStdString(), "");
    else
      EXPECT_TRUE(clstrReason.startsWith(QString::fromLatin1(stCase.pszRefusal))) << clstrReason.toStdString();
  }
}

// Every way a device configuration can hold a job that never measures: each
// is a problem (an upload is refused with it) and a line of its own (a file
// in place says it in the status); files without one have neither.
TEST(DeviceConfigJobs, JobsThatNeverMeasureAreNamed)
{
  // ulNr is the record's own number, ulStopped the configuration it stops. The two may be equal,
  // which gives a stop record that stops itself.
  const auto fnStop = [](quint32 ulNr, quint32 ulStopped)
  {
    StructMonitorRecordCfg stCfg{};
    stCfg.ulVersion = 1;
    stCfg.RecordCfgNr = ulNr;
    stCfg.RecordCfgType = RecordCfgType_Stop;
    stCfg.stStop.ulStopRecordCfgNr = ulStopped;
    return stCfg;
  };
  // SdrNr 7 has to match the one receiver that the loop below puts into the content.
  const auto fnAssign = [](quint32 ulNr, quint32 ulCfgNr)
  {
    StructMonitorAssignRecord stAssign = Assign(AssignRunType_Loop, 0, 0);
    stAssign.AssignRecordNr = ulNr;
    stAssign.RecordCfgNr = ulCfgNr;
    stAssign.SdrNr = 7;
    return stAssign;
  };
  StructMonitorRecordCfg stSecond = CentreJob(0);
  stSecond.RecordCfgNr = 2;
  StructMonitorRecordCfg stUntyped = CentreJob(0);
  stUntyped.RecordCfgNr = 3;
  // Type 0 is what makes this job one without a type; its other fields stay those of a job that
  // could run.
  stUntyped.RecordCfgType = 0;
  const struct
  {
    const char *pszName;
    QList<StructMonitorRecordCfg> clCfgs;
    QList<StructMonitorAssignRecord> clAssigns;
    QStringList clstrlNeverRun;
    // Being named in clstrlNeverRun does not decide whether a job is built. One whose
    // configuration is stopped is left out, but one that merely points at a stop record or at an
    // untyped configuration is still built: with fnStop(9, 5) job 109 is there, with fnStop(9, 9)
    // it is gone.
    QList<quint32> clJobs; // AssignRecordNr of the jobs built
  } astCases[] = {
      {"plain jobs", {CentreJob(0), stSecond}, {fnAssign(101, 1), fnAssign(102, 2)}, {}, {101, 102}},
      {"stop record for one of its jobs",
       {CentreJob(0), stSecond, fnStop(9, 1)},
       {fnAssign(101, 1), fnAssign(102, 2)},
       {"assignment 101 never runs: record configuration 9 stops its configuration 1"},
       {102}},
      {"stop record for a configuration two jobs use",
       {CentreJob(0), fnStop(9, 1)},
       {fnAssign(101, 1), fnAssign(103, 1)},
       {"assignment 101 never runs: record configuration 9 stops its configuration 1",
        "assignment 103 never runs: record configuration 9 stops its configuration 1"},
       {}},
      {"stop record for a configuration no job uses", {CentreJob(0), fnStop(9, 5)}, {fnAssign(101, 1)}, {}, {101}},
      {"job of a stop record",
       {fnStop(9, 5)},
       {fnAssign(109, 9)},
       {"assignment 109 never measures: record configuration 9 is a stop record"},
       {109}},
      {"job of a stop record for itself",
       {fnStop(9, 9)},
       {fnAssign(109, 9)},
       {"assignment 109 never measures: record configuration 9 is a stop record",
        "assignment 109 never runs: record configuration 9 stops its configuration 9"},
       {}},
      {"job without a type",
       {stUntyped},
       {fnAssign(103, 3)},
       {"assignment 103 never measures: record configuration 3 has no job type"},
       {103}},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    DeviceConfig::StructContent stContent;
    stContent.clRecordCfgs = stCase.clCfgs;
    StructMonitorSdrInfo stSdr{};
    stSdr.SdrNr = 7;
    stContent.clSdrs = {stSdr};
    stContent.clAssigns = stCase.clAssigns;
    QStringList clstrlProblems, clstrlNeverRun;
    const std::vector<StructRecordJob> clJobs =
        DeviceConfig::Raw_Build_Jobs(stContent, clstrlProblems, &clstrlNeverRun);
    EXPECT_EQ(clstrlNeverRun, stCase.clstrlNeverRun);
    // The same lines have to arrive in both lists, and nothing else in either, so this also shows
    // that the content is otherwise free of problems.
    EXPECT_EQ(clstrlProblems, stCase.clstrlNeverRun);
    QList<quint32> clBuilt;
    for (const StructRecordJob &stJob : clJobs)
      clBuilt << stJob.stAssign.AssignRecordNr;
    EXPECT_EQ(clBuilt, stCase.clJobs);
  }
}
} // namespace test_upload_check_cpp
