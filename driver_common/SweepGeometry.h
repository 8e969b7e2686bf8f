#pragma once
// How one job's grid of points is covered by captures: the grid bins one
// capture measures and the number of captures (sweep steps) a sweep takes.
// One rule for every driver plug-in, so that no geometry a job can have
// leaves a grid bin that no capture reaches.

#include <cstdint>

// Grid bins one capture measures, for a grid of uiGridBins bins of
// dResolutionHz each and a capture whose usable width is dUsableHz: the whole
// grid when it fits, else the whole bins the usable width holds. A product
// such as bins x resolution / resolution in floating point can land just below
// the whole number; within rounding it counts as that number, so the grid's
// last bin is never lost to it.
uint32_t SweepGeometry_StepBins(uint32_t uiGridBins, double dResolutionHz, double dUsableHz);

// Captures of uiStepBins bins each that cover uiGridBins bins (at least 1).
uint64_t SweepGeometry_Steps(uint32_t uiGridBins, uint32_t uiStepBins);
