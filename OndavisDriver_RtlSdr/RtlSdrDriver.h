// The work behind the RTL-SDR plug-in's exports: one object per library that
// owns the handling thread and hands out record handles. The entry file only
// forwards to it, so tests drive the same code in-process.
#pragma once

#include "QSdrHandling.h"
#include "ZynDriver.h"
#include "ondavis_version.h"

#include <QMutex>
#include <atomic>
#include <memory>

class CRtlSdrDriver
{
public:
  CRtlSdrDriver() = default;
  ~CRtlSdrDriver();

  int32_t Init(const StructZynDriverVersion *pstVersion, StructZynDriverInfo *pstInfo);
  int32_t Deinit();
  int32_t Search(const StructZynSearchRequest *pstRequest);
  int32_t SearchStop();
  int32_t StartRecord(const StructZynRecordCfg *pstCfg, int32_t *piHandle);
  int32_t StopRecord(int32_t iHandle, int32_t iMode);

  // The handling object, built on first use in the caller's thread.
  QSdrHandling &Handling();
  // Ends everything (library unload).
  void Shutdown();

  static constexpr uint32_t kFileVersion = ONDAVIS_VERSION_PACKED;

private:
  bool Raw_Restart();
  int32_t Raw_NextHandle() { return ++m_lHandleCounter; }

  QMutex m_mtx;
  std::unique_ptr<QSdrHandling> m_pHandling;
  std::atomic<int32_t> m_lHandleCounter{0};
};
