// The files the operator opened last (newest first, at most a maximum), kept
// in the user's settings and offered as a "recent files" submenu with one
// action per entry.
#pragma once

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QAction;
class QSettings;

// The submenu; shows an entry's full path as its tooltip.
class QRecentMenu : public QMenu
{
  Q_OBJECT
public:
  QRecentMenu(const QString &clstrTitle, QWidget *pclParent);
};

class QRecentFileList : public QObject
{
  Q_OBJECT
public:
  QRecentFileList();
  ~QRecentFileList() override;

  // Key under which AttachMenu loads the list and RemoveFile saves it.
  static const QString clstrSettingsKey;
  // Entries are cut to this many characters before they are normalised.
  static constexpr int iMaxPathChars = 260;

  // bFullPath: entries are made absolute, and entries naming a file that no
  // longer exists are hidden in the menu (they stay in the list).
  void SetMaxEntries(int iMaxEntries, bool bFullPath);
  // Adds the submenu (with pclParentMenu) and, with settings, loads the list
  // stored under "RecentFiles".
  void AttachMenu(QMenu *pclParentMenu, const QString &clstrTitle, QSettings *pclSettings);
  // Puts the path first; with settings the list is saved under the key.
  void AddFile(const QString &clstrPathFileName, QSettings *pclSettings, const QString &clstrKey);
  // Drops the path (a file that no longer exists) and saves the list under
  // "RecentFiles".
  void RemoveFile(const QString &clstrPathFileName, QSettings *pclSettings);
  bool Save(QSettings *pclSettings, const QString &clstrKey) const;

  // Normalises the entries and drops empty ones and later duplicates.
  void Raw_RebuildMenu();
  // Refreshes the actions from the entries.
  void RemoveMissing();

  const QStringList &Entries() const { return m_clstrlEntries; }
  int MaxEntries() const { return m_iMaxEntries; }
  QList<QAction *> Actions() const { return m_clActions; }
  QRecentMenu *Menu() const { return m_pclMenu; }

signals:
  // The operator picked an entry; it is already first in the list (not yet
  // saved: the receiver adds it with settings once the file has opened).
  void RecentTriggered(QString clstrPathFileName);

public slots:
  void Raw_ActionTriggered();
  // Enable or show the submenu's entry in its parent menu.
  void setEnabled(bool bEnabled);
  void setVisible(bool bVisible);

private:
  void Raw_EnsureMaxEntries();
  // Cut, normalise, move to the front (bAdd) or drop, then rebuild, cut and
  // refresh.
  void Raw_Place(const QString &clstrPathFileName, bool bAdd);
  QString Raw_CutAndNormalize(const QString &clstrPathFileName) const;

  QList<QAction *> m_clActions; // children of this object
  QPointer<QRecentMenu> m_pclMenu;
  int m_iMaxEntries = 0;
  bool m_bFullPath = false;
  QStringList m_clstrlEntries;
};
