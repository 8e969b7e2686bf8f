// The link server's keep / drop / admit rules, driven second by second with
// a scripted client and a clock the test moves: one row per rule.
#include "LinkClientPolicy.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using Sample = CLinkClientPolicy::StructSample;

constexpr quint32 WINDOW = 128 * 1024;
constexpr quint64 STATE = 6000; // the whole state a client gets first

// What the kernel reports at second tS of a scripted client.
using Script = std::function<Sample(int tS)>;

Sample Make(quint64 ullAcked, qint64 llWaiting, quint32 ulWindow = WINDOW, bool bKnown = true)
{
  Sample st;
  st.ullAcked = ullAcked;
  st.llWaiting = llWaiting;
  st.ulWindow = ulWindow;
  st.bWindowKnown = bKnown;
  return st;
}

// Jobs send 20 kB a second from second 0.
constexpr quint64 RATE = 20000;

struct Row
{
  const char *pszRule;
  Script fnClient;
  std::vector<int> clKnocks; // seconds at which a second client knocks
  int iRunS;
  int iDropByS;              // -1: kept for the whole run
  std::vector<CLinkClientPolicy::EnumKnock> clAnswers; // expected answer to each knock
};

// A client that reads: everything sent is taken within the second.
Sample Reader(int tS) { return Make(STATE + RATE * quint64(tS), 0); }

// A client that never reads: its buffer takes 200 kB, then nothing.
Sample NonReader(int tS)
{
  const quint64 ullSent = STATE + RATE * quint64(tS);
  const quint64 ullTaken = std::min<quint64>(ullSent, 200000);
  return Make(ullTaken, qint64(ullSent - ullTaken), quint32(ullTaken >= 200000 ? 0 : WINDOW - ullTaken / 2));
}

const CLinkClientPolicy::EnumKnock R = CLinkClientPolicy::Knock_Refuse;
const CLinkClientPolicy::EnumKnock P = CLinkClientPolicy::Knock_RefuseAndProbe;

// Runs one row. The idle clients below answer a reading test through the
// fixture: pnProbe is the test's size once queued, ptProbe when.
class LinkPolicy : public ::testing::TestWithParam<Row>
{
};

// Idle link (only the state was sent) whose client reads or does not read
// the reading tests put on the wire: a non-reader's buffer takes 128 kB.
struct IdleClient
{
  bool bReads;
  bool bWindowKnown = true;
  std::vector<std::pair<int, qint64>> clProbes; // second it goes out, bytes
  Sample At(int tS) const
  {
    constexpr quint64 CAPACITY = 128 * 1024;
    quint64 ullSent = STATE;
    for (const auto &[tProbe, llBytes] : clProbes)
      if (tProbe <= tS)
        ullSent += quint64(llBytes);
    if (bReads)
      return Make(ullSent, 0, WINDOW, bWindowKnown);
    const quint64 ullTaken = std::min(ullSent, CAPACITY);
    return Make(ullTaken, qint64(ullSent - ullTaken), quint32(CAPACITY - ullTaken), bWindowKnown);
  }
};

struct IdleRow
{
  const char *pszRule;
  bool bReads;
  bool bWindowKnown;
  std::vector<int> clKnocks;
  int iRunS;
  int iDropByS;
  std::vector<int> clProbesAt; // knocks that bring a reading test
  const char *pszReason;
};

// Runs a client second by second; returns the second it was dropped, or -1.
int RunClient(CLinkClientPolicy &clPolicy, qint64 &tNow, const std::function<Sample(int)> &fnAt,
        const std::vector<int> &clKnocks, int iRunS, std::vector<CLinkClientPolicy::EnumKnock> &clAnswers,
        const std::function<void(int, const Sample &)> &fnProbe, QString &clstrReason)
{
  clPolicy.Start(fnAt(0));
  for (int tS = 0; tS <= iRunS; ++tS)
  {
    tNow = qint64(tS) * 1000;
    const Sample st = fnAt(tS);
    if (clPolicy.Observe(st) == CLinkClientPolicy::Verdict_Drop)
    {
      clstrReason = clPolicy.Reason();
      return tS;
    }
    for (const int tKnock : clKnocks)
      if (tKnock == tS)
      {
        const CLinkClientPolicy::EnumKnock e = clPolicy.Knock(true, st);
        clAnswers.push_back(e);
        if (e == CLinkClientPolicy::Knock_RefuseAndProbe)
          fnProbe(tS, st);
      }
  }
  return -1;
}

TEST_P(LinkPolicy, Rule)
{
  const Row &stRow = GetParam();
  qint64 tNow = 0;
  CLinkClientPolicy clPolicy([&tNow]() { return tNow; });
  std::vector<CLinkClientPolicy::EnumKnock> clAnswers;
  QString clstrReason;
  const int iDrop = RunClient(
      clPolicy, tNow, stRow.fnClient, stRow.clKnocks, stRow.iRunS, clAnswers, [](int, const Sample &) {},
      clstrReason);
  if (stRow.iDropByS < 0)
    EXPECT_EQ(iDrop, -1) << qPrintable(clstrReason);
  else
  {
    EXPECT_GE(iDrop, 30) << "dropped before 30 s of silence";
    EXPECT_LE(iDrop, stRow.iDropByS);
    EXPECT_TRUE(clstrReason.contains(QStringLiteral("took no data"))) << qPrintable(clstrReason);
  }
  EXPECT_EQ(clAnswers, stRow.clAnswers);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LinkPolicy,
    ::testing::Values(
        Row{"a quiet link with nothing to send is kept", [](int) { return Make(STATE, 0); }, {}, 600, -1, {}},
        Row{"a reader with records flowing is kept", Reader, {}, 600, -1, {}},
        Row{"a reading client whose link pauses 20 s is kept",
            [](int tS)
            {
              // Nothing is taken from second 30 to 50; then the backlog goes.
              const int tTaken = tS < 30 ? tS : (tS < 50 ? 30 : tS);
              return Make(STATE + RATE * quint64(tTaken), qint64(RATE) * (tS - tTaken) + 1);
            },
            {},
            300,
            -1,
            {}},
        Row{"bytes wait and none is taken for 30 s: dropped",
            [](int tS) { return Make(STATE + RATE * quint64(std::min(tS, 10)), tS > 10 ? 5000 : 0); },
            {},
            120,
            42,
            {}},
        Row{"a client that never reads while jobs run is gone within 45 s", NonReader, {}, 120, 45, {}},
        Row{"a knock while records show reading costs the reader nothing", Reader, {20, 30, 70, 130}, 200,
            -1, {R, R, R, R}},
        Row{"a reader not yet shown to read by the stream is tested on a knock", Reader, {3}, 60, -1, {P}}),
    [](const ::testing::TestParamInfo<Row> &stInfo) { return "Row" + std::to_string(stInfo.index); });

class LinkPolicyIdle : public ::testing::TestWithParam<IdleRow>
{
};

TEST_P(LinkPolicyIdle, Rule)
{
  const IdleRow &stRow = GetParam();
  qint64 tNow = 0;
  CLinkClientPolicy clPolicy([&tNow]() { return tNow; });
  IdleClient stClient{stRow.bReads, stRow.bWindowKnown, {}};
  std::vector<CLinkClientPolicy::EnumKnock> clAnswers;
  std::vector<int> clProbesAt;
  QString clstrReason;
  const int iDrop = RunClient(
      clPolicy, tNow, [&stClient](int tS) { return stClient.At(tS); }, stRow.clKnocks, stRow.iRunS, clAnswers,
      [&](int tS, const Sample &st)
      {
        clPolicy.Probe_Queued(st, CLinkClientPolicy::ProbeBytesMax);
        stClient.clProbes.emplace_back(tS + 1, CLinkClientPolicy::ProbeBytesMax);
        clProbesAt.push_back(tS);
      },
      clstrReason);
  if (stRow.iDropByS < 0)
    EXPECT_EQ(iDrop, -1) << qPrintable(clstrReason);
  else
  {
    ASSERT_GE(iDrop, 0) << "never dropped";
    EXPECT_LE(iDrop, stRow.iDropByS);
    EXPECT_TRUE(clstrReason.contains(QString::fromLatin1(stRow.pszReason))) << qPrintable(clstrReason);
  }
  EXPECT_EQ(clProbesAt, stRow.clProbesAt);
}

// Knocks every iStep seconds from iFrom to iTo.
std::vector<int> Knocks(int iFrom, int iTo, int iStep)
{
  std::vector<int> cl;
  for (int t = iFrom; t <= iTo; t += iStep)
    cl.push_back(t);
  return cl;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LinkPolicyIdle,
    ::testing::Values(
        // The first test fits its buffer; the second, a minute later, does
        // not, and its closed window ends it.
        IdleRow{"an idle client that never reads is gone within 90 s of a knock", false, true, Knocks(5, 200, 1), 200,
                5 + 90, {5, 65}, "window is closed"},
        IdleRow{"an idle reader is tested at most once a minute and kept", true, true, Knocks(5, 200, 10), 200, -1,
                {5, 65, 125, 185}, ""},
        // Without the window only the silence limit is left.
        IdleRow{"without the window an idle non-reader goes by the silence limit", false, false, Knocks(5, 200, 1),
                200, 65 + 32, {5, 65}, "took no data"}),
    [](const ::testing::TestParamInfo<IdleRow> &stInfo) { return "Row" + std::to_string(stInfo.index); });

// Admit and the unsent test: the slot is free, or the previous test has
// not gone out yet.
TEST(LinkPolicyKnock, FreeSlotAdmitsAndAnUnsentTestIsNeverFollowedByAnother)
{
  qint64 tNow = 0;
  CLinkClientPolicy clPolicy([&tNow]() { return tNow; });
  EXPECT_EQ(clPolicy.Knock(false, Make(0, 0)), CLinkClientPolicy::Knock_Admit);
  clPolicy.Start(Make(STATE, 0));
  const Sample stIdle = Make(STATE, 0);
  ASSERT_EQ(clPolicy.Observe(stIdle), CLinkClientPolicy::Verdict_Keep);
  ASSERT_EQ(clPolicy.Knock(true, stIdle), CLinkClientPolicy::Knock_RefuseAndProbe);
  clPolicy.Probe_Queued(stIdle, 60000);
  // The test stays unsent (the window is closed, the link is down) for
  // 25 s: a knock after the minute still brings no second test, and the
  // silence rule has not run out yet.
  const Sample stStuck = Make(STATE, 60000, 0);
  for (tNow = 1000; tNow <= 25000; tNow += 1000)
    ASSERT_EQ(clPolicy.Observe(stStuck), CLinkClientPolicy::Verdict_Keep) << tNow;
  // The backlog moves again slowly: the test is still not all taken.
  for (quint64 i = 1; tNow <= 90000; tNow += 1000, ++i)
  {
    const Sample st = Make(STATE + 500 * i, qint64(60000 - 500 * i), 500);
    ASSERT_EQ(clPolicy.Observe(st), CLinkClientPolicy::Verdict_Keep) << tNow;
    if (tNow == 70000)
    {
      EXPECT_EQ(clPolicy.Knock(true, st), CLinkClientPolicy::Knock_Refuse);
    }
  }
}
} // namespace
