// Receiver information record (kind 4): one receiver a recorder has found,
// with its names, state bits and capability tables. Written as frame type 44
// (version 2); the older frame type 23 is read and upgraded to version 2.
//
// Every table entry begins with a flags word whose bit 0 says it is present;
// readers stop at the first entry without it.
#pragma once

#include "MonitorRecords_Config.h"

#include <cstddef>
#include <cstdint>

constexpr uint16_t SDRINFO_ENTRY_PRESENT = 0x0001;
constexpr uint16_t SDRINFO_ENTRY_NO_HDR = 0x4000; // usable without HDR
constexpr uint16_t SDRINFO_ENTRY_HDR = 0x8000;    // usable with HDR
constexpr uint16_t SDRINFO_FFT_JOIN_STEPS = 0x0010;

// usStateFlags
constexpr uint16_t SDRINFO_STATE_ALIGNED = 0x0001;
constexpr uint16_t SDRINFO_STATE_ALIGNMENT_OUTDATED = 0x0002;
constexpr uint16_t SDRINFO_STATE_GPS_ALIGNED = 0x0004;
constexpr uint16_t SDRINFO_STATE_TEMPERATURE = 0x0008;

// ucPresenceFlags
constexpr uint8_t SDRINFO_PRESENT_IDENTIFIED = 0x80; // tables are filled
constexpr uint8_t SDRINFO_PRESENT_LISTED = 0x40;     // in the recorder's device table

constexpr size_t SDRINFO_EXTRA_COUNT = 4;
constexpr size_t SDRINFO_RANGE_COUNT = 4;
constexpr size_t SDRINFO_GAIN_COUNT = 4;
constexpr size_t SDRINFO_ATTENUATOR_COUNT = 8;
constexpr size_t SDRINFO_SAMPLERATE_COUNT = 12;
constexpr size_t SDRINFO_FFTROW_COUNT = 12;
constexpr size_t SDRINFO_FFT_COLUMNS = 8;

struct StructSdrInfoExtra
{
  uint16_t usFlags;
  uint32_t ulValue;
  uint32_t aulValues[8];
  uint32_t aulOpen[4];
};

struct StructSdrInfoRange
{
  uint16_t usFlags;
  uint32_t ulStartKHz;
  uint32_t ulStopKHz;
  uint32_t ulStepHz;
  uint32_t ulGapStartKHz; // a gap exists when start and stop are both non-zero
  uint32_t ulGapStopKHz;
  uint32_t aulOpen[4];
};

struct StructSdrInfoGain
{
  uint16_t usFlags; // 0x0004 and 0x0020 passed on from the driver
  uint8_t ucParam1;
  uint8_t ucParam2;
  uint8_t ucParam3;
  int16_t sMin;
  int16_t sMax;
  int16_t sStep; // 0: any value in range
  uint32_t aulOpen[4];
};

struct StructSdrInfoAttenuator
{
  uint16_t usFlags;
  uint8_t ucAttenuation; // dB
  uint32_t aulOpen[4];
};

struct StructSdrInfoSampleRate
{
  uint16_t usFlags; // 0x4000 normal rate, 0x8000 HDR rate
  uint32_t ulRate1; // Hz
  uint32_t ulRate2;
  uint32_t ulRate3;
  uint32_t aulOpen[4];
};

struct StructSdrInfoFftRow
{
  uint16_t usFlags; // SDRINFO_FFT_JOIN_STEPS; 0x0008 and 0x0020 passed on
  uint16_t usRetuneMs;
  uint8_t ucBlockMs;                       // 0 means 100
  float fSampleRate;                       // Hz
  float fMaxSpan;                          // Hz of one step
  float afResolution[SDRINFO_FFT_COLUMNS]; // Hz; 0 = no such column
  uint32_t aulOpen[4];
};

// Kind 4, frame type 44 (23 read only).
struct StructMonitorSdrInfo
{
  uint32_t ulVersion; // 2
  uint32_t SdrNr;
  char SdrHw[MONITOR_TEXT_SHORT];
  char SdrInfo[MONITOR_TEXT_INFO];
  char SdrSer[MONITOR_TEXT_SHORT];
  uint16_t usStateFlags;   // SDRINFO_STATE_*
  uint8_t ucPresenceFlags; // SDRINFO_PRESENT_*
  uint8_t aucParam[3];     // passed on from the driver unchanged
  StructSdrInfoExtra aExtra[SDRINFO_EXTRA_COUNT];
  StructSdrInfoRange aRange[SDRINFO_RANGE_COUNT];
  StructSdrInfoGain aGain[SDRINFO_GAIN_COUNT];
  StructSdrInfoAttenuator aAttenuator[SDRINFO_ATTENUATOR_COUNT];
  StructSdrInfoSampleRate aSampleRate[SDRINFO_SAMPLERATE_COUNT];
  StructSdrInfoFftRow aFftRow[SDRINFO_FFTROW_COUNT];
  uint64_t aullOpen[16];
};
static_assert(offsetof(StructMonitorSdrInfo, aExtra) == 240, "receiver record head");

// The receiver's number of receivers and of sub-streams, carried in the first
// two pass-through bytes. A driver may leave them 0; that means one.
inline unsigned SdrInfo_ReceiverCount(const StructMonitorSdrInfo &stSdr)
{
  return stSdr.aucParam[0] == 0 ? 1u : unsigned(stSdr.aucParam[0]);
}
inline unsigned SdrInfo_StreamCount(const StructMonitorSdrInfo &stSdr)
{
  return stSdr.aucParam[1] == 0 ? 1u : unsigned(stSdr.aucParam[1]);
}
