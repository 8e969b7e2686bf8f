/*
 * Turns a receiver's capability record and the texts of the editor into a checked spectrum job,
 * and decides how that job is saved. SelectSdr takes the receiver and its job from the device's
 * items, and NewJob builds a fresh job on that receiver. Check then reads the typed texts, matches
 * a resolution, works out points and segments and writes the working records. On saving, SaveBits
 * compares them with the loaded records and must run before PlanSave, which takes its bits. The
 * functions share no state but StructEditJobData, where the "Loaded" records are the baseline.
 * Resolutions in lists are whole tenths of a hertz; a resolution code holds the table row above
 * the lowest four bits and the column in them.
 */
#include "WidgetEditJobRules.h"

#include "DeviceItems.h"
#include "RecordTexts.h"
#include "ShownNumbers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

// Bandwidths in Hz, from 75 kHz to 10 MHz, offered beside the receiver's own. BuildBandwidthList
// leaves out those close to one the receiver has.
const quint32 s_aulStandard[] = {75000, 100000, 250000, 500000, 1000000, 2000000, 5000000, 10000000};

// A number without unit or separators as the whole text; 0 when unreadable.
double WholeNumber(const QString &clstrText)
{
  bool bOk = false;
  const double dValue = clstrText.trimmed().toDouble(&bOk);
  return bOk && std::isfinite(dValue) ? dValue : 0.0;
}
} // namespace

namespace EditJobRules
{
// Presence and mode are separate flags. An entry may serve both modes, and one that is present but
// marked for neither is not usable.
bool Usable(quint16 usFlags, bool bHdr)
{
  if ((usFlags & SDRINFO_ENTRY_PRESENT) == 0)
    return false;
  return (usFlags & (bHdr ? SDRINFO_ENTRY_HDR : SDRINFO_ENTRY_NO_HDR)) != 0;
}

// One present row with the HDR flag is enough; gains and attenuators are not asked.
bool ReceiverHasHdr(const StructMonitorSdrInfo &stSdr)
{
  for (const StructSdrInfoFftRow &stRow : stSdr.aFftRow)
    if ((stRow.usFlags & SDRINFO_ENTRY_PRESENT) != 0 && (stRow.usFlags & SDRINFO_ENTRY_HDR) != 0)
      return true;
  return false;
}

// Tells whether there is a gain to set at all in this mode. Where there is none, Check ignores the
// gain text and stores VALUE_NONE.
bool GainUsable(const StructMonitorSdrInfo &stSdr, bool bHdr)
{
  for (const StructSdrInfoGain &stGain : stSdr.aGain)
    if (Usable(stGain.usFlags, bHdr))
      return true;
  return false;
}

bool AttenuatorUsable(const StructMonitorSdrInfo &stSdr, bool bHdr)
{
  for (const StructSdrInfoAttenuator &stAtt : stSdr.aAttenuator)
    if (Usable(stAtt.usFlags, bHdr))
      return true;
  return false;
}

bool CodeValid(const StructMonitorSdrInfo &stSdr, quint16 usCode)
{
  // Code 0x23 means row 2, column 3. A code may come from a stored record and hold any 16-bit
  // value, so row and column are checked before they index the tables.
  const unsigned uRow = usCode >> 4, uColumn = usCode & 0x0F;
  if (uRow >= SDRINFO_FFTROW_COUNT || uColumn >= SDRINFO_FFT_COLUMNS)
    return false;
  const StructSdrInfoFftRow &stRow = stSdr.aFftRow[uRow];
  return (stRow.usFlags & SDRINFO_ENTRY_PRESENT) != 0 && stRow.afResolution[uColumn] > 0.0f;
}

// 0 stands for an invalid code, which lets a caller test the result instead of checking the code
// beforehand.
float CodeResolution(const StructMonitorSdrInfo &stSdr, quint16 usCode)
{
  return CodeValid(stSdr, usCode) ? stSdr.aFftRow[usCode >> 4].afResolution[usCode & 0x0F] : 0.0f;
}

// Works through the items once; if a kind occurs more than once, the last one counts. The device
// number stays 0 unless receiver information with a number was among them, so 0 means that no
// receiver is selected.
void SelectSdr(StructEditJobData &stData, quint32 ulDeviceNr)
{
  stData.ulDeviceNr = 0;
  stData.stAssign = {};
  stData.stSdr = {};
  stData.stRecordCfg = {};
  for (const StructMonitorFileFormat &stItem : std::as_const(stData.clItems))
  {
    switch (stItem.eKind)
    {
    case MonitorFileFormat_Header:
      stData.stHeader = stItem.stHeader;
      break;
    case MonitorFileFormat_RecordCfg:
      // Two copies are kept: the loaded one stays as the baseline for ChangeBits and PlanSave, the
      // other one is edited.
      stData.stRecordCfgLoaded = stItem.stRecordCfg;
      stData.stRecordCfg = stData.stRecordCfgLoaded;
      break;
    case MonitorFileFormat_SdrInfo:
      stData.stSdr = stItem.stSdrInfo;
      break;
    case MonitorFileFormat_AssignRecord:
    {
      stData.stAssignLoaded = stItem.stAssignRecord;
      stData.stAssign = stData.stAssignLoaded;
      // The schedule and level settings have no boxes of their own in the check's input; they
      // travel in stExtra until FillAssign and SaveBits put them back.
      ExtraFromAssign(stData.stExtra, stData.stAssign);
      break;
    }
    default:
      break;
    }
  }
  if (stData.stSdr.SdrNr != 0)
    stData.ulDeviceNr = ulDeviceNr;
}

void ExtraFromAssign(StructEditJobExtra &stExtra, const StructMonitorAssignRecord &stAssign)
{
  stExtra.ucReceiver = stAssign.SdrReceiver;
  stExtra.ucStream = stAssign.SdrStream;
  stExtra.sInsertionLoss = stAssign.sLevelOffset;
  stExtra.ucRunType = stAssign.ucRunType;
  // One assignment has one priority, which goes to the first place; the rest is cleared so that
  // nothing remains from the job before.
  std::memset(stExtra.aucPriority, 0, sizeof(stExtra.aucPriority));
  stExtra.aucPriority[0] = stAssign.ucPriority;
  stExtra.llOffset = stAssign.tPeriodOffset;
  stExtra.llInterval = stAssign.tPeriod;
}

void FillAssign(StructEditJobData &stData, qint16 sGain, qint16 sAttenuator)
{
  // Built from zero, so a field not set here, such as the period, is 0. The number and the time of
  // adding come from the loaded job, so that a change keeps its identity.
  StructMonitorAssignRecord stA{};
  stA.ulVersion = 1;
  stA.AssignRecordNr = stData.stAssignLoaded.AssignRecordNr;
  stA.AddTime = stData.stAssignLoaded.AddTime;
  stA.LocationNr = stData.stHeader.LocationNr;
  stA.RecordCfgNr = stData.stRecordCfg.RecordCfgNr;
  stA.SdrNr = stData.stSdr.SdrNr;
  stA.SdrReceiver = stData.stExtra.ucReceiver;
  stA.SdrStream = stData.stExtra.ucStream;
  stA.sLevelOffset = stData.stExtra.sInsertionLoss;
  stA.SdrGain = sGain;
  stA.sAttenuator = sAttenuator;
  // A plain loop without priority serves while the edit is being measured. SaveBits replaces it
  // with the schedule in stExtra when one is set there.
  stA.ucRunType = AssignRunType_Loop;
  stA.ucPriority = 0;
  stData.stAssign = stA;
}

// Picks out the two settings the editor does not show, from whichever form the record has. The HDR
// bit is masked out because the mode is a choice of its own; a job with that bit alone therefore
// gives detector 0.
StructJobKept KeptSettings(const StructMonitorRecordCfg &stCfg)
{
  StructJobKept stKept;
  switch (stCfg.RecordCfgType)
  {
  case RecordCfgType_Spectrum:
  case RecordCfgType_Scan:
    stKept.ucDetector = stCfg.stRange.ucDetector & quint8(~RECORD_DETECTOR_HDR);
    stKept.ulDuration = stCfg.stRange.ulDuration;
    break;
  case RecordCfgType_SpectrumCentre:
  case RecordCfgType_ScanCentre:
    stKept.ucDetector = stCfg.stCentre.ucDetector & quint8(~RECORD_DETECTOR_HDR);
    stKept.ulDuration = stCfg.stCentre.ulDuration;
    break;
  default:
    break;
  }
  return stKept;
}

// HDR mode replaces the detectors. Otherwise minimum, maximum and average bits are kept as they
// are, and a record with none of them gets maximum, so the result is not 0.
quint8 DetectorFor(quint8 ucKept, bool bHdr)
{
  if (bHdr)
    return RECORD_DETECTOR_HDR;
  const quint8 ucDetector = ucKept & quint8(RECORD_DETECTOR_MIN | RECORD_DETECTOR_MAX | RECORD_DETECTOR_AVG);
  return ucDetector != 0 ? ucDetector : RECORD_DETECTOR_MAX;
}

StructMonitorRecordCfg SavedRecord(const StructEditJobData &stData)
{
  const StructMonitorRecordCfg &stWork = stData.stRecordCfg;
  const StructMonitorRecordCfg &stLoaded = stData.stRecordCfgLoaded;
  // The editor works in centre form. A job loaded in another form is translated back to that form
  // here, so that an edit does not change its kind where this can be avoided.
  if (stWork.RecordCfgType != RecordCfgType_SpectrumCentre)
    return stWork;
  StructMonitorRecordCfg stSaved = stWork;
  switch (stLoaded.RecordCfgType)
  {
  case RecordCfgType_ScanCentre:
    // Both centre forms share the same fields, so changing the type is enough.
    stSaved.RecordCfgType = RecordCfgType_ScanCentre;
    return stSaved;
  case RecordCfgType_Spectrum:
  case RecordCfgType_Scan:
    break;
  default:
    return stWork;
  }
  // Start and stop form: the same span, the resolution as a point count
  // over the loaded divisor. A point count the form cannot hold, or one
  // that would not lead back to the resolution, keeps the centre form.
  const StructRecordCfgCentre &stC = stWork.stCentre;
  const StructRecordCfgRange &stL = stLoaded.stRange;
  const float fRes = CodeResolution(stData.stSdr, stC.usResolution);
  const quint8 ucDivisor = stL.ucBinsPerPoint != 0 ? stL.ucBinsPerPoint : 1;
  // Written as a negated comparison so that a resolution that is not a number is turned away too.
  // A centre below half the span would start under 0 Hz: 4 MHz with a span of 10 MHz would begin
  // at -1 MHz.
  if (!(fRes > 0.0f) || stC.ullSpan == 0 || stC.llFreqCentre < qint64(stC.ullSpan / 2))
    return stWork;
  // A span of 1 MHz at 100 Hz gives 10000 points, or 2500 with a divisor of 4.
  const double dPoints = double(stC.ullSpan) / double(fRes) / double(ucDivisor);
  // Unchanged span and a loaded count that still gives this resolution: kept.
  const quint64 ullLoadedSpan = stL.llFreqStop > stL.llFreqStart ? quint64(stL.llFreqStop - stL.llFreqStart) : 0;
  long lPoints = std::lround(dPoints);
  // The loaded count may differ from the computed one by half a percent, at 2500 points by 12.
  // Keeping it avoids reporting a change the operator did not make.
  if (ullLoadedSpan == stC.ullSpan && stL.usPoints != 0 && std::fabs(double(stL.usPoints) - dPoints) <= dPoints / 200.0)
    lPoints = stL.usPoints;
  // The count must fit 16 bits, and rounding must not shift the resolution by more than half a
  // percent: 10.4 points would become 10, which is too far off, so the centre form stays.
  if (lPoints <= 0 || lPoints > 65535 || std::fabs(double(lPoints) - dPoints) > dPoints / 200.0)
    return stWork;
  stSaved.RecordCfgType = stLoaded.RecordCfgType;
  StructRecordCfgRange stR{};
  stR.llFreqStart = stC.llFreqCentre - qint64(stC.ullSpan / 2);
  // Stop is start plus the full span, not centre plus half of it, so an odd span keeps its width:
  // 5 Hz around 100 gives 98 to 103.
  stR.llFreqStop = stR.llFreqStart + qint64(stC.ullSpan);
  stR.ulDuration = stC.ulDuration;
  stR.ulMeasureTime = stL.ulMeasureTime != 0 ? stL.ulMeasureTime : stC.ulMeasureTime;
  stR.usPoints = quint16(lPoints);
  stR.ucDetector = stC.ucDetector;
  stR.ucBinsPerPoint = ucDivisor;
  stSaved.stRange = stR;
  // More points than one spectrum of that form holds: the recorder would
  // refuse it by its own rule before the receiver's driver is asked; the
  // centre form measures them in segments, where the driver can.
  if (!RecordCfgRules::Check_RecordCfg(stSaved).isEmpty())
    return stWork;
  return stSaved;
}

quint32 SavedPoints(const StructEditJobData &stData)
{
  // The count the recorder hands the receiver's driver is the record's own.
  const StructMonitorRecordCfg stSaved = SavedRecord(stData);
  switch (stSaved.RecordCfgType)
  {
  case RecordCfgType_Spectrum:
  case RecordCfgType_Scan:
    // In the start and stop form the record stores points already divided, so they are multiplied
    // back. A divisor of 0 counts as 1.
    return quint32(stSaved.stRange.usPoints) * qMax<quint32>(1, stSaved.stRange.ucBinsPerPoint);
  case RecordCfgType_SpectrumCentre:
  case RecordCfgType_ScanCentre:
    return stSaved.stCentre.usPoints;
  default:
    return 0;
  }
}

void NewJob(StructEditJobData &stData, qint64 tNowMs)
{
  // A new job has no loaded form. Setting it to the centre form lets SavedRecord return the job as
  // it stands.
  stData.stRecordCfgLoaded.RecordCfgType = RecordCfgType_SpectrumCentre;
  StructMonitorRecordCfg &stCfg = stData.stRecordCfg;
  stCfg = {};
  stCfg.ulVersion = 1;
  stCfg.tCfgTime = tNowMs;
  CopyUtf8(stCfg.szName, sizeof(stCfg.szName), QStringLiteral("No name"));
  stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;

  const qint64 llTarget = 10000000;
  quint64 ullSpan = 0;
  quint16 usCode = 0;
  for (unsigned i = 0; i < SDRINFO_FFTROW_COUNT; ++i)
  {
    const StructSdrInfoFftRow &stRow = stData.stSdr.aFftRow[i];
    const float fSpan = stRow.fMaxSpan;
    // The first row without a span ends the table.
    if (!(fSpan > 0.0f))
      break;
    // Looks for the span nearest to 10 MHz, and the choice can only grow from row to row. With 2,
    // 8 and 20 MHz it takes 2, then 8, and refuses 20, whose distance of 10 exceeds 2. With 8 and
    // 12 MHz both are 2 away and the wider one wins.
    const bool bConsidered = fSpan < float(llTarget) || ullSpan == 0 ||
                             std::llabs(std::llround(fSpan) - llTarget) <= std::llabs(qint64(ullSpan) - llTarget);
    if (!bConsidered || !(double(fSpan) > double(ullSpan)))
      continue;
    ullSpan = quint64(fSpan);
    unsigned uBest = 0;
    float fBest = 0.0f;
    for (unsigned c = 0; c < SDRINFO_FFT_COLUMNS; ++c)
    {
      const float fRes = stRow.afResolution[c];
      if (!(fRes > 0.0f))
        break;
      // Within the chosen row the finest resolution is taken. The first column that is not
      // positive ends the row.
      if (fBest == 0.0f || fRes < fBest)
      {
        fBest = fRes;
        uBest = c;
      }
    }
    // Span and code are set together, so the code belongs to the row that gave the span. Without a
    // usable row both stay 0.
    usCode = quint16(i << 4 | uBest);
  }
  stCfg.stCentre.ullSpan = ullSpan;
  stCfg.stCentre.usResolution = usCode;
  stCfg.stCentre.ulDuration = 1;
  stCfg.stCentre.ulMeasureTime = 100;
  stCfg.stCentre.ucDetector = RECORD_DETECTOR_MAX;
  stCfg.stCentre.usPoints = 0;

  const StructSdrInfoRange *pstRange = nullptr;
  quint64 ullCentre = 0;
  // The centre is still 0 at this point. When the search fails but names a range, the centre it
  // returns with that range is taken; otherwise the field stays 0.
  if (!Record_Find_FrequencyRange(stCfg, stData.stSdr, &pstRange, &ullCentre) && pstRange != nullptr)
    stCfg.stCentre.llFreqCentre = qint64(ullCentre);

  FillAssign(stData, VALUE_NONE, VALUE_NONE);
  // FillAssign has just copied the number and time of the loaded job, so they are overwritten
  // after it and not before. PlanSave takes a number of 0 for a new job.
  stData.stAssign.AssignRecordNr = 0;
  stData.stAssign.AddTime = tNowMs;
  stData.stAssign.RecordCfgNr = 0;
  stData.stAssign.sLevelOffset = 0;
}

// Bit 0 of iModes admits rows for normal mode, bit 1 rows for HDR. Both lists are rebuilt from
// nothing and end up in ascending order.
void BuildBandwidthList(StructEditJobData &stData, quint32 ulBandwidth, int iModes)
{
  stData.clResolutions.clear();
  stData.clBandwidths.clear();
  for (const StructSdrInfoFftRow &stRow : stData.stSdr.aFftRow)
  {
    if (!(stRow.fMaxSpan > 0.0f))
      break;
    const bool bTaken = ((iModes & 2) != 0 && (stRow.usFlags & SDRINFO_ENTRY_HDR) != 0) ||
                        ((iModes & 1) != 0 && (stRow.usFlags & SDRINFO_ENTRY_NO_HDR) != 0);
    if (!bTaken)
      continue;
    StructBandwidthEntry stEntry;
    for (const float fRes : stRow.afResolution)
    {
      // Tenths of a hertz as integers can be compared exactly: 12.5 Hz becomes 125. Unused columns
      // give 0 and are left out.
      const long lTenths = std::lroundf(fRes * 10.0f);
      if (lTenths > 0)
        stEntry.clResolutions.append(quint32(lTenths));
    }
    std::sort(stEntry.clResolutions.begin(), stEntry.clResolutions.end());
    stEntry.ulBandwidth = quint32(std::lroundf(stRow.fMaxSpan));
    stEntry.fromReceiver = true;
    // The common list holds each resolution once, although several rows may offer it; the row's
    // own list remains complete for ReceiverFits.
    for (const quint32 ulRes : std::as_const(stEntry.clResolutions))
      if (!stData.clResolutions.contains(ulRes))
        stData.clResolutions.append(ulRes);
    stData.clBandwidths.append(stEntry);
  }
  // When the mode yields no resolution, the list is built again for both modes, so that the boxes
  // are not empty. Mode 3 does not enter here, which ends the recursion after one step.
  if (stData.clResolutions.isEmpty() && iModes != 3)
  {
    BuildBandwidthList(stData, ulBandwidth, 3);
    return;
  }
  std::sort(stData.clResolutions.begin(), stData.clResolutions.end());

  QList<quint32> clStandard(std::begin(s_aulStandard), std::end(s_aulStandard));
  // The bandwidth in use joins the candidates, so that the box can show it even if it is neither
  // standard nor one of the receiver's.
  if (ulBandwidth != 0 && !clStandard.contains(ulBandwidth))
    clStandard.append(ulBandwidth);
  for (const quint32 b : std::as_const(clStandard))
  {
    bool bSkip = false;
    for (const StructBandwidthEntry &stE : std::as_const(stData.clBandwidths))
    {
      const quint32 e = stE.ulBandwidth;
      // A candidate within a fifth of an entry already listed is dropped: 12 MHz covers 9.6 to
      // 14.4 MHz and so removes 10 MHz. The bandwidth in use is dropped for an exact equal only,
      // since otherwise it could vanish from its own list.
      if (b == ulBandwidth ? e == b : (e - e / 5 <= b && b <= e + e / 5))
      {
        bSkip = true;
        break;
      }
    }
    if (!bSkip)
      stData.clBandwidths.append({{}, b, false});
  }
  // The sort is stable so that rows with the same bandwidth stay in the receiver's order.
  std::stable_sort(stData.clBandwidths.begin(), stData.clBandwidths.end(),
                   [](const StructBandwidthEntry &a, const StructBandwidthEntry &b)
                   { return a.ulBandwidth < b.ulBandwidth; });
}

// True when one row of the receiver covers the whole bandwidth at exactly this resolution. Added
// standard bandwidths do not count, as they say nothing about the receiver.
static bool ReceiverFits(const StructEditJobData &stData, quint32 ulBandwidth, quint32 ulResolution)
{
  for (const StructBandwidthEntry &stE : stData.clBandwidths)
    if (stE.fromReceiver && stE.clResolutions.contains(ulResolution) && stE.ulBandwidth >= ulBandwidth)
      return true;
  return false;
}

// A bandwidth is not marked unusable here: what one row cannot cover is shown as segmented.
EnumEditJobIcon BandwidthIcon(const StructEditJobData &stData, quint32 ulBandwidth, quint32 ulResolution)
{
  return ReceiverFits(stData, ulBandwidth, ulResolution) ? EditJobIcon_Fits : EditJobIcon_Segmented;
}

// Without bShowAll the list holds just the resolutions that one receiver row can measure in a
// single span; with it, the others appear too, marked by icon.
QList<QPair<quint32, EnumEditJobIcon>> FftItems(const StructEditJobData &stData, quint32 ulBandwidth, bool bShowAll)
{
  QList<QPair<quint32, EnumEditJobIcon>> clOut;
  for (const quint32 d : stData.clResolutions)
  {
    const float fHz = float(d) / 10.0f;
    // Leaves out 1 Hz and finer, and with that keeps a zero from the division below.
    if (!(fHz > 1.0f))
      continue;
    const float fPoints = float(ulBandwidth) / fHz;
    EnumEditJobIcon eIcon;
    // The point limits come before the receiver's rows: 1 MHz at 100 Hz needs 10000 points, and if
    // the maximum is lower the resolution is unusable even where a row would cover it.
    if (fPoints < float(stData.ulMinPoints) || fPoints > float(stData.ulMaxPoints))
      eIcon = EditJobIcon_Unusable;
    else if (ReceiverFits(stData, ulBandwidth, d))
      eIcon = EditJobIcon_Fits;
    else
      eIcon = bShowAll ? EditJobIcon_Segmented : EditJobIcon_Unusable;
    if (bShowAll || eIcon == EditJobIcon_Fits)
      clOut.append({d, eIcon});
  }
  return clOut;
}

QString FftText(quint32 ulResolution)
{
  // Whole hertz are shown without a decimal: 1000 gives "100 Hz", 125 gives 12.5 with one decimal.
  if (ulResolution % 10 == 0)
    return QCoreApplication::translate("QWidgetEditJob", "%1 Hz").arg(ulResolution / 10);
  return QCoreApplication::translate("QWidgetEditJob", "%1 Hz").arg(Shown_Number(ulResolution / 10.0, 'f', 1));
}

int NearestIndex(const QList<quint32> &clValues, quint32 ulValue)
{
  int iBest = -1;
  quint64 ullBest = 0;
  for (int i = 0; i < clValues.size(); ++i)
  {
    // The values are unsigned, so the smaller is taken from the larger; the other order would wrap
    // to a huge distance.
    const quint64 ullDistance = clValues[i] > ulValue ? clValues[i] - ulValue : ulValue - clValues[i];
    // Of two equally near values the first wins: 150 between 100 and 200 picks 100. An empty list
    // returns -1.
    if (iBest < 0 || ullDistance < ullBest)
    {
      iBest = i;
      ullBest = ullDistance;
    }
  }
  return iBest;
}

quint16 MatchResolution(const StructMonitorSdrInfo &stSdr, quint32 ulBandwidth, quint32 ulResolution, bool bHdr)
{
  // The flag in the first row speaks for the whole receiver: with it, a wide band may be joined
  // from several steps, so rows narrower than the bandwidth remain candidates.
  const bool bJoin = (stSdr.aFftRow[0].usFlags & SDRINFO_FFT_JOIN_STEPS) != 0;
  quint16 usCode = CODE_NONE;
  float fChosen = 0.0f;
  for (unsigned j = 0; j < SDRINFO_FFTROW_COUNT; ++j)
  {
    const StructSdrInfoFftRow &stRow = stSdr.aFftRow[j];
    // An absent row ends the table, while a row that merely lacks the mode is skipped further
    // down.
    if ((stRow.usFlags & SDRINFO_ENTRY_PRESENT) == 0)
      break;
    if (!Usable(stRow.usFlags, bHdr))
      continue;
    if (!bJoin && std::llround(stRow.fMaxSpan) < qint64(ulBandwidth))
      continue;
    int iMatch = -1;
    for (unsigned k = 0; k < SDRINFO_FFT_COLUMNS; ++k)
    {
      const long lN = std::lroundf(stRow.afResolution[k] * 10.0f);
      if (lN <= 0)
        break;
      const quint32 n = quint32(lN);
      // One percent of tolerance either way: a column of 100 Hz, which is 1000 tenths, accepts 990
      // to 1010. The first fitting column of a row is used.
      if (n - n / 100 <= ulResolution && ulResolution <= n + n / 100)
      {
        iMatch = int(k);
        break;
      }
    }
    if (iMatch < 0)
      continue;
    const float O = stRow.fMaxSpan;
    const float B = float(ulBandwidth);
    // Prefers the narrowest row that covers the bandwidth, else the widest there is. For 5 MHz and
    // rows of 2, 20 and 10 MHz: 2 is taken first, 20 replaces it because 2 is too narrow, then 10
    // replaces 20 because it still covers 5.
    if (usCode == CODE_NONE || (fChosen < O && fChosen < B) || (O < fChosen && B <= O))
    {
      usCode = quint16(j << 4 | unsigned(iMatch));
      fChosen = O;
    }
  }
  return usCode;
}

// One block is meant to hold up to 4096 points, so longer ones are divided evenly. The resolution
// must be positive; Check passes one that MatchResolution has accepted.
quint32 Points(quint32 ulBandwidth, float fResolution, float fMaxSpan, quint32 *pulPointSegments)
{
  float fQ = float(ulBandwidth) / fResolution;
  quint32 ulSegments = 1;
  if (fQ >= 4096.5f)
  {
    // 1 MHz at 100 Hz needs 10000 points: 10000 / 4096 is 2.44, which gives 3 parts of 3333.3
    // points.
    ulSegments = quint32(fQ / 4096.0f) + 1;
    fQ /= float(ulSegments);
  }
  quint32 ulPoints = quint32(fQ);
  // A remainder that shows in the first decimal adds a point, so 3333.3 becomes 3334. This is left
  // out at the limit of 4096 or when the extra point would reach beyond the row's span.
  if (std::lroundf(fQ * 10.0f) != long(ulPoints) * 10 && ulPoints < 4096 &&
      !(float(ulPoints + 1) * fResolution > fMaxSpan))
    ++ulPoints;
  if (pulPointSegments != nullptr)
    *pulPointSegments = ulSegments;
  return ulPoints;
}

bool Segments(quint32 ulBandwidth, float fResolution, quint32 ulPoints, quint32 ulPointSegments,
              const StructSdrInfoFftRow &stRow, quint32 *pulSegments, quint32 *pulTimeMs)
{
  // Works out how many tunings cover the bandwidth and how long they take. One tuning covers no
  // more than the row's span, even where the points would reach further.
  const float fCovered = std::min(float(ulPoints) * fResolution * float(ulPointSegments), stRow.fMaxSpan);
  // The covered span is cut to whole resolution steps, since a part of a step cannot be measured.
  const long lZ = std::lroundf(float(int(fCovered / fResolution)) * fResolution);
  // With nothing covered the division below has no divisor. The outputs are then left untouched,
  // so the caller must look at the result first.
  if (lZ <= 0)
    return false;
  // Rounds up, but forgives a rest smaller than one step. With 400 kHz per tuning at 100 Hz, 1 MHz
  // gives 1399900 / 400000, so 3 tunings, and 800050 Hz still gives 2.
  const qint64 llN = (qint64(ulBandwidth) + lZ - std::lroundf(fResolution)) / lZ;
  const quint32 ulSegments = quint32(std::max<qint64>(llN, 1));
  // A block time of 0 stands for 100 ms. There is one retuning less than tunings: 3 blocks of 100
  // ms with 5 ms between them take 310 ms.
  const quint32 ulBlock = stRow.ucBlockMs == 0 ? 100u : stRow.ucBlockMs;
  *pulSegments = ulSegments;
  *pulTimeMs = ulSegments * ulBlock + (ulSegments - 1) * stRow.usRetuneMs;
  return true;
}

long RoundToStep(long lGain, int iStep)
{
  // Steps of 0 and 1 need no rounding, and the early return keeps a 0 out of the modulo. With a
  // step of 10, a gain of 14 becomes 10 and 15 becomes 20.
  if (iStep <= 1)
    return lGain;
  const long lRest = lGain % iStep;
  return lGain - lRest + (lRest >= iStep / 2 ? iStep : 0);
}

QList<int> GainValues(const StructMonitorSdrInfo &stSdr, bool bHdr)
{
  QList<int> clOut;
  for (const StructSdrInfoGain &stGain : stSdr.aGain)
  {
    if (!Usable(stGain.usFlags, bHdr))
      continue;
    // The limits are sorted first, so an entry with its two limits swapped still gives a list.
    const int iLo = std::min(stGain.sMin, stGain.sMax), iHi = std::max(stGain.sMin, stGain.sMax);
    const int iStep = stGain.sStep > 1 ? stGain.sStep : 1;
    // The step is at least 1, so the loop advances, and the cap applies to the whole list and not
    // to one entry. A range of 0 to 30 with step 10 gives 0, 10, 20, 30.
    for (int v = iLo; v <= iHi && clOut.size() < GAIN_ITEMS_MAX; v += iStep)
      clOut.append(v);
  }
  return clOut;
}

// Returns hertz, and 0 for a text that cannot be read. "12.5 MHz" is split at the point: 12 * 1e6,
// then digit 5 at a place value of 1e5, together 12500000.
double ParseFrequency(const QString &clstrText, const QLocale &clLocale)
{
  // "Hz" has to stand last, because it is part of the other three units and would match them with
  // a factor of 1.
  static const struct
  {
    const char *pszUnit;
    double dFactor;
  } s_aUnits[] = {{"GHz", 1e9}, {"MHz", 1e6}, {"kHz", 1e3}, {"Hz", 1.0}};
  QString clstrNumber = clstrText.trimmed();
  double dFactor = 1.0;
  for (const auto &stUnit : s_aUnits)
  {
    const int iAt = clstrNumber.indexOf(QLatin1String(stUnit.pszUnit), 0, Qt::CaseInsensitive);
    if (iAt >= 0)
    {
      dFactor = stUnit.dFactor;
      // A text that starts with its unit has no number before it. It is left whole and then fails
      // to read as a number.
      if (iAt > 0)
        clstrNumber = clstrNumber.left(iAt);
      break;
    }
  }
  clstrNumber = clstrNumber.trimmed();
  double dSign = 1.0;
  if (clstrNumber.startsWith(QLatin1Char('-')))
  {
    dSign = -1.0;
    clstrNumber = clstrNumber.mid(1);
  }
  // The mark further right is the decimal one: in "1,234.5" it is the point, in "1.234,5" the
  // comma. With several points the last one decides.
  const int iComma = clstrNumber.indexOf(QLatin1Char(','));
  const int iDot = clstrNumber.lastIndexOf(QLatin1Char('.'));
  int iSep = -1;
  if (iDot >= 0 && (iComma < 0 || iComma < iDot))
    iSep = iDot;
  else
    iSep = iComma;
  const QString clstrGroup = clLocale.groupSeparator();
  if (iSep >= 0 && !clstrGroup.isEmpty())
  {
    const int iGroup = clstrNumber.lastIndexOf(clstrGroup);
    // The locale's group sign also counts as the decimal mark when it stands last. With a comma as
    // group sign, "1,234" is read as 1.234.
    if (iGroup >= iSep)
      iSep = iGroup;
  }
  if (iSep < 0)
    return dSign * WholeNumber(clstrNumber) * dFactor;

  QString clstrInt = clstrNumber.left(iSep);
  // What remains before the decimal mark can only be grouping and is removed, because WholeNumber
  // accepts no separators.
  clstrInt.remove(QLatin1Char('.'));
  clstrInt.remove(QLatin1Char(','));
  if (!clstrGroup.isEmpty())
    clstrInt.remove(clstrGroup);
  double dValue = clstrInt.isEmpty() ? 0.0 : WholeNumber(clstrInt) * dFactor;
  double dPlace = dFactor / 10.0;
  const QString clstrFraction = clstrNumber.mid(iSep + 1);
  // The fraction is added digit by digit in hertz, which leaves the decimal sign and the locale
  // out of it. A blank ends the number.
  for (const QChar c : clstrFraction)
  {
    if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
      break;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value. Such a character makes the whole text unreadable, not just the fraction.
    if (!c.isDigit() || c.unicode() > 127)
      return 0.0;
    // Places below a tenth of a millihertz no longer matter and end the loop. Characters after
    // that point are not examined.
    if (dPlace < 0.0001)
      break;
    dValue += double(c.unicode() - '0') * dPlace;
    dPlace /= 10.0;
  }
  return dSign * dValue;
}

// Resembles ParseFrequency, but a failure returns DECIBEL_NONE, since 0 dB is a valid value.
double ParseDecibel(const QString &clstrText, bool *pbUnitSeen, const QLocale &clLocale)
{
  QString clstrNumber = clstrText.trimmed();
  const int iUnit = clstrNumber.indexOf(QLatin1String("dB"), 0, Qt::CaseInsensitive);
  if (iUnit >= 0)
  {
    // The flag is set when the unit is found and is otherwise not touched, so the caller has to
    // start it at false.
    if (pbUnitSeen != nullptr)
      *pbUnitSeen = true;
    if (iUnit > 0)
      clstrNumber = clstrNumber.left(iUnit);
  }
  clstrNumber = clstrNumber.trimmed();
  double dSign = 1.0;
  if (clstrNumber.startsWith(QLatin1Char('-')))
  {
    dSign = -1.0;
    clstrNumber = clstrNumber.mid(1);
  }
  const int iComma = clstrNumber.indexOf(QLatin1Char(','));
  const int iDot = clstrNumber.indexOf(QLatin1Char('.'));
  int iSep;
  if (iDot >= 0 && (iComma < 0 || iComma < iDot))
    iSep = iDot;
  else if (iComma >= 0)
    iSep = iComma;
  else
    iSep = clLocale.groupSeparator().isEmpty() ? -1 : clstrNumber.indexOf(clLocale.groupSeparator());
  bool bOk = false;
  if (iSep < 0)
  {
    const double dValue = clstrNumber.toDouble(&bOk);
    return bOk && std::isfinite(dValue) ? dSign * dValue : DECIBEL_NONE;
  }
  const QString clstrInt = clstrNumber.left(iSep);
  double dValue = 0.0;
  // An empty whole part counts as 0, so ".5" gives 0.5.
  if (!clstrInt.isEmpty())
  {
    dValue = clstrInt.toDouble(&bOk);
    if (!bOk || !std::isfinite(dValue))
      return DECIBEL_NONE;
  }
  // Exactly one fractional digit counts.
  const QString clstrFraction = clstrNumber.mid(iSep + 1);
  bool bDigit = false;
  for (const QChar c : clstrFraction)
  {
    if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
      break;
    if (!c.isDigit() || c.unicode() > 127)
      return DECIBEL_NONE;
    // Later digits are still checked but not added, without rounding: "3.27" gives 3.2.
    if (!bDigit)
      dValue += double(c.unicode() - '0') / 10.0;
    bDigit = true;
  }
  return dSign * dValue;
}

// Works in two stages. The texts are read first and their errors collected, so the operator sees
// them together; only when there are none is the combination tried against the receiver. The
// records in stData are replaced only by a complete result, so a failed check leaves the last good
// job in place.
StructEditJobCheck Check(StructEditJobData &stData, const StructEditJobInput &stIn, const QLocale &clLocale)
{
  StructEditJobCheck stOut;
  if (!stData.bValid)
    return stOut;
  QStringList clMessages;
  const StructMonitorSdrInfo &stSdr = stData.stSdr;
  const bool bHdr = stIn.bHdr;

  if (!stIn.bResolutionOk)
    clMessages << QCoreApplication::translate("QWidgetEditJob", "Error in Spectral resolution");
  const quint32 ulRes = stIn.ulResolution;

  // Typed values are checked before any conversion: a huge, negative or not
  // finite number must not wrap into a plausible one.
  const double dBandwidth = std::round(ParseFrequency(stIn.clstrBandwidth, clLocale));
  quint32 ulBandwidth = 0;
  // 0 is refused as well, because the parser returns it for unreadable text. The upper limit is
  // the largest 32-bit value, about 4.29 GHz.
  if (!std::isfinite(dBandwidth) || dBandwidth <= 0.0 || dBandwidth > 4294967295.0)
  {
    clMessages << QCoreApplication::translate("QWidgetEditJob", "Invalid Bandwidth");
    stOut.ulError |= EditJobBox_Bandwidth;
  }
  else
    ulBandwidth = quint32(dBandwidth);
  stOut.ulBandwidth = ulBandwidth;

  const double dCentre = ParseFrequency(stIn.clstrCentre, clLocale);
  quint64 ullCentre = 0;
  // As a double this limit becomes 2 to the power of 64, the first value too large for the
  // conversion; hence less-than and not less-or-equal.
  const bool bCentreNumber = std::isfinite(dCentre) && dCentre >= 0.0 && dCentre < 18446744073709551615.0;
  if (bCentreNumber)
    ullCentre = quint64(dCentre);
  // The field's own error counts even if the text can be parsed here, since the spin box then
  // still holds its previous value.
  if (!bCentreNumber || stIn.bCentreInError || ullCentre < stIn.ullCentreMin || ullCentre > stIn.ullCentreMax)
  {
    clMessages << QCoreApplication::translate("QWidgetEditJob", "Invalid center frequency!\n%1 to %2")
                      .arg(Record_Text_Frequency(stIn.ullCentreMin, true, false),
                           Record_Text_Frequency(stIn.ullCentreMax, true, false));
    stOut.ulError |= EditJobBox_Centre;
  }

  qint16 sGain = VALUE_NONE;
  // A kept gain is passed on unread and without a range test, because the box cannot show it and
  // its text would say something else.
  if (GainUsable(stSdr, bHdr) && stIn.bGainKept)
    sGain = stIn.sGainKept;
  else if (GainUsable(stSdr, bHdr))
  {
    const double dGain = ParseDecibel(stIn.clstrGain, nullptr, clLocale);
    // The size limit comes before the rounding to an integer, so that the conversion cannot
    // overflow.
    if (dGain == DECIBEL_NONE || !(std::fabs(dGain) < 1e6))
    {
      clMessages << QCoreApplication::translate("QWidgetEditJob", "Invalid gain!");
      stOut.ulError |= EditJobBox_Gain;
    }
    else
    {
      const long lTyped = std::lround(dGain);
      bool bTaken = false;
      for (const StructSdrInfoGain &stGain : stSdr.aGain)
      {
        if (!Usable(stGain.usFlags, bHdr))
          continue;
        // Rounding comes before the range test, so the value tested is the one stored. Typing 14
        // with an entry of 0 to 30 and step 10 stores 10; the first entry that fits wins.
        const long lE = RoundToStep(lTyped, stGain.sStep);
        if (stGain.sMin <= lE && lE <= stGain.sMax)
        {
          sGain = qint16(lE);
          bTaken = true;
          break;
        }
      }
      if (!bTaken)
      {
        clMessages << QCoreApplication::translate("QWidgetEditJob", "Gain not in range");
        stOut.ulError |= EditJobBox_Gain;
      }
    }
  }

  qint16 sAttenuator = VALUE_NONE;
  // Follows the same rule as the gain: a kept attenuation bypasses its text, and a receiver
  // without a usable attenuator leaves VALUE_NONE.
  if (AttenuatorUsable(stSdr, bHdr) && stIn.bAttenuatorKept)
    sAttenuator = stIn.sAttenuatorKept;
  else if (AttenuatorUsable(stSdr, bHdr))
  {
    const double dAtt = ParseDecibel(stIn.clstrAttenuator, nullptr, clLocale);
    if (dAtt == DECIBEL_NONE || !(std::fabs(dAtt) < 1e6))
    {
      clMessages << QCoreApplication::translate("QWidgetEditJob", "Invalid attenuation value!");
      stOut.ulError |= EditJobBox_Attenuator;
    }
    else
    {
      const quint8 ucWanted = quint8(std::lround(dAtt));
      bool bTaken = false;
      for (const StructSdrInfoAttenuator &stAtt : stSdr.aAttenuator)
      {
        if (Usable(stAtt.usFlags, bHdr) && stAtt.ucAttenuation == ucWanted)
        {
          sAttenuator = stAtt.ucAttenuation;
          bTaken = true;
          break;
        }
      }
      if (!bTaken)
      {
        clMessages << QCoreApplication::translate("QWidgetEditJob", "Value of the attenuator not in the range!");
        stOut.ulError |= EditJobBox_Attenuator;
      }
    }
  }

  if (clMessages.isEmpty())
  {
    // The lists are rebuilt for the bandwidth just typed, so that it is offered in them and the
    // resolutions match the mode.
    BuildBandwidthList(stData, ulBandwidth, bHdr ? 2 : 1);
    const quint16 usCode = MatchResolution(stSdr, ulBandwidth, ulRes, bHdr);
    stOut.usCode = usCode;
    bool bComplete = false;
    QString clstrFailure;
    if (usCode != CODE_NONE)
    {
      const StructSdrInfoFftRow &stRow = stSdr.aFftRow[usCode >> 4];
      const float fRes = stRow.afResolution[usCode & 0x0F];
      quint32 ulPointSegments = 1;
      const quint32 ulPoints = Points(ulBandwidth, fRes, stRow.fMaxSpan, &ulPointSegments);
      stOut.ulPoints = ulPoints;
      quint32 ulSegments = 0, ulTime = 0;
      // This failure gets its own text with the permitted range. A missing resolution or a failed
      // segment calculation leaves the text empty and receives the general one further down.
      if (ulPoints < stData.ulMinPoints || ulPoints > stData.ulMaxPoints)
        clstrFailure =
            QCoreApplication::translate("QWidgetEditJob", "Ratio of bandwidth to FFT\nMeasurement points: %1 (%2-%3)")
                .arg(ulPoints)
                .arg(stData.ulMinPoints)
                .arg(stData.ulMaxPoints);
      else if (Segments(ulBandwidth, fRes, ulPoints, ulPointSegments, stRow, &ulSegments, &ulTime))
      {
        bComplete = true;
        // What the editor does not show stays as the job has it: its
        // detector and its averaging count.
        StructJobKept stKept = KeptSettings(stData.stRecordCfg);
        // In HDR mode the edit holds no detector: the job's own comes back
        // when the mode is switched off again.
        if (stKept.ucDetector == 0 && stData.stRecordCfgLoaded.RecordCfgNr == stData.stRecordCfg.RecordCfgNr)
          stKept.ucDetector = KeptSettings(stData.stRecordCfgLoaded).ucDetector;
        // The record is put together from zero, with number, time and name of the loaded job, so
        // that PlanSave can still recognise it as that job.
        StructMonitorRecordCfg stCfg{};
        stCfg.ulVersion = 1;
        stCfg.RecordCfgNr = stData.stRecordCfgLoaded.RecordCfgNr;
        stCfg.tCfgTime = stData.stRecordCfgLoaded.tCfgTime;
        std::memcpy(stCfg.szName, stData.stRecordCfgLoaded.szName, sizeof(stCfg.szName));
        // The stored name may fill its field to the last byte; this guarantees an end to the text.
        stCfg.szName[sizeof(stCfg.szName) - 1] = 0;
        stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
        stCfg.stCentre.llFreqCentre = qint64(ullCentre);
        stCfg.stCentre.ullSpan = ulBandwidth;
        stCfg.stCentre.ulDuration = stKept.ulDuration;
        stCfg.stCentre.ulMeasureTime = stRow.ucBlockMs == 0 ? 100u : stRow.ucBlockMs;
        stCfg.stCentre.usResolution = usCode;
        stCfg.stCentre.ucDetector = DetectorFor(stKept.ucDetector, bHdr);
        stCfg.stCentre.usPoints = quint16(ulPoints);
        // Nothing the editor shows changed: the job keeps its own point
        // count and segment time too.
        const StructMonitorRecordCfg &stBase = stData.stRecordCfg;
        // Compares with the working record as it was before this check, so it has to come before
        // the assignment below. Any difference in centre, span, resolution or detector makes the
        // newly computed values count.
        if ((stBase.RecordCfgType == RecordCfgType_SpectrumCentre ||
             stBase.RecordCfgType == RecordCfgType_ScanCentre) &&
            stBase.stCentre.llFreqCentre == stCfg.stCentre.llFreqCentre &&
            stBase.stCentre.ullSpan == stCfg.stCentre.ullSpan &&
            stBase.stCentre.usResolution == stCfg.stCentre.usResolution &&
            stBase.stCentre.ucDetector == stCfg.stCentre.ucDetector)
        {
          stCfg.stCentre.usPoints = stBase.stCentre.usPoints;
          stCfg.stCentre.ulMeasureTime = stBase.stCentre.ulMeasureTime;
        }
        // The order matters: FillAssign takes the record number from the record stored here, and
        // SavedPoints derives its count from it for the message.
        stData.stRecordCfg = stCfg;
        FillAssign(stData, sGain, sAttenuator);
        stOut.clstrMessage =
            QCoreApplication::translate("QWidgetEditJob", "Measurement points: %1").arg(SavedPoints(stData)) +
            QStringLiteral(",\n") +
            QCoreApplication::translate("QWidgetEditJob", "SDR bandwidth: %1")
                .arg(Record_Text_Frequency(quint64(std::llround(stRow.fMaxSpan)), true, true)) +
            QStringLiteral(",\n") +
            QCoreApplication::translate("QWidgetEditJob", "Segmentation %1, Time: %2 ms").arg(ulSegments).arg(ulTime);
      }
    }
    if (clstrFailure.isEmpty() && !bComplete)
      clstrFailure = QCoreApplication::translate("QWidgetEditJob", "Unknown FFT\nFFT Resolution: %1")
                         .arg(Shown_Number(ulRes / 10.0));
    if (!bComplete)
    {
      clMessages << clstrFailure;
      // Marked as warnings and not as errors: both boxes can be read, it is their combination that
      // the receiver cannot do.
      stOut.ulWarning |= EditJobBox_Bandwidth | EditJobBox_Fft;
    }
    stOut.bComplete = bComplete;
  }
  // A complete check has left no messages, so its summary survives; otherwise the collected errors
  // take its place.
  if (!clMessages.isEmpty())
    stOut.clstrMessage =
        QCoreApplication::translate("QWidgetEditJob", "%1: %2")
            .arg(QCoreApplication::translate("QWidgetEditJob", "Error"), clMessages.join(QStringLiteral(",\n")));
  return stOut;
}

// Bit 1 means that the measurement itself differs, bit 2 that gain, attenuation or level offset
// do. The name is left to PlanSave and the schedule to SaveBits.
quint32 ChangeBits(const StructEditJobData &stData)
{
  quint32 ulBits = 0;
  const StructMonitorRecordCfg &a = stData.stRecordCfg, &b = stData.stRecordCfgLoaded;
  // The fields are compared only between equal types, since each form has its own set. Different
  // or unknown types count as changed.
  if (a.RecordCfgType != b.RecordCfgType)
    ulBits |= 1;
  else if (a.RecordCfgType == RecordCfgType_Spectrum || a.RecordCfgType == RecordCfgType_Scan)
  {
    if (a.stRange.llFreqStart != b.stRange.llFreqStart || a.stRange.llFreqStop != b.stRange.llFreqStop ||
        a.stRange.ulDuration != b.stRange.ulDuration || a.stRange.ulMeasureTime != b.stRange.ulMeasureTime ||
        a.stRange.usPoints != b.stRange.usPoints || a.stRange.ucDetector != b.stRange.ucDetector ||
        a.stRange.ucBinsPerPoint != b.stRange.ucBinsPerPoint)
      ulBits |= 1;
  }
  else if (a.RecordCfgType == RecordCfgType_SpectrumCentre || a.RecordCfgType == RecordCfgType_ScanCentre)
  {
    if (a.stCentre.llFreqCentre != b.stCentre.llFreqCentre || a.stCentre.ullSpan != b.stCentre.ullSpan ||
        a.stCentre.ulDuration != b.stCentre.ulDuration || a.stCentre.ulMeasureTime != b.stCentre.ulMeasureTime ||
        a.stCentre.usResolution != b.stCentre.usResolution || a.stCentre.ucDetector != b.stCentre.ucDetector ||
        a.stCentre.usPoints != b.stCentre.usPoints)
      ulBits |= 1;
  }
  else
    ulBits |= 1;
  const StructMonitorAssignRecord &x = stData.stAssign, &y = stData.stAssignLoaded;
  if (x.SdrGain != y.SdrGain || x.sAttenuator != y.sAttenuator || x.sLevelOffset != y.sLevelOffset)
    ulBits |= 2;
  return ulBits;
}

// Does more than compare: it also writes the schedule from stExtra into the working assignment,
// which until then holds FillAssign's plain loop.
quint32 SaveBits(StructEditJobData &stData)
{
  quint32 ulBits = ChangeBits(stData);
  StructMonitorAssignRecord &a = stData.stAssign;
  const StructMonitorAssignRecord &l = stData.stAssignLoaded;
  const StructEditJobExtra &x = stData.stExtra;
  if (x.ucRunType != 0)
  {
    a.ucRunType = x.ucRunType;
    a.ucPriority = x.aucPriority[0];
    a.tPeriodOffset = x.llOffset;
    a.tPeriod = x.llInterval;
  }
  const quint8 ucType = a.ucRunType & AssignRunType_ScheduleMask;
  const quint8 ucLoadedType = l.ucRunType & AssignRunType_ScheduleMask;
  // Whether a job is frozen is taken from the loaded job and not from the edit, so saving does not
  // thaw it.
  const quint8 ucFrozen = l.ucRunType & AssignRunType_Frozen;
  a.ucRunType = quint8(ucType | ucFrozen);
  if (l.ulVersion == 0) // a new job: there is nothing to compare with
    return ulBits;
  // Another kind of schedule sets bit 1, which makes PlanSave replace the job. Changes within the
  // same kind set bit 2 and alter it in place.
  if (ucType != ucLoadedType)
    ulBits |= 1;
  else if (ucType == AssignRunType_Periodic)
  {
    // Period and offset matter for a periodic job only; a loop is compared by its priority alone.
    if (a.tPeriod != l.tPeriod || a.tPeriodOffset != l.tPeriodOffset || a.ucPriority != l.ucPriority)
      ulBits |= 2;
  }
  else if (ucType == AssignRunType_Loop)
  {
    if (a.ucPriority != l.ucPriority)
      ulBits |= 2;
  }
  else
  {
    // Any other kind runs in a loop.
    a.ucRunType = quint8(AssignRunType_Loop | ucFrozen);
    a.ucPriority = 0;
    if (a.ucPriority != l.ucPriority)
      ulBits |= 2;
  }
  return ulBits;
}

StructEditJobSave PlanSave(StructEditJobData &stData, quint32 ulBits, const QString &clstrName)
{
  StructEditJobSave stPlan;
  StructMonitorAssignRecord &a = stData.stAssign;
  StructMonitorRecordCfg &r = stData.stRecordCfg;
  char szName[sizeof(r.szName)];
  // The new name is cut to the field's size before the comparison, as the stored one was. A long
  // name would otherwise differ from itself at every save.
  CopyUtf8(szName, int(sizeof(szName)), clstrName);
  if (a.AssignRecordNr != 0 && r.RecordCfgNr != 0)
  {
    // Nothing to do: the plan is returned with its defaults and the records stay untouched.
    if (ulBits == 0 && std::strncmp(szName, stData.stRecordCfgLoaded.szName, sizeof(szName)) == 0)
      return stPlan;
    if ((ulBits & 1) != 0)
    {
      // The old number is noted before it is cleared. With both numbers at 0 the job is then
      // planned as a new one that takes the place of the old.
      stPlan.ulReplaceAssignNr = a.AssignRecordNr;
      r.RecordCfgNr = 0;
      a.RecordCfgNr = 0;
      a.AssignRecordNr = 0;
    }
  }
  std::memcpy(r.szName, szName, sizeof(szName));
  // A missing number in either record makes it a new job, whether it was new from the start or had
  // its numbers cleared above.
  stPlan.eAction = (a.AssignRecordNr == 0 || r.RecordCfgNr == 0) ? EditJobSave_New : EditJobSave_Change;
  return stPlan;
}

// Finds a range and a centre to fall back on. The reference points into stSdr and lives no longer
// than that record.
const StructSdrInfoRange &FallbackRange(const StructMonitorSdrInfo &stSdr, quint64 *pullCentre)
{
  const StructSdrInfoRange *pstRange = nullptr;
  for (const StructSdrInfoRange &stRange : stSdr.aRange)
    if (Usable(stRange.usFlags, false))
    {
      pstRange = &stRange;
      break;
    }
  // The choice goes in three steps: the first range usable without HDR, else the last one present,
  // as this loop has no break, else the first entry of the table. There is thus a range to return
  // in every case.
  if (!pstRange)
    for (const StructSdrInfoRange &stRange : stSdr.aRange)
      if ((stRange.usFlags & SDRINFO_ENTRY_PRESENT) != 0)
        pstRange = &stRange;
  if (!pstRange)
    pstRange = &stSdr.aRange[0];
  const quint64 ullLow = quint64(pstRange->ulStartKHz), ullHigh = quint64(pstRange->ulStopKHz);
  // Half the width is added to the lower limit; 20000 to 6000000 kHz gives 3010000. If the upper
  // limit is not above the lower one, the lower one is the centre.
  quint64 ullCentreKHz = ullHigh > ullLow ? ullLow + (ullHigh - ullLow) / 2 : ullLow;
  const quint64 ullGapLow = pstRange->ulGapStartKHz, ullGapHigh = pstRange->ulGapStopKHz;
  if (ullGapLow != 0 && ullGapHigh != 0 && ullCentreKHz >= ullGapLow && ullCentreKHz <= ullGapHigh)
  {
    // The wider part beside the gap, centred.
    if (ullGapLow > ullLow && (ullGapLow - ullLow >= ullHigh - std::min(ullHigh, ullGapHigh)))
      ullCentreKHz = ullLow + (ullGapLow - ullLow) / 2;
    else if (ullHigh > ullGapHigh)
      ullCentreKHz = ullGapHigh + (ullHigh - ullGapHigh) / 2;
  }
  if (pullCentre)
    *pullCentre = ullCentreKHz * 1000;
  return *pstRange;
}

// Copies as much as fits and fills the rest with zeros, so the result is terminated and leaves no
// old bytes behind. With a size of 0 nothing is written, not even the end mark.
void CopyUtf8(char *pszOut, int iSize, const QString &clstrText)
{
  if (iSize <= 0)
    return;
  const QByteArray clUtf8 = clstrText.toUtf8();
  int iLength = std::min<int>(clUtf8.size(), iSize - 1);
  // Back off continuation bytes so no character is cut in half.
  if (iLength < clUtf8.size())
    while (iLength > 0 && (quint8(clUtf8[iLength]) & 0xC0) == 0x80)
      --iLength;
  std::memcpy(pszOut, clUtf8.constData(), size_t(iLength));
  std::memset(pszOut + iLength, 0, size_t(iSize - iLength));
}
namespace
{
// Names of the stored jobs on receiver ulSdrNr; bPaused: only those the
// recorder reports as paused for a temporary job.
QStringList ReceiverJobNames(const QList<StructMonitorFileFormat> &clItems, quint32 ulSdrNr, bool bPaused)
{
  // Two passes, because a job's name stands in its record and its receiver in the assignment.
  // Collecting the numbers first makes the order of the items irrelevant.
  QList<quint32> clRecordNrs;
  for (const StructMonitorFileFormat &stItem : clItems)
  {
    if (stItem.eKind != MonitorFileFormat_AssignRecord)
      continue;
    const StructMonitorAssignRecord &stAssign = stItem.stAssignRecord;
    // The editor's own temporary job is left out, as it is not a stored one.
    if (stAssign.SdrNr != ulSdrNr || stAssign.AssignRecordNr == MONITOR_NR_TEMPORARY)
      continue;
    if (bPaused && !DeviceItems::Is_PausedForEditor(stAssign))
      continue;
    clRecordNrs.append(stAssign.RecordCfgNr);
  }
  QStringList clstrlNames;
  for (const StructMonitorFileFormat &stItem : clItems)
    if (stItem.eKind == MonitorFileFormat_RecordCfg && clRecordNrs.contains(stItem.stRecordCfg.RecordCfgNr))
    {
      // The length is limited to the field, because a name that fills it has no end mark.
      const QString clstrName = QString::fromUtf8(
          stItem.stRecordCfg.szName, int(qstrnlen(stItem.stRecordCfg.szName, sizeof stItem.stRecordCfg.szName)));
      // Jobs that share a name or a record are listed once.
      if (!clstrlNames.contains(clstrName))
        clstrlNames.append(clstrName);
    }
  return clstrlNames;
}
} // namespace

QStringList PausedJobs(const QList<StructMonitorFileFormat> &clItems, quint32 ulSdrNr)
{
  return ReceiverJobNames(clItems, ulSdrNr, true);
}

// Names the stored jobs of the receiver whether they are paused at the moment or not.
QStringList PausableJobs(const QList<StructMonitorFileFormat> &clItems, quint32 ulSdrNr)
{
  return ReceiverJobNames(clItems, ulSdrNr, false);
}

QString PausedNotice(const QStringList &clstrlJobs)
{
  // No jobs give an empty text and not a sentence with a gap in it, so a caller can test the
  // result for being empty.
  if (clstrlJobs.isEmpty())
    return QString();
  return QCoreApplication::translate("QWidgetEditJob", "Recording of %1 is paused while the editor is open.")
      .arg(clstrlJobs.join(QStringLiteral(", ")));
}

QString RefusedNotice()
{
  return QCoreApplication::translate("QWidgetEditJob", "The recorder refuses to measure these settings.");
}
} // namespace EditJobRules
