#include "UploadCheck.h"

#include "CCardevoConfig.h"
#include "CLocalSettings.h"
#include "DeviceConfig.h"
#include "JobRules.h"
#include "OndavisPlatform.h"
#include "SchedulerEvents.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryFile>
#include <memory>

namespace UploadCheck
{
namespace
{
// The readers take a file: the data goes into a private one of the per-user
// folder, removed with the object.
bool Raw_Stage(QTemporaryFile &clFile, const QByteArray &clData)
{
  return clFile.open() && clFile.write(clData) == clData.size() && clFile.flush();
}
} // namespace

QString Raw_Check_Device_Config(const QByteArray &clData, const std::vector<StructMonitorSdrInfo> &clPresent,
                                const FnDriverCheck &fnDriver)
{
  QTemporaryFile clFile(QDir(OndavisPlatform::UserTempFolder()).filePath(QStringLiteral("upload_XXXXXX.zyncfg")));
  if (!Raw_Stage(clFile, clData))
    return QCoreApplication::translate("UploadCheck", "can not check the file (%1)").arg(clFile.errorString());
  CCardevoConfig clReader;
  DeviceConfig::StructContent stContent;
  const QString clstrOpen = clReader.Open_Read(clFile.fileName(), &stContent.stHeader, 0);
  if (!clstrOpen.isEmpty())
    return QCoreApplication::translate("UploadCheck", "not a device configuration (%1)").arg(clstrOpen);
  if (stContent.stHeader.LocationNr == 0 || stContent.stHeader.DeviceNr == 0)
    return QCoreApplication::translate("UploadCheck", "the header names no location");
  int iKind = 0;
  QString clstrReadError;
  const DeviceConfig::EnumRead eRead =
      DeviceConfig::Raw_Read_Records(clReader, stContent.stHeader.LocationNr, stContent, iKind, clstrReadError);
  clReader.Close_Read();
  switch (eRead)
  {
  case DeviceConfig::Read_Complete:
    break;
  case DeviceConfig::Read_Unexpected:
    return iKind == MonitorFileFormat_Header
               ? QCoreApplication::translate("UploadCheck", "a second header inside the file")
               : QCoreApplication::translate("UploadCheck", "unexpected data (%1) in the file").arg(iKind);
  default:
    return QCoreApplication::translate("UploadCheck", "the file can not be read to its end (%1)").arg(clstrReadError);
  }

  QStringList clstrlProblems;
  std::vector<StructRecordJob> clJobs = DeviceConfig::Raw_Build_Jobs(stContent, clstrlProblems);
  if (!clstrlProblems.isEmpty())
    return clstrlProblems.first();
  for (const StructRecordJob &stJob : clJobs)
  {
    const StructMonitorSdrInfo *pstSdr = &stJob.stSdr;
    for (const StructMonitorSdrInfo &stLive : clPresent)
      if (stLive.SdrNr == stJob.stSdr.SdrNr)
      {
        pstSdr = &stLive;
        break;
      }
    const QString clstrRule = JobRules::Check_Job(stJob.stRecordCfg, stJob.stAssign, *pstSdr);
    if (!clstrRule.isEmpty())
      return QCoreApplication::translate("UploadCheck", "job '%1': %2").arg(stJob.Name(), clstrRule);
    // What the description does not say (whether the receiver joins FFT
    // segments, ...) only its driver knows: the same check it makes at start.
    if (pstSdr != &stJob.stSdr && fnDriver)
    {
      const QString clstrDriver = fnDriver(stJob);
      if (!clstrDriver.isEmpty())
        return QCoreApplication::translate("UploadCheck", "job '%1': the receiver's driver refuses it: %2")
            .arg(stJob.Name(), clstrDriver);
    }
  }

  // The event assignments as the load builds them: a failure there would
  // stop every job.
  std::vector<SchedulerEvents::StructEventJob> clEventJobs;
  for (const StructRecordJob &stJob : clJobs)
    clEventJobs.push_back({&stJob.stRecordCfg, &stJob.stAssign, &stJob.stSdr, nullptr});
  std::vector<StructMonitorSdrInfo> clSdrs(stContent.clSdrs.cbegin(), stContent.clSdrs.cend());
  std::vector<StructEventList> clEvents;
  return SchedulerEvents::Raw_Build_Events(
      std::vector<StructMonitorAssignEvent>(stContent.clAssignEvents.cbegin(), stContent.clAssignEvents.cend()),
      std::vector<StructMonitorEventCfg>(stContent.clEventCfgs.cbegin(), stContent.clEventCfgs.cend()), clSdrs,
      clEventJobs, clEvents);
}

QString Raw_Check_Location_Settings(const QByteArray &clData)
{
  QTemporaryFile clFile(QDir(OndavisPlatform::UserTempFolder()).filePath(QStringLiteral("upload_XXXXXX.ini")));
  if (!Raw_Stage(clFile, clData))
    return QCoreApplication::translate("UploadCheck", "can not check the file (%1)").arg(clFile.errorString());
  QSettings clIni(clFile.fileName(), QSettings::IniFormat);
  return CLocalSettings::Check_File(&clIni);
}
} // namespace UploadCheck
