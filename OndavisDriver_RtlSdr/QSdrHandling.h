// The RTL-SDR driver's handling thread: one per library. It searches the
// receivers, keeps one context per receiver (newest first), hands the device
// list to the search callback, removes unplugged and lost receivers, and owns
// the alignment table, which it reloads when the file changes.
#pragma once

#include "CAlignmentFile.h"
#include "QWaitForMultipleObjects.h"
#include "RtlSdrContext.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>

class QSdrHandling : public QThread
{
  Q_OBJECT
public:
  explicit QSdrHandling(QObject *pclParent = nullptr);
  ~QSdrHandling() override;

  // Creates the events and starts the thread; false when it does not run.
  bool StartThread();
  // Ends the thread (aborting a search) and frees every context.
  void StopThread();
  // Aborts a running search: it ends without a callback.
  void StopSearching();

  // Takes the search token for a new search; false while one runs.
  bool BeginSearch();
  // Queues a search with a copy of the request; BeginSearch came first.
  void QueueSearch(const StructZynSearchRequest &stRequest);
  bool IsSearching() const { return m_clSearch.available() == 0; }

  // Guards the context list against the handling thread freeing a context
  // while an export uses it. The handling thread changes the list only with
  // it held; the device threads never take it.
  QMutex &ListLock() { return m_mtxList; }
  // With ListLock held: every context, head first.
  StructRtlSdrContext *Head() const { return m_pHead; }
  StructRtlSdrContext *FindById(int32_t lId) const;
  StructRtlSdrContext *FindByHandle(int32_t lHandle) const;

  // A copy of a context's descriptor, consistent with a search rewriting it.
  StructZynSdrDevice DescriptorOf(const StructRtlSdrContext &stContext);

  CAlignmentFile &AlignmentTable() { return m_clAlignment; }
  QMutex &AlignmentLock() { return m_mtxAlignment; }
  QString AlignmentPath() const { return m_clstrAlignmentPath; }
  // Reloads done since construction (for tests and the log).
  int ReloadCount() const { return m_lReloads.load(); }
  // A change of the table waits for it to settle before the reload (owner
  // thread; for tests).
  bool AlignmentReloadPending() const { return m_clAlignmentTimer.isActive(); }

  // A device thread found its receiver lost: remove such contexts.
  void SignalLostDevices();

  // Stops a context's threads and closes its receiver (context stays listed).
  static void StopContext(StructRtlSdrContext &stContext);

public slots:
  void Slot_AlignmentChanged(const QString &clstrPath);
  void Slot_AlignmentTimer();

protected:
  void run() override;

private:
  bool Raw_Aborted() const { return m_bAbort.load(); }
  void Raw_Search();
  void Raw_RemoveLost();
  void Raw_ReloadAlignment();
  bool Raw_LoadAlignment();
  void Raw_RememberTimes();
  void Raw_Watch();
  void Raw_Remove(StructRtlSdrContext *pContext);
  void Raw_RemoveAll();

  QWaitForMultipleObjects m_clEventsA; // stop, search, abort, lost devices, alignment changed
  QWaitForMultipleObjects m_clEventsB; // exit acknowledgement
  int m_lStop = -1;
  int m_lSearch = -1;
  int m_lAbort = -1;
  int m_lLost = -1;
  int m_lAlignment = -1;
  int m_lExitAck = -1;
  std::atomic<bool> m_bAbort{false};

  StructZynSearchRequest m_stRequest = {};
  QSemaphore m_clSearch{1};

  QMutex m_mtxList;
  QMutex m_mtxDescriptor;
  StructRtlSdrContext *m_pHead = nullptr;
  uint32_t m_ulIdCounter = 0;

  CAlignmentFile m_clAlignment;
  QMutex m_mtxAlignment;
  QString m_clstrAlignmentPath;
  QFileSystemWatcher m_clWatcher;
  QTimer m_clAlignmentTimer;
  QDateTime m_clMetadataTime; // under the alignment lock
  QDateTime m_clModifiedTime;
  std::atomic<int> m_lReloads{0};
};

// Opens (when closed), reads the USB texts, tuner and gains of a receiver.
// false when any of it fails; a receiver opened here is closed again.
bool RtlSdr_Probe(StructRtlSdrContext &stContext);
