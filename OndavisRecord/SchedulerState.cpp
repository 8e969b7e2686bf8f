#include "SchedulerState.h"

#include "FileTransfer.h"
#include "OndavisPlatform.h"
#include "RecordCodec.h"

#include <algorithm>
#include <cstring>

namespace
{
// Copies at most N - 1 bytes and zero-fills the rest of the field.
template <size_t N> size_t Raw_Store_Text(char (&szField)[N], const QString &clstrText)
{
  const QByteArray clBytes = clstrText.toUtf8();
  const size_t nLength = std::min<size_t>(size_t(clBytes.size()), N - 1);
  std::memset(szField, 0, N);
  std::memcpy(szField, clBytes.constData(), nLength);
  return std::strlen(szField); // an embedded zero ends the stored text
}

std::unique_ptr<StructMonitorFileFormat> Raw_New_Record(EnumMonitorFileFormat eKind)
{
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  std::memset(pstRecord.get(), 0, sizeof(StructMonitorFileFormat));
  pstRecord->eKind = eKind;
  return pstRecord;
}

void Raw_Append(std::vector<StructStateRecord> &clRecords, std::unique_ptr<StructMonitorFileFormat> pstRecord,
                bool bToSaver, quint32 ulGroup)
{
  StructStateRecord stItem;
  stItem.pstRecord = std::move(pstRecord);
  stItem.bToSaver = bToSaver;
  stItem.ulGroup = ulGroup;
  clRecords.push_back(std::move(stItem));
}
} // namespace

quint64 Raw_Stream_Identifier(qint64 tNow)
{
  const quint32 ulLow = quint32(quint64(tNow) & 0xFFFFFFFFu);
  quint32 ulState = ulLow;
  auto Draw = [&ulState]() -> quint64
  {
    ulState = ulState * 214013u + 2531011u;
    return (ulState >> 16) & 0x7FFFu;
  };
  const quint64 ullR1 = Draw();
  const quint64 ullR2 = Draw();
  return quint64(ulLow) | (ullR2 << 32) | (ullR1 << 48);
}

void Raw_Fill_Stream_Header(StructMonitorFileFormat &stRecord, const StructStreamIdentity &stIdentity)
{
  std::memset(&stRecord, 0, sizeof(stRecord));
  stRecord.eKind = MonitorFileFormat_Header;
  StructMonitorHeader &stHeader = stRecord.stHeader;
  stHeader.ulVersion = 1;
  stHeader.FileMagic = Raw_Stream_Identifier(stIdentity.tNow);
  const size_t nLocation = Raw_Store_Text(stHeader.LocationName, stIdentity.clstrLocationName);
  const size_t nSerial = Raw_Store_Text(stHeader.DeviceSer, stIdentity.clstrSerial);
  stHeader.DeviceCustomer = quint64(stIdentity.ulCustomer);
  Raw_Store_Text(stHeader.szProgram, stIdentity.clstrProgram);
  stHeader.tCreateTime = stIdentity.tNow;
  stHeader.LocationNr = Record_Crc32(stHeader.LocationName, nLocation);
  stHeader.DeviceNr = nSerial > 0 ? Record_Crc32(stHeader.DeviceSer, nSerial) : ~stHeader.LocationNr;
}

QString Raw_Get_Bios_Serial()
{
  return OndavisPlatform::BiosSerial();
}

std::vector<StructStateRecord> Raw_Build_State_Records(const StructStateInput &stInput)
{
  std::vector<StructStateRecord> clRecords;
  if (stInput.pstHeader)
  {
    auto pstHeader = Raw_New_Record(MonitorFileFormat_Header);
    *pstHeader = *stInput.pstHeader;
    Raw_Append(clRecords, std::move(pstHeader), true, StateGroup_Header);
  }

  for (const StructStateJob &stJob : stInput.clJobs)
  {
    const bool bTemporary = stJob.pstAssign && stJob.pstAssign->AssignRecordNr == MONITOR_NR_TEMPORARY;
    if (stJob.pstSdrInfo)
    {
      auto pstRecord = Raw_New_Record(MonitorFileFormat_SdrInfo);
      pstRecord->stSdrInfo = *stJob.pstSdrInfo;
      // Used by a job and, until the receiver records say otherwise, not present.
      pstRecord->stSdrInfo.ucPresenceFlags = SDRINFO_PRESENT_LISTED;
      Raw_Append(clRecords, std::move(pstRecord), !bTemporary, StateGroup_Jobs);
    }
    if (stJob.pstRecordCfg)
    {
      auto pstRecord = Raw_New_Record(MonitorFileFormat_RecordCfg);
      pstRecord->stRecordCfg = *stJob.pstRecordCfg;
      Raw_Append(clRecords, std::move(pstRecord), !bTemporary, StateGroup_Jobs);
    }
    if (stJob.pstAssign)
    {
      auto pstRecord = Raw_New_Record(MonitorFileFormat_AssignRecord);
      pstRecord->stAssignRecord = *stJob.pstAssign;
      Raw_Append(clRecords, std::move(pstRecord), !bTemporary, StateGroup_Jobs);
    }
  }

  for (const StructStateEvent &stEvent : stInput.clEvents)
  {
    if (stEvent.pstEventCfg)
    {
      auto pstRecord = Raw_New_Record(MonitorFileFormat_EventCfg);
      pstRecord->stEventCfg = *stEvent.pstEventCfg;
      Raw_Append(clRecords, std::move(pstRecord), false, StateGroup_Events);
    }
    if (stEvent.pstAssign)
    {
      auto pstRecord = Raw_New_Record(MonitorFileFormat_AssignEvent);
      pstRecord->stAssignEvent = *stEvent.pstAssign;
      Raw_Append(clRecords, std::move(pstRecord), false, StateGroup_Events);
    }
  }

  for (const StructMonitorSdrInfo *pstReceiver : stInput.clReceivers)
  {
    if (!pstReceiver)
      continue;
    auto pstRecord = Raw_New_Record(MonitorFileFormat_SdrInfo);
    pstRecord->stSdrInfo = *pstReceiver;
    Raw_Append(clRecords, std::move(pstRecord), false, StateGroup_Receivers);
  }

  if (!stInput.clLocationFile.isNull())
    for (auto &pstSegment : Raw_Build_File_Segments(MonitorFileType_LocationSettings, stInput.clLocationFile))
      Raw_Append(clRecords, std::move(pstSegment), false, StateGroup_None);
  for (auto &pstSegment : Raw_Build_File_Segments(MonitorFileType_StatusText, stInput.clstrStatusText.toUtf8()))
    Raw_Append(clRecords, std::move(pstSegment), false, StateGroup_None);
  return clRecords;
}
