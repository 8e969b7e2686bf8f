// The range tool dialog offscreen: the checks of "Start" by table and through
// the controls, the duration presets, the start shifts and the limits of the
// start editor with the delayed pull-back, frequencies over the whole 64-bit
// range, the step list and where the focus goes.
#include "CDialogSeam.h"
#include "DrawXyTestSupport.h"
#include "QDialog/DlgMeasurementTool_Range.h"
#include "QWidget/HzSpinBox.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace range_tool_dialog_cpp
{

namespace
{
using Dlg = CDlgMeasurementTool_Range;

// Fixed UTC times in December 2026 keep the comparisons independent of the machine's time zone and
// daylight saving. The day matters only to spans that cross midnight.
QDateTime Utc(int iHour, int iMinute, int iSecond = 0, int iDay = 14)
{
  return QDateTime(QDate(2026, 12, iDay), QTime(iHour, iMinute, iSecond), QTimeZone::utc());
}

// The cast gives nullptr for an empty slot and also for a control of another class, so a non-null
// result confirms the type as well.
template <class T> T *Slot(const Dlg &clDialog, int iSlot)
{
  return qobject_cast<T *>(clDialog.Widget(iSlot));
}

QDateTimeEdit *StartEdit(const Dlg &clDialog)
{
  return Slot<QDateTimeEdit>(clDialog, Dlg::RangeSlot_StartTime);
}

// The message boxes the dialog shows, answered with OK.
class MessageLog
{
public:
  // The handler captures this and checks icon, title and buttons of each box as it appears, so a
  // wrong box fails the running test even if its text is not compared.
  MessageLog()
  {
    CDialogSeam::StructHandlers stHandlers;
    stHandlers.fnMessage = [this](QWidget *, QMessageBox::Icon eIcon, const QString &clstrTitle,
                                  const QString &clstrText, QMessageBox::StandardButtons eButtons)
    {
      EXPECT_EQ(eIcon, QMessageBox::Critical);
      EXPECT_EQ(clstrTitle, "Error");
      EXPECT_EQ(eButtons, QMessageBox::Ok);
      clTexts.append(clstrText);
      return QMessageBox::Ok;
    };
    stPrevious = CDialogSeam::Set_Handlers(stHandlers);
  }
  // The installed lambda points at this object, so the earlier handlers must be back before it
  // dies. The tests declare the log before the dialog, which therefore is destroyed first.
  ~MessageLog() { CDialogSeam::Set_Handlers(stPrevious); }
  // Texts in the order shown. The size matters too: an unchanged count after a click proves that
  // no further box appeared.
  QStringList clTexts;

private:
  CDialogSeam::StructHandlers stPrevious;
};

void Click(const Dlg &clDialog, int iSlot)
{
  // A failed ASSERT returns only from this helper. The failure is recorded, but the calling test
  // carries on with its next line.
  auto *pclButton = Slot<QPushButton>(clDialog, iSlot);
  ASSERT_NE(pclButton, nullptr) << "slot " << iSlot;
  pclButton->click();
}
} // namespace

TEST(RangeToolDialog, StartChecksInOrder)
{
  // An input that passes every check, with start above stop on purpose: the unchanged case must
  // come back swapped, as 90000000 and 100000000. Each case alters a copy of it.
  StructRangeToolInput stGood;
  stGood.clTimeRange = QTime(0, 10, 0);
  stGood.clStartTime = Utc(10, 0);
  stGood.lFrequencyMode = 1;
  stGood.clstrStart = "100000000";
  stGood.clstrStop = "90000000";
  stGood.ullFrequencyMin = 80000000;
  stGood.ullFrequencyMax = 120000000;
  struct StructCase
  {
    const char *pszName;
    // Often breaks several fields at once. The one message expected then shows which check runs
    // first.
    std::function<void(StructRangeToolInput &)> fnChange;
    const char *pszError; // empty: accepted
    quint64 ullStart;
    quint64 ullStop;
  };
  // Read together, the cases fix the order: duration valid, start time valid, both frequency texts
  // parsed, both compared with the record, equality, and last a duration of zero. Only whole
  // seconds count for that last check: 999 ms is refused as null and 1 s passes.
  // 18446744073709551616 is 2^64, one more than a quint64 can hold.
  const StructCase astCase[] = {
      {"ordered on the way out", [](StructRangeToolInput &) {}, "", 90000000, 100000000},
      {"invalid duration first",
       [](StructRangeToolInput &s)
       {
         // Three faults together; only the duration may be reported.
         s.clTimeRange = QTime();
         s.clStartTime = QDateTime();
         s.clstrStart.clear();
       },
       "Range is invalid!", 0, 0},
      {"invalid start time",
       [](StructRangeToolInput &s)
       {
         s.clStartTime = QDateTime();
         s.clstrStart.clear();
       },
       "Start time is invalid!", 0, 0},
      {"empty start frequency",
       [](StructRangeToolInput &s)
       {
         // Neither text is a number here, and the start is named first.
         s.clstrStart.clear();
         s.clstrStop = "x";
       },
       "Start frequency is invalid!", 0, 0},
      {"signed start frequency", [](StructRangeToolInput &s) { s.clstrStart = "-5"; }, "Start frequency is invalid!", 0,
       0},
      {"stop frequency no number",
       [](StructRangeToolInput &s)
       {
         // "9e7" would be 90000000 to a floating-point parser but is refused here. The start of 1
         // lies below the record, so the expected message also shows that both texts are parsed
         // before either is compared with the limits.
         s.clstrStop = "9e7";
         s.clstrStart = "1";
       },
       "Stop frequency is invalid!", 0, 0},
      {"stop beyond 64 bits", [](StructRangeToolInput &s) { s.clstrStop = "18446744073709551616"; },
       "Stop frequency is invalid!", 0, 0},
      {"start below the record",
       [](StructRangeToolInput &s)
       {
         // Both frequencies lie outside 80000000 to 120000000, start below and stop above, and the
         // start is the one named.
         s.clstrStart = "79999999";
         s.clstrStop = "130000000";
       },
       "Start frequency not in allowed range!", 0, 0},
      {"stop above the record", [](StructRangeToolInput &s) { s.clstrStop = "120000001"; },
       "Stop frequency not in allowed range!", 0, 0},
      {"bounds included",
       [](StructRangeToolInput &s)
       {
         s.clstrStart = "80000000";
         s.clstrStop = "120000000";
       },
       "", 80000000, 120000000},
      {"equal refused",
       [](StructRangeToolInput &s)
       {
         // The duration is zero as well, which would give "Range is null!". Expecting the equality
         // message places that check before the one for a null duration.
         s.clstrStop = "100000000";
         s.clTimeRange = QTime(0, 0);
       },
       "Equal frequency!", 0, 0},
      {"equal allowed",
       [](StructRangeToolInput &s)
       {
         s.clstrStop = "100000000";
         s.bAllowEqualFrequency = true;
       },
       "", 100000000, 100000000},
      {"centre invalid",
       [](StructRangeToolInput &s)
       {
         // In mode 2 clstrStart carries the centre frequency. The message names the centre, and
         // the unusable stop text plays no part.
         s.lFrequencyMode = 2;
         s.clstrStart = "";
         s.clstrStop = "x";
       },
       "Center-frequency is invalid!", 0, 0},
      {"centre outside",
       [](StructRangeToolInput &s)
       {
         s.lFrequencyMode = 2;
         s.clstrStart = "1";
       },
       "Center-frequency not in allowed range!", 0, 0},
      {"centre handed back as stop",
       [](StructRangeToolInput &s)
       {
         // The centre comes back in ullFrequencyStop with ullFrequencyStart set to 0. The "x" in
         // the stop text shows that it is ignored in this mode.
         s.lFrequencyMode = 2;
         s.clstrStop = "x";
       },
       "", 0, 100000000},
      {"time only ignores the editors",
       [](StructRangeToolInput &s)
       {
         // Mode 0 hands back 0 for both frequencies, so the marker 7 set below must be overwritten
         // even though no frequency is read.
         s.lFrequencyMode = 0;
         s.clstrStart = "x";
       },
       "", 0, 0},
      {"null duration last", [](StructRangeToolInput &s) { s.clTimeRange = QTime(0, 0, 0, 999); }, "Range is null!", 0,
       0},
      {"one second is enough", [](StructRangeToolInput &s) { s.clTimeRange = QTime(0, 0, 1); }, "", 90000000,
       100000000},
  };
  for (const StructCase &st : astCase)
  {
    SCOPED_TRACE(st.pszName);
    // A fresh copy for each case, so that no change carries over into the next one.
    StructRangeToolInput stInput = stGood;
    st.fnChange(stInput);
    StructRangeToolChoice stChoice;
    // A marker that no case expects as a result: it must survive a failure and be replaced on
    // success.
    stChoice.ullFrequencyStart = 7;
    EXPECT_EQ(Dlg::Raw_Check(stInput, stChoice), QString::fromLatin1(st.pszError));
    if (*st.pszError)
    {
      EXPECT_EQ(stChoice.ullFrequencyStart, 7u) << "nothing is handed back on a failure";
      continue;
    }
    EXPECT_EQ(stChoice.ullFrequencyStart, st.ullStart);
    EXPECT_EQ(stChoice.ullFrequencyStop, st.ullStop);
    EXPECT_EQ(stChoice.clTimeRange, stInput.clTimeRange);
    EXPECT_EQ(stChoice.clStartTime, stInput.clStartTime);
  }
}

TEST(RangeToolDialog, SpansAndStartLimits)
{
  // The span is in milliseconds: 5400000 is 90 minutes, and 86399999 is the last millisecond that
  // still fits in a day.
  EXPECT_EQ(Dlg::Raw_SpanToTime(0), QTime(0, 0));
  EXPECT_EQ(Dlg::Raw_SpanToTime(5400000), QTime(1, 30));
  EXPECT_EQ(Dlg::Raw_SpanToTime(86399999), QTime(23, 59, 59, 999));
  // A day or more is no time of day: the longest duration stands in.
  EXPECT_EQ(Dlg::Raw_SpanToTime(86400000), QTime(23, 59, 59));
  // Three days and 5 ms must not wrap round to 00:00:00.005, which would pass for a very short
  // duration.
  EXPECT_EQ(Dlg::Raw_SpanToTime(3 * 86400000LL + 5), QTime(23, 59, 59));
  EXPECT_EQ(Dlg::Raw_SpanToTime(-1), QTime(0, 0));

  struct StructCase
  {
    const char *pszName;
    QDateTime clFirst, clLast;
    bool bWidened;
    QDateTime clMin, clMax;
  };
  // Limits widen only if the span is shorter than an hour and its ends fall in different clock
  // hours. 10:50 to 11:10 lasts 20 minutes and crosses 11:00, so it grows to 10:00:00 to 11:59:59.
  // 10:05 to 10:55 stays within one hour, and 10:50 to 11:50 is exactly 60 minutes, so both are
  // kept as they are. Across midnight each end keeps its own date.
  const StructCase astCase[] = {
      {"under an hour across an hour", Utc(10, 50), Utc(11, 10), true, Utc(10, 0), Utc(11, 59, 59)},
      {"under an hour inside one", Utc(10, 5), Utc(10, 55), false, Utc(10, 5), Utc(10, 55)},
      {"an hour or more", Utc(10, 50), Utc(11, 50), false, Utc(10, 50), Utc(11, 50)},
      {"across midnight", Utc(23, 40, 0, 14), Utc(0, 20, 0, 15), true, Utc(23, 0, 0, 14), Utc(0, 59, 59, 15)},
      {"no data", QDateTime(), QDateTime(), false, QDateTime(), QDateTime()},
  };
  for (const StructCase &st : astCase)
  {
    SCOPED_TRACE(st.pszName);
    QDateTime clMin;
    QDateTime clMax;
    EXPECT_EQ(Dlg::Raw_StartLimits(st.clFirst, st.clLast, clMin, clMax), st.bWidened);
    EXPECT_EQ(clMin, st.clMin);
    EXPECT_EQ(clMax, st.clMax);
  }
}

TEST(RangeToolDialog, ControlsDurationPresetsAndShifts)
{
  Dlg clDialog;
  clDialog.clstrTitle = "Spectrum Power Min/Max hold";
  clDialog.clstrInfo = "Header";
  // A span of two hours is long enough that the editor gets these limits exactly, without
  // widening.
  clDialog.clDataStart = Utc(10, 0);
  clDialog.clDataEnd = Utc(12, 0);
  clDialog.clStartTime = Utc(10, 30);
  clDialog.show();
  EXPECT_EQ(clDialog.windowTitle(), "Spectrum Power Min/Max hold");
  EXPECT_EQ(Slot<QLabel>(clDialog, Dlg::RangeSlot_Info)->text(), "Header");
  // 32 controls; slot 32 stays empty.
  for (int i = 0; i < 32; ++i)
    EXPECT_NE(clDialog.Widget(i), nullptr) << "slot " << i;
  EXPECT_EQ(clDialog.Widget(32), nullptr);
  // Mode 0: labels, editors and step list hidden, the preset buttons shown.
  for (int i = Dlg::RangeSlot_StartLabel; i <= Dlg::RangeSlot_Step; ++i)
    EXPECT_TRUE(Slot<QWidget>(clDialog, i)->isHidden()) << "slot " << i;
  EXPECT_FALSE(Slot<QWidget>(clDialog, Dlg::RangeSlot_RecordRange)->isHidden());
  // No selected range was filled in, so its button is disabled. The focus test below fills one and
  // expects the button enabled.
  EXPECT_FALSE(Slot<QWidget>(clDialog, Dlg::RangeSlot_Selected)->isEnabled());
  EXPECT_EQ(Slot<QTimeEdit>(clDialog, Dlg::RangeSlot_Duration)->time(), QTime(0, 0));

  // The presets are not in rising order: 5m after 24h must give 00:05, so a click sets the
  // duration and does not add to it. "24h" gives 23:59, since a QTime cannot hold 24:00.
  const struct
  {
    int iSlot;
    const char *pszCaption;
    QTime clTime;
  } astPreset[] = {{8, "1m", QTime(0, 1)},
                   {11, "30m", QTime(0, 30)},
                   {13, "6h", QTime(6, 0)},
                   {15, "24h", QTime(23, 59)},
                   {9, "5m", QTime(0, 5)}};
  for (const auto &st : astPreset)
  {
    EXPECT_EQ(Slot<QPushButton>(clDialog, st.iSlot)->text(), st.pszCaption);
    Click(clDialog, st.iSlot);
    EXPECT_EQ(Slot<QTimeEdit>(clDialog, Dlg::RangeSlot_Duration)->time(), st.clTime) << st.pszCaption;
  }

  // Shifts: the start moves by the button's seconds and stops on a limit.
  QDateTimeEdit *pclStart = StartEdit(clDialog);
  EXPECT_EQ(pclStart->dateTime(), Utc(10, 30));
  EXPECT_EQ(pclStart->minimumDateTime(), Utc(10, 0));
  EXPECT_EQ(pclStart->maximumDateTime(), Utc(12, 0));
  // Each row starts from the result of the row before, so their order matters. From 10:30 an hour
  // gives 11:30 and a minute 11:31; the next hour would give 12:31 and stops at 12:00, where a day
  // more changes nothing. Back 30 minutes is 11:30, back a day stops at 10:00, then 10:30 and
  // 10:29.
  const struct
  {
    int iSlot;
    const char *pszCaption;
    QDateTime clAfter;
  } astShift[] = {{28, "1h ->", Utc(11, 30)},  {25, "1m ->", Utc(11, 31)}, {28, "1h ->", Utc(12, 0)},
                  {29, "1d ->", Utc(12, 0)},   {22, "<-30m", Utc(11, 30)}, {20, "<-1d", Utc(10, 0)},
                  {27, "30m ->", Utc(10, 30)}, {24, "<-1m", Utc(10, 29)}};
  for (const auto &st : astShift)
  {
    EXPECT_EQ(Slot<QPushButton>(clDialog, st.iSlot)->text(), st.pszCaption);
    Click(clDialog, st.iSlot);
    EXPECT_EQ(pclStart->dateTime(), st.clAfter) << st.pszCaption;
  }

  // New data limits from the document while open: exactly these.
  clDialog.Update_NewLocation_Time(3, Utc(9, 0).toMSecsSinceEpoch(), Utc(9, 30).toMSecsSinceEpoch());
  EXPECT_EQ(clDialog.clDataStart, Utc(9, 0));
  EXPECT_EQ(pclStart->minimumDateTime(), Utc(9, 0));
  EXPECT_EQ(pclStart->maximumDateTime(), Utc(9, 30));
  // The editor stood at 10:29, past the new end, so it is moved to the nearest limit.
  EXPECT_EQ(pclStart->dateTime(), Utc(9, 30));

  // Cancel leaves every field as filled.
  Click(clDialog, Dlg::RangeSlot_Cancel);
  EXPECT_EQ(clDialog.result(), QDialog::Rejected);
  EXPECT_FALSE(clDialog.clTimeRange.isValid());
  // The editor shows 09:30 by now while the field still holds 10:30: edits stay in the controls
  // unless the dialog is accepted.
  EXPECT_EQ(clDialog.clStartTime, Utc(10, 30));
}

TEST(RangeToolDialog, NoDataLimitsLeaveTheStartAlone)
{
  // Neither data limit is set, so there is nothing to stop on. Shifts by a minute or a day in
  // either direction must then do nothing.
  Dlg clDialog;
  clDialog.clStartTime = Utc(10, 30);
  clDialog.show();
  QDateTimeEdit *pclStart = StartEdit(clDialog);
  for (int iSlot : {20, 24, 25, 29})
  {
    Click(clDialog, iSlot);
    EXPECT_EQ(pclStart->dateTime(), Utc(10, 30));
  }
  // Called directly instead of waiting for the timer. Without data limits the check must not
  // replace the start with an invalid time.
  clDialog.Raw_CheckDateTime();
  EXPECT_EQ(pclStart->dateTime(), Utc(10, 30));
}

TEST(RangeToolDialog, ShortSpanWidensWhileTypingAndPullsBackLater)
{
  Dlg clDialog;
  // 20 minutes across 11:00, so the editor accepts 10:00:00 to 11:59:59. With the exact limits,
  // going from 10:55 to 11:05 by changing the hour first would pass through 11:55, which lies
  // after the data.
  clDialog.clDataStart = Utc(10, 50);
  clDialog.clDataEnd = Utc(11, 10);
  clDialog.clStartTime = Utc(10, 55);
  clDialog.show();
  QDateTimeEdit *pclStart = StartEdit(clDialog);
  EXPECT_EQ(pclStart->minimumDateTime(), Utc(10, 0));
  EXPECT_EQ(pclStart->maximumDateTime(), Utc(11, 59, 59));
  ASSERT_NE(clDialog.CheckTimer(), nullptr);
  // Filling the editor while the dialog opens must not count as a change that needs checking.
  EXPECT_FALSE(clDialog.CheckTimer()->isActive());

  // A start before the data is taken while typing and pulled back 3000 ms
  // after the last change.
  pclStart->setDateTime(Utc(10, 20));
  EXPECT_EQ(pclStart->dateTime(), Utc(10, 20));
  EXPECT_TRUE(clDialog.CheckTimer()->isActive());
  EXPECT_EQ(clDialog.CheckTimer()->interval(), 3000);
  // Runs the event loop until the real timer has fired. The 30 s are only an upper bound for slow
  // machines; the wait ends as soon as the value matches.
  QTRY_COMPARE_WITH_TIMEOUT(pclStart->dateTime(), Utc(10, 50), 30000);
  // The pull-back itself changes the editor, yet it must not leave the timer running again.
  EXPECT_FALSE(clDialog.CheckTimer()->isActive());

  // After the data: pulled back at once when editing finishes.
  pclStart->setDateTime(Utc(11, 45));
  EXPECT_EQ(pclStart->dateTime(), Utc(11, 45));
  // Emitted by hand, so the test needs neither keyboard nor focus. The delayed check must not stay
  // pending afterwards, as the timer test below confirms.
  emit pclStart->editingFinished();
  EXPECT_EQ(pclStart->dateTime(), Utc(11, 10));
  EXPECT_FALSE(clDialog.CheckTimer()->isActive());

  // A span inside one hour: exact limits and no delayed check.
  Dlg clInside;
  clInside.clDataStart = Utc(10, 5);
  clInside.clDataEnd = Utc(10, 55);
  clInside.clStartTime = Utc(10, 30);
  clInside.show();
  EXPECT_EQ(StartEdit(clInside)->minimumDateTime(), Utc(10, 5));
  EXPECT_EQ(StartEdit(clInside)->maximumDateTime(), Utc(10, 55));
  StartEdit(clInside)->setDateTime(Utc(10, 40));
  EXPECT_FALSE(clInside.CheckTimer()->isActive());
}

TEST(RangeToolDialog, StartReportsErrorsAndHandsBackOrderedFrequencies)
{
  MessageLog clLog;
  Dlg clDialog;
  clDialog.lFrequencyMode = 1;
  clDialog.ullFrequencyMin = 80000000;
  clDialog.ullFrequencyMax = 120000000;
  // Start and stop are equal so that the first press of Start fails on that check, although the
  // duration is still zero too.
  clDialog.ullFrequencyStart = 100000000;
  clDialog.ullFrequencyStop = 100000000;
  clDialog.clDataStart = Utc(8, 0);
  clDialog.clDataEnd = Utc(12, 0);
  clDialog.clStartTime = Utc(9, 0);
  clDialog.show();
  EXPECT_EQ(Slot<QLabel>(clDialog, Dlg::RangeSlot_StartLabel)->text(), "Start frequency");
  EXPECT_EQ(Slot<QLabel>(clDialog, Dlg::RangeSlot_StopLabel)->text(), "Stop frequency");
  auto *pclStartHz = Slot<QHzSpinBox>(clDialog, Dlg::RangeSlot_Start);
  auto *pclStopHz = Slot<QHzSpinBox>(clDialog, Dlg::RangeSlot_Stop);
  ASSERT_NE(pclStartHz, nullptr);
  ASSERT_NE(pclStopHz, nullptr);
  EXPECT_EQ(pclStartHz->value(), 100000000u);

  Click(clDialog, Dlg::RangeSlot_Ok);
  // ASSERT and not EXPECT, because last() on an empty list is not allowed.
  ASSERT_EQ(clLog.clTexts.size(), 1);
  EXPECT_EQ(clLog.clTexts.last(), "Equal frequency!");
  EXPECT_TRUE(clDialog.isVisible());

  // Ctrl+A selects the old text, so the digits typed next replace it instead of being added to it.
  QTest::keyClick(pclStopHz, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(pclStopHz, "90000000");
  EXPECT_EQ(pclStopHz->value(), 90000000u);
  Click(clDialog, Dlg::RangeSlot_Ok);
  ASSERT_EQ(clLog.clTexts.size(), 2);
  // The frequencies pass now, which lets the check of the untouched duration of 00:00 come to
  // light.
  EXPECT_EQ(clLog.clTexts.last(), "Range is null!");
  EXPECT_FALSE(clDialog.clTimeRange.isValid()) << "nothing stored before every check passed";

  Click(clDialog, 10); // "10m"
  Click(clDialog, Dlg::RangeSlot_Ok);
  EXPECT_EQ(clLog.clTexts.size(), 2);
  EXPECT_EQ(clDialog.result(), QDialog::Accepted);
  // The editors hold 100000000 as start and 90000000 as stop; the fields receive them in rising
  // order.
  EXPECT_EQ(clDialog.ullFrequencyStart, 90000000u);
  EXPECT_EQ(clDialog.ullFrequencyStop, 100000000u);
  EXPECT_EQ(clDialog.clTimeRange, QTime(0, 10));
  EXPECT_EQ(clDialog.clStartTime, Utc(9, 0));
}

TEST(RangeToolDialog, GigahertzRecordIsShownAndReturnedExactly)
{
  Dlg clDialog;
  clDialog.lFrequencyMode = 1;
  // All frequencies here exceed 4294967295, so a 32-bit step anywhere between field, editor and
  // result would show up as a wrong number.
  clDialog.ullFrequencyMin = 5000000000ULL;
  clDialog.ullFrequencyMax = 6000000000ULL;
  clDialog.ullFrequencyStart = 5123456789ULL;
  clDialog.ullFrequencyStop = 7000000000ULL; // beyond the record: shown as its top
  clDialog.clTimeRange = QTime(0, 5);
  clDialog.clStartTime = Utc(9, 0);
  clDialog.show();
  auto *pclStartHz = Slot<QHzSpinBox>(clDialog, Dlg::RangeSlot_Start);
  auto *pclStopHz = Slot<QHzSpinBox>(clDialog, Dlg::RangeSlot_Stop);
  EXPECT_EQ(pclStartHz->minimum(), 5000000000ULL);
  EXPECT_EQ(pclStartHz->maximum(), 6000000000ULL);
  EXPECT_EQ(pclStopHz->minimum(), 5000000000ULL);
  EXPECT_EQ(pclStartHz->text(), "5123456789");
  EXPECT_EQ(pclStopHz->text(), "6000000000");
  DrawXyTest_Keep(clDialog.grab().toImage(), QStringLiteral("range_tool_dialog"));

  // "25000" steps both editors.
  auto *pclStep = Slot<QComboBox>(clDialog, Dlg::RangeSlot_Step);
  EXPECT_EQ(pclStep->count(), 12);
  EXPECT_EQ(pclStep->currentText(), "1000");
  EXPECT_EQ(pclStartHz->singleStep(), 1000u);
  pclStep->setCurrentIndex(pclStep->findText("25000"));
  EXPECT_EQ(pclStartHz->singleStep(), 25000u);
  EXPECT_EQ(pclStopHz->singleStep(), 25000u);
  // Two steps of 25000 add 50000: 5123456789 becomes 5123506789.
  pclStartHz->stepBy(2);
  EXPECT_EQ(pclStartHz->value(), 5123506789ULL);
  pclStopHz->stepBy(-1);
  EXPECT_EQ(pclStopHz->value(), 5999975000ULL);
  // 5999975000 plus 75000 would be 6000050000, which is beyond the record.
  pclStopHz->stepBy(3);
  EXPECT_EQ(pclStopHz->value(), 6000000000ULL) << "a step stops at the top";

  Click(clDialog, Dlg::RangeSlot_RecordRange);
  EXPECT_EQ(pclStartHz->value(), 5000000000ULL);
  EXPECT_EQ(pclStopHz->value(), 6000000000ULL);
  Click(clDialog, Dlg::RangeSlot_Ok);
  ASSERT_EQ(clDialog.result(), QDialog::Accepted);
  EXPECT_EQ(clDialog.ullFrequencyStart, 5000000000ULL);
  EXPECT_EQ(clDialog.ullFrequencyStop, 6000000000ULL);
}

TEST(RangeToolDialog, HzEditorCoversTheWholeUnsigned64BitRange)
{
  QHzSpinBox clBox;
  // 18446744073709551615, the largest quint64. It is out of reach for a signed 64-bit value, and a
  // double could not tell it from its neighbours.
  constexpr quint64 Top = ~quint64(0);
  clBox.setRange(0, Top);
  clBox.setValue(Top - 1);
  EXPECT_EQ(clBox.text(), "18446744073709551614");
  clBox.setSingleStep(25000);
  // In plain unsigned arithmetic Top - 1 plus 25000 wraps round to 24998; the box has to stop at
  // Top.
  clBox.stepBy(1);
  EXPECT_EQ(clBox.value(), Top);
  clBox.stepBy(-1);
  EXPECT_EQ(clBox.value(), Top - 25000);
  // The same at the lower end: 3 minus 25000 would wrap to a huge value, so the step must end at
  // 0.
  clBox.setValue(3);
  clBox.stepBy(-1);
  EXPECT_EQ(clBox.value(), 0u);
  // Here the product of step and count overflows before anything is added: Top times 1000 wraps to
  // Top - 999. A limit applied only to the sum would miss that.
  clBox.setSingleStep(Top);
  clBox.stepBy(1000);
  EXPECT_EQ(clBox.value(), Top) << "an overflowing step saturates";

  // 2^64, one above the top of the range that is still set here. validate() takes text and cursor
  // position by reference, hence the variables.
  QString clstrText = "18446744073709551616";
  int iPos = 0;
  EXPECT_EQ(clBox.validate(clstrText, iPos), QValidator::Invalid);
  clstrText = "12a";
  EXPECT_EQ(clBox.validate(clstrText, iPos), QValidator::Invalid);
  clBox.setRange(5000000000ULL, 6000000000ULL);
  clstrText = "5";
  EXPECT_EQ(clBox.validate(clstrText, iPos), QValidator::Intermediate) << "typing towards the range";
  // More digits only make the number larger, so a text above the maximum can never become valid,
  // unlike the "5" before it.
  clstrText = "6000000001";
  EXPECT_EQ(clBox.validate(clstrText, iPos), QValidator::Invalid);
  clstrText = "5500000000";
  EXPECT_EQ(clBox.validate(clstrText, iPos), QValidator::Acceptable);
}

TEST(RangeToolDialog, FocusGoesToSelectedWhenTheRangeIsTheSelection)
{
  for (bool bSelected : {true, false})
  {
    SCOPED_TRACE(bSelected);
    Dlg clDialog;
    clDialog.lFrequencyMode = 1;
    clDialog.ullFrequencyMin = 80000000;
    clDialog.ullFrequencyMax = 120000000;
    clDialog.ullSelectedStart = 90000000;
    clDialog.ullSelectedStop = 95000000;
    clDialog.ullFrequencyStart = 90000000;
    // In the second round the stop differs from the selection by 1 MHz. That is enough for the
    // focus to go to the record range button instead.
    clDialog.ullFrequencyStop = bSelected ? 95000000 : 96000000;
    clDialog.show();
    QApplication::setActiveWindow(&clDialog);
    EXPECT_TRUE(Slot<QWidget>(clDialog, Dlg::RangeSlot_Selected)->isEnabled());
    QWidget *pclExpected = Slot<QWidget>(clDialog, bSelected ? Dlg::RangeSlot_Selected : Dlg::RangeSlot_RecordRange);
    QTRY_COMPARE_WITH_TIMEOUT(clDialog.focusWidget(), pclExpected, 20000);

    // Moves the editors to 80000000 and 120000000 first. Otherwise the next click would prove
    // nothing in the round where they already hold the selection.
    Click(clDialog, Dlg::RangeSlot_RecordRange);
    Click(clDialog, Dlg::RangeSlot_Selected);
    EXPECT_EQ(Slot<QHzSpinBox>(clDialog, Dlg::RangeSlot_Start)->value(), 90000000u);
    EXPECT_EQ(Slot<QHzSpinBox>(clDialog, Dlg::RangeSlot_Stop)->value(), 95000000u);
  }
}

TEST(RangeToolDialog, CentreModeShowsOneEditor)
{
  Dlg clDialog;
  clDialog.lFrequencyMode = 2;
  clDialog.ullFrequencyMin = 80000000;
  clDialog.ullFrequencyMax = 120000000;
  // The centre goes in through ullFrequencyStart but comes back in ullFrequencyStop, with the
  // start set to 0. A caller has to read the other field after accepting.
  clDialog.ullFrequencyStart = 100000000;
  clDialog.clTimeRange = QTime(0, 1);
  clDialog.clStartTime = Utc(9, 0);
  clDialog.show();
  EXPECT_EQ(Slot<QLabel>(clDialog, Dlg::RangeSlot_StartLabel)->text(), "Center frequency");
  EXPECT_FALSE(Slot<QWidget>(clDialog, Dlg::RangeSlot_Start)->isHidden());
  EXPECT_TRUE(Slot<QWidget>(clDialog, Dlg::RangeSlot_StopLabel)->isHidden());
  EXPECT_TRUE(Slot<QWidget>(clDialog, Dlg::RangeSlot_Stop)->isHidden());
  Click(clDialog, Dlg::RangeSlot_Ok);
  ASSERT_EQ(clDialog.result(), QDialog::Accepted);
  EXPECT_EQ(clDialog.ullFrequencyStart, 0u);
  EXPECT_EQ(clDialog.ullFrequencyStop, 100000000u);
}
// A frequency that is no whole Hz ("96000000,5", either mark, both
// languages), or an emptied field, stays as typed in the error colour when
// the field is left, is refused by Start with the field focused, and is
// never rounded into another frequency. Both fields show their unit.
TEST(RangeToolDialog, AFrequencyThatIsNoWholeHzIsRefusedAsTyped)
{
  for (const QLocale &clLocale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)})
  {
    // A default-constructed QLocale takes the current default, kept here so that it can be
    // restored after each round. German uses a decimal comma and the C locale a point, so each
    // mark is typed once as the native one and once as the foreign one.
    const QLocale clOld;
    QLocale::setDefault(clLocale);
    for (const int iSlot : {int(Dlg::RangeSlot_Start), int(Dlg::RangeSlot_Stop)})
      for (const char *pszTyped : {"96000000,5", "96000000.5", ""})
      {
        SCOPED_TRACE((clLocale.name() + QStringLiteral(" slot %1: \"%2\"").arg(iSlot).arg(QLatin1String(pszTyped)))
                         .toStdString());
        MessageLog clLog;
        Dlg clDialog;
        clDialog.lFrequencyMode = 1;
        clDialog.ullFrequencyMin = 80000000;
        clDialog.ullFrequencyMax = 120000000;
        clDialog.ullFrequencyStart = 88000000;
        clDialog.ullFrequencyStop = 108000000;
        clDialog.clDataStart = Utc(8, 0);
        clDialog.clDataEnd = Utc(12, 0);
        clDialog.clStartTime = Utc(9, 0);
        clDialog.clTimeRange = QTime(0, 10);
        clDialog.show();
        // The unit beside each field, once the dialog is laid out on screen.
        for (const int iField : {int(Dlg::RangeSlot_Start), int(Dlg::RangeSlot_Stop)})
        {
          QWidget *pclField = Slot<QWidget>(clDialog, iField);
          // Looks for a visible "Hz" label to the right of the field whose vertical centre is less
          // than 10 pixels away. geometry() is relative to the parent, so the comparison relies on
          // label and field sharing one.
          const auto fnUnit = [&]()
          {
            for (QLabel *pclLabel : clDialog.findChildren<QLabel *>())
              if (pclLabel->text() == QLatin1String("Hz") && pclLabel->isVisible() && pclField->isVisible() &&
                  std::abs(pclLabel->geometry().center().y() - pclField->geometry().center().y()) < 10 &&
                  pclLabel->x() > pclField->geometry().right())
                return true;
            return false;
          };
          // Events are processed between the attempts, which gives the layout time to settle.
          EXPECT_TRUE(QTest::qWaitFor(fnUnit, 30000)) << "no unit beside slot " << iField;
        }
        auto *pclHz = Slot<QHzSpinBox>(clDialog, iSlot);
        ASSERT_NE(pclHz, nullptr);
        const quint64 ullBefore = pclHz->value();
        pclHz->setFocus();
        QTest::keyClick(pclHz, Qt::Key_A, Qt::ControlModifier);
        if (*pszTyped == 0)
          QTest::keyClick(pclHz, Qt::Key_Backspace);
        else
          QTest::keyClicks(pclHz, QLatin1String(pszTyped));
        const QString clstrTyped = pclHz->text();
        // The mark must arrive in the text. If it were swallowed, "96000000,5" would turn into
        // 960000005, ten times the frequency.
        EXPECT_EQ(clstrTyped, QLatin1String(pszTyped));
        // Leaving the field, then Return in it: kept, nothing pressed.
        QFocusEvent clLeave(QEvent::FocusOut, Qt::TabFocusReason);
        // Sent straight to the editor, so its handling of a lost focus runs without depending on
        // the window system.
        QCoreApplication::sendEvent(pclHz, &clLeave);
        EXPECT_EQ(pclHz->text(), clstrTyped) << "the text was replaced";
        EXPECT_FALSE(pclHz->hasAcceptableInput());
        const QLineEdit *pclEdit = pclHz->findChild<QLineEdit *>();
        ASSERT_NE(pclEdit, nullptr);
        EXPECT_EQ(pclEdit->palette().color(QPalette::Text), QColor(Qt::red));
        pclHz->setFocus();
        // In a dialog Return can press the default button, which must not accept the range while
        // the text is unusable.
        QTest::keyClick(pclHz, Qt::Key_Return);
        EXPECT_NE(clDialog.result(), QDialog::Accepted);
        Click(clDialog, Dlg::RangeSlot_Ok);
        EXPECT_NE(clDialog.result(), QDialog::Accepted) << "Start took " << clstrTyped.toStdString();
        // The focus may be reported on the spin box or on the line edit inside it; both count.
        EXPECT_EQ(clDialog.focusWidget() == pclHz || clDialog.focusWidget()->parentWidget() == pclHz, true);
        EXPECT_EQ(pclHz->text(), clstrTyped);
        EXPECT_EQ(clDialog.ullFrequencyStart, 88000000u);
        EXPECT_EQ(clDialog.ullFrequencyStop, 108000000u);
        // For the start field the bound is 96000000, for the stop field its old value 108000000.
        // The value may stay as it was or drop the fraction, but 96000001 in the start field would
        // fail.
        EXPECT_LE(pclHz->value(), std::max<quint64>(ullBefore, 96000000u)) << "rounded up";
        // Mended: Start takes it.
        QTest::keyClick(pclHz, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(pclHz, QStringLiteral("96000000"));
        EXPECT_TRUE(pclHz->hasAcceptableInput());
        EXPECT_NE(pclEdit->palette().color(QPalette::Text), QColor(Qt::red));
        Click(clDialog, Dlg::RangeSlot_Ok);
        EXPECT_EQ(clDialog.result(), QDialog::Accepted) << clLog.clTexts.join(QLatin1Char('|')).toStdString();
        // 96000000 lies above the start of 88000000 and below the stop of 108000000, so nothing is
        // swapped and the number comes back in the field it was typed into.
        EXPECT_EQ(iSlot == Dlg::RangeSlot_Start ? clDialog.ullFrequencyStart : clDialog.ullFrequencyStop, 96000000u);
      }
    QLocale::setDefault(clOld);
  }
}

} // namespace range_tool_dialog_cpp
