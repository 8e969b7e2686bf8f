// Equality of configuration records: tells an edited record from the
// recorder's copy, and a stored record from a new one.
#include "RecordCodec.h"

#include <algorithm>
#include <cstring>

namespace
{
template <typename T, size_t N> bool SameArray(const T (&aA)[N], const T (&aB)[N])
{
  return std::equal(aA, aA + N, aB);
}

bool SameRange(const StructRecordCfgRange &stA, const StructRecordCfgRange &stB)
{
  return stA.llFreqStart == stB.llFreqStart && stA.llFreqStop == stB.llFreqStop && stA.ulDuration == stB.ulDuration &&
         stA.ulMeasureTime == stB.ulMeasureTime && stA.usPoints == stB.usPoints && stA.ucDetector == stB.ucDetector &&
         stA.ucBinsPerPoint == stB.ucBinsPerPoint && stA.ulOpen == stB.ulOpen && SameArray(stA.aullOpen, stB.aullOpen);
}

bool SameCentre(const StructRecordCfgCentre &stA, const StructRecordCfgCentre &stB, bool bWithOpenByte)
{
  return stA.llFreqCentre == stB.llFreqCentre && stA.ullSpan == stB.ullSpan && stA.ulDuration == stB.ulDuration &&
         stA.ulMeasureTime == stB.ulMeasureTime && stA.usResolution == stB.usResolution &&
         stA.ucDetector == stB.ucDetector && (!bWithOpenByte || stA.ucOpen == stB.ucOpen) &&
         stA.usPoints == stB.usPoints && stA.usOpen == stB.usOpen && SameArray(stA.aullOpen, stB.aullOpen);
}

bool SameCarrier(const StructRecordCfgCarrier &stA, const StructRecordCfgCarrier &stB)
{
  return stA.llFrequency == stB.llFrequency && stA.ulDuration == stB.ulDuration && stA.ulBandwidth == stB.ulBandwidth &&
         stA.ullOpen == stB.ullOpen && stA.usOpen == stB.usOpen && stA.ucDetector == stB.ucDetector &&
         stA.ucBinsPerPoint == stB.ucBinsPerPoint && stA.ulOpen == stB.ulOpen && SameArray(stA.aullOpen, stB.aullOpen);
}

bool SameTolerance(const StructEventCfgTolerance &stA, const StructEventCfgTolerance &stB)
{
  // Floats compare as floats: a NaN is never equal.
  if (stA.bOpen != stB.bOpen || stA.bUpperActive != stB.bUpperActive || stA.fUpperTolLevel != stB.fUpperTolLevel ||
      stA.fUpperTolFreq != stB.fUpperTolFreq || stA.fUpperMisalign != stB.fUpperMisalign ||
      stA.bLowerActive != stB.bLowerActive || stA.fLowerTolLevel != stB.fLowerTolLevel ||
      stA.fLowerTolFreq != stB.fLowerTolFreq || stA.fLowerMisalign != stB.fLowerMisalign ||
      stA.fFftResolution != stB.fFftResolution || !SameArray(stA.aullOpen, stB.aullOpen) ||
      stA.usOpen1 != stB.usOpen1 || stA.usOpen2 != stB.usOpen2 || stA.usUpperCount != stB.usUpperCount ||
      stA.usLowerCount != stB.usLowerCount)
    return false;
  const size_t nUpper = std::min<size_t>(stA.usUpperCount, EVENTCFG_TOLERANCE_POINTS);
  const size_t nLower = std::min<size_t>(stA.usLowerCount, EVENTCFG_TOLERANCE_POINTS);
  return std::equal(stA.afUpperLevel, stA.afUpperLevel + nUpper, stB.afUpperLevel) &&
         std::equal(stA.ausUpperPos, stA.ausUpperPos + nUpper, stB.ausUpperPos) &&
         std::equal(stA.afLowerLevel, stA.afLowerLevel + nLower, stB.afLowerLevel) &&
         std::equal(stA.ausLowerPos, stA.ausLowerPos + nLower, stB.ausLowerPos);
}

bool SameEventParameters(const StructMonitorEventCfg &stA, const StructMonitorEventCfg &stB)
{
  switch (stA.EventCfgType)
  {
  case EventCfgType_Temperature:
  {
    const StructEventCfgTemperature &a = stA.stTemperature, &b = stB.stTemperature;
    return a.ucOpen == b.ucOpen && a.lLowerLimit == b.lLowerLimit && a.lUpperLimit == b.lUpperLimit &&
           a.ulMinDuration == b.ulMinDuration && SameArray(a.aullOpen, b.aullOpen);
  }
  case EventCfgType_GpsLost:
    return stA.stGps.ulMinDuration == stB.stGps.ulMinDuration && SameArray(stA.stGps.aullOpen, stB.stGps.aullOpen);
  case EventCfgType_Noise:
  case EventCfgType_Power:
  case EventCfgType_Peaks:
  {
    const StructEventCfgLevel &a = stA.stLevel, &b = stB.stLevel;
    return a.ullFreqStart == b.ullFreqStart && a.ullFreqStop == b.ullFreqStop && a.lLowerLimit == b.lLowerLimit &&
           a.lUpperLimit == b.lUpperLimit && a.ulMinDuration == b.ulMinDuration && SameArray(a.aullOpen, b.aullOpen);
  }
  case EventCfgType_Snr:
  {
    const StructEventCfgSnr &a = stA.stSnr, &b = stB.stSnr;
    return a.ullOpen1 == b.ullOpen1 && a.ullOpen2 == b.ullOpen2 && a.ullChannelCentre == b.ullChannelCentre &&
           a.lChannelBandwidth == b.lChannelBandwidth && a.lLowerLimit == b.lLowerLimit &&
           a.lUpperLimit == b.lUpperLimit && a.lLeftDistance == b.lLeftDistance &&
           a.lRightDistance == b.lRightDistance && a.ulMinDuration == b.ulMinDuration &&
           SameArray(a.aullOpen, b.aullOpen);
  }
  case EventCfgType_AmplitudeError:
  case EventCfgType_RmsError:
  {
    const StructEventCfgError &a = stA.stError, &b = stB.stError;
    return a.ucOpen == b.ucOpen && a.ulValue == b.ulValue && a.ullOpen == b.ullOpen && a.ulOpen == b.ulOpen &&
           SameArray(a.aullOpen, b.aullOpen);
  }
  case EventCfgType_PhaseError:
  {
    const StructEventCfgPhase &a = stA.stPhase, &b = stB.stPhase;
    return a.ucOpen == b.ucOpen && a.ullOpen == b.ullOpen && a.ulOpen1 == b.ulOpen1 && a.ulOpen2 == b.ulOpen2 &&
           SameArray(a.aullOpen, b.aullOpen);
  }
  case EventCfgType_BitError:
  case EventCfgType_BlockError:
  {
    const StructEventCfgBitError &a = stA.stBitError, &b = stB.stBitError;
    return a.ucOpen == b.ucOpen && a.ulValue == b.ulValue && SameArray(a.aullOpen, b.aullOpen);
  }
  case EventCfgType_SpectrumTolerance:
    return SameTolerance(stA.stTolerance, stB.stTolerance);
  default:
    return true; // an unknown character has no parameters to compare
  }
}
} // namespace

bool Record_Compare_RecordCfg(const StructMonitorRecordCfg &stA, const StructMonitorRecordCfg &stB)
{
  if (std::memcmp(stA.szName, stB.szName, MONITOR_TEXT_NAME) != 0 || stA.RecordCfgType != stB.RecordCfgType ||
      stA.RecordCfgNr != stB.RecordCfgNr)
    return false;
  switch (stA.RecordCfgType)
  {
  case RecordCfgType_Spectrum:
  case RecordCfgType_Scan:
    return SameRange(stA.stRange, stB.stRange);
  case RecordCfgType_Carrier:
  case RecordCfgType_Tetra:
  case RecordCfgType_Dmr:
    return SameCarrier(stA.stCarrier, stB.stCarrier);
  case RecordCfgType_SpectrumCentre:
    return SameCentre(stA.stCentre, stB.stCentre, false);
  case RecordCfgType_ScanCentre:
    return SameCentre(stA.stCentre, stB.stCentre, true);
  default:
    return false; // stop records and unknown sub-kinds are never equal
  }
}

bool Record_Compare_EventCfg(const StructMonitorEventCfg &stA, const StructMonitorEventCfg &stB, unsigned uiFlags)
{
  if (!(uiFlags & RECORD_COMPARE_SKIP_NUMBER) && stA.EventCfgNr != stB.EventCfgNr)
    return false;
  if (!(uiFlags & RECORD_COMPARE_SKIP_NAME) && std::memcmp(stA.szName, stB.szName, MONITOR_TEXT_NAME) != 0)
    return false;
  return stA.EventCfgType == stB.EventCfgType && SameEventParameters(stA, stB);
}

bool Record_Compare_AssignEvent(const StructMonitorAssignEvent &stA, const StructMonitorAssignEvent &stB,
                                unsigned uiFlags)
{
  if (!(uiFlags & RECORD_COMPARE_SKIP_NUMBER) && (stA.AssignEventNr != stB.AssignEventNr || stA.AddTime != stB.AddTime))
    return false;
  if (!(uiFlags & RECORD_COMPARE_SKIP_LINKS) && (stA.LocationNr != stB.LocationNr || stA.EventCfgNr != stB.EventCfgNr ||
                                                 stA.SdrNr != stB.SdrNr || stA.AssignRecordNr != stB.AssignRecordNr))
    return false;
  return stA.ucTriggerMode == stB.ucTriggerMode &&
         std::memcmp(&stA.uTrigger, &stB.uTrigger, sizeof(UnionAssignTrigger)) == 0 && stA.ullOpen == stB.ullOpen &&
         SameArray(stA.aullOpen, stB.aullOpen) && std::memcmp(stA.szText, stB.szText, MONITOR_TEXT_VARIABLE) == 0;
}

uint32_t Record_Key(const StructMonitorFileFormat &stRecord)
{
  switch (stRecord.eKind)
  {
  case MonitorFileFormat_RecordCfg:
    return stRecord.stRecordCfg.RecordCfgNr;
  case MonitorFileFormat_EventCfg:
    return stRecord.stEventCfg.EventCfgNr;
  case MonitorFileFormat_SdrInfo:
    return stRecord.stSdrInfo.SdrNr;
  case MonitorFileFormat_AssignRecord:
    return stRecord.stAssignRecord.AssignRecordNr;
  case MonitorFileFormat_AssignEvent:
    return stRecord.stAssignEvent.AssignEventNr;
  case MonitorFileFormat_Measurement:
    return stRecord.stMeasurement.ulAssignRecordNr;
  default:
    return 0;
  }
}
