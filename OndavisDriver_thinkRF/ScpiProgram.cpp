// Identification and programming of a ThinkRF receiver over the synchronous
// HiSLIP channel: one SCPI text at a time, each with a 3000 ms reply limit.
#include "QSdrThread.h"
#include "QTcpSocketEx.h"

#include <QMutexLocker>
#include <algorithm>
#include <iterator>

namespace
{
// Lock queries answered "not locked" are repeated this far apart, up to kMaxLockQueries.
constexpr qint64 kLockRetryMs = 200;
constexpr int32_t kMaxLockQueries = 10;
constexpr uint32_t kFirmwareDataSizeCommand = 0x01070100;
constexpr int32_t kJoinHdr = 4;
constexpr int32_t kDataSizeHdr = 24;
constexpr int32_t kDataSizeDefault = 16;

bool FitsInt32(qint64 llValue)
{
  // The smallest value stands for "not known".
  return llValue > std::numeric_limits<int32_t>::min() && llValue <= std::numeric_limits<int32_t>::max();
}
} // namespace

void QSdrThread::Raw_Search_Step()
{
  StructSdrContext *pC = m_pContext;
  const int iStep = pC->lSearchStep;
  if (iStep == 10 && pC->sSearch.uiFirmware < Scpi::FirmwareDataSizeQuery)
  {
    pC->sSearch.ucDataSizeMin = kDataSizeDefault;
    pC->sSearch.ucDataSizeMax = kDataSizeDefault;
    Raw_End_Search(true);
    return;
  }
  const char *pszQuery = Scpi::SearchQuery(iStep);
  if (!pszQuery)
  {
    Raw_End_Search(true);
    return;
  }
  pC->sSession.tReplyDeadline = SystemClock::Steady_Ms() + kReplyMs;
  pC->lSearchStep = iStep + 1;
  if (!Raw_Send_Scpi(QByteArray(pszQuery)))
    Raw_Reply_TimeOut();
}

// Closes the connection (no abort text while the search flag is set),
// publishes the results of a success and reports the end. A job that waited
// for the identification may start now.
void QSdrThread::Raw_End_Search(bool bIdentified)
{
  StructSdrContext *pC = m_pContext;
  Raw_Abort(Abort_Quiet);
  if (bIdentified)
  {
    pC->sSearch.tIdentified = SystemClock::Steady_Ms();
    QMutexLocker clLock(&pC->mtxQueue);
    pC->sIdentity = pC->sSearch;
  }
  emit Signal_SearchEnd(pC->clstrAddress);
  pC->evtThread.SetEvent(ThreadEvent_JobStart);
}

void QSdrThread::Raw_HiSLIP_Scpi_Response_Search()
{
  StructSdrContext *pC = m_pContext;
  const QByteArray &clReply = pC->sSession.baReply;
  StructSdrIdentity &sSearch = pC->sSearch;
  const qint64 llValue = Scpi::Raw_Reply_Integer(clReply);
  const bool bInteger = llValue != Scpi::NoInteger;
  bool bOk = false;
  switch (pC->lSearchStep)
  {
  case 0:
    return;
  case 1:
    bOk = llValue >= 0 && llValue == pC->sSession.usSessionId;
    break;
  case 2:
  {
    QString clstrWarning;
    if (Scpi::CheckIdentity(clReply, sSearch.iModel, sSearch.clstrSerial, sSearch.uiFirmware, clstrWarning) !=
        Scpi::Identity_Ok)
    {
      qWarning("%s", qPrintable(clstrWarning));
      break;
    }
    if (sSearch.uiFirmware <= Scpi::FirmwareTooOld)
    {
      // Nothing more to ask such a receiver: the identification has failed.
      Scpi::Raw_Reply_Split(clReply, pC->lstReplyFields);
      qWarning("<Firmware version> can not parsed! %s", qPrintable(pC->lstReplyFields.value(3)));
      Raw_End_Search(false);
      return;
    }
    bOk = true;
    break;
  }
  case 3:
    bOk = llValue >= 0;
    sSearch.llCenterMin = llValue;
    break;
  case 4:
    bOk = llValue >= 0;
    sSearch.llCenterMax = llValue;
    break;
  case 5:
    bOk = bInteger;
    sSearch.llShiftMin = llValue;
    break;
  case 6:
    bOk = bInteger;
    sSearch.llShiftMax = llValue;
    break;
  case 7:
    bOk = bInteger;
    sSearch.llDecimationMin = llValue;
    break;
  case 8:
    bOk = bInteger;
    sSearch.llDecimationMax = llValue;
    break;
  case 9:
    bOk = FitsInt32(llValue);
    sSearch.iHdrGainMin = bOk ? int32_t(llValue) : SdrInt32Unknown;
    break;
  case 10:
    bOk = FitsInt32(llValue);
    sSearch.iHdrGainMax = bOk ? int32_t(llValue) : SdrInt32Unknown;
    break;
  case 11:
    bOk = llValue >= 8 && llValue <= 255;
    sSearch.ucDataSizeMin = bOk ? uint8_t(llValue) : 0;
    break;
  case 12:
    bOk = llValue >= 8 && llValue <= 255;
    sSearch.ucDataSizeMax = bOk ? uint8_t(llValue) : 0;
    break;
  default:
    break;
  }
  if (!bOk)
  {
    qWarning("SCPI: identification reply not accepted: %s", clReply.trimmed().constData());
    Raw_Abort(Abort_DeviceError);
    return;
  }
  Raw_Search_Step();
}

void QSdrThread::Raw_Reply_TimeOut()
{
  StructSdrContext *pC = m_pContext;
  if (!pC->ucSearching)
  {
    // Where the reply is stuck tells a silent receiver from a lost notification.
    const StructHiSlipChannel &sSync = Raw_Channel(Channel_Sync);
    qWarning("SCPI: no reply within %lld ms (message id %u, %lld ms late; %lld bytes unread on the socket, %lld "
             "unhandled)",
             static_cast<long long>(kReplyMs), sSync.uiMessageId,
             static_cast<long long>(SystemClock::Steady_Ms() - pC->sSession.tReplyDeadline),
             static_cast<long long>(sSync.pSocket->bytesAvailable()),
             static_cast<long long>(sSync.baReceive.size() - sSync.iReceivePos));
    Raw_Abort(Abort_NoResponse);
    return;
  }
  pC->ucSearching = 0;
  pC->lSearchStep = 0;
  emit Signal_SearchEnd(pC->clstrAddress);
  Raw_Abort(Abort_Quiet);
  pC->evtThread.SetEvent(ThreadEvent_JobStart);
}

bool QSdrThread::Raw_Program_Step(const char **ppszMessage)
{
  StructSdrContext *pC = m_pContext;
  StructSdrPlan &sPlan = pC->sPlan;
  const StructZynRecordCfg &sCfg = pC->sCurrentJob.sCfg;
  bool bRange = false;
  qint64 llCenterMin = 0;
  qint64 llCenterMax = 0;
  {
    QMutexLocker clLock(&pC->mtxQueue);
    const uint64_t ullSteps = std::max<uint64_t>(sPlan.ullSteps, 1);
    sPlan.ullStepIndex = (sPlan.ullStepIndex + 1) % ullSteps;
    sPlan.llStepCentreHz = sPlan.llFirstStepCentreHz + int64_t(sPlan.ullStepIndex * sPlan.ullStepWidthHz);
    sPlan.llStepStartHz = sPlan.llStepCentreHz + int64_t(sPlan.ullEdgeWidthHz) - int64_t(sPlan.ullSampleRateHz / 2);
    sPlan.llStepStopHz = sPlan.llStepStartHz + int64_t(sPlan.ullStepWidthHz);

    // The tuning step of the first range that serves the job's band.
    const int32_t iFlag = sPlan.iJoinType == kJoinHdr ? 0x4 : 0x8;
    const int64_t llLow = sCfg.llCentreHz - int64_t(sCfg.ullSpanHz / 2);
    const int64_t llHigh = sCfg.llCentreHz + int64_t(sCfg.ullSpanHz / 2);
    const int iRanges = std::clamp(pC->sDevice.iRangeCount, 0, int(std::size(pC->sDevice.aRange)));
    for (int i = 0; i < iRanges && !bRange; ++i)
    {
      const StructZynFreqRange &sRange = pC->sDevice.aRange[i];
      if ((sRange.iFlags & iFlag) && int64_t(sRange.ullMinHz) <= llHigh && llLow <= int64_t(sRange.ullMaxHz))
      {
        sPlan.llTuningStepHz = int64_t(sRange.ullStepHz);
        bRange = true;
      }
    }
    llCenterMin = pC->sIdentity.llCenterMin;
    llCenterMax = pC->sIdentity.llCenterMax;
  }
  if (!bRange)
  {
    *ppszMessage = "thinkRF: Can not find frequency range settings";
    return false;
  }
  sPlan.uiStepConsumed = 0;
  int64_t llTuned = 0;
  int64_t llShift = 0;
  Scpi::TuneStep(sCfg.llCentreHz, sPlan.llStepCentreHz, sPlan.llTuningStepHz, llCenterMin, llCenterMax, llTuned,
                 llShift);
  sPlan.llTunedCentreHz = llTuned;
  sPlan.llShiftHz = llShift;

  const int iOpen = Raw_Open_Channels();
  if (iOpen == 255)
  {
    *ppszMessage = "thinkRF: Connection refused";
    return false;
  }
  StructScpiProgram &sProgram = pC->sProgram;
  sProgram.lLockQueries = 0;
  sProgram.tLockRetry = 0;
  const int32_t iWanted = iOpen == 1 ? 2 : 1;
  if (pC->sSession.tReplyDeadline != 0 && sProgram.iSequence != 0)
  {
    // The reply of the running sequence comes first; the initial sequence
    // runs on into the update sequence by itself. Samples of the stream as
    // it runs now are no use to the new step: they are dropped, and the
    // stream is restarted once the mask is known.
    if (sProgram.iSequence == 2)
      sProgram.iPendingSequence = iWanted;
    sProgram.bMaskDue = true;
    QMutexLocker clLock(&pC->mtxSamples);
    ++pC->uiStreamStartId;
    Raw_Reset_Samples();
    return true;
  }
  Raw_Change_Mask(false);
  sProgram.bMaskDue = false;
  if (sProgram.iSequence != 1)
    sProgram.iSequence = iWanted;
  sProgram.ucIndex = 0;
  sProgram.iPendingSequence = 0;
  if (iOpen != 1)
    return true; // the sequence starts when the channels are ready
  if (!Raw_Send_Next())
  {
    *ppszMessage = "thinkRF: Failed to configure device";
    return false;
  }
  // Nothing to program: the data path goes on with the stream as it runs.
  if (sProgram.iSequence == 0)
    pC->evtThread.SetEvent(ThreadEvent_Data);
  return true;
}

// What the receiver has to change for the planned step, from the settings
// its replies have confirmed. A new stream gets a new start identifier, and
// samples of the old one are dropped.
void QSdrThread::Raw_Change_Mask(bool bRestartStream)
{
  StructSdrContext *pC = m_pContext;
  const StructSdrPlan &sPlan = pC->sPlan;
  StructSdrApplied &sApplied = pC->sApplied;
  uint16_t usMask = 0;
  if (sPlan.iInputMode != sApplied.iInputMode)
    usMask |= Change_InputMode;
  if (sPlan.ullSampleRateHz != sApplied.uiSampleRateHz)
    usMask |= Change_SampleRate;
  if (pC->sIdentity.uiFirmware < kFirmwareDataSizeCommand || sPlan.iJoinType == kJoinHdr)
    sApplied.iDataSize = sPlan.iJoinType == kJoinHdr ? kDataSizeHdr : kDataSizeDefault;
  else if (sPlan.iDataSize != sApplied.iDataSize)
    usMask |= Change_DataSize;
  if (sPlan.llTunedCentreHz != sApplied.llCentreHz)
    usMask |= Change_Center | Change_Shift;
  if (sPlan.llShiftHz != sApplied.llShiftHz)
    usMask |= Change_Shift;
  if (sPlan.iGain != ZYN_VALUE_NONE && sPlan.iGain != sApplied.iGain)
    usMask |= Change_Gain;
  if (sPlan.iAttenuator != ZYN_VALUE_NONE && sPlan.iAttenuator != sApplied.iAttenuator)
    usMask |= Change_Attenuator;
  if (sApplied.iStreaming != 1 || usMask != 0 || bRestartStream)
  {
    {
      QMutexLocker clLock(&pC->mtxSamples);
      ++pC->uiStreamStartId;
      Raw_Reset_Samples();
    }
    if (sApplied.iStreaming == 1 || sApplied.bStartAccepted)
      usMask |= Change_Restart;
    usMask |= Change_Stream;
  }
  pC->sProgram.usChangeMask = usMask;
}

bool QSdrThread::Raw_Send_Next()
{
  StructSdrContext *pC = m_pContext;
  StructScpiProgram &sProgram = pC->sProgram;
  if (pC->sSession.tReplyDeadline != 0)
    return true;
  pC->sSession.baReply.clear();
  pC->tIdleSince = SystemClock::Steady_Ms();
  sProgram.tLockRetry = 0;
  if (pC->ucSearching)
  {
    Raw_Search_Step();
    return true;
  }
  if (sProgram.iSequence == 1)
  {
    if (sProgram.ucIndex < ScpiInitialCount)
      return Raw_Send_Step() == Step_Sent;
    sProgram.iSequence = 2;
    sProgram.ucIndex = 0;
    sProgram.lLockQueries = 0;
    if (sProgram.bMaskDue)
    {
      sProgram.bMaskDue = false;
      Raw_Change_Mask(true);
    }
  }
  if (sProgram.iSequence == 2)
  {
    if (pC->sCurrentJob.sCfg.iRecordType != 0 && sProgram.usChangeMask != 0)
    {
      switch (Raw_Send_Step())
      {
      case Step_Sent:
        return true;
      case Step_Failed:
        return false;
      case Step_TableEnd:
        break; // the restart bit is no entry's own: the end of the table completes it
      }
    }
    sProgram.iSequence = 0;
    sProgram.ucIndex = 0;
    sProgram.lLockQueries = 0;
    sProgram.usChangeMask = 0;
  }
  return true;
}

// The stage gains serve the normal inputs, the HDR gain the HDR input; both
// entries share one change bit, so each job sends only its own.
bool QSdrThread::Raw_Entry_Applies(const StructScpiStep &sStep) const
{
  const StructSdrContext *pC = m_pContext;
  if ((sStep.usMask & pC->sProgram.usChangeMask) == 0)
    return false;
  const bool bHdr = pC->sPlan.iJoinType == kJoinHdr;
  if (sStep.iCommand == ScpiCmd_Gain)
    return !bHdr;
  if (sStep.iCommand == ScpiCmd_HdrGain)
    return bHdr;
  return true;
}

QSdrThread::EnumSendStep QSdrThread::Raw_Send_Step()
{
  StructSdrContext *pC = m_pContext;
  StructScpiProgram &sProgram = pC->sProgram;
  const bool bInitial = sProgram.iSequence == 1;
  const StructScpiStep *pTable = bInitial ? ScpiInitialTable : ScpiUpdateTable;
  const int iCount = bInitial ? ScpiInitialCount : ScpiUpdateCount;
  if (!bInitial)
  {
    while (sProgram.ucIndex < iCount && !Raw_Entry_Applies(pTable[sProgram.ucIndex]))
      ++sProgram.ucIndex;
  }
  if (sProgram.ucIndex >= iCount)
    return Step_TableEnd;
  const StructScpiStep &sStep = pTable[sProgram.ucIndex];

  const StructSdrPlan &sPlan = pC->sPlan;
  StructScpiValues sValues;
  sValues.iModel = pC->sIdentity.iModel;
  sValues.iInputMode = sPlan.iInputMode;
  sValues.iAttenuator = sPlan.iAttenuator;
  sValues.iGain = sPlan.iGain;
  sValues.iDataSize = sPlan.iDataSize;
  sValues.iDecimation = sPlan.iDecimation;
  sValues.llCentreHz = sPlan.llTunedCentreHz;
  sValues.llShiftHz = sPlan.llShiftHz;
  sValues.uiStreamStartId = pC->uiStreamStartId;
  sValues.ullSampleRateHz = sPlan.ullSampleRateHz;
  if (!Scpi::CommandText(sStep.iCommand, sValues, pC->clScratch))
  {
    qWarning("SCPI: command %d can not be sent to this receiver", int(sStep.iCommand));
    return Step_Failed;
  }
  pC->clScratch += Scpi::ReplyEnding(sStep.iReply);
  pC->sSession.tReplyDeadline = SystemClock::Steady_Ms() + kReplyMs;
  if (!Raw_Send_Scpi(pC->clScratch))
  {
    pC->sSession.tReplyDeadline = 0;
    return Step_Failed;
  }
  sProgram.sSent = sValues;
  if ((sStep.iCommand >= ScpiCmd_InputMode && sStep.iCommand <= ScpiCmd_Shift) || sStep.iCommand == ScpiCmd_CaptureMode)
    sProgram.usChangeMask &= uint16_t(~sStep.usMask);
  else if (sStep.iCommand == ScpiCmd_LockReference || sStep.iCommand == ScpiCmd_LockRf)
    ++sProgram.lLockQueries;
  return Step_Sent;
}

void QSdrThread::Raw_HiSLIP_Scpi_Response_Prg()
{
  StructSdrContext *pC = m_pContext;
  StructScpiProgram &sProgram = pC->sProgram;
  if (sProgram.iSequence != 1 && sProgram.iSequence != 2)
    return; // nothing waits for this reply any more
  const bool bInitial = sProgram.iSequence == 1;
  if (sProgram.ucIndex >= (bInitial ? ScpiInitialCount : ScpiUpdateCount))
    return;
  const StructScpiStep &sStep = (bInitial ? ScpiInitialTable : ScpiUpdateTable)[sProgram.ucIndex];
  const QByteArray &clReply = pC->sSession.baReply;

  if (sStep.iReply == ScpiReply_Command)
  {
    if (Scpi::Raw_Reply_Split(clReply, pC->lstReplyFields) < 2)
    {
      qWarning("Can not parse: <error code>,<description> %s", clReply.trimmed().constData());
      Raw_Abort(Abort_DeviceError);
      return;
    }
    if (Scpi::Raw_Reply_Integer(pC->lstReplyFields[0]) != 0)
    {
      qWarning("SCPI: command %d refused: %s", int(sStep.iCommand), clReply.trimmed().constData());
      Raw_Abort(Abort_DeviceError);
      return;
    }
    Raw_Confirm_Command(sStep.iCommand);
  }
  else
  {
    const qint64 llValue = Scpi::Raw_Reply_Integer(clReply);
    bool bOk = false;
    switch (sStep.iCommand)
    {
    case ScpiCmd_Session:
      bOk = llValue == pC->sSession.usSessionId;
      break;
    case ScpiCmd_Identity:
    {
      // The receiver must still be the one that was identified.
      int32_t iModel = Model_None;
      QString clstrSerial;
      uint32_t uiFirmware = 0;
      QString clstrWarning;
      if (Scpi::CheckIdentity(clReply, iModel, clstrSerial, uiFirmware, clstrWarning) != Scpi::Identity_Ok)
        qWarning("%s", qPrintable(clstrWarning));
      else
        bOk = iModel == pC->sIdentity.iModel && clstrSerial == pC->sIdentity.clstrSerial &&
              uiFirmware == pC->sIdentity.uiFirmware;
      break;
    }
    case ScpiCmd_LockAcquisition:
      bOk = llValue == 1;
      break;
    case ScpiCmd_CaptureMode:
      bOk = clReply.trimmed().startsWith("STREAMING");
      if (bOk)
      {
        pC->sApplied.iStreaming = 1;
        {
          QMutexLocker clLock(&pC->mtxSamples);
          pC->tLastData = SystemClock::Steady_Ms();
        }
        pC->tIdleSince = 0;
      }
      break;
    case ScpiCmd_LockReference:
    case ScpiCmd_LockRf:
      if (llValue == 1)
      {
        bOk = true;
      }
      else if (llValue != Scpi::NoInteger && sProgram.lLockQueries < kMaxLockQueries)
      {
        // Not locked yet: asked again shortly.
        sProgram.tLockRetry = SystemClock::Steady_Ms() + kLockRetryMs;
        return;
      }
      break;
    default:
      break;
    }
    if (!bOk)
    {
      qWarning("SCPI: reply to command %d not accepted: %s", int(sStep.iCommand), clReply.trimmed().constData());
      Raw_Abort(Abort_DeviceError);
      return;
    }
  }
  sProgram.lLockQueries = 0;
  if (sProgram.iPendingSequence != 0)
  {
    // A new step was planned while this reply was outstanding: its changes
    // are measured against what the receiver has confirmed now.
    sProgram.iSequence = sProgram.iPendingSequence;
    sProgram.iPendingSequence = 0;
    sProgram.ucIndex = 0;
    if (sProgram.iSequence == 2 && sProgram.bMaskDue)
    {
      sProgram.bMaskDue = false;
      Raw_Change_Mask(true);
    }
  }
  else
  {
    ++sProgram.ucIndex;
  }
  if (!Raw_Send_Next())
    Raw_Program_Failed();
}

void QSdrThread::Raw_Confirm_Command(int32_t iCommand)
{
  StructSdrApplied &sApplied = m_pContext->sApplied;
  const StructScpiValues &sSent = m_pContext->sProgram.sSent;
  switch (iCommand)
  {
  case ScpiCmd_Abort:
    sApplied.iStreaming = 0;
    sApplied.bStartAccepted = false;
    break;
  case ScpiCmd_StreamStart:
    sApplied.bStartAccepted = true;
    break;
  case ScpiCmd_InputMode:
    sApplied.iInputMode = sSent.iInputMode;
    break;
  case ScpiCmd_Attenuator:
    sApplied.iAttenuator = sSent.iAttenuator;
    break;
  case ScpiCmd_Gain:
  case ScpiCmd_HdrGain:
    sApplied.iGain = sSent.iGain;
    break;
  case ScpiCmd_DataSize:
    sApplied.iDataSize = sSent.iDataSize;
    break;
  case ScpiCmd_Decimation:
    sApplied.uiSampleRateHz = uint32_t(sSent.ullSampleRateHz);
    break;
  case ScpiCmd_Center:
    sApplied.llCentreHz = sSent.llCentreHz;
    break;
  case ScpiCmd_Shift:
    sApplied.llShiftHz = sSent.llShiftHz;
    break;
  default:
    break;
  }
}

// A command that cannot be built or sent ends the job that needs it, instead
// of leaving it waiting for a reply that was never asked for.
void QSdrThread::Raw_Program_Failed()
{
  StructSdrContext *pC = m_pContext;
  pC->sProgram = StructScpiProgram();
  pC->sSession.tReplyDeadline = 0;
  if (!Raw_Job_Current())
    return;
  const StructSdrJob sJob = pC->sCurrentJob;
  Raw_Send_Event(sJob, ZynDriver_RecordFailed, "thinkRF: Failed to configure device");
  Raw_End_CurrentJob(true);
  QMutexLocker clLock(&pC->mtxQueue);
  if (!pC->lstJobs.isEmpty())
    pC->evtThread.SetEvent(ThreadEvent_JobStart);
}

void QSdrThread::Raw_Lock_Retry()
{
  StructSdrContext *pC = m_pContext;
  pC->sProgram.tLockRetry = 0;
  if (pC->sProgram.iSequence != 2 || pC->sSession.tReplyDeadline != 0)
    return;
  if (!Raw_Send_Next())
    Raw_Program_Failed();
}
