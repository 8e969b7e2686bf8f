// Checks of the settings files a viewer uploads, made before a file may
// replace the recorder's working one: what the recorder could not run would
// silence the site.
#pragma once

#include "MonitorRecords.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace UploadCheck
{
// Empty when clData is a device configuration the recorder loads to its
// clean end without a problem, whose assignments each name a record
// configuration and a receiver of the file once, whose event assignments
// build, and whose every job the receiver can run (JobRules::Check_Job):
// against clPresent's description of it when the site has the receiver now,
// else against the file's. The reason otherwise (translated).
QString Raw_Check_Device_Config(const QByteArray &clData, const std::vector<StructMonitorSdrInfo> &clPresent);
// Empty when clData is a location settings file that passes
// CLocalSettings::Check_File; the reason otherwise.
QString Raw_Check_Location_Settings(const QByteArray &clData);
} // namespace UploadCheck
