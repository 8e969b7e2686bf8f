// The recorder serves one viewer at a time: the real program with the stub
// driver on loopback. A client that takes nothing gives the slot up, with
// jobs running or none; a viewer that quit, was interrupted, terminated or
// killed frees it for the next one, started right after it.
#include "NetComTestSupport.h"
#include "OndavisPlatform.h"
#include "RecorderE2ESupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_link_slot_e2e_cpp
{

namespace
{
using NetComTest::CLinkClient;

const char *const pszChildPort = "ONDAVIS_SLOT_CHILD_PORT";

class RecorderSlot : public RecorderE2E::RecorderTest
{
protected:
  // The recorder's information lines (standard output).
  QString Log()
  {
    m_clOut += m_clProcess.readAllStandardOutput();
    return QString::fromLocal8Bit(m_clOut);
  }
  // Lines of the recorder's log that serve a client, that refuse one.
  int ServedCount() { return int(Log().count(QRegularExpression(QStringLiteral("TCP link: client \\S+ served")))); }
  int RefusedCount() { return int(Log().count(QStringLiteral("refused, another one is served"))); }
  // Every line of the link carries its time stamp, a peer and a reason.
  void ExpectLinkLinesWhole()
  {
    const QRegularExpression clStamped(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d: TCP link: "));
    int iLines = 0;
    for (const QString &clstrLine : (Log() + StdErr()).split(QLatin1Char('\n')))
    {
      if (!clstrLine.contains(QStringLiteral("TCP link:")))
        continue;
      ++iLines;
      // Warnings go through the recorder's own stamp ("OndavisRecord hh:mm:ss: ").
      const QString clstrText = clstrLine.startsWith(QStringLiteral("OndavisRecord "))
                                    ? clstrLine.mid(int(qstrlen("OndavisRecord ")))
                                    : clstrLine;
      EXPECT_TRUE(clStamped.match(clstrText).hasMatch()) << qPrintable(clstrLine);
      // An empty address left "client :0" (an IPv6 one begins with "::").
      EXPECT_FALSE(clstrLine.contains(QRegularExpression(QStringLiteral("client :\\d")))) << qPrintable(clstrLine);
      EXPECT_FALSE(clstrLine.trimmed().endsWith(QLatin1Char(':'))) << qPrintable(clstrLine);
    }
    EXPECT_GT(iLines, 0);
  }
  QByteArray m_clOut;

  // A client that never reads holds the slot until the recorder has seen
  // it take nothing; a viewer knocking from the start is served within
  // tWithinMs (a busy machine gets some seconds more).
  void ExpectSilentClientGivesWay(const char *pszName, const QStringList &clstrlJobs, int tWithinMs)
  {
    ASSERT_NO_FATAL_FAILURE(StartStubRecorder(RecorderE2E::StubJobsConfig(clstrlJobs)));
    // The checking viewer has gone: the silent client gets the slot.
    const int iServed = ServedCount();
    const int iSocket = NetComTest::ConnectNonReader(m_usPort);
    ASSERT_GE(iSocket, 0);
    ASSERT_TRUE(NetComTest::WaitFor([&]() { return ServedCount() > iServed; }, WaitMs)) << qPrintable(StdErr());
    QElapsedTimer clTimer;
    clTimer.start();
    const bool bServed = RecorderE2E::ConnectViewer(m_pClient, m_clProcess, m_usPort, tWithinMs + 30000, 3000);
    const qint64 llMs = clTimer.elapsed();
    ::close(iSocket);
    ASSERT_TRUE(bServed) << qPrintable(StdErr());
    // It either took nothing more or held the reading test unread (the log
    // may be read after the new viewer is served).
    EXPECT_TRUE(NetComTest::WaitFor(
        [&]()
        {
          return StdErr().contains(QRegularExpression(
              QStringLiteral("dropped: Error: the peer (took no data|held the reading test unread)")));
        },
        WaitMs))
        << qPrintable(StdErr());
    std::printf("[ figure ] %s: a viewer knocking from the start is served after %lld ms\n", pszName, llMs);
    ExpectLinkLinesWhole();
  }
};

// A client that connects and never reads, with the receiver's jobs sending
// results all the time, and with no job at all so that the recorder has
// next to nothing to send: the next viewer is served once the silent one
// has been dropped, not after the buffers on the way have filled.
TEST_F(RecorderSlot, SilentClientGivesTheSlotUpWithJobsRunning)
{
  ExpectSilentClientGivesWay("jobs running", {QStringLiteral("Job A"), QStringLiteral("Job B")}, 45000);
}

TEST_F(RecorderSlot, SilentClientGivesTheSlotUpWithNothingToSend)
{
  ExpectSilentClientGivesWay("no job", {}, 90000);
}

// A viewer that reads keeps the slot however long nothing happens, while a
// second one is turned away again and again; it is tested for reading at
// most once a minute, with at most the test's bytes.
TEST_F(RecorderSlot, QuietReadingViewerKeepsTheSlot)
{
  ASSERT_NO_FATAL_FAILURE(StartStubRecorder(RecorderE2E::StubJobsConfig({})));
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(m_pClient->WaitBlock());
  const auto fnHeaders = [this]()
  {
    return std::count_if(m_pClient->m_clRecords.begin(), m_pClient->m_clRecords.end(),
                         [](const NetComTest::RecordPtr &pstRecord)
                         { return pstRecord->eKind == MonitorFileFormat_Header; });
  };
  const qint64 llHeadersBefore = fnHeaders();
  ASSERT_GT(llHeadersBefore, 0);
  const auto itHeader =
      std::find_if(m_pClient->m_clRecords.begin(), m_pClient->m_clRecords.end(),
                   [](const NetComTest::RecordPtr &pstRecord) { return pstRecord->eKind == MonitorFileFormat_Header; });
  const qint64 llHeaderBytes = qint64(FileTest::Frame(**itHeader).size());
  const int iRefused = RefusedCount();
  QElapsedTimer clTimer;
  clTimer.start();
  // Twice the recorder's stall limit, a knock every half second.
  while (clTimer.elapsed() < 2 * QOndavisNetCom::SendStallLimitMs + 2000)
  {
    CLinkClient clSecond;
    ASSERT_EQ(clSecond.Open(m_usPort), QString());
    ASSERT_TRUE(NetComTest::WaitFor([&]() { return clSecond.HasStatus(1) || !clSecond.m_clErrors.empty(); }, WaitMs))
        << qPrintable(StdErr());
    EXPECT_TRUE(clSecond.m_clRecords.empty());
    QTest::qWait(500);
  }
  EXPECT_GT(RefusedCount(), iRefused);
  // About 120 knocks from one address: summed, a line a minute.
  EXPECT_LE(RefusedCount() - iRefused, 4) << qPrintable(Log());
  ExpectLinkLinesWhole();
  EXPECT_FALSE(m_pClient->HasStatus(1)) << qPrintable(StdErr());
  EXPECT_TRUE(m_pClient->m_clErrors.empty());
  EXPECT_FALSE(StdErr().contains(QStringLiteral("dropped"))) << qPrintable(StdErr());
  // The tests are the header again; 62 s allow two of them, beside a few
  // headers the recorder sends of its own (a new state).
  const qint64 llExtra = (fnHeaders() - llHeadersBefore - 4) * llHeaderBytes;
  std::printf("[ figure ] a quiet reader knocked for 62 s got %lld bytes of reading tests (%lld headers of %lld)\n",
              llExtra, qint64(fnHeaders() - llHeadersBefore), llHeaderBytes);
  EXPECT_LE(llExtra, 2 * CLinkClientPolicy::ProbeBytesMax);
}

// Runs only as the viewer-side process of the next test: connects as a
// viewer does (again after a refusal, 500 ms later), says "served" once the
// state has come, and ends in order on "quit" from its input, SIGINT or
// SIGTERM.
TEST(RecorderSlotChild, ViewerProcess)
{
  const quint16 usPort = quint16(qEnvironmentVariableIntValue(pszChildPort));
  if (usPort == 0)
    GTEST_SKIP() << "runs as a child process of ViewersRestartedAtOnceAreServed";
  bool bEnd = false;
  CTerminationSignals clSignals;
  QObject::connect(&clSignals, &CTerminationSignals::Signal_Terminate, [&](int) { bEnd = true; });
  QSocketNotifier clInput(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&clInput, &QSocketNotifier::activated, [&]() { bEnd = true; });
  std::unique_ptr<CLinkClient> pClient;
  bool bSaid = false;
  while (!bEnd)
  {
    if (!pClient || pClient->HasStatus(1) || !pClient->m_clErrors.empty())
    {
      const bool bRetry = pClient != nullptr;
      pClient.reset();
      if (bSaid)
        break; // served and then lost: the test is over
      if (bRetry)
        QTest::qWait(500);
      pClient = std::make_unique<CLinkClient>();
      ASSERT_EQ(pClient->Open(usPort), QString());
    }
    if (!bSaid && pClient->ClosingMarker() >= 0)
    {
      std::printf("served\n");
      std::fflush(stdout);
      bSaid = true;
    }
    QTest::qWait(5);
  }
  if (pClient)
    pClient->m_clLink.Close_Read();
}

TEST_F(RecorderSlot, ViewersRestartedAtOnceAreServed)
{
  ASSERT_NO_FATAL_FAILURE(StartStubRecorder(RecorderE2E::StubJobsConfig({QStringLiteral("Job A")})));
  enum EnumEnd
  {
    End_Quit,
    End_Signal,
  };
  struct Way
  {
    const char *pszName;
    EnumEnd eEnd;
    int iSignal;
  } const aWays[] = {
      {"quit", End_Quit, 0},
      {"SIGINT", End_Signal, SIGINT},
      {"SIGTERM", End_Signal, SIGTERM},
      {"SIGKILL", End_Signal, SIGKILL},
  };
  constexpr int Rounds = 20;
  const auto fnStart = [&](QProcess &clChild)
  {
    QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
    clEnv.insert(QString::fromLatin1(pszChildPort), QString::number(m_usPort));
    clChild.setProcessEnvironment(clEnv);
    clChild.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=RecorderSlotChild.ViewerProcess")});
    return clChild.waitForStarted(WaitMs);
  };
  const auto fnServed = [&](QProcess &clChild)
  {
    QByteArray clOutput;
    return NetComTest::WaitFor(
               [&]()
               {
                 clOutput += clChild.readAllStandardOutput();
                 return clOutput.contains("\nserved\n") || clChild.state() == QProcess::NotRunning;
               },
               WaitMs) &&
           clOutput.contains("\nserved\n");
  };
  qint64 llWorst = 0;
  auto pFirst = std::make_unique<QProcess>();
  ASSERT_TRUE(fnStart(*pFirst));
  ASSERT_TRUE(fnServed(*pFirst)) << qPrintable(StdErr());
  for (const Way &stWay : aWays)
    for (int i = 0; i < Rounds; ++i)
    {
      SCOPED_TRACE(stWay.pszName);
      SCOPED_TRACE(i);
      if (stWay.eEnd == End_Quit)
        pFirst->write("quit\n");
      else
        ::kill(pid_t(pFirst->processId()), stWay.iSignal);
      // The next one at once, while the first may still be on its way out.
      auto pNext = std::make_unique<QProcess>();
      QElapsedTimer clTimer;
      clTimer.start();
      ASSERT_TRUE(fnStart(*pNext));
      ASSERT_TRUE(fnServed(*pNext)) << qPrintable(StdErr());
      llWorst = std::max(llWorst, clTimer.elapsed());
      QProcess &clEnded = *pFirst;
      ASSERT_TRUE(NetComTest::WaitFor([&]() { return clEnded.state() == QProcess::NotRunning; }, WaitMs));
      pFirst = std::move(pNext);
    }
  pFirst->write("quit\n");
  QProcess &clLast = *pFirst;
  EXPECT_TRUE(NetComTest::WaitFor([&]() { return clLast.state() == QProcess::NotRunning; }, WaitMs));
  std::printf("[ figure ] worst time from a restart to served: %lld ms\n", llWorst);
}
} // namespace
} // namespace test_link_slot_e2e_cpp
