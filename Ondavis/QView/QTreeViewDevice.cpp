#include "QTreeViewDevice.h"

#include "OndavisDoc.h"
#include "QtAbstractModel/QModelDevices.h"

#include <QApplication>
#include <QMutexLocker>
#include <QPalette>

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

QModelDevices *QTreeViewDevice::Raw_Model() const
{
  return qobject_cast<QModelDevices *>(model());
}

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
    clearSelection();
    return;
  }
  if (!selectionModel()->isSelected(clIndex))
    selectionModel()->select(clIndex, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
  scrollTo(clIndex, QAbstractItemView::EnsureVisible);
  selectionModel()->setCurrentIndex(clIndex, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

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
  if (clIndex.isValid() && clIndex.model() == model())
    expand(clIndex);
}
