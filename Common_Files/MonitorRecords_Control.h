// Records that steer the exchange between viewer and recorder: block markers
// (kind 13), file segments (kind 14) and commands (kind 15).
#pragma once

#include <cstdint>

// Kind 13, frame type 38: opens (ucStart 1) or closes (0) a group of records.
struct StructMonitorBlock
{
  uint32_t ulVersion; // 1
  uint8_t ucStart;
  uint8_t ucBlockType; // 1 = a recorder's complete state
  uint16_t usSets;     // records between the markers; 0 in the opening one
  uint32_t ulTime;     // low 32 bits of the start time in ms
};
static_assert(sizeof(StructMonitorBlock) == 12, "block record layout");

// File types of a segment.
enum EnumMonitorFileType : uint8_t
{
  MonitorFileType_LocationSettings = 1,
  MonitorFileType_StatusText = 2,
  MonitorFileType_DeviceConfig = 3,
  MonitorFileType_Alignment = 4,
};

constexpr uint16_t MONITOR_FILE_SEGMENT_SIZE = 4096;

// Kind 14, frame type 39: one segment of a file.
struct StructMonitorFile
{
  uint32_t ulVersion;      // 1
  uint8_t ucFileType;      // EnumMonitorFileType
  uint32_t ulCrc;          // CRC-32/JAMCRC of the whole file, the same in every segment
  uint16_t usSegmentIndex; // from 0
  uint16_t usSegmentCount; // file size / 4096 rounded up
  uint16_t usDataSize;     // 1 to 4096
  uint8_t aucData[MONITOR_FILE_SEGMENT_SIZE];
};
static_assert(sizeof(StructMonitorFile) == 4116, "file record layout");

// Commands.
constexpr uint8_t MONITOR_CMD_CLEAR_ERROR = 1;

// Kind 15, frame type 40: a command from the viewer to the recorder.
struct StructMonitorCmd
{
  uint32_t ulVersion; // 1
  uint8_t ucCommand;
  // Sixteen words; each word's bytes are a little-endian u64 in memory and the
  // word travels big-endian, so byte 8w + k goes to wire position 8w + 7 - k.
  uint64_t aullArgument[16];
};
static_assert(sizeof(StructMonitorCmd) == 136, "command record layout");
