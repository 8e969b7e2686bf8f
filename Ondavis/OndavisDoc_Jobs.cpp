// The document's job commands: adding, changing and deleting jobs and
// receivers of a live location, the device configuration file they send to
// the recorder, and the temporary job that runs the job editor's settings.
#include "CCardevoConfig.h"
#include "DeviceItems.h"
#include "OndavisDocData.h"
#include "QCardevoRecordStatus.h"
#include "QVirtualDeviceInstance.h"
#include "RecordCodec.h"
#include "RecorderStatusTranslation.h"
#include "platform/OndavisPlatform.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

namespace
{
using ItemList = QList<StructMonitorFileFormat>;

// Record configurations of this sub-kind are the only ones the temporary job
// runs.
constexpr quint8 TEMP_JOB_RECORD_TYPE = RecordCfgType_SpectrumCentre;

// The temporary job's record configuration and assignment among the
// location's items, where it lists them (else left null).
void Raw_Find_TempJob(const ItemList &clItems, const StructMonitorRecordCfg *&pstCfg,
                      const StructMonitorAssignRecord *&pstAssign)
{
  // The caller must pass both pointers as null, since neither is touched when nothing matches.
  // They point into clItems, so they hold only while that list lives unchanged. The loop runs to
  // the end, so the last match would win if an entry came twice.
  for (const StructMonitorFileFormat &stItem : clItems)
  {
    if (stItem.eKind == MonitorFileFormat_RecordCfg && stItem.stRecordCfg.RecordCfgNr == MONITOR_NR_TEMPORARY)
      pstCfg = &stItem.stRecordCfg;
    else if (stItem.eKind == MonitorFileFormat_AssignRecord &&
             stItem.stAssignRecord.AssignRecordNr == MONITOR_NR_TEMPORARY)
      pstAssign = &stItem.stAssignRecord;
  }
}

// The job commands' location: number 0 is the first listed one.
QVirtualDeviceInstance *Raw_Find_CommandDevice(const StructDocData &d, uint ulDeviceNr)
{
  // With number 0 and an empty list the result is null, which the callers turn into an error text
  // or an empty answer. Raw_Get_Device treats 0 differently: there it means the selected location.
  if (ulDeviceNr == 0)
    return d.clDeviceList.isEmpty() ? nullptr : d.clDeviceList.first();
  for (QVirtualDeviceInstance *pclInstance : d.clDeviceList)
    if (pclInstance->Is_DeviceNr(ulDeviceNr))
      return pclInstance;
  return nullptr;
}

// Copies UTF-8 text into a zero-terminated field, cut at a character boundary.
template <size_t N> void Raw_Store_Text(char (&szField)[N], const QString &clstrText)
{
  // The limit counts UTF-8 bytes, not characters, and leaves one byte for the terminator. With a
  // field of 4 bytes and the text "abé" (61 62 C3 A9), the limit is 3; byte 3 is a continuation
  // byte, so the length drops to 2 and "ab" is stored.
  const QByteArray clBytes = clstrText.toUtf8();
  qsizetype nLength = qMin<qsizetype>(clBytes.size(), qsizetype(N - 1));
  // Step back over continuation bytes so no character is left half.
  if (nLength < clBytes.size())
    while (nLength > 0 && (uchar(clBytes[nLength]) & 0xC0) == 0x80)
      --nLength;
  // Clearing the whole field supplies the terminator and also leaves no remains of an older,
  // longer text behind the new one.
  std::memset(szField, 0, N);
  std::memcpy(szField, clBytes.constData(), size_t(nLength));
}

// The record configuration's fields from the sub-kind to the end: what a
// temporary job measures.
bool Raw_Is_SameMeasurement(const StructMonitorRecordCfg &stA, const StructMonitorRecordCfg &stB)
{
  // The range is compared byte for byte, so two configurations count as the same only when every
  // byte of stRange agrees. The number, name and time are left out on purpose: callers that care
  // about the name compare it themselves.
  return stA.RecordCfgType == stB.RecordCfgType && std::memcmp(&stA.stRange, &stB.stRange, sizeof stA.stRange) == 0;
}

// The fields of the editor's assignment that its temporary job measures with.
bool Raw_Is_SameTempInput(const StructMonitorAssignRecord &stA, const StructMonitorAssignRecord &stB)
{
  // Raw_Job_Listed and Raw_Edit_Job_Refused use this directly, because the editor's assignment
  // carries its own job number and location, which a match must not depend on.
  return stA.SdrNr == stB.SdrNr && stA.SdrReceiver == stB.SdrReceiver && stA.SdrStream == stB.SdrStream &&
         stA.SdrGain == stB.SdrGain && stA.sAttenuator == stB.sAttenuator && stA.sLevelOffset == stB.sLevelOffset;
}

// The fields of a temporary assignment that make the recorder run it anew;
// the time and the schedule do not.
bool Raw_Is_SameTempAssign(const StructMonitorAssignRecord &stA, const StructMonitorAssignRecord &stB)
{
  // Raw_Edit_Job restarts the temporary job when this is false. A field that has to reach the
  // recorder on its own change must therefore be compared here or in Raw_Is_SameTempInput.
  return stA.LocationNr == stB.LocationNr && stA.RecordCfgNr == stB.RecordCfgNr && Raw_Is_SameTempInput(stA, stB);
}

// Resets a data source's keep-backup setting when a command leaves.
class CKeepBackup
{
public:
  // Set_KeepBackup hands back the setting it replaces. Storing that, rather than assuming false,
  // lets a guard work inside code that already keeps the backup.
  explicit CKeepBackup(QVirtualDeviceInstance *pclInstance)
      : m_pclInstance(pclInstance), m_bBefore(pclInstance->Set_KeepBackup(true))
  {
  }
  // Running in the destructor covers every way out of the scope, early returns included. The
  // instance must outlive the guard.
  ~CKeepBackup() { m_pclInstance->Set_KeepBackup(m_bBefore); }
  // A copy would put the setting back a second time, possibly after someone else had changed it.
  CKeepBackup(const CKeepBackup &) = delete;
  CKeepBackup &operator=(const CKeepBackup &) = delete;

private:
  QVirtualDeviceInstance *m_pclInstance;
  bool m_bBefore;
};
} // namespace

// ---- jobs and receivers ------------------------------------------------------------

QString COndavisDoc::Raw_Send_Edited_Device(QVirtualDeviceInstance *pclInstance)
{
  // Expects the edit to be made on the instance already; what is sent is built from the instance's
  // items. The instance's own number is passed on, because the command may have been given 0,
  // which Raw_Get_Device would resolve to the selected location.
  const QString clstrResult = Raw_Send_Device_Cfg(pclInstance->Get_DeviceNr());
  if (!clstrResult.isEmpty())
  {
    // The recorder did not get the edit, so the instance goes back to its state before it.
    // Otherwise the viewer would list jobs the recorder knows nothing of.
    pclInstance->Restore_Backup();
    return clstrResult;
  }
  if (!pclInstance->Raw_Poll())
  {
    pclInstance->Restore_Backup();
    return tr("Error failed to send!");
  }
  // The rows are refreshed only after both the upload was queued and the poll succeeded, so a
  // failed edit does not get this refresh.
  Raw_Update_DeviceRows(pclInstance);
  return QString();
}

// Adds a job to the instance and sends the result. A number of 0 in the assignment or the
// configuration asks for a new one; other numbers are kept. A non-zero ulReplaceAssignNr removes
// that job in the same edit. Returns an empty text on success, and only then writes the new job's
// number to pulAssignNr.
QString COndavisDoc::Raw_New_Job(uint ulDeviceNr, const StructMonitorAssignRecord &stAssign,
                                 const StructMonitorRecordCfg &stRecordCfg, uint ulReplaceAssignNr, uint *pulAssignNr)
{
  if (!m_pData)
    return tr("Out of memory!");
  QVirtualDeviceInstance *pclInstance = Raw_Find_CommandDevice(*m_pData, ulDeviceNr);
  if (!pclInstance)
    return tr("Can not add Job, no device!");
  const qint64 tNow = QDateTime::currentMSecsSinceEpoch();

  // New numbers are chosen before the replaced job goes, so the new job never
  // takes over its number (and with it its stored measurements).
  ItemList clItems;
  pclInstance->Get_CfgItems(clItems);
  StructMonitorRecordCfg stNewCfg = stRecordCfg;
  StructMonitorAssignRecord stNewAssign = stAssign;
  // Only a configuration that gets a new number also gets a new time. One that comes with its
  // number keeps the time the caller gave it.
  if (stNewCfg.RecordCfgNr == 0)
  {
    stNewCfg.RecordCfgNr = DeviceItems::Raw_New_Number(clItems, MonitorFileFormat_RecordCfg);
    stNewCfg.tCfgTime = tNow;
  }
  // The link is set after the configuration's number is final, overriding whatever the caller's
  // assignment pointed to. The same holds in Raw_Change_Job.
  stNewAssign.RecordCfgNr = stNewCfg.RecordCfgNr;
  if (stNewAssign.AssignRecordNr == 0)
  {
    stNewAssign.AssignRecordNr = DeviceItems::Raw_New_Number(clItems, MonitorFileFormat_AssignRecord);
    stNewAssign.AddTime = tNow;
  }

  // A replacement is one edit: the backup taken before the delete stays, so
  // any failure brings the replaced job back.
  const bool bReplace = ulReplaceAssignNr != 0;
  bool bAdded = false;
  if (bReplace)
  {
    pclInstance->Delete_Job(ulReplaceAssignNr);
    // The guard starts after Delete_Job, so the delete takes its backup as usual and only Add_Job
    // is kept from replacing it. It ends with this block, before a restore or the send.
    CKeepBackup clKeep(pclInstance);
    bAdded = pclInstance->Add_Job(stNewAssign, stNewCfg);
  }
  else
    bAdded = pclInstance->Add_Job(stNewAssign, stNewCfg);
  if (!bAdded)
  {
    if (bReplace)
      pclInstance->Restore_Backup();
    return tr("Failed to add Job!");
  }

  const QString clstrResult = Raw_Send_Edited_Device(pclInstance);
  if (!clstrResult.isEmpty())
    return clstrResult;
  // The selection follows the new job only when its location is the selected one and the job runs
  // on the selected receiver. A job added elsewhere leaves the user's selection alone.
  if (m_ulSelectedDevice != 0 && pclInstance->Is_DeviceNr(m_ulSelectedDevice) && m_ulSelectedSdr == stNewAssign.SdrNr)
    m_ulSelectedJob = stNewAssign.AssignRecordNr;
  if (pulAssignNr)
    *pulAssignNr = stNewAssign.AssignRecordNr;
  emit Signal_Help_MeasurementWidget();
  return QString();
}

// Works like Raw_New_Job but hands the edit to Change_Job, and it leaves the times in both
// structures as the caller set them. The view's selection is not moved.
QString COndavisDoc::Raw_Change_Job(uint ulDeviceNr, const StructMonitorAssignRecord &stAssign,
                                    const StructMonitorRecordCfg &stRecordCfg, uint *pulAssignNr)
{
  if (!m_pData)
    return tr("Out of memory!");
  QVirtualDeviceInstance *pclInstance = Raw_Find_CommandDevice(*m_pData, ulDeviceNr);
  if (!pclInstance)
    return tr("Can not change Job, no device!");

  StructMonitorRecordCfg stNewCfg = stRecordCfg;
  StructMonitorAssignRecord stNewAssign = stAssign;
  // The item list is fetched only when a number has to be chosen. If both numbers are given, the
  // instance's list is not needed.
  if (stNewCfg.RecordCfgNr == 0 || stNewAssign.AssignRecordNr == 0)
  {
    ItemList clItems;
    pclInstance->Get_CfgItems(clItems);
    if (stNewCfg.RecordCfgNr == 0)
      stNewCfg.RecordCfgNr = DeviceItems::Raw_New_Number(clItems, MonitorFileFormat_RecordCfg);
    if (stNewAssign.AssignRecordNr == 0)
      stNewAssign.AssignRecordNr = DeviceItems::Raw_New_Number(clItems, MonitorFileFormat_AssignRecord);
  }
  stNewAssign.RecordCfgNr = stNewCfg.RecordCfgNr;
  if (!pclInstance->Change_Job(stNewAssign, stNewCfg))
    return tr("Failed to edit Job!");
  const QString clstrResult = Raw_Send_Edited_Device(pclInstance);
  // The number is reported only after a successful send, since after a failure the instance has
  // been restored and a newly chosen number would name no job.
  if (clstrResult.isEmpty() && pulAssignNr)
    *pulAssignNr = stNewAssign.AssignRecordNr;
  return clstrResult;
}

// Tells whether job ulAssignNr stands in the location's list with these very settings. It looks
// the assignment up by number, compares its receiver settings, then follows its RecordCfgNr to the
// configuration and compares measurement and name. A missing location, number 0 or a broken link
// gives false.
bool COndavisDoc::Raw_Job_Listed(uint ulDeviceNr, uint ulAssignNr, const StructMonitorAssignRecord &stAssign,
                                 const StructMonitorRecordCfg &stRecordCfg)
{
  QVirtualDeviceInstance *pclInstance = m_pData ? Raw_Find_CommandDevice(*m_pData, ulDeviceNr) : nullptr;
  if (!pclInstance || ulAssignNr == 0)
    return false;
  ItemList clItems;
  pclInstance->Get_CfgItems(clItems);
  const auto itAssign = std::find_if(clItems.cbegin(), clItems.cend(),
                                     [ulAssignNr](const StructMonitorFileFormat &stItem) {
                                       return stItem.eKind == MonitorFileFormat_AssignRecord &&
                                              stItem.stAssignRecord.AssignRecordNr == ulAssignNr;
                                     });
  if (itAssign == clItems.cend() || !Raw_Is_SameTempInput(itAssign->stAssignRecord, stAssign))
    return false;
  const uint ulCfgNr = itAssign->stAssignRecord.RecordCfgNr;
  return std::any_of(clItems.cbegin(), clItems.cend(),
                     [&](const StructMonitorFileFormat &stItem)
                     {
                       // The configuration is sought by the number the listed job refers to, not
                       // by the number in stRecordCfg, which may still be 0 for a job whose
                       // numbers were chosen on adding.
                       return stItem.eKind == MonitorFileFormat_RecordCfg &&
                              stItem.stRecordCfg.RecordCfgNr == ulCfgNr &&
                              Raw_Is_SameMeasurement(stItem.stRecordCfg, stRecordCfg) &&
                              std::strncmp(stItem.stRecordCfg.szName, stRecordCfg.szName, sizeof stRecordCfg.szName) ==
                                  0;
                     });
}

QString COndavisDoc::Raw_Recorder_Message(uint ulDeviceNr)
{
  QVirtualDeviceInstance *pclInstance = m_pData ? Raw_Find_CommandDevice(*m_pData, ulDeviceNr) : nullptr;
  if (!pclInstance)
    return QString();
  QString clstrMessage = RecorderStatus_Translate(pclInstance->Get_RecorderStatus());
  // A located instance implies that m_pData is set, so no second check is needed here.
  QCardevoRecordStatus::SplitMessageTags(clstrMessage, m_pData->clStatusTags);
  return clstrMessage.trimmed();
}

// Returns those lines of the recorder's message that report a refused upload, or an empty text if
// there are none. The match is on translated words, so the text translated here must stay
// identical to the source text used for the message.
QString COndavisDoc::Raw_Upload_Refusal(uint ulDeviceNr)
{
  // The recorder's line in the viewer's language, as Raw_Recorder_Message
  // shows it: its words up to the reason.
  const QString clstrLine = QCoreApplication::translate(
      "COndavisScheduler", "%1Error: Uploaded device configuration refused, the recorder keeps its own: %2");
  // The placeholders hold changing text and cannot be matched. For the untranslated line, the part
  // before %2 without %1 gives "Error: Uploaded device configuration refused, the recorder keeps
  // its own:".
  const QString clstrWords = clstrLine.section(QStringLiteral("%2"), 0, 0).remove(QStringLiteral("%1")).trimmed();
  // Every string contains the empty string, so without this check a translation with no words
  // before %2 would make each line of the message count as a refusal.
  if (clstrWords.isEmpty())
    return QString();
  QStringList clstrlLines = Raw_Recorder_Message(ulDeviceNr).split(QLatin1Char('\n'));
  clstrlLines.removeIf([&clstrWords](const QString &clstrText) { return !clstrText.contains(clstrWords); });
  return clstrlLines.join(QLatin1Char('\n'));
}

// Number 0 means the first listed location, as in the other job commands. If Delete_Job reports
// false, nothing is sent.
QString COndavisDoc::Raw_Delete_Job(uint ulDeviceNr, uint ulAssignNr)
{
  if (!m_pData)
    return tr("Out of memory!");
  QVirtualDeviceInstance *pclInstance = Raw_Find_CommandDevice(*m_pData, ulDeviceNr);
  if (!pclInstance || !pclInstance->Delete_Job(ulAssignNr))
    return tr("Can not delete SDR!");
  // The deleted job's record configuration needs no step of its own here: Raw_Write_Device_Cfg
  // leaves out configurations that no remaining job refers to.
  return Raw_Send_Edited_Device(pclInstance);
}

// Follows the same path as Raw_Delete_Job: edit the instance first, then send its whole
// configuration, with the backup restored if sending fails.
QString COndavisDoc::Raw_Delete_Sdr(uint ulDeviceNr, uint ulSdrNr)
{
  if (!m_pData)
    return tr("Out of memory!");
  QVirtualDeviceInstance *pclInstance = Raw_Find_CommandDevice(*m_pData, ulDeviceNr);
  if (!pclInstance || !pclInstance->Delete_Sdr(ulSdrNr))
    return tr("Can not delete SDR!");
  return Raw_Send_Edited_Device(pclInstance);
}

// ---- device configuration file -----------------------------------------------------

QString COndavisDoc::Raw_Send_Device_Cfg(const uint ulDeviceNr)
{
  if (!m_pData)
    return tr("Out of memory!");
  // Errors from here on are only returned. Undoing the edit is up to the caller, as
  // Raw_Send_Edited_Device does.
  QVirtualDeviceInstance *pclInstance = Raw_Get_Device(ulDeviceNr);
  if (!pclInstance)
    return tr("Can not get device!");

  // Prepared in a folder of its own inside the per-user folder: no other
  // user can reach it, and two viewers of one user never share a name.
  const QString clstrUserFolder = OndavisPlatform::UserTempFolder();
  // The folder object must live until the file has been read back: its destructor removes the
  // folder with its contents, which also cleans up on each early return below.
  std::unique_ptr<QTemporaryDir> pclFolder;
  if (!clstrUserFolder.isEmpty())
    pclFolder = std::make_unique<QTemporaryDir>(clstrUserFolder + QStringLiteral("/zyncfg-XXXXXX"));
  if (!pclFolder || !pclFolder->isValid())
  {
    const QString clstrError = tr("No private temporary folder for the prepared config!");
    qWarning("%s", qPrintable(QStringLiteral("Write cfg: ") + clstrError));
    return clstrError;
  }
  // For location 7 this gives "7.zyncfg" inside the new folder.
  const QString clstrPath =
      QStringLiteral("%1/%2.%3").arg(pclFolder->path()).arg(ulDeviceNr).arg(QStringLiteral("zyncfg"));

  const QString clstrError = Raw_Write_Device_Cfg(ulDeviceNr, clstrPath);
  if (!clstrError.isEmpty())
  {
    qWarning("%s", qPrintable(QStringLiteral("Write cfg: ") + clstrError));
    return clstrError;
  }
  QFile clFile(clstrPath);
  if (!clFile.open(QIODevice::ReadOnly | QIODevice::ExistingOnly))
  {
    qWarning("%s", qPrintable(clstrPath + QStringLiteral(": ") + clFile.errorString()));
    return tr("Can not read prepared config!");
  }
  // The upload takes the bytes from memory, so the file and its folder can go before anything is
  // sent.
  const QByteArray clData = clFile.readAll();
  clFile.close();
  clFile.remove();
  // readAll reports no error of its own; a read that fails at once shows up here as empty data,
  // and this keeps an empty configuration from being queued.
  if (clData.isEmpty())
    return tr("No data in prepared config!");
  if (!pclInstance->Queue_Upload(QVirtualDeviceInstance::State_sendRecordCfg, clData))
    return tr("File data not accepted for sending!");
  // The order matters: the upload is queued first so that this poll already finds it. The
  // temporary job is ended only after that, so a configuration that could not be prepared or
  // queued leaves it running.
  Raw_Poll_Devices(pclInstance->Get_DeviceNr());
  pclInstance->End_TempJob(true);
  return QString();
}

// Writes the instance's items to clstrPath as a configuration file, leaving out temporary entries,
// jobs without a configuration and configurations without a job. Returns an empty text on success.
// After an error the file may be incomplete and must not be used.
QString COndavisDoc::Raw_Write_Device_Cfg(uint ulDeviceNr, QString clstrPath)
{
  CCardevoConfig clWriter;
  QVirtualDeviceInstance *pclInstance = Raw_Get_Device(ulDeviceNr);
  const qint64 tNow = QDateTime::currentMSecsSinceEpoch();
  if (!pclInstance)
    return tr("Can not get device!");
  ItemList clItems;
  pclInstance->Get_CfgItems(clItems);
  // The header must be the first item, because the new file's header is built from it. An instance
  // whose data has not been loaded fails here instead of sending a file that would empty the
  // recorder's job list.
  if (clItems.isEmpty() || clItems.first().eKind != MonitorFileFormat_Header)
    return tr("Load device data before generate new configuration!");

  // This is a copy, so the new version, program name and times go into the file without changing
  // the instance's header.
  StructMonitorHeader stHeader = clItems.first().stHeader;
  stHeader.ulVersion = 1;
  const quint64 ullDay = quint64(quint32(tNow)) / 86400 * 86400;
  // The location number fills the upper 32 bits and ullDay, which fits in 32 bits, the lower ones.
  // The mask clears bit 63, so the value stays non-negative when read as signed; location 5 gives
  // an upper half of 5.
  stHeader.FileMagic = ((quint64(stHeader.LocationNr) << 32) | ullDay) & ~(quint64(1) << 63);
  Raw_Store_Text(stHeader.szProgram, QStringLiteral("%1 %2").arg(QGuiApplication::applicationDisplayName(),
                                                                 QCoreApplication::applicationVersion()));
  stHeader.tCreateTime = tNow;

  // A job whose record configuration is missing cannot run: it goes, on the
  // instance too. That is no edit of the operator's, so the backup of the
  // edit being sent stays for the caller to restore.
  QSet<uint> clUsedCfgs;
  {
    CKeepBackup clKeep(pclInstance);
    for (qsizetype i = 0; i < clItems.size();)
    {
      const StructMonitorFileFormat &stItem = clItems[i];
      // The temporary assignment is passed over here, so it is not deleted from the instance. The
      // passes below keep it out of the file.
      if (stItem.eKind != MonitorFileFormat_AssignRecord ||
          stItem.stAssignRecord.AssignRecordNr == MONITOR_NR_TEMPORARY)
      {
        ++i;
        continue;
      }
      const uint ulCfgNr = stItem.stAssignRecord.RecordCfgNr;
      const bool bHasCfg =
          std::any_of(clItems.cbegin(), clItems.cend(),
                      [ulCfgNr](const StructMonitorFileFormat &stCfg) {
                        return stCfg.eKind == MonitorFileFormat_RecordCfg && stCfg.stRecordCfg.RecordCfgNr == ulCfgNr;
                      });
      if (bHasCfg)
      {
        clUsedCfgs.insert(ulCfgNr);
        ++i;
        continue;
      }
      // stItem refers into clItems, so its number must be used before removeAt. The index then
      // stays put, because the next item has moved into this place: after removing index 3, the
      // old item 4 is at 3.
      pclInstance->Delete_Job(stItem.stAssignRecord.AssignRecordNr);
      clItems.removeAt(i);
    }
  }
  // Only the local list shrinks; the instance keeps these configurations. With jobs using 3 and 5
  // and configurations 3, 4 and 5 listed, 4 is left out. The temporary one goes too unless an
  // ordinary job refers to it.
  clItems.removeIf(
      [&clUsedCfgs](const StructMonitorFileFormat &stItem)
      { return stItem.eKind == MonitorFileFormat_RecordCfg && !clUsedCfgs.contains(stItem.stRecordCfg.RecordCfgNr); });

  const QString clstrOpen = clWriter.Open_Write(clstrPath, &stHeader, 0);
  if (!clstrOpen.isEmpty())
    return clstrOpen;

  // 0 stands for a number not yet chosen and the temporary number for the editor's job; neither
  // may enter the file as a lasting job.
  const auto fnIsNumber = [](uint ulNr) { return ulNr != 0 && ulNr != MONITOR_NR_TEMPORARY; };
  // Each pass goes through the whole list and writes one kind, so the file's order does not depend
  // on the list's. Receivers and record configurations come before the assignments that refer to
  // them, and events before theirs. The header has no pass, as it was handed to Open_Write. A new
  // kind of item needs its own entry here or it is silently left out.
  const struct
  {
    std::function<bool(const StructMonitorFileFormat &)> fnTake;
    QString clstrError;
  } astPasses[] = {
      {[](const StructMonitorFileFormat &st) { return st.eKind == MonitorFileFormat_SdrInfo; },
       tr("Error, SDR(s) can not written!")},
      {[&](const StructMonitorFileFormat &st)
       { return st.eKind == MonitorFileFormat_RecordCfg && fnIsNumber(st.stRecordCfg.RecordCfgNr); },
       tr("Error, Records(s) can not written!")},
      {[&](const StructMonitorFileFormat &st)
       {
         return st.eKind == MonitorFileFormat_AssignRecord && fnIsNumber(st.stAssignRecord.AssignRecordNr) &&
                fnIsNumber(st.stAssignRecord.RecordCfgNr);
       },
       tr("Error, RecordAssignments(s) can not written!")},
      {[](const StructMonitorFileFormat &st) { return st.eKind == MonitorFileFormat_EventCfg; },
       tr("Error, EventsCfg(s) can not written!")},
      {[](const StructMonitorFileFormat &st)
       { return st.eKind == MonitorFileFormat_AssignEvent && st.stAssignEvent.AssignRecordNr != MONITOR_NR_TEMPORARY; },
       tr("Error, EventsAssign(s) can not written!")},
  };
  QString clstrResult;
  for (const auto &stPass : astPasses)
  {
    for (const StructMonitorFileFormat &stItem : std::as_const(clItems))
    {
      if (!stPass.fnTake(stItem))
        continue;
      uint8_t ucWritten = 0;
      if (stItem.eKind == MonitorFileFormat_SdrInfo)
      {
        // The recorder decides which receivers are present, not the file.
        StructMonitorFileFormat stSdr = stItem;
        // Cleared on a copy, so the instance still knows which receivers are present; Raw_Edit_Job
        // relies on those flags.
        stSdr.stSdrInfo.ucPresenceFlags = 0;
        ucWritten = clWriter.Write_Object(stSdr);
      }
      else if (stItem.eKind == MonitorFileFormat_AssignRecord || stItem.eKind == MonitorFileFormat_AssignEvent)
      {
        // The recorder keeps only assignments of the file's location: one
        // still carrying an older number (a renamed location, a file written
        // elsewhere) would be dropped with this upload though nobody touched it.
        StructMonitorFileFormat stAssign = stItem;
        if (stItem.eKind == MonitorFileFormat_AssignRecord)
          stAssign.stAssignRecord.LocationNr = stHeader.LocationNr;
        else
          stAssign.stAssignEvent.LocationNr = stHeader.LocationNr;
        ucWritten = clWriter.Write_Object(stAssign);
      }
      else
        ucWritten = clWriter.Write_Object(stItem);
      if (ucWritten != MONITOR_STREAM_OK)
      {
        clstrResult = stPass.clstrError;
        // This leaves only the inner loop; the check after it ends the passes, so the first
        // failure decides the error text.
        break;
      }
    }
    if (!clstrResult.isEmpty())
      break;
  }
  // The file's last bytes reach the disk only here: a failing close is a
  // failed write, never a file to send.
  QString clstrClose;
  // The file is closed even after a failed write, but an earlier error keeps precedence over the
  // closing one, as it names the kind of item that failed.
  if (clWriter.Close_Write(&clstrClose) != MONITOR_STREAM_OK && clstrResult.isEmpty())
    clstrResult = clstrClose.isEmpty() ? tr("Can not write the prepared config!") : clstrClose;
  return clstrResult;
}

// ---- temporary job -----------------------------------------------------------------

QString COndavisDoc::Raw_Edit_Job(uint ulDeviceNr, const StructMonitorAssignRecord &stAssign,
                                  const StructMonitorRecordCfg &stRecordCfg, int iOptions)
{
  if (!m_pData)
    return tr("Out of memory!");
  const qint64 tNow = QDateTime::currentMSecsSinceEpoch();

  StructMonitorRecordCfg stTempCfg;
  // Zeroing first gives every field not set below a defined value, and leaves no stray bytes in
  // what is handed on.
  std::memset(&stTempCfg, 0, sizeof stTempCfg);
  stTempCfg.ulVersion = 1;
  // One fixed number serves every edit, so a new edit takes the place of the last one, and the
  // running job can be found in the item list without remembering its number.
  stTempCfg.RecordCfgNr = MONITOR_NR_TEMPORARY;
  Raw_Store_Text(stTempCfg.szName, tr("Edit Job..."));
  stTempCfg.tCfgTime = tNow;
  // Only what is measured is taken from the editor; number, name and time belong to the temporary
  // job.
  stTempCfg.RecordCfgType = stRecordCfg.RecordCfgType;
  stTempCfg.stRange = stRecordCfg.stRange;

  StructMonitorAssignRecord stTempAssign;
  std::memset(&stTempAssign, 0, sizeof stTempAssign);
  stTempAssign.ulVersion = 1;
  stTempAssign.AssignRecordNr = MONITOR_NR_TEMPORARY;
  stTempAssign.AddTime = stTempCfg.tCfgTime;
  stTempAssign.RecordCfgNr = MONITOR_NR_TEMPORARY;
  stTempAssign.SdrNr = stAssign.SdrNr;
  stTempAssign.SdrReceiver = stAssign.SdrReceiver;
  stTempAssign.SdrStream = stAssign.SdrStream;
  stTempAssign.SdrGain = stAssign.SdrGain;
  stTempAssign.sAttenuator = stAssign.sAttenuator;
  stTempAssign.sLevelOffset = stAssign.sLevelOffset;
  stTempAssign.ullVisibleStatus = stAssign.ullVisibleStatus;
  stTempAssign.ucRunType = AssignRunType_Loop;
  stTempAssign.ucPriority = 0xFF;

  QVirtualDeviceInstance *pclInstance = nullptr;
  bool bSameRecord = false;
  bool bSameAssign = false;
  {
    // The lock covers looking up the location and checking its items, and every early return
    // releases it. It ends with this block, so selecting, starting and signalling below run
    // without it.
    QMutexLocker clLock(&m_clMutex);
    pclInstance = Raw_Get_Device(ulDeviceNr);
    if (!pclInstance)
      return tr("Device not found!");
    ItemList clItems;
    pclInstance->Get_CfgItems(clItems);
    if (clItems.isEmpty())
      return tr("No data!");
    if (stRecordCfg.RecordCfgType != TEMP_JOB_RECORD_TYPE)
      return tr("Not supported record type");

    bool bLocationKnown = false;
    bool bSdrKnown = false;
    // Both point into clItems and are valid only inside this block, which is why the comparison
    // results are kept in the two flags declared outside it.
    const StructMonitorRecordCfg *pstRunningCfg = nullptr;
    const StructMonitorAssignRecord *pstRunningAssign = nullptr;
    for (const StructMonitorFileFormat &stItem : std::as_const(clItems))
    {
      switch (stItem.eKind)
      {
      case MonitorFileFormat_Header:
        stTempAssign.LocationNr = stItem.stHeader.LocationNr;
        bLocationKnown = true;
        break;
      case MonitorFileFormat_SdrInfo:
        if (stItem.stSdrInfo.SdrNr != stAssign.SdrNr)
          break;
        // A receiver that is listed but not identified as present is refused at once, with a
        // different text from one that is not listed at all.
        if (!(stItem.stSdrInfo.ucPresenceFlags & SDRINFO_PRESENT_IDENTIFIED))
          return tr("SDR is not present");
        bSdrKnown = true;
        break;
      case MonitorFileFormat_RecordCfg:
        if (stItem.stRecordCfg.RecordCfgNr == MONITOR_NR_TEMPORARY)
          pstRunningCfg = &stItem.stRecordCfg;
        break;
      case MonitorFileFormat_AssignRecord:
        if (stItem.stAssignRecord.AssignRecordNr == MONITOR_NR_TEMPORARY)
          pstRunningAssign = &stItem.stAssignRecord;
        break;
      default:
        break;
      }
    }
    // Compared once the whole list is seen: the location number comes from
    // the header. The name is this program's word for the edit, the same in
    // every edit but for the language: one started before a language change
    // is sent again under the new word, or its row would keep the old one.
    bSameRecord = pstRunningCfg && Raw_Is_SameMeasurement(*pstRunningCfg, stTempCfg) &&
                  std::strncmp(pstRunningCfg->szName, stTempCfg.szName, sizeof stTempCfg.szName) == 0;
    bSameAssign = pstRunningAssign && Raw_Is_SameTempAssign(*pstRunningAssign, stTempAssign);
    if (!bLocationKnown)
      return tr("Location numbering error!");
    if (!bSdrKnown)
      return tr("Unknown SDR");
  }

  // Reached only after all checks on the settings have passed, so a refused edit leaves the
  // selection as it was.
  if (m_ulSelectedDevice != 0)
    Raw_Select_DeviceJob(m_ulSelectedDevice, true);
  // ulDeviceNr may be 0 for the selected location. The resolved number is kept instead, so the
  // edit stays tied to its location if the selection changes later.
  const uint ulInstanceNr = pclInstance->Get_DeviceNr();
  // When both parts match the running job, it is neither restarted nor its view cleared, so
  // opening the same settings again keeps the measurements shown. The options, the edited location
  // and the signal below are still brought up to date.
  if (!bSameRecord || !bSameAssign)
  {
    if (!pclInstance->Start_TempJob(stTempAssign, stTempCfg))
    {
      // With no edited location, Slot_TempJob_Shift does nothing, so a later shift is not applied
      // to a job that did not start.
      m_ulEditedDevice = 0;
      return tr("Can not start tempoary Job");
    }
    Slot_ViewMeasurement_Clear(ulInstanceNr, 0);
  }
  // Stored only on success; Slot_TempJob_Shift passes bit 0 of it on when it sends the shifted
  // job.
  m_pData->ulTempJobOptions = quint32(iOptions);
  m_ulEditedDevice = ulInstanceNr;
  emit Signal_SetEditJob(ulInstanceNr, stAssign.SdrNr, MONITOR_NR_TEMPORARY);
  return QString();
}

// Tells whether the temporary job listed for the location has failed with exactly these settings.
// The name is not compared, since the temporary job carries its own. Without a listed temporary
// job the answer is false, which means no refusal is known, not that the job runs.
bool COndavisDoc::Raw_Edit_Job_Refused(uint ulDeviceNr, const StructMonitorAssignRecord &stAssign,
                                       const StructMonitorRecordCfg &stRecordCfg)
{
  QVirtualDeviceInstance *pclInstance = m_pData ? Raw_Get_Device(ulDeviceNr) : nullptr;
  if (!pclInstance)
    return false;
  ItemList clItems;
  pclInstance->Get_CfgItems(clItems);
  const StructMonitorRecordCfg *pstCfg = nullptr;
  const StructMonitorAssignRecord *pstAssign = nullptr;
  Raw_Find_TempJob(clItems, pstCfg, pstAssign);
  // The answer to other settings (the last ones, still standing while these
  // are on their way) says nothing about these.
  return pstCfg && pstAssign && Raw_Is_SameMeasurement(*pstCfg, stRecordCfg) &&
         Raw_Is_SameTempInput(*pstAssign, stAssign) && DeviceItems::Is_Failed(*pstAssign);
}

// Applies the frequency shift collected in llTempJobShift to the running temporary job by sending
// it again through Raw_Edit_Job with moved frequencies.
void COndavisDoc::Slot_TempJob_Shift()
{
  if (!m_pData || m_pData->llTempJobShift == 0)
    return;
  StructDocData &d = *m_pData;
  // The shift is taken and cleared in one step, before anything can fail. It is thus applied at
  // most once, and a shift that finds no job is dropped rather than kept for a later one.
  const qint64 llShift = std::exchange(d.llTempJobShift, 0);
  // Without a temporary job there is nothing to shift (and device number 0
  // would name the selected location instead).
  QVirtualDeviceInstance *pclInstance = m_ulEditedDevice != 0 ? Raw_Get_Device(m_ulEditedDevice) : nullptr;
  if (!pclInstance)
    return;
  ItemList clItems;
  pclInstance->Get_CfgItems(clItems);
  const StructMonitorRecordCfg *pstCfg = nullptr;
  const StructMonitorAssignRecord *pstAssign = nullptr;
  Raw_Find_TempJob(clItems, pstCfg, pstAssign);
  if (!pstCfg || !pstAssign)
    return;
  // Worked on as a copy: Raw_Edit_Job compares it with the listed configuration, and the moved
  // frequency is the difference that makes it start the job anew.
  StructMonitorRecordCfg stCfg = *pstCfg;
  switch (stCfg.RecordCfgType)
  {
  case RecordCfgType_Spectrum:
  case RecordCfgType_Scan:
    // Both ends move by the same amount, so the width stays: 100 to 200 shifted by 25 becomes 125
    // to 225.
    stCfg.stRange.llFreqStart += llShift;
    stCfg.stRange.llFreqStop += llShift;
    break;
  case RecordCfgType_Carrier:
  case RecordCfgType_Tetra:
  case RecordCfgType_Dmr:
    stCfg.stCarrier.llFrequency += llShift;
    break;
  case RecordCfgType_SpectrumCentre:
  case RecordCfgType_ScanCentre:
    stCfg.stCentre.llFreqCentre += llShift;
    break;
  default:
    break;
  }
  // The listed assignment goes back in unchanged, so receiver, gain and attenuator stay as they
  // were. Raw_Edit_Job checks everything again, including the record type, and its refusal is
  // shown in the status bar because a slot has no caller to return it to.
  const QString clstrResult = Raw_Edit_Job(m_ulEditedDevice, *pstAssign, stCfg, int(d.ulTempJobOptions & 1));
  if (!clstrResult.isEmpty())
    emit Signal_StatusBar_showMessage(clstrResult, 0);
}
