// Runs the regenerate of a measurement database on a worker thread with a
// connection of its own, so the viewer stays responsive; reports progress
// and the result through queued signals, and can be cancelled.
#pragma once

#include "SQLregenerate.h"

#include <QThread>
#include <atomic>

class QSqlRegenerateThread : public QThread
{
  Q_OBJECT
public:
  explicit QSqlRegenerateThread(QObject *pclParent = nullptr);
  ~QSqlRegenerateThread() override;

  // false while one is still running.
  bool Start(const QString &clstrFile);
  // Ends the work at its next step; nothing is written then.
  void Cancel() { m_bCancel = true; }
  // Cancels and waits for the thread.
  void Stop();

signals:
  void Signal_Regenerate_Progress(int iPercent);
  void Signal_Regenerate_Done(StructSqlRegenerateResult stResult);

protected:
  void run() override;

private:
  QString m_clstrFile;
  std::atomic<bool> m_bCancel{false};
};

Q_DECLARE_METATYPE(StructSqlRegenerateResult)
