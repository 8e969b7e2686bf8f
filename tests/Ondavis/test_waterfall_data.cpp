// The waterfall image: rows on the 100 ms grid, moving down with time, gap
// filling, restarts, the level-to-palette mapping and the palette itself.
#include "WaterFallData.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_waterfall_data_cpp
{

namespace
{
// Ten one-byte pixels need 12 bytes per row, since rows here begin on 4-byte boundaries. A width
// that is not a multiple of 4 keeps stride and width apart, so mixing them up makes a test fail.
constexpr quint32 Width = 10; // stride 12
// In milliseconds and a multiple of 100, so T0 itself is a row time and the tests can expect it
// back unrounded.
constexpr qint64 T0 = 1700000000000;

// The check is EXPECT rather than ASSERT because gtest allows ASSERT only in functions returning
// void. A failed Configure is therefore reported, but the caller still gets the object.
std::unique_ptr<StructWaterFallData> NewWaterFall()
{
  auto pWaterFall = std::make_unique<StructWaterFallData>();
  EXPECT_TRUE(pWaterFall->Configure(42, 1, 0, 99900000, 100100000, Width));
  return pWaterFall;
}

std::vector<float> Flat(float fLevel)
{
  return std::vector<float>(Width, fLevel);
}

// Rows lie ulStride bytes apart, not ulWidth: row 2 starts at byte 24, not 20. The cast comes
// before the multiplication so that the offset is computed in size_t.
const quint8 *Row(const StructWaterFallData &stWaterFall, quint32 ulRow)
{
  return stWaterFall.pucBuffer + size_t(ulRow) * stWaterFall.ulStride;
}

// Compares only the ulWidth visible pixels; the padding bytes up to the stride may hold anything.
// Index 0 stands for a blank row in these tests.
bool RowIs(const StructWaterFallData &stWaterFall, quint32 ulRow, quint8 ucIndex)
{
  for (quint32 i = 0; i < stWaterFall.ulWidth; ++i)
    if (Row(stWaterFall, ulRow)[i] != ucIndex)
      return false;
  return true;
}

TEST(WaterFallData, ConfigureAllocatesAnImageOnTheBuffer)
{
  auto pWaterFall = std::make_unique<StructWaterFallData>();
  EXPECT_EQ(pWaterFall->pclImage, nullptr);
  // The scale is set before any Configure: 256 palette steps over the default 60 dB, from -110 to
  // -50.
  EXPECT_FLOAT_EQ(pWaterFall->fScale, 256.0f / 60.0f);
  ASSERT_TRUE(pWaterFall->Configure(42, 1, 0, 99900000, 100100000, Width));
  EXPECT_EQ(pWaterFall->ulRows, 600u);
  EXPECT_EQ(pWaterFall->ulStride, 12u);
  EXPECT_EQ(pWaterFall->ulBufferLength, 12u * 600u);
  ASSERT_NE(pWaterFall->pclImage, nullptr);
  const QImage &clImage = *pWaterFall->pclImage;
  EXPECT_EQ(clImage.format(), QImage::Format_Indexed8);
  EXPECT_EQ(clImage.width(), int(Width));
  EXPECT_EQ(clImage.height(), 600);
  EXPECT_EQ(clImage.constBits(), pWaterFall->pucBuffer) << "drawn on the buffer, never copied";
  EXPECT_EQ(clImage.colorTable(), pWaterFall->clColorTable);

  // A new row shows in the image at once.
  ASSERT_TRUE(pWaterFall->AddRow(T0, Flat(-80.0f).data(), 0, 0));
  // -80 is 30 dB above the minimum, and 30 * 256 / 60 = 128. clImage was bound before AddRow, so
  // the new value can only come through the shared buffer.
  EXPECT_EQ(clImage.pixelIndex(3, 0), 128);

  // The same spectra again keep the image; another receiver clears it; another
  // width makes a new one.
  const quint32 ulCounter = pWaterFall->ulChangeCounter;
  EXPECT_TRUE(pWaterFall->Configure(42, 1, 0, 99900000, 100100000, Width));
  EXPECT_EQ(pWaterFall->ulChangeCounter, ulCounter);
  EXPECT_EQ(pWaterFall->ulRowsFilled, 1u);
  const quint8 *pucBuffer = pWaterFall->pucBuffer;
  EXPECT_TRUE(pWaterFall->Configure(43, 1, 0, 99900000, 100100000, Width));
  // The width is unchanged, so the same allocation is cleared and used again, and the clearing
  // counts as one change.
  EXPECT_EQ(pWaterFall->pucBuffer, pucBuffer);
  EXPECT_EQ(pWaterFall->ulRowsFilled, 0u);
  EXPECT_TRUE(RowIs(*pWaterFall, 0, 0));
  EXPECT_EQ(pWaterFall->ulChangeCounter, ulCounter + 1);
  // From here the image is read through pclImage again, because the reference clImage belongs to
  // the image of the former width. 4096 is a multiple of 4, so the stride equals the width.
  EXPECT_TRUE(pWaterFall->Configure(43, 1, 0, 99900000, 100100000, 4096));
  EXPECT_EQ(pWaterFall->pclImage->width(), 4096);
  EXPECT_EQ(pWaterFall->ulStride, 4096u);
}

// A QImage copy shares its pixels instead of duplicating them, so the pixel memory has to stay
// valid after Release until the last copy is gone. Release clears the waterfall's own pointers but
// keeps ulRows, and AddRow then refuses.
TEST(WaterFallData, ACopyOfTheImageOutlivesTheWaterfall)
{
  auto pWaterFall = NewWaterFall();
  ASSERT_TRUE(pWaterFall->AddRow(T0, Flat(-50.0f).data(), 0, 0));
  const QImage clCopy = *pWaterFall->pclImage;
  pWaterFall->Release();
  EXPECT_EQ(pWaterFall->pclImage, nullptr);
  EXPECT_EQ(pWaterFall->pucBuffer, nullptr);
  EXPECT_EQ(pWaterFall->ulRows, 600u);
  EXPECT_EQ(clCopy.pixelIndex(0, 0), 255);
  EXPECT_FALSE(pWaterFall->AddRow(T0, Flat(-50.0f).data(), 0, 0));
}

TEST(WaterFallData, RowTimesLieOnThe100MsGrid)
{
  struct StructCase
  {
    qint64 tTime;
    qint64 tRow;
  };
  // Times round to the nearest 100 ms with the half going up: 1049 gives 1000, 1050 gives 1100.
  const StructCase astCases[] = {{1049, 1000}, {1050, 1100}, {1000, 1000}, {1099, 1100}, {T0 + 51, T0 + 100}};
  for (const StructCase &stCase : astCases)
  {
    auto pWaterFall = NewWaterFall();
    ASSERT_TRUE(pWaterFall->AddRow(stCase.tTime, Flat(-80.0f).data(), 0, 0));
    EXPECT_EQ(pWaterFall->ptRowTime[0], stCase.tRow) << stCase.tTime;
  }
}

// T0 + 40 rounds back to T0, so the second spectrum overwrites row 0 and nothing moves down; row 1
// keeps the time 0 of an unused row.
TEST(WaterFallData, TwoSpectraInOneSlotLeaveTheLaterOne)
{
  auto pWaterFall = NewWaterFall();
  ASSERT_TRUE(pWaterFall->AddRow(T0, Flat(-100.0f).data(), 4, 0));
  ASSERT_TRUE(pWaterFall->AddRow(T0 + 40, Flat(-40.0f).data(), 4, 0));
  EXPECT_EQ(pWaterFall->ulRowsFilled, 1u);
  EXPECT_TRUE(RowIs(*pWaterFall, 0, 255));
  EXPECT_EQ(pWaterFall->ptRowTime[1], 0);
}

// Spectra 1000 ms apart lie 10 rows apart, leaving 9 rows between them, which is within the limit
// of 13. The gap takes the older spectrum's level, so rows 1 to 9 match row 10, and rows 11 to 19
// match row 20.
TEST(WaterFallData, PausesWithinTheGapLimitAreFilled)
{
  auto pWaterFall = NewWaterFall();
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(pWaterFall->AddRow(T0 + 1000 * i, Flat(-100.0f + 10.0f * float(i)).data(), 13, 0));
  EXPECT_EQ(pWaterFall->ulRowsFilled, 21u);
  EXPECT_EQ(pWaterFall->ptRowTime[0], T0 + 2000);
  EXPECT_EQ(pWaterFall->ptRowTime[10], T0 + 1000);
  EXPECT_EQ(pWaterFall->ptRowTime[20], T0);
  const quint8 ucOldest = pWaterFall->PaletteIndex(-100.0f);
  const quint8 ucMiddle = pWaterFall->PaletteIndex(-90.0f);
  for (quint32 ulRow = 1; ulRow <= 10; ++ulRow)
    EXPECT_TRUE(RowIs(*pWaterFall, ulRow, ucMiddle)) << "row " << ulRow;
  for (quint32 ulRow = 11; ulRow <= 20; ++ulRow)
    EXPECT_TRUE(RowIs(*pWaterFall, ulRow, ucOldest)) << "row " << ulRow;
  // Filling happens only between two spectra; below the oldest one the image stays blank.
  EXPECT_TRUE(RowIs(*pWaterFall, 21, 0));
}

// 3000 ms is 30 rows, beyond the limit of 13. The older row moves down to row 30, its copies take
// rows 21 to 29, and rows 1 to 20 stay blank to show the pause.
TEST(WaterFallData, ALongerPauseKeepsNineCopiesNextToTheOlderRow)
{
  auto pWaterFall = NewWaterFall();
  ASSERT_TRUE(pWaterFall->AddRow(T0, Flat(-60.0f).data(), 13, 0));
  ASSERT_TRUE(pWaterFall->AddRow(T0 + 3000, Flat(-100.0f).data(), 13, 0));
  const quint8 ucOlder = pWaterFall->PaletteIndex(-60.0f);
  EXPECT_EQ(pWaterFall->ptRowTime[30], T0);
  EXPECT_TRUE(RowIs(*pWaterFall, 30, ucOlder));
  for (quint32 ulRow = 21; ulRow <= 29; ++ulRow)
  {
    EXPECT_TRUE(RowIs(*pWaterFall, ulRow, ucOlder)) << "row " << ulRow;
    // A copy carries the time 0, which tells it from a row that was really received.
    EXPECT_EQ(pWaterFall->ptRowTime[ulRow], 0) << "row " << ulRow;
  }
  for (quint32 ulRow = 1; ulRow <= 20; ++ulRow)
    EXPECT_TRUE(RowIs(*pWaterFall, ulRow, 0)) << "row " << ulRow;
  EXPECT_TRUE(RowIs(*pWaterFall, 0, pWaterFall->PaletteIndex(-100.0f)));
  // The count is the extent down to the oldest row, blank rows included: rows 0 to 30.
  EXPECT_EQ(pWaterFall->ulRowsFilled, 31u);
}

// With a limit of 0 even a short pause is left blank: 500 ms moves the older row to row 5 and
// leaves rows 1 to 4 empty.
TEST(WaterFallData, WithoutAGapLimitPausesStayEmpty)
{
  auto pWaterFall = NewWaterFall();
  ASSERT_TRUE(pWaterFall->AddRow(T0, Flat(-60.0f).data(), 0, 0));
  ASSERT_TRUE(pWaterFall->AddRow(T0 + 500, Flat(-60.0f).data(), 0, 0));
  for (quint32 ulRow = 1; ulRow <= 4; ++ulRow)
    EXPECT_TRUE(RowIs(*pWaterFall, ulRow, 0)) << "row " << ulRow;
  EXPECT_FALSE(RowIs(*pWaterFall, 5, 0));
}

TEST(WaterFallData, SpectraOutsideTheImageRestartIt)
{
  struct StructCase
  {
    const char *pszWhat;
    qint64 tNext;
  };
  // Time must not run backwards, even by a single row that would still fit in the image. Going
  // forward, 60000 ms is 600 rows, which pushes out everything that was there. In each case AddRow
  // still succeeds and the spectrum becomes the only row.
  const StructCase astCases[] = {
      {"100 ms older than the newest row", T0 + 2000 - 100},
      {"older than the oldest row", T0 - 1000},
      {"the whole history later", T0 + 2000 + 60000},
  };
  for (const StructCase &stCase : astCases)
  {
    auto pWaterFall = NewWaterFall();
    ASSERT_TRUE(pWaterFall->AddRow(T0, Flat(-60.0f).data(), 13, 0));
    ASSERT_TRUE(pWaterFall->AddRow(T0 + 2000, Flat(-60.0f).data(), 13, 0));
    ASSERT_TRUE(pWaterFall->AddRow(stCase.tNext, Flat(-70.0f).data(), 13, 0));
    EXPECT_EQ(pWaterFall->ulRowsFilled, 1u) << stCase.pszWhat;
    EXPECT_EQ(pWaterFall->ptRowTime[0], stCase.tNext) << stCase.pszWhat;
    EXPECT_EQ(pWaterFall->ptRowTime[20], 0) << stCase.pszWhat;
    for (quint32 ulRow = 1; ulRow < pWaterFall->ulRows; ++ulRow)
      ASSERT_TRUE(RowIs(*pWaterFall, ulRow, 0)) << stCase.pszWhat << ", row " << ulRow;
  }
}

TEST(WaterFallData, OldRowsFallOffTheBottom)
{
  auto pWaterFall = NewWaterFall();
  for (int i = 0; i < 700; ++i)
    ASSERT_TRUE(pWaterFall->AddRow(T0 + 100 * i, Flat(-60.0f).data(), 4, 0));
  EXPECT_EQ(pWaterFall->ulRowsFilled, 600u);
  EXPECT_EQ(pWaterFall->ptRowTime[0], T0 + 69900);
  // Row 599 is 599 * 100 ms older than the newest: 69900 - 59900 = 10000. The first 100 spectra
  // are gone.
  EXPECT_EQ(pWaterFall->ptRowTime[599], T0 + 10000);
}

TEST(WaterFallData, LevelsMapOntoThePalette)
{
  auto pWaterFall = NewWaterFall();
  struct StructCase
  {
    float fLevel;
    int iIndex;
  };
  // The index is cut off, not rounded: -100 gives 10 * 256 / 60 = 42.67, so 42. The maximum itself
  // would give 256 and is held at 255; levels below the minimum give 0.
  const StructCase astCases[] = {{-110.0f, 0},  {-200.0f, 0}, {-50.0f, 255},  {0.0f, 255},
                                 {-80.0f, 128}, {-109.9f, 0}, {-50.01f, 255}, {-100.0f, 42}};
  for (const StructCase &stCase : astCases)
    EXPECT_EQ(pWaterFall->PaletteIndex(stCase.fLevel), stCase.iIndex) << stCase.fLevel;
  // NaN fails every ordered comparison, so a plain clamp can let it through to an undefined
  // integer conversion; it has to end at index 0.
  EXPECT_EQ(pWaterFall->PaletteIndex(NAN), 0);
}

// The buffer holds palette indexes, not levels, so rows drawn under the old range would show wrong
// colours under the new one and are dropped. Setting the same range again must not cost the
// history.
TEST(WaterFallData, ChangingTheLevelRangeClearsTheImage)
{
  auto pWaterFall = NewWaterFall();
  ASSERT_TRUE(pWaterFall->AddRow(T0, Flat(-80.0f).data(), 4, 0));
  pWaterFall->SetLevelRange(-110.0f, -50.0f);
  EXPECT_EQ(pWaterFall->ulRowsFilled, 1u) << "the same range changes nothing";
  const quint32 ulCounter = pWaterFall->ulChangeCounter;
  pWaterFall->SetLevelRange(-100.0f, -60.0f);
  EXPECT_EQ(pWaterFall->ulRowsFilled, 0u);
  EXPECT_EQ(pWaterFall->ptRowTime[0], 0);
  EXPECT_TRUE(RowIs(*pWaterFall, 0, 0));
  // Unlike clearing by Configure, this clearing does not advance the counter, so the counter alone
  // does not reveal it.
  EXPECT_EQ(pWaterFall->ulChangeCounter, ulCounter);
  EXPECT_FLOAT_EQ(pWaterFall->fScale, 6.4f);
  EXPECT_EQ(pWaterFall->PaletteIndex(-100.0f), 0);
  EXPECT_EQ(pWaterFall->PaletteIndex(-60.0f), 255);
}

// A maximum at or below the minimum is moved to 1 dB above it, which keeps the scale finite and
// positive. Then -69.5 gives 0.5 * 256 = 128.
TEST(WaterFallData, AnEmptyLevelRangeKeepsOneDecibel)
{
  auto pWaterFall = NewWaterFall();
  for (float fMaximum : {-70.0f, -75.0f})
  {
    pWaterFall->SetLevelRange(-70.0f, fMaximum);
    EXPECT_FLOAT_EQ(pWaterFall->fLevelMin, -70.0f);
    EXPECT_FLOAT_EQ(pWaterFall->fLevelMax, -69.0f);
    EXPECT_FLOAT_EQ(pWaterFall->fScale, 256.0f);
    EXPECT_EQ(pWaterFall->PaletteIndex(-69.5f), 128);
  }
}

// The last argument of AddRow is the mode bit. Without the clearing, the first row would sit at
// row 5 with the gap above it filled, as 500 ms is within the limit.
TEST(WaterFallData, AModeChangeClearsTheImageFirst)
{
  auto pWaterFall = NewWaterFall();
  ASSERT_TRUE(pWaterFall->AddRow(T0, Flat(-80.0f).data(), 13, 0));
  ASSERT_TRUE(pWaterFall->AddRow(T0 + 500, Flat(-80.0f).data(), 13, 1));
  EXPECT_EQ(pWaterFall->ucModeBit, 1);
  EXPECT_EQ(pWaterFall->ulRowsFilled, 1u);
  EXPECT_EQ(pWaterFall->ptRowTime[0], T0 + 500);
  EXPECT_EQ(pWaterFall->ptRowTime[5], 0);
  EXPECT_TRUE(RowIs(*pWaterFall, 5, 0));
}

TEST(WaterFallData, PrefilledRowsGoWithTheNextRow)
{
  auto pWaterFall = NewWaterFall();
  ASSERT_TRUE(pWaterFall->AddRow(T0, Flat(-60.0f).data(), 13, 0));
  pWaterFall->Prefill();
  // Nothing older within reach: five copies.
  EXPECT_EQ(pWaterFall->ulPrefilledRows, 5u);
  EXPECT_EQ(pWaterFall->ulPrefilledBytes, 5u * pWaterFall->ulStride);
  for (quint32 ulRow = 1; ulRow <= 5; ++ulRow)
    EXPECT_FALSE(RowIs(*pWaterFall, ulRow, 0)) << "row " << ulRow;
  EXPECT_TRUE(RowIs(*pWaterFall, 6, 0));

  // The prefilled copies are removed before the image moves down. Otherwise they would travel
  // along and show in rows 2 to 6 as if they were older data.
  ASSERT_TRUE(pWaterFall->AddRow(T0 + 100, Flat(-60.0f).data(), 13, 0));
  EXPECT_EQ(pWaterFall->ulPrefilledBytes, 0u);
  EXPECT_FALSE(RowIs(*pWaterFall, 0, 0));
  EXPECT_FALSE(RowIs(*pWaterFall, 1, 0)) << "the older row, moved down";
  for (quint32 ulRow = 2; ulRow <= 7; ++ulRow)
    EXPECT_TRUE(RowIs(*pWaterFall, ulRow, 0)) << "row " << ulRow;

  // Older data three rows down: the gap between is filled, no further.
  ASSERT_TRUE(pWaterFall->AddRow(T0 + 400, Flat(-60.0f).data(), 0, 0));
  // Prefill takes no limit of its own; it follows the one given to the latest AddRow, here 0.
  pWaterFall->Prefill();
  EXPECT_EQ(pWaterFall->ulPrefilledRows, 0u) << "without a gap limit nothing is prefilled";
  ASSERT_TRUE(pWaterFall->AddRow(T0 + 700, Flat(-60.0f).data(), 13, 0));
  pWaterFall->Prefill();
  // The row of T0 + 400 now lies at row 3, so only rows 1 and 2 are prefilled instead of five.
  EXPECT_EQ(pWaterFall->ulPrefilledRows, 2u);
}

TEST(WaterFallData, WithoutAnImageNothingIsDrawn)
{
  struct StructCase
  {
    const char *pszWhat;
    quint64 ullFirst;
    quint64 ullLast;
    quint32 ulWidth;
  };
  const StructCase astCases[] = {
      {"no width", 99900000, 100100000, 0},
      {"last equals first", 100000000, 100000000, Width},
      {"last below first", 100100000, 99900000, Width},
  };
  for (const StructCase &stCase : astCases)
  {
    // Starting from a working waterfall shows that a refused Configure also drops the image
    // already there, rather than leaving the old one in use.
    auto pWaterFall = NewWaterFall();
    EXPECT_FALSE(pWaterFall->Configure(42, 1, 0, stCase.ullFirst, stCase.ullLast, stCase.ulWidth)) << stCase.pszWhat;
    EXPECT_EQ(pWaterFall->pclImage, nullptr) << stCase.pszWhat;
    const quint32 ulCounter = pWaterFall->ulChangeCounter;
    EXPECT_FALSE(pWaterFall->AddRow(T0, Flat(-60.0f).data(), 13, 0)) << stCase.pszWhat;
    EXPECT_EQ(pWaterFall->ulChangeCounter, ulCounter) << stCase.pszWhat;
  }
}

TEST(WaterFallData, ThePaletteRunsThroughTheSixKeys)
{
  const QList<QRgb> clPalette = WaterFall_DefaultPalette();
  ASSERT_EQ(clPalette.size(), 256);
  struct StructCase
  {
    int iIndex;
    QRgb ulColor;
  };
  // Colours run linearly between keys and round to the nearest value. Index 22 is 21 steps into
  // the 43 from index 1 to 44, where blue rises from 51 to 143. The last key would lie at index
  // 256, one past the end, so index 255 comes out as 76 and not 0x4A, which is 74.
  const StructCase astCases[] = {
      {0, qRgba(0, 0, 0, 0)},
      {1, qRgb(0x00, 0x00, 0x33)},
      {44, qRgb(0x00, 0x00, 0x8F)},
      {90, qRgb(0xFB, 0xFD, 0xFD)},
      {115, qRgb(0xFF, 0xFF, 0x00)},
      {162, qRgb(0xFE, 0x00, 0x00)},
      // 51 + 21 * 92 / 43 = 95.93
      {22, qRgb(0x00, 0x00, 96)},
      // The last step towards #4A0000: 254 - 93 * 180 / 94 = 75.9
      {255, qRgb(76, 0x00, 0x00)},
  };
  for (const StructCase &stCase : astCases)
    EXPECT_EQ(clPalette[stCase.iIndex], stCase.ulColor) << stCase.iIndex;
  // Only entry 0 is transparent, so blank rows and levels at the bottom of the range let the
  // background through.
  for (int i = 1; i < 256; ++i)
    EXPECT_EQ(qAlpha(clPalette[i]), 255) << i;
  EXPECT_EQ(StructWaterFallData().clColorTable, clPalette);
}

// The counter wraps from 0x7FFFFFFF to 0, never setting the top bit. Compare it for being
// different, not for being greater.
TEST(WaterFallData, TheChangeCounterKeeps31Bits)
{
  auto pWaterFall = NewWaterFall();
  pWaterFall->ulChangeCounter = 0x7FFFFFFF;
  ASSERT_TRUE(pWaterFall->AddRow(T0, Flat(-60.0f).data(), 0, 0));
  EXPECT_EQ(pWaterFall->ulChangeCounter, 0u);
}
} // namespace
} // namespace test_waterfall_data_cpp
