#include "AlignmentLookup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// The dataset header bytes behind kind and table type: selection, two zero
// bytes around the disabled flag.
constexpr int PathSelect = 0;
constexpr int PathDisabled = 2;

float Raw_PointValue(const StructAlignPoint &stPoint, quint8 ucWhich)
{
  const qint16 sStored = ucWhich == AlignValue_Correction ? stPoint.sCorrection : stPoint.sReference;
  return float(sStored) / 100.0f;
}

// The value of one frequency point at sGain for the first block that covers
// ullSampleRate.
quint8 Raw_EvaluatePoint(const StructAlignFrequency &stPoint, qint16 sGain, quint64 ullSampleRate, quint8 ucWhich,
                         float &fValue)
{
  const unsigned uiRates = std::min<unsigned>(stPoint.ucRates, ALIGN_RATES);
  const StructAlignRate *pstRate = nullptr;
  for (unsigned i = 0; i < uiRates; ++i)
    if (stPoint.astRates[i].ullSampleRate >= ullSampleRate)
    {
      pstRate = &stPoint.astRates[i];
      break;
    }
  if (!pstRate)
    return AlignError_SampleRate;

  const unsigned uiPoints = std::min<unsigned>(pstRate->ucPoints, ALIGN_POINTS);
  if (uiPoints == 0)
    return AlignError_Gain; // no gains at all: every gain lies outside them
  const StructAlignPoint *pstGains = pstRate->astPoints;
  if (sGain < pstGains[0].sGain || sGain > pstGains[uiPoints - 1].sGain)
    return AlignError_Gain;

  const StructAlignPoint *pstLower = nullptr;
  for (unsigned i = 0; i < uiPoints; ++i)
  {
    const StructAlignPoint &stGain = pstGains[i];
    if (stGain.sGain == sGain)
    {
      fValue = Raw_PointValue(stGain, ucWhich);
      return AlignError_Ok;
    }
    if (stGain.sGain < sGain)
    {
      pstLower = &stGain;
      continue;
    }
    // First gain point above: the range check above guarantees a lower one,
    // and ascending order a positive distance; data out of order is refused.
    if (!pstLower || stGain.sGain <= pstLower->sGain)
      return AlignError_Gain;
    const float fLower = Raw_PointValue(*pstLower, ucWhich);
    const float fUpper = Raw_PointValue(stGain, ucWhich);
    fValue = fLower + (fUpper - fLower) * float(sGain - pstLower->sGain) / float(stGain.sGain - pstLower->sGain);
    return AlignError_Ok;
  }
  return AlignError_Gain; // gain points out of order
}
} // namespace

quint8 Raw_Alignment_Lookup(const CAlignmentFile *pclTable, const StructAlignDataset *pstDataset, quint64 ullFrequency,
                            qint16 sGain, quint64 ullSampleRate, quint8 ucWhich, float *pfValue)
{
  if (!pstDataset)
    return AlignError_DatasetNull;
  if (pstDataset->ucDataType != DataType_Dataset)
    return AlignError_DatasetDataType;
  if (!pclTable || pstDataset->ucSdrType != pclTable->SdrType())
    return AlignError_DatasetSdrType;
  const unsigned uiPoints = std::min<unsigned>(pstDataset->usFrequencies, ALIGN_FREQUENCIES);
  if (pstDataset->aucPath[PathDisabled] != 0 || uiPoints == 0)
    return AlignError_NoNoiseLevels;
  if (sGain < pstDataset->sGainMin || sGain > pstDataset->sGainMax)
    return AlignError_Gain;
  const StructAlignFrequency *pstPoints = pstDataset->astFrequencies;
  if (ullFrequency < pstPoints[0].ullFrequency || ullFrequency > pstPoints[uiPoints - 1].ullFrequency)
    return AlignError_Frequency;

  for (unsigned i = 0; i < uiPoints; ++i)
  {
    const StructAlignFrequency &stPoint = pstPoints[i];
    if (stPoint.ullFrequency == ullFrequency)
    {
      float fValue = 0.0f;
      const quint8 ucResult = Raw_EvaluatePoint(stPoint, sGain, ullSampleRate, ucWhich, fValue);
      if (ucResult == AlignError_Ok && pfValue)
        *pfValue = fValue;
      return ucResult;
    }
    if (stPoint.ullFrequency < ullFrequency)
      continue;
    if (i == 0)
      return AlignError_Frequency; // out of order: below the first point
    const StructAlignFrequency &stLowerPoint = pstPoints[i - 1];
    const quint32 ulLowerMHz = quint32(stLowerPoint.ullFrequency / 1000000u);
    const quint32 ulSpanMHz = quint32(stPoint.ullFrequency / 1000000u) - ulLowerMHz;
    const quint32 ulOffsetMHz = quint32(ullFrequency / 1000000u) - ulLowerMHz;
    // Whole-megahertz steps need the points at least one megahertz apart.
    if (ulSpanMHz == 0 || stLowerPoint.ullFrequency > stPoint.ullFrequency)
      return AlignError_Internal;
    float fLower = 0.0f;
    quint8 ucResult = Raw_EvaluatePoint(stLowerPoint, sGain, ullSampleRate, ucWhich, fLower);
    if (ucResult != AlignError_Ok)
      return ucResult;
    float fUpper = 0.0f;
    ucResult = Raw_EvaluatePoint(stPoint, sGain, ullSampleRate, ucWhich, fUpper);
    if (ucResult != AlignError_Ok)
      return ucResult;
    const quint16 usDistance = quint16(std::fabs(fLower - fUpper));
    const float fStep = std::round(float(usDistance) / float(ulSpanMHz) * float(ulOffsetMHz));
    if (pfValue)
      *pfValue = fUpper > fLower ? fLower + fStep : fLower - fStep;
    return AlignError_Ok;
  }
  return AlignError_Frequency; // not reached for ascending points
}

const StructAlignDataset *Raw_Alignment_SelectDataset(const StructAlignTable *pstTable)
{
  if (!pstTable || !pstTable->pDatasets)
    return nullptr;
  const unsigned uiDatasets = std::min<unsigned>(pstTable->ucPresent, pstTable->ucCapacity);
  for (unsigned i = 0; i < uiDatasets; ++i)
  {
    const StructAlignDataset &stDataset = pstTable->pDatasets[i];
    if (stDataset.aucPath[PathSelect] != 0 && stDataset.aucPath[1] == 0 && stDataset.aucPath[2] == 0 &&
        stDataset.aucPath[3] == 0)
      return &stDataset;
  }
  return nullptr;
}
