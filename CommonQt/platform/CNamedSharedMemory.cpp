#include "CNamedSharedMemory.h"

#include "OndavisPlatform.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The head before the data: what tells a region of this kind, its data size,
// and its lock.
struct StructRegionHead
{
  quint64 ullMagic;
  quint64 ullDataBytes;
  pthread_mutex_t stLock;
};
constexpr quint64 RegionMagic = 0x314D485356444E4FULL; // "ONDVSHM1" little-endian
constexpr qsizetype HeadBytes = 128;
static_assert(sizeof(StructRegionHead) <= HeadBytes, "the head must fit before the data");

QString Tr(const char *pszText)
{
  return QCoreApplication::translate("CNamedSharedMemory", pszText);
}

QString SystemError(const QString &clstrPath, int iErrno)
{
  return QStringLiteral("%1: %2").arg(clstrPath, qt_error_string(iErrno));
}

bool SameFile(const struct stat &sOne, const struct stat &sOther)
{
  return sOne.st_dev == sOther.st_dev && sOne.st_ino == sOther.st_ino;
}

// flock that waits up to iWaitMs for a lock another open of the file holds.
bool FileLock(int iFile, int iOperation, int iWaitMs)
{
  const QDeadlineTimer clDeadline(iWaitMs);
  for (;;)
  {
    if (::flock(iFile, iOperation | LOCK_NB) == 0)
      return true;
    if (errno == EINTR)
      continue;
    if (errno != EWOULDBLOCK || clDeadline.hasExpired())
      return false;
    QThread::msleep(1);
  }
}
} // namespace

CNamedSharedMemory::CNamedSharedMemory(const QString &clstrName) : m_clstrName(clstrName) {}

CNamedSharedMemory::~CNamedSharedMemory()
{
  Detach();
}

QString CNamedSharedMemory::Path(const QString &clstrName)
{
  return OndavisPlatform::NamedObjectPath(clstrName, QStringLiteral(".shm"));
}

bool CNamedSharedMemory::Raw_Fail(EnumError eError, const QString &clstrWhy)
{
  m_eError = eError;
  m_clstrError = clstrWhy;
  return false;
}

bool CNamedSharedMemory::Raw_Map(int iFile, qsizetype lFileBytes)
{
  void *pBase = ::mmap(nullptr, size_t(lFileBytes), PROT_READ | PROT_WRITE, MAP_SHARED, iFile, 0);
  if (pBase == MAP_FAILED)
    return false;
  m_iFile = iFile;
  m_pBase = pBase;
  m_lMapped = lFileBytes;
  m_pData = static_cast<char *>(pBase) + HeadBytes;
  m_lSize = lFileBytes - HeadBytes;
  return true;
}

bool CNamedSharedMemory::Create(qsizetype lBytes, const std::function<void(void *pData)> &fnFill)
{
  Detach();
  const QString clstrPath = Path(m_clstrName);
  if (clstrPath.isEmpty())
    return Raw_Fail(Error_System,
                    Tr(QT_TRANSLATE_NOOP("CNamedSharedMemory", "no private folder for %1")).arg(m_clstrName));
  if (lBytes < 0)
    return Raw_Fail(Error_System, SystemError(clstrPath, EINVAL));
  const QByteArray clPath = QFile::encodeName(clstrPath);
  const qsizetype lFileBytes = HeadBytes + lBytes;

  // Made without a name (or under a name of its own where the file system
  // cannot) and filled, then linked under the region's name in one step.
  QByteArray clTemp;
  int iFile = ::open(QFile::encodeName(QFileInfo(clstrPath).path()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (iFile < 0)
  {
    clTemp = clPath + ".XXXXXX";
    iFile = ::mkostemp(clTemp.data(), O_CLOEXEC);
    if (iFile < 0)
      return Raw_Fail(Error_System, SystemError(clstrPath, errno));
  }
  const auto fnDrop = [&](EnumError eError, const QString &clstrWhy)
  {
    Detach();
    if (iFile >= 0)
      ::close(iFile);
    if (!clTemp.isEmpty())
      ::unlink(clTemp.constData());
    return Raw_Fail(eError, clstrWhy);
  };
  if (::ftruncate(iFile, off_t(lFileBytes)) != 0 || !Raw_Map(iFile, lFileBytes))
    return fnDrop(Error_System, SystemError(clstrPath, errno));
  iFile = -1; // the mapping owns it now

  auto *pstHead = static_cast<StructRegionHead *>(m_pBase);
  pthread_mutexattr_t stAttributes;
  ::pthread_mutexattr_init(&stAttributes);
  ::pthread_mutexattr_setpshared(&stAttributes, PTHREAD_PROCESS_SHARED);
  ::pthread_mutexattr_setrobust(&stAttributes, PTHREAD_MUTEX_ROBUST);
  const int iMutex = ::pthread_mutex_init(&pstHead->stLock, &stAttributes);
  ::pthread_mutexattr_destroy(&stAttributes);
  if (iMutex != 0)
    return fnDrop(Error_System, SystemError(clstrPath, iMutex));
  pstHead->ullDataBytes = quint64(lBytes);
  pstHead->ullMagic = RegionMagic;
  if (fnFill)
    fnFill(m_pData);
  if (::flock(m_iFile, LOCK_SH | LOCK_NB) != 0)
    return fnDrop(Error_System, SystemError(clstrPath, errno));

  const QByteArray clSelf = "/proc/self/fd/" + QByteArray::number(m_iFile);
  for (int iTry = 0;; ++iTry)
  {
    const int iLinked = clTemp.isEmpty()
                            ? ::linkat(AT_FDCWD, clSelf.constData(), AT_FDCWD, clPath.constData(), AT_SYMLINK_FOLLOW)
                            : ::link(clTemp.constData(), clPath.constData());
    if (iLinked == 0)
      break;
    const int iErrno = errno;
    if (iErrno != EEXIST)
      return fnDrop(Error_System, SystemError(clstrPath, iErrno));
    // Only a region nobody holds is replaced, and only once: a second one in
    // its place was made by someone else just now.
    if (iTry > 0 || !Raw_RemoveUnheld(clPath))
      return fnDrop(Error_InUse,
                    Tr(QT_TRANSLATE_NOOP("CNamedSharedMemory", "%1 is held by another process")).arg(clstrPath));
  }
  if (!clTemp.isEmpty())
    ::unlink(clTemp.constData());
  m_eError = Error_None;
  m_clstrError.clear();
  return true;
}

bool CNamedSharedMemory::Raw_RemoveUnheld(const QByteArray &clPath)
{
  const int iFile = ::open(clPath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (iFile < 0)
    return errno == ENOENT; // gone meanwhile
  struct stat sOpen
  {
  };
  struct stat sPath
  {
  };
  // A holder of its own lock is a live process; the removal happens under
  // the exclusive lock, so no other remover or last holder acts at once.
  const bool bRemoved = ::flock(iFile, LOCK_EX | LOCK_NB) == 0 && ::fstat(iFile, &sOpen) == 0 &&
                        S_ISREG(sOpen.st_mode) && sOpen.st_uid == ::geteuid() &&
                        ::lstat(clPath.constData(), &sPath) == 0 && SameFile(sOpen, sPath) &&
                        ::unlink(clPath.constData()) == 0;
  ::close(iFile);
  return bRemoved;
}

bool CNamedSharedMemory::Attach(int iWaitMs)
{
  Detach();
  const QString clstrPath = Path(m_clstrName);
  if (clstrPath.isEmpty())
    return Raw_Fail(Error_System,
                    Tr(QT_TRANSLATE_NOOP("CNamedSharedMemory", "no private folder for %1")).arg(m_clstrName));
  const QByteArray clPath = QFile::encodeName(clstrPath);
  const QDeadlineTimer clDeadline(iWaitMs);
  for (;;)
  {
    const int iFile = ::open(clPath.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (iFile < 0)
    {
      const int iErrno = errno;
      return Raw_Fail(iErrno == ENOENT  ? Error_NoRegion
                      : iErrno == ELOOP ? Error_Foreign
                                        : Error_System,
                      SystemError(clstrPath, iErrno));
    }
    struct stat sOpen
    {
    };
    if (::fstat(iFile, &sOpen) != 0 || !S_ISREG(sOpen.st_mode) || sOpen.st_uid != ::geteuid() ||
        sOpen.st_size < HeadBytes)
    {
      ::close(iFile);
      return Raw_Fail(
          Error_Foreign,
          Tr(QT_TRANSLATE_NOOP("CNamedSharedMemory", "%1 is not a shared region of this system")).arg(clstrPath));
    }
    // Only a last holder that is letting the region go holds it exclusively.
    if (!FileLock(iFile, LOCK_SH, int(clDeadline.remainingTime())))
    {
      const int iErrno = errno;
      ::close(iFile);
      if (iErrno == EWOULDBLOCK)
        return Raw_Fail(
            Error_TimedOut,
            Tr(QT_TRANSLATE_NOOP("CNamedSharedMemory", "%1 stayed busy for %2 ms")).arg(clstrPath).arg(iWaitMs));
      return Raw_Fail(Error_System, SystemError(clstrPath, iErrno));
    }
    // That holder removed it meanwhile: what its name holds now counts.
    struct stat sPath
    {
    };
    if (::lstat(clPath.constData(), &sPath) != 0 || !SameFile(sOpen, sPath))
    {
      ::close(iFile);
      if (clDeadline.hasExpired())
        return Raw_Fail(
            Error_TimedOut,
            Tr(QT_TRANSLATE_NOOP("CNamedSharedMemory", "%1 stayed busy for %2 ms")).arg(clstrPath).arg(iWaitMs));
      continue;
    }
    if (!Raw_Map(iFile, sOpen.st_size))
    {
      const int iErrno = errno;
      ::close(iFile);
      return Raw_Fail(Error_System, SystemError(clstrPath, iErrno));
    }
    const auto *pstHead = static_cast<const StructRegionHead *>(m_pBase);
    if (pstHead->ullMagic != RegionMagic || pstHead->ullDataBytes != quint64(m_lSize))
    {
      Detach();
      return Raw_Fail(
          Error_Foreign,
          Tr(QT_TRANSLATE_NOOP("CNamedSharedMemory", "%1 is not a shared region of this system")).arg(clstrPath));
    }
    m_eError = Error_None;
    m_clstrError.clear();
    return true;
  }
}

void CNamedSharedMemory::Detach()
{
  if (m_pBase)
    ::munmap(m_pBase, size_t(m_lMapped));
  m_pBase = nullptr;
  m_pData = nullptr;
  m_lMapped = 0;
  m_lSize = 0;
  if (m_iFile < 0)
    return;
  // The last holder gets the exclusive lock and removes the region, when its
  // name still holds this one.
  const QString clstrPath = Path(m_clstrName);
  struct stat sOpen
  {
  };
  struct stat sPath
  {
  };
  if (!clstrPath.isEmpty() && ::flock(m_iFile, LOCK_EX | LOCK_NB) == 0 && ::fstat(m_iFile, &sOpen) == 0)
  {
    const QByteArray clPath = QFile::encodeName(clstrPath);
    if (::lstat(clPath.constData(), &sPath) == 0 && SameFile(sOpen, sPath))
      ::unlink(clPath.constData());
  }
  ::close(m_iFile);
  m_iFile = -1;
}

bool CNamedSharedMemory::Lock(int iWaitMs)
{
  if (!m_pBase)
    return false;
  auto *pstHead = static_cast<StructRegionHead *>(m_pBase);
  // On the monotonic clock: a step of the wall clock neither ends the wait
  // early nor stretches it.
  struct timespec stDeadline
  {
  };
  ::clock_gettime(CLOCK_MONOTONIC, &stDeadline);
  stDeadline.tv_sec += iWaitMs / 1000;
  stDeadline.tv_nsec += long(iWaitMs % 1000) * 1000000L;
  if (stDeadline.tv_nsec >= 1000000000L)
  {
    ++stDeadline.tv_sec;
    stDeadline.tv_nsec -= 1000000000L;
  }
  const int iResult = ::pthread_mutex_clocklock(&pstHead->stLock, CLOCK_MONOTONIC, &stDeadline);
  if (iResult == 0)
    return true;
  if (iResult == EOWNERDEAD)
  {
    // Its holder died with it: the lock is ours, and usable again for all.
    ::pthread_mutex_consistent(&pstHead->stLock);
    return true;
  }
  const QString clstrPath = Path(m_clstrName);
  if (iResult == ETIMEDOUT)
    return Raw_Fail(Error_TimedOut,
                    Tr(QT_TRANSLATE_NOOP("CNamedSharedMemory", "the lock of %1 was not free within %2 ms"))
                        .arg(clstrPath)
                        .arg(iWaitMs));
  return Raw_Fail(Error_System, SystemError(clstrPath, iResult));
}

void CNamedSharedMemory::Unlock()
{
  if (m_pBase)
    ::pthread_mutex_unlock(&static_cast<StructRegionHead *>(m_pBase)->stLock);
}
