#include "WrapLineLayout.h"

#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <QWidgetItem>

namespace
{
bool Raw_Shown(const QLayoutItem *pclItem)
{
  return pclItem && !pclItem->isEmpty();
}

// Width an item asks for on a line: its hint, never below its minimum.
int Raw_Wanted(const QLayoutItem *pclItem)
{
  return qMax(pclItem->sizeHint().width(), pclItem->minimumSize().width());
}
} // namespace

CWrapLineLayout::CWrapLineLayout(QWidget *pclParent) : QLayout(pclParent)
{
  setContentsMargins(0, 0, 0, 0);
}

CWrapLineLayout::~CWrapLineLayout()
{
  while (QLayoutItem *pclItem = takeAt(0))
    delete pclItem;
}

void CWrapLineLayout::SetTrailingWidget(QWidget *pclWidget)
{
  if (m_pclTrailing)
  {
    m_clItems.removeOne(m_pclTrailing);
    delete m_pclTrailing;
    m_pclTrailing = nullptr;
  }
  if (!pclWidget)
    return;
  addChildWidget(pclWidget);
  m_pclTrailing = new QWidgetItem(pclWidget);
  m_clItems.append(m_pclTrailing);
  invalidate();
}

int CWrapLineLayout::LineOf(const QWidget *pclWidget) const
{
  for (const StructPlace &stPlace : std::as_const(m_clPlaces))
    if (stPlace.pclItem->widget() == pclWidget)
      return stPlace.iLine;
  return -1;
}

void CWrapLineLayout::addItem(QLayoutItem *pclItem)
{
  // Groups keep their order before the trailing item.
  if (m_pclTrailing)
    m_clItems.insert(m_clItems.size() - 1, pclItem);
  else
    m_clItems.append(pclItem);
  invalidate();
}

QLayoutItem *CWrapLineLayout::itemAt(int iIndex) const
{
  return iIndex >= 0 && iIndex < m_clItems.size() ? m_clItems.at(iIndex) : nullptr;
}

QLayoutItem *CWrapLineLayout::takeAt(int iIndex)
{
  if (iIndex < 0 || iIndex >= m_clItems.size())
    return nullptr;
  QLayoutItem *pclItem = m_clItems.takeAt(iIndex);
  if (pclItem == m_pclTrailing)
    m_pclTrailing = nullptr;
  m_clPlaces.clear();
  invalidate();
  return pclItem;
}

int CWrapLineLayout::count() const
{
  return int(m_clItems.size());
}

int CWrapLineLayout::Raw_Spacing() const
{
  const int iSpacing = spacing();
  if (iSpacing >= 0)
    return iSpacing;
  const QWidget *pclParent = parentWidget();
  return pclParent ? pclParent->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, pclParent) : 6;
}

QSize CWrapLineLayout::sizeHint() const
{
  // Before it is placed: everything on one line.
  const int iSpacing = Raw_Spacing();
  int iWidth = 0;
  int iHeight = 0;
  for (const QLayoutItem *pclItem : m_clItems)
  {
    if (!Raw_Shown(pclItem))
      continue;
    iWidth += (iWidth > 0 ? iSpacing : 0) + Raw_Wanted(pclItem);
    iHeight = qMax(iHeight, pclItem->sizeHint().height());
  }
  if (m_pclTrailing && Raw_Shown(m_pclTrailing))
    iWidth += 4 * iSpacing;
  const QMargins clMargins = contentsMargins();
  iWidth += clMargins.left() + clMargins.right();
  // Once placed, the width it has: the panel's hint height is taken at the
  // hint width, and must be that of the lines it shows now. It still grows
  // into a wider toolbar, as it expands.
  if (m_iLastWidth > 0)
    return QSize(qMax(m_iLastWidth, minimumSize().width()), heightForWidth(m_iLastWidth));
  return QSize(iWidth, iHeight + clMargins.top() + clMargins.bottom());
}

QSize CWrapLineLayout::minimumSize() const
{
  const int iSpacing = Raw_Spacing();
  const int iTrailing = Raw_Shown(m_pclTrailing) ? m_pclTrailing->minimumSize().width() + iSpacing : 0;
  int iWidth = Raw_Shown(m_pclTrailing) ? m_pclTrailing->minimumSize().width() : 0;
  int iHeight = Raw_Shown(m_pclTrailing) ? m_pclTrailing->minimumSize().height() : 0;
  for (const QList<QLayoutItem *> &clRun : Raw_Runs())
  {
    int iRun = 0;
    for (const QLayoutItem *pclItem : clRun)
    {
      iRun += (iRun > 0 ? iSpacing : 0) + pclItem->minimumSize().width();
      iHeight = qMax(iHeight, pclItem->minimumSize().height());
    }
    iWidth = qMax(iWidth, iRun + iTrailing);
  }
  const QMargins clMargins = contentsMargins();
  return QSize(iWidth + clMargins.left() + clMargins.right(), iHeight + clMargins.top() + clMargins.bottom());
}

Qt::Orientations CWrapLineLayout::expandingDirections() const
{
  // The groups stand centred in whatever width the panel gets.
  return Qt::Horizontal;
}

int CWrapLineLayout::heightForWidth(int iWidth) const
{
  const QMargins clMargins = contentsMargins();
  return Raw_Arrange(QRect(0, 0, iWidth, 0).marginsRemoved(QMargins(clMargins.left(), 0, clMargins.right(), 0)),
                     false) +
         clMargins.top() + clMargins.bottom();
}

void CWrapLineLayout::setGeometry(const QRect &clRect)
{
  QLayout::setGeometry(clRect);
  m_iLastWidth = clRect.width();
  const int iHeight = Raw_Arrange(clRect.marginsRemoved(contentsMargins()), true);
  // Another count of lines changes the height the panel asks for: its
  // toolbar lays itself out again.
  if (iHeight != m_iLastHeight && parentWidget())
  {
    m_iLastHeight = iHeight;
    // After this pass: the panel's layouts forget their sizes, and the
    // toolbar holding the panel asks for them again.
    QPointer<QWidget> pclPanel = parentWidget();
    QMetaObject::invokeMethod(
        this,
        [this, pclPanel]()
        {
          if (!pclPanel)
            return;
          invalidate();
          if (QLayout *pclTop = pclPanel->layout(); pclTop && pclTop != this)
            pclTop->invalidate();
          pclPanel->updateGeometry();
        },
        Qt::QueuedConnection);
  }
}

QList<QList<QLayoutItem *>> CWrapLineLayout::Raw_Runs() const
{
  // Runs of items kept together move to the next line as one.
  QList<QList<QLayoutItem *>> clRuns;
  bool bJoin = false;
  for (QLayoutItem *pclItem : m_clItems)
  {
    if (pclItem == m_pclTrailing || !Raw_Shown(pclItem))
      continue;
    if (!bJoin || clRuns.isEmpty())
      clRuns.append(QList<QLayoutItem *>());
    clRuns.last().append(pclItem);
    bJoin = pclItem->widget() && m_clKeepWithNext.contains(pclItem->widget());
  }
  return clRuns;
}

int CWrapLineLayout::Raw_Arrange(const QRect &clRect, bool bApply) const
{
  const int iSpacing = Raw_Spacing();
  const int iAvailable = qMax(0, clRect.width());
  const bool bTrailing = Raw_Shown(m_pclTrailing);
  const int iTrailing = bTrailing ? Raw_Wanted(m_pclTrailing) : 0;
  // The trailing item keeps a gap of a few spacings from the groups.
  const int iTrailingRoom = bTrailing ? iTrailing + 4 * iSpacing : 0;

  // Greedy filling: each item joins the current line while it fits, else it
  // opens the next line; the first line leaves room for the trailing item.
  struct StructLine
  {
    QList<QLayoutItem *> clItems;
    int iWidth = 0;
    int iHeight = 0;
  };
  QList<StructLine> clLines(1);
  for (const QList<QLayoutItem *> &clRun : Raw_Runs())
  {
    int iWanted = 0;
    for (const QLayoutItem *pclItem : clRun)
      iWanted += (iWanted > 0 ? iSpacing : 0) + Raw_Wanted(pclItem);
    StructLine *pstLine = &clLines.last();
    const int iRoom = iAvailable - (clLines.size() == 1 ? iTrailingRoom : 0);
    const int iNeeded = pstLine->iWidth + (pstLine->clItems.isEmpty() ? 0 : iSpacing) + iWanted;
    if (!pstLine->clItems.isEmpty() && iNeeded > iRoom)
    {
      clLines.append(StructLine());
      pstLine = &clLines.last();
    }
    for (QLayoutItem *pclItem : clRun)
    {
      pstLine->iWidth += (pstLine->clItems.isEmpty() ? 0 : iSpacing) + Raw_Wanted(pclItem);
      pstLine->iHeight = qMax(pstLine->iHeight, pclItem->sizeHint().height());
      pstLine->clItems.append(pclItem);
    }
  }
  if (bTrailing)
    clLines.first().iHeight = qMax(clLines.first().iHeight, m_pclTrailing->sizeHint().height());

  int iHeight = 0;
  for (const StructLine &stLine : clLines)
    iHeight += (iHeight > 0 ? iSpacing : 0) + stLine.iHeight;
  if (!bApply)
    return iHeight;

  auto *pThis = const_cast<CWrapLineLayout *>(this);
  pThis->m_iLineCount = int(clLines.size());
  m_clPlaces.clear();
  // Lines spread over the height given, centred; items are centred in
  // their line and shrink to their minimum where the line is too short.
  const int iExtra = qMax(0, clRect.height() - iHeight) / int(clLines.size());
  int y = clRect.top();
  for (int iLine = 0; iLine < clLines.size(); ++iLine)
  {
    const StructLine &stLine = clLines.at(iLine);
    const int iLineHeight = stLine.iHeight + iExtra;
    const int iRoom = iAvailable - (iLine == 0 ? iTrailingRoom : 0);
    int iShort = qMax(0, stLine.iWidth - iRoom);
    int x = clRect.left() + qMax(0, (iRoom - stLine.iWidth) / 2);
    for (QLayoutItem *pclItem : stLine.clItems)
    {
      int iWidth = Raw_Wanted(pclItem);
      const int iCut = qMin(iShort, iWidth - pclItem->minimumSize().width());
      if (iCut > 0)
      {
        iWidth -= iCut;
        iShort -= iCut;
      }
      const int iItemHeight =
          qBound(pclItem->minimumSize().height(), iLineHeight, qMax(1, pclItem->maximumSize().height()));
      const QRect clPlace(x, y + (iLineHeight - iItemHeight) / 2, iWidth, iItemHeight);
      pclItem->setGeometry(clPlace);
      m_clPlaces.append({pclItem, clPlace, iLine});
      x += iWidth + iSpacing;
    }
    if (iLine == 0 && bTrailing)
    {
      const int iItemHeight =
          qBound(m_pclTrailing->minimumSize().height(), iLineHeight, m_pclTrailing->maximumSize().height());
      const QRect clPlace(clRect.left() + qMax(0, iAvailable - iTrailing), y + (iLineHeight - iItemHeight) / 2,
                          qMin(iTrailing, iAvailable), iItemHeight);
      m_pclTrailing->setGeometry(clPlace);
      m_clPlaces.append({m_pclTrailing, clPlace, 0});
    }
    y += iLineHeight + iSpacing;
  }
  return iHeight;
}
