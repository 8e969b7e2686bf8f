/*
 * Turns a requested span and resolution into a sweep: bins per segment, FFT size, tuning steps,
 * block length and cycle time. RtlSdr_PlanJob checks and computes in one pass, each value building
 * on earlier ones, and returns at the first refusal with a message for the user. The step helpers
 * later turn a step number of the finished plan back into frequencies. Nothing is stored between
 * calls, so the same input gives the same plan.
 */
#include "RtlSdrPlanning.h"

#include "SweepGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char *kNotInRange = "RTL-SDR: Record not started because not in frequency range";
constexpr const char *kInvalidFft = "RTL-SDR: Record not started because invalid FFT";

StructRtlSdrPlanOutput Refused(const char *pszMessage)
{
  StructRtlSdrPlanOutput stOut;
  stOut.lCode = ZynDriver_RecordFailed;
  stOut.pszMessage = pszMessage;
  return stOut;
}
} // namespace

int64_t RtlSdr_Round(double dValue)
{
  return int64_t(std::llround(dValue));
}

int64_t RtlSdr_StepTuning(const StructRtlSdrPlan &stPlan, uint64_t ullStep)
{
  return stPlan.llFirstTuneHz + int64_t(ullStep) * stPlan.llStepWidthHz;
}

uint64_t RtlSdr_StepStart(const StructRtlSdrPlan &stPlan, uint64_t ullStep)
{
  // The FFT's lowest bin lies half the sample rate below the tuning, and the offset skips the
  // unused edge bins. Tuned to 100,800,000 Hz at 2,048,000 Hz with an offset of 224,000 Hz, the
  // used bins start at 100,000,000 Hz.
  return uint64_t(RtlSdr_StepTuning(stPlan, ullStep) + stPlan.llBinOffsetHz - int64_t(stPlan.ullRateHz / 2));
}

StructRtlSdrPlanOutput RtlSdr_PlanJob(const StructZynRecordCfg &stCfg, const StructZynSdrDevice &stDevice)
{
  const StructZynFreqRange &stRange = stDevice.aRange[0];
  // Type 1 is refused either way; the range check only picks the message.
  if (stCfg.iRecordType == 1)
  {
    const bool bInRange = stCfg.llCentreHz >= 0 && uint64_t(stCfg.llCentreHz) >= stRange.ullMinHz &&
                          uint64_t(stCfg.llCentreHz) <= stRange.ullMaxHz;
    return Refused(bInRange ? "RTL-SDR: Unsupported IQ sampling" : kNotInRange);
  }
  if (stCfg.iRecordType != 2)
    return Refused("RTL-SDR: Unknown job");

  // Bits 4 to 11 give the row and the low four bits the column, so 0x0035 is row 3, column 5. The
  // field can hold rows up to 255, hence the check against 15 before the table is read.
  const uint32_t ulRow = uint8_t(stCfg.usResolution >> 4);
  const uint32_t ulColumn = stCfg.usResolution & 0x0F;
  if (ulRow > 15)
    return Refused(kInvalidFft);
  const StructZynFftRow &stRow = stDevice.aFftRow[ulRow];
  const float fResolution = stRow.afResolutionHz[ulColumn];
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (stRow.sFlags == 0 || !(fResolution > 0.0f))
    return Refused(kInvalidFft);
  const double dRes = fResolution;
  const double dBandwidth = stRow.fMaxSpanHz;

  float fPoints = float(double(stCfg.ullSpanHz) / dRes);
  uint32_t ulSegments = 1;
  // More than 4096 points are split into equal segments: 10,000 points give 2 + 1 = 3 segments of
  // 3333.33 points.
  if (fPoints >= 4096.5f)
  {
    ulSegments = uint32_t(std::floor(double(fPoints) / 4096.0)) + 1;
    fPoints /= float(ulSegments);
  }
  const int64_t llN = int64_t(std::floor(double(fPoints)));
  uint32_t ulBins = 0;
  // A fraction below 0.05 counts as a whole number, so 1000.04 points become 1000 bins. Larger
  // fractions round up if the row's span holds the extra bin: 3333.33 points at 1000 Hz become
  // 3334 only with a span of at least 3,334,000 Hz, else 3333.
  if (llN * 10 == RtlSdr_Round(double(fPoints) * 10.0))
    ulBins = uint32_t(llN);
  else if (llN > 4095)
    ulBins = uint32_t(llN);
  else
    ulBins = dBandwidth >= double(llN + 1) * dRes ? uint32_t(llN + 1) : uint32_t(llN);

  const int64_t llStart = stCfg.llCentreHz - int64_t(stCfg.ullSpanHz / 2);
  // A band may overlap the range's edge, but none reaches below 0 Hz: its
  // first tuning would lie there.
  if (llStart < 0 || llStart + int64_t(stCfg.ullSpanHz) < int64_t(stRange.ullMinHz) ||
      llStart > int64_t(stRange.ullMaxHz))
    return Refused(kNotInRange);

  StructRtlSdrPlanOutput stOut;
  StructRtlSdrPlan &stPlan = stOut.stPlan;
  stOut.ulSegments = ulSegments;
  const int64_t llRate = RtlSdr_Round(stRow.fSampleRateHz);
  if (llRate <= 0)
    return Refused("RTL-SDR: Record configuration can not set sample rate");
  stPlan.ullRateHz = uint64_t(llRate);

  // The rate divided by the resolution must round to a power of two from 64 to 4096. 2,048,000 /
  // 1000 = 2048 fits, while 2,000,000 / 1000 = 2000 is refused.
  const int64_t llRatio = RtlSdr_Round(double(llRate) / dRes);
  int32_t lFft = 0;
  for (int32_t lSize = 64; lSize <= 4096; lSize *= 2)
    if (lSize == llRatio)
      lFft = lSize;
  if (lFft == 0)
    return Refused("RTL-SDR: Record configuration can not set FFT");
  stPlan.lFftSize = lFft;

  // Bins to drop at each edge, half of what the rate has beyond the usable span. A rate of
  // 2,048,000 Hz and a span of 1,600,000 Hz at 1000 Hz per bin give 224.
  const int64_t llCut = RtlSdr_Round((double(llRate) - dBandwidth) / dRes * 0.5);
  stPlan.lFirstBin = int32_t(llCut);
  stPlan.llBinOffsetHz = RtlSdr_Round(double(llCut) * dRes);

  const double dCovered = double(ulBins) * dRes * ulSegments;
  stPlan.ullCoveredHz = uint64_t(RtlSdr_Round(dCovered));
  stPlan.lUsedBins = int32_t(SweepGeometry_StepBins(ulBins * ulSegments, dRes, dBandwidth));
  stPlan.llStepWidthHz = RtlSdr_Round(double(stPlan.lUsedBins) * dRes);
  // A row narrower than its resolution has no usable bin: no step can be made.
  if (stPlan.lUsedBins <= 0 || stPlan.llStepWidthHz <= 0 || llCut < 0 || llCut + stPlan.lUsedBins > lFft)
    return Refused(kInvalidFft);

  // Places the first used bin on the band's start: 100,000,000 + 1,024,000 - 224,000 tunes to
  // 100,800,000 Hz.
  stPlan.llFirstTuneHz = llStart + llRate / 2 - stPlan.llBinOffsetHz;
  stPlan.ullSteps = SweepGeometry_Steps(ulBins * ulSegments, uint32_t(stPlan.lUsedBins));
  // A band that needs several tunings is allowed only when the row's flag 0x0020 is set.
  if (stPlan.ullSteps > 1 && !(uint16_t(stRow.sFlags) & 0x0020))
    return Refused("RTL-SDR: Record configuration unsupported join option!");

  uint32_t ulIteration = stRow.ucBlockMs ? stRow.ucBlockMs : 100;
  uint64_t ullBlock = uint64_t(llRate) / (1000 / ulIteration);
  // Rounded up to whole FFTs. A 30 ms block at 2,048,000 Hz is 2,048,000 / 33 = 62,060 samples,
  // which becomes 31 x 2048 = 63,488 samples, or 31 ms.
  if (ullBlock % uint64_t(lFft) != 0)
  {
    ullBlock = (ullBlock / uint64_t(lFft) + 1) * uint64_t(lFft);
    ulIteration = uint32_t(ullBlock * 1000 / uint64_t(llRate));
  }
  // Each sample takes two raw bytes, so this limit keeps the byte count within a signed 32-bit
  // number.
  if (ullBlock == 0 || ullBlock > 0x7FFFFFFFull / 2)
    return Refused("RTL-SDR: Out of memory");
  stOut.ulSamplesPerBlock = uint32_t(ullBlock);
  stPlan.ulIterationMs = ulIteration;

  // The rounded time is 0 for a block shorter than 1 ms, and the divisions below need at least 1.
  const uint32_t ulIterationSafe = std::max<uint32_t>(ulIteration, 1);
  // Measuring time is rounded up to whole blocks: 250 ms with 100 ms blocks becomes 300 ms.
  stPlan.ulStepMs = (stCfg.uiMeasureTimeMs + ulIterationSafe - 1) / ulIterationSafe * ulIterationSafe;
  uint64_t ullCycle = uint64_t(stPlan.ulStepMs) * stPlan.ullSteps;
  // A step is visited once per block, so the retune time counts for each visit. Four steps of 300
  // ms in 100 ms blocks with 5 ms retuning take 1200 + 5 x 4 x 3 = 1260 ms.
  if (stPlan.ullSteps > 1)
    ullCycle += uint64_t(stRow.usRetuneMs) * stPlan.ullSteps * std::max<uint64_t>(1, stPlan.ulStepMs / ulIterationSafe);
  stPlan.ulCycleMs = uint32_t(std::min<uint64_t>(ullCycle, 0xFFFFFFFFull));

  stPlan.lConversion = 2;
  stPlan.ulBins = ulBins;
  stPlan.fResolutionHz = fResolution;
  stPlan.ullStartHz = uint64_t(std::max<int64_t>(llStart, 0));
  stPlan.ullStep = stPlan.ullSteps - 1;
  stPlan.bSync = (uint16_t(stRow.sFlags) & 0x0080) != 0;
  return stOut;
}

bool RtlSdr_PlanResultMs(const StructZynRecordCfg &stCfg, const StructZynSdrDevice &stDevice, uint32_t &ulResultMs)
{
  const StructRtlSdrPlanOutput stOut = RtlSdr_PlanJob(stCfg, stDevice);
  ulResultMs = stOut.lCode == 0 ? stOut.stPlan.ulCycleMs : 0;
  return stOut.lCode == 0;
}
