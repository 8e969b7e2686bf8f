// The librtlsdr interface this driver binds at run time: the functions of
// Debian's <rtl-sdr.h> that it needs, plus two that only some builds of the
// library have (a receiver's USB address and back). The stand-in library of the
// tests is compiled against the same declarations, so neither can drift.
#pragma once

#include <rtl-sdr.h>
#include <stdint.h>

extern "C"
{
  // (index, out address) → 0: an address that stays the same for one receiver
  // while it stays plugged in.
  typedef int (*PfnRtlSdr_GetDeviceAddress)(uint32_t ulIndex, uint32_t *pulAddress);
  // (address, out index) → 0: the receiver's current index; non-zero or an
  // index of -1 when no receiver has that address.
  typedef int (*PfnRtlSdr_GetDeviceIndex)(uint32_t ulAddress, int *plIndex);
}

// X(name) for each function the driver requires: the 25 of Debian's
// librtlsdr 0.6.0 it uses or keeps bound.
#define ONDAVIS_RTLSDR_REQUIRED(X)                                                                                     \
  X(rtlsdr_get_device_count)                                                                                           \
  X(rtlsdr_get_device_usb_strings)                                                                                     \
  X(rtlsdr_get_usb_strings)                                                                                            \
  X(rtlsdr_open)                                                                                                       \
  X(rtlsdr_close)                                                                                                      \
  X(rtlsdr_reset_buffer)                                                                                               \
  X(rtlsdr_set_center_freq)                                                                                            \
  X(rtlsdr_get_center_freq)                                                                                            \
  X(rtlsdr_set_freq_correction)                                                                                        \
  X(rtlsdr_get_freq_correction)                                                                                        \
  X(rtlsdr_get_tuner_type)                                                                                             \
  X(rtlsdr_get_tuner_gains)                                                                                            \
  X(rtlsdr_set_tuner_gain)                                                                                             \
  X(rtlsdr_get_tuner_gain)                                                                                             \
  X(rtlsdr_set_tuner_gain_mode)                                                                                        \
  X(rtlsdr_set_tuner_if_gain)                                                                                          \
  X(rtlsdr_set_offset_tuning)                                                                                          \
  X(rtlsdr_get_offset_tuning)                                                                                          \
  X(rtlsdr_set_agc_mode)                                                                                               \
  X(rtlsdr_set_sample_rate)                                                                                            \
  X(rtlsdr_get_sample_rate)                                                                                            \
  X(rtlsdr_set_testmode)                                                                                               \
  X(rtlsdr_read_sync)                                                                                                  \
  X(rtlsdr_read_async)                                                                                                 \
  X(rtlsdr_cancel_async)
