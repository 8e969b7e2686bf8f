#include "RecordFileReplace.h"

#include "OndavisPlatform.h"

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
} // namespace RecordFileReplace
