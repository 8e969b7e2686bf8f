// Binding libairspy: all 27 functions or none.
#include "AirspyApi.h"

#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_airspy_api_cpp
{

namespace
{
TEST(AirspyApi, MissingLibraryOrFunctionsBindNothing)
{
  EXPECT_EQ(Raw_LoadLibrary("libairspy-not-here.so.0"),
            QStringLiteral("OndavisDriver_AirSpy: Can not load 'airspy.dll/.so'"));
  EXPECT_EQ(AirspyApi().pModule, nullptr);
  // A library without the 27 names (the C library has none of them).
  EXPECT_EQ(Raw_LoadLibrary("libc.so.6"),
            QStringLiteral("OndavisDriver_AirSpy: Error 'airspy.dll/.so' does not contain needed functions."));
  EXPECT_EQ(AirspyApi().pModule, nullptr);
  EXPECT_EQ(AirspyApi().airspy_list_devices, nullptr);
}

TEST(AirspyApi, DebiansLibraryHasAllTwentySevenFunctions)
{
  ASSERT_EQ(Raw_LoadLibrary(), QString());
  const StructAirspyApi &stApi = AirspyApi();
  EXPECT_NE(stApi.pModule, nullptr);
#define AIRSPY_API_CHECK(name) EXPECT_NE(reinterpret_cast<const void *>(stApi.name), nullptr) << #name;
  AIRSPY_API_FUNCTIONS(AIRSPY_API_CHECK)
#undef AIRSPY_API_CHECK
  EXPECT_EQ(Raw_LoadLibrary(), QString()) << "bound already";
  Raw_FreeLibrary();
  EXPECT_EQ(AirspyApi().pModule, nullptr);
  EXPECT_EQ(AirspyApi().airspy_board_id_name, nullptr);
}
} // namespace
} // namespace test_airspy_api_cpp
