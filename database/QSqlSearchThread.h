// Searches the stored measurements of one record assignment, forward or
// backward in time from a start, for the first one that breaks the upper or
// lower tolerance line. Works in windows of 30 s and at most 1000 rows, so
// the database's mutex is never held long; a stop or progress request is
// served between windows.
//
// The object, its slots and its timer live in the owner's thread. Every
// database call of the worker holds the session's mutex.
#pragma once

#include "SearchSettings.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <functional>
#include <memory>

class CSQLget;
class CSQLsession;
struct StructMonitorMeasurement;
struct StructSearchThreadData;

class QSqlSearchThread : public QThread
{
  Q_OBJECT
public:
  QSqlSearchThread(CSQLsession *pclSession, uint ulHandle, QObject *pclParent = nullptr);
  ~QSqlSearchThread() override;

  // The outcome in words (empty after a hit), or why a start failed.
  QString MessageText() const;
  // The hit of the last search; read it after the result signal.
  StructSearchHit Hit() const;

public slots:
  // tMSecsSinceEpoch is the first time searched (inclusive); the job searched
  // is the settings' job of location ulLocationNr.
  void StartThread(StructSearchSettingsData stSearchSettings, uint ulLocationNr, qlonglong tMSecsSinceEpoch,
                   bool bForwardDirection);
  void StopThread();
  void Slot_timeout_progress();

signals:
  void Signal_SearchThread_Message(uint ulHandle, QString clstrMsg, bool bThreadEnd);
  // The time of the hit, or -1.
  void Signal_SearchThread_Result(qlonglong tMSecsSinceEpoch);
  // 0 to 999 while searching, -1 at the end.
  void Signal_StatusBar_progressBar(uint ulHandle, int value);
  void Signal_Stop_From_Internal();
  void Signal_SearchThread_Stop();

protected:
  void run() override;

private:
  void Raw_Reset();
  // One window (and the skip over empty stretches); true when the search
  // is over.
  bool Raw_Search_Window();
  // Tests one measurement against both lines; true for a hit.
  bool Raw_Check_Limits(const StructMonitorMeasurement &stMeasurement);
  int Raw_Progress() const;
  // Runs fnRead under the session's mutex. While another program's lock
  // makes it fail busy it waits (the mutex released, progress served, a stop
  // ends it) and tries again, saying once that it waits: the GUI's short
  // busy time-out is no reason to give up. False when the read failed for
  // another reason (clstrError says why) or stayed busy past the limit, or
  // when a stop came (pbStopped set).
  bool Raw_Read_Waiting(const std::function<bool(CSQLget &)> &fnRead, QString &clstrError, bool *pbStopped);
  void Raw_Set_Message(const QString &clstrText);

  CSQLsession *m_pclSession;
  uint m_ulHandle;
  std::unique_ptr<StructSearchThreadData> m_pstData;
  QString m_clstrMessage;
  mutable QMutex m_clMutex; // parameters and message text
};
