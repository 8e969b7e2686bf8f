/*
 * Turns timed spectra into a scrolling picture of palette indices. AddRow draws nothing until
 * Configure has succeeded; it then rounds the time to the row grid, shifts pixel rows and row
 * times by the same number of rows and writes the new levels through PaletteIndex. Prefill works
 * on the row 0 and gap limit the last AddRow left, and the next AddRow undoes it before shifting.
 * Both arrays share the row index, so they must move and be cleared together. A row with time 0
 * can still hold pixels: those of a copied neighbour.
 */
#include "WaterFallData.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr qint64 DefaultHistoryMs = 60000;
// Equals RowsOf(DefaultHistoryMs), 60000 / 100; the row count while no image is allocated.
constexpr quint32 DefaultRows = 600;
constexpr float DefaultLevelMin = -110.0f;
constexpr float DefaultLevelMax = -50.0f;
// A gap longer than the limit keeps this many rows next to the older data
// filled (one of them is the older row itself).
constexpr quint32 LongGapRows = 10;

// A history under 100 ms still gives one row, so an image never has height 0.
quint32 RowsOf(qint64 tHistory)
{
  return quint32(qBound(qint64(1), tHistory / WATERFALL_ROW_MS, qint64(1000000)));
}

// Rounds to the 100 ms row grid; a remainder of 50 ms or more rounds up.
qint64 RowTimeOf(qint64 tTime)
{
  qint64 tShifted = tTime + WATERFALL_ROW_MS / 2;
  qint64 tRow = tShifted / WATERFALL_ROW_MS;
  // Division truncates towards zero, so negative times need one step down: -120 shifts to -70,
  // which divides to 0, and becomes row -100.
  if (tShifted % WATERFALL_ROW_MS < 0)
    --tRow;
  return tRow * WATERFALL_ROW_MS;
}

// The image owns the pixel buffer: a copy of the image that outlives the
// waterfall keeps its pixels valid.
void ReleaseImageBuffer(void *pInfo)
{
  delete[] static_cast<quint8 *>(pInfo);
}

// A fixed colour of the palette; the entries between two keys are interpolated.
struct StructPaletteKey
{
  int iPosition;
  QRgb ulColor;
};
} // namespace

QList<QRgb> WaterFall_DefaultPalette()
{
  static const StructPaletteKey astKeys[] = {
      {1, qRgb(0x00, 0x00, 0x33)},   {44, qRgb(0x00, 0x00, 0x8F)},  {90, qRgb(0xFB, 0xFD, 0xFD)},
      {115, qRgb(0xFF, 0xFF, 0x00)}, {162, qRgb(0xFE, 0x00, 0x00)}, {256, qRgb(0x4A, 0x00, 0x00)},
  };
  // Entry 0 lies before the first key and stays transparent, so zeroed buffer bytes show as empty.
  QList<QRgb> clPalette(WATERFALL_PALETTE_SIZE, qRgba(0, 0, 0, 0));
  // Colour channel at step j of d, rounded half away from zero: entry 67 is step 23 of 46 between
  // keys 44 and 90, its red 0 + 23 * 251 / 46 = 125.5, stored as 126.
  auto fnStep = [](int iFrom, int iTo, int j, int d)
  { return int(qBound(0L, std::lround(iFrom + double(j) * double(iTo - iFrom) / double(d)), 255L)); };
  for (size_t k = 0; k + 1 < std::size(astKeys); ++k)
  {
    const int p = astKeys[k].iPosition;
    const int d = astKeys[k + 1].iPosition - p;
    const QRgb a = astKeys[k].ulColor;
    const QRgb b = astKeys[k + 1].ulColor;
    // Stops before the next key, which starts the following segment. The last key, 256, is past
    // the table, so entry 255 is one step short of its colour.
    for (int j = 0; j < qMin(d, WATERFALL_PALETTE_SIZE) && p + j < WATERFALL_PALETTE_SIZE; ++j)
      clPalette[p + j] = qRgba(fnStep(qRed(a), qRed(b), j, d), fnStep(qGreen(a), qGreen(b), j, d),
                               fnStep(qBlue(a), qBlue(b), j, d), 255);
  }
  return clPalette;
}

StructWaterFallData::StructWaterFallData()
    : tHistory(DefaultHistoryMs), lSdrNr(0), ucSdrReceiver(0), ucSdrStream(0), ullFreqFirst(0), ullFreqLast(0),
      ulWidth(0), ulBufferLength(0), pucBuffer(nullptr), ulRows(DefaultRows), ulStride(0), ptRowTime(nullptr),
      ulRowsFilled(0), ulGapLimit(0), ulPrefilledRows(0), ulPrefilledBytes(0), pclImage(nullptr), ulChangeCounter(0),
      clColorTable(WaterFall_DefaultPalette()), fLevelMin(DefaultLevelMin), fLevelMax(DefaultLevelMax),
      fScale(float(WATERFALL_PALETTE_SIZE) / (DefaultLevelMax - DefaultLevelMin)), ucUpdated(0), ucModeBit(0)
{
}

StructWaterFallData::~StructWaterFallData()
{
  Release();
}

// The level range, palette, history, mode bit and change counter survive, so a later Configure
// continues with them.
void StructWaterFallData::Release()
{
  if (pclImage != nullptr)
  {
    // Frees the pixel buffer unless a copy of the image still uses it.
    delete pclImage;
    pclImage = nullptr;
  }
  else
    delete[] pucBuffer;
  pucBuffer = nullptr;
  ulBufferLength = 0;
  delete[] ptRowTime;
  ptRowTime = nullptr;
  lSdrNr = 0;
  ucSdrReceiver = 0;
  ucSdrStream = 0;
  ullFreqFirst = 0;
  ullFreqLast = 0;
  ulWidth = 0;
  ulStride = 0;
  ulRowsFilled = 0;
  ulGapLimit = 0;
  ulPrefilledRows = 0;
  ulPrefilledBytes = 0;
  ulRows = DefaultRows;
}

// Keeps the allocation and the identity; with ulRowsFilled at 0 the next AddRow starts afresh.
void StructWaterFallData::ClearImage()
{
  if (pucBuffer != nullptr)
    std::memset(pucBuffer, 0, ulBufferLength);
  if (ptRowTime != nullptr)
    std::memset(ptRowTime, 0, size_t(ulRows) * sizeof(qint64));
  ulRowsFilled = 0;
  ulPrefilledRows = 0;
  ulPrefilledBytes = 0;
}

void StructWaterFallData::Raw_Touch()
{
  // Wraps from 0x7FFFFFFF to 0, so compare counters for inequality, not for order.
  ulChangeCounter = (ulChangeCounter + 1) & 0x7FFFFFFFu;
}

bool StructWaterFallData::Configure(qint32 lNewSdrNr, quint8 ucNewReceiver, quint8 ucNewStream, quint64 ullFirstHz,
                                    quint64 ullLastHz, quint32 ulNewWidth)
{
  if (ulNewWidth == 0 || ullLastHz <= ullFirstHz)
  {
    if (pclImage != nullptr || ulWidth != 0)
      Raw_Touch();
    Release();
    return false;
  }
  // An unchanged identity keeps the picture and leaves the counter alone, so repeated calls cost
  // nothing.
  if (pclImage != nullptr && lNewSdrNr == lSdrNr && ucNewReceiver == ucSdrReceiver && ucNewStream == ucSdrStream &&
      ullFirstHz == ullFreqFirst && ullLastHz == ullFreqLast && ulNewWidth == ulWidth)
    return true;

  // Same width, other identity: the buffer is reused, but old rows belong to other spectra. The
  // row count stays too, as tHistory is read only when allocating.
  if (pclImage != nullptr && ulNewWidth == ulWidth)
    ClearImage();
  else
  {
    Release();
    const quint32 ulNewRows = RowsOf(tHistory);
    // QImage gets this stride explicitly: a width of 1021 takes 1024 bytes per row, and 600 rows
    // take 614400 bytes.
    const quint32 ulNewStride = (ulNewWidth + 3u) & ~3u;
    const quint64 ullLength = quint64(ulNewStride) * ulNewRows;
    if (ullLength > quint64(INT_MAX))
      return false;
    quint8 *pucNew = new (std::nothrow) quint8[size_t(ullLength)];
    qint64 *ptNewTimes = new (std::nothrow) qint64[ulNewRows];
    if (pucNew == nullptr || ptNewTimes == nullptr)
    {
      delete[] pucNew;
      delete[] ptNewTimes;
      return false;
    }
    std::memset(pucNew, 0, size_t(ullLength));
    std::memset(ptNewTimes, 0, size_t(ulNewRows) * sizeof(qint64));
    QImage *pclNew = new (std::nothrow) QImage(pucNew, int(ulNewWidth), int(ulNewRows), qsizetype(ulNewStride),
                                               QImage::Format_Indexed8, ReleaseImageBuffer, pucNew);
    if (pclNew == nullptr || pclNew->isNull())
    {
      delete pclNew; // a null image never calls its clean-up
      delete[] pucNew;
      delete[] ptNewTimes;
      return false;
    }
    pclNew->setColorTable(clColorTable);
    // Members are set only once every allocation has succeeded; a failure above leaves the
    // released state.
    pucBuffer = pucNew;
    ptRowTime = ptNewTimes;
    pclImage = pclNew;
    ulRows = ulNewRows;
    ulStride = ulNewStride;
    ulBufferLength = quint32(ullLength);
    ulWidth = ulNewWidth;
  }
  lSdrNr = lNewSdrNr;
  ucSdrReceiver = ucNewReceiver;
  ucSdrStream = ucNewStream;
  ullFreqFirst = ullFirstHz;
  ullFreqLast = ullLastHz;
  Raw_Touch();
  return true;
}

void StructWaterFallData::SetLevelRange(float fMinimum, float fMaximum)
{
  if (!std::isfinite(fMinimum) || !std::isfinite(fMaximum))
    return;
  // Corrected before the comparison below, so repeating a pair such as -50, -50 (kept as -50, -49)
  // does not clear the image again.
  if (!(fMaximum > fMinimum))
    fMaximum = fMinimum + 1.0f;
  if (fMinimum == fLevelMin && fMaximum == fLevelMax)
    return;
  fLevelMin = fMinimum;
  fLevelMax = fMaximum;
  fScale = float(WATERFALL_PALETTE_SIZE) / (fMaximum - fMinimum);
  // The pixels hold indices of the old range and the levels are not stored, so they cannot be
  // remapped.
  ClearImage();
}

quint8 StructWaterFallData::PaletteIndex(float fValue) const
{
  if (fValue <= fLevelMin)
    return 0;
  if (fValue >= fLevelMax)
    return WATERFALL_PALETTE_SIZE - 1;
  // With -110 to -50 the scale is 256 / 60, so -80 gives 30 * 4.267 = 128.
  const float fIndex = (fValue - fLevelMin) * fScale;
  if (!(fIndex > 0.0f))
    return 0; // also a level that is not a number
  return fIndex >= float(WATERFALL_PALETTE_SIZE - 1) ? quint8(WATERFALL_PALETTE_SIZE - 1) : quint8(fIndex);
}

bool StructWaterFallData::AddRow(qint64 tTime, const float *pfValues, quint32 ulNewGapLimit, quint8 ucNewModeBit)
{
  if (pclImage == nullptr || pucBuffer == nullptr || ptRowTime == nullptr || pfValues == nullptr)
    return false;

  // Prefilled copies must go before the shift, or they would scroll down as if they had been
  // measured.
  if (ulPrefilledBytes != 0)
  {
    if (ulBufferLength > ulStride)
      std::memset(pucBuffer + ulStride, 0, qMin(ulPrefilledBytes, ulBufferLength - ulStride));
    ulPrefilledBytes = 0;
    ulPrefilledRows = 0;
  }
  if (ucNewModeBit != ucModeBit)
  {
    ucModeBit = ucNewModeBit;
    ClearImage();
  }

  const qint64 tRow = RowTimeOf(tTime);
  bool bRestart = true;
  if (ulRowsFilled > 0 && tTime >= ptRowTime[ulRowsFilled - 1])
  {
    // Rows passed since the newest one: row 0 at 1200 and a time of 1510 (row 1500) give 3. A
    // negative shift, or one of the whole image height, restarts the picture; 0 overwrites row 0.
    const qint64 llShift = (tRow - ptRowTime[0]) / WATERFALL_ROW_MS;
    if (llShift >= 0 && llShift < qint64(ulRows))
    {
      bRestart = false;
      const quint32 k = quint32(llShift);
      if (k > 0)
      {
        // Source and target overlap, hence memmove. The k oldest rows drop out at the bottom.
        std::memmove(pucBuffer + size_t(k) * ulStride, pucBuffer, size_t(ulRows - k) * ulStride);
        std::memset(pucBuffer, 0, size_t(k) * ulStride);
        std::memmove(ptRowTime + k, ptRowTime, size_t(ulRows - k) * sizeof(qint64));
        std::memset(ptRowTime, 0, size_t(k) * sizeof(qint64));
        ulRowsFilled = qMin(ulRows, ulRowsFilled + k);
        if (ulNewGapLimit != 0)
        {
          // Row k is the previous newest row; copies of it close the pause
          // between it and the new row, up to the limit.
          const quint32 ulFill = k <= ulNewGapLimit ? ulNewGapLimit : LongGapRows;
          // Rows above ulBound are filled. With k = 3 and a limit of 5 the bound is 0 and rows 2
          // and 1 are copies; with k = 30 and a limit of 20 it is 20, so rows 29 to 21 are copies
          // and 20 to 1 stay empty.
          const quint32 ulBound = k > ulFill ? k - ulFill : 0;
          const quint8 *pucPrevious = pucBuffer + size_t(k) * ulStride;
          for (quint32 ulRow = k - 1; ulRow > ulBound; --ulRow)
          {
            if (ptRowTime[ulRow] != 0)
              break;
            // Only pixels are copied; the row time stays 0, which marks the row as not measured.
            std::memcpy(pucBuffer + size_t(ulRow) * ulStride, pucPrevious, ulStride);
          }
        }
      }
    }
  }
  if (bRestart)
  {
    std::memset(pucBuffer, 0, ulBufferLength);
    std::memset(ptRowTime, 0, size_t(ulRows) * sizeof(qint64));
    ulRowsFilled = 1;
  }

  ptRowTime[0] = tRow;
  ulGapLimit = ulNewGapLimit;
  for (quint32 i = 0; i < ulWidth; ++i)
    pucBuffer[i] = PaletteIndex(pfValues[i]);
  Raw_Touch();
  return true;
}

void StructWaterFallData::Prefill()
{
  ulPrefilledRows = 0;
  ulPrefilledBytes = 0;
  if (pucBuffer == nullptr || ptRowTime == nullptr || ulGapLimit == 0)
    return;
  const quint32 ulLook = qMin(ulGapLimit, LongGapRows);
  quint32 ulEmpty = 0;
  bool bOlderData = false;
  // Counts the rows without a time below row 0, up to the first measured one. Staying below ulRows
  // keeps the copies inside the buffer.
  for (quint32 ulRow = 1; ulRow <= ulLook && ulRow < ulRows; ++ulRow)
  {
    if (ulRow < ulRowsFilled && ptRowTime[ulRow] != 0)
    {
      bOlderData = true;
      break;
    }
    ++ulEmpty;
  }
  // With a gap limit of 20, older data in row 4 gives 3 copies; with none in rows 1 to 10, the 10
  // empty rows are cut to 5.
  const quint32 ulCount = qMin(ulEmpty, bOlderData ? LongGapRows : 5u);
  if (ulCount == 0)
    return;
  for (quint32 ulRow = 1; ulRow <= ulCount; ++ulRow)
    std::memcpy(pucBuffer + size_t(ulRow) * ulStride, pucBuffer, ulStride);
  ulPrefilledRows = ulCount;
  ulPrefilledBytes = qMin(ulCount * ulStride, ulBufferLength);
}
