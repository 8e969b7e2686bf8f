// Records built in code and a database to store them in, for the tests of
// the record store.
#pragma once

#include "../OndavisRecord/QtPrint.h"
#include "CCardevoFileFormat.h"
#include "RecordCodec.h"
#include "SQLadd.h"
#include "SQLdriver.h"
#include "SQLschema.h"
#include "SQLsession.h"
#include "Sqlite3Cli.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>


namespace SqlStoreTest
{
using Record = std::shared_ptr<StructMonitorFileFormat>;
using File = std::vector<Record>;

// It lies exactly on a full hour, so records spaced a second apart from here share one hour until
// 3600 of them are built. The builders below date configurations and assignments a few seconds
// before it.
constexpr qint64 tJune = Q_INT64_C(1718877600000); // 2024-06-20 10:00:00 UTC

// Records are 20 KB: kept on the heap, zero-filled.
inline Record NewRecord(EnumMonitorFileFormat eKind)
{
  auto pRecord = std::make_shared<StructMonitorFileFormat>();
  // Every byte starts at zero, so a field that a builder leaves alone is 0. This holds only while
  // the struct stays trivially copyable: a member such as a QString would be overwritten here.
  std::memset(pRecord.get(), 0, sizeof(StructMonitorFileFormat));
  pRecord->eKind = eKind;
  return pRecord;
}

// N is deduced from the array, so a plain char pointer does not compile. Longer text is cut to N -
// 1 characters: "Background" in a char[8] becomes "Backgro".
template <size_t N> void SetText(char (&szField)[N], const char *pszText)
{
  // strncpy adds no terminator when the text fills all N - 1 characters; the zero left in the last
  // byte here ends the string.
  std::memset(szField, 0, N);
  std::strncpy(szField, pszText, N - 1);
}

// File_Table keeps ullMagic as FileMagic, which the sqlite3 tool prints in decimal: 0xC2 reads
// back as 194.
inline Record Header(quint64 ullMagic, quint32 ulLocationNr, qint64 tTime, const char *pszLocation = "Roof",
                     quint32 ulDeviceNr = 0x5000, const char *pszFileName = "/data/2024-06-20_10.00_Roof.mf")
{
  Record pRecord = NewRecord(MonitorFileFormat_Header);
  StructMonitorHeader &st = pRecord->stHeader;
  st.ulVersion = 1;
  st.FileMagic = ullMagic;
  st.LocationNr = ulLocationNr;
  SetText(st.LocationName, pszLocation);
  st.DeviceNr = ulDeviceNr;
  SetText(st.DeviceSer, "SER-0042");
  // The top bit is set, so the value exceeds the signed 64-bit range and a conversion that loses
  // or misreads the sign shows up.
  st.DeviceCustomer = Q_UINT64_C(0xFEDCBA9876543210);
  SetText(st.szProgram, "OndavisRecord 1.0");
  st.tCreateTime = tTime;
  SetText(st.szFileName, pszFileName);
  return pRecord;
}

// The store refuses a measurement whose configuration number it does not know, so this record has
// to come before the measurements that name ulNr, in the same file or in an earlier import.
inline Record RecordCfg(quint32 ulNr, const char *pszName = "Band scan", quint64 ullStart = 88000000,
                        quint64 ullStop = 108000000)
{
  Record pRecord = NewRecord(MonitorFileFormat_RecordCfg);
  StructMonitorRecordCfg &st = pRecord->stRecordCfg;
  st.ulVersion = 1;
  st.RecordCfgNr = ulNr;
  SetText(st.szName, pszName);
  st.tCfgTime = tJune - 1000;
  st.RecordCfgType = RecordCfgType_Spectrum;
  // The range fields are signed here while a measurement's frequencies are unsigned, hence the
  // casts; a value above the signed 64-bit maximum would turn negative.
  st.stRange.llFreqStart = qint64(ullStart);
  st.stRange.llFreqStop = qint64(ullStop);
  st.stRange.ulDuration = 1000;
  st.stRange.ulMeasureTime = 500;
  st.stRange.usPoints = 1024;
  st.stRange.ucDetector = RECORD_DETECTOR_AVG;
  st.stRange.ucBinsPerPoint = 1;
  return pRecord;
}

// Event() always names configuration 9, so a test that wants the two to match passes 9 as ulNr.
inline Record EventCfg(quint32 ulNr, const char *pszName = "Noise watch")
{
  Record pRecord = NewRecord(MonitorFileFormat_EventCfg);
  StructMonitorEventCfg &st = pRecord->stEventCfg;
  st.ulVersion = 2;
  st.EventCfgNr = ulNr;
  SetText(st.szName, pszName);
  st.EventCfgType = EventCfgType_Noise;
  st.stLevel.ullFreqStart = 90000000;
  st.stLevel.ullFreqStop = 100000000;
  st.stLevel.lLowerLimit = -100;
  st.stLevel.lUpperLimit = -60;
  st.stLevel.ulMinDuration = 2000;
  return pRecord;
}

// Joins location, configuration and receiver by number only; nothing here checks that they exist.
// AssignRecord(12, 7, 5, 0x77) fits the defaults of Measurement(), which name configuration 5 and
// receiver 0x77.
inline Record AssignRecord(quint32 ulNr, quint32 ulLocationNr, quint32 ulRecordCfgNr, quint32 ulSdrNr)
{
  Record pRecord = NewRecord(MonitorFileFormat_AssignRecord);
  StructMonitorAssignRecord &st = pRecord->stAssignRecord;
  st.ulVersion = 1;
  st.AssignRecordNr = ulNr;
  st.AddTime = tJune - 5000;
  st.LocationNr = ulLocationNr;
  st.RecordCfgNr = ulRecordCfgNr;
  st.SdrNr = ulSdrNr;
  st.SdrReceiver = 1;
  st.SdrStream = 2;
  st.SdrGain = -32768;
  st.ucRunType = AssignRunType_Loop;
  st.ucPriority = 3;
  return pRecord;
}

inline Record AssignEvent(quint32 ulNr, quint32 ulLocationNr, quint32 ulEventCfgNr, quint32 ulAssignRecordNr)
{
  Record pRecord = NewRecord(MonitorFileFormat_AssignEvent);
  StructMonitorAssignEvent &st = pRecord->stAssignEvent;
  st.ulVersion = 1;
  st.AssignEventNr = ulNr;
  // One second after the AddTime that AssignRecord() sets, so an event assignment is newer than
  // the record assignment it refers to.
  st.AddTime = tJune - 4000;
  st.LocationNr = ulLocationNr;
  st.EventCfgNr = ulEventCfgNr;
  st.SdrNr = 0x77;
  st.AssignRecordNr = ulAssignRecordNr;
  // The mode and the filled member of uTrigger belong together; a test that changes one has to
  // change the other.
  st.ucTriggerMode = AssignTrigger_Window;
  st.uTrigger.stWindow.ulWindow = 60000;
  st.uTrigger.stWindow.ulCount = 3;
  return pRecord;
}

inline Record SdrInfo(quint32 ulNr, const char *pszSerial = "AS-123")
{
  Record pRecord = NewRecord(MonitorFileFormat_SdrInfo);
  StructMonitorSdrInfo &st = pRecord->stSdrInfo;
  st.ulVersion = 2;
  st.SdrNr = ulNr;
  SetText(st.SdrHw, "Airspy R2");
  SetText(st.SdrInfo, "24 MHz - 1.8 GHz");
  SetText(st.SdrSer, pszSerial);
  st.ucPresenceFlags = SDRINFO_PRESENT_IDENTIFIED | SDRINFO_PRESENT_LISTED;
  // Only row 0 is marked present. The other rows stay zero from NewRecord and so carry no present
  // flag.
  st.aFftRow[0].usFlags = SDRINFO_ENTRY_PRESENT;
  st.aFftRow[0].fSampleRate = 10e6f;
  st.aFftRow[0].fMaxSpan = 8e6f;
  st.aFftRow[0].afResolution[0] = 1000.0f;
  return pRecord;
}

// A spectrum of a few values (sub-kinds 1 to 5) or a carrier band (6).
inline Record Measurement(qint64 tTime, quint32 ulAssignRecordNr, quint32 ulRecordCfgNr = 5, quint32 ulSdrNr = 0x77,
                          quint8 ucSubKind = MeasurementSubKind_SpectrumAvg, quint64 ullFreqStart = 88000000,
                          quint64 ullFreqStop = 108000000)
{
  Record pRecord = NewRecord(MonitorFileFormat_Measurement);
  StructMonitorMeasurement &st = pRecord->stMeasurement;
  st.ulVersion = 3;
  st.tMeasureTime = tTime;
  st.ulDuration = 500;
  st.ulRecordCfgNr = ulRecordCfgNr;
  st.ulSdrNr = ulSdrNr;
  st.ulAssignRecordNr = ulAssignRecordNr;
  st.sSdrGain = -32768;
  st.cTemperature = -12;
  st.ullFreqStart = ullFreqStart;
  st.ullFreqStop = ullFreqStop;
  st.ulRecordCfgType = RecordCfgType_Spectrum;
  // Has to be set explicitly, because the zero from NewRecord would read as a real level of 0.
  st.fExtraLevel = MONITOR_LEVEL_MISSING;
  st.sAttenuator = -32768;
  st.ucSubKind = ucSubKind;
  // A sub-kind outside both branches gets no values at all: its value count stays 0 from
  // NewRecord.
  if (ucSubKind == MeasurementSubKind_Carrier)
  {
    st.stCarrier.ullSegmentStart = ullFreqStart;
    st.stCarrier.ullSegmentStop = ullFreqStop;
    st.stCarrier.ulBandwidth = 25000;
    st.stCarrier.ulValueCount = 4;
    for (int i = 0; i < 4; ++i)
      st.stCarrier.afValues[i] = -90.0f + i;
    st.stCarrier.fNoiseLevel = -100.0f;
    st.stCarrier.lCarrierLevel = 12;
    st.stCarrier.lLowerLevel = INT32_MIN;
    st.stCarrier.lUpperLevel = INT32_MIN;
  }
  else if (ucSubKind >= MeasurementSubKind_SpectrumAvg && ucSubKind <= MeasurementSubKind_SpectrumFind)
  {
    st.stSpectrum.usSegmentCount = 1;
    st.stSpectrum.ullSegmentStart = ullFreqStart;
    st.stSpectrum.ullSegmentStop = ullFreqStop;
    st.stSpectrum.fNoiseLevel = -101.5f;
    st.stSpectrum.ulValueCount = 8;
    // Steps of a quarter, from -95.0 to -93.25, are exact as floats and in hundredths (-94.75 is
    // -9475), so rounding to 16-bit levels does not move them.
    for (int i = 0; i < 8; ++i)
      st.stSpectrum.afValues[i] = -95.0f + float(i) / 4;
  }
  return pRecord;
}

// bDebug changes only the record kind; both kinds fill stEvent alike. The fixed numbers match an
// AssignEvent() built with number 31 and configuration 9.
inline Record Event(qint64 tStart, qint64 tEnd, bool bDebug = false, quint64 ullMagic = 0xE0E0)
{
  Record pRecord = NewRecord(bDebug ? MonitorFileFormat_Event_Debug : MonitorFileFormat_Event);
  StructMonitorEvent &st = pRecord->stEvent;
  st.ulVersion = 1;
  // The character '0', so the stored number is 48 and not 0.
  st.ulEventType = '0';
  st.ulEventPriority = 2;
  st.ulAssignEventNr = 31;
  st.ulEventCfgNr = 9;
  st.ullEventMagic = ullMagic;
  st.tEventStart = tStart;
  st.tEventEnd = tEnd;
  st.ulEventRepeat = 4;
  st.tEventFirstTrigger = tStart;
  SetText(st.szEventText, "Background noise: From 10:00:00 to 10:00:05");
  return pRecord;
}

// The encoded frame of a record, as the database must hold it.
inline QByteArray Frame(const StructMonitorFileFormat &stRecord)
{
  // The store produces the same bytes when it gets a record without its file frame. A measurement
  // imported from a file keeps the file's own frame, which can differ from this encoding by a
  // hundredth in some levels.
  std::vector<uint8_t> clBuffer(RECORD_FRAME_MAX_ENCODED);
  const uint32_t ulLength = Record_Encode_ByKind(stRecord, clBuffer.data(), uint32_t(clBuffer.size()));
  EXPECT_TRUE(Record_Result_IsOk(ulLength));
  // The result is either a length or an error code, and EXPECT_TRUE does not stop the function.
  // Without this second check an error code would be used as a length and read past the buffer.
  // QByteArray copies the bytes, as clBuffer ends with the function.
  return Record_Result_IsOk(ulLength) ? QByteArray(reinterpret_cast<const char *>(clBuffer.data()), ulLength)
                                      : QByteArray();
}

// A database file with a session on it, and an import as the import thread
// runs it: one transaction per file, the header time widening the import's
// range, end of file and commit; a refused record rolls the file back.
class SqlStore : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_clstrFile = m_clDir.filePath(QStringLiteral("store.mfdb"));
    // Create returns an error text, empty on success; comparing the text puts the reason into the
    // test's output. A failed ASSERT in SetUp keeps the test body from running.
    ASSERT_EQ(m_clSession.Create(m_clstrFile).toStdString(), "");
    ASSERT_NE(m_clSession.RecordStore(), nullptr);
  }

  // Empty when the whole file was stored, else the text of the refusal.
  std::string Import(const File &clFile, StructSqlImportFile &stState)
  {
    if (!m_clSession.BeginTransaction())
      return m_clSession.TakeLastError().toStdString();
    for (const Record &pRecord : clFile)
    {
      if (pRecord->eKind == MonitorFileFormat_Header)
      {
        // Done before AddData, which receives the state. Headers at tJune and an hour earlier in
        // one state give a range from the earlier to the later. The casts give qMin and qMax two
        // arguments of one type.
        stState.tDataStart = qMin(stState.tDataStart, qint64(pRecord->stHeader.tCreateTime));
        stState.tDataEnd = qMax(stState.tDataEnd, qint64(pRecord->stHeader.tCreateTime));
      }
      if (!m_clSession.AddData(*pRecord, stState))
      {
        // Taken before the rollback, so that an error of the rollback itself cannot replace the
        // reason for the refusal.
        const std::string clstrError = m_clSession.TakeLastError().toStdString();
        EXPECT_TRUE(m_clSession.Rollback(stState)) << m_clSession.LastError().toStdString();
        return clstrError;
      }
    }
    // Set only once every record was accepted, and before EndOfFile, which is handed the state
    // with this flag in it.
    stState.ullLoadFlags |= SqlLoad_ReadToEnd;
    const bool bEnd = m_clSession.EndOfFile(stState);
    EXPECT_TRUE(m_clSession.Commit()) << m_clSession.LastError().toStdString();
    return bEnd ? std::string() : m_clSession.TakeLastError().toStdString();
  }
  // Calls without a state share m_stState, so a second import carries on with what the first left
  // in it. A test that needs a fresh start passes its own state.
  std::string Import(const File &clFile) { return Import(clFile, m_stState); }

  // Rows of a statement, read by an outside program.
  QStringList Rows(const QString &clstrSql) { return Sqlite3_Lines(m_clstrFile, clstrSql); }
  // Returns text, so tests compare with "0" and not 0. The tool is a separate process and sees
  // committed rows only; with no output line the result is an empty string.
  QString Count(const QString &clstrTable)
  {
    const QStringList clRows = Rows(QStringLiteral("SELECT count(*) FROM %1;").arg(clstrTable));
    return clRows.value(0);
  }
  // Sorted by name so that a comparison does not depend on creation order. SQLite's own tables
  // listed in sqlite_master, such as sqlite_sequence, are included.
  QStringList Tables()
  {
    return Rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;"));
  }

  // Runs SQL of the test's own on the session's connection.
  void Exec(const QString &clstrSql)
  {
    // Declared before the query, so the query is destroyed first and the connection is still
    // locked while it is released.
    QMutexLocker clLock(&m_clSession.Mutex());
    QSqlQuery clQuery(*static_cast<QSqlDatabase *>(m_clSession.Driver()));
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
    // failure itself.
    ASSERT_TRUE(clQuery.exec(clstrSql)) << clstrSql.toStdString() << ": " << clQuery.lastError().text().toStdString();
  }

  // The frame stored in one BLOB column of the row with a number.
  QByteArray StoredFrame(const QString &clstrTable, const QString &clstrColumn, const QString &clstrKey, quint32 ulKey)
  {
    QMutexLocker clLock(&m_clSession.Mutex());
    QSqlQuery clQuery(*static_cast<QSqlDatabase *>(m_clSession.Driver()));
    EXPECT_TRUE(clQuery.exec(m_clSession.Driver()->GetValue(clstrTable, clstrColumn, clstrKey, ulKey)));
    // A missing row and a NULL column both give an empty array, so an empty result alone does not
    // tell them apart.
    return clQuery.next() ? clQuery.value(0).toByteArray() : QByteArray();
  }

  // Declared before the session and therefore destroyed after it: the database is closed before
  // its directory is removed.
  QTemporaryDir m_clDir;
  QString m_clstrFile;
  CSQLsession m_clSession;
  StructSqlImportFile m_stState;
};
// Writes the records as a measurement file (its first record the header),
// with the file writer's flags ulFlags. Returns the path.
inline QString WriteRecords(const QString &clstrPath, const File &clFile, uint32_t ulFlags = CARDEVO_FLAG_BLOCKS)
{
  // clFile must hold at least the header, since front() on an empty vector is undefined.
  CCardevoFileFormat clWriter;
  EXPECT_EQ(clWriter.Open_Write(clstrPath, &clFile.front()->stHeader, ulFlags), QString());
  // Starts at 1 because Open_Write was already given record 0 as the header.
  for (size_t i = 1; i < clFile.size(); ++i)
    EXPECT_EQ(clWriter.Write_Object(*clFile[i]), MONITOR_STREAM_OK);
  EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  return clstrPath;
}
} // namespace SqlStoreTest
