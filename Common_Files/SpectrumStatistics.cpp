#include "SpectrumStatistics.h"

#include "MonitorRecords.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
// The C runtime's 64-bit UTC conversion refuses times after 3000-12-31 23:59:59.
constexpr qint64 TIME64_LAST_SECOND = 32535215999;
constexpr float CARRIER_PEAK_START = -200.0f;
constexpr float CARRIER_TOP_DB = 6.0f;         // a carrier's top: within this of its peak
constexpr double CARRIER_LEAK_SPARE_DB = 3.0;  // noise on leakage reads this much higher at most
constexpr double WINDOW_LEAK_SPARE_DB = 3.0;   // short transforms leak more than the long-window envelope

// A level, not a missing marker.
bool IsLevel(float fValue)
{
  return std::isfinite(fValue) && fValue != MONITOR_LEVEL_MISSING && fValue != FLT_MAX;
}

// How far below a tone's peak bin its leakage through the spectrum engine's
// window (Hamming, 25/46 and 21/46) reaches ulDistance bins away, at most,
// wherever the tone lies between bins: the main lobe, then the side lobes'
// envelope, about -40 dB near and falling 6 dB per octave.
double WindowLeakageDb(quint32 ulDistance)
{
  if (ulDistance <= 1)
    return 0.0;
  if (ulDistance == 2)
    return -17.5 + WINDOW_LEAK_SPARE_DB;
  return std::min(-39.9, -24.0 - 20.0 * std::log10(double(ulDistance))) + WINDOW_LEAK_SPARE_DB;
}
} // namespace

float StructFloatArray::NoiseLevel() const
{
  if (pfValues == nullptr || ulCount == 0)
    return MONITOR_LEVEL_MISSING;
  std::vector<float> clSorted;
  clSorted.reserve(ulCount);
  for (quint32 i = 0; i < ulCount; ++i)
    if (!std::isnan(pfValues[i]))
      clSorted.push_back(pfValues[i]);
  if (clSorted.empty())
    return MONITOR_LEVEL_MISSING;
  // Anchored on the lower quartile, not the minimum: with few averages per
  // spectrum the lowest of thousands of noise values lies 10-15 dB under the
  // floor, so only the lower tail was averaged and noise ran over any
  // threshold. The quartile sits on the floor's spread however wide it is,
  // and stays on the floor while carriers hold under three quarters of the
  // bins. For a handful of values it is the minimum.
  const auto itQuartile = clSorted.begin() + (clSorted.size() - 1) / 4;
  std::nth_element(clSorted.begin(), itQuartile, clSorted.end());
  const float fLimit = *itQuartile + 10.0f;
  double dSum = 0.0;
  quint32 ulUsed = 0;
  for (float fValue : clSorted)
  {
    if (fValue <= fLimit)
    {
      dSum += fValue;
      ++ulUsed;
    }
  }
  return static_cast<float>(dSum / ulUsed);
}

void StructFloatArray::FindCarriers(quint64 ullFirstFrequency, float fNoiseLevel, StructCarrierList &stList) const
{
  stList.ulFound = 0;
  if (pfValues == nullptr || stList.pCarriers == nullptr)
    return;
  const float fLimit = fNoiseLevel + stList.fThreshold;
  const bool bNoise = fNoiseLevel != MONITOR_LEVEL_MISSING && std::isfinite(fNoiseLevel);
  const double dNoisePower = bNoise ? std::pow(10.0, double(fNoiseLevel) / 10.0) : 0.0;

  // Every run of bins above the limit, narrow ones too: they still leak.
  std::vector<StructCarrierRun> clRuns;
  for (quint32 i = 0; i < ulCount; ++i)
  {
    const float fValue = pfValues[i];
    if (!IsLevel(fValue) || !(fValue > fLimit))
      continue;
    if (clRuns.empty() || clRuns.back().ulFirst + clRuns.back().ulBins != i)
      clRuns.push_back({i, 0, i, CARRIER_PEAK_START});
    StructCarrierRun &stRun = clRuns.back();
    ++stRun.ulBins;
    if (fValue > stRun.fPeak)
    {
      stRun.fPeak = fValue;
      stRun.ulPeakBin = i;
    }
  }
  // The top of each run: the bins around its peak within 6 dB of it.
  for (StructCarrierRun &stRun : clRuns)
  {
    stRun.ulTopFirst = stRun.ulTopLast = stRun.ulPeakBin;
    while (stRun.ulTopFirst > stRun.ulFirst && pfValues[stRun.ulTopFirst - 1] >= stRun.fPeak - CARRIER_TOP_DB)
      --stRun.ulTopFirst;
    while (stRun.ulTopLast + 1 < stRun.ulFirst + stRun.ulBins &&
           pfValues[stRun.ulTopLast + 1] >= stRun.fPeak - CARRIER_TOP_DB)
      ++stRun.ulTopLast;
  }

  for (size_t r = 0; r < clRuns.size(); ++r)
  {
    if (stList.ulFound >= stList.ulCapacity)
      return;
    const StructCarrierRun &stRun = clRuns[r];
    const double dWidth = double(stRun.ulBins) * dBinWidth;
    if (!(dWidth > double(stList.ulMinWidth)) || Raw_Is_Leakage(clRuns, r, dNoisePower))
      continue;
    StructCarrier &stCarrier = stList.pCarriers[stList.ulFound++];
    stCarrier.ullCenter = ullFirstFrequency + quint64(std::llround(Raw_Carrier_Bin(stRun) * dBinWidth));
    stCarrier.fPeak = stRun.fPeak;
    stCarrier.ulWidth = static_cast<quint32>(std::llround(qMin(dWidth, double(0xFFFFFFFFu))));
    // The power also takes the bin on either side: the rest of the window's
    // main lobe (a tone on a bin puts 27 % of its power there, 7.4 dB down),
    // which lies under the threshold when the carrier stands only 10-20 dB
    // above the floor. The noise level's share of each bin is taken out, so
    // that those bins and the run add no noise power of their own.
    const quint32 ulFrom = stRun.ulFirst > 0 ? stRun.ulFirst - 1 : 0;
    const quint32 ulTo = qMin(stRun.ulFirst + stRun.ulBins + 1, ulCount);
    double dSignal = 0.0, dPower = 0.0;
    for (quint32 k = ulFrom; k < ulTo; ++k)
    {
      if (!IsLevel(pfValues[k]))
        continue;
      // Levels are densities per Hz (the engine divides by the sample rate):
      // a bin holds its density times its width, whatever the resolution.
      const double dBin = std::pow(10.0, double(pfValues[k]) / 10.0) * dBinWidth;
      dSignal += dBin - dNoisePower * dBinWidth;
      if (k >= stRun.ulFirst && k < stRun.ulFirst + stRun.ulBins)
        dPower += dBin;
    }
    // A threshold at or below the noise can leave nothing after the noise.
    stCarrier.fPower = static_cast<float>(10.0 * std::log10(dSignal > 0.0 ? dSignal : dPower));
  }
}

bool StructFloatArray::Raw_Is_Leakage(const std::vector<StructCarrierRun> &clRuns, size_t ulRun,
                                      double dNoisePower) const
{
  const StructCarrierRun &stRun = clRuns[ulRun];
  double dLeak = 0.0;
  bool bStronger = false;
  for (size_t s = 0; s < clRuns.size(); ++s)
  {
    const StructCarrierRun &stSource = clRuns[s];
    if (s == ulRun || !(stSource.fPeak > stRun.fPeak))
      continue;
    bStronger = true;
    // Each bin of the source's top leaks on its own; their powers add.
    for (quint32 j = stSource.ulTopFirst; j <= stSource.ulTopLast; ++j)
    {
      const quint32 ulDistance = j > stRun.ulPeakBin ? j - stRun.ulPeakBin : stRun.ulPeakBin - j;
      dLeak += std::pow(10.0, (double(pfValues[j]) + WindowLeakageDb(ulDistance)) / 10.0);
    }
  }
  if (!bStronger)
    return false;
  // Noise on top of the leakage lifts a bin; allow for it.
  return double(stRun.fPeak) <= 10.0 * std::log10(dLeak + dNoisePower) + CARRIER_LEAK_SPARE_DB;
}

double StructFloatArray::Raw_Carrier_Bin(const StructCarrierRun &stRun) const
{
  const quint32 p = stRun.ulPeakBin;
  // A top of one or two bins is a tone: the peak between its bins from the
  // levels of the peak bin and its neighbours (a parabola through the dB
  // values, within 0.02 bins for the engine's window wherever the tone lies).
  if (stRun.ulTopLast - stRun.ulTopFirst < 2 && p > 0 && p + 1 < ulCount && IsLevel(pfValues[p - 1]) &&
      IsLevel(pfValues[p + 1]))
  {
    const double dLeft = pfValues[p - 1], dMid = pfValues[p], dRight = pfValues[p + 1];
    const double dCurve = dLeft - 2.0 * dMid + dRight;
    if (dCurve < 0.0)
      return double(p) + qBound(-0.5, 0.5 * (dLeft - dRight) / dCurve, 0.5);
    return double(p);
  }
  // A wide carrier: the middle of its top.
  return 0.5 * (double(stRun.ulTopFirst) + double(stRun.ulTopLast));
}

float StructFloatArray::BandLevel(quint64 ullFirstFrequency, const StructFrequencyBand &stBand) const
{
  if (pfValues == nullptr || ulCount == 0 || !(dBinWidth > 0.0))
    return MONITOR_LEVEL_MISSING;
  const qint64 llOffset = qint64(stBand.ullCenter) - qint64(ullFirstFrequency);
  const qint64 llLow = llOffset - qint64(stBand.ulWidth / 2);
  const qint64 llHigh = llOffset + qint64(stBand.ulWidth / 2);
  // A hair over the quotient: 2980 / 29.8 must give bin 100, not 99.
  const auto Bin = [this](qint64 llHz) { return llHz < 0 ? 0 : qint64(double(llHz) / dBinWidth + 1e-9); };
  const qint64 llFirst = Bin(llLow);
  const qint64 llEnd = qMin<qint64>(Bin(llHigh), ulCount);
  if (llFirst >= llEnd)
    return MONITOR_LEVEL_MISSING;
  double dSum = 0.0;
  for (qint64 i = llFirst; i < llEnd; ++i)
    dSum += pfValues[i];
  return static_cast<float>(dSum / double(llEnd - llFirst));
}

QDateTime Time64ToUtcDateTime(qint64 llSeconds)
{
  if (llSeconds < 0 || llSeconds > TIME64_LAST_SECOND)
    return QDateTime();
  return QDateTime::fromSecsSinceEpoch(llSeconds, Qt::UTC);
}
