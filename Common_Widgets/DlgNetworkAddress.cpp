#include "DlgNetworkAddress.h"

#include "CDialogSeam.h"
#include "ShownNumbers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QWhatsThis>
#include <algorithm>

// The address grammar is shared with the recorder and the record link: its
// literals are never translated.
namespace
{
// One address form: its prefix, the protocol number it stands for and the roles that may use it.
struct StructPrefix
{
  QLatin1StringView clText;
  int iProtocol;
  // A server accepts "TCPSERVER:" but not "TCP:", a client the reverse.
  bool bServerRole;
  bool bClientRole;
};

// Matched in this order: "TCPSERVER:" must come before "TCP:".
constexpr StructPrefix aPrefixes[] = {
    {QLatin1StringView("UDP:"), 0, true, true},        {QLatin1StringView("MUC:"), 1, true, true},
    {QLatin1StringView("TCPSERVER:"), 2, true, false}, {QLatin1StringView("TCP:"), 2, false, true},
    {QLatin1StringView("KVT:"), 3, true, false},
};

const QLatin1StringView clBindMarker(",BIND:");
constexpr qsizetype lHostStart = 4;    // after the four-character prefixes
constexpr qsizetype lMinPortColon = 4; // the prefix colon itself is no port colon
constexpr int iProtocolMulticast = 1;
constexpr int iProtocolTcp = 2;
constexpr int iProtocolKvt = 3;
constexpr int iDefaultPort = 2000;
constexpr int iLabelWidth = 90;

QString WithoutBrackets(QString clstrText)
{
  return clstrText.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
}

// Both kinds are needed, in any order; Split_Address() takes them as the sign of IPv6.
bool HasBrackets(const QString &clstrText)
{
  return clstrText.contains(QLatin1Char('[')) && clstrText.contains(QLatin1Char(']'));
}

// A plain decimal number of at most three digits (no sign, no blanks).
bool ReadOctet(const QString &clstrPart, int &iValue)
{
  // Three digits at most also keep toInt() from overflowing. Leading zeros pass: "007" is 7.
  if (clstrPart.isEmpty() || clstrPart.size() > 3)
    return false;
  for (const QChar clChar : clstrPart)
    if (clChar < QLatin1Char('0') || clChar > QLatin1Char('9'))
      return false;
  iValue = clstrPart.toInt();
  return iValue <= 255;
}

// ff00::/8: the first group, read as a 16-bit hex number, has 0xff on top.
bool IsIpv6Multicast(const QString &clstrText)
{
  // "ff02::1" gives 0xff02, whose top byte is 0xff. "::1" has an empty first group and "ff::1" is
  // 0x00ff, so neither is multicast.
  const QString clstrGroup = clstrText.section(QLatin1Char(':'), 0, 0);
  if (clstrGroup.isEmpty() || clstrGroup.size() > 4)
    return false;
  bool bNumber = false;
  const uint uiGroup = clstrGroup.toUInt(&bNumber, 16);
  return bNumber && (uiGroup >> 8) == 0xff;
}

QString IpToolTip()
{
  return CDlgNetworkAddress::tr("IP Address:") + QLatin1Char('\n') + CDlgNetworkAddress::tr("IPv4: NNN.NNN.NNN.NNN") +
         QLatin1Char('\n') + CDlgNetworkAddress::tr("IPv6: NNNN:NNNN:NNNN:NNNN:NNNN:NNNN:NNNN:NNNN") +
         QLatin1Char('\n') + CDlgNetworkAddress::tr("or short cuts...");
}
} // namespace

// Widgets are not built here but in showEvent(), so members set in between still take effect.
CDlgNetworkAddress::CDlgNetworkAddress(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), clstrAddress(QStringLiteral("MUC:239.0.0.1:4000"))
{
}

CDlgNetworkAddress::~CDlgNetworkAddress() = default;

// Takes the prefix first, then the bind part, then the port, and the host last, as each step
// narrows what the next one searches. Checks only the prefix, the role and the port: the host text
// is handed over as it stands, so "UDP::5000" succeeds with an empty host.
bool CDlgNetworkAddress::Split_Address(const QString &clstrAddress, QString &clstrHost, int &iPort, int &iIpType,
                                       int &iProtocol, const bool &bServer, int &iBind, QString &clstrBindIp)
{
  const auto Reject = [&]()
  {
    clstrHost = QStringLiteral("239.0.0.1");
    iPort = 4000;
    iIpType = 0;
    iProtocol = 1;
    iBind = 0;
    clstrBindIp = QStringLiteral("0.0.0.0");
    return false;
  };

  const StructPrefix *pstPrefix = nullptr;
  for (const StructPrefix &stPrefix : aPrefixes)
  {
    if (clstrAddress.startsWith(stPrefix.clText, Qt::CaseInsensitive))
    {
      pstPrefix = &stPrefix;
      break;
    }
  }
  if (pstPrefix == nullptr || !(bServer ? pstPrefix->bServerRole : pstPrefix->bClientRole))
    return Reject();
  iProtocol = pstPrefix->iProtocol;

  // The front is what stands before the bind part: host (or any text) and port.
  QString clstrFront = clstrAddress;
  if (bServer && iProtocol == iProtocolKvt)
  {
    // A KVT server names the interface to bind to in the host place.
    const qsizetype lPortColon = clstrAddress.lastIndexOf(QLatin1Char(':'));
    clstrBindIp = WithoutBrackets(clstrAddress.mid(lHostStart, qMax<qsizetype>(0, lPortColon - lHostStart)));
    iBind = 1;
    iIpType = HasBrackets(clstrAddress) ? 1 : 0;
  }
  else
  {
    // The bind part is cut off before the port is looked for, because the colons of an IPv6
    // interface would otherwise be taken for the port's.
    const qsizetype lBindPos = clstrAddress.indexOf(clBindMarker, 0, Qt::CaseInsensitive);
    if (lBindPos >= 0)
    {
      clstrBindIp = WithoutBrackets(clstrAddress.mid(lBindPos + clBindMarker.size()));
      iBind = 1;
      iIpType = HasBrackets(clstrAddress) ? 1 : 0;
      clstrFront = clstrAddress.left(lBindPos);
    }
    else
    {
      iBind = 0;
      clstrBindIp.clear();
    }
  }

  const qsizetype lPortColon = clstrFront.lastIndexOf(QLatin1Char(':'));
  // Also covers -1, no colon at all. "UDP:4000" is refused: its only colon is the prefix's, at 3.
  if (lPortColon < lMinPortColon)
    return Reject();
  bool bNumber = false;
  const int iValue = clstrFront.mid(lPortColon + 1).toInt(&bNumber, 10);
  if (!bNumber || iValue < 1 || iValue > 65535)
    return Reject();
  iPort = iValue;

  // A TCP or KVT server has no remote host, so clstrHost keeps the caller's value.
  if (bServer && (iProtocol == iProtocolTcp || iProtocol == iProtocolKvt))
    return true;

  if (clstrAddress.contains(QLatin1String(":[")) && clstrAddress.contains(QLatin1String("]:")))
  {
    // "[host]:port": the closing bracket stands just before the port colon.
    iIpType = 1;
    // lPortColon was found in clstrFront, a left part of clstrAddress, so it fits both. In
    // "UDP:[ff02::1]:5000" it is 13, and 13 - 4 - 2 = 7 characters from 5 give "ff02::1".
    clstrHost = clstrAddress.mid(lHostStart + 1, qMax<qsizetype>(0, lPortColon - lHostStart - 2));
  }
  else
  {
    iIpType = 0;
    clstrHost = clstrAddress.mid(lHostStart, lPortColon - lHostStart);
  }
  clstrHost = WithoutBrackets(clstrHost);
  return true;
}

bool CDlgNetworkAddress::Is_Accepted(const QString &clstrAddress, bool bServer)
{
  QString clstrHost;
  QString clstrBindIp;
  int iPort = 0;
  int iIpType = 0;
  int iProtocol = 0;
  int iBind = 0;
  return Split_Address(clstrAddress, clstrHost, iPort, iIpType, iProtocol, bServer, iBind, clstrBindIp);
}

// The reverse of Split_Address(). Checks nothing: an unusable port or host is written as given, so
// the user sees it in the full address.
QString CDlgNetworkAddress::Compose_Address(int iProtocol, bool bServer, int iIpType, const QString &clstrHost,
                                            int iPort, int iBind, const QString &clstrBindIp)
{
  QString clstrResult;
  switch (iProtocol)
  {
  case 0:
    clstrResult = QStringLiteral("UDP:");
    break;
  case iProtocolTcp:
    clstrResult = bServer ? QStringLiteral("TCPSERVER:") : QStringLiteral("TCP:");
    break;
  case iProtocolKvt:
    clstrResult = QStringLiteral("KVT:");
    break;
  default: // multicast, or no protocol chosen
    clstrResult = QStringLiteral("MUC:");
    break;
  }

  QString clstrHostPart = clstrHost;
  if (bServer && iProtocol == iProtocolTcp)
    clstrHostPart.clear();
  else if (bServer && iProtocol == iProtocolKvt)
    clstrHostPart = clstrBindIp;
  // The brackets keep the colons of an IPv6 host apart from the one before the port.
  if (iIpType != 0)
    clstrHostPart = QLatin1Char('[') + clstrHostPart + QLatin1Char(']');
  clstrResult += clstrHostPart + QLatin1Char(':') + QString::number(iPort);

  // A KVT address never carries the marker; as a server it has the interface in the host place
  // already.
  if (iBind != 0 && iProtocol != iProtocolKvt)
  {
    clstrResult += clBindMarker;
    clstrResult += iIpType != 0 ? QLatin1Char('[') + clstrBindIp + QLatin1Char(']') : clstrBindIp;
  }
  return clstrResult;
}

// Colours an address by its form and by whether its range, multicast or not, agrees with the
// protocol. The result only sets palettes and does not stop Button_Ok().
CDlgNetworkAddress::EnumFieldColour CDlgNetworkAddress::Raw_Check_Ip(const QString &clstrText, int iIpType,
                                                                     int iProtocol, bool bServer)
{
  // A malformed text stays red: yellow only speaks of well-formed addresses.
  if (iIpType != 0)
  {
    const qsizetype lColons = clstrText.count(QLatin1Char(':'));
    // Without "::" all eight groups must be there, hence 7 colons: "fe80::1" passes, "1:2:3" is
    // red.
    if (lColons == 0 || (!clstrText.contains(QLatin1String("::")) && lColons != 7))
      return FieldColour_red;
    if (clstrText.contains(QLatin1Char('.')))
      return FieldColour_red;
    const bool bMulticast = IsIpv6Multicast(clstrText);
    if ((iProtocol == iProtocolMulticast) != bMulticast)
      return FieldColour_yellow;
    return FieldColour_default;
  }

  if (clstrText.count(QLatin1Char('.')) != 3 || clstrText.contains(QLatin1Char(':')))
    return FieldColour_red;
  const QStringList clParts = clstrText.split(QLatin1Char('.'));
  bool bNonZero = false;
  for (qsizetype lPart = 0; lPart < clParts.size(); ++lPart)
  {
    int iValue = 0;
    if (!ReadOctet(clParts.at(lPart), iValue))
      return FieldColour_red;
    if (iValue != 0)
      bNonZero = true;
    if (lPart == 0)
    {
      const bool bMulticast = iValue >= 224 && iValue <= 239;
      if ((iProtocol == iProtocolMulticast) != bMulticast)
        return FieldColour_yellow;
    }
  }
  // Listening on "0.0.0.0" is every interface: allowed, but worth a look.
  if (bServer && iProtocol != iProtocolKvt && !bNonZero)
    return FieldColour_yellow;
  return FieldColour_default;
}

QPalette CDlgNetworkAddress::Raw_Palette(EnumFieldColour eColour)
{
  if (eColour == FieldColour_default)
    return QPalette();
  QPalette clPalette;
  clPalette.setColor(QPalette::Base, eColour == FieldColour_red ? QColor(Qt::red) : QColor(Qt::yellow));
  // Set with the base, or the light text of a dark theme would be hard to read on yellow.
  clPalette.setColor(QPalette::Text, Qt::black);
  return clPalette;
}

// Lists each named interface once, with its first non-multicast address of the wanted family; an
// interface without one is left out.
QList<CDlgNetworkAddress::StructNetworkAdapter> CDlgNetworkAddress::Raw_List_Adapters(int iIpType)
{
  const QAbstractSocket::NetworkLayerProtocol eFamily =
      iIpType != 0 ? QAbstractSocket::IPv6Protocol : QAbstractSocket::IPv4Protocol;
  QList<StructNetworkAdapter> clAdapters;
  const QList<QNetworkInterface> clInterfaces = QNetworkInterface::allInterfaces();
  for (const QNetworkInterface &clInterface : clInterfaces)
  {
    const QString clstrName = clInterface.humanReadableName();
    if (clstrName.isEmpty())
      continue;
    const QList<QNetworkAddressEntry> clEntries = clInterface.addressEntries();
    for (const QNetworkAddressEntry &clEntry : clEntries)
    {
      const QHostAddress clAddress = clEntry.ip();
      if (clAddress.protocol() != eFamily || clAddress.isMulticast())
        continue;
      clAdapters.append({clstrName, clAddress.toString()});
      break;
    }
  }
  return clAdapters;
}

// Returns the bare address of the chosen adapter, or an empty text when there is none to offer or
// the user cancels.
QString CDlgNetworkAddress::Raw_Choose_Interface(QWidget *pclParent, int iIpType)
{
  const QList<StructNetworkAdapter> clAdapters = Raw_List_Adapters(iIpType);
  if (clAdapters.isEmpty())
    return QString();
  QStringList clEntries;
  for (const StructNetworkAdapter &stAdapter : clAdapters)
    clEntries.append(QStringLiteral("%1 (%2)").arg(stAdapter.clstrName, stAdapter.clstrAddress));

  const QString clstrTitle = tr("Choose Network Adapter:");
  QString clstrChoice;
  if (!CDialogSeam::GetItem(pclParent, clstrTitle, clstrTitle, clEntries, 0, clstrChoice) || clstrChoice.isEmpty())
    return QString();
  // clEntries was filled in the order of clAdapters, so a position in one is valid in the other. A
  // text not in the list, which an installed handler could return, gives -1.
  const qsizetype lIndex = clEntries.indexOf(clstrChoice);
  return lIndex < 0 ? QString() : clAdapters.at(lIndex).clstrAddress;
}

void CDlgNetworkAddress::showEvent(QShowEvent *pclEvent)
{
  // The layout doubles as the sign that the widgets exist; a second show keeps what was entered.
  if (m_pclLayout != nullptr)
  {
    QDialog::showEvent(pclEvent);
    return;
  }
  // Holds Raw_Update_Address() back until every widget exists and carries its first value.
  bUpdating = true;
  // The result is not needed: for a refused address the members hold the defaults, and the dialog
  // opens with those.
  Split_Address(clstrAddress, clstrIp, iPort, iIpType, iProtocol, bServer, iBind, clstrBindIp);
  Raw_Create_Widgets();
  bUpdating = false;
  Raw_Update_Address();

  if (!clstrTitle.isEmpty())
    setWindowTitle(clstrTitle);
  QDialog::showEvent(pclEvent);
  resize(400, 200);
  if (!clstrHelp.isEmpty() && iHelpAt != 0)
    QTimer::singleShot(1000, this, &CDlgNetworkAddress::Slot_ShowHelp);
}

// Adds each row to the dialog's layout before filling it, so the widgets get the dialog as parent.
// The signals are connected last, so setting the first values calls no slot.
void CDlgNetworkAddress::Raw_Create_Widgets()
{
  m_pclLayout = new QVBoxLayout(this);
  auto *pclRows = new QVBoxLayout();
  m_pclLayout->addLayout(pclRows);

  const auto AddLabel = [](QHBoxLayout *pclRow, const QString &clstrText)
  {
    auto *pclLabel = new QLabel(clstrText);
    pclLabel->setMinimumWidth(iLabelWidth);
    pclRow->addWidget(pclLabel);
    return pclLabel;
  };
  struct StructChoice
  {
    // The bit of ucOptions that offers this choice: 0x11 offers IPv4 and UDP unicast alone.
    unsigned char ucBit;
    int iId;
    QString clstrText;
    QString clstrToolTip;
  };
  const auto AddChoices = [this](QHBoxLayout *pclRow, QButtonGroup *pclGroup, const QList<StructChoice> &clChoices,
                                 int iChecked, const QString &clstrNamePrefix)
  {
    for (const StructChoice &stChoice : clChoices)
    {
      // A choice not offered gets no button. If it was the current one, the group starts with none
      // checked.
      if ((ucOptions & stChoice.ucBit) == 0)
        continue;
      auto *pclButton = new QRadioButton(stChoice.clstrText);
      pclButton->setObjectName(clstrNamePrefix + QString::number(stChoice.iId));
      pclButton->setToolTip(stChoice.clstrToolTip);
      pclButton->setChecked(stChoice.iId == iChecked);
      pclGroup->addButton(pclButton, stChoice.iId);
      pclRow->addWidget(pclButton);
    }
    pclRow->addStretch();
  };

  // 1: IP type
  auto *pclRow = new QHBoxLayout();
  pclRows->addLayout(pclRow);
  AddLabel(pclRow, tr("IP Type:"));
  m_pclGroupIpType = new QButtonGroup(this);
  AddChoices(pclRow, m_pclGroupIpType, {{0x10, 0, tr("IPv4"), tr("Use IPv4")}, {0x20, 1, tr("IPv6"), tr("Use IPv6")}},
             iIpType, QStringLiteral("ipType"));

  // 2: protocol
  pclRow = new QHBoxLayout();
  pclRows->addLayout(pclRow);
  AddLabel(pclRow, tr("Protocol:"));
  m_pclGroupProtocol = new QButtonGroup(this);
  AddChoices(pclRow, m_pclGroupProtocol,
             {{0x01, 0, tr("UDP (Unicast)"), tr("UDP unicast connection")},
              {0x02, 1, tr("UDP (Multicast)"), tr("UDP multicast connection")},
              {0x04, 2, tr("TCP"), tr("TCP connection")},
              {0x08, 3, tr("KVT"), tr("KVT streaming")}},
             iProtocol, QStringLiteral("protocol"));

  // 3: port
  pclRow = new QHBoxLayout();
  pclRows->addLayout(pclRow);
  AddLabel(pclRow, tr("Port:"));
  m_pclEditPort = new QLineEdit();
  m_pclEditPort->setObjectName(QStringLiteral("port"));
  // Digits and a decimal mark: an input mask would drop the mark and read
  // "1,5" as port 15; a port is whole, so the mark shows the field in error.
  m_pclEditPort->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[0-9]{0,5}([.,][0-9]{0,5})?")), m_pclEditPort));
  m_pclEditPort->setToolTip(tr("Port (1...65535)"));
  m_pclEditPort->setText(QString::number(iPort));
  pclRow->addWidget(m_pclEditPort);

  // 4: host address
  pclRow = new QHBoxLayout();
  pclRows->addLayout(pclRow);
  m_pclLabelIp = AddLabel(pclRow, tr("IP Address:"));
  m_pclLabelIp->setObjectName(QStringLiteral("addressLabel"));
  m_pclEditIp = new QLineEdit();
  m_pclEditIp->setObjectName(QStringLiteral("address"));
  // A full IPv6 address, 8 groups of 4 digits and 7 colons, has 39 characters and fits.
  m_pclEditIp->setMaxLength(40);
  m_pclEditIp->setToolTip(IpToolTip());
  m_pclEditIp->setText(clstrIp);
  pclRow->addWidget(m_pclEditIp);

  // 5: bind interface
  pclRow = new QHBoxLayout();
  pclRows->addLayout(pclRow);
  m_pclCheckBind = new QCheckBox(tr("Bind interface"));
  m_pclCheckBind->setObjectName(QStringLiteral("bindCheck"));
  m_pclCheckBind->setToolTip(tr("Receive/send on given network interface"));
  m_pclCheckBind->setChecked(iBind != 0);
  pclRow->addWidget(m_pclCheckBind);
  m_pclEditBind = new QLineEdit();
  m_pclEditBind->setObjectName(QStringLiteral("bind"));
  m_pclEditBind->setMaxLength(40);
  m_pclEditBind->setToolTip(IpToolTip());
  m_pclEditBind->setText(clstrBindIp);
  m_pclEditBind->setEnabled(iBind != 0);
  pclRow->addWidget(m_pclEditBind);
  m_pclButtonBind = new QToolButton();
  m_pclButtonBind->setObjectName(QStringLiteral("bindChoose"));
  m_pclButtonBind->setText(QStringLiteral("..."));
  m_pclButtonBind->setToolTip(tr("Choose network interface"));
  m_pclButtonBind->setEnabled(iBind != 0);
  pclRow->addWidget(m_pclButtonBind);

  // 6: the composed address
  pclRow = new QHBoxLayout();
  pclRows->addLayout(pclRow);
  AddLabel(pclRow, tr("Full Address:"));
  m_pclEditFull = new QLineEdit();
  m_pclEditFull->setObjectName(QStringLiteral("fullAddress"));
  m_pclEditFull->setReadOnly(true);
  m_pclEditFull->setToolTip(tr("Full Address:"));
  QPalette clReadOnly;
  clReadOnly.setColor(QPalette::Base, Qt::lightGray);
  clReadOnly.setColor(QPalette::Text, Qt::black);
  m_pclEditFull->setPalette(clReadOnly);
  m_pclEditFull->setText(clstrAddress);
  pclRow->addWidget(m_pclEditFull);

  // 7: buttons
  pclRow = new QHBoxLayout();
  pclRows->addLayout(pclRow);
  m_pclButtonOk = new QPushButton(tr("Ok"));
  m_pclButtonOk->setObjectName(QStringLiteral("ok"));
  m_pclButtonOk->setToolTip(tr("Use new settings"));
  pclRow->addWidget(m_pclButtonOk);
  auto *pclCancel = new QPushButton(tr("Cancel"));
  pclCancel->setObjectName(QStringLiteral("cancel"));
  pclCancel->setToolTip(tr("Quit dialogue"));
  pclRow->addWidget(pclCancel);

  connect(m_pclGroupIpType, &QButtonGroup::idClicked, this, &CDlgNetworkAddress::Radio_ButtonClicked_Ip);
  connect(m_pclGroupProtocol, &QButtonGroup::idClicked, this, &CDlgNetworkAddress::Radio_ButtonClicked_Proto);
  connect(m_pclEditPort, &QLineEdit::textChanged, this, &CDlgNetworkAddress::Edit_Change_Port);
  connect(m_pclEditIp, &QLineEdit::textChanged, this, &CDlgNetworkAddress::Edit_Change_IP);
  connect(m_pclEditBind, &QLineEdit::textChanged, this, &CDlgNetworkAddress::Edit_Change_BindInterface);
  connect(m_pclCheckBind, &QCheckBox::stateChanged, this, &CDlgNetworkAddress::CheckBox_BindInterface);
  connect(m_pclButtonBind, &QToolButton::clicked, this, &CDlgNetworkAddress::Button_InterfaceIp);
  connect(m_pclButtonOk, &QPushButton::clicked, this, &CDlgNetworkAddress::Button_Ok);
  connect(pclCancel, &QPushButton::clicked, this, &CDlgNetworkAddress::reject);
}

// The one path from widgets to members: reads all fields, composes the address, then sets colours,
// enabled states and visibility. Sets no editable text, so it cannot trigger itself.
void CDlgNetworkAddress::Raw_Update_Address()
{
  if (bUpdating || m_pclLayout == nullptr)
    return;

  clstrIp = m_pclEditIp->text();
  // An empty port field means port 2000; the field itself stays empty.
  iPort = iDefaultPort;
  if (!m_pclEditPort->text().isEmpty())
    iPort = Raw_ReadPort(m_pclEditPort->text());
  // Split_Address() reports 1 where this sets 2; the code here tests only for non-zero.
  iBind = m_pclCheckBind->isChecked() ? 2 : 0;
  clstrBindIp = m_pclEditBind->text();
  iIpType = m_pclGroupIpType->checkedId();
  // With no button checked this is -1, which Compose_Address() writes as "MUC:".
  iProtocol = m_pclGroupProtocol->checkedId();

  clstrAddress = Compose_Address(iProtocol, bServer, iIpType, clstrIp, iPort, iBind, clstrBindIp);

  m_pclEditFull->setText(clstrAddress);
  m_pclEditPort->setPalette(Raw_Palette(iPort < 1 || iPort > 65535 ? FieldColour_red : FieldColour_default));
  m_pclEditIp->setPalette(Raw_Palette(Raw_Check_Ip(clstrIp, iIpType, iProtocol, bServer)));
  m_pclEditBind->setPalette(
      Raw_Palette(iBind != 0 ? Raw_Check_Ip(clstrBindIp, iIpType, iProtocol, bServer) : FieldColour_default));
  m_pclEditBind->setEnabled(iBind != 0);
  m_pclButtonBind->setEnabled(iBind != 0);
  // In these roles Compose_Address() ignores clstrIp, so its field is hidden; the text in it is
  // kept.
  const bool bHideHost = bServer && (iProtocol == iProtocolTcp || iProtocol == iProtocolKvt);
  m_pclLabelIp->setVisible(!bHideHost);
  m_pclEditIp->setVisible(!bHideHost);
}

// Gives 0 for what cannot be read as a port, which Raw_Update_Address() shows in red.
int CDlgNetworkAddress::Raw_ReadPort(const QString &clstrText)
{
  // A decimal mark makes no port (0, shown in error), never the digits
  // around it run together.
  for (const QChar c : clstrText)
    if (Shown_IsDecimalMark(c))
      return 0;
  double dPort = 0.0;
  // Five digits pass, beyond 65535 too: "70000" comes back as 70000 and the field turns red, while
  // the full address shows what was typed.
  if (!Shown_ReadNumber(clstrText, &dPort) || dPort < 0.0 || dPort > 99999.0)
    return 0;
  return int(dPort);
}

void CDlgNetworkAddress::Button_Ok()
{
  Raw_Update_Address();
  // A port with a fraction is refused: its field stays in error.
  const QString clstrPort = m_pclEditPort != nullptr ? m_pclEditPort->text() : QString();
  // With no widgets built the text is empty, so the branch is entered only with a valid
  // m_pclEditPort.
  if (std::any_of(clstrPort.cbegin(), clstrPort.cend(), Shown_IsDecimalMark))
  {
    m_pclEditPort->setFocus();
    return;
  }
  accept();
}

void CDlgNetworkAddress::Button_InterfaceIp()
{
  const QString clstrChosen = Raw_Choose_Interface(this, iIpType);
  if (clstrChosen.isEmpty())
    return;
  clstrBindIp = clstrChosen;
  // A changed text fires textChanged, and Edit_Change_BindInterface() then composes the address
  // anew.
  m_pclEditBind->setText(clstrChosen);
}

// This and the other change slots ignore their argument, because Raw_Update_Address() reads every
// widget again: one field's change can alter another's colour.
void CDlgNetworkAddress::Edit_Change_IP(const QString &)
{
  Raw_Update_Address();
}

void CDlgNetworkAddress::Edit_Change_Port(const QString &)
{
  Raw_Update_Address();
}

void CDlgNetworkAddress::Edit_Change_BindInterface(const QString &)
{
  Raw_Update_Address();
}

void CDlgNetworkAddress::Radio_ButtonClicked_Ip(int)
{
  Raw_Update_Address();
}

void CDlgNetworkAddress::Radio_ButtonClicked_Proto(int)
{
  Raw_Update_Address();
}

void CDlgNetworkAddress::CheckBox_BindInterface(int)
{
  Raw_Update_Address();
}

// Opens the help text at the widget iHelpAt names: 1 the Ok button, 2 the address, 3 the port; any
// other value shows nothing.
void CDlgNetworkAddress::Slot_ShowHelp()
{
  QWidget *pclTarget = nullptr;
  switch (iHelpAt)
  {
  case 1:
    pclTarget = m_pclButtonOk;
    break;
  case 2:
    pclTarget = m_pclEditIp;
    break;
  case 3:
    pclTarget = m_pclEditPort;
    break;
  default:
    break;
  }
  if (pclTarget == nullptr)
    return;
  QWhatsThis::showText(pclTarget->mapToGlobal(pclTarget->rect().center()), clstrHelp, pclTarget);
}
