/*
 * Turns sample buffers into finished sweep results, with all state kept in the receiver's context.
 * RtlSdr_PrepareJob comes first and sets up grids, engine, buffers and plan. For each buffer the
 * spectrum is computed, its levels are corrected and its used bins are added to the grids, until
 * RtlSdr_AccumulateSpectrum reports a complete sweep. RtlSdr_FillResult must then run before
 * RtlSdr_NextSweep, which clears the grids and the start time it reads. Nothing here locks, so the
 * caller has to keep two threads from working on one context at once.
 */
#include "RtlSdrSpectrumPath.h"

#include "AlignmentLookup.h"
#include "CardevoHelper.h"
#include "MeasSpectrum.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <rtl-sdr.h>

namespace
{
constexpr const char *kOutOfMemory = "RTL-SDR: Out of memory";

// Grid modes of the three grids: minimum, maximum, average.
constexpr int32_t kGridMode[3] = {2, 3, 1};

// Grids fed by a detector kind (bit per grid) and the kinds of its value blocks.
uint32_t GridsOf(int32_t lDetector)
{
  // Bit 0 is the minimum, bit 1 the maximum and bit 2 the average grid, so kind 3 feeds all three
  // with 7. Kinds 2 and 5 share the average grid. An unknown kind feeds none, in step with
  // RtlSdr_FillResult, which refuses it.
  switch (lDetector)
  {
  case 0:
    return 1;
  case 1:
    return 2;
  case 2:
  case 5:
    return 4;
  case 3:
    return 7;
  default:
    return 0;
  }
}
} // namespace

float RtlSdr_TunerTerm(int32_t lTunerType, int32_t g)
{
  // The limits are tested upwards and the first match wins, so their order matters. Gain index 20
  // gives 20 - 11 = 9 dB on an R820T and 20 - 13 = 7 dB on an R828D. The last return of a tuner is
  // not a maximum: the R820T has 14 dB at 25 to 27 and 12 dB above.
  switch (lTunerType)
  {
  case RTLSDR_TUNER_E4000:
    return g <= 12 ? 1.0f : 4.0f;
  case RTLSDR_TUNER_R820T:
    if (g <= 8)
      return 0.0f;
    if (g <= 11)
      return 1.0f;
    if (g <= 13)
      return 2.0f;
    if (g == 14)
      return 3.0f;
    if (g <= 16)
      return 4.0f;
    if (g <= 24)
      return float(g - 11);
    if (g <= 27)
      return 14.0f;
    return 12.0f;
  case RTLSDR_TUNER_R828D:
    if (g <= 3)
      return 1.0f;
    if (g <= 12)
      return 2.0f;
    if (g <= 15)
      return 3.0f;
    if (g <= 17)
      return 4.0f;
    if (g <= 24)
      return float(g - 13);
    if (g <= 26)
      return 13.0f;
    if (g == 27)
      return 15.0f;
    return 13.0f;
  default:
    return 0.0f;
  }
}

bool RtlSdr_CorrectLevels(float *pfDb, uint32_t ulCount, const CAlignmentFile *pclTable,
                          const StructAlignDataset *pstDataset, uint64_t ullFrequencyHz, int32_t lGainIndex,
                          uint64_t ullRateHz, float fLevelOffsetDb, int32_t lTunerType, float *pfReference)
{
  // The table is searched with a 16-bit index; clamping keeps a larger value at the limit where a
  // plain cast would wrap it to another gain.
  const qint16 sGain = qint16(std::clamp<int32_t>(lGainIndex, SHRT_MIN, SHRT_MAX));
  float fCorrection = 0.0f;
  // No table, no dataset or a failed lookup all lead to the built-in correction below.
  if (pclTable && pstDataset &&
      Raw_Alignment_Lookup(pclTable, pstDataset, ullFrequencyHz, sGain, ullRateHz, AlignValue_Correction,
                           &fCorrection) == AlignError_Ok)
  {
    const float fAdd = fCorrection + fLevelOffsetDb;
    for (uint32_t i = 0; i < ulCount; ++i)
      pfDb[i] += fAdd;
    float fReference = 0.0f;
    // The reference is optional: if its lookup fails, *pfReference keeps its old value and the
    // correction still counts as done by the table.
    if (pfReference && Raw_Alignment_Lookup(pclTable, pstDataset, ullFrequencyHz, sGain, ullRateHz,
                                            AlignValue_Reference, &fReference) == AlignError_Ok)
      *pfReference = fReference;
    return true;
  }
  // Offset added here too, as on the table path and in the other drivers.
  const float fAdd = fLevelOffsetDb - 35.0f - RtlSdr_TunerTerm(lTunerType, lGainIndex);
  // An R820T at gain index 20 with an offset of 2 dB gets 2 - 35 - 9 = -42 dB added to each value.
  for (uint32_t i = 0; i < ulCount; ++i)
    pfDb[i] += fAdd;
  return false;
}

void RtlSdr_FreeJob(StructRtlSdrContext &stContext)
{
  // Pointers go back to null and capacities to 0 as things are freed, so a second call finds
  // nothing to free and the next job allocates afresh.
  if (stContext.pSpectrum)
    DeleteSpectrum(stContext.pSpectrum);
  stContext.pSpectrum = nullptr;
  for (int i = 0; i < 3; ++i)
  {
    if (stContext.apGrid[i])
      stContext.apGrid[i]->Free();
    std::free(stContext.apfValues[i]);
    stContext.apfValues[i] = nullptr;
    stContext.aulValueCapacity[i] = 0;
  }
  std::free(stContext.pucRaw);
  stContext.pucRaw = nullptr;
  for (StructRtlSdrBuffer &stBuffer : stContext.astBuffer)
  {
    std::free(stBuffer.pfSamples);
    stBuffer.pfSamples = nullptr;
    stBuffer.ulCount.store(0);
  }
  // Has to be cleared with the buffers: RtlSdr_PrepareJob allocates only when the capacity is
  // below the block size, and would otherwise keep the null pointers.
  stContext.ulCapacity = 0;
  stContext.ulSamplesPerBlock = 0;
}

const char *RtlSdr_PrepareJob(StructRtlSdrContext &stContext, const StructRtlSdrPlanOutput &stOut, bool bMayResize)
{
  const StructRtlSdrPlan &stPlan = stOut.stPlan;
  for (int i = 0; i < 3; ++i)
  {
    // A missing grid object is reported with the same message as a grid that cannot be set.
    if (!stContext.apGrid[i] ||
        !stContext.apGrid[i]->SetGrid(stPlan.ullStartHz, stPlan.ullStartHz + stPlan.ullCoveredHz, stPlan.ulBins,
                                      kGridMode[i]))
      return kOutOfMemory;
  }
  const uint32_t ulBlock = stOut.ulSamplesPerBlock;
  const uint32_t ulFft = uint32_t(stPlan.lFftSize);
  // An existing engine is reconfigured, not replaced. The plan rounds blocks to whole FFTs, so
  // this division leaves no remainder: 63,488 / 2048 = 31.
  if (!stContext.pSpectrum)
    stContext.pSpectrum = NewSpectrum(ulBlock, ulFft, ulBlock / ulFft, false);
  else
    stContext.pSpectrum->Configure(ulBlock, ulFft, ulBlock / ulFft, false);
  if (!stContext.pSpectrum)
    return kOutOfMemory;

  const StructZynRecordCfg &stCfg = stContext.stCfg;
  const int32_t lDetector = stCfg.iDetector;
  const int lBlocks = (lDetector == 0 || lDetector == 1 || lDetector == 2 || lDetector == 5) ? 1 : 3;
  for (int i = 0; i < lBlocks; ++i)
  {
    // Value buffers only grow, so a job with fewer bins reuses the larger one.
    if (stContext.aulValueCapacity[i] < stPlan.ulBins)
    {
      // The result goes to a local pointer first, because on failure the old block stays valid and
      // the context must still own it to free it.
      float *pfValues = static_cast<float *>(std::realloc(stContext.apfValues[i], sizeof(float) * stPlan.ulBins));
      if (!pfValues)
        return kOutOfMemory;
      stContext.apfValues[i] = pfValues;
      stContext.aulValueCapacity[i] = stPlan.ulBins;
    }
  }

  StructZynRecordResult &stResult = stContext.stResult;
  // Clears the value blocks too; their pointers, the handle, the times and the valid and last
  // marks come with RtlSdr_FillResult.
  std::memset(&stResult, 0, sizeof stResult);
  stResult.iVersion = ZYN_RECORD_RESULT_VERSION;
  stResult.iReceiver = stCfg.iReceiver;
  stResult.iStream = stCfg.iStream;
  // The grid's band: bin k lies at start + k x (stop - start) / points.
  stResult.ullStartHz = stPlan.ullStartHz;
  stResult.ullStopHz = stPlan.ullStartHz + stPlan.ullCoveredHz;
  stResult.ucGainSet = stCfg.ucGainSet;
  stResult.sGain = stCfg.sGain;
  stResult.ucAttenuatorSet = stCfg.ucAttenuatorSet;
  stResult.sAttenuator = stCfg.sAttenuator;
  stResult.sTemperature = ZYN_TEMPERATURE_NONE;
  stResult.aiExtra[0] = stResult.aiExtra[1] = ZYN_EXTRA_NONE;
  stResult.uiPoints = stPlan.ulBins;
  stResult.ucBlockCount = uint8_t(lBlocks);
  stResult.fExtraLevel = FLT_MIN;
  // The configuration holds hundredths of a dB, so 250 becomes 2.5 dB.
  stResult.fLevelOffsetDb = stCfg.fLevelOffset / 100.0f;
  stResult.fResolutionHz = stPlan.fResolutionHz;
  stResult.usResolution = stCfg.usResolution;

  if (stContext.ulCapacity < ulBlock)
  {
    if (bMayResize)
    {
      std::free(stContext.pucRaw);
      stContext.pucRaw = static_cast<uint8_t *>(std::malloc(size_t(ulBlock) * 2));
      bool bOk = stContext.pucRaw != nullptr;
      for (StructRtlSdrBuffer &stBuffer : stContext.astBuffer)
      {
        std::free(stBuffer.pfSamples);
        stBuffer.pfSamples = static_cast<float *>(std::malloc(sizeof(float) * 2 * size_t(ulBlock)));
        bOk = bOk && stBuffer.pfSamples;
      }
      if (!bOk)
      {
        // One failed allocation spoils the set. Capacity 0 makes the next attempt replace all
        // buffers, and those that did succeed stay in the context to be freed.
        stContext.ulCapacity = 0;
        return kOutOfMemory;
      }
      stContext.ulCapacity = ulBlock;
    }
  }
  // Reached only when every step above succeeded, so after an error the context still has its
  // former plan.
  stContext.ulSamplesPerBlock = ulBlock;
  stContext.stPlan = stPlan;
  stContext.lConversion.store(stPlan.lConversion);
  if (bMayResize)
  {
    stContext.astBuffer[0].ulCount.store(0);
    stContext.astBuffer[1].ulCount.store(0);
  }
  return nullptr;
}

bool RtlSdr_BufferSpectrum(StructRtlSdrContext &stContext, const StructRtlSdrBuffer &stBuffer, uint32_t ulCount)
{
  // The tests run left to right, so a missing engine is not called. Each call reuses
  // stContext.afSpectrum, so a spectrum must be added to the grids before the next buffer is
  // computed.
  return stContext.stPlan.lConversion == 2 && stContext.pSpectrum &&
         stContext.pSpectrum->Compute(stBuffer.pfSamples, ulCount, stBuffer.ullRateHz, stContext.afSpectrum, 4104,
                                      nullptr, 0) == Spectrum_Complete;
}

bool RtlSdr_AccumulateSpectrum(StructRtlSdrContext &stContext, const StructRtlSdrBuffer &stBuffer)
{
  StructRtlSdrPlan &stPlan = stContext.stPlan;
  const uint32_t ulGrids = GridsOf(stContext.stCfg.iDetector);
  // Skips the cut edge: with lFirstBin 224 the grids get bins 224 up to 224 + lUsedBins - 1,
  // placed on the step's own frequencies.
  for (int i = 0; i < 3; ++i)
    if (ulGrids & (1u << i))
      stContext.apGrid[i]->AddSpectrum(stBuffer.ullStepStartHz, stBuffer.ullStepStopHz, uint32_t(stPlan.lUsedBins),
                                       stContext.afSpectrum + stPlan.lFirstBin);
  stPlan.ulAccumulatedMs += stPlan.ulIterationMs;
  // 0 means not yet set. The buffer's time is taken as the block's end, so one block length is
  // subtracted to get its start. RtlSdr_NextSweep leaves this pair alone, so it keeps the job's
  // first block.
  if (stPlan.tFirstBlock == 0)
  {
    stPlan.tFirstBlock = stBuffer.tTime - stPlan.ulIterationMs;
    stPlan.tFirstBlockSteady = stBuffer.tSteadyMs - stPlan.ulIterationMs;
  }
  if (stPlan.tResultStart == 0)
  {
    stPlan.tResultStart = stBuffer.tTime - stPlan.ulIterationMs;
    stPlan.tResultStartSteady = stBuffer.tSteadyMs - stPlan.ulIterationMs;
  }
  stPlan.tNewestBlock = stPlan.tLast = stBuffer.tTime;
  stPlan.tLastSteady = stBuffer.tSteadyMs;
  // A sweep can end only on its last step, so all steps get equal time. With four steps of 300 ms
  // and 100 ms blocks, one pass gives 400 / 4 = 100 ms, and the third gives 1200 / 4 = 300 ms and
  // true.
  return stBuffer.ullStep + 1 == stPlan.ullSteps && stPlan.ulAccumulatedMs / stPlan.ullSteps >= stPlan.ulStepMs;
}

bool RtlSdr_FillResult(StructRtlSdrContext &stContext, bool bLast)
{
  const StructZynRecordCfg &stCfg = stContext.stCfg;
  const StructRtlSdrPlan &stPlan = stContext.stPlan;
  StructZynRecordResult &stResult = stContext.stResult;
  int aGrid[3] = {0, 0, 0};
  int aKind[3] = {0, 0, 0};
  int lBlocks = 0;
  // aGrid picks the grid to read and aKind the label in the result. They differ only for kind 5,
  // which reads the average grid.
  switch (stCfg.iDetector)
  {
  case 0:
  case 1:
  case 2:
    aGrid[0] = aKind[0] = stCfg.iDetector;
    lBlocks = 1;
    break;
  case 5:
    aGrid[0] = 2;
    aKind[0] = 5;
    lBlocks = 1;
    break;
  case 3:
    aGrid[0] = aKind[0] = 0;
    aGrid[1] = aKind[1] = 1;
    aGrid[2] = aKind[2] = 2;
    lBlocks = 3;
    break;
  default:
    return false;
  }
  stResult.tStart = stPlan.tResultStart;
  // Taken from the steady times, so setting the wall clock during a sweep does not change the
  // duration.
  stResult.uiDurationMs = uint32_t(std::max<int64_t>(stPlan.tLastSteady - stPlan.tResultStartSteady, 0));
  stResult.iHandle = stContext.lHandle.load();
  stResult.ucLast = bLast ? 1 : 0;
  bool bValid = false;
  for (int i = 0; i < lBlocks; ++i)
  {
    StructZynValueBlock &stBlock = stResult.aBlock[i];
    stBlock.iKind = aKind[i];
    // The result only borrows the context's buffer: the values last until the next result is
    // filled or the job is freed.
    stBlock.pfValues = stContext.apfValues[i];
    stBlock.uiCapacity = stContext.aulValueCapacity[i];
    stBlock.uiCount = std::min(stPlan.ulBins, stBlock.uiCapacity);
    // GetValues stands before bValid on purpose: the other way round, the first valid block would
    // stop the later ones from being filled.
    bValid = stContext.apGrid[aGrid[i]]->GetValues(stBlock.pfValues) > 0 || bValid;
  }
  stResult.ucBlockCount = uint8_t(lBlocks);
  stResult.ucValid = bValid ? 1 : 0;
  return true;
}

void RtlSdr_NextSweep(StructRtlSdrContext &stContext)
{
  // Emptied grids keep the band set by RtlSdr_PrepareJob, so the next sweep needs no new
  // preparation.
  for (CCardevoHelper *pGrid : stContext.apGrid)
    if (pGrid)
      pGrid->Clear();
  stContext.stPlan.ulAccumulatedMs = 0;
  // Each result carries the start of its own sweep.
  stContext.stPlan.tResultStart = 0;
  stContext.stResult.fExtraLevel = FLT_MIN;
}
