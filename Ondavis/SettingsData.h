// The viewer's settings record and the job editor's presets: plain data that
// the document owns, loads and saves, and that the settings dialog edits as a
// copy. Defaults come from QDlgSettings::Raw_InitSettingsData.
#pragma once

#include "SearchEventData.h"
#include "SpectrumColourTable.h"
#include "ViewData.h"

#include <QtGlobal>

constexpr int SETTINGS_JOB_SLOTS = 64;
constexpr int SETTINGS_XY_COLOURS = 12;
constexpr int SETTINGS_DENSITY_COLOURS = 5;
constexpr int WATERFALL_JOB_COLOURS = 12;
constexpr quint32 SETTINGS_NO_JOB = 0xFFFFFFFFu;

// Level axis of one job, whole dB.
struct StructPowerJobCfg
{
  quint32 ulJob;
  qint32 lLevelMin;
  qint32 lLevelMax;
};

// Colour scale of one job's waterfall.
struct StructWaterFallJobCfg
{
  quint32 ulJob;
  qint32 lView;
  quint8 bFollow;
  qint32 lContrast; // dB, bottom of the scale
  qint32 lDynamic;  // dB, width of the scale
  // Background, four text colours, six scale stops, marker line (0xRRGGBB).
  // Never stored: every load puts back WaterFallJobColours.
  quint32 aulColor[WATERFALL_JOB_COLOURS];
};

extern const quint32 WaterFallJobColours[WATERFALL_JOB_COLOURS];

struct StructDensityOptions
{
  qint32 iTimeRange;
  quint8 bFollow;
  quint8 ucPenSize;
  qint8 cLevelFrom; // dB
  qint8 cLevelTo;   // dB
};

struct StructSettingsData
{
  // Both job tables are move-to-front caches: entry 0 is the most recently used.
  StructPowerJobCfg stPowerJob[SETTINGS_JOB_SLOTS];
  float fFontSize;
  quint8 ucShowSdrArea; // bit 0 beside the Y axis, bit 1 in the plane
  quint8 ucShowNoiseLevel;
  quint32 aulSpectrumColor[SPECTRUM_COLOUR_COUNT];
  quint32 aulXyColor[SETTINGS_XY_COLOURS];
  StructWaterFallJobCfg stWaterFallJob[SETTINGS_JOB_SLOTS];
  StructDensityOptions stDensity;
  quint32 aulDensityColor[SETTINGS_DENSITY_COLOURS];
  qint32 lSpectrumStyle;
  qint32 lActiveTool; // 0 none, 1 waterfall, 2 level over time
  quint8 bAvgMinMax;
  qint32 lAvgTime;
  quint8 bMinMaxHold;
  qint32 lMinMaxHoldTime;
  qint32 lPeakFinder;
  qint32 lPeakMinSnr; // dB
  qint32 lPeakMinBw;  // Hz
  // Carrier detection on double-click; edited by the dialog, never stored.
  qint32 lCarrierMinSnr;       // dB
  qint32 lCarrierMinBandwidth; // Hz, -1 for an unreadable entry
  StructSpectrumLineSet stLineSet;
  StructSearchEventData stSearch;
  qint32 lListSelectFromResultTool; // 0 to 2
  quint8 bExtendedKeyUpDown;
};

constexpr int RECORD_PRESET_MAX = 32;
constexpr int RECORD_PRESET_NAME_SIZE = 64;

// One of the job editor's saved presets.
struct StructRecordPreset
{
  char szName[RECORD_PRESET_NAME_SIZE] = {}; // UTF-8, NUL-terminated
  quint32 ulOptions = 0;
  quint64 ullCenterFrequency = 0; // Hz
  quint64 ullBandwidth = 0;       // Hz
  float fFftResolution = 0.0f;
  float fFftBandwidth = 0.0f;
  quint8 ucFftBitMap = 0;
  quint16 usFftHandle = 0xFFFF;
  quint32 ulSdrNr = 0;
  quint8 ucSdrReceiver = 0;
  quint8 ucSdrStream = 0;
  qint16 sSdrGain = -32768;    // not set
  qint16 sAttenuator = -32768; // not set
  qint16 sInsertionLoss = 0;
};
