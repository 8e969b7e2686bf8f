// The level-over-time cache: for each measurement of the last minute the
// smallest, largest and mean level over the whole spectrum or a selected
// frequency range. Fixed arrays, allocated once; the views repaint when the
// change counter moved.
#pragma once

#include "ViewJobCfg.h"

#include <QtGlobal>

constexpr int RSSI_TIME_ENTRIES = 4096;
constexpr float RSSI_TIME_MEAN_FLOOR = -167.0f; // mean of a spectrum without power, dB

// The part of the cache that a level-over-time result carries as its payload.
// Its head holds the range over which levels are formed (Hz) and the oldest
// and newest entry's time.
struct StructRssiTimeSeries
{
  StructMeasPayloadHead stHead;
  qint32 lEntries; // held, oldest first
  quint8 ucReserved;
  qint64 atTime[RSSI_TIME_ENTRIES];
  // Per entry; MONITOR_LEVEL_MISSING after a reset. One spare slot each.
  float afMinimum[RSSI_TIME_ENTRIES + 1];
  float afMaximum[RSSI_TIME_ENTRIES + 1];
  float afMean[RSSI_TIME_ENTRIES + 1];  // of the power, dB
  float afExtra[RSSI_TIME_ENTRIES + 1]; // the measurement's extra level
};

struct StructRssiTimeData
{
  qint64 tHistory; // ms kept
  // Identity of the data: with the next five, as configured.
  qint32 lSdrNr;
  quint8 ucSdrReceiver;
  quint8 ucSdrStream;
  quint32 ulPoints;     // values of the spectra
  quint32 ulPointsUsed; // values each level is formed over
  float fBinWidth;      // Hz
  quint32 ulBytesPerRow;
  StructRssiTimeSeries stSeries;
  qint32 lCapacity; // entries kept: history / 100
  quint32 ulChangeCounter;
  quint64 ullFreqFirst;
  quint64 ullFreqLast;
  // The range chosen in the spectrum view; 0, 0 for none.
  quint64 ullSelectStart;
  quint64 ullSelectStop;
  // The range on the bin grid over which levels are formed, Hz.
  float fSnappedStart;
  float fSnappedEnd;
  quint8 ucHoldBit; // last seen levels-in-dBm bit of the measurements

  StructRssiTimeData();

  // No entries; every level missing.
  void Reset();

  // Takes the identity of the spectra to come; a new point count starts the
  // cache afresh. 0 points, or a last frequency not above the first, leave
  // the cache unconfigured (false): Add then does nothing.
  bool Configure(qint32 lSdrNr, quint8 ucSdrReceiver, quint8 ucSdrStream, quint64 ullFirstHz, quint64 ullLastHz,
                 quint32 ulPoints);

  // Puts the stored selection onto the bin grid, or forgets a selection that
  // does not lie within the spectrum and uses the whole of it. Leaves the
  // change counter alone.
  void SelectRange();

  // One measurement at tTime: pfValues points at the first value of the range
  // (ulPointsUsed values). Keeps the entries of the last history length; a
  // measurement after a longer pause or before the oldest entry starts over.
  bool Add(qint64 tTime, const float *pfValues, float fExtraLevel);

  bool IsConfigured() const { return ulPoints != 0; }

private:
  void Raw_Drop(int iCount);
};
