// Imports measurement files into the open measurement database in a worker
// thread: each file in one transaction, a few dozen records per step, progress
// every 80 ms and a plain-text report of what each file held.
//
// The object, its slots and its timer live in the owner's thread; the worker
// only reads the files and stores through the database session. A file whose
// records the database refuses, or whose import is stopped part-way, is rolled
// back whole, so that it can be imported again later.
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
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
    int iFiles = 0;     // files handed in
    int iFilesDone = 0; // files ended, in whatever way
    int iStored = 0;    // stored whole
    int iSkipped = 0;   // skipped as already stored
    int iDamaged = 0;   // unreadable, damaged or refused: not (or not wholly) stored
    quint64 ullMeasurements = 0; // measurements stored
  };
  StructProgress Progress() const;
  // The progress as the main window shows it while the import runs, and
  // the result once it has ended.
  QString ProgressText() const;
  QString ResultText() const;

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
  void Raw_End_Of_File(bool bRefused);
  void Raw_Rollback_File();
  void Raw_Reset();
  void Raw_Append_Report(const QString &clstrText);
  QString Raw_Take_Sql_Error();
  // One file ended: stored whole, skipped, or else damaged; with the
  // measurements of it that stay stored.
  void Raw_Count_File(bool bStored, bool bSkipped, quint64 ullMeasurements);

  QString m_clstrReport;
  int m_iId;
  std::unique_ptr<StructLoadThreadData> m_pstData;
  CSQLsession *m_pclSession;
  QString m_clstrMessage;
  StructProgress m_stProgress;
  mutable QMutex m_clMutex;       // pending files
  mutable QMutex m_clReportMutex; // report and message texts, progress
};
