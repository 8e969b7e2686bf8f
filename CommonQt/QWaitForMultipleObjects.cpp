/*
 * Lets one thread sleep until one of up to 64 events is signalled, with existence, auto-reset and
 * signalled state held as three 64-bit masks in which bit n is event n. SetEvent sets a bit and
 * notifies m_clWake; Wait then picks the lowest set bit through Raw_TakeSignalled. m_clLock guards
 * the masks and flags, and m_clLeft tells a second waiter and the destructor that a thread has
 * left Wait.
 */
#include "QWaitForMultipleObjects.h"

#include <chrono>

namespace
{
constexpr auto tSecondWaiterGrace = std::chrono::milliseconds(100);

bool IsIndex(int lIndex)
{
  return lIndex >= 0 && lIndex < QWaitForMultipleObjects::MaxEvents;
}

uint64_t Bit(int lIndex)
{
  // The index must be 0 to 63: shifting a 64-bit value by 64 or more is undefined.
  return uint64_t(1) << lIndex;
}
} // namespace

QWaitForMultipleObjects::QWaitForMultipleObjects() = default;

QWaitForMultipleObjects::~QWaitForMultipleObjects()
{
  std::unique_lock<std::mutex> clLock(m_clLock);
  m_ullAllocated = 0;
  m_ullAutoReset = 0;
  m_ullSignalled = 0;
  m_bAbort = true;
  m_clWake.notify_all();
  m_clLeft.notify_all();
  // A woken waiter still touches the lock and the conditions on its way out;
  // it needs nothing but the lock to leave, so this wait is short.
  m_clLeft.wait(clLock, [this] { return m_iThreadsInside == 0; });
}

int QWaitForMultipleObjects::CreateEvent(bool bAutoReset)
{
  const std::lock_guard<std::mutex> clLock(m_clLock);
  if (m_bAbort)
    return -1;
  for (int lIndex = 0; lIndex < MaxEvents; ++lIndex)
  {
    // With events 0 and 2 allocated, the new one gets index 1.
    if (m_ullAllocated & Bit(lIndex))
      continue;
    m_ullAllocated |= Bit(lIndex);
    if (bAutoReset)
      m_ullAutoReset |= Bit(lIndex);
    else
      m_ullAutoReset &= ~Bit(lIndex);
    m_ullSignalled &= ~Bit(lIndex);
    return lIndex;
  }
  return MaxEvents;
}

bool QWaitForMultipleObjects::SetEvent(int lIndex)
{
  if (!IsIndex(lIndex))
    return false;
  {
    const std::lock_guard<std::mutex> clLock(m_clLock);
    if (!(m_ullAllocated & Bit(lIndex)))
      return false;
    m_ullSignalled |= Bit(lIndex);
  }
  m_clWake.notify_all();
  return true;
}

bool QWaitForMultipleObjects::ResetEvents()
{
  const std::lock_guard<std::mutex> clLock(m_clLock);
  const bool bAnySignalled = m_ullSignalled != 0;
  m_ullSignalled = 0;
  return bAnySignalled;
}

bool QWaitForMultipleObjects::ResetEvent(int lIndex)
{
  if (lIndex == -1)
    return ResetEvents();
  if (!IsIndex(lIndex))
    return false;
  const std::lock_guard<std::mutex> clLock(m_clLock);
  if (!(m_ullAllocated & Bit(lIndex)))
    return false;
  m_ullSignalled &= ~Bit(lIndex);
  return true;
}

void QWaitForMultipleObjects::CloseAllEvents()
{
  bool bAnyExisted;
  {
    const std::lock_guard<std::mutex> clLock(m_clLock);
    bAnyExisted = m_ullAllocated != 0;
    m_ullAllocated = 0;
    m_ullAutoReset = 0;
    m_ullSignalled = 0;
  }
  if (bAnyExisted)
    m_clWake.notify_all();
}

void QWaitForMultipleObjects::CloseEvent(int lIndex)
{
  if (!IsIndex(lIndex))
    return;
  {
    const std::lock_guard<std::mutex> clLock(m_clLock);
    m_ullAllocated &= ~Bit(lIndex);
    m_ullAutoReset &= ~Bit(lIndex);
    m_ullSignalled &= ~Bit(lIndex);
  }
  m_clWake.notify_one();
}

// Caller holds m_clLock. With bits 2 and 3 signalled it returns 2; if event 2 is auto-reset, bit 3
// alone remains for the next Wait.
int QWaitForMultipleObjects::Raw_TakeSignalled()
{
  if (m_ullSignalled == 0)
    return -1;
  int lIndex = 0;
  while (!(m_ullSignalled & Bit(lIndex)))
    ++lIndex;
  if (m_ullAutoReset & Bit(lIndex))
    m_ullSignalled &= ~Bit(lIndex);
  return lIndex;
}

int QWaitForMultipleObjects::Wait(int lTimeOut)
{
  std::unique_lock<std::mutex> clLock(m_clLock);
  if (m_bAbort)
    return Wait_Aborted;
  // Counted before the first wait releases the lock, so the destructor cannot finish while this
  // thread is inside.
  ++m_iThreadsInside;

  int lResult;
  // While another thread waits, this one gives it 100 ms to leave and enters in its place if it
  // does.
  if (m_bWaiterInside &&
      !m_clLeft.wait_for(clLock, tSecondWaiterGrace, [this] { return !m_bWaiterInside || m_bAbort; }))
  {
    lResult = Wait_Failed;
  }
  else if (m_bAbort)
  {
    lResult = Wait_Aborted;
  }
  else
  {
    m_bWaiterInside = true;
    const auto bReady = [this] { return m_bAbort || m_ullSignalled != 0; };
    if (lTimeOut < 0)
      m_clWake.wait(clLock, bReady);
    else
      m_clWake.wait_for(clLock, std::chrono::milliseconds(lTimeOut), bReady);
    if (m_bAbort)
    {
      lResult = Wait_Aborted;
    }
    else
    {
      // Looks at the marks again rather than at the wait's result, so with a time-out of 0 an
      // event already signalled is still reported.
      lResult = Raw_TakeSignalled();
      if (lResult < 0)
        lResult = Wait_TimeOut;
    }
    m_bWaiterInside = false;
  }

  --m_iThreadsInside;
  // Notified under the lock: once the lock is released the destructor may run.
  m_clLeft.notify_all();
  return lResult;
}
