// One Airspy receiver's device thread: runs the jobs the handling thread hands
// it one after the other, opens the receiver for a job and closes it after 5 s
// without one, sweeps the job's span step by step, turns the samples that
// libairspy's thread stores into spectra and delivers one result per sweep.
// Its watchdog timer belongs to the handling object's thread and only sets an
// event here.
// Results are stamped with the wall clock (SystemClock::Wall_Ms, which a test
// steps); stalls, idle times and limits count on the monotonic clock.
#pragma once

#include "AirspyApi.h"
#include "AirspyPlan.h"
#include "AirspySamples.h"
#include "CardevoHelper.h"
#include "QWaitForMultipleObjects.h"

#include <QMutex>
#include <QThread>
#include <QTimer>
#include <deque>
#include <memory>

class ISpectrum;

// The alignment entry a device thread corrects with, kept alive with the
// table that holds it (a reload replaces the handling thread's table, never
// this one).
struct StructAirspyAlignment
{
  std::shared_ptr<const CAlignmentFile> pclTable;
  const StructAlignTable *pstEntry = nullptr;
};

struct StructAirspyContext;

class QSdrThread : public QThread
{
  Q_OBJECT
public:
  QSdrThread();
  ~QSdrThread() override; // stops without events

  // Starts serving ullSerial: a previous run ends first (with events).
  // pclWatchDog belongs to the caller's owner thread; null runs without one.
  bool Start(quint64 ullSerial, const StructZynSdrDevice *pstDevice, const StructAirspyAlignment &stAlignment,
             QTimer *pclWatchDog);
  // Ends the thread; with bEvents every job gets event -8, sent on the
  // calling thread.
  void Stop(bool bEvents);
  bool Running() const;
  quint64 Serial() const;

  // The receiver's sample rates and firmware text: from the open receiver, or
  // by opening it briefly.
  bool Raw_Probe(StructAirspyProbe *pstOut, quint64 ullSerial);
  static bool Raw_Check_Record(const StructZynRecordCfg *pstCfg, const StructZynSdrDevice *pstDevice,
                               const char **ppszMessage);

  // Handling thread side: a job for this receiver with the descriptor and
  // alignment it was checked against; false when the thread cannot take it.
  bool Queue_Job(const StructAirspyJob &stJob, const StructZynSdrDevice &stDevice,
                 const StructAirspyAlignment &stAlignment);
  // A stop for lHandle (0: every job); false when the thread does not run.
  bool Queue_Stop(qint32 lHandle);

  // The sample callback registered with airspy_start_rx (libairspy's thread).
  static int Raw_Rx_Callback(airspy_transfer *pstTransfer);

signals:
  void Signal_SdrLost(unsigned long long ullSerialNumber);
  void Signal_WatchDog_Start();
  void Signal_WatchDog_Stop();

public slots:
  void Slot_Raw_ThreadWatchDog();

protected:
  void run() override;

private:
  void Raw_Event_Job_Start();
  void Raw_Event_Record_Stop();
  void Raw_Event_Samples();
  void Raw_Event_WatchDog();

  const char *Raw_Open_Device(); // job mutex held
  void Raw_Close_Device();       // job mutex held
  const char *Raw_Setup_Job();   // job mutex held
  const char *Raw_Tune_Step();   // job mutex held
  void Raw_Lost(bool bFromSamples);
  // Ends the current job after a failed step: event -8 with the message, or
  // the receiver's loss when it is no longer enumerated.
  void Raw_Fail_Job(const char *pszMessage);
  bool Raw_Enumerated() const;
  void Raw_End_Jobs(bool bEvents, qint32 lCode, const char *pszMessage);
  void Raw_End_Job();
  void Raw_Send_Event(const StructAirspyJob &stJob, qint32 lCode, const char *pszMessage);
  void Raw_Clear_Grids();
  // Feeds uiTake samples of a buffer to the engine; 1 block complete, 0 more
  // needed, -1 failure.
  int Raw_Process_Samples(int iBuffer, quint32 ulOffset, quint32 ulTake);
  void Raw_Level_Scale(float *pfDb, quint32 ulCount, quint64 ullFrequency, qint32 lGain);
  void Raw_Deliver_Result();

  StructAirspyContext *m_pContext = nullptr;
  QTimer *m_pclWatchDog = nullptr;
  QMetaObject::Connection m_clTimeoutConnection;
  QMetaObject::Connection m_clStartConnection;
};
