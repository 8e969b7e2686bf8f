/*
 * Asks for one number, whole or decimal. Each constructor makes the fitting spin box and stores it
 * in m_pclField, then Raw_Build adds the rest around it, so the field must exist first. Each text
 * change runs Raw_UpdateOk, which enables OK and refreshes the optional note computed from
 * Value().
 */
#include "DlgNumber.h"

#include "QWidget/ShownSpinBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QDlgNumber::QDlgNumber(QWidget *pclParent, const QString &clstrTitle, const QString &clstrLabel, int iMin, int iMax,
                       int iValue)
    : QDialog(pclParent)
{
  auto *pclField = new QShownSpinBox(this);
  // Range before value: a spin box clamps to its current range, 0 to 99 at first, so 500 set
  // earlier would end as 99.
  pclField->setRange(iMin, iMax);
  pclField->setValue(iValue);
  m_pclField = pclField;
  Raw_Build(clstrTitle, clstrLabel);
}

QDlgNumber::QDlgNumber(QWidget *pclParent, const QString &clstrTitle, const QString &clstrLabel, double dMin,
                       double dMax, int iDecimals, double dValue, const QString &clstrSuffix)
    : QDialog(pclParent)
{
  auto *pclField = new QShownDoubleSpinBox(this);
  // Decimals come first, because range and value are rounded to them: with the default of 2,
  // 0.1234 would be kept as 0.12.
  pclField->setDecimals(iDecimals);
  pclField->setRange(dMin, dMax);
  pclField->setSuffix(clstrSuffix);
  pclField->setValue(dValue);
  m_pclField = pclField;
  Raw_Build(clstrTitle, clstrLabel);
}

void QDlgNumber::Raw_Build(const QString &clstrTitle, const QString &clstrLabel)
{
  setWindowTitle(clstrTitle);
  auto *pclLayout = new QVBoxLayout(this);
  auto *pclLabel = new QLabel(clstrLabel, this);
  pclLabel->setBuddy(m_pclField);
  pclLayout->addWidget(pclLabel);
  pclLayout->addWidget(m_pclField);
  m_pclNote = new QLabel(this);
  m_pclNote->setVisible(false);
  pclLayout->addWidget(m_pclNote);
  auto *pclButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  m_pclOk = pclButtons->button(QDialogButtonBox::Ok);
  connect(pclButtons, &QDialogButtonBox::accepted, this,
          [this]()
          {
            if (!Shown_RefuseNumbersInError(this))
              accept();
          });
  connect(pclButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  pclLayout->addWidget(pclButtons);
  // Every keystroke counts, also one that leaves the text in error (the
  // box's own signals follow only taken values).
  if (auto *pclEdit = m_pclField->findChild<QLineEdit *>())
    connect(pclEdit, &QLineEdit::textChanged, this, &QDlgNumber::Raw_UpdateOk);
  m_pclField->setFocus();
  m_pclField->selectAll();
  // Sets the first state of OK, as the text signal was connected after the value was set.
  Raw_UpdateOk();
}

void QDlgNumber::Raw_UpdateOk()
{
  const bool bInError = Shown_NumberInError(m_pclField);
  if (m_pclOk != nullptr)
    m_pclOk->setEnabled(!bInError);
  if (m_fnNote && m_pclNote != nullptr)
    m_pclNote->setText(bInError ? QString() : m_fnNote(Value()));
}

void QDlgNumber::Set_Note(std::function<QString(double)> fnNote)
{
  m_fnNote = std::move(fnNote);
  // An empty function hides the note again.
  m_pclNote->setVisible(bool(m_fnNote));
  Raw_UpdateOk();
}

double QDlgNumber::Value() const
{
  if (auto *pclDouble = qobject_cast<QDoubleSpinBox *>(m_pclField))
    return pclDouble->value();
  // An int converts to double exactly.
  if (auto *pclWhole = qobject_cast<QSpinBox *>(m_pclField))
    return pclWhole->value();
  return 0.0;
}
