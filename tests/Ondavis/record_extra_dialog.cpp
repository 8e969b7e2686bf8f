// The extra job settings dialog, offscreen: the copy the job editor hands in,
// what the dialog shows and what it stores on Ok, with its error box answered
// through the dialog seam.
#include "CDialogSeam.h"
#include "QDialog/DlgRecordExtra.h"
#include "WidgetPaintWait.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace record_extra_dialog_cpp
{

namespace
{
using Dialog = QDlgRecordExtra;

// Fixture shared by the tests here: it answers the dialog's message box, builds job records and
// opens dialogs on them. GoogleTest makes a new fixture object for each test, so m_clMessages
// starts empty in each test, but it keeps growing across the table rows or language passes inside
// one test.
class RecordExtraTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Only the message handler is filled in; the other handlers keep their default state.
    CDialogSeam::StructHandlers stHandlers;
    // Stands in for the modal box, which would otherwise wait for an operator. The lambda records
    // the text for the test to compare later and answers Ok. It captures this, so it must not stay
    // installed once the fixture is gone.
    stHandlers.fnMessage = [this](QWidget *, QMessageBox::Icon eIcon, const QString &clstrTitle,
                                  const QString &clstrText, QMessageBox::StandardButtons)
    {
      EXPECT_EQ(eIcon, QMessageBox::Warning);
      EXPECT_EQ(clstrTitle, QStringLiteral("Error"));
      m_clMessages.append(clstrText);
      return QMessageBox::Ok;
    };
    // Set_Handlers hands back what was installed before, which TearDown needs to undo this.
    m_stPrevious = CDialogSeam::Set_Handlers(stHandlers);
  }
  void TearDown() override { CDialogSeam::Set_Handlers(m_stPrevious); }

  // The plain starting record: value-initialised to zero, then version 1 and run type loop. Tests
  // change only the fields they are about.
  static StructMonitorAssignRecord Assign()
  {
    StructMonitorAssignRecord st{};
    st.ulVersion = 1;
    st.ucRunType = AssignRunType_Loop;
    return st;
  }

  // Hourly at half past, priority 12, level offset 2.35 dB.
  static StructMonitorAssignRecord PeriodicAssign()
  {
    StructMonitorAssignRecord st = Assign();
    st.ucRunType = AssignRunType_Periodic;
    st.ucPriority = 12;
    // Period and offset are in milliseconds while the dialog's fields count seconds, so these show
    // as 3600 and 1800.
    st.tPeriod = 3600000;
    st.tPeriodOffset = 1800000;
    // Hundredths of a dB: 235 is shown as 2.35.
    st.sLevelOffset = 235;
    return st;
  }

  // Sets the record and the two counts after construction but before show(), so the dialog already
  // has them when it appears. The caller owns the dialog, which therefore outlives Ok and can
  // still be asked for result() and stAssign.
  static std::unique_ptr<Dialog> Open(const StructMonitorAssignRecord &stAssign, quint8 ucReceivers, quint8 ucStreams)
  {
    auto pclDialog = std::make_unique<Dialog>();
    pclDialog->stAssign = stAssign;
    pclDialog->stSdrInfo.aucParam[0] = ucReceivers;
    pclDialog->stSdrInfo.aucParam[1] = ucStreams;
    pclDialog->show();
    return pclDialog;
  }

  // Looks up a control by slot and casts it to the type the test expects. An empty slot or a
  // control of another type fails the test with the slot number and gives null.
  template <typename T> static T *W(const Dialog &clDialog, int iSlot)
  {
    auto *pcl = qobject_cast<T *>(clDialog.Widget(iSlot));
    EXPECT_NE(pcl, nullptr) << "slot " << iSlot;
    return pcl;
  }

  // Texts of the error boxes in the order they came up; empty means that no check failed.
  QStringList m_clMessages;
  CDialogSeam::StructHandlers m_stPrevious;
};

TEST_F(RecordExtraTest, HandedCopyIsShownAndStored)
{
  // One row: the record and counts handed in, what the controls must then show, and what Ok must
  // leave in the record. Rows are positional aggregates, so a new or moved field has to be carried
  // through each row of the table.
  struct StructCase
  {
    const char *pszWhat;
    quint8 ucReceivers, ucStreams;
    // Counted from 0 in the record but from 1 on screen. With 4 receivers, index 7 is shown as 4
    // and stored back as 3.
    quint8 ucReceiver, ucStream;
    // Hundredths of a dB, so 150 is shown as 1.5. The lowest qint16, -32768, stands for a loss
    // that is not set; it is shown as 0.0 and stored as 0.
    qint16 sLoss;
    // 1 is the loop and 3 periodic; 0 and 2 are expected to fall back to the loop and be stored as
    // 1. The top bit, as in 0x81 and 0x83, must not change what is shown and must survive Ok.
    // Priority is capped, so 200 becomes 32, and a loop job stores 0.
    quint8 ucRunType, ucPriority;
    // Milliseconds. A period of 10 ms is raised to 1 s and stored as 1000. For a loop job both
    // values are stored as 0, whatever was handed in.
    qint64 tPeriod, tOffset;
    // shown
    bool bReceiverVisible, bStreamVisible;
    int iShownReceiver, iShownStream;
    double dShownLoss;
    const char *pszRunType;
    bool bRunRowsVisible;
    // Compared only when bRunRowsVisible is set. The largest offset is the interval less 1 s: an
    // interval of 10 s with an offset of 50 s gives a maximum of 9, shows 9 and stores 9000.
    int iShownPriority, iShownInterval, iShownOffset, iOffsetMax;
    // stored
    quint8 ucReceiverStored, ucStreamStored;
    qint16 sLossStored;
    quint8 ucRunTypeStored, ucPriorityStored;
    qint64 tPeriodStored, tOffsetStored;
  };
  const StructCase astCases[] = {
      {"loss not set", 1,     1, 0,  0, -32768, 1, 0, 0, 0, false, false, 1, 1, 0.0,
       "In Loop",      false, 0, 60, 0, 59,     0, 0, 0, 1, 0,     0,     0},
      {"counts 0 count as 1",
       0,
       0,
       0,
       0,
       150,
       1,
       0,
       0,
       0,
       false,
       false,
       1,
       1,
       1.5,
       "In Loop",
       false,
       0,
       60,
       0,
       59,
       0,
       0,
       150,
       1,
       0,
       0,
       0},
      {"receiver beyond the count",
       4,
       2,
       7,
       1,
       0,
       1,
       0,
       0,
       0,
       true,
       true,
       4,
       2,
       0.0,
       "In Loop",
       false,
       0,
       60,
       0,
       59,
       3,
       1,
       0,
       1,
       0,
       0,
       0},
      {"run type 0", 1,         1,     0, 0,  0, 0,  9, 5000, 1000, false, false, 1, 1,
       0.0,          "In Loop", false, 0, 60, 0, 59, 0, 0,    0,    1,     0,     0, 0},
      {"run type 2", 1,         1,     0, 0,  0, 2,  9, 5000, 1000, false, false, 1, 1,
       0.0,          "In Loop", false, 0, 60, 0, 59, 0, 0,    0,    1,     0,     0, 0},
      {"periodic hour", 1,    1, 0,    0,    0,    3, 5, 3600000, 1800000, false, false,   1,      1, 0.0,
       "Periodically",  true, 5, 3600, 1800, 3599, 0, 0, 0,       3,       5,     3600000, 1800000},
      {"priority 200", 1,    1,  0,  0, 0,  3, 200, 60000, 0, false, false, 1, 1, 0.0,
       "Periodically", true, 32, 60, 0, 59, 0, 0,   0,     3, 32,    60000, 0},
      {"offset beyond the interval",
       1,
       1,
       0,
       0,
       0,
       3,
       1,
       10000,
       50000,
       false,
       false,
       1,
       1,
       0.0,
       "Periodically",
       true,
       1,
       10,
       9,
       9,
       0,
       0,
       0,
       3,
       1,
       10000,
       9000},
      {"interval below 1 s", 1,    1, 0, 0, 0, 3, 1, 10, 0, false, false, 1, 1, 0.0,
       "Periodically",       true, 1, 1, 0, 0, 0, 0, 0,  3, 1,     1000,  0},
      {"frozen periodic", 1,    1, 0,   0, 0,   0x83, 4, 120000, 0,    false, false,  1, 1, 0.0,
       "Periodically",    true, 4, 120, 0, 119, 0,    0, 0,      0x83, 4,     120000, 0},
      {"frozen loop", 1,         1,     0, 0,  0, 0x81, 4, 120000, 0, false, false, 1, 1,
       0.0,           "In Loop", false, 0, 60, 0, 59,   0, 0,      0, 0x81,  0,     0, 0},
  };
  for (const StructCase &st : astCases)
  {
    SCOPED_TRACE(st.pszWhat);
    StructMonitorAssignRecord stAssign = Assign();
    stAssign.SdrReceiver = st.ucReceiver;
    stAssign.SdrStream = st.ucStream;
    stAssign.sLevelOffset = st.sLoss;
    stAssign.ucRunType = st.ucRunType;
    stAssign.ucPriority = st.ucPriority;
    // Non-zero filler, so that the check for zero after Ok proves the bytes were really cleared.
    std::fill(std::begin(stAssign.aucOpen), std::end(stAssign.aucOpen), quint8(0xAA));
    stAssign.tPeriod = st.tPeriod;
    stAssign.tPeriodOffset = st.tOffset;
    // A marker in a field the dialog does not edit, checked again after Ok.
    stAssign.RecordCfgNr = 4242;
    auto pclDialog = Open(stAssign, st.ucReceivers, st.ucStreams);
    const Dialog &cl = *pclDialog;

    // isHidden() reads the control's own flag, whereas isVisible() would also depend on its
    // parents being shown. The rows expect these two fields only when there is more than one
    // receiver or stream to choose from.
    EXPECT_EQ(!W<QSpinBox>(cl, Dialog::ExtraSlot_Receiver)->isHidden(), st.bReceiverVisible);
    EXPECT_EQ(!W<QSpinBox>(cl, Dialog::ExtraSlot_Stream)->isHidden(), st.bStreamVisible);
    EXPECT_EQ(W<QSpinBox>(cl, Dialog::ExtraSlot_Receiver)->value(), st.iShownReceiver);
    EXPECT_EQ(W<QSpinBox>(cl, Dialog::ExtraSlot_Stream)->value(), st.iShownStream);
    EXPECT_DOUBLE_EQ(W<QDoubleSpinBox>(cl, Dialog::ExtraSlot_Loss)->value(), st.dShownLoss);
    EXPECT_EQ(W<QComboBox>(cl, Dialog::ExtraSlot_RunType)->currentText(), QString::fromLatin1(st.pszRunType));
    // Visibility of the rows inside the (unshown) "Run" tab page.
    EXPECT_EQ(!W<QSlider>(cl, Dialog::ExtraSlot_Priority)->isHidden(), st.bRunRowsVisible);
    EXPECT_EQ(!W<QSpinBox>(cl, Dialog::ExtraSlot_Offset)->isHidden(), st.bRunRowsVisible);
    if (st.bRunRowsVisible)
    {
      EXPECT_EQ(W<QSlider>(cl, Dialog::ExtraSlot_Priority)->value(), st.iShownPriority);
      EXPECT_EQ(W<QLabel>(cl, Dialog::ExtraSlot_PriorityLabel)->text(),
                QStringLiteral("Priority Level: %1").arg(st.iShownPriority));
      EXPECT_EQ(W<QSpinBox>(cl, Dialog::ExtraSlot_Interval)->value(), st.iShownInterval);
      EXPECT_EQ(W<QSpinBox>(cl, Dialog::ExtraSlot_Offset)->value(), st.iShownOffset);
      EXPECT_EQ(W<QSpinBox>(cl, Dialog::ExtraSlot_Offset)->maximum(), st.iOffsetMax);
    }

    // Calls the Ok handler directly, so the row does not depend on mouse or focus.
    pclDialog->Raw_Button_Ok();
    // The list is not emptied between rows, so an unexpected box in one row also fails the rows
    // after it; the first failing trace names the cause.
    EXPECT_TRUE(m_clMessages.isEmpty()) << m_clMessages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pclDialog->result(), QDialog::Accepted);
    const StructMonitorAssignRecord &stOut = pclDialog->stAssign;
    EXPECT_EQ(stOut.SdrReceiver, st.ucReceiverStored);
    EXPECT_EQ(stOut.SdrStream, st.ucStreamStored);
    EXPECT_EQ(stOut.sLevelOffset, st.sLossStored);
    EXPECT_EQ(stOut.ucRunType, st.ucRunTypeStored);
    EXPECT_EQ(stOut.ucPriority, st.ucPriorityStored);
    for (quint8 ucByte : stOut.aucOpen)
      EXPECT_EQ(ucByte, 0) << "the priority group is cleared";
    EXPECT_EQ(stOut.tPeriod, st.tPeriodStored);
    EXPECT_EQ(stOut.tPeriodOffset, st.tOffsetStored);
    EXPECT_EQ(stOut.RecordCfgNr, 4242u) << "fields the dialog does not edit pass through";
  }
}

// Decimal fractions such as 12.35 have no exact binary form, so cutting off the product with 100
// could lose a hundredth; rounding has to work for both signs. The last pair is out of range: 250
// dB must end up as 10000, the same as 100 dB.
TEST_F(RecordExtraTest, InsertionLossIsStoredInHundredthsRounded)
{
  const struct
  {
    double dTyped;
    qint16 sStored;
  } astCases[] = {{12.35, 1235}, {-100.0, -10000}, {100.0, 10000}, {0.1, 10}, {-12.35, -1235}, {250.0, 10000}};
  for (const auto &st : astCases)
  {
    SCOPED_TRACE(st.dTyped);
    auto pclDialog = Open(Assign(), 1, 1);
    W<QDoubleSpinBox>(*pclDialog, Dialog::ExtraSlot_Loss)->setValue(st.dTyped);
    pclDialog->Raw_Button_Ok();
    EXPECT_EQ(pclDialog->result(), QDialog::Accepted);
    EXPECT_EQ(pclDialog->stAssign.sLevelOffset, st.sStored);
  }
}

// Here the edits reach stAssign at once, before Ok is pressed, and the checks after each step rely
// on that. The steps build on each other, so their order matters.
TEST_F(RecordExtraTest, RunTabFollowsTheOperator)
{
  auto pclDialog = Open(Assign(), 1, 1);
  const Dialog &cl = *pclDialog;
  QComboBox *pclRunType = W<QComboBox>(cl, Dialog::ExtraSlot_RunType);
  QSpinBox *pclInterval = W<QSpinBox>(cl, Dialog::ExtraSlot_Interval);
  QSpinBox *pclOffset = W<QSpinBox>(cl, Dialog::ExtraSlot_Offset);
  QSlider *pclPriority = W<QSlider>(cl, Dialog::ExtraSlot_Priority);

  // Loop to periodic: 60 s, offset 0, priority 0, rows shown.
  pclRunType->setCurrentIndex(1);
  // The index change is handled before setCurrentIndex returns, so no event loop is needed before
  // checking.
  EXPECT_FALSE(pclInterval->isHidden());
  EXPECT_EQ(pclDialog->stAssign.ucRunType, AssignRunType_Periodic);
  EXPECT_EQ(pclDialog->stAssign.tPeriod, 60000);
  EXPECT_EQ(pclInterval->value(), 60);
  EXPECT_EQ(pclOffset->maximum(), 59);

  pclPriority->setValue(20);
  EXPECT_EQ(pclDialog->stAssign.ucPriority, 20);
  EXPECT_EQ(W<QLabel>(cl, Dialog::ExtraSlot_PriorityLabel)->text(), QStringLiteral("Priority Level: 20"));

  // The interval has to go first: at 60 s the offset field stops at 59 and would cut 1800 down.
  pclInterval->setValue(3600);
  pclOffset->setValue(1800);
  EXPECT_EQ(pclDialog->stAssign.tPeriodOffset, 1800000);
  EXPECT_EQ(pclOffset->maximum(), 3599);
  // A lower interval pulls the offset down to interval - 1 s.
  pclInterval->setValue(100);
  // The offset was 1800 s; with an interval of 100 s it may be 99 at most, hence 99000 ms in the
  // record and 99 in the field.
  EXPECT_EQ(pclDialog->stAssign.tPeriod, 100000);
  EXPECT_EQ(pclDialog->stAssign.tPeriodOffset, 99000);
  EXPECT_EQ(pclOffset->value(), 99);
  // An interval of 1 s forces the offset to 0.
  pclInterval->setValue(1);
  EXPECT_EQ(pclDialog->stAssign.tPeriodOffset, 0);
  EXPECT_EQ(pclOffset->value(), 0);

  // Again the interval before the offset, because at 1 s the offset field accepts only 0.
  pclInterval->setValue(600);
  pclOffset->setValue(30);
  pclDialog->Raw_Button_Ok();
  // Accepting closes the window but does not destroy the dialog, so the run type can still be
  // switched below.
  EXPECT_EQ(pclDialog->result(), QDialog::Accepted);
  EXPECT_EQ(pclDialog->stAssign.tPeriod, 600000);
  EXPECT_EQ(pclDialog->stAssign.tPeriodOffset, 30000);
  EXPECT_EQ(pclDialog->stAssign.ucPriority, 20);

  // Back to the loop: rows hidden, priority 0.
  pclRunType->setCurrentIndex(0);
  EXPECT_TRUE(pclInterval->isHidden());
  EXPECT_EQ(pclDialog->stAssign.ucPriority, 0);
  EXPECT_EQ(pclDialog->stAssign.ucRunType, AssignRunType_Loop);
}

// Ok must stop at the first field that fails, mark it and leave the dialog open; a corrected value
// must then go through without a second box.
TEST_F(RecordExtraTest, AFailedCheckShowsTheErrorAndStaysOpen)
{
  auto pclDialog = Open(Assign(), 4, 1);
  const Dialog &cl = *pclDialog;
  // A receiver beyond the count (as a caller could set programmatically).
  QSpinBox *pclReceiver = W<QSpinBox>(cl, Dialog::ExtraSlot_Receiver);
  // The field's own range would clamp 5 to the 4 receivers, and the check on Ok would have nothing
  // to find.
  pclReceiver->setRange(0, 10);
  pclReceiver->setValue(5);
  // Written to the record only, while the loss field still shows 0. Had Ok gone on past the
  // receiver, it would have replaced 777.
  pclDialog->stAssign.sLevelOffset = 777;
  pclDialog->Raw_Button_Ok();
  EXPECT_EQ(m_clMessages, QStringList{QStringLiteral("Please correct value!")});
  EXPECT_NE(pclDialog->result(), QDialog::Accepted);
  EXPECT_TRUE(pclDialog->isVisible());
  // The changed background role is the mark on the faulty field; it returns to Base after a
  // successful Ok.
  EXPECT_EQ(pclReceiver->backgroundRole(), QPalette::AlternateBase);
  EXPECT_EQ(pclDialog->stAssign.sLevelOffset, 777) << "later fields stay as they were";

  pclReceiver->setValue(2);
  pclDialog->Raw_Button_Ok();
  // Still the one message from the first attempt.
  EXPECT_EQ(m_clMessages.size(), 1);
  EXPECT_EQ(pclDialog->result(), QDialog::Accepted);
  EXPECT_EQ(pclReceiver->backgroundRole(), QPalette::Base);
  // Shown as 2, stored as index 1.
  EXPECT_EQ(pclDialog->stAssign.SdrReceiver, 1);
}

// Return in a field never throws away what was typed (Cancel is no
// default): the dialog stays open, and Ok then takes the values, in both
// languages.
TEST_F(RecordExtraTest, ReturnKeepsWhatWasTyped)
{
  for (const QLocale &clLocale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)})
  {
    SCOPED_TRACE(clLocale.name().toStdString());
    const QLocale clOld;
    // Before Open, because widgets take the default locale when they are created.
    QLocale::setDefault(clLocale);
    auto pclDialog = Open(Assign(), 1, 1);
    const Dialog &cl = *pclDialog;
    // finished is emitted whether a dialog is accepted or rejected, so an empty spy means that it
    // was not closed either way.
    QSignalSpy clFinished(pclDialog.get(), &QDialog::finished);
    // The buttons on screen, as the operator meets them (Return presses only
    // a shown one).
    auto *pclCancel = W<QPushButton>(cl, Dialog::ExtraSlot_Cancel);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return pclCancel->isVisible(); }, 30000));
    auto *pclLoss = W<QDoubleSpinBox>(cl, Dialog::ExtraSlot_Loss);
    pclLoss->setFocus();
    pclLoss->selectAll();
    // Typed with a comma in both passes: it must be read as 1.5 under the C locale too, whose
    // decimal sign is a point.
    QTest::keyClicks(pclLoss, QStringLiteral("1,5"));
    QTest::keyClick(pclLoss, Qt::Key_Return);
    EXPECT_TRUE(clFinished.isEmpty()) << "Return closed the dialog";
    EXPECT_EQ(pclLoss->value(), 1.5);
    // The interval sits on the second tab and its row appears only for a periodic job. Both steps
    // come before setFocus(), since a hidden field cannot take the focus.
    W<QTabWidget>(cl, Dialog::ExtraSlot_Tabs)->setCurrentIndex(1);
    W<QComboBox>(cl, Dialog::ExtraSlot_RunType)->setCurrentIndex(1);
    auto *pclInterval = W<QSpinBox>(cl, Dialog::ExtraSlot_Interval);
    pclInterval->setFocus();
    pclInterval->selectAll();
    QTest::keyClicks(pclInterval, QStringLiteral("30"));
    QTest::keyClick(pclInterval, Qt::Key_Return);
    EXPECT_TRUE(clFinished.isEmpty()) << "Return closed the dialog";
    // Return on a field in error does nothing either.
    pclInterval->selectAll();
    // Not a whole number, so the integer field cannot take it. Return must neither close the
    // dialog nor put an older value in place of the text.
    QTest::keyClicks(pclInterval, QStringLiteral("3,5"));
    QTest::keyClick(pclInterval, Qt::Key_Return);
    EXPECT_TRUE(clFinished.isEmpty()) << "Return closed the dialog";
    EXPECT_EQ(pclInterval->cleanText(), QStringLiteral("3,5")) << "the number as typed, before its unit";
    pclInterval->selectAll();
    // No Return this time: Ok itself has to take the 30 s just typed and store 30000.
    QTest::keyClicks(pclInterval, QStringLiteral("30"));
    pclDialog->Raw_Button_Ok();
    EXPECT_EQ(pclDialog->result(), QDialog::Accepted);
    EXPECT_EQ(pclDialog->stAssign.sLevelOffset, 150);
    // Compares only the schedule part of the run type, leaving other bits out.
    EXPECT_EQ(pclDialog->stAssign.ucRunType & AssignRunType_ScheduleMask, AssignRunType_Periodic);
    EXPECT_EQ(pclDialog->stAssign.tPeriod, 30000);
    // Restored at the end of each pass, so the next pass saves the original locale again and later
    // tests do not run in German.
    QLocale::setDefault(clOld);
  }
}

// Each number field shows the unit its label and tip name, in both languages
// (German from the catalogue the build ships); the unit changes nothing of
// the value shown, read on Ok or stored.
TEST_F(RecordExtraTest, NumberFieldsShowTheirUnit)
{
  // The expected units and numbers for the record from PeriodicAssign; it has to be periodic for
  // the interval and offset to carry these values.
  const struct
  {
    int iSlot;
    const char *pszEnglish; // the unit shown after the number
    const char *pszGerman;
    double dShown; // for the job handed in below
  } astFields[] = {
      {Dialog::ExtraSlot_Loss, " dB", " dB", 2.35},
      {Dialog::ExtraSlot_Interval, " s", " s", 3600},
      {Dialog::ExtraSlot_Offset, " s", " s", 1800},
  };
  const StructMonitorAssignRecord stAssign = PeriodicAssign();
  QTranslator clGerman;
  // Fatal, because without the catalogue the German pass would have nothing to check.
  ASSERT_TRUE(clGerman.load(QStringLiteral(ONDAVIS_BIN_DIR "/languages/Ondavis_de.qm")));
  for (const bool bGerman : {false, true})
  {
    SCOPED_TRACE(bGerman ? "German" : "English");
    if (bGerman)
    {
      // Installed before the dialog is built, so that its texts are looked up in German from the
      // start.
      ASSERT_TRUE(QCoreApplication::installTranslator(&clGerman));
    }
    auto pclDialog = Open(stAssign, 1, 1);
    // The title must differ from the English one in the German pass only. This catches a catalogue
    // that loads but does not translate the dialog.
    EXPECT_EQ(pclDialog->windowTitle() != QLatin1String("Extra settings"), bGerman) << "the dialog's language";
    for (const auto &stField : astFields)
    {
      SCOPED_TRACE(stField.iSlot);
      const QString clstrUnit = QString::fromUtf8(bGerman ? stField.pszGerman : stField.pszEnglish);
      // The common base class serves both kinds of field. Its text() includes the unit, but it has
      // no value(), hence the casts below.
      auto *pclBox = W<QAbstractSpinBox>(*pclDialog, stField.iSlot);
      ASSERT_NE(pclBox, nullptr);
      EXPECT_TRUE(pclBox->text().endsWith(clstrUnit)) << pclBox->text().toStdString();
      double dValue = 0.0;
      if (auto *pclDouble = qobject_cast<QDoubleSpinBox *>(pclBox))
        dValue = pclDouble->value();
      else if (auto *pclInt = qobject_cast<QSpinBox *>(pclBox))
        dValue = pclInt->value();
      EXPECT_DOUBLE_EQ(dValue, stField.dShown);
    }
    pclDialog->Raw_Button_Ok();
    EXPECT_EQ(pclDialog->result(), QDialog::Accepted);
    EXPECT_EQ(pclDialog->stAssign.sLevelOffset, 235);
    EXPECT_EQ(pclDialog->stAssign.tPeriod, 3600000);
    EXPECT_EQ(pclDialog->stAssign.tPeriodOffset, 1800000);
    EXPECT_EQ(pclDialog->stAssign.ucPriority, 12);
    // The dialog goes before the translator does, since removing a translator sends a language
    // change to the widgets still alive.
    pclDialog.reset();
    // Does nothing in the English pass, where the translator was not installed.
    QCoreApplication::removeTranslator(&clGerman);
  }
  EXPECT_TRUE(m_clMessages.isEmpty()) << m_clMessages.join(QLatin1Char('|')).toStdString();
}

// With ONDAVIS_SCREENSHOT_DIR set, both tabs are saved there as PNGs (for a
// look under Xvfb).
TEST_F(RecordExtraTest, Screenshots)
{
  const QString clstrDir = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
  if (clstrDir.isEmpty())
    GTEST_SKIP() << "ONDAVIS_SCREENSHOT_DIR not set";
  const StructMonitorAssignRecord stAssign = PeriodicAssign();
  // Counts above 1 bring the receiver and stream fields into the picture.
  auto pclDialog = Open(stAssign, 4, 2);
  auto *pclTabs = W<QTabWidget>(*pclDialog, Dialog::ExtraSlot_Tabs);
  for (int i = 0; i < pclTabs->count(); ++i)
  {
    pclTabs->setCurrentIndex(i);
    EXPECT_TRUE(WidgetPaintWait::Settle(pclDialog.get())); // laid out with the tab shown; the grab paints it
    // Tabs are numbered from 0 in the file names. save() returns false if the file cannot be
    // written, for example when the directory does not exist, and that fails the test.
    EXPECT_TRUE(pclDialog->grab().save(QStringLiteral("%1/record_extra_tab%2.png").arg(clstrDir).arg(i)));
  }
}
} // namespace
} // namespace record_extra_dialog_cpp
