#include "OndavisPlatform.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace OndavisPlatform
{
QString ProgramFolder()
{
  if (QCoreApplication::instance())
    return QCoreApplication::applicationDirPath();
  // Before the application object exists (or in a plug-in loaded without one).
  const QFileInfo clExe(QStringLiteral("/proc/self/exe"));
  return QFileInfo(clExe.symLinkTarget()).absolutePath();
}

QString LibraryFolder(const void *pAddressInLibrary)
{
  Dl_info sInfo{};
  if (pAddressInLibrary && dladdr(pAddressInLibrary, &sInfo) != 0 && sInfo.dli_fname && sInfo.dli_fname[0])
    return QFileInfo(QFile::decodeName(sInfo.dli_fname)).absolutePath();
  return ProgramFolder();
}

namespace
{
// The folder exists (made with mode 0700 where missing), is ours and no one
// else may write into it: files in it (status, locks, databases) would
// otherwise be open to tampering.
bool Raw_PrivateFolder(const QString &clstrFolder)
{
  const QByteArray clPath = QFile::encodeName(clstrFolder);
  if (::mkdir(clPath.constData(), 0700) != 0 && errno != EEXIST)
    return false;
  struct stat sStat
  {
  };
  if (::lstat(clPath.constData(), &sStat) != 0 || !S_ISDIR(sStat.st_mode) || sStat.st_uid != ::getuid())
    return false;
  return (sStat.st_mode & 0077) == 0 || ::chmod(clPath.constData(), 0700) == 0;
}
} // namespace

QString UserTempFolder()
{
  // XDG_RUNTIME_DIR first: QStandardPaths refuses it (empty) while its mode is
  // wrong, and we would rather tighten it than fall back to another folder.
  QString clstrFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (clstrFolder.isEmpty())
    clstrFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (clstrFolder.isEmpty() || !Raw_PrivateFolder(clstrFolder))
    return QString();
  return clstrFolder;
}

QString NamedObjectPath(const QString &clstrName, const QString &clstrSuffix)
{
  static const QRegularExpression clPlain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,99}$"));
  if (!clPlain.match(clstrName).hasMatch())
    return QString();
  const QString clstrFolder = UserTempFolder();
  if (clstrFolder.isEmpty())
    return QString();
  return clstrFolder + QStringLiteral("/") + clstrName + clstrSuffix;
}

QString UserCacheFolder()
{
  // XDG_CACHE_HOME, else ~/.cache; the programs share one subfolder.
  const QString clstrBase = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (clstrBase.isEmpty() || !QDir().mkpath(clstrBase))
    return QString();
  const QString clstrFolder = clstrBase + QStringLiteral("/ondavis");
  if (!Raw_PrivateFolder(clstrFolder))
    return QString();
  return clstrFolder;
}

QString BiosSerial()
{
  for (const char *pszPath : {"/sys/class/dmi/id/product_serial", "/sys/class/dmi/id/board_serial"})
  {
    QFile clFile(QString::fromLatin1(pszPath));
    if (!clFile.open(QIODevice::ReadOnly))
      continue;
    const QString clstrSerial = QString::fromUtf8(clFile.read(256)).trimmed();
    if (!clstrSerial.isEmpty())
      return clstrSerial;
  }
  return QString();
}
static qint64 FilesystemBytes(const QString &clstrPath, bool bFree)
{
  struct statvfs stFs
  {
  };
  if (clstrPath.isEmpty() || ::statvfs(QFile::encodeName(clstrPath).constData(), &stFs) != 0)
    return -1;
  const unsigned long long ullBytes =
      static_cast<unsigned long long>(bFree ? stFs.f_bavail : stFs.f_blocks) * stFs.f_frsize;
  return ullBytes > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<qint64>(ullBytes);
}

qint64 FreeBytes(const QString &clstrPath)
{
  return FilesystemBytes(clstrPath, true);
}

qint64 VolumeBytes(const QString &clstrPath)
{
  return FilesystemBytes(clstrPath, false);
}

qint64 FreedByDeleting(const QString &clstrPath)
{
  struct stat sStat
  {
  };
  if (clstrPath.isEmpty() || ::lstat(QFile::encodeName(clstrPath).constData(), &sStat) != 0)
    return -1;
  // st_blocks counts 512-byte units whatever the filesystem's block size.
  return sStat.st_nlink > 1 ? 0 : qint64(sStat.st_blocks) * 512;
}

bool RemoveSymLink(const QString &clstrPath)
{
  const QByteArray clNativePath = QFile::encodeName(clstrPath);
  struct stat sStat
  {
  };
  if (::lstat(clNativePath.constData(), &sStat) != 0 || !S_ISLNK(sStat.st_mode))
    return true;
  return ::unlink(clNativePath.constData()) == 0;
}

EnumFileLock HoldFileLock(int iFile, int iWaitMs, bool bShared)
{
  if (iFile < 0)
  {
    errno = EBADF;
    return FileLock_Unsupported;
  }
  // Polled: flock() itself cannot wait with a time limit.
  const QDeadlineTimer clDeadline(iWaitMs);
  const int iOperation = (bShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  for (;;)
  {
    if (::flock(iFile, iOperation) == 0)
      return FileLock_Held;
    if (errno == EINTR)
      continue;
    if (errno != EWOULDBLOCK)
      return FileLock_Unsupported;
    if (clDeadline.hasExpired())
      return FileLock_Busy;
    QThread::msleep(1);
  }
}

namespace
{
// A shared file mapping faults (SIGBUS) where another process cut its file
// short, and the lock of a shared region lives inside it; nothing can stop
// another process of the same user from truncating the file, so the faults
// are caught instead: an access runs under a guard of its thread, and a
// fault inside the guarded range jumps back out of it.
struct StructAccessGuard
{
  sigjmp_buf stJump;
  const char *pBegin;
  const char *pEnd;
};
thread_local StructAccessGuard *t_pGuard = nullptr;
struct sigaction g_stPreviousBusError;

void OnBusError(int iSignal, siginfo_t *pInfo, void *pUserContext)
{
  StructAccessGuard *const pGuard = t_pGuard;
  const char *const pAddress = static_cast<const char *>(pInfo->si_addr);
  if (pGuard && pInfo->si_code > 0 && pAddress >= pGuard->pBegin && pAddress < pGuard->pEnd)
  {
    t_pGuard = nullptr;
    siglongjmp(pGuard->stJump, 1);
  }
  // Not a guarded access: whoever handled the signal before acts on it.
  if ((g_stPreviousBusError.sa_flags & SA_SIGINFO) && g_stPreviousBusError.sa_sigaction)
  {
    g_stPreviousBusError.sa_sigaction(iSignal, pInfo, pUserContext);
    return;
  }
  if (g_stPreviousBusError.sa_handler != SIG_DFL && g_stPreviousBusError.sa_handler != SIG_IGN)
  {
    g_stPreviousBusError.sa_handler(iSignal);
    return;
  }
  ::signal(iSignal, SIG_DFL);
  ::raise(iSignal);
}

// Installed with the first guarded access. A plug-in holds a copy of its
// own: when it is unloaded, its handler hands the signal back to the one it
// found, so nothing is left pointing into unloaded code.
class CBusErrorHandler
{
public:
  CBusErrorHandler()
  {
    struct sigaction stAction
    {
    };
    stAction.sa_sigaction = OnBusError;
    // Not blocked while handled: the jump out does not restore the mask.
    stAction.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&stAction.sa_mask);
    ::sigaction(SIGBUS, &stAction, &g_stPreviousBusError);
  }
  ~CBusErrorHandler()
  {
    struct sigaction stNow
    {
    };
    if (::sigaction(SIGBUS, nullptr, &stNow) == 0 && (stNow.sa_flags & SA_SIGINFO) &&
        stNow.sa_sigaction == OnBusError)
      ::sigaction(SIGBUS, &g_stPreviousBusError, nullptr);
  }
  CBusErrorHandler(const CBusErrorHandler &) = delete;
  CBusErrorHandler &operator=(const CBusErrorHandler &) = delete;
};
} // namespace

bool GuardedAccess(const void *pBegin, size_t ulBytes, void (*pfnAccess)(void *pContext), void *pContext)
{
  static const CBusErrorHandler s_clHandler;
  StructAccessGuard stGuard;
  stGuard.pBegin = static_cast<const char *>(pBegin);
  stGuard.pEnd = stGuard.pBegin + ulBytes;
  StructAccessGuard *const pOuter = t_pGuard;
  // Without the signal mask: no system call on the way of every access.
  if (sigsetjmp(stGuard.stJump, 0) != 0)
  {
    t_pGuard = pOuter;
    return false;
  }
  t_pGuard = &stGuard;
  pfnAccess(pContext);
  t_pGuard = pOuter;
  return true;
}

void IgnoreBrokenPipes()
{
  ::signal(SIGPIPE, SIG_IGN);
}

ssize_t WriteWithoutSigPipe(int iFile, const void *pData, size_t ulBytes)
{
  // A FIFO has no MSG_NOSIGNAL: SIGPIPE is held back in this thread for the
  // write, and one it raised is taken before the mask is restored.
  sigset_t stPipe;
  sigemptyset(&stPipe);
  sigaddset(&stPipe, SIGPIPE);
  sigset_t stOld;
  if (::pthread_sigmask(SIG_BLOCK, &stPipe, &stOld) != 0)
    return ::write(iFile, pData, ulBytes);
  sigset_t stPending;
  sigemptyset(&stPending);
  const bool bWasPending = ::sigpending(&stPending) == 0 && sigismember(&stPending, SIGPIPE) == 1;
  ssize_t lWritten;
  do
    lWritten = ::write(iFile, pData, ulBytes);
  while (lWritten < 0 && errno == EINTR);
  const int iErrno = errno;
  if (lWritten < 0 && iErrno == EPIPE && !bWasPending)
  {
    const timespec stNoWait{};
    while (::sigtimedwait(&stPipe, nullptr, &stNoWait) < 0 && errno == EINTR)
    {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &stOld, nullptr);
  errno = iErrno;
  return lWritten;
}

EnumFileName CheckFileName(int iFile, const QString &clstrPath)
{
  struct stat sOpen
  {
  };
  struct stat sPath
  {
  };
  if (iFile < 0 || ::fstat(iFile, &sOpen) != 0)
    return FileName_Unknown;
  if (::stat(QFile::encodeName(clstrPath).constData(), &sPath) != 0)
    return errno == ENOENT || errno == ENOTDIR ? FileName_Lost : FileName_Unknown;
  return sPath.st_dev == sOpen.st_dev && sPath.st_ino == sOpen.st_ino ? FileName_Leads : FileName_Lost;
}

bool HasAnyName(int iFile)
{
  struct stat sOpen
  {
  };
  return iFile >= 0 && ::fstat(iFile, &sOpen) == 0 && sOpen.st_nlink > 0;
}

QString OpenRegularFile(QFile &clFile, const QString &clstrPath, bool bFollowLinks)
{
  clFile.close();
  clFile.setFileName(clstrPath);
  // Non-blocking for the open only: a FIFO would wait for a writer.
  const int iFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (bFollowLinks ? 0 : O_NOFOLLOW);
  const int iFile = ::open(QFile::encodeName(clstrPath).constData(), iFlags);
  if (iFile < 0)
  {
    const int iError = errno;
    if (iError == ELOOP && !bFollowLinks)
      return QCoreApplication::translate("OndavisPlatform", "It is a symbolic link");
    return QString::fromLocal8Bit(std::strerror(iError));
  }
  struct stat sStat
  {
  };
  if (::fstat(iFile, &sStat) != 0 || !S_ISREG(sStat.st_mode))
  {
    ::close(iFile);
    return QCoreApplication::translate("OndavisPlatform", "It is no regular file");
  }
  const int iStatus = ::fcntl(iFile, F_GETFL);
  if (iStatus == -1 || ::fcntl(iFile, F_SETFL, iStatus & ~O_NONBLOCK) == -1 ||
      !clFile.open(iFile, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
  {
    const QString clstrReason = QString::fromLocal8Bit(std::strerror(errno));
    if (!clFile.isOpen())
      ::close(iFile);
    return clstrReason;
  }
  return QString();
}

bool TcpSendProgress(qintptr iSocket, quint64 &ullAcked, qint64 &llQueued)
{
  quint32 ulWindow = 0;
  bool bWindowKnown = false;
  return TcpSendProgress(iSocket, ullAcked, llQueued, ulWindow, bWindowKnown);
}

bool TcpSendProgress(qintptr iSocket, quint64 &ullAcked, qint64 &llQueued, quint32 &ulPeerWindow, bool &bWindowKnown)
{
  if (iSocket < 0)
    return false;
  struct tcp_info sInfo
  {
  };
  socklen_t uiLength = sizeof(sInfo);
  if (::getsockopt(int(iSocket), IPPROTO_TCP, TCP_INFO, &sInfo, &uiLength) != 0 ||
      uiLength < offsetof(struct tcp_info, tcpi_bytes_acked) + sizeof(sInfo.tcpi_bytes_acked))
    return false;
  int iQueued = 0;
  if (::ioctl(int(iSocket), SIOCOUTQ, &iQueued) != 0)
    return false;
  ullAcked = sInfo.tcpi_bytes_acked;
  llQueued = iQueued;
  // An older kernel hands back a shorter structure without the window.
  bWindowKnown = uiLength >= offsetof(struct tcp_info, tcpi_snd_wnd) + sizeof(sInfo.tcpi_snd_wnd);
  ulPeerWindow = bWindowKnown ? sInfo.tcpi_snd_wnd : 0;
  return true;
}

bool TcpSendQueues(qintptr iSocket, qint64 &llQueued, qint64 &llInFlight, quint32 &ulPeerWindow)
{
  if (iSocket < 0)
    return false;
  struct tcp_info sInfo
  {
  };
  socklen_t uiLength = sizeof(sInfo);
  if (::getsockopt(int(iSocket), IPPROTO_TCP, TCP_INFO, &sInfo, &uiLength) != 0 ||
      uiLength < offsetof(struct tcp_info, tcpi_notsent_bytes) + sizeof(sInfo.tcpi_notsent_bytes) ||
      uiLength < offsetof(struct tcp_info, tcpi_snd_wnd) + sizeof(sInfo.tcpi_snd_wnd))
    return false;
  int iQueued = 0;
  if (::ioctl(int(iSocket), SIOCOUTQ, &iQueued) != 0)
    return false;
  llQueued = iQueued;
  llInFlight = std::max<qint64>(0, qint64(iQueued) - qint64(sInfo.tcpi_notsent_bytes));
  ulPeerWindow = sInfo.tcpi_snd_wnd;
  return true;
}

bool TcpKeepAlive(qintptr iSocket, int iIdleS, int iIntervalS, int iCount)
{
  const int iOn = 1;
  return iSocket >= 0 && ::setsockopt(int(iSocket), SOL_SOCKET, SO_KEEPALIVE, &iOn, sizeof(iOn)) == 0 &&
         ::setsockopt(int(iSocket), IPPROTO_TCP, TCP_KEEPIDLE, &iIdleS, sizeof(iIdleS)) == 0 &&
         ::setsockopt(int(iSocket), IPPROTO_TCP, TCP_KEEPINTVL, &iIntervalS, sizeof(iIntervalS)) == 0 &&
         ::setsockopt(int(iSocket), IPPROTO_TCP, TCP_KEEPCNT, &iCount, sizeof(iCount)) == 0;
}

StructReceiveBuffer TcpReceiveBuffer(qintptr iSocket, int iBytes)
{
  StructReceiveBuffer sResult;
  QFile clLimit(QStringLiteral("/proc/sys/net/core/rmem_max"));
  bool bNumber = false;
  const qint64 llLimit = clLimit.open(QIODevice::ReadOnly) ? clLimit.readAll().trimmed().toLongLong(&bNumber) : -1;
  sResult.llLimit = bNumber ? llLimit : -1;
  const int iSocketFd = int(iSocket);
  if (iSocketFd >= 0 && iBytes > 0)
  {
    if (sResult.llLimit >= iBytes && ::setsockopt(iSocketFd, SOL_SOCKET, SO_RCVBUF, &iBytes, sizeof iBytes) == 0)
      sResult.eResult = ReceiveBuffer_Set;
    else if (::setsockopt(iSocketFd, SOL_SOCKET, SO_RCVBUFFORCE, &iBytes, sizeof iBytes) == 0)
      sResult.eResult = ReceiveBuffer_Forced;
  }
  int iHeld = 0;
  socklen_t uiLength = sizeof iHeld;
  if (iSocketFd >= 0 && ::getsockopt(iSocketFd, SOL_SOCKET, SO_RCVBUF, &iHeld, &uiLength) == 0)
    sResult.llHeld = iHeld;
  return sResult;
}

bool TcpReceiveBufferOrTell(qintptr iSocket, int iBytes)
{
  static std::atomic<bool> s_bTold{false};
  const StructReceiveBuffer sResult = TcpReceiveBuffer(iSocket, iBytes);
  if (sResult.eResult != ReceiveBuffer_System)
    return true;
  if (!s_bTold.exchange(true))
    qWarning("Receive buffers stay at the system's size (%d bytes wanted, net.core.rmem_max %lld): raise "
             "net.core.rmem_max or grant this process CAP_NET_ADMIN, else a reading thread held up on a busy "
             "machine may lose data",
             iBytes, static_cast<long long>(sResult.llLimit));
  return false;
}

int NiceForPriority(QThread::Priority ePriority)
{
  switch (ePriority)
  {
  case QThread::IdlePriority:
    return 19;
  case QThread::LowestPriority:
    return 10;
  case QThread::LowPriority:
    return 5;
  case QThread::HighPriority:
    return -5;
  case QThread::HighestPriority:
    return -10;
  case QThread::TimeCriticalPriority:
    return -15;
  case QThread::NormalPriority:
  case QThread::InheritPriority:
    break;
  }
  return 0;
}

int RealTimeForPriority(QThread::Priority ePriority)
{
  switch (ePriority)
  {
  case QThread::HighPriority:
    return 1;
  case QThread::HighestPriority:
    return 2;
  case QThread::TimeCriticalPriority:
    return kHighestRealTimePriority;
  default:
    break;
  }
  return 0;
}

namespace
{
// Round-robin at iPriority, or normal scheduling at 0. Threads the thread
// starts never inherit real-time scheduling (nor a nice value below 0).
bool SetScheduling(id_t uiThread, int iPriority)
{
  sched_param sParam{};
  sParam.sched_priority = iPriority;
  return ::sched_setscheduler(pid_t(uiThread), (iPriority > 0 ? SCHED_RR : SCHED_OTHER) | SCHED_RESET_ON_FORK,
                              &sParam) == 0;
}

int RealTimeOf(id_t uiThread)
{
  const int iPolicy = ::sched_getscheduler(pid_t(uiThread));
  if (iPolicy < 0 || ((iPolicy & ~SCHED_RESET_ON_FORK) != SCHED_RR && (iPolicy & ~SCHED_RESET_ON_FORK) != SCHED_FIFO))
    return 0;
  sched_param sParam{};
  return ::sched_getparam(pid_t(uiThread), &sParam) == 0 ? sParam.sched_priority : 0;
}

// The nice part of ApplyThreadPriority: sResult.iWanted on the thread.
void ApplyNice(id_t uiThread, StructThreadPriority &sResult)
{
  if (sResult.iWanted == sResult.iNice)
    return;
  if (::setpriority(PRIO_PROCESS, uiThread, sResult.iWanted) == 0)
  {
    sResult.iNice = sResult.iWanted;
    return;
  }
  const int iError = errno;
  sResult.eResult = ThreadPriority_Refused;
  sResult.clstrReason = QString::fromLocal8Bit(std::strerror(iError));
  // Without CAP_SYS_NICE the soft RLIMIT_NICE (r) still allows down to 20 - r.
  rlimit sLimit{};
  if ((iError == EACCES || iError == EPERM) && ::getrlimit(RLIMIT_NICE, &sLimit) == 0 &&
      sLimit.rlim_cur != RLIM_INFINITY && sLimit.rlim_cur <= 40)
  {
    const int iFloor = 20 - int(sLimit.rlim_cur);
    if (iFloor < sResult.iNice && iFloor > sResult.iWanted && ::setpriority(PRIO_PROCESS, uiThread, iFloor) == 0)
    {
      sResult.eResult = ThreadPriority_Limited;
      sResult.iNice = iFloor;
    }
  }
}
} // namespace

StructThreadPriority ApplyThreadPriority(QThread::Priority ePriority)
{
  const id_t uiThread = id_t(::gettid());
  StructThreadPriority sResult;
  errno = 0;
  const int iNow = ::getpriority(PRIO_PROCESS, uiThread);
  sResult.iNice = errno == 0 ? iNow : 0;
  sResult.iRealTime = RealTimeOf(uiThread);
  if (ePriority == QThread::InheritPriority)
  {
    sResult.iWanted = sResult.iNice;
    sResult.iRealTimeWanted = sResult.iRealTime;
    return sResult;
  }
  sResult.iWanted = NiceForPriority(ePriority);
  sResult.iRealTimeWanted = RealTimeForPriority(ePriority);
  if (sResult.iRealTimeWanted == 0)
  {
    // Back to normal scheduling first: always allowed.
    if (sResult.iRealTime > 0 && SetScheduling(uiThread, 0))
      sResult.iRealTime = 0;
    // A low priority never raises a thread of a process started lower still.
    if (sResult.iWanted > 0 && sResult.iNice > sResult.iWanted)
      sResult.iWanted = sResult.iNice;
    ApplyNice(uiThread, sResult);
    return sResult;
  }
  if (sResult.iRealTime == sResult.iRealTimeWanted || SetScheduling(uiThread, sResult.iRealTimeWanted))
  {
    sResult.iRealTime = sResult.iRealTimeWanted;
    return sResult;
  }
  const int iError = errno;
  const QString clstrRealTimeReason = QString::fromLocal8Bit(std::strerror(iError));
  // Without CAP_SYS_NICE the soft RLIMIT_RTPRIO (r) still allows up to r.
  rlimit sLimit{};
  if ((iError == EACCES || iError == EPERM) && ::getrlimit(RLIMIT_RTPRIO, &sLimit) == 0 && sLimit.rlim_cur > 0 &&
      sLimit.rlim_cur != RLIM_INFINITY && int(sLimit.rlim_cur) > sResult.iRealTime &&
      SetScheduling(uiThread, int(sLimit.rlim_cur)))
  {
    sResult.iRealTime = int(sLimit.rlim_cur);
    sResult.eResult = ThreadPriority_Limited;
    sResult.clstrReason = clstrRealTimeReason;
    return sResult;
  }
  if (sResult.iRealTime > 0)
  {
    // Real-time already, only lower than asked: more than any nice value.
    sResult.eResult = ThreadPriority_Limited;
    sResult.clstrReason = clstrRealTimeReason;
    return sResult;
  }
  // A nice value in its place, as far as the process may go.
  ApplyNice(uiThread, sResult);
  if (sResult.eResult == ThreadPriority_Applied)
    sResult.eResult = ThreadPriority_Limited;
  sResult.clstrReason = clstrRealTimeReason;
  return sResult;
}

void ApplyThreadPriorityOrTell(QThread::Priority ePriority)
{
  static std::atomic<bool> s_bTold{false};
  const StructThreadPriority sResult = ApplyThreadPriority(ePriority);
  if (sResult.eResult == ThreadPriority_Applied || s_bTold.exchange(true))
    return;
  // Said once: every receiver thread meets the same limit.
  const QString clstrNow = sResult.iRealTime > 0 ? QStringLiteral("real-time priority %1").arg(sResult.iRealTime)
                                                 : QStringLiteral("nice %1").arg(sResult.iNice);
  const QString clstrWanted = sResult.iRealTimeWanted > 0
                                  ? QStringLiteral("real-time priority %1").arg(sResult.iRealTimeWanted)
                                  : QStringLiteral("nice %1").arg(sResult.iWanted);
  qWarning("Threads run at %s instead of %s (%s): this process may not raise thread priorities; grant it "
           "CAP_SYS_NICE or an RLIMIT_RTPRIO of %d, else a busy machine may hold receiver threads up",
           qPrintable(clstrNow), qPrintable(clstrWanted), qPrintable(sResult.clstrReason), kHighestRealTimePriority);
}
} // namespace OndavisPlatform

// ---------------------------------------------------------------------------

CFileClaim::~CFileClaim()
{
  Release();
}

CFileClaim::EnumTake CFileClaim::Take(const QString &clstrPath)
{
  Release();
  // Read-only and non-blocking: the open itself changes nothing and waits
  // for nothing (a FIFO under a file's name included).
  const int iFile =
      ::open(QFile::encodeName(clstrPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (iFile < 0)
    return Take_Failed;
  const OndavisPlatform::EnumFileLock eLock = OndavisPlatform::HoldFileLock(iFile, 0);
  if (eLock != OndavisPlatform::FileLock_Held)
  {
    ::close(iFile);
    return eLock == OndavisPlatform::FileLock_Busy ? Take_Busy : Take_Failed;
  }
  struct stat sStat
  {
  };
  if (::fstat(iFile, &sStat) != 0)
  {
    ::close(iFile);
    return Take_Failed;
  }
  m_clstrPath = clstrPath;
  m_iFile = iFile;
  m_ullDevice = sStat.st_dev;
  m_ullInode = sStat.st_ino;
  m_stFacts.bRegular = S_ISREG(sStat.st_mode);
  m_stFacts.bOwnUser = sStat.st_uid == ::geteuid();
  m_stFacts.bOwnerWritable = (sStat.st_mode & S_IWUSR) != 0;
  m_stFacts.llSize = sStat.st_size;
  m_stFacts.tModified = qint64(sStat.st_mtim.tv_sec) * 1000 + sStat.st_mtim.tv_nsec / 1000000;
  return Take_Held;
}

bool CFileClaim::Unchanged() const
{
  if (m_iFile < 0)
    return false;
  struct stat sOpen
  {
  };
  struct stat sPath
  {
  };
  if (::fstat(m_iFile, &sOpen) != 0 || ::lstat(QFile::encodeName(m_clstrPath).constData(), &sPath) != 0)
    return false;
  const qint64 tModified = qint64(sOpen.st_mtim.tv_sec) * 1000 + sOpen.st_mtim.tv_nsec / 1000000;
  return sPath.st_dev == m_ullDevice && sPath.st_ino == m_ullInode && sOpen.st_size == m_stFacts.llSize &&
         tModified == m_stFacts.tModified;
}

bool CFileClaim::Remove(QString &clstrError)
{
  clstrError.clear();
  if (!Unchanged())
    return false;
  if (::unlink(QFile::encodeName(m_clstrPath).constData()) == 0)
    return true;
  clstrError = qt_error_string(errno);
  return false;
}

void CFileClaim::Release()
{
  if (m_iFile >= 0)
    ::close(m_iFile);
  m_iFile = -1;
  m_clstrPath.clear();
  m_stFacts = StructFacts();
}

// ---------------------------------------------------------------------------

CNamedMutex::CNamedMutex(const QString &clstrName)
{
  const QString clstrFolder = OndavisPlatform::UserTempFolder();
  if (clstrFolder.isEmpty())
    return;
  m_clstrPath = clstrFolder + QLatin1Char('/') + clstrName + QStringLiteral(".lock");
  m_pclLock = std::make_unique<QLockFile>(m_clstrPath);
  // Only a dead owner makes the lock stale, never its age: a recorder runs for months.
  m_pclLock->setStaleLockTime(0);
}

CNamedMutex::~CNamedMutex() = default;

bool CNamedMutex::TryLock()
{
  m_bAlreadyHeld = false;
  if (!m_pclLock)
    return false;
  if (m_pclLock->isLocked())
    return true;
  if (m_pclLock->tryLock(0))
  {
    // Owner-only, whatever umask the process inherited.
    QFile::setPermissions(m_clstrPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
  }
  m_bAlreadyHeld = (m_pclLock->error() == QLockFile::LockFailedError);
  return false;
}

QString CNamedMutex::LockFilePath() const
{
  return m_clstrPath;
}

// ---------------------------------------------------------------------------

// Every holder keeps a shared flock on the file; the object exists while a
// shared lock is there, which an exclusive probe cannot get past.
QString CSharedNamedMutex::Raw_Path(const QString &clstrName)
{
  const QString clstrFolder = OndavisPlatform::UserTempFolder();
  if (clstrFolder.isEmpty())
    return QString();
  return clstrFolder + QLatin1Char('/') + clstrName + QStringLiteral(".shared");
}

CSharedNamedMutex::CSharedNamedMutex(const QString &clstrName) : m_clstrPath(Raw_Path(clstrName)) {}

CSharedNamedMutex::~CSharedNamedMutex()
{
  Close();
}

bool CSharedNamedMutex::Open()
{
  if (m_iFile >= 0)
    return true;
  if (m_clstrPath.isEmpty())
    return false;
  const QByteArray clPath = QFile::encodeName(m_clstrPath);
  // The last holder may remove the file between our open and our lock: a
  // lock on a file no longer at the path holds nothing, so open again.
  for (int iTry = 0; iTry < 100; ++iTry)
  {
    const int iFile = ::open(clPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (iFile < 0)
      return false;
    int iResult = 0;
    do
      iResult = ::flock(iFile, LOCK_SH);
    while (iResult != 0 && errno == EINTR);
    struct stat sOpen
    {
    };
    struct stat sPath
    {
    };
    if (iResult == 0 && ::fstat(iFile, &sOpen) == 0 && ::stat(clPath.constData(), &sPath) == 0 &&
        sOpen.st_dev == sPath.st_dev && sOpen.st_ino == sPath.st_ino)
    {
      m_iFile = iFile;
      return true;
    }
    ::close(iFile);
    if (iResult != 0)
      return false;
  }
  return false;
}

void CSharedNamedMutex::Close()
{
  if (m_iFile < 0)
    return;
  // Only the last holder gets the exclusive lock; it removes the file, so
  // that nothing is left behind.
  if (::flock(m_iFile, LOCK_EX | LOCK_NB) == 0)
    ::unlink(QFile::encodeName(m_clstrPath).constData());
  ::close(m_iFile);
  m_iFile = -1;
}

bool CSharedNamedMutex::Exists(const QString &clstrName)
{
  const QString clstrPath = Raw_Path(clstrName);
  if (clstrPath.isEmpty())
    return false;
  const int iFile = ::open(QFile::encodeName(clstrPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (iFile < 0)
    return false;
  const bool bHeld = ::flock(iFile, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(iFile);
  return bHeld;
}

namespace
{
int g_aiSignalPipe[2] = {-1, -1};
std::atomic<int> g_iSignalCount{0};

extern "C" void OndavisTerminationHandler(int iSignal)
{
  const int iSavedErrno = errno;
  g_iSignalCount.fetch_add(1, std::memory_order_relaxed);
  const unsigned char ucSignal = static_cast<unsigned char>(iSignal);
  if (g_aiSignalPipe[1] >= 0)
  {
    // Async-signal-safe; a full pipe only loses a duplicate wake-up.
    [[maybe_unused]] const ssize_t iWritten = ::write(g_aiSignalPipe[1], &ucSignal, 1);
  }
  errno = iSavedErrno;
}

void Raw_TerminationSet(sigset_t *pSet)
{
  sigemptyset(pSet);
  sigaddset(pSet, SIGINT);
  sigaddset(pSet, SIGTERM);
}
} // namespace

CTerminationSignals::CTerminationSignals(QObject *pclParent) : QObject(pclParent)
{
  if (g_aiSignalPipe[0] >= 0)
    return; // one instance per process
  if (::pipe2(g_aiSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
  {
    g_aiSignalPipe[0] = g_aiSignalPipe[1] = -1;
    sigset_t sSet;
    Raw_TerminationSet(&sSet);
    ::pthread_sigmask(SIG_UNBLOCK, &sSet, nullptr);
    return;
  }
  m_pclNotifier = new QSocketNotifier(g_aiSignalPipe[0], QSocketNotifier::Read, this);
  connect(m_pclNotifier, &QSocketNotifier::activated, this, &CTerminationSignals::Raw_Read_Pipe);

  struct sigaction sAction
  {
  };
  sAction.sa_handler = OndavisTerminationHandler;
  sigemptyset(&sAction.sa_mask);
  sAction.sa_flags = SA_RESTART;
  m_bInstalled = ::sigaction(SIGINT, &sAction, nullptr) == 0 && ::sigaction(SIGTERM, &sAction, nullptr) == 0;
  // What came while they were held is handled now.
  sigset_t sSet;
  Raw_TerminationSet(&sSet);
  ::pthread_sigmask(SIG_UNBLOCK, &sSet, nullptr);
}

void CTerminationSignals::HoldUntilInstalled()
{
  sigset_t sSet;
  Raw_TerminationSet(&sSet);
  ::pthread_sigmask(SIG_BLOCK, &sSet, nullptr);
}

CTerminationSignals::~CTerminationSignals()
{
  if (!m_pclNotifier)
    return;
  struct sigaction sDefault
  {
  };
  sDefault.sa_handler = SIG_DFL;
  sigemptyset(&sDefault.sa_mask);
  ::sigaction(SIGINT, &sDefault, nullptr);
  ::sigaction(SIGTERM, &sDefault, nullptr);
  delete m_pclNotifier;
  const int iRead = g_aiSignalPipe[0], iWrite = g_aiSignalPipe[1];
  g_aiSignalPipe[1] = -1;
  g_aiSignalPipe[0] = -1;
  ::close(iWrite);
  ::close(iRead);
}

int CTerminationSignals::ReceivedCount()
{
  return g_iSignalCount.load(std::memory_order_relaxed);
}

void CTerminationSignals::Raw_Read_Pipe()
{
  unsigned char aucSignals[16];
  ssize_t iCount;
  while ((iCount = ::read(g_aiSignalPipe[0], aucSignals, sizeof aucSignals)) > 0)
    for (ssize_t i = 0; i < iCount; ++i)
      emit Signal_Terminate(aucSignals[i]);
}
