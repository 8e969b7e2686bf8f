#include "COndavisSaveResult.h"

#include "CCardevoFileFormat.h"
#include "CountText.h"
#include "HeaderOnlyFiles.h"
#include "OndavisPlatform.h"
#include "QWaitForMultipleObjects.h"
#include "RecordCodec.h"
#include "RecordTypes.h"
#include "RecorderClock.h"
#include "SaveDiskPass.h"
#include "SystemClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{
using RecordPtr = std::unique_ptr<StructMonitorFileFormat>;

constexpr int Event_Stop = 0;
constexpr int Event_Write = 1;
constexpr int Event_Options = 2;
constexpr int AcknowledgeTimeOutMs = 5000;
constexpr int RecordsPerWakeUp = 64;
constexpr int WakeAbovePending = 60;
// Free space beyond what the writer holds before writing is tried again.
constexpr qint64 RoomMarginBytes = 64 * 1024;
// The clock's frames kept to tell the age of files (see Raw_Age_Shift).
constexpr size_t MaxClockFrames = 1000;
const QString TimeStampFormat = QStringLiteral("yyyy-MM-dd_hh.mm");
const QString DefaultBaseName = QStringLiteral("Ondavis");

// The last file counter handed out in this process: a saver started again
// within the same second continues behind it instead of repeating magics.
std::atomic<quint32> s_ulLastFileCounter{0};

RecordPtr Raw_Copy(const StructMonitorFileFormat &stRecord)
{
  RecordPtr pstCopy(new StructMonitorFileFormat);
  std::memcpy(pstCopy.get(), &stRecord, sizeof(StructMonitorFileFormat));
  return pstCopy;
}

bool Raw_Is_Config_Kind(int eKind)
{
  return eKind >= MonitorFileFormat_RecordCfg && eKind <= MonitorFileFormat_AssignEvent;
}

// Two records are the same when they encode to the same frame; padding and
// unused union bytes do not count.
bool Raw_Same_Content(const StructMonitorFileFormat &stA, const StructMonitorFileFormat &stB)
{
  std::vector<uint8_t> clA(RECORD_FRAME_MAX_ENCODED), clB(RECORD_FRAME_MAX_ENCODED);
  const uint32_t ulA = Record_Encode_ByKind(stA, clA.data(), uint32_t(clA.size()));
  const uint32_t ulB = Record_Encode_ByKind(stB, clB.data(), uint32_t(clB.size()));
  if (!Record_Result_IsOk(ulA) || !Record_Result_IsOk(ulB))
    return false;
  return ulA == ulB && std::memcmp(clA.data(), clB.data(), ulA) == 0;
}

// A base name is one file-name part: separators would leave the folder.
QString Raw_Clean_Base_Name(const QString &clstrBaseName)
{
  QString clstrBase = clstrBaseName.isEmpty() ? DefaultBaseName : clstrBaseName;
  clstrBase.replace(QLatin1Char('/'), QLatin1Char('_'));
  clstrBase.replace(QLatin1Char('\\'), QLatin1Char('_'));
  return clstrBase;
}
} // namespace

struct StructSaveResultData
{
  QWaitForMultipleObjects clEvents;      // 0 stop, 1 write pending, 2 options changed
  QWaitForMultipleObjects clAcknowledge; // 0 the loop has ended
  CCardevoFileFormat clWriter;
  // Invalid: the next record begins a new file (none yet, a failed open, a
  // new location, or the open file missed a configuration record).
  QDateTime clFileEnd;
  QDateTime clNextAge;       // invalid: the age pass is due
  qint64 tNextAgeSteady = 0; // the same midnight on the monotonic clock
  qint64 tEarliestDue = 0;   // of the files the last age pass kept; 0: none
  quint32 ulFileCounter = 0;
  std::vector<SaveDiskPass::StructFile> clFiles; // of one clean-up
  StructSaveResultCfg stActive;
  StructMonitorHeader stHeader{}; // the kept header's copy of the settings' header
  std::vector<RecordPtr> clKept;

  COndavisSaveResult::ClockFunction fnClock;
  COndavisSaveResult::ClockFunction fnSteady;
  COndavisSaveResult::FreeSpaceFunction fnFreeSpace;
  // The wall clock's frames: its offset from the monotonic clock between
  // two steps, oldest first (the first one of files found in the folder),
  // and the frame each file was named in. A file counts as named by the
  // present frame plus the steps since (see Raw_Age_Shift). Kept across
  // restarts: a step of the clock never ages a file.
  std::deque<qint64> clFrames;
  std::deque<qint64> clFrameEnds; // the clock's time when each frame ended (the last: none yet)
  qint64 llFramesDropped = 0;     // frames counted before clFrames.front()
  // The frame a file was named in, by number and offset: the offset still
  // counts where a clock that keeps stepping pushed the frame out.
  struct StructNamed
  {
    qint64 llFrame = 0;
    qint64 tOffset = 0;
  };
  std::map<QString, StructNamed> clNamedIn; // file name -> its frame
  qint64 tClockOffset = 0;                  // wall clock minus monotonic clock at the last check
  qint64 tCheckSteady = 0;                  // the monotonic clock at the last check
  CClockStepRun clStepRun;                  // the steps told
  // The open file's frame: its hour ends on the monotonic clock at its end
  // less this offset, however the clock steps meanwhile.
  StructNamed stFileFrame;

  mutable QMutex clMutex; // everything below
  std::deque<RecordPtr> clPending;
  quint32 ulTakenLocationNr = 0; // of the last header the saver thread took from the pending list
  int iPendingPeak = 0;
  qint32 iReqMaxAge = 0;
  qint64 llReqMinDiskSpace = 0;
  qint32 iReqZstdLevel = 0;
  bool bReqShortened = false;
  quint64 ullOverflowDropped = 0; // pending list full
  quint64 ullDropped = 0;         // all losses, for the statistics
  quint64 ullHandled = 0;

  QString clstrStopReport;              // the losses of the last stop; empty when none
  QString clstrOpenFile;                // the file being written; empty when none
  std::atomic<bool> bStopForced{false}; // a stop terminated the thread

  // Saver thread only.
  quint64 ullOverflowReported = 0;
  CSaveDiskState clDisk;  // writing on a disk that refuses it
  qint64 llOpenBytes = 0; // the open file's size right after its opening (the header)
  QString clstrFileStamp; // the open file's start time as its name gives it
  QString clstrStatus;
  bool bFreeUnknownTold = false; // free space the system could not tell, told once
};

COndavisSaveResult::COndavisSaveResult(QObject *pclParent) : QThread(pclParent)
{
  d = new (std::nothrow) StructSaveResultData;
  if (!d)
    return;
  const bool bEvents = d->clEvents.CreateEvent(false) == Event_Stop && d->clEvents.CreateEvent(true) == Event_Write &&
                       d->clEvents.CreateEvent(true) == Event_Options && d->clAcknowledge.CreateEvent(false) == 0;
  if (!bEvents)
  {
    delete d;
    d = nullptr;
    return;
  }
  Raw_Set_Clock(nullptr);
  Raw_Set_Steady_Clock(nullptr);
  Raw_Set_Free_Space(nullptr);
  // Another program took the open file's name (a copy renamed over it) or
  // removed it: the writer goes on in a file named as a second file of the
  // same start time is, so the other program's file stays as it is.
  d->clWriter.Set_Name_Lost_Functions(
      [this](const QString &)
      { return d->clKept.empty() || d->clstrFileStamp.isEmpty() ? QString() : Raw_Free_File_Name(d->clstrFileStamp); },
      [this](const QString &clstrLost, const QString &clstrNew)
      {
        if (clstrNew.isEmpty())
        {
          const QString clstrLine =
              tr("%1The file '%2' was moved away by another program while it was being written, and no new file "
                 "can be made in its place: writing goes on into it where it is now, until a new file can be made")
                  .arg(QStringLiteral("<WARNING>"), clstrLost);
          qWarning("%s", qUtf8Printable(clstrLine));
          emit Signal_Save_Status(clstrLine, RecordAction_SaveResult, RecordResult_Error);
          return;
        }
        Raw_Set_Open_File();
        const auto itFrame = d->clNamedIn.find(QFileInfo(clstrLost).fileName());
        if (itFrame != d->clNamedIn.end())
          d->clNamedIn[QFileInfo(clstrNew).fileName()] = itFrame->second;
        const QString clstrLine = tr("%1The file '%2' was replaced or deleted by another program while it was being "
                                     "written: writing goes on in '%3', which holds all it held")
                                      .arg(QStringLiteral("<WARNING>"), clstrLost, clstrNew);
        qWarning("%s", qUtf8Printable(clstrLine));
        emit Signal_Save_Status(clstrLine, RecordAction_SaveResult, RecordResult_Error);
      });
  // Another program emptied the open file in place (log rotation's
  // copytruncate): the writer goes on in a file named the same way, begun
  // as every file is, with a header of its own and the kept records.
  d->clWriter.Set_Emptied_Functions(
      [this](const QString &) { return Raw_Fresh_Start(); },
      [this](const QString &clstrEmptied, const QString &clstrNew)
      {
        Raw_Set_Open_File();
        const auto itFrame = d->clNamedIn.find(QFileInfo(clstrEmptied).fileName());
        if (itFrame != d->clNamedIn.end())
          d->clNamedIn[QFileInfo(clstrNew).fileName()] = itFrame->second;
        const QString clstrLine =
            tr("%1The file '%2' was emptied by another program while it was being written: writing goes on in '%3', "
               "which begins with the header and the configuration as every file does")
                .arg(QStringLiteral("<WARNING>"), clstrEmptied, clstrNew);
        qWarning("%s", qUtf8Printable(clstrLine));
        emit Signal_Save_Status(clstrLine, RecordAction_SaveResult, RecordResult_Error);
      });
}

CCardevoFileFormat::StructFreshStart COndavisSaveResult::Raw_Fresh_Start()
{
  CCardevoFileFormat::StructFreshStart stStart;
  if (d->clKept.empty() || d->clKept.front()->eKind != MonitorFileFormat_Header || d->clstrFileStamp.isEmpty())
    return stStart;
  // Named first: naming moves the file counter past the numbers it finds.
  const QString clstrName = Raw_Free_File_Name(d->clstrFileStamp);
  // A header of its own (a new file number), then the kept records as the
  // opening of a file writes them.
  StructMonitorHeader stHeader = d->clKept.front()->stHeader;
  stHeader.FileMagic = (quint64(stHeader.LocationNr & 0x7FFFFFFFu) << 32) | d->ulFileCounter;
  std::vector<uint8_t> clFrame(RECORD_FRAME_MAX_ENCODED);
  const uint32_t ulHeader = Record_Encode_Header(stHeader, clFrame.data(), uint32_t(clFrame.size()));
  if (!Record_Result_IsOk(ulHeader))
    return stStart;
  stStart.clFrames.append(reinterpret_cast<const char *>(clFrame.data()), qsizetype(ulHeader));
  for (size_t i = 1; i < d->clKept.size(); ++i)
  {
    const uint32_t ulLength = Record_Encode_ByKind(*d->clKept[i], clFrame.data(), uint32_t(clFrame.size()));
    if (!Record_Result_IsOk(ulLength))
      return stStart;
    stStart.clFrames.append(reinterpret_cast<const char *>(clFrame.data()), qsizetype(ulLength));
  }
  stStart.clstrName = clstrName;
  s_ulLastFileCounter.store(d->ulFileCounter);
  ++d->ulFileCounter;
  return stStart;
}

COndavisSaveResult::~COndavisSaveResult()
{
  Slot_StopThread();
  if (!d)
    return;
  d->clWriter.Close_Write();
  delete d;
  d = nullptr;
}

void COndavisSaveResult::Raw_Set_Clock(ClockFunction fnClock)
{
  if (!d || isRunning())
    return;
  d->fnClock = fnClock ? std::move(fnClock) : ClockFunction(&SystemClock::Wall_Ms);
}

void COndavisSaveResult::Raw_Set_Steady_Clock(ClockFunction fnSteady)
{
  if (!d || isRunning())
    return;
  d->fnSteady = fnSteady ? std::move(fnSteady) : ClockFunction(&SystemClock::Boot_Ms);
}

void COndavisSaveResult::Raw_Set_Free_Space(FreeSpaceFunction fnFreeSpace)
{
  if (!d || isRunning())
    return;
  d->fnFreeSpace = fnFreeSpace ? std::move(fnFreeSpace)
                               : FreeSpaceFunction([](const QString &clstrFolder)
                                                   { return OndavisPlatform::FreeBytes(clstrFolder); });
}

void COndavisSaveResult::Raw_Set_Device_Write(std::function<qint64(QFile &, const char *, qint64)> fnWrite)
{
  if (!d || isRunning())
    return;
  d->clWriter.Set_Write_Device_Function(std::move(fnWrite));
}

QString COndavisSaveResult::Raw_File_Suffix(const QString &clstrBaseName, bool bPattern)
{
  const QString clstrBase = Raw_Clean_Base_Name(clstrBaseName);
  if (bPattern)
    return QStringLiteral("*_%1*.%2").arg(clstrBase, QStringLiteral("mf"));
  return QStringLiteral("_%1.%2").arg(clstrBase, QStringLiteral("mf"));
}

QDateTime COndavisSaveResult::Raw_Own_File_Time(const QString &clstrName, const QString &clstrBaseName,
                                                const QTimeZone &clZone)
{
  // "<stamp>_<base>.mf" or, for a second file of the same minute, "<stamp>_<base>_<n>.mf".
  const QString clstrBase = Raw_Clean_Base_Name(clstrBaseName);
  static const int iStamp = TimeStampFormat.size();
  if (clstrName.size() <= iStamp)
    return QDateTime();
  const QString clstrRest = clstrName.mid(iStamp);
  const QRegularExpression clOwn(QStringLiteral("^_%1(_[0-9]+)?\\.mf$").arg(QRegularExpression::escape(clstrBase)));
  if (!clOwn.match(clstrRest).hasMatch())
    return QDateTime();
  const QDateTime clLocal = QDateTime::fromString(clstrName.left(iStamp), TimeStampFormat);
  if (!clLocal.isValid())
    return QDateTime();
  return QDateTime(clLocal.date(), clLocal.time(), clZone);
}

// ---------------------------------------------------------------------------
// Start and stop (scheduler thread)

bool COndavisSaveResult::Raw_Start(const StructSaveResultCfg &stCfg)
{
  if (!d || !stCfg.pstHeader || stCfg.clstrFolder.isEmpty())
    return false;
  Slot_StopThread();
  d->clEvents.ResetEvents();
  d->clAcknowledge.ResetEvents();

  d->clKept.clear();
  RecordPtr pstHeader(new StructMonitorFileFormat);
  std::memset(pstHeader.get(), 0, sizeof(StructMonitorFileFormat));
  pstHeader->eKind = MonitorFileFormat_Header;
  pstHeader->stHeader = *stCfg.pstHeader;
  d->clKept.push_back(std::move(pstHeader));
  {
    QMutexLocker clLock(&d->clMutex);
    d->ulTakenLocationNr = stCfg.pstHeader->LocationNr;
  }

  d->stActive = stCfg;
  d->bFreeUnknownTold = false;
  d->stActive.clstrBaseName = Raw_Clean_Base_Name(stCfg.clstrBaseName);
  d->stActive.pstHeader = nullptr;
  {
    QMutexLocker clLock(&d->clMutex);
    d->iReqMaxAge = stCfg.iMaxAge;
    d->llReqMinDiskSpace = stCfg.llMinDiskSpace;
    d->iReqZstdLevel = stCfg.iZstdLevel;
    d->bReqShortened = stCfg.bShortened;
    d->ullOverflowDropped = 0;
    d->ullDropped = 0;
    d->ullHandled = 0;
    d->iPendingPeak = 0;
  }
  d->ullOverflowReported = 0;
  d->clDisk.Reset();
  {
    QMutexLocker clLock(&d->clMutex);
    d->clstrStopReport.clear();
  }

  // Seconds since the epoch, but never a counter this process used already.
  quint32 ulCounter = quint32(quint64(d->fnClock() / 1000) & 0xFFFFFFFFu);
  const quint32 ulLast = s_ulLastFileCounter.load();
  if (qint32(ulCounter - ulLast) <= 0 && ulLast != 0)
    ulCounter = ulLast + 1;
  d->ulFileCounter = ulCounter;

  start(QThread::InheritPriority);
  if (isRunning())
  {
    emit Signal_Save_Status(QString(), RecordAction_SaveResult, RecordResult_Ok);
    return true;
  }
  emit Signal_Save_Status(tr("Error: Internal can not start!"), RecordAction_SaveResult, RecordResult_Error);
  Slot_StopThread();
  return false;
}

void COndavisSaveResult::Slot_StopThread()
{
  if (!d)
    return;
  d->clEvents.SetEvent(Event_Stop);
  if (isRunning())
  {
    d->clAcknowledge.Wait(AcknowledgeTimeOutMs);
    for (int i = 0; i < 10 && isRunning(); ++i)
      QThread::msleep(10);
    if (isRunning())
    {
      qCritical("Result saver thread does not stop, terminating it");
      d->bStopForced.store(true);
      terminate();
      QThread::msleep(100);
    }
    wait(1000);
  }
  QMutexLocker clLock(&d->clMutex);
  d->clPending.clear();
  d->clstrStatus.clear();
  d->clFiles.clear();
  d->clKept.clear();
  d->clFileEnd = QDateTime();
  d->clNextAge = QDateTime();
  d->clDisk.Reset();
  d->ulFileCounter = 0;
  d->stActive = StructSaveResultCfg();
  d->iReqMaxAge = 0;
  d->llReqMinDiskSpace = 0;
  d->iReqZstdLevel = 0;
  d->bReqShortened = false;
}

// ---------------------------------------------------------------------------
// Hand-over (scheduler thread)

void COndavisSaveResult::Raw_Append_Record(const StructMonitorFileFormat *pstRecord, bool bNoWake)
{
  if (!d || !pstRecord || !isRunning())
    return;
  int iPending = 0;
  {
    QMutexLocker clLock(&d->clMutex);
    const int eKind = pstRecord->eKind;
    if ((eKind == MonitorFileFormat_RecordCfg || eKind == MonitorFileFormat_AssignRecord) &&
        Record_Key(*pstRecord) == MONITOR_NR_TEMPORARY)
      return;
    if (eKind == MonitorFileFormat_Measurement && pstRecord->stMeasurement.ulAssignRecordNr == MONITOR_NR_TEMPORARY)
      return;
    if (eKind == MonitorFileFormat_RecordCfg || eKind == MonitorFileFormat_SdrInfo ||
        eKind == MonitorFileFormat_AssignRecord)
    {
      // A pending copy is replaced in place only among configuration records
      // and headers that keep the location: moved ahead of a measurement it
      // would name that measurement's settings, ahead of a rename's header it
      // would go into the old location's file.
      const quint32 ulNr = Record_Key(*pstRecord);
      for (auto it = d->clPending.rbegin(); it != d->clPending.rend(); ++it)
      {
        const int eQueued = (*it)->eKind;
        if (eQueued == MonitorFileFormat_Header)
        {
          const auto itBefore = std::find_if(std::next(it), d->clPending.rend(),
                                             [](const RecordPtr &p) { return p->eKind == MonitorFileFormat_Header; });
          const quint32 ulBefore =
              itBefore == d->clPending.rend() ? d->ulTakenLocationNr : (*itBefore)->stHeader.LocationNr;
          if ((*it)->stHeader.LocationNr != ulBefore)
            break;
          continue;
        }
        if (!Raw_Is_Config_Kind(eQueued))
          break;
        if (eQueued == eKind && Record_Key(**it) == ulNr)
        {
          std::memcpy(it->get(), pstRecord, sizeof(StructMonitorFileFormat));
          return;
        }
      }
    }
    // Configuration is never dropped: every later file starts with it.
    if (int(d->clPending.size()) >= MaxPending && !Raw_Is_Config_Kind(eKind) && eKind != MonitorFileFormat_Header)
    {
      ++d->ullOverflowDropped;
      ++d->ullDropped;
      d->clEvents.SetEvent(Event_Write);
      return;
    }
    d->clPending.push_back(Raw_Copy(*pstRecord));
    iPending = int(d->clPending.size());
    d->iPendingPeak = std::max(d->iPendingPeak, iPending);
  }
  if (!bNoWake || iPending > WakeAbovePending)
    d->clEvents.SetEvent(Event_Write);
}

void COndavisSaveResult::Raw_Change_Options(qint32 iMaxAge, qint64 llMinDiskSpace, qint32 iZstdLevel, bool bShortened)
{
  if (!d || !isRunning())
    return;
  {
    QMutexLocker clLock(&d->clMutex);
    d->iReqMaxAge = iMaxAge;
    d->llReqMinDiskSpace = llMinDiskSpace;
    d->iReqZstdLevel = iZstdLevel;
    d->bReqShortened = bShortened;
  }
  d->clEvents.SetEvent(Event_Options);
}

void COndavisSaveResult::Raw_Refresh_SdrInfo(const StructMonitorFileFormat *pstRecord)
{
  if (!d || !pstRecord || pstRecord->eKind != MonitorFileFormat_SdrInfo)
    return;
  QMutexLocker clLock(&d->clMutex);
  for (RecordPtr &pstPending : d->clPending)
    if (pstPending->eKind == MonitorFileFormat_SdrInfo && pstPending->stSdrInfo.SdrNr == pstRecord->stSdrInfo.SdrNr)
    {
      std::memcpy(pstPending.get(), pstRecord, sizeof(StructMonitorFileFormat));
      return;
    }
}

quint64 COndavisSaveResult::Raw_Dropped_Count() const
{
  if (!d)
    return 0;
  QMutexLocker clLock(&d->clMutex);
  return d->ullDropped;
}

quint64 COndavisSaveResult::Raw_Handled_Count() const
{
  if (!d)
    return 0;
  QMutexLocker clLock(&d->clMutex);
  return d->ullHandled;
}

int COndavisSaveResult::Raw_Pending_Count() const
{
  if (!d)
    return 0;
  QMutexLocker clLock(&d->clMutex);
  return int(d->clPending.size());
}

int COndavisSaveResult::Raw_Pending_Peak() const
{
  if (!d)
    return 0;
  QMutexLocker clLock(&d->clMutex);
  return d->iPendingPeak;
}

// ---------------------------------------------------------------------------
// Saver thread

void COndavisSaveResult::Raw_Remove_Empty_Files()
{
  // A run killed before its writer flushed leaves a file of nothing but the
  // header: no measurement, only a row without data wherever it is imported.
  // Only what is certainly such a file of this recorder goes (see
  // HeaderOnlyFiles.h); what may hold measurements is kept and named.
  HeaderOnlyFiles::StructFolder stFolder;
  stFolder.clstrFolder = d->stActive.clstrFolder;
  stFolder.clstrBaseName = d->stActive.clstrBaseName;
  stFolder.clZone = d->stActive.clZone;
  stFolder.ulLocationNr = d->clKept.empty() ? 0 : d->clKept.front()->stHeader.LocationNr;
  stFolder.tNow = d->fnClock();
  const HeaderOnlyFiles::StructOutcome stOutcome = HeaderOnlyFiles::Raw_Clean(stFolder);

  QStringList clstrlLines;
  // Each line counts its files in the form of their number.
  const auto fnTell = [&clstrlLines](const char *pszText, const char *pszTag, const QStringList &clstrlNames)
  {
    if (!clstrlNames.isEmpty())
      clstrlLines << Count_Translate("COndavisSaveResult", pszText, quint64(clstrlNames.size()))
                         .arg(QLatin1String(pszTag), clstrlNames.join(QStringLiteral(", ")));
  };
  fnTell(QT_TRANSLATE_N_NOOP("COndavisSaveResult", "%1Info: Removed files that held only their header (%n): %2"),
         "<INFO>", stOutcome.clstrlRemoved);
  fnTell(QT_TRANSLATE_N_NOOP("COndavisSaveResult", "%1Warning: Kept files that are damaged or cut off after their "
                                                   "header and may hold measurements (%n): %2"),
         "<WARNING>", stOutcome.clstrlDamaged);
  fnTell(QT_TRANSLATE_N_NOOP("COndavisSaveResult",
                             "%1Info: Kept files cut off within their header, whose location can not be read (%n): %2"),
         "<INFO>", stOutcome.clstrlCutInHeader);
  // Emptied in place (log rotation's copytruncate): nothing in it was cut
  // off or damaged, and what it held may be in the copy.
  fnTell(QT_TRANSLATE_N_NOOP("COndavisSaveResult",
                             "%1Info: Kept empty files (0 bytes), which hold no measurement (%n): %2"),
         "<INFO>", stOutcome.clstrlEmpty);
  if (stOutcome.iFailures > 0)
  {
    QString clstrFailure = tr("%1Failed to delete '%2': '%3'")
                               .arg(QStringLiteral("<INFO>"), stOutcome.clstrFirstFailure, stOutcome.clstrFirstReason);
    if (stOutcome.iFailures > 1)
      clstrFailure += tr("and %1 more files failed.").arg(stOutcome.iFailures - 1);
    clstrlLines << clstrFailure;
  }
  if (!clstrlLines.isEmpty())
    emit Signal_Save_Status(clstrlLines.join(QLatin1Char('\n')), RecordAction_CleanUp, RecordResult_Error);
}

void COndavisSaveResult::run()
{
  if (!d)
    return;
  Raw_Check_Clock();
  Raw_Remove_Empty_Files();
  for (;;)
  {
    const int iEvent = d->clEvents.Wait(-1);
    if (iEvent == Event_Write)
      Raw_Write_Pending(false);
    else if (iEvent == Event_Options)
      Raw_Apply_Options();
    else
    {
      if (iEvent < QWaitForMultipleObjects::Wait_TimeOut)
        emit Signal_Save_Status(tr("%1Sync object failed").arg(QStringLiteral("<ERROR>")), RecordAction_SaveResult,
                                RecordResult_Error);
      break;
    }
  }
  // What was handed over before the stop still reaches the file, and the
  // file is closed so that it reads to its end.
  Raw_Write_Pending(true);
  const QString clstrFile = d->clWriter.Get_Write_Device_Name();
  const QString clstrError = Raw_Close_File();
  if (!clstrError.isEmpty())
    emit Signal_Save_Status(
        tr("%1Failed to write into file '%2': '%3'").arg(QStringLiteral("<ERROR>"), clstrFile, clstrError),
        RecordAction_SaveResult, RecordResult_Error);
  d->clFileEnd = QDateTime();
  // What a full disk cost up to here is said now: after the stop no record
  // is written that would report it.
  Raw_Disk_Event(CSaveDiskState::Event_Stop, CSaveDiskState::StructFacts(), Raw_Now());
  d->clAcknowledge.SetEvent(0);
}

bool COndavisSaveResult::Raw_Stop_Forced() const
{
  return d && d->bStopForced.load();
}

QString COndavisSaveResult::Raw_Take_Stop_Report()
{
  if (!d)
    return QString();
  QMutexLocker clLock(&d->clMutex);
  return std::exchange(d->clstrStopReport, QString());
}

QDateTime COndavisSaveResult::Raw_Now() const
{
  return QDateTime::fromMSecsSinceEpoch(d->fnClock(), d->stActive.clZone);
}

qint64 COndavisSaveResult::Raw_Free_Bytes() const
{
  return d->fnFreeSpace(d->stActive.clstrFolder);
}

void COndavisSaveResult::Raw_Check_Clock()
{
  const qint64 tWall = d->fnClock();
  const qint64 tSteady = d->fnSteady();
  const qint64 tOffset = tWall - tSteady;
  const qint64 tStep = tOffset - d->tClockOffset;
  d->tClockOffset = tOffset;
  d->tCheckSteady = tSteady;
  const QString clstrSummary = d->clStepRun.Summary(tSteady);
  if (!clstrSummary.isEmpty())
    emit Signal_Save_Status(clstrSummary, RecordAction_CleanUp, RecordResult_Error);
  if (d->clFrames.empty() || (tStep <= CRecorderClock::StepToleranceMs && tStep >= -CRecorderClock::StepToleranceMs))
  {
    // Drift: the frame follows the clock.
    if (d->clFrames.empty())
    {
      d->clFrames.push_back(tOffset);
      d->clFrameEnds.push_back(std::numeric_limits<qint64>::max());
    }
    else
      d->clFrames.back() = tOffset;
    return;
  }
  // A step put right returns to a frame the clock was in before.
  const bool bPutRight =
      std::any_of(d->clFrames.cbegin(), d->clFrames.cend() - 1,
                  [tOffset](qint64 tFrame) { return std::abs(tFrame - tOffset) <= CRecorderClock::StepToleranceMs; });
  d->clFrameEnds.back() = tWall - tStep;
  d->clFrames.push_back(tOffset);
  d->clFrameEnds.push_back(std::numeric_limits<qint64>::max());
  // A clock that keeps stepping leaves a frame a second: the oldest go, and
  // the files named in them count as named in the oldest one kept.
  while (d->clFrames.size() > MaxClockFrames)
  {
    d->clFrames.pop_front();
    d->clFrameEnds.pop_front();
    ++d->llFramesDropped;
  }
  if (!d->clStepRun.Step(tStep, tSteady))
    return;
  const qint64 llSeconds = ((tStep < 0 ? -tStep : tStep) + 500) / 1000;
  const QString clstrBefore =
      QDateTime::fromMSecsSinceEpoch(tWall - tStep, d->stActive.clZone).toString(TimeStampFormat);
  if (tStep > 0)
  {
    // What was named before the step ages from here on only by the time
    // that passes; what the clock names from now on ages by its names.
    emit Signal_Save_Status(
        tr("%1Info: The clock was set forward by %2 s. Files named up to %3 age only by the time that really "
           "passes, later ones by their names. For disk space the oldest files still go first; only the open file "
           "and those of the current and previous hour are kept.")
            .arg(QStringLiteral("<INFO>"))
            .arg(llSeconds)
            .arg(clstrBefore),
        RecordAction_CleanUp, RecordResult_Error);
    return;
  }
  // A step back makes no file older: it is told where it undid a step
  // forward, which the age pass had counted.
  if (bPutRight)
    emit Signal_Save_Status(
        tr("%1Info: The clock was set back by %2 s. It takes back an earlier step forward: the files named "
           "before that step age by their names again. Files named after %3 are taken for disk space like any "
           "other, the oldest first.")
            .arg(QStringLiteral("<INFO>"))
            .arg(llSeconds)
            .arg(QDateTime::fromMSecsSinceEpoch(tWall, d->stActive.clZone).toString(TimeStampFormat)),
        RecordAction_CleanUp, RecordResult_Error);
}

qint64 COndavisSaveResult::Raw_Age_Shift(const QString &clstrName, qint64 tName) const
{
  if (d->clFrames.empty())
    return 0;
  // A file the saver did not name counts as named in the first frame whose
  // clock had reached its name: one named ahead of a slow clock was not
  // named by it.
  size_t nFrame = 0;
  const auto itNamed = d->clNamedIn.find(clstrName);
  if (itNamed != d->clNamedIn.end() && itNamed->second.llFrame < d->llFramesDropped)
  {
    // Its frame is gone, and with it what came before: by its offset, and
    // never older than its name.
    return std::max<qint64>(0, d->clFrames.back() - itNamed->second.tOffset);
  }
  if (itNamed != d->clNamedIn.end())
    nFrame = size_t(itNamed->second.llFrame - d->llFramesDropped);
  else
    while (nFrame + 1 < d->clFrameEnds.size() && tName > d->clFrameEnds[nFrame])
      ++nFrame;
  if (nFrame >= d->clFrames.size())
    return 0;
  const qint64 tNow = d->clFrames.back();
  const qint64 llShift = tNow - d->clFrames[nFrame];
  // Where the clock came back to a frame before the file's, the file's own
  // frame was the wrong one: it ages by its true age, also where that is
  // older than its name. Otherwise no step ever makes it older.
  const bool bPutRight =
      std::any_of(d->clFrames.cbegin(), d->clFrames.cbegin() + qsizetype(nFrame),
                  [tNow](qint64 tFrame) { return std::abs(tFrame - tNow) <= CRecorderClock::StepToleranceMs; });
  return bPutRight ? llShift : std::max<qint64>(0, llShift);
}

void COndavisSaveResult::Raw_Plan_Next_Age(const QDateTime &clNow, qint64 tEarliestDue)
{
  d->clNextAge = QDateTime(clNow.date().addDays(1), QTime(0, 0), d->stActive.clZone);
  // A file a step held back falls due between two midnights.
  if (tEarliestDue > clNow.toMSecsSinceEpoch() && tEarliestDue < d->clNextAge.toMSecsSinceEpoch())
    d->clNextAge = QDateTime::fromMSecsSinceEpoch(tEarliestDue, d->stActive.clZone);
  d->tNextAgeSteady = d->fnSteady() + std::max<qint64>(0, clNow.msecsTo(d->clNextAge));
}

QString COndavisSaveResult::Raw_Open_File() const
{
  if (!d)
    return QString();
  QMutexLocker clLock(&d->clMutex);
  return d->clstrOpenFile;
}

void COndavisSaveResult::Raw_Set_Open_File()
{
  const QString clstrPath = d->clWriter.Get_Write_Device_Name();
  QMutexLocker clLock(&d->clMutex);
  d->clstrOpenFile = clstrPath;
}

void COndavisSaveResult::Raw_Write_Pending(bool bDrain)
{
  Raw_Check_Clock();
  const QDateTime clNow = Raw_Now();
  QMutexLocker clLock(&d->clMutex);
  for (int i = 0; bDrain || i < RecordsPerWakeUp; ++i)
  {
    if (d->clPending.empty())
      break;
    RecordPtr pstRecord = std::move(d->clPending.front());
    d->clPending.pop_front();
    if (pstRecord->eKind == MonitorFileFormat_Header)
      d->ulTakenLocationNr = pstRecord->stHeader.LocationNr;
    clLock.unlock();
    if (pstRecord->eKind == MonitorFileFormat_Header)
      Raw_Keep_Record(*pstRecord);
    else if (pstRecord->eKind >= MonitorFileFormat_RecordCfg && pstRecord->eKind <= MonitorFileFormat_Event_Debug)
      Raw_Write_Record(*pstRecord, clNow);
    clLock.relock();
    ++d->ullHandled;
  }
  if (!d->clPending.empty())
    d->clEvents.SetEvent(Event_Write);
  const bool bOverflow = d->ullOverflowDropped > d->ullOverflowReported;
  const quint64 ullOverflow = d->ullOverflowDropped;
  clLock.unlock();
  if (bOverflow)
  {
    emit Signal_Save_Status(Count_Translate("COndavisSaveResult",
                                            QT_TRANSLATE_N_NOOP("COndavisSaveResult",
                                                                "%1Records not saved (%n): the recorder produced them "
                                                                "faster than they could be written"),
                                            ullOverflow - d->ullOverflowReported)
                                .arg(QStringLiteral("<WARNING>")),
                            RecordAction_SaveResult, RecordResult_Error);
    d->ullOverflowReported = ullOverflow;
  }
}

void COndavisSaveResult::Raw_Apply_Options()
{
  qint32 iMaxAge, iZstdLevel;
  qint64 llMinDiskSpace;
  bool bShortened;
  {
    QMutexLocker clLock(&d->clMutex);
    iMaxAge = d->iReqMaxAge;
    llMinDiskSpace = d->llReqMinDiskSpace;
    iZstdLevel = d->iReqZstdLevel;
    bShortened = d->bReqShortened;
  }
  StructSaveResultCfg &stActive = d->stActive;
  const bool bLimits = iMaxAge != stActive.iMaxAge || llMinDiskSpace != stActive.llMinDiskSpace;
  const bool bLevel = iZstdLevel != stActive.iZstdLevel;
  const bool bShort = bShortened != stActive.bShortened;
  stActive.iMaxAge = iMaxAge;
  stActive.llMinDiskSpace = llMinDiskSpace;
  stActive.iZstdLevel = iZstdLevel;
  stActive.bShortened = bShortened;
  if (bLimits)
  {
    d->clNextAge = QDateTime();
    Raw_Check_Clock();
    Raw_Clean_Up(Raw_Now());
  }
  if (bLevel)
    d->clWriter.Set_Write_Option(CARDEVO_OPTION_COMPRESSION, iZstdLevel);
  if (bShort)
    d->clWriter.Set_Write_Option(CARDEVO_OPTION_OLD_MEASUREMENTS, bShortened ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Kept records

COndavisSaveResult::EnumKeep COndavisSaveResult::Raw_Keep_Record(const StructMonitorFileFormat &stRecord)
{
  std::vector<RecordPtr> &clKept = d->clKept;
  const int eKind = stRecord.eKind;
  if (eKind == MonitorFileFormat_Header)
  {
    const bool bHadHeader = !clKept.empty() && clKept.front()->eKind == MonitorFileFormat_Header;
    const quint32 ulNewNr = stRecord.stHeader.LocationNr;
    if (bHadHeader && clKept.front()->stHeader.LocationNr != ulNewNr)
    {
      // Another location from now on (a rename): the open file ends here, and
      // the next starts without the assignments of the old location, so that
      // no file names a location its assignments do not.
      const QString clstrClose = Raw_Close_File();
      if (!clstrClose.isEmpty())
        emit Signal_Save_Status(
            tr("%1Failed to write into file '%2': '%3'").arg(QStringLiteral("<ERROR>"), QString(), clstrClose),
            RecordAction_SaveResult, RecordResult_Error);
      d->clFileEnd = QDateTime();
      clKept.erase(std::remove_if(clKept.begin() + 1, clKept.end(),
                                  [ulNewNr](const RecordPtr &pstKept)
                                  {
                                    return (pstKept->eKind == MonitorFileFormat_AssignRecord &&
                                            pstKept->stAssignRecord.LocationNr != ulNewNr) ||
                                           (pstKept->eKind == MonitorFileFormat_AssignEvent &&
                                            pstKept->stAssignEvent.LocationNr != ulNewNr);
                                  }),
                   clKept.end());
    }
    if (bHadHeader)
      std::memcpy(clKept.front().get(), &stRecord, sizeof(StructMonitorFileFormat));
    else
      clKept.insert(clKept.begin(), Raw_Copy(stRecord));
    return Keep_Changed;
  }
  if (eKind == MonitorFileFormat_RecordCfg && stRecord.stRecordCfg.RecordCfgType == RecordCfgType_Stop)
  {
    Raw_Remove_RecordCfg(stRecord.stRecordCfg.stStop.ulStopRecordCfgNr);
    return Keep_Removed;
  }
  if (!Raw_Is_Config_Kind(eKind))
    return Keep_New;

  const quint32 ulNr = Record_Key(stRecord);
  size_t nInsert = clKept.size();
  bool bKindSeen = false;
  for (size_t i = 0; i < clKept.size(); ++i)
  {
    if (clKept[i]->eKind != eKind)
      continue;
    if (Record_Key(*clKept[i]) == ulNr)
    {
      const bool bSame = Raw_Same_Content(*clKept[i], stRecord);
      std::memcpy(clKept[i].get(), &stRecord, sizeof(StructMonitorFileFormat));
      return bSame ? Keep_Same : Keep_Changed;
    }
    bKindSeen = true;
    nInsert = i + 1;
  }
  if (!bKindSeen)
    nInsert = clKept.size();
  clKept.insert(clKept.begin() + qsizetype(nInsert), Raw_Copy(stRecord));
  return Keep_New;
}

void COndavisSaveResult::Raw_Remove_RecordCfg(quint32 ulRecordCfgNr)
{
  std::vector<RecordPtr> &clKept = d->clKept;
  QList<quint32> clAssignNrs;
  auto itEnd = std::remove_if(clKept.begin(), clKept.end(),
                              [&](const RecordPtr &pstKept)
                              {
                                if (pstKept->eKind == MonitorFileFormat_RecordCfg)
                                  return pstKept->stRecordCfg.RecordCfgNr == ulRecordCfgNr;
                                if (pstKept->eKind == MonitorFileFormat_AssignRecord &&
                                    pstKept->stAssignRecord.RecordCfgNr == ulRecordCfgNr)
                                {
                                  clAssignNrs.append(pstKept->stAssignRecord.AssignRecordNr);
                                  return true;
                                }
                                return false;
                              });
  clKept.erase(itEnd, clKept.end());
  itEnd = std::remove_if(clKept.begin(), clKept.end(),
                         [&](const RecordPtr &pstKept)
                         {
                           return pstKept->eKind == MonitorFileFormat_AssignEvent &&
                                  clAssignNrs.contains(pstKept->stAssignEvent.AssignRecordNr);
                         });
  clKept.erase(itEnd, clKept.end());
}

// ---------------------------------------------------------------------------
// Writing

void COndavisSaveResult::Raw_Write_Record(const StructMonitorFileFormat &stRecord, const QDateTime &clNow)
{
  const EnumKeep eKeep = Raw_Keep_Record(stRecord);
  const bool bFileEndSet = d->clFileEnd.isValid();
  if (eKeep == Keep_Removed || eKeep == Keep_Same)
    return;
  CSaveDiskState::StructFacts stFacts;
  stFacts.bConfig = Raw_Is_Config_Kind(stRecord.eKind);
  const bool bAfterPause = d->clDisk.Paused();
  if (!Raw_Disk_Event(CSaveDiskState::Event_Record, stFacts, clNow).stStep.bTry)
    return;
  // The first record of a file or after a pause says that writing works.
  const bool bReportDue = bAfterPause || !bFileEndSet;

  d->clstrStatus.clear();
  // What the device refused before the pause goes first, into the file it
  // belongs to. While it still finds no room, no new file is begun: it would
  // only hold a header. The disk pass may make room, as after a failed write:
  // an hour later it may take files it had to leave before.
  bool bOk = !bAfterPause || Raw_Flush_Held();
  if (!bOk)
  {
    Raw_Clean_Up(clNow);
    bOk = Raw_Has_Room() && Raw_Flush_Held();
  }
  // A clock set back before the open file's hour begins a file of the new
  // time as well: else that file would stay open, and no clean-up would
  // run, until the clock reached its end again. While the clock keeps
  // stepping, only an hour that really passed begins a file: a clock
  // wobbling by a day began one at every step.
  bool bNewFile = (d->clWriter.Get_Write_Status() & 3u) == 0 || !d->clFileEnd.isValid();
  bool bKeepFrame = false;
  if (!bNewFile && d->clStepRun.Settled(d->tCheckSteady))
    bNewFile = clNow >= d->clFileEnd || clNow < d->clFileEnd.addSecs(-3600);
  else if (!bNewFile)
    bNewFile = bKeepFrame = d->tCheckSteady >= d->clFileEnd.toMSecsSinceEpoch() - d->stFileFrame.tOffset;
  bool bOpened = false;
  if (bOk && bNewFile)
  {
    bOpened = Raw_Open_New_File(clNow, bKeepFrame);
    if (!bOpened)
    {
      d->clstrStatus.clear();
      Raw_Clean_Up(clNow);
      bOpened = Raw_Open_New_File(clNow, bKeepFrame);
      bOk = bOpened;
    }
  }
  // A new file already holds every kept record, this one included.
  const bool bWritten = bOk && bOpened && stFacts.bConfig;
  if (bOk && !bWritten && !Raw_Write_To_File(stRecord, Write_Quiet, &stFacts.bHeld))
  {
    // The disk pass may free room: then the refused block is written at
    // once, and the record too when the writer had not taken it.
    Raw_Clean_Up(clNow);
    bOk = false;
    if (Raw_Has_Room())
    {
      const QString clstrFailure = d->clstrStatus;
      d->clstrStatus.clear();
      bOk = Raw_Flush_Held() && (stFacts.bHeld || Raw_Write_To_File(stRecord, Write_Quiet, &stFacts.bHeld));
      if (!bOk && d->clstrStatus.isEmpty())
        d->clstrStatus = clstrFailure;
    }
  }

  if (!bOk)
    Raw_Disk_Event(Raw_Has_Room() ? CSaveDiskState::Event_Failed : CSaveDiskState::Event_Failed_Full, stFacts, clNow);
  if (!d->clstrStatus.isEmpty())
    emit Signal_Save_Status(d->clstrStatus, RecordAction_SaveResult, RecordResult_Error);
  // Losses are said as soon as a record is written again, also when that
  // write came with a message of its own (the old file still found no room).
  if (bOk && Raw_Disk_Event(CSaveDiskState::Event_Written, stFacts, clNow).ullTell == 0 && bReportDue &&
      d->clstrStatus.isEmpty())
    emit Signal_Save_Status(QString(), RecordAction_SaveResult, RecordResult_Ok);
  d->clstrStatus.clear();
}

CSaveDiskState::StructOutcome COndavisSaveResult::Raw_Disk_Event(CSaveDiskState::EnumEvent eEvent,
                                                                 const CSaveDiskState::StructFacts &stFacts,
                                                                 const QDateTime &clNow)
{
  const CSaveDiskState::StructOutcome stOutcome =
      d->clDisk.Feed(eEvent, stFacts, clNow.toMSecsSinceEpoch(), [this] { return Raw_Has_Room(); });
  if (stOutcome.stStep.ullLost > 0)
  {
    QMutexLocker clLock(&d->clMutex);
    d->ullDropped += stOutcome.stStep.ullLost;
  }
  if (stOutcome.stStep.bEndFile)
    d->clFileEnd = QDateTime();
  if (stOutcome.ullTell == 0)
    return stOutcome;
  if (eEvent == CSaveDiskState::Event_Stop)
  {
    // The owner may take the text directly when no event loop delivers the
    // signal any more.
    const QString clstrLine =
        Count_Translate("COndavisSaveResult",
                        QT_TRANSLATE_N_NOOP("COndavisSaveResult",
                                            "%1Records not saved (%n): writing still failed when the recorder stopped"),
                        stOutcome.ullTell)
            .arg(QStringLiteral("<ERROR>"));
    qCritical("%s", qUtf8Printable(clstrLine));
    {
      QMutexLocker clLock(&d->clMutex);
      d->clstrStopReport = clstrLine;
    }
    emit Signal_Save_Status(clstrLine, RecordAction_SaveResult, RecordResult_Error);
  }
  else
  {
    const QString clstrLine =
        Count_Translate("COndavisSaveResult",
                        QT_TRANSLATE_N_NOOP("COndavisSaveResult", "%1Records not saved while writing was paused (%n)"),
                        stOutcome.ullTell)
            .arg(QStringLiteral("<WARNING>"));
    qWarning("%s", qUtf8Printable(clstrLine));
    emit Signal_Save_Status(clstrLine, RecordAction_SaveResult, RecordResult_Error);
  }
  return stOutcome;
}

void COndavisSaveResult::Raw_Forget_Process_Counter()
{
  s_ulLastFileCounter.store(0);
}

QString COndavisSaveResult::Raw_Free_File_Name(const QString &clstrStamp)
{
  // A start within the same minute as an earlier file (a restart) must not
  // overwrite it: such a file gets "_2", "_3", ... behind the base name.
  // File numbers count from the second the saver started, so a run started
  // within the second of the one before would number its files as that one
  // did: the counter moves past the number of the newest file of this base
  // name (names sort by time) and of every file found in the way.
  const QString clstrFolder = d->stActive.clstrFolder;
  const QString clstrBase = d->stActive.clstrBaseName;
  QString clstrName = QStringLiteral("%1/%2%3").arg(clstrFolder, clstrStamp, Raw_File_Suffix(clstrBase, false));
  const quint32 ulHigh = d->clKept.front()->stHeader.LocationNr & 0x7FFFFFFFu;
  const auto fnCountPast = [this, ulHigh](const QString &clstrPath)
  {
    CCardevoFileFormat clReader;
    StructMonitorHeader stHeader{};
    // Only a regular file is read, never through a link: a FIFO under an own
    // name is taken, not waited on.
    if (clReader.Open_Read(clstrPath, &stHeader, CARDEVO_FLAG_NO_LINK).isEmpty() &&
        quint32(stHeader.FileMagic >> 32) == ulHigh)
    {
      const quint32 ulFound = quint32(stHeader.FileMagic & 0xFFFFFFFFu);
      if (qint32(ulFound - d->ulFileCounter) >= 0)
        d->ulFileCounter = ulFound + 1;
    }
    clReader.Close_Read();
  };
  const QDir clFolder(clstrFolder);
  const QStringList clstrlNewest =
      clFolder.entryList({Raw_File_Suffix(clstrBase, true)}, QDir::Files, QDir::Name | QDir::Reversed);
  if (!clstrlNewest.isEmpty())
    fnCountPast(clFolder.filePath(clstrlNewest.first()));
  // A name counts as taken by anything there, a dangling link included.
  const auto fnTaken = [](const QString &clstrPath)
  {
    const QFileInfo clInfo(clstrPath);
    return clInfo.exists() || clInfo.isSymLink();
  };
  for (int iNr = 2; fnTaken(clstrName) && iNr < 1000; ++iNr)
  {
    fnCountPast(clstrName);
    clstrName = QStringLiteral("%1/%2_%3_%4.mf").arg(clstrFolder, clstrStamp, clstrBase).arg(iNr);
  }
  return clstrName;
}

QString COndavisSaveResult::Raw_Close_File()
{
  const quint32 ulQueued = d->clWriter.Get_Unwritten_Records();
  const QString clstrName = d->clWriter.Get_Write_Device_Name();
  QString clstrClose;
  const bool bClosed = d->clWriter.Close_Write(&clstrClose) == MONITOR_STREAM_OK;
  Raw_Set_Open_File();
  if (bClosed || ulQueued == 0)
    return clstrClose;
  // Still no space: the queued records are lost, the file ends at its last
  // complete block. One that got no further than its header holds nothing.
  if (!clstrName.isEmpty() && QFileInfo(clstrName).size() <= d->llOpenBytes)
    QFile::remove(clstrName);
  CSaveDiskState::StructFacts stFacts;
  stFacts.ullClosed = ulQueued;
  Raw_Disk_Event(CSaveDiskState::Event_Closed_Lost, stFacts, Raw_Now());
  return clstrClose;
}

bool COndavisSaveResult::Raw_Flush_Held()
{
  return (d->clWriter.Get_Write_Status() & 3u) == 0 || d->clWriter.Flush_Write() == MONITOR_STREAM_OK;
}

bool COndavisSaveResult::Raw_Has_Room() const
{
  const qint64 llFree = Raw_Free_Bytes();
  return llFree > 0 && quint64(llFree) > d->clWriter.Get_Unwritten_Bytes() + quint64(RoomMarginBytes);
}

bool COndavisSaveResult::Raw_Open_New_File(const QDateTime &clNow, bool bKeepFrame)
{
  auto Append = [this](const QString &clstrLine)
  {
    if (!d->clstrStatus.isEmpty())
      d->clstrStatus += QLatin1Char('\n');
    d->clstrStatus += clstrLine;
  };
  if (d->clKept.empty() || d->clKept.front()->eKind != MonitorFileFormat_Header)
  {
    Append(tr("%1Internal error: No file configuration given configured!").arg(QStringLiteral("<ERROR>")));
    return false;
  }
  Raw_Clean_Up(clNow);
  const QString clstrClose = Raw_Close_File();
  if (!clstrClose.isEmpty())
    Append(clstrClose);

  // Named by the present clock, or while it keeps stepping by the open
  // file's: the hour that really began on the clock that named that file.
  StructSaveResultData::StructNamed stFrame{d->llFramesDropped + qint64(d->clFrames.size()) - 1, d->clFrames.back()};
  QDateTime clNamed = clNow;
  if (bKeepFrame)
  {
    stFrame = d->stFileFrame;
    clNamed = QDateTime::fromMSecsSinceEpoch(d->tCheckSteady + stFrame.tOffset, d->stActive.clZone);
  }
  const QTime clStartTime(clNamed.time().hour(), d->clFileEnd.isValid() ? 0 : clNamed.time().minute());
  const QDateTime clStart(clNamed.date(), clStartTime, d->stActive.clZone);
  d->clstrFileStamp = clStart.toString(TimeStampFormat);
  const QString clstrName = Raw_Free_File_Name(d->clstrFileStamp);

  StructMonitorHeader &stHeader = d->clKept.front()->stHeader;
  const QByteArray clProgram =
      QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion()).toUtf8();
  std::memset(stHeader.szProgram, 0, sizeof(stHeader.szProgram));
  std::memcpy(stHeader.szProgram, clProgram.constData(),
              std::min<size_t>(size_t(clProgram.size()), sizeof(stHeader.szProgram) - 1));
  stHeader.tCreateTime = clNow.toMSecsSinceEpoch();
  stHeader.FileMagic = (quint64(stHeader.LocationNr & 0x7FFFFFFFu) << 32) | d->ulFileCounter;

  const QString clstrError = d->clWriter.Open_Write(clstrName, &stHeader, CARDEVO_FLAG_BLOCKS | CARDEVO_FLAG_NEW_FILE);
  if (!clstrError.isEmpty())
  {
    Append(tr("%1Can not open file for writing: '%2': '%3'").arg(QStringLiteral("<ERROR>"), clstrName, clstrError));
    return false;
  }
  d->llOpenBytes = QFileInfo(clstrName).size();
  Raw_Set_Open_File();
  d->clNamedIn[QFileInfo(clstrName).fileName()] = stFrame;
  d->clFileEnd = QDateTime(); // set below once the file holds the kept records
  d->stFileFrame = stFrame;
  d->clWriter.Set_Write_Option(CARDEVO_OPTION_COMPRESSION, d->stActive.iZstdLevel);
  d->clWriter.Set_Write_Option(CARDEVO_OPTION_OLD_MEASUREMENTS, d->stActive.bShortened ? 1 : 0);
  s_ulLastFileCounter.store(d->ulFileCounter);
  for (size_t i = 1; i < d->clKept.size(); ++i)
    if (!Raw_Write_To_File(*d->clKept[i], Write_Quiet))
      return false;

  d->clFileEnd = QDateTime(clNamed.date(), QTime(clNamed.time().hour(), 0), d->stActive.clZone).addSecs(3600);
  ++d->ulFileCounter;
  return true;
}

bool COndavisSaveResult::Raw_Write_To_File(const StructMonitorFileFormat &stRecord, EnumWriteMode eMode, bool *pbHeld)
{
  const quint32 ulBefore = d->clWriter.Get_Unwritten_Records();
  QString clstrError;
  if (d->clWriter.Write_Object(stRecord, &clstrError) == MONITOR_STREAM_OK)
    return true;
  // The record may have been taken before the device refused the block; it
  // is then held with the rest, not lost yet. The file stays open and ends
  // at its last complete block; what it could not take stays in the writer
  // until room returns or the file is closed.
  if (pbHeld)
    *pbHeld = d->clWriter.Get_Unwritten_Records() > ulBefore;
  const QString clstrName = d->clWriter.Get_Write_Device_Name();
  const QString clstrLine =
      tr("%1Failed to write into file '%2': '%3'").arg(QStringLiteral("<ERROR>"), clstrName, clstrError);
  if (eMode == Write_Report)
    emit Signal_Save_Status(clstrLine, RecordAction_SaveResult, RecordResult_Error);
  else
  {
    if (!d->clstrStatus.isEmpty())
      d->clstrStatus += QLatin1Char('\n');
    d->clstrStatus += clstrLine;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Clean-up

bool COndavisSaveResult::Raw_Clean_Up(const QDateTime &clNow)
{
  const StructSaveResultCfg &stActive = d->stActive;
  const qint64 llFree = Raw_Free_Bytes();
  // Due at the next midnight of the wall clock, or of the monotonic clock
  // where the wall clock was set back.
  const bool bAgeDue =
      stActive.iMaxAge != 0 && (!d->clNextAge.isValid() || d->clNextAge <= clNow || d->fnSteady() >= d->tNextAgeSteady);
  // Free space the system cannot tell is no shortage: a pass on it would
  // delete every file but the newest.
  const bool bFreeKnown = llFree >= 0;
  const bool bDiskShort = bFreeKnown && stActive.llMinDiskSpace != 0 && llFree <= stActive.llMinDiskSpace;
  const bool bTellUnknown = !bFreeKnown && stActive.llMinDiskSpace != 0 && !d->bFreeUnknownTold;
  if (!bAgeDue && !bDiskShort && !bTellUnknown)
    return true;

  // The caller's status text is kept; the clean-up reports on its own.
  const QString clstrCallerStatus = d->clstrStatus;
  d->clstrStatus.clear();
  if (bTellUnknown)
  {
    d->bFreeUnknownTold = true;
    d->clstrStatus = tr("%1Warning: The free space of the record folder '%2' can not be read; no file is deleted "
                        "for disk space.")
                         .arg(QStringLiteral("<WARNING>"), stActive.clstrFolder);
  }
  d->clFiles = SaveDiskPass::Raw_Own_Files(stActive.clstrFolder, stActive.clstrBaseName, stActive.clZone);

  bool bDiskPass = false;
  if (bAgeDue)
  {
    Raw_Delete_Old_Files(clNow, false);
    Raw_Plan_Next_Age(clNow, d->tEarliestDue);
    const qint64 llFreeAfter = Raw_Free_Bytes();
    bDiskPass = stActive.llMinDiskSpace != 0 && llFreeAfter >= 0 && llFreeAfter <= stActive.llMinDiskSpace;
  }
  else
    bDiskPass = bDiskShort;
  // The disk pass judges by the clock that names the files: what it spares
  // are the two hours of names around now, whatever the clock did.
  if (bDiskPass)
    Raw_Delete_Old_Files(clNow, true);

  if (d->clstrStatus.isEmpty())
    emit Signal_Save_Status(QString(), RecordAction_CleanUp, RecordResult_Ok);
  else
    emit Signal_Save_Status(d->clstrStatus, RecordAction_CleanUp, RecordResult_Error);
  d->clFiles.clear();
  d->clstrStatus = clstrCallerStatus;
  return true;
}

QString COndavisSaveResult::Raw_Files_Report(EnumReport eReport, const std::vector<QDateTime> &clTimes, qint64 llBytes,
                                             qint64 llFree, qint64 llMissing) const
{
  // Files are hourly: they hold the hours of their stamps, between the first
  // file's start and the end of the hour of the last one.
  const StructSaveResultCfg &stActive = d->stActive;
  const auto itFirst = std::min_element(clTimes.cbegin(), clTimes.cend());
  const auto itLast = std::max_element(clTimes.cbegin(), clTimes.cend());
  if (itFirst == clTimes.cend())
    return QString();
  const QDateTime clEnd = QDateTime(itLast->date(), QTime(itLast->time().hour(), 0), stActive.clZone).addSecs(3600);
  const QString clstrFrom = itFirst->toString(TimeStampFormat);
  const QString clstrTo = clEnd.toString(TimeStampFormat);
  const int iHours = SaveDiskPass::Raw_Hours_Held(clTimes);
  const auto fnSize = [](qint64 llSize) { return QLocale().formattedDataSize(llSize, 2, QLocale::DataSizeIecFormat); };
  switch (eReport)
  {
  // The count of files takes its form; days and hours are written as units.
  case Report_Age_Deleted:
    return tr("%1Info: Older than %2 d: deleted files (%n): %3 h from %4 to %5, %6.", nullptr, int(clTimes.size()))
        .arg(QStringLiteral("<INFO>"))
        .arg(stActive.iMaxAge)
        .arg(iHours)
        .arg(clstrFrom, clstrTo, fnSize(llBytes));
  case Report_Disk_Deleted:
    return tr("%1Info: Low disk space: deleted files (%n): %2 h from %3 to %4, %5.", nullptr, int(clTimes.size()))
        .arg(QStringLiteral("<INFO>"))
        .arg(iHours)
        .arg(clstrFrom, clstrTo, fnSize(llBytes));
  case Report_Disk_Unreachable:
    return tr("%1Warning: Low disk space: %2 free, 'MinDiskSpace' is %3. Deleting every file the clean-up may "
              "delete (%n, %4 h from %5 to %6, %7) would still leave %8 missing: no file is deleted.",
              nullptr, int(clTimes.size()))
        .arg(QStringLiteral("<WARNING>"), fnSize(llFree), fnSize(stActive.llMinDiskSpace))
        .arg(iHours)
        .arg(clstrFrom, clstrTo, fnSize(llBytes), fnSize(llMissing));
  }
  return QString();
}

void COndavisSaveResult::Raw_Delete_Old_Files(const QDateTime &clNow, bool bDiskPass)
{
  const StructSaveResultCfg &stActive = d->stActive;
  auto Append = [this](const QString &clstrLine)
  {
    if (!d->clstrStatus.isEmpty())
      d->clstrStatus += QLatin1Char('\n');
    d->clstrStatus += clstrLine;
  };
  // The open file is never taken, however old (a long pause): what the
  // writer still puts into it would go to a file no longer there. The disk
  // pass takes what the checks of a limit count (one rule); the age pass
  // counts a file's age by its name less the steps forward since it was
  // named, so that no step makes a file due.
  const QString clstrOpen = d->clWriter.Get_Write_Device_Name();
  std::vector<SaveDiskPass::StructFile> clCandidates;
  if (bDiskPass)
    clCandidates = SaveDiskPass::Raw_Disk_Deletable(d->clFiles, clNow, clstrOpen);
  else
  {
    // Due from the midnight that ends its day plus MaxAge days, on the
    // clock it was named by: later on this clock by the steps since.
    const qint64 tNow = clNow.toMSecsSinceEpoch();
    const QString clstrOpenName = QFileInfo(clstrOpen).fileName();
    std::set<QString> clstrsListed;
    d->tEarliestDue = 0;
    for (const SaveDiskPass::StructFile &stFile : d->clFiles)
    {
      const QString clstrName = QFileInfo(stFile.clstrPath).fileName();
      clstrsListed.insert(clstrName);
      const qint64 tDue = QDateTime(stFile.clTime.date(), QTime(0, 0), stActive.clZone)
                              .addDays(qint64(stActive.iMaxAge) + 1)
                              .toMSecsSinceEpoch() +
                          Raw_Age_Shift(clstrName, stFile.clTime.toMSecsSinceEpoch());
      if (!clstrOpenName.isEmpty() && clstrName == clstrOpenName)
        continue;
      if (tNow >= tDue)
        clCandidates.push_back(stFile);
      else if (d->tEarliestDue == 0 || tDue < d->tEarliestDue)
        d->tEarliestDue = tDue;
    }
    // What is no longer there needs no frame.
    for (auto itNamed = d->clNamedIn.begin(); itNamed != d->clNamedIn.end();)
      itNamed = clstrsListed.count(itNamed->first) != 0 || itNamed->first == clstrOpenName
                    ? std::next(itNamed)
                    : d->clNamedIn.erase(itNamed);
  }
  // The files due, oldest first.
  std::vector<const SaveDiskPass::StructFile *> clDue;
  for (const SaveDiskPass::StructFile &stFile : clCandidates)
    if (QFileInfo::exists(stFile.clstrPath))
      clDue.push_back(&stFile);

  // The disk pass deletes only while that brings the free space above the
  // limit: when all it may delete cannot, it deletes none and says what it
  // would have had to delete.
  qint64 llLeft = 0;
  std::vector<QDateTime> clDueTimes;
  for (const SaveDiskPass::StructFile *pstFile : clDue)
  {
    llLeft += pstFile->llBytes;
    clDueTimes.push_back(pstFile->clTime);
  }
  const auto fnUnreachable = [&](qint64 llFree, qint64 llLeftBytes, size_t nFrom)
  {
    if (llFree < 0 || nFrom >= clDue.size())
      return false;
    std::vector<qint64> clBytes;
    for (size_t i = nFrom; i < clDue.size(); ++i)
      clBytes.push_back(clDue[i]->llBytes);
    const SaveDiskPass::StructPlan stPlan = SaveDiskPass::Raw_Plan(llFree, stActive.llMinDiskSpace, clBytes);
    if (stPlan.bReachable)
      return false;
    Append(Raw_Files_Report(Report_Disk_Unreachable,
                            std::vector<QDateTime>(clDueTimes.begin() + qsizetype(nFrom), clDueTimes.end()),
                            llLeftBytes, llFree, stPlan.llShortfall));
    return true;
  };
  bool bStopped = bDiskPass && fnUnreachable(Raw_Free_Bytes(), llLeft, 0);

  QString clstrFirstFailure;
  int iFailures = 0;
  std::vector<QDateTime> clDeleted;
  qint64 llDeletedBytes = 0;
  for (size_t i = 0; i < clDue.size() && !bStopped; ++i)
  {
    const SaveDiskPass::StructFile &stFile = *clDue[i];
    if (bDiskPass)
    {
      const qint64 llFree = Raw_Free_Bytes();
      if (llFree > stActive.llMinDiskSpace || llFree < 0)
        break;
      // A file that gave back less than it held (open elsewhere) may leave
      // the rest short of the limit: then the pass ends here.
      if ((bStopped = fnUnreachable(llFree, llLeft, i)))
        break;
    }
    llLeft -= stFile.llBytes;
    QFile clFile(stFile.clstrPath);
    if (!clFile.exists())
      continue;
    const qint64 llSize = clFile.size();
    // A file a writer holds (a second recorder on the folder) is not taken,
    // nor one that changes meanwhile; where the folder has no locks the file
    // goes as before.
    CFileClaim clClaim;
    const CFileClaim::EnumTake eTake = clClaim.Take(stFile.clstrPath);
    QString clstrError;
    bool bRemoved = false;
    if (eTake == CFileClaim::Take_Busy)
      clstrError = tr("a writer holds it open");
    else if (eTake == CFileClaim::Take_Held)
    {
      bRemoved = clClaim.Remove(clstrError);
      if (!bRemoved && clstrError.isEmpty())
        clstrError = tr("it changed while it was deleted");
    }
    else
    {
      bRemoved = clFile.remove();
      if (!bRemoved)
        clstrError = clFile.errorString();
    }
    if (!bRemoved)
    {
      if (iFailures++ == 0)
        clstrFirstFailure =
            tr("%1Failed to delete '%2': '%3'").arg(QStringLiteral("<INFO>"), stFile.clstrPath, clstrError);
    }
    else
    {
      clDeleted.push_back(stFile.clTime);
      llDeletedBytes += llSize;
    }
  }
  if (iFailures > 1)
    clstrFirstFailure += tr("and %1 more files failed.").arg(iFailures - 1);
  if (iFailures > 0)
    Append(clstrFirstFailure);
  if (!clDeleted.empty())
    Append(Raw_Files_Report(bDiskPass ? Report_Disk_Deleted : Report_Age_Deleted, clDeleted, llDeletedBytes));
  if (bDiskPass && !bStopped)
  {
    const qint64 llFree = Raw_Free_Bytes();
    if (llFree <= stActive.llMinDiskSpace)
      Append(tr("%1Info: Avaible disk space is low: %2")
                 .arg(QStringLiteral("<INFO>"), QLocale().formattedDataSize(llFree, 2, QLocale::DataSizeIecFormat)));
  }
}
