// The job editor's rules without widgets: its edit state, the lists it builds
// from a receiver's capability record, FFT row matching, point and segment
// counts, the check that turns typed values into a record configuration and
// an assignment, and the two number parsers. QWidgetEditJob drives them.
#pragma once

#include "MonitorRecords.h"
#include "RecordCfgRules.h"
#include "SettingsData.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

struct StructBandwidthEntry
{
  QList<quint32> clResolutions; // tenths of Hz, ascending
  quint32 ulBandwidth = 0;      // Hz
  bool fromReceiver = false;    // made from a receiver's FFT row
};

// What the extra-settings dialog edits besides the job itself.
struct StructEditJobExtra
{
  quint8 ucReceiver = 0;
  quint8 ucStream = 0;
  qint16 sInsertionLoss = 0; // hundredths of a dB
  quint8 ucRunType = 0;      // 0: not set
  quint8 aucPriority[8] = {};
  qint64 llOffset = 0;   // ms
  qint64 llInterval = 0; // ms
};

struct StructEditJobData
{
  quint32 ulMinPoints = 32; // the editor's own floor, above what a receiver takes
  quint32 ulMaxPoints = RecordCfgRules::MaxPoints;
  QList<StructMonitorFileFormat> clItems;
  quint32 ulDeviceNr = 0;
  StructMonitorHeader stHeader{};
  StructMonitorAssignRecord stAssign{};
  StructMonitorAssignRecord stAssignLoaded{};
  StructMonitorRecordCfg stRecordCfg{};
  StructMonitorRecordCfg stRecordCfgLoaded{};
  StructMonitorSdrInfo stSdr{};
  StructEditJobExtra stExtra;
  bool bValid = false;
  bool bEditable = false;
  QIcon aclIcons[3];                        // EditJobIcon_*
  QList<quint32> clResolutions;             // tenths of Hz, ascending, each once
  QList<StructBandwidthEntry> clBandwidths; // ascending by bandwidth
  QColor clWarningBack = Qt::yellow;
  QColor clWarningText = Qt::black;
  QColor clErrorBack = Qt::red;
  QColor clErrorText = Qt::black;
  quint32 ulViewOptions = 1; // bit 0: reliability range in the diagram
  QList<StructRecordPreset> clPresets;
  int iLastPreset = -1;
  // What the recorder last said of the editor's measurement: the stored
  // jobs it pauses, and whether it refuses these settings.
  QStringList clstrlPaused;
  bool bRefused = false;
};

enum EnumEditJobIcon
{
  EditJobIcon_Fits = 0,
  EditJobIcon_Segmented = 1,
  EditJobIcon_Unusable = 2,
};

// Boxes the check colours (bits of StructEditJobCheck::ulError/ulWarning).
enum EnumEditJobBox : quint32
{
  EditJobBox_Bandwidth = 0x01,
  EditJobBox_Fft = 0x02,
  EditJobBox_Centre = 0x04,
  EditJobBox_Gain = 0x08,
  EditJobBox_Attenuator = 0x10,
};

namespace EditJobRules
{
constexpr quint16 CODE_NONE = 0xFFFF;
constexpr qint16 VALUE_NONE = -32768;
// Gains offered per receiver description at most; a remote record may claim
// any range.
constexpr int GAIN_ITEMS_MAX = 400;
// The parsers' "no value".
constexpr double DECIBEL_NONE = 2.2250738585072014e-308;

// A flags word's entry is usable: present, and marked for the mode.
bool Usable(quint16 usFlags, bool bHdr);
bool ReceiverHasHdr(const StructMonitorSdrInfo &stSdr);
bool GainUsable(const StructMonitorSdrInfo &stSdr, bool bHdr);
bool AttenuatorUsable(const StructMonitorSdrInfo &stSdr, bool bHdr);
bool CodeValid(const StructMonitorSdrInfo &stSdr, quint16 usCode);
float CodeResolution(const StructMonitorSdrInfo &stSdr, quint16 usCode);

// Takes over the records of a job or a receiver (later ones of a kind win).
void SelectSdr(StructEditJobData &stData, quint32 ulDeviceNr);
// The working records of a new job on the receiver: widest span up to 10 MHz
// (or the nearest above), a well-known centre frequency.
void NewJob(StructEditJobData &stData, qint64 tNowMs);

// Resolution and bandwidth lists for a bandwidth; modes bit 0 normal, bit 1 HDR.
void BuildBandwidthList(StructEditJobData &stData, quint32 ulBandwidth, int iModes);
// The icon a bandwidth entry gets for a resolution.
EnumEditJobIcon BandwidthIcon(const StructEditJobData &stData, quint32 ulBandwidth, quint32 ulResolution);
// The FFT box's items for a bandwidth: resolution and icon, ascending.
QList<QPair<quint32, EnumEditJobIcon>> FftItems(const StructEditJobData &stData, quint32 ulBandwidth, bool bShowAll);
QString FftText(quint32 ulResolution);
// Index of the value or of the nearest one; -1 for an empty list.
int NearestIndex(const QList<quint32> &clValues, quint32 ulValue);

// Row and column within 1 % of resolution r (tenths of Hz) for bandwidth B.
quint16 MatchResolution(const StructMonitorSdrInfo &stSdr, quint32 ulBandwidth, quint32 ulResolution, bool bHdr);
// Points per segment for bandwidth / resolution, fitting the row's span.
quint32 Points(quint32 ulBandwidth, float fResolution, float fMaxSpan, quint32 *pulPointSegments = nullptr);
// Receiver segments and sweep time; false when a segment spans nothing.
bool Segments(quint32 ulBandwidth, float fResolution, quint32 ulPoints, quint32 ulPointSegments,
              const StructSdrInfoFftRow &stRow, quint32 *pulSegments, quint32 *pulTimeMs);
// Rounds a gain to the entry's step (half steps go up).
long RoundToStep(long lGain, int iStep);
// Gain items of the usable entries, at each entry's step, bounded.
QList<int> GainValues(const StructMonitorSdrInfo &stSdr, bool bHdr);

double ParseFrequency(const QString &clstrText, const QLocale &clLocale = QLocale());
double ParseDecibel(const QString &clstrText, bool *pbUnitSeen, const QLocale &clLocale = QLocale());

// What the operator typed or chose.
struct StructEditJobInput
{
  bool bHdr = false;
  bool bResolutionOk = false;
  quint32 ulResolution = 0; // tenths of Hz
  QString clstrBandwidth;
  QString clstrCentre;         // with its unit
  bool bCentreInError = false; // the field's text is no value it takes
  QString clstrGain;
  QString clstrAttenuator;
  // The stored job's gain or attenuator that its box cannot show (not set,
  // or no item of it), while the operator has not touched that box: the job
  // keeps it rather than taking the item shown in its place.
  bool bGainKept = false;
  qint16 sGainKept = VALUE_NONE;
  bool bAttenuatorKept = false;
  qint16 sAttenuatorKept = VALUE_NONE;
  quint64 ullCentreMin = 0; // allowed centre range, Hz
  quint64 ullCentreMax = 100000;
};

struct StructEditJobCheck
{
  bool bComplete = false;
  QString clstrMessage;
  quint32 ulError = 0;   // EditJobBox_* in error colours
  quint32 ulWarning = 0; // EditJobBox_* in warning colours
  quint32 ulBandwidth = 0;
  quint16 usCode = CODE_NONE;
  quint32 ulPoints = 0;
};

// Checks the input; a complete job writes the working record and assignment.
StructEditJobCheck Check(StructEditJobData &stData, const StructEditJobInput &stInput,
                         const QLocale &clLocale = QLocale());

// The extra block as an assignment holds it.
void ExtraFromAssign(StructEditJobExtra &stExtra, const StructMonitorAssignRecord &stAssign);
// Assignment of the working edit (run type 1, priority 0).
void FillAssign(StructEditJobData &stData, qint16 sGain, qint16 sAttenuator);

// Names of the stored jobs on receiver ulSdrNr that the recorder reports as
// paused for the editor's temporary job: what it does, not what it may do
// (a measurement it refuses pauses nothing).
QStringList PausedJobs(const QList<StructMonitorFileFormat> &clItems, quint32 ulSdrNr);
// Every stored job on receiver ulSdrNr by name, whatever its state: those an
// open editor may come to pause.
QStringList PausableJobs(const QList<StructMonitorFileFormat> &clItems, quint32 ulSdrNr);
// The editor's line that says so; empty without such jobs.
QString PausedNotice(const QStringList &clstrlJobs);
// The editor's line for settings the recorder refuses to measure.
QString RefusedNotice();
// Lines the editor's message keeps room for: the check's three and the
// pause notice. A longer message (several errors at once) widens the room
// until the edit closes.
constexpr int MESSAGE_LINES = 4;

// Record-change bit 0 / assignment-change bit 1 between working and loaded.
quint32 ChangeBits(const StructEditJobData &stData);

// Settings of a job that the editor does not show, kept through an edit.
struct StructJobKept
{
  quint8 ucDetector = RECORD_DETECTOR_MAX; // without the HDR bit
  quint32 ulDuration = 1;                  // averaging count
};
StructJobKept KeptSettings(const StructMonitorRecordCfg &stCfg);
// The mode byte: the HDR bit alone in HDR mode, else the kept detector (the
// maximum when none is kept).
quint8 DetectorFor(quint8 ucKept, bool bHdr);
// The edited job (centre and span form) in the form of the job as loaded: a
// job of the start and stop form is saved in that form again, one of sub-kind
// 8 as sub-kind 8, so a save changes only what the user changed; but not in a
// form the recorder's rules refuse (more points than one spectrum holds).
StructMonitorRecordCfg SavedRecord(const StructEditJobData &stData);
// Points the saved record measures: the count the recorder gives the
// receiver's driver (a loaded job's own count, where it is kept).
quint32 SavedPoints(const StructEditJobData &stData);

// Change bits of a save: those of ChangeBits plus the run settings, which the
// extra block's run type (when set) writes into the working assignment first.
// Run types are compared by kind; the frozen bit goes back as loaded.
quint32 SaveBits(StructEditJobData &stData);

enum EnumEditJobSave
{
  EditJobSave_Nothing = 0, // an existing job without change, its name kept
  EditJobSave_Change = 1,  // changed in place
  EditJobSave_New = 2,     // added, replacing ulReplaceAssignNr when not 0
};
struct StructEditJobSave
{
  EnumEditJobSave eAction = EditJobSave_Nothing;
  quint32 ulReplaceAssignNr = 0;
};
// What a save with the entered name sends. Unless nothing is sent, the name
// goes into the working record and a replaced job's numbers are cleared.
StructEditJobSave PlanSave(StructEditJobData &stData, quint32 ulBits, const QString &clstrName);

// Range and centre of an older record (start/stop form) whose own range is
// unknown: the first range usable without HDR (else the last present one,
// else the first), centred, outside its gap.
const StructSdrInfoRange &FallbackRange(const StructMonitorSdrInfo &stSdr, quint64 *pullCentre);

// Copies text into a zero-terminated buffer of iSize bytes, cut at a
// character boundary.
void CopyUtf8(char *pszOut, int iSize, const QString &clstrText);
} // namespace EditJobRules
