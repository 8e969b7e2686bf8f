// Hand-made spectra and job copies for the document's spectrum analysis:
// peaks, range selection, tolerance lines and the search.
#pragma once

#include "DocTestSupport.h"
#include "QDialog/DlgSettings.h"

#include <cstring>
#include <limits>

namespace AnalysisTest
{
constexpr quint32 LocationNr = 7;
constexpr quint32 DeviceNr = 8;
constexpr quint32 AssignNr = 101;
constexpr qint64 T0 = 1700000000000;
constexpr qint64 MaxTime = std::numeric_limits<qint64>::max();

inline StructMonitorFileFormat Blank(EnumMonitorFileFormat eKind)
{
  StructMonitorFileFormat stRecord;
  std::memset(static_cast<void *>(&stRecord), 0, sizeof stRecord);
  stRecord.eKind = eKind;
  return stRecord;
}

// A whole spectrum of ulCount values at fLevel from ullFirst to ullLast.
inline StructMonitorFileFormat Spectrum(qint64 tTime, quint64 ullFirst, quint64 ullLast, quint32 ulCount, float fLevel,
                                        quint8 ucSubKind = 1)
{
  StructMonitorFileFormat stRecord = Blank(MonitorFileFormat_Measurement);
  StructMonitorMeasurement &stM = stRecord.stMeasurement;
  stM.ulVersion = 3;
  stM.tMeasureTime = tTime;
  stM.ulDuration = 100;
  stM.ulAssignRecordNr = AssignNr;
  stM.ulSdrNr = 3;
  stM.ullFreqStart = ullFirst;
  stM.ullFreqStop = ullLast;
  stM.ucSubKind = ucSubKind;
  stM.stSpectrum.usSegmentCount = 1;
  stM.stSpectrum.usSegmentIndex = 1;
  stM.stSpectrum.ullSegmentStart = ullFirst;
  stM.stSpectrum.ullSegmentStop = ullLast;
  stM.stSpectrum.ulValueCount = ulCount;
  for (quint32 i = 0; i < ulCount; ++i)
    stM.stSpectrum.afValues[i] = fLevel;
  return stRecord;
}

inline void SetLevels(StructMonitorFileFormat &stRecord, quint32 ulFrom, quint32 ulTo, float fLevel)
{
  for (quint32 i = ulFrom; i < ulTo; ++i)
    stRecord.stMeasurement.stSpectrum.afValues[i] = fLevel;
}

// A job copy: the four configuration records, then the measurements.
inline void FillCopy(StructViewJobData &stCopy, const QList<StructMonitorFileFormat> &clMeasurements,
                     quint32 ulAssignNr = AssignNr)
{
  stCopy.Clear();
  StructMonitorFileFormat stHeader = Blank(MonitorFileFormat_Header);
  stHeader.stHeader.LocationNr = LocationNr;
  stHeader.stHeader.DeviceNr = DeviceNr;
  StructMonitorFileFormat stAssign = Blank(MonitorFileFormat_AssignRecord);
  stAssign.stAssignRecord.AssignRecordNr = ulAssignNr;
  stAssign.stAssignRecord.LocationNr = LocationNr;
  stCopy.clRecords = {stHeader, stAssign, Blank(MonitorFileFormat_RecordCfg), Blank(MonitorFileFormat_SdrInfo)};
  stCopy.clRecords.append(clMeasurements);
  stCopy.stJobCfg.stCfg.stAssignRecord = stAssign.stAssignRecord;
  if (clMeasurements.isEmpty())
    return;
  stCopy.ulLocationNr = LocationNr;
  stCopy.ulAssignRecordNr = ulAssignNr;
  stCopy.tWindowStart = clMeasurements.first().stMeasurement.tMeasureTime;
  stCopy.tWindowEnd = clMeasurements.last().stMeasurement.tMeasureTime;
  stCopy.tRequested = stCopy.tWindowEnd;
}

// Shows the measurements in view iView (0 database, 1 live) and prepares
// the newest one.
inline void Show(COndavisDoc &clDoc, int iView, const QList<StructMonitorFileFormat> &clMeasurements,
                 quint32 ulAssignNr = AssignNr)
{
  StructDocData &d = *clDoc.Data();
  d.lActiveView = iView;
  // The stored view shows the selected location's record: select it first,
  // so showing the copy does not select (and empty) it again.
  if (iView == 0)
  {
    clDoc.Slot_SqlData_Location_NewSelected(LocationNr);
    clDoc.Slot_SqlData_Record_NewSelected(LocationNr, ulAssignNr);
  }
  FillCopy(d.astJobCopy[iView], clMeasurements, ulAssignNr);
  clDoc.Raw_Update_Views(MaxTime, true, 0);
}
} // namespace AnalysisTest
