// The location settings reload of the worker and the receiver records it
// publishes: what changed in "ondavislocation.ini" is applied group by group,
// and every change of the receiver list is fitted to the jobs.
#include "COndavisScheduler.h"
#include "JobRules.h"
#include "QOndavisBasic.h"
#include "SchedulerCommands.h"
#include "SchedulerData.h"
#include "SchedulerState.h"
#include "UploadCheck.h"

#include <QCoreApplication>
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

// The first line the INI reader refuses (a section without "]", a line that
// is neither a key, a section nor a ";" comment), numbered from 1; 0 when
// none is found. Only names the line in the report: whether the file can be
// read is QSettings' own verdict.
int Raw_First_Unreadable_Line(const QString &clstrFile, QString &clstrLine)
{
  QFile clFile(clstrFile);
  if (!clFile.open(QIODevice::ReadOnly))
    return 0;
  int iNumber = 0;
  while (!clFile.atEnd())
  {
    const QByteArray clRaw = clFile.readLine(4096);
    ++iNumber;
    const QByteArray clTrimmed = clRaw.trimmed();
    if (clTrimmed.isEmpty() || clTrimmed.startsWith(';'))
      continue;
    const bool bBad = clTrimmed.startsWith('[') ? !clTrimmed.contains(']') : !clTrimmed.contains('=');
    if (bBad)
    {
      clstrLine = QString::fromUtf8(clTrimmed.left(80));
      return iNumber;
    }
  }
  return 0;
}
} // namespace

bool COndavisScheduler::Raw_Load_Local_Settings()
{
  const QString clstrFile = d->clLocal.clstrSettingsFile;
  const QString clstrTag = QStringLiteral("<ERROR>");
  // A file that is there is never rewritten, whatever its state: only a fresh
  // install without one gets the default file. Whatever cannot be read leaves
  // the running settings as they are.
  const auto fnRefuse = [&](const QString &clstrReason)
  {
    Raw_AppendLine(d->clstrConfigError, tr("%1%2").arg(clstrTag, clstrReason));
    if (!d->bLocalSettings)
      Raw_AppendLine(d->clstrConfigError,
                     tr("%1Error: No usable location settings (Cfg:%2): the device configuration is not loaded, no "
                        "job runs and no viewer is served.")
                         .arg(clstrTag, clstrFile));
    return true;
  };
  QString clstrError = QOndavisBasic::CheckSettingsFile(clstrFile);
  if (!clstrError.isEmpty())
    return fnRefuse(clstrError);
  if (!QFileInfo::exists(clstrFile))
    Raw_Create_Default_Local_Settings(clstrFile);

  CLocalSettings clFresh;
  bool bServerGiven = false;
  {
    const std::unique_ptr<QSettings> pclIni = QOndavisBasic::OpenSettingsFile(clstrFile, clstrError);
    if (!pclIni)
      return fnRefuse(clstrError);
    // The reader parses a group when it is first read: the status covers the
    // whole file only after every key was asked for.
    pclIni->allKeys();
    if (pclIni->status() != QSettings::NoError)
    {
      clstrError =
          tr("%1Error: Misformatted file (%2)! (Cfg:%3)").arg(QString()).arg(int(pclIni->status())).arg(clstrFile);
      QString clstrLine;
      const int iLine = Raw_First_Unreadable_Line(clstrFile, clstrLine);
      if (iLine > 0)
        clstrError += QLatin1Char('\n') + tr("Line %1 can not be read: '%2'").arg(iLine).arg(clstrLine);
      return fnRefuse(clstrError);
    }
    if (!clFresh.Load(pclIni.get(), clstrError))
      return fnRefuse(clstrError);
    bServerGiven = pclIni->contains(QStringLiteral("Server/ServerAddress"));
  }

  // A cut or unusable server setting must not fall back to the default,
  // which listens on every interface: the last good address stays, or none.
  clstrError = bServerGiven
                   ? CLocalSettings::Check_ServerAddress(clFresh.clstrServerAddress)
                   : QCoreApplication::translate("CLocalSettings", "Error: 'ServerAddress' not defined or wrong!");
  if (!clstrError.isEmpty())
  {
    clFresh.clstrServerAddress = d->clLocal.clstrServerAddress;
    Raw_AppendLine(d->clstrConfigError,
                   clFresh.clstrServerAddress.isEmpty()
                       ? tr("%1%2 No viewer is served. (Cfg:%3)").arg(clstrTag, clstrError, clstrFile)
                       : tr("%1%2 The viewer stays served on '%3'. (Cfg:%4)")
                             .arg(clstrTag, clstrError, clFresh.clstrServerAddress, clstrFile));
  }

  const quint8 ucMask = d->clLocal.Compare(clFresh);
  const bool bDelivered = Raw_State_Delivered();
  clFresh.clstrSettingsFile = clstrFile;
  d->clLocal = clFresh;
  d->bLocalSettings = true;

  if (ucMask & 0x04)
    Raw_Add_Devices();
  // A limit the clean-up cannot meet costs no file (its disk pass deletes
  // none then), but the log says so as soon as the file is read.
  if (ucMask & 0x18)
  {
    const QString clstrLimit = UploadCheck::Raw_Check_Disk_Limit(
        d->clLocal.clstrRecordPath, d->clLocal.clstrBaseFileName, d->clLocal.iTimeZone, d->clLocal.llMinDiskSpace,
        d->pclSaver ? d->pclSaver->Raw_Open_File() : QString());
    if (!clstrLimit.isEmpty())
      qWarning("%s",
               qUtf8Printable(tr("%1 The clean-up deletes no file for disk space while it can not reach it. (Cfg:%2)")
                                  .arg(clstrLimit, clstrFile)));
  }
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
    Raw_Job_Scheduler(d->clClock.Steady(), 0);
    Slot_Save_Status(QString(), RecordAction_None, RecordResult_Ok);
  }
}
