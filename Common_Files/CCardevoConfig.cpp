#include "CCardevoConfig.h"

namespace
{
constexpr char MAGIC_CONFIG_V1[] = "MONITORCFGFORMAT_V1________";
static_assert(sizeof(MAGIC_CONFIG_V1) == CARDEVO_MAGIC_LENGTH, "27 characters and the zero byte");
} // namespace

CCardevoConfig::CCardevoConfig(QObject *pclParent) : CCardevoFileFormat(pclParent)
{
  // A configuration reader takes the older configuration magic as version 1,
  // never the measurement file's version-1 magic.
  m_clMagicV1 = QByteArray(MAGIC_CONFIG_V1, CARDEVO_MAGIC_LENGTH);
}

uint8_t CCardevoConfig::Write_Measurement(const StructMonitorMeasurement &, QString *pclstrError)
{
  SetText(pclstrError, m_clstrErrUnsupported);
  return MONITOR_STREAM_UNSUPPORTED;
}

uint8_t CCardevoConfig::Write_Event(const StructMonitorEvent &, QString *pclstrError)
{
  SetText(pclstrError, m_clstrErrUnsupported);
  return MONITOR_STREAM_UNSUPPORTED;
}

uint8_t CCardevoConfig::Write_Event_Debug(const StructMonitorEvent &, QString *pclstrError)
{
  SetText(pclstrError, m_clstrErrUnsupported);
  return MONITOR_STREAM_UNSUPPORTED;
}

uint8_t CCardevoConfig::Read_Next(StructMonitorFileFormat &stRecord, QString *pclstrError)
{
  SetText(pclstrError, m_clstrErrReadUnsupported);
  if (!m_stReadState.bOpen)
  {
    stRecord.eKind = MonitorFileFormat_None;
    SetText(pclstrError, m_clstrErrReadNotOpen);
    return MONITOR_STREAM_NOT_OPEN;
  }
  for (;;)
  {
    const uint8_t ucResult = Raw_Read_Object(stRecord, m_stReadState);
    switch (ucResult)
    {
    case MONITOR_STREAM_OK:
      if (stRecord.eKind >= MonitorFileFormat_Header && stRecord.eKind <= MonitorFileFormat_AssignEvent)
      {
        SetText(pclstrError, QString());
        return MONITOR_STREAM_OK;
      }
      continue;
    case MONITOR_STREAM_NO_DATA:
    case MONITOR_STREAM_END:
      // The status bits accumulate: once damage was met, every later end
      // of this file says so.
      if (m_stReadState.ullStatus & CARDEVO_STATUS_DAMAGED)
        SetText(pclstrError, m_clstrErrReadCorrupt);
      else if (m_stReadState.ullStatus & CARDEVO_STATUS_SKIPPED)
        SetText(pclstrError, m_clstrErrReadUnsupported);
      else
        SetText(pclstrError, QString());
      return ucResult;
    case MONITOR_STREAM_NOT_OPEN:
      SetText(pclstrError, m_clstrErrReadNotOpen);
      return ucResult;
    default:
      SetText(pclstrError, m_clstrErrReadDisk);
      return ucResult;
    }
  }
}
