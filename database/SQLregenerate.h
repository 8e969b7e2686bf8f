// Recomputes the summaries of a measurement database (time spans of
// locations, records and files, the hour tables) from its measurement
// tables. A few grouped reads per location instead of one scan per file, so
// a database of a million measurements takes seconds. Knows nothing of
// threads: a worker runs it and may cancel it between steps.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <atomic>
#include <functional>

class CSQLsession;

struct StructSqlRegenerateResult
{
  QString clstrReport; // one line per failure; empty when all went well
  QString clstrDone;   // what was regenerated, for the status bar
  bool bOk = true;
  bool bCancelled = false; // nothing was written then
};

class CSQLregenerate
{
  Q_DECLARE_TR_FUNCTIONS(CSQLregenerate)
public:
  // Progress 0..100 goes to pfProgress (from the calling thread); a set
  // *pbCancel ends the work at the next step, before anything is written.
  CSQLregenerate(const std::atomic<bool> *pbCancel, std::function<void(int)> pfProgress);

  // Works on an open session (a connection of the calling thread). All
  // summaries are written in one transaction: either every one or none.
  StructSqlRegenerateResult Run(CSQLsession &clSession);
  // Opens clstrFile on a connection of its own in the calling thread.
  StructSqlRegenerateResult Run(const QString &clstrFile);
  // How long the start waits for a write lock that another connection
  // holds before it gives up.
  void SetBusyWaitLimit(int iMilliseconds) { m_iBusyLimitMs = iMilliseconds; }
  // The line that tells what a run has regenerated.
  static QString DoneText(int iLocations, int iRecords, int iFiles);

private:
  bool Raw_Cancelled() const { return m_pbCancel && m_pbCancel->load(); }
  void Raw_Progress(int iStep, int iSteps) const;

  const std::atomic<bool> *m_pbCancel;
  std::function<void(int)> m_pfProgress;
  int m_iBusyLimitMs = 60000;
};
