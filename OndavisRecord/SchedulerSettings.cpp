// The location settings reload of the worker and the receiver records it
// publishes: what changed in "ondavislocation.ini" is applied group by group,
// and every change of the receiver list is fitted to the jobs.
#include "COndavisScheduler.h"
#include "JobRules.h"
#include "QOndavisBasic.h"
#include "SchedulerCommands.h"
#include "SchedulerData.h"
#include "SchedulerState.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSettings>

namespace
{
void Raw_AppendLine(QString &clstrText, const QString &clstrLine)
{
  if (!clstrText.isEmpty())
    clstrText += QLatin1Char('\n');
  clstrText += clstrLine;
}
} // namespace

bool COndavisScheduler::Raw_Load_Local_Settings()
{
  const QString clstrFile = d->clLocal.clstrSettingsFile;
  if (!QFileInfo::exists(clstrFile))
    Raw_Create_Default_Local_Settings(clstrFile);

  CLocalSettings clFresh;
  {
    auto pclIni = std::make_unique<QSettings>(clstrFile, QSettings::IniFormat);
    if (pclIni->status() != QSettings::NoError)
    {
      Raw_AppendLine(d->clstrConfigError, tr("%1Error: Misformatted file (%2)! (Cfg:%3)")
                                              .arg(QStringLiteral("<ERROR>"))
                                              .arg(int(pclIni->status()))
                                              .arg(clstrFile));
      pclIni.reset();
      Raw_Create_Default_Local_Settings(clstrFile);
      pclIni = std::make_unique<QSettings>(clstrFile, QSettings::IniFormat);
      if (pclIni->status() != QSettings::NoError)
        return true;
    }
    QString clstrError;
    if (!clFresh.Load(pclIni.get(), clstrError))
    {
      Raw_AppendLine(d->clstrConfigError, tr("%1%2").arg(QStringLiteral("<ERROR>"), clstrError));
      return true;
    }
  }

  const quint8 ucMask = d->clLocal.Compare(clFresh);
  const bool bDelivered = Raw_State_Delivered();
  clFresh.clstrSettingsFile = clstrFile;
  d->clLocal = clFresh;

  if (ucMask & 0x04)
    Raw_Add_Devices();
  Raw_Saver_Apply_Settings(ucMask);
  if (ucMask & 0x20)
    Raw_Queue_Command(SchedulerCommand_OpenStream, true);
  else if (!bDelivered)
    Raw_Queue_Command(SchedulerCommand_SendState, true);
  if (!bDelivered || (ucMask & 0x04))
    Raw_Driver_Search();
  return true;
}

void COndavisScheduler::Raw_Create_Default_Local_Settings(const QString &clstrFile)
{
  const QString clstrRecordPath = QOndavisBasic::GetDefaultRecordPath();
  QFile::remove(clstrFile);
  CLocalSettings clDefault;
  clDefault.clstrRecordPath = clstrRecordPath;
  {
    QSettings clIni(clstrFile, QSettings::IniFormat);
    QString clstrError;
    if (!clDefault.Save(&clIni, clstrError))
      qWarning("%s", qUtf8Printable(clstrError));
    clIni.sync();
  }
  if (!clstrRecordPath.isEmpty() && !QFileInfo::exists(clstrRecordPath))
    QDir().mkpath(clstrRecordPath);
}

bool COndavisScheduler::Raw_Fill_SdrInfo(const StructZynSdrDevice &stDevice, StructMonitorSdrInfo &stSdr) const
{
  JobRules::Raw_Fill_SdrInfo(stDevice, stSdr, tr("Not found"));
  if (stDevice.ucValid)
    for (const StructRecordJob &stJob : d->clJobs)
      if (stJob.stSdr.SdrNr == stSdr.SdrNr)
      {
        stSdr.ucPresenceFlags |= SDRINFO_PRESENT_LISTED;
        break;
      }
  return true;
}

void COndavisScheduler::Raw_Send_SdrInfos(bool bRefresh)
{
  if (bRefresh)
    Raw_Link_Refresh(true);
  StructMonitorFileFormat &stRecord = *d->pstRecord;
  bool bAllWritten = true;
  int iWritten = 0;
  for (const auto &pstDriver : d->clDrivers)
    for (const StructZynDeviceEntry &stDevice : pstDriver->clDevices)
    {
      std::memset(static_cast<void *>(&stRecord), 0, sizeof stRecord);
      stRecord.eKind = MonitorFileFormat_SdrInfo;
      Raw_Fill_SdrInfo(stDevice.stDevice, stRecord.stSdrInfo);
      bAllWritten = Raw_Link_Write(stRecord) && bAllWritten;
      // A receiver record still waiting for the file (the configuration's
      // copy) becomes the driver's description of the receiver.
      if (d->pclSaver)
        d->pclSaver->Raw_Refresh_SdrInfo(&stRecord);
      ++iWritten;
    }
  if (bAllWritten && d->pclLink)
    d->ulDeliveredState |= StateGroup_Receivers;

  // Fit the jobs to the receivers present; this runs with or without a viewer.
  int iHandled = 0;
  for (size_t i = 0; i < d->clJobs.size(); ++i)
  {
    StructRecordJob &stJob = d->clJobs[i];
    if (stJob.ucState == JobState_Failed)
      continue;
    int iDriver = -1, iDevice = -1;
    if (!Raw_Find_Device(stJob.stSdr, iDriver, iDevice))
    {
      Raw_Job_Set_State(int(i), JobState_NoSdr, 0);
      std::memset(static_cast<void *>(&stRecord), 0, sizeof stRecord);
      stRecord.eKind = MonitorFileFormat_SdrInfo;
      stRecord.stSdrInfo = d->clJobs[i].stSdr;
      stRecord.stSdrInfo.ucPresenceFlags = SDRINFO_PRESENT_LISTED;
      Raw_Link_Write(stRecord);
    }
    else if (stJob.ucState != JobState_Running)
      Raw_Job_Set_State(int(i), JobState_Ready, 0);
    ++iHandled;
  }
  if (bRefresh)
    Raw_Link_Refresh(false);
  if (iWritten > 0 || iHandled > 0)
  {
    Raw_Job_Scheduler(QDateTime::currentMSecsSinceEpoch(), 0);
    Slot_Save_Status(QString(), RecordAction_None, RecordResult_Ok);
  }
}
