// One looping 4096-point job for the ThinkRF plug-in measuring from the
// receiver simulator, as a device configuration for the real recorder, and
// the recorder running it as the document's saved location.
#pragma once

#include "CCardevoConfig.h"
#include "DeviceTestSupport.h"
#include "DocTestSupport.h"
#include "QVirtualDeviceInstance.h"
#include "RecorderE2ESupport.h"
#include "ThinkRfRecorderSupport.h"

#include <QAbstractItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <gtest/gtest.h>

namespace ThinkRfJob
{
// 4096 points at the finest resolution of the 15.625 MS/s row (rate / 8 / 4096).
constexpr qint64 FreqStart = 99000000;
constexpr qint64 FreqStop = FreqStart + 1953125;
constexpr quint16 Points = 4096;
constexpr quint32 SdrNr = 42;
constexpr quint32 AssignNr = 101;
const char *const Serial = "SIM0042";

// One looping job of usPoints points over llStart..llStop; on the receiver
// record given, or on a configured one that the recorder finds by maker and
// serial. Without bJob only the receiver.
inline QByteArray DeviceConfig(const StructMonitorFileFormat *pstReceiver = nullptr, bool bJob = true,
                               qint64 llStart = FreqStart, qint64 llStop = FreqStop, quint16 usPoints = Points)
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("record.zyncfg"));
  StructMonitorHeader stHeader{};
  stHeader.ulVersion = 1;
  stHeader.LocationNr = RecorderE2E::RoofNr(); // the recorder's own location
  stHeader.DeviceNr = 8;
  CCardevoConfig clWriter;
  EXPECT_EQ(clWriter.Open_Write(clstrPath, &stHeader, 0), QString());
  StructMonitorFileFormat stItem = DeviceTest::Sdr(SdrNr, false);
  DeviceTest::SetText(stItem.stSdrInfo.SdrHw, sizeof stItem.stSdrInfo.SdrHw, "thinkRF");
  DeviceTest::SetText(stItem.stSdrInfo.SdrSer, sizeof stItem.stSdrInfo.SdrSer, Serial);
  if (pstReceiver)
    stItem = *pstReceiver;
  const uint ulSdrNr = stItem.stSdrInfo.SdrNr;
  EXPECT_EQ(clWriter.Write_Object(stItem), MONITOR_STREAM_OK);
  if (!bJob)
  {
    EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
    return RecorderE2E::ReadAll(clstrPath);
  }
  stItem = DeviceTest::RangeCfg(1, llStart, llStop, usPoints);
  stItem.stRecordCfg.stRange.ulDuration = 10000;
  stItem.stRecordCfg.stRange.ulMeasureTime = 100;
  stItem.stRecordCfg.stRange.ucBinsPerPoint = 1;
  EXPECT_EQ(clWriter.Write_Object(stItem), MONITOR_STREAM_OK);
  stItem = DeviceTest::Job(AssignNr, 1, ulSdrNr);
  stItem.stAssignRecord.LocationNr = stHeader.LocationNr;
  stItem.stAssignRecord.SdrGain = -32768;
  stItem.stAssignRecord.sAttenuator = -32768;
  stItem.stAssignRecord.sLevelOffset = -32768;
  EXPECT_EQ(clWriter.Write_Object(stItem), MONITOR_STREAM_OK);
  EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  return RecorderE2E::ReadAll(clstrPath);
}

// Frequency of the strongest value of a spectrum.
inline double PeakHz(const StructMonitorMeasurement &stM)
{
  const StructMeasurementSpectrum &stS = stM.stSpectrum;
  if (stS.ulValueCount == 0)
    return 0.0;
  const float *pfEnd = stS.afValues + stS.ulValueCount;
  const auto iPeak = std::max_element(stS.afValues, pfEnd) - stS.afValues;
  const double dBin = double(stM.ullFreqStop - stM.ullFreqStart) / stS.ulValueCount;
  return double(stM.ullFreqStart) + (double(iPeak) + 0.5) * dBin;
}

// The receiver the kept link reports as found, once the link is connected;
// stays blank until then.
inline bool FoundReceiver(QVirtualDeviceInstance *pclInstance, StructMonitorFileFormat &stReceiver)
{
  QList<StructMonitorFileFormat> clSdrs;
  pclInstance->Get_SdrItems(0, clSdrs);
  for (const StructMonitorFileFormat &stItem : clSdrs)
    if (stItem.eKind == MonitorFileFormat_SdrInfo && DeviceItems::Is_Detected(stItem.stSdrInfo))
      stReceiver = stItem;
  return stReceiver.eKind == MonitorFileFormat_SdrInfo &&
         pclInstance->Get_State() == QVirtualDeviceInstance::State_connected;
}

// The job's row in the device panel's tree, once the location lists it;
// with ulSdrNr only under that receiver.
inline QModelIndex JobRow(const QAbstractItemModel *pclModel, const QModelIndex &clParent = QModelIndex(),
                          quint32 ulSdrNr = 0)
{
  for (int i = 0; i < pclModel->rowCount(clParent); ++i)
  {
    const QModelIndex clRow = pclModel->index(i, 0, clParent);
    const quint32 ulRowSdr = clRow.data(258).toUInt();
    if (clRow.data(259).toUInt() == AssignNr && ulRowSdr != 0 && (ulSdrNr == 0 || ulRowSdr == ulSdrNr))
      return clRow;
    const QModelIndex clBelow = JobRow(pclModel, clRow, ulSdrNr);
    if (clBelow.isValid())
      return clBelow;
  }
  return QModelIndex();
}

// Gives the recorder's receiver the job, then selects the job's row in the
// device panel's tree once the location lists it, as the operator does; an
// invalid index when either does not happen within iWaitMs.
inline QModelIndex UploadAndSelectJob(QVirtualDeviceInstance *pclInstance, QTreeView *pclTree, int iWaitMs)
{
  StructMonitorFileFormat stReceiver = DeviceItems::Blank();
  if (!DocTest::WaitFor([&]() { return FoundReceiver(pclInstance, stReceiver); }, iWaitMs) ||
      !pclInstance->Queue_Upload(4, DeviceConfig(&stReceiver)))
    return QModelIndex();
  // The row as the recorder's state after the upload has it: until that state
  // is read the rows are the local edit's, and reading it may sweep them (and
  // the selection with them), as the viewer's own upload knows. The row under
  // the receiver uploaded, not one the recorder listed before and sweeps next.
  const quint16 usWaiting = QVirtualDeviceInstance::Request_SendRecordCfg | QVirtualDeviceInstance::Request_GetCfg;
  QModelIndex clJob;
  DocTest::WaitFor(
      [&]()
      {
        const int eState = pclInstance->Get_State();
        if ((eState != QVirtualDeviceInstance::State_Idle && eState != QVirtualDeviceInstance::State_connected) ||
            (pclInstance->Get_RequestFlags() & usWaiting) != 0 || !pclInstance->Is_CfgLoaded())
          return false;
        clJob = JobRow(pclTree->model(), QModelIndex(), stReceiver.stSdrInfo.SdrNr);
        return clJob.isValid();
      },
      iWaitMs);
  if (clJob.isValid())
    pclTree->setCurrentIndex(clJob);
  return clJob;
}

// The recorder measuring the simulator's tone at ToneHz with the one job of
// DeviceConfig(), saved as the document's only location.
class LiveRecorderTest : public RecorderE2E::ThinkRfRecorderTest
{
protected:
  static constexpr double ToneHz = 100000000.0;

  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(StartThinkRf(DeviceConfig(), QString::fromLatin1(Serial), ToneHz));
    DocTest::SaveDeviceList({RecorderAddress()});
  }

  QString RecorderAddress() const { return DocTest::RecorderAddress(m_usPort); }
};
} // namespace ThinkRfJob
