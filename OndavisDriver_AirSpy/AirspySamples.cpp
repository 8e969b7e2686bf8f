/*
 * Copies int16 I/Q transfers into a ring of float buffers and picks the next one to process.
 * Raw_Store checks a transfer, drops what Settle asked to discard and passes the rest to Raw_Fill,
 * which splits it into buffers, stamps each with time, tuning and generation, and removes its
 * mean. Choose compares that generation with the current one, so Settle outdates stored data just
 * by counting it on. Nothing here takes a lock, so the caller must hold the sample mutex.
 */
#include "AirspySamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr int SampleTypeInt16Iq = 2;
}

qint64 Airspy_Duration100ns(quint64 ullSamples, quint64 ullRate)
{
  // A rate of 0 gives 0 instead of a division by zero. 65536 samples at 10000000 Hz give 65536
  // units, which Airspy_DurationMs rounds to 7 ms.
  return ullRate ? qint64(std::llround(double(ullSamples) * 1e7 / double(ullRate))) : 0;
}

qint64 Airspy_DurationMs(quint64 ullSamples, quint64 ullRate)
{
  return qint64(std::llround(double(Airspy_Duration100ns(ullSamples, ullRate)) / 1e4));
}

CAirspyBuffers::CAirspyBuffers()
    : m_pfSamples(new (std::nothrow) float[size_t(AirspyBufferCount) * 2 * AirspyBufferSamples])
{
  Reset();
}

void CAirspyBuffers::Reset()
{
  // Zeroed headers hold no samples, so Choose skips them. stTuning and its generation are kept.
  std::memset(aHeader, 0, sizeof aHeader);
  ucState = SampleState_Idle;
  lDiscard = 0;
  ucWrite = 0;
  ucRead = AirspyNoBuffer;
  bError = false;
  llLastData = 0;
  llSweepSamples = 0;
}

void CAirspyBuffers::Settle(qint32 lDiscardSamples)
{
  ucState = SampleState_Settling;
  lDiscard = std::max<qint32>(lDiscardSamples, 0);
  ++stTuning.ulGeneration;
}

void CAirspyBuffers::Raw_Fill(const qint16 *psSamples, quint32 ulCount, qint64 llTimeMs, qint64 llCounter)
{
  while (ulCount > 0)
  {
    quint8 ucBuffer = ucWrite;
    // With ucWrite and ucRead both 15, the data goes to buffer 0 and ucWrite becomes 1. Buffers
    // other than ucRead are overwritten even when unconsumed.
    if (ucBuffer == ucRead)
      ucBuffer = quint8((ucBuffer + 1) % AirspyBufferCount);
    ucWrite = quint8((ucBuffer + 1) % AirspyBufferCount);
    const quint32 ulStored = std::min(ulCount, AirspyBufferSamples);
    StructAirspyBufferHeader &stHeader = aHeader[ucBuffer];
    stHeader.llTimeMs = llTimeMs;
    stHeader.llCounter = llCounter;
    stHeader.ullFrequency = stTuning.ullFrequency;
    stHeader.ullRate = stTuning.ullRate;
    stHeader.lGain = stTuning.lGain;
    stHeader.ulStored = ulStored;
    stHeader.ulConsumed = 0;
    stHeader.ulGeneration = stTuning.ulGeneration;

    // The means from exact integer sums, then one pass that converts and
    // removes them.
    // 32-bit sums over runs of 32768 samples cannot overflow and vectorise
    // better than 64-bit ones.
    constexpr quint32 kRun = 32768;
    // The extreme run, 32768 samples of -32768, sums to -1073741824 and fits a qint32.
    qint64 llSumI = 0;
    qint64 llSumQ = 0;
    for (quint32 ulFrom = 0; ulFrom < ulStored; ulFrom += kRun)
    {
      const quint32 ulTo = std::min(ulStored, ulFrom + kRun);
      qint32 lSumI = 0;
      qint32 lSumQ = 0;
      for (quint32 i = ulFrom; i < ulTo; ++i)
      {
        lSumI += psSamples[2 * i];
        lSumQ += psSamples[2 * i + 1];
      }
      llSumI += lSumI;
      llSumQ += lSumQ;
    }
    const float fMeanI = float(double(llSumI) / ulStored);
    const float fMeanQ = float(double(llSumQ) / ulStored);
    float *pfOut = Buffer(ucBuffer);
    for (quint32 i = 0; i < ulStored; ++i)
    {
      pfOut[2 * i] = float(psSamples[2 * i]) - fMeanI;
      pfOut[2 * i + 1] = float(psSamples[2 * i + 1]) - fMeanQ;
    }

    psSamples += 2 * size_t(ulStored);
    ulCount -= ulStored;
    llTimeMs += Airspy_DurationMs(ulStored, stTuning.ullRate);
    llCounter += Airspy_Duration100ns(ulStored, stTuning.ullRate);
  }
}

bool CAirspyBuffers::Raw_Store(const qint16 *psSamples, int lCount, int iSampleType, qint64 llTimeMs, qint64 llCounter)
{
  // A bad transfer also returns true, so that the device thread wakes and can see bError.
  if (lCount <= 0 || !psSamples || iSampleType != SampleTypeInt16Iq || !m_pfSamples)
  {
    bError = true;
    ucState = SampleState_Idle;
    return true;
  }
  llLastData = llCounter / 10000;
  quint32 ulCount = quint32(lCount);
  if (ucState == SampleState_Settling)
  {
    // With 100000 to discard, a transfer of 65536 is dropped whole and leaves 34464; the next one
    // loses those and stores its other 31072.
    const quint32 ulDrop = std::min<quint32>(quint32(std::max<qint32>(lDiscard, 0)), ulCount);
    lDiscard -= qint32(ulDrop);
    if (llSweepSamples != 0)
      llSweepSamples += ulDrop;
    if (lDiscard > 0)
      return false;
    ucState = SampleState_Collecting;
    llTimeMs += Airspy_DurationMs(ulDrop, stTuning.ullRate);
    llCounter += Airspy_Duration100ns(ulDrop, stTuning.ullRate);
    psSamples += 2 * size_t(ulDrop);
    ulCount -= ulDrop;
  }
  if (ulCount > 0)
    Raw_Fill(psSamples, ulCount, llTimeMs, llCounter);
  // In the idle state a transfer is stored but wakes nobody.
  return ucState == SampleState_Collecting;
}

quint8 CAirspyBuffers::Choose() const
{
  quint8 ucBest = AirspyNoBuffer;
  for (int i = 0; i < AirspyBufferCount; ++i)
  {
    const StructAirspyBufferHeader &stHeader = aHeader[i];
    if (stHeader.ulGeneration != stTuning.ulGeneration || stHeader.ulConsumed >= stHeader.ulStored)
      continue;
    if (ucBest == AirspyNoBuffer || stHeader.llCounter < aHeader[ucBest].llCounter)
      ucBest = quint8(i);
  }
  return ucBest;
}
