// What a search tells the recorder about one receiver: scan options and user
// rows from the optional settings file next to the program, the built-in FFT
// rows, the tuning range by tuner, and the gain entry from the alignment table.
// Pure functions of their inputs, so the handling thread and the tests share
// them.
#pragma once

#include "ZynDriver.h"

#include <QString>
#include <cstdint>

class CAlignmentFile;
struct StructAlignTable;
struct StructAlignDataset;

// Settings file in the folder of the program that loaded the driver.
inline constexpr const char *kRtlSdrSettingsFile = "CardevoDriver_RtlSdr.ini";

// Flag bits of the FFT rows this driver writes.
enum : uint16_t
{
  RtlRow_Aligned = 0x0004,
  RtlRow_Base = 0x0010,
  RtlRow_Join = 0x0020,
  RtlRow_Sync = 0x0080,
  RtlRow_Normal = 0x0100,
};

struct StructRtlSdrUserRow
{
  uint16_t usOption = 0;
  float fBandwidthHz = 0.0f;
  float fSampleRateHz = 0.0f;
  float afResolutionHz[16] = {};
};

struct StructRtlSdrSettings
{
  uint8_t ucSync = 0;          // 1: synchronous ("slow") scan
  uint8_t ucIterationMs = 100; // one sample block
  uint16_t usSwitchMs = 100;   // tuner settling after a retune
  uint32_t ulSettleCount = 1;  // blocks dropped after a retune (continuous scan)
  int lUserRows = 0;           // valid user groups, in order
  StructRtlSdrUserRow astUser[2];
};

// Absolute path of the settings file.
QString RtlSdr_SettingsPath();
// Reads the settings file; a missing or unreadable file gives the defaults.
StructRtlSdrSettings RtlSdr_ReadSettings(const QString &clstrFile);

// Who the receiver is, as its probe found it.
struct StructRtlSdrIdentity
{
  uint32_t ulId = 0;
  const char *pszProduct = "";
  const char *pszSerial = "";
  bool bExtendedRange = false; // E4000 in an "RTL2838UHIDIR"
  uint8_t ucGainCount = 0;
};

// Fills the whole descriptor (all other bytes zero), the gain entry from the
// table (null: no table). The caller holds the alignment lock; returns the
// table entry remembered for the receiver (null when none applies).
const StructAlignTable *RtlSdr_Describe(StructZynSdrDevice &stDevice, const StructRtlSdrIdentity &stIdentity,
                                        const StructRtlSdrSettings &stSettings, CAlignmentFile *pclTable);

// The receiver's entry of the table (by serial) when it applies, else null.
const StructAlignTable *RtlSdr_AlignmentEntry(CAlignmentFile &clTable, const char *pszSerial);
// The dataset a receiver's entry corrects with, or null.
const StructAlignDataset *RtlSdr_AlignmentDataset(const CAlignmentFile &clTable, const StructAlignTable *pstEntry);

// Gain entry and alignment flags from the table (caller holds the alignment
// lock); returns the entry remembered for the receiver (null when none).
const StructAlignTable *RtlSdr_ApplyAlignment(StructZynSdrDevice &stDevice, CAlignmentFile &clTable,
                                              const char *pszSerial, uint8_t ucGainCount);
