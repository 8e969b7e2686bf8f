#include "SpectrumStatistics.h"

#include "MonitorRecords.h"

#include <cmath>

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
  float fMinimum = pfValues[0];
  for (quint32 i = 1; i < ulCount; ++i)
    fMinimum = qMin(fMinimum, pfValues[i]);
  const float fLimit = fMinimum + 10.0f;
  double dSum = 0.0;
  quint32 ulUsed = 0;
  for (quint32 i = 0; i < ulCount; ++i)
  {
    if (pfValues[i] <= fLimit)
    {
      dSum += pfValues[i];
      ++ulUsed;
    }
  }
  if (ulUsed == 0) // only when the levels are not numbers
    return MONITOR_LEVEL_MISSING;
  return static_cast<float>(dSum / ulUsed);
}

void StructFloatArray::FindCarriers(quint64 ullFirstFrequency, float fNoiseLevel, StructCarrierList &stList) const
{
  stList.ulFound = 0;
  if (pfValues == nullptr || stList.pCarriers == nullptr)
    return;
  const float fLimit = fNoiseLevel + stList.fThreshold;

  bool bInRun = false;
  quint32 ulFirstBin = 0;
  quint64 ullWidth = 0;
  double dPower = 0.0;
  float fPeak = CARRIER_PEAK_START;
  const auto EndRun = [&]()
  {
    bInRun = false;
    if (ullWidth <= stList.ulMinWidth || stList.ulFound >= stList.ulCapacity)
      return;
    StructCarrier &stCarrier = stList.pCarriers[stList.ulFound++];
    stCarrier.ullCenter = ullFirstFrequency + quint64(ulFirstBin) * ulBinWidth + ullWidth / 2;
    stCarrier.fPeak = fPeak;
    stCarrier.ulWidth = static_cast<quint32>(qMin<quint64>(ullWidth, 0xFFFFFFFFu));
    stCarrier.fPower = static_cast<float>(10.0 * std::log10(dPower));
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
      ullWidth = 0;
      dPower = 0.0;
      fPeak = CARRIER_PEAK_START;
    }
    ullWidth += ulBinWidth;
    // Levels are densities per Hz (the engine divides by the sample rate):
    // a bin holds its density times its width, whatever the resolution.
    dPower += std::pow(10.0, double(fValue) / 10.0) * ulBinWidth;
    fPeak = qMax(fPeak, fValue);
  }
  if (bInRun)
    EndRun();
}

float StructFloatArray::BandLevel(quint64 ullFirstFrequency, const StructFrequencyBand &stBand) const
{
  if (pfValues == nullptr || ulCount == 0 || ulBinWidth == 0)
    return MONITOR_LEVEL_MISSING;
  const qint64 llOffset = qint64(stBand.ullCenter) - qint64(ullFirstFrequency);
  const qint64 llLow = llOffset - qint64(stBand.ulWidth / 2);
  const qint64 llHigh = llOffset + qint64(stBand.ulWidth / 2);
  const qint64 llFirst = llLow < 0 ? 0 : llLow / ulBinWidth;
  const qint64 llEnd = llHigh < 0 ? 0 : qMin<qint64>(llHigh / ulBinWidth, ulCount);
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
