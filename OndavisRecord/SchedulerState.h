// What the recorder tells a viewer about itself: the identity header that
// opens every stream and file, the records of its whole state in the order
// the viewer receives them. Plain functions, so
// the content can be checked without a socket or a running scheduler.
#pragma once

#include "MonitorRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

// The texts and the moment a header is built from.
struct StructStreamIdentity
{
  QString clstrLocationName; // LocationName of the location settings
  QString clstrSerial;       // the machine's serial; empty when unknown
  quint32 ulCustomer = 0;    // 0: no customer number
  QString clstrProgram;      // "<application name> <version>"
  qint64 tNow = 0;           // ms since the epoch, UTC
};

// The stream identifier of a header filled at tNow: the low 32 bits of tNow
// with two draws of a generator seeded with them in bits 32..46 and 48..62.
// The generator is the classic 15-bit LCG, kept local so the value does not
// depend on the C library or on other users of its generator.
quint64 Raw_Stream_Identifier(qint64 tNow);

// Clears the record and fills a version-1 header: location and device numbers
// are CRC-32/JAMCRC of the stored texts (the device number is the complement
// of the location number without a serial); texts are cut to their field.
void Raw_Fill_Stream_Header(StructMonitorFileFormat &stRecord, const StructStreamIdentity &stIdentity);

// The BIOS serial number of this machine, or an empty text.
QString Raw_Get_Bios_Serial();

// Delivered-state groups: set when every write of the group reached the link.
constexpr quint32 StateGroup_Header = 0x01;
constexpr quint32 StateGroup_Receivers = 0x04;
constexpr quint32 StateGroup_Jobs = 0x08;
constexpr quint32 StateGroup_Events = 0x10;
constexpr quint32 StateGroup_None = 0; // files and status: no flag

// One job as it appears in the whole state.
struct StructStateJob
{
  const StructMonitorSdrInfo *pstSdrInfo = nullptr; // the job's receiver description
  const StructMonitorRecordCfg *pstRecordCfg = nullptr;
  const StructMonitorAssignRecord *pstAssign = nullptr;
};

struct StructStateEvent
{
  const StructMonitorEventCfg *pstEventCfg = nullptr;
  const StructMonitorAssignEvent *pstAssign = nullptr;
};

struct StructStateInput
{
  const StructMonitorFileFormat *pstHeader = nullptr; // the identity header
  QList<StructStateJob> clJobs;                       // job-list order
  QList<StructStateEvent> clEvents;                   // event-list order
  QList<const StructMonitorSdrInfo *> clReceivers;    // every driver's receivers
  QByteArray clLocationFile;                          // null: the file did not open
  QString clstrStatusText;                            // sent as file type 2
};

struct StructStateRecord
{
  std::unique_ptr<StructMonitorFileFormat> pstRecord;
  bool bToSaver = false; // also handed to the result saver (without waking it)
  quint32 ulGroup = StateGroup_None;
};

// The records of one whole-state replay in sending order: header, per job
// its receiver (marked as used by a job, not present), configuration and
// assignment, per event entry its configuration and assignment, the
// receivers, the location settings file and the status text. Temporary jobs
// go to the viewer only.
std::vector<StructStateRecord> Raw_Build_State_Records(const StructStateInput &stInput);
