// The simulator over the network: HiSLIP handshake and services, SCPI
// through the synchronous channel, the fault switches and the VITA-49 stream,
// each checked with an independent client.
#include "HiSlipTestClient.h"
#include "ThinkRfSimulator.h"
#include "VrtTestTools.h"

#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace test_sim_session_cpp
{

namespace
{
using EChannel = CHiSlipTestClient::EnumChannel;
constexpr EChannel Sync = CHiSlipTestClient::Channel_Sync;
constexpr EChannel Async = CHiSlipTestClient::Channel_Async;
constexpr EChannel Data = CHiSlipTestClient::Channel_Data;

// The HiSLIP payloads used here hold 64-bit values with the highest byte first, so U64(5) is seven
// zero bytes followed by 05. It builds both payloads to send and payloads to compare with.
QByteArray U64(uint64_t ullValue)
{
  QByteArray baOut(8, '\0');
  qToBigEndian<uint64_t>(ullValue, baOut.data());
  return baOut;
}

class SimSession : public testing::Test
{
protected:
  // Returns void because the ASSERT macros of GoogleTest need a function without a result. It has
  // to run before NewClient or any other use of m_pSim.
  void StartSim(const StructThinkRfSimOptions &sOptions = StructThinkRfSimOptions())
  {
    m_pSim = std::make_unique<CThinkRfSimulator>(sOptions);
    const QString clstrError = m_pSim->Start();
    ASSERT_EQ(clstrError, QString());
  }
  // Only constructs the client with the port of the running simulator. The handshake is left to
  // the test, which opens all channels with OpenAll or stops earlier with OpenSync and OpenAsync.
  std::unique_ptr<CHiSlipTestClient> NewClient()
  {
    return std::make_unique<CHiSlipTestClient>(QStringLiteral("127.0.0.1"), m_pSim->HislipPort());
  }
  // Reads VRT packets until one of stream uiStreamId arrives.
  static bool ReadUntil(CHiSlipTestClient &clClient, uint32_t uiStreamId, StructVrtTestPacket &sPacket)
  {
    // The bound makes a stream that never shows the wanted packet end in false rather than loop
    // for ever. Packets of other streams are read and dropped, so they cannot be looked at
    // afterwards.
    for (int i = 0; i < 1000; ++i)
    {
      QByteArray baPacket;
      // ParseVrtPacket returns an error text, and an empty text means success. A failed read, a
      // malformed packet and the used-up bound all give false.
      if (!clClient.ReadVrtPacket(baPacket) || !ParseVrtPacket(baPacket, sPacket).isEmpty())
        return false;
      if (sPacket.uiStreamId == uiStreamId)
        return true;
    }
    return false;
  }

  // Belongs to the fixture, so it outlives the clients that a test body holds as local variables:
  // those disconnect first, then the simulator goes.
  std::unique_ptr<CThinkRfSimulator> m_pSim;
};
} // namespace

TEST_F(SimSession, HandshakeOpensThreeChannelsOfOneSession)
{
  StartSim();
  EXPECT_EQ(m_pSim->DataPort(), m_pSim->HislipPort() + 1);
  EXPECT_EQ(m_pSim->DeviceAddress(), QStringLiteral("TCP:127.0.0.1:%1").arg(m_pSim->HislipPort()));
  auto pClient = NewClient();
  ASSERT_EQ(pClient->OpenAll(), QString());
  // 0x4853 is the two letters "HS" that start each HiSLIP header.
  EXPECT_EQ(pClient->InitializePrologue(), 0x4853);
  EXPECT_EQ(pClient->SessionId(), 1);
  // The high byte is the major and the low byte the minor version, so 0x0100 is 1.0.
  EXPECT_EQ(pClient->ServerVersion(), 0x0100);
  EXPECT_EQ(pClient->InitializeControl(), 0);
  EXPECT_EQ(pClient->AsyncVendorId(), 0x5246u);
  EXPECT_EQ(pClient->DataResponseParameter(), 1u);

  QByteArray baReply;
  ASSERT_EQ(pClient->Query("*IDN?", baReply), QString());
  EXPECT_EQ(baReply, "ThinkRF,R5500-408,SIM0001,1.7.1\n");
  // HiSLIP starts message numbers at 0xFFFFFF00 and steps them by two, so the first query after
  // the handshake carries exactly this number.
  EXPECT_EQ(pClient->LastMessageId(), 0xFFFFFF00u);

  // Taken before the second client connects, whose handshake would add records. The four entries
  // are one opening message per channel (types 0, 17 and 128) and the query as type 7. The size is
  // asserted so that the indexing below stays in range.
  const QList<StructSimHiSlipRecord> lstLog = m_pSim->HiSlipLog();
  ASSERT_EQ(lstLog.size(), 4);
  EXPECT_EQ(lstLog[0].ucType, 0);
  // The upper half is the client's protocol version 0x0100, the lower half its vendor number
  // 0x3556.
  EXPECT_EQ(lstLog[0].uiParameter, 0x01003556u);
  // The length 8 is deliberate: seven letters and the terminating zero byte, which the client
  // sends as part of the sub-address.
  EXPECT_EQ(lstLog[0].baPayload, QByteArray("hislip0", 8));
  EXPECT_EQ(lstLog[1].ucType, 17);
  // The asynchronous channel names the session it joins, here the number 1 given out on the
  // synchronous channel.
  EXPECT_EQ(lstLog[1].uiParameter, 1u);
  EXPECT_EQ(lstLog[2].ucType, 128);
  EXPECT_EQ(lstLog[3].ucType, 7);
  EXPECT_EQ(lstLog[3].cChannel, 'S');
  EXPECT_EQ(lstLog[3].uiParameter, 0xFFFFFF00u);

  // A second client is a second session; closing one leaves the other.
  auto pSecond = NewClient();
  ASSERT_EQ(pSecond->OpenAll(), QString());
  EXPECT_EQ(pSecond->SessionId(), 2);
  ASSERT_EQ(pSecond->Query(":SYSTem:COMMunicate:HISLip:SESSion?", baReply), QString());
  EXPECT_EQ(baReply, "2\n");
  pClient->Close();
  // The server learns of the closed sockets in its own time, so the count of open sessions is
  // waited for rather than read once.
  EXPECT_TRUE(m_pSim->WaitForSnapshot([](const StructSimSnapshot &s) { return s.uiSessionsOpen == 1; }, 5000));
  EXPECT_EQ(pSecond->Command(":SENSe:FREQuency:CENTer 1000000000"), QString());
}

TEST_F(SimSession, LongRepliesComeAsDataMessagesWithOneMessageId)
{
  StructThinkRfSimOptions sOptions;
  sOptions.uiReplyChunkBytes = 8;
  StartSim(sOptions);
  auto pClient = NewClient();
  ASSERT_EQ(pClient->OpenAll(), QString());
  ASSERT_TRUE(pClient->SendScpi("*IDN?"));
  QList<StructTestMessage> lstParts;
  StructTestMessage sMessage;
  // Each message is stored before its type is tested, so the closing DataEnd (type 7) is in the
  // list as well. A failed read also ends the loop, and the size check then catches the short
  // list.
  while (pClient->ReadMessage(Sync, sMessage))
  {
    lstParts << sMessage;
    if (sMessage.ucType != 6)
      break;
  }
  // "ThinkRF,R5500-408,SIM0001,1.7.1\n" is 32 bytes: three Data parts and a DataEnd.
  ASSERT_EQ(lstParts.size(), 4);
  QByteArray baReply;
  for (int i = 0; i < lstParts.size(); ++i)
  {
    EXPECT_EQ(lstParts[i].ucType, i < 3 ? 6 : 7);
    EXPECT_EQ(lstParts[i].ucControl, 0);
    // The parts of one reply all repeat the number of the query they answer; a new number per part
    // would break a client that matches replies to queries.
    EXPECT_EQ(lstParts[i].uiParameter, pClient->LastMessageId());
    baReply += lstParts[i].baPayload;
  }
  EXPECT_EQ(baReply, "ThinkRF,R5500-408,SIM0001,1.7.1\n");

  // A smaller maximum told by the client wins.
  ASSERT_TRUE(pClient->Send(Async, 15, 0, 0, U64(5)));
  ASSERT_TRUE(pClient->ReadMessage(Async, sMessage));
  EXPECT_EQ(sMessage.ucType, 16);
  EXPECT_EQ(sMessage.baPayload, U64(1024 * 1024));
  ASSERT_TRUE(pClient->SendScpi("*IDN?"));
  int iParts = 0;
  // The chunk option of 8 still applies, but 5 is smaller. The 32 bytes go out as six Data parts
  // of 5, which is 30, and a DataEnd with the last two bytes. That DataEnd ends the loop and stays
  // in sMessage for the checks below.
  while (pClient->ReadMessage(Sync, sMessage) && sMessage.ucType == 6)
  {
    EXPECT_EQ(sMessage.baPayload.size(), 5);
    ++iParts;
  }
  EXPECT_EQ(iParts, 6);
  EXPECT_EQ(sMessage.ucType, 7);
  EXPECT_EQ(sMessage.baPayload, "1\n");
}

TEST_F(SimSession, AsynchronousChannelServices)
{
  StartSim();
  auto pFirst = NewClient();
  auto pSecond = NewClient();
  ASSERT_EQ(pFirst->OpenAll(), QString());
  ASSERT_EQ(pSecond->OpenAll(), QString());
  StructTestMessage sMessage;

  // The rows are one sequence and not separate cases: the lock taken in the first row is what the
  // second is refused for, the third counts and the fifth releases. Reordering them changes the
  // expected answers. The pointers are borrowed from the two clients above.
  const struct
  {
    CHiSlipTestClient *pClient;
    uint8_t ucType, ucControl;
    uint8_t ucAnswerType, ucAnswerControl;
    uint32_t uiAnswerParameter;
  } aSteps[] = {
      {pFirst.get(), 4, 1, 5, 1, 0},    // lock request: granted
      {pSecond.get(), 4, 1, 5, 0, 0},   // held by the first session: refused
      {pSecond.get(), 24, 0, 25, 1, 1}, // lock info: one exclusive holder
      {pSecond.get(), 4, 0, 5, 3, 0},   // releasing a lock not held: error
      {pFirst.get(), 4, 0, 5, 1, 0},    // release: success
      {pSecond.get(), 24, 0, 25, 0, 0}, // nobody holds it
      {pFirst.get(), 10, 1, 11, 0, 0},  // remote/local control
      {pFirst.get(), 19, 0, 23, 0, 0},  // device clear acknowledged, synchronised mode
  };
  for (const auto &sStep : aSteps)
  {
    // The parameter of a lock request is its timeout, so the 0 sent here makes the refused request
    // answer at once instead of waiting for the holder.
    ASSERT_TRUE(sStep.pClient->Send(Async, sStep.ucType, sStep.ucControl, 0));
    ASSERT_TRUE(sStep.pClient->ReadMessage(Async, sMessage)) << int(sStep.ucType);
    EXPECT_EQ(sMessage.ucType, sStep.ucAnswerType);
    EXPECT_EQ(sMessage.ucControl, sStep.ucAnswerControl) << int(sStep.ucType);
    EXPECT_EQ(sMessage.uiParameter, sStep.uiAnswerParameter) << int(sStep.ucType);
  }
  // Device clear is completed on the synchronous channel.
  ASSERT_TRUE(pFirst->Send(Sync, 8, 0, 0));
  ASSERT_TRUE(pFirst->ReadMessage(Sync, sMessage));
  EXPECT_EQ(sMessage.ucType, 9);

  // The status byte shows a waiting error (bit 2) until it is read.
  ASSERT_TRUE(pFirst->SendScpi(":BOGUS"));
  // Type 21 asks for the status byte and names the latest message in its parameter; the byte comes
  // back in the control field of type 22. Only bit 2 is compared, because other bits may be set
  // for other reasons.
  ASSERT_TRUE(pFirst->Send(Async, 21, 1, pFirst->LastMessageId()));
  ASSERT_TRUE(pFirst->ReadMessage(Async, sMessage));
  EXPECT_EQ(sMessage.ucType, 22);
  EXPECT_EQ(sMessage.ucControl & 0x04, 0x04);
  QByteArray baReply;
  ASSERT_EQ(pFirst->Query(":SYSTem:ERRor?", baReply), QString());
  EXPECT_EQ(baReply, "-113,\"Undefined header\"\n");
  // Reading the error took it out of the queue, so the same question must now show the bit
  // cleared.
  ASSERT_TRUE(pFirst->Send(Async, 21, 1, pFirst->LastMessageId()));
  ASSERT_TRUE(pFirst->ReadMessage(Async, sMessage));
  EXPECT_EQ(sMessage.ucControl & 0x04, 0);
}

TEST_F(SimSession, UnknownMessagesGetNonFatalErrors)
{
  StartSim();
  auto pClient = NewClient();
  ASSERT_EQ(pClient->OpenAll(), QString());
  // Code 1 answers an unknown type of the standard range, code 3 an unknown type from 128 upwards,
  // which is the vendors' range. Type 15 is known but needs its eight-byte size, so without a
  // payload it gets the unspecific code 0.
  const struct
  {
    EChannel eChannel;
    uint8_t ucType;
    uint8_t ucErrorCode;
  } aCases[] = {{Sync, 14, 1}, {Sync, 200, 3}, {Async, 26, 1}, {Async, 129, 3}, {Async, 15, 0} /* no payload */};
  for (const auto &sCase : aCases)
  {
    ASSERT_TRUE(pClient->Send(sCase.eChannel, sCase.ucType, 0, 0));
    StructTestMessage sMessage;
    ASSERT_TRUE(pClient->ReadMessage(sCase.eChannel, sMessage));
    EXPECT_EQ(sMessage.ucType, 3) << int(sCase.ucType);
    EXPECT_EQ(sMessage.ucControl, sCase.ucErrorCode) << int(sCase.ucType);
  }
  // All five cases ran on this one connection, so a normal reply now shows that none of the errors
  // ended the session.
  QByteArray baReply;
  EXPECT_EQ(pClient->Query("*OPC?", baReply), QString());
  EXPECT_EQ(baReply, "1\n");
}

TEST_F(SimSession, MalformedOpeningsEndWithFatalError)
{
  StartSim();
  // Builds the 16-byte header by hand: "HS", type, a zero control byte, the parameter at offset 4
  // and the length at offset 8, both big-endian, then the payload. The length is passed separately
  // so that a header can announce more than what follows it.
  const auto Frame = [](uint8_t ucType, uint32_t uiParameter, const QByteArray &baPayload, uint64_t ullLength)
  {
    QByteArray baOut("HS");
    baOut += static_cast<char>(ucType);
    baOut += '\0';
    QByteArray baNumbers(12, '\0');
    qToBigEndian<uint32_t>(uiParameter, baNumbers.data());
    qToBigEndian<uint64_t>(ullLength, baNumbers.data() + 4);
    return baOut + baNumbers + baPayload;
  };
  // The oversized case announces 2 MiB, twice the server's limit, and sends no payload, so the
  // refusal has to come from the header alone. The first case gives its length of 16 explicitly,
  // since the text would otherwise end at the first zero byte. Codes: 1 for a bad header, 2 for
  // use before both channels exist, 3 for a wrong opening sequence, 0 for the rest.
  const struct
  {
    const char *pszName;
    bool bOpenSession; // synchronous channel of a session opened before
    EChannel eChannel;
    QByteArray baBytes;
    uint8_t ucFatalCode;
  } aCases[] = {
      {"wrong prologue", false, Sync, QByteArray("XS\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), 1},
      {"oversized payload", false, Sync, Frame(0, 0x01000000, "", 2 * 1024 * 1024), 0},
      {"DataEnd before Initialize", false, Sync, Frame(7, 0, "*IDN?", 5), 3},
      {"unknown sub-address", false, Sync, Frame(0, 0x01000000, "inst0", 5), 0},
      {"async for unknown session", false, Async, Frame(17, 999, "", 0), 3},
      {"data for unknown session", false, Data, Frame(128, 999, "", 0), 3},
      {"SCPI before the async channel", true, Sync, Frame(7, 0xFFFFFF00u, "*IDN?", 5), 2},
  };
  for (const auto &sCase : aCases)
  {
    // Adds the name of the case to each failure message inside the loop, as the checks are the
    // same for all cases.
    SCOPED_TRACE(sCase.pszName);
    auto pClient = NewClient();
    // This case needs a correct Initialize first, so it goes through the client. Here the
    // synchronous channel alone is open when the query arrives.
    if (sCase.bOpenSession)
    {
      ASSERT_EQ(pClient->OpenSync(), QString());
      ASSERT_TRUE(pClient->SendRaw(sCase.eChannel, sCase.baBytes));
      StructTestMessage sMessage;
      ASSERT_TRUE(pClient->ReadMessage(sCase.eChannel, sMessage));
      EXPECT_EQ(sMessage.ucType, 2);
      EXPECT_EQ(sMessage.ucControl, sCase.ucFatalCode);
      EXPECT_TRUE(pClient->WaitClosed(sCase.eChannel));
      continue;
    }
    // A bare connection whose first bytes are the case's.
    QTcpSocket clRaw;
    // The synchronous and asynchronous channels share one port and are told apart by their first
    // message; the data channel has its own port.
    clRaw.connectToHost(QStringLiteral("127.0.0.1"),
                        sCase.eChannel == Data ? m_pSim->DataPort() : m_pSim->HislipPort());
    ASSERT_TRUE(clRaw.waitForConnected(5000));
    clRaw.write(sCase.baBytes);
    ASSERT_TRUE(clRaw.waitForBytesWritten(5000));
    QByteArray baIn;
    // TCP may deliver the 16 header bytes in pieces. The loop ends early on a timeout or a
    // disconnect, which the size check then reports.
    while (baIn.size() < 16 && clRaw.waitForReadyRead(5000))
      baIn += clRaw.readAll();
    ASSERT_GE(baIn.size(), 16);
    EXPECT_EQ(baIn.left(3), QByteArray("HS\x02", 3));
    EXPECT_EQ(static_cast<uint8_t>(baIn[3]), sCase.ucFatalCode);
    // Reads away the rest of the error message until the server closes. Waiting is also what lets
    // the socket notice the close, as no event loop runs here. Five quiet seconds end the loop
    // too, and the state check then fails.
    while (clRaw.state() == QAbstractSocket::ConnectedState && clRaw.waitForReadyRead(5000))
      clRaw.readAll();
    EXPECT_NE(clRaw.state(), QAbstractSocket::ConnectedState);
  }
  // The server still serves after all of these.
  auto pClient = NewClient();
  EXPECT_EQ(pClient->OpenAll(), QString());
}

TEST_F(SimSession, BadPrologueFault)
{
  StructThinkRfSimOptions sOptions;
  // Without a trigger the fault is active from the first message, so the answer to Initialize
  // already has its two letters swapped, 0x5348. The client records the prologue there and does
  // not refuse it, which is why OpenSync succeeds.
  sOptions.uiFaults = SimFault_BadPrologue;
  StartSim(sOptions);
  auto pClient = NewClient();
  ASSERT_EQ(pClient->OpenSync(), QString());
  EXPECT_EQ(pClient->InitializePrologue(), 0x5348);

  // With a trigger, the handshake and the first reply are still sound.
  m_pSim->SetFaults(SimFault_BadPrologue, 1);
  auto pLater = NewClient();
  ASSERT_EQ(pLater->OpenAll(), QString());
  EXPECT_EQ(pLater->InitializePrologue(), 0x4853);
  QByteArray baReply;
  EXPECT_EQ(pLater->Query("*IDN?", baReply), QString());
  // The trigger of 1 lets one query through, so the second reply is the first bad one. Outside the
  // handshake the client reports a wrong prologue as an error text.
  EXPECT_EQ(pLater->Query("*IDN?", baReply), QStringLiteral("reply with prologue 0x5348"));
}

TEST_F(SimSession, WrongVersionFault)
{
  StructThinkRfSimOptions sOptions;
  sOptions.uiFaults = SimFault_WrongVersion;
  StartSim(sOptions);
  auto pClient = NewClient();
  ASSERT_EQ(pClient->OpenSync(), QString());
  // Major version 2, minor version 1, in place of the 0x0100 answered without the fault.
  EXPECT_EQ(pClient->ServerVersion(), 0x0201);
}

TEST_F(SimSession, HandshakeFieldsFromOptions)
{
  StructThinkRfSimOptions sOptions;
  sOptions.usServerVersion = 0x0200;
  sOptions.ucInitializeControl = 0x03;
  sOptions.uiAsyncVendorId = 0x4B53;
  StartSim(sOptions);
  auto pClient = NewClient();
  ASSERT_EQ(pClient->OpenSync(), QString());
  // Version and control come with the answer on the synchronous channel, the vendor number with
  // the one on the asynchronous channel, so both are opened and the data channel is not needed.
  ASSERT_EQ(pClient->OpenAsync(), QString());
  EXPECT_EQ(pClient->ServerVersion(), 0x0200);
  EXPECT_EQ(pClient->InitializeControl(), 0x03);
  EXPECT_EQ(pClient->AsyncVendorId(), 0x4B53u);
}

TEST_F(SimSession, FatalErrorFault)
{
  StartSim();
  // Set before the handshake, yet OpenAll and one query still succeed: opening the channels does
  // not use up the trigger.
  m_pSim->SetFaults(SimFault_FatalError, 1);
  auto pClient = NewClient();
  ASSERT_EQ(pClient->OpenAll(), QString());
  QByteArray baReply;
  ASSERT_EQ(pClient->Query("*IDN?", baReply), QString());
  // Sent without Query so that the test reads the raw answer and can check its type.
  ASSERT_TRUE(pClient->SendScpi("*IDN?"));
  StructTestMessage sMessage;
  ASSERT_TRUE(pClient->ReadMessage(Sync, sMessage));
  EXPECT_EQ(sMessage.ucType, 2);
  EXPECT_FALSE(sMessage.baPayload.isEmpty());
  for (EChannel eChannel : {Sync, Async, Data})
    EXPECT_TRUE(pClient->WaitClosed(eChannel)) << eChannel;
  // The log holds what arrived, whether or not it was answered, so the query that met the fault is
  // listed too.
  EXPECT_EQ(m_pSim->ScpiTexts(), QStringList({QStringLiteral("*IDN?"), QStringLiteral("*IDN?")}));
}

TEST_F(SimSession, SilenceFault)
{
  StartSim();
  m_pSim->SetFaults(SimFault_Silence, 1);
  auto pClient = NewClient();
  ASSERT_EQ(pClient->OpenAll(), QString());
  QByteArray baReply;
  ASSERT_EQ(pClient->Query("*IDN?", baReply), QString());
  // A command joined with a query: a working receiver would have to reply, so silence means
  // something here.
  ASSERT_TRUE(pClient->SendScpi(":SENSe:FREQuency:CENTer 1000000000;:SYSTem:ERRor::NEXT?\n"));
  // Waits until the text has reached the simulator, so that the 300 ms of silence are counted from
  // its arrival and not from a message still on its way.
  ASSERT_TRUE(m_pSim->WaitForScpiCount(2, 5000));
  EXPECT_TRUE(pClient->StaysQuiet(Sync, 300));
  EXPECT_TRUE(pClient->IsConnected(Sync));
  // Not executed either: the receiver hangs.
  EXPECT_EQ(m_pSim->Snapshot().llCentreHz, 2400000000LL);
}

TEST_F(SimSession, CloseSocketFault)
{
  StartSim();
  m_pSim->SetFaults(SimFault_CloseSocket, 1);
  auto pClient = NewClient();
  ASSERT_EQ(pClient->OpenAll(), QString());
  QByteArray baReply;
  ASSERT_EQ(pClient->Query("*IDN?", baReply), QString());
  ASSERT_TRUE(pClient->SendScpi("*IDN?"));
  for (EChannel eChannel : {Sync, Async, Data})
    EXPECT_TRUE(pClient->WaitClosed(eChannel)) << eChannel;
  // No fatal error message precedes the close, which sets this fault apart from the previous ones.
  // The channels are closed already, so a short wait is enough.
  StructTestMessage sMessage;
  EXPECT_FALSE(pClient->ReadMessage(Sync, sMessage, 100));
}

TEST_F(SimSession, DropDataFault)
{
  StructThinkRfSimOptions sOptions;
  sOptions.uiFaults = SimFault_DropData;
  sOptions.uiDataPacketsBeforeDrop = 5;
  StartSim(sOptions);
  auto pClient = NewClient();
  ASSERT_EQ(pClient->OpenAll(), QString());
  ASSERT_EQ(pClient->Command(":SENSe:DECimation 1024"), QString());
  ASSERT_EQ(pClient->Command(":TRACe:STReam:STARt 3"), QString());
  int iIfPackets = 0, iContextPackets = 0;
  QByteArray baPacket;
  // Expects three context packets and the five data packets of the limit; context does not count
  // towards the drop. The loop also ends when a read fails, and the two counts then show what was
  // missing.
  while (iIfPackets + iContextPackets < 8 && pClient->ReadVrtPacket(baPacket))
  {
    StructVrtTestPacket sPacket;
    ASSERT_EQ(ParseVrtPacket(baPacket, sPacket), QString());
    (sPacket.uiStreamId == 0x90000003u ? iIfPackets : iContextPackets)++;
  }
  EXPECT_EQ(iContextPackets, 3);
  EXPECT_EQ(iIfPackets, 5);
  // At 125 MS/s divided by 1024, a packet of 1024 samples is due about every 8.4 ms, so 500 ms
  // would have brought some sixty more.
  EXPECT_TRUE(pClient->StaysQuiet(Data, 500));
  EXPECT_TRUE(pClient->IsConnected(Data));
  QByteArray baReply;
  // The fault touches the data channel only: the receiver still answers and still believes it is
  // streaming.
  ASSERT_EQ(pClient->Query(":SYSTem:CAPTure:MODE?\n", baReply), QString());
  EXPECT_EQ(baReply, "STREAMING\n");
}

namespace
{
struct StructStreamCase
{
  const char *pszName;
  EnumSimModel eModel;
  const char *pszInputCommands; // attenuator, gain
  int64_t llShiftHz;
  bool bIqSwap;
  // For example, -10 dBm without attenuation becomes 10 dBm with the attenuator at 20 dB.
  float fRefLevelDbm; // full scale after attenuation and gain
};

// Does not build on the other fixture, because each case needs a simulator with its own model,
// swap and tone.
class SimStream : public testing::TestWithParam<StructStreamCase>
{
};
} // namespace

TEST_P(SimStream, ToneAtItsBinAndLevelBehindTheContext)
{
  const StructStreamCase &sCase = GetParam();
  const int64_t llCentre = 2400000000LL;
  // About 122070 samples a second. Over 4096 bins that makes 29.8 Hz a bin.
  const double dRate = 125000000.0 / 1024.0;
  const int iBins = 4096;
  const int iToneBin = 100;
  StructThinkRfSimOptions sOptions;
  sOptions.eModel = sCase.eModel;
  sOptions.bIqSwap = sCase.bIqSwap;
  // The tone sits exactly on a bin, so its power does not spread over neighbours and the level can
  // be read from one bin. A shift moves the received centre the opposite way: with -1500000 the
  // tone lies at 2401500000 Hz plus 100 bins, about 2980 Hz.
  sOptions.dToneHz = static_cast<double>(llCentre - sCase.llShiftHz) + iToneBin * dRate / iBins;
  sOptions.fToneDbm = -40.0f;
  sOptions.fNoiseDbmPerHz = -120.0f;
  CThinkRfSimulator clSim(sOptions);
  ASSERT_EQ(clSim.Start(), QString());
  CHiSlipTestClient clClient(QStringLiteral("127.0.0.1"), clSim.HislipPort());
  ASSERT_EQ(clClient.OpenAll(), QString());
  // The start comes last so that the first context and samples already belong to these settings.
  for (const QByteArray &baCommand :
       {QByteArray(":INPut:MODE SHN"), QByteArray(":SENSe:DECimation 1024"), QByteArray(sCase.pszInputCommands),
        QByteArray(":SENSe:FREQuency:CENTer ") + QByteArray::number(llCentre),
        QByteArray(":SENSe:FREQuency:SHIFt ") + QByteArray::number(sCase.llShiftHz),
        QByteArray(":TRACe:STReam:STARt 42")})
  {
    // Cases without attenuator or gain settings leave this text empty, and an empty command is not
    // sent.
    if (!baCommand.isEmpty())
    {
      ASSERT_EQ(clClient.Command(baCommand), QString());
    }
  }

  // The three context packets come first.
  StructVrtTestPacket sPacket;
  StructVrtContext sContext;
  QByteArray baPacket;
  // The order is part of the check. The first carries the centre frequency, the second reference
  // level and frequency offset, the third the swap flag and the number given to the start command.
  // The missing 3 is the sample stream.
  const uint32_t auiContextIds[] = {0x90000001u, 0x90000002u, 0x90000004u};
  bool bSwap = false;
  for (const uint32_t uiStreamId : auiContextIds)
  {
    ASSERT_TRUE(clClient.ReadVrtPacket(baPacket));
    ASSERT_EQ(ParseVrtPacket(baPacket, sPacket), QString());
    ASSERT_EQ(sPacket.uiStreamId, uiStreamId);
    EXPECT_FALSE(sPacket.bTrailer);
    if (uiStreamId == 0x90000004u)
    {
      EXPECT_EQ(sPacket.uiType, 5u);
      ASSERT_EQ(sPacket.vecBody.size(), 3u);
      EXPECT_EQ(sPacket.vecBody[0] & 0xFFu, 0x0Au);
      // Taken from the stream and not from the case, so the samples below are decoded as a client
      // would have to do it.
      bSwap = sPacket.vecBody[1] != 0;
      EXPECT_EQ(sPacket.vecBody[2], 42u);
      continue;
    }
    EXPECT_EQ(sPacket.uiType, 4u);
    ASSERT_TRUE(ParseVrtContext(sPacket, sContext));
    EXPECT_TRUE(sContext.uiIndicators & 0x80000000u); // changed: a new stream
    // The level is compared to within 1/128 dB, the step of that field in the packet. For a full
    // scale of -10 dBm the expected value is -10 - 90.31 + 44.4, about -55.91.
    if (uiStreamId == 0x90000001u)
      EXPECT_DOUBLE_EQ(sContext.dRfHz, static_cast<double>(llCentre));
    else
    {
      // Reported as the data path calibrates it: 45.9 dB below the full scale.
      EXPECT_NEAR(sContext.fRefLevelDbm, sCase.fRefLevelDbm - 20.0 * std::log10(32768.0) + 44.4, 1.0 / 128);
      EXPECT_DOUBLE_EQ(sContext.dRfOffsetHz, -static_cast<double>(sCase.llShiftHz));
    }
  }
  EXPECT_EQ(bSwap, sCase.bIqSwap);

  // Then IF data: 1024 samples a packet, counted and time-stamped back to back.
  std::vector<std::complex<double>> vecSamples;
  StructVrtTestPacket sPrevious;
  // Four packets in a row fill the 4096 bins. They have to be gapless, or the tone would jump in
  // phase and smear, hence the checks of counter and time between them.
  for (int i = 0; i < iBins / 1024; ++i)
  {
    ASSERT_TRUE(clClient.ReadVrtPacket(baPacket));
    ASSERT_EQ(ParseVrtPacket(baPacket, sPacket), QString());
    ASSERT_EQ(sPacket.uiStreamId, 0x90000003u);
    EXPECT_EQ(sPacket.uiType, 1u);
    EXPECT_TRUE(sPacket.bTrailer);
    // One 32-bit word for each of the 1024 I/Q pairs, and six more: header, stream number,
    // seconds, two words of fraction, and trailer.
    EXPECT_EQ(sPacket.uiWords, 1030u);
    EXPECT_EQ(sPacket.uiTrailer & 0x00040000u, 0x00040000u); // valid data
    if (i > 0)
    {
      // The packet counter has four bits, so 0 follows 15.
      EXPECT_EQ(sPacket.uiCount, (sPrevious.uiCount + 1) % 16);
      // Seconds are subtracted before scaling to picoseconds, which keeps the numbers small enough
      // for a double. When a second ends between two packets, the fraction falls but the added
      // 1e12 makes up for it. The step is 8388608000 ps.
      const double dStepPs = (static_cast<double>(sPacket.uiSeconds) - sPrevious.uiSeconds) * 1e12 +
                             (static_cast<double>(sPacket.ullFraction) - static_cast<double>(sPrevious.ullFraction));
      EXPECT_NEAR(dStepPs, 1024.0 / dRate * 1e12, 2.0);
    }
    EXPECT_LT(sPacket.ullFraction, 1000000000000ull);
    AppendSamples(sPacket, bSwap, vecSamples);
    sPrevious = sPacket;
  }
  const StructToneMeasurement sTone = MeasureTone(vecSamples);
  EXPECT_EQ(sTone.iPeakBin, iBins / 2 + iToneBin);
  // The amplitude relative to 32768 plus the full scale gives dBm. With a full scale of -10 dBm,
  // the -40 dBm tone is 30 dB down, an amplitude of about 1036.
  EXPECT_NEAR(20.0 * std::log10(sTone.dPeakAmplitude / 32768.0) + sCase.fRefLevelDbm, -40.0, 0.3);
  // The noise density is spread over the whole sample rate: -120 + 50.9 gives about -69.1 dBm. The
  // wider tolerance allows for the scatter of random samples.
  const double dNoiseDbm = 10.0 * std::log10(sTone.dNoisePower / (32768.0 * 32768.0)) + sCase.fRefLevelDbm;
  EXPECT_NEAR(dNoiseDbm, -120.0 + 10.0 * std::log10(dRate), 1.5);
}

// The last argument turns the case name into part of the test name, so the names must be unique
// and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Receivers, SimStream,
    testing::Values(StructStreamCase{"R408", SimModel_408, "", 0, false, -10.0f},
                    StructStreamCase{"R408_attenuated", SimModel_408, ":INPut:ATTenuator 20", 0, false, 10.0f},
                    StructStreamCase{"R418_shift_gain", SimModel_418,
                                     ":INPut:ATTenuator:VARiable 10;:INPut:GAIN 1 1;:INPut:GAIN 2 1", -1500000, false,
                                     -20.0f},
                    StructStreamCase{"R427_swapped", SimModel_427, "", 2500000, true, -10.0f}),
    [](const testing::TestParamInfo<StructStreamCase> &sInfo) { return std::string(sInfo.param.pszName); });

TEST_F(SimSession, StreamFollowsItsSessionAndDataChannel)
{
  StartSim();
  auto pClient = NewClient();
  ASSERT_EQ(pClient->OpenAll(), QString());
  ASSERT_EQ(pClient->Command(":SENSe:DECimation 1024"), QString());
  ASSERT_EQ(pClient->Command(":TRACe:STReam:STARt 5"), QString());
  StructVrtTestPacket sPacket;
  // Waits for real samples, so that the next step interrupts a stream that is running and not one
  // about to start.
  ASSERT_TRUE(ReadUntil(*pClient, 0x90000003u, sPacket));

  // A data channel opened again in the middle of a stream gets the context first.
  pClient->Socket(Data)->abort();
  ASSERT_EQ(pClient->OpenData(), QString());
  QByteArray baPacket;
  ASSERT_TRUE(pClient->ReadVrtPacket(baPacket));
  ASSERT_EQ(ParseVrtPacket(baPacket, sPacket), QString());
  EXPECT_EQ(sPacket.uiStreamId, 0x90000001u);
  ASSERT_TRUE(ReadUntil(*pClient, 0x90000003u, sPacket));

  // Changing a setting under the stream announces it with changed context.
  ASSERT_EQ(pClient->Command(":SENSe:FREQuency:CENTer 1000000000"), QString());
  StructVrtContext sContext;
  // Packets made before the change may still be queued, so context with the old centre is skipped.
  // If the new one never comes, ReadUntil fails after 1000 packets and ends the test.
  do
  {
    ASSERT_TRUE(ReadUntil(*pClient, 0x90000001u, sPacket));
    ASSERT_TRUE(ParseVrtContext(sPacket, sContext));
  } while (sContext.dRfHz != 1.0e9);
  EXPECT_TRUE(sContext.uiIndicators & 0x80000000u);

  // The stream ends with its session.
  pClient->Close();
  EXPECT_TRUE(
      m_pSim->WaitForSnapshot([](const StructSimSnapshot &s) { return !s.bStreaming && s.uiSessionsOpen == 0; }, 5000));
}

TEST_F(SimSession, ClientThatDoesNotReadLosesSamples)
{
  StartSim();
  auto pClient = NewClient();
  ASSERT_EQ(pClient->OpenAll(), QString());
  ASSERT_EQ(pClient->Command(":SENSe:DECimation 8"), QString()); // 62.5 MB/s
  ASSERT_EQ(pClient->Command(":TRACe:STReam:STARt 1"), QString());
  // Lost where they waited: the client's receive window shut while it did
  // not read; each lost sample is placed on one side.
  EXPECT_TRUE(m_pSim->WaitForSnapshot([](const StructSimSnapshot &s) { return s.ullSamplesUnread > 0; }, 20000));
  // One copy, because the stream goes on running: counters fetched one by one would belong to
  // different moments and need not add up.
  const StructSimSnapshot sLost = m_pSim->Snapshot();
  EXPECT_EQ(sLost.ullSamplesBehind + sLost.ullSamplesUnread + sLost.ullSamplesLoopback + sLost.ullSamplesUnconnected,
            sLost.ullSamplesLost);
  // The data channel was open from before the start, so no sample can have been lost for want of a
  // connection.
  EXPECT_EQ(sLost.ullSamplesUnconnected, 0u);
  EXPECT_GT(sLost.llPeakKernelQueue, 0);
  // The next packets after the gap carry the sample-loss indicator.
  bool bLossSeen = false;
  // The packets queued before the gap have to be read first, so the mark may come late; the bound
  // only stops the search if it never does.
  for (int i = 0; i < 200000 && !bLossSeen; ++i)
  {
    StructVrtTestPacket sPacket;
    QByteArray baPacket;
    ASSERT_TRUE(pClient->ReadVrtPacket(baPacket));
    ASSERT_EQ(ParseVrtPacket(baPacket, sPacket), QString());
    // Limited to the sample stream, since context packets have no trailer to hold the indicator.
    bLossSeen = sPacket.uiStreamId == 0x90000003u && (sPacket.uiTrailer & 0x00001000u);
  }
  EXPECT_TRUE(bLossSeen);
}

TEST_F(SimSession, AnswersTheDriversSequencesAndLogsThem)
{
  StructThinkRfSimOptions sOptions;
  sOptions.clstrSerial = QStringLiteral("12345");
  StartSim(sOptions);
  // Identification: queries without line end, then the connection is closed.
  const struct
  {
    const char *pszQuery;
    const char *pszReply;
  } aIdentification[] = {
      {":SYSTem:COMMunicate:HISLip:SESSion?", "1\n"},
      {"*IDN?", "ThinkRF,R5500-408,12345,1.7.1\n"},
      {":SENSe:FREQuency:CENTer? MIN", "9000\n"},
      {":SENSe:FREQuency:CENTer? MAX", "8000000000\n"},
      {":SENSe:FREQuency:SHIFt? MIN", "0\n"},
      {":SENSe:FREQuency:SHIFt? MAX", "0\n"},
      {":SENSe:DECimation? MIN", "1\n"},
      {":SENSe:DECimation? MAX", "1024\n"},
      {":INPut:GAIN:HDR? MIN", "-10\n"},
      {":INPut:GAIN:HDR? MAX", "20\n"},
      {":SOURce:DIGital:DATA:SIZE? MIN", "8\n"},
      {":SOURce:DIGital:DATA:SIZE? MAX", "24\n"},
  };
  // Collects each text exactly as sent, over both connections, for the comparison with the
  // simulator's log at the end. Texts with and without a line end must stay different.
  QStringList lstSent;
  {
    // The inner block ends the first connection: the client is destroyed at its closing brace,
    // before the second one connects.
    CHiSlipTestClient clClient(QStringLiteral("127.0.0.1"), m_pSim->HislipPort());
    ASSERT_EQ(clClient.OpenAll(), QString());
    for (const auto &sStep : aIdentification)
    {
      QByteArray baReply;
      ASSERT_EQ(clClient.Query(sStep.pszQuery, baReply), QString());
      EXPECT_EQ(baReply, sStep.pszReply) << sStep.pszQuery;
      lstSent << QLatin1String(sStep.pszQuery);
    }
  }
  // Programming of a first job on a new connection, then one changed setting.
  CHiSlipTestClient clClient(QStringLiteral("127.0.0.1"), m_pSim->HislipPort());
  ASSERT_EQ(clClient.OpenAll(), QString());
  // Session numbers go on counting after a session has closed, so the second connection gets 2 and
  // not 1 again.
  EXPECT_EQ(clClient.SessionId(), 2);
  const char *const apszProgram[] = {
      ":SYSTem:COMMunicate:HISLip:SESSion?\n", "*CLS;:SYSTem:ERRor::NEXT?\n", "*IDN?\n",
      ":SYSTem:LOCK:REQuest? ACQuisition\n", ":SYSTem:ABORt;:SYSTem:ERRor::NEXT?\n",
      ":SYSTem:FLUSh;:SYSTem:ERRor::NEXT?\n", ":OUTput:MODE DIGitizer;:SYSTem:ERRor::NEXT?\n",
      ":SOURce:REFerence:PLL INT;:SYSTem:ERRor::NEXT?\n", ":INPut:MODE SHN;:SYSTem:ERRor::NEXT?\n",
      ":SENSe:DECimation 512;:SYSTem:ERRor::NEXT?\n", ":SOURce:DIGital:DATA:SIZE 16;:SYSTem:ERRor::NEXT?\n",
      ":INPut:ATTenuator 20;:SYSTem:ERRor::NEXT?\n", ":SENSe:FREQuency:CENTer 2399800000;:SYSTem:ERRor::NEXT?\n",
      ":SENSe:FREQuency:SHIFt 0;:SYSTem:ERRor::NEXT?\n", ":SENSe:LOCK:REFerence?\n", ":SENSe:LOCK:RF?\n",
      ":TRACe:STReam:STARt 1;:SYSTem:ERRor::NEXT?\n", ":SYSTem:CAPTure:MODE?\n",
      // the attenuator changes while streaming
      ":SYSTem:ABORt;:SYSTem:ERRor::NEXT?\n", ":SYSTem:FLUSh;:SYSTem:ERRor::NEXT?\n",
      ":INPut:ATTenuator 10;:SYSTem:ERRor::NEXT?\n", ":SENSe:LOCK:REFerence?\n", ":SENSe:LOCK:RF?\n",
      ":TRACe:STReam:STARt 2;:SYSTem:ERRor::NEXT?\n", ":SYSTem:CAPTure:MODE?\n"};
  // Sent one at a time with Query, so each step has been answered before the next leaves and the
  // log order is certain. The expected reply is chosen by the text itself; for the identification
  // and session queries only the arrival of a reply is checked.
  for (const char *pszText : apszProgram)
  {
    QByteArray baReply;
    ASSERT_EQ(clClient.Query(pszText, baReply), QString());
    const QByteArray baText(pszText);
    if (baText.endsWith("NEXT?\n"))
    {
      EXPECT_EQ(baReply, "0,\"No error\"\n") << pszText;
    }
    else if (baText.startsWith(":SENSe:LOCK") || baText.startsWith(":SYSTem:LOCK"))
    {
      EXPECT_EQ(baReply, "1\n") << pszText;
    }
    else if (baText.startsWith(":SYSTem:CAPTure"))
    {
      EXPECT_EQ(baReply, "STREAMING\n");
    }
    lstSent << QLatin1String(pszText);
  }
  // The session's end stops the stream without a command.
  clClient.Send(Sync, 7, 1, clClient.LastMessageId() + 2, ":SYSTem:ABORt;:SYSTem:FLUSh");
  // With no reply to mark the arrival, the log is waited on. The one extra is the text just sent,
  // which joins the list only afterwards.
  ASSERT_TRUE(m_pSim->WaitForScpiCount(lstSent.size() + 1, 5000));
  lstSent << QStringLiteral(":SYSTem:ABORt;:SYSTem:FLUSh");
  EXPECT_EQ(m_pSim->ScpiTexts(), lstSent);
  EXPECT_TRUE(m_pSim->WaitForSnapshot([](const StructSimSnapshot &s) { return !s.bStreaming; }, 5000));
  // The later values have to win: the attenuator was set to 20 and then 10, and the stream was
  // started with 1 and then 2.
  const StructSimSnapshot sState = m_pSim->Snapshot();
  EXPECT_EQ(sState.llCentreHz, 2399800000LL);
  EXPECT_EQ(sState.iAttenuator, 10);
  EXPECT_EQ(sState.uiStreamStartId, 2u);
}
} // namespace test_sim_session_cpp
