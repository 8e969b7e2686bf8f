// The result saver on a disk that refuses its writes, as one small state
// machine: the saver tells it what happened, it says whether a record is
// tried, what is counted lost and when the losses are told. It is the only
// place where the saver's thread counts a record lost.
//
// States
//   State_Writing  records go to the file.
//   State_Paused   a write or an open failed while the disk had room (a folder
//                  that can not be written, a quota): nothing is tried for
//                  PauseMs, then the next record tries again (at once when
//                  the clock was set back behind the failure).
//   State_Full     the same, begun without room on the disk: it also ends as
//                  soon as room returns (read at most once a second).
//   In either pause the writer may hold the refused block in its open file;
//   the try that ends the pause writes it first, after the disk pass when it
//   still finds no room.
//
// Transitions (Raw_Step)                           counted lost
//   any          --Failed-->       Paused            the record, unless the
//   any          --Failed_Full-->  Full              writer holds it
//   Paused/Full  --Record-->       itself            the record
//   Paused/Full  --Record-->       Writing, tried    -
//                   (the pause is over, or room returned)
//   Writing      --Record-->       Writing, tried    -
//   any          --Closed_Lost-->  itself            the records the writer
//                                                    held when its file closed
//   any          --Written-->      Writing           -; the losses are told
//   any          --Stop-->         Writing           -; the losses are told
// A configuration record is never counted: it is kept and every new file
// starts with it. Where it does not reach the open file (a pause, a failed
// write), that file ends and the next try begins a new one, so that no file
// holds results of a job it does not name.
#pragma once

#include <QtGlobal>
#include <functional>

class CSaveDiskState
{
public:
  static constexpr qint64 PauseMs = 60000;
  static constexpr qint64 RoomReadMs = 1000;

  enum EnumState
  {
    State_Writing,
    State_Paused,
    State_Full
  };
  enum EnumEvent
  {
    Event_Record,      // a record is to be written
    Event_Written,     // it reached the writer, after anything held before it
    Event_Failed,      // its write, or the open of its file, failed; the disk has room
    Event_Failed_Full, // the same without room on the disk
    Event_Closed_Lost, // the open file was closed while the device refused what the writer held
    Event_Stop         // the saver stops
  };
  // What the saver saw.
  struct StructFacts
  {
    bool bConfig = false;    // the record is configuration
    bool bHeld = false;      // Failed: the writer took the record before the device refused
    quint64 ullClosed = 0;   // Closed_Lost: the records the writer held
    bool bPauseOver = false; // Record during a pause: its time is up
    bool bRoomBack = false;  // Record during a pause: room was read and is there
  };
  struct StructStep
  {
    EnumState eNext = State_Writing;
    bool bTry = false;     // Record: write it
    bool bEndFile = false; // the open file misses a kept configuration record
    quint64 ullLost = 0;
    bool bTell = false; // the losses not told yet are told now
  };

  // The transition function: pure, see the table above.
  static StructStep Raw_Step(EnumState eState, EnumEvent eEvent, const StructFacts &stFacts);

  // One event at tNow (ms since the epoch). For a record during a pause the
  // machine finds out itself whether the pause is over, and in State_Full
  // asks fnHasRoom whether room returned. ullTell: the losses to tell now.
  struct StructOutcome
  {
    StructStep stStep;
    quint64 ullTell = 0;
  };
  StructOutcome Feed(EnumEvent eEvent, StructFacts stFacts, qint64 tNow,
                     const std::function<bool()> &fnHasRoom = std::function<bool()>());

  EnumState State() const { return m_eState; }
  bool Paused() const { return m_eState != State_Writing; }
  // Losses counted and not told yet.
  quint64 Untold() const { return m_ullUntold; }
  void Reset() { *this = CSaveDiskState(); }

private:
  EnumState m_eState = State_Writing;
  qint64 m_tFailed = 0;   // the pause's start
  qint64 m_tRoomRead = 0; // free space last read during the pause
  quint64 m_ullUntold = 0;
};
