/*
 * Rewrites a configuration so that its header and its location's assignments carry the caller's
 * identity. Raw_Stamped_File copies the file record by record from a reader to a writer, passing
 * the header and then each record through the two stamping helpers. The first error met is the one
 * returned, and bytes are handed out only after the writer has closed without one.
 * Raw_Stamp_Record also serves DeviceConfig.cpp, which stamps records while reading them.
 */
#include "ConfigTakeOver.h"

#include "CCardevoConfig.h"
#include "OndavisPlatform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <cstring>
#include <memory>

namespace ConfigTakeOver
{
void Raw_Stamp_Header(StructMonitorHeader &stHeader, const StructMonitorHeader &stOwn)
{
  stHeader.LocationNr = stOwn.LocationNr;
  std::memcpy(stHeader.LocationName, stOwn.LocationName, sizeof stHeader.LocationName);
  stHeader.DeviceNr = stOwn.DeviceNr;
  std::memcpy(stHeader.DeviceSer, stOwn.DeviceSer, sizeof stHeader.DeviceSer);
}

bool Raw_Stamp_Record(StructMonitorFileFormat &stRecord, quint32 ulFromNr, quint32 ulToNr)
{
  // The kind is tested first because it tells which member holds the record. From 7 to 9, an
  // assignment of 7 becomes 9, while one of 8 stays 8 and gives false.
  if (stRecord.eKind == MonitorFileFormat_AssignRecord && stRecord.stAssignRecord.LocationNr == ulFromNr)
  {
    stRecord.stAssignRecord.LocationNr = ulToNr;
    return true;
  }
  if (stRecord.eKind == MonitorFileFormat_AssignEvent && stRecord.stAssignEvent.LocationNr == ulFromNr)
  {
    stRecord.stAssignEvent.LocationNr = ulToNr;
    return true;
  }
  return false;
}

QString Raw_Stamped_File(const QString &clstrPath, const StructMonitorHeader &stOwn, QByteArray &clOut)
{
  clOut.clear();
  CCardevoConfig clReader;
  StructMonitorHeader stHeader{};
  QString clstrError = clReader.Open_Read(clstrPath, &stHeader, 0);
  if (!clstrError.isEmpty())
    return clstrError;
  // Taken before the stamping, which overwrites the number the records are matched by.
  const quint32 ulFromNr = stHeader.LocationNr;
  Raw_Stamp_Header(stHeader, stOwn);

  // The copy is built in the per-user folder and read back as a whole; the
  // caller replaces the file with it in one step.
  QTemporaryFile clTemp(QDir(OndavisPlatform::UserTempFolder()).filePath(QStringLiteral("takeover_XXXXXX.zyncfg")));
  if (!clTemp.open())
  {
    clReader.Close_Read();
    return clTemp.errorString();
  }
  // The file stays on disk under its name for the writer to open; clTemp deletes it when the
  // function returns.
  clTemp.close();
  CCardevoConfig clWriter;
  clstrError = clWriter.Open_Write(clTemp.fileName(), &stHeader, 0);
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  uint8_t ucRead = MONITOR_STREAM_OK;
  QString clstrReadError;
  // When Open_Write failed, no record is read and ucRead keeps its start value; the check behind
  // the loop then leaves the writer's error in place.
  while (clstrError.isEmpty() && (ucRead = clReader.Read_Next(*pstRecord, &clstrReadError)) == MONITOR_STREAM_OK)
  {
    Raw_Stamp_Record(*pstRecord, ulFromNr, stOwn.LocationNr);
    QString clstrWriteError;
    if (clWriter.Write_Object(*pstRecord, &clstrWriteError) != MONITOR_STREAM_OK)
      clstrError = clstrWriteError.isEmpty() ? QStringLiteral("write failed") : clstrWriteError;
  }
  clReader.Close_Read();
  if (clstrError.isEmpty() && ucRead != MONITOR_STREAM_END)
    clstrError = clstrReadError.isEmpty() ? QStringLiteral("read failed") : clstrReadError;
  QString clstrCloseError;
  // The writer is closed after an earlier error too, but its own error counts only when there was
  // none before.
  if (clWriter.Close_Write(&clstrCloseError) != MONITOR_STREAM_OK && clstrError.isEmpty())
    clstrError = clstrCloseError.isEmpty() ? QStringLiteral("write failed") : clstrCloseError;
  if (!clstrError.isEmpty())
    return clstrError;
  QFile clCopy(clTemp.fileName());
  if (!clCopy.open(QIODevice::ReadOnly))
    return clCopy.errorString();
  clOut = clCopy.readAll();
  if (clCopy.error() != QFileDevice::NoError || clOut.isEmpty())
  {
    clOut.clear();
    return clCopy.errorString();
  }
  return QString();
}
} // namespace ConfigTakeOver
