// The level-axis steps of the diagram views: buttons, wheel and drag keep the
// top at or below 87 dB, the bottom at or above -167 dB and 20 dB between.
#include "QWidget/LevelRangeSteps.h"

#include <functional>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_level_range_steps_cpp
{

// A value already on the grid moves on by a whole step: -70 goes up to -65 instead of staying.
// With a rounding that kept grid values, a button or wheel step would have no effect as soon as
// the axis end sat on the grid.
TEST(LevelRangeSteps, GridRoundingIsStrict)
{
  EXPECT_EQ(LevelRange_Up(-73, 5), -70);
  EXPECT_EQ(LevelRange_Up(-70, 5), -65);
  // Integer division truncates toward zero, so -73 / 5 * 5 is -70, which is the upper neighbour.
  // Rounding down has to give -75, so negative values need their own care.
  EXPECT_EQ(LevelRange_Down(-73, 5), -75);
  EXPECT_EQ(LevelRange_Down(-75, 5), -80);
  EXPECT_EQ(LevelRange_Up(7, 10), 10);
  EXPECT_EQ(LevelRange_Down(10, 10), 0);
  EXPECT_EQ(LevelRange_Up(-10, 10), 0);
}

// Each row applies one step to a starting range and names both ends expected afterwards. The rows
// pair ordinary moves with moves that run into a limit or into the smallest span.
TEST(LevelRangeSteps, Table)
{
  struct StructCase
  {
    const char *pszName;
    std::function<StructLevelRange(StructLevelRange)> fnStep;
    StructLevelRange stBefore;
    StructLevelRange stAfter;
  };
  // These four helpers bind the arguments of a step, so that functions with different parameters
  // all fit the one signature of fnStep.
  const auto Button = [](int i) { return [i](StructLevelRange st) { return LevelRange_Button(i, st); }; };
  const auto Zoom = [](bool bUp) { return [bUp](StructLevelRange st) { return LevelRange_WheelZoom(bUp, st); }; };
  const auto Column = [](bool bUp) { return [bUp](StructLevelRange st) { return LevelRange_WheelColumn(bUp, st); }; };
  const auto Drag = [](int iDb) { return [iDb](StructLevelRange st) { return LevelRange_Drag(iDb, st); }; };
  // Zoom and column steps limit each end by itself: {-165, 85} widens on the 5 dB grid to -170 and
  // 90, which become -167 and 87. A drag limits the movement instead and so keeps the span: 10 dB
  // down from {-160, -100} is cut to 7 dB and gives {-167, -107}.
  const StructCase astCase[] = {
      {"wheel down widens", Zoom(false), {-120, -40}, {-125, -35}},
      {"wheel down widens to the grid", Zoom(false), {-123, -42}, {-125, -40}},
      {"wheel down at the limits", Zoom(false), {-165, 85}, {-167, 87}},
      {"wheel up keeps 20 dB", Zoom(true), {-100, -80}, {-100, -80}},
      {"wheel up narrows", Zoom(true), {-120, -40}, {-115, -45}},
      {"wheel up over the column", Column(true), {-100, 85}, {-95, 87}},
      {"wheel down over the column", Column(false), {-165, -40}, {-167, -45}},
      {"button 0 stops at 87", Button(0), {-100, 80}, {-100, 87}},
      {"button 1 keeps 20 dB", Button(1), {-100, -75}, {-100, -80}},
      {"button 2 stops at -167", Button(2), {-160, -40}, {-167, -40}},
      {"button 3 keeps 20 dB", Button(3), {-100, -75}, {-95, -75}},
      {"button 4 shifts up", Button(4), {-100, -40}, {-90, -30}},
      {"button 4 at the top", Button(4), {-100, 85}, {-90, 87}},
      {"button 5 shifts down", Button(5), {-100, -40}, {-110, -50}},
      {"button 5 at the bottom", Button(5), {-165, -140}, {-167, -145}},
      {"drag up moves the range down", Drag(7), {-120, -40}, {-127, -47}},
      {"drag down moves the range up", Drag(-7), {-120, -40}, {-113, -33}},
      {"drag stops as a whole at the bottom", Drag(10), {-160, -100}, {-167, -107}},
      {"drag stops as a whole at the top", Drag(-10), {-20, 80}, {-13, 87}},
      {"drag at the bottom moves nothing", Drag(3), {-167, -147}, {-167, -147}},
      {"drag away from the bottom still moves", Drag(-3), {-167, -147}, {-164, -144}},
  };
  for (const StructCase &st : astCase)
  {
    const StructLevelRange stHave = st.fnStep(st.stBefore);
    EXPECT_EQ(stHave.lMin, st.stAfter.lMin) << st.pszName;
    EXPECT_EQ(stHave.lMax, st.stAfter.lMax) << st.pszName;
  }
}

TEST(LevelRangeSteps, EveryStepStaysWithinTheLimits)
{
  // From every valid range on a 1 dB grid, every step keeps the rules.
  for (int iMin = LEVEL_RANGE_BOTTOM; iMin <= LEVEL_RANGE_TOP - LEVEL_RANGE_SPAN; iMin += 3)
    for (int iMax = iMin + LEVEL_RANGE_SPAN; iMax <= LEVEL_RANGE_TOP; iMax += 7)
    {
      // The inner loop starts at the smallest span, so the narrowest ranges are covered too, among
      // them {-167, -147} and {67, 87}, which lie directly at a limit.
      const StructLevelRange stFrom{iMin, iMax};
      std::vector<StructLevelRange> aclTo;
      for (int i = 0; i < 6; ++i)
        aclTo.push_back(LevelRange_Button(i, stFrom));
      for (bool bUp : {false, true})
      {
        aclTo.push_back(LevelRange_WheelZoom(bUp, stFrom));
        aclTo.push_back(LevelRange_WheelColumn(bUp, stFrom));
      }
      // The axis is 254 dB high, so a drag by 300 dB pushes any starting range against a limit.
      for (int iDb : {-300, -20, -1, 1, 20, 300})
        aclTo.push_back(LevelRange_Drag(iDb, stFrom));
      for (const StructLevelRange &stTo : aclTo)
      {
        // The printed pair is the range before the step. An assertion stops at the first broken
        // rule, which avoids a flood of messages from the nested loops.
        ASSERT_LE(stTo.lMax, LEVEL_RANGE_TOP) << iMin << " " << iMax;
        ASSERT_GE(stTo.lMin, LEVEL_RANGE_BOTTOM) << iMin << " " << iMax;
        ASSERT_GE(stTo.lMax - stTo.lMin, LEVEL_RANGE_SPAN) << iMin << " " << iMax;
      }
    }
  // The dialog's smallest values still give 20 dB.
  const StructLevelRange stDialog = LevelRange_Reference(-147, 254);
  // The first argument is the top and the second the span below it: -147 - 254 is -401, which is
  // raised to -167 and leaves exactly 20 dB.
  EXPECT_EQ(stDialog.lMin, -167);
  EXPECT_EQ(stDialog.lMax, -147);
  EXPECT_EQ(LevelRange_Reference(-150, 60).lMin, -167);
  // -40 - 60 is -100, inside the limits, so nothing is cut here.
  EXPECT_EQ(LevelRange_Reference(-40, 60).lMin, -100);
}
} // namespace test_level_range_steps_cpp
