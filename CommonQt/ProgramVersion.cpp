#include "ProgramVersion.h"

namespace ProgramVersion
{
quint32 Raw_Program_Version(quint32 ulPacked)
{
  return ulPacked < VersionFloor ? VersionFloor : ulPacked;
}

QString Raw_Version_Text(quint32 ulVersion)
{
  const quint32 ulMajor = (ulVersion >> 24) & 0xFF;
  const quint32 ulMinor = (ulVersion >> 16) & 0xFF;
  const quint32 ulBuild = (ulVersion >> 8) & 0xFF;
  const quint32 ulRevision = ulVersion & 0xFF;
  const quint32 ulYear = ulMajor != 0 ? ulMajor + 2000 : 0;
  if (ulRevision != 0)
    return QStringLiteral("%1.%2.%3.%4").arg(ulYear).arg(ulMinor).arg(ulBuild).arg(ulRevision);
  if (ulBuild != 0)
    return QStringLiteral("%1.%2.%3").arg(ulYear).arg(ulMinor).arg(ulBuild);
  return QStringLiteral("%1.%2").arg(ulYear).arg(ulMinor);
}
} // namespace ProgramVersion
