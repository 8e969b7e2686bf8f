// The simulator's pieces without sockets: the SCPI receiver, the HiSLIP and
// VITA-49 framing and the signal source.
#include "HiSlipWire.h"
#include "ScpiReceiver.h"
#include "SimSignalSource.h"
#include "VitaWire.h"
#include "VrtTestTools.h"

#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_sim_scpi_cpp
{

namespace
{
constexpr uint16_t Session1 = 1;
constexpr uint16_t Session2 = 2;

StructThinkRfSimOptions Options(EnumSimModel eModel, const char *pszFirmware = "1.7.1")
{
  StructThinkRfSimOptions sOptions;
  sOptions.eModel = eModel;
  sOptions.clstrFirmware = QLatin1String(pszFirmware);
  return sOptions;
}

// A receiver with one open session, answering texts.
class CScpiRig
{
public:
  explicit CScpiRig(const StructThinkRfSimOptions &sOptions) : m_clReceiver(sOptions)
  {
    m_clReceiver.OpenSession(Session1);
    m_clReceiver.OpenSession(Session2);
  }
  QByteArray Ask(const char *pszText, uint16_t usSession = Session1)
  {
    return m_clReceiver.Execute(usSession, pszText).baReply;
  }
  // The first field of the error query after the command.
  int ErrorAfter(const char *pszCommand, uint16_t usSession = Session1)
  {
    Ask(pszCommand, usSession);
    const QByteArray baReply = Ask(":SYSTem:ERRor::NEXT?\n", usSession);
    return baReply.left(baReply.indexOf(',')).toInt();
  }
  CScpiReceiver &Receiver() { return m_clReceiver; }

private:
  CScpiReceiver m_clReceiver;
};

struct StructModelCase
{
  EnumSimModel eModel;
  const char *pszIdentity;
  const char *pszCentreMax;
  const char *pszShiftMin;
  const char *pszShiftMax;
};

class SimIdentification : public testing::TestWithParam<StructModelCase>
{
};
} // namespace

TEST_P(SimIdentification, AnswersTheIdentificationQueries)
{
  const StructModelCase &sCase = GetParam();
  CScpiRig clRig(Options(sCase.eModel));
  // The identification queries exactly as the driver sends them (no line end).
  EXPECT_EQ(clRig.Ask(":SYSTem:COMMunicate:HISLip:SESSion?"), "1\n");
  EXPECT_EQ(clRig.Ask("*IDN?"), QByteArray(sCase.pszIdentity) + '\n');
  EXPECT_EQ(clRig.Ask(":SENSe:FREQuency:CENTer? MIN"), "9000\n");
  EXPECT_EQ(clRig.Ask(":SENSe:FREQuency:CENTer? MAX"), QByteArray(sCase.pszCentreMax) + '\n');
  EXPECT_EQ(clRig.Ask(":SENSe:FREQuency:SHIFt? MIN"), QByteArray(sCase.pszShiftMin) + '\n');
  EXPECT_EQ(clRig.Ask(":SENSe:FREQuency:SHIFt? MAX"), QByteArray(sCase.pszShiftMax) + '\n');
  EXPECT_EQ(clRig.Ask(":SENSe:DECimation? MIN"), "1\n");
  EXPECT_EQ(clRig.Ask(":SENSe:DECimation? MAX"), "1024\n");
  EXPECT_EQ(clRig.Ask(":INPut:GAIN:HDR? MIN"), "-10\n");
  EXPECT_EQ(clRig.Ask(":INPut:GAIN:HDR? MAX"), "20\n");
  EXPECT_EQ(clRig.Ask(":SOURce:DIGital:DATA:SIZE? MIN"), "8\n");
  EXPECT_EQ(clRig.Ask(":SOURce:DIGital:DATA:SIZE? MAX"), "24\n");
  EXPECT_EQ(clRig.Ask(":SYSTem:ERRor:NEXT?"), "0,\"No error\"\n");
}

INSTANTIATE_TEST_SUITE_P(
    Models, SimIdentification,
    testing::Values(
        StructModelCase{SimModel_308, "ThinkRF,R5500-308,SIM0001,1.7.1", "8000000000", "0", "0"},
        StructModelCase{SimModel_408, "ThinkRF,R5500-408,SIM0001,1.7.1", "8000000000", "0", "0"},
        StructModelCase{SimModel_418, "ThinkRF,R5500-418,SIM0001,1.7.1", "18000000000", "-62500000", "62500000"},
        StructModelCase{SimModel_427, "ThinkRF,R5500-427,SIM0001,1.7.1", "27000000000", "-62500000", "62500000"}));

TEST(SimScpi, FirmwareDecidesWhichCommandsExist)
{
  const struct
  {
    const char *pszFirmware;
    const char *pszCommand;
    int iError;
  } aCases[] = {
      {"1.4.0", ":INPut:GAIN:HDR? MIN", -113},
      {"1.5.0", ":INPut:GAIN:HDR? MIN", 0},
      {"1.6.0", ":SOURce:DIGital:DATA:SIZE? MIN", -113},
      {"1.7.0", ":SOURce:DIGital:DATA:SIZE? MIN", 0},
      {"1.7.0", ":SENSe:DECimation 5", -222},
      {"1.7.1", ":SENSe:DECimation 5", 0},
      {"1.7.1", ":SENSe:DECimation 2", -222},
      {"1.7.1", ":SENSe:DECimation 2048", -222},
  };
  for (const auto &sCase : aCases)
  {
    CScpiRig clRig(Options(SimModel_408, sCase.pszFirmware));
    EXPECT_EQ(clRig.ErrorAfter(sCase.pszCommand), sCase.iError) << sCase.pszFirmware << " " << sCase.pszCommand;
  }
  // A query that fails is not answered at all; only its error remains.
  CScpiRig clOld(Options(SimModel_408, "1.4.0"));
  EXPECT_EQ(clOld.Ask(":INPut:GAIN:HDR? MIN"), "");
  EXPECT_EQ(clOld.Ask(":SYSTem:ERRor:NEXT?"), "-113,\"Undefined header\"\n");
}

TEST(SimScpi, ModelDecidesAttenuatorAndGainCommands)
{
  const struct
  {
    EnumSimModel eModel;
    const char *pszCommand;
    int iError;
  } aCases[] = {
      {SimModel_308, ":INPut:ATTenuator 20", -113},
      {SimModel_408, ":INPut:ATTenuator 20", 0},
      {SimModel_408, ":INPut:ATTenuator 15", -222},
      {SimModel_408, ":INPut:ATTenuator:VARiable 5", -113},
      {SimModel_418, ":INPut:ATTenuator:VARiable 5", 0},
      {SimModel_427, ":INPut:ATTenuator:VARiable 31", -222},
      {SimModel_418, ":INPut:ATTenuator 20", -113},
      {SimModel_418, ":INPut:GAIN 1 1;:INPut:GAIN 2 0", 0},
      {SimModel_427, ":INPut:GAIN 3 1", -222},
      {SimModel_408, ":INPut:GAIN 1 0;:INPut:GAIN 2 0", -113},
      {SimModel_408, ":INPut:MODE SHN", 0},
      {SimModel_408, ":INPut:MODE XYZ", -224},
      {SimModel_408, ":SENSe:FREQuency:CENTer 8000000001", -222},
      {SimModel_408, ":SENSe:FREQuency:SHIFt 1", -222},
      {SimModel_418, ":SENSe:FREQuency:SHIFt -500000", 0},
      {SimModel_408, ":SENSe:FREQuency:CENTer", -109},
      {SimModel_408, ":SENSe:FREQuency:CENTer abc", -104},
      {SimModel_408, ":SENSe:FREQuency:CENTer 1,2", -108},
  };
  for (const auto &sCase : aCases)
  {
    CScpiRig clRig(Options(sCase.eModel));
    EXPECT_EQ(clRig.ErrorAfter(sCase.pszCommand), sCase.iError) << sCase.eModel << " " << sCase.pszCommand;
  }
}

TEST(SimScpi, AcceptsTheDriversProgrammingSequence)
{
  // The initial commands after a new connection and the update sequence of a
  // first job, as the driver sends them (418: variable attenuator and gain).
  CScpiRig clRig(Options(SimModel_418));
  CScpiReceiver &clReceiver = clRig.Receiver();
  EXPECT_EQ(clRig.Ask(":SYSTem:COMMunicate:HISLip:SESSion?\n"), "1\n");
  EXPECT_EQ(clRig.Ask("*CLS;:SYSTem:ERRor::NEXT?\n"), "0,\"No error\"\n");
  EXPECT_EQ(clRig.Ask("*IDN?\n"), "ThinkRF,R5500-418,SIM0001,1.7.1\n");
  EXPECT_EQ(clRig.Ask(":SYSTem:LOCK:REQuest? ACQuisition\n"), "1\n");
  for (const char *pszCommand :
       {":SYSTem:ABORt", ":SYSTem:FLUSh", ":OUTput:MODE DIGitizer", ":SOURce:REFerence:PLL INT", ":INPut:MODE SHN",
        ":SENSe:DECimation 1024", ":SOURce:DIGital:DATA:SIZE 16", ":INPut:ATTenuator:VARiable 20",
        ":INPut:GAIN 1 1;:INPut:GAIN 2 0", ":SENSe:FREQuency:CENTer 2400000000", ":SENSe:FREQuency:SHIFt -250000"})
    EXPECT_EQ(clRig.ErrorAfter(pszCommand), 0) << pszCommand;
  EXPECT_EQ(clRig.Ask(":SENSe:LOCK:REFerence?\n"), "1\n");
  EXPECT_EQ(clRig.Ask(":SENSe:LOCK:RF?\n"), "1\n");
  const StructScpiOutcome sStart = clReceiver.Execute(Session1, ":TRACe:STReam:STARt 7;:SYSTem:ERRor::NEXT?\n");
  EXPECT_EQ(sStart.baReply, "0,\"No error\"\n");
  EXPECT_TRUE(sStart.bStreamStarted);
  EXPECT_EQ(clRig.Ask(":SYSTem:CAPTure:MODE?\n"), "STREAMING\n");

  StructSimSnapshot sState;
  clReceiver.FillSnapshot(sState);
  EXPECT_EQ(sState.llCentreHz, 2400000000LL);
  EXPECT_EQ(sState.llShiftHz, -250000);
  EXPECT_EQ(sState.iDecimation, 1024);
  EXPECT_EQ(sState.iInputMode, 2);
  EXPECT_EQ(sState.iAttenuator, 20);
  EXPECT_EQ(sState.aiGainStage[0], 1);
  EXPECT_EQ(sState.aiGainStage[1], 0);
  EXPECT_TRUE(sState.bStreaming);
  EXPECT_EQ(sState.uiStreamStartId, 7u);
  EXPECT_EQ(sState.usLockHolder, Session1);
  EXPECT_DOUBLE_EQ(sState.dSampleRateHz, 125000000.0 / 1024.0);
  // Attenuation raises the full scale by its dB, each gain stage lowers it by 10 dB.
  EXPECT_FLOAT_EQ(sState.fRefLevelDbm, -10.0f + 20.0f - 10.0f);
  EXPECT_DOUBLE_EQ(clReceiver.StreamCentreHz(), 2400250000.0);

  // Changing one setting while streaming: stop, flush, change, lock queries, restart.
  const StructScpiOutcome sAbort = clReceiver.Execute(Session1, ":SYSTem:ABORt;:SYSTem:ERRor::NEXT?\n");
  EXPECT_TRUE(sAbort.bStreamStopped);
  EXPECT_EQ(clRig.ErrorAfter(":SYSTem:FLUSh"), 0);
  EXPECT_EQ(clRig.ErrorAfter(":INPut:ATTenuator:VARiable 10"), 0);
  EXPECT_EQ(clRig.Ask(":SYSTem:CAPTure:MODE?\n"), "BLOCK\n");
  EXPECT_TRUE(clReceiver.Execute(Session1, ":TRACe:STReam:STARt 8;:SYSTem:ERRor::NEXT?\n").bStreamStarted);
  EXPECT_EQ(clReceiver.StreamStartId(), 8u);
}

TEST(SimScpi, HeadersInShortLongRelativeAndOptionalForms)
{
  CScpiRig clRig(Options(SimModel_408));
  EXPECT_EQ(clRig.ErrorAfter("sens:freq:cent 1000000000"), 0);
  EXPECT_EQ(clRig.Ask("FREQ:CENT?"), "1000000000\n"); // [SENSe] may be left out
  EXPECT_EQ(clRig.Ask(":SENSE:FREQUENCY:CENTER?"), "1000000000\n");
  // A header without a leading colon continues the previous one's path.
  EXPECT_EQ(clRig.Ask(":SENS:FREQ:CENT 2000000000;CENT?;:SENS:DEC 8;DEC?\n"), "2000000000;8\n");
  EXPECT_EQ(clRig.Ask("SYST:ERR?"), "0,\"No error\"\n");
  EXPECT_EQ(clRig.Ask(":SYSTem:ERRor::NEXT?"), "0,\"No error\"\n");
  EXPECT_EQ(clRig.ErrorAfter(":SENSe:FREQuency:CENT"), -109);
  EXPECT_EQ(clRig.ErrorAfter(":SENS:FREQUENC:CENT 1"), -113); // neither short nor long form
  EXPECT_EQ(clRig.ErrorAfter(":SYSTem:ABORt?"), -113);        // set-only command as a query
  EXPECT_EQ(clRig.ErrorAfter("*IDN"), -113);                  // query-only command as a set
  EXPECT_EQ(clRig.ErrorAfter("?"), -102);
  EXPECT_EQ(clRig.Ask("*OPC?;*IDN?"), "1;ThinkRF,R5500-408,SIM0001,1.7.1\n"); // replies joined with ';'
}

TEST(SimScpi, ErrorQueuePerSessionWithOverflowAndClear)
{
  CScpiRig clRig(Options(SimModel_408));
  clRig.Ask(":BOGUS;:SENSe:DECimation 3");
  clRig.Ask(":BOGUS", Session2);
  EXPECT_EQ(clRig.Ask("SYST:ERR?"), "-113,\"Undefined header\"\n");
  EXPECT_EQ(clRig.Ask("SYST:ERR?"), "-222,\"Data out of range\"\n");
  EXPECT_EQ(clRig.Ask("SYST:ERR?"), "0,\"No error\"\n");
  EXPECT_TRUE(clRig.Receiver().HasErrors(Session2));
  clRig.Ask("*CLS", Session2);
  EXPECT_FALSE(clRig.Receiver().HasErrors(Session2));

  for (int i = 0; i < 20; ++i)
    clRig.Ask(":BOGUS");
  for (int i = 0; i < 15; ++i)
    EXPECT_EQ(clRig.Ask("SYST:ERR?"), "-113,\"Undefined header\"\n");
  EXPECT_EQ(clRig.Ask("SYST:ERR?"), "-350,\"Queue overflow\"\n");
  EXPECT_EQ(clRig.Ask("SYST:ERR?"), "0,\"No error\"\n");
}

TEST(SimScpi, AcquisitionLockBelongsToOneSession)
{
  CScpiRig clRig(Options(SimModel_408));
  CScpiReceiver &clReceiver = clRig.Receiver();
  EXPECT_EQ(clRig.Ask(":SYSTem:LOCK:REQuest? ACQuisition", Session1), "1\n");
  EXPECT_EQ(clRig.Ask(":SYSTem:LOCK:REQuest? ACQuisition", Session2), "0\n");
  EXPECT_EQ(clRig.Ask(":SYSTem:LOCK:HAVE? ACQ", Session2), "0\n");
  // Settings of the other session are refused, queries still answered.
  EXPECT_EQ(clRig.ErrorAfter(":SENSe:FREQuency:CENTer 1000000000", Session2), -221);
  EXPECT_EQ(clRig.Ask(":SENSe:FREQuency:CENTer?", Session2), "2400000000\n");
  EXPECT_EQ(clRig.ErrorAfter(":TRACe:STReam:STARt", Session2), -221);
  // The lock goes with the session.
  EXPECT_FALSE(clReceiver.CloseSession(Session1));
  EXPECT_EQ(clRig.Ask(":SYSTem:LOCK:REQuest? ACQuisition", Session2), "1\n");
  EXPECT_EQ(clRig.ErrorAfter(":SYSTem:LOCK:RELease ACQuisition", Session2), 0);
  EXPECT_EQ(clRig.Ask(":SYSTem:LOCK:HAVE? ACQuisition", Session2), "0\n");
}

TEST(SimScpi, StreamBelongsToTheSessionThatStartedIt)
{
  CScpiRig clRig(Options(SimModel_408));
  CScpiReceiver &clReceiver = clRig.Receiver();
  EXPECT_TRUE(clReceiver.Execute(Session2, ":TRACe:STReam:STARt 4294967295").bStreamStarted);
  EXPECT_EQ(clReceiver.StreamStartId(), 4294967295u);
  EXPECT_EQ(clRig.ErrorAfter(":TRACe:STReam:STARt 1", Session2), -221); // runs already
  EXPECT_EQ(clRig.ErrorAfter(":TRACe:STReam:STARt 4294967296", Session1), -222);
  EXPECT_FALSE(clReceiver.CloseSession(Session1));
  EXPECT_TRUE(clReceiver.IsStreaming());
  EXPECT_TRUE(clReceiver.CloseSession(Session2));
  EXPECT_FALSE(clReceiver.IsStreaming());
}

TEST(SimScpi, TestSwitchesRefuseCommandsAndDelayLock)
{
  StructThinkRfSimOptions sOptions = Options(SimModel_408);
  sOptions.clstrRejectPrefix = QStringLiteral(":input:att");
  sOptions.iLockQueriesBeforeLock = 2;
  CScpiRig clRig(sOptions);
  EXPECT_EQ(clRig.ErrorAfter(":INPut:ATTenuator 20"), -221);
  EXPECT_EQ(clRig.ErrorAfter(":INPut:MODE SH"), 0);
  EXPECT_EQ(clRig.Ask(":SENSe:LOCK:REFerence?\n"), "0\n");
  EXPECT_EQ(clRig.Ask(":SENSe:LOCK:RF?\n"), "0\n");
  EXPECT_EQ(clRig.Ask(":SENSe:LOCK:RF?\n"), "1\n");
}

TEST(SimScpi, HdrModeRunsAtItsOwnRate)
{
  CScpiRig clRig(Options(SimModel_408));
  CScpiReceiver &clReceiver = clRig.Receiver();
  EXPECT_EQ(clRig.ErrorAfter(":INPut:MODE HDR;:SENSe:DECimation 1;:INPut:GAIN:HDR 5"), 0);
  EXPECT_DOUBLE_EQ(clReceiver.SampleRateHz(), 325000.0);
  EXPECT_FLOAT_EQ(clReceiver.RefLevelDbm(), -15.0f);
  EXPECT_EQ(clRig.ErrorAfter(":INPut:MODE SH"), 0);
  EXPECT_DOUBLE_EQ(clReceiver.SampleRateHz(), 125000000.0);
  EXPECT_FLOAT_EQ(clReceiver.RefLevelDbm(), -10.0f);
}

TEST(SimHiSlipWire, DecodesOnlyCompleteWellFormedMessages)
{
  const QByteArray baMessage = HiSlip::Message(HiSlip::Msg_DataEnd, 1, 0xFFFFFF00u, "*IDN?");
  ASSERT_EQ(baMessage.size(), 21);
  EXPECT_EQ(baMessage.left(4), QByteArray("HS\x07\x01", 4));
  HiSlip::StructHeader sHeader;
  ASSERT_EQ(HiSlip::Decode(baMessage.constData(), 21, 100, sHeader), HiSlip::Decode_Ok);
  EXPECT_EQ(sHeader.ucType, HiSlip::Msg_DataEnd);
  EXPECT_EQ(sHeader.ucControl, 1);
  EXPECT_EQ(sHeader.uiParameter, 0xFFFFFF00u);
  EXPECT_EQ(sHeader.ullPayloadLength, 5u);
  for (uint64_t ullCut : {0u, 1u, 15u, 16u, 20u})
    EXPECT_EQ(HiSlip::Decode(baMessage.constData(), ullCut, 100, sHeader), HiSlip::Decode_NeedMore) << ullCut;
  EXPECT_EQ(HiSlip::Decode(baMessage.constData(), 21, 4, sHeader), HiSlip::Decode_TooLarge);
  const QByteArray baBad = HiSlip::Message(HiSlip::Msg_DataEnd, 0, 0, "", HiSlip::BadPrologue);
  EXPECT_EQ(HiSlip::Decode(baBad.constData(), 2, 100, sHeader), HiSlip::Decode_BadPrologue);
  // A huge length field is refused from the header alone, before any payload.
  QByteArray baHuge = HiSlip::Message(HiSlip::Msg_Data, 0, 0);
  qToBigEndian<uint64_t>(~0ull, baHuge.data() + 8);
  EXPECT_EQ(HiSlip::Decode(baHuge.constData(), 16, 1024 * 1024, sHeader), HiSlip::Decode_TooLarge);
}

TEST(SimVitaWire, PacketsFollowTheStandardLayout)
{
  QByteArray baOut;
  const Vita::StructTimeStamp sTime = Vita::SampleTime(1700000000999LL, 125, 125000.0);
  EXPECT_EQ(sTime.uiSeconds, 1700000001u); // 999 ms + 1 ms
  EXPECT_EQ(sTime.ullPicoseconds, 0u);
  const char acWords[8] = {0, 1, 0, 2, 0, 3, 0, 4};
  ASSERT_TRUE(Vita::AppendIfData(baOut, 17, sTime, acWords, 2, 0x12345678u));
  StructVrtTestPacket sPacket;
  ASSERT_EQ(ParseVrtPacket(baOut, sPacket), QString());
  EXPECT_EQ(sPacket.uiType, 1u);
  EXPECT_TRUE(sPacket.bTrailer);
  EXPECT_EQ(sPacket.uiTsi, 1u);
  EXPECT_EQ(sPacket.uiTsf, 2u);
  EXPECT_EQ(sPacket.uiCount, 1u); // 17 mod 16
  EXPECT_EQ(sPacket.uiWords, 8u);
  EXPECT_EQ(sPacket.uiStreamId, 0x90000003u);
  EXPECT_EQ(sPacket.uiSeconds, 1700000001u);
  ASSERT_EQ(sPacket.vecBody.size(), 2u);
  EXPECT_EQ(sPacket.vecBody[0], 0x00010002u);
  EXPECT_EQ(sPacket.uiTrailer, 0x12345678u);
  EXPECT_FALSE(Vita::AppendIfData(baOut, 0, sTime, acWords, 65530, 0)); // beyond 65535 words

  baOut.clear();
  Vita::AppendDigitizerContext(baOut, 0, sTime, true, 97656.25, 250000.0, -10.5f);
  ASSERT_EQ(ParseVrtPacket(baOut, sPacket), QString());
  EXPECT_EQ(sPacket.uiType, 4u);
  StructVrtContext sContext;
  ASSERT_TRUE(ParseVrtContext(sPacket, sContext));
  EXPECT_EQ(sContext.uiIndicators, 0x80000000u | 1u << 29 | 1u << 26 | 1u << 24);
  EXPECT_DOUBLE_EQ(sContext.dBandwidthHz, 97656.25);
  EXPECT_DOUBLE_EQ(sContext.dRfOffsetHz, 250000.0);
  EXPECT_EQ(sPacket.vecBody.back() & 0xFFFFu, static_cast<uint16_t>(-1344)); // -10.5 dBm in 1/128 dB
  EXPECT_FLOAT_EQ(sContext.fRefLevelDbm, -10.5f);

  baOut.clear();
  Vita::AppendExtensionContext(baOut, 0, sTime, true, 0xCAFEu);
  ASSERT_EQ(ParseVrtPacket(baOut, sPacket), QString());
  EXPECT_EQ(sPacket.uiType, 5u);
  EXPECT_EQ(sPacket.uiStreamId, 0x90000004u);
  EXPECT_EQ(sPacket.vecBody, (std::vector<uint32_t>{0x0Au, 1u, 0xCAFEu}));
}

TEST(SimSignalSource, ToneLevelAndNoiseFollowTheReferenceLevel)
{
  const double dRate = 125000000.0 / 1024.0;
  const int iBins = 4096;
  const int iToneBin = 100;
  CSimSignalSource clSource;
  clSource.Configure(dRate, iToneBin * dRate / iBins, -40.0f, -120.0f, 0.0f, false, 5);
  QByteArray baWords(4 * iBins, '\0');
  EXPECT_FALSE(clSource.Fill(baWords.data(), iBins));
  std::vector<std::complex<double>> vecSamples;
  StructVrtTestPacket sPacket;
  for (int i = 0; i < iBins; ++i)
    sPacket.vecBody.push_back(qFromBigEndian<uint32_t>(baWords.constData() + 4 * i));
  AppendSamples(sPacket, false, vecSamples);
  const StructToneMeasurement sTone = MeasureTone(vecSamples);
  EXPECT_EQ(sTone.iPeakBin, iBins / 2 + iToneBin);
  EXPECT_NEAR(20.0 * std::log10(sTone.dPeakAmplitude / 32768.0), -40.0, 0.2);
  const double dNoiseDbm = 10.0 * std::log10(sTone.dNoisePower / (32768.0 * 32768.0));
  EXPECT_NEAR(dNoiseDbm, -120.0 + 10.0 * std::log10(dRate), 1.0);

  // A tone at the full scale clips; swapped samples carry Q in the upper half.
  clSource.Configure(dRate, 0.0, 3.0f, -200.0f, 0.0f, true, 5);
  EXPECT_TRUE(clSource.Fill(baWords.data(), 4));
  EXPECT_EQ(qFromBigEndian<uint32_t>(baWords.constData()), 0x00007FFFu); // Q = 0 upper, I = max lower
}
} // namespace test_sim_scpi_cpp
