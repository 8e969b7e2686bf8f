/*
 * Edits a frequency in MHz while rasters and digit places are reckoned in Hz. stepBy derives the
 * step from the text cursor and the raster stored by setSnapToRaster, then leaves the change to
 * the base class; validate rewrites the typed text before the base class judges it.
 */
#include "FrequencySpinBox.h"

#include <QLineEdit>
#include <cmath>

namespace
{
constexpr double dHzPerMHz = 1000000.0;
constexpr double dDefaultStepMHz = 0.1;
} // namespace

QFrequencySpinBox::QFrequencySpinBox(QWidget *parent) : QShownDoubleSpinBox(parent) {}

void QFrequencySpinBox::setSnapToRaster(qlonglong dRaster)
{
  m_llRaster = dRaster;
  // The raster is stored even when no snap follows, since stepBy uses it as its smallest step.
  if (m_llRaster <= 0 || m_bBusy)
    return;
  // std::llround rounds halves away from zero.
  const qlonglong llFrequency = std::llround(value() * dHzPerMHz);
  const qlonglong llRemainder = llFrequency % m_llRaster;
  if (llRemainder == 0)
    return;
  // With a raster of 12500 Hz, 390.006 MHz leaves 6000 and goes down to 390.000, while 390.00625
  // leaves exactly 6250 and goes up to 390.0125.
  const qlonglong llSnapped =
      llRemainder < (m_llRaster >> 1) ? llFrequency - llRemainder : llFrequency - llRemainder + m_llRaster;
  const double dNew = double(llSnapped) / dHzPerMHz;
  if (dNew == value())
    return;
  m_bBusy = true;
  setValue(dNew);
  m_bBusy = false;
}

void QFrequencySpinBox::stepBy(int steps)
{
  if (m_bBusy)
    return;
  QLineEdit *pclEdit = lineEdit();
  if (pclEdit == nullptr)
  {
    QShownDoubleSpinBox::stepBy(steps);
    return;
  }
  const int iCursor = pclEdit->cursorPosition();
  double dStep = dDefaultStepMHz;
  if (iCursor >= 0)
  {
    QString clstrText = pclEdit->text();
    if (!suffix().isEmpty())
      clstrText.remove(suffix(), Qt::CaseSensitive);
    // With the cursor behind the last character there is no digit to its right, and the default
    // step of 0.1 MHz stays.
    if (iCursor < clstrText.size())
    {
      int iDigits = 0;
      // Counts only digits, so the decimal sign does not matter. With the cursor before the 5 of
      // "390.500000", five digits follow: 10^5 Hz, a step of 0.1 MHz.
      for (qsizetype lPos = iCursor + 1; lPos < clstrText.size(); ++lPos)
        if (clstrText.at(lPos) >= QLatin1Char('0') && clstrText.at(lPos) <= QLatin1Char('9'))
          ++iDigits;
      const double dPlace = std::pow(10.0, iDigits);
      dStep = std::max(double(m_llRaster), dPlace) / dHzPerMHz;
    }
  }
  if (singleStep() != dStep)
    setSingleStep(dStep);
  QShownDoubleSpinBox::stepBy(steps);
  // Stepping rewrites the text and can move the cursor; putting it back lets repeated steps change
  // the same digit.
  pclEdit->setCursorPosition(iCursor);
}

QValidator::State QFrequencySpinBox::validate(QString &input, int &pos) const
{
  // Unacceptable text reads as the minimum, 0 here: then try again without
  // the character the typed one pushed right.
  const double dValue = valueFromText(input);
  if (dValue != 0.0)
  {
    input = textFromValue(dValue) + suffix();
  }
  else if (pos >= 0 && pos < input.size())
  {
    QString clstrCopy = input;
    clstrCopy.remove(pos, 1);
    const double dCopy = valueFromText(clstrCopy);
    if (dCopy != 0.0)
      input = textFromValue(dCopy) + suffix();
  }
  return QShownDoubleSpinBox::validate(input, pos);
}
