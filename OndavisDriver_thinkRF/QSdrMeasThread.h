// The device thread as the driver runs it: QSdrThread with its measurement
// side carried out by the data path (planning, VITA-49 samples, spectra).
#pragma once

#include "QSdrThread.h"
#include "SdrMeasurement.h"

#include <QMutex>
#include <memory>

class QSdrMeasThread : public QSdrThread
{
  Q_OBJECT
public:
  using QSdrThread::QSdrThread;
  ~QSdrMeasThread() override;

  bool Check_RecordCfg(const StructZynRecordCfg *pCfg, const StructZynSdrDevice *pDevice,
                       const char **ppszMessage) override;
  // What the data channel delivered and lost so far; from any thread. All
  // zero before the first job.
  StructSdrStreamCounters Stream_Counters();

protected:
  void Raw_Prepare_Buffers() override;
  bool Raw_Prepare_Measurement(const char **ppszMessage) override;
  bool Raw_Reads_Apart() const override;
  CSdrPacketPump::EnumStop Raw_Take_Packet(const char *pPacket, uint32_t uiLength, uint32_t uiStreamId) override;
  void Raw_Event_Data() override;
  void Raw_Reset_Samples() override;
  void Raw_Forget_Stream() override;
  void Raw_Clear_Measurement() override;
  void Raw_Report_Losses(qint64 tNow, bool bPaced) override;

private:
  void Raw_Device(StructZynSdrDevice &sDevice, StructSdrIdentity &sIdentity);

  std::unique_ptr<CSdrMeasurement> m_pMeasure; // created by the first job
  QMutex m_mtxMeasure;                         // its creation, for readers on other threads
  StructSdrStreamCounters m_sReported;         // the losses already in the log
  qint64 m_tLossReported = 0;
};
