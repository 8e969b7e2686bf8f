// The live data source of one recorder location: a record link to the
// recorder as a TCP client, a request word that the document sets, and the
// state machine that serves it (connect, read the whole state, send what is
// queued, then keep the link open or close it). Received configuration
// records are merged into the configuration item list, measurements into the
// job store (DeviceItems.h); edits change the item list locally with a backup
// that the document restores when sending failed.
#pragma once

#include "DeferredText.h"
#include "QOndavisNetCom.h"
#include "QVirtualDeviceInstance.h"

#include <QDateTime>
#include <QMutex>
#include <memory>

struct StructDeviceInstancePrivate;

// Waits of the state machine in ms; tests shorten them.
struct StructDeviceTimeOuts
{
  int tGetCfg = 10000;        // the whole state after a connection, a temporary job or a command
  int tGetCfgLong = 30000;    // the whole state after an uploaded file
  int tSend = 30000;          // a device configuration or location settings file written out
  int tSendAlignment = 90000; // an alignment table written out
  int tRetry = 500;           // first reopening of a kept link after it broke or was refused
  int tRetryMax = 8000;       // the reopening waits double up to this
  int tConnect = 10000;       // a connection attempt that got no answer
  int tStaleMin = 10000;      // least silence of a live link before it is shown stale
};

class QDeviceInstance : public QVirtualDeviceInstance
{
  Q_OBJECT
public:
  // Refresh word bits.
  static constexpr quint16 Refresh_Pending = 0x01; // the recorder sends its whole state again
  static constexpr quint16 Refresh_Long = 0x02;    // the next wait for it allows the long time-out

  // Loaded flags.
  static constexpr quint8 Loaded_Cfg = 0x01;        // a complete state block was read
  static constexpr quint8 Loaded_LocalFile = 0x02;  // the location settings file is complete
  static constexpr quint8 Loaded_StatusText = 0x04; // the recorder's status text is complete

  // Bounds against a peer that never ends its state block: items of one
  // configuration, and measurements waiting for a configuration.
  static constexpr int MaxCfgItems = 2048;
  static constexpr int MaxPendingMeasurements = 512;
  // Longest time one read turn stores records before it lets the event loop run.
  static constexpr int ReadSliceMs = 20;

  QDeviceInstance(uint ulDeviceNr, const QString &clstrIpAddress, const QString &clstrName, COndavisDoc *pclDoc);
  ~QDeviceInstance() override;

  // Replaces the waits of the state machine; for tests.
  void Set_TimeOuts(const StructDeviceTimeOuts &stTimeOuts);

  int Get_InstanceType() override;
  QString Set_IpAddress(const QString &clstrIpAddress) override;
  void Set_StatusText(const CDeferredText &clText) override;
  bool Raw_Poll() override;
  bool Raw_RequestUpdate() override;
  bool Set_PermanentConnection(bool bOn) override;
  bool Is_Connected() override;
  bool Is_IpAddress(const QString &clstrIpAddress) override;
  bool Is_DeviceNr(uint ulDeviceNr) override;
  bool Is_LocationNr(uint ulLocationNr) override;
  EnumDeviceState Get_State() override;
  uint Get_DeviceNr() override;
  quint16 Get_RequestFlags() override;
  QString Get_StatusText() override;
  QString Get_Name() override;
  QString Get_IpAddress() override;
  void Get_CfgItems(QList<StructMonitorFileFormat> &clItems) override;
  using QVirtualDeviceInstance::Get_JobData;
  void Get_JobData(uint ulAssignNr, CJobRecords &clItems) override;
  void Set_JobFreeze(uint ulAssignNr, bool bOn) override;
  bool Is_JobFrozen(uint ulAssignNr) override;
  void Get_SdrItems(uint ulSdrNr, QList<StructMonitorFileFormat> &clItems) override;
  void Get_JobItems(uint ulAssignNr, QList<StructMonitorFileFormat> &clItems) override;
  void Get_CfgFileData(QByteArray &clData, uchar ucType) override;
  void Clear_JobData(uint ulAssignNr, bool bAll) override;
  bool Is_CfgLoaded() override;
  bool Delete_Sdr(uint ulSdrNr) override;
  bool Delete_Job(uint ulAssignNr) override;
  bool Add_Job(const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stRecordCfg) override;
  bool Change_Job(const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stRecordCfg) override;
  bool Start_TempJob(const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stRecordCfg) override;
  bool End_TempJob(bool bKeepConnection) override;
  bool Delete_Event(uint ulAssignEventNr, bool bBackup) override;
  bool Add_Event(const StructMonitorAssignEvent &stAssignEvent, const StructMonitorEventCfg &stEventCfg,
                 bool bBackup) override;
  bool Restore_Backup() override;
  bool Set_KeepBackup(bool bKeep) override;
  bool Queue_Upload(uchar ucType, const QByteArray &clData) override;
  quint32 Get_UploadsQueued() override;
  quint32 Get_UploadAnswers() override;
  QString Get_RecorderStatus() override;
  bool Queue_ClearError(bool bSend) override;

  bool Is_Stale() override;

  // The error text, empty while there is none (Get_StatusText shows it first).
  QString Get_ErrorText() const;
  // The wait before the next reopening of a kept link; 0 while none is due.
  int Get_RetryDelay() const;
  // Why a connection attempt ended, in the words the device tree shows; empty
  // when the socket's own text says it better.
  static CDeferredText Raw_Refusal_Reason(const QOndavisNetCom::StructClientReport &stReport);
  // Silence after which a live link with these configuration items is shown
  // stale (twice that: closed and reopened); 0 when none of its jobs is
  // expected to deliver.
  static qint64 Raw_Stale_Limit(const QList<StructMonitorFileFormat> &clCfgItems, int tStaleMin);

public slots:
  void Slot_Read_NewData();
  void Slot_Error_Occured(const bool bWrite, const QString &clstrError);
  void Slot_Status(const bool bWrite, const unsigned int ulStatus);
  void Slot_timeout();
  void Slot_Retry();
  void Slot_Watch();

protected:
  void Raw_Set_State(EnumDeviceState eState, bool bForceSignal);
  bool Raw_Connect_Link();
  bool Raw_Next_Request();
  bool Raw_Dispatch_Record();
  // Replaces the request word; for tests of words the operations never build.
  void Raw_Set_RequestFlags(quint16 usRequest);

  // Job store steps, called with the mutex held.
  bool Raw_Store_CfgItem(const StructMonitorFileFormat &stItem);
  void Raw_Store_Measurement(const StructMonitorFileFormat &stItem);
  void Raw_Update_JobData();

  // Transfer steps.
  bool Raw_Send_File(const QByteArray &clData, uchar ucFileType);
  bool Raw_Send_Command();
  void Raw_Receive_File();
  bool Raw_Send_TempJob();

private:
  // "%1%2: %3" with the tag, the local date and time and the message.
  static CDeferredText Raw_Message(const QString &clstrTag, const CDeferredText &clMessage);

public:
  // The time stamp of the viewer's own status lines.
  static QString Raw_TimeText(const QDateTime &clTime);

private:
  bool Raw_Link_Open() const;
  // A block that broke a rule: the configuration is dropped and the link closed.
  void Raw_Drop_Block(const CDeferredText &clMessage);
  void Raw_Backup(); // mutex held
  // The link closed: a kept link goes idle with its bits and is retried.
  void Raw_Link_Lost(bool bForceSignal);
  // A kept link that failed: idle with its bits, reopened after a wait that
  // grows with every failure in a row. A non-empty reason becomes the error text.
  void Raw_Retry_Later(const CDeferredText &clReason);
  bool Raw_Keeps_Link() const;
  CDeferredText Raw_Connected_Text() const;
  // The status of a link the viewer ended on purpose.
  CDeferredText Raw_Ended_Text() const;

  std::unique_ptr<StructDeviceInstancePrivate> m_pPrivate;
  QMutex m_clMutex; // item lists and job store
};
