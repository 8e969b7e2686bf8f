/*
 * Turns job and measurement settings into the one-line texts shown to the user, and frequencies
 * into text for both showing and storing. A job enters through Record_Text_RecordCfg, which reads
 * the fields its type calls for, turns the detector bits into a measurement sub-kind and passes on
 * to the Spectrum, Scan or Other variant. Those put a label in front of a range, carrier or
 * channel suffix, and the frequencies in it all end up in FrequencyText. Nothing is kept between
 * calls: translations are looked up each time, so a text made earlier stays in the language it was
 * made in.
 */
#include "RecordTexts.h"

#include "ShownNumbers.h"

#include <QCoreApplication>

namespace
{
bool IsAbsent(quint64 ullFrequency)
{
  // The sign bit is the whole test, so RECORD_FREQUENCY_NONE (all ones, -1 as signed) is caught
  // along with other negative values that callers cast from signed fields. 0 counts as present.
  return static_cast<qint64>(ullFrequency) < 0;
}

bool IsAbsent(float fResolution)
{
  // Exact comparison with the marker: an infinite or NaN resolution is not absent and does get
  // printed.
  return fResolution == RECORD_RESOLUTION_NONE;
}

// Shown texts follow the language shown; stored ones are written one way.
enum class EnumTextUse
{
  Shown,
  Stored
};

QString FrequencyUnit(int iPower, EnumTextUse eUse)
{
  // The table holds the untranslated literals, and QT_TRANSLATE_NOOP only marks them for the
  // translation tools. The lookup happens on each call, so a static table does not freeze the
  // language.
  static const char *const apszUnits[] = {
      QT_TRANSLATE_NOOP("CVirtualMonitorFileFormat", "GHz"), QT_TRANSLATE_NOOP("CVirtualMonitorFileFormat", "MHz"),
      QT_TRANSLATE_NOOP("CVirtualMonitorFileFormat", "kHz"), QT_TRANSLATE_NOOP("CVirtualMonitorFileFormat", "Hz")};
  // The order must match the table: 9, 6 and 3 pick GHz, MHz and kHz, and every other power falls
  // to Hz.
  const char *pszUnit = apszUnits[iPower == 9 ? 0 : iPower == 6 ? 1 : iPower == 3 ? 2 : 3];
  return eUse == EnumTextUse::Shown ? QCoreApplication::translate("CVirtualMonitorFileFormat", pszUnit)
                                    : QString::fromLatin1(pszUnit);
}

QString DecimalPoint(EnumTextUse eUse)
{
  return eUse == EnumTextUse::Shown ? Shown_DecimalPoint() : QStringLiteral(".");
}

// ".%1" with the fraction's trailing zeros removed; empty for 0.
QString TrimmedFraction(quint64 ullFraction, int iDigits, EnumTextUse eUse)
{
  // Must come before the loop, which would never end for 0 because 0 % 10 stays 0.
  if (ullFraction == 0)
    return QString();
  // The digit count shrinks with each zero removed, so the zeros in front survive the padding. For
  // 446006250 Hz the fraction 6250 of 6 digits becomes 625 of 5, padded to "00625", giving
  // "446.00625MHz".
  while (ullFraction % 10 == 0)
  {
    ullFraction /= 10;
    --iDigits;
  }
  return Record_Text_Arg(DecimalPoint(eUse) + QStringLiteral("%1"), ullFraction, iDigits, 10, QLatin1Char('0'));
}

QString FrequencyText(quint64 ullFrequency, bool bSpace, EnumTextUse eUse)
{
  QString clstrNumber;
  int iPower = 0;
  if (ullFrequency >= 1000000000ull)
  {
    iPower = 9;
    // Above 1 GHz the fraction is written as two zero-padded groups, three MHz digits and then six
    // Hz digits. The first group is also needed when it is 0 but the second is not: 1000000005 Hz
    // gives "1.000" and "000005". An even number of GHz gets no fraction at all.
    const quint64 ullMega = (ullFrequency / 1000000ull) % 1000;
    const quint64 ullRest = ullFrequency % 1000000ull;
    clstrNumber = QString::number(ullFrequency / 1000000000ull);
    // The MHz digits stay untrimmed: "2.400GHz".
    if (ullMega != 0 || ullRest != 0)
      clstrNumber += Record_Text_Arg(DecimalPoint(eUse) + QStringLiteral("%1"), ullMega, 3, 10, QLatin1Char('0'));
    // No decimal point here, since these digits continue the group just written. They are not
    // trimmed either: 2400500000 Hz reads "2.400500000GHz".
    if (ullRest != 0)
      clstrNumber += Record_Text_Arg(QStringLiteral("%1"), ullRest, 6, 10, QLatin1Char('0'));
  }
  else if (ullFrequency >= 1000000ull)
  {
    iPower = 6;
    clstrNumber = QString::number(ullFrequency / 1000000ull) + TrimmedFraction(ullFrequency % 1000000ull, 6, eUse);
  }
  else if (ullFrequency >= 1000ull)
  {
    iPower = 3;
    clstrNumber = QString::number(ullFrequency / 1000ull) + TrimmedFraction(ullFrequency % 1000ull, 3, eUse);
  }
  else
  {
    clstrNumber = QString::number(ullFrequency);
  }
  if (bSpace)
    clstrNumber += QLatin1Char(' ');
  return clstrNumber + FrequencyUnit(iPower, eUse);
}

// Offset of a carrier from its 25 kHz raster point.
QString ChannelOffset(quint64 ullOffset)
{
  // The caller passes the remainder of a division by 25000, so the value is 0 to 24999 Hz. The
  // usual offsets have whole labels of their own to translate; 18750 is named from the raster
  // point above it, hence -6.25.
  switch (ullOffset)
  {
  case 0:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "+0 kHz");
  case 6250:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "+6.25 kHz");
  case 12500:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "+12.5 kHz");
  case 18750:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "-6.25 kHz");
  default:
    break;
  }
  // Whole Hz as kHz with as many decimals as it needs.
  if (ullOffset <= 15625)
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "+%1 kHz")
        .arg(Shown_Number(static_cast<double>(ullOffset) / 1000.0));
  // The cast to signed comes before the subtraction, which would wrap around in unsigned
  // arithmetic. An offset of 20000 gives -5000 Hz, and the number brings its own minus sign, so
  // this template has none.
  const qint64 llBelow = static_cast<qint64>(ullOffset) - 25000;
  return QCoreApplication::translate("CVirtualMonitorFileFormat", "%1 kHz")
      .arg(Shown_Number(static_cast<double>(llBelow) / 1000.0));
}

// " C, Bandwdith: B[, Resolution: RHz]" for the spectrum texts.
QString RangeSuffix(quint64 ullCenter, quint64 ullWidth, float fResolution)
{
  const QString clstrCenter = Record_Text_Frequency(ullCenter, true, false);
  const QString clstrWidth = Record_Text_Frequency(ullWidth, true, false);
  if (IsAbsent(fResolution))
    return QCoreApplication::translate("CVirtualMonitorFileFormat", " %1, Bandwdith: %2").arg(clstrCenter, clstrWidth);
  return QCoreApplication::translate("CVirtualMonitorFileFormat", " %1, Bandwdith: %2, Resolution: %3Hz")
      .arg(clstrCenter, clstrWidth)
      .arg(Shown_Number(static_cast<double>(fResolution)));
}

QString RangeSuffixFromEnds(quint64 ullStart, quint64 ullStop, float fResolution)
{
  // Only the start decides whether there is a range; when it is absent the caller's label stands
  // alone.
  if (IsAbsent(ullStart))
    return QString();
  // The ends may come in either order: 120 MHz to 100 MHz gives the same centre of 110 MHz and
  // width of 20 MHz as the reverse. Adding half the width to the lower end also avoids the
  // overflow that adding both ends could cause.
  const quint64 ullLow = qMin(ullStart, ullStop);
  const quint64 ullWidth = ullStart > ullStop ? ullStart - ullStop : ullStop - ullStart;
  return RangeSuffix(ullLow + ullWidth / 2, ullWidth, fResolution);
}

QString RangeSuffixFromCenter(quint64 ullCenter, quint64 ullSpan, float fResolution)
{
  if (IsAbsent(ullCenter))
    return QString();
  return RangeSuffix(ullCenter, ullSpan, fResolution);
}

QString UnknownKindText(quint8 ucKind, quint64 ullFirst, quint64 ullSecond)
{
  return QCoreApplication::translate("CVirtualMonitorFileFormat", "Unknown: ") + QString::number(ucKind) +
         QStringLiteral(", (") + Record_Text_Frequency(ullFirst, true, false) + QStringLiteral(";") +
         Record_Text_Frequency(ullSecond, true, false) + QStringLiteral(")");
}

QString MeasurementLabel(quint8 ucSubKind)
{
  switch (ucSubKind)
  {
  case MeasurementSubKind_SpectrumAvg:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "Spectrum (avg)");
  case MeasurementSubKind_SpectrumMin:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "Spectrum (min)");
  case MeasurementSubKind_SpectrumMax:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "Spectrum (max)");
  case MeasurementSubKind_SpectrumHdr:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "Spectrum (HDR)");
  case MeasurementSubKind_SpectrumFind:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "Spectrum & Find");
  case MeasurementSubKind_Carrier:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "Carrier");
  case MeasurementSubKind_Tetra:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "TETRA");
  case MeasurementSubKind_Dmr:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "DMR");
  default:
    // Callers check the sub-kind's range first and use UnknownKindText for the rest, so a new
    // sub-kind needs both a case here and a place in their range tests.
    return QString();
  }
}

// Measurement text of the carrier kinds 6 to 8.
QString MeasurementCarrierText(quint8 ucSubKind, quint64 ullFirst)
{
  QString clstrText = MeasurementLabel(ucSubKind);
  if (!IsAbsent(ullFirst))
    clstrText += QCoreApplication::translate("CVirtualMonitorFileFormat", " : %1").arg(Record_Text_Channel(ullFirst));
  return clstrText;
}

// The measurement sub-kind a detector choice gives; 0 without a detector bit.
quint8 DetectorSubKind(quint8 ucDetector)
{
  // The order of the tests is the priority when several bits are set: minimum, then maximum,
  // average and HDR. A job with both the minimum and average bits is described as minimum.
  if (ucDetector & RECORD_DETECTOR_MIN)
    return MeasurementSubKind_SpectrumMin;
  if (ucDetector & RECORD_DETECTOR_MAX)
    return MeasurementSubKind_SpectrumMax;
  if (ucDetector & RECORD_DETECTOR_AVG)
    return MeasurementSubKind_SpectrumAvg;
  if (ucDetector & RECORD_DETECTOR_HDR)
    return MeasurementSubKind_SpectrumHdr;
  return 0;
}

float PresetResolution(quint16 usCode, const StructMonitorSdrInfo *pstSdr)
{
  if (pstSdr == nullptr)
    return RECORD_RESOLUTION_NONE;
  // Bits 4 to 11 are the row and bits 0 to 3 the column, so 0x0025 means row 2, column 5. Both are
  // checked against the table's size before it is read.
  const unsigned uiRow = (usCode >> 4) & 0xFF;
  const unsigned uiColumn = usCode & 0x0F;
  if (uiRow >= SDRINFO_FFTROW_COUNT || uiColumn >= SDRINFO_FFT_COLUMNS)
    return RECORD_RESOLUTION_NONE;
  const StructSdrInfoFftRow &stRow = pstSdr->aFftRow[uiRow];
  // Written as "not greater than 0" so that a NaN entry is refused together with zero and negative
  // ones.
  if (!(stRow.usFlags & SDRINFO_ENTRY_PRESENT) || !(stRow.afResolution[uiColumn] > 0.0f))
    return RECORD_RESOLUTION_NONE;
  return stRow.afResolution[uiColumn];
}
} // namespace

QString Record_Text_Arg(const QString &clstrFormat, quint64 ullValue, int lFieldWidth, int lBase, QChar cFill)
{
  // The typed quint64 parameter fixes which QString::arg overload is used, whatever integer type a
  // caller passes.
  return clstrFormat.arg(ullValue, lFieldWidth, lBase, cFill);
}

QString Record_Text_Frequency(quint64 ullFrequency, bool bFlag, bool bSpace)
{
  Q_UNUSED(bFlag);
  return FrequencyText(ullFrequency, bSpace, EnumTextUse::Shown);
}

QString Record_Text_Frequency_Stored(quint64 ullFrequency, bool bSpace)
{
  return FrequencyText(ullFrequency, bSpace, EnumTextUse::Stored);
}

QString Record_Text_Channel(quint64 ullFrequency)
{
  const quint64 ullMega = (ullFrequency / 1000000ull) % 1000;
  // Adding 6250 before the division moves an offset of 18750 Hz or more up to the next channel, in
  // step with its -6.25 kHz label. 392512500 Hz gives 15700, and modulo 4000 that is channel 3700
  // with an offset of +12.5 kHz. The numbers repeat every 100 MHz (4000 channels of 25 kHz), which
  // is why the MHz part is shown as well.
  const quint64 ullChannel = ((ullFrequency + 6250) / 25000) % 4000;
  return Record_Text_Arg(QCoreApplication::translate("CVirtualMonitorFileFormat", "%1MHz"), ullMega) +
         Record_Text_Arg(QCoreApplication::translate("CVirtualMonitorFileFormat", " CH: %1"), ullChannel) +
         ChannelOffset(ullFrequency % 25000);
}

QString Record_Text_RecordCfg_Spectrum(quint8 ucSubKind, quint64 ullStart, quint64 ullStop, float fResolution)
{
  // These range tests, and the same ones in the Scan variant, rely on the enum's order: the
  // spectrum kinds contiguous from Avg to Find, the carrier kinds from Carrier to Dmr.
  if (ucSubKind >= MeasurementSubKind_SpectrumAvg && ucSubKind <= MeasurementSubKind_SpectrumFind)
    return MeasurementLabel(ucSubKind) + RangeSuffixFromEnds(ullStart, ullStop, fResolution);
  // A carrier has one frequency, so the second value and the resolution are left out of the text.
  if (ucSubKind >= MeasurementSubKind_Carrier && ucSubKind <= MeasurementSubKind_Dmr)
    return MeasurementCarrierText(ucSubKind, ullStart);
  return UnknownKindText(ucSubKind, ullStart, ullStop);
}

QString Record_Text_RecordCfg_Scan(quint8 ucSubKind, quint64 ullCenter, quint64 ullSpan, float fResolution)
{
  if (ucSubKind >= MeasurementSubKind_SpectrumAvg && ucSubKind <= MeasurementSubKind_SpectrumFind)
    return MeasurementLabel(ucSubKind) + RangeSuffixFromCenter(ullCenter, ullSpan, fResolution);
  if (ucSubKind >= MeasurementSubKind_Carrier && ucSubKind <= MeasurementSubKind_Dmr)
    return MeasurementCarrierText(ucSubKind, ullCenter);
  return UnknownKindText(ucSubKind, ullCenter, ullSpan);
}

QString Record_Text_RecordCfg_Other(quint8 ucSubKind, quint64 ullFirst, quint64 ullSecond, float fResolution)
{
  // Takes a text already built by the caller and drops it when the first frequency is absent,
  // leaving the bare label.
  const auto Value = [ullFirst](const QString &clstrText)
  {
    return IsAbsent(ullFirst) ? QString()
                              : QCoreApplication::translate("CVirtualMonitorFileFormat", ": %1").arg(clstrText);
  };
  switch (ucSubKind)
  {
  case 0:
  case RecordCfgType_Stop:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "Stop");
  case RecordCfgType_Spectrum:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "Spectrum") +
           RangeSuffixFromEnds(ullFirst, ullSecond, fResolution);
  case RecordCfgType_Scan:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "Scan carrier") +
           RangeSuffixFromEnds(ullFirst, ullSecond, fResolution);
  case RecordCfgType_Carrier:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "Generic carrier") +
           Value(Record_Text_Frequency(ullFirst, true, false));
  case RecordCfgType_Tetra:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "TETRA") + Value(Record_Text_Channel(ullFirst));
  case RecordCfgType_Dmr:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "DMR") +
           Value(Record_Text_Frequency(ullFirst, true, false));
  case RecordCfgType_SpectrumCentre:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "Spectrum") +
           RangeSuffixFromCenter(ullFirst, ullSecond, fResolution);
  case RecordCfgType_ScanCentre:
    return QCoreApplication::translate("CVirtualMonitorFileFormat", "Scan carrier") +
           RangeSuffixFromCenter(ullFirst, ullSecond, fResolution);
  default:
    return UnknownKindText(ucSubKind, ullFirst, ullSecond);
  }
}

QString Record_Text_RecordCfg(const StructMonitorRecordCfg &stCfg, const StructMonitorSdrInfo *pstSdr)
{
  const quint8 ucType = stCfg.RecordCfgType;
  // The type decides which member of the configuration is read: stRange, stCentre or stCarrier.
  switch (ucType)
  {
  case RecordCfgType_Spectrum:
  case RecordCfgType_Scan:
  {
    // The resolution is the span divided by the number of points: 100 MHz to 120 MHz with 4000
    // points gives 5000 Hz.
    const quint64 ullStart = static_cast<quint64>(stCfg.stRange.llFreqStart);
    const quint64 ullStop = static_cast<quint64>(stCfg.stRange.llFreqStop);
    // A point count of 0 gives an infinite (or NaN) resolution, shown as such.
    const float fResolution =
        static_cast<float>(static_cast<qint64>(ullStop - ullStart)) / static_cast<float>(stCfg.stRange.usPoints);
    const quint8 ucSubKind = DetectorSubKind(stCfg.stRange.ucDetector);
    // Without a detector bit there is no measurement sub-kind, so the job is named by its own type
    // and the resolution is left out.
    if (ucSubKind == 0)
      return Record_Text_RecordCfg_Other(ucType, ullStart, ullStop, RECORD_RESOLUTION_NONE);
    return Record_Text_RecordCfg_Spectrum(ucSubKind, ullStart, ullStop, fResolution);
  }
  case RecordCfgType_SpectrumCentre:
  case RecordCfgType_ScanCentre:
  {
    const quint64 ullCenter = static_cast<quint64>(stCfg.stCentre.llFreqCentre);
    const quint64 ullSpan = stCfg.stCentre.ullSpan;
    const quint8 ucSubKind = DetectorSubKind(stCfg.stCentre.ucDetector);
    if (ucSubKind == 0)
      return Record_Text_RecordCfg_Other(ucType, ullCenter, ullSpan, RECORD_RESOLUTION_NONE);
    // The centre and span form holds a resolution code instead of a point count, so its value has
    // to come from the receiver's table. Without a receiver, or with an entry that is not usable,
    // the text simply has no resolution.
    return Record_Text_RecordCfg_Scan(ucSubKind, ullCenter, ullSpan,
                                      PresetResolution(stCfg.stCentre.usResolution, pstSdr));
  }
  case RecordCfgType_Carrier:
  case RecordCfgType_Tetra:
  case RecordCfgType_Dmr:
    return Record_Text_RecordCfg_Other(ucType, static_cast<quint64>(stCfg.stCarrier.llFrequency), RECORD_FREQUENCY_NONE,
                                       RECORD_RESOLUTION_NONE);
  default:
    // Stop jobs come here too, and their label uses neither frequency.
    return Record_Text_RecordCfg_Other(ucType, RECORD_FREQUENCY_NONE, RECORD_FREQUENCY_NONE, RECORD_RESOLUTION_NONE);
  }
}
