// The device thread's measurement side (see QSdrMeasThread.h).
#include "QSdrMeasThread.h"

#include <QMutexLocker>
#include <algorithm>

QSdrMeasThread::~QSdrMeasThread()
{
  // The thread calls the overrides until it has ended.
  Stop(false);
}

bool QSdrMeasThread::Check_RecordCfg(const StructZynRecordCfg *pCfg, const StructZynSdrDevice *pDevice,
                                     const char **ppszMessage)
{
  return CSdrMeasurement::Check_RecordCfg(pCfg, pDevice, ppszMessage);
}

StructSdrStreamCounters QSdrMeasThread::Stream_Counters()
{
  QMutexLocker clLock(&m_mtxMeasure);
  return m_pMeasure ? m_pMeasure->Stream_Counters() : StructSdrStreamCounters();
}

void QSdrMeasThread::Raw_Device(StructZynSdrDevice &sDevice, StructSdrIdentity &sIdentity)
{
  StructSdrContext *pC = Context();
  QMutexLocker clLock(&pC->mtxQueue);
  sDevice = pC->sDevice;
  sIdentity = pC->sIdentity;
}

void QSdrMeasThread::Raw_Prepare_Buffers()
{
  QSdrThread::Raw_Prepare_Buffers();
  // The sample ring is made (and its pages touched) when the receiver is
  // opened: the receivers of a site start their streams together, and a
  // ring made at a job's start faulted while the other streams ran.
  if (!m_pMeasure)
  {
    auto pMeasure = std::make_unique<CSdrMeasurement>();
    QMutexLocker clLock(&m_mtxMeasure);
    m_pMeasure = std::move(pMeasure);
  }
}

bool QSdrMeasThread::Raw_Prepare_Measurement(const char **ppszMessage)
{
  StructSdrContext *pC = Context();
  if (!m_pMeasure)
    Raw_Prepare_Buffers();
  StructZynSdrDevice sDevice{};
  StructSdrIdentity sIdentity;
  Raw_Device(sDevice, sIdentity);
  StructSdrPlanView sView;
  const char *pszMessage = m_pMeasure->Prepare(pC->sCurrentJob, sDevice, sIdentity, sView);
  if (!pszMessage)
    pszMessage = m_pMeasure->Next_Step(sDevice, sIdentity);
  if (pszMessage)
  {
    if (ppszMessage)
      *ppszMessage = pszMessage;
    return false;
  }
  StructSdrPlan &sPlan = pC->sPlan;
  sPlan = StructSdrPlan{};
  sPlan.iJoinType = sView.iJoinType;
  sPlan.iInputMode = sView.iInputMode;
  sPlan.iDecimation = sView.iDecimation;
  sPlan.iDataSize = sView.iDataSize;
  sPlan.iGain = sView.iGain;
  sPlan.iAttenuator = sView.iAttenuator;
  sPlan.ullSampleRateHz = sView.ullSampleRateHz;
  sPlan.ullSteps = std::max<uint64_t>(sView.ullSteps, 1);
  sPlan.ullStepIndex = sPlan.ullSteps - 1;
  sPlan.llFirstStepCentreHz = sView.llFirstStepCentreHz;
  sPlan.ullStepWidthHz = sView.ullStepWidthHz;
  sPlan.ullEdgeWidthHz = sView.ullEdgeWidthHz;
  return true;
}

bool QSdrMeasThread::Raw_Reads_Apart() const
{
  return true;
}

// On the data channel's socket thread: the measurement (made with the
// thread's buffers, before any connection) takes the packet under its ring's
// mutex.
CSdrPacketPump::EnumStop QSdrMeasThread::Raw_Take_Packet(const char *pPacket, uint32_t uiLength, uint32_t uiStreamId)
{
  QSdrThread::Raw_Take_Packet(pPacket, uiLength, uiStreamId); // the last-data time
  if (!m_pMeasure)
    return CSdrPacketPump::Stop_None;
  switch (m_pMeasure->Parse_Vrt(pPacket, uiLength, uiStreamId))
  {
  case CSdrMeasurement::Packet_DataReady:
    Context()->evtThread.SetEvent(ThreadEvent_Data);
    return CSdrPacketPump::Stop_None;
  case CSdrMeasurement::Packet_Reconnect:
    return CSdrPacketPump::Stop_Reconnect;
  case CSdrMeasurement::Packet_Incompatible:
    return CSdrPacketPump::Stop_Incompatible;
  default:
    return CSdrPacketPump::Stop_None;
  }
}

void QSdrMeasThread::Raw_Event_Data()
{
  StructSdrContext *pC = Context();
  if (!m_pMeasure || !Raw_Job_Current())
    return;
  switch (m_pMeasure->Event_Data())
  {
  case CSdrMeasurement::Data_StepDone:
  {
    StructZynSdrDevice sDevice{};
    StructSdrIdentity sIdentity;
    Raw_Device(sDevice, sIdentity);
    const char *pszMessage = m_pMeasure->Next_Step(sDevice, sIdentity);
    if (!pszMessage && Raw_Program_Step(&pszMessage))
    {
      pC->evtThread.SetEvent(ThreadEvent_Data);
      return;
    }
    const StructSdrJob sJob = pC->sCurrentJob;
    Raw_Send_Event(sJob, ZynDriver_RecordFailed, pszMessage);
    Raw_End_CurrentJob(true);
    pC->evtThread.SetEvent(ThreadEvent_JobStart);
    return;
  }
  case CSdrMeasurement::Data_JobEnded:
    Raw_End_CurrentJob(true);
    pC->evtThread.SetEvent(ThreadEvent_JobStart);
    return;
  default:
    return;
  }
}

void QSdrMeasThread::Raw_Reset_Samples()
{
  if (m_pMeasure)
    m_pMeasure->Restart_Stream();
}

void QSdrMeasThread::Raw_Forget_Stream()
{
  if (m_pMeasure)
    m_pMeasure->Reset_Stream();
}

// A receiver that could not hand its samples on in time flags the packet
// after the gap; packets that went missing leave a gap in the count. Either
// way results were made from fewer samples, or came later, than planned,
// though each may still be within the job's pace. Summed, at most one line
// a minute while jobs run; what is left is told when the connection closes,
// so that no loss goes untold (a job's last minute, the recorder's end).
void QSdrMeasThread::Raw_Report_Losses(qint64 tNow, bool bPaced)
{
  constexpr qint64 kReportEveryMs = 60000;
  const StructSdrStreamCounters sNow = Stream_Counters();
  if (sNow.ullPackets < m_sReported.ullPackets) // a new data path counts afresh
    m_sReported = StructSdrStreamCounters();
  const uint64_t ullFlagged = sNow.ullLossPackets - m_sReported.ullLossPackets;
  const uint64_t ullMissing = sNow.ullMissedPackets - m_sReported.ullMissedPackets;
  const uint64_t ullOverwritten = sNow.ullOverwritten - m_sReported.ullOverwritten;
  const uint64_t ullRingFull = sNow.ullRingFull - m_sReported.ullRingFull;
  if (ullFlagged + ullMissing + ullOverwritten + ullRingFull == 0 ||
      (bPaced && m_tLossReported != 0 && tNow - m_tLossReported < kReportEveryMs))
    return;
  qWarning("thinkRF %s: samples were lost on the way from the receiver: %llu data packets flagged after lost "
           "samples, %llu packets missing, %llu samples overwritten before they were taken, %llu samples dropped "
           "because the sample ring was full (the stream was read or measured too slowly, or the link dropped data)",
           qPrintable(Context()->clstrAddress), static_cast<unsigned long long>(ullFlagged),
           static_cast<unsigned long long>(ullMissing), static_cast<unsigned long long>(ullOverwritten),
           static_cast<unsigned long long>(ullRingFull));
  m_sReported = sNow;
  m_tLossReported = tNow;
}

void QSdrMeasThread::Raw_Clear_Measurement()
{
  if (m_pMeasure)
    m_pMeasure->End_Job();
}
