// The level-over-time curves as diagram points: x in ms from the diagram's
// time origin, y in hundredths of a dB, DRAWXY_NONE for a missing level.
// Live data (the last 60 s) becomes one point per sample with gaps drawn
// along the bottom edge; stored data of any length is reduced to one point
// per pixel column in the power domain.
#pragma once

#include "DrawXyRecords.h"

#include <QtGlobal>

constexpr quint32 XY_CURVE_CAPACITY = 4096; // points per curve buffer
constexpr quint32 XY_LIVE_POINTS = 4090;    // live points per curve at most
constexpr qint32 XY_LIVE_WINDOW = 60000;    // ms shown of live data
constexpr qint32 XY_LEVEL_FLOOR = -16700;   // a column without power
constexpr quint32 XY_GAP_COLUMNS = 60;      // stored: wider gaps break the curve

// How a stored column combines the powers of its entries.
enum EnumXyReduce
{
  XyReduce_Maximum = 0,
  XyReduce_Mean = 1,
  XyReduce_Minimum = 2,
};

// A level in dB as hundredths, truncated; missing markers (the smallest
// normal float, the largest float) and values no axis shows are DRAWXY_NONE.
qint32 XyCurves_Level(float fLevel);

// Live points of one curve over the 60 s ending at tEnd: samples before the
// window are skipped, a first sample more than 100 ms into the window starts
// with a missing point, a gap over iGapLimit adds the 49 ms tail and breaks
// the curve until the next sample. iLevelMin is not used: a gap drawn along
// it would read as a measured level. At most XY_LIVE_POINTS (and ulCapacity)
// points; returns the count.
quint32 XyCurves_BuildLive(const qint64 *ptTimes, const float *pfLevels, quint32 ulSamples, qint64 tEnd,
                           qint64 iGapLimit, qint32 iLevelMin, StructDrawXyPoint *pPoints, quint32 ulCapacity);

// The X extent of a stored span: its length in ms, cut to what a 32-bit
// axis holds (the rest of a longer span is not drawn).
qint32 XyCurves_StoredExtent(qint64 tStart, qint64 tEnd);

// Stored points of one curve: ulSamples timed entries plus ulExtension
// entries after the last sample time, spread over tStart … tEnd and reduced
// to ulColumns columns. Each column emits one point, its combined power as a
// level; a first column other than 0 starts with a rise from iLevelMin, and
// a jump of more than XY_GAP_COLUMNS columns drops to the bottom and runs
// along it. No samples: no points. Returns the count (at most ulCapacity).
// With ptTimes (one per sample) the samples stand at their own times, and
// two samples further apart than iGapLimit ms break the curve as well.
quint32 XyCurves_BuildStored(const float *pfLevels, quint32 ulSamples, quint32 ulExtension, qint64 tStart, qint64 tEnd,
                             quint32 ulColumns, EnumXyReduce eReduce, qint32 iLevelMin, StructDrawXyPoint *pPoints,
                             quint32 ulCapacity, const qint64 *ptTimes = nullptr, qint64 iGapLimit = 0);

// The one gap rule of live and stored samples: two samples further apart
// than this (ms) were not measured in between, and the curve breaks there.
// Three times the samples' usual spacing (the median), at least 1000 ms;
// fewer than two samples have no gap (0).
qint64 XyCurves_GapLimit(const qint64 *ptTimes, quint32 ulSamples);
