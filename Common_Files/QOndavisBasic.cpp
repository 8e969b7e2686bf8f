#include "QOndavisBasic.h"

#include "OndavisPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

const QStringList QOndavisBasic::clAlignmentFileNames = {
    QString(), QStringLiteral("OndavisDriver_LimeMini.ad"), QStringLiteral("OndavisDriver_LimeUsb.ad"),
    QStringLiteral("OndavisDriver_RtlSdr.ad"), QStringLiteral("OndavisDriver_Airspy.ad")};

QString QOndavisBasic::GetAlignmentFileName(int iIndex)
{
  return clAlignmentFileNames.value(iIndex);
}

namespace
{
// Shared folders (Windows' ProgramData) win over per-user ones where both exist.
const QRegularExpression
    g_clProgramData(QRegularExpression::anchoredPattern(QStringLiteral(R"(.*([\\/])ProgramData([\\/]).*)")),
                    QRegularExpression::CaseInsensitiveOption);
const QRegularExpression g_clDotConfig(QRegularExpression::anchoredPattern(QStringLiteral(R"(.*([\\/])\.config.*)")),
                                       QRegularExpression::CaseInsensitiveOption);
const QRegularExpression g_clHomeLocalShare(
    QRegularExpression::anchoredPattern(QStringLiteral(R"(.*(?:/home/[^/]+|~(?:/[^/]+)?)/\.local/share.*)")),
    QRegularExpression::CaseInsensitiveOption);

QString Raw_FirstMatch(const QStringList &clList, const QRegularExpression &clExpression)
{
  for (const QString &clstrEntry : clList)
    if (clExpression.match(clstrEntry).hasMatch())
      return clstrEntry;
  return QString();
}

// Names are compared with whole path components, never with parts of them: a
// folder such as /srv/Ondavis-data must survive when the program is "Ondavis".
bool Raw_HasComponent(const QString &clstrPath, const QString &clstrName)
{
  return clstrName.isEmpty() || clstrPath.split(QLatin1Char('/')).contains(clstrName);
}

// Removes the last component equal to clstrName, then one trailing "/". The
// program's folder is the innermost one, so a home folder of the same name stays.
void Raw_RemoveComponent(QString &clstrPath, const QString &clstrName)
{
  if (clstrName.isEmpty())
    return;
  QStringList clParts = clstrPath.split(QLatin1Char('/'));
  const qsizetype iIndex = clParts.lastIndexOf(clstrName);
  if (iIndex < 0)
    return;
  clParts.removeAt(iIndex);
  clstrPath = clParts.join(QLatin1Char('/'));
  if (clstrPath.endsWith(QLatin1Char('/')))
    clstrPath.chop(1);
}

void Raw_AppendComponent(QString &clstrPath, const QString &clstrName)
{
  if (!clstrName.isEmpty())
    clstrPath += QLatin1Char('/') + clstrName;
}

bool Raw_CreateFolder(const QString &clstrFolder)
{
  return QDir().mkpath(clstrFolder);
}
} // namespace

void QOndavisBasic::Raw_AppendOrgAppPath(QString &clstrPath, const QString &clstrName)
{
  const QString clstrOrganisation = QCoreApplication::organizationName();
  if (Raw_HasComponent(clstrPath, clstrOrganisation))
  {
    if (!Raw_HasComponent(clstrPath, clstrName))
      Raw_AppendComponent(clstrPath, clstrName);
    return;
  }
  Raw_RemoveComponent(clstrPath, clstrName);
  Raw_AppendComponent(clstrPath, clstrOrganisation);
  Raw_AppendComponent(clstrPath, clstrName);
}

QString QOndavisBasic::GetSettingsFolder(bool bCreate)
{
  const QString clstrProgram = QCoreApplication::applicationName();
  const QStringList clLocations = QStandardPaths::standardLocations(QStandardPaths::ConfigLocation);
  QString clstrFolder = Raw_FirstMatch(clLocations, g_clProgramData);
  if (clstrFolder.isEmpty())
    clstrFolder = Raw_FirstMatch(clLocations, g_clDotConfig);
  if (!clstrFolder.isEmpty())
  {
    Raw_AppendOrgAppPath(clstrFolder, clstrProgram);
    if (!bCreate)
      return clstrFolder;
    const QFileInfo clInfo(clstrFolder);
    if (clInfo.exists() ? (clInfo.isDir() && clInfo.isWritable()) : Raw_CreateFolder(clstrFolder))
      return clstrFolder;
  }

  QString clstrFallback = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
  if (!clstrFallback.isEmpty())
  {
    Raw_AppendOrgAppPath(clstrFallback, clstrProgram);
    if (bCreate && !QFileInfo::exists(clstrFallback))
      Raw_CreateFolder(clstrFallback);
  }
  return clstrFallback;
}

QString QOndavisBasic::GetSettingsFile(const QString &clstrFileName)
{
  QString clstrFolder = GetSettingsFolder(false);
  if (clstrFolder.isEmpty())
    return clstrFolder;
  // Every program arrives at the recorder's folder: only the folder named after
  // the running program changes.
  const QString clstrProgram = QCoreApplication::applicationName();
  if (!clstrProgram.isEmpty())
  {
    QStringList clParts = clstrFolder.split(QLatin1Char('/'));
    const qsizetype iIndex = clParts.lastIndexOf(clstrProgram);
    if (iIndex >= 0)
    {
      clParts[iIndex] = QStringLiteral("OndavisRecord");
      clstrFolder = clParts.join(QLatin1Char('/'));
    }
  }
  Raw_AppendComponent(clstrFolder, clstrFileName);
  return clstrFolder;
}

QString QOndavisBasic::GetRecordPath()
{
  const QString clstrFile = GetSettingsFile(QStringLiteral("ondavislocation.ini"));
  if (clstrFile.isEmpty() || !QFileInfo::exists(clstrFile))
    return QString();
  QString clstrError;
  const std::unique_ptr<QSettings> pclSettings = OpenSettingsFile(clstrFile, clstrError);
  return pclSettings ? pclSettings->value(QStringLiteral("Record/RecordPath")).toString() : QString();
}

QString QOndavisBasic::GetUserSettingsFile(const QString &clstrOrganisation, const QString &clstrApplication)
{
  return QStringLiteral("%1/%2/%3.conf")
      .arg(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), clstrOrganisation,
           clstrApplication);
}

QString QOndavisBasic::CheckSettingsFile(const QString &clstrPath)
{
  const QFileInfo clInfo(clstrPath);
  if (clstrPath.isEmpty() || !clInfo.exists() || clInfo.isFile())
    return QString();
  if (clInfo.isDir())
    return tr("Error: Settings file '%1' is a folder!").arg(clstrPath);
  return tr("Error: Settings file '%1' is not a regular file!").arg(clstrPath);
}

namespace
{
const QByteArray g_clUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// The settings of a copy without the byte-order mark, in the per-user
// folder: the INI reader takes the mark for a broken first line. The copy
// lives as long as the object.
struct StructBomFreeCopy
{
  QTemporaryFile clCopy;
  explicit StructBomFreeCopy(const QByteArray &clData)
      : clCopy(QDir(OndavisPlatform::UserTempFolder()).filePath(QStringLiteral("settings_XXXXXX.ini")))
  {
    if (clCopy.open())
    {
      clCopy.write(clData);
      clCopy.close();
    }
  }
};

class CBomFreeSettings : private StructBomFreeCopy, public QSettings
{
public:
  explicit CBomFreeSettings(const QByteArray &clData)
      : StructBomFreeCopy(clData), QSettings(clCopy.fileName(), QSettings::IniFormat)
  {
  }
};
} // namespace

QByteArray QOndavisBasic::Raw_Without_Bom(const QByteArray &clData)
{
  return clData.startsWith(g_clUtf8Bom) ? clData.mid(g_clUtf8Bom.size()) : clData;
}

std::unique_ptr<QSettings> QOndavisBasic::OpenSettingsFile(const QString &clstrPath, QString &clstrError)
{
  clstrError = CheckSettingsFile(clstrPath);
  if (!clstrError.isEmpty())
    return nullptr;
  // An editor that saves UTF-8 with a byte-order mark: read past it.
  QFile clFile(clstrPath);
  if (clFile.open(QIODevice::ReadOnly) && clFile.peek(g_clUtf8Bom.size()) == g_clUtf8Bom)
    return std::make_unique<CBomFreeSettings>(Raw_Without_Bom(clFile.readAll()));
  return std::make_unique<QSettings>(clstrPath, QSettings::IniFormat);
}

QString QOndavisBasic::GetDefaultRecordPath()
{
  const QStringList clLocations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
  QString clstrPath = Raw_FirstMatch(clLocations, g_clProgramData);
  if (clstrPath.isEmpty())
    clstrPath = Raw_FirstMatch(clLocations, g_clHomeLocalShare);
  if (clstrPath.isEmpty())
    clstrPath = clLocations.value(0);
  if (clstrPath.isEmpty())
    clstrPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (clstrPath.isEmpty())
    return QString();

  Raw_RemoveComponent(clstrPath, QCoreApplication::applicationName());
  Raw_AppendOrgAppPath(clstrPath, QStringLiteral("recordPath"));
  if (!QFileInfo::exists(clstrPath))
    Raw_CreateFolder(clstrPath);
  return clstrPath;
}
