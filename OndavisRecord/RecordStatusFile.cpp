#include "RecordStatusFile.h"

#include "RecordFileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The INI text exactly as QSettings writes it, so every reader's QSettings
// parses it back. QSettings cannot write to memory, hence the scratch file.
bool Raw_FormatIni(const QString &clstrFolder, const StructCardevoRecordStatus &stStatus, QByteArray &clContent)
{
  QTemporaryFile clScratch(clstrFolder + QStringLiteral("/.qelrecordstatus-XXXXXX.tmp"));
  if (!clScratch.open())
    return false;
  clScratch.close();
  {
    QSettings clSettings(clScratch.fileName(), QSettings::IniFormat);
    clSettings.clear();
    clSettings.setValue(QStringLiteral("SequenceNr"), stStatus.SequenceNr);
    if (stStatus.LastAction < CRecordStatusFile::ActionMessageOnly)
    {
      clSettings.setValue(QStringLiteral("LastAction"), stStatus.LastAction);
      clSettings.setValue(QStringLiteral("LastActionResult"), stStatus.LastActionResult);
    }
    clSettings.setValue(QStringLiteral("Message"), stStatus.Message);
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
  return QCardevoRecordStatus::GetStatusFilePath();
}

bool CRecordStatusFile::Raw_WriteFile(const QString &clstrPath, const StructCardevoRecordStatus &stStatus)
{
  if (clstrPath.isEmpty())
    return false;
  QByteArray clContent;
  if (!Raw_FormatIni(QFileInfo(clstrPath).absolutePath(), stStatus, clContent))
    return false;

  return RecordFileReplace::Raw_Replace_Private(clstrPath, clContent);
}
