// Small shared steps of the document's spectrum analysis (peaks, tolerance
// lines, search).
#pragma once

#include "MonitorRecords.h"
#include "SearchSettings.h"

#include <cfloat>
#include <cstring>

// A spectrum of the kinds peaks and lines are made of (sub-kinds 1 to 5).
inline bool Analysis_IsSpectrum(const StructMonitorMeasurement &stMeasurement)
{
  return stMeasurement.ucSubKind >= MeasurementSubKind_SpectrumAvg &&
         stMeasurement.ucSubKind <= MeasurementSubKind_SpectrumFind;
}

// No line: every level FLT_MAX, nothing counted, the whole spectrum compared.
inline void Analysis_ResetLine(StructSearchLimitLine &stLine)
{
  std::memset(static_cast<void *>(&stLine), 0, sizeof(stLine));
  for (float &fValue : stLine.afValues)
    fValue = FLT_MAX;
  stLine.lFirstBin = -1;
  stLine.lLastBin = -1;
}
