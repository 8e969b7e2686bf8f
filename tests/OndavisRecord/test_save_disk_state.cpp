// The result saver's full-disk state machine: every state against every
// event (the transition table of SaveDiskState.h), then the pause's clock,
// the room reads and the telling of losses as the saver feeds them.
#include "SaveDiskState.h"

#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_save_disk_state_cpp
{

namespace
{
using S = CSaveDiskState;

const char *StateName(S::EnumState eState)
{
  switch (eState)
  {
  case S::State_Writing:
    return "Writing";
  case S::State_Paused:
    return "Paused";
  case S::State_Full:
    return "Full";
  }
  return "?";
}

// An event as the saver sees it: the event and the facts that come with it.
struct Input
{
  const char *pszName;
  S::EnumEvent eEvent;
  S::StructFacts stFacts;
};

S::StructFacts Facts(bool bConfig, bool bHeld, quint64 ullClosed, bool bPauseOver, bool bRoomBack)
{
  S::StructFacts st;
  st.bConfig = bConfig;
  st.bHeld = bHeld;
  st.ullClosed = ullClosed;
  st.bPauseOver = bPauseOver;
  st.bRoomBack = bRoomBack;
  return st;
}

const Input Inputs[] = {
    {"result", S::Event_Record, Facts(false, false, 0, false, false)},
    {"configuration", S::Event_Record, Facts(true, false, 0, false, false)},
    {"result, pause over", S::Event_Record, Facts(false, false, 0, true, false)},
    {"result, room back", S::Event_Record, Facts(false, false, 0, false, true)},
    {"written", S::Event_Written, Facts(false, false, 0, false, false)},
    {"failed", S::Event_Failed, Facts(false, false, 0, false, false)},
    {"failed, held", S::Event_Failed, Facts(false, true, 0, false, false)},
    {"failed configuration", S::Event_Failed, Facts(true, false, 0, false, false)},
    {"failed full", S::Event_Failed_Full, Facts(false, false, 0, false, false)},
    {"failed full, held", S::Event_Failed_Full, Facts(false, true, 0, false, false)},
    {"closed with 3 held", S::Event_Closed_Lost, Facts(false, false, 3, false, false)},
    {"stop", S::Event_Stop, Facts(false, false, 0, false, false)},
};
constexpr int InputCount = int(sizeof(Inputs) / sizeof(Inputs[0]));

struct Expected
{
  S::EnumState eNext;
  bool bTry;
  quint64 ullLost;
  bool bEndFile;
  bool bTell;
};

TEST(SaveDiskState, EveryStateAgainstEveryEvent)
{
  constexpr S::EnumState W = S::State_Writing, P = S::State_Paused, F = S::State_Full;
  // One row per input above; columns: Writing, Paused, Full.
  const Expected aastTable[InputCount][3] = {
      // result: tried while writing, lost during a pause
      {{W, true, 0, false, false}, {P, false, 1, false, false}, {F, false, 1, false, false}},
      // configuration: never counted; during a pause the open file misses it
      {{W, true, 0, false, false}, {P, false, 0, true, false}, {F, false, 0, true, false}},
      // the pause is over: tried
      {{W, true, 0, false, false}, {W, true, 0, false, false}, {W, true, 0, false, false}},
      // room returned: tried
      {{W, true, 0, false, false}, {W, true, 0, false, false}, {W, true, 0, false, false}},
      // written: writing, the losses told
      {{W, false, 0, false, true}, {W, false, 0, false, true}, {W, false, 0, false, true}},
      // failed with room: the record lost
      {{P, false, 1, false, false}, {P, false, 1, false, false}, {P, false, 1, false, false}},
      // the writer holds it: not lost yet
      {{P, false, 0, false, false}, {P, false, 0, false, false}, {P, false, 0, false, false}},
      // configuration that did not reach the file: its file ends
      {{P, false, 0, true, false}, {P, false, 0, true, false}, {P, false, 0, true, false}},
      // failed without room
      {{F, false, 1, false, false}, {F, false, 1, false, false}, {F, false, 1, false, false}},
      {{F, false, 0, false, false}, {F, false, 0, false, false}, {F, false, 0, false, false}},
      // a close that lost what the writer held: counted, the state stays
      {{W, false, 3, false, false}, {P, false, 3, false, false}, {F, false, 3, false, false}},
      // stop: the losses told
      {{W, false, 0, false, true}, {W, false, 0, false, true}, {W, false, 0, false, true}},
  };
  for (int iInput = 0; iInput < InputCount; ++iInput)
    for (const S::EnumState eState : {W, P, F})
    {
      const Input &stInput = Inputs[iInput];
      SCOPED_TRACE(testing::Message() << StateName(eState) << " + " << stInput.pszName);
      const Expected &stWant = aastTable[iInput][eState];
      const S::StructStep stStep = S::Raw_Step(eState, stInput.eEvent, stInput.stFacts);
      EXPECT_STREQ(StateName(stStep.eNext), StateName(stWant.eNext));
      EXPECT_EQ(stStep.bTry, stWant.bTry);
      EXPECT_EQ(stStep.ullLost, stWant.ullLost);
      EXPECT_EQ(stStep.bEndFile, stWant.bEndFile);
      EXPECT_EQ(stStep.bTell, stWant.bTell);
    }
}

// A saver's life fed to the machine: the pause's minute, room read at most
// once a second and only for a pause without room, a clock set back, and
// every loss told once.
TEST(SaveDiskState, PauseClockRoomReadsAndTelling)
{
  constexpr qint64 T = 1772375840000; // a failure's time
  struct Row
  {
    const char *pszName;
    S::EnumEvent eEvent;
    S::StructFacts stFacts;
    qint64 tNow;
    bool bRoom; // what a room read answers
    S::EnumState eState;
    bool bTry;
    int iRoomReads; // during this step
    quint64 ullTell;
  };
  const S::StructFacts stResult = Facts(false, false, 0, false, false);
  const Row astRows[] = {
      {"writing", S::Event_Record, stResult, T - 1000, true, S::State_Writing, true, 0, 0},
      {"a failure with room", S::Event_Failed, stResult, T, true, S::State_Paused, false, 0, 0},
      {"room is not read in a pause with room", S::Event_Record, stResult, T + 30000, true, S::State_Paused, false, 0,
       0},
      {"the last moment of the pause", S::Event_Record, stResult, T + S::PauseMs - 1, true, S::State_Paused, false, 0,
       0},
      {"the pause is over", S::Event_Record, stResult, T + S::PauseMs, true, S::State_Writing, true, 0, 0},
      {"the try fails without room", S::Event_Failed_Full, stResult, T + S::PauseMs, false, S::State_Full, false, 0, 0},
      {"within the second of the failure: no read", S::Event_Record, stResult, T + S::PauseMs + 999, false,
       S::State_Full, false, 0, 0},
      {"a second later: read, still full", S::Event_Record, stResult, T + S::PauseMs + 1000, false, S::State_Full,
       false, 1, 0},
      {"within that second: no read", S::Event_Record, stResult, T + S::PauseMs + 1500, true, S::State_Full, false, 0,
       0},
      {"a second later: room is back", S::Event_Record, stResult, T + S::PauseMs + 2000, true, S::State_Writing, true,
       1, 0},
      {"written: seven losses told", S::Event_Written, stResult, T + S::PauseMs + 2000, true, S::State_Writing, false,
       0, 7},
      {"written again: nothing more to tell", S::Event_Written, stResult, T + S::PauseMs + 3000, true, S::State_Writing,
       false, 0, 0},
      {"a failure", S::Event_Failed, stResult, T + 200000, true, S::State_Paused, false, 0, 0},
      {"the clock set back an hour: tried at once", S::Event_Record, stResult, T + 200000 - 3600000, true,
       S::State_Writing, true, 0, 0},
      {"the file closes with 2 held", S::Event_Closed_Lost, Facts(false, false, 2, false, false), T + 200000 - 3600000,
       true, S::State_Writing, false, 0, 0},
      {"stop: three told", S::Event_Stop, stResult, T + 200000 - 3600000, true, S::State_Writing, false, 0, 3},
  };
  S clState;
  for (const Row &stRow : astRows)
  {
    SCOPED_TRACE(stRow.pszName);
    int iReads = 0;
    const S::StructOutcome stOutcome = clState.Feed(stRow.eEvent, stRow.stFacts, stRow.tNow,
                                                    [&]
                                                    {
                                                      ++iReads;
                                                      return stRow.bRoom;
                                                    });
    EXPECT_STREQ(StateName(clState.State()), StateName(stRow.eState));
    EXPECT_EQ(stOutcome.stStep.bTry, stRow.bTry);
    EXPECT_EQ(iReads, stRow.iRoomReads);
    EXPECT_EQ(stOutcome.ullTell, stRow.ullTell);
  }
  EXPECT_EQ(clState.Untold(), 0u);
}
} // namespace
} // namespace test_save_disk_state_cpp
