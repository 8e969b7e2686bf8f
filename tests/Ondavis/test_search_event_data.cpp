// The search/event record: defaults, comparison to a hundredth of the
// tolerances, and copying that keeps the destination's lines when the source
// has none.
#include "SearchEventData.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace test_search_event_data_cpp
{

namespace
{
// Records are 10 kB; keep them off the stack.
std::unique_ptr<StructSearchEventData> NewRecord()
{
  return std::make_unique<StructSearchEventData>();
}

// Two points on each line and a line job, as the document makes them.
void GiveLines(StructSearchEventData &stRecord, quint32 ulJobNr, float fLevel)
{
  // Only the first two points of each line are written; later array elements keep what they held.
  // With a level of -60 the upper line runs from -60 to -55 and the lower one stays at -80.
  StructSearchSettingsData &st = stRecord.stSettings;
  st.ulLineJobNr = ulJobNr;
  st.usUpperCount = 2;
  st.asUpperBin[0] = 10;
  st.afUpperLevel[0] = fLevel;
  st.asUpperBin[1] = 20;
  st.afUpperLevel[1] = fLevel + 5.0f;
  st.usLowerCount = 2;
  st.asLowerBin[0] = 0;
  st.afLowerLevel[0] = fLevel - 20.0f;
  st.asLowerBin[1] = 4095;
  st.afLowerLevel[1] = fLevel - 20.0f;
}

// Fills both event parts. The numbers and the time depend on ulNr, while tolerance and trigger are
// fixed, so two events made here differ in identity but not in their criteria: 5 gives assignment
// 1005 and 77 gives 1077.
void GiveEvent(StructSearchEventData &stRecord, quint32 ulNr, const char *pszName)
{
  StructMonitorEventCfg &stCfg = stRecord.stEventCfg;
  // A version other than zero is what tells a filled event part from the empty one of a new
  // record; the same goes for the assignment below.
  stCfg.ulVersion = 2;
  stCfg.EventCfgNr = ulNr;
  std::snprintf(stCfg.szName, sizeof stCfg.szName, "%s", pszName);
  stCfg.EventCfgType = EventCfgType_SpectrumTolerance;
  stCfg.stTolerance.bUpperActive = 1;
  stCfg.stTolerance.fUpperTolLevel = 3.0f;
  StructMonitorAssignEvent &stAssign = stRecord.stAssignEvent;
  stAssign.ulVersion = 1;
  stAssign.AssignEventNr = ulNr + 1000;
  stAssign.AddTime = 1700000000000 + ulNr;
  stAssign.LocationNr = 7;
  stAssign.EventCfgNr = ulNr;
  stAssign.AssignRecordNr = 101;
  stAssign.ucTriggerMode = AssignTrigger_Window;
  stAssign.uTrigger.stWindow.ulWindow = 60;
  stAssign.uTrigger.stWindow.ulCount = 3;
}

TEST(SearchEventData, ConstructionGivesTheSearchDefaultsWithoutLinesOrEvent)
{
  const auto pRecord = NewRecord();
  const StructSearchSettingsData &st = pRecord->stSettings;
  EXPECT_EQ(st.szName[0], '\0');
  EXPECT_EQ(st.UpperLine_Active, 1);
  EXPECT_FLOAT_EQ(st.UpperLine_ToleranceY, 3.0f);
  EXPECT_FLOAT_EQ(st.UpperLine_ToleranceX, 5000.0f);
  EXPECT_FLOAT_EQ(st.UpperLine_Misalign, 2500.0f);
  EXPECT_EQ(st.LowerLine_Active, 0);
  EXPECT_FLOAT_EQ(st.LowerLine_ToleranceY, 0.0f);
  EXPECT_FLOAT_EQ(st.LowerLine_ToleranceX, 2500.0f);
  EXPECT_FLOAT_EQ(st.LowerLine_Misalign, 0.0f);
  EXPECT_FLOAT_EQ(st.FftResolution, 500.0f);
  EXPECT_EQ(st.ulLineJobNr, 0u);
  EXPECT_EQ(st.usUpperCount, 0);
  EXPECT_EQ(st.usLowerCount, 0);
  for (int i = 0; i < SEARCH_LINE_POINTS; ++i)
  {
    // Unused points hold FLT_MAX and bin 0. An assertion ends the test at the first wrong element,
    // and the printed index tells which one it was.
    ASSERT_EQ(st.afUpperLevel[i], FLT_MAX) << i;
    ASSERT_EQ(st.afLowerLevel[i], FLT_MAX) << i;
    ASSERT_EQ(st.asUpperBin[i], 0) << i;
    ASSERT_EQ(st.asLowerBin[i], 0) << i;
  }
  EXPECT_EQ(pRecord->stEventCfg.ulVersion, 0u);
  EXPECT_EQ(pRecord->stAssignEvent.ulVersion, 0u);
}

// Clear removes the line job, the counts and the points, but nothing the user would have to enter
// again as criteria. The values set first differ from the defaults, so a reset to defaults would
// be noticed.
TEST(SearchEventData, ClearEmptiesTheLinesAndKeepsNameAndCriteria)
{
  auto pRecord = NewRecord();
  std::strcpy(pRecord->stSettings.szName, "Band edge");
  pRecord->stSettings.UpperLine_ToleranceY = 6.5f;
  pRecord->stSettings.ulCompareFirstBin = 12;
  GiveLines(*pRecord, 101, -60.0f);
  pRecord->Clear();
  EXPECT_STREQ(pRecord->stSettings.szName, "Band edge");
  EXPECT_FLOAT_EQ(pRecord->stSettings.UpperLine_ToleranceY, 6.5f);
  EXPECT_EQ(pRecord->stSettings.ulCompareFirstBin, 12u);
  EXPECT_EQ(pRecord->stSettings.ulLineJobNr, 0u);
  EXPECT_EQ(pRecord->stSettings.usUpperCount, 0);
  EXPECT_EQ(pRecord->stSettings.usLowerCount, 0);
  // GiveLines had put -55 here and 4095 into the lower bin, so these two show that the arrays are
  // wiped and not only the counts.
  EXPECT_EQ(pRecord->stSettings.afUpperLevel[1], FLT_MAX);
  EXPECT_EQ(pRecord->stSettings.asLowerBin[1], 0);
}

// One change to a copy of a filled record, and whether the two still count as equal afterwards.
struct StructEqualCase
{
  const char *pszWhat;
  std::function<void(StructSearchEventData &)> fnChange;
  bool bEqual;
};

TEST(SearchEventData, IsEqualComparesTolerancesToAHundredthAndAllElseExactly)
{
  using R = StructSearchEventData;
  // The tolerance rows lie on both sides of half a hundredth: 3.004 still counts as 3.00, 3.006
  // does not. The FFT resolution and the points are compared exactly, so even one float step
  // matters there. A NaN level makes the records unequal, and points behind the count are ignored.
  // Event criteria count only while both records have the event part; its numbers and names never
  // do.
  const StructEqualCase astCases[] = {
      {"nothing changed", [](R &) {}, true},
      {"name", [](R &r) { std::strcpy(r.stSettings.szName, "Other"); }, true},
      {"upper level tolerance +0.004", [](R &r) { r.stSettings.UpperLine_ToleranceY += 0.004f; }, true},
      {"upper level tolerance +0.006", [](R &r) { r.stSettings.UpperLine_ToleranceY += 0.006f; }, false},
      {"upper frequency tolerance +0.004", [](R &r) { r.stSettings.UpperLine_ToleranceX += 0.004f; }, true},
      {"upper frequency tolerance +0.006", [](R &r) { r.stSettings.UpperLine_ToleranceX += 0.006f; }, false},
      {"upper misalign -0.004", [](R &r) { r.stSettings.UpperLine_Misalign -= 0.004f; }, true},
      {"upper misalign -0.006", [](R &r) { r.stSettings.UpperLine_Misalign -= 0.006f; }, false},
      {"lower level tolerance +0.004", [](R &r) { r.stSettings.LowerLine_ToleranceY += 0.004f; }, true},
      {"lower level tolerance +0.006", [](R &r) { r.stSettings.LowerLine_ToleranceY += 0.006f; }, false},
      {"lower frequency tolerance +0.004", [](R &r) { r.stSettings.LowerLine_ToleranceX += 0.004f; }, true},
      {"lower frequency tolerance +0.006", [](R &r) { r.stSettings.LowerLine_ToleranceX += 0.006f; }, false},
      {"lower misalign +0.004", [](R &r) { r.stSettings.LowerLine_Misalign += 0.004f; }, true},
      {"lower misalign +0.006", [](R &r) { r.stSettings.LowerLine_Misalign += 0.006f; }, false},
      {"FFT resolution +0.001", [](R &r) { r.stSettings.FftResolution += 0.001f; }, false},
      {"FFT resolution by one float step",
       [](R &r) { r.stSettings.FftResolution = std::nextafter(r.stSettings.FftResolution, 0.0f); }, false},
      {"event flag", [](R &r) { r.stSettings.ucEventFlag = 1; }, false},
      {"upper active", [](R &r) { r.stSettings.UpperLine_Active = 0; }, false},
      {"lower active", [](R &r) { r.stSettings.LowerLine_Active = 1; }, false},
      {"compare first bin", [](R &r) { r.stSettings.ulCompareFirstBin = 5; }, false},
      {"compare end bin", [](R &r) { r.stSettings.ulCompareEndBin = 500; }, false},
      {"line job", [](R &r) { r.stSettings.ulLineJobNr = 102; }, false},
      {"upper point count", [](R &r) { r.stSettings.usUpperCount = 1; }, false},
      {"lower point count", [](R &r) { r.stSettings.usLowerCount = 3; }, false},
      {"upper point level", [](R &r) { r.stSettings.afUpperLevel[1] += 0.001f; }, false},
      {"upper point bin", [](R &r) { r.stSettings.asUpperBin[1] = 21; }, false},
      {"lower point level", [](R &r) { r.stSettings.afLowerLevel[0] -= 0.001f; }, false},
      {"lower point bin", [](R &r) { r.stSettings.asLowerBin[0] = 1; }, false},
      {"a point level that is not a number", [](R &r) { r.stSettings.afUpperLevel[0] = NAN; }, false},
      {"a point beyond the count", [](R &r) { r.stSettings.afUpperLevel[2] = -1.0f; }, true},
      {"event numbers, names and links", [](R &r) { GiveEvent(r, 77, "Renamed"); }, true},
      {"event trigger count", [](R &r) { r.stAssignEvent.uTrigger.stWindow.ulCount = 4; }, false},
      {"event configuration tolerance", [](R &r) { r.stEventCfg.stTolerance.fUpperTolLevel = 4.0f; }, false},
      {"event configuration dropped", [](R &r) { std::memset(&r.stEventCfg, 0, sizeof r.stEventCfg); }, true},
      {"event assignment dropped", [](R &r) { std::memset(&r.stAssignEvent, 0, sizeof r.stAssignEvent); }, true},
  };
  for (const StructEqualCase &stCase : astCases)
  {
    auto pA = NewRecord();
    GiveLines(*pA, 101, -60.0f);
    // Both records need an event to begin with, otherwise the rows that change a trigger or a
    // tolerance would compare against an empty part.
    GiveEvent(*pA, 5, "Band edge");
    auto pB = NewRecord();
    // A byte copy makes the two records identical in every field without relying on CopyFrom,
    // which leaves out the name. The cast to void * tells the compiler that overwriting the object
    // this way is intended.
    std::memcpy(static_cast<void *>(pB.get()), pA.get(), sizeof(StructSearchEventData));
    stCase.fnChange(*pB);
    EXPECT_EQ(pA->IsEqual(*pB), stCase.bEqual) << stCase.pszWhat;
    // The result must not depend on which record is asked; this matters most for the rows where
    // only one side has lost its event.
    EXPECT_EQ(pB->IsEqual(*pA), stCase.bEqual) << stCase.pszWhat << " (reversed)";
  }
}

TEST(SearchEventData, IsEqualReadsNoMorePointsThanTheListsHold)
{
  auto pA = NewRecord();
  auto pB = NewRecord();
  for (auto *p : {pA.get(), pB.get()})
  {
    // One count is far beyond the arrays and the other just one too many, which catches a limit
    // that is off by one. Following 60000 literally would read outside the record.
    p->stSettings.usUpperCount = 60000;
    p->stSettings.usLowerCount = 385;
  }
  // Counts beyond the arrays compare the 384 points they hold.
  EXPECT_TRUE(pA->IsEqual(*pB));
  // A change in the very last element must still be found, so the limit may not cut off valid
  // points either.
  pB->stSettings.afLowerLevel[SEARCH_LINE_POINTS - 1] = -3.0f;
  EXPECT_FALSE(pA->IsEqual(*pB));
}

TEST(SearchEventData, CopyFromALineJobZeroKeepsTheDestinationLinesButReportsTheChange)
{
  auto pDestination = NewRecord();
  std::strcpy(pDestination->stSettings.szName, "Mine");
  GiveLines(*pDestination, 101, -60.0f);
  // This source keeps line job 0, which marks it as having no lines, while its criteria and event
  // are filled with values unlike those of the destination.
  auto pSource = NewRecord();
  std::strcpy(pSource->stSettings.szName, "Theirs");
  pSource->stSettings.UpperLine_ToleranceY = 9.0f;
  pSource->stSettings.ulCompareFirstBin = 3;
  pSource->stSettings.ulCompareEndBin = 30;
  pSource->stSettings.LowerLine_Active = 1;
  pSource->stSettings.ucEventFlag = 2;
  GiveEvent(*pSource, 9, "Event");

  // The return value tells whether the criteria changed; here the upper tolerance alone goes from
  // 3 to 9.
  EXPECT_TRUE(pDestination->CopyFrom(*pSource));
  const StructSearchSettingsData &st = pDestination->stSettings;
  EXPECT_STREQ(st.szName, "Mine");
  EXPECT_FLOAT_EQ(st.UpperLine_ToleranceY, 9.0f);
  EXPECT_EQ(st.ulCompareFirstBin, 3u);
  EXPECT_EQ(st.ulCompareEndBin, 30u);
  EXPECT_EQ(st.LowerLine_Active, 1);
  EXPECT_EQ(st.ucEventFlag, 2);
  // Job, counts and points stay together as the destination had them: job 101, two points, and -60
  // + 5 = -55 for the second upper level.
  EXPECT_EQ(st.ulLineJobNr, 101u);
  EXPECT_EQ(st.usUpperCount, 2);
  EXPECT_FLOAT_EQ(st.afUpperLevel[1], -55.0f);
  EXPECT_EQ(st.asLowerBin[1], 4095);
  EXPECT_EQ(pDestination->stEventCfg.EventCfgNr, 9u);
  EXPECT_EQ(pDestination->stAssignEvent.AssignEventNr, 1009u);

  // The same criteria again: nothing changes.
  auto pSame = NewRecord();
  // The copy carries the lines and the event too, so this covers a source with line job 101 that
  // brings nothing new.
  std::memcpy(static_cast<void *>(pSame.get()), pDestination.get(), sizeof(StructSearchEventData));
  EXPECT_FALSE(pDestination->CopyFrom(*pSame));
}

TEST(SearchEventData, CopyFromWithLinesTakesThemAndNeverTheName)
{
  auto pDestination = NewRecord();
  std::strcpy(pDestination->stSettings.szName, "Mine");
  GiveLines(*pDestination, 101, -60.0f);
  auto pSource = NewRecord();
  std::strcpy(pSource->stSettings.szName, "Theirs");
  GiveLines(*pSource, 202, -40.0f);
  // The job number decides for both lines together. As it is not zero, the empty lower line is
  // taken over as well and replaces the two points of the destination; keeping them would mix the
  // lines of jobs 101 and 202.
  pSource->stSettings.usLowerCount = 0;

  EXPECT_TRUE(pDestination->CopyFrom(*pSource));
  EXPECT_STREQ(pDestination->stSettings.szName, "Mine");
  EXPECT_EQ(pDestination->stSettings.ulLineJobNr, 202u);
  EXPECT_FLOAT_EQ(pDestination->stSettings.afUpperLevel[0], -40.0f);
  EXPECT_EQ(pDestination->stSettings.usLowerCount, 0);
  // Equal although one is still named Mine and the other Theirs, since the comparison skips the
  // name. That is why copying once more reports no change; otherwise each copy would look like a
  // new one.
  EXPECT_TRUE(pDestination->IsEqual(*pSource));
  EXPECT_FALSE(pDestination->CopyFrom(*pSource));
}

} // namespace
} // namespace test_search_event_data_cpp
