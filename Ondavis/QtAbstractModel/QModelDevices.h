// The device tree (location, receiver, job) over the document's device list.
// The document calls it after every change of its list or of one location.
#pragma once

#include <QMutex>
#include <QStandardItemModel>

class COndavisDoc;
class QVirtualDeviceInstance;

class QModelDevices : public QStandardItemModel
{
  Q_OBJECT
public:
  // pclParent is not used: the document owns the model as a member.
  QModelDevices(QObject *pclParent, COndavisDoc *pDoc);
  ~QModelDevices() override;

  // Serialises updates and lookups; the document holds it around
  // Raw_UpdateDevice, without the document mutex.
  QMutex &Mutex() { return m_clMutex; }

  // The rows of one instance; bAdjust also expands rows it added and fits the
  // columns. The caller holds Mutex().
  void Raw_UpdateDevice(QVirtualDeviceInstance *pclDeviceInstance, bool bAdjustColumnSize);

public slots:
  void UpdateFullList();
  void UpdateDevice(QVirtualDeviceInstance *pclDeviceInstance, bool bAdjustColumnSize = true);

signals:
  void setExpanded(QModelIndex index, bool expanded);
  void expandAll();
  void collapseAll();
  void expand(QModelIndex);
  void resizeColumnToContents(int);
  void StoreExpansion();
  void ReStoreExpansion();
  void EmptyList();
  void Signal_InformDeviceSdrJob(uint ulDeviceNr, uint ulSdrNr, uint ulJobNr);

private:
  COndavisDoc *m_pDoc;
  QMutex m_clMutex;
};
