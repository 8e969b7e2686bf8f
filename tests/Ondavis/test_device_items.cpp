// The item-list rules of the live data source without a link: merging
// received records, the job store and its window, matching measurements to
// jobs, the read operations and the local edits; and the file segments both
// ends share.
#include "DeviceItems.h"
#include "DeviceTestSupport.h"
#include "FileTransfer.h"
#include "RecordCodec.h"

#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_device_items_cpp
{

using namespace DeviceTest;
using DeviceItems::ItemList;

namespace
{
using Keys_t = std::vector<std::pair<int, uint>>;
// Short record-type names, so that an expected list reads as pairs of type and number. The
// header's number is written as 0 in these pairs whatever its location, so a test that cares about
// the location has to check it separately.
constexpr int H = MonitorFileFormat_Header;
constexpr int RC = MonitorFileFormat_RecordCfg;
constexpr int EC = MonitorFileFormat_EventCfg;
constexpr int SI = MonitorFileFormat_SdrInfo;
constexpr int AR = MonitorFileFormat_AssignRecord;
constexpr int AE = MonitorFileFormat_AssignEvent;
} // namespace

// ---- matching a measurement to its job -----------------------------------------------

struct StructMatchCase
{
  const char *pszName;
  // Chooses the job the case starts from: the centre job when true, the range job when false. It
  // also fixes the record type the measurement ends up with.
  bool bCentre;
  // Changes the matching set of records before the check. It is a plain function pointer, so the
  // lambdas in the table must not capture anything. The order is measurement, job, receiver,
  // configuration.
  void (*fnChange)(StructMonitorFileFormat &stMeasure, StructMonitorFileFormat &stJob, StructMonitorSdrInfo &stSdr,
                   StructMonitorFileFormat &stCfg);
  bool bAccepted;
};

// Each case starts from a measurement that fits its job, applies one change and asks whether the
// two still belong together. Two bins of the range job are 10009.8 Hz, so a shift of 10000 Hz
// passes while 10020 and 10100 Hz do not. A range result may have one point more than the job; a
// centre result may not.
TEST(DeviceItemsMatch, MeasurementBelongsToItsJob)
{
  // Range job: 87.5 to 108 MHz in 4096 points (bins of 5004.9 Hz).
  // Centre job: 100 MHz, span 10 MHz, 1000 points: bins of 10000 Hz.
  const StructMatchCase astCases[] = {
      {"exact", false, [](auto &, auto &, auto &, auto &) {}, true},
      {"one point more", false, [](auto &m, auto &, auto &, auto &) { m.stMeasurement.stSpectrum.ulValueCount++; },
       true},
      {"two points more", false, [](auto &m, auto &, auto &, auto &) { m.stMeasurement.stSpectrum.ulValueCount += 2; },
       false},
      {"one point less", false, [](auto &m, auto &, auto &, auto &) { m.stMeasurement.stSpectrum.ulValueCount--; },
       false},
      // A plug-in names its grid's band: whole bins of its resolution, up to
      // two bins wider or one narrower than the span, about the span's centre
      // or from its start. Each end is taken within two of the job's bins.
      {"grid about the centre, a bin narrower", false,
       [](auto &m, auto &, auto &, auto &)
       {
         // 4096 bins of 5000 Hz are 20.48 MHz, or 10.24 MHz to each side of 97.75 MHz. Both ends
         // are therefore 10000 Hz inside the job's band, just within two bins of 5004.9 Hz.
         m.stMeasurement.ullFreqStart = 87510000; // 4096 bins of 5000 Hz about 97.75 MHz
         m.stMeasurement.ullFreqStop = 107990000;
       },
       true},
      {"grid from the start, almost two bins wider", false,
       [](auto &m, auto &, auto &, auto &) { m.stMeasurement.ullFreqStop = 87500000 + 4096ull * 5007; }, true},
      {"last beyond two bins above", false, [](auto &m, auto &, auto &, auto &) { m.stMeasurement.ullFreqStop += 10100; },
       false},
      {"last two bins below", false, [](auto &m, auto &, auto &, auto &) { m.stMeasurement.ullFreqStop -= 10000; },
       true},
      {"last beyond two bins below", false,
       [](auto &m, auto &, auto &, auto &) { m.stMeasurement.ullFreqStop -= 10020; }, false},
      {"last off without points", false,
       [](auto &m, auto &, auto &, auto &)
       {
         // The refusal is expected although 1 Hz is far less than two bins: a measurement without
         // values gets no benefit from the tolerance here.
         m.stMeasurement.stSpectrum.ulValueCount = 0;
         m.stMeasurement.ullFreqStop += 1;
       },
       false},
      {"first a bin above", false, [](auto &m, auto &, auto &, auto &) { m.stMeasurement.ullFreqStart += 5000; }, true},
      {"first two bins below", false, [](auto &m, auto &, auto &, auto &) { m.stMeasurement.ullFreqStart -= 10000; },
       true},
      {"first beyond two bins above", false,
       [](auto &m, auto &, auto &, auto &) { m.stMeasurement.ullFreqStart += 10100; }, false},
      {"first beyond two bins below", false,
       [](auto &m, auto &, auto &, auto &) { m.stMeasurement.ullFreqStart -= 10100; }, false},
      // The tolerance is counted in the job's bins, not the result's: with few
      // points a result's bins are wide enough to take a far wider band, or an
      // edited job's old one, for the job's.
      {"3 points on the job's band", false,
       [](auto &m, auto &, auto &, auto &c)
       {
         c.stRecordCfg.stRange.llFreqStart = 100000000; // bins of 10 kHz
         c.stRecordCfg.stRange.llFreqStop = 100030000;
         c.stRecordCfg.stRange.usPoints = 3;
         // Each end lies 20 kHz outside the job's band, exactly two bins of 10 kHz, so the limit
         // itself still counts as a match.
         m.stMeasurement.ullFreqStart = 100000000 - 20000;
         m.stMeasurement.ullFreqStop = 100030000 + 20000;
         m.stMeasurement.stSpectrum.ulValueCount = 3;
       },
       true},
      {"3 points, 1000 times the job's band about its centre", false,
       [](auto &m, auto &, auto &, auto &c)
       {
         c.stRecordCfg.stRange.llFreqStart = 100000000;
         c.stRecordCfg.stRange.llFreqStop = 100030000;
         c.stRecordCfg.stRange.usPoints = 3;
         // Each end is 14.985 MHz off. That is about 1.5 of the result's own 10 MHz bins but
         // 1498.5 of the job's 10 kHz bins, so only counting in the job's bins refuses it.
         m.stMeasurement.ullFreqStart = 85015000; // bins of 10 MHz
         m.stMeasurement.ullFreqStop = 115015000;
         m.stMeasurement.stSpectrum.ulValueCount = 3;
       },
       false},
      {"3 points, the job's first and 1000 times its band", false,
       [](auto &m, auto &, auto &, auto &c)
       {
         c.stRecordCfg.stRange.llFreqStart = 100000000;
         c.stRecordCfg.stRange.llFreqStop = 100030000;
         c.stRecordCfg.stRange.usPoints = 3;
         // The first frequency fits exactly and the last is 29.97 MHz too high. One matching end
         // must not make up for the other.
         m.stMeasurement.ullFreqStart = 100000000;
         m.stMeasurement.ullFreqStop = 130000000;
         m.stMeasurement.stSpectrum.ulValueCount = 3;
       },
       false},
      {"3 points, an edited job's old band", false,
       [](auto &m, auto &, auto &, auto &c)
       {
         c.stRecordCfg.stRange.llFreqStart = 97000000; // was 87.5 to 108 MHz
         c.stRecordCfg.stRange.llFreqStop = 98000000;
         c.stRecordCfg.stRange.usPoints = 3;
         // The old band starts 9.5 MHz below and ends 10 MHz above the new one. Both are less than
         // two of the result's bins of 6.83 MHz, but 28.5 and 30 of the job's bins of 333.3 kHz.
         m.stMeasurement.ullFreqStart = 87500000;
         m.stMeasurement.ullFreqStop = 108000000;
         m.stMeasurement.stSpectrum.ulValueCount = 3;
       },
       false},
      {"4 points, an edited job's old band twice as wide", false,
       [](auto &m, auto &, auto &, auto &c)
       {
         c.stRecordCfg.stRange.llFreqStart = 100000000; // bins of 3 MHz, was 24.1 MHz
         c.stRecordCfg.stRange.llFreqStop = 112000000;
         c.stRecordCfg.stRange.usPoints = 4;
         m.stMeasurement.ullFreqStart = 94000000; // two of the job's bins below
         // The last is 6.1 MHz above the job's 112 MHz, 2.03 bins of 3 MHz. The first is exactly
         // at the limit and would pass, so this end alone decides the case.
         m.stMeasurement.ullFreqStop = 118100000;
         m.stMeasurement.stSpectrum.ulValueCount = 4;
       },
       false},
      {"centre, 3 points, 1000 times the job's span", true,
       [](auto &m, auto &, auto &, auto &c)
       {
         // A centre job has no stored ends: they follow from the centre and half the span, here
         // 100 MHz less and plus 15 kHz. The result's ends are 14.985 MHz away from those.
         c.stRecordCfg.stCentre.ullSpan = 30000;
         c.stRecordCfg.stCentre.usPoints = 3;
         m.stMeasurement.ullFreqStart = 85000000;
         m.stMeasurement.ullFreqStop = 115000000;
         m.stMeasurement.stSpectrum.ulValueCount = 3;
       },
       false},
      {"centre, 3 points on the job's span", true,
       [](auto &m, auto &, auto &, auto &c)
       {
         c.stRecordCfg.stCentre.ullSpan = 30000;
         c.stRecordCfg.stCentre.usPoints = 3;
         // One job bin of 30 kHz / 3 = 10 kHz is added on each side of 99.985 to 100.015 MHz,
         // which is within the two bins allowed.
         m.stMeasurement.ullFreqStart = 99985000 - 10000;
         m.stMeasurement.ullFreqStop = 100015000 + 10000;
         m.stMeasurement.stSpectrum.ulValueCount = 3;
       },
       true},
      {"other receiver", false, [](auto &m, auto &, auto &, auto &) { m.stMeasurement.ucSdrReceiver = 1; }, false},
      {"other stream", false, [](auto &m, auto &, auto &, auto &) { m.stMeasurement.ucSdrStream = 1; }, false},
      {"other gain", false, [](auto &m, auto &, auto &, auto &) { m.stMeasurement.sSdrGain = 10; }, false},
      {"attenuator none while the job has 0", false, [](auto &, auto &, auto &, auto &) {}, true},
      {"attenuator none while the job has 10", false,
       [](auto &, auto &j, auto &, auto &) { j.stAssignRecord.sAttenuator = 10; }, false},
      {"attenuator equal", false,
       [](auto &m, auto &j, auto &, auto &)
       {
         // A job with an attenuator setting needs the same value in the measurement. Only a
         // setting of 0 is treated like none, as the two cases before this one show.
         j.stAssignRecord.sAttenuator = 10;
         m.stMeasurement.sAttenuator = 10;
       },
       true},
      {"other insertion loss", false, [](auto &m, auto &, auto &, auto &) { m.stMeasurement.sLevelOffset = 150; },
       false},
      {"insertion loss none while the recorder measured 0 dB", false,
       [](auto &m, auto &j, auto &, auto &)
       {
         // INT16_MIN marks an insertion loss that is not set. It has to match a measured 0,
         // otherwise a job without the setting would refuse its own results.
         j.stAssignRecord.sLevelOffset = INT16_MIN;
         m.stMeasurement.sLevelOffset = 0;
       },
       true},
      {"insertion loss none while the recorder measured 1.5 dB", false,
       [](auto &m, auto &j, auto &, auto &)
       {
         j.stAssignRecord.sLevelOffset = INT16_MIN;
         // The value is in hundredths of a dB, so 150 is 1.5 dB. A real loss must not pass as
         // "none".
         m.stMeasurement.sLevelOffset = 150;
       },
       false},
      {"other record type", false, [](auto &m, auto &, auto &, auto &) { m.stMeasurement.ulRecordCfgType = 3; }, false},
      {"other job", false, [](auto &m, auto &, auto &, auto &) { m.stMeasurement.ulAssignRecordNr = 6; }, false},
      {"centre exact", true, [](auto &, auto &, auto &, auto &) {}, true},
      {"centre first a step off", true, [](auto &m, auto &, auto &, auto &) { m.stMeasurement.ullFreqStart += 10000; },
       true},
      {"centre grid about the centre, a bin wider", true,
       [](auto &m, auto &, auto &, auto &)
       {
         // The band becomes 10.01 MHz wide, one job bin more in all, but each end moves by only
         // half a bin of 10000 Hz.
         m.stMeasurement.ullFreqStart -= 5000;
         m.stMeasurement.ullFreqStop += 5000;
       },
       true},
      {"centre first beyond two bins", true,
       [](auto &m, auto &, auto &, auto &) { m.stMeasurement.ullFreqStart += 20100; }, false},
      {"centre last beyond two bins", true,
       [](auto &m, auto &, auto &, auto &) { m.stMeasurement.ullFreqStop -= 20100; }, false},
      {"centre one point more", true,
       [](auto &m, auto &, auto &, auto &) { m.stMeasurement.stSpectrum.ulValueCount++; }, false},
      {"centre points from the table, whole", true,
       [](auto &m, auto &, auto &s, auto &c)
       {
         // With 0 points in the configuration, the expected count comes from the receiver's table.
         // The high four bits of the resolution choose the row and the low four the column: 0x12
         // is row 1, column 2.
         c.stRecordCfg.stCentre.usPoints = 0;
         c.stRecordCfg.stCentre.usResolution = 0x12; // row 1, column 2
         s.aFftRow[1].usFlags = SDRINFO_ENTRY_PRESENT;
         s.aFftRow[1].afResolution[2] = 2500.0f; // 10 MHz / 2500 Hz = 4000
         m.stMeasurement.stSpectrum.ulValueCount = 4000;
       },
       true},
      {"centre points from the table, rounded up", true,
       [](auto &m, auto &, auto &s, auto &c)
       {
         c.stRecordCfg.stCentre.usPoints = 0;
         c.stRecordCfg.stCentre.usResolution = 0x12;
         s.aFftRow[1].usFlags = SDRINFO_ENTRY_PRESENT;
         // 10 MHz / 3000 Hz is 3333.3. Rounded up, 3334 points need 3334 * 3000 Hz = 10.002 MHz,
         // which the row's 20 MHz can hold, so the expected count is 3334.
         s.aFftRow[1].fMaxSpan = 20e6f;
         s.aFftRow[1].afResolution[2] = 3000.0f; // 3333.3: one more point fits the row's span
         m.stMeasurement.stSpectrum.ulValueCount = 3334;
       },
       true},
      {"centre points from the table, span too small for one more", true,
       [](auto &m, auto &, auto &s, auto &c)
       {
         c.stRecordCfg.stCentre.usPoints = 0;
         c.stRecordCfg.stCentre.usResolution = 0x12;
         s.aFftRow[1].usFlags = SDRINFO_ENTRY_PRESENT;
         // Now the row ends at 10 MHz, and the 10.002 MHz for 3334 points no longer fit. The count
         // stays at the whole part, 3333.
         s.aFftRow[1].fMaxSpan = 10e6f;
         s.aFftRow[1].afResolution[2] = 3000.0f;
         m.stMeasurement.stSpectrum.ulValueCount = 3333;
       },
       true},
      {"centre table row not valid", true,
       [](auto &m, auto &, auto &s, auto &c)
       {
         c.stRecordCfg.stCentre.usPoints = 0;
         c.stRecordCfg.stCentre.usResolution = 0x12;
         // The resolution is filled in but the row is not marked present. The numbers in such a
         // row must not be used, so there is no point count to match and the measurement is
         // refused.
         s.aFftRow[1].afResolution[2] = 2500.0f;
         m.stMeasurement.stSpectrum.ulValueCount = 4000;
       },
       false},
      {"centre table column 8", true,
       [](auto &m, auto &, auto &s, auto &c)
       {
         c.stRecordCfg.stCentre.usPoints = 0;
         // Four bits can name columns up to 15. Row 1 is marked present below, so it is column 8
         // that has to be refused.
         c.stRecordCfg.stCentre.usResolution = 0x18;
         s.aFftRow[1].usFlags = SDRINFO_ENTRY_PRESENT;
         m.stMeasurement.stSpectrum.ulValueCount = 4000;
       },
       false},
      {"centre table row 12", true,
       [](auto &m, auto &, auto &, auto &c)
       {
         c.stRecordCfg.stCentre.usPoints = 0;
         // Row 12, column 0. The row comes straight from the configuration and can be as high as
         // 15, so it has to be checked before the table is read.
         c.stRecordCfg.stCentre.usResolution = 0xC0;
         m.stMeasurement.stSpectrum.ulValueCount = 4000;
       },
       false},
  };
  for (const StructMatchCase &stCase : astCases)
  {
    // All four records are built anew for each case, so a change to the job, the receiver or the
    // configuration cannot reach the next case.
    StructMonitorFileFormat stSdr = Sdr(3);
    // The arguments are the job's number, its configuration and its receiver. They have to agree
    // with the records around it, or every case would be refused for the wrong reason.
    StructMonitorFileFormat stJob = Job(5, 17, 3);
    StructMonitorFileFormat stCfg = stCase.bCentre ? CentreCfg(17, 100000000, 10000000, 0, 1000) : RangeCfg(17);
    StructMonitorFileFormat stMeasure = Measure(stJob, stCfg, 1000, stCase.bCentre ? 1000 : RANGE_POINTS);
    if (stCase.bCentre)
    {
      // The centre job's own band: 100 MHz less and plus half of the 10 MHz span.
      stMeasure.stMeasurement.ullFreqStart = 95000000;
      stMeasure.stMeasurement.ullFreqStop = 105000000;
    }
    // Runs after the measurement is complete. A case that changes the job or the configuration
    // therefore leaves the measurement as it was, which is how a job edited after its measurement
    // looks.
    stCase.fnChange(stMeasure, stJob, stSdr.stSdrInfo, stCfg);
    // Set after the case's change, so a centre case cannot test another record type through its
    // function: the value would be overwritten here.
    if (stCase.bCentre)
      stMeasure.stMeasurement.ulRecordCfgType = RecordCfgType_SpectrumCentre;
    EXPECT_EQ(DeviceItems::Raw_Is_JobMeasurement(stSdr.stSdrInfo, stJob.stAssignRecord, stCfg.stRecordCfg,
                                                 stMeasure.stMeasurement),
              stCase.bAccepted)
        << stCase.pszName;
  }
}

// ---- the 60 s window -------------------------------------------------------------------

TEST(DeviceItemsWindow, InsertKeepsTimeOrderAndWindow)
{
  struct StructCase
  {
    const char *pszName;
    // Times in milliseconds, in the order of arrival, which need not be the order of time.
    std::vector<qint64> clInserted;
    std::vector<qint64> clExpected;
  };
  // The window is measured back from the newest time. With 160001 as the newest, 100000 is 60001
  // ms old and goes, while 130000 stays. An arrival of 50000 behind 110000 is exactly 60 s old and
  // is sorted in. One of 40000 is 70 s behind, which is taken as a clock set back: the stored
  // measurements go and the list starts again from 40000.
  const StructCase astCases[] = {
      {"ascending", {0, 1000, 2000}, {0, 1000, 2000}},
      {"equal time is dropped", {0, 1000, 1000}, {0, 1000}},
      {"older goes before", {100000, 99000, 99500}, {99000, 99500, 100000}},
      {"exactly 60 s stays", {100000, 160000}, {100000, 160000}},
      {"more than 60 s goes", {100000, 130000, 160001}, {130000, 160001}},
      {"older within the window is kept", {100000, 110000, 50000}, {50000, 100000, 110000}},
      {"clock stepped back restarts the job", {100000, 110000, 40000, 41000}, {40000, 41000}},
  };
  for (const StructCase &stCase : astCases)
  {
    const ItemList clConfig = SmallConfig();
    // A job's list starts with four fixed records in this order: header, job, configuration,
    // receiver. The measurements follow from index 4. The configuration list has another order,
    // hence the indexes 0, 3, 1, 2.
    CJobRecords clJob = {clConfig[0], clConfig[3], clConfig[1], clConfig[2]};
    for (const qint64 tTime : stCase.clInserted)
      DeviceItems::Raw_Insert_Measurement(Measure(clConfig[3], clConfig[1], tTime), clJob);
    EXPECT_EQ(Times(clJob), stCase.clExpected) << stCase.pszName;
    // Dropping old measurements, even all of them on a restart, must leave the four leading
    // records in place.
    EXPECT_TRUE(DeviceItems::Is_JobDataValid(clJob)) << stCase.pszName;
  }
}

// ---- merging received configuration records --------------------------------------------

TEST(DeviceItemsMerge, StoreCfgItem)
{
  // True whenever the stored items change: new records, changed ones, removals.
  ItemList clCfg;
  // The first record to arrive is not the header. The merge has to accept any order of arrival and
  // still build a sorted list.
  EXPECT_TRUE(DeviceItems::Raw_Store_CfgItem(clCfg, RangeCfg(17)));
  EXPECT_TRUE(DeviceItems::Raw_Store_CfgItem(clCfg, Header())); // goes to the front
  // False tells the caller that nothing changed. A record that is received again without a
  // difference must not count as news.
  EXPECT_FALSE(DeviceItems::Raw_Store_CfgItem(clCfg, Header())) << "unchanged header";
  EXPECT_TRUE(DeviceItems::Raw_Store_CfgItem(clCfg, Sdr(3, false)));
  EXPECT_FALSE(DeviceItems::Raw_Store_CfgItem(clCfg, Sdr(3, false))) << "unchanged receiver";
  EXPECT_TRUE(DeviceItems::Raw_Store_CfgItem(clCfg, Sdr(3, true))) << "state byte changed";
  EXPECT_TRUE(DeviceItems::Raw_Store_CfgItem(clCfg, Job(5, 17, 3)));
  EXPECT_FALSE(DeviceItems::Raw_Store_CfgItem(clCfg, Job(5, 17, 3))) << "unchanged job";
  StructMonitorFileFormat stPaused = Job(5, 17, 3);
  // Only the state differs from the stored job. The comparison has to cover it, or a change of
  // state would never show as a change.
  stPaused.stAssignRecord.ullVisibleStatus = 8;
  EXPECT_TRUE(DeviceItems::Raw_Store_CfgItem(clCfg, stPaused)) << "the job's state changed";
  EXPECT_TRUE(DeviceItems::Raw_Store_CfgItem(clCfg, RangeCfg(18))); // behind the other configuration
  EXPECT_TRUE(DeviceItems::Raw_Store_CfgItem(clCfg, Job(6, 18, 3)));
  EXPECT_TRUE(DeviceItems::Raw_Store_CfgItem(clCfg, EventCfg(40)));
  EXPECT_TRUE(DeviceItems::Raw_Store_CfgItem(clCfg, JobEvent(50, 40, 5)));
  EXPECT_TRUE(DeviceItems::Raw_Store_CfgItem(clCfg, JobEvent(51, 40, 6)));
  EXPECT_TRUE(DeviceItems::Raw_Store_CfgItem(clCfg, Header(7, "Other"))); // overwrites the header
  // The records came in mixed order but are kept in groups: header, configurations, receivers,
  // jobs, event configurations, events. The second header replaced the first instead of joining
  // it.
  EXPECT_EQ(Keys(clCfg), (Keys_t{{H, 0}, {RC, 17}, {RC, 18}, {SI, 3}, {AR, 5}, {AR, 6}, {EC, 40}, {AE, 50}, {AE, 51}}));
  EXPECT_EQ(clCfg[0].stHeader.LocationNr, 7u);

  // "Stop" of configuration 17: its job and that job's event go; the stop itself is not stored.
  EXPECT_TRUE(DeviceItems::Raw_Store_CfgItem(clCfg, StopCfg(17)));
  EXPECT_EQ(Keys(clCfg), (Keys_t{{H, 0}, {RC, 18}, {SI, 3}, {AR, 6}, {EC, 40}, {AE, 51}}));
  EXPECT_FALSE(DeviceItems::Raw_Store_CfgItem(clCfg, StopCfg(17))) << "nothing left to stop";
}

// ---- the job store ---------------------------------------------------------------------

TEST(DeviceItemsJobStore, UpdateBuildsFiltersAndTakesPending)
{
  ItemList clCfg = SmallConfig();
  QList<StructJobEntry> clStore;
  // Two measurements of the configured job and one of job 9, which the configuration does not
  // have.
  ItemList clPending = {Measure(clCfg[3], clCfg[1], 1000), Measure(clCfg[3], clCfg[1], 2000),
                        Measure(Job(9, 17, 3), clCfg[1], 1500)};
  // Builds an entry for each configured job and takes the pending measurements that match out of
  // the caller's list.
  DeviceItems::Raw_Update_JobData(clCfg, clStore, clPending);
  // Stops the test here on a wrong size, because the next lines read entry 0.
  ASSERT_EQ(clStore.size(), 1);
  EXPECT_TRUE(DeviceItems::Is_JobDataValid(clStore[0].clJobData));
  EXPECT_EQ(Times(clStore[0].clJobData), (std::vector<qint64>{1000, 2000}));
  EXPECT_EQ(clPending.size(), 1) << "the measurement of no job stays for the caller to drop";

  // A measurement of the job goes to it, one of no job is refused.
  EXPECT_TRUE(DeviceItems::Raw_Store_Measurement(clStore, Measure(clCfg[3], clCfg[1], 3000)));
  EXPECT_FALSE(DeviceItems::Raw_Store_Measurement(clStore, Measure(Job(9, 17, 3), clCfg[1], 3000)));

  // The span changed: stored measurements of the old span go, the job stays.
  clCfg[1] = RangeCfg(17, RANGE_START, 100000000);
  clPending.clear();
  DeviceItems::Raw_Update_JobData(clCfg, clStore, clPending);
  ASSERT_EQ(clStore.size(), 1);
  EXPECT_TRUE(Times(clStore[0].clJobData).empty());

  // Another location answers on the same address: the job data set goes.
  clCfg[0] = Header(99);
  DeviceItems::Raw_Store_Measurement(clStore, Measure(clCfg[3], clCfg[1], 4000));
  ItemList clOther = {Header(99), RangeCfg(30), Sdr(3), Job(31, 30, 3)};
  DeviceItems::Raw_Update_JobData(clOther, clStore, clPending);
  ASSERT_EQ(clStore.size(), 1);
  // Index 1 of a job's list is the job record. The only entry left is that of the new location's
  // job 31.
  EXPECT_EQ(clStore[0].clJobData[1].stAssignRecord.AssignRecordNr, 31u);

  // A job whose receiver is missing gets an invalid entry that the next access removes.
  ItemList clNoSdr = {Header(99), RangeCfg(30), Job(31, 30, 3)};
  DeviceItems::Raw_Update_JobData(clNoSdr, clStore, clPending);
  // The look-up can shorten the store, as it removes an invalid entry and then finds nothing. An
  // index or pointer taken before such a call may no longer fit.
  EXPECT_EQ(DeviceItems::Raw_Find_Job(clStore, 31), nullptr);
  EXPECT_TRUE(clStore.isEmpty());
}

// Clearing without "all" keeps the newest measurement: of 1000, 2000 and 3000 only 3000 stays. A
// single one is its own newest and stays too, and a job without measurements is left as it is.
TEST(DeviceItemsJobStore, ClearJobData)
{
  struct StructCase
  {
    int iMeasurements;
    bool bAll;
    std::vector<qint64> clExpected;
  };
  const StructCase astCases[] = {
      {1, false, {1000}},
      {3, false, {3000}},
      {3, true, {}},
      {0, false, {}},
  };
  for (const StructCase &stCase : astCases)
  {
    const ItemList clConfig = SmallConfig();
    StructJobEntry stEntry{{clConfig[0], clConfig[3], clConfig[1], clConfig[2]}, {}};
    for (int i = 1; i <= stCase.iMeasurements; ++i)
      DeviceItems::Raw_Insert_Measurement(Measure(clConfig[3], clConfig[1], i * 1000), stEntry.clJobData);
    // The snapshot is filled first, since finding it empty afterwards would otherwise prove
    // nothing. It has to go in both modes.
    stEntry.clSnapshot = stEntry.clJobData;
    DeviceItems::Raw_Clear_JobData(stEntry, stCase.bAll);
    EXPECT_EQ(Times(stEntry.clJobData), stCase.clExpected) << stCase.iMeasurements << " " << stCase.bAll;
    EXPECT_TRUE(stEntry.clSnapshot.isEmpty());
  }
}

// A reader's copy of a job (what Get_JobData hands out, or a frozen
// snapshot) keeps what it was given while the store goes on, and holds the
// very records the store holds instead of copies of them.
TEST(DeviceItemsJobStore, AHeldCopyKeepsItsRecordsAndSharesThem)
{
  const ItemList clConfig = SmallConfig();
  CJobRecords clJob = {clConfig[0], clConfig[3], clConfig[1], clConfig[2]};
  for (int i = 0; i < 70; ++i)
    DeviceItems::Raw_Insert_Measurement(Measure(clConfig[3], clConfig[1], qint64(i) * 1000), clJob);
  // Taken while the store holds a full window. What follows adds and drops records in the store
  // only.
  const CJobRecords clHeld = clJob;
  const std::vector<qint64> clHeldTimes = Times(clHeld);
  // The newest of the 70 is 69 s, so the window reaches back to 9 s. Both ends count: 69 - 9 + 1 =
  // 61.
  ASSERT_EQ(clHeldTimes.size(), 61u); // 9 s to 69 s
  // Moves the newest to 79 s, which drops 9 to 18 s from the store. The held copy must still have
  // them.
  for (int i = 70; i < 80; ++i)
    DeviceItems::Raw_Insert_Measurement(Measure(clConfig[3], clConfig[1], qint64(i) * 1000), clJob);
  EXPECT_EQ(Times(clHeld), clHeldTimes);
  EXPECT_EQ(Times(clJob).front(), 19000);
  EXPECT_EQ(Times(clJob).back(), 79000);
  // The record of 19 s is one object in both lists.
  EXPECT_EQ(&clHeld[4 + 10], &clJob[4]);
  // In the held copy ten measurements, 9 to 18 s, stand between the four leading records and this
  // one. In the store it is the first measurement, at index 4.
  EXPECT_EQ(clHeld[4 + 10].stMeasurement.tMeasureTime, 19000);
}

TEST(DeviceItemsRead, SdrAndJobItems)
{
  // Job 5 is complete. Job 6 names configuration 0 and job 7 names 18, neither of which is in the
  // list.
  const ItemList clCfg = {Header(), RangeCfg(17), Sdr(3), Sdr(4), Job(5, 17, 3), Job(6, 0, 3), Job(7, 18, 3)};
  ItemList clOut;
  DeviceItems::Raw_Get_SdrItems(clCfg, 4, clOut);
  EXPECT_EQ(Keys(clOut), (Keys_t{{H, 0}, {SI, 4}}));
  // Number 0 asks for all receivers. The same output list is used again and must be replaced, not
  // added to.
  DeviceItems::Raw_Get_SdrItems(clCfg, 0, clOut);
  EXPECT_EQ(Keys(clOut), (Keys_t{{H, 0}, {SI, 3}, {SI, 4}}));
  DeviceItems::Raw_Get_SdrItems(clCfg, 9, clOut);
  EXPECT_TRUE(clOut.isEmpty()) << "never a partial list";
  DeviceItems::Raw_Get_JobItems(clCfg, 5, clOut);
  // The items keep the order of the configuration list, with the job last. This differs from a
  // job's list in the store, where the job is second.
  EXPECT_EQ(Keys(clOut), (Keys_t{{H, 0}, {RC, 17}, {SI, 3}, {AR, 5}}));
  // Jobs 6 and 7 lack their configuration and job 8 does not exist. The result is empty in each
  // case, without even the header.
  for (const uint ulJob : {6u, 7u, 8u})
  {
    DeviceItems::Raw_Get_JobItems(clCfg, ulJob, clOut);
    EXPECT_TRUE(clOut.isEmpty()) << ulJob;
  }
}

// ---- local edits -----------------------------------------------------------------------

TEST(DeviceItemsEdit, DeleteSdr)
{
  // Receiver 4 is configured only, 3 is detected; configuration 18 is shared by jobs on both.
  const ItemList clStart = {Header(),      RangeCfg(17),        RangeCfg(18),           Sdr(3),
                            Sdr(4, false), Job(5, 17, 4),       Job(6, 18, 4),          Job(7, 18, 3),
                            EventCfg(40),  JobEvent(50, 40, 5), JobEvent(51, 40, 7, 4), JobEvent(52, 40, 7)};
  ItemList clCfg = clStart;
  // Refused before anything is touched: the list has to be the same afterwards, including the jobs
  // that use the receiver.
  EXPECT_FALSE(DeviceItems::Raw_Delete_Sdr(clCfg, 3)) << "a detected receiver stays";
  EXPECT_EQ(Keys(clCfg), Keys(clStart));
  EXPECT_FALSE(DeviceItems::Raw_Delete_Sdr(clCfg, 9));
  EXPECT_TRUE(DeviceItems::Raw_Delete_Sdr(clCfg, 4));
  // Jobs 5 and 6 go with receiver 4. Configuration 17 was used by job 5 only, while 18 is still
  // needed by job 7. Event 50 goes with job 5. Event 51 belongs to the remaining job 7 but names
  // receiver 4 itself, so it goes too. Event 52 stays and keeps event configuration 40.
  EXPECT_EQ(Keys(clCfg), (Keys_t{{H, 0}, {RC, 18}, {SI, 3}, {AR, 7}, {EC, 40}, {AE, 52}}));
}

TEST(DeviceItemsEdit, DeleteJobAndEvent)
{
  struct StructCase
  {
    const char *pszName;
    ItemList clStart;
    bool bEvent;
    // A job's or an event's number, depending on bEvent.
    uint ulNr;
    Keys_t clExpected;
  };
  // A deletion also takes what nothing else uses any more: the configuration, the events of the
  // job, their configurations and a receiver that is only configured. A detected receiver stays
  // even without a job. The use has to be judged with all deleted events left out: events 50 and
  // 51 of job 5 both name configuration 40, which goes in one case and stays in the next because
  // of event 52 of job 6.
  const StructCase astCases[] = {
      {"shared configuration stays",
       {Header(), RangeCfg(17), Sdr(3), Job(5, 17, 3), Job(6, 17, 3)},
       false,
       5,
       {{H, 0}, {RC, 17}, {SI, 3}, {AR, 6}}},
      {"unshared configuration goes, detected receiver stays",
       {Header(), RangeCfg(17), Sdr(3), Job(5, 17, 3)},
       false,
       5,
       {{H, 0}, {SI, 3}}},
      {"configured-only receiver goes with its last job",
       {Header(), RangeCfg(17), Sdr(4, false), Job(5, 17, 4)},
       false,
       5,
       {{H, 0}}},
      {"configured-only receiver used by another job stays",
       {Header(), RangeCfg(17), Sdr(4, false), Job(5, 17, 4), Job(6, 17, 4)},
       false,
       5,
       {{H, 0}, {RC, 17}, {SI, 4}, {AR, 6}}},
      {"two events of the job share one configuration: it goes once",
       {Header(), RangeCfg(17), Sdr(3), Job(5, 17, 3), EventCfg(40), JobEvent(50, 40, 5), JobEvent(51, 40, 5)},
       false,
       5,
       {{H, 0}, {SI, 3}}},
      {"an event of another job keeps the configuration",
       {Header(), RangeCfg(17), RangeCfg(18), Sdr(3), Job(5, 17, 3), Job(6, 18, 3), EventCfg(40), JobEvent(50, 40, 5),
        JobEvent(51, 40, 5), JobEvent(52, 40, 6)},
       false,
       5,
       {{H, 0}, {RC, 18}, {SI, 3}, {AR, 6}, {EC, 40}, {AE, 52}}},
      {"event alone: its configuration and configured-only receiver go",
       {Header(), Sdr(4, false), EventCfg(40), EventCfg(41), JobEvent(50, 40, 0, 4), JobEvent(51, 41, 0)},
       true,
       50,
       {{H, 0}, {EC, 41}, {AE, 51}}},
      {"unknown job changes nothing",
       {Header(), RangeCfg(17), Sdr(3), Job(5, 17, 3)},
       false,
       9,
       {{H, 0}, {RC, 17}, {SI, 3}, {AR, 5}}},
  };
  for (const StructCase &stCase : astCases)
  {
    ItemList clCfg = stCase.clStart;
    if (stCase.bEvent)
      DeviceItems::Raw_Delete_Event(clCfg, stCase.ulNr);
    else
      DeviceItems::Raw_Delete_Job(clCfg, stCase.ulNr);
    EXPECT_EQ(Keys(clCfg), stCase.clExpected) << stCase.pszName;
  }
}

TEST(DeviceItemsEdit, AddAndChangeJob)
{
  const ItemList clStart = {Header(), RangeCfg(17), Sdr(3), Sdr(4, false), Job(5, 17, 3)};
  ItemList clCfg = clStart;
  StructMonitorFileFormat stJob = Job(5, 17, 3);
  StructMonitorFileFormat stRecordCfg = RangeCfg(17);
  // The call still returns true, but the stored time stays 0. Here true means that the job is
  // accepted, not that something changed, unlike the result when a received record is merged.
  stJob.stAssignRecord.AddTime = 123; // not an operator's setting
  EXPECT_TRUE(DeviceItems::Raw_Add_Job(clCfg, stJob.stAssignRecord, stRecordCfg.stRecordCfg));
  EXPECT_EQ(clCfg[4].stAssignRecord.AddTime, 0) << "equal records change nothing";

  struct StructCase
  {
    const char *pszName;
    void (*fnChange)(StructMonitorAssignRecord &);
  };
  // Each setting is changed alone, with the configuration equal. If the comparison missed one of
  // them, the edit would be taken for an equal record and lost without a message.
  const StructCase astChanges[] = {
      {"attenuator", [](StructMonitorAssignRecord &a) { a.sAttenuator = 10; }},
      {"insertion loss", [](StructMonitorAssignRecord &a) { a.sLevelOffset = 150; }},
      {"schedule",
       [](StructMonitorAssignRecord &a)
       {
         a.ucRunType = AssignRunType_Periodic;
         a.tPeriod = 60000;
       }},
  };
  for (const StructCase &stCase : astChanges)
  {
    // Starts from the unchanged list, so that an earlier case's change cannot hide a missing one.
    clCfg = clStart;
    StructMonitorFileFormat stChanged = Job(5, 17, 3);
    stCase.fnChange(stChanged.stAssignRecord);
    EXPECT_TRUE(DeviceItems::Raw_Add_Job(clCfg, stChanged.stAssignRecord, stRecordCfg.stRecordCfg)) << stCase.pszName;
    EXPECT_TRUE(DeviceItems::Raw_Is_SameAssignment(clCfg[4].stAssignRecord, stChanged.stAssignRecord))
        << stCase.pszName << " is stored";
  }

  clCfg = clStart;
  const StructMonitorFileFormat stNewJob = Job(6, 18, 3);
  EXPECT_TRUE(DeviceItems::Raw_Add_Job(clCfg, stNewJob.stAssignRecord, RangeCfg(18).stRecordCfg));
  // Both new records are sorted into their groups, configuration 18 behind 17 and job 6 behind 5,
  // instead of being appended at the end.
  EXPECT_EQ(Keys(clCfg), (Keys_t{{H, 0}, {RC, 17}, {RC, 18}, {SI, 3}, {SI, 4}, {AR, 5}, {AR, 6}}));

  clCfg = clStart;
  EXPECT_FALSE(DeviceItems::Raw_Add_Job(clCfg, Job(6, 18, 4).stAssignRecord, RangeCfg(18).stRecordCfg))
      << "receiver not detected";
  // The job names configuration 18 but is handed 19. Storing the pair would leave a job without
  // its configuration.
  EXPECT_FALSE(DeviceItems::Raw_Add_Job(clCfg, Job(6, 18, 3).stAssignRecord, RangeCfg(19).stRecordCfg))
      << "numbers disagree";
  // A refused addition must leave no part of the pair behind, such as the configuration without
  // its job.
  EXPECT_EQ(Keys(clCfg), Keys(clStart));

  // Changing needs a job that exists, while adding also takes a new number.
  EXPECT_FALSE(DeviceItems::Raw_Change_Job(clCfg, Job(9, 17, 3).stAssignRecord, RangeCfg(17).stRecordCfg));
  StructMonitorFileFormat stWider = RangeCfg(17, RANGE_START, 110000000);
  EXPECT_TRUE(DeviceItems::Raw_Change_Job(clCfg, Job(5, 17, 3).stAssignRecord, stWider.stRecordCfg));
  // The configuration is overwritten in place at index 1, so its number and the job's reference to
  // it stay the same.
  EXPECT_EQ(clCfg[1].stRecordCfg.stRange.llFreqStop, 110000000);
}

TEST(DeviceItemsEdit, AddEventAndTemporaryItems)
{
  ItemList clCfg = {Header(), RangeCfg(17), Sdr(3), Sdr(4, false), Job(5, 17, 3)};
  const StructMonitorFileFormat stEventCfg = EventCfg(40);
  // The event names configuration 41 but comes with 40, so it is refused like a job whose numbers
  // disagree.
  EXPECT_FALSE(DeviceItems::Raw_Add_Event(clCfg, JobEvent(50, 41, 5).stAssignEvent, stEventCfg.stEventCfg));
  EXPECT_FALSE(DeviceItems::Raw_Add_Event(clCfg, JobEvent(50, 40, 5, 4).stAssignEvent, stEventCfg.stEventCfg))
      << "receiver not detected";
  EXPECT_FALSE(DeviceItems::Raw_Add_Event(clCfg, JobEvent(50, 40, 9).stAssignEvent, stEventCfg.stEventCfg))
      << "unknown job";
  EXPECT_TRUE(DeviceItems::Raw_Add_Event(clCfg, JobEvent(50, 40, 5, 3).stAssignEvent, stEventCfg.stEventCfg));
  // Adding the same event again is accepted but must not store it twice; the list below has one
  // event and one event configuration.
  EXPECT_TRUE(DeviceItems::Raw_Add_Event(clCfg, JobEvent(50, 40, 5, 3).stAssignEvent, stEventCfg.stEventCfg));
  EXPECT_EQ(Keys(clCfg), (Keys_t{{H, 0}, {RC, 17}, {SI, 3}, {SI, 4}, {AR, 5}, {EC, 40}, {AE, 50}}));

  // Appended directly at the end, out of the usual order of types. The removal has to find
  // temporary records by their number, wherever they stand.
  clCfg.append(RangeCfg(MONITOR_NR_TEMPORARY));
  clCfg.append(Job(MONITOR_NR_TEMPORARY, MONITOR_NR_TEMPORARY, 3));
  DeviceItems::Raw_Remove_TempItems(clCfg);
  EXPECT_EQ(Keys(clCfg), (Keys_t{{H, 0}, {RC, 17}, {SI, 3}, {SI, 4}, {AR, 5}, {EC, 40}, {AE, 50}}));
}

// ---- file segments ---------------------------------------------------------------------

TEST(FileSegments, CrcAndSizes)
{
  // The usual CRC-32 of "abc" is 0x352441C2, and this is its bitwise complement: the function
  // leaves out the final inversion. Both ends have to calculate it the same way.
  EXPECT_EQ(Record_Crc32("abc", 3), 0xCADBBE3Du);
  struct StructCase
  {
    qsizetype nSize;
    std::vector<quint16> clSizes;
  };
  // A segment holds up to 4096 bytes. 4097 bytes give a second segment of one byte, 8192 give
  // exactly two without an empty one behind them, and an empty file gives no segment at all.
  const StructCase astCases[] = {{1, {1}}, {4096, {4096}}, {4097, {4096, 1}}, {8192, {4096, 4096}}, {0, {}}};
  for (const StructCase &stCase : astCases)
  {
    QByteArray clData(stCase.nSize, Qt::Uninitialized);
    // The array is created without contents, so each byte has to be set. As 31 is odd, the pattern
    // runs through all 256 byte values before it repeats.
    for (qsizetype i = 0; i < clData.size(); ++i)
      clData[i] = char(i * 31 + 7);
    const auto clSegments = Raw_Build_File_Segments(MonitorFileType_DeviceConfig, clData);
    // Stops the test on a wrong count, because the loop below uses the index for the expected
    // sizes as well.
    ASSERT_EQ(clSegments.size(), stCase.clSizes.size()) << stCase.nSize;
    QByteArray clJoined;
    for (size_t i = 0; i < clSegments.size(); ++i)
    {
      const StructMonitorFile &stFile = clSegments[i]->stFile;
      EXPECT_EQ(stFile.usDataSize, stCase.clSizes[i]);
      EXPECT_EQ(stFile.usSegmentIndex, i);
      EXPECT_EQ(stFile.usSegmentCount, clSegments.size());
      // Each segment carries the CRC of the complete data, not of its own part, so the receiving
      // end can check the joined file against any of them.
      EXPECT_EQ(stFile.ulCrc, Record_Crc32(clData.constData(), size_t(clData.size()))) << "the whole file's CRC";
      // Only usDataSize bytes count. Of the last segment of 4097 bytes that is a single byte, and
      // the rest of its data area is not part of the file.
      clJoined.append(reinterpret_cast<const char *>(stFile.aucData), stFile.usDataSize);
    }
    EXPECT_EQ(clJoined, clData);
  }
}
} // namespace test_device_items_cpp
