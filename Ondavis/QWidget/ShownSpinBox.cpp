#include "ShownSpinBox.h"

#include "ShownNumbers.h"

#include <QEvent>
#include <QLineEdit>
#include <cmath>

QShownDoubleSpinBox::QShownDoubleSpinBox(QWidget *pclParent) : QDoubleSpinBox(pclParent)
{
  setLocale(Shown_Locale());
}

QString QShownDoubleSpinBox::Raw_NumberPart(const QString &clstrText) const
{
  QString clstrNumber = clstrText;
  if (!prefix().isEmpty() && clstrNumber.startsWith(prefix()))
    clstrNumber.remove(0, prefix().size());
  if (!suffix().isEmpty() && clstrNumber.endsWith(suffix()))
    clstrNumber.chop(suffix().size());
  return clstrNumber.trimmed();
}

QString QShownDoubleSpinBox::textFromValue(double dValue) const
{
  return Shown_Number(dValue, 'f', decimals());
}

double QShownDoubleSpinBox::valueFromText(const QString &clstrText) const
{
  double dValue = 0.0;
  if (!Shown_ReadNumber(Raw_NumberPart(clstrText), &dValue))
    return minimum();
  const double dScale = std::pow(10.0, decimals());
  return qBound(minimum(), std::round(dValue * dScale) / dScale, maximum());
}

QValidator::State QShownDoubleSpinBox::validate(QString &clstrInput, int &iPos) const
{
  Q_UNUSED(iPos);
  const QString clstrNumber = Raw_NumberPart(clstrInput);
  if (clstrNumber.isEmpty() || clstrNumber == QLatin1String("-") || clstrNumber == QLatin1String("+"))
    return QValidator::Intermediate;
  // Digits, one sign in front, one decimal mark (the shown one or a point).
  const QChar cShown = Shown_DecimalPoint().at(0);
  int iMarks = 0;
  int iFraction = 0;
  for (int i = 0; i < clstrNumber.size(); ++i)
  {
    const QChar c = clstrNumber.at(i);
    if (c == cShown || c == QLatin1Char('.'))
      ++iMarks;
    else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0)
      continue;
    else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
      iFraction += iMarks > 0 ? 1 : 0;
    else
      return QValidator::Invalid;
  }
  if (iMarks > 1 || iFraction > decimals() || (decimals() == 0 && iMarks > 0))
    return QValidator::Invalid;
  if (clstrNumber.startsWith(QLatin1Char('-')) && minimum() >= 0.0)
    return QValidator::Invalid;
  double dValue = 0.0;
  // "1," while typing: a number once a digit follows.
  if (!Shown_ReadNumber(clstrNumber, &dValue) && !Shown_ReadNumber(clstrNumber + QLatin1Char('0'), &dValue))
    return QValidator::Intermediate;
  if (dValue > maximum() && dValue >= 0.0)
    return QValidator::Invalid;
  if (dValue < minimum() || dValue > maximum())
    return QValidator::Intermediate;
  return QValidator::Acceptable;
}

void QShownDoubleSpinBox::fixup(QString &clstrInput) const
{
  double dValue = 0.0;
  if (Shown_ReadNumber(Raw_NumberPart(clstrInput), &dValue))
    clstrInput = prefix() + textFromValue(qBound(minimum(), dValue, maximum())) + suffix();
}

void QShownDoubleSpinBox::changeEvent(QEvent *pclEvent)
{
  // The language was switched: the number follows it.
  if (pclEvent->type() == QEvent::LanguageChange || pclEvent->type() == QEvent::LocaleChange)
  {
    if (locale() != Shown_Locale())
      setLocale(Shown_Locale());
    const bool bBlocked = blockSignals(true);
    const double dValue = value();
    lineEdit()->setText(prefix() + textFromValue(dValue) + suffix());
    blockSignals(bBlocked);
  }
  QDoubleSpinBox::changeEvent(pclEvent);
}
