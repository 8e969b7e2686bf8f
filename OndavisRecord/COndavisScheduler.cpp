/*
 * Runs the recorder's worker loop, its start and stop, and its status reports. Slots and other
 * threads set an event or queue a command; run() wakes on the event, does the matching step and
 * then refreshes a status snapshot for threads that may not read the worker's lists. A start
 * clears old events, loads the drivers and opens the callbacks before the thread runs. A stop ends
 * the worker first, then the saver, so that what the worker handed over is still written, and
 * unloads the drivers last. A status report combines the summary with one standing error text per
 * action and goes to the status file and the viewer.
 */
#include "COndavisScheduler.h"

#include "QOndavisBasic.h"
#include "QOndavisNetCom.h"
#include "RecordStatusFile.h"
#include "SchedulerCommands.h"
#include "SchedulerData.h"
#include "SchedulerTokens.h"
#include "SystemClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMutexLocker>
#include <QTimeZone>

namespace
{
// A wait that runs out does the same watchdog tick as the timer, so the worker still ticks every 5
// s while a busy main thread delivers no timer events.
constexpr int WaitTimeOutMs = 5000;
constexpr int WatchDogIntervalMs = 1000;
constexpr int DefaultServerCheckTicks = 30;
// Bounds one wake-up so that a long queue cannot hold off a stop or an event of higher priority.
constexpr int CommandsPerWakeUp = 64;
constexpr int AcknowledgeTimeOutMs = 5000;

const QString SignalQuit = QStringLiteral("OndavisRecord_Quit");
const QString SignalClearError = QStringLiteral("CardevoRecord_ClearError");

// Test-only: ONDAVIS_TEST_SERVER_CHECK_TICKS=<n> checks the TCP server every n
// watchdog ticks instead of every 30, so tests need not wait half a minute for
// the first viewer connection. Unset (always in production) keeps 30.
int Raw_ServerCheckTicks()
{
  bool bOk = false;
  const int iTicks = qEnvironmentVariableIntValue("ONDAVIS_TEST_SERVER_CHECK_TICKS", &bOk);
  // An unset or non-numeric value leaves bOk false, and zero or a negative count is refused as
  // well: "5" gives 5 ticks, "0" and "abc" give 30.
  return (bOk && iTicks > 0) ? iTicks : DefaultServerCheckTicks;
}

QString Raw_UtcTimeText(const QString &clstrFormat)
{
  return QDateTime::fromMSecsSinceEpoch(SystemClock::Wall_Ms(), QTimeZone::utc()).toString(clstrFormat);
}
} // namespace

COndavisScheduler::COndavisScheduler(bool bNamedSignals)
{
  // After a failure d is null, which marks a scheduler without resources: Raw_Start then returns
  // false, and the stop and status methods return at once.
  if (!Raw_Create_Resources(bNamedSignals))
  {
    Raw_Free_Resources();
    return;
  }
  // The worker emits this signal, so the queued connection moves the opening of the server into
  // the main thread and the worker does not wait for it.
  connect(this, &COndavisScheduler::Signal_Raw_Open_Stream_File, this, &COndavisScheduler::Slot_Raw_Open_Stream_File,
          Qt::QueuedConnection);
  Raw_Attach_Link(d->pclNetCom.get());
}

COndavisScheduler::~COndavisScheduler()
{
  // The worker uses d and a QThread must not be destroyed while it runs, so the thread has to end
  // before anything is freed.
  Slot_StopThread();
  Raw_Free_Resources();
}

bool COndavisScheduler::Raw_Create_Resources(bool bNamedSignals)
{
  d = new (std::nothrow) StructSchedulerData;
  if (!d)
    return false;
  d->clstrStatusFile = CRecordStatusFile::Raw_Path();
  d->clstrConfigFile = QOndavisBasic::GetSettingsFile(QStringLiteral("record.zyncfg"));
  d->pclOwner = this;
  d->iServerCheckTicks = Raw_ServerCheckTicks();
  d->iServerCountdown = d->iServerCheckTicks;

  // Creation order is priority order: the stop request wins over everything.
  for (int i = 0; i < SchedulerEvent_Count; ++i)
  {
    d->aiEvents[i] = d->clEvents.CreateEvent(i != SchedulerEvent_Stop);
    // run() switches on the index that the wait returns, so each event must get an index equal to
    // its enum value; anything else fails the construction.
    if (d->aiEvents[i] != i)
      return false;
  }
  // A set of its own with a single event at index 0: run() sets it on leaving its loop, and
  // Slot_StopThread waits for it.
  d->iAcknowledgeEvent = d->clAcknowledge.CreateEvent(false);
  if (d->iAcknowledgeEvent != 0)
    return false;

  // A coarse timer may be off by about 5 percent, 50 ms here. That is enough, because ticks only
  // drive countdowns and checks while job times come from the clock.
  d->clWatchDog.setTimerType(Qt::CoarseTimer);
  d->clWatchDog.setInterval(WatchDogIntervalMs);

  d->pclNetCom = std::make_unique<QOndavisNetCom>();
  d->pclSaver = std::make_unique<COndavisSaveResult>();
  // Queued, so that the main thread makes the report and the saver's thread does not wait for the
  // status file.
  if (!connect(d->pclSaver.get(), &COndavisSaveResult::Signal_Save_Status, this, &COndavisScheduler::Slot_Save_Status,
               Qt::QueuedConnection))
    return false;

  d->pclSignals = std::make_unique<QSystemSignalling>();
  if (bNamedSignals)
  {
    // A name that cannot be registered only means its command never arrives.
    d->pclSignals->AddSignal(SignalQuit);
    d->pclSignals->AddSignal(SignalClearError);
  }
  // Queued, so that a trigger is handled in this object's thread, where a quit can wait for the
  // worker.
  return bool(connect(d->pclSignals.get(), &QSystemSignalling::Signal_Trigger, this,
                      &COndavisScheduler::Slot_Raw_QSystemSignalling_Trigger, Qt::QueuedConnection));
}

void COndavisScheduler::Raw_Free_Resources()
{
  // A second call does nothing, as when the destructor follows a failed construction. Members that
  // a partial construction never filled are null, and resetting them has no effect.
  if (!d)
    return;
  d->clEvents.CloseAllEvents();
  d->clAcknowledge.CloseAllEvents();
  // The constructor attached pclNetCom as the link, so this pointer is dropped before the object
  // behind it is destroyed.
  d->pclLink = nullptr;
  d->pclNetCom.reset();
  d->pclSignals.reset();
  d->pclSaver.reset();
  delete d;
  d = nullptr;
}

QString COndavisScheduler::Raw_Status_File() const
{
  return d ? d->clstrStatusFile : QString();
}

// ---------------------------------------------------------------------------
// Start and stop (main thread)

bool COndavisScheduler::Raw_Start(unsigned uiVersion, QCoreApplication *pclApp, const QStringList &clstrlDriverFiles)
{
  if (!d)
    return false;
  // Ends an earlier run, so a start also serves as a restart; on a first start there is no thread
  // to wait for.
  Slot_StopThread();
  d->pclApp = pclApp;
  d->clstrlDriverFiles = clstrlDriverFiles;
  d->ulVersion = uiVersion;

  // The signal may still be connected from an earlier start; a second connection would handle each
  // report twice. The watchdog's connection was already removed by the stop above.
  disconnect(this, &COndavisScheduler::Signal_Save_Status, this, &COndavisScheduler::Slot_Save_Status);
  if (!connect(&d->clWatchDog, &QTimer::timeout, this, &COndavisScheduler::Slot_Raw_ThreadWatchDog) ||
      !connect(this, &COndavisScheduler::Signal_Save_Status, this, &COndavisScheduler::Slot_Save_Status,
               Qt::QueuedConnection))
  {
    Slot_Save_Status(tr("Error: Internal error!"), RecordAction_Internal, RecordResult_Error);
    Slot_StopThread();
    return true;
  }

  // The stop above has set the stop event even when no worker ran; left set, it would end the new
  // worker at its first wait. An old acknowledge would likewise cut the next stop's wait short.
  d->clEvents.ResetEvents();
  d->clAcknowledge.ResetEvents();
  // The first reload then sees every location setting as changed.
  d->clLocal.clstrLocationName.clear();
  d->clLocal.clstrRecordPath.clear();
  d->clLocal.clstrServerAddress.clear();
  d->clLocal.iSearchTimeOut = INT_MIN;
  d->clLocal.iSearchInterval = INT_MIN;
  d->clLocal.iMaxAge = INT_MIN;
  d->clLocal.llMinDiskSpace = LLONG_MIN;
  d->bLocalSettings = false;
  // With a search interval above 0 the first tick counts this down to -2 and searches at once
  // instead of waiting a full interval.
  d->iSearchCountdown = -1;
  d->iServerCountdown = d->iServerCheckTicks;
  // Set after the reset and before the thread starts, so loading the configuration is the first
  // work the worker finds.
  d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_ReloadConfig]);

  if (!Raw_Load_Drivers())
  {
    // The binding has reported why; the recorder stays up and only answers
    // the named signals.
    Slot_StopThread();
    return true;
  }

  // Opened before the thread starts, because its first wake-up can already start jobs whose
  // drivers call back.
  d->bCallbacksOpen.store(true);
  start(QThread::InheritPriority);
  if (!isRunning())
  {
    Slot_Save_Status(tr("Error: Internal can not start!"), RecordAction_Internal, RecordResult_Error);
    Slot_StopThread();
    return false;
  }
  d->clWatchDog.start();
  // An empty text with an Ok result withdraws an internal error left standing by an earlier start.
  Slot_Save_Status(QString(), RecordAction_Internal, RecordResult_Ok);
  return true;
}

bool COndavisScheduler::Raw_Stop_Forced() const
{
  return d && d->bStopForced;
}

// Also runs without a worker: Raw_Start calls it first and on its failures, and the destructor
// calls it last.
void COndavisScheduler::Slot_StopThread()
{
  if (!d)
    return;
  // Raw_Start connects the timer again; without this a restart would deliver each tick twice.
  disconnect(&d->clWatchDog, &QTimer::timeout, this, &COndavisScheduler::Slot_Raw_ThreadWatchDog);
  d->clWatchDog.stop();
  d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_Stop]);

  if (isRunning())
  {
    // The worker sees the stop only after the step it is in. The result of the wait is not used,
    // because isRunning() decides below: the acknowledge comes from inside run(), so the thread
    // gets 10 times 10 ms more to end. A stuck worker is terminated after about 5.1 s.
    d->clAcknowledge.Wait(AcknowledgeTimeOutMs);
    for (int i = 0; i < 10 && isRunning(); ++i)
      QThread::msleep(10);
    if (isRunning())
    {
      qCritical("Scheduler thread does not stop, terminating it");
      d->bStopForced = true;
      terminate();
      wait(100);
    }
  }

  // After the worker: what it handed over is written and the file closed.
  if (d->pclSaver)
  {
    d->pclSaver->Slot_StopThread();
    if (d->pclSaver->Raw_Stop_Forced())
      d->bStopForced = true;
    // Its queued report would not arrive any more: the losses of a stop on a
    // full disk reach the status and the log from here.
    const QString clstrLoss = d->pclSaver->Raw_Take_Stop_Report();
    if (!clstrLoss.isEmpty())
      Slot_Save_Status(clstrLoss, RecordAction_SaveResult, RecordResult_Error);
  }
  if (d->pclNetCom)
    d->pclNetCom->Close_Write();
  // The link is closed, so after a restart the watchdog finds the server down and asks for it
  // again.
  d->bServerOpen.store(false);
  d->bCallbacksOpen.store(false);
  {
    // Nobody takes these entries any more; left in place they would reach the worker of the next
    // start. The lock ends with the block, before the jobs are stopped.
    QMutexLocker clLock(&d->clSchedulerMutex);
    d->clCommands.clear();
    d->clSearchResults.clear();
    d->clDriverResults.clear();
    d->clDriverEvents.clear();
  }
  // The worker has ended, so the main thread may change the job list. Jobs are stopped while their
  // drivers are still loaded.
  Raw_Job_Stop_All();
  Raw_Unload_Drivers();
}

// ---------------------------------------------------------------------------
// Worker thread

void COndavisScheduler::run()
{
  if (!d)
  {
    // Queued to the application object, so that the exit happens in the main thread's event loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(6); }, Qt::QueuedConnection);
    return;
  }
  bool bLoop = true;
  while (bLoop)
  {
    const int iEvent = d->clEvents.Wait(WaitTimeOutMs);
    SchedulerTokens::Add(SchedulerTokens::Point_WakeUp, quint32(iEvent));
    switch (iEvent)
    {
    case QWaitForMultipleObjects::Wait_TimeOut:
    case SchedulerEvent_WatchDog:
      Raw_WatchDog_Tick();
      break;
    case SchedulerEvent_Unused:
      break;
    case SchedulerEvent_ReloadConfig:
      Raw_Reload_Config();
      break;
    case SchedulerEvent_Results:
      Raw_Process_Results();
      break;
    case SchedulerEvent_DriverEvents:
      Raw_Process_Events();
      break;
    case SchedulerEvent_SearchResults:
      Raw_Driver_Process_SearchResults();
      break;
    case SchedulerEvent_ReceiveData:
      Raw_Event_Receive();
      break;
    case SchedulerEvent_Commands:
      Raw_Process_Commands();
      break;
    default:
      // The stop event has no case of its own and ends the loop here without a report; only a
      // failed wait is reported as an error.
      if (iEvent <= QWaitForMultipleObjects::Wait_Failed)
        Slot_Save_Status(tr("%1Sync object failed").arg(QStringLiteral("<ERROR>")), RecordAction_Internal,
                         RecordResult_Error);
      bLoop = false; // stop request, failure or an index nobody created
      break;
    }
    // Each step may have changed jobs or receivers, and threads that do not own the lists see only
    // this copy.
    if (bLoop)
      Raw_Refresh_Status_Snapshot();
  }

  // Copied before the acknowledge: after it the stopping thread moves on towards freeing d, so the
  // lines below use only the copy.
  const int iExitCode = d->iAppExitCode.load();
  d->clAcknowledge.SetEvent(d->iAcknowledgeEvent);
  if (iExitCode != 0)
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [iExitCode] { QCoreApplication::exit(iExitCode); }, Qt::QueuedConnection);
}

void COndavisScheduler::Raw_Reload_Config()
{
  // Cleared first, because an error text left after loading decides below between success and
  // failure.
  d->clstrConfigError.clear();
  Raw_Load_Local_Settings();
  bool bSaverRuns = false;
  // Without its own location the recorder would take the jobs over as a
  // nameless one and rewrite the device configuration.
  if (d->bLocalSettings && Raw_Load_Record_Settings())
    bSaverRuns = Raw_Start_Saver();
  // Before any job of the new list starts: its records go to the files now,
  // not only with the next whole-state replay.
  if (bSaverRuns)
    Raw_Save_State();
  if (d->clstrConfigError.isEmpty())
    Slot_Save_Status(QString(), RecordAction_Configuration, RecordResult_Ok);
  else
    Slot_Save_Status(d->clstrConfigError, RecordAction_Configuration, RecordResult_Error);
  // Without a running saver the results would reach no file, so no job keeps running.
  if (!bSaverRuns)
    Raw_Job_Stop_All();
  // Places the jobs of the new list now instead of at the next watchdog tick.
  Raw_Job_Scheduler(d->clClock.Steady(), 1);
}

void COndavisScheduler::Raw_Queue_Command(int eCommand, bool bUnique)
{
  if (!d)
    return;
  {
    // The lock ends before the event is set, so the woken worker does not run straight into a held
    // mutex.
    QMutexLocker clLock(&d->clSchedulerMutex);
    SchedulerCommands::Raw_Push(d->clCommands, eCommand, bUnique);
  }
  // Set even when a unique command was already queued; a wake-up that finds the list empty does
  // nothing.
  d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_Commands]);
}

bool COndavisScheduler::Raw_Process_Commands()
{
  // The mutex guards only the list and is released around each command, since a command may take
  // other locks or run for long, and other threads must be able to queue meanwhile.
  QMutexLocker clLock(&d->clSchedulerMutex);
  for (int i = 0; i < CommandsPerWakeUp && !d->clCommands.isEmpty(); ++i)
  {
    const int eCommand = d->clCommands.takeFirst();
    clLock.unlock();
    switch (eCommand)
    {
    case SchedulerCommand_SendState:
      Raw_Send_State();
      break;
    case SchedulerCommand_OpenStream:
      emit Signal_Raw_Open_Stream_File();
      break;
    case SchedulerCommand_ClearError:
      Raw_Clear_Errors();
      break;
    default:
      break;
    }
    clLock.relock();
  }
  // The event is set again for the rest: 150 queued commands take three wake-ups with 64, 64 and
  // 22, and events of higher priority get their turn between them.
  if (!d->clCommands.isEmpty())
    d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_Commands]);
  return true;
}

// Drops the standing errors of all actions at once; a cause that persists shows again with its
// next report. The status mutex is released before the file and the summary, which take mutexes of
// their own.
void COndavisScheduler::Raw_Clear_Errors()
{
  {
    QMutexLocker clLock(&d->clStatusMutex);
    for (QString &clstrError : d->aclstrErrors)
      clstrError.clear();
  }
  Raw_Write_Status_File(RecordAction_DriverSearch, RecordResult_Ok, QString());
  Raw_Send_Status_Text(QStringLiteral("%1: %2").arg(Raw_UtcTimeText(tr("yyyy-MM-dd hh:mm:ss")), Raw_Status_Text()));
}

void COndavisScheduler::Raw_WatchDog_Tick()
{
  // Checked before the job scheduler below, so that periodic starts are placed anew in the same
  // tick that notices the step.
  const qint64 tStep = d->clClock.Check_Step();
  if (tStep != 0)
    Raw_Clock_Stepped(tStep);
  const qint64 tNow = d->clClock.Steady();
  // Steps that Raw_Clock_Stepped did not report one by one are told here together.
  const QString clstrSteps = d->clStepRun.Summary(tNow);
  if (!clstrSteps.isEmpty())
    Slot_Save_Status(clstrSteps, RecordAction_Internal, RecordResult_Error);
  // The countdown moves only while the interval is above 0. With an interval of 10 the search runs
  // on the first tick and then on every tenth.
  if (d->clLocal.iSearchInterval > 0 && --d->iSearchCountdown <= 0)
  {
    Raw_Driver_Search();
    d->iSearchCountdown = d->clLocal.iSearchInterval;
  }
  // A server that is down, whether never opened or failed, is asked for again at each check. The
  // command is queued as unique, so requests do not pile up.
  if (--d->iServerCountdown <= 0)
  {
    if (!d->bServerOpen.load())
      Raw_Queue_Command(SchedulerCommand_OpenStream, true);
    d->iServerCountdown = d->iServerCheckTicks;
  }
  // Events are timed by the measurements' own (wall-clock) times.
  Raw_Close_Event_Windows(d->clClock.Wall());
  Raw_Job_Scheduler(tNow, 0);
}

void COndavisScheduler::Raw_Clock_Stepped(qint64 tStepMs)
{
  // Rounds the size of the step to whole seconds, halves upwards: 1400 ms gives 1, 1500 ms gives
  // 2, and -1600 ms gives 2 with the direction told by the wording.
  const qint64 llSeconds = ((tStepMs < 0 ? -tStepMs : tStepMs) + 500) / 1000;
  const QString clstrText =
      tStepMs > 0 ? tr("%1Warning: The system clock was set forward by %2 s. Waits and the age of files go on by the "
                       "time that really passed; measurements carry the new time.")
                        .arg(QStringLiteral("<WARNING>"))
                        .arg(llSeconds)
                  : tr("%1Warning: The system clock was set back by %2 s. Waits and the age of files go on by the "
                       "time that really passed; measurements carry the new time.")
                        .arg(QStringLiteral("<WARNING>"))
                        .arg(llSeconds);
  // Reported with an error result although the text is a warning, because an Ok result would
  // withdraw the text instead of keeping it.
  if (d->clStepRun.Step(tStepMs, d->clClock.Steady()))
    Slot_Save_Status(clstrText, RecordAction_Internal, RecordResult_Error);
  // A periodic start keeps its place on the wall clock: the waiting ones are
  // placed anew, a running one when its run ends.
  for (StructRecordJob &stJob : d->clJobs)
    if (stJob.ucState != JobState_Running)
      stJob.tNextPeriodic = -1;
}

// ---------------------------------------------------------------------------
// Main-thread slots

void COndavisScheduler::Slot_Raw_Open_Stream_File()
{
  // The request is queued, so it can arrive after a stop; it must not open a server that has no
  // worker behind it.
  if (!d || !isRunning())
    return;
  // Lowered first, so that each early return below leaves the server marked as down and the
  // watchdog asks again.
  d->bServerOpen.store(false);
  QOndavisNetCom *pclNetCom = d->pclNetCom.get();
  if (!pclNetCom)
    return;
  // This slot runs at each opening; without the disconnect every reopening would add another
  // connection.
  disconnect(pclNetCom, &CVirtualMonitorFileFormat::Signal_Write_Received_Data, this,
             &COndavisScheduler::Slot_Raw_Receive_Data);
  pclNetCom->Close_Write();
  if (!connect(pclNetCom, &CVirtualMonitorFileFormat::Signal_Write_Received_Data, this,
               &COndavisScheduler::Slot_Raw_Receive_Data))
  {
    Slot_Save_Status(tr("Internal network class error"), RecordAction_Internal, RecordResult_Error);
    // The code is stored before the stop event, so the worker finds it when it leaves its loop and
    // then queues the application's exit with 6.
    d->iAppExitCode.store(6);
    d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_Stop]);
    return;
  }
  // No usable address: nothing is served (the reload has said why).
  const QString clstrAddress = Raw_Server_Address();
  if (clstrAddress.isEmpty())
    return;
  pclNetCom->Set_Address(clstrAddress);
  pclNetCom->Set_Read_Control(QOndavisNetCom::ControlNotify, 1);
  // The link keeps this header as the first record every viewer receives.
  std::unique_ptr<StructMonitorFileFormat> pstHeader(new StructMonitorFileFormat);
  Raw_Fill_Stream_Header(*pstHeader);
  constexpr uint32_t ServerFlags = 29;
  const QString clstrError = pclNetCom->Open_Write(QString(), &pstHeader->stHeader, ServerFlags);
  // An empty text means success. After an error the flag stays false and the watchdog tries again
  // at its next check.
  if (clstrError.isEmpty())
    d->bServerOpen.store(true);
  else
    Slot_Save_Status(tr("TCP-Server error: <%1>").arg(clstrError), RecordAction_Configuration, RecordResult_Error);
  pclNetCom->Set_Write_Option(CARDEVO_OPTION_COMPRESSION, d->clLocal.iServerZStdCompress);
  pclNetCom->Set_Write_Option(CARDEVO_OPTION_OLD_MEASUREMENTS, d->clLocal.bServerShortenedMeasurement ? 1 : 0);

  {
    QMutexLocker clLock(&d->clSchedulerMutex);
    SchedulerCommands::Raw_ServerOpened(d->clCommands);
  }
  d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_Commands]);
}

void COndavisScheduler::Slot_Raw_Receive_Data()
{
  if (d && isRunning())
    d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_ReceiveData]);
}

// Ticks that arrive while the worker is busy merge into one event, so the countdowns stretch under
// load; job times do not, since they use the steady clock.
void COndavisScheduler::Slot_Raw_ThreadWatchDog()
{
  if (d && isRunning())
    d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_WatchDog]);
}

void COndavisScheduler::Slot_Raw_QSystemSignalling_Trigger(const QString &clstrName)
{
  if (clstrName == SignalQuit)
  {
    // The stop comes before the exit, so pending records are written and the result file is closed
    // while the application is still up.
    Slot_StopThread();
    QCoreApplication::exit(0);
  }
  else if (clstrName == SignalClearError)
    Raw_Queue_Command(SchedulerCommand_ClearError, false);
}

// ---------------------------------------------------------------------------
// Status reports

bool COndavisScheduler::Raw_Owns_Lists() const
{
  // The worker changes its lists; while it does not run, the main thread does.
  return QThread::currentThread() == this || (QThread::currentThread() == thread() && !isRunning());
}

void COndavisScheduler::Raw_Refresh_Status_Snapshot()
{
  // Filled outside the mutex and moved in under it, so readers wait only for the move. Only the
  // thread that owns the lists may call this.
  StructStatusSnapshot stSnapshot;
  Raw_Fill_Status_Snapshot(stSnapshot);
  QMutexLocker clLock(&d->clSnapshotMutex);
  d->stSnapshot = std::move(stSnapshot);
}

QString COndavisScheduler::Raw_Status_Text()
{
  if (!d)
    return QString();
  if (Raw_Owns_Lists())
    Raw_Refresh_Status_Snapshot();
  StructStatusSnapshot stSnapshot;
  {
    // Copies under the lock and builds the text afterwards, so a slow text does not hold up the
    // worker's next refresh.
    QMutexLocker clLock(&d->clSnapshotMutex);
    stSnapshot = d->stSnapshot;
  }
  return Raw_Build_Status_Text(stSnapshot);
}

void COndavisScheduler::Slot_Save_Status(const QString &clstrMessage, const int eAction, const int eResult)
{
  if (!d)
    return;
  // Built before the status mutex is taken: no two recorder locks at once.
  const QString clstrSummary = (eAction == RecordAction_Exit) ? QString() : Raw_Status_Text();

  QString clstrComposed;
  {
    QMutexLocker clLock(&d->clStatusMutex);
    // An action outside the range keeps no error text, but the report is still written and sent.
    if (eAction >= 0 && eAction < RecordActionCount)
    {
      QString &clstrError = d->aclstrErrors[eAction];
      // Only a failure that carries a text is kept; a failure with an empty message withdraws the
      // standing error just as Ok does.
      if (eResult != RecordResult_Ok && !clstrMessage.isEmpty())
        clstrError = QStringLiteral("%1: %2").arg(Raw_UtcTimeText(tr("yyyy-MM-dd hh:mm:ss")), clstrMessage);
      else
        clstrError.clear();
      // The log has no use for the status tags: its lines say "Error:".
      if (!clstrError.isEmpty())
      {
        QString clstrLogged = clstrError;
        for (const char *pszTag : {"<ERROR>", "<WARNING>", "<INFO>"})
          clstrLogged.remove(QLatin1String(pszTag));
        qCritical("%s", qUtf8Printable(clstrLogged));
      }
    }
    // The final report keeps the fixed first line the status readers expect.
    clstrComposed = QStringLiteral("Teststring");
    if (eAction != RecordAction_Exit)
      clstrComposed =
          QStringLiteral("%1: %2").arg(Raw_UtcTimeText(QStringLiteral("yyyy-MM-dd hh:mm:ss")), clstrSummary);
    // The standing errors of all actions follow the first line, one per line in the order of the
    // actions, so a report about one action does not hide the error of another.
    for (const QString &clstrError : d->aclstrErrors)
    {
      if (clstrError.isEmpty())
        continue;
      if (!clstrComposed.isEmpty())
        clstrComposed += QLatin1Char('\n');
      clstrComposed += clstrError;
    }
  }
  // Written and sent after the status mutex is released, because the file write takes a mutex of
  // its own.
  Raw_Write_Status_File(eAction, eResult, clstrComposed);
  Raw_Send_Status_Text(clstrComposed);
}

void COndavisScheduler::Raw_Write_Status_File(qint32 iAction, qint32 iResult, const QString &clstrMessage)
{
  // One writer at a time, so numbers and contents reach the file in order. A
  // failed write is not retried: the next report tries with the next number.
  QMutexLocker clLock(&d->clStatusFileMutex);
  ++d->ulStatusSequence;
  StructCardevoRecordStatus stStatus;
  stStatus.SequenceNr = d->ulStatusSequence;
  stStatus.LastAction = iAction;
  stStatus.LastActionResult = iResult;
  stStatus.Message = clstrMessage;
  CRecordStatusFile::Raw_WriteFile(d->clstrStatusFile, stStatus);
}
