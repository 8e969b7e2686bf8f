// The device thread's view of the data path: planning, the VITA-49 sample
// ring and the spectra, behind plain records so that the device thread's own
// plan record and the planner's do not meet in one translation unit.
#pragma once

#include "SdrTypes.h"

#include <memory>

class CSdrDataPath;

// What the device thread needs of a job's plan to program the receiver.
struct StructSdrPlanView
{
  int32_t iJoinType = 0;
  int32_t iInputMode = 0;
  int32_t iDecimation = 0;
  int32_t iDataSize = 0;
  int32_t iGain = 0;
  int32_t iAttenuator = 0;
  uint64_t ullSampleRateHz = 0;
  uint64_t ullSteps = 1;
  int64_t llFirstStepCentreHz = 0;
  uint64_t ullStepWidthHz = 0;
  uint64_t ullEdgeWidthHz = 0;
};

class CSdrMeasurement
{
public:
  enum EnumPacket
  {
    Packet_Taken,      // stored, or ignored as the data path sees fit
    Packet_DataReady,  // enough samples for the current step
    Packet_Reconnect,  // reconnect the data channel
    Packet_Incompatible,
  };
  enum EnumData
  {
    Data_Waiting,
    Data_StepDone,
    Data_JobEnded,
  };

  CSdrMeasurement();
  ~CSdrMeasurement();
  CSdrMeasurement(const CSdrMeasurement &) = delete;
  CSdrMeasurement &operator=(const CSdrMeasurement &) = delete;

  static bool Check_RecordCfg(const StructZynRecordCfg *pCfg, const StructZynSdrDevice *pDevice,
                              const char **ppszMessage);
  // The planned time of one result of a job that passes the check; false
  // when it does not, or cannot be planned.
  static bool Plan_ResultMs(const StructZynRecordCfg &sCfg, const StructZynSdrDevice &sDevice, uint32_t &uiResultMs);
  // Takes the job and plans it; null on success, else the failure text.
  const char *Prepare(const StructSdrJob &sJob, const StructZynSdrDevice &sDevice,
                      const StructSdrIdentity &sIdentity, StructSdrPlanView &sView);
  // Moves to the next sweep step, as the device thread does.
  const char *Next_Step(const StructZynSdrDevice &sDevice, const StructSdrIdentity &sIdentity);
  EnumPacket Parse_Vrt(const char *pPacket, uint32_t uiLength, uint32_t uiStreamId);
  EnumData Event_Data();
  void Restart_Stream();
  void Reset_Stream();
  void End_Job();
  StructSdrStreamCounters Stream_Counters();

private:
  std::unique_ptr<CSdrDataPath> m_pPath;
};
