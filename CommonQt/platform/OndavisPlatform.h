// The few operating-system services the programs need, in one place. Each one
// stands in for a Windows facility of the original design: the program folder
// (module file name), the per-user temporary folder, named mutexes, the console
// control handler and the BIOS serial number.
#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <cstddef>
#include <memory>
#include <sys/types.h>

class QFile;
class QLockFile;
class QSocketNotifier;

namespace OndavisPlatform
{
// Folder of the running program (not the working directory).
QString ProgramFolder();

// Folder of the shared object that holds pAddressInLibrary; the program folder
// when the address belongs to the executable. Driver plug-ins find their own
// files (settings, alignment tables) with it.
QString LibraryFolder(const void *pAddressInLibrary);

// Per-user folder for temporary and status files. Only the user can write it
// (mode 0700), unlike the shared /tmp. Created on first use; empty on failure.
QString UserTempFolder();

// The file behind a named system object (semaphore, shared region) in
// UserTempFolder(): clstrName plus clstrSuffix. Names come from the programs
// themselves; one that could leave the folder or is empty gives an empty
// path, as does a missing folder.
QString NamedObjectPath(const QString &clstrName, const QString &clstrSuffix);

// Per-user folder for large temporary files (databases of a start-up
// import): the cache folder on disk, not the runtime folder, which is
// usually a small RAM disk. Private as UserTempFolder(); created on first
// use; empty on failure.
QString UserCacheFolder();

// BIOS / board serial number, or an empty text when it cannot be read
// (usually readable by root only).
QString BiosSerial();

// Bytes an unprivileged writer may still use on the filesystem that holds
// clstrPath (asked of that path itself, so it also works where the mount
// table does not show it, as in a chroot or container); -1 when the system
// cannot tell.
qint64 FreeBytes(const QString &clstrPath);
// The size of that filesystem in bytes, likewise; -1 when it cannot be told.
qint64 VolumeBytes(const QString &clstrPath);
// The bytes deleting the file at clstrPath gives back to its filesystem: the
// blocks it holds, none while another name links to it; -1 when the system
// cannot tell. The link itself for a symbolic link.
qint64 FreedByDeleting(const QString &clstrPath);

// Before a file is replaced at clstrPath: a symbolic link there is removed
// (not followed), so the new file cannot land in the link's target. False
// when a link is there and cannot be removed.
bool RemoveSymLink(const QString &clstrPath);

// A connected TCP socket as the kernel sees it: the bytes its peer has
// acknowledged so far and the bytes still queued in the kernel (not yet
// sent or not yet acknowledged). false when the kernel does not tell.
bool TcpSendProgress(qintptr iSocket, quint64 &ullAcked, qint64 &llQueued);
// The same, and the receive window the peer advertised last (bytes, after
// scaling; 0 while it takes nothing). bWindowKnown is false on a kernel that
// does not report it.
bool TcpSendProgress(qintptr iSocket, quint64 &ullAcked, qint64 &llQueued, quint32 &ulPeerWindow, bool &bWindowKnown);

// Where a connected TCP socket's unsent bytes wait: llQueued as above,
// llInFlight of them sent but not yet acknowledged (the peer's kernel has
// not taken them), and the window the peer advertised last (0 while its
// receive queue is full). false when the kernel does not tell all three.
bool TcpSendQueues(qintptr iSocket, qint64 &llQueued, qint64 &llInFlight, quint32 &ulPeerWindow);

// The exclusive advisory lock of an open file (iFile: its descriptor), held
// for as long as that open file lives: closing it, or the death of the
// process, gives the lock up. A writer holds it so that no clean-up, of
// this process or another, takes a file while it is written, and no second
// writer empties it. The one place where the lock is taken: writers and
// claims (CFileClaim) ask it.
enum EnumFileLock
{
  FileLock_Held,       // taken
  FileLock_Busy,       // another open of the file still holds it after the wait
  FileLock_Unsupported // no lock to be had (a filesystem without locks)
};
// Waits up to iWaitMs while another open of the file holds the lock. With
// bShared the shared lock instead, which only an exclusive holder keeps
// away (the holders of a shared region take it). errno tells why after
// FileLock_Unsupported.
EnumFileLock HoldFileLock(int iFile, int iWaitMs, bool bShared = false);

// Runs pfnAccess(pContext), which reads or writes the shared file mapping
// [pBegin, pBegin + ulBytes) and nothing else that needs undoing: true when
// it ran to its end, false when the mapping faulted because another process
// cut its file short. pfnAccess is then left where it faulted, so it must
// hold nothing that needs releasing (no allocation, no local objects with
// destructors, no locks but one inside the mapping). A fault anywhere else
// ends the process as it would have.
bool GuardedAccess(const void *pBegin, size_t ulBytes, void (*pfnAccess)(void *pContext), void *pContext);

// Writes ulBytes to iFile (a pipe or FIFO another process reads) as write()
// does, but a reader gone meanwhile is an error (EPIPE) of this call, never
// SIGPIPE ending the whole program. A SIGPIPE of another cause that was
// pending stays pending.
ssize_t WriteWithoutSigPipe(int iFile, const void *pData, size_t ulBytes);

// A program whose output goes through a pipe (the recorder under the control
// program) lives on when the reader has gone: writes then fail with EPIPE
// instead of SIGPIPE ending the program. Inherited by programs it starts.
void IgnoreBrokenPipes();

// Whether the name clstrPath still leads to the open file iFile (its
// descriptor): another program may have put a file of its own under the
// name (a copy renamed over it) or removed the name.
enum EnumFileName
{
  FileName_Leads,  // the name leads to the open file
  FileName_Lost,   // it leads to another file, or to none
  FileName_Unknown // the system cannot tell (the folder cannot be read)
};
EnumFileName CheckFileName(int iFile, const QString &clstrPath);
// Whether the open file iFile still has a name somewhere (its folder moved
// away, or renamed): what is written into it stays after it is closed.
bool HasAnyName(int iFile);

// Opens the regular file at clstrPath for reading into clFile (opened by
// its descriptor: the caller keeps the name), in a way that never waits: another program's FIFO or device
// under the name is refused, not opened for good. With bFollowLinks false a
// symbolic link there is refused too. The system's reason, or a text of its
// own for what is no regular file, on failure; empty on success.
QString OpenRegularFile(QFile &clFile, const QString &clstrPath, bool bFollowLinks);

// Keep-alive probes on a connected TCP socket: the first after iIdleS
// seconds without traffic, then every iIntervalS seconds; iCount unanswered
// ones end the connection with an error. false when an option is refused.
bool TcpKeepAlive(qintptr iSocket, int iIdleS, int iIntervalS, int iCount);

// The receive buffer of a TCP socket that has not connected yet (the window
// scale is agreed on connecting): iBytes of payload at least. Within
// net.core.rmem_max any process may set it; beyond, only one with
// CAP_NET_ADMIN. Where neither, the system's own sizing stays.
enum EnumReceiveBuffer
{
  ReceiveBuffer_Set,    // within net.core.rmem_max
  ReceiveBuffer_Forced, // beyond it, with CAP_NET_ADMIN
  ReceiveBuffer_System, // left to the system (refused, or no such limit known)
};
struct StructReceiveBuffer
{
  EnumReceiveBuffer eResult = ReceiveBuffer_System;
  qint64 llLimit = -1; // net.core.rmem_max; -1 unknown
  qint64 llHeld = -1;  // what the kernel reserves for the socket now (SO_RCVBUF)
};
StructReceiveBuffer TcpReceiveBuffer(qintptr iSocket, int iBytes);
// The same; the first time the system's sizing stays in this process it is
// said once in the log (a warning). False then.
bool TcpReceiveBufferOrTell(qintptr iSocket, int iBytes);

// A thread's priority as the scheduler weighs it. QThread's priorities change
// nothing under Linux's normal scheduling (one static priority there). Above
// normal a receiver thread must run before the machine's normal work, which a
// nice value cannot promise: with sessions grouped (autogroup) it weighs only
// against the process's own session, and busy work in other sessions held
// nice -5 receiver threads up for longer than their sample buffers hold. So
// High, Highest and TimeCritical ask for round-robin real-time priority 1, 2
// and 3 (the kernel still leaves normal work a share of every second), and
// where that is refused for nice -5, -10 and -15. Below normal: nice Idle 19,
// Lowest 10, Low 5; Normal 0; Inherit none.
int NiceForPriority(QThread::Priority ePriority);
// 0: normal scheduling.
int RealTimeForPriority(QThread::Priority ePriority);
// The highest real-time priority any thread asks for: what RLIMIT_RTPRIO
// must allow for all of them.
constexpr int kHighestRealTimePriority = 3;
enum EnumThreadPriority
{
  ThreadPriority_Applied, // the thread runs as asked
  ThreadPriority_Limited, // less than asked: real-time as far as RLIMIT_RTPRIO lets, or a nice
                          // value in its place, or one only as far as RLIMIT_NICE lets
  ThreadPriority_Refused, // unchanged: raising needs CAP_SYS_NICE, RLIMIT_RTPRIO or RLIMIT_NICE
};
struct StructThreadPriority
{
  EnumThreadPriority eResult = ThreadPriority_Applied;
  int iRealTimeWanted = 0; // the round-robin priority asked for, 0 none
  int iRealTime = 0;       // the one the thread runs at now, 0 normal scheduling
  int iWanted = 0;         // the nice value asked for (in place of the real-time one)
  int iNice = 0;           // the one the thread runs at now
  QString clstrReason;     // the system's word on a refusal
};
// Gives the calling thread (only it: the thread id, not the process) the
// scheduling of ePriority; one below normal leaves a thread that already
// runs lower as it is. Threads and processes a real-time thread starts begin
// at normal scheduling. A refusal changes nothing else: the thread runs on.
StructThreadPriority ApplyThreadPriority(QThread::Priority ePriority);
// The same, for threads that must run whatever comes of it: the first
// refusal or limit in this process is said once in the log (a warning).
void ApplyThreadPriorityOrTell(QThread::Priority ePriority);
} // namespace OndavisPlatform

// A file that a clean-up means to judge and perhaps remove: opened without
// following a symbolic link, with its exclusive advisory lock
// (OndavisPlatform::HoldFileLock) taken without waiting, so a file whose writer holds the lock (HoldFileLock) is never
// taken. What the file was when taken is kept, so that a change since (a
// writer that holds no lock) shows before anything is removed.
class CFileClaim
{
public:
  enum EnumTake
  {
    Take_Held,   // opened and locked
    Take_Busy,   // another open of the file holds its lock
    Take_Failed, // no such file, a symbolic link, or no lock to be had
  };
  struct StructFacts
  {
    bool bRegular = false;       // a plain file
    bool bOwnUser = false;       // owned by the user this process runs as
    bool bOwnerWritable = false; // its owner may write it (not made read-only)
    qint64 llSize = 0;
    qint64 tModified = 0; // ms since the epoch, UTC
  };

  CFileClaim() = default;
  ~CFileClaim();
  CFileClaim(const CFileClaim &) = delete;
  CFileClaim &operator=(const CFileClaim &) = delete;

  EnumTake Take(const QString &clstrPath);
  // As the file was when taken; meaningful after Take_Held only.
  const StructFacts &Facts() const { return m_stFacts; }
  // The path still names the file taken, with the size and modification
  // time it had then.
  bool Unchanged() const;
  // Removes the path when it still names the file taken, unchanged. false
  // with the system's reason in clstrError when the removal failed, with an
  // empty one when the file changed or went.
  bool Remove(QString &clstrError);
  // Gives the lock and the file up.
  void Release();

private:
  QString m_clstrPath;
  int m_iFile = -1;
  unsigned long long m_ullDevice = 0;
  unsigned long long m_ullInode = 0;
  StructFacts m_stFacts;
};

// A named mutex: held by at most one process of this user at a time. Released
// when the object is destroyed or the process dies (a stale lock is reclaimed).
class CNamedMutex
{
public:
  explicit CNamedMutex(const QString &clstrName);
  ~CNamedMutex();
  CNamedMutex(const CNamedMutex &) = delete;
  CNamedMutex &operator=(const CNamedMutex &) = delete;

  // true when this process now holds the mutex; false when another one does
  // (AlreadyHeld() then tells) or the lock file cannot be created.
  bool TryLock();
  bool AlreadyHeld() const { return m_bAlreadyHeld; }
  QString LockFilePath() const;

private:
  std::unique_ptr<QLockFile> m_pclLock;
  QString m_clstrPath;
  bool m_bAlreadyHeld = false;
};

// A named mutex that any number of processes of this user hold at once, as
// every process holds its own handle to a Windows mutex nobody waits on: it
// exists while at least one holder is left (a dead holder counts no more)
// and goes with the last one.
class CSharedNamedMutex
{
public:
  explicit CSharedNamedMutex(const QString &clstrName);
  ~CSharedNamedMutex();
  CSharedNamedMutex(const CSharedNamedMutex &) = delete;
  CSharedNamedMutex &operator=(const CSharedNamedMutex &) = delete;

  // true when this process now holds it; false when it cannot be created.
  bool Open();
  // Gives this process's hold up; the last holder removes the object.
  void Close();
  bool IsOpen() const { return m_iFile >= 0; }
  QString FilePath() const { return m_clstrPath; }
  // true while any process holds the object of this name.
  static bool Exists(const QString &clstrName);

private:
  static QString Raw_Path(const QString &clstrName);
  QString m_clstrPath;
  int m_iFile = -1;
};

// Ctrl-C and termination requests (SIGINT, SIGTERM) turned into a Qt signal in
// the thread that created the object. The handler only writes to a pipe; all
// work happens in the event loop. One instance per process.
class CTerminationSignals : public QObject
{
  Q_OBJECT
public:
  explicit CTerminationSignals(QObject *pclParent = nullptr);
  ~CTerminationSignals() override;

  bool IsInstalled() const { return m_bInstalled; }
  // Number of termination signals received so far, also those that arrived
  // before the event loop ran.
  static int ReceivedCount();
  // Holds SIGINT and SIGTERM back in the calling thread (and the threads it
  // starts) until an instance is installed, which takes them then: a signal
  // during the start-up no longer ends the process with the default action.
  static void HoldUntilInstalled();

signals:
  void Signal_Terminate(int iSignalNumber);

private:
  void Raw_Read_Pipe();

  QSocketNotifier *m_pclNotifier = nullptr;
  bool m_bInstalled = false;
};
