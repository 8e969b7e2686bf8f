// The plain rules of the job machinery, free of threads and tables: device
// keys, receiver records from driver descriptors, the record configuration a
// job gives the driver, the periodic start instants, job comparison and the
// measurement record of one value block.
#pragma once

#include "RecordJobs.h"

#include <QString>
#include <QtGlobal>

namespace JobRules
{
// CRC-32 key of a descriptor: its address text when it is identified by
// address (name-kind 1), else its serial text. 0xFFFFFFFF for an empty text.
quint32 Raw_Device_Key(const StructZynSdrDevice &stDevice);

// The receiver record of a descriptor (state byte 0x80 for a present one;
// the caller adds 0x40 when a job uses it).
void Raw_Fill_SdrInfo(const StructZynSdrDevice &stDevice, StructMonitorSdrInfo &stSdr, const QString &clstrNotFound);

// Visible status of a job state.
quint64 Raw_Visible_Status(quint8 ucState);

// Next start of a periodic job: o + P * ceil(|t - o| / P). 0 when the period
// is not positive (the caller refuses such a job); extreme offsets saturate
// instead of overflowing.
qint64 Raw_Next_Periodic(qint64 tNow, qint64 tOffset, qint64 tPeriod);

// Driver detector mode of a record configuration's detector flags.
qint32 Raw_Detector_Mode(quint8 ucDetector);

// Resolution code (row * 16 + column) for a span-by-points job; -1 when no
// row of the receiver's table fits.
int Raw_Find_Resolution(const StructMonitorSdrInfo &stSdr, quint64 ullSpan, quint16 usPoints, quint8 ucSegments,
                        bool bHdr);

// Whether a receiver described by stSdr can run a job: a run type the job
// selection runs (with a period for a periodic job), the record
// configuration's own rules, a type the recorder measures, and, where the
// description lists them, a band inside the receiver's frequency ranges, a
// gain and an attenuator it offers and a resolution of its FFT rows. Types 0
// and 1 (stop) measure nothing and pass. Empty when it can, the reason
// otherwise (translated). The job start and an upload both ask it.
QString Check_Job(const StructMonitorRecordCfg &stCfg, const StructMonitorAssignRecord &stAssign,
                  const StructMonitorSdrInfo &stSdr);

// The record configuration a job gives its receiver's driver, to start it and
// to ask the driver's own check alike: the receiver (stDevice, whose record
// stSdr the resolution of a range job is looked up in), gain, attenuator,
// level offset and the spectrum. The run's identity (user data, sequence
// number, callbacks) is the caller's and left 0. False when the job is no
// spectrum or no FFT resolution of the receiver gives it.
bool Raw_Build_RecordCfg(const StructRecordJob &stJob, const StructZynSdrDevice &stDevice,
                         const StructMonitorSdrInfo &stSdr, StructZynRecordCfg &stCfg);

// Differences between a listed job and a new one: 0x01 header, 0x02 receiver,
// 0x04 record configuration, 0x08 assignment links, 0x80 schedule.
quint8 Raw_Compare_Jobs(const StructRecordJob &stOld, const StructRecordJob &stNew);

// Sub-kind of a measurement from a value block kind under the job's detector
// flags; 0 when the block is not used.
quint8 Raw_Block_SubKind(qint32 iKind, quint8 ucDetector);

// Bins of a value block that hold no level: the driver's marker of a bin it
// did not measure (the smallest normal float), NaN or an infinity. A
// measurement has no marker for them, so a block with any is never stored or
// sent, where it would read as a level of 0 dB.
quint32 Raw_Unmeasured_Bins(const StructZynValueBlock &stBlock);

// Fills a measurement record (kind 7) for one value block of a result.
// ulMarker is 1 when the receiver's first resolution row is aligned.
void Raw_Fill_Measurement(const StructRecordJob &stJob, const StructZynRecordResult &stResult,
                          const StructZynValueBlock &stBlock, quint8 ucSubKind, quint32 ulMarker,
                          StructMonitorFileFormat &stRecord);

// How long a run may take before it counts as hung (ms): its time limit plus
// one planned result (a run ends with the result that reaches its limit;
// 0 when the driver plans none), plus a margin for the start and the answer.
// Its own results never extend it.
qint64 Run_Allowance_Ms(quint32 ulTimeLimitMs, quint32 ulPlannedResultMs);

// The pause before the next start of a job whose last ucHangs runs (in a row,
// at least 1) were stopped for never answering: doubling from the first, up
// to a bound, so that a hung receiver is not started again at full rate for
// ever. A result ends the row.
qint64 Hang_BackOff_Ms(quint8 ucHangs);

// The text of a driver result code.
QString Raw_Driver_Error_Text(qint32 iCode);
// A reason set into a sentence that ends with its own mark ("...!").
QString WithoutEndMark(QString clstrReason);
} // namespace JobRules
