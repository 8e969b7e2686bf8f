/*
 * Compares what a TCP socket's receive buffer request reports with the kernel's own limit and with
 * what the socket holds afterwards. The calls under test run on short-lived threads, because some
 * tests take CAP_NET_ADMIN away to provoke a refusal and that loss must end with the thread. Two
 * tests then move data over loopback to show that the socket still works. The last one swaps in a
 * Qt message handler that fills a mutex-guarded list and restores the previous handler before
 * judging it.
 */
#include "OndavisPlatform.h"

#include <QFile>
#include <QMutex>
#include <QStringList>
#include <arpa/inet.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_receive_buffer_cpp
{
using namespace OndavisPlatform;

// Gives -1 when the file cannot be opened and 0 when its text is no number, so the callers' check
// for a value above 0 catches both.
qint64 RmemMax()
{
  QFile clFile(QStringLiteral("/proc/sys/net/core/rmem_max"));
  return clFile.open(QIODevice::ReadOnly) ? clFile.readAll().trimmed().toLongLong() : -1;
}

// The calling thread (capabilities belong to a thread) loses CAP_NET_ADMIN.
bool DropNetAdmin()
{
  // Pid 0 means the calling thread. Version 3 spreads the capability bits over two 32-bit blocks,
  // hence the array of two; CAP_NET_ADMIN is below 32 and lies in the first.
  __user_cap_header_struct sHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct asData[2]{};
  if (::syscall(SYS_capget, &sHeader, asData) != 0)
    return false;
  // Both sets have to lose the bit: the kernel refuses an effective capability that is not
  // permitted, and one still permitted could be raised again.
  asData[0].effective &= ~(1u << CAP_NET_ADMIN);
  asData[0].permitted &= ~(1u << CAP_NET_ADMIN);
  return ::syscall(SYS_capset, &sHeader, asData) == 0;
}

bool HasNetAdmin()
{
  __user_cap_header_struct sHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct asData[2]{};
  return ::syscall(SYS_capget, &sHeader, asData) == 0 && (asData[0].effective & (1u << CAP_NET_ADMIN)) != 0;
}

int Buffer(int iSocket)
{
  int iHeld = 0;
  socklen_t uiLength = sizeof iHeld;
  // Linux reports twice the size set through setsockopt, so the tests check a granted request with
  // "at least", not with equality.
  return ::getsockopt(iSocket, SOL_SOCKET, SO_RCVBUF, &iHeld, &uiLength) == 0 ? iHeld : -1;
}

// A socket given its buffer still connects and carries data: the job the
// buffer is for gets done whatever came of the request.
void ExpectCarriesData(int iSocket)
{
  const int iListener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(iListener, 0);
  sockaddr_in sAddress{};
  // The port stays 0, so bind picks a free one and getsockname below fetches it for the connect.
  sAddress.sin_family = AF_INET;
  sAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t uiLength = sizeof sAddress;
  ASSERT_EQ(::bind(iListener, reinterpret_cast<sockaddr *>(&sAddress), sizeof sAddress), 0);
  ASSERT_EQ(::listen(iListener, 1), 0);
  ASSERT_EQ(::getsockname(iListener, reinterpret_cast<sockaddr *>(&sAddress), &uiLength), 0);
  // The kernel completes the handshake through the listener's backlog, so connect and accept can
  // follow each other on one thread.
  ASSERT_EQ(::connect(iSocket, reinterpret_cast<sockaddr *>(&sAddress), sizeof sAddress), 0);
  const int iPeer = ::accept(iListener, nullptr, nullptr);
  ASSERT_GE(iPeer, 0);
  const char acSent[] = "samples";
  ASSERT_EQ(::send(iPeer, acSent, sizeof acSent, 0), ssize_t(sizeof acSent));
  char acReceived[sizeof acSent] = {};
  // Waits for the full 8 bytes, the text and its closing zero, so a split delivery does not fail
  // the comparison.
  EXPECT_EQ(::recv(iSocket, acReceived, sizeof acReceived, MSG_WAITALL), ssize_t(sizeof acSent));
  EXPECT_STREQ(acReceived, acSent);
  ::close(iPeer);
  ::close(iListener);
}

// Runs fnBody on a thread of its own, which may give up capabilities.
void OnOwnThread(const std::function<void()> &fnBody)
{
  std::thread clThread(fnBody);
  clThread.join();
}

TEST(ReceiveBuffer, WithinTheSystemLimitItIsSetAndTheSocketWorks)
{
  const qint64 llLimit = RmemMax();
  ASSERT_GT(llLimit, 0);
  // Within the limit, with or without CAP_NET_ADMIN.
  const int iWanted = int(std::min<qint64>(llLimit, 1 << 20));
  // The request is the smaller of the limit and 1 MiB: a limit of 212992 asks for 212992, one of
  // 4194304 asks for 1048576.
  for (const bool bDropped : {false, true})
  {
    SCOPED_TRACE(bDropped);
    OnOwnThread(
        [&]
        {
          if (bDropped)
          {
            ASSERT_TRUE(DropNetAdmin());
          }
          const int iSocket = ::socket(AF_INET, SOCK_STREAM, 0);
          ASSERT_GE(iSocket, 0);
          const StructReceiveBuffer sResult = TcpReceiveBuffer(iSocket, iWanted);
          EXPECT_EQ(sResult.eResult, ReceiveBuffer_Set);
          EXPECT_EQ(sResult.llLimit, llLimit);
          EXPECT_GE(sResult.llHeld, iWanted);
          EXPECT_EQ(Buffer(iSocket), sResult.llHeld);
          ExpectCarriesData(iSocket);
          ::close(iSocket);
        });
  }
}

TEST(ReceiveBuffer, BeyondTheSystemLimitOnlyWithCapNetAdmin)
{
  const qint64 llLimit = RmemMax();
  ASSERT_GT(llLimit, 0);
  // A limit below 1 GiB also keeps the sum with 8 MiB inside an int.
  if (llLimit >= (1 << 30))
    GTEST_SKIP() << "net.core.rmem_max " << llLimit << " leaves nothing beyond it to ask for";
  const int iWanted = int(llLimit + (8 << 20));
  if (!HasNetAdmin())
    std::printf("no CAP_NET_ADMIN: only the refusal is seen here\n");
  OnOwnThread(
      [&]
      {
        // A new thread starts with its creator's capabilities, so this agrees with the check made
        // outside.
        if (!HasNetAdmin())
          return;
        const int iSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(iSocket, 0);
        const StructReceiveBuffer sResult = TcpReceiveBuffer(iSocket, iWanted);
        EXPECT_EQ(sResult.eResult, ReceiveBuffer_Forced);
        EXPECT_GE(sResult.llHeld, iWanted);
        ExpectCarriesData(iSocket);
        ::close(iSocket);
      });
  // Without it the system's sizing stays untouched (its own growth with the
  // reader, not the limit's cap), and the socket works as before.
  OnOwnThread(
      [&]
      {
        ASSERT_TRUE(DropNetAdmin());
        ASSERT_FALSE(HasNetAdmin());
        const int iSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(iSocket, 0);
        // Taken before the call, so that llHeld can prove the size was left alone.
        const int iBefore = Buffer(iSocket);
        const StructReceiveBuffer sResult = TcpReceiveBuffer(iSocket, iWanted);
        EXPECT_EQ(sResult.eResult, ReceiveBuffer_System);
        EXPECT_EQ(sResult.llLimit, llLimit);
        EXPECT_EQ(sResult.llHeld, iBefore);
        ExpectCarriesData(iSocket);
        ::close(iSocket);
      });
}

QMutex g_clMessagesLock;
QStringList g_clstrlMessages;

// Qt takes a plain function here, hence the globals, and may call it from whichever thread logs.
void CollectMessage(QtMsgType, const QMessageLogContext &, const QString &clstrMessage)
{
  QMutexLocker clLock(&g_clMessagesLock);
  g_clstrlMessages << clstrMessage;
}

// Every data connection meets the same limit: said once in the log, and
// only when the buffer could not be had.
TEST(ReceiveBuffer, TheSystemsSizingIsToldOnce)
{
  const qint64 llLimit = RmemMax();
  ASSERT_GT(llLimit, 0);
  if (llLimit >= (1 << 30))
    GTEST_SKIP() << "net.core.rmem_max " << llLimit << " leaves nothing beyond it to ask for";
  {
    QMutexLocker clLock(&g_clMessagesLock);
    g_clstrlMessages.clear();
  }
  const QtMessageHandler pfnPrevious = qInstallMessageHandler(CollectMessage);
  bool abGot[4] = {};
  OnOwnThread(
      [&]
      {
        const int iSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        abGot[0] = TcpReceiveBufferOrTell(iSocket, int(std::min<qint64>(llLimit, 1 << 20)));
        ::close(iSocket);
        if (!DropNetAdmin())
          return;
        for (int i = 1; i < 4; ++i)
        {
          const int iRefused = ::socket(AF_INET, SOCK_STREAM, 0);
          abGot[i] = TcpReceiveBufferOrTell(iRefused, int(llLimit + (8 << 20)));
          ::close(iRefused);
        }
      });
  qInstallMessageHandler(pfnPrevious);
  QStringList clstrlMessages;
  {
    QMutexLocker clLock(&g_clMessagesLock);
    clstrlMessages = g_clstrlMessages;
  }
  EXPECT_TRUE(abGot[0]);
  for (int i = 1; i < 4; ++i)
    EXPECT_FALSE(abGot[i]) << i;
  // One line for four calls: the granted one is silent and the three refused ones share a message.
  ASSERT_EQ(clstrlMessages.size(), 1) << qPrintable(clstrlMessages.join(QLatin1Char('\n')));
  EXPECT_TRUE(clstrlMessages[0].contains(QLatin1String("net.core.rmem_max"))) << qPrintable(clstrlMessages[0]);
  EXPECT_TRUE(clstrlMessages[0].contains(QString::number(llLimit))) << qPrintable(clstrlMessages[0]);
}
} // namespace test_receive_buffer_cpp
