#include "ProgramLog.h"

#include <QRegularExpression>
#include <QTime>
#include <cstdio>
#include <mutex>

namespace ProgramLog
{
QByteArray Raw_ErrorLine(const QString &clstrPrefix, const QTime &clTime, const QByteArray &clText)
{
  return clstrPrefix.toLocal8Bit() + clTime.toString(QStringLiteral("hh:mm:ss")).toLatin1() + ": " + clText;
}

namespace
{
std::mutex s_clOutputLock;
}

void WriteStamped(QtMsgType eType, const QString &clstrMessage, const QString &clstrPrefix)
{
  // A message of several lines gets the stamp on each, so no line of the log
  // is left without its time; a line that brings its own (the link's lines)
  // keeps it rather than getting a second one.
  static const QRegularExpression clOwnStamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d: "));
  const QTime clNow = QTime::currentTime();
  const QByteArray clPrefix = clstrPrefix.toLocal8Bit();
  QByteArray clOut;
  for (const QByteArray &clText : clstrMessage.toLocal8Bit().split('\n'))
    clOut += (clOwnStamp.match(QString::fromLocal8Bit(clText)).hasMatch() ? clPrefix + clText
                                                                          : Raw_ErrorLine(clstrPrefix, clNow, clText)) +
             '\n';
  const std::lock_guard<std::mutex> clLock(s_clOutputLock);
  FILE *pOut = (eType == QtDebugMsg || eType == QtInfoMsg) ? stdout : stderr;
  std::fwrite(clOut.constData(), 1, size_t(clOut.size()), pOut);
  std::fflush(pOut);
}

void Write(QtMsgType eType, const QString &clstrMessage, const QStringList &clstrlErrorPrefixes)
{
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
