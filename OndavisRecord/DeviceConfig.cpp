/*
 * Turns an opened configuration into checked record lists, and these into jobs. Raw_Read_Records
 * needs the header in StructContent to be set by its caller, since the location number there
 * decides which assignments are kept. Raw_Build_Jobs then joins each assignment with its record
 * configuration and receiver by number and drops the jobs that a stop configuration ends. A record
 * that fails a check costs one line of text and the rest goes on; an unexpected kind or a broken
 * read ends the reading early.
 */
#include "DeviceConfig.h"

#include "CCardevoConfig.h"
#include "ConfigTakeOver.h"

#include <QCoreApplication>
#include <algorithm>
#include <memory>

namespace DeviceConfig
{
namespace
{
// Passes 1 to 0xFFFFFFFE, both ends included.
bool Raw_ValidNr(quint32 ulNr)
{
  return ulNr != 0 && ulNr != 0xFFFFFFFFu;
}
} // namespace

// Appends to the lists of stContent without clearing them, so the caller passes a fresh one for
// each file. The reader is left open on every return. After Read_Unexpected or Read_Broken the
// lists still hold what was read up to then, so the result has to be looked at before the content
// is used. iKind is written for Read_Unexpected alone.
EnumRead Raw_Read_Records(CCardevoConfig &clReader, quint32 ulFromNr, StructContent &stContent, int &iKind,
                          QString &clstrError)
{
  const quint32 ulLocationNr = stContent.stHeader.LocationNr;
  const bool bTakeOver = ulFromNr != ulLocationNr;
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  uint8_t ucRead = MONITOR_STREAM_OK;
  // pszWhat is an untranslated text marked with QT_TRANSLATE_NOOP at the call, which lets the
  // translation tools find it; the lookup happens here.
  const auto fnBadNumber = [&](const char *pszWhat, quint32 ulNr)
  {
    stContent.clstrlLeftOut << QCoreApplication::translate("DeviceConfig", "%1 of number %2 is left out")
                                   .arg(QCoreApplication::translate("DeviceConfig", pszWhat))
                                   .arg(ulNr);
  };
  // For event assignment 5 of location 7 under a header of location 9 the line reads "event
  // assignment 5 is left out: it is of location 7, not 9".
  const auto fnOtherLocation = [&](const char *pszWhat, quint32 ulNr, quint32 ulOther)
  {
    stContent.clstrlLeftOut << QCoreApplication::translate("DeviceConfig",
                                                           "%1 %2 is left out: it is of location %3, not %4")
                                   .arg(QCoreApplication::translate("DeviceConfig", pszWhat))
                                   .arg(ulNr)
                                   .arg(ulOther)
                                   .arg(ulLocationNr);
  };
  while ((ucRead = clReader.Read_Next(*pstRecord, &clstrError)) == MONITOR_STREAM_OK)
  {
    StructMonitorFileFormat &stRecord = *pstRecord;
    // Has to come before the location checks below, or the assignments being taken over would be
    // left out. From 7 to 9, an assignment of 7 is kept as 9, and one of 8 is still left out.
    if (bTakeOver)
      ConfigTakeOver::Raw_Stamp_Record(stRecord, ulFromNr, ulLocationNr);
    switch (stRecord.eKind)
    {
    case MonitorFileFormat_RecordCfg:
      if (Raw_ValidNr(stRecord.stRecordCfg.RecordCfgNr))
        stContent.clRecordCfgs.append(stRecord.stRecordCfg);
      else
        fnBadNumber(QT_TRANSLATE_NOOP("DeviceConfig", "a record configuration"), stRecord.stRecordCfg.RecordCfgNr);
      break;
    case MonitorFileFormat_EventCfg:
      if (Raw_ValidNr(stRecord.stEventCfg.EventCfgNr))
        stContent.clEventCfgs.append(stRecord.stEventCfg);
      else
        fnBadNumber(QT_TRANSLATE_NOOP("DeviceConfig", "an event configuration"), stRecord.stEventCfg.EventCfgNr);
      break;
    case MonitorFileFormat_AssignEvent:
      if (stRecord.stAssignEvent.LocationNr == ulLocationNr)
        stContent.clAssignEvents.append(stRecord.stAssignEvent);
      else
        fnOtherLocation(QT_TRANSLATE_NOOP("DeviceConfig", "event assignment"), stRecord.stAssignEvent.AssignEventNr,
                        stRecord.stAssignEvent.LocationNr);
      break;
    case MonitorFileFormat_SdrInfo:
      if (stRecord.stSdrInfo.SdrNr != 0)
      {
        // Presence is not taken from the file: each receiver starts with no flag set.
        stRecord.stSdrInfo.ucPresenceFlags = 0;
        stContent.clSdrs.append(stRecord.stSdrInfo);
      }
      else
        fnBadNumber(QT_TRANSLATE_NOOP("DeviceConfig", "a receiver"), 0);
      break;
    case MonitorFileFormat_AssignRecord:
    {
      StructMonitorAssignRecord &stAssign = stRecord.stAssignRecord;
      // The order of the checks picks the reason given, and an assignment with several faults
      // still gets one line.
      if (stAssign.LocationNr != ulLocationNr)
        fnOtherLocation(QT_TRANSLATE_NOOP("DeviceConfig", "assignment"), stAssign.AssignRecordNr, stAssign.LocationNr);
      else if (!Raw_ValidNr(stAssign.AssignRecordNr))
        fnBadNumber(QT_TRANSLATE_NOOP("DeviceConfig", "an assignment"), stAssign.AssignRecordNr);
      else if (!Raw_ValidNr(stAssign.RecordCfgNr))
        stContent.clstrlLeftOut << QCoreApplication::translate(
                                       "DeviceConfig", "assignment %1 is left out: it names record configuration %2")
                                       .arg(stAssign.AssignRecordNr)
                                       .arg(stAssign.RecordCfgNr);
      else
      {
        // Whatever status the file held is replaced, so each kept assignment starts with this one
        // alone.
        stAssign.ullVisibleStatus = JobVisible_Loaded;
        stContent.clAssigns.append(stAssign);
      }
      break;
    }
    default:
      // Reading stops at the first such record; those behind it are not looked at.
      iKind = int(stRecord.eKind);
      return Read_Unexpected;
    }
  }
  // The loop ends on any result but OK, and only the regular end of the stream counts as having
  // read the whole file.
  if (ucRead != MONITOR_STREAM_END)
    return Read_Broken;
  // The reader's text at the end tells of damaged frames (a file cut short
  // among them) or unknown data skipped on the way.
  return clstrError.isEmpty() ? Read_Complete : Read_Damaged;
}

// Works in two passes: jobs are built from the assignments first, then stop configurations take
// jobs out again, so it does not matter where in the file a stop stands. The jobs hold copies of
// their records and do not point into stContent. Problem lines are added to what the lists already
// hold.
std::vector<StructRecordJob> Raw_Build_Jobs(const StructContent &stContent, QStringList &clstrlProblems,
                                            QStringList *pclstrlNeverRun)
{
  // A job that could never measure is a problem of its own, told apart so
  // that a file already in place says so in the status.
  const auto fnNeverRuns = [&](const QString &clstrLine)
  {
    clstrlProblems << clstrLine;
    if (pclstrlNeverRun)
      *pclstrlNeverRun << clstrLine;
  };
  std::vector<StructRecordJob> clJobs;
  // A number is the key the viewer and the saver find a record by: two
  // records of one number leave one of them unreachable.
  const auto fnTwice = [&clstrlProblems](const auto &clRecords, auto fnNr, const char *pszText)
  {
    // Each record is compared with those before it and the break leaves one line per repeat: the
    // numbers 4, 4, 4 give two lines. Nothing is removed here; the lookups further down take the
    // first record of a number.
    for (qsizetype i = 0; i < clRecords.size(); ++i)
      for (qsizetype k = 0; k < i; ++k)
        if (fnNr(clRecords[k]) == fnNr(clRecords[i]))
        {
          clstrlProblems << QCoreApplication::translate("DeviceConfig", pszText).arg(fnNr(clRecords[i]));
          break;
        }
  };
  fnTwice(
      stContent.clRecordCfgs, [](const StructMonitorRecordCfg &st) { return st.RecordCfgNr; },
      QT_TRANSLATE_NOOP("DeviceConfig", "record configuration %1 is given twice"));
  fnTwice(
      stContent.clSdrs, [](const StructMonitorSdrInfo &st) { return st.SdrNr; },
      QT_TRANSLATE_NOOP("DeviceConfig", "receiver %1 is given twice"));
  fnTwice(
      stContent.clEventCfgs, [](const StructMonitorEventCfg &st) { return st.EventCfgNr; },
      QT_TRANSLATE_NOOP("DeviceConfig", "event configuration %1 is given twice"));
  for (qsizetype i = 0; i < stContent.clAssigns.size(); ++i)
  {
    const StructMonitorAssignRecord &stAssign = stContent.clAssigns[i];
    // Two jobs of one number would share one run slot on their receiver.
    const auto itEarlier = std::find_if(stContent.clAssigns.cbegin(), stContent.clAssigns.cbegin() + i,
                                        [&](const StructMonitorAssignRecord &stOther)
                                        { return stOther.AssignRecordNr == stAssign.AssignRecordNr; });
    // The search covers the assignments before this one, so reaching position i means the number
    // is new. With 3, 5, 3 the third finds the first and is dropped, even if the first itself
    // built no job.
    if (itEarlier != stContent.clAssigns.cbegin() + i)
    {
      clstrlProblems << QCoreApplication::translate("DeviceConfig", "assignment %1 is given twice").arg(stAssign.AssignRecordNr);
      continue;
    }
    // These point into the lists of stContent, which stay unchanged here; null after the loops
    // means the number was not found.
    const StructMonitorRecordCfg *pstCfg = nullptr;
    const StructMonitorSdrInfo *pstSdr = nullptr;
    for (const StructMonitorRecordCfg &stCfg : stContent.clRecordCfgs)
      if (stCfg.RecordCfgNr == stAssign.RecordCfgNr)
      {
        pstCfg = &stCfg;
        break;
      }
    for (const StructMonitorSdrInfo &stSdr : stContent.clSdrs)
      if (stSdr.SdrNr == stAssign.SdrNr)
      {
        pstSdr = &stSdr;
        break;
      }
    // If both parts are missing, the line names the record configuration only.
    if (!pstCfg || !pstSdr)
    {
      // Nothing can run without both parts.
      clstrlProblems << (!pstCfg ? QCoreApplication::translate("DeviceConfig", "assignment %1 names record configuration %2, which the file does not hold")
                                       .arg(stAssign.AssignRecordNr)
                                       .arg(stAssign.RecordCfgNr)
                                 : QCoreApplication::translate("DeviceConfig", "assignment %1 names receiver %2, which the file does not hold")
                                       .arg(stAssign.AssignRecordNr)
                                       .arg(stAssign.SdrNr));
      continue;
    }
    // This only reports. The job is still built below, so the returned list can hold jobs that
    // were named as never measuring.
    if (pstCfg->RecordCfgType == 0 || pstCfg->RecordCfgType == RecordCfgType_Stop)
      fnNeverRuns(pstCfg->RecordCfgType == 0
                      ? QCoreApplication::translate(
                            "DeviceConfig", "assignment %1 never measures: record configuration %2 has no job type")
                            .arg(stAssign.AssignRecordNr)
                            .arg(stAssign.RecordCfgNr)
                      : QCoreApplication::translate(
                            "DeviceConfig", "assignment %1 never measures: record configuration %2 is a stop record")
                            .arg(stAssign.AssignRecordNr)
                            .arg(stAssign.RecordCfgNr));
    StructRecordJob &stJob = clJobs.emplace_back();
    stJob.stHeader = stContent.stHeader;
    stJob.stSdr = *pstSdr;
    stJob.stRecordCfg = *pstCfg;
    stJob.stAssign = stAssign;
  }
  // A stop configuration ends the jobs of the configuration it names: in a
  // device configuration that is one of its own jobs, which would never run.
  for (const StructMonitorRecordCfg &stCfg : stContent.clRecordCfgs)
    if (stCfg.RecordCfgType == RecordCfgType_Stop)
      clJobs.erase(std::remove_if(
                       clJobs.begin(), clJobs.end(),
                       [&](const StructRecordJob &stJob)
                       {
                         // If configuration 8 is a stop that names 3, each job whose assignment
                         // uses 3 goes, with a line of its own. std::remove_if asks once per job,
                         // so no line is doubled, and a job already taken out is not reported
                         // again by a later stop.
                         if (stJob.stAssign.RecordCfgNr != stCfg.stStop.ulStopRecordCfgNr)
                           return false;
                         fnNeverRuns(QCoreApplication::translate(
                                         "DeviceConfig",
                                         "assignment %1 never runs: record configuration %2 stops its configuration %3")
                                         .arg(stJob.stAssign.AssignRecordNr)
                                         .arg(stCfg.RecordCfgNr)
                                         .arg(stJob.stAssign.RecordCfgNr));
                         return true;
                       }),
                   clJobs.end());
  return clJobs;
}
} // namespace DeviceConfig
