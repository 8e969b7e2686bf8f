// Receiver address parser of the ThinkRF driver (QSdrHandling::Split_Address).
#include "QSdrHandling.h"

#include <QCoreApplication>

namespace
{
bool StartsWithPrefix(const QString &clstrText, const char *pszPrefix)
{
  // Prefixes go through translation like every other text of the class; no
  // catalogue is installed in the driver, so they apply as written.
  return clstrText.startsWith(QCoreApplication::translate("QSdrHandling", pszPrefix), Qt::CaseInsensitive);
}

QString WithoutBrackets(QString clstrText)
{
  clstrText.remove(QLatin1Char('['));
  clstrText.remove(QLatin1Char(']'));
  return clstrText;
}

bool Invalid(QString &clstrHost, int &lPort, int &bIpV6, int &lKind, int &bBind, QString &clstrBind)
{
  clstrHost = QStringLiteral("239.0.0.1");
  lPort = 4000;
  bIpV6 = 0;
  lKind = 1;
  bBind = 0;
  clstrBind = QStringLiteral("0.0.0.0");
  return false;
}
} // namespace

bool QSdrHandling::Split_Address(const QString &clstrAddress, QString &clstrHost, int &lPort, int &bIpV6, int &lKind,
                                 bool bServer, int &bBind, QString &clstrBind)
{
  static constexpr int kPrefixLength = 4; // "UDP:", "MUC:", "TCP:", "KVT:"

  int lNewKind = -1;
  bool bKvt = false;
  if (StartsWithPrefix(clstrAddress, "UDP:"))
    lNewKind = 0;
  else if (StartsWithPrefix(clstrAddress, "MUC:"))
    lNewKind = 1;
  else if (StartsWithPrefix(clstrAddress, "TCPSERVER:"))
    lNewKind = bServer ? 2 : -1;
  else if (StartsWithPrefix(clstrAddress, "TCP:"))
    lNewKind = bServer ? -1 : 2;
  else if (StartsWithPrefix(clstrAddress, "KVT:"))
  {
    lNewKind = bServer ? 3 : -1;
    bKvt = true;
  }
  if (lNewKind < 0)
    return Invalid(clstrHost, lPort, bIpV6, lKind, bBind, clstrBind);

  // The interface part: after ",BIND:", or for a KVT stream everything after
  // its prefix (the text as a whole then is also the host-and-port part).
  QString clstrHostPort = clstrAddress;
  QString clstrInterface;
  bool bHasInterface = false;
  if (bKvt)
  {
    clstrInterface = clstrAddress.mid(kPrefixLength);
    bHasInterface = true;
  }
  else
  {
    static const QString clstrBindKey = QStringLiteral(",BIND:");
    const qsizetype lBindAt = clstrAddress.indexOf(clstrBindKey, 0, Qt::CaseInsensitive);
    if (lBindAt >= 0)
    {
      clstrInterface = clstrAddress.mid(lBindAt + clstrBindKey.size());
      clstrHostPort = clstrAddress.left(lBindAt);
      bHasInterface = true;
    }
  }

  int bNewIpV6 = bIpV6;
  int bNewBind = 0;
  QString clstrNewBind;
  if (bHasInterface)
  {
    const qsizetype lColon = clstrInterface.indexOf(QLatin1Char(':'));
    clstrNewBind = WithoutBrackets(lColon > 0 ? clstrInterface.left(lColon) : clstrInterface);
    bNewIpV6 = (clstrAddress.contains(QLatin1Char('[')) && clstrAddress.contains(QLatin1Char(']'))) ? 1 : 0;
    bNewBind = 1;
  }

  // A port is required: the last ':' must come after the prefix.
  const qsizetype lPortColon = clstrHostPort.lastIndexOf(QLatin1Char(':'));
  if (lPortColon < kPrefixLength)
    return Invalid(clstrHost, lPort, bIpV6, lKind, bBind, clstrBind);
  bool bOk = false;
  const int lNewPort = clstrHostPort.mid(lPortColon + 1).toInt(&bOk, 10);
  if (!bOk || lNewPort < 1 || lNewPort > 65535)
    return Invalid(clstrHost, lPort, bIpV6, lKind, bBind, clstrBind);

  lKind = lNewKind;
  lPort = lNewPort;
  bBind = bNewBind;
  clstrBind = clstrNewBind;
  if (bServer && (lNewKind == 2 || lNewKind == 3))
  {
    bIpV6 = bNewIpV6; // listening: the interface is the bind part, no host
    return true;
  }

  // Brackets are looked for in the host-and-port part only, so that an IPv6
  // bind interface does not cut an IPv4 host apart.
  if (clstrHostPort.contains(QLatin1String(":[")) && clstrHostPort.contains(QLatin1String("]:")))
  {
    bIpV6 = 1;
    clstrHost = WithoutBrackets(clstrHostPort.mid(kPrefixLength + 1, lPortColon - kPrefixLength - 2));
  }
  else
  {
    bIpV6 = 0;
    clstrHost = WithoutBrackets(clstrHostPort.mid(kPrefixLength, lPortColon - kPrefixLength));
  }
  return true;
}
