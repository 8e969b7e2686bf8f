// The data channel read apart from the device thread: a socket thread that
// drains a loopback connection into the packet pump, which frames the
// VITA-49 stream and hands on every packet whole, in order, however the
// stream is cut into reads; a stream it cannot go on with ends the reading
// once and tells why; and a peer's close is reported only after everything
// it sent was taken.
#include "QTcpSocketEx.h"
#include "QWaitForMultipleObjects.h"
#include "SdrPacketPump.h"
#include "VrtTestSource.h"
#include "WaitUntil.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_sdr_packet_pump_cpp
{

using namespace vrttest;

namespace
{
constexpr uint32_t kStreamIgnored = 0x90000005;

// A loopback listener on port 0 whose one client is sent clStream in pieces
// of random size (a few bytes to several packets), then the connection is
// closed.
class CStreamPeer
{
public:
  explicit CStreamPeer(std::vector<char> clStream) : m_clStream(std::move(clStream))
  {
    m_iListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sAddress{};
    sAddress.sin_family = AF_INET;
    sAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t uiLength = sizeof sAddress;
    if (m_iListen < 0 || ::bind(m_iListen, reinterpret_cast<sockaddr *>(&sAddress), sizeof sAddress) != 0 ||
        ::listen(m_iListen, 1) != 0 ||
        ::getsockname(m_iListen, reinterpret_cast<sockaddr *>(&sAddress), &uiLength) != 0)
      return;
    m_usPort = ntohs(sAddress.sin_port);
    m_clThread = std::thread([this] { Run(); });
  }
  ~CStreamPeer()
  {
    ::shutdown(m_iListen, SHUT_RDWR); // ends an accept that never got its client
    if (m_clThread.joinable())
      m_clThread.join();
    ::close(m_iListen);
  }
  uint16_t Port() const { return m_usPort; }
  bool Done() const { return m_bDone; }

private:
  void Run()
  {
    const int iClient = ::accept4(m_iListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (iClient < 0)
      return;
    std::mt19937 clRandom(17);
    std::uniform_int_distribution<size_t> clPiece(1, 3 * 8192);
    for (size_t ulSent = 0; ulSent < m_clStream.size();)
    {
      const size_t ulPiece = std::min(clPiece(clRandom), m_clStream.size() - ulSent);
      const ssize_t lSent = ::send(iClient, m_clStream.data() + ulSent, ulPiece, MSG_NOSIGNAL);
      if (lSent <= 0)
        break;
      ulSent += size_t(lSent);
    }
    ::shutdown(iClient, SHUT_WR);
    ::close(iClient);
    m_bDone = true;
  }

  std::vector<char> m_clStream;
  int m_iListen = -1;
  uint16_t m_usPort = 0;
  std::thread m_clThread;
  std::atomic<bool> m_bDone{false};
};

void Append(std::vector<char> &clStream, const std::vector<char> &clPacket)
{
  clStream.insert(clStream.end(), clPacket.begin(), clPacket.end());
}

// The owner's side: a socket that reports to an event set, and the pump with
// a log of the packets it handed on (number in the first sample word).
class PumpTest : public ::testing::Test
{
protected:
  enum EnumEvent
  {
    Event_Connected,
    Event_ReadyRead,
    Event_BytesWritten,
    Event_Disconnected,
    Event_PumpStopped,
  };

  PumpTest()
      : clPump([this](const char *pPacket, uint32_t uiLength, uint32_t uiStreamId) { return Take(pPacket, uiLength, uiStreamId); },
               [this]
               {
                 ++iStopped;
                 clEvents.SetEvent(Event_PumpStopped);
               })
  {
    for (int i = Event_Connected; i <= Event_PumpStopped; ++i)
      EXPECT_EQ(clEvents.CreateEvent(true), i);
    QMutexLocker clLock(&clSocket.clMutex);
    clSocket.pEventSet = &clEvents;
    clSocket.iEventConnected = Event_Connected;
    clSocket.iEventReadyRead = Event_ReadyRead;
    clSocket.iEventBytesWritten = Event_BytesWritten;
    clSocket.iEventDisconnected = Event_Disconnected;
  }
  ~PumpTest() override { clSocket.abort(); }

  CSdrPacketPump::EnumStop Take(const char *pPacket, uint32_t uiLength, uint32_t uiStreamId)
  {
    QMutexLocker clLock(&clMutex);
    const uint32_t uiNumber = uiLength >= 24 ? qFromBigEndian<quint32>(pPacket + 20) : 0xFFFFFFFFu;
    clTaken.push_back({uiNumber, uiLength, uiStreamId});
    return uiNumber == uiRefuseAt ? CSdrPacketPump::Stop_Incompatible : CSdrPacketPump::Stop_None;
  }

  // Connects, hands the reading to the pump, and waits for eEvent (up to a
  // minute: a busy machine may give the socket thread little time); the
  // number of packets taken by then, -1 when it never came.
  int RunUntil(uint16_t usPort, EnumEvent eEvent)
  {
    EXPECT_TRUE(clPump.Prepare());
    clSocket.connectToHost(QStringLiteral("127.0.0.1"), usPort);
    EXPECT_TRUE(WaitUntil([&] { return clSocket.state() == QAbstractSocket::ConnectedState; }, 30000));
    EXPECT_TRUE(clSocket.Set_Drain(&clPump));
    for (int i = 0; i < 600; ++i)
    {
      if (clEvents.Wait(100) == eEvent)
      {
        QMutexLocker clLock(&clMutex);
        return int(clTaken.size());
      }
    }
    return -1;
  }

  struct StructTaken
  {
    uint32_t uiNumber;
    uint32_t uiLength;
    uint32_t uiStreamId;
  };
  QWaitForMultipleObjects clEvents;
  QTcpSocketEx clSocket;
  CSdrPacketPump clPump;
  QMutex clMutex;
  std::vector<StructTaken> clTaken;
  uint32_t uiRefuseAt = 0xFFFFFFFFu;
  std::atomic<int> iStopped{0};
};
} // namespace

// Packets of every size up to the largest, cut anywhere by the peer's pieces
// and the reads: each arrives whole and in order, the ignored stream is
// skipped, and the close comes after the last one.
TEST_F(PumpTest, EveryPacketArrivesWholeAndInOrderBeforeTheClose)
{
  std::mt19937 clRandom(5);
  std::uniform_int_distribution<uint32_t> clWords(1, 3000);
  std::vector<char> clStream;
  std::vector<uint32_t> clLengths;
  constexpr uint32_t kPackets = 3000;
  for (uint32_t i = 0; i < kPackets; ++i)
  {
    // Now and then the largest packet there is (the header's 16-bit size).
    const uint32_t uiWords = i % 500 == 7 ? 65535 - 5 : clWords(clRandom);
    std::vector<uint32_t> clSamples(uiWords, 0x00010002);
    clSamples[0] = i;
    const std::vector<char> clPacket = IfData(clSamples, false, 1700000000 + i, 0);
    clLengths.push_back(uint32_t(clPacket.size()));
    Append(clStream, clPacket);
    if (i % 10 == 3)
    {
      std::vector<char> clOther = IfData({0xFFFFFFFFu, 1, 2}, false, 0, 0);
      clOther[7] = char(kStreamIgnored & 0xFF);
      Append(clStream, clOther);
    }
  }
  CStreamPeer clPeer(clStream);
  ASSERT_NE(clPeer.Port(), 0);
  EXPECT_EQ(RunUntil(clPeer.Port(), Event_Disconnected), int(kPackets));
  QMutexLocker clLock(&clMutex);
  ASSERT_EQ(clTaken.size(), size_t(kPackets));
  for (uint32_t i = 0; i < kPackets; ++i)
  {
    ASSERT_EQ(clTaken[i].uiNumber, i);
    ASSERT_EQ(clTaken[i].uiLength, clLengths[i]) << "packet " << i;
    ASSERT_EQ(clTaken[i].uiStreamId, kStreamIfData);
  }
  EXPECT_EQ(iStopped, 0);
  EXPECT_EQ(clPump.Take_Stop(), CSdrPacketPump::Stop_None);
}

// A stream the pump cannot go on with: an unknown stream in the framing, or
// a packet the taker refuses. Reading ends there, once, with its reason; the
// packets after it are never handed on, though all of them reached the
// socket.
TEST_F(PumpTest, AStreamThatCannotGoOnEndsTheReadingOnceWithItsReason)
{
  struct
  {
    const char *pszName;
    bool bUnknownStream;
    CSdrPacketPump::EnumStop eStop;
  } const aCases[] = {
      {"unknown stream", true, CSdrPacketPump::Stop_Reconnect},
      {"refused packet", false, CSdrPacketPump::Stop_Incompatible},
  };
  for (const auto &sCase : aCases)
  {
    SCOPED_TRACE(sCase.pszName);
    clSocket.abort();
    clTaken.clear();
    clPump.Reset();
    iStopped = 0;
    clEvents.ResetEvents();
    std::vector<char> clStream;
    for (uint32_t i = 0; i < 40; ++i)
    {
      if (i == 20 && sCase.bUnknownStream)
      {
        std::vector<char> clOther = IfData({i, 1, 2}, false, 0, 0);
        clOther[7] = 0x07; // 0x90000007
        Append(clStream, clOther);
        continue;
      }
      Append(clStream, IfData(std::vector<uint32_t>(500, i), false, 0, 0));
    }
    uiRefuseAt = sCase.bUnknownStream ? 0xFFFFFFFFu : 20;
    CStreamPeer clPeer(clStream);
    ASSERT_NE(clPeer.Port(), 0);
    ASSERT_GE(RunUntil(clPeer.Port(), Event_PumpStopped), 0);
    ASSERT_TRUE(WaitUntil([&] { return clPeer.Done(); }, 60000));
    {
      QMutexLocker clLock(&clMutex);
      ASSERT_EQ(clTaken.size(), sCase.bUnknownStream ? 20u : 21u);
      for (uint32_t i = 0; i < clTaken.size(); ++i)
        EXPECT_EQ(clTaken[i].uiNumber, i);
    }
    EXPECT_EQ(iStopped, 1);
    EXPECT_EQ(clPump.Take_Stop(), sCase.eStop);
    EXPECT_EQ(clPump.Take_Stop(), CSdrPacketPump::Stop_None);
  }
}
} // namespace test_sdr_packet_pump_cpp
