// Test support for the ThinkRF data path: a look into its packet ring, a
// collector for results and events, and a small stand-in for the device
// thread that plans steps, restarts the stream and feeds packets of a
// simulated receiver the way the real device thread does.
#pragma once

#include "SdrCapabilities.h"
#include "SdrDataPath.h"
#include "VrtTestSource.h"

#include <cfloat>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class CSdrDataPathProbe
{
public:
  struct Slot
  {
    uint32_t uiCount, uiConsumed, uiFirst, uiStreamId;
    uint64_t ullAbsFirst;
    bool bBreak;
    int64_t tPacket;
  };
  static uint32_t WriteIndex(CSdrDataPath &clPath) { return clPath.m_uiWriteIndex; }
  static uint32_t CurrentSlot(CSdrDataPath &clPath) { return clPath.m_uiCurrentSlot; }
  static uint32_t StepConsumed(CSdrDataPath &clPath) { return clPath.m_uiStepConsumed; }
  static Slot GetSlot(CSdrDataPath &clPath, uint32_t uiSlot)
  {
    const auto &s = clPath.m_pSlots[uiSlot];
    return {s.uiCount, s.uiConsumed, s.uiFirst, s.uiStreamId, s.ullAbsFirst, s.bBreak, s.tPacket};
  }
  static void Sample(CSdrDataPath &clPath, uint32_t uiIndex, float &fI, float &fQ)
  {
    fI = float(clPath.m_psSamples[2 * size_t(uiIndex)]);
    fQ = float(clPath.m_psSamples[2 * size_t(uiIndex) + 1]);
  }
};

namespace datatest
{
// Copies of everything a job reported.
struct Collector
{
  struct Result
  {
    StructZynRecordResult sRecord;
    std::vector<std::vector<float>> clBlocks;
  };
  std::vector<Result> clResults;
  std::vector<StructZynRecordEvent> clEvents;
  std::vector<std::string> clTexts;

  static void OnResult(void *pUser, uint64_t, const StructZynRecordResult *pResult)
  {
    Result sResult;
    sResult.sRecord = *pResult;
    for (uint32_t i = 0; i < pResult->ucBlockCount; ++i)
      sResult.clBlocks.emplace_back(pResult->aBlock[i].pfValues,
                                    pResult->aBlock[i].pfValues + pResult->aBlock[i].uiCount);
    static_cast<Collector *>(pUser)->clResults.push_back(std::move(sResult));
  }
  static void OnEvent(void *pUser, uint64_t, const StructZynRecordEvent *pEvent)
  {
    auto *pThis = static_cast<Collector *>(pUser);
    pThis->clEvents.push_back(*pEvent);
    pThis->clTexts.emplace_back(pEvent->pszMessage ? pEvent->pszMessage : "");
  }
};

inline StructSdrIdentity Identity(bool bShift, bool bHdr = false)
{
  StructSdrIdentity sId;
  sId.tIdentified = 1700000000000;
  sId.iModel = bHdr ? SdrModel_R55x0_427 : SdrModel_R55x0_408;
  sId.clstrSerial = QStringLiteral("SIM1");
  sId.uiFirmware = kSdrFirmware_1_7_1;
  sId.llCenterMin = 9000;
  sId.llCenterMax = 8000000000;
  if (bShift)
  {
    sId.llShiftMin = -62500000;
    sId.llShiftMax = 62500000;
  }
  sId.llDecimationMin = 4;
  sId.llDecimationMax = 1024;
  if (bHdr)
  {
    sId.iHdrGainMin = 0;
    sId.iHdrGainMax = 30;
  }
  return sId;
}

inline StructZynSdrDevice Device(const StructSdrIdentity &sId)
{
  StructZynSdrDevice sDevice;
  std::memset(&sDevice, 0, sizeof(sDevice));
  EXPECT_TRUE(CSdrCapabilities::Raw_Update_Descriptor(&sId, false, sDevice));
  return sDevice;
}

inline StructSdrJob Job(Collector &clCollector, int64_t llCentre, uint64_t ullSpan, uint16_t usResolution,
                        int32_t iDetector, uint64_t ullDurationMs = 0)
{
  StructSdrJob sJob;
  std::memset(&sJob, 0, sizeof(sJob));
  StructZynRecordCfg &sCfg = sJob.sCfg;
  sCfg.iVersion = ZYN_RECORD_CFG_VERSION;
  sCfg.iRecordType = 2;
  sCfg.llCentreHz = llCentre;
  sCfg.ullSpanHz = ullSpan;
  sCfg.usResolution = usResolution;
  sCfg.iDetector = iDetector;
  sCfg.sGain = ZYN_VALUE_NONE;
  sCfg.sAttenuator = ZYN_VALUE_NONE;
  sCfg.fLevelOffset = 150.0f; // +1.5 dB
  sCfg.uiMeasureTimeMs = 100;
  sCfg.ullDurationMs = ullDurationMs;
  sCfg.uiJobSeq = 77;
  sCfg.pUserData = &clCollector;
  sCfg.pfnResult = &Collector::OnResult;
  sCfg.pfnEvent = &Collector::OnEvent;
  sJob.lHandle = 5;
  return sJob;
}

// What the device thread does around the data path, without sockets. The
// receiver: anything with Skip_Ms, Tune and Next_Packet as CToneReceiver has.
template <class TReceiver> class RunnerOf
{
public:
  RunnerOf(CSdrDataPath &clPath, const StructZynSdrDevice &sDevice, const StructSdrIdentity &sId, TReceiver &clReceiver,
           float fReferenceDbm)
      : m_clPath(clPath), m_sDevice(sDevice), m_sId(sId), m_clReceiver(clReceiver), m_fReference(fReferenceDbm)
  {
  }

  bool m_bAnnounceSwap = false;
  int m_iRestarts = 0;

  const char *Start(const StructSdrJob &sJob)
  {
    m_clPath.Set_Current_Job(sJob);
    if (const char *pszFailure = m_clPath.Prepare_Measurement(m_sDevice, m_sId))
      return pszFailure;
    return Program_Step();
  }

  // Plans the next step; a changed tuning restarts the stream, and the
  // receiver then streams from the new centre under the new identifier.
  const char *Program_Step()
  {
    StructSdrStep sStep;
    if (const char *pszFailure = m_clPath.Plan_Next_Step(m_sDevice, m_sId, sStep))
      return pszFailure;
    m_bRestarted = !m_bStreaming || sStep.llTunedCentre != m_llCentre || sStep.llShift != m_llShift;
    if (m_bRestarted)
    {
      m_llCentre = sStep.llTunedCentre;
      m_llShift = sStep.llShift;
      m_bStreaming = true;
      ++m_iRestarts;
      m_clPath.Restart_Stream();
      m_clReceiver.Skip_Ms(20); // retune
      m_clReceiver.Tune(sStep.llTunedCentre - sStep.llShift);
      Feed(vrttest::Extension(m_clPath.Stream_Start_Id(), m_bAnnounceSwap), vrttest::kStreamExtension);
      Feed(vrttest::Digitizer(m_fReference), vrttest::kStreamDigitizer);
    }
    return nullptr;
  }

  EnumVrtResult Feed(const std::vector<char> &clPacket, uint32_t ulStreamId, bool *pbReady = nullptr)
  {
    return m_clPath.Parse_Vrt(clPacket.data(), uint32_t(clPacket.size()), ulStreamId, pbReady);
  }

  // The data event: spectra until the ring runs dry or the stream restarts.
  // True when the job ended.
  bool Drain()
  {
    for (;;)
    {
      switch (m_clPath.Event_Data())
      {
      case Data_Waiting:
        return false;
      case Data_JobEnded:
        return true;
      case Data_StepDone:
        if (const char *pszFailure = Program_Step())
        {
          ADD_FAILURE() << pszFailure;
          return true;
        }
        if (m_bRestarted)
          return false;
        break;
      }
    }
  }

  // Streams packets until the job ends, iResults results arrived or
  // iMaxPackets were sent. True when the job ended.
  bool Run(const Collector &clCollector, size_t ulResults, int iMaxPackets)
  {
    for (int i = 0; i < iMaxPackets && clCollector.clResults.size() < ulResults; ++i)
    {
      bool bReady = false;
      Feed(m_clReceiver.Next_Packet(), vrttest::kStreamIfData, &bReady);
      if (bReady && Drain())
        return true;
    }
    return false;
  }

private:
  CSdrDataPath &m_clPath;
  const StructZynSdrDevice &m_sDevice;
  const StructSdrIdentity &m_sId;
  TReceiver &m_clReceiver;
  float m_fReference;
  bool m_bStreaming = false;
  bool m_bRestarted = false;
  int64_t m_llCentre = 0;
  int64_t m_llShift = 0;
};

using Runner = RunnerOf<vrttest::CToneReceiver>;

inline uint32_t PeakBin(const std::vector<float> &clValues)
{
  uint32_t uiPeak = 0;
  for (uint32_t i = 1; i < clValues.size(); ++i)
    if (clValues[i] > clValues[uiPeak])
      uiPeak = i;
  return uiPeak;
}

inline uint32_t MissingBins(const std::vector<float> &clValues)
{
  uint32_t uiMissing = 0;
  for (float fValue : clValues)
    uiMissing += fValue == FLT_MIN;
  return uiMissing;
}
} // namespace datatest
