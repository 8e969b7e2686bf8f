/*
 * Shows a device model as a tree of locations, SDRs and jobs, and keeps its state steady while
 * rows come and go. Rows are recognised by their device, SDR and job numbers: StoreExpansion notes
 * which are open, and ReStoreExpansion, like a selection set from outside, finds them again
 * through Raw_Find. If the current job's row is about to go, the current index first moves to
 * another row of that job. While m_bRepaintOnly is set, visualRect returns an empty rectangle for
 * rows that Raw_InSight counts as out of sight, which saves placing them.
 */
#include "QTreeViewDevice.h"

#include "OndavisDoc.h"
#include "QtAbstractModel/QModelDevices.h"

#include <QApplication>
#include <QMutexLocker>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>

// pclParent is not passed on to the base class, so it neither shows nor owns the view. Without a
// document, double-clicks lead nowhere.
QTreeViewDevice::QTreeViewDevice(QWidget *pclParent, COndavisDoc *pclDoc)
    : QTreeView(nullptr), m_pclDoc(pclDoc), m_clHitBackground(Qt::darkBlue, Qt::SolidPattern),
      m_clHitForeground(Qt::white, Qt::SolidPattern)
{
  Q_UNUSED(pclParent);
  if (m_pclDoc)
    connect(this, &QAbstractItemView::doubleClicked, m_pclDoc, &COndavisDoc::Slot_Device_doubleClicked);
  setSortingEnabled(true);
}

QTreeViewDevice::~QTreeViewDevice() = default;

// Null without a model or with one of another type; the slots that need the device model then
// return without touching anything.
QModelDevices *QTreeViewDevice::Raw_Model() const
{
  return qobject_cast<QModelDevices *>(model());
}

// Walks all rows and notes each by its numbers instead of its index, as an index would not survive
// a rebuild of the model. Without a model the list stored before is kept.
void QTreeViewDevice::StoreExpansion()
{
  QModelDevices *pclModel = Raw_Model();
  if (!pclModel)
    return;
  m_clExpansion.clear();
  QStandardItem *pclRoot = pclModel->invisibleRootItem();
  for (QStandardItem *pclItem = pclModel->Raw_NextItem(pclRoot, nullptr, true); pclItem;
       pclItem = pclModel->Raw_NextItem(pclItem, nullptr, true))
  {
    StructDeviceExpansion stEntry;
    stEntry.ulDeviceNr = pclItem->data(DeviceRole_DeviceNr).toUInt();
    stEntry.ulSdrNr = pclItem->data(DeviceRole_SdrNr).toUInt();
    stEntry.ulJobNr = pclItem->data(DeviceRole_JobNr).toUInt();
    stEntry.bExpanded = isExpanded(pclItem->index());
    m_clExpansion.append(stEntry);
  }
}

// The lowest non-zero number decides the level: (7, 3, 12) finds job 12, (7, 3, 0) finds SDR 3 and
// (7, 0, 0) finds location 7. If the SDR is missing the result is invalid; it does not fall back
// to the location.
QModelIndex QTreeViewDevice::Raw_Find(quint32 ulDeviceNr, quint32 ulSdrNr, quint32 ulJobNr) const
{
  QModelDevices *pclModel = Raw_Model();
  if (!pclModel)
    return QModelIndex();
  if (ulJobNr != 0)
  {
    const QStandardItem *pclJob = pclModel->Get_Job(ulDeviceNr, ulSdrNr, ulJobNr);
    return pclJob ? pclJob->index() : QModelIndex();
  }
  // Held until the return, so that both lookups and the reading of the index happen under one
  // lock.
  QMutexLocker clLock(&pclModel->Mutex());
  QStandardItem *pclItem = pclModel->Raw_FindLocation(ulDeviceNr, false);
  if (pclItem && ulSdrNr != 0)
    pclItem = pclModel->Raw_FindSdr(pclItem, ulSdrNr, false);
  return pclItem ? pclItem->index() : QModelIndex();
}

void QTreeViewDevice::ReStoreExpansion()
{
  if (!Raw_Model())
    return;
  // Start from a known state: locations open, everything below closed. Rows without a stored
  // entry, such as new ones, stay that way; the stored entries then open or close the others.
  collapseAll();
  expandToDepth(0);
  for (const StructDeviceExpansion &stEntry : std::as_const(m_clExpansion))
  {
    const QModelIndex clIndex = Raw_Find(stEntry.ulDeviceNr, stEntry.ulSdrNr, stEntry.ulJobNr);
    if (clIndex.isValid())
      setExpanded(clIndex, stEntry.bExpanded);
  }
  sortByColumn(0, Qt::AscendingOrder);
}

// Marks each row in which some column contains the text, ignoring case, and scrolls to the first
// one only. Empty text matches nothing, so it removes the marks of the last search.
void QTreeViewDevice::Search_TextChanged(const QString &clstrText)
{
  QModelDevices *pclModel = Raw_Model();
  if (!pclModel)
    return;
  const QBrush clText(QApplication::palette().color(QPalette::Text), Qt::SolidPattern);
  bool bFirstHit = false;
  QStandardItem *pclRoot = pclModel->invisibleRootItem();
  for (QStandardItem *pclItem = pclModel->Raw_NextItem(pclRoot, nullptr, true); pclItem;
       pclItem = pclModel->Raw_NextItem(pclItem, nullptr, true))
  {
    bool bMatch = false;
    if (!clstrText.isEmpty())
    {
      // parent() is null for a top-level item, so its cells are read from the root instead. Only
      // the item in the walk is coloured, whichever column matched.
      const QStandardItem *pclParent = pclItem->parent() ? pclItem->parent() : pclRoot;
      for (int iColumn = 0; iColumn < pclParent->columnCount() && !bMatch; ++iColumn)
      {
        const QStandardItem *pclCell = pclParent->child(pclItem->row(), iColumn);
        bMatch = pclCell && pclCell->text().contains(clstrText, Qt::CaseInsensitive);
      }
    }
    if (!bMatch)
    {
      pclItem->setBackground(QBrush());
      pclItem->setForeground(clText);
      continue;
    }
    pclItem->setBackground(m_clHitBackground);
    pclItem->setForeground(m_clHitForeground);
    if (!bFirstHit)
    {
      scrollTo(pclItem->index(), QAbstractItemView::PositionAtTop);
      bFirstHit = true;
    }
  }
}

void QTreeViewDevice::Slot_SetSelection(uint ulDeviceNr, uint ulSdrNr, uint ulJobNr)
{
  if (!Raw_Model())
    return;
  const QModelIndex clIndex = Raw_Find(ulDeviceNr, ulSdrNr, ulJobNr);
  if (!clIndex.isValid())
  {
    // An unknown node leaves nothing selected, but the current index stays where it is.
    clearSelection();
    return;
  }
  if (!selectionModel()->isSelected(clIndex))
    selectionModel()->select(clIndex, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
  scrollTo(clIndex, QAbstractItemView::EnsureVisible);
  selectionModel()->setCurrentIndex(clIndex, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Must act before the base class, which would otherwise move the current index to some
// neighbouring row. The rows still exist at this point, so their numbers can be read.
void QTreeViewDevice::rowsAboutToBeRemoved(const QModelIndex &clParent, int iStart, int iEnd)
{
  const QModelIndex clCurrent = currentIndex().siblingAtColumn(0);
  if (Raw_Model() && selectionModel() && clCurrent.isValid() &&
      clCurrent.data(DeviceRole_Kind).toInt() == DeviceKind_Job)
  {
    // Is the current row, or a row above it, among those going?
    bool bGoing = false;
    // Climbs from the job to its parents. If SDR row 2 of a location goes, the job's own row does
    // not match, but the next step finds its SDR under clParent within the range.
    for (QModelIndex clRow = clCurrent; clRow.isValid() && !bGoing; clRow = clRow.parent())
      bGoing = clRow.parent() == clParent && clRow.row() >= iStart && clRow.row() <= iEnd;
    if (bGoing)
    {
      const QModelIndex clNew = Raw_FindJobOutside(clCurrent.data(DeviceRole_DeviceNr).toUInt(),
                                                   clCurrent.data(DeviceRole_JobNr).toUInt(), clParent, iStart, iEnd);
      if (clNew.isValid())
        selectionModel()->setCurrentIndex(clNew, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
  }
  QTreeView::rowsAboutToBeRemoved(clParent, iStart, iEnd);
}

// Skips the outgoing rows on the level where clGone is their parent; an invalid clGone means
// locations are going. The SDR number is not compared, so the job is also found under another SDR.
QModelIndex QTreeViewDevice::Raw_FindJobOutside(quint32 ulDeviceNr, quint32 ulJobNr, const QModelIndex &clGone,
                                                int iStart, int iEnd) const
{
  // Read through the view's model only: the model's lock is held while it
  // sweeps. Job numbers are unique at a location.
  const QAbstractItemModel *pclModel = model();
  for (int iLocation = 0; iLocation < pclModel->rowCount(); ++iLocation)
  {
    const QModelIndex clLocation = pclModel->index(iLocation, 0);
    if (clLocation.data(DeviceRole_DeviceNr).toUInt() != ulDeviceNr ||
        (!clGone.isValid() && iLocation >= iStart && iLocation <= iEnd))
      continue;
    for (int iSdr = 0; iSdr < pclModel->rowCount(clLocation); ++iSdr)
    {
      if (clGone == clLocation && iSdr >= iStart && iSdr <= iEnd)
        continue;
      const QModelIndex clSdr = pclModel->index(iSdr, 0, clLocation);
      for (int iJob = 0; iJob < pclModel->rowCount(clSdr); ++iJob)
      {
        if (clGone == clSdr && iJob >= iStart && iJob <= iEnd)
          continue;
        const QModelIndex clJob = pclModel->index(iJob, 0, clSdr);
        if (clJob.data(DeviceRole_Kind).toInt() == DeviceKind_Job && clJob.data(DeviceRole_JobNr).toUInt() == ulJobNr)
          return clJob;
      }
    }
  }
  return QModelIndex();
}

// Expands once control is back in the event loop. The persistent index follows its row until then
// and turns invalid if the row is removed.
void QTreeViewDevice::Slot_Relay_Expand(const QModelIndex &clIndex)
{
  const QPersistentModelIndex clKept(clIndex);
  QMetaObject::invokeMethod(
      this, [this, clKept]() { Raw_Expand_Persistent(clKept); }, Qt::QueuedConnection);
}

void QTreeViewDevice::Slot_LayoutLater()
{
  if (Raw_Model())
    scheduleDelayedItemsLayout();
}

void QTreeViewDevice::Raw_Expand_Persistent(const QPersistentModelIndex &clIndex)
{
  // The view may have been given another model while the call was waiting.
  if (clIndex.isValid() && clIndex.model() == model())
    expand(clIndex);
}

void QTreeViewDevice::dataChanged(const QModelIndex &clTopLeft, const QModelIndex &clBottomRight,
                                  const QList<int> &clRoles)
{
  // A range repaints the whole view without placing any row; one cell is
  // placed only when no layout is pending, and only then asked where it is.
  m_bRepaintOnly = clTopLeft == clBottomRight;
  QTreeView::dataChanged(clTopLeft, clBottomRight, clRoles);
  m_bRepaintOnly = false;
}

void QTreeViewDevice::currentChanged(const QModelIndex &clCurrent, const QModelIndex &clPrevious)
{
  // The row that was current is repainted, wherever it is now; the new one
  // is scrolled into sight first.
  m_bRepaintOnly = true;
  QTreeView::currentChanged(clCurrent, clPrevious);
  m_bRepaintOnly = false;
}

QRect QTreeViewDevice::visualRect(const QModelIndex &clIndex) const
{
  if (m_bRepaintOnly && !Raw_InSight(clIndex))
    return QRect();
  return QTreeView::visualRect(clIndex);
}

bool QTreeViewDevice::viewportEvent(QEvent *pclEvent)
{
  const bool bResult = QTreeView::viewportEvent(pclEvent);
  if (pclEvent->type() != QEvent::Resize)
    return bResult;
  const auto *pclResize = static_cast<const QResizeEvent *>(pclEvent);
  const int iHeight = pclResize->size().height();
  const QModelIndex clCurrent = currentIndex();
  // Only a view that became lower can have cut off the current row.
  if (!clCurrent.isValid() || iHeight >= pclResize->oldSize().height() || !Raw_InSight(clCurrent))
    return bResult;
  const QRect clRect = visualRect(clCurrent);
  // Scrolls only if the row was at least partly visible before. When the height shrinks from 300
  // to 200, a row from 190 to 209 is brought back, while one starting at 310 was out of sight
  // already and stays there.
  if (clRect.bottom() >= 0 && clRect.top() < pclResize->oldSize().height() && clRect.bottom() >= iHeight)
    scrollTo(clCurrent, QAbstractItemView::EnsureVisible);
  return bResult;
}

QItemSelectionModel::SelectionFlags QTreeViewDevice::selectionCommand(const QModelIndex &clIndex,
                                                                      const QEvent *pclEvent) const
{
  // A mouse action on the empty area leaves the selection as it is.
  if (!clIndex.isValid() && pclEvent != nullptr &&
      (pclEvent->type() == QEvent::MouseButtonPress || pclEvent->type() == QEvent::MouseButtonDblClick ||
       pclEvent->type() == QEvent::MouseButtonRelease || pclEvent->type() == QEvent::MouseMove))
    return QItemSelectionModel::NoUpdate;
  return QTreeView::selectionCommand(clIndex, pclEvent);
}

QRegion QTreeViewDevice::visualRegionForSelection(const QItemSelection &clSelection) const
{
  QItemSelection clInSight;
  // Only ranges of a single row are dropped. A longer one may begin above the view and still reach
  // into it, so its first row proves nothing.
  for (const QItemSelectionRange &clRange : clSelection)
    if (clRange.top() != clRange.bottom() || Raw_InSight(clRange.topLeft()))
      clInSight.append(clRange);
  return QTreeView::visualRegionForSelection(clInSight);
}

// Counts the open rows below a node, but stops at iLimit + 1, which is enough to tell "too many".
// With a limit of 2, an open SDR with 500 jobs returns 3 after three rows.
int QTreeViewDevice::Raw_ShownBelow(const QModelIndex &clIndex, int iLimit) const
{
  const QAbstractItemModel *pclModel = model();
  const int iRows = pclModel->rowCount(clIndex);
  if (iRows == 0 || !isExpanded(clIndex))
    return 0;
  int iShown = 0;
  for (int iRow = 0; iRow < iRows && iShown <= iLimit; ++iRow)
    iShown += 1 + Raw_ShownBelow(pclModel->index(iRow, 0, clIndex), iLimit - iShown - 1);
  return iShown;
}

// Errs towards true: where rows cannot be counted, the base class does the placing as usual.
bool QTreeViewDevice::Raw_InSight(const QModelIndex &clIndex) const
{
  // Rows are counted from the top: the scroll bar counts rows only when the
  // view scrolls by rows. The panel hides no rows.
  if (!clIndex.isValid() || clIndex.model() != model() || !isVisible() || verticalScrollMode() != ScrollPerItem)
    return true;
  const QModelIndex clRow = clIndex.siblingAtColumn(0);
  QList<QModelIndex> clChain; // the row and its parents, the top-level row first
  for (QModelIndex clAt = clRow; clAt.isValid() && clAt != rootIndex(); clAt = clAt.parent())
    clChain.prepend(clAt);
  // With the bar at 10, a viewport of 400 px and a font height of 16, iLast is 10 + 400 / 8 + 1 =
  // 61.
  const int iTop = verticalScrollBar()->value();
  // No row is lower than half a line of the view's font.
  const int iLast = iTop + viewport()->height() / qMax(1, fontMetrics().height() / 2) + 1;
  // Every location above takes a row at least.
  if (clChain.first().row() > iLast)
    return false;
  const QAbstractItemModel *pclModel = model();
  int iShownBefore = 0; // rows shown above the changed one
  for (qsizetype iLevel = 0; iLevel < clChain.size(); ++iLevel)
  {
    const QModelIndex &clAt = clChain.at(iLevel);
    const QModelIndex clParent = clAt.parent();
    if (iLevel > 0 && !isExpanded(clParent))
      return false;
    // Adds up what is shown above the row, level by level. For the second job of the first SDR of
    // the third location, with the locations above closed: 2 locations, 1 for its own location, 1
    // for the SDR and 1 for the first job make 5.
    for (int iRow = 0; iRow < clAt.row(); ++iRow)
    {
      iShownBefore += 1 + Raw_ShownBelow(pclModel->index(iRow, 0, clParent), iLast - iShownBefore);
      if (iShownBefore > iLast)
        return false;
    }
    if (iLevel + 1 < clChain.size())
      ++iShownBefore; // the parent's own row
  }
  return iShownBefore >= iTop && iShownBefore <= iLast;
}
