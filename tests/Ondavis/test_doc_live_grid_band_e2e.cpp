// The viewer's live road with the USB receivers' plug-ins: the real recorder
// measuring from the libairspy and librtlsdr stand-ins, the document
// following the job. The plug-ins name their grid's band, whole bins of the
// resolution, which is not the job's span: the live view shows those
// spectra all the same.
#include "AirspyStandinControl.h"
#include "DocTestSupport.h"
#include "QVirtualDeviceInstance.h"
#include "RecorderE2ESupport.h"
#include "StandInControl.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_doc_live_grid_band_e2e_cpp
{

namespace
{
constexpr quint32 AssignNr = 101;
constexpr qint64 CentreHz = 100000000;

// One looping centre-and-span job on receiver ulSdrNr (maker pszHw, serial
// pszSerial): usPoints points at resolution code usResolution over ullSpan.
QByteArray CentreJob(const char *pszHw, const char *pszSerial, quint32 ulSdrNr, quint64 ullSpan, quint16 usResolution,
                     quint16 usPoints)
{
  return RecorderE2E::SingleJobConfig(pszHw, pszSerial, ulSdrNr, AssignNr,
                                      [&](StructMonitorRecordCfg &stCfg)
                                      {
                                        stCfg.RecordCfgNr = 1;
                                        std::snprintf(stCfg.szName, sizeof stCfg.szName, "Band");
                                        stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
                                        stCfg.stCentre.llFreqCentre = CentreHz;
                                        stCfg.stCentre.ullSpan = ullSpan;
                                        stCfg.stCentre.ulDuration = 1000;
                                        stCfg.stCentre.ulMeasureTime = 100;
                                        stCfg.stCentre.usResolution = usResolution;
                                        stCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
                                        stCfg.stCentre.usPoints = usPoints;
                                      });
}

class DocLiveGridBand : public RecorderE2E::RecorderTest
{
protected:
  void TearDown() override
  {
    m_pDoc.reset();
    RecorderTest::TearDown();
  }

  // The recorder up, then the document on the live page with the job
  // selected; the spectrum the live view shows once it shows one.
  void ShowLive(quint32 ulSdrNr, StructMonitorMeasurement &stShown)
  {
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
    m_pClient.reset();
    DocTest::SaveDeviceList({DocTest::RecorderAddress(m_usPort)});
    m_pDoc = std::make_unique<COndavisDoc>();
    ASSERT_EQ(m_pDoc->DeviceList().size(), 1);
    QVirtualDeviceInstance *pclInstance = m_pDoc->DeviceList().first();
    m_pDoc->Raw_Set_ViewOptions(0, 1, true, 0, false, 60, false, 10, 10000);
    m_pDoc->Slot_ToolBox_Changed(0);
    DocTest::SelectDeviceRow(*m_pDoc, m_clTree, pclInstance->Get_DeviceNr(), ulSdrNr, AssignNr);
    StructDocData &d = *m_pDoc->Data();
    const bool bShown = DocTest::WaitFor(
        [&]()
        {
          QMutexLocker clLock(&m_pDoc->m_clMutex);
          const StructViewData &stSet = d.astView[1];
          if (stSet.stRecord.eKind != MonitorFileFormat_Measurement || d.astJobCopy[1].clRecords.size() < 6)
            return false;
          stShown = stSet.stRecord.stMeasurement;
          return true;
        },
        WaitMs);
    ASSERT_TRUE(bShown) << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
  QStandardItemModel m_clTree;
  QTemporaryDir m_clControlDir;
};

// 410 points of 10 MS/s / 4096 over 1 MHz: the grid is 1000977 Hz wide.
TEST_F(DocLiveGridBand, AirspySpectraShowLive)
{
  const char *const pszSerial = "35ac63dc2d8c7a4f";
  const quint32 ulSdrNr = RecorderE2E::DeviceKey("0x35ac63dc2d8c7a4f");
  const QString clstrControl = m_clControlDir.filePath(QStringLiteral("airspy_control.txt"));
  ASSERT_TRUE(AirspyStandin::Script({{"serials", pszSerial}, {"tone_hz", "100250000"}}, clstrControl));
  QProcessEnvironment clEnv;
  clEnv.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(ONDAVIS_FIXTURE_DIR));
  clEnv.insert(QStringLiteral("ONDAVIS_AIRSPY_CONTROL"), clstrControl);
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Launch(QStringLiteral(ONDAVIS_AIRSPY_PLUGIN), CentreJob("AirSpy", "0x35ac63dc2d8c7a4f", ulSdrNr, 1000000, 0x05, 410),
         RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()), clEnv);
  StructMonitorMeasurement stShown{};
  ASSERT_NO_FATAL_FAILURE(ShowLive(ulSdrNr, stShown));
  EXPECT_EQ(stShown.stSpectrum.ulValueCount, 410u);
  EXPECT_EQ(stShown.ullFreqStart, quint64(CentreHz - 500000));
  EXPECT_EQ(stShown.ullFreqStop, quint64(CentreHz - 500000 + 1000977)) << "the grid's band, not the span";
}

// 500 points of 2000 Hz over 999 kHz: the grid is 1 MHz wide.
TEST_F(DocLiveGridBand, RtlSdrSpectraShowLive)
{
  const quint32 ulSdrNr = RecorderE2E::DeviceKey("00000001");
  CRtlSdrControl clControl(m_clControlDir.path());
  clControl.Write({QStringLiteral("DEVICES=R820T,00000001"), QStringLiteral("TONE_HZ=100200000")});
  QProcessEnvironment clEnv;
  clEnv.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(ONDAVIS_RTLSDR_STANDIN_DIR));
  clEnv.insert(QStringLiteral("ONDAVIS_RTLSDR_CONTROL"), clControl.Path());
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Launch(QStringLiteral(ONDAVIS_RTLSDR_PLUGIN), CentreJob("RtlSdr", "00000001", ulSdrNr, 999000, (2 << 4) | 3, 500),
         RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()), clEnv);
  StructMonitorMeasurement stShown{};
  ASSERT_NO_FATAL_FAILURE(ShowLive(ulSdrNr, stShown));
  EXPECT_EQ(stShown.stSpectrum.ulValueCount, 500u);
  EXPECT_EQ(stShown.ullFreqStart, quint64(CentreHz - 499500));
  EXPECT_EQ(stShown.ullFreqStop, quint64(CentreHz - 499500 + 1000000)) << "the grid's band, not the span";
}
} // namespace
} // namespace test_doc_live_grid_band_e2e_cpp
