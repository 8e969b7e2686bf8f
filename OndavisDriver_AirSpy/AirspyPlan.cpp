/*
 * Describes an AirSpy receiver to the recorder and turns a record request into a sweep plan,
 * working only on the structures passed in. Airspy_FillDescriptor builds the descriptor from the
 * probe, Airspy_ApplyAlignment may then narrow its gain range, and checking and planning read the
 * FFT rows stored there. A refusal comes back as a message and null means accepted. Requests must
 * pass Airspy_CheckRecord before Airspy_PlanSweep, which does not look at frequency range, gain or
 * callbacks.
 */
#include "AirspyPlan.h"

#include "AlignmentLookup.h"
#include "SweepGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr quint64 RangeMinHz = 24000000;
constexpr quint64 RangeMaxHz = 1750000000;
constexpr qint16 GainSteps = 21;
constexpr int GainFlags = 21;
// Must stay non-zero, because SetGainEntry and Airspy_CheckRecord both take a row with flags 0 as
// unused.
constexpr quint16 RowFlags = 0x0130;
constexpr quint16 RowAligned = 0x0004;
constexpr quint16 SwitchMs = 100;
constexpr quint8 IterationMs = 100;

// Replaces the single gain entry and keeps the aligned marks in step with it: bit 0 of the device
// flags and RowAligned in each used row, so 0x0130 becomes 0x0134. It has to run after the FFT
// rows are filled, since rows with flags 0 are skipped.
void SetGainEntry(StructZynSdrDevice &stDevice, qint16 sMin, qint16 sMax, bool bAligned)
{
  StructZynGainRange &stGain = stDevice.aGain[0];
  stGain = StructZynGainRange{};
  stDevice.iGainCount = 1;
  stGain.iFlags = GainFlags;
  stGain.sMin = sMin;
  stGain.sMax = sMax;
  stGain.sStep = 1;
  std::fill(std::begin(stGain.asCorrection), std::end(stGain.asCorrection), ZYN_VALUE_NONE);
  const quint16 usLast = 1320; // the entry's last two fields: 16 bits, then 8
  std::memcpy(stGain.aucParam, &usLast, sizeof usLast);
  stGain.aucParam[2] = 60;
  if (bAligned)
    stDevice.ullFlags |= 1u;
  else
    stDevice.ullFlags &= ~quint64(1);
  for (int i = 0; i < stDevice.iFftRowCount && i < AirspyMaxRows; ++i)
    if (stDevice.aFftRow[i].sFlags != 0)
      stDevice.aFftRow[i].sFlags =
          qint16(bAligned ? (stDevice.aFftRow[i].sFlags | RowAligned) : (stDevice.aFftRow[i].sFlags & ~RowAligned));
}
} // namespace

// Handle 0 never matches a job. False means nothing was queued under the handle. No lock is taken
// here, so a queue shared between threads must be guarded by the caller.
bool Airspy_RemoveQueuedJob(std::deque<StructAirspyJob> &clJobs, qint32 lHandle)
{
  if (lHandle == 0)
    return false;
  const auto itQueued = std::find_if(clJobs.begin(), clJobs.end(),
                                     [&](const StructAirspyJob &stJob) { return stJob.lHandle == lHandle; });
  if (itQueued == clJobs.end())
    return false;
  clJobs.erase(itQueued);
  return true;
}

// Width cut off at each end of the sampled band, so it counts twice: 10 MHz loses 2 x 625000 Hz
// and keeps 8.75 MHz. Other rates lose a tenth per side, divided first so that the product can't
// overflow.
quint32 Airspy_EdgeWidth(quint32 ulRate)
{
  switch (ulRate)
  {
  case 2500000:
    return 546875;
  case 3000000:
    return 515625;
  case 6000000:
    return 796875;
  case 10000000:
    return 625000;
  default:
    return ulRate / 100 * 10;
  }
}

// Starts from a blank descriptor, which also drops an alignment applied earlier, so
// Airspy_ApplyAlignment has to follow each call.
void Airspy_FillDescriptor(StructZynSdrDevice &stDevice, const StructAirspyProbe &stProbe, qint32 lId)
{
  stDevice = StructZynSdrDevice{};
  stDevice.iDeviceKind = 6;
  stDevice.iDeviceId = lId;
  // This exact text, 0x and 16 hex digits, is the name an alignment table must carry to be found
  // for the device.
  std::snprintf(stDevice.szAddress, sizeof stDevice.szAddress, "0x%016llx",
                static_cast<unsigned long long>(stProbe.ullSerial));
  std::memcpy(stDevice.szSerial, stDevice.szAddress, sizeof stDevice.szAddress);
  stDevice.ucValid = 1;
  // The precision bounds the read, so the probe's version need not be null-terminated.
  std::snprintf(stDevice.szVersion, sizeof stDevice.szVersion, "%.*s", int(sizeof stProbe.szVersion),
                stProbe.szVersion);
  std::snprintf(stDevice.szManufacturer, sizeof stDevice.szManufacturer, "AirSpy");
  stDevice.aiParam[0] = stDevice.aiParam[1] = stDevice.aiParam[2] = 1;

  stDevice.iRangeCount = 1;
  stDevice.aRange[0].iFlags = 9;
  stDevice.aRange[0].ullMinHz = RangeMinHz;
  stDevice.aRange[0].ullMaxHz = RangeMaxHz;
  stDevice.aRange[0].ullStepHz = 1;

  const quint32 ulRates = std::min<quint32>(stProbe.ulRates, AirspyMaxRates);
  stDevice.iSampleRateCount = qint32(ulRates);
  for (quint32 i = 0; i < ulRates; ++i)
  {
    StructZynSampleRate &stRate = stDevice.aSampleRate[i];
    stRate.iFlags = 8;
    stRate.aullRateHz[1] = stRate.aullRateHz[2] = stProbe.aulRates[i];
    stRate.ullBandwidthHz = Airspy_EdgeWidth(stProbe.aulRates[i]);
    stRate.ucSampleBits = 12;
  }
  stDevice.iFftRowCount = qint32(std::min<quint32>(ulRates, AirspyMaxRows));
  // Row j belongs to sample rate j; a request's row index therefore also selects the rate.
  for (qint32 j = 0; j < stDevice.iFftRowCount; ++j)
  {
    StructZynFftRow &stRow = stDevice.aFftRow[j];
    const quint32 ulRate = stProbe.aulRates[j];
    stRow.sFlags = RowFlags;
    stRow.usRetuneMs = SwitchMs;
    stRow.ucBlockMs = IterationMs;
    stRow.fMaxSpanHz = float(qint64(ulRate) - 2 * qint64(Airspy_EdgeWidth(ulRate)));
    // The columns stand for FFT sizes 128 to 4096. At 10 MHz they run from 78125 Hz down to
    // 2441.40625 Hz, and Airspy_PlanSweep gets the size back by dividing rate by resolution.
    for (int c = 0; c < 6; ++c)
      stRow.afResolutionHz[c] = float(double(ulRate) / double(128u << c));
    stRow.fSampleRateHz = float(ulRate);
  }
  SetGainEntry(stDevice, 0, GainSteps, false);
}

// Both the table and its selected dataset must have the expected data type and SDR type;
// otherwise, or for a null entry, the result is null.
const StructAlignDataset *Airspy_CorrectionDataset(const StructAlignTable *pstEntry, quint8 ucTableType)
{
  if (!pstEntry || pstEntry->ucDataType != DataType_AlignTable || pstEntry->ucSdrType != ucTableType)
    return nullptr;
  const StructAlignDataset *pstDataset = Raw_Alignment_SelectDataset(pstEntry);
  if (!pstDataset || pstDataset->ucDataType != DataType_Dataset || pstDataset->ucSdrType != ucTableType)
    return nullptr;
  return pstDataset;
}

// Takes the first table named like the device address; if its dataset is unusable, later tables of
// that name are not tried. Without a usable one the full gain range is restored and the aligned
// marks are cleared. The returned pointer refers to the list's own table.
const StructAlignTable *Airspy_ApplyAlignment(StructZynSdrDevice &stDevice, const CAlignmentFile *pclTable,
                                              const StructAlignTableList *pstList)
{
  const StructAlignTable *pstEntry = nullptr;
  if (pclTable && pstList && pclTable->SdrType() == AirspyTableType)
    for (const StructAlignNode *pstNode = pstList->pHead; pstNode && !pstEntry; pstNode = pstNode->pNext)
      if (pstNode->pTable && std::strncmp(pstNode->pTable->acName, stDevice.szAddress,
                                          std::min(sizeof stDevice.szAddress, size_t(ALIGN_NAME))) == 0)
        pstEntry = pstNode->pTable;
  const StructAlignDataset *pstDataset = Airspy_CorrectionDataset(pstEntry, AirspyTableType);
  if (!pstDataset)
  {
    SetGainEntry(stDevice, 0, GainSteps, false);
    return nullptr;
  }
  // Limits of -3 and 30 become 0 and 21. A maximum below the minimum is raised to it, so 5 and 2
  // give the single step 5.
  const qint16 sMin = std::max<qint16>(pstDataset->sGainMin, 0);
  const qint16 sMax = std::max<qint16>(sMin, std::min<qint16>(pstDataset->sGainMax, GainSteps));
  SetGainEntry(stDevice, sMin, sMax, true);
  return pstEntry;
}

// Returns points per segment and the segment count. A 20 MHz span at 2441.40625 Hz is 8192 points,
// hence 8192 / 4096 + 1 = 3 segments of 2730.67 points each.
StructAirspyPoints Airspy_Points(quint64 ullSpanHz, float fResolution, float fUsableHz)
{
  float fPoints = float(ullSpanHz) / fResolution;
  quint32 ulSegments = 1;
  if (fPoints >= 4096.5f)
  {
    ulSegments = quint32(fPoints / 4096.0f) + 1;
    fPoints /= float(ulSegments);
  }
  quint32 ulPoints = quint32(fPoints);
  // A fraction from about 0.05 up earns one more point, but only if the segment still fits the
  // usable width: 2730.67 becomes 2731 when 8.75 MHz are usable. Smaller fractions are treated as
  // float noise and dropped.
  if (std::lround(10.0f * fPoints) != qint64(10) * ulPoints && ulPoints < AirspyMaxPoints &&
      float(ulPoints + 1) * fResolution <= fUsableHz)
    ++ulPoints;
  return {ulPoints, ulSegments};
}

const char *Airspy_CheckRecord(const StructZynRecordCfg &stCfg, const StructZynSdrDevice &stDevice)
{
  if (stCfg.iRecordType != 2)
    return "AirSpy: Record type not supported";
  // The resolution code packs the row in bits 4 to 7 and the column in bits 0 to 3: 0x25 is row 2,
  // column 5.
  const int iRow = (stCfg.usResolution >> 4) & 0x0F;
  const int iColumn = stCfg.usResolution & 0x0F;
  const StructZynFftRow &stRow = stDevice.aFftRow[iRow];
  if (stRow.sFlags == 0 || !(stRow.afResolutionHz[iColumn] > 0.0f))
    return "AirSpy: Record not started because of invalid FFT settings";
  // The limit applies to one segment: 150 kHz at 78125 Hz gives 2 points and is refused, while 200
  // kHz is rounded up to 3.
  if (Airspy_Points(stCfg.ullSpanHz, stRow.afResolutionHz[iColumn], stRow.fMaxSpanHz).ulPoints < 3)
    return "AirSpy: Minimum Spectral Power Number is 3";

  // A band below 0 Hz could never be tuned.
  const qint64 llStart = stCfg.llCentreHz - qint64(stCfg.ullSpanHz / 2);
  const qint64 llStop = llStart + qint64(stCfg.ullSpanHz);
  // Airspy_FillDescriptor sets range flags 9, which contain 0x08 but not 0x04, so detector 4 ends
  // in the range error on such a device.
  const int iNeed = stCfg.iDetector == 4 ? 0x04 : 0x08;
  bool bFits = false;
  for (int i = 0; i < stDevice.iRangeCount && i < 4 && !bFits && llStart >= 0; ++i)
  {
    const StructZynFreqRange &stRange = stDevice.aRange[i];
    // Overlapping the range is enough. The excluded window, used only with flag 0x02, is tested
    // against the centre alone.
    bFits = (stRange.iFlags & iNeed) && qint64(stRange.ullMinHz) <= llStop && llStart <= qint64(stRange.ullMaxHz) &&
            (!(stRange.iFlags & 0x02) || stCfg.llCentreHz < qint64(stRange.ullExcludedLowHz) ||
             stCfg.llCentreHz > qint64(stRange.ullExcludedHighHz));
  }
  if (!bFits)
    return "AirSpy: Record not started because not in frequency range";

  if (stCfg.ucGainSet & 1)
  {
    bool bValid = false;
    for (int i = 0; i < stDevice.iGainCount && i < 4 && !bValid; ++i)
    {
      const StructZynGainRange &stGain = stDevice.aGain[i];
      bValid = stGain.sMin <= stCfg.sGain && stCfg.sGain <= stGain.sMax &&
               (stGain.sStep == 0 || stCfg.sGain % stGain.sStep == 0);
    }
    if (!bValid)
      return "AirSpy: Gainlevel not valid";
  }
  if (stCfg.ucAttenuatorSet & 1)
    return "AirSpy: Attenuater is unsupported";
  if (stCfg.ucHardwareCentre)
    return "AirSpy: Hardware center is unsupported";
  if (stCfg.iReceiver != 0 || stCfg.iStream != 0)
    return "AirSpy: Receiver/Stream number is invalid";
  if (!stCfg.pfnResult || !stCfg.pfnEvent)
    return "AirSpy: No result/event return callback function";
  return nullptr;
}

const char *Airspy_PlanSweep(const StructZynRecordCfg &stCfg, const StructZynSdrDevice &stDevice,
                             StructAirspyPlan &stPlan)
{
  stPlan = StructAirspyPlan{};
  if (stCfg.iDetector > 5 || stCfg.iDetector < 0)
    return "AirSpy: Unsupported FFT join type";
  const int iRow = (stCfg.usResolution >> 4) & 0x0F;
  const int iColumn = stCfg.usResolution & 0x0F;
  const StructZynFftRow &stRow = stDevice.aFftRow[iRow];
  const float fResolution = stRow.afResolutionHz[iColumn];
  const float fUsable = stRow.fMaxSpanHz;
  if (!(fResolution > 0.0f) || !(stRow.fSampleRateHz > 0.0f))
    return "AirSpy: Record not started because of invalid FFT settings";
  const StructAirspyPoints stPoints = Airspy_Points(stCfg.ullSpanHz, fResolution, fUsable);
  stPlan.ulPoints = stPoints.ulPoints;
  stPlan.ulSegments = stPoints.ulSegments;
  stPlan.fResolution = fResolution;
  // Rounding up can cover more than was asked: 2731 points x 3 segments x 2441.40625 Hz is
  // 20002441 Hz for a 20 MHz span.
  const double dCovered = double(stPoints.ulPoints) * double(fResolution) * double(stPoints.ulSegments);
  stPlan.ullCoveredHz = quint64(std::llround(dCovered));
  stPlan.ullRate = quint64(std::llround(stRow.fSampleRateHz));
  stPlan.lGain = stCfg.sGain;
  stPlan.ulFftSize = quint32(std::lround(double(stPlan.ullRate) / double(fResolution)));
  if (stPlan.ulFftSize < 128 || stPlan.ulFftSize > 4096 || (stPlan.ulFftSize & (stPlan.ulFftSize - 1)) != 0)
    return "AirSpy: Record not started because of invalid FFT settings";
  stPlan.llStart = stCfg.llCentreHz - qint64(stCfg.ullSpanHz / 2);
  stPlan.ulEdgeBins = quint32(std::lround((double(stPlan.ullRate) - double(fUsable)) / double(fResolution) * 0.5));
  stPlan.llEdgeWidth = std::llround(double(stPlan.ulEdgeBins) * double(fResolution));
  stPlan.ulUsableBins =
      SweepGeometry_StepBins(stPoints.ulPoints * stPoints.ulSegments, double(fResolution), double(fUsable));
  stPlan.llUsableWidth = std::llround(double(stPlan.ulUsableBins) * double(fResolution));
  // Both edges and the usable bins must fit in one FFT: 2 x 256 + 3584 just fills 4096.
  if (stPlan.ulUsableBins == 0 || stPlan.ulEdgeBins * 2 + stPlan.ulUsableBins > stPlan.ulFftSize)
    return "AirSpy: Record not started because of invalid FFT settings";
  // Places the first usable bin on the start frequency. For a 90 MHz start at 10 MHz rate the
  // tuning is 5 + 90 - 0.625 = 94.375 MHz.
  stPlan.llFirstTuning = qint64(stPlan.ullRate / 2) + stPlan.llStart - stPlan.llEdgeWidth;
  stPlan.llSteps = qint64(SweepGeometry_Steps(stPoints.ulPoints * stPoints.ulSegments, stPlan.ulUsableBins));

  stPlan.ulBlockMs = stRow.ucBlockMs ? stRow.ucBlockMs : 100;
  stPlan.ulBlockLength = quint32(stPlan.ullRate / (1000 / stPlan.ulBlockMs));
  // A block must hold whole FFTs: 1000000 samples grow to 1003520, which is 245 x 4096. The
  // duration is then recomputed in whole milliseconds.
  if (stPlan.ulBlockLength % stPlan.ulFftSize != 0)
  {
    stPlan.ulBlockLength += stPlan.ulFftSize - stPlan.ulBlockLength % stPlan.ulFftSize;
    stPlan.ulBlockMs = quint32(quint64(stPlan.ulBlockLength) * 1000 / stPlan.ullRate);
  }
  if (stPlan.ulBlockMs == 0)
    return "AirSpy: Record not started because of invalid FFT settings";
  // Measuring time is rounded up to whole blocks, so 250 ms with 100 ms blocks becomes 300 ms.
  const quint64 ullRounded =
      (quint64(stCfg.uiMeasureTimeMs) + stPlan.ulBlockMs - 1) / stPlan.ulBlockMs * stPlan.ulBlockMs;
  quint64 ullSweep = ullRounded * quint64(stPlan.llSteps);
  // Retuning is charged per block for each change of step. Three steps of 300 ms with 100 ms
  // retuning take 900 + 2 x 3 x 100 = 1500 ms. A measuring time of 0 still counts one pass.
  if (stPlan.llSteps > 1)
    ullSweep += quint64(stPlan.llSteps - 1) * std::max<quint64>(1, ullRounded / stPlan.ulBlockMs) * stRow.usRetuneMs;
  stPlan.ulSweepMs = quint32(std::min<quint64>(ullSweep, 0xFFFFFFFFu));
  return nullptr;
}

// Checks first and plans second, stopping at the first refusal; the result then stays 0 and the
// message is dropped.
bool Airspy_PlanResultMs(const StructZynRecordCfg &stCfg, const StructZynSdrDevice &stDevice, quint32 &ulResultMs)
{
  ulResultMs = 0;
  StructAirspyPlan stPlan;
  if (Airspy_CheckRecord(stCfg, stDevice) || Airspy_PlanSweep(stCfg, stDevice, stPlan))
    return false;
  ulResultMs = stPlan.ulSweepMs;
  return true;
}

float Airspy_GainTerm(qint32 lGain)
{
  static const float s_afTerm[] = {2, 4, 7, 9, 13, 17, 21, 24}; // index: step - 13, for steps 14 to 20
  if (lGain <= 11)
    return 1.0f;
  if (lGain <= 13)
    return 2.0f;
  if (lGain >= 21)
    return 27.0f;
  // The guards above leave steps 14 to 20, so the index runs from 1 to 7: step 14 gives 4 and step
  // 20 gives 24.
  return s_afTerm[lGain - 13];
}
