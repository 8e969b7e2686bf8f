// Records of one small recorder configuration for the live data source tests:
// a header, receivers, jobs, events and measurements that fit them.
#pragma once

#include "DeviceItems.h"
#include "MonitorRecords.h"

#include <QList>
#include <cstring>
#include <vector>

namespace DeviceTest
{
using Items = QList<StructMonitorFileFormat>;

// Header, Job and JobEvent share this number, so assignments belong to the default header's
// location. A test that gives Header another number still gets jobs carrying this one.
constexpr uint LOCATION_NR = 0x11223344u;
// Frequencies are in Hz: 87.5 to 108 MHz, a span of 20.5 MHz.
constexpr qint64 RANGE_START = 87500000;
constexpr qint64 RANGE_STOP = 108000000;
constexpr quint16 RANGE_POINTS = 4096;

inline void SetText(char *pszField, size_t nSize, const char *pszText)
{
  // Clearing first supplies the terminator, since strncpy writes none when the text fills all
  // nSize - 1 bytes. Longer text is cut: "R5550-408" in a field of 8 becomes "R5550-4". nSize must
  // be at least 1, as 0 would wrap in the subtraction.
  std::memset(pszField, 0, nSize);
  std::strncpy(pszField, pszText, nSize - 1);
}

inline StructMonitorFileFormat Header(uint ulLocationNr = LOCATION_NR, const char *pszName = "Rooftop")
{
  StructMonitorFileFormat st = DeviceItems::Raw_Make_Item(MonitorFileFormat_Header);
  st.stHeader.ulVersion = 1;
  st.stHeader.LocationNr = ulLocationNr;
  SetText(st.stHeader.LocationName, sizeof st.stHeader.LocationName, pszName);
  // Fixed whatever ulLocationNr is, so headers of two locations differ in location number but not
  // in this one.
  st.stHeader.DeviceNr = 0x55667788u;
  return st;
}

// The mark that opens (bStart) or closes a recorder's whole state; a
// closing mark counts the records between the two.
inline StructMonitorFileFormat StateBlockMark(bool bStart, quint16 usSets = 0)
{
  StructMonitorFileFormat st = DeviceItems::Raw_Make_Item(MonitorFileFormat_Block);
  st.stBlock.ulVersion = 1;
  st.stBlock.ucStart = bStart ? 1 : 0;
  st.stBlock.ucBlockType = 1;
  // Neither mark is counted, but the header is: SmallConfig sent through CScriptedPeer::SendState
  // closes with 4.
  st.stBlock.usSets = usSets;
  return st;
}

inline StructMonitorFileFormat Sdr(uint ulSdrNr, bool bDetected = true)
{
  StructMonitorFileFormat st = DeviceItems::Raw_Make_Item(MonitorFileFormat_SdrInfo);
  st.stSdrInfo.ulVersion = 2;
  st.stSdrInfo.SdrNr = ulSdrNr;
  SetText(st.stSdrInfo.SdrHw, sizeof st.stSdrInfo.SdrHw, "R5550-408");
  // An undetected receiver keeps its number and hardware name; the cleared flags are the sole
  // difference.
  st.stSdrInfo.ucPresenceFlags = bDetected ? SDRINFO_PRESENT_IDENTIFIED : 0;
  return st;
}

inline StructMonitorFileFormat RangeCfg(uint ulNr, qint64 llStart = RANGE_START, qint64 llStop = RANGE_STOP,
                                        quint16 usPoints = RANGE_POINTS)
{
  StructMonitorFileFormat st = DeviceItems::Raw_Make_Item(MonitorFileFormat_RecordCfg);
  st.stRecordCfg.ulVersion = 1;
  st.stRecordCfg.RecordCfgNr = ulNr;
  SetText(st.stRecordCfg.szName, sizeof st.stRecordCfg.szName, "FM band");
  st.stRecordCfg.RecordCfgType = RecordCfgType_Spectrum;
  st.stRecordCfg.stRange.llFreqStart = llStart;
  st.stRecordCfg.stRange.llFreqStop = llStop;
  st.stRecordCfg.stRange.ulMeasureTime = 1000;
  st.stRecordCfg.stRange.usPoints = usPoints;
  st.stRecordCfg.stRange.ucDetector = RECORD_DETECTOR_AVG;
  return st;
}

inline StructMonitorFileFormat CentreCfg(uint ulNr, qint64 llCentre, quint64 ullSpan, quint16 usCode, quint16 usPoints)
{
  // Starts from a range configuration to take over its version, number and name, then changes the
  // type.
  StructMonitorFileFormat st = RangeCfg(ulNr);
  st.stRecordCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
  // Zeroed before filling, so a member not set below cannot keep something RangeCfg wrote, should
  // the two parts share storage.
  std::memset(&st.stRecordCfg.stCentre, 0, sizeof st.stRecordCfg.stCentre);
  st.stRecordCfg.stCentre.llFreqCentre = llCentre;
  st.stRecordCfg.stCentre.ullSpan = ullSpan;
  st.stRecordCfg.stCentre.usResolution = usCode;
  st.stRecordCfg.stCentre.usPoints = usPoints;
  return st;
}

inline StructMonitorFileFormat StopCfg(uint ulStopped)
{
  StructMonitorFileFormat st = DeviceItems::Raw_Make_Item(MonitorFileFormat_RecordCfg);
  st.stRecordCfg.ulVersion = 1;
  // The record bears the number of the configuration it stops, so Keys yields the same pair for
  // StopCfg(17) as for RangeCfg(17).
  st.stRecordCfg.RecordCfgNr = ulStopped;
  st.stRecordCfg.RecordCfgType = RecordCfgType_Stop;
  st.stRecordCfg.stStop.ulStopRecordCfgNr = ulStopped;
  return st;
}

// Nothing checks that the configuration and receiver exist; the caller must put matching records
// in the same list. The parameters are all uint, so swapped numbers still compile.
inline StructMonitorFileFormat Job(uint ulNr, uint ulRecordCfgNr, uint ulSdrNr)
{
  StructMonitorFileFormat st = DeviceItems::Raw_Make_Item(MonitorFileFormat_AssignRecord);
  st.stAssignRecord.ulVersion = 1;
  st.stAssignRecord.AssignRecordNr = ulNr;
  st.stAssignRecord.LocationNr = LOCATION_NR;
  st.stAssignRecord.RecordCfgNr = ulRecordCfgNr;
  st.stAssignRecord.SdrNr = ulSdrNr;
  st.stAssignRecord.ucRunType = AssignRunType_Loop;
  return st;
}

inline StructMonitorFileFormat EventCfg(uint ulNr)
{
  StructMonitorFileFormat st = DeviceItems::Raw_Make_Item(MonitorFileFormat_EventCfg);
  st.stEventCfg.ulVersion = 2;
  st.stEventCfg.EventCfgNr = ulNr;
  SetText(st.stEventCfg.szName, sizeof st.stEventCfg.szName, "Power");
  st.stEventCfg.EventCfgType = EventCfgType_Power;
  return st;
}

// Tied to its job by ulJob and to its EventCfg by ulEventCfgNr; both must match records the test
// supplies.
inline StructMonitorFileFormat JobEvent(uint ulNr, uint ulEventCfgNr, uint ulJob, uint ulSdrNr = 0)
{
  StructMonitorFileFormat st = DeviceItems::Raw_Make_Item(MonitorFileFormat_AssignEvent);
  st.stAssignEvent.ulVersion = 1;
  st.stAssignEvent.AssignEventNr = ulNr;
  st.stAssignEvent.LocationNr = LOCATION_NR;
  st.stAssignEvent.EventCfgNr = ulEventCfgNr;
  st.stAssignEvent.SdrNr = ulSdrNr;
  st.stAssignEvent.AssignRecordNr = ulJob;
  return st;
}

// A spectrum measurement of the job as the recorder sends one; ulPoints 0:
// as many as a range configuration asks for.
inline StructMonitorFileFormat Measure(const StructMonitorFileFormat &stJob, const StructMonitorFileFormat &stCfg,
                                       qint64 tTime, quint32 ulPoints = 0)
{
  // Only a range configuration fills in the count. With a CentreCfg, 0 stays 0 and the spectrum
  // has no values, so pass the points explicitly.
  if (ulPoints == 0 && stCfg.stRecordCfg.RecordCfgType == RecordCfgType_Spectrum)
    ulPoints = stCfg.stRecordCfg.stRange.usPoints;
  StructMonitorFileFormat st = DeviceItems::Raw_Make_Item(MonitorFileFormat_Measurement);
  StructMonitorMeasurement &stM = st.stMeasurement;
  stM.ulVersion = MEASUREMENT_VERSION;
  stM.tMeasureTime = tTime;
  stM.ulDuration = 1000;
  // Numbers and receiver settings come from the job itself, so the measurement agrees with it even
  // after a test has altered the job's gain or offset.
  stM.ulAssignRecordNr = stJob.stAssignRecord.AssignRecordNr;
  stM.ulRecordCfgNr = stJob.stAssignRecord.RecordCfgNr;
  stM.ulSdrNr = stJob.stAssignRecord.SdrNr;
  stM.ucSdrReceiver = stJob.stAssignRecord.SdrReceiver;
  stM.ucSdrStream = stJob.stAssignRecord.SdrStream;
  stM.sSdrGain = stJob.stAssignRecord.SdrGain;
  stM.sAttenuator = INT16_MIN;
  stM.sLevelOffset = stJob.stAssignRecord.sLevelOffset;
  stM.ulRecordCfgType = stCfg.stRecordCfg.RecordCfgType;
  stM.fExtraLevel = MONITOR_LEVEL_MISSING;
  stM.ucSubKind = MeasurementSubKind_SpectrumAvg;
  if (stCfg.stRecordCfg.RecordCfgType == RecordCfgType_Spectrum)
  {
    stM.ullFreqStart = quint64(stCfg.stRecordCfg.stRange.llFreqStart);
    stM.ullFreqStop = quint64(stCfg.stRecordCfg.stRange.llFreqStop);
  }
  // Segments count from 1 here, so 1 of 1 is the whole spectrum; the file segments in
  // CScriptedPeer::ReceivedFile count from 0.
  stM.stSpectrum.usSegmentCount = 1;
  stM.stSpectrum.usSegmentIndex = 1;
  // Must follow the frequency assignments above, whose results it copies.
  stM.stSpectrum.ullSegmentStart = stM.ullFreqStart;
  stM.stSpectrum.ullSegmentStop = stM.ullFreqStop;
  stM.stSpectrum.ulValueCount = ulPoints;
  // A repeating ramp: points 0 to 6 give -95 to -89, point 7 is -95 again. These are exact in
  // float, so tests may compare for equality. Filling stops at MEASUREMENT_SPECTRUM_VALUES.
  for (quint32 i = 0; i < ulPoints && i < MEASUREMENT_SPECTRUM_VALUES; ++i)
    stM.stSpectrum.afValues[i] = -95.0f + float(i % 7);
  return st;
}

// The measurement times of a job data set, from index 4 on.
template <typename List> std::vector<qint64> Times(const List &clJob)
{
  std::vector<qint64> clTimes;
  // Entries from index 4 on are read as measurements without a look at their kind. Six entries
  // give two times, four or fewer give none.
  for (qsizetype i = 4; i < clJob.size(); ++i)
    clTimes.push_back(clJob[i].stMeasurement.tMeasureTime);
  return clTimes;
}

// Kind and number of every item, for comparing lists.
inline std::vector<std::pair<int, uint>> Keys(const Items &clItems)
{
  std::vector<std::pair<int, uint>> clKeys;
  for (const StructMonitorFileFormat &stItem : clItems)
  {
    // Kinds without a case below, such as headers and measurements, keep 0. List order is
    // preserved: SmallConfig gives the numbers 0, 17, 3, 5.
    uint ulNr = 0;
    switch (stItem.eKind)
    {
    case MonitorFileFormat_RecordCfg:
      ulNr = stItem.stRecordCfg.RecordCfgNr;
      break;
    case MonitorFileFormat_EventCfg:
      ulNr = stItem.stEventCfg.EventCfgNr;
      break;
    case MonitorFileFormat_SdrInfo:
      ulNr = stItem.stSdrInfo.SdrNr;
      break;
    case MonitorFileFormat_AssignRecord:
      ulNr = stItem.stAssignRecord.AssignRecordNr;
      break;
    case MonitorFileFormat_AssignEvent:
      ulNr = stItem.stAssignEvent.AssignEventNr;
      break;
    default:
      break;
    }
    clKeys.emplace_back(int(stItem.eKind), ulNr);
  }
  return clKeys;
}

// One receiver (3), one range job (5 on configuration 17), header first.
inline Items SmallConfig()
{
  // The job's 17 and 3 must stay equal to the numbers given to RangeCfg and Sdr; change them
  // together.
  return {Header(), RangeCfg(17), Sdr(3), Job(5, 17, 3)};
}
} // namespace DeviceTest
