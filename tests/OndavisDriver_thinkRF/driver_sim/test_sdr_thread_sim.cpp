// The ThinkRF device thread against the receiver simulator: a simulated
// R55x0-408 is identified and programmed with exactly the SCPI sequences the
// driver is meant to send (compared with the simulator's log), and each of the
// simulator's fault switches ends in its event code and text, never in a hang.
#include "SdrThreadTestSupport.h"
#include "ThinkRfSimulator.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_sdr_thread_sim_cpp
{

namespace
{
QString Cmd(const QString &clstrCommand)
{
  return clstrCommand + QLatin1String(";:SYSTem:ERRor::NEXT?\n");
}

QString Query(const char *pszQuery)
{
  return QString::fromLatin1(pszQuery) + QLatin1Char('\n');
}

StructThinkRfSimOptions SimOptions()
{
  StructThinkRfSimOptions sOptions;
  sOptions.eModel = SimModel_408;
  sOptions.clstrSerial = QStringLiteral("SIM0408");
  sOptions.clstrFirmware = QStringLiteral("1.7.1");
  sOptions.uiMaxSamplesPerSecond = 2000000; // enough to stream, easy on a busy machine
  return sOptions;
}

class SdrThreadSimTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_EQ(clSim.Start(), QString());
    clThread.sPlan = TestPlan();
    ASSERT_TRUE(clThread.Start(clSim.DeviceAddress()));
  }

  // An identification request as the handling thread sends it; true when the
  // receiver was identified.
  bool Identify()
  {
    const int iEnds = clThread.iSearchEnds;
    const StructZynRecordCfg sRequest = IdentifyRequest();
    if (!clThread.Add_Job(&sRequest, 1) || !WaitUntil([&] { return clThread.iSearchEnds > iEnds; }))
      return false;
    StructSdrIdentity sIdentity;
    return clThread.Get_Identity(sIdentity) && sIdentity.tIdentified > 0 &&
           clThread.Set_Device(TestDevice(sIdentity.llShiftMin != sIdentity.llShiftMax ? 1 : 10));
  }

  // Polls the simulator while the test thread's event loop runs (the device
  // thread's watchdog timer lives there).
  bool WaitSim(const std::function<bool(const StructSimSnapshot &)> &fnDone, int iTimeOutMs)
  {
    return WaitUntil([&] { return fnDone(clSim.Snapshot()); }, iTimeOutMs);
  }

  // Waits until the receiver streams with this identifier and the driver has
  // finished programming it (clThread.bSteady is cleared before the job).
  bool WaitStreaming(uint32_t uiStreamStartId)
  {
    return WaitUntil([&] { return clThread.bSteady.load(); }) &&
           WaitSim([&](const StructSimSnapshot &sSnapshot)
                   { return sSnapshot.bStreaming && sSnapshot.uiStreamStartId == uiStreamStartId; },
                   20000) &&
           WaitUntil([&] { return clSim.ScpiTexts().endsWith(Query(":SYSTem:CAPTure:MODE?")); });
  }

  CThinkRfSimulator clSim{SimOptions()};
  CJobEvents clEvents;
  QTestSdrThread clThread;
};

TEST_F(SdrThreadSimTest, IdentifiesTheReceiverWithTheQueriesOfTheSequence)
{
  ASSERT_TRUE(Identify());
  const QStringList lstExpected = {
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
  EXPECT_EQ(clSim.ScpiTexts(), lstExpected);

  StructSdrIdentity sIdentity;
  ASSERT_TRUE(clThread.Get_Identity(sIdentity));
  const StructSimModelCaps sCaps = ThinkRfSim::ModelCaps(SimModel_408);
  EXPECT_EQ(sIdentity.iModel, Model_R55x0_408);
  EXPECT_EQ(sIdentity.clstrSerial, QStringLiteral("SIM0408"));
  EXPECT_EQ(sIdentity.uiFirmware, 0x01070100u);
  EXPECT_EQ(sIdentity.llCenterMin, sCaps.llCentreMinHz);
  EXPECT_EQ(sIdentity.llCenterMax, sCaps.llCentreMaxHz);
  EXPECT_EQ(sIdentity.llShiftMin, sCaps.llShiftMinHz);
  EXPECT_EQ(sIdentity.llShiftMax, sCaps.llShiftMaxHz);
  EXPECT_EQ(sIdentity.llDecimationMin, sCaps.iDecimationMin);
  EXPECT_EQ(sIdentity.llDecimationMax, sCaps.iDecimationMax);
  EXPECT_EQ(sIdentity.iHdrGainMin, sCaps.iHdrGainMin);
  EXPECT_EQ(sIdentity.iHdrGainMax, sCaps.iHdrGainMax);
  EXPECT_EQ(sIdentity.ucDataSizeMin, sCaps.iDataSizeMin);
  EXPECT_EQ(sIdentity.ucDataSizeMax, sCaps.iDataSizeMax);
  EXPECT_TRUE(WaitSim([](const StructSimSnapshot &s) { return s.uiSessionsOpen == 0; }, 10000))
      << "an identification closes its session";
}

TEST_F(SdrThreadSimTest, ProgramsAJobAndSendsOnlyTheUpdateOfOneSetting)
{
  ASSERT_TRUE(Identify());
  const qsizetype iIdentification = clSim.ScpiTexts().size();
  const StructZynRecordCfg sFirst = TestJob(clEvents, 2400000000LL, 10);
  clThread.bSteady = false;
  ASSERT_TRUE(clThread.Add_Job(&sFirst, 100));
  ASSERT_TRUE(WaitStreaming(1));

  const QStringList lstProgram = {
      Query(":SYSTem:COMMunicate:HISLip:SESSion?"),
      Cmd("*CLS"),
      Query("*IDN?"),
      Query(":SYSTem:LOCK:REQuest? ACQuisition"),
      Cmd(":SYSTem:ABORt"),
      Cmd(":SYSTem:FLUSh"),
      Cmd(":OUTput:MODE DIGitizer"),
      Cmd(":SOURce:REFerence:PLL INT"),
      Cmd(":INPut:MODE SH"),
      Cmd(":SENSe:DECimation 8"),
      Cmd(":SOURce:DIGital:DATA:SIZE 16"),
      Cmd(":INPut:ATTenuator 10"),
      Cmd(":SENSe:FREQuency:CENTer 2400000000"),
      Cmd(":SENSe:FREQuency:SHIFt 0"),
      Query(":SENSe:LOCK:REFerence?"),
      Query(":SENSe:LOCK:RF?"),
      Cmd(":TRACe:STReam:STARt 1"),
      Query(":SYSTem:CAPTure:MODE?"),
  };
  EXPECT_EQ(clSim.ScpiTexts().mid(iIdentification), lstProgram);
  StructSimSnapshot sSnapshot = clSim.Snapshot();
  EXPECT_EQ(sSnapshot.llCentreHz, 2400000000LL);
  EXPECT_EQ(sSnapshot.iDecimation, 8);
  EXPECT_EQ(sSnapshot.iInputMode, 1);
  EXPECT_EQ(sSnapshot.iAttenuator, 10);
  EXPECT_EQ(sSnapshot.iDataSize, 16);

  // The same job again: nothing to send, the stream runs on.
  const qsizetype iFirst = clSim.ScpiTexts().size();
  const StructZynRecordCfg sSame = TestJob(clEvents, 2400000000LL, 10);
  ASSERT_TRUE(clThread.Add_Job(&sSame, 101));
  clThread.Stop_Job(100);
  SpinFor(500);
  EXPECT_EQ(clSim.ScpiTexts().size(), iFirst);

  // Another attenuator: the stream is restarted around its one command.
  const StructZynRecordCfg sOther = TestJob(clEvents, 2400000000LL, 20);
  clThread.bSteady = false;
  ASSERT_TRUE(clThread.Add_Job(&sOther, 102));
  clThread.Stop_Job(101);
  ASSERT_TRUE(WaitStreaming(2)) << clSim.ScpiTexts().mid(iFirst).join(QLatin1Char('|')).toStdString() << " events "
                                << clEvents.Count();
  const QStringList lstUpdate = {
      Cmd(":SYSTem:ABORt"),           Cmd(":SYSTem:FLUSh"),
      Cmd(":INPut:ATTenuator 20"),    Query(":SENSe:LOCK:REFerence?"),
      Query(":SENSe:LOCK:RF?"),       Cmd(":TRACe:STReam:STARt 2"),
      Query(":SYSTem:CAPTure:MODE?"),
  };
  EXPECT_EQ(clSim.ScpiTexts().mid(iFirst), lstUpdate);
  EXPECT_EQ(clSim.Snapshot().iAttenuator, 20);
  EXPECT_EQ(clEvents.Count(), 0);

  // Without a job the stream is stopped and the session closed.
  clThread.Stop_Job(102);
  EXPECT_TRUE(WaitSim([](const StructSimSnapshot &s) { return !s.bStreaming && s.uiSessionsOpen == 0; }, 20000));
  EXPECT_EQ(clSim.ScpiTexts().last(), QStringLiteral(":SYSTem:ABORt;:SYSTem:FLUSh"));
  EXPECT_EQ(clEvents.Count(), 0);
}

TEST_F(SdrThreadSimTest, HdrJobReachesTheHdrGain)
{
  ASSERT_TRUE(Identify());
  const qsizetype iIdentification = clSim.ScpiTexts().size();
  clThread.sPlan.iInputMode = 3;
  clThread.sPlan.iDecimation = 1;
  clThread.sPlan.iDataSize = 24;
  clThread.sPlan.ullSampleRateHz = 325000;
  const StructZynRecordCfg sJob = TestJob(clEvents, 100000000, 0, 12, 4);
  clThread.bSteady = false;
  ASSERT_TRUE(clThread.Add_Job(&sJob, 100));
  ASSERT_TRUE(WaitStreaming(1));
  const QStringList lstUpdate = clSim.ScpiTexts().mid(iIdentification + 8);
  EXPECT_EQ(lstUpdate.mid(0, 6),
            (QStringList{Cmd(":INPut:MODE HDR"), Cmd(":SENSe:DECimation 1"), Cmd(":INPut:ATTenuator 0"),
                         Cmd(":INPut:GAIN:HDR 12"), Cmd(":SENSe:FREQuency:CENTer 100000000"),
                         Cmd(":SENSe:FREQuency:SHIFt 0")}));
  const StructSimSnapshot sSnapshot = clSim.Snapshot();
  EXPECT_EQ(sSnapshot.iInputMode, 3);
  EXPECT_EQ(sSnapshot.iHdrGain, 12);
  EXPECT_EQ(clEvents.Count(), 0);
}

struct StructFaultCase
{
  const char *pszName;
  uint32_t uiFault;
  int iAfterIdentification; // SCPI messages of the job before the fault hits
  int iCode;
  const char *pszText;
};

class SdrThreadSimFaultTest : public SdrThreadSimTest, public ::testing::WithParamInterface<StructFaultCase>
{
};

TEST_P(SdrThreadSimFaultTest, JobEndsWithItsEvent)
{
  const StructFaultCase &sCase = GetParam();
  ASSERT_TRUE(Identify());
  const uint32_t uiMessages = uint32_t(clSim.ScpiTexts().size());
  clSim.SetFaults(sCase.uiFault, uiMessages + uint32_t(sCase.iAfterIdentification), 20);
  const StructZynRecordCfg sJob = TestJob(clEvents);
  ASSERT_TRUE(clThread.Add_Job(&sJob, 100));
  ASSERT_TRUE(WaitUntil([&] { return clEvents.Count() > 0; }, 30000)) << "no event";
  SpinFor(200);
  const QList<StructSeenEvent> lstEvents = clEvents.Events();
  ASSERT_EQ(lstEvents.size(), 1);
  EXPECT_EQ(lstEvents[0].iHandle, 100);
  EXPECT_EQ(lstEvents[0].iCode, sCase.iCode);
  EXPECT_EQ(lstEvents[0].clstrText, QString::fromLatin1(sCase.pszText));
  if (sCase.uiFault == SimFault_DropData)
  {
    EXPECT_TRUE(WaitUntil([&] { return clThread.iSdrLost == 1; }));
  }
  // Everything is closed and the thread serves the next request.
  EXPECT_TRUE(WaitSim([](const StructSimSnapshot &s) { return s.uiSessionsOpen == 0; }, 20000));
  clSim.SetFaults(SimFault_None);
  const StructZynRecordCfg sNext = TestJob(clEvents);
  ASSERT_TRUE(clThread.Add_Job(&sNext, 101));
  EXPECT_TRUE(WaitSim([](const StructSimSnapshot &s) { return s.bStreaming; }, 20000));
  SpinFor(200);
  EXPECT_EQ(clEvents.Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SdrThreadSimFaultTest,
    ::testing::Values(
        StructFaultCase{"BadPrologue", SimFault_BadPrologue, 3, ZynDriver_NoResponse, "Lost TCP connection"},
        StructFaultCase{"WrongVersion", SimFault_WrongVersion, 0, ZynDriver_DeviceIncompatible, "Incompatible device"},
        StructFaultCase{"FatalError", SimFault_FatalError, 5, ZynDriver_GeneralError, "Device return error"},
        StructFaultCase{"Silence", SimFault_Silence, 9, ZynDriver_NoResponse, "No response from device"},
        StructFaultCase{"DropData", SimFault_DropData, 0, ZynDriver_UnknownDriverHandle, "thinkRF: SDR lost"},
        StructFaultCase{"CloseSocket", SimFault_CloseSocket, 6, ZynDriver_NoResponse, "Lost TCP connection"}),
    [](const auto &sInfo) { return std::string(sInfo.param.pszName); });

struct StructSearchFaultCase
{
  const char *pszName;
  uint32_t uiFault;
  uint32_t uiAfter;
};

class SdrThreadSimSearchFaultTest : public SdrThreadSimTest, public ::testing::WithParamInterface<StructSearchFaultCase>
{
};

TEST_P(SdrThreadSimSearchFaultTest, IdentificationEndsUnidentified)
{
  const StructSearchFaultCase &sCase = GetParam();
  clSim.SetFaults(sCase.uiFault, sCase.uiAfter);
  const StructZynRecordCfg sRequest = IdentifyRequest();
  ASSERT_TRUE(clThread.Add_Job(&sRequest, 1));
  ASSERT_TRUE(WaitUntil([&] { return clThread.iSearchEnds == 1; }, 30000));
  StructSdrIdentity sIdentity;
  ASSERT_TRUE(clThread.Get_Identity(sIdentity));
  EXPECT_EQ(sIdentity.tIdentified, -1);
  EXPECT_TRUE(WaitSim([](const StructSimSnapshot &s) { return s.uiSessionsOpen == 0; }, 20000));
  SpinFor(200);
  EXPECT_EQ(clThread.iSearchEnds, 1) << "one answer per request";
}

INSTANTIATE_TEST_SUITE_P(SearchFaults, SdrThreadSimSearchFaultTest,
                         ::testing::Values(StructSearchFaultCase{"BadPrologue", SimFault_BadPrologue, 0},
                                           StructSearchFaultCase{"WrongVersion", SimFault_WrongVersion, 0},
                                           StructSearchFaultCase{"FatalError", SimFault_FatalError, 2},
                                           StructSearchFaultCase{"Silence", SimFault_Silence, 4},
                                           StructSearchFaultCase{"CloseSocket", SimFault_CloseSocket, 3}),
                         [](const auto &sInfo) { return std::string(sInfo.param.pszName); });
} // namespace
} // namespace test_sdr_thread_sim_cpp
