#include "SpectrumStatistics.h"

#include "MonitorRecords.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The C runtime's 64-bit UTC conversion refuses times after 3000-12-31 23:59:59.
constexpr qint64 TIME64_LAST_SECOND = 32535215999;
constexpr float CARRIER_PEAK_START = -200.0f;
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
  const double dNoisePower = fNoiseLevel == MONITOR_LEVEL_MISSING || !std::isfinite(fNoiseLevel)
                                 ? 0.0
                                 : std::pow(10.0, double(fNoiseLevel) / 10.0);

  bool bInRun = false;
  quint32 ulFirstBin = 0;
  quint32 ulBins = 0;
  double dPower = 0.0;
  float fPeak = CARRIER_PEAK_START;
  const auto EndRun = [&]()
  {
    bInRun = false;
    const double dWidth = double(ulBins) * dBinWidth;
    if (!(dWidth > double(stList.ulMinWidth)) || stList.ulFound >= stList.ulCapacity)
      return;
    StructCarrier &stCarrier = stList.pCarriers[stList.ulFound++];
    stCarrier.ullCenter = ullFirstFrequency + quint64(std::llround(double(ulFirstBin) * dBinWidth + dWidth / 2.0));
    stCarrier.fPeak = fPeak;
    stCarrier.ulWidth = static_cast<quint32>(std::llround(qMin(dWidth, double(0xFFFFFFFFu))));
    // The power also takes the bin on either side: the rest of the window's
    // main lobe (a tone on a bin puts 27 % of its power there, 7.4 dB down),
    // which lies under the threshold when the carrier stands only 10-20 dB
    // above the floor. The noise level's share of each bin is taken out, so
    // that those bins and the run add no noise power of their own.
    const quint32 ulFrom = ulFirstBin > 0 ? ulFirstBin - 1 : 0;
    const quint32 ulTo = qMin(ulFirstBin + ulBins + 1, ulCount);
    double dSignal = 0.0;
    for (quint32 k = ulFrom; k < ulTo; ++k)
      dSignal += (std::pow(10.0, double(pfValues[k]) / 10.0) - dNoisePower) * dBinWidth;
    // A threshold at or below the noise can leave nothing after the noise.
    stCarrier.fPower = static_cast<float>(10.0 * std::log10(dSignal > 0.0 ? dSignal : dPower));
  };

  for (quint32 i = 0; i < ulCount; ++i)
  {
    if (stList.ulFound >= stList.ulCapacity)
      return;
    const float fValue = pfValues[i];
    if (!(fValue > fLimit))
    {
      if (bInRun)
        EndRun();
      continue;
    }
    if (!bInRun)
    {
      bInRun = true;
      ulFirstBin = i;
      ulBins = 0;
      dPower = 0.0;
      fPeak = CARRIER_PEAK_START;
    }
    ++ulBins;
    // Levels are densities per Hz (the engine divides by the sample rate):
    // a bin holds its density times its width, whatever the resolution.
    dPower += std::pow(10.0, double(fValue) / 10.0) * dBinWidth;
    fPeak = qMax(fPeak, fValue);
  }
  if (bInRun)
    EndRun();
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
