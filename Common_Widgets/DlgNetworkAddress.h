// Modal editor of one network address string ("TCP:host:port",
// "TCPSERVER::port,BIND:addr", ...): split into IP type, protocol, port, host
// and bind interface, recomposed on every change, unsuitable parts coloured.
// The caller sets the public members, runs exec() and takes clstrAddress only
// after Accepted. Split_Address is also the validity test other dialogs use.
#pragma once

#include <QDialog>
#include <QList>
#include <QPalette>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

class CDlgNetworkAddress : public QDialog
{
  Q_OBJECT
public:
  enum EnumFieldColour
  {
    FieldColour_default, // untouched palette
    FieldColour_red,     // malformed
    FieldColour_yellow,  // well formed but unsuitable for the protocol or role
  };

  struct StructNetworkAdapter
  {
    QString clstrName;
    QString clstrAddress; // first unicast address of the asked family, as text
  };

  explicit CDlgNetworkAddress(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~CDlgNetworkAddress() override;

  // Set by the caller before exec().
  QString clstrTitle;             // window title; empty keeps the default
  unsigned char ucOptions = 0x33; // offered choices: 0x10 IPv4, 0x20 IPv6, 0x01 UDP, 0x02 MUC, 0x04 TCP, 0x08 KVT
  QString clstrAddress;           // split at the first show, the result after Ok
  bool bServer = true;            // the address describes the listening side
  int iHelpAt = 0;                // help bubble at: 0 nowhere, 1 Ok button, 2 address field, 3 port field
  QString clstrHelp;

  // The split address the dialog works on.
  QString clstrIp;
  int iPort = 2000;
  int iIpType = 0;   // 0 IPv4, 1 IPv6, -1 no button checked
  int iProtocol = 0; // 0 UDP unicast, 1 UDP multicast, 2 TCP, 3 KVT; -1 no button checked
  QString clstrBindIp;
  int iBind = 0; // 0 off, non-zero on (2 from the check box)
  bool bUpdating = false;

  // Splits an address in the given role; false (with the fields set to
  // "MUC:239.0.0.1:4000" without bind) when the string is not accepted. In the
  // server role with TCP or KVT the host and, unless brackets say otherwise,
  // the IP type are left as they were.
  static bool Split_Address(const QString &clstrAddress, QString &clstrHost, int &iPort, int &iIpType, int &iProtocol,
                            const bool &bServer, int &iBind, QString &clstrBindIp);
  // Split_Address as a validity test only, for callers that want no fields.
  static bool Is_Accepted(const QString &clstrAddress, bool bServer);
  // The composing rule: the inverse of Split_Address for every accepted form.
  static QString Compose_Address(int iProtocol, bool bServer, int iIpType, const QString &clstrHost, int iPort,
                                 int iBind, const QString &clstrBindIp);
  // Colour of a host or bind address text for the chosen IP type and protocol.
  static EnumFieldColour Raw_Check_Ip(const QString &clstrText, int iIpType, int iProtocol, bool bServer);
  static QPalette Raw_Palette(EnumFieldColour eColour);
  // The port field's number; 0 (no port) for a text with a decimal mark.
  static int Raw_ReadPort(const QString &clstrText);

  // The PC's adapters in the platform's order, each with a name and a unicast
  // address of the family (iIpType 0 IPv4, else IPv6); adapters without one
  // are left out.
  static QList<StructNetworkAdapter> Raw_List_Adapters(int iIpType);
  // Asks for an adapter; its address, or empty when there is none or the
  // user cancelled.
  static QString Raw_Choose_Interface(QWidget *pclParent, int iIpType);

public slots:
  void Button_Ok();
  void Button_InterfaceIp();
  void Edit_Change_IP(const QString &clstrText);
  void Edit_Change_Port(const QString &clstrText);
  void Edit_Change_BindInterface(const QString &clstrText);
  void Radio_ButtonClicked_Ip(int iId);
  void Radio_ButtonClicked_Proto(int iId);
  void CheckBox_BindInterface(int iNewState);
  void Slot_ShowHelp();

protected:
  void showEvent(QShowEvent *pclEvent) override;

private:
  void Raw_Create_Widgets();
  void Raw_Update_Address();

  QVBoxLayout *m_pclLayout = nullptr; // null until the first show
  QButtonGroup *m_pclGroupIpType = nullptr;
  QButtonGroup *m_pclGroupProtocol = nullptr;
  QLineEdit *m_pclEditPort = nullptr;
  QLabel *m_pclLabelIp = nullptr;
  QLineEdit *m_pclEditIp = nullptr;
  QCheckBox *m_pclCheckBind = nullptr;
  QLineEdit *m_pclEditBind = nullptr;
  QToolButton *m_pclButtonBind = nullptr;
  QLineEdit *m_pclEditFull = nullptr;
  QPushButton *m_pclButtonOk = nullptr;
};
