// The data path of one ThinkRF receiver: VITA-49 packets in, job results out.
//
// Owned by the device thread. Packets (Parse_Vrt) may come from another
// thread, the one that reads the data channel: the packet ring, the values of
// context packets and the counters are guarded by a mutex, and the samples
// the device thread is turning into a spectrum are never written meanwhile.
// While a job is planned, samples it has not taken yet are never overwritten
// either: a packet that finds the ring full of them is dropped and counted
// (StructSdrStreamCounters::ullRingFull). It holds the
// running job, its measurement plan, the packet ring with the sample buffer,
// the spectrum engine, the three grids and the result record. It knows
// nothing of sockets, threads or SCPI; the device thread drives it:
//
//   job start:   Set_Current_Job, Prepare_Measurement, then Plan_Next_Step
//                and program the receiver for the step; Restart_Stream (and
//                ":TRACe:STReam:STARt" with Stream_Start_Id) when the stream
//                has to be (re)started
//   per packet:  Parse_Vrt; Vrt_Reconnect: reconnect the data channel;
//                Vrt_Incompatible: end the session; *pbDataReady: signal the
//                data event
//   data event:  Event_Data; after Data_StepDone plan and program the next
//                step and, when no command had to be sent, call Event_Data
//                again; stop at Data_Waiting; after Data_JobEnded start the
//                next queued job
//   watchdog:    Is_Data_Lost while a job streams
//   job end:     Send_Event when the job is to hear of it, End_Current_Job
//   session end: Reset_Stream
#pragma once

#include "CardevoHelper.h"
#include "SdrCorrection.h"
#include "SdrPlanning.h"
#include "SdrTypes.h"

#include <QMutex>
#include <functional>
#include <memory>

class CMeasSpectrum;

enum EnumVrtResult : int32_t
{
  Vrt_Accepted = 0,     // context taken or samples stored
  Vrt_Ignored = 1,      // a stream that is accepted but not used, stale or too short data
  Vrt_Reconnect = 2,    // unknown stream or wrong packet type: reconnect the data channel
  Vrt_Incompatible = 3, // a context packet whose indicated fields do not fit: end the session
};

enum EnumDataStatus : int32_t
{
  Data_Waiting = 0,  // nothing more to do until new samples arrive
  Data_StepDone = 1, // a step got its spectrum: plan and program the next step
  Data_JobEnded = 2, // the job ended (last result delivered, or failed with its event)
};

extern const char *const kSdrTextUnsupportedJob; // "thinkRF: Unsupported job type"
extern const char *const kSdrTextSdrLost;        // "thinkRF: SDR lost"

class CSdrDataPath
{
public:
  static constexpr uint32_t kSlots = 954;
  static constexpr uint32_t kSlotSamples = 8192;
  static constexpr uint32_t kBufferSamples = kSlots * kSlotSamples; // 7815168
  // Samples after which the device thread is told to take them at the latest
  // (256 KB as floats).
  static constexpr uint32_t kNotifySamples = 32768;
  static constexpr uint32_t kMaxValues = 4096;
  static constexpr uint32_t kStreamIdReceiver = 0x90000001;
  static constexpr uint32_t kStreamIdDigitizer = 0x90000002;
  static constexpr uint32_t kStreamIdIfData = 0x90000003;
  static constexpr uint32_t kStreamIdExtension = 0x90000004;
  // Receiver time stamps further ahead of the arrivals than this are a step
  // of the receiver's clock.
  static constexpr int64_t kClockStepMs = 10000;
  // Reference level before a digitizer context brought one.
  static constexpr float kNoLevel = 1.17549435e-38f;

  CSdrDataPath();
  ~CSdrDataPath();
  CSdrDataPath(const CSdrDataPath &) = delete;
  CSdrDataPath &operator=(const CSdrDataPath &) = delete;

  // False when the sample buffer could not be allocated (nothing works then).
  bool Is_Allocated() const { return m_psSamples != nullptr; }
  // The monotonic clock of the arrivals and the last-data time (ms); tests
  // inject one.
  void Set_Clock(std::function<int64_t()> fnNow) { m_fnNow = std::move(fnNow); }

  // The running job; handle 0 means none.
  const StructSdrJob &Current_Job() const { return m_sJob; }
  bool Has_Job() const { return m_sJob.lHandle != 0; }
  void Set_Current_Job(const StructSdrJob &sJob);
  // Clears the job (configuration zero, handle 0) and empties the grids.
  void End_Current_Job();
  // Sends {1, handle, code, text} to the job's event callback, when it has one.
  void Send_Event(const StructSdrJob &sJob, int32_t iCode, const char *pszText);

  // Plans the current job: measurement parameters, grids, spectrum engine and
  // the fixed part of the result record. Null on success, else the text.
  const char *Prepare_Measurement(const StructZynSdrDevice &sDevice, const StructSdrIdentity &sIdentity);
  const StructSdrPlan &Plan() const { return m_sPlan; }
  // Moves to the next sweep step (the first after Prepare_Measurement) and
  // works out how to tune for it. Null on success, else the text.
  const char *Plan_Next_Step(const StructZynSdrDevice &sDevice, const StructSdrIdentity &sIdentity,
                             StructSdrStep &sStep);
  const StructSdrStep &Step() const { return m_sStep; }

  // A new stream-start identifier (send it with ":TRACe:STReam:STARt") and an
  // empty ring: data of an older programming never reaches a spectrum.
  void Restart_Stream();
  // After the session ended: identifier 0, empty ring.
  void Reset_Stream();
  uint32_t Stream_Start_Id() const { return m_uiStreamStartId; }

  // One complete packet of the data channel. *pbDataReady (when given) turns
  // true when enough samples for the current job arrived.
  EnumVrtResult Parse_Vrt(const char *pPacket, uint32_t ulLength, uint32_t ulStreamId, bool *pbDataReady = nullptr);

  // Takes samples of the current job: at most one spectrum per call. Delivers
  // the result after the last step of a sweep.
  EnumDataStatus Event_Data();

  int64_t Last_Data_Time();
  // The device thread's rule (SdrDataLost) on this path's last-data time.
  bool Is_Data_Lost(int64_t tNowMs);

  // Packets and samples received and lost so far (see StructSdrStreamCounters).
  StructSdrStreamCounters Stream_Counters();

  // Values taken from context packets.
  float Reference_Level() const;
  bool Iq_Swapped() const;

private:
  friend class CSdrDataPathProbe; // tests look into the ring

  struct StructSlot
  {
    int64_t tPacket;     // ms since the epoch of the slot's first packet
    int64_t tArrival;    // when that packet was taken, on the watchdog's monotonic clock
    uint32_t uiStreamId; // stream-start identifier
    uint32_t uiCount;
    uint32_t uiConsumed;
    uint32_t uiFirst; // first sample index in the buffer
    // Position in the endless sample stream (buffer index = this modulo the
    // buffer size): orders slots and tells which ones new data overwrites.
    uint64_t ullAbsFirst;
    // The packets' trailer said the input went over its range: the result
    // that takes these samples is not valid. A slot holds packets of one kind.
    bool bOverRange;
    // Samples went missing just before the slot's first: the correction
    // is told before it takes them.
    bool bBreak;
  };

  EnumVrtResult Raw_Parse_Context(const uint8_t *pPacket, uint32_t ulLength, uint32_t ulStreamId);
  EnumVrtResult Raw_Store_Samples(const uint8_t *pPacket, uint32_t ulLength, bool *pbDataReady);
  // Whether writing uiCount samples from ullAbsFrom (into a new slot
  // uiNewSlot; kSlots when the current one grows) would overwrite samples
  // the job has yet to take or is taking.
  bool Raw_Ring_Full(uint64_t ullAbsFrom, uint32_t uiCount, uint32_t uiNewSlot) const;
  void Raw_Invalidate_Overwritten(uint64_t ullAbsFrom, uint32_t uiCount);
  // Samples of the slot uiLost were lost before they were taken: the slot
  // taken after it starts a break.
  void Raw_Mark_Break_After(uint32_t uiLost);
  void Raw_Empty_Ring();
  int Raw_Consume_Samples(uint32_t &uiReadSlot, uint32_t &uiTaken);
  void Raw_Note_Clock_Step(int64_t tFirstSample, int64_t tFirstArrival);
  // The chunk's spectrum is done: packets may overwrite it again.
  void Raw_Release_Chunk();
  void Raw_Accumulate();
  void Raw_Deliver_Result(bool &bOver);
  void Raw_Clear_Grids();

  std::function<int64_t()> m_fnNow;
  StructSdrJob m_sJob;
  StructSdrPlan m_sPlan;
  StructSdrStep m_sStep;
  uint64_t m_ullStepIndex = 0;
  StructZynRecordEvent m_sEvent;

  // Packet ring, guarded by m_mtxSamples.
  mutable QMutex m_mtxSamples;
  std::unique_ptr<StructSlot[]> m_pSlots;
  // kBufferSamples pairs (I, Q) as the receiver sends them, 16-bit: the
  // device thread converts, corrects and windows them in one pass into the
  // spectrum engine's block (CSdrCorrection::Correct_Into).
  int16_t *m_psSamples = nullptr;
  uint32_t m_uiWriteIndex = 0;
  uint64_t m_ullAbsWrite = 0;
  uint32_t m_uiCurrentSlot = kSlots - 1;
  uint32_t m_uiReadSlot = 0;
  uint32_t m_uiNotify = 0;
  // Samples after which the device thread is told; 0 while no job is planned.
  uint32_t m_uiNotifyThreshold = 0;
  // The chunk the device thread is turning into a spectrum starts here (in
  // the endless stream) while m_bHold.
  bool m_bHold = false;
  uint64_t m_ullHoldFirst = 0;
  bool m_bGap = false;   // a packet was dropped: the next one starts a slot
  bool m_bBreak = false; // samples went missing before the next packet's
  int64_t m_tLastData = 0;
  StructSdrStreamCounters m_sCounters;
  int32_t m_iLastPacketCount = -1; // of the last IF data packet; -1 after a restart
  bool m_bOverRange = false;       // the result being measured took samples over the input's range

  // From context packets.
  float m_fReferenceLevel = kNoLevel;
  uint8_t m_ucSwapIq = 0;
  uint32_t m_uiExtStreamId = 0xFFFFFFFFu;
  uint32_t m_uiStreamStartId = 0;

  // Consumption state.
  // The job's time limit counts on the receiver's time stamps less the steps
  // its clock took (m_llClockSteps so far): the job's start and its latest
  // spectrum's end are kept with the steps taken out.
  int64_t m_tJobStart = 0;
  int64_t m_tMeasureStart = 0;
  int64_t m_tMeasureEnd = 0;
  int64_t m_tLatestEnd = 0;
  int64_t m_llClockSteps = 0;
  int64_t m_llMeasureSteps = 0;    // m_llClockSteps when the measurement started
  int64_t m_tLastChunk = 0;        // the previous chunk's first sample: receiver time, 0 none
  int64_t m_tLastChunkArrival = 0; // and its arrival
  uint64_t m_ullSampleCounter = 0;
  uint32_t m_uiStepConsumed = 0;
  CSdrCorrection m_clCorrection;
  StructSdrPlan m_sCorrectionPlan{}; // the plan the correction's estimates belong to
  bool m_bCorrectionPlanned = false;

  std::unique_ptr<CMeasSpectrum> m_pSpectrum;
  CCardevoHelper m_clGridMin;
  CCardevoHelper m_clGridMax;
  CCardevoHelper m_clGridAvg;
  std::unique_ptr<float[]> m_pfSpectrum; // kMaxValues, engine output
  std::unique_ptr<float[]> m_pfValues;   // 3 x kMaxValues, result blocks
  StructZynRecordResult m_sResult;
};
