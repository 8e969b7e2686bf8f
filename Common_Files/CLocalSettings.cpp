#include "CLocalSettings.h"

#include "MonitorRecords.h"
#include "QOndavisBasic.h"
#include "QTcpEx.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>

static_assert(CLocalSettings::MaxLocationNameBytes == int(MONITOR_TEXT_NAME) - 1,
              "a location name must fit into a record header with its terminating zero");

namespace
{
constexpr qint64 g_llMaxSdrCount = 64;

QString Raw_KeyError(const QString &clstrKey)
{
  return QCoreApplication::translate("CLocalSettings", "Error: '%1' not defined or wrong!").arg(clstrKey);
}

enum class EnumNumber
{
  Missing,
  Valid,
  Wrong
};

// A number in [llMin, llMax], or Missing. QVariant's own conversion of a text
// wraps numbers that do not fit (9999999999 becomes 1410065407), so texts are
// parsed here and anything that is no number in range counts as Wrong.
EnumNumber Raw_ReadNumber(const QSettings &clSettings, const QString &clstrKey, qint64 llMin, qint64 llMax,
                          qint64 &llValue)
{
  const QVariant clValue = clSettings.value(clstrKey);
  if (!clValue.isValid())
    return EnumNumber::Missing;
  bool bOk = false;
  const qint64 llRead =
      clValue.typeId() == QMetaType::QString ? clValue.toString().toLongLong(&bOk, 10) : clValue.toLongLong(&bOk);
  if (!bOk || llRead < llMin || llRead > llMax)
    return EnumNumber::Wrong;
  llValue = llRead;
  return EnumNumber::Valid;
}

// An address text. Written unquoted, an address with a comma (a server
// address with its bind part, as an operator types it) reads as a list: its
// parts are joined again. Addresses hold no blanks, so none are lost.
QString Raw_ReadAddress(const QSettings &clSettings, const QString &clstrKey, const QString &clstrDefault)
{
  const QVariant clValue = clSettings.value(clstrKey, clstrDefault);
  if (clValue.typeId() == QMetaType::QStringList)
    return clValue.toStringList().join(QLatin1Char(','));
  return clValue.toString();
}

// An int that the file may hold or leave out. A missing key gives iDefault;
// a value that is no int also gives iDefault and reports the key.
qint32 Raw_ReadInt(const QSettings &clSettings, const QString &clstrKey, qint32 iDefault, QString &clstrError)
{
  qint64 llValue = iDefault;
  if (Raw_ReadNumber(clSettings, clstrKey, INT32_MIN, INT32_MAX, llValue) == EnumNumber::Wrong)
  {
    clstrError = Raw_KeyError(clstrKey.section(QLatin1Char('/'), -1));
    return iDefault;
  }
  return static_cast<qint32>(llValue);
}

// A number in [llMin, llMax], llDefault when the key is missing, and llWrong when
// it holds anything else, so that the caller's check refuses it with the key's
// own message.
qint64 Raw_ReadChecked(const QSettings &clSettings, const QString &clstrKey, qint64 llDefault, qint64 llMin,
                       qint64 llMax, qint64 llWrong)
{
  qint64 llValue = llDefault;
  if (Raw_ReadNumber(clSettings, clstrKey, llMin, llMax, llValue) == EnumNumber::Wrong)
    return llWrong;
  return llValue;
}
} // namespace

QString SdrEntry_ConnectAddress(const QString &clstrConnect)
{
  static const QString clstrTcp = QStringLiteral("TCP:");
  return clstrConnect.startsWith(clstrTcp, Qt::CaseInsensitive) ? clstrConnect : clstrTcp + clstrConnect;
}

CLocalSettings::CLocalSettings()
    : clstrSettingsFile(QOndavisBasic::GetSettingsFile(QStringLiteral("ondavislocation.ini"))),
      clstrLocationName(QStringLiteral("Edit location")), iSearchTimeOut(20), iSearchInterval(10),
      clstrBaseFileName(QStringLiteral("Ondavis")), iTimeZone(0), iMaxAge(14), llMinDiskSpace(134217728),
      iRecordZStdCompress(3), bRecordShortenedMeasurement(false),
      clstrServerAddress(QStringLiteral("TCPSERVER::50394")), iServerZStdCompress(3), bServerShortenedMeasurement(false)
{
}

CLocalSettings::~CLocalSettings() = default;

CLocalSettings &CLocalSettings::operator=(const CLocalSettings &clOther)
{
  if (this == &clOther)
    return *this;
  clstrSettingsFile = clOther.clstrSettingsFile;
  clstrLocationName = clOther.clstrLocationName;
  iSearchTimeOut = clOther.iSearchTimeOut;
  iSearchInterval = clOther.iSearchInterval;
  clSdrList = clOther.clSdrList;
  clstrRecordPath = clOther.clstrRecordPath;
  clstrBaseFileName = clOther.clstrBaseFileName;
  iTimeZone = clOther.iTimeZone;
  iMaxAge = clOther.iMaxAge;
  llMinDiskSpace = clOther.llMinDiskSpace;
  iRecordZStdCompress = clOther.iRecordZStdCompress;
  bRecordShortenedMeasurement = clOther.bRecordShortenedMeasurement;
  clstrServerAddress = clOther.clstrServerAddress;
  iServerZStdCompress = clOther.iServerZStdCompress;
  bServerShortenedMeasurement = clOther.bServerShortenedMeasurement;
  return *this;
}

bool CLocalSettings::Load(QSettings *pclSettings, QString &clstrError)
{
  if (!pclSettings)
  {
    clstrError = QCoreApplication::translate("CLocalSettings", "Error: Can not create internal resources!");
    return false;
  }
  // QSettings parses a section only when it is first read; reading every key
  // now lets the status cover the whole file before any value is used.
  pclSettings->allKeys();
  const QSettings::Status eStatus = pclSettings->status();
  if (eStatus != QSettings::NoError)
  {
    clstrError = QCoreApplication::translate("CLocalSettings", "Error: Misformatted file! (eStatus: %1)")
                     .arg(static_cast<int>(eStatus));
    return false;
  }
  const QSettings &clIni = *pclSettings;

  // Everything is read into a copy and taken over only when the whole file
  // could be used: a refused file never leaves a half-loaded mix behind.
  CLocalSettings clNew;
  clNew = *this;

  clNew.clstrLocationName =
      clIni.value(QStringLiteral("Basic/LocationName"), QStringLiteral("Edit location")).toString();
  if (clNew.clstrLocationName.isEmpty())
  {
    clNew.clstrLocationName = QStringLiteral("Edit location");
    clstrError = QCoreApplication::translate("CLocalSettings", "Error: 'LocationName' not defined or wrong!");
  }
  else if (!Is_LocationNameAccepted(clNew.clstrLocationName))
  {
    // The location number is made from the name the header holds: cut here,
    // name and number stay one pair.
    clNew.clstrLocationName = Raw_Cut_LocationName(clNew.clstrLocationName);
    clstrError = Raw_LocationNameTooLong();
  }

  clNew.iSearchTimeOut =
      static_cast<qint32>(Raw_ReadChecked(clIni, QStringLiteral("Sdr/SearchTimeOut"), 30, INT32_MIN, INT32_MAX, 0));
  if (clNew.iSearchTimeOut < 1)
  {
    clNew.iSearchTimeOut = 30;
    clstrError = QCoreApplication::translate("CLocalSettings", "Error: 'SearchTimeOut' not defined or wrong!");
  }
  // 0 switches the periodic search off; anything else must leave the receivers
  // at least 5 s between searches.
  clNew.iSearchInterval =
      static_cast<qint32>(Raw_ReadChecked(clIni, QStringLiteral("Sdr/SearchInterval"), 30, INT32_MIN, INT32_MAX, -1));
  if (clNew.iSearchInterval < 5 && clNew.iSearchInterval != 0)
  {
    clNew.iSearchInterval = 5;
    clstrError = QCoreApplication::translate("CLocalSettings", "Error: 'SearchInterval' not defined or wrong!");
  }

  clNew.clSdrList.clear();
  qint64 llCount = Raw_ReadChecked(clIni, QStringLiteral("Sdr/SdrCount"), 0, INT64_MIN, INT64_MAX, -1);
  if (llCount < 0 || llCount > g_llMaxSdrCount)
  {
    clstrError = QCoreApplication::translate("CLocalSettings", "Error: 'SdrCount' not defined or wrong!");
    llCount = 0;
  }
  for (qint64 n = 1; n <= llCount; ++n)
  {
    const QString clstrDriverKey = QStringLiteral("SdrDriver_%1").arg(n);
    const QString clstrIndexKey = QStringLiteral("SdrIndex_%1").arg(n);
    const QString clstrConnectKey = QStringLiteral("SdrConnect_%1").arg(n);
    StructSdrEntry stEntry;
    stEntry.clstrDriver = clIni.value(QStringLiteral("Sdr/") + clstrDriverKey).toString();
    if (stEntry.clstrDriver.isEmpty())
    {
      clstrError = Raw_KeyError(clstrDriverKey);
      continue;
    }
    qint64 llIndex = 0;
    if (Raw_ReadNumber(clIni, QStringLiteral("Sdr/") + clstrIndexKey, 0, UINT32_MAX, llIndex) == EnumNumber::Wrong)
    {
      clstrError = Raw_KeyError(clstrIndexKey);
      continue;
    }
    stEntry.clstrConnect = Raw_ReadAddress(clIni, QStringLiteral("Sdr/") + clstrConnectKey, QString());
    if (stEntry.clstrConnect.isEmpty())
    {
      clstrError = Raw_KeyError(clstrConnectKey);
      continue;
    }
    stEntry.iReserved = 0;
    stEntry.ulIndex = static_cast<quint32>(llIndex) & 0xFFu;
    clNew.clSdrList.append(stEntry);
  }

  // From here on a wrong value cannot be corrected: the file is refused.
  clNew.clstrRecordPath = clIni.value(QStringLiteral("Record/RecordPath")).toString();
  if (clNew.clstrRecordPath.isEmpty())
  {
    clstrError = QCoreApplication::translate("CLocalSettings", "Error: 'RecordPath' not defined or wrong!");
    return false;
  }
  clNew.clstrBaseFileName = clIni.value(QStringLiteral("Record/BaseFileName"), QStringLiteral("Ondavis")).toString();
  clNew.iTimeZone = Raw_ReadInt(clIni, QStringLiteral("Record/TimeZone"), 0, clstrError);
  clNew.iMaxAge =
      static_cast<qint32>(Raw_ReadChecked(clIni, QStringLiteral("Record/MaxAge"), 14, INT32_MIN, INT32_MAX, -1));
  if (clNew.iMaxAge < 0)
  {
    clstrError = QCoreApplication::translate("CLocalSettings", "Error: 'MaxAge' not defined or wrong!");
    return false;
  }
  clNew.llMinDiskSpace = Raw_ReadChecked(clIni, QStringLiteral("Record/MinDiskSpace"), 0, INT64_MIN, INT64_MAX, -1);
  if (clNew.llMinDiskSpace < 0)
  {
    clstrError = QCoreApplication::translate("CLocalSettings", "Error: 'MinDiskSpace' not defined or wrong!");
    return false;
  }
  clNew.iRecordZStdCompress = Raw_ReadInt(clIni, QStringLiteral("Record/ZStdCompress"), 3, clstrError);
  clNew.bRecordShortenedMeasurement = clIni.value(QStringLiteral("Record/ShortenedMeasurement"), false).toBool();

  clNew.clstrServerAddress =
      Raw_ReadAddress(clIni, QStringLiteral("Server/ServerAddress"), QStringLiteral("TCPSERVER::50394"));
  // Whether a server can listen there is the reload's and the upload check's
  // question (Check_ServerAddress): a file on disk with an unusable address
  // still names the location, its receivers and where results go, so the
  // jobs record while no viewer is served.
  if (!clNew.clstrServerAddress.startsWith(QStringLiteral("TCPSERVER:"), Qt::CaseInsensitive))
    clstrError = QCoreApplication::translate("CLocalSettings", "Error: 'ServerAddress' not defined or wrong!");
  clNew.iServerZStdCompress = Raw_ReadInt(clIni, QStringLiteral("Server/ZStdCompress"), 3, clstrError);
  clNew.bServerShortenedMeasurement = clIni.value(QStringLiteral("Server/ShortenedMeasurement"), false).toBool();

  *this = clNew;
  return true;
}

bool CLocalSettings::Save(QSettings *pclSettings, QString &clstrError)
{
  if (!pclSettings)
  {
    clstrError = QCoreApplication::translate("CLocalSettings", "Error: Can not create internal resources!");
    return false;
  }
  QSettings &clIni = *pclSettings;
  clIni.setValue(QStringLiteral("Basic/LocationName"), clstrLocationName);

  // Entries of an earlier, longer list must not survive a shorter one.
  const qint64 llOldCount = Raw_ReadChecked(clIni, QStringLiteral("Sdr/SdrCount"), 0, INT64_MIN, INT64_MAX, 0);
  const qint64 llNewCount = clSdrList.size();
  clIni.setValue(QStringLiteral("Sdr/SearchTimeOut"), iSearchTimeOut);
  clIni.setValue(QStringLiteral("Sdr/SearchInterval"), iSearchInterval);
  clIni.setValue(QStringLiteral("Sdr/SdrCount"), llNewCount);
  for (qint64 n = 1; n <= llNewCount; ++n)
  {
    const StructSdrEntry &stEntry = clSdrList.at(n - 1);
    clIni.setValue(QStringLiteral("Sdr/SdrDriver_%1").arg(n), stEntry.clstrDriver);
    clIni.setValue(QStringLiteral("Sdr/SdrIndex_%1").arg(n), stEntry.ulIndex);
    clIni.setValue(QStringLiteral("Sdr/SdrConnect_%1").arg(n), stEntry.clstrConnect);
  }
  if (llOldCount > llNewCount)
  {
    // Walk the keys the file holds rather than the numbers up to the old count:
    // a garbled count must not turn into billions of removals.
    static const QRegularExpression clEntryKey(QStringLiteral("^Sdr(?:Driver|Index|Connect)_([1-9][0-9]{0,18})$"));
    clIni.beginGroup(QStringLiteral("Sdr"));
    const QStringList clKeys = clIni.childKeys();
    for (const QString &clstrKey : clKeys)
    {
      const QRegularExpressionMatch clMatch = clEntryKey.match(clstrKey);
      bool bOk = false;
      const qint64 llNumber = clMatch.hasMatch() ? clMatch.captured(1).toLongLong(&bOk) : 0;
      if (bOk && llNumber > llNewCount && llNumber <= llOldCount)
        clIni.remove(clstrKey);
    }
    clIni.endGroup();
  }

  clIni.setValue(QStringLiteral("Record/RecordPath"), clstrRecordPath);
  clIni.setValue(QStringLiteral("Record/BaseFileName"), clstrBaseFileName);
  clIni.setValue(QStringLiteral("Record/TimeZone"), iTimeZone);
  clIni.setValue(QStringLiteral("Record/MaxAge"), iMaxAge);
  clIni.setValue(QStringLiteral("Record/MinDiskSpace"), llMinDiskSpace);
  clIni.setValue(QStringLiteral("Record/ZStdCompress"), iRecordZStdCompress);
  clIni.setValue(QStringLiteral("Record/ShortenedMeasurement"), bRecordShortenedMeasurement);

  clIni.setValue(QStringLiteral("Server/ServerAddress"), clstrServerAddress);
  clIni.setValue(QStringLiteral("Server/ZStdCompress"), iServerZStdCompress);
  clIni.setValue(QStringLiteral("Server/ShortenedMeasurement"), bServerShortenedMeasurement);

  clIni.sync();
  // A file that could not be written is no success: the viewer would otherwise
  // send the recorder the old bytes and the operator's changes would be lost.
  const QSettings::Status eStatus = clIni.status();
  if (eStatus != QSettings::NoError)
  {
    clstrError = QCoreApplication::translate("CLocalSettings", "Error: Can not write file! (eStatus: %1)")
                     .arg(static_cast<int>(eStatus));
    return false;
  }
  return true;
}

quint8 CLocalSettings::Compare(const CLocalSettings &clOther) const
{
  quint8 ucMask = 0;
  if (clstrLocationName != clOther.clstrLocationName)
    ucMask |= 0x01;
  if (iSearchTimeOut != clOther.iSearchTimeOut || iSearchInterval != clOther.iSearchInterval)
    ucMask |= 0x02;

  // Each running entry is held against the first entry of the same driver in
  // the other list, so order does not matter while driver names are unique.
  bool bListDiffers = clSdrList.size() != clOther.clSdrList.size();
  for (qsizetype i = 0; !bListDiffers && i < clSdrList.size(); ++i)
  {
    const StructSdrEntry &stEntry = clSdrList.at(i);
    const StructSdrEntry *pstMatch = nullptr;
    for (const StructSdrEntry &stOther : clOther.clSdrList)
      if (stOther.clstrDriver == stEntry.clstrDriver)
      {
        pstMatch = &stOther;
        break;
      }
    bListDiffers = !pstMatch || pstMatch->clstrConnect != stEntry.clstrConnect;
  }
  if (bListDiffers)
    ucMask |= 0x04;

  if (clstrRecordPath != clOther.clstrRecordPath || clstrBaseFileName != clOther.clstrBaseFileName ||
      iTimeZone != clOther.iTimeZone)
    ucMask |= 0x08;
  if (iMaxAge != clOther.iMaxAge || llMinDiskSpace != clOther.llMinDiskSpace ||
      iRecordZStdCompress != clOther.iRecordZStdCompress ||
      bRecordShortenedMeasurement != clOther.bRecordShortenedMeasurement)
    ucMask |= 0x10;
  if (clstrServerAddress != clOther.clstrServerAddress)
    ucMask |= 0x20;
  if (iServerZStdCompress != clOther.iServerZStdCompress ||
      bServerShortenedMeasurement != clOther.bServerShortenedMeasurement)
    ucMask |= 0x40;
  return ucMask;
}

bool CLocalSettings::Is_LocationNameAccepted(const QString &clstrName)
{
  return !clstrName.isEmpty() && clstrName.toUtf8().size() <= qsizetype(MaxLocationNameBytes);
}

QString CLocalSettings::Raw_Cut_LocationName(const QString &clstrName)
{
  QString clstrCut = clstrName;
  while (clstrCut.toUtf8().size() > qsizetype(MaxLocationNameBytes))
  {
    // Never half a surrogate pair.
    clstrCut.chop(clstrCut.size() >= 2 && clstrCut.at(clstrCut.size() - 1).isLowSurrogate() ? 2 : 1);
  }
  return clstrCut;
}

QString CLocalSettings::Raw_LocationNameTooLong()
{
  return QCoreApplication::translate("CLocalSettings", "Error: 'LocationName' is longer than %1 bytes!")
      .arg(MaxLocationNameBytes);
}

QString CLocalSettings::Missing_Key(const QSettings &clIni)
{
  // Every key Save writes: a file that lacks one was cut or written by hand,
  // and the defaults that loading would fill in were never chosen.
  static const char *const apszKeys[] = {"Basic/LocationName",
                                         "Sdr/SearchTimeOut",
                                         "Sdr/SearchInterval",
                                         "Sdr/SdrCount",
                                         "Record/RecordPath",
                                         "Record/BaseFileName",
                                         "Record/TimeZone",
                                         "Record/MaxAge",
                                         "Record/MinDiskSpace",
                                         "Record/ZStdCompress",
                                         "Record/ShortenedMeasurement",
                                         "Server/ServerAddress",
                                         "Server/ZStdCompress",
                                         "Server/ShortenedMeasurement"};
  for (const char *pszKey : apszKeys)
    if (!clIni.contains(QLatin1String(pszKey)))
      return QString::fromLatin1(pszKey);
  return QString();
}

const std::vector<CLocalSettings::StructBound> &CLocalSettings::Bounds()
{
  // What the location dialog offers.
  static const std::vector<StructBound> clBounds = {
      {"Sdr/SearchTimeOut", 5, 120, &CLocalSettings::iSearchTimeOut, nullptr},
      {"Sdr/SearchInterval", 0, 3600, &CLocalSettings::iSearchInterval, nullptr},
      {"Record/TimeZone", 0, 1, &CLocalSettings::iTimeZone, nullptr},
      {"Record/MaxAge", 0, 365, &CLocalSettings::iMaxAge, nullptr},
      {"Record/MinDiskSpace", 0, MaxMinDiskSpace, nullptr, &CLocalSettings::llMinDiskSpace},
      {"Record/ZStdCompress", 0, MaxZStdCompress, &CLocalSettings::iRecordZStdCompress, nullptr},
      {"Server/ZStdCompress", 0, MaxZStdCompress, &CLocalSettings::iServerZStdCompress, nullptr},
  };
  return clBounds;
}

const CLocalSettings::StructBound &CLocalSettings::Bound(const char *pszKey)
{
  for (const StructBound &stBound : Bounds())
    if (qstrcmp(stBound.pszKey, pszKey) == 0)
      return stBound;
  Q_ASSERT_X(false, "CLocalSettings::Bound", pszKey);
  return Bounds().front();
}

qint64 CLocalSettings::StructBound::Value(const CLocalSettings &clSettings) const
{
  return pInt ? qint64(clSettings.*pInt) : clSettings.*pLong;
}

QString CLocalSettings::Check_Bounds() const
{
  for (const StructBound &stBound : Bounds())
  {
    const qint64 llValue = stBound.Value(*this);
    if (llValue < stBound.llMin || llValue > stBound.llMax)
      return QCoreApplication::translate("CLocalSettings", "Error: '%1' is %2, allowed are %3 to %4!")
          .arg(QString::fromLatin1(stBound.pszKey).section(QLatin1Char('/'), -1))
          .arg(llValue)
          .arg(stBound.llMin)
          .arg(stBound.llMax);
  }
  return QString();
}

QString CLocalSettings::Check_MinDiskSpace(qint64 llMinDiskSpace, qint64 llVolumeBytes)
{
  // The disk pass deletes the oldest files until more than this is free: a
  // volume that can never free as much would lose every file but the newest.
  if (llMinDiskSpace == 0 || llVolumeBytes <= 0 || llMinDiskSpace < llVolumeBytes)
    return QString();
  return QCoreApplication::translate("CLocalSettings",
                                     "Error: 'MinDiskSpace' is %1, the record folder's volume holds only %2!")
      .arg(QLocale().formattedDataSize(llMinDiskSpace, 2, QLocale::DataSizeIecFormat),
           QLocale().formattedDataSize(llVolumeBytes, 2, QLocale::DataSizeIecFormat));
}

QString CLocalSettings::Check_File(QSettings *pclSettings)
{
  CLocalSettings clSettings;
  QString clstrError;
  if (!clSettings.Load(pclSettings, clstrError))
    return clstrError;
  // A value loading had to correct is refused too: the recorder would run
  // with something nobody chose.
  if (!clstrError.isEmpty())
    return clstrError;
  const QString clstrServer = Check_ServerAddress(clSettings.clstrServerAddress);
  if (!clstrServer.isEmpty())
    return clstrServer;
  const QString clstrMissing = Missing_Key(*pclSettings);
  if (!clstrMissing.isEmpty())
    return QCoreApplication::translate("CLocalSettings", "Error: '%1' missing, the file is incomplete!")
        .arg(clstrMissing);
  const QString clstrBounds = clSettings.Check_Bounds();
  if (!clstrBounds.isEmpty())
    return clstrBounds;
  return clSettings.Check_Files();
}

namespace
{
// Line breaks and other control characters: a name that holds one is no
// name an operator typed, and it breaks every line of the log that shows it.
bool Raw_HasControl(const QString &clstrText)
{
  return std::any_of(clstrText.cbegin(), clstrText.cend(),
                     [](QChar c) { return c.category() == QChar::Other_Control; });
}
} // namespace

bool CLocalSettings::Is_RecordPathAccepted(const QString &clstrPath)
{
  return !clstrPath.isEmpty() && QDir::isAbsolutePath(clstrPath) && !Raw_HasControl(clstrPath) &&
         clstrPath.toUtf8().size() <= MaxRecordPathBytes;
}

bool CLocalSettings::Is_BaseFileNameAccepted(const QString &clstrName)
{
  return !clstrName.isEmpty() && !clstrName.contains(QLatin1Char('/')) && !clstrName.contains(QLatin1Char('\0')) &&
         !clstrName.contains(QStringLiteral("..")) && !Raw_HasControl(clstrName) &&
         clstrName.toUtf8().size() <= MaxBaseFileNameBytes;
}

QString CLocalSettings::Check_Files() const
{
  const auto fnWhy = [](const char *pszKey, const QString &clstrValue, qsizetype nMaxBytes)
  {
    if (Raw_HasControl(clstrValue))
      return QCoreApplication::translate("CLocalSettings", "Error: '%1' holds a control character!")
          .arg(QLatin1String(pszKey));
    if (clstrValue.toUtf8().size() > nMaxBytes)
      return QCoreApplication::translate("CLocalSettings", "Error: '%1' is longer than %2 bytes!")
          .arg(QLatin1String(pszKey))
          .arg(nMaxBytes);
    return QString();
  };
  if (!Is_RecordPathAccepted(clstrRecordPath))
  {
    const QString clstrWhy = fnWhy("RecordPath", clstrRecordPath, MaxRecordPathBytes);
    return !clstrWhy.isEmpty()
               ? clstrWhy
               : QCoreApplication::translate("CLocalSettings", "Error: 'RecordPath' must be an absolute folder!");
  }
  if (!Is_BaseFileNameAccepted(clstrBaseFileName))
  {
    const QString clstrWhy = fnWhy("BaseFileName", clstrBaseFileName, MaxBaseFileNameBytes);
    return !clstrWhy.isEmpty()
               ? clstrWhy
               : QCoreApplication::translate("CLocalSettings", "Error: 'BaseFileName' must be a plain file name!");
  }
  return QString();
}

QString CLocalSettings::Check_ServerAddress(const QString &clstrAddress)
{
  const QString clstrReason = QTcpServerEx::Raw_CheckAddress(clstrAddress);
  if (clstrReason.isEmpty())
    return QString();
  return QCoreApplication::translate("CLocalSettings", "Error: 'ServerAddress' can not be used (%1)!").arg(clstrReason);
}
