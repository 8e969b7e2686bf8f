#include "ScpiCommands.h"

const StructScpiStep ScpiInitialTable[ScpiInitialCount] = {
    {ScpiCmd_Session, ScpiReply_Query, 0},      {ScpiCmd_Clear, ScpiReply_Command, 0},
    {ScpiCmd_Identity, ScpiReply_Query, 0},     {ScpiCmd_LockAcquisition, ScpiReply_Query, 0},
    {ScpiCmd_Abort, ScpiReply_Command, 0},      {ScpiCmd_Flush, ScpiReply_Command, 0},
    {ScpiCmd_OutputMode, ScpiReply_Command, 0}, {ScpiCmd_PllReference, ScpiReply_Command, 0},
};

const StructScpiStep ScpiUpdateTable[ScpiUpdateCount] = {
    {ScpiCmd_Abort, ScpiReply_Command, Change_Restart},
    {ScpiCmd_Flush, ScpiReply_Command, Change_Restart},
    {ScpiCmd_InputMode, ScpiReply_Command, Change_InputMode},
    {ScpiCmd_Decimation, ScpiReply_Command, Change_SampleRate},
    {ScpiCmd_DataSize, ScpiReply_Command, Change_DataSize},
    {ScpiCmd_Attenuator, ScpiReply_Command, Change_Attenuator},
    {ScpiCmd_Gain, ScpiReply_Command, Change_Gain},
    {ScpiCmd_HdrGain, ScpiReply_Command, Change_Gain},
    {ScpiCmd_Center, ScpiReply_Command, Change_Center},
    {ScpiCmd_Shift, ScpiReply_Command, Change_Shift},
    {ScpiCmd_LockReference, ScpiReply_Query, Change_Stream},
    {ScpiCmd_LockRf, ScpiReply_Query, Change_Stream},
    {ScpiCmd_StreamStart, ScpiReply_Command, Change_Stream},
    {ScpiCmd_CaptureMode, ScpiReply_Query, Change_Stream},
};

namespace
{
const char *const s_apszInputMode[ScpiInputModeCount] = {
    ":INPut:MODE ZIF", ":INPut:MODE SH", ":INPut:MODE SHN", ":INPut:MODE HDR", ":INPut:MODE DD",
};

const char *const s_apszSearchQuery[Scpi::SearchQueryCount] = {
    ":SYSTem:COMMunicate:HISLip:SESSion?",
    "*IDN?",
    ":SENSe:FREQuency:CENTer? MIN",
    ":SENSe:FREQuency:CENTer? MAX",
    ":SENSe:FREQuency:SHIFt? MIN",
    ":SENSe:FREQuency:SHIFt? MAX",
    ":SENSe:DECimation? MIN",
    ":SENSe:DECimation? MAX",
    ":INPut:GAIN:HDR? MIN",
    ":INPut:GAIN:HDR? MAX",
    ":SOURce:DIGital:DATA:SIZE? MIN",
    ":SOURce:DIGital:DATA:SIZE? MAX",
};

// Splits like Raw_Reply_Split with cSeparator in place of ','.
int SplitFields(const QString &clstrText, QChar cSeparator, int iMaxFields, QStringList &lstFields)
{
  lstFields.clear();
  qsizetype iStart = 0;
  const qsizetype iLength = clstrText.size();
  while (iStart < iLength && lstFields.size() < iMaxFields)
  {
    qsizetype iEnd = clstrText.indexOf(cSeparator, iStart);
    if (iEnd < 0)
      iEnd = clstrText.indexOf(QLatin1Char('\n'), iStart);
    if (iEnd < 0)
      iEnd = clstrText.indexOf(QLatin1Char('\r'), iStart);
    if (iEnd < 0)
      iEnd = iLength;
    lstFields.append(clstrText.mid(iStart, iEnd - iStart));
    iStart = iEnd + 1;
  }
  return int(lstFields.size());
}

int64_t FloorMod(int64_t llValue, int64_t llModulus)
{
  const int64_t llRest = llValue % llModulus;
  return llRest < 0 ? llRest + llModulus : llRest;
}
} // namespace

namespace Scpi
{
bool CommandText(int32_t iCommand, const StructScpiValues &sValues, QByteArray &clText)
{
  clText.clear();
  switch (iCommand)
  {
  case ScpiCmd_Session:
    clText = ":SYSTem:COMMunicate:HISLip:SESSion?";
    return true;
  case ScpiCmd_Identity:
    clText = "*IDN?";
    return true;
  case ScpiCmd_LockAcquisition:
    clText = ":SYSTem:LOCK:REQuest? ACQuisition";
    return true;
  case ScpiCmd_Clear:
    clText = "*CLS";
    return true;
  case ScpiCmd_Abort:
    clText = ":SYSTem:ABORt";
    return true;
  case ScpiCmd_Flush:
    clText = ":SYSTem:FLUSh";
    return true;
  case ScpiCmd_OutputMode:
    clText = ":OUTput:MODE DIGitizer";
    return true;
  case ScpiCmd_PllReference:
    clText = ":SOURce:REFerence:PLL INT";
    return true;
  case ScpiCmd_InputMode:
    if (sValues.iInputMode < 0 || sValues.iInputMode >= ScpiInputModeCount)
      return false;
    clText = s_apszInputMode[sValues.iInputMode];
    return true;
  case ScpiCmd_Attenuator:
    if (sValues.iModel == Model_R55x0_408)
      clText = ":INPut:ATTenuator " + QByteArray::number(sValues.iAttenuator);
    else if (sValues.iModel == Model_R55x0_418 || sValues.iModel == Model_R55x0_427)
      clText = ":INPut:ATTenuator:VARiable " + QByteArray::number(sValues.iAttenuator);
    else
      return false;
    return true;
  case ScpiCmd_Gain:
    // Two gain stages, switched on from the first.
    if (sValues.iModel != Model_R55x0_418 && sValues.iModel != Model_R55x0_427)
      return false;
    switch (sValues.iGain)
    {
    case 0:
      clText = ":INPut:GAIN 1 0;:INPut:GAIN 2 0";
      return true;
    case 1:
      clText = ":INPut:GAIN 1 1;:INPut:GAIN 2 0";
      return true;
    case 2:
      clText = ":INPut:GAIN 1 1;:INPut:GAIN 2 1";
      return true;
    default:
      return false;
    }
  case ScpiCmd_HdrGain:
    clText = ":INPut:GAIN:HDR " + QByteArray::number(sValues.iGain);
    return true;
  case ScpiCmd_DataSize:
    clText = ":SOURce:DIGital:DATA:SIZE " + QByteArray::number(sValues.iDataSize);
    return true;
  case ScpiCmd_Decimation:
    clText = ":SENSe:DECimation " + QByteArray::number(sValues.iDecimation);
    return true;
  case ScpiCmd_Center:
    clText = ":SENSe:FREQuency:CENTer " + QByteArray::number(qint64(sValues.llCentreHz));
    return true;
  case ScpiCmd_Shift:
    clText = ":SENSe:FREQuency:SHIFt " + QByteArray::number(qint64(sValues.llShiftHz));
    return true;
  case ScpiCmd_StreamStart:
    clText = ":TRACe:STReam:STARt " + QByteArray::number(sValues.uiStreamStartId);
    return true;
  case ScpiCmd_CaptureMode:
    clText = ":SYSTem:CAPTure:MODE?";
    return true;
  case ScpiCmd_LockReference:
    clText = ":SENSe:LOCK:REFerence?";
    return true;
  case ScpiCmd_LockRf:
    clText = ":SENSe:LOCK:RF?";
    return true;
  default:
    return false;
  }
}

const char *SearchQuery(int iStep)
{
  return iStep >= 0 && iStep < SearchQueryCount ? s_apszSearchQuery[iStep] : nullptr;
}

qint64 Raw_Reply_Integer(const QByteArray &clReply)
{
  bool bOk = false;
  const qint64 llValue = clReply.trimmed().toLongLong(&bOk, 10);
  return bOk ? llValue : NoInteger;
}

qint64 Raw_Reply_Integer(const QString &clstrField)
{
  bool bOk = false;
  const qint64 llValue = clstrField.trimmed().toLongLong(&bOk, 10);
  return bOk ? llValue : NoInteger;
}

int Raw_Reply_Split(const QByteArray &clReply, QStringList &lstFields)
{
  return SplitFields(QString::fromLatin1(clReply), QLatin1Char(','), 16, lstFields);
}

uint32_t Raw_Parse_Firmware(const QString &clstrText)
{
  QStringList lstParts;
  SplitFields(clstrText, QLatin1Char('.'), 4, lstParts);
  uint32_t uiFirmware = 0;
  int iShift = 24;
  for (const QString &clstrPart : lstParts)
  {
    bool bOk = false;
    const uint uiPart = clstrPart.trimmed().toUInt(&bOk, 10);
    if (!bOk || uiPart > 255)
      return 0;
    uiFirmware |= uint32_t(uiPart) << iShift;
    iShift -= 8;
  }
  return uiFirmware;
}

EnumIdentityCheck CheckIdentity(const QByteArray &clReply, int32_t &iModel, QString &clstrSerial, uint32_t &uiFirmware,
                                QString &clstrWarning)
{
  QStringList lstFields;
  if (Raw_Reply_Split(clReply, lstFields) < 4)
  {
    clstrWarning = QStringLiteral("Can not parse: <Manufacturer>,<Model>,<Serial number>,<Firmware version> ") +
                   QString::fromLatin1(clReply).trimmed();
    return Identity_Unparsable;
  }
  if (!lstFields[0].contains(QLatin1String("ThinkRF")))
  {
    clstrWarning = QStringLiteral("<Manufacturer> is not 'ThinkRF' ") + lstFields[0];
    return Identity_Manufacturer;
  }
  static const struct
  {
    const char *pszCode;
    int32_t iModel;
  } s_aModels[] = {
      {"-308", Model_R55x0_308}, {"-408", Model_R55x0_408}, {"-418", Model_R55x0_418}, {"-427", Model_R55x0_427}};
  int32_t iFound = Model_None;
  for (const auto &sEntry : s_aModels)
  {
    if (lstFields[1].contains(QLatin1String(sEntry.pszCode)))
    {
      iFound = sEntry.iModel;
      break;
    }
  }
  if (iFound == Model_None)
  {
    clstrWarning = QStringLiteral("<Model> is not 308,408,418,427 ") + lstFields[1];
    return Identity_Model;
  }
  iModel = iFound;
  clstrSerial = lstFields[2].trimmed();
  uiFirmware = Raw_Parse_Firmware(lstFields[3]);
  return Identity_Ok;
}

void TuneStep(int64_t llJobCentreHz, int64_t llStepCentreHz, int64_t llTuningStepHz, int64_t llCenterMinHz,
              int64_t llCenterMaxHz, int64_t &llTunedHz, int64_t &llShiftHz)
{
  constexpr int64_t kMHz = 1000000;
  if (llTuningStepHz == 1)
  {
    llTunedHz = llJobCentreHz - FloorMod(llJobCentreHz, kMHz);
    const int64_t llRest = llJobCentreHz - llTunedHz;
    if (llRest <= kMHz / 2)
    {
      if (llTunedHz < llCenterMinHz)
        llTunedHz += kMHz;
    }
    else if (llTunedHz + kMHz < llCenterMaxHz)
    {
      llTunedHz += kMHz;
    }
    llShiftHz = llTunedHz - llStepCentreHz;
    return;
  }
  const int64_t llStep = llTuningStepHz > 0 ? llTuningStepHz : 1;
  llTunedHz = llStepCentreHz - FloorMod(llStepCentreHz, llStep);
  llShiftHz = 0;
}
} // namespace Scpi
