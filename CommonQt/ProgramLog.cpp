#include "ProgramLog.h"

#include <QTime>
#include <cstdio>
#include <mutex>

namespace ProgramLog
{
QByteArray Raw_ErrorLine(const QString &clstrPrefix, const QTime &clTime, const QByteArray &clText)
{
  return clstrPrefix.toLocal8Bit() + clTime.toString(QStringLiteral("hh:mm:ss")).toLatin1() + ": " + clText;
}

void Write(QtMsgType eType, const QString &clstrMessage, const QStringList &clstrlErrorPrefixes)
{
  static std::mutex s_clOutputLock;
  const QByteArray clText = clstrMessage.toLocal8Bit();
  const std::lock_guard<std::mutex> clLock(s_clOutputLock);
  if (eType == QtDebugMsg || eType == QtInfoMsg)
  {
    std::fprintf(stdout, "%s\n", clText.constData());
    std::fflush(stdout);
    return;
  }
  const QTime clNow = QTime::currentTime();
  for (const QString &clstrPrefix : clstrlErrorPrefixes)
    std::fprintf(stderr, "%s\n", Raw_ErrorLine(clstrPrefix, clNow, clText).constData());
  std::fflush(stderr);
}
} // namespace ProgramLog
