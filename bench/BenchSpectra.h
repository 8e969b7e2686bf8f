// Spectra as a receiver delivers them, each one different: noise around
// -95 dBm with a carrier every 512 bins, levels on the wire's 0.01 dB grid.
// Shared by the benchmarks that push 4096-level measurements through files
// and the link, so their figures compare.
#pragma once

#include "MonitorRecords.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

inline std::vector<std::unique_ptr<StructMonitorFileFormat>> MakeBenchSpectra(int iCount, int64_t tStart)
{
  std::vector<std::unique_ptr<StructMonitorFileFormat>> clOut;
  std::mt19937 clRandom(11);
  std::normal_distribution<float> clNoise(-95.0f, 1.5f);
  for (int r = 0; r < iCount; ++r)
  {
    auto pRecord = std::make_unique<StructMonitorFileFormat>();
    std::memset(pRecord.get(), 0, sizeof(StructMonitorFileFormat));
    pRecord->eKind = MonitorFileFormat_Measurement;
    StructMonitorMeasurement &st = pRecord->stMeasurement;
    st.ulVersion = MEASUREMENT_VERSION;
    st.tMeasureTime = tStart + 1000 * int64_t(r);
    st.ulDuration = 1000;
    st.ulRecordCfgNr = 17;
    st.ulSdrNr = 3;
    st.ulAssignRecordNr = 5;
    st.cTemperature = 31;
    st.ullFreqStart = 87500000;
    st.ullFreqStop = 108000000;
    st.ulRecordCfgType = RecordCfgType_Spectrum;
    st.fExtraLevel = MONITOR_LEVEL_MISSING;
    st.sAttenuator = -32768;
    st.ucSubKind = MeasurementSubKind_SpectrumAvg;
    StructMeasurementSpectrum &stPart = st.stSpectrum;
    stPart.usSegmentCount = 1;
    stPart.usSegmentIndex = 1;
    stPart.ullSegmentStart = st.ullFreqStart;
    stPart.ullSegmentStop = st.ullFreqStop;
    stPart.ulFlags = MEASUREMENT_FLAG_DBM;
    stPart.fNoiseLevel = -95.0f;
    stPart.ulValueCount = MEASUREMENT_SPECTRUM_VALUES;
    for (uint32_t i = 0; i < MEASUREMENT_SPECTRUM_VALUES; ++i)
    {
      float fLevel = clNoise(clRandom);
      if (i % 512 < 24)
        fLevel += 45.0f - float(i % 512);
      stPart.afValues[i] = std::round(fLevel * 100.0f) / 100.0f;
    }
    clOut.push_back(std::move(pRecord));
  }
  return clOut;
}
