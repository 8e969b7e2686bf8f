// Waits, off the GUI thread, until no other program holds a database file
// locked against writing, then says so once. Each try waits in SQLite's own
// busy handler, growing from a quarter second to two seconds.
#pragma once

#include <QString>
#include <QThread>
#include <atomic>

class QSqlBusyWait : public QThread
{
  Q_OBJECT
public:
  explicit QSqlBusyWait(QObject *pclParent = nullptr);
  ~QSqlBusyWait() override;

  // Starts waiting for clstrFile; a wait still running is stopped first.
  void Start(const QString &clstrFile);
  // Stops waiting without a signal.
  void Stop();
  QString FileName() const { return m_clstrFile; }

signals:
  // The file took a write lock (and gave it back at once), or it cannot be
  // read at all: the next open tells which.
  void Signal_BusyWait_Free(QString clstrFile);

protected:
  void run() override;

private:
  QString m_clstrFile;
  std::atomic<bool> m_bStop{false};
};
