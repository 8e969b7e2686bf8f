// The search criteria of stored measurements against tolerance lines, the
// lines expanded onto a spectrum's bins, and the record of a search hit.
// Plain data: the viewer's document, its search panel and the search thread
// all use these layouts.
#pragma once

#include <QMetaType>
#include <QtGlobal>
#include <cfloat>

constexpr int SEARCH_LINE_POINTS = 384;
constexpr int SEARCH_LINE_BINS = 4096;

struct StructSearchSettingsData
{
  char szName[128];
  quint8 ucEventFlag;
  // Compared bins: from the first up to, not including, the end bin; the
  // whole spectrum when either is 0.
  quint32 ulCompareFirstBin;
  quint32 ulCompareEndBin;
  quint8 UpperLine_Active;
  float UpperLine_ToleranceY; // dB
  float UpperLine_ToleranceX; // Hz
  float UpperLine_Misalign;   // Hz
  quint8 LowerLine_Active;
  float LowerLine_ToleranceY;
  float LowerLine_ToleranceX;
  float LowerLine_Misalign;
  float FftResolution; // Hz
  // The record assignment (job) the point lists belong to and that is
  // searched; 0 when no lines were made.
  quint32 ulLineJobNr;
  float afUpperLevel[SEARCH_LINE_POINTS]; // dB; FLT_MAX where unused
  qint16 asUpperBin[SEARCH_LINE_POINTS];
  quint16 usUpperCount;
  float afLowerLevel[SEARCH_LINE_POINTS];
  qint16 asLowerBin[SEARCH_LINE_POINTS];
  quint16 usLowerCount;

  // The defaults of the viewer's search settings, no lines.
  StructSearchSettingsData();
};

// One tolerance line on the bins of a spectrum.
struct StructSearchLimitLine
{
  quint8 ucActive;
  quint32 ulAssignRecordNr;
  quint32 ulBinCount;                    // bins the line covers: its last point's bin + 1
  float afValues[SEARCH_LINE_BINS];      // dB limit per bin; FLT_MAX where the line has none
  qint32 lFirstBin;                      // compared range, -1 and -1 for the whole line
  qint32 lLastBin;                       // behind the last compared bin
  qint64 tTime;                          // measurement last tested
  quint8 aucViolation[SEARCH_LINE_BINS]; // 1 where the last tested measurement broke the line
  quint32 ulViolations;
};

struct StructSearchHit
{
  qint32 lFound; // 1 when a measurement broke a line
  quint32 ulAssignRecordNr;
  qint64 tTime;
  StructSearchSettingsData stSettings;
  quint32 ulUpperViolations;
  quint32 ulLowerViolations;
  // The measurement's value count when that line had violating bins, else 0.
  quint32 ulUpperCount;
  float afUpperValues[SEARCH_LINE_BINS]; // line value where broken, FLT_MAX elsewhere
  quint32 ulLowerCount;
  float afLowerValues[SEARCH_LINE_BINS]; // measured value where broken, FLT_MAX elsewhere
};

// Draws the upper (or lower) point list of the settings onto the line as a
// polyline. Returns the line's active flag: 0 for fewer than two points or a
// point outside the bins, with every value FLT_MAX. Leaves the compared range
// alone.
quint8 Raw_Build_ToleranceLine(StructSearchLimitLine *pstLine, const StructSearchSettingsData *pstSettings,
                               bool bUpper);

Q_DECLARE_METATYPE(StructSearchSettingsData)
