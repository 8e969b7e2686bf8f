// The device thread's view of the data path (see SdrMeasurement.h).
#include "SdrMeasurement.h"

#include "SdrDataPath.h"

CSdrMeasurement::CSdrMeasurement() : m_pPath(std::make_unique<CSdrDataPath>()) {}

// Defaulted here rather than in the header, because the unique_ptr can only delete CSdrDataPath
// where that type is complete.
CSdrMeasurement::~CSdrMeasurement() = default;

bool CSdrMeasurement::Check_RecordCfg(const StructZynRecordCfg *pCfg, const StructZynSdrDevice *pDevice,
                                      const char **ppszMessage)
{
  return CSdrPlanning::Check_RecordCfg(pCfg, pDevice, ppszMessage);
}

// On failure uiResultMs stays 0, so a caller never reads a stale time.
bool CSdrMeasurement::Plan_ResultMs(const StructZynRecordCfg &sCfg, const StructZynSdrDevice &sDevice,
                                    uint32_t &uiResultMs)
{
  uiResultMs = 0;
  if (!Check_RecordCfg(&sCfg, &sDevice, nullptr))
    return false;
  // The time follows from the row, the resolution, the band and the dwell;
  // the receiver's own limits (firmware, decimations) only decide whether the
  // job runs, which its start answers. Planned here without them.
  StructSdrIdentity sAnyReceiver;
  // The highest firmware number passes each minimum-version test, and the planner halves the
  // decimation from 2^30 down to 1 until one gives the row's rate. Rates that need a decimation
  // below 4 still fail outside HDR.
  sAnyReceiver.uiFirmware = 0xFFFFFFFFu;
  sAnyReceiver.llDecimationMin = 1;
  sAnyReceiver.llDecimationMax = int64_t(1) << 30;
  StructSdrPlan sPlan;
  // The planner answers with a failure text, so a non-null pointer means no plan.
  if (CSdrPlanning::Plan_Measurement(sCfg, sDevice, sAnyReceiver, sPlan))
    return false;
  // With 100 ms blocks, a 250 ms measurement rounds up to 300 ms; two steps with 5 ms retune per
  // block give (3 * 5 + 300) * 2 = 630 ms.
  uiResultMs = sPlan.uiTotalMs;
  return true;
}

// The job must be set before it is planned, since the path plans its current job. sView is written
// only on success.
const char *CSdrMeasurement::Prepare(const StructSdrJob &sJob, const StructZynSdrDevice &sDevice,
                                     const StructSdrIdentity &sIdentity, StructSdrPlanView &sView)
{
  if (!m_pPath->Is_Allocated())
    return kSdrTextUnsupportedJob;
  m_pPath->Set_Current_Job(sJob);
  const char *pszMessage = m_pPath->Prepare_Measurement(sDevice, sIdentity);
  if (pszMessage)
    return pszMessage;
  const StructSdrPlan &sPlan = m_pPath->Plan();
  sView.iJoinType = sPlan.iJoinType;
  sView.iInputMode = sPlan.iInputMode;
  sView.iDecimation = sPlan.iDecimation;
  sView.iDataSize = sPlan.iDataSize;
  sView.iGain = sPlan.iGain;
  sView.iAttenuator = sPlan.iAttenuator;
  sView.ullSampleRateHz = sPlan.ullSampleRate;
  sView.ullSteps = sPlan.ullSteps;
  // The receiver is tuned the DC offset above each step's centre.
  sView.llFirstStepCentreHz = sPlan.llFirstStepCentre + int64_t(sPlan.ullDcOffset);
  sView.ullStepWidthHz = sPlan.ullStepWidth;
  sView.ullEdgeWidthHz = sPlan.ullEdgeWidth;
  return nullptr;
}

// The step record stays local: the caller gets only the failure text, null on success.
const char *CSdrMeasurement::Next_Step(const StructZynSdrDevice &sDevice, const StructSdrIdentity &sIdentity)
{
  StructSdrStep sStep{};
  return m_pPath->Plan_Next_Step(sDevice, sIdentity, sStep);
}

CSdrMeasurement::EnumPacket CSdrMeasurement::Parse_Vrt(const char *pPacket, uint32_t uiLength, uint32_t uiStreamId)
{
  bool bReady = false;
  switch (m_pPath->Parse_Vrt(pPacket, uiLength, uiStreamId, &bReady))
  {
  case Vrt_Reconnect:
    return Packet_Reconnect;
  case Vrt_Incompatible:
    return Packet_Incompatible;
  default:
    // Accepted and ignored packets both end here; only bReady tells them apart from a packet that
    // completes the needed samples.
    return bReady ? Packet_DataReady : Packet_Taken;
  }
}

CSdrMeasurement::EnumData CSdrMeasurement::Event_Data()
{
  switch (m_pPath->Event_Data())
  {
  // The leading :: picks the data path's enumerators; unqualified, the names mean this class's
  // own.
  case ::Data_StepDone:
    return Data_StepDone;
  case ::Data_JobEnded:
    return Data_JobEnded;
  default:
    return Data_Waiting;
  }
}

void CSdrMeasurement::Restart_Stream()
{
  m_pPath->Restart_Stream();
}

void CSdrMeasurement::Reset_Stream()
{
  m_pPath->Reset_Stream();
}

StructSdrStreamCounters CSdrMeasurement::Stream_Counters()
{
  return m_pPath->Stream_Counters();
}

// Leaves the path with job handle 0, meaning no job, until the next Prepare.
void CSdrMeasurement::End_Job()
{
  m_pPath->End_Current_Job();
}
