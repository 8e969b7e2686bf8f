// The summary of jobs and receivers at the head of every status report.
#include "QtPrint.h"
#include "RecordStatusText.h"
#include "RecordTypes.h"

#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_status_text_cpp
{

namespace
{
// This assignment number marks a job as the temporary one; the configured jobs below use small
// numbers from 1 on.
constexpr quint32 Temporary = 0xFFFFFFFFu;

// Builds a job from the values the cases vary; the remaining two fields stay false and empty. Jobs
// on the same receiver are given the same receiver name and the same ulSdrNr, and bSilent marks a
// job that delivers no results.
StructStatusJob Job(const char *pszName, const char *pszReceiver, int eState, quint32 ulAssign, quint32 ulSdrNr,
                    bool bSilent = false)
{
  return {QString::fromLatin1(pszName), QString::fromLatin1(pszReceiver), eState, ulAssign, ulSdrNr, bSilent, false, QString()};
}

// One snapshot and the whole text expected for it. The snapshot lists the jobs first, then the
// receivers that are present.
struct TextCase
{
  const char *pszName;
  StructStatusSnapshot stSnapshot;
  const char *pszExpected;
};

// Without a temporary job the tag follows from the jobs: WORK when all run and deliver, WARNING
// when at least one does beside others that do not, ERROR when none does, INFO when no job is
// defined. A running temporary job adds its own INFO line in front, and jobs on its receiver count
// as sleeping, whether running or ready.
TEST(StatusText, SummaryOfJobsAndReceivers)
{
  // In the case where no job runs, X1 and X2 wait for R:7 and Y1 for R:8, so the list reads X1,
  // X2, Y1 although Y1 was defined before X2. L is only loaded and appears in no list. In the case
  // with two sleeping jobs, A and B share receiver 10 with Temp, which leaves C alone as the
  // defined job that runs.
  const TextCase astCases[] = {
      {"no jobs, no receivers", {}, "<INFO>No job is defined"},
      {"no jobs, receivers present",
       {{}, {QStringLiteral("R820T:0001"), QStringLiteral("R820T:0001"), QStringLiteral("Airspy:77")}},
       "<INFO>No job is defined\n(Status: Without job: R820T:0001, R820T:0001, Airspy:77)"},
      {"one job running",
       {{Job("Band A", "R820T:0001", JobState_Running, 1, 10)}, {QStringLiteral("R820T:0001")}},
       "<WORK>The defined job is running."},
      {"ready counts as running",
       {{Job("A", "R:1", JobState_Running, 1, 10), Job("B", "R:2", JobState_Ready, 2, 11),
         Job("C", "R:3", JobState_Running, 3, 12)},
        {}},
       "<WORK>All 3 jobs are running."},
      {"two running, one without its receiver",
       {{Job("A", "R:1", JobState_Running, 1, 10), Job("B", "R:2", JobState_Running, 2, 11),
         Job("Lost", "R:9", JobState_NoSdr, 3, 19)},
        {QStringLiteral("R:1"), QStringLiteral("R:2")}},
       "<WARNING>Jobs: Run: 2; No SDR: Lost\n(Status: Missing SDR: R:9)"},
      {"a receiver with a waiting and a running job is not missing",
       {{Job("A", "R:1", JobState_Running, 1, 10), Job("B", "R:1", JobState_NoSdr, 2, 10)}, {}},
       "<WARNING>Jobs: Run: 1; No SDR: B"},
      {"no job runs: error tag, groups by receiver in order of appearance, failed list",
       {{Job("X1", "R:7", JobState_NoSdr, 1, 17), Job("Y1", "R:8", JobState_NoSdr, 2, 18),
         Job("X2", "R:7", JobState_NoSdr, 3, 17), Job("F", "R:5", JobState_Failed, 4, 15),
         Job("L", "R:5", JobState_Loaded, 5, 15)},
        {QStringLiteral("R:5")}},
       "<ERROR>Jobs: Run: -; No SDR: X1, X2, Y1; Failed: F\n(Status: Missing SDR: R:7, R:8)"},
      {"temporary job on the receiver of the only configured job",
       {{Job("Configured", "R:1", JobState_Ready, 1, 10), Job("Temp", "R:1", JobState_Running, Temporary, 10)}, {}},
       "<INFO>The Temporary job is running.\nThe defined job on SDR is sleeping, "},
      {"temporary job with two sleeping and one running",
       {{Job("Temp", "R:1", JobState_Running, Temporary, 10), Job("A", "R:1", JobState_Running, 1, 10),
         Job("B", "R:1", JobState_Ready, 2, 10), Job("C", "R:2", JobState_Running, 3, 11)},
        {}},
       "<INFO>The Temporary job is running.\n2 jobs on SDR are sleeping.\n<WORK>The defined job is running."},
      {"temporary job alone",
       {{Job("Temp", "R:1", JobState_Running, Temporary, 10)}, {QStringLiteral("R:1"), QStringLiteral("R:2")}},
       "<INFO>The Temporary job is running.\n<INFO>No job is defined\n(Status: Without job: R:2)"},
      {"a running job that delivers nothing is not running",
       {{Job("Quiet", "R:1", JobState_Running, 1, 10, true)}, {QStringLiteral("R:1")}},
       "<ERROR>Jobs: Run: -; No results: Quiet"},
      {"quiet jobs between runs, beside one that delivers and one failed",
       {{Job("A", "R:1", JobState_Running, 1, 10), Job("Q1", "R:2", JobState_Ready, 2, 11, true),
         Job("F", "R:3", JobState_Failed, 3, 12), Job("Q2", "R:4", JobState_Running, 4, 13, true)},
        {}},
       "<WARNING>Jobs: Run: 1; Failed: F; No results: Q1, Q2"},
      {"a temporary job that is not running is an ordinary job",
       {{Job("Temp", "R:1", JobState_Failed, Temporary, 10)}, {}},
       "<ERROR>Jobs: Run: -; Failed: Temp"},
  };
  // Compares the full text, line breaks included. The case name is printed on a mismatch, and the
  // remaining cases still run.
  for (const TextCase &stCase : astCases)
    EXPECT_EQ(Raw_Build_Status_Text(stCase.stSnapshot), QString::fromLatin1(stCase.pszExpected)) << stCase.pszName;
}
} // namespace
} // namespace test_status_text_cpp
