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
  const QString clstrNumber = clstrText.trimmed();
  bool bOk = false;
  double dValue = Shown_Locale().toDouble(clstrNumber, &bOk);
  // A point is read in every language: the text may come from a field
  // filled before the language changed, or from habit.
  if (!bOk)
  {
    QLocale clC = QLocale::c();
    clC.setNumberOptions(QLocale::RejectGroupSeparator);
    dValue = clC.toDouble(clstrNumber, &bOk);
  }
  if (!bOk || !std::isfinite(dValue))
    return false;
  if (pdValue != nullptr)
    *pdValue = dValue;
  return true;
}
