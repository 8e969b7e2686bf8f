// A read on the viewer's connection that finds the database locked by another
// program (a commit of another viewer, an import elsewhere) is tried again off
// the GUI thread: with a growing pause, saying once that it waits, until the
// lock is gone or has been held past a minute. The GUI thread never waits
// here; its statements keep the connection's short busy time-out. The search,
// the replay's prefetch and the stored location's deferred loads all wait by
// this one rule.
#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <functional>

class QWaitForMultipleObjects;

enum EnumSqlWait
{
  SqlWait_Done,    // the read succeeded
  SqlWait_Failed,  // it failed for another reason, or stayed busy past the limit
  SqlWait_Stopped, // a stop came while waiting
};

constexpr int SqlWait_LimitMs = 60000;

// What is said while waiting: its catalogue context and phrase, for a text
// translated when it is shown, and the phrase in the language of the moment.
extern const char *const SqlWait_TextContext;
extern const char *const SqlWait_TextSource;
QString SqlWait_Text();

struct StructSqlWaitHooks
{
  // Waits up to iMs holding no lock; false when a stop came.
  std::function<bool(int iMs)> fnWait;
  // Called once, when the first try found the database busy.
  std::function<void()> fnSayWaiting;
};

// The hooks' wait on a worker thread's event set: up to iMs. Every event
// that comes first goes to fnEvent, which serves it (a progress request, a
// trigger to keep) and says whether the wait goes on; false ends it as a stop.
bool SqlWait_OnEvents(QWaitForMultipleObjects &clEvents, int iMs, const std::function<bool(int iEvent)> &fnEvent);

// Runs fnTry until it succeeds, fails for another reason than another
// connection's lock (fnTry sets bBusy when the lock was the cause), stays
// busy past the limit or is stopped. Each try takes its own locks.
EnumSqlWait SqlRead_Waiting(const std::function<bool(bool &bBusy)> &fnTry, const StructSqlWaitHooks &stHooks);

// One read that the GUI thread found busy, waited out in a thread of its own.
// Signal_Done carries the number Start returned, so that the end of a wait
// stopped or replaced meanwhile is told apart.
class QSqlWaitThread : public QThread
{
  Q_OBJECT
public:
  explicit QSqlWaitThread(QObject *pclParent = nullptr);
  ~QSqlWaitThread() override;

  // fnTry runs in this thread; a wait still running is stopped first.
  quint64 Start(std::function<bool(bool &bBusy)> fnTry);
  // Ends a running wait without waiting out the lock; no Signal_Done.
  void Stop();
  bool IsWaiting() const { return isRunning(); }

signals:
  void Signal_Done(quint64 ullRun, bool bOk);

protected:
  void run() override;

private:
  std::function<bool(bool &)> m_fnTry;
  quint64 m_ullRun = 0;
  QMutex m_clMutex;
  QWaitCondition m_clWake;
  bool m_bStop = false; // under m_clMutex
};
