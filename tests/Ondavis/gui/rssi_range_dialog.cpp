// The level-range dialog offscreen: limits from its fields, values held in
// range, Return in a spin box presses nothing, Escape rejects, the unit label.
#include "QDialog/DlgRssiRange.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace rssi_range_dialog_cpp
{

namespace
{
// Gives null when the slot holds no widget or one that is not a spin box, so callers check it or
// rely on an earlier check.
QSpinBox *Spin(const QDlgRssiRange &clDialog, int iSlot)
{
  return qobject_cast<QSpinBox *>(clDialog.Widget(iSlot));
}
// A slot without a label yields an empty string, so a comparison with the expected text fails
// instead of crashing.
QString Text(const QDlgRssiRange &clDialog, int iSlot)
{
  const auto *pclLabel = qobject_cast<QLabel *>(clDialog.Widget(iSlot));
  return pclLabel ? pclLabel->text() : QString();
}
} // namespace

TEST(RssiRangeDialog, LimitsComeFromTheFields)
{
  // The first three numbers go into the dialog's fields, the rest are what must come out;
  // iRangeMin is also the expected minimum of the range box.
  struct StructCase
  {
    const char *pszName;
    int iRangeMin;
    int iReference;
    int iRange;
    // In these rows the lowest reference rises with the smallest range: 10 gives -157 and 20 gives
    // -147, always 167 below it.
    int iReferenceLow; // expected spin box limits and values
    int iRangeHigh;
    int iShownReference;
    int iShownRange;
  };
  const StructCase astCase[] = {
      {"defaults", 10, -130, 60, -157, 254, -130, 60},
      {"as the view opens it", 20, -130, 60, -147, 254, -130, 60},
      {"range too large", 10, -130, 300, -157, 254, -130, 254},
      {"reference too high", 10, 120, 60, -157, 254, 87, 60},
      {"reference too low", 20, -166, 5, -147, 254, -147, 20},
  };
  for (const StructCase &st : astCase)
  {
    SCOPED_TRACE(st.pszName);
    QDlgRssiRange clDialog;
    // The defaults row leaves the fields untouched, so it checks the values the dialog is
    // constructed with.
    if (std::string(st.pszName) != "defaults")
    {
      clDialog.lRangeMin = st.iRangeMin;
      clDialog.lReferenceLevel = st.iReference;
      clDialog.lRange = st.iRange;
    }
    // The fields are filled before show(); limits and values are read only after it. A reference
    // of -166 with a range of 5 and a minimum of 20 must then show as -147 and 20.
    clDialog.show();
    ASSERT_NE(Spin(clDialog, QDlgRssiRange::RssiSlot_Reference), nullptr);
    QSpinBox &clReference = *Spin(clDialog, QDlgRssiRange::RssiSlot_Reference);
    QSpinBox &clRange = *Spin(clDialog, QDlgRssiRange::RssiSlot_Range);
    EXPECT_EQ(clReference.minimum(), st.iReferenceLow);
    EXPECT_EQ(clReference.maximum(), 87);
    EXPECT_EQ(clRange.minimum(), st.iRangeMin);
    EXPECT_EQ(clRange.maximum(), st.iRangeHigh);
    EXPECT_EQ(clReference.value(), st.iShownReference);
    EXPECT_EQ(clRange.value(), st.iShownRange);
    // Ok hands back what is shown.
    qobject_cast<QPushButton *>(clDialog.Widget(QDlgRssiRange::RssiSlot_Ok))->click();
    // click() runs the handler directly, so the result and the fields can be read at once.
    EXPECT_EQ(clDialog.result(), QDialog::Accepted);
    EXPECT_EQ(clDialog.lReferenceLevel, st.iShownReference);
    EXPECT_EQ(clDialog.lRange, st.iShownRange);
  }
}

TEST(RssiRangeDialog, ControlsTextsAndFocus)
{
  for (bool bDbm : {false, true})
  {
    QDlgRssiRange clDialog;
    clDialog.bUnitDbm = bDbm;
    clDialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&clDialog, 20000));
    EXPECT_EQ(Text(clDialog, QDlgRssiRange::RssiSlot_Title), QStringLiteral("Set the displayed RSSI range:"));
    EXPECT_EQ(Text(clDialog, QDlgRssiRange::RssiSlot_ReferenceUnit),
              bDbm ? QStringLiteral("[dBm]") : QStringLiteral("[dB]"));
    // The range is a difference between two levels, so its unit stays dB even when the reference
    // is in dBm.
    EXPECT_EQ(Text(clDialog, QDlgRssiRange::RssiSlot_RangeUnit), QStringLiteral("[dB]"));
    EXPECT_EQ(clDialog.windowTitle(), QStringLiteral("Displayed RSSI range"));
    // Ok is the default button, as in the other dialogs; Cancel never is.
    for (int iSlot : {QDlgRssiRange::RssiSlot_Ok, QDlgRssiRange::RssiSlot_Cancel})
    {
      const auto *pclButton = qobject_cast<QPushButton *>(clDialog.Widget(iSlot));
      ASSERT_NE(pclButton, nullptr);
      EXPECT_EQ(pclButton->isDefault(), iSlot == QDlgRssiRange::RssiSlot_Ok);
      // Qt makes buttons in a dialog autoDefault unless told otherwise; a focused Cancel would
      // then take over Return from Ok.
      EXPECT_EQ(pclButton->autoDefault(), iSlot == QDlgRssiRange::RssiSlot_Ok);
    }
    EXPECT_EQ(clDialog.Widget(9), nullptr);
    // The two spin boxes line up behind labels of one width.
    const auto *pclLabel1 = qobject_cast<QLabel *>(clDialog.Widget(QDlgRssiRange::RssiSlot_ReferenceLabel));
    const auto *pclLabel2 = qobject_cast<QLabel *>(clDialog.Widget(QDlgRssiRange::RssiSlot_RangeLabel));
    EXPECT_EQ(pclLabel1->minimumWidth(), pclLabel2->minimumWidth());
    // The common width comes from the reference label's text plus 5 pixels, so the range label has
    // to follow it.
    EXPECT_EQ(pclLabel1->minimumWidth(), pclLabel1->fontMetrics().boundingRect(pclLabel1->text()).width() + 5);
    EXPECT_EQ(Spin(clDialog, QDlgRssiRange::RssiSlot_Reference)->x(),
              Spin(clDialog, QDlgRssiRange::RssiSlot_Range)->x());
    // Focus arrives with window activation, which may come after the exposure, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor(
        [&]() { return QApplication::focusWidget() == clDialog.Widget(QDlgRssiRange::RssiSlot_Reference); }, 20000));
    // Only the dB pass saves a picture; the dBm pass would overwrite the same file.
    if (!bDbm && qEnvironmentVariableIsSet("ONDAVIS_DRAW_PNG_DIR"))
      clDialog.grab().save(qEnvironmentVariable("ONDAVIS_DRAW_PNG_DIR") + QStringLiteral("/rssi_range_dialog.png"));
  }
}

// Return presses Ok, which takes the values shown; on a field in error it
// presses nothing and the text stays; Escape rejects.
TEST(RssiRangeDialog, ReturnPressesOkUnlessAFieldIsInErrorEscapeRejects)
{
  for (int iSlot : {QDlgRssiRange::RssiSlot_Reference, QDlgRssiRange::RssiSlot_Range})
  {
    QDlgRssiRange clDialog;
    clDialog.lReferenceLevel = -100;
    clDialog.lRange = 50;
    clDialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&clDialog, 20000));
    QSpinBox *pclSpin = Spin(clDialog, iSlot);
    pclSpin->setFocus();
    // With everything selected, the typed keys replace the old value instead of adding to it.
    pclSpin->selectAll();
    // The spin box must let the comma in while typing and treat the text as an error only when
    // Return comes.
    QTest::keyClicks(pclSpin, QStringLiteral("1,5"));
    // Main-block Return and keypad Enter are separate key codes in Qt, so both are tried.
    for (const Qt::Key eKey : {Qt::Key_Return, Qt::Key_Enter})
    {
      QTest::keyClick(pclSpin, eKey);
      EXPECT_TRUE(clDialog.isVisible()) << iSlot;
      // 0 is also the value of QDialog::Rejected, so the visibility check above is what proves the
      // dialog stayed open.
      EXPECT_EQ(clDialog.result(), 0) << iSlot;
      EXPECT_EQ(pclSpin->text(), QStringLiteral("1,5"));
    }
    // Each wanted value lies one off its starting value (-100 to -99, 50 to 51), so handing back
    // the old one would fail.
    const int iWanted = iSlot == QDlgRssiRange::RssiSlot_Reference ? -99 : 51;
    pclSpin->selectAll();
    QTest::keyClicks(pclSpin, QString::number(iWanted));
    QTest::keyClick(pclSpin, Qt::Key_Return);
    EXPECT_FALSE(clDialog.isVisible()) << iSlot;
    EXPECT_EQ(clDialog.result(), QDialog::Accepted) << iSlot;
    EXPECT_EQ(iSlot == QDlgRssiRange::RssiSlot_Reference ? clDialog.lReferenceLevel : clDialog.lRange, iWanted);
  }
  QDlgRssiRange clDialog;
  clDialog.lReferenceLevel = -100;
  clDialog.lRange = 50;
  clDialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&clDialog, 20000));
  QSpinBox *pclRange = Spin(clDialog, QDlgRssiRange::RssiSlot_Range);
  // 55 differs from the field's 50, so a rejected dialog that still copied its values would show
  // up below.
  pclRange->setValue(55);
  QTest::keyClick(pclRange, Qt::Key_Escape);
  EXPECT_FALSE(clDialog.isVisible());
  EXPECT_EQ(clDialog.result(), QDialog::Rejected);
  // Rejected: the fields stay as filled.
  EXPECT_EQ(clDialog.lReferenceLevel, -100);
  EXPECT_EQ(clDialog.lRange, 50);
}
} // namespace rssi_range_dialog_cpp
