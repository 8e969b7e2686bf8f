// The sample thread of one receiver in the continuous scan: it runs
// librtlsdr's asynchronous read, whose block callback drops the blocks of a
// retune, converts the others into centred float I/Q in the context's two
// buffers and wakes the device thread. When a read ends it records why.
#pragma once

#include "QWaitForMultipleObjects.h"
#include "RtlSdrContext.h"

#include <QSemaphore>
#include <QThread>
#include <atomic>

// Centred float pairs from unsigned 8-bit pairs: the means of I and Q over the
// pairs whose two bytes are above 0 are taken off (0 when there are none).
void RtlSdr_ConvertPairs(const uint8_t *pucIq, uint32_t ulPairs, float *pfOut);

// The text of a librtlsdr (libusb) error code.
const char *RtlSdr_UsbErrorText(int lCode);

// Bytes asked of one asynchronous read: two per pair, rounded up to the 512
// the library demands.
uint32_t RtlSdr_ReadLength(uint32_t ulSamplesPerBlock);

class QSampleThread : public QThread
{
  Q_OBJECT
public:
  explicit QSampleThread(StructRtlSdrContext *pContext);
  ~QSampleThread() override;

  // Creates the events and starts the thread time-critical; false when it
  // does not run.
  bool StartThread();
  void StopThread();

  // Running and inside a read.
  bool IsCapturing() const;
  // Starts a read and waits up to lTimeOutMs for it to begin.
  bool StartRead(int lTimeOutMs);
  // Cancels a running read and waits up to lTimeOutMs for its end.
  void CancelRead(int lTimeOutMs);
  // Only the start and end of a read are signalled here (for the device thread).
  void ResetReadEvents();

  int32_t Result() const { return m_lResult.load(std::memory_order_acquire); }
  const char *Message() const { return m_pszMessage.load(std::memory_order_acquire); }

  // librtlsdr's block callback; ctx is the receiver's context.
  static void BlockCallback(unsigned char *pucBuffer, uint32_t ulLength, void *pCtx);

protected:
  void run() override;

private:
  void Raw_Read();

  StructRtlSdrContext *m_pContext;
  QWaitForMultipleObjects m_clEventsA; // stop, start
  QWaitForMultipleObjects m_clEventsB; // exit acknowledgement
  QWaitForMultipleObjects m_clEventsC; // started, stopped
  int m_lStop = -1;
  int m_lStart = -1;
  int m_lExitAck = -1;
  int m_lStarted = -1;
  int m_lStopped = -1;
  QSemaphore m_clCapture{1};
  std::atomic<bool> m_bTokenTaken{false};
  std::atomic<int32_t> m_lResult{0};
  std::atomic<const char *> m_pszMessage{""};
};
