// Shared steps of the control program's tests: the recorder stand-in, its
// log, and the log lines the code under test writes.
#pragma once

#include "QtPrint.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <mutex>

namespace ControlTest
{
constexpr int WaitMs = 30000;

inline QString StandInPath()
{
  return QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisRecordStandIn");
}

// A window test's start: the program's names, the stand-in's log in
// clstrLog and its token count (none without pszTokens), no mode, and no
// settings of an earlier test.
inline void PrepareWindowTest(const QString &clstrLog, const char *pszTokens)
{
  QCoreApplication::setOrganizationName(QStringLiteral("Lorquist GmbH"));
  QCoreApplication::setApplicationName(QStringLiteral("OndavisControl"));
  qputenv("STANDIN_LOG", clstrLog.toUtf8());
  if (pszTokens)
    qputenv("STANDIN_TOKENS", pszTokens);
  else
    qunsetenv("STANDIN_TOKENS");
  qunsetenv("STANDIN_MODE");
  QSettings(QStringLiteral("Lorquist"), QStringLiteral("OndavisControl")).clear();
}

// Lines of the stand-in's log (STANDIN_LOG).
inline QStringList LogLines(const QString &clstrLog)
{
  QFile clFile(clstrLog);
  if (!clFile.open(QIODevice::ReadOnly))
    return {};
  return QString::fromUtf8(clFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline QStringList Launches(const QString &clstrLog)
{
  return LogLines(clstrLog).filter(QRegularExpression(QStringLiteral("^launch ")));
}

// Every message logged while an object of this class lives.
class CLogCapture
{
public:
  CLogCapture()
  {
    s_pclActive = this;
    m_pfnPrevious = qInstallMessageHandler(&CLogCapture::Handler);
  }
  ~CLogCapture()
  {
    qInstallMessageHandler(m_pfnPrevious);
    s_pclActive = nullptr;
  }
  QStringList Messages(QtMsgType eType) const
  {
    const std::lock_guard<std::mutex> clLock(m_clLock);
    QStringList clstrlResult;
    for (const auto &clEntry : m_clMessages)
      if (clEntry.first == eType)
        clstrlResult.append(clEntry.second);
    return clstrlResult;
  }

private:
  static void Handler(QtMsgType eType, const QMessageLogContext &, const QString &clstrMessage)
  {
    CLogCapture *pclCapture = s_pclActive;
    if (!pclCapture)
      return;
    const std::lock_guard<std::mutex> clLock(pclCapture->m_clLock);
    pclCapture->m_clMessages.append({eType, clstrMessage});
  }

  static inline CLogCapture *s_pclActive = nullptr;
  QtMessageHandler m_pfnPrevious = nullptr;
  mutable std::mutex m_clLock;
  QList<QPair<QtMsgType, QString>> m_clMessages;
};
} // namespace ControlTest
