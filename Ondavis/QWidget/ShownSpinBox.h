// A double spin box that shows and reads its number in the language the
// program shows (CommonQt/ShownNumbers), whatever locale the widget was made
// with: a German operator types "1,5" and reads "38153,38"; a point is read
// in every language. No digit grouping, so "38,153.38" can never be read as
// 38 by the one and as 38153 by the other.
#pragma once

#include <QDoubleSpinBox>

class QShownDoubleSpinBox : public QDoubleSpinBox
{
  Q_OBJECT
public:
  explicit QShownDoubleSpinBox(QWidget *pclParent = nullptr);

  QString textFromValue(double dValue) const override;
  double valueFromText(const QString &clstrText) const override;
  QValidator::State validate(QString &clstrInput, int &iPos) const override;
  void fixup(QString &clstrInput) const override;

protected:
  void changeEvent(QEvent *pclEvent) override;

private:
  // The number's part of a text: without prefix, suffix and blanks.
  QString Raw_NumberPart(const QString &clstrText) const;
};
