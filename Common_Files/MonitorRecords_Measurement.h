// Measurement record (kind 7): one result of one job. Frame types 41, 42, 43,
// 29, 30 are written (26, 27, 28 are their older 8-bit forms, still read and
// written by the file writer in one mode); versions below 3 use the old
// payload layout and are read only.
#pragma once

#include <cstddef>
#include <cstdint>

// ucSubKind
enum EnumMeasurementSubKind : uint8_t
{
  MeasurementSubKind_SpectrumAvg = 1,
  MeasurementSubKind_SpectrumMin = 2,
  MeasurementSubKind_SpectrumMax = 3,
  MeasurementSubKind_SpectrumHdr = 4,
  MeasurementSubKind_SpectrumFind = 5, // spectrum plus found carriers
  MeasurementSubKind_Carrier = 6,
  MeasurementSubKind_Tetra = 7,
  MeasurementSubKind_Dmr = 8,
};

constexpr uint32_t MEASUREMENT_VERSION = 3;
constexpr size_t MEASUREMENT_SPECTRUM_VALUES = 4096;
constexpr size_t MEASUREMENT_CARRIER_VALUES = 1024;
constexpr size_t MEASUREMENT_CARRIERS = 48;
constexpr size_t MEASUREMENT_CHANNELS = 255;

// ulFlags of the spectrum part.
constexpr uint32_t MEASUREMENT_FLAG_DBM = 0x01;
constexpr uint32_t MEASUREMENT_FLAG_OLD_EXTRA_LEVEL = 0x02; // old layouts: byte 40 is fExtraLevel
// The receiver's input went beyond its range: the levels are not valid.
// Readers that know no such bit show the spectrum as it is.
constexpr uint32_t MEASUREMENT_FLAG_OVERLOAD = 0x04;

// One found carrier of a sub-kind-5 spectrum.
struct StructMeasureCarrier
{
  uint8_t ucKind;        // 6 carrier, 7 TETRA, 8 DMR
  uint64_t ullFrequency; // centre, Hz
  // Kept byte for byte (multi-byte values inside stay little-endian): carrier
  // bandwidth as u64 at bytes 16..23; TETRA MCC, MNC, LA as u16 at 0, 2, 4.
  uint8_t aucData1[32];
  uint8_t aucData2[32];
};
static_assert(sizeof(StructMeasureCarrier) == 80, "carrier entry layout");

// Sub-kinds 1 to 5.
struct StructMeasurementSpectrum
{
  uint16_t usSegmentCount;
  uint16_t usSegmentIndex;
  uint64_t ullSegmentStart; // Hz of the first value
  uint64_t ullSegmentStop;  // Hz at the end of the last value
  uint32_t ulFlags;         // MEASUREMENT_FLAG_*
  float fNoiseLevel;        // MONITOR_LEVEL_MISSING = none
  uint64_t aullSpare2[4];
  uint32_t ulValueCount; // at most 4096
  float afValues[MEASUREMENT_SPECTRUM_VALUES];
  uint32_t ulCarrierCount; // sub-kind 5 only, at most 48
  StructMeasureCarrier aCarriers[MEASUREMENT_CARRIERS];
};

// Sub-kind 6: one carrier band. Levels always in dB.
struct StructMeasurementCarrierPart
{
  uint64_t ullSegmentStart; // lower end of the band, Hz
  uint64_t ullSegmentStop;  // upper end; the carrier's centre is halfway
  uint32_t ulBandwidth;     // Hz
  uint64_t aullSpare3[8];
  uint32_t ulValueCount;                      // at most 1024
  float afValues[MEASUREMENT_CARRIER_VALUES]; // slots from ulValueCount on: MONITOR_LEVEL_MISSING after decoding
  float fNoiseLevel;
  int32_t lCarrierLevel; // whole dB above noise; INT32_MIN = none
  int32_t lLowerLevel;
  int32_t lUpperLevel;
};

// Sub-kind 7 (no program produces it; carried only).
struct StructMeasurementChannelTable
{
  uint32_t aulTable[17];
  uint64_t aullTable[8];
  float afChannelLevels[MEASUREMENT_CHANNELS];
  uint16_t ausChannelValues1[MEASUREMENT_CHANNELS];
  uint16_t ausChannelValues2[MEASUREMENT_CHANNELS];
};

// Sub-kind 8 (carried only).
struct StructMeasurementWordTable
{
  uint32_t aulTable[5];
  uint64_t aullTable[64];
};

// Kind 7.
struct StructMonitorMeasurement
{
  uint32_t ulVersion;   // 1 to 3; the system creates 3
  int64_t tMeasureTime; // ms since the epoch, UTC
  uint32_t ulDuration;  // ms
  uint32_t ulRecordCfgNr;
  uint32_t ulSdrNr;
  uint32_t ulAssignRecordNr; // MONITOR_NR_TEMPORARY: neither saved nor stored
  uint8_t ucSdrReceiver;
  uint8_t ucSdrStream;
  int16_t sSdrGain;         // -32768 = none
  uint64_t ullReserved;     // written as 0, ignored when read
  int8_t cTemperature;      // whole degrees Celsius; -128 = none
  uint64_t ullFreqStart;    // Hz
  uint64_t ullFreqStop;     // Hz
  uint32_t ulRecordCfgType; // sub-kind of the job's record configuration
  float fExtraLevel;        // dB; MONITOR_LEVEL_MISSING = none
  int16_t sAttenuator;      // -32768 = none
  int16_t sLevelOffset;     // hundredths of a dB
  uint64_t aullSpare[8];
  uint8_t ucSubKind; // EnumMeasurementSubKind: selects the part below
  union
  {
    StructMeasurementSpectrum stSpectrum;         // 1 to 5
    StructMeasurementCarrierPart stCarrier;       // 6
    StructMeasurementChannelTable stChannelTable; // 7
    StructMeasurementWordTable stWordTable;       // 8
  };
};
static_assert(offsetof(StructMonitorMeasurement, stSpectrum) == 160, "measurement head layout");
static_assert(sizeof(StructMonitorMeasurement) == 20456, "measurement record layout");
