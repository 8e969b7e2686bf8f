// A receiver search under a step of the wall clock (SystemClock's, the one
// the driver would read): the handling thread's search time-out counts on the
// monotonic clock, so a search started just before the clock is stepped by a
// day either way neither ends at once nor stays open.
#include "QSdrHandling.h"
#include "SteppedWallClock.h"
#include "WaitUntil.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_search_clock_step_cpp
{

namespace
{
constexpr qint64 kDayMs = 86400000;

// A receiver that never answers a connect: its listening queue is kept full
// (one connection never taken), so the kernel drops the driver's handshake
// and its connect waits, as for a receiver behind a dead route.
class CUnansweringReceiver
{
public:
  bool Start()
  {
    m_clServer.setListenBacklogSize(0);
    if (!m_clServer.listen(QHostAddress::LocalHost, 0))
      return false;
    m_clServer.pauseAccepting();
    m_clFiller.connectToHost(QHostAddress::LocalHost, m_clServer.serverPort());
    return m_clFiller.waitForConnected(60000);
  }
  QString Address() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(m_clServer.serverPort()); }
  // A connect to it waits for its handshake's answer (the kernel's socket table).
  bool Connect_Waiting() const
  {
    QFile clTable(QStringLiteral("/proc/net/tcp"));
    if (!clTable.open(QIODevice::ReadOnly))
      return false;
    const QByteArray clPort = QByteArray::number(m_clServer.serverPort(), 16).toUpper().rightJustified(4, '0');
    clTable.readLine(); // the heading
    while (!clTable.atEnd())
    {
      const QList<QByteArray> lstFields = clTable.readLine().simplified().split(' ');
      // sl local_address rem_address st ...; state 02 is SYN_SENT.
      if (lstFields.size() > 3 && lstFields[2].endsWith(':' + clPort) && lstFields[3] == "02")
        return true;
    }
    return false;
  }

private:
  QTcpServer m_clServer;
  QTcpSocket m_clFiller;
};

struct StructSearchSeen
{
  std::atomic<int> iEnds{0};
  std::atomic<qint64> tEnded{0};
};

void OnSearch(void *pUserData, const StructZynSdrDevice *)
{
  auto *pSeen = static_cast<StructSearchSeen *>(pUserData);
  pSeen->tEnded = SystemClock::Steady_Ms();
  ++pSeen->iEnds;
}

class SearchClockStep : public ::testing::TestWithParam<qint64>
{
protected:
  void TearDown() override { clHandling.Stop(); }

  // Declared first: the clock stays stepped until the threads have stopped.
  CSteppedWallClock clClock;
  CUnansweringReceiver clReceiver;
  QSdrHandling clHandling;
};
} // namespace

TEST_P(SearchClockStep, SearchStartedJustBeforeTheStepNeitherEndsAtOnceNorStaysOpen)
{
  const qint64 llStep = GetParam();
  ASSERT_TRUE(clReceiver.Start());
  ASSERT_FALSE(clReceiver.Connect_Waiting()) << "the filler's own connect counted as the driver's";
  ASSERT_TRUE(clHandling.Start());
  ASSERT_TRUE(clHandling.Queue_DeviceRequest(clReceiver.Address(), 0, true));
  StructSearchSeen sSeen;
  StructZynSearchRequest sRequest{};
  sRequest.iVersion = 1;
  sRequest.pUserData = &sSeen;
  sRequest.pfnCallback = &OnSearch;
  const qint64 tQueued = SystemClock::Steady_Ms();
  ASSERT_TRUE(clHandling.Queue_SearchRequest(sRequest, 1));
  // The search probes the receiver: its connect waits unanswered. Then the
  // wall clock is stepped.
  ASSERT_TRUE(WaitUntil([&] { return clReceiver.Connect_Waiting() || sSeen.iEnds > 0; }, 60000));
  ASSERT_EQ(sSeen.iEnds, 0) << "the search ended before it had probed the receiver";
  CSteppedWallClock::Set_Step(llStep);
  // Ended by the time-out (or the connect's own, as long), well before the
  // stepped clock could have ended it.
  ASSERT_TRUE(WaitUntil([&] { return sSeen.iEnds > 0; }, 4 * int(QSdrHandling::kSearchTimeOutMs)))
      << "the search stayed open after a step of " << llStep << " ms";
  EXPECT_GE(sSeen.tEnded - tQueued, QSdrHandling::kSearchTimeOutMs)
      << "the search ended early after a step of " << llStep << " ms";
  EXPECT_EQ(sSeen.iEnds, 1);
}

INSTANTIATE_TEST_SUITE_P(DayEitherWay, SearchClockStep, ::testing::Values(kDayMs, -kDayMs),
                         [](const ::testing::TestParamInfo<qint64> &stInfo)
                         { return stInfo.param > 0 ? std::string("Ahead") : std::string("Back"); });

} // namespace test_search_clock_step_cpp
