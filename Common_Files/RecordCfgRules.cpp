#include "RecordCfgRules.h"

#include <QCoreApplication>
#include <cmath>

namespace RecordCfgRules
{
namespace
{
QString Check_Common(quint32 ulPoints, quint8 ucDetector, bool bDerivedPoints, quint32 ulDuration)
{
  // A longer limit holds the receiver from every other job for weeks.
  if (ulDuration > MaxDurationMs)
    return QCoreApplication::translate("RecordCfgRules", "time limit of %1 ms, allowed are 0 to %2 ms")
        .arg(ulDuration)
        .arg(MaxDurationMs);
  // 0 asks the receiver to derive the points from the job's resolution, as
  // the job editor's new jobs do; a job by start and stop has no resolution.
  if (ulPoints == 0 && !bDerivedPoints)
    return QCoreApplication::translate("RecordCfgRules", "no measurement points");
  if (ulPoints != 0 && (ulPoints < MinPoints || ulPoints > MaxPoints))
    return QCoreApplication::translate("RecordCfgRules", "%1 measurement points, allowed are %2 to %3")
        .arg(ulPoints)
        .arg(MinPoints)
        .arg(MaxPoints);
  if ((ucDetector & ~DetectorBits) != 0)
    return QCoreApplication::translate("RecordCfgRules", "unknown detector %1").arg(ucDetector);
  if (ucDetector == 0)
    return QCoreApplication::translate("RecordCfgRules", "no detector");
  return QString();
}
} // namespace

QString Check_RecordCfg(const StructMonitorRecordCfg &stCfg)
{
  switch (stCfg.RecordCfgType)
  {
  case RecordCfgType_Spectrum:
  case RecordCfgType_Scan:
  {
    const StructRecordCfgRange &st = stCfg.stRange;
    if (st.llFreqStart < 0 || st.llFreqStart > MaxFrequency || st.llFreqStop < 0 || st.llFreqStop > MaxFrequency)
      return QCoreApplication::translate("RecordCfgRules", "frequency outside 0 Hz to 1 THz");
    if (st.llFreqStop <= st.llFreqStart)
      return QCoreApplication::translate("RecordCfgRules", "stop frequency not above the start frequency");
    if (st.ucBinsPerPoint == 0)
      return QCoreApplication::translate("RecordCfgRules", "no bins per point");
    return Check_Common(st.usPoints, st.ucDetector, false, st.ulDuration);
  }
  case RecordCfgType_SpectrumCentre:
  case RecordCfgType_ScanCentre:
  {
    const StructRecordCfgCentre &st = stCfg.stCentre;
    if (st.llFreqCentre < 0 || st.llFreqCentre > MaxFrequency || st.ullSpan > quint64(MaxFrequency))
      return QCoreApplication::translate("RecordCfgRules", "frequency outside 0 Hz to 1 THz");
    if (st.ullSpan == 0)
      return QCoreApplication::translate("RecordCfgRules", "no span");
    // The band's ends must be frequencies too.
    if (quint64(st.llFreqCentre) < st.ullSpan / 2 || st.llFreqCentre + qint64(st.ullSpan / 2) > MaxFrequency)
      return QCoreApplication::translate("RecordCfgRules", "frequency outside 0 Hz to 1 THz");
    return Check_Common(st.usPoints, st.ucDetector, true, st.ulDuration);
  }
  default:
    return QString();
  }
}

QString Check_Schedule(const StructMonitorAssignRecord &stAssign)
{
  if ((stAssign.ucRunType & AssignRunType_ScheduleMask) != AssignRunType_Periodic)
    return QString();
  if (stAssign.tPeriod < MinPeriodMs || stAssign.tPeriod > MaxPeriodMs)
    return QCoreApplication::translate("RecordCfgRules", "period of %1 ms, allowed are %2 to %3 ms")
        .arg(stAssign.tPeriod)
        .arg(MinPeriodMs)
        .arg(MaxPeriodMs);
  if (stAssign.tPeriodOffset < 0 || stAssign.tPeriodOffset > stAssign.tPeriod - PeriodOffsetRoomMs)
    return QCoreApplication::translate("RecordCfgRules", "offset of %1 ms, allowed are 0 to %2 ms")
        .arg(stAssign.tPeriodOffset)
        .arg(stAssign.tPeriod - PeriodOffsetRoomMs);
  return QString();
}

bool Is_JobBand(quint64 ullStart, quint64 ullStop, quint64 ullPoints, qint64 llFirst, qint64 llLast)
{
  if (ullPoints == 0 || llLast <= llFirst || ullStop <= ullStart)
    return false;
  // In the job's bins: a result's own bins grow with its band, so a band far
  // wider than the job's (or an edited job's old one) would pass its own test.
  const double dLimit = 2.0 * (double(llLast) - double(llFirst)) / double(ullPoints) + 1.0;
  return std::fabs(double(ullStart) - double(llFirst)) <= dLimit && std::fabs(double(ullStop) - double(llLast)) <= dLimit;
}
} // namespace RecordCfgRules
