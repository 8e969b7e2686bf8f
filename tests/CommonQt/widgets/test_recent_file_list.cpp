/*
 * Drives the list of recently used files through adding, removing, picking, reloading and
 * resizing, and checks three views of it together: the entries, the menu actions and the stored
 * settings. Calls that are handed a settings object read or write the list there; with a null one
 * it lives in memory only. Most tests set the maximum, attach a menu, which also loads a stored
 * list, and then add files. The settings go to a file in a temporary folder, opened anew for each
 * access.
 */
#include "QRecentFileList.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_recent_file_list_cpp
{

namespace
{
// AttachMenu takes no key, yet the tests expect it to load what is stored under this one, so the
// name must stay the same as the one the list uses by itself.
const QString clstrKey = QStringLiteral("RecentFiles");

// Numbered paths in rising order: Paths(2, 10) gives file2 to file11. The files do not exist,
// which the list accepts.
QStringList Paths(int iFirst, int iCount)
{
  QStringList clstrlPaths;
  for (int i = iFirst; i < iFirst + iCount; ++i)
    clstrlPaths.append(QStringLiteral("/data/file%1.mfdb").arg(i));
  return clstrlPaths;
}

// The list may hold more actions than entries and hides the spare ones, so only visible actions
// are what a user would see.
QStringList VisibleTexts(const QRecentFileList &clList)
{
  QStringList clstrlTexts;
  for (const QAction *pclAction : clList.Actions())
  {
    if (pclAction->isVisible())
      clstrlTexts.append(pclAction->text());
  }
  return clstrlTexts;
}

class RecentFileListTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_clstrSettingsFile = m_clDir.filePath(QStringLiteral("settings.ini"));
  }
  // In a call such as AddFile(..., Settings().get(), ...) the object lives until the end of that
  // statement and writes its changes when destroyed. The pointer is therefore good for that one
  // call, and the list must not use it later.
  std::unique_ptr<QSettings> Settings() const
  {
    return std::make_unique<QSettings>(m_clstrSettingsFile, QSettings::IniFormat);
  }

  QTemporaryDir m_clDir;
  QString m_clstrSettingsFile;
};

TEST_F(RecentFileListTest, NewestFirstAtMostTheMaximumAndStored)
{
  QMenu clFileMenu;
  QRecentFileList clList;
  clList.SetMaxEntries(10, false);
  clList.AttachMenu(&clFileMenu, QStringLiteral("Load Recent"), Settings().get());
  for (const QString &clstrPath : Paths(1, 11))
    clList.AddFile(clstrPath, Settings().get(), clstrKey);

  // Eleven files went in and ten fit, so file1, the oldest, has dropped out; reversed, the
  // expected list runs from file11 down to file2.
  QStringList clstrlExpected = Paths(2, 10);
  std::reverse(clstrlExpected.begin(), clstrlExpected.end());
  EXPECT_EQ(clList.Entries(), clstrlExpected);
  EXPECT_EQ(Settings()->value(clstrKey).toStringList(), clstrlExpected);

  // Adding a listed file again moves it to the front instead of doubling it.
  clList.AddFile(QStringLiteral("/data//file5.mfdb"), Settings().get(), clstrKey);
  // The path was added with a double slash and is recognised as the listed file5 only because
  // paths are cleaned before they are compared.
  EXPECT_EQ(clList.Entries().first(), QStringLiteral("/data/file5.mfdb"));
  EXPECT_EQ(clList.Entries().count(QStringLiteral("/data/file5.mfdb")), 1);
  EXPECT_EQ(clList.Entries().size(), 10);

  // The submenu shows file names; the path is in data and tooltip.
  ASSERT_NE(clList.Menu(), nullptr);
  EXPECT_EQ(clList.Menu()->title(), QStringLiteral("Load Recent"));
  EXPECT_EQ(clList.Menu()->actions().size(), 10);
  const QAction *pclFirst = clList.Actions().first();
  EXPECT_EQ(pclFirst->text(), QStringLiteral("file5.mfdb"));
  EXPECT_EQ(pclFirst->data().toString(), QStringLiteral("/data/file5.mfdb"));
  EXPECT_EQ(pclFirst->toolTip(), QStringLiteral("/data/file5.mfdb"));
}

TEST_F(RecentFileListTest, SurvivesIntoANewInstance)
{
  {
    // The first list is gone at the end of this block, so the second can know the files only from
    // the settings.
    QRecentFileList clList;
    clList.SetMaxEntries(10, false);
    for (const QString &clstrPath : Paths(1, 3))
      clList.AddFile(clstrPath, Settings().get(), clstrKey);
  }
  QMenu clFileMenu;
  QRecentFileList clList;
  clList.SetMaxEntries(10, false);
  clList.AttachMenu(&clFileMenu, QStringLiteral("Load Recent"), Settings().get());
  const QStringList clstrlExpected{QStringLiteral("/data/file3.mfdb"), QStringLiteral("/data/file2.mfdb"),
                                   QStringLiteral("/data/file1.mfdb")};
  EXPECT_EQ(clList.Entries(), clstrlExpected);
  // Fewer entries than actions: the rest stay hidden.
  EXPECT_EQ(VisibleTexts(clList),
            (QStringList{QStringLiteral("file3.mfdb"), QStringLiteral("file2.mfdb"), QStringLiteral("file1.mfdb")}));
}

TEST_F(RecentFileListTest, LoadedListIsCleanedAndCut)
{
  // A list edited by hand or by an older version.
  QStringList clstrlStored{QStringLiteral("/data//a.mf"), QString(), QStringLiteral("/data/a.mf"),
                           QStringLiteral("/data/A.mf")};
  // Sixteen strings are stored now. Cleaning drops the empty one and the second a.mf, leaving
  // fourteen, and the cut to ten keeps a.mf, A.mf and file1 to file8. Cutting before cleaning
  // would leave only eight, which the size check below would catch.
  clstrlStored += Paths(1, 12);
  Settings()->setValue(clstrKey, clstrlStored);

  QRecentFileList clList;
  // No maximum set: the list falls back to ten.
  clList.AttachMenu(nullptr, QString(), Settings().get());
  ASSERT_EQ(clList.MaxEntries(), 10);
  ASSERT_EQ(clList.Entries().size(), 10);
  // Case differs: two files on this system.
  EXPECT_EQ(clList.Entries().mid(0, 3), (QStringList{QStringLiteral("/data/a.mf"), QStringLiteral("/data/A.mf"),
                                                     QStringLiteral("/data/file1.mfdb")}));
}

TEST_F(RecentFileListTest, LongPathsAreCut)
{
  QRecentFileList clList;
  // Six characters and 294 more make 300; the list keeps the first 260. Adding a file with no
  // maximum set also falls back to ten entries.
  const QString clstrLong = QStringLiteral("/data/") + QString(294, QLatin1Char('x'));
  ASSERT_EQ(clstrLong.size(), 300);
  clList.AddFile(clstrLong, Settings().get(), clstrKey);
  EXPECT_EQ(clList.MaxEntries(), 10);
  EXPECT_EQ(clList.Entries(), QStringList{clstrLong.left(260)});
}

TEST_F(RecentFileListTest, RemovingAMissingFileUpdatesMenuAndSettings)
{
  QMenu clFileMenu;
  QRecentFileList clList;
  clList.SetMaxEntries(10, false);
  clList.AttachMenu(&clFileMenu, QStringLiteral("Load Recent"), Settings().get());
  for (const QString &clstrPath : Paths(1, 3))
    clList.AddFile(clstrPath, Settings().get(), clstrKey);

  // The path matches the listed file2 once its "./" is cleaned away. No key is passed, yet the
  // list stored under the key used for adding must change.
  clList.RemoveFile(QStringLiteral("/data/./file2.mfdb"), Settings().get());
  const QStringList clstrlExpected{QStringLiteral("/data/file3.mfdb"), QStringLiteral("/data/file1.mfdb")};
  EXPECT_EQ(clList.Entries(), clstrlExpected);
  EXPECT_EQ(Settings()->value(clstrKey).toStringList(), clstrlExpected);
  EXPECT_EQ(VisibleTexts(clList), (QStringList{QStringLiteral("file3.mfdb"), QStringLiteral("file1.mfdb")}));
}

TEST_F(RecentFileListTest, PickingAnEntryMovesItFirstButSavesNothing)
{
  QMenu clFileMenu;
  QRecentFileList clList;
  clList.SetMaxEntries(10, false);
  clList.AttachMenu(&clFileMenu, QStringLiteral("Load Recent"), Settings().get());
  for (const QString &clstrPath : Paths(1, 3))
    clList.AddFile(clstrPath, Settings().get(), clstrKey);
  // Taken before the pick, to show afterwards that the stored order is still the old one.
  const QStringList clstrlStored = Settings()->value(clstrKey).toStringList();

  QStringList clstrlAtSignal;
  QString clstrPicked;
  QObject::connect(&clList, &QRecentFileList::RecentTriggered,
                   [&](const QString &clstrPath)
                   {
                     clstrPicked = clstrPath;
                     // Read inside the slot, so it shows that the list is already reordered when
                     // the signal arrives.
                     clstrlAtSignal = clList.Entries();
                   });
  // The newest is first, so index 2 is file1, the oldest of the three.
  clList.Actions().at(2)->trigger();

  EXPECT_EQ(clstrPicked, QStringLiteral("/data/file1.mfdb"));
  EXPECT_EQ(clstrlAtSignal.first(), QStringLiteral("/data/file1.mfdb"));
  EXPECT_EQ(clList.Actions().first()->data().toString(), QStringLiteral("/data/file1.mfdb"));
  EXPECT_EQ(Settings()->value(clstrKey).toStringList(), clstrlStored);
}

TEST_F(RecentFileListTest, FullPathOptionHidesFilesThatAreGone)
{
  const QString clstrKept = m_clDir.filePath(QStringLiteral("kept.mf"));
  const QString clstrGone = m_clDir.filePath(QStringLiteral("gone.mf"));
  for (const QString &clstrPath : {clstrKept, clstrGone})
  {
    // Opening for writing creates the empty file, and it is closed at the end of each pass, before
    // the removal below.
    QFile clFile(clstrPath);
    ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
  }
  QRecentFileList clList;
  clList.SetMaxEntries(5, true);
  clList.AddFile(clstrKept, nullptr, clstrKey);
  clList.AddFile(clstrGone, nullptr, clstrKey);
  ASSERT_TRUE(QFile::remove(clstrGone));
  // Hiding happens at this call, once the file is gone from the disk. The entry stays in the list,
  // and its action alone becomes invisible.
  clList.RemoveMissing();

  // Hidden, not forgotten: it may be on a drive that comes back.
  EXPECT_EQ(clList.Entries(), (QStringList{clstrGone, clstrKept}));
  EXPECT_EQ(VisibleTexts(clList), QStringList{QStringLiteral("kept.mf")});
}

TEST_F(RecentFileListTest, ShrinkingTheMaximumDropsEntriesAndActions)
{
  QMenu clFileMenu;
  QRecentFileList clList;
  clList.SetMaxEntries(10, false);
  clList.AttachMenu(&clFileMenu, QStringLiteral("Load Recent"), nullptr);
  for (const QString &clstrPath : Paths(1, 6))
    clList.AddFile(clstrPath, nullptr, clstrKey);
  // The three oldest files, file1 to file3, are dropped, and the attached menu loses its surplus
  // actions at once.
  clList.SetMaxEntries(3, false);
  EXPECT_EQ(clList.Entries(), (QStringList{QStringLiteral("/data/file6.mfdb"), QStringLiteral("/data/file5.mfdb"),
                                           QStringLiteral("/data/file4.mfdb")}));
  EXPECT_EQ(clList.Menu()->actions().size(), 3);
  // Raising the maximum gives the menu a fourth action although no file was added: the number of
  // actions follows the maximum, not the number of entries.
  clList.SetMaxEntries(4, false);
  EXPECT_EQ(clList.Menu()->actions().size(), 4);
}
} // namespace
} // namespace test_recent_file_list_cpp
