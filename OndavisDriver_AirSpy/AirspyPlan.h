// The Airspy driver's plain rules, without threads or libairspy: the receiver
// descriptor, the gain entry from the alignment table, the record check, the
// sweep plan and the default level model. Tested by tables.
#pragma once

#include "CAlignmentFile.h"
#include "ZynDriver.h"

#include <QtGlobal>
#include <deque>

constexpr int AirspySlotCount = 48;
constexpr int AirspyMaxSerials = 32;
constexpr int AirspyMaxRates = 32;
constexpr int AirspyMaxRows = 16;
constexpr quint32 AirspyMaxPoints = 4096;
constexpr quint8 AirspyTableType = SdrType_AirSpy;

// What a probe reads from a receiver.
struct StructAirspyProbe
{
  quint64 ullSerial;
  quint32 aulRates[AirspyMaxRates];
  quint32 ulRates;
  char szVersion[64];
};

// One queued job: the configuration as the recorder passed it and its handle.
struct StructAirspyJob
{
  StructZynRecordCfg stCfg;
  qint32 lHandle;
  qint32 lReserved;
};
static_assert(sizeof(StructAirspyJob) == 336, "a job entry is the configuration, the handle and 0");

// Removes the queued job of lHandle (never one of handle 0): true when found.
bool Airspy_RemoveQueuedJob(std::deque<StructAirspyJob> &clJobs, qint32 lHandle);

// The usable part of a step's spectrum: the rate less this much on either side.
quint32 Airspy_EdgeWidth(quint32 ulRate);

// A present receiver's descriptor from its probe (gain entry: default).
void Airspy_FillDescriptor(StructZynSdrDevice &stDevice, const StructAirspyProbe &stProbe, qint32 lId);

// The gain entry of stDevice from the alignment table: the device entry named
// like the receiver's address that applies (kind 1, the table's type, a
// dataset marked for correction of kind 2 and the table's type) narrows the
// gains to its dataset's; the entry is returned. Otherwise gains 0 to 21 and
// null. Sets the descriptor's alignment flag and the rows' alignment marks.
const StructAlignTable *Airspy_ApplyAlignment(StructZynSdrDevice &stDevice, const CAlignmentFile *pclTable,
                                              const StructAlignTableList *pstList);

// The dataset a device thread corrects with, when pstEntry applies in a table
// of type ucTableType; null otherwise.
const StructAlignDataset *Airspy_CorrectionDataset(const StructAlignTable *pstEntry, quint8 ucTableType);

// Points of a span at a resolution: the span is split into segments of at most
// 4096 points; a fraction of a point adds one when the row's usable bandwidth
// still holds it.
struct StructAirspyPoints
{
  quint32 ulPoints;
  quint32 ulSegments;
};
StructAirspyPoints Airspy_Points(quint64 ullSpanHz, float fResolution, float fUsableHz);

// Checks a job against the receiver: null when it can run, else the message.
const char *Airspy_CheckRecord(const StructZynRecordCfg &stCfg, const StructZynSdrDevice &stDevice);

struct StructAirspyPlan
{
  qint64 llSteps;
  qint64 llStart;       // Hz, the grids' first frequency
  quint64 ullCoveredHz; // the grids' width
  quint32 ulPoints;
  quint32 ulSegments;
  float fResolution; // Hz
  quint64 ullRate;   // Hz
  qint32 lGain;      // sensitivity step
  quint32 ulFftSize;
  quint32 ulEdgeBins;
  qint64 llEdgeWidth; // Hz
  quint32 ulUsableBins;
  qint64 llUsableWidth; // Hz: the distance of two steps
  qint64 llFirstTuning; // Hz
  quint32 ulBlockMs;
  quint32 ulSweepMs;     // reported sweep time
  quint32 ulBlockLength; // samples per step
};

// Plans the sweep of a checked job; null on success, else the message.
const char *Airspy_PlanSweep(const StructZynRecordCfg &stCfg, const StructZynSdrDevice &stDevice,
                             StructAirspyPlan &stPlan);

// The planned time of one result (one sweep) of a job that passes the check,
// by the plan its sweep runs with; false when it does not or cannot be planned.
bool Airspy_PlanResultMs(const StructZynRecordCfg &stCfg, const StructZynSdrDevice &stDevice, quint32 &ulResultMs);

// Tuning frequency of step i.
inline qint64 Airspy_StepTuning(const StructAirspyPlan &stPlan, qint64 llStep)
{
  return llStep * stPlan.llUsableWidth + stPlan.llFirstTuning;
}

// First frequency of step i's usable bins (they span llUsableWidth).
inline qint64 Airspy_StepStart(const StructAirspyPlan &stPlan, qint64 llStep)
{
  return stPlan.llEdgeWidth + Airspy_StepTuning(stPlan, llStep) - qint64(stPlan.ullRate / 2);
}

// dB the default level model takes off a spectrum at a sensitivity step
// (besides the 54 dB and the level offset).
float Airspy_GainTerm(qint32 lGain);
