#include "SqlReadWaiting.h"

#include "QWaitForMultipleObjects.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>

const char *const SqlWait_TextContext = "SqlReadWaiting";
const char *const SqlWait_TextSource =
    QT_TRANSLATE_NOOP("SqlReadWaiting", "SQL-DB is busy (locked by another program), waiting");

QString SqlWait_Text()
{
  return QCoreApplication::translate(SqlWait_TextContext, SqlWait_TextSource);
}

bool SqlWait_OnEvents(QWaitForMultipleObjects &clEvents, int iMs, const std::function<bool(int iEvent)> &fnEvent)
{
  QElapsedTimer clWaited;
  clWaited.start();
  for (;;)
  {
    const int iEvent = clEvents.Wait(int(std::max<qint64>(0, iMs - clWaited.elapsed())));
    if (iEvent == QWaitForMultipleObjects::Wait_TimeOut)
      return true;
    if (!fnEvent(iEvent))
      return false;
  }
}

EnumSqlWait SqlRead_Waiting(const std::function<bool(bool &bBusy)> &fnTry, const StructSqlWaitHooks &stHooks)
{
  QElapsedTimer clBusy;
  int iBackOffMs = 20;
  for (;;)
  {
    bool bBusy = false;
    if (fnTry(bBusy))
      return SqlWait_Done;
    if (!bBusy)
      return SqlWait_Failed;
    if (!clBusy.isValid())
    {
      clBusy.start();
      if (stHooks.fnSayWaiting)
        stHooks.fnSayWaiting();
    }
    else if (clBusy.elapsed() >= SqlWait_LimitMs)
      return SqlWait_Failed;
    if (!stHooks.fnWait(iBackOffMs))
      return SqlWait_Stopped;
    iBackOffMs = std::min(iBackOffMs * 2, 500);
  }
}

QSqlWaitThread::QSqlWaitThread(QObject *pclParent) : QThread(pclParent)
{
}

QSqlWaitThread::~QSqlWaitThread()
{
  Stop();
}

quint64 QSqlWaitThread::Start(std::function<bool(bool &bBusy)> fnTry)
{
  Stop();
  m_fnTry = std::move(fnTry);
  {
    QMutexLocker clLock(&m_clMutex);
    m_bStop = false;
  }
  ++m_ullRun;
  start();
  return m_ullRun;
}

void QSqlWaitThread::Stop()
{
  {
    QMutexLocker clLock(&m_clMutex);
    m_bStop = true;
    m_clWake.wakeAll();
  }
  // A try is one bounded read: waited for, never cut off inside SQLite.
  wait();
}

void QSqlWaitThread::run()
{
  StructSqlWaitHooks stHooks;
  stHooks.fnWait = [this](int iMs)
  {
    QMutexLocker clLock(&m_clMutex);
    if (!m_bStop)
      m_clWake.wait(&m_clMutex, QDeadlineTimer(iMs));
    return !m_bStop;
  };
  const EnumSqlWait eResult = SqlRead_Waiting(m_fnTry, stHooks);
  if (eResult != SqlWait_Stopped)
    emit Signal_Done(m_ullRun, eResult == SqlWait_Done);
}
