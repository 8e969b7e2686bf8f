#include "XyCurves.h"

#include "MonitorRecords.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

namespace
{
constexpr qint64 LEADING_LIMIT = 100; // ms into the window before a first sample rises from the bottom
constexpr qint32 GAP_TAIL = 49;       // ms the curve stays flat after its last sample before a gap

bool IsMissing(float fLevel)
{
  return fLevel == MONITOR_LEVEL_MISSING || fLevel == FLT_MAX || !std::isfinite(fLevel);
}

qint32 ToX(qint64 llValue)
{
  return qint32(qBound(qint64(INT_MIN) + 1, llValue, qint64(INT_MAX)));
}

// Appends while there is room.
struct StructPointSink
{
  StructDrawXyPoint *pPoints;
  quint32 ulCapacity;
  quint32 ulCount = 0;

  void Add(qint32 iX, qint32 iY)
  {
    if (ulCount < ulCapacity)
      pPoints[ulCount++] = {iX, iY};
  }
};

// The level of a combined power in mW, as hundredths of a dB.
qint32 PowerLevel(double dPower)
{
  if (!(dPower > 0.0))
    return XY_LEVEL_FLOOR;
  // Truncated, but a level that went through the power domain unchanged
  // must not lose a hundredth to rounding.
  double dHundredths = 10.0 * std::log10(dPower / 0.001) * 100.0;
  dHundredths += dHundredths < 0 ? -1.0e-6 : 1.0e-6;
  return qint32(qBound(-2.0e9, dHundredths, 2.0e9));
}
} // namespace

qint32 XyCurves_Level(float fLevel)
{
  if (IsMissing(fLevel) || std::fabs(fLevel) > 1.0e6f)
    return DRAWXY_NONE;
  return qint32(double(fLevel) * 100.0);
}

quint32 XyCurves_BuildLive(const qint64 *ptTimes, const float *pfLevels, quint32 ulSamples, qint64 tEnd,
                           qint64 iGapLimit, [[maybe_unused]] qint32 iLevelMin, StructDrawXyPoint *pPoints,
                           quint32 ulCapacity)
{
  if (ulSamples == 0 || ptTimes == nullptr || pfLevels == nullptr || pPoints == nullptr)
    return 0;
  const quint32 ulLimit = qMin(ulCapacity, XY_LIVE_POINTS);
  const qint64 t0 = tEnd - XY_LIVE_WINDOW;
  quint32 j = 0;
  while (j < ulSamples && ptTimes[j] < t0)
    ++j;
  if (j == ulSamples)
    return 0;
  StructPointSink stSink{pPoints, ulLimit};
  const qint32 iFirstX = ToX(ptTimes[j] - t0);
  if (iFirstX > LEADING_LIMIT)
    stSink.Add(iFirstX, DRAWXY_NONE);
  bool bFirst = true;
  qint32 iPreviousX = 0;
  for (; j < ulSamples; ++j)
  {
    const qint32 iX = ToX(ptTimes[j] - t0);
    const qint32 iY = XyCurves_Level(pfLevels[j]);
    if (!bFirst && iGapLimit > 0 && qint64(iX) - iPreviousX > iGapLimit)
    {
      if (stSink.ulCount + 4 >= ulLimit)
        break;
      // A gap stays empty: the curve breaks and starts again at the next sample.
      const StructDrawXyPoint stLast = pPoints[stSink.ulCount - 1];
      stSink.Add(stLast.iX + GAP_TAIL, stLast.iY);
      stSink.Add(stLast.iX + GAP_TAIL, DRAWXY_NONE);
    }
    else if (stSink.ulCount >= ulLimit)
      break;
    stSink.Add(iX, iY);
    iPreviousX = iX;
    bFirst = false;
  }
  return stSink.ulCount;
}

qint32 XyCurves_StoredExtent(qint64 tStart, qint64 tEnd)
{
  if (tEnd <= tStart)
    return 0;
  return qint32(qMin<quint64>(quint64(tEnd) - quint64(tStart), INT_MAX));
}

quint32 XyCurves_BuildStored(const float *pfLevels, quint32 ulSamples, quint32 ulExtension, qint64 tStart, qint64 tEnd,
                             quint32 ulColumns, EnumXyReduce eReduce, qint32 iLevelMin, StructDrawXyPoint *pPoints,
                             quint32 ulCapacity, const qint64 *ptTimes, qint64 iGapLimit)
{
  // Without samples there is no time per entry to place anything by.
  if (ulSamples == 0 || ulColumns == 0 || pfLevels == nullptr || pPoints == nullptr)
    return 0;
  const quint64 ullEntries = quint64(ulSamples) + ulExtension;
  const qint64 llSpan = tEnd > tStart ? tEnd - tStart : 0;
  const qint32 iExtent = XyCurves_StoredExtent(tStart, tEnd);
  const double dColumnsPerEntry = double(ulColumns) / double(qMax<quint64>(ullEntries, ulColumns));
  const double dMsPerEntry =
      (double(llSpan) + double(ulExtension) * double(llSpan / qint64(ulSamples))) / double(ullEntries);
  // Times out of order or outside the span are not trusted: evenly spread then.
  bool bTimed = ptTimes != nullptr && dMsPerEntry > 0.0;
  for (quint32 j = 0; bTimed && j < ulSamples; ++j)
    bTimed = ptTimes[j] >= tStart && ptTimes[j] <= tEnd && (j == 0 || ptTimes[j] >= ptTimes[j - 1]);
  // Where entry j stands, in ms from tStart; the extension follows the last sample evenly.
  const auto Raw_X = [&](quint64 j)
  {
    if (!bTimed)
      return double(j) * dMsPerEntry;
    if (j < ulSamples)
      return double(ptTimes[j] - tStart);
    return double(ptTimes[ulSamples - 1] - tStart) + double(j - (ulSamples - 1)) * dMsPerEntry;
  };
  qint64 llPreviousX = 0;

  StructPointSink stSink{pPoints, ulCapacity};
  bool bPending = false;
  qint64 llColumn = 0;
  qint32 iPendingX = 0;
  double dPower = 0.0;
  quint32 ulCounter = 0;
  const auto Emit = [&](bool bLeading)
  {
    if (bLeading && stSink.ulCount == 0 && llColumn != 0)
      stSink.Add(iPendingX, iLevelMin);
    const double dValue = eReduce == XyReduce_Mean ? dPower / double(ulCounter) : dPower;
    stSink.Add(iPendingX, PowerLevel(dValue));
  };
  for (quint64 j = 0; j < ullEntries; ++j)
  {
    const float fLevel = pfLevels[j];
    if (IsMissing(fLevel))
      continue;
    const double dEntryPower = std::pow(10.0, double(fLevel) / 10.0) * 0.001;
    const double dX = Raw_X(j);
    const qint64 llThisColumn =
        std::llround(bTimed ? dX / dMsPerEntry * dColumnsPerEntry : double(j) * dColumnsPerEntry);
    // Nothing was measured between two entries this far apart.
    const bool bTimeGap = bTimed && bPending && iGapLimit > 0 && qint64(dX) - llPreviousX > iGapLimit;
    llPreviousX = qint64(dX);
    if (bPending && llThisColumn == llColumn && !bTimeGap)
    {
      if (eReduce == XyReduce_Maximum)
        dPower = qMax(dPower, dEntryPower);
      else if (eReduce == XyReduce_Minimum)
        dPower = qMin(dPower, dEntryPower);
      else
      {
        dPower += dEntryPower;
        ++ulCounter;
      }
      continue;
    }
    // Past what the 32-bit axis holds: not drawn.
    if (dX > double(iExtent))
      break;
    if (bPending)
    {
      Emit(true);
      // A gap stays empty: the curve breaks and starts again at the next entry.
      if (llThisColumn - llColumn > qint64(XY_GAP_COLUMNS) || bTimeGap)
        stSink.Add(iPendingX, DRAWXY_NONE);
    }
    bPending = true;
    llColumn = llThisColumn;
    iPendingX = qint32(std::llround(dX));
    dPower = dEntryPower;
    ulCounter = 1;
  }
  if (bPending)
    Emit(false);
  return stSink.ulCount;
}

qint64 XyCurves_GapLimit(const qint64 *ptTimes, quint32 ulSamples)
{
  if (ptTimes == nullptr || ulSamples < 2)
    return 0;
  std::vector<qint64> atSpacing;
  atSpacing.reserve(ulSamples - 1);
  for (quint32 j = 1; j < ulSamples; ++j)
    atSpacing.push_back(ptTimes[j] - ptTimes[j - 1]);
  auto itMiddle = atSpacing.begin() + qsizetype(atSpacing.size() / 2);
  std::nth_element(atSpacing.begin(), itMiddle, atSpacing.end());
  return qMax<qint64>(1000, 3 * qMax<qint64>(0, *itMiddle));
}
