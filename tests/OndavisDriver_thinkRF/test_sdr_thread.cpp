// The ThinkRF device thread against a scripted receiver on loopback:
// identification, programming sequences, job handling and every way a session
// can fail, each ending in its event code and text within bounded time.
#include "ScriptedHiSlipPeer.h"
#include "SdrThreadTestSupport.h"

#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_sdr_thread_cpp
{

namespace
{
// Appended to a command so that it brings a reply: the leading semicolon chains the error query
// into the same message, and the newline ends that message.
const char *const kErrorQuery = ";:SYSTem:ERRor::NEXT?\n";

// Builds the expected text of a command as the peer records it. The tests compare these strings
// exactly, so a change in how the driver forms its messages has to be matched here.
QString Cmd(const QString &clstrCommand)
{
  return clstrCommand + QLatin1String(kErrorQuery);
}

QString Cmd(const char *pszCommand)
{
  return Cmd(QString::fromLatin1(pszCommand));
}

// A query already brings a reply of its own, so it goes out without the error query: "*IDN?" is
// expected as "*IDN?" plus a newline, while "*CLS" is expected with the error query behind it.
QString Query(const char *pszQuery)
{
  return QString::fromLatin1(pszQuery) + QLatin1Char('\n');
}

// The messages that open a job's new connection, before any setting is sent. The order counts,
// since whole lists are compared. A later job on the same connection does not repeat them.
const QStringList &InitialSequence()
{
  static const QStringList s_lst = {
      Query(":SYSTem:COMMunicate:HISLip:SESSion?"),
      Cmd("*CLS"),
      Query("*IDN?"),
      Query(":SYSTem:LOCK:REQuest? ACQuisition"),
      Cmd(":SYSTem:ABORt"),
      Cmd(":SYSTem:FLUSh"),
      Cmd(":OUTput:MODE DIGitizer"),
      Cmd(":SOURce:REFerence:PLL INT"),
  };
  return s_lst;
}

// The messages that start a stream, in order: both lock queries, the start with its identifier,
// then the capture mode. The identifier is part of the expected text, so a test using this list
// also checks how often the stream was restarted. RunJob takes the closing capture mode query as
// the sign that the sequence is through.
QStringList StreamStart(uint32_t uiStreamStartId)
{
  return {Query(":SENSe:LOCK:REFerence?"), Query(":SENSe:LOCK:RF?"),
          Cmd(QStringLiteral(":TRACe:STReam:STARt %1").arg(uiStreamStartId)), Query(":SYSTem:CAPTure:MODE?")};
}

// Gives each test its own peer, event list and device thread. A test usually calls Identify, then
// RunJob or Add_Job, and then compares the peer's texts and the events. The helpers use ASSERT
// macros, which leave the helper but not the calling test, so after a failed helper the test runs
// on and may report further errors.
class SdrThreadTest : public ::testing::Test
{
protected:
  // The peer has to listen before StartThread can hand out its address. Start returns an error
  // text, so an empty string means success. The plan is only preset here: a test may change it
  // before it adds a job.
  void SetUp() override
  {
    ASSERT_EQ(clPeer.Start(), QString());
    clThread.sPlan = TestPlan();
  }

  void StartThread() { ASSERT_TRUE(clThread.Start(clPeer.Address())); }

  // Identifies the receiver and stores a descriptor, as the handling thread does.
  void Identify()
  {
    StartThread();
    // Read before the request is added, so the wait below sees this identification end whatever
    // the counter held before.
    const int iEnds = clThread.iSearchEnds;
    const StructZynRecordCfg sRequest = IdentifyRequest();
    ASSERT_TRUE(clThread.Add_Job(&sRequest, 1));
    ASSERT_TRUE(WaitUntil([&] { return clThread.iSearchEnds > iEnds; }));
    StructSdrIdentity sIdentity;
    ASSERT_TRUE(clThread.Get_Identity(sIdentity));
    ASSERT_GT(sIdentity.tIdentified, 0);
    // The descriptor has to fit the receiver just identified: differing shift limits, such as
    // -62500000 and 62500000, select 1, equal limits select 10. Without a descriptor the thread
    // refuses measuring jobs.
    ASSERT_TRUE(clThread.Set_Device(TestDevice(sIdentity.llShiftMin != sIdentity.llShiftMax ? 1 : 10)));
    // The identification's connection is gone before a job opens the next.
    ASSERT_TRUE(WaitUntil([&] { return clPeer.OpenConnections() == 0; }));
    // From here on the peer's texts belong to the job alone, so tests can compare them with a full
    // expected list.
    clPeer.ClearTexts();
  }

  // Starts a job and waits until the receiver streams for it.
  void RunJob(const StructZynRecordCfg &sCfg, int lHandle)
  {
    // Cleared before the job is added: a flag left set by an earlier job would end the last wait
    // at once.
    clThread.bSteady = false;
    ASSERT_TRUE(clThread.Add_Job(&sCfg, lHandle));
    ASSERT_TRUE(
        WaitUntil([&] { return clPeer.Streaming() && clPeer.Texts().endsWith(Query(":SYSTem:CAPTure:MODE?")); }))
        << clPeer.Texts().join(QLatin1String("|")).toStdString();
    // The peer can have received the last query while the thread still waits for its reply. This
    // second wait closes that gap, so a test that clears the texts next does not cut into the
    // start sequence.
    ASSERT_TRUE(WaitUntil([&] { return clThread.bSteady.load(); }));
  }

  // Counts the events since the start of the test, not since the last call, so a second wait has
  // to ask for a higher count. Returns false when the time runs out.
  bool WaitForEvents(qsizetype iCount, int iTimeOutMs = 20000)
  {
    return WaitUntil([&] { return clEvents.Count() >= iCount; }, iTimeOutMs);
  }

  // Expects exactly one event in the whole test so far: the wait accepts one or more, the size
  // check then rejects a second. Use it once per test.
  void ExpectOneEvent(int iCode, const char *pszText)
  {
    ASSERT_TRUE(WaitForEvents(1)) << "no event";
    const QList<StructSeenEvent> lstEvents = clEvents.Events();
    ASSERT_EQ(lstEvents.size(), 1);
    EXPECT_EQ(lstEvents[0].iCode, iCode);
    EXPECT_EQ(lstEvents[0].clstrText, QString::fromLatin1(pszText));
    EXPECT_EQ(lstEvents[0].uiJobSeq, 11u);
  }

  // Members are destroyed in reverse order, so the device thread goes first, while the event list
  // and the peer it works with still exist.
  CScriptedHiSlipPeer clPeer;
  CJobEvents clEvents;
  QTestSdrThread clThread;
};

// --- identification ---

struct StructIdentifyCase
{
  const char *pszName;
  const char *pszFirmware;
  // How many entries of the full query list this firmware is expected to receive. 2 also means
  // that the identification has to fail, and the data sizes below are then not compared.
  int iQueries;
  uint8_t ucDataSizeMin;
  uint8_t ucDataSizeMax;
};

// The fixture already derives from testing::Test, so the parameter comes in through the interface
// class; TestWithParam would add a second Test base.
class SdrIdentifyTest : public SdrThreadTest, public ::testing::WithParamInterface<StructIdentifyCase>
{
};

// The same receiver with three firmware versions: the version read from the *IDN? reply decides
// how far the query list goes. 1.7.1 is asked everything, 1.6.0 is not asked for the data sizes
// and gets 16 for both limits, 1.4.0 is dropped right after *IDN?.
TEST_P(SdrIdentifyTest, QueriesAndResultsFollowTheFirmware)
{
  const StructIdentifyCase &sCase = GetParam();
  clPeer.sOptions.clIdentity = QByteArray("ThinkRF,R5500-427,SN0042,") + sCase.pszFirmware;
  clPeer.sOptions.llShiftMin = -62500000;
  clPeer.sOptions.llShiftMax = 62500000;
  clPeer.sOptions.llCentreMax = 27000000000LL;
  StartThread();
  const StructZynRecordCfg sRequest = IdentifyRequest();
  ASSERT_TRUE(clThread.Add_Job(&sRequest, 5));
  ASSERT_TRUE(WaitUntil([&] { return clThread.iSearchEnds == 1; }));

  // Identification messages are expected without the closing newline that the job's queries carry,
  // so Query() would not match here.
  const QStringList lstAll = {
      ":SYSTem:COMMunicate:HISLip:SESSion?",
      "*IDN?",
      ":SENSe:FREQuency:CENTer? MIN",
      ":SENSe:FREQuency:CENTer? MAX",
      ":SENSe:FREQuency:SHIFt? MIN",
      ":SENSe:FREQuency:SHIFt? MAX",
      ":SENSe:DECimation? MIN",
      ":SENSe:DECimation? MAX",
      ":INPut:GAIN:HDR? MIN",
      ":INPut:GAIN:HDR? MAX",
      ":SOURce:DIGital:DATA:SIZE? MIN",
      ":SOURce:DIGital:DATA:SIZE? MAX",
  };
  // The expected list is a prefix of the full one: with 10 queries it ends at the HDR gain
  // maximum, and the two data size queries must be absent.
  EXPECT_EQ(clPeer.Texts(), lstAll.mid(0, sCase.iQueries));
  // The first message of a connection carries 0xFFFFFF00, every further one 2 more.
  const QList<uint32_t> lstIds = clPeer.MessageIds();
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(lstIds.isEmpty());
  // For example, the twelfth message (i = 11) has to carry 0xFFFFFF16.
  for (qsizetype i = 0; i < lstIds.size(); ++i)
    EXPECT_EQ(lstIds[i], 0xFFFFFF00u + 2u * uint32_t(i));

  StructSdrIdentity sIdentity;
  ASSERT_TRUE(clThread.Get_Identity(sIdentity));
  // A failed identification still yields an identity: Get_Identity succeeds and the time -1 marks
  // the failure, so callers have to look at the time too.
  if (sCase.iQueries == 2)
  {
    EXPECT_EQ(sIdentity.tIdentified, -1) << "firmware 1.4 can not be driven";
  }
  else
  {
    EXPECT_GT(sIdentity.tIdentified, 0);
    EXPECT_EQ(sIdentity.iModel, Model_R55x0_427);
    EXPECT_EQ(sIdentity.clstrSerial, QStringLiteral("SN0042"));
    // This limit, the decimation range and the HDR gains are not set by the test; they are the
    // scripted peer's defaults and change with it.
    EXPECT_EQ(sIdentity.llCenterMin, 9000);
    EXPECT_EQ(sIdentity.llCenterMax, 27000000000LL);
    EXPECT_EQ(sIdentity.llShiftMin, -62500000);
    EXPECT_EQ(sIdentity.llShiftMax, 62500000);
    EXPECT_EQ(sIdentity.llDecimationMin, 1);
    EXPECT_EQ(sIdentity.llDecimationMax, 1024);
    // Both limits of the HDR gain are kept, so the HDR input can be offered.
    EXPECT_EQ(sIdentity.iHdrGainMin, -10);
    EXPECT_EQ(sIdentity.iHdrGainMax, 20);
    EXPECT_EQ(sIdentity.ucDataSizeMin, sCase.ucDataSizeMin);
    EXPECT_EQ(sIdentity.ucDataSizeMax, sCase.ucDataSizeMax);
  }
  // An identification always ends by closing its connection.
  EXPECT_TRUE(WaitUntil([&] { return clPeer.OpenConnections() == 0; }));
}

// Test names may hold only letters, digits and underscores, hence "fw171" and not "1.7.1".
INSTANTIATE_TEST_SUITE_P(Firmware, SdrIdentifyTest,
                         ::testing::Values(StructIdentifyCase{"fw171", "1.7.1", 12, 8, 24},
                                           StructIdentifyCase{"fw160", "1.6.0", 10, 16, 16},
                                           StructIdentifyCase{"fw140", "1.4.0", 2, 0, 0}),
                         [](const auto &sInfo) { return std::string(sInfo.param.pszName); });

// Three ways to be refused: another maker, an unknown model, and a reply that ends after the
// model, without serial number and firmware. Each time the thread stops asking after the session
// query and *IDN?, which makes two texts.
TEST_F(SdrThreadTest, IdentityOfAnotherMakerOrModelFails)
{
  for (const char *pszIdentity : {"Acme,R5500-408,SN1,1.7.1", "ThinkRF,R5500-999,SN1,1.7.1", "ThinkRF,R5500-408"})
  {
    clPeer.sOptions.clIdentity = pszIdentity;
    clPeer.ClearTexts();
    StartThread();
    const StructZynRecordCfg sRequest = IdentifyRequest();
    ASSERT_TRUE(clThread.Add_Job(&sRequest, 1));
    ASSERT_TRUE(WaitUntil([&] { return clThread.iSearchEnds == 1; })) << pszIdentity;
    StructSdrIdentity sIdentity;
    ASSERT_TRUE(clThread.Get_Identity(sIdentity));
    EXPECT_EQ(sIdentity.tIdentified, -1) << pszIdentity;
    EXPECT_EQ(clPeer.Texts().size(), 2) << pszIdentity;
    // The next pass starts the thread again with another identity. Stopping comes before the
    // counter is reset, so the next wait for 1 can only be met by the new identification.
    clThread.Stop(true);
    clThread.iSearchEnds = 0;
  }
}

// A second request soon after a successful one still reports its end, so a caller waiting for it
// is served, but it opens no connection and sends nothing.
TEST_F(SdrThreadTest, RecentIdentificationAnswersWithoutTraffic)
{
  Identify();
  const int iConnections = clPeer.Connections('S');
  const StructZynRecordCfg sRequest = IdentifyRequest();
  ASSERT_TRUE(clThread.Add_Job(&sRequest, 2));
  ASSERT_TRUE(WaitUntil([&] { return clThread.iSearchEnds == 2; }));
  // That something does not happen can not be waited for: this gives a late connection time to
  // show up before the counts are compared.
  SpinFor(200);
  EXPECT_EQ(clPeer.Connections('S'), iConnections);
  EXPECT_TRUE(clPeer.Texts().isEmpty());
}

// With 3 bytes per part, the ten digits of 8000000000 arrive in at least four parts. A zero byte
// left in between, or a part taken for the whole reply, would spoil the number or the serial.
TEST_F(SdrThreadTest, RepliesSplitOverDataMessagesAreJoined)
{
  clPeer.sOptions.iChunkBytes = 3; // every part with a trailing zero byte
  Identify();
  StructSdrIdentity sIdentity;
  ASSERT_TRUE(clThread.Get_Identity(sIdentity));
  EXPECT_EQ(sIdentity.clstrSerial, QStringLiteral("SN0001"));
  EXPECT_EQ(sIdentity.uiFirmware, 0x01070100u);
  EXPECT_EQ(sIdentity.llCenterMax, 8000000000LL);
}

// --- programming ---

TEST_F(SdrThreadTest, FirstJobSendsInitialAndUpdateSequence)
{
  Identify();
  RunJob(TestJob(clEvents), 100);
  // A copy of the shared static list, so appending the settings leaves it untouched for other
  // tests.
  QStringList lstExpected = InitialSequence();
  // Every setting is sent for the first job, even the shift of 0, because the thread can not yet
  // assume any state of the receiver. The stream starts after the last setting.
  lstExpected << Cmd(":INPut:MODE SH") << Cmd(":SENSe:DECimation 8") << Cmd(":SOURce:DIGital:DATA:SIZE 16")
              << Cmd(":INPut:ATTenuator 10") << Cmd(":SENSe:FREQuency:CENTer 1000000000")
              << Cmd(":SENSe:FREQuency:SHIFt 0") << StreamStart(1);
  EXPECT_EQ(clPeer.Texts(), lstExpected);
  EXPECT_EQ(clEvents.Count(), 0);
}

// A job with the settings already in force takes over the running stream: no abort, no restart and
// no new stream identifier.
TEST_F(SdrThreadTest, SameSettingsWhileStreamingSendNothing)
{
  Identify();
  RunJob(TestJob(clEvents), 100);
  clPeer.ClearTexts();
  // The second job waits behind the first and starts when it is stopped.
  const StructZynRecordCfg sSecond = TestJob(clEvents);
  // Queued before the first job is stopped, so the thread goes straight from one to the other.
  // With an empty queue it would head for closing the idle connection.
  ASSERT_TRUE(clThread.Add_Job(&sSecond, 101));
  clThread.Stop_Job(100);
  SpinFor(500);
  EXPECT_TRUE(clPeer.Texts().isEmpty()) << clPeer.Texts().join(QLatin1String("|")).toStdString();
  EXPECT_TRUE(clPeer.Streaming());
  EXPECT_EQ(clEvents.Count(), 0);
}

TEST_F(SdrThreadTest, ChangingOneSettingSendsOnlyItsUpdate)
{
  Identify();
  RunJob(TestJob(clEvents), 100);
  clPeer.ClearTexts();
  // Differs from the first job in the attenuation alone, 20 instead of 10. The stream still has to
  // be aborted and flushed before the change and started again under identifier 2.
  const StructZynRecordCfg sSecond = TestJob(clEvents, 1000000000, 20);
  ASSERT_TRUE(clThread.Add_Job(&sSecond, 101));
  clThread.Stop_Job(100);
  QStringList lstExpected = {Cmd(":SYSTem:ABORt"), Cmd(":SYSTem:FLUSh"), Cmd(":INPut:ATTenuator 20")};
  lstExpected << StreamStart(2);
  ASSERT_TRUE(WaitUntil([&] { return clPeer.Texts().size() >= lstExpected.size() && clPeer.Streaming(); }));
  // The wait above ends once enough texts are there; this pause lets surplus messages arrive, so
  // the comparison catches them as well.
  SpinFor(300);
  EXPECT_EQ(clPeer.Texts(), lstExpected);
  EXPECT_EQ(clEvents.Count(), 0);
}

// A message of the first job's stream start whose reply is held back, and
// that late reply.
struct StructHeldReplyCase
{
  const char *pszName;
  // The complete message text, with error query or newline, since it is compared for equality.
  QString clstrHeld;
  QByteArray clLateReply;
};

void PrintTo(const StructHeldReplyCase &sCase, std::ostream *pStream)
{
  *pStream << sCase.pszName;
}

class SdrHeldReplyTest : public SdrThreadTest, public ::testing::WithParamInterface<StructHeldReplyCase>
{
};

// Whether the receiver already streams or has only taken the start command,
// the new step stops it before starting the next stream: a receiver refuses a
// start while it streams.
TEST_P(SdrHeldReplyTest, StepPlannedWhileAReplyIsOutstandingWaitsForIt)
{
  const StructHeldReplyCase &sCase = GetParam();
  Identify();
  // 0 means that nothing is held yet. Only the first match is held: the capture mode query comes
  // again with the second stream and then needs its normal answer, or the test would stall.
  uint32_t uiHeldId = 0;
  // Used only to learn the message's identifier; the empty return leaves the answer to fnReply. It
  // has to be asked before fnReply, which compares with the identifier noted here.
  clPeer.fnRawReply = [&](const QString &clstrText, uint32_t uiId)
  {
    if (clstrText == sCase.clstrHeld && uiHeldId == 0)
      uiHeldId = uiId;
    return QByteArray();
  };
  clPeer.fnReply = [&](const QString &clstrText) -> std::optional<QByteArray>
  {
    // An empty reply keeps the peer silent, while nullopt lets it answer as usual. Comparing the
    // identifier as well as the text singles out the one held message.
    if (clstrText == sCase.clstrHeld && clPeer.MessageIds().last() == uiHeldId)
      return QByteArray();
    return std::nullopt;
  };
  const StructZynRecordCfg sFirst = TestJob(clEvents);
  ASSERT_TRUE(clThread.Add_Job(&sFirst, 100));
  ASSERT_TRUE(WaitUntil([&] { return uiHeldId != 0; }));
  // Taken once the held message has arrived, so any message sent after it raises the count.
  const qsizetype iSent = clPeer.Texts().size();
  const StructZynRecordCfg sSecond = TestJob(clEvents, 1000000000, 20);
  ASSERT_TRUE(clThread.Add_Job(&sSecond, 101));
  // Ending the first job makes the thread plan the second one while the reply is still
  // outstanding, which is the situation under test.
  clThread.Stop_Job(100);
  SpinFor(300);
  EXPECT_EQ(clPeer.Texts().size(), iSent) << "nothing is sent while a reply is outstanding";
  clPeer.ClearTexts();

  // Cleared before the late reply goes out, since that reply sets the thread going again and the
  // flag could otherwise be set and then wiped.
  clThread.bSteady = false;
  // A HiSLIP message of type 7 (DataEnd) with the held message's identifier, so the thread can
  // match the late reply to its request.
  clPeer.SendOnSync(CScriptedHiSlipPeer::Message(7, 0, uiHeldId, sCase.clLateReply));
  ASSERT_TRUE(WaitUntil([&] { return clThread.bSteady.load(); }))
      << clPeer.Texts().join(QLatin1String("|")).toStdString();
  // The first stream's samples were dropped when the step was planned, so the
  // stream restarts under a new identifier whatever else changed.
  QStringList lstExpected = {Cmd(":SYSTem:ABORt"), Cmd(":SYSTem:FLUSh"), Cmd(":INPut:ATTenuator 20")};
  // Identifier 3, where the same change of attenuation without an outstanding reply leads to 2:
  // here the identifier moves on twice.
  lstExpected << StreamStart(3);
  EXPECT_EQ(clPeer.Texts(), lstExpected);
  EXPECT_EQ(clEvents.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SdrHeldReplyTest,
    ::testing::Values(StructHeldReplyCase{"CaptureMode", Query(":SYSTem:CAPTure:MODE?"), "STREAMING\n"},
                      StructHeldReplyCase{"StreamStart", Cmd(":TRACe:STReam:STARt 1"), "0,\"No error\"\n"}),
    [](const auto &sInfo) { return std::string(sInfo.param.pszName); });

TEST_F(SdrThreadTest, ReceiverWithShiftTunesInWholeMegahertz)
{
  clPeer.sOptions.clIdentity = "ThinkRF,R5500-427,SN0042,1.7.1";
  clPeer.sOptions.llShiftMin = -62500000;
  clPeer.sOptions.llShiftMax = 62500000;
  Identify();
  RunJob(TestJob(clEvents, 2400500001LL, 10, 2), 100);
  const QStringList lstTexts = clPeer.Texts();
  EXPECT_TRUE(lstTexts.contains(Cmd(":INPut:ATTenuator:VARiable 10")));
  EXPECT_TRUE(lstTexts.contains(Cmd(":INPut:GAIN 1 1;:INPut:GAIN 2 1")));
  EXPECT_FALSE(lstTexts.join(QString()).contains(QLatin1String(":INPut:GAIN:HDR")));
  // The job asks for 2400500001 Hz. The receiver is tuned to the whole megahertz 2401000000 and
  // the shift makes up the rest: 2401000000 - 2400500001 = 499999. It is positive because the
  // wanted frequency lies below the tuned one.
  EXPECT_TRUE(lstTexts.contains(Cmd(":SENSe:FREQuency:CENTer 2401000000")));
  EXPECT_TRUE(lstTexts.contains(Cmd(":SENSe:FREQuency:SHIFt 499999")));
}

TEST_F(SdrThreadTest, HdrJobSetsTheHdrGain)
{
  // A R55x0-408 has no stage gains: only the HDR gain can serve its HDR jobs.
  Identify();
  // Has to be set before the job is added, because the thread plans from it.
  clThread.sPlan.iInputMode = 3;
  RunJob(TestJob(clEvents, 1000000000, 0, 5, 4), 100);
  const QStringList lstTexts = clPeer.Texts();
  EXPECT_TRUE(lstTexts.contains(Cmd(":INPut:MODE HDR")));
  EXPECT_TRUE(lstTexts.contains(Cmd(":INPut:GAIN:HDR 5")));
  // The blank after GAIN matters: it matches the stage gain command but not ":INPut:GAIN:HDR 5",
  // which has to be there.
  EXPECT_FALSE(lstTexts.join(QString()).contains(QLatin1String(":INPut:GAIN 1")));
  // HDR data always comes in 24 bits: no data-size command.
  EXPECT_FALSE(lstTexts.join(QString()).contains(QLatin1String("DATA:SIZE")));
  EXPECT_EQ(clEvents.Count(), 0);
}

TEST_F(SdrThreadTest, UnlockedReceiverIsAskedAgain)
{
  clPeer.sOptions.iUnlockedLockQueries = 3;
  Identify();
  RunJob(TestJob(clEvents), 100);
  // Three unlocked answers, then one good answer to each of the two lock queries: 3 + 2 = 5.
  EXPECT_EQ(clPeer.Texts().filter(QLatin1String(":SENSe:LOCK:")).size(), 5);
  EXPECT_EQ(clEvents.Count(), 0);
}

TEST_F(SdrThreadTest, ReceiverThatNeverLocksEndsTheJob)
{
  // Far more refusals than the thread has patience for: it gives up after asking for the reference
  // lock ten times, and the stream is never started.
  clPeer.sOptions.iUnlockedLockQueries = 1000;
  Identify();
  const StructZynRecordCfg sJob = TestJob(clEvents);
  ASSERT_TRUE(clThread.Add_Job(&sJob, 100));
  ExpectOneEvent(ZynDriver_GeneralError, "Device return error");
  EXPECT_EQ(clPeer.Texts().filter(QLatin1String(":SENSe:LOCK:REFerence?")).size(), 10);
}

TEST_F(SdrThreadTest, CommandThatCanNotBeSentEndsTheJob)
{
  // A R55x0-308 has no attenuator command.
  clPeer.sOptions.clIdentity = "ThinkRF,R5500-308,SN0308,1.7.1";
  Identify();
  // The attenuation of 10 has no command on this model, so the job fails in the driver itself and
  // not through a reply, hence a different code and text than for a device error.
  const StructZynRecordCfg sJob = TestJob(clEvents, 1000000000, 10);
  ASSERT_TRUE(clThread.Add_Job(&sJob, 100));
  ExpectOneEvent(ZynDriver_RecordFailed, "thinkRF: Failed to configure device");
  // The next job is served.
  const StructZynRecordCfg sNext = TestJob(clEvents, 1000000000, ZYN_VALUE_NONE);
  RunJob(sNext, 101);
  EXPECT_EQ(clEvents.Count(), 1);
}

// --- job handling ---

TEST_F(SdrThreadTest, JobsNeedADescriptorAndARunningThread)
{
  const StructZynRecordCfg sJob = TestJob(clEvents);
  EXPECT_FALSE(clThread.Add_Job(&sJob, 1)) << "not started";
  StartThread();
  // An identification is accepted without a descriptor, since its result is what the descriptor is
  // made from; a measuring job is not.
  EXPECT_FALSE(clThread.Add_Job(&sJob, 1)) << "no descriptor yet";
  ASSERT_TRUE(clThread.Set_Device(TestDevice()));
  EXPECT_TRUE(clThread.Add_Job(&sJob, 1));
}

TEST_F(SdrThreadTest, StopNotifiesQueuedAndCurrentJobsWithoutText)
{
  Identify();
  RunJob(TestJob(clEvents), 100);
  for (int lHandle : {101, 102, 103})
  {
    const StructZynRecordCfg sJob = TestJob(clEvents);
    ASSERT_TRUE(clThread.Add_Job(&sJob, lHandle));
  }
  // The events are read right after this call without waiting, so Stop has to deliver them before
  // it returns: one for the streaming job and three for the queued ones.
  clThread.Stop(true);
  const QList<StructSeenEvent> lstEvents = clEvents.Events();
  ASSERT_EQ(lstEvents.size(), 4);
  QList<int> lstHandles;
  for (const StructSeenEvent &sEvent : lstEvents)
  {
    EXPECT_EQ(sEvent.iCode, ZynDriver_RecordFailed);
    EXPECT_FALSE(sEvent.bText);
    lstHandles << sEvent.iHandle;
  }
  // The order in which the jobs are notified is left open; only the set of handles counts.
  std::sort(lstHandles.begin(), lstHandles.end());
  EXPECT_EQ(lstHandles, (QList<int>{100, 101, 102, 103}));
  EXPECT_EQ(clThread.Context(), nullptr);
}

// A job ended on request gives no event, whether it streams or still waits in the queue. This
// differs from stopping the thread with jobs left, which notifies each of them.
TEST_F(SdrThreadTest, StopRequestsEndJobsSilently)
{
  Identify();
  RunJob(TestJob(clEvents), 100);
  const StructZynRecordCfg sJob = TestJob(clEvents);
  ASSERT_TRUE(clThread.Add_Job(&sJob, 101));
  ASSERT_TRUE(clThread.Add_Job(&sJob, 102));
  clThread.Stop_Job(999); // unknown: nothing happens
  clThread.Stop_Job(0);   // all of them
  clThread.Stop(true);    // nothing left to notify
  EXPECT_EQ(clEvents.Count(), 0);
}

TEST_F(SdrThreadTest, IdleConnectionIsClosedAfterTheLastJob)
{
  Identify();
  RunJob(TestJob(clEvents), 100);
  clThread.Stop_Job(100);
  ASSERT_TRUE(WaitUntil([&] { return clPeer.OpenConnections() == 0; }, 10000));
  // Both commands go in one message without an error query, so there is no reply to wait for
  // before the connection closes.
  EXPECT_EQ(clPeer.Texts().last(), QStringLiteral(":SYSTem:ABORt;:SYSTem:FLUSh"));
  EXPECT_EQ(clEvents.Count(), 0);
}

// --- failures ---

TEST_F(SdrThreadTest, CommandErrorEndsTheJob)
{
  Identify();
  // Installed after the identification, so only the job meets the error. Any setting can be
  // refused this way: the number at the start of the reply is not 0, and the job ends.
  clPeer.fnReply = [](const QString &clstrText) -> std::optional<QByteArray>
  {
    if (clstrText.startsWith(QLatin1String(":INPut:ATTenuator")))
      return QByteArray("-221,\"Settings conflict\"\n");
    return std::nullopt;
  };
  const StructZynRecordCfg sJob = TestJob(clEvents);
  ASSERT_TRUE(clThread.Add_Job(&sJob, 100));
  ExpectOneEvent(ZynDriver_GeneralError, "Device return error");
}

TEST_F(SdrThreadTest, SilentReceiverEndsTheJob)
{
  Identify();
  clPeer.fnReply = [](const QString &clstrText) -> std::optional<QByteArray>
  {
    // An empty reply means silence on an open connection. The job therefore ends with the text for
    // a missing response and not with the one for a lost connection.
    if (clstrText.startsWith(QLatin1String(":SENSe:DECimation")))
      return QByteArray();
    return std::nullopt;
  };
  const StructZynRecordCfg sJob = TestJob(clEvents);
  ASSERT_TRUE(clThread.Add_Job(&sJob, 100));
  ExpectOneEvent(ZynDriver_NoResponse, "No response from device");
}

// A reply that arrived in time is not a missing reply because the device
// thread only gets to it after its deadline (a busy machine): the job goes on.
TEST_F(SdrThreadTest, ReplyThatArrivedInTimeCountsWhenTheThreadWasHeldUp)
{
  Identify();
  const QString clstrHeld = Cmd(":OUTput:MODE DIGitizer");
  uint32_t uiHeldId = 0;
  clPeer.fnRawReply = [&](const QString &clstrText, uint32_t uiId)
  {
    if (clstrText == clstrHeld)
      uiHeldId = uiId;
    return QByteArray();
  };
  clPeer.fnReply = [&](const QString &clstrText) -> std::optional<QByteArray>
  {
    if (clstrText == clstrHeld)
      return QByteArray();
    return std::nullopt;
  };
  const StructZynRecordCfg sJob = TestJob(clEvents);
  ASSERT_TRUE(clThread.Add_Job(&sJob, 100));
  ASSERT_TRUE(WaitUntil([&] { return uiHeldId != 0; }));

  // Held up well past the deadline; the reply comes at once meanwhile.
  clThread.iBusyMs = 4000;
  // Wakes the thread so that it enters the busy phase set just above; the duration has to be in
  // place first.
  clThread.Context()->evtThread.SetEvent(ThreadEvent_Data);
  ASSERT_TRUE(WaitUntil([&] { return clThread.bBusy.load(); }));
  // Sent only once the thread is known to be busy, so the reply waits in the socket and is first
  // seen after its deadline has passed.
  clPeer.SendOnSync(CScriptedHiSlipPeer::Message(7, 0, uiHeldId, "0,\"No error\"\n"));
  ASSERT_TRUE(WaitUntil([&] { return !clThread.bBusy.load(); }, 10000));

  ASSERT_TRUE(
      WaitUntil([&] { return clPeer.Streaming() && clPeer.Texts().endsWith(Query(":SYSTem:CAPTure:MODE?")); }))
      << clPeer.Texts().join(QLatin1String("|")).toStdString();
  SpinFor(300);
  EXPECT_EQ(clEvents.Count(), 0) << (clEvents.Count() ? clEvents.Events()[0].clstrText.toStdString() : "");
}

// A failed identification has to report its end like a good one, or whoever waits for the search
// would hang. The failure shows in the time of -1.
TEST_F(SdrThreadTest, SilentReceiverEndsTheIdentification)
{
  clPeer.fnReply = [](const QString &clstrText) -> std::optional<QByteArray>
  {
    if (clstrText.contains(QLatin1String("DECimation? MAX")))
      return QByteArray();
    return std::nullopt;
  };
  StartThread();
  const StructZynRecordCfg sRequest = IdentifyRequest();
  ASSERT_TRUE(clThread.Add_Job(&sRequest, 1));
  ASSERT_TRUE(WaitUntil([&] { return clThread.iSearchEnds == 1; }));
  StructSdrIdentity sIdentity;
  ASSERT_TRUE(clThread.Get_Identity(sIdentity));
  EXPECT_EQ(sIdentity.tIdentified, -1);
  ASSERT_TRUE(WaitUntil([&] { return clPeer.OpenConnections() == 0; }));
  // Not identifying any more: the receiver is told to stop before the close.
  EXPECT_EQ(clPeer.Texts().last(), QStringLiteral(":SYSTem:ABORt;:SYSTem:FLUSh"));
}

struct StructHandshakeCase
{
  const char *pszName;
  uint16_t usVersion;
  uint8_t ucControl;
  uint32_t uiVendor;
  int iCode;
  const char *pszText; // null: the job streams
};

class SdrHandshakeTest : public SdrThreadTest, public ::testing::WithParamInterface<StructHandshakeCase>
{
};

TEST_P(SdrHandshakeTest, ServerVersionAndVendorDecide)
{
  const StructHandshakeCase &sCase = GetParam();
  Identify();
  // Changed after Identify, so the identification runs with the defaults and only the job's
  // connection meets these values.
  clPeer.sOptions.usServerVersion = sCase.usVersion;
  clPeer.sOptions.ucInitializeControl = sCase.ucControl;
  clPeer.sOptions.uiAsyncVendor = sCase.uiVendor;
  if (!sCase.pszText)
  {
    RunJob(TestJob(clEvents), 100);
    EXPECT_EQ(clEvents.Count(), 0);
    return;
  }
  const StructZynRecordCfg sJob = TestJob(clEvents);
  ASSERT_TRUE(clThread.Add_Job(&sJob, 100));
  ExpectOneEvent(sCase.iCode, sCase.pszText);
  // The refusal falls during the handshake, so no command or query may have reached the receiver.
  EXPECT_TRUE(clPeer.Texts().isEmpty());
}

// The first three cases differ in one value each: from an accepted 0x0200 with control 0, either
// version 0x0201 or control 2 is enough for a refusal.
INSTANTIATE_TEST_SUITE_P(
    Handshake, SdrHandshakeTest,
    ::testing::Values(
        StructHandshakeCase{"v0200", 0x0200, 0, 0x5246, 0, nullptr},
        StructHandshakeCase{"v0201", 0x0201, 0, 0x5246, ZynDriver_DeviceIncompatible, "Incompatible device"},
        StructHandshakeCase{"v0200encrypted", 0x0200, 2, 0x5246, ZynDriver_DeviceIncompatible, "Incompatible device"},
        // Accepted but never ready: the 5 s limit of the handshake ends it.
        StructHandshakeCase{"v0100encrypted", 0x0100, 2, 0x5246, ZynDriver_NoResponse, "Lost TCP connection"},
        StructHandshakeCase{"vendor", 0x0100, 0, 0x4142, ZynDriver_DeviceIncompatible, "Incompatible device"}),
    [](const auto &sInfo) { return std::string(sInfo.param.pszName); });

TEST_F(SdrThreadTest, FatalErrorEndsTheJob)
{
  Identify();
  // Puts a whole message in place of the normal reply. Type 2 is HiSLIP's fatal error, which ends
  // the job with the same code and text as a command error.
  clPeer.fnRawReply = [](const QString &clstrText, uint32_t) -> QByteArray
  {
    if (clstrText.startsWith(QLatin1String("*IDN?")))
      return CScriptedHiSlipPeer::Message(2, 0, 0, "Receiver on fire");
    return QByteArray();
  };
  const StructZynRecordCfg sJob = TestJob(clEvents);
  ASSERT_TRUE(clThread.Add_Job(&sJob, 100));
  ExpectOneEvent(ZynDriver_GeneralError, "Device return error");
}

TEST_F(SdrThreadTest, GarbledRepliesReconnectThenEndTheJob)
{
  Identify();
  for (int iCase = 0; iCase < 2; ++iCase)
  {
    SCOPED_TRACE(iCase == 0 ? "wrong prologue" : "payload too large");
    // Captures the case by value, because the peer keeps the function beyond this statement and
    // calls it later.
    clPeer.fnRawReply = [iCase](const QString &clstrText, uint32_t uiId) -> QByteArray
    {
      if (!clstrText.startsWith(QLatin1String("*IDN?")))
        return QByteArray();
      // HiSLIP messages start with "HS"; the swapped letters make the header invalid although the
      // rest of the message is well formed.
      if (iCase == 0)
        return CScriptedHiSlipPeer::Message(7, 0, uiId, "ThinkRF\n", "SH");
      // A header that announces 2 MiB: refused at once, never waited for.
      QByteArray clHeader = CScriptedHiSlipPeer::Message(7, 0, uiId, QByteArray());
      // The payload length fills the last 8 of the header's 16 bytes, highest byte first. Byte 13
      // counts units of 65536, so 0x20 gives 32 x 65536 = 2097152 bytes.
      clHeader[13] = 0x20;
      return clHeader;
    };
    // Read anew in each pass, since the connections of the pass before are already counted.
    const int iSync = clPeer.Connections('S');
    const StructZynRecordCfg sJob = TestJob(clEvents);
    ASSERT_TRUE(clThread.Add_Job(&sJob, 100 + iCase));
    ASSERT_TRUE(WaitForEvents(iCase + 1));
    const StructSeenEvent sEvent = clEvents.Events().last();
    EXPECT_EQ(sEvent.iCode, ZynDriver_NoResponse);
    EXPECT_EQ(sEvent.clstrText, QStringLiteral("Lost TCP connection"));
    // The first connection and three reconnects.
    EXPECT_EQ(clPeer.Connections('S') - iSync, 4);
  }
}

TEST_F(SdrThreadTest, ClosedConnectionEndsTheJob)
{
  Identify();
  clPeer.fnRawReply = [this](const QString &clstrText, uint32_t) -> QByteArray
  {
    // Queued, so the connections close only after the peer has finished with the current message
    // and not underneath it. A new connection that gets as far as this command is closed too, so
    // reconnecting can not save the job.
    if (clstrText.startsWith(QLatin1String(":OUTput:MODE")))
      QMetaObject::invokeMethod(
          &clPeer, [this] { clPeer.CloseAll(); }, Qt::QueuedConnection);
    return QByteArray();
  };
  const StructZynRecordCfg sJob = TestJob(clEvents);
  ASSERT_TRUE(clThread.Add_Job(&sJob, 100));
  ExpectOneEvent(ZynDriver_NoResponse, "Lost TCP connection");
}

TEST_F(SdrThreadTest, DataStreamThatStopsLosesTheReceiver)
{
  Identify();
  RunJob(TestJob(clEvents), 100);
  SpinFor(300);
  EXPECT_EQ(clEvents.Count(), 0);
  // Only the samples stop while the connections stay open, so the loss can be noticed by the
  // missing data alone.
  clPeer.SetStreamData(false);
  ExpectOneEvent(ZynDriver_UnknownDriverHandle, "thinkRF: SDR lost");
  EXPECT_TRUE(WaitUntil([&] { return clThread.iSdrLost == 1; }));
}

// Samples that wait in the socket while the device thread is held up show
// that the receiver still streams.
TEST_F(SdrThreadTest, StreamThatWaitsInTheSocketKeepsTheReceiver)
{
  Identify();
  RunJob(TestJob(clEvents), 100);
  // Longer than the 1000 ms without data that count as a lost receiver, so the job survives only
  // if the samples waiting in the socket are taken into account.
  clThread.iBusyMs = 2500;
  clThread.Context()->evtThread.SetEvent(ThreadEvent_Data);
  ASSERT_TRUE(WaitUntil([&] { return clThread.bBusy.load(); }));
  ASSERT_TRUE(WaitUntil([&] { return !clThread.bBusy.load(); }, 10000));
  // Leaves time for the check that runs once a second to come round after the thread is free
  // again.
  SpinFor(1500);
  EXPECT_EQ(clEvents.Count(), 0) << (clEvents.Count() ? clEvents.Events()[0].clstrText.toStdString() : "");
  EXPECT_EQ(clThread.iSdrLost, 0);
}

TEST_F(SdrThreadTest, UnknownStreamReconnectsOnlyTheDataChannel)
{
  Identify();
  RunJob(TestJob(clEvents), 100);
  const int iData = clPeer.Connections('D');
  const int iSync = clPeer.Connections('S');
  // A packet with a stream identifier that does not belong to the job. The thread answers by
  // replacing the data connection, while the command connection and the job stay as they are.
  clPeer.SendOnData(CScriptedHiSlipPeer::VrtPacket(1, 0x90000007u, {0, 0}));
  ASSERT_TRUE(WaitUntil([&] { return clPeer.Connections('D') == iData + 1; }));
  SpinFor(1500);
  EXPECT_EQ(clPeer.Connections('S'), iSync);
  EXPECT_EQ(clEvents.Count(), 0) << "the job streams on";
}
} // namespace
} // namespace test_sdr_thread_cpp
