// Statistics over one spectrum held as an array of levels (noise level,
// carrier search, band level), and the conversion of a 64-bit count of
// seconds into a UTC date-time.
#pragma once

#include <QDateTime>
#include <QtGlobal>
#include <vector>

// One found carrier.
struct StructCarrier
{
  quint64 ullCenter; // Hz
  float fPeak;       // dB, highest level of the run
  quint32 ulWidth;   // Hz
  float fPower;      // dB(m): the density above the noise level integrated over the carrier's bins and
                     // the bin on either side, sum of (10^(v/10) - 10^(noise/10)) x bin width, less what
                     // the other carriers leak there
};

// Input and output of the carrier search.
struct StructCarrierList
{
  float fThreshold;         // dB above the noise level
  quint32 ulMinWidth;       // Hz; a carrier must be wider
  StructCarrier *pCarriers; // caller-owned, ulCapacity entries
  quint32 ulFound;
  quint32 ulCapacity;
};

// The first fields of every band record an analysis hands in.
struct StructFrequencyBand
{
  quint64 ullCenter; // Hz
  quint32 ulWidth;   // Hz
};

// One spectrum: ulCount levels in dB, bin i from first frequency + i * bin
// width. The bin width is the exact spacing (span / count), not whole hertz:
// 29.8 Hz taken as 29 Hz moves a carrier at bin 3000 by 2.4 kHz.
// A level is a power density per Hz plus the receiver's calibration (the
// spectrum engine divides by the sample rate), so a carrier's power is its
// density integrated over its bins and does not depend on the resolution.
struct StructFloatArray
{
  const float *pfValues;
  quint32 ulCount;
  double dBinWidth; // Hz

  // Mean of the levels at most 10 dB above the lower quartile;
  // MONITOR_LEVEL_MISSING for an empty spectrum.
  float NoiseLevel() const;
  // Carriers above noise + threshold that are wider than the minimum width,
  // in frequency order; when there are more than the list holds, the
  // strongest peaks are the ones listed. A peak counts when it stands
  // above what the stronger carriers leak there through the spectrum
  // engine's window (and the noise) by the threshold: a strong tone's skirt
  // is no carrier of its own, a weak tone on it is, and a run of bins above
  // the limit holding several such peaks is shared between them at the
  // lowest bin between each two. A carrier's centre is its frequency: for a
  // tone interpolated between the bins around its peak, for a wide carrier
  // the middle of its top; bin i stands for first frequency + i x bin width.
  void FindCarriers(quint64 ullFirstFrequency, float fNoiseLevel, StructCarrierList &stList) const;
  // Mean level of the bins inside the band (cut to the spectrum);
  // MONITOR_LEVEL_MISSING when no bin lies inside.
  float BandLevel(quint64 ullFirstFrequency, const StructFrequencyBand &stBand) const;
};

// Seconds since 1970-01-01 UTC as a UTC date-time; invalid for negative counts
// and beyond the end of the year 3000.
QDateTime Time64ToUtcDateTime(qint64 llSeconds);
