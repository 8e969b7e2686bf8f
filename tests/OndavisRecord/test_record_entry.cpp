// Program version, command line and the driver file search of the recorder.
#include "QtPrint.h"
#include "RecordEntry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_record_entry_cpp
{

namespace
{
// One row of the version table. A packed version holds four bytes, major part first, and the text
// adds 2000 to a major part other than 0: 0x190C010E has the bytes 25, 12, 1 and 14 and reads
// "2025.12.1.14".
struct VersionCase
{
  quint32 ulPacked;
  quint32 ulExpected;
  const char *pszText;
};

TEST(RecordEntry, VersionIsRaisedToTheFloorAndShownAsText)
{
  // The rows sit on both sides of the floor 0x190C010E: one less is raised to it, the floor itself
  // and larger values pass unchanged. In the text, zero parts are dropped only from the end, so
  // 0x1A010005 keeps its build 0 to hold the revision in fourth place.
  const VersionCase astCases[] = {
      {0x00000000u, 0x190C010Eu, "2025.12.1.14"},                                           // no version at all
      {0x190C010Du, 0x190C010Eu, "2025.12.1.14"},                                           // just below the floor
      {0x190C010Eu, 0x190C010Eu, "2025.12.1.14"},     {0x1A010000u, 0x1A010000u, "2026.1"}, // build and revision 0
      {0x1A010300u, 0x1A010300u, "2026.1.3"},                                               // revision 0
      {0x1A010005u, 0x1A010005u, "2026.1.0.5"}, // a revision keeps the build 0
      {0xFFFFFFFFu, 0xFFFFFFFFu, "2255.255.255.255"},
  };
  for (const VersionCase &stCase : astCases)
  {
    const quint32 ulVersion = RecordEntry::Raw_Program_Version(stCase.ulPacked);
    EXPECT_EQ(ulVersion, stCase.ulExpected) << std::hex << stCase.ulPacked;
    // The text is made from the raised value, not from the input, so the row with 0 expects the
    // floor's text.
    EXPECT_EQ(RecordEntry::Raw_Version_Text(ulVersion), QString::fromLatin1(stCase.pszText))
        << std::hex << stCase.ulPacked;
  }
  // A major part of 0 stays 0 (the text function on its own).
  EXPECT_EQ(RecordEntry::Raw_Version_Text(0x00010203u), QStringLiteral("0.1.2.3"));
}

TEST(RecordEntry, TokenOptionNeedsTheExactArgument)
{
  const struct
  {
    // The full argument list, with the program name at index 0.
    QStringList clstrlArguments;
    bool bToken;
  } astCases[] = {
      {{QStringLiteral("OndavisRecord")}, false},
      {{QStringLiteral("OndavisRecord"), QStringLiteral("--TOKEN")}, true},
      {{QStringLiteral("OndavisRecord"), QStringLiteral("x"), QStringLiteral("--TOKEN")}, true},
      {{QStringLiteral("OndavisRecord"), QStringLiteral("--token")}, false},
      {{QStringLiteral("OndavisRecord"), QStringLiteral("--TOKEN=1")}, false},
      {{QStringLiteral("OndavisRecord"), QStringLiteral(" --TOKEN")}, false},
      {{QStringLiteral("--TOKEN")}, false}, // the program name itself does not count
  };
  for (const auto &stCase : astCases)
    EXPECT_EQ(RecordEntry::Raw_Has_Token_Option(stCase.clstrlArguments), stCase.bToken)
        << qPrintable(stCase.clstrlArguments.join(QLatin1Char(' ')));
}

// Gives each test a temporary folder of its own to stand in for the program folder, removed again
// when the fixture is destroyed.
class DriverSearch : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(m_clDir.isValid()); }
  QString Root() const { return m_clDir.path() + QLatin1Char('/'); }
  // Creates an empty file and the folders above it, so a match can rest on the name alone. A
  // failed ASSERT here leaves only this helper: the test goes on, with the failure recorded.
  void Touch(const QString &clstrRelative)
  {
    const QString clstrPath = Root() + clstrRelative;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(clstrPath).absolutePath()));
    QFile clFile(clstrPath);
    ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
  }
  // Only the folder part of the program path matters to the search; most tests never create the
  // program file itself.
  QStringList Find() const { return RecordEntry::FindDriverFiles(Root() + QStringLiteral("OndavisRecord")); }

  QTemporaryDir m_clDir;
};

TEST_F(DriverSearch, EmptyFolderGivesNoFiles)
{
  Touch(QStringLiteral("OndavisRecord"));
  EXPECT_TRUE(Find().isEmpty());
}

TEST_F(DriverSearch, ListStartsWithTheFileFoundLast)
{
  Touch(QStringLiteral("OndavisDriver_a.so"));
  Touch(QStringLiteral("OndavisDriver_b.so"));
  EXPECT_EQ(Find(), QStringList({Root() + QStringLiteral("OndavisDriver_b.so"),
                                 Root() + QStringLiteral("OndavisDriver_a.so")}));
}

// The deep file is created before the one above it, yet is found after it: a folder's own files
// come first, then each subfolder down to its end. The found order top, mid, deep, last appears
// reversed in the list.
TEST_F(DriverSearch, SubFoldersAreSearchedAfterTheFolderItself)
{
  Touch(QStringLiteral("OndavisDriver_top.so"));
  Touch(QStringLiteral("one/two/OndavisDriver_deep.so"));
  Touch(QStringLiteral("one/OndavisDriver_mid.so"));
  Touch(QStringLiteral("zz/OndavisDriver_last.so"));
  EXPECT_EQ(Find(), QStringList({
                        Root() + QStringLiteral("zz/OndavisDriver_last.so"),
                        Root() + QStringLiteral("one/two/OndavisDriver_deep.so"),
                        Root() + QStringLiteral("one/OndavisDriver_mid.so"),
                        Root() + QStringLiteral("OndavisDriver_top.so"),
                    }));
}

// The name must start with the prefix in exact case and end in ".so"; a version suffix or a
// leading "lib" rules it out.
TEST_F(DriverSearch, OnlyTheDriverPatternMatches)
{
  Touch(QStringLiteral("OndavisDriver_x.so"));
  Touch(QStringLiteral("OndavisDriver_x.so.1"));
  Touch(QStringLiteral("libOndavisDriver_x.so"));
  Touch(QStringLiteral("ondavisdriver_x.so"));
  Touch(QStringLiteral("OndavisDriver_x.dll"));
  Touch(QStringLiteral("CardevoDriver_RtlSdr.ini"));
  EXPECT_EQ(Find(), QStringList({Root() + QStringLiteral("OndavisDriver_x.so")}));
}

TEST_F(DriverSearch, LinkedFolderLoopEndsTheSearch)
{
  Touch(QStringLiteral("sub/OndavisDriver_x.so"));
  // The link leads from sub back to the root, so following it would list the same file again under
  // sub/loop/sub.
  ASSERT_EQ(::symlink(qPrintable(m_clDir.path()), qPrintable(Root() + QStringLiteral("sub/loop"))), 0);
  EXPECT_EQ(Find(), QStringList({Root() + QStringLiteral("sub/OndavisDriver_x.so")}));
}

TEST_F(DriverSearch, ProgramWithoutFolderSearchesTheCurrentFolder)
{
  Touch(QStringLiteral("OndavisDriver_here.so"));
  const QString clstrPrevious = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(m_clDir.path()));
  const QStringList clstrlFiles = RecordEntry::FindDriverFiles(QStringLiteral("OndavisRecord"));
  // The current folder belongs to the whole process, so it is put back before the check, for the
  // tests that follow.
  QDir::setCurrent(clstrPrevious);
  // A bare program name gives bare file names, with no folder in front.
  EXPECT_EQ(clstrlFiles, QStringList({QStringLiteral("OndavisDriver_here.so")}));
}
} // namespace
} // namespace test_record_entry_cpp
