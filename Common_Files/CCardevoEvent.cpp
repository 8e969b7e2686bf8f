#include "CCardevoEvent.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <cstring>
#include <limits>

// A finished event waiting for the callback, with what the callback gets.
struct CCardevoEvent::StructPendingEvent
{
  EventCallback pCallback;
  void *pUser;
  StructMonitorFileFormat stEvent;
  bool bHasMeasurement;
  StructMonitorFileFormat stMeasurement;
};

StructEventWatch::StructEventWatch()
{
  std::memset(&stEventCfg, 0, sizeof(stEventCfg));
  std::memset(&stAssignEvent, 0, sizeof(stAssignEvent));
  ucReportFlags = 0;
  ulSecondNr = 0;
  ucMode = EventWatch_EveryHit;
  std::memset(&stCollected, 0, sizeof(stCollected));
  std::memset(&stTrigger, 0, sizeof(stTrigger));
}

StructEventWatch::~StructEventWatch() = default;

CCardevoEvent::CCardevoEvent(QObject *pParent) : QObject(pParent), m_pTimer(new QTimer(this))
{
  std::memset(&m_stRecord, 0, sizeof(m_stRecord));
  m_clClock = [] { return QDateTime::currentMSecsSinceEpoch(); };
  m_pTimer->setTimerType(Qt::VeryCoarseTimer);
  m_pTimer->setInterval(EVENT_CHECK_INTERVAL_MS);
  // Queued both ways: Timer_Start comes from the evaluation under the lock.
  connect(this, &CCardevoEvent::Timer_Start, m_pTimer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
  connect(m_pTimer, &QTimer::timeout, this, &CCardevoEvent::Timer_Check_Event, Qt::QueuedConnection);
}

CCardevoEvent::~CCardevoEvent() = default;

CCardevoEvent::CLock::CLock(CCardevoEvent &clEvent) : m_clEvent(clEvent)
{
  m_clEvent.m_clMutex.lock();
}

CCardevoEvent::CLock::~CLock()
{
  m_clEvent.m_clMutex.unlock();
  m_clEvent.Raw_DeliverEvents();
}

void CCardevoEvent::SetClock(Clock clClock)
{
  QMutexLocker clLocker(&m_clMutex);
  m_clClock = std::move(clClock);
}

void CCardevoEvent::SetCallback(EventCallback pCallback, void *pUser)
{
  m_pCallback = pCallback;
  m_pUser = pUser;
}

void CCardevoEvent::Raw_StartTimer()
{
  if (m_bRunning)
    return;
  m_bRunning = true;
  emit Timer_Start();
}

void CCardevoEvent::Raw_StopTimer()
{
  m_bRunning = false;
  if (QThread::currentThread() == m_pTimer->thread())
    m_pTimer->stop();
  else
    QMetaObject::invokeMethod(m_pTimer, &QTimer::stop, Qt::QueuedConnection);
}

void CCardevoEvent::Timer_Check_Event()
{
  CLock clLock(*this);
  if (!Raw_CheckAll(m_clClock() - EVENT_CHECK_DELAY_MS))
    Raw_StopTimer();
}

bool CCardevoEvent::Raw_CheckAll(qint64 tTime)
{
  bool bPending = false;
  for (const std::unique_ptr<StructEventWatch> &pWatch : m_clWatches)
    if (pWatch && Raw_CheckEvent(*pWatch, tTime))
      bPending = true;
  return bPending;
}

void CCardevoEvent::Raw_DeliverEvents()
{
  std::vector<std::unique_ptr<StructPendingEvent>> clEvents;
  {
    QMutexLocker clLocker(&m_clMutex);
    clEvents.swap(m_clPending);
  }
  for (const std::unique_ptr<StructPendingEvent> &pEvent : clEvents)
    pEvent->pCallback(pEvent->pUser, pEvent->stEvent, pEvent->bHasMeasurement ? &pEvent->stMeasurement : nullptr);
}

void CCardevoEvent::Raw_ClearCollected(StructEventWatch &stWatch)
{
  std::memset(&stWatch.stCollected, 0, sizeof(stWatch.stCollected));
}

// ---- deciding ------------------------------------------------------------------

bool CCardevoEvent::Raw_CheckEvent(StructEventWatch &stWatch, qint64 tTime)
{
  StructEventCollected &stCollected = stWatch.stCollected;
  switch (stWatch.ucMode)
  {
  case EventWatch_SlidingWindow:
    Raw_CheckWindow(stWatch, tTime);
    return stCollected.ulSlotCount != 0;

  case EventWatch_Periodic:
    if (stCollected.tEnd != 0 && stCollected.tEnd <= tTime)
    {
      const quint32 ulRequired = qMax(1u, stWatch.stAssignEvent.uTrigger.stPeriodic.ulCount);
      if (stCollected.ulHitCount >= ulRequired)
      {
        Raw_EmitEvent(stWatch);
      }
      else
      {
        // The period is over without an event; the measurement it began with
        // must not stand for the next one.
        Raw_ClearCollected(stWatch);
        stWatch.stTrigger.eKind = MonitorFileFormat_None;
      }
    }
    return stCollected.tEnd != 0;

  default:
    if (stCollected.ulHitCount != 0)
      Raw_EmitEvent(stWatch);
    return stCollected.ulHitCount != 0;
  }
}

namespace
{
bool RingHoldsHits(const StructEventCollected &stCollected, quint32 ulSlots)
{
  for (quint32 i = 0; i < ulSlots; ++i)
    if (stCollected.astSlots[i].ulHits != 0)
      return true;
  return false;
}

void ClearSlot(StructEventSlot &stSlot)
{
  std::memset(&stSlot, 0, sizeof(stSlot));
}

void ResetRing(StructEventCollected &stCollected)
{
  stCollected.ulSlotCount = 0;
  stCollected.ulCurrentSlot = 0;
  stCollected.tSlotWidth = 0;
  for (StructEventSlot &stSlot : stCollected.astSlots)
    ClearSlot(stSlot);
}
} // namespace

// Mode 1: finds the oldest run of slots that covers the window and holds
// enough hits. Each slot's walk either decides (the window is covered or can
// get no more hits) or waits for the current slot to finish.
void CCardevoEvent::Raw_CheckWindow(StructEventWatch &stWatch, qint64 tTime)
{
  StructEventCollected &stCollected = stWatch.stCollected;
  const quint32 ulSlots = qMin(stCollected.ulSlotCount, EVENT_WATCH_SLOTS);
  if (ulSlots == 0)
    return;
  const qint64 tWindow = stWatch.stAssignEvent.uTrigger.stWindow.ulWindow; // ms
  const quint32 ulRequired = qMax(1u, stWatch.stAssignEvent.uTrigger.stWindow.ulCount);
  const qint64 tWidth = stCollected.tSlotWidth;
  const quint32 ulCurrent = stCollected.ulCurrentSlot % ulSlots;
  StructEventSlot *const pSlots = stCollected.astSlots;

  bool bWaiting = false;
  for (quint32 ulStep = 1; ulStep < ulSlots && !bWaiting; ++ulStep)
  {
    const quint32 ulFirst = (ulCurrent + ulStep) % ulSlots;
    const qint64 tFirstStart = pSlots[ulFirst].tStart;
    if (tFirstStart == 0)
      continue;

    quint32 aulTaken[EVENT_WATCH_SLOTS];
    quint32 ulTaken = 0;
    quint64 ullSum = 0;
    bool bDecided = false;
    for (quint32 ulSlot = ulFirst;;)
    {
      aulTaken[ulTaken++] = ulSlot;
      ullSum += pSlots[ulSlot].ulHits;
      const qint64 tCovered = pSlots[ulSlot].tStart - tFirstStart + tWidth;
      if (tCovered >= tWindow)
      {
        bDecided = true;
        break;
      }
      if (ulTaken == ulSlots)
        break;
      const quint32 ulNext = (ulSlot + 1) % ulSlots;
      const StructEventSlot &stNext = pSlots[ulNext];
      const bool bEmptyOrOlder = stNext.tStart == 0 || stNext.tStart < tFirstStart;
      if (!bEmptyOrOlder && stNext.tStart > tFirstStart + tWindow)
      {
        bDecided = true; // later hits lie beyond this window
        break;
      }
      if (ulNext == ulCurrent && stNext.tStart + tWidth > tTime)
        break; // the current slot may still get hits
      if (bEmptyOrOlder)
      {
        bDecided = tFirstStart + tWindow <= tTime;
        break;
      }
      ulSlot = ulNext;
    }
    if (!bDecided)
    {
      bWaiting = true;
      break;
    }
    if (ullSum < ulRequired)
    {
      ClearSlot(pSlots[ulFirst]);
      continue;
    }

    // An event from the taken slots.
    qint64 tFirstHit = std::numeric_limits<qint64>::max();
    qint64 tFirstTrigger = std::numeric_limits<qint64>::max();
    qint64 tLastHit = std::numeric_limits<qint64>::min();
    StructEventValues stAggregate;
    std::memset(&stAggregate, 0, sizeof(stAggregate));
    for (quint32 i = 0; i < ulTaken; ++i)
    {
      StructEventSlot &stSlot = pSlots[aulTaken[i]];
      tFirstHit = qMin(tFirstHit, stSlot.tHit);
      if (stSlot.ulHits != 0)
        tFirstTrigger = qMin(tFirstTrigger, stSlot.tHit);
      tLastHit = qMax(tLastHit, stSlot.tHit);
      Raw_AccumulateEvent(stWatch.stEventCfg.EventCfgType, stAggregate, stSlot.stDetail);
      ClearSlot(stSlot);
    }
    stCollected.tFirstHit = tFirstHit;
    stCollected.tFirstTrigger = tFirstTrigger;
    stCollected.tEnd = tLastHit + tWidth;
    stCollected.stAggregate = stAggregate;
    stCollected.ulHitCount = quint32(qMin<quint64>(ullSum, std::numeric_limits<quint32>::max()));
    Raw_EmitEvent(stWatch);
    break; // one event per watch and check
  }
  // A ring without hits has nothing left to decide; dropping it lets the
  // checks stop until the next hit lays out a new one.
  if (stCollected.ulSlotCount != 0 && !RingHoldsHits(stCollected, ulSlots))
    ResetRing(stCollected);
}

// ---- merging -----------------------------------------------------------------

namespace
{
void MergeMinMax(qint16 &sMin, qint16 &sMax, qint16 sDetailMin, qint16 sDetailMax, bool bHasValues)
{
  if (bHasValues)
  {
    sMin = qMin(sMin, sDetailMin);
    sMax = qMax(sMax, sDetailMax);
  }
  else
  {
    sMin = sDetailMin;
    sMax = sDetailMax;
  }
}
} // namespace

// A detail without values (a slot that only saw quiet measurements) adds its
// counts but leaves the aggregate's minimum and maximum alone.
void CCardevoEvent::Raw_AccumulateEvent(quint8 ucEventType, StructEventValues &stAggregate,
                                        const StructEventValues &stDetail)
{
  switch (ucEventType)
  {
  case EventCfgType_Temperature:
  {
    StructEventValuesTemperature &stA = stAggregate.stTemperature;
    const StructEventValuesTemperature &stD = stDetail.stTemperature;
    if (stD.lCount > 0 || stA.lCount <= 0)
      MergeMinMax(stA.sMin, stA.sMax, stD.sMin, stD.sMax, stA.lCount > 0);
    stA.lSum += stD.lSum;
    stA.lCount += stD.lCount;
    stA.lDuration += stD.lDuration;
    break;
  }
  case EventCfgType_Noise:
  case EventCfgType_Power:
  {
    StructEventValuesLevel &stA = stAggregate.stLevel;
    const StructEventValuesLevel &stD = stDetail.stLevel;
    if (stD.lCount > 0 || stA.lCount <= 0)
      MergeMinMax(stA.sMin, stA.sMax, stD.sMin, stD.sMax, stA.lCount > 0);
    stA.fSum += stD.fSum;
    stA.lCount += stD.lCount;
    stA.lDuration += stD.lDuration;
    break;
  }
  case EventCfgType_Snr:
  {
    StructEventValuesSnr &stA = stAggregate.stSnr;
    const StructEventValuesSnr &stD = stDetail.stSnr;
    if (stD.lCount > 0 || stA.lCount <= 0)
    {
      const bool bHasValues = stA.lCount > 0;
      MergeMinMax(stA.sChannelMin, stA.sChannelMax, stD.sChannelMin, stD.sChannelMax, bHasValues);
      MergeMinMax(stA.sLeftMin, stA.sLeftMax, stD.sLeftMin, stD.sLeftMax, bHasValues);
      MergeMinMax(stA.sRightMin, stA.sRightMax, stD.sRightMin, stD.sRightMax, bHasValues);
    }
    stA.fChannelSum += stD.fChannelSum;
    stA.fLeftSum += stD.fLeftSum;
    stA.fRightSum += stD.fRightSum;
    stA.lCount += stD.lCount;
    stA.lDuration += stD.lDuration;
    stA.ulParts |= stD.ulParts;
    break;
  }
  case EventCfgType_Peaks:
  {
    StructEventValuesPeaks &stA = stAggregate.stPeaks;
    const StructEventValuesPeaks &stD = stDetail.stPeaks;
    if (stA.sMostPeaks == 0)
    {
      stA = stD;
      break;
    }
    if (stD.sStrongLevel > stA.sStrongLevel)
    {
      stA.ullStrongFrequency = stD.ullStrongFrequency;
      stA.ulStrongWidth = stD.ulStrongWidth;
      stA.sStrongLevel = stD.sStrongLevel;
    }
    if (stD.ulWideWidth > stA.ulWideWidth)
    {
      stA.ullWideFrequency = stD.ullWideFrequency;
      stA.ulWideWidth = stD.ulWideWidth;
      stA.sWideLevel = stD.sWideLevel;
    }
    stA.sMostPeaks = qMax(stA.sMostPeaks, stD.sMostPeaks);
    stA.usScans = quint16(qMin(quint32(stA.usScans) + stD.usScans, 65535u));
    break;
  }
  default:
    break;
  }
}

// ---- emitting ----------------------------------------------------------------

void CCardevoEvent::Raw_EmitEvent(StructEventWatch &stWatch)
{
  switch (stWatch.stEventCfg.EventCfgType)
  {
  case EventCfgType_Temperature:
    Raw_TemperatureText(stWatch);
    break;
  case EventCfgType_GpsLost:
    Raw_GpsLostText(stWatch);
    break;
  case EventCfgType_Noise:
    Raw_LevelText(stWatch, "Background noise: %1");
    break;
  case EventCfgType_Power:
    Raw_LevelText(stWatch, "Power level: %1");
    break;
  case EventCfgType_Snr:
    Raw_SnrText(stWatch);
    break;
  case EventCfgType_Peaks:
    Raw_PeaksText(stWatch);
    break;
  default:
    Raw_ClearCollected(stWatch);
    break;
  }
  stWatch.stTrigger.eKind = MonitorFileFormat_None;
}

void CCardevoEvent::Raw_EventToRecord(const StructEventWatch &stWatch)
{
  std::memset(&m_stRecord, 0, sizeof(m_stRecord));
  m_stRecord.eKind = MonitorFileFormat_Event;
  StructMonitorEvent &stEvent = m_stRecord.stEvent;
  const StructEventCollected &stCollected = stWatch.stCollected;
  stEvent.ulVersion = 1;
  stEvent.ulEventType = stWatch.stEventCfg.EventCfgType;
  stEvent.ulEventPriority = 0;
  stEvent.ulAssignEventNr = stWatch.stAssignEvent.AssignEventNr;
  stEvent.ulEventCfgNr = stWatch.stEventCfg.EventCfgNr;
  stEvent.ullEventMagic = 0;
  stEvent.tEventStart = stCollected.tFirstHit;
  stEvent.tEventEnd = stCollected.tEnd;
  stEvent.ulEventRepeat = stCollected.ulHitCount;
  if (stWatch.ucReportFlags & EVENT_REPORT_SDR)
    stEvent.ulEventValue1 = stWatch.stAssignEvent.SdrNr;
  if (stWatch.ucReportFlags & EVENT_REPORT_SECOND)
    stEvent.ulEventValue2 = stWatch.ulSecondNr;
  stEvent.tEventFirstTrigger = stCollected.tFirstTrigger;
}

void CCardevoEvent::Raw_PushEvent(StructEventWatch &stWatch)
{
  if (m_pCallback != nullptr)
  {
    auto pEvent = std::make_unique<StructPendingEvent>();
    pEvent->pCallback = m_pCallback;
    pEvent->pUser = m_pUser;
    pEvent->stEvent = m_stRecord;
    pEvent->bHasMeasurement = stWatch.stTrigger.eKind != MonitorFileFormat_None;
    if (pEvent->bHasMeasurement)
      pEvent->stMeasurement = stWatch.stTrigger;
    m_clPending.push_back(std::move(pEvent));
  }
  if (stWatch.pOutput != nullptr)
  {
    StructEventOutput stOutput;
    stOutput.stEvent = m_stRecord.stEvent;
    stOutput.stEventCfg = stWatch.stEventCfg;
    stOutput.stAssignEvent = stWatch.stAssignEvent;
    stWatch.pOutput->push_back(stOutput);
  }
  if (stWatch.stAssignEvent.ucTriggerMode != AssignTrigger_Window)
  {
    Raw_ClearCollected(stWatch);
    stWatch.stTrigger.eKind = MonitorFileFormat_None;
  }
}
