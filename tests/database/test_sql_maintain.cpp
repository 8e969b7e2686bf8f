// The summaries: the end of an imported file and the overwrites of the
// cache rebuild.
#include "SqlStoreTestSupport.h"

// This file's own names: test programs compile several test files as one unit.
namespace test_sql_maintain_cpp
{

using namespace SqlStoreTest;

namespace
{
constexpr qint64 tHour = SqlHour_MSecs;

class SqlMaintain : public SqlStore
{
protected:
  CSQLadd &Add() { return *m_clSession.RecordStore(); }
};

TEST_F(SqlMaintain, EndOfFileWritesTheFileAndWidensItsLocation)
{
  // A file without data ends at its header time, with its load flags.
  ASSERT_EQ(Import({Header(0x1, 7, tJune + 10 * tHour)}), "");
  EXPECT_EQ(Rows("SELECT FileCreateTime, FileEndTime, FileLoadFlags FROM File_Table;"),
            QStringList{QStringLiteral("%1|%1|1").arg(tJune + 10 * tHour)});
  EXPECT_EQ(Rows("SELECT LocationDataStart, LocationDataEnd FROM Location_Table;"),
            QStringList{QStringLiteral("%1|%1").arg(tJune + 10 * tHour)});

  auto Span = [&] { return Rows("SELECT LocationDataStart, LocationDataEnd FROM Location_Table;"); };
  auto EndOfFile = [&](quint64 ullMagic, qint64 tHeader, qint64 tEnd)
  {
    QMutexLocker clLock(&m_clSession.Mutex());
    StructSqlImportFile stState;
    stState.tDataStart = tHeader;
    stState.tDataEnd = tHeader;
    EXPECT_TRUE(Add().AddData(*Header(ullMagic, 7, tHeader), stState)) << Add().LastError().toStdString();
    stState.tDataEnd = tEnd;
    stState.ullLoadFlags = SqlLoad_ReadToEnd | SqlLoad_Corrupt;
    EXPECT_TRUE(Add().ChangeValue_EndOfFile(stState)) << Add().LastError().toStdString();
    return stState.ulFileNr;
  };

  // Data inside the stored span leave it; later data raise only its end.
  Exec(QStringLiteral("UPDATE Location_Table SET LocationDataStart = %1, LocationDataEnd = %2;")
           .arg(tJune)
           .arg(tJune + 20 * tHour));
  EndOfFile(0x2, tJune + 5 * tHour, tJune + 6 * tHour);
  EXPECT_EQ(Span(), QStringList{QStringLiteral("%1|%2").arg(tJune).arg(tJune + 20 * tHour)});
  const quint32 ulFileNr = EndOfFile(0x3, tJune + 30 * tHour, tJune + 31 * tHour);
  EXPECT_EQ(Span(), QStringList{QStringLiteral("%1|%2").arg(tJune).arg(tJune + 31 * tHour)});
  EXPECT_EQ(Rows(QStringLiteral("SELECT FileCreateTime, FileEndTime, FileLoadFlags FROM File_Table WHERE FileNr = %1;")
                     .arg(ulFileNr)),
            QStringList{QStringLiteral("%1|%2|3").arg(tJune + 30 * tHour).arg(tJune + 31 * tHour)});
  // Earlier data lower its start.
  EndOfFile(0x4, tJune - 3 * tHour, tJune - 2 * tHour);
  EXPECT_EQ(Span(), QStringList{QStringLiteral("%1|%2").arg(tJune - 3 * tHour).arg(tJune + 31 * tHour)});

  // A stored start of 0 counts as none: the file's start is taken as it is.
  Exec("UPDATE Location_Table SET LocationDataStart = 0;");
  EndOfFile(0x5, tJune + 40 * tHour, tJune + 41 * tHour);
  EXPECT_EQ(Span(), QStringList{QStringLiteral("%1|%2").arg(tJune + 40 * tHour).arg(tJune + 41 * tHour)});
}

TEST_F(SqlMaintain, LocationsOfOneImportKeepTheirOwnSpans)
{
  // One import of a day-old file of location 7, then a file of location 8:
  // the import's range spans both, each location only its own.
  ASSERT_EQ(Import({Header(0x1, 7, tJune - 24 * tHour)}), "");
  ASSERT_EQ(Import({Header(0x2, 8, tJune)}), "");
  ASSERT_EQ(Import({Header(0x3, 7, tJune - 23 * tHour)}), "");
  EXPECT_EQ(m_stState.tDataStart, tJune - 24 * tHour);
  EXPECT_EQ(Rows("SELECT LocationNr, LocationDataStart, LocationDataEnd FROM Location_Table ORDER BY 1;"),
            (QStringList{QStringLiteral("7|%1|%2").arg(tJune - 24 * tHour).arg(tJune - 23 * tHour),
                         QStringLiteral("8|%1|%1").arg(tJune)}));
}

TEST_F(SqlMaintain, EndOfFileWritesTheSpanOfEveryTrackedAssignment)
{
  ASSERT_EQ(Import({Header(0x1, 7, tJune), RecordCfg(5), AssignRecord(12, 7, 5, 1), AssignRecord(13, 7, 5, 1)}), "");
  // Without a tracking entry nothing is written to the assignments.
  StructSqlImportFile stState;
  ASSERT_EQ(Import({Header(0x2, 7, tJune + tHour)}, stState), "");
  EXPECT_EQ(Rows("SELECT DataStart, DataEnd FROM AssignRecord_Table ORDER BY AssignRecordNr;"),
            (QStringList{"9223372036854775807|-9223372036854775808", "9223372036854775807|-9223372036854775808"}));

  QMutexLocker clLock(&m_clSession.Mutex());
  ASSERT_TRUE(Add().AddData(*Header(0x3, 7, tJune + 2 * tHour), stState));
  ASSERT_TRUE(Add().AddData(*AssignRecord(13, 7, 5, 1), stState));
  ASSERT_EQ(stState.clTrackList.size(), 1);
  stState.clTrackList[0].tDataStart = tJune + 2 * tHour + 5;
  stState.clTrackList[0].tDataEnd = tJune + 2 * tHour + 900;
  ASSERT_TRUE(Add().ChangeValue_EndOfFile(stState));
  EXPECT_EQ(Rows("SELECT AssignRecordNr, DataStart, DataEnd FROM AssignRecord_Table ORDER BY 1;"),
            (QStringList{"12|9223372036854775807|-9223372036854775808",
                         QStringLiteral("13|%1|%2").arg(tJune + 2 * tHour + 5).arg(tJune + 2 * tHour + 900)}));
}

TEST_F(SqlMaintain, FailedUpdateDoesNotStopTheOthers)
{
  StructSqlImportFile stState;
  ASSERT_EQ(Import({Header(0x1, 7, tJune), RecordCfg(5), AssignRecord(12, 7, 5, 1)}, stState), "");
  Exec("DROP TABLE File_Table;");
  QMutexLocker clLock(&m_clSession.Mutex());
  stState.tDataEnd = tJune + tHour;
  stState.clTrackList[0].tDataStart = tJune + 1;
  stState.clTrackList[0].tDataEnd = tJune + 2;
  EXPECT_FALSE(Add().ChangeValue_EndOfFile(stState));
  EXPECT_EQ(Add().LastError().toStdString(),
            "Can not add data to SQL-DB: (ChangeValue) no such table: File_Table Unable to execute statement");
  EXPECT_EQ(Rows("SELECT LocationDataEnd FROM Location_Table;"), QStringList{QString::number(tJune + tHour)});
  EXPECT_EQ(Rows("SELECT DataStart, DataEnd FROM AssignRecord_Table;"),
            QStringList{QStringLiteral("%1|%2").arg(tJune + 1).arg(tJune + 2)});
}

TEST_F(SqlMaintain, CacheRebuildOverwritesTheSummaries)
{
  ASSERT_EQ(Import({Header(0x1, 7, tJune), RecordCfg(5), AssignRecord(12, 7, 5, 1)}), "");
  QMutexLocker clLock(&m_clSession.Mutex());
  EXPECT_TRUE(Add().ChangeValue_Location(7, 100, 200));
  EXPECT_TRUE(Add().ChangeValue_Location(99, 1, 2)); // no such row: nothing to do
  EXPECT_TRUE(Add().ChangeValue_File(1, 300, 400));
  StructSqlRecordTrack stTrack;
  stTrack.ulLocationNr = 7;
  stTrack.ulAssignRecordNr = 12;
  stTrack.tDataStart = -1;
  stTrack.tDataEnd = SqlTime_Min;
  EXPECT_TRUE(Add().ChangeValue_AssignRecord({stTrack}));
  EXPECT_EQ(Rows("SELECT LocationDataStart, LocationDataEnd FROM Location_Table;"), QStringList{"100|200"});
  EXPECT_EQ(Rows("SELECT FileCreateTime, FileEndTime FROM File_Table;"), QStringList{"300|400"});
  EXPECT_EQ(Rows("SELECT DataStart, DataEnd FROM AssignRecord_Table;"), QStringList{"-1|-9223372036854775808"});
  EXPECT_EQ(Add().LastError().toStdString(), "");
}

TEST_F(SqlMaintain, HourTablesAreRebuiltFromTheEntries)
{
  ASSERT_EQ(Import({Header(0x1, 7, tJune)}), "");
  ASSERT_EQ(Import({Header(0x2, 8, tJune)}), "");
  Exec("INSERT INTO Measurement_7_Hour_Table VALUES (1, 1), (2, 2);");
  Exec("INSERT INTO Measurement_8_Hour_Table VALUES (3, 3);");

  auto Track = [](quint32 ulLocationNr, quint32 ulAssignRecordNr, QList<qint64> clHours)
  {
    StructSqlRecordTrack stTrack;
    stTrack.ulLocationNr = ulLocationNr;
    stTrack.ulAssignRecordNr = ulAssignRecordNr;
    stTrack.clHours = clHours;
    return stTrack;
  };
  // Two entries of one location share one new table; an entry without hours
  // still leaves its location an empty table.
  QMutexLocker clLock(&m_clSession.Mutex());
  EXPECT_TRUE(Add().Rebuild_MeasureHour(
      {Track(7, 12, {tJune, tJune + tHour}), Track(8, 20, {}), Track(7, 13, {tJune + 5 * tHour})}));
  EXPECT_EQ(Rows("SELECT MeasureHour, MeasureRecord FROM Measurement_7_Hour_Table ORDER BY rowid;"),
            (QStringList{QStringLiteral("%1|12").arg(tJune), QStringLiteral("%1|12").arg(tJune + tHour),
                         QStringLiteral("%1|13").arg(tJune + 5 * tHour)}));
  EXPECT_EQ(Count("Measurement_8_Hour_Table"), "0");
  EXPECT_EQ(Add().LastError().toStdString(), "");

  // A location without tables gets its hour table. One whose table cannot
  // be made fails, and its first failed insert ends the rebuild: the
  // entries behind it are not written.
  clLock.unlock();
  Exec("CREATE VIEW Measurement_6_Hour_Table AS SELECT 1 AS MeasureHour, 2 AS MeasureRecord;");
  clLock.relock();
  EXPECT_FALSE(Add().Rebuild_MeasureHour(
      {Track(9, 1, {tJune}), Track(7, 12, {tJune}), Track(6, 1, {tJune}), Track(7, 13, {tJune})}));
  EXPECT_TRUE(Add().LastError().startsWith("Can not add data to SQL-DB: (AddRow) cannot modify "
                                           "Measurement_6_Hour_Table because it is a view"))
      << Add().LastError().toStdString();
  EXPECT_EQ(Rows("SELECT MeasureRecord FROM Measurement_9_Hour_Table;"), QStringList{"1"});
  EXPECT_EQ(Rows("SELECT MeasureRecord FROM Measurement_7_Hour_Table;"), QStringList{"12"});
}
} // namespace
} // namespace test_sql_maintain_cpp
