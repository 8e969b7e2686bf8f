/*
 * Keeps one child process alive with two threads that talk through events and one atomic value.
 * Start prepares the events and the QProcess and starts run, which asks for launches through the
 * queued Signal_Start; Slot_Start carries them out in the owner's thread. Slot_stateChanged
 * publishes the child's state with its launch number and wakes the loop, where Raw_NextStep
 * chooses between launching and waiting. Stop ends the loop before it ends the child, so the
 * watcher cannot answer the child's end with a new launch.
 */
#include "QAsyncWatchExec.h"

#include "CNamedSemaphore.h"
#include "QSimpleToken.h"
#include "QWaitForMultipleObjects.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace
{
const QString RecordQuitName = QStringLiteral("OndavisRecord_Quit");
const QString RingPrefix = QStringLiteral("MemPool_Token_");
} // namespace

void Raw_SignalRecordQuit(void *, const QString &, const QString &, const QStringList &)
{
  // false only means no recorder holds the semaphore: nothing to end.
  CNamedSemaphore::Release(RecordQuitName);
}

QAsyncWatchExec::QAsyncWatchExec()
    : m_pclEventsA(new QWaitForMultipleObjects), m_pclEventsB(new QWaitForMultipleObjects)
{
  // Signal_Start is emitted on the watcher's thread, but this object lives in the thread that
  // created it. The queued call brings the launch there, and it is also what lets Stop discard
  // launches not yet delivered.
  connect(this, &QAsyncWatchExec::Signal_Start, this, &QAsyncWatchExec::Slot_Start, Qt::QueuedConnection);
}

// Delegating gives the copy its own event sets and its own Signal_Start connection. The dump
// folder is not taken over.
QAsyncWatchExec::QAsyncWatchExec(const QAsyncWatchExec &clOther) : QAsyncWatchExec()
{
  setParent(clOther.parent());
  m_clstrWorkingDir = clOther.m_clstrWorkingDir;
  m_clstrProgram = clOther.m_clstrProgram;
  m_clstrlArguments = clOther.m_clstrlArguments;
  m_bToken = clOther.m_bToken;
  m_tUnitMs = clOther.m_tUnitMs;
}

QAsyncWatchExec::~QAsyncWatchExec()
{
  // Receivers are cut off first, so the stateChanged that Stop emits does not reach them from an
  // object being destroyed.
  disconnect(this, nullptr, nullptr, nullptr);
  Stop();
  wait();
  delete m_pclEventsA;
  delete m_pclEventsB;
}

StructWatchStep QAsyncWatchExec::Raw_NextStep(EnumWatchWake eWake, QProcess::ProcessState eChild, int iDelay,
                                              int tTimeOut, int tUnitMs)
{
  // Worked example with tUnitMs 1000: the first end finds delay 0, launches at once and leaves
  // delay 5. If that child ends within 10 s, the next launch waits 5000 ms and the delay becomes
  // 10, then 10000 ms and 15, and so on up to 30. A child that outlasts the 10 s sets the delay
  // back to 0.
  StructWatchStep stStep;
  stStep.iDelay = iDelay;
  stStep.tTimeOut = tTimeOut;
  if (eChild == QProcess::Starting)
    return stStep; // decided once it runs or has ended
  if (eWake == WatchWake_TimeOut)
  {
    if (eChild == QProcess::NotRunning)
      stStep.bLaunch = true; // the delayed restart is due
    else
      stStep.iDelay = 0; // ran long enough since its restart
    // The timed wait has done its work; the next wake has to come from the child or from Stop.
    stStep.tTimeOut = -1;
    return stStep;
  }
  if (eChild == QProcess::NotRunning)
  {
    if (iDelay == 0)
    {
      stStep.bLaunch = true;
      stStep.iDelay = DelayStep;
      stStep.tTimeOut = -1;
    }
    else
    {
      // Waits with the delay as it stands and raises it afterwards, so the first timed wait is 5 s
      // and not 10 s.
      stStep.tTimeOut = iDelay * tUnitMs;
      stStep.iDelay = std::min(iDelay + DelayStep, DelayMaximum);
    }
    return stStep;
  }
  // A child started after an earlier end must run for ConfirmSeconds before its delay is
  // forgotten. With delay 0 there is nothing to confirm and the wait has no limit.
  stStep.tTimeOut = iDelay != 0 ? ConfirmSeconds * tUnitMs : -1;
  return stStep;
}

QString QAsyncWatchExec::Raw_DumpFileName(const QString &clstrDesktop, const QString &clstrRingName, bool bRestart,
                                          const QDateTime &clUtc)
{
  // Example: "MemPool_Token_Rec" at 13:05:09 UTC becomes "Rec_13_05_09_Restart.mtoken" for a
  // restart and "Rec_13_05_09.mtoken" at the end.
  QString clstrName = clstrRingName;
  clstrName.remove(RingPrefix);
  const QString clstrTime = clUtc.toUTC().toString(QStringLiteral("hh_mm_ss"));
  if (bRestart)
    return QStringLiteral("%1/%2_%3_Restart.mtoken").arg(clstrDesktop, clstrName, clstrTime);
  return QStringLiteral("%1/%2_%3.mtoken").arg(clstrDesktop, clstrName, clstrTime);
}

QString QAsyncWatchExec::Raw_DumpFolder() const
{
  QString clstrFolder = m_clstrDumpFolder;
  if (clstrFolder.isEmpty())
    clstrFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // A fresh account may have no desktop folder yet; the dump still matters.
  if (!clstrFolder.isEmpty())
    QDir().mkpath(clstrFolder);
  return clstrFolder;
}

bool QAsyncWatchExec::Start()
{
  if (!m_pclEventsA || !m_pclEventsB)
  {
    qCritical("%s", qUtf8Printable(tr("Error can not create internal resources'!")));
    return false;
  }
  // A second Start replaces the running watch: the old loop and child are gone before new events
  // and a new process are made.
  Stop();
  if (m_clstrProgram.isEmpty())
  {
    Raw_CloseStateEvents();
    return false;
  }
  // The default is written into the member, so later restarts and the hooks see the same folder.
  if (m_clstrWorkingDir.isEmpty())
    m_clstrWorkingDir = QCoreApplication::applicationDirPath();

  m_pclEventsA->CloseAllEvents();
  m_pclEventsB->CloseAllEvents();
  // Stop and state share one set so that a single Wait in run can return either. The
  // acknowledgement has its own set because the waiting goes the other way, from Stop on run.
  m_iStopEvent = m_pclEventsA->CreateEvent(false);
  m_iStateEvent = m_pclEventsA->CreateEvent(true);
  m_iAckEvent = m_pclEventsB->CreateEvent(false);
  if (m_iStopEvent < 0 || m_iStateEvent < 0 || m_iAckEvent < 0 || m_iStopEvent >= QWaitForMultipleObjects::MaxEvents ||
      m_iStateEvent >= QWaitForMultipleObjects::MaxEvents || m_iAckEvent >= QWaitForMultipleObjects::MaxEvents)
  {
    qCritical("%s", qUtf8Printable(tr("Error can not create internal resources'!")));
    Raw_CloseStateEvents();
    return false;
  }

  delete m_pclProcess;
  // The process belongs to the thread that calls Start, which must be the one this object lives
  // in, because Slot_Start is delivered there.
  m_pclProcess = new QProcess(this);
  // Reset before the thread starts: run numbers its first request 1, and the first Slot_Start must
  // count to the same number.
  m_ullLaunches = 0;
  m_ullChildState = QProcess::NotRunning;
  const bool bConnected =
      connect(m_pclProcess, &QProcess::readyReadStandardOutput, this, &QAsyncWatchExec::Slot_readyReadStandardOutput) &&
      connect(m_pclProcess, &QProcess::readyReadStandardError, this, &QAsyncWatchExec::Slot_readyReadStandardError) &&
      connect(m_pclProcess, &QProcess::stateChanged, this, &QAsyncWatchExec::Slot_stateChanged) &&
      connect(m_pclProcess, &QProcess::errorOccurred, this, &QAsyncWatchExec::Raw_ProcessError) &&
      connect(m_pclProcess, &QProcess::finished, this, &QAsyncWatchExec::Raw_ProcessFinished);
  if (!bConnected)
  {
    Raw_CloseStateEvents();
    delete m_pclProcess;
    m_pclProcess = nullptr;
    return false;
  }
  // Comes last, so run finds the members complete. A true result means the watcher was started;
  // the child follows once the owner's event loop delivers Signal_Start.
  start(QThread::InheritPriority);
  return true;
}

void QAsyncWatchExec::Raw_CloseStateEvents()
{
  if (!m_pclEventsA)
    return;
  m_pclEventsA->CloseEvent(m_iStopEvent);
  m_pclEventsA->CloseEvent(m_iStateEvent);
}

void QAsyncWatchExec::run()
{
  if (!m_pclProcess)
    return;
  // The ring is attached before the first launch is asked for, so it is already held here when the
  // child starts.
  if (m_bToken && !m_clstrRingName.isEmpty())
  {
    QSimpleToken &clToken = QSimpleToken::Global();
    clToken.Raw_AttachOrCreateToken(m_clstrRingName);
  }
  // Number of the newest launch asked for. Slot_Start counts the launches carried out in
  // m_ullLaunches, and the two agree because one emit leads to one call.
  quint64 ullRequested = 1;
  emit Signal_Start(true);

  int iDelay = 0;
  int tTimeOut = -1;
  for (;;)
  {
    const int iResult = m_pclEventsA->Wait(tTimeOut);
    EnumWatchWake eWake;
    if (iResult == QWaitForMultipleObjects::Wait_TimeOut)
      eWake = WatchWake_TimeOut;
    else if (iResult == m_iStateEvent)
      eWake = WatchWake_ProcessState;
    else
      break; // the stop event, a failed or an aborted wait
    // State and launch number are read in one load, so they belong together. Launch 3 running is
    // (3 << 8) | 2 = 770, which splits back into 2 and 3. If launch 4 has been asked for, 3 is
    // less than 4 and the report counts as stale.
    const quint64 ullState = m_ullChildState.load();
    auto eChild = QProcess::ProcessState(ullState & 0xFF);
    // A report of the child before the launch asked for: that launch is
    // still on its way.
    if ((ullState >> 8) < ullRequested)
      eChild = QProcess::Starting;
    const StructWatchStep stStep = Raw_NextStep(eWake, eChild, iDelay, tTimeOut, m_tUnitMs);
    iDelay = stStep.iDelay;
    tTimeOut = stStep.tTimeOut;
    if (stStep.bLaunch)
    {
      // From here on the ended child's last report is older than the request, so it cannot trigger
      // a second launch.
      ++ullRequested;
      emit Signal_Start(false);
    }
    else if (eWake == WatchWake_ProcessState && eChild == QProcess::NotRunning && tTimeOut >= 0)
      emit Signal_RestartWait(tTimeOut);
  }
  // Set on any way out of the loop, also after a failed wait, so Stop need not sit out its
  // timeout.
  m_pclEventsB->SetEvent(m_iAckEvent);
}

void QAsyncWatchExec::Raw_ReconcileArguments()
{
  // Run before each launch and before the stop hook, so a changed m_bToken takes effect at the
  // next launch. The contains check keeps restarts from adding the option again and again.
  if (m_bToken)
  {
    if (!m_clstrlArguments.contains(m_clstrTokenOption))
      m_clstrlArguments.append(m_clstrTokenOption);
  }
  else
  {
    m_clstrlArguments.removeOne(m_clstrTokenOption);
  }
}

void QAsyncWatchExec::Slot_Start(const bool bInitialStart)
{
  if (!m_pclProcess)
    return;
  // The first start has no earlier child to dump. On a restart the ring is saved, then reset, and
  // only then is the child started, so the file holds the ended child's trace and the new child
  // begins with a count of 0.
  if (m_bToken && !m_clstrRingName.isEmpty() && !bInitialStart)
  {
    const QString clstrFile =
        Raw_DumpFileName(Raw_DumpFolder(), m_clstrRingName, true, QDateTime::currentDateTimeUtc());
    QSimpleToken &clToken = QSimpleToken::Global();
    clToken.Raw_SaveToken(m_clstrRingName, clstrFile);
    qDebug() << "Write memory token:" << clstrFile;
    // Count and next index back to 0; the slots keep their old contents.
    clToken.Raw_ResetToken(m_clstrRingName, 0);
  }
  Raw_ReconcileArguments();
  if (m_pfnStartHook)
    m_pfnStartHook(m_pStartHookData, m_clstrProgram, m_clstrWorkingDir, m_clstrlArguments);
  // Must rise before start(), which reports Starting while it is still running; Slot_stateChanged
  // stamps that report with this number.
  ++m_ullLaunches;
  m_pclProcess->setWorkingDirectory(m_clstrWorkingDir);
  m_pclProcess->setProgram(m_clstrProgram);
  m_pclProcess->setArguments(m_clstrlArguments);
  m_pclProcess->start(QIODevice::ReadOnly);
}

void QAsyncWatchExec::Slot_stateChanged(QProcess::ProcessState newState)
{
  // Stored before the event is set, so the loop finds the new state when it wakes.
  m_ullChildState = (m_ullLaunches << 8) | quint64(newState);
  if (m_pclEventsA && m_iStateEvent >= 0)
    m_pclEventsA->SetEvent(m_iStateEvent);
  emit stateChanged(int(newState));
}

void QAsyncWatchExec::Raw_ProcessError(QProcess::ProcessError eError)
{
  // Other errors are left out here: a crash also arrives through finished and is told by
  // Raw_ProcessFinished. A failed start gives no finished signal, but the state falls back to
  // NotRunning, which wakes the loop.
  if (eError != QProcess::FailedToStart || !m_pclProcess)
    return;
  const QString clstrText = tr("Can not start %1: %2").arg(m_clstrProgram, m_pclProcess->errorString());
  qWarning("%s", qUtf8Printable(clstrText));
  emit Signal_LaunchFailed(clstrText);
}

void QAsyncWatchExec::Raw_LogOutput(QByteArray &clPending, const QByteArray &clData, bool bFlush)
{
  // Example: with "ab" pending, the data "c\r\nde" logs "abc" and leaves "de" for the next call.
  clPending += clData;
  qsizetype iStart = 0;
  for (;;)
  {
    qsizetype iEnd = clPending.indexOf('\n', iStart);
    if (iEnd < 0)
    {
      // When flushing, the rest without a newline counts as a last line; the loop ends once
      // nothing is left.
      if (!bFlush || iStart >= clPending.size())
        break;
      iEnd = clPending.size();
    }
    QByteArray clLine = clPending.mid(iStart, iEnd - iStart);
    if (clLine.endsWith('\r'))
      clLine.chop(1);
    if (!clLine.isEmpty())
      qInfo("%s", clLine.constData());
    iStart = iEnd + 1;
  }
  // After a flushed line iStart is one past the size, hence the limit.
  clPending.remove(0, qMin(iStart, clPending.size()));
}

void QAsyncWatchExec::Raw_ProcessFinished(int iExitCode, QProcess::ExitStatus eStatus)
{
  // This child writes nothing more, so an unfinished line is logged now and does not run into the
  // next child's first line.
  for (QByteArray &clPending : m_aclPendingOutput)
    Raw_LogOutput(clPending, QByteArray(), true);
  const QString clstrCause = eStatus == QProcess::CrashExit ? tr("crashed") : tr("ended with code %1").arg(iExitCode);
  qWarning("%s %s", qUtf8Printable(QFileInfo(m_clstrProgram).fileName()), qUtf8Printable(clstrCause));
  emit Signal_ChildEnded(QDateTime::currentDateTime(), clstrCause);
}

void QAsyncWatchExec::Slot_readyReadStandardOutput()
{
  // Each stream has its own pending buffer, so half lines of standard output and standard error do
  // not mix.
  if (m_pclProcess && m_pclProcess->isOpen())
    Raw_LogOutput(m_aclPendingOutput[0], m_pclProcess->readAllStandardOutput());
}

void QAsyncWatchExec::Slot_readyReadStandardError()
{
  if (m_pclProcess && m_pclProcess->isOpen())
    Raw_LogOutput(m_aclPendingOutput[1], m_pclProcess->readAllStandardError());
}

bool QAsyncWatchExec::IsChildRunning() const
{
  return m_pclProcess && m_pclProcess->state() == QProcess::Running;
}

void QAsyncWatchExec::Stop()
{
  if (!m_pclProcess)
    return;
  if (isRunning() && m_pclEventsA && m_pclEventsB)
  {
    m_pclEventsA->SetEvent(m_iStopEvent);
    // The result is not needed: the wait() below is what makes sure the thread has ended.
    m_pclEventsB->Wait(StopAckMs);
  }
  // The loop answers the stop event at once; once it has ended nothing can
  // ask for a launch, and launches it asked for earlier are dropped.
  wait();
  // Drops every queued slot call to this object, not just Slot_Start.
  QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
  // The events may be closed only now, since run was still waiting on them and setting them.
  if (m_pclEventsA)
    m_pclEventsA->CloseAllEvents();
  if (m_pclEventsB)
    m_pclEventsB->CloseAllEvents();
  m_iStopEvent = m_iStateEvent = m_iAckEvent = -1;

  Raw_ReconcileArguments();
  // Called before the child is looked at, so it also runs when the child has already ended.
  if (m_pfnStopHook)
    m_pfnStopHook(m_pStopHookData, m_clstrProgram, m_clstrWorkingDir, m_clstrlArguments);

  // An end that was asked for must not be told as a crash or a restart, so these three go first.
  // The output slots stay connected and keep logging during the waits below.
  disconnect(m_pclProcess, &QProcess::stateChanged, this, &QAsyncWatchExec::Slot_stateChanged);
  disconnect(m_pclProcess, &QProcess::errorOccurred, this, &QAsyncWatchExec::Raw_ProcessError);
  disconnect(m_pclProcess, &QProcess::finished, this, &QAsyncWatchExec::Raw_ProcessFinished);
  if (m_pclProcess->state() != QProcess::NotRunning)
  {
    m_pclProcess->terminate();
    // waitForFinished also returns false for a process that has already ended, so the state is
    // asked again before kill. At worst the two waits hold the owner's thread for 2 × 5000 ms.
    if (!m_pclProcess->waitForFinished(TerminateMs) && m_pclProcess->state() != QProcess::NotRunning)
    {
      m_pclProcess->kill();
      m_pclProcess->waitForFinished(TerminateMs);
    }
  }
  // What the child wrote last still reaches the log.
  Slot_readyReadStandardOutput();
  Slot_readyReadStandardError();
  disconnect(m_pclProcess, nullptr, this, nullptr);
  delete m_pclProcess;
  m_pclProcess = nullptr;
  m_ullChildState = QProcess::NotRunning;
  // The handler was disconnected above, so the owner hears of the end from here.
  emit stateChanged(QProcess::NotRunning);
}

void QAsyncWatchExec::SaveToken()
{
  // Stop does not dump the ring; the owner calls this for the end dump. The ring is let go after
  // the save, which still needs it.
  if (!m_bToken || m_clstrRingName.isEmpty())
    return;
  const QString clstrFile = Raw_DumpFileName(Raw_DumpFolder(), m_clstrRingName, false, QDateTime::currentDateTimeUtc());
  QSimpleToken::Global().Raw_SaveToken(m_clstrRingName, clstrFile);
  qDebug() << "Write memory token:" << clstrFile;
  QSimpleToken::Global().Raw_RemoveToken(m_clstrRingName);
}
