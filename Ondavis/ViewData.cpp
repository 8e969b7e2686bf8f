/*
 * Sets the view records to their empty state and carries a spectrum between a measurement and a
 * statistics block. Constructors of the result and view records go through the same Clear or Reset
 * that empties them later, so a new record equals a cleared one. The start values matter to later
 * users: they mark missing levels, unset times and holds that have not seen a spectrum yet.
 */
#include "ViewData.h"

#include <cfloat>
#include <cstring>

StructSpectrumLineSet::StructSpectrumLineSet()
{
  static const Qt::GlobalColor aeColors[SPECTRUM_LINE_COLORS] = {Qt::lightGray, Qt::blue,    Qt::darkCyan, Qt::red,
                                                                 Qt::green,     Qt::magenta, Qt::cyan,     Qt::yellow};
  for (int i = 0; i < SPECTRUM_LINE_COLORS; ++i)
  {
    astColor[i].clColor = QColor(aeColors[i]);
    astColor[i].lWidth = 1;
    astColor[i].ucPercent = 100;
  }
  for (StructSpectrumAuxLine &stLine : astLine)
  {
    stLine.ucColorIndex = 0;
    stLine.ucKind = 1;
    stLine.ucFlags = 0;
    stLine.ullPosition = 0;
  }
  ucLineCount = 0;
}

void StructMeasStatisticBlock::Reset(float fValue)
{
  std::memset(&stHeader, 0, sizeof(stHeader));
  for (float &fEntry : afValues)
    fEntry = fValue;
  ulReserved = 0;
}

// Values past the count keep what the block held before, such as the start value of a Reset.
void StructMeasStatisticBlock::SetFrom(const StructMonitorMeasurement &stMeasurement)
{
  const StructMeasurementSpectrum &stSpectrum = stMeasurement.stSpectrum;
  stHeader.ucSubKind = stMeasurement.ucSubKind;
  stHeader.usSegmentCount = stSpectrum.usSegmentCount;
  stHeader.usSegmentIndex = stSpectrum.usSegmentIndex;
  stHeader.ullSegmentStart = stSpectrum.ullSegmentStart;
  stHeader.ullSegmentStop = stSpectrum.ullSegmentStop;
  stHeader.ulFlags = stSpectrum.ulFlags;
  stHeader.fNoiseLevel = stSpectrum.fNoiseLevel;
  std::memcpy(stHeader.aullSpare2, stSpectrum.aullSpare2, sizeof(stHeader.aullSpare2));
  // The cap keeps the copy below inside the array even if a record states a larger count.
  stHeader.ulValueCount = qMin(stSpectrum.ulValueCount, quint32(MEASUREMENT_SPECTRUM_VALUES));
  std::memcpy(afValues, stSpectrum.afValues, size_t(stHeader.ulValueCount) * sizeof(float));
}

// Time and other fields outside the spectrum part, apart from the sub-kind, stay those of the
// target measurement.
void StructMeasStatisticBlock::WriteTo(StructMonitorMeasurement &stMeasurement) const
{
  StructMeasurementSpectrum &stSpectrum = stMeasurement.stSpectrum;
  stMeasurement.ucSubKind = stHeader.ucSubKind;
  stSpectrum.usSegmentCount = stHeader.usSegmentCount;
  stSpectrum.usSegmentIndex = stHeader.usSegmentIndex;
  stSpectrum.ullSegmentStart = stHeader.ullSegmentStart;
  stSpectrum.ullSegmentStop = stHeader.ullSegmentStop;
  stSpectrum.ulFlags = stHeader.ulFlags;
  stSpectrum.fNoiseLevel = stHeader.fNoiseLevel;
  std::memcpy(stSpectrum.aullSpare2, stHeader.aullSpare2, sizeof(stSpectrum.aullSpare2));
  stSpectrum.ulValueCount = qMin(stHeader.ulValueCount, quint32(MEASUREMENT_SPECTRUM_VALUES));
  // Copies the whole array, unlike SetFrom, so entries past the count also replace those of the
  // target.
  std::memcpy(stSpectrum.afValues, afValues, sizeof(stSpectrum.afValues));
}

void StructMeasStatistic::Reset()
{
  // Starting beyond ordinary levels lets the first spectrum win each minimum and maximum
  // comparison.
  stMinimum.Reset(FLT_MAX);
  stMaximum.Reset(MEAS_STATISTIC_MAX_START);
  ResetAverage();
}

// Separate from Reset so that averaging can start again while both holds keep their values.
void StructMeasStatistic::ResetAverage()
{
  stAverage.Reset(MONITOR_LEVEL_MISSING);
  ulReserved = 0;
  ulAverageCount = 0;
}

void StructMeasResult::Clear()
{
  std::memset(&stItem, 0, sizeof(stItem));
  ullFreqFirst = 0;
  ullFreqLast = 0;
  tWindowStart = 0;
  tWindowEnd = 0;
  std::memset(aucReserved, 0, sizeof(aucReserved));
  lKind = MeasResult_None;
  // Zeroes the full union, whichever kind was in use. A density's levels are just pointed to, so
  // nothing is freed here.
  std::memset(static_cast<void *>(&uPayload), 0, sizeof(uPayload));
  // Zero would be a valid time, hence the smallest value for no cursor.
  tCursor = INT64_MIN;
  clText = CDeferredText();
}

void StructViewData::Clear()
{
  // Plain parts are zeroed byte by byte; the strings and lists own memory and have to be emptied
  // through their own functions.
  std::memset(&stItem, 0, sizeof(stItem));
  std::memset(static_cast<void *>(&stRecord), 0, sizeof(stRecord));
  std::memset(static_cast<void *>(&stJobCfg), 0, sizeof(stJobCfg));
  clstrText.clear();
  clList.clear();
  ulCounter = 0;
  for (StructMeasResult &stResult : astResult)
    stResult.Clear();
  stStatistic.Reset();
}

void StructViewJobData::Clear()
{
  ulLocationNr = 0;
  ulAssignRecordNr = 0;
  tRequested = -1;
  tCacheStart = -1;
  tCacheEnd = -1;
  tWindowStart = -1;
  tWindowEnd = -1;
  std::memset(static_cast<void *>(&stJobCfg), 0, sizeof(stJobCfg));
  clRecords.clear();
}

bool StructViewJobData::IsUsable() const
{
  static const EnumMonitorFileFormat aeHead[] = {MonitorFileFormat_Header, MonitorFileFormat_AssignRecord,
                                                 MonitorFileFormat_RecordCfg, MonitorFileFormat_SdrInfo};
  // Four head records and one more; the size test also makes the indexed reads below valid. The
  // kind of the fifth record is not looked at.
  if (clRecords.size() < 5)
    return false;
  for (int i = 0; i < 4; ++i)
    if (clRecords.at(i).eKind != aeHead[i])
      return false;
  return true;
}

StructEventList::StructEventList()
{
  // Holds as long as each member is plain data; a member such as a QString would be overwritten
  // after its construction.
  std::memset(static_cast<void *>(this), 0, sizeof(*this));
}
