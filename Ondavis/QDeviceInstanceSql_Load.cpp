// Loading a stored location: its configuration items from the database rows,
// the first stored measurements of every record, and one job per record that
// has measurements. Records without measurements are dropped with all that
// only they used, so the device tree shows only jobs that can be replayed.
#include "DeviceItems.h"
#include "QDeviceInstanceSql.h"
#include "QDeviceInstanceSqlPrivate.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <cstring>

using namespace DeviceItems;

namespace
{
// Fills a stored location in two stages under both mutexes. Raw_Load_Config turns database rows
// into a flat item list with the header at index 0, and Raw_Load_Location adds the first
// measurements of the records. Raw_Build_Jobs then groups these items into jobs: header,
// assignment, record configuration and SDR at 0 to 3, measurements from 4 on. Raw_Drop_EmptyJob
// removes records that received no measurement. Raw_Decode leaves its result in the shared
// pstScratch, so each decoded item must be copied before the next decode. A try that meets another
// program's lock is undone and repeated through Raw_Wait_Out.
bool IsKind(const StructMonitorFileFormat &stItem, EnumMonitorFileFormat eKind)
{
  return stItem.eKind == eKind;
}

// The matching rule of a stored measurement and a job.
bool Is_StoredJobMeasurement(const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stRecordCfg,
                             const StructMonitorMeasurement &stMeasure)
{
  // An INT16_MIN attenuator in the measurement matches an assignment of 0. The reverse does not
  // hold: an assignment of INT16_MIN needs INT16_MIN in the measurement too, while the level
  // offset below is matched both ways.
  const bool bAttenuator = stMeasure.sAttenuator == stAssign.sAttenuator ||
                           (stMeasure.sAttenuator == INT16_MIN && stAssign.sAttenuator == 0);
  // The recorder stores "no level offset" as 0 dB: both mean no correction.
  const bool bLevelOffset = stMeasure.sLevelOffset == stAssign.sLevelOffset ||
                            (stMeasure.sLevelOffset == 0 && stAssign.sLevelOffset == INT16_MIN) ||
                            (stMeasure.sLevelOffset == INT16_MIN && stAssign.sLevelOffset == 0);
  return stMeasure.ulAssignRecordNr == stAssign.AssignRecordNr && stMeasure.ulRecordCfgNr == stAssign.RecordCfgNr &&
         stMeasure.ulSdrNr == stAssign.SdrNr && stMeasure.ucSdrReceiver == stAssign.SdrReceiver &&
         stMeasure.ucSdrStream == stAssign.SdrStream && stMeasure.sSdrGain == stAssign.SdrGain && bAttenuator &&
         bLevelOffset && stMeasure.ulRecordCfgType == stRecordCfg.RecordCfgType;
}
} // namespace

// Replaces the reader and location, and loads at once unless the database is locked. A null reader
// leaves the instance reset with nothing loaded. The replay and any wait are stopped before the
// mutexes are taken, because their threads lock the same two and could not finish while this
// method held them.
void QDeviceInstanceSql::Set_Database(CSQLget *pclReader, uint ulLocationNr)
{
  StructSqlInstanceData &d = *m_pData;
  Raw_Stop_Replay();
  Raw_Stop_Wait();
  bool bBusy = false;
  {
    // The database mutex comes before the data mutex, the same order as in Raw_Load_Ahead and
    // Raw_Play_Run. Turning it round in one place could deadlock the GUI thread against the
    // prefetch thread.
    QMutexLocker clDbLock(&m_clDbMutex);
    QMutexLocker clDataLock(&m_clDataMutex);
    Raw_Reset(true);
    if (pclReader)
    {
      d.pclReader = pclReader;
      d.ulLocationNr = ulLocationNr;
      Raw_Load_Location(bBusy);
    }
  }
  // Handed over after the block has released both mutexes, since the repeated try takes them again
  // itself.
  if (bBusy)
    Raw_Wait_Out(SqlPending_Load,
                 [this](bool &bBusyAgain)
                 {
                   QMutexLocker clDbLock(&m_clDbMutex);
                   QMutexLocker clDataLock(&m_clDataMutex);
                   return Raw_Load_Location(bBusyAgain);
                 });
  // Emitted without the mutexes held: a directly connected slot runs inside this call and may ask
  // for state that is read under the data mutex.
  emit Signal_Play_Status(d.ulDeviceNr, false);
}

// One try at loading the location; the caller holds both mutexes and has set pclReader, which is
// used here without a null test. False with bBusy set means the try is worth repeating, false
// without it means the load failed for another reason.
bool QDeviceInstanceSql::Raw_Load_Location(bool &bBusy)
{
  StructSqlInstanceData &d = *m_pData;
  CSQLget *pclReader = d.pclReader;
  const quint32 ulLocationNr = d.ulLocationNr;
  // A try again begins from nothing: what a busy try left is not the location.
  d.clCfgItems.clear();
  d.clJobStore.clear();
  d.clPendingFirst.clear();
  d.ucFlags = 0;
  // Raw_Busy is asked after the reads, so an error left by an earlier call has to go first or it
  // could pass for a lock met in this try.
  pclReader->ClearLastError();
  bBusy = false;
  // Any read that found another program's lock (even one passed over, as a
  // missing event configuration is) makes the whole try a busy one.
  const auto fnBusy = [&]()
  {
    if (!Raw_Busy())
      return false;
    bBusy = true;
    // Leftover items would do harm: with more than three in the list, Raw_Load_Config takes the
    // configuration as loaded and skips the reads.
    d.clCfgItems.clear();
    d.clPendingFirst.clear();
    d.clMeasureRows.clear();
    d.ucFlags = 0;
    d.clStatus = CDeferredText(SqlWait_TextContext, SqlWait_TextSource);
    return true;
  };
  // Wanted number 0 accepts any record. The busy test also follows a successful load, because that
  // may have passed over unreadable events. The call inside the block covers the failed load, for
  // which the condition never reached fnBusy.
  if (!Raw_Load_Config(ulLocationNr, 0) || fnBusy())
  {
    fnBusy();
    return false;
  }
  for (StructMonitorFileFormat &stItem : d.clCfgItems)
  {
    if (!IsKind(stItem, MonitorFileFormat_AssignRecord))
      continue;
    StructMonitorAssignRecord &stAssign = stItem.stAssignRecord;
    qint64 tFirst = -1;
    qint64 tLast = -1;
    d.clMeasureRows.clear();
    // Both window ends are tFirst, so the query covers just the instant of the first stored
    // measurement, with at most 20 rows. That is enough to show the record and to prove that it
    // can be replayed.
    if (!pclReader->GetData_Time_MinMax_LocationRecord(ulLocationNr, stAssign.AssignRecordNr, tFirst, tLast) ||
        !pclReader->GetList_Measurement(d.clMeasureRows, tFirst, tFirst, FirstMeasurementRows, ulLocationNr,
                                        stAssign.AssignRecordNr, false))
    {
      if (fnBusy())
        return false;
      // A failure other than a lock costs this record its measurements but does not end the load.
      continue;
    }
    QList<StructMonitorFileFormat> clFound;
    for (const StructSqlMeasureItem &stRow : std::as_const(d.clMeasureRows))
      if (Raw_Decode(stRow.MeasureData, MonitorFileFormat_Measurement))
        clFound.append(*d.pstScratch);
    stAssign.ullVisibleStatus = d.clMeasureRows.isEmpty() ? SqlJobState_NoData : SqlJobState_WithData;
    // Collected aside because appending to clCfgItems inside this loop could move its storage and
    // leave stAssign and the loop's iterators dangling.
    d.clPendingFirst.append(clFound);
  }
  // Appended behind everything, after the walk over the assignments.
  d.clCfgItems.append(d.clPendingFirst);
  // Has to run before clPendingFirst is cleared, as it takes the jobs' measurements out of that
  // list. The copies appended to clCfgItems stay there.
  Raw_Build_Jobs();
  d.clMeasureRows.clear();
  d.clPendingFirst.clear();
  return true;
}

// Reads the location's rows and appends, per assignment, SDR, record configuration and assignment,
// then a configuration and assignment pair for each event. The result is true once a record
// matching ulWantedAssignNr is complete, or any record when that number is 0.
bool QDeviceInstanceSql::Raw_Load_Config(uint ulLocationNr, uint ulWantedAssignNr)
{
  StructSqlInstanceData &d = *m_pData;
  // A header and one complete record make 1 + 3 = 4 items, so more than three means an earlier
  // load got through. The wanted number is not checked on this path; Raw_Play_Prepare finds a
  // missing record when it looks up the job.
  if (d.clCfgItems.size() > 3 && ulLocationNr == d.ulLocationNr)
    return true;
  d.clCfgItems.clear();
  d.clReplayQueue.clear();
  d.clJobStore.clear();
  d.clStatus = CDeferredText();
  d.ucFlags = 0;
  if (!d.pclReader)
    return false;
  CSQLget &clReader = *d.pclReader;

  d.clLocationRows.clear();
  d.clSdrRows.clear();
  d.clAssignRecordRows.clear();
  d.clAssignEventRows.clear();
  // Every assignment of the location is read, not only the first hundred.
  if (!clReader.GetList_Location(d.clLocationRows) || d.clLocationRows.isEmpty() ||
      !clReader.GetList_SdrHw(d.clSdrRows, QString()) || d.clSdrRows.isEmpty() ||
      !clReader.GetList_AssignRecord(d.clAssignRecordRows, SqlNoBound, 0, ulLocationNr) ||
      d.clAssignRecordRows.isEmpty())
  {
    // An empty list ends here just like a failed read: without a location, an SDR and an
    // assignment there is nothing to build.
    d.clStatus = clReader.LastError();
    return false;
  }
  // Events are optional. If this read fails, the records still load without them, and
  // Raw_Load_Location checks afterwards whether a lock was the cause.
  const bool bEvents = clReader.GetList_AssignEvent(d.clAssignEventRows, SqlNoBound, 0, ulLocationNr);

  const StructSqlLocationItem *pstLocation = nullptr;
  for (const StructSqlLocationItem &stRow : std::as_const(d.clLocationRows))
    if (stRow.LocationNr == ulLocationNr)
    {
      pstLocation = &stRow;
      break;
    }
  if (!pstLocation)
  {
    d.clStatus = SqlInstance_Phrase(QT_TR_NOOP("Location not stored in DB!"));
    return false;
  }

  // An alias of the buffer that Raw_Decode fills, which is why the appends below follow directly
  // on a successful decode.
  StructMonitorFileFormat &stScratch = *d.pstScratch;
  std::memset(&stScratch, 0, sizeof stScratch);
  stScratch.eKind = MonitorFileFormat_Header;
  stScratch.stHeader.ulVersion = 1;
  // Items carry the device number as their location number, here and in both kinds of assignment
  // below. The database's own number stays in d.ulLocationNr and is the one to use in queries.
  stScratch.stHeader.LocationNr = d.ulDeviceNr;
  // The name is cut to one byte less than the field, so the zeroed buffer always leaves a
  // terminating zero behind it.
  const QByteArray clName = pstLocation->LocationName.toUtf8().left(sizeof stScratch.stHeader.LocationName - 1);
  std::memcpy(stScratch.stHeader.LocationName, clName.constData(), size_t(clName.size()));
  stScratch.stHeader.tCreateTime = pstLocation->LocationDataStart;
  d.clCfgItems.append(stScratch);
  d.clstrName = QStringLiteral("%1 <%2>").arg(pstLocation->LocationName, QFileInfo(d.clstrAddress).fileName());

  for (const StructSqlAssignRecordItem &stRow : std::as_const(d.clAssignRecordRows))
  {
    d.stRecordCfgRow = StructSqlCfgItem();
    // A record configuration that cannot be read ends the whole load, whereas a missing SDR or a
    // block that does not decode skips just this assignment.
    if (!clReader.GetList_RecordCfg(stRow.LocationNr, stRow.RecordCfgNr, d.stRecordCfgRow))
      return false;
    const StructSqlSdrItem *pstSdr = nullptr;
    for (const StructSqlSdrItem &stSdrRow : std::as_const(d.clSdrRows))
      if (stSdrRow.SdrNr == stRow.SdrNr)
      {
        pstSdr = &stSdrRow;
        break;
      }
    if (!pstSdr)
    {
      d.clStatus = SqlInstance_Phrase(QT_TR_NOOP("Error assigned SDR not present!"));
      continue;
    }
    if (!Raw_Decode(pstSdr->SdrData, MonitorFileFormat_SdrInfo))
    {
      d.clStatus = SqlInstance_Phrase(QT_TR_NOOP("Error in SDR data!"));
      continue;
    }
    // Appended once per assignment without looking for an equal item: two records on one SDR give
    // 1 + 2 * 3 = 7 items, two of them for the same SDR. Later searches take the first match.
    d.clCfgItems.append(stScratch);
    if (!Raw_Decode(d.stRecordCfgRow.clSettings, MonitorFileFormat_RecordCfg))
    {
      d.clStatus = SqlInstance_Phrase(QT_TR_NOOP("Error in record configuration data!"));
      continue;
    }
    d.clCfgItems.append(stScratch);
    if (!Raw_Decode(stRow.AssignRecordData, MonitorFileFormat_AssignRecord))
    {
      d.clStatus = SqlInstance_Phrase(QT_TR_NOOP("Error in record assignment data!"));
      continue;
    }
    stScratch.stAssignRecord.LocationNr = d.ulDeviceNr;
    // The assignment goes in last, so an assignment item in the list implies that its SDR and
    // record configuration decoded and precede it.
    d.clCfgItems.append(stScratch);

    if (bEvents)
      for (const StructSqlAssignEventItem &stEvent : std::as_const(d.clAssignEventRows))
      {
        if (stEvent.LocationNr != ulLocationNr || stEvent.AssignRecordNr != stRow.AssignRecordNr)
          continue;
        d.stEventCfgRow = StructSqlCfgItem();
        if (!clReader.GetList_EventCfg(stEvent.LocationNr, stEvent.EventCfgNr, d.stEventCfgRow))
        {
          d.clStatus = SqlInstance_Phrase(QT_TR_NOOP("Error assigned event configuration not present!"));
          continue;
        }
        if (!Raw_Decode(d.stEventCfgRow.clSettings, MonitorFileFormat_EventCfg))
        {
          d.clStatus = SqlInstance_Phrase(QT_TR_NOOP("Error in event configuration data!"));
          continue;
        }
        d.clCfgItems.append(stScratch);
        if (!Raw_Decode(stEvent.AssignEventData, MonitorFileFormat_AssignEvent))
        {
          d.clStatus = SqlInstance_Phrase(QT_TR_NOOP("Error in event assignment data!"));
          continue;
        }
        stScratch.stAssignEvent.LocationNr = d.ulDeviceNr;
        d.clCfgItems.append(stScratch);
      }
    // Reached only when all three blocks of the record decoded. With 7 wanted, a complete record 3
    // is still added to the list but does not set the flag.
    if (ulWantedAssignNr == 0 || ulWantedAssignNr == stRow.AssignRecordNr)
      d.ucFlags |= SqlInstance_CfgLoaded;
  }
  if (!(d.ucFlags & SqlInstance_CfgLoaded) && ulWantedAssignNr != 0)
    d.clStatus = SqlInstance_Phrase(QT_TR_NOOP("Wanted record not in DB"));
  d.clLocationRows.clear();
  d.clSdrRows.clear();
  d.clAssignRecordRows.clear();
  d.clAssignEventRows.clear();
  return (d.ucFlags & SqlInstance_CfgLoaded) != 0;
}

// Brings the job store in line with clCfgItems, then hands the pending measurements to the jobs
// they match. Without a header at index 0 no job can exist and the store is emptied.
void QDeviceInstanceSql::Raw_Build_Jobs()
{
  StructSqlInstanceData &d = *m_pData;
  ItemList &clCfg = d.clCfgItems;
  std::memset(d.pstScratch.get(), 0, sizeof(StructMonitorFileFormat));
  if (clCfg.isEmpty() || !IsKind(clCfg[0], MonitorFileFormat_Header))
  {
    d.clJobStore.clear();
    return;
  }
  const StructMonitorHeader &stHeader = clCfg[0].stHeader;
  auto Has = [&clCfg](EnumMonitorFileFormat eKind, quint32 ulNr)
  {
    for (qsizetype i = 1; i < clCfg.size(); ++i)
    {
      const StructMonitorFileFormat &stItem = clCfg[i];
      if (stItem.eKind != eKind)
        continue;
      if ((eKind == MonitorFileFormat_AssignRecord && stItem.stAssignRecord.AssignRecordNr == ulNr) ||
          (eKind == MonitorFileFormat_RecordCfg && stItem.stRecordCfg.RecordCfgNr == ulNr) ||
          (eKind == MonitorFileFormat_SdrInfo && stItem.stSdrInfo.SdrNr == ulNr))
        return true;
    }
    return false;
  };
  // Walks backwards so that a removal does not shift entries still to be visited. A job survives
  // if its header numbers agree and its assignment, configuration and SDR are all still listed.
  for (qsizetype i = d.clJobStore.size() - 1; i >= 0; --i)
  {
    const CJobRecords &clJob = d.clJobStore[i].clJobData;
    const bool bKeep = Is_JobDataValid(clJob) && clJob[0].stHeader.LocationNr == stHeader.LocationNr &&
                       clJob[0].stHeader.DeviceNr == stHeader.DeviceNr &&
                       Has(MonitorFileFormat_AssignRecord, clJob[1].stAssignRecord.AssignRecordNr) &&
                       Has(MonitorFileFormat_RecordCfg, clJob[2].stRecordCfg.RecordCfgNr) &&
                       Has(MonitorFileFormat_SdrInfo, clJob[3].stSdrInfo.SdrNr);
    if (!bKeep)
      d.clJobStore.removeAt(i);
  }
  // Raw_Drop_EmptyJob spares SDRs that carry bit 0x80. Clearing the flags first lets an SDR go
  // when no assignment uses it any more; the loop at the end marks those that remain.
  for (StructMonitorFileFormat &stItem : clCfg)
    if (IsKind(stItem, MonitorFileFormat_SdrInfo))
      stItem.stSdrInfo.ucPresenceFlags = 0;

  // Records without measurements are noted here and dropped after the loop, since dropping removes
  // items from the lists that the loop is indexing and holding references into.
  QList<quint32> clEmpty;
  for (qsizetype a = 0; a < clCfg.size(); ++a)
  {
    if (!IsKind(clCfg[a], MonitorFileFormat_AssignRecord))
      continue;
    const StructMonitorAssignRecord &stAssign = clCfg[a].stAssignRecord;
    StructJobEntry *pstEntry = Raw_Find_Job(d.clJobStore, stAssign.AssignRecordNr);
    if (!pstEntry)
    {
      d.clJobStore.append(StructJobEntry());
      pstEntry = &d.clJobStore.last();
      // The four fixed places must exist before replace() can be used on them.
      pstEntry->clJobData.resize(4, Blank());
    }
    CJobRecords &clJob = pstEntry->clJobData;
    clJob.replace(0, clCfg[0]);
    clJob.replace(1, clCfg[a]);
    // Blanked first, so a reused job cannot pass the validity check on a configuration or SDR from
    // an earlier build.
    clJob.replace(2, Blank());
    clJob.replace(3, Blank());
    bool bCfg = false;
    bool bSdr = false;
    for (qsizetype i = 1; i < clCfg.size() && !(bCfg && bSdr); ++i)
    {
      const StructMonitorFileFormat &stItem = clCfg[i];
      if (!bCfg && IsKind(stItem, MonitorFileFormat_RecordCfg) &&
          stItem.stRecordCfg.RecordCfgNr == stAssign.RecordCfgNr)
      {
        clJob.replace(2, stItem);
        bCfg = true;
      }
      else if (!bSdr && IsKind(stItem, MonitorFileFormat_SdrInfo) && stItem.stSdrInfo.SdrNr == stAssign.SdrNr)
      {
        clJob.replace(3, stItem);
        bSdr = true;
      }
    }
    if (!Is_JobDataValid(clJob))
      continue; // dropped by the next walk of the job store
    const StructMonitorRecordCfg &stRecordCfg = clJob[2].stRecordCfg;
    for (qsizetype i = clJob.size() - 1; i >= 4; --i)
      if (!IsKind(clJob[i], MonitorFileFormat_Measurement) ||
          !Is_StoredJobMeasurement(stAssign, stRecordCfg, clJob[i].stMeasurement))
        clJob.removeAt(i);
    int iMoved = 0;
    // The index advances only past measurements that stay, because takeAt moves the next one into
    // the same place. With pending measurements of records 3, 7, 3, the pass for record 3 takes
    // two and leaves the middle one for record 7.
    for (qsizetype i = 0; i < d.clPendingFirst.size();)
    {
      if (Is_StoredJobMeasurement(stAssign, stRecordCfg, d.clPendingFirst[i].stMeasurement))
      {
        Raw_Insert_Measurement(d.clPendingFirst.takeAt(i), clJob);
        ++iMoved;
      }
      else
        ++i;
    }
    if (iMoved == 0)
      clEmpty.append(stAssign.AssignRecordNr);
  }
  for (const quint32 ulNr : std::as_const(clEmpty))
    Raw_Drop_EmptyJob(ulNr);
  for (StructMonitorFileFormat &stItem : clCfg)
    if (IsKind(stItem, MonitorFileFormat_SdrInfo))
      stItem.stSdrInfo.ucPresenceFlags = SDRINFO_PRESENT_IDENTIFIED | SDRINFO_PRESENT_LISTED;
}

// Removes a record with its events, then the configurations and SDRs that nothing else uses. Say
// records 3 and 7 share SDR 1 but have configurations 10 and 11: dropping 3 notes 10 and 1, record
// 7 strikes 1 off again, and only configuration 10 goes. The result is true even if nothing
// matched.
bool QDeviceInstanceSql::Raw_Drop_EmptyJob(uint ulAssignNr)
{
  StructSqlInstanceData &d = *m_pData;
  ItemList &clCfg = d.clCfgItems;
  QList<quint32> clRecordCfgs, clEventCfgs, clSdrs;
  auto Note = [](QList<quint32> &clList, quint32 ulNr)
  {
    if (!clList.contains(ulNr))
      clList.append(ulNr);
  };
  for (qsizetype i = clCfg.size() - 1; i >= 0; --i)
  {
    const StructMonitorFileFormat &stItem = clCfg[i];
    if (IsKind(stItem, MonitorFileFormat_AssignRecord) && stItem.stAssignRecord.AssignRecordNr == ulAssignNr)
    {
      // The numbers are noted before removeAt, after which stItem no longer refers to this item.
      Note(clRecordCfgs, stItem.stAssignRecord.RecordCfgNr);
      Note(clSdrs, stItem.stAssignRecord.SdrNr);
      clCfg.removeAt(i);
    }
    else if (IsKind(stItem, MonitorFileFormat_AssignEvent) && stItem.stAssignEvent.AssignRecordNr == ulAssignNr)
    {
      Note(clEventCfgs, stItem.stAssignEvent.EventCfgNr);
      if (stItem.stAssignEvent.SdrNr != 0)
        Note(clSdrs, stItem.stAssignEvent.SdrNr);
      clCfg.removeAt(i);
    }
  }
  // Whatever a remaining assignment or event still refers to is struck off the candidates.
  for (const StructMonitorFileFormat &stItem : std::as_const(clCfg))
  {
    if (IsKind(stItem, MonitorFileFormat_AssignRecord))
    {
      clRecordCfgs.removeAll(stItem.stAssignRecord.RecordCfgNr);
      clSdrs.removeAll(stItem.stAssignRecord.SdrNr);
    }
    else if (IsKind(stItem, MonitorFileFormat_AssignEvent))
    {
      clEventCfgs.removeAll(stItem.stAssignEvent.EventCfgNr);
      clSdrs.removeAll(stItem.stAssignEvent.SdrNr);
    }
    else if (IsKind(stItem, MonitorFileFormat_SdrInfo) && (stItem.stSdrInfo.ucPresenceFlags & 0x80))
      clSdrs.removeAll(stItem.stSdrInfo.SdrNr);
  }
  for (qsizetype i = clCfg.size() - 1; i >= 0; --i)
  {
    const StructMonitorFileFormat &stItem = clCfg[i];
    const bool bDrop =
        (IsKind(stItem, MonitorFileFormat_RecordCfg) && clRecordCfgs.contains(stItem.stRecordCfg.RecordCfgNr)) ||
        (IsKind(stItem, MonitorFileFormat_EventCfg) && clEventCfgs.contains(stItem.stEventCfg.EventCfgNr)) ||
        (IsKind(stItem, MonitorFileFormat_SdrInfo) && !(stItem.stSdrInfo.ucPresenceFlags & 0x80) &&
         clSdrs.contains(stItem.stSdrInfo.SdrNr));
    if (bDrop)
      clCfg.removeAt(i);
  }
  for (qsizetype i = 0; i < d.clJobStore.size(); ++i)
  {
    const CJobRecords &clJob = d.clJobStore[i].clJobData;
    if (!Is_JobDataValid(clJob))
    {
      // The step back makes the loop visit the entry that moved into this place; the index is
      // signed, so it may pass through -1.
      d.clJobStore.removeAt(i--);
      continue;
    }
    if (clJob[1].stAssignRecord.AssignRecordNr == ulAssignNr)
    {
      d.clJobStore.removeAt(i);
      break;
    }
  }
  return true;
}
