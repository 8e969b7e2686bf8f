// Named system semaphores as one-shot commands between processes of one PC:
// the receiver holds the semaphore and blocks in acquire; a sender opens it by
// name and releases it once per command.
//
// On Linux Qt 6.4 implements QSystemSemaphore with a System V semaphore whose
// key comes from a file named after the key in QDir::tempPath(). Sender and
// receiver therefore meet only when they share TMPDIR (the control program
// passes its environment on to the recorder it starts). The semaphore is
// created with mode 0600, so only the same user can send.
#pragma once

#include <QString>
#include <memory>

class QSystemSemaphore;

class CNamedSemaphore
{
public:
  // Receiver side: creates the semaphore, or takes over one left behind by a
  // process that died, with the count 0, so stale releases are not replayed.
  // Null when it cannot be created; the semaphore is removed with the object.
  static std::unique_ptr<QSystemSemaphore> Create(const QString &clstrName);

  // Sender side: opens the semaphore and releases it once. Without a receiver
  // the open creates a semaphore nobody waits on; it vanishes again with the
  // sender's handle, so the command has no effect. The release is undone when
  // the sending process exits before a receiver took it, so a sender that
  // quits at once must expect a blocked receiver to be the only one served.
  static bool Release(const QString &clstrName);
};
