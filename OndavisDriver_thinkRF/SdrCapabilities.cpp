#include "SdrCapabilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kMaxSampleRates = 32;
constexpr int kMaxFftRows = 16;

// Frequency range, gain and rate flag words.
constexpr int32_t kRangeNormal = 9;      // bit 3 normal, bit 0 present
constexpr int32_t kRangeBoth = 13;       // normal and HDR input in one range
constexpr int32_t kRangeHdr = 5;         // bit 2 HDR
constexpr int32_t kGainFrontEnd = 21;    // normal input, three gain stages
constexpr int32_t kGainHdr = 13;         // HDR input gain
constexpr int32_t kAttenuatorFlags = 15; // both inputs
constexpr int32_t kRateHdr = 4;
constexpr int32_t kRateNormal = 8;
constexpr int16_t kRowSweepSteps = 0x20; // several sweep steps may be joined

void CopyText(char *pszOut, size_t ulSize, const QByteArray &clText)
{
  const size_t ulLen = std::min<size_t>(size_t(clText.size()), ulSize - 1);
  std::memcpy(pszOut, clText.constData(), ulLen);
  pszOut[ulLen] = '\0';
}

void FillGain(StructZynGainRange &sGain, int32_t iFlags, int16_t sMin, int16_t sMax, int16_t sStep, uint8_t ucParam)
{
  sGain.iFlags = iFlags;
  sGain.sMin = sMin;
  sGain.sMax = sMax;
  sGain.sStep = sStep;
  for (int16_t &sCorrection : sGain.asCorrection)
    sCorrection = ZYN_VALUE_NONE;
  sGain.aucParam[0] = ucParam;
  sGain.aucParam[1] = 3;
  sGain.aucParam[2] = ucParam;
}

void AddRate(StructZynSdrDevice &sDevice, int32_t iFlags, uint64_t ullRate, uint64_t ullBandwidth, uint8_t ucBits)
{
  StructZynSampleRate &sRate = sDevice.aSampleRate[sDevice.iSampleRateCount++];
  sRate.iFlags = iFlags;
  sRate.aullRateHz[0] = 0;
  sRate.aullRateHz[1] = sRate.aullRateHz[2] = sRate.aullRateHz[3] = ullRate;
  sRate.ullBandwidthHz = ullBandwidth;
  sRate.ucSampleBits = ucBits;
}

// One FFT row for a sample-rate entry whose exact (single precision) rate is fRate.
void AddRow(StructZynSdrDevice &sDevice, const StructZynSampleRate &sRate, float fRate)
{
  if (sDevice.iFftRowCount >= kMaxFftRows)
    return;
  StructZynFftRow &sRow = sDevice.aFftRow[sDevice.iFftRowCount++];
  // 0x20: a band wider than one capture may be swept in several steps. The
  // planner refuses every multi-step job of a row without it, and the
  // receiver retunes between steps (usRetuneMs) like any other change.
  int16_t sFlags = 20 | kRowSweepSteps;
  if (sRate.iFlags & kRateHdr)
    sFlags = 84 | kRowSweepSteps;
  if (sRate.iFlags & kRateNormal)
    sFlags = int16_t(sFlags + 256);
  sRow.sFlags = sFlags;
  sRow.usRetuneMs = 100;
  sRow.ucBlockMs = 100;
  sRow.fMaxSpanHz = fRate - 2.0f * float(sRate.ullBandwidthHz);
  int iColumn = 0;
  if (fRate < 6000000.0f)
    sRow.afResolutionHz[iColumn++] = fRate / 128.0f;
  for (float fDivisor = 256.0f; fDivisor <= 4096.0f; fDivisor *= 2.0f)
    sRow.afResolutionHz[iColumn++] = fRate / fDivisor;
  for (; iColumn < 16; ++iColumn)
    sRow.afResolutionHz[iColumn] = 0.0f;
  sRow.fSampleRateHz = fRate;
}
} // namespace

void CSdrCapabilities::Raw_Firmware_Text(uint32_t uiFirmware, char *pszOut, size_t ulSize)
{
  const unsigned a = (uiFirmware >> 24) & 0xFF, b = (uiFirmware >> 16) & 0xFF;
  const unsigned c = (uiFirmware >> 8) & 0xFF, d = uiFirmware & 0xFF;
  if (d != 0)
    std::snprintf(pszOut, ulSize, "%u.%u.%u.%u", a, b, c, d);
  else if (c != 0)
    std::snprintf(pszOut, ulSize, "%u.%u.%u", a, b, c);
  else
    std::snprintf(pszOut, ulSize, "%u.%u", a, b);
}

bool CSdrCapabilities::Raw_Update_Descriptor(const StructSdrIdentity *pIdentity, bool bWasIdentified,
                                             StructZynSdrDevice &sDevice)
{
  const int32_t iKind = sDevice.iDeviceKind;
  const int32_t iId = sDevice.iDeviceId;
  const int32_t iModel = (pIdentity && pIdentity->tIdentified > 0) ? pIdentity->iModel : SdrModel_None;

  if (iModel == SdrModel_None)
  {
    if (bWasIdentified)
    {
      // Jobs find their receiver by iDeviceId: keep it (and the kind) so that
      // the next successful identification makes the receiver usable again.
      std::memset(&sDevice, 0, sizeof(sDevice));
      sDevice.iDeviceKind = iKind;
      sDevice.iDeviceId = iId;
    }
    return false;
  }
  const StructSdrIdentity &sId = *pIdentity;
  const bool bKnownModel = iModel >= SdrModel_R55x0_308 && iModel <= SdrModel_R55x0_427;

  // Everything but the allocation-time identity is rewritten.
  std::memset(&sDevice, 0, sizeof(sDevice));
  sDevice.iDeviceKind = iKind;
  sDevice.iDeviceId = iId;

  static const char *const apszAddress[] = {"R55x0-308: %s", "R55x0-408: %s", "R55x0-418: %s", "R55x0-427: %s"};
  const QByteArray clSerial = sId.clstrSerial.toUtf8();
  std::snprintf(sDevice.szAddress, sizeof(sDevice.szAddress), bKnownModel ? apszAddress[iModel - 1] : "thinkRF: %s",
                clSerial.constData());
  sDevice.ucAddressKey = 1;
  sDevice.pNext = nullptr;
  sDevice.ucValid = 1;
  sDevice.ullFlags = 1;
  Raw_Firmware_Text(sId.uiFirmware, sDevice.szVersion, sizeof(sDevice.szVersion));
  CopyText(sDevice.szSerial, sizeof(sDevice.szSerial), clSerial);
  CopyText(sDevice.szManufacturer, sizeof(sDevice.szManufacturer), QByteArrayLiteral("thinkRF"));
  sDevice.ucReserved = 0;
  sDevice.aiParam[0] = sDevice.aiParam[1] = sDevice.aiParam[2] = 1;
  sDevice.ucTableKind = 0;

  const bool bHdr = sId.iHdrGainMin != sId.iHdrGainMax;
  const bool bShift = sId.llShiftMin != sId.llShiftMax;

  StructZynFreqRange &sRange = sDevice.aRange[0];
  sRange.iFlags = kRangeNormal;
  sRange.ullMinHz = uint64_t(sId.llCenterMin);
  sRange.ullMaxHz = uint64_t(sId.llCenterMax);
  sRange.ullStepHz = bShift ? 1 : 10;
  sDevice.iRangeCount = 1;
  if (bHdr)
  {
    if (sRange.ullStepHz == 10)
      sRange.iFlags = kRangeBoth;
    else
    {
      StructZynFreqRange &sHdr = sDevice.aRange[1];
      sHdr.iFlags = kRangeHdr;
      sHdr.ullMinHz = sRange.ullMinHz;
      sHdr.ullMaxHz = sRange.ullMaxHz;
      sHdr.ullStepHz = 10;
      sDevice.iRangeCount = 2;
    }
  }

  if (iModel == SdrModel_R55x0_418 || iModel == SdrModel_R55x0_427)
    FillGain(sDevice.aGain[sDevice.iGainCount++], kGainFrontEnd, 0, 2, 0, 70);
  if (bKnownModel && bHdr)
    FillGain(sDevice.aGain[sDevice.iGainCount++], kGainHdr, int16_t(sId.iHdrGainMin), int16_t(sId.iHdrGainMax), 1, 100);

  if (bKnownModel)
  {
    sDevice.iAttenuatorCount = 4;
    for (int i = 0; i < 4; ++i)
      sDevice.aAttenuator[i] = {kAttenuatorFlags, 10 * i};
  }

  // Sample rates, each with its FFT row in the same order.
  if (bHdr)
  {
    AddRate(sDevice, kRateHdr, kHdrRateHz, kHdrBandwidthHz, 24);
    AddRow(sDevice, sDevice.aSampleRate[0], float(kHdrRateHz) / 1.0f);
  }
  for (int64_t llM = sId.llDecimationMax; llM > 2; llM /= 2)
  {
    const uint64_t ullRate = kClockHz / uint64_t(llM);
    if (ullRate > kMaxNormalRateHz || sDevice.iSampleRateCount >= kMaxSampleRates)
      continue;
    // A tenth of the rate, rounded to whole rate/128 steps (13/128 of it).
    const float fStep = float(ullRate) / 128.0f;
    const float fSteps = std::round(float(ullRate) / 10.0f / fStep);
    AddRate(sDevice, kRateNormal, ullRate, uint64_t(fSteps * fStep), 16);
    AddRow(sDevice, sDevice.aSampleRate[sDevice.iSampleRateCount - 1], float(kClockHz) / float(llM));
  }
  return true;
}
