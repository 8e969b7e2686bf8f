// Codes shared across the recorder: status report actions and results, the
// job states, and the events and commands of the scheduler's worker thread.
#pragma once

// The component a status report is about; each keeps its own standing error.
enum EnumCardevoRecordAction
{
  RecordAction_DriverSearch = 0,  // device search; also the clear-error command
  RecordAction_Internal = 2,      // start, driver binding, worker failures, link set-up
  RecordAction_Configuration = 3, // configuration reload, TCP server opening
  RecordAction_SaveResult = 4,    // result files
  RecordAction_CleanUp = 5,       // result-file clean-up
  RecordAction_Job = 6,           // job start, stop and state
  RecordAction_Exit = 7,          // the final report of the program
  RecordAction_None = 8           // a message without an action
};
constexpr int RecordActionCount = 8; // actions that keep an error text: 0 to 7

enum EnumCardevoRecordResult
{
  RecordResult_Ok = 0,
  RecordResult_Error = -1
};

enum EnumRecordJobState
{
  JobState_NoSdr = 0,  // waits for its receiver
  JobState_Loaded = 1, // loaded, not yet scheduled
  JobState_Ready = 2,
  JobState_Running = 3,
  JobState_Failed = 4 // not scheduled again until reloaded
};

// Events of the worker's event set, created in this order: a lower index wins.
enum EnumSchedulerEvent
{
  SchedulerEvent_Stop = 0,
  SchedulerEvent_Unused = 1, // created, never set
  SchedulerEvent_ReloadConfig = 2,
  SchedulerEvent_Results = 3,
  SchedulerEvent_DriverEvents = 4,
  SchedulerEvent_SearchResults = 5,
  SchedulerEvent_ReceiveData = 6,
  SchedulerEvent_Commands = 7,
  SchedulerEvent_WatchDog = 8,
  SchedulerEvent_Count = 9
};

// Entries of the worker's command queue; other values are taken and ignored.
enum EnumSchedulerCommand
{
  SchedulerCommand_SendState = 1,
  SchedulerCommand_OpenStream = 2, // the TCP server is (re)opened in the main thread
  SchedulerCommand_ClearError = 3
};
