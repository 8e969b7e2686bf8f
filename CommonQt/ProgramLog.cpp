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

namespace
{
// Never destroyed: plug-ins unloaded at process exit still log through the
// handler after the program's own statics are gone.
std::mutex &OutputLock()
{
  static std::mutex *s_pclLock = new std::mutex;
  return *s_pclLock;
}

// "hh:mm:ss: " at the start of a line.
bool HasOwnStamp(const QByteArray &clText)
{
  if (clText.size() < 10)
    return false;
  for (int i = 0; i < 10; ++i)
  {
    const char c = clText[i];
    const bool bDigit = c >= '0' && c <= '9';
    if ((i == 2 || i == 5 || i == 8) ? c != ':' : (i == 9 ? c != ' ' : !bDigit))
      return false;
  }
  return true;
}
} // namespace

void WriteStamped(QtMsgType eType, const QString &clstrMessage, const QString &clstrPrefix)
{
  // A message of several lines gets the stamp on each, so no line of the log
  // is left without its time; a line that brings its own (the link's lines)
  // keeps it rather than getting a second one.
  const QTime clNow = QTime::currentTime();
  const QByteArray clPrefix = clstrPrefix.toLocal8Bit();
  QByteArray clOut;
  for (const QByteArray &clText : clstrMessage.toLocal8Bit().split('\n'))
    clOut += (HasOwnStamp(clText) ? clPrefix + clText : Raw_ErrorLine(clstrPrefix, clNow, clText)) + '\n';
  const std::lock_guard<std::mutex> clLock(OutputLock());
  FILE *pOut = (eType == QtDebugMsg || eType == QtInfoMsg) ? stdout : stderr;
  std::fwrite(clOut.constData(), 1, size_t(clOut.size()), pOut);
  std::fflush(pOut);
}

void Write(QtMsgType eType, const QString &clstrMessage, const QStringList &clstrlErrorPrefixes)
{
  const QByteArray clText = clstrMessage.toLocal8Bit();
  const std::lock_guard<std::mutex> clLock(OutputLock());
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
