// The recorder as the control program's child: launched at Start, launched
// again whenever it ends (at once after a long run, with a growing delay after
// quick failures), its output written to the log, and ended by Stop: first
// through the stop hook (the recorder's quit semaphore), then terminated and,
// 5 s later, killed. With trace tokens the shared-memory ring is held here and
// dumped to the desktop before every restart and at the end.
//
// Threads: the owner's (GUI) thread owns the QProcess and does every launch;
// the watcher's own thread only waits on its events and decides when to launch
// again. The child's state travels with the process-state event, so the loop
// never touches the QProcess.
#pragma once

#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>

class QWaitForMultipleObjects;

// Why the wait loop woke.
enum EnumWatchWake
{
  WatchWake_TimeOut,
  WatchWake_ProcessState
};

// What the loop does next: launch now or not, the next wait (-1 without
// limit) and the restart delay in seconds.
struct StructWatchStep
{
  bool bLaunch = false;
  int tTimeOut = -1;
  int iDelay = 0;
};

class QAsyncWatchExec : public QThread
{
  Q_OBJECT
public:
  using HookFunction = void (*)(void *pUserData, const QString &clstrProgram, const QString &clstrWorkingDir,
                                const QStringList &clstrlArguments);

  static constexpr int DelayStep = 5;       // s added after every quick end
  static constexpr int DelayMaximum = 30;   // s
  static constexpr int ConfirmSeconds = 10; // running this long resets the delay
  static constexpr int StopAckMs = 500;
  static constexpr int TerminateMs = 5000;

  QAsyncWatchExec();
  // Takes the other's parent, folder, program, arguments and token flag; no
  // process, ring name or hooks.
  explicit QAsyncWatchExec(const QAsyncWatchExec &clOther);
  ~QAsyncWatchExec() override;
  QAsyncWatchExec &operator=(const QAsyncWatchExec &) = delete;

  // The loop's decision: pure, so its timing is tested without waiting.
  // tUnitMs is one second of delay (1000 in the program).
  static StructWatchStep Raw_NextStep(EnumWatchWake eWake, QProcess::ProcessState eChild, int iDelay, int tTimeOut,
                                      int tUnitMs = 1000);
  // "<desktop>/<ring name without MemPool_Token_>_hh_mm_ss[_Restart].mtoken".
  static QString Raw_DumpFileName(const QString &clstrDesktop, const QString &clstrRingName, bool bRestart,
                                  const QDateTime &clUtc);

  void run() override;
  // Ends an earlier watch, then launches the program and watches it. false
  // (nothing runs) without a program or when the events cannot be made.
  virtual bool Start();
  // Ends the loop and the child; nothing happens without a Start.
  virtual void Stop();
  // The end dump of the trace ring; the ring is let go afterwards.
  void SaveToken();

  // Set before Start.
  QString m_clstrWorkingDir; // empty: the program's own folder
  QString m_clstrProgram;
  QStringList m_clstrlArguments;
  bool m_bToken = false;
  QString m_clstrRingName; // empty: no ring
  HookFunction m_pfnStopHook = nullptr;
  void *m_pStopHookData = nullptr;
  HookFunction m_pfnStartHook = nullptr;
  void *m_pStartHookData = nullptr;

  // Tests shorten the delays: one "second" of the back-off in ms.
  void SetDelayUnit(int tUnitMs) { m_tUnitMs = tUnitMs; }
  // The desktop folder the dumps go to; empty uses the user's desktop.
  void SetDumpFolder(const QString &clstrFolder) { m_clstrDumpFolder = clstrFolder; }

  // In the owner's thread: a child exists and runs.
  bool IsChildRunning() const;
  const QProcess *Process() const { return m_pclProcess; }

signals:
  void stateChanged(int newState);
  void Signal_Start(bool bInitialStart);
  // A launch failed (missing program, no permission): the text names the
  // program and the reason. The watcher keeps trying with its back-off.
  void Signal_LaunchFailed(const QString &clstrText);
  // The child ended (a crash or its exit code, in clstrCause) and the watcher
  // will start it again.
  void Signal_ChildEnded(const QDateTime &clTime, const QString &clstrCause);
  // From the wait loop: the ended child is started again after tDelayMs (the
  // back-off; an immediate restart is not a wait and is not told).
  void Signal_RestartWait(int tDelayMs);

public slots:
  void Slot_readyReadStandardOutput();
  void Slot_readyReadStandardError();
  void Slot_Start(const bool bInitialStart);
  void Slot_stateChanged(QProcess::ProcessState newState);

protected:
  void Raw_ProcessError(QProcess::ProcessError eError);
  // One log line per line of the child's output; a line without its end
  // waits in clPending for the rest.
  static void Raw_LogOutput(QByteArray &clPending, const QByteArray &clData, bool bFlush = false);
  void Raw_ProcessFinished(int iExitCode, QProcess::ExitStatus eStatus);
  void Raw_ReconcileArguments();
  void Raw_CloseStateEvents();
  QString Raw_DumpFolder() const;

  const QString m_clstrTokenOption = QStringLiteral("--TOKEN");
  QProcess *m_pclProcess = nullptr;
  QWaitForMultipleObjects *m_pclEventsA = nullptr; // stop, process state
  QWaitForMultipleObjects *m_pclEventsB = nullptr; // acknowledgement
  int m_iStopEvent = -1;
  int m_iStateEvent = -1;
  int m_iAckEvent = -1;
  // The child's last state with the number of the launch it belongs to
  // (launch << 8 | state): the loop ignores what an earlier child reported
  // after it asked for the next launch.
  std::atomic<quint64> m_ullChildState{QProcess::NotRunning};
  quint64 m_ullLaunches = 0; // owner's thread: launches started
  int m_tUnitMs = 1000;
  QString m_clstrDumpFolder;
  QByteArray m_aclPendingOutput[2]; // standard output, standard error
};

// The stop hook of the control program: releases the recorder's quit
// semaphore once; the arguments are not used.
void Raw_SignalRecordQuit(void *pUserData, const QString &clstrProgram, const QString &clstrWorkingDir,
                          const QStringList &clstrlArguments);
