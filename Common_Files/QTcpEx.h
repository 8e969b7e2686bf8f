// TCP endpoints of the record stream, each configured by one address text:
// a client "TCP:<host>:<port>", a server "TCPSERVER:<anything>:<port>", either
// optionally followed by ",BIND:<local address>". Prefixes and the bind keyword
// are matched without regard to case. Failures come back as translated text.
#pragma once

#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

struct StructTcpAddress
{
  QString clstrHost; // client only; taken as written, may be a name or empty
  quint16 usPort = 0;
  QString clstrBind; // without brackets; empty when none was given
};

class QTcpClientEx : public QTcpSocket
{
  Q_OBJECT
public:
  explicit QTcpClientEx(QObject *pclParent = nullptr);

  // Binds to the ",BIND:" address if one is given and starts connecting.
  // Empty text once the attempt has started (the outcome arrives through the
  // socket's signals), else the error. Nothing is closed on a parse error.
  QString Connect(const QString &clstrAddress);

  // Splits a client (bServer false) or server address; empty text on success.
  static QString Raw_ParseAddress(const QString &clstrAddress, bool bServer, StructTcpAddress &stAddress);
};

class QTcpServerEx : public QTcpServer
{
  Q_OBJECT
public:
  explicit QTcpServerEx(QObject *pclParent = nullptr);

  // Stops listening first (also when the new address is wrong), then listens
  // on every interface, or on the ",BIND:" address only, with at most one
  // pending connection. Empty text on success, else the error.
  QString Listen(const QString &clstrAddress);

  // The address checks of Listen without listening: empty text when a server
  // could listen on clstrAddress (the port may still be taken), else why not.
  // A ",BIND:" without an address is refused rather than taken as every interface.
  static QString Raw_CheckAddress(const QString &clstrAddress, StructTcpAddress *pstAddress = nullptr,
                                  QHostAddress *pclListen = nullptr);
};
