// Evaluation of measurements against a job's events: the spectrum analysis
// and its annotations, conditions by event type, trigger counting by mode.
#include "CCardevoEventEvaluate.h"
#include "RecordCodec.h"
#include "RecordTexts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_event_evaluate_cpp
{

namespace
{
// A whole minute, so periodic windows start here.
const qint64 g_tBase = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
// The spectrum covers 100 to 101 MHz, so bin i begins i kHz above the start. Bin numbers in
// Carrier calls and Hz offsets in the event limits convert by a factor of 1000: bins 400 to 499
// are SpanStart + 400000 up to 500000.
constexpr quint64 SpanStart = 100000000; // Hz
constexpr quint32 Bins = 1000;
constexpr quint64 BinWidth = 1000; // Hz

// Holds one evaluator, one spectrum and the events received. A test adds watches with Add, shapes
// the spectrum with Carrier and then calls Evaluate once per measurement; events arrive through
// the callback and collect in m_clEvents.
class EventEvaluateTest : public ::testing::Test
{
protected:
  // A flat spectrum at -100 is the background for every test, which makes -100 the expected noise
  // level and puts a carrier at -70 exactly 30 dB above it.
  EventEvaluateTest() : m_afSpectrum(Bins, -100.0f)
  {
    std::memset(&m_stRecord, 0, sizeof(m_stRecord));
    m_stRecord.ucSubKind = MeasurementSubKind_SpectrumAvg;
    // Starts as missing, so a test can tell whether the evaluation wrote a level at all.
    m_stRecord.stSpectrum.fNoiseLevel = MONITOR_LEVEL_MISSING;
    std::memset(&m_stAnalysis, 0, sizeof(m_stAnalysis));
    // The lock is held while the callback is registered and is released at the end of the
    // constructor, before any evaluation.
    CCardevoEvent::CLock clLock(m_clEvent);
    m_clEvent.SetCallback(&EventEvaluateTest::Received, this);
  }

  // A static function, as the callback takes a plain pointer; pUser brings the fixture back.
  static void Received(void *pUser, const StructMonitorFileFormat &stEvent,
                       const StructMonitorFileFormat *pstMeasurement)
  {
    auto *pTest = static_cast<EventEvaluateTest *>(pUser);
    // Stores a copy, because the references belong to the caller. Both vectors grow together, so
    // the same index means the same event in each.
    pTest->m_clEvents.push_back(stEvent.stEvent);
    pTest->m_clWithMeasurement.push_back(pstMeasurement != nullptr &&
                                         pstMeasurement->eKind == MonitorFileFormat_Measurement);
  }

  // The returned reference stays valid when more watches are added: the vector holds pointers, so
  // growing it doesn't move the items. Tests use it to set limits after the item has been added.
  StructEventItem &Add(char cType, quint8 ucMode, quint32 ulThreshold = 0)
  {
    auto pItem = std::make_unique<StructEventItem>();
    pItem->stEventCfg.ulVersion = 2;
    pItem->stEventCfg.EventCfgNr = 40;
    pItem->stEventCfg.EventCfgType = quint8(cType);
    // Numbers start at 7 for the first watch and rise by one, which keeps them apart from the
    // vector index and from EventCfgNr.
    pItem->stAssignEvent.AssignEventNr = quint32(m_clEvent.Watches().size() + 7);
    pItem->stAssignEvent.ucTriggerMode = ucMode;
    // The mode is stored in the assignment and again in the item itself; both are set to the same
    // value here.
    pItem->ucMode = ucMode;
    // The minimum duration sits in a different structure for each event type, so the threshold has
    // to go where that type's evaluation reads it. Power, peak and noise events share stLevel.
    switch (cType)
    {
    case ' ':
      pItem->stEventCfg.stTemperature.ulMinDuration = ulThreshold;
      break;
    case '!':
      pItem->stEventCfg.stGps.ulMinDuration = ulThreshold;
      break;
    case '2':
      pItem->stEventCfg.stSnr.ulMinDuration = ulThreshold;
      break;
    default:
      pItem->stEventCfg.stLevel.ulMinDuration = ulThreshold;
      break;
    }
    StructEventItem &stItem = *pItem;
    CCardevoEvent::CLock clLock(m_clEvent);
    m_clEvent.Watches().push_back(std::move(pItem));
    return stItem;
  }

  // Bins past the end of the spectrum are ignored. A carrier stays in place for later evaluations
  // until a test overwrites it.
  void Carrier(quint32 ulFirst, quint32 ulBins, float fLevel)
  {
    for (quint32 i = ulFirst; i < ulFirst + ulBins && i < Bins; ++i)
      m_afSpectrum[i] = fLevel;
  }

  // The analysis is set up anew on each call, so no result of the previous spectrum carries over,
  // while m_stRecord is kept for the test to read. Each call counts as 1000 ms of measurement
  // unless told otherwise, and tNow serves as measurement time and evaluation time alike.
  void Evaluate(qint64 tNow, qint16 sTemperature = EVENT_TEMPERATURE_NONE, quint8 ucGps = 0, quint32 ulDuration = 1000)
  {
    std::memset(&m_stAnalysis, 0, sizeof(m_stAnalysis));
    m_stAnalysis.pfValues = m_afSpectrum.data();
    m_stAnalysis.ulCount = Bins;
    m_stAnalysis.ullStart = SpanStart;
    m_stAnalysis.ullStop = SpanStart + Bins * BinWidth;
    m_stAnalysis.Clear();
    m_stRecord.tMeasureTime = tNow;
    m_clEvent.Raw_Evaluate(StructEventInput{sTemperature, ucGps, ulDuration}, m_stRecord, m_stAnalysis, tNow);
  }

  // Uses at(), so asking for an event that never came throws instead of reading past the vector.
  QString Text(size_t i) const { return QString::fromUtf8(m_clEvents.at(i).szEventText); }

  CCardevoEvent m_clEvent;
  std::vector<float> m_afSpectrum;
  StructMonitorMeasurement m_stRecord;
  StructSpectrumAnalysis m_stAnalysis;
  std::vector<StructMonitorEvent> m_clEvents;
  std::vector<bool> m_clWithMeasurement;
};

// A window is split into at most 30 buckets of at least one second. Up to one hour the length is
// rounded up to whole seconds: 45000 / 30 = 1500 becomes 2000, which needs 23 buckets. Longer
// buckets are rounded up to the millisecond only, so 108000001 gives 3600001.
TEST(EventBuckets, LengthAndCountFollowTheWindow)
{
  struct Case
  {
    quint64 ullWindow;
    qint64 llLength;
    quint64 ullCount;
  } const aCases[] = {{1, 1000, 1},
                      {30000, 1000, 30},
                      {30001, 2000, 16},
                      {45000, 2000, 23},
                      {108000000, 3600000, 30},
                      {108000001, 3600001, 30},
                      {4294967295u, 143165577, 30}};
  for (const Case &stCase : aCases)
  {
    SCOPED_TRACE(stCase.ullWindow);
    const qint64 llLength = EventBucketLength(stCase.ullWindow);
    EXPECT_EQ(llLength, stCase.llLength);
    // Division rounded up, as a partly filled last bucket counts too: 30001 ms in buckets of 2000
    // ms need 16.
    EXPECT_EQ((stCase.ullWindow + quint64(llLength) - 1) / quint64(llLength), stCase.ullCount);
  }
}

TEST_F(EventEvaluateTest, EveryMeasurementCarriesTheNoiseLevel)
{
  // A carrier on 20 of 1000 bins must not lift the noise level. No watch exists either, so the
  // level is determined without any event asking for it.
  Carrier(400, 20, -40.0f);
  Evaluate(g_tBase);
  EXPECT_FLOAT_EQ(m_stRecord.stSpectrum.fNoiseLevel, -100.0f);
  EXPECT_TRUE(m_clEvents.empty());
}

TEST_F(EventEvaluateTest, ChannelMeasurementCarriesItsLevelsAboveNoise)
{
  m_stRecord.ucSubKind = MeasurementSubKind_Carrier;
  Evaluate(g_tBase);
  EXPECT_FLOAT_EQ(m_stRecord.stCarrier.fNoiseLevel, -100.0f);
  // The smallest qint32 stands for "no level", which keeps 0 free for a channel that is exactly at
  // the noise.
  EXPECT_EQ(m_stRecord.stCarrier.lCarrierLevel, std::numeric_limits<qint32>::min()) << "no SNR entries yet";
  EXPECT_EQ(m_stRecord.stCarrier.lUpperLevel, std::numeric_limits<qint32>::min());

  StructEventItem &stItem = Add('2', AssignTrigger_Always);
  // The channel is 100 kHz wide around 100.5 MHz, so it covers bins 450 to 549. The lower
  // neighbour reaches from Open1 up to it, bins 100 to 449, and the upper one from it to Open2.
  stItem.stEventCfg.stSnr.ullOpen1 = SpanStart + 100000;
  stItem.stEventCfg.stSnr.ullOpen2 = SpanStart + 900000;
  stItem.stEventCfg.stSnr.ullChannelCentre = SpanStart + 500000;
  stItem.stEventCfg.stSnr.lChannelBandwidth = 100000;
  stItem.stEventCfg.stSnr.lLowerLimit = 0;
  stItem.stEventCfg.stSnr.lUpperLimit = 100;
  // Together with the next call 450 of the 1000 bins are raised, and the noise level still has to
  // stay at -100. The upper neighbour is left quiet, hence its level of 0.
  Carrier(450, 100, -70.0f); // channel 30 dB above noise
  Carrier(100, 350, -80.0f); // lower neighbour 20 dB above noise
  Evaluate(g_tBase);
  EXPECT_EQ(m_stRecord.stCarrier.lCarrierLevel, 30);
  EXPECT_EQ(m_stRecord.stCarrier.lLowerLevel, 20);
  EXPECT_EQ(m_stRecord.stCarrier.lUpperLevel, 0);
  EXPECT_TRUE(m_clEvents.empty()) << "30 dB lies within 0..100";
}

TEST_F(EventEvaluateTest, PowerBandBeyondTheSpanStopsTheWholeEvaluation)
{
  StructEventItem &stItem = Add('1', AssignTrigger_Always);
  stItem.stEventCfg.stLevel.ullFreqStart = SpanStart + 900000;
  // The span ends at SpanStart + 1000000, so the band lies half outside it.
  stItem.stEventCfg.stLevel.ullFreqStop = SpanStart + 1100000;
  stItem.stEventCfg.stLevel.lLowerLimit = -200;
  stItem.stEventCfg.stLevel.lUpperLimit = -150; // would trigger on any level
  Evaluate(g_tBase);
  // Even the noise level is left as it was, although it has nothing to do with the band: one band
  // that can't be evaluated ends the call before anything is stored.
  EXPECT_EQ(m_stRecord.stSpectrum.fNoiseLevel, MONITOR_LEVEL_MISSING);
  EXPECT_TRUE(m_clEvents.empty());
}

TEST_F(EventEvaluateTest, TemperatureThresholdEmitsWithEveryFifthMeasurement)
{
  // Each measurement adds 1000 ms, so the fifth reaches the 5000 ms. The sum then starts again,
  // which gives events after measurements 5, 10 and 15 rather than with each one after the fifth.
  StructEventItem &stItem = Add(' ', AssignTrigger_Always, 5000);
  stItem.stEventCfg.stTemperature.lLowerLimit = -10;
  stItem.stEventCfg.stTemperature.lUpperLimit = 50;
  for (int i = 1; i <= 15; ++i)
  {
    Evaluate(g_tBase + i * 1000, qint16(60 + i));
    EXPECT_EQ(m_clEvents.size(), size_t(i / 5)) << "after measurement " << i;
  }
  ASSERT_EQ(m_clEvents.size(), 3u);
  const StructMonitorEvent &stEvent = m_clEvents[1];
  EXPECT_EQ(stEvent.ulEventType, quint32(' '));
  EXPECT_EQ(stEvent.ulAssignEventNr, stItem.stAssignEvent.AssignEventNr);
  // In this mode each reached threshold is an event of its own, so the repeat count stays at 1.
  EXPECT_EQ(stEvent.ulEventRepeat, 1u);
  EXPECT_EQ(stEvent.tEventStart, g_tBase + 10000);
  EXPECT_TRUE(Text(1).startsWith(QStringLiteral("Temperature: "))) << Text(1).toStdString();
  EXPECT_TRUE(Text(1).contains(QStringLiteral("(5000[ms])"))) << Text(1).toStdString();
  EXPECT_TRUE(m_clWithMeasurement[1]) << "the measurement the event began with goes along";
}

TEST_F(EventEvaluateTest, ConditionEndingBeforeTheThresholdLosesItsValues)
{
  StructEventItem &stItem = Add(' ', AssignTrigger_Always, 3000);
  stItem.stEventCfg.stTemperature.lLowerLimit = -10;
  stItem.stEventCfg.stTemperature.lUpperLimit = 50;
  // Two readings of 90 add up to 2000 ms, then 20 lies within the limits and discards them. Only
  // 70, 71 and 72 reach 3000 ms together.
  const qint16 asTemperature[] = {90, 90, 20, 70, 71, 72};
  for (int i = 0; i < 6; ++i)
    Evaluate(g_tBase + i * 1000, asTemperature[i]);
  ASSERT_EQ(m_clEvents.size(), 1u);
  // The count of 3 shows that the two discarded readings aren't included, which would have made it
  // 5.
  EXPECT_TRUE(Text(0).contains(QStringLiteral("number 3 (3000[ms])"))) << Text(0).toStdString();
  // Missing temperatures leave the item alone.
  Evaluate(g_tBase + 7000, EVENT_TEMPERATURE_NONE);
  Evaluate(g_tBase + 8000, EVENT_TEMPERATURE_NONE_ALT);
  // The event had already cleared the item. Two different values stand for a missing temperature,
  // and neither may start a new condition.
  EXPECT_EQ(stItem.ucActive, 0);
  EXPECT_EQ(stItem.ulDurationSum, 0u);
}

TEST_F(EventEvaluateTest, JobStopClearsRunningStateButKeepsTheItems)
{
  StructEventItem &stItem = Add(' ', AssignTrigger_Always, 5000);
  stItem.stEventCfg.stTemperature.lUpperLimit = 50;
  // Stops at 4000 ms, one measurement short of the threshold. If the reset left the sum standing,
  // the single evaluation further down would emit an event.
  for (int i = 1; i <= 4; ++i)
    Evaluate(g_tBase + i * 1000, 70);
  m_clEvent.Raw_Reset_Items();
  {
    // The watches and the timer state are read under the lock; the inner block releases it before
    // the next evaluation.
    CCardevoEvent::CLock clLock(m_clEvent);
    EXPECT_EQ(m_clEvent.Watches().size(), 1u);
    EXPECT_FALSE(m_clEvent.TimerWanted());
  }
  EXPECT_EQ(stItem.ucActive, 0);
  // The measurement remembered as the start of the condition has to go as well, or a later event
  // could carry one from before the stop.
  EXPECT_EQ(stItem.stTrigger.eKind, MonitorFileFormat_None);
  Evaluate(g_tBase + 5000, 70);
  EXPECT_TRUE(m_clEvents.empty()) << "the threshold counts again from the stop";
}

TEST_F(EventEvaluateTest, PeriodicWindowEmitsOnlyWithEnoughTriggers)
{
  StructEventItem &stItem = Add('!', AssignTrigger_Periodic);
  // The period is given in seconds, 60 for one minute, whereas the sliding window further down is
  // given in milliseconds.
  stItem.stAssignEvent.uTrigger.stPeriodic.ulPeriod = 60;
  stItem.stAssignEvent.uTrigger.stPeriodic.ulCount = 2;
  Evaluate(g_tBase + 1000, EVENT_TEMPERATURE_NONE, 2);
  Evaluate(g_tBase + 2000, EVENT_TEMPERATURE_NONE, 1); // GPS fine: no trigger
  Evaluate(g_tBase + 3000, EVENT_TEMPERATURE_NONE, 2);
  EXPECT_TRUE(m_clEvents.empty()) << "the period is still open";
  // A window is judged only when a later measurement falls outside it. This one closes the first
  // minute and counts as the first trigger of the second.
  Evaluate(g_tBase + 61000, EVENT_TEMPERATURE_NONE, 2); // closes the first minute, opens the second
  ASSERT_EQ(m_clEvents.size(), 1u);
  // Start and end are the bounds of the minute, not the times of the triggers; the first trigger
  // has its own field.
  EXPECT_EQ(m_clEvents[0].tEventStart, g_tBase);
  EXPECT_EQ(m_clEvents[0].tEventEnd, g_tBase + 60000);
  EXPECT_EQ(m_clEvents[0].ulEventRepeat, 2u);
  EXPECT_EQ(m_clEvents[0].tEventFirstTrigger, g_tBase + 1000);

  Evaluate(g_tBase + 125000, EVENT_TEMPERATURE_NONE, 2); // the second minute had one trigger only
  EXPECT_EQ(m_clEvents.size(), 1u);
  // The third window is anchored to the minute that holds its trigger: 125 s goes back to 120 s.
  EXPECT_EQ(stItem.stCollected.tFirstHit, g_tBase + 120000);
}

TEST_F(EventEvaluateTest, SpectraCrossingAPowerLineMakeASlidingWindowEvent)
{
  StructEventItem &stItem = Add('1', AssignTrigger_Window);
  stItem.stEventCfg.stLevel.ullFreqStart = SpanStart + 400000;
  stItem.stEventCfg.stLevel.ullFreqStop = SpanStart + 500000;
  // The quiet band at -100 lies between these limits and the carrier at -40 lies above them, so
  // only the later measurements trigger.
  stItem.stEventCfg.stLevel.lLowerLimit = -120;
  stItem.stEventCfg.stLevel.lUpperLimit = -60;
  stItem.stAssignEvent.uTrigger.stWindow.ulWindow = 10000;
  stItem.stAssignEvent.uTrigger.stWindow.ulCount = 3;

  for (int i = 0; i < 5; ++i)
    Evaluate(g_tBase + i * 1000); // quiet: -100 dB in the band
  EXPECT_EQ(stItem.stCollected.ulSlotCount, 0u) << "no window before the first trigger";
  // Fills exactly the watched band, bins 400 to 499.
  Carrier(400, 100, -40.0f);
  for (int i = 5; i < 9; ++i)
    Evaluate(g_tBase + i * 1000);
  // A window of 10000 ms in buckets of 1000 ms gives 10 slots, set up with the first trigger.
  EXPECT_EQ(stItem.stCollected.ulSlotCount, 10u);
  // Four triggers already exceed the required three. Reaching the count isn't enough; the full
  // window has to pass first.
  EXPECT_TRUE(m_clEvents.empty()) << "the window is not covered yet";
  {
    CCardevoEvent::CLock clLock(m_clEvent);
    // Closes the window by time alone, without another measurement. The caller holds the lock for
    // this call, while Evaluate runs without taking it.
    m_clEvent.Raw_CheckAll(g_tBase + 30000);
  }
  ASSERT_EQ(m_clEvents.size(), 1u);
  const StructMonitorEvent &stEvent = m_clEvents[0];
  EXPECT_EQ(stEvent.ulEventType, quint32('1'));
  // All four triggers in the window are counted, not just the three that were required.
  EXPECT_EQ(stEvent.ulEventRepeat, 4u);
  EXPECT_EQ(stEvent.tEventFirstTrigger, g_tBase + 5000);
  EXPECT_TRUE(Text(0).startsWith(QStringLiteral("Power level: "))) << Text(0).toStdString();
  EXPECT_TRUE(Text(0).contains(QStringLiteral("-40"))) << Text(0).toStdString();
}

TEST_F(EventEvaluateTest, PeaksAndNoiseEventsEveryTime)
{
  StructEventItem &stPeaks = Add('3', AssignTrigger_Always);
  // For peaks the two limits aren't a range: the lower one is the height above the noise and the
  // upper one the least width. At 1 kHz per bin, 3 bins miss the 5000 Hz, while 20 and 10 bins
  // pass.
  stPeaks.stEventCfg.stLevel.lLowerLimit = 20;   // above noise
  stPeaks.stEventCfg.stLevel.lUpperLimit = 5000; // Hz
  StructEventItem &stNoise = Add('0', AssignTrigger_Always);
  // The noise level of -100 is below this lower limit, so the noise event triggers in the same
  // evaluation.
  stNoise.stEventCfg.stLevel.lLowerLimit = -95;
  stNoise.stEventCfg.stLevel.lUpperLimit = -50;
  stPeaks.stList.stRecordCfg.RecordCfgType = RecordCfgType_Spectrum;
  stPeaks.stList.stRecordCfg.stRange.llFreqStart = qint64(SpanStart);
  stPeaks.stList.stRecordCfg.stRange.llFreqStop = qint64(SpanStart + Bins * BinWidth);

  Carrier(100, 3, -30.0f);  // too narrow
  Carrier(600, 20, -50.0f); // wide, weaker
  Carrier(800, 10, -35.0f); // strongest qualifying
  Evaluate(g_tBase);
  ASSERT_EQ(m_clEvents.size(), 2u) << "peaks found, and noise -100 below -95";
  // Events come out in the order in which the watches were added.
  EXPECT_EQ(m_clEvents[0].ulEventType, quint32('3'));
  EXPECT_TRUE(Text(0).startsWith(QStringLiteral("Peaks: "))) << Text(0).toStdString();
  EXPECT_EQ(m_clEvents[1].ulEventType, quint32('0'));
  EXPECT_TRUE(Text(1).startsWith(QStringLiteral("Background noise: "))) << Text(1).toStdString();
}
} // namespace

namespace
{
// The event record as it goes into a file and onto the link.
QByteArray Encoded(const StructMonitorEvent &stEvent)
{
  // Cleared before it is filled, so two records with equal events can't differ in bytes that
  // nobody set.
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  std::memset(static_cast<void *>(pstRecord.get()), 0, sizeof *pstRecord);
  pstRecord->eKind = MonitorFileFormat_Event;
  pstRecord->stEvent = stEvent;
  QByteArray clBytes(64 * 1024, '\0');
  const uint32_t ulLength =
      Record_Encode_ByKind(*pstRecord, reinterpret_cast<uint8_t *>(clBytes.data()), uint32_t(clBytes.size()));
  // Cuts the buffer to the encoded length. An encoder that returned 0 would leave an empty array,
  // which the language test rejects.
  clBytes.truncate(qsizetype(ulLength));
  return clBytes;
}

// One spectrum with two carriers through peak and noise events, as
// a recorder evaluates it; the events it stores.
class CStoredEventsRun : public EventEvaluateTest
{
public:
  // The base class leaves TestBody pure virtual. Defining it empty allows the fixture to be
  // created directly and its Run called from another test.
  void TestBody() override {}
  std::vector<StructMonitorEvent> Run()
  {
    StructEventItem &stPeaks = Add('3', AssignTrigger_Always);
    stPeaks.stEventCfg.stLevel.lLowerLimit = 20;
    stPeaks.stEventCfg.stLevel.lUpperLimit = 5000;
    stPeaks.stList.stRecordCfg.RecordCfgType = RecordCfgType_Spectrum;
    stPeaks.stList.stRecordCfg.stRange.llFreqStart = qint64(SpanStart);
    stPeaks.stList.stRecordCfg.stRange.llFreqStop = qint64(SpanStart + Bins * BinWidth);
    StructEventItem &stNoise = Add('0', AssignTrigger_Always);
    stNoise.stEventCfg.stLevel.lLowerLimit = -95;
    stNoise.stEventCfg.stLevel.lUpperLimit = -50;
    Carrier(456, 10, -35.0f); // centre between whole kHz: a fraction in its frequency
    Carrier(600, 20, -50.0f);
    // Two evaluations with two watches give the four events the language test asks for.
    Evaluate(g_tBase + 1234);
    Evaluate(g_tBase + 2234);
    return m_clEvents;
  }
};
} // namespace

// Event texts go into the hourly files and onto the viewer link: a recorder
// that runs in German writes the same bytes for the same event as one that
// runs in English, with "." as the decimal point.
TEST(StoredEventTexts, AreTheSameInEveryLanguage)
{
  // Keeps the default locale so it can be put back; both the locale and the translator apply to
  // the whole process.
  const QLocale clBefore;
  // Has to run before the translator is installed, since it supplies the texts for the comparison.
  const std::vector<StructMonitorEvent> clEnglish = CStoredEventsRun().Run();

  QTranslator clGerman;
  ASSERT_TRUE(clGerman.load(QStringLiteral(ONDAVIS_BIN_DIR "/languages/Ondavis_de.qm")));
  ASSERT_TRUE(QCoreApplication::installTranslator(&clGerman));
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // The texts a viewer shows do follow the language: German is in effect.
  EXPECT_EQ(Record_Text_Frequency(100456500), QStringLiteral("100,4565MHz"));
  // A new fixture with its own evaluator, so nothing but the language differs between the two
  // runs.
  const std::vector<StructMonitorEvent> clGermanEvents = CStoredEventsRun().Run();
  // Undone before the comparisons: a failing ASSERT below leaves the test at once and would
  // otherwise pass German on to the tests that follow.
  QCoreApplication::removeTranslator(&clGerman);
  QLocale::setDefault(clBefore);

  ASSERT_EQ(clGermanEvents.size(), clEnglish.size());
  ASSERT_GE(clEnglish.size(), 4u);
  // Without a fraction in some text, the decimal point could never differ and the comparison would
  // prove nothing about it.
  bool bSawFraction = false;
  for (size_t i = 0; i < clEnglish.size(); ++i)
  {
    const QByteArray clText(clEnglish[i].szEventText);
    SCOPED_TRACE(clText.toStdString());
    EXPECT_EQ(clText, QByteArray(clGermanEvents[i].szEventText));
    // Compares the whole encoded event, so a difference outside the text is found as well.
    const QByteArray clBytes = Encoded(clEnglish[i]);
    ASSERT_FALSE(clBytes.isEmpty());
    EXPECT_EQ(clBytes, Encoded(clGermanEvents[i]));
    // Stays true once a text has matched. The pattern demands digits on both sides of a ".", so a
    // decimal comma wouldn't count.
    bSawFraction =
        bSawFraction ||
        QRegularExpression(QStringLiteral("center \\d+\\.\\d+MHz")).match(QString::fromUtf8(clText)).hasMatch();
  }
  EXPECT_TRUE(bSawFraction) << "no event text carried a frequency with a fraction";
}
} // namespace test_event_evaluate_cpp
