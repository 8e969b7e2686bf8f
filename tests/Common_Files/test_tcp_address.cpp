/*
 * Tests the TCP address grammar first as plain text, through a table of inputs given to
 * Raw_ParseAddress, and then through real sockets that Connect and Listen open from such
 * addresses. Both calls return an empty string on success and an error text otherwise, so most
 * checks compare that text. A server test lets ListenOnFreePort try Listen with candidate ports
 * until it has one, and 0 means that it found none. Client and accepted socket share one thread
 * with no event loop running between the steps, so the byte exchange advances through blocking
 * waitFor calls.
 */
#include "QTcpEx.h"
#include "TcpTestPort.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace test_tcp_address_cpp
{

namespace
{
// One table row. A row that expects an error ends after the third value, and the defaults fill the
// rest.
struct ParseCase
{
  const char *pszAddress;
  bool bServer;
  const char *pszError; // empty: valid
  const char *pszHost = "";
  int iPort = 0;
  const char *pszBind = "";
};

void PrintTo(const ParseCase &stCase, std::ostream *pclOut)
{
  *pclOut << (stCase.bServer ? "server " : "client ") << '"' << stCase.pszAddress << '"';
}

class TcpAddressParse : public ::testing::TestWithParam<ParseCase>
{
};

const ParseCase aParseCases[] = {
    // valid client addresses
    {"TCP:127.0.0.1:50394", false, "", "127.0.0.1", 50394, ""},
    {"tcp:127.0.0.1:50394", false, "", "127.0.0.1", 50394, ""},
    {"TCP:recorder.example:1", false, "", "recorder.example", 1, ""},
    {"TCP::65535", false, "", "", 65535, ""},
    {"TCP:::1:50394", false, "", "::1", 50394, ""},
    {"TCP:192.168.1.2:50394,BIND:[192.168.1.5]", false, "", "192.168.1.2", 50394, "192.168.1.5"},
    {"TCP:10.0.0.2:7,bind:10.0.0.1", false, "", "10.0.0.2", 7, "10.0.0.1"},
    {"TCP:10.0.0.2:7,BIND:[fe80::1]", false, "", "10.0.0.2", 7, "fe80::1"},
    {"TCP:10.0.0.2:7,BIND:", false, "", "10.0.0.2", 7, ""},
    // client errors, reported in the order of the checks
    {" TCP:127.0.0.1:50394", false, "< TCP:127.0.0.1:50394> is not a valid address, need to start with <TCP:>"},
    {"UDP:127.0.0.1:50394", false, "<UDP:127.0.0.1:50394> is not a valid address, need to start with <TCP:>"},
    {"TCPSERVER::50394", false, "<TCPSERVER::50394> is not a valid address, need to start with <TCP:>"},
    {"XTCP:127.0.0.1", false, "<XTCP:127.0.0.1> is not a valid address, need to start with <TCP:>"},
    {"TCP:127.0.0.1", false, "Can not find port information!"},
    {"TCP:", false, "Can not find port information!"},
    {"TCP:127.0.0.1,BIND:10.0.0.1:5", false, "Can not find port information!"},
    {"TCP:127.0.0.1:0", false, "Port 0 is not in valid range 1 to 65535!"},
    {"TCP:127.0.0.1:abc", false, "Port 0 is not in valid range 1 to 65535!"},
    {"TCP:127.0.0.1:", false, "Port 0 is not in valid range 1 to 65535!"},
    {"TCP:127.0.0.1:65536", false, "Port 65536 is not in valid range 1 to 65535!"},
    {"TCP:127.0.0.1:-5", false, "Port -5 is not in valid range 1 to 65535!"},
    {"TCP:127.0.0.1:99999999999", false, "Port 0 is not in valid range 1 to 65535!"},
    // server addresses: the text before the port is not interpreted
    {"TCPSERVER::50394", true, "", "", 50394, ""},
    {"TCPSERVER:50394", true, "", "", 50394, ""},
    {"tcpserver:10.0.0.1:50394", true, "", "", 50394, ""},
    {"TCPSERVER::50394,BIND:10.0.0.1", true, "", "", 50394, "10.0.0.1"},
    {"TCPSERVER::50394,Bind:[::1]", true, "", "", 50394, "::1"},
    {"TCP::50394", true, "<TCP::50394> is not a valid address, need to start with <TCPSERVER:>"},
    {"TCPSERVER:", true, "Port 0 is not in valid range 1 to 65535!"},
    {"TCPSERVER::0", true, "Port 0 is not in valid range 1 to 65535!"},
    {"TCPSERVER::65536,BIND:10.0.0.1", true, "Port 65536 is not in valid range 1 to 65535!"},
};

// The row index becomes part of the test name, so a row inserted in the middle renames those after
// it.
INSTANTIATE_TEST_SUITE_P(Table, TcpAddressParse, ::testing::ValuesIn(aParseCases));
} // namespace

TEST_P(TcpAddressParse, SplitsOrNamesTheFault)
{
  const ParseCase &stCase = GetParam();
  StructTcpAddress stAddress;
  const QString clstrError =
      QTcpClientEx::Raw_ParseAddress(QString::fromUtf8(stCase.pszAddress), stCase.bServer, stAddress);
  EXPECT_EQ(clstrError.toStdString(), stCase.pszError);
  // After an expected error the split fields are not compared: the parser promises nothing here
  // about their contents.
  if (*stCase.pszError)
    return;
  EXPECT_EQ(stAddress.clstrHost.toStdString(), stCase.pszHost);
  EXPECT_EQ(stAddress.usPort, stCase.iPort);
  EXPECT_EQ(stAddress.clstrBind.toStdString(), stCase.pszBind);
}

// One server object goes through the successful Listen calls without a close between them, so
// Listen has to replace a socket that is already listening.
TEST(TcpServerEx, ListensOnEveryInterfaceOrOnlyOnTheBindAddress)
{
  QTcpServerEx clServer;
  QString clstrError;
  // The lambda hands back the error text of Listen; an empty text tells the helper that the port
  // was taken successfully.
  quint16 usPort = ListenOnFreePort(
      [&](quint16 usFree) { return clServer.Listen(QStringLiteral("TCPSERVER::%1").arg(usFree)); }, &clstrError);
  ASSERT_NE(usPort, 0) << clstrError.toStdString();
  EXPECT_TRUE(clServer.isListening());
  EXPECT_EQ(clServer.serverPort(), usPort);
  EXPECT_EQ(clServer.serverAddress(), QHostAddress(QHostAddress::Any));
  // Qt's own default is 30, so the value 1 shows that the class sets its own limit.
  EXPECT_EQ(clServer.maxPendingConnections(), 1);

  // The text between prefix and port is ignored: still every interface.
  usPort = ListenOnFreePort([&](quint16 usFree)
                            { return clServer.Listen(QStringLiteral("TCPSERVER:10.0.0.1:%1").arg(usFree)); });
  ASSERT_NE(usPort, 0);
  EXPECT_EQ(clServer.serverAddress(), QHostAddress(QHostAddress::Any));

  usPort = ListenOnFreePort([&](quint16 usFree)
                            { return clServer.Listen(QStringLiteral("TCPSERVER::%1,BIND:[127.0.0.1]").arg(usFree)); });
  ASSERT_NE(usPort, 0);
  EXPECT_EQ(clServer.serverAddress(), QHostAddress(QHostAddress::LocalHost));
  EXPECT_EQ(clServer.serverPort(), usPort);
}

// A failed Listen must not leave the earlier socket open, or the server would go on accepting on
// an address the caller has just replaced.
TEST(TcpServerEx, WrongAddressClosesAServerThatWasListening)
{
  QTcpServerEx clServer;
  const quint16 usPort =
      ListenOnFreePort([&](quint16 usFree) { return clServer.Listen(QStringLiteral("TCPSERVER::%1").arg(usFree)); });
  ASSERT_NE(usPort, 0);

  // A bind address cut off after its keyword does not widen to every interface.
  for (const char *pszBind : {",BIND:no-address", ",BIND:", ",bind:[]"})
  {
    // Listening again at the start of each round makes the closed state below the result of this
    // round's bad address and not of the round before.
    ASSERT_TRUE(clServer.Listen(QStringLiteral("TCPSERVER::%1").arg(usPort)).isEmpty());
    EXPECT_EQ(clServer.Listen(QStringLiteral("TCPSERVER::%1").arg(usPort) + QLatin1String(pszBind)),
              QStringLiteral("Can not set bind address!"))
        << pszBind;
    EXPECT_FALSE(clServer.isListening()) << pszBind;
  }

  ASSERT_TRUE(clServer.Listen(QStringLiteral("TCPSERVER::%1").arg(usPort)).isEmpty());
  // Plain QTcpServer takes port 0 as a request for some free port; here it is an error, and it
  // closes the server as well.
  EXPECT_EQ(clServer.Listen(QStringLiteral("TCPSERVER::0")),
            QStringLiteral("Port 0 is not in valid range 1 to 65535!"));
  EXPECT_FALSE(clServer.isListening());
}

TEST(TcpServerEx, PortInUseReturnsTheServersOwnErrorText)
{
  QTcpServer clOccupant;
  // The system picks the port and the occupant keeps it, so it is certain to be in use for the
  // next call.
  ASSERT_TRUE(clOccupant.listen(QHostAddress::Any, 0));
  QTcpServerEx clServer;
  const QString clstrError = clServer.Listen(QStringLiteral("TCPSERVER::%1").arg(clOccupant.serverPort()));
  EXPECT_FALSE(clstrError.isEmpty());
  // The wording comes from Qt and can differ by platform or language, so it is compared with
  // errorString and not with a fixed text.
  EXPECT_EQ(clstrError, clServer.errorString());
  EXPECT_EQ(clServer.serverError(), QAbstractSocket::AddressInUseError);
  EXPECT_FALSE(clServer.isListening());
}

TEST(TcpClientEx, ConnectsToALocalServerAndCarriesBytesBothWays)
{
  QTcpServerEx clServer;
  const quint16 usPort = ListenOnFreePort(
      [&](quint16 usFree) { return clServer.Listen(QStringLiteral("TCPSERVER::%1,BIND:127.0.0.1").arg(usFree)); });
  ASSERT_NE(usPort, 0);

  QTcpClientEx clClient;
  // An empty result means only that the attempt has started; the connection itself is awaited on
  // the next line.
  ASSERT_EQ(clClient.Connect(QStringLiteral("TCP:127.0.0.1:%1,BIND:[127.0.0.1]").arg(usPort)), QString());
  ASSERT_TRUE(clClient.waitForConnected(30000)) << clClient.errorString().toStdString();
  EXPECT_EQ(clClient.localAddress(), QHostAddress(QHostAddress::LocalHost));
  EXPECT_EQ(clClient.peerPort(), usPort);

  ASSERT_TRUE(clServer.waitForNewConnection(30000));
  // The socket is also a child of clServer. Being declared later, this pointer deletes it first,
  // which takes it off the server's list of children and avoids a second deletion.
  std::unique_ptr<QTcpSocket> pclAccepted(clServer.nextPendingConnection());
  ASSERT_TRUE(pclAccepted);
  EXPECT_EQ(pclAccepted->peerPort(), clClient.localPort());

  clClient.write("to server");
  ASSERT_TRUE(clClient.waitForBytesWritten(30000));
  // TCP is a byte stream, so the 9 bytes of "to server" may arrive in pieces. A timeout leaves the
  // test through the assertion and ends the loop.
  while (pclAccepted->bytesAvailable() < 9)
    ASSERT_TRUE(pclAccepted->waitForReadyRead(30000));
  EXPECT_EQ(pclAccepted->readAll(), QByteArray("to server"));

  pclAccepted->write("to client");
  ASSERT_TRUE(pclAccepted->waitForBytesWritten(30000));
  while (clClient.bytesAvailable() < 9)
    ASSERT_TRUE(clClient.waitForReadyRead(30000));
  EXPECT_EQ(clClient.readAll(), QByteArray("to client"));
}

TEST(TcpClientEx, RefusedConnectionIsReportedLaterThroughTheSocket)
{
  const quint16 usClosedPort = FreeTcpPort();
  ASSERT_NE(usClosedPort, 0);
  QTcpClientEx clClient;
  // The spy has to exist before Connect, since the refusal may be signalled at once.
  QSignalSpy clErrors(&clClient, &QAbstractSocket::errorOccurred);
  ASSERT_EQ(clClient.Connect(QStringLiteral("TCP:127.0.0.1:%1").arg(usClosedPort)), QString());
  // wait() reacts only to signals emitted after it begins, so an error that has already arrived
  // must be counted first.
  ASSERT_TRUE(clErrors.count() > 0 || clErrors.wait(30000));
  EXPECT_EQ(clClient.error(), QAbstractSocket::ConnectionRefusedError);
}

// Faults found before the connection attempt come back from Connect itself, in contrast to a
// refused connection. A bad bind text or a missing port leaves the socket unconnected; an address
// this machine does not own passes the parser and fails in the bind, with the socket's own text.
TEST(TcpClientEx, BindFailuresComeBackAsText)
{
  {
    QTcpClientEx clClient;
    EXPECT_EQ(clClient.Connect(QStringLiteral("TCP:127.0.0.1:50394,BIND:not-an-address")),
              QStringLiteral("Can not set bind address!"));
    EXPECT_EQ(clClient.state(), QAbstractSocket::UnconnectedState);
  }
  {
    // 192.0.2.1 is reserved for documentation and never a local address.
    QTcpClientEx clClient;
    const QString clstrError = clClient.Connect(QStringLiteral("TCP:127.0.0.1:50394,BIND:192.0.2.1"));
    EXPECT_FALSE(clstrError.isEmpty());
    EXPECT_EQ(clstrError, clClient.errorString());
  }
  {
    QTcpClientEx clClient;
    EXPECT_EQ(clClient.Connect(QStringLiteral("TCP:127.0.0.1")), QStringLiteral("Can not find port information!"));
    EXPECT_EQ(clClient.state(), QAbstractSocket::UnconnectedState);
  }
}
} // namespace test_tcp_address_cpp
