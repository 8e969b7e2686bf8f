// A scripted data source for model and panel tests: it answers the
// operations the tree and the panels read from fields a test sets, and
// records the commands it is given. No link, no database.
#pragma once

#include "DeviceItems.h"
#include "DeviceTestSupport.h"
#include "QVirtualDeviceInstance.h"

#include <QList>
#include <QString>
#include <cstring>

// Holds a device's whole state in plain fields, centred on one flat item list, m_clCfgItems. The
// lookups by number scan that list for a matching kind and number, Delete_Job takes an assignment
// out of it, and Sdr, Assign and RecordCfg hand out pointers into it for a test to edit in place.
// The builders in namespace FakeDevice make its items, and Config() returns a complete list to
// assign. Changing a field notifies nobody, so a test has to make the code under test read again.
class CFakeDeviceInstance : public QVirtualDeviceInstance
{
public:
  explicit CFakeDeviceInstance(COndavisDoc *pclDoc, uint ulDeviceNr = 1,
                               int iType = QVirtualDeviceInstance::InstanceType_Live)
      : QVirtualDeviceInstance(pclDoc), m_ulDeviceNr(ulDeviceNr), m_iType(iType)
  {
  }

  // What the data source reports; tests change these between updates.
  uint m_ulDeviceNr;
  int m_iType;
  QString m_clstrName;
  QString m_clstrAddress = QStringLiteral("TCP:127.0.0.1:4000");
  QString m_clstrStatus;
  bool m_bConnected = false;
  bool m_bStale = false;
  EnumDeviceState m_eState = State_Idle;
  quint16 m_usRequestFlags = 0;
  // Items of several kinds share this list, so eKind has to be checked before a member such as
  // stSdrInfo is read. An empty list counts as no configuration loaded.
  QList<StructMonitorFileFormat> m_clCfgItems;
  // Set_JobFreeze keeps each job number here at most once.
  QList<uint> m_clFrozen;
  QList<uint> m_clDeletedJobs;
  QList<uint> m_clDeletedSdrs;
  // Counts calls of Get_CfgItems alone; the lookups by receiver or job number do not raise it.
  int m_iCfgReads = 0;

  int Get_InstanceType() override { return m_iType; }
  QString Set_IpAddress(const QString &clstrIpAddress) override
  {
    m_clstrAddress = clstrIpAddress;
    return QString();
  }
  // What the document set, kept as given (a phrase reads in the language of
  // the moment); a status a test writes into m_clstrStatus afterwards wins.
  CDeferredText m_clStatusSet;
  void Set_StatusText(const CDeferredText &clText) override
  {
    m_clStatusSet = clText;
    // Clearing the test's own status lets the newly set text show, because Get_StatusText prefers
    // a non-empty m_clstrStatus.
    m_clstrStatus.clear();
  }
  bool Raw_Poll() override { return true; }
  bool Raw_RequestUpdate() override { return true; }
  bool Set_PermanentConnection(bool bOn) override
  {
    // The link counts as connected or not at once, with no delay. m_eState keeps its value, so a
    // test that needs a matching state sets it as well.
    m_bConnected = bOn;
    return true;
  }
  bool Is_Connected() override { return m_bConnected; }
  bool Is_Stale() override { return m_bStale; }
  bool Is_IpAddress(const QString &clstrIpAddress) override { return clstrIpAddress == m_clstrAddress; }
  bool Is_DeviceNr(uint ulDeviceNr) override { return ulDeviceNr == m_ulDeviceNr; }
  bool Is_LocationNr(uint ulLocationNr) override
  {
    // The first header in the list decides and later ones are ignored. Config() adds no header, so
    // with its list alone the answer is false for every number.
    for (const StructMonitorFileFormat &st : std::as_const(m_clCfgItems))
      if (st.eKind == MonitorFileFormat_Header)
        return st.stHeader.LocationNr == ulLocationNr;
    return false;
  }
  EnumDeviceState Get_State() override { return m_eState; }
  uint Get_DeviceNr() override { return m_ulDeviceNr; }
  quint16 Get_RequestFlags() override { return m_usRequestFlags; }
  // The text is taken from the deferred phrase at each call, so it can follow a change of
  // language. An empty m_clstrStatus means "not overridden"; a test cannot use it to force a blank
  // status over one that was set.
  QString Get_StatusText() override { return m_clstrStatus.isEmpty() ? m_clStatusSet.Text() : m_clstrStatus; }
  QString Get_Name() override { return m_clstrName; }
  QString Get_IpAddress() override { return m_clstrAddress; }
  void Get_CfgItems(QList<StructMonitorFileFormat> &clItems) override
  {
    // Counted before the copy, so a test can compare the value before and after a step to see
    // whether the configuration was read again.
    ++m_iCfgReads;
    clItems = m_clCfgItems;
  }
  using QVirtualDeviceInstance::Get_JobData;
  // The device has no recorded data: the caller's list is emptied, whatever it held. Overriding
  // this one signature would hide other base overloads of the name, hence the using declaration.
  void Get_JobData(uint, CJobRecords &clItems) override { clItems.clear(); }
  void Set_JobFreeze(uint ulAssignNr, bool bOn) override
  {
    // Removing first makes the call repeatable: freezing job 1001 twice leaves one entry, and one
    // unfreeze clears it.
    m_clFrozen.removeAll(ulAssignNr);
    if (bOn)
      m_clFrozen.append(ulAssignNr);
  }
  bool Is_JobFrozen(uint ulAssignNr) override { return m_clFrozen.contains(ulAssignNr); }
  void Get_SdrItems(uint ulSdrNr, QList<StructMonitorFileFormat> &clItems) override
  {
    // The output is emptied first, so an unknown number gives an empty list and not the result of
    // an earlier call. Zero is no wildcard; it matches only a receiver numbered 0.
    clItems.clear();
    for (const StructMonitorFileFormat &st : std::as_const(m_clCfgItems))
      if (st.eKind == MonitorFileFormat_SdrInfo && st.stSdrInfo.SdrNr == ulSdrNr)
        clItems.append(st);
  }
  void Get_JobItems(uint ulAssignNr, QList<StructMonitorFileFormat> &clItems) override
  {
    clItems.clear();
    for (const StructMonitorFileFormat &st : std::as_const(m_clCfgItems))
      if (st.eKind == MonitorFileFormat_AssignRecord && st.stAssignRecord.AssignRecordNr == ulAssignNr)
        clItems.append(st);
  }
  void Get_CfgFileData(QByteArray &clData, uchar) override { clData.clear(); }
  void Clear_JobData(uint, bool) override {}
  bool Is_CfgLoaded() override { return !m_clCfgItems.isEmpty(); }
  bool Delete_Sdr(uint ulSdrNr) override
  {
    // Only noted: the receiver and its jobs stay in m_clCfgItems, unlike a job given to
    // Delete_Job.
    m_clDeletedSdrs.append(ulSdrNr);
    return true;
  }
  bool Delete_Job(uint ulAssignNr) override
  {
    // The number is noted even when no such job exists and the call returns false. A freeze set on
    // the job stays in m_clFrozen.
    m_clDeletedJobs.append(ulAssignNr);
    return RemoveJob(ulAssignNr);
  }
  // Add_Job, Change_Job and Start_TempJob report success but neither store nor record anything. A
  // test that expects the job to appear appends its items to m_clCfgItems itself.
  bool Add_Job(const StructMonitorAssignRecord &, const StructMonitorRecordCfg &) override { return true; }
  bool Change_Job(const StructMonitorAssignRecord &, const StructMonitorRecordCfg &) override { return true; }
  bool Start_TempJob(const StructMonitorAssignRecord &, const StructMonitorRecordCfg &) override { return true; }
  bool End_TempJob(bool) override { return true; }
  bool Delete_Event(uint ulAssignEventNr, bool) override
  {
    m_clDeletedEvents.append(ulAssignEventNr);
    return true;
  }
  bool Add_Event(const StructMonitorAssignEvent &stAssign, const StructMonitorEventCfg &stCfg, bool) override
  {
    // Recorded before the result is given, so a refused event (m_bAddEventOk false) is in the list
    // too.
    m_clAddedEvents.append({stAssign, stCfg});
    return m_bAddEventOk;
  }
  bool Restore_Backup() override
  {
    ++m_iRestores;
    return true;
  }
  // Event commands given, and whether adding one succeeds.
  QList<uint> m_clDeletedEvents;
  QList<QPair<StructMonitorAssignEvent, StructMonitorEventCfg>> m_clAddedEvents;
  bool m_bAddEventOk = true;
  int m_iRestores = 0;
  // The bytes are dropped; m_clCfgItems does not change after an upload.
  bool Queue_Upload(uchar, const QByteArray &) override { return true; }
  bool Queue_ClearError(bool) override { return true; }

  // Removes a job's assignment from the configuration.
  bool RemoveJob(uint ulAssignNr)
  {
    // Takes out the first match only and returns at once, as the indexes behind it have shifted.
    // The record configuration the job used stays in the list.
    for (int i = 0; i < m_clCfgItems.size(); ++i)
      if (m_clCfgItems.at(i).eKind == MonitorFileFormat_AssignRecord &&
          m_clCfgItems.at(i).stAssignRecord.AssignRecordNr == ulAssignNr)
      {
        m_clCfgItems.removeAt(i);
        return true;
      }
    return false;
  }

  // The receiver, configuration or assignment item of that number, or null.
  StructMonitorSdrInfo *Sdr(uint ulSdrNr)
  {
    // The pointer goes straight into m_clCfgItems. Fetch it again after items are added or
    // removed, and also after Get_CfgItems: QList shares its data on copying, so a write through
    // an old pointer would change the copy handed out as well. The non-const loop detaches the
    // list first.
    for (StructMonitorFileFormat &st : m_clCfgItems)
      if (st.eKind == MonitorFileFormat_SdrInfo && st.stSdrInfo.SdrNr == ulSdrNr)
        return &st.stSdrInfo;
    return nullptr;
  }
  StructMonitorAssignRecord *Assign(uint ulAssignNr)
  {
    for (StructMonitorFileFormat &st : m_clCfgItems)
      if (st.eKind == MonitorFileFormat_AssignRecord && st.stAssignRecord.AssignRecordNr == ulAssignNr)
        return &st.stAssignRecord;
    return nullptr;
  }
  StructMonitorRecordCfg *RecordCfg(uint ulCfgNr)
  {
    for (StructMonitorFileFormat &st : m_clCfgItems)
      if (st.eKind == MonitorFileFormat_RecordCfg && st.stRecordCfg.RecordCfgNr == ulCfgNr)
        return &st.stRecordCfg;
    return nullptr;
  }
};

namespace FakeDevice
{
using DeviceTest::SetText;

// A found receiver covering 9 kHz to 8 GHz.
inline StructMonitorFileFormat Sdr(uint ulSdrNr, const char *pszHw = "R5550-408", const char *pszSer = "SN42")
{
  StructMonitorFileFormat st = DeviceItems::Raw_Make_Item(MonitorFileFormat_SdrInfo);
  st.stSdrInfo.ulVersion = 2;
  st.stSdrInfo.SdrNr = ulSdrNr;
  SetText(st.stSdrInfo.SdrHw, sizeof st.stSdrInfo.SdrHw, pszHw);
  SetText(st.stSdrInfo.SdrSer, sizeof st.stSdrInfo.SdrSer, pszSer);
  st.stSdrInfo.ucPresenceFlags = SDRINFO_PRESENT_IDENTIFIED;
  st.stSdrInfo.aRange[0].usFlags = SDRINFO_ENTRY_PRESENT | SDRINFO_ENTRY_NO_HDR;
  // These limits are in kHz (8000000 is 8 GHz), whereas RecordCfg below gives its limits in Hz.
  st.stSdrInfo.aRange[0].ulStartKHz = 9;
  st.stSdrInfo.aRange[0].ulStopKHz = 8000000;
  return st;
}

// A spectrum configuration (88 to 108 MHz).
inline StructMonitorFileFormat RecordCfg(uint ulCfgNr, const char *pszName, quint8 ucType = RecordCfgType_Spectrum)
{
  StructMonitorFileFormat st = DeviceItems::Raw_Make_Item(MonitorFileFormat_RecordCfg);
  st.stRecordCfg.ulVersion = 1;
  st.stRecordCfg.RecordCfgNr = ulCfgNr;
  SetText(st.stRecordCfg.szName, sizeof st.stRecordCfg.szName, pszName);
  st.stRecordCfg.RecordCfgType = ucType;
  st.stRecordCfg.stRange.llFreqStart = 88000000;
  st.stRecordCfg.stRange.llFreqStop = 108000000;
  st.stRecordCfg.stRange.ulMeasureTime = 1000;
  // 20 MHz over 1000 points makes 20 kHz per point.
  st.stRecordCfg.stRange.usPoints = 1000;
  st.stRecordCfg.stRange.ucDetector = RECORD_DETECTOR_AVG;
  return st;
}

// A job: configuration ulCfgNr on receiver ulSdrNr, running in a loop.
inline StructMonitorFileFormat Assign(uint ulAssignNr, uint ulCfgNr, uint ulSdrNr)
{
  // The numbers are only references: nothing checks that the list also holds configuration ulCfgNr
  // or receiver ulSdrNr.
  StructMonitorFileFormat st = DeviceItems::Raw_Make_Item(MonitorFileFormat_AssignRecord);
  st.stAssignRecord.ulVersion = 1;
  st.stAssignRecord.AssignRecordNr = ulAssignNr;
  st.stAssignRecord.RecordCfgNr = ulCfgNr;
  st.stAssignRecord.SdrNr = ulSdrNr;
  st.stAssignRecord.SdrGain = -32768;
  st.stAssignRecord.sAttenuator = -32768;
  st.stAssignRecord.ucRunType = AssignRunType_Loop;
  return st;
}

// Receivers 1..iSdrs with iJobs jobs each (numbers sdr*1000 + job).
inline QList<StructMonitorFileFormat> Config(int iSdrs, int iJobs)
{
  // Each receiver is followed by its jobs, a configuration and then its assignment. Config(2, 3)
  // gives 2 * (1 + 3 * 2) = 14 items, with jobs 1001 to 1003 and 2001 to 2003; with iJobs 0 only
  // receivers remain.
  QList<StructMonitorFileFormat> clItems;
  for (int iSdr = 1; iSdr <= iSdrs; ++iSdr)
  {
    clItems.append(Sdr(uint(iSdr)));
    for (int iJob = 1; iJob <= iJobs; ++iJob)
    {
      // One number serves as both configuration and assignment number. It stays unique up to 1000
      // jobs per receiver; job 1001 of receiver 1 would be 2001, the first job of receiver 2.
      const uint ulNr = uint(iSdr * 1000 + iJob);
      // The temporary UTF-8 bytes live until the end of this statement, long enough for RecordCfg
      // to read the name.
      clItems.append(RecordCfg(ulNr, QStringLiteral("Job %1").arg(ulNr).toUtf8().constData()));
      clItems.append(Assign(ulNr, ulNr, uint(iSdr)));
    }
  }
  return clItems;
}
} // namespace FakeDevice
