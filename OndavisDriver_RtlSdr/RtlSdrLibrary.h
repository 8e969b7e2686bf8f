// librtlsdr, loaded at run time by its soname and bound by name. The product
// loads Debian's library; tests put a stand-in of the same soname first in
// LD_LIBRARY_PATH.
#pragma once

#include "RtlSdrApi.h"

#include <QMutex>
#include <QString>
#include <QVector>
#include <cstdint>

struct StructRtlSdrLibrary
{
  void *pModule = nullptr;
#define ONDAVIS_RTLSDR_MEMBER(name) decltype(&::name) pfn_##name = nullptr;
  ONDAVIS_RTLSDR_REQUIRED(ONDAVIS_RTLSDR_MEMBER)
#undef ONDAVIS_RTLSDR_MEMBER
  // Not in every build (Debian's lacks both); see RtlSdr_DeviceAddress.
  PfnRtlSdr_GetDeviceAddress pfn_rtlsdr_get_device_address = nullptr;
  PfnRtlSdr_GetDeviceIndex pfn_rtlsdr_get_device_index = nullptr;
};

// The bound library; every pointer null while unbound.
const StructRtlSdrLibrary &RtlSdr();
bool RtlSdr_IsBound();

// Loads "librtlsdr.so.0" and binds the required functions. Empty on success,
// else the reason (also logged); the table stays null then.
QString RtlSdr_Bind(const char *pszSoName = "librtlsdr.so.0");
void RtlSdr_Unbind();

// The USB address of the receiver at an index: an identity that stays the
// same while the receiver stays plugged in. Without the library's address
// functions the identity is the serial text and the receiver's order among
// receivers of equal serial, numbered by this driver.
// 0 on success.
int RtlSdr_DeviceAddress(uint32_t ulIndex, uint32_t &ulAddress);
// The current index of a receiver by its address; 0 on success with an index
// of -1 when no receiver has that address, non-zero when it cannot be told.
int RtlSdr_DeviceIndex(uint32_t ulAddress, int &lIndex);
