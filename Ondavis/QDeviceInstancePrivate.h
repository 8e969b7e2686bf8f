// The private block of a QDeviceInstance, shared by its source files.
#pragma once

#include "DeferredText.h"
#include "DeviceItems.h"
#include "QDeviceInstance.h"

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <memory>

class QOndavisNetCom;

// One file the recorder sends in segments (location settings or status text).
struct StructReceivedFile
{
  StructMonitorFile stLast{}; // the last accepted segment; usSegmentCount 0 while none
  bool bHasLast = false;
  QByteArray clData;

  void Clear()
  {
    stLast = StructMonitorFile{};
    bHasLast = false;
    clData.clear();
  }
};

// A phrase of QDeviceInstance (marked with QT_TR_NOOP inside its functions),
// translated when it is shown.
inline CDeferredText DeviceInstance_Phrase(const char *pszSource, const QList<CDeferredText> &clValues = {})
{
  return CDeferredText(QDeviceInstance::staticMetaObject.className(), pszSource, clValues);
}

struct StructDeviceInstancePrivate
{
  uint ulDeviceNr = 0;
  QString clstrIpAddress;
  QString clstrName;
  // Kept untranslated: Get_StatusText reads them in the language of the moment.
  CDeferredText clStatusText;
  CDeferredText clErrorText;
  QVirtualDeviceInstance::EnumDeviceState eState = QVirtualDeviceInstance::State_Idle;
  quint16 usRequest = QVirtualDeviceInstance::Request_GetCfg;
  quint16 usRefresh = 0;
  // The wait for the whole state follows an uploaded file: its time-out
  // restores the backup.
  bool bUploadWait = false;
  // Uploads by serial number: the last queued, the last that the upload now
  // on its way carries (a queued file replaces one not yet sent), and the
  // last whose answer has come (see Get_UploadAnswers).
  quint32 ulUploadsQueued = 0;
  quint32 ulUploadSent = 0;
  quint32 ulUploadAnswers = 0;

  std::unique_ptr<QOndavisNetCom> pclLink;
  QTimer clTimer;
  StructDeviceTimeOuts stTimeOuts;
  // Reopening a kept link: the wait now running (clRetryTimer) and its length.
  QTimer clRetryTimer;
  int iRetryDelay = 0;
  // Watches a connection attempt for its answer and a live link for silence.
  QTimer clWatchTimer;
  qint64 tConnectStart = 0; // ms since the epoch
  qint64 tLastRecord = 0;   // ms since the epoch: the last valid record
  qint64 tStaleLimit = 0;   // ms; 0 while no job is expected to deliver
  bool bStale = false;
  // The viewer ends the link it kept open (the selection moved on): the
  // state change that follows says so.
  bool bEndingLink = false;
  bool bReadQueued = false; // a further read turn is on its way

  // Guarded by the instance's mutex.
  DeviceItems::ItemList clCfgItems;
  DeviceItems::ItemList clPending;
  DeviceItems::ItemList clBackup;
  quint8 ucLoaded = 0;
  quint8 ucLoadedBackup = 0;
  bool bKeepBackup = false; // edits leave clBackup alone (Set_KeepBackup)
  QList<StructJobEntry> clJobs;
  QList<uint> clUpdates; // AssignRecordNr values to announce, each once
  StructMonitorFileFormat stReceive{};

  // Upload buffers of the types 4, 5 and 6, the command and the temporary job.
  QByteArray aclUpload[3];
  StructMonitorFileFormat stCommand{};
  StructMonitorFileFormat stTempRecordCfg{};
  StructMonitorFileFormat stTempAssign{};

  // Files from the recorder: type 1 location settings, type 2 status text.
  StructReceivedFile stLocalFile;
  StructReceivedFile stStatusFile;
};
