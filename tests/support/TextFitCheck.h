// One rule over every widget of a window: each text it shows has the room to
// be read whole. Labels, buttons, check boxes, radio buttons, group box
// titles, tabs, table headers, combo box items, the text of a field of fixed
// form (an input mask) and the cells in view of lists, tables and trees are
// measured with the
// widget's own font against the room the style gives the text; a widget laid
// out over a sibling, or out of its parent's reach, and a window larger than
// its screen count as cut too.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace TextFit
{
// The text as drawn: without the accelerator mark ("&&" stays one "&").
inline QString Shown(const QString &clstrText)
{
  QString clstr = clstrText;
  clstr.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  clstr.remove(QLatin1Char('&'));
  clstr.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return clstr;
}

// Width of the widest line of a plain text in the widget's font.
inline int LineWidth(const QFontMetrics &clMetrics, const QString &clstrText)
{
  int iWidest = 0;
  for (const QString &clstrLine : clstrText.split(QLatin1Char('\n')))
    iWidest = qMax(iWidest, clMetrics.horizontalAdvance(clstrLine));
  return iWidest;
}

// Where a widget sits, for a report: the class and name of it and its parents.
inline QString Where(const QWidget *pclWidget)
{
  QStringList clstrlPath;
  for (const QWidget *p = pclWidget; p; p = p->parentWidget())
  {
    QString clstrPart = QString::fromLatin1(p->metaObject()->className());
    if (!p->objectName().isEmpty())
      clstrPart += QLatin1Char('#') + p->objectName();
    clstrlPath.prepend(clstrPart);
    if (p->isWindow())
      break;
  }
  return clstrlPath.join(QStringLiteral(" > "));
}

// True when a layout of the widget's parent places it.
inline bool Laid(const QLayout *pclLayout, const QWidget *pclWidget)
{
  if (!pclLayout)
    return false;
  for (int i = 0; i < pclLayout->count(); ++i)
  {
    QLayoutItem *pclItem = pclLayout->itemAt(i);
    if (pclItem->widget() == pclWidget)
      return true;
    if (Laid(pclItem->layout(), pclWidget))
      return true;
  }
  return false;
}

inline bool Shows(const QWidget *pclWidget, const QWidget *pclTop)
{
  return pclWidget->isVisibleTo(pclTop) && pclWidget->width() > 0 && pclWidget->height() > 0;
}

// A label's text cut sideways or below, or a word broken over two lines.
inline void CheckLabel(const QLabel *pclLabel, QStringList &clstrlCut)
{
  if (pclLabel->text().isEmpty() || !pclLabel->pixmap().isNull())
    return;
  const QRect clRoom = pclLabel->contentsRect().adjusted(pclLabel->margin(), pclLabel->margin(), -pclLabel->margin(),
                                                         -pclLabel->margin());
  const QFontMetrics clMetrics(pclLabel->font());
  const bool bRich = pclLabel->textFormat() == Qt::RichText ||
                     (pclLabel->textFormat() == Qt::AutoText && Qt::mightBeRichText(pclLabel->text()));
  QString clstrPlain = pclLabel->text();
  if (bRich)
  {
    QTextDocument clDoc;
    clDoc.setDefaultFont(pclLabel->font());
    clDoc.setHtml(pclLabel->text());
    clstrPlain = clDoc.toPlainText();
  }
  else if (pclLabel->textInteractionFlags() == Qt::NoTextInteraction && pclLabel->buddy())
    clstrPlain = Shown(clstrPlain);
  const QString clstrName = Where(pclLabel) + QStringLiteral(": \"") + clstrPlain.left(60) + QLatin1Char('"');
  if (clstrPlain.contains(QChar(0x2026)))
    clstrlCut << clstrName + QStringLiteral(" elided");
  if (!pclLabel->wordWrap())
  {
    const QSize clNeed = pclLabel->minimumSizeHint() - QSize(pclLabel->width() - clRoom.width(), 0);
    const int iNeed = bRich ? clNeed.width() : LineWidth(clMetrics, clstrPlain);
    if (iNeed > clRoom.width())
      clstrlCut << clstrName + QStringLiteral(" needs %1 px, has %2").arg(iNeed).arg(clRoom.width());
    if (pclLabel->minimumSizeHint().height() > pclLabel->height())
      clstrlCut << clstrName + QStringLiteral(" needs %1 px high, has %2")
                                   .arg(pclLabel->minimumSizeHint().height())
                                   .arg(pclLabel->height());
    return;
  }
  // Word wrapped: no word wider than the line, and every line in view.
  static const QRegularExpression clSpace(QStringLiteral("\\s+"));
  for (const QString &clstrWord : clstrPlain.split(clSpace, Qt::SkipEmptyParts))
    if (clMetrics.horizontalAdvance(clstrWord) > clRoom.width())
    {
      clstrlCut << clstrName + QStringLiteral(" breaks \"%1\" (%2 px) in a line of %3 px")
                                   .arg(clstrWord)
                                   .arg(clMetrics.horizontalAdvance(clstrWord))
                                   .arg(clRoom.width());
      break;
    }
  const int iHigh = pclLabel->heightForWidth(pclLabel->width());
  if (iHigh > pclLabel->height())
    clstrlCut << clstrName +
                     QStringLiteral(" needs %1 px high at its width, has %2").arg(iHigh).arg(pclLabel->height());
}

// A field of fixed form ("00 MHz 010 kHz 000 Hz") shows its whole value or
// none of it: its text within the room the style leaves inside the frame
// (less the text margins and the two pixels a line edit keeps at each side).
// A field of free text scrolls and is not measured.
inline void CheckLineEdit(const QLineEdit *pclEdit, QStringList &clstrlCut)
{
  if (pclEdit->inputMask().isEmpty() || pclEdit->displayText().isEmpty())
    return;
  QStyleOptionFrame clOption;
  clOption.initFrom(pclEdit);
  clOption.rect = pclEdit->rect();
  clOption.lineWidth =
      pclEdit->hasFrame() ? pclEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &clOption, pclEdit) : 0;
  clOption.midLineWidth = 0;
  clOption.state |= QStyle::State_Sunken;
  const QRect clContents = pclEdit->style()->subElementRect(QStyle::SE_LineEditContents, &clOption, pclEdit);
  const QMargins clMargins = pclEdit->textMargins();
  const int iRoom = clContents.width() - clMargins.left() - clMargins.right() - 2 * 2;
  const int iNeed = QFontMetrics(pclEdit->font()).horizontalAdvance(pclEdit->displayText());
  if (iNeed > iRoom)
    clstrlCut << Where(pclEdit) + QStringLiteral(": \"") + pclEdit->displayText() +
                     QStringLiteral("\" needs %1 px, has %2").arg(iNeed).arg(iRoom);
}

inline void CheckButton(const QAbstractButton *pclButton, QStringList &clstrlCut)
{
  const QString clstrText = Shown(pclButton->text());
  if (clstrText.isEmpty())
    return;
  if (auto *pclTool = qobject_cast<const QToolButton *>(pclButton))
  {
    // Tool buttons in a bar show their icon, their text as a tip.
    if (pclTool->toolButtonStyle() == Qt::ToolButtonIconOnly && !pclTool->icon().isNull())
      return;
  }
  const QString clstrName = Where(pclButton) + QStringLiteral(": \"") + clstrText + QLatin1Char('"');
  if (clstrText.contains(QChar(0x2026)))
    clstrlCut << clstrName + QStringLiteral(" elided");
  const QFontMetrics clMetrics(pclButton->font());
  const QStyle *pclStyle = pclButton->style();
  int iNeed = 0;
  if (qobject_cast<const QCheckBox *>(pclButton) || qobject_cast<const QRadioButton *>(pclButton) ||
      qobject_cast<const QToolButton *>(pclButton))
    iNeed = pclButton->sizeHint().width();
  else
  {
    // A push button: its text and icon within the contents the style draws
    // them in (its size hint adds a least width that text does not need).
    QStyleOptionButton clOption;
    clOption.initFrom(pclButton);
    clOption.text = pclButton->text();
    clOption.icon = pclButton->icon();
    clOption.iconSize = pclButton->iconSize();
    auto *pclPush = qobject_cast<const QPushButton *>(pclButton);
    if (pclPush && pclPush->menu())
      clOption.features |= QStyleOptionButton::HasMenu;
    const QRect clContents = pclStyle->subElementRect(QStyle::SE_PushButtonContents, &clOption, pclButton);
    iNeed = LineWidth(clMetrics, clstrText) + pclButton->width() - clContents.width();
    if (!pclButton->icon().isNull())
      iNeed += pclButton->iconSize().width() + 4;
    if (pclPush && pclPush->menu())
      iNeed += pclStyle->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, pclButton);
  }
  if (iNeed > pclButton->width())
    clstrlCut << clstrName + QStringLiteral(" needs %1 px, has %2").arg(iNeed).arg(pclButton->width());
  if (clMetrics.height() * (clstrText.count(QLatin1Char('\n')) + 1) > pclButton->height())
    clstrlCut << clstrName + QStringLiteral(" is %1 px high, lower than its text").arg(pclButton->height());
}

inline void CheckGroupBox(const QGroupBox *pclBox, QStringList &clstrlCut)
{
  const QString clstrTitle = Shown(pclBox->title());
  if (clstrTitle.isEmpty())
    return;
  // The box's least width is its title's (with its check box) and its layout's.
  const int iNeed = pclBox->minimumSizeHint().width();
  if (iNeed > pclBox->width())
    clstrlCut << Where(pclBox) + QStringLiteral(": title \"%1\" and contents need %2 px, have %3")
                                     .arg(clstrTitle)
                                     .arg(iNeed)
                                     .arg(pclBox->width());
}

inline void CheckTabBar(const QTabBar *pclBar, QStringList &clstrlCut)
{
  const QFontMetrics clMetrics(pclBar->font());
  const int iSpace = pclBar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, pclBar);
  for (int i = 0; i < pclBar->count(); ++i)
  {
    if (!pclBar->isTabVisible(i))
      continue;
    const QString clstrText = Shown(pclBar->tabText(i));
    const QRect clTab = pclBar->tabRect(i);
    int iNeed = LineWidth(clMetrics, clstrText) + iSpace;
    if (!pclBar->tabIcon(i).isNull())
      iNeed += pclBar->iconSize().width() + 4;
    const QString clstrName = Where(pclBar) + QStringLiteral(": tab \"") + clstrText + QLatin1Char('"');
    if (clTab.width() < iNeed)
      clstrlCut << clstrName + QStringLiteral(" needs %1 px, has %2").arg(iNeed).arg(clTab.width());
    if (!pclBar->rect().contains(clTab))
      clstrlCut << clstrName + QStringLiteral(" lies outside its bar (%1 px wide)").arg(pclBar->width());
  }
}

inline void CheckHeader(const QHeaderView *pclHeader, QStringList &clstrlCut)
{
  const QAbstractItemModel *pclModel = pclHeader->model();
  if (!pclModel || pclHeader->orientation() != Qt::Horizontal)
    return;
  const QFontMetrics clMetrics(pclHeader->font());
  const int iMargin = 2 * pclHeader->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, pclHeader);
  for (int i = 0; i < pclHeader->count(); ++i)
  {
    if (pclHeader->isSectionHidden(i))
      continue;
    const QString clstrText = pclModel->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    if (clstrText.isEmpty())
      continue;
    int iNeed = LineWidth(clMetrics, clstrText) + iMargin;
    if (pclHeader->isSortIndicatorShown() && pclHeader->sortIndicatorSection() == i)
      iNeed += pclHeader->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, pclHeader) + iMargin / 2;
    if (pclHeader->sectionSize(i) < iNeed)
      clstrlCut << Where(pclHeader) + QStringLiteral(": column \"%1\" needs %2 px, has %3")
                                          .arg(clstrText)
                                          .arg(iNeed)
                                          .arg(pclHeader->sectionSize(i));
  }
}

inline void CheckComboBox(const QComboBox *pclBox, QStringList &clstrlCut)
{
  QStyleOptionComboBox clOption;
  clOption.initFrom(pclBox);
  clOption.editable = pclBox->isEditable();
  clOption.frame = pclBox->hasFrame();
  const QRect clField =
      pclBox->style()->subControlRect(QStyle::CC_ComboBox, &clOption, QStyle::SC_ComboBoxEditField, pclBox);
  const QFontMetrics clMetrics(pclBox->font());
  for (int i = 0; i < pclBox->count(); ++i)
  {
    const QString clstrText = pclBox->itemText(i);
    int iNeed = clMetrics.horizontalAdvance(clstrText);
    if (!pclBox->itemIcon(i).isNull())
      iNeed += pclBox->iconSize().width() + 4;
    if (iNeed > clField.width())
      clstrlCut
          << Where(pclBox) +
                 QStringLiteral(": item \"%1\" needs %2 px, has %3").arg(clstrText).arg(iNeed).arg(clField.width());
  }
}

// The rows in view of a list, table or tree: no cell's text is elided, that
// is narrower than its text with its icon (the view scrolls to the rest).
inline void CheckCells(const QAbstractItemView *pclView, QStringList &clstrlCut)
{
  const QAbstractItemModel *pclModel = pclView->model();
  if (!pclModel || pclView->textElideMode() == Qt::ElideNone)
    return;
  const QRect clViewport = pclView->viewport()->rect();
  const int iMargin = 2 * (pclView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pclView) + 1);
  std::function<void(const QModelIndex &)> fnRows = [&](const QModelIndex &clParent)
  {
    for (int iRow = 0; iRow < pclModel->rowCount(clParent); ++iRow)
    {
      for (int iColumn = 0; iColumn < pclModel->columnCount(clParent); ++iColumn)
      {
        const QModelIndex clIndex = pclModel->index(iRow, iColumn, clParent);
        const QRect clCell = pclView->visualRect(clIndex);
        if (!clCell.isValid() || !clViewport.intersects(clCell))
          continue;
        const QString clstrText = clIndex.data(Qt::DisplayRole).toString();
        if (clstrText.isEmpty())
          continue;
        QFont clFont = pclView->font();
        if (const QVariant clItemFont = clIndex.data(Qt::FontRole); clItemFont.canConvert<QFont>())
          clFont = clItemFont.value<QFont>().resolve(clFont);
        int iNeed = LineWidth(QFontMetrics(clFont), clstrText) + iMargin;
        const QVariant clDecoration = clIndex.data(Qt::DecorationRole);
        const bool bDecoration = (clDecoration.canConvert<QIcon>() && !clDecoration.value<QIcon>().isNull()) ||
                                 (clDecoration.canConvert<QPixmap>() && !clDecoration.value<QPixmap>().isNull()) ||
                                 (clDecoration.typeId() == QMetaType::QColor && clDecoration.value<QColor>().isValid());
        if (bDecoration)
          iNeed += pclView->iconSize().isValid() ? pclView->iconSize().width() + 4
                                                 : pclView->style()->pixelMetric(QStyle::PM_SmallIconSize) + 4;
        if (clCell.width() < iNeed)
          clstrlCut << Where(pclView) + QStringLiteral(": cell \"%1\" needs %2 px, has %3")
                                            .arg(clstrText.left(60))
                                            .arg(iNeed)
                                            .arg(clCell.width());
      }
      const QModelIndex clFirst = pclModel->index(iRow, 0, clParent);
      if (pclModel->hasChildren(clFirst))
        fnRows(clFirst);
    }
  };
  fnRows(QModelIndex());
}

// Widgets that a layout placed over one another or past their parent's edge.
inline void CheckPlaces(const QWidget *pclParent, const QWidget *pclTop, QStringList &clstrlCut)
{
  if (!pclParent->layout())
    return;
  QList<const QWidget *> clLaid;
  for (const QObject *pclChild : pclParent->children())
  {
    const auto *pclWidget = qobject_cast<const QWidget *>(pclChild);
    if (pclWidget && !pclWidget->isWindow() && Shows(pclWidget, pclTop) && Laid(pclParent->layout(), pclWidget))
      clLaid << pclWidget;
  }
  for (int i = 0; i < clLaid.size(); ++i)
  {
    if (!pclParent->rect().contains(clLaid[i]->geometry()))
      clstrlCut << Where(clLaid[i]) + QStringLiteral(" at (%1,%2 %3x%4) reaches past its parent (%5x%6)")
                                          .arg(clLaid[i]->x())
                                          .arg(clLaid[i]->y())
                                          .arg(clLaid[i]->width())
                                          .arg(clLaid[i]->height())
                                          .arg(pclParent->width())
                                          .arg(pclParent->height());
    for (int j = i + 1; j < clLaid.size(); ++j)
      if (clLaid[i]->geometry().intersects(clLaid[j]->geometry()))
        clstrlCut << Where(clLaid[i]) + QStringLiteral(" overlaps ") + Where(clLaid[j]);
  }
}

// Everything of the window pclTop that shows a text it cannot show whole, as
// lines naming the widget and the text; empty when all fits. clScreen is the
// room the window has.
inline QStringList CutTexts(const QWidget *pclTop, const QSize &clScreen)
{
  QStringList clstrlCut;
  const QSize clFrame = pclTop->frameGeometry().size().expandedTo(pclTop->size());
  if (clFrame.width() > clScreen.width() || clFrame.height() > clScreen.height())
    clstrlCut << Where(pclTop) + QStringLiteral(" is %1x%2, larger than the screen %3x%4")
                                     .arg(clFrame.width())
                                     .arg(clFrame.height())
                                     .arg(clScreen.width())
                                     .arg(clScreen.height());
  QList<const QWidget *> clAll{pclTop};
  for (const QWidget *pclWidget : pclTop->findChildren<QWidget *>())
    if (!pclWidget->isWindow() && Shows(pclWidget, pclTop))
      clAll << pclWidget;
  for (const QWidget *pclWidget : clAll)
  {
    if (auto *pclLabel = qobject_cast<const QLabel *>(pclWidget))
      CheckLabel(pclLabel, clstrlCut);
    else if (auto *pclButton = qobject_cast<const QAbstractButton *>(pclWidget))
      CheckButton(pclButton, clstrlCut);
    else if (auto *pclBox = qobject_cast<const QGroupBox *>(pclWidget))
      CheckGroupBox(pclBox, clstrlCut);
    else if (auto *pclBar = qobject_cast<const QTabBar *>(pclWidget))
      CheckTabBar(pclBar, clstrlCut);
    else if (auto *pclHeader = qobject_cast<const QHeaderView *>(pclWidget))
      CheckHeader(pclHeader, clstrlCut);
    else if (auto *pclCombo = qobject_cast<const QComboBox *>(pclWidget))
      CheckComboBox(pclCombo, clstrlCut);
    else if (auto *pclEdit = qobject_cast<const QLineEdit *>(pclWidget))
      CheckLineEdit(pclEdit, clstrlCut);
    else if (auto *pclView = qobject_cast<const QAbstractItemView *>(pclWidget))
      CheckCells(pclView, clstrlCut);
    CheckPlaces(pclWidget, pclTop, clstrlCut);
  }
  return clstrlCut;
}

// The items of the window's shown toolbars that the operator reaches only
// through the toolbar's extension button ("»"): each one the toolbar's layout
// left out of view, with the room the toolbar had. Empty when every item of
// every shown toolbar stands in view.
inline QStringList ItemsBehindExtension(const QWidget *pclTop)
{
  QStringList clstrlHidden;
  for (const QToolBar *pclBar : pclTop->findChildren<QToolBar *>())
  {
    if (!Shows(pclBar, pclTop))
      continue;
    for (QAction *pclAction : pclBar->actions())
    {
      if (!pclAction->isVisible() || pclAction->isSeparator())
        continue;
      const QWidget *pclItem = pclBar->widgetForAction(pclAction);
      if (pclItem && pclItem->isVisible() && pclBar->rect().contains(pclItem->geometry()))
        continue;
      const QString clstrName = !pclAction->objectName().isEmpty() ? pclAction->objectName()
                                : !pclAction->text().isEmpty()     ? Shown(pclAction->text())
                                                                   : pclAction->toolTip();
      clstrlHidden << Where(pclBar) +
                          QStringLiteral(": item \"%1\" behind the extension button, the toolbar %2 px wide")
                              .arg(clstrName)
                              .arg(pclBar->width());
    }
  }
  return clstrlHidden;
}

// A menu opened at the screen's corner: every item in view on the screen.
inline QStringList CutMenu(const QMenu *pclMenu, const QSize &clScreen)
{
  QStringList clstrlCut;
  const QSize clNeed = pclMenu->sizeHint();
  if (clNeed.width() > clScreen.width() || clNeed.height() > clScreen.height())
    clstrlCut << Where(pclMenu) + QStringLiteral(" \"%1\" needs %2x%3, larger than the screen")
                                      .arg(Shown(pclMenu->title()))
                                      .arg(clNeed.width())
                                      .arg(clNeed.height());
  for (const QAction *pclAction : pclMenu->actions())
  {
    if (!pclAction->isVisible() || pclAction->isSeparator())
      continue;
    const QRect clItem = pclMenu->actionGeometry(const_cast<QAction *>(pclAction));
    const QFontMetrics clMetrics(pclAction->font().resolve(pclMenu->font()));
    const int iNeed = clMetrics.horizontalAdvance(Shown(pclAction->text()));
    if (clItem.width() < iNeed || !pclMenu->rect().contains(clItem))
      clstrlCut << Where(pclMenu) + QStringLiteral(": item \"%1\" needs %2 px, has %3 at (%4,%5)")
                                        .arg(Shown(pclAction->text()))
                                        .arg(iNeed)
                                        .arg(clItem.width())
                                        .arg(clItem.x())
                                        .arg(clItem.y());
  }
  return clstrlCut;
}

// True once the window stands as its layout wants it: at least its least
// size, and every tab bar as wide as its tab widget gives it (all its tabs,
// or the room beside the corner widgets). On a busy machine the window
// system's answer to the first geometry can come after the layout's;
// measured before it, a dialog's tab bar read 78 px wide.
inline bool LaidOut(const QWidget *pclTop)
{
  const QSize clLeast = pclTop->minimumSizeHint();
  if (pclTop->width() < clLeast.width() || pclTop->height() < clLeast.height())
    return false;
  for (const QTabWidget *pclTabs : pclTop->findChildren<QTabWidget *>())
  {
    const QTabBar *pclBar = pclTabs->tabBar();
    if (!pclTabs->isVisibleTo(pclTop) || !pclBar->isVisibleTo(pclTop))
      continue;
    int iRoom = pclTabs->width();
    for (Qt::Corner eCorner : {Qt::TopLeftCorner, Qt::TopRightCorner})
      if (const QWidget *pclCorner = pclTabs->cornerWidget(eCorner); pclCorner && pclCorner->isVisibleTo(pclTop))
        iRoom -= pclCorner->width();
    if (pclBar->width() < std::min(pclBar->sizeHint().width(), iRoom))
      return false;
  }
  return true;
}

// Runs fnVisit once with every page of every tab widget of the window shown
// in turn (the first page of each first), then puts the pages back.
inline void ForEachPage(QWidget *pclTop, const std::function<void(const QString &)> &fnVisit,
                        const std::function<void()> &fnSettle)
{
  fnVisit(QString());
  for (QTabWidget *pclTabs : pclTop->findChildren<QTabWidget *>())
  {
    if (!pclTabs->isVisibleTo(pclTop))
      continue;
    const int iWas = pclTabs->currentIndex();
    for (int i = 0; i < pclTabs->count(); ++i)
    {
      if (i == iWas || !pclTabs->isTabVisible(i))
        continue;
      pclTabs->setCurrentIndex(i);
      fnSettle();
      fnVisit(QStringLiteral("tab %1").arg(i));
    }
    pclTabs->setCurrentIndex(iWas);
    fnSettle();
  }
}
} // namespace TextFit
