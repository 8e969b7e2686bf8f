// Measurement records of the FM band as the recorder writes them, for the
// tests and benchmarks that plant files or push results through the saver.
#pragma once

#include "MonitorRecords.h"

#include <QtGlobal>
#include <cstring>
#include <memory>

namespace MeasurementRecords
{
using RecordPtr = std::unique_ptr<StructMonitorFileFormat>;

// A record of kind eKind, every other byte zero.
inline RecordPtr NewRecord(EnumMonitorFileFormat eKind)
{
  RecordPtr p(new StructMonitorFileFormat);
  std::memset(static_cast<void *>(p.get()), 0, sizeof(StructMonitorFileFormat));
  p->eKind = eKind;
  return p;
}

// st as one averaged spectrum of the FM band (87.5 to 108 MHz in one
// segment) of ulValueCount levels, measured at tTime for 100 ms by record
// configuration 5 of assignment 50, by a receiver that knows no gain,
// attenuator, temperature, extra level or noise floor. The levels, the flags
// and the receiver's number are the caller's.
inline void FmSpectrum(StructMonitorMeasurement &st, qint64 tTime, quint32 ulValueCount)
{
  st.ulVersion = MEASUREMENT_VERSION;
  st.tMeasureTime = tTime;
  st.ulDuration = 100;
  st.ulRecordCfgNr = 5;
  st.ulAssignRecordNr = 50;
  st.sSdrGain = -32768;
  st.cTemperature = -128;
  st.ullFreqStart = 87500000;
  st.ullFreqStop = 108000000;
  st.ulRecordCfgType = RecordCfgType_Spectrum;
  st.fExtraLevel = MONITOR_LEVEL_MISSING;
  st.sAttenuator = -32768;
  st.ucSubKind = MeasurementSubKind_SpectrumAvg;
  st.stSpectrum.usSegmentCount = 1;
  st.stSpectrum.ullSegmentStart = st.ullFreqStart;
  st.stSpectrum.ullSegmentStop = st.ullFreqStop;
  st.stSpectrum.fNoiseLevel = MONITOR_LEVEL_MISSING;
  st.stSpectrum.ulValueCount = ulValueCount;
}

// A whole FmSpectrum record of assignment ulAssignRecordNr whose levels
// (-90 to -70.5 dBm) differ from bin to bin and with the time.
inline RecordPtr FmMeasurement(qint64 tTime, quint32 ulAssignRecordNr, quint32 ulValueCount)
{
  RecordPtr p = NewRecord(MonitorFileFormat_Measurement);
  StructMonitorMeasurement &st = p->stMeasurement;
  FmSpectrum(st, tTime, ulValueCount);
  st.ulAssignRecordNr = ulAssignRecordNr;
  for (quint32 i = 0; i < ulValueCount; ++i)
    st.stSpectrum.afValues[i] = -90.0f + float((i * 7 + quint32(tTime / 100)) % 40) * 0.5f;
  return p;
}
} // namespace MeasurementRecords
