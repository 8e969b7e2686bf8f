/*
 * Runs one receiver's blocking read on a thread of its own and hands the converted blocks over
 * through the context's two buffers. StartThread, StartRead, CancelRead and StopThread are called
 * from outside and talk to run() through three event sets: commands in, exit acknowledgement out,
 * read progress out. BlockCallback runs inside Raw_Read's library call, so its time holds up the
 * stream. A buffer's ulCount decides who owns it: 0 lets the callback fill it, any other value
 * leaves it to the reader. StartThread has to succeed before a read can start, and StopThread ends
 * the object's use.
 */
#include "QSampleThread.h"

#include "OndavisPlatform.h"
#include "RtlSdrLibrary.h"
#include "SystemClock.h"

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace
{
constexpr const char *kLostDevice = "RTL-SDR: Lost device";

// Waits up to lTimeOutMs for an event of the set; the index or a negative code.
int Raw_WaitFor(QWaitForMultipleObjects &clEvents, int lTimeOutMs)
{
  return clEvents.Wait(lTimeOutMs);
}
} // namespace

void RtlSdr_ConvertPairs(const uint8_t *pucIq, uint32_t ulPairs, float *pfOut)
{
  // The means leave out pairs with a zero byte (a tuner's filler); every pair
  // is converted. SSE2 is the x86-64 baseline: eight pairs per step, the
  // sums by byte sums over the pairs that count.
  uint64_t ullSumI = 0;
  uint64_t ullSumQ = 0;
  uint32_t ulCounted = 0;
  uint32_t i = 0;
#ifdef __SSE2__
  {
    const __m128i vZero = _mm_setzero_si128();
    const __m128i vLow = _mm_set1_epi16(0x00FF);
    __m128i vSumI = vZero;
    __m128i vSumQ = vZero;
    for (; i + 8 <= ulPairs; i += 8)
    {
      const __m128i vIq = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pucIq + 2 * size_t(i)));
      const __m128i vZeroByte = _mm_cmpeq_epi8(vIq, vZero);
      // A pair's word is all ones when either of its bytes is zero.
      const __m128i vSkip =
          _mm_or_si128(_mm_or_si128(vZeroByte, _mm_slli_epi16(vZeroByte, 8)), _mm_srli_epi16(vZeroByte, 8));
      const __m128i vKept = _mm_andnot_si128(vSkip, vIq);
      // The sum against zero adds eight bytes into each 64-bit lane, so the running totals cannot
      // overflow for any 32-bit pair count.
      vSumI = _mm_add_epi64(vSumI, _mm_sad_epu8(_mm_and_si128(vKept, vLow), vZero));
      vSumQ = _mm_add_epi64(vSumQ, _mm_sad_epu8(_mm_andnot_si128(vLow, vKept), vZero));
      // A skipped pair sets two mask bits, hence the half: three skipped pairs give six bits, and
      // 8 - 3 = 5 are counted.
      ulCounted += 8 - uint32_t(__builtin_popcount(uint32_t(_mm_movemask_epi8(vSkip)))) / 2;
    }
    alignas(16) uint64_t aullI[2], aullQ[2];
    _mm_store_si128(reinterpret_cast<__m128i *>(aullI), vSumI);
    _mm_store_si128(reinterpret_cast<__m128i *>(aullQ), vSumQ);
    ullSumI = aullI[0] + aullI[1];
    ullSumQ = aullQ[0] + aullQ[1];
  }
#endif
  // Takes the up to seven pairs left over, or all of them without SSE2; i carries on from the
  // vector loop.
  for (; i < ulPairs; ++i)
  {
    const uint8_t ucI = pucIq[2 * i];
    const uint8_t ucQ = pucIq[2 * i + 1];
    if (ucI > 0 && ucQ > 0)
    {
      ullSumI += ucI;
      ullSumQ += ucQ;
      ++ulCounted;
    }
  }
  // For the pairs (100,120), (104,0), (110,130) two count, the means are 105 and 125, and the
  // output is (-5,-5), (-1,-125), (5,5). With none counted the bytes go out uncentred.
  const double dMeanI = ulCounted ? double(ullSumI) / ulCounted : 0.0;
  const double dMeanQ = ulCounted ? double(ullSumQ) / ulCounted : 0.0;
  const float fMeanI = float(dMeanI);
  const float fMeanQ = float(dMeanQ);
  i = 0;
#ifdef __SSE2__
  {
    const __m128i vZero = _mm_setzero_si128();
    const __m128 vMean = _mm_setr_ps(fMeanI, fMeanQ, fMeanI, fMeanQ);
    for (; i + 8 <= ulPairs; i += 8)
    {
      const __m128i vIq = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pucIq + 2 * size_t(i)));
      // Zero-extends the bytes to 16 and then 32 bits, so 16 bytes become four vectors of four
      // floats in unchanged I, Q order.
      const __m128i vLo16 = _mm_unpacklo_epi8(vIq, vZero);
      const __m128i vHi16 = _mm_unpackhi_epi8(vIq, vZero);
      float *pf = pfOut + 2 * size_t(i);
      _mm_storeu_ps(pf, _mm_sub_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(vLo16, vZero)), vMean));
      _mm_storeu_ps(pf + 4, _mm_sub_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(vLo16, vZero)), vMean));
      _mm_storeu_ps(pf + 8, _mm_sub_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(vHi16, vZero)), vMean));
      _mm_storeu_ps(pf + 12, _mm_sub_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(vHi16, vZero)), vMean));
    }
  }
#endif
  for (; i < ulPairs; ++i)
  {
    pfOut[2 * i] = float(pucIq[2 * i]) - fMeanI;
    pfOut[2 * i + 1] = float(pucIq[2 * i + 1]) - fMeanQ;
  }
}

// Returns string literals only, so Raw_Read can publish the pointer to another thread without
// anyone owning the text.
const char *RtlSdr_UsbErrorText(int lCode)
{
  switch (lCode)
  {
  case -1:
    return "USB Input/output error";
  case -2:
    return "Internal parameter error";
  case -3:
    return "Access denied error";
  case -4:
    return "No device error";
  case -5:
    return "Device lost error";
  case -6:
    return "Device bussy error";
  case -7:
    return "Operation timeout error";
  case -8:
    return "USB overflow error";
  case -9:
    return "USB pipe error";
  case -10:
    return "USB interrupted error";
  case -11:
    return "USB out of memory error";
  case -12:
    return "Operation error";
  case -99:
    return "USB error";
  default:
    return "Error while recording";
  }
}

uint32_t RtlSdr_ReadLength(uint32_t ulSamplesPerBlock)
{
  const uint64_t ullBytes = uint64_t(ulSamplesPerBlock) * 2;
  // 1000 pairs are 2000 bytes and become 2048. The cap is the largest multiple of 512 that fits 32
  // bits.
  return uint32_t(std::min<uint64_t>((ullBytes + 511) / 512 * 512, 0xFFFFFE00u));
}

QSampleThread::QSampleThread(StructRtlSdrContext *pContext) : m_pContext(pContext) {}

QSampleThread::~QSampleThread()
{
  // A QThread must not be destroyed while it runs, and run() uses this class's members, so the
  // thread ends here first.
  StopThread();
}

bool QSampleThread::StartThread()
{
  m_lStop = m_clEventsA.CreateEvent(false);
  m_lStart = m_clEventsA.CreateEvent(true);
  m_lExitAck = m_clEventsB.CreateEvent(false);
  m_lStarted = m_clEventsC.CreateEvent(true);
  m_lStopped = m_clEventsC.CreateEvent(true);
  for (int lIndex : {m_lStop, m_lStart, m_lExitAck, m_lStarted, m_lStopped})
    if (lIndex < 0 || lIndex >= QWaitForMultipleObjects::MaxEvents)
      return false;
  // Started only once all events exist, because run() waits on them at once.
  start(QThread::TimeCriticalPriority);
  return isRunning();
}

bool QSampleThread::IsCapturing() const
{
  // The token is out from the start of Raw_Read to its end, so a thread that merely waits for a
  // command does not count.
  return isRunning() && m_clCapture.available() == 0;
}

void QSampleThread::ResetReadEvents()
{
  m_clEventsC.ResetEvent(m_lStarted);
  m_clEventsC.ResetEvent(m_lStopped);
}

bool QSampleThread::StartRead(int lTimeOutMs)
{
  if (!isRunning())
    return false;
  // Both must be cleared before the start event: a leftover signal would answer for this read, and
  // a leftover cancel flag would end it at once.
  ResetReadEvents();
  if (m_pContext)
    m_pContext->bCancelRead.store(false, std::memory_order_release);
  m_clEventsA.SetEvent(m_lStart);
  return Raw_WaitFor(m_clEventsC, lTimeOutMs) == m_lStarted;
}

void QSampleThread::CancelRead(int lTimeOutMs)
{
  if (!IsCapturing())
    return;
  ResetReadEvents();
  // The flag goes up before the library call, so a cancel the library refuses is repeated by the
  // next block.
  if (m_pContext)
    m_pContext->bCancelRead.store(true, std::memory_order_release);
  if (m_pContext && m_pContext->pDevice)
    RtlSdr().pfn_rtlsdr_cancel_async(m_pContext->pDevice);
  if (lTimeOutMs > 0)
    Raw_WaitFor(m_clEventsC, lTimeOutMs);
}

void QSampleThread::StopThread()
{
  if (isRunning() && m_lStop >= 0)
  {
    // Set before the cancel, so that run() finds the stop waiting when Raw_Read returns.
    m_clEventsA.SetEvent(m_lStop);
    CancelRead(2000);
    m_clEventsB.Wait(5000);
    wait(100);
    if (isRunning())
    {
      qWarning("OndavisDriver_RtlSdr: sample thread does not end, terminated");
      terminate();
      wait(100);
    }
  }
  if (isRunning())
  {
    terminate();
    wait(100);
  }
  // A terminated thread never reached its own release. The exchange lets only one side return the
  // token, so the semaphore stays at one.
  if (m_bTokenTaken.exchange(false))
    m_clCapture.release();
  m_clEventsA.CloseAllEvents();
  m_clEventsB.CloseAllEvents();
  m_clEventsC.CloseAllEvents();
  m_lStop = m_lStart = m_lExitAck = m_lStarted = m_lStopped = -1;
  // Only the constructor sets this pointer, so a read after a restart would report a lost device.
  m_pContext = nullptr;
}

void QSampleThread::run()
{
  OndavisPlatform::ApplyThreadPriorityOrTell(priority());
  for (;;)
  {
    const int lEvent = m_clEventsA.Wait(-1);
    if (lEvent < 0 || lEvent == m_lStop)
      break;
    if (lEvent == m_lStart)
      Raw_Read();
  }
  m_clEventsB.SetEvent(m_lExitAck);
}

void QSampleThread::Raw_Read()
{
  StructRtlSdrContext *pContext = m_pContext;
  if (m_clCapture.tryAcquire())
    m_bTokenTaken.store(true);
  // Signalled before the library call: StartRead's success means the thread took the command, not
  // that samples flow.
  m_clEventsC.SetEvent(m_lStarted);
  if (pContext && pContext->bCancelRead.load(std::memory_order_acquire))
  {
    // Cancelled before it began: it ends as a cancelled read does.
    m_pszMessage.store("", std::memory_order_release);
    m_lResult.store(0, std::memory_order_release);
  }
  else if (pContext && pContext->pDevice)
  {
    // Blocks until the read is cancelled or fails; the 0 leaves the number of buffers to the
    // library.
    const int lRead = RtlSdr().pfn_rtlsdr_read_async(pContext->pDevice, &QSampleThread::BlockCallback, pContext, 0,
                                                     RtlSdr_ReadLength(pContext->ulSamplesPerBlock));
    if (lRead == 0)
    {
      m_pszMessage.store("", std::memory_order_release);
      m_lResult.store(0, std::memory_order_release);
    }
    else
    {
      // The error code alone does not tell a lost receiver from a failed read, so the bus is
      // searched for its address.
      int lIndex = -1;
      if (RtlSdr_DeviceIndex(pContext->ulUsbAddress, lIndex) != 0 || lIndex < 0)
      {
        pContext->bLost.store(true);
        m_pszMessage.store(kLostDevice, std::memory_order_release);
        m_lResult.store(ZynDriver_UnknownDriverHandle, std::memory_order_release);
      }
      else
      {
        m_pszMessage.store(RtlSdr_UsbErrorText(lRead), std::memory_order_release);
        m_lResult.store(ZynDriver_RecordFailed, std::memory_order_release);
      }
    }
  }
  else
  {
    if (pContext)
      pContext->bLost.store(true);
    m_pszMessage.store(kLostDevice, std::memory_order_release);
    m_lResult.store(ZynDriver_UnknownDriverHandle, std::memory_order_release);
  }
  // The token goes back before the stop is signalled, so a woken waiter no longer sees a capture.
  if (m_bTokenTaken.exchange(false))
    m_clCapture.release();
  m_clEventsC.SetEvent(m_lStopped);
  if (pContext && pContext->pWake)
    pContext->pWake->SetEvent(pContext->lWakeSampleEnded);
}

void QSampleThread::BlockCallback(unsigned char *pucBuffer, uint32_t ulLength, void *pCtx)
{
  StructRtlSdrContext *pContext = static_cast<StructRtlSdrContext *>(pCtx);
  if (!pContext)
    return;
  if (pContext->bCancelRead.load(std::memory_order_acquire))
  {
    // The cancel may have come before the read ran and been refused.
    RtlSdr().pfn_rtlsdr_cancel_async(pContext->pDevice);
    return;
  }
  // The generation before the state: a block that still sees Capturing while
  // a retune goes on carries the generation before it.
  const uint32_t ulGeneration = pContext->ulGeneration.load(std::memory_order_acquire);
  uint8_t ucState = pContext->ucState.load(std::memory_order_acquire);
  if (ucState == RtlState_Settling)
  {
    // With ulSettleCount 3 three blocks are dropped, the third switches the state, and the fourth
    // is the first converted. A count of 0 still drops one.
    const uint32_t ulSkipped = pContext->ulSkip.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (ulSkipped >= pContext->ulSettleCount)
      pContext->ucState.compare_exchange_strong(ucState, RtlState_Capturing, std::memory_order_acq_rel);
    return;
  }
  if (ucState != RtlState_Capturing)
    return;
  const uint8_t ucFill = uint8_t(pContext->ucFill.load(std::memory_order_relaxed) ^ 1);
  // Stored even if the block is then dropped, so the next block tries the other buffer.
  pContext->ucFill.store(ucFill, std::memory_order_relaxed);
  StructRtlSdrBuffer &stBuffer = pContext->astBuffer[ucFill];
  // The reader still holds this buffer: the block is dropped and the reader woken again.
  if (stBuffer.ulCount.load(std::memory_order_acquire) != 0)
  {
    if (pContext->pWake)
      pContext->pWake->SetEvent(pContext->lWakeDataReady);
    return;
  }
  if (pContext->lConversion.load(std::memory_order_relaxed) != 2 || !stBuffer.pfSamples)
    return;
  stBuffer.ullRateHz = pContext->ullRateSet.load(std::memory_order_relaxed);
  stBuffer.lGain = pContext->lGainSet.load(std::memory_order_relaxed);
  stBuffer.ullStepStartHz = pContext->ullStepStartHz.load(std::memory_order_relaxed);
  stBuffer.ullStepStopHz = pContext->ullStepStopHz.load(std::memory_order_relaxed);
  stBuffer.ullStep = pContext->ullStep.load(std::memory_order_relaxed);
  stBuffer.tTime = SystemClock::Wall_Ms();
  stBuffer.tSteadyMs = SystemClock::Steady_Ms();
  stBuffer.ulGeneration = ulGeneration;
  // Surplus bytes of a block rounded up to 512 are dropped.
  const uint32_t ulPairs = std::min({ulLength / 2, pContext->ulCapacity, pContext->ulSamplesPerBlock});
  RtlSdr_ConvertPairs(pucBuffer, ulPairs, stBuffer.pfSamples);
  // Must stay last: the release store publishes the samples and fields written above to a reader
  // that acquires the count.
  stBuffer.ulCount.store(ulPairs, std::memory_order_release);
  if (pContext->pWake)
    pContext->pWake->SetEvent(pContext->lWakeDataReady);
}
