// A device thread with a fixed measurement plan (the planner is tested on its
// own), job configurations and a thread-safe record of what the thread
// reported, for the device-thread tests.
#pragma once

#include "QSdrThread.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <atomic>
#include <cstring>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString &clstrText, std::ostream *pStream)
{
  *pStream << '"' << clstrText.toStdString() << '"';
}

struct StructSeenEvent
{
  int iHandle = 0;
  int iCode = 0;
  QString clstrText;
  bool bText = false;
  uint64_t uiJobSeq = 0;
};

class CJobEvents
{
public:
  static void Callback(void *pUserData, uint64_t uiJobSeq, const StructZynRecordEvent *pEvent)
  {
    auto *pSelf = static_cast<CJobEvents *>(pUserData);
    StructSeenEvent sSeen;
    sSeen.iHandle = pEvent->iHandle;
    sSeen.iCode = pEvent->iCode;
    sSeen.bText = pEvent->pszMessage != nullptr;
    sSeen.clstrText = pEvent->pszMessage ? QString::fromUtf8(pEvent->pszMessage) : QString();
    sSeen.uiJobSeq = uiJobSeq;
    QMutexLocker clLock(&pSelf->m_clMutex);
    pSelf->m_lstEvents.append(sSeen);
  }
  static void Result(void *, uint64_t, const StructZynRecordResult *) {}

  QList<StructSeenEvent> Events() const
  {
    QMutexLocker clLock(&m_clMutex);
    return m_lstEvents;
  }
  qsizetype Count() const { return Events().size(); }

private:
  mutable QMutex m_clMutex;
  QList<StructSeenEvent> m_lstEvents;
};

class QTestSdrThread : public QSdrThread
{
public:
  QTestSdrThread()
  {
    connect(this, &QSdrThread::Signal_SearchEnd, [this](const QString &) { ++iSearchEnds; });
    connect(this, &QSdrThread::Signal_SdrLost, [this](const QString &) { ++iSdrLost; });
  }
  // The thread calls the overrides below: it must end before they go.
  ~QTestSdrThread() override { Stop(false); }

  StructSdrPlan sPlan;
  std::atomic<int> iSearchEnds{0};
  std::atomic<int> iSdrLost{0};
  // Set by stream data that arrives once programming is over and the
  // receiver streams for the current job; tests clear it before a new job.
  std::atomic<bool> bSteady{false};
  // The next data event keeps the device thread busy this long (as a thread
  // that gets no processor time); bBusy tells when it has begun.
  std::atomic<int> iBusyMs{0};
  std::atomic<bool> bBusy{false};

protected:
  void Raw_Event_Data() override
  {
    const int iMs = iBusyMs.exchange(0);
    if (iMs <= 0)
      return;
    bBusy = true;
    QThread::msleep(static_cast<unsigned long>(iMs));
    bBusy = false;
  }

  bool Raw_Parse_Vrt(const char *pPacket, uint32_t uiLength, uint32_t uiStreamId) override
  {
    const StructSdrContext *pC = Context();
    if (pC->sCurrentJob.lHandle != 0 && pC->sProgram.iSequence == 0 && pC->sApplied.iStreaming == 1)
      bSteady = true;
    return QSdrThread::Raw_Parse_Vrt(pPacket, uiLength, uiStreamId);
  }

  bool Raw_Prepare_Measurement(const char **) override
  {
    StructSdrPlan &sNew = Context()->sPlan;
    sNew = sPlan;
    sNew.iJoinType = Context()->sCurrentJob.sCfg.iDetector;
    sNew.iGain = Context()->sCurrentJob.sCfg.sGain;
    sNew.iAttenuator = Context()->sCurrentJob.sCfg.sAttenuator;
    sNew.llFirstStepCentreHz = Context()->sCurrentJob.sCfg.llCentreHz;
    sNew.ullStepIndex = sNew.ullSteps - 1;
    return true;
  }
};

// A descriptor that lets every job through to the planner.
inline StructZynSdrDevice TestDevice(uint64_t ullTuningStepHz = 10)
{
  StructZynSdrDevice sDevice;
  std::memset(&sDevice, 0, sizeof sDevice);
  sDevice.ucValid = 1;
  sDevice.iRangeCount = 1;
  sDevice.aRange[0].iFlags = 13;
  sDevice.aRange[0].ullMinHz = 9000;
  sDevice.aRange[0].ullMaxHz = 27000000000ULL;
  sDevice.aRange[0].ullStepHz = ullTuningStepHz;
  return sDevice;
}

// A 15.625 MS/s plan of one step (decimation 8, input mode SH, 16-bit data).
inline StructSdrPlan TestPlan()
{
  StructSdrPlan sPlan;
  sPlan.iInputMode = 1;
  sPlan.iDecimation = 8;
  sPlan.iDataSize = 16;
  sPlan.ullSampleRateHz = 15625000;
  sPlan.ullSteps = 1;
  sPlan.ullStepWidthHz = 10000000;
  sPlan.ullEdgeWidthHz = 2812500;
  return sPlan;
}

inline StructZynRecordCfg TestJob(CJobEvents &clEvents, int64_t llCentreHz = 1000000000, int16_t sAttenuator = 10,
                                  int16_t sGain = ZYN_VALUE_NONE, int32_t iDetector = 2)
{
  StructZynRecordCfg sCfg;
  std::memset(&sCfg, 0, sizeof sCfg);
  sCfg.iVersion = ZYN_RECORD_CFG_VERSION;
  sCfg.iDeviceId = 1;
  sCfg.pUserData = &clEvents;
  sCfg.uiJobSeq = 11;
  sCfg.pfnResult = &CJobEvents::Result;
  sCfg.pfnEvent = &CJobEvents::Callback;
  sCfg.ucGainSet = sGain != ZYN_VALUE_NONE;
  sCfg.sGain = sGain;
  sCfg.ucAttenuatorSet = sAttenuator != ZYN_VALUE_NONE;
  sCfg.sAttenuator = sAttenuator;
  sCfg.iRecordType = 2;
  sCfg.llCentreHz = llCentreHz;
  sCfg.ullSpanHz = 10000000;
  sCfg.usResolution = 0x10;
  sCfg.iDetector = iDetector;
  sCfg.uiMeasureTimeMs = 100;
  return sCfg;
}

inline StructZynRecordCfg IdentifyRequest()
{
  StructZynRecordCfg sCfg;
  std::memset(&sCfg, 0, sizeof sCfg);
  return sCfg;
}
