// What the result saver's clean-up may delete for disk space, and whether
// deleting it reaches the limit: one rule for the saver's disk pass, for the
// check of an uploaded limit and for the settings read at start. A limit
// that deleting cannot reach deletes nothing: the archive would be gone and
// the space still short.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <vector>

namespace SaveDiskPass
{
// The clean-up looks at no more files than this.
constexpr int MaxListed = 10000;

struct StructFile
{
  QString clstrPath;
  QDateTime clTime;   // the start the name gives
  qint64 llBytes = 0; // what deleting it gives back to the volume
};

// The saver's own result files of clstrFolder for the base name, by name
// (which is oldest first), at most MaxListed of the names the clean-up
// pattern lists.
std::vector<StructFile> Raw_Own_Files(const QString &clstrFolder, const QString &clstrBaseName,
                                      const QTimeZone &clZone);

struct StructPlan
{
  bool bDue = false;      // a limit is set and the free space does not exceed it
  bool bReachable = true; // deleting the oldest files brings the free space above the limit
  size_t nDelete = 0;     // bReachable: that many of the oldest files
  qint64 llDeletable = 0; // what all the files free together
  qint64 llShortfall = 0; // !bReachable: what is still missing with every file gone (at least 1)
};
// Free space, limit (0: none) and what each file frees, oldest first. The
// fewest oldest files that bring the free space above the limit, or none
// when all of them do not.
StructPlan Raw_Plan(qint64 llFree, qint64 llMinDiskSpace, const std::vector<qint64> &clBytes);

// The files the disk pass may delete, oldest first: all of clFiles but the
// open one (clstrOpenPath, may be empty) and those named in the hour of
// clNow or the hour before. Judged by the names against the clock that
// names new files, so no step of the clock spares more than those two
// hours: files named before a forward step go as their names say, and
// files named ahead by a clock later set back are not spared either. The
// saver's disk pass and the checks of a limit both take their files here.
std::vector<StructFile> Raw_Disk_Deletable(const std::vector<StructFile> &clFiles, const QDateTime &clNow,
                                           const QString &clstrOpenPath);

// The hours hourly files of these start times hold: each holds (a part of)
// the hour of its stamp, a second file of one hour none more.
int Raw_Hours_Held(const std::vector<QDateTime> &clTimes);
} // namespace SaveDiskPass
