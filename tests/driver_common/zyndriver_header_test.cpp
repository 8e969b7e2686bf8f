// The driver interface header: its C form and the helpers every caller shares
// (result texts, temperatures).
#include "ZynDriver.h"

#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace zyndriver_header_test_cpp
{

extern "C" size_t ZynDriverHeaderSizeAsC(void);

TEST(ZynDriverHeader, CAndCppSeeTheSameRecords)
{
  EXPECT_EQ(ZynDriverHeaderSizeAsC(),
            sizeof(StructZynSdrDevice) + sizeof(StructZynRecordCfg) + sizeof(StructZynRecordResult));
}

TEST(ZynDriverHeader, ResultCodesHaveTheTextsCallersShow)
{
  const struct
  {
    int32_t iCode;
    const char *pszText;
  } aCases[] = {
      {ZynDriver_Ok, ""},
      {ZynDriver_GeneralError, "General error"},
      {ZynDriver_VersionNotSupported, "Version of structur (or API level by InitZynDriver) is not supported"},
      {ZynDriver_NotSupported, "Function is not supported by driver"},
      {ZynDriver_UnknownRecordHandle, "Record handle is unknown"},
      {ZynDriver_UnknownDriverHandle, "Driver handle is unknown"},
      {ZynDriver_NoThread, "No memory can not start thread...."},
      {ZynDriver_RecordRunning, "Record already running"},
      {ZynDriver_RecordFailed, "Can not open/start record/interrupted record"},
      {ZynDriver_InvalidArgument, "Unknown error code"},
      {ZynDriver_DeviceIncompatible, "Unknown error code"},
      {ZynDriver_NoResponse, "Unknown error code"},
      {1, "Unknown error code"},
      {-12, "Unknown error code"},
  };
  for (const auto &stCase : aCases)
    EXPECT_STREQ(ZynDriverErrorText(stCase.iCode), stCase.pszText) << "code " << stCase.iCode;
}

TEST(ZynDriverHeader, TemperatureBecomesWholeDegreesWithMinus128ForNone)
{
  const struct
  {
    int16_t sTenths;
    int iDegrees;
  } aCases[] = {
      {ZYN_TEMPERATURE_NONE, -128},
      {ZYN_TEMPERATURE_NONE_ALT, -128},
      {0, 0},
      {9, 0},
      {-9, 0},
      {455, 45},
      {-455, -45}, // truncated toward zero
      {1279, 127},
      {1280, 127},
      {5000, 127},
      {-1279, -127},
      {-1285, -127},
      {-32767, -127}, // never mistaken for "none"
  };
  for (const auto &stCase : aCases)
    EXPECT_EQ(int(ZynDriverTemperatureDegrees(stCase.sTenths)), stCase.iDegrees) << "tenths " << stCase.sTenths;
}
} // namespace zyndriver_header_test_cpp
