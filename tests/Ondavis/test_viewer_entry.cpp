// The viewer entry's tables: version texts, command-line options and start
// files, the error log line.
#include "ProgramLog.h"
#include "ProgramVersion.h"
#include "ViewerEntry.h"

#include <QTime>
#include <gtest/gtest.h>

#include "../OndavisRecord/QtPrint.h"

// This file's own names: test programs compile several test files as one unit.
namespace test_viewer_entry_cpp
{

namespace
{
TEST(ViewerEntryVersion, PackedVersionAsText)
{
  const struct
  {
    quint32 ulPacked;
    const char *pszText;
  } astTexts[] = {
      {0x190C0100, "2025.12.1"}, {0x190C0000, "2025.12"}, {0x1A010203, "2026.1.2.3"}, {0x00020300, "0.2.3"},
  };
  for (const auto &st : astTexts)
    EXPECT_EQ(ProgramVersion::Raw_Version_Text(st.ulPacked), st.pszText) << std::hex << st.ulPacked;

  // Versions below the floor report the floor; above it report themselves.
  const struct
  {
    quint32 ulPacked;
    quint32 ulVersion;
    const char *pszText;
  } astFloor[] = {
      {0x190C010D, 0x190C010E, "2025.12.1.14"}, {0x00000000, 0x190C010E, "2025.12.1.14"},
      {0x190C010E, 0x190C010E, "2025.12.1.14"}, {0x1A010203, 0x1A010203, "2026.1.2.3"},
  };
  for (const auto &st : astFloor)
  {
    const quint32 ulVersion = ProgramVersion::Raw_Program_Version(st.ulPacked);
    EXPECT_EQ(ulVersion, st.ulVersion) << std::hex << st.ulPacked;
    EXPECT_EQ(ProgramVersion::Raw_Version_Text(ulVersion), st.pszText) << std::hex << st.ulPacked;
  }
}

TEST(ViewerEntryArguments, OptionsAndStartFiles)
{
  const struct
  {
    QStringList clstrlArguments;
    bool bDebug;
    bool bToken;
    QStringList clstrlFiles;
  } astCases[] = {
      {{"Ondavis"}, false, false, {}},
      {{"Ondavis", "--DEBUG", "--TOKEN"}, true, true, {}},
      // Only the exact words are options.
      {{"Ondavis", "--debug", "--TOKEN=1"}, false, false, {"--debug", "--TOKEN=1"}},
      {{"Ondavis", "--CONVTOKEN", "--TRANSTOKEN", "a.mf"}, false, false, {"a.mf"}},
      // No cut after four entries: every file named is kept, in order.
      {{"Ondavis", "1.mf", "2.mf", "--TOKEN", "3.mfdb", "4.mf", "5.mf", "6.mf"},
       false,
       true,
       {"1.mf", "2.mf", "3.mfdb", "4.mf", "5.mf", "6.mf"}},
      {{"Ondavis", QString(300, QLatin1Char('x')) + ".mf"}, false, false, {QString(300, QLatin1Char('x')) + ".mf"}},
  };
  for (const auto &st : astCases)
  {
    const ViewerEntry::StructOptions stOptions = ViewerEntry::Raw_ParseArguments(st.clstrlArguments);
    EXPECT_EQ(stOptions.bDebug, st.bDebug) << st.clstrlArguments.join(' ').toStdString();
    EXPECT_EQ(stOptions.bToken, st.bToken) << st.clstrlArguments.join(' ').toStdString();
    EXPECT_EQ(stOptions.clstrlStartFiles, st.clstrlFiles) << st.clstrlArguments.join(' ').toStdString();
  }
}

TEST(ViewerEntryLog, WarningLineCarriesProgramAndTime)
{
  EXPECT_EQ(ProgramLog::Raw_ErrorLine(QStringLiteral("Ondavis "), QTime(14, 3, 7), "text"),
            QByteArray("Ondavis 14:03:07: text"));
  EXPECT_EQ(ProgramLog::Raw_ErrorLine(QStringLiteral("Ondavis "), QTime(0, 0, 0), QByteArray()),
            QByteArray("Ondavis 00:00:00: "));
}

TEST(ViewerEntryIcon, BuiltInPictureIsAFull48Square)
{
  const QImage clImage = ViewerEntry::Raw_BuiltInIconImage();
  EXPECT_EQ(clImage.size(), QSize(48, 48));
  EXPECT_EQ(clImage.format(), QImage::Format_RGBA8888);
  EXPECT_EQ(clImage.sizeInBytes(), 9216);
  EXPECT_EQ(clImage.pixelColor(0, 0).alpha(), 0);  // transparent corner
  EXPECT_EQ(clImage.pixelColor(24, 24).alpha(), 255); // drawn inside
}
} // namespace
} // namespace test_viewer_entry_cpp
