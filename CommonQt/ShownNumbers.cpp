/*
 * Formats and reads numbers and times with the decimal mark of Qt's default locale. Shown_Locale
 * builds the locale on each call, so a changed default takes effect at the next call.
 */
#include "ShownNumbers.h"

#include <cmath>

QLocale Shown_Locale()
{
  QLocale clLocale;
  clLocale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return clLocale;
}

QString Shown_DecimalPoint()
{
  return Shown_Locale().decimalPoint();
}

QString Shown_Number(double dValue, char cFormat, int iPrecision)
{
  return Shown_Locale().toString(dValue, cFormat, iPrecision);
}

bool Shown_ReadNumber(const QString &clstrText, double *pdValue)
{
  // No field groups digits, so a comma or a point is the decimal mark in
  // every language: "1,5" is never read as 15. Two marks are refused.
  QString clstrNumber = clstrText.trimmed();
  const QChar cShown = Shown_DecimalPoint().at(0);
  int iMarks = 0;
  for (QChar &c : clstrNumber)
    if (c == QLatin1Char(',') || c == QLatin1Char('.') || c == cShown)
    {
      c = QLatin1Char('.');
      ++iMarks;
    }
  // "1,234.5" has two marks and is refused rather than guessed at.
  if (iMarks > 1)
    return false;
  // The mark is a point by now, so the C locale parses it whatever language is shown.
  QLocale clC = QLocale::c();
  clC.setNumberOptions(QLocale::RejectGroupSeparator);
  bool bOk = false;
  const double dValue = clC.toDouble(clstrNumber, &bOk);
  if (!bOk || !std::isfinite(dValue))
    return false;
  if (pdValue != nullptr)
    *pdValue = dValue;
  return true;
}

bool Shown_IsDecimalMark(QChar c)
{
  return c == QLatin1Char(',') || c == QLatin1Char('.') || c == Shown_DecimalPoint().at(0);
}

QString Shown_Time(const QDateTime &clTime, const QString &clstrFormat)
{
  QString clstrOwn = clstrFormat;
  // The quotes make the mark literal text: with a comma, "ss.zzz" becomes "ss','zzz".
  clstrOwn.replace(QLatin1String(".zzz"), QLatin1Char('\'') + Shown_DecimalPoint() + QLatin1String("'zzz"));
  return clTime.toString(clstrOwn);
}
