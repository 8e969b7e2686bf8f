// The job editor's rules without widgets: row matching, bandwidth lists,
// point counts, the check's messages and records, the number parsers, the
// new-job defaults and the name cut.
#include "QWidget/WidgetEditJobRules.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

// This file's own names: test programs compile several test files as one unit.
namespace test_edit_job_rules_cpp
{

using namespace EditJobRules;

namespace
{
// Marks an entry as present and usable without HDR. The same value serves for FFT rows, gains,
// attenuators and frequency ranges, so a lookup that asks for non-HDR entries finds all of them.
constexpr quint16 ROW = SDRINFO_ENTRY_PRESENT | SDRINFO_ENTRY_NO_HDR;

// Replaces the whole row, so flags and resolutions from an earlier call are gone and columns not
// listed stay 0. Resolutions are given in Hz and the span as the widest bandwidth the row covers.
// The loop does not check the length of clRes, so a list must fit into afResolution.
void SetRow(StructMonitorSdrInfo &stSdr, int iRow, quint16 usFlags, float fSpan, std::initializer_list<float> clRes,
            quint8 ucBlockMs = 10, quint16 usRetune = 2)
{
  StructSdrInfoFftRow &stRow = stSdr.aFftRow[iRow];
  stRow = {};
  stRow.usFlags = usFlags;
  stRow.fMaxSpan = fSpan;
  stRow.ucBlockMs = ucBlockMs;
  stRow.usRetuneMs = usRetune;
  int c = 0;
  for (const float f : clRes)
    stRow.afResolution[c++] = f;
}

// A receiver with one frequency range and no FFT rows, gains or attenuators; a test adds those it
// needs. The number 77 comes back in the assignment Check writes and selects the receiver in the
// paused-jobs test.
StructMonitorSdrInfo Receiver()
{
  StructMonitorSdrInfo stSdr{};
  stSdr.ulVersion = 2;
  stSdr.SdrNr = 77;
  // Range limits are in kHz: 1000 to 6000000 is 1 MHz to 6 GHz. They must agree with the limits in
  // Hz that Input passes, since the message about a bad centre names that range.
  stSdr.aRange[0] = {ROW, 1000, 6000000, 0, 0, 0, {}};
  return stSdr;
}

// Starts with empty loaded records, which means a new job. A test that wants a stored job fills
// stRecordCfgLoaded and stAssignLoaded itself.
StructEditJobData Edit(const StructMonitorSdrInfo &stSdr)
{
  StructEditJobData stData;
  stData.stSdr = stSdr;
  stData.bValid = true;
  stData.bEditable = true;
  return stData;
}

// Input as the boxes would give it, valid apart from what a test changes. The resolution is in
// tenths of a hertz, so 10000 asks for 1 kHz, while the centre limits are in Hz. Gain and
// attenuator texts are left unset, which a receiver without such entries accepts.
StructEditJobInput Input(const QString &clstrBandwidth, quint32 ulResolution)
{
  StructEditJobInput stIn;
  stIn.bResolutionOk = true;
  stIn.ulResolution = ulResolution;
  stIn.clstrBandwidth = clstrBandwidth;
  stIn.clstrCentre = QStringLiteral("100 MHz");
  stIn.ullCentreMin = 1000000;
  stIn.ullCentreMax = 6000000000ull;
  return stIn;
}
} // namespace

TEST(EditJobRules, ResolutionMatchesWithinOnePercent)
{
  struct
  {
    float fColumn;
    bool bMatch;
  } const aCases[] = {{1009.9f, true}, {1010.2f, false}, {990.1f, true}, {1000.0f, true}, {985.0f, false}};
  for (const auto &stCase : aCases)
  {
    StructMonitorSdrInfo stSdr = Receiver();
    // The 500 Hz column in front can never match the 1000 Hz asked for, so a hit must be column 1.
    // The code holds the row in its upper four bits and the column in the lower four: row 0,
    // column 1 is 0x01. At 1009.9 Hz the difference is 0.99 % and matches, at 1010.2 Hz it is 1.02
    // % and does not.
    SetRow(stSdr, 0, ROW, 5e6f, {500.0f, stCase.fColumn});
    const quint16 usCode = MatchResolution(stSdr, 1000000, 10000, false);
    EXPECT_EQ(usCode, stCase.bMatch ? 0x01 : CODE_NONE) << stCase.fColumn;
  }
}

TEST(EditJobRules, RowChoiceByBandwidth)
{
  struct
  {
    quint32 ulBandwidth;
    quint16 usJoin; // bit 4 on row 0
    quint16 usCode;
  } const aCases[] = {
      {20000000, 0, 0x10}, // only the 40 MHz row covers it
      {500000, 0, 0x00},   // both do: the narrower 1 MHz row
      {60000000, 0, CODE_NONE},
      {60000000, SDRINFO_FFT_JOIN_STEPS, 0x10}, // segmented: the wider row
  };
  for (const auto &stCase : aCases)
  {
    StructMonitorSdrInfo stSdr = Receiver();
    // The join flag sits on row 0 alone, yet the segmented 60 MHz case expects 0x10, which is row
    // 1. The flag permits segmentation, and the span then decides which row is used.
    SetRow(stSdr, 0, ROW | stCase.usJoin, 1e6f, {1000.0f});
    SetRow(stSdr, 1, ROW, 40e6f, {1000.0f});
    EXPECT_EQ(MatchResolution(stSdr, stCase.ulBandwidth, 10000, false), stCase.usCode) << stCase.ulBandwidth;
  }
  // Equal spans: the earlier row.
  StructMonitorSdrInfo stSdr = Receiver();
  SetRow(stSdr, 0, ROW, 1e6f, {1000.0f});
  SetRow(stSdr, 1, ROW, 1e6f, {1000.0f});
  EXPECT_EQ(MatchResolution(stSdr, 500000, 10000, false), 0x00);
  // A 60 MHz job without segmentation is refused with its message.
  StructEditJobData stData = Edit(Receiver());
  // Neither row has the join flag and 60 MHz is wider than both, so MatchResolution finds no code
  // and Check turns that into the message. The 10000 tenths are shown as 1000 Hz.
  SetRow(stData.stSdr, 0, ROW, 1e6f, {1000.0f});
  SetRow(stData.stSdr, 1, ROW, 40e6f, {1000.0f});
  const StructEditJobCheck stCheck = Check(stData, Input(QStringLiteral("60 MHz"), 10000));
  EXPECT_FALSE(stCheck.bComplete);
  EXPECT_EQ(stCheck.clstrMessage, QStringLiteral("Error: Unknown FFT\nFFT Resolution: 1000"));
  // The fault lies in the combination, so both boxes are marked, and as a warning. A value that is
  // wrong by itself is reported in ulError instead, as the bad typed values further down show.
  EXPECT_EQ(stCheck.ulWarning, quint32(EditJobBox_Bandwidth | EditJobBox_Fft));
}

// The bandwidth is divided by the resolution and rounded, and more than 4096 points are spread
// over several segments. 4096400 Hz at 1 kHz gives 4096 points and stays in one; 4096500 Hz rounds
// to 4097, so two segments of 2049 are needed. 8192500 Hz would need 4097 points in each of two
// segments, so it takes three of 2731.
TEST(EditJobRules, PointsPerSegment)
{
  struct
  {
    quint32 ulBandwidth;
    // 1e9 takes the row's width out of the calculation. A real limit lowers the count to what
    // fits: 2731 points at 1 kHz need 2731000 Hz, more than 2730500, so 2730 remain.
    float fMaxSpan;
    // Too small a count is returned as it is: 31 kHz gives 31 points. Refusing fewer than 32 is
    // the task of Check, not of Points.
    quint32 ulPoints;
    quint32 ulSegments;
  } const aCases[] = {
      {4096400, 1e9f, 4096, 1},       {4096500, 1e9f, 2049, 2},
      {4096500, 2048500.0f, 2048, 2}, // 2049 points would not fit into the row
      {8192500, 1e9f, 2731, 3},       {8192500, 2730500.0f, 2730, 3},
      {31000, 1e9f, 31, 1},
  };
  for (const auto &stCase : aCases)
  {
    quint32 ulSegments = 0;
    EXPECT_EQ(Points(stCase.ulBandwidth, 1000.0f, stCase.fMaxSpan, &ulSegments), stCase.ulPoints)
        << stCase.ulBandwidth << " " << stCase.fMaxSpan;
    EXPECT_EQ(ulSegments, stCase.ulSegments);
  }
}

TEST(EditJobRules, CheckMessagesAndRecords)
{
  StructEditJobData stData = Edit(Receiver());
  // Segment time 0 and retune time 3 ms feed the time in the message below. The join flag is
  // needed because 5 MHz exceeds the 2 MHz row: 5 / 2 is 2.5, rounded up to three segments with
  // two retunes between them.
  SetRow(stData.stSdr, 0, ROW | SDRINFO_FFT_JOIN_STEPS, 2e6f, {1000.0f, 500.0f}, 0, 3);
  // Name and number belong to the loaded job. Check has to carry them over into the working
  // record, and the number into the assignment as well, or a change would lose its link to the
  // stored job.
  std::strcpy(stData.stRecordCfgLoaded.szName, "Kept");
  stData.stRecordCfgLoaded.RecordCfgNr = 9;

  // Too few points.
  StructEditJobCheck stCheck = Check(stData, Input(QStringLiteral("31 kHz"), 10000));
  EXPECT_FALSE(stCheck.bComplete);
  EXPECT_EQ(stCheck.clstrMessage, QStringLiteral("Error: Ratio of bandwidth to FFT\nMeasurement points: 31 (32-4096)"));
  // The refused check has to run before the first one that passes. Only while the working record
  // is as constructed does version 0 show that nothing was written to it.
  EXPECT_EQ(stData.stRecordCfg.ulVersion, 0u) << "a failed check leaves the working record";

  // 5 MHz over 2 MHz rows at 1 kHz: 3 segments, 3 x 100 ms + 2 x 3 ms; the
  // segment time 0 is written as 100.
  stCheck = Check(stData, Input(QStringLiteral("5 MHz"), 10000));
  ASSERT_TRUE(stCheck.bComplete) << stCheck.clstrMessage.toStdString();
  EXPECT_EQ(stCheck.clstrMessage,
            QStringLiteral("Measurement points: 2500,\nSDR bandwidth: 2 MHz,\nSegmentation 3, Time: 306 ms"))
      << stCheck.clstrMessage.toStdString();
  EXPECT_EQ(stData.stRecordCfg.RecordCfgType, RecordCfgType_SpectrumCentre);
  EXPECT_EQ(stData.stRecordCfg.stCentre.llFreqCentre, 100000000);
  EXPECT_EQ(stData.stRecordCfg.stCentre.ullSpan, 5000000u);
  EXPECT_EQ(stData.stRecordCfg.stCentre.ulMeasureTime, 100u);
  EXPECT_EQ(stData.stRecordCfg.stCentre.usResolution, 0x00);
  EXPECT_EQ(stData.stRecordCfg.stCentre.ucDetector, RECORD_DETECTOR_MAX);
  EXPECT_EQ(stData.stRecordCfg.RecordCfgNr, 9u);
  EXPECT_STREQ(stData.stRecordCfg.szName, "Kept");
  EXPECT_EQ(stData.stAssign.SdrNr, 77u);
  // No gain was typed and the receiver lists none, so the assignment says "not set" with
  // VALUE_NONE. A 0 would be a real gain of 0 dB.
  EXPECT_EQ(stData.stAssign.SdrGain, VALUE_NONE);
  EXPECT_EQ(stData.stAssign.RecordCfgNr, 9u);

  // Bad typed values: each gets its message before any conversion.
  struct
  {
    // 5000 GHz is 5e12 Hz and does not fit the 32 bit bandwidth, and a negative value has no
    // unsigned form. Converting such a double to an integer is undefined in C++, so the limits
    // have to be tested on the double.
    const char *pszBandwidth;
    const char *pszCentre;
    const char *pszStart;
    quint32 ulError;
  } const aBad[] = {
      {"-5 MHz", "100 MHz", "Error: Invalid Bandwidth", EditJobBox_Bandwidth},
      {"5000 GHz", "100 MHz", "Error: Invalid Bandwidth", EditJobBox_Bandwidth},
      {"0", "100 MHz", "Error: Invalid Bandwidth", EditJobBox_Bandwidth},
      {"5 MHz", "-100 MHz", "Error: Invalid center frequency!\n1MHz to 6GHz", EditJobBox_Centre},
      {"5 MHz", "99999999999999999999999 GHz", "Error: Invalid center frequency!", EditJobBox_Centre},
      {"5 MHz", "0.5 MHz", "Error: Invalid center frequency!", EditJobBox_Centre},
  };
  for (const auto &stBad : aBad)
  {
    // Each case begins with valid input and spoils one box, so the error bits must name exactly
    // that box.
    StructEditJobInput stIn = Input(QString::fromLatin1(stBad.pszBandwidth), 10000);
    stIn.clstrCentre = QString::fromLatin1(stBad.pszCentre);
    stCheck = Check(stData, stIn);
    EXPECT_FALSE(stCheck.bComplete) << stBad.pszBandwidth << " " << stBad.pszCentre;
    // Compares the start of the text, because a bad centre frequency is followed by a second line
    // with the permitted range.
    EXPECT_TRUE(stCheck.clstrMessage.startsWith(QString::fromLatin1(stBad.pszStart)))
        << stCheck.clstrMessage.toStdString();
    EXPECT_EQ(stCheck.ulError, stBad.ulError);
  }

  // A row whose span is below its resolution: no segment span, no division.
  StructEditJobData stZero = Edit(Receiver());
  // The join flag is set so that the bandwidth alone does not rule the row out. 500 Hz cannot hold
  // one whole bin of 1000 Hz, so a segment would have zero points and must be refused before
  // anything is divided by its span.
  SetRow(stZero.stSdr, 0, ROW | SDRINFO_FFT_JOIN_STEPS, 500.0f, {1000.0f});
  stCheck = Check(stZero, Input(QStringLiteral("100 kHz"), 10000));
  EXPECT_FALSE(stCheck.bComplete);
  EXPECT_TRUE(stCheck.clstrMessage.contains(QStringLiteral("Unknown FFT"))) << stCheck.clstrMessage.toStdString();
}

TEST(EditJobRules, GainAndAttenuator)
{
  struct
  {
    // Accepted gains land on the receiver's steps of 5: 6 goes down to 5, while 7 goes up to 10
    // and 12.4 to 15. A value above the maximum of 40 is refused, not limited to it. The unit may
    // be typed or left out.
    const char *pszGain;
    qint16 sGain; // VALUE_NONE: refused
    const char *pszMessage;
  } const aCases[] = {{"7", 10, nullptr},
                      {"6", 5, nullptr},
                      {"12.4 dB", 15, nullptr},
                      {"45", VALUE_NONE, "Gain not in range"},
                      {"abc", VALUE_NONE, "Invalid gain!"}};
  for (const auto &stCase : aCases)
  {
    StructEditJobData stData = Edit(Receiver());
    SetRow(stData.stSdr, 0, ROW, 2e6f, {1000.0f});
    // Offers gains from 0 to 40 in steps of 5. The order of the last three numbers is minimum,
    // maximum, step.
    stData.stSdr.aGain[0] = {ROW, 0, 0, 0, 0, 40, 5, {}};
    stData.stSdr.aAttenuator[0] = {ROW, 0, {}};
    stData.stSdr.aAttenuator[1] = {ROW, 20, {}};
    StructEditJobInput stIn = Input(QStringLiteral("1 MHz"), 10000);
    stIn.clstrGain = QString::fromLatin1(stCase.pszGain);
    stIn.clstrAttenuator = QStringLiteral("20 dB");
    const StructEditJobCheck stCheck = Check(stData, stIn);
    if (stCase.pszMessage == nullptr)
    {
      ASSERT_TRUE(stCheck.bComplete) << stCheck.clstrMessage.toStdString();
      EXPECT_EQ(stData.stAssign.SdrGain, stCase.sGain) << stCase.pszGain;
      EXPECT_EQ(stData.stAssign.sAttenuator, 20);
    }
    else
    {
      EXPECT_EQ(stCheck.clstrMessage, QStringLiteral("Error: ") + QString::fromLatin1(stCase.pszMessage));
      EXPECT_EQ(stCheck.ulError, quint32(EditJobBox_Gain));
    }
  }
  // An attenuator the receiver does not offer.
  StructEditJobData stData = Edit(Receiver());
  SetRow(stData.stSdr, 0, ROW, 2e6f, {1000.0f});
  // Unlike a gain, an attenuator is not moved to a neighbouring value. With 10 dB as the one
  // entry, 15 dB is an error.
  stData.stSdr.aAttenuator[0] = {ROW, 10, {}};
  StructEditJobInput stIn = Input(QStringLiteral("1 MHz"), 10000);
  stIn.clstrAttenuator = QStringLiteral("15 dB");
  EXPECT_EQ(Check(stData, stIn).clstrMessage, QStringLiteral("Error: Value of the attenuator not in the range!"));

  // A remote record claiming a huge gain range stays bounded, at its step.
  StructMonitorSdrInfo stSdr = Receiver();
  // Step 0 would never advance a loop, and even steps of 1 would give 64001 values here. The size
  // of the list must therefore be limited by GAIN_ITEMS_MAX and not by the record.
  stSdr.aGain[0] = {ROW, 0, 0, 0, -32000, 32000, 0, {}};
  EXPECT_EQ(GainValues(stSdr, false).size(), GAIN_ITEMS_MAX);
  stSdr.aGain[0] = {ROW, 0, 0, 0, 0, 30, 10, {}};
  // Both ends of the range belong to the list, so 0 to 30 in steps of 10 gives four values.
  EXPECT_EQ(GainValues(stSdr, false), (QList<int>{0, 10, 20, 30}));
}

// A stored job's gain or attenuator that its box cannot show (not set, or
// off the gain steps) is kept while the operator leaves that box alone: an
// unchanged job is not sent, and a change elsewhere sends the stored value,
// not the item shown in its place. Picked by the operator, the box's value
// goes.
TEST(EditJobRules, StoredValuesTheBoxesCannotShowAreKept)
{
  struct StructRow
  {
    const char *pszCase;
    qint16 sLoadedGain, sLoadedAttenuator;
    // True means the operator left the box alone: Check then takes the stored value and ignores
    // the box's text. With a stored gain of 7 the box shows 5, and 7 is what must be sent.
    bool bGainKept, bAttenuatorKept;
    const char *pszGain, *pszAttenuator; // the boxes' texts
    // VALUE_NONE and 0 are different values here. Picking the shown "0" for a job without a gain
    // is a real change from "not set" to 0, so the last row expects a change to be sent.
    qint16 sGain, sAttenuator;           // the job as sent
    EnumEditJobSave eAction;
  };
  const StructRow astRows[] = {
      {"neither set, untouched", VALUE_NONE, VALUE_NONE, true, true, "0", "0 dB", VALUE_NONE, VALUE_NONE,
       EditJobSave_Nothing},
      {"gain off the steps, untouched", 7, 10, true, false, "5", "10 dB", 7, 10, EditJobSave_Nothing},
      {"gain chosen, attenuator not set", VALUE_NONE, VALUE_NONE, false, true, "25", "0 dB", 25, VALUE_NONE,
       EditJobSave_Change},
      {"attenuator chosen, gain not set", VALUE_NONE, VALUE_NONE, true, false, "0", "10 dB", VALUE_NONE, 10,
       EditJobSave_Change},
      {"the shown items picked", VALUE_NONE, VALUE_NONE, false, false, "0", "0 dB", 0, 0, EditJobSave_Change},
  };
  for (const StructRow &stRow : astRows)
  {
    SCOPED_TRACE(stRow.pszCase);
    StructEditJobData stData = Edit(Receiver());
    SetRow(stData.stSdr, 0, ROW, 2e6f, {1000.0f});
    stData.stSdr.aGain[0] = {ROW, 0, 0, 0, 0, 40, 5, {}};
    stData.stSdr.aAttenuator[0] = {ROW, 0, {}};
    stData.stSdr.aAttenuator[1] = {ROW, 10, {}};
    StructEditJobInput stIn = Input(QStringLiteral("1 MHz"), 10000);
    stIn.clstrGain = QStringLiteral("20");
    stIn.clstrAttenuator = QStringLiteral("10 dB");
    // The first Check builds complete records from valid input. They then serve as the stored job,
    // so that gain and attenuator are the only settings that can differ from what the second Check
    // writes.
    ASSERT_TRUE(Check(stData, stIn).bComplete);
    // The stored job, as opening it fills the loaded copies.
    stData.stRecordCfgLoaded = stData.stRecordCfg;
    stData.stRecordCfgLoaded.RecordCfgNr = 1;
    std::strcpy(stData.stRecordCfgLoaded.szName, "Job");
    stData.stAssignLoaded = stData.stAssign;
    stData.stAssignLoaded.AssignRecordNr = 101;
    stData.stAssignLoaded.RecordCfgNr = 1;
    stData.stAssignLoaded.SdrGain = stRow.sLoadedGain;
    stData.stAssignLoaded.sAttenuator = stRow.sLoadedAttenuator;
    // Must follow the filling of stAssignLoaded, from which it takes the run settings. Check
    // writes the assignment from this block, and settings that did not come from the stored job
    // would count as a change of their own.
    ExtraFromAssign(stData.stExtra, stData.stAssignLoaded);
    stData.stRecordCfg = stData.stRecordCfgLoaded;
    stData.stAssign = stData.stAssignLoaded;

    stIn.clstrGain = QString::fromLatin1(stRow.pszGain);
    stIn.clstrAttenuator = QString::fromLatin1(stRow.pszAttenuator);
    stIn.bGainKept = stRow.bGainKept;
    stIn.sGainKept = stRow.sLoadedGain;
    stIn.bAttenuatorKept = stRow.bAttenuatorKept;
    stIn.sAttenuatorKept = stRow.sLoadedAttenuator;
    ASSERT_TRUE(Check(stData, stIn).bComplete);
    EXPECT_EQ(stData.stAssign.SdrGain, stRow.sGain);
    EXPECT_EQ(stData.stAssign.sAttenuator, stRow.sAttenuator);
    const quint32 ulBits = SaveBits(stData);
    EXPECT_EQ(PlanSave(stData, ulBits, QStringLiteral("Job")).eAction, stRow.eAction);
    // PlanSave takes the data by reference and writes to the working records, so the two values
    // are compared again after it.
    EXPECT_EQ(stData.stAssign.SdrGain, stRow.sGain);
    EXPECT_EQ(stData.stAssign.sAttenuator, stRow.sAttenuator);
  }
}

TEST(EditJobRules, BandwidthListAroundReceiverRows)
{
  StructEditJobData stData = Edit(Receiver());
  SetRow(stData.stSdr, 0, ROW, 900000.0f, {1000.0f, 250.0f});
  // The 0 asks for no particular bandwidth, and 1 selects the rows without HDR; the call with 2
  // further down asks for HDR rows.
  BuildBandwidthList(stData, 0, 1);
  QList<quint32> clBandwidths;
  for (const StructBandwidthEntry &stE : std::as_const(stData.clBandwidths))
    clBandwidths << stE.ulBandwidth;
  // The usual 1 MHz entry is missing because it lies within 20 % of the row's own 900 kHz, which
  // takes its place. The resolutions come out in tenths of a hertz and ascending, although the row
  // lists 1000 Hz before 250 Hz.
  EXPECT_EQ(clBandwidths, (QList<quint32>{75000, 100000, 250000, 500000, 900000, 2000000, 5000000, 10000000}));
  EXPECT_EQ(stData.clResolutions, (QList<quint32>{2500, 10000}));

  // The requested bandwidth stays even within 20 % of a row, but not twice.
  BuildBandwidthList(stData, 1000000, 1);
  EXPECT_EQ(std::count_if(stData.clBandwidths.begin(), stData.clBandwidths.end(),
                          [](const StructBandwidthEntry &e) { return e.ulBandwidth == 1000000; }),
            1);
  // Here the requested bandwidth equals the row's own, so both sources supply 900 kHz and one of
  // them has to give way.
  BuildBandwidthList(stData, 900000, 1);
  EXPECT_EQ(std::count_if(stData.clBandwidths.begin(), stData.clBandwidths.end(),
                          [](const StructBandwidthEntry &e) { return e.ulBandwidth == 900000; }),
            1);

  // No HDR row: the lists come from every row.
  BuildBandwidthList(stData, 0, 2);
  EXPECT_EQ(stData.clResolutions, (QList<quint32>{2500, 10000}));

  // Icons: 1 kHz fits into 900 kHz; 2 MHz needs segments; 100 Hz points
  // out of range.
  EXPECT_EQ(BandwidthIcon(stData, 500000, 10000), EditJobIcon_Fits);
  EXPECT_EQ(BandwidthIcon(stData, 2000000, 10000), EditJobIcon_Segmented);
  // True lists every resolution with its icon, including those that do not work at this bandwidth.
  // False keeps those that fit into the row in one piece, which is why the same 2 MHz gives an
  // empty list further down.
  const auto clItems = FftItems(stData, 2000000, true);
  ASSERT_EQ(clItems.size(), 2);
  EXPECT_EQ(clItems[0].second, EditJobIcon_Unusable);  // 8000 points at 250 Hz
  EXPECT_EQ(clItems[1].second, EditJobIcon_Segmented); // 2000 points, wider than the row
  // 20 kHz: 1 kHz gives 20 points, too few; 250 Hz fits.
  ASSERT_EQ(FftItems(stData, 20000, false).size(), 1);
  // At 20 kHz the 250 Hz column gives 80 points, inside the limits of 32 and 4096.
  EXPECT_EQ(FftItems(stData, 20000, false)[0].first, 2500u);
  EXPECT_TRUE(FftItems(stData, 2000000, false).isEmpty());
  EXPECT_EQ(FftText(2500), QStringLiteral("250 Hz"));
  // Tenths are shown when they are not zero: 12505 becomes 1250.5 Hz, while 2500 above is plain
  // 250 Hz.
  EXPECT_EQ(FftText(12505), QStringLiteral("1250.5 Hz"));
  // 6000 is 3500 away from the first entry and 4000 from the second, so index 0 wins. An empty
  // list has no nearest entry and gives -1, which a caller must test before using it as an index.
  EXPECT_EQ(NearestIndex({2500, 10000}, 6000), 0);
  EXPECT_EQ(NearestIndex({}, 6000), -1);
}

TEST(EditJobRules, ParsersInTwoLocales)
{
  struct
  {
    // Comma and point are read alike under both locales. In "1,234.5" the comma groups digits,
    // while in "392,5" it is the decimal sign. The case of the unit does not matter, and a number
    // without a unit is in Hz. Unreadable text gives 0, a value Check refuses as a bandwidth.
    const char *pszText;
    double dHz;
  } const aFrequencies[] = {{"1,234.5 MHz", 1234.5e6}, {"392,5 MHz", 392.5e6}, {"2.4 ghz", 2.4e9},
                            {"1500", 1500.0},          {"-3 kHz", -3000.0},    {"12.x MHz", 0.0}};
  const QLocale aLocales[] = {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German)};
  for (const QLocale &clLocale : aLocales)
  {
    for (const auto &stCase : aFrequencies)
      EXPECT_NEAR(ParseFrequency(QString::fromUtf8(stCase.pszText), clLocale), stCase.dHz, 1e-3)
          << stCase.pszText << " " << clLocale.name().toStdString();
    struct
    {
      // The value is rounded to one decimal, so 12.34 gives 12.3. The unit flag is independent of
      // the number: "x dB" has no value, shown by DECIBEL_NONE, but still reports its unit.
      const char *pszText;
      double dValue;
      bool bUnit;
    } const aDecibels[] = {{"12.34 dB", 12.3, true},
                           {"-10.5 dB", -10.5, true},
                           {"10 dBm", 10.0, true},
                           {"7", 7.0, false},
                           {"x dB", DECIBEL_NONE, true}};
    for (const auto &stCase : aDecibels)
    {
      bool bUnit = false;
      EXPECT_NEAR(ParseDecibel(QString::fromUtf8(stCase.pszText), &bUnit, clLocale), stCase.dValue, 1e-9)
          << stCase.pszText;
      EXPECT_EQ(bUnit, stCase.bUnit) << stCase.pszText;
    }
  }
}

TEST(EditJobRules, NewJobDefaults)
{
  struct
  {
    // The new job takes the span of row 0 whether row 1 is wider or narrower. Code 0x01 is row 0,
    // column 1: the 1000 Hz resolution, which is the finest of that row and stands neither first
    // nor last.
    float fSpan0, fSpan1;
    quint64 ullSpan;
    quint16 usCode;
  } const aSpans[] = {{2.4e6f, 40e6f, 2400000, 0x01}, {20e6f, 5e6f, 20000000, 0x01}, {40e6f, 20e6f, 40000000, 0x01}};
  for (const auto &stCase : aSpans)
  {
    StructEditJobData stData = Edit(Receiver());
    SetRow(stData.stSdr, 0, ROW, stCase.fSpan0, {2000.0f, 1000.0f, 4000.0f});
    SetRow(stData.stSdr, 1, ROW, stCase.fSpan1, {3000.0f, 1500.0f});
    stData.stHeader.LocationNr = 5;
    NewJob(stData, 1234);
    EXPECT_EQ(stData.stRecordCfg.stCentre.ullSpan, stCase.ullSpan) << stCase.fSpan0;
    EXPECT_EQ(stData.stRecordCfg.stCentre.usResolution, stCase.usCode);
    // 90 MHz is the default centre as long as the receiver's range contains it, as 1 MHz to 6 GHz
    // does.
    EXPECT_EQ(stData.stRecordCfg.stCentre.llFreqCentre, 90000000);
    EXPECT_STREQ(stData.stRecordCfg.szName, "No name");
    EXPECT_EQ(stData.stAssign.LocationNr, 5u);
    EXPECT_EQ(stData.stAssign.SdrGain, VALUE_NONE);
    EXPECT_EQ(stData.stAssign.AddTime, 1234);
  }
  // Only 1 to 60 MHz: the middle of the range.
  StructEditJobData stData = Edit(Receiver());
  // 90 MHz lies above this range, so the default gives way to the middle: (1 + 60) / 2 is 30.5
  // MHz.
  stData.stSdr.aRange[0] = {ROW, 1000, 60000, 0, 0, 0, {}};
  SetRow(stData.stSdr, 0, ROW, 2e6f, {1000.0f});
  NewJob(stData, 0);
  EXPECT_EQ(stData.stRecordCfg.stCentre.llFreqCentre, 30500000);
}

TEST(EditJobRules, ChangeBitsAndNames)
{
  StructEditJobData stData = Edit(Receiver());
  SetRow(stData.stSdr, 0, ROW, 2e6f, {1000.0f});
  // Check fills the working records, and copying them to the loaded ones makes both sides equal,
  // so every bit that appears below comes from the assignment just before it.
  ASSERT_TRUE(Check(stData, Input(QStringLiteral("1 MHz"), 10000)).bComplete);
  stData.stRecordCfgLoaded = stData.stRecordCfg;
  stData.stAssignLoaded = stData.stAssign;
  EXPECT_EQ(ChangeBits(stData), 0u);
  // Bit value 2 stands for the assignment and 1 for the record. The level offset belongs to the
  // assignment; the span changed next belongs to the record and adds its bit, giving 3.
  stData.stAssign.sLevelOffset = 150;
  EXPECT_EQ(ChangeBits(stData), 2u);
  stData.stRecordCfg.stCentre.ullSpan = 2000000;
  EXPECT_EQ(ChangeBits(stData), 3u);

  // Names are cut at a character boundary.
  char aszName[8];
  // The text needs 9 bytes, but 8 leave room for 7 and the end mark. Five letters and the first
  // two-byte character fill them exactly.
  CopyUtf8(aszName, sizeof(aszName), QString::fromUtf8("abcde\xC3\xA4\xC3\xB6"));
  EXPECT_STREQ(aszName, "abcde\xC3\xA4");
  // After six letters one byte is free, but the next character takes three. It is dropped whole,
  // because a part of it would not be valid UTF-8.
  CopyUtf8(aszName, sizeof(aszName), QString::fromUtf8("abcdef\xE2\x82\xAC"));
  EXPECT_STREQ(aszName, "abcdef");
}

// What Save sends, by what changed and whether the job exists: nothing, a
// change in place or a new job replacing the old one; run types compared by
// kind with the frozen bit sent as loaded.
TEST(EditJobRules, SaveTable)
{
  // A change to the record, or to another kind of run, needs a new job. Other changes to the
  // assignment, and a new name, are made in place.
  enum EnumChange
  {
    Change_None,
    Change_Centre,     // record
    Change_Mode,       // record: mode byte
    Change_Gain,       // assignment
    Change_Attenuator, // assignment
    Change_Loss,       // assignment
    Change_Periodic,   // run type 1 -> 3
    Change_Priority,   // run type 1, another priority
    Change_Interval,   // run type 3, another interval
    // Has no case in the switch below. The stored run type is one that the editor turns into a
    // loop, and that difference alone makes the job count as changed, yet it is still changed in
    // place.
    Change_OtherKind,  // run type 2 loaded and set: runs in a loop
  };
  struct StructRow
  {
    const char *pszCase;
    // False leaves the loaded numbers at 0. The job is then sent as new even though nothing
    // differs from the loaded values, and there is nothing for it to replace.
    bool bExists;
    quint8 ucLoadedRunType;
    EnumChange eChange;
    const char *pszName;
    EnumEditJobSave eAction;
    bool bReplace;
    // The numbers are 1 for loop and 3 for periodic, with 0x80 added when the stored job is
    // frozen. A frozen loop thus goes out as 0x81: the editor must not release it by saving
    // another setting.
    quint8 ucSentRunType;
  };
  const StructRow astRows[] = {
      {"unchanged, same name", true, AssignRunType_Loop, Change_None, "Job", EditJobSave_Nothing, false, 1},
      {"unchanged, other name", true, AssignRunType_Loop, Change_None, "New name", EditJobSave_Change, false, 1},
      {"name differs in case only", true, AssignRunType_Loop, Change_None, "JOB", EditJobSave_Change, false, 1},
      {"centre", true, AssignRunType_Loop, Change_Centre, "Job", EditJobSave_New, true, 1},
      {"mode byte", true, AssignRunType_Loop, Change_Mode, "Job", EditJobSave_New, true, 1},
      {"gain", true, AssignRunType_Loop, Change_Gain, "Job", EditJobSave_Change, false, 1},
      {"attenuator", true, AssignRunType_Loop, Change_Attenuator, "Job", EditJobSave_Change, false, 1},
      {"insertion loss", true, AssignRunType_Loop, Change_Loss, "Job", EditJobSave_Change, false, 1},
      {"loop to periodic", true, AssignRunType_Loop, Change_Periodic, "Job", EditJobSave_New, true, 3},
      {"loop priority", true, AssignRunType_Loop, Change_Priority, "Job", EditJobSave_Change, false, 1},
      {"periodic interval", true, AssignRunType_Periodic, Change_Interval, "Job", EditJobSave_Change, false, 3},
      {"frozen loop, gain", true, AssignRunType_Loop | AssignRunType_Frozen, Change_Gain, "Job", EditJobSave_Change,
       false, 0x81},
      {"frozen loop, unchanged", true, AssignRunType_Loop | AssignRunType_Frozen, Change_None, "Job",
       EditJobSave_Nothing, false, 0x81},
      {"frozen periodic, interval", true, AssignRunType_Periodic | AssignRunType_Frozen, Change_Interval, "Job",
       EditJobSave_Change, false, 0x83},
      {"other kind runs in a loop", true, AssignRunType_OldTrigger, Change_OtherKind, "Job", EditJobSave_Change, false,
       1},
      {"new job", false, 0, Change_None, "Job", EditJobSave_New, false, 1},
      {"new job, centre", false, 0, Change_Centre, "Job", EditJobSave_New, false, 1},
  };
  for (const StructRow &stRow : astRows)
  {
    SCOPED_TRACE(stRow.pszCase);
    StructEditJobData stData = Edit(Receiver());
    SetRow(stData.stSdr, 0, ROW, 2e6f, {1000.0f});
    stData.stSdr.aGain[0] = {ROW, 0, 0, 0, 0, 40, 1, {}};
    stData.stSdr.aAttenuator[0] = {ROW, 0, {}};
    stData.stSdr.aAttenuator[1] = {ROW, 10, {}};
    if (stRow.bExists)
    {
      stData.stAssignLoaded.ulVersion = 1;
      stData.stAssignLoaded.AssignRecordNr = 101;
      stData.stAssignLoaded.ucRunType = stRow.ucLoadedRunType;
      stData.stAssignLoaded.ucPriority = 4;
      stData.stAssignLoaded.tPeriod = 60000;
      stData.stRecordCfgLoaded.RecordCfgNr = 1;
      std::strcpy(stData.stRecordCfgLoaded.szName, "Job");
    }
    StructEditJobInput stIn = Input(QStringLiteral("1 MHz"), 10000);
    stIn.clstrGain = QStringLiteral("20");
    stIn.clstrAttenuator = QStringLiteral("10 dB");
    // Run once to obtain the centre record that belongs to these texts, which then becomes the
    // loaded one. Without this the unchanged cases would differ from the start.
    ASSERT_TRUE(Check(stData, stIn).bComplete);
    stData.stRecordCfgLoaded.stCentre = stData.stRecordCfg.stCentre;
    stData.stRecordCfgLoaded.RecordCfgType = stData.stRecordCfg.RecordCfgType;
    // Same values as the texts "20" and "10 dB" above, so that neither counts as a change until a
    // case alters its text.
    stData.stAssignLoaded.SdrGain = 20;
    stData.stAssignLoaded.sAttenuator = 10;
    // The loaded job's run settings, as opening it fills the extra block.
    ExtraFromAssign(stData.stExtra, stData.stAssignLoaded);
    // The changes have to come after the extra block was filled from the stored job, which would
    // overwrite them. Box values are changed in the input and run settings in the extra block; the
    // second Check brings both into the working records.
    switch (stRow.eChange)
    {
    case Change_Centre:
      stIn.clstrCentre = QStringLiteral("101 MHz");
      break;
    case Change_Gain:
      stIn.clstrGain = QStringLiteral("25");
      break;
    case Change_Attenuator:
      stIn.clstrAttenuator = QStringLiteral("0 dB");
      break;
    case Change_Loss:
      stData.stExtra.sInsertionLoss = 150;
      break;
    case Change_Periodic:
      stData.stExtra.ucRunType = AssignRunType_Periodic;
      stData.stExtra.llInterval = 60000;
      break;
    case Change_Priority:
      stData.stExtra.aucPriority[0] = 9;
      break;
    case Change_Interval:
      stData.stExtra.llInterval = 120000;
      break;
    default:
      break;
    }
    ASSERT_TRUE(Check(stData, stIn).bComplete);
    // Check writes the centre record anew, detector included, so a mode set before the call would
    // be lost.
    if (stRow.eChange == Change_Mode)
      stData.stRecordCfg.stCentre.ucDetector = RECORD_DETECTOR_HDR;
    // The bits have to be taken before PlanSave, which relies on them and then changes names and
    // numbers in the working records.
    const quint32 ulBits = SaveBits(stData);
    const StructEditJobSave stPlan = PlanSave(stData, ulBits, QString::fromUtf8(stRow.pszName));
    EXPECT_EQ(stPlan.eAction, stRow.eAction);
    EXPECT_EQ(stPlan.ulReplaceAssignNr, stRow.bReplace ? 101u : 0u);
    EXPECT_EQ(stData.stAssign.ucRunType, stRow.ucSentRunType);
    // The name is compared only when something is sent. It must be the typed one, also where it
    // differs from the stored name in case alone.
    if (stRow.eAction != EditJobSave_Nothing)
    {
      EXPECT_STREQ(stData.stRecordCfg.szName, stRow.pszName);
    }
    if (stRow.bReplace)
    {
      // The replacement gets numbers of its own.
      EXPECT_EQ(stData.stAssign.AssignRecordNr, 0u);
      EXPECT_EQ(stData.stRecordCfg.RecordCfgNr, 0u);
    }
    else if (stRow.bExists && stRow.eAction == EditJobSave_Change)
    {
      // A change in place must keep both numbers, since they tell which stored job is meant.
      EXPECT_EQ(stData.stAssign.AssignRecordNr, 101u);
      EXPECT_EQ(stData.stRecordCfg.RecordCfgNr, 1u);
    }
  }

  // A name longer than the record holds is cut at a character boundary.
  StructEditJobData stData = Edit(Receiver());
  // Each character takes two bytes in UTF-8. 63 of them are 126 bytes plus the end mark; a 64th
  // would need 129 bytes in all.
  const QString clstrLong = QString(200, QChar(0x00E4));
  PlanSave(stData, 0, clstrLong);
  EXPECT_EQ(QString::fromUtf8(stData.stRecordCfg.szName), clstrLong.left(63));
}

// An older record whose range is unknown gets the middle of a range the
// receiver offers, outside its gap, never a frequency outside it.
TEST(EditJobRules, FallbackRangeOfOlderRecords)
{
  constexpr quint16 HDR_ONLY = SDRINFO_ENTRY_PRESENT | SDRINFO_ENTRY_HDR;
  struct StructRow
  {
    const char *pszCase;
    // Limits and gap are in kHz, and the fifth and sixth values are the ends of the gap. For 1000
    // to 9000 with a gap from 2000 to 6000 the middle, 5000, is in the gap. The upper side is 3000
    // wide against 1000, so its middle, 7500, is taken. With a gap from 4000 to 6000 both sides
    // are equally wide and the lower one wins.
    StructSdrInfoRange astRanges[3];
    int iRange;
    quint64 ullCentre;
  };
  const StructRow astRows[] = {
      {"first usable", {{ROW, 2400000, 2500000, 0, 0, 0, {}}, {ROW, 100, 200, 0, 0, 0, {}}}, 0, 2450000000ull},
      {"skips an HDR-only range", {{HDR_ONLY, 100, 200, 0, 0, 0, {}}, {ROW, 1000, 3000, 0, 0, 0, {}}}, 1, 2000000ull},
      {"none usable: the last present",
       {{HDR_ONLY, 100, 200, 0, 0, 0, {}}, {HDR_ONLY, 1000, 3000, 0, 0, 0, {}}},
       1,
       2000000ull},
      {"none present: the first", {}, 0, 0},
      {"middle in the gap: the wider side", {{ROW, 1000, 9000, 0, 4000, 6000, {}}}, 0, 2500000ull},
      {"upper side wider", {{ROW, 1000, 9000, 0, 2000, 6000, {}}}, 0, 7500000ull},
  };
  for (const StructRow &stRow : astRows)
  {
    SCOPED_TRACE(stRow.pszCase);
    StructMonitorSdrInfo stSdr{};
    for (int i = 0; i < 3; ++i)
      stSdr.aRange[i] = stRow.astRanges[i];
    // Starts at 1 so that the case without any range shows that the function really writes its 0.
    quint64 ullCentre = 1;
    const StructSdrInfoRange &stRange = FallbackRange(stSdr, &ullCentre);
    // Compares addresses: the result refers to an element of stSdr itself, not to a copy, so it
    // must not be used after the receiver record is gone. Without any entry it still refers to a
    // real element, the first.
    EXPECT_EQ(&stRange, &stSdr.aRange[stRow.iRange]);
    EXPECT_EQ(ullCentre, stRow.ullCentre);
  }
}

// The editor names as paused the stored jobs the recorder reports paused for
// it on the edited receiver, and no others: one that runs, waits, failed,
// is frozen or runs elsewhere is measured or held for reasons of its own.
TEST(EditJobRules, StoredJobsTheEditorPauses)
{
  // All bytes are cleared first, so fields not set here are 0 whatever the kind of the item. The
  // kind then tells which part of the item is meant.
  const auto fnRecord = [](quint32 ulNr, const char *pszName)
  {
    StructMonitorFileFormat stItem;
    std::memset(static_cast<void *>(&stItem), 0, sizeof stItem);
    stItem.eKind = MonitorFileFormat_RecordCfg;
    stItem.stRecordCfg.RecordCfgNr = ulNr;
    std::snprintf(stItem.stRecordCfg.szName, sizeof stItem.stRecordCfg.szName, "%s", pszName);
    return stItem;
  };
  // A job consists of two items: the assignment carries receiver, run type and state, and its
  // RecordCfgNr leads to the record that has the name.
  const auto fnAssign = [](quint32 ulNr, quint32 ulCfgNr, quint32 ulSdrNr, quint8 ucRunType, quint64 ullState)
  {
    StructMonitorFileFormat stItem;
    std::memset(static_cast<void *>(&stItem), 0, sizeof stItem);
    stItem.eKind = MonitorFileFormat_AssignRecord;
    stItem.stAssignRecord.AssignRecordNr = ulNr;
    stItem.stAssignRecord.RecordCfgNr = ulCfgNr;
    stItem.stAssignRecord.SdrNr = ulSdrNr;
    stItem.stAssignRecord.ucRunType = ucRunType;
    stItem.stAssignRecord.ullVisibleStatus = ullState;
    return stItem;
  };
  // The low 32 bits hold the state and the upper 32 the number of the job that holds this one
  // back. Here that is the editor's temporary job.
  const quint64 ullHeldByEditor = quint64(MONITOR_NR_TEMPORARY) << 32 | 8;
  const QList<StructMonitorFileFormat> clItems = {
      fnRecord(1, "FM band"),
      fnRecord(2, "Air band"),
      fnRecord(3, "Frozen"),
      fnRecord(4, "Broken"),
      fnRecord(5, "Elsewhere"),
      fnRecord(6, "Starved"),
      fnRecord(7, "Running"),
      fnRecord(8, "Quiet"),
      fnRecord(MONITOR_NR_TEMPORARY, "Edit Job..."),
      fnAssign(11, 1, 77, AssignRunType_Loop, 8),
      fnAssign(12, 2, 77, AssignRunType_Periodic, ullHeldByEditor),
      fnAssign(13, 3, 77, AssignRunType_Loop | AssignRunType_Frozen, 1),
      fnAssign(14, 4, 77, AssignRunType_Loop, 4),
      fnAssign(15, 5, 78, AssignRunType_Loop, ullHeldByEditor),
      fnAssign(16, 6, 77, AssignRunType_Loop, quint64(11) << 32 | 7),
      fnAssign(17, 7, 77, AssignRunType_Loop, 1),
      fnAssign(18, 8, 77, AssignRunType_Loop, 6),
      fnAssign(MONITOR_NR_TEMPORARY, MONITOR_NR_TEMPORARY, 77, AssignRunType_Loop, 1),
  };
  // On receiver 77 assignments 11 and 12 have state 8, one without and one with a holder in the
  // upper half. Assignment 16 has a holder too, but state 7, so it is left out. Assignment 15 is
  // paused on receiver 78 and appears there alone.
  EXPECT_EQ(PausedJobs(clItems, 77), (QStringList{QStringLiteral("FM band"), QStringLiteral("Air band")}));
  EXPECT_EQ(PausedJobs(clItems, 78), QStringList{QStringLiteral("Elsewhere")});
  EXPECT_TRUE(PausedJobs(clItems, 79).isEmpty());
  // A refused edit pauses nothing: the recorder reports its jobs running.
  QList<StructMonitorFileFormat> clRefused = clItems;
  // The same jobs with new states: 4 for the editor's own job and 1 for the others. The result has
  // to follow the reported state and not the mere presence of a temporary job.
  for (StructMonitorFileFormat &stItem : clRefused)
    if (stItem.eKind == MonitorFileFormat_AssignRecord)
      stItem.stAssignRecord.ullVisibleStatus = stItem.stAssignRecord.AssignRecordNr == MONITOR_NR_TEMPORARY ? 4 : 1;
  EXPECT_TRUE(PausedJobs(clRefused, 77).isEmpty());
  EXPECT_TRUE(PausedJobs(clRefused, 78).isEmpty());
  // Those it may come to pause: every stored job on the receiver, whatever
  // its state, never the editor's own.
  EXPECT_EQ(PausableJobs(clItems, 77),
            (QStringList{QStringLiteral("FM band"), QStringLiteral("Air band"), QStringLiteral("Frozen"),
                         QStringLiteral("Broken"), QStringLiteral("Starved"), QStringLiteral("Running"),
                         QStringLiteral("Quiet")}));
  EXPECT_EQ(PausableJobs(clItems, 78), QStringList{QStringLiteral("Elsewhere")});
  EXPECT_TRUE(PausableJobs(clItems, 79).isEmpty());
  EXPECT_EQ(PausedNotice({QStringLiteral("FM band"), QStringLiteral("Air band")}),
            QStringLiteral("Recording of FM band, Air band is paused while the editor is open."));
  // With no job to name there is no sentence at all, so a caller can take an empty text as nothing
  // to show.
  EXPECT_EQ(PausedNotice({}), QString());
}

// A job loaded in start and stop form is saved in that form only while the
// recorder's rules take it: at every bandwidth and resolution the editor
// accepts, the saved record passes them. More points than one spectrum of that
// form holds go as the centre form, which the receiver measures in segments,
// with the span and resolution chosen.
TEST(EditJobRules, SavedFormIsOneTheRecordersRulesTake)
{
  StructEditJobData stData = Edit(Receiver());
  const std::initializer_list<float> clRes = {2343.75f, 1171.875f, 585.9375f, 292.96875f};
  SetRow(stData.stSdr, 0, ROW | SDRINFO_FFT_JOIN_STEPS, 2e6f, clRes, 0, 3);
  StructMonitorRecordCfg &stLoaded = stData.stRecordCfgLoaded;
  stLoaded.RecordCfgType = RecordCfgType_Spectrum;
  stLoaded.RecordCfgNr = 4;
  stLoaded.stRange.llFreqStart = 99400000;
  stLoaded.stRange.llFreqStop = 100600000;
  // 1.2 MHz in 512 points is 2343.75 Hz per point, the first resolution of the row. The loaded job
  // is thus one that the editor can show exactly.
  stLoaded.stRange.usPoints = 512;
  stLoaded.stRange.ucBinsPerPoint = 1;
  stLoaded.stRange.ucDetector = RECORD_DETECTOR_AVG;
  stLoaded.stRange.ulDuration = 500;
  stData.stRecordCfg = stLoaded;
  int iRanges = 0, iCentres = 0;
  for (const char *pszBandwidth : {"100 kHz", "500 kHz", "1.2 MHz", "1.5 MHz", "2 MHz", "5 MHz"})
    for (const float fRes : clRes)
    {
      SCOPED_TRACE(std::string(pszBandwidth) + " at " + std::to_string(fRes) + " Hz");
      const StructEditJobCheck stCheck =
          Check(stData, Input(QString::fromLatin1(pszBandwidth), quint32(std::lround(fRes * 10.0f))));
      // Not every pair of bandwidth and resolution is accepted. Skipped pairs check nothing, so
      // the counters at the end make sure that enough of them got this far in both forms.
      if (!stCheck.bComplete)
        continue;
      const StructMonitorRecordCfg stSaved = SavedRecord(stData);
      EXPECT_EQ(RecordCfgRules::Check_RecordCfg(stSaved), QString());
      // Check keeps its working record in centre form even for a job loaded with start and stop.
      // SavedRecord turns it into the form to be sent, so the span chosen is read from stCentre
      // here.
      const quint64 ullSpan = stData.stRecordCfg.stCentre.ullSpan;
      // Within one spectrum the form stays, unless its point count would not
      // lead back to the resolution.
      const bool bFits = std::lround(double(ullSpan) / fRes) <= long(RecordCfgRules::MaxPoints);
      // 1.2 MHz at 292.96875 Hz is 4096 points, 1.5 MHz is already 5120. Only this direction is
      // certain: a count within the limit may still go as the centre form when it would not lead
      // back to the resolution.
      if (!bFits)
      {
        EXPECT_EQ(stSaved.RecordCfgType, RecordCfgType_SpectrumCentre);
      }
      if (stSaved.RecordCfgType == RecordCfgType_Spectrum)
      {
        ++iRanges;
        EXPECT_EQ(quint64(stSaved.stRange.llFreqStop - stSaved.stRange.llFreqStart), ullSpan);
        EXPECT_EQ(stSaved.stRange.ucDetector, RECORD_DETECTOR_AVG);
      }
      else
      {
        ++iCentres;
        ASSERT_EQ(stSaved.RecordCfgType, RecordCfgType_SpectrumCentre);
        EXPECT_EQ(stSaved.stCentre.ullSpan, ullSpan);
        EXPECT_EQ(stSaved.stCentre.usResolution, stData.stRecordCfg.stCentre.usResolution);
        // The detector of the loaded job must survive the change of form. A new job gets
        // RECORD_DETECTOR_MAX, so a lost value would show here.
        EXPECT_EQ(stSaved.stCentre.ucDetector, RECORD_DETECTOR_AVG);
        EXPECT_LE(stSaved.stCentre.usPoints, RecordCfgRules::MaxPoints);
      }
    }
  // Both forms occur.
  EXPECT_GT(iRanges, 5);
  EXPECT_GT(iCentres, 2);
}
// The points the editor names are those the job is measured with: the count
// of the record the recorder is sent (a loaded job keeps its own where the
// resolution still leads to it), not a count of the editor's own rounding.
TEST(EditJobRules, NamedPointsAreTheSavedRecordsCount)
{
  // 125 MHz in 32768 bins: 10 MHz is 2621.44 of them.
  const float fRes = 125.0e6f / 32768.0f;
  // The bin width is about 3814.697 Hz, which becomes 38147 tenths. The rounding is far inside the
  // 1 % within which a resolution is matched.
  const quint32 ulTenths = quint32(std::lround(double(fRes) * 10.0));
  const struct
  {
    const char *pszCase;
    quint8 ucLoadedKind; // 0: a new job
    // 2621 and 2622 points over 10 MHz give 3815.3 and 3813.9 Hz. Both lead back to the row's
    // resolution, so a loaded job may have either and must keep its own.
    quint16 usLoadedPoints;
    const char *pszBandwidth;
  } astCases[] = {
      {"loaded one below the editor's count", RecordCfgType_Spectrum, 2621, "10 MHz"},
      {"loaded at the editor's count", RecordCfgType_Spectrum, 2622, "10 MHz"},
      {"loaded, another span", RecordCfgType_Spectrum, 2621, "5 MHz"},
      {"loaded in the centre form", RecordCfgType_SpectrumCentre, 2621, "10 MHz"},
      {"new job", 0, 0, "10 MHz"},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszCase);
    StructEditJobData stData = Edit(Receiver());
    SetRow(stData.stSdr, 0, ROW, 40e6f, {fRes});
    StructMonitorRecordCfg &stLoaded = stData.stRecordCfgLoaded;
    stLoaded.RecordCfgNr = stCase.ucLoadedKind != 0 ? 4 : 0;
    stLoaded.RecordCfgType = stCase.ucLoadedKind != 0 ? stCase.ucLoadedKind : quint8(RecordCfgType_SpectrumCentre);
    if (stCase.ucLoadedKind == RecordCfgType_Spectrum)
    {
      // 95 to 105 MHz is the 10 MHz span around the 100 MHz centre that Input supplies, so at 10
      // MHz the edited job equals the loaded one.
      stLoaded.stRange.llFreqStart = 95000000;
      stLoaded.stRange.llFreqStop = 105000000;
      stLoaded.stRange.usPoints = stCase.usLoadedPoints;
      stLoaded.stRange.ucBinsPerPoint = 1;
      stLoaded.stRange.ucDetector = RECORD_DETECTOR_AVG;
      stLoaded.stRange.ulDuration = 500;
    }
    else if (stCase.ucLoadedKind == RecordCfgType_SpectrumCentre)
    {
      stLoaded.stCentre.llFreqCentre = 100000000;
      stLoaded.stCentre.ullSpan = 10000000;
      stLoaded.stCentre.usResolution = 0;
      stLoaded.stCentre.usPoints = stCase.usLoadedPoints;
      stLoaded.stCentre.ucDetector = RECORD_DETECTOR_AVG;
      stLoaded.stCentre.ulDuration = 500;
    }
    stData.stRecordCfg = stLoaded;
    const StructEditJobCheck stCheck = Check(stData, Input(QString::fromLatin1(stCase.pszBandwidth), ulTenths));
    ASSERT_TRUE(stCheck.bComplete) << qPrintable(stCheck.clstrMessage);
    const StructMonitorRecordCfg stSaved = SavedRecord(stData);
    // The count is read from the form the record is sent in, as named by its type.
    const quint32 ulSent =
        stSaved.RecordCfgType == RecordCfgType_Spectrum ? stSaved.stRange.usPoints : stSaved.stCentre.usPoints;
    const quint64 ullSpan = stData.stRecordCfg.stCentre.ullSpan;
    // The count leads back to the resolution.
    EXPECT_NEAR(double(ullSpan) / double(ulSent), double(fRes), double(fRes) / 200.0) << ulSent;
    // The loaded count holds for the loaded span alone. Keeping 2621 points for 5 MHz would mean
    // about 1908 Hz per point, half the resolution chosen, so that case is checked by the ratio
    // above and not by the count.
    if (stCase.ucLoadedKind != 0 && ullSpan == 10000000)
    {
      EXPECT_EQ(ulSent, stCase.usLoadedPoints);
    }
    EXPECT_TRUE(stCheck.clstrMessage.startsWith(QStringLiteral("Measurement points: %1,\n").arg(ulSent)))
        << qPrintable(stCheck.clstrMessage);
  }
}
} // namespace test_edit_job_rules_cpp
