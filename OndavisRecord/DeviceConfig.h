// The device configuration "record.zyncfg" as the recorder takes it: its
// records read and sorted with the recorder's checks, and the jobs built from
// them. The reload and the check of an uploaded file both go through here, so
// that an upload is judged by the rules that later load it.
#pragma once

#include "MonitorRecords.h"
#include "RecordJobs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class CCardevoConfig;

namespace DeviceConfig
{
struct StructContent
{
  StructMonitorHeader stHeader{}; // the file's, stamped when taken over
  QList<StructMonitorRecordCfg> clRecordCfgs;
  QList<StructMonitorSdrInfo> clSdrs;
  QList<StructMonitorAssignRecord> clAssigns;
  QList<StructMonitorEventCfg> clEventCfgs;
  QList<StructMonitorAssignEvent> clAssignEvents;
  // One line per record the reader left out, with its reason (translated).
  QStringList clstrlLeftOut;
};

enum EnumRead
{
  Read_Complete,   // read to its clean end
  Read_Damaged,    // read to its end past damaged or unknown data
  Read_Unexpected, // a record of a kind no configuration holds (iKind)
  Read_Broken,     // reading stopped before the end
};

// Reads every record behind the header from an open reader and keeps those
// that pass the recorder's checks (numbers neither 0 nor all ones, the
// header's location); each one left out adds its line to clstrlLeftOut. When ulFromNr is not the header's location number, the
// assignments of location ulFromNr are moved to the header's first. iKind
// receives the kind of an unexpected record, clstrError the reader's text.
EnumRead Raw_Read_Records(CCardevoConfig &clReader, quint32 ulFromNr, StructContent &stContent, int &iKind,
                          QString &clstrError);

// The jobs of the assignments in file order, without those that a stop
// configuration ends. An assignment whose record configuration or receiver
// is not in the file, and one whose number an earlier one has, builds no job;
// a number given twice to record configurations, receivers or event
// configurations is one problem too. Each problem adds one line to clstrlProblems (translated).
// A job that would never measure (a stop configuration of the file ends it,
// or its own configuration is a stop or has no type) is such a problem, and
// its line goes to pclstrlNeverRun too.
std::vector<StructRecordJob> Raw_Build_Jobs(const StructContent &stContent, QStringList &clstrlProblems,
                                            QStringList *pclstrlNeverRun = nullptr);
} // namespace DeviceConfig
