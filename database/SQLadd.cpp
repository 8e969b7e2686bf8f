/*
 * Stores decoded monitor records in the SQL tables, one per call of AddData, which dispatches on
 * the record's kind. A header has to come first: it resets the import state, creates location,
 * device and file rows where needed and gives the file number. Configurations and assignments then
 * pass through Raw_Store_Version, which may store them under another number than the file uses;
 * StructSqlFileNumbers translates references and marks dependent assignments stale. Caches of keys
 * and frames spare queries but must match the database, so a transaction that is undone calls for
 * ForgetKeys. Failures leave a text in m_clstrLastError and a class in m_eLastFailure.
 */
#include "SQLadd.h"

#include "RecordCodec.h"
#include "SQLcreate.h"
#include "SQLschema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cstring>

namespace
{
// A fixed text field of a record: UTF-8 up to its terminator, never beyond
// the field.
template <size_t N> QString Raw_Text(const char (&szField)[N])
{
  return QString::fromUtf8(szField, qsizetype(strnlen(szField, N)));
}

// The highest FileNr that is still counted up from; a larger stored number
// makes the next file take the lowest free one.
constexpr quint32 ulFileNr_Last = 0xEFFFFFFFu;
} // namespace

CSQLadd::CSQLadd(CSQLdriver *pclDriver)
    : QObject(nullptr), m_pclDriver(pclDriver), m_clstrPrefix(tr("Can not add data to SQL-DB:")),
      m_pclQuery(pclDriver ? new QSqlQuery(*static_cast<QSqlDatabase *>(pclDriver)) : nullptr),
      m_pclMeasureQuery(pclDriver ? new QSqlQuery(*static_cast<QSqlDatabase *>(pclDriver)) : nullptr)
{
  // Results are walked with next() alone, so rows already passed need not be kept; seeking back is
  // not possible on these queries.
  if (m_pclQuery)
    m_pclQuery->setForwardOnly(true);
  if (m_pclMeasureQuery)
    m_pclMeasureQuery->setForwardOnly(true);
  SqlColumns_Location(m_clLocation);
  SqlColumns_RecordCfg(m_clRecordCfg);
  SqlColumns_EventCfg(m_clEventCfg);
  SqlColumns_Device(m_clDevice);
  SqlColumns_Sdr(m_clSdr);
  SqlColumns_AssignRecord(m_clAssignRecord);
  SqlColumns_AssignEvent(m_clAssignEvent);
  SqlColumns_File(m_clFile);
  SqlColumns_GeneralEvent(m_clGeneralEvent);
  SqlColumns_GeneralEvent(m_clGeneralEventDebug);
  SqlColumns_Measurement(m_clMeasurement);
  SqlColumns_MeasureHour(m_clMeasureHour);

  // Each StructCfgKind ties a table to its key, blob and location columns, its cache, its error
  // text and its record kind, so that Raw_Store_Cfg and Raw_Store_Version work for all of them. It
  // points to column lists and caches of this object and is of use only as long as the object
  // lives.
  m_stRecordCfg = {SqlTable_RecordCfg(),
                   QStringLiteral("RecordCfgNr"),
                   QStringLiteral("RecordCfgSettings"),
                   &m_clRecordCfg,
                   &m_clRecordCfgs,
                   QT_TR_NOOP("%1 Can not create record-cfg for SQL-DB!"),
                   QStringLiteral("LocationNr"),
                   MonitorFileFormat_RecordCfg};
  m_stEventCfg = {SqlTable_EventCfg(),
                  QStringLiteral("EventCfgNr"),
                  QStringLiteral("EventCfgettings"),
                  &m_clEventCfg,
                  &m_clEventCfgs,
                  QT_TR_NOOP("%1 Can not create event-cfg for SQL-DB!"),
                  QStringLiteral("LocationNr"),
                  MonitorFileFormat_EventCfg};
  // The empty location column means that these numbers count across all locations: reads then use
  // the number alone and the cache key has 0 as its location.
  m_stSdr = {SqlTable_Sdr(),
             QStringLiteral("SdrNr"),
             QStringLiteral("SdrData"),
             &m_clSdr,
             &m_clSdrs,
             QT_TR_NOOP("%1 Can not add measurement data for SQL-DB!"),
             QString(),
             MonitorFileFormat_SdrInfo};
  m_stAssignRecord = {SqlTable_AssignRecord(),
                      QStringLiteral("AssignRecordNr"),
                      QStringLiteral("AssignRecordData"),
                      &m_clAssignRecord,
                      &m_clAssignRecords,
                      QT_TR_NOOP("%1 Can not add assign record data for SQL-DB!"),
                      QStringLiteral("LocationNr"),
                      MonitorFileFormat_AssignRecord};
  m_stAssignEvent = {SqlTable_AssignEvent(),
                     QStringLiteral("AssignEventNr"),
                     QStringLiteral("AssignEventData"),
                     &m_clAssignEvent,
                     &m_clAssignEvents,
                     QT_TR_NOOP("%1 Can not add assign event data for SQL-DB!"),
                     QStringLiteral("LocationNr"),
                     MonitorFileFormat_AssignEvent};
  // Separate buffers because they are in use together: an assignment is rebuilt in m_pstScratch
  // while Raw_Store_Version works on its own copy of it in m_pstRow.
  m_pstScratch = std::make_unique<StructMonitorFileFormat>();
  m_pstRow = std::make_unique<StructMonitorFileFormat>();
  m_pstIdentity = std::make_unique<StructMonitorFileFormat>();
}

CSQLadd::~CSQLadd()
{
  delete m_pclMeasureQuery;
  delete m_pclQuery;
}

// Needed after a rollback. A cache that still named a vanished row would make Raw_Is_Known or
// Raw_Stored_Frame report it as stored, and the next file would skip the insert and refer to rows
// that do not exist.
void CSQLadd::ForgetKeys()
{
  m_clLocationKeys.clear();
  m_clDeviceKeys.clear();
  m_clFileMagics.clear();
  m_clRecordCfgs.clear();
  m_clEventCfgs.clear();
  m_clSdrs.clear();
  m_clAssignRecords.clear();
  m_clAssignEvents.clear();
  m_clVersions.clear();
  m_clVersionsLoaded.clear();
  // A location's tables made in the transaction are gone with it.
  m_ulMeasureLocationNr = 0;
}

bool CSQLadd::AddData(const StructMonitorFileFormat &stObject, StructSqlImportFile &stFile, const uint8_t *pucFrame,
                      uint32_t ulFrameLength)
{
  // Reset for each record, so the class afterwards belongs to this record and not to an earlier
  // one.
  m_eLastFailure = SqlFailure_None;
  bool bOk = false;
  switch (stObject.eKind)
  {
  case MonitorFileFormat_Header:
    bOk = Raw_Add_Header(stObject.stHeader, stFile);
    break;
  case MonitorFileFormat_RecordCfg:
    bOk = Raw_Add_RecordCfg(stObject, stFile);
    break;
  case MonitorFileFormat_EventCfg:
    bOk = Raw_Add_EventCfg(stObject, stFile);
    break;
  case MonitorFileFormat_AssignRecord:
    bOk = Raw_Add_AssignRecord(stObject, stFile);
    break;
  case MonitorFileFormat_AssignEvent:
    bOk = Raw_Add_AssignEvent(stObject, stFile);
    break;
  case MonitorFileFormat_SdrInfo:
    bOk = Raw_Add_SdrInfo(stObject);
    break;
  case MonitorFileFormat_Measurement:
    bOk = Raw_Add_Measurement(stObject, stFile, pucFrame, ulFrameLength);
    break;
  case MonitorFileFormat_Event:
  case MonitorFileFormat_Event_Debug:
    bOk = Raw_Add_Event(stObject, stFile);
    break;
  // Returns before the failure class is set: an unknown kind is told by its SqlLoad_Unknown flag,
  // while m_eLastFailure stays at SqlFailure_None.
  default:
    m_clstrLastError = tr("%1 Unsupported data type!").arg(m_clstrPrefix);
    stFile.ullLoadFlags |= SqlLoad_Unknown | SqlLoad_Rejected;
    return false;
  }
  if (!bOk)
  {
    stFile.ullLoadFlags |= SqlLoad_Rejected;
    // No SQL error was noted by Raw_Failed, so the record itself was refused, for instance for its
    // version.
    if (m_eLastFailure == SqlFailure_None)
      m_eLastFailure = SqlFailure_Data;
  }
  return bOk;
}

EnumSqlFailure Sql_FailureOf(const QSqlError &clError)
{
  if (clError.type() == QSqlError::NoError)
    return SqlFailure_None;
  // SQLite's primary result code is the low byte of an extended one.
  bool bNumber = false;
  // Example: the extended code 261 is 0x105, and its low byte 5 is SQLITE_BUSY. A code that is no
  // number leaves bNumber false and counts as a plain SQL error.
  const int iCode = clError.nativeErrorCode().toInt(&bNumber) & 0xFF;
  if (bNumber && (iCode == 5 || iCode == 6)) // SQLITE_BUSY, SQLITE_LOCKED
    return SqlFailure_Busy;
  return SqlFailure_Sql;
}

// Keeps the most telling failure of a record: once busy was noted, a later error of the same
// record does not replace it, and a call without an error changes nothing.
void CSQLadd::Raw_Failed(const QSqlError &clError)
{
  const EnumSqlFailure eFailure = Sql_FailureOf(clError);
  // A busy lock is what decides whether the file is tried again.
  if (m_eLastFailure != SqlFailure_Busy && eFailure != SqlFailure_None)
    m_eLastFailure = eFailure;
}

QString CSQLadd::Text_AlreadyStored()
{
  return tr("%1 File already stored!").arg(tr("Can not add data to SQL-DB:"));
}

// ---- header -------------------------------------------------------------------

bool CSQLadd::Raw_Add_Header(const StructMonitorHeader &stHeader, StructSqlImportFile &stFile)
{
  if (stHeader.ulVersion != 1)
  {
    m_clstrLastError = tr("%1 Unsupported version of header-data!").arg(m_clstrPrefix);
    return false;
  }
  // Records behind a refused header must not count to the file before it.
  stFile.ulFileNr = 0;
  // These fields describe how the file before was taken in; left standing, its skip counts and
  // number translations would be applied to the records of this file.
  stFile.ulReplaceFileNr = 0;
  stFile.ullReplaceRecords = 0;
  stFile.bAlreadyStored = false;
  stFile.bCompleting = false;
  stFile.aullSkip.fill(0);
  stFile.ullSkipped = 0;
  stFile.stNumbers = StructSqlFileNumbers();
  // A known FileMagic alone does not refuse the file. If Raw_Find_Partial_Copy succeeds, it goes
  // on below and gets a file row of its own; if Raw_Find_Prefix_Copy does, the header is accepted
  // right here. Only when both fail is it reported as already stored.
  if (Raw_Is_FileStored(stHeader.FileMagic) && !Raw_Find_Partial_Copy(stHeader.FileMagic, stFile))
  {
    if (Raw_Find_Prefix_Copy(stHeader, stFile))
      return true;
    stFile.bAlreadyStored = true;
    m_clstrLastError = Text_AlreadyStored();
    return false;
  }

  const quint32 ulLocationNr = stHeader.LocationNr;
  const qint64 tHeader = stHeader.tCreateTime;
  if (Raw_Is_Known(m_clLocationKeys, SqlTable_Location(), QStringLiteral("LocationNr"), ulLocationNr))
  {
    // The import's counter is raised to the highest one stored for this location. qMax keeps a
    // larger value from a file imported before, and a read that fails leaves the counter as it is.
    const StructSqlStatement stMax =
        m_pclDriver->GetMax_Where(SqlTable_Measurement(ulLocationNr), QStringLiteral("MeasureCounter"), QString(),
                                  SqlNoBound, SqlNoBound, nullptr, 0, {});
    if (CSQLdriver::Exec(*m_pclQuery, stMax) && m_pclQuery->next() && !m_pclQuery->value(0).isNull())
    {
      bool bRead = false;
      const quint64 ullMax = Sql_ToU64(m_pclQuery->value(0), &bRead);
      if (bRead)
        stFile.ullMeasureCounter = qMax(stFile.ullMeasureCounter, ullMax);
    }
    m_pclQuery->finish();
  }
  else
  {
    // A new location gets its two tables first and its row last. The row is what makes the
    // location known, so a row without tables would send later files to tables that do not exist.
    CSQLcreate clCreate(m_pclDriver);
    QString clstrError = clCreate.CreateTable_Measurement(ulLocationNr);
    const bool bMeasurement = clstrError.isEmpty();
    bool bHour = false;
    if (bMeasurement)
    {
      clstrError = clCreate.CreateTable_MeasureHour(ulLocationNr);
      bHour = clstrError.isEmpty();
    }
    // Copied only when a table failed; a failed insert writes its own text in Raw_Insert.
    if (!clstrError.isEmpty())
      m_clstrLastError = clstrError;
    // The span of a new location is its first file's header time: the import
    // state's range spans every file of the import, other locations included.
    const bool bStored = bMeasurement && bHour &&
                         Raw_Insert(SqlTable_Location(), m_clLocation,
                                    {ulLocationNr, Raw_Text(stHeader.LocationName), tHeader, tHeader});
    if (!bStored)
    {
      // Takes back just what was created here: if the hour table fails, the measurement table is
      // dropped and the hour table is left alone.
      if (bMeasurement)
        clCreate.DropTable(SqlTable_Measurement(ulLocationNr));
      if (bHour)
        clCreate.DropTable(SqlTable_MeasureHour(ulLocationNr));
      return false;
    }
    m_clLocationKeys.insert(ulLocationNr);
  }

  // Later records of the file take their location from this copy, as Raw_Add_RecordCfg does.
  stFile.stHeader = stHeader;

  const quint32 ulDeviceNr = stHeader.DeviceNr;
  // A device is stored once by its number; a later header with the same DeviceNr but other serial
  // or customer data leaves the row as it is.
  if (!Raw_Is_Known(m_clDeviceKeys, SqlTable_Device(), QStringLiteral("DeviceNr"), ulDeviceNr))
  {
    if (!Raw_Insert(SqlTable_Device(), m_clDevice,
                    {ulDeviceNr, Raw_Text(stHeader.DeviceSer), quint64(stHeader.DeviceCustomer)}))
      return false;
    m_clDeviceKeys.insert(ulDeviceNr);
  }

  // 0 is no valid file number: Raw_Next_FileNr returns it when none is free or the list can't be
  // read, and stFile.ulFileNr uses it for a file without a row.
  const quint32 ulFileNr = Raw_Next_FileNr();
  if (ulFileNr == 0)
  {
    m_clstrLastError = tr("%1 No free file number!").arg(m_clstrPrefix);
    return false;
  }
  if (!Raw_Insert(SqlTable_File(), m_clFile,
                  {ulFileNr, quint64(stHeader.FileMagic), Raw_Text(stHeader.szFileName), ulDeviceNr, ulLocationNr, 0u,
                   tHeader, tHeader}))
    return false;
  // Magic and number are noted only now that the row is stored; after a failed insert the file
  // stays unknown and its number 0.
  m_clFileMagics.insert(stHeader.FileMagic);
  stFile.ulFileNr = ulFileNr;
  stFile.tDataEnd = tHeader;
  stFile.tFileStart = tHeader;
  return true;
}

bool CSQLadd::Raw_Is_FileStored(quint64 ullFileMagic)
{
  return Raw_Is_Known(m_clFileMagics, SqlTable_File(), QStringLiteral("FileMagic"), ullFileMagic);
}

// Usually the highest stored number plus one, so 41 gives 42. Only when that would pass
// ulFileNr_Last does it search for a gap.
quint32 CSQLadd::Raw_Next_FileNr()
{
  const QString clstrMax = m_pclDriver->GetMax(SqlTable_File(), QStringLiteral("FileNr"), QString(), 0);
  if (clstrMax.isEmpty() || !m_pclQuery->exec(clstrMax) || !m_pclQuery->next() || m_pclQuery->value(0).isNull())
  {
    m_pclQuery->finish();
    return 1; // an empty table (or none that can be read: the insert decides)
  }
  bool bRead = false;
  const qulonglong ullMax = m_pclQuery->value(0).toULongLong(&bRead);
  m_pclQuery->finish();
  // Strictly less, so the number returned is at most ulFileNr_Last itself.
  if (bRead && ullMax < ulFileNr_Last)
    return quint32(ullMax + 1);

  // Counting on would leave the range; starting again at 1 would hit a
  // stored file. The lowest number not in use is taken instead.
  CSqlColumnList clKey{m_clFile[0]};
  // Reads just the number column, sorted by FileNr; the walk below relies on ascending order.
  const QString clstrList = m_pclDriver->GetList_Limit(SqlTable_File(), &clKey, 0x1, QStringLiteral("FileNr"), false,
                                                       QString(), SqlNoBound, SqlNoBound, 0, 0);
  if (clstrList.isEmpty() || !m_pclQuery->exec(clstrList))
  {
    m_pclQuery->finish();
    return 0;
  }
  // Walks the sorted numbers beside a candidate that starts at 1. With 1, 2 and 4 stored, the
  // candidate goes to 2 and 3, then 4 is larger, so 3 is free. Values below the candidate, such as
  // 0, negative numbers or duplicates, are passed over; the signed read keeps negative ones from
  // looking huge.
  quint64 ullCandidate = 1;
  while (m_pclQuery->next() && ullCandidate <= ulFileNr_Last)
  {
    bool bNumber = false;
    const qlonglong llUsed = m_pclQuery->value(0).toLongLong(&bNumber);
    if (!bNumber || llUsed < qlonglong(ullCandidate))
      continue;
    if (quint64(llUsed) > ullCandidate)
      break;
    ++ullCandidate;
  }
  m_pclQuery->finish();
  // Without a gap the candidate ends one behind the last stored number; beyond the limit there is
  // no number left.
  return ullCandidate <= ulFileNr_Last ? quint32(ullCandidate) : 0;
}

// ---- configurations, descriptions and assignments -------------------------------

bool CSQLadd::Raw_Add_RecordCfg(const StructMonitorFileFormat &stObject, StructSqlImportFile &stFile)
{
  const StructMonitorRecordCfg &stRecord = stObject.stRecordCfg;
  if (stRecord.ulVersion != 1)
  {
    m_clstrLastError = tr("%1 Unsupported version of record-cfg!").arg(m_clstrPrefix);
    return false;
  }
  // A temporary configuration is accepted but not stored, so it does not count as rejected.
  if (stRecord.RecordCfgNr == MONITOR_NR_TEMPORARY)
    return true;
  // The record names no location: it belongs to the location of its file.
  const quint32 ulLocationNr = stFile.stHeader.LocationNr;
  quint32 ulStored = 0;
  if (!Raw_Store_Version(
          m_stRecordCfg, stObject, ulLocationNr,
          [&](const StructMonitorFileFormat &stRow, const QByteArray &clFrame, bool)
          {
            // The number comes from stRow, because Raw_Store_Version may have given the record
            // another one; the frame carries that number too. The other values are the same in
            // both records.
            return QVariantList{stRow.stRecordCfg.RecordCfgNr, uint(stRecord.RecordCfgType), Raw_Text(stRecord.szName),
                                clFrame, ulLocationNr};
          },
          ulStored))
    return false;
  // The jobs of the file that run with it measure with the new version from now on.
  if (Raw_Set_Stored_Nr(stFile, MonitorFileFormat_RecordCfg, stRecord.RecordCfgNr, ulStored))
    for (auto it = stFile.stNumbers.clAssignRecords.cbegin(); it != stFile.stNumbers.clAssignRecords.cend(); ++it)
      if (it->RecordCfgNr == stRecord.RecordCfgNr)
        stFile.stNumbers.clAssignRecordsStale.insert(it.key());
  return true;
}

bool CSQLadd::Raw_Add_EventCfg(const StructMonitorFileFormat &stObject, StructSqlImportFile &stFile)
{
  const StructMonitorEventCfg &stRecord = stObject.stEventCfg;
  if (stRecord.ulVersion != 2)
  {
    m_clstrLastError = tr("%1 Unsupported version of event-cfg!").arg(m_clstrPrefix);
    return false;
  }
  const quint32 ulLocationNr = stFile.stHeader.LocationNr;
  quint32 ulStored = 0;
  if (!Raw_Store_Version(
          m_stEventCfg, stObject, ulLocationNr,
          [&](const StructMonitorFileFormat &stRow, const QByteArray &clFrame, bool)
          {
            return QVariantList{stRow.stEventCfg.EventCfgNr, uint(stRecord.EventCfgType), Raw_Text(stRecord.szName),
                                clFrame, ulLocationNr};
          },
          ulStored))
    return false;
  // Assignments of this file that name the configuration hold its old stored number and must be
  // written again. They are marked by the file's own numbers, which are the keys of
  // clAssignEvents, and Raw_Store_AssignEvent takes the mark away.
  if (Raw_Set_Stored_Nr(stFile, MonitorFileFormat_EventCfg, stRecord.EventCfgNr, ulStored))
    for (auto it = stFile.stNumbers.clAssignEvents.cbegin(); it != stFile.stNumbers.clAssignEvents.cend(); ++it)
      if (it->EventCfgNr == stRecord.EventCfgNr)
        stFile.stNumbers.clAssignEventsStale.insert(it.key());
  return true;
}

bool CSQLadd::Raw_Add_SdrInfo(const StructMonitorFileFormat &stObject)
{
  const StructMonitorSdrInfo &stRecord = stObject.stSdrInfo;
  if (stRecord.ulVersion != 2)
  {
    m_clstrLastError = tr("%1 Unsupported version of sdr-info!").arg(m_clstrPrefix);
    return false;
  }
  // Unlike the other kinds, a description gets no second version: other content under the same
  // SdrNr replaces the row.
  return Raw_Store_Cfg(m_stSdr, stRecord.SdrNr, 0, stObject,
                       [&](const QByteArray &clFrame, bool)
                       {
                         return QVariantList{stRecord.SdrNr, Raw_Text(stRecord.SdrHw), Raw_Text(stRecord.SdrSer),
                                             Raw_Text(stRecord.SdrInfo), clFrame};
                       });
}

bool CSQLadd::Raw_Add_AssignRecord(const StructMonitorFileFormat &stObject, StructSqlImportFile &stFile)
{
  const StructMonitorAssignRecord &stRecord = stObject.stAssignRecord;
  if (stRecord.ulVersion != 1)
  {
    m_clstrLastError = tr("%1 Unsupported version of assign record!").arg(m_clstrPrefix);
    return false;
  }
  if (stRecord.AssignRecordNr == MONITOR_NR_TEMPORARY)
    return true;
  // Kept as the file named it, before any number is translated, so that it can be stored again
  // when a number it refers to changes later in the file.
  stFile.stNumbers.clAssignRecords.insert(stRecord.AssignRecordNr, stRecord);
  return Raw_Store_AssignRecord(stRecord.AssignRecordNr, stFile);
}

// Stores the assignment that the file calls ulFileNr, built afresh from the kept record each time,
// so a repeated call translates the file's numbers and not ones already translated. A number the
// file never assigned is no error; there is nothing to store.
bool CSQLadd::Raw_Store_AssignRecord(quint32 ulFileNr, StructSqlImportFile &stFile)
{
  StructSqlFileNumbers &stNumbers = stFile.stNumbers;
  const auto it = stNumbers.clAssignRecords.constFind(ulFileNr);
  if (it == stNumbers.clAssignRecords.constEnd())
    return true;
  stNumbers.clAssignRecordsStale.remove(ulFileNr);
  StructMonitorFileFormat &stObject = *m_pstScratch;
  // The scratch record is shared with the event assignments, so it is zeroed to keep remains of an
  // earlier record out of the encoded frame.
  std::memset(static_cast<void *>(&stObject), 0, sizeof stObject);
  stObject.eKind = MonitorFileFormat_AssignRecord;
  stObject.stAssignRecord = *it;
  StructMonitorAssignRecord &stRecord = stObject.stAssignRecord;
  // The row has to name the configuration by its number in the database, which differs from the
  // file's when another version already held that number.
  stRecord.RecordCfgNr = Raw_Stored_Nr(stFile, MonitorFileFormat_RecordCfg, stRecord.RecordCfgNr);
  const StructMonitorAssignRecord stNamed = stRecord; // the scratch record is reused below
  quint32 ulStored = 0;
  const bool bStored = Raw_Store_Version(
      m_stAssignRecord, stObject, stNamed.LocationNr,
      [&](const StructMonitorFileFormat &stRow, const QByteArray &clFrame, bool bReplace)
      {
        const quint32 ulNr = stRow.stAssignRecord.AssignRecordNr;
        // A new row has no data yet; a replaced one keeps the span of the
        // measurements already stored for it.
        qint64 tStart = SqlTime_Max;
        qint64 tEnd = SqlTime_Min;
        // A replace writes all columns, so the stored span has to be read and passed on or it
        // would be lost.
        if (bReplace && !Raw_Read_AssignRange(stNamed.LocationNr, ulNr, tStart, tEnd))
        {
          // The failed read may have changed one of the two already, so both return to the
          // inverted start span.
          tStart = SqlTime_Max;
          tEnd = SqlTime_Min;
        }
        return QVariantList{ulNr,
                            qint64(stNamed.AddTime),
                            stNamed.LocationNr,
                            stNamed.RecordCfgNr,
                            stNamed.SdrNr,
                            uint(stNamed.SdrReceiver),
                            uint(stNamed.SdrStream),
                            int(stNamed.SdrGain),
                            clFrame,
                            tStart,
                            tEnd};
      },
      ulStored);
  if (!bStored)
    return false;
  // Event assignments that name this job refer to its stored number, so they have to be written
  // again with the new one.
  if (Raw_Set_Stored_Nr(stFile, MonitorFileFormat_AssignRecord, ulFileNr, ulStored))
    for (auto itEvent = stNumbers.clAssignEvents.cbegin(); itEvent != stNumbers.clAssignEvents.cend(); ++itEvent)
      if (itEvent->AssignRecordNr == ulFileNr)
        stNumbers.clAssignEventsStale.insert(itEvent.key());
  // Tracked under the stored number, since the rows of the hour table are looked up by it.
  StructMonitorAssignRecord stTracked = stNamed;
  stTracked.AssignRecordNr = ulStored;
  Raw_Track_Assignment(stTracked, stFile);
  return true;
}

bool CSQLadd::Raw_Add_AssignEvent(const StructMonitorFileFormat &stObject, StructSqlImportFile &stFile)
{
  const StructMonitorAssignEvent &stRecord = stObject.stAssignEvent;
  if (stRecord.ulVersion != 1)
  {
    m_clstrLastError = tr("%1 Unsupported version of assign event!").arg(m_clstrPrefix);
    return false;
  }
  // Kept untranslated for the same reason as a record assignment; each later store starts from
  // this copy.
  stFile.stNumbers.clAssignEvents.insert(stRecord.AssignEventNr, stRecord);
  return Raw_Store_AssignEvent(stRecord.AssignEventNr, stFile);
}

bool CSQLadd::Raw_Store_AssignEvent(quint32 ulFileNr, StructSqlImportFile &stFile)
{
  StructSqlFileNumbers &stNumbers = stFile.stNumbers;
  const auto it = stNumbers.clAssignEvents.constFind(ulFileNr);
  if (it == stNumbers.clAssignEvents.constEnd())
    return true;
  stNumbers.clAssignEventsStale.remove(ulFileNr);
  StructMonitorFileFormat &stObject = *m_pstScratch;
  std::memset(static_cast<void *>(&stObject), 0, sizeof stObject);
  stObject.eKind = MonitorFileFormat_AssignEvent;
  stObject.stAssignEvent = *it;
  StructMonitorAssignEvent &stRecord = stObject.stAssignEvent;
  // Both references are translated, so configuration and record assignment should be stored before
  // this row. If either gets another number afterwards, the event assignment is marked stale and
  // passes through here again.
  stRecord.EventCfgNr = Raw_Stored_Nr(stFile, MonitorFileFormat_EventCfg, stRecord.EventCfgNr);
  stRecord.AssignRecordNr = Raw_Stored_Nr(stFile, MonitorFileFormat_AssignRecord, stRecord.AssignRecordNr);
  const StructMonitorAssignEvent stNamed = stRecord;
  quint32 ulStored = 0;
  if (!Raw_Store_Version(
          m_stAssignEvent, stObject, stNamed.LocationNr,
          [&](const StructMonitorFileFormat &stRow, const QByteArray &clFrame, bool)
          {
            return QVariantList{stRow.stAssignEvent.AssignEventNr,
                                qint64(stNamed.AddTime),
                                stNamed.LocationNr,
                                stNamed.EventCfgNr,
                                stNamed.SdrNr,
                                stNamed.AssignRecordNr,
                                clFrame};
          },
          ulStored))
    return false;
  // Nothing refers to an event assignment by number here, so no further record has to be marked
  // stale.
  Raw_Set_Stored_Nr(stFile, MonitorFileFormat_AssignEvent, ulFileNr, ulStored);
  return true;
}

namespace
{
// The cache key of a number, with the location of a kind numbered per location.
quint64 Raw_CacheKey(quint32 ulKey, quint32 ulSite)
{
  // Location in the upper 32 bits, number in the lower: number 5 at location 2 gives 8589934597,
  // apart from number 5 at location 3. Kinds numbered across all locations pass 0 as the location.
  return (quint64(ulSite) << 32) | ulKey;
}
} // namespace

// Stores a record under its own number. An equal frame writes nothing, another frame replaces the
// row and an unknown number is inserted; pfValues builds the row only in the last two cases.
template <typename ValuesFn>
bool CSQLadd::Raw_Store_Cfg(const StructCfgKind &stKind, quint32 ulKey, quint32 ulSite,
                            const StructMonitorFileFormat &stObject, ValuesFn pfValues)
{
  QByteArray clFrame;
  if (!Raw_Encode(stObject, clFrame))
  {
    // A record the database already holds is not stored again anyway.
    if (Raw_Is_Known(stKind, ulKey, ulSite))
      return true;
    m_clstrLastError = tr(stKind.pszEncodeMessage).arg(m_clstrPrefix);
    return false;
  }
  const EnumStored eStored = Raw_Stored_Frame(stKind, ulKey, ulSite, clFrame);
  if (eStored == Stored_Same)
    return true;
  // A number stored again with other content: the new content is kept.
  const bool bReplace = eStored == Stored_Changed;
  if (!Raw_Insert_Prepared(stKind.clstrTable, *stKind.pclColumns, pfValues(clFrame, bReplace), bReplace))
    return false;
  // Cached after the statement succeeded; a failed one leaves no entry, so the next record with
  // this number is not taken for stored.
  stKind.pclCache->insert(Raw_CacheKey(ulKey, ulSite), clFrame);
  return true;
}

// Stores a record and returns the number it is kept under. Say the file calls it 3: if 3 is free
// or holds the same frame, it stays 3. If 3 holds the same version with another run state, row 3
// is replaced. If 3 holds a different version, the record takes the number where its own version
// is already stored, or a new one. Callers must use ulStored from then on, not the file's number.
template <typename ValuesFn>
bool CSQLadd::Raw_Store_Version(const StructCfgKind &stKind, const StructMonitorFileFormat &stRecord, quint32 ulSite,
                                ValuesFn pfValues, quint32 &ulStored)
{
  const quint32 ulFileNr = Record_Key(stRecord);
  StructMonitorFileFormat &stRow = *m_pstRow;
  // Worked on as a copy, because the record's own number may be changed below while the caller's
  // record keeps the file's number.
  std::memcpy(static_cast<void *>(&stRow), &stRecord, sizeof stRow);
  QByteArray clFrame;
  if (!Raw_Encode(stRow, clFrame))
  {
    // A record the database already holds is not stored again anyway.
    if (Raw_Is_Known(stKind, ulFileNr, ulSite))
    {
      ulStored = ulFileNr;
      return true;
    }
    m_clstrLastError = tr(stKind.pszEncodeMessage).arg(m_clstrPrefix);
    return false;
  }
  quint32 ulNr = ulFileNr;
  EnumStored eStored = Raw_Stored_Frame(stKind, ulNr, ulSite, clFrame);
  QByteArray clNewVersion; // the key of a version that gets a number of its own
  if (eStored == Stored_Changed)
  {
    QByteArray clIdentity, clStoredIdentity;
    if (!Raw_Identity(stRow, clIdentity))
    {
      m_clstrLastError = tr(stKind.pszEncodeMessage).arg(m_clstrPrefix);
      return false;
    }
    // No query is needed: Raw_Stored_Frame only answers Stored_Changed when the frame it compared
    // with is in the cache. If that frame yields no identity, it counts as another version, so its
    // row is not overwritten.
    const QByteArray clStoredFrame = stKind.pclCache->value(Raw_CacheKey(ulNr, ulSite));
    // The same version with another run state is kept under its number,
    // with the new content. Anything else is another version.
    if (!Raw_Frame_Identity(clStoredFrame, clStoredIdentity) || clStoredIdentity != clIdentity)
    {
      // The versions stored by earlier imports must be known before a number is given out;
      // otherwise the same version would get a new number with each import.
      if (!Raw_Load_Versions(stKind, ulSite))
        return false;
      const QByteArray clKey = Raw_Version_Key(stKind, ulSite, clIdentity);
      const auto itVersion = m_clVersions.constFind(clKey);
      if (itVersion != m_clVersions.constEnd())
        ulNr = *itVersion;
      else
      {
        if (!Raw_Next_Version(stKind, ulSite, ulNr))
          return false;
        if (ulNr == 0)
        {
          m_clstrLastError = tr("%1 No free number for another version of %2!").arg(m_clstrPrefix).arg(ulFileNr);
          return false;
        }
        clNewVersion = clKey;
      }
      // The number is part of the encoded record, so the frame made for the file's number no
      // longer fits and is built again before it is compared or stored.
      Raw_Set_Own_Nr(stRow, ulNr);
      if (!Raw_Encode(stRow, clFrame))
      {
        m_clstrLastError = tr(stKind.pszEncodeMessage).arg(m_clstrPrefix);
        return false;
      }
      // A version found again is compared with its own row, which may hold the same content or
      // another run state. A number just given out has no row yet, so the read is skipped.
      eStored = clNewVersion.isEmpty() ? Raw_Stored_Frame(stKind, ulNr, ulSite, clFrame) : Stored_No;
    }
  }
  if (eStored == Stored_Same)
  {
    ulStored = ulNr;
    return true;
  }
  const bool bReplace = eStored == Stored_Changed;
  if (!Raw_Insert_Prepared(stKind.clstrTable, *stKind.pclColumns, pfValues(stRow, clFrame, bReplace), bReplace))
    return false;
  // Cache and version list are extended only after the row is written; an entry for a failed
  // insert would send later records to a number without a row.
  stKind.pclCache->insert(Raw_CacheKey(ulNr, ulSite), clFrame);
  if (!clNewVersion.isEmpty())
    m_clVersions.insert(clNewVersion, ulNr);
  ulStored = ulNr;
  return true;
}

// Encodes into a buffer shared by all calls and copies the result out, so a later call does not
// change a frame already returned. clFrame stays untouched on failure.
bool CSQLadd::Raw_Encode(const StructMonitorFileFormat &stObject, QByteArray &clFrame)
{
  const uint32_t ulLength = Record_Encode_ByKind(stObject, m_aucEncode.data(), m_ulEncodeSize);
  // The return value carries either a length or an error, so it is tested before use; a length
  // beyond the buffer counts as a failure too.
  if (!Record_Result_IsOk(ulLength) || ulLength > m_ulEncodeSize)
    return false;
  clFrame = QByteArray(reinterpret_cast<const char *>(m_aucEncode.data()), qsizetype(ulLength));
  return true;
}

CSQLadd::EnumStored CSQLadd::Raw_Stored_Frame(const StructCfgKind &stKind, quint32 ulKey, quint32 ulSite,
                                              const QByteArray &clFrame)
{
  const quint64 ullCacheKey = Raw_CacheKey(ulKey, ulSite);
  const auto it = stKind.pclCache->constFind(ullCacheKey);
  // An empty entry comes from Raw_Is_Known and says only that the row exists. It can't be
  // compared, so the frame is then read from the database.
  if (it != stKind.pclCache->constEnd() && !it->isEmpty())
    return *it == clFrame ? Stored_Same : Stored_Changed;

  // A failed read counts as not stored, like a failed existence test.
  if (!CSQLdriver::Exec(*m_pclQuery, Raw_Read_Frame(stKind, ulKey, ulSite)) || !m_pclQuery->next())
  {
    m_pclQuery->finish();
    return Stored_No;
  }
  // Copied before finish(), which releases the result row. It is cached even when it differs,
  // because Raw_Store_Version looks there for the stored version.
  const QByteArray clStored = m_pclQuery->value(0).toByteArray();
  m_pclQuery->finish();
  stKind.pclCache->insert(ullCacheKey, clStored);
  return clStored == clFrame ? Stored_Same : Stored_Changed;
}

StructSqlStatement CSQLadd::Raw_Read_Frame(const StructCfgKind &stKind, quint32 ulKey, quint32 ulSite) const
{
  // Without a location column the number alone names the row. Otherwise both columns are needed,
  // as different locations can use the same number. Either way the frame is the only column read,
  // so callers find it at value(0).
  if (stKind.clstrSiteColumn.isEmpty())
    return {m_pclDriver->GetValue(stKind.clstrTable, stKind.clstrBlobColumn, stKind.clstrKeyColumn, ulKey), {}};
  const CSqlColumnList &clColumns = *stKind.pclColumns;
  return m_pclDriver->GetList(
      stKind.clstrTable, &clColumns, m_pclDriver->ColumnMask(clColumns, {stKind.clstrBlobColumn}), QString(), false,
      &clColumns, m_pclDriver->ColumnMask(clColumns, {stKind.clstrKeyColumn, stKind.clstrSiteColumn}), {ulKey, ulSite});
}

// ---- record assignments tracked by the import ------------------------------------

void CSQLadd::Raw_Track_Assignment(const StructMonitorAssignRecord &stRecord, StructSqlImportFile &stFile)
{
  // One entry per location and stored number; an assignment that is stored again under the same
  // number leaves the existing entry untouched.
  for (const StructSqlRecordTrack &stTrack : std::as_const(stFile.clTrackList))
  {
    if (stTrack.ulAssignRecordNr == stRecord.AssignRecordNr && stTrack.ulLocationNr == stRecord.LocationNr)
      return;
  }
  StructSqlRecordTrack stTrack;
  stTrack.ulLocationNr = stRecord.LocationNr;
  stTrack.ulAssignRecordNr = stRecord.AssignRecordNr;

  // Reads that fail leave the entry as it is: it then only misses what an
  // earlier import stored.
  const QString clstrHours =
      m_pclDriver->GetValue(SqlTable_MeasureHour(stRecord.LocationNr), QStringLiteral("MeasureHour"),
                            QStringLiteral("MeasureRecord"), stRecord.AssignRecordNr);
  if (!clstrHours.isEmpty() && m_pclQuery->exec(clstrHours))
  {
    while (m_pclQuery->next())
    {
      bool bRead = false;
      const qint64 tHour = m_pclQuery->value(0).toLongLong(&bRead);
      if (!bRead || tHour < 0)
        continue;
      stTrack.clHours.append(tHour);
      // The query asks for no order, so the latest hour is found by comparing and not taken from
      // the last row.
      stTrack.tLastHour = qMax(stTrack.tLastHour, tHour);
    }
  }
  m_pclQuery->finish();

  qint64 tStart = 0;
  qint64 tEnd = 0;
  // Each end is checked on its own, so a usable end is kept even if the other still has its
  // initial value.
  if (Raw_Read_AssignRange(stRecord.LocationNr, stRecord.AssignRecordNr, tStart, tEnd))
  {
    // The initial span of an assignment without data is no span.
    if (tStart >= 0 && tStart < SqlTime_Max)
      stTrack.tDataStart = tStart;
    if (tEnd >= 0 && tEnd < SqlTime_Max)
      stTrack.tDataEnd = tEnd;
  }
  stFile.clTrackList.append(stTrack);
}

// Gives true only when both ends were read as numbers. A missing row or a NULL leaves tStart and
// tEnd as they were, but an unreadable value may already have replaced one of them, so they mean
// something only after true.
bool CSQLadd::Raw_Read_AssignRange(quint32 ulLocationNr, quint32 ulAssignRecordNr, qint64 &tStart, qint64 &tEnd)
{
  const quint32 ulRange =
      m_pclDriver->ColumnMask(m_clAssignRecord, {QStringLiteral("DataStart"), QStringLiteral("DataEnd")});
  const quint32 ulKey =
      m_pclDriver->ColumnMask(m_clAssignRecord, {QStringLiteral("AssignRecordNr"), QStringLiteral("LocationNr")});
  const StructSqlStatement stList =
      m_pclDriver->GetList(SqlTable_AssignRecord(), &m_clAssignRecord, ulRange, QStringLiteral("DataStart"), false,
                           &m_clAssignRecord, ulKey, {ulAssignRecordNr, ulLocationNr});
  bool bRead = false;
  if (CSQLdriver::Exec(*m_pclQuery, stList) && m_pclQuery->next() && !m_pclQuery->value(0).isNull() &&
      !m_pclQuery->value(1).isNull())
  {
    bool bStart = false;
    bool bEnd = false;
    tStart = m_pclQuery->value(0).toLongLong(&bStart);
    tEnd = m_pclQuery->value(1).toLongLong(&bEnd);
    bRead = bStart && bEnd;
  }
  // Reached on success and failure alike: the query is shared by nearly all methods, and in SQLite
  // a SELECT left open would keep its read lock.
  m_pclQuery->finish();
  return bRead;
}

// ---- key tests -----------------------------------------------------------------------

bool CSQLadd::Raw_Is_Known(QSet<quint64> &clCache, const QString &clstrTable, const QString &clstrColumn,
                           quint64 ullKey)
{
  // Only keys that exist are remembered. A missing one is asked for each time, because the caller
  // usually inserts it next and adds it to the cache itself.
  if (clCache.contains(ullKey))
    return true;
  const QString clstrTest = m_pclDriver->IsUnique(clstrTable, clstrColumn, ullKey);
  bool bKnown = false;
  if (!clstrTest.isEmpty() && m_pclQuery->exec(clstrTest) && m_pclQuery->next())
  {
    bool bRead = false;
    // A nonzero count means the key is present. A query that fails leaves the key unknown, and the
    // insert that follows then decides.
    bKnown = m_pclQuery->value(0).toULongLong(&bRead) != 0 && bRead;
  }
  m_pclQuery->finish();
  if (bKnown)
    clCache.insert(ullKey);
  return bKnown;
}

// Tests for a configuration or assignment by number and, where the kind has one, location. Without
// a location column a count is read; otherwise a row found by Raw_Read_Frame is proof enough and
// its content is not looked at.
bool CSQLadd::Raw_Is_Known(const StructCfgKind &stKind, quint32 ulKey, quint32 ulSite)
{
  const quint64 ullCacheKey = Raw_CacheKey(ulKey, ulSite);
  if (stKind.pclCache->contains(ullCacheKey))
    return true;
  bool bKnown = false;
  if (stKind.clstrSiteColumn.isEmpty())
  {
    const QString clstrTest = m_pclDriver->IsUnique(stKind.clstrTable, stKind.clstrKeyColumn, ulKey);
    if (!clstrTest.isEmpty() && m_pclQuery->exec(clstrTest) && m_pclQuery->next())
    {
      bool bRead = false;
      bKnown = m_pclQuery->value(0).toULongLong(&bRead) != 0 && bRead;
    }
  }
  else
    bKnown = CSQLdriver::Exec(*m_pclQuery, Raw_Read_Frame(stKind, ulKey, ulSite)) && m_pclQuery->next();
  m_pclQuery->finish();
  // Can't overwrite a frame already cached, since an existing entry returned at the top.
  if (bKnown)
    stKind.pclCache->insert(ullCacheKey, QByteArray()); // present, content not read
  return bKnown;
}

// ---- insert and update rules --------------------------------------------------------

bool CSQLadd::Raw_Insert(const QString &clstrTable, const CSqlColumnList &clColumns, const QVariantList &clValues)
{
  const StructSqlStatement stInsert = m_pclDriver->AddRow(clstrTable, clColumns, clValues);
  // No SQL error exists here, so Raw_Failed isn't called and AddData classes the failure as one of
  // the data.
  if (stInsert.IsEmpty())
  {
    m_clstrLastError = tr("%1 (AddRow) Error in statement!").arg(m_clstrPrefix);
    return false;
  }
  const bool bOk = CSQLdriver::Exec(*m_pclQuery, stInsert);
  if (!bOk)
  {
    // Text and class are taken before finish() ends the use of the shared query.
    m_clstrLastError = tr("%1 (AddRow) %2").arg(m_clstrPrefix, m_pclQuery->lastError().text());
    Raw_Failed(m_pclQuery->lastError());
  }
  m_pclQuery->finish();
  return bOk;
}

// Writes a row with bound values, as the encoded frame is binary. bReplace must match what
// Raw_Stored_Frame found: true overwrites the row with the same key, false adds a new one.
bool CSQLadd::Raw_Insert_Prepared(const QString &clstrTable, const CSqlColumnList &clColumns,
                                  const QVariantList &clValues, bool bReplace)
{
  const bool bBuilt = bReplace ? m_pclDriver->ReplaceRow_Prepared(*m_pclQuery, clstrTable, clColumns, clValues)
                               : m_pclDriver->AddRow_Prepared(*m_pclQuery, clstrTable, clColumns, clValues);
  // A statement that is only partly bound is never run: it would store a
  // row with values missing.
  if (!bBuilt)
  {
    m_clstrLastError = tr("%1 (AddRow) Error in statement!").arg(m_clstrPrefix);
    m_pclQuery->finish();
    return false;
  }
  const bool bOk = m_pclQuery->exec();
  if (!bOk)
  {
    // As in Raw_Insert, the class noted here tells a busy database apart from other SQL errors,
    // which a failed binding above does not do.
    m_clstrLastError = tr("%1 (AddRow) %2").arg(m_clstrPrefix, m_pclQuery->lastError().text());
    Raw_Failed(m_pclQuery->lastError());
  }
  m_pclQuery->finish();
  return bOk;
}
