// Records from the viewer, read on the worker: files sent in segments (the
// location settings, the device configuration, alignment tables), the
// clear-error command, and the temporary job. Everything else is logged.
#include "CAlignmentFile.h"
#include "COndavisScheduler.h"
#include "CVirtualMonitorFileFormat.h"
#include "OndavisPlatform.h"
#include "QOndavisBasic.h"
#include "RecordFileReplace.h"
#include "SchedulerCommands.h"
#include "SchedulerData.h"
#include "SchedulerTokens.h"
#include "SystemClock.h"
#include "UploadCheck.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryFile>
#include <cstring>

namespace
{
// Takes the viewer's records off the link and turns them into actions of the recorder.
// Raw_Event_Receive reads a limited number per wake-up into d->pstReceived, and
// Raw_Event_Receive_Record logs each one and passes it on by its kind. A temporary job needs two
// records in order, the configuration and then its assignment, which d->clTempJob collects. File
// segments gather in d->clTransfer until the file is complete; it is then checked, and only an
// accepted file is stored. Answers made of several records are written between a hold and its
// release on the link, so the viewer gets them as one block.
constexpr int RecordsPerWakeUp = 64;
// Goes to Set_Write_Control with 1 to begin a block and with 0 to end it. Each 1 needs its 0 on
// every path, since the link sends nothing while it holds.
constexpr int LinkControlHold = 5;

// The length is bounded by the field, so a name that fills its field without a closing zero is not
// read beyond its end.
QString Text(const char *pszField, size_t nSize)
{
  return QString::fromUtf8(pszField, qsizetype(strnlen(pszField, nSize)));
}

QString Number(quint64 ullValue)
{
  return QString::number(ullValue);
}

// The log line of a received record.
QString ReceiveLine(const StructMonitorFileFormat &stRecord)
{
  switch (stRecord.eKind)
  {
  case MonitorFileFormat_None:
    return QStringLiteral("Write_Receive_Dat( MonitorFileFormat_None )");
  case MonitorFileFormat_Header:
    return QStringLiteral("Write_Receive_Dat( MonitorFileFormat_Header '%1' )")
        .arg(Text(stRecord.stHeader.LocationName, MONITOR_TEXT_NAME));
  case MonitorFileFormat_RecordCfg:
    // Name and number go in with one arg call, so a "%2" inside a name sent by the viewer is not
    // taken for the place of the number.
    return QStringLiteral("Write_Receive_Dat( MonitorFileFormat_RecordCfg '%1'<Rec:%2> )")
        .arg(Text(stRecord.stRecordCfg.szName, MONITOR_TEXT_NAME), Number(stRecord.stRecordCfg.RecordCfgNr));
  case MonitorFileFormat_EventCfg:
    return QStringLiteral("Write_Receive_Dat( MonitorFileFormat_EventCfg <'%1', Cfg: %2> )")
        .arg(Text(stRecord.stEventCfg.szName, MONITOR_TEXT_NAME), Number(stRecord.stEventCfg.EventCfgNr));
  case MonitorFileFormat_SdrInfo:
    return QStringLiteral("Write_Receive_Dat( MonitorFileFormat_SdrInfo '%1' <SDR:%2> )")
        .arg(Text(stRecord.stSdrInfo.SdrSer, MONITOR_TEXT_SHORT), Number(stRecord.stSdrInfo.SdrNr));
  case MonitorFileFormat_AssignRecord:
    return QStringLiteral("Write_Receive_Dat( MonitorFileFormat_AssignRecord <A:%1> <SDR:%2><Rec:%3> )")
        .arg(Number(stRecord.stAssignRecord.AssignRecordNr), Number(stRecord.stAssignRecord.SdrNr),
             Number(stRecord.stAssignRecord.RecordCfgNr));
  case MonitorFileFormat_AssignEvent:
    return QStringLiteral("Write_Receive_Dat( MonitorFileFormat_AssignEvent <A:%1, Event: %2, ARec: %3> )")
        .arg(Number(stRecord.stAssignEvent.AssignEventNr), Number(stRecord.stAssignEvent.EventCfgNr),
             Number(stRecord.stAssignEvent.AssignRecordNr));
  case MonitorFileFormat_Measurement:
    return QStringLiteral("Write_Receive_Dat( MonitorFileFormat_Measurement <A:%1>)")
        .arg(Number(stRecord.stMeasurement.ulAssignRecordNr));
  case MonitorFileFormat_Event:
    return QStringLiteral("Write_Receive_Dat( MonitorFileFormat_Event )");
  case MonitorFileFormat_Event_Debug:
    return QStringLiteral("Write_Receive_Dat( MonitorFileFormat_Event_Debug )");
  case MonitorFileFormat_Block:
    return QStringLiteral("Write_Receive_Dat( MonitorFileFormat_Block: 'Start:%1, Sets: %2'")
        .arg(Number(stRecord.stBlock.ucStart), Number(stRecord.stBlock.usSets));
  case MonitorFileFormat_File:
    return QStringLiteral("Write_Receive_Dat( MonitorFileFormat_File: '%1/%2, Segment: %3'")
        .arg(Number(stRecord.stFile.usSegmentIndex), Number(stRecord.stFile.usSegmentCount),
             Number(stRecord.stFile.usDataSize));
  case MonitorFileFormat_Cmd:
    return QStringLiteral("Write_Receive_Dat( MonitorFileFormat_Cmd: %1").arg(Number(stRecord.stCmd.ucCommand));
  default:
    return QStringLiteral("Write_Receive_Dat( %1 ) <- Error").arg(Number(stRecord.eKind));
  }
}
} // namespace

// Replaces the link or, with a null pointer, just detaches the old one. The old link is
// disconnected while d->pclLink still points to it, so its later status signals no longer arrive
// here.
void COndavisScheduler::Raw_Attach_Link(CVirtualMonitorFileFormat *pclLink)
{
  if (!d)
    return;
  if (d->pclLink)
    disconnect(d->pclLink, &CVirtualMonitorFileFormat::Signal_Status, this, &COndavisScheduler::Slot_Raw_Link_Status);
  d->pclLink = pclLink;
  // A loss reported by the previous link must not end the temporary job of a viewer on the new
  // one.
  d->bViewerGone.store(false);
  if (pclLink)
    connect(pclLink, &CVirtualMonitorFileFormat::Signal_Status, this, &COndavisScheduler::Slot_Raw_Link_Status);
}

void COndavisScheduler::Raw_Event_Callback(void *pUser, const StructMonitorFileFormat &stEvent,
                                           const StructMonitorFileFormat *)
{
  // The user pointer has to be the scheduler itself, since the cast cannot check it. An event is
  // saved and counted even when no link is attached to pass it on.
  auto *pclScheduler = static_cast<COndavisScheduler *>(pUser);
  if (!pclScheduler || !pclScheduler->d || stEvent.eKind != MonitorFileFormat_Event)
    return;
  if (pclScheduler->d->pclLink)
    pclScheduler->d->pclLink->Write_Object(stEvent);
  pclScheduler->Raw_Save_Record(stEvent);
  ++pclScheduler->d->ullEventRecords;
}

// Only notes that the viewer has gone and wakes the worker; the clean-up is done in
// Raw_Event_Receive. Reports of the reading side and other status values are ignored.
void COndavisScheduler::Slot_Raw_Link_Status(bool bWrite, uint ulStatus)
{
  if (!d || !bWrite || ulStatus != 1)
    return;
  // The flag is set before the event. The other way round, the worker could wake up, find the flag
  // still unset and go back to waiting.
  d->bViewerGone.store(true);
  d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_ReceiveData]);
}

bool COndavisScheduler::Raw_Event_Receive()
{
  if (!d || !d->pclLink)
    return true;
  // Reads and resets the flag in one step, so a loss reported in between is not wiped out unseen.
  if (d->bViewerGone.exchange(false))
  {
    // A viewer that has gone takes its temporary job and its half-sent file
    // with it; nobody is left to stop or finish them.
    StructMonitorFileFormat &stNone = *d->pstReceived;
    // A record of kind none is neither a configuration nor an assignment, so
    // Raw_Event_Receive_TempJob goes straight to its stop record.
    stNone.eKind = MonitorFileFormat_None;
    if (!d->clTempJob.empty() || d->bTempJobRuns)
      Raw_Event_Receive_TempJob(stNone);
    d->clTransfer.Raw_Drop();
  }
  // The limit lets the worker's other events have their turn when the viewer sends a lot. Of 100
  // waiting records 64 are handled now and 36 with the next wake-up.
  for (int i = 0; i < RecordsPerWakeUp; ++i)
  {
    StructMonitorFileFormat &stRecord = *d->pstReceived;
    stRecord.eKind = MonitorFileFormat_None;
    const quint8 ucResult = d->pclLink->Read_From_Peer(stRecord);
    if (ucResult == MONITOR_STREAM_NOT_OPEN)
    {
      // No server side: the viewer is gone with everything it started.
      stRecord.eKind = MonitorFileFormat_None;
      Raw_Event_Receive_TempJob(stRecord);
      d->clTransfer.Raw_Drop();
      return true;
    }
    if (ucResult != MONITOR_STREAM_OK)
      return true;
    Raw_Event_Receive_Record(stRecord);
  }
  // Reached only when the limit was used up, so there may be more to read. The worker wakes
  // itself, because the signal for those records may have been used already.
  d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_ReceiveData]);
  return true;
}

// Single configuration and assignment records are acted on only under the temporary number.
// Configured jobs arrive as a whole file, so any other number ends with the log line.
void COndavisScheduler::Raw_Event_Receive_Record(const StructMonitorFileFormat &stRecord)
{
  SchedulerTokens::Add(SchedulerTokens::Point_Received, stRecord.eKind);
  qInfo("%s", qUtf8Printable(ReceiveLine(stRecord)));
  switch (stRecord.eKind)
  {
  case MonitorFileFormat_RecordCfg:
    if (stRecord.stRecordCfg.RecordCfgNr == MONITOR_NR_TEMPORARY)
      Raw_Event_Receive_TempJob(stRecord);
    break;
  case MonitorFileFormat_AssignRecord:
    if (stRecord.stAssignRecord.AssignRecordNr == MONITOR_NR_TEMPORARY)
      Raw_Event_Receive_TempJob(stRecord);
    break;
  case MonitorFileFormat_File:
    Raw_Event_Receive_File(stRecord);
    break;
  case MonitorFileFormat_Cmd:
    if (stRecord.stCmd.ucCommand == MONITOR_CMD_CLEAR_ERROR)
      Raw_Event_Receive_ClearError();
    break;
  default:
    break;
  }
}

namespace
{
QString RecordName(const StructMonitorFileFormat &stRecord)
{
  return stRecord.eKind == MonitorFileFormat_RecordCfg ? Text(stRecord.stRecordCfg.szName, MONITOR_TEXT_NAME)
                                                       : QString();
}
} // namespace

// Works in steps across calls: a configuration is kept until its assignment arrives, and the pair
// starts the job. A stop configuration ends the job at once. A refusal or any other record builds
// such a stop and calls this method again; that inner call returns from the stop branch, so it
// goes no deeper.
void COndavisScheduler::Raw_Event_Receive_TempJob(const StructMonitorFileFormat &stRecord)
{
  std::vector<StructMonitorFileFormat> &clList = d->clTempJob;
  QString clstrRefusal;
  bool bHeld = false;
  if (stRecord.eKind == MonitorFileFormat_RecordCfg)
  {
    // A new configuration discards whatever was collected before, so a second one sent without an
    // assignment simply takes the place of the first.
    clList.assign(1, stRecord);
    if (stRecord.stRecordCfg.RecordCfgType != RecordCfgType_Stop)
      return; // waits for its assignment
    Raw_TempJob_Stop();
    d->bTempJobRuns = false;
    Slot_Save_Status(QString(), RecordAction_Job, RecordResult_Ok);
    Raw_Event_Receive_TempJob_Answer(false);
    return;
  }
  if (stRecord.eKind == MonitorFileFormat_AssignRecord)
  {
    clList.push_back(stRecord);
    // An assignment without a configuration before it makes a list of one record and is refused
    // here. The size is tested first, because the other conditions read the second entry.
    const bool bMatches = clList.size() == 2 && clList[0].eKind == MonitorFileFormat_RecordCfg &&
                          clList[0].stRecordCfg.RecordCfgNr == MONITOR_NR_TEMPORARY &&
                          clList[1].stAssignRecord.AssignRecordNr == MONITOR_NR_TEMPORARY &&
                          clList[1].stAssignRecord.RecordCfgNr == MONITOR_NR_TEMPORARY;
    // The receiver's model and serial are not known here: its number and
    // the configuration's name stand in for them.
    const QString clstrSdr = QStringLiteral("SDR %1").arg(stRecord.stAssignRecord.SdrNr);
    const QString clstrName = RecordName(clList.front());
    if (!bMatches)
      clstrRefusal = tr("%1Error: '%2:%3': Can not start record, mismatch in record information!")
                         .arg(QStringLiteral("<ERROR>"), clstrSdr, clstrName);
    else
    {
      if (d->pclLink)
        d->pclLink->Set_Write_Control(LinkControlHold, 1);
      // Remembers that a block is open on the link. After a start Raw_Event_Receive_TempJob_Answer
      // closes it; after a refusal it is closed below, before the stop answer opens a block of its
      // own.
      bHeld = true;
      if (Raw_TempJob_Start(clList[0].stRecordCfg, clList[1].stAssignRecord))
      {
        d->bTempJobRuns = true;
        Slot_Save_Status(QString(), RecordAction_Job, RecordResult_Ok);
        Raw_Event_Receive_TempJob_Answer(true);
        return;
      }
      clstrRefusal = tr("%1Error: '%2:%3': Can not start record, SDR not found or present!")
                         .arg(QStringLiteral("<ERROR>"), clstrSdr, clstrName);
    }
    clList.clear();
    Slot_Save_Status(clstrRefusal, RecordAction_Job, RecordResult_Error);
  }
  if (bHeld && d->pclLink)
    d->pclLink->Set_Write_Control(LinkControlHold, 0);

  // A refusal, or anything else (the viewer gone): the stop record ends the
  // temporary job and goes back to the viewer.
  StructMonitorFileFormat &stStop = *d->pstTempStop;
  std::memset(&stStop, 0, sizeof(stStop));
  stStop.eKind = MonitorFileFormat_RecordCfg;
  stStop.stRecordCfg.ulVersion = 1;
  stStop.stRecordCfg.RecordCfgNr = MONITOR_NR_TEMPORARY;
  stStop.stRecordCfg.tCfgTime = SystemClock::Wall_Ms();
  stStop.stRecordCfg.RecordCfgType = RecordCfgType_Stop;
  stStop.stRecordCfg.stStop.ulStopRecordCfgNr = MONITOR_NR_TEMPORARY;
  Raw_Event_Receive_TempJob(stStop);
}

// Runs a scheduler pass at once, so the answer shows the result of the request and not just its
// acceptance. bHeld tells whether the caller has opened the block on the link already; either way
// it is closed here.
void COndavisScheduler::Raw_Event_Receive_TempJob_Answer(bool bHeld)
{
  Raw_Job_Scheduler(d->clClock.Steady(), 1);
  // The pass may have failed the job at its start (settings the receiver
  // cannot measure): the viewer gets its state after the pass, not the copy
  // taken before, which would call the refused settings running.
  const int iTemporary = Raw_Find_Job_Index(MONITOR_NR_TEMPORARY);
  // After a stop there is no temporary job any more and the records go back as they were received.
  if (iTemporary >= 0)
    for (StructMonitorFileFormat &stRecord : d->clTempJob)
      if (stRecord.eKind == MonitorFileFormat_AssignRecord)
        stRecord.stAssignRecord = d->clJobs[size_t(iTemporary)].stAssign;
  if (d->pclLink)
  {
    // The viewer gets its records back as part of the state block.
    if (!bHeld)
      d->pclLink->Set_Write_Control(LinkControlHold, 1);
    for (const StructMonitorFileFormat &stRecord : d->clTempJob)
      d->pclLink->Write_Object(stRecord); // a stop takes the job out of the kept state
    d->pclLink->Set_Write_Control(LinkControlHold, 0);
    // The link keeps no stop record and sends nothing while it holds: the
    // viewer's answer follows the block, or it would never arrive.
    for (const StructMonitorFileFormat &stRecord : d->clTempJob)
      if (stRecord.eKind == MonitorFileFormat_RecordCfg && stRecord.stRecordCfg.RecordCfgType == RecordCfgType_Stop)
        d->pclLink->Write_To_Peer(stRecord);
  }
  // The exchange is finished, so the next assignment has to bring its own configuration first.
  d->clTempJob.clear();
}

void COndavisScheduler::Raw_Event_Receive_ClearError()
{
  {
    // The inner braces end the lock before Slot_Save_Status is called. The texts are cleared even
    // without a link; only the message to the viewer is left out then.
    QMutexLocker clLock(&d->clStatusMutex);
    for (QString &clstrError : d->aclstrErrors)
      clstrError.clear();
  }
  if (!d->pclLink)
    return;
  // One block: the viewer gets the new status as a whole.
  d->pclLink->Set_Write_Control(LinkControlHold, 1);
  Slot_Save_Status(QString(), RecordAction_None, RecordResult_Ok);
  d->pclLink->Set_Write_Control(LinkControlHold, 0);
}

// Passes the segment to d->clTransfer and acts only on a result that ends the transfer. Any other
// result means that nothing has to be done for this segment.
void COndavisScheduler::Raw_Event_Receive_File(const StructMonitorFileFormat &stRecord)
{
  switch (d->clTransfer.Raw_Segment(stRecord.stFile))
  {
  case CFileTransfer::Transfer_Dropped:
    // The sender learns why its file went nowhere (the status goes into the
    // log as well), and gets the state the recorder keeps as its answer.
    Slot_Save_Status(QStringLiteral("<ERROR>") + d->clTransfer.Message(), RecordAction_Configuration,
                     RecordResult_Error);
    Raw_Queue_Command(SchedulerCommand_SendState, true);
    break;
  case CFileTransfer::Transfer_Complete:
    Raw_Event_Receive_File_Store();
    break;
  default:
    break;
  }
}

// Decides by file type what happens to the complete upload. The two settings files are checked
// first and replace the present ones only when no reason against them was found; the new content
// takes effect through the reload event and not here.
void COndavisScheduler::Raw_Event_Receive_File_Store()
{
  switch (d->clTransfer.FileType())
  {
  case MonitorFileType_LocationSettings:
  case MonitorFileType_DeviceConfig:
  {
    // A file the recorder could not work with never replaces the one it
    // works with: the site goes on recording and the viewer learns why.
    const bool bLocation = d->clTransfer.FileType() == MonitorFileType_LocationSettings;
    // Stays empty when the check has no objection; any text in it refuses the upload and becomes
    // part of the message to the viewer.
    QString clstrReason;
    if (bLocation)
      clstrReason = UploadCheck::Raw_Check_Location_Settings(d->clTransfer.Data(), d->clLocal.clstrServerAddress,
                                                             d->clLocal.clstrRecordPath,
                                                             d->pclSaver ? d->pclSaver->Raw_Open_File() : QString());
    else
    {
      // Jobs are judged against the receivers as the site has them now.
      std::vector<StructMonitorSdrInfo> clPresent;
      // Devices without the valid mark are left out, so they do not count as present when the jobs
      // are judged.
      for (const auto &pstDriver : d->clDrivers)
        for (const StructZynDeviceEntry &stDevice : pstDriver->clDevices)
          if (stDevice.stDevice.ucValid)
            Raw_Fill_SdrInfo(stDevice.stDevice, clPresent.emplace_back());
      clstrReason = UploadCheck::Raw_Check_Device_Config(d->clTransfer.Data(), clPresent,
                                                         [this](const StructRecordJob &stJob)
                                                         { return Raw_Driver_Check_Job(stJob); });
    }
    if (!clstrReason.isEmpty())
    {
      const QString clstrLine =
          (bLocation ? tr("%1Error: Uploaded location settings refused, the recorder keeps its own: %2")
                     : tr("%1Error: Uploaded device configuration refused, the recorder keeps its own: %2"))
              .arg(QStringLiteral("<ERROR>"), clstrReason);
      // The status goes to the viewer and, with its time, into the log; the
      // state the recorder keeps answers the upload.
      Slot_Save_Status(clstrLine, RecordAction_Configuration, RecordResult_Error);
      Raw_Queue_Command(SchedulerCommand_SendState, true);
      break;
    }
    // The reload is requested only after the replacement succeeded. Otherwise the file in place is
    // still the old one, and loading it again would stop running jobs for nothing.
    if (Raw_Event_Receive_File_Store_Replace(QOndavisBasic::GetSettingsFile(
            bLocation ? QStringLiteral("ondavislocation.ini") : QStringLiteral("record.zyncfg"))))
      d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_ReloadConfig]);
    break;
  }
  case MonitorFileType_Alignment:
    Raw_Check_Alignment_File();
    break;
  default:
    qWarning("%s",
             qUtf8Printable(tr("Error: File transmission: Unsupported file type %1.").arg(d->clTransfer.FileType())));
    break;
  }
}

namespace
{
void CanNotSave(const QString &clstrPath)
{
  qWarning(
      "%s",
      qUtf8Printable(
          COndavisScheduler::tr("%1File transmission: Can not save '%2'").arg(QStringLiteral("<ERROR>"), clstrPath)));
}
} // namespace

// Stores the upload straight from memory. The other overload takes its content from a file and is
// used for alignment tables, which have to exist as a file before they can be read.
bool COndavisScheduler::Raw_Event_Receive_File_Store_Replace(const QString &clstrPath)
{
  if (RecordFileReplace::Raw_Replace_With_Backup(clstrPath, d->clTransfer.Data()))
    return true;
  CanNotSave(clstrPath);
  return false;
}

bool COndavisScheduler::Raw_Event_Receive_File_Store_Replace(const QString &clstrSource,
                                                             const QString &clstrTarget) const
{
  QFile clSource(clstrSource);
  if (clSource.open(QIODevice::ReadOnly))
  {
    const QByteArray clData = clSource.readAll();
    // The error is asked for after the reading, because readAll just returns what it got. Without
    // this test a file cut short by a read error would replace a complete one.
    if (clSource.error() == QFileDevice::NoError && RecordFileReplace::Raw_Replace_With_Backup(clstrTarget, clData))
      return true;
  }
  CanNotSave(clstrTarget);
  return false;
}

// Reads the uploaded table with the normal file reader before it is installed, since that reader
// takes a file name and not data in memory. Returns true only if the table was put into place.
bool COndavisScheduler::Raw_Check_Alignment_File()
{
  bool bInstalled = false;
  // A private file of its own, removed when it goes out of scope.
  QTemporaryFile clTemp(QDir(OndavisPlatform::UserTempFolder()).filePath(QStringLiteral("temp_alignment_XXXXXX.ad")));
  const QByteArray &clData = d->clTransfer.Data();
  // The flush comes before the reader opens the file by name, as data still in the write buffer
  // would be missing there. Comparing the size catches a write that was cut short.
  if (clTemp.open() && clTemp.write(clData) == clData.size() && clTemp.flush())
  {
    CAlignmentFile clReader;
    StructAlignTableList stList;
    const int iResult = clReader.Read(QFile::encodeName(clTemp.fileName()).constData(), stList);
    // Only the result and the receiver type are needed here, so the list is released at once.
    CAlignmentFile::ClearList(stList);
    // The table's receiver type selects the name of the target file. A type beyond the list of
    // names gives an empty name, and the upload is not installed.
    const QString clstrName =
        (iResult == AlignError_Ok && clReader.SdrType() < QOndavisBasic::clAlignmentFileNames.size())
            ? QOndavisBasic::clAlignmentFileNames.at(clReader.SdrType())
            : QString();
    if (iResult != AlignError_Ok)
      qWarning("File transmission: alignment table refused (%d)", iResult);
    if (!clstrName.isEmpty())
    {
      QString clstrFolder = QOndavisBasic::GetSettingsFile(QString());
      if (!clstrFolder.endsWith(QLatin1Char('/')))
        clstrFolder += QLatin1Char('/');
      bInstalled = Raw_Event_Receive_File_Store_Replace(clTemp.fileName(),
                                                        QFileInfo(clstrFolder + clstrName).absoluteFilePath());
    }
  }
  else
    CanNotSave(clTemp.fileName());
  // Queued on every outcome, so the viewer gets an answer whether the table was installed, refused
  // or could not be saved.
  Raw_Queue_Command(SchedulerCommand_SendState, true);
  return bInstalled;
}
