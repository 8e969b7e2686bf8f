// Short descriptions of jobs and measurements (lists, trees, captions, event
// texts), the frequency and TETRA channel texts they rest on, and two lookups
// in a receiver description for the job editor. Stateless; every label and
// unit is translated in the context "CVirtualMonitorFileFormat".
#pragma once

#include "MonitorRecords.h"

#include <QChar>
#include <QString>

// A frequency that is negative as i64 (the all-ones "none" value included) is
// absent; so is a resolution equal to MONITOR_LEVEL_MISSING.
constexpr quint64 RECORD_FREQUENCY_NONE = ~quint64(0);
constexpr float RECORD_RESOLUTION_NONE = MONITOR_LEVEL_MISSING;

// FFT resolution code: row * 16 + column of the receiver's FFT table.
constexpr quint16 RECORD_PRESET_NONE = 0xFFFF;

// "446.00625MHz", "2.400GHz", "12.5kHz"; bSpace puts a blank before the unit.
// bFlag has no effect on the text.
QString Record_Text_Frequency(quint64 ullFrequency, bool bFlag = true, bool bSpace = false);
// The same text as it is stored in files and sent on the link: "." and the
// English units whatever language the program runs in.
QString Record_Text_Frequency_Stored(quint64 ullFrequency, bool bSpace = false);

// TETRA carrier numbering: "392MHz CH: 3700+12.5 kHz".
QString Record_Text_Channel(quint64 ullFrequency);

// Description by measurement sub-kind, the range given by its two ends.
QString Record_Text_RecordCfg_Spectrum(quint8 ucSubKind, quint64 ullStart, quint64 ullStop, float fResolution);
// The same, the range given by centre and span.
QString Record_Text_RecordCfg_Scan(quint8 ucSubKind, quint64 ullCenter, quint64 ullSpan, float fResolution);
// Description by record-configuration sub-kind.
QString Record_Text_RecordCfg_Other(quint8 ucSubKind, quint64 ullFirst, quint64 ullSecond, float fResolution);
// Description of a job; pstSdr (may be null) supplies the resolution of
// centre/span jobs.
QString Record_Text_RecordCfg(const StructMonitorRecordCfg &stCfg, const StructMonitorSdrInfo *pstSdr);

// The FFT resolution code whose resolution is nearest to fResolution for a
// span. May lower ullSpan (no row covers it) and clear bHdr (no HDR row fits).
// RECORD_PRESET_NONE when the table offers nothing.
quint16 Record_Find_Preset(quint64 &ullSpan, const float &fResolution, bool &bHdr, const StructMonitorSdrInfo &stSdr);

// True when the configuration's first frequency lies in a usable frequency
// range of the receiver (outside its gap). False otherwise; with both
// out-parameters given they then hold a proposal: a usable frequency and the
// range entry it lies in.
bool Record_Find_FrequencyRange(const StructMonitorRecordCfg &stCfg, const StructMonitorSdrInfo &stSdr,
                                const StructSdrInfoRange **ppRange, quint64 *pullFrequency);

// clstrFormat with its lowest placeholder replaced by an unsigned 64-bit number.
QString Record_Text_Arg(const QString &clstrFormat, quint64 ullValue, int lFieldWidth = 0, int lBase = 10,
                        QChar cFill = QLatin1Char(' '));
