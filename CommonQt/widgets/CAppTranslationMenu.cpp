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
    AddAction(tr("en"), QStringLiteral("en"), bChecked);
  }
  for (const QString &clstrTag : clstrlTags)
    AddAction(clstrTag, clstrTag, clstrTag == clstrCurrentTag);
}

void CAppTranslation::SlotLanguageChanged(QAction *pclAction)
{
  if (pclAction == nullptr)
    return;
  const QLocale clLocale(pclAction->data().toString());
  SetLanguage(clLocale);
  QLocale::setDefault(clLocale);
  emit SignalNewTranslation();
}
