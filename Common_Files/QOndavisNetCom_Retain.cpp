// QOndavisNetCom, server side: the retained objects that every new client
// receives as one block, holding, receiver sweeps and the write controls.
//
// Retained objects stay grouped by kind in the order in which the kinds were
// first written: header first, the location and status file segments last.
#include "QOndavisNetComPrivate.h"
#include "RecordCodec.h"

#include <QDateTime>
#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// The test is a range over the enum's order, so a kind placed between these two becomes keyed as
// well: it is retained per key, can be deleted by key and goes with ControlClearConfig.
bool IsKeyedKind(EnumMonitorFileFormat eKind)
{
  return eKind >= MonitorFileFormat_RecordCfg && eKind <= MonitorFileFormat_Measurement;
}

// These file segments also mark the tail of the list: Raw_Retain puts the first record of a new
// kind in front of them.
bool IsRetainedFile(const StructMonitorFileFormat &stRecord)
{
  return stRecord.eKind == MonitorFileFormat_File && (stRecord.stFile.ucFileType == MonitorFileType_LocationSettings ||
                                                      stRecord.stFile.ucFileType == MonitorFileType_StatusText);
}

// Removes the first retained record that fCondition picks.
template <typename Condition> void RemoveFirst(std::vector<NetComRecord> &clRetained, Condition fCondition)
{
  const auto it = std::find_if(clRetained.begin(), clRetained.end(),
                               [&](const NetComRecord &pRecord) { return fCondition(*pRecord); });
  if (it != clRetained.end())
    clRetained.erase(it);
}

// The remaining records keep their order, which the grouping by kind depends on. The count tells
// the end of a sweep whether anything went away.
template <typename Condition> size_t RemoveAll(std::vector<NetComRecord> &clRetained, Condition fCondition)
{
  const size_t nBefore = clRetained.size();
  clRetained.erase(std::remove_if(clRetained.begin(), clRetained.end(),
                                  [&](const NetComRecord &pRecord) { return fCondition(*pRecord); }),
                   clRetained.end());
  return nBefore - clRetained.size();
}

// Gives null instead of throwing when memory runs out, so callers must test the result; the record
// is then not retained. The byte copy requires the record to stay a plain structure without owning
// members.
NetComRecord CopyRecord(const StructMonitorFileFormat &stRecord)
{
  NetComRecord pCopy(new (std::nothrow) StructMonitorFileFormat);
  if (pCopy)
    std::memcpy(pCopy.get(), &stRecord, sizeof(StructMonitorFileFormat));
  return pCopy;
}
} // namespace

// ---- retaining --------------------------------------------------------------------

// Returns true when a running sweep suppresses writing the record.
bool QOndavisNetCom::Raw_Retain(const StructMonitorFileFormat &stRecord)
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  std::vector<NetComRecord> &clRetained = stPrivate.clRetained;
  const bool bSweep = (stPrivate.ucSweepFlags & NETCOM_SWEEP_RUNNING) != 0;
  // A running sweep holds back only these two kinds. Their new content is still stored, and
  // reaches the client in the block sent at the end of the sweep if something changed.
  const bool bSweptKind =
      stRecord.eKind == MonitorFileFormat_SdrInfo || stRecord.eKind == MonitorFileFormat_AssignRecord;

  if (stRecord.eKind == MonitorFileFormat_Header)
  {
    NetComRecord pCopy = CopyRecord(stRecord);
    if (!pCopy)
      return false;
    // At most one header is kept, at index 0, so the block presents it before any other record.
    if (!clRetained.empty() && clRetained.front()->eKind == MonitorFileFormat_Header)
      clRetained.front() = std::move(pCopy);
    else
      clRetained.insert(clRetained.begin(), std::move(pCopy));
    return false;
  }
  if (!IsKeyedKind(stRecord.eKind))
    return false;

  // Kind and key together identify a record. A match is overwritten in place, so this function
  // never stores a second record for the same pair.
  const uint32_t ulKey = Record_Key(stRecord);
  for (NetComRecord &pStored : clRetained)
  {
    if (pStored->eKind != stRecord.eKind || Record_Key(*pStored) != ulKey)
      continue;
    bool bChanged = false;
    if (stRecord.eKind == MonitorFileFormat_SdrInfo)
    {
      const uint8_t ucOld = pStored->stSdrInfo.ucPresenceFlags;
      // The stale bit is the sweep's own mark and must not count as news. Stored 0x03 against new
      // 0x02 differs by 0x01, which masks to 0: unchanged. Stored 0x03 against new 0x06 differs by
      // 0x05, which masks to 0x04: changed.
      bChanged = ((ucOld ^ stRecord.stSdrInfo.ucPresenceFlags) & ~SDRINFO_PRESENT_STALE) != 0;
    }
    else if (stRecord.eKind == MonitorFileFormat_AssignRecord)
    {
      // The job's state travels in these two words; a new state is news.
      const StructMonitorAssignRecord &stOld = pStored->stAssignRecord;
      const StructMonitorAssignRecord &stNew = stRecord.stAssignRecord;
      bChanged = stOld.ullOpen != stNew.ullOpen || stOld.ullVisibleStatus != stNew.ullVisibleStatus;
    }
    // The comparisons above need the old content, so the copy comes after them. Overwriting in
    // place keeps the record's position in the list.
    std::memcpy(pStored.get(), &stRecord, sizeof(StructMonitorFileFormat));
    // Clearing the bit marks this receiver as seen, so the end of the sweep keeps it, even if the
    // written record carried the bit itself.
    if (stRecord.eKind == MonitorFileFormat_SdrInfo)
      pStored->stSdrInfo.ucPresenceFlags &= uint8_t(~SDRINFO_PRESENT_STALE);

    // Writing a configuration or a job again drops a retained measurement that belongs to it. The
    // erase can move elements of the vector being looped over, so pStored and the loop's iterators
    // must not be used afterwards; both paths below return at once.
    if (stRecord.eKind == MonitorFileFormat_RecordCfg)
      RemoveFirst(clRetained,
                  [&](const StructMonitorFileFormat &st)
                  {
                    return st.eKind == MonitorFileFormat_Measurement &&
                           st.stMeasurement.ulRecordCfgNr == stRecord.stRecordCfg.RecordCfgNr;
                  });
    else if (stRecord.eKind == MonitorFileFormat_AssignRecord)
      RemoveFirst(clRetained,
                  [&](const StructMonitorFileFormat &st)
                  {
                    return st.eKind == MonitorFileFormat_Measurement &&
                           st.stMeasurement.ulAssignRecordNr == stRecord.stAssignRecord.AssignRecordNr;
                  });
    if (bSweep && bSweptKind)
    {
      if (bChanged)
        stPrivate.ucSweepFlags |= NETCOM_SWEEP_CHANGED;
      return true;
    }
    return false;
  }

  // New: behind the last of its kind, else in front of the files, else last.
  NetComRecord pCopy = CopyRecord(stRecord);
  if (!pCopy)
    return bSweep && bSweptKind;
  auto itInsert = clRetained.end();
  // The reverse search finds the last record of the kind, and base() is the place just behind it.
  // With header, configuration A, configuration B and a status file stored, a new configuration C
  // matches B at index 2 and goes in at index 3, in front of the file.
  const auto itLast = std::find_if(clRetained.rbegin(), clRetained.rend(),
                                   [&](const NetComRecord &p) { return p->eKind == stRecord.eKind; });
  if (itLast != clRetained.rend())
    itInsert = itLast.base();
  else
    itInsert = std::find_if(clRetained.begin(), clRetained.end(),
                            [](const NetComRecord &p) { return IsRetainedFile(*p); });
  clRetained.insert(itInsert, std::move(pCopy));
  if (bSweep && bSweptKind)
  {
    // A record seen for the first time is always a change, whatever its flags say.
    stPrivate.ucSweepFlags |= NETCOM_SWEEP_CHANGED;
    return true;
  }
  return false;
}

// Forgets a stopped configuration with everything that hangs on it. The stop record itself is not
// retained, but Write_Object still sends it unless sending is held.
void QOndavisNetCom::Raw_Retain_Stop(uint32_t ulRecordCfgNr)
{
  std::vector<NetComRecord> &clRetained = m_pPrivate->clRetained;
  RemoveAll(clRetained,
            [&](const StructMonitorFileFormat &st)
            { return st.eKind == MonitorFileFormat_RecordCfg && st.stRecordCfg.RecordCfgNr == ulRecordCfgNr; });
  // The job numbers must be gathered before the jobs are erased, because events and measurements
  // are matched through them. Stopping configuration 5 with jobs 11 and 12 removes the events and
  // measurements of both, while those of job 13 under configuration 6 stay.
  std::vector<uint32_t> clJobs;
  for (const NetComRecord &p : clRetained)
    if (p->eKind == MonitorFileFormat_AssignRecord && p->stAssignRecord.RecordCfgNr == ulRecordCfgNr)
      clJobs.push_back(p->stAssignRecord.AssignRecordNr);
  RemoveAll(clRetained,
            [&](const StructMonitorFileFormat &st)
            { return st.eKind == MonitorFileFormat_AssignRecord && st.stAssignRecord.RecordCfgNr == ulRecordCfgNr; });
  auto IsJob = [&](uint32_t ulJob) { return std::find(clJobs.begin(), clJobs.end(), ulJob) != clJobs.end(); };
  RemoveAll(clRetained,
            [&](const StructMonitorFileFormat &st)
            {
              return (st.eKind == MonitorFileFormat_AssignEvent && IsJob(st.stAssignEvent.AssignRecordNr)) ||
                     (st.eKind == MonitorFileFormat_Measurement && IsJob(st.stMeasurement.ulAssignRecordNr));
            });
}

void QOndavisNetCom::Raw_Retain_File(const StructMonitorFileFormat &stRecord, bool &bKeep)
{
  std::vector<NetComRecord> &clRetained = m_pPrivate->clRetained;
  const StructMonitorFile &stFile = stRecord.stFile;
  bKeep = true;
  auto SameType = [&](const StructMonitorFileFormat &st)
  { return st.eKind == MonitorFileFormat_File && st.stFile.ucFileType == stFile.ucFileType; };
  // Segment 0 starts a new file, so all stored segments of that type go first; otherwise a shorter
  // new file would keep the tail of the old one. Later segments are added without checking their
  // index.
  if (stFile.usSegmentIndex == 0)
  {
    RemoveAll(clRetained, SameType);
    if (stFile.usDataSize == 0 || stFile.usSegmentCount == 0)
    {
      bKeep = false; // an empty file: nothing retained, nothing sent
      return;
    }
  }
  NetComRecord pCopy = CopyRecord(stRecord);
  // bKeep stays true here, so the segment is still sent although no copy could be kept.
  if (!pCopy)
    return;
  // Segments stay together by file type even when two files are written alternately: with L0, L1,
  // S0 stored, L2 goes behind L1 and gives L0, L1, L2, S0.
  const auto itLast =
      std::find_if(clRetained.rbegin(), clRetained.rend(), [&](const NetComRecord &p) { return SameType(*p); });
  clRetained.insert(itLast != clRetained.rend() ? itLast.base() : clRetained.end(), std::move(pCopy));
}

// Retaining comes before the hold test, so what is written during a hold is part of the state sent
// when the hold ends. The state lock covers both steps, which keeps a whole-state block from
// slipping in between.
uint8_t QOndavisNetCom::Write_Object(const StructMonitorFileFormat &stRecord, QString *pclstrError)
{
  NETCOM_TOKEN(NetComToken_Enter);
  StructNetComPrivate &stPrivate = *m_pPrivate;
  NETCOM_STATE_LOCK(m_pPrivate);
  const bool bHold = stPrivate.bHold;
  bool bSuppressed = false;
  // A client keeps nothing: only a server has clients to replay to.
  if (stPrivate.iMode == NETCOM_MODE_SERVER)
  {
    if (stRecord.eKind == MonitorFileFormat_RecordCfg && stRecord.stRecordCfg.RecordCfgType == RecordCfgType_Stop)
      Raw_Retain_Stop(stRecord.stRecordCfg.stStop.ulStopRecordCfgNr);
    else if (IsRetainedFile(stRecord))
    {
      bool bKeep = true;
      Raw_Retain_File(stRecord, bKeep);
      if (!bKeep)
      {
        SetText(pclstrError, QString());
        return MONITOR_STREAM_OK;
      }
    }
    else
      bSuppressed = Raw_Retain(stRecord);
  }
  // Success here means accepted, not sent. A held record of a kind that is not retained does not
  // go out later, since ending the hold sends only the retained state.
  if (bHold || bSuppressed)
  {
    SetText(pclstrError, QString());
    return MONITOR_STREAM_OK;
  }
  const uint8_t ucResult = CCardevoFileFormat::Write_Object(stRecord, pclstrError);
  if (ucResult == MONITOR_STREAM_OK)
    Raw_Flush(m_stWriteState, nullptr, true); // a socket failure shows as a signal
  NETCOM_TOKEN(NetComToken_Leave);
  return ucResult;
}

uint8_t QOndavisNetCom::Delete_Object(const StructMonitorFileFormat &stRecord, QString *, int iMode)
{
  if (iMode != 1)
    return MONITOR_STREAM_BAD_DELETE;
  NETCOM_STATE_LOCK(m_pPrivate);
  // Kinds without a key are left alone, and a record that is not found is no error: both still
  // give 0.
  if (IsKeyedKind(stRecord.eKind))
  {
    const uint32_t ulKey = Record_Key(stRecord);
    RemoveFirst(m_pPrivate->clRetained, [&](const StructMonitorFileFormat &st)
                { return st.eKind == stRecord.eKind && Record_Key(st) == ulKey; });
  }
  return MONITOR_STREAM_OK;
}

// ---- the whole state as one block ------------------------------------------------------

bool QOndavisNetCom::Raw_Send_RetainedObjects(StructCardevoStreamState &stState)
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  // Ending the hold sends the whole state anyway, so this counts as success. It also stops a
  // nested call while a block is being built, which the recursive lock would let through.
  if (stPrivate.bHold)
    return true;
  if (!Raw_Is_Open(1) || !stState.bOpen)
    return false;
  // Held: nothing else in between and no flush per record.
  stPrivate.bHold = true;
  StructMonitorFileFormat &stMarker = stPrivate.stMarker;
  std::memset(&stMarker, 0, sizeof(stMarker));
  stMarker.eKind = MonitorFileFormat_Block;
  stMarker.stBlock.ulVersion = 1;
  stMarker.stBlock.ucStart = 1;
  stMarker.stBlock.ucBlockType = 1;
  stMarker.stBlock.usSets = 0;
  // Only the low 32 bits of the millisecond clock fit, so the value wraps about every 49.7 days
  // (4294967296 ms).
  stMarker.stBlock.ulTime = uint32_t(uint64_t(QDateTime::currentMSecsSinceEpoch()) & 0xFFFFFFFFu);

  // Every failure while the block is built must leave through here: a hold left set would silence
  // all later writes.
  auto Fail = [&](const QString &clstrError)
  {
    stPrivate.bHold = false;
    stState.clstrError = clstrError;
    return false;
  };
  QString clstrError;
  if (CCardevoFileFormat::Write_Object(stMarker, &clstrError) != MONITOR_STREAM_OK)
    return Fail(clstrError);
  // The base class's write is called by name because the override would retain each record again
  // and change the list during this loop.
  for (const NetComRecord &pRecord : stPrivate.clRetained)
    if (CCardevoFileFormat::Write_Object(*pRecord, &clstrError) != MONITOR_STREAM_OK)
      return Fail(clstrError);
  stMarker.stBlock.ucStart = 0;
  // The end marker carries the number of records between the markers, capped at the field's
  // maximum: 70000 records give 65535, where a plain cast would give 4464.
  stMarker.stBlock.usSets = uint16_t(std::min<size_t>(stPrivate.clRetained.size(), 0xFFFF));
  if (CCardevoFileFormat::Write_Object(stMarker, &clstrError) != MONITOR_STREAM_OK)
    return Fail(clstrError);
  stPrivate.bHold = false;
  if (Raw_Flush(stState, &clstrError, true) != MONITOR_STREAM_OK)
  {
    stState.clstrError = clstrError;
    return false;
  }
  return true;
}

QString QOndavisNetCom::Set_Write_Control(int iControl, uint64_t ullValue)
{
  NETCOM_TOKEN(NetComToken_Enter);
  StructNetComPrivate &stPrivate = *m_pPrivate;
  NETCOM_STATE_LOCK(m_pPrivate);
  std::vector<NetComRecord> &clRetained = stPrivate.clRetained;
  switch (iControl)
  {
  case ControlClearRetained:
    clRetained.clear();
    return QString();
  case ControlClearConfig:
    // Header and files stay. Done is done: success is the empty text.
    RemoveAll(clRetained, [](const StructMonitorFileFormat &st) { return IsKeyedKind(st.eKind); });
    return QString();
  case ControlSweep:
    // Starting marks the unlisted receivers as stale, and each one written again loses the mark.
    // If receivers 1, 2 and 3 are marked and only 1 and 3 return, ending the sweep removes 2 and
    // sends the whole state. If all return unchanged, nothing is sent.
    if (ullValue != 0)
    {
      // Receivers listed in the recorder's device table are never swept.
      for (NetComRecord &p : clRetained)
        if (p->eKind == MonitorFileFormat_SdrInfo && !(p->stSdrInfo.ucPresenceFlags & SDRINFO_PRESENT_LISTED))
          p->stSdrInfo.ucPresenceFlags |= SDRINFO_PRESENT_STALE;
      stPrivate.ucSweepFlags = NETCOM_SWEEP_RUNNING;
    }
    else if (stPrivate.ucSweepFlags & NETCOM_SWEEP_RUNNING)
    {
      if (RemoveAll(clRetained, [](const StructMonitorFileFormat &st)
                    { return st.eKind == MonitorFileFormat_SdrInfo && (st.stSdrInfo.ucPresenceFlags & SDRINFO_PRESENT_STALE); }) > 0)
        stPrivate.ucSweepFlags |= NETCOM_SWEEP_CHANGED;
      const bool bChanged = (stPrivate.ucSweepFlags & NETCOM_SWEEP_CHANGED) != 0;
      stPrivate.ucSweepFlags = 0;
      // Nothing is lost when this is skipped: the end of a hold sends the whole state, and without
      // a client the next one accepted receives it.
      if (bChanged && !stPrivate.bHold && Raw_Is_Open(1))
        Raw_Send_RetainedObjects(m_stWriteState);
    }
    return QString();
  case ControlHold:
  {
    const bool bWasHeld = stPrivate.bHold;
    stPrivate.bHold = ullValue != 0;
    // Only the step from held to not held sends the block; clearing a hold that was not set does
    // nothing. The result is ignored, so the control reports success even without a client.
    if (bWasHeld && !stPrivate.bHold)
      Raw_Send_RetainedObjects(m_stWriteState);
    return QString();
  }
  default:
    return m_clstrErrOption;
  }
}
