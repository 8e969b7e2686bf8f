#include "QVirtualDeviceInstance.h"

QVirtualDeviceInstance::QVirtualDeviceInstance(COndavisDoc *pclDoc) : QObject(nullptr), m_pclDoc(pclDoc) {}

QVirtualDeviceInstance::~QVirtualDeviceInstance() = default;
