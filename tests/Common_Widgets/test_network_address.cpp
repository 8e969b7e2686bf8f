// Splitting, composing and colouring of network address strings, without widgets.
#include "DlgNetworkAddress.h"

#include <gtest/gtest.h>

// Readable QString values in failure messages.
#include "../OndavisRecord/QtPrint.h"

// This file's own names: test programs compile several test files as one unit.
namespace test_network_address_cpp
{

namespace
{
// Outputs a split leaves alone in the server role with TCP or KVT.
const char *const pszUntouchedHost = "untouched";
constexpr int iUntouchedIpType = 7;

struct SplitCase
{
  const char *pszAddress;
  bool bServer;
  bool bAccepted;
  int iProtocol = 1;
  const char *pszHost = "239.0.0.1"; // nullptr: left as it was
  int iPort = 4000;
  int iIpType = 0; // iUntouchedIpType: left as it was
  int iBind = 0;
  const char *pszBind = "0.0.0.0";
};

void PrintTo(const SplitCase &stCase, std::ostream *pclOut)
{
  *pclOut << (stCase.bServer ? "server " : "client ") << '"' << stCase.pszAddress << '"';
}

class NetworkAddressSplit : public ::testing::TestWithParam<SplitCase>
{
};

// Rejected cases keep the defaults of the struct: the rejection values.
const SplitCase aSplitCases[] = {
    {"TCP:127.0.0.1:50394", false, true, 2, "127.0.0.1", 50394, 0, 0, ""},
    {"tcp:127.0.0.1:50394", false, true, 2, "127.0.0.1", 50394, 0, 0, ""},
    {"TCP::4880", false, true, 2, "", 4880, 0, 0, ""},
    {"TCP:recorder.example:1", false, true, 2, "recorder.example", 1, 0, 0, ""},
    {"TCP:10.0.0.2:65535", false, true, 2, "10.0.0.2", 65535, 0, 0, ""},
    {"TCP:10.0.0.2:7,BIND:10.0.0.1", false, true, 2, "10.0.0.2", 7, 0, 1, "10.0.0.1"},
    {"TCP:10.0.0.2:7,bind:10.0.0.1", false, true, 2, "10.0.0.2", 7, 0, 1, "10.0.0.1"},
    {"TCP:[fd00::2]:50394,BIND:[fd00::1]", false, true, 2, "fd00::2", 50394, 1, 1, "fd00::1"},
    {"TCP:[::1]:80", false, true, 2, "::1", 80, 1, 0, ""},
    {"UDP:10.0.0.1:4000", false, true, 0, "10.0.0.1", 4000, 0, 0, ""},
    {"udp::4000", true, true, 0, "", 4000, 0, 0, ""},
    {"MUC:239.0.0.1:4000", false, true, 1, "239.0.0.1", 4000, 0, 0, ""},
    {"MUC:[ff02::1]:4000,BIND:[::2]", true, true, 1, "ff02::1", 4000, 1, 1, "::2"},
    // servers: the text between prefix and port is not a host
    {"TCPSERVER::50394", true, true, 2, nullptr, 50394, iUntouchedIpType, 0, ""},
    {"TCPSERVER:50394", true, true, 2, nullptr, 50394, iUntouchedIpType, 0, ""},
    {"tcpserver:anything:50394,Bind:10.0.0.1", true, true, 2, nullptr, 50394, 0, 1, "10.0.0.1"},
    {"TCPSERVER::50394,BIND:[::1]", true, true, 2, nullptr, 50394, 1, 1, "::1"},
    {"KVT:10.0.0.1:5000", true, true, 3, nullptr, 5000, 0, 1, "10.0.0.1"},
    {"KVT:[fe80::1]:5000", true, true, 3, nullptr, 5000, 1, 1, "fe80::1"},
    // wrong role
    {"TCP:127.0.0.1:50394", true, false},
    {"TCPSERVER::50394", false, false},
    {"KVT:10.0.0.1:5000", false, false},
    // no prefix
    {"", false, false},
    {" TCP:127.0.0.1:50394", false, false},
    {"HTTP:127.0.0.1:80", true, false},
    // the port colon must come after the prefix
    {"UDP:4000", false, false},
    {"TCPSERVER:", true, false},
    {"KVT:5000", true, false},
    {"TCP:10.0.0.1,BIND:10.0.0.2:5", false, false},
    // port range and form
    {"TCP:10.0.0.1:0", false, false},
    {"TCP:10.0.0.1:65536", false, false},
    {"TCP:10.0.0.1:-1", false, false},
    {"TCP:10.0.0.1:80ab", false, false},
    {"TCP:10.0.0.1:", false, false},
    {"TCPSERVER::99999999999", true, false},
};

TEST_P(NetworkAddressSplit, FieldsByRole)
{
  const SplitCase &stCase = GetParam();
  QString clstrHost = QString::fromLatin1(pszUntouchedHost);
  int iPort = -5;
  int iIpType = iUntouchedIpType;
  int iProtocol = -5;
  int iBind = -5;
  QString clstrBind = QStringLiteral("stale");
  const bool bAccepted = CDlgNetworkAddress::Split_Address(QString::fromLatin1(stCase.pszAddress), clstrHost, iPort,
                                                           iIpType, iProtocol, stCase.bServer, iBind, clstrBind);
  EXPECT_EQ(bAccepted, stCase.bAccepted);
  EXPECT_EQ(iProtocol, stCase.iProtocol);
  EXPECT_EQ(clstrHost, QString::fromLatin1(stCase.pszHost != nullptr ? stCase.pszHost : pszUntouchedHost));
  EXPECT_EQ(iPort, stCase.iPort);
  EXPECT_EQ(iIpType, stCase.iIpType);
  EXPECT_EQ(iBind != 0, stCase.iBind != 0);
  EXPECT_EQ(clstrBind, QString::fromLatin1(stCase.pszBind));
}

INSTANTIATE_TEST_SUITE_P(Table, NetworkAddressSplit, ::testing::ValuesIn(aSplitCases));

struct ComposeCase
{
  const char *pszAddress; // split in the given role, then composed again
  bool bServer;
  const char *pszComposed;
};

const ComposeCase aComposeCases[] = {
    {"TCPSERVER:50394", true, "TCPSERVER::50394"},
    {"TCPSERVER::50394", true, "TCPSERVER::50394"},
    {"tcpserver:x:50394,bind:10.0.0.1", true, "TCPSERVER::50394,BIND:10.0.0.1"},
    {"tcp:127.0.0.1:50394", false, "TCP:127.0.0.1:50394"},
    {"TCP::4880", false, "TCP::4880"},
    {"TCP:[::1]:50394,bind:[fe80::1]", false, "TCP:[::1]:50394,BIND:[fe80::1]"},
    {"UDP:10.0.0.1:4000,BIND:10.0.0.2", false, "UDP:10.0.0.1:4000,BIND:10.0.0.2"},
    {"muc:239.0.0.1:4000", true, "MUC:239.0.0.1:4000"},
    {"KVT:[fe80::1]:5000", true, "KVT:[fe80::1]:5000"},
    {"KVT:10.0.0.1:5000", true, "KVT:10.0.0.1:5000"},
    // rejected: the rejection defaults compose to the dialog's own default
    {"TCP:127.0.0.1:50394", true, "MUC:239.0.0.1:4000"},
};

TEST(NetworkAddressCompose, SplitThenComposeGivesTheCanonicalForm)
{
  for (const ComposeCase &stCase : aComposeCases)
  {
    SCOPED_TRACE(stCase.pszAddress);
    QString clstrHost;
    QString clstrBind;
    int iPort = 0;
    int iIpType = 0;
    int iProtocol = 0;
    int iBind = 0;
    const bool bAccepted = CDlgNetworkAddress::Split_Address(QString::fromLatin1(stCase.pszAddress), clstrHost, iPort,
                                                             iIpType, iProtocol, stCase.bServer, iBind, clstrBind);
    const QString clstrComposed =
        CDlgNetworkAddress::Compose_Address(iProtocol, stCase.bServer, iIpType, clstrHost, iPort, iBind, clstrBind);
    EXPECT_EQ(clstrComposed, QString::fromLatin1(stCase.pszComposed));
    if (!bAccepted)
      continue;

    // The canonical form splits into the same fields.
    QString clstrHost2 = clstrHost;
    QString clstrBind2;
    int iPort2 = 0;
    int iIpType2 = iIpType;
    int iProtocol2 = 0;
    int iBind2 = 0;
    EXPECT_TRUE(CDlgNetworkAddress::Split_Address(clstrComposed, clstrHost2, iPort2, iIpType2, iProtocol2,
                                                  stCase.bServer, iBind2, clstrBind2));
    EXPECT_EQ(clstrHost2, clstrHost);
    EXPECT_EQ(iPort2, iPort);
    EXPECT_EQ(iProtocol2, iProtocol);
    EXPECT_EQ(iBind2 != 0, iBind != 0);
    EXPECT_EQ(clstrBind2, clstrBind);
  }
}

TEST(NetworkAddressCompose, FieldsTheDialogCanHold)
{
  // Server TCP writes no host even when one is held.
  EXPECT_EQ(CDlgNetworkAddress::Compose_Address(2, true, 0, "10.0.0.9", 50394, 0, "10.0.0.1"),
            QStringLiteral("TCPSERVER::50394"));
  EXPECT_EQ(CDlgNetworkAddress::Compose_Address(2, true, 0, "", 50394, 2, "10.0.0.1"),
            QStringLiteral("TCPSERVER::50394,BIND:10.0.0.1"));
  // No protocol button checked.
  EXPECT_EQ(CDlgNetworkAddress::Compose_Address(-1, false, 0, "239.1.1.1", 4000, 0, ""),
            QStringLiteral("MUC:239.1.1.1:4000"));
  // No IP type button checked counts as IPv6: the host goes in brackets.
  EXPECT_EQ(CDlgNetworkAddress::Compose_Address(2, false, -1, "::1", 80, 0, ""), QStringLiteral("TCP:[::1]:80"));
  // KVT never has a bind part; in the client role it holds the host.
  EXPECT_EQ(CDlgNetworkAddress::Compose_Address(3, false, 0, "10.0.0.5", 5000, 2, "10.0.0.1"),
            QStringLiteral("KVT:10.0.0.5:5000"));
  EXPECT_EQ(CDlgNetworkAddress::Compose_Address(3, true, 0, "10.0.0.5", 5000, 2, "10.0.0.1"),
            QStringLiteral("KVT:10.0.0.1:5000"));
  // Out of range values are composed unchanged (the dialog colours them).
  EXPECT_EQ(CDlgNetworkAddress::Compose_Address(2, false, 0, "1.2.3", 0, 0, ""), QStringLiteral("TCP:1.2.3:0"));
}

TEST(NetworkAddressCompose, ClientKvtIsComposedButNotAccepted)
{
  const QString clstrKvt = CDlgNetworkAddress::Compose_Address(3, false, 0, "10.0.0.5", 5000, 0, "");
  EXPECT_FALSE(CDlgNetworkAddress::Is_Accepted(clstrKvt, false));
  EXPECT_TRUE(
      CDlgNetworkAddress::Is_Accepted(CDlgNetworkAddress::Compose_Address(3, true, 0, "", 5000, 2, "10.0.0.5"), true));
}

struct ColourCase
{
  const char *pszText;
  int iIpType;
  int iProtocol;
  bool bServer;
  CDlgNetworkAddress::EnumFieldColour eColour;
};

void PrintTo(const ColourCase &stCase, std::ostream *pclOut)
{
  *pclOut << '"' << stCase.pszText << "\" type " << stCase.iIpType << " protocol " << stCase.iProtocol
          << (stCase.bServer ? " server" : " client");
}

class NetworkAddressColour : public ::testing::TestWithParam<ColourCase>
{
};

constexpr auto eDefault = CDlgNetworkAddress::FieldColour_default;
constexpr auto eRed = CDlgNetworkAddress::FieldColour_red;
constexpr auto eYellow = CDlgNetworkAddress::FieldColour_yellow;

const ColourCase aColourCases[] = {
    // IPv4 form
    {"192.168.1.1", 0, 2, false, eDefault},
    {"0.0.0.1", 0, 2, true, eDefault},
    {"", 0, 2, false, eRed},
    {"1.2.3", 0, 2, false, eRed},
    {"1.2.3.4.5", 0, 2, false, eRed},
    {"1.2.3.256", 0, 2, false, eRed},
    {"1.2.3.", 0, 2, false, eRed},
    {"1.2.x.4", 0, 2, false, eRed},
    {"1.2.3.+4", 0, 2, false, eRed},
    {"1.2.3.4:5", 0, 2, false, eRed},
    {"::1", 0, 2, false, eRed},
    // IPv4 multicast against the protocol
    {"224.0.0.1", 0, 2, false, eYellow},
    {"239.255.255.255", 0, 0, false, eYellow},
    {"239.0.0.1", 0, 1, false, eDefault},
    {"223.0.0.1", 0, 1, false, eYellow},
    {"240.0.0.1", 0, 1, false, eYellow},
    // the any-address as a listening interface
    {"0.0.0.0", 0, 2, true, eYellow},
    {"0.0.0.0", 0, 0, true, eYellow},
    {"0.0.0.0", 0, 2, false, eDefault},
    {"0.0.0.0", 0, 3, true, eDefault},
    // malformed stays red, also where yellow would apply
    {"0.0.x.0", 0, 2, true, eRed},
    {"300.0.0.0", 0, 1, true, eRed},
    // IPv6 form
    {"::1", 1, 2, false, eDefault},
    {"1:2:3:4:5:6:7:8", 1, 2, false, eDefault},
    {"fe80::1", 1, 2, false, eDefault},
    {"", 1, 2, false, eRed},
    {"1:2:3:4", 1, 2, false, eRed},
    {"fe80", 1, 2, false, eRed},
    {"::ffff:1.2.3.4", 1, 2, false, eRed},
    {"1.2.3.4", 1, 1, false, eRed},
    // IPv6 multicast is ff00::/8
    {"ff02::1", 1, 1, false, eDefault},
    {"FF05::1:3", 1, 1, false, eDefault},
    {"ff00::1", 1, 1, false, eDefault},
    {"ff02::1", 1, 2, false, eYellow},
    {"fe80::1", 1, 1, false, eYellow},
    {"ff::1", 1, 1, false, eYellow},
    // no IP type button checked is read as IPv6
    {"::1", -1, 2, false, eDefault},
    {"10.0.0.1", -1, 2, false, eRed},
};

TEST_P(NetworkAddressColour, Rules)
{
  const ColourCase &stCase = GetParam();
  EXPECT_EQ(CDlgNetworkAddress::Raw_Check_Ip(QString::fromLatin1(stCase.pszText), stCase.iIpType, stCase.iProtocol,
                                             stCase.bServer),
            stCase.eColour);
}

INSTANTIATE_TEST_SUITE_P(Table, NetworkAddressColour, ::testing::ValuesIn(aColourCases));

TEST(NetworkAddressColour, Palettes)
{
  EXPECT_EQ(CDlgNetworkAddress::Raw_Palette(eDefault), QPalette());
  const QPalette clRed = CDlgNetworkAddress::Raw_Palette(eRed);
  EXPECT_EQ(clRed.color(QPalette::Base), QColor(Qt::red));
  EXPECT_EQ(clRed.color(QPalette::Text), QColor(Qt::black));
  const QPalette clYellow = CDlgNetworkAddress::Raw_Palette(eYellow);
  EXPECT_EQ(clYellow.color(QPalette::Base), QColor(Qt::yellow));
  EXPECT_EQ(clYellow.color(QPalette::Text), QColor(Qt::black));
}
} // namespace
} // namespace test_network_address_cpp
