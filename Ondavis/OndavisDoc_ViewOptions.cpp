// The live view's options, freezing the shown live job and the waterfall
// view's point look-up.
#include "OndavisDocData.h"
#include "QVirtualDeviceInstance.h"
#include "ViewWindows.h"

#include <cmath>
#include <limits>

// Changes how the live job is displayed and answers questions about what is on screen. The setters
// store their values in the settings, request a deferred save and, where the picture depends on
// the change, rebuild it through Raw_Update_Views after releasing the document mutex. The look-ups
// read the job copy and the waterfall data under the same mutex. Per-job settings sit in small
// tables whose front entry belongs to the job asked for last.
void COndavisDoc::Raw_Set_ViewOptions(int iSpectrumStyle, int iActiveTool, bool bMinMaxHold, int iMinMaxHoldTime,
                                      bool bAvgMinMax, int iAvgTime, bool bPeakFinder, int iPeakMinSnr, int iPeakMinBw)
{
  if (!m_pData)
    return;
  StructSettingsData &s = m_pData->stSettings;
  // The comparisons have to come before the assignments below, which overwrite the old values.
  const bool bAverageChanged = (s.bAvgMinMax != 0) != bAvgMinMax || s.lAvgTime != iAvgTime;
  const bool bHoldChanged = (s.bMinMaxHold != 0) != bMinMaxHold || s.lMinMaxHoldTime != iMinMaxHoldTime;
  const bool bPeakChanged =
      (s.lPeakFinder != 0) != bPeakFinder || s.lPeakMinSnr != iPeakMinSnr || s.lPeakMinBw != iPeakMinBw;
  s.lSpectrumStyle = iSpectrumStyle;
  s.lActiveTool = iActiveTool;
  s.bMinMaxHold = bMinMaxHold ? 1 : 0;
  s.lMinMaxHoldTime = iMinMaxHoldTime;
  s.bAvgMinMax = bAvgMinMax ? 1 : 0;
  s.lAvgTime = iAvgTime;
  s.lPeakFinder = bPeakFinder ? 1 : 0;
  s.lPeakMinSnr = iPeakMinSnr;
  s.lPeakMinBw = iPeakMinBw;
  Raw_Save_Settings(nullptr, SettingsGroup_RealTimeView, SettingsSave_Deferred);
  if (bPeakChanged)
  {
    {
      QMutexLocker clLock(&m_clMutex);
      m_pData->clPeakList.clear();
    }
    m_pData->clTimerAutoPeakDynamic.start(3000);
  }
  if (!bAverageChanged && !bHoldChanged && !bPeakChanged)
    return;
  if (bHoldChanged)
  {
    QMutexLocker clLock(&m_clMutex);
    // A rebuild for the same job resets just the average, so an unlimited hold gathered under the
    // old options would otherwise live on.
    m_pData->astView[1].stStatistic.Reset();
  }
  Raw_Update_Views(0, true, 0);
}

void COndavisDoc::Raw_Set_Freeze(int iFreeze)
{
  if (!m_pData || m_pData->lActiveView != 1)
    return;
  quint32 ulDeviceNr = 0;
  quint32 ulJobNr = 0;
  Raw_Get_LiveJob(ulDeviceNr, ulJobNr);
  QVirtualDeviceInstance *pclInstance = ulDeviceNr != 0 ? Raw_Get_Device(ulDeviceNr) : nullptr;
  if (!pclInstance)
    return;
  const bool bFreeze = iFreeze != 0;
  if (pclInstance->Is_JobFrozen(ulJobNr) == bFreeze)
    return;
  pclInstance->Set_JobFreeze(ulJobNr, bFreeze);
  {
    QMutexLocker clLock(&m_clMutex);
    // Slot_RealTime_NewDatPresent stops copying for a frozen job that has measurements, so the
    // copy taken here, after the switch, is the one a frozen view goes on showing.
    Raw_Copy_Device_Data(pclInstance, ulJobNr, &m_pData->astJobCopy[1]);
  }
  emit Signal_OptionChanged();
  Raw_Update_Views(std::numeric_limits<qint64>::max(), true, 0);
}

// Finds the level at a point of the waterfall. On success tTime and ullFrequency are moved to the
// measurement and bin found; otherwise MONITOR_LEVEL_MISSING is returned and both stay unchanged.
// ptRow, if given, is already set once the time matches, even when the frequency then lies outside
// the spectrum.
float COndavisDoc::Raw_Get_RssiTimeWindow(qint64 &tTime, quint64 &ullFrequency, bool &bDbm, qint64 *ptRow)
{
  if (!m_pData)
    return MONITOR_LEVEL_MISSING;
  QMutexLocker clLock(&m_clMutex);
  const StructViewJobData &stCopy = m_pData->astJobCopy[ActiveView()];
  const StructWaterFallData &stWaterFall = m_pData->stWaterFall;
  if (!stCopy.IsUsable())
    return MONITOR_LEVEL_MISSING;
  qint64 t = tTime;
  if (t == std::numeric_limits<qint64>::min() || t == std::numeric_limits<qint64>::max())
    t = stCopy.clRecords.at(4).stMeasurement.tMeasureTime;
  // Times outside the last minute of the window are moved to its nearer end.
  t = qBound(stCopy.tWindowEnd - 60000, t, stCopy.tWindowEnd);
  const int iIndex = Raw_Find_Index(stCopy, t, 2);
  if (iIndex <= 0)
    return MONITOR_LEVEL_MISSING;
  const StructMonitorMeasurement &stMeasurement = stCopy.clRecords.at(iIndex).stMeasurement;
  if (!View_IsWholeSpectrum(stMeasurement) || !View_HasFrequencyAxis(stMeasurement))
    return MONITOR_LEVEL_MISSING;
  const qint64 tRowMeasure = View_RoundTo100(stMeasurement.tMeasureTime);
  const qint64 tRowAsked = View_RoundTo100(t);
  if (tRowMeasure != tRowAsked)
  {
    // The waterfall repeats a measurement into the rows of a pause after it.
    bool bCovers = false;
    if (stMeasurement.tMeasureTime == stCopy.tWindowEnd)
    {
      const qint64 llPrefilled = qMax<qint64>(stWaterFall.ulPrefilledRows, 1);
      // With a newest row at 5000 and one prefilled row, times from 4800 to 5000 belong to this
      // measurement.
      bCovers = tRowMeasure - 100 * (llPrefilled + 1) <= tRowAsked && tRowAsked <= tRowMeasure;
    }
    else
    {
      const qint64 llGap = qMax<qint64>(stWaterFall.ulGapLimit, 2);
      // With a row at 5000 and a gap limit of 10, times from 4800 to 5800 are accepted.
      bCovers = tRowMeasure - 200 <= tRowAsked && tRowAsked <= tRowMeasure + 100 * llGap - 200;
    }
    if (!bCovers)
      return MONITOR_LEVEL_MISSING;
  }
  if (ptRow)
    *ptRow = stMeasurement.tMeasureTime;
  const quint32 ulCount = stMeasurement.stSpectrum.ulValueCount;
  const float fBin = float(double(stMeasurement.ullFreqStop - stMeasurement.ullFreqStart) / double(ulCount));
  qint64 llBin = 0;
  // A frequency of 0 asks for the first bin.
  if (ullFrequency != 0)
  {
    const double dDiff = double(qint64(ullFrequency) - qint64(stMeasurement.ullFreqStart));
    // The division is cut to a whole bin: 2500 Hz above the start with 1000 Hz bins is bin 2, and
    // start + 2000 Hz is handed back.
    llBin = qint64(double(std::llround(dDiff)) / double(fBin));
  }
  if (llBin < 0 || llBin >= qint64(ulCount))
    return MONITOR_LEVEL_MISSING;
  tTime = stMeasurement.tMeasureTime;
  ullFrequency = stMeasurement.ullFreqStart + quint64(std::llround(double(llBin) * double(fBin)));
  bDbm = (stMeasurement.stSpectrum.ulFlags & MEASUREMENT_FLAG_DBM) != 0;
  return stMeasurement.stSpectrum.afValues[llBin];
}

namespace
{
// Move-to-front look-up: the job's entry at position 0; a new job takes the
// settings of the job used last.
template <typename T> T *Raw_MoveToFront(T (&astTable)[SETTINGS_JOB_SLOTS], quint32 ulJobNr)
{
  // Job 0 gets the front entry without any reordering.
  if (ulJobNr == 0)
    return &astTable[0];
  int iFound = -1;
  for (int i = 0; i < SETTINGS_JOB_SLOTS; ++i)
    if (astTable[i].ulJob == ulJobNr)
    {
      iFound = i;
      break;
    }
  if (iFound == 0)
    return &astTable[0];
  // With A, B, C, D in the table, asking for C gives C, A, B, D. An unknown job E pushes out D and
  // starts with A's settings: E, A, B, C.
  const int iMove = iFound > 0 ? iFound : SETTINGS_JOB_SLOTS - 1;
  // This has to be a copy, because the shifting below overwrites the entry's old place.
  const T stFound = iFound > 0 ? astTable[iFound] : astTable[0];
  for (int i = iMove; i > 0; --i)
    astTable[i] = astTable[i - 1];
  astTable[0] = stFound;
  astTable[0].ulJob = ulJobNr;
  return &astTable[0];
}
} // namespace

// The pointer refers to position 0 of the table, not to a job: a later look-up for another job
// puts that job's settings there, so use it at once and don't keep it.
StructPowerJobCfg *COndavisDoc::Raw_Get_PowerJobCfg(quint32 ulJobNr)
{
  return m_pData ? Raw_MoveToFront(m_pData->stSettings.stPowerJob, ulJobNr) : nullptr;
}

StructWaterFallJobCfg *COndavisDoc::Raw_Get_WaterFallJobCfg(quint32 ulJobNr)
{
  return m_pData ? Raw_MoveToFront(m_pData->stSettings.stWaterFallJob, ulJobNr) : nullptr;
}

bool COndavisDoc::Raw_Get_ShowInitialHelp() const
{
  return ShowInitialHelp();
}

int Raw_AbsDiff(int a, int b)
{
  // The subtraction is done unsigned because a signed one may overflow, which is undefined
  // behaviour. The result is the distance as long as that fits an int.
  return a > b ? int(unsigned(a) - unsigned(b)) : int(unsigned(b) - unsigned(a));
}

qint64 Raw_AbsDiff64(qint64 a, qint64 b)
{
  return a > b ? qint64(quint64(a) - quint64(b)) : qint64(quint64(b) - quint64(a));
}

quint64 Raw_AbsDiffU64(quint64 a, quint64 b)
{
  return a > b ? a - b : b - a;
}

// pulCounter goes both ways: the caller passes the counter of the picture it has, and the image
// and colours are copied only if the waterfall has changed since. Sizes, levels and flags are
// refreshed on each successful call. pColours may be null; any other null pointer returns false
// with nothing written.
bool COndavisDoc::Raw_Get_WaterFallImage(QImage *pclImage, QRgb *pColours, quint8 *pucUpdated, quint32 *pulHistoryMs,
                                         qint32 *plRows, qint32 *plWidth, qint32 *plLevelMin, qint32 *plLevelMax,
                                         quint32 *pulCounter, quint8 *pucModeBit)
{
  if (!m_pData || !pclImage || !pucUpdated || !pulHistoryMs || !plRows || !plWidth || !plLevelMin || !plLevelMax ||
      !pulCounter || !pucModeBit)
    return false;
  QMutexLocker clLock(&m_clMutex);
  const StructWaterFallData &stWaterFall = m_pData->stWaterFall;
  // Without a filled row the outputs get defined empty values, and the counter is set to
  // 0xFFFFFFFF so that it no longer stands for an earlier picture.
  if (stWaterFall.pclImage == nullptr || stWaterFall.ulRowsFilled == 0)
  {
    *pucUpdated = 0;
    *pulHistoryMs = 0;
    *plRows = 0;
    *plWidth = 0;
    *pucModeBit = 0;
    *plLevelMin = std::numeric_limits<qint32>::min();
    *plLevelMax = std::numeric_limits<qint32>::min();
    *pclImage = QImage();
    *pulCounter = 0xFFFFFFFFu;
    return false;
  }
  *pucUpdated = stWaterFall.ucUpdated;
  *pulHistoryMs = quint32(stWaterFall.tHistory);
  *plRows = qint32(stWaterFall.tHistory / WATERFALL_ROW_MS);
  *plWidth = qint32(stWaterFall.ulWidth);
  *plLevelMin = qint32(std::lround(stWaterFall.fLevelMin));
  *plLevelMax = qint32(std::lround(stWaterFall.fLevelMax));
  *pucModeBit = stWaterFall.ucModeBit;
  if (stWaterFall.ulChangeCounter != *pulCounter)
  {
    if (pColours)
      for (int i = 0; i < WATERFALL_PALETTE_SIZE; ++i)
        pColours[i] = i < stWaterFall.clColorTable.size() ? stWaterFall.clColorTable.at(i) : 0;
    // A deep copy: the buffer changes with every row.
    *pclImage = stWaterFall.pclImage->convertToFormat(QImage::Format_RGB32);
    *pulCounter = stWaterFall.ulChangeCounter;
  }
  return true;
}

// Keeps the level settings of a job's waterfall. lContrast is the lower end of the level range and
// lDynamic its width; bFollow is stored and saved even when neither changes.
void COndavisDoc::Raw_Set_WaterFall(quint32 ulJobNr, bool bFollow, qint32 lContrast, qint32 lDynamic)
{
  if (!m_pData)
    return;
  StructWaterFallJobCfg *pstEntry = Raw_Get_WaterFallJobCfg(ulJobNr);
  pstEntry->lView = 0;
  pstEntry->bFollow = bFollow ? 1 : 0;
  if (pstEntry->lContrast != lContrast || pstEntry->lDynamic != lDynamic)
  {
    pstEntry->lContrast = lContrast;
    pstEntry->lDynamic = lDynamic;
    {
      QMutexLocker clLock(&m_clMutex);
      // A contrast of -120 with a dynamic of 80 colours the levels from -120 to -40.
      m_pData->stWaterFall.SetLevelRange(float(lContrast), float(lContrast) + float(lDynamic));
    }
    m_pData->clTimerWaterFallDynamic.start(3000);
    // The forced update makes Raw_Prepare_WaterFall drop its image, so existing rows are drawn
    // again with the new range when the waterfall is the active tool.
    Raw_Update_Views(0, true, 0);
  }
  Raw_Save_Settings(nullptr, SettingsGroup_WaterFall, SettingsSave_Deferred);
}
