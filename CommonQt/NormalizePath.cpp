#include "NormalizePath.h"

#include <QDir>

namespace
{
// Longest path examined; callers keep their paths far below it.
constexpr int iMaxPathChars = 520;

bool IsBlank(QChar cChar)
{
  return cChar == QLatin1Char(' ') || cChar == QLatin1Char('\t');
}
} // namespace

void NormalizePath(QString &clstrPath)
{
  if (clstrPath.size() > iMaxPathChars)
    clstrPath.truncate(iMaxPathChars);

  int iBlanks = 0;
  while (iBlanks < clstrPath.size() && IsBlank(clstrPath.at(iBlanks)))
    ++iBlanks;
  if (iBlanks == clstrPath.size())
    return;

  // " /data/x.mf" can only mean /data/x.mf; " x.mf" may really be named so.
  if (iBlanks > 0 && clstrPath.at(iBlanks) == QLatin1Char('/'))
    clstrPath.remove(0, iBlanks);

  clstrPath = QDir::cleanPath(clstrPath);
}
