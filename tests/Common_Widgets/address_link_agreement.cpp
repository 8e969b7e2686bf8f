// Every TCP address the address dialog accepts must also be accepted by the
// record link that connects or listens with it, with the same port and bind
// address; otherwise a location could be saved that the recorder cannot use.
#include "DlgNetworkAddress.h"
#include "QTcpEx.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

// Readable QString values in failure messages.
#include "../OndavisRecord/QtPrint.h"

// This file's own names: test programs compile several test files as one unit.
namespace address_link_agreement_cpp
{

namespace
{
struct StructSplit
{
  bool bAccepted = false;
  QString clstrHost;
  QString clstrBind;
  int iPort = 0;
  int iIpType = 0;
  int iProtocol = 0;
  int iBind = 0;
};

StructSplit Split(const QString &clstrAddress, bool bServer)
{
  StructSplit stSplit;
  stSplit.bAccepted = CDlgNetworkAddress::Split_Address(clstrAddress, stSplit.clstrHost, stSplit.iPort, stSplit.iIpType,
                                                        stSplit.iProtocol, bServer, stSplit.iBind, stSplit.clstrBind);
  return stSplit;
}

// Checks one string in one role; returns whether the dialog took it as TCP.
bool ExpectLinkAgrees(const QString &clstrAddress, bool bServer)
{
  const StructSplit stSplit = Split(clstrAddress, bServer);
  if (!stSplit.bAccepted || stSplit.iProtocol != 2)
    return false;
  StructTcpAddress stLink;
  const QString clstrError = QTcpClientEx::Raw_ParseAddress(clstrAddress, bServer, stLink);
  EXPECT_TRUE(clstrError.isEmpty()) << (bServer ? "server " : "client ") << clstrAddress.toStdString() << ": "
                                    << clstrError.toStdString();
  if (!clstrError.isEmpty())
    return true;
  EXPECT_EQ(int(stLink.usPort), stSplit.iPort) << clstrAddress.toStdString();
  EXPECT_EQ(stLink.clstrBind, stSplit.iBind != 0 ? stSplit.clstrBind : QString()) << clstrAddress.toStdString();
  return true;
}

TEST(AddressLinkAgreement, HandPickedStrings)
{
  const char *const apszAddresses[] = {
      "TCP:127.0.0.1:50394",
      "tcp:127.0.0.1:50394",
      "TCP::4880",
      "TCP:[::1]:50394",
      "TCP:::1:50394",
      "TCP:10.0.0.2:7,BIND:10.0.0.1",
      "TCP:10.0.0.2:7,bind:[fe80::1]",
      "TCP:10.0.0.2:7,BIND:",
      "TCP:[fd00::2]:1,BIND:[fd00::1]",
      "TCP:host:65535",
      "TCP:host: 80",
      "TCP:host:+80",
      "TCP:host:0080",
      "TCPSERVER::50394",
      "TCPSERVER:50394",
      "tcpserver:x:1,Bind:10.0.0.1",
      "TCPSERVER:[]:50394,BIND:[::1]",
      "TCPSERVER::50394,BIND:",
      "TCP:a,BIND:b:5",
      "TCP:[a]:[b]:5",
  };
  int iTcp = 0;
  for (const char *pszAddress : apszAddresses)
    for (const bool bServer : {false, true})
      iTcp += ExpectLinkAgrees(QString::fromLatin1(pszAddress), bServer) ? 1 : 0;
  EXPECT_GE(iTcp, 15); // the list really reaches the comparison
}

TEST(AddressLinkAgreement, WhatTheDialogComposes)
{
  const char *const apszHosts[] = {"", "127.0.0.1", "::1", "fe80::1%lo", "recorder.example", "1.2.3"};
  const char *const apszBinds[] = {"", "10.0.0.1", "::1"};
  for (const bool bServer : {false, true})
    for (const int iIpType : {0, 1, -1})
      for (const int iPort : {1, 4880, 50394, 65535})
        for (const int iBind : {0, 2})
          for (const char *pszHost : apszHosts)
            for (const char *pszBind : apszBinds)
            {
              const QString clstrAddress = CDlgNetworkAddress::Compose_Address(
                  2, bServer, iIpType, QString::fromLatin1(pszHost), iPort, iBind, QString::fromLatin1(pszBind));
              SCOPED_TRACE(clstrAddress.toStdString());
              EXPECT_TRUE(Split(clstrAddress, bServer).bAccepted);
              EXPECT_TRUE(ExpectLinkAgrees(clstrAddress, bServer));
            }
}

TEST(AddressLinkAgreement, GeneratedStrings)
{
  // Strings glued from the grammar's own pieces reach the odd corners
  // (several colons, brackets, markers, signs, blanks) far more often than
  // random characters would.
  const char *const apszPieces[] = {
      "TCP:",  "TCPSERVER:", "tcp:", ":", "::", "[", "]",   ",BIND:",   ",bind", "1", "80",   "65535",
      "65536", "0",          "-1",   "+", " ",  "a", "::1", "10.0.0.1", ".",     ",", "UDP:", "KVT:"};
  constexpr int iPieceCount = int(sizeof(apszPieces) / sizeof(apszPieces[0]));
  QRandomGenerator clRandom(35);
  int iTcp = 0;
  for (int iString = 0; iString < 20000; ++iString)
  {
    QString clstrAddress = QString::fromLatin1(apszPieces[clRandom.bounded(3)]);
    const int iPieces = clRandom.bounded(1, 8);
    for (int iPiece = 0; iPiece < iPieces; ++iPiece)
      clstrAddress += QString::fromLatin1(apszPieces[clRandom.bounded(iPieceCount)]);
    for (const bool bServer : {false, true})
      iTcp += ExpectLinkAgrees(clstrAddress, bServer) ? 1 : 0;
    if (::testing::Test::HasFailure())
      break;
  }
  EXPECT_GT(iTcp, 500);
}
} // namespace
} // namespace address_link_agreement_cpp
