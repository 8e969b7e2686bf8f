// The rule that judges a job's results late: a table of result starts per
// job with the periods the driver planned, and the results each one shows
// missing.
#include "ResultPace.h"

#include <gtest/gtest.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_result_pace_cpp
{

namespace
{

struct StructFeed
{
  quint64 uiJob;
  qint64 tStart;
  quint32 ulPlannedMs, ulMeasureMs;
  quint32 ulMissed; // expected
};

TEST(ResultPace, CountsTheResultsAGapSkipped)
{
  const struct
  {
    const char *pszCase;
    std::vector<StructFeed> clFeeds;
  } aCases[] = {
      {"on time, and jitter within half a period",
       {{1, 1000, 100, 100, 0}, {1, 1100, 100, 100, 0}, {1, 1249, 100, 100, 0}, {1, 1300, 100, 100, 0}}},
      {"one period skipped, then several",
       {{1, 0, 100, 100, 0}, {1, 200, 100, 100, 1}, {1, 700, 100, 100, 4}, {1, 800, 100, 100, 0}}},
      {"just over one and a half periods counts one", {{1, 0, 400, 100, 0}, {1, 601, 400, 100, 1}}},
      {"without a planned time the measurement time is the period", {{1, 0, 0, 100, 0}, {1, 350, 0, 100, 3}}},
      {"without either nothing is judged", {{1, 0, 0, 0, 0}, {1, 5000, 0, 0, 0}}},
      {"jobs are judged apart",
       {{1, 0, 100, 100, 0}, {2, 50, 100, 100, 0}, {1, 100, 100, 100, 0}, {2, 650, 100, 100, 5}}},
      {"a start going backwards restarts the pace",
       {{1, 1000, 100, 100, 0}, {1, 500, 100, 100, 0}, {1, 600, 100, 100, 0}}},
  };
  for (const auto &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszCase);
    CResultPace clPace;
    for (size_t i = 0; i < stCase.clFeeds.size(); ++i)
    {
      const StructFeed &st = stCase.clFeeds[i];
      EXPECT_EQ(clPace.Feed(st.uiJob, st.tStart, st.ulPlannedMs, st.ulMeasureMs).ulMissed, st.ulMissed)
          << "result " << i;
    }
  }
}

TEST(ResultPace, AnEndedJobStartsAfresh)
{
  CResultPace clPace;
  EXPECT_EQ(clPace.Feed(7, 0, 100, 100).ulMissed, 0u);
  clPace.Forget(7);
  EXPECT_EQ(clPace.Feed(7, 10000, 100, 100).ulMissed, 0u) << "the first result of a new run";
  const CResultPace::StructVerdict stLate = clPace.Feed(7, 10500, 100, 100);
  EXPECT_EQ(stLate.ulMissed, 4u);
  EXPECT_EQ(stLate.tGapMs, 500);
  EXPECT_EQ(stLate.ulPeriodMs, 100u);
}

} // namespace
} // namespace test_result_pace_cpp
