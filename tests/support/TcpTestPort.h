// Ports for TCP tests. The address texts refuse port 0, so a test asks the
// system for a port that is free right now and listens on it; when another
// process took it in between, it asks again.
#pragma once

#include <QHostAddress>
#include <QString>
#include <QTcpServer>

inline quint16 FreeTcpPort()
{
  QTcpServer clProbe;
  if (!clProbe.listen(QHostAddress::Any, 0))
    return 0;
  return clProbe.serverPort();
}

// fnListen(port) opens the server and returns an error text, empty on success.
// Returns the port it listens on, 0 after repeated failures (clstrError holds
// the last text).
template <typename TListen> quint16 ListenOnFreePort(TListen fnListen, QString *pclstrError = nullptr)
{
  QString clstrError = QStringLiteral("no free port");
  for (int iAttempt = 0; iAttempt < 10; ++iAttempt)
  {
    const quint16 usPort = FreeTcpPort();
    if (usPort == 0)
      continue;
    clstrError = fnListen(usPort);
    if (clstrError.isEmpty())
      return usPort;
  }
  if (pclstrError)
    *pclstrError = clstrError;
  return 0;
}
