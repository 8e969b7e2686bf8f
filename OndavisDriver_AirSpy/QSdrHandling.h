// The Airspy driver's handling thread: owns the queues the exports fill,
// enumerates the receivers into 48 device slots, answers searches, checks and
// dispatches jobs to the device threads, forwards stops, and loads, watches
// and reloads the alignment table. It never touches samples.
//
// The object, its alignment watcher and timer and the slots' watchdog timers
// belong to the thread that built it (the recorder's main thread); their
// slots only set events. Start may run on another thread (a search restarting
// a stopped driver): the timers stay where they are.
#pragma once

#include "QSdrThread.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>

struct StructAirspySlot
{
  quint8 ucFlags = 0; // SlotFlag_*
  quint64 ullSerial = 0;
  const StructAlignTable *pstAlignment = nullptr; // in the handling thread's current table
  StructZynSdrDevice stDevice{};
  std::unique_ptr<QSdrThread> pclThread;
  bool bConnected = false; // Signal_SdrLost connected
};

class QSdrHandling : public QThread
{
  Q_OBJECT
public:
  enum : quint8
  {
    SlotFlag_Known = 0x01,
    SlotFlag_Present = 0x02,
    SlotFlag_NotSeen = 0x80,
  };

  QSdrHandling();
  ~QSdrHandling() override;

  // Stops a running thread, sets up fresh data, loads the alignment table and
  // starts the thread.
  bool Start();
  // Stops every device thread without events and frees the data.
  void Stop();
  bool Running() const { return m_pData && isRunning(); }

  // The exports' side; each sets its event after releasing the mutex.
  void Queue_Search(const StructZynSearchRequest &stRequest);
  void StopSearching(); // waits up to 5 s for the acknowledgement
  bool Queue_StartRecord(const StructZynRecordCfg &stCfg, qint32 lHandle);
  void Queue_StopRecord(qint32 lHandle);

  // Read-only views for tests.
  QString AlignmentPath() const;
  int AlignmentLoads() const { return m_iAlignmentLoads; }
  // A change of the table waits for it to settle before the reload (owner thread).
  bool AlignmentReloadPending() const { return m_clAlignmentTimer.isActive(); }

signals:
  void Signal_AlignmentTimer_Start();

public slots:
  void Slot_SdrLost(unsigned long long ullSerialNumber);
  void Slot_AlignmentChanged(const QString &clstrFile);
  void Slot_AlignmentTimer();

protected:
  void run() override;

private:
  struct StructData;

  void Raw_Event_Search();
  void Raw_Event_SearchStop();
  void Raw_Event_Job_Start();
  void Raw_Event_Record_Stop();
  void Raw_Search(const StructZynSearchRequest &stRequest, const uint64_t *pullSerials, int lCount);
  StructAirspySlot *Raw_Find_Slot(quint64 ullSerial);
  void Raw_Apply_Alignment(StructAirspySlot &stSlot);
  StructAirspyAlignment Raw_Alignment_Of(const StructAirspySlot &stSlot) const;
  void Raw_Load_Alignment(bool bReload);
  void Raw_Reject(const StructAirspyJob &stJob, qint32 lCode, const char *pszMessage);
  // Runs fn on the thread that owns this object (now, when that is this one).
  void Raw_InOwnerThread(const std::function<void()> &fn);

  std::unique_ptr<StructData> m_pData;
  // Owned by the building thread, kept across restarts.
  QFileSystemWatcher m_clWatcher;
  QTimer m_clAlignmentTimer;
  std::array<QTimer, AirspySlotCount> m_aclWatchDogs;
  std::atomic<int> m_iAlignmentLoads{0};
};
