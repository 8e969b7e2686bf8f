// Services the receiver plug-ins share with the rest of the system: their
// own trace-token recorder writing into the recorder's shared-memory ring, the
// path of a driver family's alignment table in the recorder's settings
// folder, and the answers every driver gives alike to some of its exports.
// Every plug-in links this one copy.
#pragma once

#include "ZynDriver.h"

#include <QString>
#include <QThread>
#include <QtGlobal>
#include <cstdint>
#include <memory>

class QSimpleToken;

namespace DriverServices
{
// A trace token: source file, trace point, line or value.
constexpr quint32 Token(quint8 ucFile, quint8 ucPoint, quint16 usLine)
{
  return (quint32(ucFile) << 24) | (quint32(ucPoint) << 16) | usLine;
}

// Library entry of a plug-in: ring attached at load, library unloaded.
constexpr quint32 Token_LibraryAttach = Token(30, 1, 217);
constexpr quint32 Token_LibraryUnload = Token(30, 2, 256);

// ZynDriver_GetToken as every driver answers it: -1 for a null pointer,
// otherwise both outputs 0 and -3 (no driver has tokens to hand out).
int32_t GetToken(uint64_t *pullToken, int32_t *piTokenCount);

// ZynDriver_Init's check of the caller's records: ZynDriver_Ok, or the error
// the export answers with (a null pointer, a record of another version).
int32_t CheckInit(const StructZynDriverVersion *pstVersion, const StructZynDriverInfo *pstInfo);

// The name and release a driver reports from ZynDriver_Init; the property
// words are the driver's own and left as they are.
void FillInfo(StructZynDriverInfo &stInfo, const char *pszName, uint32_t uiFileVersion);

// How a driver plans one sweep of a job: false when it refuses the job.
using PlanResultMs = bool (*)(const StructZynRecordCfg &, const StructZynSdrDevice &, uint32_t &);

// ZynDriver_PlanRecord as every driver answers it, by the driver's own plan.
int32_t PlanRecord(const StructZynRecordCfg *pstCfg, const StructZynSdrDevice *pstDevice, StructZynRecordPlan *pstPlan,
                   PlanResultMs pfnPlan);

// A job's failure told through the job's event callback, when it has one:
// stEvent is the caller's own record, valid until its next event.
void SendEvent(const StructZynRecordCfg &stCfg, int32_t iHandle, int32_t iCode, const char *pszMessage,
               StructZynRecordEvent &stEvent);

// Key of the recorder's ring, whatever program loaded the plug-in.
QString RingKey();

// Absolute path of the alignment table of a table type (3 RTL-SDR, 4 Airspy)
// in the recorder's settings folder; the folder is never created. A type
// without a file name gives the folder followed by a separator.
QString AlignmentFilePath(quint8 ucTableType);

// The end of a plug-in thread's stop, once the thread was told to exit and its
// acknowledgement waited for: a short grace to leave run(), then it is cut
// off. Returns when the thread is gone.
void FinishThread(QThread &clThread);
} // namespace DriverServices

// A plug-in's own trace-token recorder. It only ever attaches to the
// recorder's ring, never creates one: without a ring it records nothing.
class CDriverTokenRing
{
public:
  CDriverTokenRing();
  ~CDriverTokenRing(); // detaches without recording
  CDriverTokenRing(const CDriverTokenRing &) = delete;
  CDriverTokenRing &operator=(const CDriverTokenRing &) = delete;

  // Library load: attaches to the ring (when present) and records the attach
  // token. true when the ring is attached.
  bool Attach();
  // Library unload: records the unload token, stops the recorder and detaches.
  void Detach();
  bool Attached() const;
  // Records one token into the ring; nothing without a ring. Any thread.
  void Add(quint32 ulToken);

private:
  std::unique_ptr<QSimpleToken> m_pclToken;
};
