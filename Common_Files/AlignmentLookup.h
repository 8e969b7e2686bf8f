// Correction lookup of the USB receiver drivers: one value of a receiver's
// alignment dataset at a frequency, gain and sample rate. Both USB drivers
// call this one function; any non-zero code means "no value here" and the
// caller falls back to its own level model.
#pragma once

#include "CAlignmentFile.h"

// Which value of a gain point the lookup returns.
enum EnumAlignValue : quint8
{
  AlignValue_Reference = 0,  // value 0: carried into the result as the correction value
  AlignValue_Correction = 1, // value 1: added to every level
};

// Looks up value ucWhich (EnumAlignValue) of pstDataset in hundredths of a dB
// and writes it in dB to *pfValue, only on AlignError_Ok. Gains interpolate
// exactly; between two frequency points the value moves in whole dB steps per
// whole megahertz. pclTable gives the table type the dataset must carry.
// Reads only entries within the dataset's counts; changes nothing; no lock.
// Data that cannot be interpolated (two points within one megahertz, a rate
// block without gain points) gives a non-zero code, never a division by zero.
quint8 Raw_Alignment_Lookup(const CAlignmentFile *pclTable, const StructAlignDataset *pstDataset, quint64 ullFrequency,
                            qint16 sGain, quint64 ullSampleRate, quint8 ucWhich, float *pfValue);

// The dataset a driver corrects with: the first of pstTable whose selection
// byte is non-zero and whose next three bytes are zero; null when none.
const StructAlignDataset *Raw_Alignment_SelectDataset(const StructAlignTable *pstTable);
