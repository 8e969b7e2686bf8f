// The record model: every record the programs store or exchange, as one
// fixed-size object (StructMonitorFileFormat) holding a kind byte and the
// record of that kind. See RecordCodec.h for turning records into frames.
//
// Conventions shared by all records: every record starts with a u32 version;
// integers travel big-endian; texts are zero-terminated UTF-8 in fixed fields;
// times are i64 ms since the epoch (UTC); frequencies are Hz; levels are float
// dB/dBm in memory, MONITOR_LEVEL_MISSING marking a level without a value.
#pragma once

#include "MonitorRecords_Config.h"
#include "MonitorRecords_Control.h"
#include "MonitorRecords_Event.h"
#include "MonitorRecords_Measurement.h"
#include "MonitorRecords_SdrInfo.h"

#include <cfloat>
#include <cstddef>
#include <cstdint>

// Record kinds. 10, 11, 12 and values above 15 are unknown.
enum EnumMonitorFileFormat : uint8_t
{
  MonitorFileFormat_None = 0, // a reader found no record
  MonitorFileFormat_Header = 1,
  MonitorFileFormat_RecordCfg = 2,
  MonitorFileFormat_EventCfg = 3,
  MonitorFileFormat_SdrInfo = 4,
  MonitorFileFormat_AssignRecord = 5,
  MonitorFileFormat_AssignEvent = 6,
  MonitorFileFormat_Measurement = 7,
  MonitorFileFormat_Event = 8,
  MonitorFileFormat_Event_Debug = 9,
  MonitorFileFormat_Block = 13,
  MonitorFileFormat_File = 14,
  MonitorFileFormat_Cmd = 15,
};

// A level without a value: the smallest positive normal float, tested for
// exactly.
constexpr float MONITOR_LEVEL_MISSING = FLT_MIN;

// One decoded record of any kind. Passed and copied by value; a reader with
// nothing to deliver leaves eKind at MonitorFileFormat_None.
struct StructMonitorFileFormat
{
  EnumMonitorFileFormat eKind;
  union
  {
    StructMonitorHeader stHeader;             // 1
    StructMonitorRecordCfg stRecordCfg;       // 2
    StructMonitorEventCfg stEventCfg;         // 3
    StructMonitorSdrInfo stSdrInfo;           // 4
    StructMonitorAssignRecord stAssignRecord; // 5
    StructMonitorAssignEvent stAssignEvent;   // 6
    StructMonitorMeasurement stMeasurement;   // 7
    StructMonitorEvent stEvent;               // 8, 9
    StructMonitorBlock stBlock;               // 13
    StructMonitorFile stFile;                 // 14
    StructMonitorCmd stCmd;                   // 15
  };
};
// One size for all kinds, set by the measurement record.
static_assert(sizeof(StructMonitorFileFormat) == 20464, "record object size");
