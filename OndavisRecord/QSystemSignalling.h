// Commands from other processes of this PC without a network connection: each
// command is a named system semaphore that the recorder holds, with one waiter
// thread per name. Every release by a sender becomes one Signal_Trigger with
// the name, emitted from the waiter thread (connect queued).
#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

class CNamedSemaphore;
class QSystemSignalling;
struct StructSystemSignalEntry;

class QWaitForSignalThread : public QThread
{
  Q_OBJECT
public:
  explicit QWaitForSignalThread(StructSystemSignalEntry *pstEntry);
  // Wakes the thread through its own semaphore and waits for it to end.
  ~QWaitForSignalThread() override;

  void Raw_Stop();

protected:
  void run() override;

private:
  StructSystemSignalEntry *m_pstEntry;
  std::atomic<bool> m_bStop{false};
};

struct StructSystemSignalEntry
{
  std::unique_ptr<CNamedSemaphore> pclSemaphore;
  std::unique_ptr<QWaitForSignalThread> pclWaiter; // ends before the semaphore goes
  QSystemSignalling *pclOwner = nullptr;
  QString clstrName;

  ~StructSystemSignalEntry();
};

class QSystemSignalling : public QObject
{
  Q_OBJECT
public:
  explicit QSystemSignalling(QObject *pclParent = nullptr);
  // Ends every waiter, last registered first.
  ~QSystemSignalling() override;

  // Creates the semaphore and starts its waiter. true also for a name that is
  // registered already (nothing changes); false when the semaphore cannot be
  // created or the waiter does not run, and then nothing is kept.
  bool AddSignal(const QString &clstrName);
  int SignalCount() const { return int(m_clEntries.size()); }

signals:
  void Signal_Trigger(QString clstrName);

private:
  std::vector<std::unique_ptr<StructSystemSignalEntry>> m_clEntries;
};
