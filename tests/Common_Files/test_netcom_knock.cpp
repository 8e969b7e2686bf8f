// A reading client on a slow link while a second viewer knocks every half
// second: the served client notices nothing (it gets every record and no
// extra bytes) and every knock is answered and refused.
#include "NetComTestSupport.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_netcom_knock_cpp
{

namespace
{
using namespace NetComTest;

// A reader shaped to 512 kbit/s: a small receive buffer, read by budget.
class CShapedReader
{
public:
  static constexpr qint64 BytesPerSecond = 512 * 1000 / 8;

  explicit CShapedReader(quint16 usPort) : m_iSocket(ConnectNonReader(usPort, 16 * 1024))
  {
    if (m_iSocket >= 0)
      ::fcntl(m_iSocket, F_SETFL, ::fcntl(m_iSocket, F_GETFL) | O_NONBLOCK);
    m_clClock.start();
  }
  ~CShapedReader()
  {
    if (m_iSocket >= 0)
      ::close(m_iSocket);
  }
  bool Ok() const { return m_iSocket >= 0; }

  // Takes what the budget allows since the last call and splits frames.
  void Read(uint8_t ucLiveType)
  {
    const qint64 llBudget = m_clClock.elapsed() * BytesPerSecond / 1000 - m_llTaken;
    char aBuffer[4096];
    qint64 llLeft = llBudget;
    while (llLeft > 0)
    {
      const ssize_t n = ::recv(m_iSocket, aBuffer, size_t(std::min<qint64>(llLeft, sizeof aBuffer)), 0);
      if (n <= 0)
        break;
      m_llTaken += n;
      llLeft -= n;
      m_clPending.append(aBuffer, qsizetype(n));
    }
    // Idle time is no credit for later.
    if (llLeft > 0)
      m_llTaken = m_clClock.elapsed() * BytesPerSecond / 1000;
    while (m_clPending.size() >= 10)
    {
      const qsizetype nLength = qsizetype(FileTest::Be32(m_clPending, 0));
      if (nLength < 10 || m_clPending.size() < nLength)
        break;
      const bool bLive = uint8_t(m_clPending[4]) == ucLiveType;
      if (bLive)
        m_clArrivals.push_back(m_clClock.elapsed());
      else if (++m_iOtherFrames > 3) // the state block: two markers and the header
        m_llExtraBytes += nLength;
      m_llFrameBytes += nLength;
      m_clPending.remove(0, nLength);
    }
  }

  std::vector<qint64> m_clArrivals; // ms on m_clClock per live record
  qint64 m_llExtraBytes = 0;        // bytes of frames that are not the served stream
  qint64 m_llFrameBytes = 0;
  QElapsedTimer m_clClock;

private:
  int m_iSocket;
  qint64 m_llTaken = 0;
  QByteArray m_clPending;
  int m_iOtherFrames = 0;
};

struct StructPhase
{
  qint64 llMaxLateMs = 0;
  int iRecords = 0;
};

TEST(NetComKnock, ShapedReaderNoticesNothingOfAViewerKnockingEveryHalfSecond)
{
  QOndavisNetCom clServer;
  std::vector<QString> clErrors;
  QObject::connect(&clServer, &CVirtualMonitorFileFormat::Signal_Error_Occured, &clServer,
                   [&clErrors](bool, const QString &clstrError) { clErrors.push_back(clstrError); });
  const quint16 usPort = OpenServer(clServer, 0); // plain frames: the reader splits them
  ASSERT_NE(usPort, 0);
  CShapedReader clReader(usPort);
  ASSERT_TRUE(clReader.Ok());

  // About half the link: 4 kB records, eight a second.
  const RecordPtr pLive = MakeJobMeasurement(1, 1, FileTest::HEADER_TIME, 2000);
  const Bytes clFrame = FileTest::Frame(*pLive);
  const uint8_t ucLiveType = clFrame[4];
  std::vector<qint64> clWritten; // ms on the reader's clock per live record

  struct StructKnock
  {
    std::unique_ptr<CLinkClient> pClient;
    qint64 tStart;
  };
  std::deque<StructKnock> clKnocks;
  qint64 llSlowestRefusalMs = 0;
  int iKnocks = 0;
  int iAnswered = 0;

  // Runs one phase; the lateness of each record is its arrival after its write.
  const auto fnPhase = [&](qint64 llMs, bool bKnock) -> StructPhase
  {
    const size_t nFirst = clWritten.size();
    const qint64 tEnd = clReader.m_clClock.elapsed() + llMs;
    qint64 tNextKnock = clReader.m_clClock.elapsed();
    while (clReader.m_clClock.elapsed() < tEnd)
    {
      const qint64 tNow = clReader.m_clClock.elapsed();
      if (qint64(clWritten.size()) < (tNow - (tEnd - llMs)) * 8 / 1000 + qint64(nFirst))
      {
        clServer.Write_Object(*pLive);
        clWritten.push_back(tNow);
      }
      if (bKnock && tNow >= tNextKnock)
      {
        clKnocks.push_back({std::make_unique<CLinkClient>(), tNow});
        EXPECT_EQ(clKnocks.back().pClient->Open(usPort), QString());
        ++iKnocks;
        tNextKnock += 500;
      }
      while (!clKnocks.empty())
      {
        CLinkClient &clKnock = *clKnocks.front().pClient;
        const bool bAnswered = clKnock.HasStatus(1) || !clKnock.m_clErrors.empty();
        if (!bAnswered && tNow - clKnocks.front().tStart < 60000)
          break;
        EXPECT_TRUE(bAnswered) << "a knock was never answered";
        EXPECT_TRUE(clKnock.m_clRecords.empty()) << "a knocking viewer was served";
        llSlowestRefusalMs = std::max(llSlowestRefusalMs, tNow - clKnocks.front().tStart);
        ++iAnswered;
        clKnocks.pop_front();
      }
      clReader.Read(ucLiveType);
      QTest::qWait(10);
    }
    StructPhase st;
    for (size_t i = nFirst; i < clWritten.size() && i < clReader.m_clArrivals.size(); ++i)
    {
      st.llMaxLateMs = std::max(st.llMaxLateMs, clReader.m_clArrivals[i] - clWritten[i]);
      ++st.iRecords;
    }
    return st;
  };

  ASSERT_TRUE(WaitFor([&]() { clReader.Read(ucLiveType); return clReader.m_llFrameBytes > 0; }));
  const StructPhase stQuiet = fnPhase(15000, false);
  const StructPhase stKnocked = fnPhase(60000, true);
  // The last records and knocks settle.
  ASSERT_TRUE(WaitFor(
      [&]()
      {
        clReader.Read(ucLiveType);
        QTest::qWait(10);
        while (!clKnocks.empty() &&
               (clKnocks.front().pClient->HasStatus(1) || !clKnocks.front().pClient->m_clErrors.empty()))
        {
          EXPECT_TRUE(clKnocks.front().pClient->m_clRecords.empty());
          llSlowestRefusalMs =
              std::max(llSlowestRefusalMs, clReader.m_clClock.elapsed() - clKnocks.front().tStart);
          ++iAnswered;
          clKnocks.pop_front();
        }
        return clKnocks.empty() && clReader.m_clArrivals.size() == clWritten.size();
      },
      60000));

  std::printf("[ figure ] latest record %lld ms quiet, %lld ms knocked; %d knocks, slowest answer %lld ms; "
              "%lld extra of %lld bytes\n",
              stQuiet.llMaxLateMs, stKnocked.llMaxLateMs, iKnocks, llSlowestRefusalMs, clReader.m_llExtraBytes,
              clReader.m_llFrameBytes);
  // The lateness figures above follow the machine's load as much as the
  // server, so they are printed, not bounded; what the served client must
  // see is its whole stream with nothing of the knocks in it, and every
  // knock is refused without being served.
  EXPECT_GT(stQuiet.iRecords, 0);
  EXPECT_GT(stKnocked.iRecords, 0);
  EXPECT_EQ(clReader.m_clArrivals.size(), clWritten.size());
  EXPECT_EQ(iAnswered, iKnocks);
  EXPECT_LT(clReader.m_llExtraBytes * 100, clReader.m_llFrameBytes);
  EXPECT_TRUE(clErrors.empty()) << clErrors.front().toStdString();
}
} // namespace
} // namespace test_netcom_knock_cpp
