// Jobs, planning, sample consumption, spectra and results of the data path.
#include "SdrDataPath.h"

#include "DriverServices.h"
#include "DspExports.h"
#include "MeasSpectrum.h"
#include "SystemClock.h"

#include <QMutexLocker>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

const char *const kSdrTextUnsupportedJob = "thinkRF: Unsupported job type";
const char *const kSdrTextSdrLost = "thinkRF: SDR lost";

namespace
{
constexpr float kCalibrationDb = 44.4f;
constexpr int32_t kRecordTypeSpectrum = 2;

// Plans that tune the receiver alike, step by step, at the same rate, FFT,
// block, gain and attenuation: the receiver's offsets and imbalance are the
// same for both.
bool SameTunings(const StructSdrPlan &a, const StructSdrPlan &b)
{
  return a.uiFftSize == b.uiFftSize && a.ullSampleRate == b.ullSampleRate && a.ullSteps == b.ullSteps &&
         a.llFirstStepCentre == b.llFirstStepCentre && a.ullStepWidth == b.ullStepWidth &&
         a.ullDcOffset == b.ullDcOffset && a.uiBlockSamples == b.uiBlockSamples && a.iDecimation == b.iDecimation &&
         a.iDataSize == b.iDataSize && a.iInputMode == b.iInputMode && a.iGain == b.iGain &&
         a.iAttenuator == b.iAttenuator;
}

// The spectrum engine's block as the correction's sink: each whole block is
// transformed as soon as it is written. Samples after a complete spectrum
// are dropped, as Compute drops them.
class CEngineSink final : public ISdrSampleSink
{
public:
  CEngineSink(CMeasSpectrum &clEngine, uint64_t ullScale, float *pfDb)
      : m_clEngine(clEngine), m_ullScale(ullScale), m_pfDb(pfDb)
  {
  }
  float *Sink_Room(uint32_t &uiRoom, const float *&pfWindow) override
  {
    uiRoom = 0;
    pfWindow = nullptr;
    return m_iResult == Spectrum_NeedMore ? m_clEngine.Block_Room(uiRoom, pfWindow) : nullptr;
  }
  void Sink_Filled(uint32_t uiCount) override
  {
    m_iResult = m_clEngine.Block_Filled(uiCount, m_ullScale, m_pfDb, CSdrDataPath::kMaxValues, nullptr, 0);
  }
  int32_t Result() const { return m_iResult; }

private:
  CMeasSpectrum &m_clEngine;
  uint64_t m_ullScale;
  float *m_pfDb;
  int32_t m_iResult = Spectrum_NeedMore;
};

int64_t RoundMs(uint64_t ullSamples, uint64_t ullRate)
{
  return ullRate ? int64_t(std::llround(double(ullSamples) * 1000.0 / double(ullRate))) : 0;
}
} // namespace

CSdrDataPath::CSdrDataPath()
    // Monotonic, so a step of the wall clock calls no receiver lost.
    : m_fnNow(&SystemClock::Steady_Ms), m_pSlots(new (std::nothrow) StructSlot[kSlots]),
      m_pfSpectrum(new (std::nothrow) float[kMaxValues]), m_pfValues(new (std::nothrow) float[3 * kMaxValues])
{
  std::memset(&m_sJob, 0, sizeof(m_sJob));
  std::memset(&m_sPlan, 0, sizeof(m_sPlan));
  std::memset(&m_sStep, 0, sizeof(m_sStep));
  std::memset(&m_sEvent, 0, sizeof(m_sEvent));
  std::memset(&m_sResult, 0, sizeof(m_sResult));
  // Zeroed, so its pages are faulted in now, before the first job starts the
  // stream: left to the first pass of samples, the faults slowed the device
  // thread so much that a receiver lost samples in the stream's first second.
  if (m_pSlots && m_pfSpectrum && m_pfValues)
    m_psSamples = new (std::nothrow) int16_t[2 * size_t(kBufferSamples)]();
  Raw_Empty_Ring();
}

CSdrDataPath::~CSdrDataPath()
{
  delete[] m_psSamples;
}

void CSdrDataPath::Set_Current_Job(const StructSdrJob &sJob)
{
  m_sJob = sJob;
}

void CSdrDataPath::End_Current_Job()
{
  std::memset(&m_sJob, 0, sizeof(m_sJob));
  Raw_Clear_Grids();
  QMutexLocker clLock(&m_mtxSamples);
  m_uiNotifyThreshold = 0;
}

void CSdrDataPath::Send_Event(const StructSdrJob &sJob, int32_t iCode, const char *pszText)
{
  DriverServices::SendEvent(sJob.sCfg, sJob.lHandle, iCode, pszText, m_sEvent);
}

void CSdrDataPath::Raw_Clear_Grids()
{
  m_clGridMin.Clear();
  m_clGridMax.Clear();
  m_clGridAvg.Clear();
}

const char *CSdrDataPath::Prepare_Measurement(const StructZynSdrDevice &sDevice, const StructSdrIdentity &sIdentity)
{
  std::memset(&m_sResult, 0, sizeof(m_sResult));
  std::memset(&m_sStep, 0, sizeof(m_sStep));
  m_tJobStart = m_tMeasureStart = m_tMeasureEnd = m_tLatestEnd = 0;
  m_llClockSteps = m_llMeasureSteps = m_tLastChunk = m_tLastChunkArrival = 0;
  const StructZynRecordCfg &sCfg = m_sJob.sCfg;
  if (!Is_Allocated())
    return kSdrTextOutOfMemory;
  if (const char *pszFailure = CSdrPlanning::Plan_Measurement(sCfg, sDevice, sIdentity, m_sPlan))
    return pszFailure;
  const StructSdrPlan &sPlan = m_sPlan;

  const uint32_t uiT = sPlan.usPoints;
  if (sPlan.llGridStart < 0 || uiT == 0 || uiT > CCardevoHelper::kMaxBins)
    return kSdrTextOutOfMemory;
  const uint64_t ullStart = uint64_t(sPlan.llGridStart);
  const uint64_t ullStop = ullStart + sPlan.ullGridWidth;
  if (!m_clGridMin.SetGrid(ullStart, ullStop, uiT, GridMode_Minimum) ||
      !m_clGridMax.SetGrid(ullStart, ullStop, uiT, GridMode_Maximum) ||
      !m_clGridAvg.SetGrid(ullStart, ullStop, uiT, GridMode_Average))
    return kSdrTextOutOfMemory;

  const uint32_t uiQ = sPlan.uiBlockSamples, uiN = sPlan.uiFftSize;
  if (!m_pSpectrum)
    m_pSpectrum.reset(new (std::nothrow) CMeasSpectrum);
  if (m_pSpectrum)
    m_pSpectrum->Configure(uiQ, uiN, uiQ / uiN, false);
  else
    return kSdrTextOutOfMemory;
  // A job is started again after every run (its time limit may end it after
  // one sweep): the estimates of the same plan go on from where they were,
  // or a carrier near a tuned frequency would read low in every run.
  if (!m_bCorrectionPlanned || !SameTunings(m_sCorrectionPlan, sPlan))
  {
    m_clCorrection.Configure(uiN, sPlan.ullSampleRate, sPlan.ullSteps, uiQ);
    m_sCorrectionPlan = sPlan;
    m_bCorrectionPlanned = true;
  }

  if (sPlan.iJoinType < SdrJoin_Minimum || sPlan.iJoinType > SdrJoin_AverageRaw)
    return kSdrTextJoinType;
  StructZynRecordResult &sResult = m_sResult;
  sResult.iVersion = ZYN_RECORD_RESULT_VERSION;
  sResult.iHandle = m_sJob.lHandle;
  sResult.iReceiver = sCfg.iReceiver;
  sResult.iStream = sCfg.iStream;
  sResult.ucValid = 1;
  // The grid's band, not the job's span: a reader places bin k at
  // start + k x (stop - start) / points, which is then the grid's bin.
  sResult.ullStartHz = ullStart;
  sResult.ullStopHz = ullStop;
  sResult.ucGainSet = sCfg.ucGainSet;
  sResult.sGain = sCfg.sGain;
  sResult.ucAttenuatorSet = sCfg.ucAttenuatorSet;
  sResult.sAttenuator = sCfg.sAttenuator;
  sResult.sTemperature = ZYN_TEMPERATURE_NONE;
  sResult.aiExtra[0] = sResult.aiExtra[1] = ZYN_EXTRA_NONE;
  sResult.uiPoints = uiT;
  sResult.ucBlockCount = sPlan.iJoinType == SdrJoin_All ? 3 : 1;
  sResult.uiMeasureTimeMs = sCfg.uiMeasureTimeMs;
  sResult.uiPlannedMs = sPlan.uiTotalMs;
  for (uint32_t i = 0; i < sResult.ucBlockCount; ++i)
  {
    StructZynValueBlock &sBlock = sResult.aBlock[i];
    sBlock.iKind = sPlan.iJoinType == SdrJoin_All ? int32_t(i) : sPlan.iJoinType;
    sBlock.uiCount = uiT;
    sBlock.uiCapacity = uiT;
    sBlock.pfValues = m_pfValues.get() + i * kMaxValues;
  }
  sResult.fExtraLevel = FLT_MIN;
  sResult.fLevelOffsetDb = sCfg.fLevelOffset / 100.0f;
  sResult.fResolutionHz = sPlan.fResolutionHz;
  sResult.usResolution = sCfg.usResolution;

  m_ullStepIndex = sPlan.ullSteps - 1; // the first planned step is step 0
  m_uiStepConsumed = 0;
  m_ullSampleCounter = 0;
  QMutexLocker clLock(&m_mtxSamples);
  m_uiNotify = 0;
  m_bOverRange = false;
  // Told while the samples just written are still in the core's cache: the
  // correction and the transform then read them from there, not from memory.
  m_uiNotifyThreshold = sCfg.iRecordType != 0 && uiQ != 0
                            ? std::max(1u, std::min({uiQ / 2, uint32_t(sPlan.ullSampleRate / 20), kNotifySamples}))
                            : 0;
  return nullptr;
}

const char *CSdrDataPath::Plan_Next_Step(const StructZynSdrDevice &sDevice, const StructSdrIdentity &sIdentity,
                                         StructSdrStep &sStep)
{
  const uint64_t ullSteps = m_sPlan.ullSteps ? m_sPlan.ullSteps : 1;
  m_ullStepIndex = (m_ullStepIndex + 1) % ullSteps;
  if (const char *pszFailure = CSdrPlanning::Plan_Step(m_sPlan, m_sJob.sCfg, sDevice, sIdentity, m_ullStepIndex, sStep))
    return pszFailure;
  m_sStep = sStep;
  m_uiStepConsumed = 0;
  // The spectrum's bins lie where the receiver really is tuned: turned by
  // its zero frequency's offset above the step's centre, they are the step's.
  const double dRate = double(m_sPlan.fRowRateHz);
  m_clCorrection.Set_Turn(dRate > 0.0 ? double(sStep.llZero - sStep.llCentre) / dRate : 0.0);
  return nullptr;
}

EnumDataStatus CSdrDataPath::Event_Data()
{
  if (!Has_Job())
    return Data_Waiting;
  uint32_t uiTaken = 0;
  int iResult = 3;
  if (m_sJob.sCfg.iRecordType == kRecordTypeSpectrum)
    iResult = Raw_Consume_Samples(m_uiReadSlot, uiTaken);
  m_uiStepConsumed += uiTaken;
  if (iResult == 3)
  {
    Send_Event(m_sJob, ZynDriver_RecordFailed, kSdrTextUnsupportedJob);
    End_Current_Job();
    return Data_JobEnded;
  }
  if (iResult == 2)
    return Data_Waiting;
  if (m_sStep.ullIndex + 1 >= m_sPlan.ullSteps)
  {
    bool bOver = false;
    Raw_Deliver_Result(bOver);
    if (bOver)
    {
      End_Current_Job();
      return Data_JobEnded;
    }
  }
  return Data_StepDone;
}

// The receiver's clock may be stepped (set by hand or by its time source):
// between two chunks its time stamps then move back, or on by more than the
// time between their arrivals here allows (a busy machine delays arrivals by
// far less than kClockStepMs). That interval counts as the arrival times say.
void CSdrDataPath::Raw_Note_Clock_Step(int64_t tFirstSample, int64_t tFirstArrival)
{
  if (m_tLastChunk != 0)
  {
    const int64_t llReceiver = tFirstSample - m_tLastChunk;
    const int64_t llArrivals = std::max<int64_t>(0, tFirstArrival - m_tLastChunkArrival);
    if (llReceiver < 0 || llReceiver > llArrivals + kClockStepMs)
      m_llClockSteps += llReceiver - llArrivals;
  }
  m_tLastChunk = tFirstSample;
  m_tLastChunkArrival = tFirstArrival;
}

int CSdrDataPath::Raw_Consume_Samples(uint32_t &uiReadSlot, uint32_t &uiTaken)
{
  if (!m_pSpectrum || !m_psSamples)
    return 3;
  const uint32_t uiQ = m_sPlan.uiBlockSamples;
  const uint64_t ullD = m_sPlan.ullSampleRate;
  for (;;)
  {
    const uint64_t ullDone = uint64_t(m_uiStepConsumed) + uiTaken;
    const uint32_t uiNeed = ullDone >= uiQ ? 0 : uint32_t(uiQ - ullDone);
    const int16_t *psChunk = nullptr;
    uint32_t uiCount = 0;
    bool bSecondRound = false, bBreak = false;
    int64_t tFirstSample = 0;
    int64_t tFirstArrival = 0;
    {
      QMutexLocker clLock(&m_mtxSamples);
      const uint32_t uiCurrentId = m_uiStreamStartId;
      // The next slot with samples of this stream; stop where the newest ends.
      uint32_t uiSlot = uiReadSlot % kSlots, uiPrevious = uiSlot;
      bool bFound = false;
      for (uint32_t i = 0; i < kSlots; ++i)
      {
        StructSlot &sSlot = m_pSlots[uiSlot];
        if (i > 0 && (sSlot.uiCount == 0 || sSlot.ullAbsFirst < m_pSlots[uiPrevious].ullAbsFirst))
        {
          uiReadSlot = uiPrevious;
          return 2;
        }
        if (sSlot.uiStreamId == uiCurrentId && sSlot.uiConsumed < sSlot.uiCount)
        {
          bFound = true;
          break;
        }
        sSlot.uiConsumed = sSlot.uiCount;
        uiPrevious = uiSlot;
        uiSlot = (uiSlot + 1) % kSlots;
      }
      if (!bFound)
        return 2;

      // A run of slots that lie back to back in the buffer; no packet
      // overwrites it until its spectrum is done.
      const StructSlot &sFirst = m_pSlots[uiSlot];
      psChunk = m_psSamples + 2 * size_t(sFirst.uiFirst + sFirst.uiConsumed);
      m_bHold = true;
      m_ullHoldFirst = sFirst.ullAbsFirst + sFirst.uiConsumed;
      tFirstSample = sFirst.tPacket + RoundMs(sFirst.uiConsumed, ullD);
      tFirstArrival = sFirst.tArrival + RoundMs(sFirst.uiConsumed, ullD);
      const uint32_t uiStartSlot = uiSlot;
      bBreak = sFirst.bBreak && sFirst.uiConsumed == 0;
      for (;;)
      {
        StructSlot &sSlot = m_pSlots[uiSlot];
        const uint32_t uiTake = std::min(sSlot.uiCount - sSlot.uiConsumed, uiNeed - uiCount);
        sSlot.uiConsumed += uiTake;
        m_bOverRange = m_bOverRange || (uiTake != 0 && sSlot.bOverRange);
        uiCount += uiTake;
        uiReadSlot = uiSlot;
        if (uiCount >= uiNeed)
          break;
        const uint32_t uiNext = (uiSlot + 1) % kSlots;
        const StructSlot &sNext = m_pSlots[uiNext];
        if (uiNext == uiStartSlot || sNext.uiCount == 0 || sNext.uiConsumed >= sNext.uiCount ||
            sNext.uiStreamId != uiCurrentId || sNext.ullAbsFirst < sSlot.ullAbsFirst)
          break;
        // Samples went missing before the next slot: the correction is told
        // between the two chunks.
        if (sNext.bBreak)
        {
          bSecondRound = true;
          break;
        }
        if (sNext.uiFirst != sSlot.uiFirst + sSlot.uiCount)
        {
          bSecondRound = sNext.uiFirst < sSlot.uiFirst; // the buffer wrapped: continue there
          break;
        }
        uiSlot = uiNext;
      }
    }
    if (uiCount == 0)
    {
      Raw_Release_Chunk();
      return 2;
    }
    if (bBreak)
    {
      m_clCorrection.Break();
      // A spectrum is made of contiguous samples only: the block begun
      // before the gap is dropped. The step takes as many samples more after
      // it, and the result's times count only the samples in its spectrum.
      const uint32_t uiDropped = m_pSpectrum->Block_Break();
      if (uiDropped != 0)
      {
        const uint32_t uiFromTaken = std::min(uiDropped, uiTaken);
        uiTaken -= uiFromTaken;
        m_uiStepConsumed -= std::min(m_uiStepConsumed, uiDropped - uiFromTaken);
        m_ullSampleCounter -= std::min<uint64_t>(uiDropped, m_ullSampleCounter);
        if (m_ullSampleCounter == 0)
          m_tMeasureStart = 0; // nothing of the result before the gap: it starts after it
        // This chunk was sized without them: more may wait in the ring.
        bSecondRound = true;
      }
    }
    uiTaken += uiCount;

    Raw_Note_Clock_Step(tFirstSample, tFirstArrival);
    if (m_tJobStart == 0)
      m_tJobStart = tFirstSample - m_llClockSteps;
    if (m_tMeasureStart == 0)
    {
      m_tMeasureStart = tFirstSample;
      m_llMeasureSteps = m_llClockSteps;
      m_ullSampleCounter = 0;
    }
    m_ullSampleCounter += uiCount;

    // Converted, corrected and windowed straight into the engine's block.
    CEngineSink clSink(*m_pSpectrum, ullD, m_pfSpectrum.get());
    m_clCorrection.Correct_Into(psChunk, uiCount, clSink);
    const int32_t iSpectrum = clSink.Result();
    Raw_Release_Chunk();
    if (iSpectrum == Spectrum_Complete)
    {
      Raw_Accumulate();
      m_tMeasureEnd = m_tMeasureStart + RoundMs(m_ullSampleCounter, ullD);
      m_tLatestEnd = m_tMeasureEnd - m_llMeasureSteps;
      return 1;
    }
    if (uint64_t(m_uiStepConsumed) + uiTaken >= uiQ)
      return 3; // a whole block without a spectrum
    if (!bSecondRound)
      return 2;
  }
}

void CSdrDataPath::Raw_Release_Chunk()
{
  QMutexLocker clLock(&m_mtxSamples);
  m_bHold = false;
}

void CSdrDataPath::Raw_Accumulate()
{
  const StructSdrPlan &sPlan = m_sPlan;
  const uint32_t uiFirst = sPlan.uiEdgeBins;
  const uint32_t uiCount = CSdrPlanning::Step_Values(sPlan);
  float *pfValues = m_pfSpectrum.get() + uiFirst;
  if (sPlan.iJoinType != SdrJoin_AverageRaw)
  {
    // dBm from the receiver's reference level and the job's level offset.
    const float fCalibration = Reference_Level() - kCalibrationDb + m_sJob.sCfg.fLevelOffset / 100.0f;
    for (uint32_t i = 0; i < uiCount; ++i)
      pfValues[i] += fCalibration;
  }
  if (m_sStep.llStart < 0)
    return;
  const uint64_t ullStart = uint64_t(m_sStep.llStart), ullStop = uint64_t(m_sStep.llStop);
  switch (sPlan.iJoinType)
  {
  case SdrJoin_Minimum:
    m_clGridMin.AddSpectrum(ullStart, ullStop, uiCount, pfValues);
    break;
  case SdrJoin_Maximum:
    m_clGridMax.AddSpectrum(ullStart, ullStop, uiCount, pfValues);
    break;
  case SdrJoin_All:
    m_clGridMin.AddSpectrum(ullStart, ullStop, uiCount, pfValues);
    m_clGridMax.AddSpectrum(ullStart, ullStop, uiCount, pfValues);
    m_clGridAvg.AddSpectrum(ullStart, ullStop, uiCount, pfValues);
    break;
  default: // average, HDR (delivered from the average grid) and uncalibrated average
    m_clGridAvg.AddSpectrum(ullStart, ullStop, uiCount, pfValues);
    break;
  }
}

void CSdrDataPath::Raw_Deliver_Result(bool &bOver)
{
  const StructZynRecordCfg &sCfg = m_sJob.sCfg;
  const int64_t llElapsed = m_tMeasureEnd - m_tMeasureStart;
  bOver = sCfg.ullDurationMs != 0 && int64_t(sCfg.ullDurationMs) <= llElapsed / 8 + (m_tLatestEnd - m_tJobStart);
  StructZynRecordResult &sResult = m_sResult;
  sResult.tStart = m_tMeasureStart;
  sResult.uiDurationMs = uint32_t(std::max<int64_t>(0, llElapsed));
  sResult.ucLast = bOver ? 1 : 0;
  sResult.iHandle = m_sJob.lHandle;
  {
    QMutexLocker clLock(&m_mtxSamples);
    sResult.uiFlags = m_bOverRange ? ZYN_RESULT_FLAG_OVERLOAD : 0;
    m_bOverRange = false;
  }
  if (sCfg.pfnResult)
  {
    if (m_sPlan.iJoinType == SdrJoin_All)
    {
      m_clGridMin.GetValues(sResult.aBlock[0].pfValues);
      m_clGridMax.GetValues(sResult.aBlock[1].pfValues);
      m_clGridAvg.GetValues(sResult.aBlock[2].pfValues);
    }
    else if (m_sPlan.iJoinType == SdrJoin_Minimum)
      m_clGridMin.GetValues(sResult.aBlock[0].pfValues);
    else if (m_sPlan.iJoinType == SdrJoin_Maximum)
      m_clGridMax.GetValues(sResult.aBlock[0].pfValues);
    else
      m_clGridAvg.GetValues(sResult.aBlock[0].pfValues);
    for (uint32_t i = 0; i < sResult.ucBlockCount; ++i)
      sResult.aBlock[i].uiCount = m_sPlan.usPoints;
    sCfg.pfnResult(sCfg.pUserData, sCfg.uiJobSeq, &sResult);
  }
  m_tMeasureStart = m_tMeasureEnd = 0;
  Raw_Clear_Grids();
}
