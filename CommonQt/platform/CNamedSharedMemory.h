// A named region of memory shared by the processes of one user, with a lock
// that never leaves anyone waiting for good.
//
// The region is a file named after the key in the per-user folder
// (OndavisPlatform::UserTempFolder, mode 0700), mapped by every holder. Its
// lock is a process-shared robust mutex in a head before the data: a holder
// that dies with it gives it up (the next taker is told and goes on), and a
// taker that does not get it in time (a holder stopped in a debugger) gives
// up itself. Every holder keeps a shared flock on the file; the last one to
// let go removes it, so the region lives while anyone holds it and outlives a
// holder that crashed. A new region is filled before it gets its name, so
// nobody ever sees a half-made one.
//
// Qt's QSharedMemory was not used: on Linux its lock is a System V semaphore
// keyed with ftok() (16 bits of a file's inode, so unrelated names meet on
// one semaphore) and made at 0 before it is set to 1 in a second step; a
// creator stopped between the two steps left a semaphore that everybody
// waited on without end.
#pragma once

#include <QString>
#include <functional>

class CNamedSharedMemory
{
public:
  enum EnumError
  {
    Error_None,
    Error_NoRegion, // Attach: no region of that name
    Error_Foreign,  // not a region of this kind, or not ours
    Error_InUse,    // Create: a region of that name is held
    Error_TimedOut, // a lock or a hold did not come in time
    Error_System,   // the system refused (ErrorString tells why)
  };

  explicit CNamedSharedMemory(const QString &clstrName);
  ~CNamedSharedMemory(); // detaches
  CNamedSharedMemory(const CNamedSharedMemory &) = delete;
  CNamedSharedMemory &operator=(const CNamedSharedMemory &) = delete;

  // Makes the region with lBytes of zeros, which fnFill may write into before
  // anyone else can see them, and attaches it. Fails while a region of that
  // name is held by anyone; one that nobody holds (left behind by processes
  // that died) is replaced.
  bool Create(qsizetype lBytes, const std::function<void(void *pData)> &fnFill = {});
  // Attaches the region of that name, waiting up to iWaitMs while a last
  // holder is letting it go.
  bool Attach(int iWaitMs);
  void Detach();
  bool IsAttached() const { return m_pBase != nullptr; }

  void *Data() const { return m_pData; }
  qsizetype Size() const { return m_lSize; }

  // Takes the lock, waiting up to iWaitMs; false when it did not come. A lock
  // whose holder died is taken over (its data may then be half written).
  // Not for two threads through one object at once.
  bool Lock(int iWaitMs);
  void Unlock();

  // Why the last Create, Attach or Lock failed.
  EnumError Error() const { return m_eError; }
  QString ErrorString() const { return m_clstrError; }
  // Where the region of that name lives; empty for a key that is not a plain
  // name, or without a per-user folder.
  static QString Path(const QString &clstrName);

private:
  bool Raw_Map(int iFile, qsizetype lFileBytes);
  bool Raw_RemoveUnheld(const QByteArray &clPath);
  bool Raw_Fail(EnumError eError, const QString &clstrWhy);

  QString m_clstrName;
  int m_iFile = -1;
  void *m_pBase = nullptr;
  qsizetype m_lMapped = 0;
  void *m_pData = nullptr;
  qsizetype m_lSize = 0;
  EnumError m_eError = Error_None;
  QString m_clstrError;
};
