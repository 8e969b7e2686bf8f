#include "UploadCheck.h"

#include "CCardevoConfig.h"
#include "CLocalSettings.h"
#include "OndavisPlatform.h"
#include "RecordCfgRules.h"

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

QString Raw_Check_Device_Config(const QByteArray &clData)
{
  QTemporaryFile clFile(QDir(OndavisPlatform::UserTempFolder()).filePath(QStringLiteral("upload_XXXXXX.zyncfg")));
  if (!Raw_Stage(clFile, clData))
    return QCoreApplication::translate("UploadCheck", "can not check the file (%1)").arg(clFile.errorString());
  CCardevoConfig clReader;
  StructMonitorHeader stHeader{};
  const QString clstrOpen = clReader.Open_Read(clFile.fileName(), &stHeader, 0);
  if (!clstrOpen.isEmpty())
    return QCoreApplication::translate("UploadCheck", "not a device configuration (%1)").arg(clstrOpen);
  if (stHeader.LocationNr == 0 || stHeader.DeviceNr == 0)
    return QCoreApplication::translate("UploadCheck", "the header names no location");
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  QString clstrReadError;
  uint8_t ucRead = MONITOR_STREAM_OK;
  QString clstrReason;
  while (clstrReason.isEmpty() && (ucRead = clReader.Read_Next(*pstRecord, &clstrReadError)) == MONITOR_STREAM_OK)
  {
    if (pstRecord->eKind == MonitorFileFormat_Header)
      clstrReason = QCoreApplication::translate("UploadCheck", "a second header inside the file");
    else if (pstRecord->eKind == MonitorFileFormat_RecordCfg)
    {
      const StructMonitorRecordCfg &stCfg = pstRecord->stRecordCfg;
      const QString clstrRule = RecordCfgRules::Check_RecordCfg(stCfg);
      if (!clstrRule.isEmpty())
        clstrReason = QCoreApplication::translate("UploadCheck", "job '%1': %2")
                          .arg(QString::fromUtf8(stCfg.szName, qstrnlen(stCfg.szName, sizeof stCfg.szName)), clstrRule);
    }
  }
  clReader.Close_Read();
  if (clstrReason.isEmpty() && ucRead != MONITOR_STREAM_END)
    clstrReason =
        QCoreApplication::translate("UploadCheck", "the file can not be read to its end (%1)").arg(clstrReadError);
  return clstrReason;
}

QString Raw_Check_Location_Settings(const QByteArray &clData)
{
  QTemporaryFile clFile(QDir(OndavisPlatform::UserTempFolder()).filePath(QStringLiteral("upload_XXXXXX.ini")));
  if (!Raw_Stage(clFile, clData))
    return QCoreApplication::translate("UploadCheck", "can not check the file (%1)").arg(clFile.errorString());
  QSettings clIni(clFile.fileName(), QSettings::IniFormat);
  if (clIni.status() != QSettings::NoError)
    return QCoreApplication::translate("UploadCheck", "not a settings file");
  CLocalSettings clSettings;
  QString clstrError;
  if (!clSettings.Load(&clIni, clstrError))
    return clstrError;
  return clSettings.Check_Files();
}
} // namespace UploadCheck
