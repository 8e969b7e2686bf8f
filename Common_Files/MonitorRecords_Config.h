// Configuration records of a recorder: the stream's identity header (kind 1),
// record configurations (kind 2), event configurations (kind 3) and the
// assignments of both (kinds 5 and 6). Plain data in the machine's order; the
// codec (RecordCodec.h) turns them into big-endian frames field by field.
//
// Fields named after their database keys (RecordCfgNr, SdrNr, AddTime, ...)
// keep those names; fields that no part of the system interprets are called
// "Open" and are carried bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>

// Fixed text sizes; a text is zero-terminated UTF-8, so it holds size - 1 bytes.
constexpr size_t MONITOR_TEXT_NAME = 128;
constexpr size_t MONITOR_TEXT_SHORT = 64;
constexpr size_t MONITOR_TEXT_INFO = 96;
constexpr size_t MONITOR_TEXT_FILENAME = 260;
constexpr size_t MONITOR_TEXT_VARIABLE = 512;

// Number of a temporary job or assignment: run, never saved or stored.
constexpr uint32_t MONITOR_NR_TEMPORARY = 0xFFFFFFFFu;

// Kind 1, frame type 8: identity of one record stream (file or link).
struct StructMonitorHeader
{
  uint32_t ulVersion;  // 1
  uint64_t FileMagic;  // stream identifier
  uint32_t LocationNr; // CRC-32/JAMCRC of the location name
  char LocationName[MONITOR_TEXT_NAME];
  uint32_t DeviceNr; // CRC-32/JAMCRC of DeviceSer, or ~LocationNr without a serial
  char DeviceSer[MONITOR_TEXT_SHORT];
  uint64_t DeviceCustomer;
  char szProgram[MONITOR_TEXT_SHORT]; // "%1 %2": program name and version
  int64_t tCreateTime;                // ms since the epoch, UTC
  // In memory only: the file reader puts the opened file's name here.
  char szFileName[MONITOR_TEXT_FILENAME];
};
static_assert(sizeof(StructMonitorHeader) == 560, "header record layout");
static_assert(offsetof(StructMonitorHeader, tCreateTime) == 288, "header record layout");

// Record configuration sub-kinds (RecordCfgType).
enum EnumRecordCfgType : uint8_t
{
  RecordCfgType_Stop = 1,
  RecordCfgType_Spectrum = 2,
  RecordCfgType_Scan = 3,
  RecordCfgType_Carrier = 4,
  RecordCfgType_Tetra = 5,
  RecordCfgType_Dmr = 6,
  RecordCfgType_SpectrumCentre = 7,
  RecordCfgType_ScanCentre = 8,
};

// Detector bits of a record configuration.
constexpr uint8_t RECORD_DETECTOR_MIN = 0x01;
constexpr uint8_t RECORD_DETECTOR_MAX = 0x02;
constexpr uint8_t RECORD_DETECTOR_AVG = 0x04;
constexpr uint8_t RECORD_DETECTOR_HDR = 0x08;

// Sub-kind 1: ends another record configuration.
struct StructRecordCfgStop
{
  uint32_t ulStopRecordCfgNr;
  uint32_t ulOpen;
  uint64_t aullOpen[5];
};

// Sub-kinds 2 and 3: a range given by start and stop.
struct StructRecordCfgRange
{
  int64_t llFreqStart;    // Hz
  int64_t llFreqStop;     // Hz
  uint32_t ulDuration;    // ms per start; 0 goes to the driver as 1
  uint32_t ulMeasureTime; // ms of one result
  uint16_t usPoints;
  uint8_t ucDetector; // RECORD_DETECTOR_*
  uint8_t ucBinsPerPoint;
  uint32_t ulOpen;
  uint64_t aullOpen[2];
};

// Sub-kinds 7 and 8: a range given by centre and span. The first eight bytes
// after ulMeasureTime share their place with the range layout.
struct StructRecordCfgCentre
{
  int64_t llFreqCentre; // Hz
  uint64_t ullSpan;     // Hz
  uint32_t ulDuration;
  uint32_t ulMeasureTime;
  uint16_t usResolution; // FFT row * 16 + column of the receiver's table
  uint8_t ucDetector;
  uint8_t ucOpen; // compared for sub-kind 8 only
  uint16_t usPoints;
  uint16_t usOpen;
  uint64_t aullOpen[2];
};

// Sub-kinds 4, 5 and 6: one carrier.
struct StructRecordCfgCarrier
{
  int64_t llFrequency;  // Hz
  uint32_t ulDuration;  // ms
  uint32_t ulBandwidth; // Hz
  uint64_t ullOpen;
  uint16_t usOpen;
  uint8_t ucDetector;
  uint8_t ucBinsPerPoint;
  uint32_t ulOpen;
  uint64_t aullOpen[2];
};

// Kind 2, frame types 9, 10, 11 (by RecordCfgType).
struct StructMonitorRecordCfg
{
  uint32_t ulVersion; // 1
  uint32_t RecordCfgNr;
  char szName[MONITOR_TEXT_NAME];
  int64_t tCfgTime;      // ms since the epoch
  uint8_t RecordCfgType; // EnumRecordCfgType
  union
  {
    StructRecordCfgStop stStop;       // 1
    StructRecordCfgRange stRange;     // 2, 3
    StructRecordCfgCentre stCentre;   // 7, 8
    StructRecordCfgCarrier stCarrier; // 4, 5, 6
  };
};
static_assert(sizeof(StructRecordCfgRange) == 48 && sizeof(StructRecordCfgCentre) == 48 &&
                  sizeof(StructRecordCfgCarrier) == 48 && sizeof(StructRecordCfgStop) == 48,
              "record configuration parameter layouts share one size");
static_assert(offsetof(StructRecordCfgRange, usPoints) == offsetof(StructRecordCfgCentre, usResolution),
              "the recorder reads points and resolution at one place");
static_assert(sizeof(StructMonitorRecordCfg) == 200, "record configuration layout");

// Event configuration characters (EventCfgType).
enum EnumEventCfgType : uint8_t
{
  EventCfgType_Temperature = ' ',
  EventCfgType_GpsLost = '!',
  EventCfgType_Noise = '0',
  EventCfgType_Power = '1',
  EventCfgType_Snr = '2',
  EventCfgType_Peaks = '3',
  EventCfgType_AmplitudeError = '4',
  EventCfgType_PhaseError = '5',
  EventCfgType_RmsError = '6',
  EventCfgType_BitError = '7',
  EventCfgType_BlockError = '8',
  EventCfgType_SpectrumTolerance = '9',
};

// ' ' temperature (whole degrees Celsius).
struct StructEventCfgTemperature
{
  uint8_t ucOpen;
  int32_t lLowerLimit;
  int32_t lUpperLimit;
  uint32_t ulMinDuration; // ms
  uint64_t aullOpen[4];
};

// '!' GPS lost.
struct StructEventCfgGps
{
  uint32_t ulMinDuration; // ms
  uint64_t aullOpen[4];
};

// '0' noise, '1' power, '3' peaks.
struct StructEventCfgLevel
{
  uint64_t ullFreqStart;  // Hz (peaks: 0 = the job's start)
  uint64_t ullFreqStop;   // Hz (peaks: 0 = the job's stop)
  int32_t lLowerLimit;    // dB (peaks: height above noise)
  int32_t lUpperLimit;    // dB (peaks: width)
  uint32_t ulMinDuration; // ms
  uint64_t aullOpen[4];
};

// '2' SNR.
struct StructEventCfgSnr
{
  uint64_t ullOpen1;
  uint64_t ullOpen2;
  uint64_t ullChannelCentre; // Hz
  int32_t lChannelBandwidth; // Hz
  int32_t lLowerLimit;       // dB
  int32_t lUpperLimit;       // dB
  int32_t lLeftDistance;     // dB to the left neighbour; <= 0: not checked
  int32_t lRightDistance;    // dB to the right neighbour; <= 0: not checked
  uint32_t ulMinDuration;    // ms
  uint64_t aullOpen[4];
};

// '4' amplitude error, '6' RMS error (no consumer: carried only).
struct StructEventCfgError
{
  uint8_t ucOpen;
  uint32_t ulValue; // 32 bits, compared bit for bit
  uint64_t ullOpen;
  uint32_t ulOpen;
  uint64_t aullOpen[4];
};

// '5' phase error (carried only). On the wire ulOpen1 precedes ullOpen.
struct StructEventCfgPhase
{
  uint8_t ucOpen;
  uint64_t ullOpen;
  uint32_t ulOpen1;
  uint32_t ulOpen2;
  uint64_t aullOpen[4];
};

// '7' bit error, '8' block error (carried only).
struct StructEventCfgBitError
{
  uint8_t ucOpen;
  uint32_t ulValue;
  uint64_t aullOpen[5];
};

constexpr uint16_t EVENTCFG_TOLERANCE_POINTS = 384;

// '9' spectrum tolerance: an upper and a lower line over a spectrum.
struct StructEventCfgTolerance
{
  uint8_t bOpen;
  uint8_t bUpperActive;
  float fUpperTolLevel; // dB
  float fUpperTolFreq;  // Hz
  float fUpperMisalign;
  uint8_t bLowerActive;
  float fLowerTolLevel;
  float fLowerTolFreq;
  float fLowerMisalign;
  float fFftResolution; // Hz
  uint64_t aullOpen[8];
  uint16_t usOpen1;
  uint16_t usOpen2;
  float afUpperLevel[EVENTCFG_TOLERANCE_POINTS];   // dB
  uint16_t ausUpperPos[EVENTCFG_TOLERANCE_POINTS]; // index along the spectrum
  uint16_t usUpperCount;                           // at most 384
  float afLowerLevel[EVENTCFG_TOLERANCE_POINTS];
  uint16_t ausLowerPos[EVENTCFG_TOLERANCE_POINTS];
  uint16_t usLowerCount; // at most 384
};

// Kind 3, frame types 12 to 22 and 45 (by EventCfgType).
struct StructMonitorEventCfg
{
  uint32_t ulVersion; // 2
  uint32_t EventCfgNr;
  char szName[MONITOR_TEXT_NAME];
  uint8_t EventCfgType; // EnumEventCfgType
  union
  {
    StructEventCfgTemperature stTemperature; // ' '
    StructEventCfgGps stGps;                 // '!'
    StructEventCfgLevel stLevel;             // '0', '1', '3'
    StructEventCfgSnr stSnr;                 // '2'
    StructEventCfgError stError;             // '4', '6'
    StructEventCfgPhase stPhase;             // '5'
    StructEventCfgBitError stBitError;       // '7', '8'
    StructEventCfgTolerance stTolerance;     // '9'
  };
};
static_assert(sizeof(StructEventCfgTolerance) == 4728, "tolerance layout");
static_assert(sizeof(StructMonitorEventCfg) == 4872, "event configuration layout");

// Run types of a record assignment.
enum EnumAssignRunType : uint8_t
{
  AssignRunType_Loop = 1,
  AssignRunType_OldTrigger = 2, // refused by the recorder
  AssignRunType_Periodic = 3,
};
// Bit 7 of the run type: the job is frozen (kept, but not run); the low
// three bits keep its schedule.
constexpr uint8_t AssignRunType_Frozen = 0x80;
constexpr uint8_t AssignRunType_ScheduleMask = 0x07;

// Kind 5, frame type 24: a record configuration assigned to a receiver.
struct StructMonitorAssignRecord
{
  uint32_t ulVersion; // 1
  uint32_t AssignRecordNr;
  int64_t AddTime; // ms since the epoch
  uint32_t LocationNr;
  uint32_t RecordCfgNr;
  uint32_t SdrNr;
  uint8_t SdrReceiver;
  uint8_t SdrStream;
  int16_t SdrGain;    // receiver gain units; -32768 = none
  uint8_t ucRunType;  // EnumAssignRunType, with AssignRunType_Frozen
  uint8_t ucPriority; // 0 to 32, highest runs first
  uint8_t aucOpen[7];
  int64_t tPeriodOffset;     // ms, run type 3
  int64_t tPeriod;           // ms, run type 3; must be > 0 there
  uint64_t ullVisibleStatus; // the recorder's job state for the viewer
  uint64_t ullOpen;
  int16_t sAttenuator;  // receiver attenuator units; -32768 = none
  int16_t sLevelOffset; // hundredths of a dB; -32768 = none
  uint16_t usOpen1;
  uint16_t usOpen2;
  uint64_t aullOpen[5];
};
static_assert(sizeof(StructMonitorAssignRecord) == 128, "record assignment layout");

// Trigger modes of an event assignment.
enum EnumAssignTriggerMode : uint8_t
{
  AssignTrigger_Always = 0,
  AssignTrigger_Window = 1,   // a count within a sliding window
  AssignTrigger_Periodic = 2, // a count within periodic windows
};

union UnionAssignTrigger
{
  uint64_t aullOpen[2]; // mode 0
  struct
  {
    uint32_t ulWindow;
    uint32_t ulCount; // 0 counts as 1
    uint64_t ullOpen;
  } stWindow; // mode 1
  struct
  {
    uint64_t ullOffset;
    uint32_t ulPeriod; // s
    uint32_t ulCount;  // 0 counts as 1
  } stPeriodic;        // mode 2
};
static_assert(sizeof(UnionAssignTrigger) == 16, "trigger parameters are 16 bytes");

// Kind 6, frame type 25: an event configuration assigned to a job.
struct StructMonitorAssignEvent
{
  uint32_t ulVersion; // 1
  uint32_t AssignEventNr;
  int64_t AddTime;
  uint32_t LocationNr;
  uint32_t EventCfgNr;
  uint32_t SdrNr;
  uint32_t AssignRecordNr;
  uint8_t ucTriggerMode; // EnumAssignTriggerMode
  UnionAssignTrigger uTrigger;
  uint64_t ullOpen;
  uint64_t aullOpen[8];
  char szText[MONITOR_TEXT_VARIABLE];
};
static_assert(sizeof(StructMonitorAssignEvent) == 640, "event assignment layout");
