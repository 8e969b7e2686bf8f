// The link server's keep / drop / admit rules, driven every half second with
// a scripted client and a clock the test moves: one row per rule. The
// scripted clients behave as Linux does on loopback (measured): a client that
// never reads takes a slow stream in without end while its window stays
// where it was, its window closes under a fast one, and a burst it cannot
// read shrinks its window by the burst; a reader's window comes back.
#include "LinkClientPolicy.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_link_policy_cpp
{

namespace
{
using Sample = CLinkClientPolicy::StructSample;
using Policy = CLinkClientPolicy;

constexpr quint32 WINDOW = 128 * 1024;
constexpr quint64 STATE = 6000; // the whole state a client gets first
constexpr qint64 STEP_MS = 500;

Sample Make(quint64 ullAcked, qint64 llWaiting, quint32 ulWindow = WINDOW, bool bKnown = true)
{
  Sample st;
  st.ullAcked = ullAcked;
  st.llWaiting = llWaiting;
  st.ulWindow = ulWindow;
  st.bWindowKnown = bKnown;
  return st;
}

// A scripted client: the stream sends llRate bytes a second from second 0,
// after the state; reading tests come on top.
struct ScriptedClient
{
  enum EnumKind
  {
    Reads,
    NeverReadsGrowing, // its kernel takes the stream in without end
    NeverReadsFixed,   // its buffer holds ullCapacity bytes
  };
  EnumKind eKind = Reads;
  qint64 llRate = 0;
  int iPauseFromS = -1; // a reader takes nothing in [from, to)
  int iPauseToS = -1;
  qint64 llLinkRate = 0; // a reader's link carries this many bytes a second (0: no bound)
  quint64 ullCapacity = 128 * 1024;
  bool bWindowKnown = true;

  // What the server has sent, what the client's end took.
  quint64 ullStream = STATE;
  quint64 ullProbes = 0;
  quint64 ullAcked = 0;

  void Step(qint64 tMs)
  {
    ullStream = STATE + quint64(llRate * tMs / 1000);
    const quint64 ullSent = ullStream + ullProbes;
    switch (eKind)
    {
    case Reads:
    {
      const bool bPaused = tMs >= iPauseFromS * 1000LL && tMs < iPauseToS * 1000LL;
      if (bPaused)
        break;
      const quint64 ullMore = ullSent - ullAcked;
      ullAcked += llLinkRate > 0 ? std::min<quint64>(ullMore, quint64(llLinkRate * STEP_MS / 1000)) : ullMore;
      break;
    }
    case NeverReadsGrowing:
      // The stream goes in; a test fills what the window offered.
      ullAcked = ullStream + std::min<quint64>(ullProbes, WINDOW);
      break;
    case NeverReadsFixed:
      ullAcked = std::min(ullSent, ullCapacity);
      break;
    }
  }
  Sample Now() const
  {
    const quint64 ullSent = ullStream + ullProbes;
    const qint64 llWaiting = qint64(ullSent - ullAcked);
    quint32 ulWindow = WINDOW;
    if (eKind == NeverReadsGrowing)
      ulWindow = WINDOW - quint32(std::min<quint64>(ullProbes, WINDOW));
    else if (eKind == NeverReadsFixed)
      ulWindow = quint32(ullCapacity - ullAcked);
    else if (llWaiting > 0 && llLinkRate == 0)
      ulWindow = 0; // paused: what came filled the window
    return Make(ullAcked, llWaiting, ulWindow, bWindowKnown);
  }
};

struct Row
{
  const char *pszRule;
  ScriptedClient stClient;
  std::vector<double> clKnocks; // seconds at which a second client knocks
  int iRunS;
  int iDropFromS; // -1: kept for the whole run
  int iDropByS;
  const char *pszReason;       // part of the reason for a drop
  std::vector<int> clProbesAt; // seconds of the knocks that bring a reading test
};

// A failing row names its rule.
void PrintTo(const Row &stRow, std::ostream *pOs)
{
  *pOs << stRow.pszRule;
}

// Knocks every dStep seconds from dFrom to dTo.
std::vector<double> Knocks(double dFrom, double dTo, double dStep)
{
  std::vector<double> cl;
  for (double t = dFrom; t <= dTo + 1e-9; t += dStep)
    cl.push_back(t);
  return cl;
}

ScriptedClient Client(ScriptedClient::EnumKind eKind, qint64 llRate)
{
  ScriptedClient st;
  st.eKind = eKind;
  st.llRate = llRate;
  return st;
}

class LinkPolicy : public ::testing::TestWithParam<Row>
{
};

TEST_P(LinkPolicy, Rule)
{
  const Row &stRow = GetParam();
  qint64 tNow = 0;
  Policy clPolicy([&tNow]() { return tNow; });
  ScriptedClient stClient = stRow.stClient;
  stClient.Step(0);
  clPolicy.Start(stClient.Now());
  std::vector<int> clProbesAt;
  int iDropMs = -1;
  QString clstrReason;
  size_t nKnock = 0;
  for (tNow = STEP_MS; tNow <= stRow.iRunS * 1000LL; tNow += STEP_MS)
  {
    stClient.Step(tNow);
    // The server looks every second, and at every knock.
    const bool bKnock = nKnock < stRow.clKnocks.size() && stRow.clKnocks[nKnock] * 1000 <= tNow;
    if (tNow % 1000 != 0 && !bKnock)
      continue;
    if (clPolicy.Observe(stClient.Now()) == Policy::Verdict_Drop)
    {
      iDropMs = int(tNow);
      clstrReason = clPolicy.Reason();
      break;
    }
    if (!bKnock)
      continue;
    ++nKnock;
    const Policy::EnumKnock eAnswer = clPolicy.Knock(true, stClient.Now());
    ASSERT_NE(eAnswer, Policy::Knock_Admit) << "admitted beside the served client";
    if (eAnswer == Policy::Knock_RefuseAndProbe)
    {
      clPolicy.Probe_Queued(stClient.Now(), Policy::ProbeBytesMax);
      stClient.ullProbes += Policy::ProbeBytesMax;
      clProbesAt.push_back(int(tNow / 1000));
    }
  }
  if (stRow.iDropByS < 0)
    EXPECT_EQ(iDropMs, -1) << qPrintable(clstrReason);
  else
  {
    ASSERT_GE(iDropMs, 0) << "never dropped";
    EXPECT_GE(iDropMs, stRow.iDropFromS * 1000) << "dropped before it was silent for the limit";
    EXPECT_LE(iDropMs, stRow.iDropByS * 1000);
    EXPECT_TRUE(clstrReason.contains(QString::fromLatin1(stRow.pszReason))) << qPrintable(clstrReason);
  }
  EXPECT_EQ(clProbesAt, stRow.clProbesAt);
}

ScriptedClient Paused(int iFromS, int iToS, qint64 llRate)
{
  ScriptedClient st = Client(ScriptedClient::Reads, llRate);
  st.iPauseFromS = iFromS;
  st.iPauseToS = iToS;
  return st;
}

ScriptedClient SlowLink(qint64 llLinkRate)
{
  ScriptedClient st = Client(ScriptedClient::Reads, 0);
  st.llLinkRate = llLinkRate;
  return st;
}

ScriptedClient WithoutWindow(ScriptedClient st)
{
  st.bWindowKnown = false;
  return st;
}

const char *const SILENT = "took no data";
const char *const HELD = "held the reading test unread";
constexpr qint64 SLOW = 3000;  // a slow job's stream, bytes a second
constexpr qint64 FAST = 40000; // the stream alone shows reading

INSTANTIATE_TEST_SUITE_P(
    Rows, LinkPolicy,
    ::testing::Values(
        Row{"a quiet link with nothing to send is kept", Client(ScriptedClient::Reads, 0), {}, 600, -1, -1, "", {}},
        Row{"a reader with records flowing is kept", Client(ScriptedClient::Reads, FAST), {}, 600, -1, -1, "", {}},
        Row{"a reading client whose link pauses 20 s is kept", Paused(30, 50, SLOW), {}, 300, -1, -1, "", {}},
        Row{"bytes wait and none is taken for 30 s: dropped", Paused(10, 1000, SLOW), {}, 120, 40, 42, SILENT, {}},
        Row{"a client that never reads a fast stream is gone within 45 s, unasked",
            Client(ScriptedClient::NeverReadsFixed, FAST),
            {},
            120,
            30,
            45,
            SILENT,
            {}},
        Row{"a client that never reads a slow stream is gone within 45 s of a knock",
            Client(ScriptedClient::NeverReadsGrowing, SLOW),
            Knocks(0.5, 120, 0.5),
            120,
            30,
            45,
            HELD,
            {0}},
        Row{"an idle client that never reads is gone within 90 s of a knock",
            Client(ScriptedClient::NeverReadsGrowing, 0),
            Knocks(5, 200, 1),
            200,
            35,
            5 + 90,
            HELD,
            {5}},
        Row{"an idle reader is tested at most once a minute and kept",
            Client(ScriptedClient::Reads, 0),
            Knocks(5, 200, 10),
            200,
            -1,
            -1,
            "",
            {5, 65, 125, 185}},
        Row{"a reader that the stream shows reading is never tested",
            Client(ScriptedClient::Reads, FAST),
            Knocks(15, 75, 0.5),
            120,
            -1,
            -1,
            "",
            {}},
        Row{"a reader of a slow stream is tested once a minute and kept",
            Client(ScriptedClient::Reads, SLOW),
            Knocks(1, 130, 0.5),
            140,
            -1,
            -1,
            "",
            {1, 61, 121}},
        Row{"a reader that pauses 20 s as the test comes is kept",
            Paused(5, 25, SLOW),
            Knocks(5, 5, 1),
            120,
            -1,
            -1,
            "",
            {5}},
        Row{"a reader on a slow link takes the test over 40 s and is kept",
            SlowLink(1600),
            Knocks(5, 100, 5),
            100,
            -1,
            -1,
            "",
            {5, 80}},
        // Without the window only the silence rule is left: the first test
        // fits the buffer, the second a minute later does not.
        Row{"without the window an idle non-reader goes by the silence limit",
            WithoutWindow(Client(ScriptedClient::NeverReadsFixed, 0)),
            Knocks(5, 200, 1),
            200,
            65 + 30,
            65 + 32,
            SILENT,
            {5, 65}}),
    [](const ::testing::TestParamInfo<Row> &stInfo) { return "Row" + std::to_string(stInfo.index); });

// Admit, and the unsent test: the slot is free, or the previous test has
// not gone out yet.
TEST(LinkPolicyKnock, FreeSlotAdmitsAndAnUnsentTestIsNeverFollowedByAnother)
{
  qint64 tNow = 0;
  Policy clPolicy([&tNow]() { return tNow; });
  EXPECT_EQ(clPolicy.Knock(false, Make(0, 0)), Policy::Knock_Admit);
  clPolicy.Start(Make(STATE, 0));
  const Sample stIdle = Make(STATE, 0);
  ASSERT_EQ(clPolicy.Observe(stIdle), Policy::Verdict_Keep);
  ASSERT_EQ(clPolicy.Knock(true, stIdle), Policy::Knock_RefuseAndProbe);
  clPolicy.Probe_Queued(stIdle, 60000);
  // The test stays unsent (the window is closed, the link is down) for
  // 25 s: a knock after the minute still brings no second test, and the
  // silence rule has not run out yet.
  const Sample stStuck = Make(STATE, 60000, 0);
  for (tNow = 1000; tNow <= 25000; tNow += 1000)
    ASSERT_EQ(clPolicy.Observe(stStuck), Policy::Verdict_Keep) << tNow;
  // The backlog moves again slowly: the test is still not all taken.
  for (quint64 i = 1; tNow <= 90000; tNow += 1000, ++i)
  {
    const Sample st = Make(STATE + 500 * i, qint64(60000 - 500 * i), 500);
    ASSERT_EQ(clPolicy.Observe(st), Policy::Verdict_Keep) << tNow;
    if (tNow == 70000)
    {
      EXPECT_EQ(clPolicy.Knock(true, st), Policy::Knock_Refuse);
    }
  }
}

// A backlog is no time for a test: it would come late, and the silence rule
// judges the client by the backlog already.
TEST(LinkPolicyKnock, NoTestBehindABacklog)
{
  qint64 tNow = 0;
  Policy clPolicy([&tNow]() { return tNow; });
  clPolicy.Start(Make(STATE, 0));
  tNow = 1000;
  const Sample stBacklog = Make(STATE, Policy::ProbeBacklogBytes, WINDOW);
  ASSERT_EQ(clPolicy.Observe(stBacklog), Policy::Verdict_Keep);
  EXPECT_EQ(clPolicy.Knock(true, stBacklog), Policy::Knock_Refuse);
  const Sample stLittle = Make(STATE, 141, WINDOW); // a record not yet acknowledged
  ASSERT_EQ(clPolicy.Observe(stLittle), Policy::Verdict_Keep);
  EXPECT_EQ(clPolicy.Knock(true, stLittle), Policy::Knock_RefuseAndProbe);
}

// The window is wanted (the keep-alive asks for it) only between the test
// being taken and the client's window coming back.
TEST(LinkPolicyKnock, WindowIsWantedWhileATakenTestIsJudged)
{
  qint64 tNow = 0;
  Policy clPolicy([&tNow]() { return tNow; });
  clPolicy.Start(Make(STATE, 0));
  tNow = 1000;
  ASSERT_EQ(clPolicy.Observe(Make(STATE, 0)), Policy::Verdict_Keep);
  ASSERT_EQ(clPolicy.Knock(true, Make(STATE, 0)), Policy::Knock_RefuseAndProbe);
  clPolicy.Probe_Queued(Make(STATE, 0), Policy::ProbeBytesMax);
  EXPECT_FALSE(clPolicy.Window_Wanted()) << "not taken yet";
  tNow = 2000;
  const quint64 ullTaken = STATE + Policy::ProbeBytesMax;
  ASSERT_EQ(clPolicy.Observe(Make(ullTaken, 0, WINDOW - 40000)), Policy::Verdict_Keep);
  EXPECT_TRUE(clPolicy.Window_Wanted());
  tNow = 12000;
  ASSERT_EQ(clPolicy.Observe(Make(ullTaken, 0, WINDOW)), Policy::Verdict_Keep);
  EXPECT_FALSE(clPolicy.Window_Wanted()) << "the reader's window came back";
  EXPECT_TRUE(clPolicy.Shown_Reading());
}
} // namespace
} // namespace test_link_policy_cpp
