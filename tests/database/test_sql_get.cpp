// The reader of the measurement database on data stored by the record store:
// lists, single rows, measurement ranges, first/last and neighbouring times.
#include "SQLget.h"
#include "SqlStoreTestSupport.h"

// This file's own names: test programs compile several test files as one unit.
namespace test_sql_get_cpp
{

using namespace SqlStoreTest;

namespace
{
// Measurement times in these tests are written as offsets from this instant, and Times() subtracts
// it again. It falls on a whole second, which the one-second test relies on: offsets 0 to 999
// share its second, while -1 and 1000 do not.
constexpr qint64 tNoon = Q_INT64_C(1718884800000); // 2024-06-20 12:00:00 UTC

// Each test fills the database through Import, the same path a measurement file takes, and then
// asks the session's reader. Expected values therefore cover both storing and reading. Columns are
// changed with Exec only where an import would not give the wanted state.
class SqlGet : public SqlStore
{
protected:
  // Fetches the reader from the session on each call instead of keeping a reference, and
  // dereferences it unchecked, so the session must be open.
  CSQLget &Get() { return *m_clSession.Reader(); }

  // One location (7) with one assignment (12) of record configuration 5 on
  // receiver 0x77, plus the measurements given.
  void StoreMeasurements(const std::vector<qint64> &clTimes, quint64 ullMagic = 0xA1, quint32 ulSdrNr = 0x77)
  {
    // The configuration and the receivers stand before the assignment that refers to them.
    // Receiver 0x78 is stored too, so that a caller can pass it as ulSdrNr and have measurements
    // from a receiver other than the assigned one.
    File clFile = {Header(ullMagic, 7, tJune), RecordCfg(5), SdrInfo(0x77), SdrInfo(0x78, "AS-124"),
                   AssignRecord(12, 7, 5, 0x77)};
    for (const qint64 t : clTimes)
      clFile.push_back(Measurement(t, 12, 5, ulSdrNr));
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
    // whatever was stored.
    ASSERT_EQ(Import(clFile), "");
  }

  // Gives the times in list order as milliseconds after tNoon, so that one comparison checks the
  // selection and the sorting together.
  static std::vector<qint64> Times(const QList<StructSqlMeasureItem> &clList)
  {
    std::vector<qint64> clOut;
    for (const StructSqlMeasureItem &stItem : clList)
      clOut.push_back(stItem.MeasureTime - tNoon);
    return clOut;
  }
};

TEST_F(SqlGet, ListsOfTheFixedTables)
{
  QList<StructSqlSdrItem> clSdrs;
  // An empty receiver table answers false, unlike a measurement range without rows, which answers
  // true with an empty list.
  EXPECT_FALSE(Get().GetList_SdrHw(clSdrs, QString())) << "an empty receiver table";
  EXPECT_TRUE(clSdrs.isEmpty());

  StoreMeasurements({tNoon});
  ASSERT_EQ(Import({Header(0xA2, 8, tJune + 1000, "Hill", 0x5001, "/data/hill.mf"), SdrInfo(0x90, "RT-1")}), "");
  // 144 is 0x90, the receiver of the second file. Only the column is changed; the stored frame
  // keeps its imported content, which the SdrData comparison below depends on.
  Exec("UPDATE Sdr_Table SET SdrHw = 'RTL-SDR' WHERE SdrNr = 144;");

  QList<StructSqlLocationItem> clLocations;
  ASSERT_TRUE(Get().GetList_Location(clLocations));
  ASSERT_EQ(clLocations.size(), 2);
  EXPECT_EQ(clLocations[0].LocationNr, 7u);
  EXPECT_EQ(clLocations[0].LocationName, "Roof");
  EXPECT_EQ(clLocations[1].LocationName, "Hill");

  // A file row without a name is not listed.
  Exec("UPDATE File_Table SET FileName = '' WHERE FileMagic = 162;");
  // FileMagic 162 is 0xA2, the file of "Hill", so only the file 0xA1 of "Roof" remains to be
  // listed.
  QList<StructSqlFileItem> clFiles;
  ASSERT_TRUE(Get().GetList_File(clFiles));
  ASSERT_EQ(clFiles.size(), 1);
  EXPECT_EQ(clFiles[0].FileMagic, 0xA1u);
  EXPECT_EQ(clFiles[0].LocationNr, 7u);
  EXPECT_EQ(clFiles[0].DeviceNr, 0x5000u);
  EXPECT_EQ(clFiles[0].FileCreateTime, tJune);

  // An empty hardware text means no filter: 0x77, 0x78 and 0x90 are all returned. The next call
  // reuses the list and ends with one entry, so a call replaces the old content rather than
  // appending to it.
  ASSERT_TRUE(Get().GetList_SdrHw(clSdrs, QString()));
  EXPECT_EQ(clSdrs.size(), 3);
  ASSERT_TRUE(Get().GetList_SdrHw(clSdrs, QStringLiteral("RTL-SDR")));
  ASSERT_EQ(clSdrs.size(), 1);
  EXPECT_EQ(clSdrs[0].SdrNr, 0x90u);
  EXPECT_EQ(clSdrs[0].SdrSer, "RT-1");
  EXPECT_EQ(clSdrs[0].SdrData, Frame(*SdrInfo(0x90, "RT-1")));
  // A hardware text with SQL in it is only a value.
  EXPECT_FALSE(Get().GetList_SdrHw(clSdrs, QStringLiteral("x' OR '1'='1")));
  // The list still held one receiver from the call before; a call that finds nothing must empty it
  // as well.
  EXPECT_TRUE(clSdrs.isEmpty());
}

TEST_F(SqlGet, AssignmentsWithLimitLocationAndDecodedStatus)
{
  // The three assignments differ in AddTime and location: 14 is the oldest and belongs to location
  // 8, while 12 and 13 belong to location 7, with 13 added at tJune + 10. The numbers thus do not
  // follow the time order, and sorting by number would give 12 first.
  Record pFirst = AssignRecord(12, 7, 5, 0x77);
  pFirst->stAssignRecord.ullVisibleStatus = 0x3F;
  Record pSecond = AssignRecord(13, 7, 5, 0x77);
  pSecond->stAssignRecord.AddTime = tJune + 10;
  Record pOther = AssignRecord(14, 8, 5, 0x77);
  pOther->stAssignRecord.AddTime = tJune - 100000;
  ASSERT_EQ(Import({Header(0xA1, 7, tJune), RecordCfg(5), SdrInfo(0x77), EventCfg(9), pFirst, pSecond,
                    AssignEvent(31, 7, 9, 12)}),
            "");
  ASSERT_EQ(Import({Header(0xA2, 8, tJune, "Hill", 0x5001, "/data/hill.mf"), pOther}), "");

  QList<StructSqlAssignRecordItem> clList;
  // SqlNoBound, limit 0 and location 0 each switch off their condition, so the assignments of both
  // locations come back.
  ASSERT_TRUE(Get().GetList_AssignRecord(clList, SqlNoBound, 0, 0));
  ASSERT_EQ(clList.size(), 3);
  EXPECT_EQ(clList[0].AssignRecordNr, 14u) << "ascending AddTime over every location";
  EXPECT_EQ(clList[1].AssignRecordNr, 12u);
  EXPECT_EQ(clList[1].ullVisibleStatus, 0x3Fu);
  EXPECT_EQ(clList[1].SdrReceiver, 1);
  EXPECT_EQ(clList[1].SdrStream, 2);
  EXPECT_EQ(clList[1].SdrGain, -32768);
  EXPECT_EQ(clList[1].AssignRecordData, Frame(*pFirst));

  // The time is an upper bound on AddTime, not a start: 13 at tJune + 10 is cut off, and 14,
  // although older, is dropped by the location filter. Only 12 is left.
  ASSERT_TRUE(Get().GetList_AssignRecord(clList, tJune, 0, 7));
  ASSERT_EQ(clList.size(), 1);
  EXPECT_EQ(clList[0].AssignRecordNr, 12u);
  ASSERT_TRUE(Get().GetList_AssignRecord(clList, SqlNoBound, 1, 7));
  ASSERT_EQ(clList.size(), 1);

  // A frame that does not decode still gives the row, with status 0.
  Exec("UPDATE AssignRecord_Table SET AssignRecordData = x'00000020FF00DEADBEEF0102030405060708090A0B0C0D0E0F10111213"
       "1415' WHERE AssignRecordNr = 12;");
  // The visible status is taken from the frame and not from a column of its own, so overwriting
  // the frame is enough to lose the 0x3F seen above.
  StructSqlAssignRecordItem stItem;
  ASSERT_TRUE(Get().GetList_AssignRecord_Nr(7, 12, stItem));
  EXPECT_EQ(stItem.ullVisibleStatus, 0u);
  // A number that is not stored gives false, which tells it apart from the row with an undecodable
  // frame.
  EXPECT_FALSE(Get().GetList_AssignRecord_Nr(7, 99, stItem));

  QList<StructSqlAssignEventItem> clEvents;
  ASSERT_TRUE(Get().GetList_AssignEvent(clEvents, SqlNoBound, 100, 7));
  ASSERT_EQ(clEvents.size(), 1);
  // Event assignment 31 refers to record assignment 12 and event configuration 9; both links must
  // survive the round trip.
  EXPECT_EQ(clEvents[0].AssignRecordNr, 12u);
  EXPECT_EQ(clEvents[0].EventCfgNr, 9u);

  StructSqlCfgItem stCfg;
  ASSERT_TRUE(Get().GetList_RecordCfg(7, 5, stCfg));
  EXPECT_EQ(stCfg.clstrName, "Band scan");
  EXPECT_EQ(stCfg.lCfgType, RecordCfgType_Spectrum);
  EXPECT_EQ(stCfg.clSettings, Frame(*RecordCfg(5)));
  ASSERT_TRUE(Get().GetList_EventCfg(7, 9, stCfg));
  EXPECT_EQ(stCfg.clstrName, "Noise watch");
  // Number 9 exists at location 7 only as an event configuration. Both kinds fill the same item
  // type, so a lookup in the wrong table would go unnoticed without this check.
  EXPECT_FALSE(Get().GetList_RecordCfg(7, 9, stCfg));
  EXPECT_FALSE(Get().GetList_RecordCfg(8, 5, stCfg)) << "another location's configuration";
  StructSqlSdrItem stSdr;
  ASSERT_TRUE(Get().GetList_Sdr(0x77, stSdr));
  EXPECT_EQ(stSdr.SdrHw, "Airspy R2");
}

TEST_F(SqlGet, MeasurementRanges)
{
  // Twenty measurements one second apart, at offsets 0 to 19000.
  std::vector<qint64> clTimes;
  for (int i = 0; i < 20; ++i)
    clTimes.push_back(tNoon + i * 1000);
  StoreMeasurements(clTimes);

  QList<StructSqlMeasureItem> clList;
  // With no start and a limit of 10, rows are taken backwards from the end: offsets 15000 down to
  // 6000. The order is newest first even though the last argument is false.
  ASSERT_TRUE(Get().GetList_Measurement(clList, SqlNoBound, tNoon + 15000, 10, 7, 12, false));
  EXPECT_EQ(Times(clList), (std::vector<qint64>{15000, 14000, 13000, 12000, 11000, 10000, 9000, 8000, 7000, 6000}))
      << "only an end: the newest up to it, newest first";
  // Both ends are inclusive, and limit 0 means no limit. With a start given, the last argument
  // decides the order: false is oldest first, true newest first.
  ASSERT_TRUE(Get().GetList_Measurement(clList, tNoon + 3000, tNoon + 5000, 0, 7, 12, false));
  EXPECT_EQ(Times(clList), (std::vector<qint64>{3000, 4000, 5000}));
  ASSERT_TRUE(Get().GetList_Measurement(clList, tNoon + 3000, tNoon + 5000, 0, 7, 12, true));
  EXPECT_EQ(Times(clList), (std::vector<qint64>{5000, 4000, 3000}));
  // Stops the test before clList[0] is read from an empty list. In the newest-first list that
  // entry is the one at 5000, whose frame is compared below.
  ASSERT_FALSE(clList.isEmpty());
  EXPECT_EQ(clList[0].LocationNr, 7u);
  EXPECT_EQ(clList[0].FileNr, 1u);
  EXPECT_EQ(clList[0].DeviceNr, 0x5000u);
  EXPECT_EQ(clList[0].MeasureTemp, -12);
  EXPECT_EQ(clList[0].MeasureFreq1, 88000000u);
  EXPECT_EQ(clList[0].MeasureData, Frame(*Measurement(tNoon + 5000, 12)));

  // A stored frame of 8 bytes or less is left out.
  Exec(QStringLiteral("UPDATE Measurement_7_Table SET MeasureData = x'0102030405060708' WHERE MeasureTime = %1;")
           .arg(tNoon + 4000));
  // The shortened row at 4000 disappears without failing the call; its neighbours at 3000 and 5000
  // are still returned.
  ASSERT_TRUE(Get().GetList_Measurement(clList, tNoon + 3000, tNoon + 5000, 0, 7, 12, false));
  EXPECT_EQ(Times(clList), (std::vector<qint64>{3000, 5000}));

  ASSERT_TRUE(Get().GetList_Measurement(clList, tNoon, tNoon + 60000, 0, 7, 13, false));
  EXPECT_TRUE(clList.isEmpty()) << "another assignment";
  // Location 99 has no measurement table. That is a failed query, reported by false and LastError,
  // whereas an assignment without rows gives true and an empty list.
  EXPECT_FALSE(Get().GetList_Measurement(clList, tNoon, tNoon + 60000, 0, 99, 12, false));
  EXPECT_TRUE(Get().LastError().startsWith("Can not get data from SQL-DB: (GetList) no such table"))
      << Get().LastError().toStdString();
}

TEST_F(SqlGet, MeasurementsOfOneSecondBySdr)
{
  // Built by hand because the measurements alternate between two receivers, while
  // StoreMeasurements uses one receiver for all of them.
  File clFile = {Header(0xA1, 7, tJune), RecordCfg(5), SdrInfo(0x77), SdrInfo(0x78, "AS-124"),
                 AssignRecord(12, 7, 5, 0x77)};
  // 11:59:59.999 and 12:00:01.000 lie outside the second of 12:00:00.750.
  for (const auto &[tOffset, ulSdr] :
       std::vector<std::pair<qint64, quint32>>{{-1, 0x77}, {0, 0x78}, {400, 0x77}, {999, 0x78}, {1000, 0x77}})
    clFile.push_back(Measurement(tNoon + tOffset, 12, 5, ulSdr));
  ASSERT_EQ(Import(clFile), "");

  QList<StructSqlMeasureItemNoBlob> clList;
  // The time asked for is widened to its whole second, so offset 750 finds 0, 400 and 999. The
  // rows come ordered by receiver first: 0x77 at 400 precedes 0x78 at 0.
  ASSERT_TRUE(Get().GetList_Measurement_Sdr(clList, tNoon + 750, 7, 12));
  ASSERT_EQ(clList.size(), 3);
  EXPECT_EQ(clList[0].SdrNr, 0x77u);
  EXPECT_EQ(clList[0].MeasureTime, tNoon + 400);
  EXPECT_EQ(clList[1].SdrNr, 0x78u);
  EXPECT_EQ(clList[2].SdrNr, 0x78u);
  EXPECT_EQ(clList[0].LocationNr, 7u);
  EXPECT_EQ(clList[0].RecordCfgType, quint32(MeasurementSubKind_SpectrumAvg));
}

TEST_F(SqlGet, FirstAndLastTimes)
{
  // A location whose tables exist but hold no measurement.
  ASSERT_EQ(Import({Header(0xA1, 7, tJune), RecordCfg(5), SdrInfo(0x77), AssignRecord(12, 7, 5, 0x77)}), "");
  // Preset to 0 so that the -1 expected below can only come from the call.
  qint64 tMin = 0;
  qint64 tMax = 0;
  // The two queries answer "no measurements" differently: the location query returns false, the
  // one for a single record true. Both set the times to -1, so a caller of the second must look at
  // the times and not only at the result.
  EXPECT_FALSE(Get().GetData_Time_MinMax_Location(7, tMin, tMax));
  EXPECT_EQ(std::make_pair(tMin, tMax), std::make_pair(qint64(-1), qint64(-1)));
  EXPECT_TRUE(Get().GetData_Time_MinMax_LocationRecord(7, 12, tMin, tMax));
  EXPECT_EQ(std::make_pair(tMin, tMax), std::make_pair(qint64(-1), qint64(-1)));

  // The second file brings only measurements; they refer to assignment 12 stored by the first. It
  // becomes file number 2, which the query by file uses below.
  ASSERT_EQ(Import({Header(0xA2, 7, tJune), Measurement(tNoon + 5, 12), Measurement(tNoon + 9000, 12)}), "");
  EXPECT_TRUE(Get().GetData_Time_MinMax_Location(7, tMin, tMax));
  EXPECT_EQ(std::make_pair(tMin, tMax), std::make_pair(tNoon + 5, tNoon + 9000));
  EXPECT_TRUE(Get().GetData_Time_MinMax_LocationRecord(7, 12, tMin, tMax));
  EXPECT_EQ(std::make_pair(tMin, tMax), std::make_pair(tNoon + 5, tNoon + 9000));
  EXPECT_TRUE(Get().Time_MinMax_File(7, 2, tMin, tMax));
  EXPECT_EQ(std::make_pair(tMin, tMax), std::make_pair(tNoon + 5, tNoon + 9000));
  EXPECT_FALSE(Get().Time_MinMax_File(7, 1, tMin, tMax)) << "the first file holds no measurement";

  // Another record's measurements, before and after, leave the span of 12 as it is.
  ASSERT_EQ(Import({Header(0xA3, 7, tJune), AssignRecord(13, 7, 5, 0x77), Measurement(tNoon - 60000, 13),
                    Measurement(tNoon + 70000, 13)}),
            "");
  EXPECT_TRUE(Get().GetData_Time_MinMax_LocationRecord(7, 12, tMin, tMax));
  EXPECT_EQ(std::make_pair(tMin, tMax), std::make_pair(tNoon + 5, tNoon + 9000));
  EXPECT_TRUE(Get().GetData_Time_MinMax_LocationRecord(7, 13, tMin, tMax));
  EXPECT_EQ(std::make_pair(tMin, tMax), std::make_pair(tNoon - 60000, tNoon + 70000));
  EXPECT_TRUE(Get().GetData_Time_MinMax_LocationRecord(7, 14, tMin, tMax)) << "a record without measurements";
  EXPECT_EQ(std::make_pair(tMin, tMax), std::make_pair(qint64(-1), qint64(-1)));

  // Here the tables are missing altogether. The times are -1 as for an empty location, but
  // LastError is set.
  EXPECT_FALSE(Get().GetData_Time_MinMax_Location(99, tMin, tMax));
  EXPECT_EQ(std::make_pair(tMin, tMax), std::make_pair(qint64(-1), qint64(-1)));
  EXPECT_TRUE(Get().LastError().startsWith("Can not get data from SQL-DB: (GetData_Time_MinMax_Location) "))
      << Get().LastError().toStdString();
  // Set back to 0, since the call before left -1 and would hide an output that was not written.
  tMin = 0;
  EXPECT_FALSE(Get().GetData_Time_MinMax_LocationRecord(99, 12, tMin, tMax));
  EXPECT_EQ(std::make_pair(tMin, tMax), std::make_pair(qint64(-1), qint64(-1)));
  EXPECT_TRUE(Get().LastError().startsWith("Can not get data from SQL-DB: (GetData_Time_MinMax_LocationRecord) "))
      << Get().LastError().toStdString();
}

TEST_F(SqlGet, NeighbouringTimesWidenTheirWindow)
{
  constexpr qint64 tDay = 86400000;
  // The gaps are very uneven, two days and 100 seconds, so that some searches end close to the
  // time asked for and others have to reach far beyond it.
  StoreMeasurements({tNoon - 2 * tDay, tNoon, tNoon + 100000});
  const struct
  {
    const char *pszCase;
    bool bNext;
    qint64 tAsk;
    bool bFound;
    // SqlNoBound when nothing is found. A stored time equal to the one asked for counts as a match
    // in both directions, so a caller stepping through the data must move the time by one
    // millisecond first.
    qint64 tExpected;
  } astCases[] = {
      {"30 s after the last: first window", false, tNoon + 130000, true, tNoon + 100000},
      {"two days after the last: open window", false, tNoon + 100000 + 2 * tDay, true, tNoon + 100000},
      {"between two: the earlier", false, tNoon + 99999, true, tNoon},
      {"at a stored time itself", false, tNoon, true, tNoon},
      {"before the first", false, tNoon - 2 * tDay - 1, false, SqlNoBound},
      {"next at a stored time itself", true, tNoon, true, tNoon},
      {"next across two days", true, tNoon - 2 * tDay + 1, true, tNoon},
      {"next after the last", true, tNoon + 100001, false, SqlNoBound},
  };
  for (const auto &stCase : astCases)
  {
    qint64 tOut = 0;
    const bool bFound =
        stCase.bNext ? Get().Next_Time(tOut, stCase.tAsk, 7, 12) : Get().Previous_Time(tOut, stCase.tAsk, 7, 12);
    EXPECT_EQ(bFound, stCase.bFound) << stCase.pszCase;
    EXPECT_EQ(tOut, stCase.tExpected) << stCase.pszCase;
    // Finding no neighbour is an ordinary answer and must leave no error text.
    EXPECT_TRUE(Get().LastError().isEmpty()) << stCase.pszCase;
  }

  qint64 tOut = 0;
  // A missing table gives the same false and SqlNoBound as a search without a match; only
  // LastError tells the two apart.
  EXPECT_FALSE(Get().Previous_Time(tOut, tNoon, 99, 12));
  EXPECT_EQ(tOut, SqlNoBound);
  EXPECT_TRUE(Get().LastError().startsWith("Can not get data from SQL-DB: (Previous_Time) "))
      << Get().LastError().toStdString();
}

TEST_F(SqlGet, PagesKeepRowsThatShareAMillisecond)
{
  // Five measurements in one millisecond, split by a page of three.
  StoreMeasurements({tNoon - 1, tNoon, tNoon, tNoon, tNoon, tNoon, tNoon + 1});
  // The position of a page is the pair of time and counter. Forward, the pages are 1 2 3, then 4 5
  // 6, then 7; backward 7 6 5, then 4 3 2, then 1. Going on by time alone would repeat or lose
  // rows of the shared millisecond.
  for (const bool bForward : {true, false})
  {
    std::vector<qint64> clCounters;
    qint64 tTime = bForward ? tNoon - 1 : tNoon + 1;
    // The counter is an exclusive limit at the starting time. It begins beyond the stored counters
    // on the side the paging comes from, so that the first row, 1 or 7, is not skipped.
    qint64 llCounter = bForward ? SqlNoBound : std::numeric_limits<qint64>::max();
    const qint64 tBound = bForward ? tNoon + 1 : tNoon - 1;
    // Three pages are enough; the limit of five ends the loop if the position should ever stop
    // advancing.
    for (int iPage = 0; iPage < 5; ++iPage)
    {
      QList<StructSqlMeasureItem> clList;
      ASSERT_TRUE(Get().GetList_Measurement_Page(clList, tTime, llCounter, tBound, 3, 7, 12, bForward));
      for (const StructSqlMeasureItem &stItem : clList)
        clCounters.push_back(stItem.MeasureCounter);
      // A page with fewer rows than asked for is the last one.
      if (clList.size() < 3)
        break;
      // The last row returned becomes the position of the next page: after 1 2 3 forward that is
      // tNoon with counter 3, so 4 follows at the same time.
      tTime = clList.last().MeasureTime;
      llCounter = clList.last().MeasureCounter;
    }
    const std::vector<qint64> clForward{1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(clCounters, bForward ? clForward : std::vector<qint64>(clForward.rbegin(), clForward.rend()))
        << (bForward ? "forward" : "backward");
  }
}
} // namespace

namespace
{
TEST_F(SqlGet, OpeningAnOlderDatabaseAddsTheIndexes)
{
  StoreMeasurements({tNoon});
  Exec("DROP INDEX Measurement_7_Index;");
  Exec("DROP INDEX Measurement_7_Hour_Index;");
  // The indexes are put back by Open, so the session has to be closed and opened again on the same
  // file.
  m_clSession.Close();
  ASSERT_EQ(m_clSession.Open(m_clstrFile).toStdString(), "");
  // SQLite keeps no SQL text for the indexes it makes itself for constraints; the IS NOT NULL
  // condition leaves those out. The query plan below is only explained and not run, so its times
  // need not match stored data.
  EXPECT_EQ(Rows("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name;"),
            (QStringList{"Measurement_7_Hour_Index", "Measurement_7_Index"}));
  // The window of a search reads through the index, not the whole table.
  EXPECT_TRUE(Rows("EXPLAIN QUERY PLAN SELECT MeasureData FROM Measurement_7_Table WHERE AssignRecordNr=12 AND "
                   "MeasureTime >= 5 AND MeasureTime <= 30004 AND (MeasureTime > 5 OR MeasureCounter > 3) "
                   "ORDER BY MeasureTime, MeasureCounter LIMIT 1000;")
                  .join(' ')
                  .contains("USING INDEX Measurement_7_Index"));
}
} // namespace
} // namespace test_sql_get_cpp
