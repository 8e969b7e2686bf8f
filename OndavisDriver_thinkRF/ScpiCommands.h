// The SCPI vocabulary of the ThinkRF driver, free of sockets and threads:
// command texts, the two programming tables, the identification queries, the
// reply parsers and the tuning of one sweep step. The device thread
// (QSdrThread) sends what these build and checks replies with them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>

enum EnumScpiCommand : int32_t
{
  ScpiCmd_None = 0,
  ScpiCmd_Session = 1,
  ScpiCmd_Identity = 2,
  ScpiCmd_LockAcquisition = 3,
  ScpiCmd_Clear = 4,
  ScpiCmd_Abort = 5,
  ScpiCmd_Flush = 6,
  ScpiCmd_OutputMode = 7,
  ScpiCmd_PllReference = 8,
  ScpiCmd_InputMode = 9,
  ScpiCmd_Attenuator = 10,
  ScpiCmd_Gain = 11,
  ScpiCmd_HdrGain = 12,
  ScpiCmd_DataSize = 13,
  ScpiCmd_Decimation = 14,
  ScpiCmd_Center = 15,
  ScpiCmd_Shift = 16,
  ScpiCmd_StreamStart = 17,
  ScpiCmd_CaptureMode = 18,
  ScpiCmd_LockReference = 19,
  ScpiCmd_LockRf = 20,
};

// What has to be (re)programmed for a sweep step.
enum EnumScpiChange : uint16_t
{
  Change_Restart = 0x001,
  Change_InputMode = 0x002,
  Change_SampleRate = 0x004,
  Change_DataSize = 0x008,
  Change_Center = 0x010,
  Change_Shift = 0x020,
  Change_Gain = 0x040,
  Change_Attenuator = 0x080,
  Change_Stream = 0x100,
};

enum EnumScpiReply : int32_t
{
  ScpiReply_Command = 1, // followed by the error query; the reply is "<code>,<text>"
  ScpiReply_Query = 2,
};

struct StructScpiStep
{
  int32_t iCommand; // EnumScpiCommand
  int32_t iReply;   // EnumScpiReply
  uint16_t usMask;  // EnumScpiChange bits that select the entry (update table)
};

// Sequence 1, after a new connection.
constexpr int ScpiInitialCount = 8;
extern const StructScpiStep ScpiInitialTable[ScpiInitialCount];
// Sequence 2, for each sweep step: only entries whose mask meets the change mask.
constexpr int ScpiUpdateCount = 14;
extern const StructScpiStep ScpiUpdateTable[ScpiUpdateCount];

// Input mode texts by index (ZIF, SH, SHN, HDR, DD).
constexpr int ScpiInputModeHdr = 3;
constexpr int ScpiInputModeCount = 5;

// Receiver models as the identification numbers them.
enum EnumThinkRfModel : int32_t
{
  Model_None = 0,
  Model_R55x0_308 = 1,
  Model_R55x0_408 = 2,
  Model_R55x0_418 = 3,
  Model_R55x0_427 = 4,
};

// Values the texts of the update table carry.
struct StructScpiValues
{
  int32_t iModel = Model_None;
  int32_t iInputMode = 0;
  int32_t iAttenuator = 0;
  int32_t iGain = 0;
  int32_t iDataSize = 0;
  int32_t iDecimation = 0;
  int64_t llCentreHz = 0;
  int64_t llShiftHz = 0;
  uint32_t uiStreamStartId = 0;
  uint64_t ullSampleRateHz = 0; // what the decimation command sets (not part of a text)
};

namespace Scpi
{
// Ending of a command of each reply kind: commands carry the error query,
// written with the two colons the receiver has always been sent.
inline const char *ReplyEnding(int32_t iReply)
{
  return iReply == ScpiReply_Command ? ";:SYSTem:ERRor::NEXT?\n" : "\n";
}

// The text of one command (without its ending); false when the command
// cannot be expressed for this model or value.
bool CommandText(int32_t iCommand, const StructScpiValues &sValues, QByteArray &clText);

// Identification: number of queries and the query of a step (0-based).
constexpr int SearchQueryCount = 12;
const char *SearchQuery(int iStep);
// Firmware from which the receiver is asked for its data sizes.
constexpr uint32_t FirmwareDataSizeQuery = 0x01070000;
// Firmware 1.4.x and older cannot be driven.
constexpr uint32_t FirmwareTooOld = 0x0104FFFF;

// A reply (or field) as a base-10 64-bit integer, white space around it
// ignored; INT64_MIN when it is none.
constexpr qint64 NoInteger = std::numeric_limits<qint64>::min();
qint64 Raw_Reply_Integer(const QByteArray &clReply);
qint64 Raw_Reply_Integer(const QString &clstrField);
// Splits a reply into at most 16 fields (',' first, then line feed, carriage
// return or the end of the text ends a field). Returns the field count.
int Raw_Reply_Split(const QByteArray &clReply, QStringList &lstFields);
// "a.b.c.d" (up to four parts 0..255) as a<<24 | b<<16 | c<<8 | d; 0 when any
// part is not such a number.
uint32_t Raw_Parse_Firmware(const QString &clstrText);

enum EnumIdentityCheck
{
  Identity_Ok,
  Identity_Unparsable, // fewer than four fields
  Identity_Manufacturer,
  Identity_Model,
};
// The fields of a *IDN? reply: manufacturer, model, serial, firmware. Fills the
// model code, serial and parsed firmware when the check passes; clstrWarning
// gets the log text of a failure.
EnumIdentityCheck CheckIdentity(const QByteArray &clReply, int32_t &iModel, QString &clstrSerial, uint32_t &uiFirmware,
                                QString &clstrWarning);

// Receiver centre and fine shift of one sweep step: the one tuning rule of
// the SCPI program and the measurement planning. The receiver's zero
// frequency (centre - shift) lands on the step centre as closely as the
// tuning allows; the planning turns the spectrum by where it really lies.
// With a tuning step of 1 Hz (a receiver with fine shift) the centre stays
// near the job's centre in whole MHz and the shift does the rest; otherwise
// the step centre is tuned directly, rounded down to the tuning step.
void TuneStep(int64_t llJobCentreHz, int64_t llStepCentreHz, int64_t llTuningStepHz, int64_t llCenterMinHz,
              int64_t llCenterMaxHz, int64_t &llTunedHz, int64_t &llShiftHz);
} // namespace Scpi
