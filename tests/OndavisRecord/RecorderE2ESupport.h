// Shared steps of the tests that run the real recorder binary and talk to it
// as a viewer over its link.
#pragma once

#include "CLocalSettings.h"
#include "CNamedSemaphore.h"
#include "NetComTestSupport.h"
#include "QOndavisBasic.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace RecorderE2E
{
// The recorder's settings folder: the program runs as its own organisation.
inline QString RecorderSettingsFile(const QString &clstrName)
{
  const QString clstrOrganisation = QCoreApplication::organizationName();
  QCoreApplication::setOrganizationName(QStringLiteral("Lorquist GmbH"));
  const QString clstrPath = QOndavisBasic::GetSettingsFile(clstrName);
  QCoreApplication::setOrganizationName(clstrOrganisation);
  return clstrPath;
}

inline QByteArray ReadAll(const QString &clstrPath)
{
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray();
}

inline bool WriteAll(const QString &clstrPath, const QByteArray &clData)
{
  QDir().mkpath(QFileInfo(clstrPath).absolutePath());
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::WriteOnly) && clFile.write(clData) == clData.size();
}

// Location settings with the server on usPort and results in clstrRecordPath.
inline QByteArray LocationSettings(const QString &clstrName, quint16 usPort, const QString &clstrRecordPath)
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("ondavislocation.ini"));
  CLocalSettings clSettings;
  clSettings.clstrLocationName = clstrName;
  clSettings.clstrServerAddress = QStringLiteral("TCPSERVER::%1").arg(usPort);
  clSettings.clstrRecordPath = clstrRecordPath;
  {
    QSettings clFile(clstrPath, QSettings::IniFormat);
    QString clstrError;
    EXPECT_TRUE(clSettings.Save(&clFile, clstrError)) << qPrintable(clstrError);
  }
  return ReadAll(clstrPath);
}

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
