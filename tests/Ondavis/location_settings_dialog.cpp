// The location settings dialog, offscreen, with its nested dialogs and boxes
// answered through the dialog seam. With ONDAVIS_SCREENSHOT_DIR set, each tab
// is saved there as a PNG (for a look under Xvfb).
#include "../OndavisRecord/QtPrint.h"
#include "CDialogSeam.h"
#include "DlgNetworkAddress.h"
#include "QDialog/DlgLocationSettings.h"
#include "QDialog/DlgLocationSettingsSdr.h"
#include "WidgetPaintWait.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace location_settings_dialog_cpp
{

namespace
{
using Dialog = QDlgLocationSettings;

// Values that pass every check of the dialog, so a test spoils just the one it is about. Other
// tests rely on them by value: "Roof" is the old name in the rename note, and the record folder is
// what the Record tab's default returns to.
void FillValid(CLocalSettings &cl)
{
  cl.clstrLocationName = QStringLiteral("Roof");
  cl.clstrServerAddress = QStringLiteral("TCPSERVER::50394");
  cl.clstrRecordPath = QStringLiteral("/srv/ondavis/records");
  cl.clstrBaseFileName = QStringLiteral("Roof");
  cl.iMaxAge = 30;
  cl.llMinDiskSpace = 0;
  cl.iSearchInterval = 60;
  cl.iSearchTimeOut = 30;
}

StructSdrEntry Sdr(const char *pszDriver, const char *pszConnect, quint32 ulIndex)
{
  StructSdrEntry st;
  st.clstrDriver = QString::fromLatin1(pszDriver);
  st.clstrConnect = QString::fromLatin1(pszConnect);
  st.ulIndex = ulIndex;
  return st;
}

// Null or an object that is no widget counts as not marked. The colour is read from the group the
// widget is in at the moment, so the mark has to show in that state.
bool IsMarked(QObject *pclObject)
{
  auto *pclWidget = qobject_cast<QWidget *>(pclObject);
  return pclWidget != nullptr && pclWidget->palette().color(QPalette::Base) == QColor(Qt::red);
}

// Opens the dialog on valid settings and collects what it asks: messages as "title: text", nested
// dialogs by class name. Tests can therefore also prove that nothing was asked. Set_Handlers
// returns the handlers installed before, and TearDown puts them back because the new ones capture
// this fixture.
class LocationDialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    CDialogSeam::StructHandlers stHandlers;
    stHandlers.fnMessage = [this](QWidget *, QMessageBox::Icon, const QString &clstrTitle, const QString &clstrText,
                                  QMessageBox::StandardButtons)
    {
      m_clMessages.append(clstrTitle + QStringLiteral(": ") + clstrText);
      return QMessageBox::Ok;
    };
    // The class name is kept before m_fnNested runs, so an opened dialog is counted even when no
    // test function is set and the answer is Rejected.
    stHandlers.fnExec = [this](QDialog &clDialog)
    {
      m_clNested.append(QString::fromLatin1(clDialog.metaObject()->className()));
      return m_fnNested ? m_fnNested(clDialog) : int(QDialog::Rejected);
    };
    m_stPrevious = CDialogSeam::Set_Handlers(stHandlers);
  }
  void TearDown() override { CDialogSeam::Set_Handlers(m_stPrevious); }

  // Builds a dialog on the values of FillValid, changed by fnChange if one is given, and shows it
  // without exec() so the test can work its widgets directly. The caller owns it.
  std::unique_ptr<Dialog> Open(const std::function<void(CLocalSettings &)> &fnChange = nullptr)
  {
    auto pclDialog = std::make_unique<Dialog>();
    StructDlgLocationSettingsData *pst = pclDialog->Data();
    EXPECT_NE(pst, nullptr);
    FillValid(pst->clLocalSettingsOpened);
    if (fnChange)
      fnChange(pst->clLocalSettingsOpened);
    // The changes go into the opened settings first and are copied from there, so both sets start
    // equal. The opened set stays the reference for the rename note and the record folder's
    // default, while edits go to the copy.
    pst->clLocalSettings = pst->clLocalSettingsOpened;
    pst->clDriverNames = QStringList{QStringLiteral("thinkRF")};
    pclDialog->show();
    pclDialog->activateWindow();
    return pclDialog;
  }

  // Uses EXPECT because an ASSERT needs a function returning void. On a wrong slot or widget type
  // the failure names the slot and the caller receives null.
  template <typename T> static T *W(const Dialog &cl, int iSlot)
  {
    auto *pcl = qobject_cast<T *>(cl.Widget(iSlot));
    EXPECT_NE(pcl, nullptr) << "slot " << iSlot;
    return pcl;
  }
  static int CurrentTab(const Dialog &cl) { return W<QTabWidget>(cl, Dialog::LocSlot_Tabs)->currentIndex(); }
  static void Click(const Dialog &cl, int iSlot) { W<QPushButton>(cl, iSlot)->click(); }
  // Gives each row as "number=text", the number being the one stored under Qt::UserRole. Comparing
  // these strings checks the stored numbers together with the order and the text of the rows.
  static QStringList Rows(const Dialog &cl)
  {
    QStringList clRows;
    QListWidget *pclList = W<QListWidget>(cl, Dialog::LocSlot_SdrList);
    for (int i = 0; i < pclList->count(); ++i)
      clRows.append(
          QStringLiteral("%1=%2").arg(pclList->item(i)->data(Qt::UserRole).toInt()).arg(pclList->item(i)->text()));
    return clRows;
  }

  QStringList m_clMessages;
  QStringList m_clNested;
  // Plays the user in a nested dialog: it may check the dialog's input, write its output fields
  // and return Accepted or Rejected. It stays set until the test replaces it.
  std::function<int(QDialog &)> m_fnNested;
  CDialogSeam::StructHandlers m_stPrevious;
};

TEST_F(LocationDialogTest, UnsetNameOpensMarkedAndRefusesOk)
{
  // "Edit location" stands for a name not yet set. It is not empty, but the dialog treats it as a
  // wrong value and opens with it marked and focused.
  auto pclDialog = Open([](CLocalSettings &cl) { cl.clstrLocationName = QStringLiteral("Edit location"); });
  const Dialog &cl = *pclDialog;
  EXPECT_EQ(CurrentTab(cl), Dialog::LocTab_Location);
  EXPECT_TRUE(IsMarked(cl.Widget(Dialog::LocSlot_Name)));
  EXPECT_EQ(pclDialog->focusWidget(), cl.Widget(Dialog::LocSlot_Name));
  pclDialog->Raw_Button_Ok();
  EXPECT_EQ(m_clMessages, QStringList{QStringLiteral("Error: Please correct value!")});
  EXPECT_NE(pclDialog->result(), QDialog::Accepted);

  W<QLineEdit>(cl, Dialog::LocSlot_Name)->setText(QStringLiteral("Cellar"));
  // The mark goes with the change of the text itself; the second Ok then finds nothing wrong.
  EXPECT_FALSE(IsMarked(cl.Widget(Dialog::LocSlot_Name)));
  pclDialog->Raw_Button_Ok();
  EXPECT_EQ(pclDialog->result(), QDialog::Accepted);
  EXPECT_EQ(pclDialog->Data()->clLocalSettings.clstrLocationName, QStringLiteral("Cellar"));
  // Ok and the text editor button both end in Accepted, so this flag is what tells them apart.
  EXPECT_FALSE(pclDialog->Data()->bEditInTextEditor);

  // The Location tab's factory default brings the unset name back.
  Click(cl, Dialog::LocSlot_BasicDefault);
  // The dialog has been accepted and hidden, but pclDialog still owns it, so its widgets still
  // react. The default is written to the edit and checked again at once, which brings the mark
  // back.
  EXPECT_EQ(W<QLineEdit>(cl, Dialog::LocSlot_Name)->text(), QStringLiteral("Edit location"));
  EXPECT_TRUE(IsMarked(cl.Widget(Dialog::LocSlot_Name)));
}

// Before Ok the operator learns that a new name files the measurements from
// then on under another location, and that the earlier ones stay where they are.
TEST_F(LocationDialogTest, RenameIsExplainedBeforeOk)
{
  auto pclDialog = Open();
  const Dialog &cl = *pclDialog;
  QLabel *pclNote = W<QLabel>(cl, Dialog::LocSlot_NameNote);
  ASSERT_NE(pclNote, nullptr);
  const struct
  {
    const char *pszName;
    bool bShown;
  } astCases[] = {
      {"Remote Site", true},
      {"Roof", false},
      {"", false},
      {"Cellar", true},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    W<QLineEdit>(cl, Dialog::LocSlot_Name)->setText(QString::fromUtf8(stCase.pszName));
    // isVisible() is true only when all parents are visible too. That holds here because the
    // dialog opens with the Location tab in front.
    EXPECT_EQ(pclNote->isVisible(), stCase.bShown);
    if (stCase.bShown)
    {
      EXPECT_EQ(pclNote->text(), QStringLiteral("After Ok, measurements are stored under the location '%1'; those "
                                                "recorded before stay under 'Roof'.")
                                     .arg(QString::fromUtf8(stCase.pszName)));
      const QString clstrDir = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
      if (!clstrDir.isEmpty())
      {
        // Both shown cases write the same file, so the picture that remains is the one for
        // "Cellar".
        EXPECT_TRUE(pclDialog->grab().save(QStringLiteral("%1/location_rename.png").arg(clstrDir)));
      }
    }
  }
  pclDialog->Raw_Button_Ok();
  EXPECT_EQ(pclDialog->result(), QDialog::Accepted);
  EXPECT_EQ(pclDialog->Data()->clLocalSettings.clstrLocationName, QStringLiteral("Cellar"));
}

TEST_F(LocationDialogTest, ValuesShownMarkedAndReadBack)
{
  // One row spoils one setting through fnFile and states what the freshly opened dialog shows,
  // what it marks, which tab it puts in front and whether Ok accepts it unedited.
  struct StructCase
  {
    const char *pszWhat;
    std::function<void(CLocalSettings &)> fnFile;
    int iSlot;      // spin box shown
    int iShown;     // its value
    int iMarked;    // the slot marked, -1 none
    int iTab;       // the tab in front
    bool bAccepted; // Ok at once
  };
  // Disk space is stored in bytes and shown in units of 1048576. It is rounded to the nearest
  // unit, 1572863 giving 1 and 1572864 giving 2, but a single byte shows as 1 and not as 0. The
  // length of a name counts in UTF-8 bytes: 127 letters x take 127 bytes and pass, while 64 times
  // U+00FC, two bytes each, take 128 and are refused.
  const StructCase astCases[] = {
      {"1 byte", [](CLocalSettings &c) { c.llMinDiskSpace = 1; }, Dialog::LocSlot_DiskSpace, 1, -1, 0, true},
      {"half a MB", [](CLocalSettings &c) { c.llMinDiskSpace = 524288; }, Dialog::LocSlot_DiskSpace, 1, -1, 0, true},
      {"1.5 MB less a byte", [](CLocalSettings &c) { c.llMinDiskSpace = 1572863; }, Dialog::LocSlot_DiskSpace, 1, -1, 0,
       true},
      {"1.5 MB", [](CLocalSettings &c) { c.llMinDiskSpace = 1572864; }, Dialog::LocSlot_DiskSpace, 2, -1, 0, true},
      // Beyond what the field offers (the recorder's bound): marked as opened;
      // Ok reads the clamped value back, which passes.
      {"time-out 150", [](CLocalSettings &c) { c.iSearchTimeOut = 150; }, Dialog::LocSlot_SearchTimeOut, 120,
       Dialog::LocSlot_SearchTimeOut, Dialog::LocTab_Devices, true},
      {"time-out 200", [](CLocalSettings &c) { c.iSearchTimeOut = 200; }, Dialog::LocSlot_SearchTimeOut, 120,
       Dialog::LocSlot_SearchTimeOut, Dialog::LocTab_Devices, true},
      {"max age 366", [](CLocalSettings &c) { c.iMaxAge = 366; }, Dialog::LocSlot_MaxAge, 365, -1,
       Dialog::LocTab_Record, true},
      {"empty base name", [](CLocalSettings &c) { c.clstrBaseFileName.clear(); }, Dialog::LocSlot_MaxAge, 30,
       Dialog::LocSlot_BaseName, Dialog::LocTab_Record, false},
      {"base name leaves the folder", [](CLocalSettings &c) { c.clstrBaseFileName = QStringLiteral("../../etc/x"); },
       Dialog::LocSlot_MaxAge, 30, Dialog::LocSlot_BaseName, Dialog::LocTab_Record, false},
      {"relative record folder", [](CLocalSettings &c) { c.clstrRecordPath = QStringLiteral("records"); },
       Dialog::LocSlot_MaxAge, 30, Dialog::LocSlot_RecordPath, Dialog::LocTab_Record, false},
      {"bad server address", [](CLocalSettings &c) { c.clstrServerAddress = QStringLiteral("TCP:nowhere"); },
       Dialog::LocSlot_MaxAge, 30, Dialog::LocSlot_Server, Dialog::LocTab_Server, false},
      // The recorder's own rules: what it would refuse is not saved.
      {"server bound to no address",
       [](CLocalSettings &c) { c.clstrServerAddress = QStringLiteral("TCPSERVER::50394,BIND:nowhere"); },
       Dialog::LocSlot_MaxAge, 30, Dialog::LocSlot_Server, Dialog::LocTab_Server, false},
      {"name of 127 bytes", [](CLocalSettings &c) { c.clstrLocationName = QString(127, QLatin1Char('x')); },
       Dialog::LocSlot_MaxAge, 30, -1, 0, true},
      {"name longer than a record header holds",
       [](CLocalSettings &c) { c.clstrLocationName = QString(64, QChar(0x00FC)); }, Dialog::LocSlot_MaxAge, 30,
       Dialog::LocSlot_Name, Dialog::LocTab_Location, false},
  };
  for (const StructCase &st : astCases)
  {
    SCOPED_TRACE(st.pszWhat);
    m_clMessages.clear();
    // A new dialog for each row, because both the marks and the result of an earlier one would
    // carry over.
    auto pclDialog = Open(st.fnFile);
    const Dialog &cl = *pclDialog;
    EXPECT_EQ(W<QSpinBox>(cl, st.iSlot)->value(), st.iShown);
    // Each of these slots is checked, so a mark on a wrong neighbour fails as well. The field for
    // the maximum age is not among them: its row rests on the shown value 365 and on the tab in
    // front.
    for (int iSlot : {Dialog::LocSlot_Name, Dialog::LocSlot_Server, Dialog::LocSlot_RecordPath,
                      Dialog::LocSlot_BaseName, Dialog::LocSlot_SearchTimeOut})
      EXPECT_EQ(IsMarked(cl.Widget(iSlot)), iSlot == st.iMarked) << "slot " << iSlot;
    EXPECT_EQ(CurrentTab(cl), st.iTab);
    // Ok works on what the widgets hold, not on the value from the settings. A time-out of 200
    // opens marked, but the spin box holds 120, and that is read back and accepted.
    pclDialog->Raw_Button_Ok();
    EXPECT_EQ(pclDialog->result() == QDialog::Accepted, st.bAccepted);
    EXPECT_EQ(m_clMessages.size(), st.bAccepted ? 0 : 1);
    if (st.bAccepted && st.iSlot == Dialog::LocSlot_DiskSpace)
    {
      // What is saved is the shown number in whole units, not the bytes read: 1572864 shows as 2
      // and comes back as 2097152, and 1 byte comes back as 1048576.
      EXPECT_EQ(pclDialog->Data()->clLocalSettings.llMinDiskSpace, qint64(st.iShown) * 1048576);
    }
  }
}

TEST_F(LocationDialogTest, ChecksAndBoxesStoreTheirValues)
{
  auto pclDialog = Open();
  const Dialog &cl = *pclDialog;
  W<QCheckBox>(cl, Dialog::LocSlot_TimeZone)->setChecked(true);
  W<QCheckBox>(cl, Dialog::LocSlot_ServerShort)->setChecked(true);
  W<QCheckBox>(cl, Dialog::LocSlot_RecordShort)->setChecked(true);
  W<QSpinBox>(cl, Dialog::LocSlot_RecordZstd)->setValue(19);
  // Read without a click on Ok: the widgets write into the working copy as soon as they change.
  const CLocalSettings &clData = pclDialog->Data()->clLocalSettings;
  EXPECT_EQ(clData.iTimeZone, 1);
  EXPECT_TRUE(clData.bServerShortenedMeasurement);
  EXPECT_TRUE(clData.bRecordShortenedMeasurement);
  EXPECT_EQ(clData.iRecordZStdCompress, 19);
}

TEST_F(LocationDialogTest, FactoryDefaultsPerTab)
{
  auto pclDialog = Open([](CLocalSettings &c) { c.clSdrList = {Sdr("thinkRF", "TCP:10.0.0.1:37001", 3)}; });
  const Dialog &cl = *pclDialog;
  // A reference to the dialog's own working copy, so it shows what the default buttons write and
  // can also be used to change values behind the widgets.
  CLocalSettings &clData = pclDialog->Data()->clLocalSettings;
  // Unsaved edits elsewhere survive a tab's default.
  W<QLineEdit>(cl, Dialog::LocSlot_Name)->setText(QStringLiteral("Cellar"));
  clData.clstrRecordPath = QStringLiteral("/elsewhere");
  W<QLineEdit>(cl, Dialog::LocSlot_RecordPath)->setText(QStringLiteral("/elsewhere"));
  // The values from here on are moved away from their defaults in the data alone. Otherwise a
  // button that reset nothing could still pass, since a value such as the compression level might
  // already be 3.
  clData.iServerZStdCompress = 9;
  clData.bServerShortenedMeasurement = true;
  clData.clstrServerAddress = QStringLiteral("TCPSERVER:127.0.0.1:4000");
  clData.iMaxAge = 99;
  clData.llMinDiskSpace = 5 * 1048576;
  clData.iTimeZone = 1;
  clData.clstrBaseFileName = QStringLiteral("Other");
  clData.iSearchInterval = 100;
  clData.iSearchTimeOut = 100;

  Click(cl, Dialog::LocSlot_ServerDefault);
  EXPECT_EQ(clData.clstrServerAddress, QStringLiteral("TCPSERVER::50394"));
  // The default has to reach the widget as well as the data; if only one changed, the tab would
  // show something other than what Ok saves.
  EXPECT_EQ(W<QLineEdit>(cl, Dialog::LocSlot_Server)->text(), QStringLiteral("TCPSERVER::50394"));
  EXPECT_FALSE(IsMarked(cl.Widget(Dialog::LocSlot_Server)));
  EXPECT_EQ(clData.iServerZStdCompress, 3);
  EXPECT_FALSE(clData.bServerShortenedMeasurement);
  // The name was edited on another tab and not yet confirmed. A default that reloaded the whole
  // settings would lose it.
  EXPECT_EQ(clData.clstrLocationName, QStringLiteral("Cellar"));

  Click(cl, Dialog::LocSlot_RecordDefault);
  // Unlike the other values of this tab, the folder has no fixed default and goes back to the one
  // the dialog was opened with, "/srv/ondavis/records".
  EXPECT_EQ(clData.clstrRecordPath, QStringLiteral("/srv/ondavis/records")) << "the folder as opened";
  EXPECT_EQ(clData.clstrBaseFileName, QStringLiteral("Ondavis"));
  EXPECT_EQ(clData.iTimeZone, 0);
  EXPECT_EQ(clData.iMaxAge, 14);
  // 128 units of 1048576 bytes make 134217728, so the spin box must show 128.
  EXPECT_EQ(clData.llMinDiskSpace, 134217728);
  EXPECT_EQ(W<QSpinBox>(cl, Dialog::LocSlot_DiskSpace)->value(), 128);
  EXPECT_EQ(clData.iRecordZStdCompress, 3);
  EXPECT_FALSE(clData.bRecordShortenedMeasurement);

  Click(cl, Dialog::LocSlot_SdrDefault);
  EXPECT_EQ(clData.iSearchInterval, 10);
  EXPECT_EQ(clData.iSearchTimeOut, 20);
  EXPECT_EQ(clData.clSdrList.size(), 1) << "the SDR list stays";
  EXPECT_EQ(clData.clstrLocationName, QStringLiteral("Cellar"));

  // The defaults of the three tabs together with the edited name must form settings that pass the
  // check. On failure the collected messages are printed.
  pclDialog->Raw_Button_Ok();
  EXPECT_EQ(pclDialog->result(), QDialog::Accepted) << m_clMessages.join(QLatin1Char('|')).toStdString();
}

// A server address bound to an interface shows whole, from its start.
TEST_F(LocationDialogTest, ServerAddressShowsWhole)
{
  for (const char *pszAddress :
       {"TCPSERVER::50394", "TCPSERVER::50394,BIND:[127.0.0.1]", "TCPSERVER::65535,BIND:[255.255.255.255]"})
  {
    SCOPED_TRACE(pszAddress);
    auto pclDialog = Open([&](CLocalSettings &c) { c.clstrServerAddress = QString::fromLatin1(pszAddress); });
    const Dialog &cl = *pclDialog;
    // A tab page behind another has not been laid out for display, so the edit's width means
    // nothing until its page is in front and settled.
    W<QTabWidget>(cl, Dialog::LocSlot_Tabs)->setCurrentIndex(Dialog::LocTab_Server);
    // The page shown and laid out: its edit's width is what is checked.
    ASSERT_TRUE(WidgetPaintWait::Settle(pclDialog.get()));
    auto *pclEdit = W<QLineEdit>(cl, Dialog::LocSlot_Server);
    ASSERT_EQ(pclEdit->text(), QString::fromLatin1(pszAddress));
    QStyleOptionFrame clOption;
    clOption.initFrom(pclEdit);
    // Asks the style for the area left for text inside the frame. The width of the widget itself
    // would count the border and let an address pass that is cut off.
    const QRect clText = pclEdit->style()->subElementRect(QStyle::SE_LineEditContents, &clOption, pclEdit);
    EXPECT_GE(clText.width(), pclEdit->fontMetrics().horizontalAdvance(pclEdit->text()) + 2) << pclEdit->width();
    // setText leaves the cursor at the end, and a line edit scrolls to keep its cursor in view.
    // With the cursor at 0 the start of the address is what shows.
    EXPECT_EQ(pclEdit->cursorPosition(), 0);
  }
}

TEST_F(LocationDialogTest, ServerAddressThroughTheAddressDialog)
{
  auto pclDialog = Open([](CLocalSettings &c) { c.clstrServerAddress.clear(); });
  const Dialog &cl = *pclDialog;
  EXPECT_TRUE(IsMarked(cl.Widget(Dialog::LocSlot_Server)));
  QString clstrOffered;
  m_fnNested = [&](QDialog &clNested)
  {
    auto *pclAddress = qobject_cast<CDlgNetworkAddress *>(&clNested);
    // The lambda returns int, so ASSERT cannot be used in it; the explicit return keeps a wrong
    // dialog class from being dereferenced.
    EXPECT_NE(pclAddress, nullptr);
    if (pclAddress == nullptr)
      return int(QDialog::Rejected);
    EXPECT_TRUE(pclAddress->bServer);
    EXPECT_EQ(pclAddress->ucOptions, 0x34);
    clstrOffered = pclAddress->clstrAddress;
    // clstrAddress is both input and output of the address dialog, so writing it and returning
    // Accepted is all that a confirmed edit amounts to here.
    pclAddress->clstrAddress = QStringLiteral("TCPSERVER:127.0.0.1:50400");
    return int(QDialog::Accepted);
  };
  Click(cl, Dialog::LocSlot_ServerButton);
  // For an empty address the proposal is "TCPSERVER:50394" with one colon, while the Server tab's
  // own default is written with two.
  EXPECT_EQ(clstrOffered, QStringLiteral("TCPSERVER:50394"));
  EXPECT_EQ(W<QLineEdit>(cl, Dialog::LocSlot_Server)->text(), QStringLiteral("TCPSERVER:127.0.0.1:50400"));
  EXPECT_FALSE(IsMarked(cl.Widget(Dialog::LocSlot_Server)));

  // Cancel there changes nothing.
  m_fnNested = [](QDialog &) { return int(QDialog::Rejected); };
  Click(cl, Dialog::LocSlot_ServerButton);
  // The rejected dialog leaves the address accepted the first time in place.
  EXPECT_EQ(pclDialog->Data()->clLocalSettings.clstrServerAddress, QStringLiteral("TCPSERVER:127.0.0.1:50400"));
}

TEST_F(LocationDialogTest, SdrListAddEditDelete)
{
  auto pclDialog = Open(
      [](CLocalSettings &c) {
        c.clSdrList = {Sdr("thinkRF", "TCP:10.0.0.1:37001", 3), Sdr("RtlSdr", "TCP:10.0.0.2:1", 1)};
      });
  const Dialog &cl = *pclDialog;
  // Refers to the list inside the dialog's working copy, so it follows each add, edit and delete
  // below.
  const QList<StructSdrEntry> &clList = pclDialog->Data()->clLocalSettings.clSdrList;

  m_fnNested = [](QDialog &clNested)
  {
    auto *pclSdr = qobject_cast<QDlgLocationSettingsSdr *>(&clNested);
    EXPECT_NE(pclSdr, nullptr);
    if (pclSdr == nullptr)
      return int(QDialog::Rejected);
    EXPECT_EQ(pclSdr->clDriverNames, QStringList{QStringLiteral("thinkRF")});
    // Add opens the SDR dialog without a driver, whatever entries the list already has.
    EXPECT_TRUE(pclSdr->clstrDriver.isEmpty());
    pclSdr->clstrDriver = QStringLiteral("thinkRF");
    pclSdr->clstrConnection = QStringLiteral("TCP:10.0.0.5:37001");
    return int(QDialog::Accepted);
  };
  Click(cl, Dialog::LocSlot_SdrAdd);
  ASSERT_EQ(clList.size(), 3);
  // A new entry gets index 0; it is not numbered on from the 3 and 1 already in the list.
  EXPECT_EQ(clList.at(2).ulIndex, 0u);
  EXPECT_EQ(clList.at(2).iReserved, 0);
  // The stored number is the row, not the entry's ulIndex: the first row reads 0 although its
  // entry has index 3.
  EXPECT_EQ(Rows(cl), (QStringList{"0=thinkRF: TCP:10.0.0.1:37001", "1=RtlSdr: TCP:10.0.0.2:1",
                                   "2=thinkRF: TCP:10.0.0.5:37001"}));

  // Edit offers the entry's unknown driver after the known ones.
  W<QListWidget>(cl, Dialog::LocSlot_SdrList)->setCurrentRow(1);
  m_fnNested = [](QDialog &clNested)
  {
    auto *pclSdr = qobject_cast<QDlgLocationSettingsSdr *>(&clNested);
    EXPECT_NE(pclSdr, nullptr);
    if (pclSdr == nullptr)
      return int(QDialog::Rejected);
    // "RtlSdr" is not among the known drivers. Adding it for this one call lets the dialog select
    // the entry's own driver.
    EXPECT_EQ(pclSdr->clDriverNames, (QStringList{QStringLiteral("thinkRF"), QStringLiteral("RtlSdr")}));
    EXPECT_EQ(pclSdr->ulSdrIndex, 1u);
    pclSdr->clstrConnection = QStringLiteral("TCP:10.0.0.9:2");
    return int(QDialog::Accepted);
  };
  Click(cl, Dialog::LocSlot_SdrEdit);
  EXPECT_EQ(clList.at(1).clstrConnect, QStringLiteral("TCP:10.0.0.9:2"));

  // Delete removes the selected entry at once and renumbers the rows.
  W<QListWidget>(cl, Dialog::LocSlot_SdrList)->setCurrentRow(0);
  // Taken before the click, so that a confirmation dialog opened by Delete would show as a higher
  // count.
  const int iNested = int(m_clNested.size());
  Click(cl, Dialog::LocSlot_SdrDelete);
  EXPECT_EQ(m_clNested.size(), iNested);
  EXPECT_TRUE(m_clMessages.isEmpty());
  // The row deleted was the first, so both remaining rows move up and their stored numbers must
  // move with them. A stale number would show here as "1=" and "2=".
  EXPECT_EQ(Rows(cl), (QStringList{"0=RtlSdr: TCP:10.0.0.9:2", "1=thinkRF: TCP:10.0.0.5:37001"}));

  // Without a current row, Edit and Delete do nothing.
  W<QListWidget>(cl, Dialog::LocSlot_SdrList)->setCurrentRow(-1);
  // With nothing selected the list must keep its two entries. The m_fnNested set for Edit is still
  // in place and would accept a change, so the unchanged count shows that the SDR dialog did not
  // open.
  Click(cl, Dialog::LocSlot_SdrDelete);
  Click(cl, Dialog::LocSlot_SdrEdit);
  EXPECT_EQ(clList.size(), 2);
  EXPECT_EQ(m_clNested.size(), iNested);
}

TEST_F(LocationDialogTest, TextEditorAcceptsEvenWhileValuesAreMarked)
{
  // 200 lies beyond what the field offers, so the dialog opens with a mark. The assertion makes
  // sure of it, as the test would prove nothing on clean settings.
  auto pclDialog = Open([](CLocalSettings &c) { c.iSearchTimeOut = 200; });
  ASSERT_TRUE(IsMarked(pclDialog->Widget(Dialog::LocSlot_SearchTimeOut)));
  Click(*pclDialog, Dialog::LocSlot_TextEditor);
  EXPECT_EQ(pclDialog->result(), QDialog::Accepted);
  // This button skips the check that Ok makes, so it gives no message and a marked value does not
  // hold the dialog open. The flag lets the caller tell this Accepted from an ordinary one.
  EXPECT_TRUE(pclDialog->Data()->bEditInTextEditor);
  EXPECT_TRUE(m_clMessages.isEmpty());
}

TEST_F(LocationDialogTest, Screenshots)
{
  const QString clstrDir = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  // An ordinary test run has no directory to save to, so the test counts as skipped and not as
  // failed.
  if (clstrDir.isEmpty())
    GTEST_SKIP() << "ONDAVIS_SCREENSHOT_DIR not set";
  auto pclDialog = Open([](CLocalSettings &c) { c.clSdrList = {Sdr("thinkRF", "TCP:10.0.0.1:37001", 0)}; });
  QTabWidget *pclTabs = W<QTabWidget>(*pclDialog, Dialog::LocSlot_Tabs);
  for (int i = 0; i < pclTabs->count(); ++i)
  {
    pclTabs->setCurrentIndex(i);
    EXPECT_TRUE(WidgetPaintWait::Settle(pclDialog.get())); // laid out with the tab shown; the grab paints it
    // The tab's index goes into the file name, location_tab0.png for the first, so that no picture
    // overwrites another.
    EXPECT_TRUE(pclDialog->grab().save(QStringLiteral("%1/location_tab%2.png").arg(clstrDir).arg(i)));
  }
}
} // namespace
} // namespace location_settings_dialog_cpp
