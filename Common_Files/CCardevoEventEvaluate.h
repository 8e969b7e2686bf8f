// The recorder's side of the event watcher: one evaluation item per event
// assignment of a job, the spectrum analysis all items of a job share, and
// the per-measurement evaluation (CCardevoEvent::Raw_Evaluate) that decides
// conditions and counts triggers before the watcher emits the events.
#pragma once

#include "CCardevoEvent.h"
#include "SpectrumStatistics.h"

// One event assignment as the scheduler knows it (built from the device
// configuration, handed to the job's evaluator).
constexpr quint8 EVENT_LIST_STATE_ASSIGNED = 1;
constexpr quint32 EVENT_STATUS_ASSIGNED = 0x01;
constexpr quint32 EVENT_STATUS_NEW = 0x02;
constexpr quint32 EVENT_STATUS_KNOWN = 0x04;
constexpr quint8 EVENT_CONTENT_SDR = 0x01;    // stSdrInfo is filled
constexpr quint8 EVENT_CONTENT_RECORD = 0x02; // stRecordCfg and stAssignRecord are filled

struct StructEventList
{
  quint8 ucState;
  quint32 ulStatus; // EVENT_STATUS_*
  StructMonitorEventCfg stEventCfg;
  StructMonitorAssignEvent stAssignEvent;
  quint8 ucContent; // EVENT_CONTENT_*
  StructMonitorSdrInfo stSdrInfo;
  StructMonitorRecordCfg stRecordCfg;
  StructMonitorAssignRecord stAssignRecord;
};

// What the evaluation reads of a driver result.
constexpr qint16 EVENT_TEMPERATURE_NONE = 32767;
constexpr qint16 EVENT_TEMPERATURE_NONE_ALT = -32768;
struct StructEventInput
{
  qint16 sTemperature; // whole degrees Celsius; EVENT_TEMPERATURE_NONE(_ALT) = none
  quint8 ucGpsState;   // 0 and 255: unknown; above 1: lost
  quint32 ulDurationMs;
};

// A band of the spectrum whose level the analysis measures.
struct StructAnalysisBand
{
  quint64 ullCenter; // Hz
  quint32 ulWidth;   // Hz
  float fLevel;      // dB; MONITOR_LEVEL_MISSING = none
};

constexpr quint32 ANALYSIS_BANDS = 32;
constexpr quint32 ANALYSIS_PEAKS = 32;

// Analysis results of Compute.
enum EnumAnalysisResult
{
  Analysis_Ok = 0,
  Analysis_NoValues = 1,
  Analysis_SnrOutside = 2,
  Analysis_PowerOutside = 3,
};

struct StructSpectrumAnalysis
{
  const float *pfValues;
  quint32 ulCount;
  quint64 ullStart; // Hz
  quint64 ullStop;  // Hz

  quint8 ucNoise; // always requested
  float fNoise;   // MONITOR_LEVEL_MISSING = none

  quint8 ucPeaks;
  float fPeakLevel; // dB above noise
  quint32 ulPeakWidth;
  StructCarrier astPeaks[ANALYSIS_PEAKS];
  quint32 ulPeaksFound;

  quint8 ucSnrValid;
  quint32 ulSnrCount;
  StructAnalysisBand astSnr[ANALYSIS_BANDS];

  quint8 ucPowerValid;
  StructAnalysisBand astPower[ANALYSIS_BANDS];
  quint32 ulPowerCount;

  // Empties every request and result; the spectrum stays unset.
  void Clear();
  // Noise, peaks, SNR levels (above noise) and power levels; EnumAnalysisResult.
  int Compute();
};

// The evaluation state of one item beside the watcher's collected data.
struct StructEventItem : StructEventWatch
{
  StructEventItem();

  StructEventList stList;
  quint8 ucInUse = 0;
  quint32 ulAnalysisIndex = 0;
  quint32 ulDurationSum = 0; // ms since the condition last became true
  quint8 ucActive = 0;
  quint8 ucValuesValid = 0;
  StructEventValues stAccumulator;
  quint64 ullBucketPhase = 0; // ms, mode 1
};

// The bucket length of a sliding window of ullWindow ms.
qint64 EventBucketLength(quint64 ullWindow);
