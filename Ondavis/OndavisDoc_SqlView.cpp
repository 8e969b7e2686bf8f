// How the document follows the measurement tree of the open database: the
// stored locations as data sources, the selected location, record and time,
// the tree filled level by level, the 60 s window of stored measurements
// around the shown one, stepping between measurements and replay.
// Everything runs in the GUI thread; database queries and the job copies are
// used under the document mutex, the tree models and signals without it.
#include "OndavisDocData.h"
#include "QDeviceInstanceSql.h"
#include "RecordCodec.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
constexpr int JOB_FIRST_MEASUREMENT = 4; // header, assignment, record configuration, SDR information
constexpr qint64 WINDOW_MS = 60000;
// The 10 s beyond the 60 s window are slack for stepping. A cache loaded for one time also serves
// requests from 10 s before to 10 s after it without a new read.
constexpr qint64 CACHE_BEFORE_MS = 70000;
constexpr qint64 CACHE_AFTER_MS = 10000;
// A gap of up to 99 ms between the kept records and the edge of the wanted cache is not queried.
// The first gap that costs a query is 100 ms.
constexpr qint64 FETCH_MIN_GAP_MS = 99;
// The limit holds for one query, not for the whole cache. Raw_Load_SqlWindow therefore chooses the
// sort order so that rows cut off lie farthest from what it already holds.
constexpr quint32 FETCH_MAX_ROWS = 2000;
constexpr qint64 YEAR_MS = 365LL * 24 * 3600 * 1000;

// Item data roles of the tree nodes, starting at Qt::UserRole (256). Slot_SqlData_NewSelected
// reads them back to learn what a node stands for.
constexpr int ROLE_KIND = 256;
constexpr int ROLE_LOCATION = 257;
constexpr int ROLE_RECORD = 258;
constexpr int ROLE_TIME = 259;
constexpr int ROLE_ITEM = 260;

// Markers in place of a real time. Raw_Show_SqlMeasurement replaces them with the record's first
// or last stored time. Raw_Get_NextMeasurement takes either one as "start at the end of the copy"
// and lets the direction pick which end.
constexpr qint64 TIME_FIRST = std::numeric_limits<qint64>::min();
constexpr qint64 TIME_LAST = std::numeric_limits<qint64>::max();

bool Raw_IsMeasurement(const StructMonitorFileFormat &stRecord)
{
  return stRecord.eKind == MonitorFileFormat_Measurement;
}

qint64 Raw_TimeOf(const StructMonitorFileFormat &stRecord)
{
  // The kind is not checked here. Callers pass records from the measurement part of a job copy or
  // test Raw_IsMeasurement first.
  return stRecord.stMeasurement.tMeasureTime;
}

bool Raw_HasMeasurements(const StructViewJobData &stCopy)
{
  return stCopy.clRecords.size() > JOB_FIRST_MEASUREMENT;
}

qint64 Raw_Oldest(const StructViewJobData &stCopy)
{
  // Records are kept in time order behind the four leading ones, so index 4 is the oldest. There
  // must be a fifth entry, which Raw_HasMeasurements tells.
  return Raw_TimeOf(stCopy.clRecords.at(JOB_FIRST_MEASUREMENT));
}

qint64 Raw_Newest(const StructViewJobData &stCopy)
{
  return Raw_TimeOf(stCopy.clRecords.constLast());
}

// The start of the UTC period of a tree level (2 day, 3 hour, 4 minute,
// 5 second) that holds tTime.
qint64 Raw_PeriodStart(int iKind, qint64 tTime)
{
  static const qint64 aPeriod[] = {24LL * 3600 * 1000, 3600LL * 1000, 60LL * 1000, 1000};
  // Kind 2 maps to index 0 (day) and kind 5 to index 3 (second). A kind outside that range is
  // clamped to the nearer end, so the table is never read out of bounds.
  const qint64 tPeriod = aPeriod[qBound(2, iKind, 5) - 2];
  qint64 tStart = tTime - tTime % tPeriod;
  // The C++ remainder takes the sign of the dividend, so times before 1970 would round up towards
  // zero. For -1 ms at the second level tStart is first 0 and then becomes -1000, the second that
  // really holds it.
  if (tTime % tPeriod < 0)
    tStart -= tPeriod;
  return tStart;
}

bool Raw_SamePeriod(int iKind, qint64 tA, qint64 tB)
{
  return Raw_PeriodStart(iKind, tA) == Raw_PeriodStart(iKind, tB);
}

QDateTime Raw_Utc(qint64 tTime)
{
  return QDateTime::fromMSecsSinceEpoch(tTime, Qt::UTC);
}

bool Raw_ItemFromBytes(const QByteArray &clBytes, StructSqlMeasureItemNoBlob &stItem)
{
  // The size is the only test for a usable item. An empty array, as passed for nodes above a
  // single measurement, fails it and leaves stItem untouched.
  if (clBytes.size() != int(sizeof(StructSqlMeasureItemNoBlob)))
    return false;
  // Copied rather than cast, because the bytes of a QByteArray carry no promise of the alignment
  // the struct needs.
  std::memcpy(&stItem, clBytes.constData(), sizeof stItem);
  return true;
}

// Empties the measurement tree's time caches and the database job copy;
// the document mutex is held.
void Raw_Clear_SqlTreeCaches(StructDocData &d)
{
  // The location list and the assignment list stay. The time caches do not note which record they
  // belong to, so they have to be emptied at every change of location or record.
  d.clSqlDateList.clear();
  d.clSqlHourList.clear();
  d.clSqlMinuteList.clear();
  d.clSqlSecondList.clear();
  d.clSqlMeasureList.clear();
  d.astJobCopy[0].Clear();
}

QDeviceInstanceSql *Raw_AsSqlInstance(QVirtualDeviceInstance *pclInstance)
{
  // By class, not by the type number alone: any data source may report it.
  if (!pclInstance || pclInstance->Get_InstanceType() != QVirtualDeviceInstance::InstanceType_Sql)
    return nullptr;
  return qobject_cast<QDeviceInstanceSql *>(pclInstance);
}

// Decodes stored rows (in the order asked for) into measurement records,
// oldest first; rows whose frame does not decode to a measurement are
// skipped.
void Raw_Decode_Rows(const QList<StructSqlMeasureItem> &clRows, bool bDescending, CJobRecords &clOut)
{
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  const qsizetype nRows = clRows.size();
  for (qsizetype n = 0; n < nRows; ++n)
  {
    // Rows fetched newest first are walked from the back, which gives oldest first in both cases.
    // With three descending rows, n = 0 reads row 2.
    const StructSqlMeasureItem &stRow = clRows.at(bDescending ? nRows - 1 - n : n);
    // One buffer serves every row, so it is zeroed each time to keep values of the previous row
    // out of the next record.
    std::memset(static_cast<void *>(pstRecord.get()), 0, sizeof(StructMonitorFileFormat));
    const uint32_t ulResult = Record_Decode_Frame(
        *pstRecord, reinterpret_cast<const uint8_t *>(stRow.MeasureData.constData()), uint32_t(stRow.MeasureData.size()));
    if (!Record_Result_IsOk(ulResult) || !Raw_IsMeasurement(*pstRecord))
      continue;
    clOut.append(*pstRecord);
  }
}
} // namespace

// ---- stored locations --------------------------------------------------------

void COndavisDoc::Raw_Update_SqlLocations()
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  CSQLget *pclGet = d.clSql.Reader();
  if (!d.clSql.IsOpen() || !pclGet)
    return;
  bool bCreated = false;
  // Errors are only noted while the mutex is held and sent to the status bar after it is released,
  // since a slot connected to the signal may take the mutex itself.
  QString clstrError;
  QList<StructSqlLocationItem> clLocations;
  {
    QMutexLocker clLock(&m_clMutex);
    if (!pclGet->GetList_Location(clLocations))
      clstrError = pclGet->LastError();
    d.clSqlLocationList = clLocations;
    QString clstrFile;
    {
      // The database mutex is taken inside the document mutex. Code that needs both must keep this
      // order, or two threads could block each other.
      QMutexLocker clSqlLock(&d.clSql.Mutex());
      if (d.clSql.Driver())
        clstrFile = d.clSql.Driver()->databaseName();
    }
    for (const StructSqlLocationItem &stLocation : std::as_const(clLocations))
    {
      // The stored location number alone: a live device number never hides
      // a stored location.
      const bool bPresent = std::any_of(d.clDeviceList.cbegin(), d.clDeviceList.cend(),
                                        [&stLocation](QVirtualDeviceInstance *pclInstance)
                                        {
                                          QDeviceInstanceSql *pclSql = Raw_AsSqlInstance(pclInstance);
                                          return pclSql && pclSql->Get_SqlLocationNr() == stLocation.LocationNr;
                                        });
      if (bPresent)
        continue;
      // Only locations without an instance get one, so calling this again adds no duplicates. Each
      // new instance takes the next number of the shared device counter.
      auto *pclInstance = new QDeviceInstanceSql(++d.ulDeviceCounter, clstrFile, QString(), this);
      pclInstance->Set_Database(pclGet, stLocation.LocationNr);
      d.clDeviceList.append(pclInstance);
      bCreated = true;
    }
  }
  if (!clstrError.isEmpty())
    emit Signal_StatusBar_showMessage(clstrError, 0);
  d.clModelSqlData.UpdateLocation(true);
  if (bCreated)
    d.clModelDevices.UpdateFullList();
  // Back to "nothing selected" first (0, 0 and -1). With an empty location list this is the state
  // that remains.
  m_ulSelectedSqlLocation = 0;
  m_ulSelectedSqlRecord = 0;
  m_tSelectedSqlTime = -1;
  if (!clLocations.isEmpty())
    Slot_SqlData_Location_NewSelected(clLocations.first().LocationNr);
  emit Signal_HelpOptionChanged();
}

void COndavisDoc::Slot_SqlData_Location_NewSelected(uint ulLocationNr)
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  // A new location invalidates the record and the time below it, so both are reset before anything
  // is read. Raw_Load_SqlTree and the retry take the selection from these members.
  m_ulSelectedSqlLocation = ulLocationNr;
  m_ulSelectedSqlRecord = 0;
  m_tSelectedSqlTime = -1;
  QString clstrError;
  QList<StructJobCfgBlock> clAssign;
  {
    QMutexLocker clLock(&m_clMutex);
    Raw_Clear_SqlTreeCaches(d);
    clstrError = Raw_Load_AssignList(ulLocationNr);
    // A copy, so that the search for a first record below can run without holding the mutex over
    // the slot calls it makes.
    clAssign = d.clSqlAssignList;
  }
  if (!clstrError.isEmpty())
    emit Signal_StatusBar_showMessage(clstrError, 0);
  clstrError = Raw_Load_EventList(ulLocationNr);
  if (!clstrError.isEmpty())
    emit Signal_StatusBar_showMessage(clstrError, 0);
  // Every stored location stays in the tree, so that another one stays
  // selectable. The tree is filled, never rebuilt: the operator's place in
  // it (the current node, what is open) must survive a change of location.
  d.clModelSqlData.UpdateLocation(false);
  d.clModelSqlData.UpdateRecord(ulLocationNr, true);

  CSQLget *pclGet = d.clSql.Reader();
  // Passed over if a record became selected during the tree updates above. Otherwise the first
  // assignment in list order that has stored measurements is selected.
  if (m_ulSelectedSqlRecord == 0 && d.clSql.IsOpen() && pclGet)
  {
    for (const StructJobCfgBlock &stBlock : std::as_const(clAssign))
    {
      const StructMonitorAssignRecord &stAssign = stBlock.stCfg.stAssignRecord;
      qint64 tFirst = -1;
      qint64 tLast = -1;
      bool bOk = false;
      {
        // Held for the one query only. Slot_SqlData_Record_NewSelected below locks the same mutex
        // itself.
        QMutexLocker clLock(&m_clMutex);
        bOk = pclGet->GetData_Time_MinMax_LocationRecord(ulLocationNr, stAssign.AssignRecordNr, tFirst, tLast);
      }
      // tFirst starts at -1, so a record for which the query delivers no time is skipped and the
      // next assignment is tried.
      if (bOk && tFirst > 0)
      {
        Slot_SqlData_Record_NewSelected(stAssign.LocationNr, stAssign.AssignRecordNr);
        break;
      }
    }
  }
  // A null measurement empties the stored view and its job copy, so no measurement of the previous
  // location stays on show.
  Slot_LocationTime_ViewMeasurement(nullptr, 0);
  emit Signal_SqlData_UpdateRecordCfg();
}

void COndavisDoc::Slot_SqlData_Record_NewSelected(uint ulLocationNr, uint ulAssignedReocrdNr)
{
  if (!m_pData)
    return;
  // Selecting the same record again does nothing. Raw_SqlTree_Retry sets the selected record to 0
  // beforehand to get past this test.
  if (ulLocationNr == m_ulSelectedSqlLocation && ulAssignedReocrdNr == m_ulSelectedSqlRecord)
    return;
  StructDocData &d = *m_pData;
  if (m_lSummaryKind != 0)
    Raw_Drop_Summary();
  // Set before the read, not after its success: the retry runs only if the selection still matches
  // the numbers it noted.
  m_ulSelectedSqlRecord = ulAssignedReocrdNr;
  m_tSelectedSqlTime = -1;
  bool bOk = false;
  QString clstrError;
  {
    QMutexLocker clLock(&m_clMutex);
    Raw_Clear_SqlTreeCaches(d);
    CSQLget *pclGet = d.clSql.Reader();
    if (d.clSql.IsOpen() && pclGet)
    {
      // No bound at either end, so the query asks for the days of the whole record. The finer
      // levels are read later, when a node is opened or a time is shown.
      bOk = pclGet->GetTimeTree(d.clSqlDateList, SqlNoBound, SqlNoBound, SqlTimeTree_Days, ulLocationNr,
                                ulAssignedReocrdNr);
      if (!bOk)
        clstrError = pclGet->LastError();
    }
  }
  // A closed database leaves the error text empty and starts no retry. Only a query that really
  // failed does.
  if (!bOk && !clstrError.isEmpty())
  {
    // The record's days are read again while it stays selected.
    d.stSqlTreeRetry = {0, SqlKind_Record, QByteArray(), false, ulLocationNr, ulAssignedReocrdNr};
    d.clTimerSqlTreeRetry.start();
    emit Signal_StatusBar_showMessage(
        tr("The stored measurements could not be read (%1); trying again...").arg(clstrError), 0);
  }
  if (!bOk)
    return;
  d.clModelSqlData.UpdateDate(ulLocationNr, ulAssignedReocrdNr, true);
  Raw_Update_Views(-1, true, 0);
}

// ---- showing a stored measurement -----------------------------------------------

QString COndavisDoc::Raw_Show_SqlMeasurement(quint32 ulLocationNr, quint32 ulAssignNr, qint64 tTime, bool bSelect)
{
  // Returns the text of an error, or an empty string. Empty also covers a time that is already
  // selected and a time for which the tree has no node.
  if (!m_pData)
    return tr("No Instance");
  StructDocData &d = *m_pData;
  // A location or record number of 0 means "keep the selected one", so it is refused only while
  // nothing is selected.
  if (m_ulSelectedSqlLocation == 0 && ulLocationNr == 0)
    return tr("No location selected...");
  if (m_ulSelectedSqlRecord == 0 && ulAssignNr == 0)
    return tr("No record selected...");
  // The location goes first, because selecting it resets the record and may pick another one. The
  // record test below then compares with that result.
  if (ulLocationNr != 0 && ulLocationNr != m_ulSelectedSqlLocation)
    Slot_SqlData_Location_NewSelected(ulLocationNr);
  if (ulAssignNr != 0 && ulAssignNr != m_ulSelectedSqlRecord)
    Slot_SqlData_Record_NewSelected(m_ulSelectedSqlLocation, ulAssignNr);

  // The mode handed to the tree's selection: 1 for the first measurement, 2 for the last, 3 for a
  // time given directly.
  int iSelectMode = 3;
  if (tTime == TIME_FIRST || tTime == TIME_LAST)
  {
    QMutexLocker clLock(&m_clMutex);
    CSQLget *pclGet = d.clSql.Reader();
    if (!d.clSql.IsOpen() || !pclGet)
      return tr("No SQL data base open...");
    qint64 tFirst = -1;
    qint64 tLast = -1;
    if (!pclGet->GetData_Time_MinMax_LocationRecord(m_ulSelectedSqlLocation, m_ulSelectedSqlRecord, tFirst, tLast))
      return tr("%1: %2\n").arg(m_ulSelectedSqlLocation).arg(pclGet->LastError());
    iSelectMode = tTime == TIME_FIRST ? 1 : 2;
    // From here on tTime is a real stored time. The -1 the query was given as a start value is
    // caught just below.
    tTime = tTime == TIME_FIRST ? tFirst : tLast;
    if (tTime < 0)
      return tr("No measurement data present...");
  }
  if (tTime == m_tSelectedSqlTime)
    return QString();

  // The levels are filled from coarse to fine, because each one hangs its nodes under those of the
  // level before. Results are not tested here: after a failed read the node is missing below, and
  // the retry has already been announced.
  Raw_Load_SqlTree(tTime, SqlKind_Date, QByteArray(), false);
  Raw_Load_SqlTree(tTime, SqlKind_Hour, QByteArray(), false);
  Raw_Load_SqlTree(tTime, SqlKind_Minute, QByteArray(), false);
  Raw_Load_SqlTree(tTime, SqlKind_Second, QByteArray(), true);
  QStandardItem *pclNode =
      d.clModelSqlData.Raw_FindItem(m_ulSelectedSqlLocation, m_ulSelectedSqlRecord, Raw_Utc(tTime), SqlKind_Measurement);
  if (!pclNode)
    return QString();
  const QModelIndex clIndex = pclNode->index();
  if (!clIndex.isValid())
    return QString();
  // Stored before the node is selected, so that a resulting call of Slot_SqlData_NewSelected for
  // the same time ends at its time comparison and does not load again.
  m_tSelectedSqlTime = tTime;
  if (bSelect)
  {
    switch (d.stSettings.lListSelectFromResultTool)
    {
    case 0:
      // Collapsing comes before selecting. The other way round it would close the branch of the
      // node just selected.
      emit d.clModelSqlData.collapseAll();
      emit d.clModelSqlData.SelectItem(clIndex, iSelectMode);
      break;
    case 1:
      emit d.clModelSqlData.SelectItem(clIndex, iSelectMode);
      break;
    default:
      emit d.clModelSqlData.SelectItem(clIndex, 0);
      break;
    }
    emit d.clModelSqlData.resizeColumnToContents(0);
  }
  StructSqlMeasureItemNoBlob stItem;
  // The node carries its whole database row as bytes, so showing it needs no further query for the
  // row.
  if (Raw_ItemFromBytes(pclNode->data(ROLE_ITEM).toByteArray(), stItem))
    Slot_LocationTime_ViewMeasurement(&stItem, 0);
  return QString();
}

void COndavisDoc::Slot_SqlData_NewSelected(QModelIndex current, QModelIndex previous)
{
  Q_UNUSED(previous);
  if (!m_pData || !current.isValid())
    return;
  StructDocData &d = *m_pData;
  bool bKind = false;
  bool bLocation = false;
  int iKind = current.data(ROLE_KIND).toInt(&bKind);
  uint ulLocation = current.data(ROLE_LOCATION).toUInt(&bLocation);
  if (!bKind || !bLocation)
  {
    // The second column carries no roles: its row's first column does.
    const QModelIndex clFirst = current.sibling(current.row(), 0);
    iKind = clFirst.data(ROLE_KIND).toInt(&bKind);
    ulLocation = clFirst.data(ROLE_LOCATION).toUInt(&bLocation);
    if (!bKind || !bLocation)
    {
      // Last attempt: the top-level item of the same row number. If that has no roles either, the
      // click is ignored.
      QStandardItem *pclTop = d.clModelSqlData.item(current.row(), 0);
      if (!pclTop)
        return;
      iKind = pclTop->data(ROLE_KIND).toInt(&bKind);
      ulLocation = pclTop->data(ROLE_LOCATION).toUInt(&bLocation);
      if (!bKind || !bLocation)
        return;
    }
    current = clFirst;
  }
  // Everything the node says is read now: the selections below fill and
  // rebuild the tree, after which this index may name a deleted item.
  bool bRecord = false;
  const uint ulRecord = current.data(ROLE_RECORD).toUInt(&bRecord);
  const QDateTime clTime = current.data(ROLE_TIME).toDateTime();
  const QByteArray clItem = current.data(ROLE_ITEM).toByteArray();
  // Cleared on purpose, so that no line below can use the index after the tree has changed.
  current = QModelIndex();

  if (ulLocation != m_ulSelectedSqlLocation)
    Slot_SqlData_Location_NewSelected(ulLocation);
  // A location node carries no record number, so choosing the location was all there is to do.
  if (!bRecord)
    return;
  // Compared only now, since the change of location above may already have selected a record of
  // its own.
  if (ulRecord != m_ulSelectedSqlRecord)
    Slot_SqlData_Record_NewSelected(ulLocation, ulRecord);
  if (!clTime.isValid() || iKind < SqlKind_Date)
    return;
  const qint64 tTime = clTime.toMSecsSinceEpoch();
  if (tTime == m_tSelectedSqlTime)
    return;
  // The kind decides which level is filled: a day node loads hours, an hour node minutes and so
  // on. A measurement node reaches the default case and is shown from clItem.
  Raw_Load_SqlTree(tTime, iKind, clItem, true);
}

bool COndavisDoc::Raw_Load_SqlTree(qint64 tTime, int iNodeType, const QByteArray &clItem, bool bForce)
{
  if (!m_pData)
    return false;
  StructDocData &d = *m_pData;
  CSQLget *pclGet = d.clSql.Reader();
  if (!d.clSql.IsOpen() || !pclGet)
    return false;
  // Taken once, so that the queries, the tree update and a noted retry all speak of the same
  // location and record.
  const uint ulLocation = m_ulSelectedSqlLocation;
  const uint ulRecord = m_ulSelectedSqlRecord;
  StructSqlMeasureItemNoBlob stShow;
  // True only for a measurement node with its row attached. For the second level bSingle may still
  // supply one.
  bool bShow = Raw_ItemFromBytes(clItem, stShow);
  // A level that could not be read is no empty level: the operator hears
  // of it, and it is read again.
  QString clstrReadError;
  const auto Raw_ReadFailed = [&]() -> bool
  {
    // Notes the complete request so that Raw_SqlTree_Retry can repeat it unchanged. Call this
    // without the document mutex, as it emits a signal. It returns false so that callers can pass
    // the result on.
    d.stSqlTreeRetry = {tTime, iNodeType, clItem, bForce, ulLocation, ulRecord};
    d.clTimerSqlTreeRetry.start();
    emit Signal_StatusBar_showMessage(
        tr("The stored measurements could not be read (%1); trying again...").arg(clstrReadError), 0);
    return false;
  };

  // One time level: the cache is kept while it covers tTime's period.
  const auto Raw_Level = [&](QList<QDateTime> &clCache, int iKind, quint8 ucMode, qint64 tSpan) -> bool
  {
    QMutexLocker clLock(&m_clMutex);
    // The cached entries are compared one level higher: hours are kept while they lie on tTime's
    // day, minutes while they lie in its hour. The first entry is enough, because one list covers
    // one such period. Location and record need no test, as a change of either empties the caches.
    if (!clCache.isEmpty() && Raw_SamePeriod(iKind - 1, clCache.first().toMSecsSinceEpoch(), tTime))
      return true;
    clCache.clear();
    if (pclGet->GetTimeTree(clCache, tTime, tTime + tSpan, ucMode, ulLocation, ulRecord))
      return true;
    clstrReadError = pclGet->LastError();
    // A partly filled list must not stay, or the next call would take it for a complete level and
    // never read it again.
    clCache.clear();
    return false;
  };

  switch (iNodeType)
  {
  case SqlKind_Date:
    if (!Raw_Level(d.clSqlHourList, SqlKind_Hour, SqlTimeTree_Hours, YEAR_MS - 1000))
      return Raw_ReadFailed();
    d.clModelSqlData.UpdateHour(ulLocation, ulRecord, bForce);
    break;
  case SqlKind_Hour:
    // 3599 s reach the last second of an hour that begins at tTime: from 10:00:00 to 10:59:59. The
    // seconds of a minute use 59 s in the same way.
    if (!Raw_Level(d.clSqlMinuteList, SqlKind_Minute, SqlTimeTree_Minutes, 3599000))
      return Raw_ReadFailed();
    d.clModelSqlData.UpdateMinute(ulLocation, ulRecord, bForce);
    break;
  case SqlKind_Minute:
    if (!Raw_Level(d.clSqlSecondList, SqlKind_Second, SqlTimeTree_Seconds, 59000))
      return Raw_ReadFailed();
    d.clModelSqlData.UpdateSecond(ulLocation, ulRecord, bForce);
    break;
  case SqlKind_Second:
  {
    // For a time of 12345 ms this is 12000, and the measurements wanted lie from 12000 to 12999.
    const qint64 tSecond = Raw_PeriodStart(SqlKind_Second, tTime);
    bool bSingle = false;
    bool bFailed = false;
    {
      QMutexLocker clLock(&m_clMutex);
      QList<StructSqlMeasureItemNoBlob> &clCache = d.clSqlMeasureList;
      // This cache holds full rows, so location and record can be compared here in addition to the
      // second.
      const bool bCached = !clCache.isEmpty() && clCache.first().LocationNr == ulLocation &&
                           clCache.first().AssignRecordNr == ulRecord &&
                           Raw_SamePeriod(SqlKind_Second, clCache.first().MeasureTime, tTime);
      if (!bCached)
      {
        clCache.clear();
        // The job copy can answer without a query, but only if the whole second lies between its
        // oldest and newest measurement. For the second 12000 the newest must be at 12999 or
        // later, otherwise rows at the edge could be missing.
        const StructViewJobData &stCopy = d.astJobCopy[0];
        if (stCopy.IsUsable() && stCopy.ulLocationNr == ulLocation && stCopy.ulAssignRecordNr == ulRecord &&
            tSecond >= Raw_Oldest(stCopy) && tSecond + 999 <= Raw_Newest(stCopy))
        {
          const StructMonitorHeader &stHeader = stCopy.clRecords.at(0).stHeader;
          for (qsizetype i = JOB_FIRST_MEASUREMENT; i < stCopy.clRecords.size(); ++i)
          {
            const StructMonitorMeasurement &stM = stCopy.clRecords.at(i).stMeasurement;
            if (!Raw_IsMeasurement(stCopy.clRecords.at(i)) || stM.tMeasureTime < tSecond ||
                stM.tMeasureTime > tSecond + 999)
              continue;
            StructSqlMeasureItemNoBlob stRow;
            // Fields that a job record cannot supply stay zero instead of holding random memory,
            // which matters because the row is passed on as a whole.
            std::memset(&stRow, 0, sizeof stRow);
            stRow.MeasureTime = stM.tMeasureTime;
            stRow.LocationNr = ulLocation;
            stRow.AssignRecordNr = stM.ulAssignRecordNr;
            stRow.SdrNr = stM.ulSdrNr;
            stRow.DeviceNr = stHeader.DeviceNr;
            stRow.MeasureTemp = -128;
            stRow.RecordCfgType = stM.ucSubKind;
            stRow.MeasureFreq1 = stM.ullFreqStart;
            stRow.MeasureFreq2 = stM.ullFreqStop;
            clCache.append(stRow);
          }
        }
        // Asked when the copy did not cover the second or held nothing in it. An empty result is a
        // valid answer, and only a false return counts as a failure.
        if (clCache.isEmpty() && !pclGet->GetList_Measurement_Sdr(clCache, tSecond, ulLocation, ulRecord))
        {
          clstrReadError = pclGet->LastError();
          clCache.clear();
          bFailed = true;
        }
      }
      // A second with exactly one measurement leaves nothing to choose, so that one is shown at
      // once. With two or more the operator picks a node.
      if (!bShow && clCache.size() == 1)
      {
        stShow = clCache.first();
        bSingle = true;
      }
    }
    if (bFailed)
      return Raw_ReadFailed(); // the document mutex is free again
    d.clModelSqlData.UpdateMeasurement(ulLocation, ulRecord, Raw_Utc(tTime));
    bShow = bShow || bSingle;
    break;
  }
  default:
    break;
  }
  // Runs after the locked blocks, because Slot_LocationTime_ViewMeasurement takes the document
  // mutex itself.
  if (bShow)
  {
    Slot_LocationTime_ViewMeasurement(&stShow, 0);
    emit Signal_SqlData_resizeColumnToContents(0);
  }
  return true;
}

void COndavisDoc::Raw_SqlTree_Retry()
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  // A copy, since the repeated read can fail again and overwrite the stored request while this one
  // is still in use.
  const auto stRetry = d.stSqlTreeRetry;
  // Another record or database since: its own reads replace this one.
  if (!d.clSql.IsOpen() || stRetry.ulLocationNr != m_ulSelectedSqlLocation ||
      stRetry.ulRecordNr != m_ulSelectedSqlRecord)
    return;
  if (stRetry.iKind == SqlKind_Record)
  {
    m_ulSelectedSqlRecord = 0; // selected again, so that its days are read
    Slot_SqlData_Record_NewSelected(stRetry.ulLocationNr, stRetry.ulRecordNr);
  }
  else
    Raw_Load_SqlTree(stRetry.tTime, stRetry.iKind, stRetry.clItem, stRetry.bForce);
  // A read that failed again has started the timer anew.
  if (!d.clTimerSqlTreeRetry.isActive())
    emit Signal_StatusBar_showMessage(tr("The stored measurements were read."), 3000);
}

void COndavisDoc::Slot_LocationTime_ViewMeasurement(const StructSqlMeasureItemNoBlob *pstMeasurement, uchar ucForceOpt)
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  // View 0 shows stored data. With any other view active nothing is loaded or redrawn here.
  if (ActiveView() != 0)
  {
    // The live view is up: a stored measurement waits, a clear still empties.
    if (!pstMeasurement)
    {
      QMutexLocker clLock(&m_clMutex);
      d.astView[0].Clear();
      d.astJobCopy[0].Clear();
    }
    return;
  }
  if (pstMeasurement)
  {
    const StructSqlMeasureItemNoBlob stItem = *pstMeasurement; // may point into the view set
    bool bLoaded = false;
    {
      QMutexLocker clLock(&m_clMutex);
      const StructViewData &stSet = d.astView[0];
      // The same time, location and record are already on show, so nothing is loaded. A nonzero
      // ucForceOpt skips this test and forces the views to update.
      if (ucForceOpt == 0 && stSet.stRecord.eKind == MonitorFileFormat_Measurement &&
          stSet.stItem.MeasureTime == stItem.MeasureTime && stSet.stItem.LocationNr == stItem.LocationNr &&
          stSet.stItem.AssignRecordNr == stItem.AssignRecordNr)
        return;
      bLoaded = Raw_Load_SqlWindow(stItem.MeasureTime, stItem.LocationNr, stItem.AssignRecordNr);
    }
    if (bLoaded)
    {
      // Called once the lock is gone. The early return keeps the clearing below for two cases: no
      // measurement given, or none that could be loaded.
      Raw_Update_Views(stItem.MeasureTime, ucForceOpt != 0, 0);
      return;
    }
  }
  {
    QMutexLocker clLock(&m_clMutex);
    d.astView[0].Clear();
    d.astJobCopy[0].Clear();
  }
  Raw_Update_Views(0, true, 0);
}

// ---- the window of stored measurements ------------------------------------------

bool COndavisDoc::Raw_Load_SqlWindow(qint64 tTime, quint32 ulLocationNr, quint32 ulAssignNr)
{
  // The caller holds the document mutex. The result is false if the record has no known
  // configuration or the cache stays without measurements, and the callers then do not show the
  // time.
  if (!m_pData)
    return false;
  StructDocData &d = *m_pData;
  StructViewJobData &stCopy = d.astJobCopy[0];
  // The same request again: the cache is left as it is, but the window limits are set anew,
  // because stepping may have moved them since.
  if (stCopy.IsUsable() && tTime == stCopy.tRequested && ulLocationNr == stCopy.ulLocationNr &&
      ulAssignNr == stCopy.ulAssignRecordNr)
  {
    Raw_Set_ViewWindow(stCopy, tTime);
    return true;
  }
  CSQLget *pclGet = d.clSql.IsOpen() ? d.clSql.Reader() : nullptr;
  // A copy of another record, or one without its four leading entries, cannot be extended and is
  // built from the start.
  if (ulLocationNr != stCopy.ulLocationNr || ulAssignNr != stCopy.ulAssignRecordNr ||
      stCopy.clRecords.size() < JOB_FIRST_MEASUREMENT)
  {
    stCopy.Clear();
    StructMonitorFileFormat stRecord;
    std::memset(static_cast<void *>(&stRecord), 0, sizeof stRecord);
    stRecord.eKind = MonitorFileFormat_Header;
    stRecord.stHeader.LocationNr = ulLocationNr;
    stCopy.clRecords.append(stRecord);
    // The order of the appends fixes indexes 0 to 3: header, assignment, record configuration, SDR
    // information. Measurements are found by position behind them, so nothing may be added or left
    // out here.
    for (const StructJobCfgBlock &stBlock : std::as_const(d.clSqlAssignList))
    {
      const StructJobCfg &stCfg = stBlock.stCfg;
      if (stCfg.stAssignRecord.AssignRecordNr != ulAssignNr || stCfg.stAssignRecord.LocationNr != ulLocationNr)
        continue;
      stCopy.stJobCfg = stBlock;
      std::memset(static_cast<void *>(&stRecord), 0, sizeof stRecord);
      stRecord.eKind = MonitorFileFormat_AssignRecord;
      stRecord.stAssignRecord = stCfg.stAssignRecord;
      stCopy.clRecords.append(stRecord);
      std::memset(static_cast<void *>(&stRecord), 0, sizeof stRecord);
      stRecord.eKind = MonitorFileFormat_RecordCfg;
      stRecord.stRecordCfg = stCfg.stRecordCfg;
      stCopy.clRecords.append(stRecord);
      std::memset(static_cast<void *>(&stRecord), 0, sizeof stRecord);
      stRecord.eKind = MonitorFileFormat_SdrInfo;
      stRecord.stSdrInfo = stCfg.stSdrInfo;
      stCopy.clRecords.append(stRecord);
      break;
    }
    // Without a matching assignment only the header was appended. The copy is emptied again so
    // that no later call takes the fragment for a usable one.
    if (stCopy.clRecords.size() < JOB_FIRST_MEASUREMENT)
    {
      stCopy.Clear();
      return false;
    }
    stCopy.ulLocationNr = ulLocationNr;
    stCopy.ulAssignRecordNr = ulAssignNr;
  }

  // Example: a cache loaded for 100000 covers 30000 to 110000. A request for 90000 needs 30000 to
  // 90000 and is served from it, while 89999 would need 29999 and causes a new read.
  if (tTime - WINDOW_MS >= stCopy.tCacheStart && tTime <= stCopy.tCacheEnd)
  {
    stCopy.tRequested = tTime;
    Raw_Set_ViewWindow(stCopy, tTime);
    return true;
  }

  stCopy.tCacheStart = tTime - CACHE_BEFORE_MS;
  stCopy.tCacheEnd = tTime + CACHE_AFTER_MS;
  CJobRecords &clRecords = stCopy.clRecords;
  // What overlaps the new range is kept and only the rest is fetched. Moving from 100000 to 130000
  // drops what lies before 60000 and then asks for the time after the newest kept record. A jump
  // too far for any overlap leaves nothing, and both sides are read anew.
  qsizetype nDrop = 0;
  while (JOB_FIRST_MEASUREMENT + nDrop < clRecords.size() &&
         Raw_TimeOf(clRecords.at(JOB_FIRST_MEASUREMENT + nDrop)) < stCopy.tCacheStart)
    ++nDrop;
  clRecords.remove(JOB_FIRST_MEASUREMENT, nDrop);
  while (clRecords.size() > JOB_FIRST_MEASUREMENT && Raw_TimeOf(clRecords.constLast()) > stCopy.tCacheEnd)
    clRecords.removeLast();

  if (pclGet)
  {
    // The record's whole stored span, for the stepping limits.
    qint64 tFirst = -1;
    qint64 tLast = -1;
    // If this query fails, the span noted earlier stays in place and the measurements are still
    // fetched.
    if (pclGet->GetData_Time_MinMax_LocationRecord(ulLocationNr, ulAssignNr, tFirst, tLast))
    {
      stCopy.stJobCfg.tDataStart = tFirst;
      stCopy.stJobCfg.tDataEnd = tLast;
    }
    // Each fetch takes the rows next to what is kept (the newest before it,
    // the oldest after it), so a busy record leaves no hole in the cache.
    const auto Raw_Fetch = [&](qint64 tFrom, qint64 tTo, bool bDescending, CJobRecords &clOut)
    {
      QList<StructSqlMeasureItem> clRows;
      // An inverted range is skipped without a query. A failed query adds nothing, and the caller
      // goes on with the records it has.
      if (tTo < tFrom ||
          !pclGet->GetList_Measurement(clRows, tFrom, tTo, FETCH_MAX_ROWS, ulLocationNr, ulAssignNr, bDescending))
        return;
      Raw_Decode_Rows(clRows, bDescending, clOut);
    };
    if (Raw_HasMeasurements(stCopy))
    {
      const qint64 tOldest = Raw_Oldest(stCopy);
      const qint64 tNewest = Raw_Newest(stCopy);
      if (tOldest - stCopy.tCacheStart > FETCH_MIN_GAP_MS)
      {
        CJobRecords clBefore;
        // Ends 1 ms before the oldest kept record, as the fetch after the newest starts 1 ms
        // behind it, so that no measurement enters the cache twice.
        Raw_Fetch(stCopy.tCacheStart, tOldest - 1, true, clBefore);
        // Inserted right behind the four leading records, which keeps the measurements in time
        // order.
        clRecords.insert(JOB_FIRST_MEASUREMENT, clBefore);
      }
      if (stCopy.tCacheEnd - tNewest > FETCH_MIN_GAP_MS)
      {
        CJobRecords clAfter;
        Raw_Fetch(tNewest + 1, stCopy.tCacheEnd, false, clAfter);
        clRecords.append(clAfter);
      }
    }
    else
    {
      // Reading backwards from tTime makes sure the requested measurement is among the rows even
      // if the limit cuts the list. The second fetch starts at tTime + 1 and so cannot repeat it.
      Raw_Fetch(stCopy.tCacheStart, tTime, true, clRecords);
      Raw_Fetch(tTime + 1, stCopy.tCacheEnd, false, clRecords);
    }
  }
  stCopy.tRequested = tTime;
  Raw_Set_ViewWindow(stCopy, tTime);
  return Raw_HasMeasurements(stCopy);
}

void COndavisDoc::Raw_Set_ViewWindow(StructViewJobData &stCopy, qint64 tTime)
{
  stCopy.tWindowEnd = tTime;
  // The nominal start, kept if no measurement lies in the window. Otherwise the loop moves it to
  // the first one inside: for tTime 100000 the nominal start is 40000, and with a first
  // measurement at 40250 it becomes 40250.
  stCopy.tWindowStart = tTime - WINDOW_MS;
  for (qsizetype i = JOB_FIRST_MEASUREMENT; i < stCopy.clRecords.size(); ++i)
  {
    const StructMonitorFileFormat &stRecord = stCopy.clRecords.at(i);
    if (Raw_IsMeasurement(stRecord) && Raw_TimeOf(stRecord) >= tTime - WINDOW_MS)
    {
      stCopy.tWindowStart = Raw_TimeOf(stRecord);
      break;
    }
  }
}

int COndavisDoc::Raw_Find_SqlIndex(StructViewJobData &stCopy, qint64 tTime, int iMode)
{
  // Returns a position in clRecords or -1. A hit also moves the copy's window to the measurement
  // found, so this is more than a lookup.
  if (!Raw_HasMeasurements(stCopy))
    return -1;
  const qint64 tOldest = Raw_Oldest(stCopy);
  const qint64 tNewest = Raw_Newest(stCopy);
  if (tTime < tOldest || tTime > tNewest)
    return -1;
  // The cache reaches back to the record's first stored measurement. Nothing earlier exists, so a
  // shorter stretch before a measurement counts as complete.
  const bool bFirstStored = stCopy.stJobCfg.tDataStart >= 0 && tOldest <= stCopy.stJobCfg.tDataStart;
  // Usable: the whole 60 s before it are in the cache.
  const auto Raw_Usable = [&](qint64 tRecord) { return tRecord - WINDOW_MS >= tOldest || bFirstStored; };
  const CJobRecords &clRecords = stCopy.clRecords;
  int iBefore = -1;
  int iAfter = -1;
  // iBefore ends as the last usable record at or before tTime and iAfter as the first at or after
  // it. A record exactly at tTime sets both.
  for (int i = JOB_FIRST_MEASUREMENT; i < clRecords.size(); ++i)
  {
    const StructMonitorFileFormat &stRecord = clRecords.at(i);
    if (!Raw_IsMeasurement(stRecord) || !Raw_Usable(Raw_TimeOf(stRecord)))
      continue;
    if (Raw_TimeOf(stRecord) <= tTime)
      iBefore = i;
    if (Raw_TimeOf(stRecord) >= tTime)
    {
      iAfter = i;
      break;
    }
  }
  int iFound = -1;
  // Mode 1 takes the later record, mode 0 the earlier one, and other modes the nearer one, with a
  // tie going to the earlier. With usable records at 1000 and 1100 and tTime 1040, the distances
  // are 40 and 60 and the record at 1000 wins.
  if (iMode == 1)
    iFound = iAfter;
  else if (iMode == 0)
    iFound = iBefore;
  else if (iBefore < 0 || iAfter < 0)
    iFound = iBefore < 0 ? iAfter : iBefore;
  else if (iBefore == iAfter)
    iFound = iBefore;
  else
    iFound = tTime - Raw_TimeOf(clRecords.at(iBefore)) <= Raw_TimeOf(clRecords.at(iAfter)) - tTime ? iBefore : iAfter;
  if (iFound >= 0)
    Raw_Set_ViewWindow(stCopy, Raw_TimeOf(clRecords.at(iFound)));
  return iFound;
}

void COndavisDoc::Raw_Get_RecordTimeRange(QDateTime &clFirst, QDateTime &clLast)
{
  // Reset first, so that every early return leaves two invalid times, which the caller can test
  // for.
  clFirst = QDateTime();
  clLast = QDateTime();
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  QMutexLocker clLock(&m_clMutex);
  CSQLget *pclGet = d.clSql.Reader();
  if (!d.clSql.IsOpen() || !pclGet)
    return;
  qint64 tFirst = -1;
  qint64 tLast = -1;
  if (!pclGet->GetData_Time_MinMax_LocationRecord(m_ulSelectedSqlLocation, m_ulSelectedSqlRecord, tFirst, tLast) ||
      tFirst < 0 || tLast < 0)
    return;
  clFirst = Raw_Utc(tFirst);
  clLast = Raw_Utc(tLast);
}

// ---- stepping ------------------------------------------------------------------

QString COndavisDoc::Raw_Get_NextMeasurement(const StructSqlMeasureItemNoBlob &stCurrent, qint64 tStep,
                                             uchar ucForward, uchar ucMode, qint64 *ptNewTime)
{
  if (!m_pData)
    return tr("No Instance");
  StructDocData &d = *m_pData;
  const StructSqlMeasureItemNoBlob stFrom = stCurrent; // may point into a view set
  // The live view steps through job copy 1 and the stored view through copy 0. The choice is made
  // once and holds for the whole step.
  const bool bLive = ActiveView() == 1;
  quint32 ulLiveDevice = 0;
  quint32 ulLiveJob = 0;
  Raw_Get_LiveJob(ulLiveDevice, ulLiveJob);
  QVirtualDeviceInstance *pclLive = bLive && ulLiveDevice != 0 ? Raw_Get_Device(ulLiveDevice) : nullptr;
  // Live data is stepped through on a frozen copy only.
  if (bLive && (!pclLive || ulLiveJob == 0 || !pclLive->Is_JobFrozen(ulLiveJob)))
    Raw_Set_Freeze(1);

  const QString clstrNoMore = tr("No more measurements.");
  qint64 tNew = -1;
  {
    QMutexLocker clLock(&m_clMutex);
    StructViewJobData &stCopy = d.astJobCopy[bLive ? 1 : 0];
    const bool bHas = Raw_HasMeasurements(stCopy);
    const qint64 tOldest = bHas ? Raw_Oldest(stCopy) : -1;
    const qint64 tNewest = bHas ? Raw_Newest(stCopy) : -1;
    qint64 tGoal = 0;
    // A marker time starts at one end of the copy: the oldest measurement going forward, the
    // newest going back. Otherwise a given step is added as it is, and without one the goal is 1
    // ms beside the current time, so that the current measurement is not found again.
    if (stFrom.MeasureTime == TIME_FIRST || stFrom.MeasureTime == TIME_LAST)
      tGoal = ucForward ? tOldest : tNewest;
    else if (tStep != 0)
      tGoal = stFrom.MeasureTime + tStep;
    else
      tGoal = stFrom.MeasureTime + (ucForward == 1 ? 1 : ucForward == 0 ? -1 : 0);
    // Mode 1 stays inside the window on show. The qMax keeps the upper limit from falling below
    // the lower one, which qBound requires.
    if (ucMode == 1)
      tGoal = qBound(stCopy.tWindowStart, tGoal, qMax(stCopy.tWindowStart, stCopy.tWindowEnd));
    else if (ucMode == 0 && bHas)
    {
      // A goal beyond the cache stops at its edge only if that edge is still ahead of the shown
      // time, tWindowEnd. With a cache from 30000 to 110000 and 100000 on show, a goal of 20000
      // becomes 30000. At the edge itself the goal stays outside, and the database is asked.
      if (tGoal < tOldest && tOldest < stCopy.tWindowEnd)
        tGoal = tOldest;
      else if (tGoal > tNewest && tNewest > stCopy.tWindowEnd)
        tGoal = tNewest;
    }

    if (!bLive)
    {
      CSQLget *pclGet = d.clSql.IsOpen() ? d.clSql.Reader() : nullptr;
      if (!pclGet)
        return clstrNoMore;
      int iIndex = -1;
      // The copy is searched only if it holds the record stepped from. Mode 0 uses the search that
      // demands the full 60 s before a measurement, so a hit with too little data ahead of it
      // counts as none and leads to a reload.
      if (stFrom.AssignRecordNr == stCopy.ulAssignRecordNr)
        iIndex = ucMode != 0 ? Raw_Find_Index(stCopy, tGoal, ucForward) : Raw_Find_SqlIndex(stCopy, tGoal, ucForward);
      if (iIndex >= 0)
        tNew = Raw_TimeOf(stCopy.clRecords.at(iIndex));
      else if (ucMode == 0)
      {
        qint64 tFound = SqlNoBound;
        bool bAsked = false;
        // Against the record's stored span, not the cache: the next stored
        // measurement may lie beyond the cached window (a sparse record).
        const qint64 tLastStored = qMax(tNewest, stCopy.stJobCfg.tDataEnd);
        const qint64 tFirstStored = stCopy.stJobCfg.tDataStart > 0 ? qMin(tOldest, stCopy.stJobCfg.tDataStart) : tOldest;
        if (ucForward && bHas && tGoal <= tLastStored)
          bAsked = pclGet->Next_Time(tFound, tGoal, stFrom.LocationNr, stFrom.AssignRecordNr);
        else if (!ucForward && bHas && tGoal >= tFirstStored)
          bAsked = pclGet->Previous_Time(tFound, tGoal, stFrom.LocationNr, stFrom.AssignRecordNr);
        // The time found counts only if its window could be loaded as well. That load runs under
        // the mutex already held here, as it requires.
        if (bAsked && tFound >= 0 && Raw_Load_SqlWindow(tFound, stFrom.LocationNr, stFrom.AssignRecordNr))
          tNew = tFound;
      }
    }
    else
    {
      if (!pclLive || !pclLive->Is_LocationNr(stFrom.LocationNr))
        return clstrNoMore;
      // The live copy may still hold another record. It is then filled from the device, and if
      // that fails there is nothing to step through.
      if (stCopy.ulAssignRecordNr != stFrom.AssignRecordNr &&
          !Raw_Copy_Device_Data(pclLive, stFrom.AssignRecordNr, &stCopy))
        return clstrNoMore;
      const int iIndex = Raw_Find_Index(stCopy, tGoal, ucForward);
      if (iIndex >= 0)
        tNew = Raw_TimeOf(stCopy.clRecords.at(iIndex));
    }
  }
  if (tNew < 0)
    return clstrNoMore;
  Raw_Update_Views(tNew, false, 1);
  // If the step ends on the same measurement, no marker is sent and *ptNewTime keeps its old
  // value, yet the returned text is empty as for a success.
  if (tNew != stFrom.MeasureTime)
  {
    emit Signal_ViewTool_Xy_ShowMarker(stFrom.AssignRecordNr, tNew);
    if (ptNewTime)
      *ptNewTime = tNew;
  }
  return QString();
}

// ---- replay and the end of editing -----------------------------------------------

void COndavisDoc::Raw_Play_SqlLocation(const StructSqlMeasureItemNoBlob &stItem, qint64 tOffsetMs)
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  // Copied because the signals and slots below can change the data that the reference points to.
  const StructSqlMeasureItemNoBlob stFrom = stItem;
  QDeviceInstanceSql *pclInstance = nullptr;
  {
    QMutexLocker clLock(&m_clMutex);
    for (QVirtualDeviceInstance *pclEntry : std::as_const(d.clDeviceList))
    {
      QDeviceInstanceSql *pclSql = Raw_AsSqlInstance(pclEntry);
      if (pclSql && pclSql->Get_SqlLocationNr() == stFrom.LocationNr)
      {
        pclInstance = pclSql;
        break;
      }
    }
    if (!pclInstance)
      return;
    // The stored location is replayed through the live view, so view 1 is emptied before the job
    // is selected.
    d.astView[1].Clear();
    // The live view is prepared from this copy when it becomes the active
    // one, before the replay refills the job: what a previous replay left
    // in it would be shown first.
    d.astJobCopy[1].Clear();
  }
  // The job is released from a freeze and selected before playing starts, so that the first
  // replayed measurements meet a running view of the right job.
  pclInstance->Set_JobFreeze(stFrom.AssignRecordNr, false);
  emit Signal_Select_DeviceJob(pclInstance->Get_DeviceNr(), stFrom.SdrNr, stFrom.AssignRecordNr);
  emit Signal_OptionChanged();
  Slot_ToolBox_Changed(0);
  // The offset is added to the stored time, so a negative one starts ahead of the measurement:
  // 100000 with -5000 begins at 95000.
  pclInstance->Raw_Play_Start(stFrom.AssignRecordNr, stFrom.MeasureTime + tOffsetMs, true);
}

void COndavisDoc::Raw_Stop_Replay(quint32 ulKeepDevice, quint32 ulKeepJob)
{
  if (!m_pData)
    return;
  QList<QVirtualDeviceInstance *> clList;
  {
    QMutexLocker clLock(&m_clMutex);
    // The list is copied under the mutex and walked without it, so a change to the document's own
    // list does not disturb the loop.
    clList = m_pData->clDeviceList;
  }
  // Outside the document mutex: a stop waits for the prefetch thread.
  for (QVirtualDeviceInstance *pclEntry : std::as_const(clList))
    if (QDeviceInstanceSql *pclSql = Raw_AsSqlInstance(pclEntry))
    {
      // One replay may be spared: that of the given device, and only while it is playing exactly
      // the given job. With ulKeepDevice 0 every stored location is stopped.
      if (ulKeepDevice != 0 && pclSql->Get_DeviceNr() == ulKeepDevice && pclSql->Is_Playing() &&
          pclSql->Get_PlayRecordNr() == ulKeepJob)
        continue;
      pclSql->Raw_Play_Stop();
    }
}

void COndavisDoc::Slot_EditJob_End(bool bSave)
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  emit Signal_SetEditJob(0, 0, 0);
  // A device number of 0 means that no edit is open. The signals around this block are still sent,
  // so the panels return to their idle state in either case.
  if (m_ulEditedDevice != 0)
  {
    // Kept in a local variable because the number is needed for the calls below, while the member
    // is reset only after the views have been cleared.
    const quint32 ulEdited = m_ulEditedDevice;
    // The temporary job is ended with true only if the edited device is also the connected one. If
    // the device no longer exists, the rest of the clean-up still runs.
    if (QVirtualDeviceInstance *pclInstance = Raw_Get_Device(ulEdited))
      pclInstance->End_TempJob(m_ulConnectedDevice == ulEdited);
    Slot_ViewMeasurement_Clear(ulEdited, 0);
    m_ulEditedDevice = 0;
    // The timer is stopped before its pending shift is cleared, so it cannot fire for an edit that
    // has ended.
    d.clTimerTempJobShift.stop();
    // A shift left pending would move the next edit's temporary job.
    d.llTempJobShift = 0;
    d.ulTempJobOptions = 0;
  }
  emit Signal_ToolBar_Visible_EditJob(false);
  emit Signal_EditJob_SetBySdr(0, 0, 0, 0, false);
  // A saved new job has no confirmed row yet, and the panel's unlock clears
  // the tree's pending selection: Slot_NewState selects it once the
  // recorder's next state has been read (Raw_Apply_RestoreSelection).
  if (bSave)
  {
    // Saved before the last signal is sent, because a reaction to it may change the three selected
    // numbers.
    d.aulRestoreSelection[0] = m_ulSelectedDevice;
    d.aulRestoreSelection[1] = m_ulSelectedSdr;
    d.aulRestoreSelection[2] = m_ulSelectedJob;
    d.bRestoreSelection = true;
  }
  emit Signal_SetSelection(m_ulSelectedDevice, m_ulSelectedSdr, m_ulSelectedJob);
}
