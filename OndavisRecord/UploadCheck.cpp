#include "UploadCheck.h"

#include "CCardevoConfig.h"
#include "CCardevoFileFormat.h"
#include "CLocalSettings.h"
#include "COndavisSaveResult.h"
#include "DeviceConfig.h"
#include "JobRules.h"
#include "OndavisPlatform.h"
#include "QOndavisBasic.h"
#include "QTcpEx.h"
#include "RecordCodec.h"
#include "SaveDiskPass.h"
#include "SchedulerEvents.h"
#include "SystemClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryFile>
#include <algorithm>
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

  // What the reader leaves out would vanish without a word once the file
  // is taken.
  QStringList clstrlProblems = stContent.clstrlLeftOut;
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

QString Raw_Try_Server(const QString &clstrAddress, const QString &clstrRunning)
{
  StructTcpAddress stNew, stRunning;
  QHostAddress clListen;
  if (!QTcpServerEx::Raw_CheckAddress(clstrAddress, &stNew, &clListen).isEmpty())
    return CLocalSettings::Check_ServerAddress(clstrAddress);
  // The running server holds its own port until the new address replaces
  // it: then only the address is tried.
  quint16 usPort = stNew.usPort;
  if (QTcpServerEx::Raw_CheckAddress(clstrRunning, &stRunning, nullptr).isEmpty() && stRunning.usPort == usPort)
    usPort = 0;
  QTcpServer clTrial;
  if (!clTrial.listen(clListen, usPort))
    return QCoreApplication::translate("UploadCheck", "Error: The server can not listen on '%1' (%2)!")
        .arg(clstrAddress, clTrial.errorString());
  clTrial.close();
  return QString();
}

qint64 First_File_Bytes()
{
  std::vector<uint8_t> clFrame(RECORD_FRAME_MAX_ENCODED);
  const uint32_t ulHeader = Record_Encode_Header(StructMonitorHeader{}, clFrame.data(), uint32_t(clFrame.size()));
  return qint64(CARDEVO_MAGIC_LENGTH) + (Record_Result_IsOk(ulHeader) ? qint64(ulHeader) : 0) +
         qint64(CARDEVO_BUFFER_SIZE);
}

QString Raw_Try_Record_Folder(const QString &clstrFolder, const QString &clstrBaseName, bool bRoom)
{
  const QFileInfo clInfo(clstrFolder);
  if (!clInfo.exists())
    return QCoreApplication::translate("UploadCheck", "Error: 'RecordPath' '%1' does not exist!").arg(clstrFolder);
  if (!clInfo.isDir())
    return QCoreApplication::translate("UploadCheck", "Error: 'RecordPath' '%1' is not a folder!").arg(clstrFolder);
  // The longest name the saver gives (a late stamp, a numbered second file
  // of one minute), written and removed again.
  const QString clstrName = QDir(clstrFolder)
                                .filePath(QStringLiteral("9999-12-31_23.59%1")
                                              .arg(COndavisSaveResult::Raw_File_Suffix(clstrBaseName, false))
                                              .replace(QStringLiteral(".mf"), QStringLiteral("_999.mf")));
  if (QFileInfo::exists(clstrName))
    return QString();
  QFile clTrial(clstrName);
  if (!clTrial.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
    return QCoreApplication::translate("UploadCheck", "Error: No file can be written into 'RecordPath' '%1' (%2)!")
        .arg(clstrFolder, clTrial.errorString());
  // An empty file says nothing of the room: a full volume takes one, and
  // then every result is lost. The trial writes what the first file needs.
  QString clstrNoRoom;
  if (bRoom)
  {
    const QByteArray clBytes(First_File_Bytes(), '\0');
    const qint64 llWritten = clTrial.write(clBytes);
    if (llWritten != clBytes.size() || !clTrial.flush())
    {
      // A write cut short is no error of the system: it has no text then,
      // what the volume took says it.
      const auto fnSize = [](qint64 llSize)
      { return QLocale().formattedDataSize(llSize, 2, QLocale::DataSizeIecFormat); };
      const QString clstrWhy = clTrial.error() != QFileDevice::NoError
                                   ? clTrial.errorString()
                                   : QCoreApplication::translate("UploadCheck", "only %1 could be written")
                                         .arg(fnSize(std::max<qint64>(llWritten, 0)));
      clstrNoRoom =
          QCoreApplication::translate("UploadCheck", "Error: 'RecordPath' '%1' has no room for a new file (%2: %3)!")
              .arg(clstrFolder, fnSize(clBytes.size()), clstrWhy);
    }
  }
  clTrial.close();
  clTrial.remove();
  return clstrNoRoom;
}

QString Raw_Check_Disk_Limit(const QString &clstrFolder, const QString &clstrBaseName, qint32 iTimeZone,
                             qint64 llMinDiskSpace, const QString &clstrOpenFile)
{
  if (llMinDiskSpace == 0)
    return QString();
  const QString clstrVolume =
      CLocalSettings::Check_MinDiskSpace(llMinDiskSpace, OndavisPlatform::VolumeBytes(clstrFolder));
  if (!clstrVolume.isEmpty())
    return clstrVolume;
  // A volume the system cannot tell about is not judged: the clean-up
  // deletes nothing for space there and says so.
  const qint64 llFree = OndavisPlatform::FreeBytes(clstrFolder);
  if (llFree < 0)
    return QString();
  // Only what the disk pass may delete counts: a limit that only the open
  // file or the last hours' files could meet leaves every pass short.
  const QTimeZone clZone = iTimeZone == 0 ? QTimeZone::utc() : QTimeZone::systemTimeZone();
  const std::vector<SaveDiskPass::StructFile> clFiles =
      SaveDiskPass::Raw_Disk_Deletable(SaveDiskPass::Raw_Own_Files(clstrFolder, clstrBaseName, clZone),
                                       QDateTime::fromMSecsSinceEpoch(SystemClock::Wall_Ms(), clZone), clstrOpenFile);
  std::vector<qint64> clBytes;
  for (const SaveDiskPass::StructFile &stFile : clFiles)
    clBytes.push_back(stFile.llBytes);
  const SaveDiskPass::StructPlan stPlan = SaveDiskPass::Raw_Plan(llFree, llMinDiskSpace, clBytes);
  if (stPlan.bReachable)
    return QString();
  const auto fnSize = [](qint64 llSize) { return QLocale().formattedDataSize(llSize, 2, QLocale::DataSizeIecFormat); };
  return QCoreApplication::translate("UploadCheck",
                                     "Error: 'MinDiskSpace' is %1: %2 free, %3 in deletable files (%n): not enough!",
                                     nullptr, int(clFiles.size()))
      .arg(fnSize(llMinDiskSpace), fnSize(llFree), fnSize(stPlan.llDeletable));
}

QString Raw_Check_Location_Settings(const QByteArray &clData, const QString &clstrRunningServer,
                                    const QString &clstrRunningFolder, const QString &clstrOpenFile)
{
  QTemporaryFile clFile(QDir(OndavisPlatform::UserTempFolder()).filePath(QStringLiteral("upload_XXXXXX.ini")));
  if (!Raw_Stage(clFile, QOndavisBasic::Raw_Without_Bom(clData)))
    return QCoreApplication::translate("UploadCheck", "can not check the file (%1)").arg(clFile.errorString());
  QSettings clIni(clFile.fileName(), QSettings::IniFormat);
  QString clstrReason = CLocalSettings::Check_File(&clIni);
  if (!clstrReason.isEmpty())
    return clstrReason;
  // What the values allow is tried on this host before the file is taken:
  // the server's address, the record folder with the names it gets (a new
  // folder with the room its first file needs), and a disk-space limit the
  // clean-up can meet there.
  CLocalSettings clSettings;
  if (!clSettings.Load(&clIni, clstrReason))
    return clstrReason;
  clstrReason = Raw_Try_Server(clSettings.clstrServerAddress, clstrRunningServer);
  if (clstrReason.isEmpty())
  {
    const QString clstrRunning = QFileInfo(clstrRunningFolder).canonicalFilePath();
    const bool bMoved =
        clstrRunning.isEmpty() || QFileInfo(clSettings.clstrRecordPath).canonicalFilePath() != clstrRunning;
    clstrReason = Raw_Try_Record_Folder(clSettings.clstrRecordPath, clSettings.clstrBaseFileName, bMoved);
  }
  if (clstrReason.isEmpty())
    clstrReason = Raw_Check_Disk_Limit(clSettings.clstrRecordPath, clSettings.clstrBaseFileName, clSettings.iTimeZone,
                                       clSettings.llMinDiskSpace, clstrOpenFile);
  return clstrReason;
}
} // namespace UploadCheck
