/*
 * Edits one SDR entry, a driver name and a connection text, held in members that the caller sets
 * before the first show and reads after acceptance. Showing the dialog saves the starting values,
 * builds the widgets and fills them; each later change by the user reads both fields back into the
 * members and checks them. Restore puts the saved values back, and the connection button passes
 * the text through the network address dialog. As the members change while the user types, they
 * hold a result only if the dialog was accepted.
 */
#include "DlgLocationSettingsSdr.h"

#include "CDialogSeam.h"
#include "CLocalSettings.h"
#include "DlgNetworkAddress.h"
#include "QWidget/ShownSpinBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// Address dialog settings for a receiver connection (TCP over IPv4 or IPv6).
constexpr unsigned char ucConnectionOptions = 0x34;
constexpr int iAddressHelpAtField = 2;

bool NamesOtherProtocol(const QString &clstrConnection)
{
  for (const char *pszPrefix : {"TCPSERVER:", "KVT:", "UDP:", "MUC:"})
    if (clstrConnection.startsWith(QLatin1String(pszPrefix), Qt::CaseInsensitive))
      return true;
  return false;
}
} // namespace

QDlgLocationSettingsSdr::QDlgLocationSettingsSdr(QWidget *parent, Qt::WindowFlags f) : QDialog(parent, f)
{
  setWindowTitle(tr("SDR of the location"));
}

void QDlgLocationSettingsSdr::showEvent(QShowEvent *pclEvent)
{
  QDialog::showEvent(pclEvent);
  // Only the first show loads the members, so values the caller sets after it do not reach the
  // widgets.
  if (m_pclLayout != nullptr)
    return;
  // Saved before the widgets exist, because from then on typing overwrites the two members.
  // Raw_Default_Button goes back to these copies.
  m_clstrConnectionInitial = clstrConnection;
  m_clstrDriverInitial = clstrDriver;
  Raw_CreateGui();
  // Widgets made while the dialog is being shown would appear only later;
  // showing them now lets the check hand the focus to a wrong field.
  for (QWidget *pclChild : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
    pclChild->show();
  Raw_DataToGui();
  adjustSize();
}

void QDlgLocationSettingsSdr::Raw_CreateGui()
{
  // Keeps the change slots quiet until the widgets are complete.
  m_clSlots.Set_Building(true);
  m_clSlots.Raw_Reset();

  auto *pclDriverLabel = new QLabel(tr("Driver:"), this);
  m_clSlots.Set_Widget(SdrSlot_DriverLabel, pclDriverLabel);

  auto *pclDriver = new QComboBox(this);
  // Editable, so a driver that is not in the offered list can still be typed or shown.
  pclDriver->setEditable(true);
  pclDriver->setMaxVisibleItems(10);
  pclDriver->addItems(clDriverNames);
  pclDriver->setToolTip(tr("Settings for driver"));
  m_clSlots.Set_Widget(SdrSlot_Driver, pclDriver);

  auto *pclConnectionLabel = new QLabel(tr("Connection:"), this);
  m_clSlots.Set_Widget(SdrSlot_ConnectionLabel, pclConnectionLabel);

  auto *pclConnection = new QLineEdit(this);
  pclConnection->setToolTip(tr("Settings for the connection"));
  m_clSlots.Set_Widget(SdrSlot_Connection, pclConnection);

  auto *pclConnectionButton = new QPushButton(tr("..."), this);
  pclConnectionButton->setToolTip(tr("Sets the IP connection settings."));
  m_clSlots.Set_Widget(SdrSlot_ConnectionButton, pclConnectionButton);

  auto *pclRestore = new QPushButton(tr("Restores the initial data"), this);
  pclRestore->setToolTip(tr("Restores the settings to the original data"));
  m_clSlots.Set_Widget(SdrSlot_Restore, pclRestore);

  auto *pclOk = new QPushButton(tr("Ok"), this);
  pclOk->setToolTip(tr("Accept and use the new setting."));
  pclOk->setDefault(false);
  m_clSlots.Set_Widget(SdrSlot_Ok, pclOk);

  auto *pclCancel = new QPushButton(tr("Cancel"), this);
  pclCancel->setToolTip(tr("Cancel current settings"));
  m_clSlots.Set_Widget(SdrSlot_Cancel, pclCancel);

  m_pclLayout = new QVBoxLayout(this);
  auto *pclRow = new QHBoxLayout();
  pclRow->addWidget(pclDriverLabel);
  pclRow->addWidget(pclDriver);
  pclRow->addStretch(0);
  m_pclLayout->addLayout(pclRow);
  pclRow = new QHBoxLayout();
  pclRow->addWidget(pclConnectionLabel);
  pclRow->addWidget(pclConnection);
  pclRow->addWidget(pclConnectionButton);
  m_pclLayout->addLayout(pclRow);
  m_pclLayout->addStretch(1);
  m_pclLayout->addWidget(pclRestore);
  pclRow = new QHBoxLayout();
  pclRow->addWidget(pclOk);
  pclRow->addWidget(pclCancel);
  m_pclLayout->addLayout(pclRow);

  m_clSlots.Raw_SetLabelColumn({SdrSlot_DriverLabel, SdrSlot_ConnectionLabel});
  const QString clstrSample = QStringLiteral("TCP:888.888.888.888:88888");
  m_clSlots.Raw_SetSampleWidth(SdrSlot_Driver, clstrSample, pclConnection);
  m_clSlots.Raw_SetSampleWidth(SdrSlot_Connection, clstrSample, pclConnection);

  // Connected after the list was filled, so that filling it triggers nothing. Choosing a name can
  // fire both the index and the text signal; each one reads the same two fields.
  connect(pclDriver, &QComboBox::currentIndexChanged, this, &QDlgLocationSettingsSdr::Raw_Combo_Dummy);
  connect(pclDriver, &QComboBox::currentTextChanged, this, &QDlgLocationSettingsSdr::Raw_Text_Dummy);
  connect(pclConnection, &QLineEdit::textChanged, this, &QDlgLocationSettingsSdr::Raw_Text_Dummy);
  connect(pclConnectionButton, &QPushButton::clicked, this, &QDlgLocationSettingsSdr::Raw_Button_Connection);
  connect(pclRestore, &QPushButton::clicked, this, &QDlgLocationSettingsSdr::Raw_Default_Button);
  connect(pclOk, &QPushButton::clicked, this, &QDlgLocationSettingsSdr::Raw_Button_Ok);
  connect(pclCancel, &QPushButton::clicked, this, &QDlgLocationSettingsSdr::reject);

  m_clSlots.Set_Building(false);
}

// Shows the members in the widgets and returns the result of the check.
bool QDlgLocationSettingsSdr::Raw_DataToGui()
{
  // clear() below empties the combo box and would otherwise fire the change slots, which would
  // read the empty text back into clstrDriver before it is shown.
  m_clSlots.Set_Building(true);
  // Takes the first name that matches regardless of case, or stays at -1. A driver stored as "abc"
  // selects an offered "ABC", and the list's spelling is what the next read-back stores.
  qsizetype lMatch = -1;
  for (qsizetype lName = 0; lName < clDriverNames.size() && lMatch < 0; ++lName)
    if (clDriverNames.at(lName).compare(clstrDriver, Qt::CaseInsensitive) == 0)
      lMatch = lName;
  if (auto *pclDriver = qobject_cast<QComboBox *>(m_clSlots.Widget(SdrSlot_Driver)))
  {
    pclDriver->clear();
    pclDriver->addItems(clDriverNames);
    if (lMatch >= 0)
      pclDriver->setCurrentIndex(int(lMatch));
    else
      pclDriver->setEditText(clstrDriver);
  }
  if (auto *pclConnection = qobject_cast<QLineEdit *>(m_clSlots.Widget(SdrSlot_Connection)))
    pclConnection->setText(clstrConnection);
  m_clSlots.Set_Building(false);
  return Raw_CheckData();
}

bool QDlgLocationSettingsSdr::Raw_GuiToData(bool bCheck)
{
  return m_clSlots.Raw_GuiToData(
      {CDlgWidgetSlots::Text(SdrSlot_Driver, clstrDriver), CDlgWidgetSlots::Text(SdrSlot_Connection, clstrConnection)},
      bCheck, [this]() { return Raw_CheckData(); });
}

// Checks the members, driver first. An empty driver ends the pass, so the connection is not marked
// until there is one.
bool QDlgLocationSettingsSdr::Raw_CheckData()
{
  const bool bDriver = !clstrDriver.isEmpty();
  m_clSlots.Raw_MarkValue(SdrSlot_Driver, bDriver);
  if (!bDriver)
    return false;

  // A receiver connection is the client side of the link, read as the
  // driver reads it ("127.0.0.1:37001" is a TCP address); one that names
  // another protocol is checked as written.
  const bool bConnection =
      !clstrConnection.isEmpty() &&
      CDlgNetworkAddress::Is_Accepted(
          NamesOtherProtocol(clstrConnection) ? clstrConnection : SdrEntry_ConnectAddress(clstrConnection), false);
  // An empty connection is marked as wrong too: the && above ends on it before any address test.
  m_clSlots.Raw_MarkValue(SdrSlot_Connection, bConnection);
  return bConnection;
}

// Accepts only values that were just read and passed the check; otherwise the dialog stays open
// behind the message.
void QDlgLocationSettingsSdr::Raw_Button_Ok()
{
  // A number field in error is refused first, brought forward with its tab.
  if (!Shown_RefuseNumbersInError(this) && Raw_GuiToData(true))
  {
    accept();
    return;
  }
  CDialogSeam::Message(this, QMessageBox::Warning, tr("Error"), tr("Please correct value!"), QMessageBox::Ok);
}

void QDlgLocationSettingsSdr::Raw_Button_Connection()
{
  // Picks up the text as typed, without a check, since an unfinished address may be just what the
  // user wants to complete in the address dialog.
  Raw_GuiToData(false);
  CDlgNetworkAddress clDialog(nullptr);
  clDialog.clstrTitle = tr("TCP device configuration");
  clDialog.ucOptions = ucConnectionOptions;
  clDialog.bServer = false;
  // An empty connection starts from a preset TCP port. An existing one goes through the same
  // conversion as in Raw_CheckData, so a short form arrives as a full address.
  clDialog.clstrAddress =
      clstrConnection.isEmpty() ? QStringLiteral("TCP::4880") : SdrEntry_ConnectAddress(clstrConnection);
  clDialog.iHelpAt = iAddressHelpAtField;
  clDialog.clstrHelp = tr("Sets the TCP IP address and the port of the device. Optionally, the 'Bind' option can be "
                          "used to restrict access to a specific interface via the IP address.");
  if (CDialogSeam::Exec(clDialog) == QDialog::Accepted)
  {
    // The full address from the dialog replaces the text, even if the user had entered a short
    // form.
    clstrConnection = clDialog.clstrAddress;
    Raw_DataToGui();
  }
  else
  {
    // The read at the top skipped the check, so it is made up for here and the marks fit the
    // unchanged fields.
    Raw_GuiToData(true);
  }
}

// Restores both fields together to their state at the first show, not to the last accepted input.
void QDlgLocationSettingsSdr::Raw_Default_Button()
{
  clstrConnection = m_clstrConnectionInitial;
  clstrDriver = m_clstrDriverInitial;
  Raw_DataToGui();
}

void QDlgLocationSettingsSdr::Raw_Text_Dummy(const QString &)
{
  // Changes made by Raw_DataToGui are ignored; a change by the user is checked at once.
  if (!m_clSlots.Is_Building())
    Raw_GuiToData(true);
}

void QDlgLocationSettingsSdr::Raw_Combo_Dummy(int)
{
  // The index is not used: the driver is read as text, which also covers names that are not in the
  // list.
  if (!m_clSlots.Is_Building())
    Raw_GuiToData(true);
}
