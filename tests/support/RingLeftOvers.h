// Left-overs of other processes under the trace ring's name, made by a test
// to show that nobody waits on them for good.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <sys/ipc.h>
#include <sys/sem.h>

namespace RingLeftOvers
{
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
} // namespace RingLeftOvers
