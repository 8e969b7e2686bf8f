// Binding librtlsdr by name: every required function or nothing; the two
// address functions only when the library has both.
#include "RtlSdrLibrary.h"

#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace BindingTest_cpp
{

namespace
{
TEST(RtlSdrBinding, ALibraryWithoutAllRequiredFunctionsIsRefusedAndLeavesNothingBound)
{
  const QString clstrError = RtlSdr_Bind(ONDAVIS_RTLSDR_INCOMPLETE);
  EXPECT_TRUE(clstrError.contains(QLatin1String("does not contain needed functions"))) << qPrintable(clstrError);
  EXPECT_FALSE(RtlSdr_IsBound());
  EXPECT_EQ(RtlSdr().pfn_rtlsdr_read_async, nullptr);
  uint32_t ulAddress = 0;
  EXPECT_NE(RtlSdr_DeviceAddress(0, ulAddress), 0);
  EXPECT_FALSE(RtlSdr_Bind("/nonexistent/librtlsdr.so.0").isEmpty());
  EXPECT_FALSE(RtlSdr_IsBound());
}

TEST(RtlSdrBinding, TheAddressFunctionsAreOptional)
{
  struct
  {
    const char *pszPath;
    bool bAddress;
  } const astCases[] = {{ONDAVIS_RTLSDR_DEBIAN, false}, {ONDAVIS_RTLSDR_ADDRESS, true}};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszPath);
    ASSERT_TRUE(RtlSdr_Bind(stCase.pszPath).isEmpty());
    EXPECT_TRUE(RtlSdr_IsBound());
    EXPECT_NE(RtlSdr().pfn_rtlsdr_read_sync, nullptr);
    EXPECT_EQ(RtlSdr().pfn_rtlsdr_get_device_address != nullptr, stCase.bAddress);
    EXPECT_EQ(RtlSdr().pfn_rtlsdr_get_device_index != nullptr, stCase.bAddress);
    RtlSdr_Unbind();
    EXPECT_FALSE(RtlSdr_IsBound());
  }
}
} // namespace
} // namespace BindingTest_cpp
