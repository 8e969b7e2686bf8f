// The time tree of one record assignment: days, hours, minutes and seconds
// that hold stored measurements, in UTC.
#include "SQLget.h"
#include "SqlStoreTestSupport.h"

// This file's own names: test programs compile several test files as one unit.
namespace test_sql_timetree_cpp
{

using namespace SqlStoreTest;

namespace
{
// 2024-03-03 00:00:00 UTC
constexpr qint64 tMarch3 = Q_INT64_C(1709424000000);
constexpr qint64 tDay = 86400000;
constexpr qint64 tHour = 3600000;
constexpr qint64 tMinute = 60000;

// Fixture over the shared store session: Store imports measurements for location 7 and assignment
// 12, and Tree reads that same pair back through the session's reader unless a test names another
// location.
class SqlTimeTree : public SqlStore
{
protected:
  // A fatal assertion in here ends only this helper, so after a failed import the test goes on to
  // its Tree checks.
  void Store(const std::vector<qint64> &clTimes)
  {
    // The counter gives each call its own header number, 0xB1 for the first. The assignment
    // repeats 5 and 0x77 from the two records before it, and its 12 must match the one in each
    // measurement and in Tree.
    File clFile = {Header(0xB1 + m_ullFiles++, 7, tJune), RecordCfg(5), SdrInfo(0x77), AssignRecord(12, 7, 5, 0x77)};
    for (const qint64 t : clTimes)
      clFile.push_back(Measurement(t, 12));
    ASSERT_EQ(Import(clFile), "");
  }

  // Period starts as UTC texts, or "failed".
  QStringList Tree(quint8 ucMode, qint64 tFrom = SqlNoBound, qint64 tTo = SqlNoBound, quint32 ulLocationNr = 7)
  {
    QList<QDateTime> clList;
    // A failed read becomes a one-entry list, which keeps it distinct from a successful read that
    // finds no periods.
    if (!m_clSession.Reader()->GetTimeTree(clList, tFrom, tTo, ucMode, ulLocationNr, 12))
      return {QStringLiteral("failed")};
    QStringList clOut;
    for (const QDateTime &clTime : clList)
    {
      // The text below carries no time zone, so a local time with the same clock reading would
      // pass unnoticed without this check.
      EXPECT_EQ(clTime.timeSpec(), Qt::UTC);
      clOut << clTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    }
    return clOut;
  }

  quint64 m_ullFiles = 0;
};

TEST_F(SqlTimeTree, DaysThatHoldData)
{
  // March 4 lies between the two measurements and has none, so it must be missing from the list.
  Store({tMarch3 + 10 * tHour, tMarch3 + 2 * tDay + 5 * tHour});
  EXPECT_EQ(Tree(SqlTimeTree_Days), (QStringList{"2024-03-03 00:00:00.000", "2024-03-05 00:00:00.000"}));
  // A given range narrows the walk.
  EXPECT_EQ(Tree(SqlTimeTree_Days, tMarch3 + tDay, tMarch3 + 3 * tDay), QStringList{"2024-03-05 00:00:00.000"});
}

TEST_F(SqlTimeTree, LastMeasurementAtMidnightListsItsDay)
{
  // The second time is the first millisecond of March 4 and also the end of the data; a walk that
  // left out its end point would lose that day.
  Store({tMarch3 + 23 * tHour, tMarch3 + tDay});
  EXPECT_EQ(Tree(SqlTimeTree_Days), (QStringList{"2024-03-03 00:00:00.000", "2024-03-04 00:00:00.000"}));
}

TEST_F(SqlTimeTree, EveryLevelAcrossMidnight)
{
  const qint64 tMidnight = tMarch3 + tDay;
  // In order: 23:59:59.500, 23:58:59.000, 00:00:00.200, 00:00:01.999 and 00:03:00.000, so the
  // input is not sorted by time.
  Store({tMidnight - 500, tMidnight - 61000, tMidnight + 200, tMidnight + 1999, tMidnight + 3 * tMinute});

  EXPECT_EQ(Tree(SqlTimeTree_Days), (QStringList{"2024-03-03 00:00:00.000", "2024-03-04 00:00:00.000"}));
  // The start time may be any moment of the wanted period: one millisecond before midnight selects
  // March 3, whose only hour with data is 23.
  EXPECT_EQ(Tree(SqlTimeTree_Hours, tMidnight - 1), QStringList{"2024-03-03 23:00:00.000"});
  EXPECT_EQ(Tree(SqlTimeTree_Hours, tMidnight + 5 * tHour), QStringList{"2024-03-04 00:00:00.000"});
  EXPECT_EQ(Tree(SqlTimeTree_Minutes, tMidnight - 1),
            (QStringList{"2024-03-03 23:58:00.000", "2024-03-03 23:59:00.000"}));
  EXPECT_EQ(Tree(SqlTimeTree_Minutes, tMidnight + 10 * tMinute),
            (QStringList{"2024-03-04 00:00:00.000", "2024-03-04 00:03:00.000"}));
  EXPECT_EQ(Tree(SqlTimeTree_Seconds, tMidnight - 1), QStringList{"2024-03-03 23:59:59.000"});
  EXPECT_EQ(Tree(SqlTimeTree_Seconds, tMidnight + 59999),
            (QStringList{"2024-03-04 00:00:00.000", "2024-03-04 00:00:01.000"}));
  // With both bounds given, this level lists hours across days, where the plain hour level stays
  // within one.
  EXPECT_EQ(Tree(SqlTimeTree_HourRange, 0, std::numeric_limits<qint64>::max()),
            (QStringList{"2024-03-03 23:00:00.000", "2024-03-04 00:00:00.000"}));
}

TEST_F(SqlTimeTree, HoursMinutesAndSecondsOfAPeriod)
{
  const qint64 tTen = tMarch3 + 10 * tHour;
  const qint64 t1234 = tMarch3 + 12 * tHour + 34 * tMinute;
  // The times 12:34:05.000 and 12:34:05.900 share a second, which must be listed once.
  Store({tTen + 15 * tMinute, tTen + 45 * tMinute, t1234 + 5000, t1234 + 5900, t1234 + 56789});
  EXPECT_EQ(Tree(SqlTimeTree_Hours, tMarch3 + 7), (QStringList{"2024-03-03 10:00:00.000", "2024-03-03 12:00:00.000"}));
  EXPECT_EQ(Tree(SqlTimeTree_Minutes, tTen + 59 * tMinute),
            (QStringList{"2024-03-03 10:15:00.000", "2024-03-03 10:45:00.000"}));
  EXPECT_EQ(Tree(SqlTimeTree_Seconds, t1234 + 56789),
            (QStringList{"2024-03-03 12:34:05.000", "2024-03-03 12:34:56.000"}));
  // Minute 12:35 holds nothing, which gives an empty list and not a failure.
  EXPECT_EQ(Tree(SqlTimeTree_Seconds, t1234 + tMinute), QStringList{});
}

TEST_F(SqlTimeTree, NoDataNoTablesAndUnknownLevels)
{
  // An assignment without measurements keeps the empty span the store gives
  // it: an empty tree, no failure.
  ASSERT_EQ(Import({Header(0xB0, 7, tJune), RecordCfg(5), SdrInfo(0x77), AssignRecord(12, 7, 5, 0x77)}), "");
  Exec("UPDATE AssignRecord_Table SET DataStart = 2000, DataEnd = 1000;");
  EXPECT_EQ(Tree(SqlTimeTree_Days), QStringList{});

  EXPECT_EQ(Tree(SqlTimeTree_Minutes, tMarch3, tMarch3, 99), QStringList{"failed"});
  EXPECT_TRUE(m_clSession.Reader()->LastError().startsWith(
      "Can not get data from SQL-DB: (IsUniqueHistgramTime() no such table"))
      << m_clSession.Reader()->LastError().toStdString();
  EXPECT_EQ(Tree(SqlTimeTree_Days, tMarch3, tMarch3 + tDay, 99), QStringList{"failed"});
  EXPECT_TRUE(m_clSession.Reader()->LastError().startsWith("Can not get data from SQL-DB: (UniqueAndInRange) "));
  // Location 7 was imported above, so here it is the level 7 that makes the read fail.
  EXPECT_EQ(Tree(7, tMarch3, tMarch3), QStringList{"failed"});
}
} // namespace
} // namespace test_sql_timetree_cpp
