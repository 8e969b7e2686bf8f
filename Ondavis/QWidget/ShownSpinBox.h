// A double spin box that shows and reads its number in the language the
// program shows (CommonQt/ShownNumbers), whatever locale the widget was made
// with: a German operator types "1,5" and reads "38153,38"; a point is read
// in every language. No digit grouping, so "38,153.38" can never be read as
// 38 by the one and as 38153 by the other.
#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>

class QShownDoubleSpinBox : public QDoubleSpinBox
{
  Q_OBJECT
public:
  explicit QShownDoubleSpinBox(QWidget *pclParent = nullptr);

  QString textFromValue(double dValue) const override;
  double valueFromText(const QString &clstrText) const override;
  QValidator::State validate(QString &clstrInput, int &iPos) const override;
  void fixup(QString &clstrInput) const override;

  // True while the text is not a value of the box (shown in error).
  bool Raw_InError() const;

protected:
  void changeEvent(QEvent *pclEvent) override;
  void focusOutEvent(QFocusEvent *pclEvent) override;
  void hideEvent(QHideEvent *pclEvent) override;
  void showEvent(QShowEvent *pclEvent) override;
  void closeEvent(QCloseEvent *pclEvent) override;
  void keyPressEvent(QKeyEvent *pclEvent) override;

private:
  // The number's part of a text: without prefix, suffix and blanks.
  QString Raw_NumberPart(const QString &clstrText) const;
  void Raw_ShowState();
};

// A whole-number spin box with the same reading: no digit grouping in any
// language, and a decimal mark is never dropped (which would make "1,5"
// read 15).
//
// Both boxes keep a text that is not one of their values ("1,5" in a
// whole-number box, a number out of range, an empty text) as typed and in
// the error colour, also when the edit ends (Tab, a click elsewhere,
// Return, its tab page going behind another and coming back): it is never replaced by another number in silence. Its
// dialog's Ok refuses it (Shown_RefuseNumbersInError) until it is mended.
class QShownSpinBox : public QSpinBox
{
  Q_OBJECT
public:
  explicit QShownSpinBox(QWidget *pclParent = nullptr);

  QString textFromValue(int iValue) const override;
  int valueFromText(const QString &clstrText) const override;
  QValidator::State validate(QString &clstrInput, int &iPos) const override;
  void fixup(QString &clstrInput) const override;

  // True while the text is not a value of the box (shown in error).
  bool Raw_InError() const;

protected:
  void focusOutEvent(QFocusEvent *pclEvent) override;
  void hideEvent(QHideEvent *pclEvent) override;
  void showEvent(QShowEvent *pclEvent) override;
  void closeEvent(QCloseEvent *pclEvent) override;
  void keyPressEvent(QKeyEvent *pclEvent) override;

private:
  QString Raw_NumberPart(const QString &clstrText) const;
  bool Raw_Read(const QString &clstrNumber, int &iValue) const;
  void Raw_ShowState();
};

class QAbstractSpinBox;
class QLineEdit;

// The colour of a number box's text (pclEdit its line edit): the error
// colour while it is not a value.
void Shown_ShowNumberState(const QAbstractSpinBox *pclBox, QLineEdit *pclEdit, bool bInError);

// True while a number field's text is not a value it takes: a spin box whose
// validator does not accept its text, a grouped line edit with a digit past
// its last group. False for any other widget.
bool Shown_NumberInError(const QWidget *pclField);
// The first number field in error under pclTop that the operator can mend
// (enabled, not read-only), or null.
QWidget *Shown_FirstNumberInError(const QWidget *pclTop);
// The one check every Ok that takes numbers makes first: true while a number
// field under pclTop is in error; that field's tab is then brought forward
// and the field focused with its text selected, so the operator sees what
// is refused.
bool Shown_RefuseNumbersInError(QWidget *pclTop);

class QLineEdit;

// For a line edit whose input mask places digits into unit groups
// ("99 MHz 999 kHz 999 Hz"): the mask has no place for a decimal mark and
// would drop it, so "1,5" would read 15 MHz. A mark (either, in every
// language) typed in a group ends that group's number instead: its digits
// move to the group's right, the later groups become zeros and the digits
// typed next fill them from the left, so "1,5" reads 1 MHz 500 kHz. A mark
// typed in the last group ends the number there; a digit typed past the last
// group (a fraction of the smallest unit) has no place and shows the field in
// error.
// Pasted or dropped text with a mark is taken as if typed.
void Shown_TakeDecimalMarkInGroups(QLineEdit *pclEdit);

// True while such a field shows in error: its readers refuse its text.
bool Shown_GroupsInError(const QLineEdit *pclEdit);
// True for a field Shown_TakeDecimalMarkInGroups was called on.
bool Shown_TakesDecimalMarkInGroups(const QLineEdit *pclEdit);
