// The values a record configuration must hold for a receiver to measure it:
// one rule for the job editor and for the recorder that takes an uploaded
// device configuration, so that no job the recorder cannot run replaces one
// it runs.
#pragma once

#include "MonitorRecords.h"

#include <QString>

namespace RecordCfgRules
{
// Points of one spectrum a receiver measures.
constexpr quint32 MinPoints = 3;
constexpr quint32 MaxPoints = 4096;
// Far above every receiver; keeps every sum and difference of two
// frequencies inside 64 bits.
constexpr qint64 MaxFrequency = 1000000000000LL;
// The detector bits a job may carry.
constexpr quint8 DetectorBits = RECORD_DETECTOR_MIN | RECORD_DETECTOR_MAX | RECORD_DETECTOR_AVG | RECORD_DETECTOR_HDR;

// The schedule the job editor offers: a period of one second to one day,
// started at an offset of whole seconds inside it that leaves its last
// second free.
constexpr qint64 MinPeriodMs = 1000;
constexpr qint64 MaxPeriodMs = 86400000;
constexpr qint64 PeriodOffsetRoomMs = 1000;
// The longest a job holds its receiver per start (its time limit); 0 goes
// to the driver as 1 ms.
constexpr quint32 MaxDurationMs = 86400000;

// Empty when a spectrum configuration (types 2, 3, 7, 8) holds values a
// receiver can measure, or for a type the recorder does not measure; the
// reason otherwise (translated). A detector must name at least one bit: the
// results of the others are dropped.
QString Check_RecordCfg(const StructMonitorRecordCfg &stCfg);
// Empty when a periodic assignment's period and offset lie within the
// editor's schedule (other run types have none); the reason otherwise.
QString Check_Schedule(const StructMonitorAssignRecord &stAssign);

// Whether a spectrum of ullPoints values over [ullStart, ullStop] measured the
// job's band [llFirst, llLast]. A receiver names its grid's band: whole bins
// of its resolution, up to two bins wider or one narrower than the job's
// span, from the span's start or about its centre. Each end lies within two
// of the job's bins (its band over ullPoints, and a hertz of rounding) of the
// job's end.
bool Is_JobBand(quint64 ullStart, quint64 ullStop, quint64 ullPoints, qint64 llFirst, qint64 llLast);
} // namespace RecordCfgRules
