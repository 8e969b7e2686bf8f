// The scheduler's side of the identity header, the whole-state replay, file
// sending and the result saver's start and hand-over.
#include "COndavisScheduler.h"
#include "CVirtualMonitorFileFormat.h"
#include "SchedulerData.h"
#include "SchedulerState.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMutexLocker>

namespace
{
constexpr int LinkControlClearStore = 1;
constexpr int LinkControlHold = 5;
} // namespace

bool COndavisScheduler::Raw_Fill_Stream_Header(StructMonitorFileFormat &stRecord)
{
  StructStreamIdentity stIdentity;
  stIdentity.clstrLocationName = d ? d->clLocal.clstrLocationName : QString();
  stIdentity.clstrSerial = Raw_Get_Bios_Serial();
  stIdentity.clstrProgram =
      QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
  stIdentity.tNow = QDateTime::currentMSecsSinceEpoch();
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

bool COndavisScheduler::Raw_Link_Write(const StructMonitorFileFormat &stRecord)
{
  return d && d->pclLink && d->pclLink->Write_Object(stRecord) == MONITOR_STREAM_OK;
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
  // The job list and the event list add their records to stInput here;
  // receiver records follow from the receiver publication.
  StructStateInput stInput;
  stInput.pstHeader = pstHeader.get();
  if (!d->clLocal.clstrSettingsFile.isEmpty())
  {
    QFile clFile(d->clLocal.clstrSettingsFile);
    if (clFile.open(QIODevice::ReadOnly))
    {
      stInput.clLocationFile = clFile.readAll();
      if (stInput.clLocationFile.isNull())
        stInput.clLocationFile = QByteArray("");
    }
  }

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
