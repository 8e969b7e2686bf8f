// Measurements and events of an imported file, and the hour index of the
// measurements.
#include "RecordCodec.h"
#include "SQLadd.h"
#include "SQLschema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cstring>

namespace
{
// Segment number of a split spectrum: 0 when it is not split.
quint32 Raw_MeasurePart(const StructMonitorMeasurement &stRecord)
{
  if (stRecord.ucSubKind < MeasurementSubKind_SpectrumAvg || stRecord.ucSubKind > MeasurementSubKind_SpectrumFind)
    return 0;
  if (stRecord.stSpectrum.usSegmentCount == 1)
    return 0;
  return quint32(stRecord.stSpectrum.usSegmentIndex) + 1;
}
} // namespace

bool CSQLadd::Raw_Add_Measurement(const StructMonitorFileFormat &stObject, StructSqlImportFile &stFile,
                                  const uint8_t *pucFrame, uint32_t ulFrameLength)
{
  const StructMonitorMeasurement &stRecord = stObject.stMeasurement;
  if (stRecord.ulVersion < 1 || stRecord.ulVersion > 3)
  {
    m_clstrLastError = tr("%1 Unsupported version of measurement data!").arg(m_clstrPrefix);
    return false;
  }
  if (stRecord.ulAssignRecordNr == MONITOR_NR_TEMPORARY)
    return true;
  // Stored under the numbers of the versions of its job that measured it.
  const quint32 ulRecordCfgNr = Raw_Stored_Nr(stFile, MonitorFileFormat_RecordCfg, stRecord.ulRecordCfgNr);
  // A configuration is known per location; without one the location check below speaks.
  if (stFile.stHeader.LocationNr != 0 && !Raw_Is_Known(m_stRecordCfg, ulRecordCfgNr, stFile.stHeader.LocationNr))
  {
    m_clstrLastError = tr("%1 Record-Cfg %2 is unknown!").arg(m_clstrPrefix, QString::number(stRecord.ulRecordCfgNr));
    return false;
  }
  if (!Raw_Is_Known(m_stSdr, stRecord.ulSdrNr))
  {
    m_clstrLastError = tr("%1 SDR %2 is unknown!").arg(m_clstrPrefix, QString::number(stRecord.ulSdrNr));
    return false;
  }
  if (stFile.ulFileNr == 0)
  {
    m_clstrLastError = tr("%1 File-data is unknown!").arg(m_clstrPrefix);
    return false;
  }
  const quint32 ulLocationNr = stFile.stHeader.LocationNr;
  if (ulLocationNr == 0)
  {
    m_clstrLastError = tr("%1 Location is unknown!").arg(m_clstrPrefix);
    return false;
  }
  if (stFile.stHeader.DeviceNr == 0)
  {
    m_clstrLastError = tr("%1 Device is unknown!").arg(m_clstrPrefix);
    return false;
  }
  if (Raw_Skip_Stored(stFile, 0))
    return true;
  // A job whose configuration moved to another version since its assignment
  // came is stored with it now, when it measures with it.
  if (stFile.stNumbers.clAssignRecordsStale.contains(stRecord.ulAssignRecordNr) &&
      !Raw_Store_AssignRecord(stRecord.ulAssignRecordNr, stFile))
    return false;
  const quint32 ulAssignRecordNr = Raw_Stored_Nr(stFile, MonitorFileFormat_AssignRecord, stRecord.ulAssignRecordNr);
  QByteArray clFrame;
  if (ulAssignRecordNr != stRecord.ulAssignRecordNr || ulRecordCfgNr != stRecord.ulRecordCfgNr)
  {
    // The frame names the stored numbers, as the rows do.
    std::memcpy(static_cast<void *>(m_pstRow.get()), &stObject, sizeof(StructMonitorFileFormat));
    m_pstRow->stMeasurement.ulAssignRecordNr = ulAssignRecordNr;
    m_pstRow->stMeasurement.ulRecordCfgNr = ulRecordCfgNr;
    if (!Raw_Encode(*m_pstRow, clFrame))
    {
      m_clstrLastError = tr("%1 Can not add measurement data for SQL-DB!").arg(m_clstrPrefix);
      return false;
    }
  }
  // The frame as it was read, when it is what the encoder would write: the
  // levels stay exactly as recorded and nothing is encoded again. Bound
  // without a copy: the reader keeps the frame until its next read, and the
  // row is stored before this returns.
  else if (Record_Frame_IsEncodedForm(stObject, pucFrame, ulFrameLength))
    clFrame = QByteArray::fromRawData(reinterpret_cast<const char *>(pucFrame), qsizetype(ulFrameLength));
  else if (!Raw_Encode(stObject, clFrame))
  {
    m_clstrLastError = tr("%1 Can not add measurement data for SQL-DB!").arg(m_clstrPrefix);
    return false;
  }
  const qint64 tTime = stRecord.tMeasureTime;
  if (!Raw_Insert_Measurement(ulLocationNr, stRecord, stFile.ullMeasureCounter + 1, ulAssignRecordNr, stFile.ulFileNr,
                              stFile.stHeader.DeviceNr, Raw_MeasurePart(stRecord), clFrame))
    return false;

  ++stFile.ullMeasureCounter;
  stFile.tDataEnd = qMax(stFile.tDataEnd, tTime);
  stFile.tFileStart = qMin(stFile.tFileStart, tTime);
  for (StructSqlRecordTrack &stTrack : stFile.clTrackList)
  {
    if (stTrack.ulAssignRecordNr != ulAssignRecordNr || stTrack.ulLocationNr != stFile.stHeader.LocationNr)
      continue;
    stTrack.tDataStart = qMin(stTrack.tDataStart, tTime);
    stTrack.tDataEnd = qMax(stTrack.tDataEnd, tTime);
    // The measurement is stored either way; a missing hour row only leaves
    // its text behind and is found again by the hour-index rebuild.
    Raw_Add_MeasureHour(stTrack, tTime);
    break;
  }
  return true;
}

bool CSQLadd::Raw_Insert_Measurement(quint32 ulLocationNr, const StructMonitorMeasurement &stRecord, quint64 ullCounter,
                                     quint32 ulAssignRecordNr, quint32 ulFileNr, quint32 ulDeviceNr, quint32 ulPart,
                                     const QByteArray &clFrame)
{
  QSqlQuery &clQuery = *m_pclMeasureQuery;
  bool bBound = false;
  if (ulLocationNr != m_ulMeasureLocationNr)
  {
    // The driver writes the statement, prepares and binds it once per table.
    m_ulMeasureLocationNr = 0;
    bBound =
        m_pclDriver->AddRow_Prepared(clQuery, SqlTable_Measurement(ulLocationNr), m_clMeasurement,
                                     {qint64(stRecord.tMeasureTime), ullCounter, ulAssignRecordNr, ulFileNr, ulDeviceNr,
                                      stRecord.ulSdrNr, int(stRecord.cTemperature), uint(stRecord.ucSubKind),
                                      quint64(stRecord.ullFreqStart), quint64(stRecord.ullFreqStop), ulPart, clFrame});
    if (bBound)
      m_ulMeasureLocationNr = ulLocationNr;
  }
  else if (clFrame.size() >= SqlBlob_MinBytes && clFrame.size() <= SqlBlob_MaxBytes)
  {
    // Then only the values change: bound by position with the types the
    // driver binds them with.
    clQuery.bindValue(0, qlonglong(stRecord.tMeasureTime));
    clQuery.bindValue(1, qlonglong(ullCounter));
    clQuery.bindValue(2, uint(ulAssignRecordNr));
    clQuery.bindValue(3, uint(ulFileNr));
    clQuery.bindValue(4, uint(ulDeviceNr));
    clQuery.bindValue(5, uint(stRecord.ulSdrNr));
    clQuery.bindValue(6, int(stRecord.cTemperature));
    clQuery.bindValue(7, uint(stRecord.ucSubKind));
    clQuery.bindValue(8, qlonglong(stRecord.ullFreqStart));
    clQuery.bindValue(9, qlonglong(stRecord.ullFreqStop));
    clQuery.bindValue(10, uint(ulPart));
    clQuery.bindValue(11, clFrame, QSql::In | QSql::Binary);
    bBound = true;
  }
  if (!bBound)
  {
    m_clstrLastError = tr("%1 (AddRow) Error in statement!").arg(m_clstrPrefix);
    clQuery.finish();
    return false;
  }
  const bool bOk = clQuery.exec();
  if (!bOk)
  {
    m_clstrLastError = tr("%1 (AddRow) %2").arg(m_clstrPrefix, clQuery.lastError().text());
    Raw_Failed(clQuery.lastError());
    m_ulMeasureLocationNr = 0;
  }
  clQuery.finish();
  return bOk;
}

bool CSQLadd::Raw_Add_MeasureHour(StructSqlRecordTrack &stTrack, qint64 tTime)
{
  const qint64 tHour = (tTime / SqlHour_MSecs) * SqlHour_MSecs;
  // Consecutive measurements of one hour are answered without a search.
  if (tHour == stTrack.tLastHour || stTrack.clHours.contains(tHour))
    return true;
  stTrack.clHours.append(tHour);
  stTrack.tLastHour = tHour;
  return Raw_Insert(SqlTable_MeasureHour(stTrack.ulLocationNr), m_clMeasureHour, {tHour, stTrack.ulAssignRecordNr});
}

bool CSQLadd::Raw_Add_Event(const StructMonitorFileFormat &stObject, StructSqlImportFile &stFile)
{
  const StructMonitorEvent &stRecord = stObject.stEvent;
  if (stRecord.ulVersion != 1)
  {
    m_clstrLastError = tr("%1 Unsupported version of event data!").arg(m_clstrPrefix);
    return false;
  }
  const bool bDebug = stObject.eKind == MonitorFileFormat_Event_Debug;
  if (Raw_Skip_Stored(stFile, bDebug ? 2 : 1))
    return true;
  if (stFile.stNumbers.clAssignEventsStale.contains(stRecord.ulAssignEventNr) &&
      !Raw_Store_AssignEvent(stRecord.ulAssignEventNr, stFile))
    return false;
  // Stored with the numbers of the versions that raised it, as measurements are.
  const quint32 ulAssignEventNr = Raw_Stored_Nr(stFile, MonitorFileFormat_AssignEvent, stRecord.ulAssignEventNr);
  const quint32 ulEventCfgNr = Raw_Stored_Nr(stFile, MonitorFileFormat_EventCfg, stRecord.ulEventCfgNr);
  const StructMonitorFileFormat *pstRow = &stObject;
  if (ulAssignEventNr != stRecord.ulAssignEventNr || ulEventCfgNr != stRecord.ulEventCfgNr)
  {
    std::memcpy(static_cast<void *>(m_pstRow.get()), &stObject, sizeof(StructMonitorFileFormat));
    m_pstRow->stEvent.ulAssignEventNr = ulAssignEventNr;
    m_pstRow->stEvent.ulEventCfgNr = ulEventCfgNr;
    pstRow = m_pstRow.get();
  }
  QByteArray clFrame;
  if (!Raw_Encode(*pstRow, clFrame))
  {
    m_clstrLastError = tr("%1 Can not add measurement data for SQL-DB!").arg(m_clstrPrefix);
    return false;
  }
  if (!Raw_Insert_Prepared(bDebug ? SqlTable_GeneralEventDebug() : SqlTable_GeneralEvent(),
                           bDebug ? m_clGeneralEventDebug : m_clGeneralEvent,
                           {stFile.stHeader.LocationNr, stRecord.ulEventType, stRecord.ulEventPriority,
                            quint64(stRecord.ullEventMagic), qint64(stRecord.tEventStart), qint64(stRecord.tEventEnd),
                            stRecord.ulEventRepeat, ulAssignEventNr, ulEventCfgNr, stFile.ulFileNr,
                            stFile.stHeader.DeviceNr, clFrame},
                           false))
    return false;
  if (!bDebug)
    stFile.tDataEnd = qMax(stFile.tDataEnd, qint64(stRecord.tEventEnd));
  return true;
}
