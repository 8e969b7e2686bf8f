/*
 * Narrows an image by sending each bin to its nearest pixel column and keeping the highest-ranked
 * pixel that lands there. The bin-to-column map is computed once and reused for every row. Indexed
 * images compare the stored bytes directly; other formats are compared as 32-bit pixels, whose
 * colours are first turned into palette ranks through a hash table built once per call.
 */
#include "DrawImageColumns.h"

#include <QVector>
#include <cstring>

int DrawImage_ColumnOfBin(int iBin, int iBins, int iPixels)
{
  if (iBins <= 1 || iPixels <= 1)
    return 0;
  // Rounded to the nearest pixel: the scale's first and last bins sit on the
  // plot's edges.
  const qint64 llSpan = qint64(iBins) - 1;
  // Adding half the divisor rounds halves up: with 5 bins on 3 pixels, bin 1 gives (4 + 4) / 8 = 1
  // and bin 3 gives (12 + 4) / 8 = 2. The 64-bit product keeps large sizes from overflowing.
  return int((2 * qint64(iBin) * (iPixels - 1) + llSpan) / (2 * llSpan));
}

namespace
{
// Colour (0xRRGGBB) to palette rank by open addressing: a paint ranks every
// pixel of the image, far too often for a QHash.
class CPaletteRank
{
public:
  CPaletteRank(const quint32 *pulPalette, int iSize)
  {
    // Sets every key to EMPTY, which no 24-bit colour can equal.
    std::memset(m_aulKey, 0xFF, sizeof(m_aulKey));
    for (int i = 0; pulPalette && i < iSize; ++i)
    {
      const quint32 ulKey = pulPalette[i] & 0xFFFFFFu;
      int iSlot = Slot(ulKey);
      // Probing here and in Rank ends only at a match or a free slot, so distinct colours must
      // stay fewer than SLOTS.
      while (m_aulKey[iSlot] != EMPTY && m_aulKey[iSlot] != ulKey)
        iSlot = (iSlot + 1) & (SLOTS - 1);
      m_aulKey[iSlot] = ulKey;
      m_aiRank[iSlot] = i; // equal colours: the highest entry
    }
  }
  int Rank(QRgb ulPixel) const
  {
    const quint32 ulKey = ulPixel & 0xFFFFFFu;
    for (int iSlot = Slot(ulKey);; iSlot = (iSlot + 1) & (SLOTS - 1))
    {
      if (m_aulKey[iSlot] == ulKey)
        return m_aiRank[iSlot];
      if (m_aulKey[iSlot] == EMPTY)
        return -1;
    }
  }

private:
  static constexpr int SLOTS = 2048; // a power of two, far above any palette
  static constexpr quint32 EMPTY = 0xFFFFFFFFu;
  // The product wraps at 32 bits; its top 11 bits give a slot from 0 to 2047.
  static int Slot(quint32 ulKey) { return int((ulKey * 2654435761u) >> 21) & (SLOTS - 1); }
  quint32 m_aulKey[SLOTS];
  int m_aiRank[SLOTS] = {};
};
} // namespace

QImage DrawImage_ReduceColumns(const QImage &clImage, int iWidth, const quint32 *pulPalette, int iPaletteSize)
{
  const int iBins = clImage.width();
  if (clImage.isNull() || iWidth <= 0 || iBins <= iWidth)
    return clImage;
  QVector<int> clColumn(iBins);
  for (int v = 0; v < iBins; ++v)
    clColumn[v] = DrawImage_ColumnOfBin(v, iBins, iWidth);
  const int iRows = clImage.height();
  if (clImage.format() == QImage::Format_Indexed8)
  {
    QImage clOut(iWidth, iRows, QImage::Format_Indexed8);
    clOut.setColorTable(clImage.colorTable());
    for (int r = 0; r < iRows; ++r)
    {
      const uchar *pucIn = clImage.constScanLine(r);
      uchar *pucOut = clOut.scanLine(r);
      // A new QImage holds uninitialised pixels, so the maximum needs a zero start.
      std::memset(pucOut, 0, size_t(iWidth));
      for (int v = 0; v < iBins; ++v)
        pucOut[clColumn[v]] = qMax(pucOut[clColumn[v]], pucIn[v]);
    }
    return clOut;
  }
  const QImage clIn = clImage.format() == QImage::Format_RGB32 || clImage.format() == QImage::Format_ARGB32
                          ? clImage
                          : clImage.convertToFormat(QImage::Format_RGB32);
  const CPaletteRank clRank(pulPalette, iPaletteSize);
  QImage clOut(iWidth, iRows, clIn.format());
  QVector<int> clBest(iWidth);
  for (int r = 0; r < iRows; ++r)
  {
    const QRgb *pulIn = reinterpret_cast<const QRgb *>(clIn.constScanLine(r));
    QRgb *pulOut = reinterpret_cast<QRgb *>(clOut.scanLine(r));
    // Below the -1 of an unknown colour, so even a column of unknown colours gets a pixel written.
    clBest.fill(-2);
    // Differs from the first pixel, which forces a lookup at the start of each row.
    QRgb ulLast = ~pulIn[0];
    int iLastRank = -1;
    for (int v = 0; v < iBins; ++v)
    {
      // Neighbouring bins often share a colour.
      if (pulIn[v] != ulLast)
      {
        ulLast = pulIn[v];
        iLastRank = clRank.Rank(ulLast);
      }
      const int x = clColumn[v];
      if (iLastRank > clBest[x])
      {
        clBest[x] = iLastRank;
        pulOut[x] = ulLast;
      }
    }
  }
  return clOut;
}
