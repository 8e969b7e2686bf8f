#include "SpectrumColourTable.h"

#include <QColor>

namespace
{
quint32 Raw_Rgb(const QColor &clColour)
{
  return clColour.rgb() & 0x00FFFFFFu;
}
} // namespace

void FillDefaultColorTable(quint32 *pulColour)
{
  Q_ASSERT(pulColour);
  // Entries given as Qt colours or as darker/lighter shades are worked out
  // with QColor so they match what a widget would compute.
  // clang-format off
  const quint32 aulColour[] = {
    0x000000, 0x000000, 0x000000, 0x000000, 0x000000, // axis, axis font, bold font, palette slots
    0xA0A0A0,                                         // grid
    0x000000, 0x000000,                               // major ticks, curve names
    0xC9C9C9, 0x9F9F9F,                               // spectrum line, fill
    0xD1F3A1, 0x5B9A00,                               // TETRA MCCH
    Raw_Rgb(QColor(0x5B9A00).darker(120)), Raw_Rgb(QColor(0xD1F3A1).darker(150)), // TETRA TCH
    0x83BC31, 0x599600,                               // TETRA DMO
    0xFFCF8B, 0xC98E39,                               // DMR
    0xFF6363, 0xA71313,                               // other carrier
    0xC9C9C9, 0x9F9F9F,                               // minimum
    0x50B4DE, 0x1593DE,                               // average
    0xDE9555, 0xFF7755,                               // maximum line, hold band
    0xBA0033, 0xDF0033, 0xBA00CF, 0xBA6CCF,           // event overlay outside its limits
    0x42E93A, 0x42A13A,                               // event overlay within its limits
    Raw_Rgb(QColor(Qt::green).darker(120)), Raw_Rgb(QColor(Qt::darkMagenta).lighter(130)),
    Raw_Rgb(QColor(Qt::yellow).darker(160)),
    0x202020, Raw_Rgb(QColor(0x202020).lighter(250)), Raw_Rgb(QColor(0x202020).lighter(350)),
    0x8B0000, 0x0000C9, 0xBBDDFF, 0x000000,           // noise level, marker line, background, text
    0x3AC2E9, 0x000000,                               // range background, text
    Raw_Rgb(QColor(Qt::green).darker(120)), Raw_Rgb(QColor(Qt::cyan).darker(120)),
    Raw_Rgb(QColor(Qt::yellow).darker(120)),          // peaks: automatic, found, not found
    0x202020,                                         // plot background
    Raw_Rgb(QColor(Qt::green)), Raw_Rgb(QColor(Qt::red)), Raw_Rgb(QColor(Qt::yellow)), // axis buttons
    0x303206, 0x0E3108, 0x432D08, 0x2F0404,           // level bands
    0x83BC31, 0xFF6363,                               // upper, lower search tolerance line
  };
  // clang-format on
  static_assert(sizeof(aulColour) / sizeof(aulColour[0]) == SPECTRUM_COLOUR_COUNT);
  for (int i = 0; i < SPECTRUM_COLOUR_COUNT; ++i)
    pulColour[i] = aulColour[i];
}
