/*
 * Tries to begin a write transaction on a worker thread until it succeeds or fails for a reason
 * other than a lock, then signals once. Start() and Stop() join the earlier run, so m_clstrFile
 * never changes under run().
 */
#include "QSqlBusyWait.h"

#include "SQLsession.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace
{
QAtomicInteger<quint32> g_ulWaitCounter;
} // namespace

QSqlBusyWait::QSqlBusyWait(QObject *pclParent) : QThread(pclParent)
{
}

QSqlBusyWait::~QSqlBusyWait()
{
  Stop();
}

void QSqlBusyWait::Start(const QString &clstrFile)
{
  Stop();
  m_clstrFile = clstrFile;
  m_bStop = false;
  start();
}

void QSqlBusyWait::Stop()
{
  // Can block for up to about two seconds, until the current try's busy timeout ends.
  m_bStop = true;
  wait();
}

void QSqlBusyWait::run()
{
  const QString clstrConnection =
      QStringLiteral("ondavis_busy_wait_%1").arg(g_ulWaitCounter.fetchAndAddRelaxed(1) + 1);
  bool bFree = false;
  {
    // This block destroys clDb and its queries before removeDatabase(), which needs the connection
    // unused.
    QSqlDatabase clDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), clstrConnection);
    clDb.setDatabaseName(m_clstrFile);
    int iWaitMs = 250;
    while (!m_bStop && !bFree)
    {
      clDb.close();
      // SQLite would make an empty database of a file gone meanwhile.
      if (!QFileInfo(m_clstrFile).isFile())
      {
        bFree = true;
        break;
      }
      // Options apply only on opening, hence the reopen for each timeout: 250, 500, 1000, then
      // 2000 ms.
      clDb.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(iWaitMs));
      if (!clDb.open())
      {
        bFree = true; // the open on the GUI thread reports why
        break;
      }
      QSqlQuery clQuery(clDb);
      if (clQuery.exec(QStringLiteral("BEGIN IMMEDIATE")))
      {
        clQuery.exec(QStringLiteral("ROLLBACK"));
        bFree = true;
      }
      else if (!SqlError_IsBusy(clQuery.lastError()))
        bFree = true;
      iWaitMs = std::min(iWaitMs * 2, 2000);
    }
    clDb.close();
  }
  QSqlDatabase::removeDatabase(clstrConnection);
  if (bFree && !m_bStop)
    emit Signal_BusyWait_Free(m_clstrFile);
}
