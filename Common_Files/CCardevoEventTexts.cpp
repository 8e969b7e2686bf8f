// The event builders: the values of each event type in the record's data
// area and its summary text, and the time text all summaries begin with.
// The texts are stored, not shown: they do not follow the language.
#include "CCardevoEvent.h"
#include "RecordTexts.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Event texts go into files and onto the link: written one way, in English
// with "." as the decimal point, whatever language the program runs in.
QString Stored(const char *pszText)
{
  // Decoded as UTF-8, which the degree sign of the temperature text needs. Nothing here goes
  // through tr(), so a summary reads the same in every program language.
  return QString::fromUtf8(pszText);
}

// Packs values little-endian into the 32-byte event data area.
class CEventData
{
public:
  void I16(qint16 sValue) { Put(quint16(sValue), 2); }
  void U16(quint16 usValue) { Put(usValue, 2); }
  void I32(qint32 lValue) { Put(quint32(lValue), 4); }
  void U32(quint32 ulValue) { Put(ulValue, 4); }
  void U64(quint64 ullValue) { Put(ullValue, 8); }
  void U8(quint8 ucValue) { Put(ucValue, 1); }

  // Builds each word by shifts, so the result does not depend on the byte order of the machine:
  // byte 8 * uiWord + k lands in bits 8 * k and up. After I16(-5) as the first value the bytes are
  // FB FF, and the low 16 bits of aullData[0] are 0xFFFB. All four words are overwritten, and
  // bytes nobody packed come out as zero.
  void Store(uint64_t (&aullData)[4]) const
  {
    for (unsigned uiWord = 0; uiWord < 4; ++uiWord)
    {
      uint64_t ullWord = 0;
      for (unsigned k = 0; k < 8; ++k)
        ullWord |= uint64_t(m_aucBytes[8 * uiWord + k]) << (8 * k);
      aullData[uiWord] = ullWord;
    }
  }

private:
  // Appends the low uiBytes bytes at the current position, without padding or alignment, so the
  // order of the calls in a builder is the layout of its event type. Reordering or inserting a
  // call moves every value behind it for whoever reads the data area.
  void Put(quint64 ullValue, unsigned uiBytes)
  {
    // Q_ASSERT is compiled out of release builds, so each builder has to keep its own sum within
    // 32 bytes.
    Q_ASSERT(m_uiPos + uiBytes <= sizeof(m_aucBytes));
    for (unsigned k = 0; k < uiBytes; ++k)
      m_aucBytes[m_uiPos++] = quint8(ullValue >> (8 * k));
  }

  quint8 m_aucBytes[32] = {};
  // Next free byte. It only grows, so one object packs one event.
  unsigned m_uiPos = 0;
};

constexpr double EVENT_DB_MIN = -167.0;
constexpr double EVENT_DB_MAX = 87.0;

// Mean of a linear sum in dB, whole and clamped; no value without values.
qint16 AverageDb(float fSum, qint32 lCount)
{
  // Has to come before the division. EVENT_VALUE_NONE tells "nothing measured" apart from a very
  // low level.
  if (lCount <= 0)
    return EVENT_VALUE_NONE;
  // The mean is taken over the linear values and turned into dB afterwards; averaging dB values
  // would give another result. The reference is 0.001: a sum of 0.002 over 2 values has the mean
  // 0.001, which gives the ratio 1 and so 0 dB.
  const double dMean = double(fSum) / lCount / 0.001;
  // Written as a negation so that NaN is caught along with zero and negative means, none of which
  // has a usable logarithm.
  if (!(dMean > 0.0))
    return qint16(EVENT_DB_MIN);
  // The clamp comes before the rounding, so even an infinite mean ends at 87 and the cast to 16
  // bits cannot overflow. A ratio of 0.001 gives -30.
  return qint16(std::lround(std::clamp(10.0 * std::log10(dMean), EVENT_DB_MIN, EVENT_DB_MAX)));
}

qint16 AverageTemperature(const StructEventValuesTemperature &stValues)
{
  if (stValues.lCount <= 0)
    return EVENT_VALUE_NONE;
  // Integer division cuts towards zero, unlike the rounding in AverageDb: a sum of 50 over 3
  // values gives 16, and -50 gives -16.
  return qint16(std::clamp<qint32>(stValues.lSum / stValues.lCount, -32768, 32767));
}

qint16 Count16(qint32 lCount)
{
  // Saturates instead of wrapping. With 40000 values the data area holds 32767, while the summary
  // text, made from the full lCount, still says 40000.
  return qint16(std::clamp<qint32>(lCount, -32768, 32767));
}

QString Number(qint64 llValue)
{
  return QString::number(llValue);
}

// One value of a single measurement (pszOne), or average, minimum and maximum
// of several (pszMany).
QString ValuesText(bool bSingle, const char *pszOne, const char *pszMany, qint16 sAverage, qint16 sMin, qint16 sMax)
{
  // The single form shows sMin and ignores the other two values. Callers choose it for lCount < 2,
  // so a count of zero takes this way too.
  if (bSingle)
    return Stored(pszOne).arg(Number(sMin));
  return Stored(pszMany).arg(Number(sAverage), Number(sMin), Number(sMax));
}

QString FrequencyText(quint64 ullFrequency)
{
  return Record_Text_Frequency_Stored(ullFrequency);
}
} // namespace

QString CCardevoEvent::Raw_TimeText(qint64 tStart, qint64 tEnd)
{
  // Both times are read as UTC, so the text and the same-day test below do not depend on the time
  // zone of the machine.
  const QDateTime clStart = QDateTime::fromMSecsSinceEpoch(tStart, Qt::UTC);
  const QDateTime clEnd = QDateTime::fromMSecsSinceEpoch(tEnd, Qt::UTC);
  const QString clstrFull = Stored("yyyy-MM-dd hh:mm:ss");
  // Compares milliseconds although the text shows whole seconds: a start and an end 400 ms apart
  // within one second give "From ... to ..." with the same time twice.
  if (tStart == tEnd)
    return Stored("At %1").arg(clStart.toString(clstrFull));
  // The end drops its date only within one UTC day. From 23:59:50 to 00:00:10 crosses midnight and
  // takes the full form below.
  if (clStart.date() == clEnd.date())
    return Stored("From %1 to %2").arg(clStart.toString(clstrFull), clEnd.toString(Stored("hh:mm:ss")));
  return Stored("From %1 to %2").arg(clStart.toString(clstrFull), clEnd.toString(clstrFull));
}

QByteArray CCardevoEvent::Raw_TextBytes(const QString &clstrText)
{
  QByteArray clText = clstrText.toUtf8();
  // One byte less than the field, kept for the terminating zero.
  constexpr qsizetype iMax = qsizetype(MONITOR_TEXT_VARIABLE) - 1;
  if (clText.size() > iMax)
  {
    qsizetype iCut = iMax;
    // clText.at(iCut) is the first byte to be dropped. If it is a UTF-8 continuation byte
    // (10xxxxxx), the cut would split a character, so it moves back to that character's lead byte.
    // With the degree sign (C2 B0) and B0 at iMax, the cut moves to C2 and both bytes go.
    while (iCut > 0 && (quint8(clText.at(iCut)) & 0xC0) == 0x80)
      --iCut;
    clText.truncate(iCut);
  }
  return clText;
}

void CCardevoEvent::Raw_StoreText(const QString &clstrText)
{
  const QByteArray clText = Raw_TextBytes(clstrText);
  char *pszText = m_stRecord.stEvent.szEventText;
  // Clears the whole field first: this supplies the terminating zero, and no rest of an earlier,
  // longer text stays behind the new one.
  std::memset(pszText, 0, MONITOR_TEXT_VARIABLE);
  std::memcpy(pszText, clText.constData(), size_t(clText.size()));
}

void CCardevoEvent::Raw_TemperatureText(StructEventWatch &stWatch)
{
  // Comes first because the start and end times used in the text are read back from m_stRecord.
  // The other builders keep the same order: fill the record, add data and text, push last.
  Raw_EventToRecord(stWatch);
  const StructEventValuesTemperature &stValues = stWatch.stCollected.stAggregate.stTemperature;
  const qint16 sAverage = AverageTemperature(stValues);
  // Layout: minimum at byte 0, maximum at 2, average at 4, count at 6, duration at 8; bytes 12 to
  // 31 stay zero. LevelData uses the same one.
  CEventData clData;
  clData.I16(stValues.sMin);
  clData.I16(stValues.sMax);
  clData.I16(sAverage);
  clData.I16(Count16(stValues.lCount));
  clData.I32(stValues.lDuration);
  clData.Store(m_stRecord.stEvent.aullEventData);

  const StructMonitorEvent &stEvent = m_stRecord.stEvent;
  QString clstrText = Stored("Temperature: %1").arg(Raw_TimeText(stEvent.tEventStart, stEvent.tEventEnd));
  clstrText += Stored(", number %1 (%2[ms])").arg(Number(stValues.lCount), Number(stValues.lDuration));
  clstrText +=
      ValuesText(stValues.lCount < 2, ", level %1", ", Avg/Min/Max: %1/%2/%3", sAverage, stValues.sMin, stValues.sMax);
  // Added behind both forms of ValuesText, whose temperature patterns carry no unit, unlike the dB
  // patterns.
  clstrText += Stored("\u00B0C");
  Raw_StoreText(clstrText);
  Raw_PushEvent(stWatch);
}

void CCardevoEvent::Raw_GpsLostText(StructEventWatch &stWatch)
{
  Raw_EventToRecord(stWatch);
  const StructMonitorEvent &stEvent = m_stRecord.stEvent;
  QString clstrText = Stored("GPS signal lost: %1").arg(Raw_TimeText(stEvent.tEventStart, stEvent.tEventEnd));
  // This builder packs no values of its own; the repeat count appears in the text only when it
  // says more than "once".
  if (stEvent.ulEventRepeat > 1)
    clstrText += Stored(", number %1").arg(Number(stEvent.ulEventRepeat));
  Raw_StoreText(clstrText);
  Raw_PushEvent(stWatch);
}

namespace
{
// Noise and power share their values and text; only the title differs.
QString LevelText(const StructEventValuesLevel &stValues, qint16 sAverage)
{
  // Starts with a comma because it is appended directly to the title and time text.
  return Stored(", number %1 (%2[ms])").arg(Number(stValues.lCount), Number(stValues.lDuration)) +
         ValuesText(stValues.lCount < 2, ", level %1 dB", ", Avg/Min/Max: %1/%2/%3dB", sAverage, stValues.sMin,
                    stValues.sMax);
}

void LevelData(const StructEventValuesLevel &stValues, qint16 sAverage, uint64_t (&aullData)[4])
{
  CEventData clData;
  clData.I16(stValues.sMin);
  clData.I16(stValues.sMax);
  clData.I16(sAverage);
  clData.I16(Count16(stValues.lCount));
  clData.I32(stValues.lDuration);
  clData.Store(aullData);
}
} // namespace

void CCardevoEvent::Raw_LevelText(StructEventWatch &stWatch, const char *pszTitle)
{
  Raw_EventToRecord(stWatch);
  const StructEventValuesLevel &stValues = stWatch.stCollected.stAggregate.stLevel;
  const qint16 sAverage = AverageDb(stValues.fSum, stValues.lCount);
  LevelData(stValues, sAverage, m_stRecord.stEvent.aullEventData);
  const StructMonitorEvent &stEvent = m_stRecord.stEvent;
  // pszTitle must contain %1, or the time text has no place to go.
  Raw_StoreText(Stored(pszTitle).arg(Raw_TimeText(stEvent.tEventStart, stEvent.tEventEnd)) +
                LevelText(stValues, sAverage));
  Raw_PushEvent(stWatch);
}

void CCardevoEvent::Raw_SnrText(StructEventWatch &stWatch)
{
  Raw_EventToRecord(stWatch);
  const StructEventValuesSnr &stValues = stWatch.stCollected.stAggregate.stSnr;
  // All three averages divide by the same lCount.
  const qint16 sChannelAverage = AverageDb(stValues.fChannelSum, stValues.lCount);
  const qint16 sLeftAverage = AverageDb(stValues.fLeftSum, stValues.lCount);
  const qint16 sRightAverage = AverageDb(stValues.fRightSum, stValues.lCount);
  // All three parts are packed whatever ulParts says, so the offsets stay fixed: levels and count
  // in bytes 0 to 19, duration at 20, and the low byte of ulParts at 24. A reader needs that last
  // byte to know which parts the text mentions.
  CEventData clData;
  clData.I16(stValues.sChannelMin);
  clData.I16(stValues.sChannelMax);
  clData.I16(stValues.sLeftMin);
  clData.I16(stValues.sLeftMax);
  clData.I16(stValues.sRightMin);
  clData.I16(stValues.sRightMax);
  clData.I16(sChannelAverage);
  clData.I16(sLeftAverage);
  clData.I16(sRightAverage);
  clData.I16(Count16(stValues.lCount));
  clData.I32(stValues.lDuration);
  clData.U8(quint8(stValues.ulParts));
  clData.Store(m_stRecord.stEvent.aullEventData);

  const StructMonitorEvent &stEvent = m_stRecord.stEvent;
  QString clstrText = Stored("SNR level: %1").arg(Raw_TimeText(stEvent.tEventStart, stEvent.tEventEnd));
  clstrText += Stored(", number %1 (%2[ms])").arg(Number(stValues.lCount), Number(stValues.lDuration));
  const bool bSingle = stValues.lCount < 2;
  if (stValues.ulParts & EVENT_SNR_CHANNEL)
    clstrText += ValuesText(bSingle, ",CH: level %1 dB", ",CH: Avg/Min/Max: %1/%2/%3dB", sChannelAverage,
                            stValues.sChannelMin, stValues.sChannelMax);
  if (stValues.ulParts & EVENT_SNR_LEFT)
    clstrText += ValuesText(bSingle, ",LEFT: diff %1 dB", ",LEFT: diff Avg/Min/Max: %1/%2/%3dB", sLeftAverage,
                            stValues.sLeftMin, stValues.sLeftMax);
  if (stValues.ulParts & EVENT_SNR_RIGHT)
    clstrText += ValuesText(bSingle, ",RIGHT: diff %1 dB", ",RIGHT: diff Avg/Min/Max: %1/%2/%3dB", sRightAverage,
                            stValues.sRightMin, stValues.sRightMax);
  Raw_StoreText(clstrText);
  Raw_PushEvent(stWatch);
}

void CCardevoEvent::Raw_PeaksText(StructEventWatch &stWatch)
{
  Raw_EventToRecord(stWatch);
  const StructEventValuesPeaks &stValues = stWatch.stCollected.stAggregate.stPeaks;
  // Two frequencies of 8 bytes, two widths of 4 and four 16-bit values fill the 32 bytes exactly;
  // there is no room for another value.
  CEventData clData;
  clData.U64(stValues.ullStrongFrequency);
  clData.U64(stValues.ullWideFrequency);
  clData.U32(stValues.ulStrongWidth);
  clData.U32(stValues.ulWideWidth);
  clData.I16(stValues.sStrongLevel);
  clData.I16(stValues.sWideLevel);
  clData.I16(stValues.sMostPeaks);
  clData.U16(stValues.usScans);
  clData.Store(m_stRecord.stEvent.aullEventData);

  const StructMonitorEvent &stEvent = m_stRecord.stEvent;
  QString clstrText = Stored("Peaks: %1").arg(Raw_TimeText(stEvent.tEventStart, stEvent.tEventEnd));
  if (stValues.usScans > 1)
    clstrText += Stored(", scans: %1x").arg(Number(stValues.usScans));
  clstrText += Stored(", max peaks per scan: %1").arg(Number(stValues.sMostPeaks));
  // The strongest and the widest peak count as one only if frequency, width and level all agree.
  // With the same frequency but different widths, both are written out.
  const bool bSamePeak = stValues.ullStrongFrequency == stValues.ullWideFrequency &&
                         stValues.ulStrongWidth == stValues.ulWideWidth && stValues.sStrongLevel == stValues.sWideLevel;
  if (bSamePeak)
  {
    // With at most one peak in a scan there was nothing to choose from, so the text leaves out
    // "most significant".
    clstrText += stValues.sMostPeaks <= 1 ? Stored(", peak: ") : Stored(", most significant peak: ");
    clstrText += Stored("%1db center %2 bandwidth: %3")
                     .arg(Number(stValues.sStrongLevel), FrequencyText(stValues.ullStrongFrequency),
                          FrequencyText(stValues.ulStrongWidth));
  }
  else
  {
    clstrText += Stored(", top RSSI peak: %1db center %2 bandwidth: %3")
                     .arg(Number(stValues.sStrongLevel), FrequencyText(stValues.ullStrongFrequency),
                          FrequencyText(stValues.ulStrongWidth));
    clstrText += Stored(", top bandwidth peak: %1db center %2 bandwidth: %3")
                     .arg(Number(stValues.sWideLevel), FrequencyText(stValues.ullWideFrequency),
                          FrequencyText(stValues.ulWideWidth));
  }
  Raw_StoreText(clstrText);
  Raw_PushEvent(stWatch);
}
