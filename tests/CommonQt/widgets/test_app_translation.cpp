/*
 * Runs the program's translation object against real catalogue files laid out in a temporary
 * folder, and checks which catalogues it installs, in what order, and what texts, numbers and menu
 * entries result. The fixture saves the process-wide settings, points the working folder at the
 * temporary one, and puts everything back afterwards. A test first places copies of the German
 * catalogue, then calls Init with a locale, then reads the installed files or looks up a known
 * text. Files must be placed before Init or SetLanguage for that call to find them. Later tests
 * switch language through the menu's actions and watch what is already in force when the signal or
 * the language change event arrives.
 */
#include "CAppTranslation.h"
#include "ShownNumbers.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QPushButton>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_app_translation_cpp
{

namespace
{
// The German catalogue as the build ships it next to the programs.
const QString clstrShippedCatalogue = QStringLiteral(ONDAVIS_BIN_DIR "/languages/Ondavis_de.qm");

// Links are resolved here because the paths compared with this folder are made canonical too;
// otherwise a linked translations folder would not match as a prefix.
QString SystemFolder()
{
  return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).canonicalPath();
}

// Looked up anew at each call, so the result shows which catalogue is installed at that moment.
// With no translation found, Qt hands back the English source text, which is how the tests
// recognise the untranslated state.
QString EditorStoppedText()
{
  return QCoreApplication::translate("QAsyncEditor", "Editor stopped!");
}

// Each test runs in a folder of its own as the working folder, which the
// translation searches after the program's folder.
// Calls a function at each event of a type the application sees.
class CEventProbe : public QObject
{
public:
  CEventProbe(QEvent::Type eType, std::function<void()> fnSeen) : m_eType(eType), m_fnSeen(std::move(fnSeen)) {}
  // A filter installed on the application object gets the events of other objects as well, hence
  // the test for the watched object: without it a widget's own language change would count too.
  // The function runs before the application handles the event, and the base class result lets the
  // event go on.
  bool eventFilter(QObject *pclWatched, QEvent *pclEvent) override
  {
    if (pclWatched == QCoreApplication::instance() && pclEvent->type() == m_eType)
      m_fnSeen();
    return QObject::eventFilter(pclWatched, pclEvent);
  }

private:
  QEvent::Type m_eType;
  std::function<void()> m_fnSeen;
};

// Working folder, application name and default locale belong to the whole process, so they are
// saved here and restored for the tests that follow in the same program.
class AppTranslationTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    ASSERT_TRUE(QFile::exists(clstrShippedCatalogue)) << clstrShippedCatalogue.toStdString();
    m_clstrOldFolder = QDir::currentPath();
    m_clstrOldName = QCoreApplication::applicationName();
    m_clOldLocale = QLocale();
    ASSERT_TRUE(QDir::setCurrent(m_clDir.path()));
    ASSERT_TRUE(QDir(m_clDir.path()).mkdir(QStringLiteral("languages")));
    // The same word begins the names of the program catalogues that the tests place, such as
    // Ondavis_de.qm.
    QCoreApplication::setApplicationName(QStringLiteral("Ondavis"));
    // A neutral start: a test that needs a language sets it through Init, whatever the machine's
    // own locale is.
    QLocale::setDefault(QLocale::c());
  }
  void TearDown() override
  {
    // The translation object goes first, while the settings it was made under still hold. The
    // working folder is left next, before the fixture's destructor deletes the temporary folder.
    m_pclTranslation.reset();
    QDir::setCurrent(m_clstrOldFolder);
    QCoreApplication::setApplicationName(m_clstrOldName);
    QLocale::setDefault(m_clOldLocale);
  }

  // Copies the German program catalogue under whatever name is asked for, so a file called
  // qtbase_de.qm or Ondavis_en.qm holds the same German program texts; only name and place differ.
  // The target's folder must exist and the target must not, since QFile::copy does not overwrite.
  // Returns the canonical path, ready to compare with Canonical and OwnFiles.
  QString Place(const QString &clstrRelativePath) const
  {
    const QString clstrPath = m_clDir.filePath(clstrRelativePath);
    EXPECT_TRUE(QFile::copy(clstrShippedCatalogue, clstrPath)) << clstrPath.toStdString();
    return QDir(clstrPath).canonicalPath();
  }

  // The default locale has to be set before Init, as Init is handed only the application and no
  // language. The reference stays valid until the next call or TearDown, which destroy the object.
  CAppTranslation &Init(const QLocale &clLocale)
  {
    QLocale::setDefault(clLocale);
    m_pclTranslation = std::make_unique<CAppTranslation>();
    m_pclTranslation->Init(QCoreApplication::instance());
    return *m_pclTranslation;
  }

  // Keeps order and length, so positions in the result still match the installed list. A path that
  // does not exist becomes an empty string.
  static QStringList Canonical(const QStringList &clstrlFiles)
  {
    QStringList clstrlCanonical;
    for (const QString &clstrFile : clstrlFiles)
      clstrlCanonical.append(QDir(clstrFile).canonicalPath());
    return clstrlCanonical;
  }

  // The installed catalogues but the system's Qt ones.
  static QStringList OwnFiles(const CAppTranslation &clTranslation)
  {
    QStringList clstrlOwn;
    // The added slash limits the match to files inside the system folder; a neighbouring folder
    // whose name merely starts the same way is not dropped.
    for (const QString &clstrFile : Canonical(clTranslation.InstalledFiles()))
      if (!clstrFile.startsWith(SystemFolder() + QLatin1Char('/')))
        clstrlOwn.append(clstrFile);
    return clstrlOwn;
  }

  QTemporaryDir m_clDir;
  QString m_clstrOldFolder;
  QString m_clstrOldName;
  QLocale m_clOldLocale;
  std::unique_ptr<CAppTranslation> m_pclTranslation;
};

TEST_F(AppTranslationTest, GermanSystemInstallsQtCatalogueThenTheProgramsOwn)
{
  const QString clstrQt = Place(QStringLiteral("languages/qtbase_de.qm"));
  const QString clstrOwn = Place(QStringLiteral("languages/Ondavis_de.qm"));
  CAppTranslation &clTranslation = Init(QLocale(QStringLiteral("de_DE")));

  // Ours first for each catalogue: the copy of qtbase beside the program
  // wins over the system's; the system's other Qt modules may follow.
  const QStringList clstrlInstalled = Canonical(clTranslation.InstalledFiles());
  // Guards the checks below: first() and last() need entries, and with fewer than two the length
  // given to mid() would be negative, which means "all the rest".
  ASSERT_GE(clstrlInstalled.size(), 2);
  EXPECT_EQ(clstrlInstalled.first(), clstrQt);
  EXPECT_EQ(clstrlInstalled.last(), clstrOwn);
  // Everything between the first and the last entry: of four files, mid(1, 2) gives the second and
  // third; of two files, mid(1, 0) gives none and the loop does nothing.
  for (const QString &clstrFile : clstrlInstalled.mid(1, clstrlInstalled.size() - 2))
    EXPECT_TRUE(clstrFile.startsWith(SystemFolder())) << clstrFile.toStdString();
  EXPECT_EQ(clTranslation.CurrentLanguage(), int(QLocale::German));
  EXPECT_EQ(EditorStoppedText(), QStringLiteral("Editor beendet!"));
}

// Qt's own texts (standard buttons, file dialogs) come from the system's Qt
// catalogue when none lies beside the program; English drops them again.
TEST_F(AppTranslationTest, GermanLoadsTheSystemsQtCatalogue)
{
  const QString clstrSystemQt = SystemFolder() + QStringLiteral("/qtbase_de.qm");
  ASSERT_TRUE(QFile::exists(clstrSystemQt)) << "the system's Qt translations are missing (scripts/setup installs them)";
  const QString clstrOwn = Place(QStringLiteral("languages/Ondavis_de.qm"));
  CAppTranslation &clTranslation = Init(QLocale(QStringLiteral("de_DE")));
  const QStringList clstrlInstalled = Canonical(clTranslation.InstalledFiles());
  EXPECT_TRUE(clstrlInstalled.contains(QDir(clstrSystemQt).canonicalPath())) << clstrlInstalled.join(' ').toStdString();
  // The system's qt_de.qm must not be loaded besides the single modules. Where that file does not
  // exist its canonical path is empty, and the check then says that no installed path is empty.
  EXPECT_FALSE(clstrlInstalled.contains(QDir(SystemFolder() + QStringLiteral("/qt_de.qm")).canonicalPath()));
  EXPECT_EQ(clstrlInstalled.last(), clstrOwn);

  const struct
  {
    QDialogButtonBox::StandardButton eButton;
    const char *pszGerman;
  } astButtons[] = {{QDialogButtonBox::Cancel, "Abbrechen"}, {QDialogButtonBox::Save, "Speichern"},
                    {QDialogButtonBox::Yes, "&Ja"}, {QDialogButtonBox::No, "&Nein"}};
  // Each box is built while the German catalogues are installed, so its button text is looked up
  // in them. The ampersands in the expected texts mark the keyboard shortcut and are part of the
  // translation.
  for (const auto &stButton : astButtons)
  {
    QDialogButtonBox clBox(stButton.eButton);
    EXPECT_EQ(clBox.button(stButton.eButton)->text(), QString::fromUtf8(stButton.pszGerman));
  }
  // The file dialog's own texts.
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Suchen in:"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("Datei&name:"));

  clTranslation.SetLanguage(QLocale(QStringLiteral("en_US")));
  QDialogButtonBox clBox(QDialogButtonBox::Cancel);
  EXPECT_EQ(clBox.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

// A desktop language the program has no catalogue for: the program stays
// English throughout, with Qt's English buttons, English checked in the
// menu, and numbers written the English way.
TEST_F(AppTranslationTest, LanguageWithoutProgramCatalogueLoadsNoQtCatalogue)
{
  // Makes sure a French Qt catalogue could be found, so that the empty list below comes from the
  // missing French program catalogue and not from a missing Qt file.
  ASSERT_TRUE(QFile::exists(SystemFolder() + QStringLiteral("/qtbase_fr.qm")));
  Place(QStringLiteral("languages/Ondavis_de.qm"));
  Place(QStringLiteral("languages/qtbase_de.qm"));
  CAppTranslation &clTranslation = Init(QLocale(QStringLiteral("fr_FR")));
  EXPECT_EQ(clTranslation.InstalledFiles(), QStringList());
  // With no catalogue installed the language number is -1, while the tag still names the language
  // shown, English.
  EXPECT_EQ(clTranslation.CurrentLanguage(), -1);
  EXPECT_EQ(clTranslation.CurrentTag(), QStringLiteral("en"));
  QDialogButtonBox clBox(QDialogButtonBox::Cancel);
  EXPECT_EQ(clBox.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
  // Init started with French as the default locale, which would write "1,5"; the point shows that
  // the default locale was moved off French as well.
  EXPECT_EQ(QLocale().toString(1.5, 'f', 1), QStringLiteral("1.5"));
  EXPECT_EQ(Shown_Number(1.5, 'f', 1), QStringLiteral("1.5"));

  QMenu clMenu;
  clTranslation.CreateLanguageMenu(&clMenu);
  QStringList clstrlChecked;
  for (const QAction *pclAction : clMenu.actions())
    if (pclAction->isChecked())
      clstrlChecked.append(pclAction->data().toString());
  EXPECT_EQ(clstrlChecked, QStringList{QStringLiteral("en")});

  // German shown: Qt's catalogues are German too, never French.
  clTranslation.SetLanguage(QLocale(QStringLiteral("de_DE")));
  for (const QString &clstrFile : clTranslation.InstalledFiles())
    EXPECT_TRUE(clstrFile.endsWith(QLatin1String("_de.qm"))) << clstrFile.toStdString();
  EXPECT_EQ(clTranslation.CurrentTag(), QStringLiteral("de"));
}

// Each language by its own name.
TEST(LanguageMenuText, LanguagesByTheirOwnNames)
{
  const struct
  {
    const char *pszTag;
    const char *pszText;
  } astCases[] = {{"en", "English"},
                  {"de", "Deutsch"},
                  {"fr", "Français"},
                  {"de_AT", "Österreichisches Deutsch"},
                  {"xx", "xx"}};
  for (const auto &stCase : astCases)
    EXPECT_EQ(CAppTranslation::LanguageMenuText(QString::fromLatin1(stCase.pszTag)).toStdString(), stCase.pszText)
        << stCase.pszTag;
}

TEST_F(AppTranslationTest, CLocaleStaysUntranslated)
{
  Place(QStringLiteral("languages/Ondavis_de.qm"));
  CAppTranslation &clTranslation = Init(QLocale(QStringLiteral("de_DE")));
  // German has to be installed first, or the empty list after the switch to the C locale would
  // prove nothing.
  ASSERT_FALSE(clTranslation.InstalledFiles().isEmpty());

  clTranslation.SetLanguage(QLocale::c());
  EXPECT_TRUE(clTranslation.InstalledFiles().isEmpty());
  EXPECT_EQ(clTranslation.CurrentLanguage(), -1);
  EXPECT_EQ(EditorStoppedText(), QStringLiteral("Editor stopped!"));
}

TEST_F(AppTranslationTest, LanguagesFolderWinsAndBrokenCataloguesAreSkipped)
{
  // The same catalogue lies in both folders, so only the search order can decide which path is
  // installed.
  Place(QStringLiteral("Ondavis_de.qm"));
  const QString clstrPreferred = Place(QStringLiteral("languages/Ondavis_de.qm"));
  CAppTranslation &clTranslation = Init(QLocale(QStringLiteral("de_DE")));
  EXPECT_EQ(OwnFiles(clTranslation), QStringList{clstrPreferred});

  // A damaged file in the preferred folder: the next folder's copy is taken.
  QFile clBroken(clstrPreferred);
  ASSERT_TRUE(clBroken.open(QIODevice::WriteOnly | QIODevice::Truncate));
  clBroken.write("not a catalogue");
  clBroken.close();
  // German is already the current language; setting it again must still search and load the files
  // afresh, or the damaged catalogue would go unnoticed.
  clTranslation.SetLanguage(QLocale(QStringLiteral("de_DE")));
  EXPECT_EQ(OwnFiles(clTranslation),
            QStringList{QDir(m_clDir.filePath(QStringLiteral("Ondavis_de.qm"))).canonicalPath()});
  EXPECT_EQ(EditorStoppedText(), QStringLiteral("Editor beendet!"));
}

// One menu situation: the catalogues to place, relative to the working folder, the locale to start
// with, the entry texts in menu order, and the tag held by the one checked entry.
struct MenuCase
{
  const char *pcName;
  QStringList clstrlCatalogues;
  const char *pcLocale;
  QStringList clstrlTexts;
  QString clstrChecked;
};

class LanguageMenuTest : public AppTranslationTest, public ::testing::WithParamInterface<MenuCase>
{
};

// Compares the complete lists of texts and of checked tags, so a doubled entry, a wrong order or a
// second check mark fails. GetLanguageList counts catalogues, not entries: with the German one
// alone it gives 1 although the menu has two entries, because English is offered without a
// catalogue.
TEST_P(LanguageMenuTest, OffersEachLanguageOnce)
{
  for (const QString &clstrFile : GetParam().clstrlCatalogues)
    Place(clstrFile);
  CAppTranslation &clTranslation = Init(QLocale(QString::fromLatin1(GetParam().pcLocale)));
  QMenu clMenu;
  clTranslation.CreateLanguageMenu(&clMenu);

  QStringList clstrlTexts;
  QStringList clstrlChecked;
  for (const QAction *pclAction : clMenu.actions())
  {
    clstrlTexts.append(pclAction->text());
    EXPECT_TRUE(pclAction->isCheckable());
    if (pclAction->isChecked())
      clstrlChecked.append(pclAction->data().toString());
  }
  EXPECT_EQ(clstrlTexts, GetParam().clstrlTexts);
  EXPECT_EQ(clstrlChecked, QStringList{GetParam().clstrChecked});
  EXPECT_EQ(clTranslation.GetLanguageList(), GetParam().clstrlCatalogues.size());
}

// Without an English catalogue, English leads the menu. In the third case it has one, so it
// appears once, after German, and the count is 2. The lambda makes pcName part of the test's name,
// so each must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Catalogues, LanguageMenuTest,
    ::testing::Values(MenuCase{"GermanActive",
                               {QStringLiteral("languages/Ondavis_de.qm")},
                               "de_DE",
                               {QStringLiteral("English"), QStringLiteral("Deutsch")},
                               QStringLiteral("de")},
                      MenuCase{"GermanAvailableEnglishActive",
                               {QStringLiteral("languages/Ondavis_de.qm")},
                               "en_US",
                               {QStringLiteral("English"), QStringLiteral("Deutsch")},
                               QStringLiteral("en")},
                      MenuCase{"EnglishCatalogueNeedsNoExtraEntry",
                               {QStringLiteral("languages/Ondavis_de.qm"), QStringLiteral("Ondavis_en.qm")},
                               "de_DE",
                               {QStringLiteral("Deutsch"), QStringLiteral("English")},
                               QStringLiteral("de")}),
    [](const ::testing::TestParamInfo<MenuCase> &clInfo) { return std::string(clInfo.param.pcName); });

TEST_F(AppTranslationTest, ChoosingALanguageSwitchesTextsThenSignalsOnce)
{
  Place(QStringLiteral("languages/Ondavis_de.qm"));
  CAppTranslation &clTranslation = Init(QLocale(QStringLiteral("en_US")));
  ASSERT_EQ(EditorStoppedText(), QStringLiteral("Editor stopped!"));
  QMenu clMenu;
  clTranslation.CreateLanguageMenu(&clMenu);
  // Entry 0 is English and entry 1 German, as only a German catalogue was placed; at(1) below
  // relies on there being two.
  ASSERT_EQ(clMenu.actions().size(), 2);

  QStringList clstrlTextsAtSignal;
  // The slot looks the text up while the signal is being sent, so each recorded string shows what
  // a receiver would get. One string after one trigger also shows that the signal came once.
  QObject::connect(&clTranslation, &CAppTranslation::SignalNewTranslation,
                   [&] { clstrlTextsAtSignal.append(EditorStoppedText()); });
  clMenu.actions().at(1)->trigger();
  EXPECT_EQ(clstrlTextsAtSignal, QStringList{QStringLiteral("Editor beendet!")});
  EXPECT_EQ(QLocale().language(), QLocale::German);
  EXPECT_EQ(clTranslation.CurrentLanguage(), int(QLocale::German));
  // The viewer's numbers follow the choice.
  EXPECT_EQ(Shown_Number(476.8, 'f', 1), QStringLiteral("476,8"));

  clMenu.actions().at(0)->trigger();
  EXPECT_EQ(clstrlTextsAtSignal, (QStringList{QStringLiteral("Editor beendet!"), QStringLiteral("Editor stopped!")}));
  EXPECT_EQ(QLocale().language(), QLocale::English);
  EXPECT_EQ(Shown_Number(476.8, 'f', 1), QStringLiteral("476.8"));
}

// Whatever composes its texts again when a catalogue comes or goes (the
// application's language change) writes its numbers in the language chosen,
// both ways: each such moment already has the new language's numbers.
TEST_F(AppTranslationTest, TextsMadeAtTheLanguageChangeWriteNumbersInTheNewLanguage)
{
  Place(QStringLiteral("languages/Ondavis_de.qm"));
  CAppTranslation &clTranslation = Init(QLocale(QStringLiteral("en_US")));
  QMenu clMenu;
  clTranslation.CreateLanguageMenu(&clMenu);
  ASSERT_EQ(clMenu.actions().size(), 2);
  QStringList clstrlComposed;
  CEventProbe clProbe(QEvent::LanguageChange, [&] { clstrlComposed.append(Shown_Number(476.8, 'f', 1)); });
  QCoreApplication::instance()->installEventFilter(&clProbe);
  // German comes first because the program starts in English; that way both triggers are real
  // changes of language.
  for (const int iAction : {1, 0})
  {
    SCOPED_TRACE(iAction == 1 ? "to German" : "to English");
    clstrlComposed.clear();
    clMenu.actions().at(iAction)->trigger();
    // Without this, a switch that sent no event would compare two empty lists and pass.
    ASSERT_FALSE(clstrlComposed.isEmpty());
    const QString clstrExpected = iAction == 1 ? QStringLiteral("476,8") : QStringLiteral("476.8");
    // A switch may send several events, one for each catalogue removed or installed. The expected
    // list repeats the number as often as it was recorded, so two events on the way to German must
    // give "476,8 476,8"; a single number in the old style fails.
    EXPECT_EQ(clstrlComposed.join(QLatin1Char(' ')).toStdString(),
              QStringList(clstrlComposed.size(), clstrExpected).join(QLatin1Char(' ')).toStdString());
  }
  QCoreApplication::instance()->removeEventFilter(&clProbe);
}

// Before Init, each of these calls must return without effect, even the slot with a null action;
// no menu entry and no catalogue may appear.
TEST(AppTranslationUninitialised, DoesNothing)
{
  CAppTranslation clTranslation;
  QMenu clMenu;
  clTranslation.SetLanguage(QLocale(QStringLiteral("de_DE")));
  clTranslation.CreateLanguageMenu(&clMenu);
  clTranslation.SlotLanguageChanged(nullptr);
  EXPECT_TRUE(clMenu.actions().isEmpty());
  EXPECT_TRUE(clTranslation.InstalledFiles().isEmpty());
  EXPECT_EQ(clTranslation.CurrentLanguage(), -1);
}
} // namespace
} // namespace test_app_translation_cpp
