/*
 * Walks the stored measurements of one job on a worker thread until a spectrum breaks a tolerance
 * line, the data ends or a stop comes. StartThread ends an earlier run, fills the shared
 * StructSearchThreadData and starts the worker; run() then alternates between polling its events
 * and searching one window. Rows pass from the database through Record_Decode_Frame to
 * Raw_Check_Limits, which fills the hit. The mutex guards message and hit, while the worker reads
 * its parameters without it, so they may change only while no worker runs. The worker ends by
 * emitting its signals and then setting the acknowledgement event.
 */
#include "QSqlSearchThread.h"

#include "QWaitForMultipleObjects.h"
#include "RecordCodec.h"
#include "SQLget.h"
#include "SQLsession.h"
#include "SqlReadWaiting.h"
#include "WorkerThreadStop.h"

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr qint64 tWindow = 30000; // ms
constexpr quint32 ulWindowRows = 1000;
constexpr int iProgressInterval = 80; // ms
// Backward counterpart of SqlNoBound: the position just before (time, largest counter) still has
// every row of that millisecond ahead of it, so the start time itself is searched.
constexpr qint64 llCounterLast = std::numeric_limits<qint64>::max();
} // namespace

struct StructSearchThreadData
{
  QWaitForMultipleObjects clEventsA; // stop, progress request
  QWaitForMultipleObjects clEventsB; // acknowledgement of the end
  int iStop = -1;
  int iProgress = -1;
  int iAck = -1;
  QTimer clTimer;

  StructSearchSettingsData stSettings;
  quint32 ulLocationNr = 0; // of the job searched
  // The position searched next: rows after (tCurrent, llCounter) forward,
  // before it backward, so rows that share a millisecond are all tested.
  qint64 tCurrent = 0;
  qint64 llCounter = SqlNoBound;
  bool bForward = false;
  StructSqlAssignRecordItem stAssign;
  StructSearchLimitLine stUpper{};
  StructSearchLimitLine stLower{};
  std::unique_ptr<StructMonitorFileFormat> pstRecord = std::make_unique<StructMonitorFileFormat>();
  QList<StructSqlMeasureItem> clRows;
  std::unique_ptr<StructSearchHit> pstHit = std::make_unique<StructSearchHit>();
  // Length of the job's stored data in ms; zero makes Raw_Progress report 0 instead of dividing by
  // it.
  qint64 tSpan = 0;

  // ullRun numbers the starts, ullEndedRun is the number of the run that ended last. They are
  // atomic because owner and worker both use them without the mutex.
  std::atomic<quint64> ullRun{0};
  std::atomic<quint64> ullEndedRun{0};

  bool EventsValid() const
  {
    const auto bValid = [](int i) { return i >= 0 && i < QWaitForMultipleObjects::MaxEvents; };
    return bValid(iStop) && bValid(iProgress) && bValid(iAck);
  }
};

namespace
{
// Makes a line without limits. FLT_MAX is skipped by the lower test and no finite value exceeds it
// in the upper one; -1 as first and last bin stands for the whole spectrum.
void Raw_Inactive_Line(StructSearchLimitLine &stLine)
{
  std::memset(static_cast<void *>(&stLine), 0, sizeof(stLine));
  for (float &fValue : stLine.afValues)
    fValue = FLT_MAX;
  stLine.lFirstBin = -1;
  stLine.lLastBin = -1;
}

// Tests the values against one line; true when it is broken. A line that is
// inactive or made for another number of bins is never broken.
bool Raw_Check_Line(StructSearchLimitLine &stLine, const float *pfValues, quint32 ulCount, qint64 tTime, bool bUpper)
{
  // The old result is cleared before any early return, because Raw_Check_Limits copies the
  // violation counts of both lines into the hit even when only one was broken.
  stLine.ulViolations = 0;
  std::memset(stLine.aucViolation, 0, sizeof(stLine.aucViolation));
  if (!stLine.ucActive || stLine.ulBinCount != ulCount)
    return false;
  stLine.tTime = tTime;
  if (ulCount < 2)
    return true; // a single value cannot be placed against a line: counted as broken
  // A first bin beyond the spectrum falls back to bin 0 rather than leaving nothing to test.
  quint32 ulFirst = stLine.lFirstBin < 0 ? 0 : quint32(stLine.lFirstBin);
  if (ulFirst >= ulCount)
    ulFirst = 0;
  // The end bin is exclusive and cut to the spectrum: bins 10 to 20 test 10..19, and with only 15
  // values 10..14. An end at or before the first bin tests nothing, so the line holds.
  const quint32 ulEnd = stLine.lLastBin < 0 ? ulCount : qMin(quint32(stLine.lLastBin), ulCount);
  for (quint32 i = ulFirst; i < ulEnd; ++i)
  {
    const float fLine = stLine.afValues[i];
    const bool bBroken = bUpper ? pfValues[i] > fLine : (fLine > pfValues[i] && fLine != FLT_MAX);
    if (bBroken)
    {
      stLine.aucViolation[i] = 1;
      ++stLine.ulViolations;
    }
  }
  return stLine.ulViolations > 0;
}
} // namespace

QSqlSearchThread::QSqlSearchThread(CSQLsession *pclSession, uint ulHandle, QObject *pclParent)
    : QThread(pclParent), m_pclSession(pclSession), m_ulHandle(ulHandle),
      m_pstData(std::make_unique<StructSearchThreadData>())
{
  // The settings structure must be a registered type so that StartThread can be reached through a
  // queued connection from another thread.
  qRegisterMetaType<StructSearchSettingsData>("StructSearchSettingsData");
  StructSearchThreadData &stData = *m_pstData;
  stData.iStop = stData.clEventsA.CreateEvent(false);
  stData.iProgress = stData.clEventsA.CreateEvent(true);
  stData.iAck = stData.clEventsB.CreateEvent(false);
  stData.clTimer.setInterval(iProgressInterval);
  connect(&stData.clTimer, &QTimer::timeout, this, &QSqlSearchThread::Slot_timeout_progress);
  // The worker emits this signal, and the queued connection moves the stop to the owner's thread,
  // where the timer lives. Example: run 4 ends, but the owner starts run 5 before the queued call
  // arrives; ullRun is then 5 and ullEndedRun 4, so run 5 goes on.
  connect(
      this, &QSqlSearchThread::Signal_Stop_From_Internal, this,
      [this]
      {
        // Only the run that asked for it is stopped, never a newer one.
        if (m_pstData->ullEndedRun == m_pstData->ullRun)
          StopThread();
      },
      Qt::QueuedConnection);
  std::memset(static_cast<void *>(stData.pstHit.get()), 0, sizeof(StructSearchHit));
  Raw_Reset();
}

QSqlSearchThread::~QSqlSearchThread()
{
  // Connections go first, so that signals emitted by the ending worker reach no receiver. The
  // events are closed only after StopThread, because the worker polls and sets them until its end.
  disconnect(this, nullptr, nullptr, nullptr);
  StopThread();
  m_pstData->clEventsA.CloseAllEvents();
  m_pstData->clEventsB.CloseAllEvents();
}

QString QSqlSearchThread::MessageText() const
{
  QMutexLocker clLock(&m_clMutex);
  return m_clstrMessage;
}

StructSearchHit QSqlSearchThread::Hit() const
{
  QMutexLocker clLock(&m_clMutex);
  return *m_pstData->pstHit;
}

void QSqlSearchThread::Raw_Set_Message(const QString &clstrText)
{
  QMutexLocker clLock(&m_clMutex);
  m_clstrMessage = clstrText;
}

// Puts the parameters back to their defaults but leaves message and hit alone: the stop that
// follows a finished search passes through here, and both must still be readable afterwards.
void QSqlSearchThread::Raw_Reset()
{
  QMutexLocker clLock(&m_clMutex);
  StructSearchThreadData &stData = *m_pstData;
  stData.stSettings = StructSearchSettingsData();
  stData.tCurrent = 0;
  stData.llCounter = SqlNoBound;
  stData.bForward = false;
  stData.stAssign = StructSqlAssignRecordItem();
  Raw_Inactive_Line(stData.stUpper);
  Raw_Inactive_Line(stData.stLower);
  stData.clRows.clear();
  stData.tSpan = 0;
}

// ---- slots (owner's thread) -----------------------------------------------------

void QSqlSearchThread::StartThread(StructSearchSettingsData stSearchSettings, uint ulLocationNr,
                                   qlonglong tMSecsSinceEpoch, bool bForwardDirection)
{
  if (!m_pclSession)
  {
    Raw_Set_Message(tr("Error: Can not create internal resources'!"));
    return;
  }
  // StopThread also wipes the parameters through Raw_Reset, so the new ones have to be written
  // after it.
  StopThread();
  StructSearchThreadData &stData = *m_pstData;
  {
    QMutexLocker clLock(&m_clMutex);
    stData.stSettings = stSearchSettings;
    stData.ulLocationNr = ulLocationNr;
    stData.tCurrent = tMSecsSinceEpoch;
    stData.bForward = bForwardDirection;
    stData.llCounter = bForwardDirection ? SqlNoBound : llCounterLast;
    m_clstrMessage.clear();
  }
  if (!stData.EventsValid())
  {
    Raw_Set_Message(tr("Error: Can not create internal resources'!"));
    return;
  }
  // Counted before start(), because run() takes its own number from here.
  ++stData.ullRun;
  stData.clTimer.start();
  start(QThread::InheritPriority);
  if (!isRunning())
  {
    Raw_Set_Message(tr("Error: Can not start thread'!"));
    StopThread();
  }
}

// Also runs after a search that ended by itself, through the queued signal. The reset comes last
// because the worker uses the same fields without holding the mutex.
void QSqlSearchThread::StopThread()
{
  StructSearchThreadData &stData = *m_pstData;
  stData.clTimer.stop();
  StopWorkerThread(*this, stData.clEventsA, stData.iStop, stData.clEventsB);
  Raw_Reset();
}

// Only asks for progress; the worker computes the value itself, since it is the one that moves
// tCurrent.
void QSqlSearchThread::Slot_timeout_progress()
{
  if (isRunning())
    m_pstData->clEventsA.SetEvent(m_pstData->iProgress);
}

// ---- worker -----------------------------------------------------------------------

void QSqlSearchThread::run()
{
  StructSearchThreadData &stData = *m_pstData;
  const quint64 ullRun = stData.ullRun;
  const quint32 ulAssignRecordNr = stData.stSettings.ulLineJobNr;
  {
    QMutexLocker clLock(&m_clMutex);
    std::memset(static_cast<void *>(stData.pstHit.get()), 0, sizeof(StructSearchHit));
  }

  QString clstrError;
  bool bStopped = false;
  // The assignment's row is needed first: its data span limits the start position and scales the
  // progress. A failure or a stop skips the search but still goes through the closing signals
  // below.
  bool bReady = Raw_Read_Waiting(
      [&](CSQLget &clReader)
      { return clReader.GetList_AssignRecord_Nr(stData.ulLocationNr, ulAssignRecordNr, stData.stAssign); },
      clstrError, &bStopped);
  if (!bReady && !bStopped)
    Raw_Set_Message(tr("Error while searching: %1").arg(clstrError));

  if (bReady)
  {
    // A start beyond the stored data ends at once; one before it begins at
    // its edge. A measurement at the very edge is still searched.
    const qint64 tDataStart = stData.stAssign.DataStart;
    const qint64 tDataEnd = stData.stAssign.DataEnd;
    // Example with data from 1000 to 5000: forward from 6000 ends here and forward from 200 begins
    // at 1000, while backward from 200 ends here and backward from 6000 begins at 5000.
    if (stData.bForward ? stData.tCurrent > tDataEnd : stData.tCurrent < tDataStart)
    {
      Raw_Set_Message(tr("I cannot find any further measurements..."));
      bReady = false;
    }
    else if (stData.bForward && stData.tCurrent < tDataStart)
      stData.tCurrent = tDataStart;
    else if (!stData.bForward && stData.tCurrent > tDataEnd)
      stData.tCurrent = tDataEnd;
    stData.tSpan = tDataEnd >= tDataStart ? tDataEnd - tDataStart : tDataStart - tDataEnd;
  }

  if (bReady)
  {
    const StructSearchSettingsData &stSettings = stData.stSettings;
    // The bin range counts only when both ends are set; with either at 0 the whole spectrum is
    // compared.
    const bool bRange = stSettings.ulCompareFirstBin != 0 && stSettings.ulCompareEndBin != 0;
    for (const bool bUpper : {true, false})
    {
      StructSearchLimitLine &stLine = bUpper ? stData.stUpper : stData.stLower;
      if (bUpper ? stSettings.UpperLine_Active : stSettings.LowerLine_Active)
        Raw_Build_ToleranceLine(&stLine, &stSettings, bUpper);
      else
        Raw_Inactive_Line(stLine);
      // Set after the line is made, because Raw_Inactive_Line resets both bins. The cut to
      // INT32_MAX keeps a huge setting from turning negative, which would be read as no range.
      stLine.lFirstBin = bRange ? qint32(qMin<quint32>(stSettings.ulCompareFirstBin, INT32_MAX)) : -1;
      stLine.lLastBin = bRange ? qint32(qMin<quint32>(stSettings.ulCompareEndBin, INT32_MAX)) : -1;
    }
    for (;;)
    {
      // A wait of 0 ms only polls: a time-out means that no request is pending and the next window
      // may be searched.
      const int iEvent = stData.clEventsA.Wait(0);
      if (iEvent == QWaitForMultipleObjects::Wait_TimeOut)
      {
        if (Raw_Search_Window())
          break;
        continue;
      }
      if (iEvent == stData.iProgress)
      {
        emit Signal_StatusBar_progressBar(m_ulHandle, Raw_Progress());
        continue;
      }
      break; // stop, or the set failed
    }
  }

  // Must be stored before the stop signal is emitted, since the handler in the owner's thread
  // compares it with ullRun.
  stData.ullEndedRun = ullRun;
  const StructSearchHit &stHit = *stData.pstHit;
  emit Signal_Stop_From_Internal();
  emit Signal_StatusBar_progressBar(m_ulHandle, -1);
  emit Signal_SearchThread_Message(m_ulHandle, MessageText(), true);
  emit Signal_SearchThread_Result(stHit.lFound ? stHit.tTime : -1);
  // Set last, so whoever waits for the acknowledgement knows that all closing signals have been
  // emitted.
  stData.clEventsB.SetEvent(stData.iAck);
}

// Hands one read attempt and two hooks to SqlRead_Waiting and maps its result: done gives true,
// stopped sets pbStopped, the rest is a failure described by clstrError.
bool QSqlSearchThread::Raw_Read_Waiting(const std::function<bool(CSQLget &)> &fnRead, QString &clstrError,
                                        bool *pbStopped)
{
  StructSearchThreadData &stData = *m_pstData;
  clstrError.clear();
  StructSqlWaitHooks stHooks;
  stHooks.fnSayWaiting = [this]() { emit Signal_SearchThread_Message(m_ulHandle, SqlWait_Text(), false); };
  // Progress is served while waiting; a stop (or a failed set) ends it.
  stHooks.fnWait = [&](int iMs)
  {
    return SqlWait_OnEvents(stData.clEventsA, iMs,
                            [&](int iEvent)
                            {
                              if (iEvent != stData.iProgress)
                                return false;
                              emit Signal_StatusBar_progressBar(m_ulHandle, Raw_Progress());
                              return true;
                            });
  };
  const EnumSqlWait eResult = SqlRead_Waiting(
      [&](bool &bBusy)
      {
        // Held for a single attempt only; the lock ends with this lambda, so the session is free
        // for others during the waits.
        QMutexLocker clLock(&m_pclSession->Mutex());
        CSQLget *pclReader = m_pclSession->Reader();
        if (!pclReader)
        {
          clstrError = tr("No SQL-DB open!");
          return false;
        }
        // Cleared before the read so that LastBusy and LastError speak of this read alone, and
        // again after the text is copied, so the next user of the shared reader does not find it.
        pclReader->ClearLastError();
        const bool bOk = fnRead(*pclReader);
        bBusy = !bOk && pclReader->LastBusy();
        clstrError = bOk ? QString() : pclReader->LastError();
        pclReader->ClearLastError();
        return bOk;
      },
      stHooks);
  *pbStopped = eResult == SqlWait_Stopped;
  return eResult == SqlWait_Done;
}

// Distance from the edge where the search direction begins, in thousandths of the span: 50000 ms
// into a span of 200000 ms gives 250. tCurrent can run past the data, hence the clamp; 1000 is
// never reported.
int QSqlSearchThread::Raw_Progress() const
{
  const StructSearchThreadData &stData = *m_pstData;
  if (stData.tSpan == 0)
    return 0;
  const qint64 tReference = stData.bForward ? stData.stAssign.DataStart : stData.stAssign.DataEnd;
  const double dDistance = std::fabs(double(stData.tCurrent) - double(tReference));
  const long long llProgress = std::llround(1000.0 / double(stData.tSpan) * dDistance);
  return int(std::clamp<long long>(llProgress, 0, 999));
}

// Loops only across empty windows. Once a window had rows it returns, hit or not, so that run()
// can look at its events before the next one.
bool QSqlSearchThread::Raw_Search_Window()
{
  StructSearchThreadData &stData = *m_pstData;
  const bool bForward = stData.bForward;
  const quint32 ulLocationNr = stData.stAssign.LocationNr;
  const quint32 ulAssignRecordNr = stData.stSettings.ulLineJobNr;
  const qint64 tDataStart = stData.stAssign.DataStart;
  const qint64 tDataEnd = stData.stAssign.DataEnd;
  for (;;)
  {
    // Both ends belong to the window: forward from 100000 it covers 100000 to 129999 and the next
    // begins at 130000; backward it covers 70001 to 100000 and the next begins at 70000.
    const qint64 tBound = bForward ? stData.tCurrent + (tWindow - 1) : stData.tCurrent - (tWindow - 1);
    QString clstrError;
    bool bStopped = false;
    stData.clRows.clear();
    const bool bQuery = Raw_Read_Waiting(
        [&](CSQLget &clReader)
        {
          return clReader.GetList_Measurement_Page(stData.clRows, stData.tCurrent, stData.llCounter, tBound,
                                                   ulWindowRows, ulLocationNr, ulAssignRecordNr, bForward);
        },
        clstrError, &bStopped);
    if (bStopped)
      return true;

    if (!stData.clRows.isEmpty())
    {
      // A full page may have left rows of the window unread, so the position goes to the last row
      // and its counter instead of a whole window on. The position moves before the rows are
      // tested.
      if (quint32(stData.clRows.size()) >= ulWindowRows)
      {
        // The rest of the window, from behind the last row tested.
        stData.tCurrent = stData.clRows.last().MeasureTime;
        stData.llCounter = stData.clRows.last().MeasureCounter;
      }
      else
      {
        stData.tCurrent += bForward ? tWindow : -tWindow;
        stData.llCounter = bForward ? SqlNoBound : llCounterLast;
      }
      for (const StructSqlMeasureItem &stRow : std::as_const(stData.clRows))
      {
        StructMonitorFileFormat &stRecord = *stData.pstRecord;
        const uint32_t ulUsed =
            Record_Decode_Frame(stRecord, reinterpret_cast<const uint8_t *>(stRow.MeasureData.constData()),
                                uint32_t(stRow.MeasureData.size()));
        // A frame that can't be decoded or is no measurement is skipped and the search goes on.
        // The text is set only once and gives way to the final message or, on a hit, to an empty
        // one.
        if (!Record_Result_IsOk(ulUsed) || stRecord.eKind != MonitorFileFormat_Measurement)
        {
          if (MessageText().isEmpty())
            Raw_Set_Message(tr("Message data corrupt!"));
          continue;
        }
        if (Raw_Check_Limits(stRecord.stMeasurement))
        {
          Raw_Set_Message(QString());
          return true;
        }
      }
      return false;
    }
    if (!bQuery)
    {
      Raw_Set_Message(tr("Error while searching: %1").arg(clstrError));
      return true;
    }

    // An empty window: the next stored measurement, in one query however
    // long the gap.
    qint64 tNext = SqlNoBound;
    // The window already reached the edge of the stored data, so asking for a further measurement
    // is pointless.
    if (bForward ? tBound >= tDataEnd : tDataStart >= tBound)
      break;
    const bool bFound = Raw_Read_Waiting(
        [&](CSQLget &clReader)
        {
          return bForward ? clReader.Next_Time(tNext, tBound, ulLocationNr, ulAssignRecordNr)
                          : clReader.Previous_Time(tNext, tBound, ulLocationNr, ulAssignRecordNr);
        },
        clstrError, &bStopped);
    if (bStopped)
      return true;
    if (!bFound || tNext < 1)
      break;
    // Jumps straight to the measurement found and reads again: a gap of a week costs one query
    // instead of 20160 empty windows of 30 s.
    stData.tCurrent = tNext;
    stData.llCounter = bForward ? SqlNoBound : llCounterLast;
  }
  Raw_Set_Message(tr("I cannot find any further measurements..."));
  return true;
}

bool QSqlSearchThread::Raw_Check_Limits(const StructMonitorMeasurement &stMeasurement)
{
  StructSearchThreadData &stData = *m_pstData;
  if (stMeasurement.ucSubKind < MeasurementSubKind_SpectrumAvg ||
      stMeasurement.ucSubKind > MeasurementSubKind_SpectrumFind)
    return false;
  const StructMeasurementSpectrum &stSpectrum = stMeasurement.stSpectrum;
  // Lines and hit hold SEARCH_LINE_BINS values, so a longer spectrum is cut. Raw_Check_Line
  // compares this cut count with the line's bin count.
  const quint32 ulCount = qMin<quint32>(stSpectrum.ulValueCount, SEARCH_LINE_BINS);
  const qint64 tTime = stMeasurement.tMeasureTime;
  // Both lines are tested before deciding, so a hit reports the violations of each and not just of
  // the first one broken.
  const bool bUpper = Raw_Check_Line(stData.stUpper, stSpectrum.afValues, ulCount, tTime, true);
  const bool bLower = Raw_Check_Line(stData.stLower, stSpectrum.afValues, ulCount, tTime, false);
  if (!bUpper && !bLower)
    return false;

  QMutexLocker clLock(&m_clMutex);
  StructSearchHit &stHit = *stData.pstHit;
  stHit.lFound = 1;
  stHit.ulAssignRecordNr = stData.stSettings.ulLineJobNr;
  stHit.tTime = tTime;
  // The hit keeps its own copy, because Raw_Reset clears the settings as soon as the search is
  // stopped.
  stHit.stSettings = stData.stSettings;
  stHit.ulUpperViolations = stData.stUpper.ulViolations;
  stHit.ulLowerViolations = stData.stLower.ulViolations;
  stHit.ulUpperCount = stData.stUpper.ulViolations ? ulCount : 0;
  stHit.ulLowerCount = stData.stLower.ulViolations ? ulCount : 0;
  // Writes all bins of both arrays; FLT_MAX marks those without a violation, including the ones
  // beyond the spectrum.
  for (quint32 i = 0; i < SEARCH_LINE_BINS; ++i)
  {
    const bool bInside = i < ulCount;
    stHit.afUpperValues[i] =
        bInside && stHit.ulUpperCount && stData.stUpper.aucViolation[i] ? stData.stUpper.afValues[i] : FLT_MAX;
    stHit.afLowerValues[i] =
        bInside && stHit.ulLowerCount && stData.stLower.aucViolation[i] ? stSpectrum.afValues[i] : FLT_MAX;
  }
  return true;
}
