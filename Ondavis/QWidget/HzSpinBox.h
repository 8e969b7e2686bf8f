// A frequency editor in whole Hz over the full unsigned 64-bit range (a
// QSpinBox ends at 2^31 - 1 and a double loses whole Hz above 2^53). The text
// is the plain decimal number; steps saturate at the range's ends. A text
// that is no whole Hz in the range stays as typed, in the error colour.
#pragma once

#include <QAbstractSpinBox>

class QHzSpinBox : public QAbstractSpinBox
{
  Q_OBJECT
public:
  explicit QHzSpinBox(QWidget *pclParent = nullptr);

  quint64 value() const { return m_ullValue; }
  quint64 minimum() const { return m_ullMinimum; }
  quint64 maximum() const { return m_ullMaximum; }
  quint64 singleStep() const { return m_ullStep; }
  // A maximum below the minimum is raised to it; the value is kept inside.
  void setRange(quint64 ullMinimum, quint64 ullMaximum);
  void setSingleStep(quint64 ullStep);

  void stepBy(int iSteps) override;
  QValidator::State validate(QString &clstrInput, int &iPos) const override;
  void fixup(QString &clstrInput) const override;
  // Wide enough for the maximum's digits.
  QSize sizeHint() const override;
  // True while the text is no value of the box (shown in error, kept as typed).
  bool Raw_InError() const;

  // The text's number; false when it is no decimal number of 64 bits.
  static bool Raw_Parse(const QString &clstrText, quint64 &ullValue);

public slots:
  // Kept inside the range.
  void setValue(quint64 ullValue);

signals:
  void valueChanged(quint64 ullValue);

protected:
  StepEnabled stepEnabled() const override;
  void keyPressEvent(QKeyEvent *pclEvent) override;

private:
  void Raw_TextEdited(const QString &clstrText);
  void Raw_Finished();

  quint64 m_ullValue = 0;
  quint64 m_ullMinimum = 0;
  quint64 m_ullMaximum = ~quint64(0);
  quint64 m_ullStep = 1;
};
