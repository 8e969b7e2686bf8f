// The jobs' side of the event watching: the entries of the device
// configuration's event assignments, handed to the evaluator every job owns,
// the evaluation of every measurement record, and the timed closing of
// windows and periods that the worker does in place of the evaluators' timers.
#include "CCardevoEvent.h"
#include "COndavisScheduler.h"
#include "SchedulerData.h"
#include "SchedulerEvents.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <new>

namespace
{
std::vector<SchedulerEvents::StructEventJob> EventJobs(std::vector<StructRecordJob> &clJobs)
{
  std::vector<SchedulerEvents::StructEventJob> clEventJobs;
  clEventJobs.reserve(clJobs.size());
  for (StructRecordJob &stJob : clJobs)
    clEventJobs.push_back({&stJob.stRecordCfg, &stJob.stAssign, &stJob.stSdr, stJob.pclEvaluator.get()});
  return clEventJobs;
}
} // namespace

bool COndavisScheduler::Raw_Events_Build(const QList<StructMonitorEventCfg> &clEventCfgs,
                                         const QList<StructMonitorAssignEvent> &clAssignEvents,
                                         QList<StructMonitorSdrInfo> &clSdrs)
{
  std::vector<StructMonitorSdrInfo> clSdrInfos(clSdrs.cbegin(), clSdrs.cend());
  std::vector<size_t> clMarked;
  d->clNewEvents.clear();
  const QString clstrError = SchedulerEvents::Raw_Build_Events(
      std::vector<StructMonitorAssignEvent>(clAssignEvents.cbegin(), clAssignEvents.cend()),
      std::vector<StructMonitorEventCfg>(clEventCfgs.cbegin(), clEventCfgs.cend()), clSdrInfos, EventJobs(d->clNewJobs),
      d->clNewEvents, &clMarked);
  if (!clstrError.isEmpty())
  {
    // Reported with the load's other errors (action 3): a report of its own
    // would be withdrawn by the load's final report.
    if (!d->clstrConfigError.isEmpty())
      d->clstrConfigError += QLatin1Char('\n');
    d->clstrConfigError += clstrError;
    d->clNewEvents.clear();
    return false;
  }

  // The viewer learns which receivers an event watches.
  std::sort(clMarked.begin(), clMarked.end());
  clMarked.erase(std::unique(clMarked.begin(), clMarked.end()), clMarked.end());
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  for (const size_t uiIndex : clMarked)
  {
    clSdrs[qsizetype(uiIndex)] = clSdrInfos[uiIndex];
    if (!d->pclLink)
      continue;
    std::memset(static_cast<void *>(pstRecord.get()), 0, sizeof *pstRecord);
    pstRecord->eKind = MonitorFileFormat_SdrInfo;
    pstRecord->stSdrInfo = clSdrInfos[uiIndex];
    Raw_Link_Write(*pstRecord);
  }
  return true;
}

void COndavisScheduler::Raw_Events_Merge()
{
  // Finished events go to the viewer and into the result file.
  SchedulerEvents::Raw_Events_Merge(d->clNewEvents, d->clActiveEvents, EventJobs(d->clJobs),
                                    &COndavisScheduler::Raw_Event_Callback, this);
  d->clNewEvents.clear();
}

bool COndavisScheduler::Raw_Job_Create_Evaluator(StructRecordJob &stJob)
{
  if (stJob.pclEvaluator)
    return true;
  CCardevoEvent *pclEvaluator = new (std::nothrow) CCardevoEvent;
  if (!pclEvaluator)
    return false;
  stJob.pclEvaluator.reset(pclEvaluator);
  return true;
}

void COndavisScheduler::Raw_Job_Reset_Evaluator(StructRecordJob &stJob)
{
  if (stJob.pclEvaluator)
    stJob.pclEvaluator->Raw_Reset_Items();
}

void COndavisScheduler::Raw_Evaluate_Events(int iJob, const StructZynRecordResult &stResult,
                                            StructMonitorFileFormat &stRecord, qint64 tNow)
{
  if (iJob < 0 || size_t(iJob) >= d->clJobs.size() || stRecord.eKind != MonitorFileFormat_Measurement)
    return;
  CCardevoEvent *pclEvaluator = d->clJobs[size_t(iJob)].pclEvaluator.get();
  if (!pclEvaluator)
    return;
  // The record holds the block's values as the driver sent them.
  StructMeasurementSpectrum &stSpectrum = stRecord.stMeasurement.stSpectrum;
  StructSpectrumAnalysis &stAnalysis = d->stAnalysis;
  stAnalysis.pfValues = stSpectrum.afValues;
  stAnalysis.ulCount = std::min<quint32>(stSpectrum.ulValueCount, MEASUREMENT_SPECTRUM_VALUES);
  stAnalysis.ullStart = stResult.ullStartHz;
  stAnalysis.ullStop = stResult.ullStopHz;
  stAnalysis.Clear();
  pclEvaluator->Raw_Evaluate(SchedulerEvents::Raw_Event_Input(stResult), stRecord.stMeasurement, stAnalysis, tNow);
}

void COndavisScheduler::Raw_Close_Event_Windows(qint64 tNow)
{
  for (StructRecordJob &stJob : d->clJobs)
  {
    if (!stJob.pclEvaluator)
      continue;
    SchedulerEvents::Raw_Close_Windows(*stJob.pclEvaluator, tNow);
    // An evaluator starts and stops its timer through queued calls, which
    // the worker (no event loop) never takes: dropped here, or they pile up
    // for as long as the job lives.
    for (QObject *pclChild : stJob.pclEvaluator->children())
      QCoreApplication::removePostedEvents(pclChild, QEvent::MetaCall);
  }
}
