// Driver results and events: the callbacks copy them into bounded queues on
// the driver's thread; the worker turns results into measurement records and
// events into stopped jobs.
#include "COndavisScheduler.h"
#include "CountText.h"
#include "JobRules.h"
#include "SchedulerData.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace
{
constexpr int ItemsPerWakeUp = 64;
// A worker that cannot keep up loses the newest items, counted, instead of
// the process running out of memory (a queued result holds up to 48 KiB).
constexpr size_t MaxQueuedResults = 512;
constexpr size_t MaxQueuedEvents = 1024;
constexpr qint64 ResultAnswerMs = 15000; // a running job's next result is due within this time
constexpr qint64 SilentPeriods = 3;      // a job quiet for longer than this many periods delivers nothing

COndavisScheduler *Raw_Owner(void *pUserData)
{
  const auto *pstEntry = static_cast<const StructZynDriverEntry *>(pUserData);
  if (!pstEntry || pstEntry->ulMagic != ZYN_DRIVER_ENTRY_MAGIC)
    return nullptr;
  return pstEntry->pclOwner;
}
} // namespace

void COndavisScheduler::Raw_Driver_ResultCallback(void *pUserData, uint64_t uiJobSeq,
                                                  const StructZynRecordResult *pResult)
{
  COndavisScheduler *pclOwner = Raw_Owner(pUserData);
  if (!pclOwner || !pResult || !pclOwner->d || !pclOwner->d->bCallbacksOpen.load())
    return;
  StructSchedulerData *d = pclOwner->d;
  // The value arrays are the driver's until its next result: copy them now.
  StructQueuedResult stItem;
  stItem.uiJobSeq = uiJobSeq;
  stItem.stResult = *pResult;
  stItem.tClockOffset = d->clClock.Offset_Now();
  const int iBlocks = std::min<int>(pResult->ucBlockCount, 3);
  for (int i = 0; i < 3; ++i)
  {
    StructZynValueBlock &stBlock = stItem.stResult.aBlock[i];
    if (i < iBlocks && pResult->ucValid && stBlock.pfValues && stBlock.uiCount <= MEASUREMENT_SPECTRUM_VALUES)
      stItem.afValues[i].assign(stBlock.pfValues, stBlock.pfValues + stBlock.uiCount);
    stBlock.pfValues = nullptr; // set again to the copy when the worker takes the item
  }
  {
    QMutexLocker clLock(&d->clSchedulerMutex);
    if (d->clDriverResults.size() >= MaxQueuedResults)
    {
      ++d->ullDroppedResults;
      return;
    }
    d->clDriverResults.push_back(std::move(stItem));
  }
  d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_Results]);
}

void COndavisScheduler::Raw_Driver_EventCallback(void *pUserData, uint64_t uiJobSeq, const StructZynRecordEvent *pEvent)
{
  COndavisScheduler *pclOwner = Raw_Owner(pUserData);
  if (!pclOwner || !pEvent || !pclOwner->d || !pclOwner->d->bCallbacksOpen.load())
    return;
  StructSchedulerData *d = pclOwner->d;
  StructQueuedEvent stItem;
  stItem.uiJobSeq = uiJobSeq;
  stItem.stEvent = *pEvent;
  if (pEvent->pszMessage)
    stItem.clstrMessage = QString::fromUtf8(pEvent->pszMessage, int(qstrnlen(pEvent->pszMessage, 4096)));
  stItem.stEvent.pszMessage = nullptr; // the driver's text is reused; the copy above counts
  {
    QMutexLocker clLock(&d->clSchedulerMutex);
    if (d->clDriverEvents.size() >= MaxQueuedEvents)
    {
      ++d->ullDroppedEvents;
      return;
    }
    d->clDriverEvents.push_back(std::move(stItem));
  }
  d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_DriverEvents]);
}

void COndavisScheduler::Raw_Report_Dropped()
{
  quint64 ullResults = 0, ullEvents = 0;
  {
    QMutexLocker clLock(&d->clSchedulerMutex);
    std::swap(ullResults, d->ullDroppedResults);
    std::swap(ullEvents, d->ullDroppedEvents);
  }
  d->ullResultsLostTotal += ullResults;
  if (ullResults != 0 || ullEvents != 0)
    // Two counts in one line: each after a colon, right for any number.
    Slot_Save_Status(
        tr("%1Warning: the recorder can not keep up! Driver results dropped: %2, driver events dropped: %3")
            .arg(QStringLiteral("<WARNING>"))
            .arg(ullResults)
            .arg(ullEvents),
        RecordAction_Internal, RecordResult_Error);
  // Overloaded results: the first at once, then at most one line a minute.
  constexpr qint64 OverloadReportMs = 60000;
  const qint64 tNow = d->clClock.Steady();
  if (!d->clOverloads.empty() && (d->tOverloadReported == 0 || tNow - d->tOverloadReported >= OverloadReportMs))
  {
    // Each receiver and job with its own count, one line each.
    QStringList clstrlLines;
    for (const StructSchedulerData::StructOverloadCount &stCount : std::exchange(d->clOverloads, {}))
      clstrlLines.append(Count_Translate("COndavisScheduler",
                                         QT_TRANSLATE_N_NOOP("COndavisScheduler",
                                                             "%1Warning: receiver %2 was overloaded: results of job "
                                                             "'%3' measured with its input beyond its range (%n), "
                                                             "their levels are not valid!"),
                                         stCount.ullResults)
                             .arg(QStringLiteral("<WARNING>"), stCount.clstrReceiver, stCount.clstrJob));
    Slot_Save_Status(clstrlLines.join(QLatin1Char('\n')), RecordAction_Internal, RecordResult_Error);
    d->tOverloadReported = tNow;
  }
  if (d->ullLateResults == 0)
    return;
  // Results the driver never delivered: a gap in the job's pace.
  const quint64 ullLate = std::exchange(d->ullLateResults, 0);
  Slot_Save_Status(Count_Translate("COndavisScheduler",
                                   QT_TRANSLATE_N_NOOP("COndavisScheduler",
                                                       "%1Warning: results late or dropped (%n); the longest gap was "
                                                       "%2 ms where the job '%3' plans a result every %4 ms!"),
                                   ullLate)
                       .arg(QStringLiteral("<WARNING>"))
                       .arg(d->tLateGapMs)
                       .arg(d->clstrLateJob)
                       .arg(d->ulLatePeriodMs),
                   RecordAction_Internal, RecordResult_Error);
  d->tLateGapMs = 0;
}

void COndavisScheduler::Raw_Check_Result_Pace(int iJob, const StructZynRecordResult &stResult)
{
  // The driver stamps its results with the wall clock: taken back to the
  // steady time base, a step of the clock between two results is no gap.
  const CResultPace::StructVerdict stVerdict =
      d->clResultPace.Feed(d->stCurrentResult.uiJobSeq, stResult.tStart - d->stCurrentResult.tClockOffset,
                           stResult.uiPlannedMs, stResult.uiMeasureTimeMs);
  if (stVerdict.ulMissed == 0)
    return;
  d->ullLateResults += stVerdict.ulMissed;
  d->ullResultsLostTotal += stVerdict.ulMissed;
  if (stVerdict.tGapMs > d->tLateGapMs)
  {
    d->tLateGapMs = stVerdict.tGapMs;
    d->ulLatePeriodMs = stVerdict.ulPeriodMs;
    d->clstrLateJob = d->clJobs[size_t(iJob)].Name();
  }
}

bool COndavisScheduler::Raw_Process_Results()
{
  d->ulSchedulerFlags = 0;
  QMutexLocker clLock(&d->clSchedulerMutex);
  for (int i = 0; i < ItemsPerWakeUp && !d->clDriverResults.empty(); ++i)
  {
    d->stCurrentResult = std::move(d->clDriverResults.front());
    d->clDriverResults.pop_front();
    clLock.unlock();
    for (int k = 0; k < 3; ++k)
      d->stCurrentResult.stResult.aBlock[k].pfValues =
          d->stCurrentResult.afValues[k].empty() ? nullptr : d->stCurrentResult.afValues[k].data();
    Raw_Process_Result();
    clLock.relock();
  }
  if (!d->clDriverResults.empty())
    d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_Results]);
  clLock.unlock();
  Raw_Report_Dropped();
  Raw_Job_Scheduler(d->clClock.Steady(), d->ulSchedulerFlags);
  return true;
}

void COndavisScheduler::Raw_Process_Result()
{
  const qint64 tNow = d->clClock.Steady();
  int iDriver = -1, iDevice = -1, iJob = -1;
  if (!Raw_Find_Job(d->stCurrentResult.uiJobSeq, &iDriver, &iDevice, &iJob))
    return;
  if (d->clJobs[size_t(iJob)].ucState != JobState_Running)
    return;
  StructZynDeviceEntry &stDevice = d->clDrivers[size_t(iDriver)]->clDevices[iDevice];
  const StructZynRecordResult &stResult = d->stCurrentResult.stResult;
  // The receiver answers: a run stopped at its end now is no hang.
  d->clJobs[size_t(iJob)].ucHangCount = 0;
  d->clJobs[size_t(iJob)].bRunAnswered = true;
  // The run may end with the result that passes its time limit: the time
  // per result the driver reports counts as one planned result, once. Results
  // never hold the receiver beyond that.
  if (stResult.uiPlannedMs != 0 && stDevice.ulRunSlot != 0)
  {
    StructRecordJob &stRunning = d->clJobs[size_t(iJob)];
    const qint64 tAllowance =
        JobRules::Run_Allowance_Ms(stRunning.stRecordCfg.stRange.ulDuration, stResult.uiPlannedMs);
    if (tAllowance > stRunning.tRunAllowanceMs && stRunning.tLastStart > 0)
    {
      stRunning.tRunAllowanceMs = tAllowance;
      stDevice.tJobDeadline = std::max(stDevice.tJobDeadline, stRunning.tLastStart + tAllowance);
    }
  }

  const quint8 ucType = d->clJobs[size_t(iJob)].stRecordCfg.RecordCfgType;
  bool bDelivered = false;
  if (stResult.ucValid == 1)
    Raw_Check_Result_Pace(iJob, stResult);
  if (stResult.ucValid == 1 && (ucType == RecordCfgType_Spectrum || ucType == RecordCfgType_SpectrumCentre))
  {
    const quint8 ucDetector = d->clJobs[size_t(iJob)].stRecordCfg.stRange.ucDetector;
    const quint32 ulMarker = (quint16(stDevice.stDevice.aFftRow[0].sFlags) & 0x0004) ? 1 : 0;
    const bool bComplete = Raw_Check_Measured(iJob, stResult, ucDetector);
    // Every used block is a record of its own; none overwrites another.
    for (int k = 0; k < (bComplete ? std::min<int>(stResult.ucBlockCount, 3) : 0); ++k)
    {
      const StructZynValueBlock &stBlock = stResult.aBlock[k];
      const quint8 ucSubKind = JobRules::Raw_Block_SubKind(stBlock.iKind, ucDetector);
      if (ucSubKind == 0 || stBlock.uiCount > MEASUREMENT_SPECTRUM_VALUES || (stBlock.uiCount && !stBlock.pfValues))
        continue;
      JobRules::Raw_Fill_Measurement(d->clJobs[size_t(iJob)], stResult, stBlock, ucSubKind, ulMarker, *d->pstRecord);
      Raw_Evaluate_Events(iJob, stResult, *d->pstRecord, d->clClock.Wall());
      Raw_Deliver_Record(*d->pstRecord);
      bDelivered = true;
    }
  }
  if (bDelivered && (stResult.uiFlags & ZYN_RESULT_FLAG_OVERLOAD))
  {
    const StructRecordJob &stJob = d->clJobs[size_t(iJob)];
    const QString clstrReceiver = QStringLiteral("%1:%2").arg(
        QString::fromUtf8(stJob.stSdr.SdrHw, int(qstrnlen(stJob.stSdr.SdrHw, sizeof stJob.stSdr.SdrHw))),
        QString::fromUtf8(stJob.stSdr.SdrSer, int(qstrnlen(stJob.stSdr.SdrSer, sizeof stJob.stSdr.SdrSer))));
    const QString clstrJob = stJob.Name();
    auto it = std::find_if(d->clOverloads.begin(), d->clOverloads.end(),
                           [&](const StructSchedulerData::StructOverloadCount &stCount)
                           { return stCount.clstrReceiver == clstrReceiver && stCount.clstrJob == clstrJob; });
    if (it == d->clOverloads.end())
      it = d->clOverloads.insert(d->clOverloads.end(), {clstrReceiver, clstrJob, 0});
    ++it->ullResults;
  }
  if (stResult.uiPlannedMs != 0)
    d->clJobs[size_t(iJob)].ulPlannedMs = stResult.uiPlannedMs;
  if (bDelivered)
  {
    StructRecordJob &stJob = d->clJobs[size_t(iJob)];
    stJob.tQuietSince = tNow;
    stJob.bDelivered = true;
    if (stJob.bSilent)
    {
      stJob.bSilent = false;
      Raw_Publish_Silence(iJob, tNow);
    }
  }

  if (stResult.ucLast)
  {
    d->clResultPace.Forget(d->stCurrentResult.uiJobSeq);
    if ((d->clJobs[size_t(iJob)].stAssign.ucRunType & 0x07) == AssignRunType_Periodic)
    {
      Raw_Job_Next_Periodic(iJob, tNow);
      // The wait for the next period is no silence; each run is judged alone.
      d->clJobs[size_t(iJob)].tQuietSince = -1;
    }
    Raw_Job_Set_State(iJob, JobState_Ready, -128);
    stDevice.stRecordCfg = StructZynRecordCfg{};
    stDevice.ulRunSlot = 0;
    stDevice.iHandle = 0;
    stDevice.tJobDeadline = 0;
  }
}

bool COndavisScheduler::Raw_Check_Measured(int iJob, const StructZynRecordResult &stResult, quint8 ucDetector)
{
  quint32 ulUnmeasured = 0, ulBins = 0;
  for (int k = 0; k < std::min<int>(stResult.ucBlockCount, 3); ++k)
  {
    const StructZynValueBlock &stBlock = stResult.aBlock[k];
    if (JobRules::Raw_Block_SubKind(stBlock.iKind, ucDetector) == 0)
      continue;
    ulUnmeasured += JobRules::Raw_Unmeasured_Bins(stBlock);
    ulBins += stBlock.uiCount;
  }
  if (ulUnmeasured == 0)
    return true;
  // Reported (status and log) once for each run of the job, not for each result.
  if (std::exchange(d->uiUnmeasuredJobSeq, d->stCurrentResult.uiJobSeq) != d->stCurrentResult.uiJobSeq)
    Slot_Save_Status(tr("%1Warning: job '%2' delivered a result with %3 of %4 bins not measured; it was neither "
                        "stored nor sent!")
                         .arg(QStringLiteral("<WARNING>"), d->clJobs[size_t(iJob)].Name())
                         .arg(ulUnmeasured)
                         .arg(ulBins),
                     RecordAction_Internal, RecordResult_Error);
  return false;
}

bool COndavisScheduler::Raw_Process_Events()
{
  d->ulSchedulerFlags = 0;
  d->clstrConfigError.clear();
  QMutexLocker clLock(&d->clSchedulerMutex);
  for (int i = 0; i < ItemsPerWakeUp && !d->clDriverEvents.empty(); ++i)
  {
    d->stCurrentEvent = std::move(d->clDriverEvents.front());
    d->clDriverEvents.pop_front();
    clLock.unlock();
    const qint32 iCode = d->stCurrentEvent.stEvent.iCode;
    if (iCode != 0)
    {
      int iDriver = -1, iDevice = -1, iJob = -1;
      if (d->stCurrentEvent.uiJobSeq != 0 && Raw_Find_Job(d->stCurrentEvent.uiJobSeq, &iDriver, &iDevice, &iJob))
      {
        Raw_Job_Stop_by_Index(iJob, 5);
        Raw_Job_Start_HandleReturn(iJob, iDriver, iDevice, iCode, d->stCurrentEvent.clstrMessage);
      }
      if (iCode == ZynDriver_UnknownDriverHandle)
        d->ulSchedulerFlags |= 0x02;
    }
    clLock.relock();
  }
  if (!d->clDriverEvents.empty())
    d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_DriverEvents]);
  clLock.unlock();
  Raw_Report_Dropped();
  if (d->ulSchedulerFlags & 0x02)
    d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_SearchResults]);
  Raw_Job_Scheduler(d->clClock.Steady(), d->ulSchedulerFlags);
  return true;
}

void COndavisScheduler::Raw_Check_Silent_Jobs(qint64 tNow)
{
  // Receivers (SdrNr) a viewer's temporary job has taken.
  QList<quint32> clTemporary;
  for (const StructRecordJob &stJob : d->clJobs)
    if (stJob.IsTemporary() && (stJob.ucState == JobState_Running || stJob.ucState == JobState_Ready))
      clTemporary.append(stJob.stAssign.SdrNr);
  for (size_t i = 0; i < d->clJobs.size(); ++i)
  {
    StructRecordJob &stJob = d->clJobs[i];
    if (stJob.ucState != JobState_Running && stJob.ucState != JobState_Ready)
      continue;
    // A few of the job's periods, but never less than a run's start may take.
    const qint64 tPeriod =
        stJob.ulPlannedMs != 0 ? qint64(stJob.ulPlannedMs) : qint64(stJob.stRecordCfg.stRange.ulMeasureTime);
    const qint64 tPeriods = std::max(SilentPeriods * tPeriod, ResultAnswerMs);
    const bool bPaused = !stJob.IsTemporary() && clTemporary.contains(stJob.stAssign.SdrNr);
    if (bPaused)
    {
      // Held on purpose: neither quiet nor waiting, and judged afresh once
      // its receiver is back. The editor's turns count as no wait: after a
      // long pause, the first pass without the editor's job (an edit the
      // receiver refused) would name the whole pause a wait for the receiver.
      stJob.tQuietSince = -1;
      stJob.tPassedOverSince = -1;
      stJob.ucPassedOver = 0;
      stJob.ulHolderNr = MONITOR_NR_TEMPORARY;
    }
    const bool bWaiting = !bPaused && stJob.ucState == JobState_Ready && stJob.ucPassedOver >= 2 &&
                          tNow - stJob.tPassedOverSince > tPeriods;
    // Before its first measurement a job has the time its run may take (a
    // slow sweep is no silence); after it, a few of its periods.
    const qint64 tLimit = stJob.bDelivered ? tPeriods : std::max(stJob.tRunAllowanceMs, ResultAnswerMs);
    const bool bSilent = !bPaused && !bWaiting && stJob.tQuietSince >= 0 && tNow - stJob.tQuietSince > tLimit;
    if (bSilent == stJob.bSilent && bWaiting == stJob.bWaiting && bPaused == stJob.bPaused)
      continue;
    stJob.bSilent = bSilent;
    stJob.bWaiting = bWaiting;
    stJob.bPaused = bPaused;
    Raw_Publish_Silence(int(i), tNow);
  }
}

void COndavisScheduler::Raw_Publish_Silence(int iJob, qint64 tNow)
{
  StructRecordJob &stJob = d->clJobs[size_t(iJob)];
  if (stJob.bSilent)
    qWarning("Job '%s' has delivered no result for %lld s", qUtf8Printable(stJob.Name()),
             static_cast<long long>((tNow - stJob.tQuietSince) / 1000));
  else if (stJob.bWaiting)
    qWarning("Job '%s' has waited %lld s for its receiver, which job '%s' keeps", qUtf8Printable(stJob.Name()),
             static_cast<long long>((tNow - stJob.tPassedOverSince) / 1000), qUtf8Printable(Raw_Holder_Name(stJob)));
  else if (stJob.bPaused)
    qInfo("Job '%s' is paused while a temporary job has its receiver", qUtf8Printable(stJob.Name()));
  else
    qInfo("Job '%s' delivers results again", qUtf8Printable(stJob.Name()));
  const quint64 ullVisible = Raw_Job_Visible_Status(stJob);
  if (ullVisible != stJob.stAssign.ullVisibleStatus)
  {
    stJob.stAssign.ullVisibleStatus = ullVisible;
    Raw_Job_Send_Assignment(stJob);
  }
  // The summary names the quiet jobs; a report without an action brings it out.
  Slot_Save_Status(QString(), RecordAction_None, RecordResult_Ok);
}

QString COndavisScheduler::Raw_Holder_Name(const StructRecordJob &stJob) const
{
  const int iHolder = Raw_Find_Job_Index(stJob.ulHolderNr);
  return iHolder >= 0 ? d->clJobs[size_t(iHolder)].Name() : QString::number(stJob.ulHolderNr);
}

void COndavisScheduler::Raw_Fill_Status_Snapshot(StructStatusSnapshot &stSnapshot) const
{
  for (const StructRecordJob &stJob : d->clJobs)
  {
    StructStatusJob stItem;
    stItem.clstrName = stJob.Name();
    stItem.clstrReceiver = QStringLiteral("%1:%2").arg(
        QString::fromUtf8(stJob.stSdr.SdrHw, int(qstrnlen(stJob.stSdr.SdrHw, sizeof stJob.stSdr.SdrHw))),
        QString::fromUtf8(stJob.stSdr.SdrSer, int(qstrnlen(stJob.stSdr.SdrSer, sizeof stJob.stSdr.SdrSer))));
    stItem.eState = stJob.ucState;
    stItem.ulAssignRecordNr = stJob.stAssign.AssignRecordNr;
    stItem.ulSdrNr = stJob.stAssign.SdrNr;
    stItem.bSilent = stJob.bSilent;
    stItem.bWaiting = stJob.bWaiting;
    if (stJob.bWaiting)
      stItem.clstrHolder = Raw_Holder_Name(stJob);
    stSnapshot.clJobs.append(stItem);
  }
  stSnapshot.ullResultsLost = d->ullResultsLostTotal.load();
  for (const auto &pstDriver : d->clDrivers)
    for (const StructZynDeviceEntry &stDevice : pstDriver->clDevices)
      if (stDevice.stDevice.ucValid)
        stSnapshot.clstrlPresentDevices.append(QStringLiteral("%1:%2").arg(
            QString::fromUtf8(stDevice.stDevice.szManufacturer,
                              int(qstrnlen(stDevice.stDevice.szManufacturer, sizeof stDevice.stDevice.szManufacturer))),
            QString::fromUtf8(stDevice.stDevice.szSerial,
                              int(qstrnlen(stDevice.stDevice.szSerial, sizeof stDevice.stDevice.szSerial)))));
}
