// The sample path between libairspy's thread and a device thread: sixteen
// preallocated buffers of 65,536 complex samples. The callback converts to
// float and removes each buffer's DC offset in place, without allocating; the
// device thread picks buffers of the current tuning in arrival order. A
// tuning is one visit: samples stored before a retune was noted (transfers in
// flight) or at an earlier visit of the same frequency are never taken. Every
// member is guarded by the device thread's sample mutex.
#pragma once

#include <QtGlobal>
#include <memory>

constexpr int AirspyBufferCount = 16;
constexpr quint32 AirspyBufferSamples = 65536;
constexpr quint8 AirspyNoBuffer = 255;

enum EnumAirspySampleState : quint8
{
  SampleState_Idle = 0,
  SampleState_Settling = 1, // dropping samples after a retune
  SampleState_Collecting = 2,
};

struct StructAirspyBufferHeader
{
  qint64 llTimeMs;  // first sample, ms since the epoch
  qint64 llCounter; // first sample, monotonic clock in 100 ns
  quint64 ullFrequency;
  quint64 ullRate;
  qint32 lGain;
  quint32 ulStored;
  quint32 ulConsumed;
  quint32 ulGeneration; // the tuning's
};

// The receiver's tuning as the samples arrive.
struct StructAirspyTuning
{
  quint64 ullFrequency = 0;
  quint64 ullRate = 0;
  qint32 lGain = 0;
  quint32 ulGeneration = 0; // counted on by every retune and job
};

class CAirspyBuffers
{
public:
  CAirspyBuffers();
  bool Allocated() const { return m_pfSamples != nullptr; }

  // One transfer (the callback's work). psSamples holds lCount int16 I/Q
  // pairs of iSampleType. true when the device thread is to be woken.
  bool Raw_Store(const qint16 *psSamples, int lCount, int iSampleType, qint64 llTimeMs, qint64 llCounter);
  // After a retune: a new generation, and ulDiscard samples dropped before
  // collecting again.
  void Settle(qint32 lDiscard);
  // Everything back to idle and empty.
  void Reset();
  // The oldest unconsumed buffer of the current tuning; AirspyNoBuffer when none.
  quint8 Choose() const;

  const float *Samples(int iBuffer) const { return m_pfSamples.get() + size_t(iBuffer) * 2 * AirspyBufferSamples; }

  StructAirspyBufferHeader aHeader[AirspyBufferCount]{};
  StructAirspyTuning stTuning;
  quint8 ucState = SampleState_Idle;
  qint32 lDiscard = 0;
  quint8 ucWrite = 0;
  quint8 ucRead = AirspyNoBuffer; // the buffer being processed: never overwritten
  bool bError = false;
  qint64 llLastData = 0;     // the last transfer, monotonic clock in ms
  qint64 llSweepSamples = 0; // samples of the running sweep, dropped ones included

private:
  void Raw_Fill(const qint16 *psSamples, quint32 ulCount, qint64 llTimeMs, qint64 llCounter);
  float *Buffer(int iBuffer) { return m_pfSamples.get() + size_t(iBuffer) * 2 * AirspyBufferSamples; }

  std::unique_ptr<float[]> m_pfSamples;
};

// Duration of ullSamples at ullRate: in 100 ns, and in ms from that.
qint64 Airspy_Duration100ns(quint64 ullSamples, quint64 ullRate);
qint64 Airspy_DurationMs(quint64 ullSamples, quint64 ullRate);
