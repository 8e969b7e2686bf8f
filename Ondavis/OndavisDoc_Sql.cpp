// The document's measurement database: create, open, close, regenerate the
// stored time ranges, and the event and assignment lists rebuilt from it.
#include "COndavisLoadThread.h"
#include "OndavisDocData.h"
#include "QDeviceInstanceSql.h"
#include "RecordCodec.h"
#include "SQLadd.h"
#include "SQLdriver.h"
#include "SQLregenerate.h"
#include "SQLschema.h"
#include "SummaryThread.h"

#include <QMutexLocker>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// Decodes a stored frame; true when it holds a record of the kind.
bool Decode(StructMonitorFileFormat &stRecord, const QByteArray &clFrame, EnumMonitorFileFormat eKind)
{
  // The loaders pass the same buffer for frame after frame, so it is cleared to keep the kind and
  // fields of the last record from showing through.
  std::memset(&stRecord, 0, sizeof stRecord);
  const uint32_t ulResult =
      Record_Decode_Frame(stRecord, reinterpret_cast<const uint8_t *>(clFrame.constData()), uint32_t(clFrame.size()));
  // A frame that decodes well but holds another kind counts as a failure too, so callers may read
  // the matching member without testing the kind again.
  return Record_Result_IsOk(ulResult) && stRecord.eKind == eKind;
}

// The loaders carry on after a bad row and return one text. If rows 2 and 5 fail, the caller gets
// the message of row 2, and the good rows are still in the list.
void KeepFirst(QString &clstrFirst, const QString &clstrText)
{
  if (clstrFirst.isEmpty())
    clstrFirst = clstrText;
}
} // namespace

// Uses m_pData without a test, so the caller has to check it first. It blocks until the summary
// thread has ended and then takes m_clMutex itself, which is why Raw_Sql_Close calls it before
// locking.
void COndavisDoc::Raw_Stop_DatabaseThreads()
{
  // An import or search started on this database must not go on into the
  // next one: each is stopped and waited for before the database changes.
  StructDocData &d = *m_pData;
  for (COndavisLoadThread *pclThread : std::as_const(d.clLoadThreads))
    pclThread->StopThread();
  d.clSearchThread.StopThread();
  d.clRegenerateThread.Stop();
  if (m_pclSummaryThread)
  {
    // Its end is reported as cancelled; the summary of another database is not shown.
    m_pclSummaryThread->Cancel();
    m_pclSummaryThread->wait();
  }
  // A finished summary still describes the database being left, so its result in view 0 and the
  // data behind it go as well.
  if (m_lSummaryKind != 0)
  {
    QMutexLocker clLock(&m_clMutex);
    d.astView[0].astResult[VIEW_DATA_TOOL].Clear();
    m_lSummaryKind = 0;
    m_pclSummary.reset();
    m_clSummaryLevels.clear();
  }
}

// Returns an empty string on success, otherwise the error text. The current database is closed
// before the new one is tried, so a failure leaves none open rather than the former one.
QString COndavisDoc::Raw_Sql_Create(const QString &clstrFileName)
{
  if (!m_pData)
    return tr("Out of memory!");
  Raw_Sql_Close();
  m_pData->bSqlTransaction = false;
  const QString clstrResult = m_pData->clSql.Create(clstrFileName);
  // Closing again after a failure clears whatever the attempt left in the session; the location
  // list is then updated in either case.
  if (!clstrResult.isEmpty())
    Raw_Sql_Close();
  Raw_Update_SqlLocations();
  return clstrResult;
}

// Follows the same contract as Raw_Sql_Create: an empty string means success, and the former
// database is closed even if the new file is refused.
QString COndavisDoc::Raw_Sql_Open(const QString &clstrFileName)
{
  if (!m_pData)
    return tr("Out of memory!");
  StructDocData &d = *m_pData;
  Raw_Sql_Close();
  d.bSqlTransaction = false;
  // The session refuses a file without the ten measurement tables before it
  // writes anything to it.
  const QString clstrResult = d.clSql.Open(clstrFileName);
  if (!clstrResult.isEmpty())
    Raw_Sql_Close();
  else if (!d.clSql.OpenNote().isEmpty())
    emit Signal_StatusBar_showMessage(d.clSql.OpenNote(), 0); // an upgrade and where the copy went
  Raw_Update_SqlLocations();
  return clstrResult;
}

// The order matters: the threads end first, then the instances that read from the database are
// deleted, then the connection is closed and the lists are emptied, and only after the lock is
// released are the models and the views told. The lists and the selection are reset even when no
// database was open.
void COndavisDoc::Raw_Sql_Close()
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  Raw_Stop_DatabaseThreads();
  QList<QVirtualDeviceInstance *> clRemoved;
  {
    QMutexLocker clLock(&m_clMutex);
    if (d.clSql.IsOpen())
    {
      QString clstrFile;
      {
        // The session's mutex is taken inside the document mutex. Code that needs both must keep
        // this order, or two threads can block each other.
        QMutexLocker clSqlLock(&d.clSql.Mutex());
        if (d.clSql.Driver())
          clstrFile = d.clSql.Driver()->databaseName();
      }
      // Runs from the back because takeAt moves later entries down: taking index 2 out of four
      // leaves 0 and 1, still to be visited, where they were.
      for (qsizetype i = d.clDeviceList.size() - 1; i >= 0; --i)
      {
        QVirtualDeviceInstance *pclInstance = d.clDeviceList[i];
        // For an instance of the Sql type the address compared is the database file name, so
        // instances of other files stay in the list.
        if (pclInstance->Get_InstanceType() == QVirtualDeviceInstance::InstanceType_Sql &&
            pclInstance->Is_IpAddress(clstrFile))
          clRemoved.append(d.clDeviceList.takeAt(i));
      }
      // Deleting an instance detaches it from the reader before the
      // connection goes.
      qDeleteAll(clRemoved);
    }
    d.clSql.Close(); // commits an open import transaction first
    d.bSqlTransaction = false;
    d.astView[0].Clear();
    d.clSqlFileList.clear();
    d.clSqlLocationList.clear();
    d.clSqlDateList.clear();
    d.clSqlHourList.clear();
    d.clSqlMinuteList.clear();
    d.clSqlSecondList.clear();
    d.clSqlMeasureList.clear();
    d.clSqlEventCfgList.clear();
    d.clSqlAssignList.clear();
    d.clEventList.clear();
    // Zero means that no location or record is selected, which is how Slot_LoadThread_Message
    // reads it; the time uses -1 instead.
    m_ulSelectedSqlLocation = 0;
    m_ulSelectedSqlRecord = 0;
    m_tSelectedSqlTime = -1;
  }
  // The models take their own locks, never under the document mutex.
  if (!clRemoved.isEmpty())
    d.clModelDevices.UpdateFullList();
  d.clModelSqlData.CleanList();
  Slot_LocationTime_ViewMeasurement(nullptr);
  emit Signal_SqlData_UpdateRecordCfg();
}

bool COndavisDoc::Raw_Sql_OpenBusy() const
{
  return m_pData && m_pData->clSql.OpenBusy();
}

bool COndavisDoc::Raw_Sql_IsOpen() const
{
  return m_pData && m_pData->clSql.IsOpen();
}

// Does the whole run before it returns, unlike Raw_Sql_RegenerateStart, which hands it to a
// worker. Both output pointers may be null; the references then bind to local variables, so the
// code below needs no further tests.
QString COndavisDoc::Raw_Sql_RegenerateCache(bool *pbOk, QString *pclstrDone)
{
  bool bDummy = true;
  bool &bOk = pbOk ? *pbOk : bDummy;
  bOk = true;
  QString clstrDummy;
  QString &clstrDone = pclstrDone ? *pclstrDone : clstrDummy;
  clstrDone.clear();
  if (!m_pData || !m_pData->clSql.IsOpen())
    return tr("Regenerate SQL-DB: Can not open!");
  StructDocData &d = *m_pData;
  // The summaries are written in a transaction of their own.
  if (!d.clSql.Commit())
  {
    bOk = false;
    return d.clSql.TakeLastError() + QLatin1Char('\n');
  }
  CSQLregenerate clRegenerate(nullptr, nullptr);
  // On the caller's thread: a lock held elsewhere fails it at once.
  clRegenerate.SetBusyWaitLimit(0);
  StructSqlRegenerateResult stResult = clRegenerate.Run(d.clSql);
  // Reloaded whatever the outcome, before the result is passed on.
  Raw_Sql_RegenerateReload();
  bOk = stResult.bOk;
  clstrDone = stResult.clstrDone;
  return stResult.clstrReport;
}

// An empty string means only that the worker was started; its outcome comes later through
// Signal_Regenerate_Done. Any other text is the reason why nothing was started.
QString COndavisDoc::Raw_Sql_RegenerateStart()
{
  if (!m_pData || !m_pData->clSql.IsOpen())
    return tr("Regenerate SQL-DB: Can not open!");
  StructDocData &d = *m_pData;
  if (d.clRegenerateThread.isRunning())
    return tr("Regenerate SQL-DB: already running.");
  {
    // The mutex guards the walk over the thread list and is released before the commit below.
    QMutexLocker clLock(&m_clMutex);
    for (const COndavisLoadThread *pclThread : std::as_const(d.clLoadThreads))
      if (pclThread->isRunning())
        return tr("Regenerate SQL-DB: an import is running; regenerate when it has ended.");
  }
  // The worker writes on a connection of its own: nothing of ours may hold
  // the database meanwhile.
  if (!d.clSql.Commit())
    return d.clSql.TakeLastError();
  QString clstrFile;
  {
    QMutexLocker clSqlLock(&d.clSql.Mutex());
    if (d.clSql.Driver())
      clstrFile = d.clSql.Driver()->databaseName();
  }
  // Connected on the first start only. Connecting at each start would add up, and after the third
  // start one progress step would be reported three times.
  if (!d.bRegenerateConnected)
  {
    d.bRegenerateConnected = true;
    // The queued connections bring the worker's signals to the document's own thread, so the
    // reload does not run on the worker.
    connect(&d.clRegenerateThread, &QSqlRegenerateThread::Signal_Regenerate_Progress, this,
            &COndavisDoc::Signal_Regenerate_Progress, Qt::QueuedConnection);
    connect(
        &d.clRegenerateThread, &QSqlRegenerateThread::Signal_Regenerate_Done, this,
        [this](const StructSqlRegenerateResult &stResult)
        {
          // Reloaded before the signal goes on, so its receivers find the new lists in the
          // document.
          Raw_Sql_RegenerateReload();
          emit Signal_Regenerate_Done(stResult.clstrReport, stResult.clstrDone, stResult.bOk, stResult.bCancelled);
        },
        Qt::QueuedConnection);
  }
  d.clRegenerateThread.Start(clstrFile);
  return QString();
}

void COndavisDoc::Raw_Sql_RegenerateCancel()
{
  if (m_pData)
    m_pData->clRegenerateThread.Cancel();
}

bool COndavisDoc::Raw_Sql_RegenerateRunning() const
{
  return m_pData && m_pData->clRegenerateThread.isRunning();
}

// Takes the document mutex for the whole reload. Without a reader the location and file lists stay
// empty, and the assignment list is left as it was.
void COndavisDoc::Raw_Sql_RegenerateReload()
{
  // The document's lists follow what the regenerate wrote.
  StructDocData &d = *m_pData;
  QMutexLocker clLock(&m_clMutex);
  CSQLget *pclGet = d.clSql.Reader();
  d.clSqlLocationList.clear();
  d.clSqlFileList.clear();
  if (!pclGet)
    return;
  pclGet->GetList_Location(d.clSqlLocationList);
  // Relies on the lock taken above, and its error text is not used here.
  Raw_Load_AssignList(m_ulSelectedSqlLocation);
  pclGet->GetList_File(d.clSqlFileList);
}

// Takes no lock, so the caller must hold m_clMutex. Each row is joined from three stored frames:
// the assignment, then the record configuration and the SDR that it names. A row that lacks one of
// them is left out whole, and the first such error is returned beside the shortened list.
QString COndavisDoc::Raw_Load_AssignList(quint32 ulLocationNr)
{
  StructDocData &d = *m_pData;
  d.clSqlAssignList.clear();
  CSQLget *pclGet = d.clSql.Reader();
  if (!pclGet)
    return QString();
  QList<StructSqlAssignRecordItem> clRows;
  // Every assignment, however many: none is cut off silently.
  if (!pclGet->GetList_AssignRecord(clRows, SqlNoBound, 0, ulLocationNr))
    return pclGet->LastError();
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  QString clstrError;
  for (const StructSqlAssignRecordItem &stRow : std::as_const(clRows))
  {
    StructJobCfgBlock stBlock;
    std::memset(&stBlock, 0, sizeof stBlock);
    if (!Decode(*pstRecord, stRow.AssignRecordData, MonitorFileFormat_AssignRecord))
    {
      KeepFirst(clstrError, tr("Record assign data corrupt!"));
      continue;
    }
    // Copied out at once, because the next Decode clears the shared buffer.
    stBlock.stCfg.stAssignRecord = pstRecord->stAssignRecord;
    // The data range comes from the columns of the row, not from the decoded frame.
    stBlock.tDataStart = stRow.DataStart;
    stBlock.tDataEnd = stRow.DataEnd;
    StructSqlCfgItem stCfg;
    // The location is taken from the row, but the configuration number comes from the decoded
    // assignment, so this lookup has to follow the first Decode.
    if (!pclGet->GetList_RecordCfg(stRow.LocationNr, stBlock.stCfg.stAssignRecord.RecordCfgNr, stCfg))
    {
      KeepFirst(clstrError, pclGet->LastError());
      continue;
    }
    if (!Decode(*pstRecord, stCfg.clSettings, MonitorFileFormat_RecordCfg))
    {
      KeepFirst(clstrError, tr("Event data corrupt!"));
      continue;
    }
    stBlock.stCfg.stRecordCfg = pstRecord->stRecordCfg;
    StructSqlSdrItem stSdr;
    if (!pclGet->GetList_Sdr(stBlock.stCfg.stAssignRecord.SdrNr, stSdr))
    {
      KeepFirst(clstrError, pclGet->LastError());
      continue;
    }
    if (!Decode(*pstRecord, stSdr.SdrData, MonitorFileFormat_SdrInfo))
    {
      KeepFirst(clstrError, tr("SDR data corrupt!"));
      continue;
    }
    stBlock.stCfg.stSdrInfo = pstRecord->stSdrInfo;
    // Reached only with all three parts filled. Of five rows with one damaged SDR frame, four
    // blocks are appended and the SDR message is returned.
    d.clSqlAssignList.append(stBlock);
  }
  return clstrError;
}

// Locks the document itself, unlike Raw_Load_AssignList, so it must not be called with m_clMutex
// already held. The old list is cleared first and stays empty when there is no reader or the query
// fails.
QString COndavisDoc::Raw_Load_EventList(quint32 ulLocationNr)
{
  if (!m_pData)
    return QString();
  StructDocData &d = *m_pData;
  QMutexLocker clLock(&m_clMutex);
  d.clEventList.clear();
  CSQLget *pclGet = d.clSql.Reader();
  if (!pclGet)
    return QString();
  QList<StructSqlAssignEventItem> clRows;
  if (!pclGet->GetList_AssignEvent(clRows, SqlNoBound, 0, ulLocationNr))
    return pclGet->LastError();
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  auto pstEntry = std::make_unique<StructEventList>();
  QString clstrError;
  for (const StructSqlAssignEventItem &stRow : std::as_const(clRows))
  {
    StructEventList &stEntry = *pstEntry;
    // The entry is used again for every row; without this reset an event with no SDR or job would
    // keep those of the row before.
    stEntry = StructEventList();
    if (!Decode(*pstRecord, stRow.AssignEventData, MonitorFileFormat_AssignEvent))
    {
      KeepFirst(clstrError, tr("Event assign data corrupt!"));
      continue;
    }
    stEntry.stAssignEvent = pstRecord->stAssignEvent;
    StructSqlCfgItem stCfg;
    if (!pclGet->GetList_EventCfg(stRow.LocationNr, stRow.EventCfgNr, stCfg))
    {
      KeepFirst(clstrError, pclGet->LastError());
      continue;
    }
    if (!Decode(*pstRecord, stCfg.clSettings, MonitorFileFormat_EventCfg))
    {
      KeepFirst(clstrError, tr("Event config data corrupt!"));
      continue;
    }
    stEntry.stEventCfg = pstRecord->stEventCfg;
    // Fills the SDR part of the current entry and sets its flag. It overwrites the shared decode
    // buffer, so anything still needed from that must be copied before the call.
    auto ReadSdr = [&](quint32 ulSdrNr)
    {
      StructSqlSdrItem stSdr;
      if (!pclGet->GetList_Sdr(ulSdrNr, stSdr))
      {
        KeepFirst(clstrError, pclGet->LastError());
        return false;
      }
      if (!Decode(*pstRecord, stSdr.SdrData, MonitorFileFormat_SdrInfo))
      {
        KeepFirst(clstrError, tr("SDR data corrupt!"));
        return false;
      }
      stEntry.stSdrInfo = pstRecord->stSdrInfo;
      stEntry.ucFlags |= EVENTLIST_SDR_FILLED;
      return true;
    };
    // Number 0 means the event names no SDR, which is no error; only a named SDR that can't be
    // read drops the event.
    if (stRow.SdrNr != 0 && !ReadSdr(stRow.SdrNr))
      continue;
    if (stRow.AssignRecordNr != 0)
    {
      StructSqlAssignRecordItem stAssign;
      if (!pclGet->GetList_AssignRecord_Nr(stRow.LocationNr, stRow.AssignRecordNr, stAssign))
      {
        KeepFirst(clstrError, pclGet->LastError());
        continue;
      }
      if (!Decode(*pstRecord, stAssign.AssignRecordData, MonitorFileFormat_AssignRecord))
      {
        KeepFirst(clstrError, tr("Assign Event data corrupt!"));
        continue;
      }
      stEntry.stAssignRecord = pstRecord->stAssignRecord;
      // The SDR of the job replaces the event's own: an event naming SDR 4 with a job on SDR 9
      // ends up with the data of SDR 9.
      if (!ReadSdr(stEntry.stAssignRecord.SdrNr))
        continue;
      // stCfg is used a second time here, which works because the event configuration has already
      // been copied into the entry.
      if (!pclGet->GetList_RecordCfg(stRow.LocationNr, stEntry.stAssignRecord.RecordCfgNr, stCfg))
      {
        KeepFirst(clstrError, pclGet->LastError());
        continue;
      }
      if (!Decode(*pstRecord, stCfg.clSettings, MonitorFileFormat_RecordCfg))
      {
        KeepFirst(clstrError, tr("Event data corrupt!"));
        continue;
      }
      stEntry.stRecordCfg = pstRecord->stRecordCfg;
      stEntry.ucFlags |= EVENTLIST_SDR_FILLED | EVENTLIST_JOB_FILLED;
    }
    d.clEventList.append(stEntry);
  }
  return clstrError;
}

// Fills the same event list as Raw_Load_EventList, but from the configuration items of a device,
// so each call replaces what the other loaded. Device 0 just empties the list without an error.
QString COndavisDoc::Raw_Load_DeviceEvents(quint32 ulDeviceNr)
{
  if (!m_pData)
    return QString();
  StructDocData &d = *m_pData;
  QMutexLocker clLock(&m_clMutex);
  d.clEventList.clear();
  if (ulDeviceNr == 0)
    return QString();
  QVirtualDeviceInstance *pclInstance = nullptr;
  for (QVirtualDeviceInstance *pclItem : std::as_const(d.clDeviceList))
    if (pclItem->Is_DeviceNr(ulDeviceNr))
    {
      pclInstance = pclItem;
      break;
    }
  if (!pclInstance)
    return tr("Device not found!");
  QList<StructMonitorFileFormat> clItems;
  pclInstance->Get_CfgItems(clItems);
  // Searches the items in order and returns the first match. The pointer leads into clItems, so
  // that list must not be changed while a result is in use.
  auto Find = [&clItems](EnumMonitorFileFormat eKind, quint32 ulNr) -> const StructMonitorFileFormat *
  {
    for (const StructMonitorFileFormat &stItem : std::as_const(clItems))
    {
      if (stItem.eKind != eKind)
        continue;
      // Each kind keeps its number in a different member. Anything other than the first three
      // kinds is read as an assignment record, so a further kind needs a branch of its own here.
      const quint32 ulItemNr = eKind == MonitorFileFormat_EventCfg    ? stItem.stEventCfg.EventCfgNr
                               : eKind == MonitorFileFormat_SdrInfo   ? stItem.stSdrInfo.SdrNr
                               : eKind == MonitorFileFormat_RecordCfg ? stItem.stRecordCfg.RecordCfgNr
                                                                      : stItem.stAssignRecord.AssignRecordNr;
      if (ulItemNr == ulNr)
        return &stItem;
    }
    return nullptr;
  };
  auto pstEntry = std::make_unique<StructEventList>();
  for (const StructMonitorFileFormat &stItem : std::as_const(clItems))
  {
    if (stItem.eKind != MonitorFileFormat_AssignEvent)
      continue;
    StructEventList &stEntry = *pstEntry;
    stEntry = StructEventList();
    const StructMonitorAssignEvent &stAssignEvent = stItem.stAssignEvent;
    stEntry.stAssignEvent = stAssignEvent;
    const StructMonitorFileFormat *pstCfg = Find(MonitorFileFormat_EventCfg, stAssignEvent.EventCfgNr);
    // An event whose configuration, SDR or job can't be found is left out without a message, here
    // and in the checks below.
    if (!pstCfg)
      continue;
    stEntry.stEventCfg = pstCfg->stEventCfg;
    if (stAssignEvent.SdrNr != 0)
    {
      const StructMonitorFileFormat *pstSdr = Find(MonitorFileFormat_SdrInfo, stAssignEvent.SdrNr);
      if (!pstSdr)
        continue;
      stEntry.stSdrInfo = pstSdr->stSdrInfo;
    }
    if (stAssignEvent.AssignRecordNr != 0)
    {
      const StructMonitorFileFormat *pstAssign = Find(MonitorFileFormat_AssignRecord, stAssignEvent.AssignRecordNr);
      if (!pstAssign)
        continue;
      const StructMonitorFileFormat *pstSdr = Find(MonitorFileFormat_SdrInfo, pstAssign->stAssignRecord.SdrNr);
      const StructMonitorFileFormat *pstRecordCfg =
          Find(MonitorFileFormat_RecordCfg, pstAssign->stAssignRecord.RecordCfgNr);
      // Both parts are checked before any of the job is copied into the entry.
      if (!pstSdr || !pstRecordCfg)
        continue;
      stEntry.stAssignRecord = pstAssign->stAssignRecord;
      // As in the database loader, the SDR of the job takes precedence over the one the event
      // names.
      stEntry.stSdrInfo = pstSdr->stSdrInfo;
      stEntry.stRecordCfg = pstRecordCfg->stRecordCfg;
    }
    d.clEventList.append(stEntry);
  }
  return QString();
}

// Returns a list of the caller's own, taken under the lock, so it can be walked while a loader
// rebuilds the document's list. It does not follow later changes.
QList<StructEventList> COndavisDoc::EventList()
{
  QMutexLocker clLock(&m_clMutex);
  return m_pData ? m_pData->clEventList : QList<StructEventList>();
}

QList<StructJobCfgBlock> COndavisDoc::SqlAssignList()
{
  QMutexLocker clLock(&m_clMutex);
  return m_pData ? m_pData->clSqlAssignList : QList<StructJobCfgBlock>();
}
