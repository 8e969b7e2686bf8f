// Named semaphores as one-shot commands between processes of one user: the
// receiver holds the semaphore and blocks in Acquire; a sender opens it by
// name and releases it once per command.
//
// Each semaphore is a FIFO named after the key in the per-user folder
// (OndavisPlatform::UserTempFolder, mode 0700): one byte per release, so
// releases are counted, only the same user can send, and nothing is left in
// the kernel when a process dies. Qt's QSystemSemaphore was not used: on
// Linux it keys System V semaphores with ftok(), whose 16 inode bits let two
// unrelated names meet on one semaphore, so a command could reach a stranger.
#pragma once

#include <QString>
#include <memory>

class CNamedSemaphore
{
public:
  // Receiver side: makes a fresh semaphore with the count 0 (one left behind
  // by a process that died is replaced, so stale releases are not replayed).
  // Null when the key is not a plain name or the FIFO cannot be made.
  static std::unique_ptr<CNamedSemaphore> Create(const QString &clstrName);

  // Sender side: releases the semaphore once. false when no receiver holds it
  // (the command then has no effect), when the key is not a plain name, or
  // when 64 KiB of releases are still pending.
  static bool Release(const QString &clstrName);

  // Where the key's FIFO lives; empty for a key that is not a plain name.
  static QString Path(const QString &clstrName);

  ~CNamedSemaphore();
  CNamedSemaphore(const CNamedSemaphore &) = delete;
  CNamedSemaphore &operator=(const CNamedSemaphore &) = delete;

  // Blocks until one release arrives; false when the FIFO fails.
  bool Acquire();
  // One release from the holder itself (wakes its own waiter).
  bool Post();

private:
  CNamedSemaphore() = default;

  QString m_clstrPath;
  int m_iFd = -1;
  unsigned long long m_ullDevice = 0;
  unsigned long long m_ullInode = 0;
};
