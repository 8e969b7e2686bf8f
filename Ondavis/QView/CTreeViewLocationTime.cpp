#include "CTreeViewLocationTime.h"

#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "QtAbstractModel/QModelSqlData.h"
#include "SQLget.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <cstring>
#include <functional>

CTreeViewLocationTime::CTreeViewLocationTime(COndavisDoc *pclDoc) : QTreeView(nullptr), m_pclDoc(pclDoc)
{
  // Every row is one line with a 16 px icon. Told so, the view takes one row's
  // height for all; otherwise each scroll and selection adds up the heights
  // of all rows above, every date of the year among them.
  setUniformRowHeights(true);
  // A stretched last column would be cut to what the times leave of the panel.
  header()->setStretchLastSection(false);
  m_clFitTimer.setSingleShot(true);
  m_clFitTimer.setInterval(0);
  connect(&m_clFitTimer, &QTimer::timeout, this, &CTreeViewLocationTime::Raw_FitColumns);
  connect(this, &QTreeView::expanded, this, &CTreeViewLocationTime::Raw_FitColumnsSoon);
  connect(this, &QTreeView::collapsed, this, &CTreeViewLocationTime::Raw_FitColumnsSoon);
  connect(header(), &QHeaderView::sectionResized, this, &CTreeViewLocationTime::Raw_FitColumnsSoon);
  // Only the rows in sight are measured.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CTreeViewLocationTime::Raw_FitColumnsSoon);
}

CTreeViewLocationTime::~CTreeViewLocationTime()
{
  // The model outlives this view: the next view over it opens the tree as
  // the operator leaves it here.
  QModelSqlData *pclModel = Raw_Model();
  if (!pclModel)
    return;
  QModelSqlData::StructViewPlace stPlace;
  const std::function<void(const QModelIndex &)> Raw_Walk = [&](const QModelIndex &clParent)
  {
    for (int iRow = 0; iRow < pclModel->rowCount(clParent); ++iRow)
    {
      const QModelIndex clIndex = pclModel->index(iRow, 0, clParent);
      if (!pclModel->hasChildren(clIndex))
        continue;
      if (isExpanded(clIndex))
        stPlace.clExpanded.append(clIndex);
      Raw_Walk(clIndex);
    }
  };
  Raw_Walk(QModelIndex());
  if (selectionModel())
    stPlace.clSelection = selectionModel()->selection();
  stPlace.clCurrent = currentIndex();
  pclModel->KeepViewPlace(stPlace);
}

void CTreeViewLocationTime::Raw_TakeUpPlace(const QModelSqlData::StructViewPlace &stPlace)
{
  for (const QPersistentModelIndex &clIndex : stPlace.clExpanded)
    if (clIndex.isValid())
      expand(clIndex);
  QItemSelectionModel *pclSelection = selectionModel();
  if (!pclSelection)
    return;
  QItemSelection clSelection;
  for (const QItemSelectionRange &clRange : stPlace.clSelection)
    if (clRange.isValid())
      clSelection.append(clRange);
  if (!clSelection.isEmpty())
    pclSelection->select(clSelection, QItemSelectionModel::ClearAndSelect);
  if (stPlace.clCurrent.isValid())
  {
    pclSelection->setCurrentIndex(stPlace.clCurrent, QItemSelectionModel::NoUpdate);
    scrollTo(stPlace.clCurrent);
  }
}

void CTreeViewLocationTime::setModel(QAbstractItemModel *pclModel)
{
  if (model())
    disconnect(model(), nullptr, this, nullptr);
  QTreeView::setModel(pclModel);
  if (!pclModel)
    return;
  connect(pclModel, &QAbstractItemModel::dataChanged, this, &CTreeViewLocationTime::Raw_FitColumnsSoon);
  connect(pclModel, &QAbstractItemModel::rowsInserted, this, &CTreeViewLocationTime::Raw_FitColumnsSoon);
  connect(pclModel, &QAbstractItemModel::rowsRemoved, this, &CTreeViewLocationTime::Raw_FitColumnsSoon);
  connect(pclModel, &QAbstractItemModel::modelReset, this, &CTreeViewLocationTime::Raw_FitColumnsSoon);
  connect(pclModel, &QAbstractItemModel::layoutChanged, this, &CTreeViewLocationTime::Raw_FitColumnsSoon);
  // Before anyone listens to the current node: the document already shows it.
  if (QModelSqlData *pclSql = Raw_Model())
    Raw_TakeUpPlace(pclSql->TakeViewPlace());
  Raw_FitColumnsSoon();
}

void CTreeViewLocationTime::updateGeometries()
{
  QTreeView::updateGeometries();
  Raw_FitColumnsSoon();
}

void CTreeViewLocationTime::Raw_FitColumnsSoon()
{
  if (!m_clFitTimer.isActive())
    m_clFitTimer.start();
}

void CTreeViewLocationTime::Raw_FitColumns()
{
  const int iLast = model() ? model()->columnCount() - 1 : -1;
  if (iLast < 1)
    return;
  executeDelayedItemsLayout();
  // The header fits the times column only when it lays out its sections,
  // which opening a level does not ask for, and the rows of a level just
  // opened are deeper and wider than those above. An unchanged width ends
  // the round here too.
  resizeColumnToContents(0);
  int iLeft = 0;
  for (int i = 0; i < iLast; ++i)
    iLeft += columnWidth(i);
  const int iWidth = qMax(qMax(sizeHintForColumn(iLast), header()->sectionSizeHint(iLast)),
                          viewport()->width() - iLeft);
  // Equal widths end the round: resizing again would only re-arm the timer.
  if (columnWidth(iLast) != iWidth)
    setColumnWidth(iLast, iWidth);
}

QModelSqlData *CTreeViewLocationTime::Raw_Model() const
{
  return qobject_cast<QModelSqlData *>(model());
}

void CTreeViewLocationTime::StoreExpansion()
{
  QModelSqlData *pclModel = Raw_Model();
  if (!pclModel)
    return;
  m_clExpansion.clear();
  const std::function<void(const QModelIndex &)> Raw_Walk = [&](const QModelIndex &clParent)
  {
    for (int iRow = 0; iRow < pclModel->rowCount(clParent); ++iRow)
    {
      const QModelIndex clIndex = pclModel->index(iRow, 0, clParent);
      StructSqlTreeExpansion stEntry;
      stEntry.iKind = clIndex.data(SqlRole_Kind).toInt();
      const QDateTime clTime = clIndex.data(SqlRole_Time).toDateTime();
      stEntry.tTime = clTime.isValid() ? clTime.toMSecsSinceEpoch() : 0;
      stEntry.ulLocationNr = clIndex.data(SqlRole_LocationNr).toUInt();
      stEntry.ulRecordNr = clIndex.data(SqlRole_RecordNr).toUInt();
      stEntry.bExpanded = isExpanded(clIndex);
      m_clExpansion.append(stEntry);
      Raw_Walk(clIndex);
    }
  };
  Raw_Walk(QModelIndex());
}

void CTreeViewLocationTime::ReStoreExpansion()
{
  QModelSqlData *pclModel = Raw_Model();
  if (!pclModel)
    return;
  collapseAll();
  expandToDepth(0);
  for (const StructSqlTreeExpansion &stEntry : std::as_const(m_clExpansion))
  {
    QStandardItem *pclItem =
        pclModel->Raw_FindItem(stEntry.ulLocationNr, stEntry.ulRecordNr,
                               QDateTime::fromMSecsSinceEpoch(stEntry.tTime, Qt::UTC), stEntry.iKind);
    if (pclItem)
      setExpanded(pclItem->index(), stEntry.bExpanded);
  }
  sortByColumn(0, Qt::AscendingOrder);
  resizeColumnToContents(0);
  resizeColumnToContents(1);
}

void CTreeViewLocationTime::SelectItem(const QModelIndex &clIndex, const int lHint, bool bForce)
{
  scrollTo(clIndex, QAbstractItemView::ScrollHint(qBound(0, int(lHint), 3)));
  QItemSelectionModel *pclSelection = selectionModel();
  if (!pclSelection || !clIndex.isValid())
    return;
  if (!bForce && pclSelection->isSelected(clIndex))
    return;
  pclSelection->select(clIndex, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
  // Scrolling may have expanded parents: lay the rows out now, or the press
  // lands where another row stood before.
  executeDelayedItemsLayout();
  QRect clRect = visualRect(clIndex);
  if (!clRect.isValid() && clRect.height() > 0)
  {
    // The column was fitted to shallower nodes: this one's indentation
    // leaves it no width, so nobody could see it and the press would miss.
    resizeColumnToContents(clIndex.column());
    scrollTo(clIndex, QAbstractItemView::ScrollHint(qBound(0, int(lHint), 3)));
    executeDelayedItemsLayout();
    clRect = visualRect(clIndex);
  }
  if (!clRect.isValid())
    return;
  // A left press at the node's centre: it becomes current as on a click,
  // which the document hears of through currentChanged.
  const QPointF clLocal = clRect.center();
  const QPointF clGlobal = viewport()->mapToGlobal(clLocal);
  QMouseEvent clPress(QEvent::MouseButtonPress, clLocal, clGlobal, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
  mousePressEvent(&clPress);
}

void CTreeViewLocationTime::SelectItem(const QModelIndex &clIndex, const int lHint)
{
  SelectItem(clIndex, lHint, false);
}

void CTreeViewLocationTime::LatestRealTimeMeasurement(const unsigned int ulLocationNr,
                                                      const unsigned int ulAssignedReocrdNr,
                                                      const QDateTime &clDateTime)
{
  // Walks down the time's path as far as the tree has it loaded; nothing
  // changes in the view.
  QModelSqlData *pclModel = Raw_Model();
  if (!pclModel)
    return;
  const QDateTime clUtc = clDateTime.toUTC();
  for (int iKind = SqlKind_Date; iKind <= SqlKind_Second; ++iKind)
  {
    QStandardItem *pclItem = pclModel->Raw_FindItem(ulLocationNr, ulAssignedReocrdNr, clUtc, iKind);
    if (!pclItem || (!pclItem->hasChildren() && !isExpanded(pclItem->index())))
      break;
  }
}

void CTreeViewLocationTime::SetSelection(const unsigned int ulLocationNr, const unsigned int ulAssignedReocrdNr,
                                         const QDateTime &clDateTime, const int eType, bool bForce)
{
  QModelSqlData *pclModel = Raw_Model();
  if (!pclModel)
    return;
  QStandardItem *pclItem = pclModel->Raw_FindItem(ulLocationNr, ulAssignedReocrdNr, clDateTime.toUTC(), eType);
  if (pclItem)
    SelectItem(pclItem->index(), 0, bForce);
}

void CTreeViewLocationTime::SetSelection(const unsigned int ulLocationNr, const unsigned int ulAssignedReocrdNr,
                                         const QDateTime &clDateTime, const int eType)
{
  SetSelection(ulLocationNr, ulAssignedReocrdNr, clDateTime, eType, false);
}

bool CTreeViewLocationTime::Raw_StepMeasurement(QKeyEvent *pclEvent)
{
  const bool bDown = pclEvent->key() == Qt::Key_Down;
  if ((!bDown && pclEvent->key() != Qt::Key_Up) || pclEvent->modifiers() != Qt::NoModifier || !m_pclDoc ||
      !m_pclDoc->Data() || !m_pclDoc->Data()->stSettings.bExtendedKeyUpDown)
    return false;
  const QModelIndex clTarget = moveCursor(bDown ? MoveDown : MoveUp, Qt::NoModifier);
  const QModelIndex clCurrent = currentIndex();
  if (!clTarget.isValid() || !clCurrent.isValid())
    return false;
  // Kind and item live in column 0 of the row.
  const QModelIndex clNode = clCurrent.sibling(clCurrent.row(), 0);
  const QModelIndex clGoal = clTarget.sibling(clTarget.row(), 0);
  const int iKind = clNode.data(SqlRole_Kind).toInt();
  const QVariant clItem = clNode.data(SqlRole_Measurement);
  if (iKind != SqlKind_Measurement && !(iKind == SqlKind_Second && clItem.isValid()))
    return false;
  const int iGoal = clGoal.data(SqlRole_Kind).toInt();
  if (iGoal < SqlKind_Date || iGoal > SqlKind_Second)
    return false;
  const QByteArray clBytes = clItem.toByteArray();
  if (clBytes.size() != int(sizeof(StructSqlMeasureItemNoBlob)))
    return false;
  StructSqlMeasureItemNoBlob stCurrent;
  std::memcpy(&stCurrent, clBytes.constData(), sizeof stCurrent);
  qint64 tNew = 0;
  const QString clstrError = m_pclDoc->Raw_Get_NextMeasurement(stCurrent, 0, bDown ? 1 : 0, 0, &tNew);
  return clstrError.isEmpty() && tNew > 0;
}

StructSqlTreeExpansion CTreeViewLocationTime::Raw_NodeAt(const QPoint &clPos) const
{
  const QModelIndex clIndex = indexAt(clPos).siblingAtColumn(0);
  if (!clIndex.isValid() || !Raw_Model())
    return StructSqlTreeExpansion{-1};
  StructSqlTreeExpansion stNode;
  stNode.iKind = clIndex.data(SqlRole_Kind).toInt();
  stNode.ulLocationNr = clIndex.data(SqlRole_LocationNr).toUInt();
  stNode.ulRecordNr = clIndex.data(SqlRole_RecordNr).toUInt();
  const QDateTime clTime = clIndex.data(SqlRole_Time).toDateTime();
  stNode.tTime = clTime.isValid() ? clTime.toMSecsSinceEpoch() : 0;
  stNode.bExpanded = model()->rowCount(clIndex) > 0;
  return stNode;
}

QModelIndex CTreeViewLocationTime::Raw_FindNode(const StructSqlTreeExpansion &stNode) const
{
  QModelSqlData *pclModel = Raw_Model();
  if (!pclModel || stNode.iKind < 0)
    return QModelIndex();
  const QDateTime clTime =
      stNode.tTime != 0 ? QDateTime::fromMSecsSinceEpoch(stNode.tTime, Qt::UTC) : QDateTime();
  QStandardItem *pclItem = pclModel->Raw_FindItem(stNode.ulLocationNr, stNode.ulRecordNr, clTime, stNode.iKind);
  return pclItem ? pclItem->index() : QModelIndex();
}

void CTreeViewLocationTime::mousePressEvent(QMouseEvent *pclEvent)
{
  // bExpanded stands for "loaded" here: the node had children at the press.
  const StructSqlTreeExpansion stNode = Raw_NodeAt(pclEvent->position().toPoint());
  const bool bSame = stNode.iKind >= 0 && stNode.iKind == m_stPressedUnloaded.iKind &&
                     stNode.ulLocationNr == m_stPressedUnloaded.ulLocationNr &&
                     stNode.ulRecordNr == m_stPressedUnloaded.ulRecordNr && stNode.tTime == m_stPressedUnloaded.tTime;
  // The second press of a double-click finds the node loaded by the first.
  if (!bSame)
    m_stPressedUnloaded = (stNode.iKind >= 0 && stNode.iKind < SqlKind_Measurement && !stNode.bExpanded)
                              ? stNode
                              : StructSqlTreeExpansion{-1};
  QTreeView::mousePressEvent(pclEvent);
}

void CTreeViewLocationTime::mouseDoubleClickEvent(QMouseEvent *pclEvent)
{
  const StructSqlTreeExpansion stLoaded = m_stPressedUnloaded;
  m_stPressedUnloaded = StructSqlTreeExpansion{-1};
  QTreeView::mouseDoubleClickEvent(pclEvent);
  const QModelIndex clIndex = Raw_FindNode(stLoaded);
  if (clIndex.isValid() && model()->rowCount(clIndex) > 0 && !isExpanded(clIndex))
    expand(clIndex);
}

void CTreeViewLocationTime::keyPressEvent(QKeyEvent *pclEvent)
{
  if (Raw_StepMeasurement(pclEvent))
  {
    pclEvent->accept();
    return;
  }
  QTreeView::keyPressEvent(pclEvent);
}
