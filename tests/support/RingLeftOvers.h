// Left-overs of other processes under the trace ring's name, made by a test
// to show that nobody waits on them for good.
#pragma once

#include "CNamedSharedMemory.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <thread>

namespace RingLeftOvers
{
// Runs fnWork in a thread of its own and gives up on it after a minute, far
// beyond any wait of the code under test. A wait without end then ends the
// whole test program as failed, saying pszStill: the objects that thread
// waits in can be neither used nor released, so the test cannot go on, and
// must not hang.
template <typename T> T EndsInTime(const char *pszStill, std::function<T()> fnWork)
{
  auto pclPromise = std::make_shared<std::promise<T>>();
  std::future<T> clFuture = pclPromise->get_future();
  std::thread([pclPromise, fnWork] { pclPromise->set_value(fnWork()); }).detach();
  if (clFuture.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
  {
    std::fprintf(stderr, "FAILED: %s after 60 s\n", pszStill);
    std::fflush(nullptr);
    std::_Exit(1);
  }
  return clFuture.get();
}

// The System V semaphore behind QSharedMemory's lock of a key, at 0: what a
// creator leaves that was stopped or killed between making the semaphore
// (the kernel starts it at 0) and setting it to 1. Qt keys it with ftok() of
// a file in the temporary folder named after the key; anyone who opens that
// semaphore and takes the lock waits on it. Removed again by the destructor.
class CQtLockAtZero
{
public:
  explicit CQtLockAtZero(const QString &clstrKey)
  {
    QString clstrName = QStringLiteral("qipc_systemsem_");
    for (const QChar cChar : clstrKey)
      if ((cChar >= u'a' && cChar <= u'z') || (cChar >= u'A' && cChar <= u'Z'))
        clstrName += cChar;
    clstrName += QString::fromLatin1(QCryptographicHash::hash(clstrKey.toUtf8(), QCryptographicHash::Sha1).toHex());
    m_clstrKeyFile = QDir(QDir::tempPath()).filePath(clstrName);
    if (!QFile::exists(m_clstrKeyFile))
    {
      QFile clFile(m_clstrKeyFile);
      if (!clFile.open(QIODevice::WriteOnly))
        return;
      m_bMadeFile = true;
    }
    const key_t iKey = ::ftok(QFile::encodeName(m_clstrKeyFile).constData(), 'Q');
    if (iKey == -1)
      return;
    m_iSemaphore = ::semget(iKey, 1, 0600 | IPC_CREAT | IPC_EXCL);
  }
  ~CQtLockAtZero()
  {
    if (m_iSemaphore >= 0)
      ::semctl(m_iSemaphore, 0, IPC_RMID);
    if (m_bMadeFile)
      QFile::remove(m_clstrKeyFile);
  }
  CQtLockAtZero(const CQtLockAtZero &) = delete;
  CQtLockAtZero &operator=(const CQtLockAtZero &) = delete;

  // Made, and still at 0 with nobody having taken it.
  bool IsMade() const { return m_iSemaphore >= 0 && ::semctl(m_iSemaphore, 0, GETVAL) == 0; }

private:
  QString m_clstrKeyFile;
  bool m_bMadeFile = false;
  int m_iSemaphore = -1;
};

// Another process that holds the lock of the ring under a key (attached, or
// made when there was none) and is stopped, as under a debugger: it neither
// lets the lock go nor dies. Kill() ends it, and with it its hold; its ring
// stays, as a crashed holder's does, until the destructor lets it go (when
// nobody else holds it).
class CStoppedRingHolder
{
public:
  explicit CStoppedRingHolder(const QString &clstrKey) : m_clstrKey(clstrKey)
  {
    m_clProcess.start(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisRingHolder"), {clstrKey});
    if (!m_clProcess.waitForStarted(60000))
      return;
    QByteArray clOutput;
    while (!clOutput.contains("held") && m_clProcess.waitForReadyRead(60000))
      clOutput += m_clProcess.readAllStandardOutput();
    if (!clOutput.contains("held"))
      return;
    // Stopped right after saying so.
    const QDeadlineTimer clDeadline(60000);
    while (!clDeadline.hasExpired() && !IsStopped())
      QThread::msleep(5);
    m_bHolding = IsStopped();
  }
  ~CStoppedRingHolder()
  {
    Kill();
    CNamedSharedMemory clLast(m_clstrKey);
    if (clLast.Attach(60000))
      clLast.Detach();
  }
  CStoppedRingHolder(const CStoppedRingHolder &) = delete;
  CStoppedRingHolder &operator=(const CStoppedRingHolder &) = delete;

  bool IsHolding() const { return m_bHolding; }
  // What it said when it could not take the lock.
  QByteArray Errors() { return m_clProcess.readAllStandardError(); }
  void Kill()
  {
    m_bHolding = false;
    if (m_clProcess.state() == QProcess::NotRunning)
      return;
    m_clProcess.kill();
    m_clProcess.waitForFinished(60000);
  }

private:
  bool IsStopped() const
  {
    QFile clStat(QStringLiteral("/proc/%1/stat").arg(m_clProcess.processId()));
    if (!clStat.open(QIODevice::ReadOnly))
      return false;
    const QByteArray clLine = clStat.readAll();
    const qsizetype iEnd = clLine.lastIndexOf(')');
    return iEnd >= 0 && clLine.mid(iEnd + 2, 1) == "T";
  }

  QString m_clstrKey;
  QProcess m_clProcess;
  bool m_bHolding = false;
};
} // namespace RingLeftOvers
