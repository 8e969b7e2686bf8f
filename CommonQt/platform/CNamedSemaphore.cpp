#include "CNamedSemaphore.h"

#include "OndavisPlatform.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The holder may end between the open and the write: its going is a failed
// release, not SIGPIPE ending the sender.
bool WriteOne(int iFd)
{
  const char cByte = 1;
  return OndavisPlatform::WriteWithoutSigPipe(iFd, &cByte, 1) == 1;
}
} // namespace

QString CNamedSemaphore::Path(const QString &clstrName)
{
  return OndavisPlatform::NamedObjectPath(clstrName, QStringLiteral(".sem"));
}

std::unique_ptr<CNamedSemaphore> CNamedSemaphore::Create(const QString &clstrName)
{
  const QString clstrPath = Path(clstrName);
  if (clstrPath.isEmpty())
    return nullptr;
  const QByteArray clPath = QFile::encodeName(clstrPath);
  // Always a new FIFO: an old one may still hold bytes of a previous holder.
  if (::unlink(clPath.constData()) != 0 && errno != ENOENT)
    return nullptr;
  if (::mkfifo(clPath.constData(), 0600) != 0)
    return nullptr;
  // Read and write end in one: reads never see end-of-file when senders close,
  // and Post can wake the waiter.
  const int iFd = ::open(clPath.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  struct stat sStat{};
  if (iFd < 0 || ::fstat(iFd, &sStat) != 0 || !S_ISFIFO(sStat.st_mode))
  {
    if (iFd >= 0)
      ::close(iFd);
    ::unlink(clPath.constData());
    return nullptr;
  }
  std::unique_ptr<CNamedSemaphore> pclSemaphore(new CNamedSemaphore);
  pclSemaphore->m_clstrPath = clstrPath;
  pclSemaphore->m_iFd = iFd;
  pclSemaphore->m_ullDevice = sStat.st_dev;
  pclSemaphore->m_ullInode = sStat.st_ino;
  return pclSemaphore;
}

CNamedSemaphore::~CNamedSemaphore()
{
  // Remove the name only while it is still ours: a later holder may have
  // replaced it.
  const QByteArray clPath = QFile::encodeName(m_clstrPath);
  struct stat sStat{};
  if (::lstat(clPath.constData(), &sStat) == 0 && sStat.st_dev == m_ullDevice && sStat.st_ino == m_ullInode)
    ::unlink(clPath.constData());
  if (m_iFd >= 0)
    ::close(m_iFd);
}

bool CNamedSemaphore::Acquire()
{
  for (;;)
  {
    char cByte = 0;
    const ssize_t iRead = ::read(m_iFd, &cByte, 1);
    if (iRead == 1)
      return true;
    if (iRead < 0 && errno == EINTR)
      continue;
    return false;
  }
}

bool CNamedSemaphore::Post()
{
  return WriteOne(m_iFd);
}

bool CNamedSemaphore::Release(const QString &clstrName)
{
  const QString clstrPath = Path(clstrName);
  if (clstrPath.isEmpty())
    return false;
  // Non-blocking: without a reader the open fails (ENXIO) instead of waiting,
  // and a full FIFO refuses instead of hanging the sender.
  const int iFd = ::open(QFile::encodeName(clstrPath).constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (iFd < 0)
    return false;
  struct stat sStat{};
  const bool bDone = ::fstat(iFd, &sStat) == 0 && S_ISFIFO(sStat.st_mode) && WriteOne(iFd);
  ::close(iFd);
  return bDone;
}
