// The scheduler's side of the identity header, the whole-state replay, file
// sending and the result saver's start and hand-over.
#include "CCardevoFileFormat.h"
#include "COndavisScheduler.h"
#include "FileTransfer.h"
#include "SchedulerData.h"
#include "SchedulerState.h"
#include "SystemClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMutexLocker>

namespace
{
constexpr int LinkControlClearStore = 1;
constexpr int LinkControlRefresh = 3;
constexpr int LinkControlHold = 5;
} // namespace

bool COndavisScheduler::Raw_Fill_Stream_Header(StructMonitorFileFormat &stRecord)
{
  StructStreamIdentity stIdentity;
  stIdentity.clstrLocationName = d ? d->clLocal.clstrLocationName : QString();
  stIdentity.clstrSerial = Raw_Get_Bios_Serial();
  stIdentity.clstrProgram =
      QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
  stIdentity.tNow = SystemClock::Wall_Ms();
  ::Raw_Fill_Stream_Header(stRecord, stIdentity);
  return true;
}

bool COndavisScheduler::Raw_Start_Saver()
{
  if (!d->pclSaver)
    return false;
  if (d->pclSaver->isRunning())
    return true;
  if (!d->bConfigHeader)
    return false;
  StructSaveResultCfg stCfg;
  stCfg.clstrFolder = d->clLocal.clstrRecordPath;
  stCfg.clstrBaseName = d->clLocal.clstrBaseFileName;
  stCfg.clZone = d->clLocal.iTimeZone == 0 ? QTimeZone::utc() : QTimeZone::systemTimeZone();
  stCfg.iMaxAge = d->clLocal.iMaxAge;
  stCfg.llMinDiskSpace = d->clLocal.llMinDiskSpace;
  stCfg.iZstdLevel = d->clLocal.iRecordZStdCompress;
  stCfg.bShortened = d->clLocal.bRecordShortenedMeasurement;
  stCfg.pstHeader = &d->stConfigHeader;
  return d->pclSaver->Raw_Start(stCfg);
}

void COndavisScheduler::Raw_Save_Record(const StructMonitorFileFormat &stRecord, bool bNoWake)
{
  if (d && d->pclSaver)
    d->pclSaver->Raw_Append_Record(&stRecord, bNoWake);
}

void COndavisScheduler::Raw_Saver_Apply_Settings(quint8 ucMask)
{
  if (!d->pclSaver)
    return;
  // New folder, base name or zone: the reload's saver start opens the next
  // file with them, after the stop has closed the current one.
  if (ucMask & 0x08)
    d->pclSaver->Slot_StopThread();
  if (ucMask & 0x10)
    d->pclSaver->Raw_Change_Options(d->clLocal.iMaxAge, d->clLocal.llMinDiskSpace, d->clLocal.iRecordZStdCompress,
                                    d->clLocal.bRecordShortenedMeasurement);
  // A new server address reopens the server, which sets these itself.
  if (!(ucMask & 0x20) && (ucMask & 0x40) && Raw_State_Delivered() && d->pclLink)
  {
    d->pclLink->Set_Write_Option(CARDEVO_OPTION_COMPRESSION, d->clLocal.iServerZStdCompress);
    d->pclLink->Set_Write_Option(CARDEVO_OPTION_OLD_MEASUREMENTS, d->clLocal.bServerShortenedMeasurement ? 1 : 0);
  }
}

bool COndavisScheduler::Raw_State_Delivered() const
{
  return d && (d->ulDeliveredState & StateGroup_Header) != 0;
}

bool COndavisScheduler::Raw_Link_Write(const StructMonitorFileFormat &stRecord)
{
  return d && d->pclLink && d->pclLink->Write_Object(stRecord) == MONITOR_STREAM_OK;
}

void COndavisScheduler::Raw_Link_Refresh(bool bBegin)
{
  if (d && d->pclLink)
    d->pclLink->Set_Write_Control(LinkControlRefresh, bBegin ? 1 : 0);
}

void COndavisScheduler::Raw_Deliver_Record(const StructMonitorFileFormat &stRecord)
{
  Raw_Link_Write(stRecord);
  Raw_Save_Record(stRecord, false);
  ++d->ullDeliveredRecords;
}

void COndavisScheduler::Raw_Save_State()
{
  if (!d || !d->pclSaver)
    return;
  std::unique_ptr<StructMonitorFileFormat> pstHeader(new StructMonitorFileFormat);
  Raw_Fill_Stream_Header(*pstHeader);
  StructStateInput stInput;
  stInput.pstHeader = pstHeader.get();
  for (const StructRecordJob &stJob : d->clJobs)
    stInput.clJobs.append({&stJob.stSdr, &stJob.stRecordCfg, &stJob.stAssign});
  for (const StructStateRecord &stItem : Raw_Build_State_Records(stInput))
    if (stItem.bToSaver)
      Raw_Save_Record(*stItem.pstRecord, true);
}

void COndavisScheduler::Raw_Send_State()
{
  if (!d || !d->pclLink)
    return;
  d->pclLink->Set_Write_Control(LinkControlClearStore, 0);
  d->ulDeliveredState = 0;
  // Nothing goes out until the release below sends the whole state as one block.
  d->pclLink->Set_Write_Control(LinkControlHold, 1);

  std::unique_ptr<StructMonitorFileFormat> pstHeader(new StructMonitorFileFormat);
  Raw_Fill_Stream_Header(*pstHeader);
  // The receivers and the location file go out below, in that order.
  StructStateInput stInput;
  stInput.pstHeader = pstHeader.get();
  for (const StructRecordJob &stJob : d->clJobs)
    stInput.clJobs.append({&stJob.stSdr, &stJob.stRecordCfg, &stJob.stAssign});
  // The viewer keeps the events it is told of and sends them back with its
  // next configuration upload; an event missing here would be dropped then.
  for (const StructEventList &stEntry : d->clActiveEvents)
    stInput.clEvents.append({&stEntry.stEventCfg, &stEntry.stAssignEvent});

  // A group counts as delivered when every one of its writes reached the link.
  quint32 ulFailed = 0;
  quint32 ulSeen = 0;
  for (const StructStateRecord &stItem : Raw_Build_State_Records(stInput))
  {
    const bool bWritten = Raw_Link_Write(*stItem.pstRecord);
    ulSeen |= stItem.ulGroup;
    if (!bWritten)
      ulFailed |= stItem.ulGroup;
    if (stItem.bToSaver)
      Raw_Save_Record(*stItem.pstRecord, true);
  }
  quint32 ulDelivered = ulSeen & ~ulFailed;
  if (!(ulDelivered & StateGroup_Header))
    ulDelivered &= ~StateGroup_Jobs;
  d->ulDeliveredState = ulDelivered;

  Raw_Send_SdrInfos(false);
  if (!d->clLocal.clstrSettingsFile.isEmpty())
  {
    QFile clFile(d->clLocal.clstrSettingsFile);
    if (clFile.open(QIODevice::ReadOnly))
      Raw_Send_File(MonitorFileType_LocationSettings, clFile.readAll());
  }
  // The report sends the current status text as the last file of the state.
  Slot_Save_Status(QString(), RecordAction_None, RecordResult_Ok);
  d->pclLink->Set_Write_Control(LinkControlHold, 0);
}

void COndavisScheduler::Raw_Send_Status_Text(const QString &clstrText)
{
  Raw_Send_File(MonitorFileType_StatusText, clstrText.toUtf8());
}

void COndavisScheduler::Raw_Send_File(unsigned char ucType, const QByteArray &clData)
{
  if (!d || !d->pclLink)
    return;
  QMutexLocker clLock(&d->clFileSendMutex);
  for (const auto &pstSegment : Raw_Build_File_Segments(ucType, clData))
    Raw_Link_Write(*pstSegment);
}
