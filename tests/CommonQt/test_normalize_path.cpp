/*
 * Checks that NormalizePath rewrites a path in place to one spelling per file. A table of input
 * and expected pairs runs through one parameterised test, and a separate test covers the length
 * limit. The expected results treat only the forward slash as a separator and keep letter case.
 */
#include "NormalizePath.h"

#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_normalize_path_cpp
{

namespace
{
struct NormalizeCase
{
  // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char *pcName;
  QString clstrIn;
  QString clstrOut;
};

class NormalizePathTest : public ::testing::TestWithParam<NormalizeCase>
{
};

TEST_P(NormalizePathTest, GivesOneFormPerFile)
{
  QString clstrPath = GetParam().clstrIn;
  NormalizePath(clstrPath);
  EXPECT_EQ(clstrPath, GetParam().clstrOut);
}

// Leading blanks go only when an absolute path follows: " \t/data//x.mf" loses them, while "
// x.mf" keeps them as part of the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizePathTest,
    ::testing::Values(
        NormalizeCase{"Empty", QString(), QString()},
        NormalizeCase{"BlanksOnly", QStringLiteral(" \t "), QStringLiteral(" \t ")},
        NormalizeCase{"DoubledSeparators", QStringLiteral("/data//files///x.mf"), QStringLiteral("/data/files/x.mf")},
        NormalizeCase{"DoubleSlashStartIsNoShareHere", QStringLiteral("//server/share/a.mf"),
                      QStringLiteral("/server/share/a.mf")},
        NormalizeCase{"DotParts", QStringLiteral("/data/./old/../x.mf"), QStringLiteral("/data/x.mf")},
        NormalizeCase{"TrailingSeparator", QStringLiteral("/data/files/"), QStringLiteral("/data/files")},
        NormalizeCase{"BlanksBeforeAbsolutePath", QStringLiteral(" \t/data//x.mf"), QStringLiteral("/data/x.mf")},
        NormalizeCase{"BlanksBeforeFileNameStay", QStringLiteral("  x.mf"), QStringLiteral("  x.mf")},
        NormalizeCase{"CaseKept", QStringLiteral("/Data/X.MF"), QStringLiteral("/Data/X.MF")},
        NormalizeCase{"BackslashIsAFileNameCharacter", QStringLiteral("/data/a\\b.mf"),
                      QStringLiteral("/data/a\\b.mf")},
        NormalizeCase{"Relative", QStringLiteral("data//x.mf"), QStringLiteral("data/x.mf")}),
    [](const ::testing::TestParamInfo<NormalizeCase> &clInfo) { return std::string(clInfo.param.pcName); });

TEST(NormalizePath, CutsOverlongPathsTo520Characters)
{
  // One slash and 599 letters make 600 characters; the cut takes the last 80 and leaves the start
  // intact.
  QString clstrPath = QLatin1Char('/') + QString(599, QLatin1Char('a'));
  NormalizePath(clstrPath);
  EXPECT_EQ(clstrPath, QLatin1Char('/') + QString(519, QLatin1Char('a')));
}
} // namespace
} // namespace test_normalize_path_cpp
