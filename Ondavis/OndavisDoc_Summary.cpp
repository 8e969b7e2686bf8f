// Summaries of stored data: the range tools' requests built on a worker
// thread and shown as the database view's result.
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "SQLdriver.h"
#include "SummaryThread.h"

#include <cstring>

// Builds a summary of a stored time and frequency range on a worker thread and shows it in the
// tool slot of view 0. Raw_Start_Summary returns an empty string once the thread is started,
// otherwise the reason for the refusal. The thread's finished signal leads to
// Raw_Summary_Finished, which takes over the accumulator and has Raw_Show_Summary make the
// requested display from it. The accumulator is kept, so another kind can be made without a new
// run. While m_lSummaryKind is nonzero, Raw_Update_Views leaves the slot alone; Raw_Drop_Summary
// ends that state.
QString COndavisDoc::Raw_Start_Summary(quint64 ullFreqStart, quint64 ullFreqStop, qint64 tStart, qint64 tEnd,
                                       qint32 lKind)
{
  if (!m_pData)
    return tr("No Instance");
  if (m_pclSummaryThread)
    return tr("A summary is being built already.");
  if (lKind != MeasResult_Spectrum && lKind != MeasResult_RssiTime && lKind != MeasResult_Density)
    return tr("Unknown summary.");
  StructDocData &d = *m_pData;
  StructSummaryRange stRange;
  QString clstrDatabase;
  {
    // The thread works on copies of the range and the database name, so both locks are held just
    // for this block. The document mutex is taken first, the SQL mutex inside it.
    QMutexLocker clLock(&m_clMutex);
    const StructViewData &stSet = d.astView[0];
    stRange.ulLocationNr = stSet.stItem.LocationNr;
    stRange.ulAssignRecordNr = stSet.stItem.AssignRecordNr;
    const StructMonitorRecordCfg &stCfg = stSet.stJobCfg.stRecordCfg;
    // The name may fill its array without a terminator, so the length is bounded by the array
    // size.
    stRange.clstrRecordName = QString::fromUtf8(stCfg.szName, qsizetype(strnlen(stCfg.szName, sizeof stCfg.szName)));
    QMutexLocker clSqlLock(&d.clSql.Mutex());
    if (d.clSql.IsOpen() && d.clSql.Driver())
      clstrDatabase = d.clSql.Driver()->databaseName();
  }
  if (stRange.ulLocationNr == 0 || stRange.ulAssignRecordNr == 0)
    return tr("No stored measurement is shown.");
  if (clstrDatabase.isEmpty())
    return tr("No database is open.");
  if (tEnd < tStart)
    return tr("Range is invalid!");
  stRange.tStart = tStart;
  stRange.tEnd = tEnd;
  stRange.ullFreqStart = qMin(ullFreqStart, ullFreqStop);
  stRange.ullFreqStop = qMax(ullFreqStart, ullFreqStop);

  m_lSummaryRequested = lKind;
  m_pclSummaryThread = new CSummaryThread(this, clstrDatabase, stRange);
  connect(m_pclSummaryThread, &CSummaryThread::Signal_Progress, this, &COndavisDoc::Signal_Summary_Progress,
          Qt::QueuedConnection);
  // finished is emitted from the worker thread; the queued connection moves the handling into the
  // document's own thread.
  connect(m_pclSummaryThread, &QThread::finished, this, &COndavisDoc::Raw_Summary_Finished, Qt::QueuedConnection);
  m_pclSummaryThread->start(QThread::LowPriority);
  return QString();
}

void COndavisDoc::Raw_Cancel_Summary()
{
  if (m_pclSummaryThread)
    m_pclSummaryThread->Cancel();
}

void COndavisDoc::Raw_Summary_Finished()
{
  CSummaryThread *pclThread = m_pclSummaryThread;
  if (!pclThread)
    return;
  m_pclSummaryThread = nullptr;
  // finished is emitted shortly before the thread has really ended, so wait() comes before its
  // results are taken and it is deleted.
  pclThread->wait();
  QString clstrMessage = pclThread->Error();
  std::unique_ptr<CSummaryAccumulator> pclSummary = pclThread->Take();
  pclThread->deleteLater();
  if (clstrMessage.isEmpty() && pclSummary)
  {
    if (pclSummary->Taken() == 0)
      clstrMessage = tr("No measurements stored in the chosen range.");
    else
    {
      m_pclSummary = std::move(pclSummary);
      if (!Raw_Show_Summary(m_lSummaryRequested))
        clstrMessage = tr("The summary can not be shown.");
    }
  }
  emit Signal_Summary_Ended(clstrMessage);
}

bool COndavisDoc::Raw_Show_Summary(qint32 lKind)
{
  if (!m_pData || !m_pclSummary)
    return false;
  StructDocData &d = *m_pData;
  bool bMade = false;
  {
    QMutexLocker clLock(&m_clMutex);
    StructMeasResult &stTool = d.astView[0].astResult[VIEW_DATA_TOOL];
    switch (lKind)
    {
    case MeasResult_Spectrum:
      bMade = m_pclSummary->MakeHold(stTool);
      break;
    case MeasResult_RssiTime:
      bMade = m_pclSummary->MakeLevelOverTime(stTool);
      break;
    case MeasResult_Density:
      bMade = m_pclSummary->MakeDensity(stTool, m_clSummaryLevels);
      break;
    default:
      break;
    }
    // A failed attempt sets the kind back to 0, so the next Raw_Update_Views may fill the slot
    // with the normal tool again.
    m_lSummaryKind = bMade ? lKind : 0;
    if (!bMade)
      stTool.Clear();
  }
  emit Signal_ViewMeasurementResult_Update(true);
  return bMade;
}

void COndavisDoc::Raw_Drop_Summary()
{
  if (m_lSummaryKind == 0)
    return;
  // The kind must be 0 before Raw_Update_Views runs below, or that call would still skip the tool
  // slot.
  m_lSummaryKind = 0;
  m_pclSummary.reset();
  if (m_pData)
  {
    QMutexLocker clLock(&m_clMutex);
    m_pData->astView[0].astResult[VIEW_DATA_TOOL].Clear();
  }
  m_clSummaryLevels.clear();
  if (m_pData && ActiveView() == 0)
    Raw_Update_Views(0, true, 0);
  emit Signal_ViewMeasurementResult_Update(true);
}
