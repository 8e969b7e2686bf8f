/*
 * Keeps a device's flat list of configuration records consistent and derives from it a store with
 * one entry per job. Records refer to each other by number: a job's assignment names its record
 * configuration and its receiver, an event's assignment may name a receiver and a job, and
 * deletions follow these numbers. A store entry holds copies: header, assignment, record
 * configuration and receiver at 0 to 3, then measurements in rising time. Raw_Update_JobData must
 * therefore run after a change to the list. New measurements go through Raw_Store_Measurement to
 * the first job whose settings they match.
 */
#include "DeviceItems.h"

#include "RecordCfgRules.h"
#include "RecordCodec.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace DeviceItems
{
namespace
{
bool IsKind(const StructMonitorFileFormat &stItem, EnumMonitorFileFormat eKind)
{
  return stItem.eKind == eKind;
}

bool IsItem(const StructMonitorFileFormat &stItem, EnumMonitorFileFormat eKind, uint ulNr)
{
  return stItem.eKind == eKind && Record_Key(stItem) == ulNr;
}

// Byte for byte, as the device rows compare what they were built from.
bool SameRecord(const StructMonitorFileFormat &stA, const StructMonitorFileFormat &stB)
{
  if (stA.eKind != stB.eKind)
    return false;
  // memcmp also compares padding bytes, so two records with equal fields can still count as
  // different unless both were zeroed first, as Blank() does.
  const auto fnSame = [](const auto &stX, const auto &stY) { return std::memcmp(&stX, &stY, sizeof stX) == 0; };
  switch (stA.eKind)
  {
  case MonitorFileFormat_Header:
    return fnSame(stA.stHeader, stB.stHeader);
  case MonitorFileFormat_RecordCfg:
    return fnSame(stA.stRecordCfg, stB.stRecordCfg);
  case MonitorFileFormat_EventCfg:
    return fnSame(stA.stEventCfg, stB.stEventCfg);
  case MonitorFileFormat_SdrInfo:
    return fnSame(stA.stSdrInfo, stB.stSdrInfo);
  case MonitorFileFormat_AssignRecord:
    return fnSame(stA.stAssignRecord, stB.stAssignRecord);
  case MonitorFileFormat_AssignEvent:
    return fnSame(stA.stAssignEvent, stB.stAssignEvent);
  default:
    return false;
  }
}

// Appends ulValue unless it is there already.
void AddUnique(QList<uint> &clList, uint ulValue)
{
  if (!clList.contains(ulValue))
    clList.append(ulValue);
}

// Removes every item that fRemove picks.
template <typename Condition> void RemoveItems(ItemList &clCfg, Condition fRemove)
{
  clCfg.removeIf([&](const StructMonitorFileFormat &stItem) { return fRemove(stItem); });
}

// Values of a spectrum measurement; 0 for other sub-kinds.
quint32 MeasurePoints(const StructMonitorMeasurement &stMeasure)
{
  if (stMeasure.ucSubKind >= MeasurementSubKind_SpectrumAvg && stMeasure.ucSubKind <= MeasurementSubKind_SpectrumFind)
    return stMeasure.stSpectrum.ulValueCount;
  if (stMeasure.ucSubKind == MeasurementSubKind_Carrier)
    return stMeasure.stCarrier.ulValueCount;
  return 0;
}

// The point count a centre-and-span job gets from the receiver's resolution
// table; 0 when the resolution code names no usable entry.
quint64 DerivedPoints(const StructMonitorSdrInfo &stSdr, quint64 ullSpan, quint16 usCode)
{
  // The code packs the table position: 0x23 is row 2, column 3. Both are checked before the table
  // is read, since a configuration may carry a code outside it.
  const uint uiRow = usCode >> 4;
  const uint uiColumn = usCode & 0x0F;
  if (uiColumn >= SDRINFO_FFT_COLUMNS || uiRow >= SDRINFO_FFTROW_COUNT)
    return 0;
  const StructSdrInfoFftRow &stRow = stSdr.aFftRow[uiRow];
  const double dWidth = stRow.afResolution[uiColumn];
  if (!(stRow.usFlags & SDRINFO_ENTRY_PRESENT) || !(dWidth > 0.0))
    return 0;
  // Span over width gives the points, divided by the smallest whole number that brings them below
  // 4096 if they exceed that. A span of 10000000 with width 1000 gives 10000; floor(10000 / 4096)
  // + 1 is 3, so dA becomes 3333.33.
  double dA = double(ullSpan) / dWidth;
  if (dA >= 4096.5)
    dA /= std::floor(dA / 4096.0) + 1.0;
  // A fraction that rounds to .0 counts as whole: 1000.04 gives 1000. Otherwise one point is added
  // if the row's largest span can hold it: with width 1000, 3333.33 gives 3334 for fMaxSpan from
  // 3334000 up, else 3333. The result never exceeds 4096.
  const quint64 ullK = quint64(dA);
  if (std::llround(dA * 10.0) == qint64(ullK * 10) || ullK >= 4096)
    return ullK;
  return double(stRow.fMaxSpan) >= double(ullK + 1) * dWidth ? ullK + 1 : ullK;
}

// The measurement's band is the job's band [llFirst, llLast].
bool Raw_Is_JobBand(const StructMonitorMeasurement &stMeasure, quint64 ullPoints, qint64 llFirst, qint64 llLast)
{
  return RecordCfgRules::Is_JobBand(stMeasure.ullFreqStart, stMeasure.ullFreqStop, ullPoints, llFirst, llLast);
}
} // namespace

const StructMonitorFileFormat &Blank()
{
  // Zeroes the whole object, not just its members, so that padding bytes have a known value for
  // SameRecord.
  static const StructMonitorFileFormat stBlank = []
  {
    StructMonitorFileFormat stItem;
    std::memset(static_cast<void *>(&stItem), 0, sizeof stItem);
    return stItem;
  }();
  return stBlank;
}

StructMonitorFileFormat Raw_Make_Item(EnumMonitorFileFormat eKind)
{
  StructMonitorFileFormat stItem = Blank();
  stItem.eKind = eKind;
  return stItem;
}

namespace
{
// Checks the four fixed places only, not what follows from index 4. Once this holds, callers read
// the matching member of 0 to 3 without further tests.
template <typename List> bool Raw_Is_JobDataValid(const List &clJobData)
{
  return clJobData.size() >= 4 && IsKind(clJobData[0], MonitorFileFormat_Header) &&
         IsKind(clJobData[1], MonitorFileFormat_AssignRecord) && IsKind(clJobData[2], MonitorFileFormat_RecordCfg) &&
         IsKind(clJobData[3], MonitorFileFormat_SdrInfo);
}
} // namespace

bool Is_JobDataValid(const ItemList &clJobData)
{
  return Raw_Is_JobDataValid(clJobData);
}

bool Is_JobDataValid(const CJobRecords &clJobData)
{
  return Raw_Is_JobDataValid(clJobData);
}

bool Is_Detected(const StructMonitorSdrInfo &stSdr)
{
  return (stSdr.ucPresenceFlags & SDRINFO_PRESENT_IDENTIFIED) != 0;
}

bool Is_PausedForEditor(const StructMonitorAssignRecord &stAssign)
{
  // The low four bits are one value, not separate flags: 0x18 is paused, while 0x0C is neither
  // paused nor failed.
  return (stAssign.ullVisibleStatus & 0x0F) == 8;
}

bool Is_Failed(const StructMonitorAssignRecord &stAssign)
{
  return (stAssign.ullVisibleStatus & 0x0F) == 4;
}

// Keeps records of a kind together: a new one goes right behind the last of its kind, or to the
// end if there is none. With configurations at 1 and 2 and a receiver at 3, a new configuration
// lands at 3 and the receiver moves to 4, so indexes found before the call may be stale.
void Raw_Insert_Or_Overwrite(ItemList &clCfg, const StructMonitorFileFormat &stItem)
{
  const uint ulNr = Record_Key(stItem);
  qsizetype nLastOfKind = -1;
  for (qsizetype i = 0; i < clCfg.size(); ++i)
  {
    if (clCfg[i].eKind != stItem.eKind)
      continue;
    if (Record_Key(clCfg[i]) == ulNr)
    {
      clCfg[i] = stItem;
      return;
    }
    nLastOfKind = i;
  }
  if (nLastOfKind < 0)
    clCfg.append(stItem);
  else
    clCfg.insert(nLastOfKind + 1, stItem);
}

// Returns true only when the list really changed: an identical record, or a stop for a
// configuration that nothing in the list names, gives false.
bool Raw_Store_CfgItem(ItemList &clCfg, const StructMonitorFileFormat &stItem)
{
  if (stItem.eKind == MonitorFileFormat_Header)
  {
    // The header has to end up at index 0, since Raw_Update_JobData looks for it there and starts
    // its searches at index 1.
    if (clCfg.isEmpty())
      clCfg.append(stItem);
    else if (IsKind(clCfg.first(), MonitorFileFormat_Header))
    {
      if (SameRecord(clCfg.first(), stItem))
        return false;
      clCfg.first() = stItem;
    }
    else
      clCfg.prepend(stItem);
    return true;
  }
  if (stItem.eKind == MonitorFileFormat_RecordCfg && stItem.stRecordCfg.RecordCfgType == RecordCfgType_Stop)
  {
    // A stop record is carried out, not stored: it takes away the configuration with that number
    // and the jobs assigned to it.
    const uint ulStopped = stItem.stRecordCfg.stStop.ulStopRecordCfgNr;
    const qsizetype nBefore = clCfg.size();
    QList<uint> clAssigns;
    RemoveItems(clCfg,
                [&](const StructMonitorFileFormat &stStored)
                {
                  if (IsItem(stStored, MonitorFileFormat_RecordCfg, ulStopped))
                    return true;
                  if (IsKind(stStored, MonitorFileFormat_AssignRecord) &&
                      stStored.stAssignRecord.RecordCfgNr == ulStopped)
                  {
                    clAssigns.append(stStored.stAssignRecord.AssignRecordNr);
                    return true;
                  }
                  return false;
                });
    // This needs a pass of its own: clAssigns is complete only after the first one, and an event
    // assignment may stand before its job in the list. Event configurations and receivers stay.
    RemoveItems(clCfg,
                [&](const StructMonitorFileFormat &stStored)
                {
                  return IsKind(stStored, MonitorFileFormat_AssignEvent) &&
                         clAssigns.contains(stStored.stAssignEvent.AssignRecordNr);
                });
    return clCfg.size() != nBefore;
  }
  if (stItem.eKind < MonitorFileFormat_RecordCfg || stItem.eKind > MonitorFileFormat_AssignEvent)
    return false;

  const uint ulNr = Record_Key(stItem);
  for (StructMonitorFileFormat &stStored : clCfg)
  {
    if (IsItem(stStored, stItem.eKind, ulNr))
    {
      if (SameRecord(stStored, stItem))
        return false;
      stStored = stItem;
      return true;
    }
  }
  Raw_Insert_Or_Overwrite(clCfg, stItem);
  return true;
}

// Compares settings as well as numbers: once a job is edited under the same number, measurements
// taken with the old settings no longer match, and Raw_Update_JobData drops them. The records must
// come from a job that passed Is_JobDataValid.
bool Raw_Is_JobMeasurement(const StructMonitorSdrInfo &stSdr, const StructMonitorAssignRecord &stAssign,
                           const StructMonitorRecordCfg &stRecordCfg, const StructMonitorMeasurement &stMeasure)
{
  if (stMeasure.ulAssignRecordNr != stAssign.AssignRecordNr || stMeasure.ulRecordCfgNr != stAssign.RecordCfgNr ||
      stMeasure.ulSdrNr != stAssign.SdrNr)
    return false;
  if (stMeasure.ucSdrReceiver != stAssign.SdrReceiver || stMeasure.ucSdrStream != stAssign.SdrStream ||
      stMeasure.sSdrGain != stAssign.SdrGain)
    return false;
  // INT16_MIN stands for no setting. The attenuator matches in one direction: a measurement
  // without one fits a job set to 0, while a job without one needs a measurement without one too.
  const bool bAttenuator = stMeasure.sAttenuator == stAssign.sAttenuator ||
                           (stMeasure.sAttenuator == INT16_MIN && stAssign.sAttenuator == 0);
  // The recorder measures a job without an insertion loss with 0 dB: "none"
  // on one side and 0 on the other are the same setting.
  const bool bLevelOffset = stMeasure.sLevelOffset == stAssign.sLevelOffset ||
                            (stAssign.sLevelOffset == INT16_MIN && stMeasure.sLevelOffset == 0) ||
                            (stMeasure.sLevelOffset == INT16_MIN && stAssign.sLevelOffset == 0);
  if (!bAttenuator || !bLevelOffset || stMeasure.ulRecordCfgType != stRecordCfg.RecordCfgType)
    return false;

  const quint64 ullPoints = MeasurePoints(stMeasure);
  switch (stRecordCfg.RecordCfgType)
  {
  case RecordCfgType_Spectrum:
  case RecordCfgType_Scan:
  {
    // A range may be measured with one point more than set, so a job of 100 points takes 100 or
    // 101. The measured count, not the set one, goes on to the band test.
    const quint64 ullN = stRecordCfg.stRange.usPoints;
    if (ullPoints != ullN && ullPoints != ullN + 1)
      return false;
    return Raw_Is_JobBand(stMeasure, ullPoints, stRecordCfg.stRange.llFreqStart, stRecordCfg.stRange.llFreqStop);
  }
  case RecordCfgType_SpectrumCentre:
  case RecordCfgType_ScanCentre:
  {
    const qint64 llCentre = stRecordCfg.stCentre.llFreqCentre;
    const quint64 ullSpan = stRecordCfg.stCentre.ullSpan;
    // A point count set in the job wins; 0 means that it is derived from the resolution code. If
    // that gives 0 too, no measurement can match.
    const quint64 ullN = stRecordCfg.stCentre.usPoints != 0
                             ? stRecordCfg.stCentre.usPoints
                             : DerivedPoints(stSdr, ullSpan, stRecordCfg.stCentre.usResolution);
    if (ullN == 0 || ullPoints != ullN)
      return false;
    // Only the lower edge uses the halved span; the upper is the lower plus the whole span, so an
    // odd span loses nothing: centre 100 and span 5 give 98 to 103.
    const qint64 llFirst = llCentre - qint64(ullSpan / 2);
    return Raw_Is_JobBand(stMeasure, ullPoints, llFirst, llFirst + qint64(ullSpan));
  }
  default:
    return true;
  }
}

// Sorts a measurement into a valid job; false means that one with the same time is already there,
// though outdated items may have been dropped by then. The caller must pass a measurement, as the
// kind of stItem is not tested here.
bool Raw_Insert_Measurement(const StructMonitorFileFormat &stItem, CJobRecords &clJobData)
{
  const qint64 tTime = stItem.stMeasurement.tMeasureTime;
  // A clock stepped back: keep the job's items 0 to 3 and start over.
  for (qsizetype i = clJobData.size() - 1; i >= 4; --i)
  {
    if (!IsKind(clJobData[i], MonitorFileFormat_Measurement))
      continue;
    // Only the last measurement is looked at, being the newest. With a window of, say, 1000 ms, a
    // last item at 9000 and a new one at 7000 clear the list; a new one at 8500 is merely late and
    // gets sorted in.
    if (clJobData[i].stMeasurement.tMeasureTime - tTime > JobWindowMs)
      clJobData.resize(std::min<qsizetype>(clJobData.size(), 4));
    break;
  }
  qsizetype nInsert = -1;
  for (qsizetype i = 4; i < clJobData.size();)
  {
    const StructMonitorFileFormat &stStored = clJobData[i];
    if (!IsKind(stStored, MonitorFileFormat_Measurement))
    {
      ++i;
      continue;
    }
    const qint64 tStored = stStored.stMeasurement.tMeasureTime;
    if (tStored < tTime - JobWindowMs)
    {
      // No step forward after a removal, because the next item has moved to i.
      clJobData.removeAt(i);
      continue;
    }
    if (tStored == tTime)
      return false;
    if (tStored > tTime)
    {
      nInsert = i;
      break;
    }
    ++i;
  }
  if (nInsert < 0)
    clJobData.append(stItem);
  else
    clJobData.insert(nInsert, stItem);
  return true;
}

// Works in two steps: entries whose device or records are gone are removed, then each assignment
// gets its four fixed places refreshed and its measurements tested again. Measurements waiting in
// clPending move to the first job that now accepts them.
void Raw_Update_JobData(const ItemList &clCfg, QList<StructJobEntry> &clStore, ItemList &clPending)
{
  if (clCfg.isEmpty() || !IsKind(clCfg.first(), MonitorFileFormat_Header))
  {
    clStore.clear();
    return;
  }
  const StructMonitorHeader &stHeader = clCfg.first().stHeader;
  const auto fHas = [&](EnumMonitorFileFormat eKind, uint ulNr)
  {
    return std::any_of(clCfg.cbegin() + 1, clCfg.cend(),
                       [&](const StructMonitorFileFormat &stItem) { return IsItem(stItem, eKind, ulNr); });
  };
  clStore.removeIf(
      [&](const StructJobEntry &stEntry)
      {
        if (!Is_JobDataValid(stEntry.clJobData))
          return true;
        const StructMonitorHeader &stOld = stEntry.clJobData[0].stHeader;
        // Another location, device or customer number makes the old measurements foreign, even
        // where the job numbers agree.
        if (stOld.LocationNr != stHeader.LocationNr || stOld.DeviceNr != stHeader.DeviceNr ||
            stOld.DeviceCustomer != stHeader.DeviceCustomer)
          return true;
        return !fHas(MonitorFileFormat_RecordCfg, stEntry.clJobData[2].stRecordCfg.RecordCfgNr) ||
               !fHas(MonitorFileFormat_SdrInfo, stEntry.clJobData[3].stSdrInfo.SdrNr) ||
               !fHas(MonitorFileFormat_AssignRecord, stEntry.clJobData[1].stAssignRecord.AssignRecordNr);
      });

  for (const StructMonitorFileFormat &stAssignItem : clCfg)
  {
    if (!IsKind(stAssignItem, MonitorFileFormat_AssignRecord))
      continue;
    const StructMonitorAssignRecord &stAssign = stAssignItem.stAssignRecord;
    StructJobEntry *pstEntry = nullptr;
    for (StructJobEntry &stEntry : clStore)
      if (stEntry.clJobData.size() >= 2 && IsKind(stEntry.clJobData[1], MonitorFileFormat_AssignRecord) &&
          stEntry.clJobData[1].stAssignRecord.AssignRecordNr == stAssign.AssignRecordNr)
      {
        pstEntry = &stEntry;
        break;
      }
    if (!pstEntry)
    {
      clStore.append(StructJobEntry());
      // This pointer into clStore holds for this round only; the next append may move the entries.
      pstEntry = &clStore.last();
      pstEntry->clJobData.resize(4, Blank());
    }
    CJobRecords &clJob = pstEntry->clJobData;
    clJob.replace(0, clCfg.first());
    clJob.replace(1, stAssignItem);
    const auto itCfg = std::find_if(clCfg.cbegin() + 1, clCfg.cend(),
                                    [&](const StructMonitorFileFormat &stItem)
                                    { return IsItem(stItem, MonitorFileFormat_RecordCfg, stAssign.RecordCfgNr); });
    const auto itSdr = std::find_if(clCfg.cbegin() + 1, clCfg.cend(),
                                    [&](const StructMonitorFileFormat &stItem)
                                    { return IsItem(stItem, MonitorFileFormat_SdrInfo, stAssign.SdrNr); });
    // A blank holds the place of a record the list lacks, so the positions stay fixed. The
    // incomplete entry remains in the store until Raw_Find_Job or the next update removes it.
    clJob.replace(2, itCfg != clCfg.cend() ? *itCfg : Blank());
    clJob.replace(3, itSdr != clCfg.cend() ? *itSdr : Blank());
    if (!Is_JobDataValid(clJob))
      continue;

    const auto fAccepts = [&](const StructMonitorFileFormat &stItem)
    {
      return IsKind(stItem, MonitorFileFormat_Measurement) &&
             Raw_Is_JobMeasurement(clJob[3].stSdrInfo, clJob[1].stAssignRecord, clJob[2].stRecordCfg,
                                   stItem.stMeasurement);
    };
    for (qsizetype i = clJob.size() - 1; i >= 4; --i)
      if (!fAccepts(clJob[i]))
        clJob.removeAt(i);
    for (qsizetype i = 0; i < clPending.size();)
    {
      if (!fAccepts(clPending[i]))
      {
        ++i;
        continue;
      }
      // The item leaves clPending even if Raw_Insert_Measurement then refuses it for its time, so
      // it is not offered again.
      const StructMonitorFileFormat stTaken = clPending.takeAt(i);
      Raw_Insert_Measurement(stTaken, clJob);
    }
  }
}

// True means that a job claimed the measurement, even if it already held one of that time. False
// means that none did; it can still be placed later through the clPending of Raw_Update_JobData.
// Incomplete entries met on the way are removed, empty ones passed over.
bool Raw_Store_Measurement(QList<StructJobEntry> &clStore, const StructMonitorFileFormat &stItem)
{
  for (qsizetype i = 0; i < clStore.size();)
  {
    CJobRecords &clJob = clStore[i].clJobData;
    if (clJob.isEmpty())
    {
      ++i;
      continue;
    }
    if (!Is_JobDataValid(clJob))
    {
      clStore.removeAt(i);
      continue;
    }
    if (Raw_Is_JobMeasurement(clJob[3].stSdrInfo, clJob[1].stAssignRecord, clJob[2].stRecordCfg, stItem.stMeasurement))
    {
      Raw_Insert_Measurement(stItem, clJob);
      return true;
    }
    ++i;
  }
  return false;
}

// The pointer leads into clStore and holds until entries are added or removed. This call may
// itself remove some, so a pointer from an earlier call must not be used after it.
StructJobEntry *Raw_Find_Job(QList<StructJobEntry> &clStore, uint ulAssignNr)
{
  clStore.removeIf([](const StructJobEntry &stEntry) { return !Is_JobDataValid(stEntry.clJobData); });
  for (StructJobEntry &stEntry : clStore)
    if (stEntry.clJobData[1].stAssignRecord.AssignRecordNr == ulAssignNr)
      return &stEntry;
  return nullptr;
}

void Raw_Clear_JobData(StructJobEntry &stEntry, bool bAll)
{
  CJobRecords &clJob = stEntry.clJobData;
  // Without bAll the newest measurement, the last one, survives: of 9 items, remove(4, 4) leaves 0
  // to 3 and the former 8. With 5 or fewer there is nothing to thin out.
  if (!bAll && clJob.size() > 5)
    clJob.remove(4, clJob.size() - 5);
  else if (bAll && clJob.size() > 4)
    clJob.resize(4);
  stEntry.clSnapshot.clear();
}

// A ulSdrNr of 0 asks for all receivers. A header without a matching receiver gives an empty list.
// clOut must not be clCfg itself, as it is cleared before the list is read.
void Raw_Get_SdrItems(const ItemList &clCfg, uint ulSdrNr, ItemList &clOut)
{
  clOut.clear();
  for (const StructMonitorFileFormat &stItem : clCfg)
    if (IsKind(stItem, MonitorFileFormat_Header))
      clOut.prepend(stItem);
  for (const StructMonitorFileFormat &stItem : clCfg)
    if (IsKind(stItem, MonitorFileFormat_SdrInfo) && (ulSdrNr == 0 || stItem.stSdrInfo.SdrNr == ulSdrNr))
      clOut.append(stItem);
  if (clOut.size() < 2)
    clOut.clear();
}

// The output order is header, record configuration, receiver, assignment. This differs from a
// store entry, so the result does not pass Is_JobDataValid. Fewer than four records come back as
// an empty list.
void Raw_Get_JobItems(const ItemList &clCfg, uint ulAssignNr, ItemList &clOut)
{
  clOut.clear();
  const auto itAssign = std::find_if(clCfg.cbegin(), clCfg.cend(),
                                     [&](const StructMonitorFileFormat &stItem)
                                     { return IsItem(stItem, MonitorFileFormat_AssignRecord, ulAssignNr); });
  if (itAssign == clCfg.cend())
    return;
  const uint ulRecordCfgNr = itAssign->stAssignRecord.RecordCfgNr;
  const uint ulSdrNr = itAssign->stAssignRecord.SdrNr;
  if (ulRecordCfgNr == 0 || ulSdrNr == 0)
    return;
  for (const StructMonitorFileFormat &stItem : clCfg)
    if (IsKind(stItem, MonitorFileFormat_Header))
      clOut.prepend(stItem);
  for (const StructMonitorFileFormat &stItem : clCfg)
    if (IsItem(stItem, MonitorFileFormat_RecordCfg, ulRecordCfgNr))
      clOut.append(stItem);
  for (const StructMonitorFileFormat &stItem : clCfg)
    if (IsItem(stItem, MonitorFileFormat_SdrInfo, ulSdrNr))
      clOut.append(stItem);
  for (const StructMonitorFileFormat &stItem : clCfg)
    if (IsItem(stItem, MonitorFileFormat_AssignRecord, ulAssignNr))
      clOut.append(stItem);
  if (clOut.size() < 4)
    clOut.clear();
}

namespace
{
// Steps 3 and 4 of removing a job or an event: drops from R, E and S what
// remaining items still use, then removes the configurations and the
// configured-only receivers still listed.
void RemoveUnused(ItemList &clCfg, QList<uint> clRecordCfgs, QList<uint> clEventCfgs, QList<uint> clSdrs)
{
  // The caller has already removed its own assignments, so those met here are other users. If jobs
  // 1 and 2 share configuration 7, deleting job 1 leaves job 2 naming 7; that strikes 7 off the
  // list of candidates and so keeps it.
  for (const StructMonitorFileFormat &stItem : clCfg)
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
    else if (IsKind(stItem, MonitorFileFormat_SdrInfo) && Is_Detected(stItem.stSdrInfo))
      clSdrs.removeAll(stItem.stSdrInfo.SdrNr);
  }
  RemoveItems(
      clCfg,
      [&](const StructMonitorFileFormat &stItem)
      {
        return (IsKind(stItem, MonitorFileFormat_RecordCfg) && clRecordCfgs.contains(stItem.stRecordCfg.RecordCfgNr)) ||
               (IsKind(stItem, MonitorFileFormat_EventCfg) && clEventCfgs.contains(stItem.stEventCfg.EventCfgNr)) ||
               (IsKind(stItem, MonitorFileFormat_SdrInfo) && clSdrs.contains(stItem.stSdrInfo.SdrNr));
      });
}

// Index of the detected receiver description ulSdrNr, or -1.
qsizetype FindDetected(const ItemList &clCfg, uint ulSdrNr)
{
  for (qsizetype i = 0; i < clCfg.size(); ++i)
    if (IsItem(clCfg[i], MonitorFileFormat_SdrInfo, ulSdrNr) && Is_Detected(clCfg[i].stSdrInfo))
      return i;
  return -1;
}

qsizetype FindItem(const ItemList &clCfg, EnumMonitorFileFormat eKind, uint ulNr)
{
  for (qsizetype i = 0; i < clCfg.size(); ++i)
    if (IsItem(clCfg[i], eKind, ulNr))
      return i;
  return -1;
}
} // namespace

// Removes a receiver that is only configured, with its jobs, their events and the record
// configurations no other job uses. A number that is unknown or only detected gives false and
// changes nothing. Event configurations stay, unlike in Raw_Delete_Job.
bool Raw_Delete_Sdr(ItemList &clCfg, uint ulSdrNr)
{
  const bool bConfiguredOnly =
      std::any_of(clCfg.cbegin(), clCfg.cend(),
                  [&](const StructMonitorFileFormat &stItem)
                  { return IsItem(stItem, MonitorFileFormat_SdrInfo, ulSdrNr) && !Is_Detected(stItem.stSdrInfo); });
  if (!bConfiguredOnly)
    return false;
  QList<uint> clRecordCfgs;
  QList<uint> clAssigns;
  RemoveItems(clCfg,
              [&](const StructMonitorFileFormat &stItem)
              {
                if (IsItem(stItem, MonitorFileFormat_SdrInfo, ulSdrNr))
                  return !Is_Detected(stItem.stSdrInfo);
                if (IsKind(stItem, MonitorFileFormat_AssignRecord) && stItem.stAssignRecord.SdrNr == ulSdrNr)
                {
                  clRecordCfgs.append(stItem.stAssignRecord.RecordCfgNr);
                  clAssigns.append(stItem.stAssignRecord.AssignRecordNr);
                  return true;
                }
                return IsKind(stItem, MonitorFileFormat_AssignEvent) && stItem.stAssignEvent.SdrNr == ulSdrNr;
              });
  // An event may belong to a removed job yet name another receiver or none, so it is caught here
  // by its job number.
  RemoveItems(clCfg,
              [&](const StructMonitorFileFormat &stItem) {
                return IsKind(stItem, MonitorFileFormat_AssignEvent) &&
                       clAssigns.contains(stItem.stAssignEvent.AssignRecordNr);
              });
  for (const StructMonitorFileFormat &stItem : clCfg)
    if (IsKind(stItem, MonitorFileFormat_AssignRecord))
      clRecordCfgs.removeAll(stItem.stAssignRecord.RecordCfgNr);
  RemoveItems(
      clCfg, [&](const StructMonitorFileFormat &stItem)
      { return IsKind(stItem, MonitorFileFormat_RecordCfg) && clRecordCfgs.contains(stItem.stRecordCfg.RecordCfgNr); });
  return true;
}

void Raw_Delete_Job(ItemList &clCfg, uint ulAssignNr)
{
  QList<uint> clRecordCfgs;
  QList<uint> clEventCfgs;
  QList<uint> clSdrs;
  RemoveItems(clCfg,
              [&](const StructMonitorFileFormat &stItem)
              {
                if (IsItem(stItem, MonitorFileFormat_AssignRecord, ulAssignNr))
                {
                  clRecordCfgs.append(stItem.stAssignRecord.RecordCfgNr);
                  AddUnique(clSdrs, stItem.stAssignRecord.SdrNr);
                  return true;
                }
                if (IsKind(stItem, MonitorFileFormat_AssignEvent) && stItem.stAssignEvent.AssignRecordNr == ulAssignNr)
                {
                  AddUnique(clEventCfgs, stItem.stAssignEvent.EventCfgNr);
                  // 0 means that the event names no receiver, so there is none to offer for
                  // removal.
                  if (stItem.stAssignEvent.SdrNr != 0)
                    AddUnique(clSdrs, stItem.stAssignEvent.SdrNr);
                  return true;
                }
                return false;
              });
  RemoveUnused(clCfg, clRecordCfgs, clEventCfgs, clSdrs);
}

void Raw_Delete_Event(ItemList &clCfg, uint ulAssignEventNr)
{
  QList<uint> clEventCfgs;
  QList<uint> clSdrs;
  RemoveItems(clCfg,
              [&](const StructMonitorFileFormat &stItem)
              {
                if (!IsItem(stItem, MonitorFileFormat_AssignEvent, ulAssignEventNr))
                  return false;
                AddUnique(clEventCfgs, stItem.stAssignEvent.EventCfgNr);
                if (stItem.stAssignEvent.SdrNr != 0)
                  AddUnique(clSdrs, stItem.stAssignEvent.SdrNr);
                return true;
              });
  // An event assignment names no record configuration, so that list is empty. The receiver goes
  // only if it is undetected and no other assignment uses it.
  RemoveUnused(clCfg, {}, clEventCfgs, clSdrs);
}

// The references are checked before the first write, so false leaves the list unchanged. A
// receiver or job number of 0 means none and passes. If both records are stored with equal
// content, the result is true and nothing is written.
bool Raw_Add_Event(ItemList &clCfg, const StructMonitorAssignEvent &stAssignEvent,
                   const StructMonitorEventCfg &stEventCfg)
{
  if (stEventCfg.EventCfgNr != stAssignEvent.EventCfgNr)
    return false;
  if (stAssignEvent.SdrNr != 0 && FindDetected(clCfg, stAssignEvent.SdrNr) < 0)
    return false;
  if (stAssignEvent.AssignRecordNr != 0 &&
      FindItem(clCfg, MonitorFileFormat_AssignRecord, stAssignEvent.AssignRecordNr) < 0)
    return false;
  const qsizetype nCfg = FindItem(clCfg, MonitorFileFormat_EventCfg, stEventCfg.EventCfgNr);
  const qsizetype nAssign = FindItem(clCfg, MonitorFileFormat_AssignEvent, stAssignEvent.AssignEventNr);
  if (nCfg >= 0 && nAssign >= 0 && Record_Compare_EventCfg(stEventCfg, clCfg[nCfg].stEventCfg, 0) &&
      Record_Compare_AssignEvent(stAssignEvent, clCfg[nAssign].stAssignEvent, 0))
    return true;
  StructMonitorFileFormat stItem = Raw_Make_Item(MonitorFileFormat_EventCfg);
  stItem.stEventCfg = stEventCfg;
  Raw_Insert_Or_Overwrite(clCfg, stItem);
  stItem = Raw_Make_Item(MonitorFileFormat_AssignEvent);
  stItem.stAssignEvent = stAssignEvent;
  Raw_Insert_Or_Overwrite(clCfg, stItem);
  return true;
}

// ullVisibleStatus is not compared, so a stored job that has since paused or failed still counts
// as the same assignment. Raw_Add_Job then leaves it in place with its status.
bool Raw_Is_SameAssignment(const StructMonitorAssignRecord &stA, const StructMonitorAssignRecord &stB)
{
  return stA.AssignRecordNr == stB.AssignRecordNr && stA.LocationNr == stB.LocationNr &&
         stA.RecordCfgNr == stB.RecordCfgNr && stA.SdrNr == stB.SdrNr && stA.SdrReceiver == stB.SdrReceiver &&
         stA.SdrStream == stB.SdrStream && stA.SdrGain == stB.SdrGain && stA.ucRunType == stB.ucRunType &&
         stA.ucPriority == stB.ucPriority && std::memcmp(stA.aucOpen, stB.aucOpen, sizeof stA.aucOpen) == 0 &&
         stA.tPeriodOffset == stB.tPeriodOffset && stA.tPeriod == stB.tPeriod && stA.ullOpen == stB.ullOpen &&
         stA.sAttenuator == stB.sAttenuator && stA.sLevelOffset == stB.sLevelOffset && stA.usOpen1 == stB.usOpen1 &&
         stA.usOpen2 == stB.usOpen2 && std::memcmp(stA.aullOpen, stB.aullOpen, sizeof stA.aullOpen) == 0;
}

// Unlike Raw_Add_Event, this makes no exception for receiver number 0: a job needs a detected
// receiver, and a merely configured one is refused.
bool Raw_Add_Job(ItemList &clCfg, const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stRecordCfg)
{
  if (stRecordCfg.RecordCfgNr != stAssign.RecordCfgNr)
    return false;
  if (FindDetected(clCfg, stAssign.SdrNr) < 0)
    return false;
  const qsizetype nCfg = FindItem(clCfg, MonitorFileFormat_RecordCfg, stRecordCfg.RecordCfgNr);
  const qsizetype nAssign = FindItem(clCfg, MonitorFileFormat_AssignRecord, stAssign.AssignRecordNr);
  if (nCfg >= 0 && nAssign >= 0 && Record_Compare_RecordCfg(stRecordCfg, clCfg[nCfg].stRecordCfg) &&
      Raw_Is_SameAssignment(stAssign, clCfg[nAssign].stAssignRecord))
    return true;
  StructMonitorFileFormat stItem = Raw_Make_Item(MonitorFileFormat_RecordCfg);
  stItem.stRecordCfg = stRecordCfg;
  Raw_Insert_Or_Overwrite(clCfg, stItem);
  stItem = Raw_Make_Item(MonitorFileFormat_AssignRecord);
  stItem.stAssignRecord = stAssign;
  Raw_Insert_Or_Overwrite(clCfg, stItem);
  return true;
}

// Overwrites both records in place and never inserts, so order and size stay. If the
// configuration, the assignment or a detected receiver is absent, it returns false with nothing
// written. The stored status is replaced along with the rest of the assignment.
bool Raw_Change_Job(ItemList &clCfg, const StructMonitorAssignRecord &stAssign,
                    const StructMonitorRecordCfg &stRecordCfg)
{
  qsizetype nCfg = -1;
  qsizetype nAssign = -1;
  for (qsizetype i = 0; i < clCfg.size(); ++i)
  {
    if (IsItem(clCfg[i], MonitorFileFormat_RecordCfg, stRecordCfg.RecordCfgNr))
      nCfg = i;
    else if (IsItem(clCfg[i], MonitorFileFormat_AssignRecord, stAssign.AssignRecordNr))
      nAssign = i;
  }
  if (nCfg < 0 || nAssign < 0 || FindDetected(clCfg, stAssign.SdrNr) < 0)
    return false;
  clCfg[nCfg].stRecordCfg = stRecordCfg;
  clCfg[nAssign].stAssignRecord = stAssign;
  return true;
}

void Raw_Remove_TempItems(ItemList &clCfg)
{
  RemoveItems(clCfg,
              [](const StructMonitorFileFormat &stItem)
              {
                return IsItem(stItem, MonitorFileFormat_RecordCfg, MONITOR_NR_TEMPORARY) ||
                       IsItem(stItem, MonitorFileFormat_AssignRecord, MONITOR_NR_TEMPORARY);
              });
}
// Counts on from the highest number of the kind, so gaps are not refilled at first: with 3 and 7
// taken the result is 8, and for an empty list 1. The temporary number is skipped, or it would
// push the highest to the limit.
uint Raw_New_Number(const ItemList &clItems, EnumMonitorFileFormat eKind)
{
  QSet<uint> clUsed;
  uint ulHighest = 0;
  for (const StructMonitorFileFormat &stItem : clItems)
  {
    if (stItem.eKind != eKind)
      continue;
    const uint ulNr = Record_Key(stItem);
    if (ulNr == MONITOR_NR_TEMPORARY)
      continue;
    clUsed.insert(ulNr);
    ulHighest = qMax(ulHighest, ulNr);
  }
  if (ulHighest < MONITOR_NR_TEMPORARY - 1)
    return ulHighest + 1;
  // Reached once the highest number touches the limit: the lowest gap from 1 is taken, so with 1,
  // 2 and 4 also in use the result is 3. 0 is never given out.
  uint ulNr = 1;
  while (clUsed.contains(ulNr))
    ++ulNr;
  return ulNr;
}

} // namespace DeviceItems
