// An image of spectra (one column per frequency bin) made narrower for a plot
// of fewer pixel columns. Keeping every n-th column loses a carrier one or two
// bins wide that falls between the kept ones; here every pixel column shows
// the highest level among the bins it covers, so each carrier keeps its level
// and colour at every width.
#pragma once

#include <QImage>
#include <QtGlobal>

// The pixel column (0 … iPixels − 1) that bin iBin of iBins falls on, the
// nearest one as the plot's frequency scale maps it.
int DrawImage_ColumnOfBin(int iBin, int iBins, int iPixels);

// clImage reduced to iWidth columns (rows unchanged). Indexed images rank by
// colour index (the index grows with the level); 32-bit images rank a pixel
// by the highest entry of pulPalette (iPaletteSize entries of 0xRRGGBB, entry
// 0 the lowest level) with its colour; a colour not in the palette ranks below
// all. Ties keep the lowest bin. An image that is not wider than iWidth comes
// back as it is.
QImage DrawImage_ReduceColumns(const QImage &clImage, int iWidth, const quint32 *pulPalette, int iPaletteSize);
