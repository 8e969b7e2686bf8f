#include "RecordFileReplace.h"

#include "OndavisPlatform.h"

#include <QFile>
#include <QSaveFile>

namespace RecordFileReplace
{
bool Raw_Replace_Private(const QString &clstrPath, const QByteArray &clData)
{
  if (clstrPath.isEmpty())
    return false;
  // QSaveFile writes through a symbolic link to its target; a link planted at
  // our path must not redirect the write, so it goes first.
  if (!OndavisPlatform::RemoveSymLink(clstrPath))
    return false;
  QSaveFile clFile(clstrPath);
  if (!clFile.open(QIODevice::WriteOnly))
    return false;
  // The mode is set before any byte is written, so the content is never
  // readable by others, not even for a moment.
  if (!clFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || clFile.write(clData) != clData.size())
  {
    clFile.cancelWriting();
    return false;
  }
  return clFile.commit();
}

bool Raw_Replace_With_Backup(const QString &clstrPath, const QByteArray &clData)
{
  if (clstrPath.isEmpty())
    return false;
  // A link at the file's name is replaced, never followed; its target is not
  // kept as the backup either.
  if (!OndavisPlatform::RemoveSymLink(clstrPath))
    return false;
  QFile clOld(clstrPath);
  if (clOld.open(QIODevice::ReadOnly))
  {
    const QString clstrBackup = clstrPath + QStringLiteral(".bak");
    const QByteArray clOldData = clOld.readAll();
    if (clOld.error() != QFileDevice::NoError || !Raw_Replace_Private(clstrBackup, clOldData))
      qWarning("Can not keep a backup '%s'", qUtf8Printable(clstrBackup));
  }
  return Raw_Replace_Private(clstrPath, clData);
}
} // namespace RecordFileReplace
