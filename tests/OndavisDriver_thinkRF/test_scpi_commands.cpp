// The SCPI vocabulary of the ThinkRF driver: command texts per model, reply
// parsers, identity check and the tuning of a sweep step.
#include "ScpiCommands.h"

#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_scpi_commands_cpp
{

namespace
{
// Pins the text layer between the driver and the receiver without a connection: command texts
// going out, reply parsers and the identity check coming in, and the arithmetic that splits a
// sweep step into a tuned centre and a shift. Each test walks a table of inputs and expected
// results, so a new model or command mostly means new rows. Outputs often start with a stale
// value, to show that the functions replace what they are given.
TEST(ScpiCommands, TextsFollowModelAndValue)
{
  struct StructCase
  {
    int32_t iCommand;
    int32_t iModel;
    int32_t iValue;      // input mode, attenuator, gain, data size or decimation
    const char *pszText; // null: not sendable
  };
  // A value outside a command's range yields no text instead of a wrong one, as input modes 5 and
  // -1 show. The model picks the form: the 408 has a plain attenuator command, the 418 and 427 a
  // variable one. Gain 0 to 2 counts the stages switched on, so 1 becomes "1 1" and "2 0".
  const StructCase aCases[] = {
      {ScpiCmd_InputMode, Model_R55x0_408, 0, ":INPut:MODE ZIF"},
      {ScpiCmd_InputMode, Model_R55x0_408, 2, ":INPut:MODE SHN"},
      {ScpiCmd_InputMode, Model_R55x0_408, 4, ":INPut:MODE DD"},
      {ScpiCmd_InputMode, Model_R55x0_408, 5, nullptr},
      {ScpiCmd_InputMode, Model_R55x0_408, -1, nullptr},
      {ScpiCmd_Attenuator, Model_R55x0_308, 10, nullptr},
      {ScpiCmd_Attenuator, Model_R55x0_408, 30, ":INPut:ATTenuator 30"},
      {ScpiCmd_Attenuator, Model_R55x0_418, 20, ":INPut:ATTenuator:VARiable 20"},
      {ScpiCmd_Attenuator, Model_R55x0_427, 0, ":INPut:ATTenuator:VARiable 0"},
      {ScpiCmd_Attenuator, Model_None, 0, nullptr},
      {ScpiCmd_Gain, Model_R55x0_427, 0, ":INPut:GAIN 1 0;:INPut:GAIN 2 0"},
      {ScpiCmd_Gain, Model_R55x0_418, 1, ":INPut:GAIN 1 1;:INPut:GAIN 2 0"},
      {ScpiCmd_Gain, Model_R55x0_427, 2, ":INPut:GAIN 1 1;:INPut:GAIN 2 1"},
      {ScpiCmd_Gain, Model_R55x0_427, 3, nullptr},
      {ScpiCmd_Gain, Model_R55x0_408, 1, nullptr},
      {ScpiCmd_HdrGain, Model_R55x0_308, -7, ":INPut:GAIN:HDR -7"},
      {ScpiCmd_DataSize, Model_R55x0_427, 10, ":SOURce:DIGital:DATA:SIZE 10"},
      {ScpiCmd_Decimation, Model_R55x0_427, 512, ":SENSe:DECimation 512"},
      {ScpiCmd_None, Model_R55x0_427, 0, nullptr},
      {21, Model_R55x0_427, 0, nullptr},
  };
  for (const StructCase &sCase : aCases)
  {
    StructScpiValues sValues;
    sValues.iModel = sCase.iModel;
    // One value goes into five fields, so a row needs only one column for it and the command
    // decides which field is read.
    sValues.iInputMode = sValues.iAttenuator = sValues.iGain = sValues.iDataSize = sValues.iDecimation = sCase.iValue;
    // The old content must be gone after a success; after a refusal the text isn't checked.
    QByteArray clText = "stale";
    const bool bBuilt = Scpi::CommandText(sCase.iCommand, sValues, clText);
    EXPECT_EQ(bBuilt, sCase.pszText != nullptr) << sCase.iCommand << " model " << sCase.iModel;
    if (sCase.pszText)
    {
      EXPECT_EQ(clText, QByteArray(sCase.pszText));
    }
  }

  StructScpiValues sValues;
  // The centre needs more than 32 bits, the shift is negative, and the stream id is the highest
  // uint32_t, which a signed 32-bit conversion would print as -1.
  sValues.llCentreHz = 26999999999LL;
  sValues.llShiftHz = -62500000;
  sValues.uiStreamStartId = 4294967295u;
  QByteArray clText;
  ASSERT_TRUE(Scpi::CommandText(ScpiCmd_Center, sValues, clText));
  EXPECT_EQ(clText, QByteArray(":SENSe:FREQuency:CENTer 26999999999"));
  ASSERT_TRUE(Scpi::CommandText(ScpiCmd_Shift, sValues, clText));
  EXPECT_EQ(clText, QByteArray(":SENSe:FREQuency:SHIFt -62500000"));
  ASSERT_TRUE(Scpi::CommandText(ScpiCmd_StreamStart, sValues, clText));
  EXPECT_EQ(clText, QByteArray(":TRACe:STReam:STARt 4294967295"));
  EXPECT_STREQ(Scpi::ReplyEnding(ScpiReply_Command), ";:SYSTem:ERRor::NEXT?\n");
  EXPECT_STREQ(Scpi::ReplyEnding(ScpiReply_Query), "\n");
}

TEST(ScpiCommands, ReplyIntegers)
{
  const struct
  {
    const char *pszReply;
    // Blanks and line ends around the number are dropped, but anything else beside the digits and
    // sign gives NoInteger. The largest qint64 is still a number; one more is refused instead of
    // wrapping.
    qint64 llValue;
  } aCases[] = {
      {"42\n", 42},
      {"  -17 \r\n", -17},
      {"9223372036854775807", std::numeric_limits<qint64>::max()},
      {"9223372036854775808", Scpi::NoInteger},
      {"1.5", Scpi::NoInteger},
      {"0x10", Scpi::NoInteger},
      {"STREAMING", Scpi::NoInteger},
      {"", Scpi::NoInteger},
      {"1 2", Scpi::NoInteger},
  };
  for (const auto &sCase : aCases)
  {
    // The overloads for QByteArray and QString must agree on each reply.
    EXPECT_EQ(Scpi::Raw_Reply_Integer(QByteArray(sCase.pszReply)), sCase.llValue) << sCase.pszReply;
    EXPECT_EQ(Scpi::Raw_Reply_Integer(QString::fromLatin1(sCase.pszReply)), sCase.llValue) << sCase.pszReply;
  }
}

TEST(ScpiCommands, ReplyFields)
{
  // Quotes don't protect a comma, so the message of error -221 falls into two fields and the
  // second keeps its leading blank. Line ends separate only once no comma is left ahead: "a,b\nc"
  // gives three fields. Empty fields count at the front but not after a closing separator, and the
  // 17th field is dropped.
  const struct
  {
    const char *pszReply;
    QStringList lstFields;
  } aCases[] = {
      {"0,\"No error\"\n", {"0", "\"No error\""}},
      {"-221,\"Settings conflict, value\"\n", {"-221", "\"Settings conflict", " value\""}},
      {"a,b\nc", {"a", "b", "c"}},
      {"a\nb,c", {"a\nb", "c"}}, // a comma anywhere ahead ends the field there
      {"a\rb", {"a", "b"}},
      {"a,", {"a"}},
      {",,x", {"", "", "x"}},
      {"", {}},
      {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"}},
  };
  for (const auto &sCase : aCases)
  {
    // A parser that appended without clearing would keep this entry; an empty reply has to leave
    // an empty list.
    QStringList lstFields = {"stale"};
    EXPECT_EQ(Scpi::Raw_Reply_Split(QByteArray(sCase.pszReply), lstFields), sCase.lstFields.size()) << sCase.pszReply;
    EXPECT_EQ(lstFields, sCase.lstFields) << sCase.pszReply;
  }
}

TEST(ScpiCommands, FirmwareVersions)
{
  // Each part fills one byte from the top, so "1.7.1" becomes 01 07 01 00 and a fifth part is
  // ignored. One part that is empty, not a number or outside 0 to 255 turns the whole result into
  // 0.
  const struct
  {
    const char *pszText;
    uint32_t uiFirmware;
  } aCases[] = {
      {"1.7.1", 0x01070100},
      {"1.7.1\n", 0x01070100},
      {"1.2.3.4", 0x01020304},
      {"1.2.3.4.5", 0x01020304},
      {"1", 0x01000000},
      {"255.0.0.255", 0xFF0000FF},
      {"1.256", 0},
      {"1.x.0", 0},
      {"1..0", 0},
      {"-1.2", 0},
      {"", 0},
  };
  for (const auto &sCase : aCases)
    EXPECT_EQ(Scpi::Raw_Parse_Firmware(QString::fromLatin1(sCase.pszText)), sCase.uiFirmware) << sCase.pszText;
}

TEST(ScpiCommands, IdentityCheck)
{
  // The last three digits decide the model, as R5500-408 and R5550-408 would both be a 408, and
  // "ThinkRF Inc." passes as manufacturer. A reply with three fields is unparsable even though its
  // manufacturer and model are good. The warning ends with the rejected field, or with the whole
  // reply without its line end.
  const struct
  {
    const char *pszReply;
    Scpi::EnumIdentityCheck eResult;
    int32_t iModel;
    const char *pszWarning;
  } aCases[] = {
      {"ThinkRF,R5500-308,A1,1.5.0\n", Scpi::Identity_Ok, Model_R55x0_308, ""},
      {"ThinkRF,R5550-408,A1,1.5.0\n", Scpi::Identity_Ok, Model_R55x0_408, ""},
      {"ThinkRF,R5500-418,A1,1.5.0\n", Scpi::Identity_Ok, Model_R55x0_418, ""},
      {"ThinkRF Inc.,R5700-427,A1,1.5.0\n", Scpi::Identity_Ok, Model_R55x0_427, ""},
      {"Acme,R5500-408,A1,1.5.0\n", Scpi::Identity_Manufacturer, Model_None, "<Manufacturer> is not 'ThinkRF' Acme"},
      {"ThinkRF,R5500-409,A1,1.5.0\n", Scpi::Identity_Model, Model_None, "<Model> is not 308,408,418,427 R5500-409"},
      {"ThinkRF,R5500-408,A1\n", Scpi::Identity_Unparsable, Model_None,
       "Can not parse: <Manufacturer>,<Model>,<Serial number>,<Firmware version> ThinkRF,R5500-408,A1"},
  };
  for (const auto &sCase : aCases)
  {
    int32_t iModel = Model_None;
    QString clstrSerial;
    uint32_t uiFirmware = 0;
    QString clstrWarning;
    EXPECT_EQ(Scpi::CheckIdentity(sCase.pszReply, iModel, clstrSerial, uiFirmware, clstrWarning), sCase.eResult)
        << sCase.pszReply;
    EXPECT_EQ(iModel, sCase.iModel) << sCase.pszReply;
    EXPECT_EQ(clstrWarning, QString::fromLatin1(sCase.pszWarning)) << sCase.pszReply;
    // Serial number and firmware are only checked after a success; "1.5.0" packs to 0x01050000.
    if (sCase.eResult == Scpi::Identity_Ok)
    {
      EXPECT_EQ(clstrSerial, QStringLiteral("A1"));
      EXPECT_EQ(uiFirmware, 0x01050000u);
    }
  }
}

TEST(ScpiCommands, TuningOfAStep)
{
  // The shift is the tuned centre minus the step centre. With a tuning step of 1 the job's centre
  // is rounded, so the steps of a sweep share one tuned frequency: job 1000 MHz and step 1040 MHz
  // give a shift of -40 MHz. 7999.7 MHz would round to the upper limit and goes to 7999 instead;
  // 0.3 MHz would round to 0 and goes to 1.
  const struct
  {
    const char *pszName;
    int64_t llJobCentre;
    int64_t llStepCentre;
    int64_t llTuningStep;
    int64_t llTuned;
    int64_t llShift;
  } aCases[] = {
      // Fine shift: the centre in whole MHz near the job's centre.
      {"half a MHz rounds down", 2400500000LL, 2400500000LL, 1, 2400000000LL, -500000},
      {"above half rounds up", 2400500001LL, 2400500001LL, 1, 2401000000LL, 499999},
      {"whole MHz", 2400000000LL, 2390000000LL, 1, 2400000000LL, 10000000},
      {"not above the maximum", 7999700000LL, 7999700000LL, 1, 7999000000LL, -700000},
      {"not below the minimum", 300000, 300000, 1, 1000000, 700000},
      {"sweep step away from the centre", 1000000000LL, 1040000000LL, 1, 1000000000LL, -40000000},
      // No fine shift: the step centre itself, down to the tuning step.
      {"tuning step 10", 1000000000LL, 1000000005LL, 10, 1000000000LL, 0},
      {"second sweep step", 1000000000LL, 1007812505LL, 10, 1007812500LL, 0},
      {"narrow span", 1000000000LL, 998593750LL, 10, 998593750LL, 0},
  };
  for (const auto &sCase : aCases)
  {
    int64_t llTuned = 0;
    int64_t llShift = 0;
    // 9000 and 8000000000 are the receiver's limits in Hz. For a tuning step of 1 the last check
    // below allows no error at all; for 10 it allows up to 9 Hz.
    Scpi::TuneStep(sCase.llJobCentre, sCase.llStepCentre, sCase.llTuningStep, 9000, 8000000000LL, llTuned, llShift);
    EXPECT_EQ(llTuned, sCase.llTuned) << sCase.pszName;
    EXPECT_EQ(llShift, sCase.llShift) << sCase.pszName;
    // The receiver's zero frequency is the step centre, within the tuning step.
    EXPECT_LT(std::abs(sCase.llStepCentre - (llTuned - llShift)), std::max<int64_t>(sCase.llTuningStep, 1))
        << sCase.pszName;
  }
}
} // namespace
} // namespace test_scpi_commands_cpp
