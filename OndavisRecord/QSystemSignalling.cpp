/*
 * Lets other processes trigger named commands through system semaphores. AddSignal creates an
 * entry with a semaphore and a thread that blocks on it; each successful acquire emits the owner's
 * signal until a stop is requested. Destroying an entry ends its thread first.
 */
#include "QSystemSignalling.h"

#include "CNamedSemaphore.h"


QWaitForSignalThread::QWaitForSignalThread(StructSystemSignalEntry *pstEntry) : m_pstEntry(pstEntry) {}

QWaitForSignalThread::~QWaitForSignalThread()
{
  Raw_Stop();
  wait();
}

void QWaitForSignalThread::Raw_Stop()
{
  if (!isRunning())
    return;
  // Must be set before the release, so that the woken waiter sees it and leaves without emitting.
  m_bStop.store(true);
  // The waiter blocks in the kernel; our own release is the only way to wake it.
  m_pstEntry->pclSemaphore->Post();
}

void QWaitForSignalThread::run()
{
  while (!m_bStop.load())
  {
    if (!m_pstEntry->pclSemaphore->Acquire() || m_bStop.load())
      break;
    emit m_pstEntry->pclOwner->Signal_Trigger(m_pstEntry->clstrName);
  }
}

StructSystemSignalEntry::~StructSystemSignalEntry()
{
  pclWaiter.reset();
  pclSemaphore.reset();
}

// ---------------------------------------------------------------------------

QSystemSignalling::QSystemSignalling(QObject *pclParent) : QObject(pclParent) {}

QSystemSignalling::~QSystemSignalling()
{
  while (!m_clEntries.empty())
    m_clEntries.pop_back();
}

bool QSystemSignalling::AddSignal(const QString &clstrName)
{
  for (const auto &pstEntry : m_clEntries)
    if (pstEntry->clstrName == clstrName)
      return true;

  auto pstEntry = std::make_unique<StructSystemSignalEntry>();
  pstEntry->pclOwner = this;
  pstEntry->clstrName = clstrName;
  pstEntry->pclSemaphore = CNamedSemaphore::Create(clstrName);
  if (!pstEntry->pclSemaphore)
    return false;
  pstEntry->pclWaiter = std::make_unique<QWaitForSignalThread>(pstEntry.get());
  pstEntry->pclWaiter->start(QThread::InheritPriority);
  if (!pstEntry->pclWaiter->isRunning())
    return false;
  // The waiter keeps the entry's address, which stays valid when the vector grows because only the
  // owning pointer moves.
  m_clEntries.push_back(std::move(pstEntry));
  return true;
}
