/*
 * Turns an address text into a connecting client socket or a listening server. Both sides share
 * one parser, which checks the prefix, cuts off the bind part and takes the port from what is
 * left. The bind text itself is judged later, by the client just before it connects and by the
 * server's address check before it listens. An error text from any step ends the call and goes up
 * to the caller unchanged.
 */
#include "QTcpEx.h"

#include <QHostAddress>

namespace
{
const QString clstrClientPrefix = QStringLiteral("TCP:");
const QString clstrServerPrefix = QStringLiteral("TCPSERVER:");
const QString clstrBindKeyword = QStringLiteral(",BIND:");
// The colon of "TCP:" itself sits here; a separator there means no port.
constexpr qsizetype lPrefixColon = 3;
} // namespace

QTcpClientEx::QTcpClientEx(QObject *pclParent) : QTcpSocket(pclParent) {}

QString QTcpClientEx::Raw_ParseAddress(const QString &clstrAddress, bool bServer, StructTcpAddress &stAddress)
{
  // Clears what an earlier parse left; after an error the fields may be partly filled.
  stAddress = StructTcpAddress();
  const QString &clstrPrefix = bServer ? clstrServerPrefix : clstrClientPrefix;
  if (!clstrAddress.startsWith(clstrPrefix, Qt::CaseInsensitive))
  {
    if (bServer)
      return tr("<%1> is not a valid address, need to start with <TCPSERVER:>").arg(clstrAddress);
    return tr("<%1> is not a valid address, need to start with <TCP:>").arg(clstrAddress);
  }

  QString clstrAddressPart = clstrAddress;
  // The bind part goes first, since the colons of its keyword or of an IPv6 address would mislead
  // the search for the port.
  const qsizetype lBindPos = clstrAddress.indexOf(clstrBindKeyword, 0, Qt::CaseInsensitive);
  if (lBindPos > 0)
  {
    stAddress.clstrBind = clstrAddress.mid(lBindPos + clstrBindKeyword.size());
    stAddress.clstrBind.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    clstrAddressPart = clstrAddress.left(lBindPos);
  }

  // The last colon counts, so "TCP:[::1]:5000" gives host "[::1]" and port 5000.
  const qsizetype lSeparator = clstrAddressPart.lastIndexOf(QLatin1Char(':'));
  if (lSeparator <= lPrefixColon)
    return tr("Can not find port information!");

  bool bNumber = false;
  int iPort = clstrAddressPart.mid(lSeparator + 1).toInt(&bNumber, 10);
  // Text that is no number, or an empty port, is reported as port 0.
  if (!bNumber)
    iPort = 0;
  if (iPort < 1 || iPort > 65535)
    return tr("Port %1 is not in valid range 1 to 65535!").arg(iPort);
  stAddress.usPort = quint16(iPort);

  if (!bServer)
    stAddress.clstrHost = clstrAddressPart.mid(clstrClientPrefix.size(), lSeparator - clstrClientPrefix.size());
  return QString();
}

QString QTcpClientEx::Connect(const QString &clstrAddress)
{
  StructTcpAddress stAddress;
  const QString clstrError = Raw_ParseAddress(clstrAddress, false, stAddress);
  if (!clstrError.isEmpty())
    return clstrError;

  if (!stAddress.clstrBind.isEmpty())
  {
    // Qt binds an unparsable address to every interface; a mistyped bind
    // address must not silently do that.
    QHostAddress clBind;
    if (!clBind.setAddress(stAddress.clstrBind))
      return QTcpServerEx::tr("Can not set bind address!");
    // Port 0 lets the system choose the local port; binding has to come before connecting.
    if (!bind(clBind, 0, DefaultForPlatform))
      return errorString();
  }
  connectToHost(stAddress.clstrHost, stAddress.usPort, ReadWrite, AnyIPProtocol);
  return QString();
}

QTcpServerEx::QTcpServerEx(QObject *pclParent) : QTcpServer(pclParent) {}

QString QTcpServerEx::Raw_CheckAddress(const QString &clstrAddress, StructTcpAddress *pstAddress,
                                       QHostAddress *pclListen)
{
  StructTcpAddress stAddress;
  const QString clstrError = QTcpClientEx::Raw_ParseAddress(clstrAddress, true, stAddress);
  if (!clstrError.isEmpty())
    return clstrError;
  QHostAddress clListen(QHostAddress::Any);
  // A cut-off bind address must not open the server to every interface.
  const bool bBindGiven = clstrAddress.contains(clstrBindKeyword, Qt::CaseInsensitive);
  if (bBindGiven && (stAddress.clstrBind.isEmpty() || !clListen.setAddress(stAddress.clstrBind)))
    return tr("Can not set bind address!");
  // Written only once every check has passed, so a refused address leaves the caller's values
  // alone.
  if (pstAddress)
    *pstAddress = stAddress;
  if (pclListen)
    *pclListen = clListen;
  return QString();
}

QString QTcpServerEx::Listen(const QString &clstrAddress)
{
  // A QTcpServer that is still listening refuses another listen call.
  close();
  StructTcpAddress stAddress;
  QHostAddress clListen;
  const QString clstrError = Raw_CheckAddress(clstrAddress, &stAddress, &clListen);
  if (!clstrError.isEmpty())
    return clstrError;

  setMaxPendingConnections(1);
  if (!listen(clListen, stAddress.usPort))
    return errorString();
  return QString();
}
