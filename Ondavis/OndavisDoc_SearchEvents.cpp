// Searches saved as events of the job they were made for: an event
// configuration of character '9' carrying the criteria and both point lists,
// bound to the job by an event assignment. The recorder evaluates them.
#include "DeviceItems.h"
#include "OndavisDocData.h"
#include "QVirtualDeviceInstance.h"

#include <QDateTime>
#include <cstring>

namespace
{
// The shown job's identity: its assignment, record configuration and receiver.
struct StructShownJob
{
  StructMonitorAssignRecord stAssign;
  StructMonitorRecordCfg stRecordCfg;
  StructMonitorSdrInfo stSdrInfo;
};

// The job number alone is not enough: location, receiver device, receiver and stream must agree
// too, so an equal number at another location does not match.
bool Raw_IsSearchEventOf(const StructEventList &stEntry, const StructShownJob &stJob)
{
  return stEntry.stEventCfg.EventCfgType == EventCfgType_SpectrumTolerance &&
         stEntry.stAssignEvent.AssignRecordNr == stJob.stAssign.AssignRecordNr &&
         stEntry.stAssignEvent.LocationNr == stJob.stAssign.LocationNr &&
         stEntry.stAssignRecord.SdrNr == stJob.stAssign.SdrNr &&
         stEntry.stAssignRecord.SdrReceiver == stJob.stAssign.SdrReceiver &&
         stEntry.stAssignRecord.SdrStream == stJob.stAssign.SdrStream;
}

// A point list of a stored or received configuration fits a spectrum.
bool Raw_PointsFit(quint16 usCount, const quint16 *pusPos)
{
  // The count is checked before the positions are read, which keeps the loop inside the array.
  // Raw_Take_SearchEvent later uses both values for its copies.
  if (usCount > SEARCH_LINE_POINTS)
    return false;
  for (quint16 i = 0; i < usCount; ++i)
    if (pusPos[i] >= SEARCH_LINE_BINS)
      return false;
  return true;
}

} // namespace

// Turns a saved event back into search settings. When a point list does not fit, the result is
// false, but name and criteria are already filled in and no points are copied.
bool COndavisDoc::Raw_Take_SearchEvent(const StructEventList &stEntry, StructSearchEventData &stRecord)
{
  stRecord = StructSearchEventData();
  stRecord.stEventCfg = stEntry.stEventCfg;
  stRecord.stAssignEvent = stEntry.stAssignEvent;
  StructSearchSettingsData &st = stRecord.stSettings;
  const StructEventCfgTolerance &stTol = stEntry.stEventCfg.stTolerance;
  // One byte less than the buffer is copied and the last one is set to zero, so a name that fills
  // the field is cut instead of running on.
  std::memcpy(st.szName, stEntry.stEventCfg.szName, sizeof(st.szName) - 1);
  st.szName[sizeof(st.szName) - 1] = '\0';
  st.UpperLine_Active = stTol.bUpperActive;
  st.UpperLine_ToleranceY = stTol.fUpperTolLevel;
  st.UpperLine_ToleranceX = stTol.fUpperTolFreq;
  st.UpperLine_Misalign = stTol.fUpperMisalign;
  st.LowerLine_Active = stTol.bLowerActive;
  st.LowerLine_ToleranceY = stTol.fLowerTolLevel;
  st.LowerLine_ToleranceX = stTol.fLowerTolFreq;
  st.LowerLine_Misalign = stTol.fLowerMisalign;
  st.FftResolution = stTol.fFftResolution;
  st.ulCompareFirstBin = stTol.usOpen1;
  st.ulCompareEndBin = stTol.usOpen2;
  // Both lists are checked before either is copied, so a bad lower list can not leave the upper
  // points behind on their own.
  if (!Raw_PointsFit(stTol.usUpperCount, stTol.ausUpperPos) || !Raw_PointsFit(stTol.usLowerCount, stTol.ausLowerPos))
    return false;
  for (quint16 i = 0; i < stTol.usUpperCount; ++i)
  {
    st.afUpperLevel[i] = stTol.afUpperLevel[i];
    st.asUpperBin[i] = qint16(stTol.ausUpperPos[i]);
  }
  for (quint16 i = 0; i < stTol.usLowerCount; ++i)
  {
    st.afLowerLevel[i] = stTol.afLowerLevel[i];
    st.asLowerBin[i] = qint16(stTol.ausLowerPos[i]);
  }
  st.usUpperCount = stTol.usUpperCount;
  st.usLowerCount = stTol.usLowerCount;
  // Without any points the job number stays 0, which makes Slot_Search_Start build new lines
  // instead of using an empty search.
  st.ulLineJobNr = (st.usUpperCount != 0 || st.usLowerCount != 0) ? stEntry.stAssignEvent.AssignRecordNr : 0;
  return true;
}

void COndavisDoc::Raw_Get_SearchLimits(QList<StructSearchEventData> *pclEvents)
{
  if (!pclEvents)
    return;
  // Cleared before the check for data, so the caller gets an empty list rather than old entries.
  pclEvents->clear();
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  QMutexLocker clLock(&m_clMutex);
  const StructJobCfg &stShown = d.astView[ActiveView()].stJobCfg;
  const StructShownJob stJob{stShown.stAssignRecord, stShown.stRecordCfg, stShown.stSdrInfo};
  for (const StructEventList &stEntry : std::as_const(d.clEventList))
  {
    if (!Raw_IsSearchEventOf(stEntry, stJob))
      continue;
    StructSearchEventData stRecord;
    // The result is not needed here: an event whose points do not fit is still listed, with its
    // criteria but without points.
    Raw_Take_SearchEvent(stEntry, stRecord);
    pclEvents->append(stRecord);
  }
}

// Replaces the whole set of saved searches of the shown job, so an empty list deletes them all.
// The event list is changed first under the lock and the device afterwards; on an error both are
// taken back. The result is the joined error texts, empty on success.
QString COndavisDoc::Raw_Add_Events(QList<StructSearchEventData> clEvents)
{
  if (!m_pData)
    return tr("Out of memory!");
  StructDocData &d = *m_pData;
  const bool bLive = ActiveView() == 1;
  QStringList clErrors;
  QList<uint> clDelete;         // event assignment numbers
  QList<StructEventList> clAdd; // entries to send
  QVirtualDeviceInstance *pclInstance = nullptr;
  quint32 ulLocationNr = 0;
  {
    QMutexLocker clLock(&m_clMutex);
    const StructJobCfg &stShown = d.astView[ActiveView()].stJobCfg;
    const StructShownJob stJob{stShown.stAssignRecord, stShown.stRecordCfg, stShown.stSdrInfo};
    ulLocationNr = stJob.stAssign.LocationNr;
    // The events go to the shown job's own location.
    if (bLive)
      for (QVirtualDeviceInstance *pclItem : std::as_const(d.clDeviceList))
        if (pclItem->Get_InstanceType() == QVirtualDeviceInstance::InstanceType_Live &&
            pclItem->Is_LocationNr(ulLocationNr))
        {
          pclInstance = pclItem;
          break;
        }
    DeviceItems::ItemList clItems;
    // These items tell which numbers are taken. Without a device the list stays empty, and the
    // entries made with it are discarded by the reload at the end.
    if (pclInstance)
      pclInstance->Get_CfgItems(clItems);

    // Going backwards keeps the indexes still to visit valid after removeAt, and prepend puts the
    // numbers back into list order.
    for (qsizetype i = d.clEventList.size() - 1; i >= 0; --i)
    {
      if (!Raw_IsSearchEventOf(d.clEventList.at(i), stJob))
        continue;
      clDelete.prepend(d.clEventList.at(i).stAssignEvent.AssignEventNr);
      d.clEventList.removeAt(i);
    }
    // Numbers handed out here count as used for the next ones.
    const auto Raw_Take_Number = [&clItems](EnumMonitorFileFormat eKind)
    {
      const uint ulNr = DeviceItems::Raw_New_Number(clItems, eKind);
      StructMonitorFileFormat stUsed = DeviceItems::Raw_Make_Item(eKind);
      if (eKind == MonitorFileFormat_EventCfg)
        stUsed.stEventCfg.EventCfgNr = ulNr;
      else
        stUsed.stAssignEvent.AssignEventNr = ulNr;
      clItems.append(stUsed);
      return ulNr;
    };
    for (const StructSearchEventData &stRecord : std::as_const(clEvents))
    {
      if (stRecord.stEventCfg.EventCfgType != EventCfgType_SpectrumTolerance)
        continue;
      const StructMonitorAssignEvent &stGiven = stRecord.stAssignEvent;
      // A complete assignment to another job is skipped, while an incomplete one is bound to the
      // shown job further down. With job 7 shown, a complete record for job 9 is left out and one
      // with job number 0 becomes an event of job 7.
      const bool bComplete = stGiven.AssignRecordNr != 0 && stGiven.LocationNr != 0 && stGiven.EventCfgNr != 0;
      if (bComplete && stRecord.stEventCfg.EventCfgNr != 0 &&
          (stGiven.AssignRecordNr != stJob.stAssign.AssignRecordNr || stGiven.LocationNr != ulLocationNr))
        continue; // an event of another job
      StructEventList stEntry;
      stEntry.stEventCfg = stRecord.stEventCfg;
      stEntry.stAssignEvent = stGiven;
      stEntry.stSdrInfo = stJob.stSdrInfo;
      stEntry.stRecordCfg = stJob.stRecordCfg;
      stEntry.stAssignRecord = stJob.stAssign;
      // The edited criteria live in stSettings, so they must be written into the copied
      // configuration before it is listed and sent.
      SearchEvent_Write_Tolerance(stRecord.stSettings, stEntry.stEventCfg);
      if (stEntry.stEventCfg.ulVersion == 0)
        stEntry.stEventCfg.ulVersion = 2;
      const bool bOwnNr = stEntry.stEventCfg.EventCfgNr != 0;
      if (!bOwnNr)
        stEntry.stEventCfg.EventCfgNr = Raw_Take_Number(MonitorFileFormat_EventCfg);
      // An assignment is kept only if it is complete and names the configuration's own number,
      // such as 12 and 12. A configuration numbered just above, or one named differently by its
      // assignment, gets a new assignment to the shown job.
      if (!(bOwnNr && bComplete && stGiven.EventCfgNr == stEntry.stEventCfg.EventCfgNr))
      {
        StructMonitorAssignEvent &stAssign = stEntry.stAssignEvent;
        if (stAssign.ulVersion == 0)
          stAssign.ulVersion = 1;
        stAssign.AssignEventNr = Raw_Take_Number(MonitorFileFormat_AssignEvent);
        stAssign.AddTime = QDateTime::currentMSecsSinceEpoch();
        stAssign.LocationNr = ulLocationNr;
        stAssign.EventCfgNr = stEntry.stEventCfg.EventCfgNr;
        stAssign.SdrNr = 0;
        stAssign.AssignRecordNr = stJob.stAssign.AssignRecordNr;
      }
      d.clEventList.append(stEntry);
      clAdd.append(stEntry);
    }
  }

  if (!bLive)
    clErrors.append(tr("Can not add events to SQL database..."));
  else if (!pclInstance)
    clErrors.append(tr("No device selected..."));
  else
  {
    // True until the first change is handed to the device, be it a deletion or an addition.
    // Afterwards it also tells whether there is anything to take back.
    bool bFirst = true;
    for (const uint ulAssignEventNr : std::as_const(clDelete))
    {
      pclInstance->Delete_Event(ulAssignEventNr, bFirst);
      bFirst = false;
    }
    for (const StructEventList &stEntry : std::as_const(clAdd))
    {
      if (!pclInstance->Add_Event(stEntry.stAssignEvent, stEntry.stEventCfg, bFirst))
        clErrors.append(tr("Can not add evet <%1>").arg(QString::fromUtf8(stEntry.stEventCfg.szName)));
      bFirst = false;
    }
    // One failed addition stops the sending, so the device does not get half of the set.
    if (clErrors.isEmpty())
    {
      const QString clstrSend = Raw_Send_Device_Cfg(pclInstance->Get_DeviceNr());
      if (!clstrSend.isEmpty())
        clErrors.append(clstrSend);
      else if (!pclInstance->Raw_Poll())
        clErrors.append(tr("Error failed to send!"));
    }
    // With nothing deleted and nothing added bFirst is still true, and no backup is restored even
    // if the sending failed.
    if (!bFirst && !clErrors.isEmpty())
      pclInstance->Restore_Backup();
  }
  // The event list was already changed under the lock, so after any error it is loaded again: from
  // the device in the live view, otherwise by location. This is also how changes made while
  // viewing stored data are undone.
  if (!clErrors.isEmpty())
  {
    if (bLive && pclInstance)
      Raw_Load_DeviceEvents(pclInstance->Get_DeviceNr());
    else
      Raw_Load_EventList(ulLocationNr);
  }
  return clErrors.join(QString());
}
