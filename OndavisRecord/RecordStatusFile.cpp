#include "RecordStatusFile.h"

#include "OndavisPlatform.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The INI text exactly as QSettings writes it, so every reader's QSettings
// parses it back. QSettings cannot write to memory, hence the scratch file.
bool Raw_FormatIni(const QString &clstrFolder, quint32 ulSequenceNr, qint32 iAction, qint32 iResult,
                   const QString &clstrMessage, QByteArray &clContent)
{
  QTemporaryFile clScratch(clstrFolder + QStringLiteral("/.qelrecordstatus-XXXXXX.tmp"));
  if (!clScratch.open())
    return false;
  clScratch.close();
  {
    QSettings clSettings(clScratch.fileName(), QSettings::IniFormat);
    clSettings.clear();
    clSettings.setValue(QStringLiteral("SequenceNr"), ulSequenceNr);
    if (iAction < CRecordStatusFile::ActionMessageOnly)
    {
      clSettings.setValue(QStringLiteral("LastAction"), iAction);
      clSettings.setValue(QStringLiteral("LastActionResult"), iResult);
    }
    clSettings.setValue(QStringLiteral("Message"), clstrMessage);
    clSettings.sync();
    if (clSettings.status() != QSettings::NoError)
      return false;
  }
  QFile clRead(clScratch.fileName());
  if (!clRead.open(QIODevice::ReadOnly))
    return false;
  clContent = clRead.readAll();
  return clRead.error() == QFileDevice::NoError;
}
} // namespace

QString CRecordStatusFile::Raw_Path()
{
  const QString clstrFolder = OndavisPlatform::UserTempFolder();
  if (clstrFolder.isEmpty())
    return QString();
  return clstrFolder + QStringLiteral("/qelrecordstatus.ini");
}

bool CRecordStatusFile::Raw_WriteFile(const QString &clstrPath, quint32 ulSequenceNr, qint32 iAction, qint32 iResult,
                                      const QString &clstrMessage)
{
  if (clstrPath.isEmpty())
    return false;
  QByteArray clContent;
  if (!Raw_FormatIni(QFileInfo(clstrPath).absolutePath(), ulSequenceNr, iAction, iResult, clstrMessage, clContent))
    return false;

  // QSaveFile writes through a symbolic link to its target; a link planted at
  // our path must not redirect the write, so it goes first.
  const QByteArray clNativePath = QFile::encodeName(clstrPath);
  struct stat sStat
  {
  };
  if (::lstat(clNativePath.constData(), &sStat) == 0 && S_ISLNK(sStat.st_mode) &&
      ::unlink(clNativePath.constData()) != 0)
    return false;

  QSaveFile clFile(clstrPath);
  if (!clFile.open(QIODevice::WriteOnly))
    return false;
  if (clFile.write(clContent) != clContent.size())
  {
    clFile.cancelWriting();
    return false;
  }
  return clFile.commit();
}
