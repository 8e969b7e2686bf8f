// Time windows of the live view's hold and average, from the option
// sliders: 1 to 60 count whole seconds down from 60 s, above that tenths of
// a second down to 200 ms.
#pragma once

#include "MonitorRecords.h"

#include <QtGlobal>

// The minimum/maximum hold's window in ms; 0 for an unlimited hold (slider 0
// or 70 and beyond).
inline qint64 View_HoldWindowMs(qint32 lSlider)
{
  if (lSlider < 1 || lSlider > 69)
    return 0;
  if (lSlider <= 60)
    return qint64(61 - lSlider) * 1000;
  return qint64(70 - qMin(lSlider, 68)) * 100;
}

// The average's slider value of a stored one: the average is never
// unlimited, its slider starts at 1 (60 s) and ends at 68 (200 ms). The
// window, the tool bar's slider and its label all take the time from here.
inline qint32 View_AverageSlider(qint32 lStored)
{
  return qBound(1, lStored, 68);
}

// The average's window in ms.
inline qint64 View_AverageWindowMs(qint32 lSlider)
{
  const qint32 lValue = View_AverageSlider(lSlider);
  if (lValue > 60)
    return qint64(70 - lValue) * 100;
  return qint64(61 - lValue) * 1000;
}

// A spectrum (sub-kind 1 to 5) that is the first or only part of its
// measurement: the only kind the holds, the average and the tools take.
inline bool View_IsWholeSpectrum(const StructMonitorMeasurement &stMeasurement)
{
  if (stMeasurement.ucSubKind < MeasurementSubKind_SpectrumAvg ||
      stMeasurement.ucSubKind > MeasurementSubKind_SpectrumFind)
    return false;
  const StructMeasurementSpectrum &stSpectrum = stMeasurement.stSpectrum;
  return stSpectrum.usSegmentCount <= 1 || stSpectrum.usSegmentIndex == 1;
}

// A spectrum whose values can be placed on a frequency axis: some values
// and a last frequency above the first.
inline bool View_HasFrequencyAxis(const StructMonitorMeasurement &stMeasurement)
{
  return stMeasurement.stSpectrum.ulValueCount != 0 &&
         stMeasurement.stSpectrum.ulValueCount <= MEASUREMENT_SPECTRUM_VALUES &&
         stMeasurement.ullFreqStop > stMeasurement.ullFreqStart;
}

// Time rounded to its 100 ms row (a remainder of 50 or more rounds up).
inline qint64 View_RoundTo100(qint64 tTime)
{
  qint64 tRem = tTime % 100;
  if (tRem < 0)
    tRem += 100;
  return tRem >= 50 ? tTime - tRem + 100 : tTime - tRem;
}
