/*
 * Moves the two limits of a level range to the next grid line or by a drag distance, then bounds
 * them. Buttons use a 10 dB grid and the wheel 5 dB, both through LevelRange_Up and
 * LevelRange_Down. The functions work on copies, so the caller has to store the result.
 */
#include "LevelRangeSteps.h"

namespace
{
// C++ division truncates towards zero, which is wrong for negative levels: -73 / 10 gives -7, and
// LevelRange_Up would return -60. Rounding down to -8 gives -70.
qint32 FloorDiv(qint32 lValue, qint32 lGrid)
{
  const qint32 lQuotient = lValue / lGrid;
  return (lValue % lGrid != 0 && (lValue < 0) != (lGrid < 0)) ? lQuotient - 1 : lQuotient;
}
} // namespace

qint32 LevelRange_Up(qint32 lValue, qint32 lGrid)
{
  return FloorDiv(lValue, lGrid) * lGrid + lGrid;
}

qint32 LevelRange_Down(qint32 lValue, qint32 lGrid)
{
  return -LevelRange_Up(-lValue, lGrid);
}

StructLevelRange LevelRange_Button(int iButton, StructLevelRange st)
{
  const qint32 M = st.lMax;
  const qint32 m = st.lMin;
  switch (iButton)
  {
  case 0:
    st.lMax = qMin(LevelRange_Up(M, 10), LEVEL_RANGE_TOP);
    break;
  case 1:
    // The minimum span wins over the grid: 0 over -23 lowers the top to -3, not -10.
    st.lMax = qMax(LevelRange_Down(M, 10), m + LEVEL_RANGE_SPAN);
    break;
  case 2:
    st.lMin = qMax(LevelRange_Down(m, 10), LEVEL_RANGE_BOTTOM);
    break;
  case 3:
    st.lMin = qMin(LevelRange_Up(m, 10), M - LEVEL_RANGE_SPAN);
    break;
  case 4:
    st.lMax = qMin(LevelRange_Up(M, 10), LEVEL_RANGE_TOP);
    // Measured from the new top: 85 over 60 becomes 87 over 67, as 70 would leave only 17 dB.
    st.lMin = qMin(LevelRange_Up(m, 10), st.lMax - LEVEL_RANGE_SPAN);
    break;
  case 5:
    st.lMax = qMax(LevelRange_Down(M, 10), m + LEVEL_RANGE_SPAN);
    st.lMin = qMax(LevelRange_Down(m, 10), LEVEL_RANGE_BOTTOM);
    break;
  default:
    break;
  }
  return st;
}

StructLevelRange LevelRange_WheelColumn(bool bUp, StructLevelRange st)
{
  const qint32 M = st.lMax;
  const qint32 m = st.lMin;
  if (bUp)
  {
    st.lMax = qMin(LevelRange_Up(M, 5), LEVEL_RANGE_TOP);
    st.lMin = qMin(LevelRange_Up(m, 5), st.lMax - LEVEL_RANGE_SPAN);
  }
  else
  {
    st.lMax = qMax(LevelRange_Down(M, 5), m + LEVEL_RANGE_SPAN);
    st.lMin = qMax(LevelRange_Down(m, 5), LEVEL_RANGE_BOTTOM);
  }
  return st;
}

StructLevelRange LevelRange_WheelZoom(bool bUp, StructLevelRange st)
{
  const qint32 M = st.lMax;
  const qint32 m = st.lMin;
  if (bUp)
  {
    st.lMax = qMax(LevelRange_Down(M, 5), m + LEVEL_RANGE_SPAN);
    st.lMin = qMin(LevelRange_Up(m, 5), st.lMax - LEVEL_RANGE_SPAN);
  }
  else
  {
    st.lMax = qMin(LevelRange_Up(M, 5), LEVEL_RANGE_TOP);
    st.lMin = qMax(LevelRange_Down(m, 5), LEVEL_RANGE_BOTTOM);
  }
  return st;
}

StructLevelRange LevelRange_Drag(qint32 lDb, StructLevelRange st)
{
  // A range that already lies beyond a limit is not pushed further out.
  if (lDb > 0)
    lDb = qMin(lDb, qMax(0, st.lMin - LEVEL_RANGE_BOTTOM));
  else if (lDb < 0)
    lDb = qMax(lDb, qMin(0, st.lMax - LEVEL_RANGE_TOP));
  // One cut step serves both ends, so the span survives: with the bottom at -160, a drag of 10
  // moves both by 7.
  st.lMin -= lDb;
  st.lMax -= lDb;
  return st;
}

StructLevelRange LevelRange_Reference(qint32 lReference, qint32 lRange)
{
  StructLevelRange st;
  st.lMax = lReference;
  // Only the bottom is bounded: reference -100 with range 80 ends at -167, not -180.
  st.lMin = qMax(LEVEL_RANGE_BOTTOM, lReference - lRange);
  return st;
}
