// Frequency and channel texts, job descriptions, and the two receiver lookups
// of the job editor.
#include "RecordTexts.h"

#include <QCoreApplication>
#include <QTranslator>
#include <cstring>
#include <QLocale>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <ostream>

#include "../OndavisRecord/QtPrint.h"

// This file's own names: test programs compile several test files as one unit.
namespace test_record_texts_cpp
{

namespace
{
// One frequency in Hz with the expected text; bSpace asks for a space between number and unit.
struct FrequencyCase
{
  quint64 ullFrequency;
  bool bSpace;
  const char *pszText;
};

// The unit changes at 1000, 1000000 and 1000000000 Hz. Up to MHz, trailing zeros are dropped. In
// GHz the fraction has no digits, three or nine: 2400000000 is a whole number of MHz and gives
// 2.400, 1000500000 is not and gives 1.000500000. The largest 64-bit value must keep all its
// digits, which a calculation in double would lose.
TEST(RecordTextFrequency, UnitByMagnitudeAndTrimmedDigits)
{
  const FrequencyCase aCases[] = {
      {0, false, "0Hz"},
      {999, false, "999Hz"},
      {1000, false, "1kHz"},
      {1050, false, "1.05kHz"},
      {6250, false, "6.25kHz"},
      {12500, false, "12.5kHz"},
      {999999, false, "999.999kHz"},
      {1000000, false, "1MHz"},
      {156800000, false, "156.8MHz"},
      {433920000, false, "433.92MHz"},
      {446006250, false, "446.00625MHz"},
      {100000001, false, "100.000001MHz"},
      {100000010, false, "100.00001MHz"},
      {999999999, false, "999.999999MHz"},
      {1000000000, false, "1GHz"},
      {1500000000, false, "1.500GHz"},
      {1000500000, false, "1.000500000GHz"},
      {2000000000, false, "2GHz"},
      {2400000000, false, "2.400GHz"},
      {2400000001, false, "2.400000001GHz"},
      {2000000001, false, "2.000000001GHz"},
      {20000000000ull, false, "20GHz"},
      {156800000, true, "156.8 MHz"},
      {12, true, "12 Hz"},
      {std::numeric_limits<quint64>::max(), false, "18446744073.709551615GHz"},
  };
  for (const FrequencyCase &stCase : aCases)
  {
    EXPECT_EQ(Record_Text_Frequency(stCase.ullFrequency, true, stCase.bSpace), QString::fromLatin1(stCase.pszText))
        << stCase.ullFrequency;
    EXPECT_EQ(Record_Text_Frequency(stCase.ullFrequency, false, stCase.bSpace), QString::fromLatin1(stCase.pszText))
        << "the flag must not change the text";
  }
}

// The channel number counts steps of 25 kHz from the last full 100 MHz. For 392512500 Hz, 92512500
// / 25000 gives 3700 with 12500 Hz left over. For 380018750 Hz the remainder is 18750, above
// 15625, so the next channel 3201 is named with 18750 - 25000 = -6250 Hz. Whole GHz are left out
// of the text: 1392512500 reads like 392512500.
TEST(RecordTextChannel, TetraCarrierNumberAndOffset)
{
  const struct
  {
    quint64 ullFrequency;
    const char *pszText;
  } aCases[] = {
      {392512500, "392MHz CH: 3700+12.5 kHz"},
      {380018750, "380MHz CH: 3201-6.25 kHz"},
      {400000000, "400MHz CH: 0+0 kHz"},
      {400006250, "400MHz CH: 0+6.25 kHz"},
      {400012000, "400MHz CH: 0+12 kHz"}, // other offsets up to 15625 Hz count upwards
      {400015625, "400MHz CH: 0+15.625 kHz"},
      {400020000, "400MHz CH: 1-5 kHz"}, // above 15625 Hz: below the next raster point
      {1392512500, "392MHz CH: 3700+12.5 kHz"},
  };
  for (const auto &stCase : aCases)
    EXPECT_EQ(Record_Text_Channel(stCase.ullFrequency), QString::fromLatin1(stCase.pszText)) << stCase.ullFrequency;
}

// With a German locale the texts write numbers as the German fields beside
// them do: a decimal comma, no group separators.
TEST(RecordTextFrequency, NumbersInTheLanguageShown)
{
  // Keeps the current default locale, which has to be put back below.
  const QLocale clOld;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // The texts are produced while this array is initialised, so it has to stand between the two
  // setDefault calls. In the channel row, 400023750 Hz leaves 23750 above channel 0 and becomes
  // channel 1 with -1.25 kHz. The resolutions are rounded to six significant digits, 1953.125 to
  // 1953,13.
  const struct
  {
    QString clstrText;
    const char *pszGerman;
  } aCases[] = {
      {Record_Text_Frequency(12451172, true, true), "12,451172 MHz"},
      {Record_Text_Frequency(2400500000ull, true, false), "2,400500000GHz"},
      {Record_Text_Frequency(1500, true, false), "1,5kHz"},
      {Record_Text_Frequency(476, true, false), "476Hz"},
      {Record_Text_Channel(400001500), "400MHz CH: 0+1,5 kHz"},
      {Record_Text_Channel(400020000 + 3750), "400MHz CH: 1-1,25 kHz"},
      {Record_Text_Channel(400015625), "400MHz CH: 0+15,625 kHz"},
      {Record_Text_RecordCfg_Spectrum(4, 1000, 2000, 12.3456789f),
       "Spectrum (HDR) 1,5kHz, Bandwdith: 1kHz, Resolution: 12,3457Hz"},
      {Record_Text_RecordCfg_Spectrum(1, 100000000, 102000000, 1953.125f),
       "Spectrum (avg) 101MHz, Bandwdith: 2MHz, Resolution: 1953,13Hz"},
  };
  // Restored before the checks, so the German locale cannot reach other tests in this program.
  QLocale::setDefault(clOld);
  for (const auto &stCase : aCases)
    EXPECT_EQ(stCase.clstrText.toStdString(), stCase.pszGerman);
  EXPECT_EQ(Record_Text_Frequency(12451172, true, true), QStringLiteral("12.451172 MHz"));
}

// The optional arguments are width, base and fill character: 255 in width 4 and base 16 filled
// with '0' gives 00ff. One call replaces the lowest marker and leaves %2 for a later one. The
// largest quint64 would come out as -1 if the value were treated as signed.
TEST(RecordTextArg, UnsignedWithWidthBaseAndFill)
{
  EXPECT_EQ(Record_Text_Arg(QStringLiteral("<%1>"), 255, 4, 16, QLatin1Char('0')), QStringLiteral("<00ff>"));
  EXPECT_EQ(Record_Text_Arg(QStringLiteral("%2-%1"), 7), QStringLiteral("%2-7"));
  EXPECT_EQ(Record_Text_Arg(QStringLiteral("%1"), std::numeric_limits<quint64>::max()),
            QStringLiteral("18446744073709551615"));
}

// One set of values goes to both functions, which read ullSecond differently: as the upper end, or
// as the span around ullFirst.
struct DescriptionCase
{
  quint8 ucKind;
  quint64 ullFirst;
  quint64 ullSecond;
  float fResolution;
  const char *pszSpectrum; // by the two ends
  const char *pszScan;     // by centre and span
};

// By ends, 100 MHz and 102 MHz give the middle 101 MHz and a width of 2 MHz; by centre, the same
// values are printed as they are. The ends may come in either order. An odd width rounds the
// middle down: 100000000 and 100000003 give 100.000001 MHz. A missing frequency leaves the bare
// label, and a missing resolution drops that part of the text.
TEST(RecordTextDescription, MeasurementKindsByEndsAndByCentre)
{
  const float fNone = RECORD_RESOLUTION_NONE;
  const quint64 ullNone = RECORD_FREQUENCY_NONE;
  const DescriptionCase aCases[] = {
      {1, 100000000, 102000000, 2000.0f, "Spectrum (avg) 101MHz, Bandwdith: 2MHz, Resolution: 2000Hz",
       "Spectrum (avg) 100MHz, Bandwdith: 102MHz, Resolution: 2000Hz"},
      {2, 102000000, 100000000, fNone, "Spectrum (min) 101MHz, Bandwdith: 2MHz",
       "Spectrum (min) 102MHz, Bandwdith: 100MHz"},
      {3, 100000000, 100000003, fNone, "Spectrum (max) 100.000001MHz, Bandwdith: 3Hz",
       "Spectrum (max) 100MHz, Bandwdith: 100.000003MHz"},
      {4, 1000, 2000, 12.3456789f, "Spectrum (HDR) 1.5kHz, Bandwdith: 1kHz, Resolution: 12.3457Hz",
       "Spectrum (HDR) 1kHz, Bandwdith: 2kHz, Resolution: 12.3457Hz"},
      {5, ullNone, 2000, 1.0f, "Spectrum & Find", "Spectrum & Find"},
      {6, 392512500, 0, fNone, "Carrier : 392MHz CH: 3700+12.5 kHz", "Carrier : 392MHz CH: 3700+12.5 kHz"},
      {7, 380018750, 0, fNone, "TETRA : 380MHz CH: 3201-6.25 kHz", "TETRA : 380MHz CH: 3201-6.25 kHz"},
      {8, ullNone, 0, fNone, "DMR", "DMR"},
      {0, 1000000, 2000000, fNone, "Unknown: 0, (1MHz;2MHz)", "Unknown: 0, (1MHz;2MHz)"},
      {9, 1000000, 2000000, fNone, "Unknown: 9, (1MHz;2MHz)", "Unknown: 9, (1MHz;2MHz)"},
  };
  for (const DescriptionCase &stCase : aCases)
  {
    EXPECT_EQ(Record_Text_RecordCfg_Spectrum(stCase.ucKind, stCase.ullFirst, stCase.ullSecond, stCase.fResolution),
              QString::fromUtf8(stCase.pszSpectrum))
        << int(stCase.ucKind);
    EXPECT_EQ(Record_Text_RecordCfg_Scan(stCase.ucKind, stCase.ullFirst, stCase.ullSecond, stCase.fResolution),
              QString::fromUtf8(stCase.pszScan))
        << int(stCase.ucKind);
  }
}

// The numbers mean something else here than in the test above: 4 is a generic carrier, not HDR.
// Kinds 2 and 3 take their values as two ends, kinds 7 and 8 as centre and span, which is why
// 433920000 with 1000000 stays 433.92 MHz. For 4 to 6 the second value is not used. Kinds 0 and 1
// both read "Stop", whatever the frequencies are.
TEST(RecordTextDescription, ConfigurationKinds)
{
  const quint64 ullNone = RECORD_FREQUENCY_NONE;
  const struct
  {
    quint8 ucKind;
    quint64 ullFirst;
    quint64 ullSecond;
    float fResolution;
    const char *pszText;
  } aCases[] = {
      {0, 1, 2, 1.0f, "Stop"},
      {1, ullNone, ullNone, 1.0f, "Stop"},
      {2, 100000000, 102000000, 2000.0f, "Spectrum 101MHz, Bandwdith: 2MHz, Resolution: 2000Hz"},
      {3, 100000000, 102000000, RECORD_RESOLUTION_NONE, "Scan carrier 101MHz, Bandwdith: 2MHz"},
      {4, 446006250, 0, 1.0f, "Generic carrier: 446.00625MHz"},
      {4, ullNone, 0, 1.0f, "Generic carrier"},
      {5, 392512500, 0, 1.0f, "TETRA: 392MHz CH: 3700+12.5 kHz"},
      {6, 446006250, 0, 1.0f, "DMR: 446.00625MHz"},
      {7, 433920000, 1000000, 3.5f, "Spectrum 433.92MHz, Bandwdith: 1MHz, Resolution: 3.5Hz"},
      {8, 433920000, 1000000, RECORD_RESOLUTION_NONE, "Scan carrier 433.92MHz, Bandwdith: 1MHz"},
      {8, ullNone, 1000000, 3.5f, "Scan carrier"},
      {200, 5, 6, 1.0f, "Unknown: 200, (5Hz;6Hz)"},
  };
  for (const auto &stCase : aCases)
    EXPECT_EQ(Record_Text_RecordCfg_Other(stCase.ucKind, stCase.ullFirst, stCase.ullSecond, stCase.fResolution),
              QString::fromUtf8(stCase.pszText))
        << int(stCase.ucKind);
}

// Builds a job given by two ends, used for kinds 2 and 3. The structure is cleared first, so
// fields that are not set here read as 0. usPoints divides the range into steps: 2 MHz with 1000
// points means 2000 Hz.
std::unique_ptr<StructMonitorRecordCfg> RangeJob(quint8 ucKind, qint64 llStart, qint64 llStop, quint16 usPoints,
                                                 quint8 ucDetector)
{
  auto pCfg = std::make_unique<StructMonitorRecordCfg>();
  std::memset(pCfg.get(), 0, sizeof(*pCfg));
  pCfg->RecordCfgType = ucKind;
  pCfg->stRange.llFreqStart = llStart;
  pCfg->stRange.llFreqStop = llStop;
  pCfg->stRange.usPoints = usPoints;
  pCfg->stRange.ucDetector = ucDetector;
  return pCfg;
}

// Builds a job given by centre and span, used for kinds 7 and 8. Here usResolution is no value in
// Hz but a code into the receiver's table, with the row in the upper and the column in the lower
// four bits.
std::unique_ptr<StructMonitorRecordCfg> CentreJob(quint8 ucKind, qint64 llCentre, quint64 ullSpan, quint16 usResolution,
                                                  quint8 ucDetector)
{
  auto pCfg = std::make_unique<StructMonitorRecordCfg>();
  std::memset(pCfg.get(), 0, sizeof(*pCfg));
  pCfg->RecordCfgType = ucKind;
  pCfg->stCentre.llFreqCentre = llCentre;
  pCfg->stCentre.ullSpan = ullSpan;
  pCfg->stCentre.usResolution = usResolution;
  pCfg->stCentre.ucDetector = ucDetector;
  return pCfg;
}

// All flags are 0, so each row and range counts as absent until a test sets it.
std::unique_ptr<StructMonitorSdrInfo> EmptySdr()
{
  auto pSdr = std::make_unique<StructMonitorSdrInfo>();
  std::memset(pSdr.get(), 0, sizeof(*pSdr));
  return pSdr;
}

// Fills the columns from the left. Columns not listed keep what they held, which is 0 after
// EmptySdr and means no resolution. Neither uiRow nor the number of resolutions is checked against
// the size of the table.
void SetRow(StructMonitorSdrInfo &stSdr, unsigned uiRow, quint16 usFlags, float fMaxSpan,
            std::initializer_list<float> clResolutions)
{
  StructSdrInfoFftRow &stRow = stSdr.aFftRow[uiRow];
  stRow.usFlags = usFlags;
  stRow.fMaxSpan = fMaxSpan;
  unsigned uiColumn = 0;
  for (const float fResolution : clResolutions)
    stRow.afResolution[uiColumn++] = fResolution;
}

// The label follows the detector: MIN goes before AVG, and MAX before HDR. With detector 0 the
// text has no detector and no resolution, even where one could be worked out. The resolution of a
// range job is its width divided by its points, and that of a centre job is looked up in the
// receiver table, so it is missing without one.
TEST(RecordTextDescription, JobTextFromDetectorPointsAndReceiverTable)
{
  auto pSdr = EmptySdr();
  SetRow(*pSdr, 0, SDRINFO_ENTRY_PRESENT | SDRINFO_ENTRY_NO_HDR, 1e6f, {100.0f, 200.0f});
  SetRow(*pSdr, 1, SDRINFO_ENTRY_PRESENT | SDRINFO_ENTRY_NO_HDR, 1e7f, {1000.0f, 2000.0f, 1220.703125f});
  // Has a resolution but lacks the present flag, so code 0x20 must not find the 7 Hz.
  SetRow(*pSdr, 2, SDRINFO_ENTRY_NO_HDR, 1e7f, {7.0f}); // not present

  // Code 0x12 means row 1, column 2, which holds 1220.703125 and prints as 1220.7 with six
  // significant digits. Zero points do not stop the text: 2 MHz divided by 0 prints inf, and 0
  // divided by 0 prints nan, as floating-point division gives them. A start of -1 counts as no
  // frequency and leaves the label alone.
  const struct
  {
    std::unique_ptr<StructMonitorRecordCfg> pCfg;
    const StructMonitorSdrInfo *pSdr;
    const char *pszText;
  } aCases[] = {
      {RangeJob(2, 100000000, 102000000, 1000, RECORD_DETECTOR_AVG), nullptr,
       "Spectrum (avg) 101MHz, Bandwdith: 2MHz, Resolution: 2000Hz"},
      {RangeJob(2, 100000000, 102000000, 1000, 0), nullptr, "Spectrum 101MHz, Bandwdith: 2MHz"},
      {RangeJob(3, 100000000, 102000000, 1000, 0), nullptr, "Scan carrier 101MHz, Bandwdith: 2MHz"},
      {RangeJob(2, 100000000, 102000000, 1000, RECORD_DETECTOR_MIN | RECORD_DETECTOR_AVG), nullptr,
       "Spectrum (min) 101MHz, Bandwdith: 2MHz, Resolution: 2000Hz"},
      {RangeJob(3, 100000000, 102000000, 1000, RECORD_DETECTOR_MAX | RECORD_DETECTOR_HDR), nullptr,
       "Spectrum (max) 101MHz, Bandwdith: 2MHz, Resolution: 2000Hz"},
      {RangeJob(2, 100000000, 102000000, 1000, RECORD_DETECTOR_HDR), nullptr,
       "Spectrum (HDR) 101MHz, Bandwdith: 2MHz, Resolution: 2000Hz"},
      {RangeJob(2, -1, 102000000, 1000, RECORD_DETECTOR_AVG), nullptr, "Spectrum (avg)"},
      {RangeJob(2, 100000000, 102000000, 0, RECORD_DETECTOR_AVG), nullptr,
       "Spectrum (avg) 101MHz, Bandwdith: 2MHz, Resolution: infHz"},
      {RangeJob(2, 100000000, 100000000, 0, RECORD_DETECTOR_AVG), nullptr,
       "Spectrum (avg) 100MHz, Bandwdith: 0Hz, Resolution: nanHz"},
      {CentreJob(7, 433920000, 1000000, 0x12, RECORD_DETECTOR_MAX), nullptr,
       "Spectrum (max) 433.92MHz, Bandwdith: 1MHz"},
      {CentreJob(7, 433920000, 1000000, 0x12, RECORD_DETECTOR_MAX), pSdr.get(),
       "Spectrum (max) 433.92MHz, Bandwdith: 1MHz, Resolution: 1220.7Hz"},
      {CentreJob(7, 433920000, 1000000, 0xFFFF, RECORD_DETECTOR_MAX), pSdr.get(),
       "Spectrum (max) 433.92MHz, Bandwdith: 1MHz"},
      {CentreJob(7, 433920000, 1000000, 0x13, RECORD_DETECTOR_MAX), pSdr.get(), // empty column
       "Spectrum (max) 433.92MHz, Bandwdith: 1MHz"},
      {CentreJob(7, 433920000, 1000000, 0x20, RECORD_DETECTOR_MAX), pSdr.get(), // row not present
       "Spectrum (max) 433.92MHz, Bandwdith: 1MHz"},
      {CentreJob(8, 433920000, 1000000, 0x01, RECORD_DETECTOR_AVG), pSdr.get(),
       "Spectrum (avg) 433.92MHz, Bandwdith: 1MHz, Resolution: 200Hz"},
      {CentreJob(8, 433920000, 1000000, 0x01, 0), pSdr.get(), "Scan carrier 433.92MHz, Bandwdith: 1MHz"},
      {CentreJob(7, 433920000, 1000000, 0x01, 0), pSdr.get(), "Spectrum 433.92MHz, Bandwdith: 1MHz"},
  };
  for (const auto &stCase : aCases)
    EXPECT_EQ(Record_Text_RecordCfg(*stCase.pCfg, stCase.pSdr), QString::fromUtf8(stCase.pszText));
}

// Reuses one job and changes its kind and carrier frequency. A frequency of -1 leaves just the
// label. An unknown kind does not print the carrier it was given but two missing frequencies,
// which appear as the largest 64-bit value.
TEST(RecordTextDescription, CarrierStopAndUnknownJobs)
{
  auto pCfg = RangeJob(0, 0, 0, 0, 0);
  const struct
  {
    quint8 ucKind;
    qint64 llFrequency;
    const char *pszText;
  } aCases[] = {
      {4, 446006250, "Generic carrier: 446.00625MHz"},
      {5, 392512500, "TETRA: 392MHz CH: 3700+12.5 kHz"},
      {6, 446006250, "DMR: 446.00625MHz"},
      {6, -1, "DMR"},
      {0, 446006250, "Stop"},
      {1, 446006250, "Stop"},
      {9, 446006250, "Unknown: 9, (18446744073.709551615GHz;18446744073.709551615GHz)"},
  };
  for (const auto &stCase : aCases)
  {
    pCfg->RecordCfgType = stCase.ucKind;
    pCfg->stCarrier.llFrequency = stCase.llFrequency;
    EXPECT_EQ(Record_Text_RecordCfg(*pCfg, nullptr), QString::fromUtf8(stCase.pszText)) << int(stCase.ucKind);
  }
}

// Answers for one context only, so a text in a wrong context stays English.
class MarkingTranslator : public QTranslator
{
public:
  // A null string tells Qt that there is no translation, and it falls back to the source text.
  QString translate(const char *pszContext, const char *pszSource, const char *, int) const override
  {
    if (std::strcmp(pszContext, "CVirtualMonitorFileFormat") != 0)
      return QString();
    if (std::strcmp(pszSource, "MHz") == 0)
      return QStringLiteral("MHz*");
    // The source text is the lookup key and must match the one in the record texts letter for
    // letter, spelling included. A corrected label would no longer find its translation.
    if (std::strcmp(pszSource, " %1, Bandwdith: %2") == 0)
      return QStringLiteral(" %1, Bandbreite: %2");
    if (std::strcmp(pszSource, "Spectrum (avg)") == 0)
      return QStringLiteral("Spektrum (Mittel)");
    if (std::strcmp(pszSource, " CH: %1") == 0)
      return QStringLiteral(" Kanal: %1");
    return QString();
  }
  // A translator that has loaded no data counts as empty, and installTranslator returns false for
  // an empty one.
  bool isEmpty() const override { return false; }
};

// The unit in a frequency is translated, giving MHz*, while the MHz in front of a channel is not.
// The channel label with its leading space is looked up as one text.
TEST(RecordTextDescription, LabelsAndUnitsAreTranslatedInTheRecordContext)
{
  MarkingTranslator clTranslator;
  ASSERT_TRUE(QCoreApplication::installTranslator(&clTranslator));
  // All texts are made while the translator is installed. It is removed before the checks, so a
  // failure cannot leave it active.
  const QString clstrFrequency = Record_Text_Frequency(156800000, true, false);
  const QString clstrSpectrum = Record_Text_RecordCfg_Spectrum(1, 100000000, 102000000, RECORD_RESOLUTION_NONE);
  const QString clstrChannel = Record_Text_Channel(392512500);
  QCoreApplication::removeTranslator(&clTranslator);

  EXPECT_EQ(clstrFrequency, QStringLiteral("156.8MHz*"));
  EXPECT_EQ(clstrSpectrum, QStringLiteral("Spektrum (Mittel) 101MHz*, Bandbreite: 2MHz*"));
  EXPECT_EQ(clstrChannel, QStringLiteral("392MHz Kanal: 3700+12.5 kHz"));
}

// ---- Record_Find_Preset ----

constexpr quint16 g_usNormal = SDRINFO_ENTRY_PRESENT | SDRINFO_ENTRY_NO_HDR;
// An HDR request looks at rows with this flag, a normal request at rows marked with the flag for
// no HDR.
constexpr quint16 g_usHdr = SDRINFO_ENTRY_PRESENT | SDRINFO_ENTRY_HDR;
// Marks a row that can cover a wider span in several steps.
constexpr quint16 g_usJoin = SDRINFO_FFT_JOIN_STEPS;

// Record_Find_Preset changes the span and the HDR wish through its arguments, so each case lists
// both before and after the call. usCode has the row in the upper and the column in the lower four
// bits.
struct PresetCase
{
  const char *pszName;
  quint64 ullSpan;
  float fResolution;
  bool bHdr;
  quint16 usCode;
  quint64 ullSpanAfter;
  bool bHdrAfter;
};

void RunPresetCases(const StructMonitorSdrInfo &stSdr, std::initializer_list<PresetCase> clCases)
{
  for (const PresetCase &stCase : clCases)
  {
    // Local copies, because the call writes to both and the case itself is constant.
    quint64 ullSpan = stCase.ullSpan;
    bool bHdr = stCase.bHdr;
    EXPECT_EQ(Record_Find_Preset(ullSpan, stCase.fResolution, bHdr, stSdr), stCase.usCode) << stCase.pszName;
    EXPECT_EQ(ullSpan, stCase.ullSpanAfter) << stCase.pszName;
    EXPECT_EQ(bHdr, stCase.bHdrAfter) << stCase.pszName;
  }
}

// For a request of 190 Hz over 500 kHz the nearest column is 200 Hz in row 0, hence 0x01. Covering
// the span comes before resolution: at 5 MHz row 0 drops out and 150 Hz has to settle for 1000 Hz
// in row 1. At 20 MHz no row is wide enough, so the widest normal row is taken and the span
// lowered to its 10 MHz. An HDR request of 8 MHz exceeds the 5 MHz of the HDR row, so it turns
// into a normal request and keeps its span.
TEST(RecordFindPreset, NearestResolutionAmongRowsThatCoverTheSpan)
{
  auto pSdr = EmptySdr();
  SetRow(*pSdr, 0, g_usNormal, 1e6f, {100.0f, 200.0f, 400.0f});
  SetRow(*pSdr, 1, g_usNormal, 1e7f, {1000.0f, 2000.0f});
  SetRow(*pSdr, 2, g_usHdr, 5e6f, {500.0f, 50.0f});
  RunPresetCases(
      *pSdr, {
                 {"both rows cover, nearest column", 500000, 190.0f, false, 0x01, 500000, false},
                 {"only the wide row covers", 5000000, 150.0f, false, 0x10, 5000000, false},
                 {"HDR row in HDR mode", 5000000, 60.0f, true, 0x21, 5000000, true},
                 {"wider than every row: largest row, span lowered", 20000000, 2100.0f, false, 0x11, 10000000, false},
                 {"HDR span too wide: falls back to normal rows", 8000000, 1000.0f, true, 0x10, 8000000, false},
                 {"infinite resolution finds nothing", 500000, std::numeric_limits<float>::infinity(), false,
                  RECORD_PRESET_NONE, 500000, false},
             });
}

// The flag is cleared in the caller's variable, so the caller can see that the preset it got is a
// normal one.
TEST(RecordFindPreset, HdrRequestOnReceiverWithoutHdrRowsIsCleared)
{
  auto pSdr = EmptySdr();
  SetRow(*pSdr, 0, g_usNormal, 1e6f, {100.0f});
  RunPresetCases(*pSdr, {{"no HDR rows", 500000, 100.0f, true, 0x00, 500000, false}});
}

// Step counts are rounded up, and fewer steps beat a better resolution. In the first case row 0
// offers exactly the 10 Hz asked for but needs five steps, so row 1 with 1000 Hz wins. In the
// second case 4 / 2.5 = 1.6 rounds up to 2, level with row 2, and there the resolution decides.
TEST(RecordFindPreset, JoiningRowsAndFewestStepsWin)
{
  auto pSdr = EmptySdr();
  SetRow(*pSdr, 0, g_usNormal | g_usJoin, 1e6f, {10.0f});
  SetRow(*pSdr, 1, g_usNormal | g_usJoin, 2.5e6f, {1000.0f});
  SetRow(*pSdr, 2, g_usNormal | g_usJoin, 2e6f, {20.0f});
  RunPresetCases(*pSdr, {
                            // 5 MHz: row 1 needs 2 steps, row 2 needs 3, row 0 needs 5.
                            {"fewest steps", 5000000, 10.0f, false, 0x10, 5000000, false},
                            // 4 MHz: rows 1 and 2 both need 2 steps; row 2 is nearer.
                            {"equal steps share the list", 4000000, 10.0f, false, 0x20, 4000000, false},
                        });
}

// The distances to 1000.02 are 0.02, 0.04 and 0.48. To a tenth the first two are equal, so the
// narrower row 1 beats row 0 although it is slightly farther away. Row 2 is narrower still, but
// its distance is too large to tie.
TEST(RecordFindPreset, EqualDistanceToATenthPrefersTheSmallerRow)
{
  auto pSdr = EmptySdr();
  SetRow(*pSdr, 0, g_usNormal, 2e6f, {1000.0f});
  SetRow(*pSdr, 1, g_usNormal, 1e6f, {1000.06f});
  SetRow(*pSdr, 2, g_usNormal, 5e5f, {1000.5f});
  RunPresetCases(*pSdr, {{"tie within a tenth", 400000, 1000.02f, false, 0x10, 400000, false}});
}

// The first absent row ends the table, so rows must be filled without gaps; a row behind it is not
// found. Within a row the first resolution of 0 ends the columns in the same way: row 0 has 100 Hz
// in its second column, yet row 1 is chosen.
TEST(RecordFindPreset, TableEndsAndEmptyRows)
{
  auto pSdr = EmptySdr();
  RunPresetCases(*pSdr, {{"empty table", 1000, 1.0f, false, RECORD_PRESET_NONE, 1000, false}});

  SetRow(*pSdr, 1, g_usNormal, 1e6f, {100.0f}); // behind an absent row 0
  RunPresetCases(*pSdr, {{"table ends at row 0", 1000, 100.0f, false, RECORD_PRESET_NONE, 1000, false}});

  SetRow(*pSdr, 0, g_usNormal, 1e6f, {0.0f, 100.0f}); // no usable column
  RunPresetCases(*pSdr, {{"row without columns", 1000, 100.0f, false, 0x10, 1000, false}});
}

// A row with a span of 0.3 Hz rounds to 0, and no number of steps of that width could cover a
// request. Rows with NaN or a negative span are passed over as well. Unlike an absent row they do
// not end the table, so row 3 is still reached and gives 0x30.
TEST(RecordFindPreset, RowWhoseSpanRoundsToZeroIsSkipped)
{
  auto pSdr = EmptySdr();
  SetRow(*pSdr, 0, g_usNormal | g_usJoin, 0.3f, {10.0f});
  SetRow(*pSdr, 1, g_usNormal, std::numeric_limits<float>::quiet_NaN(), {10.0f});
  SetRow(*pSdr, 2, g_usNormal, -5.0f, {10.0f});
  SetRow(*pSdr, 3, g_usNormal, 1e6f, {100.0f});
  RunPresetCases(*pSdr, {
                            {"degenerate rows skipped", 1000, 10.0f, false, 0x30, 1000, false},
                            {"zero span fits any row", 0, 100.0f, false, 0x30, 0, false},
                        });
}

// ---- Record_Find_FrequencyRange ----

void SetRange(StructMonitorSdrInfo &stSdr, unsigned uiEntry, quint16 usFlags, quint32 ulStartKHz, quint32 ulStopKHz,
              quint32 ulGapStartKHz = 0, quint32 ulGapStopKHz = 0)
{
  // Range and gap bounds are in kHz, while jobs and results are in Hz: a start of 24000 admits
  // 24000000 Hz. Both gap bounds stay 0 for a range without a gap.
  StructSdrInfoRange &stRange = stSdr.aRange[uiEntry];
  stRange.usFlags = usFlags;
  stRange.ulStartKHz = ulStartKHz;
  stRange.ulStopKHz = ulStopKHz;
  stRange.ulGapStartKHz = ulGapStartKHz;
  stRange.ulGapStopKHz = ulGapStopKHz;
}

// Gathers what Record_Find_FrequencyRange returns and what it writes through its two pointers.
struct RangeResult
{
  bool bUsable;
  int iEntry; // -1: left unset
  quint64 ullFrequency;
};

// Asks with a centre job of kind 7. The range pointer is turned into an index by subtracting the
// start of the table, so it must point into stSdr itself and not to a copy.
RangeResult CheckFrequency(const StructMonitorSdrInfo &stSdr, qint64 llFrequency, quint8 ucDetector = 0)
{
  auto pCfg = CentreJob(7, llFrequency, 1000000, 0, ucDetector);
  const StructSdrInfoRange *pRange = nullptr;
  // A start value that no case expects, so a frequency that was not written would be noticed.
  quint64 ullFrequency = 12345;
  RangeResult stResult;
  stResult.bUsable = Record_Find_FrequencyRange(*pCfg, stSdr, &pRange, &ullFrequency);
  stResult.iEntry = pRange == nullptr ? -1 : int(pRange - stSdr.aRange);
  stResult.ullFrequency = ullFrequency;
  return stResult;
}

// The gap runs from 800 to 900 MHz with its middle at 850 MHz. A frequency inside it gets a
// proposal 1 Hz outside the gap: 820 MHz gives 900000001, while 850 and 880 MHz give 799999999.
// Outside every range the proposal is the first well-known frequency that fits. That is 90 MHz for
// entry 0, but the HDR range starts at 100 MHz, so there it is 156.8 MHz. The job's span plays no
// part at the edge: a centre of exactly 24 MHz is accepted.
TEST(RecordFindFrequencyRange, UsableGapAndProposals)
{
  auto pSdr = EmptySdr();
  SetRange(*pSdr, 0, g_usNormal, 24000, 1766000, 800000, 900000);
  SetRange(*pSdr, 1, g_usHdr, 100000, 200000);

  const struct
  {
    const char *pszName;
    qint64 llFrequency;
    quint8 ucDetector;
    RangeResult stExpected;
  } aCases[] = {
      {"inside the range", 433920000, 0, {true, 0, 433920000}},
      {"range bounds included", 24000000, 0, {true, 0, 24000000}},
      {"lower half of the gap goes above it", 820000000, 0, {false, 0, 900000001}},
      {"upper half of the gap goes below it", 880000000, 0, {false, 0, 799999999}},
      {"gap middle goes below", 850000000, 0, {false, 0, 799999999}},
      {"outside every range: first well-known frequency", 3000000000, 0, {false, 0, 90000000}},
      {"frequency 0: first well-known frequency", 0, 0, {false, 0, 90000000}},
      {"HDR mode uses the HDR range", 150000000, RECORD_DETECTOR_HDR, {true, 1, 150000000}},
      {"HDR mode proposes from the HDR range", 433920000, RECORD_DETECTOR_HDR, {false, 1, 156800000}},
  };
  for (const auto &stCase : aCases)
  {
    const RangeResult stResult = CheckFrequency(*pSdr, stCase.llFrequency, stCase.ucDetector);
    EXPECT_EQ(stResult.bUsable, stCase.stExpected.bUsable) << stCase.pszName;
    EXPECT_EQ(stResult.iEntry, stCase.stExpected.iEntry) << stCase.pszName;
    EXPECT_EQ(stResult.ullFrequency, stCase.stExpected.ullFrequency) << stCase.pszName;
  }
}

// None of the well-known frequencies lies between 10 and 20 GHz, so the middle of the range is
// proposed. The bounds in Hz exceed 32 bits, whose limit is about 4.29 GHz, so the conversion from
// kHz must be done in 64 bits.
TEST(RecordFindFrequencyRange, MiddleOfTheFirstRangeInSixtyFourBits)
{
  auto pSdr = EmptySdr();
  SetRange(*pSdr, 0, g_usNormal, 10000000, 20000000);
  RangeResult stResult = CheckFrequency(*pSdr, 1000000);
  EXPECT_FALSE(stResult.bUsable);
  EXPECT_EQ(stResult.iEntry, 0);
  EXPECT_EQ(stResult.ullFrequency, 15000000000ull);

  // The middle, 15 GHz, now falls into the gap from 14 to 16 GHz, so the proposal moves to 1 Hz
  // below the gap.
  SetRange(*pSdr, 0, g_usNormal, 10000000, 20000000, 14000000, 16000000);
  stResult = CheckFrequency(*pSdr, 1000000);
  EXPECT_FALSE(stResult.bUsable);
  EXPECT_EQ(stResult.ullFrequency, 13999999999ull);

  // One gap bound alone makes no gap.
  SetRange(*pSdr, 0, g_usNormal, 10000000, 20000000, 0, 16000000);
  // If a start of 0 counted as a bound, the gap would reach from 0 to 16 GHz and exclude these 12
  // GHz.
  EXPECT_TRUE(CheckFrequency(*pSdr, 12000000000).bUsable);
}

// Either pointer may be null, and the return value stays the same. The range pointer is set even
// when the frequency lies in its gap and is refused.
TEST(RecordFindFrequencyRange, WithoutOutParametersNothingIsProposed)
{
  auto pSdr = EmptySdr();
  SetRange(*pSdr, 0, g_usNormal, 24000, 1766000, 800000, 900000);
  auto pCfg = CentreJob(7, 820000000, 1000000, 0, 0);
  EXPECT_FALSE(Record_Find_FrequencyRange(*pCfg, *pSdr, nullptr, nullptr));

  const StructSdrInfoRange *pRange = nullptr;
  EXPECT_FALSE(Record_Find_FrequencyRange(*pCfg, *pSdr, &pRange, nullptr));
  EXPECT_EQ(pRange, &pSdr->aRange[0]);

  pCfg->stCentre.llFreqCentre = 3000000000;
  quint64 ullFrequency = 7;
  // Without the range pointer no frequency is proposed either, so the start value 7 has to survive
  // the call.
  EXPECT_FALSE(Record_Find_FrequencyRange(*pCfg, *pSdr, nullptr, &ullFrequency));
  EXPECT_EQ(ullFrequency, 7u);

  pCfg->stCentre.llFreqCentre = 433920000;
  EXPECT_TRUE(Record_Find_FrequencyRange(*pCfg, *pSdr, nullptr, nullptr));
}

// 433.92 MHz would fit entry 1, but entry 0 is absent and ends the table before it is reached.
TEST(RecordFindFrequencyRange, TableEndsAtFirstAbsentEntryAndJobKindsPickTheirFrequency)
{
  auto pSdr = EmptySdr();
  SetRange(*pSdr, 1, g_usNormal, 24000, 1766000);
  EXPECT_FALSE(CheckFrequency(*pSdr, 433920000).bUsable);

  SetRange(*pSdr, 0, g_usNormal, 300000, 3000000);
  SetRange(*pSdr, 1, 0, 0, 0);
  auto pCfg = RangeJob(2, 392500000, 400000000, 100, 0);
  EXPECT_TRUE(Record_Find_FrequencyRange(*pCfg, *pSdr, nullptr, nullptr));
  // The kind decides which frequency of the job is tested. The same object passed as a range job,
  // but as a TETRA job it is judged by its carrier of 100 MHz, below the 300 MHz where the range
  // starts.
  pCfg->RecordCfgType = RecordCfgType_Tetra;
  pCfg->stCarrier.llFrequency = 100000000;
  const StructSdrInfoRange *pRange = nullptr;
  quint64 ullFrequency = 0;
  EXPECT_FALSE(Record_Find_FrequencyRange(*pCfg, *pSdr, &pRange, &ullFrequency));
  EXPECT_EQ(ullFrequency, 392500000u); // 90 MHz and 156.8 MHz lie below the range
  EXPECT_EQ(pRange, &pSdr->aRange[0]);
}
} // namespace
} // namespace test_record_texts_cpp
