// The configuration of one job as the document's views carry it, and the head
// that every result payload starts with. Plain data.
#pragma once

#include "MonitorRecords.h"

#include <QtGlobal>
#include <cstddef>

// The records that describe a job: its assignment, its record configuration
// and its receiver. A view data set holds this part only.
struct StructJobCfg
{
  StructMonitorAssignRecord stAssignRecord;
  StructMonitorRecordCfg stRecordCfg;
  StructMonitorSdrInfo stSdrInfo;
};

// The job configuration block: the job's records and the span of its data
// (stored rows: DataStart and DataEnd; live: first and last cached
// measurement). Zero when no job is described.
struct StructJobCfgBlock
{
  StructJobCfg stCfg;
  qint64 tDataStart;
  qint64 tDataEnd;
};

// The start of every result payload. The job configuration block lies at the
// same place for all result kinds, and for a level-over-time result this head
// is the cache's own first part (StructRssiTimeSeries).
struct StructMeasPayloadHead
{
  // Spectrum result: the frequency range of the hold; level over time: the
  // range over which levels are formed; waterfall: the image's range. Hz.
  quint64 ullFreqFirst;
  quint64 ullFreqLast;
  // Spectrum result: oldest and newest measurement taken into the hold
  // (INT64_MAX and INT64_MIN when a hold starts, 0 when none); level over
  // time: oldest and newest cache entry; waterfall: window start and end.
  qint64 tFirst;
  qint64 tLast;
  quint32 aulReserved[2];
  quint16 usDuration; // level over time: duration of the newest measurement, ms
  // Level over time: 1 after construction or reconfiguration; bit 1 mirrors
  // the levels-in-dBm bit of the newest measurement. Waterfall: bit 1 is the
  // image's mode bit.
  quint8 ucFlags;
  StructJobCfgBlock stJobCfg; // zero in the level-over-time cache itself
};

static_assert(sizeof(StructJobCfg) ==
                  sizeof(StructMonitorAssignRecord) + sizeof(StructMonitorRecordCfg) + sizeof(StructMonitorSdrInfo),
              "job configuration records follow each other");
static_assert(sizeof(StructJobCfgBlock) == sizeof(StructJobCfg) + 16, "job configuration block layout");
