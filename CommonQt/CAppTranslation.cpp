#include "CAppTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace
{
// Qt's catalogues first; the program's own (named after the application)
// follows and so takes precedence where both translate a text.
const char *const apcQtCatalogues[] = {"qt",         "qtbase",       "qtconnectivity", "qtdeclarative",
                                       "qtlocation", "qtmultimedia", "qtserialport"};

// The locale's user-interface languages and its BCP 47 name, plus the
// two-letter language of every "xx-…" tag, each once.
QStringList LanguageTags(const QLocale &clLocale)
{
  QStringList clstrlTags = clLocale.uiLanguages();
  clstrlTags.append(clLocale.bcp47Name());
  const qsizetype iCount = clstrlTags.size();
  for (qsizetype i = 0; i < iCount; ++i)
  {
    if (clstrlTags.at(i).indexOf(QLatin1Char('-')) == 2)
      clstrlTags.append(clstrlTags.at(i).left(2));
  }
  clstrlTags.removeDuplicates();
  return clstrlTags;
}
} // namespace

namespace
{
CAppTranslation *g_pclInstance = nullptr;
} // namespace

CAppTranslation::CAppTranslation(QObject *pclParent) : QObject(pclParent)
{
  g_pclInstance = this;
}

CAppTranslation *CAppTranslation::Instance()
{
  return g_pclInstance;
}

CAppTranslation::~CAppTranslation()
{
  if (g_pclInstance == this)
    g_pclInstance = nullptr;
  Raw_RemoveTranslators();
  // Without an application left to remove them from, the translators are
  // still ours to free.
  qDeleteAll(m_clTranslators);
  m_clTranslators.clear();
}

void CAppTranslation::Init(QCoreApplication *pclApplication)
{
  m_pclApplication = pclApplication;
  m_clstrlSearchFolders.clear();
  for (const QString &clstrBase : {QCoreApplication::applicationDirPath(), QDir::currentPath()})
  {
    m_clstrlSearchFolders.append(clstrBase + QStringLiteral("/languages/"));
    m_clstrlSearchFolders.append(clstrBase + QLatin1Char('/'));
  }
  m_clstrlSearchFolders.removeDuplicates();
  SetLanguage(QLocale());
  Raw_FollowShownLanguage();
}

void CAppTranslation::Raw_FollowShownLanguage()
{
  // Numbers and dates in the language the texts are shown in, so a desktop
  // in a language without catalogue gets no "0,00" beside "12.5 MHz".
  const QLocale clDefault;
  if (clDefault.language() == QLocale::C)
    return;
  const QLocale::Language eShown = m_iCurrentLanguage < 0 ? QLocale::English : QLocale::Language(m_iCurrentLanguage);
  if (clDefault.language() != eShown)
    QLocale::setDefault(QLocale(eShown));
}

void CAppTranslation::SetLanguage(const QLocale &clLocale)
{
  if (m_pclApplication.isNull())
    return;
  const QStringList clstrlTags = LanguageTags(clLocale);
  Raw_RemoveTranslators();
  m_iCurrentLanguage = clLocale.language();
  if (clLocale.language() == QLocale::C)
  {
    m_iCurrentLanguage = -1;
    return;
  }

  // The program's own catalogue decides the language shown; Qt's catalogues
  // follow it, so a language the program lacks gets no foreign dialogs.
  QString clstrProgramFile;
  QString clstrShownTag;
  for (const QString &clstrTag : clstrlTags)
  {
    for (const QString &clstrFolder : m_clstrlSearchFolders)
    {
      const QString clstrFile =
          QStringLiteral("%1%2_%3.qm").arg(clstrFolder, QCoreApplication::applicationName(), clstrTag);
      QTranslator clProbe;
      if (QFileInfo::exists(clstrFile) && clProbe.load(clstrFile))
      {
        clstrProgramFile = clstrFile;
        clstrShownTag = clstrTag;
        break;
      }
    }
    if (!clstrProgramFile.isEmpty())
      break;
  }
  if (clstrProgramFile.isEmpty())
  {
    m_iCurrentLanguage = -1;
    return;
  }
  const QLocale::Language eShown = QLocale(clstrShownTag).language();
  QStringList clstrlQtTags;
  for (const QString &clstrTag : clstrlTags)
    if (QLocale(clstrTag).language() == eShown)
      clstrlQtTags.append(clstrTag);

  // Qt's own catalogues (standard buttons, file dialogs) come with the
  // system's Qt; a copy in our folders still wins. The system's "qt" is only
  // a list of the module catalogues, which are loaded one by one.
  QStringList clstrlQtFolders = m_clstrlSearchFolders;
  const QString clstrSystemFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QLatin1Char('/');
  clstrlQtFolders.append(clstrSystemFolder);
  clstrlQtFolders.removeDuplicates();

  const auto fnInstall = [this](const QString &clstrFile)
  {
    auto *pclTranslator = new QTranslator;
    if (!pclTranslator->load(clstrFile) || !QCoreApplication::installTranslator(pclTranslator))
    {
      delete pclTranslator;
      return false;
    }
    m_clTranslators.append(pclTranslator);
    return true;
  };
  for (const char *pcCatalogue : apcQtCatalogues)
  {
    const QString clstrCatalogue = QString::fromLatin1(pcCatalogue);
    bool bInstalled = false;
    for (const QString &clstrTag : clstrlQtTags)
    {
      for (const QString &clstrFolder : clstrlQtFolders)
      {
        if (clstrFolder == clstrSystemFolder && clstrCatalogue == QLatin1String("qt"))
          continue;
        const QString clstrFile = QStringLiteral("%1%2_%3.qm").arg(clstrFolder, clstrCatalogue, clstrTag);
        if (QFileInfo::exists(clstrFile) && fnInstall(clstrFile))
        {
          bInstalled = true;
          break;
        }
      }
      if (bInstalled)
        break;
    }
  }
  if (fnInstall(clstrProgramFile))
    m_iCurrentLanguage = eShown;
  else
    Raw_RemoveTranslators();
}

QString CAppTranslation::CurrentTag() const
{
  if (m_iCurrentLanguage < 0)
    return QStringLiteral("en");
  QString clstrTag = QLocale(QLocale::Language(m_iCurrentLanguage)).name();
  const qsizetype iCut = clstrTag.lastIndexOf(QLatin1Char('_'));
  if (iCut >= 0)
    clstrTag.truncate(iCut);
  return clstrTag;
}

void CAppTranslation::Raw_RemoveTranslators()
{
  if (m_pclApplication.isNull())
    return;
  // Last installed first: each removal makes the application retranslate
  // with the catalogues still installed, and the program's own goes first so
  // none of them is read after its file was replaced on disk.
  for (auto it = m_clTranslators.crbegin(); it != m_clTranslators.crend(); ++it)
  {
    QCoreApplication::removeTranslator(*it);
    delete *it;
  }
  m_clTranslators.clear();
  m_iCurrentLanguage = -1;
}

int CAppTranslation::GetLanguageList() const
{
  return int(Raw_ProgramCatalogueTags().size());
}

QStringList CAppTranslation::InstalledFiles() const
{
  QStringList clstrlFiles;
  for (const QTranslator *pclTranslator : m_clTranslators)
    clstrlFiles.append(pclTranslator->filePath());
  return clstrlFiles;
}

QStringList CAppTranslation::Raw_ProgramCatalogueTags() const
{
  const QString clstrPrefix = QCoreApplication::applicationName() + QLatin1Char('_');
  const QString clstrSuffix = QStringLiteral(".qm");
  QStringList clstrlTags;
  for (const QString &clstrFolder : m_clstrlSearchFolders)
  {
    const QStringList clstrlFiles =
        QDir(clstrFolder)
            .entryList({clstrPrefix + QLatin1Char('*') + clstrSuffix}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    for (const QString &clstrFile : clstrlFiles)
    {
      const QString clstrTag =
          clstrFile.mid(clstrPrefix.size(), clstrFile.size() - clstrPrefix.size() - clstrSuffix.size());
      if (!clstrTag.isEmpty())
        clstrlTags.append(clstrTag);
    }
  }
  clstrlTags.removeDuplicates();
  return clstrlTags;
}
