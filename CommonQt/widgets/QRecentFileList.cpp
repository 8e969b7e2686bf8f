#include "QRecentFileList.h"

#include "NormalizePath.h"

#include <QAction>
#include <QFileInfo>
#include <QSettings>

namespace
{
// What a list without a set maximum falls back to.
constexpr int iDefaultMaxEntries = 10;
} // namespace

const QString QRecentFileList::clstrSettingsKey = QStringLiteral("RecentFiles");

QRecentMenu::QRecentMenu(const QString &clstrTitle, QWidget *pclParent) : QMenu(clstrTitle, pclParent)
{
  // The entries show file names only; the tooltip tells files of the same
  // name in different folders apart.
  setToolTipsVisible(true);
}

QRecentFileList::QRecentFileList() : QObject(nullptr) {}

QRecentFileList::~QRecentFileList() = default;

void QRecentFileList::SetMaxEntries(int iMaxEntries, bool bFullPath)
{
  m_iMaxEntries = qMax(0, iMaxEntries);
  m_bFullPath = bFullPath;
  while (m_clActions.size() > m_iMaxEntries)
  {
    QAction *pclAction = m_clActions.takeLast();
    disconnect(pclAction, nullptr, this, nullptr);
    delete pclAction;
  }
  if (m_clstrlEntries.size() > m_iMaxEntries)
    m_clstrlEntries.erase(m_clstrlEntries.begin() + m_iMaxEntries, m_clstrlEntries.end());
  while (m_clActions.size() < m_iMaxEntries)
  {
    auto *pclAction = new QAction(this);
    pclAction->setVisible(false);
    connect(pclAction, &QAction::triggered, this, &QRecentFileList::Raw_ActionTriggered);
    // Also actions made after the submenu exists belong in it.
    if (!m_pclMenu.isNull())
      m_pclMenu->addAction(pclAction);
    m_clActions.append(pclAction);
  }
  RemoveMissing();
}

void QRecentFileList::AttachMenu(QMenu *pclParentMenu, const QString &clstrTitle, QSettings *pclSettings)
{
  if (pclParentMenu != nullptr)
  {
    m_pclMenu = new QRecentMenu(clstrTitle, pclParentMenu);
    pclParentMenu->addMenu(m_pclMenu);
    m_pclMenu->addActions(m_clActions);
  }
  if (pclSettings != nullptr)
  {
    Raw_EnsureMaxEntries();
    m_clstrlEntries = pclSettings->value(clstrSettingsKey).toStringList();
  }
  Raw_RebuildMenu();
  if (m_clstrlEntries.size() > m_iMaxEntries)
    m_clstrlEntries.erase(m_clstrlEntries.begin() + m_iMaxEntries, m_clstrlEntries.end());
  RemoveMissing();
}

void QRecentFileList::AddFile(const QString &clstrPathFileName, QSettings *pclSettings, const QString &clstrKey)
{
  Raw_Place(clstrPathFileName, true);
  if (pclSettings != nullptr)
    Save(pclSettings, clstrKey);
}

void QRecentFileList::RemoveFile(const QString &clstrPathFileName, QSettings *pclSettings)
{
  Raw_Place(clstrPathFileName, false);
  if (pclSettings != nullptr)
    Save(pclSettings, clstrSettingsKey);
}

bool QRecentFileList::Save(QSettings *pclSettings, const QString &clstrKey) const
{
  if (pclSettings == nullptr)
    return false;
  pclSettings->setValue(clstrKey, m_clstrlEntries);
  pclSettings->sync();
  return pclSettings->status() == QSettings::NoError;
}

void QRecentFileList::Raw_RebuildMenu()
{
  QStringList clstrlEntries;
  for (const QString &clstrEntry : std::as_const(m_clstrlEntries))
  {
    QString clstrPath;
    if (m_bFullPath)
    {
      if (clstrEntry.trimmed().isEmpty())
        continue;
      clstrPath = QFileInfo(clstrEntry).absoluteFilePath();
      if (clstrPath.size() > iMaxPathChars)
        continue;
      NormalizePath(clstrPath);
    }
    else
    {
      clstrPath = Raw_CutAndNormalize(clstrEntry);
    }
    if (!clstrPath.isEmpty())
      clstrlEntries.append(clstrPath);
  }
  // Paths differing only in case are different files here.
  clstrlEntries.removeDuplicates();
  m_clstrlEntries = clstrlEntries;
}

void QRecentFileList::RemoveMissing()
{
  const qsizetype iShown = qMin(m_clActions.size(), m_clstrlEntries.size());
  for (qsizetype i = 0; i < m_clActions.size(); ++i)
  {
    QAction *pclAction = m_clActions.at(i);
    if (i >= iShown)
    {
      pclAction->setVisible(false);
      continue;
    }
    const QString &clstrPath = m_clstrlEntries.at(i);
    pclAction->setText(QFileInfo(clstrPath).fileName());
    pclAction->setData(clstrPath);
    pclAction->setToolTip(clstrPath);
    // Network shares are mounted into the file tree here, so every entry can
    // be checked alike.
    pclAction->setVisible(!m_bFullPath || QFileInfo::exists(clstrPath));
  }
}

void QRecentFileList::Raw_ActionTriggered()
{
  const auto *pclAction = qobject_cast<const QAction *>(sender());
  if (pclAction == nullptr)
    return;
  const QString clstrPath = pclAction->data().toString();
  if (clstrPath.isEmpty())
    return;
  AddFile(clstrPath, nullptr, clstrSettingsKey);
  emit RecentTriggered(clstrPath);
}

void QRecentFileList::setEnabled(bool bEnabled)
{
  if (!m_pclMenu.isNull())
    m_pclMenu->menuAction()->setEnabled(bEnabled);
}

void QRecentFileList::setVisible(bool bVisible)
{
  if (!m_pclMenu.isNull())
    m_pclMenu->menuAction()->setVisible(bVisible);
}

void QRecentFileList::Raw_EnsureMaxEntries()
{
  if (m_iMaxEntries == 0)
    SetMaxEntries(iDefaultMaxEntries, m_bFullPath);
}

void QRecentFileList::Raw_Place(const QString &clstrPathFileName, bool bAdd)
{
  Raw_EnsureMaxEntries();
  const QString clstrPath = Raw_CutAndNormalize(clstrPathFileName);
  m_clstrlEntries.removeAll(clstrPath);
  if (bAdd)
    m_clstrlEntries.prepend(clstrPath);
  Raw_RebuildMenu();
  if (m_clstrlEntries.size() > m_iMaxEntries)
    m_clstrlEntries.erase(m_clstrlEntries.begin() + m_iMaxEntries, m_clstrlEntries.end());
  RemoveMissing();
}

QString QRecentFileList::Raw_CutAndNormalize(const QString &clstrPathFileName) const
{
  QString clstrPath = clstrPathFileName.left(iMaxPathChars);
  NormalizePath(clstrPath);
  return clstrPath;
}
