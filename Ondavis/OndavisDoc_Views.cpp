// What the measurement views draw: the live job's copy, the shown spectrum
// with its holds and average, and the tool below it (waterfall or level over
// time). Everything runs in the GUI thread; the data work happens under the
// document mutex and the signals go out after it is released.
#include "OndavisDocData.h"
#include "QVirtualDeviceInstance.h"
#include "ViewWindows.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The records before this index are read by their fixed position, so their order matters. Scans
// for measurements start here.
constexpr int JOB_FIRST_MEASUREMENT = 4; // header, assignment, record configuration, SDR information
constexpr qint64 LIVE_CACHE_BEFORE_MS = 70000;
constexpr qint64 LIVE_CACHE_AFTER_MS = 10000;
constexpr float LEVEL_FLOOR = -167.0f;
constexpr float LEVEL_CEILING = 87.0f;
// Lets exp() compute a power of ten: 10^(v/10) equals exp(v * DB_TO_LN).
constexpr double DB_TO_LN = 0.23025850929940458; // ln(10) / 10

bool Raw_IsMeasurement(const StructMonitorFileFormat &stRecord)
{
  return stRecord.eKind == MonitorFileFormat_Measurement;
}

qint64 Raw_TimeOf(const StructMonitorFileFormat &stRecord)
{
  return stRecord.stMeasurement.tMeasureTime;
}

// The set or slot was made from this job (same location and assignment).
bool Raw_SameJob(const StructSqlMeasureItemNoBlob &stItem, const StructViewJobData &stCopy)
{
  return stItem.LocationNr == stCopy.ulLocationNr && stItem.AssignRecordNr == stCopy.ulAssignRecordNr;
}

// The item the views label a result with: the measurement's identity and
// range, the location's numbers from the header record.
void Raw_Fill_Item(StructSqlMeasureItemNoBlob &stItem, qint64 tTime, const StructViewJobData &stCopy,
                   const StructMonitorMeasurement &stMeasurement)
{
  // Fields not set below stay zero, whatever the item held before.
  std::memset(&stItem, 0, sizeof(stItem));
  const StructMonitorHeader &stHeader = stCopy.clRecords.at(0).stHeader;
  stItem.MeasureTime = tTime;
  stItem.LocationNr = stHeader.LocationNr;
  stItem.DeviceNr = stHeader.DeviceNr;
  stItem.AssignRecordNr = stMeasurement.ulAssignRecordNr;
  stItem.SdrNr = stMeasurement.ulSdrNr;
  stItem.RecordCfgType = stMeasurement.ucSubKind;
  stItem.MeasureFreq1 = stMeasurement.ullFreqStart;
  stItem.MeasureFreq2 = stMeasurement.ullFreqStop;
  stItem.MeasureTemp = -128;
}

// Values can be combined bin by bin only if count and segment limits agree. The unlimited hold and
// the average start afresh from the next measurement that differs.
bool Raw_SameValueHeader(const StructMeasValueHeader &stHeader, const StructMonitorMeasurement &stMeasurement)
{
  return stHeader.ucSubKind == stMeasurement.ucSubKind &&
         stHeader.ulValueCount == stMeasurement.stSpectrum.ulValueCount &&
         stHeader.ullSegmentStart == stMeasurement.stSpectrum.ullSegmentStart &&
         stHeader.ullSegmentStop == stMeasurement.stSpectrum.ullSegmentStop;
}

// Starts a windowed hold in the spectrum slot from one measurement.
void Raw_Start_Hold(StructMeasResult &stSlot, const StructMonitorFileFormat &stRecord)
{
  StructMeasResultSpectrum &stSpectrum = stSlot.uPayload.stSpectrum;
  // The limits start reversed so that the first Raw_Touch_Hold sets both: qMin and qMax each pick
  // the measurement's time. A nonzero tFirst also marks the slot as started for Raw_HoldsHold.
  stSpectrum.stHead.tFirst = std::numeric_limits<qint64>::max();
  stSpectrum.stHead.tLast = std::numeric_limits<qint64>::min();
  stSpectrum.stHead.ullFreqFirst = stRecord.stMeasurement.ullFreqStart;
  stSpectrum.stHead.ullFreqLast = stRecord.stMeasurement.ullFreqStop;
  // Both holds begin as the same full record, so they carry matching headers and value counts
  // before values are merged in.
  stSpectrum.stMinHold = stRecord;
  stSpectrum.stMaxHold = stRecord;
}

void Raw_Touch_Hold(StructMeasResult &stSlot, qint64 tTime)
{
  StructMeasPayloadHead &stHead = stSlot.uPayload.stSpectrum.stHead;
  stHead.tFirst = qMin(stHead.tFirst, tTime);
  stHead.tLast = qMax(stHead.tLast, tTime);
}

bool Raw_HoldsHold(const StructMeasResult &stSlot)
{
  return stSlot.uPayload.stSpectrum.stHead.tFirst != 0;
}
} // namespace

// Gives the index of the view in use. Anything but 1, and missing data, count as view 0, so the
// result can index the two views directly.
int COndavisDoc::ActiveView() const
{
  return m_pData && m_pData->lActiveView == 1 ? 1 : 0;
}

void COndavisDoc::Raw_Get_LiveJob(quint32 &ulDeviceNr, quint32 &ulJobNr) const
{
  // A device being edited takes precedence over the selection, and its temporary job is the live
  // one.
  if (m_ulEditedDevice != 0)
  {
    ulDeviceNr = m_ulEditedDevice;
    ulJobNr = MONITOR_NR_TEMPORARY;
    return;
  }
  ulDeviceNr = m_ulSelectedDevice;
  ulJobNr = m_ulSelectedJob;
}

// Entry point for new live data. Notices for another device or job, or while view 0 is active, are
// dropped.
void COndavisDoc::Slot_RealTime_NewDatPresent(uint ulDeviceNr, uint ulJobNumber)
{
  if (!m_pData || m_pData->lActiveView != 1)
    return;
  quint32 ulLiveDevice = 0;
  quint32 ulLiveJob = 0;
  Raw_Get_LiveJob(ulLiveDevice, ulLiveJob);
  // With nothing selected the live device is 0, so a zero number would match and needs its own
  // test.
  if (ulDeviceNr != ulLiveDevice || ulJobNumber != ulLiveJob || ulDeviceNr == 0)
    return;
  {
    QMutexLocker clLock(&m_clMutex);
    QVirtualDeviceInstance *pclInstance = Raw_Get_Device(ulDeviceNr);
    if (!pclInstance)
      return;
    StructViewJobData &stCopy = m_pData->astJobCopy[1];
    // A frozen view keeps the data it has.
    if (pclInstance->Is_JobFrozen(ulJobNumber) && stCopy.clRecords.size() > JOB_FIRST_MEASUREMENT)
      return;
    Raw_Copy_Device_Data(pclInstance, ulJobNumber, &stCopy);
  }
  // The lock's block has ended by now, as Raw_Update_Views takes the mutex itself. The largest
  // time asks for the newest measurement.
  Raw_Update_Views(std::numeric_limits<qint64>::max(), false, 0);
}

// Refills a job copy from the device and derives configuration, identity and times from the
// records. The callers hold the document mutex. A null device counts as one without data; if the
// result is unusable the whole copy is cleared, so no times or numbers of an earlier job remain,
// and false is returned.
bool COndavisDoc::Raw_Copy_Device_Data(QVirtualDeviceInstance *pclInstance, quint32 ulJobNr, StructViewJobData *pstCopy)
{
  if (!pstCopy)
    return false;
  if (pclInstance)
    pclInstance->Get_JobData(ulJobNr, pstCopy->clRecords);
  else
    pstCopy->clRecords.clear();
  const CJobRecords &clRecords = pstCopy->clRecords;
  if (!pstCopy->IsUsable())
  {
    pstCopy->Clear();
    return false;
  }
  StructJobCfgBlock &stBlock = pstCopy->stJobCfg;
  stBlock.stCfg.stAssignRecord = clRecords.at(1).stAssignRecord;
  stBlock.stCfg.stRecordCfg = clRecords.at(2).stRecordCfg;
  stBlock.stCfg.stSdrInfo = clRecords.at(3).stSdrInfo;
  const qint64 tFirst = Raw_TimeOf(clRecords.at(JOB_FIRST_MEASUREMENT));
  const qint64 tNewest = Raw_TimeOf(clRecords.constLast());
  stBlock.tDataStart = tFirst;
  stBlock.tDataEnd = tNewest;
  pstCopy->tRequested = tNewest;
  pstCopy->tWindowEnd = tNewest;
  // With the newest measurement at 100000 the cache range runs from 30000 to 110000. The window
  // instead covers exactly the records present, from the first measurement to the newest.
  pstCopy->tCacheStart = tNewest - LIVE_CACHE_BEFORE_MS;
  pstCopy->tCacheEnd = tNewest + LIVE_CACHE_AFTER_MS;
  pstCopy->tWindowStart = tFirst;
  pstCopy->ulLocationNr = clRecords.at(1).stAssignRecord.LocationNr;
  pstCopy->ulAssignRecordNr = clRecords.at(1).stAssignRecord.AssignRecordNr;
  return true;
}

// Central update of the active view. Raw_Prepare_Spectrum and one tool method rebuild the data
// under the mutex and report whether something has to be redrawn; what the signals need is copied
// to locals and sent after the release. tTime 0 keeps the shown measurement, the smallest value
// asks for the first and the largest for the newest. bForce rebuilds even if job and time are
// unchanged.
void COndavisDoc::Raw_Update_Views(qint64 tTime, bool bForce, int iShowOption)
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  const int iView = ActiveView();
  StructViewData &stSet = d.astView[iView];
  StructMeasResult &stTool = stSet.astResult[VIEW_DATA_TOOL];
  bool bSpectrum = false;
  bool bTool = false;
  qint64 tShown = -1;
  quint32 ulShownLocation = 0;
  quint32 ulShownAssign = 0;
  bool bShowsMeasurement = false;
  qint64 tHit = -1;
  {
    QMutexLocker clLock(&m_clMutex);
    Raw_Follow_LiveJob();
    const StructViewJobData &stCopy = d.astJobCopy[iView];
    // With no measurement shown there is no time to keep, so the newest is taken.
    if (tTime == 0)
      tTime = Raw_IsMeasurement(stSet.stRecord) ? stSet.stItem.MeasureTime : std::numeric_limits<qint64>::max();
    // -1 means no hit. Raw_Prepare_Spectrum may set a time, which is fetched and reset below
    // before the mutex is released, so a hit is reported once.
    d.tSearchHitPending = -1;
    bSpectrum = Raw_Prepare_Spectrum(stCopy, tTime, bForce, d.stSettings, stSet);
    // A summary stays in the database view until another job or display is chosen.
    const int iTool = iView == 0 && m_lSummaryKind != 0 ? -1 : d.stSettings.lActiveTool;
    switch (iTool)
    {
    case -1:
      break;
    case 1:
      bTool = Raw_Prepare_WaterFall(stCopy, bForce, stTool);
      break;
    case 2:
      bTool = Raw_Prepare_RssiTime(stCopy, bForce, stTool);
      break;
    default:
      // An already empty slot is left alone, which saves a redraw on each update without a tool.
      if (!stTool.IsEmpty())
      {
        stTool.Clear();
        bTool = true;
      }
      break;
    }
    bShowsMeasurement = Raw_IsMeasurement(stSet.stRecord);
    tHit = d.tSearchHitPending;
    d.tSearchHitPending = -1;
    // These values are copied while the lock is held so that the calls below describe the state
    // just built.
    tShown = stSet.stItem.MeasureTime;
    ulShownLocation = stSet.stItem.LocationNr;
    ulShownAssign = stSet.stItem.AssignRecordNr;
  }
  if (bSpectrum)
  {
    emit Signal_ViewMeasurement_Update();
    // The database browser follows the shown stored measurement.
    if (iView == 0 && bShowsMeasurement)
      Raw_Show_SqlMeasurement(ulShownLocation, ulShownAssign, tShown, iShowOption != 0);
  }
  if (tHit >= 0)
    Raw_Show_SearchHit(tHit);
  if (bTool)
  {
    emit Signal_ViewMeasurementResult_Update(false);
    // The live tools are labelled with the end of their window. A different time means that an
    // older measurement is shown, and its place in the tool gets a marker.
    if (!stTool.IsEmpty() && stTool.stItem.MeasureTime != tShown)
      emit Signal_ViewTool_Xy_ShowMarker(ulShownAssign, tShown);
  }
}

// Rebuilds the set around the measurement nearest to tTime and returns whether the view needs a
// redraw. It walks the records from the start, letting Raw_Accumulate_Spectrum collect holds and
// average, then picks the record to show, turns the power sums into levels, updates the peaks and
// checks a running search.
bool COndavisDoc::Raw_Prepare_Spectrum(const StructViewJobData &stCopy, qint64 tTime, bool bForce,
                                       const StructSettingsData &stOptions, StructViewData &stSet)
{
  StructMeasResult &stSlot = stSet.astResult[VIEW_DATA_SPECTRUM];
  const CJobRecords &clRecords = stCopy.clRecords;
  const auto Raw_Clear_Set = [&stSet, &stSlot]()
  {
    std::memset(&stSet.stItem, 0, sizeof(stSet.stItem));
    std::memset(static_cast<void *>(&stSet.stRecord), 0, sizeof(stSet.stRecord));
    std::memset(static_cast<void *>(&stSet.stJobCfg), 0, sizeof(stSet.stJobCfg));
    stSet.ulCounter = 0;
    stSet.clstrText.clear();
    stSet.clList.clear();
    stSlot.Clear();
  };
  const auto Raw_NoData = [&]()
  {
    // This must be read before Raw_Clear_Set, which wipes the record it looks at. An unforced
    // update of an already empty view thus causes no redraw.
    const bool bChanged = bForce || Raw_IsMeasurement(stSet.stRecord);
    Raw_Clear_Set();
    stSet.clstrText = tr("No measurement data present...");
    return bChanged;
  };
  if (!stCopy.IsUsable())
    return Raw_NoData();

  const int iFirst = JOB_FIRST_MEASUREMENT;
  const int iLast = int(clRecords.size()) - 1;
  if (tTime == std::numeric_limits<qint64>::min())
    tTime = Raw_TimeOf(clRecords.at(iFirst));
  else if (tTime == std::numeric_limits<qint64>::max())
    tTime = Raw_TimeOf(clRecords.at(iLast));

  const bool bSameJob = Raw_IsMeasurement(stSet.stRecord) && Raw_SameJob(stSet.stItem, stCopy);
  // The same job at the same time gives the same picture, so unforced repeats end here.
  if (!bForce && bSameJob && stSet.stItem.MeasureTime == tTime)
    return false;
  // The unlimited hold lives as long as the set shows the same job.
  if (Raw_SameJob(stSet.stItem, stCopy) && stSet.stItem.LocationNr != 0)
    stSet.stStatistic.ResetAverage();
  else
    stSet.stStatistic.Reset();
  Raw_Clear_Set();

  int iAt = -1; // the first measurement at or after tTime
  for (int i = iFirst; i <= iLast; ++i)
  {
    const StructMonitorFileFormat &stRecord = clRecords.at(i);
    if (!Raw_IsMeasurement(stRecord))
      continue;
    // Measurements up to and including the first at or after tTime are offered; the windows for
    // hold and average are applied inside.
    Raw_Accumulate_Spectrum(stSet, stRecord.stMeasurement, stOptions, tTime);
    if (Raw_TimeOf(stRecord) >= tTime)
    {
      iAt = i;
      break;
    }
  }
  // A time later than the last measurement finds no record, and the set is emptied.
  if (iAt < 0)
    return Raw_NoData();

  int iShown = iAt;
  if (Raw_TimeOf(clRecords.at(iAt)) != tTime && iAt > iFirst)
  {
    const qint64 tBefore = tTime - Raw_TimeOf(clRecords.at(iAt - 1));
    const qint64 tAfter = Raw_TimeOf(clRecords.at(iAt)) - tTime;
    // The nearer neighbour wins and a tie goes to the earlier one: for 1100 between 1000 and 1200,
    // the measurement at 1000 is shown.
    if (tBefore <= tAfter)
      iShown = iAt - 1;
  }
  const StructMonitorFileFormat &stShown = clRecords.at(iShown);
  Raw_Fill_Item(stSet.stItem, Raw_TimeOf(stShown), stCopy, stShown.stMeasurement);
  stSet.stRecord = stShown;
  stSet.stJobCfg = stCopy.stJobCfg.stCfg;

  bool bAveraged = false;
  // The slot was started only if hold or average took in at least one measurement. Otherwise it
  // stays cleared, and the set's own record is all there is to show.
  if (Raw_HoldsHold(stSlot))
  {
    StructMeasResultSpectrum &stSpectrum = stSlot.uPayload.stSpectrum;
    stSlot.lKind = MeasResult_Spectrum;
    stSlot.stItem = stSet.stItem;
    stSpectrum.stShown = stShown;
    const StructMeasStatistic &stStatistic = stSet.stStatistic;
    if (stOptions.bAvgMinMax && stStatistic.ulAverageCount > 0)
    {
      // The average block holds power sums; the shown values are their mean in dB.
      StructMeasStatisticBlock stMean = stStatistic.stAverage;
      const quint32 ulCount = qMin(stMean.stHeader.ulValueCount, quint32(MEASUREMENT_SPECTRUM_VALUES));
      const double dCount = double(stStatistic.ulAverageCount);
      for (quint32 i = 0; i < ulCount; ++i)
      {
        // Levels of -50 and -60 add up to 1.1e-8; the mean of 5.5e-9 is shown as about -52.6,
        // while averaging the dB values would give -55.
        const double dMean = double(stMean.afValues[i]) / dCount;
        // Zero has no logarithm, so an empty sum gets the floor level.
        const float fLevel = dMean > 0.0 ? float(10.0 * std::log10(dMean / 0.001)) : LEVEL_FLOOR;
        stMean.afValues[i] = qBound(LEVEL_FLOOR, fLevel, LEVEL_CEILING);
      }
      // Only the slot's record receives the average; stSet.stRecord keeps the values as measured.
      stMean.WriteTo(stSpectrum.stShown.stMeasurement);
      bAveraged = true;
    }
    stSpectrum.stHead.stJobCfg = stCopy.stJobCfg;
  }
  // The peaks of what the view draws: the average when there is one.
  Raw_Update_Peaks(stOptions, bAveraged ? stSlot.uPayload.stSpectrum.stShown.stMeasurement : stShown.stMeasurement);

  // A running search checks every measurement the active view comes to.
  StructDocData *pData = m_pData.get();
  // Searching concerns the set on screen, so a set other than the active view's leaves the search
  // state untouched.
  if (pData && &stSet == &pData->astView[ActiveView()])
  {
    if (pData->bSearchActive)
    {
      Raw_Build_Lines();
      // The check uses the measured values, not the average. The hit is only noted here because
      // the mutex is held; Raw_Update_Views reports it after the release.
      if (Raw_Compare_Lines(stShown.stMeasurement, nullptr))
        pData->tSearchHitPending = Raw_TimeOf(stShown);
    }
    else
      pData->stSearchHit.lFound = 0;
  }
  return true;
}

// Adds one measurement to the slot's holds and average. A hold with a time window lives in the
// slot itself and is built anew with each update. The unlimited hold lives in the statistic, which
// outlasts the clearing of the slot, and is copied into it for display. The average is kept as a
// sum of powers with a count, also in the statistic.
void COndavisDoc::Raw_Accumulate_Spectrum(StructViewData &stSet, const StructMonitorMeasurement &stMeasurement,
                                          const StructSettingsData &stOptions, qint64 tTime)
{
  // Partial spectra and those without a frequency axis can't be merged bin by bin.
  if (!View_IsWholeSpectrum(stMeasurement) || !View_HasFrequencyAxis(stMeasurement))
    return;
  StructMeasResult &stSlot = stSet.astResult[VIEW_DATA_SPECTRUM];
  StructMeasResultSpectrum &stSpectrum = stSlot.uPayload.stSpectrum;
  StructMeasStatistic &stStatistic = stSet.stStatistic;
  const qint64 tMeasure = stMeasurement.tMeasureTime;
  const float *pfValues = stMeasurement.stSpectrum.afValues;
  StructMonitorFileFormat stRecord; // built only when a hold starts
  // The full record is large, so it is put together on demand rather than for each measurement.
  // The reference returned points to the local stRecord and must be copied before this method
  // ends.
  const auto Raw_AsRecord = [&]() -> const StructMonitorFileFormat &
  {
    stRecord.eKind = MonitorFileFormat_Measurement;
    stRecord.stMeasurement = stMeasurement;
    return stRecord;
  };

  if (stOptions.bMinMaxHold)
  {
    const qint64 tWindow = View_HoldWindowMs(stOptions.lMinMaxHoldTime);
    // A window of 0 means unlimited: the bound 0 then lets in all times from 0 on.
    const qint64 tBound = tWindow != 0 ? tTime - tWindow : 0;
    if (tMeasure >= tBound)
    {
      // A changed frequency range starts the hold again, as equal bin numbers would now mean
      // different frequencies.
      if (Raw_HoldsHold(stSlot) && (stSpectrum.stHead.ullFreqFirst != stMeasurement.ullFreqStart ||
                                    stSpectrum.stHead.ullFreqLast != stMeasurement.ullFreqStop))
        stSlot.Clear();
      if (!Raw_HoldsHold(stSlot))
      {
        Raw_Start_Hold(stSlot, Raw_AsRecord());
        // The slot is empty after each rebuild, but matching statistics are continued. Starting
        // them again here would lose the unlimited hold with every new measurement.
        if (!Raw_SameValueHeader(stStatistic.stMaximum.stHeader, stMeasurement))
        {
          stStatistic.stMaximum.SetFrom(stMeasurement);
          stStatistic.stMinimum = stStatistic.stMaximum;
        }
      }
      // A window needs a fresh minimum and maximum, since values that have left it can't be taken
      // out of a finished hold.
      if (tWindow != 0)
      {
        StructMeasurementSpectrum &stMin = stSpectrum.stMinHold.stMeasurement.stSpectrum;
        StructMeasurementSpectrum &stMax = stSpectrum.stMaxHold.stMeasurement.stSpectrum;
        // The smallest of both counts and the array size keeps the loop inside the two value
        // arrays.
        const quint32 ulCount =
            qMin(qMin(stMin.ulValueCount, stMeasurement.stSpectrum.ulValueCount), quint32(MEASUREMENT_SPECTRUM_VALUES));
        for (quint32 i = 0; i < ulCount; ++i)
        {
          stMin.afValues[i] = qMin(stMin.afValues[i], pfValues[i]);
          stMax.afValues[i] = qMax(stMax.afValues[i], pfValues[i]);
        }
      }
      else
      {
        StructMeasStatisticBlock &stMin = stStatistic.stMinimum;
        StructMeasStatisticBlock &stMax = stStatistic.stMaximum;
        const quint32 ulCount = qMin(qMin(stMin.stHeader.ulValueCount, stMeasurement.stSpectrum.ulValueCount),
                                     quint32(MEASUREMENT_SPECTRUM_VALUES));
        for (quint32 i = 0; i < ulCount; ++i)
        {
          stMin.afValues[i] = qMin(stMin.afValues[i], pfValues[i]);
          stMax.afValues[i] = qMax(stMax.afValues[i], pfValues[i]);
        }
        // The slot takes the result over for display, while the statistic keeps collecting.
        stMin.WriteTo(stSpectrum.stMinHold.stMeasurement);
        stMax.WriteTo(stSpectrum.stMaxHold.stMeasurement);
      }
      Raw_Touch_Hold(stSlot, tMeasure);
    }
  }

  // The average has its own window and works with the hold switched off.
  if (stOptions.bAvgMinMax && tMeasure >= tTime - View_AverageWindowMs(stOptions.lAvgTime))
  {
    // Without a hold the average has to start the slot itself, or Raw_HoldsHold would later report
    // nothing to show.
    if (!Raw_HoldsHold(stSlot))
    {
      Raw_Start_Hold(stSlot, Raw_AsRecord());
      stSpectrum.stShown = Raw_AsRecord();
    }
    StructMeasStatisticBlock &stAverage = stStatistic.stAverage;
    if (!Raw_SameValueHeader(stAverage.stHeader, stMeasurement))
    {
      stAverage.SetFrom(stMeasurement);
      // The block is to hold sums, so the values are zeroed; this measurement is then added below
      // like any other.
      std::fill(std::begin(stAverage.afValues), std::end(stAverage.afValues), 0.0f);
      stStatistic.ulAverageCount = 0;
      stSpectrum.stShown = Raw_AsRecord();
    }
    const quint32 ulCount = qMin(stAverage.stHeader.ulValueCount, quint32(MEASUREMENT_SPECTRUM_VALUES));
    // Powers are summed instead of levels: -30 adds 0.001 * 0.001 = 1e-6, and Raw_Prepare_Spectrum
    // divides by the same 0.001 when it goes back to dB.
    for (quint32 i = 0; i < ulCount; ++i)
      stAverage.afValues[i] += float(std::exp(double(pfValues[i]) * DB_TO_LN) * 0.001); // 10^(v/10) mW
    ++stStatistic.ulAverageCount;
    Raw_Touch_Hold(stSlot, tMeasure);
  }
}

// Brings the shared waterfall image up to date and describes it in the slot. The pixels stay in
// m_pData->stWaterFall, from where Raw_Get_WaterFallImage copies them; the slot gets the time and
// frequency range and the labels. For the same job the image is extended, otherwise it is built
// from the start of the history.
bool COndavisDoc::Raw_Prepare_WaterFall(const StructViewJobData &stCopy, bool bForce, StructMeasResult &stSlot)
{
  if (!m_pData)
    return false;
  StructWaterFallData &stWaterFall = m_pData->stWaterFall;
  if (!stCopy.IsUsable())
  {
    stSlot.Clear();
    return true;
  }
  const CJobRecords &clRecords = stCopy.clRecords;
  // Image rows lie on a 100 ms grid, so row times and the window end are rounded in the same way
  // before they are compared.
  const qint64 tEnd = View_RoundTo100(stCopy.tWindowEnd);
  const StructMonitorMeasurement &stNewest = clRecords.constLast().stMeasurement;
  const bool bSameJob = stSlot.lKind == MeasResult_WaterFall && Raw_SameJob(stSlot.stItem, stCopy);
  if (!bForce && bSameJob && stSlot.stItem.MeasureTime == stCopy.tWindowEnd)
    return false;
  // ptRowTime[0] belongs to the newest row. If it is later than the window end, time has gone back
  // and the image can't be extended.
  const bool bKeep = !bForce && bSameJob && stWaterFall.ptRowTime != nullptr && stWaterFall.ulRowsFilled > 0 &&
                     stWaterFall.ptRowTime[0] <= tEnd;
  if (!bKeep)
    stWaterFall.ClearImage();
  if (!View_IsWholeSpectrum(stNewest) || !View_HasFrequencyAxis(stNewest))
  {
    stSlot.Clear();
    return false;
  }
  // The newest measurement sets source, range and width of the image; the loop below then takes
  // only spectra that fit them.
  if (!stWaterFall.Configure(qint32(stNewest.ulSdrNr), stNewest.ucSdrReceiver, stNewest.ucSdrStream,
                             stNewest.ullFreqStart, stNewest.ullFreqStop, stNewest.stSpectrum.ulValueCount))
  {
    stSlot.Clear();
    return true;
  }

  // A kept image takes only what is newer than its newest row.
  qint64 tStart = tEnd - stWaterFall.tHistory;
  if (stWaterFall.ulRowsFilled > 0 && stWaterFall.ptRowTime != nullptr)
    tStart = qMax(tStart, stWaterFall.ptRowTime[0]);
  // Stays 0 until a row is added, so Prefill runs only after new data.
  quint32 ulGapLimit = 0;
  quint8 ucModeBit = stWaterFall.ucModeBit;
  for (int i = JOB_FIRST_MEASUREMENT; i < clRecords.size(); ++i)
  {
    const StructMonitorFileFormat &stRecord = clRecords.at(i);
    if (!Raw_IsMeasurement(stRecord))
      continue;
    const StructMonitorMeasurement &stMeasurement = stRecord.stMeasurement;
    const qint64 tRow = View_RoundTo100(stMeasurement.tMeasureTime);
    if (tRow < tStart)
      continue;
    // Records are in time order, so nothing of use follows.
    if (tRow > tEnd)
      break;
    if (!View_IsWholeSpectrum(stMeasurement) || stMeasurement.stSpectrum.ulValueCount != stWaterFall.ulWidth ||
        stMeasurement.ullFreqStart != stWaterFall.ullFreqFirst || stMeasurement.ullFreqStop != stWaterFall.ullFreqLast)
      continue;
    // The permitted gap grows with the measuring time: a duration of 1000 gives 10 + 3 = 13 rows,
    // 100 gives 4 and is raised to 10, and 10000 gives 103 and is cut to 50.
    ulGapLimit = qBound(10u, quint32((qint64(stMeasurement.ulDuration) + 99) / 100) + 3u, 50u);
    ucModeBit = quint8(stMeasurement.stSpectrum.ulFlags & MEASUREMENT_FLAG_DBM);
    stWaterFall.AddRow(tRow, stMeasurement.stSpectrum.afValues, ulGapLimit, ucModeBit);
  }
  if (ulGapLimit != 0)
    stWaterFall.Prefill();
  stWaterFall.ucUpdated = 1;

  stSlot.Clear();
  stSlot.lKind = MeasResult_WaterFall;
  stSlot.ullFreqFirst = stWaterFall.ullFreqFirst;
  stSlot.ullFreqLast = stWaterFall.ullFreqLast;
  stSlot.tWindowStart = tEnd - stWaterFall.tHistory;
  stSlot.tWindowEnd = tEnd;
  StructMeasPayloadHead &stHead = stSlot.uPayload.stWaterFall.stHead;
  stHead.ullFreqFirst = stWaterFall.ullFreqFirst;
  stHead.ullFreqLast = stWaterFall.ullFreqLast;
  stHead.tFirst = stSlot.tWindowStart;
  stHead.tLast = tEnd;
  stHead.ucFlags = quint8((ucModeBit & 1u) << 1);
  stHead.stJobCfg = stCopy.stJobCfg;
  // The item gets the unrounded window end, because the early return above compares it with
  // tWindowEnd.
  Raw_Fill_Item(stSlot.stItem, stCopy.tWindowEnd, stCopy, stNewest);
  return true;
}

// Fills the level-over-time series in the shared cache and copies it into the slot. As with the
// waterfall, the same job is extended by its new measurements, while a forced update or another
// job starts over.
bool COndavisDoc::Raw_Prepare_RssiTime(const StructViewJobData &stCopy, bool bForce, StructMeasResult &stSlot)
{
  if (!m_pData)
    return false;
  StructRssiTimeData &stCache = m_pData->stRssiTime;
  if (!stCopy.IsUsable())
  {
    stSlot.Clear();
    return true;
  }
  const CJobRecords &clRecords = stCopy.clRecords;
  const qint64 tEnd = stCopy.tWindowEnd;
  const StructMonitorMeasurement &stNewest = clRecords.constLast().stMeasurement;
  const bool bSameJob = stSlot.lKind == MeasResult_RssiTime && Raw_SameJob(stSlot.stItem, stCopy);
  if (!bForce && bSameJob && stSlot.stItem.MeasureTime == tEnd)
    return false;
  StructRssiTimeSeries &stSeries = stCache.stSeries;
  const qint64 tNewestEntry = stSeries.lEntries > 0 ? stSeries.atTime[stSeries.lEntries - 1] : 0;
  // An end before the newest entry means the view went back in time, and the series can't simply
  // be extended.
  if (bForce || !bSameJob || tEnd < tNewestEntry)
    stCache.Reset();
  if (!View_IsWholeSpectrum(stNewest) || !View_HasFrequencyAxis(stNewest))
  {
    stSlot.Clear();
    return false;
  }
  stCache.Configure(qint32(stNewest.ulSdrNr), stNewest.ucSdrReceiver, stNewest.ucSdrStream, stNewest.ullFreqStart,
                    stNewest.ullFreqStop, stNewest.stSpectrum.ulValueCount);
  stCache.SelectRange();

  // Only measurements after the newest entry are added.
  qint64 tStart = tEnd - stCache.tHistory;
  // The added 1 leaves out the measurement that is already the newest entry. The count is read
  // again here because the series may have been reset since tNewestEntry was taken.
  if (stSeries.lEntries > 0)
    tStart = qMax(tStart, stSeries.atTime[stSeries.lEntries - 1] + 1);
  for (int i = JOB_FIRST_MEASUREMENT; i < clRecords.size(); ++i)
  {
    const StructMonitorFileFormat &stRecord = clRecords.at(i);
    if (!Raw_IsMeasurement(stRecord))
      continue;
    const StructMonitorMeasurement &stMeasurement = stRecord.stMeasurement;
    if (stMeasurement.tMeasureTime < tStart)
      continue;
    if (stMeasurement.tMeasureTime > tEnd)
      break;
    if (!View_IsWholeSpectrum(stMeasurement) || !View_HasFrequencyAxis(stMeasurement))
      continue;
    const double dFirst = double(stMeasurement.ullFreqStart);
    const double dLast = double(stMeasurement.ullFreqStop);
    const quint32 ulCount = stMeasurement.stSpectrum.ulValueCount;
    const double dBin = (dLast - dFirst) / double(ulCount);
    // The snapped range is float: allow it half a bin of rounding.
    if (double(stCache.fSnappedStart) < dFirst - dBin / 2 || double(stCache.fSnappedEnd) > dLast + dBin / 2)
      continue;
    // Converts the chosen start frequency into a bin: 500 Hz above the first frequency with 100 Hz
    // bins is offset 5. Half a bin below it rounds to -1, which qMax lifts to 0.
    const qint64 llOffset = qMax<qint64>(0, std::llround((double(stCache.fSnappedStart) - dFirst) / dBin));
    // The points used must end within this spectrum, as Add is handed a pointer into the middle of
    // its values.
    if (quint64(llOffset) + stCache.ulPointsUsed > ulCount)
      continue;
    stSeries.stHead.usDuration = quint16(qMin(stMeasurement.ulDuration, quint32(0xFFFF)));
    const quint8 ucBit = quint8(stMeasurement.stSpectrum.ulFlags & MEASUREMENT_FLAG_DBM);
    // Levels in dBm and other levels don't belong on one curve, so a change of unit drops the
    // entries so far.
    if (ucBit != stCache.ucHoldBit)
    {
      stCache.ucHoldBit = ucBit;
      stCache.Reset();
    }
    stSeries.stHead.ucFlags = quint8((stSeries.stHead.ucFlags & ~0x02u) | (ucBit << 1));
    stCache.Add(stMeasurement.tMeasureTime, stMeasurement.stSpectrum.afValues + llOffset, stMeasurement.fExtraLevel);
  }

  stSlot.Clear();
  stSlot.lKind = MeasResult_RssiTime;
  // The slot gets a full copy, and the cache remains for the next extension. The job configuration
  // is set afterwards because this copy overwrites the head.
  stSlot.uPayload.stRssiTime = stSeries;
  stSlot.uPayload.stRssiTime.stHead.stJobCfg = stCopy.stJobCfg;
  stSlot.ullFreqFirst = stCache.ullFreqFirst;
  stSlot.ullFreqLast = stCache.ullFreqLast;
  stSlot.tWindowStart = tEnd - stCache.tHistory;
  stSlot.tWindowEnd = tEnd;
  Raw_Fill_Item(stSlot.stItem, tEnd, stCopy, stNewest);
  return true;
}

// Discards the measurements of a live job on the device and in the view. A device or job number of
// 0 stands for the live one. Outside the live view nothing happens.
void COndavisDoc::Slot_ViewMeasurement_Clear(uint ulDeviceNr, uint ulJobNumber)
{
  if (!m_pData)
    return;
  quint32 ulLiveDevice = 0;
  quint32 ulLiveJob = 0;
  Raw_Get_LiveJob(ulLiveDevice, ulLiveJob);
  if (ulDeviceNr == 0)
    ulDeviceNr = ulLiveDevice;
  if (m_pData->lActiveView != 1)
    return;
  {
    QMutexLocker clLock(&m_clMutex);
    StructDocData &d = *m_pData;
    QVirtualDeviceInstance *pclInstance = Raw_Get_Device(ulDeviceNr);
    // An unknown device leaves data and picture in place, though the view is still rebuilt below.
    if (pclInstance)
    {
      d.astView[1].Clear();
      d.Raw_Clear_Peaks();
      d.stWaterFall.ClearImage();
      d.stRssiTime.Reset();
      if (ulJobNumber == 0)
        ulJobNumber = ulLiveJob;
      if (ulJobNumber != 0)
      {
        pclInstance->Clear_JobData(ulJobNumber, false);
        // Copying again after the clearing keeps the job copy in step with the device; otherwise
        // the rebuild would bring back the old measurements.
        Raw_Copy_Device_Data(pclInstance, ulJobNumber, &d.astJobCopy[1]);
      }
      else
        d.astJobCopy[1].Clear();
    }
  }
  // Runs after the lock is released and forced, so the emptied view is redrawn at once.
  Raw_Update_Views(0, true, 0);
}

// Finds a measurement within the copy's window. iMode 0 gives the last one at or before tTime, 1
// the first at or after it, and other values the nearer of the two. The result is an index into
// clRecords, or -1 if there is none on the wanted side.
int COndavisDoc::Raw_Find_Index(const StructViewJobData &stCopy, qint64 tTime, int iMode)
{
  const CJobRecords &clRecords = stCopy.clRecords;
  int iBefore = -1; // the last at or before tTime
  int iAfter = -1;  // the first at or after tTime
  for (int i = JOB_FIRST_MEASUREMENT; i < clRecords.size(); ++i)
  {
    const StructMonitorFileFormat &stRecord = clRecords.at(i);
    if (!Raw_IsMeasurement(stRecord))
      continue;
    const qint64 tRecord = Raw_TimeOf(stRecord);
    if (tRecord < stCopy.tWindowStart || tRecord > stCopy.tWindowEnd)
      continue;
    // An exact match sets both indices before the loop ends, so each mode returns it. Among equal
    // times the first record is taken.
    if (tRecord <= tTime)
      iBefore = i;
    if (tRecord >= tTime)
    {
      iAfter = i;
      break;
    }
  }
  if (iMode == 1)
    return iAfter;
  if (iMode == 0)
    return iBefore;
  // With a neighbour on just one side that one is the nearest; with none at all the result is -1.
  if (iBefore < 0 || iAfter < 0)
    return iBefore < 0 ? iAfter : iBefore;
  if (iBefore == iAfter)
    return iBefore;
  const qint64 tBefore = tTime - Raw_TimeOf(clRecords.at(iBefore));
  const qint64 tAfter = Raw_TimeOf(clRecords.at(iAfter)) - tTime;
  // Asked for 1100 between 1000 and 1300, the distances are 100 and 200 and the earlier one is
  // returned. It also wins a tie, as in Raw_Prepare_Spectrum.
  return tBefore <= tAfter ? iBefore : iAfter;
}
