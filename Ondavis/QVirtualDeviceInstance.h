// One location the viewer knows, as the document sees it: a live link to a
// recorder (QDeviceInstance) or a location stored in the open measurement
// database. The document owns these data sources, drives them only through
// the operations below and copies what it needs out of them; they report
// back through the two signals, connected to the document as queued
// connections, so the document's slots never run inside one of these calls.
//
// All operations and both signals belong to the GUI thread. A data source
// guards its item lists and job store with its own non-recursive mutex; the
// caller may hold the document mutex around a call, never the other way round.
#pragma once

#include "DeferredText.h"
#include "JobRecords.h"
#include "MonitorRecords.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class COndavisDoc;

// One entry of a data source's job store.
struct StructJobEntry
{
  // Item 0 the location header, 1 the job's assignment, 2 its record
  // configuration, 3 its receiver description; from 4 on its measurements in
  // ascending MeasureTime. Valid only with these kinds at 0 to 3.
  CJobRecords clJobData;
  // A frozen copy of clJobData; empty while the job is not frozen.
  CJobRecords clSnapshot;
};

class QVirtualDeviceInstance : public QObject
{
  Q_OBJECT
public:
  enum EnumDeviceState : unsigned char
  {
    State_Idle = 0,          // no request running; a live link is closed
    State_connecting = 1,    // the live link is being opened
    State_connected = 2,     // live: link kept open, no transfer; database: reader attached
    State_getCfg = 3,        // waiting for the recorder's whole-state block
    State_sendRecordCfg = 4, // sending the device configuration (upload type 4)
    State_sendLocalCfg = 5,  // sending the location settings file (upload type 5)
    State_sendAlignment = 6, // sending a receiver alignment table (upload type 6)
  };

  enum EnumDeviceInstanceType
  {
    InstanceType_Live = 1,
    InstanceType_Sql = 2,
  };

  // Bits of the 16-bit request word of a live data source.
  enum EnumDeviceRequestFlag : quint16
  {
    Request_KeepConnection = 0x01,
    Request_GetCfg = 0x02,
    Request_SendRecordCfg = 0x04,
    Request_SendLocalCfg = 0x08,
    Request_SendTempJob = 0x10,
    Request_SendCommand = 0x20,
    Request_Disconnect = 0x40, // close when the others are done; clears Request_KeepConnection
    Request_SendAlignment = 0x80,
  };

  explicit QVirtualDeviceInstance(COndavisDoc *pclDoc);
  ~QVirtualDeviceInstance() override;

  virtual int Get_InstanceType() = 0;
  // Empty on success, else the reason.
  virtual QString Set_IpAddress(const QString &clstrIpAddress) = 0;
  // A phrase is kept untranslated: Get_StatusText reads it in the language
  // chosen by then.
  virtual void Set_StatusText(const CDeferredText &clText) = 0;
  virtual bool Raw_Poll() = 0;
  virtual bool Raw_RequestUpdate() = 0;
  virtual bool Set_PermanentConnection(bool bOn) = 0;
  virtual bool Is_Connected() = 0;
  virtual bool Is_IpAddress(const QString &clstrIpAddress) = 0;
  virtual bool Is_DeviceNr(uint ulDeviceNr) = 0;
  virtual bool Is_LocationNr(uint ulLocationNr) = 0;
  virtual EnumDeviceState Get_State() = 0;
  virtual uint Get_DeviceNr() = 0;
  virtual quint16 Get_RequestFlags() = 0;
  virtual QString Get_StatusText() = 0;
  virtual QString Get_Name() = 0;
  virtual QString Get_IpAddress() = 0;
  virtual void Get_CfgItems(QList<StructMonitorFileFormat> &clItems) = 0;
  // The job's records, shared with the store: holding them costs the store
  // nothing when it goes on.
  virtual void Get_JobData(uint ulAssignNr, CJobRecords &clItems) = 0;
  // The same as plain records.
  void Get_JobData(uint ulAssignNr, QList<StructMonitorFileFormat> &clItems)
  {
    CJobRecords clShared;
    Get_JobData(ulAssignNr, clShared);
    clItems = clShared.ToList();
  }
  virtual void Set_JobFreeze(uint ulAssignNr, bool bOn) = 0;
  virtual bool Is_JobFrozen(uint ulAssignNr) = 0;
  virtual void Get_SdrItems(uint ulSdrNr, QList<StructMonitorFileFormat> &clItems) = 0;
  virtual void Get_JobItems(uint ulAssignNr, QList<StructMonitorFileFormat> &clItems) = 0;
  virtual void Get_CfgFileData(QByteArray &clData, uchar ucType) = 0;
  virtual void Clear_JobData(uint ulAssignNr, bool bAll) = 0;
  virtual bool Is_CfgLoaded() = 0;
  virtual bool Delete_Sdr(uint ulSdrNr) = 0;
  virtual bool Delete_Job(uint ulAssignNr) = 0;
  virtual bool Add_Job(const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stRecordCfg) = 0;
  virtual bool Change_Job(const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stRecordCfg) = 0;
  virtual bool Start_TempJob(const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stRecordCfg) = 0;
  virtual bool End_TempJob(bool bKeepConnection) = 0;
  virtual bool Delete_Event(uint ulAssignEventNr, bool bBackup) = 0;
  virtual bool Add_Event(const StructMonitorAssignEvent &stAssignEvent, const StructMonitorEventCfg &stEventCfg,
                         bool bBackup) = 0;
  virtual bool Restore_Backup() = 0;
  // While on, the edits keep the backup they find instead of taking a new
  // one, so that one Restore_Backup undoes a command made of several edits.
  // Returns the setting before. A data source without edits ignores it.
  virtual bool Set_KeepBackup(bool bKeep);
  virtual bool Queue_Upload(uchar ucType, const QByteArray &clData) = 0;
  virtual bool Queue_ClearError(bool bSend) = 0;
  // Uploads by serial number: the last one queued, and the last one the
  // recorder has answered: the whole state that follows it has been read
  // (what it took is in Get_CfgItems now), or the wait for it ran out (the
  // edit it carried undone). A data source without uploads has none.
  virtual quint32 Get_UploadsQueued() { return 0; }
  virtual quint32 Get_UploadAnswers() { return 0; }
  // The recorder's own status report as last read, in its language; empty
  // without one.
  virtual QString Get_RecorderStatus() { return QString(); }
  // A live link that delivered nothing for longer than its jobs should take,
  // or that waits to be reopened: what it shows may be old. A data source
  // without a link is never stale.
  virtual bool Is_Stale() { return false; }

  COndavisDoc *Get_Document() const { return m_pclDoc; }

signals:
  // The state or the text shown for the data source changed.
  void Signal_NewState(const QString &clstrIpAddress, const unsigned char eState);
  // New measurements of job ulJobNumber (an AssignRecordNr) can be fetched with Get_JobData.
  void Signal_ViewMeasurement_Update(const unsigned int ulDeviceNr, const unsigned int ulJobNumber);

protected:
  COndavisDoc *m_pclDoc; // not owned; may be null in tests
};
