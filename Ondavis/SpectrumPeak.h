// One entry of the document's peak list as the spectrum view draws it.
#pragma once

#include <QtGlobal>

enum EnumSpectrumPeakKind : quint8
{
  SpectrumPeak_Auto = 0,     // found by the peak finder
  SpectrumPeak_Found = 1,    // requested and found
  SpectrumPeak_NotFound = 2, // requested and not found
};

struct StructSpectrumPeak
{
  quint64 ullFrequency = 0; // Hz
  float fPeak = 0.0f;       // dB or dBm; the missing-level marker when not measured
  quint32 ulBandwidth = 0;  // Hz
  float fPower = 0.0f;      // dB or dBm
  quint8 ucKind = SpectrumPeak_Auto;
  qint64 tLastSeen = 0; // ms since the epoch, UTC
};

// A peak the operator pinned by clicking into the spectrum.
struct StructManualPeak
{
  quint64 ullFrequency = 0; // Hz
  quint32 ulBandwidth = 0;  // Hz; 0 until a carrier was found there
  quint8 ucFound = 0;       // found in the current pass
};

constexpr int SPECTRUM_PEAK_PINS = 8;
constexpr int SPECTRUM_PEAK_CARRIERS = 64;
