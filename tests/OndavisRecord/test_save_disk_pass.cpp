// The disk pass's rule as numbers: the fewest oldest files that bring the
// free space above the limit, or none when all of them cannot; and the hours
// hourly files hold.
#include "SaveDiskPass.h"

#include <gtest/gtest.h>
#include <limits>

// This file's own names: test programs compile several test files as one unit.
namespace test_save_disk_pass_cpp
{

TEST(SaveDiskPassPlan, FewestOldestFilesOrNoneOverTheWholeRangeOfLimits)
{
  constexpr qint64 Max = std::numeric_limits<qint64>::max();
  const std::vector<qint64> clFiles = {100, 200, 300, 400}; // oldest first, 1000 in all
  const struct
  {
    const char *pszName;
    qint64 llFree;
    qint64 llLimit;
    std::vector<qint64> clBytes;
    bool bDue;
    bool bReachable;
    size_t nDelete;
    qint64 llShortfall;
  } astCases[] = {
      {"no limit", 0, 0, clFiles, false, true, 0, 0},
      {"below the free space", 500, 499, clFiles, false, true, 0, 0},
      {"at the free space: the free space must exceed it", 500, 500, clFiles, true, true, 1, 0},
      {"one file reaches it", 500, 599, clFiles, true, true, 1, 0},
      {"the first file ends exactly on it", 500, 600, clFiles, true, true, 2, 0},
      {"between the free space and free space plus all", 500, 1250, clFiles, true, true, 4, 0},
      {"free space plus all ends exactly on it: a byte is missing", 500, 1500, clFiles, true, false, 0, 1},
      {"above free space plus all", 500, 1501, clFiles, true, false, 0, 2},
      {"far above", 500, Max, clFiles, true, false, 0, Max - 1499},
      {"no file to delete", 500, 501, {}, true, false, 0, 2},
      {"a file that frees nothing (another name links it)", 500, 550, {0, 100}, true, true, 2, 0},
      {"free space the volume could not tell counts as none", -1, 50, {100}, true, true, 1, 0},
      {"sizes that add beyond 64 bits", 0, Max - 1, {Max, Max}, true, true, 1, 0},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const SaveDiskPass::StructPlan stPlan = SaveDiskPass::Raw_Plan(stCase.llFree, stCase.llLimit, stCase.clBytes);
    EXPECT_EQ(stPlan.bDue, stCase.bDue);
    EXPECT_EQ(stPlan.bReachable, stCase.bReachable);
    EXPECT_EQ(stPlan.nDelete, stCase.nDelete);
    EXPECT_EQ(stPlan.llShortfall, stCase.llShortfall);
  }
}

TEST(SaveDiskPassPlan, HoursHeldCountEachHourOfAStampOnce)
{
  const auto fnAt = [](int iDay, int iHour, int iMinute, const QTimeZone &clZone = QTimeZone::utc())
  { return QDateTime(QDate(2026, 3, iDay), QTime(iHour, iMinute), clZone); };
  const QTimeZone clIndia(QByteArrayLiteral("Asia/Kolkata"));
  const struct
  {
    const char *pszName;
    std::vector<QDateTime> clTimes;
    int iHours;
  } astCases[] = {
      {"none", {}, 0},
      // Six hourly files across six days hold six hours, not the 142 between them.
      {"six hours of six days",
       {fnAt(1, 6, 0), fnAt(2, 6, 0), fnAt(3, 6, 0), fnAt(4, 6, 0), fnAt(5, 6, 0), fnAt(7, 4, 0)},
       6},
      {"a start within the hour and a second file of it", {fnAt(1, 14, 37), fnAt(1, 14, 50), fnAt(1, 15, 0)}, 2},
      {"the same hour of two days", {fnAt(1, 23, 0), fnAt(2, 23, 0)}, 2},
      // The hours are those of the names' zone, whose hours need not fall on
      // whole UTC hours.
      {"a zone half an hour off UTC", {fnAt(1, 14, 0, clIndia), fnAt(1, 14, 45, clIndia)}, 1},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    EXPECT_EQ(SaveDiskPass::Raw_Hours_Held(stCase.clTimes), stCase.iHours);
  }
}
} // namespace test_save_disk_pass_cpp
