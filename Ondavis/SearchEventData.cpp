/*
 * Compares search records, copies one over another and writes one into a tolerance event. CopyFrom
 * asks IsEqual first, then takes over the criteria and, under a condition, the lines. A line job
 * of 0 marks a record without lines, and version 0 marks an absent event configuration or
 * assignment; comparing and copying rest on these marks. The constructor sets both, Clear only the
 * first.
 */
#include "SearchEventData.h"

#include "RecordCodec.h"

#include <cmath>
#include <cstring>

namespace
{
// Tolerances count to a hundredth: closer values are the same setting.
bool SameHundredths(float fA, float fB)
{
  // Both values are rounded to whole hundredths, so 0.501 and 0.504 agree (50 and 50) while 0.504
  // and 0.506 do not (50 and 51), close as they are.
  return std::round(double(fA) * 100.0) == std::round(double(fB) * 100.0);
}

// The points in use of one list; a count beyond the arrays reads no further.
int PointsInUse(quint16 usCount)
{
  return qMin(int(usCount), SEARCH_LINE_POINTS);
}

bool SamePoints(const float *pfLevelA, const qint16 *psBinA, const float *pfLevelB, const qint16 *psBinB, int iCount)
{
  // A NaN level equals nothing, itself included, so a list holding one differs even from its own
  // copy. Two empty lists are the same.
  for (int i = 0; i < iCount; ++i)
    if (!(pfLevelA[i] == pfLevelB[i]) || psBinA[i] != psBinB[i])
      return false;
  return true;
}

void CopyCriteria(StructSearchSettingsData &stTo, const StructSearchSettingsData &stFrom)
{
  stTo.ucEventFlag = stFrom.ucEventFlag;
  stTo.ulCompareFirstBin = stFrom.ulCompareFirstBin;
  stTo.ulCompareEndBin = stFrom.ulCompareEndBin;
  stTo.UpperLine_Active = stFrom.UpperLine_Active;
  stTo.UpperLine_ToleranceY = stFrom.UpperLine_ToleranceY;
  stTo.UpperLine_ToleranceX = stFrom.UpperLine_ToleranceX;
  stTo.UpperLine_Misalign = stFrom.UpperLine_Misalign;
  stTo.LowerLine_Active = stFrom.LowerLine_Active;
  stTo.LowerLine_ToleranceY = stFrom.LowerLine_ToleranceY;
  stTo.LowerLine_ToleranceX = stFrom.LowerLine_ToleranceX;
  stTo.LowerLine_Misalign = stFrom.LowerLine_Misalign;
  stTo.FftResolution = stFrom.FftResolution;
}

// Whole arrays are copied, not only the points in use, so the target's old points beyond the count
// vanish too. The job number goes along because it tells whether there are lines at all.
void CopyLines(StructSearchSettingsData &stTo, const StructSearchSettingsData &stFrom)
{
  stTo.ulLineJobNr = stFrom.ulLineJobNr;
  std::memcpy(stTo.afUpperLevel, stFrom.afUpperLevel, sizeof(stTo.afUpperLevel));
  std::memcpy(stTo.asUpperBin, stFrom.asUpperBin, sizeof(stTo.asUpperBin));
  stTo.usUpperCount = stFrom.usUpperCount;
  std::memcpy(stTo.afLowerLevel, stFrom.afLowerLevel, sizeof(stTo.afLowerLevel));
  std::memcpy(stTo.asLowerBin, stFrom.asLowerBin, sizeof(stTo.asLowerBin));
  stTo.usLowerCount = stFrom.usLowerCount;
}

constexpr unsigned IgnoreIdentity = RECORD_COMPARE_SKIP_NUMBER | RECORD_COMPARE_SKIP_NAME;
} // namespace

StructSearchEventData::StructSearchEventData() : ulReserved(0)
{
  // Zero bytes give both records version 0, which IsEqual reads as absent.
  std::memset(static_cast<void *>(&stEventCfg), 0, sizeof(stEventCfg));
  std::memset(static_cast<void *>(&stAssignEvent), 0, sizeof(stAssignEvent));
  Clear();
}

void StructSearchEventData::Clear()
{
  // With job 0, CopyFrom takes this record for one without lines: copying it over another leaves
  // the other's lines in place.
  stSettings.ulLineJobNr = 0;
  stSettings.usUpperCount = 0;
  stSettings.usLowerCount = 0;
  for (int i = 0; i < SEARCH_LINE_POINTS; ++i)
  {
    stSettings.afUpperLevel[i] = FLT_MAX;
    stSettings.afLowerLevel[i] = FLT_MAX;
    stSettings.asUpperBin[i] = 0;
    stSettings.asLowerBin[i] = 0;
  }
}

bool StructSearchEventData::IsEqual(const StructSearchEventData &stOther) const
{
  const StructSearchSettingsData &stA = stSettings;
  const StructSearchSettingsData &stB = stOther.stSettings;
  if (stA.ucEventFlag != stB.ucEventFlag || stA.UpperLine_Active != stB.UpperLine_Active ||
      stA.LowerLine_Active != stB.LowerLine_Active)
    return false;
  if (!SameHundredths(stA.UpperLine_ToleranceY, stB.UpperLine_ToleranceY) ||
      !SameHundredths(stA.UpperLine_ToleranceX, stB.UpperLine_ToleranceX) ||
      !SameHundredths(stA.UpperLine_Misalign, stB.UpperLine_Misalign) ||
      !SameHundredths(stA.LowerLine_ToleranceY, stB.LowerLine_ToleranceY) ||
      !SameHundredths(stA.LowerLine_ToleranceX, stB.LowerLine_ToleranceX) ||
      !SameHundredths(stA.LowerLine_Misalign, stB.LowerLine_Misalign))
    return false;
  if (!(stA.FftResolution == stB.FftResolution))
    return false;
  if (stA.ulCompareFirstBin != stB.ulCompareFirstBin || stA.ulCompareEndBin != stB.ulCompareEndBin ||
      stA.ulLineJobNr != stB.ulLineJobNr || stA.usUpperCount != stB.usUpperCount ||
      stA.usLowerCount != stB.usLowerCount)
    return false;
  // The counts were found equal above, so the count of one side serves for both.
  if (!SamePoints(stA.afUpperLevel, stA.asUpperBin, stB.afUpperLevel, stB.asUpperBin, PointsInUse(stA.usUpperCount)) ||
      !SamePoints(stA.afLowerLevel, stA.asLowerBin, stB.afLowerLevel, stB.asLowerBin, PointsInUse(stA.usLowerCount)))
    return false;
  // An assignment or configuration missing on either side counts as a match. Equality is therefore
  // not transitive: a record without a configuration can equal two records whose configurations
  // differ.
  if (stAssignEvent.ulVersion != 0 && stOther.stAssignEvent.ulVersion != 0 &&
      !Record_Compare_AssignEvent(stAssignEvent, stOther.stAssignEvent, IgnoreIdentity))
    return false;
  if (stEventCfg.ulVersion != 0 && stOther.stEventCfg.ulVersion != 0 &&
      !Record_Compare_EventCfg(stEventCfg, stOther.stEventCfg, IgnoreIdentity))
    return false;
  return true;
}

bool StructSearchEventData::CopyFrom(const StructSearchEventData &stSource)
{
  // Has to come before the copying, which would wipe out the difference it looks for.
  const bool bChanged = !stSource.IsEqual(*this);
  CopyCriteria(stSettings, stSource.stSettings);
  if (stSource.stSettings.ulLineJobNr != 0)
    CopyLines(stSettings, stSource.stSettings);
  // Copied whatever the version, so a source without a configuration or assignment removes the
  // target's.
  stEventCfg = stSource.stEventCfg;
  stAssignEvent = stSource.stAssignEvent;
  return bChanged;
}

void SearchEvent_Write_Tolerance(const StructSearchSettingsData &stSettings, StructMonitorEventCfg &stCfg)
{
  StructEventCfgTolerance &stTol = stCfg.stTolerance;
  static_assert(sizeof(stCfg.szName) == sizeof(stSettings.szName), "search and event names");
  std::memcpy(stCfg.szName, stSettings.szName, sizeof(stCfg.szName));
  // A name that fills the whole array loses its last byte to the terminator.
  stCfg.szName[sizeof(stCfg.szName) - 1] = '\0';
  stTol.bUpperActive = stSettings.UpperLine_Active;
  stTol.fUpperTolLevel = stSettings.UpperLine_ToleranceY;
  stTol.fUpperTolFreq = stSettings.UpperLine_ToleranceX;
  stTol.fUpperMisalign = stSettings.UpperLine_Misalign;
  stTol.bLowerActive = stSettings.LowerLine_Active;
  stTol.fLowerTolLevel = stSettings.LowerLine_ToleranceY;
  stTol.fLowerTolFreq = stSettings.LowerLine_ToleranceX;
  stTol.fLowerMisalign = stSettings.LowerLine_Misalign;
  stTol.fFftResolution = stSettings.FftResolution;
  // Bins from 65536 on lose their upper part: 70000 is stored as 4464 (70000 - 65536).
  stTol.usOpen1 = quint16(stSettings.ulCompareFirstBin & 0xFFFF);
  stTol.usOpen2 = quint16(stSettings.ulCompareEndBin & 0xFFFF);
  const auto Raw_Points = [](quint16 usCount, const float *pfLevel, const qint16 *psBin, float *pfOutLevel,
                             quint16 *pusOutPos, quint16 &usOutCount)
  {
    // The count stays 0 until every point has passed. A negative bin at the third point thus
    // leaves two points written but none counted.
    usOutCount = 0;
    if (usCount > SEARCH_LINE_POINTS)
      return;
    for (quint16 i = 0; i < usCount; ++i)
    {
      if (psBin[i] < 0)
        return; // a list with a bin before the spectrum is no line
      pfOutLevel[i] = pfLevel[i];
      pusOutPos[i] = quint16(psBin[i]);
    }
    usOutCount = usCount;
  };
  Raw_Points(stSettings.usUpperCount, stSettings.afUpperLevel, stSettings.asUpperBin, stTol.afUpperLevel,
             stTol.ausUpperPos, stTol.usUpperCount);
  Raw_Points(stSettings.usLowerCount, stSettings.afLowerLevel, stSettings.asLowerBin, stTol.afLowerLevel,
             stTol.ausLowerPos, stTol.usLowerCount);
}
