// Evaluation of one measurement against the events of its job.
#include "CCardevoEventEvaluate.h"

#include <cmath>
#include <cstring>
#include <limits>

StructEventItem::StructEventItem()
{
  std::memset(&stList, 0, sizeof(stList));
  std::memset(&stAccumulator, 0, sizeof(stAccumulator));
}

qint64 EventBucketLength(quint64 ullWindow)
{
  static const struct
  {
    quint64 ullUpTo;
    qint64 llLength;
  } s_astTable[] = {{30000, 1000},      {60000, 2000},       {150000, 5000},      {300000, 10000},   {450000, 15000},
                    {600000, 20000},    {900000, 30000},     {1800000, 60000},    {3600000, 120000}, {9000000, 300000},
                    {18000000, 600000}, {54000000, 1800000}, {108000000, 3600000}};
  for (const auto &stRow : s_astTable)
    if (ullWindow <= stRow.ullUpTo)
      return stRow.llLength;
  return qint64((ullWindow + EVENT_WATCH_SLOTS - 1) / EVENT_WATCH_SLOTS);
}

// ---- analysis ------------------------------------------------------------------

void StructSpectrumAnalysis::Clear()
{
  const float *pfKeep = pfValues;
  const quint32 ulKeep = ulCount;
  const quint64 ullKeepStart = ullStart;
  const quint64 ullKeepStop = ullStop;
  std::memset(static_cast<void *>(this), 0, sizeof(*this));
  pfValues = pfKeep;
  ulCount = ulKeep;
  ullStart = ullKeepStart;
  ullStop = ullKeepStop;
  ucNoise = 1;
  fNoise = MONITOR_LEVEL_MISSING;
}

namespace
{
bool BandInside(const StructAnalysisBand &stBand, quint64 ullStart, quint64 ullStop)
{
  const quint64 ullHalf = stBand.ulWidth / 2;
  return stBand.ullCenter >= ullStart + ullHalf && stBand.ullCenter + ullHalf <= ullStop;
}
} // namespace

int StructSpectrumAnalysis::Compute()
{
  if (pfValues == nullptr || ulCount == 0 || ullStop <= ullStart)
    return Analysis_NoValues;
  for (quint32 i = 0; i < ulSnrCount && ucSnrValid; ++i)
    if (!BandInside(astSnr[i], ullStart, ullStop))
      return Analysis_SnrOutside;
  for (quint32 i = 0; i < ulPowerCount && ucPowerValid; ++i)
    if (!BandInside(astPower[i], ullStart, ullStop))
      return Analysis_PowerOutside;

  const StructFloatArray stArray{pfValues, ulCount, double(ullStop - ullStart) / ulCount};
  fNoise = stArray.NoiseLevel();
  if (ucPeaks)
  {
    StructCarrierList stList{fPeakLevel, ulPeakWidth, astPeaks, 0, ANALYSIS_PEAKS};
    stArray.FindCarriers(ullStart, fNoise, stList);
    ulPeaksFound = stList.ulFound;
  }
  const auto Level = [&](const StructAnalysisBand &stBand) {
    return stArray.BandLevel(ullStart, StructFrequencyBand{stBand.ullCenter, stBand.ulWidth});
  };
  for (quint32 i = 0; i < ulSnrCount && ucSnrValid; ++i)
  {
    const float fLevel = Level(astSnr[i]);
    astSnr[i].fLevel =
        (fLevel == MONITOR_LEVEL_MISSING || fNoise == MONITOR_LEVEL_MISSING) ? MONITOR_LEVEL_MISSING : fLevel - fNoise;
  }
  for (quint32 i = 0; i < ulPowerCount && ucPowerValid; ++i)
    astPower[i].fLevel = Level(astPower[i]);
  return Analysis_Ok;
}

// ---- preparation ---------------------------------------------------------------

bool CCardevoEvent::Raw_Prepare_Analysis(StructSpectrumAnalysis &stAnalysis)
{
  bool bAnyEvent = false;
  bool bFirstPeaks = true;
  for (const std::unique_ptr<StructEventWatch> &pWatch : m_clWatches)
  {
    auto *pstItem = static_cast<StructEventItem *>(pWatch.get());
    if (!pstItem)
      continue;
    const StructMonitorEventCfg &stCfg = pstItem->stEventCfg;
    switch (stCfg.EventCfgType)
    {
    case EventCfgType_Temperature:
    case EventCfgType_GpsLost:
      bAnyEvent = true;
      break;
    case EventCfgType_Noise:
      stAnalysis.ucNoise = 1;
      pstItem->ulAnalysisIndex = 0;
      bAnyEvent = true;
      break;
    case EventCfgType_Power:
    {
      if (stAnalysis.ulPowerCount + 1 > ANALYSIS_BANDS)
      {
        pstItem->ulAnalysisIndex = ANALYSIS_BANDS; // no entry
        break;
      }
      const quint64 ullStart = stCfg.stLevel.ullFreqStart;
      const quint64 ullStop = qMax(stCfg.stLevel.ullFreqStop, ullStart);
      pstItem->ulAnalysisIndex = stAnalysis.ulPowerCount;
      stAnalysis.astPower[stAnalysis.ulPowerCount++] =
          StructAnalysisBand{ullStart + (ullStop - ullStart) / 2,
                             quint32(qMin<quint64>(ullStop - ullStart, UINT32_MAX)), MONITOR_LEVEL_MISSING};
      stAnalysis.ucPowerValid = 1;
      bAnyEvent = true;
      break;
    }
    case EventCfgType_Snr:
    {
      if (stAnalysis.ulSnrCount + 3 > ANALYSIS_BANDS)
      {
        pstItem->ulAnalysisIndex = ANALYSIS_BANDS;
        break;
      }
      const StructEventCfgSnr &stSnr = stCfg.stSnr;
      const qint64 llStart = qint64(stSnr.ullOpen1);
      const qint64 llStop = qint64(stSnr.ullOpen2);
      const qint64 llCentre = qint64(stSnr.ullChannelCentre);
      const qint64 llWidth = qMax<qint64>(stSnr.lChannelBandwidth, 0);
      const qint64 llA = qMax<qint64>(llCentre - llWidth / 2 - llStart, 0);
      const qint64 llB = qMax<qint64>(llStop - llWidth / 2 - llCentre, 0);
      pstItem->ulAnalysisIndex = stAnalysis.ulSnrCount;
      StructAnalysisBand *pstBands = &stAnalysis.astSnr[stAnalysis.ulSnrCount];
      pstBands[0] = StructAnalysisBand{quint64(llCentre), quint32(llWidth), MONITOR_LEVEL_MISSING};
      pstBands[1] = StructAnalysisBand{quint64(llStart + llA / 2), quint32(llA), MONITOR_LEVEL_MISSING};
      pstBands[2] = StructAnalysisBand{quint64(llStop - llB / 2), quint32(llB), MONITOR_LEVEL_MISSING};
      stAnalysis.ulSnrCount += 3;
      stAnalysis.ucSnrValid = 1;
      bAnyEvent = true;
      break;
    }
    case EventCfgType_Peaks:
    {
      const float fLevel = float(stCfg.stLevel.lLowerLimit);
      const quint32 ulWidth = quint32(qMax<qint32>(stCfg.stLevel.lUpperLimit, 0));
      if (bFirstPeaks)
      {
        stAnalysis.ucPeaks = 1;
        stAnalysis.fPeakLevel = fLevel;
        stAnalysis.ulPeakWidth = ulWidth;
        bFirstPeaks = false;
      }
      else
      {
        stAnalysis.fPeakLevel = qMin(stAnalysis.fPeakLevel, fLevel);
        stAnalysis.ulPeakWidth = qMin(stAnalysis.ulPeakWidth, ulWidth);
      }
      pstItem->ulAnalysisIndex = 0;
      bAnyEvent = true;
      break;
    }
    default:
      break;
    }
  }
  return bAnyEvent;
}

// ---- counting ------------------------------------------------------------------

namespace
{
void ClearValues(StructEventValues &stValues)
{
  std::memset(&stValues, 0, sizeof(stValues));
}

bool HasLevel(float fLevel)
{
  return fLevel != MONITOR_LEVEL_MISSING && std::isfinite(fLevel);
}

qint16 Round16(float fValue)
{
  return qint16(std::lround(qBound(-32767.0f, fValue, 32767.0f)));
}

void AddMinMax(qint16 &sMin, qint16 &sMax, qint16 sValue, bool bFirst)
{
  sMin = bFirst ? sValue : qMin(sMin, sValue);
  sMax = bFirst ? sValue : qMax(sMax, sValue);
}

float Linear(qint16 sDb)
{
  return float(std::pow(10.0, sDb / 10.0) * 0.001);
}
} // namespace

StructEventValues *CCardevoEvent::Raw_Count_Trigger(StructEventItem &stItem, bool bCondition, quint32 ulDuration,
                                                    qint64 tNow, quint32 ulThreshold,
                                                    const StructMonitorMeasurement &stRecord, bool &bEmit)
{
  bEmit = false;
  StructEventCollected &stCollected = stItem.stCollected;
  if (bCondition)
  {
    if (!stItem.ucActive)
    {
      stItem.ucActive = 1;
      stItem.ulDurationSum = 0;
      ClearValues(stItem.stAccumulator);
      stItem.ucValuesValid = 0;
      Raw_StartTimer();
    }
    if (stItem.stTrigger.eKind == MonitorFileFormat_None)
    {
      stItem.stTrigger.eKind = MonitorFileFormat_Measurement;
      stItem.stTrigger.stMeasurement = stRecord;
    }
  }
  else
  {
    if (stItem.ucValuesValid)
    {
      ClearValues(stItem.stAccumulator);
      stItem.ucValuesValid = 0;
    }
    stItem.ucActive = 0;
  }
  stItem.ulDurationSum += ulDuration;
  if (stItem.ulDurationSum < ulThreshold)
  {
    if (!stItem.ucActive)
      return nullptr;
    stItem.ucValuesValid = 1;
    return &stItem.stAccumulator;
  }

  const bool bWasActive = stItem.ucActive != 0;
  stItem.ucActive = 0;
  stItem.ulDurationSum = 0;
  const quint8 ucType = stItem.stEventCfg.EventCfgType;
  // Merging into an empty values block copies (the block's count is 0).
  const auto TakeAccumulator = [&](StructEventValues &stInto)
  {
    if (stItem.ucValuesValid)
      Raw_AccumulateEvent(ucType, stInto, stItem.stAccumulator);
    ClearValues(stItem.stAccumulator);
    stItem.ucValuesValid = 0;
  };

  switch (stItem.stAssignEvent.ucTriggerMode)
  {
  case AssignTrigger_Always:
    if (!bWasActive)
      return nullptr;
    if (stCollected.ulHitCount != 0)
      Raw_CheckEvent(stItem, tNow); // a pending event goes first
    TakeAccumulator(stCollected.stAggregate);
    stCollected.tFirstHit = tNow;
    stCollected.tFirstTrigger = tNow;
    stCollected.tEnd = tNow;
    ++stCollected.ulHitCount;
    bEmit = true;
    return &stCollected.stAggregate;

  case AssignTrigger_Periodic:
  {
    const qint64 llPeriod = qint64(stItem.stAssignEvent.uTrigger.stPeriodic.ulPeriod) * 1000;
    if (!bWasActive || llPeriod <= 0)
      return nullptr; // a period of 0 s has no window to count in
    if (stCollected.tEnd != 0 && stCollected.tEnd <= tNow)
      Raw_CheckEvent(stItem, tNow);
    if (stCollected.tEnd == 0)
    {
      const qint64 llOffset = qint64(stItem.stAssignEvent.uTrigger.stPeriodic.ullOffset % quint64(llPeriod));
      stCollected.tFirstHit = tNow - (tNow % llPeriod) + llOffset;
      if (stCollected.tFirstHit > tNow)
        stCollected.tFirstHit -= llPeriod; // the period that holds now
      stCollected.tEnd = stCollected.tFirstHit + llPeriod;
      stCollected.tFirstTrigger = tNow;
      stCollected.ulHitCount = 0;
      ClearValues(stCollected.stAggregate);
    }
    ++stCollected.ulHitCount;
    TakeAccumulator(stCollected.stAggregate);
    return &stCollected.stAggregate;
  }

  case AssignTrigger_Window:
  {
    const quint64 ullWindow = stItem.stAssignEvent.uTrigger.stWindow.ulWindow;
    if (ullWindow == 0)
      return nullptr; // refused when assigned; no bucket to count in
    if (stCollected.ulSlotCount == 0)
    {
      if (!bWasActive)
        return nullptr;
      const qint64 llLength = EventBucketLength(ullWindow);
      stCollected.tSlotWidth = llLength;
      stCollected.ulSlotCount =
          quint32(qMin<quint64>((ullWindow + quint64(llLength) - 1) / quint64(llLength), EVENT_WATCH_SLOTS));
      stCollected.ulCurrentSlot = 0;
      stItem.ullBucketPhase = quint64(tNow % llLength);
    }
    const qint64 llLength = stCollected.tSlotWidth;
    StructEventSlot *pstCurrent = &stCollected.astSlots[stCollected.ulCurrentSlot % stCollected.ulSlotCount];
    if (pstCurrent->tStart != 0 && pstCurrent->tStart + llLength <= tNow)
    {
      Raw_CheckEvent(stItem, tNow);
      if (stCollected.ulSlotCount == 0)
      {
        // Nothing was left in the ring: an inactive crossing starts nothing.
        if (!bWasActive)
          return nullptr;
        stCollected.tSlotWidth = llLength;
        stCollected.ulSlotCount =
            quint32(qMin<quint64>((ullWindow + quint64(llLength) - 1) / quint64(llLength), EVENT_WATCH_SLOTS));
        stCollected.ulCurrentSlot = 0;
        stItem.ullBucketPhase = quint64(tNow % llLength);
      }
      pstCurrent = &stCollected.astSlots[stCollected.ulCurrentSlot % stCollected.ulSlotCount];
    }
    const quint32 ulActivity = bWasActive ? 1 : 0;
    if (pstCurrent->tStart != 0 && pstCurrent->tStart <= tNow && tNow < pstCurrent->tStart + llLength)
    {
      pstCurrent->ulHits += ulActivity;
      if (stItem.ucValuesValid)
        Raw_AccumulateEvent(ucType, pstCurrent->stDetail, stItem.stAccumulator);
      ClearValues(stItem.stAccumulator);
      stItem.ucValuesValid = 0;
      return &pstCurrent->stDetail;
    }
    stCollected.ulCurrentSlot = (stCollected.ulCurrentSlot + 1) % stCollected.ulSlotCount;
    pstCurrent = &stCollected.astSlots[stCollected.ulCurrentSlot];
    // Aligned to the phase and never after now, so later triggers of the
    // same bucket fall into it.
    const qint64 llPhase = qint64(stItem.ullBucketPhase);
    pstCurrent->tStart = tNow - (((tNow - llPhase) % llLength) + llLength) % llLength;
    pstCurrent->ulHits = ulActivity;
    pstCurrent->tHit = tNow;
    pstCurrent->stDetail = stItem.stAccumulator;
    ClearValues(stItem.stAccumulator);
    stItem.ucValuesValid = 0;
    return &pstCurrent->stDetail;
  }

  default:
    return nullptr;
  }
}

// ---- evaluation ----------------------------------------------------------------

void CCardevoEvent::Raw_Reset_Items()
{
  CLock clLock(*this);
  for (const std::unique_ptr<StructEventWatch> &pWatch : m_clWatches)
  {
    auto *pstItem = static_cast<StructEventItem *>(pWatch.get());
    if (!pstItem)
      continue;
    Raw_ClearCollected(*pstItem);
    pstItem->stTrigger.eKind = MonitorFileFormat_None;
    pstItem->ulDurationSum = 0;
    pstItem->ucActive = 0;
    pstItem->ucValuesValid = 0;
    ClearValues(pstItem->stAccumulator);
    pstItem->ullBucketPhase = 0;
  }
  Raw_StopTimer();
}

void CCardevoEvent::Raw_Evaluate(const StructEventInput &stInput, StructMonitorMeasurement &stRecord,
                                 StructSpectrumAnalysis &stAnalysis, qint64 tNow)
{
  CLock clLock(*this);
  const bool bAnyEvent = Raw_Prepare_Analysis(stAnalysis);
  if (stAnalysis.Compute() != Analysis_Ok)
    return;

  if (stRecord.ucSubKind >= MeasurementSubKind_SpectrumAvg && stRecord.ucSubKind <= MeasurementSubKind_SpectrumFind)
    stRecord.stSpectrum.fNoiseLevel = stAnalysis.fNoise;
  else if (stRecord.ucSubKind == MeasurementSubKind_Carrier)
  {
    StructMeasurementCarrierPart &stCarrier = stRecord.stCarrier;
    stCarrier.fNoiseLevel = stAnalysis.fNoise;
    qint32 *const aplLevels[3] = {&stCarrier.lCarrierLevel, &stCarrier.lLowerLevel, &stCarrier.lUpperLevel};
    for (quint32 i = 0; i < 3; ++i)
    {
      const bool bValue = stAnalysis.ucSnrValid && stAnalysis.ulSnrCount >= 3 && HasLevel(stAnalysis.astSnr[i].fLevel);
      *aplLevels[i] = bValue ? qint32(std::lround(stAnalysis.astSnr[i].fLevel)) : std::numeric_limits<qint32>::min();
    }
  }
  if (!bAnyEvent)
    return;

  const quint32 ulDuration = stInput.ulDurationMs;
  for (const std::unique_ptr<StructEventWatch> &pWatch : m_clWatches)
  {
    auto *pstItem = static_cast<StructEventItem *>(pWatch.get());
    if (!pstItem)
      continue;
    StructEventItem &stItem = *pstItem;
    const StructMonitorEventCfg &stCfg = stItem.stEventCfg;
    bool bEmit = false;
    StructEventValues *pstValues = nullptr;
    const auto Count = [&](bool bCondition, quint32 ulThreshold)
    { pstValues = Raw_Count_Trigger(stItem, bCondition, ulDuration, tNow, ulThreshold, stRecord, bEmit); };

    switch (stCfg.EventCfgType)
    {
    case EventCfgType_Temperature:
    {
      const qint16 sValue = stInput.sTemperature;
      if (sValue == EVENT_TEMPERATURE_NONE || sValue == EVENT_TEMPERATURE_NONE_ALT)
        continue;
      const StructEventCfgTemperature &stT = stCfg.stTemperature;
      Count(sValue < stT.lLowerLimit || sValue > stT.lUpperLimit, stT.ulMinDuration);
      if (pstValues)
      {
        StructEventValuesTemperature &stV = pstValues->stTemperature;
        AddMinMax(stV.sMin, stV.sMax, sValue, stV.lCount == 0);
        stV.lSum += sValue;
        ++stV.lCount;
        stV.lDuration += qint32(ulDuration);
      }
      break;
    }
    case EventCfgType_GpsLost:
      if (stInput.ucGpsState == 0 || stInput.ucGpsState == 255)
        continue;
      Count(stInput.ucGpsState > 1, stCfg.stGps.ulMinDuration);
      break;
    case EventCfgType_Noise:
    case EventCfgType_Power:
    {
      float fLevel = MONITOR_LEVEL_MISSING;
      if (stCfg.EventCfgType == EventCfgType_Noise)
        fLevel = stAnalysis.ucNoise ? stAnalysis.fNoise : MONITOR_LEVEL_MISSING;
      else if (stAnalysis.ucPowerValid && stItem.ulAnalysisIndex < stAnalysis.ulPowerCount)
        fLevel = stAnalysis.astPower[stItem.ulAnalysisIndex].fLevel;
      if (!HasLevel(fLevel))
        continue;
      const qint16 sValue = Round16(fLevel);
      Count(sValue < stCfg.stLevel.lLowerLimit || sValue > stCfg.stLevel.lUpperLimit, stCfg.stLevel.ulMinDuration);
      if (pstValues)
      {
        StructEventValuesLevel &stV = pstValues->stLevel;
        AddMinMax(stV.sMin, stV.sMax, sValue, stV.lCount == 0);
        stV.fSum += Linear(sValue);
        ++stV.lCount;
        stV.lDuration += qint32(ulDuration);
      }
      break;
    }
    case EventCfgType_Snr:
    {
      const quint32 ulIndex = stItem.ulAnalysisIndex;
      if (!stAnalysis.ucSnrValid || ulIndex + 3 > stAnalysis.ulSnrCount)
        continue;
      const StructAnalysisBand *pstBands = &stAnalysis.astSnr[ulIndex];
      if (!HasLevel(pstBands[0].fLevel) || !HasLevel(pstBands[1].fLevel) || !HasLevel(pstBands[2].fLevel))
        continue;
      const qint16 sChannel = Round16(pstBands[0].fLevel);
      const qint16 sLower = Round16(pstBands[1].fLevel);
      const qint16 sUpper = Round16(pstBands[2].fLevel);
      const StructEventCfgSnr &stS = stCfg.stSnr;
      quint32 ulCause = 0;
      if (sChannel < stS.lLowerLimit || sChannel > stS.lUpperLimit)
        ulCause |= EVENT_SNR_CHANNEL;
      if (stS.lLeftDistance > 0 && sChannel - sLower < stS.lLeftDistance)
        ulCause |= EVENT_SNR_LEFT;
      if (stS.lRightDistance > 0 && sChannel - sUpper < stS.lRightDistance)
        ulCause |= EVENT_SNR_RIGHT;
      Count(ulCause != 0, stS.ulMinDuration);
      if (pstValues)
      {
        StructEventValuesSnr &stV = pstValues->stSnr;
        const bool bFirst = stV.lCount == 0;
        AddMinMax(stV.sChannelMin, stV.sChannelMax, sChannel, bFirst);
        AddMinMax(stV.sLeftMin, stV.sLeftMax, sLower, bFirst);
        AddMinMax(stV.sRightMin, stV.sRightMax, sUpper, bFirst);
        stV.fChannelSum += Linear(sChannel);
        stV.fLeftSum += Linear(sLower);
        stV.fRightSum += Linear(sUpper);
        ++stV.lCount;
        stV.lDuration += qint32(ulDuration);
        stV.ulParts |= ulCause;
      }
      break;
    }
    case EventCfgType_Peaks:
    {
      if (!stAnalysis.ucPeaks || stAnalysis.ulPeaksFound == 0 || !HasLevel(stAnalysis.fNoise))
        continue;
      quint64 ullStart = stCfg.stLevel.ullFreqStart;
      quint64 ullStop = stCfg.stLevel.ullFreqStop;
      if (ullStart == 0 || ullStop == 0)
      {
        const StructMonitorRecordCfg &stJob = stItem.stList.stRecordCfg;
        quint64 ullJobStart = 0;
        quint64 ullJobStop = 0;
        if (stJob.RecordCfgType == RecordCfgType_Spectrum || stJob.RecordCfgType == RecordCfgType_Scan)
        {
          ullJobStart = quint64(stJob.stRange.llFreqStart);
          ullJobStop = quint64(stJob.stRange.llFreqStop);
        }
        else if (stJob.RecordCfgType == RecordCfgType_SpectrumCentre || stJob.RecordCfgType == RecordCfgType_ScanCentre)
        {
          ullJobStart = quint64(stJob.stCentre.llFreqCentre) - stJob.stCentre.ullSpan / 2;
          ullJobStop = quint64(stJob.stCentre.llFreqCentre) + stJob.stCentre.ullSpan / 2;
        }
        else
          continue;
        if (ullStart == 0)
          ullStart = ullJobStart;
        if (ullStop == 0)
          ullStop = ullJobStop;
      }
      const float fMinLevel = stAnalysis.fNoise + float(stCfg.stLevel.lLowerLimit);
      const quint32 ulMinWidth = quint32(qMax<qint32>(stCfg.stLevel.lUpperLimit, 0));
      const StructCarrier *pstStrong = nullptr;
      const StructCarrier *pstWide = nullptr;
      quint32 ulQualified = 0;
      for (quint32 i = 0; i < stAnalysis.ulPeaksFound; ++i)
      {
        const StructCarrier &stPeak = stAnalysis.astPeaks[i];
        if (stPeak.ullCenter < ullStart || stPeak.ullCenter > ullStop || stPeak.ulWidth < ulMinWidth ||
            stPeak.fPeak < fMinLevel)
          continue;
        ++ulQualified;
        if (!pstStrong || stPeak.fPeak > pstStrong->fPeak ||
            (stPeak.fPeak == pstStrong->fPeak && stPeak.ulWidth > pstStrong->ulWidth))
          pstStrong = &stPeak;
        if (!pstWide || stPeak.ulWidth > pstWide->ulWidth ||
            (stPeak.ulWidth == pstWide->ulWidth && stPeak.fPeak > pstWide->fPeak))
          pstWide = &stPeak;
      }
      Count(ulQualified != 0, stCfg.stLevel.ulMinDuration);
      if (pstValues && pstStrong && pstWide)
      {
        StructEventValuesPeaks &stV = pstValues->stPeaks;
        const bool bFirst = stV.usScans == 0;
        if (bFirst || Round16(pstStrong->fPeak) > stV.sStrongLevel)
        {
          stV.ullStrongFrequency = pstStrong->ullCenter;
          stV.ulStrongWidth = pstStrong->ulWidth;
          stV.sStrongLevel = Round16(pstStrong->fPeak);
        }
        if (bFirst || pstWide->ulWidth > stV.ulWideWidth)
        {
          stV.ullWideFrequency = pstWide->ullCenter;
          stV.ulWideWidth = pstWide->ulWidth;
          stV.sWideLevel = Round16(pstWide->fPeak);
        }
        stV.sMostPeaks = qMax<qint16>(stV.sMostPeaks, qint16(qMin<quint32>(ulQualified, 32767)));
        if (stV.usScans < 65535)
          ++stV.usScans;
        stV.sDuration = qint16(qMin<quint32>(ulDuration, 32767));
      }
      break;
    }
    default:
      continue;
    }
    if (bEmit)
      Raw_EmitEvent(stItem);
  }
}
