// The ThinkRF driver's handling thread. So far only its receiver-address
// parser; the thread itself joins this class.
#pragma once

#include <QString>

class QSdrHandling
{
public:
  // Splits a network address text ("UDP:", "MUC:", "TCP:", "TCPSERVER:" or
  // "KVT:" followed by host or interface, ':' and port, optionally ",BIND:" and
  // an interface) into its parts. bServer asks for an address to listen on.
  // lKind: 0 UDP, 1 multicast, 2 TCP, 3 KVT stream; bIpV6 is 1 for a host in
  // brackets. Returns false for an invalid address and then writes the
  // multicast defaults (239.0.0.1:4000, kind 1, bind 0.0.0.0 off). In server
  // use with TCP or KVT, clstrHost is not written (the interface is clstrBind).
  static bool Split_Address(const QString &clstrAddress, QString &clstrHost, int &lPort, int &bIpV6, int &lKind,
                            bool bServer, int &bBind, QString &clstrBind);
};
