#include "DeviceConfig.h"

#include "CCardevoConfig.h"
#include "ConfigTakeOver.h"

#include <QCoreApplication>
#include <algorithm>
#include <memory>

namespace DeviceConfig
{
namespace
{
bool Raw_ValidNr(quint32 ulNr)
{
  return ulNr != 0 && ulNr != 0xFFFFFFFFu;
}
} // namespace

EnumRead Raw_Read_Records(CCardevoConfig &clReader, quint32 ulFromNr, StructContent &stContent, int &iKind,
                          QString &clstrError)
{
  const quint32 ulLocationNr = stContent.stHeader.LocationNr;
  const bool bTakeOver = ulFromNr != ulLocationNr;
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  uint8_t ucRead = MONITOR_STREAM_OK;
  while ((ucRead = clReader.Read_Next(*pstRecord, &clstrError)) == MONITOR_STREAM_OK)
  {
    StructMonitorFileFormat &stRecord = *pstRecord;
    if (bTakeOver)
      ConfigTakeOver::Raw_Stamp_Record(stRecord, ulFromNr, ulLocationNr);
    switch (stRecord.eKind)
    {
    case MonitorFileFormat_RecordCfg:
      if (Raw_ValidNr(stRecord.stRecordCfg.RecordCfgNr))
        stContent.clRecordCfgs.append(stRecord.stRecordCfg);
      break;
    case MonitorFileFormat_EventCfg:
      if (Raw_ValidNr(stRecord.stEventCfg.EventCfgNr))
        stContent.clEventCfgs.append(stRecord.stEventCfg);
      break;
    case MonitorFileFormat_AssignEvent:
      if (stRecord.stAssignEvent.LocationNr == ulLocationNr)
        stContent.clAssignEvents.append(stRecord.stAssignEvent);
      break;
    case MonitorFileFormat_SdrInfo:
      if (stRecord.stSdrInfo.SdrNr != 0)
      {
        stRecord.stSdrInfo.ucPresenceFlags = 0;
        stContent.clSdrs.append(stRecord.stSdrInfo);
      }
      break;
    case MonitorFileFormat_AssignRecord:
    {
      StructMonitorAssignRecord &stAssign = stRecord.stAssignRecord;
      if (stAssign.LocationNr == ulLocationNr && Raw_ValidNr(stAssign.AssignRecordNr) &&
          Raw_ValidNr(stAssign.RecordCfgNr))
      {
        stAssign.ullVisibleStatus = JobVisible_Loaded;
        stContent.clAssigns.append(stAssign);
      }
      break;
    }
    default:
      iKind = int(stRecord.eKind);
      return Read_Unexpected;
    }
  }
  if (ucRead != MONITOR_STREAM_END)
    return Read_Broken;
  // The reader's text at the end tells of damaged frames (a file cut short
  // among them) or unknown data skipped on the way.
  return clstrError.isEmpty() ? Read_Complete : Read_Damaged;
}

std::vector<StructRecordJob> Raw_Build_Jobs(const StructContent &stContent, QStringList &clstrlProblems)
{
  std::vector<StructRecordJob> clJobs;
  for (qsizetype i = 0; i < stContent.clRecordCfgs.size(); ++i)
    for (qsizetype k = 0; k < i; ++k)
      if (stContent.clRecordCfgs[k].RecordCfgNr == stContent.clRecordCfgs[i].RecordCfgNr)
      {
        clstrlProblems << QCoreApplication::translate("DeviceConfig", "record configuration %1 is given twice").arg(stContent.clRecordCfgs[i].RecordCfgNr);
        break;
      }
  for (qsizetype i = 0; i < stContent.clAssigns.size(); ++i)
  {
    const StructMonitorAssignRecord &stAssign = stContent.clAssigns[i];
    // Two jobs of one number would share one run slot on their receiver.
    const auto itEarlier = std::find_if(stContent.clAssigns.cbegin(), stContent.clAssigns.cbegin() + i,
                                        [&](const StructMonitorAssignRecord &stOther)
                                        { return stOther.AssignRecordNr == stAssign.AssignRecordNr; });
    if (itEarlier != stContent.clAssigns.cbegin() + i)
    {
      clstrlProblems << QCoreApplication::translate("DeviceConfig", "assignment %1 is given twice").arg(stAssign.AssignRecordNr);
      continue;
    }
    const StructMonitorRecordCfg *pstCfg = nullptr;
    const StructMonitorSdrInfo *pstSdr = nullptr;
    for (const StructMonitorRecordCfg &stCfg : stContent.clRecordCfgs)
      if (stCfg.RecordCfgNr == stAssign.RecordCfgNr)
      {
        pstCfg = &stCfg;
        break;
      }
    for (const StructMonitorSdrInfo &stSdr : stContent.clSdrs)
      if (stSdr.SdrNr == stAssign.SdrNr)
      {
        pstSdr = &stSdr;
        break;
      }
    if (!pstCfg || !pstSdr)
    {
      // Nothing can run without both parts.
      clstrlProblems << (!pstCfg ? QCoreApplication::translate("DeviceConfig", "assignment %1 names record configuration %2, which the file does not hold")
                                       .arg(stAssign.AssignRecordNr)
                                       .arg(stAssign.RecordCfgNr)
                                 : QCoreApplication::translate("DeviceConfig", "assignment %1 names receiver %2, which the file does not hold")
                                       .arg(stAssign.AssignRecordNr)
                                       .arg(stAssign.SdrNr));
      continue;
    }
    StructRecordJob &stJob = clJobs.emplace_back();
    stJob.stHeader = stContent.stHeader;
    stJob.stSdr = *pstSdr;
    stJob.stRecordCfg = *pstCfg;
    stJob.stAssign = stAssign;
  }
  for (const StructMonitorRecordCfg &stCfg : stContent.clRecordCfgs)
    if (stCfg.RecordCfgType == RecordCfgType_Stop)
      clJobs.erase(std::remove_if(clJobs.begin(), clJobs.end(),
                                  [&](const StructRecordJob &stJob)
                                  { return stJob.stAssign.RecordCfgNr == stCfg.stStop.ulStopRecordCfgNr; }),
                   clJobs.end());
  return clJobs;
}
} // namespace DeviceConfig
