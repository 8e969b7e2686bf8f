// The SDR entry dialog of the location settings, offscreen, with its modal
// questions answered through the dialog seam.
#include "CDialogSeam.h"
#include "DlgNetworkAddress.h"
#include "QDialog/DlgLocationSettingsSdr.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

// Readable QString values in failure messages.
#include "../OndavisRecord/QtPrint.h"

// This file's own names: test programs compile several test files as one unit.
namespace location_sdr_dialog_cpp
{

namespace
{
using Dialog = QDlgLocationSettingsSdr;

// One message box as the seam handler received it. The handler fills it by position, so the order
// of the fields must stay the order of the append in SetUp.
struct StructMessage
{
  QMessageBox::Icon eIcon = QMessageBox::NoIcon;
  QString clstrTitle;
  QString clstrText;
  QMessageBox::StandardButtons eButtons;
};

// Records the dialog's questions; nested address dialogs are run by fnExec.
class SdrDialogTest : public ::testing::Test
{
protected:
  // Both handlers capture this fixture, so they must not stay installed after it is gone. TearDown
  // puts back the set that Set_Handlers returned here.
  void SetUp() override
  {
    CDialogSeam::StructHandlers stHandlers;
    // Answers Ok at once, so a refused entry never waits for a user; the test checks the kept
    // message afterwards.
    stHandlers.fnMessage = [this](QWidget *, QMessageBox::Icon eIcon, const QString &clstrTitle,
                                  const QString &clstrText, QMessageBox::StandardButtons eButtons)
    {
      m_clMessages.append({eIcon, clstrTitle, clstrText, eButtons});
      return QMessageBox::Ok;
    };
    // Stands in for running a nested dialog. A dialog of another class fails the test and is
    // answered with Rejected; without an m_fnAddress the answer is Rejected too, as if the user
    // had cancelled.
    stHandlers.fnExec = [this](QDialog &clDialog)
    {
      auto *pclAddress = qobject_cast<CDlgNetworkAddress *>(&clDialog);
      EXPECT_NE(pclAddress, nullptr);
      return pclAddress != nullptr && m_fnAddress ? m_fnAddress(*pclAddress) : int(QDialog::Rejected);
    };
    m_stPrevious = CDialogSeam::Set_Handlers(stHandlers);
  }
  void TearDown() override { CDialogSeam::Set_Handlers(m_stPrevious); }

  // Fills the dialog's input fields before showing it, because the tests look at the widgets as
  // soon as this returns. It uses show() and not exec(), so the test keeps control and clicks the
  // buttons itself; the caller owns the dialog.
  std::unique_ptr<Dialog> Open(const QString &clstrDriver, const QString &clstrConnection,
                               const QStringList &clNames = {QStringLiteral("thinkRF")})
  {
    auto pclDialog = std::make_unique<Dialog>();
    pclDialog->clstrDriver = clstrDriver;
    pclDialog->clstrConnection = clstrConnection;
    pclDialog->clDriverNames = clNames;
    // An arbitrary number the dialog has no widget for in these tests; they check that it comes
    // back unchanged after Ok and after Restore.
    pclDialog->ulSdrIndex = 77;
    pclDialog->show();
    pclDialog->activateWindow();
    return pclDialog;
  }

  static QComboBox *Driver(const Dialog &clDialog)
  {
    return qobject_cast<QComboBox *>(clDialog.Widget(Dialog::SdrSlot_Driver));
  }
  static QLineEdit *Connection(const Dialog &clDialog)
  {
    return qobject_cast<QLineEdit *>(clDialog.Widget(Dialog::SdrSlot_Connection));
  }
  // click() runs the connected slots before it returns, so the outcome can be checked on the next
  // line. The assertion leaves only this helper, not the test that called it.
  static void Click(const Dialog &clDialog, int iSlot)
  {
    auto *pclButton = qobject_cast<QPushButton *>(clDialog.Widget(iSlot));
    ASSERT_NE(pclButton, nullptr);
    pclButton->click();
  }
  // Reads the Active colour group by name, so the answer does not depend on whether the offscreen
  // window really became active.
  static bool Red(const QWidget *pclWidget)
  {
    return pclWidget->palette().color(QPalette::Active, QPalette::Base) == QColor(Qt::red);
  }

  QList<StructMessage> m_clMessages;
  // Set by a test before it clicks the connection button; its return value becomes the result of
  // the address dialog.
  std::function<int(CDlgNetworkAddress &)> m_fnAddress;
  CDialogSeam::StructHandlers m_stPrevious;
};

TEST_F(SdrDialogTest, DriverNameIsMatchedWithoutRegardToCase)
{
  auto pclDialog = Open(QStringLiteral("ThinkRF"), QStringLiteral("TCP:10.0.0.5:37001"));
  QComboBox *pclDriver = Driver(*pclDialog);
  ASSERT_NE(pclDriver, nullptr);
  EXPECT_TRUE(pclDriver->isEditable());
  // "ThinkRF" finds the entry "thinkRF" at index 0, and the box then shows the list's spelling,
  // not the one passed in.
  EXPECT_EQ(pclDriver->currentIndex(), 0);
  EXPECT_EQ(pclDriver->currentText(), QStringLiteral("thinkRF"));
  EXPECT_FALSE(Red(pclDriver));
  EXPECT_FALSE(Red(Connection(*pclDialog)));

  Click(*pclDialog, Dialog::SdrSlot_Ok);
  EXPECT_EQ(pclDialog->result(), QDialog::Accepted);
  EXPECT_TRUE(m_clMessages.isEmpty());
  // Ok hands back the spelling of the list, so the field differs in case from what Open put in.
  EXPECT_EQ(pclDialog->clstrDriver, QStringLiteral("thinkRF"));
  EXPECT_EQ(pclDialog->clstrConnection, QStringLiteral("TCP:10.0.0.5:37001"));
  EXPECT_EQ(pclDialog->ulSdrIndex, 77u);
}

TEST_F(SdrDialogTest, UnlistedDriverIsShownAsEditText)
{
  auto pclDialog = Open(QStringLiteral("RtlSdr"), QStringLiteral("TCP::4880"),
                        {QStringLiteral("thinkRF"), QStringLiteral("AirSpy")});
  QComboBox *pclDriver = Driver(*pclDialog);
  // Still the two names passed in: the unlisted driver appears in the edit field only and is not
  // added to the list.
  EXPECT_EQ(pclDriver->count(), 2);
  EXPECT_EQ(pclDriver->currentText(), QStringLiteral("RtlSdr"));
  Click(*pclDialog, Dialog::SdrSlot_Ok);
  EXPECT_EQ(pclDialog->result(), QDialog::Accepted);
  EXPECT_EQ(pclDialog->clstrDriver, QStringLiteral("RtlSdr"));
}

TEST_F(SdrDialogTest, NewEntryOpensWithTheDriverMarkedAndFocused)
{
  auto pclDialog = Open(QString(), QString());
  EXPECT_TRUE(Red(Driver(*pclDialog)));
  EXPECT_EQ(pclDialog->focusWidget(), Driver(*pclDialog));
  // The connection is not looked at before a driver is there.
  EXPECT_FALSE(Red(Connection(*pclDialog)));

  Click(*pclDialog, Dialog::SdrSlot_Ok);
  // A dialog that was only shown has the result Rejected from the start, so this line alone would
  // prove little. That the dialog is still visible shows that Ok refused to close it.
  EXPECT_NE(pclDialog->result(), QDialog::Accepted);
  EXPECT_TRUE(pclDialog->isVisible());
  ASSERT_EQ(m_clMessages.size(), 1);
  EXPECT_EQ(m_clMessages.at(0).eIcon, QMessageBox::Warning);
  EXPECT_EQ(m_clMessages.at(0).clstrTitle, QStringLiteral("Error"));
  EXPECT_EQ(m_clMessages.at(0).clstrText, QStringLiteral("Please correct value!"));
  EXPECT_EQ(m_clMessages.at(0).eButtons, QMessageBox::StandardButtons(QMessageBox::Ok));

  // Typing a driver re-checks at once: now the empty connection is wrong.
  QTest::keyClicks(Driver(*pclDialog), QStringLiteral("thinkRF"));
  // The typed text reaches the field without a click on Ok. With a driver present the check goes
  // on to the connection, which is still empty, so the mark moves from the one widget to the
  // other.
  EXPECT_EQ(pclDialog->clstrDriver, QStringLiteral("thinkRF"));
  EXPECT_FALSE(Red(Driver(*pclDialog)));
  EXPECT_TRUE(Red(Connection(*pclDialog)));
}

TEST_F(SdrDialogTest, OnlyClientConnectionsPassTheCheck)
{
  struct StructCase
  {
    const char *pszConnection;
    bool bAccepted;
  };
  // The accepted forms are a TCP client address, with the prefix in either case or left out. The
  // host may be empty after the prefix, as in "TCP::4880", and a BIND part may follow. A port is
  // required and must lie in 1 to 65535: 0 and 65536 are both refused. Server addresses and other
  // prefixes fail in either case.
  const StructCase aCases[] = {
      {"TCP:10.0.0.5:37001", true},
      {"tcp:[fd00::5]:37001,BIND:[fd00::1]", true},
      {"TCP::4880", true},
      {"TCPSERVER::50394", false},
      {"TCPSERVER:50394", false},
      {"KVT:10.0.0.1:5000", false},
      {"", false},
      {"TCP:10.0.0.5", false},
      {"TCP:10.0.0.5:0", false},
      // Host and port as the driver reads them: a TCP address (the demo's
      // receiver is written so).
      {"10.0.0.5:37001", true},
      {"127.0.0.1:37001", true},
      {"[fd00::5]:37001", true},
      {"10.0.0.5", false},
      {"10.0.0.5:0", false},
      {"10.0.0.5:65536", false},
      {"kvt:10.0.0.1:5000", false},
      {"tcpserver::50394", false},
  };
  for (const StructCase &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszConnection);
    // The list belongs to the fixture and would otherwise carry the message of one refused case
    // into the count of the next.
    m_clMessages.clear();
    auto pclDialog = Open(QStringLiteral("thinkRF"), QString::fromLatin1(stCase.pszConnection));
    // The mark set on opening and the outcome of Ok must agree. A refused address is red before
    // any click, then gives exactly one message and leaves the dialog unaccepted.
    EXPECT_EQ(Red(Connection(*pclDialog)), !stCase.bAccepted);
    Click(*pclDialog, Dialog::SdrSlot_Ok);
    EXPECT_EQ(pclDialog->result() == QDialog::Accepted, stCase.bAccepted);
    EXPECT_EQ(m_clMessages.size(), stCase.bAccepted ? 0 : 1);
  }
}

TEST_F(SdrDialogTest, TypingReChecksTheConnection)
{
  auto pclDialog = Open(QStringLiteral("thinkRF"), QStringLiteral("TCP:10.0.0.5:37001"));
  QLineEdit *pclConnection = Connection(*pclDialog);
  // setText emits textChanged but not textEdited, so this passes only if the dialog also follows
  // changes made by code, such as a result from the address dialog.
  pclConnection->setText(QStringLiteral("TCPSERVER::1"));
  // A wrong value is stored all the same; the check only marks the field, and it is Ok that
  // refuses it.
  EXPECT_EQ(pclDialog->clstrConnection, QStringLiteral("TCPSERVER::1"));
  EXPECT_TRUE(Red(pclConnection));
  pclConnection->setText(QStringLiteral("TCP:10.0.0.6:37001"));
  EXPECT_EQ(pclDialog->clstrConnection, QStringLiteral("TCP:10.0.0.6:37001"));
  EXPECT_FALSE(Red(pclConnection));
}

TEST_F(SdrDialogTest, AddressDialogOpensAtTheReceiverDefaultAndCancelKeepsTheConnection)
{
  auto pclDialog = Open(QStringLiteral("thinkRF"), QString());
  // Counts the calls, since the expectations inside the handler would go unnoticed if the button
  // never opened the address dialog.
  int iOpened = 0;
  m_fnAddress = [&iOpened](CDlgNetworkAddress &clAddress)
  {
    ++iOpened;
    EXPECT_EQ(clAddress.parent(), nullptr);
    // The connection is empty, so the address dialog is offered a default. That default is only a
    // proposal: after the cancel below, the field and the stored connection are still empty and
    // still marked.
    EXPECT_EQ(clAddress.clstrAddress, QStringLiteral("TCP::4880"));
    EXPECT_EQ(clAddress.clstrTitle, QStringLiteral("TCP device configuration"));
    EXPECT_EQ(clAddress.ucOptions, 0x34);
    EXPECT_FALSE(clAddress.bServer);
    EXPECT_EQ(clAddress.iHelpAt, 2);
    EXPECT_EQ(clAddress.clstrHelp,
              QStringLiteral("Sets the TCP IP address and the port of the device. Optionally, the 'Bind' option can "
                             "be used to restrict access to a specific interface via the IP address."));
    return int(QDialog::Rejected);
  };
  Click(*pclDialog, Dialog::SdrSlot_ConnectionButton);
  EXPECT_EQ(iOpened, 1);
  EXPECT_TRUE(Connection(*pclDialog)->text().isEmpty());
  EXPECT_TRUE(pclDialog->clstrConnection.isEmpty());
  EXPECT_TRUE(Red(Connection(*pclDialog)));
}

TEST_F(SdrDialogTest, AddressDialogResultReplacesTheConnectionAndRestoreBringsItBack)
{
  auto pclDialog = Open(QStringLiteral("thinkRF"), QStringLiteral("TCP:10.0.0.5:37001"));
  // The real address dialog, edited and confirmed inside its own event loop.
  m_fnAddress = [](CDlgNetworkAddress &clAddress)
  {
    EXPECT_EQ(clAddress.clstrAddress, QStringLiteral("TCP:10.0.0.5:37001"));
    // exec() below blocks, so the edit has to be queued first. The zero timer fires once the
    // dialog's event loop runs, and with clAddress as its context it is dropped if the dialog goes
    // away earlier.
    QTimer::singleShot(0, &clAddress,
                       [&clAddress]()
                       {
                         auto *pclHost = clAddress.findChild<QLineEdit *>(QStringLiteral("address"));
                         auto *pclOk = clAddress.findChild<QPushButton *>(QStringLiteral("ok"));
                         ASSERT_NE(pclHost, nullptr);
                         ASSERT_NE(pclOk, nullptr);
                         pclHost->setText(QStringLiteral("10.0.0.9"));
                         pclOk->click();
                       });
    return clAddress.exec();
  };
  Click(*pclDialog, Dialog::SdrSlot_ConnectionButton);
  EXPECT_EQ(Connection(*pclDialog)->text(), QStringLiteral("TCP:10.0.0.9:37001"));
  EXPECT_EQ(pclDialog->clstrConnection, QStringLiteral("TCP:10.0.0.9:37001"));

  // Changes the driver as well, so that Restore has two edited fields to bring back. It returns to
  // the values the dialog was opened with, not to those before the last edit.
  Driver(*pclDialog)->setEditText(QStringLiteral("AirSpy"));
  Click(*pclDialog, Dialog::SdrSlot_Restore);
  EXPECT_EQ(Connection(*pclDialog)->text(), QStringLiteral("TCP:10.0.0.5:37001"));
  EXPECT_EQ(Driver(*pclDialog)->currentText(), QStringLiteral("thinkRF"));

  Click(*pclDialog, Dialog::SdrSlot_Ok);
  EXPECT_EQ(pclDialog->result(), QDialog::Accepted);
  EXPECT_EQ(pclDialog->clstrConnection, QStringLiteral("TCP:10.0.0.5:37001"));
  EXPECT_EQ(pclDialog->ulSdrIndex, 77u);
}

TEST_F(SdrDialogTest, CancelRejects)
{
  // Runs through exec() because its return value is what is tested. The queued edit to another
  // valid address makes sure that Cancel closes the dialog even with a change pending.
  Dialog clDialog;
  clDialog.clstrDriver = QStringLiteral("thinkRF");
  clDialog.clstrConnection = QStringLiteral("TCP:10.0.0.5:37001");
  clDialog.clDriverNames = {QStringLiteral("thinkRF")};
  QTimer::singleShot(0, &clDialog,
                     [&clDialog]()
                     {
                       Connection(clDialog)->setText(QStringLiteral("TCP:10.0.0.6:1"));
                       Click(clDialog, Dialog::SdrSlot_Cancel);
                     });
  EXPECT_EQ(clDialog.exec(), QDialog::Rejected);

  // The Ok button never is the default button: Return in a field closes nothing.
  EXPECT_FALSE(qobject_cast<QPushButton *>(clDialog.Widget(Dialog::SdrSlot_Ok))->isDefault());
  // Asking for a number that has no widget gives null, so callers can test the pointer.
  EXPECT_EQ(clDialog.Widget(8), nullptr);
}
} // namespace
} // namespace location_sdr_dialog_cpp
