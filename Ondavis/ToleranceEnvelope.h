// The staircase envelope a tolerance line is made of, and the per-bin
// merges of two lines. Plain functions over float arrays.
#pragma once

#include <QtGlobal>

struct StructEnvelopeJob
{
  quint32 ulCount;
  const float *pfInput;
  bool bUpper;
  qint32 lWindow;          // bins a block peak spreads to each side
  qint32 lMisalign;        // bins; shorter plateaus take their neighbour's level
  float fOffset;           // dB added (upper) or taken off (lower)
  float fPlateauTolerance; // dB
  float *pfOutput;         // ulCount values
};

// False, with nothing written, for fewer than two values, a null pointer or
// a window below 1.
bool Raw_Envelope(StructEnvelopeJob &stJob);

// dst[i] = max (min) of dst[i] and src[i] over the compared bins: all of
// [0, count) when first and end are both 0 or both all ones, else
// [first, min(end, count)); none when only first is all ones.
void Raw_Max_Range(quint32 ulCount, const float *pfSrc, float *pfDst, quint32 ulFirst, quint32 ulEnd);
void Raw_Min_Range(quint32 ulCount, const float *pfSrc, float *pfDst, quint32 ulFirst, quint32 ulEnd);

// Reduces a per-bin line (FLT_MAX where it has none) to at most
// SEARCH_LINE_POINTS points, every level change as two points one bin
// apart. False (count 0) when more points are needed or fewer than two
// bins are covered.
bool Raw_Reduce_Line(const float *pfLevel, quint32 ulCount, float *pfPointLevel, qint16 *psPointBin, quint16 &usPoints);
