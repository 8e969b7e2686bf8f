/*
 * Runs one receiver: an event loop takes over a pending job, plans it, tunes through its steps,
 * turns sample blocks into spectra and hands finished results to the job's callback. The sample
 * thread does the continuous reads, while synchronous plans read a block directly on this thread.
 * Both share the context, whose ucState (idle, settling, capturing, stopping) decides what the
 * next event does, and whose generation number ties a block to the tuning it was sampled under.
 * CreateEvents must succeed before StartThread, and callers reach the loop through NewJob,
 * StopRecord and StopThread.
 */
#include "QSdrThread.h"

#include "AlignmentLookup.h"
#include "CardevoHelper.h"
#include "DriverServices.h"
#include "MeasSpectrum.h"
#include "OndavisPlatform.h"
#include "QSampleThread.h"
#include "QSdrHandling.h"
#include "RtlSdrDescription.h"
#include "RtlSdrLibrary.h"
#include "RtlSdrPlanning.h"
#include "RtlSdrSpectrumPath.h"
#include "SystemClock.h"

#include <QMutexLocker>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr const char *kLostDevice = "RTL-SDR: Lost device";
constexpr const char *kOutOfMemory = "RTL-SDR: Out of memory";
// Stands for "no rate programmed": it differs from any planned rate, so the next Raw_Advance sets
// the rate again.
constexpr uint64_t kNone = UINT64_MAX;
constexpr int kIdleTimeOutMs = 5000;

// Tells whether the current plan can go on without planning again: it is a finished plan, its
// block is not empty and the buffers are large enough for it.
bool stPlanValid(const StructRtlSdrContext &stContext)
{
  return stContext.stPlan.lConversion == 2 && stContext.ulCapacity >= stContext.ulSamplesPerBlock &&
         stContext.ulSamplesPerBlock > 0;
}
} // namespace

QSdrThread::QSdrThread(StructRtlSdrContext *pContext, QSampleThread *pSampleThread, QSdrHandling *pHandling)
    : m_pContext(pContext), m_pSampleThread(pSampleThread), m_pHandling(pHandling)
{
}

QSdrThread::~QSdrThread()
{
  StopThread();
  // pWake points at a member of this object and must not outlive it.
  if (m_pContext)
    m_pContext->pWake = nullptr;
}

bool QSdrThread::CreateEvents()
{
  m_lDataReady = m_clEventsA.CreateEvent(true);
  m_lSampleEnded = m_clEventsA.CreateEvent(true);
  m_lStopRecord = m_clEventsA.CreateEvent(true);
  m_lNewJob = m_clEventsA.CreateEvent(true);
  m_lStop = m_clEventsA.CreateEvent(false);
  m_lEnded = m_clEventsB.CreateEvent(false);
  m_lStarted = m_clEventsB.CreateEvent(true);
  for (int lIndex : {m_lDataReady, m_lSampleEnded, m_lStopRecord, m_lNewJob, m_lStop, m_lEnded, m_lStarted})
    if (lIndex < 0 || lIndex >= QWaitForMultipleObjects::MaxEvents)
      return false;
  // Published once all events exist, so the context is not given an index that failed to be
  // created.
  m_pContext->pWake = &m_clEventsA;
  m_pContext->lWakeDataReady = m_lDataReady;
  m_pContext->lWakeSampleEnded = m_lSampleEnded;
  return true;
}

bool QSdrThread::StartThread()
{
  start(QThread::HighestPriority);
  return isRunning();
}

// Can be called again, or for a thread that never ran: the index is -1 then and only the closing
// of the events remains.
void QSdrThread::StopThread()
{
  if (isRunning() && m_lStop >= 0)
  {
    // A leftover start signal would answer the wait below in place of the end signal and cut it
    // short.
    m_clEventsB.ResetEvent(m_lStarted);
    m_clEventsA.SetEvent(m_lStop);
    if (m_clEventsB.Wait(5000) != m_lEnded)
      qWarning("OndavisDriver_RtlSdr: device thread did not acknowledge its end");
    wait(100);
    if (isRunning())
    {
      terminate();
      wait(100);
      if (isRunning())
      {
        terminate();
        wait(100);
      }
    }
  }
  m_clEventsA.CloseAllEvents();
  m_clEventsB.CloseAllEvents();
  m_lDataReady = m_lSampleEnded = m_lStopRecord = m_lNewJob = m_lStop = m_lEnded = m_lStarted = -1;
}

// Lets a starter learn how the start went: started once the first step worked, ended if the thread
// gave up.
QSdrThread::EnumAcknowledge QSdrThread::WaitAcknowledge(int lTimeOutMs)
{
  const int lEvent = m_clEventsB.Wait(lTimeOutMs);
  // Closed events have index -1, which a failed wait could also return; the second test keeps that
  // from counting as an acknowledgement.
  if (lEvent == m_lEnded && lEvent >= 0)
  {
    m_clEventsB.SetEvent(m_lEnded); // stays set for later waits
    return Ack_Ended;
  }
  if (lEvent == m_lStarted && lEvent >= 0)
    return Ack_Started;
  return Ack_TimeOut;
}

// While the flag is set, Raw_StartNextJob leaves the pending job alone, so the takeover happens in
// the new-job branch of run(), which first deals with the sampling still going on. The flag is set
// before the event so that branch finds it.
void QSdrThread::NewJob()
{
  {
    QMutexLocker clLock(&m_mtxNewJob);
    m_bNewJob = true;
  }
  m_clEventsA.SetEvent(m_lNewJob);
}

// The handle is stored before the event is set; run() takes it out with an exchange, so one
// request is handled once.
void QSdrThread::StopRecord(int32_t lHandle)
{
  m_lStopKey.store(lHandle);
  m_clEventsA.SetEvent(m_lStopRecord);
}

bool QSdrThread::Raw_DeviceGone() const
{
  int lIndex = -1;
  return RtlSdr_DeviceIndex(m_pContext->ulUsbAddress, lIndex) != 0 || lIndex < 0;
}

// Also used to record success, with ZynDriver_Ok. The text is kept as a pointer and must stay
// valid, as string literals do. bLost can only be set here, not cleared.
void QSdrThread::Raw_SetFailure(int32_t lCode, const char *pszMessage, bool bLost)
{
  m_pContext->lResult.store(lCode);
  m_pContext->pszMessage.store(pszMessage);
  if (bLost)
    m_pContext->bLost.store(true);
}

// Each failure marks the receiver as lost, which makes the handling thread remove its context. A
// handle opened here stays in the context on failure and is closed by StopContext.
bool QSdrThread::Raw_Open()
{
  StructRtlSdrContext &stContext = *m_pContext;
  const StructRtlSdrLibrary &stLib = RtlSdr();
  int lIndex = -1;
  if (!RtlSdr_IsBound() || RtlSdr_DeviceIndex(stContext.ulUsbAddress, lIndex) != 0 || lIndex < 0)
  {
    Raw_SetFailure(ZynDriver_UnknownDriverHandle, "RTL-SDR: Can not find device", true);
    return false;
  }
  if (!stContext.pDevice)
  {
    rtlsdr_dev_t *pDevice = nullptr;
    if (stLib.pfn_rtlsdr_open(&pDevice, uint32_t(lIndex)) != 0 || !pDevice)
    {
      Raw_SetFailure(ZynDriver_UnknownDriverHandle, "RTL-SDR: Can not open device", true);
      return false;
    }
    stContext.pDevice = pDevice;
  }
  if (stLib.pfn_rtlsdr_reset_buffer(stContext.pDevice) != 0)
  {
    Raw_SetFailure(ZynDriver_UnknownDriverHandle, "RTL-SDR: Buffer error", true);
    return false;
  }
  if (!RtlSdr_Probe(stContext))
  {
    Raw_SetFailure(ZynDriver_UnknownDriverHandle, "RTL-SDR: No HW info", true);
    return false;
  }
  return true;
}

// Opens the receiver and takes the first step before reporting the start, then handles one event
// at a time. It ends on a stop, a stall, a lost receiver, or a failed step with no other job
// pending.
void QSdrThread::run()
{
  OndavisPlatform::ApplyThreadPriorityOrTell(priority());
  StructRtlSdrContext &stContext = *m_pContext;
  stContext.ucState.store(RtlState_Idle);
  // Set in advance, because Raw_Fail changes just the message during the first step; this code is
  // then the exit code.
  Raw_SetFailure(ZynDriver_RecordFailed, "", false);
  m_bFirstCall = true;
  m_lTimeOut = -1;
  bool bRun = Raw_Open();
  if (bRun)
  {
    for (CCardevoHelper *&pGrid : stContext.apGrid)
      if (!pGrid)
        pGrid = new (std::nothrow) CCardevoHelper;
    if (!stContext.apGrid[0] || !stContext.apGrid[1] || !stContext.apGrid[2])
    {
      Raw_SetFailure(ZynDriver_NoThread, kOutOfMemory, false);
      bRun = false;
    }
  }
  if (bRun)
  {
    // Values that no job can ask for, so the first Raw_Advance programs frequency, rate and gain.
    stContext.lGainSet.store(INT32_MAX);
    stContext.llTuned = -1;
    stContext.ullRateSet.store(kNone);
    stContext.stPlan.bSync = false;
    bRun = Raw_StepController(true, false);
    m_bFirstCall = false;
    if (bRun)
    {
      Raw_SetFailure(ZynDriver_Ok, "", false);
      m_clEventsB.SetEvent(m_lStarted);
    }
  }
  while (bRun)
  {
    const int lEvent = m_clEventsA.Wait(m_lTimeOut);
    if (lEvent == QWaitForMultipleObjects::Wait_TimeOut)
    {
      // The same time limit has two meanings: while a job is sampling it means that blocks stopped
      // coming, while in the idle state it means that no new job followed.
      if (stContext.ucState.load() != RtlState_Idle)
      {
        // No block for a long time while sampling: the receiver stalled.
        if (stContext.lHandle.load() != 0)
        {
          const bool bGone = Raw_DeviceGone();
          Raw_SetFailure(bGone ? ZynDriver_UnknownDriverHandle : ZynDriver_RecordFailed,
                         bGone ? kLostDevice : "RTL-SDR: Buffer error!", bGone);
          Raw_SendEvent();
        }
        break;
      }
      // After a job the read is kept going for 5 s so that a following job can use it. None came,
      // so the read is cancelled and the loop waits without a limit.
      Raw_StopSampling();
      m_lTimeOut = -1;
      continue;
    }
    if (lEvent < 0 || lEvent == m_lStop)
      break;
    bool bOk = true;
    if (lEvent == m_lDataReady)
    {
      // Read before the step controller runs, since that can change the state and start a new
      // generation. The blocks must be judged by the values they were sampled under.
      const uint8_t ucState = stContext.ucState.load(std::memory_order_acquire);
      // The blocks of the tuning sampled now; the step controller retunes
      // before they are processed. A data-ready that brings only blocks of an
      // earlier tuning does not move the sweep on.
      const uint32_t ulGeneration = stContext.ulGeneration.load(std::memory_order_relaxed);
      const bool bAsync = ucState == RtlState_Capturing && !stContext.stPlan.bSync;
      if (bAsync && !Raw_DropStaleBuffers(ulGeneration))
        continue;
      bOk = Raw_StepController(false, true);
      // A synchronous read fills its buffer after the retune.
      if (bOk)
        Raw_ProcessBuffer(ucState, bAsync ? ulGeneration : stContext.ulGeneration.load(std::memory_order_relaxed));
    }
    else if (lEvent == m_lNewJob)
    {
      {
        QMutexLocker clLock(&m_mtxNewJob);
        m_bNewJob = false;
      }
      // If a read has to be cancelled, the state becomes Stopping, the step below does nothing,
      // and the job starts when the sample-ended event arrives. In the idle state the running read
      // is left for the job to reuse.
      if (stContext.ucState.load() != RtlState_Idle)
        Raw_StopSampling();
      bOk = Raw_StepController(false, false);
    }
    else if (lEvent == m_lSampleEnded)
    {
      const uint8_t ucState = stContext.ucState.load();
      int32_t lCode = m_pSampleThread ? m_pSampleThread->Result() : 0;
      const char *pszMessage = m_pSampleThread ? m_pSampleThread->Message() : "";
      // A read that was cancelled on purpose ends in the Stopping or Idle state, so an end in
      // another state with a job active is a failure.
      if (lCode == 0 && ucState != RtlState_Stopping && ucState != RtlState_Idle && stContext.lHandle.load() != 0)
      {
        // The read ended on its own (a USB transfer failed): the job cannot go on.
        const bool bGone = Raw_DeviceGone();
        lCode = bGone ? ZynDriver_UnknownDriverHandle : ZynDriver_RecordFailed;
        pszMessage = bGone ? kLostDevice : "RTL-SDR: Buffer error!";
        if (bGone)
          stContext.bLost.store(true);
      }
      if (lCode != 0)
      {
        Raw_SetFailure(lCode, pszMessage, false);
        Raw_SendEvent();
        stContext.lHandle.store(0);
      }
      // Idle makes the step controller look for the next job, including one put back to wait for
      // the end of this read.
      stContext.ucState.store(RtlState_Idle);
      if (stContext.bLost.load())
        break; // the handling thread removes the receiver
      bOk = Raw_StepController(false, false);
    }
    else if (lEvent == m_lStopRecord)
    {
      const int32_t lKey = m_lStopKey.exchange(0);
      // Withdrawing a job that is still waiting leaves the current one untouched.
      if (lKey != 0 && lKey == stContext.lHandlePending.load())
        stContext.lHandlePending.store(0);
      else if (lKey != 0 && lKey == stContext.lHandle.load())
      {
        stContext.lHandle.store(0);
        stContext.ucState.store(RtlState_Idle);
        // A job may be waiting behind the stopped one, so the controller runs at once. With none,
        // it leaves the read running for the idle time.
        if (!Raw_StepController(false, false) && stContext.lHandlePending.load() == 0)
          break;
      }
      continue;
    }
    // With a job still pending the loop goes on, as Raw_Fail has signalled it unless the receiver
    // is lost.
    if (!bOk && stContext.lHandlePending.load() == 0)
      break;
  }
  // The read writes into buffers that Raw_FreeJob releases, so it is cancelled first.
  if (m_pSampleThread && m_pSampleThread->IsCapturing())
    m_pSampleThread->CancelRead(2000);
  Raw_FreeJob();
  // Code and flag are stored before the event, so whoever wakes up on it finds them set.
  m_lExitCode.store(stContext.lResult.load());
  m_bEnded.store(true);
  m_clEventsB.SetEvent(m_lEnded);
  // The last step, because the handling thread answers by stopping and deleting this object.
  if (stContext.bLost.load() && m_pHandling)
    m_pHandling->SignalLostDevices();
}

// Returns true if no read was running and the state is Idle already. Returns false if one was
// asked to end: the job handling then continues at the sample-ended event.
bool QSdrThread::Raw_StopSampling()
{
  StructRtlSdrContext &stContext = *m_pContext;
  if (!m_pSampleThread || !m_pSampleThread->IsCapturing())
  {
    stContext.ucState.store(RtlState_Idle);
    return true;
  }
  // Set before the cancel, so the end of the read is recognised as wanted.
  stContext.ucState.store(RtlState_Stopping);
  m_pSampleThread->CancelRead(0);
  // Forgets what is programmed, so the next start sets frequency, rate and gain again.
  stContext.llTuned = -1;
  stContext.ullRateSet.store(kNone);
  stContext.lGainSet.store(INT32_MAX);
  return false;
}

// Always returns false, so the step controller can append it to a failed call. On the first step
// it stores just the message, since run() then ends without a running job to report on.
bool QSdrThread::Raw_Fail(bool bFirst, const char *pszMessage)
{
  StructRtlSdrContext &stContext = *m_pContext;
  stContext.pszMessage.store(pszMessage);
  if (bFirst)
    return false;
  if (Raw_DeviceGone())
    Raw_SetFailure(ZynDriver_UnknownDriverHandle, kLostDevice, true);
  else
    stContext.lResult.store(ZynDriver_RecordFailed);
  Raw_SendEvent();
  // The failed job has ended; a pending one is taken over next.
  stContext.lHandle.store(0);
  Raw_StopSampling();
  if (stContext.lHandlePending.load() != 0 && !stContext.bLost.load())
    m_clEventsA.SetEvent(m_lNewJob);
  return false;
}

// Picks the next action from the state: capturing moves to the next step, settling and stopping
// wait, and idle looks for a job.
bool QSdrThread::Raw_StepController(bool bFirst, bool bDataReady)
{
  StructRtlSdrContext &stContext = *m_pContext;
  switch (stContext.ucState.load())
  {
  case RtlState_Capturing:
    return Raw_Advance(bDataReady) || Raw_Fail(bFirst, stContext.pszMessage.load());
  case RtlState_Stopping:
  case RtlState_Settling:
    // A synchronous plan has no read that would wake the loop, so the event is set here.
    if (stContext.stPlan.bSync && !bDataReady)
      m_clEventsA.SetEvent(m_lDataReady);
    return true;
  default:
    return Raw_StartNextJob(bDataReady) || Raw_Fail(bFirst, stContext.pszMessage.load());
  }
}

// Takes over a pending job, or else resumes the current one, or else goes idle. Returns false with
// a message in the context if the receiver or the plan fails.
bool QSdrThread::Raw_StartNextJob(bool bDataReady)
{
  StructRtlSdrContext &stContext = *m_pContext;
  // Both values are taken before Raw_Plan, which may change the capacity, so the new job is
  // compared with what the running read was started with.
  const uint32_t ulCapacity = stContext.ulCapacity;
  const uint64_t ullRateSet = stContext.ullRateSet.load();
  const bool bCapturing = m_pSampleThread && m_pSampleThread->IsCapturing();
  bool bNewJob = false;
  {
    QMutexLocker clLock(&m_mtxNewJob);
    bNewJob = m_bNewJob;
  }
  if (stContext.lHandlePending.load() != 0 && !bNewJob)
  {
    if (!Raw_Plan())
      return false;
    const StructRtlSdrPlan &stPlan = stContext.stPlan;
    if (!stPlan.bSync && !bCapturing && Raw_DeviceGone())
    {
      Raw_SetFailure(ZynDriver_UnknownDriverHandle, "RTL-SDR: Can not find device", true);
      return false;
    }
    // A larger block or another rate needs a new read. Going from a capacity of 65536 to blocks of
    // 131072 while reading, the job is put back and the read cancelled; after its end the job is
    // planned again, this time with larger buffers.
    if (stContext.ulSamplesPerBlock > ulCapacity || stPlan.ullRateHz != ullRateSet)
    {
      // bCapturing is checked too, because a read may have ended since Raw_Plan: the buffers were
      // kept unchanged for it, so the job must still be planned again.
      if (!Raw_StopSampling() || bCapturing)
      {
        // Planned again once the read has ended.
        stContext.stCfgPending = stContext.stCfg;
        stContext.lHandlePending.store(stContext.lHandle.load());
        return true;
      }
    }
    if (!m_pSampleThread || !m_pSampleThread->IsCapturing())
    {
      if (RtlSdr().pfn_rtlsdr_reset_buffer(stContext.pDevice) != 0)
      {
        stContext.pszMessage.store("RTL-SDR: Buffer error!");
        return false;
      }
    }
    if (!stPlan.bSync || bDataReady)
      return Raw_Advance(bDataReady);
    // A synchronous read is left to the data-ready branch of run(), which processes the block
    // right after reading it.
    stContext.ucState.store(RtlState_Capturing);
    m_clEventsA.SetEvent(m_lDataReady);
    return true;
  }
  if (stContext.lHandle.load() != 0 && stPlanValid(stContext) && !bNewJob)
  {
    // Sampling was stopped for a job that was then withdrawn before it was
    // taken over: the current job goes on with its plan.
    if (!bCapturing && RtlSdr().pfn_rtlsdr_reset_buffer(stContext.pDevice) != 0)
    {
      stContext.pszMessage.store("RTL-SDR: Buffer error!");
      return false;
    }
    if (!stContext.stPlan.bSync || bDataReady)
      return Raw_Advance(bDataReady);
    stContext.ucState.store(RtlState_Capturing);
    m_clEventsA.SetEvent(m_lDataReady);
    return true;
  }
  if (bCapturing)
  {
    stContext.ucState.store(RtlState_Idle);
    m_lTimeOut = kIdleTimeOutMs;
  }
  return true;
}

// Moves to the next step and programs just what differs from the last setting. In the synchronous
// case it then reads a block; otherwise it starts a read or lets the running one settle.
bool QSdrThread::Raw_Advance(bool bDataReady)
{
  StructRtlSdrContext &stContext = *m_pContext;
  StructRtlSdrPlan &stPlan = stContext.stPlan;
  const StructRtlSdrLibrary &stLib = RtlSdr();
  int64_t llTune = stContext.llTuned;
  if (stPlan.lConversion == 2)
  {
    // Wraps around at the end of a sweep: with 3 steps, 0, 1, 2 and then 0 again. With one step
    // the frequency stays the same and nothing is retuned. The minimum of 1 avoids a division by
    // zero.
    stPlan.ullStep = (stPlan.ullStep + 1) % std::max<uint64_t>(stPlan.ullSteps, 1);
    llTune = RtlSdr_StepTuning(stPlan, stPlan.ullStep);
    const uint64_t ullStepStart = RtlSdr_StepStart(stPlan, stPlan.ullStep);
    stContext.ullStep.store(stPlan.ullStep, std::memory_order_relaxed);
    stContext.ullStepStartHz.store(ullStepStart, std::memory_order_relaxed);
    stContext.ullStepStopHz.store(ullStepStart + uint64_t(stPlan.llStepWidthHz), std::memory_order_relaxed);
  }
  bool bRetuned = false;
  if (llTune != stContext.llTuned)
  {
    if (stPlan.bSync)
    {
      // Discards samples of the old frequency. The two stores after it force rate and gain to be
      // set again as well.
      stLib.pfn_rtlsdr_reset_buffer(stContext.pDevice);
      stContext.ullRateSet.store(kNone);
      stContext.lGainSet.store(INT32_MIN);
    }
    if (stLib.pfn_rtlsdr_set_center_freq(stContext.pDevice, uint32_t(llTune)) != 0)
    {
      stContext.pszMessage.store("RTL-SDR: Frequency error");
      return false;
    }
    stContext.llTuned = llTune;
    bRetuned = true;
  }
  if (stPlan.ullRateHz != stContext.ullRateSet.load())
  {
    if (stLib.pfn_rtlsdr_set_sample_rate(stContext.pDevice, uint32_t(stPlan.ullRateHz)) != 0)
    {
      stContext.pszMessage.store("RTL-SDR: Can not set sample rate!");
      return false;
    }
    stContext.ullRateSet.store(stPlan.ullRateHz);
    bRetuned = true;
  }
  const int32_t lGain = stContext.stCfg.sGain;
  // Gain is set again after any change of frequency or rate, even if the wanted value is the same.
  if (lGain != stContext.lGainSet.load() || bRetuned)
  {
    if (stContext.lExtendedRange && stLib.pfn_rtlsdr_get_offset_tuning(stContext.pDevice) == 0 &&
        stLib.pfn_rtlsdr_set_offset_tuning(stContext.pDevice, 1) != 0)
    {
      stContext.pszMessage.store("RTL-SDR: Gain offset error");
      return false;
    }
    // sGain is an index into the gain table, not a level: with 29 gains, 40 becomes 28 and -3
    // becomes 0.
    const int32_t lIndex = std::clamp<int32_t>(lGain, 0, std::max<int32_t>(stContext.ucGainCount - 1, 0));
    // The library takes a tuner gain only in manual mode, so the mode comes first.
    if (stLib.pfn_rtlsdr_set_tuner_gain_mode(stContext.pDevice, 1) != 0 ||
        stLib.pfn_rtlsdr_set_tuner_gain(stContext.pDevice, stContext.alGains[lIndex]) != 0)
    {
      stContext.pszMessage.store("RTL-SDR: Gain error");
      return false;
    }
    // Stores the requested index and not the limited one, as the comparison above uses the
    // request; otherwise an index out of range would retune at each step.
    stContext.lGainSet.store(lGain);
    bRetuned = true;
  }
  if (stPlan.bSync)
  {
    stContext.ucState.store(RtlState_Capturing);
    const int lBytes = int(stContext.ulSamplesPerBlock * 2);
    int lRead = 0;
    if (bRetuned)
      Raw_NextGeneration(RtlState_Capturing);
    if (stLib.pfn_rtlsdr_read_sync(stContext.pDevice, stContext.pucRaw, lBytes, &lRead) != 0 || lRead < 2)
    {
      stContext.pszMessage.store("RTL-SDR: Can not start sampling");
      return false;
    }
    // Switches between buffers 0 and 1.
    const uint8_t ucFill = uint8_t(stContext.ucFill.load() ^ 1);
    stContext.ucFill.store(ucFill);
    StructRtlSdrBuffer &stBuffer = stContext.astBuffer[ucFill];
    stBuffer.ullRateHz = stContext.ullRateSet.load();
    stBuffer.lGain = stContext.lGainSet.load();
    stBuffer.ullStepStartHz = stContext.ullStepStartHz.load();
    stBuffer.ullStepStopHz = stContext.ullStepStopHz.load();
    stBuffer.ullStep = stContext.ullStep.load();
    stBuffer.tTime = SystemClock::Wall_Ms();
    stBuffer.tSteadyMs = SystemClock::Steady_Ms();
    stBuffer.ulGeneration = stContext.ulGeneration.load(std::memory_order_relaxed);
    // A short read is accepted and an odd last byte dropped: 20001 bytes give 10000 pairs.
    const uint32_t ulPairs = std::min<uint32_t>(uint32_t(lRead) / 2, stContext.ulSamplesPerBlock);
    RtlSdr_ConvertPairs(stContext.pucRaw, ulPairs, stBuffer.pfSamples);
    // Written last, with release: a count other than zero tells the reader that samples and stamps
    // are complete.
    stBuffer.ulCount.store(ulPairs, std::memory_order_release);
    // Keeps the synchronous loop going, as each read asks for the next one.
    m_clEventsA.SetEvent(m_lDataReady);
    return true;
  }
  if (m_pSampleThread && m_pSampleThread->IsCapturing())
  {
    if (bRetuned)
    {
      // The read goes on across the retune, so its next blocks may still hold the old frequency.
      // The new generation and the Settling state keep them out.
      stContext.ulSkip.store(0);
      Raw_NextGeneration(RtlState_Settling);
    }
    else
      stContext.ucState.store(RtlState_Capturing, std::memory_order_release);
    return true;
  }
  stContext.astBuffer[0].ulCount.store(0);
  stContext.astBuffer[1].ulCount.store(0);
  stContext.ulSkip.store(0);
  // Must come before StartRead, since blocks can arrive as soon as the read runs.
  Raw_NextGeneration(RtlState_Settling);
  if (!m_pSampleThread || !m_pSampleThread->StartRead(1000))
  {
    stContext.pszMessage.store("RTL-SDR: Can not start sampling");
    return false;
  }
  (void)bDataReady;
  return true;
}

void QSdrThread::Raw_FreeJob()
{
  RtlSdr_FreeJob(*m_pContext);
}

// Makes the pending job the current one and plans it. On failure the plan is blanked, so the job
// cannot be resumed, and the message is left for Raw_Fail.
bool QSdrThread::Raw_Plan()
{
  StructRtlSdrContext &stContext = *m_pContext;
  stContext.stCfg = stContext.stCfgPending;
  // Stored as current before it is cleared as pending, so the handle is not missing from both
  // fields in between.
  stContext.lHandle.store(stContext.lHandlePending.load());
  stContext.lHandlePending.store(0);
  stContext.stCfgPending = StructZynRecordCfg();
  // A read that goes on from the last job keeps none of its blocks (no block
  // is let in while a job is taken over).
  stContext.ulGeneration.fetch_add(1, std::memory_order_release);
  // Plans from a copy, so a search that rewrites the descriptor meanwhile cannot change it
  // halfway.
  const StructRtlSdrPlanOutput stOut = RtlSdr_PlanJob(stContext.stCfg, m_pHandling->DescriptorOf(stContext));
  // Buffers change only while no read can write into them.
  const bool bCapturing = m_pSampleThread && m_pSampleThread->IsCapturing();
  const char *pszFailure = stOut.lCode != 0 ? stOut.pszMessage : RtlSdr_PrepareJob(stContext, stOut, !bCapturing);
  if (!pszFailure)
    return true;
  stContext.pszMessage.store(pszFailure);
  stContext.stPlan = StructRtlSdrPlan();
  stContext.lConversion.store(0);
  if (!bCapturing)
    Raw_FreeJob();
  return false;
}

void QSdrThread::Raw_NextGeneration(uint8_t ucState)
{
  // The state first: a block callback that reads the new generation also
  // sees the state that keeps its block out until sampling has settled.
  StructRtlSdrContext &stContext = *m_pContext;
  stContext.ucState.store(ucState, std::memory_order_release);
  stContext.ulGeneration.fetch_add(1, std::memory_order_release);
}

// Empties buffers that belong neither to ulKeep nor to the current generation, and tells whether
// one of ulKeep is filled. With ulKeep 7 and current 8, a block of 6 is dropped, one of 7 gives
// true, and one of 8 stays without counting.
bool QSdrThread::Raw_DropStaleBuffers(uint32_t ulKeep)
{
  StructRtlSdrContext &stContext = *m_pContext;
  const uint32_t ulCurrent = stContext.ulGeneration.load(std::memory_order_relaxed);
  bool bKept = false;
  for (StructRtlSdrBuffer &stBuffer : stContext.astBuffer)
  {
    if (stBuffer.ulCount.load(std::memory_order_acquire) == 0)
      continue;
    if (stBuffer.ulGeneration == ulKeep)
      bKept = true;
    else if (stBuffer.ulGeneration != ulCurrent)
      stBuffer.ulCount.store(0, std::memory_order_release);
  }
  return bKept;
}

// Processes at most one block of the given generation: spectrum, level correction, accumulation
// and, when there is a result, delivery.
void QSdrThread::Raw_ProcessBuffer(uint8_t ucState, uint32_t ulGeneration)
{
  StructRtlSdrContext &stContext = *m_pContext;
  Raw_DropStaleBuffers(ulGeneration);
  if (ucState != RtlState_Capturing)
    return; // blocks of the current tuning wait for their own data-ready
  StructRtlSdrBuffer *pBuffer = nullptr;
  uint32_t ulCount = 0;
  for (StructRtlSdrBuffer &stBuffer : stContext.astBuffer)
  {
    const uint32_t ulFilled = stBuffer.ulCount.load(std::memory_order_acquire);
    // With both buffers filled, the older block goes first, so blocks are accumulated in the order
    // of their time.
    if (ulFilled != 0 && stBuffer.ulGeneration == ulGeneration && (!pBuffer || stBuffer.tSteadyMs < pBuffer->tSteadyMs))
    {
      pBuffer = &stBuffer;
      ulCount = ulFilled;
    }
  }
  if (!pBuffer)
    return;
  if (RtlSdr_BufferSpectrum(stContext, *pBuffer, ulCount))
  {
    const StructZynRecordCfg &stCfg = stContext.stCfg;
    if (stCfg.iDetector != 5)
    {
      // Held from the lookup to the end of the correction, because a reload by the handling thread
      // clears the table that the dataset comes from.
      QMutexLocker clLock(&m_pHandling->AlignmentLock());
      CAlignmentFile &clTable = m_pHandling->AlignmentTable();
      const StructAlignDataset *pstDataset = RtlSdr_AlignmentDataset(clTable, stContext.pAlignDevice);
      float fReference = stContext.stResult.fExtraLevel;
      // The level offset is divided by 100, so 250 becomes 2.5.
      RtlSdr_CorrectLevels(stContext.afSpectrum, uint32_t(stContext.stPlan.lFftSize), &clTable, pstDataset,
                           pBuffer->ullStepStopHz, pBuffer->lGain, pBuffer->ullRateHz, stCfg.fLevelOffset / 100.0f,
                           stContext.lTunerType, &fReference);
      stContext.stResult.fExtraLevel = fReference;
    }
    if (RtlSdr_AccumulateSpectrum(stContext, *pBuffer))
    {
      const StructRtlSdrPlan &stPlan = stContext.stPlan;
      const uint64_t ullLimit = stCfg.ullDurationMs;
      // Three quarters of a cycle, at most 1000 ms: the job ends now if another cycle would
      // probably overrun its duration. With a cycle of 400 the margin is 300, so at 9800 ms of
      // 10000 this result is the last. A limit of 0 means no end.
      const int64_t llMargin = std::min<int64_t>(int64_t(stPlan.ulCycleMs) - int64_t(stPlan.ulCycleMs / 4), 1000);
      if (ullLimit != 0 && stPlan.tLastSteady - stPlan.tFirstBlockSteady + llMargin > int64_t(ullLimit))
      {
        // Only the job ends; the read goes on for the idle time in case another job follows.
        stContext.ucState.store(RtlState_Idle);
        m_lTimeOut = kIdleTimeOutMs;
      }
      const bool bLast = stContext.ucState.load() == RtlState_Idle;
      const bool bDelivered = Raw_DeliverResult(bLast);
      if (bLast)
        stContext.lHandle.store(0); // the job has ended with its last result
      if (bDelivered)
        RtlSdr_NextSweep(stContext);
    }
  }
  // Hands the buffer back for new samples, also when no spectrum came out, so it must follow the
  // last use of the block.
  pBuffer->ulCount.store(0, std::memory_order_release);
}

// Returns false if no result could be filled in, and the sweep is then not restarted. Without a
// callback sampling is stopped, as nobody takes the results.
bool QSdrThread::Raw_DeliverResult(bool bLast)
{
  StructRtlSdrContext &stContext = *m_pContext;
  const StructZynRecordCfg &stCfg = stContext.stCfg;
  if (!stCfg.pfnResult)
  {
    Raw_StopSampling();
    return true;
  }
  if (!RtlSdr_FillResult(stContext, bLast))
    return false;
  // Runs on this thread, so a slow callback delays the next step. It gets a pointer to the
  // context's own result, which later blocks change.
  stCfg.pfnResult(stCfg.pUserData, stCfg.uiJobSeq, &stContext.stResult);
  return true;
}

// Reads handle, code and message from the context, so these must be set before the call and the
// handle cleared after it.
void QSdrThread::Raw_SendEvent()
{
  StructRtlSdrContext &stContext = *m_pContext;
  const int32_t lHandle = stContext.lHandle.load();
  const int32_t lCode = stContext.lResult.load();
  DriverServices::SendEvent(stContext.stCfg, lHandle, lCode, stContext.pszMessage.load(), stContext.stEvent);
}
