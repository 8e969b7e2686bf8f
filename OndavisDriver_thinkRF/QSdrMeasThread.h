// The device thread as the driver runs it: QSdrThread with its measurement
// side carried out by the data path (planning, VITA-49 samples, spectra).
#pragma once

#include "QSdrThread.h"
#include "SdrMeasurement.h"

#include <memory>

class QSdrMeasThread : public QSdrThread
{
  Q_OBJECT
public:
  using QSdrThread::QSdrThread;
  ~QSdrMeasThread() override;

  bool Check_RecordCfg(const StructZynRecordCfg *pCfg, const StructZynSdrDevice *pDevice,
                       const char **ppszMessage) override;

protected:
  bool Raw_Prepare_Measurement(const char **ppszMessage) override;
  bool Raw_Parse_Vrt(const char *pPacket, uint32_t uiLength, uint32_t uiStreamId) override;
  void Raw_Event_Data() override;
  void Raw_Reset_Samples() override;
  void Raw_Forget_Stream() override;
  void Raw_Clear_Measurement() override;

private:
  void Raw_Device(StructZynSdrDevice &sDevice, StructSdrIdentity &sIdentity);

  std::unique_ptr<CSdrMeasurement> m_pMeasure; // created by the first job
};
