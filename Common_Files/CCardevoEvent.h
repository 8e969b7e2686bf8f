// The event watcher of one job: a list of watched event assignments whose hits
// the recorder's evaluation collects. Once a second (and whenever the
// evaluation asks) the watcher decides under each assignment's trigger mode
// whether the hits make an event, merges their values, builds the event record
// (kind 8) with its data and summary text, and hands it to the event callback.
//
// Locking: the watch list and everything below "Under the lock" belong to
// the object's mutex; take it with CCardevoEvent::CLock. Finished events are
// queued while the lock is held and delivered to the callback when the CLock
// releases it, so a callback may call back into the watcher.
#pragma once

#include "MonitorRecords.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
struct StructEventItem;
struct StructEventInput;
struct StructSpectrumAnalysis;

constexpr unsigned EVENT_WATCH_SLOTS = 30;
// Events are decided for hits older than this, so a hit still being
// evaluated is never cut off from its window.
constexpr qint64 EVENT_CHECK_DELAY_MS = 2000;
constexpr int EVENT_CHECK_INTERVAL_MS = 1000;
// Averages without values in the event data area.
constexpr qint16 EVENT_VALUE_NONE = -32768;

// Merged values of the hits of one event, 64 bytes laid out by event type.
struct StructEventValuesTemperature
{
  qint16 sMin; // whole degrees Celsius
  qint16 sMax;
  qint32 lSum;
  qint32 lCount;
  qint32 lDuration; // ms
};

// Background noise and power level.
struct StructEventValuesLevel
{
  qint16 sMin; // dB
  qint16 sMax;
  float fSum; // linear power, mW
  qint32 lCount;
  qint32 lDuration; // ms
};

constexpr quint32 EVENT_SNR_CHANNEL = 0x01;
constexpr quint32 EVENT_SNR_LEFT = 0x02;
constexpr quint32 EVENT_SNR_RIGHT = 0x04;

// Signal-to-noise level: the channel and its left and right neighbour.
struct StructEventValuesSnr
{
  qint16 sChannelMin; // dB
  qint16 sChannelMax;
  qint16 sLeftMin;
  qint16 sLeftMax;
  qint16 sRightMin;
  qint16 sRightMax;
  float fChannelSum; // linear
  float fLeftSum;
  float fRightSum;
  qint32 lCount;
  qint32 lDuration; // ms
  quint32 ulParts;  // EVENT_SNR_*: which tests fired
};

struct StructEventValuesPeaks
{
  quint64 ullStrongFrequency; // Hz, the strongest peak
  quint64 ullWideFrequency;   // Hz, the widest peak
  quint32 ulStrongWidth;      // Hz
  quint32 ulWideWidth;        // Hz
  qint16 sStrongLevel;        // dB
  qint16 sWideLevel;          // dB
  qint16 sMostPeaks;          // most peaks in one scan
  quint16 usScans;            // saturates at 65535
  qint16 sDuration;           // ms of the last scan (kept by the evaluation)
};

union StructEventValues
{
  StructEventValuesTemperature stTemperature; // ' '
  StructEventValuesLevel stLevel;             // '0', '1'
  StructEventValuesSnr stSnr;                 // '2'
  StructEventValuesPeaks stPeaks;             // '3'
  quint8 aucRaw[64];
};
static_assert(sizeof(StructEventValues) == 64, "event values are 64 bytes");

// One slot of the sliding window (trigger mode 1).
struct StructEventSlot
{
  qint64 tStart; // ms; 0 = empty
  qint64 tHit;   // ms, the slot's hit time as the evaluation keeps it
  StructEventValues stDetail;
  quint32 ulHits;
};

// What the hits of one watch have collected so far.
struct StructEventCollected
{
  qint64 tFirstHit; // ms
  qint64 tEnd;      // ms; in mode 2 the end of the running period (0: none)
  qint64 tFirstTrigger;
  StructEventValues stAggregate;
  quint32 ulHitCount;
  // Mode 1 ring.
  quint32 ulSlotCount; // at most EVENT_WATCH_SLOTS; 0: no ring
  quint32 ulCurrentSlot;
  qint64 tSlotWidth; // ms
  StructEventSlot astSlots[EVENT_WATCH_SLOTS];
};

// A finished event as the optional output list receives it.
struct StructEventOutput
{
  StructMonitorEvent stEvent;
  StructMonitorEventCfg stEventCfg;
  StructMonitorAssignEvent stAssignEvent;
};

// Report flags of a watch.
constexpr quint8 EVENT_REPORT_SDR = 0x01;    // ulEventValue1 = the assignment's SdrNr
constexpr quint8 EVENT_REPORT_SECOND = 0x02; // ulEventValue2 = ulSecondNr

// Evaluation modes, set from the assignment's trigger mode.
enum EnumEventWatchMode : quint8
{
  EventWatch_EveryHit = 0,
  EventWatch_SlidingWindow = 1, // the window (uTrigger.stWindow.ulWindow) is in ms
  EventWatch_Periodic = 2,
};

// One watched event assignment. The recorder's evaluation may derive its own
// item from it to keep its state beside the watcher's.
struct StructEventWatch
{
  StructEventWatch();
  virtual ~StructEventWatch();
  StructEventWatch(const StructEventWatch &) = default;
  StructEventWatch &operator=(const StructEventWatch &) = default;

  StructMonitorEventCfg stEventCfg; // its event character selects the type
  StructMonitorAssignEvent stAssignEvent;
  quint8 ucReportFlags; // EVENT_REPORT_*
  quint32 ulSecondNr;
  quint8 ucMode; // EnumEventWatchMode; other values act as 0
  StructEventCollected stCollected;
  StructMonitorFileFormat stTrigger; // the measurement the event began with; kind 0: none
  std::vector<StructEventOutput> *pOutput = nullptr;
};

class CCardevoEvent : public QObject
{
  Q_OBJECT
public:
  // Called without the watcher's lock held.
  using EventCallback = void (*)(void *pUser, const StructMonitorFileFormat &stEvent,
                                 const StructMonitorFileFormat *pstMeasurement);
  // Current time in ms since the epoch.
  using Clock = std::function<qint64()>;
  using WatchList = std::vector<std::unique_ptr<StructEventWatch>>;

  explicit CCardevoEvent(QObject *pParent = nullptr);
  ~CCardevoEvent() override;

  // Holds the lock; releasing it delivers the events finished meanwhile.
  class CLock
  {
  public:
    explicit CLock(CCardevoEvent &clEvent);
    ~CLock();
    CLock(const CLock &) = delete;
    CLock &operator=(const CLock &) = delete;

  private:
    CCardevoEvent &m_clEvent;
  };

  void SetClock(Clock clClock);

  // ---- Under the lock ----
  WatchList &Watches() { return m_clWatches; }
  void SetCallback(EventCallback pCallback, void *pUser);
  // Asks for checks: emits Timer_Start unless checks are already wanted.
  void Raw_StartTimer();
  // No more checks until the next Raw_StartTimer.
  void Raw_StopTimer();
  // Whether checks are wanted (the timer runs or is about to).
  bool TimerWanted() const { return m_bRunning; }

  // Decides and emits for one watch, taking hits up to tTime; true while the
  // watch still has something pending.
  bool Raw_CheckEvent(StructEventWatch &stWatch, qint64 tTime);
  // The type's builder for the watch's event character: the record goes out
  // through Raw_PushEvent. Other characters only clear the collected data.
  // Either way the triggering measurement is dropped.
  void Raw_EmitEvent(StructEventWatch &stWatch);
  void Raw_EventToRecord(const StructEventWatch &stWatch);
  void Raw_TemperatureText(StructEventWatch &stWatch);
  void Raw_GpsLostText(StructEventWatch &stWatch);
  // Noise and power: the same values and text under their own title.
  void Raw_LevelText(StructEventWatch &stWatch, const char *pszTitle);
  void Raw_SnrText(StructEventWatch &stWatch);
  void Raw_PeaksText(StructEventWatch &stWatch);
  // Queues the record for the callback, appends it to the watch's output list
  // and, outside trigger mode 1, clears the watch's collected data.
  void Raw_PushEvent(StructEventWatch &stWatch);
  // Times, aggregate, hit count, ring, and the triggering measurement.
  static void Raw_ClearCollected(StructEventWatch &stWatch);
  // The record being built (valid after Raw_EventToRecord).
  const StructMonitorFileFormat &EventRecord() const { return m_stRecord; }

  // One measurement of the job (CCardevoEventEvaluate.cpp): prepares and runs
  // the spectrum analysis, writes the noise and channel levels into the
  // record, then decides each item's condition and counts its triggers. The
  // items are the watches, all of them StructEventItem. Takes the lock.
  void Raw_Evaluate(const StructEventInput &stInput, StructMonitorMeasurement &stRecord,
                    StructSpectrumAnalysis &stAnalysis, qint64 tNow);
  // The job has stopped: every item's running state (windows, aggregate,
  // counts, buckets, condition) is cleared and the checks stop. Takes the lock.
  void Raw_Reset_Items();
  // Under the lock: closes windows, periods and pending events up to tTime;
  // true while anything is pending (the timer's work, for callers without a
  // running timer).
  bool Raw_CheckAll(qint64 tTime);

  // ---- Free of state ----
  static void Raw_AccumulateEvent(quint8 ucEventType, StructEventValues &stAggregate,
                                  const StructEventValues &stDetail);
  // "At 2024-05-01 12:00:00", "From 2024-05-01 12:00:00 to 12:00:05".
  static QString Raw_TimeText(qint64 tStart, qint64 tEnd);
  // The UTF-8 bytes of an event text as the record stores them: cut at a
  // character boundary to fit with its terminating zero.
  static QByteArray Raw_TextBytes(const QString &clstrText);

signals:
  void Timer_Start();

public slots:
  // Checks every watch with the current time less EVENT_CHECK_DELAY_MS; stops
  // the checks when nothing is pending.
  void Timer_Check_Event();

private:
  struct StructPendingEvent;

  bool Raw_Prepare_Analysis(StructSpectrumAnalysis &stAnalysis);
  // Counts one measurement of an item; returns the values record the
  // measurement's values go to (null: none) and sets bEmit when the event
  // is to be emitted now.
  StructEventValues *Raw_Count_Trigger(StructEventItem &stItem, bool bCondition, quint32 ulDuration, qint64 tNow,
                                       quint32 ulThreshold, const StructMonitorMeasurement &stRecord, bool &bEmit);

  void Raw_CheckWindow(StructEventWatch &stWatch, qint64 tTime);
  void Raw_StoreText(const QString &clstrText);
  void Raw_DeliverEvents();

  WatchList m_clWatches;
  QMutex m_clMutex;
  StructMonitorFileFormat m_stRecord;
  EventCallback m_pCallback = nullptr;
  void *m_pUser = nullptr;
  QTimer *m_pTimer = nullptr;
  bool m_bRunning = false; // checks are wanted
  Clock m_clClock;
  std::vector<std::unique_ptr<StructPendingEvent>> m_clPending;
};
