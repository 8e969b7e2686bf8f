// Checks of the settings files a viewer uploads, made before a file may
// replace the recorder's working one: what the recorder could not run would
// silence the site.
#pragma once

#include "MonitorRecords.h"
#include "RecordJobs.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace UploadCheck
{
// Asks the driver of a job's receiver whether it can run the job: empty when
// it can, or when nobody can be asked; its reason otherwise.
using FnDriverCheck = std::function<QString(const StructRecordJob &stJob)>;

// Empty when clData is a device configuration the recorder loads to its
// clean end without a problem, whose assignments each name a record
// configuration and a receiver of the file once, whose event assignments
// build, and whose every job the receiver can run (JobRules::Check_Job):
// against clPresent's description of it when the site has the receiver now,
// else against the file's; a job on a present receiver then also by its
// driver (fnDriver, when given). The reason otherwise (translated).
QString Raw_Check_Device_Config(const QByteArray &clData, const std::vector<StructMonitorSdrInfo> &clPresent,
                                const FnDriverCheck &fnDriver = {});
// Empty when clData is a location settings file that passes
// CLocalSettings::Check_File and that this host can run: a server can
// listen on its address (clstrRunningServer is the address the server holds
// now), its record folder takes files of the names the saver gives, a new
// one (not clstrRunningFolder) also their first block, and the clean-up can
// meet its MinDiskSpace (Raw_Check_Disk_Limit; clstrOpenFile: the file the
// saver writes now). The reason otherwise.
QString Raw_Check_Location_Settings(const QByteArray &clData, const QString &clstrRunningServer,
                                    const QString &clstrRunningFolder = QString(),
                                    const QString &clstrOpenFile = QString());
// Empty when a server can listen on clstrAddress on this host; the port is
// tried too unless it is the one of clstrRunning.
QString Raw_Try_Server(const QString &clstrAddress, const QString &clstrRunning);
// Empty when clstrFolder is a folder that takes a file of the longest name
// the saver gives for clstrBaseName; with bRoom, a file as large as a new
// result file's start and first block (First_File_Bytes).
QString Raw_Try_Record_Folder(const QString &clstrFolder, const QString &clstrBaseName, bool bRoom = false);
// The bytes a new result file needs on the disk before its first block is
// whole: the format magic and the header the writer puts there at the open,
// and a first block as large as the writer's output buffer.
qint64 First_File_Bytes();
// Empty when the saver's clean-up can bring the free space of clstrFolder's
// volume above llMinDiskSpace by deleting the saver's files of the base name
// there that its disk pass may delete now (SaveDiskPass::Raw_Disk_Deletable:
// neither the open file clstrOpenFile nor those of the current and previous
// hour; iTimeZone as in the settings), or when the volume cannot be asked;
// why not otherwise (translated). What the disk pass would refuse to start on.
QString Raw_Check_Disk_Limit(const QString &clstrFolder, const QString &clstrBaseName, qint32 iTimeZone,
                             qint64 llMinDiskSpace, const QString &clstrOpenFile = QString());
} // namespace UploadCheck
