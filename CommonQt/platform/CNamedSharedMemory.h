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
// Another process of the user can still cut the file short, and then every
// access to the lost part faults, the lock's included. So every access goes
// through Lock, Unlock, Access or LockedAccess, which catch that fault
// (OndavisPlatform::GuardedAccess): the region is then given up for good
// (Error_CutShort) and every later access fails at once.
//
// Qt's QSharedMemory was not used: on Linux its lock is a System V semaphore
// keyed with ftok() (16 bits of a file's inode, so unrelated names meet on
// one semaphore) and made at 0 before it is set to 1 in a second step; a
// creator stopped between the two steps left a semaphore that everybody
// waited on without end.
#pragma once

#include "OndavisPlatform.h"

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
    Error_CutShort, // another process cut the region's file short: given up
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
  // Runs fnAccess(Data()); false when the region was cut short meanwhile
  // (or before). fnAccess is left where the fault hit it, so it holds
  // nothing that needs releasing: it only reads and writes the region.
  template <typename Fn> bool Access(Fn &&fnAccess)
  {
    auto fnAll = [&] { fnAccess(m_pData); };
    return Raw_Usable() && Raw_Guarded(fnAll);
  }
  // Lock, Access and Unlock in one guarded step; false when the lock did not
  // come (fnAccess did not run) or the region was cut short.
  template <typename Fn> bool LockedAccess(int iWaitMs, Fn &&fnAccess)
  {
    int iLock = -1;
    auto fnAll = [&]
    {
      iLock = Raw_Lock(iWaitMs);
      if (iLock != 0)
        return;
      fnAccess(m_pData);
      Raw_Unlock();
      iLock = -1;
    };
    if (!Raw_Usable())
      return false;
    if (!Raw_Guarded(fnAll))
    {
      // Left holding the lock where the data faulted: the others are not
      // kept waiting on it, the lock's own page may still be there.
      auto fnUnlock = [&] { Raw_Unlock(); };
      if (iLock == 0)
        OndavisPlatform::GuardedAccess(
            m_pBase, size_t(m_lMapped), [](void *pContext) { (*static_cast<decltype(fnUnlock) *>(pContext))(); },
            &fnUnlock);
      return false;
    }
    return iLock == -1 || Raw_LockFailed(iLock, iWaitMs);
  }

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
  bool Raw_Foreign(const QByteArray &clPath);
  bool Raw_Usable();
  template <typename Fn> bool Raw_Guarded(Fn &fnAccess)
  {
    return OndavisPlatform::GuardedAccess(
               m_pBase, size_t(m_lMapped), [](void *pContext) { (*static_cast<Fn *>(pContext))(); }, &fnAccess) ||
           Raw_CutShort();
  }
  bool Raw_CutShort();
  // Guarded by the caller: plain code that may be left midway.
  int Raw_Lock(int iWaitMs);
  void Raw_Unlock();
  bool Raw_LockFailed(int iResult, int iWaitMs);

  QString m_clstrName;
  int m_iFile = -1;
  void *m_pBase = nullptr;
  qsizetype m_lMapped = 0;
  void *m_pData = nullptr;
  qsizetype m_lSize = 0;
  EnumError m_eError = Error_None;
  QString m_clstrError;
  QString m_clstrCutShort; // why the region is given up; empty while usable
};
