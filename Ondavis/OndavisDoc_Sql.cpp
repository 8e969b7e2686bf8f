// The document's measurement database: create, open, close, regenerate the
// stored time ranges, and the event and assignment lists rebuilt from it.
#include "COndavisLoadThread.h"
#include "OndavisDocData.h"
#include "QDeviceInstanceSql.h"
#include "RecordCodec.h"
#include "SQLadd.h"
#include "SQLdriver.h"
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
  std::memset(&stRecord, 0, sizeof stRecord);
  const uint32_t ulResult =
      Record_Decode_Frame(stRecord, reinterpret_cast<const uint8_t *>(clFrame.constData()), uint32_t(clFrame.size()));
  return Record_Result_IsOk(ulResult) && stRecord.eKind == eKind;
}

void KeepFirst(QString &clstrFirst, const QString &clstrText)
{
  if (clstrFirst.isEmpty())
    clstrFirst = clstrText;
}
} // namespace

void COndavisDoc::Raw_Stop_DatabaseThreads()
{
  // An import or search started on this database must not go on into the
  // next one: each is stopped and waited for before the database changes.
  StructDocData &d = *m_pData;
  for (COndavisLoadThread *pclThread : std::as_const(d.clLoadThreads))
    pclThread->StopThread();
  d.clSearchThread.StopThread();
  if (m_pclSummaryThread)
  {
    // Its end is reported as cancelled; the summary of another database is not shown.
    m_pclSummaryThread->Cancel();
    m_pclSummaryThread->wait();
  }
  if (m_lSummaryKind != 0)
  {
    QMutexLocker clLock(&m_clMutex);
    d.astView[0].astResult[VIEW_DATA_TOOL].Clear();
    m_lSummaryKind = 0;
    m_pclSummary.reset();
    m_clSummaryLevels.clear();
  }
}

QString COndavisDoc::Raw_Sql_Create(const QString &clstrFileName)
{
  if (!m_pData)
    return tr("Out of memory!");
  Raw_Sql_Close();
  m_pData->bSqlTransaction = false;
  const QString clstrResult = m_pData->clSql.Create(clstrFileName);
  if (!clstrResult.isEmpty())
    Raw_Sql_Close();
  Raw_Update_SqlLocations();
  return clstrResult;
}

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
  Raw_Update_SqlLocations();
  return clstrResult;
}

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
        QMutexLocker clSqlLock(&d.clSql.Mutex());
        if (d.clSql.Driver())
          clstrFile = d.clSql.Driver()->databaseName();
      }
      for (qsizetype i = d.clDeviceList.size() - 1; i >= 0; --i)
      {
        QVirtualDeviceInstance *pclInstance = d.clDeviceList[i];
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

bool COndavisDoc::Raw_Sql_IsOpen() const
{
  return m_pData && m_pData->clSql.IsOpen();
}

QString COndavisDoc::Raw_Sql_RegenerateCache(bool *pbOk, QString *pclstrDone)
{
  bool bDummy = true;
  bool &bOk = pbOk ? *pbOk : bDummy;
  bOk = true;
  QString clstrDummy;
  QString &clstrDone = pclstrDone ? *pclstrDone : clstrDummy;
  clstrDone.clear();
  if (!m_pData)
    return tr("Regenerate SQL-DB: Can not open!");
  StructDocData &d = *m_pData;
  QMutexLocker clLock(&m_clMutex);
  if (!d.clSql.IsOpen() || !d.clSql.Reader())
    return tr("Regenerate SQL-DB: Can not open!");
  QMutexLocker clSqlLock(&d.clSql.Mutex());
  CSQLget &clGet = *d.clSql.Reader();
  CSQLadd &clAdd = *d.clSql.RecordStore();
  QString clstrReport;
  // A failed write carries the writer's own reason.
  auto AddError = [&](const QString &clstrText)
  {
    clstrReport += clstrText;
    bOk = false;
  };

  // A location (listed, or named by an assignment or a file) can be there
  // without its measurement tables: it holds no measurements, its times are
  // set empty without asking for them, and it gets no hour table.
  QSet<quint32> clWithoutTables;
  QStringList clstrlEmpty;
  const auto HasTables = [&](quint32 ulLocationNr)
  {
    if (clWithoutTables.contains(ulLocationNr))
      return false;
    if (clGet.HasMeasurementTable(ulLocationNr))
      return true;
    clWithoutTables.insert(ulLocationNr);
    return false;
  };

  d.clSqlLocationList.clear();
  if (!clGet.GetList_Location(d.clSqlLocationList))
    AddError(QStringLiteral("%1\n").arg(clGet.LastError()));
  for (const StructSqlLocationItem &stLocation : std::as_const(d.clSqlLocationList))
  {
    qint64 tMin = -1;
    qint64 tMax = -1;
    if (!HasTables(stLocation.LocationNr))
    {
      clstrlEmpty.append(tr("%1 (location %2)").arg(stLocation.LocationName).arg(stLocation.LocationNr));
      if (!clAdd.ChangeValue_Location(stLocation.LocationNr, tMin, tMax))
        AddError(tr("%1: %2\n").arg(stLocation.LocationName, clAdd.LastError()));
    }
    else if (!clGet.GetData_Time_MinMax_Location(stLocation.LocationNr, tMin, tMax))
      AddError(tr("%1: %2\n").arg(stLocation.LocationName, clGet.LastError()));
    else if (!clAdd.ChangeValue_Location(stLocation.LocationNr, tMin, tMax))
      AddError(tr("%1: %2\n").arg(stLocation.LocationName, clAdd.LastError()));
  }

  Raw_Load_AssignList(0);
  QList<StructSqlRecordTrack> clWork;
  for (StructJobCfgBlock &stBlock : d.clSqlAssignList)
  {
    const StructMonitorAssignRecord &stAssign = stBlock.stCfg.stAssignRecord;
    const bool bTables = HasTables(stAssign.LocationNr);
    if (!bTables)
      stBlock.tDataStart = stBlock.tDataEnd = -1;
    else if (!clGet.GetData_Time_MinMax_LocationRecord(stAssign.LocationNr, stAssign.AssignRecordNr,
                                                       stBlock.tDataStart, stBlock.tDataEnd))
    {
      AddError(tr("Location %1, record %2: %3\n")
                   .arg(stAssign.LocationNr)
                   .arg(QString::fromUtf8(
                            stBlock.stCfg.stRecordCfg.szName,
                            qstrnlen(stBlock.stCfg.stRecordCfg.szName, sizeof stBlock.stCfg.stRecordCfg.szName)),
                        clGet.LastError()));
      continue;
    }
    if (!bTables && !std::any_of(d.clSqlLocationList.cbegin(), d.clSqlLocationList.cend(),
                                                        [&stAssign](const StructSqlLocationItem &stLocation)
                                                        { return stLocation.LocationNr == stAssign.LocationNr; }))
      clstrlEmpty.append(tr("record %1 (location %2)").arg(stAssign.AssignRecordNr).arg(stAssign.LocationNr));
    StructSqlRecordTrack stTrack;
    stTrack.ulLocationNr = stAssign.LocationNr;
    stTrack.ulAssignRecordNr = stAssign.AssignRecordNr;
    stTrack.tDataStart = stBlock.tDataStart;
    stTrack.tDataEnd = stBlock.tDataEnd;
    clWork.append(stTrack);
  }
  if (!clWork.isEmpty() && !clAdd.ChangeValue_AssignRecord(clWork))
    AddError(tr("Update record time: %1\n").arg(clAdd.LastError()));
  const qsizetype iRecords = clWork.size();
  clWork.erase(std::remove_if(clWork.begin(), clWork.end(), [&](const StructSqlRecordTrack &stTrack)
                              { return clWithoutTables.contains(stTrack.ulLocationNr); }),
               clWork.end());
  for (StructSqlRecordTrack &stTrack : clWork)
  {
    if (stTrack.tDataStart < 0)
      continue; // a record without measurements has no hours
    QList<QDateTime> clHours;
    if (!clGet.GetTimeTree(clHours, stTrack.tDataStart, stTrack.tDataEnd, SqlTimeTree_HourRange, stTrack.ulLocationNr,
                           stTrack.ulAssignRecordNr))
    {
      AddError(tr("Location %1, record %2: %3\n")
                   .arg(stTrack.ulLocationNr)
                   .arg(stTrack.ulAssignRecordNr)
                   .arg(clGet.LastError()));
      continue;
    }
    for (const QDateTime &clHour : std::as_const(clHours))
      stTrack.clHours.append(clHour.toMSecsSinceEpoch());
  }
  if (!clWork.isEmpty() && !clAdd.Rebuild_MeasureHour(clWork))
    AddError(tr("Update record time: %1\n").arg(clAdd.LastError()));
  clWork.clear();

  Raw_Load_AssignList(m_ulSelectedSqlLocation);
  d.clSqlFileList.clear();
  if (!clGet.GetList_File(d.clSqlFileList))
    AddError(QStringLiteral("%1\n").arg(clGet.LastError()));
  for (const StructSqlFileItem &stFile : std::as_const(d.clSqlFileList))
  {
    qint64 tMin = -1;
    qint64 tMax = -1;
    if (!HasTables(stFile.LocationNr))
      continue; // its location holds none of its measurements
    if (!clGet.Time_MinMax_File(stFile.LocationNr, stFile.FileNr, tMin, tMax))
      AddError(tr("%1: %2\n").arg(stFile.FileName, clGet.LastError()));
    else if (!clAdd.ChangeValue_File(stFile.FileNr, tMin, tMax))
      AddError(tr("%1: %2\n").arg(stFile.FileName, clAdd.LastError()));
  }
  clstrDone = tr("Regenerated %1 locations, %2 records and %3 files.")
                  .arg(d.clSqlLocationList.size())
                  .arg(iRecords)
                  .arg(d.clSqlFileList.size());
  if (!clstrlEmpty.isEmpty())
    clstrDone += QLatin1Char(' ') + tr("No measurements stored for: %1.").arg(clstrlEmpty.join(QStringLiteral(", ")));
  return clstrReport;
}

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
    stBlock.stCfg.stAssignRecord = pstRecord->stAssignRecord;
    stBlock.tDataStart = stRow.DataStart;
    stBlock.tDataEnd = stRow.DataEnd;
    StructSqlCfgItem stCfg;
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
    d.clSqlAssignList.append(stBlock);
  }
  return clstrError;
}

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
      if (!ReadSdr(stEntry.stAssignRecord.SdrNr))
        continue;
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
  auto Find = [&clItems](EnumMonitorFileFormat eKind, quint32 ulNr) -> const StructMonitorFileFormat *
  {
    for (const StructMonitorFileFormat &stItem : std::as_const(clItems))
    {
      if (stItem.eKind != eKind)
        continue;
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
      if (!pstSdr || !pstRecordCfg)
        continue;
      stEntry.stAssignRecord = pstAssign->stAssignRecord;
      stEntry.stSdrInfo = pstSdr->stSdrInfo;
      stEntry.stRecordCfg = pstRecordCfg->stRecordCfg;
    }
    d.clEventList.append(stEntry);
  }
  return QString();
}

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
