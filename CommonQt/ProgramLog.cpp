#include "ProgramLog.h"

#include <QTime>
#include <cstdio>
#include <mutex>

namespace ProgramLog
{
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
  const QByteArray clTime = QTime::currentTime().toString(QStringLiteral("hh:mm:ss")).toLatin1();
  for (const QString &clstrPrefix : clstrlErrorPrefixes)
    std::fprintf(stderr, "%s%s: %s\n", qPrintable(clstrPrefix), clTime.constData(), clText.constData());
  std::fflush(stderr);
}
} // namespace ProgramLog
