// The job editor's two lookups in a receiver description: the FFT resolution
// code for a span and resolution, and the frequency-range check with a
// proposal when the frequency does not fit.
#include "RecordTexts.h"

#include <cfloat>
#include <cmath>

namespace
{
constexpr unsigned PRESET_MAX_CANDIDATES = 4;

quint16 ModeBit(bool bHdr)
{
  return bHdr ? SDRINFO_ENTRY_HDR : SDRINFO_ENTRY_NO_HDR;
}

// A row's maximum span rounded to whole Hz; 0 when it rounds to nothing (or is
// not a number), such a row cannot cover any span.
quint64 RowSpan(const StructSdrInfoFftRow &stRow)
{
  const double dSpan = std::round(static_cast<double>(stRow.fMaxSpan));
  if (!(dSpan >= 1.0))
    return 0;
  if (dSpan >= 18446744073709551616.0)
    return ~quint64(0);
  return static_cast<quint64>(dSpan);
}

bool SameTenths(float fA, float fB)
{
  return std::round(static_cast<double>(fA) * 10.0) == std::round(static_cast<double>(fB) * 10.0);
}

// ---- frequency ranges ----

enum class EnumRangeCheck
{
  Usable,
  InGap,
  NoRange,
};

bool HasGap(const StructSdrInfoRange &stRange)
{
  return stRange.ulGapStartKHz != 0 && stRange.ulGapStopKHz != 0;
}

bool InGap(const StructSdrInfoRange &stRange, quint64 ullFrequency)
{
  return HasGap(stRange) && quint64(stRange.ulGapStartKHz) * 1000 <= ullFrequency &&
         ullFrequency <= quint64(stRange.ulGapStopKHz) * 1000;
}

// A frequency in the lower half of the gap goes just above the gap, one in the
// upper half just below it.
quint64 OutOfGap(const StructSdrInfoRange &stRange, quint64 ullFrequency)
{
  const qint64 llGapStart = qint64(stRange.ulGapStartKHz) * 1000;
  const qint64 llGapStop = qint64(stRange.ulGapStopKHz) * 1000;
  const qint64 llMiddle = llGapStart + (qint64(stRange.ulGapStopKHz) - qint64(stRange.ulGapStartKHz)) * 1000 / 2;
  if (static_cast<qint64>(ullFrequency) < llMiddle)
    return static_cast<quint64>(llGapStop + 1);
  return static_cast<quint64>(llGapStart - 1);
}

// The first range entry that fits the mode and holds the frequency decides.
EnumRangeCheck CheckRanges(quint64 ullFrequency, bool bHdr, const StructMonitorSdrInfo &stSdr,
                           const StructSdrInfoRange **ppRange, quint64 *pullFrequency)
{
  if (ullFrequency == 0)
    return EnumRangeCheck::NoRange;
  for (const StructSdrInfoRange &stRange : stSdr.aRange)
  {
    if (!(stRange.usFlags & SDRINFO_ENTRY_PRESENT))
      break;
    if (!(stRange.usFlags & ModeBit(bHdr)))
      continue;
    if (quint64(stRange.ulStartKHz) * 1000 > ullFrequency || ullFrequency > quint64(stRange.ulStopKHz) * 1000)
      continue;
    if (ppRange != nullptr)
      *ppRange = &stRange;
    if (pullFrequency != nullptr)
      *pullFrequency = ullFrequency;
    if (InGap(stRange, ullFrequency))
    {
      if (pullFrequency != nullptr)
        *pullFrequency = OutOfGap(stRange, ullFrequency);
      return EnumRangeCheck::InGap;
    }
    return EnumRangeCheck::Usable;
  }
  return EnumRangeCheck::NoRange;
}

quint64 FirstFrequency(const StructMonitorRecordCfg &stCfg)
{
  switch (stCfg.RecordCfgType)
  {
  case RecordCfgType_SpectrumCentre:
  case RecordCfgType_ScanCentre:
    return static_cast<quint64>(stCfg.stCentre.llFreqCentre);
  case RecordCfgType_Carrier:
  case RecordCfgType_Tetra:
  case RecordCfgType_Dmr:
    return static_cast<quint64>(stCfg.stCarrier.llFrequency);
  default:
    return static_cast<quint64>(stCfg.stRange.llFreqStart);
  }
}

quint8 Detector(const StructMonitorRecordCfg &stCfg)
{
  switch (stCfg.RecordCfgType)
  {
  case RecordCfgType_SpectrumCentre:
  case RecordCfgType_ScanCentre:
    return stCfg.stCentre.ucDetector;
  case RecordCfgType_Carrier:
  case RecordCfgType_Tetra:
  case RecordCfgType_Dmr:
    return stCfg.stCarrier.ucDetector;
  default:
    return stCfg.stRange.ucDetector;
  }
}
} // namespace

quint16 Record_Find_Preset(quint64 &ullSpan, const float &fResolution, bool &bHdr, const StructMonitorSdrInfo &stSdr)
{
  unsigned auiCandidates[PRESET_MAX_CANDIDATES] = {};
  unsigned uiCandidates = 0;
  for (;;)
  {
    quint64 ullCandidateSteps = 0;
    int iSmallRow = -1;
    for (unsigned uiRow = 0; uiRow < SDRINFO_FFTROW_COUNT; ++uiRow)
    {
      const StructSdrInfoFftRow &stRow = stSdr.aFftRow[uiRow];
      if (!(stRow.usFlags & SDRINFO_ENTRY_PRESENT))
        break;
      if (!(stRow.usFlags & ModeBit(bHdr)))
        continue;
      const quint64 ullRowSpan = RowSpan(stRow);
      if (ullRowSpan == 0)
        continue;
      const quint64 ullSteps = ullSpan / ullRowSpan + (ullSpan % ullRowSpan != 0 ? 1 : 0);
      if (ullSpan <= ullRowSpan || (stRow.usFlags & SDRINFO_FFT_JOIN_STEPS))
      {
        if (uiCandidates == 0 || ullSteps < ullCandidateSteps)
        {
          auiCandidates[0] = uiRow;
          uiCandidates = 1;
          ullCandidateSteps = ullSteps;
        }
        else if (ullSteps == ullCandidateSteps && uiCandidates < PRESET_MAX_CANDIDATES)
        {
          auiCandidates[uiCandidates++] = uiRow;
        }
      }
      else if (iSmallRow < 0 || stRow.fMaxSpan > stSdr.aFftRow[iSmallRow].fMaxSpan)
      {
        iSmallRow = static_cast<int>(uiRow);
      }
    }
    if (uiCandidates != 0)
      break;
    if (bHdr)
    {
      bHdr = false;
      continue;
    }
    if (iSmallRow < 0)
      return RECORD_PRESET_NONE;
    // Nothing covers the span: the widest row, and the span it can give.
    auiCandidates[0] = static_cast<unsigned>(iSmallRow);
    uiCandidates = 1;
    ullSpan = qMin(ullSpan, static_cast<quint64>(std::trunc(stSdr.aFftRow[iSmallRow].fMaxSpan)));
    break;
  }

  float fBest = FLT_MAX;
  int iBestRow = -1;
  unsigned uiBestColumn = 0;
  for (unsigned uiCandidate = 0; uiCandidate < uiCandidates; ++uiCandidate)
  {
    const unsigned uiRow = auiCandidates[uiCandidate];
    const StructSdrInfoFftRow &stRow = stSdr.aFftRow[uiRow];
    for (unsigned uiColumn = 0; uiColumn < SDRINFO_FFT_COLUMNS; ++uiColumn)
    {
      const float fColumn = stRow.afResolution[uiColumn];
      if (fColumn == 0.0f)
        break;
      const float fDistance = std::fabs(fResolution - fColumn);
      // Equal to a tenth of a Hz: the row with the smaller span measures faster.
      const bool bBetter =
          fDistance < fBest || (iBestRow >= 0 && std::isfinite(fDistance) && SameTenths(fDistance, fBest) &&
                                stRow.fMaxSpan < stSdr.aFftRow[iBestRow].fMaxSpan);
      if (bBetter)
      {
        fBest = fDistance;
        iBestRow = static_cast<int>(uiRow);
        uiBestColumn = uiColumn;
      }
    }
  }
  if (iBestRow < 0)
    return RECORD_PRESET_NONE;
  return static_cast<quint16>(iBestRow * 16 + uiBestColumn);
}

bool Record_Find_FrequencyRange(const StructMonitorRecordCfg &stCfg, const StructMonitorSdrInfo &stSdr,
                                const StructSdrInfoRange **ppRange, quint64 *pullFrequency)
{
  const bool bHdr = (Detector(stCfg) & RECORD_DETECTOR_HDR) != 0;
  switch (CheckRanges(FirstFrequency(stCfg), bHdr, stSdr, ppRange, pullFrequency))
  {
  case EnumRangeCheck::Usable:
    return true;
  case EnumRangeCheck::InGap:
    return false;
  case EnumRangeCheck::NoRange:
    break;
  }
  if (ppRange == nullptr || pullFrequency == nullptr)
    return false;

  static const quint64 s_aullWellKnown[] = {90000000ull,  156800000ull, 392500000ull, 433000000ull,
                                            866000000ull, 915000000ull, 2400000000ull};
  for (const quint64 ullTrial : s_aullWellKnown)
  {
    if (CheckRanges(ullTrial, bHdr, stSdr, ppRange, nullptr) == EnumRangeCheck::Usable)
    {
      *pullFrequency = ullTrial;
      return false;
    }
  }

  const StructSdrInfoRange &stFirst = stSdr.aRange[0];
  const qint64 llMiddleKHz = qint64(stFirst.ulStartKHz) + (qint64(stFirst.ulStopKHz) - qint64(stFirst.ulStartKHz)) / 2;
  const quint64 ullMiddle = static_cast<quint64>(llMiddleKHz) * 1000;
  *ppRange = &stFirst;
  *pullFrequency = InGap(stFirst, ullMiddle) ? OutOfGap(stFirst, ullMiddle) : ullMiddle;
  return false;
}
