// The measurement search from the document's side: the shown measurement and
// the live cache are compared here, stored measurements by the search thread.
#include "OndavisDocData.h"
#include "QVirtualDeviceInstance.h"
#include "ShownNumbers.h"
#include "SpectrumAnalysis.h"

#include <QDateTime>
#include <cfloat>
#include <cstring>
#include <limits>

namespace
{
constexpr int JOB_FIRST_MEASUREMENT = 4; // header, assignment, record configuration, SDR information

// Marks the bins of the measurement that break the line within its compare
// range; the number of them.
quint32 Raw_Compare_Line(StructSearchLimitLine &stLine, const StructMonitorMeasurement &stMeasurement, bool bUpper)
{
  const quint32 ulCount = stMeasurement.stSpectrum.ulValueCount;
  stLine.ulViolations = 0;
  // A line built for another number of bins is not compared, as its values would not match the
  // bins. The violation count is already 0 by then, so such a line reads as not broken.
  if (!stLine.ucActive || ulCount != stLine.ulBinCount || ulCount > quint32(SEARCH_LINE_BINS))
    return 0;
  // A negative bin number means an open end: the first becomes 0 and the last the bin count. The
  // last bin is exclusive, so 10 and 20 compare bins 10 to 19. A first bin beyond the spectrum
  // falls back to 0.
  quint32 ulFirst = stLine.lFirstBin < 0 ? 0 : quint32(stLine.lFirstBin);
  if (ulCount < ulFirst)
    ulFirst = 0;
  const quint32 ulEnd = stLine.lLastBin < 0 ? ulCount : qMin(ulCount, quint32(stLine.lLastBin));
  std::memset(stLine.aucViolation, 0, sizeof(stLine.aucViolation));
  const float *pfValues = stMeasurement.stSpectrum.afValues;
  quint32 ulViolations = 0;
  for (quint32 i = ulFirst; i < ulEnd; ++i)
  {
    const float fLine = stLine.afValues[i];
    // FLT_MAX stands for no limit at this bin. The upper test needs no exception, since no finite
    // level lies above it, but without one the lower test would mark every such bin. A level equal
    // to the line does not break it.
    const bool bBroken = bUpper ? pfValues[i] > fLine : (fLine != FLT_MAX && fLine > pfValues[i]);
    stLine.aucViolation[i] = bBroken ? 1 : 0;
    ulViolations += bBroken ? 1 : 0;
  }
  stLine.ulViolations = ulViolations;
  stLine.tTime = stMeasurement.tMeasureTime;
  return ulViolations;
}
} // namespace

// Brings both tolerance lines up to date and must run before Raw_Compare_Lines. Index 0 is the
// upper line and index 1 the lower, and a line switched off is reset so that it can not report old
// limits.
void COndavisDoc::Raw_Build_Lines()
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  StructSearchSettingsData &stSettings = d.stSettings.stSearch.stSettings;
  const quint32 ulShownJob = d.astView[ActiveView()].stJobCfg.stAssignRecord.AssignRecordNr;
  // ulLineJobNr names the job the point lists were made for. After a change of job the points are
  // made anew before the lines are drawn from them.
  if (ulShownJob != stSettings.ulLineJobNr)
    Raw_Build_ToleranceLines(3);
  for (int iLine = 0; iLine < 2; ++iLine)
  {
    const bool bUpper = iLine == 0;
    StructSearchLimitLine &stLine = d.astToleranceLine[iLine];
    if (bUpper ? stSettings.UpperLine_Active : stSettings.LowerLine_Active)
      Raw_Build_ToleranceLine(&stLine, &stSettings, bUpper);
    else
      Analysis_ResetLine(stLine);
  }
  // The comparison is limited to the range the operator selected in the spectrum view.
  Raw_Set_CompareRange(d.stRssiTime.ullSelectStart, d.stRssiTime.ullSelectStop);
}

// Leaves the details of a hit in stSearchHit for Raw_Search_Cached and Raw_Show_SearchHit. Without
// a hit only lFound is cleared and the other fields keep their earlier contents, so lFound must be
// checked first. A record that is no spectrum leaves stSearchHit untouched.
bool COndavisDoc::Raw_Compare_Lines(const StructMonitorMeasurement &stMeasurement, QList<qint64> *pclHits)
{
  if (!m_pData || !Analysis_IsSpectrum(stMeasurement))
    return false;
  StructDocData &d = *m_pData;
  // Both lines are compared even when the first is already broken, because the hit reports the
  // counts of both.
  const quint32 ulAbove = Raw_Compare_Line(d.astToleranceLine[0], stMeasurement, true);
  const quint32 ulBelow = Raw_Compare_Line(d.astToleranceLine[1], stMeasurement, false);
  StructSearchHit &stHit = d.stSearchHit;
  if (ulAbove == 0 && ulBelow == 0)
  {
    stHit.lFound = 0;
    return false;
  }
  if (pclHits)
    pclHits->append(stMeasurement.tMeasureTime);
  const StructSearchSettingsData &stSettings = d.stSettings.stSearch.stSettings;
  const quint32 ulCount = qMin(stMeasurement.stSpectrum.ulValueCount, quint32(SEARCH_LINE_BINS));
  stHit.lFound = 1;
  stHit.tTime = stMeasurement.tMeasureTime;
  stHit.ulAssignRecordNr = stSettings.ulLineJobNr;
  stHit.stSettings = stSettings;
  // Both arrays start as FLT_MAX, so a bin that broke no limit can be told from one that holds a
  // level.
  std::fill(std::begin(stHit.afUpperValues), std::end(stHit.afUpperValues), FLT_MAX);
  std::fill(std::begin(stHit.afLowerValues), std::end(stHit.afLowerValues), FLT_MAX);
  const StructSearchLimitLine &stUpper = d.astToleranceLine[0];
  const StructSearchLimitLine &stLower = d.astToleranceLine[1];
  stHit.ulUpperViolations = ulAbove;
  stHit.ulUpperCount = ulAbove != 0 ? ulCount : 0;
  stHit.ulLowerViolations = ulBelow;
  stHit.ulLowerCount = ulBelow != 0 ? ulCount : 0;
  // Each broken bin keeps the lower of the two levels: the limit itself where the upper line is
  // exceeded, the measured level where it falls below the lower line.
  for (quint32 i = 0; i < ulCount; ++i)
  {
    if (ulAbove != 0 && stUpper.aucViolation[i])
      stHit.afUpperValues[i] = stUpper.afValues[i];
    if (ulBelow != 0 && stLower.aucViolation[i])
      stHit.afLowerValues[i] = stMeasurement.stSpectrum.afValues[i];
  }
  return true;
}

// Walks the copied live records from the measurement nearest to tTime and returns the time of the
// next hit, or -1. The lines must be built before, and Raw_Search_Step holds the mutex around both
// calls.
qint64 COndavisDoc::Raw_Search_Cached(qint64 tTime, bool bForward)
{
  if (!m_pData)
    return -1;
  const StructViewJobData &stCopy = m_pData->astJobCopy[1];
  const auto &clRecords = stCopy.clRecords;
  if (clRecords.size() < JOB_FIRST_MEASUREMENT || clRecords.at(0).eKind != MonitorFileFormat_Header ||
      clRecords.at(1).eKind != MonitorFileFormat_AssignRecord || clRecords.at(2).eKind != MonitorFileFormat_RecordCfg ||
      clRecords.at(3).eKind != MonitorFileFormat_SdrInfo)
    return -1;
  // The measurement nearest to tTime, scanning from the oldest.
  int iNearest = -1;
  qint64 llBest = std::numeric_limits<qint64>::max();
  for (int i = JOB_FIRST_MEASUREMENT; i < clRecords.size(); ++i)
  {
    if (clRecords.at(i).eKind != MonitorFileFormat_Measurement)
      continue;
    const qint64 llDistance = Raw_AbsDiff64(clRecords.at(i).stMeasurement.tMeasureTime, tTime);
    // The early end relies on records in order of time. At equal distance the later one wins: with
    // 100, 200 and 300 and a tTime of 150, the scan picks 200 and stops at 300.
    if (llDistance > llBest)
      break;
    llBest = llDistance;
    iNearest = i;
  }
  if (iNearest < 0)
    return -1;
  const int iStep = bForward ? 1 : -1;
  // Starting one step beyond the nearest record keeps the shown measurement from being found
  // again. The walk ends at either end of the list and does not wrap around.
  for (int i = iNearest + iStep; i >= JOB_FIRST_MEASUREMENT && i < clRecords.size(); i += iStep)
  {
    const StructMonitorFileFormat &stRecord = clRecords.at(i);
    if (stRecord.eKind == MonitorFileFormat_Measurement && Raw_Compare_Lines(stRecord.stMeasurement, nullptr))
      return m_pData->stSearchHit.tTime;
  }
  return -1;
}

// The counts in the text come from the latest comparison, so this must be called before another
// measurement is compared.
void COndavisDoc::Raw_Show_SearchHit(qint64 tTime)
{
  if (!m_pData)
    return;
  const StructSearchHit &stHit = m_pData->stSearchHit;
  QString clstrText =
      tr("Found measurement at %1")
          .arg(Shown_Time(QDateTime::fromMSecsSinceEpoch(tTime, Qt::UTC), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
  if (stHit.lFound == 1)
  {
    if (stHit.ulUpperViolations != 0)
      clstrText += tr(", %1 tabs are above the upper tolerance limit").arg(stHit.ulUpperViolations);
    if (stHit.ulLowerViolations != 0)
      clstrText += tr(", %1 tabs are below the lower tolerance limit").arg(stHit.ulLowerViolations);
    clstrText += tr(".");
  }
  // Raw_Search_Step compares this counter before and after an update of the views to see whether
  // the hit was already reported.
  ++m_pData->ulSearchHitReports;
  emit Signal_StatusBar_showMessage(clstrText, 0);
}

// Moves to the next hit in one of two ways: the live view searches its copied records at once,
// while stored measurements are left to the search thread, which works on after this method
// returns.
void COndavisDoc::Raw_Search_Step(bool bForward)
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  const int iView = ActiveView();
  // Lines of another job say nothing about the shown one, so the step becomes a new start.
  if (d.astView[iView].stJobCfg.stAssignRecord.AssignRecordNr != d.stSettings.stSearch.stSettings.ulLineJobNr)
  {
    Slot_Search_Start();
    return;
  }
  if (iView == 1)
  {
    qint64 tFound = -1;
    {
      QMutexLocker clLock(&m_clMutex);
      Raw_Build_Lines();
      tFound = Raw_Search_Cached(d.astView[1].stItem.MeasureTime, bForward);
    }
    if (tFound <= 0)
    {
      emit Signal_StatusBar_showMessage(tr("No further measurements were found."), 0);
      return;
    }
    // The preparation compares the measurement it shows and reports the hit;
    // the hit is named here only when it did not.
    const quint32 ulReports = d.ulSearchHitReports;
    Raw_Update_Views(tFound, true, 0);
    if (d.ulSearchHitReports == ulReports)
      Raw_Show_SearchHit(tFound);
    return;
  }
  StructSearchSettingsData stSettings;
  qint64 tShown = 0;
  quint32 ulLocationNr = 0;
  {
    // Settings, time and location are read together under the lock, and the thread is started
    // after its release.
    QMutexLocker clLock(&m_clMutex);
    Raw_Set_CompareRange(d.stRssiTime.ullSelectStart, d.stRssiTime.ullSelectStop);
    stSettings = d.stSettings.stSearch.stSettings;
    tShown = d.astView[0].stItem.MeasureTime;
    ulLocationNr = d.astView[0].stItem.LocationNr;
  }
  // One millisecond past the shown time leaves the shown measurement out: from 5000 the search
  // begins at 5001 forwards or at 4999 backwards.
  d.clSearchThread.StartThread(stSettings, ulLocationNr, bForward ? tShown + 1 : tShown - 1, bForward);
  const bool bSearching = d.clSearchThread.isRunning();
  // A thread that is not running right after the start has its message shown in the status bar.
  // The status signal goes out in both cases.
  if (!bSearching)
    emit Signal_StatusBar_showMessage(d.clSearchThread.MessageText(), 0);
  emit Signal_SearchThread_Status(bSearching);
}

// First settles which lines apply to the shown job, then makes sure that there is a job to search
// and a live one is frozen, and last compares the shown measurement. It does not move to another
// measurement; that is left to Raw_Search_Step.
void COndavisDoc::Slot_Search_Start()
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  const int iView = ActiveView();
  {
    QMutexLocker clLock(&m_clMutex);
    const quint32 ulShownJob = d.astView[iView].stJobCfg.stAssignRecord.AssignRecordNr;
    StructSearchEventData &stSearch = d.stSettings.stSearch;
    if (ulShownJob != stSearch.stSettings.ulLineJobNr)
    {
      // A search saved for the shown job comes back with its lines.
      bool bLoaded = false;
      for (const StructEventList &stEntry : std::as_const(d.clEventList))
      {
        if (stEntry.stEventCfg.EventCfgType != EventCfgType_SpectrumTolerance ||
            stEntry.stAssignEvent.AssignRecordNr != ulShownJob)
          continue;
        StructSearchEventData stLoaded;
        bLoaded = Raw_Take_SearchEvent(stEntry, stLoaded);
        if (bLoaded)
          stSearch = stLoaded;
        // Only the first saved search of the job is tried, even if it can not be loaded.
        break;
      }
      // A saved search without points loads with ulLineJobNr 0 and still needs lines made from the
      // spectrum.
      if (!bLoaded || stSearch.stSettings.ulLineJobNr == 0)
        Raw_Build_ToleranceLines(3);
    }
  }
  d.bSearchActive = true;
  if (iView == 1)
  {
    quint32 ulDeviceNr = 0;
    quint32 ulJobNr = 0;
    Raw_Get_LiveJob(ulDeviceNr, ulJobNr);
    if (m_ulSelectedJob == 0 || m_ulEditedDevice != 0)
    {
      d.bSearchActive = false;
      return;
    }
    QVirtualDeviceInstance *pclInstance = Raw_Get_Device(ulDeviceNr);
    if (!pclInstance || !pclInstance->Is_JobFrozen(ulJobNr))
    {
      Raw_Set_Freeze(1);
      // Remembers that the search froze the job. A job that was frozen before is not marked, so
      // Raw_Drop_Search leaves it frozen.
      d.bSearchFroze = true;
    }
  }
  else if (d.astView[0].stJobCfg.stAssignRecord.AssignRecordNr == 0)
  {
    d.bSearchActive = false;
    return;
  }
  bool bHit = false;
  qint64 tShown = 0;
  {
    QMutexLocker clLock(&m_clMutex);
    Raw_Build_Lines();
    const StructViewData &stSet = d.astView[iView];
    tShown = stSet.stItem.MeasureTime;
    bHit = stSet.stRecord.eKind == MonitorFileFormat_Measurement &&
           Raw_Compare_Lines(stSet.stRecord.stMeasurement, nullptr);
  }
  if (bHit)
    Raw_Show_SearchHit(tShown);
  emit Signal_ToolBar_Visible_Search(true);
  emit Signal_ViewMeasurement_Update();
}

void COndavisDoc::Raw_Drop_Search()
{
  if (!m_pData || !m_pData->bSearchActive)
    return;
  // Read before the search is ended, so the decision to unfreeze rests on the state the search ran
  // with.
  const bool bFroze = m_pData->bSearchFroze;
  Slot_Search_End(false);
  if (bFroze)
    Raw_Set_Freeze(0);
}

// Without an active search the first press only starts one at the shown measurement; the next
// press steps on. Slot_Search_Previous does the same.
void COndavisDoc::Slot_Search_Next()
{
  if (m_pData && m_pData->bSearchActive)
    Raw_Search_Step(true);
  else
    Slot_Search_Start();
}

void COndavisDoc::Slot_Search_Previous()
{
  if (m_pData && m_pData->bSearchActive)
    Raw_Search_Step(false);
  else
    Slot_Search_Start();
}
