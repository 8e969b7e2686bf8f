/*
 * Condenses successive spectra into a time series of levels: each accepted spectrum becomes one
 * entry with the minimum, maximum and mean over the bins in use, plus one extra level passed in.
 * Configure sets the frequency range and number of points and empties the series when they change;
 * SelectRange then narrows the range to a selection. Add needs a configured range, drops entries
 * that have outlived the history and appends the new one. The entries lie in parallel arrays that
 * share one index and one count, so they must be moved together. The change counter advances with
 * each added entry and each changed configuration.
 */
#include "RssiTimeData.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
constexpr qint64 DefaultHistoryMs = 60000;
// One entry per 100 ms: the default history of 60000 ms asks for 600 entries, subject to the limit
// in CapacityOf.
constexpr qint64 MsPerEntry = 100;
constexpr float HoldStartMaximum = -1000000.0f;
// ln(10) / 10: 10^(v / 10) = exp(v * this).
constexpr float DbToPower = 0.230258509f;

// The mask keeps the counter within 31 bits, so 0x7FFFFFFF is followed by 0. Compare it for a
// difference, not for greater or less.
quint32 NextCounter(quint32 ulCounter)
{
  return (ulCounter + 1) & 0x7FFFFFFFu;
}

// At least one entry remains even for a history under 100 ms, where the division gives 0; the
// upper bound is the fixed size of the arrays.
qint32 CapacityOf(qint64 tHistory)
{
  return qint32(qBound<qint64>(1, tHistory / MsPerEntry, qint64(RSSI_TIME_ENTRIES)));
}
} // namespace

StructRssiTimeData::StructRssiTimeData()
{
  // This clears the whole object and so has to come before any field is set. Reset then replaces
  // the zeroed levels with the missing marker.
  std::memset(static_cast<void *>(this), 0, sizeof(*this));
  tHistory = DefaultHistoryMs;
  lCapacity = CapacityOf(tHistory);
  ulBytesPerRow = quint32(lCapacity) * 4;
  stSeries.stHead.ucFlags = 1;
  Reset();
}

// Empties the entries only. The head's times, the frequency range and the change counter stay as
// they are, so a caller that needs them changed does that itself.
void StructRssiTimeData::Reset()
{
  stSeries.lEntries = 0;
  std::memset(stSeries.atTime, 0, sizeof(stSeries.atTime));
  for (int i = 0; i <= RSSI_TIME_ENTRIES; ++i)
  {
    stSeries.afMinimum[i] = MONITOR_LEVEL_MISSING;
    stSeries.afMaximum[i] = MONITOR_LEVEL_MISSING;
    stSeries.afMean[i] = MONITOR_LEVEL_MISSING;
    stSeries.afExtra[i] = MONITOR_LEVEL_MISSING;
  }
}

bool StructRssiTimeData::Configure(qint32 lNewSdrNr, quint8 ucNewReceiver, quint8 ucNewStream, quint64 ullFirstHz,
                                   quint64 ullLastHz, quint32 ulNewPoints)
{
  const bool bUsable = ulNewPoints != 0 && ullLastHz > ullFirstHz;
  // Repeating the current settings keeps the collected series and leaves the change counter alone.
  if (lNewSdrNr == lSdrNr && ucNewReceiver == ucSdrReceiver && ucNewStream == ucSdrStream &&
      ullFirstHz == ullFreqFirst && ullLastHz == ullFreqLast && ulNewPoints == ulPoints)
    return bUsable;

  StructMeasPayloadHead &stHead = stSeries.stHead;
  // A different number of points, or an unusable range, also clears the head and the range. With
  // the same number of points only the series is emptied. The selection survives both, and
  // SelectRange decides whether it still fits.
  if (!bUsable || ulNewPoints != ulPoints)
  {
    ucSdrReceiver = 0;
    ucSdrStream = 0;
    ulPointsUsed = 0;
    ullFreqFirst = 0;
    ullFreqLast = 0;
    stHead.ullFreqFirst = 0;
    stHead.ullFreqLast = 0;
    stHead.tFirst = 0;
    stHead.tLast = 0;
    std::memset(stHead.aulReserved, 0, sizeof(stHead.aulReserved));
    stHead.ucFlags = 1;
    Reset();
    lCapacity = CapacityOf(tHistory);
    ulBytesPerRow = quint32(lCapacity) * 4;
  }
  else
    Reset();

  if (!bUsable)
  {
    // Unconfigured: nothing to form levels over.
    lSdrNr = 0;
    ulPoints = 0;
    fBinWidth = 0.0f;
    fSnappedStart = 0.0f;
    fSnappedEnd = 0.0f;
    ulChangeCounter = NextCounter(ulChangeCounter);
    return false;
  }

  lSdrNr = lNewSdrNr;
  ucSdrReceiver = ucNewReceiver;
  ucSdrStream = ucNewStream;
  ulPoints = ulNewPoints;
  ulPointsUsed = ulNewPoints;
  ullFreqFirst = ullFirstHz;
  ullFreqLast = ullLastHz;
  fBinWidth = float(ullLastHz - ullFirstHz) / float(ulNewPoints);
  SelectRange();
  ulChangeCounter = NextCounter(ulChangeCounter);
  return true;
}

void StructRssiTimeData::SelectRange()
{
  if (ullFreqFirst == 0 || ullFreqLast == 0 || ulPoints == 0 || !(fBinWidth > 0.0f))
    return;
  StructMeasPayloadHead &stHead = stSeries.stHead;
  const bool bSelected = ullSelectStart != 0 && ullSelectStop != 0;
  if (bSelected && ullSelectStart >= ullFreqFirst && ullSelectStop <= ullFreqLast)
  {
    // The selection is snapped to whole bins. With a range from 100000000 Hz, 1000 points and 100
    // Hz bins, a selection of 100010040 to 100019980 gives first bin 100, a start of 100010000,
    // 99.8 rounded to 100 bins and an end of 100020000.
    const double dBin = double(fBinWidth);
    // The first bin of the selection, kept inside the spectrum.
    const qint64 llFirstBin =
        qBound<qint64>(0, std::llround(double(ullSelectStart - ullFreqFirst) / dBin), qint64(ulPoints) - 1);
    const quint64 ullStart = ullFreqFirst + quint64(std::llround(double(llFirstBin) * dBin));
    qint64 llBins = std::llround((double(ullSelectStop) - double(ullStart)) / dBin);
    // At least one bin is used, however narrow the selection, and none beyond the spectrum's last.
    llBins = qBound<qint64>(1, llBins, qint64(ulPoints) - llFirstBin);
    const qint64 llWidth = qMax(qint64(std::llround(double(llBins) * dBin)), qint64(dBin));
    ulPointsUsed = quint32(llBins);
    fSnappedStart = float(ullStart);
    fSnappedEnd = float(ullStart + quint64(llWidth));
    // The head reports the frequencies as selected, not the snapped ones.
    stHead.ullFreqFirst = ullSelectStart;
    stHead.ullFreqLast = ullSelectStop;
    return;
  }
  if (bSelected)
  {
    // A selection that does not lie wholly inside the spectrum is forgotten, and the full range
    // applies.
    ullSelectStart = 0;
    ullSelectStop = 0;
  }
  stHead.ullFreqFirst = ullFreqFirst;
  stHead.ullFreqLast = ullFreqLast;
  fSnappedStart = float(ullFreqFirst);
  fSnappedEnd = float(ullFreqLast);
  ulPointsUsed = ulPoints;
}

void StructRssiTimeData::Raw_Drop(int iCount)
{
  const int iHeld = stSeries.lEntries;
  iCount = qBound(0, iCount, iHeld);
  if (iCount == 0)
    return;
  const int iKeep = iHeld - iCount;
  // Source and target overlap, hence memmove. With 600 entries and one dropped, 599 move down by
  // one.
  std::memmove(stSeries.atTime, stSeries.atTime + iCount, size_t(iKeep) * sizeof(qint64));
  std::memmove(stSeries.afMinimum, stSeries.afMinimum + iCount, size_t(iKeep) * sizeof(float));
  std::memmove(stSeries.afMaximum, stSeries.afMaximum + iCount, size_t(iKeep) * sizeof(float));
  std::memmove(stSeries.afMean, stSeries.afMean + iCount, size_t(iKeep) * sizeof(float));
  std::memmove(stSeries.afExtra, stSeries.afExtra + iCount, size_t(iKeep) * sizeof(float));
  // A time of 0 marks a slot without an entry, and the scans in Add skip it. The levels left there
  // lie beyond the count.
  std::memset(stSeries.atTime + iKeep, 0, size_t(iCount) * sizeof(qint64));
  stSeries.lEntries = iKeep;
}

// Reads ulPointsUsed values from pfValues, which must hold at least that many. A refused call
// changes nothing.
bool StructRssiTimeData::Add(qint64 tTime, const float *pfValues, float fExtraLevel)
{
  if (!IsConfigured() || ulPointsUsed == 0 || pfValues == nullptr)
    return false;
  StructMeasPayloadHead &stHead = stSeries.stHead;
  const qint64 tOldestKept = tTime - tHistory;
  const int iHeld = stSeries.lEntries;
  // The series continues only if its newest entry is still within the history and the new time is
  // not before its first. After a longer gap or a clock set back it starts afresh.
  if (iHeld > 0 && stHead.tLast >= tOldestKept && tTime >= stHead.tFirst)
  {
    int iFirstKept = iHeld;
    for (int i = 0; i < iHeld; ++i)
      if (stSeries.atTime[i] != 0 && stSeries.atTime[i] >= tOldestKept)
      {
        iFirstKept = i;
        break;
      }
    // Nothing has expired, so one entry is given up only when the series is full.
    if (iFirstKept == 0)
    {
      if (iHeld >= lCapacity)
        Raw_Drop(1);
    }
    else
      Raw_Drop(iFirstKept);
  }
  else
  {
    Reset();
    stHead.tFirst = tTime;
    stHead.tLast = tTime;
  }

  const int iIndex = qMin(int(stSeries.lEntries), int(lCapacity) - 1);
  stSeries.atTime[iIndex] = tTime;
  float fMinimum = FLT_MAX;
  float fMaximum = HoldStartMaximum;
  // Each power in float, as a level far below any receiver's floor gives no
  // power at all; summed in double so that many equal terms keep their mean.
  double dPowerSum = 0.0;
  quint32 ulPresent = 0;
  for (quint32 i = 0; i < ulPointsUsed; ++i)
  {
    const float fValue = pfValues[i];
    // A bin without a level is no level at all, not 0 dB.
    if (fValue == MONITOR_LEVEL_MISSING || !std::isfinite(fValue))
      continue;
    fMinimum = qMin(fMinimum, fValue);
    fMaximum = qMax(fMaximum, fValue);
    // The mean is taken over powers, not over decibels: levels of -30 and -40 give 1e-6 and 1e-7,
    // a mean of 5.5e-7 and so about -32.6 instead of -35. The factor 0.001 is divided out again
    // below.
    dPowerSum += double(std::exp(fValue * DbToPower) * 0.001f);
    ++ulPresent;
  }
  const double dMeanPower = ulPresent ? dPowerSum / double(ulPresent) : 0.0;
  // A spectrum without any usable level still makes an entry, marked as missing. The floor value
  // stands in where the power sum is 0, whose logarithm would be minus infinity.
  stSeries.afMinimum[iIndex] = ulPresent ? fMinimum : MONITOR_LEVEL_MISSING;
  stSeries.afMaximum[iIndex] = ulPresent ? fMaximum : MONITOR_LEVEL_MISSING;
  stSeries.afMean[iIndex] = !ulPresent         ? MONITOR_LEVEL_MISSING
                            : dMeanPower > 0.0 ? float(10.0 * std::log10(dMeanPower / 0.001))
                                               : RSSI_TIME_MEAN_FLOOR;
  stSeries.afExtra[iIndex] = fExtraLevel;

  stSeries.lEntries = iIndex + 1;
  // Dropping may have removed the former first entry, so the first time is looked up again.
  stHead.tFirst = 0;
  for (int i = 0; i < stSeries.lEntries; ++i)
    if (stSeries.atTime[i] != 0)
    {
      stHead.tFirst = stSeries.atTime[i];
      break;
    }
  stHead.tLast = tTime;
  ulChangeCounter = NextCounter(ulChangeCounter);
  return true;
}
