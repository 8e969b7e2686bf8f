// The link server's log lines: a time stamp on each, a peer and a reason
// that are never empty, and the refusals of one address summed per minute.
#include "LinkLog.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_link_log_cpp
{

namespace
{
const QDateTime START(QDate(2026, 3, 1), QTime(10, 0, 0));

struct RefusalCase
{
  const char *pszRule;
  std::vector<std::pair<int, const char *>> clKnocks; // ms after START, address
  int iFlushAtMs;                                     // a last look at the sums
  std::vector<const char *> clLines;                  // expected lines, in order
};

class LinkLogRefusals : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(LinkLogRefusals, Lines)
{
  const RefusalCase &stCase = GetParam();
  QDateTime clNow = START;
  CLinkLog clLog([&clNow]() { return clNow; });
  QStringList clstrlLines;
  for (const auto &[iMs, pszAddress] : stCase.clKnocks)
  {
    clNow = START.addMSecs(iMs);
    clstrlLines << clLog.Flush(); // the watch looks every second
    clstrlLines << clLog.Refused(QString::fromLatin1(pszAddress), 40000);
  }
  clNow = START.addMSecs(stCase.iFlushAtMs);
  clstrlLines << clLog.Flush();
  QStringList clstrlExpected;
  for (const char *pszLine : stCase.clLines)
    clstrlExpected << QString::fromLatin1(pszLine);
  EXPECT_EQ(clstrlLines, clstrlExpected);
}

std::vector<std::pair<int, const char *>> Every500Ms(const char *pszAddress, int iCount, int iFromMs = 0)
{
  std::vector<std::pair<int, const char *>> cl;
  for (int i = 0; i < iCount; ++i)
    cl.emplace_back(iFromMs + 500 * i, pszAddress);
  return cl;
}

std::vector<std::pair<int, const char *>> Join(std::vector<std::pair<int, const char *>> clA,
                                               const std::vector<std::pair<int, const char *>> &clB)
{
  clA.insert(clA.end(), clB.begin(), clB.end());
  std::sort(clA.begin(), clA.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  return clA;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkLogRefusals,
    ::testing::Values(
        RefusalCase{"one refusal is one line at once", {{0, "10.0.0.7"}}, 59000,
                    {"10:00:00: TCP link: client 10.0.0.7:40000 refused, another one is served"}},
        // 240 knocks in two minutes: the first at once, then one sum a minute.
        RefusalCase{"a retrying viewer makes one line a minute",
                    Every500Ms("10.0.0.7", 240),
                    120000,
                    {"10:00:00: TCP link: client 10.0.0.7:40000 refused, another one is served",
                     "10:01:00: TCP link: client 10.0.0.7 refused 119 more times within 60 s, another one is served",
                     "10:02:00: TCP link: client 10.0.0.7 refused 120 more times within 60 s, another one is served"}},
        RefusalCase{"two addresses are summed apart",
                    Join(Every500Ms("10.0.0.7", 4), Every500Ms("10.0.0.8", 2, 250)),
                    60250,
                    {"10:00:00: TCP link: client 10.0.0.7:40000 refused, another one is served",
                     "10:00:00: TCP link: client 10.0.0.8:40000 refused, another one is served",
                     "10:01:00: TCP link: client 10.0.0.7 refused 3 more times within 60 s, another one is served",
                     "10:01:00: TCP link: client 10.0.0.8 refused 1 more times within 60 s, another one is served"}},
        // A quiet minute ends the sum: the next refusal is a line of its own.
        RefusalCase{"a refusal after a quiet minute is a line at once",
                    {{0, "10.0.0.7"}, {90000, "10.0.0.7"}},
                    91000,
                    {"10:00:00: TCP link: client 10.0.0.7:40000 refused, another one is served",
                     "10:01:30: TCP link: client 10.0.0.7:40000 refused, another one is served"}},
        // A knocker that gave up before it was answered has no address left.
        RefusalCase{"a knocker gone before its answer still has a peer",
                    {{0, ""}, {500, ""}},
                    60000,
                    {"10:00:00: TCP link: client (address unknown, gone before it was answered) refused, another one "
                     "is served",
                     "10:01:00: TCP link: clients whose address is unknown refused 1 more times within 60 s, another "
                     "one is served"}}));

TEST(LinkLog, EveryLineHasItsTimeStampAPeerAndAReason)
{
  const QDateTime clNow(QDate(2026, 3, 1), QTime(23, 59, 58));
  const CLinkLog clLog([&clNow]() { return clNow; });
  const struct
  {
    QString clstrLine;
    const char *pszExpected;
  } aCases[] = {
      {clLog.Line(QStringLiteral("client %1 served").arg(CLinkLog::Peer(QStringLiteral("::1"), 5))),
       "23:59:58: TCP link: client ::1:5 served"},
      {clLog.Line(QStringLiteral("client %1 left").arg(CLinkLog::Peer(QString(), 0))),
       "23:59:58: TCP link: client (address unknown, gone before it was answered) left"},
      {clLog.Line(QStringLiteral("client x lost: %1").arg(CLinkLog::Reason(QString()))),
       "23:59:58: TCP link: client x lost: no reason given by the system"},
      {clLog.Line(QStringLiteral("client x lost: %1").arg(CLinkLog::Reason(QStringLiteral("  ")))),
       "23:59:58: TCP link: client x lost: no reason given by the system"},
      {clLog.Line(QStringLiteral("client x lost: %1").arg(CLinkLog::Reason(QStringLiteral("Connection reset")))),
       "23:59:58: TCP link: client x lost: Connection reset"},
  };
  for (const auto &stCase : aCases)
    EXPECT_EQ(stCase.clstrLine, QString::fromLatin1(stCase.pszExpected));
}
} // namespace
} // namespace test_link_log_cpp
