#include "ShownSpinBox.h"

#include "ShownNumbers.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The characters a number box takes: digits, one sign in front, and decimal
// marks (a comma or a point in every language), counted with the digits
// after the first. False on any other character.
bool ScanNumber(const QString &clstrNumber, int &iMarks, int &iFraction)
{
  iMarks = 0;
  iFraction = 0;
  for (int i = 0; i < clstrNumber.size(); ++i)
  {
    const QChar c = clstrNumber.at(i);
    if (Shown_IsDecimalMark(c))
      ++iMarks;
    else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0)
      continue;
    else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
      iFraction += iMarks > 0 ? 1 : 0;
    else
      return false;
  }
  return true;
}

bool IsFinishKey(const QKeyEvent *pclEvent)
{
  return pclEvent->key() == Qt::Key_Return || pclEvent->key() == Qt::Key_Enter;
}

// Qt ends an edit (focus out, hide, close) and shows a box again by putting a
// text that is no value back to the box's last value, without a signal: the
// operator would see another number than the one typed, and a box on a tab
// page that goes behind another would hand that number to Ok. fnBase is the box's own handling; a
// text in error stays as typed.
template <class FnBase> void KeepTypedText(QLineEdit *pclEdit, bool bInError, FnBase fnBase)
{
  const QString clstrTyped = pclEdit->text();
  fnBase();
  if (bInError && pclEdit->text() != clstrTyped)
    pclEdit->setText(clstrTyped);
}

// Return on a text in error would put the last value back and press the
// dialog's default button with it: it does nothing instead. True when the
// key was taken.
bool RefuseFinishKey(QKeyEvent *pclEvent, bool bInError)
{
  if (!IsFinishKey(pclEvent) || !bInError)
    return false;
  pclEvent->accept();
  return true;
}

} // namespace

void Shown_ShowNumberState(const QAbstractSpinBox *pclBox, QLineEdit *pclEdit, bool bInError)
{
  QPalette clPalette = pclEdit->palette();
  const QColor clWanted = bInError ? QColor(Qt::red) : pclBox->palette().color(QPalette::Text);
  if (clPalette.color(QPalette::Text) == clWanted)
    return;
  clPalette.setColor(QPalette::Text, clWanted);
  pclEdit->setPalette(clPalette);
}

namespace
{
void ShowState(QAbstractSpinBox *pclBox, QLineEdit *pclEdit, bool bInError)
{
  Shown_ShowNumberState(pclBox, pclEdit, bInError);
}
} // namespace

QShownDoubleSpinBox::QShownDoubleSpinBox(QWidget *pclParent) : QDoubleSpinBox(pclParent)
{
  setLocale(Shown_Locale());
  // The line edit's signal: the box's own follows only texts it takes.
  connect(lineEdit(), &QLineEdit::textChanged, this, &QShownDoubleSpinBox::Raw_ShowState);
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
  int iMarks = 0;
  int iFraction = 0;
  if (!ScanNumber(clstrNumber, iMarks, iFraction))
    return QValidator::Invalid;
  // A further decimal is refused; a mark in a box without decimals, or a
  // second mark, stays in the text (in error) rather than being dropped,
  // which would make "1,5" read 15 and "1,2,5" read 1.25.
  if (iMarks == 1 && decimals() > 0 && iFraction > decimals())
    return QValidator::Invalid;
  if (clstrNumber.startsWith(QLatin1Char('-')) && minimum() >= 0.0)
    return QValidator::Invalid;
  if (iMarks > 1)
    return QValidator::Intermediate;
  double dValue = 0.0;
  // "1," while typing: a number once a digit follows.
  if (!Shown_ReadNumber(clstrNumber, &dValue) && !Shown_ReadNumber(clstrNumber + QLatin1Char('0'), &dValue))
    return QValidator::Intermediate;
  if (dValue > maximum() && dValue >= 0.0)
    return QValidator::Invalid;
  if (dValue < minimum() || dValue > maximum() || (decimals() == 0 && iMarks > 0))
    return QValidator::Intermediate;
  return QValidator::Acceptable;
}

void QShownDoubleSpinBox::fixup(QString &clstrInput) const
{
  // A text that is no value stays as typed (in error), never bounded or
  // rounded into another number.
  Q_UNUSED(clstrInput);
}

bool QShownDoubleSpinBox::Raw_InError() const
{
  QString clstrText = text();
  int iPos = lineEdit()->cursorPosition();
  return validate(clstrText, iPos) != QValidator::Acceptable;
}

void QShownDoubleSpinBox::Raw_ShowState()
{
  ShowState(this, lineEdit(), Raw_InError());
}

void QShownDoubleSpinBox::focusOutEvent(QFocusEvent *pclEvent)
{
  KeepTypedText(lineEdit(), Raw_InError(), [&]() { QDoubleSpinBox::focusOutEvent(pclEvent); });
  Raw_ShowState();
}

void QShownDoubleSpinBox::hideEvent(QHideEvent *pclEvent)
{
  KeepTypedText(lineEdit(), Raw_InError(), [&]() { QDoubleSpinBox::hideEvent(pclEvent); });
  Raw_ShowState();
}

void QShownDoubleSpinBox::showEvent(QShowEvent *pclEvent)
{
  KeepTypedText(lineEdit(), Raw_InError(), [&]() { QDoubleSpinBox::showEvent(pclEvent); });
  Raw_ShowState();
}

void QShownDoubleSpinBox::closeEvent(QCloseEvent *pclEvent)
{
  KeepTypedText(lineEdit(), Raw_InError(), [&]() { QDoubleSpinBox::closeEvent(pclEvent); });
  Raw_ShowState();
}

void QShownDoubleSpinBox::keyPressEvent(QKeyEvent *pclEvent)
{
  if (!RefuseFinishKey(pclEvent, Raw_InError()))
    QDoubleSpinBox::keyPressEvent(pclEvent);
}

void QShownDoubleSpinBox::changeEvent(QEvent *pclEvent)
{
  // The language was switched: the number follows it.
  if (pclEvent->type() == QEvent::LanguageChange || pclEvent->type() == QEvent::LocaleChange)
  {
    if (locale() != Shown_Locale())
      setLocale(Shown_Locale());
    if (Raw_InError())
    {
      // Kept as typed: either mark reads in every language.
      QDoubleSpinBox::changeEvent(pclEvent);
      return;
    }
    const bool bBlocked = blockSignals(true);
    const double dValue = value();
    lineEdit()->setText(prefix() + textFromValue(dValue) + suffix());
    blockSignals(bBlocked);
  }
  QDoubleSpinBox::changeEvent(pclEvent);
}

QShownSpinBox::QShownSpinBox(QWidget *pclParent) : QSpinBox(pclParent)
{
  setLocale(Shown_Locale());
  // The line edit's signal: the box's own follows only texts it takes, so a
  // text in error would keep the colour of the last good one.
  connect(lineEdit(), &QLineEdit::textChanged, this, &QShownSpinBox::Raw_ShowState);
}

QString QShownSpinBox::Raw_NumberPart(const QString &clstrText) const
{
  QString clstrNumber = clstrText;
  if (!prefix().isEmpty() && clstrNumber.startsWith(prefix()))
    clstrNumber.remove(0, prefix().size());
  if (!suffix().isEmpty() && clstrNumber.endsWith(suffix()))
    clstrNumber.chop(suffix().size());
  return clstrNumber.trimmed();
}

bool QShownSpinBox::Raw_Read(const QString &clstrNumber, int &iValue) const
{
  bool bOk = false;
  const qlonglong llValue = QLocale::c().toLongLong(clstrNumber, &bOk);
  if (!bOk || llValue < std::numeric_limits<int>::min() || llValue > std::numeric_limits<int>::max())
    return false;
  iValue = int(llValue);
  return true;
}

QString QShownSpinBox::textFromValue(int iValue) const
{
  return QString::number(iValue);
}

int QShownSpinBox::valueFromText(const QString &clstrText) const
{
  int iValue = 0;
  if (!Raw_Read(Raw_NumberPart(clstrText), iValue))
    return minimum();
  return qBound(minimum(), iValue, maximum());
}

QValidator::State QShownSpinBox::validate(QString &clstrInput, int &iPos) const
{
  Q_UNUSED(iPos);
  const QString clstrNumber = Raw_NumberPart(clstrInput);
  if (clstrNumber.isEmpty() || clstrNumber == QLatin1String("-") || clstrNumber == QLatin1String("+"))
    return QValidator::Intermediate;
  // A decimal mark (or more) stays in the text, which is then in error, so
  // that "1,5" never becomes 15 by a dropped keystroke.
  int iMarks = 0;
  int iFraction = 0;
  if (!ScanNumber(clstrNumber, iMarks, iFraction))
    return QValidator::Invalid;
  if (clstrNumber.startsWith(QLatin1Char('-')) && minimum() >= 0)
    return QValidator::Invalid;
  if (iMarks > 0)
    return QValidator::Intermediate;
  int iValue = 0;
  if (!Raw_Read(clstrNumber, iValue))
    return QValidator::Invalid;
  if (iValue > maximum() && iValue >= 0)
    return QValidator::Invalid;
  if (iValue < minimum() || iValue > maximum())
    return QValidator::Intermediate;
  return QValidator::Acceptable;
}

void QShownSpinBox::fixup(QString &clstrInput) const
{
  // "1,5" stays "1,5" (in error) rather than becoming 2, and 5 below a
  // minimum of 20 stays 5 rather than becoming 20.
  Q_UNUSED(clstrInput);
}

void QShownSpinBox::focusOutEvent(QFocusEvent *pclEvent)
{
  KeepTypedText(lineEdit(), Raw_InError(), [&]() { QSpinBox::focusOutEvent(pclEvent); });
  Raw_ShowState();
}

void QShownSpinBox::hideEvent(QHideEvent *pclEvent)
{
  KeepTypedText(lineEdit(), Raw_InError(), [&]() { QSpinBox::hideEvent(pclEvent); });
  Raw_ShowState();
}

void QShownSpinBox::showEvent(QShowEvent *pclEvent)
{
  KeepTypedText(lineEdit(), Raw_InError(), [&]() { QSpinBox::showEvent(pclEvent); });
  Raw_ShowState();
}

void QShownSpinBox::closeEvent(QCloseEvent *pclEvent)
{
  KeepTypedText(lineEdit(), Raw_InError(), [&]() { QSpinBox::closeEvent(pclEvent); });
  Raw_ShowState();
}

void QShownSpinBox::keyPressEvent(QKeyEvent *pclEvent)
{
  if (!RefuseFinishKey(pclEvent, Raw_InError()))
    QSpinBox::keyPressEvent(pclEvent);
}

bool QShownSpinBox::Raw_InError() const
{
  QString clstrText = text();
  int iPos = lineEdit()->cursorPosition();
  return validate(clstrText, iPos) != QValidator::Acceptable;
}

void QShownSpinBox::Raw_ShowState()
{
  // A text that is not taken (yet) shows in the error colour.
  ShowState(this, lineEdit(), Raw_InError());
}

bool Shown_NumberInError(const QWidget *pclField)
{
  if (auto *pclWhole = qobject_cast<const QShownSpinBox *>(pclField))
    return pclWhole->Raw_InError();
  if (auto *pclDouble = qobject_cast<const QShownDoubleSpinBox *>(pclField))
    return pclDouble->Raw_InError();
  if (auto *pclBox = qobject_cast<const QAbstractSpinBox *>(pclField))
    return qobject_cast<const QDateTimeEdit *>(pclField) == nullptr && !pclBox->hasAcceptableInput();
  if (auto *pclEdit = qobject_cast<const QLineEdit *>(pclField))
    return Shown_GroupsInError(pclEdit);
  return false;
}

QWidget *Shown_FirstNumberInError(const QWidget *pclTop)
{
  if (pclTop == nullptr)
    return nullptr;
  for (QWidget *pclField : pclTop->findChildren<QWidget *>())
  {
    if (!pclField->isEnabledTo(pclTop))
      continue; // a field switched off is not read
    if (auto *pclBox = qobject_cast<QAbstractSpinBox *>(pclField); pclBox != nullptr && pclBox->isReadOnly())
      continue;
    if (Shown_NumberInError(pclField))
      return pclField;
  }
  return nullptr;
}

bool Shown_RefuseNumbersInError(QWidget *pclTop)
{
  QWidget *pclField = Shown_FirstNumberInError(pclTop);
  if (pclField == nullptr)
    return false;
  // The tab holding the field comes forward.
  for (QWidget *pclOuter = pclField->parentWidget(); pclOuter != nullptr && pclOuter != pclTop->parentWidget();
       pclOuter = pclOuter->parentWidget())
  {
    auto *pclTabs = qobject_cast<QTabWidget *>(pclOuter);
    if (pclTabs == nullptr)
      continue;
    for (QWidget *pclPage = pclField; pclPage != nullptr && pclPage != pclTabs; pclPage = pclPage->parentWidget())
      if (const int iIndex = pclTabs->indexOf(pclPage); iIndex >= 0)
      {
        pclTabs->setCurrentIndex(iIndex);
        break;
      }
  }
  pclField->setFocus(Qt::OtherFocusReason);
  if (auto *pclBox = qobject_cast<QAbstractSpinBox *>(pclField))
    pclBox->selectAll();
  return true;
}

namespace
{
// The dynamic property that tells a grouped field's readers its text is in
// error (a fraction typed after the last group has no place).
const char *const pszGroupsInError = "ondavisGroupsInError";

class QDecimalMarkInGroups : public QObject
{
public:
  explicit QDecimalMarkInGroups(QLineEdit *pclEdit) : QObject(pclEdit), m_pclEdit(pclEdit)
  {
    // Another change of the text ends a fraction and its error.
    connect(pclEdit, &QLineEdit::textChanged, this,
            [this]()
            {
              if (!m_bRewriting)
                Raw_SetError(false);
            });
  }

  bool eventFilter(QObject *pclWatched, QEvent *pclEvent) override
  {
    if (pclWatched != m_pclEdit || m_pclEdit->isReadOnly())
      return false;
    switch (pclEvent->type())
    {
    case QEvent::KeyPress:
    {
      auto *pclKey = static_cast<QKeyEvent *>(pclEvent);
      if (pclKey->matches(QKeySequence::Paste))
        return Raw_Paste(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
      const QString clstrKey = pclKey->text();
      if (clstrKey.size() == 1 && Shown_IsDecimalMark(clstrKey.at(0)))
      {
        Raw_EndGroup();
        return true;
      }
      if (clstrKey.size() == 1 && clstrKey.at(0).isDigit() && Raw_NoPlaceLeft())
      {
        // A digit past the last group (a fraction of its unit after a
        // mark): no place for it, so the field shows in error rather than
        // dropping it unseen.
        Raw_SetError(true);
        return true;
      }
      return false;
    }
    case QEvent::MouseButtonRelease:
    {
      // A middle click pastes the selection (X11).
      auto *pclMouse = static_cast<QMouseEvent *>(pclEvent);
      QClipboard *pclClipboard = QGuiApplication::clipboard();
      if (pclMouse->button() != Qt::MiddleButton || !pclClipboard->supportsSelection() ||
          !Raw_HasMark(pclClipboard->text(QClipboard::Selection)))
        return false;
      m_pclEdit->deselect();
      m_pclEdit->setCursorPosition(m_pclEdit->cursorPositionAt(pclMouse->position().toPoint()));
      return Raw_Paste(pclClipboard->text(QClipboard::Selection));
    }
    case QEvent::Drop:
    {
      auto *pclDrop = static_cast<QDropEvent *>(pclEvent);
      if (!pclDrop->mimeData()->hasText() || !Raw_HasMark(pclDrop->mimeData()->text()))
        return false;
      m_pclEdit->deselect();
      m_pclEdit->setCursorPosition(m_pclEdit->cursorPositionAt(pclDrop->position().toPoint()));
      Raw_Paste(pclDrop->mimeData()->text());
      pclDrop->acceptProposedAction();
      return true;
    }
    case QEvent::ContextMenu:
    {
      // The menu's Paste goes the typed way too.
      QMenu *pclMenu = m_pclEdit->createStandardContextMenu();
      if (QAction *pclPaste = Raw_PasteAction(pclMenu))
      {
        disconnect(pclPaste, &QAction::triggered, nullptr, nullptr);
        connect(pclPaste, &QAction::triggered, this,
                [this]()
                {
                  if (!Raw_Paste(QGuiApplication::clipboard()->text(QClipboard::Clipboard)))
                    m_pclEdit->paste();
                });
      }
      pclMenu->setAttribute(Qt::WA_DeleteOnClose);
      pclMenu->popup(static_cast<QContextMenuEvent *>(pclEvent)->globalPos());
      return true;
    }
    default:
      return false;
    }
  }

  // Pasted text with a decimal mark is taken as if typed; false (Qt's own
  // paste) for text without one, which the mask places as it is.
  bool Raw_Paste(const QString &clstrText)
  {
    if (!Raw_HasMark(clstrText))
      return false;
    for (const QChar c : clstrText)
    {
      if (Shown_IsDecimalMark(c))
        Raw_EndGroup();
      else if (c.isDigit() && Raw_NoPlaceLeft())
        Raw_SetError(true);
      else if (c.isDigit())
        m_pclEdit->insert(QString(c));
    }
    return true;
  }

private:
  struct StructGroup
  {
    int iStart = 0;
    int iLength = 0;
  };

  // The standard menu's Paste entry: its text, without the shortcut after
  // the tab, is the line edit's own, translated by Qt's catalogue (named
  // through a variable so that it is not taken into ours).
  static QAction *Raw_PasteAction(const QMenu *pclMenu)
  {
    static const char *const pszPaste = "&Paste";
    const QString clstrPaste = QCoreApplication::translate("QLineEdit", pszPaste);
    for (QAction *pclAction : pclMenu->actions())
      if (pclAction->text().section(QLatin1Char('\t'), 0, 0) == clstrPaste)
        return pclAction;
    return nullptr;
  }

  static bool Raw_HasMark(const QString &clstrText)
  {
    return std::any_of(clstrText.cbegin(), clstrText.cend(), Shown_IsDecimalMark);
  }

  void Raw_SetError(bool bError)
  {
    if (bError == m_bError)
      return;
    m_bError = bError;
    m_pclEdit->setProperty(pszGroupsInError, bError);
    QPalette clPalette = m_pclEdit->palette();
    if (bError)
      m_clNormalText = clPalette.color(QPalette::Text);
    clPalette.setColor(QPalette::Text, bError ? QColor(Qt::red) : m_clNormalText);
    m_pclEdit->setPalette(clPalette);
    // Readers that follow the text learn of the change.
    m_bRewriting = true;
    emit m_pclEdit->textChanged(m_pclEdit->text());
    m_bRewriting = false;
  }

  // The runs of digit places of the mask, in text positions.
  QList<StructGroup> Raw_Groups() const
  {
    QList<StructGroup> clGroups;
    const QString clstrMask = m_pclEdit->inputMask().section(QLatin1Char(';'), 0, 0);
    int iPos = 0;
    bool bInGroup = false;
    for (int i = 0; i < clstrMask.size(); ++i)
    {
      const QChar c = clstrMask.at(i);
      if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!'))
        continue;
      const bool bDigit = c == QLatin1Char('9') || c == QLatin1Char('0') || c == QLatin1Char('D') ||
                          c == QLatin1Char('d') || c == QLatin1Char('#');
      if (c == QLatin1Char('\\'))
        ++i;
      if (bDigit && !bInGroup)
        clGroups.append({iPos, 0});
      if (bDigit)
        ++clGroups.last().iLength;
      bInGroup = bDigit;
      ++iPos;
    }
    return clGroups;
  }

  void Raw_EndGroup()
  {
    const QList<StructGroup> clGroups = Raw_Groups();
    // A mark typed over a selection replaces it.
    const int iCursor = m_pclEdit->hasSelectedText() ? m_pclEdit->selectionStart() : m_pclEdit->cursorPosition();
    if (clGroups.isEmpty())
      return;
    // The mark ends the number left of it: that of the group the cursor is
    // in or has just passed (the cursor skips to the next group's start once
    // a group is full).
    int iGroup = 0;
    for (int i = 0; i < clGroups.size(); ++i)
      if (clGroups.at(i).iStart < iCursor)
        iGroup = i;
    const StructGroup &stGroup = clGroups.at(iGroup);
    const QString clstrShown = m_pclEdit->displayText();
    QString clstrDigits;
    for (int i = stGroup.iStart; i < qMin(iCursor, stGroup.iStart + stGroup.iLength); ++i)
      if (clstrShown.at(i).isDigit())
        clstrDigits += clstrShown.at(i);
    double dWhole = 0.0;
    if (!clstrDigits.isEmpty() && !Shown_ReadNumber(clstrDigits, &dWhole))
      return;
    // This group's number right-aligned, every later group zero.
    QString clstrNew = QString::number(qint64(dWhole)).rightJustified(stGroup.iLength, QLatin1Char('0'));
    for (int i = iGroup + 1; i < clGroups.size(); ++i)
      clstrNew += QString(clGroups.at(i).iLength, QLatin1Char('0'));
    const bool bLast = iGroup + 1 == clGroups.size();
    m_bRewriting = true;
    m_pclEdit->setSelection(stGroup.iStart, clstrShown.size() - stGroup.iStart);
    m_pclEdit->insert(clstrNew);
    m_bRewriting = false;
    m_pclEdit->setCursorPosition(bLast ? m_pclEdit->displayText().size() : clGroups.at(iGroup + 1).iStart);
  }

  bool Raw_NoPlaceLeft() const
  {
    const QList<StructGroup> clGroups = Raw_Groups();
    return !clGroups.isEmpty() && !m_pclEdit->hasSelectedText() &&
           m_pclEdit->cursorPosition() >= clGroups.last().iStart + clGroups.last().iLength;
  }

  QLineEdit *m_pclEdit;
  bool m_bError = false;
  bool m_bRewriting = false;
  QColor m_clNormalText;
};
} // namespace

void Shown_TakeDecimalMarkInGroups(QLineEdit *pclEdit)
{
  auto *pclFilter = new QDecimalMarkInGroups(pclEdit);
  pclEdit->installEventFilter(pclFilter);
  pclEdit->setProperty(pszGroupsInError, false);
}

bool Shown_GroupsInError(const QLineEdit *pclEdit)
{
  return pclEdit != nullptr && pclEdit->property(pszGroupsInError).toBool();
}

bool Shown_TakesDecimalMarkInGroups(const QLineEdit *pclEdit)
{
  return pclEdit != nullptr && pclEdit->property(pszGroupsInError).isValid();
}
