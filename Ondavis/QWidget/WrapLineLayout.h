// A row of a panel's groups that continues on further lines when the width
// given is short of the groups' preferred widths, so a panel in a toolbar
// fits a narrow window instead of widening it. One trailing item (the
// panel's closing buttons) stays at the right end of the first line.
// Its minimum width is that of its widest group beside the trailing item;
// its height follows the lines of the last width it was given.
#pragma once

#include <QLayout>
#include <QList>
#include <QSet>

class CWrapLineLayout : public QLayout
{
public:
  explicit CWrapLineLayout(QWidget *pclParent = nullptr);
  ~CWrapLineLayout() override;

  // The item stays right on the first line; a later call replaces it.
  void SetTrailingWidget(QWidget *pclWidget);
  // A widget that never ends a line when another follows (a label before
  // its fields).
  void SetKeepWithNext(QWidget *pclWidget) { m_clKeepWithNext.insert(pclWidget); }
  // Lines in use after the last geometry (1 before any).
  int LineCount() const { return m_iLineCount; }
  // Index of the line an item was placed on (-1 for none or hidden).
  int LineOf(const QWidget *pclWidget) const;

  void addItem(QLayoutItem *pclItem) override;
  QLayoutItem *itemAt(int iIndex) const override;
  QLayoutItem *takeAt(int iIndex) override;
  int count() const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int iWidth) const override;
  void setGeometry(const QRect &clRect) override;

private:
  struct StructPlace
  {
    QLayoutItem *pclItem = nullptr;
    QRect clRect;
    int iLine = 0;
  };
  // Places the visible items into lines of this width; bApply moves them.
  int Raw_Arrange(const QRect &clRect, bool bApply) const;
  QList<QList<QLayoutItem *>> Raw_Runs() const;
  int Raw_Spacing() const;

  QList<QLayoutItem *> m_clItems; // the last one is the trailing item when set
  QLayoutItem *m_pclTrailing = nullptr;
  QSet<const QWidget *> m_clKeepWithNext;
  mutable QList<StructPlace> m_clPlaces;
  int m_iLineCount = 1;
  int m_iLastWidth = -1;
  int m_iLastHeight = -1;
};
