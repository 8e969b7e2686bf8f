#include "QModelDevices.h"

QModelDevices::QModelDevices(QObject *pclParent, COndavisDoc *pDoc) : QStandardItemModel(nullptr), m_pDoc(pDoc)
{
  Q_UNUSED(pclParent);
}

QModelDevices::~QModelDevices() = default;

void QModelDevices::Raw_UpdateDevice(QVirtualDeviceInstance *pclDeviceInstance, bool bAdjustColumnSize)
{
  // Rows are built by the device tree; until then the tree stays empty.
  Q_UNUSED(pclDeviceInstance);
  Q_UNUSED(bAdjustColumnSize);
}

void QModelDevices::UpdateFullList() {}

void QModelDevices::UpdateDevice(QVirtualDeviceInstance *pclDeviceInstance, bool bAdjustColumnSize)
{
  QMutexLocker clLock(&m_clMutex);
  Raw_UpdateDevice(pclDeviceInstance, bAdjustColumnSize);
}
