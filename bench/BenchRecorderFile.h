// The recorder file the database benchmarks import: one location, 4
// receivers x 10 spectra of 4096 levels a second. The count is taken from
// ONDAVIS_BENCH_MEASUREMENTS (default 14,400, six minutes; 144,000 is the
// hour) so that a shared machine can run it.
#pragma once

#include "CCardevoFileFormat.h"
#include "MeasurementRecords.h"
#include "RecordCodec.h"

#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <memory>

namespace BenchRecorder
{
constexpr int kReceivers = 4;
constexpr int64_t kStart = 1718877600000; // 2024-06-20 10:00:00 UTC
constexpr int64_t kDayStart = 1718841600000;
constexpr uint32_t kLocation = 7;
constexpr uint32_t kRecordCfg = 5;
constexpr uint32_t kFirstAssign = 21;

inline int Measurements()
{
  const int iCount = qEnvironmentVariableIntValue("ONDAVIS_BENCH_MEASUREMENTS");
  return iCount >= kReceivers ? iCount - iCount % kReceivers : 14400;
}

inline QTemporaryDir &Dir()
{
  static QTemporaryDir s_clDir;
  return s_clDir;
}

using MeasurementRecords::NewRecord;

// The i-th result: receiver i % 4, ten a second per receiver, noise around
// -95 dBm that differs from result to result.
inline void FillSpectrum(StructMonitorFileFormat &stRecord, int i)
{
  const int iReceiver = i % kReceivers;
  StructMonitorMeasurement &st = stRecord.stMeasurement;
  MeasurementRecords::FmSpectrum(st, kStart + int64_t(i / kReceivers) * 100, MEASUREMENT_SPECTRUM_VALUES);
  st.ulRecordCfgNr = kRecordCfg;
  st.ulSdrNr = 0x71 + uint32_t(iReceiver);
  st.ulAssignRecordNr = kFirstAssign + uint32_t(iReceiver);
  st.cTemperature = 31;
  StructMeasurementSpectrum &stPart = st.stSpectrum;
  stPart.ulFlags = MEASUREMENT_FLAG_DBM;
  stPart.fNoiseLevel = -95.0f;
  uint32_t ulSeed = 2654435761u * uint32_t(i + 1);
  for (size_t v = 0; v < MEASUREMENT_SPECTRUM_VALUES; ++v)
  {
    ulSeed = ulSeed * 1664525u + 1013904223u;
    stPart.afValues[v] = -95.0f + float(ulSeed >> 20) / 1024.0f;
  }
}

// The recorder file, written once per run.
inline const QString &RecorderFile()
{
  static const QString s_clstrPath = []
  {
    const QString clstrPath = Dir().filePath(QStringLiteral("2024-06-20_10.00_Roof.mf"));
    auto pHeader = NewRecord(MonitorFileFormat_Header);
    StructMonitorHeader &stHeader = pHeader->stHeader;
    stHeader.ulVersion = 1;
    stHeader.FileMagic = 0xBE4C;
    stHeader.LocationNr = kLocation;
    std::strcpy(stHeader.LocationName, "Roof");
    stHeader.DeviceNr = 0x5000;
    std::strcpy(stHeader.DeviceSer, "SER-0042");
    stHeader.tCreateTime = kStart;
    CCardevoFileFormat clWriter;
    bool bOk = clWriter.Open_Write(clstrPath, &stHeader, CARDEVO_FLAG_BLOCKS).isEmpty();
    auto pRecord = NewRecord(MonitorFileFormat_RecordCfg);
    StructMonitorRecordCfg &stCfg = pRecord->stRecordCfg;
    stCfg.ulVersion = 1;
    stCfg.RecordCfgNr = kRecordCfg;
    std::strcpy(stCfg.szName, "FM band");
    stCfg.RecordCfgType = RecordCfgType_Spectrum;
    stCfg.stRange.llFreqStart = 87500000;
    stCfg.stRange.llFreqStop = 108000000;
    stCfg.stRange.ulDuration = 100;
    stCfg.stRange.usPoints = 4096;
    stCfg.stRange.ucDetector = RECORD_DETECTOR_AVG;
    stCfg.stRange.ucBinsPerPoint = 1;
    bOk &= clWriter.Write_Object(*pRecord) == MONITOR_STREAM_OK;
    for (int r = 0; r < kReceivers; ++r)
    {
      auto pSdr = NewRecord(MonitorFileFormat_SdrInfo);
      pSdr->stSdrInfo.ulVersion = 2;
      pSdr->stSdrInfo.SdrNr = 0x71 + uint32_t(r);
      std::strcpy(pSdr->stSdrInfo.SdrHw, "Airspy R2");
      std::snprintf(pSdr->stSdrInfo.SdrSer, sizeof(pSdr->stSdrInfo.SdrSer), "AS-%d", r);
      bOk &= clWriter.Write_Object(*pSdr) == MONITOR_STREAM_OK;
      auto pAssign = NewRecord(MonitorFileFormat_AssignRecord);
      StructMonitorAssignRecord &stAssign = pAssign->stAssignRecord;
      stAssign.ulVersion = 1;
      stAssign.AssignRecordNr = kFirstAssign + uint32_t(r);
      stAssign.AddTime = kStart - 1000;
      stAssign.LocationNr = kLocation;
      stAssign.RecordCfgNr = kRecordCfg;
      stAssign.SdrNr = 0x71 + uint32_t(r);
      stAssign.SdrGain = -32768;
      stAssign.ucRunType = AssignRunType_Loop;
      bOk &= clWriter.Write_Object(*pAssign) == MONITOR_STREAM_OK;
    }
    auto pMeasurement = NewRecord(MonitorFileFormat_Measurement);
    for (int i = 0; i < Measurements(); ++i)
    {
      FillSpectrum(*pMeasurement, i);
      bOk &= clWriter.Write_Object(*pMeasurement) == MONITOR_STREAM_OK;
    }
    bOk &= clWriter.Close_Write() == MONITOR_STREAM_OK;
    if (!bOk)
      qFatal("bench: the recorder file could not be written");
    return clstrPath;
  }();
  return s_clstrPath;
}

} // namespace BenchRecorder
