// Values in and out of the location dialogs' widget slots, by widget class.
#include "QDialog/CDlgWidgetSlots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>
#include <variant>

// Readable QString values in failure messages.
#include "../OndavisRecord/QtPrint.h"

// This file's own names: test programs compile several test files as one unit.
namespace widget_slots_cpp
{

namespace
{
// Selects the widget that Make builds. The table below stores a kind and not a widget because it
// is initialised before main runs, when no QApplication exists and no QWidget may be constructed.
enum EnumKind
{
  Kind_spin,
  Kind_double,
  Kind_edit,
  Kind_check,
  Kind_label,
  Kind_button,
  Kind_slider,
  Kind_combo,
  Kind_plain, // a class the rules do not know
};

// Builds a widget with a known starting value, 5 for the number widgets and "before" for those
// with text, so that a write without effect shows up in the reads. The parent owns the result, and
// the caller must not delete it.
QWidget *Make(EnumKind eKind, QWidget *pclParent)
{
  switch (eKind)
  {
  case Kind_spin:
  {
    auto *pclSpin = new QSpinBox(pclParent);
    // A spin box starts with the range 0 to 99, which would clamp the table's -17 to 0.
    pclSpin->setRange(-1000, 1000);
    pclSpin->setValue(5);
    return pclSpin;
  }
  case Kind_double:
  {
    auto *pclDouble = new QDoubleSpinBox(pclParent);
    pclDouble->setRange(-1000, 1000);
    // With the default of two decimals the widget itself would round 123.4567 to 123.46. Four
    // decimals keep the value whole, so the rounding to 123.457 comes from reading it as text.
    pclDouble->setDecimals(4);
    pclDouble->setValue(5);
    return pclDouble;
  }
  case Kind_edit:
    return new QLineEdit(QStringLiteral("before"), pclParent);
  case Kind_check:
    return new QCheckBox(QStringLiteral("before"), pclParent);
  case Kind_label:
    return new QLabel(QStringLiteral("before"), pclParent);
  case Kind_button:
    return new QPushButton(QStringLiteral("before"), pclParent);
  case Kind_slider:
  {
    auto *pclSlider = new QSlider(pclParent);
    // The default range of 0 to 99 would turn the written -3 into 0.
    pclSlider->setRange(-100, 100);
    pclSlider->setValue(5);
    return pclSlider;
  }
  case Kind_combo:
  {
    auto *pclCombo = new QComboBox(pclParent);
    // An editable combo box could take text through its edit field, so the row that writes "other"
    // really tests that the slot leaves it alone. The first item added becomes the current one,
    // hence "before".
    pclCombo->setEditable(true);
    pclCombo->addItems({QStringLiteral("before"), QStringLiteral("other")});
    return pclCombo;
  }
  case Kind_plain:
    break;
  }
  // Kind_plain ends up here: a bare QWidget has neither text nor a value for the slots to use.
  return new QWidget(pclParent);
}

using Value = std::variant<QString, int, bool>;

// One table row: a value to write into a fresh widget, then what the text read and the integer
// read must return and deliver.
struct SlotCase
{
  EnumKind eKind;
  // The type held here reaches Raw_SetWidgetValue unchanged, so an integer 1 and a true are
  // separate cases.
  Value clWrite;
  bool bTextRead;      // read back as text
  const char *pszText; // text read back
  bool bIntegerRead;   // read back as an integer
  // Rows with bIntegerRead false hold 0 here, because a failed read still sets its output to 0.
  int iInteger;        // integer read back
  const char *pszLabel;
};

// Found by googletest through the namespace of SlotCase; a failing row is then named by its label
// and not by a dump of its bytes.
void PrintTo(const SlotCase &stCase, std::ostream *pclOut)
{
  *pclOut << stCase.pszLabel;
}

class WidgetSlotDispatch : public ::testing::TestWithParam<SlotCase>
{
};

// A check box takes numbers as its state and text as its caption: after writing 2 it reads
// "before" as text and 1 as an integer, while -1 leaves it unchecked. Labels, line edits and push
// buttons hold only text, so false becomes "0" and reads back as the integer 0, but "Ok" is no
// integer. For double spin boxes the integer read cuts the fraction off: -2.75 gives -2, not -3.
const SlotCase aSlotCases[] = {
    {Kind_spin, QStringLiteral("x"), true, "0", true, 0, "spin box given text that is no number shows 0"},
    {Kind_spin, QStringLiteral("42"), true, "42", true, 42, "spin box given a number text"},
    {Kind_spin, -17, true, "-17", true, -17, "spin box given an integer"},
    {Kind_spin, true, true, "1", true, 1, "spin box given true"},
    {Kind_double, QStringLiteral("2.5"), true, "2.5", true, 2, "double spin box given text"},
    {Kind_double, QStringLiteral("-2.75"), true, "-2.75", true, -2, "double spin box truncates toward zero"},
    {Kind_double, QStringLiteral("123.4567"), true, "123.457", true, 123, "double spin box reads six digits"},
    {Kind_double, 7, true, "7", true, 7, "double spin box given an integer"},
    {Kind_edit, QStringLiteral("abc"), true, "abc", false, 0, "line edit text that is no number"},
    {Kind_edit, 123, true, "123", true, 123, "line edit given an integer"},
    {Kind_edit, false, true, "0", true, 0, "line edit given false"},
    {Kind_edit, QStringLiteral(""), true, "", false, 0, "empty line edit is no integer"},
    {Kind_check, 0, true, "before", true, 0, "check box given 0"},
    {Kind_check, -1, true, "before", true, 0, "check box given -1"},
    {Kind_check, 1, true, "before", true, 1, "check box given 1"},
    {Kind_check, 2, true, "before", true, 1, "check box given 2"},
    {Kind_check, true, true, "before", true, 1, "check box given true"},
    {Kind_check, QStringLiteral("Caption"), true, "Caption", true, 0, "check box given text takes it as caption"},
    {Kind_label, 12, true, "12", true, 12, "label given an integer"},
    {Kind_label, true, true, "1", true, 1, "label given true"},
    {Kind_label, QStringLiteral("Driver:"), true, "Driver:", false, 0, "label text"},
    {Kind_button, false, true, "0", true, 0, "push button given false"},
    {Kind_button, QStringLiteral("Ok"), true, "Ok", false, 0, "push button text"},
    {Kind_slider, QStringLiteral("7"), true, "7", true, 7, "slider given text"},
    {Kind_slider, QStringLiteral("x"), true, "0", true, 0, "slider given no number"},
    {Kind_slider, -3, true, "-3", true, -3, "slider given an integer"},
    {Kind_combo, QStringLiteral("other"), true, "before", false, 0, "combo box is never written, not read as integer"},
    {Kind_combo, 1, true, "before", false, 0, "combo box given an integer"},
    {Kind_plain, QStringLiteral("x"), false, "", false, 0, "unknown class"},
};

TEST_P(WidgetSlotDispatch, WriteThenRead)
{
  const SlotCase &stCase = GetParam();
  QWidget clParent;
  CDlgWidgetSlots clSlots(3);
  // The widget goes into the middle of three slots, with its neighbours left empty, so an index
  // off by one finds nothing to read.
  clSlots.Set_Widget(1, Make(stCase.eKind, &clParent));
  // The generic lambda is called with the alternative the row holds, so one line covers text,
  // integer and bool writes.
  std::visit([&clSlots](const auto &clValue) { clSlots.Raw_SetWidgetValue(1, clValue); }, stCase.clWrite);

  // "stale" and -99 appear in no row as an expected result. An output that a failed read left
  // untouched would therefore fail the comparison.
  QString clstrText = QStringLiteral("stale");
  EXPECT_EQ(clSlots.Raw_GetWidgetValue(1, clstrText), stCase.bTextRead);
  EXPECT_EQ(clstrText, QString::fromLatin1(stCase.pszText));
  int iValue = -99;
  EXPECT_EQ(clSlots.Raw_GetWidgetValue(1, iValue), stCase.bIntegerRead);
  EXPECT_EQ(iValue, stCase.iInteger);
}

// Without this the test above has no rows to run. Rows added to the array are picked up here
// without further change.
INSTANTIATE_TEST_SUITE_P(Table, WidgetSlotDispatch, ::testing::ValuesIn(aSlotCases));

TEST(WidgetSlots, EmptyAndOutOfRangeSlotsAreUnreadable)
{
  CDlgWidgetSlots clSlots(2);
  // With two slots, 0 and 1 are valid but empty, -1 and 100 lie outside, and 2 is the first index
  // past the end.
  for (const int iSlot : {-1, 0, 1, 2, 100})
  {
    QString clstrText = QStringLiteral("stale");
    int iValue = -99;
    EXPECT_FALSE(clSlots.Raw_GetWidgetValue(iSlot, clstrText));
    EXPECT_TRUE(clstrText.isEmpty());
    EXPECT_FALSE(clSlots.Raw_GetWidgetValue(iSlot, iValue));
    EXPECT_EQ(iValue, 0);
    clSlots.Raw_SetWidgetValue(iSlot, 3); // no crash, nothing to write
    clSlots.Raw_MarkValue(iSlot, false);  // nothing to mark
  }
  // Writing and marking at index 2 or 100 must not have lengthened the list.
  EXPECT_EQ(clSlots.Count(), 2);
}

TEST(WidgetSlots, ResetKeepsTheLengthAndDropsTheWidgets)
{
  QWidget clParent;
  CDlgWidgetSlots clSlots(4);
  clSlots.Set_Widget(3, new QLineEdit(&clParent));
  clSlots.Raw_Reset();
  // The length survives the reset, so slot 2 can be filled again below without sizing the list
  // anew.
  EXPECT_EQ(clSlots.Count(), 4);
  EXPECT_EQ(clSlots.Widget(3), nullptr);

  // A widget destroyed by its parent leaves an empty slot, not a dangling one.
  auto pclOwner = std::make_unique<QWidget>();
  clSlots.Set_Widget(2, new QLineEdit(pclOwner.get()));
  pclOwner.reset();
  EXPECT_EQ(clSlots.Widget(2), nullptr);
}

TEST(WidgetSlots, GuiToDataStopsOrOverwritesOnAFailedRead)
{
  QWidget clParent;
  CDlgWidgetSlots clSlots(5);
  auto *pclName = new QLineEdit(QStringLiteral("recorder"), &clParent);
  auto *pclPort = new QLineEdit(QStringLiteral("no number"), &clParent);
  auto *pclZip = new QSpinBox(&clParent);
  pclZip->setValue(3);
  clSlots.Set_Widget(0, pclName);
  clSlots.Set_Widget(1, pclPort);
  clSlots.Set_Widget(2, pclZip);
  // slot 3 stays empty

  QString clstrName;
  // The starting values differ from what the widgets would deliver: a kept port shows as 50394
  // against the 0 of a failed read, and an unread zip as 0 against the 3 in its spin box.
  int iPort = 50394;
  int iZip = 0;
  QString clstrMissing = QStringLiteral("kept");
  int iChecks = 0;
  const auto fnCheck = [&iChecks]()
  {
    ++iChecks;
    return true;
  };
  // Each binding ties a slot to one of the locals above, which must live as long as the list is
  // used. List order is reading order: the unreadable port comes second, so the name is taken over
  // before it and the last two are not reached.
  const QList<CDlgWidgetSlots::StructBinding> clBindings = {
      CDlgWidgetSlots::Text(0, clstrName), CDlgWidgetSlots::Integer(1, iPort), CDlgWidgetSlots::Integer(2, iZip),
      CDlgWidgetSlots::Text(3, clstrMissing)};

  // Checking: stops at the port, which keeps its value, as does every later one.
  EXPECT_FALSE(clSlots.Raw_GuiToData(clBindings, true, fnCheck));
  EXPECT_EQ(clstrName, QStringLiteral("recorder"));
  EXPECT_EQ(iPort, 50394);
  EXPECT_EQ(iZip, 0);
  EXPECT_EQ(clstrMissing, QStringLiteral("kept"));
  // The full check runs only after all bindings were read, so a failed read keeps it from being
  // called.
  EXPECT_EQ(iChecks, 0);
  EXPECT_EQ(pclPort->palette().color(QPalette::Base), QColor(Qt::red));
  EXPECT_NE(pclName->palette().color(QPalette::Base), QColor(Qt::red));

  // Not checking: failed reads still overwrite (0, empty text), no full check.
  EXPECT_TRUE(clSlots.Raw_GuiToData(clBindings, false, fnCheck));
  // "no number" gives 0, yet the run goes on to the zip and the empty slot 3, and returns true
  // despite two failed reads.
  EXPECT_EQ(iPort, 0);
  EXPECT_EQ(iZip, 3);
  EXPECT_TRUE(clstrMissing.isEmpty());
  EXPECT_EQ(iChecks, 0);

  // Everything readable: the full check decides.
  pclPort->setText(QStringLiteral("4880"));
  // Slot 3 is left out, since an empty slot cannot be read and would stop a checking run.
  const QList<CDlgWidgetSlots::StructBinding> clReadable = {CDlgWidgetSlots::Text(0, clstrName),
                                                            CDlgWidgetSlots::Integer(1, iPort)};
  EXPECT_TRUE(clSlots.Raw_GuiToData(clReadable, true, fnCheck));
  EXPECT_EQ(iPort, 4880);
  EXPECT_EQ(iChecks, 1);
  // The red mark from the first run is gone once the port has been read successfully.
  EXPECT_NE(pclPort->palette().color(QPalette::Base), QColor(Qt::red));
  // Both reads succeed here, so the false can only come from the check.
  EXPECT_FALSE(clSlots.Raw_GuiToData(clReadable, true, []() { return false; }));
}

TEST(WidgetSlots, MarkingBringsTheTabForwardAndTakesTheFocus)
{
  QWidget clWindow;
  auto *pclLayout = new QVBoxLayout(&clWindow);
  auto *pclTabs = new QTabWidget(&clWindow);
  pclLayout->addWidget(pclTabs);
  auto *pclFirst = new QWidget();
  auto *pclSecond = new QWidget();
  pclTabs->addTab(pclFirst, QStringLiteral("Server"));
  pclTabs->addTab(pclSecond, QStringLiteral("Record"));
  auto *pclSecondLayout = new QVBoxLayout(pclSecond);
  auto *pclEdit = new QLineEdit(pclSecond);
  pclSecondLayout->addWidget(pclEdit);

  CDlgWidgetSlots clSlots(3);
  clSlots.Set_Widget(0, pclTabs);
  clSlots.Set_Widget(2, pclEdit);
  clWindow.show();
  clWindow.activateWindow();
  // The edit field sits on the second page. If that page were already in front, the switch
  // expected below would prove nothing.
  ASSERT_EQ(pclTabs->currentIndex(), 0);

  // The flag says whether the value is valid: false marks the field, true takes the mark off
  // again.
  clSlots.Raw_MarkValue(2, false);
  EXPECT_EQ(pclTabs->currentIndex(), 1);
  // The window's own focusWidget is asked because it names the chosen child even when the window
  // system has not made the window active, where hasFocus would be false.
  EXPECT_EQ(clWindow.focusWidget(), pclEdit);
  EXPECT_EQ(pclEdit->palette().color(QPalette::Base), QColor(Qt::red));
  EXPECT_EQ(pclEdit->palette().color(QPalette::Text), QColor(Qt::black));

  clSlots.Raw_MarkValue(2, true);
  // The normal base colour depends on style and palette, so a fresh line edit supplies the value
  // to compare with.
  EXPECT_EQ(pclEdit->palette().color(QPalette::Base), QLineEdit().palette().color(QPalette::Base));
}

TEST(WidgetSlots, LabelColumnAndSampleWidth)
{
  QWidget clParent;
  CDlgWidgetSlots clSlots(4);
  auto *pclShort = new QLabel(QStringLiteral("Port:"), &clParent);
  auto *pclLong = new QLabel(QStringLiteral("Connection address:"), &clParent);
  auto *pclEdit = new QLineEdit(&clParent);
  clSlots.Set_Widget(0, pclShort);
  clSlots.Set_Widget(1, pclLong);
  clSlots.Set_Widget(2, pclEdit);

  // Slot 3 is empty and has to be passed over; slot 2 is filled but not listed, so the column
  // leaves it out.
  clSlots.Raw_SetLabelColumn({0, 1, 3});
  // Text widths depend on the font in use, so the expected value is measured here: the widest
  // listed label plus 5 pixels. Were the long label 120 pixels wide, both labels would get a
  // minimum of 125.
  const int iWidest = pclLong->fontMetrics().boundingRect(pclLong->text()).width() + 5;
  EXPECT_EQ(pclShort->minimumWidth(), iWidest);
  EXPECT_EQ(pclLong->minimumWidth(), iWidest);

  const QString clstrSample = QStringLiteral("TCP:888.888.888.888:88888");
  clSlots.Raw_SetSampleWidth(2, clstrSample);
  EXPECT_EQ(pclEdit->minimumWidth(), pclEdit->fontMetrics().boundingRect(clstrSample).width() + 5);
  // The sample is wider than the longest label, so the edit field's width cannot have come from
  // the label column.
  EXPECT_GT(pclEdit->minimumWidth(), iWidest);
}
} // namespace
} // namespace widget_slots_cpp
