// The spectrum view's default colour table as plain RGB values, so the
// settings record and the document can be filled without any widget.
#pragma once

#include <QtGlobal>

constexpr int SPECTRUM_COLOUR_COUNT = 57;

// Fills all 57 entries with 0x00RRGGBB values (top byte zero).
void FillDefaultColorTable(quint32 *pulColour);
