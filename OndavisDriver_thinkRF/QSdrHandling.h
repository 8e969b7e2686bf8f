// The ThinkRF driver's handling thread: the worker behind the exported driver
// interface. The exports queue requests here; this thread keeps the 16
// receiver slots, runs searches (probing registered receivers only), checks
// jobs against the receiver's descriptor and hands them to that receiver's
// device thread, and passes stop requests on.
//
// The object and its watchdog timer belong to the thread that built it, the
// slots' device threads to the thread that called Start; both need a running
// Qt event loop. Lock order: m_pData->mtxData before a device context's
// mtxQueue.
#pragma once

#include "QSdrMeasThread.h"
#include "QWaitForMultipleObjects.h"
#include "ZynDriver.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <array>
#include <limits>
#include <memory>

enum EnumSdrHandlingEvent : int
{
  HandlingEvent_Stop = 0, // manual reset
  HandlingEvent_Search,
  HandlingEvent_SearchEnd,
  HandlingEvent_SearchStop,
  HandlingEvent_JobStart,
  HandlingEvent_JobStop,
  HandlingEvent_Device,
  HandlingEvent_WatchDog,
  HandlingEvent_Count,
};
enum EnumSdrHandlingAck : int
{
  HandlingAck_Exit = 0,       // manual reset
  HandlingAck_SearchStop = 1, // auto reset
  HandlingAck_Count,
};
enum EnumSdrSlotFlag : uchar
{
  SlotFlag_Registered = 1,
  SlotFlag_Identified = 2,
  SlotFlag_SearchPending = 4,
};

constexpr int SdrSlotCount = 16;
constexpr qint64 SdrSearchNone = std::numeric_limits<qint64>::max();

struct StructSdrSearchItem
{
  StructZynSearchRequest sRequest;
  int32_t lSearchNr;
  int32_t lReserved;
};

struct StructSdrDeviceRequest
{
  QString clstrAddress;
  uchar ucValue = 0; // non-zero: identify at once
  uchar bAdd = 0;    // 1 add, 0 delete
};

struct StructSdrSlot
{
  uchar ucFlags = 0;
  QString clstrAddress;
  StructZynSdrDevice sDescriptor{};
  std::unique_ptr<QSdrThread> pThread;
  bool bConnected = false; // Signal_SdrLost / Signal_SearchEnd connected
};

class QSdrHandling;

struct StructSdrHandlingData
{
  explicit StructSdrHandlingData(QSdrHandling *pOwner) : pOwner(pOwner) {}
  QSdrHandling *pOwner;
  QWaitForMultipleObjects evtWork;
  QWaitForMultipleObjects evtAck;
  std::array<int, HandlingEvent_Count> aiEvent;
  std::array<int, HandlingAck_Count> aiAck;
  QMutex mtxData;
  QList<StructSdrSearchItem> lstSearch;
  QStringList lstSearchEnd;
  qint64 tSearchEnd = SdrSearchNone;
  StructSdrSearchItem sActive{};
  QList<StructSdrSlot *> lstSlotsToStop;
  // What other threads see of the slots: copied by the handling thread under
  // mtxData after each of its events, so that no list a caller walks is ever
  // written by it. The lists are built from this copy: Get_DeviceList's stays
  // valid until the next call, the search callback's until the next search end.
  std::array<StructZynSdrDevice, SdrSlotCount> aPublished{};
  std::array<bool, SdrSlotCount> abPublished{};
  std::array<StructZynSdrDevice, SdrSlotCount> aDeviceList{};
  std::array<StructZynSdrDevice, SdrSlotCount> aSearchList{};
  StructZynSdrDevice *pDeviceList = nullptr;
  QList<StructSdrDeviceRequest> lstDevices;
  // The receivers that hold a slot, or will once the queued requests are
  // done, in the order they were added; never more than the slots.
  QStringList lstAdmitted;
  QList<StructSdrJob> lstJobs;
  QList<quint64> lstStop;
  StructSdrJob sCurrentJob{};
  StructZynRecordEvent sEvent{};
  std::array<StructSdrSlot, SdrSlotCount> aSlots;
};

class QSdrHandling : public QThread
{
  Q_OBJECT
public:
  QSdrHandling();
  ~QSdrHandling() override;
  QSdrHandling(const QSdrHandling &) = delete;
  QSdrHandling &operator=(const QSdrHandling &) = delete;

  // How long a search waits for its receivers, on the monotonic clock (a
  // step of the wall clock neither cuts a search short nor keeps it open).
  static constexpr qint64 kSearchTimeOutMs = 30000;

  // Splits a network address text ("UDP:", "MUC:", "TCP:", "TCPSERVER:" or
  // "KVT:" followed by host or interface, ':' and port, optionally ",BIND:" and
  // an interface) into its parts. bServer asks for an address to listen on.
  // lKind: 0 UDP, 1 multicast, 2 TCP, 3 KVT stream; bIpV6 is 1 for a host in
  // brackets. Returns false for an invalid address and then writes the
  // multicast defaults (239.0.0.1:4000, kind 1, bind 0.0.0.0 off). In server
  // use with TCP or KVT, clstrHost is not written (the interface is clstrBind).
  static bool Split_Address(const QString &clstrAddress, QString &clstrHost, int &lPort, int &bIpV6, int &lKind,
                            bool bServer, int &bBind, QString &clstrBind);

  // Stops a running instance, then starts afresh; false (and stopped) on failure.
  bool Start();
  // Stops every thread within bounded waits; safe when nothing runs.
  void Stop();
  bool Running() const { return m_pData && isRunning(); }
  // Drops the running search and the queued ones; waits up to 5 s for it.
  void StopSearching();

  bool Queue_SearchRequest(const StructZynSearchRequest &sRequest, int lSearchNr);
  // A receiver beyond the slots is refused (false, *pbNoSlot set): the ones
  // added before it keep theirs.
  bool Queue_DeviceRequest(const QString &clstrAddress, uchar ucValue, bool bAdd, bool *pbNoSlot = nullptr);
  bool Queue_StartRecord(const StructZynRecordCfg &sCfg, int lHandle);
  void Queue_StopRecord(int lHandle);
  const StructZynSdrDevice *Get_DeviceList();

signals:
  void Signal_WatchDog_Start();
  void Signal_WatchDog_Stop();

public slots:
  void Slot_SdrLost(QString clstrIpAddress);
  void Slot_SearchEnd(QString clstrIpAddress);
  void Slot_Raw_ThreadWatchDog();

protected:
  void run() override;

private:
  bool Raw_Signal(int iEvent);
  StructSdrSlot *Find_Slot(const QString &clstrAddress, bool bCreate);
  void Raw_Reset_Slot(StructSdrSlot &sSlot, bool bNotifyJobs);
  void Raw_Build_DeviceList();
  void Raw_Publish_Slots();
  void Raw_Finish_Search();
  void Raw_Add_SearchEnd(const QString &clstrAddress);
  void Raw_Stop_Listed();
  bool Raw_Identify(StructSdrSlot &sSlot, int lSearchNr);
  void Raw_Send_Event(const StructSdrJob &sJob, int iCode, const char *pszText);
  bool Raw_Search_Running() const;

  void Raw_Event_Search();
  void Raw_Event_SearchEnd();
  void Raw_Event_SearchStop();
  void Raw_Event_Job_Start();
  void Raw_Event_Job_Stop();
  void Raw_Event_Device();
  void Raw_Event_WatchDog();

  std::unique_ptr<StructSdrHandlingData> m_pData;
  QTimer m_clWatchDog;
  QMetaObject::Connection m_clTimeoutConnection;
  QMetaObject::Connection m_clStartConnection;
};
