// The device thread of one RTL-SDR receiver: it opens the receiver, plans each
// job, sweeps its span in tuning steps, turns sample blocks into corrected
// spectra, accumulates them on the job's grids and delivers one result per
// sweep. Errors and the loss of the receiver reach the recorder as events.
#pragma once

#include "QWaitForMultipleObjects.h"
#include "RtlSdrContext.h"

#include <QMutex>
#include <QThread>
#include <atomic>

class QSampleThread;
class QSdrHandling;

class QSdrThread : public QThread
{
  Q_OBJECT
public:
  enum EnumAcknowledge
  {
    Ack_Started,
    Ack_Ended,
    Ack_TimeOut,
  };

  QSdrThread(StructRtlSdrContext *pContext, QSampleThread *pSampleThread, QSdrHandling *pHandling);
  ~QSdrThread() override;

  // Creates the seven events; false when one cannot be made.
  bool CreateEvents();
  // Starts the thread with the highest priority; false when it does not run.
  bool StartThread();
  void StopThread();
  // Waits for "started" or "ended" of the thread's start.
  EnumAcknowledge WaitAcknowledge(int lTimeOutMs);
  int32_t ExitCode() const { return m_lExitCode.load(); }
  bool HasEnded() const { return m_bEnded.load(); }

  // A job waits in the context's pending slot.
  void NewJob();
  // Ends the job with this handle (current or pending).
  void StopRecord(int32_t lHandle);

protected:
  void run() override;

private:
  bool Raw_Open();
  bool Raw_StepController(bool bFirst, bool bDataReady);
  bool Raw_StartNextJob(bool bDataReady);
  bool Raw_Advance(bool bDataReady);
  bool Raw_Plan();
  bool Raw_Fail(bool bFirst, const char *pszMessage);
  bool Raw_StopSampling();
  // Drops the filled buffers of neither ulKeep nor the current generation;
  // true when one of ulKeep is left.
  bool Raw_DropStaleBuffers(uint32_t ulKeep);
  // Processes the oldest buffer of generation ulGeneration when ucState (the
  // state at its data-ready) was Capturing.
  void Raw_ProcessBuffer(uint8_t ucState, uint32_t ulGeneration);
  // A retune or a new job: blocks filled before it are no longer taken.
  void Raw_NextGeneration(uint8_t ucState);
  bool Raw_DeliverResult(bool bLast);
  void Raw_SendEvent();
  void Raw_FreeJob();
  bool Raw_DeviceGone() const;
  void Raw_SetFailure(int32_t lCode, const char *pszMessage, bool bLost);

  StructRtlSdrContext *m_pContext;
  QSampleThread *m_pSampleThread;
  QSdrHandling *m_pHandling;
  QWaitForMultipleObjects m_clEventsA; // data ready, sample ended, stop record, new job, stop
  QWaitForMultipleObjects m_clEventsB; // ended, started
  int m_lDataReady = -1;
  int m_lSampleEnded = -1;
  int m_lStopRecord = -1;
  int m_lNewJob = -1;
  int m_lStop = -1;
  int m_lEnded = -1;
  int m_lStarted = -1;
  std::atomic<int32_t> m_lStopKey{0};
  QMutex m_mtxNewJob;
  bool m_bNewJob = false;
  std::atomic<int32_t> m_lExitCode{-8};
  std::atomic<bool> m_bEnded{false};
  int m_lTimeOut = -1;
  bool m_bFirstCall = true;
};
