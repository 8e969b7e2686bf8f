// The program's translation: finds the Qt catalogues and the program's own
// catalogue ("<catalogue>_<language tag>.qm") for a language, installs them in
// the application and switches languages while the program runs. Everything
// that shows text retranslates on SignalNewTranslation. One instance per
// program; all calls in the GUI (main) thread.
//
// The language menu (CreateLanguageMenu, SlotLanguageChanged) is defined in
// ondavis_common_widgets, so console programs use this class without widgets.
#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QAction;
class QCoreApplication;
class QMenu;
class QTranslator;

class CAppTranslation : public QObject
{
  Q_OBJECT
public:
  explicit CAppTranslation(QObject *pclParent = nullptr);
  ~CAppTranslation() override;

  // The program's instance (the one constructed last and still alive), for
  // windows that build their language menu without being handed it; null
  // when none exists.
  static CAppTranslation *Instance();

  // Remembers the application, collects the search folders ("languages/" and
  // the folder itself, of the program's folder and then of the working folder)
  // and installs the catalogues of the default locale: Qt's only for the
  // language that the program's own catalogue shows.
  void Init(QCoreApplication *pclApplication);
  // Replaces the installed catalogues by those for the locale; a missing
  // catalogue is skipped, the C locale installs none, and so does a language
  // without the program's own catalogue (the program stays English).
  void SetLanguage(const QLocale &clLocale);
  void Raw_RemoveTranslators();
  // Number of languages that the program's own catalogue exists for.
  int GetLanguageList() const;

  // Widgets part: one checkable action per language in an exclusive group;
  // choosing one switches the language.
  void CreateLanguageMenu(QMenu *pclMenu);
  // The menu text of a catalogue's language tag: the language's own name
  // with a capital ("English", "Deutsch"); the tag itself when unknown.
  static QString LanguageMenuText(const QString &clstrTag);
  // Switches to the language stored in the action's data, makes it Qt's
  // default locale and emits SignalNewTranslation.
  void SlotLanguageChanged(QAction *pclAction);

  // QLocale::Language of the installed catalogues, -1 for none.
  int CurrentLanguage() const { return m_iCurrentLanguage; }
  // Language tag of the texts shown ("de"); "en" without catalogues.
  QString CurrentTag() const;
  QStringList SearchFolders() const { return m_clstrlSearchFolders; }
  // Files of the installed catalogues, in the order they were installed.
  QStringList InstalledFiles() const;

signals:
  void SignalNewTranslation();

private:
  // Language tags of the program's own catalogues in the search folders, each
  // once, in folder order.
  QStringList Raw_ProgramCatalogueTags() const;
  // Qt's default locale takes the language shown when the system's differs.
  void Raw_FollowShownLanguage();

  QPointer<QCoreApplication> m_pclApplication;
  QStringList m_clstrlSearchFolders;
  QList<QTranslator *> m_clTranslators; // owned
  int m_iCurrentLanguage = -1;
};
