// An RTL-SDR alignment table with one receiver and one dataset, for tests.
#pragma once

#include "CAlignmentFile.h"

#include <cstring>

// Adds a receiver entry named pszSerial whose dataset covers lMin..lMax gain
// indices at two frequency points with one rate block: value 1 (the
// correction) is sCorrection hundredths of a dB at every gain point.
inline StructAlignDataset *RtlSdr_AddAlignedReceiver(CAlignmentFile &clTable, const char *pszSerial, qint16 sMin,
                                                     qint16 sMax, qint16 sCorrection = 0, qint16 sReference = 0)
{
  clTable.SetSdrType(SdrType_RtlSdr);
  StructAlignTable *pstTable = nullptr;
  if (clTable.AppendDevice(clTable.Primary(), pstTable) != AlignError_Ok)
    return nullptr;
  std::strncpy(pstTable->acName, pszSerial, sizeof pstTable->acName - 1);
  pstTable->ucAllocated = 1;
  pstTable->ucPresent = 1;
  StructAlignDataset &stDataset = pstTable->pDatasets[0];
  stDataset.ucDataType = DataType_Dataset;
  stDataset.ucSdrType = SdrType_RtlSdr;
  stDataset.aucPath[0] = 1;
  stDataset.sGainMin = sMin;
  stDataset.sGainMax = sMax;
  stDataset.usFrequencies = 2;
  const quint64 aullFrequency[2] = {24000000ull, 1766000000ull};
  for (int f = 0; f < 2; ++f)
  {
    StructAlignFrequency &stPoint = stDataset.astFrequencies[f];
    stPoint.ullFrequency = aullFrequency[f];
    stPoint.ucRates = 1;
    StructAlignRate &stRate = stPoint.astRates[0];
    stRate.ullSampleRate = 3200000;
    stRate.ucPoints = 2;
    stRate.astPoints[0] = StructAlignPoint{sMin, 0, sReference, sCorrection};
    stRate.astPoints[1] = StructAlignPoint{sMax, 0, sReference, sCorrection};
  }
  return &stDataset;
}
