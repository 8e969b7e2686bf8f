// The job editor's frequency field, set up as the job editor sets it, in the
// shown languages C, English and German (decimal comma); the number never
// shows group separators, and it follows a switch of the shown language.
#include "QWidget/FrequencySpinBox.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace frequency_spin_box_cpp
{

namespace
{
struct StructLocaleCase
{
  const char *pszName;
  QLocale clLocale;
};

// The box made while clLocale is the shown language.
std::unique_ptr<QFrequencySpinBox> MakeSpinBox(const QLocale &clLocale, double dValue)
{
  QLocale::setDefault(clLocale);
  auto pclSpin = std::make_unique<QFrequencySpinBox>();
  pclSpin->setDecimals(6);
  pclSpin->setRange(0.0, 100000.0);
  pclSpin->setSuffix(QStringLiteral("MHz"));
  pclSpin->setGroupSeparatorShown(false);
  pclSpin->setWrapping(false);
  pclSpin->setValue(dValue);
  pclSpin->show();
  return pclSpin;
}

QLineEdit *Edit(QFrequencySpinBox &clSpin)
{
  return clSpin.findChild<QLineEdit *>();
}

// The text as this language shows a value: its decimal mark, no grouping.
QString Grouped(const QLocale &clLocale, const char *pszCText)
{
  QLocale clShown = clLocale;
  clShown.setNumberOptions(QLocale::OmitGroupSeparator);
  return clShown.toString(QString::fromLatin1(pszCText).toDouble(), 'f', 6) + QStringLiteral("MHz");
}

class FrequencySpinBoxTest : public ::testing::TestWithParam<StructLocaleCase>
{
protected:
  void TearDown() override { QLocale::setDefault(m_clOld); }
  const QLocale m_clOld;
};

TEST_P(FrequencySpinBoxTest, SnapsOnceToTheNearestRasterPointHalfGoingUp)
{
  struct StructCase
  {
    qlonglong llRaster;
    double dValue;
    double dExpected;
  };
  const StructCase astCases[] = {
      {12500, 100.006000, 100.000000}, {12500, 100.006250, 100.012500},
      {12500, 100.012499, 100.012500}, {3, 0.000001, 0.000003},
      {3, 0.000002, 0.000003},         {3, 0.000004, 0.000006}, // a remainder of the truncated half goes up
      {1000000, 99999.6, 100000.0},    {12500, 100.0125, 100.0125},
      {0, 100.006, 100.006},           {-5, 100.006, 100.006},
  };
  for (const StructCase &stCase : astCases)
  {
    SCOPED_TRACE(testing::Message() << "raster " << stCase.llRaster << " value " << stCase.dValue);
    auto pclSpin = MakeSpinBox(GetParam().clLocale, stCase.dValue);
    QSignalSpy clChanged(pclSpin.get(), &QDoubleSpinBox::valueChanged);
    pclSpin->setSnapToRaster(stCase.llRaster);
    EXPECT_DOUBLE_EQ(pclSpin->value(), stCase.dExpected);
    EXPECT_EQ(pclSpin->SnapRaster(), stCase.llRaster);
    // A value already on the raster (or no raster) emits nothing.
    EXPECT_EQ(clChanged.count(), stCase.dValue == stCase.dExpected ? 0 : 1);
  }
}

TEST_P(FrequencySpinBoxTest, StepsTheDigitRightOfTheCursorAndKeepsTheCursor)
{
  const QLocale &clLocale = GetParam().clLocale;
  struct StructCase
  {
    double dValue;
    int iCursor;
    qlonglong llRaster;
    int iSteps;
    double dExpected;
  };
  const StructCase astCases[] = {
      {392.5, 0, 0, 1, 492.5},        // before the 3: 100 MHz
      {392.5, 4, 0, 1, 392.6},        // between the point and the 5: 0.1 MHz
      {392.5, 5, 0, 1, 392.51},       // between the 5 and the next 0: 0.01 MHz
      {392.5, 9, 0, 1, 392.500001},   // before the last 0: 1 Hz
      {392.5, 10, 0, 1, 392.6},       // before the suffix: the default 0.1 MHz
      {392.5, 13, 0, -1, 392.4},      // after the suffix: the default too
      {392.5, 9, 12500, 1, 392.5125}, // 1 Hz digit with a raster: the raster
      {392.5, 9, 12500, -2, 392.475}, // and downwards
      {392.5, 0, 0, 3, 692.5},        // several steps at once
      {99950.0, 0, 0, 1, 100000.0},   // stops at the maximum
      {50.0, 0, 0, -6, 0.0},          // and at the minimum (10 MHz steps)
  };
  for (const StructCase &stCase : astCases)
  {
    SCOPED_TRACE(testing::Message() << "value " << stCase.dValue << " cursor " << stCase.iCursor);
    auto pclSpin = MakeSpinBox(clLocale, stCase.dValue);
    pclSpin->setSnapToRaster(stCase.llRaster);
    QLineEdit *pclEdit = Edit(*pclSpin);
    ASSERT_NE(pclEdit, nullptr);
    pclEdit->setCursorPosition(stCase.iCursor);
    pclSpin->stepBy(stCase.iSteps);
    EXPECT_NEAR(pclSpin->value(), stCase.dExpected, 1e-7);
    EXPECT_EQ(pclEdit->cursorPosition(), stCase.iCursor);
    // The text grew or shrank at the range ends: the place is kept, not the digit.
    if (stCase.dExpected == 100000.0)
    {
      EXPECT_EQ(pclEdit->text(), Grouped(clLocale, "100000"));
    }
    // Repeated steps change the same place.
    if (stCase.iCursor == 5)
    {
      pclSpin->stepBy(1);
      EXPECT_NEAR(pclSpin->value(), 392.52, 1e-7);
    }
  }
}

TEST_P(FrequencySpinBoxTest, TheThousandsDigitStepsAThousand)
{
  const QLocale &clLocale = GetParam().clLocale;
  auto pclSpin = MakeSpinBox(clLocale, 1392.5);
  QLineEdit *pclEdit = Edit(*pclSpin);
  ASSERT_NE(pclEdit, nullptr);
  EXPECT_EQ(pclEdit->text(), Grouped(clLocale, "1392.5"));
  pclEdit->setCursorPosition(0);
  pclSpin->stepBy(1);
  EXPECT_DOUBLE_EQ(pclSpin->value(), 2392.5);
  EXPECT_EQ(pclEdit->cursorPosition(), 0);
}

TEST_P(FrequencySpinBoxTest, TypedDigitsOverwriteAndTheTextIsReformatted)
{
  const QLocale &clLocale = GetParam().clLocale;
  struct StructCase
  {
    const char *pszWhat;
    int iCursor;
    Qt::Key eKey;
    char cChar;
    const char *pszText; // C form of the expected value
  };
  const StructCase astCases[] = {
      {"7 after 392.5 replaces the 0", 5, Qt::Key_7, '7', "392.57"},
      {"Delete on the 5 moves the zeros left", 4, Qt::Key_Delete, 0, "392.0"},
      {"Backspace after the 5 the same", 5, Qt::Key_Backspace, 0, "392.0"},
      {"1 in front is inserted, not grouped", 0, Qt::Key_1, '1', "1392.5"},
      {"9 on the 1 Hz place replaces it", 9, Qt::Key_9, '9', "392.500009"},
  };
  for (const StructCase &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszWhat);
    auto pclSpin = MakeSpinBox(clLocale, 392.5);
    QLineEdit *pclEdit = Edit(*pclSpin);
    ASSERT_NE(pclEdit, nullptr);
    pclEdit->setFocus();
    pclEdit->setCursorPosition(stCase.iCursor);
    if (stCase.cChar != 0)
      QTest::keyClick(pclEdit, stCase.eKey, Qt::NoModifier);
    else
      QTest::keyClick(pclEdit, stCase.eKey);
    EXPECT_EQ(pclEdit->text(), Grouped(clLocale, stCase.pszText));
    EXPECT_NEAR(pclSpin->value(), QString::fromLatin1(stCase.pszText).toDouble(), 1e-7);
  }
}

// A text with a second decimal mark, or a group mark in a number that has
// one (no field groups digits), is no frequency: typed as the operator
// types, it stays as typed and in error, and the value stays the last one
// taken, never a number made of the digits with one mark dropped.
TEST_P(FrequencySpinBoxTest, ASecondMarkIsKeptInError)
{
  const QLocale &clLocale = GetParam().clLocale;
  for (const char *pszTyped : {"100,2,5", "100.200.5", "1,2,3", "1.000,5", "1,000.5", "100,,5", "7..5"})
  {
    SCOPED_TRACE(pszTyped);
    auto pclSpin = MakeSpinBox(clLocale, 392.5);
    QLineEdit *pclEdit = Edit(*pclSpin);
    ASSERT_NE(pclEdit, nullptr);
    pclSpin->setFocus();
    pclSpin->selectAll();
    QTest::keyClicks(pclSpin.get(), QString::fromLatin1(pszTyped));
    const QString clstrNumber = pclSpin->text().remove(QStringLiteral("MHz"));
    EXPECT_GE(clstrNumber.count(QLatin1Char(',')) + clstrNumber.count(QLatin1Char('.')), 2)
        << "a mark was dropped: " << pclSpin->text().toStdString();
    EXPECT_TRUE(pclSpin->Raw_InError()) << pclSpin->text().toStdString();
    EXPECT_EQ(pclEdit->palette().color(QPalette::Text), QColor(Qt::red));
    // The value is the last one a text gave, not the digits read anew.
    const QString clstrDigits = QString::fromLatin1(pszTyped).remove(QLatin1Char(',')).remove(QLatin1Char('.'));
    for (int iMark = 1; iMark < clstrDigits.size(); ++iMark)
      EXPECT_NE(pclSpin->value(), (clstrDigits.left(iMark) + QLatin1Char('.') + clstrDigits.mid(iMark)).toDouble());
    // Kept when the edit ends.
    const QString clstrShown = pclSpin->text();
    QFocusEvent clLeave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(pclSpin.get(), &clLeave);
    EXPECT_EQ(pclSpin->text(), clstrShown);
    EXPECT_TRUE(pclSpin->Raw_InError());
    // One mark again: a frequency.
    pclSpin->selectAll();
    QTest::keyClicks(pclSpin.get(), QStringLiteral("100,25"));
    EXPECT_FALSE(pclSpin->Raw_InError()) << pclSpin->text().toStdString();
    EXPECT_DOUBLE_EQ(pclSpin->value(), 100.25);
  }
}

TEST_P(FrequencySpinBoxTest, AnEmptyTextStaysEmptyAndIntermediate)
{
  auto pclSpin = MakeSpinBox(GetParam().clLocale, 392.5);
  QString clstrInput;
  int iPos = 0;
  EXPECT_EQ(pclSpin->validate(clstrInput, iPos), QValidator::Intermediate);
  // No number is made up (the standard validation may put the suffix back).
  EXPECT_TRUE(clstrInput.remove(QStringLiteral("MHz")).trimmed().isEmpty()) << clstrInput.toStdString();
}

TEST_P(FrequencySpinBoxTest, AHandlerCannotSnapOrStepInsideTheBoxsOwnSnap)
{
  auto pclSpin = MakeSpinBox(GetParam().clLocale, 100.006);
  int iCalls = 0;
  QObject::connect(pclSpin.get(), &QDoubleSpinBox::valueChanged, pclSpin.get(),
                   [&]()
                   {
                     ++iCalls;
                     pclSpin->stepBy(1);
                     pclSpin->setSnapToRaster(1000000);
                   });
  pclSpin->setSnapToRaster(12500);
  EXPECT_EQ(iCalls, 1);
  EXPECT_DOUBLE_EQ(pclSpin->value(), 100.0);
  // The raster stored meanwhile counts for later steps.
  EXPECT_EQ(pclSpin->SnapRaster(), 1000000);
}

// A box made in English shows and reads the German decimal comma once the
// language is switched, and still reads a point.
TEST(FrequencySpinBoxLanguage, FollowsASwitchToGerman)
{
  const QLocale clOld;
  auto pclSpin = MakeSpinBox(QLocale(QLocale::English, QLocale::UnitedStates), 100.0);
  QLineEdit *pclEdit = Edit(*pclSpin);
  ASSERT_NE(pclEdit, nullptr);
  ASSERT_EQ(pclEdit->text(), QStringLiteral("100.000000MHz"));
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QEvent clChange(QEvent::LanguageChange);
  QCoreApplication::sendEvent(pclSpin.get(), &clChange);
  EXPECT_EQ(pclEdit->text(), QStringLiteral("100,000000MHz"));
  const struct
  {
    const char *pszTyped;
    double dValue;
  } astCases[] = {{"99,5", 99.5}, {"99.25", 99.25}, {"1234,000001", 1234.000001}};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszTyped);
    pclEdit->setFocus();
    pclEdit->selectAll();
    QTest::keyClicks(pclEdit, QString::fromLatin1(stCase.pszTyped));
    QTest::keyClick(pclEdit, Qt::Key_Return);
    EXPECT_NEAR(pclSpin->value(), stCase.dValue, 1e-7);
    EXPECT_EQ(pclEdit->text(),
              Grouped(QLocale(QLocale::German), QByteArray::number(stCase.dValue, 'f', 6).constData()));
  }
  QLocale::setDefault(clOld);
}

INSTANTIATE_TEST_SUITE_P(Locales, FrequencySpinBoxTest,
                         ::testing::Values(StructLocaleCase{"C", QLocale::c()},
                                           StructLocaleCase{"EnglishUS",
                                                            QLocale(QLocale::English, QLocale::UnitedStates)},
                                           StructLocaleCase{"German", QLocale(QLocale::German, QLocale::Germany)}),
                         [](const ::testing::TestParamInfo<StructLocaleCase> &stInfo)
                         { return std::string(stInfo.param.pszName); });
} // namespace
} // namespace frequency_spin_box_cpp
