// Ports for TCP tests. The address texts refuse port 0, so a test asks the
// system for a port that is free right now and listens on it; when another
// process took it in between, it asks again.
#pragma once

#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QString>
#include <QTcpServer>

// The port is handed to a program that listens on it later, so it is taken
// below the system's ephemeral range: there no outgoing connection of another
// test, nor another test's listen on port 0, can take it in between. A random
// start keeps tests running side by side apart.
inline quint16 FreeTcpPort()
{
  quint16 usFirst = 20000, usLast = 32767;
  QFile clRange(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
  if (clRange.open(QIODevice::ReadOnly))
  {
    const QList<QByteArray> cllFields = clRange.readAll().simplified().split(' ');
    const int iEphemeralFirst = cllFields.value(0).toInt();
    if (iEphemeralFirst > 2048)
      usLast = quint16(iEphemeralFirst - 1), usFirst = quint16(qMax(1024, iEphemeralFirst - 12768));
  }
  const quint32 ulCount = quint32(usLast - usFirst) + 1;
  const quint32 ulStart = QRandomGenerator::global()->bounded(ulCount);
  for (quint32 ulStep = 0; ulStep < ulCount; ++ulStep)
  {
    QTcpServer clProbe;
    const quint16 usPort = quint16(usFirst + (ulStart + ulStep) % ulCount);
    if (clProbe.listen(QHostAddress::Any, usPort))
      return usPort;
  }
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
