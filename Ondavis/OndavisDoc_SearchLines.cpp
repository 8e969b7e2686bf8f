// Tolerance lines made from the shown spectrum: the envelope raised by the
// level tolerance and widened by the frequency tolerance, reduced to the
// search record's point lists, and the compare range that follows the
// frequency range selected in the spectrum view.
#include "OndavisDocData.h"
#include "SpectrumAnalysis.h"
#include "ToleranceEnvelope.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace
{

// A spectrum a line can be made of: values and a frequency span.
bool Raw_IsLineSource(const StructMonitorMeasurement *pstMeasurement)
{
  // The null test has to come first because the other tests read through the pointer. The upper
  // bound on the count matters since the envelope gets that many input values and a line's own
  // array as output. Equal start and stop frequencies are refused because they leave no span to
  // spread bins over.
  return pstMeasurement && Analysis_IsSpectrum(*pstMeasurement) && pstMeasurement->stSpectrum.ulValueCount != 0 &&
         pstMeasurement->stSpectrum.ulValueCount <= quint32(SEARCH_LINE_BINS) &&
         pstMeasurement->ullFreqStop != pstMeasurement->ullFreqStart;
}

} // namespace

// Bit 0 of ucFlags asks for the upper line and bit 1 for the lower; a line not asked for is left
// alone. The result is false when an active requested line could not be made or when neither line
// is active. A requested but inactive line is only reset, which is no failure.
bool COndavisDoc::Raw_Build_ToleranceLines(quint8 ucFlags)
{
  if (!m_pData)
    return false;
  StructDocData &d = *m_pData;
  StructSearchEventData &stRecord = d.stSettings.stSearch;
  StructSearchSettingsData &stSettings = stRecord.stSettings;
  const int iView = ActiveView();
  const StructViewData &stSet = d.astView[iView];
  const StructMeasResult &stSlot = stSet.astResult[VIEW_DATA_SPECTRUM];
  const StructMonitorMeasurement *pstShown =
      stSet.stRecord.eKind == MonitorFileFormat_Measurement ? &stSet.stRecord.stMeasurement : nullptr;
  const StructMonitorMeasurement *apstSource[2] = {pstShown, pstShown};
  // In view set 1 the hold traces take precedence: the upper line follows the maximum and the
  // lower one the minimum, so the pair encloses what was held. With averaging only, both lines
  // come from the averaged result's shown trace.
  if (iView == 1 && stSlot.lKind == MeasResult_Spectrum)
  {
    const StructMeasResultSpectrum &stSpectrum = stSlot.uPayload.stSpectrum;
    if (d.stSettings.bMinMaxHold)
    {
      apstSource[0] = &stSpectrum.stMaxHold.stMeasurement;
      apstSource[1] = &stSpectrum.stMinHold.stMeasurement;
    }
    else if (d.stSettings.bAvgMinMax)
    {
      apstSource[0] = &stSpectrum.stShown.stMeasurement;
      apstSource[1] = &stSpectrum.stShown.stMeasurement;
    }
  }
  // The first usable source sets the bin count for both lines. If the maximum trace had 2048
  // values and the minimum trace 1024, the upper line would be made and the lower one would fail
  // the count test below.
  quint32 ulCount = 0;
  for (const StructMonitorMeasurement *pstSource : apstSource)
  {
    if (ulCount == 0 && Raw_IsLineSource(pstSource))
      ulCount = pstSource->stSpectrum.ulValueCount;
  }
  const quint32 ulJobNr = stSet.stJobCfg.stAssignRecord.AssignRecordNr;

  bool bResult = true;
  for (int iLine = 0; iLine < 2; ++iLine)
  {
    if ((ucFlags & (1u << iLine)) == 0)
      continue;
    const bool bUpper = iLine == 0;
    StructSearchLimitLine &stLine = d.astToleranceLine[iLine];
    const bool bActive = bUpper ? stSettings.UpperLine_Active != 0 : stSettings.LowerLine_Active != 0;
    quint16 &usPoints = bUpper ? stSettings.usUpperCount : stSettings.usLowerCount;
    Analysis_ResetLine(stLine);
    if (!bActive)
      continue;
    // Reached by active lines only: an inactive line loses its expanded values above but keeps its
    // point list in the record. The count is a reference, so the reduction below writes straight
    // into the record.
    usPoints = 0;
    const StructMonitorMeasurement *pstSource = apstSource[iLine];
    // No bin width, or a source without values, makes no line.
    if (!(stSettings.FftResolution > 0.0f) || ulCount == 0 || !Raw_IsLineSource(pstSource) ||
        pstSource->stSpectrum.ulValueCount != ulCount)
    {
      bResult = false;
      continue;
    }
    const float fToleranceY = bUpper ? stSettings.UpperLine_ToleranceY : stSettings.LowerLine_ToleranceY;
    const float fToleranceX = bUpper ? stSettings.UpperLine_ToleranceX : stSettings.LowerLine_ToleranceX;
    const float fMisalign = bUpper ? stSettings.UpperLine_Misalign : stSettings.LowerLine_Misalign;
    StructEnvelopeJob stJob;
    stJob.ulCount = ulCount;
    stJob.pfInput = pstSource->stSpectrum.afValues;
    stJob.bUpper = bUpper;
    // Hz become whole bins by rounding: a tolerance of 1200 at a resolution of 500 is 2.4 and
    // gives 2 bins, while 1250 gives 3. The test for a positive resolution above keeps this
    // division valid.
    stJob.lWindow = qint32(std::lround(double(fToleranceX) / double(stSettings.FftResolution)));
    stJob.lMisalign = qint32(std::lround(double(fMisalign) / double(stSettings.FftResolution)));
    stJob.fOffset = fToleranceY;
    stJob.pfOutput = stLine.afValues;
    // A noisy spectrum can step more often than a line holds points: wider
    // plateaus, each still on the safe side of the spectrum, until it fits.
    bool bMade = false;
    // Each try doubles the plateau tolerance. With a level tolerance of 6 it runs 3, 6, 12 and so
    // on up to 384; a tolerance below 2 starts from 1. Only a failed reduction leads to another
    // try, a failed envelope ends the loop.
    for (int iTry = 0; iTry < 8 && !bMade; ++iTry)
    {
      stJob.fPlateauTolerance = qMax(0.5f * fToleranceY, 1.0f) * float(1 << iTry);
      bMade = Raw_Envelope(stJob);
      if (!bMade)
        break;
      stLine.ucActive = 1;
      stLine.ulAssignRecordNr = ulJobNr;
      stLine.ulBinCount = ulCount;
      // No compare range yet: -1 stands until Raw_Set_CompareRange finds a valid selection.
      stLine.lFirstBin = -1;
      stLine.lLastBin = -1;
      stLine.ulViolations = 0;
      bMade = Raw_Reduce_Line(stLine.afValues, ulCount, bUpper ? stSettings.afUpperLevel : stSettings.afLowerLevel,
                              bUpper ? stSettings.asUpperBin : stSettings.asLowerBin, usPoints);
    }
    if (!bMade)
    {
      // A line that fits in no try is dropped from both places, so the record never holds points
      // for a line that is not there.
      Analysis_ResetLine(stLine);
      usPoints = 0;
      bResult = false;
    }
  }
  // At least one line must be there to search with.
  if (!stSettings.UpperLine_Active && !stSettings.LowerLine_Active)
    bResult = false;
  // The job number ties the lines to the job they were made from. After a failure it is 0, so a
  // record carrying it no longer matches a shown job with a non-zero number, and
  // Raw_Set_SearchLimits then builds both lines again.
  stSettings.ulLineJobNr = bResult ? ulJobNr : 0;
  if (bResult)
    Raw_Set_CompareRange(d.stRssiTime.ullSelectStart, d.stRssiTime.ullSelectStop);
  return bResult;
}

// Turns a frequency selection into bins for both lines and for the record. Outside an active
// search nothing changes. Start and stop both 0 mean no selection.
void COndavisDoc::Raw_Set_CompareRange(quint64 ullStartHz, quint64 ullStopHz)
{
  if (!m_pData || !m_pData->bSearchActive)
    return;
  StructDocData &d = *m_pData;
  StructSearchSettingsData &stSettings = d.stSettings.stSearch.stSettings;
  const StructViewData &stSet = d.astView[ActiveView()];
  const StructMonitorMeasurement &stShown = stSet.stRecord.stMeasurement;
  const quint64 ullFirst = stShown.ullFreqStart;
  const quint64 ullLast = stShown.ullFreqStop;
  // The record's range is cleared first and then overwritten by each line that gets a range, so it
  // stays 0 to 0 when none does.
  stSettings.ulCompareFirstBin = 0;
  stSettings.ulCompareEndBin = 0;
  for (StructSearchLimitLine &stLine : d.astToleranceLine)
  {
    stLine.lFirstBin = -1;
    stLine.lLastBin = -1;
    // A selection reaching outside the shown span leaves the line at -1 instead of being clipped.
    // The test against the first frequency also keeps the unsigned subtraction below from
    // wrapping.
    if (stLine.ulBinCount == 0 || (ullStartHz == 0 && ullStopHz == 0) || ullStartHz < ullFirst || ullStopHz > ullLast ||
        ullLast == ullFirst)
      continue;
    // A span of 2,000,000 Hz over 4000 bins gives 500 Hz per bin, so a selection from 100,000 to
    // 300,000 Hz above the start becomes bins 200 to 600.
    const double dBin = double(Raw_AbsDiffU64(ullLast, ullFirst)) / double(stLine.ulBinCount);
    const qint64 llFirst = std::llround(double(ullStartHz - ullFirst) / dBin);
    const qint64 llEnd = std::llround(double(Raw_AbsDiffU64(ullStopHz, ullFirst)) / dBin);
    stLine.lFirstBin = qint32(qBound(qint64(0), llFirst, qint64(SEARCH_LINE_BINS)));
    stLine.lLastBin = qint32(qBound(qint64(0), llEnd, qint64(SEARCH_LINE_BINS)));
    stSettings.ulCompareFirstBin = quint32(stLine.lFirstBin);
    stSettings.ulCompareEndBin = quint32(stLine.lLastBin);
  }
}

namespace
{
// The shown spectrum's value count, or 0xFFFF when no spectrum is shown.
quint32 Raw_ShownCount(const StructViewData &stSet)
{
  if (stSet.stRecord.eKind != MonitorFileFormat_Measurement || !Analysis_IsSpectrum(stSet.stRecord.stMeasurement))
    return 0xFFFF;
  return stSet.stRecord.stMeasurement.stSpectrum.ulValueCount;
}

// Line bits of the record whose active line does not fit n values.
quint8 Raw_MisfitLines(const StructSearchSettingsData &st, quint32 ulCount)
{
  // A line fits when its last point lies on the last bin: 4096 values need a last bin of 4095. The
  // empty list is tested first, otherwise the index would be -1. Inactive lines never count as
  // misfits.
  quint8 ucBits = 0;
  if (st.UpperLine_Active && (st.usUpperCount == 0 || quint32(st.asUpperBin[st.usUpperCount - 1]) + 1 != ulCount))
    ucBits |= 1;
  if (st.LowerLine_Active && (st.usLowerCount == 0 || quint32(st.asLowerBin[st.usLowerCount - 1]) + 1 != ulCount))
    ucBits |= 2;
  return ucBits;
}
} // namespace

// Combines the lines in the record with lines made from the spectrum shown now, upwards or
// downwards as bRaise says. A line without points is simply built. The first failure returns at
// once, so a lower line may stay unprocessed.
bool COndavisDoc::Raw_Merge_ToleranceLines(quint8 ucFlags, bool bRaise)
{
  if (!m_pData)
    return false;
  StructDocData &d = *m_pData;
  StructSearchSettingsData &stSettings = d.stSettings.stSearch.stSettings;
  auto pstScratch = std::make_unique<StructSearchLimitLine>();
  for (int iLine = 0; iLine < 2; ++iLine)
  {
    const quint8 ucBit = quint8(1u << iLine);
    if ((ucFlags & ucBit) == 0)
      continue;
    const bool bUpper = iLine == 0;
    StructSearchLimitLine &stLine = d.astToleranceLine[iLine];
    const quint16 usPoints = bUpper ? stSettings.usUpperCount : stSettings.usLowerCount;
    if (usPoints == 0)
    {
      if (!Raw_Build_ToleranceLines(ucBit))
        return false;
      continue;
    }
    // The old line must be expanded into the scratch copy before the rebuild below, which
    // overwrites both the point list and the expanded line.
    if (usPoints == 1 || !Raw_Build_ToleranceLine(pstScratch.get(), &stSettings, bUpper))
      return false;
    if (!Raw_Build_ToleranceLines(ucBit) || stLine.ulBinCount != pstScratch->ulBinCount)
      return false;
    const quint32 ulFirst = stLine.lFirstBin < 0 ? 0xFFFFFFFFu : quint32(stLine.lFirstBin);
    const quint32 ulEnd = stLine.lLastBin < 0 ? 0xFFFFFFFFu : quint32(stLine.lLastBin);
    if (bRaise)
      Raw_Max_Range(stLine.ulBinCount, stLine.afValues, pstScratch->afValues, ulFirst, ulEnd);
    else
      Raw_Min_Range(stLine.ulBinCount, stLine.afValues, pstScratch->afValues, ulFirst, ulEnd);
    quint16 &usCount = bUpper ? stSettings.usUpperCount : stSettings.usLowerCount;
    // The scratch copy now holds the merged values. If they do not reduce to a point list, the
    // line is rebuilt from the spectrum alone, so no half-written list stays in the record.
    if (!Raw_Reduce_Line(pstScratch->afValues, pstScratch->ulBinCount,
                         bUpper ? stSettings.afUpperLevel : stSettings.afLowerLevel,
                         bUpper ? stSettings.asUpperBin : stSettings.asLowerBin, usCount))
    {
      Raw_Build_ToleranceLines(ucBit);
      return false;
    }
    // The line is expanded again from the reduced points, so that it matches what the record
    // stores. Range and job number are set aside and put back because the point list does not
    // carry them.
    const qint32 lFirst = stLine.lFirstBin;
    const qint32 lLast = stLine.lLastBin;
    const quint32 ulJob = stLine.ulAssignRecordNr;
    Raw_Build_ToleranceLine(&stLine, &stSettings, bUpper);
    stLine.lFirstBin = lFirst;
    stLine.lLastBin = lLast;
    stLine.ulAssignRecordNr = ulJob;
  }
  return true;
}

// Takes over a new search record. Lines that do not fit the shown spectrum are added to the
// requested ones; when the record's lines belong to another job, both are rebuilt. Bit 0x80 asks
// for a new comparison even if nothing changed. The record is taken over even when the result is
// false.
bool COndavisDoc::Raw_Set_SearchLimits(StructSearchEventData *pstRecord, quint8 ucFlags, bool bSave)
{
  if (!m_pData || !pstRecord)
    return false;
  StructDocData &d = *m_pData;
  bool bResult = true;
  bool bChanged = false;
  bool bMade = false;
  {
    QMutexLocker clLock(&m_clMutex);
    const StructViewData &stSet = d.astView[ActiveView()];
    ucFlags |= Raw_MisfitLines(pstRecord->stSettings, Raw_ShownCount(stSet));
    StructSearchEventData &stSearch = d.stSettings.stSearch;
    bChanged = stSearch.CopyFrom(*pstRecord);
    d.stSearchHit.lFound = 0;
    if (stSet.stJobCfg.stAssignRecord.AssignRecordNr == pstRecord->stSettings.ulLineJobNr)
    {
      if ((ucFlags & 3) != 0)
      {
        bResult = Raw_Build_ToleranceLines(ucFlags & 3);
        bMade = true;
      }
    }
    else
    {
      bResult = Raw_Build_ToleranceLines(3);
      bMade = true;
    }
    // The build sets the range only when it succeeds, and may not have run at all, so the range is
    // brought up to date here in every case.
    Raw_Set_CompareRange(d.stRssiTime.ullSelectStart, d.stRssiTime.ullSelectStop);
  }
  if (bSave)
    Raw_Save_Settings(nullptr, SettingsGroup_Search, SettingsSave_Deferred);
  // The locked block has ended by now, since Raw_Recompare_Shown locks the same mutex itself.
  if (d.bSearchActive && ((ucFlags & 0x80) != 0 || bChanged || bMade))
    Raw_Recompare_Shown(pstRecord);
  return bResult;
}

// Unlike Raw_Set_SearchLimits, this keeps the lines of a record made for another job and does not
// save. Mode 1 merges upwards, mode 2 downwards, other values do not merge.
bool COndavisDoc::Raw_Apply_SearchLimits(StructSearchEventData *pstRecord, quint8 ucFlags, quint8 ucMode)
{
  if (!m_pData || !pstRecord)
    return false;
  StructDocData &d = *m_pData;
  bool bResult = true;
  bool bChanged = false;
  {
    QMutexLocker clLock(&m_clMutex);
    const StructViewData &stSet = d.astView[ActiveView()];
    const bool bMisfit = Raw_MisfitLines(pstRecord->stSettings, Raw_ShownCount(stSet)) != 0;
    StructSearchEventData &stSearch = d.stSettings.stSearch;
    bChanged = stSearch.CopyFrom(*pstRecord);
    d.stSearchHit.lFound = 0;
    const quint32 ulShownJob = stSet.stJobCfg.stAssignRecord.AssignRecordNr;
    if (ulShownJob == pstRecord->stSettings.ulLineJobNr)
    {
      if (bMisfit)
        bResult = Raw_Build_ToleranceLines(ucFlags & 3);
      // The merge call stands before bResult in the expression, so it runs even when the rebuild
      // above failed.
      if (ucMode == 1 || ucMode == 2)
        bResult = Raw_Merge_ToleranceLines(ucFlags & 3, ucMode == 1) && bResult;
    }
    else
    {
      // The points are taken as they are and bound to the shown job; without an active line there
      // is nothing to bind, hence 0.
      const StructSearchSettingsData &st = stSearch.stSettings;
      stSearch.stSettings.ulLineJobNr = (st.UpperLine_Active || st.LowerLine_Active) ? ulShownJob : 0;
    }
  }
  if (d.bSearchActive && ((ucFlags & 0x80) != 0 || bChanged || ucMode == 1 || ucMode == 2))
    Raw_Recompare_Shown(pstRecord);
  return bResult;
}

// Compares the shown measurement with the current lines and hands the document's record back
// through pstRecord, so the caller gets rebuilt points and job number. The hit and the signal
// follow after the lock is released, with the time copied beforehand.
void COndavisDoc::Raw_Recompare_Shown(StructSearchEventData *pstRecord)
{
  StructDocData &d = *m_pData;
  bool bHit = false;
  qint64 tShown = 0;
  {
    QMutexLocker clLock(&m_clMutex);
    Raw_Build_Lines();
    const StructViewData &stSet = d.astView[ActiveView()];
    tShown = stSet.stItem.MeasureTime;
    bHit = stSet.stRecord.eKind == MonitorFileFormat_Measurement &&
           Raw_Compare_Lines(stSet.stRecord.stMeasurement, nullptr);
    if (pstRecord)
      *pstRecord = d.stSettings.stSearch;
  }
  if (bHit)
    Raw_Show_SearchHit(tShown);
  emit Signal_ViewMeasurement_Update();
}

namespace
{
// The bin width and point count a job's record configuration gives its
// spectra; false (outputs untouched) when it gives none.
bool Raw_Job_Resolution(const StructJobCfg &stJob, float *pfResolution, qint16 *psPoints)
{
  const StructMonitorRecordCfg &stCfg = stJob.stRecordCfg;
  double dResolution = 0.0;
  double dPoints = 0.0;
  switch (stCfg.RecordCfgType)
  {
  case RecordCfgType_Spectrum:
  case RecordCfgType_Scan:
  {
    const StructRecordCfgRange &stRange = stCfg.stRange;
    // No points, no bins per point or no span give no bin width.
    if (stRange.usPoints == 0 || stRange.ucBinsPerPoint == 0 || stRange.llFreqStop <= stRange.llFreqStart)
      return false;
    // A span of 10,000,000 Hz with 1000 points and 4 bins per point gives 2500 Hz per bin; the
    // point count is reported without the bins.
    dPoints = stRange.usPoints;
    dResolution = double(stRange.llFreqStop - stRange.llFreqStart) / dPoints / double(stRange.ucBinsPerPoint);
    break;
  }
  case RecordCfgType_SpectrumCentre:
  case RecordCfgType_ScanCentre:
  {
    // Row and column share one value: 0x23 means row 2, column 3. Both are checked before they
    // index the receiver's table.
    const quint32 ulRow = stCfg.stCentre.usResolution >> 4;
    const quint32 ulColumn = stCfg.stCentre.usResolution & 0xF;
    if (ulRow >= SDRINFO_FFTROW_COUNT || ulColumn >= SDRINFO_FFT_COLUMNS)
      return false;
    const StructSdrInfoFftRow &stRow = stJob.stSdrInfo.aFftRow[ulRow];
    dResolution = stRow.afResolution[ulColumn];
    // A column the receiver does not have reads 0: no bin width to divide by.
    if ((stRow.usFlags & SDRINFO_ENTRY_PRESENT) == 0 || !(dResolution > 0.0) || stCfg.stCentre.ullSpan == 0)
      return false;
    // A span of 10,000,000 at a resolution of 1000 gives 10,000 points. That is above the limit,
    // is divided by 3 and is reported as 3333. The limit is 4096.5 because anything below it still
    // rounds to 4096.
    dPoints = double(stCfg.stCentre.ullSpan) / dResolution;
    // A span wider than one spectrum is measured in equal parts.
    if (dPoints >= 4096.5)
      dPoints /= std::floor(dPoints / 4096.0) + 1.0;
    break;
  }
  default:
    return false;
  }
  if (pfResolution)
    *pfResolution = float(dResolution);
  if (psPoints)
    *psPoints = qint16(qMin(std::lround(dPoints), long(std::numeric_limits<qint16>::max())));
  return true;
}
} // namespace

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
  // The result is not passed on: a job without a usable configuration leaves the caller's
  // resolution and point count as they were, so callers should preset them.
  Raw_Job_Resolution(stJob, pfResolution, psPoints);
}
