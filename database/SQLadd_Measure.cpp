// Measurements and events of an imported file, and the hour index of the
// measurements.
#include "SQLadd.h"
#include "SQLschema.h"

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
