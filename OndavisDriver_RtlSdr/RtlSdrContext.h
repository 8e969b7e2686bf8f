// One receiver of the RTL-SDR driver: what the handling thread found, the job
// slots the exports fill, and what the device and sample threads share.
#pragma once

#include "ZynDriver.h"

#include <atomic>
#include <cstdint>

struct rtlsdr_dev;

// Blocks are stamped with both clocks of SystemClock: the wall clock's time
// (which a test steps) is what results carry; they are ordered and time
// limits counted on the monotonic one, so a step of the wall clock neither
// ends a job early nor holds it past its limit.
struct StructAlignTable;
class QSdrThread;
class QSampleThread;
class ISpectrum;
class CCardevoHelper;
class QWaitForMultipleObjects;

// Sampling state: who may fill the sample buffers.
enum EnumRtlSdrState : uint8_t
{
  RtlState_Idle = 0,
  RtlState_Stopping = 1, // the read is being cancelled
  RtlState_Settling = 2, // blocks after a retune are dropped
  RtlState_Capturing = 3,
};

// One buffer of converted samples. The block callback fills it only while
// ulCount is 0 and publishes it by setting ulCount last (release); the device
// thread reads it after seeing ulCount (acquire) and empties it with 0.
struct StructRtlSdrBuffer
{
  float *pfSamples = nullptr; // I/Q pairs, capacity pairs
  std::atomic<uint32_t> ulCount{0};
  uint64_t ullStep = 0;
  uint64_t ullStepStartHz = 0;
  uint64_t ullStepStopHz = 0;
  uint64_t ullRateHz = 0;
  int32_t lGain = 0;
  int64_t tTime = 0;        // ms since the epoch, when the block arrived
  int64_t tSteadyMs = 0;    // the same instant on the monotonic clock: orders blocks, counts limits
  uint32_t ulGeneration = 0; // the tuning it was filled under
};

// The plan of the current job (set when it is taken over).
struct StructRtlSdrPlan
{
  bool bSync = false;
  int32_t lConversion = 0; // 2: spectrum
  uint32_t ulAccumulatedMs = 0;
  uint64_t ullStep = 0;
  int64_t tFirstBlock = 0;
  int64_t tNewestBlock = 0;
  int64_t tResultStart = 0;
  int64_t tLast = 0;
  // tFirstBlock, tResultStart and tLast on the monotonic clock: the time
  // limit and a result's length count on these.
  int64_t tFirstBlockSteady = 0;
  int64_t tResultStartSteady = 0;
  int64_t tLastSteady = 0;
  uint64_t ullRateHz = 0;
  int32_t lFftSize = 0;
  int32_t lFirstBin = 0;
  int64_t llBinOffsetHz = 0;
  int32_t lUsedBins = 0;
  int64_t llStepWidthHz = 0;
  int64_t llFirstTuneHz = 0;
  uint64_t ullSteps = 1;
  uint32_t ulIterationMs = 0;
  uint32_t ulStepMs = 0;
  uint32_t ulCycleMs = 0;
  uint32_t ulBins = 0;
  float fResolutionHz = 0.0f;
  uint64_t ullStartHz = 0;
  uint64_t ullCoveredHz = 0;
};

struct StructRtlSdrContext
{
  StructRtlSdrContext *pPrev = nullptr;
  StructRtlSdrContext *pNext = nullptr;
  rtlsdr_dev *pDevice = nullptr;
  const StructAlignTable *pAlignDevice = nullptr; // under the alignment lock
  uint32_t ulId = 0;
  std::atomic<bool> bLost{false};
  int32_t lExtendedRange = 0;
  int32_t lTunerType = 0;
  uint8_t ucGainCount = 0;
  int32_t alGains[128] = {};

  StructZynRecordCfg stCfg = {};
  StructZynRecordCfg stCfgPending = {};
  std::atomic<int32_t> lHandle{0};
  std::atomic<int32_t> lHandlePending{0};
  std::atomic<int32_t> lResult{-1};
  std::atomic<const char *> pszMessage{""};
  std::atomic<uint8_t> ucState{RtlState_Idle};
  bool bSeen = false;
  uint32_t ulUsbAddress = 0;
  // Rewritten by every search under the handling thread's descriptor lock.
  StructZynSdrDevice stDevice = {};

  QSdrThread *pThread = nullptr;
  QSampleThread *pSampleThread = nullptr;

  // Shared by the device thread (writer) and the block callback (reader).
  uint32_t ulSettleCount = 0;
  std::atomic<uint32_t> ulSkip{0};
  std::atomic<int32_t> lConversion{0};
  std::atomic<uint8_t> ucFill{0};
  uint32_t ulSamplesPerBlock = 0;
  uint32_t ulCapacity = 0;
  std::atomic<uint64_t> ullStep{0};
  std::atomic<uint64_t> ullStepStartHz{0};
  std::atomic<uint64_t> ullStepStopHz{0};
  std::atomic<uint64_t> ullRateSet{0};
  std::atomic<int32_t> lGainSet{0};
  // Counted up after every retune and job, once the state no longer lets
  // blocks in: a block stamped with an older one holds samples of another
  // tuning or job (a transfer in flight) and is dropped.
  std::atomic<uint32_t> ulGeneration{0};
  // A cancel was asked for the read being started or running. librtlsdr
  // refuses a cancel until its read runs, so the block callback repeats it and
  // a read not yet begun is not begun.
  std::atomic<bool> bCancelRead{false};
  StructRtlSdrBuffer astBuffer[2];
  // The device thread's events the sample thread sets (data ready, read ended).
  QWaitForMultipleObjects *pWake = nullptr;
  int lWakeDataReady = -1;
  int lWakeSampleEnded = -1;

  // Device thread only.
  StructRtlSdrPlan stPlan;
  int64_t llTuned = -1;
  uint8_t *pucRaw = nullptr;
  float afSpectrum[4104] = {};
  ISpectrum *pSpectrum = nullptr;
  CCardevoHelper *apGrid[3] = {}; // minimum, maximum, average
  float *apfValues[3] = {};
  uint32_t aulValueCapacity[3] = {};
  StructZynRecordResult stResult = {};
  StructZynRecordEvent stEvent = {};

  char szManufacturer[256] = {};
  char szProduct[256] = {};
  char szSerial[256] = {};
};
