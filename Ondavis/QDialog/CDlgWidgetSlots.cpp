/*
 * Moves values between a dialog's data and numbered widget slots, choosing by the widget's class
 * at run time how a value is written, read or marked. A dialog fills the slots first, then
 * describes its data as bindings, which tie a slot number to a store function. Reading the dialog
 * walks those bindings: a value is read, its widget is marked, and the value is stored, with an
 * optional check of the data at the end. The slots hold guarded pointers, so a widget destroyed
 * elsewhere turns into an empty slot instead of a dangling one.
 */
#include "CDlgWidgetSlots.h"
#include "QWidget/ShownSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

namespace
{
// Pixels added to a measured text width, so that the text does not touch the edge of its widget.
constexpr int iTextMargin = 5;

int ToInteger(const QString &clstrText)
{
  bool bNumber = false;
  const int iValue = clstrText.toInt(&bNumber, 10);
  return bNumber ? iValue : 0;
}

// Unlike ToInteger, this tells a real 0 from a failed read: "0" gives 0 and true, while "", "12a"
// and "3000000000" (beyond int) give 0 and false.
bool ReadInteger(const QString &clstrText, int &iValue)
{
  bool bNumber = false;
  iValue = clstrText.toInt(&bNumber, 10);
  if (!bNumber)
    iValue = 0;
  return bNumber;
}
} // namespace

CDlgWidgetSlots::StructBinding CDlgWidgetSlots::Text(int iSlot, QString &clstrTarget)
{
  StructBinding stBinding;
  stBinding.iSlot = iSlot;
  // The binding keeps a reference to the target, so the target must outlive it. The same holds for
  // the Integer overload that takes an int reference.
  stBinding.fnStoreText = [&clstrTarget](const QString &clstrValue) { clstrTarget = clstrValue; };
  return stBinding;
}

CDlgWidgetSlots::StructBinding CDlgWidgetSlots::Integer(int iSlot, std::function<void(int)> fnStore)
{
  StructBinding stBinding;
  stBinding.iSlot = iSlot;
  stBinding.fnStoreInteger = std::move(fnStore);
  return stBinding;
}

CDlgWidgetSlots::StructBinding CDlgWidgetSlots::Integer(int iSlot, int &iTarget)
{
  return Integer(iSlot, [&iTarget](int iValue) { iTarget = iValue; });
}

// A negative count gives an empty list, for which every slot number is out of range.
CDlgWidgetSlots::CDlgWidgetSlots(int iCount) : m_clSlots(qMax(0, iCount)) {}

void CDlgWidgetSlots::Raw_Reset()
{
  const qsizetype lCount = m_clSlots.size();
  // Resizing alone would change nothing, as the length is the same; clearing first is what empties
  // the slots. The widgets themselves are not deleted.
  m_clSlots.clear();
  m_clSlots.resize(lCount);
}

void CDlgWidgetSlots::Set_Widget(int iSlot, QObject *pclWidget)
{
  // A wrong number stops a debug build here; a release build ignores the call.
  Q_ASSERT(iSlot >= 0 && iSlot < m_clSlots.size());
  if (iSlot >= 0 && iSlot < m_clSlots.size())
    m_clSlots[iSlot] = pclWidget;
}

QObject *CDlgWidgetSlots::Widget(int iSlot) const
{
  if (iSlot < 0 || iSlot >= m_clSlots.size())
    return nullptr;
  return m_clSlots.at(iSlot).data();
}

// Number fields take the converted text, where text that is no number becomes 0 and the widget
// then limits the value to its range. The decimal field expects a point: "1.5" gives 1.5, "1,5"
// gives 0. For a check box the text is its caption, not its state.
void CDlgWidgetSlots::Raw_SetWidgetValue(int iSlot, const QString &clstrValue) const
{
  QObject *pclObject = Widget(iSlot);
  if (auto *pclSpin = qobject_cast<QSpinBox *>(pclObject))
    pclSpin->setValue(ToInteger(clstrValue));
  else if (auto *pclDouble = qobject_cast<QDoubleSpinBox *>(pclObject))
    pclDouble->setValue(clstrValue.toDouble());
  else if (auto *pclEdit = qobject_cast<QLineEdit *>(pclObject))
  {
    // A text longer than the field reads from its start, not its tail.
    pclEdit->setText(clstrValue);
    pclEdit->setCursorPosition(0);
  }
  else if (auto *pclCheck = qobject_cast<QCheckBox *>(pclObject))
    pclCheck->setText(clstrValue);
  else if (auto *pclLabel = qobject_cast<QLabel *>(pclObject))
    pclLabel->setText(clstrValue);
  else if (auto *pclButton = qobject_cast<QPushButton *>(pclObject))
    pclButton->setText(clstrValue);
  else if (auto *pclSlider = qobject_cast<QSlider *>(pclObject))
    pclSlider->setValue(ToInteger(clstrValue));
}

// A check box is ticked from 1 upwards, so 0 and negative values clear it. Classes without a
// number of their own, such as line edits and labels, get the digits through the text overload.
void CDlgWidgetSlots::Raw_SetWidgetValue(int iSlot, int iValue) const
{
  QObject *pclObject = Widget(iSlot);
  if (auto *pclCheck = qobject_cast<QCheckBox *>(pclObject))
    pclCheck->setChecked(iValue >= 1);
  else if (auto *pclSpin = qobject_cast<QSpinBox *>(pclObject))
    pclSpin->setValue(iValue);
  else if (auto *pclDouble = qobject_cast<QDoubleSpinBox *>(pclObject))
    pclDouble->setValue(iValue);
  else if (auto *pclSlider = qobject_cast<QSlider *>(pclObject))
    pclSlider->setValue(iValue);
  else
    Raw_SetWidgetValue(iSlot, QString::number(iValue));
}

void CDlgWidgetSlots::Raw_SetWidgetValue(int iSlot, bool bValue) const
{
  if (auto *pclCheck = qobject_cast<QCheckBox *>(Widget(iSlot)))
    pclCheck->setChecked(bValue);
  else
    Raw_SetWidgetValue(iSlot, bValue ? 1 : 0);
}

bool CDlgWidgetSlots::Raw_GetWidgetValue(int iSlot, QString &clstrValue) const
{
  QObject *pclObject = Widget(iSlot);
  clstrValue.clear();
  // A number field in error holds no value to read (its last one is not what it shows).
  if (Shown_NumberInError(qobject_cast<QWidget *>(pclObject)))
    return false;
  if (auto *pclSpin = qobject_cast<QSpinBox *>(pclObject))
    clstrValue = QString::number(pclSpin->value());
  else if (auto *pclDouble = qobject_cast<QDoubleSpinBox *>(pclObject))
    clstrValue = QString::number(pclDouble->value(), 'g', 6);
  else if (auto *pclEdit = qobject_cast<QLineEdit *>(pclObject))
    clstrValue = pclEdit->text();
  else if (auto *pclCombo = qobject_cast<QComboBox *>(pclObject))
    clstrValue = pclCombo->currentText();
  else if (auto *pclCheck = qobject_cast<QCheckBox *>(pclObject))
    clstrValue = pclCheck->text();
  else if (auto *pclLabel = qobject_cast<QLabel *>(pclObject))
    clstrValue = pclLabel->text();
  else if (auto *pclButton = qobject_cast<QPushButton *>(pclObject))
    clstrValue = pclButton->text();
  else if (auto *pclSlider = qobject_cast<QSlider *>(pclObject))
    clstrValue = QString::number(pclSlider->value());
  else
    return false;
  return true;
}

bool CDlgWidgetSlots::Raw_GetWidgetValue(int iSlot, int &iValue) const
{
  QObject *pclObject = Widget(iSlot);
  iValue = 0;
  if (Shown_NumberInError(qobject_cast<QWidget *>(pclObject)))
    return false;
  if (auto *pclSpin = qobject_cast<QSpinBox *>(pclObject))
    iValue = pclSpin->value();
  else if (auto *pclDouble = qobject_cast<QDoubleSpinBox *>(pclObject))
    iValue = int(pclDouble->value()); // toward zero
  else if (auto *pclEdit = qobject_cast<QLineEdit *>(pclObject))
    return ReadInteger(pclEdit->text(), iValue);
  else if (auto *pclCheck = qobject_cast<QCheckBox *>(pclObject))
    iValue = pclCheck->isChecked() ? 1 : 0;
  else if (auto *pclLabel = qobject_cast<QLabel *>(pclObject))
    return ReadInteger(pclLabel->text(), iValue);
  else if (auto *pclButton = qobject_cast<QPushButton *>(pclObject))
    return ReadInteger(pclButton->text(), iValue);
  else if (auto *pclSlider = qobject_cast<QSlider *>(pclObject))
    iValue = pclSlider->value();
  else
    return false;
  return true;
}

void CDlgWidgetSlots::Raw_MarkValue(int iSlot, bool bValid) const
{
  auto *pclWidget = qobject_cast<QWidget *>(Widget(iSlot));
  if (pclWidget == nullptr)
    return;
  if (bValid)
  {
    // An empty palette drops the red marking and lets the widget take its inherited colours again.
    pclWidget->setPalette(QPalette());
    return;
  }
  QPalette clPalette;
  clPalette.setColor(QPalette::Base, Qt::red);
  clPalette.setColor(QPalette::Text, Qt::black);
  pclWidget->setPalette(clPalette);

  if (auto *pclTabs = qobject_cast<QTabWidget *>(Widget(0)))
  {
    // Climbs from the widget to the tab page that contains it, since indexOf knows the pages but
    // not the fields inside them. For a field in a group box on page 2, the field and the box give
    // -1 and the page gives 2.
    for (QWidget *pclPage = pclWidget; pclPage != nullptr; pclPage = pclPage->parentWidget())
    {
      const int iIndex = pclTabs->indexOf(pclPage);
      if (iIndex >= 0)
      {
        pclTabs->setCurrentIndex(iIndex);
        break;
      }
    }
  }
  // Comes after the tab change, so that the focus goes to a field the user can see.
  pclWidget->setFocus();
}

bool CDlgWidgetSlots::Raw_GuiToData(const QList<StructBinding> &clBindings, bool bCheck,
                                    const std::function<bool()> &fnCheckData) const
{
  for (const StructBinding &stBinding : clBindings)
  {
    bool bRead = false;
    QString clstrValue;
    int iValue = 0;
    if (stBinding.fnStoreText)
      bRead = Raw_GetWidgetValue(stBinding.iSlot, clstrValue);
    else
      bRead = Raw_GetWidgetValue(stBinding.iSlot, iValue);
    // Marking happens before the early return, so the field that ended the read is the one shown
    // in red.
    Raw_MarkValue(stBinding.iSlot, bRead);
    // Values read earlier are already stored at this point. If the second of three bindings fails,
    // the first target has its new value, the other two keep their old ones, and fnCheckData is
    // not called.
    if (!bRead && bCheck)
      return false;
    if (stBinding.fnStoreText)
      stBinding.fnStoreText(clstrValue);
    else if (stBinding.fnStoreInteger)
      stBinding.fnStoreInteger(iValue);
  }
  if (!bCheck)
    return true;
  return fnCheckData ? fnCheckData() : true;
}

void CDlgWidgetSlots::Raw_SetLabelColumn(const QList<int> &clSlots) const
{
  int iWidest = 0;
  for (const int iSlot : clSlots)
    if (auto *pclLabel = qobject_cast<QLabel *>(Widget(iSlot)))
      iWidest = qMax(iWidest, pclLabel->fontMetrics().boundingRect(pclLabel->text()).width());
  // A second pass is needed because the widest text is known only after all labels are measured.
  // Widths of 40, 62 and 55 give all three labels a minimum of 67. Slots that hold no label are
  // passed over.
  for (const int iSlot : clSlots)
    if (auto *pclLabel = qobject_cast<QLabel *>(Widget(iSlot)))
      pclLabel->setMinimumWidth(iWidest + iTextMargin);
}

void CDlgWidgetSlots::Raw_SetSampleWidth(int iSlot, const QString &clstrSample, const QWidget *pclFontOf) const
{
  auto *pclWidget = qobject_cast<QWidget *>(Widget(iSlot));
  if (pclWidget == nullptr)
    return;
  const QWidget *pclMeasure = pclFontOf != nullptr ? pclFontOf : pclWidget;
  // Sets just a lower limit; a layout may still make the widget wider.
  pclWidget->setMinimumWidth(pclMeasure->fontMetrics().boundingRect(clstrSample).width() + iTextMargin);
}
