// libairspy bound at run time: the library is never linked, so a PC without it
// still loads the recorder; the driver refuses to start instead.
#pragma once

#include <QString>
#include <libairspy/airspy.h>

// The module handle and the 27 functions the driver binds; all null while the
// library is not bound.
struct StructAirspyApi
{
  void *pModule = nullptr;
#define AIRSPY_API_MEMBER(name) decltype(&::name) name = nullptr;
#define AIRSPY_API_FUNCTIONS(X)                                                                                        \
  X(airspy_lib_version)                                                                                                \
  X(airspy_list_devices)                                                                                               \
  X(airspy_open_sn)                                                                                                    \
  X(airspy_close)                                                                                                      \
  X(airspy_get_samplerates)                                                                                            \
  X(airspy_set_samplerate)                                                                                             \
  X(airspy_set_conversion_filter_float32)                                                                              \
  X(airspy_set_conversion_filter_int16)                                                                                \
  X(airspy_start_rx)                                                                                                   \
  X(airspy_stop_rx)                                                                                                    \
  X(airspy_is_streaming)                                                                                               \
  X(airspy_board_id_read)                                                                                              \
  X(airspy_version_string_read)                                                                                        \
  X(airspy_board_partid_serialno_read)                                                                                 \
  X(airspy_set_sample_type)                                                                                            \
  X(airspy_set_freq)                                                                                                   \
  X(airspy_set_lna_gain)                                                                                               \
  X(airspy_set_mixer_gain)                                                                                             \
  X(airspy_set_vga_gain)                                                                                               \
  X(airspy_set_lna_agc)                                                                                                \
  X(airspy_set_mixer_agc)                                                                                              \
  X(airspy_set_linearity_gain)                                                                                         \
  X(airspy_set_sensitivity_gain)                                                                                       \
  X(airspy_set_rf_bias)                                                                                                \
  X(airspy_set_packing)                                                                                                \
  X(airspy_error_name)                                                                                                 \
  X(airspy_board_id_name)
  AIRSPY_API_FUNCTIONS(AIRSPY_API_MEMBER)
#undef AIRSPY_API_MEMBER
};

// The driver's one binding.
StructAirspyApi &AirspyApi();
// (a plain global: constant-initialised, so it outlives every static user)

// Loads pszLibrary (default "libairspy.so.0") and binds all 27 functions, or
// none: the error text (the message to log), empty on success. Harmless when
// bound already.
QString Raw_LoadLibrary(const char *pszLibrary = nullptr);
// Frees the library and clears the whole table.
void Raw_FreeLibrary();
