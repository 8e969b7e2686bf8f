// Loading and saving the document's per-user settings by group.
#include "OndavisDocData.h"
#include "QDialog/DlgSettings.h"

#include <cmath>
#include <cstring>

namespace
{
// The user's own editor (QAsyncEditor's default) unless one is set.
const QString TEXT_EDITOR_DEFAULT;
// Replaces a stored resolution that cannot be used as a divisor. A missing key takes the value
// from Raw_InitSettingsData instead.
constexpr float SEARCH_FFT_RESOLUTION_DEFAULT = 500.0f;

// Raw_Key("Power_Job", 2) gives "Power_Job_2". Loading and writing both build their numbered keys
// here, so a change of the pattern would orphan the values already stored.
QString Raw_Key(const char *pszKey, int i)
{
  return QStringLiteral("%1_%2").arg(QLatin1String(pszKey)).arg(i);
}

// Copies a name into a fixed UTF-8 field, cut at a character boundary so the
// field never ends inside a multi-byte sequence.
void Raw_Copy_Name(char *pszTarget, int iSize, const QString &clstrName)
{
  // With a field of 4 bytes, "abü" needs 4 bytes and only 3 may be used. The byte at index 3
  // continues the "ü", so the length steps back to 2 and "ab" is stored. Text that fits is not
  // shortened.
  const QByteArray clUtf8 = clstrName.toUtf8();
  qsizetype iLength = std::min<qsizetype>(clUtf8.size(), iSize - 1);
  if (iLength < clUtf8.size())
    while (iLength > 0 && (static_cast<quint8>(clUtf8[iLength]) & 0xC0) == 0x80)
      --iLength;
  // Clearing the whole field supplies the terminator, because at most iSize - 1 bytes are copied,
  // and leaves no rest of an earlier name behind.
  std::memset(pszTarget, 0, iSize);
  std::memcpy(pszTarget, clUtf8.constData(), iLength);
}

// Floats go out as doubles so the settings file holds plain numbers.
QVariant Raw_Float(float fValue)
{
  return QVariant(double(fValue));
}
} // namespace

// Reads all groups from the given store, or from the document's own when pclSettings is null. The
// settings structure is filled with defaults first, and its fields then serve as the fallback of
// their own reads, so a missing key leaves the default in place and nothing from an earlier load
// survives in a field that is read here.
void COndavisDoc::Raw_Load_Settings(QSettings *pclSettings)
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  QSettings &s = pclSettings ? *pclSettings : *d.pclSettings;
  StructSettingsData &st = d.stSettings;

  QDlgSettings::Raw_InitSettingsData(&st);

  d.clstrTextEditor = s.value(QStringLiteral("TextEditor"), TEXT_EDITOR_DEFAULT).toString();
  if (d.clstrTextEditor.isEmpty())
    d.clstrTextEditor = TEXT_EDITOR_DEFAULT;
  d.bShowInitialHelp = s.value(QStringLiteral("ShowInitialHelp"), true).toBool();

  s.beginGroup(QStringLiteral("WaterFall"));
  for (int i = 0; i < SETTINGS_JOB_SLOTS; ++i)
  {
    StructWaterFallJobCfg &stEntry = st.stWaterFallJob[i];
    // The default has to be saved before the read overwrites the field; a stored 0 or negative
    // dynamic then falls back to it.
    const qint32 lDynamicDefault = stEntry.lDynamic;
    stEntry.ulJob = s.value(Raw_Key("WaterFall_Job", i), stEntry.ulJob).toUInt();
    stEntry.lView = s.value(Raw_Key("WaterFall_View", i), stEntry.lView).toInt();
    stEntry.bFollow = s.value(Raw_Key("WaterFall_Follow", i), bool(stEntry.bFollow)).toBool() ? 1 : 0;
    stEntry.lContrast = s.value(Raw_Key("WaterFall_Contrast", i), stEntry.lContrast).toInt();
    stEntry.lDynamic = s.value(Raw_Key("WaterFall_Dynamic", i), stEntry.lDynamic).toInt();
    // The colour scale divides by the dynamic.
    if (stEntry.lDynamic < 1)
      stEntry.lDynamic = lDynamicDefault;
    // The colours are not a stored setting: each slot gets the built-in table on every load. The
    // copy is as long as the slot's array, so the table must be at least that large.
    std::memcpy(stEntry.aulColor, WaterFallJobColours, sizeof(stEntry.aulColor));
  }
  s.endGroup();

  s.beginGroup(QStringLiteral("Diagram"));
  st.fFontSize = s.value(QStringLiteral("FontSize"), st.fFontSize).toFloat();
  for (int i = 0; i < SETTINGS_JOB_SLOTS; ++i)
  {
    StructPowerJobCfg &stEntry = st.stPowerJob[i];
    stEntry.ulJob = s.value(Raw_Key("Power_Job", i), stEntry.ulJob).toUInt();
    stEntry.lLevelMin = s.value(Raw_Key("Power_Min", i), stEntry.lLevelMin).toInt();
    stEntry.lLevelMax = s.value(Raw_Key("Power_Max", i), stEntry.lLevelMax).toInt();
  }
  s.endGroup();

  s.beginGroup(QStringLiteral("Spectrum"));
  // Read as a full number and then cut to 8 bits, so a stored 256 would arrive as 0.
  st.ucShowSdrArea = quint8(s.value(QStringLiteral("ShowSdrArea"), uint(st.ucShowSdrArea)).toUInt());
  st.ucShowNoiseLevel = quint8(s.value(QStringLiteral("ShowNoiseLevel"), uint(st.ucShowNoiseLevel)).toUInt());
  s.endGroup();

  s.beginGroup(QStringLiteral("Xy"));
  for (int i = 0; i < SETTINGS_XY_COLOURS; ++i)
    st.aulXyColor[i] = s.value(Raw_Key("Color", i), st.aulXyColor[i]).toUInt();
  s.endGroup();

  s.beginGroup(QStringLiteral("RealTimeView"));
  st.lSpectrumStyle = s.value(QStringLiteral("SpectrumStyle"), st.lSpectrumStyle).toInt();
  st.lActiveTool = s.value(QStringLiteral("ActiveTool"), st.lActiveTool).toInt();
  st.bAvgMinMax = s.value(QStringLiteral("AvgMinMax"), bool(st.bAvgMinMax)).toBool() ? 1 : 0;
  st.lAvgTime = s.value(QStringLiteral("AvgTime"), st.lAvgTime).toInt();
  st.bMinMaxHold = s.value(QStringLiteral("MinMaxHold"), bool(st.bMinMaxHold)).toBool() ? 1 : 0;
  st.lMinMaxHoldTime = s.value(QStringLiteral("MinMaxHoldTime"), st.lMinMaxHoldTime).toInt();
  st.lPeakFinder = s.value(QStringLiteral("PeakFinder"), st.lPeakFinder).toInt();
  st.lPeakMinSnr = s.value(QStringLiteral("PeakMinSnr"), st.lPeakMinSnr).toInt();
  st.lPeakMinBw = s.value(QStringLiteral("PeakMinBw"), st.lPeakMinBw).toInt();
  s.endGroup();
  // The display options may have changed: the live statistics start over.
  {
    // The lock covers just this reset. It must be released before the end of the load, where
    // Raw_Apply_WaterFallScale locks the same mutex.
    QMutexLocker clLock(&m_clMutex);
    d.astView[1].stStatistic.Reset();
  }

  s.beginGroup(QStringLiteral("Search"));
  // Only the parameters of the tolerance lines are read here, and only they are written by
  // Raw_Write_Settings. The point lists and the job number they belong to are not kept in this
  // group, so the lines have to be made again from a spectrum.
  StructSearchSettingsData &stSearch = st.stSearch.stSettings;
  stSearch.UpperLine_Active = s.value(QStringLiteral("UpperLine_Active"), bool(stSearch.UpperLine_Active)).toBool();
  stSearch.UpperLine_ToleranceY =
      s.value(QStringLiteral("UpperLine_ToleranceY"), stSearch.UpperLine_ToleranceY).toFloat();
  stSearch.UpperLine_ToleranceX =
      s.value(QStringLiteral("UpperLine_ToleranceX"), stSearch.UpperLine_ToleranceX).toFloat();
  stSearch.UpperLine_Misalign = s.value(QStringLiteral("UpperLine_Misalign"), stSearch.UpperLine_Misalign).toFloat();
  stSearch.LowerLine_Active = s.value(QStringLiteral("LowerLine_Active"), bool(stSearch.LowerLine_Active)).toBool();
  stSearch.LowerLine_ToleranceY =
      s.value(QStringLiteral("LowerLine_ToleranceY"), stSearch.LowerLine_ToleranceY).toFloat();
  stSearch.LowerLine_ToleranceX =
      s.value(QStringLiteral("LowerLine_ToleranceX"), stSearch.LowerLine_ToleranceX).toFloat();
  stSearch.LowerLine_Misalign = s.value(QStringLiteral("LowerLine_Misalign"), stSearch.LowerLine_Misalign).toFloat();
  // The check that follows is written as a negated comparison so that it also catches a value that
  // is not a number; infinity passes that part and is caught by the second.
  stSearch.FftResolution = s.value(QStringLiteral("FftResolution"), stSearch.FftResolution).toFloat();
  // Hz values are turned into bins by dividing by it.
  if (!(stSearch.FftResolution > 0.0f) || !std::isfinite(stSearch.FftResolution))
    stSearch.FftResolution = SEARCH_FFT_RESOLUTION_DEFAULT;
  s.endGroup();

  s.beginGroup(QStringLiteral("RecordPresets"));
  const uint ulNumber = s.value(QStringLiteral("Number"), 0u).toUInt();
  // The comparison is made unsigned, before the conversion: a stored 4,000,000,000 is cut to the
  // maximum, whereas as an int it could turn negative and drop every preset.
  const int iCount = ulNumber <= uint(RECORD_PRESET_MAX) ? int(ulNumber) : RECORD_PRESET_MAX;
  d.clRecordPresets.clear();
  for (int j = 0; j < iCount; ++j)
  {
    // The groups nest, so the keys read "RecordPresets/Set_0/Name" and so on. Each one needs its
    // own endGroup, or the next preset would be looked up inside this one.
    s.beginGroup(QStringLiteral("Set_%1").arg(j));
    StructRecordPreset stPreset;
    Raw_Copy_Name(stPreset.szName, RECORD_PRESET_NAME_SIZE, s.value(QStringLiteral("Name"), QString()).toString());
    stPreset.ulOptions = s.value(QStringLiteral("Options"), stPreset.ulOptions).toUInt();
    stPreset.ullCenterFrequency = s.value(QStringLiteral("CenterFrequency"), stPreset.ullCenterFrequency).toULongLong();
    stPreset.ullBandwidth = s.value(QStringLiteral("Bandwidth"), stPreset.ullBandwidth).toULongLong();
    // The key is spelled this way in the writing code too. Correcting it in one place only would
    // lose the resolution of presets already stored.
    stPreset.fFftResolution = s.value(QStringLiteral("FftResulotion"), stPreset.fFftResolution).toFloat();
    stPreset.fFftBandwidth = s.value(QStringLiteral("FftBandwidth"), stPreset.fFftBandwidth).toFloat();
    stPreset.ucFftBitMap = quint8(s.value(QStringLiteral("FftBitMap"), int(stPreset.ucFftBitMap)).toInt());
    stPreset.usFftHandle = quint16(s.value(QStringLiteral("FftHandle"), int(stPreset.usFftHandle)).toInt());
    stPreset.ulSdrNr = s.value(QStringLiteral("SdrNr"), stPreset.ulSdrNr).toUInt();
    stPreset.ucSdrReceiver = quint8(s.value(QStringLiteral("SdrReceiver"), int(stPreset.ucSdrReceiver)).toInt());
    stPreset.ucSdrStream = quint8(s.value(QStringLiteral("SdrStream"), int(stPreset.ucSdrStream)).toInt());
    stPreset.sSdrGain = qint16(s.value(QStringLiteral("SdrGain"), int(stPreset.sSdrGain)).toInt());
    stPreset.sAttenuator = qint16(s.value(QStringLiteral("Attenuator"), int(stPreset.sAttenuator)).toInt());
    stPreset.sInsertionLoss = qint16(s.value(QStringLiteral("InsertionLoss"), int(stPreset.sInsertionLoss)).toInt());
    s.endGroup();
    // The group is closed before this test, so a skipped preset leaves the nesting intact. A
    // preset without a name is dropped and later ones move up: if Set_1 has no name, Set_2 becomes
    // the second entry and is stored as Set_1 by the next save.
    if (stPreset.szName[0] != 0)
      d.clRecordPresets.append(stPreset);
  }
  s.endGroup();

  s.beginGroup(QStringLiteral("SqlList"));
  st.lListSelectFromResultTool =
      s.value(QStringLiteral("ListSelectFromResultTool"), st.lListSelectFromResultTool).toInt();
  st.bExtendedKeyUpDown = s.value(QStringLiteral("ExtendedKeyUpDown"), bool(st.bExtendedKeyUpDown)).toBool() ? 1 : 0;
  s.endGroup();

  d.clStatusTags = RecordStatusTagTable;

  // Called with all groups closed, since an open one would be put in front of every key the device
  // list reads from the same store.
  Raw_Load_DeviceList(&s);
  Raw_Apply_WaterFallScale();
}

// An empty string means success. In deferred mode it only means that the request was noted,
// because the write comes later and its errors cannot be returned here. A mode that is neither
// deferred nor immediate writes just the groups in ulMask and leaves pending ones to the timer.
QString COndavisDoc::Raw_Save_Settings(QSettings *pclSettings, quint32 ulMask, quint8 ucMode)
{
  if (!m_pData)
    return tr("Out of memory!");
  StructDocData &d = *m_pData;

  // Only the mask is remembered in this mode, not the store: pclSettings is ignored.
  if (ucMode == SettingsSave_Deferred)
  {
    // One write for a burst of changes: the timer is not restarted.
    d.ulPendingSaveMask |= ulMask;
    if (!d.clTimerSaveSettings.isActive())
      d.clTimerSaveSettings.start();
    return QString();
  }
  if (ucMode == SettingsSave_Immediate)
  {
    // An immediate save also takes the groups still waiting, so the timer can be stopped without
    // losing them. If Diagram is pending and Search is saved now, both are written in this call.
    d.clTimerSaveSettings.stop();
    ulMask |= d.ulPendingSaveMask;
    d.ulPendingSaveMask = 0;
  }

  QSettings &s = pclSettings ? *pclSettings : *d.pclSettings;
  QString clstrError;
  Raw_Write_Settings(s, ulMask, clstrError);
  // The status is meaningful only after sync, because QSettings may hold written values back until
  // then. An error already reported by the writing takes precedence over the general message.
  s.sync();
  if (clstrError.isEmpty() && s.status() != QSettings::NoError)
    clstrError = tr("Error writing settings!");
  return clstrError;
}

// Writes just the groups whose bits are set and leaves the others in the store untouched. Key
// names and groups must stay equal to those in Raw_Load_Settings, or a value would fall back to
// its default at the next load. clstrError is changed only by the device list.
void COndavisDoc::Raw_Write_Settings(QSettings &s, quint32 ulMask, QString &clstrError)
{
  StructDocData &d = *m_pData;
  const StructSettingsData &st = d.stSettings;

  if (ulMask & SettingsGroup_TextEditor)
    s.setValue(QStringLiteral("TextEditor"), d.clstrTextEditor);

  if (ulMask & SettingsGroup_Diagram)
  {
    s.beginGroup(QStringLiteral("Diagram"));
    // Goes through Raw_Float like the other float values in this method.
    s.setValue(QStringLiteral("FontSize"), Raw_Float(st.fFontSize));
    for (int i = 0; i < SETTINGS_JOB_SLOTS; ++i)
    {
      s.setValue(Raw_Key("Power_Job", i), st.stPowerJob[i].ulJob);
      s.setValue(Raw_Key("Power_Min", i), st.stPowerJob[i].lLevelMin);
      s.setValue(Raw_Key("Power_Max", i), st.stPowerJob[i].lLevelMax);
    }
    s.endGroup();
  }

  if (ulMask & SettingsGroup_Spectrum)
  {
    s.beginGroup(QStringLiteral("Spectrum"));
    s.setValue(QStringLiteral("ShowSdrArea"), uint(st.ucShowSdrArea));
    s.setValue(QStringLiteral("ShowNoiseLevel"), uint(st.ucShowNoiseLevel));
    s.endGroup();
  }

  if (ulMask & SettingsGroup_WaterFall)
  {
    s.beginGroup(QStringLiteral("WaterFall"));
    for (int i = 0; i < SETTINGS_JOB_SLOTS; ++i)
    {
      const StructWaterFallJobCfg &stEntry = st.stWaterFallJob[i];
      s.setValue(Raw_Key("WaterFall_Job", i), stEntry.ulJob);
      s.setValue(Raw_Key("WaterFall_View", i), stEntry.lView);
      // Flags held as numbers are stored as true or false; loading turns them back into 1 or 0.
      s.setValue(Raw_Key("WaterFall_Follow", i), stEntry.bFollow != 0);
      s.setValue(Raw_Key("WaterFall_Contrast", i), stEntry.lContrast);
      s.setValue(Raw_Key("WaterFall_Dynamic", i), stEntry.lDynamic);
    }
    s.endGroup();
  }

  if (ulMask & SettingsGroup_RealTimeView)
  {
    s.beginGroup(QStringLiteral("RealTimeView"));
    s.setValue(QStringLiteral("SpectrumStyle"), st.lSpectrumStyle);
    s.setValue(QStringLiteral("ActiveTool"), st.lActiveTool);
    s.setValue(QStringLiteral("AvgMinMax"), st.bAvgMinMax != 0);
    s.setValue(QStringLiteral("AvgTime"), st.lAvgTime);
    s.setValue(QStringLiteral("MinMaxHold"), st.bMinMaxHold != 0);
    s.setValue(QStringLiteral("MinMaxHoldTime"), st.lMinMaxHoldTime);
    s.setValue(QStringLiteral("PeakFinder"), st.lPeakFinder);
    s.setValue(QStringLiteral("PeakMinSnr"), st.lPeakMinSnr);
    s.setValue(QStringLiteral("PeakMinBw"), st.lPeakMinBw);
    s.endGroup();
  }

  if (ulMask & SettingsGroup_RecordPresets)
  {
    s.beginGroup(QStringLiteral("RecordPresets"));
    // The old count must be read before the new one replaces it, as the clean-up at the end of the
    // group depends on it. It is capped in the same way as on loading.
    const uint ulOld = s.value(QStringLiteral("Number"), 0u).toUInt();
    const int iOldCount = ulOld <= uint(RECORD_PRESET_MAX) ? int(ulOld) : RECORD_PRESET_MAX;
    const int iCount = int(d.clRecordPresets.size());
    s.setValue(QStringLiteral("Number"), uint(iCount));
    for (int j = 0; j < iCount; ++j)
    {
      const StructRecordPreset &stPreset = d.clRecordPresets[j];
      s.beginGroup(QStringLiteral("Set_%1").arg(j));
      // The length is limited to the field size, so a name that fills the field without a
      // terminator is not read past its end.
      s.setValue(QStringLiteral("Name"),
                 QString::fromUtf8(stPreset.szName, qstrnlen(stPreset.szName, RECORD_PRESET_NAME_SIZE)));
      s.setValue(QStringLiteral("Options"), stPreset.ulOptions);
      s.setValue(QStringLiteral("CenterFrequency"), qulonglong(stPreset.ullCenterFrequency));
      s.setValue(QStringLiteral("Bandwidth"), qulonglong(stPreset.ullBandwidth));
      s.setValue(QStringLiteral("FftResulotion"), Raw_Float(stPreset.fFftResolution));
      s.setValue(QStringLiteral("FftBandwidth"), Raw_Float(stPreset.fFftBandwidth));
      s.setValue(QStringLiteral("FftBitMap"), int(stPreset.ucFftBitMap));
      s.setValue(QStringLiteral("FftHandle"), int(stPreset.usFftHandle));
      s.setValue(QStringLiteral("SdrNr"), stPreset.ulSdrNr);
      s.setValue(QStringLiteral("SdrReceiver"), int(stPreset.ucSdrReceiver));
      s.setValue(QStringLiteral("SdrStream"), int(stPreset.ucSdrStream));
      s.setValue(QStringLiteral("SdrGain"), int(stPreset.sSdrGain));
      s.setValue(QStringLiteral("Attenuator"), int(stPreset.sAttenuator));
      s.setValue(QStringLiteral("InsertionLoss"), int(stPreset.sInsertionLoss));
      s.endGroup();
    }
    // Removes sets left over from a longer list: with 5 stored before and 3 now, Set_3 and Set_4
    // go. Loading stops at the count and would not read them, but they would stay in the store.
    for (int j = iCount; j < iOldCount; ++j)
      s.remove(QStringLiteral("Set_%1").arg(j));
    s.endGroup();
  }

  if (ulMask & SettingsGroup_DeviceList)
  {
    // The device list writes to the same store, so this too runs with no group open. An error
    // already present is kept.
    const QString clstrDeviceError = Raw_Save_DeviceList(&s);
    if (clstrError.isEmpty())
      clstrError = clstrDeviceError;
  }

  if (ulMask & SettingsGroup_Search)
  {
    const StructSearchSettingsData &stSearch = d.stSettings.stSearch.stSettings;
    s.beginGroup(QStringLiteral("Search"));
    s.setValue(QStringLiteral("UpperLine_Active"), stSearch.UpperLine_Active != 0);
    s.setValue(QStringLiteral("UpperLine_ToleranceY"), Raw_Float(stSearch.UpperLine_ToleranceY));
    s.setValue(QStringLiteral("UpperLine_ToleranceX"), Raw_Float(stSearch.UpperLine_ToleranceX));
    s.setValue(QStringLiteral("UpperLine_Misalign"), Raw_Float(stSearch.UpperLine_Misalign));
    s.setValue(QStringLiteral("LowerLine_Active"), stSearch.LowerLine_Active != 0);
    s.setValue(QStringLiteral("LowerLine_ToleranceY"), Raw_Float(stSearch.LowerLine_ToleranceY));
    s.setValue(QStringLiteral("LowerLine_ToleranceX"), Raw_Float(stSearch.LowerLine_ToleranceX));
    s.setValue(QStringLiteral("LowerLine_Misalign"), Raw_Float(stSearch.LowerLine_Misalign));
    s.setValue(QStringLiteral("FftResolution"), Raw_Float(stSearch.FftResolution));
    s.endGroup();
  }

  if (ulMask & SettingsGroup_SqlList)
  {
    s.beginGroup(QStringLiteral("SqlList"));
    s.setValue(QStringLiteral("ListSelectFromResultTool"), st.lListSelectFromResultTool);
    s.setValue(QStringLiteral("ExtendedKeyUpDown"), st.bExtendedKeyUpDown != 0);
    s.endGroup();
  }
}

// Uses slot 0 only: the contrast is the lower end of the level range and the dynamic its width, so
// -120 and 60 give -120 to -60. Loading replaces a dynamic below 1 by the default. The method
// locks the mutex itself, so it is called without holding it.
void COndavisDoc::Raw_Apply_WaterFallScale()
{
  StructDocData &d = *m_pData;
  const StructWaterFallJobCfg &stEntry = d.stSettings.stWaterFallJob[0];
  const float fLower = float(stEntry.lContrast);
  const float fUpper = float(stEntry.lContrast) + float(stEntry.lDynamic);
  QMutexLocker clLock(&m_clMutex);
  d.stWaterFall.SetLevelRange(fLower, fUpper); // clears the image only on a change
}
