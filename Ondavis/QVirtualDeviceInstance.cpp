/*
 * Holds what data sources share: the document pointer and a keep-backup setting that stays off.
 */
#include "QVirtualDeviceInstance.h"

QVirtualDeviceInstance::QVirtualDeviceInstance(COndavisDoc *pclDoc) : QObject(nullptr), m_pclDoc(pclDoc) {}

QVirtualDeviceInstance::~QVirtualDeviceInstance() = default;

bool QVirtualDeviceInstance::Set_KeepBackup(bool bKeep)
{
  Q_UNUSED(bKeep);
  return false;
}
