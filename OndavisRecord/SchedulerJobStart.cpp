// Putting a job onto its receiver (the driver's record configuration) and
// taking it off again.
#include "COndavisScheduler.h"
#include "JobRules.h"
#include "SchedulerData.h"

#include <QDateTime>
#include <algorithm>
#include <cstring>

namespace
{
const QString TagError = QStringLiteral("<ERROR>");
constexpr quint8 PermanentFailures = 26;
constexpr qint64 BackOffStepMs = 5000; // per failed start in a row
constexpr qint64 BackOffMaxMs = 60000;

QString Raw_Text(const char *pszText, size_t uiSize)
{
  return QString::fromUtf8(pszText, int(qstrnlen(pszText, uiSize)));
}

quint8 Raw_Stop_State(const StructRecordJob &stJob, quint8 ucReason)
{
  if (stJob.IsTemporary())
    return JobState_Failed;
  switch (ucReason & 0x07)
  {
  case 1:
    return JobState_Failed;
  case 2:
    return JobState_NoSdr;
  case 4:
    return JobState_Loaded;
  default:
    return JobState_Ready;
  }
}

void Raw_Free_Slot(StructZynDeviceEntry &stDevice)
{
  stDevice.stRecordCfg = StructZynRecordCfg{};
  stDevice.ulRunSlot = 0;
  stDevice.iHandle = 0;
  stDevice.tJobDeadline = 0;
}
} // namespace

void COndavisScheduler::Raw_Job_Start(int iJob, int iDriver, int iDevice, qint64 tNow)
{
  if (iJob < 0 || size_t(iJob) >= d->clJobs.size() || iDriver < 0 || size_t(iDriver) >= d->clDrivers.size())
    return;
  StructZynDriverEntry &stDriver = *d->clDrivers[size_t(iDriver)];
  if (iDevice < 0 || iDevice >= stDriver.clDevices.size())
    return;
  StructRecordJob &stJob = d->clJobs[size_t(iJob)];
  StructZynDeviceEntry &stDevice = stDriver.clDevices[iDevice];

  // The job's measurements carry its assignment's receiver number, and its
  // files describe the receiver under the number the receiver was identified
  // by: measurements under any other number could never be imported.
  if (stDevice.ulDeviceNr != stJob.stAssign.SdrNr)
  {
    Raw_Job_Set_State(iJob, JobState_Failed, 3);
    stJob.clstrError =
        tr("%1Error: '%2:%3': Job '%4' names SDR %5, but this receiver is SDR %6!")
            .arg(TagError, Raw_Text(stDevice.stDevice.szManufacturer, sizeof stDevice.stDevice.szManufacturer),
                 Raw_Text(stDevice.stDevice.szSerial, sizeof stDevice.stDevice.szSerial), stJob.Name())
            .arg(stJob.stAssign.SdrNr)
            .arg(stDevice.ulDeviceNr);
    d->ulSchedulerFlags |= 0x01;
    return;
  }

  if (tNow == stJob.tLastStart)
    ++stJob.ucStartCount;
  else
  {
    stJob.tLastStart = tNow;
    stJob.ucStartCount = 1;
  }

  if (++d->uiJobSequence == 0 || d->uiJobSequence == ~quint64(0))
    d->uiJobSequence = 1;
  StructZynRecordCfg &stCfg = stDevice.stRecordCfg;
  stCfg = StructZynRecordCfg{};
  stDevice.ulRunSlot = stJob.stAssign.AssignRecordNr;
  // A run may take as long as its time limit: only its end can be late.
  stDevice.tJobDeadline = tNow + JobRules::Run_Allowance_Ms(stJob.stRecordCfg.stRange.ulDuration, 0);

  switch (stJob.stRecordCfg.RecordCfgType)
  {
  case 0:
  case RecordCfgType_Stop:
    break;
  case RecordCfgType_Spectrum:
  case RecordCfgType_SpectrumCentre:
  {
    // A job the receiver cannot measure would run without a result, with
    // every status saying it runs.
    const auto fnCannotRun = [&](const QString &clstrUnfit)
    {
      Raw_Job_Set_State(iJob, JobState_Failed, 3);
      d->clJobs[size_t(iJob)].clstrError =
          tr("%1Error: '%2:%3': Job '%4' can not run: %5!")
              .arg(TagError, Raw_Text(stDevice.stDevice.szManufacturer, sizeof stDevice.stDevice.szManufacturer),
                   Raw_Text(stDevice.stDevice.szSerial, sizeof stDevice.stDevice.szSerial), stJob.Name(),
                   JobRules::WithoutEndMark(clstrUnfit));
      d->ulSchedulerFlags |= 0x01;
    };
    QString clstrUnfit;
    if (Raw_Fill_SdrInfo(stDevice.stDevice, stJob.stSdr))
      clstrUnfit = JobRules::Check_Job(stJob.stRecordCfg, stJob.stAssign, stJob.stSdr);
    if (!clstrUnfit.isEmpty())
      fnCannotRun(clstrUnfit);
    else if (!Raw_Job_Fill_RecordCfg(iJob, iDriver, iDevice, d->uiJobSequence))
    {
      Raw_Job_Set_State(iJob, JobState_Failed, 3);
      d->clJobs[size_t(iJob)].clstrError =
          tr("%1Error: '%2:%3': Can not create SDR driver record configuration '%4'!")
              .arg(TagError, Raw_Text(stDevice.stDevice.szManufacturer, sizeof stDevice.stDevice.szManufacturer),
                   Raw_Text(stDevice.stDevice.szSerial, sizeof stDevice.stDevice.szSerial), stJob.Name());
      d->ulSchedulerFlags |= 0x01;
    }
    // The driver's own rules, which the receiver description does not carry
    // (whether it joins FFT segments, ...): a job it refuses would fail at
    // every start.
    else if (!(clstrUnfit = Raw_Driver_Check_Record(stDriver, stCfg, stDevice.stDevice)).isEmpty())
      fnCannotRun(clstrUnfit);
    else if (stDriver.pfnZynDriver_StartRecord)
    {
      // A sweep slower than the margin still delivers: the run may take its
      // time limit plus the one sweep the driver plans.
      const quint32 ulPlannedMs = Raw_Driver_Plan_Record(stDriver, stCfg, stDevice.stDevice);
      stJob.tRunAllowanceMs = JobRules::Run_Allowance_Ms(stJob.stRecordCfg.stRange.ulDuration, ulPlannedMs);
      if (ulPlannedMs != 0)
        stJob.ulPlannedMs = ulPlannedMs;
      stDevice.tJobDeadline = tNow + stJob.tRunAllowanceMs;
      stJob.bRunAnswered = false;
      const int32_t iResult = stDriver.pfnZynDriver_StartRecord(&stCfg, &stDevice.iHandle);
      Raw_Job_Start_HandleReturn(iJob, iDriver, iDevice, iResult, QString());
      if (iResult == ZynDriver_Ok)
      {
        // Quiet from its start on; a loop's next run keeps the earlier time.
        StructRecordJob &stStarted = d->clJobs[size_t(iJob)];
        if (stStarted.tQuietSince < 0)
        {
          stStarted.tQuietSince = tNow;
          stStarted.bDelivered = false;
        }
        if (d->ulSchedulerFlags & 0x02)
          d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_SearchResults]);
        return;
      }
    }
    else
    {
      Raw_Job_Set_State(iJob, JobState_Failed, 3);
      d->clJobs[size_t(iJob)].clstrError = tr("%1Error: Driver not loaded!").arg(TagError);
      d->ulSchedulerFlags |= 0x01;
    }
    break;
  }
  default:
    Raw_Job_Set_State(iJob, JobState_Failed, 3);
    d->clJobs[size_t(iJob)].clstrError = tr("%1Error: Unsupported job type: %2!").arg(TagError, stJob.Name());
    d->ulSchedulerFlags |= 0x01;
    break;
  }
  // A failed start may have removed the slot already; the device entry stays.
  if (stDevice.ulRunSlot == stJob.stAssign.AssignRecordNr)
    Raw_Free_Slot(stDevice);
}

bool COndavisScheduler::Raw_Job_Fill_RecordCfg(int iJob, int iDriver, int iDevice, quint64 uiJobSeq)
{
  if (iJob < 0 || size_t(iJob) >= d->clJobs.size() || iDriver < 0 || size_t(iDriver) >= d->clDrivers.size())
    return false;
  StructZynDriverEntry &stDriver = *d->clDrivers[size_t(iDriver)];
  if (iDevice < 0 || iDevice >= stDriver.clDevices.size())
    return false;
  StructRecordJob &stJob = d->clJobs[size_t(iJob)];
  StructZynDeviceEntry &stDevice = stDriver.clDevices[iDevice];
  if (!Raw_Fill_SdrInfo(stDevice.stDevice, stJob.stSdr))
    return false;
  return Raw_Job_Build_RecordCfg(stJob, stDriver, stDevice.stDevice, stJob.stSdr, uiJobSeq, stDevice.stRecordCfg);
}

bool COndavisScheduler::Raw_Job_Build_RecordCfg(const StructRecordJob &stJob, StructZynDriverEntry &stDriver,
                                                const StructZynSdrDevice &stDevice, const StructMonitorSdrInfo &stSdr,
                                                quint64 uiJobSeq, StructZynRecordCfg &stCfg)
{
  if (!JobRules::Raw_Build_RecordCfg(stJob, stDevice, stSdr, stCfg))
    return false;
  stCfg.pUserData = &stDriver;
  stCfg.uiJobSeq = uiJobSeq;
  stCfg.pfnResult = &COndavisScheduler::Raw_Driver_ResultCallback;
  stCfg.pfnEvent = &COndavisScheduler::Raw_Driver_EventCallback;
  return true;
}

QString COndavisScheduler::Raw_Driver_Check_Record(const StructZynDriverEntry &stDriver,
                                                   const StructZynRecordCfg &stCfg, const StructZynSdrDevice &stDevice)
{
  if (!stDriver.pfnZynDriver_CheckRecord)
    return QString();
  const char *pszMessage = nullptr;
  const int32_t iResult = stDriver.pfnZynDriver_CheckRecord(&stCfg, &stDevice, &pszMessage);
  if (iResult == ZynDriver_Ok)
    return QString();
  // A refusal without a reason still says which code the driver gave.
  return pszMessage && *pszMessage ? QString::fromUtf8(pszMessage) : JobRules::Raw_Driver_Error_Text(iResult);
}

quint32 COndavisScheduler::Raw_Driver_Plan_Record(const StructZynDriverEntry &stDriver, const StructZynRecordCfg &stCfg,
                                                  const StructZynSdrDevice &stDevice)
{
  if (!stDriver.pfnZynDriver_PlanRecord)
    return 0;
  StructZynRecordPlan stPlan{};
  stPlan.iVersion = ZYN_RECORD_PLAN_VERSION;
  return stDriver.pfnZynDriver_PlanRecord(&stCfg, &stDevice, &stPlan) == ZynDriver_Ok ? stPlan.uiResultMs : 0;
}

QString COndavisScheduler::Raw_Driver_Check_Job(const StructRecordJob &stJob)
{
  for (const auto &pstDriver : d->clDrivers)
    for (const StructZynDeviceEntry &stDevice : pstDriver->clDevices)
    {
      if (!stDevice.stDevice.ucValid || stDevice.ulDeviceNr != stJob.stSdr.SdrNr)
        continue;
      StructMonitorSdrInfo stSdr{};
      Raw_Fill_SdrInfo(stDevice.stDevice, stSdr);
      StructZynRecordCfg stCfg{};
      // The sequence number the next start would take; nothing is started.
      quint64 uiNext = d->uiJobSequence + 1;
      if (uiNext == 0 || uiNext == ~quint64(0))
        uiNext = 1;
      if (!Raw_Job_Build_RecordCfg(stJob, *pstDriver, stDevice.stDevice, stSdr, uiNext, stCfg))
        return QString(); // the job's own rules have answered for it
      return Raw_Driver_Check_Record(*pstDriver, stCfg, stDevice.stDevice);
    }
  return QString();
}

void COndavisScheduler::Raw_Job_Start_HandleReturn(const int iJob, const int iDriver, const int iDevice,
                                                   const int iReturn, const QString &clstrDetail)
{
  if (iJob < 0 || size_t(iJob) >= d->clJobs.size() || iDriver < 0 || size_t(iDriver) >= d->clDrivers.size() ||
      iDevice < 0 || iDevice >= d->clDrivers[size_t(iDriver)]->clDevices.size())
  {
    qWarning("Internal error, invalid driver/sdr/job indexes");
    return;
  }
  const StructZynSdrDevice &stDescriptor = d->clDrivers[size_t(iDriver)]->clDevices[iDevice].stDevice;
  const QString clstrHw = Raw_Text(stDescriptor.szManufacturer, sizeof stDescriptor.szManufacturer);
  const QString clstrSer = Raw_Text(stDescriptor.szSerial, sizeof stDescriptor.szSerial);
  StructRecordJob &stJob = d->clJobs[size_t(iJob)];
  const QString clstrName = stJob.Name();
  const quint32 ulAssignNr = stJob.stAssign.AssignRecordNr;
  const QString clstrReturn = clstrDetail.isEmpty() ? QString::number(iReturn) : clstrDetail;
  const QString clstrMessage = tr("%1Error: '%2:%3': Can not start record '%4' (Return: %5)!")
                                   .arg(TagError, clstrHw, clstrSer, clstrName, clstrReturn);

  bool bStopped = true;
  if (iReturn == ZynDriver_Ok)
  {
    stJob.ucFailureCount = 0;
    stJob.tEarliestStart = -1;
    if (!stJob.clstrError.isEmpty())
    {
      stJob.clstrError.clear();
      d->ulSchedulerFlags |= 0x01;
    }
    Raw_Job_Set_State(iJob, JobState_Running, stJob.ucState == JobState_Ready ? -128 : 0);
    return;
  }
  if (iReturn == ZynDriver_UnknownDriverHandle)
  {
    bStopped = Raw_Job_Stop_by_Index(iJob, 2);
    d->clJobs[size_t(iJob)].clstrError = clstrMessage;
    d->ulSchedulerFlags |= 0x03;
  }
  else
  {
    if (iReturn != ZynDriver_RecordRunning && stJob.ucFailureCount < 255)
      ++stJob.ucFailureCount;
    const quint8 ucFailures = stJob.ucFailureCount;
    if (ucFailures < PermanentFailures)
    {
      bStopped = Raw_Job_Stop_by_Index(iJob, 5);
      StructRecordJob &stStopped = d->clJobs[size_t(iJob)];
      stStopped.clstrError = clstrMessage;
      if (!stStopped.IsTemporary())
      {
        // A real pause before the next try, growing with the failures.
        const qint64 llBackOff = std::min<qint64>(BackOffStepMs * std::max<quint8>(ucFailures, 1), BackOffMaxMs);
        stStopped.tEarliestStart = d->clClock.Steady() + llBackOff;
      }
    }
    else
    {
      bStopped = Raw_Job_Stop_by_Index(iJob, 1);
      d->clJobs[size_t(iJob)].clstrError =
          tr("%1Error: '%2:%3': Permanently disabled job: Can not start '%4' (Return: %5)!")
              .arg(TagError, clstrHw, clstrSer, clstrName, clstrReturn);
    }
    d->ulSchedulerFlags |= 0x01;
  }
  if (!bStopped)
    Raw_Job_Stop_Clean_Lonly_SdrAssignment(ulAssignNr);
}

bool COndavisScheduler::Raw_Job_Stop_by_Index(const int iJob, const unsigned char ucReason)
{
  if (iJob < 0 || size_t(iJob) >= d->clJobs.size())
  {
    qWarning("Error, job index is invalid (%d/%d)", iJob, int(d->clJobs.size()));
    return false;
  }
  StructRecordJob &stJob = d->clJobs[size_t(iJob)];
  quint8 ucNewState = Raw_Stop_State(stJob, ucReason);
  Raw_Job_Reset_Evaluator(stJob);

  int iDriver = -1, iDevice = -1;
  if (Raw_Find_Device(stJob.stSdr, iDriver, iDevice))
  {
    StructZynDriverEntry &stDriver = *d->clDrivers[size_t(iDriver)];
    StructZynDeviceEntry &stDevice = stDriver.clDevices[iDevice];
    if (stDevice.ulRunSlot == stJob.stAssign.AssignRecordNr)
    {
      if (stDriver.pfnZynDriver_StopRecord)
      {
        const int32_t iResult = stDriver.pfnZynDriver_StopRecord(stDevice.iHandle, 1);
        if (iResult != ZynDriver_Ok)
          Slot_Save_Status(
              tr("%1Error: '%2:%3': Can not stop record '%4' (Return: %5)!")
                  .arg(TagError, Raw_Text(stDevice.stDevice.szManufacturer, sizeof stDevice.stDevice.szManufacturer),
                       Raw_Text(stDevice.stDevice.szSerial, sizeof stDevice.stDevice.szSerial), stJob.Name())
                  .arg(iResult),
              RecordAction_Job, RecordResult_Error);
      }
      Raw_Free_Slot(stDevice);
    }
  }
  else if (stJob.ucState != JobState_Loaded && stJob.ucState != JobState_Failed)
    ucNewState = JobState_NoSdr;

  Raw_Job_Stop_Clean_Lonly_SdrAssignment(stJob.stAssign.AssignRecordNr);
  stJob.tNextPeriodic = -1;
  stJob.tLastStart = -1;
  stJob.ucStartCount = 0;
  Raw_Job_Set_State(iJob, ucNewState, static_cast<signed char>(ucReason));
  return true;
}

void COndavisScheduler::Raw_Job_Stop_Clean_Lonly_SdrAssignment(const unsigned int ulAssignNr)
{
  for (const auto &pstDriver : d->clDrivers)
    for (StructZynDeviceEntry &stDevice : pstDriver->clDevices)
    {
      if (stDevice.ulRunSlot != ulAssignNr)
        continue;
      if (pstDriver->pfnZynDriver_StopRecord)
        pstDriver->pfnZynDriver_StopRecord(stDevice.iHandle, 1);
      Raw_Free_Slot(stDevice);
      qWarning("Lonly job on SDR clean up (%s: %u)!", qUtf8Printable(pstDriver->Name()), ulAssignNr);
    }
}

void COndavisScheduler::Raw_Job_Stop_All()
{
  if (!d)
    return;
  for (int i = 0; i < 1000 && !d->clJobs.empty(); ++i)
    Raw_Job_Delete(0);
  // The temporary job went with the others; a half-received one goes too.
  d->clTempJob.clear();
  d->bTempJobRuns = false;
}

bool COndavisScheduler::Raw_Find_Job(quint64 uiJobSeq, int *piDriver, int *piDevice, int *piJob) const
{
  for (size_t i = 0; i < d->clDrivers.size(); ++i)
  {
    const StructZynDriverEntry &stDriver = *d->clDrivers[i];
    for (qsizetype k = 0; k < stDriver.clDevices.size(); ++k)
    {
      const StructZynDeviceEntry &stDevice = stDriver.clDevices[k];
      if (!stDevice.stDevice.ucValid || stDevice.stRecordCfg.uiJobSeq != uiJobSeq)
        continue;
      *piDriver = int(i);
      *piDevice = int(k);
      if (stDevice.ulRunSlot == 0)
        return false;
      *piJob = Raw_Find_Job_Index(stDevice.ulRunSlot);
      return *piJob >= 0;
    }
  }
  *piDriver = *piDevice = *piJob = -1;
  return false;
}
