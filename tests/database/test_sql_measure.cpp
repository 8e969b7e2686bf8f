// Measurements and events of an imported file: their rows, the running
// counter of a location, the hour index and the time spans they leave.
#include "SqlStoreTestSupport.h"

// This file's own names: test programs compile several test files as one unit.
namespace test_sql_measure_cpp
{

using namespace SqlStoreTest;

namespace
{
// Milliseconds, the unit of the times in these tests. Some queries below spell hours out as
// literals, such as 3600000 and -10800000, and hold only while this is 3600000.
constexpr qint64 tHour = SqlHour_MSecs;

// The definitions that the measurements and events of a test refer to: configuration 5, receiver
// 0x77 (119 in the rows) and event configuration 9 come first, then assignment 12 joins the first
// two to the location, and event assignment 31 joins 9 and 12. Numbers outside this set, such as
// configuration 17, count as unknown.
File Head(quint64 ullMagic, qint64 tTime, quint32 ulLocationNr = 7)
{
  return {Header(ullMagic, ulLocationNr, tTime),
          RecordCfg(5),
          SdrInfo(0x77),
          EventCfg(9),
          AssignRecord(12, ulLocationNr, 5, 0x77),
          AssignEvent(31, ulLocationNr, 9, 12)};
}

// The left file is taken by value, so the caller's own list keeps its length while the result
// grows. The head's records stay in front of the added ones.
File operator+(File clFile, const File &clMore)
{
  clFile.insert(clFile.end(), clMore.begin(), clMore.end());
  return clFile;
}

TEST_F(SqlStore, MeasurementBecomesARowOfItsLocation)
{
  const Record pMeasurement = Measurement(tJune + 1500, 12);
  ASSERT_EQ(Import(Head(0x1, tJune) + File{pMeasurement}), "");
  // Read against the head: counter 1, assignment 12, file 1 and receiver 119, which is 0x77.
  // RecordCfgType holds the measurement's sub kind, and MeasurePart is 0 because the spectrum is
  // not split.
  EXPECT_EQ(Rows("SELECT MeasureTime, MeasureCounter, AssignRecordNr, FileNr, DeviceNr, SdrNr, MeasureTemp, "
                 "RecordCfgType, MeasureFreq1, MeasureFreq2, MeasurePart FROM Measurement_7_Table;"),
            QStringList{QStringLiteral("%1|1|12|1|20480|119|-12|1|88000000|108000000|0").arg(tJune + 1500)});
  const QStringList clFrame = Rows("SELECT hex(MeasureData) FROM Measurement_7_Table;");
  ASSERT_EQ(clFrame.size(), 1);
  // The blob must equal the encoded frame byte for byte. SQLite's hex() writes capitals and
  // toHex() small letters, hence toUpper().
  EXPECT_EQ(clFrame[0].toLatin1(), Frame(*pMeasurement).toHex().toUpper());
  // The fixture's state serves the imports that are given none of their own. Its counter is the
  // last number handed out, not the next one.
  EXPECT_EQ(m_stState.ullMeasureCounter, 1u);
}

TEST_F(SqlStore, MeasurementVersionsOneToThreeAreStoredAlike)
{
  File clFile = Head(0x1, tJune);
  for (quint32 ulVersion = 1; ulVersion <= 3; ++ulVersion)
  {
    // A new record per version, timed at tJune plus the version, so that sorting by time gives
    // back the import order: version 2 must come out as "2|2".
    Record pMeasurement = Measurement(tJune + ulVersion, 12);
    pMeasurement->stMeasurement.ulVersion = ulVersion;
    clFile.push_back(pMeasurement);
  }
  ASSERT_EQ(Import(clFile), "");
  EXPECT_EQ(Rows("SELECT MeasureTime - 1718877600000, MeasureCounter FROM Measurement_7_Table ORDER BY 1;"),
            (QStringList{"1|1", "2|2", "3|3"}));
}

TEST_F(SqlStore, TemporaryJobIsNotStored)
{
  // Its configuration and receiver need not even be known.
  ASSERT_EQ(Import({Header(0x1, 7, tJune), Measurement(tJune, MONITOR_NR_TEMPORARY, 99, 99)}), "");
  EXPECT_EQ(Count("Measurement_7_Table"), "0");
  // A skipped measurement must not use up a number, or the next stored one would leave a gap in
  // the location's counter.
  EXPECT_EQ(m_stState.ullMeasureCounter, 0u);
}

// The cases pin the rule for spectra: a segment count of 1 gives part 0 whatever the index, other
// counts give the index plus one. So count 3 with index 2 is part 3, count 0 with index 4 is part
// 5, and count 1 with index 7 is still 0. A carrier has no segments and gets 0.
TEST_F(SqlStore, MeasurePartNumbersTheSegmentsOfASplitSpectrum)
{
  struct
  {
    quint8 ucSubKind;
    quint16 usCount;
    quint16 usIndex;
    const char *pszPart;
  } const astCases[] = {
      {MeasurementSubKind_SpectrumMin, 1, 0, "0"}, {MeasurementSubKind_SpectrumMin, 3, 2, "3"},
      {MeasurementSubKind_SpectrumAvg, 3, 0, "1"}, {MeasurementSubKind_SpectrumFind, 2, 1, "2"},
      {MeasurementSubKind_SpectrumHdr, 0, 4, "5"}, {MeasurementSubKind_Carrier, 0, 0, "0"},
      {MeasurementSubKind_SpectrumMax, 1, 7, "0"},
  };
  File clFile = Head(0x1, tJune);
  qint64 tTime = tJune;
  for (const auto &stCase : astCases)
  {
    // Each case is one millisecond later than the one before, so ORDER BY MeasureTime returns the
    // rows in the order of astCases and both can be compared by index.
    Record pMeasurement = Measurement(++tTime, 12, 5, 0x77, stCase.ucSubKind);
    if (stCase.ucSubKind != MeasurementSubKind_Carrier)
    {
      pMeasurement->stMeasurement.stSpectrum.usSegmentCount = stCase.usCount;
      pMeasurement->stMeasurement.stSpectrum.usSegmentIndex = stCase.usIndex;
    }
    clFile.push_back(pMeasurement);
  }
  ASSERT_EQ(Import(clFile), "");
  const QStringList clRows = Rows("SELECT RecordCfgType, MeasurePart FROM Measurement_7_Table ORDER BY MeasureTime;");
  // Stops here if a row is lacking, since the loop below indexes clRows by the number of cases.
  ASSERT_EQ(clRows.size(), int(std::size(astCases)));
  for (size_t i = 0; i < std::size(astCases); ++i)
    EXPECT_EQ(clRows[int(i)], QStringLiteral("%1|%2").arg(astCases[i].ucSubKind).arg(astCases[i].pszPart)) << i;
}

TEST_F(SqlStore, MeasureCounterRunsOnPerLocation)
{
  ASSERT_EQ(Import(Head(0x1, tJune) + File{Measurement(tJune + 1, 12), Measurement(tJune + 2, 12)}), "");
  // The next file of the location continues, in this import and in a later
  // one on a database opened anew.
  ASSERT_EQ(Import(Head(0x2, tJune + tHour) + File{Measurement(tJune + tHour + 1, 12)}), "");
  m_clSession.Close();
  ASSERT_EQ(m_clSession.Open(m_clstrFile).toStdString(), "");
  // An empty state on a reopened database: nothing in memory knows the count, so the 4 expected
  // below can come only from the rows already stored.
  StructSqlImportFile stFresh;
  ASSERT_EQ(Import(Head(0x3, tJune + 2 * tHour) + File{Measurement(tJune + 2 * tHour + 1, 12)}, stFresh), "");
  EXPECT_EQ(Rows("SELECT MeasureCounter, FileNr FROM Measurement_7_Table ORDER BY MeasureTime;"),
            (QStringList{"1|1", "2|1", "3|2", "4|3"}));

  // A new location counts from 1 when the import starts with it.
  StructSqlImportFile stOther;
  ASSERT_EQ(Import(Head(0x4, tJune, 8) + File{Measurement(tJune + 5, 12)}, stOther), "");
  EXPECT_EQ(Rows("SELECT MeasureCounter FROM Measurement_8_Table;"), QStringList{"1"});
}

TEST_F(SqlStore, HourRowsOncePerAssignmentAndHour)
{
  // Three of the four times lie in the first hour and one in the second, so two hour rows are due.
  // The earliest time comes last in the file, which shows that the spans take minimum and maximum
  // and not the first and last record.
  ASSERT_EQ(Import(Head(0x1, tJune) + File{Measurement(tJune + 60000, 12), Measurement(tJune + 120000, 12),
                                           Measurement(tJune + tHour + 5, 12), Measurement(tJune + 30000, 12)}),
            "");
  EXPECT_EQ(Rows("SELECT MeasureHour, MeasureRecord FROM Measurement_7_Hour_Table ORDER BY rowid;"),
            (QStringList{QStringLiteral("%1|12").arg(tJune), QStringLiteral("%1|12").arg(tJune + tHour)}));
  EXPECT_EQ(Rows("SELECT DataStart, DataEnd FROM AssignRecord_Table;"),
            QStringList{QStringLiteral("%1|%2").arg(tJune + 30000).arg(tJune + tHour + 5)});
  EXPECT_EQ(Rows("SELECT FileEndTime FROM File_Table;"), QStringList{QString::number(tJune + tHour + 5)});
  // The location starts at tJune, the time in the file's header, although the first measurement is
  // 30 seconds later. The assignment's span above counts measurements alone.
  EXPECT_EQ(Rows("SELECT LocationDataStart, LocationDataEnd FROM Location_Table;"),
            QStringList{QStringLiteral("%1|%2").arg(tJune).arg(tJune + tHour + 5)});

  // A later file: hours already in the table are not written again, an
  // older measurement still gets the row of its own hour, and the spans
  // widen on both sides.
  StructSqlImportFile stNext;
  ASSERT_EQ(Import(Head(0x2, tJune + 2 * tHour) + File{Measurement(tJune + tHour + 50, 12),
                                                       Measurement(tJune - 3 * tHour, 12),
                                                       Measurement(tJune + 2 * tHour + 1, 12)},
                   stNext),
            "");
  // The measurement at tJune + tHour + 50 finds its hour already there from the first file and
  // adds no row. The other two add -3 hours (-10800000) and +2 hours (7200000).
  EXPECT_EQ(Rows("SELECT MeasureHour - 1718877600000 FROM Measurement_7_Hour_Table ORDER BY 1;"),
            (QStringList{"-10800000", "0", "3600000", "7200000"}));
  EXPECT_EQ(Rows("SELECT DataStart, DataEnd FROM AssignRecord_Table;"),
            QStringList{QStringLiteral("%1|%2").arg(tJune - 3 * tHour).arg(tJune + 2 * tHour + 1)});
  // The second file keeps its header time as FileCreateTime, even though it holds a measurement
  // five hours older. That one widens the assignment and the location, not the file.
  EXPECT_EQ(Rows("SELECT FileNr, FileCreateTime, FileEndTime FROM File_Table ORDER BY 1;"),
            (QStringList{QStringLiteral("1|%1|%2").arg(tJune).arg(tJune + tHour + 5),
                         QStringLiteral("2|%1|%2").arg(tJune + 2 * tHour).arg(tJune + 2 * tHour + 1)}));
  EXPECT_EQ(Rows("SELECT LocationDataStart, LocationDataEnd FROM Location_Table;"),
            QStringList{QStringLiteral("%1|%2").arg(tJune - 3 * tHour).arg(tJune + 2 * tHour + 1)});
}

TEST_F(SqlStore, MeasurementWithoutTrackedAssignmentHasNoHourRow)
{
  ASSERT_EQ(Import(Head(0x1, tJune)), "");
  // A file without the assignment record: its measurements are stored, but
  // nothing tracks their hours or span.
  StructSqlImportFile stNext;
  // The measurement is accepted because its configuration and receiver are known from the first
  // import. The fresh state has seen no assignment record, so it has no entry to collect hours or
  // a span in.
  ASSERT_EQ(Import({Header(0x2, 7, tJune + tHour), Measurement(tJune + tHour + 1, 12)}, stNext), "");
  EXPECT_EQ(Count("Measurement_7_Table"), "1");
  EXPECT_EQ(Count("Measurement_7_Hour_Table"), "0");
  // The empty span: start at the largest and end at the smallest 64-bit value, so that the first
  // measured time replaces both by minimum and maximum. Code that reads these columns must expect
  // start above end.
  EXPECT_EQ(Rows("SELECT DataStart, DataEnd FROM AssignRecord_Table;"),
            QStringList{"9223372036854775807|-9223372036854775808"});
}

TEST_F(SqlStore, FailedHourRowKeepsTheMeasurement)
{
  ASSERT_EQ(Import(Head(0x1, tJune)), "");
  // ABORT undoes only the failing insert and leaves the surrounding transaction open, so the
  // import can go on. The trigger needs the hour table, which the first import has made.
  Exec("CREATE TRIGGER NoHour BEFORE INSERT ON Measurement_7_Hour_Table BEGIN SELECT RAISE(ABORT, 'full'); END;");
  StructSqlImportFile stNext;
  ASSERT_EQ(
      Import(Head(0x2, tJune + tHour) + File{Measurement(tJune + tHour + 1, 12), Measurement(tJune + tHour + 2, 12)},
             stNext),
      "");
  EXPECT_EQ(Count("Measurement_7_Table"), "2");
  EXPECT_EQ(Count("Measurement_7_Hour_Table"), "0");
  // Tried once: the hour is in the entry's list.
  ASSERT_EQ(stNext.clTrackList.size(), 1);
  // Both measurements fall into this hour. It is listed although its insert failed, so the second
  // measurement does not try again; the span below is still kept up for both.
  EXPECT_EQ(stNext.clTrackList[0].clHours, QList<qint64>{tJune + tHour});
  EXPECT_EQ(Rows("SELECT DataStart, DataEnd FROM AssignRecord_Table;"),
            QStringList{QStringLiteral("%1|%2").arg(tJune + tHour + 1).arg(tJune + tHour + 2)});
}

TEST_F(SqlStore, TopBitOfFrequenciesTimesAndMagicsSurvives)
{
  const quint64 ullHigh = Q_UINT64_C(0x8000000000000001);
  const quint64 ullAll = Q_UINT64_C(0xFFFFFFFFFFFFFFFF);
  const qint64 tTop = std::numeric_limits<qint64>::min() + 7; // bits of a time above 2^63
  const qint64 tLast = -1;                                    // 2^64 - 1 as unsigned
  // The two measurements carry the frequencies in opposite order, so each frequency column meets
  // both bit patterns.
  ASSERT_EQ(Import(Head(0xFFFFFFFFFFFFFFFE, tJune) + File{Measurement(tTop, 12, 5, 0x77, 1, ullHigh, ullAll),
                                                          Measurement(tLast, 12, 5, 0x77, 6, ullAll, ullHigh),
                                                          Event(tTop, tLast, false, ullAll)}),
            "");

  // As stored, read by an outside program: the signed integers of the same
  // bits, never a rounded REAL.
  EXPECT_EQ(Rows("SELECT typeof(MeasureTime), typeof(MeasureFreq1), typeof(MeasureFreq2) FROM Measurement_7_Table "
                 "GROUP BY 1, 2, 3;"),
            QStringList{"integer|integer|integer"});
  // The sort is signed: tTop, near the smallest value, comes before tLast, which is -1. All 64
  // bits set read as -1, and 0x8000000000000001 reads as the smallest value plus one.
  EXPECT_EQ(Rows("SELECT MeasureTime, MeasureFreq1, MeasureFreq2 FROM Measurement_7_Table ORDER BY MeasureTime;"),
            (QStringList{QStringLiteral("%1|%2|-1").arg(tTop).arg(qint64(ullHigh)),
                         QStringLiteral("-1|-1|%1").arg(qint64(ullHigh))}));
  EXPECT_EQ(Rows("SELECT FileMagic FROM File_Table;"), QStringList{"-2"});
  EXPECT_EQ(Rows("SELECT EventMagic, EventStart, EventEnd FROM GeneralEvent_Table;"),
            QStringList{QStringLiteral("-1|%1|-1").arg(tTop)});

  // Read back through Qt as the queries do, and decoded from the frame.
  QMutexLocker clLock(&m_clSession.Mutex());
  // Bound to the session's own connection; a QSqlQuery built without a database would use Qt's
  // default connection. The lock above is held as long as the query lives.
  QSqlQuery clQuery(*static_cast<QSqlDatabase *>(m_clSession.Driver()));
  ASSERT_TRUE(clQuery.exec("SELECT MeasureTime, MeasureFreq1, MeasureFreq2, MeasureData FROM Measurement_7_Table "
                           "ORDER BY MeasureTime"));
  // In the order of the query's signed sort, as the loop takes one row per entry.
  const struct
  {
    qint64 tTime;
    quint64 ullFreq1, ullFreq2;
  } astExpected[] = {{tTop, ullHigh, ullAll}, {tLast, ullAll, ullHigh}};
  for (const auto &stExpected : astExpected)
  {
    ASSERT_TRUE(clQuery.next());
    EXPECT_EQ(clQuery.value(0).toLongLong(), stExpected.tTime);
    EXPECT_EQ(Sql_ToU64(clQuery.value(0)), quint64(stExpected.tTime));
    EXPECT_EQ(Sql_ToU64(clQuery.value(1)), stExpected.ullFreq1);
    EXPECT_EQ(Sql_ToU64(clQuery.value(2)), stExpected.ullFreq2);
    const QByteArray clFrame = clQuery.value(3).toByteArray();
    Record pDecoded = NewRecord(MonitorFileFormat_None);
    // An assertion and not an expectation, because the fields compared below mean nothing if
    // decoding failed.
    ASSERT_TRUE(Record_Result_IsOk(Record_Decode_Frame(
        *pDecoded, reinterpret_cast<const uint8_t *>(clFrame.constData()), uint32_t(clFrame.size()))));
    EXPECT_EQ(pDecoded->stMeasurement.tMeasureTime, stExpected.tTime);
    EXPECT_EQ(pDecoded->stMeasurement.ullFreqStart, stExpected.ullFreq1);
    EXPECT_EQ(pDecoded->stMeasurement.ullFreqStop, stExpected.ullFreq2);
  }
}

TEST_F(SqlStore, EventsAreStoredByKind)
{
  const Record pEvent = Event(tJune + 10, tJune + 5 * tHour);
  const Record pDebug = Event(tJune + 20, tJune + 9 * tHour, true);
  ASSERT_EQ(Import(Head(0x1, tJune) + File{pEvent, pDebug}), "");
  EXPECT_EQ(Rows("SELECT * FROM GeneralEvent_Table;").size(), 1);
  // 31 and 9 are the event assignment and event configuration of the head. The debug event must
  // not show up here; it goes to the table checked next.
  EXPECT_EQ(Rows("SELECT LocationNr, EventType, EventPriority, EventMagic, EventStart, EventEnd, EventRepeat, "
                 "AssignEventNr, EventCfgNr, FileNr, DeviceNr, hex(EventData) FROM GeneralEvent_Table;"),
            QStringList{QStringLiteral("7|48|2|57568|%1|%2|4|31|9|1|20480|%3")
                            .arg(tJune + 10)
                            .arg(tJune + 5 * tHour)
                            .arg(QString::fromLatin1(Frame(*pEvent).toHex().toUpper()))});
  EXPECT_EQ(
      Rows("SELECT EventStart, hex(EventData) FROM GeneralEventDebug_Table;"),
      QStringList{QStringLiteral("%1|%2").arg(tJune + 20).arg(QString::fromLatin1(Frame(*pDebug).toHex().toUpper()))});
  // Only the event proper moves the file's end.
  EXPECT_EQ(Rows("SELECT FileEndTime FROM File_Table;"), QStringList{QString::number(tJune + 5 * tHour)});

  // The same event from another file is stored again.
  StructSqlImportFile stNext;
  ASSERT_EQ(Import(Head(0x2, tJune + tHour) + File{pEvent}, stNext), "");
  EXPECT_EQ(Rows("SELECT FileNr FROM GeneralEvent_Table ORDER BY 1;"), (QStringList{"1", "2"}));
}

TEST_F(SqlStore, RolledBackMeasurementsLeaveNoHoursOrCounters)
{
  ASSERT_EQ(Import(Head(0x1, tJune) + File{Measurement(tJune + 1, 12)}), "");
  // Refused at its last record: its measurements, hour rows and span go.
  File clFile = Head(0x2, tJune + 5 * tHour) + File{Measurement(tJune + 5 * tHour + 1, 12), Measurement(tJune, 12, 17)};
  // The bad record is the last one, so the good measurement before it has already been handled
  // when the import is refused and has to be taken back.
  EXPECT_EQ(Import(clFile), "Can not add data to SQL-DB: Record-Cfg 17 is unknown!");
  EXPECT_EQ(Count("Measurement_7_Table"), "1");
  EXPECT_EQ(Count("Measurement_7_Hour_Table"), "1");
  EXPECT_EQ(Rows("SELECT DataEnd FROM AssignRecord_Table;"), QStringList{QString::number(tJune + 1)});

  // Imported again without the bad record, it brings its hour row and
  // counts on from the stored measurements.
  clFile.pop_back();
  // The same state is used again, so the refusal must have reset it as well as the database. A
  // counter left advanced would give 3 instead of 2, and an hour left listed would keep the row at
  // 18000000 (five hours) from being written.
  ASSERT_EQ(Import(clFile), "");
  EXPECT_EQ(Rows("SELECT MeasureCounter FROM Measurement_7_Table ORDER BY 1;"), (QStringList{"1", "2"}));
  EXPECT_EQ(Rows("SELECT MeasureHour - 1718877600000 FROM Measurement_7_Hour_Table ORDER BY 1;"),
            (QStringList{"0", "18000000"}));
  EXPECT_EQ(Rows("SELECT DataStart, DataEnd FROM AssignRecord_Table;"),
            QStringList{QStringLiteral("%1|%2").arg(tJune + 1).arg(tJune + 5 * tHour + 1)});
}
} // namespace
} // namespace test_sql_measure_cpp
