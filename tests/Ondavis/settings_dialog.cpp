// The viewer settings dialog offscreen: what it shows for a record, what "Ok"
// stores, the three factory-default buttons and the refused bandwidth entry.
#include "CDialogSeam.h"
#include "MainWindow.h"
#include "OndavisDoc.h"
#include "QDialog/DlgSettings.h"
#include "WidgetPaintWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "../OndavisRecord/QtPrint.h"

// This file's own names: test programs compile several test files as one unit.
namespace settings_dialog_cpp
{

namespace
{
using Dialog = QDlgSettings;

StructSettingsData Defaults()
{
  StructSettingsData st;
  // Takes the values from the dialog's own initialiser, so the numbers expected below, such as
  // font size 7 and SNR 3, also check that function.
  QDlgSettings::Raw_InitSettingsData(&st);
  return st;
}

class SettingsDialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    CDialogSeam::StructHandlers stHandlers;
    // Answers every box with Ok and keeps "title|text", so a test can check both that a message
    // came and that none did.
    stHandlers.fnMessage = [this](QWidget *, QMessageBox::Icon, const QString &clstrTitle, const QString &clstrText,
                                  QMessageBox::StandardButtons)
    {
      m_clMessages.append(clstrTitle + QLatin1Char('|') + clstrText);
      return QMessageBox::Ok;
    };
    m_stPrevious = CDialogSeam::Set_Handlers(stHandlers);
  }
  void TearDown() override { CDialogSeam::Set_Handlers(m_stPrevious); }

  // A shown dialog on st; its controls exist from the first show on.
  std::unique_ptr<Dialog> Open(const StructSettingsData &st)
  {
    auto pclDialog = std::make_unique<Dialog>();
    // The record has to be in place before show, because the controls are created and filled then.
    pclDialog->stSettings = st;
    pclDialog->show();
    // Failures here are only reported and the dialog is still returned, because ASSERT cannot be
    // used in a function that returns a value.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(pclDialog.get()));
    EXPECT_TRUE(WidgetPaintWait::Settle(pclDialog.get()));
    return pclDialog;
  }
  // Fetches a control by its slot as the type the test needs. A missing control or a wrong type
  // gives null, and the message names the slot, since the failing line is the same for all
  // callers.
  template <class T> static T *Control(Dialog &clDialog, int iSlot)
  {
    auto *pclControl = qobject_cast<T *>(clDialog.Widget(iSlot));
    EXPECT_NE(pclControl, nullptr) << "slot " << iSlot;
    return pclControl;
  }
  // Sends a press and a release through Qt's event handling, so the dialog's own handler has run
  // when this returns.
  static void Click(Dialog &clDialog, int iSlot) { QTest::mouseClick(Control<QPushButton>(clDialog, iSlot), Qt::LeftButton); }

  QStringList m_clMessages;
  CDialogSeam::StructHandlers m_stPrevious;
};

TEST_F(SettingsDialogTest, DefaultsShowAsTheOperatorExpects)
{
  auto pclDialog = Open(Defaults());
  Dialog &cl = *pclDialog;
  // Slots 0 to 22 have a control once the dialog is shown, the remaining ones give null. A new
  // control shifts this boundary.
  for (int iSlot = 0; iSlot < Dialog::SettingsSlotCount; ++iSlot)
    EXPECT_EQ(cl.Widget(iSlot) != nullptr, iSlot < 23) << "slot " << iSlot;
  auto *pclTabs = Control<QTabWidget>(cl, Dialog::Slot_Tabs);
  // The page order matters beyond the titles: the refused bandwidth test expects to land on index
  // 1, the Spectrum page.
  ASSERT_EQ(pclTabs->count(), 3);
  EXPECT_EQ(pclTabs->tabText(0), "General");
  EXPECT_EQ(pclTabs->tabText(1), "Spectrum");
  EXPECT_EQ(pclTabs->tabText(2), "Sql List");
  EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(cl, Dialog::Slot_FontSize)->value(), 7.0);
  EXPECT_TRUE(Control<QCheckBox>(cl, Dialog::Slot_NoiseLevel)->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(cl, Dialog::Slot_SdrAxis)->isChecked());
  EXPECT_FALSE(Control<QCheckBox>(cl, Dialog::Slot_SdrPlane)->isChecked());
  EXPECT_EQ(Control<QSpinBox>(cl, Dialog::Slot_CarrierSnr)->value(), 3);
  EXPECT_EQ(Control<QLineEdit>(cl, Dialog::Slot_CarrierBandwidth)->text(), "00 MHz 000 kHz 001 Hz");
  // Compared letter for letter, so a new wording in the dialog must be repeated here.
  EXPECT_EQ(Control<QComboBox>(cl, Dialog::Slot_ListSelect)->currentText(),
            "Collapse redudant list items and center measurement");
  EXPECT_TRUE(Control<QCheckBox>(cl, Dialog::Slot_UpDown)->isChecked());
  EXPECT_EQ(cl.windowTitle(), QStringLiteral("Settings"));
  // Sized to its contents on the first show.
  EXPECT_GE(cl.width(), cl.sizeHint().width());
  // A fixed start size would cut off controls when fonts or texts grow, hence at least the size
  // hint both ways.
  EXPECT_GE(cl.height(), cl.sizeHint().height());
  EXPECT_FALSE(Control<QPushButton>(cl, Dialog::Slot_Ok)->isDefault());

  // The label columns of a page line up.
  EXPECT_EQ(Control<QWidget>(cl, Dialog::Slot_NoiseLabel)->minimumWidth(),
            Control<QWidget>(cl, Dialog::Slot_CarrierLabel)->minimumWidth());
  EXPECT_EQ(Control<QWidget>(cl, Dialog::Slot_ListSelectLabel)->minimumWidth(),
            Control<QWidget>(cl, Dialog::Slot_UpDownLabel)->minimumWidth());
}

TEST(SettingsDialogFormat, BandwidthTextMatchesTheEntry)
{
  // Each value is split into three groups, for example 12345678 into 12, 345 and 678. Values below
  // 1 show as 1 Hz.
  const struct
  {
    int iHz;
    const char *pszText;
  } astCases[] = {
      {10000, "00 MHz 010 kHz 000 Hz"},  {12345678, "12 MHz 345 kHz 678 Hz"}, {1, "00 MHz 000 kHz 001 Hz"},
      {0, "00 MHz 000 kHz 001 Hz"},      {-1, "00 MHz 000 kHz 001 Hz"},     {99999999, "99 MHz 999 kHz 999 Hz"},
      {150000000, "99 MHz 999 kHz 999 Hz"}, // the largest the entry holds, not the value modulo 10^8
  };
  for (const auto &st : astCases)
  {
    const QString clstrText = QDlgSettings::FormatBandwidth(st.iHz);
    EXPECT_EQ(clstrText, st.pszText) << st.iHz;
    qint32 lBack = 0;
    // The text is read back at once, so formatter and parser cannot drift apart.
    ASSERT_TRUE(QDlgSettings::Raw_ParseBandwidth(clstrText, lBack)) << st.iHz;
    // The way back gives the limited value: 0 and -1 return as 1, 150000000 returns as 99999999.
    EXPECT_EQ(lBack, qBound(1, st.iHz, QDlgSettings::MaxBandwidth));
  }
  // A marker value: a failed parse must leave the caller's variable alone, so 77 has to survive
  // every bad text.
  qint32 lUnchanged = 77;
  // A gap inside a group, a group that is too short, an empty text and a letter in place of a
  // digit.
  for (const char *pszBad : {"00 MHz 0 0 kHz 000 Hz", "00 MHz 00 kHz 000 Hz", "", "0x MHz 000 kHz 000 Hz"})
  {
    EXPECT_FALSE(QDlgSettings::Raw_ParseBandwidth(QString::fromLatin1(pszBad), lUnchanged)) << pszBad;
    EXPECT_EQ(lUnchanged, 77);
  }
}

TEST_F(SettingsDialogTest, OkStoresWhatTheControlsShow)
{
  StructSettingsData st = Defaults();
  st.lCarrierMinBandwidth = 10000;
  // 0x06 has bits 1 and 2 set. "Ok" builds the byte from the boxes alone, so 0x02 is stored and
  // the unknown bit is dropped.
  st.ucShowSdrArea = 0x06; // bit 2 is no option of the dialog
  // The spin box limits 99 to its maximum of 60, and "Ok" stores what it shows. The record changes
  // although nobody touched the control.
  st.lCarrierMinSnr = 99;  // outside the spin box
  st.fFontSize = 9.5f;
  st.lListSelectFromResultTool = 2;
  st.bExtendedKeyUpDown = 0;
  auto pclDialog = Open(st);
  Dialog &cl = *pclDialog;
  EXPECT_EQ(Control<QLineEdit>(cl, Dialog::Slot_CarrierBandwidth)->text(), "00 MHz 010 kHz 000 Hz");
  Click(cl, Dialog::Slot_Ok);
  EXPECT_EQ(cl.result(), QDialog::Accepted);
  EXPECT_TRUE(m_clMessages.isEmpty());
  EXPECT_EQ(cl.stSettings.lCarrierMinBandwidth, 10000);
  EXPECT_EQ(cl.stSettings.ucShowSdrArea, 0x02);
  EXPECT_EQ(cl.stSettings.lCarrierMinSnr, 60);
  EXPECT_FLOAT_EQ(cl.stSettings.fFontSize, 9.5f);
  EXPECT_EQ(cl.stSettings.lListSelectFromResultTool, 2);
  EXPECT_EQ(cl.stSettings.bExtendedKeyUpDown, 0);

  // All zeros store the smallest bandwidth.
  auto pclZero = Open(Defaults());
  auto *pclEdit = Control<QLineEdit>(*pclZero, Dialog::Slot_CarrierBandwidth);
  // Typing over the selection fills the digit places only. The unit texts between them stay, so
  // eight digits make a complete entry.
  pclEdit->selectAll();
  QTest::keyClicks(pclEdit, "00000000");
  EXPECT_EQ(pclEdit->text(), "00 MHz 000 kHz 000 Hz");
  Click(*pclZero, Dialog::Slot_Ok);
  EXPECT_EQ(pclZero->result(), QDialog::Accepted);
  // The entry may show zero, the limit is applied when the value is stored.
  EXPECT_EQ(pclZero->stSettings.lCarrierMinBandwidth, 1);
}

TEST_F(SettingsDialogTest, BandwidthWithAnEmptyPlaceIsRefused)
{
  StructSettingsData st = Defaults();
  // Differs from the default of 1 Hz, so the check after the refusal can tell a kept value from a
  // reset one.
  st.lCarrierMinBandwidth = 25000;
  auto pclDialog = Open(st);
  Dialog &cl = *pclDialog;
  auto *pclEdit = Control<QLineEdit>(cl, Dialog::Slot_CarrierBandwidth);
  // Starts on the General page, so the switch to the Spectrum page below can only come from the
  // refusal.
  Control<QTabWidget>(cl, Dialog::Slot_Tabs)->setCurrentIndex(0);
  // In "00 MHz 025 kHz 000 Hz" the kHz digits are at positions 7 to 9, so 8 is the 2 in the
  // middle.
  pclEdit->setCursorPosition(8);
  QTest::keyClick(pclEdit, Qt::Key_Delete); // one kHz digit becomes an empty place
  // A full entry has 21 characters, and text() leaves out the empty place. Another length proves
  // that the key really made a gap.
  ASSERT_NE(pclEdit->text().size(), 21) << pclEdit->text().toStdString();
  Click(cl, Dialog::Slot_Ok);
  EXPECT_NE(cl.result(), QDialog::Accepted);
  // Exactly one message, with the dialog not accepted and its record unchanged.
  EXPECT_EQ(m_clMessages, QStringList{"Error|Please correct value!"});
  EXPECT_EQ(cl.stSettings.lCarrierMinBandwidth, 25000);
  // The operator is taken to the wrong value.
  EXPECT_EQ(Control<QTabWidget>(cl, Dialog::Slot_Tabs)->currentIndex(), 1);
  // The wrong field is marked by its background, which is compared with the application's normal
  // base colour.
  EXPECT_NE(pclEdit->palette().color(QPalette::Base), QPalette().color(QPalette::Base));

  // Mended, the entry is accepted and shows normally again.
  pclEdit->setText(QDlgSettings::FormatBandwidth(30000));
  // The same dialog goes on after the refusal, so a refused "Ok" must leave it usable.
  Click(cl, Dialog::Slot_Ok);
  EXPECT_EQ(cl.result(), QDialog::Accepted);
  EXPECT_EQ(cl.stSettings.lCarrierMinBandwidth, 30000);
}

TEST_F(SettingsDialogTest, FactoryDefaultButtonsResetTheirPageOnly)
{
  StructSettingsData st = Defaults();
  // The font size is 11 in the record, 12 in the edited control and 7 by default. The value seen
  // after a button press therefore tells where it came from.
  st.fFontSize = 11;
  st.lListSelectFromResultTool = 1;
  st.bExtendedKeyUpDown = 0;
  // Changes controls on all three pages without pressing "Ok", so the record in stSettings still
  // has its old values.
  const auto fnEdit = [](Dialog &cl)
  {
    Control<QDoubleSpinBox>(cl, Dialog::Slot_FontSize)->setValue(12);
    Control<QCheckBox>(cl, Dialog::Slot_NoiseLevel)->setChecked(false);
    Control<QCheckBox>(cl, Dialog::Slot_SdrPlane)->setChecked(true);
    Control<QSpinBox>(cl, Dialog::Slot_CarrierSnr)->setValue(20);
    Control<QLineEdit>(cl, Dialog::Slot_CarrierBandwidth)->setText(QDlgSettings::FormatBandwidth(5000));
    Control<QComboBox>(cl, Dialog::Slot_ListSelect)->setCurrentIndex(2);
  };

  {
    auto pcl = Open(st);
    fnEdit(*pcl);
    // Only the font size returns to its default. The unsaved edits on the two other pages must
    // survive.
    Click(*pcl, Dialog::Slot_GeneralDefault);
    EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(*pcl, Dialog::Slot_FontSize)->value(), 7.0);
    EXPECT_EQ(Control<QSpinBox>(*pcl, Dialog::Slot_CarrierSnr)->value(), 20);
    EXPECT_EQ(Control<QLineEdit>(*pcl, Dialog::Slot_CarrierBandwidth)->text(), "00 MHz 005 kHz 000 Hz");
    EXPECT_EQ(Control<QComboBox>(*pcl, Dialog::Slot_ListSelect)->currentIndex(), 2);
  }
  {
    auto pcl = Open(st);
    fnEdit(*pcl);
    // The reverse case: the spectrum controls are reset, while font size 12 and list choice 2 stay
    // as edited.
    Click(*pcl, Dialog::Slot_SpectrumDefault);
    EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(*pcl, Dialog::Slot_FontSize)->value(), 12.0);
    EXPECT_TRUE(Control<QCheckBox>(*pcl, Dialog::Slot_NoiseLevel)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(*pcl, Dialog::Slot_SdrAxis)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(*pcl, Dialog::Slot_SdrPlane)->isChecked());
    EXPECT_EQ(Control<QSpinBox>(*pcl, Dialog::Slot_CarrierSnr)->value(), 3);
    EXPECT_EQ(Control<QLineEdit>(*pcl, Dialog::Slot_CarrierBandwidth)->text(), "00 MHz 000 kHz 001 Hz");
    EXPECT_EQ(Control<QComboBox>(*pcl, Dialog::Slot_ListSelect)->currentIndex(), 2);
  }
  {
    // Reads nothing back: every page returns to the record, then the list
    // options (both of them) to their defaults.
    auto pcl = Open(st);
    fnEdit(*pcl);
    Click(*pcl, Dialog::Slot_SqlListDefault);
    // 11 is the record's value, neither the edit nor the default, so this page really was filled
    // again from the record.
    EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(*pcl, Dialog::Slot_FontSize)->value(), 11.0);
    EXPECT_EQ(Control<QSpinBox>(*pcl, Dialog::Slot_CarrierSnr)->value(), 3);
    EXPECT_EQ(Control<QComboBox>(*pcl, Dialog::Slot_ListSelect)->currentIndex(), 0);
    EXPECT_TRUE(Control<QCheckBox>(*pcl, Dialog::Slot_UpDown)->isChecked());
    // The defaults are only in the controls until "Ok" writes them to the record.
    Click(*pcl, Dialog::Slot_Ok);
    EXPECT_EQ(pcl->stSettings.bExtendedKeyUpDown, 1);
    EXPECT_EQ(pcl->stSettings.lListSelectFromResultTool, 0);
  }
  {
    auto pcl = Open(st);
    fnEdit(*pcl);
    Click(*pcl, Dialog::Slot_SpectrumDefault);
    Click(*pcl, Dialog::Slot_Cancel);
    EXPECT_EQ(pcl->result(), QDialog::Rejected);
  }
  // None of the buttons asks or reports anything, not even when edits are thrown away.
  EXPECT_TRUE(m_clMessages.isEmpty());
}

TEST_F(SettingsDialogTest, Screenshot)
{
  // A path prefix and not a directory: the page number and ".png" are added, so "shot" gives
  // shot0.png to shot2.png.
  const QByteArray clShot = qgetenv("ONDAVIS_SETTINGS_SHOT");
  if (clShot.isEmpty())
    GTEST_SKIP() << "set ONDAVIS_SETTINGS_SHOT to a PNG path prefix";
  auto pclDialog = Open(Defaults());
  auto *pclTabs = Control<QTabWidget>(*pclDialog, Dialog::Slot_Tabs);
  for (int i = 0; i < pclTabs->count(); ++i)
  {
    // A tab widget shows one page at a time, so each page needs its own picture.
    pclTabs->setCurrentIndex(i);
    EXPECT_TRUE(pclDialog->grab().save(QString::fromLocal8Bit(clShot) + QString::number(i) + QStringLiteral(".png")));
  }
}

// The main window's settings command: only "Ok" reaches the document and the
// viewer's settings file.
TEST_F(SettingsDialogTest, MainWindowCommandStoresOnlyAnAcceptedDialog)
{
  // Set before the main window is built. The settings file checked below carries the same name.
  QCoreApplication::setApplicationName(QStringLiteral("Ondavis"));
  const QString clstrFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                            QStringLiteral("/Lorquist/Ondavis.conf");
  CMainWindow clWindow;
  // Checked before Document() is dereferenced on the next line.
  ASSERT_TRUE(clWindow.Raw_IsBuilt());
  COndavisDoc &clDoc = *clWindow.Document();
  // Read and not assumed, so the test does not depend on the settings the window starts with.
  const float fBefore = clDoc.Settings().fFontSize;
  QSignalSpy clViewUpdates(&clDoc, &COndavisDoc::Signal_ViewMeasurement_Update);

  // Captured by reference, so the same handler presses "Cancel" in the first run and "Ok" in the
  // second.
  int iButton = Dialog::Slot_Cancel;
  bool bOnTop = false;
  CDialogSeam::StructHandlers stHandlers;
  // Stands in for the modal exec: it works the dialog and returns its result, so the menu command
  // runs through without waiting for an operator.
  stHandlers.fnExec = [&](QDialog &clDialog)
  {
    // The cast is unchecked. It holds because the settings command is the only one run while this
    // handler is installed.
    auto &clSettings = static_cast<Dialog &>(clDialog);
    bOnTop = clSettings.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    // Must come first, since the controls exist only from the first show on.
    clSettings.show();
    Control<QDoubleSpinBox>(clSettings, Dialog::Slot_FontSize)->setValue(12.5);
    // This button resets its own page only, so the 12.5 just entered on the General page must
    // survive it.
    Click(clSettings, Dialog::Slot_SpectrumDefault);
    Click(clSettings, iButton);
    return clSettings.result();
  };
  // Replaces the fixture's handlers for both runs. They are put back right after the second one,
  // ahead of the checks that could end the test early.
  const CDialogSeam::StructHandlers stOuter = CDialogSeam::Set_Handlers(stHandlers);

  clWindow.Raw_Menu_Settings();
  EXPECT_TRUE(bOnTop);
  EXPECT_FLOAT_EQ(clDoc.Settings().fFontSize, fBefore);
  EXPECT_EQ(clViewUpdates.count(), 0);
  // A missing file or key reads as 0, so this holds whether or not a settings file exists yet.
  EXPECT_NE(QSettings(clstrFile, QSettings::IniFormat).value(QStringLiteral("Diagram/FontSize")).toFloat(), 12.5f);

  iButton = Dialog::Slot_Ok;
  clWindow.Raw_Menu_Settings();
  CDialogSeam::Set_Handlers(stOuter);
  EXPECT_FLOAT_EQ(clDoc.Settings().fFontSize, 12.5f);
  // The count covers both runs: none from "Cancel" and exactly one from "Ok".
  EXPECT_EQ(clViewUpdates.count(), 1);
  ASSERT_TRUE(QFile::exists(clstrFile)) << clstrFile.toStdString();
  // Opens the file by its path, so the value is checked in the stored settings and not just in the
  // document.
  QSettings clStored(clstrFile, QSettings::IniFormat);
  EXPECT_FLOAT_EQ(clStored.value(QStringLiteral("Diagram/FontSize")).toFloat(), 12.5f);
}
} // namespace
} // namespace settings_dialog_cpp
