// The level-axis changes of the diagram views as pure functions on whole dB:
// the six level buttons, the wheel over the level column or the plot, the
// right-button drag and the level-range dialog's result. Every result keeps
// the top at or below 87 dB, the bottom at or above -167 dB and the top at
// least 20 dB above the bottom, given a range that already did.
#pragma once

#include <QtGlobal>

constexpr qint32 LEVEL_RANGE_TOP = 87;
constexpr qint32 LEVEL_RANGE_BOTTOM = -167;
constexpr qint32 LEVEL_RANGE_SPAN = 20;

struct StructLevelRange
{
  qint32 lMin = 0; // dB
  qint32 lMax = 0; // dB
};

inline bool operator==(const StructLevelRange &a, const StructLevelRange &b)
{
  return a.lMin == b.lMin && a.lMax == b.lMax;
}
inline bool operator!=(const StructLevelRange &a, const StructLevelRange &b)
{
  return !(a == b);
}

// The next multiple of the grid strictly above or below the value:
// LevelUp(-73, 5) = -70, LevelUp(-70, 5) = -65, LevelDown(-73, 5) = -75.
qint32 LevelRange_Up(qint32 lValue, qint32 lGrid);
qint32 LevelRange_Down(qint32 lValue, qint32 lGrid);

// Buttons of the level column: 0 raise the top, 1 lower the top, 2 lower the
// bottom, 3 raise the bottom, 4 shift up, 5 shift down; others change nothing.
StructLevelRange LevelRange_Button(int iButton, StructLevelRange stRange);
// A wheel step over the level column: up shifts the range up, down shifts it down.
StructLevelRange LevelRange_WheelColumn(bool bUp, StructLevelRange stRange);
// A wheel step over the plot: up narrows the range by 5 dB at each end, down widens it.
StructLevelRange LevelRange_WheelZoom(bool bUp, StructLevelRange stRange);
// A drag by lDb whole dB (positive: the pointer moved up, the range moves
// down); the step is cut so that top and bottom always move together.
StructLevelRange LevelRange_Drag(qint32 lDb, StructLevelRange stRange);
// The level-range dialog's reference level and range below it.
StructLevelRange LevelRange_Reference(qint32 lReference, qint32 lRange);
