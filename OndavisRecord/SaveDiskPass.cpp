#include "SaveDiskPass.h"

#include "COndavisSaveResult.h"
#include "OndavisPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <limits>

namespace SaveDiskPass
{
namespace
{
qint64 Raw_Add(qint64 llA, qint64 llB)
{
  return llB > std::numeric_limits<qint64>::max() - llA ? std::numeric_limits<qint64>::max() : llA + llB;
}
} // namespace

std::vector<StructFile> Raw_Own_Files(const QString &clstrFolder, const QString &clstrBaseName, const QTimeZone &clZone)
{
  const QDir clDir(clstrFolder);
  QStringList clstrlNames = clDir.entryList({COndavisSaveResult::Raw_File_Suffix(clstrBaseName, true)},
                                            QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDir::NoSort);
  if (clstrlNames.size() > MaxListed)
    clstrlNames = clstrlNames.mid(0, MaxListed);
  QStringList clstrlPaths;
  for (const QString &clstrName : clstrlNames)
    clstrlPaths.append(clDir.filePath(clstrName));
  // The time stamp at the head of each name makes this oldest first.
  std::sort(clstrlPaths.begin(), clstrlPaths.end());
  std::vector<StructFile> clFiles;
  for (const QString &clstrPath : std::as_const(clstrlPaths))
  {
    // Only the saver's own files, recognised by their name; anything else
    // that matches the pattern is left alone.
    const QFileInfo clInfo(clstrPath);
    // The saver makes plain files only, never through a link: a link or a
    // FIFO under an own name is another program's.
    if (clInfo.isSymLink() || !clInfo.isFile())
      continue;
    const QDateTime clTime = COndavisSaveResult::Raw_Own_File_Time(clInfo.fileName(), clstrBaseName, clZone);
    if (!clTime.isValid())
      continue;
    const qint64 llFreed = OndavisPlatform::FreedByDeleting(clstrPath);
    clFiles.push_back({clstrPath, clTime, llFreed >= 0 ? llFreed : clInfo.size()});
  }
  return clFiles;
}

StructPlan Raw_Plan(qint64 llFree, qint64 llMinDiskSpace, const std::vector<qint64> &clBytes)
{
  StructPlan stPlan;
  for (const qint64 llBytes : clBytes)
    stPlan.llDeletable = Raw_Add(stPlan.llDeletable, std::max<qint64>(llBytes, 0));
  stPlan.bDue = llMinDiskSpace > 0 && llFree <= llMinDiskSpace;
  if (!stPlan.bDue)
    return stPlan;
  qint64 llReached = std::max<qint64>(llFree, 0);
  for (size_t i = 0; i < clBytes.size(); ++i)
  {
    llReached = Raw_Add(llReached, std::max<qint64>(clBytes[i], 0));
    if (llReached > llMinDiskSpace)
    {
      stPlan.nDelete = i + 1;
      return stPlan;
    }
  }
  // The free space must exceed the limit: reaching it exactly still misses a byte.
  stPlan.bReachable = false;
  stPlan.llShortfall = llMinDiskSpace - llReached + 1;
  return stPlan;
}

std::vector<StructFile> Raw_Disk_Deletable(const std::vector<StructFile> &clFiles, const QDateTime &clNow,
                                           const QString &clstrOpenPath)
{
  const QDateTime clHour(clNow.date(), QTime(clNow.time().hour(), 0), clNow.timeZone());
  const QDateTime clSpareFrom = clHour.addSecs(-3600);
  const QDateTime clSpareTo = clHour.addSecs(3600);
  const QString clstrOpen = clstrOpenPath.isEmpty() ? QString() : QFileInfo(clstrOpenPath).fileName();
  std::vector<StructFile> clDeletable;
  for (const StructFile &stFile : clFiles)
  {
    if (!clstrOpen.isEmpty() && QFileInfo(stFile.clstrPath).fileName() == clstrOpen)
      continue;
    if (stFile.clTime >= clSpareFrom && stFile.clTime < clSpareTo)
      continue;
    clDeletable.push_back(stFile);
  }
  return clDeletable;
}

int Raw_Hours_Held(const std::vector<QDateTime> &clTimes)
{
  QSet<qint64> clHours;
  for (const QDateTime &clTime : clTimes)
    clHours.insert(clTime.date().toJulianDay() * 24 + clTime.time().hour()); // the hour in the names' zone
  return int(clHours.size());
}
} // namespace SaveDiskPass
