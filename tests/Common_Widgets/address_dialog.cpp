// The network address dialog on real widgets, offscreen.
#include "CAppTranslation.h"
#include "CDialogSeam.h"
#include "DlgNetworkAddress.h"
#include "WidgetPaintWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

// Readable QString values in failure messages.
#include "../OndavisRecord/QtPrint.h"

// This file's own names: test programs compile several test files as one unit.
namespace address_dialog_cpp
{

namespace
{
// Answers the dialog's questions for one test and puts the old answers back.
class SeamGuard
{
public:
  // Set_Handlers installs the new handlers and returns those it replaces, which are kept for the
  // destructor.
  explicit SeamGuard(const CDialogSeam::StructHandlers &stHandlers)
      : m_stPrevious(CDialogSeam::Set_Handlers(stHandlers))
  {
  }
  // Runs on an early return from a failed assertion too, so handlers that refer to a test's locals
  // do not outlive them.
  ~SeamGuard() { CDialogSeam::Set_Handlers(m_stPrevious); }

private:
  CDialogSeam::StructHandlers m_stPrevious;
};

// Sets the inputs before show(), because the dialog fills its fields from them when it opens. It
// is shown without exec(), so the test goes on at once and drives the widgets directly; the caller
// owns the dialog.
std::unique_ptr<CDlgNetworkAddress> Open(const QString &clstrAddress, bool bServer, unsigned char ucOptions = 0x34)
{
  auto pclDialog = std::make_unique<CDlgNetworkAddress>();
  pclDialog->clstrAddress = clstrAddress;
  pclDialog->bServer = bServer;
  pclDialog->ucOptions = ucOptions;
  pclDialog->show();
  return pclDialog;
}

// Looks a widget up by object name and type. EXPECT is used since ASSERT cannot stand in a
// function that returns a value; a null is reported with the name and still returned.
template <typename T> T *Child(const CDlgNetworkAddress &clDialog, const char *pszName)
{
  T *pclChild = clDialog.findChild<T *>(QString::fromLatin1(pszName));
  EXPECT_NE(pclChild, nullptr) << pszName;
  return pclChild;
}

QString Full(const CDlgNetworkAddress &clDialog)
{
  return Child<QLineEdit>(clDialog, "fullAddress")->text();
}

// Names the Active group explicitly, because a disabled or inactive widget would otherwise answer
// with the colour of another group. The bind field is read while disabled.
QColor Base(const QWidget *pclWidget)
{
  return pclWidget->palette().color(QPalette::Active, QPalette::Base);
}

// What an uncoloured field shows (the application's palette exists only once
// the test program's QApplication does).
QColor DefaultBase()
{
  return QLineEdit().palette().color(QPalette::Active, QPalette::Base);
}

// Types key by key, so that the field filters and reports the input as it does for a user;
// setText() would bypass a validator and emit no textEdited. With an empty text only the deletion
// takes place.
void SetText(QLineEdit *pclEdit, const QString &clstrText)
{
  pclEdit->selectAll();
  pclEdit->del();
  QTest::keyClicks(pclEdit, clstrText);
}

// A server listens and has no remote host, so the host part stays empty: "TCPSERVER:50394" goes in
// and "TCPSERVER::50394" comes out.
TEST(AddressDialog, ServerTcpHidesTheHostAndComposesWithoutOne)
{
  auto pclDialog = Open(QStringLiteral("TCPSERVER:50394"), true);
  EXPECT_TRUE(Child<QRadioButton>(*pclDialog, "protocol2")->isChecked());
  EXPECT_TRUE(Child<QRadioButton>(*pclDialog, "ipType0")->isChecked());
  EXPECT_EQ(pclDialog->findChild<QRadioButton *>(QStringLiteral("protocol0")), nullptr); // not offered
  // isHidden() tells whether the widget itself was hidden, whatever the state of its parent.
  EXPECT_TRUE(Child<QLineEdit>(*pclDialog, "address")->isHidden());
  EXPECT_TRUE(Child<QLabel>(*pclDialog, "addressLabel")->isHidden());
  EXPECT_EQ(Full(*pclDialog), QStringLiteral("TCPSERVER::50394"));
  // The member already holds the composed form although Ok has not been clicked.
  EXPECT_EQ(pclDialog->clstrAddress, QStringLiteral("TCPSERVER::50394"));
  EXPECT_EQ(pclDialog->size(), QSize(400, 200));
}

TEST(AddressDialog, ClientWithEmptyHostShowsARedAddress)
{
  auto pclDialog = Open(QStringLiteral("TCP::4880"), false);
  const QLineEdit *pclAddress = Child<QLineEdit>(*pclDialog, "address");
  EXPECT_FALSE(pclAddress->isHidden());
  EXPECT_TRUE(pclAddress->text().isEmpty());
  EXPECT_EQ(Base(pclAddress), QColor(Qt::red));
  // The text colour is set along with the red base, so it stays readable under a theme with light
  // text.
  EXPECT_EQ(pclAddress->palette().color(QPalette::Text), QColor(Qt::black));
  EXPECT_EQ(Full(*pclDialog), QStringLiteral("TCP::4880"));

  // The colour and the composed address follow the typing at once, with no need to leave the
  // field.
  SetText(Child<QLineEdit>(*pclDialog, "address"), QStringLiteral("10.0.0.5"));
  EXPECT_EQ(Base(pclAddress), DefaultBase());
  EXPECT_EQ(Full(*pclDialog), QStringLiteral("TCP:10.0.0.5:4880"));
}

// Separates three outcomes: an empty port is no error and composes as 2000, a value outside 1 to
// 65535 turns the field red, and a letter is dropped while typing. The red 0 still appears in the
// composed address, so the colour and not the text shows the fault.
TEST(AddressDialog, PortField)
{
  auto pclDialog = Open(QStringLiteral("TCP:127.0.0.1:50394"), false);
  QLineEdit *pclPort = Child<QLineEdit>(*pclDialog, "port");
  EXPECT_EQ(pclPort->text(), QStringLiteral("50394"));

  SetText(pclPort, QString());
  EXPECT_EQ(Full(*pclDialog), QStringLiteral("TCP:127.0.0.1:2000"));
  EXPECT_EQ(Base(pclPort), DefaultBase());

  SetText(pclPort, QStringLiteral("0"));
  EXPECT_EQ(Full(*pclDialog), QStringLiteral("TCP:127.0.0.1:0"));
  EXPECT_EQ(Base(pclPort), QColor(Qt::red));

  SetText(pclPort, QStringLiteral("70000"));
  EXPECT_EQ(Base(pclPort), QColor(Qt::red));

  SetText(pclPort, QStringLiteral("65535"));
  EXPECT_EQ(Base(pclPort), DefaultBase());
  SetText(pclPort, QStringLiteral("12x34")); // digits only
  EXPECT_EQ(Full(*pclDialog), QStringLiteral("TCP:127.0.0.1:1234"));
}

// A port is whole: a decimal mark typed or pasted into it (either mark, in
// English and German) stays in the field, which shows in error, and Ok is
// refused; the digits around it never run together ("1,5" is no port 15).
TEST(AddressDialog, PortWithADecimalMarkIsShownInErrorAndRefused)
{
  // A default-constructed QLocale copies the current default, which is put back after the loops.
  const QLocale clOld;
  for (const QLocale &clLocale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)})
    for (const char *pszTyped : {"1,5", "1.5", "50394,", "5.0", ",5"})
      for (const bool bPaste : {false, true})
      {
        // Set before the dialog is built, so whatever it takes from the default locale at
        // construction is the one under test.
        QLocale::setDefault(clLocale);
        SCOPED_TRACE(clLocale.name().toStdString() + " " + pszTyped + (bPaste ? " pasted" : " typed"));
        auto pclDialog = Open(QStringLiteral("TCP:127.0.0.1:50394"), false);
        QLineEdit *pclPort = Child<QLineEdit>(*pclDialog, "port");
        const QString clstrTyped = QString::fromLatin1(pszTyped);
        if (bPaste)
        {
          // insert() replaces the selection and brings the text in as one piece, as a paste does,
          // where typing brings one character at a time.
          pclPort->selectAll();
          pclPort->insert(clstrTyped);
        }
        else
          SetText(pclPort, clstrTyped);
        EXPECT_EQ(pclPort->text(), clstrTyped);
        EXPECT_EQ(Base(pclPort), QColor(Qt::red));
        // The number that would result if the mark were dropped: "1,5" gives 15, "5.0" gives 50
        // and "50394," gives 50394.
        QString clstrDigits = clstrTyped;
        clstrDigits.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
        // For "50394," this also rules out that the port the dialog was opened with simply stays
        // in force.
        EXPECT_NE(pclDialog->iPort, clstrDigits.toInt());
        // The colon is part of the comparison, so the whole port is matched and not merely its
        // last digits.
        EXPECT_FALSE(Full(*pclDialog).endsWith(QLatin1Char(':') + clstrDigits)) << Full(*pclDialog).toStdString();
        Child<QPushButton>(*pclDialog, "ok")->click();
        // A refused Ok leaves the dialog open for correction; the result is checked as well as the
        // visibility.
        EXPECT_TRUE(pclDialog->isVisible());
        EXPECT_NE(pclDialog->result(), int(QDialog::Accepted));

        // The same digits without the mark are a port.
        SetText(pclPort, clstrDigits);
        // The same dialog is corrected and not reopened, which shows that the error state clears
        // and Ok works again.
        EXPECT_EQ(Base(pclPort), DefaultBase());
        EXPECT_EQ(pclDialog->iPort, clstrDigits.toInt());
        Child<QPushButton>(*pclDialog, "ok")->click();
        EXPECT_EQ(pclDialog->result(), int(QDialog::Accepted));
        EXPECT_TRUE(pclDialog->clstrAddress.endsWith(QLatin1Char(':') + clstrDigits))
            << pclDialog->clstrAddress.toStdString();
      }
  QLocale::setDefault(clOld);
}

// With ONDAVIS_SCREENSHOT_DIR set: the dialog with "1,5" typed as the port,
// in error, in English and German.
TEST(AddressDialog, PortInErrorScreens)
{
  const QString clstrDir = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (clstrDir.isEmpty())
    GTEST_SKIP() << "ONDAVIS_SCREENSHOT_DIR not set";
  // The catalogue as the program ships it, found beside the working folder.
  QTemporaryDir clCatalogueDir;
  ASSERT_TRUE(clCatalogueDir.isValid());
  ASSERT_TRUE(QDir(clCatalogueDir.path()).mkpath(QStringLiteral("languages")));
  // The catalogue is looked up under the application's name, which in a test program differs from
  // the shipped file's, so the copy takes that name.
  ASSERT_TRUE(QFile::copy(
      QStringLiteral(ONDAVIS_BIN_DIR "/languages/Ondavis_de.qm"),
      clCatalogueDir.filePath(QStringLiteral("languages/%1_de.qm").arg(QCoreApplication::applicationName()))));
  const QString clstrOldDir = QDir::currentPath();
  // The working folder is changed only around Init, which finds the catalogue there; the later
  // steps run from the old folder again.
  ASSERT_TRUE(QDir::setCurrent(clCatalogueDir.path()));
  CAppTranslation clTranslation;
  clTranslation.Init(qApp);
  ASSERT_TRUE(QDir::setCurrent(clstrOldDir));
  for (const char *pszLanguage : {"en_US", "de_DE"})
  {
    const QLocale clLocale{QString::fromLatin1(pszLanguage)};
    // Language and default locale are both set before the dialog is built, so its texts and number
    // format agree.
    clTranslation.SetLanguage(clLocale);
    QLocale::setDefault(clLocale);
    auto pclDialog = Open(QStringLiteral("TCPSERVER:50394"), true, 0x34);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pclDialog.get(), 20000));
    SetText(Child<QLineEdit>(*pclDialog, "port"), QStringLiteral("1,5"));
    EXPECT_TRUE(WidgetPaintWait::Settle(pclDialog.get())); // the error line shown and laid out
    // The English picture has no suffix, the German one ends in "_de".
    const QString clstrTag = clLocale.language() == QLocale::German ? QStringLiteral("_de") : QString();
    EXPECT_TRUE(pclDialog->grab().save(QStringLiteral("%1/address_port_in_error%2.png").arg(clstrDir, clstrTag)));
  }
  // Other tests in this program compare English texts such as "Choose Network Adapter:", so the
  // language must not stay German.
  clTranslation.SetLanguage(QLocale(QStringLiteral("en_US")));
  QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}

// An address can be valid and still name a choice that the options do not offer. No button is then
// checked, and clicking an offered one recomposes the address.
TEST(AddressDialog, UnofferedChoicesLeaveNoButtonChecked)
{
  auto pclDialog = Open(QStringLiteral("UDP:10.0.0.1:5000"), false);
  EXPECT_FALSE(Child<QRadioButton>(*pclDialog, "protocol2")->isChecked());
  EXPECT_EQ(pclDialog->iProtocol, -1);
  // With iProtocol at -1 the composed text starts with "MUC:", although "UDP:" was passed in.
  EXPECT_EQ(Full(*pclDialog), QStringLiteral("MUC:10.0.0.1:5000"));
  Child<QRadioButton>(*pclDialog, "protocol2")->click();
  EXPECT_EQ(Full(*pclDialog), QStringLiteral("TCP:10.0.0.1:5000"));

  auto pclIpv4Only = Open(QStringLiteral("TCP:[::1]:80"), false, 0x14);
  EXPECT_FALSE(Child<QRadioButton>(*pclIpv4Only, "ipType0")->isChecked());
  EXPECT_EQ(Full(*pclIpv4Only), QStringLiteral("TCP:[::1]:80"));
  Child<QRadioButton>(*pclIpv4Only, "ipType0")->click();
  // Checking ipType0 drops the brackets around ::1 and judges the host by that type, so the field
  // turns red; before the click the address was kept as given.
  EXPECT_EQ(Full(*pclIpv4Only), QStringLiteral("TCP:::1:80"));
  EXPECT_EQ(Base(Child<QLineEdit>(*pclIpv4Only, "address")), QColor(Qt::red));
}

TEST(AddressDialog, RejectedAddressStartsFromTheDefaults)
{
  auto pclDialog = Open(QStringLiteral("TCP:127.0.0.1:50394"), true, 0x33);
  EXPECT_EQ(Child<QLineEdit>(*pclDialog, "address")->text(), QStringLiteral("239.0.0.1"));
  EXPECT_EQ(Child<QLineEdit>(*pclDialog, "port")->text(), QStringLiteral("4000"));
  EXPECT_TRUE(Child<QRadioButton>(*pclDialog, "protocol1")->isChecked());
  EXPECT_FALSE(Child<QCheckBox>(*pclDialog, "bindCheck")->isChecked());
  EXPECT_EQ(Child<QLineEdit>(*pclDialog, "bind")->text(), QStringLiteral("0.0.0.0"));
  EXPECT_EQ(Full(*pclDialog), QStringLiteral("MUC:239.0.0.1:4000"));
}

// The check box governs the bind part: it enables the field and the chooser, and adds ",BIND:" to
// the composed address.
TEST(AddressDialog, BindInterface)
{
  auto pclDialog = Open(QStringLiteral("TCPSERVER::50394"), true);
  QCheckBox *pclCheck = Child<QCheckBox>(*pclDialog, "bindCheck");
  QLineEdit *pclBind = Child<QLineEdit>(*pclDialog, "bind");
  QToolButton *pclChoose = Child<QToolButton>(*pclDialog, "bindChoose");
  EXPECT_FALSE(pclBind->isEnabled());
  EXPECT_FALSE(pclChoose->isEnabled());

  pclCheck->click();
  ASSERT_TRUE(pclCheck->isChecked());
  EXPECT_EQ(pclDialog->iBind, 2);
  EXPECT_TRUE(pclBind->isEnabled());
  EXPECT_TRUE(pclChoose->isEnabled());
  SetText(pclBind, QStringLiteral("0.0.0.0"));
  EXPECT_EQ(Full(*pclDialog), QStringLiteral("TCPSERVER::50394,BIND:0.0.0.0"));
  EXPECT_EQ(Base(pclBind), QColor(Qt::yellow));
  SetText(pclBind, QStringLiteral("10.0.0.300"));
  EXPECT_EQ(Base(pclBind), QColor(Qt::red));

  pclCheck->click();
  EXPECT_EQ(Full(*pclDialog), QStringLiteral("TCPSERVER::50394"));
  // Unchecking clears the red without new text being typed, since a bind address that is not used
  // cannot be wrong.
  EXPECT_EQ(Base(pclBind), DefaultBase());
  EXPECT_FALSE(pclBind->isEnabled());
  EXPECT_FALSE(pclChoose->isEnabled());
}

TEST(AddressDialog, ChooserOffersTheLoopbackAdapter)
{
  const QList<CDlgNetworkAddress::StructNetworkAdapter> clAdapters = CDlgNetworkAddress::Raw_List_Adapters(0);
  bool bLoopback = false;
  for (const auto &stAdapter : clAdapters)
  {
    EXPECT_FALSE(stAdapter.clstrName.isEmpty());
    // A colon would mean an IPv6 address, which this argument must keep out of the list.
    EXPECT_FALSE(stAdapter.clstrAddress.contains(QLatin1Char(':'))) << stAdapter.clstrAddress.toStdString();
    bLoopback = bLoopback || stAdapter.clstrAddress == QStringLiteral("127.0.0.1");
  }
  // The rest of the test picks this adapter, so it stops here on a machine without it.
  ASSERT_TRUE(bLoopback);

  auto pclDialog = Open(QStringLiteral("TCP:10.0.0.5:37001,BIND:10.9.9.9"), false);
  QStringList clOffered;
  QString clstrTitle;
  bool bConfirm = true;
  // Stands in for the selection question; the other handlers stay empty. The lambda holds
  // references to the locals above, so the guard is declared after them and is destroyed first.
  SeamGuard clSeam({{},
                    [&](QWidget *, const QString &clstrAskTitle, const QString &, const QStringList &clItems,
                        int iCurrent, QString &clstrChoice)
                    {
                      clOffered = clItems;
                      clstrTitle = clstrAskTitle;
                      EXPECT_EQ(iCurrent, 0);
                      // Adapter names differ between machines, so the entry is found by its
                      // address at the end.
                      for (const QString &clstrItem : clItems)
                        if (clstrItem.endsWith(QStringLiteral(" (127.0.0.1)")))
                          clstrChoice = clstrItem;
                      return bConfirm;
                    },
                    {},
                    {}});

  // The handler fills in a choice in this round too but answers no, so the dialog has to discard
  // it and keep 10.9.9.9.
  bConfirm = false;
  Child<QToolButton>(*pclDialog, "bindChoose")->click();
  EXPECT_EQ(Child<QLineEdit>(*pclDialog, "bind")->text(), QStringLiteral("10.9.9.9"));

  bConfirm = true;
  Child<QToolButton>(*pclDialog, "bindChoose")->click();
  EXPECT_EQ(clstrTitle, QStringLiteral("Choose Network Adapter:"));
  EXPECT_EQ(clOffered.size(), clAdapters.size());
  // An entry reads as a name followed by the address in brackets; only the address goes into the
  // field.
  EXPECT_EQ(Child<QLineEdit>(*pclDialog, "bind")->text(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(Full(*pclDialog), QStringLiteral("TCP:10.0.0.5:37001,BIND:127.0.0.1"));
}

// exec() with the given step run inside its event loop; returns exec's result.
int ExecWith(CDlgNetworkAddress &clDialog, const std::function<void()> &fnStep)
{
  // A zero timer fires once exec() runs its event loop. The step has to close the dialog, or
  // exec() would not return; the dialog as context object cancels the timer if it is destroyed
  // first.
  QTimer::singleShot(0, &clDialog, fnStep);
  return clDialog.exec();
}

TEST(AddressDialog, OkAcceptsTheComposedAddressCancelLeavesTheCallersValue)
{
  QString clstrCallerValue = QStringLiteral("TCP:127.0.0.1:50394");
  {
    CDlgNetworkAddress clDialog;
    clDialog.bServer = false;
    clDialog.ucOptions = 0x34;
    clDialog.clstrAddress = clstrCallerValue;
    const int iResult = ExecWith(clDialog,
                                 [&clDialog]()
                                 {
                                   SetText(Child<QLineEdit>(clDialog, "port"), QStringLiteral("1234"));
                                   Child<QPushButton>(clDialog, "cancel")->click();
                                 });
    EXPECT_EQ(iResult, QDialog::Rejected);
    // Acts as a caller does: the dialog's address is taken over only after Accepted, because
    // clstrAddress follows the edits while the dialog is open.
    if (iResult == QDialog::Accepted)
      clstrCallerValue = clDialog.clstrAddress;
  }
  EXPECT_EQ(clstrCallerValue, QStringLiteral("TCP:127.0.0.1:50394"));

  CDlgNetworkAddress clDialog;
  clDialog.bServer = false;
  clDialog.ucOptions = 0x34;
  clDialog.clstrAddress = clstrCallerValue;
  clDialog.clstrTitle = QStringLiteral("IP address of the location");
  const int iResult = ExecWith(clDialog,
                               [&clDialog]()
                               {
                                 // Checked inside the event loop, after exec() has shown the
                                 // dialog and applied clstrTitle.
                                 EXPECT_EQ(clDialog.windowTitle(), QStringLiteral("IP address of the location"));
                                 SetText(Child<QLineEdit>(clDialog, "port"), QStringLiteral("1234"));
                                 Child<QPushButton>(clDialog, "ok")->click();
                               });
  EXPECT_EQ(iResult, QDialog::Accepted);
  EXPECT_EQ(clDialog.clstrAddress, QStringLiteral("TCP:127.0.0.1:1234"));
}

// Qt's help bubble belongs to a private class without a public header, so it is recognised by its
// class name among the top-level windows. Null means that none is visible.
QWidget *VisibleWhatsThis()
{
  for (QWidget *pclWidget : QApplication::topLevelWidgets())
    if (pclWidget->isVisible() && QLatin1String(pclWidget->metaObject()->className()) == QLatin1String("QWhatsThat"))
      return pclWidget;
  return nullptr;
}

TEST(AddressDialog, HelpBubbleAfterOpening)
{
  CDlgNetworkAddress clDialog;
  clDialog.bServer = false;
  clDialog.clstrAddress = QStringLiteral("TCP::4880");
  clDialog.iHelpAt = 2;
  clDialog.clstrHelp = QStringLiteral("Sets the TCP IP address");
  clDialog.show();
  // show() itself opens no bubble; it comes later from the event loop, once the dialog is on
  // screen.
  EXPECT_EQ(VisibleWhatsThis(), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([]() { return VisibleWhatsThis() != nullptr; }, 30000));
  QWidget *pclBubble = VisibleWhatsThis();
  ASSERT_NE(pclBubble, nullptr);
  // Near the address field's centre.
  const QLineEdit *pclAddress = Child<QLineEdit>(clDialog, "address");
  const QPoint clCentre = pclAddress->mapToGlobal(pclAddress->rect().center());
  // The distance is the sum of both offsets in pixels: 120 across and 60 down give 180 and pass.
  EXPECT_LE((pclBubble->geometry().topLeft() - clCentre).manhattanLength(), 200);
  // Closed here so that the last check cannot find this bubble.
  pclBubble->close();

  // No target: nothing is shown.
  clDialog.iHelpAt = 0;
  clDialog.Slot_ShowHelp();
  EXPECT_EQ(VisibleWhatsThis(), nullptr);
}

// Translates every text of the dialog, prefixes and markers included if the
// code let them through.
class EverythingTranslator : public QTranslator
{
public:
  // A QTranslator without a loaded catalogue calls itself empty, and installTranslator() then
  // returns false.
  bool isEmpty() const override { return false; }
  QString translate(const char *pszContext, const char *pszSource, const char *, int) const override
  {
    // A null string tells Qt that there is no translation here, so texts of other classes keep
    // their usual wording.
    if (QLatin1String(pszContext) != QLatin1String("CDlgNetworkAddress"))
      return QString();
    // Makes a translated text easy to tell: "Ok" becomes "<Ok>", and a "BIND:" passed through
    // translation would become "<BIND:>" and break the composed address.
    return QStringLiteral("<") + QString::fromLatin1(pszSource) + QStringLiteral(">");
  }
};

// The address is read by other code and must be the same in each language. The translator is
// installed before the dialogs are built, and both reading and composing are checked, for an
// accepted address and for a rejected one that falls back to the defaults.
TEST(AddressDialog, TranslationsDoNotChangeTheGrammar)
{
  EverythingTranslator clTranslator;
  ASSERT_TRUE(QCoreApplication::installTranslator(&clTranslator));
  auto pclDialog = Open(QStringLiteral("TCP:[::1]:50394,BIND:[::1]"), false);
  EXPECT_EQ(Child<QPushButton>(*pclDialog, "ok")->text(), QStringLiteral("<Ok>")); // the translator is active
  EXPECT_EQ(Full(*pclDialog), QStringLiteral("TCP:[::1]:50394,BIND:[::1]"));
  EXPECT_TRUE(CDlgNetworkAddress::Is_Accepted(QStringLiteral("TCPSERVER::50394"), true));
  auto pclRejected = Open(QStringLiteral("bad"), false, 0x33);
  EXPECT_EQ(Full(*pclRejected), QStringLiteral("MUC:239.0.0.1:4000"));
  EXPECT_EQ(Child<QLineEdit>(*pclRejected, "bind")->text(), QStringLiteral("0.0.0.0"));
  // Taken out again before the translator goes out of scope, so later tests see the plain texts.
  QCoreApplication::removeTranslator(&clTranslator);
}
} // namespace
} // namespace address_dialog_cpp
