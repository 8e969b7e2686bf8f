#include "QAsyncEditor.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QProcess>

namespace
{
constexpr int iPollMs = 100;
// Time a stopped editor gets to close after SIGTERM before it is killed.
constexpr int iGraceMs = 300;
constexpr int iKillWaitMs = 5000;
} // namespace

QAsyncEditor::QAsyncEditor(QObject *pclParent) : QThread(pclParent)
{
  const QStringList clstrlCommand = DefaultEditorCommand();
  m_clstrProgram = clstrlCommand.first();
  m_clstrlProgramArgs = clstrlCommand.mid(1);
}

QAsyncEditor::~QAsyncEditor()
{
  if (!isRunning())
    return;
  bool bEmit = false;
  {
    QMutexLocker clLock(&m_clMutex);
    m_bStop = true;
    if (m_ulDeviceKey != 0 && !m_bSignalled)
    {
      m_bSignalled = true;
      bEmit = true;
    }
  }
  // The thread notices the flag within one poll, closes the editor and leaves.
  wait();
  if (bEmit)
    emit Signal_Device_UploadBaseCfg(tr("Editor stopped!"), m_ulDeviceNr);
}

QStringList QAsyncEditor::DefaultEditorCommand()
{
  for (const char *pcName : {"VISUAL", "EDITOR"})
  {
    const QStringList clstrlCommand = QProcess::splitCommand(qEnvironmentVariable(pcName));
    if (!clstrlCommand.isEmpty())
      return clstrlCommand;
  }
  return {QStringLiteral("xdg-open")};
}

void QAsyncEditor::SetProgram(const QString &clstrProgram)
{
  m_clstrProgram = clstrProgram;
  m_clstrlProgramArgs.clear();
}

bool QAsyncEditor::FailedToStart()
{
  QMutexLocker clLock(&m_clMutex);
  return m_bFailedToStart;
}

bool QAsyncEditor::Raw_StopRequested()
{
  QMutexLocker clLock(&m_clMutex);
  return m_bStop;
}

void QAsyncEditor::run()
{
  QProcess clProcess;
  clProcess.setWorkingDirectory(QCoreApplication::applicationDirPath());
  clProcess.setProgram(m_clstrProgram);
  clProcess.setArguments(m_clstrlProgramArgs + QStringList{m_clstrFileName});
  {
    // Under the lock, so destruction cannot begin between the check and the
    // start and leave an editor behind.
    QMutexLocker clLock(&m_clMutex);
    if (m_bStop)
      return;
    clProcess.start();
  }

  // A program that failed to start is NotRunning at once.
  while (!Raw_StopRequested())
  {
    if (clProcess.state() == QProcess::NotRunning || clProcess.waitForFinished(iPollMs))
      break;
  }

  if (Raw_StopRequested())
  {
    if (clProcess.state() != QProcess::NotRunning)
    {
      clProcess.terminate();
      if (!clProcess.waitForFinished(iGraceMs))
      {
        clProcess.kill();
        clProcess.waitForFinished(iKillWaitMs);
      }
    }
    return;
  }

  {
    QMutexLocker clLock(&m_clMutex);
    if (m_bSignalled)
      return;
    m_bSignalled = true;
    m_bFailedToStart = clProcess.error() == QProcess::FailedToStart;
  }
  // A 100 ms poll that ran out leaves "timed out" as the error; that is ours,
  // not the editor's, so report the text of a process without error then.
  const QString clstrError =
      clProcess.error() == QProcess::Timedout ? QProcess().errorString() : clProcess.errorString();
  emit Signal_Device_UploadBaseCfg(clstrError, m_ulDeviceNr);
}
