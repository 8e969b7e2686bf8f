// Receiver address texts: the accepted forms of both uses and the defaults an
// invalid text leaves behind.
#include "QSdrHandling.h"

#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_split_address_cpp
{

namespace
{
struct AddressCase
{
  const char *pszAddress;
  bool bServer;
  bool bValid;
  int lKind;
  const char *pszHost; // nullptr: host not written
  int lPort;
  int bIpV6;
  int bBind;
  const char *pszBind;
};

void PrintTo(const AddressCase &stCase, std::ostream *pOut)
{
  *pOut << '"' << stCase.pszAddress << '"' << (stCase.bServer ? " (server)" : " (client)");
}

class SplitAddress : public ::testing::TestWithParam<AddressCase>
{
};

constexpr const char *kUntouched = "untouched";

TEST_P(SplitAddress, SplitsOrRefuses)
{
  const AddressCase &stCase = GetParam();
  QString clstrHost = QString::fromLatin1(kUntouched);
  QString clstrBind = QStringLiteral("stale");
  int lPort = -1, lKind = -1, bBind = -1;
  int bIpV6 = 7; // kept in server use without an interface part
  const bool bValid = QSdrHandling::Split_Address(QString::fromLatin1(stCase.pszAddress), clstrHost, lPort, bIpV6,
                                                  lKind, stCase.bServer, bBind, clstrBind);
  EXPECT_EQ(bValid, stCase.bValid);
  EXPECT_EQ(lKind, stCase.lKind);
  EXPECT_EQ(clstrHost, QString::fromLatin1(stCase.pszHost ? stCase.pszHost : kUntouched));
  EXPECT_EQ(lPort, stCase.lPort);
  EXPECT_EQ(bIpV6, stCase.bIpV6);
  EXPECT_EQ(bBind, stCase.bBind);
  EXPECT_EQ(clstrBind, QString::fromLatin1(stCase.pszBind));
}

// An invalid text: the multicast defaults.
#define INVALID(addr, server)                                                                                          \
  AddressCase                                                                                                          \
  {                                                                                                                    \
    addr, server, false, 1, "239.0.0.1", 4000, 0, 0, "0.0.0.0"                                                         \
  }

INSTANTIATE_TEST_SUITE_P(
    Table, SplitAddress,
    ::testing::Values(
        // Client use: what the driver stores and connects to.
        AddressCase{"TCP:192.168.10.7:1234", false, true, 2, "192.168.10.7", 1234, 0, 0, ""},
        AddressCase{"tcp:192.168.10.7:1234", false, true, 2, "192.168.10.7", 1234, 0, 0, ""},
        AddressCase{"TCP:[fe80::1]:1234", false, true, 2, "fe80::1", 1234, 1, 0, ""},
        AddressCase{"TCP:RECEIVER.LOCAL:37001", false, true, 2, "RECEIVER.LOCAL", 37001, 0, 0, ""},
        AddressCase{"TCP:10.0.0.5:5,BIND:10.0.0.1", false, true, 2, "10.0.0.5", 5, 0, 1, "10.0.0.1"},
        AddressCase{"TCP:10.0.0.5:80,bind:10.0.0.1:0", false, true, 2, "10.0.0.5", 80, 0, 1, "10.0.0.1"},
        AddressCase{"TCP:1.2.3.4:65535", false, true, 2, "1.2.3.4", 65535, 0, 0, ""},
        AddressCase{"TCP:1.2.3.4:1", false, true, 2, "1.2.3.4", 1, 0, 0, ""},
        AddressCase{"UDP:10.1.1.1:5000", false, true, 0, "10.1.1.1", 5000, 0, 0, ""},
        AddressCase{"MUC:239.1.2.3:6000", false, true, 1, "239.1.2.3", 6000, 0, 0, ""},
        AddressCase{"muc:239.1.2.3:6000", true, true, 1, "239.1.2.3", 6000, 0, 0, ""},
        // Brackets in the bind part leave the host whole.
        AddressCase{"UDP:1.2.3.4:5,BIND:[10.0.0.1]:0", false, true, 0, "1.2.3.4", 5, 0, 1, "10.0.0.1"},
        INVALID("TCP:192.168.10.7", false), INVALID("TCP:192.168.10.7:0", false),
        INVALID("TCP:192.168.10.7:65536", false), INVALID("TCP:192.168.10.7:http", false),
        INVALID("TCP:192.168.10.7:", false), INVALID("TCP:[fe80::1]", false), INVALID("TCP:", false),
        INVALID("", false), INVALID("XYZ:1.2.3.4:80", false), INVALID("192.168.10.7:1234", false),
        INVALID(" TCP:1.2.3.4:80", false), INVALID("TCPSERVER::50394", false), INVALID("KVT:192.168.1.5:7000", false),
        // Server use: TCP and KVT write no host; bIpV6 keeps the caller's value
        // without an interface part.
        AddressCase{"TCPSERVER::50394", true, true, 2, nullptr, 50394, 7, 0, ""},
        AddressCase{"tcpserver:anything:50394", true, true, 2, nullptr, 50394, 7, 0, ""},
        AddressCase{"TCPSERVER::50394,BIND:192.168.1.2", true, true, 2, nullptr, 50394, 0, 1, "192.168.1.2"},
        AddressCase{"TCPSERVER::50394,BIND:[10.0.0.1]", true, true, 2, nullptr, 50394, 1, 1, "10.0.0.1"},
        AddressCase{"KVT:192.168.1.5:7000", true, true, 3, nullptr, 7000, 0, 1, "192.168.1.5"},
        INVALID("TCP:192.168.10.7:1234", true), INVALID("TCPSERVER:", true), INVALID("KVT:192.168.1.5", true),
        INVALID("TCPSERVER::0", true)));
} // namespace
} // namespace test_split_address_cpp
