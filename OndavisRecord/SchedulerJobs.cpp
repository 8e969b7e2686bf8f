// The job list from the device configuration "record.zyncfg" and the job
// scheduler that puts ready jobs onto their receivers.
#include "CCardevoConfig.h"
#include "COndavisScheduler.h"
#include "ConfigTakeOver.h"
#include "DeviceConfig.h"
#include "JobRules.h"
#include "RecordFileReplace.h"
#include "SchedulerData.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// Turns the device configuration file into the scheduler's job list and gives each free receiver
// the job that should run on it next. A load reads the file into d->clNewJobs, and Raw_Jobs_Merge
// folds that list into d->clJobs, so a job that still measures the same keeps its entry.
// Raw_Job_Scheduler then frees receivers whose job timed out, collects the ready jobs of each free
// one in d->clCandidates, lets Raw_Job_Select pick from them and starts the winner. State changes
// go through Raw_Job_Set_State where the viewer may have to hear of them. Jobs are addressed by
// their index in d->clJobs, so an index or reference must not be kept across a deletion or an
// insertion.
const QString TagError = QStringLiteral("<ERROR>");

// The line break goes in front of a further line, not behind each one, so a single message stays
// free of a trailing break and an empty text can be tested with isEmpty.
void Raw_AppendLine(QString &clstrText, const QString &clstrLine)
{
  if (!clstrText.isEmpty())
    clstrText += QLatin1Char('\n');
  clstrText += clstrLine;
}

// A job's error as one line of the recorder's status: an error that is a
// status line of its own naming the job stands as it is; any other reason
// follows the job's name, with one tag, one "Error:" and one closing mark.
QString Raw_JobErrorLine(const QString &clstrError, const QString &clstrName)
{
  const QString clstrTemplate = QCoreApplication::translate("COndavisScheduler", "%1Error: job '%2': %3!");
  // The name is searched together with its quotes, so an error about job 'Scan2' is not taken for
  // one that names job 'Scan'.
  if (clstrError.startsWith(TagError) && clstrError.contains(QStringLiteral("'%1'").arg(clstrName)))
    return clstrError;
  QString clstrReason = clstrError;
  if (clstrReason.startsWith(TagError))
  {
    clstrReason.remove(0, TagError.size());
    // "Error:" as the template's language writes it.
    const qsizetype lWord = clstrTemplate.indexOf(QLatin1Char(':'));
    // The word is cut from the translated template instead of being spelled out here. In the
    // untranslated text the colon is at index 7, so mid(2, 6) skips the "%1" and yields "Error:".
    // A template without a colon gives an empty word and nothing is removed.
    const QString clstrWord = lWord > 2 ? clstrTemplate.mid(2, lWord - 1) : QString();
    if (!clstrWord.isEmpty() && clstrReason.startsWith(clstrWord))
      clstrReason.remove(0, clstrWord.size());
  }
  clstrReason = clstrReason.trimmed();
  // Closing marks go because the template adds its own: "<ERROR>Error: no signal!!" for job 'A'
  // becomes "no signal" here and ends as "<ERROR>Error: job 'A': no signal!".
  while (clstrReason.endsWith(QLatin1Char('!')))
    clstrReason.chop(1);
  // The three texts go in with a single arg call, which replaces them in one pass. With chained
  // calls a "%3" inside a job name would be taken for the place of the reason.
  return clstrTemplate.arg(TagError, clstrName, clstrReason);
}

// Compares two fixed-size fields that need not be zero terminated and may differ in size. Each
// length is bounded by its own field, and the bytes are compared only after the lengths agree, so
// neither field is read beyond its end.
bool Raw_SameText(const char *pszA, size_t uiA, const char *pszB, size_t uiB)
{
  const size_t uiLength = qstrnlen(pszA, uiA);
  return uiLength == qstrnlen(pszB, uiB) && std::memcmp(pszA, pszB, uiLength) == 0;
}
} // namespace

// Returns true only when the file was read, its events could be built and the jobs were merged. On
// the other paths d->clJobs stays as it was and the recorder goes on with the list it has. The
// reason for a file that cannot be opened or read is appended to d->clstrConfigError.
bool COndavisScheduler::Raw_Load_Record_Settings()
{
  // Working lists of this load only.
  DeviceConfig::StructContent stContent;
  bool bResult = false;
  CCardevoConfig clReader;
  StructMonitorHeader &stHeader = stContent.stHeader;
  const QString clstrPath = d->clstrConfigFile;
  const QString clstrOpenError = clReader.Open_Read(clstrPath, &stHeader, 0);
  if (!clstrOpenError.isEmpty())
  {
    if (!QFileInfo::exists(clstrPath))
      Raw_AppendLine(d->clstrConfigError,
                     tr("%1Info: Missing device configuration file:\n'%2'.\nPlease start Ondavis.exe, connect and "
                        "select a SDR, use above button 'New Job' and store with 'Save' button at right top.")
                         .arg(QStringLiteral("<INFO>"), clstrPath));
    else
      Raw_AppendLine(d->clstrConfigError, tr("%1Warning: Can not open device configuration file:\n'%2':\nReason: "
                                             "'%3',\nRestarting and generating default configuration.")
                                              .arg(QStringLiteral("<WARNING>"), clstrPath, clstrOpenError));
  }
  else if (stHeader.LocationNr == 0 || stHeader.DeviceNr == 0)
    Raw_AppendLine(d->clstrConfigError,
                   tr("%1Error: Device configuration file is a basic generation file!").arg(TagError));
  else
  {
    // Saved under another location name (the location was renamed since):
    // the recorder takes the jobs over under its own identity, so that a
    // file never names a location its assignments do not.
    const quint32 ulFileNr = stHeader.LocationNr;
    auto pstOwn = std::make_unique<StructMonitorFileFormat>();
    Raw_Fill_Stream_Header(*pstOwn);
    // The file's own number was copied before the stamping below, which puts the recorder's
    // identity into stHeader. Reading the records, the log line and this comparison still need the
    // number the file was written under.
    const bool bTakeOver = ulFileNr != pstOwn->stHeader.LocationNr;
    if (bTakeOver)
      ConfigTakeOver::Raw_Stamp_Header(stHeader, pstOwn->stHeader);
    d->stConfigHeader = stHeader;
    d->bConfigHeader = true;
    int iKind = 0;
    QString clstrReadError;
    const DeviceConfig::EnumRead eRead =
        DeviceConfig::Raw_Read_Records(clReader, ulFileNr, stContent, iKind, clstrReadError);
    if (eRead == DeviceConfig::Read_Unexpected)
      Raw_AppendLine(d->clstrConfigError, tr("%1Warning: Unexpected data (%2) in device configuration file")
                                              .arg(QStringLiteral("<WARNING>"))
                                              .arg(iKind));
    else if (eRead == DeviceConfig::Read_Broken)
      Raw_AppendLine(d->clstrConfigError,
                     tr("%1Error: Can not read device configuration file (%2)!").arg(TagError, clstrReadError));
    else
    {
      // What a file already in place holds is run as far as it can be; an
      // upload with any of these problems is refused before it gets here.
      if (eRead == DeviceConfig::Read_Damaged)
        Raw_AppendLine(d->clstrConfigError,
                       tr("%1Warning: Device configuration file is damaged (%2)").arg(QStringLiteral("<WARNING>"),
                                                                                   clstrReadError));
      // The list starts with what the reading left out and is handed on to Raw_Build_Jobs, so one
      // loop logs the problems of both steps.
      QStringList clstrlProblems = stContent.clstrlLeftOut;
      QStringList clstrlNeverRun;
      d->clNewJobs = DeviceConfig::Raw_Build_Jobs(stContent, clstrlProblems, &clstrlNeverRun);
      for (const QString &clstrProblem : std::as_const(clstrlProblems))
        qWarning("Device configuration file, assign record is wrong: %s", qUtf8Printable(clstrProblem));
      // A job that never measures is named in the status, not only in the log.
      for (const QString &clstrNeverRun : std::as_const(clstrlNeverRun))
        Raw_AppendLine(d->clstrConfigError,
                       tr("%1Error: A job of the device configuration file can never measure and does not run: %2!")
                           .arg(TagError, clstrNeverRun));
      if (bTakeOver)
        Raw_Take_Over_Config(clstrPath, ulFileNr, pstOwn->stHeader);
      // The events are built before the jobs are merged. If that fails, neither list is merged and
      // the jobs already listed remain in force.
      if (Raw_Events_Build(stContent.clEventCfgs, stContent.clAssignEvents, stContent.clSdrs))
      {
        bResult = Raw_Jobs_Merge();
        Raw_Events_Merge();
      }
    }
  }
  clReader.Close_Read();
  // Both working lists are emptied on success and on failure, so nothing of this load can reach
  // the next one. The state is queued in either case, because the viewer has to see the messages
  // as well as the jobs.
  d->clNewJobs.clear();
  d->clNewEvents.clear();
  Raw_Queue_Command(SchedulerCommand_SendState, true);
  return bResult;
}

// Rewrites the file so that its header carries the recorder's identity. An empty clstrError means
// success up to that point, so the replacement is tried only after the stamped copy could be made.
// The outcome goes into the log and is not returned, since the load continues either way.
void COndavisScheduler::Raw_Take_Over_Config(const QString &clstrPath, quint32 ulFromNr,
                                             const StructMonitorHeader &stOwn)
{
  const QString clstrOwnName =
      QString::fromUtf8(stOwn.LocationName, qstrnlen(stOwn.LocationName, sizeof stOwn.LocationName));
  QByteArray clData;
  QString clstrError = ConfigTakeOver::Raw_Stamped_File(clstrPath, stOwn, clData);
  if (clstrError.isEmpty() && !RecordFileReplace::Raw_Replace_With_Backup(clstrPath, clData))
    clstrError = tr("can not replace the file");
  // The jobs run under the recorder's identity either way; a file left as it
  // was is taken over again with the next load.
  if (clstrError.isEmpty())
    qWarning("%s", qUtf8Printable(tr("Device configuration of location %1 taken over as location '%2' (%3); the "
                                     "previous file is kept as '%4'.")
                                      .arg(ulFromNr)
                                      .arg(clstrOwnName)
                                      .arg(stOwn.LocationNr)
                                      .arg(clstrPath + QStringLiteral(".bak"))));
  else
    qWarning("%s", qUtf8Printable(tr("Device configuration of location %1 taken over as location '%2' (%3), but "
                                     "the file could not be rewritten: %4")
                                      .arg(ulFromNr)
                                      .arg(clstrOwnName)
                                      .arg(stOwn.LocationNr)
                                      .arg(clstrError)));
}

// Works in five steps: mark the listed jobs, unmark those the new file still describes, delete
// what stays marked, append what is new, and look up the receivers. The order matters, since a new
// job appended before the deletion would be looked at by a pass that is meant for old entries.
bool COndavisScheduler::Raw_Jobs_Merge()
{
  for (StructRecordJob &stJob : d->clJobs)
    stJob.ucReloadMark = 1;

  for (auto itNew = d->clNewJobs.begin(); itNew != d->clNewJobs.end();)
  {
    bool bKept = false;
    for (size_t i = 0; i < d->clJobs.size(); ++i)
    {
      if (d->clJobs[i].stAssign.AssignRecordNr != itNew->stAssign.AssignRecordNr)
        continue;
      // The job is stopped before it is compared, so its settings are not exchanged under a
      // running measurement. A job that is kept becomes ready again below and is started by a
      // later scheduler pass.
      if (d->clJobs[i].ucState == JobState_Running)
        Raw_Job_Stop_by_Index(int(i), 131);
      StructRecordJob &stListed = d->clJobs[i];
      const quint8 ucDiff = JobRules::Raw_Compare_Jobs(stListed, *itNew);
      // A bit in the low half means another measurement: the entry stays marked and is deleted,
      // and the new job is appended in its place. So 0x80 alone copies the assignment and keeps
      // the entry, while 0x81 replaces the whole job.
      if (ucDiff & 0x0F)
        continue;
      if (ucDiff & 0x80)
        stListed.stAssign = itNew->stAssign;
      // The same measurement, but the name (and the rest) as configured now:
      // a renamed job keeps running and reports its new name.
      stListed.stRecordCfg = itNew->stRecordCfg;
      stListed.ucState = JobState_Loaded;
      stListed.tQuietSince = -1;
      stListed.bSilent = false;
      stListed.ucReloadMark = 0;
      // Has to follow the copy of the assignment above, which would otherwise bring in the visible
      // status from the file.
      stListed.stAssign.ullVisibleStatus = JobVisible_Loaded;
      bKept = true;
    }
    // A new job that was matched leaves the list, so what remains in d->clNewJobs after the loop
    // is exactly what has to be appended. The iterator comes from erase, because the old one is no
    // longer valid.
    itNew = bKept ? d->clNewJobs.erase(itNew) : itNew + 1;
  }

  // Runs from the end, because a deletion shifts the entries behind it: the indexes still to be
  // visited stay right. The temporary job is not in any file and is therefore exempt.
  for (int i = int(d->clJobs.size()) - 1; i >= 0; --i)
    if (!d->clJobs[size_t(i)].IsTemporary() && d->clJobs[size_t(i)].ucReloadMark)
      Raw_Job_Delete(i);

  for (StructRecordJob &stNew : d->clNewJobs)
  {
    if ((stNew.stAssign.ucRunType & 0x07) == AssignRunType_OldTrigger)
      continue;
    // A job without an evaluator is not listed at all, so entries taken from the file have one by
    // the time they can become ready.
    if (!Raw_Job_Create_Evaluator(stNew))
      continue;
    stNew.ucState = JobState_Loaded;
    stNew.stAssign.ullVisibleStatus = JobVisible_Loaded;
    d->clJobs.push_back(std::move(stNew));
  }
  d->clNewJobs.clear();

  bool bMissing = false;
  for (size_t i = 0; i < d->clJobs.size(); ++i)
  {
    // A job still running here, such as the temporary one, keeps its state and its receiver.
    if (d->clJobs[i].ucState == JobState_Running)
      continue;
    int iDriver = -1, iDevice = -1;
    const bool bFound = Raw_Find_Device(d->clJobs[i].stSdr, iDriver, iDevice);
    // A negative cSend keeps the change quiet. The load queues the whole state for the viewer at
    // its end, so a record for each job would only repeat it.
    Raw_Job_Set_State(int(i), bFound ? JobState_Ready : JobState_NoSdr, -128);
    bMissing = bMissing || d->clJobs[i].ucState == JobState_NoSdr;
  }
  // One search after the loop serves all jobs without a receiver, instead of one search per job.
  if (bMissing)
    Raw_Driver_Search();
  return true;
}

// Returns true only for a real change; a bad index or the state the job already has gives false
// and touches nothing. A cSend of zero or more reports a change of the visible status to the
// viewer, a negative one does so only for a job that was waiting or paused.
bool COndavisScheduler::Raw_Job_Set_State(int iJob, unsigned char ucState, signed char cSend)
{
  if (iJob < 0 || size_t(iJob) >= d->clJobs.size())
    return false;
  StructRecordJob &stJob = d->clJobs[size_t(iJob)];
  if (stJob.ucState == ucState)
    return false;
  // Leaving the failed state drops the reason with it. Raw_Job_Scheduler takes any text left in
  // clstrError as a standing error, whatever the state of the job.
  if (stJob.ucState == JobState_Failed)
    stJob.clstrError.clear();
  stJob.ucState = ucState;
  if (ucState != JobState_Running && ucState != JobState_Ready)
  {
    stJob.tQuietSince = -1;
    stJob.bSilent = false;
  }
  // Has to be read before the flags are cleared below, or the end of a wait could not be
  // recognised any more.
  const bool bWasHeld = stJob.bWaiting || stJob.bPaused;
  if (ucState != JobState_Ready)
  {
    // Running, or no candidate: it waits for no other job.
    stJob.tPassedOverSince = -1;
    stJob.ucPassedOver = 0;
    stJob.bWaiting = false;
    stJob.bPaused = false;
  }
  const quint64 ullVisible = Raw_Job_Visible_Status(stJob);
  // Compares what the viewer sees, not the internal state: two states with the same visible status
  // cause no record.
  if (ullVisible != stJob.stAssign.ullVisibleStatus)
  {
    stJob.stAssign.ullVisibleStatus = ullVisible;
    // A job named as waiting or paused is told to run again even by a quiet
    // change: the row and the summary would keep naming it otherwise.
    if (cSend >= 0 || bWasHeld)
      Raw_Job_Send_Assignment(stJob);
    if (bWasHeld)
      Slot_Save_Status(QString(), RecordAction_None, RecordResult_Ok);
  }
  return true;
}

// Refines the active status only; for other states the rule's answer stands. Paused comes before
// waiting and waiting before silent, so a job with several flags shows the first of them.
quint64 COndavisScheduler::Raw_Job_Visible_Status(const StructRecordJob &stJob) const
{
  const quint64 ullVisible = JobRules::Raw_Visible_Status(stJob.ucState);
  if (ullVisible != JobVisible_Active)
    return ullVisible;
  // The number of the job that holds the receiver goes into the upper 32 bits: holder 7 adds
  // 0x700000000. The value is widened first, since a 32-bit value cannot be shifted by 32 places.
  const quint64 ullHolder = quint64(stJob.ulHolderNr) << 32;
  if (stJob.bPaused)
    return JobVisible_Paused | ullHolder;
  if (stJob.bWaiting)
    return JobVisible_Waiting | ullHolder;
  return stJob.bSilent ? quint64(JobVisible_Silent) : ullVisible;
}

// Uses the shared buffer d->pstRecord, so a caller must not keep content of its own there across
// this call. The buffer is zeroed first, so that no bytes of the previous record are sent along.
void COndavisScheduler::Raw_Job_Send_Assignment(const StructRecordJob &stJob)
{
  StructMonitorFileFormat &stRecord = *d->pstRecord;
  std::memset(static_cast<void *>(&stRecord), 0, sizeof stRecord);
  stRecord.eKind = MonitorFileFormat_AssignRecord;
  stRecord.stAssignRecord = stJob.stAssign;
  Raw_Link_Write(stRecord);
}

// The job is stopped while it is still in the list, because the stop addresses it by index. After
// the erase the jobs behind it move down by one, and callers have to look up their indexes again.
bool COndavisScheduler::Raw_Job_Delete(int iJob)
{
  if (iJob < 0 || size_t(iJob) >= d->clJobs.size())
    return false;
  Raw_Job_Stop_by_Index(iJob, 129);
  d->clJobs.erase(d->clJobs.begin() + iJob); // takes the evaluator with it
  return true;
}

// One pass over the receivers. Bit 0x01 of the flags asks for the job error status to be written
// anew; a caller may pass it, and Raw_Job_Select sets it when it fails a job. Bit 0x02 records
// that some job has an error text.
void COndavisScheduler::Raw_Job_Scheduler(qint64 tNow, unsigned int ulFlags)
{
  d->ulSchedulerFlags = ulFlags;
  for (size_t iDriver = 0; iDriver < d->clDrivers.size(); ++iDriver)
  {
    StructZynDriverEntry &stDriver = *d->clDrivers[iDriver];
    for (qsizetype iDevice = 0; iDevice < stDriver.clDevices.size(); ++iDevice)
    {
      {
        StructZynDeviceEntry &stDevice = stDriver.clDevices[iDevice];
        if (stDevice.ulRunSlot != 0)
        {
          // A deadline of 1000 still holds at tNow 1000 and is missed at 1001.
          if (stDevice.tJobDeadline >= tNow)
            continue;
          // The number is copied before the stop, which may release the receiver and clear its
          // slot. Without a listed job, or when the stop is refused, the assignment of the
          // receiver is cleared by that number instead.
          const quint32 ulSlot = stDevice.ulRunSlot;
          qWarning("Timeout for job, no response in time (%s: %u)!", qUtf8Printable(stDriver.Name()), ulSlot);
          const int iJob = Raw_Find_Job_Index(ulSlot);
          if (iJob < 0 || !Raw_Job_Stop_by_Index(iJob, 5))
            Raw_Job_Stop_Clean_Lonly_SdrAssignment(ulSlot);
          if (iJob >= 0 && !d->clJobs[size_t(iJob)].bRunAnswered && !d->clJobs[size_t(iJob)].IsTemporary())
          {
            // A receiver that hangs is not started again at once, every time.
            StructRecordJob &stHung = d->clJobs[size_t(iJob)];
            // The count stays at 255 instead of wrapping to 0, which would make a receiver that
            // keeps hanging look like a fresh one.
            if (stHung.ucHangCount < 255)
              ++stHung.ucHangCount;
            const qint64 llPause = JobRules::Hang_BackOff_Ms(stHung.ucHangCount);
            stHung.tEarliestStart = tNow + llPause;
            qWarning("Job %u did not answer %u time(s) in a row: next start in %lld ms", ulSlot,
                     unsigned(stHung.ucHangCount), static_cast<long long>(llPause));
          }
        }
      }
      // The slot is looked at again after the timeout handling: a receiver released just now can
      // get its next job in this same pass, one that is still occupied is passed by.
      const StructZynSdrDevice &stDescriptor = stDriver.clDevices[iDevice].stDevice;
      if (!stDescriptor.ucValid || stDriver.clDevices[iDevice].ulRunSlot != 0)
        continue;
      d->clCandidates.clear();
      for (size_t i = 0; i < d->clJobs.size(); ++i)
      {
        const StructRecordJob &stJob = d->clJobs[i];
        // A stop configuration or one without a type never measures: it is
        // no candidate, so it cannot hold the receiver in an endless loop.
        const quint8 ucType = stJob.stRecordCfg.RecordCfgType;
        if (stJob.ucState != JobState_Ready || ucType == 0 || ucType == RecordCfgType_Stop)
          continue;
        // A job belongs to a receiver by manufacturer and serial number together, not by its
        // position in the driver's list, which may change when receivers are plugged in again.
        if (!Raw_SameText(stJob.stSdr.SdrHw, sizeof stJob.stSdr.SdrHw, stDescriptor.szManufacturer,
                          sizeof stDescriptor.szManufacturer) ||
            !Raw_SameText(stJob.stSdr.SdrSer, sizeof stJob.stSdr.SdrSer, stDescriptor.szSerial,
                          sizeof stDescriptor.szSerial))
          continue;
        // Zero means that no pause is set. With a start at 5000 the job is left out at 4999 and is
        // a candidate again at 5000.
        if (stJob.tEarliestStart >= 1 && stJob.tEarliestStart > tNow)
          continue;
        d->clCandidates.append(int(i));
      }
      const int iJob = Raw_Job_Select(tNow);
      if (iJob >= 0)
        Raw_Job_Start(iJob, int(iDriver), int(iDevice), tNow);
    }
  }
  Raw_Check_Silent_Jobs(tNow);

  for (const StructRecordJob &stJob : d->clJobs)
    if (!stJob.clstrError.isEmpty())
    {
      d->ulSchedulerFlags |= 0x02;
      break;
    }

  // With 0x01 the status is built from all job errors. With 0x02 alone the errors are known
  // already and nothing is written, so a standing error is not repeated with each pass. With
  // neither, an error still shown for the jobs is taken back.
  if (d->ulSchedulerFlags & 0x01)
  {
    QString clstrText;
    for (const StructRecordJob &stJob : d->clJobs)
      if (!stJob.clstrError.isEmpty())
        Raw_AppendLine(clstrText, Raw_JobErrorLine(stJob.clstrError, stJob.Name()));
    d->clstrConfigError = clstrText;
    if (clstrText.isEmpty())
      Slot_Save_Status(QString(), RecordAction_Job, RecordResult_Ok);
    else
      Slot_Save_Status(clstrText, RecordAction_Job, RecordResult_Error);
  }
  else if (!(d->ulSchedulerFlags & 0x02))
  {
    bool bStanding = false;
    {
      // The lock covers just this reading and is released before Slot_Save_Status is called.
      QMutexLocker clLock(&d->clStatusMutex);
      bStanding = !d->aclstrErrors[RecordAction_Job].isEmpty();
    }
    if (bStanding)
      Slot_Save_Status(QString(), RecordAction_Job, RecordResult_Ok);
  }
}

// Picks one job out of d->clCandidates, or returns -1 if none may run now. Frozen jobs and
// periodic ones that are not due are skipped without a change; a job with an unusable run type or
// period is failed here, with its reason. Eligible jobs that lose are noted as passed over.
int COndavisScheduler::Raw_Job_Select(qint64 tNow)
{
  int iBest = -1;
  QList<int> clEligible;
  for (const int iJob : d->clCandidates)
  {
    if (iJob < 0 || size_t(iJob) >= d->clJobs.size())
      continue;
    StructRecordJob &stJob = d->clJobs[size_t(iJob)];
    const quint8 ucRunType = stJob.stAssign.ucRunType;
    if (ucRunType & 0x80)
      continue; // frozen
    // Inside this switch a break lets the job take part in the comparison below, while a continue
    // goes on to the next candidate of the loop.
    switch (ucRunType & 0x07)
    {
    case AssignRunType_Loop:
      break;
    case AssignRunType_Periodic:
      if (stJob.stAssign.tPeriod <= 0)
      {
        // Nothing to divide by: the job waits for a corrected configuration.
        Raw_Job_Set_State(iJob, JobState_Failed, 3);
        stJob.clstrError =
            tr("%1Error: job '%2': Invalid period: '%3'!").arg(TagError, stJob.Name()).arg(stJob.stAssign.tPeriod);
        d->ulSchedulerFlags |= 0x01;
        continue;
      }
      // The time is worked out only while none is set. Doing it with each pass would move the
      // start ahead of the clock again and again, and the job might never become due.
      if (stJob.tNextPeriodic < 1)
        Raw_Job_Next_Periodic(iJob, tNow);
      if (tNow < stJob.tNextPeriodic)
        continue;
      break;
    case AssignRunType_OldTrigger:
      Raw_Job_Set_State(iJob, JobState_Failed, 3);
      stJob.clstrError =
          tr("%1Error: job '%2': Old unsupported Trigger: '%3'!").arg(TagError, stJob.Name()).arg(int(ucRunType));
      d->ulSchedulerFlags |= 0x01;
      continue;
    default:
      Raw_Job_Set_State(iJob, JobState_Failed, 3);
      stJob.clstrError =
          tr("%1Error: job '%2': Unknown Trigger: '%3'!").arg(TagError, stJob.Name()).arg(int(ucRunType));
      d->ulSchedulerFlags |= 0x01;
      continue;
    }
    clEligible.append(iJob);
    if (iBest >= 0)
    {
      const StructRecordJob &stBest = d->clJobs[size_t(iBest)];
      if (stJob.stAssign.ucPriority < stBest.stAssign.ucPriority)
        continue;
      if (stJob.stAssign.ucPriority == stBest.stAssign.ucPriority)
      {
        // At equal priority the job whose last start is longer ago wins: of starts at 1000 and
        // 2000 the one at 1000 is taken, in whichever order they are listed. At the same start
        // time the lower start count wins, and the earlier entry if that is equal too. If neither
        // has started yet, the later entry is taken.
        if (stBest.tLastStart < stJob.tLastStart)
          continue;
        if (stBest.tLastStart == stJob.tLastStart && stBest.tLastStart > 0 && stBest.ucStartCount <= stJob.ucStartCount)
          continue;
      }
    }
    iBest = iJob;
  }
  // The others could have run: they wait for the chosen one.
  for (const int iJob : std::as_const(clEligible))
  {
    // The first eligible job becomes the best one at once, so iBest is a valid index whenever this
    // loop has anything to visit.
    if (iJob == iBest)
      continue;
    StructRecordJob &stJob = d->clJobs[size_t(iJob)];
    // Only the first loss sets the time, so it tells how long the job has been passed over without
    // a break. Raw_Job_Set_State resets it when the job leaves the ready state.
    if (stJob.tPassedOverSince < 0)
      stJob.tPassedOverSince = tNow;
    if (stJob.ucPassedOver < 255)
      ++stJob.ucPassedOver;
    stJob.ulHolderNr = d->clJobs[size_t(iBest)].stAssign.AssignRecordNr;
  }
  return iBest;
}

qint64 COndavisScheduler::Raw_Job_Next_Periodic(int iJob, qint64 tNow)
{
  if (iJob < 0 || size_t(iJob) >= d->clJobs.size())
    return -1;
  StructRecordJob &stJob = d->clJobs[size_t(iJob)];
  // Its place is on the wall clock (a full minute, an offset into the hour);
  // the wait for it is steady. A step of the wall clock places it anew.
  const qint64 tOffset = d->clClock.Offset();
  const qint64 tWallNext =
      JobRules::Raw_Next_Periodic(tNow + tOffset, stJob.stAssign.tPeriodOffset, stJob.stAssign.tPeriod);
  // The two extreme values are results of their own and not times, so they are stored unshifted;
  // taking the offset off could overflow. Any other result goes back to the steady clock: with an
  // offset of 500000000 a wall time of 501060000 is stored as 1060000.
  const bool bBound =
      tWallNext == std::numeric_limits<qint64>::max() || tWallNext == std::numeric_limits<qint64>::min();
  stJob.tNextPeriodic = bBound ? tWallNext : tWallNext - tOffset;
  return stJob.tNextPeriodic;
}

// Puts the viewer's job into the one temporary entry of the list and makes it ready; the start
// itself is left to the next scheduler pass. If the receiver is missing, it returns false before
// anything is changed. On success stAssign returns the assignment as the recorder keeps it.
bool COndavisScheduler::Raw_TempJob_Start(const StructMonitorRecordCfg &stRecordCfg,
                                          StructMonitorAssignRecord &stAssign)
{
  const StructZynSdrDevice *pstDevice = nullptr;
  for (size_t i = 0; i < d->clDrivers.size() && !pstDevice; ++i)
    for (const StructZynDeviceEntry &stDevice : d->clDrivers[i]->clDevices)
      if (stDevice.stDevice.ucValid && stDevice.ulDeviceNr == stAssign.SdrNr)
      {
        pstDevice = &stDevice.stDevice;
        break;
      }
  StructMonitorSdrInfo stSdr{};
  if (!pstDevice || !Raw_Fill_SdrInfo(*pstDevice, stSdr))
    return false;

  int iJob = Raw_Find_Job_Index(MONITOR_NR_TEMPORARY);
  if (iJob < 0)
  {
    // A new entry begins as failed, so that the step to ready further down is a real change for
    // Raw_Job_Set_State.
    StructRecordJob &stNew = d->clJobs.emplace_back();
    stNew.ucState = JobState_Failed;
    stNew.stAssign.ullVisibleStatus = JobVisible_Failed;
    iJob = int(d->clJobs.size()) - 1;
  }
  else
    Raw_Job_Stop_by_Index(iJob, 131);

  // Taken only now, because adding an entry can move the whole list in memory and would leave an
  // earlier reference dangling.
  StructRecordJob &stJob = d->clJobs[size_t(iJob)];
  stJob.stHeader = d->stConfigHeader;
  stJob.stSdr = stSdr;
  stJob.stRecordCfg = stRecordCfg;
  const quint64 ullVisible = stJob.stAssign.ullVisibleStatus;
  stJob.stAssign = stAssign;
  stJob.stAssign.ullVisibleStatus = ullVisible; // the recorder's, not what the viewer sent
  stJob.stAssign.ucRunType = AssignRunType_Loop;
  stJob.stAssign.ucPriority = 255; // wins its receiver over every configured job
  // A new request starts afresh: no failures of the previous one count.
  stJob.ucFailureCount = 0;
  stJob.tEarliestStart = 0;
  // Needs the settings copied above. Without an evaluator the entry is removed again, so no
  // half-prepared temporary job stays in the list.
  if (!Raw_Job_Create_Evaluator(stJob))
  {
    Raw_Job_Delete(iJob);
    return false;
  }
  if (stJob.ucState != JobState_Running)
    Raw_Job_Set_State(iJob, JobState_Ready, -128);
  stAssign = d->clJobs[size_t(iJob)].stAssign;
  return true;
}

// Deletes the listed job, which also stops it. If there is none, a receiver may still be assigned
// to the temporary number, and that assignment is cleared instead.
void COndavisScheduler::Raw_TempJob_Stop()
{
  const int iJob = Raw_Find_Job_Index(MONITOR_NR_TEMPORARY);
  if (iJob < 0 || !Raw_Job_Delete(iJob))
    Raw_Job_Stop_Clean_Lonly_SdrAssignment(MONITOR_NR_TEMPORARY);
}
