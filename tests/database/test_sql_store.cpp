// The record store: a file's header and configuration records become rows,
// a file is stored once, refused records leave nothing behind, and a
// configuration stored again with new content is kept beside the old one.
#include "SQLget.h"
#include "SqlStoreTestSupport.h"

// This file's own names: test programs compile several test files as one unit.
namespace test_sql_store_cpp
{

using namespace SqlStoreTest;

namespace
{
File ConfigFile(quint64 ullMagic, quint32 ulLocationNr, qint64 tTime)
{
  return {Header(ullMagic, ulLocationNr, tTime), RecordCfg(5), EventCfg(9), AssignRecord(12, ulLocationNr, 5, 0x77),
          AssignEvent(31, ulLocationNr, 9, 12),  SdrInfo(0x77)};
}

TEST_F(SqlStore, FileOfConfigurationsBecomesRows)
{
  ASSERT_EQ(Import(ConfigFile(0x1111, 7, tJune)), "");

  EXPECT_EQ(Rows("SELECT * FROM Location_Table;"), QStringList{QStringLiteral("7|Roof|%1|%1").arg(tJune)});
  EXPECT_EQ(Rows("SELECT * FROM Device_Table;"), QStringList{"20480|SER-0042|-81985529216486896"});
  EXPECT_EQ(Rows("SELECT * FROM File_Table;"),
            QStringList{QStringLiteral("1|4369|/data/2024-06-20_10.00_Roof.mf|20480|7|1|%1|%1").arg(tJune)});
  EXPECT_EQ(Rows("SELECT RecordCfgNr, RecordCfgType, RecordCfgName FROM RecordCfg_Table;"),
            QStringList{"5|2|Band scan"});
  EXPECT_EQ(Rows("SELECT EventCfgNr, EventCfgType, EventCfgName FROM EventCfg_Table;"),
            QStringList{"9|48|Noise watch"});
  // An assignment without measurements keeps the span of no data.
  EXPECT_EQ(Rows("SELECT AssignRecordNr, AddTime, LocationNr, RecordCfgNr, SdrNr, SdrReceiver, SdrStream, SdrGain, "
                 "DataStart, DataEnd FROM AssignRecord_Table;"),
            QStringList{
                QStringLiteral("12|%1|7|5|119|1|2|-32768|9223372036854775807|-9223372036854775808").arg(tJune - 5000)});
  EXPECT_EQ(Rows("SELECT AssignEventNr, AddTime, LocationNr, EventCfgNr, SdrNr, AssignRecordNr FROM "
                 "AssignEvent_Table;"),
            QStringList{QStringLiteral("31|%1|7|9|119|12").arg(tJune - 4000)});
  EXPECT_EQ(Rows("SELECT SdrNr, SdrHw, SdrSer, SdrInfo FROM Sdr_Table;"),
            QStringList{"119|Airspy R2|AS-123|24 MHz - 1.8 GHz"});
  EXPECT_TRUE(Tables().contains("Measurement_7_Table"));
  EXPECT_TRUE(Tables().contains("Measurement_7_Hour_Table"));

  // Every BLOB is the record's own frame, and decodes to the record again.
  const File clFile = ConfigFile(0x1111, 7, tJune);
  EXPECT_EQ(StoredFrame(SqlTable_RecordCfg(), "RecordCfgSettings", "RecordCfgNr", 5), Frame(*clFile[1]));
  EXPECT_EQ(StoredFrame(SqlTable_EventCfg(), "EventCfgettings", "EventCfgNr", 9), Frame(*clFile[2]));
  EXPECT_EQ(StoredFrame(SqlTable_AssignRecord(), "AssignRecordData", "AssignRecordNr", 12), Frame(*clFile[3]));
  const QByteArray clStored = StoredFrame(SqlTable_AssignEvent(), "AssignEventData", "AssignEventNr", 31);
  EXPECT_EQ(StoredFrame(SqlTable_Sdr(), "SdrData", "SdrNr", 0x77), Frame(*clFile[5]));
  ASSERT_EQ(clStored, Frame(*clFile[4]));
  auto pDecoded = NewRecord(MonitorFileFormat_None);
  ASSERT_TRUE(Record_Result_IsOk(Record_Decode_Frame(*pDecoded, reinterpret_cast<const uint8_t *>(clStored.constData()),
                                                     uint32_t(clStored.size()))));
  EXPECT_EQ(pDecoded->eKind, MonitorFileFormat_AssignEvent);
  EXPECT_EQ(pDecoded->stAssignEvent.uTrigger.stWindow.ulCount, 3u);

  // The import state knows the file and the assignment.
  EXPECT_EQ(m_stState.ulFileNr, 1u);
  EXPECT_EQ(m_stState.stHeader.FileMagic, 0x1111u);
  ASSERT_EQ(m_stState.clTrackList.size(), 1);
  EXPECT_EQ(m_stState.clTrackList[0].ulAssignRecordNr, 12u);
  EXPECT_EQ(m_stState.clTrackList[0].ulLocationNr, 7u);
  EXPECT_EQ(m_stState.ullMeasureCounter, 0u);
}

TEST_F(SqlStore, TextsFromTheFileAreStoredVerbatim)
{
  const char *apszTexts[] = {"it's", "'; DROP TABLE File_Table; --", "x' OR '1'='1", ":RecordCfgName ?",
                             "Z\xc3\xbcrich \xe6\x9d\xb1\xe4\xba\xac"};
  quint32 ulNr = 0;
  for (const char *pszText : apszTexts)
  {
    ++ulNr;
    const Record pHeader = Header(0x100 + ulNr, 100 + ulNr, tJune + ulNr, pszText, 0x9000 + ulNr, pszText);
    ASSERT_EQ(Import({pHeader, RecordCfg(ulNr, pszText), EventCfg(ulNr, pszText)}), "") << pszText;
  }
  for (quint32 i = 1; i <= ulNr; ++i)
  {
    const QString clstrText = QString::fromUtf8(apszTexts[i - 1]);
    const QString clstrQuoted = QString(clstrText).replace("'", "''");
    EXPECT_EQ(Rows(QStringLiteral("SELECT LocationNr FROM Location_Table WHERE LocationName = '%1';").arg(clstrQuoted)),
              QStringList{QString::number(100 + i)});
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT RecordCfgNr FROM RecordCfg_Table WHERE RecordCfgName = '%1';").arg(clstrQuoted)),
        QStringList{QString::number(i)});
  }
  EXPECT_EQ(Rows("SELECT FileName FROM File_Table ORDER BY FileNr;"),
            (QStringList{"it's", "'; DROP TABLE File_Table; --", "x' OR '1'='1", ":RecordCfgName ?",
                         QString::fromUtf8("Z\xc3\xbcrich \xe6\x9d\xb1\xe4\xba\xac")}));
}

TEST_F(SqlStore, TextFieldWithoutTerminatorStopsAtTheFieldEnd)
{
  Record pHeader = Header(0x42, 3, tJune);
  std::memset(pHeader->stHeader.LocationName, 'L', sizeof(pHeader->stHeader.LocationName));
  std::memset(pHeader->stHeader.DeviceSer, 'D', sizeof(pHeader->stHeader.DeviceSer));
  ASSERT_EQ(Import({pHeader}), "");
  EXPECT_EQ(Rows("SELECT length(LocationName) FROM Location_Table;"), QStringList{"128"});
  EXPECT_EQ(Rows("SELECT length(DeviceSer) FROM Device_Table;"), QStringList{"64"});
}

TEST_F(SqlStore, SameFileTwiceIsRefused)
{
  ASSERT_EQ(Import(ConfigFile(0xABCDEF0123456789, 7, tJune)), "");
  const QStringList clBefore = Rows("SELECT * FROM File_Table;");

  // By the cache of the open database, and by the database alone.
  EXPECT_EQ(Import(ConfigFile(0xABCDEF0123456789, 7, tJune + 1)), "Can not add data to SQL-DB: File already stored!");
  EXPECT_EQ(m_stState.ullLoadFlags & SqlLoad_Rejected, SqlLoad_Rejected);
  m_clSession.Close();
  ASSERT_EQ(m_clSession.Open(m_clstrFile).toStdString(), "");
  StructSqlImportFile stFresh;
  EXPECT_EQ(Import(ConfigFile(0xABCDEF0123456789, 7, tJune + 2), stFresh),
            "Can not add data to SQL-DB: File already stored!");
  EXPECT_EQ(Rows("SELECT * FROM File_Table;"), clBefore);
  EXPECT_EQ(Count("Location_Table"), "1");

  // Another file of the same location and device is stored beside it.
  ASSERT_EQ(Import(ConfigFile(0x2, 7, tJune + 3600000), stFresh), "");
  EXPECT_EQ(Rows("SELECT FileNr, FileMagic FROM File_Table ORDER BY FileNr;"),
            (QStringList{QStringLiteral("1|%1").arg(qint64(0xABCDEF0123456789)), "2|2"}));
  EXPECT_EQ(Count("Device_Table"), "1");
  EXPECT_EQ(Count("RecordCfg_Table"), "1");
}

struct StructRefusal
{
  const char *pszName;
  std::function<Record()> pfRecord;
  std::string clstrText;
  quint64 ullFlags;
  std::function<void(StructSqlImportFile &)> pfState = nullptr;
};

TEST_F(SqlStore, RefusedVersionsAndKindsWithTheirTexts)
{
  auto Version = [](Record pRecord, quint32 ulVersion)
  {
    // Every record begins with its version.
    std::memcpy(reinterpret_cast<char *>(pRecord.get()) + offsetof(StructMonitorFileFormat, stHeader), &ulVersion,
                sizeof(ulVersion));
    return pRecord;
  };
  auto Kind = [](EnumMonitorFileFormat eKind)
  {
    Record pRecord = NewRecord(eKind);
    pRecord->stCmd.ucCommand = 1;
    return pRecord;
  };
  const std::string clstrPrefix = "Can not add data to SQL-DB: ";
  const quint64 ullRejected = SqlLoad_Rejected;
  const quint64 ullUnknown = SqlLoad_Unknown | SqlLoad_Rejected;
  const StructRefusal astCases[] = {
      {"header v0", [&] { return Version(Header(0x99, 7, tJune), 0); }, "Unsupported version of header-data!",
       ullRejected},
      {"header v2", [&] { return Version(Header(0x99, 7, tJune), 2); }, "Unsupported version of header-data!",
       ullRejected},
      {"record-cfg v2", [&] { return Version(RecordCfg(6), 2); }, "Unsupported version of record-cfg!", ullRejected},
      {"event-cfg v1", [&] { return Version(EventCfg(6), 1); }, "Unsupported version of event-cfg!", ullRejected},
      {"event-cfg v3", [&] { return Version(EventCfg(6), 3); }, "Unsupported version of event-cfg!", ullRejected},
      {"assign record v0", [&] { return Version(AssignRecord(6, 7, 5, 1), 0); },
       "Unsupported version of assign record!", ullRejected},
      {"assign event v2", [&] { return Version(AssignEvent(6, 7, 9, 12), 2); }, "Unsupported version of assign event!",
       ullRejected},
      {"sdr-info v1", [&] { return Version(SdrInfo(6), 1); }, "Unsupported version of sdr-info!", ullRejected},
      {"sdr-info v3", [&] { return Version(SdrInfo(6), 3); }, "Unsupported version of sdr-info!", ullRejected},
      {"measurement v0", [&] { return Version(Measurement(tJune, 12), 0); }, "Unsupported version of measurement data!",
       ullRejected},
      {"measurement v4", [&] { return Version(Measurement(tJune, 12), 4); }, "Unsupported version of measurement data!",
       ullRejected},
      {"event v0", [&] { return Version(Event(tJune, tJune + 1), 0); }, "Unsupported version of event data!",
       ullRejected},
      {"debug event v2", [&] { return Version(Event(tJune, tJune + 1, true), 2); },
       "Unsupported version of event data!", ullRejected},
      {"unknown record-cfg", [&] { return Measurement(tJune, 12, 17); }, "Record-Cfg 17 is unknown!", ullRejected},
      {"unknown receiver", [&] { return Measurement(tJune, 12, 5, 0x99); }, "SDR 153 is unknown!", ullRejected},
      {"no file", [&] { return Measurement(tJune, 12); }, "File-data is unknown!", ullRejected,
       [](StructSqlImportFile &stState) { stState.ulFileNr = 0; }},
      {"no location", [&] { return Measurement(tJune, 12); }, "Location is unknown!", ullRejected,
       [](StructSqlImportFile &stState) { stState.stHeader.LocationNr = 0; }},
      {"no device", [&] { return Measurement(tJune, 12); }, "Device is unknown!", ullRejected,
       [](StructSqlImportFile &stState) { stState.stHeader.DeviceNr = 0; }},
      {"kind 0", [&] { return Kind(MonitorFileFormat_None); }, "Unsupported data type!", ullUnknown},
      {"kind 10", [&] { return Kind(EnumMonitorFileFormat(10)); }, "Unsupported data type!", ullUnknown},
      {"block", [&] { return Kind(MonitorFileFormat_Block); }, "Unsupported data type!", ullUnknown},
      {"file", [&] { return Kind(MonitorFileFormat_File); }, "Unsupported data type!", ullUnknown},
      {"command", [&] { return Kind(MonitorFileFormat_Cmd); }, "Unsupported data type!", ullUnknown},
      {"kind 200", [&] { return Kind(EnumMonitorFileFormat(200)); }, "Unsupported data type!", ullUnknown},
  };
  ASSERT_EQ(Import(ConfigFile(0x1, 7, tJune)), "");
  CSQLadd *pclAdd = m_clSession.RecordStore();
  for (const StructRefusal &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    StructSqlImportFile stState = m_stState;
    stState.ullLoadFlags = 0;
    if (stCase.pfState)
      stCase.pfState(stState);
    QMutexLocker clLock(&m_clSession.Mutex());
    EXPECT_FALSE(pclAdd->AddData(*stCase.pfRecord(), stState));
    EXPECT_EQ(pclAdd->LastError().toStdString(), clstrPrefix + stCase.clstrText);
    EXPECT_EQ(stState.ullLoadFlags, stCase.ullFlags);
    pclAdd->ClearLastError();
  }
  EXPECT_EQ(Count("RecordCfg_Table"), "1");
  EXPECT_EQ(Count("EventCfg_Table"), "1");
  EXPECT_EQ(Count("AssignRecord_Table"), "1");
  EXPECT_EQ(Count("AssignEvent_Table"), "1");
  EXPECT_EQ(Count("Sdr_Table"), "1");
  EXPECT_EQ(Count("File_Table"), "1");
  EXPECT_EQ(Count("Measurement_7_Table"), "0");
  EXPECT_EQ(Count("GeneralEvent_Table"), "0");
  EXPECT_EQ(Count("GeneralEventDebug_Table"), "0");
}

TEST_F(SqlStore, RecordsThatCannotBeEncodedAreRefusedWithTheKindsText)
{
  ASSERT_EQ(Import({Header(0x1, 7, tJune)}), "");
  Record pBadCfg = RecordCfg(6);
  pBadCfg->stRecordCfg.RecordCfgType = 9;
  Record pBadEvent = EventCfg(6);
  pBadEvent->stEventCfg.EventCfgType = 'z';
  CSQLadd *pclAdd = m_clSession.RecordStore();
  QMutexLocker clLock(&m_clSession.Mutex());
  EXPECT_FALSE(pclAdd->AddData(*pBadCfg, m_stState));
  EXPECT_EQ(pclAdd->LastError().toStdString(), "Can not add data to SQL-DB: Can not create record-cfg for SQL-DB!");
  EXPECT_FALSE(pclAdd->AddData(*pBadEvent, m_stState));
  EXPECT_EQ(pclAdd->LastError().toStdString(), "Can not add data to SQL-DB: Can not create event-cfg for SQL-DB!");
  EXPECT_EQ(m_stState.ullLoadFlags & SqlLoad_Rejected, SqlLoad_Rejected);
}

TEST_F(SqlStore, TemporaryNumbersAreNotStored)
{
  ASSERT_EQ(Import({Header(0x1, 7, tJune), RecordCfg(MONITOR_NR_TEMPORARY),
                    AssignRecord(MONITOR_NR_TEMPORARY, 7, MONITOR_NR_TEMPORARY, 1)}),
            "");
  EXPECT_EQ(Count("RecordCfg_Table"), "0");
  EXPECT_EQ(Count("AssignRecord_Table"), "0");
  EXPECT_TRUE(m_stState.clTrackList.isEmpty());
}

// A recorder uses a job's numbers again for other settings (an edit, or a
// deleted job and a new one): each version keeps its own row, and every
// measurement and event stays with the version that made it, also when the
// change comes in the middle of a file or from a database opened anew.
TEST_F(SqlStore, NumberUsedAgainKeepsEveryVersionWithWhatItMeasured)
{
  constexpr quint32 V1 = 0x40000000u; // the numbers the database gives further versions
  constexpr quint32 V2 = 0x40000001u;
  const auto fnFile = [](quint64 ullMagic, qint64 tFile, const char *pszName, quint64 ullStart, const char *pszEvent)
  {
    File clFile = {Header(ullMagic, 7, tFile),
                   SdrInfo(0x77),
                   RecordCfg(5, pszName, ullStart),
                   EventCfg(9, pszEvent),
                   AssignRecord(12, 7, 5, 0x77),
                   AssignEvent(31, 7, 9, 12),
                   Measurement(tFile + 1000, 12, 5, 0x77, MeasurementSubKind_SpectrumAvg, ullStart),
                   Event(tFile + 1000, tFile + 2000)};
    return clFile;
  };
  ASSERT_EQ(Import(fnFile(0x1, tJune, "Band scan", 88000000, "Noise watch")), "");
  // Other settings under the same numbers, while the store still knows the first.
  ASSERT_EQ(Import(fnFile(0x2, tJune + 3600000, "Narrow scan", 95000000, "Noise watch 2")), "");
  // Again other ones, from a database opened anew.
  m_clSession.Close();
  ASSERT_EQ(m_clSession.Open(m_clstrFile).toStdString(), "");
  m_stState.Reset();
  ASSERT_EQ(Import(fnFile(0x3, tJune + 7200000, "Wide scan", 80000000, "Noise watch")), "");
  // A version stored before comes back: it is found, not stored again.
  ASSERT_EQ(Import(fnFile(0x4, tJune + 10800000, "Narrow scan", 95000000, "Noise watch 2")), "");
  // The job edited in the middle of a file: only the configuration record
  // comes again, and the measurements after it are the edited job's.
  File clEdited = fnFile(0x5, tJune + 14400000, "Band scan", 88000000, "Noise watch");
  clEdited.push_back(RecordCfg(5, "Narrow scan", 95000000));
  clEdited.push_back(Measurement(tJune + 14402000, 12, 5, 0x77, MeasurementSubKind_SpectrumAvg, 95000000));
  ASSERT_EQ(Import(clEdited), "");

  EXPECT_EQ(
      Rows("SELECT RecordCfgNr, RecordCfgName FROM RecordCfg_Table ORDER BY RecordCfgNr;"),
      (QStringList{"5|Band scan", QStringLiteral("%1|Narrow scan").arg(V1), QStringLiteral("%1|Wide scan").arg(V2)}));
  EXPECT_EQ(Rows("SELECT AssignRecordNr, RecordCfgNr FROM AssignRecord_Table ORDER BY AssignRecordNr;"),
            (QStringList{"12|5", QStringLiteral("%1|%1").arg(V1), QStringLiteral("%1|%1").arg(V2)}));
  EXPECT_EQ(Rows("SELECT EventCfgNr, EventCfgName FROM EventCfg_Table ORDER BY EventCfgNr;"),
            (QStringList{"9|Noise watch", QStringLiteral("%1|Noise watch 2").arg(V1)}));
  // Every measurement under the version it was measured with, its frame
  // naming the stored numbers as its row does.
  EXPECT_EQ(Rows("SELECT MeasureTime - 1718877600000, AssignRecordNr, MeasureFreq1 FROM Measurement_7_Table ORDER BY "
                 "MeasureTime;"),
            (QStringList{"1000|12|88000000", QStringLiteral("3601000|%1|95000000").arg(V1),
                         QStringLiteral("7201000|%1|80000000").arg(V2), QStringLiteral("10801000|%1|95000000").arg(V1),
                         "14401000|12|88000000", QStringLiteral("14402000|%1|95000000").arg(V1)}));
  for (const QString &clstrRow : Rows("SELECT MeasureCounter, AssignRecordNr FROM Measurement_7_Table;"))
  {
    const QStringList clstrlRow = clstrRow.split('|');
    const quint32 ulAssign = clstrlRow[1].toUInt();
    const QByteArray clFrame =
        StoredFrame(SqlTable_Measurement(7), "MeasureData", "MeasureCounter", clstrlRow[0].toUInt());
    Record pDecoded = NewRecord(MonitorFileFormat_None);
    ASSERT_TRUE(Record_Result_IsOk(Record_Decode_Frame(
        *pDecoded, reinterpret_cast<const uint8_t *>(clFrame.constData()), uint32_t(clFrame.size()))));
    EXPECT_EQ(pDecoded->stMeasurement.ulAssignRecordNr, ulAssign);
    EXPECT_EQ(pDecoded->stMeasurement.ulRecordCfgNr, ulAssign == 12 ? 5u : ulAssign);
  }
  EXPECT_EQ(Rows("SELECT EventStart - 1718877600000, AssignEventNr, EventCfgNr FROM GeneralEvent_Table ORDER BY "
                 "EventStart;"),
            (QStringList{"1000|31|9", QStringLiteral("3601000|%1|%1").arg(V1), QStringLiteral("7201000|%1|9").arg(V2),
                         QStringLiteral("10801000|%1|%1").arg(V1), "14401000|31|9"}));
  // Each version with the span of its own measurements.
  EXPECT_EQ(Rows("SELECT AssignRecordNr, DataStart - 1718877600000, DataEnd - 1718877600000 FROM AssignRecord_Table "
                 "ORDER BY AssignRecordNr;"),
            (QStringList{"12|1000|14401000", QStringLiteral("%1|3601000|14402000").arg(V1),
                         QStringLiteral("%1|7201000|7201000").arg(V2)}));

  // The same settings with another run state stay one version, with the
  // state as reported last.
  Record pFrozen = AssignRecord(12, 7, 5, 0x77);
  pFrozen->stAssignRecord.ucRunType |= AssignRunType_Frozen;
  pFrozen->stAssignRecord.ullVisibleStatus = 0x3;
  ASSERT_EQ(Import({Header(0x6, 7, tJune + 18000000), RecordCfg(5), pFrozen}), "");
  EXPECT_EQ(Count("AssignRecord_Table"), "3");
  EXPECT_EQ(StoredFrame(SqlTable_AssignRecord(), "AssignRecordData", "AssignRecordNr", 12), Frame(*pFrozen));
  EXPECT_EQ(Count("RecordCfg_Table"), "3");
}

TEST_F(SqlStore, ChangedAssignmentKeepsTheSpanOfItsStoredData)
{
  ASSERT_EQ(Import(ConfigFile(0x1, 7, tJune)), "");
  Exec("UPDATE AssignRecord_Table SET DataStart = 1000, DataEnd = 5000 WHERE AssignRecordNr = 12;");

  Record pChanged = AssignRecord(12, 7, 5, 0x77);
  pChanged->stAssignRecord.ullVisibleStatus = 0x3;
  StructSqlImportFile stState;
  ASSERT_EQ(Import({Header(0x2, 7, tJune + 3600000), pChanged}, stState), "");
  EXPECT_EQ(Rows("SELECT DataStart, DataEnd FROM AssignRecord_Table;"), QStringList{"1000|5000"});
  EXPECT_EQ(StoredFrame(SqlTable_AssignRecord(), "AssignRecordData", "AssignRecordNr", 12), Frame(*pChanged));
  ASSERT_EQ(stState.clTrackList.size(), 1);
  EXPECT_EQ(stState.clTrackList[0].tDataStart, 1000);
  EXPECT_EQ(stState.clTrackList[0].tDataEnd, 5000);
}

TEST_F(SqlStore, StoredAssignmentFillsItsTrackingEntry)
{
  ASSERT_EQ(Import(ConfigFile(0x1, 7, tJune)), "");
  // One stored with the initial span keeps the initial entry values.
  StructSqlImportFile stState;
  ASSERT_EQ(Import({Header(0x2, 7, tJune + 1)}, stState), "");
  {
    QMutexLocker clLock(&m_clSession.Mutex());
    ASSERT_TRUE(m_clSession.RecordStore()->AddData(*AssignRecord(12, 7, 5, 0x77), stState));
  }
  ASSERT_EQ(stState.clTrackList.size(), 1);
  EXPECT_EQ(stState.clTrackList[0].tDataStart, SqlTime_Max);
  EXPECT_EQ(stState.clTrackList[0].tDataEnd, SqlTime_Min);
  EXPECT_TRUE(stState.clTrackList[0].clHours.isEmpty());
  EXPECT_EQ(stState.clTrackList[0].tLastHour, SqlTime_Min);

  // One with data: its span and the hours of the hour table.
  Exec("UPDATE AssignRecord_Table SET DataStart = 7200000, DataEnd = 18000000 WHERE AssignRecordNr = 12;");
  Exec("INSERT INTO Measurement_7_Hour_Table VALUES (7200000, 12), (14400000, 12), (3600000, 13), (-3600000, 12);");
  StructSqlImportFile stNext;
  ASSERT_EQ(Import({Header(0x3, 7, tJune + 2), AssignRecord(12, 7, 5, 0x77), AssignRecord(12, 7, 5, 0x77)}, stNext),
            "");
  ASSERT_EQ(stNext.clTrackList.size(), 1); // the second copy adds no entry
  const StructSqlRecordTrack &stTrack = stNext.clTrackList[0];
  EXPECT_EQ(stTrack.tDataStart, 7200000);
  EXPECT_EQ(stTrack.tDataEnd, 18000000);
  EXPECT_EQ(stTrack.clHours, (QList<qint64>{7200000, 14400000}));
  EXPECT_EQ(stTrack.tLastHour, 14400000);
}

TEST_F(SqlStore, NewLocationThatCannotBeStoredLeavesNoTables)
{
  Exec("CREATE TRIGGER NoLocation BEFORE INSERT ON Location_Table BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  StructSqlImportFile stState;
  CSQLadd *pclAdd = m_clSession.RecordStore();
  {
    QMutexLocker clLock(&m_clSession.Mutex());
    EXPECT_FALSE(pclAdd->AddData(*Header(0x1, 7, tJune), stState));
    EXPECT_EQ(pclAdd->LastError().toStdString(), "Can not add data to SQL-DB: (AddRow) refused Unable to fetch row");
  }
  EXPECT_FALSE(Tables().contains("Measurement_7_Table"));
  EXPECT_FALSE(Tables().contains("Measurement_7_Hour_Table"));
  EXPECT_EQ(stState.ulFileNr, 0u);

  // Tables that were there before are not this step's to drop.
  Exec("DROP TRIGGER NoLocation;");
  Exec("CREATE TABLE Measurement_8_Table(Marker INTEGER);");
  {
    QMutexLocker clLock(&m_clSession.Mutex());
    EXPECT_FALSE(pclAdd->AddData(*Header(0x2, 8, tJune), stState));
    EXPECT_EQ(pclAdd->LastError().toStdString(),
              "Can not create SQL-DB: table Measurement_8_Table already exists Unable to execute statement");
  }
  EXPECT_TRUE(Tables().contains("Measurement_8_Table"));
  EXPECT_FALSE(Tables().contains("Measurement_8_Hour_Table"));
}

TEST_F(SqlStore, FailedFileIsRolledBackAndCanBeImportedAgain)
{
  // A file of a known location, then one of a new location, each refused at
  // its last record.
  ASSERT_EQ(Import(ConfigFile(0x1, 7, tJune)), "");
  for (const quint32 ulLocationNr : {7u, 8u})
  {
    SCOPED_TRACE(ulLocationNr);
    const QStringList clTablesBefore = Tables();
    const QStringList clAssignBefore = Rows("SELECT * FROM AssignRecord_Table ORDER BY 1;");
    const QStringList clCountsBefore = {Count("File_Table"),      Count("Location_Table"), Count("Device_Table"),
                                        Count("RecordCfg_Table"), Count("EventCfg_Table"), Count("AssignEvent_Table")};

    const quint64 ullMagic = 0x100 + ulLocationNr;
    File clFile = {Header(ullMagic, ulLocationNr, tJune + 3600000, "Tower", 0x6000 + ulLocationNr),
                   RecordCfg(40 + ulLocationNr),
                   EventCfg(50 + ulLocationNr),
                   AssignRecord(60 + ulLocationNr, ulLocationNr, 40 + ulLocationNr, 1),
                   AssignRecord(12, 7, 5, 0x90 + ulLocationNr),
                   AssignEvent(70 + ulLocationNr, ulLocationNr, 50 + ulLocationNr, 60 + ulLocationNr)};
    clFile.back()->stAssignEvent.ulVersion = 7;
    StructSqlImportFile stState;
    EXPECT_EQ(Import(clFile, stState), "Can not add data to SQL-DB: Unsupported version of assign event!");

    // Nothing of the file is left: no file, location or device row, no new
    // table, no configuration, and the changed assignment is back as it was.
    EXPECT_EQ((QStringList{Count("File_Table"), Count("Location_Table"), Count("Device_Table"),
                           Count("RecordCfg_Table"), Count("EventCfg_Table"), Count("AssignEvent_Table")}),
              clCountsBefore);
    EXPECT_EQ(Rows("SELECT * FROM AssignRecord_Table ORDER BY 1;"), clAssignBefore);
    EXPECT_EQ(Tables(), clTablesBefore);
    EXPECT_FALSE(m_clSession.IsTransactionOpen());
    EXPECT_EQ(stState.ulFileNr, 0u);
    EXPECT_TRUE(stState.clTrackList.isEmpty());

    // Mended, the same file is stored in full: the store does not take the
    // rolled-back rows for stored ones.
    clFile.back()->stAssignEvent.ulVersion = 1;
    ASSERT_EQ(Import(clFile, stState), "");
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM File_Table WHERE FileMagic = %1;").arg(ullMagic)),
              QStringList{"1"});
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT count(*) FROM RecordCfg_Table WHERE RecordCfgNr = %1;").arg(40 + ulLocationNr)),
        QStringList{"1"});
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT count(*) FROM AssignEvent_Table WHERE AssignEventNr = %1;").arg(70 + ulLocationNr)),
        QStringList{"1"});
    // Job 12 on another receiver is another version of it, beside the first.
    EXPECT_EQ(Rows("SELECT SdrNr FROM AssignRecord_Table WHERE AssignRecordNr = 12;"), QStringList{"119"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM AssignRecord_Table WHERE AssignRecordNr >= 1073741824 AND "
                                  "LocationNr = 7 AND SdrNr = %1;")
                       .arg(0x90 + ulLocationNr)),
              QStringList{"1"});
    EXPECT_TRUE(Tables().contains(QStringLiteral("Measurement_%1_Table").arg(ulLocationNr)));
    EXPECT_EQ(stState.clTrackList.size(), 2);
  }
}

TEST_F(SqlStore, FileNumbersCountOnAndNeverWrapOntoAStoredFile)
{
  CSqlColumnList clFile;
  SqlColumns_File(clFile);
  auto AddFile = [&](quint32 ulFileNr)
  {
    QMutexLocker clLock(&m_clSession.Mutex());
    QSqlQuery clQuery(*static_cast<QSqlDatabase *>(m_clSession.Driver()));
    ASSERT_TRUE(CSQLdriver::Exec(
        clQuery, m_clSession.Driver()->AddRow(SqlTable_File(), clFile,
                                              {ulFileNr, quint64(0xF000) + ulFileNr, QStringLiteral("old.mf"), 1u, 1u,
                                               0u, qint64(0), qint64(0)})));
  };
  auto NextFileNr = [&](quint64 ullMagic)
  {
    StructSqlImportFile stState;
    EXPECT_EQ(Import({Header(ullMagic, 7, tJune)}, stState), "");
    return stState.ulFileNr;
  };

  EXPECT_EQ(NextFileNr(0x1), 1u); // empty table
  AddFile(41);
  EXPECT_EQ(NextFileNr(0x2), 42u);
  AddFile(0xEFFFFFFE);
  EXPECT_EQ(NextFileNr(0x3), 0xEFFFFFFFu);
  // Beyond the last number the lowest free one is taken, never a stored one.
  EXPECT_EQ(NextFileNr(0x4), 2u);
  EXPECT_EQ(NextFileNr(0x5), 3u);
  AddFile(4);
  AddFile(5);
  EXPECT_EQ(NextFileNr(0x6), 6u);
  EXPECT_EQ(Rows("SELECT count(*), count(DISTINCT FileNr) FROM File_Table;"), QStringList{"10|10"});
}
} // namespace

// Every recorder numbers its jobs, event assignments and their settings from
// the same start: two sites' of one number stay apart, each job with its span,
// hours and its own site's settings, also in a database made when these were
// known by their number alone (it is upgraded on opening).
TEST_F(SqlStore, JobsOfTwoLocationsWithOneNumberStayApart)
{
  // The tables as they were made then, and the columns they had.
  const char *const apszOldTables[][3] = {
      {"AssignRecord_Table",
       "AssignRecordNr INTEGER NOT NULL PRIMARY KEY, AddTime INTEGER NOT NULL, LocationNr INTEGER NOT NULL, "
       "RecordCfgNr INTEGER NOT NULL, SdrNr INTEGER NOT NULL, SdrReceiver INTEGER NOT NULL, SdrStream INTEGER NOT "
       "NULL, SdrGain INTEGER NOT NULL, AssignRecordData BLOB, DataStart INTEGER, DataEnd INTEGER",
       "*"},
      {"AssignEvent_Table",
       "AssignEventNr INTEGER NOT NULL PRIMARY KEY, AddTime INTEGER NOT NULL, LocationNr INTEGER NOT NULL, "
       "EventCfgNr INTEGER NOT NULL, SdrNr INTEGER NOT NULL, AssignRecordNr INTEGER NOT NULL, AssignEventData BLOB",
       "*"},
      {"RecordCfg_Table",
       "RecordCfgNr INTEGER NOT NULL PRIMARY KEY, RecordCfgType INTEGER NOT NULL, RecordCfgName TEXT NOT NULL, "
       "RecordCfgSettings BLOB NOT NULL",
       "RecordCfgNr, RecordCfgType, RecordCfgName, RecordCfgSettings"},
      {"EventCfg_Table",
       "EventCfgNr INTEGER NOT NULL PRIMARY KEY, EventCfgType INTEGER NOT NULL, EventCfgName TEXT NOT NULL, "
       "EventCfgettings BLOB NOT NULL",
       "EventCfgNr, EventCfgType, EventCfgName, EventCfgettings"},
  };
  const auto fnSiteName = [](quint32 ulLocationNr) { return QByteArray(ulLocationNr == 7 ? "Roof" : "Tower"); };
  for (const bool bOldFile : {false, true})
  {
    SCOPED_TRACE(bOldFile ? "old file" : "new file");
    m_clSession.Close();
    QFile::remove(m_clstrFile);
    ASSERT_EQ(m_clSession.Create(m_clstrFile).toStdString(), "");
    const auto fnSite = [&](quint64 ullMagic, quint32 ulLocationNr, qint64 tFirst) -> File
    {
      return {Header(ullMagic, ulLocationNr, tFirst),
              RecordCfg(5, fnSiteName(ulLocationNr).constData(), 88000000 * ulLocationNr, 108000000 * ulLocationNr),
              EventCfg(9, fnSiteName(ulLocationNr).constData()),
              SdrInfo(0x77),
              AssignRecord(12, ulLocationNr, 5, 0x77),
              AssignEvent(31, ulLocationNr, 9, 12),
              Measurement(tFirst, 12),
              Measurement(tFirst + 3600000, 12)};
    };
    StructSqlImportFile stFirst;
    ASSERT_EQ(Import(fnSite(0x1, 7, tJune), stFirst), "");
    if (bOldFile)
    {
      m_clSession.Close();
      for (const auto &apszOld : apszOldTables)
      {
        const QString clstrTable = QString::fromLatin1(apszOld[0]);
        Rows(QStringLiteral("ALTER TABLE %1 RENAME TO Kept; CREATE TABLE %1(%2); INSERT INTO %1 SELECT %3 FROM Kept; "
                            "DROP TABLE Kept;")
                 .arg(clstrTable, QLatin1String(apszOld[1]), QLatin1String(apszOld[2])));
        ASSERT_EQ(Rows(QStringLiteral("SELECT count(*) FROM pragma_table_info('%1') WHERE pk > 0;").arg(clstrTable)),
                  QStringList{"1"});
      }
      ASSERT_EQ(m_clSession.Open(m_clstrFile).toStdString(), "");
    }
    StructSqlImportFile stSecond;
    ASSERT_EQ(Import(fnSite(0x2, 8, tJune + 7200000), stSecond), "");

    EXPECT_EQ(Rows("SELECT LocationNr, AssignRecordNr, DataStart, DataEnd FROM AssignRecord_Table ORDER BY "
                   "LocationNr;"),
              (QStringList{QStringLiteral("7|12|%1|%2").arg(tJune).arg(tJune + 3600000),
                           QStringLiteral("8|12|%1|%2").arg(tJune + 7200000).arg(tJune + 10800000)}));
    for (const quint32 ulLocationNr : {7u, 8u})
    {
      SCOPED_TRACE(ulLocationNr);
      const qint64 tFirst = ulLocationNr == 7 ? tJune : tJune + 7200000;
      EXPECT_EQ(Rows(QStringLiteral("SELECT MeasureHour FROM Measurement_%1_Hour_Table WHERE MeasureRecord = 12 "
                                    "ORDER BY MeasureHour;")
                         .arg(ulLocationNr)),
                (QStringList{QString::number(tFirst), QString::number(tFirst + 3600000)}));
      QMutexLocker clLock(&m_clSession.Mutex());
      CSQLget *pclGet = m_clSession.Reader();
      StructSqlAssignRecordItem stJob;
      ASSERT_TRUE(pclGet->GetList_AssignRecord_Nr(ulLocationNr, 12, stJob));
      EXPECT_EQ(stJob.LocationNr, ulLocationNr);
      QList<QDateTime> clDays;
      ASSERT_TRUE(pclGet->GetTimeTree(clDays, SqlNoBound, SqlNoBound, SqlTimeTree_Days, ulLocationNr, 12));
      EXPECT_EQ(clDays.size(), 1);

      // The job's and its event's settings are the ones its own site sent.
      StructSqlCfgItem stCfg;
      ASSERT_TRUE(pclGet->GetList_RecordCfg(ulLocationNr, stJob.RecordCfgNr, stCfg));
      EXPECT_EQ(stCfg.clstrName, fnSiteName(ulLocationNr));
      EXPECT_EQ(stCfg.clSettings, Frame(*RecordCfg(5, fnSiteName(ulLocationNr).constData(), 88000000 * ulLocationNr,
                                                   108000000 * ulLocationNr)));
      QList<StructSqlAssignEventItem> clEvents;
      ASSERT_TRUE(pclGet->GetList_AssignEvent(clEvents, SqlNoBound, 0, ulLocationNr));
      ASSERT_EQ(clEvents.size(), 1);
      EXPECT_EQ(clEvents[0].LocationNr, ulLocationNr);
      ASSERT_TRUE(pclGet->GetList_EventCfg(ulLocationNr, clEvents[0].EventCfgNr, stCfg));
      EXPECT_EQ(stCfg.clstrName, fnSiteName(ulLocationNr));
    }
  }
}
} // namespace test_sql_store_cpp
