// What the search panel needs to know of the shown job: its search record,
// the bin width and point count of its spectra and its number.
#include "OndavisDocData.h"

#include <cmath>

// Reports the search record, the number of the shown job, and the bin width and point count worked
// out from its record configuration. Each output pointer may be null. The search record and job
// number are written first; if the configuration gives no usable bin width, the method returns
// early and the caller's resolution and point count stay as they were.
void COndavisDoc::Raw_Get_ViewInfo(StructSearchEventData *pstOut, float *pfResolution, qint16 *psPoints,
                                   qint32 *plJobNr)
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  QMutexLocker clLock(&m_clMutex);
  if (pstOut)
    *pstOut = d.stSettings.stSearch;
  const StructJobCfg &stJob = d.astView[ActiveView()].stJobCfg;
  if (plJobNr)
    *plJobNr = qint32(stJob.stAssignRecord.AssignRecordNr);
  const StructMonitorRecordCfg &stCfg = stJob.stRecordCfg;
  double dResolution = 0.0;
  double dPoints = 0.0;
  switch (stCfg.RecordCfgType)
  {
  case 2:
  case 3:
  {
    const StructRecordCfgRange &stRange = stCfg.stRange;
    if (stRange.usPoints == 0 || stRange.llFreqStop <= stRange.llFreqStart)
      return;
    dPoints = stRange.usPoints;
    dResolution = double(stRange.llFreqStop - stRange.llFreqStart) / dPoints;
    break;
  }
  case 7:
  case 8:
  {
    const StructRecordCfgCentre &stCentre = stCfg.stCentre;
    // The low four bits select the column, the bits above them the row: 0x23 means row 2, column
    // 3.
    const int iRow = stCentre.usResolution >> 4;
    const int iColumn = stCentre.usResolution & 0xF;
    if (size_t(iRow) >= SDRINFO_FFTROW_COUNT || size_t(iColumn) >= SDRINFO_FFT_COLUMNS)
      return;
    const StructSdrInfoFftRow &stRow = stJob.stSdrInfo.aFftRow[iRow];
    // The negated comparison also turns away NaN, and the division below needs a width above zero.
    if (!(stRow.usFlags & 0x0001) || !(stRow.afResolution[iColumn] > 0.0f))
      return;
    dResolution = stRow.afResolution[iColumn];
    dPoints = double(stCentre.ullSpan) / dResolution;
    // Wider spans come in parts of at most 4096 points.
    if (dPoints >= 4096.5)
      dPoints /= std::floor(dPoints / 4096.0) + 1.0;
    break;
  }
  default:
    return;
  }
  if (!(dResolution > 0.0) || !(dPoints >= 1.0))
    return;
  if (pfResolution)
    *pfResolution = float(dResolution);
  if (psPoints)
    *psPoints = qint16(qMin(std::lround(dPoints), 32767L));
}
