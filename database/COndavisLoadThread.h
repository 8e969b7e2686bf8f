// Imports measurement files into the open measurement database in a worker
// thread: each file in one transaction, a few dozen records per step, progress
// every 80 ms and a plain-text report of what each file held.
//
// The object, its slots and its timer live in the owner's thread; the worker
// only reads the files and stores through the database session. A file whose
// records the database refuses, or whose import is stopped part-way, is rolled
// back whole, so that it can be imported again later.
#pragma once

#include "SQLadd.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <memory>

class CSQLsession;
class CVirtualMonitorFileFormat;
struct StructLoadThreadData;

class COndavisLoadThread : public QThread
{
  Q_OBJECT
public:
  // iId is the handle every signal carries (1 for the file import).
  COndavisLoadThread(QObject *pclParent, CSQLsession *pclSession, int iId);
  ~COndavisLoadThread() override;

  int Id() const { return m_iId; }
  // The import report; read it when the thread has signalled its end.
  QString ReportText() const;
  // Why the last start failed; empty when it did not.
  QString MessageText() const;

  // What an import has done so far, over all files since its start.
  struct StructProgress
  {
    int iFiles = 0;              // files handed in
    int iFilesDone = 0;          // files ended, in whatever way
    int iStored = 0;             // stored whole (completed ones included)
    int iCompleted = 0;          // stored before in part, the rest added now
    int iSkipped = 0;            // skipped as already stored
    int iEmpty = 0;              // skipped as they hold no measurement
    int iBusy = 0;               // not stored: the database stayed locked by another program
    int iDamaged = 0;            // unreadable, damaged or refused: not (or not wholly) stored
    int iNotStored = 0;          // readable, but the database could not store it (full disk, I/O)
    QString clstrNotStored;      // why the first of those was not stored
    quint64 ullMeasurements = 0; // measurements stored (committed)
  };
  StructProgress Progress() const;
  // The progress as the main window shows it while the import runs, and
  // the result once it has ended.
  QString ProgressText() const { return ProgressText(Progress()); }
  QString ResultText() const { return ResultText(Progress()); }
  static QString ProgressText(const StructProgress &stProgress);
  static QString ResultText(const StructProgress &stProgress);
  // How long one file waits for a database that another program holds
  // locked before it is given up as busy (the wait is the worker's).
  void SetBusyWaitLimit(int iMilliseconds) { m_iBusyLimitMs = iMilliseconds; }

public slots:
  void StartThread(QStringList clstrFileNames);
  // Appends files to a running import, or starts one with them.
  void AppendToThread(QStringList clstrFileNames);
  // Imports the records of an opened stream instead of files.
  void StartThread(CVirtualMonitorFileFormat *pclLoadClass);
  void StopThread();
  void Slot_timeout_progress();

signals:
  void Signal_LoadThread_Message(uint ulHandle, QString clstrMsg, bool bThreadEnd);
  // 0 to 999 while importing, -1 at the end.
  void Signal_StatusBar_progressBar(uint ulHandle, int value);
  void Signal_Stop_From_Internal();

protected:
  void run() override;

private:
  void Raw_Start();
  // One step of at most 52 records; false when nothing is left to do.
  bool Raw_Load_Step();
  bool Raw_Open_Next_File();
  // Whether the file holds a measurement, an event or a summary (or can not
  // be read to its end, which the import itself reports).
  static bool Raw_Holds_Measurement(const QString &clstrFile);
  // Begins the file's transaction and stores its header.
  void Raw_Begin_File();
  // eRefused: why a record of the file was refused, SqlFailure_None if none.
  void Raw_End_Of_File(EnumSqlFailure eRefused, const QString &clstrReason);
  void Raw_Commit_File();
  // Counts the ended file and appends its report lines.
  void Raw_Finish_File(int eCount, const QString &clstrReason, bool bStatus);
  void Raw_Rollback_File();
  // Another program holds the database locked: the step in eWait is tried
  // again after a back-off. False when the file has waited long enough.
  bool Raw_Schedule_Retry(int eWait);
  bool Raw_Retry();
  void Raw_Give_Up_Busy(const QString &clstrReason);
  // How long the worker may wait for its events before the next step.
  int Raw_Wait_Ms() const;
  void Raw_Reset();
  void Raw_Append_Report(const QString &clstrText);
  QString Raw_Take_Sql_Error();
  // One file ended as eCount says; with the measurements of it that stay
  // stored.
  void Raw_Count_File(int eCount, quint64 ullMeasurements, const QString &clstrReason = QString());

  QString m_clstrReport;
  int m_iId;
  std::unique_ptr<StructLoadThreadData> m_pstData;
  CSQLsession *m_pclSession;
  QString m_clstrMessage;
  StructProgress m_stProgress;
  std::atomic<int> m_iBusyLimitMs{60000};
  mutable QMutex m_clMutex;       // pending files
  mutable QMutex m_clReportMutex; // report and message texts, progress
};
