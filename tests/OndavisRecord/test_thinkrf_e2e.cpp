// The recorder with the real ThinkRF plug-in end to end: the program measures
// from a simulated receiver through its configured network address, and a
// viewer on the link receives the job's spectra.
#include "FileTransfer.h"
#include "ThinkRfRecorderSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_thinkrf_e2e_cpp
{

namespace
{
using NetComTest::RecordPtr;
using RecorderE2E::ThinkRfJob;

class RecorderThinkRf : public RecorderE2E::ThinkRfRecorderTest
{
protected:
  std::vector<const StructMonitorMeasurement *> Results() const
  {
    std::vector<const StructMonitorMeasurement *> clFound;
    for (const RecordPtr &pRecord : m_pClient->m_clRecords)
      if (pRecord->eKind == MonitorFileFormat_Measurement &&
          pRecord->stMeasurement.ulAssignRecordNr == ThinkRfJob.ulAssignNr)
        clFound.push_back(&pRecord->stMeasurement);
    return clFound;
  }
};

TEST_F(RecorderThinkRf, ConfiguredNetworkReceiverMeasuresTheJobAndTheViewerGetsItsSpectra)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(NetComTest::WaitFor([this]() { return Results().size() >= 3; }, WaitMs)) << qPrintable(StdErr());
  for (const StructMonitorMeasurement *pstResult : Results())
  {
    EXPECT_EQ(pstResult->ulRecordCfgNr, ThinkRfJob.ulRecordCfgNr);
    EXPECT_EQ(pstResult->ulSdrNr, ThinkRfJob.ulSdrNr);
    // The measured band lies within the job's and holds its centre.
    EXPECT_GE(pstResult->ullFreqStart, quint64(ThinkRfJob.llFreqStart));
    EXPECT_LE(pstResult->ullFreqStop, quint64(ThinkRfJob.llFreqStop));
    EXPECT_LT(pstResult->ullFreqStart, quint64(100000000));
    EXPECT_GT(pstResult->ullFreqStop, quint64(100000000));
  }
  // The plug-in really drove the simulated receiver.
  EXPECT_FALSE(m_pSim->ScpiTexts().isEmpty());
}

// Seventeen receivers configured for the plug-in's sixteen device threads,
// the simulator first: the first is measured, and the log and the status
// name the seventeenth as not used and say why.
class RecorderThinkRfSeventeen : public RecorderE2E::ThinkRfRecorderTest
{
protected:
  void SetUp() override
  {
    StructThinkRfSimOptions stOptions;
    stOptions.clstrSerial = QString::fromLatin1(ThinkRfJob.pszSerial);
    stOptions.dToneHz = RecorderE2E::ThinkRfToneHz;
    m_pSim = std::make_unique<CThinkRfSimulator>(stOptions);
    ASSERT_EQ(m_pSim->Start(), QString());
    // TCP ports bound but never listened on: refused at once, and no other
    // program gets them meanwhile.
    QStringList clstrlOthers;
    for (int i = 0; i < 16; ++i)
    {
      const int iSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      ASSERT_GE(iSocket, 0);
      m_aiSockets.push_back(iSocket);
      sockaddr_in stAddress{};
      stAddress.sin_family = AF_INET;
      stAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t uiLength = sizeof(stAddress);
      ASSERT_EQ(::bind(iSocket, reinterpret_cast<sockaddr *>(&stAddress), sizeof(stAddress)), 0);
      ASSERT_EQ(::getsockname(iSocket, reinterpret_cast<sockaddr *>(&stAddress), &uiLength), 0);
      clstrlOthers << QStringLiteral("127.0.0.1:%1").arg(ntohs(stAddress.sin_port));
    }
    m_clstrLast = clstrlOthers.last();
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const QString clstrFirst = QStringLiteral("127.0.0.1:%1").arg(m_pSim->HislipPort());
    Launch(QStringLiteral(ONDAVIS_THINKRF_PLUGIN), RecorderE2E::SpectrumJobConfig(ThinkRfJob),
           RecorderE2E::SavedLocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path(),
                                              [&](CLocalSettings &clSettings)
                                              {
                                                for (const QString &clstrConnect : QStringList(clstrFirst) + clstrlOthers)
                                                {
                                                  StructSdrEntry stSdr;
                                                  stSdr.clstrDriver = QStringLiteral("OndavisDriver_thinkRF");
                                                  stSdr.clstrConnect = clstrConnect;
                                                  stSdr.ulIndex = quint32(clSettings.clSdrList.size());
                                                  clSettings.clSdrList.append(stSdr);
                                                }
                                              }));
  }
  void TearDown() override
  {
    RecorderE2E::ThinkRfRecorderTest::TearDown();
    for (const int iSocket : m_aiSockets)
      ::close(iSocket);
  }

  std::vector<int> m_aiSockets;
  QString m_clstrLast;
};

TEST_F(RecorderThinkRfSeventeen, TheReceiverBeyondTheDeviceThreadsIsNamedAsNotUsedAndTheFirstMeasures)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  const auto fnResults = [this]
  {
    return std::count_if(m_pClient->m_clRecords.begin(), m_pClient->m_clRecords.end(),
                         [](const RecordPtr &pRecord)
                         {
                           return pRecord->eKind == MonitorFileFormat_Measurement &&
                                  pRecord->stMeasurement.ulAssignRecordNr == ThinkRfJob.ulAssignNr;
                         });
  };
  ASSERT_TRUE(NetComTest::WaitFor([&] { return fnResults() >= 3; }, WaitMs)) << qPrintable(StdErr());
  const QString clstrSaid = QStringLiteral(
                                "Driver 'OndavisDriver_thinkRF' takes no more receivers (each of those added before "
                                "holds one of its device threads): %1 is not used!")
                                .arg(m_clstrLast);
  ASSERT_TRUE(NetComTest::WaitFor(
      [&] { return QString::fromUtf8(RecorderE2E::StatusTexts(*m_pClient)).contains(clstrSaid); }, WaitMs))
      << RecorderE2E::StatusTexts(*m_pClient).constData();
  EXPECT_TRUE(StdErr().contains(clstrSaid)) << qPrintable(StdErr());
  EXPECT_FALSE(StdErr().contains(QStringLiteral("127.0.0.1:%1 is not used").arg(m_pSim->HislipPort())));
}
} // namespace

namespace
{
using RecorderE2E::ReadAll;

// Recorders of one test in turn, each with its own plug-in: the ThinkRF
// plug-in with the simulated receiver, or the stub plug-in.
class RecorderDriverCheck : public RecorderE2E::ThinkRfRecorderTest
{
protected:
  void SetUp() override {}

  // A device configuration of the job kept on the receiver stSdr and, with
  // usFineCode, job "Fine": llSpanHz around 100 MHz at that resolution code.
  static QByteArray Config(const StructMonitorFileFormat &stSdr, const StructMonitorRecordCfg &stKept,
                           int iFineCode = -1, quint64 ullSpanHz = 0)
  {
    QTemporaryDir clDir;
    const QString clstrPath = clDir.filePath(QStringLiteral("record.zyncfg"));
    CCardevoConfig clWriter;
    RecorderE2E::OpenConfig(clWriter, clstrPath, RecorderE2E::RoofNr());
    EXPECT_EQ(clWriter.Write_Object(stSdr), MONITOR_STREAM_OK);
    auto pstRecord = RecorderE2E::BlankRecord(MonitorFileFormat_RecordCfg);
    pstRecord->stRecordCfg = stKept;
    EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
    RecorderE2E::WriteLoopAssignment(clWriter, RecorderE2E::RoofNr(), 101, stKept.RecordCfgNr, stSdr.stSdrInfo.SdrNr);
    if (iFineCode >= 0)
    {
      StructMonitorRecordCfg &stCfg = pstRecord->stRecordCfg;
      stCfg = StructMonitorRecordCfg{};
      stCfg.ulVersion = 1;
      stCfg.RecordCfgNr = 2;
      std::snprintf(stCfg.szName, sizeof stCfg.szName, "Fine");
      stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
      stCfg.stCentre.llFreqCentre = 100000000;
      stCfg.stCentre.ullSpan = ullSpanHz;
      stCfg.stCentre.ulDuration = 2000;
      stCfg.stCentre.ulMeasureTime = 100;
      stCfg.stCentre.usResolution = quint16(iFineCode);
      stCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
      EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
      RecorderE2E::WriteLoopAssignment(clWriter, RecorderE2E::RoofNr(), 102, 2, stSdr.stSdrInfo.SdrNr);
    }
    EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
    return ReadAll(clstrPath);
  }

  // The receiver record the viewer got for ulSdrNr once it was identified.
  bool Receiver(quint32 ulSdrNr, StructMonitorFileFormat &stSdr) const
  {
    for (const RecordPtr &pRecord : m_pClient->m_clRecords)
      if (pRecord->eKind == MonitorFileFormat_SdrInfo && pRecord->stSdrInfo.SdrNr == ulSdrNr &&
          (pRecord->stSdrInfo.ucPresenceFlags & SDRINFO_PRESENT_IDENTIFIED))
      {
        stSdr = *pRecord;
        return true;
      }
    return false;
  }

  size_t Measurements(quint32 ulAssignNr, size_t nFrom = 0) const
  {
    size_t nCount = 0;
    const std::vector<RecordPtr> &clRecords = m_pClient->m_clRecords;
    for (size_t i = nFrom; i < clRecords.size(); ++i)
      nCount += clRecords[i]->eKind == MonitorFileFormat_Measurement &&
                clRecords[i]->stMeasurement.ulAssignRecordNr == ulAssignNr;
    return nCount;
  }

  // The resolution code of the receiver's normal FFT rows at which
  // ullSpanHz needs more than 4096 points (the coarsest such), or at most
  // 4096 (the finest such); -1 when it has none.
  static int Resolution(const StructMonitorSdrInfo &stSdr, quint64 ullSpanHz, bool bMoreThanOneFft)
  {
    int iCode = -1;
    float fChosen = 0.0f;
    for (size_t r = 0; r < SDRINFO_FFTROW_COUNT; ++r)
    {
      const StructSdrInfoFftRow &stRow = stSdr.aFftRow[r];
      if (!(stRow.usFlags & SDRINFO_ENTRY_PRESENT) || !(stRow.usFlags & SDRINFO_ENTRY_NO_HDR))
        continue;
      for (size_t c = 0; c < SDRINFO_FFT_COLUMNS; ++c)
      {
        const float fRes = stRow.afResolution[c];
        if (!(fRes > 0.0f) || (double(ullSpanHz) / fRes > 4097.0) != bMoreThanOneFft)
          continue;
        if (iCode < 0 || (bMoreThanOneFft ? fRes > fChosen : fRes < fChosen))
        {
          iCode = int(r * 16 + c);
          fChosen = fRes;
        }
      }
    }
    return iCode;
  }

  // A device configuration over the link, as a viewer's save sends it.
  void SendUpload(const QByteArray &clData)
  {
    for (auto &pstSegment : Raw_Build_File_Segments(MonitorFileType_DeviceConfig, clData))
    {
      QString clstrError;
      ASSERT_EQ(m_pClient->m_clLink.Write_To_Peer(*pstSegment, &clstrError), MONITOR_STREAM_OK)
          << qPrintable(clstrError);
    }
  }

  void StartStub(const QByteArray &clConfig)
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"), clConfig,
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()),
           RecorderE2E::StubEnvironment());
  }

  // Ends the row's recorder (and receiver) so that the next row starts afresh.
  void EndRecorder()
  {
    RecorderE2E::RecorderTest::TearDown();
    m_pSim.reset();
    const QDir clProgram(m_clProgramDir.path());
    for (const QString &clstrName : clProgram.entryList(QDir::Files))
      QFile::remove(clProgram.filePath(clstrName));
    m_clStdErr.clear();
  }
};

// A job whose span needs more points at its resolution than one FFT gives
// can run only where the plug-in joins FFT segments. The ThinkRF plug-in does
// not: the upload is refused with the plug-in's own reason, the stored jobs
// stay and go on measuring. A resolution it can do is taken, and the stub
// plug-in, which joins segments, takes and measures the job of too many points.
TEST_F(RecorderDriverCheck, JobThePlugInCannotRunIsRefusedAtTheUploadWithItsReason)
{
  // The stored job of the ThinkRF recorder, as SpectrumJobConfig writes it.
  const StructMonitorRecordCfg stThinkRfKept = RecorderE2E::SpectrumJobRecordCfg(ThinkRfJob);
  StructMonitorRecordCfg stStubKept{};
  {
    StructMonitorRecordCfg &st = stStubKept;
    st.ulVersion = 1;
    st.RecordCfgNr = 1;
    std::snprintf(st.szName, sizeof st.szName, "Kept");
    st.RecordCfgType = RecordCfgType_SpectrumCentre;
    st.stCentre.llFreqCentre = 100000000;
    st.stCentre.ullSpan = 1000000;
    st.stCentre.usPoints = 256;
    st.stCentre.ucDetector = RECORD_DETECTOR_AVG;
  }
  const struct
  {
    const char *pszName;
    bool bThinkRf;
    quint64 ullSpanHz;
    bool bMoreThanOneFft;
    const char *pszRefusal; // null: taken
  } astCases[] = {
      {"ThinkRF, 1 MHz in more than 4096 points", true, 1000000, true,
       "Error: Uploaded device configuration refused, the recorder keeps its own: job 'Fine': the receiver's driver "
       "refuses it: thinkRF: Joining of segements are not supported!"},
      {"ThinkRF, 1 MHz in one FFT", true, 1000000, false, nullptr},
      {"stub, 2 MHz in more than 4096 points", false, 2000000, true, nullptr},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    StructMonitorFileFormat stReceiver{};
    const quint32 ulSdrNr = stCase.bThinkRf ? ThinkRfJob.ulSdrNr : RecorderE2E::StubSdrNr();
    const StructMonitorRecordCfg &stKept = stCase.bThinkRf ? stThinkRfKept : stStubKept;
    if (stCase.bThinkRf)
      ASSERT_NO_FATAL_FAILURE(StartThinkRf(RecorderE2E::SpectrumJobConfig(ThinkRfJob),
                                           QString::fromLatin1(ThinkRfJob.pszSerial), RecorderE2E::ThinkRfToneHz));
    else
      ASSERT_NO_FATAL_FAILURE(StartStub(RecorderE2E::StubJobsConfig({QStringLiteral("Kept")})));
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
    ASSERT_TRUE(NetComTest::WaitFor([&]() { return Receiver(ulSdrNr, stReceiver) && Measurements(101) >= 2; }, WaitMs))
        << qPrintable(StdErr());
    const int iCode = Resolution(stReceiver.stSdrInfo, stCase.ullSpanHz, stCase.bMoreThanOneFft);
    ASSERT_GE(iCode, 0);
    const QByteArray clStored = ReadAll(m_clstrConfig);
    const QByteArray clUpload = Config(stReceiver, stKept, iCode, stCase.ullSpanHz);
    const size_t nFrom = m_pClient->m_clRecords.size();
    ASSERT_NO_FATAL_FAILURE(SendUpload(clUpload));
    if (stCase.pszRefusal)
    {
      EXPECT_TRUE(NetComTest::WaitFor(
          [&]() { return RecorderE2E::StatusTexts(*m_pClient).contains(stCase.pszRefusal); }, WaitMs))
          << RecorderE2E::StatusTexts(*m_pClient).toStdString() << qPrintable(StdErr());
      // Refused whole: the kept job goes on measuring, the new one never runs.
      EXPECT_TRUE(NetComTest::WaitFor([&]() { return Measurements(101, nFrom) >= 3; }, WaitMs)) << qPrintable(StdErr());
      EXPECT_TRUE(ReadAll(m_clstrConfig) == clStored) << "the stored jobs were replaced";
      EXPECT_EQ(Measurements(102), 0u);
    }
    else
    {
      EXPECT_TRUE(NetComTest::WaitFor([&]() { return ReadAll(m_clstrConfig) == clUpload; }, WaitMs))
          << RecorderE2E::StatusTexts(*m_pClient).toStdString() << qPrintable(StdErr());
      EXPECT_TRUE(NetComTest::WaitFor([&]() { return Measurements(102, nFrom) >= 2; }, WaitMs))
          << RecorderE2E::StatusTexts(*m_pClient).toStdString() << qPrintable(StdErr());
      EXPECT_FALSE(RecorderE2E::StatusTexts(*m_pClient).contains("refused"));
    }
    EndRecorder();
  }
}

// A job the plug-in cannot run that reaches the recorder without the upload's
// check (stored while its receiver was away, or before the plug-in said so):
// the plug-in's check at the start refuses it before it is started, the job
// fails with the plug-in's reason, and the other job goes on measuring.
TEST_F(RecorderDriverCheck, StoredJobThePlugInCannotRunFailsAtItsStartWithItsReason)
{
  // The receiver's description, from a first run.
  ASSERT_NO_FATAL_FAILURE(StartThinkRf(RecorderE2E::SpectrumJobConfig(ThinkRfJob),
                                       QString::fromLatin1(ThinkRfJob.pszSerial), RecorderE2E::ThinkRfToneHz));
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  StructMonitorFileFormat stReceiver{};
  ASSERT_TRUE(NetComTest::WaitFor([&]() { return Receiver(ThinkRfJob.ulSdrNr, stReceiver); }, WaitMs))
      << qPrintable(StdErr());
  const int iCode = Resolution(stReceiver.stSdrInfo, 1000000, true);
  ASSERT_GE(iCode, 0);
  EndRecorder();

  const StructMonitorRecordCfg stKept = RecorderE2E::SpectrumJobRecordCfg(ThinkRfJob);
  ASSERT_NO_FATAL_FAILURE(StartThinkRf(Config(stReceiver, stKept, iCode, 1000000),
                                       QString::fromLatin1(ThinkRfJob.pszSerial), RecorderE2E::ThinkRfToneHz));
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  const QByteArray clReason = "Job 'Fine' can not run: thinkRF: Joining of segements are not supported!";
  EXPECT_TRUE(NetComTest::WaitFor([&]() { return RecorderE2E::StatusTexts(*m_pClient).contains(clReason); }, WaitMs))
      << RecorderE2E::StatusTexts(*m_pClient).toStdString() << qPrintable(StdErr());
  EXPECT_FALSE(RecorderE2E::StatusTexts(*m_pClient).contains(clReason + "!!"))
      << RecorderE2E::StatusTexts(*m_pClient).toStdString();
  const size_t nFrom = m_pClient->m_clRecords.size();
  EXPECT_TRUE(NetComTest::WaitFor([&]() { return Measurements(101, nFrom) >= 3; }, WaitMs)) << qPrintable(StdErr());
  EXPECT_EQ(Measurements(102), 0u);
  // Never handed to the plug-in: no start failed there.
  EXPECT_FALSE(StdErr().contains(QStringLiteral("Can not start record 'Fine'")));
}
} // namespace
} // namespace test_thinkrf_e2e_cpp
