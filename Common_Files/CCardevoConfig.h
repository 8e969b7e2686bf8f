// Device configuration files ("record.zyncfg"): the measurement file format
// holding only the header and configuration records (kinds 1 to 6). Written
// with the measurement file's version-2 magic; read with that magic or the
// older "MONITORCFGFORMAT_V1________" (times in seconds, converted).
#pragma once

#include "CCardevoFileFormat.h"

class CCardevoConfig : public CCardevoFileFormat
{
  Q_OBJECT
public:
  explicit CCardevoConfig(QObject *pclParent = nullptr);

  // Measurements and events have no place here: 6, open or not.
  uint8_t Write_Measurement(const StructMonitorMeasurement &stRecord, QString *pclstrError = nullptr) override;
  uint8_t Write_Event(const StructMonitorEvent &stRecord, QString *pclstrError = nullptr) override;
  uint8_t Write_Event_Debug(const StructMonitorEvent &stRecord, QString *pclstrError = nullptr) override;

  // Delivers records of kinds 1 to 6 and drops every other. At the end (1 or
  // 2) the text tells what was met on the way: damage, skipped content, or
  // nothing (empty).
  uint8_t Read_Next(StructMonitorFileFormat &stRecord, QString *pclstrError = nullptr) override;
};
