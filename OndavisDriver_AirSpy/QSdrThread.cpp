// The Airspy device thread (see QSdrThread.h).
#include "QSdrThread.h"

#include "AlignmentLookup.h"
#include "DriverServices.h"
#include "DspExports.h"
#include "MeasSpectrum.h"
#include "OndavisPlatform.h"
#include "SystemClock.h"

#include <QMutexLocker>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>

namespace
{
// Raw_Rx_Callback compares this value with the context's first field before it uses the pointer,
// so a different object behind the stream's context pointer is refused.
constexpr quint64 ContextTag = 0x4F4E444149525350ull; // "ONDAIRSP"
constexpr int AckWaitMs = 5000;
constexpr qint64 StallMs = 1000;
constexpr qint64 IdleCloseMs = 5000;
// Bounds the work of one samples event, so that run gets back to Wait, where an exit, a stop or
// the watchdog goes first.
constexpr int MaxBuffersPerWake = 16;
constexpr int MaxEndedJobs = 1000;
constexpr quint32 ValueBlock = 4096;

// Events of the thread's set, lowest first: the exit wins even while samples
// keep arriving.
enum EnumDeviceEvent
{
  DeviceEvent_Exit = 0,
  DeviceEvent_JobStart,
  DeviceEvent_RecordStop,
  DeviceEvent_WatchDog,
  DeviceEvent_Samples,
  DeviceEvent_Count
};

} // namespace

// All state of one started device thread. Start creates it and Stop deletes it, so a restart
// begins with these defaults. Where both mutexes are needed, the job mutex is taken before the
// sample mutex, and new code has to keep that order.
struct StructAirspyContext
{
  quint64 ullTag = ContextTag;
  QSdrThread *pThread = nullptr;
  quint64 ullSerial = ~0ull;
  StructZynSdrDevice stDevice{};
  StructAirspyAlignment stAlignment;
  StructZynSdrDevice stNextDevice{}; // from the handling thread, under the job mutex
  StructAirspyAlignment stNextAlignment;
  // Set by Queue_Job and cleared when a job start has taken the next descriptor and alignment.
  // Several jobs queued in between share one slot, so the newest pair wins for all of them.
  bool bNext = false;
  CAlignmentFile clOwnTable{AirspyTableType}; // the lookup's table argument, never loaded
  QWaitForMultipleObjects clEvents;
  QWaitForMultipleObjects clAck;

  // Job mutex: queue, stop list, current job, receiver and tuning, plan.
  QMutex clJobLock;
  airspy_device *pDevice = nullptr;
  // Frequency, rate and gain are the values the receiver last accepted. Raw_Tune_Step compares the
  // plan with them and sends just what differs; closing the receiver resets them, so the next
  // tuning sends everything again.
  quint64 ullFrequency = 0;
  quint32 ulRate = 0;
  qint32 lGain = INT_MAX;
  StructAirspyProbe stProbe{};
  double dClockScale = 1.0; // counter ticks per 100 ns
  std::deque<StructAirspyJob> clJobs;
  std::deque<qint32> clStops;
  StructAirspyJob stJob{}; // lHandle 0: no job
  StructZynRecordEvent stEvent{};
  // Steady milliseconds at which the receiver became idle; 0 means that no idle time is running.
  qint64 llIdleSince = 0;

  // Sample mutex: the buffers and their control.
  QMutex clSampleLock;
  CAirspyBuffers clBuffers;

  // The running job's sweep (device thread only, changed under the job mutex).
  StructAirspyPlan stPlan{};
  qint64 llStep = 0;
  // Samples of the current block already handed to the spectrum. It goes back to 0 at each tuning,
  // so a block does not span two steps.
  quint32 ulBlockSamples = 0;
  qint64 llJobStart = 0;
  qint64 llSweepStart = 0;
  qint64 llSweepEnd = 0;
  // The same instants on the monotonic clock (100 ns): the time limit counts on these.
  qint64 llJobStartCounter = 0;
  qint64 llSweepStartCounter = 0;
  qint64 llLastBlockEndCounter = 0;
  qint64 llTuning = 0;
  qint64 llUsableStart = 0;
  qint64 llUsableStop = 0;
  CCardevoHelper clMinimum;
  CCardevoHelper clMaximum;
  CCardevoHelper clAverage;
  ISpectrum *pclSpectrum = nullptr;
  float afSpectrum[ValueBlock]{};
  // FLT_MIN stands for "no reference level found" and goes out unchanged as the result's extra
  // level.
  float fCorrection = FLT_MIN;
  StructZynRecordResult stResult{};
  // Holds the delivered values. Each result block owns ValueBlock floats of it, so a plan must not
  // have more than 4096 points.
  std::unique_ptr<float[]> pfValues{new float[4 * ValueBlock]()};

  ~StructAirspyContext()
  {
    if (pclSpectrum)
      DeleteSpectrum(pclSpectrum);
  }
};

QSdrThread::QSdrThread() = default;

QSdrThread::~QSdrThread()
{
  Stop(false);
}

bool QSdrThread::Running() const
{
  return m_pContext && isRunning();
}

quint64 QSdrThread::Serial() const
{
  return m_pContext ? m_pContext->ullSerial : ~0ull;
}

// Builds a new context, then its events, the timer connections and the thread. A run that is still
// active is stopped first with events, so its jobs are reported as failed. Once the context is
// complete, each failing step goes through Stop, which frees what was built so far.
bool QSdrThread::Start(quint64 ullSerial, const StructZynSdrDevice *pstDevice, const StructAirspyAlignment &stAlignment,
                       QTimer *pclWatchDog)
{
  Stop(true);
  if (!pstDevice)
    return false;
  m_pContext = new (std::nothrow) StructAirspyContext;
  if (!m_pContext || !m_pContext->clBuffers.Allocated())
  {
    delete m_pContext;
    m_pContext = nullptr;
    return false;
  }
  StructAirspyContext &c = *m_pContext;
  c.pThread = this;
  // run switches on the index that Wait returns, so event i must get exactly the number of its
  // enum value. Any other index, or a failed creation, gives up the start.
  for (int i = 0; i < DeviceEvent_Count; ++i)
    if (c.clEvents.CreateEvent(i != DeviceEvent_Exit) != i)
    {
      Stop(false);
      return false;
    }
  c.clAck.CreateEvent(false);

  m_pclWatchDog = pclWatchDog;
  if (m_pclWatchDog)
  {
    m_clTimeoutConnection =
        connect(m_pclWatchDog, &QTimer::timeout, this, &QSdrThread::Slot_Raw_ThreadWatchDog, Qt::QueuedConnection);
    m_clStartConnection = connect(this, &QSdrThread::Signal_WatchDog_Start, m_pclWatchDog, qOverload<>(&QTimer::start),
                                  Qt::QueuedConnection);
    // Stop does not cut this connection, unlike the two above. The unique flag keeps a restart
    // with the same timer from adding a second one.
    connect(this, &QSdrThread::Signal_WatchDog_Stop, m_pclWatchDog, &QTimer::stop,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    if (!m_clStartConnection)
    {
      Stop(true);
      return false;
    }
  }
  c.ullSerial = ullSerial;
  c.stDevice = *pstDevice;
  c.stDevice.pNext = nullptr;
  c.stAlignment = stAlignment;
  QThread::start(QThread::HighPriority);
  if (!isRunning())
  {
    Stop(false);
    return false;
  }
  if (m_pclWatchDog)
    emit Signal_WatchDog_Start(); // the timer starts on its own thread
  return true;
}

// Must be called from another thread than the device thread, because it waits for the
// acknowledgement that run gives as its last step. The order matters: the thread ends first, then
// closing the receiver ends the sample callback, and only after that are the buffers reset and the
// context deleted, since both use it.
void QSdrThread::Stop(bool bEvents)
{
  if (!m_pContext)
    return;
  StructAirspyContext &c = *m_pContext;
  if (isRunning())
  {
    if (m_pclWatchDog)
      emit Signal_WatchDog_Stop();
    c.clEvents.SetEvent(DeviceEvent_Exit);
    c.clAck.Wait(AckWaitMs);
  }
  DriverServices::FinishThread(*this);
  disconnect(m_clTimeoutConnection);
  disconnect(m_clStartConnection);
  m_pclWatchDog = nullptr;

  c.clEvents.CloseAllEvents();
  c.clAck.CloseAllEvents();
  c.ullSerial = ~0ull;
  c.stAlignment = StructAirspyAlignment{};
  c.stNextAlignment = StructAirspyAlignment{};
  {
    // Held for the close alone: Raw_End_Jobs below takes the same mutex itself, and it is not
    // recursive.
    QMutexLocker clLock(&c.clJobLock);
    Raw_Close_Device();
  }
  Raw_End_Jobs(bEvents, ZynDriver_RecordFailed, nullptr);
  {
    QMutexLocker clLock(&c.clSampleLock);
    c.clBuffers.Reset();
  }
  delete m_pContext;
  m_pContext = nullptr;
}

// Reads serial number, sample rates and firmware version. On failure the output is left in its
// default state, not half filled.
bool QSdrThread::Raw_Probe(StructAirspyProbe *pstOut, quint64 ullSerial)
{
  if (!pstOut)
    return false;
  if (m_pContext)
  {
    // A job start opens the receiver under this mutex, so the probe sees it either closed or
    // completely read. A receiver that this thread holds is answered from the values read at its
    // opening, without a second open.
    QMutexLocker clLock(&m_pContext->clJobLock);
    if (m_pContext->pDevice)
    {
      *pstOut = m_pContext->stProbe;
      return true;
    }
  }
  const StructAirspyApi &stApi = AirspyApi();
  *pstOut = StructAirspyProbe{};
  airspy_device *pDevice = nullptr;
  if (!stApi.pModule || stApi.airspy_open_sn(&pDevice, ullSerial) != AIRSPY_SUCCESS || !pDevice)
    return false;
  bool bOk = true;
  pstOut->ullSerial = ullSerial;
  quint32 ulCount = 0;
  // With length 0 libairspy returns the number of rates instead of the rates. The count is capped
  // to the array before the second call fills it.
  bOk = stApi.airspy_get_samplerates(pDevice, &ulCount, 0) == AIRSPY_SUCCESS;
  pstOut->ulRates = std::min<quint32>(ulCount, AirspyMaxRates);
  if (bOk && pstOut->ulRates > 0)
    bOk = stApi.airspy_get_samplerates(pDevice, pstOut->aulRates, pstOut->ulRates) == AIRSPY_SUCCESS;
  if (bOk)
    bOk = stApi.airspy_version_string_read(pDevice, pstOut->szVersion, sizeof pstOut->szVersion) == AIRSPY_SUCCESS;
  pstOut->szVersion[sizeof pstOut->szVersion - 1] = '\0';
  stApi.airspy_close(pDevice);
  if (!bOk)
    *pstOut = StructAirspyProbe{};
  return bOk;
}

// Gives true when Airspy_CheckRecord has no objection. The message pointer is optional and is set
// to null on success.
bool QSdrThread::Raw_Check_Record(const StructZynRecordCfg *pstCfg, const StructZynSdrDevice *pstDevice,
                                  const char **ppszMessage)
{
  const char *pszMessage = (pstCfg && pstDevice) ? Airspy_CheckRecord(*pstCfg, *pstDevice) : "AirSpy: Out of memory";
  if (ppszMessage)
    *ppszMessage = pszMessage;
  return pszMessage == nullptr;
}

// Called from other threads: it stores the job under the mutex and leaves the work to the device
// thread. False means that the thread does not run or the event could not be set.
bool QSdrThread::Queue_Job(const StructAirspyJob &stJob, const StructZynSdrDevice &stDevice,
                           const StructAirspyAlignment &stAlignment)
{
  if (!Running())
    return false;
  StructAirspyContext &c = *m_pContext;
  {
    QMutexLocker clLock(&c.clJobLock);
    c.clJobs.push_back(stJob);
    // The newest descriptor and alignment, taken at the next job start; the
    // table a running sweep reads stays alive until then.
    c.stNextDevice = stDevice;
    c.stNextDevice.pNext = nullptr;
    c.stNextAlignment = stAlignment;
    c.bNext = true;
  }
  return c.clEvents.SetEvent(DeviceEvent_JobStart);
}

bool QSdrThread::Queue_Stop(qint32 lHandle)
{
  if (!Running())
    return false;
  StructAirspyContext &c = *m_pContext;
  bool bSignal = true;
  {
    // A job that has not started is simply taken out of the queue, and the device thread need not
    // wake for it. Any other handle is noted once, even when the stop is repeated; the device
    // thread then compares it with its current job.
    QMutexLocker clLock(&c.clJobLock);
    if (Airspy_RemoveQueuedJob(c.clJobs, lHandle))
      bSignal = false;
    else if (std::find(c.clStops.begin(), c.clStops.end(), lHandle) == c.clStops.end())
      c.clStops.push_back(lHandle);
  }
  return !bSignal || c.clEvents.SetEvent(DeviceEvent_RecordStop);
}

// Runs on the thread this object lives in, not on the device thread, so it sets the event and
// touches no job or receiver state.
void QSdrThread::Slot_Raw_ThreadWatchDog()
{
  if (Running())
    m_pContext->clEvents.SetEvent(DeviceEvent_WatchDog);
}

void QSdrThread::run()
{
  OndavisPlatform::ApplyThreadPriorityOrTell(priority());
  StructAirspyContext &c = *m_pContext;
  for (;;)
  {
    // Waits without a time limit. A negative result means that the wait failed, and the loop ends
    // as it does on the exit event.
    const int iEvent = c.clEvents.Wait(-1);
    if (iEvent < 0 || iEvent == DeviceEvent_Exit)
      break;
    switch (iEvent)
    {
    case DeviceEvent_JobStart:
      Raw_Event_Job_Start();
      break;
    case DeviceEvent_RecordStop:
      Raw_Event_Record_Stop();
      break;
    case DeviceEvent_WatchDog:
      Raw_Event_WatchDog();
      break;
    case DeviceEvent_Samples:
      Raw_Event_Samples();
      break;
    default:
      break;
    }
  }
  // Releases the wait in Stop. Nothing may use the context after this line except the thread's own
  // ending.
  c.clAck.SetEvent(0);
}

// ---- jobs ----

void QSdrThread::Raw_Event_Job_Start()
{
  StructAirspyContext &c = *m_pContext;
  const char *pszMessage = nullptr;
  {
    QMutexLocker clLock(&c.clJobLock);
    // A start event that arrives during a running job is dropped here without harm: the paths that
    // end a job set the event again while jobs are waiting.
    if (c.clJobs.empty() || c.stJob.lHandle != 0)
      return;
    c.stJob = c.clJobs.front();
    c.clJobs.pop_front();
    if (c.bNext)
    {
      c.stDevice = c.stNextDevice;
      c.stAlignment = c.stNextAlignment;
      c.stNextAlignment = StructAirspyAlignment{};
      c.bNext = false;
    }
    pszMessage = Airspy_CheckRecord(c.stJob.stCfg, c.stDevice);
    // A receiver left open by the previous job is used again. The steps run in a chain, and the
    // first message skips the rest.
    if (!pszMessage && !c.pDevice)
      pszMessage = Raw_Open_Device();
    if (!pszMessage)
      pszMessage = Raw_Setup_Job();
    if (!pszMessage)
      pszMessage = Raw_Tune_Step();
  }
  // Raw_Fail_Job may reach Raw_Lost and Raw_End_Jobs, which lock the job mutex themselves, so it
  // is called after the block above has released it.
  if (pszMessage)
    Raw_Fail_Job(pszMessage);
  QMutexLocker clLock(&c.clJobLock);
  // If the job failed at once, the next one in the queue gets its turn through a new event, so
  // stops and the exit are still served in between.
  if (c.stJob.lHandle == 0 && !c.clJobs.empty())
    c.clEvents.SetEvent(DeviceEvent_JobStart);
}

// Asks libairspy whether this thread's serial number is still on the list of attached receivers.
// It works without opening the receiver.
bool QSdrThread::Raw_Enumerated() const
{
  const StructAirspyApi &stApi = AirspyApi();
  uint64_t aullSerials[AirspyMaxSerials] = {};
  const int lCount = stApi.pModule ? stApi.airspy_list_devices(aullSerials, AirspyMaxSerials) : -1;
  if (lCount < 0)
    return true; // the enumeration itself failed: no proof of a loss
  return std::find(aullSerials, aullSerials + std::min(lCount, AirspyMaxSerials), m_pContext->ullSerial) !=
         aullSerials + std::min(lCount, AirspyMaxSerials);
}

void QSdrThread::Raw_Fail_Job(const char *pszMessage)
{
  // A receiver that failed because it is gone is lost (-5): the recorder
  // then waits for a search to find it again instead of retrying a job that
  // cannot start.
  if (!Raw_Enumerated())
  {
    Raw_Lost(false);
    return;
  }
  // The event needs the job's configuration and handle, which Raw_End_Job clears, so it goes out
  // first.
  Raw_Send_Event(m_pContext->stJob, ZynDriver_RecordFailed, pszMessage);
  Raw_End_Job();
}

void QSdrThread::Raw_Event_Record_Stop()
{
  StructAirspyContext &c = *m_pContext;
  qint32 lHandle = 0;
  bool bMore = false;
  {
    QMutexLocker clLock(&c.clJobLock);
    if (c.clStops.empty())
      return;
    lHandle = c.clStops.front();
    c.clStops.pop_front();
    bMore = !c.clStops.empty();
  }
  // Handle 0 stops everything: the current job and the queue end without events, and the other
  // noted stops are cleared too.
  if (lHandle == 0)
    Raw_End_Jobs(false, 0, nullptr);
  else
  {
    QMutexLocker clLock(&c.clJobLock);
    // The job may have been queued when the stop was noted or may have become the current one
    // since, so both places are checked. A handle found in neither is ignored.
    if (!Airspy_RemoveQueuedJob(c.clJobs, lHandle) && lHandle == c.stJob.lHandle)
    {
      Raw_End_Job();
      c.clEvents.SetEvent(DeviceEvent_JobStart);
    }
    bMore = bMore || !c.clStops.empty();
  }
  if (bMore)
    c.clEvents.SetEvent(DeviceEvent_RecordStop);
}

// With a job it checks that samples still arrive; without one it closes a receiver that has been
// idle for too long, so that it is free for others.
void QSdrThread::Raw_Event_WatchDog()
{
  StructAirspyContext &c = *m_pContext;
  const qint64 llNow = SystemClock::Steady_Ms();
  if (c.stJob.lHandle != 0)
  {
    qint64 llLastData;
    {
      QMutexLocker clLock(&c.clSampleLock);
      llLastData = c.clBuffers.llLastData;
    }
    // Data last seen at 7000 ms counts as stalled from 8000 ms on. Raw_Setup_Job and a stream
    // start set the time anew, so the wait for the first samples is measured from there.
    if (llLastData <= llNow - StallMs)
      Raw_Lost(false);
    return;
  }
  QMutexLocker clLock(&c.clJobLock);
  if (!c.pDevice)
    return;
  if (c.llIdleSince == 0)
    c.llIdleSince = llNow;
  // Idle since 10000 ms, the receiver closes at the first watchdog tick after 15000 ms. A job in
  // between reuses it without opening it again.
  if (c.llIdleSince + IdleCloseMs < llNow)
    Raw_Close_Device();
}

// Closes the receiver, reports its jobs and tells the handling thread. The close comes first
// because it ends the callback, so no samples arrive while the buffers are reset.
void QSdrThread::Raw_Lost(bool bFromSamples)
{
  StructAirspyContext &c = *m_pContext;
  {
    QMutexLocker clLock(&c.clJobLock);
    Raw_Close_Device();
  }
  Raw_End_Jobs(true, ZynDriver_UnknownDriverHandle, "AirSpy: SDR lost");
  if (bFromSamples)
  {
    QMutexLocker clLock(&c.clSampleLock);
    c.clBuffers.Reset();
  }
  emit Signal_SdrLost(c.ullSerial);
}

// Ends the current job and empties the queue. With events, the queued jobs are reported first and
// without a message, then the current job with it. It takes the job mutex itself, so the caller
// must not hold it.
void QSdrThread::Raw_End_Jobs(bool bEvents, qint32 lCode, const char *pszMessage)
{
  StructAirspyContext &c = *m_pContext;
  if (bEvents)
  {
    QMutexLocker clLock(&c.clJobLock);
    // Jobs that were already asked to stop are removed first, so they get no failure event.
    for (qint32 lStop : c.clStops)
      c.clJobs.erase(std::remove_if(c.clJobs.begin(), c.clJobs.end(),
                                    [&](const StructAirspyJob &stJob) { return stJob.lHandle == lStop; }),
                     c.clJobs.end());
    for (int i = 0; i < MaxEndedJobs && !c.clJobs.empty(); ++i)
    {
      const StructAirspyJob stJob = c.clJobs.front();
      c.clJobs.pop_front();
      // The event leaves this class, so the mutex is released around it. Other threads can add
      // jobs meanwhile; MaxEndedJobs keeps the loop finite, and what is left is cleared below
      // without events.
      clLock.unlock();
      Raw_Send_Event(stJob, lCode, nullptr);
      clLock.relock();
    }
  }
  if (bEvents && c.stJob.lHandle != 0)
    Raw_Send_Event(c.stJob, lCode, pszMessage);
  Raw_End_Job();
  QMutexLocker clLock(&c.clJobLock);
  c.clJobs.clear();
  c.clStops.clear();
}

// Takes no mutex, because callers reach it both with and without the job mutex. The receiver stays
// open and the idle time starts here.
void QSdrThread::Raw_End_Job()
{
  StructAirspyContext &c = *m_pContext;
  c.stJob = StructAirspyJob{};
  Raw_Clear_Grids();
  c.llIdleSince = SystemClock::Steady_Ms();
}

void QSdrThread::Raw_Send_Event(const StructAirspyJob &stJob, qint32 lCode, const char *pszMessage)
{
  DriverServices::SendEvent(stJob.stCfg, stJob.lHandle, lCode, pszMessage, m_pContext->stEvent);
}

// Also forgets the sweep times: a start of 0 makes Raw_Event_Samples take the time of the next
// samples as the start of a new sweep.
void QSdrThread::Raw_Clear_Grids()
{
  StructAirspyContext &c = *m_pContext;
  c.clMinimum.Clear();
  c.clMaximum.Clear();
  c.clAverage.Clear();
  c.llSweepStart = 0;
  c.llSweepEnd = 0;
}

// ---- the receiver ----

const char *QSdrThread::Raw_Open_Device()
{
  StructAirspyContext &c = *m_pContext;
  const StructAirspyApi &stApi = AirspyApi();
  if (!stApi.pModule || stApi.airspy_open_sn(&c.pDevice, c.ullSerial) != AIRSPY_SUCCESS || !c.pDevice)
  {
    c.pDevice = nullptr;
    return "AirSpy: Can not open device";
  }
  const char *pszMessage = nullptr;
  StructAirspyProbe &stProbe = c.stProbe;
  stProbe = StructAirspyProbe{};
  stProbe.ullSerial = c.ullSerial;
  quint32 ulCount = 0;
  // The comma expression stores the capped count between the two calls, because the second
  // condition already reads it. With a count of 0 the second query is left out.
  if (stApi.airspy_get_samplerates(c.pDevice, &ulCount, 0) != AIRSPY_SUCCESS ||
      (stProbe.ulRates = std::min<quint32>(ulCount, AirspyMaxRates),
       stProbe.ulRates > 0 &&
           stApi.airspy_get_samplerates(c.pDevice, stProbe.aulRates, stProbe.ulRates) != AIRSPY_SUCCESS) ||
      stApi.airspy_version_string_read(c.pDevice, stProbe.szVersion, sizeof stProbe.szVersion) != AIRSPY_SUCCESS)
    pszMessage = "AirSpy: Can not read data from device";
  else if (stApi.airspy_set_sample_type(c.pDevice, AIRSPY_SAMPLE_INT16_IQ) != AIRSPY_SUCCESS)
    pszMessage = "AirSpy: Can not set sample type";
  else if (stApi.airspy_set_packing(c.pDevice, 0) != AIRSPY_SUCCESS)
    pszMessage = "AirSpy: Can not set packing";
  else if (stApi.airspy_set_lna_agc(c.pDevice, 0) != AIRSPY_SUCCESS)
    pszMessage = "AirSpy: Set lna agc error";
  else if (stApi.airspy_set_mixer_agc(c.pDevice, 0) != AIRSPY_SUCCESS)
    pszMessage = "AirSpy: Set mixer agc error";
  stProbe.szVersion[sizeof stProbe.szVersion - 1] = '\0';
  if (pszMessage)
    Raw_Close_Device();
  return pszMessage;
}

// Needs the job mutex but must not be called with the sample mutex held. It also works without an
// open receiver; then it just resets the remembered tuning and times.
void QSdrThread::Raw_Close_Device()
{
  StructAirspyContext &c = *m_pContext;
  c.ullFrequency = 0;
  c.ulRate = 0;
  c.lGain = INT_MAX;
  c.llIdleSince = 0;
  {
    // Released before the stream is stopped: stopping waits for libairspy's thread, whose callback
    // may itself be waiting for this mutex, and holding it would block both.
    QMutexLocker clLock(&c.clSampleLock);
    c.clBuffers.llLastData = 0;
  }
  if (!c.pDevice)
    return;
  const StructAirspyApi &stApi = AirspyApi();
  // Never from the sample callback: stopping joins libairspy's thread.
  if (stApi.airspy_is_streaming(c.pDevice) == AIRSPY_TRUE)
    stApi.airspy_stop_rx(c.pDevice);
  stApi.airspy_close(c.pDevice);
  c.stProbe = StructAirspyProbe{};
  c.pDevice = nullptr;
}

// ---- the sweep ----

const char *QSdrThread::Raw_Setup_Job()
{
  StructAirspyContext &c = *m_pContext;
  const StructZynRecordCfg &stCfg = c.stJob.stCfg;
  c.llStep = 0;
  c.ulBlockSamples = 0;
  c.llJobStart = c.llSweepStart = c.llSweepEnd = 0;
  c.llJobStartCounter = c.llSweepStartCounter = c.llLastBlockEndCounter = 0;
  c.stResult = StructZynRecordResult{};
  c.fCorrection = FLT_MIN; // detector 5 never looks one up
  if (const char *pszMessage = Airspy_PlanSweep(stCfg, c.stDevice, c.stPlan))
    return pszMessage;
  const StructAirspyPlan &stPlan = c.stPlan;
  const quint64 ullStart = quint64(stPlan.llStart);
  const quint64 ullStop = ullStart + stPlan.ullCoveredHz;
  if (!c.clMinimum.SetGrid(ullStart, ullStop, stPlan.ulPoints, GridMode_Minimum) ||
      !c.clMaximum.SetGrid(ullStart, ullStop, stPlan.ulPoints, GridMode_Maximum) ||
      !c.clAverage.SetGrid(ullStart, ullStop, stPlan.ulPoints, GridMode_Average))
    return "AirSpy: Out of memory";
  // The number of transforms averaged in one block: a block of 65536 samples with a transform size
  // of 1024 gives 64.
  const quint32 ulAverages = stPlan.ulBlockLength / stPlan.ulFftSize;
  if (c.pclSpectrum)
    c.pclSpectrum->Configure(stPlan.ulBlockLength, stPlan.ulFftSize, ulAverages, false);
  else
    c.pclSpectrum = NewSpectrum(stPlan.ulBlockLength, stPlan.ulFftSize, ulAverages, false);
  if (!c.pclSpectrum)
    return "AirSpy: Out of memory";

  StructZynRecordResult &stResult = c.stResult;
  stResult.iVersion = ZYN_RECORD_RESULT_VERSION;
  stResult.iHandle = c.stJob.lHandle;
  stResult.iReceiver = stCfg.iReceiver;
  stResult.iStream = stCfg.iStream;
  stResult.ucValid = 1;
  stResult.ucBlockCount = stCfg.iDetector == 3 ? 3 : 1;
  for (int i = 0; i < 3; ++i)
  {
    StructZynValueBlock &stBlock = stResult.aBlock[i];
    stBlock.iKind = stCfg.iDetector;
    stBlock.uiCount = stBlock.uiCapacity = stPlan.ulPoints;
    // Block 0 starts at value 0, block 1 at 4096 and block 2 at 8192. The pointers stay valid as
    // long as the context, so later sweeps reuse them.
    stBlock.pfValues = c.pfValues.get() + size_t(i) * ValueBlock;
  }
  stResult.ullStartHz = ullStart;
  stResult.ullStopHz = ullStop; // the grid's band: bin k lies at start + k x (stop - start) / points
  stResult.uiMeasureTimeMs = stCfg.uiMeasureTimeMs;
  stResult.uiPlannedMs = stPlan.ulSweepMs;
  stResult.ucGainSet = stCfg.ucGainSet;
  stResult.sGain = stCfg.sGain;
  stResult.ucAttenuatorSet = stCfg.ucAttenuatorSet;
  stResult.sAttenuator = stCfg.sAttenuator;
  stResult.uiPoints = stPlan.ulPoints;
  stResult.fResolutionHz = stPlan.fResolution;
  stResult.usResolution = stCfg.usResolution;
  stResult.sTemperature = ZYN_TEMPERATURE_NONE;
  stResult.aiExtra[0] = stResult.aiExtra[1] = ZYN_EXTRA_NONE;
  stResult.fExtraLevel = FLT_MIN;
  // The configured offset is in hundredths of a decibel: 250 becomes 2.5 dB.
  stResult.fLevelOffsetDb = stCfg.fLevelOffset / 100.0f;
  Raw_Clear_Grids();
  c.llStep = stPlan.llSteps - 1; // the first tuning goes to step 0
  {
    QMutexLocker clLock(&c.clSampleLock);
    c.clBuffers.llSweepSamples = 0;
    c.clBuffers.llLastData = SystemClock::Steady_Ms();
    // Samples stored before the job are not its own, even at its tuning.
    ++c.clBuffers.stTuning.ulGeneration;
  }
  c.llIdleSince = 0;
  return nullptr;
}

// Moves to the next step, sends the receiver what changed and starts the stream if it does not
// run. The caller holds the job mutex but not the sample mutex, and gets null or the message of
// the failed step.
const char *QSdrThread::Raw_Tune_Step()
{
  StructAirspyContext &c = *m_pContext;
  const StructAirspyPlan &stPlan = c.stPlan;
  const StructAirspyApi &stApi = AirspyApi();
  if (!c.pDevice || stPlan.llSteps <= 0)
    return "AirSpy: Can not open device";
  // With three steps the setup leaves 2, so the first call gives (2 + 1) % 3 = 0, then 1, 2 and 0
  // again for the next sweep. A plan with one step stays at 0.
  c.llStep = (c.llStep + 1) % stPlan.llSteps;
  c.llTuning = Airspy_StepTuning(stPlan, c.llStep);
  c.llUsableStart = Airspy_StepStart(stPlan, c.llStep);
  c.llUsableStop = c.llUsableStart + stPlan.llUsableWidth;
  c.ulBlockSamples = 0;
  // airspy_set_freq takes 32 bits, so a larger value would be cut to a wrong frequency.
  if (c.llTuning <= 0 || c.llTuning > qint64(UINT32_MAX))
    return "AirSpy: Set frequency error";

  bool bChanged = false;
  if (stPlan.ullRate != c.ulRate)
  {
    if (stApi.airspy_set_samplerate(c.pDevice, quint32(stPlan.ullRate)) != AIRSPY_SUCCESS)
      return "AirSpy: Set sample frequency error";
    // Remembered after success only, here and below, so a setting that failed does not count as
    // done.
    c.ulRate = quint32(stPlan.ullRate);
    bChanged = true;
  }
  if (quint64(c.llTuning) != c.ullFrequency)
  {
    if (stApi.airspy_set_freq(c.pDevice, quint32(c.llTuning)) != AIRSPY_SUCCESS)
      return "AirSpy: Set frequency error";
    c.ullFrequency = quint64(c.llTuning);
    bChanged = true;
  }
  if (stPlan.lGain != c.lGain)
  {
    if (stApi.airspy_set_sensitivity_gain(c.pDevice, quint8(stPlan.lGain & 0xFF)) != AIRSPY_SUCCESS)
      return "AirSpy: Set gain error";
    c.lGain = stPlan.lGain;
    bChanged = true;
  }
  bool bStarted = false;
  if (stApi.airspy_is_streaming(c.pDevice) != AIRSPY_TRUE)
  {
    if (stApi.airspy_set_sample_type(c.pDevice, AIRSPY_SAMPLE_INT16_IQ) != AIRSPY_SUCCESS)
      return "AirSpy: Can not set sample type";
    if (stApi.airspy_set_packing(c.pDevice, 0) != AIRSPY_SUCCESS)
      return "AirSpy: Can not set packing";
    if (stApi.airspy_set_lna_agc(c.pDevice, 0) != AIRSPY_SUCCESS)
      return "AirSpy: Set lna agc error";
    if (stApi.airspy_set_mixer_agc(c.pDevice, 0) != AIRSPY_SUCCESS)
      return "AirSpy: Set mixer agc error";
    // A stream that ended by itself (the callback's non-zero return) is
    // joined first; for a stream that never ran the result says nothing.
    const int iJoined = stApi.airspy_stop_rx(c.pDevice);
    Q_UNUSED(iJoined);
    if (stApi.airspy_start_rx(c.pDevice, &QSdrThread::Raw_Rx_Callback, m_pContext) != AIRSPY_SUCCESS)
      return "AirSpy: Start rx error";
    bStarted = true;
  }
  // Taken only now, after the calls that stop and start the stream, because the callback needs
  // this mutex.
  QMutexLocker clLock(&c.clSampleLock);
  CAirspyBuffers &clBuffers = c.clBuffers;
  clBuffers.stTuning.ullFrequency = c.ullFrequency;
  clBuffers.stTuning.ullRate = c.ulRate;
  clBuffers.stTuning.lGain = c.lGain;
  if (bStarted)
    clBuffers.llLastData = SystemClock::Steady_Ms();
  // A new stream or a changed setting first has to settle; the count passed is a tenth of a
  // second, 1,000,000 samples at a rate of 10,000,000. If nothing changed, as in a plan with one
  // step, collecting goes on at once.
  if (bStarted || bChanged)
    clBuffers.Settle(qint32(c.ulRate / 10));
  else
    clBuffers.ucState = SampleState_Collecting;
  return nullptr;
}

// Runs on libairspy's thread. It stores the samples and wakes the device thread; returning 0 keeps
// the stream going, any other value ends it.
int QSdrThread::Raw_Rx_Callback(airspy_transfer *pstTransfer)
{
  auto *pContext = pstTransfer ? static_cast<StructAirspyContext *>(pstTransfer->ctx) : nullptr;
  // A stream without its context ends by the non-zero return; stopping it
  // here would join the very thread that runs this callback.
  if (!pContext || pContext->ullTag != ContextTag || !pContext->pThread)
    return -1;
  // Both clocks are read before the mutex is taken, so waiting for it does not shift the time of
  // the samples.
  const qint64 llTimeMs = pContext->dClockScale > 0.0 ? SystemClock::Wall_Ms() : 0;
  const qint64 llCounter = pContext->dClockScale > 0.0 ? SystemClock::Steady_100ns() : 0;
  if (!pContext->pThread->isRunning())
    return AIRSPY_ERROR_STREAMING_STOPPED;
  bool bWake;
  {
    QMutexLocker clLock(&pContext->clSampleLock);
    bWake = pContext->clBuffers.Raw_Store(static_cast<const qint16 *>(pstTransfer->samples), pstTransfer->sample_count,
                                          pstTransfer->sample_type, llTimeMs, llCounter);
  }
  if (bWake)
    pContext->clEvents.SetEvent(DeviceEvent_Samples);
  return 0;
}

// Feeds stored samples to the spectrum until the block is complete. It then delivers the sweep if
// this was its last step, and tunes to the next step unless the job has ended.
void QSdrThread::Raw_Event_Samples()
{
  StructAirspyContext &c = *m_pContext;
  CAirspyBuffers &clBuffers = c.clBuffers;
  QMutexLocker clLock(&c.clSampleLock);
  if (clBuffers.bError)
  {
    // Raw_Lost takes both mutexes itself, the sample mutex among them.
    clLock.unlock();
    Raw_Lost(true);
    return;
  }
  bool bComplete = false;
  bool bFailed = false;
  for (int i = 0; i < MaxBuffersPerWake && c.stJob.lHandle != 0 && !bComplete && !bFailed; ++i)
  {
    const quint8 ucBuffer = clBuffers.Choose();
    if (ucBuffer == AirspyNoBuffer)
      break;
    // Marks the buffer in work, since the mutex is released during the computation and the
    // callback goes on storing meanwhile.
    clBuffers.ucRead = ucBuffer;
    StructAirspyBufferHeader &stHeader = clBuffers.aHeader[ucBuffer];
    const quint32 ulOffset = stHeader.ulConsumed;
    // Takes what the buffer still has, but no more than the block needs. With 65536 stored, 60000
    // consumed and 4096 missing it takes min(5536, 4096) = 4096, and 1440 samples stay in the
    // buffer.
    const quint32 ulTake = std::min(stHeader.ulStored - stHeader.ulConsumed, c.stPlan.ulBlockLength - c.ulBlockSamples);
    if (c.llJobStart == 0 || c.llSweepStart == 0)
    {
      // The header's time belongs to the buffer's first sample, so the duration of the samples
      // already consumed is added.
      const qint64 llTime = stHeader.llTimeMs + Airspy_DurationMs(ulOffset, c.stPlan.ullRate);
      const qint64 llCounter = stHeader.llCounter + Airspy_Duration100ns(ulOffset, c.stPlan.ullRate);
      if (c.llJobStart == 0)
      {
        c.llJobStart = llTime;
        c.llJobStartCounter = llCounter;
      }
      if (c.llSweepStart == 0)
      {
        c.llSweepStart = llTime;
        c.llSweepStartCounter = llCounter;
        clBuffers.llSweepSamples = 0;
      }
    }
    clBuffers.llSweepSamples += ulTake;
    // The transform runs without the mutex; otherwise the callback would have to wait for it and
    // samples could be lost.
    clLock.unlock();
    const int iResult = Raw_Process_Samples(ucBuffer, ulOffset, ulTake);
    clLock.relock();
    if (iResult < 0)
    {
      bFailed = true;
      break;
    }
    stHeader.ulConsumed += ulTake;
    c.ulBlockSamples += ulTake;
    if (iResult > 0)
    {
      bComplete = true;
      // The end is the start plus the duration of the counted samples, not a reading of the clock,
      // so a late wake of this thread does not lengthen the sweep.
      c.llSweepEnd = c.llSweepStart + Airspy_DurationMs(quint64(clBuffers.llSweepSamples), c.stPlan.ullRate);
      c.llLastBlockEndCounter =
          c.llSweepStartCounter + Airspy_Duration100ns(quint64(clBuffers.llSweepSamples), c.stPlan.ullRate);
    }
  }
  clBuffers.ucRead = AirspyNoBuffer;
  clLock.unlock();

  if (bFailed)
  {
    Raw_Send_Event(c.stJob, ZynDriver_RecordFailed, "AirSpy: Unsupported job type");
    Raw_End_Job();
  }
  else if (bComplete)
  {
    bool bEnded = false;
    // Only the last step completes the sweep. A plan with one step delivers a result after each
    // block.
    if (c.llStep + 1 == c.stPlan.llSteps)
    {
      Raw_Deliver_Result();
      Raw_Clear_Grids();
      if (c.stResult.ucLast)
      {
        Raw_End_Job();
        bEnded = true;
      }
    }
    if (!bEnded)
    {
      const char *pszMessage;
      {
        // The inner block releases the mutex before Raw_Fail_Job, which may lock it again.
        QMutexLocker clJobLock(&c.clJobLock);
        pszMessage = Raw_Tune_Step();
      }
      if (pszMessage)
        Raw_Fail_Job(pszMessage);
    }
  }
  QMutexLocker clJobLock(&c.clJobLock);
  // Covers the ways a job can end above, so that a waiting job starts without another call to
  // Queue_Job.
  if (c.stJob.lHandle == 0 && !c.clJobs.empty())
    c.clEvents.SetEvent(DeviceEvent_JobStart);
}

// Returns 1 when the block is complete and in the grids, 0 when more samples are needed and -1 on
// failure. It is called without the sample mutex.
int QSdrThread::Raw_Process_Samples(int iBuffer, quint32 ulOffset, quint32 ulTake)
{
  StructAirspyContext &c = *m_pContext;
  if (!c.pclSpectrum)
    return -1;
  const StructAirspyBufferHeader &stHeader = c.clBuffers.aHeader[iBuffer];
  const float *pfSamples = c.clBuffers.Samples(iBuffer) + 2 * size_t(ulOffset);
  const int32_t lResult =
      c.pclSpectrum->Compute(pfSamples, ulTake, c.stPlan.ullRate, c.afSpectrum, ValueBlock, nullptr, 0);
  // The spectrum's answer must agree with the own count. For a block of 8192, 4096 + 2048 = 6144
  // may still need more; the same answer at 8192 is a failure, as the block could never complete.
  if (lResult != Spectrum_Complete)
    return (lResult == Spectrum_NeedMore && c.ulBlockSamples + ulTake < c.stPlan.ulBlockLength) ? 0 : -1;

  const StructZynRecordCfg &stCfg = c.stJob.stCfg;
  // Detector 5 gets its values without correction or offset.
  if (stCfg.iDetector != 5)
    Raw_Level_Scale(c.afSpectrum, c.stPlan.ulFftSize, stHeader.ullFrequency, stHeader.lGain);
  // The edge bins are skipped, so the grids get just the part of the spectrum that belongs to this
  // step.
  const float *pfUsable = c.afSpectrum + c.stPlan.ulEdgeBins;
  const quint32 ulUsable = c.stPlan.ulUsableBins;
  const quint64 ullStart = quint64(c.llUsableStart);
  const quint64 ullStop = quint64(c.llUsableStop);
  if (stCfg.iDetector == 0 || stCfg.iDetector == 3)
    c.clMinimum.AddSpectrum(ullStart, ullStop, ulUsable, pfUsable);
  if (stCfg.iDetector == 1 || stCfg.iDetector == 3)
    c.clMaximum.AddSpectrum(ullStart, ullStop, ulUsable, pfUsable);
  if (stCfg.iDetector == 2 || stCfg.iDetector == 3 || stCfg.iDetector == 5)
    c.clAverage.AddSpectrum(ullStart, ullStop, ulUsable, pfUsable);
  return 1;
}

// Adds one value to all bins, looked up for the tuned frequency, gain and rate of the buffer that
// completed the block. The job's offset is part of it on both paths.
void QSdrThread::Raw_Level_Scale(float *pfDb, quint32 ulCount, quint64 ullFrequency, qint32 lGain)
{
  StructAirspyContext &c = *m_pContext;
  const float fOffset = c.stJob.stCfg.fLevelOffset / 100.0f;
  c.fCorrection = FLT_MIN;
  // Without a table in the alignment the entry is not looked at, and the levels take the path
  // without correction.
  const StructAlignDataset *pstDataset =
      c.stAlignment.pclTable ? Airspy_CorrectionDataset(c.stAlignment.pstEntry, AirspyTableType) : nullptr;
  float fValue = 0.0f;
  if (pstDataset && Raw_Alignment_Lookup(&c.clOwnTable, pstDataset, ullFrequency, qint16(lGain), c.stPlan.ullRate,
                                         AlignValue_Correction, &fValue) == AlignError_Ok)
  {
    const float fAdd = fValue + fOffset;
    for (quint32 i = 0; i < ulCount; ++i)
      pfDb[i] += fAdd;
    float fReference = 0.0f;
    // The reference is optional: if its lookup fails, the levels keep their correction and
    // fCorrection stays FLT_MIN.
    if (Raw_Alignment_Lookup(&c.clOwnTable, pstDataset, ullFrequency, qint16(lGain), c.stPlan.ullRate,
                             AlignValue_Reference, &fReference) == AlignError_Ok)
      c.fCorrection = fReference;
    return;
  }
  // Without a correction the offset still raises the levels, as on the
  // corrected path and in the network driver.
  const float fAdd = fOffset - (Airspy_GainTerm(lGain) + 54.0f);
  for (quint32 i = 0; i < ulCount; ++i)
    pfDb[i] += fAdd;
}

// Completes the result, decides whether the job is over and hands the values to the recorder.
// Raw_Event_Samples must call it before Raw_Clear_Grids, which empties the grids and the sweep
// times read here.
void QSdrThread::Raw_Deliver_Result()
{
  StructAirspyContext &c = *m_pContext;
  StructZynRecordResult &stResult = c.stResult;
  const StructZynRecordCfg &stCfg = c.stJob.stCfg;
  const qint64 llDuration = c.llSweepEnd - c.llSweepStart;
  stResult.uiDurationMs = quint32(std::max<qint64>(llDuration, 0));
  // The job ends when an eighth of a sweep more would reach the limit, which avoids a further full
  // sweep for a small remainder. Sweeps of 800 ms with a limit of 10000 ms end once 10000 - 100 =
  // 9900 ms have passed. The counter runs in 100 ns, hence the division by 10000. A limit of 0
  // runs until a stop.
  stResult.ucLast = stCfg.ullDurationMs != 0 &&
                    quint64(std::max<qint64>(llDuration / 8 + (c.llLastBlockEndCounter - c.llJobStartCounter) / 10000,
                                             0)) >= stCfg.ullDurationMs;
  stResult.tStart = c.llSweepStart;
  stResult.iHandle = c.stJob.lHandle;
  // Comes after ucLast is set, so a job without a result callback still ends at its time limit.
  if (!stCfg.pfnResult)
    return;
  struct StructSource
  {
    CCardevoHelper *pclGrid;
    qint32 lKind;
  };
  StructSource astSources[3] = {};
  switch (stCfg.iDetector)
  {
  case 0:
    astSources[0] = {&c.clMinimum, 0};
    break;
  case 1:
    astSources[0] = {&c.clMaximum, 1};
    break;
  case 3:
    astSources[0] = {&c.clMinimum, 0};
    astSources[1] = {&c.clMaximum, 1};
    astSources[2] = {&c.clAverage, 2};
    break;
  default:
    astSources[0] = {&c.clAverage, stCfg.iDetector};
    break;
  }
  // Raw_Setup_Job sets the count to 3 for detector 3 and to 1 otherwise, which matches the sources
  // filled above; an unfilled source has a null grid.
  for (int i = 0; i < stResult.ucBlockCount; ++i)
  {
    StructZynValueBlock &stBlock = stResult.aBlock[i];
    stBlock.iKind = astSources[i].lKind;
    astSources[i].pclGrid->GetValues(stBlock.pfValues);
    stBlock.uiCount = c.stPlan.ulPoints;
  }
  stResult.fExtraLevel = c.fCorrection;
  // Called on the device thread with neither mutex held. The result and its values belong to the
  // context and are overwritten by the next sweep.
  stCfg.pfnResult(stCfg.pUserData, stCfg.uiJobSeq, &stResult);
}
