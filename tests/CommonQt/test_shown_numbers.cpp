// Numbers typed into the viewer's fields and shown beside them: one rule for
// the language shown (Qt's default locale).
#include "ShownNumbers.h"

#include <QTimeZone>

#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_shown_numbers_cpp
{

// One rule reads the numbers typed into the viewer's fields: a comma or a
// point is the decimal mark in every language (no field groups digits, so
// "5,25" is never 525); two marks, words and overflows are refused.
TEST(ShownNumbers, ReadsWhatTheFieldsShow)
{
  const struct
  {
    QLocale::Language eLanguage;
    const char *pszText;
    bool bOk;
    double dValue;
  } astCases[] = {
      {QLocale::German, "5,25", true, 5.25},   {QLocale::German, " -0,5 ", true, -0.5},
      {QLocale::German, "5.25", true, 5.25},   {QLocale::German, "1.234,5", false, 0.0},
      {QLocale::German, "12", true, 12.0},     {QLocale::English, "5.25", true, 5.25},
      {QLocale::English, "5,25", true, 5.25},  {QLocale::English, "1,234.5", false, 0.0},
      {QLocale::English, " -0,5 ", true, -0.5}, {QLocale::English, "99,5", true, 99.5},
      {QLocale::German, "99.5", true, 99.5},   {QLocale::German, "1,2,3", false, 0.0},
      {QLocale::English, "1.2.3", false, 0.0}, {QLocale::English, ",5", true, 0.5},
      {QLocale::English, "", false, 0.0},      {QLocale::English, "abc", false, 0.0},
      {QLocale::English, "1e999", false, 0.0}, {QLocale::German, "1e999", false, 0.0},
  };
  const QLocale clOld;
  for (const auto &stCase : astCases)
  {
    QLocale::setDefault(QLocale(stCase.eLanguage));
    double dValue = -7.0;
    EXPECT_EQ(Shown_ReadNumber(QString::fromLatin1(stCase.pszText), &dValue), stCase.bOk) << stCase.pszText;
    EXPECT_EQ(dValue, stCase.bOk ? stCase.dValue : -7.0) << stCase.pszText;
    // What the viewer shows it reads back.
    double dBack = 0.0;
    EXPECT_TRUE(Shown_ReadNumber(Shown_Number(-1234.75, 'f', 2), &dBack));
    EXPECT_EQ(dBack, -1234.75);
  }
  QLocale::setDefault(clOld);
}

// Times in shown texts carry the shown language's mark before the
// milliseconds: "00:27:30.769" in English, "00:27:30,769" in German.
TEST(ShownNumbers, TimesCarryTheShownMark)
{
  const QLocale clOld;
  const QDateTime clTime = QDateTime::fromMSecsSinceEpoch(1650500850769LL, QTimeZone::utc());
  const struct
  {
    QLocale::Language eLanguage;
    const char *pszFormat;
    const char *pszText;
  } astCases[] = {
      {QLocale::English, "hh:mm:ss.zzz", "00:27:30.769"},
      {QLocale::German, "hh:mm:ss.zzz", "00:27:30,769"},
      {QLocale::English, "yyyy-MM-dd hh:mm:ss.zzz", "2022-04-21 00:27:30.769"},
      {QLocale::German, "yyyy-MM-dd hh:mm:ss.zzz", "2022-04-21 00:27:30,769"},
  };
  for (const auto &stCase : astCases)
  {
    QLocale::setDefault(QLocale(stCase.eLanguage));
    EXPECT_EQ(Shown_Time(clTime, QString::fromLatin1(stCase.pszFormat)), QString::fromLatin1(stCase.pszText));
  }
  QLocale::setDefault(clOld);
}
} // namespace test_shown_numbers_cpp
