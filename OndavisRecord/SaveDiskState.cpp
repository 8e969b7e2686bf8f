#include "SaveDiskState.h"

#include <utility>

CSaveDiskState::StructStep CSaveDiskState::Raw_Step(EnumState eState, EnumEvent eEvent, const StructFacts &stFacts)
{
  StructStep stStep;
  stStep.eNext = eState;
  switch (eEvent)
  {
  case Event_Record:
    if (eState == State_Writing || stFacts.bPauseOver || stFacts.bRoomBack)
    {
      stStep.eNext = State_Writing;
      stStep.bTry = true;
    }
    else if (stFacts.bConfig)
      stStep.bEndFile = true;
    else
      stStep.ullLost = 1;
    break;
  case Event_Written:
    stStep.eNext = State_Writing;
    stStep.bTell = true;
    break;
  case Event_Failed:
  case Event_Failed_Full:
    stStep.eNext = eEvent == Event_Failed ? State_Paused : State_Full;
    if (!stFacts.bHeld)
    {
      if (stFacts.bConfig)
        stStep.bEndFile = true;
      else
        stStep.ullLost = 1;
    }
    break;
  case Event_Closed_Lost:
    stStep.ullLost = stFacts.ullClosed;
    break;
  case Event_Stop:
    stStep.eNext = State_Writing;
    stStep.bTell = true;
    break;
  }
  return stStep;
}

CSaveDiskState::StructOutcome CSaveDiskState::Feed(EnumEvent eEvent, StructFacts stFacts, qint64 tNow,
                                                   const std::function<bool()> &fnHasRoom)
{
  if (eEvent == Event_Record && m_eState != State_Writing)
  {
    // A clock set back behind the failure would lengthen the pause by the
    // step: it is over then, and a failing try begins a new one.
    stFacts.bPauseOver = tNow >= m_tFailed + PauseMs || tNow < m_tFailed;
    // Reading the free space costs a system call or more; a clock that went
    // back reads it again.
    const bool bReadDue = tNow < m_tRoomRead || tNow - m_tRoomRead >= RoomReadMs;
    if (!stFacts.bPauseOver && m_eState == State_Full && fnHasRoom && bReadDue)
    {
      m_tRoomRead = tNow;
      stFacts.bRoomBack = fnHasRoom();
    }
  }
  StructOutcome stOutcome;
  stOutcome.stStep = Raw_Step(m_eState, eEvent, stFacts);
  if (eEvent == Event_Failed || eEvent == Event_Failed_Full)
  {
    m_tFailed = tNow;
    m_tRoomRead = tNow;
  }
  m_ullUntold += stOutcome.stStep.ullLost;
  if (stOutcome.stStep.bTell)
    stOutcome.ullTell = std::exchange(m_ullUntold, 0);
  m_eState = stOutcome.stStep.eNext;
  return stOutcome;
}
