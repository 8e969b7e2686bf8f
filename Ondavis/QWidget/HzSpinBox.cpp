#include "HzSpinBox.h"

#include "ShownNumbers.h"
#include "ShownSpinBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <algorithm>
#include <cmath>

QHzSpinBox::QHzSpinBox(QWidget *pclParent) : QAbstractSpinBox(pclParent)
{
  lineEdit()->setText(QString::number(m_ullValue));
  connect(lineEdit(), &QLineEdit::textEdited, this, &QHzSpinBox::Raw_TextEdited);
  connect(this, &QAbstractSpinBox::editingFinished, this, &QHzSpinBox::Raw_Finished);
  // A text that is no value shows in the error colour.
  connect(lineEdit(), &QLineEdit::textChanged, this,
          [this]() { Shown_ShowNumberState(this, lineEdit(), Raw_InError()); });
}

bool QHzSpinBox::Raw_InError() const
{
  QString clstrText = text();
  int iPos = 0;
  return validate(clstrText, iPos) != QValidator::Acceptable;
}

void QHzSpinBox::keyPressEvent(QKeyEvent *pclEvent)
{
  // Return on a text in error presses no button with the last value.
  if ((pclEvent->key() == Qt::Key_Return || pclEvent->key() == Qt::Key_Enter) && Raw_InError())
  {
    pclEvent->accept();
    return;
  }
  QAbstractSpinBox::keyPressEvent(pclEvent);
}

bool QHzSpinBox::Raw_Parse(const QString &clstrText, quint64 &ullValue)
{
  const QString clstrTrimmed = clstrText.trimmed();
  if (clstrTrimmed.isEmpty())
    return false;
  for (const QChar c : clstrTrimmed)
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return false;
  bool bOk = false;
  const quint64 ullRead = clstrTrimmed.toULongLong(&bOk, 10);
  if (!bOk)
    return false;
  ullValue = ullRead;
  return true;
}

void QHzSpinBox::setRange(quint64 ullMinimum, quint64 ullMaximum)
{
  m_ullMinimum = ullMinimum;
  m_ullMaximum = qMax(ullMinimum, ullMaximum);
  setValue(m_ullValue);
}

void QHzSpinBox::setSingleStep(quint64 ullStep)
{
  m_ullStep = ullStep;
}

void QHzSpinBox::setValue(quint64 ullValue)
{
  const quint64 ullKept = qBound(m_ullMinimum, ullValue, m_ullMaximum);
  const QString clstrText = QString::number(ullKept);
  if (lineEdit()->text() != clstrText)
    lineEdit()->setText(clstrText);
  if (ullKept == m_ullValue)
    return;
  m_ullValue = ullKept;
  emit valueChanged(m_ullValue);
}

void QHzSpinBox::stepBy(int iSteps)
{
  // The typed text counts, as a QSpinBox steps from what it shows.
  quint64 ullBase = m_ullValue;
  if (Raw_Parse(text(), ullBase))
    ullBase = qBound(m_ullMinimum, ullBase, m_ullMaximum);
  const quint64 ullDistance = quint64(qAbs(qint64(iSteps))) * m_ullStep;
  const bool bOverflow = m_ullStep != 0 && ullDistance / m_ullStep != quint64(qAbs(qint64(iSteps)));
  quint64 ullNew = ullBase;
  if (iSteps > 0)
    ullNew = (bOverflow || m_ullMaximum - ullBase < ullDistance) ? m_ullMaximum : ullBase + ullDistance;
  else if (iSteps < 0)
    ullNew = (bOverflow || ullBase - m_ullMinimum < ullDistance) ? m_ullMinimum : ullBase - ullDistance;
  setValue(ullNew);
  selectAll();
}

QValidator::State QHzSpinBox::validate(QString &clstrInput, int &iPos) const
{
  Q_UNUSED(iPos);
  if (clstrInput.trimmed().isEmpty())
    return QValidator::Intermediate;
  // A decimal mark stays in the text (not a whole Hz yet) instead of being
  // dropped, which would make "1,5" read 15; finishing rounds it.
  double dValue = 0.0;
  if (Shown_ReadNumber(clstrInput, &dValue) && dValue >= 0.0 && dValue <= double(m_ullMaximum) &&
      std::any_of(clstrInput.cbegin(), clstrInput.cend(), Shown_IsDecimalMark))
    return QValidator::Intermediate;
  quint64 ullValue = 0;
  if (!Raw_Parse(clstrInput, ullValue) || ullValue > m_ullMaximum)
    return QValidator::Invalid;
  return ullValue < m_ullMinimum ? QValidator::Intermediate : QValidator::Acceptable;
}

void QHzSpinBox::fixup(QString &clstrInput) const
{
  // A text that is no whole Hz in the range ("96000000,5", nothing, below
  // the minimum) stays as typed, in error: never rounded or bounded into
  // another frequency.
  Q_UNUSED(clstrInput);
}

void QHzSpinBox::Raw_Finished()
{
  // A plain QAbstractSpinBox interprets nothing on Return or focus out: a
  // value typed is taken here, a text in error stays.
  quint64 ullValue = 0;
  if (!Raw_InError() && Raw_Parse(text(), ullValue))
    setValue(ullValue);
}

QAbstractSpinBox::StepEnabled QHzSpinBox::stepEnabled() const
{
  StepEnabled eEnabled = StepNone;
  if (isReadOnly())
    return eEnabled;
  if (m_ullValue > m_ullMinimum)
    eEnabled |= StepDownEnabled;
  if (m_ullValue < m_ullMaximum)
    eEnabled |= StepUpEnabled;
  return eEnabled;
}

void QHzSpinBox::Raw_TextEdited(const QString &clstrText)
{
  quint64 ullValue = 0;
  if (!Raw_Parse(clstrText, ullValue) || ullValue < m_ullMinimum || ullValue > m_ullMaximum || ullValue == m_ullValue)
    return;
  m_ullValue = ullValue;
  emit valueChanged(m_ullValue);
}

QSize QHzSpinBox::sizeHint() const
{
  ensurePolished();
  const int iText = fontMetrics().horizontalAdvance(QString::number(m_ullMaximum) + QLatin1Char(' '));
  const QSize clBase = QAbstractSpinBox::sizeHint();
  QStyleOptionSpinBox stOption;
  initStyleOption(&stOption);
  const QSize clContents(iText + 4, lineEdit()->sizeHint().height());
  const QSize clHint = style()->sizeFromContents(QStyle::CT_SpinBox, &stOption, clContents, this);
  return QSize(qMax(clBase.width(), clHint.width()), clBase.height());
}
