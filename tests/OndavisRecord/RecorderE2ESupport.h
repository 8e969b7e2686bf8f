// Shared steps of the tests that run the real recorder binary and talk to it
// as a viewer over its link.
#pragma once

#include "CNamedSemaphore.h"
#include "NetComTestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <memory>

namespace RecorderE2E
{
// Asks the recorder to quit as the control program does; kills it only when
// it does not end within iWaitMs.
inline void StopRecorder(QProcess &clProcess, int iWaitMs)
{
  if (clProcess.state() == QProcess::NotRunning)
    return;
  CNamedSemaphore::Release(QStringLiteral("OndavisRecord_Quit"));
  if (!clProcess.waitForFinished(iWaitMs))
  {
    clProcess.kill();
    clProcess.waitForFinished(iWaitMs);
  }
}

// Connects a viewer-side link; the server opens a little after the start, so
// refused attempts are repeated with a fresh link while the recorder runs.
inline bool ConnectViewer(std::unique_ptr<NetComTest::CLinkClient> &pClient, const QProcess &clProcess,
                          quint16 usPort, int iWaitMs, int iAttemptMs)
{
  QElapsedTimer clTimer;
  clTimer.start();
  while (clTimer.elapsed() < iWaitMs && clProcess.state() == QProcess::Running)
  {
    pClient = std::make_unique<NetComTest::CLinkClient>();
    if (!pClient->Open(usPort).isEmpty())
      return false;
    if (NetComTest::WaitFor([&pClient]() { return pClient->HasStatus(0); }, iAttemptMs))
      return true;
    pClient.reset();
    QTest::qWait(200);
  }
  return false;
}
} // namespace RecorderE2E
