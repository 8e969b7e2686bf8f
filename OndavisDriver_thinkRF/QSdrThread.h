// The device thread of the ThinkRF driver: one per registered receiver. It
// owns the receiver's context (three network channels, the queues shared with
// the handling thread, identification and programming state), identifies the
// receiver, programs it with SCPI over HiSLIP for one job at a time, turns its
// VITA-49 stream into results and reports failures through the job's event
// callback.
//
// The handling thread drives it: Start(address), Add_Job (a zero
// configuration asks for an identification, answered by Signal_SearchEnd),
// Stop_Job, Set_Device / Get_Identity (the descriptor and the identification
// results, both under mtxQueue), Stop(bNotifyJobs). Everything else runs on
// the device thread. The watchdog timer lives in the thread that created the
// object and needs that thread's Qt event loop.
//
// Every deadline, watchdog, idle time and time stamp of its own counts on
// the monotonic clock (SystemClock::Steady_Ms): a step of the wall clock
// neither calls a streaming receiver lost nor ends or holds off a deadline.
// Results carry the receiver's own time stamps; it reads no wall clock.
//
// Lock order: the handling thread's own mutex before mtxQueue; mtxQueue and
// mtxSamples are never held together; callbacks run without either.
#pragma once

#include "HiSlipFrame.h"
#include "QWaitForMultipleObjects.h"
#include "ScpiCommands.h"
#include "SdrPacketPump.h"
#include "SdrTypes.h"
#include "SystemClock.h"
#include "ZynDriver.h"

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>

class QSdrThread;
class QTcpSocketEx;

// SCPI traffic of the synchronous channel, for hunting lost replies:
// QT_LOGGING_RULES="ondavis.thinkrf.scpi.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcThinkRfScpi)

// Events of the device thread's event set, created in this order.
enum EnumSdrThreadEvent : int
{
  ThreadEvent_JobStart = 0,
  ThreadEvent_JobStop = 1,
  ThreadEvent_Data = 2,
  ThreadEvent_Command = 3,
  ThreadEvent_WatchDog = 4,
  ThreadEvent_Stop = 5, // manual reset
  ThreadEvent_SyncConnected = 6,
  ThreadEvent_SyncReadyRead = 7,
  ThreadEvent_SyncBytesWritten = 8,
  ThreadEvent_SyncDisconnected = 9,
  ThreadEvent_AsyncConnected = 10,
  ThreadEvent_DataConnected = 14,
  ThreadEvent_DataReadyRead = 15,
  ThreadEvent_DataDisconnected = 17,
  ThreadEvent_Count = 18,
};
// The four events of a channel, in this order from its first index.
constexpr int ThreadEventsPerChannel = 4;
enum EnumSdrThreadAck : int
{
  ThreadAck_Exit = 0,
};

// Entries of lstCommands. Kinds 2 to 5 are channel events (the same numbers
// as the socket notifications they stand for).
enum EnumSdrCommand : uint32_t
{
  SdrCommand_None = 0,
  SdrCommand_Identify = 1,
  SdrCommand_Connected = 2,
  SdrCommand_Disconnected = 3,
  SdrCommand_ReadMore = 4, // ready to read
  SdrCommand_WriteMore = 5,
};

struct StructSdrCommand
{
  uint32_t uiKind = SdrCommand_None;
  uint8_t ucChannel = 0; // EnumHiSlipChannel, 0 = none
  uint64_t ullValue = 0;
};

enum EnumHiSlipChannel : uint8_t
{
  Channel_None = 0,
  Channel_Sync = 1,
  Channel_Async = 2,
  Channel_Data = 3,
};
constexpr int HiSlipChannelCount = 3;
// What the kernel holds of the data channel while its reading thread waits
// for a processor: the fastest stream (15.625 MS/s of 4 bytes, 62.5 MB/s)
// for about half a second to a second, as a busy machine holds such a thread
// up (the kernel reserves up to twice this for its own bookkeeping: 64 MiB
// per receiver, 512 MiB for eight, and only while their readers wait).
constexpr int kDataReceiveBufferBytes = 32 * 1024 * 1024;

enum EnumHiSlipState : int32_t
{
  HiSLIP_Idle = 0,
  HiSLIP_Connecting = 1,
  HiSLIP_InitSent = 2,
  HiSLIP_Ready = 3,
};

enum EnumAbortReason : int32_t
{
  Abort_Quiet = 0,
  Abort_Incompatible = 1,
  Abort_DeviceError = 2,
  Abort_NoResponse = 3,
  Abort_ConnectionLost = 4,
};

// Unknown values of the applied receiver state and the identification.
constexpr int32_t SdrInt32Unknown = std::numeric_limits<int32_t>::min();
constexpr qint64 SdrFrequencyUnknown = std::numeric_limits<qint64>::max();
constexpr uint32_t SdrRateUnknown = 0xFFFFFFFFu;

struct StructHiSlipChannel
{
  QSdrThread *pOwner = nullptr;
  uint8_t ucKind = Channel_None;
  QString clstrHost;
  uint16_t usPort = 0;
  std::unique_ptr<QTcpSocketEx> pSocket;
  int32_t eHiSLIPState = HiSLIP_Idle;
  qint64 tDeadline = 0; // 0 = none
  QByteArray baReceive;
  qsizetype iReceivePos = 0; // bytes of baReceive already handled
  QByteArray baSend;
  uint32_t uiMessageId = 0; // of the last DataEnd sent
  int32_t lSessionId = 0;
  HiSlip::StructHiSlipHeader sHeader; // of the message being handled
  const char *pPayload = nullptr;     // into baReceive; null when the payload is empty
  const char *pszSubAddress = "hislip0";
  uint32_t uiResets = 0;   // a handler that reset its channel ends the receive loop
  int32_t iReconnects = 0; // garbled-framing reconnects within this session
  bool bDrained = false;   // its socket thread reads the stream into the packet pump
};

// Identification results (SdrTypes.h); the published copy is guarded by mtxQueue.

struct StructHiSlipSession
{
  uint16_t usServerVersion = 0;
  uint8_t ucOverlap = 0;
  uint16_t usSessionId = 0;
  qint64 tReplyDeadline = 0; // 0: no reply outstanding
  QByteArray baReply;
  // A channel other than the synchronous one was lost; the session ends at
  // this time unless the synchronous channel tells why first (0 = none).
  qint64 tLostDeadline = 0;
};

// Receiver settings confirmed by its replies; unknown after every abort.
struct StructSdrApplied
{
  qint64 llCentreHz = SdrFrequencyUnknown;
  qint64 llShiftHz = SdrFrequencyUnknown;
  uint32_t uiSampleRateHz = SdrRateUnknown;
  int32_t iDataSize = SdrInt32Unknown;
  int32_t iInputMode = SdrInt32Unknown;
  int32_t iGain = SdrInt32Unknown;
  int32_t iAttenuator = SdrInt32Unknown;
  int32_t iStreaming = SdrInt32Unknown; // 1 streaming, 0 stopped
  // The receiver took a stream start that no capture-mode reply has confirmed
  // yet: it streams all the same, so a step planned meanwhile must stop it first.
  bool bStartAccepted = false;
};

namespace SdrThread
{
// The current job's plan. Raw_Prepare_Measurement fills the first block,
// Raw_Program_Step the step values.
struct StructSdrPlan
{
  int32_t iJoinType = 0; // the configuration's detector
  int32_t iInputMode = 0;
  int32_t iDecimation = 0;
  int32_t iDataSize = 0;
  int32_t iGain = ZYN_VALUE_NONE;
  int32_t iAttenuator = ZYN_VALUE_NONE;
  uint64_t ullSampleRateHz = 0;
  uint64_t ullSteps = 1;
  uint64_t ullStepIndex = 0;
  int64_t llFirstStepCentreHz = 0;
  uint64_t ullStepWidthHz = 0;
  uint64_t ullEdgeWidthHz = 0;

  int64_t llStepCentreHz = 0;
  int64_t llStepStartHz = 0;
  int64_t llStepStopHz = 0;
  int64_t llTunedCentreHz = 0;
  int64_t llShiftHz = 0;
  int64_t llTuningStepHz = 0;
  uint32_t uiStepConsumed = 0; // samples of the step taken so far
};
} // namespace SdrThread
using SdrThread::StructSdrPlan;

struct StructScpiProgram
{
  int32_t iSequence = 0; // 0 none, 1 initial, 2 update
  uint8_t ucIndex = 0;
  int32_t lLockQueries = 0;
  uint16_t usChangeMask = 0;
  // A step planned while a reply of the running sequence was outstanding:
  // the sequence it asked for starts once that reply is handled (0 = none),
  // and its change mask is measured then, against what the receiver has
  // confirmed by that time.
  int32_t iPendingSequence = 0;
  bool bMaskDue = false;
  qint64 tLockRetry = 0;  // when an unlocked receiver is asked again; 0 = not waiting
  StructScpiValues sSent; // values of the command whose reply is outstanding
};

struct StructSdrContext
{
  explicit StructSdrContext(QSdrThread *pOwner);
  ~StructSdrContext();
  StructSdrContext(const StructSdrContext &) = delete;
  StructSdrContext &operator=(const StructSdrContext &) = delete;

  QString clstrAddress;
  QString clstrHost;
  int32_t lPort = -1;

  StructZynSdrDevice sDevice{}; // written by the handling thread under mtxQueue

  QWaitForMultipleObjects evtThread;
  QWaitForMultipleObjects evtAck;

  // Channel_Sync, Channel_Async, Channel_Data at index kind - 1. Declared
  // after the event sets: the sockets signal them until they are gone.
  std::array<StructHiSlipChannel, HiSlipChannelCount> aChannel;

  StructHiSlipSession sSession;

  uint8_t ucSearching = 0;
  int32_t lSearchStep = 0;
  StructSdrIdentity sSearch;   // being collected by the running identification
  StructSdrIdentity sIdentity; // published; mtxQueue

  QList<StructSdrCommand> lstCommands; // mtxQueue

  StructSdrApplied sApplied;
  uint32_t uiStreamStartId = 0; // of the stream being started; 0 after an abort
  StructSdrPlan sPlan;
  StructScpiProgram sProgram;

  QList<StructSdrJob> lstJobs;   // mtxQueue
  QList<int32_t> lstStopHandles; // mtxQueue
  StructSdrJob sCurrentJob{};    // handle 0: none
  StructZynRecordEvent sEvent{};

  qint64 tLastData = 0;  // mtxSamples; 0 = none
  qint64 tIdleSince = 0; // 0 = not set

  QMutex mtxQueue;
  QMutex mtxSamples;

  QByteArray clScratch; // the SCPI text being built
  QStringList lstReplyFields;
};

class QSdrThread : public QThread
{
  Q_OBJECT
public:
  explicit QSdrThread(QObject *pParent = nullptr);
  // Stops the thread; queued and current jobs end without an event.
  ~QSdrThread() override;
  QSdrThread(const QSdrThread &) = delete;
  QSdrThread &operator=(const QSdrThread &) = delete;

  // How long a reply of the receiver may take, and how long a connection
  // stays open without a job.
  static constexpr qint64 kReplyMs = 3000;
  static constexpr qint64 kIdleCloseMs = 2000;

  // --- used by the handling thread ---
  // Stops a running thread (jobs get -8), creates a fresh context and starts
  // the thread for the receiver at clstrIpAddress ("TCP:host:port").
  bool Start(const QString &clstrIpAddress);
  // Stops the thread within bounded waits and frees the context. With
  // bNotifyJobs every queued and the current job get event -8 without text.
  void Stop(bool bNotifyJobs);
  // A configuration with iVersion and iRecordType 0 asks for an
  // identification (Signal_SearchEnd answers); any other is queued as a job,
  // refused while Set_Device has not stored a valid descriptor.
  bool Add_Job(const StructZynRecordCfg *pCfg, int lHandle);
  // Ends a job: a queued one is dropped, the current one ends silently; 0
  // ends all. No event is sent.
  void Stop_Job(int lHandle);
  // Stores the receiver's descriptor that jobs are checked against.
  bool Set_Device(const StructZynSdrDevice &sDevice);
  // Copies the identification results (tIdentified > 0 after a success).
  bool Get_Identity(StructSdrIdentity &sIdentity);
  StructSdrContext *Context() const { return m_pContext; }

  // Checks a job against a descriptor; the failure text goes to ppszMessage.
  virtual bool Check_RecordCfg(const StructZynRecordCfg *pCfg, const StructZynSdrDevice *pDevice,
                               const char **ppszMessage);

  int32_t lSearchNr = 0; // written by the handling thread, not read here

signals:
  void Signal_SdrLost(const QString &clstrIpAddress);
  void Signal_SearchEnd(const QString &clstrIpAddress);
  void Signal_WatchDog_Start();
  void Signal_WatchDog_Stop();

public slots:
  void Slot_Raw_ThreadWatchDog();

protected:
  void run() override;

  // --- the measurement side (planning, VITA-49 stream, spectra) ---
  // All on the device thread. Plans the current job: fills the first block of
  // sPlan (iJoinType, input mode, decimation, data size, gain, attenuator,
  // sample rate, steps with ullStepIndex = steps - 1, first step centre, step
  // and edge widths); false with a failure text.
  virtual bool Raw_Prepare_Measurement(const char **ppszMessage);
  // When the thread starts, before any stream: makes the buffers a stream
  // fills and touches their pages, so that no stream's start waits on page
  // faults of its own or of another receiver's thread.
  virtual void Raw_Prepare_Buffers();
  // One complete packet of a stream the driver reads, read by the device
  // thread; false after it has ended the session or reconnected the channel.
  virtual bool Raw_Parse_Vrt(const char *pPacket, uint32_t uiLength, uint32_t uiStreamId);
  // True when the data channel's socket thread reads the stream itself and
  // hands every packet to Raw_Take_Packet on its own thread, so that the
  // device thread may be busy meanwhile; false: the device thread reads it
  // and calls Raw_Parse_Vrt.
  virtual bool Raw_Reads_Apart() const;
  // One complete packet, on whichever thread reads the stream: only what is
  // safe there (the packet ring under its mutex, events). Stop_None to go on.
  virtual CSdrPacketPump::EnumStop Raw_Take_Packet(const char *pPacket, uint32_t uiLength, uint32_t uiStreamId);
  // ThreadEvent_Data: takes samples of the current job.
  virtual void Raw_Event_Data();
  // Empties the packet ring for a new stream; called under mtxSamples.
  virtual void Raw_Reset_Samples();
  // The stream's context values become unknown (the connection is gone).
  virtual void Raw_Forget_Stream();
  // The current job was cleared: its grids are reset.
  virtual void Raw_Clear_Measurement();
  // Samples lost on the way from the receiver since the last report go to
  // the log: at a running job's watchdog tick at most once a minute
  // (bPaced), and whatever is left when the connection closes.
  virtual void Raw_Report_Losses(qint64 tNow, bool bPaced);

  // --- device thread (QSdrThread.cpp) ---
  void Raw_Prepare_Receive_Buffer();
  int Raw_Timed_Work();
  void Raw_Event_JobStart();
  void Raw_Event_JobStop();
  void Raw_Event_Command();
  void Raw_Event_Identify();
  void Raw_Event_WatchDog();
  void Raw_Send_Event(const StructSdrJob &sJob, int iCode, const char *pszText);
  void Raw_End_CurrentJob(bool bClear);
  void Raw_End_Jobs(bool bNotifyJobs, int iCode, const char *pszText);
  void Raw_Reset_Context(bool bNotifyJobs);
  bool Raw_Job_Current() const;

  // --- HiSLIP session (HiSlipSession.cpp) ---
  StructHiSlipChannel &Raw_Channel(uint8_t ucChannel);
  bool Raw_Channel_Ready(uint8_t ucChannel);
  void Raw_Channel_Connect(uint8_t ucChannel, const QString &clstrHost, uint16_t usPort);
  bool Raw_Channel_Reconnect(uint8_t ucChannel);
  void Raw_Channel_Reset(uint8_t ucChannel);
  void Raw_Channel_Flush(uint8_t ucChannel);
  bool Raw_Channel_Append(uint8_t ucChannel, uint8_t ucType, uint8_t ucControl, uint32_t uiParameter,
                          const char *pPayload, qsizetype iLength);
  int Raw_Open_Channels();
  void Raw_Event_Channel(uint8_t ucChannel, uint32_t uiKind);
  bool Raw_Channel_Receive(uint8_t ucChannel, bool bRead);
  // The data channel is ready: its socket thread reads the stream from now on.
  void Raw_Start_Reading_Apart();
  // The socket thread stopped reading the stream: what it found is dealt with here.
  void Raw_Reading_Apart_Stopped();
  bool Raw_Send_Scpi(const QByteArray &clText);
  bool Raw_Event_Event_Tcp_Scpi_Msg(StructHiSlipChannel &sChannel);
  bool Raw_Event_Tcp_Async_Msg(StructHiSlipChannel &sChannel);
  bool Raw_Event_Tcp_Data_Msg(StructHiSlipChannel &sChannel);
  void Raw_HiSLIP_TimeOut(uint8_t ucChannel);
  void Raw_Abort(EnumAbortReason eReason);
  void Raw_Wait_Sent();

  // --- SCPI programming (ScpiProgram.cpp) ---
  void Raw_Search_Step();
  void Raw_End_Search(bool bIdentified);
  // Plans the next sweep step and starts programming it. Takes mtxQueue
  // itself: callers (the data path after a finished step) must not hold it.
  bool Raw_Program_Step(const char **ppszMessage);
  bool Raw_Send_Next();
  enum EnumSendStep
  {
    Step_Sent,
    Step_TableEnd,
    Step_Failed,
  };
  EnumSendStep Raw_Send_Step();
  bool Raw_Entry_Applies(const StructScpiStep &sStep) const;
  void Raw_HiSLIP_Scpi_Response_Search();
  void Raw_HiSLIP_Scpi_Response_Prg();
  void Raw_Change_Mask(bool bRestartStream);
  void Raw_Confirm_Command(int32_t iCommand);
  void Raw_Program_Failed();
  void Raw_Lock_Retry();
  void Raw_Reply_TimeOut();

private:
  StructSdrContext *m_pContext = nullptr;
  // Takes the data channel's stream on its socket thread (Raw_Reads_Apart);
  // made with the thread's buffers and kept with the thread object.
  std::unique_ptr<CSdrPacketPump> m_pPump;
  QTimer m_clWatchDog;
  QMetaObject::Connection m_clTimeoutConnection;
  QMetaObject::Connection m_clStartConnection;
};
