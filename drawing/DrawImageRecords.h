// Records of the image diagrams (waterfall and density): the settings a view
// fills for one paint and the layout the painter reports back for hit tests.
// Plain data: colours, fonts, the image and the level block are pointers into
// the view, which keeps them alive during Draw.
#pragma once

#include <QByteArray>

#include "DrawXyRecords.h"

#include <QImage>

constexpr int DRAWIMAGE_BAR_TEXT_UNITS = 32;
constexpr int DRAWIMAGE_BAR_TIME_UNITS = 80;
constexpr int DRAWWATERFALL_PALETTE = 256;
constexpr int DRAWDENSITY_PALETTE = 100;

// One axis of an image diagram. The four row fields are read by the
// waterfall's time axis only.
struct StructDrawImageAxis
{
  qint32 iType = 0; // 0 linear; 1 (waterfall Y only) the image rows are the scale
  qint32 iMin = 0;
  qint32 iMax = 0; // may be below iMin
  qint32 aiStep[DRAWXY_STEP_CAPACITY] = {};  // tried in order, <= 0 ends
  qint32 aiMajor[DRAWXY_STEP_CAPACITY] = {}; // per step: emphasised multiples, 0 none
  qint32 iRows = 0;
  quint8 ucFitRows = 0; // 1: whole units when the plot is lower than iRows
  qint32 iRowsPerUnit = 0;
  qint32 iUnitValue = 0;
  char16_t wszTitle[DRAWXY_AXIS_TITLE_UNITS] = {};
  const QFont *pfTitle = nullptr;
  const QColor *pclTitle = nullptr;
  const QFont *pfLabel = nullptr;
  const QColor *pclLabel = nullptr;
  const QFont *pfMajorLabel = nullptr;
  const QColor *pclMajorLabel = nullptr;
  qint32 iLabelGap = 0;
  const QColor *pclStrip = nullptr;
  qint32 iStripWidth = 0;
  qint32 iMinExtent = 0;
  qint32 iTickLength = 0;
  qint32 iTickWidth = 0;
  const QColor *pclTick = nullptr;
  qint32 iMajorTickLength = 0;
  qint32 iMajorTickWidth = 0;
  const QColor *pclMajorTick = nullptr;
  quint32 ulPlacement = 0; // bits 0-1 as DRAWXY_PLACE_*, 4 reversed Y labels
};

using StructDrawWaterFallAxis = StructDrawImageAxis;
using StructDrawDensityAxis = StructDrawImageAxis;

constexpr quint32 DRAWIMAGE_PLACE_REVERSED = 0x04;

// The part both image diagrams share.
struct StructDrawImageCommon
{
  QRect rectOuter;
  quint32 ulFlags = 0;
  StructDrawImageAxis stAxisY;
  StructDrawImageAxis stAxisX;
  qint32 iMarginLeft = 0;
  qint32 iMarginRight = 0;
  qint32 iMarginTop = 0;
  qint32 iMarginBottom = 0;
  qint32 iBackgroundMode = 0; // 0 none, 1 all, 2 all but the plot, 3 the plot
  const QColor *pclBackground = nullptr;
  const QColor *pclBackground2 = nullptr;
  qint32 iFrameWidth = 0;
  const QColor *pclFrame = nullptr;
  const QColor *pclFrame2 = nullptr;
};

// ulFlags
constexpr quint32 DRAWIMAGE_FLAG_UNCHANGED = 0x01; // density: the cached image may be reused
constexpr quint32 DRAWIMAGE_FLAG_SCALE_Y = 0x02;
constexpr quint32 DRAWIMAGE_FLAG_SCALE_X = 0x04;
constexpr quint32 DRAWIMAGE_FLAG_FRAMED = 0x08;
constexpr quint32 DRAWIMAGE_BAR_MASK = 0x70;
constexpr quint32 DRAWIMAGE_BAR_SHIFT = 4;
constexpr quint32 DRAWIMAGE_BAR_NONE = 0;
constexpr quint32 DRAWIMAGE_BAR_BELOW = 1;
constexpr quint32 DRAWIMAGE_BAR_ABOVE = 2;
constexpr quint32 DRAWIMAGE_FLAG_BAR_TEXTS = 0x80; // waterfall only

struct StructDrawWaterFallSettings : StructDrawImageCommon
{
  const QImage *pImage = nullptr; // newest row first
  quint32 aulPalette[DRAWWATERFALL_PALETTE] = {}; // 0xRRGGBB, entry 0 the lowest level
  char16_t wszBarLow[DRAWIMAGE_BAR_TEXT_UNITS] = {};
  char16_t wszBarHigh[DRAWIMAGE_BAR_TEXT_UNITS] = {};
  char16_t wszBarTime[DRAWIMAGE_BAR_TIME_UNITS] = {};

  void Reset() { *this = StructDrawWaterFallSettings(); }
};

struct StructDrawDensitySettings : StructDrawImageCommon
{
  // 0xTTRRGGBB: TT a transparency, 0 opaque; entry 0 untouched pixels, 99
  // pixels every trace touched.
  quint32 aulPalette[DRAWDENSITY_PALETTE] = {};
  quint32 ulPoints = 0;
  quint32 ulTraces = 0; // 0: no data
  quint8 ucPenWidth = 1;
  const qint8 *pcLevels = nullptr; // ulTraces x ulPoints whole dB, trace after trace
  // A level in dB is pcLevels[i] + iLevelBase: eight bits hold 256 dB of
  // range, not the levels themselves (noise densities lie near -170 dBm/Hz).
  qint32 iLevelBase = 0;
  // When it holds pcLevels, the count beside the paint shares it instead of
  // taking a copy on the painting thread.
  QByteArray clLevelsOwner;

  void Reset() { *this = StructDrawDensitySettings(); }
};

struct StructDrawImageLayout
{
  QRect rectPlot;
  QRect rectBar;
  QRect rectTitleY;
  QRect rectTitleX;
  StructDrawXyAxisMap stMapX;
  StructDrawXyAxisMap stMapY;
};
