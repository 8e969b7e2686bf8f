#include "SdrPlanning.h"

#include "ScpiCommands.h"
#include "SdrCapabilities.h"
#include "SweepGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

const char *const kSdrTextRecordType = "thinkRF: Record type not supported";
const char *const kSdrTextInvalidFft = "thinkRF: Record not started because invalid FFT";
const char *const kSdrTextMinPoints = "thinkRF: Minimum Spectral Power Number is 3";
const char *const kSdrTextJoining = "thinkRF: Joining of segements are not supported!";
const char *const kSdrTextFrequency = "thinkRF: Record not started because not in frequency range";
const char *const kSdrTextGain = "thinkRF: Gainlevel not valid";
const char *const kSdrTextAttenuator = "thinkRF: Attenuator not valid";
const char *const kSdrTextHardwareCentre = "thinkRF: Hardware center is unsupported";
const char *const kSdrTextReceiverStream = "thinkRF: Receiver/Stream number is invalid";
const char *const kSdrTextCallbacks = "thinkRF: No result/event return callback function";
const char *const kSdrTextSamplerate = "thinkRF: Samplerate unsupported!";
const char *const kSdrTextOldFirmware = "thinkRF: Unsupported record type by old firmware";
const char *const kSdrTextSamplerateHigh = "thinkRF: Samplerate to high!";
const char *const kSdrTextSetFft = "thinkRF: Record configuration can not set FFT";
const char *const kSdrTextJoinOption = "thinkRF: Record configuration unsupported join option!";
const char *const kSdrTextOutOfMemory = "thinkRF: Out of memory";
const char *const kSdrTextJoinType = "thinkRF: Unsupported FFT join type";
const char *const kSdrTextNoRange = "thinkRF: Can not find frequency range settings";
const char *const kSdrTextShiftRange =
    "thinkRF: Record not started because a sweep step lies beyond the receiver's frequency shift range";

namespace
{
constexpr uint32_t kMaxPoints = 4096;
constexpr int16_t kRowSweepSteps = 0x20;
constexpr int64_t kInputModeLowHz = 50000000;
constexpr uint64_t kShnMaxRateHz = 10000000;
constexpr uint64_t kShMaxRateHz = 40000000;
constexpr uint64_t kDecimation5RateHz = 25000000;

// Flag bits of the descriptor entries that serve a join type.
int32_t RangeFlag(int32_t iJoin)
{
  return iJoin == SdrJoin_Hdr ? 0x04 : 0x08;
}
int32_t GainFlag(int32_t iJoin)
{
  return iJoin == SdrJoin_Hdr ? 0x08 : 0x10;
}
int32_t AttenuatorFlag(int32_t iJoin)
{
  return iJoin == SdrJoin_Hdr ? 0x04 : 0x08;
}

int Count(int32_t iCount, int iMax)
{
  return std::clamp<int32_t>(iCount, 0, iMax);
}

// The row and resolution a job's code selects; false when they do not exist.
bool SelectFft(const StructZynRecordCfg &sCfg, const StructZynSdrDevice &sDevice, const StructZynFftRow **ppRow,
               float &fResolution)
{
  const uint32_t uiRow = sCfg.usResolution >> 4;
  const uint32_t uiColumn = sCfg.usResolution & 15;
  if (uiRow >= 16)
    return false;
  const StructZynFftRow &sRow = sDevice.aFftRow[uiRow];
  fResolution = sRow.afResolutionHz[uiColumn];
  if (sRow.sFlags == 0 || !(fResolution > 0.0f))
    return false;
  *ppRow = &sRow;
  return true;
}

// Band [low, low + span] of a job, in wide integers: no overflow for any input.
__int128 JobLow(const StructZynRecordCfg &sCfg)
{
  return __int128(sCfg.llCentreHz) - __int128(sCfg.ullSpanHz / 2);
}

bool RangeFits(const StructZynFreqRange &sRange, const StructZynRecordCfg &sCfg)
{
  if (!(sRange.iFlags & RangeFlag(sCfg.iDetector)))
    return false;
  const __int128 llLow = JobLow(sCfg);
  if (__int128(sRange.ullMinHz) > llLow + __int128(sCfg.ullSpanHz) || llLow > __int128(sRange.ullMaxHz))
    return false;
  if ((sRange.iFlags & 0x02) && __int128(sCfg.llCentreHz) >= __int128(sRange.ullExcludedLowHz) &&
      __int128(sCfg.llCentreHz) <= __int128(sRange.ullExcludedHighHz))
    return false;
  return true;
}

bool IsFftSize(int64_t llN)
{
  for (int64_t llSize = 64; llSize <= 4096; llSize *= 2)
    if (llN == llSize)
      return true;
  return false;
}
} // namespace

int32_t CSdrPlanning::Round32(float fValue)
{
  const float fRounded = std::round(fValue);
  if (!(fRounded > float(std::numeric_limits<int32_t>::min())))
    return std::numeric_limits<int32_t>::min();
  if (fRounded >= 2147483648.0f)
    return std::numeric_limits<int32_t>::max();
  return int32_t(fRounded);
}

int64_t CSdrPlanning::Round64(float fValue)
{
  const float fRounded = std::round(fValue);
  if (!(fRounded > -9.2233720e18f))
    return std::numeric_limits<int64_t>::min();
  if (fRounded >= 9.2233720e18f)
    return std::numeric_limits<int64_t>::max();
  return int64_t(fRounded);
}

void CSdrPlanning::Raw_Points(uint64_t ullSpanHz, float fResolutionHz, float fMaxSpanHz, uint32_t &uiPoints,
                              uint32_t &uiSegments)
{
  float fN = float(ullSpanHz) / fResolutionHz;
  uint32_t uiK = 1;
  if (fN >= 4096.5f)
  {
    uiK = uint32_t(fN / 4096.0f) + 1;
    if (uiK > 1)
      fN = fN / float(uiK);
  }
  uint32_t uiM = fN > 0.0f ? uint32_t(fN) : 0;
  // Not a whole number of resolutions: one more point when it still fits.
  if (int64_t(Round32(fN * 10.0f)) != int64_t(uiM) * 10 && uiM < kMaxPoints &&
      float(uiM + 1) * fResolutionHz <= fMaxSpanHz)
    ++uiM;
  uiPoints = uiM;
  uiSegments = uiK;
}

bool CSdrPlanning::Check_RecordCfg(const StructZynRecordCfg *pCfg, const StructZynSdrDevice *pDevice,
                                   const char **ppszMessage)
{
  const char *pszFailure = nullptr;
  auto Fail = [&](const char *pszText)
  {
    pszFailure = pszText;
    if (ppszMessage)
      *ppszMessage = pszText;
    return false;
  };
  if (!pCfg || pCfg->iRecordType != 2)
    return Fail(kSdrTextRecordType);
  const StructZynRecordCfg &sCfg = *pCfg;
  const StructZynFftRow *pRow = nullptr;
  float fRes = 0.0f;
  if (!pDevice || !SelectFft(sCfg, *pDevice, &pRow, fRes))
    return Fail(kSdrTextInvalidFft);
  const StructZynSdrDevice &sDevice = *pDevice;

  uint32_t uiPoints = 0, uiSegments = 0;
  Raw_Points(sCfg.ullSpanHz, fRes, pRow->fMaxSpanHz, uiPoints, uiSegments);
  if (uiPoints < 3)
    return Fail(kSdrTextMinPoints);
  if (uiSegments > 1 || uiPoints > kMaxPoints)
    return Fail(kSdrTextJoining);

  bool bFound = false;
  for (int i = 0; i < Count(sDevice.iRangeCount, 4) && !bFound; ++i)
    bFound = RangeFits(sDevice.aRange[i], sCfg);
  if (!bFound)
    return Fail(kSdrTextFrequency);

  if (sCfg.ucGainSet & 1)
  {
    bFound = false;
    for (int i = 0; i < Count(sDevice.iGainCount, 4) && !bFound; ++i)
    {
      const StructZynGainRange &sGain = sDevice.aGain[i];
      bFound = (sGain.iFlags & GainFlag(sCfg.iDetector)) && sGain.sMin <= sCfg.sGain && sCfg.sGain <= sGain.sMax &&
               (sGain.sStep == 0 || sCfg.sGain % sGain.sStep == 0);
    }
    if (!bFound)
      return Fail(kSdrTextGain);
  }
  if (sCfg.ucAttenuatorSet & 1)
  {
    bFound = false;
    for (int i = 0; i < Count(sDevice.iAttenuatorCount, 8) && !bFound; ++i)
    {
      const StructZynAttenuator &sAttenuator = sDevice.aAttenuator[i];
      bFound = (sAttenuator.iFlags & AttenuatorFlag(sCfg.iDetector)) && sAttenuator.iValue == sCfg.sAttenuator;
    }
    if (!bFound)
      return Fail(kSdrTextAttenuator);
  }
  if (sCfg.ucHardwareCentre)
    return Fail(kSdrTextHardwareCentre);
  if (sCfg.iReceiver != 0 || sCfg.iStream != 0)
    return Fail(kSdrTextReceiverStream);
  if (!sCfg.pfnResult || !sCfg.pfnEvent)
    return Fail(kSdrTextCallbacks);
  return pszFailure == nullptr;
}

const char *CSdrPlanning::Plan_Measurement(const StructZynRecordCfg &sCfg, const StructZynSdrDevice &sDevice,
                                           const StructSdrIdentity &sIdentity, StructSdrPlan &sPlan)
{
  std::memset(&sPlan, 0, sizeof(sPlan));
  sPlan.iJoinType = sCfg.iDetector;

  const StructZynFftRow *pRow = nullptr;
  float fRes = 0.0f;
  if (!SelectFft(sCfg, sDevice, &pRow, fRes))
    return kSdrTextInvalidFft;
  const StructZynFftRow &sRow = *pRow;
  sPlan.uiRow = sCfg.usResolution >> 4;
  sPlan.fRowRateHz = sRow.fSampleRateHz;
  sPlan.fRowMaxSpanHz = sRow.fMaxSpanHz;
  sPlan.usRetuneMs = sRow.usRetuneMs;
  sPlan.fResolutionHz = fRes;

  uint32_t uiPoints = 0, uiSegments = 0;
  Raw_Points(sCfg.ullSpanHz, fRes, sRow.fMaxSpanHz, uiPoints, uiSegments);
  if (uiSegments > 1 || uiPoints > kMaxPoints)
    return kSdrTextJoining;
  sPlan.uiSegments = uiSegments;
  // A configured count one off the computed one is taken as given, as long as
  // the result buffers (kMaxPoints values) can hold it.
  uint32_t uiT = uiPoints;
  if (sCfg.usPoints != 0 && sCfg.usPoints != uiPoints && sCfg.usPoints <= kMaxPoints &&
      (uint32_t(sCfg.usPoints) + 1 == uiPoints || uint32_t(sCfg.usPoints) == uiPoints + 1))
    uiT = sCfg.usPoints;
  sPlan.usPoints = uint16_t(uiT);

  const float fK = float(uiSegments);
  sPlan.ullGridWidth = uint64_t(std::max<int32_t>(0, Round32(float(uiT) * fRes * fK)));
  sPlan.llGridStart = sCfg.llCentreHz - int64_t(sPlan.ullGridWidth / 2);
  const int32_t iRate = Round32(sRow.fSampleRateHz);
  const uint64_t ullD = uint64_t(std::max<int32_t>(0, iRate));
  sPlan.ullSampleRate = ullD;

  if (sCfg.iDetector == SdrJoin_Hdr)
  {
    sPlan.iDecimation = 1;
    sPlan.iDataSize = 24;
    sPlan.iInputMode = SdrInput_Hdr;
  }
  else
  {
    int64_t llDecimation = 0;
    for (int64_t llD = sIdentity.llDecimationMax; llD >= sIdentity.llDecimationMin && llD > 0; llD /= 2)
      if (Round64(float(CSdrCapabilities::kClockHz) / float(llD)) == int64_t(ullD))
      {
        llDecimation = llD;
        break;
      }
    if (llDecimation == 0)
    {
      if (ullD != kDecimation5RateHz || sIdentity.uiFirmware < kSdrFirmware_1_7_1)
        return kSdrTextSamplerate;
      llDecimation = 5;
    }
    sPlan.iDecimation = int32_t(llDecimation);
    if (llDecimation >= 8)
      sPlan.iDataSize = 16;
    else if (sIdentity.uiFirmware < kSdrFirmware_1_7_0)
      return kSdrTextOldFirmware;
    else if (llDecimation == 5)
      sPlan.iDataSize = 10;
    else if (llDecimation == 4)
      sPlan.iDataSize = 8;
    else
      return kSdrTextSamplerateHigh;
    // Below 50 MHz the receiver digitises directly (DD); the HDR input only
    // serves HDR jobs at its own narrow rate.
    if (sCfg.llCentreHz < kInputModeLowHz)
      sPlan.iInputMode = SdrInput_Dd;
    else if (ullD <= kShnMaxRateHz)
      sPlan.iInputMode = SdrInput_Shn;
    else if (ullD <= kShMaxRateHz)
      sPlan.iInputMode = SdrInput_Sh;
    else
      sPlan.iInputMode = SdrInput_Zif;
  }
  sPlan.iGain = sCfg.sGain;
  sPlan.iAttenuator = sCfg.sAttenuator;

  const int32_t iN = Round32(float(ullD) / fRes);
  if (!IsFftSize(iN))
    return kSdrTextSetFft;
  sPlan.uiFftSize = uint32_t(iN);

  // Bins at both ends of the FFT that lie outside the usable band.
  const int32_t iEdge = Round32((sRow.fSampleRateHz - sRow.fMaxSpanHz) / fRes * 0.5f);
  sPlan.uiEdgeBins = uint32_t(std::clamp<int32_t>(iEdge, 0, iN));
  sPlan.ullEdgeWidth = uint64_t(std::max<int64_t>(0, Round64(float(sPlan.uiEdgeBins) * fRes)));
  // Every grid bin must be measured: the whole grid in one capture where it
  // fits, else the whole bins a capture holds.
  uint32_t uiU = SweepGeometry_StepBins(uiT * uiSegments, fRes, sRow.fMaxSpanHz);
  uiU = std::min(uiU, sPlan.uiFftSize - sPlan.uiEdgeBins);
  sPlan.uiStepBins = uiU;
  sPlan.ullStepWidth = uint64_t(std::max<int64_t>(0, Round64(float(uiU) * fRes)));
  if (sPlan.ullStepWidth == 0)
    return kSdrTextSetFft; // a row without a usable band
  sPlan.llFirstStepCentre = sPlan.llGridStart + int64_t(ullD / 2) - int64_t(sPlan.ullEdgeWidth);
  sPlan.ullDcOffset = (ullD + sPlan.uiFftSize) / (2 * uint64_t(sPlan.uiFftSize));

  // As many steps as the grid's bins need (counted from the job's span, the
  // steps could stop one bin short of a grid that the points round up).
  const uint64_t ullL = SweepGeometry_Steps(uiT * uiSegments, uiU);
  sPlan.ullSteps = ullL;
  if (ullL > 1 && !(sRow.sFlags & kRowSweepSteps))
    return kSdrTextJoinOption;

  uint64_t ullM = sRow.ucBlockMs ? sRow.ucBlockMs : 100;
  uint64_t ullQ = ullD / (1000 / ullM);
  if (ullQ == 0)
    ullQ = sPlan.uiFftSize;
  if (ullQ % sPlan.uiFftSize)
  {
    ullQ = (ullQ / sPlan.uiFftSize + 1) * sPlan.uiFftSize;
    ullM = ullQ * 1000 / ullD;
  }
  sPlan.uiBlockSamples = uint32_t(std::min<uint64_t>(ullQ, std::numeric_limits<uint32_t>::max()));
  sPlan.uiBlockMs = uint32_t(ullM);

  // One result: the measurement time in whole blocks per step, plus the
  // retune time of each block when the band needs several steps.
  const uint64_t ullBlockMs = std::max<uint64_t>(ullM, 1);
  const uint64_t ullS = (uint64_t(sCfg.uiMeasureTimeMs) + ullBlockMs - 1) / ullBlockMs * ullBlockMs;
  const uint64_t ullB = std::max<uint64_t>(ullS / ullBlockMs, 1);
  const uint64_t ullU = ullL > 1 ? (ullB * sRow.usRetuneMs + ullS) * ullL : ullS * ullL;
  sPlan.uiTotalMs = uint32_t(std::min<uint64_t>(ullU, std::numeric_limits<uint32_t>::max()));

  // A receiver with a fine shift keeps one tuned centre for the whole sweep and
  // shifts to each step: every shift must lie in the range it reported, or the
  // step fails at the receiver at every run. The shift falls step by step, so
  // the first and the last step bound it.
  if (sIdentity.llShiftMin != sIdentity.llShiftMax)
    for (const uint64_t ullStep : {uint64_t(0), ullL > 0 ? ullL - 1 : 0})
    {
      StructSdrStep sStep;
      if (const char *pszFailure = Plan_Step(sPlan, sCfg, sDevice, sIdentity, ullStep, sStep))
        return pszFailure;
      if (sStep.llShift < sIdentity.llShiftMin || sStep.llShift > sIdentity.llShiftMax)
        return kSdrTextShiftRange;
    }
  return nullptr;
}

const char *CSdrPlanning::Plan_Step(const StructSdrPlan &sPlan, const StructZynRecordCfg &sCfg,
                                    const StructZynSdrDevice &sDevice, const StructSdrIdentity &sIdentity,
                                    uint64_t ullIndex, StructSdrStep &sStep)
{
  std::memset(&sStep, 0, sizeof(sStep));
  const uint64_t ullSteps = sPlan.ullSteps ? sPlan.ullSteps : 1;
  sStep.ullIndex = ullIndex % ullSteps;
  sStep.llCentre = sPlan.llFirstStepCentre + int64_t(sStep.ullIndex * sPlan.ullStepWidth);
  sStep.llCapture = sStep.llCentre + int64_t(sPlan.ullDcOffset);

  const StructZynFreqRange *pRange = nullptr;
  const __int128 llLow = JobLow(sCfg);
  const __int128 llHigh = __int128(sCfg.llCentreHz) + __int128(sCfg.ullSpanHz / 2);
  for (int i = 0; i < Count(sDevice.iRangeCount, 4) && !pRange; ++i)
  {
    const StructZynFreqRange &sRange = sDevice.aRange[i];
    if ((sRange.iFlags & RangeFlag(sCfg.iDetector)) && __int128(sRange.ullMinHz) <= llHigh &&
        llLow <= __int128(sRange.ullMaxHz))
      pRange = &sRange;
  }
  if (!pRange)
    return kSdrTextNoRange;
  sStep.ullTuningStep = pRange->ullStepHz;

  // The tuning the receiver is programmed with (one rule with the SCPI
  // program): it lands the receiver's zero frequency on the capture centre
  // only as closely as its tuning grid allows.
  Scpi::TuneStep(sCfg.llCentreHz, sStep.llCapture, int64_t(sStep.ullTuningStep), sIdentity.llCenterMin,
                 sIdentity.llCenterMax, sStep.llTunedCentre, sStep.llShift);
  sStep.llZero = sStep.llTunedCentre - sStep.llShift;
  sStep.llStart = sStep.llCentre + int64_t(sPlan.ullEdgeWidth) - int64_t(sPlan.ullSampleRate / 2);
  sStep.llStop = sStep.llStart + int64_t(sPlan.ullStepWidth);
  return nullptr;
}
