/*
 * Runs one CSQLregenerate at a time on a worker thread, with m_bCancel shared between it and the
 * owner.
 */
#include "QSqlRegenerateThread.h"

QSqlRegenerateThread::QSqlRegenerateThread(QObject *pclParent) : QThread(pclParent)
{
  qRegisterMetaType<StructSqlRegenerateResult>();
}

QSqlRegenerateThread::~QSqlRegenerateThread()
{
  Stop();
}

bool QSqlRegenerateThread::Start(const QString &clstrFile)
{
  if (isRunning())
    return false;
  m_clstrFile = clstrFile;
  // Cleared only once no run is active; otherwise it would undo a pending cancel.
  m_bCancel = false;
  start();
  return true;
}

void QSqlRegenerateThread::Stop()
{
  m_bCancel = true;
  wait();
}

void QSqlRegenerateThread::run()
{
  CSQLregenerate clRegenerate(&m_bCancel, [this](int iPercent) { emit Signal_Regenerate_Progress(iPercent); });
  const StructSqlRegenerateResult stResult = clRegenerate.Run(m_clstrFile);
  // Emitted after a cancelled run too.
  emit Signal_Regenerate_Done(stResult);
}
