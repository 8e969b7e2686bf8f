// A set of up to 64 numbered events that one worker thread sleeps on. Any
// thread (also driver callbacks without an event loop) may signal an event;
// Wait reports the lowest-numbered signalled event, so the event created first
// (by convention the stop request) always wins.
#pragma once

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class QWaitForMultipleObjects : public QObject
{
  Q_OBJECT
public:
  static constexpr int MaxEvents = 64;

  // Wait results besides an event index.
  static constexpr int Wait_TimeOut = -1;
  static constexpr int Wait_Failed = -2;  // another thread waits already
  static constexpr int Wait_Aborted = -3; // the set is being destroyed

  QWaitForMultipleObjects();
  // Wakes a thread that still waits (its Wait returns -3) and returns only
  // after every waiter has left Wait.
  ~QWaitForMultipleObjects() override;

  // Lowest free index 0..63, not signalled; 64 when all exist (that index is
  // refused by every other operation, so it is an event that never fires).
  int CreateEvent(bool bAutoReset);
  // false for an index that does not exist; signalling twice is harmless.
  bool SetEvent(int lIndex);
  // Clears every signalled mark; true if any event was signalled.
  bool ResetEvents();
  // Clears one event's mark (true for any existing event); -1 acts as ResetEvents.
  bool ResetEvent(int lIndex);
  // Every event ceases to exist; indexes are handed out from 0 again.
  void CloseAllEvents();
  // One event ceases to exist and its index is free again; an index outside
  // 0..63 is ignored. A waiter looks at the remaining events again.
  void CloseEvent(int lIndex);
  // lTimeOut in ms; negative waits without limit, 0 only looks. Returns the
  // lowest signalled index (an auto-reset event is cleared by being reported),
  // -1 on time-out, -2 when another thread waits already, -3 when aborted.
  int Wait(int lTimeOut);

private:
  // Index of the lowest signalled event, cleared when auto-reset; -1 if none.
  int Raw_TakeSignalled();

  std::mutex m_clLock;
  std::condition_variable m_clWake; // signalled events, abort
  std::condition_variable m_clLeft; // a waiter left Wait
  uint64_t m_ullAllocated = 0;
  uint64_t m_ullAutoReset = 0;
  uint64_t m_ullSignalled = 0;
  bool m_bWaiterInside = false;
  int m_iThreadsInside = 0; // in Wait, including those refused with -2
  bool m_bAbort = false;
};
