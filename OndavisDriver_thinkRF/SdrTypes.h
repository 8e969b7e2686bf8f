// Plain records shared by the ThinkRF handling thread, the device thread and
// the data path: what an identification found out about a receiver, and one
// queued or running job.
#pragma once

#include "ZynDriver.h"

#include <QString>
#include <cstdint>

// Model codes of the identification (from the "*IDN?" model field).
enum EnumSdrModel : int32_t
{
  SdrModel_None = 0,
  SdrModel_R55x0_308 = 1,
  SdrModel_R55x0_408 = 2,
  SdrModel_R55x0_418 = 3,
  SdrModel_R55x0_427 = 4,
};

// HDR gain limit that the receiver did not report.
constexpr int32_t kSdrHdrGainUnknown = int32_t(0x80000000u);

// The identification results of one receiver (read by the capabilities and
// by the measurement planning; written by the identification sequence).
struct StructSdrIdentity
{
  int64_t tIdentified = -1; // on the monotonic clock; 0 or less: not identified
  int32_t iModel = SdrModel_None;
  QString clstrSerial;
  uint32_t uiFirmware = 0; // a<<24 | b<<16 | c<<8 | d
  int64_t llCenterMin = 0;
  int64_t llCenterMax = 0;
  int64_t llShiftMin = 0; // equal limits: no fine frequency shift
  int64_t llShiftMax = 0;
  int64_t llDecimationMin = 0;
  int64_t llDecimationMax = 0;
  int32_t iHdrGainMin = kSdrHdrGainUnknown; // equal limits: no HDR input
  int32_t iHdrGainMax = kSdrHdrGainUnknown;
  uint8_t ucDataSizeMin = 0;
  uint8_t ucDataSizeMax = 0;
};

// One job: the caller's record configuration with the driver's handle.
// Handle 0 means no job.
struct StructSdrJob
{
  StructZynRecordCfg sCfg;
  int32_t lHandle;
  int32_t lReserved;
};

// What the data channel lost since the device thread measures: kept always,
// a few additions per packet.
struct StructSdrStreamCounters
{
  uint64_t ullPackets = 0;       // IF data packets received
  uint64_t ullSamples = 0;       // samples stored in the ring
  uint64_t ullMissedPackets = 0; // gaps in the packets' 4-bit count
  uint64_t ullLossPackets = 0;   // packets whose trailer reports lost samples
  uint64_t ullOverwritten = 0;   // samples overwritten before they were taken
  uint64_t ullRingFull = 0;      // samples dropped: the ring was full of samples the job had yet to take
};

// A streaming receiver whose data stopped this long ago is lost: data had
// come (tLastData not 0) and none since. Times on the monotonic clock.
constexpr int64_t kSdrDataLostMs = 1000;
inline bool SdrDataLost(int64_t tLastData, int64_t tNow)
{
  return tLastData != 0 && tNow - tLastData >= kSdrDataLostMs;
}

// Firmware versions that unlock features.
constexpr uint32_t kSdrFirmware_1_7_0 = 0x01070000u; // data sizes below 16 bit
constexpr uint32_t kSdrFirmware_1_7_1 = 0x01070100u; // decimation 5 (25 MHz)
