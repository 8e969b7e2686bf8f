// The spectrum painter: frequency and level labels, level bands, shaded
// level curves and the overlay, on QImages with hand-filled records.
#include "DrawXyTestSupport.h"
#include "QWidget/CDrawSpectrumXy.h"

#include <QFontMetrics>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_draw_spectrum_xy_cpp
{

namespace
{
// Fixture renders use this size, and OUTER starts at the origin and covers the whole image, so
// layout coordinates can be used directly as image pixels.
const QSize IMAGE_SIZE(800, 420);
const QRect OUTER(QPoint(0, 0), IMAGE_SIZE);

// Exposes the label steps and the current label.
class CSpectrumLabels : public CDrawSpectrumXy
{
public:
  // pMap may be null, which is the call that measures label width before a step is chosen. With a
  // map, the step and major step decide whether a value gets text.
  bool X(qint32 iValue, const StructDrawXyAxis &stAxis, const StructDrawXyAxisMap *pMap)
  {
    return FormatXTickLabel(iValue, &stAxis, pMap);
  }
  bool Y(qint32 iValue, const StructDrawXyAxis &stAxis, const StructDrawXyAxisMap *pMap)
  {
    return FormatYTickLabel(iValue, &stAxis, pMap);
  }
  const QString &Text() const { return m_clstrLabel; }
  bool Major() const { return m_bLabelMajor; }
  // Reads one bit of the flag word, so other label flags do not disturb the result.
  bool Double() const { return (m_ulLabelFlags & DRAWXY_LABEL_DOUBLE) != 0; }
};

// The axes a spectrum view gives the painter: bins on X, hundredths of a dB on Y.
void FillSpectrum(StructDrawXySettings &stSettings, const StructDrawXyTestStyle &stStyle, int iBins, qint32 iBottom,
                  qint32 iTop)
{
  // The axis maximum is inclusive, hence iBins - 1: 101 bins give an axis from 0 to 100.
  DrawXyTest_FillSettings(stSettings, stStyle, OUTER, 0, iBins - 1, iBottom, iTop);
  DrawXy_SetText(stSettings.stAxisX.wszTitle, QString());
  // Integer division picks the step: 101 bins give step 10 and major 20, 4096 bins give 409 and
  // 819. Fewer than ten bins would give step 0, so callers pass more.
  stSettings.stAxisX.aiStep[0] = iBins / 10;
  stSettings.stAxisX.aiMajor[0] = iBins / 5;
  // Candidate steps of 1, 2, 5, 10, 20, 30, 40 and 50 dB in hundredths. They are all whole dB, so
  // ticks on them need no decimals.
  const qint32 aiLevelSteps[] = {100, 200, 500, 1000, 2000, 3000, 4000, 5000};
  for (int i = 0; i < 8; ++i)
    stSettings.stAxisY.aiStep[i] = aiLevelSteps[i];
  stSettings.stAxisY.iMinExtent = 30;
}

// Builds a map by hand for calling the label steps without drawing. The pixel fields keep their
// defaults, so such a map must not be used to compute pixels. The range equals the maximum, which
// fits an axis starting at 0.
StructDrawXyAxisMap SteppedMap(qint32 iMax, qint32 iStep, qint32 iMajor)
{
  StructDrawXyAxisMap stMap;
  stMap.iStep = iStep;
  stMap.iMajor = iMajor;
  stMap.iMax = iMax;
  stMap.iRange = iMax;
  return stMap;
}

class DrawSpectrumXy : public ::testing::Test
{
protected:
  // Tests compare pixels with the colours of this record, so it must be the style the settings
  // were filled from.
  StructDrawXyTestStyle stStyle;
  StructDrawXySettings stSettings;
  // GoogleTest builds a new fixture for each test, so painter state does not leak between tests.
  // Within one test it persists from render to render, and later cases must reset what earlier
  // ones set.
  CDrawSpectrumXy clPainter;

  // The X axis runs from bin 0 to 100 and the Y axis from -130 to -50 dB. With this range a bin
  // number is also its percentage of the plot width.
  void SetUp() override { FillSpectrum(stSettings, stStyle, 101, -13000, -5000); }

  // Draws with whatever clPainter and stSettings hold at the moment of the call. A null pszKeep
  // draws without keeping a picture.
  StructDrawXyTestRender Render(const char *pszKeep = nullptr)
  {
    StructDrawXyTestRender stRender = DrawXyTest_Render(clPainter, stSettings, IMAGE_SIZE);
    if (pszKeep)
      DrawXyTest_Keep(stRender.clImage, QString::fromLatin1(pszKeep));
    return stRender;
  }
  // Takes the map from the render's own layout, so the pixel is valid for that image only; pass
  // the same render whose image is read.
  int Px(const StructDrawXyTestRender &stRender, qint32 iBin)
  {
    return CDrawXyAxsis::MapToPixel(stRender.stLayout.stMapX, iBin);
  }
  // Levels are hundredths of a dB: pass -6000 for -60 dB.
  int Py(const StructDrawXyTestRender &stRender, qint32 iLevel)
  {
    return CDrawXyAxsis::MapToPixel(stRender.stLayout.stMapY, iLevel);
  }
  // Measures with the painter's label font on the rendered image as paint device, so the
  // resolution matches the drawing. Without the single-line flag a newline starts a new row, so
  // the height covers all rows of the text.
  QSize TextSize(const QString &clstrText, const QImage &clImage)
  {
    return QFontMetrics(clPainter.fLabel, &clImage).size(Qt::TextShowMnemonic, clstrText);
  }
};
} // namespace

TEST(DrawSpectrumXyText, FrequencyLabels)
{
  // The value alone picks the unit: GHz from 1 GHz, MHz from 1 MHz, kHz for everything below, so
  // 999 Hz reads 0.999 kHz. Trailing zeros go, 390060000 reads 390.06, but no digit of a whole Hz
  // may be lost, as 390000001 shows.
  const struct
  {
    // 64 bits are needed because 27 GHz is beyond the 32-bit limit of about 4.29 GHz.
    quint64 ullFrequency;
    const char *pszText;
  } astCases[] = {
      {389500000, "389.5\nMHz"},
      {2412000000ull, "2.412\nGHz"},
      {750000, "750\nkHz"},
      {395000000, "395\nMHz"},
      {390012500, "390.0125\nMHz"},
      {390060000, "390.06\nMHz"},
      {390001000, "390.001\nMHz"},
      {390000010, "390.00001\nMHz"},
      {390000001, "390.000001\nMHz"},
      {2000000000ull, "2\nGHz"},
      {1000500000ull, "1.0005\nGHz"},
      {27000000000ull, "27\nGHz"},
      {12300050000ull, "12.30005\nGHz"},
      {2412500001ull, "2.412500001\nGHz"},
      {12345, "12.345\nkHz"},
      {12340, "12.34\nkHz"},
      {12300, "12.3\nkHz"},
      {999, "0.999\nkHz"},
      {0, "0\nkHz"},
  };
  for (const auto &stCase : astCases)
    EXPECT_EQ(CDrawSpectrumXy::FrequencyLabelText(stCase.ullFrequency), QString::fromLatin1(stCase.pszText))
        << stCase.ullFrequency;
}

TEST(DrawSpectrumXyText, BinLabelsBetweenStartAndStop)
{
  // The first cases set no frequencies, so their expected texts rest on the painter's default
  // start and stop of 390 and 400 MHz. Changing those defaults breaks this test.
  CSpectrumLabels clLabels;
  StructDrawXyAxis stAxis;
  stAxis.iMax = 1000; // 1001 bins from 390 to 400 MHz
  // A bin is 10 kHz wide here, so step 100 is 1 MHz and bin 400 lies at 390 + 4 = 394 MHz.
  const StructDrawXyAxisMap stMap = SteppedMap(1000, 100, 200);
  const struct
  {
    qint32 iBin;
    const char *pszText;
    // Expected for bins 0, 500 and 1000 only, the two ends and the centre. Bin 400 is a multiple
    // of the major step 200 and still is not major.
    bool bMajor;
    // Expected for labelled ticks that are neither an end nor the centre; a tick without text does
    // not carry the flag either.
    bool bDouble;
  } astCases[] = {
      {0, "390\nMHz", true, false},
      {100, "391\nMHz", false, true}, // 391.0 after rounding, not major on a multiple of 200
      {400, "394\nMHz", false, true},
      {500, "395\nMHz", true, false}, // the centre: exact and major
      {1000, "400\nMHz", true, false},
      {150, "", false, false}, // off the step: a tick without text
  };
  for (const auto &stCase : astCases)
  {
    // A failed call may leave the previous label in place, so the test stops here instead of
    // comparing stale text.
    ASSERT_TRUE(clLabels.X(stCase.iBin, stAxis, &stMap)) << stCase.iBin;
    EXPECT_EQ(clLabels.Text(), QString::fromLatin1(stCase.pszText)) << stCase.iBin;
    EXPECT_EQ(clLabels.Major(), stCase.bMajor) << stCase.iBin;
    EXPECT_EQ(clLabels.Double(), stCase.bDouble) << stCase.iBin;
  }
  // An odd centre: 390.05 MHz stays unrounded at the tick nearest to it.
  clLabels.ullStopFrequency = 400100000;
  // The centre is (390000000 + 400100000) / 2 = 395050000 Hz. Ticks lie about 1 MHz apart, which
  // would round to 0.1 MHz, so the second decimal shows that the centre is exempt from rounding.
  ASSERT_TRUE(clLabels.X(500, stAxis, &stMap));
  EXPECT_EQ(clLabels.Text(), QStringLiteral("395.05\nMHz"));

  // The measuring call takes the end with the longer text.
  clLabels.ullStartFrequency = 390100000;
  clLabels.ullStopFrequency = 400000000;
  // Without a map the text is not that of the bin asked for: bin 1000 is 400 MHz, but the longer
  // centre text (390.1 + 400) / 2 = 395.05 comes back. Reserving room by a shorter text would let
  // drawn labels collide.
  ASSERT_TRUE(clLabels.X(1000, stAxis, nullptr));
  EXPECT_EQ(clLabels.Text(), QStringLiteral("395.05\nMHz")); // the centre, unrounded
  // The same bin with a map names its own frequency, which shows that the substitution belongs to
  // measuring only.
  ASSERT_TRUE(clLabels.X(1000, stAxis, &stMap));
  EXPECT_EQ(clLabels.Text(), QStringLiteral("400\nMHz"));

  // Axis of one bin: style only; another scale type fails.
  stAxis.iMax = 0;
  // With a maximum of 0 there is no span to interpolate over, yet the call has to succeed, with an
  // empty text.
  EXPECT_TRUE(clLabels.X(0, stAxis, nullptr));
  EXPECT_TRUE(clLabels.Text().isEmpty());
  stAxis.iMax = 1000;
  stAxis.iType = 1;
  EXPECT_FALSE(clLabels.X(0, stAxis, nullptr));
}

TEST(DrawSpectrumXyText, OnlyTheTickAtTheCentreIsTheCentre)
{
  // 129 bins of 20 kHz, step 12: ticks 60 and 72 lie 4 and 8 bins from the
  // centre bin 64; each names its own frequency, neither is the centre.
  CSpectrumLabels clLabels;
  clLabels.ullStartFrequency = 390000000;
  clLabels.ullStopFrequency = 392560000;
  StructDrawXyAxis stAxis;
  stAxis.iMax = 128;
  // Neither 60 nor 72 is a multiple of the major step 25, so the major step cannot explain a major
  // label here.
  const StructDrawXyAxisMap stMap = SteppedMap(128, 12, 25);
  // Bin 60 lies at 390 + 60 * 0.02 = 391.2 MHz, and bin 72 below at 391.44 MHz. Snapping either to
  // the centre would print 391.28 at the wrong place.
  ASSERT_TRUE(clLabels.X(60, stAxis, &stMap));
  EXPECT_FALSE(clLabels.Major());
  EXPECT_EQ(clLabels.Text(), QStringLiteral("391.2\nMHz"));
  ASSERT_TRUE(clLabels.X(72, stAxis, &stMap));
  EXPECT_FALSE(clLabels.Major());
  EXPECT_EQ(clLabels.Text(), QStringLiteral("391.44\nMHz"));
  // With a step of 16 a tick falls on the centre: exact and major.
  const StructDrawXyAxisMap stCentred = SteppedMap(128, 16, 32);
  // Bin 64 is 4 * 16 and exactly half of 128, so it is both a tick and the centre.
  ASSERT_TRUE(clLabels.X(64, stAxis, &stCentred));
  EXPECT_TRUE(clLabels.Major());
  EXPECT_EQ(clLabels.Text(), QStringLiteral("391.28\nMHz"));
}

// The distance to the neighbouring labels decides the digits: a tenth of its
// decade, so ticks 0.15 MHz apart read 99.05, 99.2, 99.35 and not 99.1, 99.2,
// 99.4.
TEST(DrawSpectrumXyText, TickSpacingDecidesTheDigits)
{
  const struct
  {
    quint64 ullStart, ullStop;
    qint32 iMax, iStep;
    // Number parts only; the units are dropped before the comparison.
    std::vector<const char *> clTexts; // of bins 0, step, 2 step, ... and iMax
  } astCases[] = {
      {98900000,
       100400000,
       1000,
       100,
       {"98.9", "99.05", "99.2", "99.35", "99.5", "99.65", "99.8", "99.95", "100.1", "100.25", "100.4"}},
      {390000000,
       390500000,
       1000,
       100,
       {"390", "390.05", "390.1", "390.15", "390.2", "390.25", "390.3", "390.35", "390.4", "390.45", "390.5"}},
      {97499000,
       102501000,
       10,
       1,
       {"97.5", "98", "98.5", "99", "99.5", "100", "100.5", "101", "101.5", "102", "102.5"}},
      {99999990, 100000010, 4, 1, {"99.99999", "99.999995", "100", "100.000005", "100.00001"}},
      {0, 27000000000ull, 10, 1, {"0", "2.7", "5.4", "8.1", "10.8", "13.5", "16.2", "18.9", "21.6", "24.3", "27"}},
  };
  CSpectrumLabels clLabels;
  // In the first case ticks are 150 kHz apart: the decade is 0.1 MHz, a tenth of it 0.01 MHz,
  // hence two decimals. In the fourth they are 5 Hz apart, and the digits end at whole Hz, six
  // decimals of a MHz.
  for (const auto &stCase : astCases)
  {
    clLabels.ullStartFrequency = stCase.ullStart;
    clLabels.ullStopFrequency = stCase.ullStop;
    StructDrawXyAxis stAxis;
    stAxis.iMax = stCase.iMax;
    const StructDrawXyAxisMap stMap = SteppedMap(stCase.iMax, stCase.iStep, 2 * stCase.iStep);
    QStringList clTexts;
    // In each case the maximum is a multiple of the step, so the last tick is the stop frequency
    // itself and the list needs no extra entry for it.
    for (qint32 v = 0; v <= stCase.iMax; v += stCase.iStep)
    {
      EXPECT_TRUE(clLabels.X(v, stAxis, &stMap));
      // Keeps the part before the newline. The unit is checked by the test that reads labels back.
      clTexts << clLabels.Text().section(QLatin1Char('\n'), 0, 0);
    }
    QStringList clWanted;
    for (const char *pszText : stCase.clTexts)
      clWanted << QString::fromLatin1(pszText);
    // Comparing whole lists prints all labels of a failing span together, which shows a wrong
    // digit count at once.
    EXPECT_EQ(clTexts, clWanted) << stCase.ullStart << " - " << stCase.ullStop;
  }
}

// A label read back: its frequency in Hz and the place of its last digit.
struct StructReadLabel
{
  // Stays false until the number has been parsed, so an early return reports an unreadable label.
  bool bOk = false;
  double dHz = 0.0;
  // For 99.05 MHz this is 1000000 / 100 = 10 kHz; half of it is the largest rounding error the
  // label may have.
  double dLastDigitHz = 0.0;
};

// Splits a label into number and unit at the newline and converts it to Hz. An unknown unit or the
// other language's mark returns a record with bOk false.
StructReadLabel ReadLabel(const QString &clstrLabel, const QString &clstrMark)
{
  StructReadLabel st;
  const QString clstrNumber = clstrLabel.section(QLatin1Char('\n'), 0, 0);
  const QString clstrUnit = clstrLabel.section(QLatin1Char('\n'), 1, 1);
  // Zero stands for a unit that is not known and is tested below; no valid label can have it.
  const double dUnit = clstrUnit == QLatin1String("GHz")   ? 1e9
                       : clstrUnit == QLatin1String("MHz") ? 1e6
                       : clstrUnit == QLatin1String("kHz") ? 1e3
                                                           : 0.0;
  // A number containing the mark of the other language is refused. That catches a label that
  // ignores the default locale, and also a group separator such as the German point.
  const QString clstrOther = clstrMark == QLatin1String(".") ? QStringLiteral(",") : QStringLiteral(".");
  if (dUnit == 0.0 || clstrNumber.contains(clstrOther))
    return st;
  const qsizetype lMark = clstrNumber.indexOf(clstrMark);
  // Digits after the mark: in 99.05 the size is 5 and the mark is at 2, so 5 - 2 - 1 = 2. Without
  // a mark indexOf gives -1 and the number has no decimals.
  const int iDecimals = lMark < 0 ? 0 : int(clstrNumber.size() - lMark - 1);
  QString clstrC = clstrNumber;
  clstrC.replace(clstrMark, QStringLiteral("."));
  const double dNumber = clstrC.toDouble(&st.bOk);
  st.dHz = dNumber * dUnit;
  st.dLastDigitHz = dUnit / std::pow(10.0, iDecimals);
  return st;
}

// Over spans from a few Hz to the widest sweep of the largest receiver
// (27 GHz) and views zoomed into them, in English and German: every label
// reads back as its tick's frequency within half its last digit, in the
// language's decimal mark, and no two neighbouring labels are the same.
TEST(DrawSpectrumXyText, EveryLabelNamesItsTick)
{
  // A default-constructed QLocale copies the current default, kept here to be restored after the
  // loops.
  const QLocale clOld;
  // Round spans lie beside odd ones such as 500001 and 999999937 Hz, whose ticks fall on fractions
  // of a Hz. The last span plus a start of 9000 Hz is exactly 27 GHz, which the limit below still
  // admits.
  const quint64 aullSpan[] = {4,        10,        50,        999,           12500,         100000,
                              500000,   500001,    600000,    1500000,       5002000,       10000000,
                              40000000, 100000000, 999999937, 6000000000ull, 26999991000ull};
  const quint64 aullStart[] = {0, 9000, 87654321, 98900000, 2399999999ull};
  // Counts on both sides of ten bins, where the step rule changes, and counts such as 129 and 1024
  // whose last bin is not a multiple of the step.
  const qint32 alBins[] = {2, 3, 7, 11, 101, 129, 1001, 1024, 2621, 4096};
  // Zoom: the view shows bins [a, b) of the job's, with start and stop of
  // that part; 1 is the whole job.
  const double adZoom[] = {1.0, 0.5, 0.1, 0.013};
  // Counts the labels really compared, because the skips below could otherwise empty the test
  // unnoticed.
  int iChecked = 0;
  for (const QLocale &clLocale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)})
  {
    // The painter formats with the default locale, so it must be set before the first label is
    // made.
    QLocale::setDefault(clLocale);
    const QString clstrMark = clLocale.decimalPoint();
    CSpectrumLabels clLabels;
    for (quint64 ullJobSpan : aullSpan)
      for (quint64 ullJobStart : aullStart)
        for (qint32 lJobBins : alBins)
          for (double dZoom : adZoom)
          {
            if (ullJobStart + ullJobSpan > 27000000000ull)
              continue;
            // At least two bins remain, which keeps the axis maximum at 1 or more; the tick
            // position below divides by it. Seven bins at zoom 0.1 would give 0 and become 2,
            // while 4096 at 0.013 give 53.
            const qint32 lBins = qMax<qint32>(2, qint32(lJobBins * dZoom));
            // N bins have N - 1 intervals between the first and the last frequency, so 101 bins
            // over 100000 Hz are 1000 Hz apart.
            const double dBin = double(ullJobSpan) / double(lJobBins - 1);
            if (dBin < 1.0)
              continue;                                   // the job's frequencies are whole Hz: no bin is narrower
            const qint32 lFirst = (lJobBins - lBins) / 3; // off the middle
            // Rounds the edges of the view to whole Hz, as the painter takes integers. Tick
            // positions are computed later from these rounded edges, not from the job's, so the
            // rounding is no error of the label.
            clLabels.ullStartFrequency = ullJobStart + quint64(std::llround(dBin * lFirst));
            clLabels.ullStopFrequency = ullJobStart + quint64(std::llround(dBin * (lFirst + lBins - 1)));
            // The steps the spectrum view gives.
            StructDrawXyAxis stAxis;
            stAxis.iMax = lBins - 1;
            // Up to ten bins each bin is a tick; above that 129 bins give step 12 and major 25.
            const qint32 lStep = lBins <= 10 ? 1 : lBins / 10;
            const qint32 lMajor = lBins <= 10 ? lBins : lBins / 5;
            const StructDrawXyAxisMap stMap = SteppedMap(stAxis.iMax, lStep, lMajor);
            // Both frequencies stay far below 2 to the 53rd, so the conversion to double is exact.
            const double dSpan = double(clLabels.ullStopFrequency - clLabels.ullStartFrequency);
            std::vector<qint32> clTicks;
            for (qint32 v = 0; v <= stAxis.iMax; v += lStep)
              clTicks.push_back(v);
            // The step may miss the last bin: with 129 bins the ticks end at 120, and 128 is added
            // because the stop frequency is labelled as well. Bin 0 is always in the list, so
            // back() is valid.
            if (clTicks.back() != stAxis.iMax)
              clTicks.push_back(stAxis.iMax);
            // Starts empty for each view, so the first label has nothing to equal and views are
            // not compared with each other.
            QString clstrPrevious;
            for (qint32 v : clTicks)
            {
              const std::string strWhere = clLocale.name().toStdString() + " " +
                                           std::to_string(clLabels.ullStartFrequency) + " - " +
                                           std::to_string(clLabels.ullStopFrequency) + " Hz, " + std::to_string(lBins) +
                                           " bins, bin " + std::to_string(v);
              ASSERT_TRUE(clLabels.X(v, stAxis, &stMap)) << strWhere;
              const QString clstrLabel = clLabels.Text();
              // The tick's place; a label names whole Hz, so half a Hz more.
              const double dTick = double(clLabels.ullStartFrequency) + dSpan * v / stAxis.iMax;
              const StructReadLabel stRead = ReadLabel(clstrLabel, clstrMark);
              // An unreadable label has a frequency of no meaning, so the comparison below must
              // not run on it.
              ASSERT_TRUE(stRead.bOk) << strWhere << ": " << clstrLabel.toStdString();
              // For a label of 99.05 MHz the allowance is 5000.5 Hz. A label with too few digits
              // still passes here, and the next check for equal neighbours catches it.
              EXPECT_LE(std::abs(stRead.dHz - dTick), stRead.dLastDigitHz / 2 + 0.5)
                  << strWhere << ": " << clstrLabel.toStdString() << " for " << std::to_string(qint64(dTick));
              // Compares number and unit together, so 1 kHz and 1 MHz count as different.
              EXPECT_NE(clstrLabel, clstrPrevious) << strWhere;
              clstrPrevious = clstrLabel;
              ++iChecked;
            }
          }
  }
  QLocale::setDefault(clOld);
  // A floor rather than an exact count, so cases can be added or dropped freely while a loop that
  // skips nearly everything still fails.
  EXPECT_GT(iChecked, 10000);
}

TEST(DrawSpectrumXyText, LevelLabelsNameTheirLevel)
{
  CSpectrumLabels clLabels;
  StructDrawXyAxis stAxis;
  stAxis.iMin = -13000;
  stAxis.iMax = -5000;
  // Whole dB where the level is one (every tick of the level steps); other
  // levels with their hundredths, in the language's decimal mark, neither a
  // dB off nor the same text as the whole dB next to them.
  const struct
  {
    qint32 iLevel;
    const char *pszEnglish;
    const char *pszGerman;
    // Without a map only the two ends of the axis, -13000 and -5000, are major.
    bool bMajor;
  } astCases[] = {
      {-12345, "-123.45", "-123,45", false}, {-13000, "-130", "-130", true},     {-5000, "-50", "-50", true},
      {-99, "-0.99", "-0,99", false},        {12399, "123.99", "123,99", false}, {-100, "-1", "-1", false},
      {-12350, "-123.5", "-123,5", false},
  };
  const QLocale clOld;
  // Some levels, such as 12399 and -99, lie outside the axis; the step formats what it is given.
  // At -99 the whole part is zero, so the minus sign must not be taken from it: the text is -0.99.
  for (const auto &stCase : astCases)
    for (const bool bGerman : {false, true})
    {
      QLocale::setDefault(bGerman ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
      // A null map sets no step, so even an odd level such as -12345 gets text.
      ASSERT_TRUE(clLabels.Y(stCase.iLevel, stAxis, nullptr));
      EXPECT_EQ(clLabels.Text(), QString::fromLatin1(bGerman ? stCase.pszGerman : stCase.pszEnglish)) << stCase.iLevel;
      EXPECT_EQ(clLabels.Major(), stCase.bMajor) << stCase.iLevel;
      EXPECT_FALSE(clLabels.Double());
    }
  QLocale::setDefault(clOld);
  // With a major step, values off the step get a tick only.
  const StructDrawXyAxisMap stMap = SteppedMap(-5000, 500, 1000);
  // -12345 is not a multiple of the major step 1000 and -12000 is, so the second call below has to
  // bring text and major style back.
  ASSERT_TRUE(clLabels.Y(-12345, stAxis, &stMap));
  EXPECT_TRUE(clLabels.Text().isEmpty());
  ASSERT_TRUE(clLabels.Y(-12000, stAxis, &stMap));
  EXPECT_TRUE(clLabels.Major());
}

TEST_F(DrawSpectrumXy, ShadingSplitsAtFiveMissingBinsAndBridgesFewer)
{
  // Four and five lie on either side of the limit; nine shows that longer gaps split as well.
  for (int iMissing : {4, 5, 9})
  {
    // Shading curves are floats in dB, while the axis counts hundredths: -60.0f here is -6000 on
    // the axis.
    std::vector<float> afUpper(101, -60.0f);
    // FLT_MAX marks a bin without a value. With four missing these are bins 40 to 43.
    for (int i = 40; i < 40 + iMissing; ++i)
      afUpper[size_t(i)] = FLT_MAX;
    StructDrawXyShading stShading;
    stShading.iType = 1;
    stShading.ulUpperCount = 101;
    stShading.pfUpper = afUpper.data();
    // The painter keeps only a pointer. The record and the curve it points to live in this loop
    // pass, so it is set again in each pass before rendering.
    clPainter.pShading = &stShading;
    // Colour and opacity are set inside the loop because drawing puts the colour back to its
    // default, as checked below; set once, it would hold for the first pass only.
    clPainter.clShading = QColor(0x00FF00);
    clPainter.ucShadingAlpha = 50;
    // Without grid lines a pixel in the plot is either the plot colour or shading, which the
    // comparisons below rely on.
    stSettings.stAxisX.ulPlacement = 0; // no grid
    stSettings.stAxisY.ulPlacement = 0;
    const StructDrawXyTestRender stRender = Render(("spectrum_shading_" + std::to_string(iMissing)).c_str());
    ASSERT_TRUE(stRender.bResult);
    EXPECT_EQ(clPainter.clShading, QColor(0xFF9228)); // set back after use
    const int iRow = Py(stRender, -5500);             // between the top of the scale and -60 dB
    const QRgb ulPlot = DrawXyTest_Rgb(stStyle.clPlot);
    SCOPED_TRACE(iMissing);
    EXPECT_NE(DrawXyTest_Pixel(stRender.clImage, Px(stRender, 20), iRow), ulPlot);
    EXPECT_NE(DrawXyTest_Pixel(stRender.clImage, Px(stRender, 80), iRow), ulPlot);
    // Bin 42 lies inside the gap in all three cases: 40 to 43, 40 to 44 and 40 to 48.
    const QRgb ulGap = DrawXyTest_Pixel(stRender.clImage, Px(stRender, 42), iRow);
    if (iMissing < 5)
      EXPECT_NE(ulGap, ulPlot);
    else
      EXPECT_EQ(ulGap, ulPlot);
    // Below the curve nothing is shaded.
    EXPECT_EQ(DrawXyTest_Pixel(stRender.clImage, Px(stRender, 20), Py(stRender, -7000)), ulPlot);
  }
}

TEST_F(DrawSpectrumXy, LowerShadingReachesDownToTheAxis)
{
  // Only the lower curve is given, and the upper count keeps its default, so shading seen here
  // comes from the lower side.
  std::vector<float> afLower(101, -100.0f);
  StructDrawXyShading stShading;
  stShading.iType = 1;
  stShading.ulLowerCount = 101;
  stShading.pfLower = afLower.data();
  clPainter.pShading = &stShading;
  stSettings.stAxisX.ulPlacement = 0;
  stSettings.stAxisY.ulPlacement = 0;
  const StructDrawXyTestRender stRender = Render();
  ASSERT_TRUE(stRender.bResult);
  const QRgb ulPlot = DrawXyTest_Rgb(stStyle.clPlot);
  const int iX = Px(stRender, 50);
  // The bottom row of the plot must be tinted too; a fill ending one row short would leave plot
  // colour here.
  EXPECT_NE(DrawXyTest_Pixel(stRender.clImage, iX, stRender.stLayout.rectPlot.bottom()), ulPlot);
  EXPECT_NE(DrawXyTest_Pixel(stRender.clImage, iX, Py(stRender, -11000)), ulPlot);
  // -90 dB lies above the lower curve at -100 dB and has to stay clear.
  EXPECT_EQ(DrawXyTest_Pixel(stRender.clImage, iX, Py(stRender, -9000)), ulPlot);

  // Type words other than 1 draw nothing.
  stShading.iType = 2;
  // The painter still points to the same record, so the changed type takes effect without setting
  // the pointer again.
  const StructDrawXyTestRender stNone = Render();
  EXPECT_EQ(DrawXyTest_Pixel(stNone.clImage, iX, Py(stNone, -11000)), ulPlot);
}

TEST_F(DrawSpectrumXy, ButtonSquaresFollowTheColumn)
{
  for (int i = 0; i < DRAWXY_BUTTON_COUNT; ++i)
  {
    StructDrawXyButton &stButton = clPainter.stButton[i];
    // One invisible button in the middle of the array shows that skipping it does not shift the
    // squares of the others.
    stButton.bVisible = i != 3;
    // Red differs from button to button while green is 0xF0 in all of them, so one green test
    // serves the whole loop.
    stButton.clFill = QColor(0x10 * (i + 1), 0xF0, 0x20);
    stButton.ucAlpha = 100;
    stButton.clText = QColor(Qt::black);
    stButton.clstrText = QStringLiteral("+");
    stButton.iFrameWidth = 1;
  }
  // A recognisable rectangle set beforehand; it must come back unchanged.
  clPainter.stButton[3].rect = QRect(1, 2, 3, 4);
  const StructDrawXyTestRender stRender = Render("spectrum_buttons");
  ASSERT_TRUE(stRender.bResult);
  const StructDrawXyLayout &stLayout = stRender.stLayout;
  // The buttons share the Y title's column horizontally and the plot's rows vertically.
  const QRect rectColumn(QPoint(stLayout.rectTitleY.left(), stLayout.rectPlot.top()),
                         QPoint(stLayout.rectTitleY.right(), stLayout.rectPlot.bottom()));
  const int iW = rectColumn.width();
  const int iCy = rectColumn.center().y();
  const int iL = rectColumn.left();
  // One pixel less than the column, so a square is iW rows high but iW - 1 columns wide.
  const int iR = rectColumn.right() - 1;
  // QRect from two points includes both corners. With a column 20 wide the first square takes rows
  // 0 to 19 from the top and the second rows 22 to 41, two rows apart. The last two leave three
  // rows free around the middle.
  const QRect arectExpect[DRAWXY_BUTTON_COUNT] = {
      QRect(QPoint(iL, rectColumn.top()), QPoint(iR, rectColumn.top() + iW - 1)),
      QRect(QPoint(iL, rectColumn.top() + iW + 2), QPoint(iR, rectColumn.top() + 2 * iW + 1)),
      QRect(QPoint(iL, rectColumn.bottom() - iW), QPoint(iR, rectColumn.bottom() - 1)),
      QRect(1, 2, 3, 4), // invisible: not rewritten
      QRect(QPoint(iL, iCy - iW - 1), QPoint(iR, iCy - 2)),
      QRect(QPoint(iL, iCy + 2), QPoint(iR, iCy + iW + 1)),
  };
  for (int i = 0; i < DRAWXY_BUTTON_COUNT; ++i)
  {
    EXPECT_EQ(clPainter.stButton[i].rect, arectExpect[i]) << i;
    if (i == 3)
      continue;
    // Fill at 99 %: nearly the button colour, two pixels inside its corner.
    const QRgb ulInside = DrawXyTest_Pixel(stRender.clImage, arectExpect[i].left() + 3, arectExpect[i].top() + 2);
    // One percent of the background can shift a green of 240 by at most about 2.4 downwards, so 3
    // is enough.
    EXPECT_LE(std::abs(qGreen(ulInside) - 0xF0), 3) << i;
  }
}

TEST_F(DrawSpectrumXy, CarrierLabelsStayInsideThePlot)
{
  const QString clstrText = QStringLiteral("395.5MHz\n25kHz");
  // The middle of the axis, then one bin from the right end and one from the left, where a centred
  // label would leave the plot.
  const qint32 aiBin[] = {50, 99, 1};
  clPainter.ucCarrierCount = 3;
  for (int i = 0; i < 3; ++i)
  {
    clPainter.stCarrier[i].clstrText = clstrText;
    clPainter.stCarrier[i].iBin = aiBin[i];
  }
  const StructDrawXyTestRender stRender = Render("spectrum_carriers");
  ASSERT_TRUE(stRender.bResult);
  const QRect &rectPlot = stRender.stLayout.rectPlot;
  // Measured after the render, since the metrics need the image it was drawn on.
  const QSize sizeText = TextSize(clstrText, stRender.clImage);
  const int iCentreX = Px(stRender, 50);
  // The painter writes back the box it used. Its corners are inclusive, so adding the full text
  // size makes it one pixel wider and higher than the text.
  EXPECT_EQ(clPainter.stCarrier[0].rect,
            QRect(QPoint(iCentreX - sizeText.width() / 2, rectPlot.top()),
                  QPoint(iCentreX - sizeText.width() / 2 + sizeText.width(), rectPlot.top() + sizeText.height())));
  EXPECT_EQ(clPainter.stCarrier[1].rect.right(), rectPlot.right()); // near the right edge
  EXPECT_EQ(clPainter.stCarrier[2].rect.left(), rectPlot.left());   // near the left edge
  // Dark text pen by default: black pixels in the box.
  EXPECT_GT(DrawXyTest_Count(stRender.clImage, clPainter.stCarrier[0].rect, 0x000000), 5);
}

// Peaks close together, as a wide job's carriers or a narrow job's many ones
// show: no two labels are drawn over each other, the strongest keeps the top
// row and its full text, and every label drawn stays in the plot.
TEST_F(DrawSpectrumXy, CarrierLabelsNeverOverlap)
{
  const struct
  {
    const char *pszName;
    std::vector<qint32> clBins;
  } astCases[] = {
      {"six peaks side by side", {40, 42, 44, 46, 48, 50}},
      {"twenty peaks across the span", {2, 7, 12, 17, 22, 27, 32, 37, 42, 47, 52, 57, 62, 67, 72, 77, 82, 87, 92, 97}},
      {"two peaks on one bin", {60, 60}},
  };
  for (const auto &stCase : astCases)
  {
    const int iCount = int(stCase.clBins.size());
    // The count field has eight bits; the longest list here has twenty entries.
    clPainter.ucCarrierCount = quint8(iCount);
    int iStrongest = 0;
    for (int i = 0; i < iCount; ++i)
    {
      // 7 and 23 share no factor, so up to 23 peaks all have different levels and the strongest is
      // unique. With six peaks the levels are -60, -53, -46, -39, -55 and -48, so index 3 wins.
      const qint32 iPeak = -60 + (i * 7) % 23; // mixed order of levels
      // Setting the whole record also clears the rectangle left by the previous case. The same
      // number goes into both level fields, so the ranking does not depend on which one the
      // painter compares.
      clPainter.stCarrier[i] = {QStringLiteral("%1MHz\n12.5kHz\nPwr %2.00dBm\nPk %2.00dBm").arg(390 + i).arg(iPeak),
                                QRect(), stCase.clBins[size_t(i)], iPeak, iPeak};
      if (iPeak > clPainter.stCarrier[iStrongest].iPeak)
        iStrongest = i;
    }
    const StructDrawXyTestRender stRender = Render("spectrum_carriers_crowded");
    ASSERT_TRUE(stRender.bResult) << stCase.pszName;
    const QRect &rectPlot = stRender.stLayout.rectPlot;
    for (int i = 0; i < iCount; ++i)
    {
      const QRect &rectLabel = clPainter.stCarrier[i].rect;
      // A null rectangle means the label found no room and was not drawn, which is allowed for all
      // but the strongest.
      if (rectLabel.isNull())
        continue;
      EXPECT_TRUE(rectPlot.contains(rectLabel)) << stCase.pszName << " label " << i;
      // QRect::intersects is false when either side is null, so labels not drawn need no check of
      // their own here.
      for (int j = i + 1; j < iCount; ++j)
        EXPECT_FALSE(rectLabel.intersects(clPainter.stCarrier[j].rect))
            << stCase.pszName << " labels " << i << ", " << j;
    }
    const QRect &rectStrongest = clPainter.stCarrier[iStrongest].rect;
    EXPECT_EQ(rectStrongest.top(), rectPlot.top()) << stCase.pszName;
    // One row more than the text, from the inclusive corners of the box; a smaller height would
    // mean lines were dropped to save room.
    EXPECT_EQ(rectStrongest.height(),
              TextSize(clPainter.stCarrier[iStrongest].clstrText, stRender.clImage).height() + 1)
        << stCase.pszName;
  }
}

TEST_F(DrawSpectrumXy, MarkerBoxPlacement)
{
  clPainter.clstrMarker = QStringLiteral("Marker\n-60.0 dB");
  const struct
  {
    qint32 iBin;
    int iRule; // 0 centred, 1 right of the line, 2 left of the line
  } astCases[] = {{50, 0}, {2, 1}, {99, 2}};
  for (const auto &stCase : astCases)
  {
    clPainter.iMarker = stCase.iBin;
    const StructDrawXyTestRender stRender = Render();
    ASSERT_TRUE(stRender.bResult);
    const QRect &rectPlot = stRender.stLayout.rectPlot;
    const QSize sizeText = TextSize(clPainter.clstrMarker, stRender.clImage);
    // The box is 18 pixels wider than its text in total.
    const int iW = sizeText.width() + 18;
    const int iX = Px(stRender, stCase.iBin);
    // Centred on the marker line by default. At bin 2 the box begins at the line instead, and at
    // bin 99 it ends there, but never starts left of the plot.
    int iLeft = iX - iW / 2;
    if (stCase.iRule == 1)
      iLeft = iX;
    else if (stCase.iRule == 2)
      iLeft = qMax(iX - iW, rectPlot.left());
    // Half the text height lies on the straight part of the left edge, away from the corners of
    // the frame.
    const int iRow = rectPlot.top() + sizeText.height() / 2;
    SCOPED_TRACE(stCase.iBin);
    EXPECT_DRAWXY_PIXEL(stRender.clImage, iLeft, iRow, DrawXyTest_Rgb(clPainter.clLabelText)); // frame
    EXPECT_DRAWXY_PIXEL(stRender.clImage, iLeft + 1, rectPlot.top() + 1, DrawXyTest_Rgb(clPainter.clLabelBack));
    // The pixel just left of the frame must not have the box colour, which pins the edge to the
    // exact column.
    EXPECT_NE(DrawXyTest_Pixel(stRender.clImage, iLeft - 1, rectPlot.top() + 1), DrawXyTest_Rgb(clPainter.clLabelBack));
    // The marker line below the box.
    EXPECT_DRAWXY_PIXEL(stRender.clImage, iX, rectPlot.bottom() - 10, DrawXyTest_Rgb(clPainter.clMarkerLine));
  }
  clPainter.iMarker = 200; // beyond the axis: nothing
  const StructDrawXyTestRender stRender = Render();
  // The axis ends at bin 100, so no pixel of the whole plot may have the line's colour.
  EXPECT_EQ(DrawXyTest_Count(stRender.clImage, stRender.stLayout.rectPlot, DrawXyTest_Rgb(clPainter.clMarkerLine)), 0);
}

TEST_F(DrawSpectrumXy, RangeLabels)
{
  // With the default 390 to 400 MHz, bin 20 is 392 MHz and bin 80 is 398 MHz, which agrees with
  // the centre of 395 MHz and the width of 6 MHz below.
  clPainter.iSelBinStart = 20;
  clPainter.iSelBinEnd = 80;
  clPainter.ullSelCenter = 395000000;
  clPainter.ullSelBandwidth = 6000000;
  StructDrawXyTestRender stRender = Render("spectrum_range");
  ASSERT_TRUE(stRender.bResult);
  // Refers into stRender, so it follows each later assignment to that variable and is always the
  // plot of the latest render.
  const QRect &rectPlot = stRender.stLayout.rectPlot;
  // Wide enough: the box spans the selection less 7 pixels each side.
  const int iX1 = Px(stRender, 20);
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iX1 + 7, rectPlot.top() + 8, DrawXyTest_Rgb(clPainter.clLabelText));
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iX1 + 8, rectPlot.top() + 5, DrawXyTest_Rgb(clPainter.clLabelBack));
  // The pixel before the seventh is still outside the box, so together with the two checks above
  // the left edge is fixed.
  EXPECT_NE(DrawXyTest_Pixel(stRender.clImage, iX1 + 6, rectPlot.top() + 5), DrawXyTest_Rgb(clPainter.clLabelBack));

  // One end outside the axis: no label.
  clPainter.iSelBinEnd = 101;
  // Bin 101 is the first one past the axis. The start is still valid, which shows that one bad end
  // is enough to drop the label.
  stRender = Render();
  EXPECT_EQ(DrawXyTest_Count(stRender.clImage, rectPlot, DrawXyTest_Rgb(clPainter.clLabelBack)), 0);

  // Level range: at the top, or at the bottom when its high row lies in the box.
  clPainter.iSelBinEnd = DRAWXY_NONE;
  // With the bin range switched off, a box found below can only be that of the level range.
  clPainter.iSelLevelLow = -9000;
  clPainter.iSelLevelHigh = -7000;
  stRender = Render("spectrum_level_range");
  const int iCentre = rectPlot.center().x();
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iCentre, rectPlot.top() + 4, DrawXyTest_Rgb(clPainter.clLabelText));
  // -51 dB is 1 dB below the top of the scale, a row the box at the top would cover, so the label
  // has to move down.
  clPainter.iSelLevelHigh = -5100;
  // Checks both places: the frame is gone from the top and has appeared at the bottom.
  stRender = Render();
  EXPECT_NE(DrawXyTest_Pixel(stRender.clImage, iCentre, rectPlot.top() + 4), DrawXyTest_Rgb(clPainter.clLabelText));
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iCentre, rectPlot.bottom() - 4, DrawXyTest_Rgb(clPainter.clLabelText));
}

// The marker's, the frequency range's and the level range's read-outs with
// peak labels at the same place: every box drawn, none over another, and each
// where it was drawn (its background inside, the peak text's pixels not).
TEST_F(DrawSpectrumXy, ReadOutsAndPeakLabelsNeverOverlap)
{
  const struct
  {
    const char *pszName;
    std::vector<qint32> clPeakBins;
    qint32 iMarker;
    qint32 iSelStart, iSelEnd;
    qint32 iLevelLow, iLevelHigh;
  } astCases[] = {
      {"marker on a peak", {50}, 50, DRAWXY_NONE, DRAWXY_NONE, DRAWXY_NONE, DRAWXY_NONE},
      {"range over two peaks", {40, 60}, DRAWXY_NONE, 30, 70, DRAWXY_NONE, DRAWXY_NONE},
      {"level range over a peak", {50}, DRAWXY_NONE, DRAWXY_NONE, DRAWXY_NONE, -9000, -7000},
      {"all read-outs over peaks", {20, 48, 52, 80}, 50, 30, 70, -12000, -10000},
      {"marker near the right edge", {97}, 99, DRAWXY_NONE, DRAWXY_NONE, DRAWXY_NONE, DRAWXY_NONE},
  };
  clPainter.clstrMarker = QStringLiteral("395.000000 MHz\n-60.0 dBm");
  clPainter.ullSelCenter = 395000000;
  clPainter.ullSelBandwidth = 4000000;
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const int iCount = int(stCase.clPeakBins.size());
    clPainter.ucCarrierCount = quint8(iCount);
    // Levels fall with the index, so the first peak is the strongest in each case. The null
    // rectangle clears the box of the previous case.
    for (int i = 0; i < iCount; ++i)
      clPainter.stCarrier[i] = {QStringLiteral("39%1.5MHz\n25kHz\nPwr -55.00dBm\nPk -58.00dBm").arg(i), QRect(),
                                stCase.clPeakBins[size_t(i)], -58 - i, -55 - i};
    // Every case sets all of these, including DRAWXY_NONE, because the painter keeps the values of
    // the case before.
    clPainter.iMarker = stCase.iMarker;
    clPainter.iSelBinStart = stCase.iSelStart;
    clPainter.iSelBinEnd = stCase.iSelEnd;
    clPainter.iSelLevelLow = stCase.iLevelLow;
    clPainter.iSelLevelHigh = stCase.iLevelHigh;
    const StructDrawXyTestRender stRender = Render();
    ASSERT_TRUE(stRender.bResult);
    // The loop runs by reference, so the pointer difference is the index of the case and gives
    // each picture its own name.
    DrawXyTest_Keep(stRender.clImage, QStringLiteral("spectrum_readouts_%1").arg(int(&stCase - astCases)));
    const QRect &rectPlot = stRender.stLayout.rectPlot;

    std::vector<std::pair<std::string, QRect>> clBoxes;
    // Only read-outs switched on in this case are collected. An old rectangle of one that is off
    // is therefore not compared.
    if (stCase.iMarker != DRAWXY_NONE)
      clBoxes.emplace_back("marker", clPainter.rectMarkerBox);
    if (stCase.iSelStart != DRAWXY_NONE)
      clBoxes.emplace_back("range", clPainter.rectRangeBox);
    if (stCase.iLevelLow != DRAWXY_NONE)
      clBoxes.emplace_back("level range", clPainter.rectLevelRangeBox);
    // Runs before the peak labels are added, because a read-out must be drawn while a peak label
    // may be left out.
    for (const auto &[strName, rectBox] : clBoxes)
    {
      ASSERT_FALSE(rectBox.isNull()) << strName;
      EXPECT_TRUE(rectPlot.contains(rectBox)) << strName;
      // One pixel inside the corner is free of frame and text. Finding the background there shows
      // that nothing was painted over it and that the rectangle is the real place.
      EXPECT_DRAWXY_PIXEL(stRender.clImage, rectBox.left() + 1, rectBox.top() + 1,
                          DrawXyTest_Rgb(clPainter.clLabelBack));
    }
    int iPeaksShown = 0;
    for (int i = 0; i < iCount; ++i)
    {
      clBoxes.emplace_back("peak " + std::to_string(i), clPainter.stCarrier[i].rect);
      iPeaksShown += clPainter.stCarrier[i].rect.isNull() ? 0 : 1;
    }
    const auto Text = [](const QRect &rect)
    {
      return QStringLiteral("(%1,%2 %3x%4)")
          .arg(rect.x())
          .arg(rect.y())
          .arg(rect.width())
          .arg(rect.height())
          .toStdString();
    };
    // Compares each pair once. Null boxes are peak labels that found no room.
    for (size_t i = 0; i < clBoxes.size(); ++i)
    {
      if (clBoxes[i].second.isNull())
        continue;
      for (size_t j = i + 1; j < clBoxes.size(); ++j)
        EXPECT_FALSE(clBoxes[i].second.intersects(clBoxes[j].second))
            << clBoxes[i].first << " " << Text(clBoxes[i].second) << " covers " << clBoxes[j].first << " "
            << Text(clBoxes[j].second);
    }
    EXPECT_GT(iPeaksShown, 0); // a plot of this size has room for the strongest peak's label
  }
}

TEST_F(DrawSpectrumXy, LevelBandsAcrossThePlotAndInTheLabelColumn)
{
  // The four levels bound three bands: -110 to -90, -90 to -70 and -70 to -60 dB. Below the first
  // and above the last the plot keeps its own colour.
  clPainter.iLevel1 = -11000;
  clPainter.iLevel2 = -9000;
  clPainter.iLevel3 = -7000;
  clPainter.iLevel4 = -6000;
  // Both bits set: bit 1 colours the plot, bit 0 the label column.
  clPainter.ucLevelBands = 3;
  const QColor clBlack(Qt::black);
  // The settings keep a pointer, so the colour must outlive every render of this test.
  stSettings.stAxisY.pclStrip = &clBlack; // a dark strip lightens the column
  const StructDrawXyTestRender stRender = Render("spectrum_level_bands");
  ASSERT_TRUE(stRender.bResult);
  // Bin 55 lies between the grid lines at 50 and 60, and the levels below avoid whole steps for
  // the same reason, so grid pixels do not disturb the comparison.
  const int iX = Px(stRender, 55);
  const QRgb ulPlot = DrawXyTest_Rgb(stStyle.clPlot);
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iX, Py(stRender, -12150), ulPlot);
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iX, Py(stRender, -9850), DrawXyTest_Rgb(clPainter.clLevelBand1));
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iX, Py(stRender, -7850), DrawXyTest_Rgb(clPainter.clLevelBand2));
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iX, Py(stRender, -6450), DrawXyTest_Rgb(clPainter.clLevelBand3));
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iX, Py(stRender, -5550), ulPlot);
  const int iColumn = stRender.stLayout.rectTitleY.left();
  // QColor::lighter takes percent: 800 multiplies the brightness by eight for the column outside
  // the bands, 600 by six inside one.
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iColumn, Py(stRender, -12500),
                      DrawXyTest_Rgb(clPainter.clLevelOuter.lighter(800)));
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iColumn, Py(stRender, -6450),
                      DrawXyTest_Rgb(clPainter.clLevelBand3.lighter(600)));

  // Without band bit 1 the plot stays clear; without bit 0 the column too.
  clPainter.ucLevelBands = 0;
  const StructDrawXyTestRender stOff = Render();
  EXPECT_DRAWXY_PIXEL(stOff.clImage, iX, Py(stOff, -9850), ulPlot);
  // With the bits cleared the column shows the image background again.
  EXPECT_DRAWXY_PIXEL(stOff.clImage, iColumn, Py(stOff, -12500), DrawXyTest_Rgb(stStyle.clBackground));
}

TEST_F(DrawSpectrumXy, LevelLineAsArrowsOrAsALine)
{
  clPainter.iLevelLine = -10000;
  // Mode 1 draws an arrow at each side and leaves the middle free; mode 2 draws the line across.
  clPainter.ucLevelLineMode = 1;
  StructDrawXyTestRender stRender = Render("spectrum_level_arrows");
  ASSERT_TRUE(stRender.bResult);
  const QRect &rectPlot = stRender.stLayout.rectPlot;
  // Reused for the second render, which is valid because only the painter's line mode and width
  // change, not the axes or the layout.
  const int iY = Py(stRender, -10000);
  const QRgb ulLevel = DrawXyTest_Rgb(clPainter.clLevelLine);
  EXPECT_DRAWXY_PIXEL(stRender.clImage, rectPlot.left() - 3 - 5, iY, ulLevel); // left arrow in the label area
  EXPECT_DRAWXY_PIXEL(stRender.clImage, rectPlot.right() - 5, iY, ulLevel);    // right arrow in the plot
  EXPECT_NE(DrawXyTest_Pixel(stRender.clImage, rectPlot.center().x(), iY), ulLevel);

  clPainter.ucLevelLineMode = 2;
  clPainter.iLevelLineWidth = 3;
  stRender = Render();
  // A width of 3 covers one row on either side of the level's own, and the row after that must be
  // free.
  for (int iRow : {iY - 1, iY, iY + 1})
    EXPECT_DRAWXY_PIXEL(stRender.clImage, rectPlot.center().x() + 3, iRow, ulLevel);
  EXPECT_NE(DrawXyTest_Pixel(stRender.clImage, rectPlot.center().x() + 3, iY + 2), ulLevel);
}

TEST_F(DrawSpectrumXy, StraightLines)
{
  clPainter.ucLineCount = 4;
  // The first number is 1 for a vertical and 0 for a horizontal line, then come opacity in
  // percent, flags, position on the axis, width and colour. The position is a bin for vertical
  // lines and hundredths of a dB for horizontal ones.
  clPainter.stLine[0] = {1, 100, 0, 33, 3, QColor(0xFF00FF)};    // vertical, opaque
  clPainter.stLine[1] = {0, 100, 0, -8150, 1, QColor(0x00FFFF)}; // horizontal
  clPainter.stLine[2] = {1, 100, DRAWXY_LINE_GLOW, 77, 1, QColor(0xFFFF00)};
  clPainter.stLine[3] = {1, 100, 0, 500, 5, QColor(0xFF0000)}; // outside the axis: skipped
  const StructDrawXyTestRender stRender = Render("spectrum_lines");
  ASSERT_TRUE(stRender.bResult);
  const QRect &rectPlot = stRender.stLayout.rectPlot;
  // A level between two grid lines and away from the horizontal line at -8150.
  const int iRow = Py(stRender, -12150);
  const int iX = Px(stRender, 33);
  // Width 3 around bin 33 means exactly three opaque columns; the columns on both sides are
  // checked to be free.
  for (int iColumn : {iX - 1, iX, iX + 1})
    EXPECT_DRAWXY_PIXEL(stRender.clImage, iColumn, iRow, 0xFF00FF);
  EXPECT_NE(DrawXyTest_Pixel(stRender.clImage, iX - 2, iRow), 0xFF00FFu);
  EXPECT_NE(DrawXyTest_Pixel(stRender.clImage, iX + 2, iRow), 0xFF00FFu);
  EXPECT_DRAWXY_PIXEL(stRender.clImage, Px(stRender, 10) + 2, Py(stRender, -8150), 0x00FFFF);
  // The glow: a faint band ten widths to either side.
  const int iGlow = Px(stRender, 77);
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iGlow, iRow, 0xFFFF00);
  // Six pixels out lies within the ten of a line one pixel wide. The colour there must be a mix,
  // neither the plot nor the full line colour.
  const QRgb ulFaint = DrawXyTest_Pixel(stRender.clImage, iGlow + 6, iRow);
  EXPECT_NE(ulFaint, DrawXyTest_Rgb(stStyle.clPlot));
  EXPECT_NE(ulFaint, 0xFFFF00u);
  EXPECT_EQ(DrawXyTest_Count(stRender.clImage, rectPlot, 0xFF0000), 0);
}

TEST_F(DrawSpectrumXy, DrawMarkersSucceedsWithNothingToDraw)
{
  // A painter left at its defaults has no overlay at all, and drawing must still report success
  // rather than treat that as a failure.
  EXPECT_TRUE(Render().bResult);
}

// Whole diagrams as the spectrum view draws them; kept as PNG files for a look
// when ONDAVIS_DRAW_PNG_DIR is set.
TEST_F(DrawSpectrumXy, RepresentativeDiagrams)
{
  // The view's colours: axis black, grid grey, plot 0x202020, filled spectrum.
  const QColor clAxis(Qt::black), clGrid(0xA0A0A0), clPlot(0x202020), clNoiseLine(0xC9C9C9), clNoiseFill(0x9F9F9F);
  const QColor clMaxFill(0xFF7755), clAvgLine(0x50B4DE), clTol(0x83BC31), clTolLow(0xFF6363);
  QFont fNormal;
  fNormal.setPointSize(9);
  QFont fBold = fNormal;
  fBold.setBold(true);
  StructDrawXyTestStyle stView;
  stView.fNormal = fNormal;
  stView.fBold = fBold;
  stView.clStrip = clAxis;
  stView.clTitle = clAxis;
  stView.clLabel = clAxis;
  stView.clMajorLabel = clAxis;
  stView.clTick = clGrid;
  stView.clMajorTick = clAxis;
  stView.clPlot = clPlot;
  const int iBins = 1001;
  // Replaces what SetUp filled in. 1001 bins from 390 to 400 MHz make 10 kHz a bin and a grid step
  // of 100 bins, 1 MHz.
  FillSpectrum(stSettings, stView, iBins, -13000, -5000);
  const QSize sizeImage(900, 460);
  // FillSpectrum sets the fixture's outer rectangle, so the larger one must be set after it.
  stSettings.rectOuter = QRect(QPoint(0, 0), sizeImage);
  stSettings.stAxisY.iLabelGap = 1;
  stSettings.stAxisX.iStripWidth = 2;

  std::vector<StructDrawXyPoint> astLevel(iBins), astMax(iBins), astMin(iBins);
  for (int i = 0; i < iBins; ++i)
  {
    // Noise around -110 dB with a ripple of at most 6.5 dB, computed from the bin alone, so each
    // run draws the same picture.
    const double dNoise = -11000 + 400 * std::sin(i * 0.37) + 250 * std::cos(i * 1.91);
    double dSignal = 0;
    // Peaks 50 dB high, six bins wide. The largest is taken instead of the sum; at a peak's own
    // bin the exponential is 1 and the level is near -60 dB.
    for (int iCarrier : {200, 430, 700})
      dSignal = qMax(dSignal, 5000.0 * std::exp(-std::pow((i - iCarrier) / 6.0, 2)));
    astLevel[size_t(i)] = {i, qint32(dNoise + dSignal)};
    // Maximum 7 dB above and minimum 6 dB below the current level, so the three curves keep their
    // order at every bin.
    astMax[size_t(i)] = {i, qint32(dNoise + dSignal + 700)};
    astMin[size_t(i)] = {i, qint32(dNoise + dSignal - 600)};
  }
  clPainter.ullStartFrequency = 390000000;
  clPainter.ullStopFrequency = 400000000;

  // 1: one measurement, filled, with peaks, marker, selection, level bands and buttons.
  stSettings.ucAreaCount = 1;
  // Part 2 uses the same area again and relies on the count, pen width and name set here.
  StructDrawXyArea &stLevel = stSettings.stArea[0];
  DrawXy_SetText(stLevel.wszName, QStringLiteral("Level"));
  stLevel.pfName = &fNormal;
  stLevel.pclName = &clAxis;
  stLevel.pPoints = astLevel.data();
  stLevel.ulCount = quint32(iBins);
  stLevel.ulFlags = 0x21;
  stLevel.pclLine = &clNoiseLine;
  stLevel.pclFill = &clNoiseFill;
  stLevel.pclFill2 = &clNoiseFill;
  stLevel.iPenWidth = 2;
  StructDrawXyBar astBars[4];
  stSettings.ucTraceCount = 2;
  stSettings.stTrace[0].ucAlpha = 40;
  stSettings.stTrace[0].pclBar = &clPainter.clBand;
  stSettings.stTrace[0].pclBar2 = &clPainter.clBand2;
  stSettings.stTrace[1].pclBar = &clPainter.aclBarPair[0][0];
  stSettings.stTrace[1].pclBar2 = &clPainter.aclBarPair[0][1];
  stSettings.stTrace[1].iMinBarWidth = 2;
  // Covers the bins of the selection set below, while the next two bars mark five bins on either
  // side of the peaks at 200 and 430.
  astBars[0] = {600, 800, DRAWXY_NONE, DRAWXY_NONE, 0};
  astBars[1] = {195, 205, DRAWXY_NONE, DRAWXY_NONE, 1};
  astBars[2] = {425, 435, DRAWXY_NONE, DRAWXY_NONE, 1};
  stSettings.pBars = astBars;
  // Only three of the four records are filled, so the count must not be taken from the array.
  stSettings.ulBarCount = 3;
  stSettings.ulFlags |= DRAWXY_FLAG_BARS;
  // Bins 600 to 800 are 396 to 398 MHz, which gives the centre of 397 MHz and the width of 2 MHz
  // below.
  clPainter.iSelBinStart = 600;
  clPainter.iSelBinEnd = 800;
  clPainter.ullSelCenter = 397000000;
  clPainter.ullSelBandwidth = 2000000;
  clPainter.ucCarrierCount = 2;
  // Bin 200 is 390 + 2 = 392 MHz, and bin 430 of the next label 394.3 MHz; the texts are written
  // by hand and have to be kept in step with the bins.
  clPainter.stCarrier[0] = {QStringLiteral("392MHz\n100kHz\nPwr -58.40dB\nPk -60.00dB"), QRect(), 200, -60, -58};
  clPainter.stCarrier[1] = {QStringLiteral("394.3MHz"), QRect(), 430, 0, 0};
  clPainter.iMarker = 700;
  clPainter.clstrMarker = QStringLiteral("397MHz\n-60.0 dB");
  clPainter.iLevelLine = -11000;
  clPainter.iLevel1 = -12000;
  clPainter.iLevel2 = -10000;
  clPainter.iLevel3 = -8000;
  clPainter.iLevel4 = -7000;
  const char *apszButtons[] = {"+", "-", "+", "-", "/\\", "\\/"};
  const QColor aclButtons[] = {Qt::green, Qt::red, Qt::green, Qt::red, Qt::yellow, Qt::yellow};
  for (int i = 0; i < DRAWXY_BUTTON_COUNT; ++i)
  {
    clPainter.stButton[i].bVisible = true;
    clPainter.stButton[i].clFill = aclButtons[i];
    clPainter.stButton[i].ucAlpha = 30;
    clPainter.stButton[i].clText = Qt::white;
    clPainter.stButton[i].fText = fBold;
    clPainter.stButton[i].clstrText = QString::fromLatin1(apszButtons[i]);
    clPainter.stButton[i].iFrameWidth = 1;
  }
  clPainter.ucLineCount = 1;
  clPainter.stLine[0] = {1, 60, DRAWXY_LINE_GLOW, 300, 1, QColor(0xFFCF8B)};
  StructDrawXyTestRender stRender = DrawXyTest_Render(clPainter, stSettings, sizeImage, QColor(0xF0F0F0));
  DrawXyTest_Keep(stRender.clImage, QStringLiteral("spectrum_measurement"));
  ASSERT_TRUE(stRender.bResult);
  // 1001 / 10 gives the step of 100, so a different value would mean the axis found no room for
  // the labels at this size.
  EXPECT_EQ(stRender.stLayout.stMapX.iStep, 100);
  EXPECT_GT(stRender.stLayout.stMapY.iStep, 0);
  // Bin 150 is away from all peaks, bars and the selection, and just above the bottom row only the
  // fill can be seen.
  EXPECT_DRAWXY_PIXEL(stRender.clImage, CDrawXyAxsis::MapToPixel(stRender.stLayout.stMapX, 150),
                      stRender.stLayout.rectPlot.bottom() - 2, DrawXyTest_Rgb(clNoiseFill));

  // 2: hold set in line style with the band, and tolerance lines with shading.
  for (int i = 0; i < DRAWXY_BUTTON_COUNT; ++i)
    clPainter.stButton[i].bVisible = false;
  // The painter carries over everything from part 1, so overlays not wanted in part 2 are switched
  // off one by one.
  clPainter.ucCarrierCount = 0;
  clPainter.iMarker = DRAWXY_NONE;
  clPainter.iSelBinStart = clPainter.iSelBinEnd = DRAWXY_NONE;
  clPainter.iLevel1 = clPainter.iLevel3 = DRAWXY_NONE;
  clPainter.ucLineCount = 0;
  stSettings.ulFlags &= ~DRAWXY_FLAG_BARS;
  stSettings.ucAreaCount = 4;
  StructDrawXyArea &stHold = stSettings.stArea[0];
  stHold.pPoints = astMax.data();
  // A second curve for the lower edge turns the area into a band between minimum and maximum.
  stHold.pPointsLow = astMin.data();
  stHold.ulFlags = 0x61;
  stHold.pclLine = stHold.pclFill = stHold.pclFill2 = &clMaxFill;
  StructDrawXyArea &stCurrent = stSettings.stArea[1];
  // Resets the area first, so no field left in the settings reaches the drawing.
  stCurrent = StructDrawXyArea();
  stCurrent.pPoints = astLevel.data();
  stCurrent.ulCount = quint32(iBins);
  stCurrent.pclLine = stCurrent.pclFill = &clAvgLine;
  stCurrent.iPenWidth = 1;
  std::vector<StructDrawXyPoint> astUpper, astLower;
  std::vector<float> afUpper(iBins, FLT_MAX), afLower(iBins, FLT_MAX);
  // A point every 50 bins gives 21 points. The tolerance lines are sparse, unlike the shading
  // curves, which need one value for each bin.
  for (int i = 0; i <= 1000; i += 50)
  {
    astUpper.push_back({i, i < 500 ? -9000 : -8500});
    astLower.push_back({i, -11800});
  }
  for (int i = 0; i < iBins; ++i)
  {
    // The same limits as the lines, in dB instead of hundredths: -90.0 matches -9000.
    afUpper[size_t(i)] = i < 500 ? -90.0f : -85.0f;
    // Bins 481 to 519 have no value. That is 39 in a row, well above the limit of five, so the
    // lower shading splits there.
    afLower[size_t(i)] = (i > 480 && i < 520) ? FLT_MAX : -118.0f;
  }
  StructDrawXyArea &stUpper = stSettings.stArea[2];
  stUpper = StructDrawXyArea();
  stUpper.pPoints = astUpper.data();
  stUpper.ulCount = quint32(astUpper.size());
  stUpper.ulFlags = 0x100;
  stUpper.pclLine = stUpper.pclFill = &clTol;
  stUpper.iPenWidth = 1;
  StructDrawXyArea &stLower = stSettings.stArea[3];
  // Copies flags and pen width from the upper line; points, count and colours must then be
  // replaced, or the upper line would be drawn twice.
  stLower = stUpper;
  stLower.pPoints = astLower.data();
  stLower.ulCount = quint32(astLower.size());
  stLower.pclLine = stLower.pclFill = &clTolLow;
  StructDrawXyShading stShading;
  stShading.iType = 1;
  stShading.ulUpperCount = stShading.ulLowerCount = quint32(iBins);
  stShading.pfUpper = afUpper.data();
  stShading.pfLower = afLower.data();
  clPainter.pShading = &stShading;
  clPainter.ucLevelLineMode = 2;
  stRender = DrawXyTest_Render(clPainter, stSettings, sizeImage, QColor(0xF0F0F0));
  DrawXyTest_Keep(stRender.clImage, QStringLiteral("spectrum_hold_tolerance"));
  ASSERT_TRUE(stRender.bResult);
  const int iColumn = CDrawXyAxsis::MapToPixel(stRender.stLayout.stMapX, 430);
  // Between the current level and the maximum lies the hold band, tinted by
  // the shading above the upper tolerance line.
  EXPECT_TRUE(DrawXyTest_PixelNear(stRender.clImage, iColumn,
                                   CDrawXyAxsis::MapToPixel(stRender.stLayout.stMapY, astLevel[430].iY + 350),
                                   DrawXyTest_Rgb(clMaxFill), 16));
}
// The frequency axis at 1280x720 over three spans, in English and German:
// ticks 0.15 MHz apart, a 20 Hz span and the widest sweep; every label drawn
// reads as its tick, the pictures are kept for a look.
TEST_F(DrawSpectrumXy, AxisLabelsAtThreeSpansAt1280x720)
{
  const QColor clAxis(Qt::black), clGrid(0xA0A0A0), clPlot(0x202020), clLine(0xC9C9C9);
  QFont fNormal;
  fNormal.setPointSize(9);
  QFont fBold = fNormal;
  fBold.setBold(true);
  StructDrawXyTestStyle stView;
  stView.fNormal = fNormal;
  stView.fBold = fBold;
  stView.clStrip = clAxis;
  stView.clTitle = clAxis;
  stView.clLabel = clAxis;
  stView.clMajorLabel = clAxis;
  stView.clTick = clGrid;
  stView.clMajorTick = clAxis;
  stView.clPlot = clPlot;
  const struct
  {
    const char *pszName;
    quint64 ullStart, ullStop;
    // 21 bins over 20 Hz are 1 Hz apart, the narrowest bin that whole Hz can name.
    int iBins;
    QSize size;
  } astCases[] = {
      {"axis_labels_1m5hz", 98900000, 100400000, 1001, QSize(1280, 720)},
      {"axis_labels_20hz", 99999990, 100000010, 21, QSize(1280, 720)},
      {"axis_labels_27ghz", 0, 27000000000ull, 4096, QSize(1280, 720)},
      // The demo's band with its ends off whole MHz, in the spectrum pane of
      // the default window: the ends must not take the room of every tick.
      {"axis_labels_demo_band", 95000839, 104999161, 4096, QSize(700, 440)},
  };
  const QLocale clOld;
  for (const bool bGerman : {false, true})
    for (const auto &stCase : astCases)
    {
      SCOPED_TRACE(stCase.pszName);
      // Set before rendering, because both the drawn labels and those made again below follow the
      // default locale.
      QLocale::setDefault(bGerman ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
      // Fills the settings afresh for each case, since bin count and steps change; the outer
      // rectangle and the area are set again after it.
      FillSpectrum(stSettings, stView, stCase.iBins, -13000, -5000);
      stSettings.rectOuter = QRect(QPoint(0, 0), stCase.size);
      // The area points into this vector, which lives for one pass, so it must be assigned again
      // before each render.
      std::vector<StructDrawXyPoint> astLevel(size_t(stCase.iBins));
      for (int i = 0; i < stCase.iBins; ++i)
      {
        // One narrow peak in the middle bin gives the picture a curve to read against the centre
        // label.
        const double dSignal = 5000.0 * std::exp(-std::pow((i - stCase.iBins / 2) / 2.0, 2));
        astLevel[size_t(i)] = {i, qint32(-11000 + 300 * std::sin(i * 0.37) + dSignal)};
      }
      stSettings.ucAreaCount = 1;
      StructDrawXyArea &stLevel = stSettings.stArea[0];
      stLevel.pPoints = astLevel.data();
      stLevel.ulCount = quint32(stCase.iBins);
      stLevel.ulFlags = 0x01;
      stLevel.pclLine = &clLine;
      stLevel.iPenWidth = 2;
      clPainter.ullStartFrequency = stCase.ullStart;
      clPainter.ullStopFrequency = stCase.ullStop;
      const StructDrawXyTestRender stRender =
          DrawXyTest_Render(clPainter, stSettings, stCase.size, QColor(0xF0F0F0));
      ASSERT_TRUE(stRender.bResult);
      const StructDrawXyAxisMap &stMap = stRender.stLayout.stMapX;
      // Must stop the test: with a step of 0 the loop over the ticks below would never end, and
      // the division would fail.
      ASSERT_GT(stMap.iStep, 0) << "no ticks";
      // Room for labels between the ends: a grid to read the band by.
      EXPECT_GE(stSettings.stAxisX.iMax / stMap.iStep, 4) << "step " << stMap.iStep;
      // The labels the axis drew, one per tick, each naming its tick.
      QStringList clLabels;
      // The fixture's painter does not expose its labels, so a second one with the same
      // frequencies makes the texts again from the map the drawing chose.
      CSpectrumLabels clText;
      clText.ullStartFrequency = stCase.ullStart;
      clText.ullStopFrequency = stCase.ullStop;
      for (qint32 v = 0; v <= stSettings.stAxisX.iMax; v += stMap.iStep)
      {
        ASSERT_TRUE(clText.X(v, stSettings.stAxisX, &stMap));
        clLabels << clText.Text();
      }
      clLabels.removeDuplicates();
      // Counts what is left after removing duplicates. An axis to 1000 with step 100 has 1000 /
      // 100 + 1 = 11 ticks and needs 11 different texts.
      EXPECT_EQ(clLabels.size(), stSettings.stAxisX.iMax / stMap.iStep + 1);
      // The language suffix keeps the German picture from taking the name of the English one.
      const QString clstrName = QString::fromLatin1(stCase.pszName) + (bGerman ? QStringLiteral("_de") : QString()) +
                                QStringLiteral("_screen");
      DrawXyTest_Keep(stRender.clImage, clstrName);
      const QString clstrShot = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
      // Written only when the variable names a directory. The result of saving is not checked, so
      // a missing directory does not fail the test.
      if (!clstrShot.isEmpty())
        stRender.clImage.save(clstrShot + QLatin1Char('/') + clstrName + QStringLiteral(".png"));
    }
  QLocale::setDefault(clOld);
}
} // namespace test_draw_spectrum_xy_cpp
