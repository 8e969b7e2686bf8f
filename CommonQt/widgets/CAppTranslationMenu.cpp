// The language menu of CAppTranslation; kept here so the class itself needs
// no widgets.
#include "CAppTranslation.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

void CAppTranslation::CreateLanguageMenu(QMenu *pclMenu)
{
  if (m_pclApplication.isNull() || pclMenu == nullptr)
    return;
  auto *pclGroup = new QActionGroup(pclMenu);
  pclGroup->setExclusive(true);
  connect(pclGroup, &QActionGroup::triggered, this, &CAppTranslation::SlotLanguageChanged);

  QString clstrCurrentTag;
  if (m_iCurrentLanguage >= 0)
  {
    clstrCurrentTag = QLocale(QLocale::Language(m_iCurrentLanguage)).name();
    const qsizetype iCut = clstrCurrentTag.lastIndexOf(QLatin1Char('_'));
    if (iCut >= 0)
      clstrCurrentTag.truncate(iCut);
  }

  const QStringList clstrlTags = Raw_ProgramCatalogueTags();
  bool bHasEnglish = false;
  for (const QString &clstrTag : clstrlTags)
    bHasEnglish = bHasEnglish || clstrTag.startsWith(QLatin1String("en"), Qt::CaseInsensitive);

  const auto AddAction = [&](const QString &clstrText, const QString &clstrTag, bool bChecked)
  {
    QAction *pclAction = pclMenu->addAction(clstrText);
    pclAction->setData(clstrTag);
    pclAction->setCheckable(true);
    pclAction->setChecked(bChecked);
    pclGroup->addAction(pclAction);
  };
  // English is the language of the code: offered even without a catalogue.
  if (!bHasEnglish)
  {
    const bool bChecked = m_clTranslators.isEmpty() || m_iCurrentLanguage == QLocale::English;
    AddAction(LanguageMenuText(QStringLiteral("en")), QStringLiteral("en"), bChecked);
  }
  for (const QString &clstrTag : clstrlTags)
    AddAction(LanguageMenuText(clstrTag), clstrTag, clstrTag == clstrCurrentTag);
}

QString CAppTranslation::LanguageMenuText(const QString &clstrTag)
{
  // Each language in its own name, so a reader finds theirs whatever is
  // shown now. A bare tag names the language, not one country's variant
  // ("en" reads "English", not "American English").
  const QLocale clLocale(clstrTag);
  if (clLocale.language() == QLocale::C || clLocale.language() == QLocale::AnyLanguage)
    return clstrTag;
  const bool bBare = !clstrTag.contains(QLatin1Char('_')) && !clstrTag.contains(QLatin1Char('-'));
  QString clstrName =
      bBare ? QLocale(clLocale.language(), QLocale::AnyTerritory).nativeLanguageName() : clLocale.nativeLanguageName();
  if (bBare && clLocale.language() == QLocale::English)
    clstrName = QLocale::languageToString(QLocale::English);
  if (clstrName.isEmpty())
    return clstrTag;
  return clLocale.toUpper(clstrName.left(1)) + clstrName.mid(1);
}

void CAppTranslation::SlotLanguageChanged(QAction *pclAction)
{
  if (pclAction == nullptr)
    return;
  const QLocale clLocale(pclAction->data().toString());
  // The numbers' language first: each catalogue change makes the program
  // compose its texts again at once, and a number written then in the old
  // language would stay ("97,499 MHz" in an English row).
  QLocale::setDefault(clLocale);
  SetLanguage(clLocale);
  emit SignalNewTranslation();
}
