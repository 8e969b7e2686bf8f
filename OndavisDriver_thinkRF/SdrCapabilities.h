// Receiver capabilities of the ThinkRF R55x0 family: turns the few numbers of
// an identification into the device descriptor that callers see and that jobs
// are checked against.
#pragma once

#include "SdrTypes.h"

class CSdrCapabilities
{
public:
  // Fixed constants of the family.
  static constexpr uint64_t kClockHz = 125000000; // sampling clock
  static constexpr uint64_t kMaxNormalRateHz = 15625000;
  static constexpr uint64_t kHdrRateHz = 325000; // high-dynamic-range input
  static constexpr uint64_t kHdrBandwidthHz = 112500;

  // Fills sDevice from the identification. A missing identity, or one with
  // tIdentified <= 0 or model 0, counts as failed: the descriptor is then
  // cleared when bWasIdentified (keeping iDeviceKind and iDeviceId, so a later
  // identification makes the receiver usable again) and false is returned;
  // the caller clears its identified flag and stops the device thread.
  // Otherwise every capability is rewritten (iDeviceKind and iDeviceId stay)
  // and true is returned.
  static bool Raw_Update_Descriptor(const StructSdrIdentity *pIdentity, bool bWasIdentified,
                                    StructZynSdrDevice &sDevice);

  // "a.b.c.d", "a.b.c" or "a.b" of a firmware word (trailing zero parts dropped).
  static void Raw_Firmware_Text(uint32_t uiFirmware, char *pszOut, size_t ulSize);
};
