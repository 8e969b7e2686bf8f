// The event watcher: deciding under each trigger mode with a scripted clock,
// merging values, the event records with their data and summary texts.
#include "CCardevoEvent.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <QTranslator>
#include <chrono>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <ostream>
#include <thread>

#include "../OndavisRecord/QtPrint.h"

// This file's own names: test programs compile several test files as one unit.
namespace test_event_watcher_cpp
{

namespace
{
// Tests a CCardevoEvent without waiting for real time. A fixture replaces the clock with a
// settable value, writes hits straight into a watch's collected data as the evaluation would, then
// runs the timer check by hand and inspects the events its callback stored. The plain tests call
// the static merge and text helpers directly on small hand-built values. Watches, collected data
// and callback settings are shared with the watcher, so the helpers change them under its CLock,
// while Timer_Check_Event is called with the lock released.
const qint64 g_tBase = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();

// One callback call, copied so that it can be checked after the callback has returned. Of the
// measurement only its presence and kind are kept; the kind is 0 when no measurement was passed.
struct ReceivedEvent
{
  StructMonitorEvent stEvent;
  bool bHasMeasurement;
  quint32 ulMeasurementKind;
  // Reads the stored text as zero-terminated UTF-8, which matters for the degree sign in
  // temperature texts.
  QString Text() const { return QString::fromUtf8(stEvent.szEventText); }
};

// Gives each test a fresh watcher, clock value and event list. Tests are friends of neither class
// nor lock: they reach watches through Watches() and take CLock themselves whenever they touch a
// watch outside the helpers.
class EventWatcherTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The lambda reads m_tNow at each call, so assigning the member is enough to move the
    // watcher's time.
    m_clEvent.SetClock([this] { return m_tNow; });
    CCardevoEvent::CLock clLock(m_clEvent);
    m_clEvent.SetCallback(&EventWatcherTest::Received, this);
  }

  // Static because the watcher takes a plain function and a user pointer; SetUp passes the fixture
  // as that pointer, and it is cast back here.
  static void Received(void *pUser, const StructMonitorFileFormat &stEvent,
                       const StructMonitorFileFormat *pstMeasurement)
  {
    auto *pTest = static_cast<EventWatcherTest *>(pUser);
    EXPECT_EQ(stEvent.eKind, MonitorFileFormat_Event);
    pTest->m_clReceived.push_back(
        {stEvent.stEvent, pstMeasurement != nullptr, pstMeasurement ? quint32(pstMeasurement->eKind) : 0u});
  }

  // Adds a watch with fixed numbers (configuration 40, assignment 7, receiver 3) that later checks
  // look for in the events. The returned reference stays usable when more watches are added,
  // because the list takes over the pointer and the object itself does not move.
  StructEventWatch &AddWatch(char cType, quint8 ucMode)
  {
    auto pWatch = std::make_unique<StructEventWatch>();
    pWatch->stEventCfg.EventCfgType = quint8(cType);
    pWatch->stEventCfg.EventCfgNr = 40;
    pWatch->stAssignEvent.AssignEventNr = 7;
    pWatch->stAssignEvent.SdrNr = 3;
    pWatch->stAssignEvent.ucTriggerMode = ucMode;
    // The mode is held twice, in the assignment and in the watch. Hit reads this copy, so both are
    // set to the same value.
    pWatch->ucMode = ucMode;
    StructEventWatch &stWatch = *pWatch;
    CCardevoEvent::CLock clLock(m_clEvent);
    m_clEvent.Watches().push_back(std::move(pWatch));
    return stWatch;
  }

  // What the evaluation does for a hit in modes 0 and 2.
  void Hit(StructEventWatch &stWatch, qint64 tHit, const StructEventValues &stValues)
  {
    CCardevoEvent::CLock clLock(m_clEvent);
    StructEventCollected &stCollected = stWatch.stCollected;
    // A hit count of 0 marks empty collected data. The first hit sets the start times and copies
    // its values; later hits are merged into them, so a watch can be reused once an event has
    // cleared the count.
    if (stCollected.ulHitCount == 0)
    {
      stCollected.tFirstHit = tHit;
      stCollected.tFirstTrigger = tHit;
      stCollected.stAggregate = stValues;
    }
    else
    {
      CCardevoEvent::Raw_AccumulateEvent(stWatch.stEventCfg.EventCfgType, stCollected.stAggregate, stValues);
    }
    // In periodic mode tEnd is the end of the period, not of the last hit, so it is left alone
    // here and the test sets it. In mode 0 it follows the latest hit and becomes the event's end.
    if (stWatch.ucMode != EventWatch_Periodic)
      stCollected.tEnd = tHit;
    ++stCollected.ulHitCount;
    m_clEvent.Raw_StartTimer();
  }

  // What the evaluation does for a hit in mode 1: the next slot of the ring.
  void SlotHit(StructEventWatch &stWatch, quint32 ulSlot, qint64 tHit, const StructEventValues &stValues)
  {
    CCardevoEvent::CLock clLock(m_clEvent);
    StructEventCollected &stCollected = stWatch.stCollected;
    stCollected.ulSlotCount = 10;
    stCollected.tSlotWidth = 1000;
    stCollected.ulCurrentSlot = ulSlot;
    StructEventSlot &stSlot = stCollected.astSlots[ulSlot];
    // Rounds down to the slot's whole second: a hit at g_tBase + 2100 gives a start of g_tBase +
    // 2000, because g_tBase itself is a whole second. Window limits are measured from this start,
    // while the event reports tHit.
    stSlot.tStart = tHit - tHit % 1000;
    stSlot.tHit = tHit;
    stSlot.stDetail = stValues;
    stSlot.ulHits = 1;
    m_clEvent.Raw_StartTimer();
  }

  // Sets the clock, runs one check and tells whether the watcher still wants its timer. True
  // therefore means that something is pending, false that nothing is left to decide; neither says
  // whether an event was sent.
  bool CheckAt(qint64 tNow)
  {
    m_tNow = tNow;
    m_clEvent.Timer_Check_Event();
    return TimerWanted();
  }

  bool TimerWanted()
  {
    CCardevoEvent::CLock clLock(m_clEvent);
    return m_clEvent.TimerWanted();
  }

  CCardevoEvent m_clEvent;
  // Scripted time in milliseconds, UTC. It changes only when a test assigns it, so a check gives
  // the same result on a slow machine.
  qint64 m_tNow = g_tBase;
  std::vector<ReceivedEvent> m_clReceived;
};

// One temperature reading: minimum, maximum and sum all equal the value and the count is 1, so
// merging several of them yields a true average.
StructEventValues Temperature(qint16 sValue, qint32 lDuration = 1000)
{
  StructEventValues stValues;
  std::memset(&stValues, 0, sizeof(stValues));
  stValues.stTemperature = {sValue, sValue, sValue, 1, lDuration};
  return stValues;
}

// One level reading. The extremes stay in dB, but the sum is linear power, 10^(dB/10) * 0.001, so
// -90 dB gives 1e-12. Averages are therefore taken over power and not over dB figures.
StructEventValues Level(qint16 sLevel, qint32 lDuration = 1000)
{
  StructEventValues stValues;
  std::memset(&stValues, 0, sizeof(stValues));
  stValues.stLevel = {sLevel, sLevel, float(std::pow(10.0, sLevel / 10.0) * 0.001), 1, lDuration};
  return stValues;
}

// One SNR reading for channel, left and right side. All three are filled whatever ulParts says;
// the flags choose which of them appear in the text. The sums are linear, as in Level.
StructEventValues Snr(qint16 sChannel, qint16 sLeft, qint16 sRight, quint32 ulParts)
{
  StructEventValues stValues;
  std::memset(&stValues, 0, sizeof(stValues));
  StructEventValuesSnr &st = stValues.stSnr;
  st.sChannelMin = st.sChannelMax = sChannel;
  st.sLeftMin = st.sLeftMax = sLeft;
  st.sRightMin = st.sRightMax = sRight;
  st.fChannelSum = float(std::pow(10.0, sChannel / 10.0) * 0.001);
  st.fLeftSum = float(std::pow(10.0, sLeft / 10.0) * 0.001);
  st.fRightSum = float(std::pow(10.0, sRight / 10.0) * 0.001);
  st.lCount = 1;
  st.lDuration = 500;
  st.ulParts = ulParts;
  return stValues;
}

// One peak record naming the strongest and the widest peak separately, each with its frequency,
// width and level. Passing the same peak twice stands for a scan in which one peak is both.
StructEventValues Peaks(quint64 ullStrong, quint32 ulStrongWidth, qint16 sStrong, quint64 ullWide, quint32 ulWideWidth,
                        qint16 sWide, qint16 sMost, quint16 usScans)
{
  StructEventValues stValues;
  std::memset(&stValues, 0, sizeof(stValues));
  stValues.stPeaks = {ullStrong, ullWide, ulStrongWidth, ulWideWidth, sStrong, sWide, sMost, usScans, 0};
  return stValues;
}

// Reads 16 bits at a byte offset of the event data, counting from the low byte of each 64-bit
// word. Offset 18 is word 2 shifted by 16. The value must not cross a word, so the offset within
// the word may be 6 at most.
quint16 Data16(const StructMonitorEvent &stEvent, unsigned uiByte)
{
  return quint16(stEvent.aullEventData[uiByte / 8] >> (8 * (uiByte % 8)));
}

// The 32-bit counterpart of Data16; here the offset within the word may be 4 at most. Offset 20 is
// word 2 shifted by 32.
quint32 Data32(const StructMonitorEvent &stEvent, unsigned uiByte)
{
  return quint32(stEvent.aullEventData[uiByte / 8] >> (8 * (uiByte % 8)));
}

// ---- time texts ----

TEST(EventTimeText, AtFromSameDayAndOtherDay)
{
  // 43199000 ms after noon is 23:59:59, so the third case crosses midnight and must repeat the
  // date. The last case differs by 400 ms only: the times are unequal, which selects the From
  // form, although both print the same second.
  const struct
  {
    qint64 tStart;
    qint64 tEnd;
    const char *pszText;
  } aCases[] = {
      {g_tBase, g_tBase, "At 2024-05-01 12:00:00"},
      {g_tBase, g_tBase + 5000, "From 2024-05-01 12:00:00 to 12:00:05"},
      {g_tBase + 43199000, g_tBase + 43201000, "From 2024-05-01 23:59:59 to 2024-05-02 00:00:01"},
      {g_tBase, g_tBase + 400, "From 2024-05-01 12:00:00 to 12:00:00"},
  };
  for (const auto &stCase : aCases)
    EXPECT_EQ(CCardevoEvent::Raw_TimeText(stCase.tStart, stCase.tEnd), QString::fromLatin1(stCase.pszText));
}

// ---- merging ----

TEST(EventAccumulate, TemperatureAndLevels)
{
  StructEventValues stA;
  std::memset(&stA, 0, sizeof(stA));
  // An all-zero aggregate has a count of 0 and counts as empty. Without that rule its zero minimum
  // would win over the 70 merged here.
  CCardevoEvent::Raw_AccumulateEvent(' ', stA, Temperature(70));
  EXPECT_EQ(stA.stTemperature.sMin, 70) << "an empty aggregate takes the detail's extremes";
  CCardevoEvent::Raw_AccumulateEvent(' ', stA, Temperature(75, 500));
  CCardevoEvent::Raw_AccumulateEvent(' ', stA, Temperature(68, 250));
  EXPECT_EQ(stA.stTemperature.sMin, 68);
  EXPECT_EQ(stA.stTemperature.sMax, 75);
  // 70 + 75 + 68 = 213, and the durations below add up as 1000 + 500 + 250 = 1750 ms.
  EXPECT_EQ(stA.stTemperature.lSum, 213);
  EXPECT_EQ(stA.stTemperature.lCount, 3);
  EXPECT_EQ(stA.stTemperature.lDuration, 1750);

  // A detail without values adds its duration but no zero extremes.
  StructEventValues stQuiet;
  std::memset(&stQuiet, 0, sizeof(stQuiet));
  // Only the duration is set and lCount stays 0. Its zero minimum must not replace 68, while the
  // duration grows from 1750 to 2750.
  stQuiet.stTemperature.lDuration = 1000;
  CCardevoEvent::Raw_AccumulateEvent(' ', stA, stQuiet);
  EXPECT_EQ(stA.stTemperature.sMin, 68);
  EXPECT_EQ(stA.stTemperature.sMax, 75);
  EXPECT_EQ(stA.stTemperature.lDuration, 2750);

  StructEventValues stL;
  std::memset(&stL, 0, sizeof(stL));
  for (const qint16 sLevel : {-90, -80, -100})
    CCardevoEvent::Raw_AccumulateEvent('1', stL, Level(sLevel));
  EXPECT_EQ(stL.stLevel.sMin, -100);
  EXPECT_EQ(stL.stLevel.sMax, -80);
  // The three levels are added as linear power. The sum is about 1.11e-11, so the tolerance of
  // 1e-15 leaves room for float rounding but not for a missing term.
  EXPECT_NEAR(stL.stLevel.fSum, (1e-9 + 1e-8 + 1e-10) * 0.001, 1e-15);
  EXPECT_EQ(stL.stLevel.lCount, 3);
}

// The flags are joined with OR, but the values merge regardless of them: the second reading
// carries only the RIGHT flag, yet its channel value 14 becomes the channel minimum.
TEST(EventAccumulate, SnrPartsAreCombined)
{
  StructEventValues stA;
  std::memset(&stA, 0, sizeof(stA));
  CCardevoEvent::Raw_AccumulateEvent('2', stA, Snr(20, 5, 8, EVENT_SNR_CHANNEL));
  CCardevoEvent::Raw_AccumulateEvent('2', stA, Snr(14, 9, 2, EVENT_SNR_RIGHT));
  EXPECT_EQ(stA.stSnr.sChannelMin, 14);
  EXPECT_EQ(stA.stSnr.sChannelMax, 20);
  EXPECT_EQ(stA.stSnr.sLeftMin, 5);
  EXPECT_EQ(stA.stSnr.sLeftMax, 9);
  EXPECT_EQ(stA.stSnr.sRightMin, 2);
  EXPECT_EQ(stA.stSnr.sRightMax, 8);
  EXPECT_EQ(stA.stSnr.ulParts, EVENT_SNR_CHANNEL | EVENT_SNR_RIGHT);
  EXPECT_EQ(stA.stSnr.lCount, 2);
  EXPECT_EQ(stA.stSnr.lDuration, 1000);
}

TEST(EventAccumulate, PeaksKeepTheStrongestAndTheWidest)
{
  StructEventValues stA;
  std::memset(&stA, 0, sizeof(stA));
  CCardevoEvent::Raw_AccumulateEvent('3', stA, Peaks(100, 10, -50, 100, 10, -50, 2, 1));
  EXPECT_EQ(stA.stPeaks.ullStrongFrequency, 100u) << "an empty aggregate takes the detail";
  // The second record wins both contests with different peaks: -40 dB beats -50 dB, and width
  // 0x80000000 beats 10. Read as a signed number that width would be negative and lose.
  CCardevoEvent::Raw_AccumulateEvent('3', stA, Peaks(200, 5, -40, 300, 0x80000000u, -70, 1, 65000));
  EXPECT_EQ(stA.stPeaks.ullStrongFrequency, 200u);
  EXPECT_EQ(stA.stPeaks.ulStrongWidth, 5u);
  EXPECT_EQ(stA.stPeaks.sStrongLevel, -40);
  EXPECT_EQ(stA.stPeaks.ullWideFrequency, 300u) << "widths compare unsigned";
  EXPECT_EQ(stA.stPeaks.ulWideWidth, 0x80000000u);
  EXPECT_EQ(stA.stPeaks.sWideLevel, -70);
  EXPECT_EQ(stA.stPeaks.sMostPeaks, 2);
  EXPECT_EQ(stA.stPeaks.usScans, 65001);
  // Loses on level and on width but has the most peaks in a scan, so only that figure and the
  // scans change. 65001 + 1000 would be 66001, which does not fit 16 bits; wrapping round would
  // leave 465.
  CCardevoEvent::Raw_AccumulateEvent('3', stA, Peaks(400, 1, -60, 500, 1, -60, 7, 1000));
  EXPECT_EQ(stA.stPeaks.ullStrongFrequency, 200u) << "a weaker peak does not replace";
  EXPECT_EQ(stA.stPeaks.ullWideFrequency, 300u) << "a narrower peak does not replace";
  EXPECT_EQ(stA.stPeaks.sMostPeaks, 7);
  EXPECT_EQ(stA.stPeaks.usScans, 65535) << "scans saturate";

  // Whole-structure comparison, so that a change to any field by an unknown type character would
  // show.
  const StructEventValues stBefore = stA;
  CCardevoEvent::Raw_AccumulateEvent('5', stA, Peaks(1, 1, 1, 1, 1, 1, 1, 1));
  EXPECT_EQ(std::memcmp(&stA, &stBefore, sizeof(stA)), 0) << "other characters merge nothing";
}

// ---- mode 0: every hit is an event ----

TEST_F(EventWatcherTest, EveryHitTextsOfEachEventType)
{
  StructEventWatch &stTemperature = AddWatch(' ', EventWatch_EveryHit);
  Hit(stTemperature, g_tBase, Temperature(71));
  Hit(stTemperature, g_tBase + 1000, Temperature(75));
  Hit(stTemperature, g_tBase + 3000, Temperature(73));
  // The values were merged three times, so the text still says "number 3" while ulEventRepeat
  // below becomes 1. The two counts come from different places: the readings in the aggregate and
  // the hits of the watch.
  stTemperature.stCollected.ulHitCount = 1; // the evaluation counts threshold crossings, not values
  EXPECT_FALSE(CheckAt(g_tBase + 3500)) << "mode 0 decides at once and leaves nothing pending";
  ASSERT_EQ(m_clReceived.size(), 1u);
  EXPECT_EQ(m_clReceived[0].Text(),
            QString::fromUtf8("Temperature: From 2024-05-01 12:00:00 to 12:00:03, number 3 (3000[ms]), "
                              "Avg/Min/Max: 73/71/75\u00B0C"));
  const StructMonitorEvent &stEvent = m_clReceived[0].stEvent;
  EXPECT_EQ(stEvent.ulVersion, 1u);
  EXPECT_EQ(stEvent.ulEventType, quint32(' '));
  EXPECT_EQ(stEvent.ulAssignEventNr, 7u);
  EXPECT_EQ(stEvent.ulEventCfgNr, 40u);
  EXPECT_EQ(stEvent.tEventStart, g_tBase);
  EXPECT_EQ(stEvent.tEventEnd, g_tBase + 3000);
  EXPECT_EQ(stEvent.ulEventRepeat, 1u);
  EXPECT_EQ(stEvent.ulEventValue1, 0u) << "the receiver is reported only when asked";
  // Layout of temperature data: minimum at byte 0, maximum at 2, average at 4, count at 6 and
  // duration at 8. The average is (71 + 75 + 73) / 3 = 73.
  EXPECT_EQ(Data16(stEvent, 0), 71);
  EXPECT_EQ(Data16(stEvent, 2), 75);
  EXPECT_EQ(Data16(stEvent, 4), 73);
  EXPECT_EQ(Data16(stEvent, 6), 3);
  EXPECT_EQ(Data32(stEvent, 8), 3000u);
  {
    CCardevoEvent::CLock clLock(m_clEvent);
    EXPECT_EQ(stTemperature.stCollected.ulHitCount, 0u) << "collected data cleared after the event";
  }

  m_clReceived.clear();
  // Each row is merged into one event. Averages come from linear power: -100 and -90 dB average to
  // 5.5e-10, which is -93 dB and not -95; SNR values 20 and 10 average to 55, which is 17 dB. For
  // peaks, the scan count appears only above 1, and two peaks are named only when the strongest
  // and the widest differ.
  const struct
  {
    char cType;
    // Hits in order, one second apart; their number is also the expected ulEventRepeat, which is
    // independent of the scans inside a peak record.
    std::vector<StructEventValues> clHits;
    const char *pszText;
  } aCases[] = {
      {' ', {Temperature(-5)}, "Temperature: At 2024-05-01 12:00:00, number 1 (1000[ms]), level -5\u00B0C"},
      {'!', {Temperature(0)}, "GPS signal lost: At 2024-05-01 12:00:00"},
      {'!',
       {Temperature(0), Temperature(0), Temperature(0)},
       "GPS signal lost: From 2024-05-01 12:00:00 to 12:00:02, number 3"},
      {'0', {Level(-95)}, "Background noise: At 2024-05-01 12:00:00, number 1 (1000[ms]), level -95 dB"},
      {'0',
       {Level(-100), Level(-90)},
       "Background noise: From 2024-05-01 12:00:00 to 12:00:01, number 2 (2000[ms]), Avg/Min/Max: -93/-100/-90dB"},
      {'1',
       {Level(-40), Level(-40)},
       "Power level: From 2024-05-01 12:00:00 to 12:00:01, number 2 (2000[ms]), Avg/Min/Max: -40/-40/-40dB"},
      {'2',
       {Snr(20, 5, 7, EVENT_SNR_CHANNEL | EVENT_SNR_LEFT | EVENT_SNR_RIGHT)},
       "SNR level: At 2024-05-01 12:00:00, number 1 (500[ms]),CH: level 20 dB,LEFT: diff 5 dB,RIGHT: diff 7 dB"},
      {'2',
       {Snr(20, 5, 7, EVENT_SNR_CHANNEL), Snr(10, 5, 3, EVENT_SNR_RIGHT)},
       "SNR level: From 2024-05-01 12:00:00 to 12:00:01, number 2 (1000[ms]),CH: Avg/Min/Max: 17/10/20dB,"
       "RIGHT: diff Avg/Min/Max: 5/3/7dB"},
      {'3',
       {Peaks(446006250, 12500, -40, 446006250, 12500, -40, 1, 1)},
       "Peaks: At 2024-05-01 12:00:00, max peaks per scan: 1, peak: -40db center 446.00625MHz bandwidth: 12.5kHz"},
      {'3',
       {Peaks(446006250, 12500, -40, 446006250, 12500, -40, 2, 1), Peaks(1, 1, -90, 1, 1, -90, 1, 1)},
       "Peaks: From 2024-05-01 12:00:00 to 12:00:01, scans: 2x, max peaks per scan: 2, most significant peak: -40db "
       "center 446.00625MHz bandwidth: 12.5kHz"},
      {'3',
       {Peaks(433920000, 25000, -30, 2400000000ull, 1000000, -50, 4, 3)},
       "Peaks: At 2024-05-01 12:00:00, scans: 3x, max peaks per scan: 4, top RSSI peak: -30db center 433.92MHz "
       "bandwidth: 25kHz, top bandwidth peak: -50db center 2.400GHz bandwidth: 1MHz"},
  };
  for (const auto &stCase : aCases)
  {
    // Watches of earlier rows remain in the list, but their collected data was cleared by their
    // own event. That is why exactly one event is expected per row.
    StructEventWatch &stWatch = AddWatch(stCase.cType, EventWatch_EveryHit);
    qint64 tHit = g_tBase;
    for (const StructEventValues &stValues : stCase.clHits)
    {
      Hit(stWatch, tHit, stValues);
      tHit += 1000;
    }
    m_clReceived.clear();
    EXPECT_FALSE(CheckAt(tHit + 5000));
    ASSERT_EQ(m_clReceived.size(), 1u) << stCase.pszText;
    EXPECT_EQ(m_clReceived[0].Text(), QString::fromUtf8(stCase.pszText));
    EXPECT_EQ(m_clReceived[0].stEvent.ulEventRepeat, stCase.clHits.size());
  }
}

TEST_F(EventWatcherTest, EventDataOfLevelsSnrAndPeaks)
{
  // The four watches are decided in one check and the events arrive in the order in which the
  // watches were added, so the indexes below follow that order.
  StructEventWatch &stNoise = AddWatch('0', EventWatch_EveryHit);
  Hit(stNoise, g_tBase, Level(-100));
  Hit(stNoise, g_tBase + 1000, Level(-90));
  StructEventWatch &stSilent = AddWatch('0', EventWatch_EveryHit);
  StructEventValues stZero = Level(-120);
  // A power of 0 has no logarithm, so the average needs a fixed replacement value; the extremes
  // still say -120.
  stZero.stLevel.fSum = 0.0f;
  Hit(stSilent, g_tBase, stZero);
  StructEventWatch &stSnr = AddWatch('2', EventWatch_EveryHit);
  Hit(stSnr, g_tBase, Snr(20, 5, 7, EVENT_SNR_CHANNEL | EVENT_SNR_RIGHT));
  StructEventWatch &stPeaks = AddWatch('3', EventWatch_EveryHit);
  Hit(stPeaks, g_tBase, Peaks(433920000, 25000, -30, 2400000000ull, 1000000, -50, 4, 3));
  CheckAt(g_tBase + 10000);
  ASSERT_EQ(m_clReceived.size(), 4u);

  const StructMonitorEvent &stN = m_clReceived[0].stEvent;
  EXPECT_EQ(qint16(Data16(stN, 0)), -100);
  EXPECT_EQ(qint16(Data16(stN, 2)), -90);
  EXPECT_EQ(qint16(Data16(stN, 4)), -93);
  EXPECT_EQ(Data16(stN, 6), 2);
  EXPECT_EQ(Data32(stN, 8), 2000u);

  EXPECT_EQ(qint16(Data16(m_clReceived[1].stEvent, 4)), -167) << "an average power of 0 reports -167 dB";

  const StructMonitorEvent &stS = m_clReceived[2].stEvent;
  EXPECT_EQ(qint16(Data16(stS, 0)), 20);
  EXPECT_EQ(qint16(Data16(stS, 8)), 7);
  EXPECT_EQ(qint16(Data16(stS, 12)), 20) << "channel average";
  // The left side is stored although its flag is not set. A reader of the record must look at the
  // flags in the low byte of word 3 to know which parts take part.
  EXPECT_EQ(qint16(Data16(stS, 14)), 5) << "left average";
  EXPECT_EQ(Data16(stS, 18), 1);
  EXPECT_EQ(Data32(stS, 20), 500u);
  EXPECT_EQ(stS.aullEventData[3] & 0xFF, EVENT_SNR_CHANNEL | EVENT_SNR_RIGHT);

  const StructMonitorEvent &stP = m_clReceived[3].stEvent;
  // Peak data fills all four words: two 64-bit frequencies, two 32-bit widths, then levels, most
  // peaks and scans with 16 bits each. In each pair the strongest peak comes before the widest.
  EXPECT_EQ(stP.aullEventData[0], 433920000u);
  EXPECT_EQ(stP.aullEventData[1], 2400000000u);
  EXPECT_EQ(Data32(stP, 16), 25000u);
  EXPECT_EQ(Data32(stP, 20), 1000000u);
  EXPECT_EQ(qint16(Data16(stP, 24)), -30);
  EXPECT_EQ(qint16(Data16(stP, 26)), -50);
  EXPECT_EQ(Data16(stP, 28), 4);
  EXPECT_EQ(Data16(stP, 30), 3);
}

TEST_F(EventWatcherTest, ReportedNumbersOutputListAndTriggerMeasurement)
{
  StructEventWatch &stWatch = AddWatch('!', EventWatch_EveryHit);
  // The watch holds only a pointer to this list, so the list has to exist during each check that
  // may produce an event.
  std::vector<StructEventOutput> clOutput;
  {
    CCardevoEvent::CLock clLock(m_clEvent);
    stWatch.ucReportFlags = EVENT_REPORT_SDR | EVENT_REPORT_SECOND;
    stWatch.ulSecondNr = 99;
    stWatch.pOutput = &clOutput;
    // Giving the trigger a kind marks a measurement as present; with MonitorFileFormat_None the
    // callback gets a null pointer.
    stWatch.stTrigger.eKind = MonitorFileFormat_Measurement;
  }
  Hit(stWatch, g_tBase, Temperature(0));
  CheckAt(g_tBase);
  ASSERT_EQ(m_clReceived.size(), 1u);
  EXPECT_EQ(m_clReceived[0].stEvent.ulEventValue1, 3u);
  EXPECT_EQ(m_clReceived[0].stEvent.ulEventValue2, 99u);
  EXPECT_TRUE(m_clReceived[0].bHasMeasurement);
  EXPECT_EQ(m_clReceived[0].ulMeasurementKind, quint32(MonitorFileFormat_Measurement));
  ASSERT_EQ(clOutput.size(), 1u);
  EXPECT_EQ(clOutput[0].stEvent.ulEventValue2, 99u);
  EXPECT_EQ(clOutput[0].stEventCfg.EventCfgNr, 40u);
  EXPECT_EQ(clOutput[0].stAssignEvent.AssignEventNr, 7u);

  // The trigger is not set again, so a measurement here could only be left over from the first
  // event. The report flags and output list do stay in force.
  Hit(stWatch, g_tBase + 5000, Temperature(0));
  CheckAt(g_tBase + 5000);
  ASSERT_EQ(m_clReceived.size(), 2u);
  EXPECT_FALSE(m_clReceived[1].bHasMeasurement) << "the measurement goes with its event only";
  EXPECT_EQ(clOutput.size(), 2u);
}

// A type character without an event text must still have its hits cleared; otherwise the watch
// would stay pending and keep the timer running.
TEST_F(EventWatcherTest, UnknownEventTypeIsDiscarded)
{
  StructEventWatch &stWatch = AddWatch('5', EventWatch_EveryHit);
  Hit(stWatch, g_tBase, Temperature(1));
  EXPECT_FALSE(CheckAt(g_tBase + 5000));
  EXPECT_TRUE(m_clReceived.empty());
  CCardevoEvent::CLock clLock(m_clEvent);
  EXPECT_EQ(stWatch.stCollected.ulHitCount, 0u);
}

// ---- mode 2: hits counted per period ----

TEST_F(EventWatcherTest, PeriodicWindowEmitsOnlyWithEnoughHits)
{
  StructEventWatch &stWatch = AddWatch('0', EventWatch_Periodic);
  {
    CCardevoEvent::CLock clLock(m_clEvent);
    stWatch.stAssignEvent.uTrigger.stPeriodic.ulCount = 3;
  }
  const qint64 tEnd = g_tBase + 60000;
  // Plays one period: hits one second apart, then the period's end and a trigger measurement. Hit
  // takes the lock itself, so the lock is taken here only after the loop. Hits leave tEnd
  // untouched in this mode, so the order does not lose the end time.
  auto Period = [&](int iHits)
  {
    for (int i = 0; i < iHits; ++i)
      Hit(stWatch, g_tBase + 1000 * i, Level(-80));
    CCardevoEvent::CLock clLock(m_clEvent);
    stWatch.stCollected.tEnd = tEnd;
    stWatch.stTrigger.eKind = MonitorFileFormat_Measurement;
  };

  Period(2);
  // A period is decided 2000 ms after its end: at 1999 it is still pending, at 2000 it is closed
  // with 2 hits against the 3 required.
  EXPECT_TRUE(CheckAt(tEnd + 1999)) << "the period's end is decided with the grace";
  EXPECT_TRUE(m_clReceived.empty());
  EXPECT_FALSE(CheckAt(tEnd + 2000)) << "too few hits: cleared";
  EXPECT_TRUE(m_clReceived.empty());
  {
    CCardevoEvent::CLock clLock(m_clEvent);
    EXPECT_EQ(stWatch.stCollected.ulHitCount, 0u);
    EXPECT_EQ(stWatch.stTrigger.eKind, MonitorFileFormat_None) << "no stale measurement for the next period";
  }

  Period(3);
  EXPECT_FALSE(CheckAt(tEnd + 2500));
  ASSERT_EQ(m_clReceived.size(), 1u);
  // The text ends at 12:01:00, the period's end, although the last hit was at 12:00:02.
  EXPECT_EQ(m_clReceived[0].Text(), QStringLiteral("Background noise: From 2024-05-01 12:00:00 to 12:01:00, "
                                                   "number 3 (3000[ms]), Avg/Min/Max: -80/-80/-80dB"));
  EXPECT_EQ(m_clReceived[0].stEvent.ulEventRepeat, 3u);
  EXPECT_TRUE(m_clReceived[0].bHasMeasurement);
}

// ---- mode 1: hits counted in a sliding window ----

class SlidingWindowTest : public EventWatcherTest
{
protected:
  StructEventWatch &Window(quint32 ulRequired)
  {
    StructEventWatch &stWatch = AddWatch('0', EventWatch_SlidingWindow);
    CCardevoEvent::CLock clLock(m_clEvent);
    stWatch.stAssignEvent.uTrigger.stWindow.ulWindow = 10000; // ms
    stWatch.stAssignEvent.uTrigger.stWindow.ulCount = ulRequired;
    return stWatch;
  }
};

TEST_F(SlidingWindowTest, EnoughHitsInTheWindowMakeOneEvent)
{
  StructEventWatch &stWatch = Window(3);
  SlotHit(stWatch, 0, g_tBase + 100, Level(-90));
  EXPECT_TRUE(CheckAt(g_tBase + 1600)) << "1.5 s after the hit the window stays open";
  SlotHit(stWatch, 1, g_tBase + 2100, Level(-80));
  SlotHit(stWatch, 2, g_tBase + 4100, Level(-100));
  EXPECT_TRUE(CheckAt(g_tBase + 6000)) << "the current slot may still get hits";
  EXPECT_TRUE(CheckAt(g_tBase + 7000)) << "the current slot has ended, the window has not";
  // The first slot starts at g_tBase, so its window ends at 10000 ms and is decided 2000 ms later.
  // 11999 is the last millisecond at which it is still open.
  EXPECT_TRUE(CheckAt(g_tBase + 11999));
  EXPECT_TRUE(m_clReceived.empty());

  EXPECT_FALSE(CheckAt(g_tBase + 12000)) << "no hits left: the ring is dropped and checks stop";
  ASSERT_EQ(m_clReceived.size(), 1u);
  const StructMonitorEvent &stEvent = m_clReceived[0].stEvent;
  EXPECT_EQ(stEvent.ulEventRepeat, 3u);
  EXPECT_EQ(stEvent.tEventStart, g_tBase + 100);
  EXPECT_EQ(stEvent.tEventFirstTrigger, g_tBase + 100);
  EXPECT_EQ(stEvent.tEventEnd, g_tBase + 4100 + 1000) << "the latest hit plus the slot width";
  // The average is taken over power: (1e-9 + 1e-8 + 1e-10) / 3 is about 3.7e-9, which is -84 dB.
  EXPECT_EQ(m_clReceived[0].Text(), QStringLiteral("Background noise: From 2024-05-01 12:00:00 to 12:00:05, "
                                                   "number 3 (3000[ms]), Avg/Min/Max: -84/-100/-80dB"));
  CCardevoEvent::CLock clLock(m_clEvent);
  EXPECT_EQ(stWatch.stCollected.ulSlotCount, 0u);
}

TEST_F(SlidingWindowTest, TooFewHitsClearTheOldestSlot)
{
  StructEventWatch &stWatch = Window(3);
  SlotHit(stWatch, 0, g_tBase + 100, Level(-90));
  SlotHit(stWatch, 1, g_tBase + 9100, Level(-80));
  // The checked time is 12000 - 2000 = 10000, the end of the first slot's window. It holds 2 hits
  // of the 3 required, so only the oldest slot goes and the hit at 9100 can start a new window.
  EXPECT_TRUE(CheckAt(g_tBase + 12000)) << "the current slot keeps the ring pending";
  EXPECT_TRUE(m_clReceived.empty());
  {
    CCardevoEvent::CLock clLock(m_clEvent);
    EXPECT_EQ(stWatch.stCollected.astSlots[0].tStart, 0) << "oldest slot cleared";
    EXPECT_EQ(stWatch.stCollected.astSlots[1].ulHits, 1u) << "the current slot stays";
  }

  // Two more hits complete the window that starts at the kept slot.
  SlotHit(stWatch, 2, g_tBase + 12100, Level(-70));
  SlotHit(stWatch, 3, g_tBase + 13100, Level(-70));
  EXPECT_TRUE(CheckAt(g_tBase + 16000)) << "the kept slot's window is not over yet";
  EXPECT_TRUE(m_clReceived.empty());
  // The kept slot starts at 9000, so its window ends at 19000 and is decided at 21000. It holds
  // the hits at 9100, 12100 and 13100; the event ends at 13100 plus the slot width.
  EXPECT_FALSE(CheckAt(g_tBase + 21000));
  ASSERT_EQ(m_clReceived.size(), 1u);
  EXPECT_EQ(m_clReceived[0].stEvent.tEventStart, g_tBase + 9100);
  EXPECT_EQ(m_clReceived[0].stEvent.tEventEnd, g_tBase + 14100);
  EXPECT_EQ(m_clReceived[0].stEvent.ulEventRepeat, 3u);
}

TEST_F(SlidingWindowTest, CoveredWindowDecidesBeforeItsEndHasPassed)
{
  StructEventWatch &stWatch = Window(2);
  {
    CCardevoEvent::CLock clLock(m_clEvent);
    stWatch.stAssignEvent.uTrigger.stWindow.ulWindow = 3000;
  }
  SlotHit(stWatch, 0, g_tBase + 100, Level(-90));
  SlotHit(stWatch, 1, g_tBase + 2100, Level(-90));
  // Slot 2 starts at 3000, exactly where the window of slot 0 ends, so it is not counted: the
  // event has 2 hits and ends at 2100 + 1000 = 3100.
  SlotHit(stWatch, 2, g_tBase + 3100, Level(-90));
  // Slots 0 and 1 cover the 3 s window: decided although the checked time
  // (1.2 s) lies inside it.
  EXPECT_TRUE(CheckAt(g_tBase + 3200));
  ASSERT_EQ(m_clReceived.size(), 1u);
  EXPECT_EQ(m_clReceived[0].stEvent.ulEventRepeat, 2u);
  EXPECT_EQ(m_clReceived[0].stEvent.tEventEnd, g_tBase + 3100);
  CCardevoEvent::CLock clLock(m_clEvent);
  EXPECT_EQ(stWatch.stCollected.astSlots[2].ulHits, 1u) << "the later hit stays for its own window";
}

// ---- timer, lock and texts ----

TEST_F(EventWatcherTest, TimerStartsOnRequestAndStopsWhenNothingIsPending)
{
  // The timer is found as a child object of the watcher, so this test depends on that parent
  // relation.
  QTimer *pTimer = m_clEvent.findChild<QTimer *>();
  ASSERT_NE(pTimer, nullptr);
  EXPECT_EQ(pTimer->interval(), 1000);
  StructEventWatch &stWatch = AddWatch('0', EventWatch_Periodic);
  Hit(stWatch, g_tBase, Level(-80));
  {
    CCardevoEvent::CLock clLock(m_clEvent);
    stWatch.stCollected.tEnd = g_tBase + 60000;
  }
  // Hit only requests the start; the timer does not run until the event loop has handled the
  // request. Without this call the next check would fail.
  QCoreApplication::processEvents();
  EXPECT_TRUE(pTimer->isActive()) << "Timer_Start reaches the timer through the event loop";

  m_tNow = g_tBase + 1000;
  m_clEvent.Timer_Check_Event();
  EXPECT_TRUE(pTimer->isActive()) << "the period is still running";
  // Well past the period's end at 60000 plus the 2000 ms grace, so the one hit is turned into an
  // event and nothing remains to wait for.
  m_tNow = g_tBase + 70000;
  m_clEvent.Timer_Check_Event();
  EXPECT_FALSE(pTimer->isActive());
  EXPECT_EQ(m_clReceived.size(), 1u);
}

TEST_F(EventWatcherTest, CallbackRunsWithoutTheLock)
{
  // Shared between callback and test. The future is kept here so that the test can still wait for
  // the helper thread after the callback has returned.
  struct Context
  {
    CCardevoEvent *pEvent;
    bool bLockFree;
    std::shared_future<void> clLocked;
  } stContext{&m_clEvent, false, {}};
  {
    CCardevoEvent::CLock clLock(m_clEvent);
    // Replaces the fixture's callback, so m_clReceived stays empty in this test. The lambda
    // captures nothing, which lets it serve as a plain function pointer.
    m_clEvent.SetCallback(
        [](void *pUser, const StructMonitorFileFormat &, const StructMonitorFileFormat *)
        {
          auto *pContext = static_cast<Context *>(pUser);
          // Another thread must get the lock while the callback runs. It is
          // not joined here, so a held lock fails the test instead of hanging.
          auto pPromise = std::make_shared<std::promise<void>>();
          pContext->clLocked = pPromise->get_future().share();
          std::thread(
              [pEvent = pContext->pEvent, pPromise]
              {
                CCardevoEvent::CLock clLock(*pEvent);
                pPromise->set_value();
              })
              .detach();
          pContext->bLockFree = pContext->clLocked.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        },
        &stContext);
  }
  StructEventWatch &stWatch = AddWatch('!', EventWatch_EveryHit);
  Hit(stWatch, g_tBase, Temperature(0));
  CheckAt(g_tBase);
  // The future becomes valid only inside the callback, so this proves that the callback ran at
  // all.
  ASSERT_TRUE(stContext.clLocked.valid());
  // After a timeout the thread may still be waiting for the lock. Waiting here lets it get that
  // far before the watcher is destroyed.
  stContext.clLocked.wait();
  EXPECT_TRUE(stContext.bLockFree);
}

// Stored event texts are English, but a text is cut to the record's room at
// a character boundary whatever it holds.
TEST(EventText, LongTextIsCutAtACharacterBoundary)
{
  // The ASCII start has 24 bytes and each further character takes two, so characters end at even
  // byte counts. 243 of them fit: 24 + 486 = 510. The next would need bytes 511 and 512, so the
  // cut falls one byte below the limit of 511.
  const QString clstrLong = QStringLiteral("At 2024-05-01 12:00:00 x") + QString(300, QChar(0x00E4)); // two bytes each
  const QByteArray clText = CCardevoEvent::Raw_TextBytes(clstrLong);
  EXPECT_EQ(clText.size(), 510) << "byte 511 would split a character";
  const QString clstrText = QString::fromUtf8(clText);
  EXPECT_FALSE(clstrText.contains(QChar::ReplacementCharacter));
  EXPECT_TRUE(clstrText.startsWith(QStringLiteral("At 2024-05-01 12:00:00 x")));
  // A text that fits is passed through unchanged.
  EXPECT_EQ(CCardevoEvent::Raw_TextBytes(QStringLiteral("GPS signal lost: x")), QByteArray("GPS signal lost: x"));
}
} // namespace
} // namespace test_event_watcher_cpp
