#include "RecordEntry.h"

#include "ProgramLog.h"

#include <QCoreApplication>
#include <QDir>

namespace RecordEntry
{
bool Raw_Has_Token_Option(const QStringList &clstrlArguments)
{
  return clstrlArguments.indexOf(QStringLiteral("--TOKEN"), 1) >= 1;
}

QStringList FindDriverFiles(const QString &clstrProgramFile)
{
  const int iSeparator = int(clstrProgramFile.lastIndexOf(QLatin1Char('/')));
  const QString clstrFolder = iSeparator > 0 ? clstrProgramFile.left(iSeparator + 1) : QString();
  QStringList clstrlList;
  SearchFilesRecursive(
      clstrFolder, QStringLiteral("%1*.%2").arg(QStringLiteral("OndavisDriver_"), QStringLiteral("so")), clstrlList);
  return clstrlList;
}

void SearchFilesRecursive(const QString &clstrFolder, const QString &clstrPattern, QStringList &clstrlList)
{
  const QDir clDir(clstrFolder.isEmpty() ? QStringLiteral(".") : clstrFolder);
  // Matches of any kind, as the binding reports what it cannot load.
  const QStringList clstrlMatches = clDir.entryList(
      {clstrPattern}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::CaseSensitive,
      QDir::Name);
  for (const QString &clstrName : clstrlMatches)
    clstrlList.prepend(clstrFolder + clstrName);
  // Linked folders are not entered: a link back up would never end the search.
  const QStringList clstrlFolders =
      clDir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
  for (const QString &clstrName : clstrlFolders)
    SearchFilesRecursive(clstrFolder + clstrName + QLatin1Char('/'), clstrPattern, clstrlList);
}

QString Raw_Exit_Text(int iResult, const QString &clstrApplicationName)
{
  switch (iResult)
  {
  case 0:
    return QString();
  case RecordExit_NoDriver:
    return QCoreApplication::translate("main", "%1: Error no SDR driver found...").arg(clstrApplicationName);
  case RecordExit_AlreadyRunning:
    return QCoreApplication::translate("main", "%1: Error an instance is already running...").arg(clstrApplicationName);
  case RecordExit_SchedulerFailed:
    return QCoreApplication::translate("main", "%1: Error can not start scheduler...").arg(clstrApplicationName);
  case RecordExit_InternalError:
    return QCoreApplication::translate("main", "Internal error!");
  default:
    return QCoreApplication::translate("main", "Error %1").arg(iResult);
  }
}

void MessageHandler(QtMsgType eType, const QMessageLogContext &, const QString &clstrMessage)
{
  ProgramLog::WriteStamped(eType, clstrMessage, QStringLiteral("OndavisRecord "));
}
} // namespace RecordEntry
