/*
 * Turns driver descriptors into receiver records, checks jobs against those records, converts jobs
 * into driver configurations and packs value blocks into measurement records. The record that
 * Raw_Fill_SdrInfo builds is what Check_Job, Raw_Build_RecordCfg and Raw_Compare_Jobs read later,
 * so the flag bits mapped there decide what these functions see. For range jobs, the check and the
 * build use the same lookup, Raw_Find_Resolution, with the same inputs. Nothing is kept between
 * calls apart from constant tables and the timing values, which are read from the environment
 * once.
 */
#include "JobRules.h"

#include "RecordCfgRules.h"
#include "RecordCodec.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Cuts the text to N - 1 bytes and fills the rest with zeros, so the target is terminated and
// holds no old bytes. A 4-byte target given "abcdef" ends up as "abc" and one zero. uiSourceSize
// bounds the scan when the source field is full and has no terminator.
template <size_t N> void Raw_CopyText(char (&szTarget)[N], const char *pszSource, size_t uiSourceSize)
{
  const size_t uiLength = std::min(qstrnlen(pszSource, uiSourceSize), N - 1);
  std::memcpy(szTarget, pszSource, uiLength);
  std::memset(szTarget + uiLength, 0, N - uiLength);
}

template <size_t N> void Raw_CopyText(char (&szTarget)[N], const QByteArray &clText)
{
  Raw_CopyText(szTarget, clText.constData(), size_t(clText.size()));
}

// Entries filled: the descriptor's count, a count outside 0..size as the size.
int Raw_Count(qint32 iCount, size_t uiSize)
{
  // For a table of 8, a count of 3 stays 3, while -1 and 9 both become 8, which keeps the fill
  // loops inside the target table.
  return (iCount < 0 || size_t(iCount) > uiSize) ? int(uiSize) : iCount;
}

// Pairs a flag bit of the driver with the bit that stands for it in the receiver record.
struct StructBitMap
{
  quint32 ulFrom;
  quint16 usTo;
};

// The present bit is set even when the driver gives no flags, because readers use it to tell a
// filled entry from an empty one. Source bits without a pair are dropped: with astRangeMap, 0x06
// gives the present bit and 0x8000, and its 0x02 adds nothing.
template <size_t N> quint16 Raw_MapFlags(quint32 ulFlags, const StructBitMap (&astMap)[N])
{
  quint16 usFlags = SDRINFO_ENTRY_PRESENT;
  for (const StructBitMap &stMap : astMap)
    if (ulFlags & stMap.ulFrom)
      usFlags |= stMap.usTo;
  return usFlags;
}

// The key covers only the bytes before the terminator, so leftovers behind it in the fixed-size
// field do not change it.
quint32 Raw_TextKey(const char *pszText, size_t uiSize)
{
  // An empty text gives the initial value 0xFFFFFFFF, which no device may use.
  return Record_Crc32(pszText, qstrnlen(pszText, uiSize));
}

bool Raw_Equal(const StructSdrInfoRange &a, const StructSdrInfoRange &b)
{
  return a.usFlags == b.usFlags && a.ulStartKHz == b.ulStartKHz && a.ulStopKHz == b.ulStopKHz &&
         a.ulStepHz == b.ulStepHz && a.ulGapStartKHz == b.ulGapStartKHz && a.ulGapStopKHz == b.ulGapStopKHz;
}

bool Raw_Equal(const StructSdrInfoGain &a, const StructSdrInfoGain &b)
{
  return a.usFlags == b.usFlags && a.ucParam1 == b.ucParam1 && a.ucParam2 == b.ucParam2 && a.ucParam3 == b.ucParam3 &&
         a.sMin == b.sMin && a.sMax == b.sMax && a.sStep == b.sStep;
}

bool Raw_Equal(const StructSdrInfoAttenuator &a, const StructSdrInfoAttenuator &b)
{
  return a.usFlags == b.usFlags && a.ucAttenuation == b.ucAttenuation;
}

// The floats are compared exactly, so the smallest change of a resolution counts as a different
// row.
bool Raw_Equal(const StructSdrInfoFftRow &a, const StructSdrInfoFftRow &b)
{
  if (a.usFlags != b.usFlags || a.usRetuneMs != b.usRetuneMs || a.ucBlockMs != b.ucBlockMs ||
      a.fSampleRate != b.fSampleRate || a.fMaxSpan != b.fMaxSpan)
    return false;
  for (size_t i = 0; i < SDRINFO_FFT_COLUMNS; ++i)
    if (a.afResolution[i] != b.afResolution[i])
      return false;
  return true;
}

// Compares unfilled slots as well. This works because Raw_Fill_SdrInfo starts from a cleared
// record, which leaves equal contents behind the last filled entry.
template <typename T, size_t N> bool Raw_EqualTable(const T (&a)[N], const T (&b)[N])
{
  for (size_t i = 0; i < N; ++i)
    if (!Raw_Equal(a[i], b[i]))
      return false;
  return true;
}

// Only the block selected by the type is compared, so leftovers that belong to another type cannot
// make two equal configurations differ.
bool Raw_Same_RecordCfg(const StructMonitorRecordCfg &a, const StructMonitorRecordCfg &b)
{
  if (a.RecordCfgNr != b.RecordCfgNr || a.RecordCfgType != b.RecordCfgType)
    return false;
  switch (a.RecordCfgType)
  {
  case RecordCfgType_Spectrum:
  case RecordCfgType_Scan:
    return a.stRange.llFreqStart == b.stRange.llFreqStart && a.stRange.llFreqStop == b.stRange.llFreqStop &&
           a.stRange.ulDuration == b.stRange.ulDuration && a.stRange.ulMeasureTime == b.stRange.ulMeasureTime &&
           a.stRange.usPoints == b.stRange.usPoints && a.stRange.ucDetector == b.stRange.ucDetector &&
           a.stRange.ucBinsPerPoint == b.stRange.ucBinsPerPoint;
  case RecordCfgType_SpectrumCentre:
  case RecordCfgType_ScanCentre:
    return a.stCentre.llFreqCentre == b.stCentre.llFreqCentre && a.stCentre.ullSpan == b.stCentre.ullSpan &&
           a.stCentre.ulDuration == b.stCentre.ulDuration && a.stCentre.ulMeasureTime == b.stCentre.ulMeasureTime &&
           a.stCentre.usResolution == b.stCentre.usResolution && a.stCentre.ucDetector == b.stCentre.ucDetector &&
           a.stCentre.usPoints == b.stCentre.usPoints;
  case RecordCfgType_Carrier:
  case RecordCfgType_Tetra:
  case RecordCfgType_Dmr:
    return a.stCarrier.llFrequency == b.stCarrier.llFrequency && a.stCarrier.ulDuration == b.stCarrier.ulDuration &&
           a.stCarrier.ulBandwidth == b.stCarrier.ulBandwidth;
  // A type without a case above, such as stop, counts as different even from its own copy, and
  // Raw_Compare_Jobs then sets 0x04.
  default:
    return false;
  }
}
} // namespace

namespace JobRules
{
quint32 Raw_Device_Key(const StructZynSdrDevice &stDevice)
{
  if (stDevice.ucAddressKey == 1)
    return Raw_TextKey(stDevice.szAddress, sizeof stDevice.szAddress);
  return Raw_TextKey(stDevice.szSerial, sizeof stDevice.szSerial);
}

void Raw_Fill_SdrInfo(const StructZynSdrDevice &stDevice, StructMonitorSdrInfo &stSdr, const QString &clstrNotFound)
{
  // Clearing first matters: entries behind the driver's count must not keep a present bit from an
  // earlier fill, since lookups and checks rely on that bit.
  stSdr = StructMonitorSdrInfo{};
  stSdr.ulVersion = 2;
  // A descriptor that is not valid yields a record with the address as hardware name and the
  // caller's text as serial. Its tables stay empty, so Check_Job finds no limits in it to test
  // against.
  if (!stDevice.ucValid)
  {
    Raw_CopyText(stSdr.SdrHw, stDevice.szAddress, sizeof stDevice.szAddress);
    Raw_CopyText(stSdr.SdrSer, clstrNotFound.toUtf8());
    // The address is the key here whatever ucAddressKey says, since this branch takes nothing from
    // the serial field.
    stSdr.SdrNr = Raw_TextKey(stDevice.szAddress, sizeof stDevice.szAddress);
    return;
  }
  Raw_CopyText(stSdr.SdrHw, stDevice.szManufacturer, sizeof stDevice.szManufacturer);
  if (stDevice.szVersion[0])
    Raw_CopyText(stSdr.SdrInfo, stDevice.szVersion, sizeof stDevice.szVersion);
  else
    Raw_CopyText(stSdr.SdrInfo, stDevice.szAddress, sizeof stDevice.szAddress);
  Raw_CopyText(stSdr.SdrSer, stDevice.szSerial, sizeof stDevice.szSerial);
  stSdr.SdrNr = Raw_Device_Key(stDevice);
  // Only the lowest four flag bits are kept: 0x13 becomes 0x03.
  stSdr.usStateFlags = quint16(stDevice.ullFlags & 0x0F);
  stSdr.ucPresenceFlags = SDRINFO_PRESENT_IDENTIFIED;
  for (int i = 0; i < 3; ++i)
    stSdr.aucParam[i] = quint8(stDevice.aiParam[i] & 0xFF);

  StructSdrInfoExtra &stExtra = stSdr.aExtra[0];
  // Kind 1 carries a single value, kinds 2 and 3 carry eight, taken from table A or table B. With
  // another kind the extra entry stays cleared and its usFlags is not set.
  switch (stDevice.ucTableKind)
  {
  case 1:
    stExtra.usFlags = 1;
    stExtra.ulValue = stDevice.uiTableValue;
    stExtra.aulValues[0] = quint32(stDevice.aullTableA[0]);
    break;
  case 2:
  case 3:
    stExtra.usFlags = 1;
    stExtra.ulValue = stDevice.uiTableValue;
    for (int i = 0; i < 8; ++i)
      stExtra.aulValues[i] = quint32(stDevice.ucTableKind == 2 ? stDevice.aullTableA[i] : stDevice.aullTableB[i]);
    break;
  default:
    break;
  }

  static const StructBitMap astRangeMap[] = {{0x04, 0x8000}, {0x08, 0x4000}};
  for (int i = 0; i < Raw_Count(stDevice.iRangeCount, SDRINFO_RANGE_COUNT); ++i)
  {
    const StructZynFreqRange &stFrom = stDevice.aRange[i];
    StructSdrInfoRange &stTo = stSdr.aRange[i];
    stTo.usFlags = Raw_MapFlags(quint32(stFrom.iFlags) & 0xFF, astRangeMap);
    // The division drops the part below 1 kHz: 87500900 Hz becomes 87500. Raw_Band_Covered makes
    // up for this at the top end by adding 999 Hz, so both places must change together.
    stTo.ulStartKHz = quint32(stFrom.ullMinHz / 1000);
    stTo.ulStopKHz = quint32(stFrom.ullMaxHz / 1000);
    stTo.ulStepHz = quint32(qint32(stFrom.ullStepHz));
    // The gap limits are copied only when the driver marks them with 0x02; otherwise they stay
    // cleared.
    if (stFrom.iFlags & 0x02)
    {
      stTo.ulGapStartKHz = quint32(stFrom.ullExcludedLowHz / 1000);
      stTo.ulGapStopKHz = quint32(stFrom.ullExcludedHighHz / 1000);
    }
  }
  static const StructBitMap astGainMap[] = {{0x08, 0x8000}, {0x10, 0x4000}, {0x02, 0x0020}, {0x04, 0x0004}};
  for (int i = 0; i < Raw_Count(stDevice.iGainCount, SDRINFO_GAIN_COUNT); ++i)
  {
    const StructZynGainRange &stFrom = stDevice.aGain[i];
    StructSdrInfoGain &stTo = stSdr.aGain[i];
    stTo.usFlags = Raw_MapFlags(quint32(stFrom.iFlags) & 0xFF, astGainMap);
    stTo.ucParam1 = stFrom.aucParam[0];
    stTo.ucParam2 = stFrom.aucParam[1];
    stTo.ucParam3 = stFrom.aucParam[2];
    stTo.sMin = stFrom.sMin;
    stTo.sMax = stFrom.sMax;
    stTo.sStep = stFrom.sStep;
  }
  static const StructBitMap astAttenuatorMap[] = {{0x04, 0x8000}, {0x08, 0x4000}, {0x02, 0x0004}};
  for (int i = 0; i < Raw_Count(stDevice.iAttenuatorCount, SDRINFO_ATTENUATOR_COUNT); ++i)
  {
    stSdr.aAttenuator[i].usFlags = Raw_MapFlags(quint32(stDevice.aAttenuator[i].iFlags) & 0xFF, astAttenuatorMap);
    stSdr.aAttenuator[i].ucAttenuation = quint8(stDevice.aAttenuator[i].iValue & 0xFF);
  }
  static const StructBitMap astRateMap[] = {{0x04, 0x8000}, {0x08, 0x4000}, {0x02, 0x0008}};
  for (int i = 0; i < Raw_Count(stDevice.iSampleRateCount, SDRINFO_SAMPLERATE_COUNT); ++i)
  {
    const StructZynSampleRate &stFrom = stDevice.aSampleRate[i];
    StructSdrInfoSampleRate &stTo = stSdr.aSampleRate[i];
    stTo.usFlags = Raw_MapFlags(quint32(stFrom.iFlags) & 0xFF, astRateMap);
    stTo.ulRate1 = quint32(stFrom.aullRateHz[0]);
    stTo.ulRate2 = quint32(stFrom.aullRateHz[1]);
    stTo.ulRate3 = quint32(stFrom.aullRateHz[2]);
  }
  // The pair 0x0020 to 0x0010 matters beyond display: Raw_Find_Resolution reads 0x0010 in the
  // first row as the sign that row spans do not limit the job.
  static const StructBitMap astRowMap[] = {
      {0x0040, 0x8000}, {0x0100, 0x4000}, {0x0001, 0x0008}, {0x0020, 0x0010}, {0x0004, 0x0020}};
  for (int i = 0; i < Raw_Count(stDevice.iFftRowCount, SDRINFO_FFTROW_COUNT); ++i)
  {
    const StructZynFftRow &stFrom = stDevice.aFftRow[i];
    StructSdrInfoFftRow &stTo = stSdr.aFftRow[i];
    stTo.usFlags = Raw_MapFlags(quint16(stFrom.sFlags), astRowMap);
    stTo.usRetuneMs = stFrom.usRetuneMs;
    stTo.ucBlockMs = stFrom.ucBlockMs;
    stTo.fSampleRate = stFrom.fSampleRateHz;
    stTo.fMaxSpan = stFrom.fMaxSpanHz;
    // Negative values and NaN become 0, because 0 marks the end of a row's columns in
    // Raw_Find_Resolution and an unusable column in Check_Job.
    for (size_t k = 0; k < SDRINFO_FFT_COLUMNS; ++k)
      stTo.afResolution[k] = stFrom.afResolutionHz[k] > 0.0f ? stFrom.afResolutionHz[k] : 0.0f;
  }
}

namespace
{
// Test-only: ONDAVIS_TEST_ANSWER_MARGIN_MS, ONDAVIS_TEST_HANG_BACKOFF_MS and
// ONDAVIS_TEST_HANG_BACKOFF_MAX_MS shorten the answer margin and the pauses
// after hung runs, so that tests see several hangs in seconds. Unset (always
// in production) keeps the defaults.
qint64 Raw_Test_Ms(const char *pszName, qint64 llDefault)
{
  bool bOk = false;
  // bOk stays false for an unset variable or one that is not a number. Together with the test for
  // a positive value, this makes such input, 0 and negatives fall back to the default.
  const int iValue = qEnvironmentVariableIntValue(pszName, &bOk);
  return bOk && iValue > 0 ? qint64(iValue) : llDefault;
}
} // namespace

qint64 Run_Allowance_Ms(quint32 ulTimeLimitMs, quint32 ulPlannedResultMs)
{
  // Read on the first call only; a later change of the environment has no effect in this process.
  static const qint64 AnswerMarginMs = Raw_Test_Ms("ONDAVIS_TEST_ANSWER_MARGIN_MS", 15000);
  // With the default margin, a limit of 10000 and a planned result of 2000 allow 27000 ms. A limit
  // of 0 counts as 1 ms. The sum is formed in 64 bits, so two large 32-bit values cannot wrap.
  return AnswerMarginMs + qint64(std::max<quint32>(ulTimeLimitMs, 1)) + qint64(ulPlannedResultMs);
}

// With the defaults, 1, 2 and 3 hangs give 5000, 10000 and 20000 ms. Seven hangs would give 320000
// and are cut to 300000. The loop ends once the bound is reached, so a count of 255 does not
// overflow, and 0 gives the same pause as 1.
qint64 Hang_BackOff_Ms(quint8 ucHangs)
{
  static const qint64 FirstMs = Raw_Test_Ms("ONDAVIS_TEST_HANG_BACKOFF_MS", 5000);
  // Taking the larger value keeps the bound from falling below the first pause when only one of
  // the two variables is set.
  static const qint64 MaxMs = std::max(FirstMs, Raw_Test_Ms("ONDAVIS_TEST_HANG_BACKOFF_MAX_MS", 300000));
  qint64 llPause = FirstMs;
  for (quint8 uc = 1; uc < ucHangs && llPause < MaxMs; ++uc)
    llPause *= 2;
  return std::min(llPause, MaxMs);
}

// States 2 and 3 look the same from outside, and a state not listed here is shown as other, so a
// new state needs its own case to be told apart.
quint64 Raw_Visible_Status(quint8 ucState)
{
  switch (ucState)
  {
  case 0:
    return JobVisible_NoSdr;
  case 1:
    return JobVisible_Loaded;
  case 2:
  case 3:
    return JobVisible_Active;
  case 4:
    return JobVisible_Failed;
  default:
    return JobVisible_Other;
  }
}

qint64 Raw_Next_Periodic(qint64 tNow, qint64 tOffset, qint64 tPeriod)
{
  if (tPeriod <= 0)
    return 0;
  // 128-bit: |t - o| alone can exceed 64 bits for extreme offsets.
  const __int128 iDistance = __int128(tNow) - __int128(tOffset);
  // Adding the period less 1 before cutting to a multiple rounds up. With offset 100 and period
  // 300, a time of 1000 is 900 away, gives 1199, is cut to 900 and returns 1000, the present
  // instant itself. A time of 1001 returns 1300.
  const __int128 iD = (iDistance < 0 ? -iDistance : iDistance) + tPeriod - 1;
  const __int128 iNext = iD - (iD % tPeriod) + tOffset;
  if (iNext > std::numeric_limits<qint64>::max())
    return std::numeric_limits<qint64>::max();
  if (iNext < std::numeric_limits<qint64>::min())
    return std::numeric_limits<qint64>::min();
  return qint64(iNext);
}

qint32 Raw_Detector_Mode(quint8 ucDetector)
{
  // The HDR flag is tested first and overrides the other detector flags.
  if (ucDetector & RECORD_DETECTOR_HDR)
    return 4;
  // The three low bits are compared as one value, not bit by bit, so several detectors at once
  // match no single case and give mode 3.
  switch (ucDetector & 0x07)
  {
  case RECORD_DETECTOR_MIN:
    return 0;
  case RECORD_DETECTOR_MAX:
    return 1;
  case RECORD_DETECTOR_AVG:
    return 2;
  default:
    return 3;
  }
}

int Raw_Find_Resolution(const StructMonitorSdrInfo &stSdr, quint64 ullSpan, quint16 usPoints, quint8 ucSegments,
                        bool bHdr)
{
  // Both values are divisors below; a zero in either is answered as no fit.
  if (usPoints == 0 || ucSegments == 0)
    return -1;
  // The wanted bin width in tenths of a hertz. A span of 1000000 Hz with 1000 points and 10
  // segments needs 100 Hz, so llE is 1000.
  const qint64 llE = std::llround(double(ullSpan) / double(usPoints) / double(ucSegments) * 10.0);
  // The flag is taken from the first row but applies to the whole table.
  const bool bNoSpanLimit = (stSdr.aFftRow[0].usFlags & 0x0010) != 0;
  const qint64 llSpan = qint64(std::min<quint64>(ullSpan, quint64(std::numeric_limits<qint64>::max())));
  int iRow = -1, iColumn = -1;
  qint64 llChosenSpan = 0;
  for (size_t r = 0; r < SDRINFO_FFTROW_COUNT; ++r)
  {
    const StructSdrInfoFftRow &stRow = stSdr.aFftRow[r];
    // Rows are filled from the front, so the first one that is not present ends the table.
    if (!(stRow.usFlags & SDRINFO_ENTRY_PRESENT))
      break;
    if (!(stRow.usFlags & (bHdr ? SDRINFO_ENTRY_HDR : SDRINFO_ENTRY_NO_HDR)))
      continue;
    const qint64 llRowSpan = std::llround(double(stRow.fMaxSpan));
    if (!bNoSpanLimit && llRowSpan < llSpan)
      continue;
    for (size_t c = 0; c < SDRINFO_FFT_COLUMNS && stRow.afResolution[c] != 0.0f; ++c)
    {
      const qint64 llK = std::llround(double(stRow.afResolution[c]) * 10.0);
      // The tolerance is one percent in whole tenths: a column of 100 Hz accepts 990 to 1010.
      // Below 10 Hz the division gives 0, and the column must match exactly.
      if (llE < llK - llK / 100 || llE > llK + llK / 100)
        continue;
      // Prefers the narrowest row that still covers the span, or the widest one if none does,
      // which can happen only without the span limit. For 20 MHz, rows of 40, 25 and 10 MHz lead
      // to the 25 MHz row. Between equal spans the earlier row stays.
      if (iRow < 0 || (llChosenSpan < llSpan && llRowSpan > llChosenSpan) ||
          (llRowSpan < llChosenSpan && llRowSpan >= llSpan))
      {
        iRow = int(r);
        iColumn = int(c);
        llChosenSpan = llRowSpan;
      }
      // One matching column settles the row; further columns within the tolerance are not looked
      // at.
      break;
    }
  }
  // Row 2 with column 3 gives 35. Check_Job splits a code the same way, so the factor 16 must
  // match there.
  return iRow < 0 ? -1 : iRow * 16 + iColumn;
}

namespace
{
// A table without any filled entry means that the receiver states no limit of this sort, and
// Check_Job then skips the test instead of refusing the job.
template <typename T, size_t N> bool Raw_Any_Present(const T (&astEntries)[N])
{
  for (const T &stEntry : astEntries)
    if (stEntry.usFlags & SDRINFO_ENTRY_PRESENT)
      return true;
  return false;
}

// [llLow, llHigh] lies inside the union of the receiver's ranges. Range ends
// are whole kHz, cut down: the top end takes the kHz it stands in.
bool Raw_Band_Covered(const StructMonitorSdrInfo &stSdr, qint64 llLow, qint64 llHigh)
{
  // Lowest frequency of the band that is not yet shown to be covered.
  qint64 llReached = llLow;
  // The ranges may stand in any order, so one pass may not be enough. If 500 to 1000 kHz is listed
  // before 0 to 499 kHz, a band from 100 to 800 kHz gets to 500000 Hz in the first pass and is
  // completed in the second. A pass that starts with a usable range uses up at least one, so as
  // many passes as entries suffice.
  for (size_t nPass = 0; nPass < SDRINFO_RANGE_COUNT; ++nPass)
    for (const StructSdrInfoRange &stRange : stSdr.aRange)
    {
      if (!(stRange.usFlags & SDRINFO_ENTRY_PRESENT))
        continue;
      const qint64 llStart = qint64(stRange.ulStartKHz) * 1000;
      const qint64 llStop = qint64(stRange.ulStopKHz) * 1000 + 999;
      if (llStart <= llReached && llReached <= llStop)
      {
        if (llStop >= llHigh)
          return true;
        // Continuing one hertz above the stop lets neighbouring ranges join: one ending in kHz 499
        // reaches 499999 Hz, and the next starts at 500000.
        llReached = llStop + 1;
      }
    }
  return false;
}
} // namespace

QString Check_Job(const StructMonitorRecordCfg &stCfg, const StructMonitorAssignRecord &stAssign,
                  const StructMonitorSdrInfo &stSdr)
{
  // The run types the job selection runs; any other fails the job there.
  switch (stAssign.ucRunType & AssignRunType_ScheduleMask)
  {
  case AssignRunType_Loop:
    break;
  case AssignRunType_Periodic:
  {
    const QString clstrSchedule = RecordCfgRules::Check_Schedule(stAssign);
    if (!clstrSchedule.isEmpty())
      return clstrSchedule;
    break;
  }
  default:
    return QCoreApplication::translate("JobRules", "run type %1 is not run by this recorder")
        .arg(stAssign.ucRunType & AssignRunType_ScheduleMask);
  }
  qint64 llLow = 0, llHigh = 0;
  switch (stCfg.RecordCfgType)
  {
  // Leaves before the configuration rules and receiver limits, as there is no band, gain or
  // resolution to compare.
  case 0:
  case RecordCfgType_Stop:
    return QString();
  case RecordCfgType_Spectrum:
  case RecordCfgType_SpectrumCentre:
    break;
  default:
    return QCoreApplication::translate("JobRules", "job type %1 is not measured by this recorder")
        .arg(stCfg.RecordCfgType);
  }
  // Must pass before the band is worked out, because the arithmetic below relies on frequencies
  // and spans that these rules have accepted.
  const QString clstrCfg = RecordCfgRules::Check_RecordCfg(stCfg);
  if (!clstrCfg.isEmpty())
    return clstrCfg;
  const bool bRange = stCfg.RecordCfgType == RecordCfgType_Spectrum;
  if (bRange)
  {
    llLow = stCfg.stRange.llFreqStart;
    llHigh = stCfg.stRange.llFreqStop;
  }
  else
  {
    // The configuration's rules keep both ends inside 0 Hz to 1 THz.
    llLow = stCfg.stCentre.llFreqCentre - qint64(stCfg.stCentre.ullSpan / 2);
    // Adding the full span to the low end keeps an odd span whole: centre 100 with span 5 gives 98
    // to 103, whereas adding half would lose 1 Hz.
    llHigh = llLow + qint64(stCfg.stCentre.ullSpan);
  }
  if (Raw_Any_Present(stSdr.aRange) && !Raw_Band_Covered(stSdr, llLow, llHigh))
    return QCoreApplication::translate("JobRules", "%1 Hz to %2 Hz is outside the receiver's frequency ranges")
        .arg(llLow)
        .arg(llHigh);

  // A job that sets no gain is not tested. The limits are ordered with min and max, so an entry
  // from 0 down to -40 still accepts -20.
  if (stAssign.SdrGain != ZYN_VALUE_NONE && Raw_Any_Present(stSdr.aGain))
  {
    bool bOffered = false;
    for (const StructSdrInfoGain &stGain : stSdr.aGain)
      bOffered = bOffered ||
                 ((stGain.usFlags & SDRINFO_ENTRY_PRESENT) && std::min(stGain.sMin, stGain.sMax) <= stAssign.SdrGain &&
                  stAssign.SdrGain <= std::max(stGain.sMin, stGain.sMax));
    if (!bOffered)
      return QCoreApplication::translate("JobRules", "gain %1 is outside the receiver's gain ranges")
          .arg(stAssign.SdrGain);
  }
  // Unlike the gain, an attenuator must equal one of the listed values; lying between two of them
  // is not enough.
  if (stAssign.sAttenuator != ZYN_VALUE_NONE && Raw_Any_Present(stSdr.aAttenuator))
  {
    bool bOffered = false;
    for (const StructSdrInfoAttenuator &stAttenuator : stSdr.aAttenuator)
      bOffered = bOffered ||
                 ((stAttenuator.usFlags & SDRINFO_ENTRY_PRESENT) && stAttenuator.ucAttenuation == stAssign.sAttenuator);
    if (!bOffered)
      return QCoreApplication::translate("JobRules", "attenuator %1 is not one the receiver offers")
          .arg(stAssign.sAttenuator);
  }

  if (Raw_Any_Present(stSdr.aFftRow))
  {
    if (bRange)
    {
      const StructRecordCfgRange &st = stCfg.stRange;
      // Raw_Build_RecordCfg makes the same lookup at the start, so a job refused here would fail
      // there too.
      if (Raw_Find_Resolution(stSdr, quint64(st.llFreqStop - st.llFreqStart), st.usPoints, st.ucBinsPerPoint,
                              (st.ucDetector & RECORD_DETECTOR_HDR) != 0) < 0)
        return QCoreApplication::translate(
                   "JobRules", "no FFT resolution of the receiver gives %1 points in %2 segments over %3 Hz")
            .arg(st.usPoints)
            .arg(st.ucBinsPerPoint)
            .arg(st.llFreqStop - st.llFreqStart);
    }
    else
    {
      const quint16 usCode = stCfg.stCentre.usResolution;
      // A centre job carries its code ready made: 35 means row 2, column 3.
      const unsigned uRow = usCode >> 4, uColumn = usCode & 0x0F;
      // The index tests stand first because the later terms index the table with these values, and
      // a 16-bit code can name rows far beyond it.
      if (uRow >= SDRINFO_FFTROW_COUNT || uColumn >= SDRINFO_FFT_COLUMNS ||
          !(stSdr.aFftRow[uRow].usFlags & SDRINFO_ENTRY_PRESENT) || !(stSdr.aFftRow[uRow].afResolution[uColumn] > 0.0f))
        return QCoreApplication::translate("JobRules", "resolution code %1 is not one of the receiver's").arg(usCode);
    }
  }
  return QString();
}

quint8 Raw_Compare_Jobs(const StructRecordJob &stOld, const StructRecordJob &stNew)
{
  quint8 ucMask = 0;
  if (stOld.stHeader.LocationNr != stNew.stHeader.LocationNr || stOld.stHeader.DeviceNr != stNew.stHeader.DeviceNr)
    ucMask |= 0x01;
  const StructMonitorSdrInfo &a = stOld.stSdr, &b = stNew.stSdr;
  // Only the number, the state flags and these four tables count. A change in the sample-rate
  // table alone does not set 0x02.
  if (a.SdrNr != b.SdrNr || a.usStateFlags != b.usStateFlags || !Raw_EqualTable(a.aRange, b.aRange) ||
      !Raw_EqualTable(a.aGain, b.aGain) || !Raw_EqualTable(a.aAttenuator, b.aAttenuator) ||
      !Raw_EqualTable(a.aFftRow, b.aFftRow))
    ucMask |= 0x02;
  if (!Raw_Same_RecordCfg(stOld.stRecordCfg, stNew.stRecordCfg))
    ucMask |= 0x04;
  const StructMonitorAssignRecord &x = stOld.stAssign, &y = stNew.stAssign;
  if (x.AssignRecordNr != y.AssignRecordNr || x.LocationNr != y.LocationNr || x.RecordCfgNr != y.RecordCfgNr ||
      x.SdrNr != y.SdrNr || x.SdrReceiver != y.SdrReceiver || x.SdrStream != y.SdrStream)
    ucMask |= 0x08;
  // The old job's run type is enough here: if the new one differs, the comparison of ucRunType in
  // the next statement has already set bSchedule.
  const quint8 ucRun = x.ucRunType & 0x07;
  bool bSchedule = x.SdrGain != y.SdrGain || x.ucRunType != y.ucRunType;
  // Offset and period are compared only for periodic jobs, so leftovers in a loop job do not count
  // as a change. Run types other than these two are always reported as changed.
  if (ucRun == AssignRunType_Loop)
    bSchedule = bSchedule || x.ucPriority != y.ucPriority;
  else if (ucRun == AssignRunType_Periodic)
    bSchedule =
        bSchedule || x.ucPriority != y.ucPriority || x.tPeriodOffset != y.tPeriodOffset || x.tPeriod != y.tPeriod;
  else
    bSchedule = true;
  // The attenuator and the insertion loss go to the driver with every start:
  // a change must reach the kept job too.
  bSchedule = bSchedule || x.sAttenuator != y.sAttenuator || x.sLevelOffset != y.sLevelOffset;
  if (bSchedule)
    ucMask |= 0x80;
  return ucMask;
}

// A block is used only if its own detector was asked for: kind 1 with just the minimum flag gives
// 0. Kind 3 has no case and gives 0 under any flags.
quint8 Raw_Block_SubKind(qint32 iKind, quint8 ucDetector)
{
  switch (iKind)
  {
  case 0:
    return (ucDetector & RECORD_DETECTOR_MIN) ? MeasurementSubKind_SpectrumMin : 0;
  case 1:
    return (ucDetector & RECORD_DETECTOR_MAX) ? MeasurementSubKind_SpectrumMax : 0;
  case 2:
    return (ucDetector & RECORD_DETECTOR_AVG) ? MeasurementSubKind_SpectrumAvg : 0;
  case 4:
    return (ucDetector & RECORD_DETECTOR_HDR) ? MeasurementSubKind_SpectrumHdr : 0;
  default:
    return 0;
  }
}

quint32 Raw_Unmeasured_Bins(const StructZynValueBlock &stBlock)
{
  if (!stBlock.pfValues)
    return 0;
  // The same limit as in Raw_Fill_Measurement, so only bins that would really be stored are
  // judged.
  const quint32 ulCount = std::min<quint32>(stBlock.uiCount, MEASUREMENT_SPECTRUM_VALUES);
  // NaN and the infinities are no level either: stored, they read as 0 dB.
  return quint32(std::count_if(stBlock.pfValues, stBlock.pfValues + ulCount,
                               [](float fValue)
                               { return fValue == std::numeric_limits<float>::min() || !std::isfinite(fValue); }));
}

void Raw_Fill_Measurement(const StructRecordJob &stJob, const StructZynRecordResult &stResult,
                          const StructZynValueBlock &stBlock, quint8 ucSubKind, quint32 ulMarker,
                          StructMonitorFileFormat &stRecord)
{
  // Clears the whole record, so values behind the count are zero and not remains of an earlier
  // block.
  std::memset(static_cast<void *>(&stRecord), 0, sizeof stRecord);
  stRecord.eKind = MonitorFileFormat_Measurement;
  StructMonitorMeasurement &stM = stRecord.stMeasurement;
  stM.ulVersion = MEASUREMENT_VERSION;
  stM.tMeasureTime = stResult.tStart;
  // Longer runs are held at the 16-bit maximum: 70000 ms is stored as 65535.
  stM.ulDuration = std::min<quint32>(stResult.uiDurationMs, 65535u);
  stM.ulRecordCfgNr = stJob.stRecordCfg.RecordCfgNr;
  stM.ulSdrNr = stJob.stAssign.SdrNr;
  stM.ulAssignRecordNr = stJob.stAssign.AssignRecordNr;
  stM.ucSdrReceiver = quint8(stResult.iReceiver);
  stM.ucSdrStream = quint8(stResult.iStream);
  stM.sSdrGain = stResult.sGain;
  stM.cTemperature = ZynDriverTemperatureDegrees(stResult.sTemperature);
  stM.ullFreqStart = stResult.ullStartHz;
  stM.ullFreqStop = stResult.ullStopHz;
  stM.ulRecordCfgType = stJob.stRecordCfg.RecordCfgType;
  stM.fExtraLevel = stResult.fExtraLevel;
  stM.sAttenuator = stResult.sAttenuator;
  // Stored in hundredths of a decibel: 1.256 dB becomes 126. NaN and infinities become 0, and 400
  // dB is held at 32767, since converting a value out of range to qint16 would be undefined.
  const double dOffset = std::round(double(stResult.fLevelOffsetDb) * 100.0);
  stM.sLevelOffset = qint16(std::clamp(std::isfinite(dOffset) ? dOffset : 0.0, -32768.0, 32767.0));
  stM.ucSubKind = ucSubKind;
  StructMeasurementSpectrum &stS = stM.stSpectrum;
  // The block is sent as a single segment, numbered from 1, that spans the whole result.
  stS.usSegmentCount = 1;
  stS.usSegmentIndex = 1;
  stS.ullSegmentStart = stResult.ullStartHz;
  stS.ullSegmentStop = stResult.ullStopHz;
  stS.ulFlags = ulMarker | ((stResult.uiFlags & ZYN_RESULT_FLAG_OVERLOAD) ? MEASUREMENT_FLAG_OVERLOAD : 0u);
  const quint32 ulCount = std::min<quint32>(stBlock.uiCount, MEASUREMENT_SPECTRUM_VALUES);
  stS.ulValueCount = ulCount;
  if (ulCount && stBlock.pfValues)
    std::memcpy(stS.afValues, stBlock.pfValues, ulCount * sizeof(float));
}

bool Raw_Build_RecordCfg(const StructRecordJob &stJob, const StructZynSdrDevice &stDevice,
                         const StructMonitorSdrInfo &stSdr, StructZynRecordCfg &stCfg)
{
  // Clears the target before anything is checked. When the function returns false, the device,
  // gain and attenuator fields are already filled, so the caller must go by the return value.
  stCfg = StructZynRecordCfg{};
  stCfg.iVersion = ZYN_RECORD_CFG_VERSION;
  stCfg.iDeviceId = stDevice.iDeviceId;
  Raw_CopyText(stCfg.szDevice, stDevice.szAddress, sizeof stDevice.szAddress);
  stCfg.iReceiver = stJob.stAssign.SdrReceiver;
  stCfg.iStream = stJob.stAssign.SdrStream;
  // The gain is passed on only if the job sets one and the device lists any. Testing for not 0
  // includes a negative count, which Raw_Count treats as a full table.
  const bool bGain = stDevice.iGainCount != 0 && stJob.stAssign.SdrGain != ZYN_VALUE_NONE;
  stCfg.ucGainSet = bGain ? 1 : 0;
  stCfg.sGain = bGain ? stJob.stAssign.SdrGain : ZYN_VALUE_NONE;
  const bool bAttenuator = stDevice.iAttenuatorCount != 0 && stJob.stAssign.sAttenuator != ZYN_VALUE_NONE;
  stCfg.ucAttenuatorSet = bAttenuator ? 1 : 0;
  stCfg.sAttenuator = bAttenuator ? stJob.stAssign.sAttenuator : ZYN_VALUE_NONE;
  stCfg.fLevelOffset = stJob.stAssign.sLevelOffset == ZYN_VALUE_NONE ? 0.0f : float(stJob.stAssign.sLevelOffset);

  const StructMonitorRecordCfg &stRecordCfg = stJob.stRecordCfg;
  qint64 llCentre = 0;
  quint64 ullSpan = 0;
  quint16 usResolution = 0, usPoints = 0;
  quint8 ucDetector = 0;
  if (stRecordCfg.RecordCfgType == RecordCfgType_SpectrumCentre)
  {
    llCentre = stRecordCfg.stCentre.llFreqCentre;
    ullSpan = stRecordCfg.stCentre.ullSpan;
    usResolution = stRecordCfg.stCentre.usResolution;
    usPoints = stRecordCfg.stCentre.usPoints;
    ucDetector = stRecordCfg.stCentre.ucDetector;
  }
  else if (stRecordCfg.RecordCfgType == RecordCfgType_Spectrum)
  {
    const StructRecordCfgRange &stRange = stRecordCfg.stRange;
    // Zero divisors and a stop at or below the start are refused here, before the unsigned
    // subtraction, which would wrap to a huge span.
    if (stRange.usPoints == 0 || stRange.ucBinsPerPoint == 0 || stRange.llFreqStop <= stRange.llFreqStart)
      return false;
    ullSpan = quint64(stRange.llFreqStop) - quint64(stRange.llFreqStart);
    ucDetector = stRange.ucDetector;
    const int iCode = Raw_Find_Resolution(stSdr, ullSpan, stRange.usPoints, stRange.ucBinsPerPoint,
                                          (ucDetector & RECORD_DETECTOR_HDR) != 0);
    if (iCode < 0)
      return false;
    usResolution = quint16(iCode);
    // Half of an odd span is rounded down: 100 to 105 gives span 5 and centre 102.
    llCentre = stRange.llFreqStart + qint64(ullSpan / 2);
    usPoints = stRange.usPoints;
  }
  else
    return false;

  stCfg.iRecordType = 2;
  stCfg.llCentreHz = llCentre;
  stCfg.ullSpanHz = ullSpan;
  stCfg.usResolution = usResolution;
  stCfg.usPoints = usPoints;
  // Duration and measure time are read through stRange for centre jobs too, so a change to the
  // layout of stRange or stCentre must keep this valid. A duration of 0 is passed as 1.
  stCfg.ullDurationMs = stRecordCfg.stRange.ulDuration == 0 ? 1 : stRecordCfg.stRange.ulDuration;
  stCfg.iDetector = Raw_Detector_Mode(ucDetector);
  stCfg.uiMeasureTimeMs = stRecordCfg.stRange.ulMeasureTime;
  return true;
}

QString Raw_Driver_Error_Text(qint32 iCode)
{
  if (iCode == 0)
    return QStringLiteral("Ok");
  return QString::fromLatin1(ZynDriverErrorText(iCode));
}
// Strips all marks at the end, so "failed!!" becomes "failed", while one inside the text stays. An
// empty text ends the loop at once.
QString WithoutEndMark(QString clstrReason)
{
  while (clstrReason.endsWith(QLatin1Char('!')))
    clstrReason.chop(1);
  return clstrReason;
}
} // namespace JobRules
