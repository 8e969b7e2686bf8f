/*
 * Builds the descriptor that a search reports for one receiver, from the settings file, the
 * probe's identity and an optional alignment table. RtlSdr_ReadSettings replaces missing or too
 * small times with defaults and clamps large ones, so RtlSdr_Describe copies them unchecked.
 * RtlSdr_Describe clears the descriptor, lets RtlSdr_ApplyAlignment set the gain range and bit 0
 * of ullFlags, and only then writes the FFT rows, whose flags depend on that bit. No state is kept
 * between calls; a returned entry is a pointer into the caller's table, not a copy.
 */
#include "RtlSdrDescription.h"

#include "AlignmentLookup.h"
#include "CAlignmentFile.h"
#include "OndavisPlatform.h"
#include "QOndavisBasic.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <cstring>

namespace
{
struct StructBuiltInRow
{
  float fBandwidthHz;
  float fSampleRateHz;
  // Coarsest first; 0 fills the slots a row does not use.
  float afResolutionHz[6];
};

// Sample rate divided by resolution is the FFT length, a power of two in every filled slot: 256000
// / 2000 = 128 up to 256000 / 62.5 = 4096 in the first row, 1600000 / 25000 = 64 up to 512 in the
// last.
const StructBuiltInRow kBuiltInRows[] = {
    {204000.0f, 256000.0f, {2000.0f, 1000.0f, 500.0f, 250.0f, 125.0f, 62.5f}},
    {816000.0f, 1024000.0f, {8000.0f, 4000.0f, 2000.0f, 1000.0f, 500.0f, 250.0f}},
    {1632000.0f, 2048000.0f, {16000.0f, 8000.0f, 4000.0f, 2000.0f, 1000.0f, 500.0f}},
    {1909440.0f, 2396160.0f, {18720.0f, 9360.0f, 4680.0f, 2340.0f, 1170.0f, 585.0f}},
    {1250000.0f, 1600000.0f, {25000.0f, 12500.0f, 6250.0f, 3125.0f, 0.0f, 0.0f}},
};

// Unsigned value of a key; false when missing or not a number.
bool Raw_Unsigned(const QSettings &clSettings, const QString &clstrKey, quint64 &ullValue)
{
  // A missing key leaves ullValue as it was, while text that is no number sets it to 0, so callers
  // must go by the result and not by the value.
  if (!clSettings.contains(clstrKey))
    return false;
  bool bOk = false;
  ullValue = clSettings.value(clstrKey).toString().trimmed().toULongLong(&bOk);
  return bOk;
}

// Same contract as Raw_Unsigned. Text such as "nan" parses as a number, which is why callers test
// !(x > 0) instead of x <= 0.
bool Raw_Float(const QSettings &clSettings, const QString &clstrKey, float &fValue)
{
  if (!clSettings.contains(clstrKey))
    return false;
  bool bOk = false;
  fValue = clSettings.value(clstrKey).toString().trimmed().toFloat(&bOk);
  return bOk;
}

// One user group; false when it is invalid.
bool Raw_ReadUserRow(QSettings &clSettings, StructRtlSdrUserRow &stRow)
{
  // Cleared first and assigned only at the end, so a refused group leaves an empty row and never a
  // half-read one.
  stRow = StructRtlSdrUserRow();
  quint64 ullOption = 0;
  if (!Raw_Unsigned(clSettings, QStringLiteral("Option"), ullOption) || ullOption >= 65535)
    return false;
  float fBandwidth = 0.0f;
  float fRate = 0.0f;
  if (!Raw_Float(clSettings, QStringLiteral("Bandwidth"), fBandwidth) || !(fBandwidth > 0.0f))
    return false;
  // The bandwidth must fit into the sample rate: 1250000 with a rate of 1000000 is refused.
  if (!Raw_Float(clSettings, QStringLiteral("SampleRate"), fRate) || !(fRate > 0.0f) || fRate < fBandwidth)
    return false;
  StructRtlSdrUserRow stRead;
  stRead.usOption = uint16_t(ullOption);
  stRead.fBandwidthHz = fBandwidth;
  stRead.fSampleRateHz = fRate;
  // The list ends at the first 0. With fewer than 16 resolutions that 0 must be written out,
  // because a missing key refuses the whole group.
  for (int i = 0; i < 16; ++i)
  {
    float fResolution = 0.0f;
    if (!Raw_Float(clSettings, QStringLiteral("Resolution_%1").arg(i), fResolution) || !(fResolution >= 0.0f))
      return false;
    stRead.afResolutionHz[i] = fResolution;
    if (fResolution == 0.0f)
      break;
  }
  stRow = stRead;
  return true;
}

void Raw_CopyText(char *pszOut, size_t uiSize, const char *pszIn)
{
  // The last byte stays 0, so longer text is cut but still terminated. uiSize must be at least 1.
  std::memset(pszOut, 0, uiSize);
  std::strncpy(pszOut, pszIn ? pszIn : "", uiSize - 1);
}
} // namespace

QString RtlSdr_SettingsPath()
{
  return QDir(OndavisPlatform::ProgramFolder()).absoluteFilePath(QLatin1String(kRtlSdrSettingsFile));
}

StructRtlSdrSettings RtlSdr_ReadSettings(const QString &clstrFile)
{
  StructRtlSdrSettings stSettings;
  QString clstrRefused;
  const std::unique_ptr<QSettings> pclSettings =
      QFileInfo::exists(clstrFile) ? QOndavisBasic::OpenSettingsFile(clstrFile, clstrRefused) : nullptr;
  if (!clstrRefused.isEmpty())
    qWarning("%s", qUtf8Printable(clstrRefused));
  if (pclSettings)
  {
    QSettings &clSettings = *pclSettings;
    if (clSettings.status() == QSettings::NoError)
    {
      clSettings.beginGroup(QStringLiteral("FFT"));
      const QString clstrScan = clSettings.value(QStringLiteral("ScanType"), QStringLiteral("auto")).toString();
      // Any value but "slow", even a misspelt one, gives the continuous scan.
      stSettings.ucSync = clstrScan.compare(QLatin1String("slow"), Qt::CaseInsensitive) == 0 ? 1 : 0;
      // Values beyond the fields' width are clamped, never wrapped.
      quint64 ullValue = 0;
      // Too small a time falls back to 100 and is not raised to 10; a large one such as 300
      // becomes 255, the most the field holds.
      if (!Raw_Unsigned(clSettings, QStringLiteral("IterationTime"), ullValue) || ullValue < 10)
        ullValue = 100;
      stSettings.ucIterationMs = uint8_t(std::min<quint64>(ullValue, 255));
      // Needs the iteration time from above: without a usable SwitchTime a slow scan waits at
      // least 200 ms and a continuous one a single block.
      if (Raw_Unsigned(clSettings, QStringLiteral("SwitchTime"), ullValue) && ullValue >= 10)
        stSettings.usSwitchMs = uint16_t(std::min<quint64>(ullValue, 65535));
      else
        stSettings.usSwitchMs =
            stSettings.ucSync ? std::max<uint16_t>(200, stSettings.ucIterationMs) : uint16_t(stSettings.ucIterationMs);
      // User groups count only without a gap: when User_0 is invalid, User_1 is not read.
      for (int i = 0; i < 2; ++i)
      {
        clSettings.beginGroup(QStringLiteral("User_%1").arg(i));
        const bool bValid = Raw_ReadUserRow(clSettings, stSettings.astUser[i]);
        clSettings.endGroup();
        if (!bValid)
          break;
        stSettings.lUserRows = i + 1;
      }
      clSettings.endGroup();
    }
  }
  if (stSettings.ucIterationMs < 10)
    stSettings.ucIterationMs = 100;
  if (stSettings.ucSync)
    stSettings.ulSettleCount = 0;
  else
  {
    // Only whole blocks can be dropped, so the switch time becomes a multiple of the block time,
    // at least one block. With 100 ms blocks, 250 gives 2 blocks and 200 ms, and 50 gives 1 block
    // and 100 ms.
    const uint32_t ulIteration = stSettings.ucIterationMs;
    stSettings.ulSettleCount = std::max<uint32_t>(stSettings.usSwitchMs, ulIteration) / ulIteration;
    stSettings.usSwitchMs = uint16_t(std::min<uint32_t>(stSettings.ulSettleCount * ulIteration, 65535));
  }
  return stSettings;
}

const StructAlignTable *RtlSdr_AlignmentEntry(CAlignmentFile &clTable, const char *pszSerial)
{
  if (clTable.SdrType() != SdrType_RtlSdr || !pszSerial)
    return nullptr;
  char acName[ALIGN_NAME] = {};
  // The comparison covers the whole name field, so the serial is padded with zeros; one longer
  // than the field is compared by its first ALIGN_NAME bytes.
  std::memcpy(acName, pszSerial, strnlen(pszSerial, sizeof acName));
  for (const StructAlignNode *pNode = clTable.Primary().pHead; pNode; pNode = pNode->pNext)
  {
    const StructAlignTable *pstEntry = pNode->pTable;
    if (!pstEntry || std::memcmp(pstEntry->acName, acName, sizeof acName) != 0)
      continue;
    // The first entry with this name decides; if its types do not fit, later ones are not tried.
    if (pstEntry->ucDataType != DataType_AlignTable || pstEntry->ucSdrType != clTable.SdrType())
      return nullptr;
    return pstEntry;
  }
  return nullptr;
}

const StructAlignDataset *RtlSdr_AlignmentDataset(const CAlignmentFile &clTable, const StructAlignTable *pstEntry)
{
  if (!pstEntry)
    return nullptr;
  const StructAlignDataset *pstDataset = Raw_Alignment_SelectDataset(pstEntry);
  if (!pstDataset || pstDataset->ucDataType != DataType_Dataset || pstDataset->ucSdrType != clTable.SdrType())
    return nullptr;
  return pstDataset;
}

const StructAlignTable *RtlSdr_ApplyAlignment(StructZynSdrDevice &stDevice, CAlignmentFile &clTable,
                                              const char *pszSerial, uint8_t ucGainCount)
{
  // Gains are given as indexes: 29 gains make 28 the top, and a count of 0 gives 0 instead of -1.
  const int16_t sTop = int16_t(std::max(0, int(ucGainCount) - 1));
  const StructAlignTable *pstEntry = RtlSdr_AlignmentEntry(clTable, pszSerial);
  const StructAlignDataset *pstDataset = RtlSdr_AlignmentDataset(clTable, pstEntry);
  StructZynGainRange &stGain = stDevice.aGain[0];
  stDevice.iGainCount = 1;
  stGain.iFlags = 21;
  stGain.sStep = 1;
  if (pstDataset)
  {
    // The dataset narrows the index range: 3 to 40 on a receiver with 29 gains becomes 3 to 28.
    // sMax is kept from falling below sMin.
    stGain.sMin = std::max<int16_t>(pstDataset->sGainMin, 0);
    stGain.sMax = std::max(std::min(pstDataset->sGainMax, sTop), stGain.sMin);
    stDevice.ullFlags |= 1;
  }
  else
  {
    stGain.sMin = 0;
    stGain.sMax = sTop;
    stDevice.ullFlags &= ~uint64_t(1);
    // An entry without a usable dataset corrects nothing, so the caller must not remember it.
    pstEntry = nullptr;
  }
  std::fill(std::begin(stGain.asCorrection), std::end(stGain.asCorrection), ZYN_VALUE_NONE);
  const uint16_t usParam = 3870;
  // Low byte first: 3870 is stored as 30, then 15.
  stGain.aucParam[0] = uint8_t(usParam & 0xFF);
  stGain.aucParam[1] = uint8_t(usParam >> 8);
  stGain.aucParam[2] = 57;
  return pstEntry;
}

const StructAlignTable *RtlSdr_Describe(StructZynSdrDevice &stDevice, const StructRtlSdrIdentity &stIdentity,
                                        const StructRtlSdrSettings &stSettings, CAlignmentFile *pclTable)
{
  std::memset(&stDevice, 0, sizeof stDevice);
  stDevice.iDeviceKind = 6;
  stDevice.iDeviceId = int32_t(stIdentity.ulId);
  Raw_CopyText(stDevice.szAddress, sizeof stDevice.szAddress, stIdentity.pszProduct);
  stDevice.ucAddressKey = 0;
  stDevice.ucValid = 1;
  Raw_CopyText(stDevice.szSerial, sizeof stDevice.szSerial, stIdentity.pszSerial);
  Raw_CopyText(stDevice.szManufacturer, sizeof stDevice.szManufacturer, "RtlSdr");
  stDevice.aiParam[0] = stDevice.aiParam[1] = stDevice.aiParam[2] = 1;

  stDevice.iRangeCount = 1;
  StructZynFreqRange &stRange = stDevice.aRange[0];
  if (stIdentity.bExtendedRange)
  {
    stRange = {11, 65000000ull, 2300000000ull, 1, 1085000000ull, 1300000000ull};
  }
  else
  {
    stRange = {9, 24000000ull, 1766000000ull, 1, 0, 0};
  }

  const StructAlignTable *pstEntry = nullptr;
  if (pclTable)
    pstEntry = RtlSdr_ApplyAlignment(stDevice, *pclTable, stIdentity.pszSerial, stIdentity.ucGainCount);
  else
  {
    // Runs the same code for the gain range without alignment. The result is dropped because
    // clNone ends with this block.
    CAlignmentFile clNone(SdrType_RtlSdr);
    RtlSdr_ApplyAlignment(stDevice, clNone, stIdentity.pszSerial, stIdentity.ucGainCount);
  }

  stDevice.iAttenuatorCount = 0;
  stDevice.iSampleRateCount = 2;
  stDevice.aSampleRate[0] = {8, {72000, 288000, 288000, 0}, 28800, 8};
  stDevice.aSampleRate[1] = {8, {225000, 900000, 2400000, 0}, 90000, 8};

  // Must follow the alignment step, which sets bit 0 of ullFlags. A slow scan with alignment gives
  // 0x0010 + 0x0020 + 0x0100 + 0x0080 + 0x0004 = 0x01B4.
  const uint16_t usFlags = uint16_t(RtlRow_Base | RtlRow_Join | RtlRow_Normal | (stSettings.ucSync ? RtlRow_Sync : 0) |
                                    ((stDevice.ullFlags & 1) ? RtlRow_Aligned : 0));
  int lRows = 0;
  for (const StructBuiltInRow &stBuiltIn : kBuiltInRows)
  {
    StructZynFftRow &stRow = stDevice.aFftRow[lRows++];
    stRow.sFlags = int16_t(usFlags);
    stRow.usRetuneMs = stSettings.usSwitchMs;
    stRow.ucBlockMs = stSettings.ucIterationMs;
    stRow.fMaxSpanHz = stBuiltIn.fBandwidthHz;
    // Copies six values; the row's further slots are still 0 from the memset and so end the list.
    std::copy(std::begin(stBuiltIn.afResolutionHz), std::end(stBuiltIn.afResolutionHz), stRow.afResolutionHz);
    stRow.fSampleRateHz = stBuiltIn.fSampleRateHz;
  }
  for (int i = 0; i < stSettings.lUserRows && i < 2; ++i)
  {
    const StructRtlSdrUserRow &stUser = stSettings.astUser[i];
    // A group whose first resolution is 0 passes the reader but offers nothing to choose. Skipping
    // it before lRows advances keeps the rows contiguous.
    if (!(stUser.fBandwidthHz > 0.0f) || !(stUser.afResolutionHz[0] > 0.0f))
      continue;
    StructZynFftRow &stRow = stDevice.aFftRow[lRows++];
    // The user's option can add bits to the common flags but cannot clear any: option 1 turns
    // 0x0130 into 0x0131.
    stRow.sFlags = int16_t(usFlags | stUser.usOption);
    stRow.usRetuneMs = stSettings.usSwitchMs;
    stRow.ucBlockMs = stSettings.ucIterationMs;
    stRow.fMaxSpanHz = stUser.fBandwidthHz;
    std::copy(std::begin(stUser.afResolutionHz), std::end(stUser.afResolutionHz), stRow.afResolutionHz);
    stRow.fSampleRateHz = stUser.fSampleRateHz;
  }
  stDevice.iFftRowCount = lRows;
  return pstEntry;
}
