#include "COndavisLoadThread.h"

#include "CCardevoFileFormat.h"
#include "CountText.h"
#include "QWaitForMultipleObjects.h"
#include "SQLadd.h"
#include "SQLsession.h"
#include "WorkerThreadStop.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <array>
#include <atomic>
#include <cstring>

namespace
{
// The file reader with its read-state flags (read to the end, damage
// skipped, unknown content skipped) by themselves: the read status marks an
// open file with bits that overlap them. Measurements are stored as the
// frames they were read from, so their levels are not decoded.
class CLoadFileReader : public CCardevoFileFormat
{
public:
  CLoadFileReader() { Set_Read_Option(CARDEVO_OPTION_FRAMES_KEPT, 1); }
  quint64 ReadStateFlags() const
  {
    return m_stReadState.bOpen
               ? (m_stReadState.ullStatus & (CARDEVO_STATUS_END | CARDEVO_STATUS_DAMAGED | CARDEVO_STATUS_SKIPPED))
               : 0;
  }
};

static_assert(CARDEVO_STATUS_END == SqlLoad_ReadToEnd && CARDEVO_STATUS_DAMAGED == SqlLoad_Corrupt &&
                  CARDEVO_STATUS_SKIPPED == SqlLoad_Unknown,
              "the reader's flags are stored as load flags");

template <size_t N> QString Raw_Text(const char (&szField)[N])
{
  return QString::fromUtf8(szField, qsizetype(strnlen(szField, N)));
}

constexpr int iRecordsPerStep = 52;
constexpr int iProgressInterval = 80; // ms
} // namespace

struct StructLoadThreadData
{
  QWaitForMultipleObjects clEventsA; // stop, progress request
  QWaitForMultipleObjects clEventsB; // acknowledgement of the end
  int iStop = -1;
  int iProgress = -1;
  int iAck = -1;
  QStringList clPending;
  QString clstrFile;
  CLoadFileReader clReader;
  CVirtualMonitorFileFormat *pclReader = nullptr;
  bool bExternal = false;
  std::unique_ptr<StructMonitorFileFormat> pstRecord = std::make_unique<StructMonitorFileFormat>();
  StructSqlImportFile stImport;
  // Records stored of each kind, for the file being imported.
  std::array<quint32, 16> aulCounts{};
  bool bTransaction = false;
  // A step that found the database locked by another program, tried again
  // from clBusyClock's tNextTry on.
  enum EnumWait
  {
    Wait_None,
    Wait_Begin,  // the file's transaction
    Wait_Commit, // its commit
    Wait_Reopen, // the whole file again
  };
  EnumWait eWait = Wait_None;
  QElapsedTimer clBusyClock; // since the current file first found the lock; invalid when it did not
  qint64 tNextTry = 0;
  int iBackoff = 0;
  qsizetype iReportMark = 0; // where the current file's report lines begin
  QTimer clTimer;
  // Counts the starts; the end signal of a worker stops only its own run.
  std::atomic<quint64> ullRun{0};
  std::atomic<quint64> ullEndedRun{0};

  bool EventsValid() const
  {
    const auto bValid = [](int i) { return i >= 0 && i < QWaitForMultipleObjects::MaxEvents; };
    return bValid(iStop) && bValid(iProgress) && bValid(iAck);
  }

  void Reset()
  {
    bTransaction = false;
    eWait = Wait_None;
    clBusyClock.invalidate();
    pclReader = nullptr;
    bExternal = false;
    std::memset(pstRecord.get(), 0, sizeof(StructMonitorFileFormat));
    aulCounts.fill(0);
    stImport.Reset();
    clPending.clear();
    clstrFile.clear();
    clReader.Close_Read();
  }
};

COndavisLoadThread::COndavisLoadThread(QObject *pclParent, CSQLsession *pclSession, int iId)
    : QThread(pclParent), m_iId(iId), m_pstData(std::make_unique<StructLoadThreadData>()), m_pclSession(pclSession)
{
  StructLoadThreadData &stData = *m_pstData;
  stData.iStop = stData.clEventsA.CreateEvent(false);
  stData.iProgress = stData.clEventsA.CreateEvent(true);
  stData.iAck = stData.clEventsB.CreateEvent(false);
  stData.clTimer.setInterval(iProgressInterval);
  connect(&stData.clTimer, &QTimer::timeout, this, &COndavisLoadThread::Slot_timeout_progress);
  connect(
      this, &COndavisLoadThread::Signal_Stop_From_Internal, this,
      [this]
      {
        // A worker that ended on its own asks for the stop; a newer start
        // since then is not its to stop.
        if (m_pstData->ullEndedRun == m_pstData->ullRun)
          StopThread();
      },
      Qt::QueuedConnection);
  Raw_Reset();
}

COndavisLoadThread::~COndavisLoadThread()
{
  disconnect(this, nullptr, nullptr, nullptr);
  StopThread();
  m_pstData->clEventsA.CloseAllEvents();
  m_pstData->clEventsB.CloseAllEvents();
}

QString COndavisLoadThread::ReportText() const
{
  QMutexLocker clLock(&m_clReportMutex);
  return m_clstrReport;
}

QString COndavisLoadThread::MessageText() const
{
  QMutexLocker clLock(&m_clReportMutex);
  return m_clstrMessage;
}

void COndavisLoadThread::Raw_Append_Report(const QString &clstrText)
{
  QMutexLocker clLock(&m_clReportMutex);
  m_clstrReport += clstrText;
}

COndavisLoadThread::StructProgress COndavisLoadThread::Progress() const
{
  QMutexLocker clLock(&m_clReportMutex);
  return m_stProgress;
}

QString COndavisLoadThread::ProgressText(const StructProgress &stProgress)
{
  return Count_Translate("COndavisLoadThread",
                         QT_TRANSLATE_N_NOOP("COndavisLoadThread", "Importing file %1 of %2: measurements stored: %n"),
                         stProgress.ullMeasurements)
      .arg(qMin(stProgress.iFilesDone + 1, stProgress.iFiles))
      .arg(stProgress.iFiles);
}

QString COndavisLoadThread::ResultText(const StructProgress &stProgress)
{
  // Counts take the form of their number: the files by the number imported.
  QString clstrText = tr("Import ended: files stored: %1 of %n", nullptr, stProgress.iFiles).arg(stProgress.iStored);
  if (stProgress.iCompleted)
    clstrText += tr(", %1 completed").arg(stProgress.iCompleted);
  clstrText += tr(", %1 skipped as already stored").arg(stProgress.iSkipped);
  // Nothing of such a file is in the database: "already stored" would be
  // untrue.
  if (stProgress.iEmpty)
    clstrText += tr(", %1 without measurement").arg(stProgress.iEmpty);
  if (stProgress.iBusy)
    clstrText += tr(", %1 not stored as the SQL-DB stayed busy").arg(stProgress.iBusy);
  clstrText += tr(", %1 damaged").arg(stProgress.iDamaged);
  if (stProgress.iNotStored)
    clstrText += tr(", %1 not stored").arg(stProgress.iNotStored);
  clstrText +=
      Count_Translate("COndavisLoadThread", QT_TRANSLATE_N_NOOP("COndavisLoadThread", "; measurements stored: %n"),
                      stProgress.ullMeasurements);
  if (stProgress.iNotStored)
    clstrText += tr(" (not stored: %1)").arg(stProgress.clstrNotStored);
  return clstrText;
}

namespace
{
// How a file ended, for the counts of an import.
enum EnumCount
{
  Count_Stored,
  Count_Completed,
  Count_Skipped,
  Count_Empty,
  Count_Busy,
  Count_Damaged,
  Count_NotStored,
};
} // namespace

void COndavisLoadThread::Raw_Count_File(int eCount, quint64 ullMeasurements, const QString &clstrReason)
{
  m_pstData->clBusyClock.invalidate();
  QMutexLocker clLock(&m_clReportMutex);
  ++m_stProgress.iFilesDone;
  m_stProgress.ullMeasurements += ullMeasurements;
  switch (eCount)
  {
  case Count_Completed:
    ++m_stProgress.iCompleted;
    ++m_stProgress.iStored;
    break;
  case Count_Stored:
    ++m_stProgress.iStored;
    break;
  case Count_Skipped:
    ++m_stProgress.iSkipped;
    break;
  case Count_Empty:
    ++m_stProgress.iEmpty;
    break;
  case Count_Busy:
    ++m_stProgress.iBusy;
    break;
  case Count_NotStored:
    if (m_stProgress.iNotStored++ == 0)
      m_stProgress.clstrNotStored = clstrReason;
    break;
  default:
    ++m_stProgress.iDamaged;
    break;
  }
}

QString COndavisLoadThread::Raw_Take_Sql_Error()
{
  return m_pclSession ? m_pclSession->TakeLastError() : QString();
}

void COndavisLoadThread::Raw_Reset()
{
  QMutexLocker clLock(&m_clMutex);
  m_pstData->Reset();
}

// ---- slots (owner's thread) ---------------------------------------------------

// A refused request ends nothing: it reports the end of the thread only when
// no import runs, so an owner never takes a running import for finished.
void COndavisLoadThread::StartThread(QStringList clstrFileNames)
{
  if (clstrFileNames.isEmpty())
  {
    emit Signal_LoadThread_Message(uint(m_iId), tr("Can not load, no file name"), !isRunning());
    return;
  }
  StopThread();
  {
    QMutexLocker clLock(&m_clMutex);
    m_pstData->Reset();
    m_pstData->pclReader = &m_pstData->clReader;
    m_pstData->clPending = clstrFileNames;
  }
  Raw_Start();
  {
    QMutexLocker clLock(&m_clReportMutex);
    m_stProgress.iFiles = int(clstrFileNames.size());
  }
  const QString clstrMessage = MessageText();
  if (!clstrMessage.isEmpty())
    emit Signal_LoadThread_Message(uint(m_iId), clstrMessage, !isRunning());
}

void COndavisLoadThread::AppendToThread(QStringList clstrFileNames)
{
  if (clstrFileNames.isEmpty())
  {
    emit Signal_LoadThread_Message(uint(m_iId), tr("Can not load, no file name"), !isRunning());
    return;
  }
  if (m_pstData->bExternal)
  {
    emit Signal_LoadThread_Message(uint(m_iId), tr("Can append to external load class"), !isRunning());
    return;
  }
  {
    QMutexLocker clLock(&m_clMutex);
    m_pstData->clPending.append(clstrFileNames);
    if (isRunning())
    {
      QMutexLocker clProgressLock(&m_clReportMutex);
      m_stProgress.iFiles += int(clstrFileNames.size());
      return;
    }
    m_pstData->clPending.clear();
  }
  StartThread(clstrFileNames);
}

void COndavisLoadThread::StartThread(CVirtualMonitorFileFormat *pclLoadClass)
{
  if (!pclLoadClass)
  {
    emit Signal_LoadThread_Message(uint(m_iId), tr("Can not load, no resouce"), !isRunning());
    return;
  }
  StopThread();
  {
    QMutexLocker clLock(&m_clMutex);
    m_pstData->Reset();
    m_pstData->bExternal = true;
    m_pstData->pclReader = pclLoadClass;
  }
  Raw_Start();
  const QString clstrMessage = MessageText();
  if (!clstrMessage.isEmpty())
    emit Signal_LoadThread_Message(uint(m_iId), clstrMessage, !isRunning());
}

void COndavisLoadThread::Raw_Start()
{
  {
    QMutexLocker clLock(&m_clReportMutex);
    m_clstrReport.clear();
    m_clstrMessage.clear();
    m_stProgress = StructProgress();
  }
  StructLoadThreadData &stData = *m_pstData;
  if (!m_pclSession || !stData.EventsValid())
  {
    QMutexLocker clLock(&m_clReportMutex);
    m_clstrMessage = tr("Error: Can not create internal resources'!");
    return;
  }
  ++stData.ullRun;
  if (!stData.bExternal)
    stData.clTimer.start();
  start(QThread::InheritPriority);
  if (!isRunning())
  {
    stData.clTimer.stop();
    QMutexLocker clLock(&m_clReportMutex);
    m_clstrMessage = tr("Error: Can not start thread'!");
  }
}

void COndavisLoadThread::StopThread()
{
  StructLoadThreadData &stData = *m_pstData;
  stData.clTimer.stop();
  StopWorkerThread(*this, stData.clEventsA, stData.iStop, stData.clEventsB);
  // Only a worker that was cut off leaves its file's transaction open; end it
  // unless the worker died holding the database (then it stays to the close).
  if (stData.bTransaction && m_pclSession && m_pclSession->Mutex().tryLock(100))
  {
    m_pclSession->Mutex().unlock();
    m_pclSession->Rollback(stData.stImport);
  }
  Raw_Reset();
}

void COndavisLoadThread::Slot_timeout_progress()
{
  if (isRunning())
    m_pstData->clEventsA.SetEvent(m_pstData->iProgress);
}

// ---- worker ----------------------------------------------------------------------

void COndavisLoadThread::run()
{
  StructLoadThreadData &stData = *m_pstData;
  const quint64 ullRun = stData.ullRun;
  for (;;)
  {
    // Back to back, unless a file waits for a lock another program holds.
    const int iEvent = stData.clEventsA.Wait(Raw_Wait_Ms());
    if (iEvent == QWaitForMultipleObjects::Wait_TimeOut)
    {
      if (!Raw_Load_Step())
        break;
      continue;
    }
    if (iEvent < QWaitForMultipleObjects::Wait_TimeOut)
      break;
    if (iEvent == stData.iProgress)
    {
      const double dProgress = stData.pclReader ? stData.pclReader->Get_Read_Progress() : 0.0;
      emit Signal_StatusBar_progressBar(uint(m_iId), qBound(0, int(dProgress * 10), 999));
      continue;
    }
    // Stop: nothing more is read; the file in progress is not kept. The
    // report names what was not stored, so the files can be imported again.
    QStringList clNotStored;
    {
      QMutexLocker clLock(&m_clMutex);
      clNotStored = stData.clPending;
      stData.clPending.clear();
    }
    if ((stData.bTransaction || stData.eWait != StructLoadThreadData::Wait_None) && !stData.clstrFile.isEmpty() &&
        !clNotStored.contains(stData.clstrFile))
      clNotStored.prepend(stData.clstrFile);
    for (const QString &clstrFile : std::as_const(clNotStored))
      Raw_Append_Report(tr("Import stopped, not stored: %1\n").arg(clstrFile));
    stData.eWait = StructLoadThreadData::Wait_None;
    Raw_Rollback_File();
    if (stData.pclReader)
      stData.pclReader->Close_Read();
    Raw_Load_Step();
    break;
  }
  stData.ullEndedRun = ullRun;
  emit Signal_Stop_From_Internal();
  emit Signal_StatusBar_progressBar(uint(m_iId), -1);
  emit Signal_LoadThread_Message(uint(m_iId), QString(), true);
  stData.clEventsB.SetEvent(stData.iAck);
}

int COndavisLoadThread::Raw_Wait_Ms() const
{
  const StructLoadThreadData &stData = *m_pstData;
  if (stData.eWait == StructLoadThreadData::Wait_None || !stData.clBusyClock.isValid())
    return 0;
  return int(qBound<qint64>(qint64(0), stData.tNextTry - stData.clBusyClock.elapsed(), qint64(1000)));
}

bool COndavisLoadThread::Raw_Schedule_Retry(int eWait)
{
  StructLoadThreadData &stData = *m_pstData;
  if (!stData.clBusyClock.isValid())
  {
    stData.clBusyClock.start();
    stData.iBackoff = 0;
    emit Signal_LoadThread_Message(
        uint(m_iId), tr("%1: SQL-DB is busy (locked by another program), waiting").arg(stData.clstrFile), false);
  }
  if (stData.clBusyClock.elapsed() >= m_iBusyLimitMs)
    return false;
  stData.iBackoff = stData.iBackoff == 0 ? 20 : qMin(stData.iBackoff * 2, 500);
  stData.tNextTry = stData.clBusyClock.elapsed() + stData.iBackoff;
  stData.eWait = StructLoadThreadData::EnumWait(eWait);
  return true;
}

bool COndavisLoadThread::Raw_Retry()
{
  StructLoadThreadData &stData = *m_pstData;
  if (stData.clBusyClock.isValid() && stData.clBusyClock.elapsed() < stData.tNextTry)
    return true;
  const StructLoadThreadData::EnumWait eWait = stData.eWait;
  stData.eWait = StructLoadThreadData::Wait_None;
  switch (eWait)
  {
  case StructLoadThreadData::Wait_Begin:
    Raw_Begin_File();
    return true;
  case StructLoadThreadData::Wait_Commit:
    Raw_Commit_File();
    if (stData.eWait != StructLoadThreadData::Wait_None)
      return true;
    break;
  default:
    break;
  }
  if (stData.pclReader)
    stData.pclReader->Close_Read();
  return Raw_Open_Next_File();
}

void COndavisLoadThread::Raw_Give_Up_Busy(const QString &clstrReason)
{
  StructLoadThreadData &stData = *m_pstData;
  emit Signal_LoadThread_Message(
      uint(m_iId), tr("%1: not stored, SQL-DB stayed busy: %2").arg(stData.clstrFile, clstrReason), false);
  Raw_Rollback_File();
  stData.aulCounts.fill(0);
  if (stData.pclReader)
    stData.pclReader->Close_Read();
  Raw_Finish_File(Count_Busy, clstrReason, true);
}

bool COndavisLoadThread::Raw_Load_Step()
{
  StructLoadThreadData &stData = *m_pstData;
  if (stData.eWait != StructLoadThreadData::Wait_None)
    return Raw_Retry();
  CVirtualMonitorFileFormat *pclReader = stData.pclReader;
  if (pclReader && pclReader->Get_Read_Status() != 0)
  {
    EnumSqlFailure eRefused = SqlFailure_None;
    QString clstrReason;
    for (int iRead = 0;; ++iRead)
    {
      if (pclReader->Read_Next(*stData.pstRecord) != MONITOR_STREAM_OK)
        break;
      const int iKind = int(stData.pstRecord->eKind);
      if (iKind >= 16)
      {
        stData.stImport.ullLoadFlags |= SqlLoad_Unknown;
        continue;
      }
      // The import's own file reader hands over the frame each record was
      // read from, to be stored as read; a stream from outside is encoded.
      const uint8_t *pucFrame = nullptr;
      uint32_t ulFrameLength = 0;
      if (!stData.bExternal)
        stData.clReader.Get_Read_Frame(pucFrame, ulFrameLength);
      const quint64 ullSkipped = stData.stImport.ullSkipped;
      if (!m_pclSession->AddData(*stData.pstRecord, stData.stImport, pucFrame, ulFrameLength))
      {
        eRefused = m_pclSession->LastFailure();
        clstrReason = Raw_Take_Sql_Error();
        if (eRefused == SqlFailure_Busy && !stData.bExternal)
        {
          // Nothing of the file is kept; it is read again from its start
          // once the lock is gone.
          if (Raw_Schedule_Retry(StructLoadThreadData::Wait_Reopen))
          {
            Raw_Rollback_File();
            stData.aulCounts.fill(0);
            pclReader->Close_Read();
            {
              QMutexLocker clLock(&m_clReportMutex);
              m_clstrReport.truncate(stData.iReportMark);
            }
            QMutexLocker clLock(&m_clMutex);
            stData.clPending.prepend(stData.clstrFile);
            return true;
          }
          Raw_Give_Up_Busy(clstrReason);
          return Raw_Open_Next_File();
        }
        emit Signal_LoadThread_Message(uint(m_iId), tr("Cannot add data to SQL-DB: %1!").arg(clstrReason), false);
        break;
      }
      // A record the database held already from an earlier, shorter copy of
      // the file is not counted again.
      if (stData.stImport.ullSkipped == ullSkipped)
        ++stData.aulCounts[size_t(iKind)];
      if (iRead >= iRecordsPerStep - 1)
        return true;
    }
    Raw_End_Of_File(eRefused, clstrReason);
    if (stData.eWait != StructLoadThreadData::Wait_None)
      return true; // the commit waits for the lock
  }
  if (pclReader)
    pclReader->Close_Read();
  return Raw_Open_Next_File();
}

void COndavisLoadThread::Raw_Rollback_File()
{
  StructLoadThreadData &stData = *m_pstData;
  if (!stData.bTransaction)
    return;
  stData.bTransaction = false;
  if (!m_pclSession->Rollback(stData.stImport))
    emit Signal_LoadThread_Message(uint(m_iId), tr("Cannot add data to SQL-DB: %1!").arg(Raw_Take_Sql_Error()), false);
}

void COndavisLoadThread::Raw_End_Of_File(EnumSqlFailure eRefused, const QString &clstrReason)
{
  StructLoadThreadData &stData = *m_pstData;
  StructSqlImportFile &stImport = stData.stImport;
  // The reader's flags belong to the file's stored load flags too.
  const CLoadFileReader *pclOwnReader = stData.bExternal ? nullptr : &stData.clReader;
  stImport.ullLoadFlags |=
      pclOwnReader ? pclOwnReader->ReadStateFlags() : (stData.pclReader->Get_Read_Status() & SqlLoad_Unknown);
  const auto &aulCounts = stData.aulCounts;
  const quint64 ullNew = quint64(aulCounts[MonitorFileFormat_Measurement]) + aulCounts[MonitorFileFormat_Event] +
                         aulCounts[MonitorFileFormat_Event_Debug];

  // A stored copy that this reading does not lengthen: nothing to add.
  if (eRefused == SqlFailure_None && stImport.bCompleting && ullNew == 0)
  {
    Raw_Rollback_File();
    emit Signal_LoadThread_Message(uint(m_iId), tr("%1: %2").arg(stData.clstrFile, CSQLadd::Text_AlreadyStored()),
                                   false);
    Raw_Count_File(Count_Skipped, 0);
    return;
  }

  QString clstrWhy = clstrReason;
  // A second copy of a damaged file stays only when it holds more.
  if (eRefused == SqlFailure_None && stData.bTransaction && !m_pclSession->ReplaceStoredCopy(stImport))
  {
    eRefused = m_pclSession->LastFailure();
    clstrWhy = Raw_Take_Sql_Error();
    emit Signal_LoadThread_Message(uint(m_iId), tr("%1: %2").arg(stData.clstrFile, clstrWhy), false);
  }
  // The file's summaries belong to its transaction: without them its row
  // would tell a wrong end, so a failure here keeps nothing of the file.
  if (eRefused == SqlFailure_None && stData.bTransaction && m_pclSession->IsOpen() && m_pclSession->RecordStore() &&
      !m_pclSession->EndOfFile(stImport))
  {
    eRefused = SqlFailure_Sql;
    clstrWhy = Raw_Take_Sql_Error();
    emit Signal_LoadThread_Message(uint(m_iId), tr("Cannot add data to SQL-DB: %1!").arg(clstrWhy), false);
  }

  // A refused file is undone through its transaction; a stream handed in
  // from outside has none and keeps what was stored like a file
  // whose transaction could not begin.
  if (eRefused != SqlFailure_None && stData.bTransaction)
  {
    // Nothing of the file stays: it can be imported again once the cause
    // is gone.
    Raw_Rollback_File();
    stData.aulCounts.fill(0);
    Raw_Finish_File(eRefused == SqlFailure_Data ? Count_Damaged : Count_NotStored, clstrWhy, true);
    return;
  }
  if (stData.bTransaction)
  {
    Raw_Commit_File();
    return;
  }
  if (eRefused == SqlFailure_None && m_pclSession->IsOpen() && m_pclSession->RecordStore())
    m_pclSession->EndOfFile(stImport); // a failure leaves its text in the session
  const bool bWhole = eRefused == SqlFailure_None && !(stImport.ullLoadFlags & SqlLoad_Corrupt);
  Raw_Finish_File(bWhole ? (stImport.bCompleting ? Count_Completed : Count_Stored) : Count_Damaged, clstrWhy, false);
}

void COndavisLoadThread::Raw_Commit_File()
{
  StructLoadThreadData &stData = *m_pstData;
  StructSqlImportFile &stImport = stData.stImport;
  if (m_pclSession->Commit(true))
  {
    stData.bTransaction = false;
    const bool bWhole = !(stImport.ullLoadFlags & SqlLoad_Corrupt);
    Raw_Finish_File(bWhole ? (stImport.bCompleting ? Count_Completed : Count_Stored) : Count_Damaged, QString(), false);
    return;
  }
  const EnumSqlFailure eFailure = m_pclSession->LastFailure();
  const QString clstrWhy = Raw_Take_Sql_Error();
  if (eFailure == SqlFailure_Busy)
  {
    // Readers of another program hold the file: the transaction stays whole
    // and is committed once they are gone.
    if (Raw_Schedule_Retry(StructLoadThreadData::Wait_Commit))
      return;
    Raw_Give_Up_Busy(clstrWhy);
    return;
  }
  // The session has ended the transaction; the file is not stored, and what
  // the import learned of it goes with it.
  stData.bTransaction = false;
  m_pclSession->Rollback(stImport);
  stData.aulCounts.fill(0);
  stImport.ullLoadFlags |= SqlLoad_Rejected;
  emit Signal_LoadThread_Message(uint(m_iId), tr("Cannot add data to SQL-DB: %1!").arg(clstrWhy), false);
  Raw_Finish_File(Count_NotStored, clstrWhy, true);
}

void COndavisLoadThread::Raw_Finish_File(int eCount, const QString &clstrReason, bool bStatus)
{
  StructLoadThreadData &stData = *m_pstData;
  const StructSqlImportFile &stImport = stData.stImport;
  const auto &aulCounts = stData.aulCounts;
  Raw_Count_File(eCount, aulCounts[MonitorFileFormat_Measurement], clstrReason);

  const qint64 tFileStart = stImport.tFileStart;
  const qint64 tFileEnd = stImport.tDataEnd;
  QString clstrReport;
  if (aulCounts[MonitorFileFormat_SdrInfo])
    clstrReport += tr("SDR HW\t\t: %1\n").arg(aulCounts[MonitorFileFormat_SdrInfo]);
  if (aulCounts[MonitorFileFormat_AssignRecord])
    clstrReport += tr("Records\t\t: %1\n").arg(aulCounts[MonitorFileFormat_AssignRecord]);
  if (aulCounts[MonitorFileFormat_Measurement])
    clstrReport += tr("Measurement\t: %1\n").arg(aulCounts[MonitorFileFormat_Measurement]);
  if (aulCounts[MonitorFileFormat_Header] || bStatus)
  {
    if (stImport.ullLoadFlags & SqlLoad_ReadToEnd)
      clstrReport += tr("Status\t\t: File loaded until end\n");
    if (stImport.ullLoadFlags & SqlLoad_Corrupt)
      clstrReport += tr("Status\t\t: File was corrupt, data may lost\n");
    if (stImport.ullLoadFlags & SqlLoad_Unknown)
      clstrReport += tr("Status\t\t: Data was unknown, ignored\n");
    if (stImport.ullLoadFlags & SqlLoad_Rejected)
      clstrReport += tr("Status\t\t: SQL-DB rejects to add data\n");
  }
  if (eCount == Count_Completed)
    clstrReport += tr("Status\t\t: Stored before in part, completed\n");
  if (eCount == Count_Busy || eCount == Count_NotStored)
    clstrReport += tr("Status\t\t: Not stored: %1\n").arg(clstrReason);
  // The span of this file alone: from its header time (or an older
  // measurement) to its last measurement or event.
  const bool bStart = tFileStart != SqlTime_Max;
  const bool bEnd = tFileEnd != SqlTime_Min;
  const qint64 tStart = bStart ? tFileStart : (bEnd ? tFileEnd : 0);
  const qint64 tEnd = bEnd ? tFileEnd : tStart;
  const qint64 tDuration = qMax<qint64>(0, tEnd - tStart);
  const qint64 tRest = tDuration % 86400000;
  const auto Two = [](qint64 llValue) { return QStringLiteral("%1").arg(llValue, 2, 10, QLatin1Char('0')); };
  clstrReport += tr("Duration\t\t: %1 days, %2:%3:%4 (hh:mm:ss)\n")
                     .arg(QString::number(tDuration / 86400000), Two(tRest / 3600000), Two(tRest / 60000 % 60),
                          Two(tRest / 1000 % 60));
  const QString clstrFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
  clstrReport += tr("Start\t\t: %1\n").arg(QDateTime::fromMSecsSinceEpoch(tStart, Qt::UTC).toString(clstrFormat));
  clstrReport += tr("End\t\t: %1\n").arg(QDateTime::fromMSecsSinceEpoch(tEnd, Qt::UTC).toString(clstrFormat));
  Raw_Append_Report(clstrReport);
}

bool COndavisLoadThread::Raw_Holds_Measurement(const QString &clstrFile)
{
  // Measurements follow the few configuration records at a file's head: the
  // look ends there for every file worth importing.
  CCardevoFileFormat clReader;
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  if (!clReader.Open_Read(clstrFile, &pstRecord->stHeader, 0).isEmpty())
    return true; // the import itself says why it can not be read
  bool bFound = false;
  uint8_t ucRead = MONITOR_STREAM_OK;
  while (!bFound && (ucRead = clReader.Read_Next(*pstRecord)) == MONITOR_STREAM_OK)
    bFound = pstRecord->eKind >= MonitorFileFormat_Measurement;
  clReader.Close_Read();
  // A file that breaks off is the import's to report, with what it holds.
  return bFound || ucRead != MONITOR_STREAM_END;
}

bool COndavisLoadThread::Raw_Open_Next_File()
{
  StructLoadThreadData &stData = *m_pstData;
  {
    QMutexLocker clLock(&m_clMutex);
    if (stData.clPending.isEmpty() || stData.bExternal)
      return false;
    stData.clstrFile = stData.clPending.takeFirst();
  }
  const QString &clstrFile = stData.clstrFile;
  // Counts and flags are those of each file; the tracking of assignments
  // and the counters of the database go on from file to file.
  stData.aulCounts.fill(0);
  stData.stImport.ullLoadFlags = 0;
  std::memset(stData.pstRecord.get(), 0, sizeof(StructMonitorFileFormat));
  // Only a regular file is opened: opening a FIFO or a device would wait
  // for a writer (or read for ever) and hold the import with it.
  const QFileInfo clInfo(clstrFile);
  const bool bIrregular = clInfo.exists() && !clInfo.isFile();
  const QString clstrError = bIrregular ? tr("%1 is not a regular file").arg(clstrFile)
                                        : stData.clReader.Open_Read(clstrFile, &stData.pstRecord->stHeader, 0);
  if (!clstrError.isEmpty())
  {
    // The reader's text does not name the file: among many imported at
    // once (a killed recorder's file cut off in its header, say) the
    // operator could not tell which one it was.
    emit Signal_LoadThread_Message(uint(m_iId),
                                   bIrregular ? tr("Can not load: %1").arg(clstrError)
                                              : tr("Can not load: %1 '%2'").arg(clstrError, clstrFile),
                                   false);
    Raw_Count_File(Count_Damaged, 0);
    return true;
  }
  // A file a recorder never got to write into (it was killed before its
  // first flush) would only add a location and a file row without data.
  if (!Raw_Holds_Measurement(clstrFile))
  {
    stData.clReader.Close_Read();
    emit Signal_LoadThread_Message(uint(m_iId), tr("%1 holds no measurement and is not imported").arg(clstrFile),
                                   false);
    Raw_Count_File(Count_Empty, 0);
    return true;
  }
  stData.pstRecord->eKind = MonitorFileFormat_Header;
  const StructMonitorHeader &stHeader = stData.pstRecord->stHeader;

  {
    QMutexLocker clLock(&m_clReportMutex);
    stData.iReportMark = m_clstrReport.size();
  }
  Raw_Append_Report(tr("Imported data:\n") + tr("File\t\t: %1\n").arg(clstrFile.right(40)) +
                    tr("Location\t\t: %1\n").arg(Raw_Text(stHeader.LocationName)) +
                    tr("Device\t\t: %1\n").arg(Raw_Text(stHeader.DeviceSer)));
  stData.stImport.tDataStart = qMin(stData.stImport.tDataStart, qint64(stHeader.tCreateTime));
  stData.stImport.tDataEnd = qMax(stData.stImport.tDataEnd, qint64(stHeader.tCreateTime));
  Raw_Begin_File();
  return true;
}

void COndavisLoadThread::Raw_Begin_File()
{
  StructLoadThreadData &stData = *m_pstData;
  const QString &clstrFile = stData.clstrFile;
  stData.bTransaction = m_pclSession->BeginTransaction(&stData.stImport);
  if (!stData.bTransaction)
  {
    const EnumSqlFailure eFailure = m_pclSession->LastFailure();
    const QString clstrWhy = Raw_Take_Sql_Error();
    if (eFailure == SqlFailure_Busy)
    {
      if (!Raw_Schedule_Retry(StructLoadThreadData::Wait_Begin))
        Raw_Give_Up_Busy(clstrWhy);
      return;
    }
    emit Signal_LoadThread_Message(uint(m_iId), tr("%1: %2").arg(clstrFile, clstrWhy), false);
  }

  // The header record as the reader gave it at the opening.
  if (m_pclSession->AddData(*stData.pstRecord, stData.stImport))
  {
    ++stData.aulCounts[MonitorFileFormat_Header];
    emit Signal_StatusBar_progressBar(uint(m_iId), 0);
    return;
  }
  const EnumSqlFailure eFailure = m_pclSession->LastFailure();
  const QString clstrWhy = Raw_Take_Sql_Error();
  emit Signal_LoadThread_Message(uint(m_iId), tr("%1: %2").arg(clstrFile, clstrWhy), false);
  Raw_Rollback_File();
  stData.clReader.Close_Read();
  Raw_Count_File(stData.stImport.bAlreadyStored ? Count_Skipped
                 : eFailure == SqlFailure_Data  ? Count_Damaged
                 : eFailure == SqlFailure_Busy  ? Count_Busy
                                                : Count_NotStored,
                 0, clstrWhy);
}
