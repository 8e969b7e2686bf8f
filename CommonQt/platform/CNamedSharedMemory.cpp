#include "CNamedSharedMemory.h"

#include "OndavisPlatform.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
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

// What stands under a region's name when it is not a file of this user that
// could be one; empty when it is.
QString WhatIsThere(const QString &clstrPath, const struct stat &sFound)
{
  if (S_ISLNK(sFound.st_mode))
    return Tr(QT_TRANSLATE_NOOP("CNamedSharedMemory", "%1 is a symbolic link, not a shared region")).arg(clstrPath);
  if (S_ISDIR(sFound.st_mode))
    return Tr(QT_TRANSLATE_NOOP("CNamedSharedMemory", "%1 is a folder, not a shared region")).arg(clstrPath);
  if (S_ISFIFO(sFound.st_mode))
    return Tr(QT_TRANSLATE_NOOP("CNamedSharedMemory", "%1 is a FIFO, not a shared region")).arg(clstrPath);
  if (!S_ISREG(sFound.st_mode))
    return Tr(QT_TRANSLATE_NOOP("CNamedSharedMemory", "%1 is a special file, not a shared region")).arg(clstrPath);
  if (sFound.st_uid != ::geteuid())
    return Tr(QT_TRANSLATE_NOOP("CNamedSharedMemory", "%1 belongs to another user")).arg(clstrPath);
  return QString();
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

// Says what stands under the name when it is not a file of this user; false
// then. True for such a file (or nothing at all), which the caller judges.
bool CNamedSharedMemory::Raw_Foreign(const QByteArray &clPath)
{
  struct stat sFound
  {
  };
  if (::lstat(clPath.constData(), &sFound) != 0)
    return true;
  const QString clstrWhat = WhatIsThere(QFile::decodeName(clPath), sFound);
  return clstrWhat.isEmpty() || Raw_Fail(Error_Foreign, clstrWhat);
}

bool CNamedSharedMemory::Raw_Usable()
{
  if (!m_pBase)
    return Raw_Fail(Error_System, SystemError(Path(m_clstrName), EBADF));
  return m_clstrCutShort.isEmpty() || Raw_Fail(Error_CutShort, m_clstrCutShort);
}

bool CNamedSharedMemory::Raw_CutShort()
{
  struct stat sNow
  {
  };
  const qint64 llLeft = ::fstat(m_iFile, &sNow) == 0 ? qint64(sNow.st_size) : -1;
  m_clstrCutShort = Tr(QT_TRANSLATE_NOOP("CNamedSharedMemory",
                                         "%1 was cut short by another process (%2 of its %3 bytes are left)"))
                        .arg(Path(m_clstrName))
                        .arg(llLeft)
                        .arg(m_lMapped);
  return Raw_Fail(Error_CutShort, m_clstrCutShort);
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

  // Nobody else can reach the file yet unless it has a name of its own
  // meanwhile; guarded all the same.
  int iMutex = 0;
  auto fnInit = [&]
  {
    auto *pstHead = static_cast<StructRegionHead *>(m_pBase);
    pthread_mutexattr_t stAttributes;
    ::pthread_mutexattr_init(&stAttributes);
    ::pthread_mutexattr_setpshared(&stAttributes, PTHREAD_PROCESS_SHARED);
    ::pthread_mutexattr_setrobust(&stAttributes, PTHREAD_MUTEX_ROBUST);
    iMutex = ::pthread_mutex_init(&pstHead->stLock, &stAttributes);
    ::pthread_mutexattr_destroy(&stAttributes);
    if (iMutex != 0)
      return;
    pstHead->ullDataBytes = quint64(lBytes);
    pstHead->ullMagic = RegionMagic;
    if (fnFill)
      fnFill(m_pData);
  };
  if (!Raw_Guarded(fnInit))
    return fnDrop(Error_CutShort, m_clstrError);
  if (iMutex != 0)
    return fnDrop(Error_System, SystemError(clstrPath, iMutex));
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
    if (!Raw_Foreign(clPath))
      return fnDrop(m_eError, m_clstrError);
    if (iTry > 0 || !Raw_RemoveUnheld(clPath))
    {
      if (!Raw_Foreign(clPath))
        return fnDrop(m_eError, m_clstrError);
      return fnDrop(Error_InUse,
                    Tr(QT_TRANSLATE_NOOP("CNamedSharedMemory", "%1 is held by another process")).arg(clstrPath));
    }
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
      if (iErrno == ENOENT)
        return Raw_Fail(Error_NoRegion, SystemError(clstrPath, iErrno));
      if (!Raw_Foreign(clPath))
        return false;
      return Raw_Fail(iErrno == ELOOP ? Error_Foreign : Error_System, SystemError(clstrPath, iErrno));
    }
    struct stat sOpen
    {
    };
    const bool bStat = ::fstat(iFile, &sOpen) == 0;
    const QString clstrWhat = bStat ? WhatIsThere(clstrPath, sOpen) : QString();
    if (!clstrWhat.isEmpty())
    {
      ::close(iFile);
      return Raw_Fail(Error_Foreign, clstrWhat);
    }
    if (!bStat || sOpen.st_size < HeadBytes)
    {
      ::close(iFile);
      return Raw_Fail(
          Error_Foreign,
          Tr(QT_TRANSLATE_NOOP("CNamedSharedMemory", "%1 is not a shared region of this system")).arg(clstrPath));
    }
    // Only a last holder that is letting the region go holds it exclusively.
    const OndavisPlatform::EnumFileLock eHold =
        OndavisPlatform::HoldFileLock(iFile, int(clDeadline.remainingTime()), true);
    if (eHold != OndavisPlatform::FileLock_Held)
    {
      const int iErrno = errno;
      ::close(iFile);
      if (eHold == OndavisPlatform::FileLock_Busy)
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
    bool bOurs = false;
    auto fnCheck = [&]
    {
      const auto *pstHead = static_cast<const StructRegionHead *>(m_pBase);
      bOurs = pstHead->ullMagic == RegionMagic && pstHead->ullDataBytes == quint64(m_lSize);
    };
    if (!Raw_Guarded(fnCheck))
    {
      const QString clstrWhy = m_clstrError;
      Detach();
      return Raw_Fail(Error_CutShort, clstrWhy);
    }
    if (!bOurs)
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
  m_clstrCutShort.clear();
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
  int iResult = 0;
  auto fnLock = [&] { iResult = Raw_Lock(iWaitMs); };
  if (!Raw_Usable() || !Raw_Guarded(fnLock))
    return false;
  return iResult == 0 || Raw_LockFailed(iResult, iWaitMs);
}

void CNamedSharedMemory::Unlock()
{
  auto fnUnlock = [&] { Raw_Unlock(); };
  if (m_pBase && m_clstrCutShort.isEmpty())
    Raw_Guarded(fnUnlock);
}

int CNamedSharedMemory::Raw_Lock(int iWaitMs)
{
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
  if (iResult != EOWNERDEAD)
    return iResult;
  // Its holder died with it: the lock is ours, and usable again for all.
  ::pthread_mutex_consistent(&pstHead->stLock);
  return 0;
}

void CNamedSharedMemory::Raw_Unlock()
{
  ::pthread_mutex_unlock(&static_cast<StructRegionHead *>(m_pBase)->stLock);
}

bool CNamedSharedMemory::Raw_LockFailed(int iResult, int iWaitMs)
{
  const QString clstrPath = Path(m_clstrName);
  if (iResult == ETIMEDOUT)
    return Raw_Fail(Error_TimedOut,
                    Tr(QT_TRANSLATE_NOOP("CNamedSharedMemory", "the lock of %1 was not free within %2 ms"))
                        .arg(clstrPath)
                        .arg(iWaitMs));
  return Raw_Fail(Error_System, SystemError(clstrPath, iResult));
}
