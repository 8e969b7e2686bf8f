// Asks for one number: a label over a field that reads a comma or a point as
// the decimal mark in every language (the shown spin boxes). Ok is offered
// only while the field holds a value of its range, so a text in error ("1,5"
// in a whole-number field) is refused, never read as another number.
#pragma once

#include <QDialog>
#include <functional>

class QAbstractSpinBox;
class QLabel;
class QPushButton;

class QDlgNumber : public QDialog
{
  Q_OBJECT
public:
  // A whole number in [iMin, iMax].
  QDlgNumber(QWidget *pclParent, const QString &clstrTitle, const QString &clstrLabel, int iMin, int iMax, int iValue);
  // A number with iDecimals decimals in [dMin, dMax], shown with a suffix.
  QDlgNumber(QWidget *pclParent, const QString &clstrTitle, const QString &clstrLabel, double dMin, double dMax,
             int iDecimals, double dValue, const QString &clstrSuffix);

  double Value() const;
  QAbstractSpinBox *Field() const { return m_pclField; }

  // A line under the field that tells, while the operator types, what the
  // caller will make of the number (fnNote(value)): a value the caller maps
  // onto a scale is never replaced in silence. Empty while the field is in
  // error.
  void Set_Note(std::function<QString(double)> fnNote);
  QLabel *Note() const { return m_pclNote; }

private:
  void Raw_Build(const QString &clstrTitle, const QString &clstrLabel);
  void Raw_UpdateOk();

  QAbstractSpinBox *m_pclField = nullptr;
  QPushButton *m_pclOk = nullptr;
  QLabel *m_pclNote = nullptr;
  std::function<QString(double)> m_fnNote;
};
