/*
 * Sizes a capture in whole grid bins and counts the captures that cover the grid.
 */
#include "SweepGeometry.h"

#include <cmath>

namespace
{
// Relative rounding of the float products the planners work with.
constexpr double kWholeTolerance = 1.0e-6;
} // namespace

uint32_t SweepGeometry_StepBins(uint32_t uiGridBins, double dResolutionHz, double dUsableHz)
{
  // The negated comparisons reject NaN too.
  if (!(dResolutionHz > 0.0) || !(dUsableHz > 0.0))
    return 0;
  const double dHeld = dUsableHz / dResolutionHz;
  if (double(uiGridBins) <= dHeld * (1.0 + kWholeTolerance))
    return uiGridBins;
  const double dNearest = std::round(dHeld);
  // 2.9999999 bins count as 3; 2.9 falls through to 2.
  if (std::fabs(dHeld - dNearest) <= dNearest * kWholeTolerance)
    return uint32_t(dNearest);
  return uint32_t(std::floor(dHeld));
}

uint64_t SweepGeometry_Steps(uint32_t uiGridBins, uint32_t uiStepBins)
{
  if (uiStepBins == 0 || uiGridBins <= uiStepBins)
    return 1;
  // Rounds up: 10 bins by 4 take 3; 64 bits keep the sum from wrapping.
  return (uint64_t(uiGridBins) + uiStepBins - 1) / uiStepBins;
}
