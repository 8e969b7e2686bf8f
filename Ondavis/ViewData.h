// What the document prepares for the measurement views: the view data sets
// with their result slots and statistics, the job copies they are made from,
// the spectrum colour and auxiliary-line set, and the event list entries.
// Plain records; their behaviour is construction and clearing.
#pragma once

#include "DeferredText.h"
#include "JobRecords.h"
#include "MonitorRecords.h"
#include "RssiTimeData.h"
#include "SQLget.h"
#include "ViewJobCfg.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QtGlobal>

// ---- spectrum colours and auxiliary lines ------------------------------------

constexpr int SPECTRUM_LINE_COLORS = 8;
constexpr int SPECTRUM_AUX_LINES = 16;

struct StructSpectrumColor
{
  QColor clColor;
  qint32 lWidth;    // pixels
  quint8 ucPercent; // opacity
};

struct StructSpectrumAuxLine
{
  quint8 ucColorIndex; // into the colour entries
  quint8 ucKind;       // vertical (frequency) or horizontal (level): the spectrum view's
  quint8 ucFlags;      // the spectrum view's
  quint64 ullPosition;
};

struct StructSpectrumLineSet
{
  StructSpectrumColor astColor[SPECTRUM_LINE_COLORS];
  StructSpectrumAuxLine astLine[SPECTRUM_AUX_LINES];
  quint8 ucLineCount; // lines in use, at most 16

  // Width 1, full opacity, the colours light grey, blue, dark cyan, red,
  // green, magenta, cyan and yellow; no lines.
  StructSpectrumLineSet();
};

// ---- result statistics -------------------------------------------------------

// A measurement's spectrum head from its sub-kind to its value count.
struct StructMeasValueHeader
{
  quint8 ucSubKind;
  quint16 usSegmentCount;
  quint16 usSegmentIndex;
  quint64 ullSegmentStart;
  quint64 ullSegmentStop;
  quint32 ulFlags;
  float fNoiseLevel;
  quint64 aullSpare2[4];
  quint32 ulValueCount;
};

struct StructMeasStatisticBlock
{
  StructMeasValueHeader stHeader;
  float afValues[MEASUREMENT_SPECTRUM_VALUES];
  quint32 ulReserved;

  // Header zero, every value fValue.
  void Reset(float fValue);
  // Takes the spectrum head and values (up to the value count) of a
  // measurement of sub-kind 1 to 5.
  void SetFrom(const StructMonitorMeasurement &stMeasurement);
  // Puts header and values into a measurement's spectrum part.
  void WriteTo(StructMonitorMeasurement &stMeasurement) const;
};

constexpr float MEAS_STATISTIC_MAX_START = -1000000.0f;

struct StructMeasStatistic
{
  StructMeasStatisticBlock stMinimum; // values FLT_MAX after a reset
  StructMeasStatisticBlock stMaximum; // values -1,000,000 after a reset
  StructMeasStatisticBlock stAverage; // values the missing-level marker after a reset
  quint32 ulReserved;
  quint32 ulAverageCount; // spectra summed into the average

  StructMeasStatistic() { Reset(); }
  void Reset();
  // Only the average: header zero, values missing, both counters 0.
  void ResetAverage();
};

// ---- result slots ------------------------------------------------------------

enum EnumMeasResultKind : qint32
{
  MeasResult_None = 0,
  MeasResult_Spectrum = 1, // holds and average
  MeasResult_RssiTime = 2, // level over time
  MeasResult_WaterFall = 3,
  MeasResult_Density = 4,
};

// Kind 1: the minimum-hold, the maximum-hold and the shown spectrum (its
// values replaced by the average when averaging is on).
struct StructMeasResultSpectrum
{
  StructMeasPayloadHead stHead;
  StructMonitorFileFormat stMinHold;
  StructMonitorFileFormat stMaxHold;
  StructMonitorFileFormat stShown;
};

// Kind 3: the head alone; its flag byte carries the image's mode bit as bit 1.
struct StructMeasResultWaterFall
{
  StructMeasPayloadHead stHead;
};

// Kind 4: traces of whole-dB levels, trace after trace; the levels lie
// outside the record and belong to whoever made the result.
struct StructMeasResultDensity
{
  StructMeasPayloadHead stHead;
  quint32 ulPoints;
  quint32 ulTraces;
  const qint8 *pcLevels; // whole dB less lLevelBase
  qint32 lLevelBase;
};

union UnionMeasResultPayload
{
  StructMeasPayloadHead stHead;          // every kind
  StructMeasResultSpectrum stSpectrum;   // 1
  StructRssiTimeSeries stRssiTime;       // 2
  StructMeasResultWaterFall stWaterFall; // 3
  StructMeasResultDensity stDensity;     // 4
};

struct StructMeasResult
{
  StructSqlMeasureItemNoBlob stItem; // the measurement the slot was made from
  // Level over time and waterfall: the range and the time window shown.
  quint64 ullFreqFirst;
  quint64 ullFreqLast;
  qint64 tWindowStart;
  qint64 tWindowEnd;
  quint8 aucReserved[64];
  qint32 lKind; // EnumMeasResultKind
  UnionMeasResultPayload uPayload;
  qint64 tCursor;       // INT64_MIN when none
  CDeferredText clText; // read in the language shown when it is read

  StructMeasResult() { Clear(); }
  // Header, kind and payload zero, no cursor, no text.
  void Clear();
  bool IsEmpty() const { return lKind == MeasResult_None; }
};

// ---- view data sets and job copies ---------------------------------------------

constexpr int VIEW_DATA_TOOL = 0;     // result slot of the waterfall or level over time
constexpr int VIEW_DATA_SPECTRUM = 1; // result slot of holds and average

struct StructViewData
{
  // The shown measurement: time, location, assignment, device and SDR
  // number, sub-kind as record configuration type, first and last frequency;
  // no temperature.
  StructSqlMeasureItemNoBlob stItem;
  StructMonitorFileFormat stRecord; // kind 7 when a measurement is shown
  StructJobCfg stJobCfg;
  QString clstrText;
  QList<StructMonitorFileFormat> clList;
  quint32 ulCounter;
  StructMeasResult astResult[2];
  StructMeasStatistic stStatistic;

  StructViewData() { Clear(); }
  void Clear();
};

struct StructViewJobData
{
  quint32 ulLocationNr;
  quint32 ulAssignRecordNr;
  qint64 tRequested; // live: the newest cached measurement
  qint64 tCacheStart;
  qint64 tCacheEnd;
  qint64 tWindowStart;
  qint64 tWindowEnd;
  StructJobCfgBlock stJobCfg;
  // Header, assignment, record configuration, SDR information, then the
  // measurements in ascending time.
  CJobRecords clRecords;

  StructViewJobData() { Clear(); }
  // Numbers 0, every time -1, no configuration, no records.
  void Clear();
  // Holds the four configuration records and at least one measurement.
  bool IsUsable() const;
};

// ---- event list --------------------------------------------------------------

constexpr quint8 EVENTLIST_SDR_FILLED = 0x01; // the SDR information
constexpr quint8 EVENTLIST_JOB_FILLED = 0x02; // the assignment and its record configuration

struct StructEventList
{
  quint8 aucState[8];
  StructMonitorEventCfg stEventCfg;
  StructMonitorAssignEvent stAssignEvent;
  quint8 ucFlags; // EVENTLIST_*, set by the database build only
  StructMonitorSdrInfo stSdrInfo;
  StructMonitorRecordCfg stRecordCfg;
  StructMonitorAssignRecord stAssignRecord;

  // All zero: missing parts stay so.
  StructEventList();
};

static_assert(sizeof(StructSqlMeasureItemNoBlob) == 80, "measurement row layout");
static_assert(offsetof(StructRssiTimeSeries, stHead) == 0 && offsetof(StructMeasResultSpectrum, stHead) == 0 &&
                  offsetof(StructMeasResultWaterFall, stHead) == 0,
              "every payload starts with the common head");
