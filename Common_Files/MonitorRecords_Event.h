// Event record (kinds 8 and 9, frame types 31 and 32): an assigned event
// configuration has triggered. Kind 9 (debug) shares the type and layout.
#pragma once

#include "MonitorRecords_Config.h"

#include <cstdint>

struct StructMonitorEvent
{
  uint32_t ulVersion;   // 1
  uint32_t ulEventType; // the event character's code (' ' = 32, '0' = 48, ...)
  uint32_t ulEventPriority;
  uint32_t ulAssignEventNr;
  uint32_t ulEventCfgNr;
  uint64_t ullEventMagic;
  int64_t tEventStart; // ms since the epoch
  int64_t tEventEnd;
  uint32_t ulEventRepeat; // triggers counted
  uint32_t ulEventValue1;
  uint32_t ulEventValue2;
  int64_t tEventFirstTrigger;
  // Values packed little-endian by the event builders; each 8-byte word
  // travels big-endian, so byte 8w + k goes to wire byte 8w + 7 - k.
  uint64_t aullEventData[4];
  char szEventText[MONITOR_TEXT_VARIABLE]; // at most 511 bytes and a zero
};
static_assert(sizeof(StructMonitorEvent) == 616, "event record layout");
