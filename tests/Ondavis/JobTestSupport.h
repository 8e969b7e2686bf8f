// Shared steps of the job command tests: reading a device configuration file
// back, and finding items of a location's configuration.
#pragma once

#include "CCardevoConfig.h"
#include "DeviceItems.h"
#include "MonitorRecords.h"
#include "RecordCodec.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace JobTest
{
using Items = QList<StructMonitorFileFormat>;

// The header and records of a device configuration file; false when it does
// not read to its end without damage.
inline bool ReadConfigFile(const QString &clstrPath, StructMonitorHeader &stHeader, Items &clItems)
{
  clItems.clear();
  CCardevoConfig clReader;
  stHeader = StructMonitorHeader{};
  if (!clReader.Open_Read(clstrPath, &stHeader, 0).isEmpty())
    return false;
  for (;;)
  {
    StructMonitorFileFormat stItem = DeviceItems::Blank();
    QString clstrError;
    const uint8_t ucResult = clReader.Read_Next(stItem, &clstrError);
    if (ucResult == MONITOR_STREAM_OK)
    {
      clItems.append(stItem);
      continue;
    }
    clReader.Close_Read();
    return (ucResult == MONITOR_STREAM_END || ucResult == MONITOR_STREAM_NO_DATA) && clstrError.isEmpty();
  }
}

// The same from the bytes of a file.
inline bool ReadConfigBytes(const QByteArray &clData, StructMonitorHeader &stHeader, Items &clItems)
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("read.zyncfg"));
  QFile clFile(clstrPath);
  if (!clFile.open(QIODevice::WriteOnly) || clFile.write(clData) != clData.size())
    return false;
  clFile.close();
  return ReadConfigFile(clstrPath, stHeader, clItems);
}

// The first item of a kind and number, or null.
inline const StructMonitorFileFormat *Find(const Items &clItems, EnumMonitorFileFormat eKind, uint ulNr)
{
  for (const StructMonitorFileFormat &stItem : clItems)
  {
    if (stItem.eKind == eKind && Record_Key(stItem) == ulNr)
      return &stItem;
  }
  return nullptr;
}

// Whether any record configuration or assignment carries the temporary number.
inline bool HasTemporary(const Items &clItems)
{
  for (const StructMonitorFileFormat &stItem : clItems)
    if ((stItem.eKind == MonitorFileFormat_RecordCfg && stItem.stRecordCfg.RecordCfgNr == MONITOR_NR_TEMPORARY) ||
        (stItem.eKind == MonitorFileFormat_AssignRecord &&
         (stItem.stAssignRecord.AssignRecordNr == MONITOR_NR_TEMPORARY ||
          stItem.stAssignRecord.RecordCfgNr == MONITOR_NR_TEMPORARY)) ||
        (stItem.eKind == MonitorFileFormat_AssignEvent && stItem.stAssignEvent.AssignRecordNr == MONITOR_NR_TEMPORARY))
      return true;
  return false;
}
} // namespace JobTest
