// The waterfall image: one row per 100 ms, newest at the top, one palette
// index per value. The pixel buffer is allocated when the width changes and
// the 8-bit indexed image is drawn directly on it; the views repaint when the
// change counter moved.
#pragma once

#include <QImage>
#include <QList>
#include <QRgb>
#include <QtGlobal>

constexpr int WATERFALL_PALETTE_SIZE = 256;
constexpr qint64 WATERFALL_ROW_MS = 100;

// The waterfall's default palette: entry 0 transparent black, 1 to 255 from
// dark blue over white, yellow and red to dark red.
QList<QRgb> WaterFall_DefaultPalette();

struct StructWaterFallData
{
  qint64 tHistory; // ms shown
  // Identity: with the next five, as configured.
  qint32 lSdrNr;
  quint8 ucSdrReceiver;
  quint8 ucSdrStream;
  quint64 ullFreqFirst;
  quint64 ullFreqLast;
  quint32 ulWidth;        // values (pixels) per row
  quint32 ulBufferLength; // stride * rows, bytes
  quint8 *pucBuffer;      // row 0 first
  quint32 ulRows;         // history / 100
  quint32 ulStride;       // width rounded up to a multiple of 4
  qint64 *ptRowTime;      // per row, 0 = empty; row 0 is the newest
  quint32 ulRowsFilled;
  quint32 ulGapLimit; // of the newest row
  // Rows below row 0 filled by copying it after a rebuild; cleared with the
  // next row.
  quint32 ulPrefilledRows;
  quint32 ulPrefilledBytes;
  // On pucBuffer. Hand out deep copies only: the buffer changes with every
  // row and goes away with Release.
  QImage *pclImage;
  quint32 ulChangeCounter;
  QList<QRgb> clColorTable;
  float fLevelMin; // dB at palette index 0
  float fLevelMax; // dB at palette index 255
  float fScale;    // palette steps per dB
  quint8 ucUpdated;
  quint8 ucModeBit; // last seen levels-in-dBm bit of the measurements

  StructWaterFallData();
  ~StructWaterFallData();
  StructWaterFallData(const StructWaterFallData &) = delete;
  StructWaterFallData &operator=(const StructWaterFallData &) = delete;

  // Frees the image, its buffer and the row times; identity and rows back to
  // their defaults.
  void Release();

  // Takes the identity of the spectra to come; a new width allocates a new
  // image. A width of 0 or a last frequency not above the first release it
  // (false), as does a failed allocation.
  bool Configure(qint32 lSdrNr, quint8 ucSdrReceiver, quint8 ucSdrStream, quint64 ullFirstHz, quint64 ullLastHz,
                 quint32 ulWidth);

  // The levels mapped to the ends of the palette; a change clears the image.
  // A maximum not above the minimum keeps a range of 1 dB.
  void SetLevelRange(float fMinimum, float fMaximum);

  // Empty image: no pixels, no row times, nothing filled or prefilled.
  void ClearImage();

  // Draws the spectrum at tTime (ulWidth values) as row 0, moving older rows
  // down by the time passed and filling a pause of up to ulGapLimit rows with
  // copies of the previous row. ucModeBit is the levels-in-dBm bit; a change
  // clears the image first. False without an image.
  bool AddRow(qint64 tTime, const float *pfValues, quint32 ulGapLimit, quint8 ucModeBit);

  // After a rebuild: copies row 0 into the empty rows below it (up to 10
  // when older data follows within the gap limit, else up to 5) so the newest
  // spectrum does not stand alone; the next AddRow clears them again.
  void Prefill();

  // Palette index of one level.
  quint8 PaletteIndex(float fValue) const;

private:
  void Raw_Touch();
};
